/*
 * Checks that an Embrith fire-growth run has what it needs, runs the engine, and turns its results
 * into themes and run logs. LaunchEmbrithThreads wraps the dialog's progress and starts two
 * threads. The run thread (RunEmbrith) writes the inputs file, loads the landscape and the inputs,
 * and launches the engine. The monitor thread (EmbrithMonitorThread) polls the same engine for
 * progress and cancels it on a stop request. After a run, CreateEmbrithOutputThemes reads the
 * engine's grids, spots, perimeters and spot table. FireGrowthReport builds a per-time-step area
 * table from the perimeter theme's attributes.
 */
#include "runs/run_embrith.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engines/embrith_engine.h"
#include "engines/pyrvane.h"
#include "platform/atomic_file.h"
#include "platform/folders.h"
#include "platform/messages.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "project/document.h"
#include "runs/run_host.h"
#include "runs/run_mtt.h"
#include "runs/wind_grids.h"
#include "themes/color_ramp.h"
#include "themes/polygon.h"
#include "themes/theme.h"
#include "themes/vector_theme.h"
#include "themes/wind_vector_theme.h"
#include "weather/wx_stream.h"

namespace runs {

namespace {
// The same text goes to the status line, a message box and the run log whenever a run ends with no
// current fires.
const char kNoFireSurvived[] = "Embrith finished, but no fire survived to the end of the run.";
}  // namespace

using platform::FormatC;
using platform::OleDateTime;

// The fourteen output choices, each pairing a label with the member pointer of the settings flag
// that selects it; CountEmbrithOutputs walks this table rather than naming the flags.
const EmbrithOutput kEmbrithOutputs[14] = {
    {1366, "Arrival Time ", &CRunEmbrithSettings::arrivalTime},
    {1044, "Rate of Spread", &CRunEmbrithSettings::rateOfSpread},
    {1042, "Flame Length", &CRunEmbrithSettings::flameLength},
    {1045, "Fire Line Intensity", &CRunEmbrithSettings::firelineIntensity},
    {1049, "Heat Per Unit Area", &CRunEmbrithSettings::heatPerUnitArea},
    {1051, "Reaction Intensity", &CRunEmbrithSettings::reactionIntensity},
    {1050, "Ignition Grid", &CRunEmbrithSettings::ignitionGrid},
    {1053, "Spread Direction", &CRunEmbrithSettings::spreadDirection},
    {1046, "Crown Fire Activity", &CRunEmbrithSettings::crownFireActivity},
    {1047, "Perimeters", &CRunEmbrithSettings::perimeters},
    {1048, "Spot Fire Locations", &CRunEmbrithSettings::spotFireLocations},
    {1052, "Spot Fire List", &CRunEmbrithSettings::spotFireList},
    {1055, "Spread Vectors", &CRunEmbrithSettings::spreadVectors},
    {1054, "Wind Vectors", &CRunEmbrithSettings::windVectors},
};

// Copies into one struct the values that MissingEmbrithInputText checks, so the check does not
// read the run again; hasIgnitions only tests that an ignition path is set, and burnPeriods is a
// count.
EmbrithInputsState EmbrithInputsStateOf(const CRun& run, bool areaNeedsCustomFuels) {
  EmbrithInputsState s;
  s.fmsFile = run.inputs.fuelMoistureFile;
  s.fmdFile = run.inputs.customFuelsFile;
  s.wxsFile = run.inputs.weatherStreamFile;
  s.atmFile = run.embrith.atmFile;
  s.areaNeedsCustomFuels = areaNeedsCustomFuels;
  s.windType = run.inputs.windType;
  s.conditioningStart = run.inputs.conditioningStart;
  s.crownFireMethod = run.outputs.crownFireMethod;
  s.hasIgnitions = !run.embrith.ignitionFile.empty();
  s.burnPeriods = run.embrith.burnPeriods.size();
  return s;
}

// Returns the first problem in a fixed order, so the user fixes inputs one at a time, or "Inputs
// OK". The weather stream is actually read and validated here, so an unreadable or empty stream
// file fails the check, not just a missing name.
std::string MissingEmbrithInputText(CRun& run, const EmbrithInputsState& in) {
  if (!run.CheckFmsFile(in.fmsFile)) return "Need Fuel Moisture File";
  if (in.areaNeedsCustomFuels && in.fmdFile.empty()) return "Need FMD File";
  if (in.wxsFile.empty()) return "Need a Weather Stream file";
  {
    CWxStream stream;
    if (stream.Read(in.wxsFile) <= 0 || stream.records.empty()) return "Weather Stream file invalid or empty";
    OleDateTime first, last;
    std::string message;
    if (!stream.Validate(first, last, message)) return "Weather Stream file invalid";
  }
  // The conditioning start passes only when it is valid and is rebuilt exactly from its
  // year-to-second parts.
  const OleDateTime& c = in.conditioningStart;
  if (!c.IsValid() ||
      !(OleDateTime(c.GetYear(), c.GetMonth(), c.GetDay(), c.GetHour(), c.GetMinute(), c.GetSecond()) == c))
    return "Set FM Conditioning Period";
  if (in.crownFireMethod < 0) return "Set Crown Fire Method";
  if (!in.hasIgnitions) return "Need Ignition File";
  if (in.burnPeriods == 0) return "Set Burn Periods";
  // Wind type 5 is the only case that needs an ATM file; for other wind types an empty ATM path is
  // accepted.
  if (in.windType == 5 && in.atmFile.empty()) return "Need ATM File";
  return "Inputs OK";
}

// Each flag counts once when non-zero; for example, arrivalTime and perimeters set with all else
// zero gives 2.
int CountEmbrithOutputs(const CRunEmbrithSettings& e) {
  int n = 0;
  for (const EmbrithOutput& o : kEmbrithOutputs) n += e.*(o.flag) != 0;
  return n;
}

// Perimeters alone are enough only when an ignitions theme exists to show them against; otherwise
// at least one raster or the spot locations must be chosen.
bool EmbrithOutputsReady(const CRunEmbrithSettings& e, bool hasIgnitionsTheme) {
  if (e.perimeters && hasIgnitionsTheme) return true;
  // The list and the two arrow kinds make nothing of their own to show.
  return e.arrivalTime || e.flameLength || e.rateOfSpread || e.firelineIntensity || e.heatPerUnitArea ||
         e.reactionIntensity || e.ignitionGrid || e.spreadDirection || e.crownFireActivity || e.spotFireLocations;
}

// Returns a message for the first bad period, prefixed with its 1-based row, or nullopt when all
// pass. Each period becomes hours from the start of the year, day-of-year times 24 plus the hour.
// For example, period 1 on day 183 from 10 to 18 ends at 4410, and period 2 on day 183 starting at
// 16 begins at 4408. 4408 is less than 4410, so it is an overlap. A start equal to the previous
// end is allowed.
std::optional<std::string> BurnPeriodProblem(const std::vector<BurnPeriod>& periods) {
  // Periods are compared on the calendar of a leap year, as the engine places them.
  double previousEnd = -1;
  for (std::size_t i = 0; i < periods.size(); ++i) {
    const BurnPeriod& b = periods[i];
    const std::string row = FormatC("Burn period %d: ", static_cast<int>(i) + 1);
    OleDateTime day;
    if (!day.SetDateTime(2016, b.month, b.day, 0, 0, 0))
      return row + FormatC("month %d and day %d make no date.", b.month, b.day);
    if (b.startHour < 0 || b.startHour > 23) return row + "the start hour must be between 0 and 23.";
    if (b.endHour < 1 || b.endHour > 24) return row + "the end hour must be between 1 and 24.";
    if (b.startHour >= b.endHour) return row + "the start hour must be before the end hour.";
    const double start = day.GetDayOfYear() * 24.0 + b.startHour;
    if (start < previousEnd) return row + "burn periods must be in order and must not overlap.";
    previousEnd = day.GetDayOfYear() * 24.0 + b.endHour;
  }
  return std::nullopt;
}

// hhmm / 100 keeps only the hour, and the minutes come from the separate minute argument; for
// example, hhmm 1430 and minute 30 print "1430".
std::string EmbrithMonitorText(int fires, int spots, int vertices, int month, int day, int hhmm, int minute) {
  return FormatC("Current Fires: %d | Cumulative Spot Fires: %d | Current Vertices: %d\nEmbrith Simulation Time: %d/%d %02d%02d\n",
                 fires, spots, vertices, month, day, hhmm / 100, minute);
}

namespace {

// Every failure in this file is reported under the same title.
bool Fail(RunProgress& progress, const std::string& message) {
  return FailRun(progress, message, "Unable to run Embrith");
}

}  // namespace

// Waits one poll, then, until a stop or the run's end, posts fire, spot and vertex counts with the
// simulated time and the percent done. When the engine reports full progress, the monitor posts
// 100 unless the run thread has already finished. When a stop was requested before completion, the
// monitor cancels the engine and counts the cancel in launch.cancels. The monitor always returns
// 1.
int EmbrithMonitorThread(EmbrithLaunch& launch, const std::atomic<bool>& runFinished) {
  RunProgress& p = *launch.progress;
  CEmbrith& e = *launch.engine;
  Pause(launch.timing.poll, p, &runFinished);
  SendRunStatus(p, "Running Embrith...");
  while (!p.StopRequested() && !runFinished) {
    const double done = e.GetEmbrithProgress();
    if (done >= 1.0) break;
    int elapsed = 0, month = 0, day = 0, hhmm = 0, minute = 0;
    e.GetSimTimes(&elapsed, &month, &day, &hhmm, &minute);
    SendRunStatus(p, EmbrithMonitorText(e.GetNumCurrentFires(), e.GetNumSpotFiresCreated(), e.GetTotalVertices(),
                                        month, day, hhmm, minute));
    SendRunPosition(p, PercentOf(done));
    Pause(launch.timing.poll, p, &runFinished);
  }
  if (e.GetEmbrithProgress() >= 1.0) {
    if (!runFinished) SendRunPosition(p, 100);
  } else if (p.StopRequested()) {
    e.CancelEmbrith();
    ++launch.cancels;
  }
  return 1;
}

// Times the run from before the inputs file is written to just after LaunchEmbrith returns. A
// cancel code from the engine or a stop request both end as a cancel. Any other code but 1 fails
// with the engine's own error text. Success posts completion 1 even when no fire survived.
bool RunEmbrith(EmbrithLaunch& launch) {
  CRun& run = *launch.run;
  RunProgress& p = *launch.progress;
  CEmbrith& e = *launch.engine;
  // Cleared first so a failure or cancel never leaves flags from an earlier run on the same
  // launch.
  launch.succeeded = launch.stopped = false;
  const auto start = std::chrono::steady_clock::now();
  std::string text;
  const std::string path = WriteInputsAndSettle([&run](std::string& out) { return run.WriteEmbrithInputsFile(out); },
                                                text, p, launch.timing.settle);
  // A failed inputs file ends the dialog's wait with a completion, like every other failure.
  if (path.empty()) return Fail(p, "Error building Embrith inputs file.");
  if (p.StopRequested()) return CancelledRun(p);
  if (e.SetLandscapeFile(launch.landscapeFile.c_str()) == 0) return Fail(p, "Error loading landscape file for Embrith.");
  int rc = e.LoadEmbrithInputs(path.c_str());
  if (rc != 1) return Fail(p, e.CommandFileError(rc));
  rc = e.LaunchEmbrith();
  const auto end = std::chrono::steady_clock::now();
  // A stop requested while the engine ran counts as a cancel even when the engine itself returned
  // 1.
  if (rc == kEmbrithCancelled || p.StopRequested()) return CancelledRun(p);
  if (rc != 1) return Fail(p, e.CommandFileError(rc));
  launch.seconds = std::chrono::duration<double>(end - start).count();
  launch.succeeded = true;
  launch.stopped = p.StopRequested();
  // Outputs up to the last fire are kept, but the run is not a plain success.
  if (e.GetNumCurrentFires() == 0 && !launch.stopped) {
    // The outputs are still kept; only the status and a message box report that every fire went
    // out.
    SendRunStatus(p, kNoFireSurvived);
    platform::Tell(kNoFireSurvived);
  }
  p.SetDone(true);
  p.PostCompletion(1);
  return true;
}

// Both threads post through the CompletionLast wrapper. The original pointer is put back
// afterwards so the launch never keeps a pointer to this local object.
bool LaunchEmbrithThreads(EmbrithLaunch& launch) {
  RunProgress* dialog = launch.progress;
  CompletionLast ordered(*dialog);
  launch.progress = &ordered;
  RunProgress& p = ordered;
  SendRunStatus(p, "Initializing..");
  SendRunPosition(p, 0);
  const bool ran = RunLaunchThreads(
      *launch.run, &launch,
      [&](const std::atomic<bool>& runFinished) { EmbrithMonitorThread(launch, runFinished); },
      [&] { RunEmbrith(launch); }, [&](const std::string& message) { return Fail(p, message); });
  launch.progress = dialog;
  return ran;
}

// ---- outputs ------------------------------------------------------------------------------

namespace {

// Pairs a theme name and layer type with the flag that selects it and the engine getter that
// returns its grid.
struct EmbrithRaster {
  const char* name;
  int layerType;
  int CRunEmbrithSettings::*flag;
  double* (CEmbrith::*grid)();
};

// CreateEmbrithOutputThemes singles out layer types 21 and 12 by value to find the direction and
// rate themes for spread vectors, so those two values must stay as they are here.
const EmbrithRaster kRasters[9] = {
    {"Embrith Arrival Time", 37, &CRunEmbrithSettings::arrivalTime, &CEmbrith::GetArrivalTimeGrid},
    {"Embrith Flame Length", 11, &CRunEmbrithSettings::flameLength, &CEmbrith::GetFlameLengthGrid},
    {"Embrith Rate Of Spread", 12, &CRunEmbrithSettings::rateOfSpread, &CEmbrith::GetRateOfSpreadGrid},
    {"Embrith Fireline Intensity", 13, &CRunEmbrithSettings::firelineIntensity, &CEmbrith::GetFireLineIntensityGrid},
    {"Embrith Heat per Unit Area", 14, &CRunEmbrithSettings::heatPerUnitArea, &CEmbrith::GetHeatPerUnitAreaGrid},
    {"Embrith Spread Direction", 21, &CRunEmbrithSettings::spreadDirection, &CEmbrith::GetSpreadDirectionGrid},
    {"Embrith Crown Fire Activity", 15, &CRunEmbrithSettings::crownFireActivity, &CEmbrith::GetCrownFireActivityGrid},
    {"Embrith Reaction Intensity", 43, &CRunEmbrithSettings::reactionIntensity, &CEmbrith::GetReactionIntensityGrid},
    {"Embrith Ignition Grid", 42, &CRunEmbrithSettings::ignitionGrid, &CEmbrith::GetIgnitionGrid},
};

// The first "<working folder>/<n>.shp" that does not exist.
std::string FreePerimeterPath() {
  // Counts up from 0 until a name is free; an error from exists is treated as the file not
  // existing, so that path is returned.
  const std::string folder = platform::WorkingFolder();
  for (int n = 0;; ++n) {
    const std::string path = FormatC("%s/%d.shp", folder.c_str(), n);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return path;
  }
}

// Takes the path without its last four characters as the stem, so it expects a ".shp" ending; the
// remove results are ignored.
void RemoveShapefile(const std::string& shp) {
  const std::string stem = shp.substr(0, shp.size() - 4);
  for (const char* ext : {".shx", ".dbf", ".prj", ".shp"}) std::remove((stem + ext).c_str());
}

std::string BuildEmbrithRunLog(const CRun& run, CEmbrith& e, const RunLogFacts& facts, double seconds,
                               const std::string& inputsText) {
  // Builds the run log in this order: the head, the fire counts, the engine's cell notes, the
  // stream and ROS-adjust files, the inputs text, the ATM file contents, the selected outputs and
  // the spotting seed.
  std::string log = RunLogHead("#Run Log for EMBRITH run: %s\r\n", run, facts, seconds);
  // The counts follow the run time.
  std::size_t at = 0;
  // Finds the position just past the third CRLF; for example, "A\r\nB\r\nC\r\nD" gives the index
  // of "D". With fewer lines the counts go at the end.
  for (int line = 0; line < 3 && at != std::string::npos; ++line) {
    at = log.find("\r\n", at);
    if (at != std::string::npos) at += 2;
  }
  if (at == std::string::npos) at = log.size();
  log.insert(at, FormatC("#\tFinal Number Fires: %d\t\tNumber Spot Fires Created: %d\t\tFinal Number Vertices: %d\r\n",
                         e.GetNumCurrentFires(), e.GetNumSpotFiresCreated(), e.GetTotalVertices()) +
                     (e.GetNumCurrentFires() == 0 ? "#" + std::string(kNoFireSurvived) + "\r\n" : std::string()));
  // The fire-behaviour engine's lines about cells it could not take as they stand.
  log += e.GetPyrvane()->GetCellNotes();
  // A fire-growth run always conditions from its stream.
  if (run.inputs.noConditioning) log += FormatC("#RAWS_FILE: %s\r\n", run.inputs.weatherStreamFile.c_str());
  if (!run.embrith.rosAdjustFile.empty())
    log += FormatC("#ROS_ADJUST_FILE: %s\r\n", run.embrith.rosAdjustFile.c_str());
  log += inputsText;
  if (run.inputs.windType == 5 && !run.embrith.atmFile.empty()) {
    const std::string& atm = run.embrith.atmFile;
    log += FormatC("#Contents of EMBRITH_ATM_FILE: %s\r\n", atm.c_str());
    std::ifstream in;
    if (platform::IsRegularFile(atm)) in.open(atm, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
      // Each ATM line is cut to 511 characters and written behind "#" so the copied file reads as
      // comments.
      if (line.size() > 511) line.resize(511);
      log += "#" + line + "\n\r\n";
    }
    log += FormatC("#End Contents of EMBRITH_ATM_FILE: %s\r\n\r\n", atm.c_str());
  }
  log += "#SELECTED EMBRITH OUTPUTS\r\n";
  const CRunEmbrithSettings& s = run.embrith;
  // This order, not the order of kEmbrithOutputs, is paired by index with
  // RunOutputTags(RunKind::Embrith), so the two must list the outputs in the same order.
  const int selected[14] = {s.arrivalTime,     s.flameLength,       s.rateOfSpread,      s.firelineIntensity,
                            s.heatPerUnitArea, s.spreadDirection,   s.crownFireActivity, s.reactionIntensity,
                            s.ignitionGrid,    s.perimeters,        s.spotFireLocations, s.spotFireList,
                            s.windVectors,     s.spreadVectors};
  const auto& tags = RunOutputTags(RunKind::Embrith);
  for (std::size_t i = 0; i < tags.size() && i < 14; ++i)
    if (selected[i]) log += tags[i] + "\r\n";
  log += "#END SELECTED EMBRITH OUTPUTS\r\n";
  log += FormatC("#SPOTTING_SEED: %d\r\n", e.GetSpottingSeedUsed());
  return log;
}

}  // namespace

// Does nothing without a perimeter theme; otherwise each burn period passes its month, day and end
// hour to the filter with the run's time step.
void FilterRunPerimeters(CRun& run) {
  if (!run.embrithPerimeters) return;
  std::vector<PerimeterPeriod> periods;
  for (const BurnPeriod& b : run.embrith.burnPeriods) periods.push_back({b.month, b.day, b.endHour});
  run.embrithPerimeters->FilterPerimeters(run.embrith.timeStep, periods);
}

// Returns the number of themes made: rasters, spot locations, perimeters and arrow themes. The
// spot fire list and the run log are logs, not themes, so they are not counted. The fire growth
// report is refreshed even after a stop.
int CreateEmbrithOutputThemes(CRun& run, CEmbrith& e, const RunLogFacts& facts, double seconds, bool stopped) {
  int made = 0;
  const CRunEmbrithSettings& s = run.embrith;
  const int rows = static_cast<int>(e.GetNumRows()), cols = static_cast<int>(e.GetNumCols());
  const double cell = e.GetResolution(), south = e.GetSouth(), west = e.GetWest();
  CTheme* direction = nullptr;
  CTheme* rate = nullptr;
  for (const EmbrithRaster& r : kRasters) {
    if (!(s.*(r.flag))) continue;
    const double* cells = (e.*(r.grid))();
    auto theme = std::make_unique<CTheme>();
    // A null grid or a failed build is reported and skipped, so one bad output does not stop the
    // rest; -9999 marks cells with no data.
    if (!cells || !theme->CreateFromDoubles(r.name, south, west, cell, cell, rows, cols, -9999.0f, cells,
                                            r.layerType == 21 ? 1 : 0, r.layerType)) {
      platform::Tell(FormatC("Error creating the output theme %s.", r.name));
      continue;
    }
    theme->name = r.name;
    CTheme* added = AddThemeWithLegend(run, std::move(theme));
    // The direction and rate themes are kept for the spread vectors built further down.
    if (r.layerType == 21) direction = added;
    if (r.layerType == 12) rate = added;
    ++made;
  }
  const std::string projection = run.document ? run.document->landscape.projection : std::string();
  // Vector themes need a host; an earlier theme in the same slot is disposed before the new one is
  // adopted.
  if (s.spotFireLocations && run.host) {
    auto theme = std::make_unique<CVectorTheme>();
    if (theme->CreateFromEmbrithSpots("Spot Fire Locations", e.GetFireSpots())) {
      theme->pointColor = MakeColorRef(240, 240, 90);
      theme->pointSize = 3;
      theme->pointSymbol = 0;
      if (run.spotLocations) run.host->DisposeVectorTheme(run.spotLocations);
      run.spotLocations = run.host->AdoptVectorTheme(std::move(theme));
      ++made;
    } else {
      platform::Tell("Error creating the output theme Spot Fire Locations.");
    }
  }
  if (s.perimeters && run.host) {
    // The engine writes perimeters to a fresh shapefile in the working folder. The theme loads
    // from it, and the files are deleted afterwards whether or not the load worked.
    const std::string shp = FreePerimeterPath();
    if (!e.WritePerimetersShapeFile(shp.c_str())) {
      platform::Tell(FormatC("Error writing the perimeters to %s: %s", shp.c_str(), e.CommandFileError(0)));
    } else {
      auto theme = std::make_unique<CVectorTheme>();
      if (theme->LoadEmbrithPerimeters(shp, projection)) {
        theme->name = "Embrith Perimeters";
        theme->lineColor = MakeColorRef(0, 0, 0);
        theme->lineWidth = 1;
        theme->lineStyle = 0;
        if (run.embrithPerimeters) run.host->DisposeVectorTheme(run.embrithPerimeters);
        run.embrithPerimeters = run.host->AdoptVectorTheme(std::move(theme));
        // Runs after adoption because FilterRunPerimeters reads run.embrithPerimeters and returns
        // early while it is null.
        FilterRunPerimeters(run);
        ++made;
      }
    }
    RemoveShapefile(shp);
  }
  if (s.spotFireList) {
    // The spot table goes through a scratch file and is read back as text. It is added to the logs
    // only when the run was not stopped, and the scratch file is removed in every case.
    const std::string path = platform::ReserveScratchFile(".txt");
    std::string table;
    if (path.empty() || !e.WriteSpotDataFile(path.c_str()) || !platform::ReadWholeFile(path, table))
      platform::Tell("Error writing the spot fire list to the working folder " + platform::WorkingFolder() + ".");
    else if (!stopped)
      run.runLogs.push_back({"Spot Fire List", std::move(table)});
    if (!path.empty()) std::remove(path.c_str());
  }
  if (run.inputs.windType == 4) {
    CWxStream stream;
    // When the stream cannot be read, the wind grids are stored with units 0.
    const int units = stream.Read(run.inputs.weatherStreamFile) > 0 ? stream.units : 0;
    StoreWindGrids(e, units, run.windGrids);
  }
  // Counts a theme only when ReplaceArrowTheme reports it made one.
  auto arrows = [&](CWindVectorTheme*& slot, int kind, const char* name, auto&& create) {
    if (ReplaceArrowTheme(run, slot, kind, name, create)) ++made;
  };
  // Wind vectors are made only when arrival time is also chosen.
  if (s.arrivalTime && s.windVectors)
    arrows(run.embrithWindVectors, 0, "Embrith Wind Vectors",
           [&](CWindVectorTheme& t) { return CreateFromRunWinds(t, run); });
  // Spread vectors need both the direction and rate themes built above; if either was unselected
  // or failed, none are made.
  if (s.spreadVectors && direction && rate)
    arrows(run.embrithSpreadVectors, 1, "Embrith Spread Vectors",
           [&](CWindVectorTheme& t) { return t.CreateWindVectorsReversed(direction, rate); });
  if (!stopped) {
    std::string inputsPath, inputsText;
    // The inputs file is written again only to copy its text into the run log, then removed; if
    // the write fails, the log gets an empty inputs section.
    if (run.WriteEmbrithInputsFile(inputsPath)) {
      platform::ReadWholeFile(inputsPath, inputsText);
      std::remove(inputsPath.c_str());
    }
    run.runLogs.push_back({"Run Log", BuildEmbrithRunLog(run, e, facts, seconds, inputsText)});
  }
  GetFireGrowthReport(run);
  return made;
}

namespace {

// Acres an enclave takes back from its fire: the perimeter records give only expanding fires
// an area, and an enclave's rings would otherwise count as burned.
double EnclaveAcres(const VectorShape& s) {
  // Adds the shoelace areas of every ring of the shape and converts the absolute total from square
  // metres to acres. For example, a 100 m by 100 m ring gives 10000 × 0.000247105 ≈ 2.47 acres.
  double sum = 0;
  for (int p = 0; p < s.PartCount(); ++p) {
    int b = 0, e = 0;
    s.PartRange(p, b, e);
    CPolygon ring;
    ring.SetVertexCount(e - b);
    for (int i = b; i < e; ++i) ring.SetVertex(s.x[static_cast<std::size_t>(i)], s.y[static_cast<std::size_t>(i)], i - b);
    sum += ring.GetArea();
  }
  return std::fabs(sum) * 0.000247105;
}

}  // namespace

// Writes one row per multiple of the time step up to the latest perimeter time. Each row sums the
// areas of perimeters at that elapsed minute, with each enclave's acres taken off. The step column
// is the change since the last row that had fires, starting from the ignition acres. Rows with no
// perimeters print "Ignition" at time 0 and "No Growth" otherwise, and leave that baseline
// unchanged.
std::string FireGrowthReport(const CRun& run) {
  // Hectares per acre.
  constexpr double kHectares = 0.404686;
  const double a0 = run.embrithIgnitions ? run.embrithIgnitions->GetTotalArea() : 0.0;
  std::string out = FormatC("Run: %s\r\n", run.name.c_str());
  out += "Embrith Fire Growth\r\n\tNote: Ignition acreage included\r\n";
  out += FormatC("Ignition Acres (Ha): %.2f (%.2f)\r\n\r\n", a0, a0 * kHectares);
  out += "Elapsed (DD HH:mm) \tCurrent(MM/DD HH:mm) \tFires \tEnclaves \tTotal Acres (Ha)\tTimestep Acres (Ha)\r\n";
  const CVectorTheme* p = run.embrithPerimeters;
  const double step = run.embrith.timeStep;
  // Without attributed perimeters or a positive time step, the report is only its header.
  if (!p || !p->hasPerimeterAttributes || !(step > 0)) return out;
  // Limited to the shorter of the two arrays; the other attribute arrays are bounds-checked one
  // index at a time below.
  const std::size_t n = std::min(p->elapsedMinutes.size(), p->shapes.size());
  double last = 0;
  for (std::size_t i = 0; i < n; ++i)
    if (p->shapes[i]) last = std::max(last, p->elapsedMinutes[i]);
  double previous = a0;
  // For example, a step of 60 with the last perimeter at 150 gives rows at 0, 60 and 120; 180 is
  // past 150 and ends the loop.
  for (long k = 0;; ++k) {
    const double t = k * step;
    if (t > last + 1e-9) break;
    const long whole = static_cast<long>(t);
    // For example, t = 1530 gives 1 day, 90 % 60 is 30 and 90 / 60 is 1 hour, printed as "01
    // 01:30".
    const long days = whole / 1440, hours = (whole % 1440) / 60, minutes = whole % 60;
    int fires = 0, enclaves = 0, month = 0, day = 0, hour = 0;
    double total = 0;
    for (std::size_t i = 0; i < n; ++i) {
      // Perimeters match a row when their elapsed minutes lie within 1e-6 of its time.
      if (!p->shapes[i] || std::fabs(p->elapsedMinutes[i] - t) > 1e-6) continue;
      ++fires;
      if (i < p->fireType.size() && p->fireType[i] == kEnclaveFire) {
        ++enclaves;
        total -= EnclaveAcres(*p->shapes[i]);
      } else if (i < p->area.size()) {
        total += p->area[i];
      }
      // The date shown comes from the last matching perimeter; hour holds hhmm, split later as
      // hour / 100 and hour % 100.
      if (i < p->month.size()) month = p->month[i];
      if (i < p->day.size()) day = p->day[i];
      if (i < p->hour.size()) hour = p->hour[i];
    }
    if (fires > 0) {
      out += FormatC(" %02ld %02ld:%02ld \t\t%02d/%02d %02d:%02d \t%9d \t%9d \t%9.2f (%9.2f)\t%9.2f (%9.2f)\r\n", days,
                     hours, minutes, month, day, hour / 100, hour % 100, fires, enclaves, total, total * kHectares,
                     total - previous, (total - previous) * kHectares);
      previous = total;
    } else {
      out += FormatC(" %02ld %02ld:%02ld \t%s\r\n", days, hours, minutes, k == 0 ? "Ignition" : "No Growth");
    }
  }
  return out;
}

// Replaces an existing "Fire Growth Report" log in place, so repeated calls keep a single copy.
void GetFireGrowthReport(CRun& run) {
  std::string report = FireGrowthReport(run);
  for (RunLogFile& log : run.runLogs)
    if (log.name == "Fire Growth Report") {
      log.text = std::move(report);
      return;
    }
  run.runLogs.push_back({"Fire Growth Report", std::move(report)});
}

// Sets a new run's defaults from the cell size x. The distance resolution and minimum spot
// distance equal x, the perimeter resolution is at least 60, and the spot grid is half of x. For
// example, x = 30 gives 30, 60 and 15.
void InitEmbrithRun(CRun& run, double x, int defaultResolution) {
  run.isEmbrith = true;
  run.name = "New Embrith Run";
  run.inputs.useWeatherStream = true;
  run.inputs.griddedWindsResolution = defaultResolution;
  // The gridded-wind tolerances share these fields; a new run starts at 0 and 0.
  run.inputs.diurnalAirTemperature = 0.0;
  run.inputs.diurnalCloudCover = 0.0;
  CRunEmbrithSettings& e = run.embrith;
  e.timeStep = 60.0;
  e.distanceResolution = e.minimumSpotDistance = x;
  e.perimeterResolution = std::max(x, 60.0);
  e.spotGridResolution = x / 2;
}

}  // namespace runs
