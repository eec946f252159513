// Reading project files of versions 1 to 16 and their companion archives.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "app/layer_types.h"
#include "platform/atomic_file.h"
#include "platform/folders.h"
#include "platform/messages.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "project/document.h"
#include "project/project_file.h"
#include "runs/run_embrith.h"
#include "runs/run_outputs.h"
#include "runs/wind_grids.h"
#include "themes/contour_theme.h"
#include "themes/theme.h"
#include "themes/vector_theme.h"
#include "themes/wind_vector_theme.h"
#include "weather/daily_weather.h"
#include "zip/zip_archive.h"

namespace projectfile {

namespace {

// Position k holds the header of version k+1: HeaderLine and VersionOfHeader both index the table
// this way, so each new version's line goes at the end and kCurrentVersion must equal the entry
// count.
const char* const kHeaders[] = {
    "Pyrvane2 Project File Version 1",  "Pyrvane2 Project File Version 2",  "Pyrvane2 Project File Version 3",
    "Pyrvane2 Project File Version 4",  "Pyrvane2 Project File Version 5",  "Pyrvane2 Project File Version 6",
    "Pyrvane2 Project File Version 7",  "Pyrvane2 Project File Version 8",  "Pyrvane2 Project File Version 9",
    "Pyrvane5 Project File Version 10", "Pyrvane5 Project File Version 11", "Pyrvane5 Project File Version 12",
    "Pyrvane5 Project File Version 13", "Pyrvane5 Project File Version 14", "Pyrvane6 Project File Version 15",
    "Pyrvane6 Project File Version 16"};

// Cleared through SetExternalFilesForTests. While false, Reachable lists every named file as
// missing, a named landscape refuses the whole project, weather conversion and ideal-landscape
// themes are skipped, and the wind grids a run names by file are not loaded.
bool g_externalFiles = true;

// Whether a file the project names may be read; a missing one is noted for the message that
// names everything left out (a file that is there but cannot be read says so itself).
bool Reachable(const std::string& path, std::vector<std::string>& missing, const std::string& what) {
  // True only for an existing regular file while external files are allowed. An empty path is
  // listed as missing too, as the description followed by nothing.
  if (g_externalFiles && !path.empty() && platform::IsRegularFile(path)) return true;
  // A folder, FIFO or device of that name is no file to read (a FIFO would block the open).
  const bool other = g_externalFiles && !path.empty() && platform::FileExists(path);
  // The entry reads as the description, a space and the path, e.g. "the grid /data/dem.asc (not a
  // regular file)" for a folder of that name.
  missing.push_back(what + " " + path + (other ? " (not a regular file)" : ""));
  return false;
}

struct Damaged : std::runtime_error {
  Damaged(int line, const std::string& what) : std::runtime_error(what), line(line) {}
  int line;
};

// A draw-order record: the theme's item and its top-of-draw-order flag.
struct DrawRecord {
  CVectorThemeItem item;
  // A flag of 0 marks the overlay that Read moves to the head of the draw order; arrow blocks that
  // carry no flag store -1.
  int flag = 1;
};

// Makes one pass over the text, front to back. Every record method consumes all the lines its
// record takes, even when the theme is dropped or its file is missing, because a skipped line
// would make every later record read the wrong lines.
class Reader {
 public:
  // text_ is kept by reference, so the text must outlive the Reader; ReadProjectText keeps both in
  // one scope.
  Reader(CPVN4Doc& doc, const std::string& text, std::string projectPath, std::string archivePath)
      : doc_(doc), text_(text), projectPath_(std::move(projectPath)), archivePath_(std::move(archivePath)) {}

  void Read();
  std::vector<std::string> missing;  // files and entries left out, for one message

 private:
  // ---- lines ----
  bool AtEnd() const { return pos_ >= text_.size(); }
  // After the last line pos_ passes the text's size, so the next call throws instead of returning
  // an empty line. The trailing '\r' is dropped so that CR LF files read like LF ones: "ab\r\ncd"
  // gives "ab" and then "cd".
  std::string Line() {
    if (AtEnd()) throw Damaged(line_ + 1, "the file ends where a line was expected");
    std::size_t end = text_.find('\n', pos_);
    if (end == std::string::npos) end = text_.size();
    std::string line = text_.substr(pos_, end - pos_);
    pos_ = end + 1;
    ++line_;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
  }
  // Scans the next line; a line that yields fewer than `least` values is damage.
  template <class... T>
  int Scan(int least, const char* fmt, T*... targets) {
    // sscanf returns the number of fields converted, or EOF (-1) for an empty line, which is below
    // any `least` of 1. Fields past those converted keep the values the caller preset, which is
    // how each caller supplies defaults for the values older versions lack.
    const std::string line = Line();
    const int got = std::sscanf(line.c_str(), fmt, targets...);
    if (got < least) throw Damaged(line_, "\"" + line.substr(0, 60) + "\" is not the expected numbers");
    return got;
  }
  // A count of records that each take at least `linesEach` lines: checked against what follows.
  int Count(int linesEach = 1) {
    const std::string line = Line();
    // A line that is not a number gives 0 here, so it reads as zero records rather than as damage.
    const long read = std::strtol(line.c_str(), nullptr, 10);
    // Clamped so the later products cannot overflow int, and so that any negative count becomes -1
    // and is refused below.
    const int n = static_cast<int>(std::clamp<long>(read, -1, 1 << 30));
    std::size_t left = 0;
    // Counts line ends after the count line and stops once there are more than the records need,
    // so a huge count costs no more than scanning the text. Example: n = 3 and linesEach = 2 need
    // 6 lines to follow.
    for (std::size_t p = pos_; p < text_.size() && left <= static_cast<std::size_t>(std::max(n, 0)) * linesEach;
         ++p)
      left += text_[p] == '\n';
    // A last line without a line end is still a line to read.
    if (pos_ < text_.size() && text_.back() != '\n') ++left;
    if (n < 0 || static_cast<std::size_t>(n) * static_cast<std::size_t>(linesEach) > left)
      throw Damaged(line_, "the count " + line.substr(0, 20) + " is more than the lines that follow");
    return n;
  }

  // ---- archive ----
  // The entry's bytes; false (and the entry noted) when the archive does not hold it.
  bool Entry(const std::string& name, std::string& bytes, const std::string& what);

  // ---- records ----
  void RasterLegend(CThemeLegendData& legend);
  struct ArrowHead {
    int visible = 0, showValues = 0, autoDensity = 1, fontSize = 8, decimals = 0, skip = 0, lineWidth = 1,
        targetSize = 35, count = 0, flag = 1, units = 0;
    double min = 0, max = 0, east = 0, west = 0, north = 0, south = 0;
  };
  ArrowHead ArrowLegendHead(bool documentForm);
  void ArrowEntries(const ArrowHead& head, CWVLegendData* legend);
  // Gives a rebuilt arrow theme its legend from the record (its entry lines are read).
  void CompleteArrows(CWindVectorTheme* theme, const ArrowHead& head);
  void RunArrowBlock(CRun& run, CWindVectorTheme*& slot, int kind, const std::function<bool(CWindVectorTheme&)>& build);
  CVectorTheme* CompactVector(CRun& run, const std::string& path, const std::string& title);
  // present tells whether the block held a theme (its display line follows then).
  CVectorTheme* VectorPayload(CRun& run, bool withValues, const std::function<void(CVectorTheme&)>& kind,
                              bool* present = nullptr);
  void Grids();
  void Vectors();
  void Contours();
  void WindVectorThemes();
  void OldDrawOrder();
  void Areas();
  void Run(CPyrvane2WorkArea* area);
  void RunSecondHalf(CRun& run);
  void ConvertWeather(CRun& run);
  void Record(CVectorThemeItem item, int flag) { records_.push_back({item, flag}); }

