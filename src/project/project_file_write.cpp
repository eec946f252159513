// Writing the project file and its companion archive.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <signal.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "app/layer_types.h"
#include "platform/atomic_file.h"
#include "platform/folders.h"
#include "platform/messages.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/temp_files.h"
#include "project/document.h"
#include "project/project_file.h"
#include "runs/wind_grids.h"
#include "themes/contour_theme.h"
#include "themes/theme.h"
#include "themes/vector_theme.h"
#include "themes/wind_vector_theme.h"
#include "zip/zip_archive.h"

namespace projectfile {

namespace {

// Fault chosen by the test hook. Payload makes the next payload throw, Archive aborts once the
// document text is built, and Rename fails just before the renames. None leaves saving untouched.
SaveFault g_fault = SaveFault::None;
// Step at which KillPoint kills the process, set by the test hook. Zero matches none of the steps
// SaveProject passes (1 to 6), so a normal save runs through.
int g_killStep = 0;

// SIGKILL runs no destructors, so the scratch folder and temporary archive stay on disk. Tests can
// then see exactly what a crash at that step leaves behind.
void KillPoint(int step) {
  if (g_killStep == step) ::kill(::getpid(), SIGKILL);
}

// Carries the reason shown to the user. SaveProject catches it apart from archive exceptions and
// puts what() into its message.
struct SaveError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Payloads go into the archive straight from memory; only a gridded-wind layer set, which its
// writer puts into files, passes through a private scratch folder.
class Writer {
 public:
  // Builds the project text in text while adding payloads to the archive. The scratch folder is
  // used only by RunSecondHalf, for the gridded-wind files.
  Writer(CPVN4Doc& doc, CZipArchive& zip, std::string scratch)
      : doc_(doc), zip_(zip), scratch_(std::move(scratch)) {}

  // The project file's content, one record per line. After Document, SaveProject moves it out,
  // writes it, and stores its PairMark as the archive comment.
  std::string text;

  void Line(const std::string& line) {
    text += line;
    text += '\n';
  }
  // Formats into a 512-byte buffer first. A 600-character result makes vsnprintf return 600; line
  // is then sized 601 for the terminator, formatted again from the untouched args, and trimmed to
  // 600. The copy is needed because the first call consumes its va_list. A negative return leaves
  // line empty, and an empty line is still written.
  void Linef(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
    va_list args;
    va_start(args, fmt);
    char small[512];
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    std::string line;
    if (n >= 0 && static_cast<std::size_t>(n) < sizeof small) {
      line.assign(small, static_cast<std::size_t>(n));
    } else if (n >= 0) {
      line.resize(static_cast<std::size_t>(n) + 1);
      std::vsnprintf(line.data(), line.size(), fmt, args);
      line.resize(static_cast<std::size_t>(n));
    }
    va_end(args);
    Line(line);
  }

  // Adds bytes as the next "%d.tmp" entry and returns its name.
  std::string Payload(const std::string& bytes, const std::string& what) {
    // The injected fault throws before the entry counter moves.
    if (g_fault == SaveFault::Payload) throw SaveError("the payload of " + what + " could not be written");
    // Entries are numbered from 0 in write order. The counter is shared with the gridded-wind sets
    // in RunSecondHalf, so if payloads 0.tmp to 2.tmp come first, a wind set takes number 3.
    const std::string name = std::to_string(entry_++) + ".tmp";
    Add(bytes, name, what);
    return name;
  }

  void Document();