  CPVN4Doc& doc_;
  const std::string& text_;
  std::string projectPath_, archivePath_;
  std::unique_ptr<CZipArchive> zip_;
  std::size_t pos_ = 0;
  int line_ = 0;
  int version_ = 0;
  std::vector<CTheme*> savedGrids_;  // the raster themes as saved; null for one not read
  std::vector<DrawRecord> arrows_;   // arrows rebuilt for runs, in the order rebuilt
  std::vector<DrawRecord> records_;  // overlays read, in file order
  bool askedAboutWeather_ = false;
  bool convertWeather_ = true;
  unsigned processors_ = std::max(1u, std::thread::hardware_concurrency());
};

bool Reader::Entry(const std::string& name, std::string& bytes, const std::string& what) {
  // Without an open archive every entry is missing. The lookup ignores case, and a failed
  // extraction is reported the same way as an absent entry.
  if (zip_) {
    const int index = zip_->FindFile(name, CZipArchive::ffNoCaseSens, true);
    if (index >= 0) {
      CZipMemFile out;
      if (zip_->ExtractToMemory(static_cast<std::uint16_t>(index), out)) {
        // A null buffer from the memory file gives an empty entry rather than reading through a
        // null pointer.
        bytes.assign(out.Data() ? out.Data() : "", static_cast<std::size_t>(out.GetLength()));
        return true;
      }
    }
  }
  missing.push_back(what + " (entry " + name + ")");
  return false;
}

// The head line needs five values; decimals is optional and stays 0. Each of the count entry lines
// needs a value and a colour, and the entries replace any the legend held.
void Reader::RasterLegend(CThemeLegendData& l) {
  int unique = 0, units = 0, count = 0, decimals = 0;
  double min = 0, max = 0;
  Scan(5, "%d %d %lf %lf %d %d", &unique, &units, &min, &max, &count, &decimals);
  if (count < 0 || count > kMaxLegendEntries) throw Damaged(line_, "a legend cannot hold " + std::to_string(count) + " classes");
  l.SetUniqueValues(unique != 0);
  l.SetUnits(static_cast<std::int16_t>(units));
  l.SetMinValue(min);
  l.SetMaxValue(max);
  l.SetDecimals(decimals);
  l.RemoveAllEntries();
  for (int i = 0; i < count; ++i) {
    float value = 0;
    long colour = 0;
    Scan(2, "%f %ld", &value, &colour);
    l.AddEntry(CLegendEntry(value, static_cast<COLORREF>(colour)));
  }
}

Reader::ArrowHead Reader::ArrowLegendHead(bool documentForm) {
  ArrowHead h;
  // Fifteen values are required. The document-level form has 17 fields (flag, then units); the
  // form used inside run blocks has 16, and its 16th field is the units.
  const int got = Scan(15, "%d %d %d %d %d %d %d %d %lf %lf %lf %lf %lf %lf %d %d %d", &h.visible, &h.showValues,
                       &h.autoDensity, &h.fontSize, &h.decimals, &h.skip, &h.lineWidth, &h.targetSize, &h.min,
                       &h.max, &h.east, &h.west, &h.north, &h.south, &h.count, &h.flag, &h.units);
  // Run-form trace: a 16-value line puts its units into h.flag, so they move to h.units and the
  // flag becomes 1, since a run block carries its flag on its own line. With only 15 values the
  // units are 0.
  if (!documentForm) {
    h.units = got >= 16 ? h.flag : 0;
    h.flag = 1;
  }
  if (h.count < 0 || h.count > 1000) throw Damaged(line_, "an arrow legend cannot hold " + std::to_string(h.count) + " classes");
  return h;
}

// With a null legend the entry lines are still scanned and checked, so a dropped theme leaves the
// reader aligned on the next record.
void Reader::ArrowEntries(const ArrowHead& head, CWVLegendData* legend) {
  for (int i = 0; i < head.count; ++i) {
    double value = 0;
    long colour = 0;
    int length = 0;
    Scan(3, "%lf %ld %d", &value, &colour, &length);
    if (legend) legend->AddEntry(CWVLegendEntry(static_cast<float>(value), static_cast<COLORREF>(colour), length));
  }
}

void Reader::CompleteArrows(CWindVectorTheme* theme, const ArrowHead& h) {
  // A theme built for a run may have no legend yet, so one is added and looked up again before it
  // is filled.
  CWVLegendData* l = doc_.FindWindVectorLegend(theme);
  if (!l) {
    doc_.AddWindVectorLegend(theme);
    l = doc_.FindWindVectorLegend(theme);
  }
  theme->visible = h.visible != 0;
  l->showValues = h.showValues;
  l->autoDensity = h.autoDensity;
  l->fontSize = h.fontSize;
  l->decimals = h.decimals;
  l->skip = h.skip;
  l->lineWidth = h.lineWidth;
  l->targetSize = h.targetSize;
  l->SetMinValue(h.min);
  l->SetMaxValue(h.max);
  l->units = h.units;
  // The file's entries replace any the legend was created with.
  l->RemoveAllEntries();
  ArrowEntries(h, l);
}

// "1 flag", name, legend; or "0 -1". The arrows are built again from what the run holds.
void Reader::RunArrowBlock(CRun& run, CWindVectorTheme*& slot, int kind,
                           const std::function<bool(CWindVectorTheme&)>& build) {
  // The block is "present flag", then, when present, the name line, the legend head and its entry
  // lines. A line holding only "1" leaves the flag at -1, which never selects the top overlay.
  int present = 0, flag = -1;
  Scan(1, "%d %d", &present, &flag);
  if (!present) return;
  const std::string name = Line();
  const ArrowHead head = ArrowLegendHead(false);
  auto theme = std::make_unique<CWindVectorTheme>();
  theme->kind = kind;
  // A run of a refused area is dropped, and its arrows with it.
  if (!run.host || !build || !build(*theme)) {
    ArrowEntries(head, nullptr);
    if (run.host) missing.push_back("the arrows " + name + " of the run " + run.name + " (their grids are missing)");
    return;
  }
  theme->name = name;
  // The slot is assigned only once build has succeeded; the draw item added next is the one that
  // arrows_ then refers to through drawPriority.back().
  slot = theme.release();
  doc_.AddWindVectorDrawItem(slot);
  CompleteArrows(slot, head);
  arrows_.push_back({doc_.drawPriority.back(), flag});
  (void)run;
}

// Compact vector line: the theme is read again from its shapefile.
CVectorTheme* Reader::CompactVector(CRun& run, const std::string& path, const std::string& title) {
  // The line is "present visible width colour style flag". With present 0 or an empty path nothing
  // is built, though the line has been consumed.
  int present = 0, visible = 1, width = 1, style = 0, flag = 1;
  long colour = 0;
  Scan(1, "%d %d %d %ld %d %d", &present, &visible, &width, &colour, &style, &flag);
  if (!present || path.empty()) return nullptr;
  auto theme = std::make_unique<CVectorTheme>();
  // The theme is kept even when its shapefile is missing, so its name, path and display settings
  // survive.
  if (Reachable(path, missing, "the shapefile")) theme->LoadShapefile(path, doc_.landscape.projection);
  theme->name = title;
  theme->sourcePath = path;
  theme->visible = visible != 0;
  // The one width/colour/style triple goes to the point, polygon or line fields according to the
  // loaded shape type.
  if (IsPointType(theme->shapeType)) {
    theme->pointSize = width, theme->pointColor = static_cast<COLORREF>(colour), theme->pointSymbol = style;
  } else if (IsPolygonType(theme->shapeType)) {
    theme->polygonWidth = width, theme->polygonColor = static_cast<COLORREF>(colour), theme->polygonStyle = style;
  } else {
    theme->lineWidth = width, theme->lineColor = static_cast<COLORREF>(colour), theme->lineStyle = style;
  }
  // Only a run with a host can adopt the theme; otherwise the theme is destroyed here and nothing
  // is recorded for drawing.
  CVectorTheme* held = run.host ? run.host->AdoptVectorTheme(std::move(theme)) : nullptr;
  if (held) Record(CVectorThemeItem{held, nullptr, nullptr}, flag);
  return held;
}

// Payload block "1 flag" and an entry name, or "0 0".
CVectorTheme* Reader::VectorPayload(CRun& run, bool withValues, const std::function<void(CVectorTheme&)>& kind,
                                    bool* presentOut) {
  // The block is "present flag", then an archive entry name when present.
  int present = 0, flag = 1;
  Scan(1, "%d %d", &present, &flag);
  // Set before any failure so that callers know whether a display line follows, even when the
  // entry is missing or its bytes do not load.
  if (presentOut) *presentOut = present != 0;
  if (!present) return nullptr;
  const std::string entry = Line();
  std::string bytes;
  if (!Entry(entry, bytes, "an overlay of the run " + run.name)) return nullptr;
  auto theme = std::make_unique<CVectorTheme>();
  // Applied before the bytes are loaded, so the flags the callback sets are in place during the
  // load.
  if (kind) kind(*theme);
  if (!theme->LoadThemeBytes(bytes, archivePath_ + ": " + entry, withValues)) return nullptr;
  CVectorTheme* held = run.host ? run.host->AdoptVectorTheme(std::move(theme)) : nullptr;
  if (held && version_ >= 2) Record(CVectorThemeItem{held, nullptr, nullptr}, flag);
  return held;
}

void Reader::Grids() {
  // The document's existing grid themes are counted first, so that position k in savedGrids_ is
  // the k-th raster theme as it was saved; a new, empty document adds none.
  for (const auto& t : doc_.gridThemes) savedGrids_.push_back(t.get());
  const int n = Count();
  for (int i = 0; i < n; ++i) {
    const std::string first = Line();
    savedGrids_.push_back(nullptr);
    // A blank line keeps a null slot, so that the legends of later themes still line up with their
    // positions.
    if (first.empty()) continue;
    auto theme = std::make_unique<CTheme>();
    // A theme without a source file is one entry line; one read from a file is its path and
    // its name, and its name line is read whatever becomes of the file.
    const bool isEntry = first.size() > 4 && platform::HasExtension(first, ".tmp") &&
                         std::all_of(first.begin(), first.end() - 4, [](unsigned char c) { return std::isdigit(c); });
    if (isEntry) {
      std::string bytes;
      if (Entry(first, bytes, "a grid theme") && theme->LoadThemeBytes(bytes, archivePath_ + ": " + first)) {
        theme->layerType = kGenericGridLayerType;
        savedGrids_.back() = theme.get();
        doc_.gridThemes.push_back(std::move(theme));
      }
      continue;
    }
    const std::string name = Line();
    // With no '.' the search returns npos, min turns that into the length, and the suffix is
    // empty, which sends the file to the second loader.
    std::string dot = first.substr(std::min(first.rfind('.'), first.size()));
    std::transform(dot.begin(), dot.end(), dot.begin(), [](unsigned char c) { return std::tolower(c); });
    if (!Reachable(first, missing, "the grid")) continue;
    // A suffix starting with ".as" (e.g. ".asc") takes the grid-file loader; any other suffix goes
    // to LoadGdalRaster. Only a result of 1 counts as loaded.
    const int loaded = dot.rfind(".as", 0) == 0 ? theme->LoadGridFile(kGenericGridLayerType, first)
                                                : theme->LoadGdalRaster(kGenericGridLayerType, first);
    if (loaded != 1) {
      if (loaded != -2)  // else refused already with its reason
        platform::Tell("Error: the grid " + first + " cannot be read; the project opens without it.");
      continue;
    }
    theme->name = name;
    savedGrids_.back() = theme.get();
    doc_.gridThemes.push_back(std::move(theme));
  }
}

void Reader::Vectors() {
  // Each record is at least three lines: path, name and display line. The display line of version
  // 1 lacks the trailing flag, which then stays 1.
  const int n = Count(3);
  for (int i = 0; i < n; ++i) {
    const std::string path = Line();
    auto theme = std::make_unique<CVectorTheme>();
    // As with compact vectors, the theme is kept even when its shapefile is missing, so that it
    // keeps its place and settings.
    if (Reachable(path, missing, "the shapefile")) theme->LoadShapefile(path, doc_.landscape.projection);
    theme->sourcePath = path;
    theme->name = Line();
    int visible = 1, lineStyle = 0, lineWidth = 1, pointShape = 0, pointSize = 2, polygonStyle = 0,
        polygonWidth = 1, flag = 1;
    long lineColour = 0, pointColour = 0, polygonColour = 0;
    Scan(1, version_ == 1 ? "%d %ld %d %d %ld %d %d %ld %d %d" : "%d %ld %d %d %ld %d %d %ld %d %d %d", &visible,
         &lineColour, &lineStyle, &lineWidth, &pointColour, &pointShape, &pointSize, &polygonColour, &polygonStyle,
         &polygonWidth, &flag);
    theme->visible = visible != 0;
    theme->lineColor = static_cast<COLORREF>(lineColour), theme->lineStyle = lineStyle, theme->lineWidth = lineWidth;
    theme->pointColor = static_cast<COLORREF>(pointColour), theme->pointSymbol = pointShape;
    theme->pointSize = pointSize;
    theme->polygonColor = static_cast<COLORREF>(polygonColour), theme->polygonStyle = polygonStyle;
    theme->polygonWidth = polygonWidth;
    CVectorTheme* t = theme.get();
    doc_.vectorThemes.push_back(std::move(theme));
    // Version 1 files record no flags here; their order comes from OldDrawOrder.
    if (version_ >= 2) Record(CVectorThemeItem{t, nullptr, nullptr}, flag);
  }
}

void Reader::Contours() {
  // Each record is an archive entry, a name and a display line that ends with the interval and,
  // from version 2, the flag. A missing entry still leaves the theme in place.
  const int n = Count(3);
  for (int i = 0; i < n; ++i) {
    const std::string entry = Line();
    auto theme = MakeOwnedTheme(new CContourTheme());
    std::string bytes;
    if (Entry(entry, bytes, "a contour theme")) theme->LoadThemeBytes(bytes, archivePath_ + ": " + entry);
    theme->name = Line();
    int visible = 1, style = 0, width = 1, flag = 1;
    long colour = 0;
    float interval = 0;
    Scan(1, version_ == 1 ? "%d %ld %d %d %f" : "%d %ld %d %d %f %d", &visible, &colour, &style, &width, &interval,
         &flag);
    theme->visible = visible != 0;
    theme->color = static_cast<COLORREF>(colour), theme->lineStyle = style, theme->lineWidth = width;
    theme->interval = interval;
    CContourTheme* t = theme.get();
    doc_.contourThemes.push_back(std::move(theme));
    if (version_ >= 2) Record(CVectorThemeItem{nullptr, t, nullptr}, flag);
  }
}

void Reader::WindVectorThemes() {
  // Each record is at least five lines: the direction grid file, the speed grid file, the
  // shapefile path, the name and the legend head, followed by its entry lines.
  const int n = Count(5);
  for (int i = 0; i < n; ++i) {
    auto theme = MakeOwnedTheme(new CWindVectorTheme());
    theme->directionGridFile = Line();
    theme->speedGridFile = Line();
    const std::string path = Line();
    const std::string name = Line();
    const ArrowHead head = ArrowLegendHead(true);
    const bool reachable = Reachable(path, missing, "the arrow shapefile");
    // The arrows are loaded from the shapefile and placed within the legend head's edges. An
    // unreachable file has already been listed, so only a reachable file that gives no arrows is
    // listed here.
    if (!reachable || !theme->LoadShapefile(path, head.west, head.east, head.north, head.south)) {
      if (reachable) missing.push_back("the arrow theme " + name + " (its shapefile " + path + " gave no arrows)");
      ArrowEntries(head, nullptr);
      continue;
    }
    theme->name = name;
    theme->sourcePath = path;
    CWindVectorTheme* t = theme.get();
    doc_.AddWindVectorTheme(std::move(theme));
    doc_.AddWindVectorLegend(t);
    CompleteArrows(t, head);
    Record(CVectorThemeItem{nullptr, nullptr, t}, head.flag);
  }
}

void Reader::OldDrawOrder() {
  // Version 1 draw order: each line is a letter and a position into the vector, contour or
  // wind-vector list as read. Any other letter, a negative position or one past the end of its
  // list is skipped.
  const int n = Count();
  for (int i = 0; i < n; ++i) {
    char letter = 0;
    int position = -1;
    // %c does not skip leading spaces, so the letter must be the first character of the line.
    Scan(2, "%c %d", &letter, &position);
    CVectorThemeItem item;
    if (position < 0) continue;
    const auto at = static_cast<std::size_t>(position);
    if (letter == 'V' && at < doc_.vectorThemes.size()) item.vectorTheme = doc_.vectorThemes[at].get();
    if (letter == 'C' && at < doc_.contourThemes.size()) item.contourTheme = doc_.contourThemes[at].get();
    if (letter == 'W' && at < doc_.windVectorThemes.size()) item.windVectorTheme = doc_.windVectorThemes[at].get();
    if (item.Theme()) doc_.drawPriority.push_back(item);
  }
}

void Reader::Areas() {
  // Each area is at least four lines: name, edges, legend count and run count, with the legend and
  // run records in between.
  const int n = Count(4);
  for (int a = 0; a < n; ++a) {
    const std::string name = Line();
    double east = 0, north = 0, west = 0, south = 0;
    Scan(4, "%lf %lf %lf %lf", &east, &north, &west, &south);
    // The edges were saved on the landscape's cells: nudged inwards, so that snapping them to
    // the cells again (outwards, as a drawn area is) keeps them where they were. A refused
    // area's legends and runs are read and dropped.
    const CHeaderData& h = doc_.landscape.header;
    // Example: with 30-unit cells the nudge is 3e-5 on each side; below 10-unit cells it stays
    // 1e-5.
    const double ew = std::max(h.cellWidth * 1e-6, 1e-5), ns = std::max(h.cellHeight * 1e-6, 1e-5);
    // Returns null for an area that is refused; the reading below still consumes all of that
    // area's lines.
    CPyrvane2WorkArea* area = doc_.CreateWorkArea(north - ns, east - ew, south + ns, west + ew, name);
    // Legend k belongs to the k-th raster theme as saved; a theme that could not be read
    // takes its legend with it, and a theme without a legend gets one from its cells.
    const int legends = Count();
    std::vector<std::unique_ptr<CThemeLegendData>> read;
    for (int k = 0; k < legends; ++k) {
      auto legend = std::make_unique<CThemeLegendData>();
      // Past the end of savedGrids_, the legend goes to the last saved theme. A legend whose theme
      // is null is read and then discarded.
      CTheme* theme = savedGrids_.empty()
                          ? nullptr
                          : savedGrids_[std::min<std::size_t>(static_cast<std::size_t>(k), savedGrids_.size() - 1)];
      legend->SetTheme(theme);
      RasterLegend(*legend);
      // Legends of grids with layer type 4 get units 0 whatever the file says.
      if (theme && theme->layerType == 4) legend->SetUnits(0);
      if (theme) read.push_back(std::move(legend));
    }
    if (area) {
      for (const auto& t : doc_.gridThemes) {
        // A legend once moved becomes null, and the `l &&` test skips it, so each legend read
        // serves at most one theme; the area's legends follow the order of doc_.gridThemes.
        auto found = std::find_if(read.begin(), read.end(), [&](const auto& l) { return l && l->GetTheme() == t.get(); });
        area->legends.push_back(found != read.end() ? std::move(*found) : area->CreateLegendData(t.get()));
      }
    }
    // Each run is at least 20 lines from version 2 and at least 10 before it.
    const int runs = Count(version_ >= 2 ? 20 : 10);
    for (int r = 0; r < runs; ++r) Run(area);
  }
}

void Reader::ConvertWeather(CRun& run) {
  CRunInputs& in = run.inputs;
  // Only a run that names both older weather files, is not already on a weather stream and is read
  // with external files allowed is converted.
  if (in.windFile.empty() || in.weatherFile.empty() || in.useWeatherStream || !g_externalFiles) return;
  // The question is asked once for each read, and its answer holds for every later run of the same
  // project.
  if (!askedAboutWeather_) {
    askedAboutWeather_ = true;
    convertWeather_ = platform::AskYesNo(
        "WTR and WND files are no longer supported by Pyrvane, and have been replaced by WXS Weather Stream "
        "files.\nPyrvane can create WXS data from WTR and WND files for you.\n\nWould you like Pyrvane to create "
        "WXS file(s) from the referenced WTR and WND files and use the newly created WXS file in your "
        "run(s)?\nNote: Your selection will be applied to any other WTR and WND files encountered while opening "
        "this project.\n\nWARNING! If you select No, the Run(s) using WTR and WND files will no longer have "
        "weather data and weather data will need to be set to for the Run(s).");
  }
  if (convertWeather_) {
    const std::string& wtr = in.weatherFile;
    const std::size_t dot = wtr.rfind('.');
    // The weather file with its extension replaced, e.g. "x.wtr" becomes "x.wxs"; a name whose
    // only dot is its first character keeps the whole name and gains ".wxs".
    const std::string wxs = (dot != std::string::npos && dot > 0 ? wtr.substr(0, dot) : wtr) + ".wxs";
    if (ConvertWtrWndToWxs(wtr, in.windFile, wxs, {&in.conditioningStart, &in.conditioningEnd}) > 0)
      in.weatherStreamFile = wxs;
    else
      platform::Tell(platform::FormatC("Error creating WXS file %s\nfrom %s\nand\n%s", wxs.c_str(), wtr.c_str(),
                                       in.windFile.c_str()));
  }
  // Whatever the answer and whatever the conversion gave, the run is switched to a weather stream
  // and the older file names are cleared.
  in.useWeatherStream = true;
  in.windFile.clear();
  in.weatherFile.clear();
  doc_.weatherConverted = true;
}

void Reader::Run(CPyrvane2WorkArea* area) {
  auto owned = std::make_unique<CRun>();
  CRun& run = *owned;
  run.document = &doc_;
  run.area = area;
  run.host = area;
  CRunInputs& in = run.inputs;
  CRunOutputs& o = run.outputs;
  run.name = Line();
  in.fuelMoistureFile = Line();
  in.customFuelsFile = Line();
  in.windFile = Line();
  in.weatherFile = Line();
  auto date = [&](platform::OleDateTime& d) {
    const std::string text = Line();
    // An empty line gives the Null date, and text that does not parse gives the Invalid one, so
    // the two cases stay apart.
    if (text.empty())
      d = platform::OleDateTime::Null();
    else if (!d.ParseDateTime(text))
      d = platform::OleDateTime::Invalid();
  };
  date(in.conditioningStart);
  date(in.conditioningEnd);
  int conditioning = 0, customFuels = 0;
  const int got = Scan(1, "%d %d %d %d %lf %lf %lf %lf %d %d", &in.windType, &conditioning, &in.windDirection,
                       &in.windSpeed, &in.projectValue1, &in.projectValue2, &in.projectValue3,
                       &in.foliarMoistureContent, &customFuels, &in.windSpeedUnits);
  // Files that predate the tenth value leave the units at 0.
  if (got < 10) in.windSpeedUnits = 0;
  in.noConditioning = conditioning == 0;
  in.useCustomFuelModels = customFuels != 0;
  auto within = [](double v, double lo, double hi) { return v >= lo && v <= hi; };
  // Values outside their ranges take the defaults, e.g. 150 for projectValue1 becomes 35. A NaN
  // fails both comparisons and is reset as well.
  if (!within(in.projectValue1, 1.0, 100.0)) in.projectValue1 = 35.0;
  if (!within(in.projectValue3, 0.0, 0.4)) in.projectValue3 = 0.2;
  if (!within(in.projectValue2, 0.1, 50.0)) in.projectValue2 = 5.0;
  if (!within(in.foliarMoistureContent, 20.0, 200.0)) in.foliarMoistureContent = 50.0;
  if (version_ >= 11) {
    in.weatherStreamFile = Line();
    int stream = 0;
    Scan(1, "%d", &stream);
    in.useWeatherStream = stream != 0;
  }
  // Called after the version-11 stream flag is read, so a run already using a stream is left
  // unconverted.
  ConvertWeather(run);
  std::unique_ptr<CTheme> generatedDirection, generatedSpeed;
  if (version_ >= 2) {
    in.griddedWindDirectionFile = Line();
    in.griddedWindSpeedFile = Line();
    // For wind type 4 the two names are archive entries. Their grids are loaded here and the names
    // cleared, so that the run no longer names them as files.
    if (in.windType == 4 && !in.griddedWindDirectionFile.empty()) {
      std::string bytes;
      generatedDirection = std::make_unique<CTheme>();
      if (!Entry(in.griddedWindDirectionFile, bytes, "the wind direction grid of the run " + run.name) ||
          !generatedDirection->LoadThemeBytes(bytes, archivePath_ + ": " + in.griddedWindDirectionFile))
        generatedDirection.reset();
      generatedSpeed = std::make_unique<CTheme>();
      if (!Entry(in.griddedWindSpeedFile, bytes, "the wind speed grid of the run " + run.name) ||
          !generatedSpeed->LoadThemeBytes(bytes, archivePath_ + ": " + in.griddedWindSpeedFile))
        generatedSpeed.reset();
      in.griddedWindDirectionFile.clear();
      in.griddedWindSpeedFile.clear();
    }
  }
  // Each line below is present only from the version named in its test; reading a line of a
  // version that lacks it would take the next record's line.
  if (version_ >= 6) Scan(1, "%d", &in.griddedWindsResolution);
  if (version_ >= 7) {
    int diurnal = 0;
    Scan(1, "%d %lf %lf %lf %d", &diurnal, &in.diurnalAirTemperature, &in.diurnalCloudCover, &in.diurnalLongitude,
         &in.diurnalTimeZone);
    in.diurnalGriddedWinds = diurnal != 0;
    date(in.diurnalDateTime);
  }
  if (version_ >= 2) {
    RunArrowBlock(run, run.windVectors, 0, [&](CWindVectorTheme& t) {
      // Wind type 2 rebuilds its arrows from the grid files the run names, read at this point.
      if (in.windType == 2 && g_externalFiles) {
        CTheme direction, speed;
        return direction.LoadGridFile(kGenericGridLayerType, in.griddedWindDirectionFile) == 1 &&
               speed.LoadGridFile(kGenericGridLayerType, in.griddedWindSpeedFile) == 1 &&
               t.CreateWindVectors(&direction, &speed);
      }
      if (in.windType == 4 && generatedDirection && generatedSpeed)
        return t.CreateWindVectors(generatedDirection.get(), generatedSpeed.get());
      return false;
    });
  }
  int v[20] = {};
  // Only the first value is required. The trailing optional ones default as follows: fewer than 18
  // values turn spread vectors off, fewer than 19 turn memory outputs on, and fewer than 20 set
  // the crown fire method to 0.
  const int outs = Scan(1, "%d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d", &v[0], &v[1], &v[2], &v[3],
                        &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &v[11], &v[12], &v[13], &v[14], &v[15],
                        &v[16], &v[17], &v[18], &v[19]);
  o.spreadDirectionFixed = v[0] != 0, o.crownFireActivity = v[1] != 0, o.spreadDirectionFromNorth = v[2];
  o.ellipticalA = v[3] != 0, o.ellipticalB = v[4] != 0, o.ellipticalC = v[5] != 0, o.flameLength = v[6] != 0;
  o.fuelMoisture1 = v[7] != 0, o.fuelMoisture10 = v[8] != 0, o.heatPerUnitArea = v[9] != 0;
  o.horizontalMovementRate = v[10] != 0, o.firelineIntensity = v[11] != 0, o.maxSpreadDirection = v[12] != 0;
  o.midflameWindSpeed = v[13] != 0, o.solarRadiation = v[14] != 0, o.rateOfSpread = v[15] != 0;
  // Capped at the machine's processors. A negative value turns into a huge unsigned one and is
  // capped as well: -1 on an 8-processor machine gives 8.
  o.numberOfProcessors = static_cast<int>(std::min(static_cast<unsigned>(v[16]), processors_));
  o.spreadVectors = outs >= 18 && v[17] != 0;
  o.useMemoryOutputs = outs < 19 || v[18] != 0;
  o.crownFireMethod = outs >= 20 ? v[19] : 0;
  if (version_ >= 6) {
    int m[7] = {};
    const int got7 = Scan(1, "%d %d %d %d %d %d %d", &m[0], &m[1], &m[2], &m[3], &m[4], &m[5], &m[6]);
    o.maxSpotting = m[0] != 0, o.maxSpottingDirection = m[1] != 0, o.maxSpottingDistance = m[2] != 0;
    o.fuelMoisture100 = m[3] != 0, o.fuelMoisture1000 = m[4] != 0, o.maxSpotVectors = m[5] != 0;
    o.crownFractionBurned = got7 >= 7 && m[6] != 0;
  }
  // Each output theme is an entry line followed by a legend record. A theme whose entry is missing
  // is still kept, so the positions read below index the same themes as when saved.
  const int themes = Count(2);
  for (int i = 0; i < themes; ++i) {
    const std::string entry = Line();
    auto theme = std::make_unique<CTheme>();
    std::string bytes;
    if (Entry(entry, bytes, "an output theme of the run " + run.name))
      theme->LoadThemeBytes(bytes, archivePath_ + ": " + entry);
    auto legend = std::make_unique<CThemeLegendData>();
    RasterLegend(*legend);
    legend->SetTheme(theme.get());
    CTheme* t = theme.get();
    run.outputThemes.push_back(std::move(theme));
    run.outputLegends.push_back(std::move(legend));
    if (area) area->AddThemeRect(t);
  }
  // Positions are indexes into outputThemes; a negative or out-of-range position gives null.
  auto at = [&](int position) -> CTheme* {
    return position >= 0 && static_cast<std::size_t>(position) < run.outputThemes.size()
               ? run.outputThemes[static_cast<std::size_t>(position)].get()
               : nullptr;
  };
  if (version_ >= 4) {
    int p[8] = {-1, -1, -1, -1, 0, 0, 0, 0};
    Scan(1, "%d %d %d %d %d %d %d %d", &p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &p[6], &p[7]);
    // Each pointer on its own: a run may hold the later sources without the first.
    run.ellipticalATheme = at(p[0]), run.ellipticalBTheme = at(p[1]);
    run.ellipticalCTheme = at(p[2]), run.maxSpreadDirectionTheme = at(p[3]);
    run.fireBehaviorUpToDate = p[4] != 0, run.mttUpToDate = p[5] != 0;
    run.tomUpToDate1 = p[6] != 0, run.tomUpToDate2 = p[7] != 0;
  }
  if (version_ >= 6) {
    int p[3] = {-1, -1, -1};
    Scan(1, "%d %d %d", &p[0], &p[1], &p[2]);
    run.maxSpottingTheme = at(p[0]), run.windDirectionGridTheme = at(p[1]), run.windSpeedGridTheme = at(p[2]);
  }
  if (version_ >= 2) RunSecondHalf(run);
  // A run of a refused area is read to its end and dropped (it has no host to hold overlays).
  if (area) area->runs.push_back(std::move(owned));
}

void Reader::RunSecondHalf(CRun& run) {
  // Version 2 keeps the settings of both tools on one line, and the fields they share are copied
  // from the first tool's to the second's; later versions give each tool its own line.
  CRunMTTSettings& m = run.mtt;
  CRunTOMSettings& t = run.tom;
  if (version_ == 2) {
    int tomTreatment = 0, maxDimension = 0;
    Scan(1, "%d %d %d %lf %lf %lf %lf %d %d %d %d %d %d %d %d %d %lf %d", &m.marker, &m.ignitionSource,
         &m.numberOfRandomFires, &m.windAzimuthCopy, &m.resolution, &m.simulationTime, &m.travelPathInterval,
         &m.rateOfSpread, &m.nodeInfluence, &m.arrivalTime, &tomTreatment, &m.firelineIntensity, &m.flowPaths,
         &m.majorPaths, &m.arrivalContour, &maxDimension, &t.treatmentFraction, &t.iterations);
    t.treatments = tomTreatment;
    t.maxTreatmentDimension = maxDimension;
    t.rateOfSpread = m.rateOfSpread, t.nodeInfluence = m.nodeInfluence, t.arrivalTime = m.arrivalTime;
    t.firelineIntensity = m.firelineIntensity, t.flowPaths = m.flowPaths, t.majorPaths = m.majorPaths;
    t.arrivalContour = m.arrivalContour;
    m.ignitionFile = Line();
    t.idealLandscapeFile = Line();
    if (!t.idealLandscapeFile.empty() && g_externalFiles) run.CreateIdealLandscapeThemes();
  } else {
    Scan(1, "%d %d %d %lf %lf %lf %lf %d %d %d %d %d %d %d", &m.marker, &m.ignitionSource, &m.numberOfRandomFires,
         &m.windAzimuthCopy, &m.resolution, &m.simulationTime, &m.travelPathInterval, &m.rateOfSpread,
         &m.nodeInfluence, &m.arrivalTime, &m.firelineIntensity, &m.flowPaths, &m.majorPaths, &m.arrivalContour);
    m.ignitionFile = Line();
    if (version_ >= 4) run.mttIgnitions = CompactVector(run, m.ignitionFile, "Minimum Travel Time Ignitions");
    if (version_ >= 6) {
      m.barrierFile = Line();
      run.mttBarriers = CompactVector(run, m.barrierFile, "Minimum Travel Time Barriers");
      // From version 11 the line also carries the spot delay.
      Scan(1, version_ >= 11 ? "%d %d %lf %d" : "%d %d %lf", &m.ignitionGrid, &m.fillBarriers, &m.spotProbability,
           &m.spotDelay);
    }
    if (version_ >= 9) {
      const int got = Scan(1, "%d %d %d %d %d %d %d %d %d", &m.lateralSearchDepth, &m.verticalSearchDepth,
                           &m.burnProbabilities, &m.perimeters, &m.flpEnglish, &m.flpMetric, &m.fireSizeList,
                           &m.emberLocations, &m.emberList);
      // Shorter lines, from files that predate these values, leave the last two at 0.
      if (got < 9) m.emberList = 0;
      if (got < 8) m.emberLocations = 0;
      m.fireListFile = Line();
    }
    Scan(1, "%lf %lf %d %lf %lf %d %d %d %d %d %d %d %d %d", &t.windAzimuthCopy, &t.resolution, &t.iterations,
         &t.maxTreatmentDimension, &t.treatmentFraction, &t.treatmentOpportunities, &t.treatments, &t.rateOfSpread,
         &t.nodeInfluence, &t.arrivalTime, &t.firelineIntensity, &t.flowPaths, &t.majorPaths, &t.arrivalContour);
    t.ignitionFile = Line();
    if (version_ >= 4) run.tomIgnitions = CompactVector(run, t.ignitionFile, "Treatment Ignitions");
    t.idealLandscapeFile = Line();
    if (!t.idealLandscapeFile.empty() && g_externalFiles) run.CreateIdealLandscapeThemes();
    if (version_ >= 4)
      RunArrowBlock(run, run.spreadVectors, 1, [&](CWindVectorTheme& a) {
        return run.maxSpreadDirectionTheme && run.ellipticalBTheme && run.ellipticalCTheme &&
               a.CreateSpreadVectors(run.maxSpreadDirectionTheme, run.ellipticalBTheme, run.ellipticalCTheme);
      });
    if (version_ >= 6)
      RunArrowBlock(run, run.maxSpotVectors, 2, [&](CWindVectorTheme& a) {
        return run.maxSpottingTheme && a.CreateSpotVectors(run.maxSpottingTheme);
      });
  }
  run.flowPaths = VectorPayload(run, false, nullptr);
  run.majorPaths = VectorPayload(run, false, nullptr);
  {
    // The arrival contour block has the same "present flag" layout; its entry line is consumed
    // even when the run has no host.
    int present = 0, flag = 1;
    Scan(1, "%d %d", &present, &flag);
    if (present) {
      const std::string entry = Line();
      std::string bytes;
      if (Entry(entry, bytes, "the arrival contour of the run " + run.name)) {
        auto contour = std::make_unique<CContourTheme>();
        if (contour->LoadThemeBytes(bytes, archivePath_ + ": " + entry) && run.host) {
          run.arrivalContour = run.host->AdoptContourTheme(contour.release());
          if (run.arrivalContour) Record(CVectorThemeItem{nullptr, run.arrivalContour, nullptr}, flag);
        }
      }
    }
  }
  if (version_ >= 9) {
    bool present = false;
    run.randomPerimeters = VectorPayload(run, version_ >= 10, nullptr, &present);
    int visible = 1, width = 1, style = 0;
    long colour = 0;
    // The display line follows only when the block is present, even when its entry was missing.
    // From version 10 the payload is read with its values.
    if (present) Scan(1, "%d %d %ld %d", &visible, &width, &colour, &style);
    if (CVectorTheme* p = run.randomPerimeters)
      p->visible = visible != 0, p->lineWidth = width, p->lineColor = static_cast<COLORREF>(colour), p->lineStyle = style;
  }
  if (version_ >= 9) {
    // Each log is a name line and an entry line; a log whose entry is missing is left out.
    const int logs = Count(2);
    for (int i = 0; i < logs; ++i) {
      RunLogFile log;
      log.name = Line();
      const std::string entry = Line();
      if (Entry(entry, log.text, "the run log " + log.name + " of the run " + run.name))
        run.runLogs.push_back(std::move(log));
    }
  }
  Line();  // the treatment results' flag
  // Each treatment result slot takes one line. A line of at most four characters leaves the slot
  // as it is and has no legend after it; a longer line is always followed by a legend record,
  // which is read even when the theme is not found.
  for (CTheme*& slot : run.tomOutputThemes) {
    const std::string entry = Line();
    if (entry.size() <= 4) continue;
    auto legend = std::make_unique<CThemeLegendData>();
    auto theme = std::make_unique<CTheme>();
    std::string bytes;
    const bool found = Entry(entry, bytes, "a treatment result of the run " + run.name) &&
                       theme->LoadThemeBytes(bytes, archivePath_ + ": " + entry);
    RasterLegend(*legend);
    if (!found) continue;
    legend->SetTheme(theme.get());
    slot = theme.release();
    run.outputLegends.push_back(std::move(legend));
    if (run.area) run.area->AddThemeRect(slot);
  }
  if (version_ < 12) return;
  CRunEmbrithSettings& e = run.embrith;
  int embrith = 0;
  // Fifteen flags, the thirteenth of which marks the run's kind; files with fewer values have the
  // last two set to 0.
  const int got = Scan(1, "%d %d %d %d %d %d %d %d %d %d %d %d %d %d %d", &e.perimeters, &e.arrivalTime,
                       &e.crownFireActivity, &e.firelineIntensity, &e.flameLength, &e.heatPerUnitArea,
                       &e.ignitionGrid, &e.rateOfSpread, &e.reactionIntensity, &e.spotFireList,
                       &e.spotFireLocations, &e.spreadDirection, &embrith, &e.windVectors, &e.spreadVectors);
  run.isEmbrith = embrith != 0;
  if (got < 15) e.windVectors = 0, e.spreadVectors = 0;
  Scan(1, "%d %d %lf %lf %lf %lf %d %lf %lf", &e.accelerationOn, &e.fillBarriers, &e.distanceResolution,
       &e.perimeterResolution, &e.timeStep, &e.spotProbability, &e.spotIgnitionDelay, &e.minimumSpotDistance,
       &e.spotGridResolution);
  e.ignitionFile = Line();
  run.embrithIgnitions = CompactVector(run, e.ignitionFile, "Embrith Ignitions");
  e.barrierFile = Line();
  run.embrithBarriers = CompactVector(run, e.barrierFile, "Embrith Barriers");
  e.rosAdjustFile = Line();
  // Each burn period line requires all four values.
  const int periods = Count();
  e.burnPeriods.assign(static_cast<std::size_t>(periods), BurnPeriod{});
  for (BurnPeriod& p : e.burnPeriods) Scan(4, "%d %d %d %d", &p.month, &p.day, &p.startHour, &p.endHour);
  if (version_ >= 14) e.atmFile = Line();
  // Fire perimeters and spot fires, each with its display line when present.
  bool present = false;
  run.embrithPerimeters = VectorPayload(run, true, [](CVectorTheme& v) { v.hasPerimeterAttributes = true; }, &present);
  if (present) {
    int visible = 1, width = 1, style = 0, mode = 0, interval = 1;
    long colour = 0;
    // From version 16 the display line also carries the display mode and the interval.
    Scan(1, version_ >= 16 ? "%d %d %ld %d %d %d" : "%d %d %ld %d", &visible, &width, &colour, &style, &mode,
         &interval);
    if (CVectorTheme* p = run.embrithPerimeters) {
      p->visible = visible != 0, p->lineWidth = width, p->lineColor = static_cast<COLORREF>(colour);
      p->lineStyle = style;
      if (version_ >= 16) p->perimeterDisplayMode = mode, p->perimeterInterval = interval;
      std::vector<PerimeterPeriod> filter;
      // The perimeters are filtered with the time step and the end hour of each burn period.
      for (const BurnPeriod& b : e.burnPeriods) filter.push_back({b.month, b.day, b.endHour});
      p->FilterPerimeters(e.timeStep, filter);
    }
  }
  run.spotLocations = VectorPayload(run, true, [](CVectorTheme& v) { v.hasEmbrithSpots = true; }, &present);
  if (present) {
    int visible = 1, size = 3, shape = 0;
    long colour = 0;
    Scan(1, "%d %d %ld %d", &visible, &size, &colour, &shape);
    if (CVectorTheme* s = run.spotLocations)
      s->visible = visible != 0, s->pointSize = size, s->pointColor = static_cast<COLORREF>(colour), s->pointSymbol = shape;
  }
  {
    // The block holds two entries (a tif and an xml layer set), a name and a legend head with its
    // entries.
    int present = 0, flag = -1;
    Scan(1, "%d %d", &present, &flag);
    if (present) {
      const std::string tifEntry = Line();
      const std::string xmlEntry = Line();
      const std::string name = Line();
      const ArrowHead head = ArrowLegendHead(false);
      std::string tif, xml;
      if (Entry(tifEntry, tif, "the gridded winds of the run " + run.name) &&
          Entry(xmlEntry, xml, "the gridded winds of the run " + run.name)) {
        // The layer set's reader takes files: a private folder holds them while it reads.
        std::string folder = platform::Join(platform::WorkingFolder(), "project-open-XXXXXX");
        // mkdtemp replaces the X's with a unique name and creates the folder, so that no other
        // open can collide with these scratch copies.
        if (::mkdtemp(folder.data())) {
          const std::string tifPath = platform::Join(folder, "winds.tif");
          const std::string xmlPath = platform::Join(folder, "winds.xml");
          std::string why;
          if (platform::WriteFileAtomically(tifPath, tif) && platform::WriteFileAtomically(xmlPath, xml) &&
              runs::LoadWindGrids(tifPath, xmlPath, run.windGrids, &why) != 1) {
            // The reason names the scratch copies; the user knows the archive's entries.
            for (const auto& [path, entry] : {std::pair{tifPath, tifEntry}, {xmlPath, xmlEntry}})
              if (const std::size_t at = why.find(path); at != std::string::npos)
                why.replace(at, path.size(), "entry " + entry);
            missing.push_back("the gridded winds of the run " + run.name + " (their layers cannot be read: " + why + ")");
          }
          std::error_code ec;
          // The folder is removed whether or not the layers loaded; errors are ignored.
          std::filesystem::remove_all(folder, ec);
        }
      }
      auto theme = std::make_unique<CWindVectorTheme>();
      // The arrows are built from the run's winds whether or not the layers above were read;
      // without a host, or if the build fails, only the legend entries are consumed.
      if (run.host && runs::CreateFromRunWinds(*theme, run)) {
        theme->name = name;
        run.embrithWindVectors = theme.release();
        doc_.AddWindVectorDrawItem(run.embrithWindVectors);
        CompleteArrows(run.embrithWindVectors, head);
        arrows_.push_back({doc_.drawPriority.back(), flag});
      } else {
        ArrowEntries(head, nullptr);
      }
    }
  }
  // From version 15 the spread arrows are rebuilt from the run's output themes of types 21 and 12.
  if (version_ >= 15)
    RunArrowBlock(run, run.embrithSpreadVectors, 1, [&](CWindVectorTheme& a) {
      const CTheme* direction = run.FindOutputTheme(21);
      const CTheme* rate = run.FindOutputTheme(12);
      return direction && rate && a.CreateWindVectorsReversed(direction, rate);
    });
  for (const auto& o : run.outputThemes) {
    std::string lower = o->name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    // Only the first output theme of layer type 13 with this name (compared without case) is moved
    // to type 43.
    if (o->layerType == 13 && lower == "embrith reaction intensity") {
      o->layerType = 43;
      break;
    }
  }
  // Files before version 16 did not keep the fire growth report: it is made again from the
  // perimeters.
  if (version_ <= 15 && run.isEmbrith && run.embrithPerimeters) runs::GetFireGrowthReport(run);
}

void Reader::Read() {
  const std::string header = Line();
  version_ = VersionOfHeader(header);
  // The header must match one of the known lines exactly; Line has already dropped a trailing
  // '\r'.
  if (version_ == 0) throw Damaged(1, "Error: Unrecognized file format\nMissing Pyrvane6 header line.");
  doc_.loading = true;
  if (platform::FileExists(archivePath_)) {
    zip_ = std::make_unique<CZipArchive>();
    // An archive that cannot be opened throws, and ReadProjectText reports it and empties the
    // document.
    zip_->Open(archivePath_, CZipArchive::zipOpenReadOnly, 0);
  }
  const std::string landscape = Line();
  {
    long l[16] = {};
    int legendVisible = 0, pointVisible = 0;
    double zoom = 1.1;
    PanePlacement& f = doc_.framePlacement;
    // The placement line needs only the zoom; the other fields keep their zero defaults.
    Scan(1, "%lf %d %ld %ld %ld %ld %ld %d %ld %ld %ld %ld %d %ld %ld %ld %ld", &zoom, &f.showCmd, &l[0], &l[1],
         &l[2], &l[3], &l[4], &legendVisible, &l[5], &l[6], &l[7], &l[8], &pointVisible, &l[9], &l[10], &l[11],
         &l[12]);
    f.left = l[0], f.top = l[1], f.right = l[2], f.bottom = l[3];
    doc_.treePlacement.left = 0, doc_.treePlacement.right = l[4];
    doc_.legendWindowVisible = legendVisible != 0;
    doc_.legendPlacement.left = l[5], doc_.legendPlacement.top = l[6];
    doc_.legendPlacement.right = l[7], doc_.legendPlacement.bottom = l[8];
    doc_.pointPlacement.left = l[9], doc_.pointPlacement.top = l[10];
    doc_.pointPlacement.right = l[11], doc_.pointPlacement.bottom = l[12];
    // Only these five zooms are kept; any other value, such as 1.25, becomes 1.1.
    doc_.zoomFactor = (zoom == 1.1 || zoom == 1.2 || zoom == 1.3 || zoom == 1.4 || zoom == 1.5) ? zoom : 1.1;
  }
  if (!landscape.empty()) {
    if (!g_externalFiles || !doc_.OpenProjectLandscape(landscape)) throw Damaged(0, "");
    doc_.landscape.path = landscape;
  }
  Grids();
  Vectors();
  Contours();
  if (version_ >= 2) WindVectorThemes();
  if (version_ == 1) OldDrawOrder();
  Areas();
  // Older files end before these two lines; missing values keep the document's own settings.
  if (!AtEnd()) {
    int relief = doc_.reliefShading, azimuth = doc_.shadingAzimuth;
    float strength = doc_.shadingStrength;
    Scan(1, "%d %d %f", &relief, &azimuth, &strength);
    doc_.reliefShading = relief, doc_.shadingAzimuth = azimuth, doc_.shadingStrength = strength;
  }
  int visibleType = -1, visiblePosition = -1, areaPosition = -1, runPosition = -1;
  MapViewState view;
  if (!AtEnd()) {
    Scan(1, "%d %d %d %d %d %d %d %d %lf", &visibleType, &visiblePosition, &areaPosition, &runPosition, &view.scrollX,
         &view.scrollY, &view.scrollWidth, &view.scrollHeight, &view.scale);
  } else {
    // Without a view line, the scroll extent is 0.
    view.scrollWidth = view.scrollHeight = 0;
  }
  if (zip_) zip_->Close();
  if (version_ >= 2) {
    // Rebuilt arrows first, then the overlays in file order; the one stored as the top
    // overlay goes to the head.
    doc_.drawPriority.clear();
    for (const DrawRecord& r : arrows_) doc_.drawPriority.push_back(r.item);
    for (const DrawRecord& r : records_) doc_.drawPriority.push_back(r.item);
    std::vector<DrawRecord> all = arrows_;
    all.insert(all.end(), records_.begin(), records_.end());
    for (std::size_t i = 0; i < all.size(); ++i)
      if (all[i].flag == 0) {
        std::rotate(doc_.drawPriority.begin(), doc_.drawPriority.begin() + static_cast<long>(i),
                    doc_.drawPriority.begin() + static_cast<long>(i) + 1);
        break;
      }
  }
  doc_.loading = false;
  // A position of 0 and an out-of-range position both select the first area.
  if (!doc_.areas.empty())
    doc_.currentArea = areaPosition > 0 && static_cast<std::size_t>(areaPosition) < doc_.areas.size()
                           ? doc_.areas[static_cast<std::size_t>(areaPosition)].get()
                           : doc_.areas.front().get();
  else
    doc_.currentArea = nullptr;
  doc_.visibleTheme = nullptr;
  // Whatever ShowFuelModelLayer leaves as the visible theme is the fallback used below.
  doc_.ShowFuelModelLayer();
  // The theme shown when the project was saved is shown again: found by its place in the
  // count over the grid themes and then the runs' outputs, and only when its layer type is
  // the one stored.
  if (visiblePosition >= 0) {
    std::vector<CTheme*> counted;
    for (const auto& t : doc_.gridThemes) counted.push_back(t.get());
    for (const auto& area : doc_.areas)
      for (const auto& run : area->runs)
        for (const auto& t : run->outputThemes) counted.push_back(t.get());
    if (static_cast<std::size_t>(visiblePosition) < counted.size()) {
      CTheme* saved = counted[static_cast<std::size_t>(visiblePosition)];
      if (saved && saved->layerType == visibleType) {
        CTheme* fuel = doc_.visibleTheme;
        doc_.SetVisibleTheme(saved);
        // A theme with no legend in the current area is not kept, and the fallback is shown again.
        if (!doc_.GetVisibleThemeLegend()) doc_.SetVisibleTheme(fuel);  // not shown in the current area
      }
    }
  }
  doc_.mapView = view;
}

}  // namespace

void SetExternalFilesForTests(bool open) { g_externalFiles = open; }

const char* HeaderLine(int version) {
  // Versions outside 1 to kCurrentVersion give "".
  return version >= 1 && version <= kCurrentVersion ? kHeaders[version - 1] : "";
}

int VersionOfHeader(const std::string& line) {
  // The whole line must match; any extra space gives 0.
  for (int v = 1; v <= kCurrentVersion; ++v)
    if (line == kHeaders[v - 1]) return v;
  return 0;
}

std::string CompanionPath(const std::string& projectPath) {
  const std::size_t dot = projectPath.rfind('.');
  const std::size_t slash = platform::LastSeparator(projectPath);
  // A dot counts only after the last separator: "/a.b/proj" gives "/a.b/proj.pzp", and
  // "/a/proj.pvn" gives "/a/proj.pzp".
  const bool hasDot = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasDot ? projectPath.substr(0, dot) : projectPath) + ".pzp";
}

bool ReadProjectText(CPVN4Doc& doc, const std::string& text, const std::string& projectPath,
                     const std::string& archivePath) {
  // Each failure below clears the loading flag and empties the document, so a refused project
  // leaves nothing half read.
  Reader reader(doc, text, projectPath, archivePath);
  try {
    reader.Read();
  } catch (const Damaged& d) {
    doc.loading = false;
    doc.FreeContents();
    if (d.line == 1)
      platform::Tell(d.what());
    else if (d.line > 0)
      platform::Tell(platform::FormatC("Error: the project file %s is damaged at line %d:\n%s.\nThe project was not opened.",
                                       projectPath.c_str(), d.line, d.what()));
    return false;
  } catch (const CZipException& e) {
    doc.loading = false;
    doc.FreeContents();
    platform::Tell("Error: the project archive " + archivePath + " cannot be read: " + e.what() +
                   "\nThe project was not opened.");
    return false;
  } catch (const std::bad_alloc&) {
    doc.loading = false;
    doc.FreeContents();
    platform::Tell("Error: there is not enough memory to open the project " + projectPath + ".");
    return false;
  }
  // Everything left out is reported in one message, and only after a read that succeeded.
  if (!reader.missing.empty()) {
    std::string list;
    for (const std::string& m : reader.missing) list += "\n" + m;
    platform::Tell("The project " + projectPath + " was opened without what could not be found:" + list);
  }
  return true;
}