 private:
  // CZipMemFile takes a 32-bit size, so payloads over 0xFFFFFFFF bytes are refused. That keeps the
  // cast below lossless. A failed add also throws SaveError.
  void Add(const std::string& bytes, const std::string& name, const std::string& what) {
    if (bytes.size() > 0xFFFFFFFFu) throw SaveError("the payload of " + what + " is larger than 4 GiB");
    CZipMemFile source(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    if (!zip_.AddNewFileFromMemory(&source, name, -1))
      throw SaveError("the payload of " + what + " could not be added to the archive");
  }
  // The document's top-of-draw-order flag for a theme, written into most theme records.
  int Flag(const void* theme) const { return doc_.GetTopOfDrawOrderFlag(theme); }
  void RasterLegend(const CThemeLegendData& l);
  void ArrowLegend(const CWVLegendData* l, const CWindVectorTheme& t, bool documentForm);
  void ArrowBlock(const CWindVectorTheme* arrows);
  void CompactVector(const CVectorTheme* theme, bool bySubtype);
  void Run(const CRun& run);
  void RunSecondHalf(const CRun& run);
  void OutputTheme(const CRun& run, const CTheme& theme);
  bool HeldByRun(const void* theme) const;

  CPVN4Doc& doc_;
  CZipArchive& zip_;
  std::string scratch_;
  int entry_ = 0;
};

std::string DateText(const platform::OleDateTime& d) { return d.Format(); }

// Index of t in a run's output list by address, or -1 for null or not found. A theme third in the
// list gives 2.
int Pos(const std::vector<std::unique_ptr<CTheme>>& list, const CTheme* t) {
  if (!t) return -1;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == t) return static_cast<int>(i);
  return -1;
}

// One header line with the entry count, then one value-and-colour line per entry. The count tells
// the reader how many lines follow.
void Writer::RasterLegend(const CThemeLegendData& l) {
  Linef("%d %d %f %f %d %d", l.IsUniqueValues() ? 1 : 0, l.GetUnits(), l.GetMinValue(),
        l.GetMaxValue(), l.GetCount(), l.GetDecimals());
  for (int i = 0; i < l.GetCount(); ++i)
    Linef("%f %ld", static_cast<double>(l.GetEntry(i).GetValue()),
          static_cast<long>(l.GetEntry(i).GetColor()));
}

// A theme without a stored legend gets a default-constructed one, so the record keeps its shape
// either way.
void Writer::ArrowLegend(const CWVLegendData* found, const CWindVectorTheme& t, bool documentForm) {
  const CWVLegendData empty;
  const CWVLegendData& l = found ? *found : empty;
  // A document theme's extent is the clip rectangle its shapefile is read with.
  const double e = documentForm ? t.clipEast : t.east, w = documentForm ? t.clipWest : t.west;
  const double n = documentForm ? t.clipNorth : t.north, s = documentForm ? t.clipSouth : t.south;
  std::string head = platform::FormatC("%d %d %d %d %d %d %d %d %f %f %f %f %f %f %d", t.visible ? 1 : 0,
                                       l.showValues ? 1 : 0, l.autoDensity ? 1 : 0, l.fontSize, l.decimals,
                                       l.skip, l.lineWidth, l.targetSize, l.GetMinValue(), l.GetMaxValue(),
                                       e, w, n, s, l.GetCount());
  // Only the document form carries the draw-order flag here. Run blocks give it on the "1 flag"
  // line that ArrowBlock writes first.
  if (documentForm)
    head += platform::FormatC(" %d %d", Flag(&t), l.units);
  else
    head += platform::FormatC(" %d", l.units);
  Line(head);
  for (int i = 0; i < l.GetCount(); ++i)
    Linef("%f %ld %d", static_cast<double>(l.GetEntry(i).GetValue()),
          static_cast<long>(l.GetEntry(i).GetColor()), l.GetEntry(i).GetRelativeLength());
}

// "0 -1" marks a missing arrow theme. Otherwise a "1 flag" line, the name and the run-form legend
// follow.
void Writer::ArrowBlock(const CWindVectorTheme* arrows) {
  if (!arrows) {
    Line("0 -1");
    return;
  }
  Linef("1 %d", Flag(arrows));
  Line(arrows->name);
  ArrowLegend(doc_.FindWindVectorLegend(arrows), *arrows, false);
}

// Width, colour and style by the theme's shape family.
void Writer::CompactVector(const CVectorTheme* t, bool) {
  // Six zeros match the six fields of a present record: "1", visible, width, colour, style and
  // flag.
  if (!t) {
    Line("0 0 0 0 0 0");
    return;
  }
  // Line fields are the default. Point themes swap in size, colour and symbol, and polygon themes
  // their own width, colour and style.
  int width = t->lineWidth, style = t->lineStyle;
  COLORREF colour = t->lineColor;
  if (IsPointType(t->shapeType)) {
    width = t->pointSize, colour = t->pointColor, style = t->pointSymbol;
  } else if (IsPolygonType(t->shapeType)) {
    width = t->polygonWidth, colour = t->polygonColor, style = t->polygonStyle;
  }
  Linef("1 %d %d %ld %d %d", t->visible ? 1 : 0, width, static_cast<long>(colour), style, Flag(t));
}

// Compares the theme's address against eleven overlay slots of every run in every area. A theme
// found in any slot is run-owned and left out of sections 5 and 6, so it is written only once,
// with its run.
bool Writer::HeldByRun(const void* theme) const {
  for (const auto& area : doc_.areas)
    for (const auto& r : area->runs) {
      const void* slots[] = {r->flowPaths,        r->majorPaths,      r->mttIgnitions,  r->mttBarriers,
                             r->tomIgnitions,     r->randomPerimeters, r->embrithIgnitions,
                             r->embrithBarriers,  r->spotLocations,   r->embrithPerimeters,
                             r->arrivalContour};
      for (const void* s : slots)
        if (s == theme) return true;
    }
  return false;
}

// Writes the sections in the fixed order the reader expects. Each counted section writes its count
// line before its records.
void Writer::Document() {
  const CTheme* visible = doc_.GetVisibleTheme();
  // The window-state callback runs first so that the placements read below are current.
  if (doc_.windows.storeWindowState) doc_.windows.storeWindowState();
  Line(HeaderLine(kCurrentVersion));
  // An empty line stands for no landscape, keeping later lines in position.
  Line(doc_.IsLandscapeLoaded() ? doc_.landscape.path : std::string());
  const PanePlacement& f = doc_.framePlacement;
  const PanePlacement& lg = doc_.legendPlacement;
  const PanePlacement& pt = doc_.pointPlacement;
  // The tree pane is stored only as a width. The point-window coordinates are written as 0 when
  // that window is hidden.
  Linef("%f %d %ld %ld %ld %ld %ld %d %ld %ld %ld %ld %d %ld %ld %ld %ld %f %f", doc_.zoomFactor, f.showCmd,
        f.left, f.top, f.right, f.bottom, doc_.treePlacement.right - doc_.treePlacement.left,
        doc_.legendWindowVisible ? 1 : 0, lg.left, lg.top, lg.right, lg.bottom,
        doc_.pointWindowVisible ? 1 : 0, pt.left, pt.top, pt.right, pt.bottom,
        doc_.pointWindowVisible ? doc_.pointWindowX : 0.0, doc_.pointWindowVisible ? doc_.pointWindowY : 0.0);

  // Section 4: generic grids.
  int generic = 0;
  // Generic grids are counted first because their count line precedes their records.
  for (const auto& t : doc_.gridThemes) generic += t->layerType == kGenericGridLayerType;
  Linef("%d", generic);
  for (const auto& t : doc_.gridThemes) {
    if (t->layerType != kGenericGridLayerType) continue;
    // A grid with a source path is written as two lines, path and name. One without is stored as a
    // payload, and only its entry name is written.
    if (!t->sourcePath.empty()) {
      Line(t->sourcePath);
      Line(t->name);
    } else {
      Line(Payload(t->ThemeBytes(), "the grid theme " + t->name));
    }
  }

  // Section 5: the document's own vector themes (a run's overlays are written with the run).
  std::vector<const CVectorTheme*> vectors;
  for (const auto& v : doc_.vectorThemes)
    if (!HeldByRun(v.get())) vectors.push_back(v.get());
  Linef("%d", static_cast<int>(vectors.size()));
  for (const CVectorTheme* v : vectors) {
    Line(v->sourcePath);
    Line(v->name);
    // All three shape families' styles are written whatever the shape type, unlike CompactVector.
    Linef("%d %ld %d %d %ld %d %d %ld %d %d %d", v->visible ? 1 : 0, static_cast<long>(v->lineColor),
          v->lineStyle, v->lineWidth, static_cast<long>(v->pointColor), v->pointSymbol, v->pointSize,
          static_cast<long>(v->polygonColor), v->polygonStyle, v->polygonWidth, Flag(v));
  }

  // Section 6: contours.
  std::vector<const CContourTheme*> contours;
  for (const auto& c : doc_.contourThemes)
    if (!HeldByRun(c.get())) contours.push_back(c.get());
  Linef("%d", static_cast<int>(contours.size()));
  for (const CContourTheme* c : contours) {
    // Contours are always stored as payloads, never referenced by path.
    Line(Payload(c->ThemeBytes(), "the contour theme " + c->name));
    Line(c->name);
    Linef("%d %ld %d %d %f %d", c->visible ? 1 : 0, static_cast<long>(c->color), c->lineStyle, c->lineWidth,
          static_cast<double>(c->interval), Flag(c));
  }

  // Section 7: arrow themes read from point shapefiles.
  Linef("%d", static_cast<int>(doc_.windVectorThemes.size()));
  // Every document arrow theme is written, unfiltered, with the clip-extent legend and draw-order
  // flag.
  for (const auto& w : doc_.windVectorThemes) {
    Line(w->directionGridFile);
    Line(w->speedGridFile);
    Line(w->sourcePath);
    Line(w->name);
    ArrowLegend(doc_.FindWindVectorLegend(w.get()), *w, true);
  }

  // Section 9: areas with their legends and runs.
  Linef("%d", static_cast<int>(doc_.areas.size()));
  // running numbers the document grids and then each run's output themes in area and run order.
  // With two grids and the visible theme second in the first run, visiblePosition is 3 and
  // runPosition 0. Any position not found stays 0.
  int visiblePosition = 0, areaPosition = 0, runPosition = 0, running = 0;
  for (const auto& t : doc_.gridThemes) {
    if (t.get() == visible) visiblePosition = running;
    ++running;
  }
  for (std::size_t a = 0; a < doc_.areas.size(); ++a) {
    const CPyrvane2WorkArea& area = *doc_.areas[a];
    // The current area is matched by address.
    if (&area == doc_.currentArea) areaPosition = static_cast<int>(a);
    Line(area.name);
    Linef("%f %f %f %f", area.east, area.north, area.west, area.south);
    Linef("%d", static_cast<int>(area.legends.size()));
    for (const auto& l : area.legends) RasterLegend(*l);
    Linef("%d", static_cast<int>(area.runs.size()));
    for (std::size_t r = 0; r < area.runs.size(); ++r) {
      for (const auto& t : area.runs[r]->outputThemes) {
        if (t.get() == visible) visiblePosition = running, runPosition = static_cast<int>(r);
        ++running;
      }
      Run(*area.runs[r]);
    }
  }

  // Relief shading, then the final view line. The layer type is -1 when no theme is visible.
  Linef("%d %d %f", doc_.reliefShading, doc_.shadingAzimuth, static_cast<double>(doc_.shadingStrength));
  const MapViewState& v = doc_.mapView;
  Linef("%d %d %d %d %d %d %d %d %f", visible ? visible->layerType : -1, visiblePosition, areaPosition,
        runPosition, v.scrollX, v.scrollY, v.scrollWidth, v.scrollHeight, v.scale);
}

void Writer::OutputTheme(const CRun& run, const CTheme& theme) {
  // The legend is matched by GetTheme; the first match wins.
  Line(Payload(theme.ThemeBytes(), "the output theme " + theme.name + " of the run " + run.name));
  // Exactly one legend record follows, so that the reader stays in step.
  for (const auto& l : run.outputLegends)
    if (l->GetTheme() == &theme) return RasterLegend(*l);
  RasterLegend(CThemeLegendData());
}

// Writes inputs, output switches and theme references in the reader's order, then hands over to
// RunSecondHalf.
void Writer::Run(const CRun& run) {
  const CRunInputs& in = run.inputs;
  const CRunOutputs& o = run.outputs;
  Line(run.name);
  Line(in.fuelMoistureFile);
  Line(in.customFuelsFile);
  Line(in.windFile);
  Line(in.weatherFile);
  Line(DateText(in.conditioningStart));
  Line(DateText(in.conditioningEnd));
  // noConditioning is written inverted, so 1 means conditioning is on.
  Linef("%d %d %d %d %f %f %f %f %d %d", in.windType, in.noConditioning ? 0 : 1, in.windDirection,
        in.windSpeed, in.projectValue1, in.projectValue2, in.projectValue3, in.foliarMoistureContent,
        in.useCustomFuelModels ? 1 : 0, in.windSpeedUnits);
  Line(in.weatherStreamFile);
  Linef("%d", in.useWeatherStream ? 1 : 0);
  // Wind grids: a line each, whatever the wind type, so that the reader stays in step.
  if (in.windType == 2) {
    Line(in.griddedWindDirectionFile);
    Line(in.griddedWindSpeedFile);
  } else if (in.windType == 4 && run.windDirectionGridTheme && run.windSpeedGridTheme) {
    Line(Payload(run.windDirectionGridTheme->ThemeBytes(), "the wind direction grid of the run " + run.name));
    Line(Payload(run.windSpeedGridTheme->ThemeBytes(), "the wind speed grid of the run " + run.name));
  } else {
    Line("");
    Line("");
  }
  Linef("%d", in.griddedWindsResolution);
  Linef("%d %f %f %f %d", in.diurnalGriddedWinds ? 1 : 0, in.diurnalAirTemperature, in.diurnalCloudCover,
        in.diurnalLongitude, in.diurnalTimeZone);
  Line(DateText(in.diurnalDateTime));
  ArrowBlock(run.windVectors);
  Linef("%d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d", o.spreadDirectionFixed ? 1 : 0,
        o.crownFireActivity ? 1 : 0, o.spreadDirectionFromNorth, o.ellipticalA ? 1 : 0, o.ellipticalB ? 1 : 0,
        o.ellipticalC ? 1 : 0, o.flameLength ? 1 : 0, o.fuelMoisture1 ? 1 : 0, o.fuelMoisture10 ? 1 : 0,
        o.heatPerUnitArea ? 1 : 0, o.horizontalMovementRate ? 1 : 0, o.firelineIntensity ? 1 : 0,
        o.maxSpreadDirection ? 1 : 0, o.midflameWindSpeed ? 1 : 0, o.solarRadiation ? 1 : 0,
        o.rateOfSpread ? 1 : 0, o.numberOfProcessors, o.spreadVectors ? 1 : 0, o.useMemoryOutputs ? 1 : 0,
        o.crownFireMethod);
  Linef("%d %d %d %d %d %d %d", o.maxSpotting ? 1 : 0, o.maxSpottingDirection ? 1 : 0,
        o.maxSpottingDistance ? 1 : 0, o.fuelMoisture100 ? 1 : 0, o.fuelMoisture1000 ? 1 : 0,
        o.maxSpotVectors ? 1 : 0, o.crownFractionBurned ? 1 : 0);
  // TOM result themes and the ideal landscape's layers are written in their own blocks.
  std::vector<const CTheme*> outputs;
  // Output themes are written in list order, so the Pos indices below refer to these records by
  // position.
  for (const auto& t : run.outputThemes) outputs.push_back(t.get());
  Linef("%d", static_cast<int>(outputs.size()));
  for (const CTheme* t : outputs) OutputTheme(run, *t);
  const auto& list = run.outputThemes;
  // Each index is -1 when the run lacks that theme. The wind grid themes may also have been stored
  // above as wind payloads.
  Linef("%d %d %d %d %d %d %d %d", Pos(list, run.ellipticalATheme), Pos(list, run.ellipticalBTheme),
        Pos(list, run.ellipticalCTheme), Pos(list, run.maxSpreadDirectionTheme), run.fireBehaviorUpToDate ? 1 : 0,
        run.mttUpToDate ? 1 : 0, run.tomUpToDate1 ? 1 : 0, run.tomUpToDate2 ? 1 : 0);
  Linef("%d %d %d", Pos(list, run.maxSpottingTheme), Pos(list, run.windDirectionGridTheme),
        Pos(list, run.windSpeedGridTheme));
  RunSecondHalf(run);
}

// Writes the MTT and TOM settings, arrow blocks, overlays, logs, TOM results, Embrith settings and
// the gridded-wind set, in this fixed order.
void Writer::RunSecondHalf(const CRun& run) {
  const CRunMTTSettings& m = run.mtt;
  Linef("%d %d %d %f %f %f %f %d %d %d %d %d %d %d", m.marker, m.ignitionSource, m.numberOfRandomFires,
        m.windAzimuthCopy, m.resolution, m.simulationTime, m.travelPathInterval, m.rateOfSpread, m.nodeInfluence,
        m.arrivalTime, m.firelineIntensity, m.flowPaths, m.majorPaths, m.arrivalContour);
  Line(m.ignitionFile);
  CompactVector(run.mttIgnitions, true);
  Line(m.barrierFile);
  CompactVector(run.mttBarriers, true);
  Linef("%d %d %f %d", m.ignitionGrid, m.fillBarriers, m.spotProbability, m.spotDelay);
  Linef("%d %d %d %d %d %d %d %d %d", m.lateralSearchDepth, m.verticalSearchDepth, m.burnProbabilities,
        m.perimeters, m.flpEnglish, m.flpMetric, m.fireSizeList, m.emberLocations, m.emberList);
  Line(m.fireListFile);
  const CRunTOMSettings& t = run.tom;
  Linef("%f %f %d %f %f %d %d %d %d %d %d %d %d %d", t.windAzimuthCopy, t.resolution, t.iterations,
        t.maxTreatmentDimension, t.treatmentFraction, t.treatmentOpportunities, t.treatments, t.rateOfSpread,
        t.nodeInfluence, t.arrivalTime, t.firelineIntensity, t.flowPaths, t.majorPaths, t.arrivalContour);
  Line(t.ignitionFile);
  CompactVector(run.tomIgnitions, false);
  Line(t.idealLandscapeFile);
  ArrowBlock(run.spreadVectors);
  ArrowBlock(run.maxSpotVectors);
  // Returns whether the theme exists, so callers add style lines only then. A missing theme writes
  // "0 0".
  auto vectorBlock = [&](const CVectorTheme* v, const char* what) {
    if (!v) {
      Line("0 0");
      return false;
    }
    Linef("1 %d", Flag(v));
    Line(Payload(v->ThemeBytes(), std::string(what) + " of the run " + run.name));
    return true;
  };
  vectorBlock(run.flowPaths, "the flow paths");
  vectorBlock(run.majorPaths, "the major paths");
  // Same shape as vectorBlock, but for the contour theme.
  if (run.arrivalContour) {
    Linef("1 %d", Flag(run.arrivalContour));
    Line(Payload(run.arrivalContour->ThemeBytes(), "the arrival contour of the run " + run.name));
  } else {
    Line("0 0");
  }
  if (vectorBlock(run.randomPerimeters, "the perimeters"))
    Linef("%d %d %ld %d", run.randomPerimeters->visible ? 1 : 0, run.randomPerimeters->lineWidth,
          static_cast<long>(run.randomPerimeters->lineColor), run.randomPerimeters->lineStyle);
  Linef("%d", static_cast<int>(run.runLogs.size()));
  for (const RunLogFile& log : run.runLogs) {
    Line(log.name);
    // Log text is stored as a payload; only its entry name goes into the project file.
    Line(Payload(log.text, "the run log " + log.name + " of the run " + run.name));
  }
  // The flag is 1 when any of the first four slots is set. A record then follows for each slot,
  // with "0" for an empty one.
  Linef("%d", run.tomOutputThemes[0] || run.tomOutputThemes[1] || run.tomOutputThemes[2] ||
                      run.tomOutputThemes[3]
                  ? 1
                  : 0);
  for (const CTheme* r : run.tomOutputThemes) {
    if (r)
      OutputTheme(run, *r);
    else
      Line("0");
  }
  const CRunEmbrithSettings& e = run.embrith;
  Linef("%d %d %d %d %d %d %d %d %d %d %d %d %d %d %d", e.perimeters, e.arrivalTime, e.crownFireActivity,
        e.firelineIntensity, e.flameLength, e.heatPerUnitArea, e.ignitionGrid, e.rateOfSpread, e.reactionIntensity,
        e.spotFireList, e.spotFireLocations, e.spreadDirection, run.isEmbrith ? 1 : 0, e.windVectors,
        e.spreadVectors);
  Linef("%d %d %f %f %f %f %d %f %f", e.accelerationOn, e.fillBarriers, e.distanceResolution,
        e.perimeterResolution, e.timeStep, e.spotProbability, e.spotIgnitionDelay, e.minimumSpotDistance,
        e.spotGridResolution);
  Line(e.ignitionFile);
  CompactVector(run.embrithIgnitions, false);
  Line(e.barrierFile);
  CompactVector(run.embrithBarriers, false);
  Line(e.rosAdjustFile);
  Linef("%d", static_cast<int>(e.burnPeriods.size()));
  for (const BurnPeriod& p : e.burnPeriods) Linef("%d %d %d %d", p.month, p.day, p.startHour, p.endHour);
  Line(e.atmFile);
  // The initializer scopes p to this if, and the style line is written only when vectorBlock found
  // a theme.
  if (const CVectorTheme* p = run.embrithPerimeters; vectorBlock(p, "the fire perimeters"))
    Linef("%d %d %ld %d %d %d", p->visible ? 1 : 0, p->lineWidth, static_cast<long>(p->lineColor), p->lineStyle,
          p->perimeterDisplayMode, p->perimeterInterval);
  if (const CVectorTheme* s = run.spotLocations; vectorBlock(s, "the spot fires"))
    Linef("%d %d %ld %d", s->visible ? 1 : 0, s->pointSize, static_cast<long>(s->pointColor), s->pointSymbol);
  // The gridded-wind layer set goes with its arrows.
  if (run.embrithWindVectors && run.windGrids.count > 0) {
    Linef("1 %d", Flag(run.embrithWindVectors));
    // One number covers both files of this set, taken from the counter Payload uses.
    const int number = entry_++;
    const std::string tif = platform::Join(scratch_, std::to_string(number) + ".tif");
    const std::string xml = platform::Join(scratch_, std::to_string(number) + ".xml");
    std::string why;
    // Anything but 1 counts as failure; the writer's reason is appended when it gave one.
    if (runs::SaveWindGrids(run.windGrids, doc_.landscape.path, tif, xml, 0, 2, &why) != 1)
      throw SaveError("the gridded winds of the run " + run.name + " could not be written" +
                      (why.empty() ? std::string() : ": " + why));
    // Each file is read back, added under its bare file name and then deleted. If Add throws
    // first, the file is removed along with the scratch folder in SaveProject.
    for (const std::string& file : {tif, xml}) {
      std::string bytes;
      if (!platform::ReadWholeFile(file, bytes))
        throw SaveError("the gridded winds of the run " + run.name + " could not be read back");
      Add(bytes, platform::FileName(file), "the gridded winds of the run " + run.name);
      std::remove(file.c_str());
    }
    // The entry names are written so the reader can find both files in the archive.
    Linef("%d.tif", number);
    Linef("%d.xml", number);
    Line(run.embrithWindVectors->name);
    ArrowLegend(doc_.FindWindVectorLegend(run.embrithWindVectors), *run.embrithWindVectors, false);
  } else {
    Line("0 -1");
  }
  ArrowBlock(run.embrithSpreadVectors);
}

// A private folder for the one payload whose writer needs files.
std::string MakeScratchFolder() {
  // mkdtemp replaces XXXXXX in place and creates the folder with mode 0700. Failure returns an
  // empty string, which SaveProject reports.
  std::string pattern = platform::Join(platform::WorkingFolder(), "project-save-XXXXXX");
  if (!::mkdtemp(pattern.data())) return {};
  return pattern;
}

// A save killed between its two renames leaves the archive of the project file on disk as
// the previous archive. It goes back into its place before this save starts replacing the
// pair; dropping it instead would leave that project file beside an archive of another save.
bool SettlePreviousPair(const std::string& path, const std::string& companion, const std::string& backup) {
  // No backup means no interrupted save to settle.
  if (!platform::FileExists(backup)) return true;
  std::string text;
  // The project file's PairMark is compared with each archive's comment. When only the backup
  // matches, it is renamed back into place. A failed rename returns false with errno set.
  if (platform::ReadWholeFile(path, text)) {
    const std::string wanted = PairMark(text);
    if (ArchiveMark(companion) != wanted && ArchiveMark(backup) == wanted)
      return std::rename(backup.c_str(), companion.c_str()) == 0;
  }
  // In every other case, including an unreadable project file, the backup is dropped.
  std::remove(backup.c_str());
  return true;
}

}  // namespace

// Test hooks for the fault and kill step above.
void SetSaveFaultForTests(SaveFault fault) { g_fault = fault; }
void SetSaveKillStepForTests(int step) { g_killStep = step; }

// Sequence: build the archive and text, write and sync both, settle any old backup, link the
// current archive as backup, rename the archive in, commit the project file, then drop the backup.
bool SaveProject(CPVN4Doc& doc, const std::string& path) {
  const std::string companion = CompanionPath(path);
  const std::string kept = " The previous project file and archive are unchanged.";
  // Every failure says the previous files are unchanged, which the steps below undo work to keep
  // true.
  auto fail = [&](const std::string& why) {
    platform::Tell("Error saving the project " + path + ":\n" + why + "." + kept);
    return false;
  };
  const std::string scratch = MakeScratchFolder();
  if (scratch.empty()) return fail("no scratch folder could be made in " + platform::WorkingFolder());
  // Its destructor removes the scratch folder on every return. Errors are ignored through the
  // error_code.
  struct RemoveScratch {
    std::string folder;
    ~RemoveScratch() {
      std::error_code ec;
      std::filesystem::remove_all(folder, ec);
    }
  } removeScratch{scratch};

  // Both files are written under temporary names beside their targets.
  platform::TempFile archiveTemp;
  int err = 0;
  // Created beside the companion so that the later rename stays on one filesystem.
  if (!platform::CreateTempBeside(companion, ".pzp", archiveTemp, &err))
    return fail("the archive " + companion + " cannot be written: " + std::strerror(err));
  // The descriptor is closed because the archive is opened again by path.
  platform::CloseTempFd(archiveTemp);
  // Removes the temporary archive on every return until the rename succeeds and keep is set.
  struct DropTemp {
    platform::TempFile& t;
    bool keep = false;
    ~DropTemp() {
      if (!keep) std::remove(t.path.c_str());
    }
  } dropArchive{archiveTemp};

  std::string text;
  try {
    CZipArchive zip;
    // Opened inside the try so that archive exceptions reach the handlers below.
    zip.Open(archiveTemp.path, CZipArchive::zipCreate, 0);
    try {
      Writer writer(doc, zip, scratch);
      writer.Document();
      text = std::move(writer.text);
      KillPoint(1);
      if (g_fault == SaveFault::Archive) throw SaveError("the archive " + companion + " could not be completed");
      // This comment ties the archive to this exact project text. SettlePreviousPair compares it
      // after an interrupted save.
      zip.SetGlobalComment(PairMark(text));
      zip.Close();
      KillPoint(2);
    } catch (...) {
      // Closes the half-built archive, then rethrows to the outer handlers. Exception types not
      // caught there leave SaveProject.
      zip.Close(CZipArchive::closeAfterException);
      throw;
    }
  } catch (const SaveError& e) {
    return fail(e.what());
  } catch (const CZipException& e) {
    // The exception names the temporary file the archive is written to; the user knows the archive.
    return fail("the archive " + companion + " could not be written: " + e.GetDescription());
  } catch (const std::bad_alloc&) {
    return fail("there was not enough memory");
  }

  // The project text is written and synced before any rename happens.
  platform::AtomicFile project(path);
  if (!project.Open() || !project.Write(text) || std::fflush(project.File()) != 0 ||
      ::fsync(::fileno(project.File())) != 0)
    return fail("the project file could not be written: " +
                std::string(std::strerror(project.Error() ? project.Error() : errno)));
  {
    // The archive is synced through a fresh descriptor, since the zip has already closed its own.
    const int fd = ::open(archiveTemp.path.c_str(), O_RDONLY);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!synced) return fail("the archive " + companion + " could not be written to the disk");
  }
  KillPoint(3);
  if (g_fault == SaveFault::Rename) return fail("the files could not be renamed");