bool ReadProject(CPVN4Doc& doc, const std::string& path) {
  std::string text;
  if (!platform::ReadWholeFile(path, text)) {
    platform::Tell("Error: the project file " + path + " cannot be read.");
    return false;
  }
  // An empty result means the companion was written with another project text.
  const std::string archive = MatchingCompanion(path, text);
  if (archive.empty()) {
    // The archive beside the file was written by another save: reading its entries under
    // this file's themes and runs would mix two projects.
    const std::string companion = CompanionPath(path);
    if (!platform::AskYesNo("The project archive " + companion + " does not belong to the project file " + path +
                            ": it was written by another save.\nOpen the project without the grids, vectors and "
                            "run logs kept in the archive?"))
      return false;
  }
  // After a yes, the empty archive path means the document is read with no archive open.
  return ReadProjectText(doc, text, path, archive);
}

std::string PairMark(const std::string& projectText) {
  // Line ends turned into CR LF on the way (a copy through another system) leave the pair whole.
  std::string text = projectText;
  // "a\r\nb" and "a\nb" both hash the three bytes "a\nb", so a copy with converted line ends still
  // matches its archive.
  std::erase(text, '\r');
  const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size()));
  // The mark joins the CRC-32 of the text with its length.
  return platform::FormatC("Pyrvane project %08lx %zu", crc, text.size());
}

std::string ArchiveMark(const std::string& archive) {
  // Any archive error gives "", the same as an archive without a comment.
  try {
    CZipArchive zip;
    zip.Open(archive, CZipArchive::zipOpenReadOnly);
    std::string comment = zip.GetGlobalComment();
    zip.Close();
    return comment;
  } catch (const CZipException&) {
    return std::string();
  }
}

// "p.pzp" becomes "p.pzp.pv6previous".
std::string PreviousCompanionPath(const std::string& companion) { return companion + ".pv6previous"; }

std::string MatchingCompanion(const std::string& projectPath, const std::string& projectText) {
  const std::string companion = CompanionPath(projectPath);
  const std::string previous = PreviousCompanionPath(companion);
  const std::string wanted = PairMark(projectText);
  // A missing companion is returned as it is; Read then opens no archive, and every entry is
  // listed as missing.
  if (!platform::FileExists(companion)) return companion;
  const std::string mark = ArchiveMark(companion);
  if (mark == wanted) return companion;
  // The previous companion counts only when it exists and its own mark matches; a companion with
  // another mark is then passed over.
  if (platform::FileExists(previous) && ArchiveMark(previous) == wanted) return previous;
  // Archives written before marks were kept (and damaged ones, whose reading says so) carry
  // none.
  if (mark.empty()) return companion;
  return {};
}

}  // namespace projectfile