  // The archive takes its place first; should the project file then fail to follow, the
  // previous archive is put back. Until the project file has followed, the previous archive
  // stays beside the new one as well, where a reader finds it should the program die between
  // the two renames (the archives' comments tell which one the project file belongs to).
  const std::string backup = PreviousCompanionPath(companion);
  if (!SettlePreviousPair(path, companion, backup))
    return fail("the archive " + backup + " kept by an interrupted save could not be put back: " +
                std::strerror(errno));
  KillPoint(6);
  // The backup becomes a second name for the current archive. The link fails, leaving hadPrevious
  // false, when no archive exists yet, as on a first save.
  const bool hadPrevious = ::link(companion.c_str(), backup.c_str()) == 0;
  // On failure the old archive is still in place, so only the extra link is dropped.
  if (std::rename(archiveTemp.path.c_str(), companion.c_str()) != 0) {
    if (hadPrevious) std::remove(backup.c_str());
    return fail("the archive " + companion + " could not be renamed: " + std::strerror(errno));
  }
  // From here the temporary path names the live archive, so it must no longer be removed.
  dropArchive.keep = true;
  KillPoint(4);
  // If the project file can't follow, the old archive comes back from the backup. When there was
  // none, the new archive is removed.
  if (!project.Commit()) {
    if (hadPrevious)
      std::rename(backup.c_str(), companion.c_str());
    else
      std::remove(companion.c_str());
    return fail("the project file could not be renamed: " + std::string(std::strerror(project.Error())));
  }
  KillPoint(5);
  // Both files now belong to this save, so the backup is no longer needed.
  if (hadPrevious) std::remove(backup.c_str());
  return true;
}

}  // namespace projectfile
