/*
 * Opens a landscape file, LCP or GeoTIFF, into layer themes and a header. Each open first checks
 * the path, and for an LCP checks the header against the file size, and checks memory before any
 * cells are read. It then makes one CTheme per layer present, appends it to the caller's theme
 * list and records it in state.layers. A single pass over the interleaved rows with ScatterAndScan
 * fills the themes and works out each layer's range and the list of fuel models. On failure, the
 * themes added by this open are dropped, every layer pointer is cleared, and refusals are told to
 * the user before -1 is returned.
 */
#include <gdal_priv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>

#include "landscape/geo.h"
#include "landscape/convert.h"
#include "landscape/geotiff.h"
#include "landscape/landscape.h"
#include "landscape/reader.h"
#include "platform/messages.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "themes/theme.h"

namespace landscape {

namespace {

// When set through SetLandscapeMemoryBudget, this replaces the budget measured from the machine.
std::optional<std::uint64_t> budgetOverride;

std::string LastGdalError() {
  const char* m = CPLGetLastErrorMsg();
  // Returns the library's last message when it left one, otherwise a fixed sentence, so a refusal
  // always gives a reason.
  return m && *m ? m : "The raster library could not read the file.";
}

std::string Refusal(const std::string& path, const std::string& reason) {
  return "Cannot open " + path + ": " + reason;
}

std::string Gigabytes(std::uint64_t bytes) {
  // Binary gigabytes with one decimal: 3,221,225,472 bytes gives "3.0 GB".
  return platform::FormatC("%.1f GB", static_cast<double>(bytes) / (1024.0 * 1024.0 * 1024.0));
}

// Copies only the size, extents and cell size that a theme needs from the header.
LandscapeGrid GridOf(const CHeaderData& h) {
  LandscapeGrid g;
  g.rows = h.rows;
  g.columns = h.columns;
  g.east = h.east;
  g.west = h.west;
  g.north = h.north;
  g.south = h.south;
  g.cellWidth = h.cellWidth;
  g.cellHeight = h.cellHeight;
  return g;
}

// What is wrong with a path before any reader looks inside it; "" when it is a file with bytes.
std::string CheckFile(const std::string& path, std::uint64_t* size) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0)
    return Refusal(path, errno == ENOENT ? "the file does not exist." : std::string(std::strerror(errno)) + ".");
  if (S_ISDIR(st.st_mode)) return Refusal(path, "it is a folder, not a landscape file.");
  if (!S_ISREG(st.st_mode)) return Refusal(path, "it is not a landscape file.");
  if (st.st_size == 0) return Refusal(path, "the file is empty.");
  *size = static_cast<std::uint64_t>(st.st_size);
  return "";
}

// The memory guard: every band of the grid, as the 16-bit memory store holds it.
std::string CheckMemory(const std::string& path, int columns, int rows, int bands) {
  // Computed in 64 bits so large grids do not overflow: 1000 × 1000 cells of 8 bands need
  // 16,000,000 bytes. The open is refused only when the need exceeds LandscapeMemoryBudget().
  const std::uint64_t need = static_cast<std::uint64_t>(columns) * static_cast<std::uint64_t>(rows) *
                             static_cast<std::uint64_t>(bands) * sizeof(std::int16_t);
  const std::uint64_t budget = LandscapeMemoryBudget();
  if (need <= budget) return "";
  return Refusal(path, platform::FormatC("too many cells for this machine: %d x %d cells of %d layers need ",
                                         columns, rows, bands) +
                           Gigabytes(need) + " of memory, and " + Gigabytes(budget) + " can be spared.");
}

// Map coordinates and extents beyond this (in metres, feet or degrees) are no map's.
constexpr double kFarthestCoordinate = 1e10;

// The header of an LCP file against the file's size, before GDAL or any allocation.
std::string CheckLcpHeader(const std::string& path, std::uint64_t size, const OpenOptions& options) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return Refusal(path, std::string(std::strerror(errno)) + ".");
  std::string bytes(static_cast<std::size_t>(kLcpHeaderSize), '\0');
  const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  // Reads a 32-bit value at a byte offset in the header, or 0 when fewer bytes were read than it
  // needs, so a short file simply fails the flag test.
  auto flag = [&](int at) {
    std::int32_t v = 0;
    if (got >= static_cast<std::size_t>(at) + 4) std::memcpy(&v, bytes.data() + at, 4);
    return v;
  };
  // Both flags must be 20 or 21 before anything else is trusted; a short or foreign file is
  // reported as not a landscape file.
  const bool flagsRight = got >= 8 && (flag(0) == 20 || flag(0) == 21) && (flag(4) == 20 || flag(4) == 21);
  if (!flagsRight) return Refusal(path, "it is not a landscape file.");
  // Only a file that starts like a landscape gets the more exact truncation message.
  if (got < bytes.size())
    return Refusal(path, platform::FormatC("the file is truncated: it ends inside the landscape header "
                                           "(%lld of %lld bytes).",
                                           static_cast<long long>(got), static_cast<long long>(kLcpHeaderSize)));
  CHeaderData h;
  if (!h.ParseHeader(bytes.data(), bytes.size())) return Refusal(path, "it is not a landscape file.");
  if (h.columns <= 0 || h.rows <= 0)
    return Refusal(path, platform::FormatC("it is not a landscape file: its header gives %d columns and %d rows.",
                                           h.columns, h.rows));
  // Sizes and places no map can have would pass for a landscape until an analysis area of no
  // cells is made of them.
  if (!(h.cellWidth > 0) || !(h.cellHeight > 0) || !std::isfinite(h.cellWidth) || !std::isfinite(h.cellHeight))
    return Refusal(path, platform::FormatC("its header gives cells of %g by %g map units; a cell size must be a "
                                           "positive finite number.",
                                           h.cellWidth, h.cellHeight));
  // Pairs each bound with the name used in its refusal. NaN, infinity and magnitudes over
  // kFarthestCoordinate are refused.
  const struct {
    const char* name;
    double value;
  } bounds[] = {{"west", h.west},           {"east", h.east},           {"south", h.south},
                {"north", h.north},         {"west edge", h.westEdge}, {"east edge", h.eastEdge},
                {"south edge", h.southEdge}, {"north edge", h.northEdge}};
  for (const auto& b : bounds)
    if (!std::isfinite(b.value) || std::fabs(b.value) > kFarthestCoordinate)
      return Refusal(path, platform::FormatC("its header gives %g as the %s bound, which no map has.", b.value, b.name));
  // The total extent is checked as well, since cells whose sizes are within limits can still add
  // up to more than any map: 100000 columns of 200000 units is 2e10.
  if (h.columns * h.cellWidth > kFarthestCoordinate || h.rows * h.cellHeight > kFarthestCoordinate)
    return Refusal(path, platform::FormatC("its header gives %d x %d cells of %g by %g map units, wider than any map.",
                                           h.columns, h.rows, h.cellWidth, h.cellHeight));
  // CellBytes gives -1 when the product overflows, and that counts as truncation below.
  const std::int64_t cells = h.CellBytes();
  const std::uint64_t held = size - static_cast<std::uint64_t>(kLcpHeaderSize);
  // The file must hold exactly the header plus the cells: fewer bytes is truncation, more is a
  // mismatch.
  if (cells < 0 || static_cast<std::uint64_t>(cells) > held)
    return Refusal(path, platform::FormatC("the file is truncated: its header describes %d x %d cells of %d "
                                           "layers (%lld bytes), but only %llu bytes of cells follow it.",
                                           h.columns, h.rows, h.BandCount(), static_cast<long long>(cells),
                                           static_cast<unsigned long long>(held)));
  if (static_cast<std::uint64_t>(cells) < held)
    return Refusal(path, platform::FormatC("the file does not match its header: the header describes %d x %d cells "
                                           "of %d layers (%lld bytes), but %llu bytes of cells follow it.",
                                           h.columns, h.rows, h.BandCount(), static_cast<long long>(cells),
                                           static_cast<unsigned long long>(held)));
  // The memory guard applies only when cells are kept in memory; otherwise the in-place store
  // reads the file.
  return options.keepCellsInMemory ? CheckMemory(path, h.columns, h.rows, h.BandCount()) : "";
}

// Interleaved rows of a landscape: bandCount values per cell.
using RowReader = std::function<bool(int firstRow, int rows, std::int16_t* out)>;

// One pass over the cells: each row goes to the layer themes that keep their cells in memory,
// and every value seen marks the layer's table of values, from which the header's low, high
// and the fuel models' value list come. layerOfBand: the layer code of each band.
bool ScatterAndScan(const RowReader& read, const std::vector<int>& layerOfBand, LandscapeState& state,
                    bool scatter) {
  CHeaderData& h = state.header;
  const int bands = static_cast<int>(layerOfBand.size());
  const std::size_t rowValues = static_cast<std::size_t>(h.columns) * static_cast<std::size_t>(bands);
  // Rows per read aim at about 4 MiB of 16-bit values. For example, 1000 columns of 8 bands are
  // 8000 values, or 16,000 bytes a row, so a chunk is 262 rows. A row larger than 4 MiB is still
  // read one row at a time.
  const int chunk = std::max(1, static_cast<int>((4u << 20) / (rowValues * 2)));
  std::vector<std::int16_t> buf(static_cast<std::size_t>(std::min(chunk, h.rows)) * rowValues);
  // One flag per possible 16-bit pattern per band, 65536 bytes each. Values are indexed by their
  // unsigned bits, so -1 marks entry 65535.
  std::vector<std::uint8_t> seen(static_cast<std::size_t>(bands) * 65536);
  for (int r0 = 0; r0 < h.rows; r0 += chunk) {
    const int n = std::min(chunk, h.rows - r0);
    if (!read(r0, n, buf.data())) return false;
    for (int i = 0; i < n; ++i) {
      const std::int16_t* row = buf.data() + static_cast<std::size_t>(i) * rowValues;
      // A row is interleaved cell by cell, with all bands of a cell together, so v walks the row
      // while b cycles through the bands.
      for (std::size_t v = 0; v < rowValues;)
        for (int b = 0; b < bands; ++b, ++v)
          seen[static_cast<std::size_t>(b) * 65536 + static_cast<std::uint16_t>(row[v])] = 1;
      if (scatter)
        for (int b = 0; b < bands; ++b)
          if (CTheme* t = state.layers[static_cast<std::size_t>(layerOfBand[static_cast<std::size_t>(b)])])
            t->SetLandscapeRow(r0 + i, row, bands, b);
    }
  }
  for (int b = 0; b < bands; ++b) {
    const int k = layerOfBand[static_cast<std::size_t>(b)];
    const CTheme* t = state.layers[static_cast<std::size_t>(k)];
    if (!t) continue;
    const std::uint8_t* mark = seen.data() + static_cast<std::size_t>(b) * 65536;
    std::vector<int> values;
    bool any = false;
    float lo = 0, hi = 0;
    for (int bits = 0; bits < 65536; ++bits) {
      if (!mark[bits]) continue;
      // Each marked pattern goes through GetLandscapeValue, and kNoData or NaN results are left
      // out of the range and the list.
      const float v = t->GetLandscapeValue(static_cast<std::int16_t>(static_cast<std::uint16_t>(bits)));
      if (v == kNoData || std::isnan(v)) continue;
      lo = any ? std::min(lo, v) : v;
      hi = any ? std::max(hi, v) : v;
      any = true;
      // Collects at most 100 values; reaching 100 means the fuel model list is not written below.
      if (values.size() <= 99) values.push_back(static_cast<int>(v));
    }
    LcpLayerStats& s = h.layerStats[static_cast<std::size_t>(k)];
    // An all-nodata band has no range.
    s.low = any ? static_cast<std::int16_t>(static_cast<int>(lo)) : 0;
    s.high = any ? static_cast<std::int16_t>(static_cast<int>(hi)) : 0;
    // The fuel models present, so that their legend has one class each.
    if (k == kFuelModel && values.size() <= 99) {
      // The marks are walked in unsigned bit order, which puts negative values after positive
      // ones, hence the sort; unique then removes values that became the same integer. The list
      // starts at values[1], with values[0] left at 0. With 100 or more values, count stays at the
      // -1 set by EmptyStatistics.
      std::sort(values.begin(), values.end());
      values.erase(std::unique(values.begin(), values.end()), values.end());
      s.count = static_cast<std::int32_t>(values.size());
      s.values.fill(0);
      std::copy(values.begin(), values.end(), s.values.begin() + 1);
    }
  }
  return true;
}

// Clears every layer pointer, not only those of the new themes, and cuts the list back to its size
// before this open, destroying the themes added since.
void DropThemes(ThemeList& themes, std::size_t from, LandscapeState& state) {
  state.layers.fill(nullptr);
  themes.resize(from);
}

}  // namespace

// Half the physical memory, or 2 GiB (1 << 31) when the system will not say, capped by
// MemAvailable when /proc/meminfo gives it. For example, 16 GiB of memory with 6 GiB available
// gives 6 GiB.
std::uint64_t LandscapeMemoryBudget() {
  if (budgetOverride) return *budgetOverride;
  const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
  std::uint64_t budget = pages > 0 && pageSize > 0
                             ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) / 2
                             : std::uint64_t(1) << 31;
  // Memory the system can give now, when it says.
  if (std::FILE* f = std::fopen("/proc/meminfo", "r")) {
    char line[256];
    unsigned long long kb = 0;
    while (std::fgets(line, sizeof line, f))
      if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1) budget = std::min<std::uint64_t>(budget, kb * 1024);
    std::fclose(f);
  }
  return budget;
}

// Passing std::nullopt returns to measuring the machine.
void SetLandscapeMemoryBudget(std::optional<std::uint64_t> bytes) { budgetOverride = bytes; }

int OpenLandscape(LandscapeState& state, const std::string& path, ThemeList& gridThemes,
                  const OpenOptions& options) {
  state.path = path;
  // The extension alone picks the reader, and any result other than 1 becomes -1.
  const int rc = platform::HasExtension(path, ".lcp") ? LoadLcpLandscape(state, path, gridThemes, options)
                                                      : LoadGeoTiffLandscape(state, path, gridThemes);
  return rc == 1 ? 1 : -1;
}

int LoadLcpLandscape(LandscapeState& state, const std::string& path, ThemeList& gridThemes,
                     const OpenOptions& options) {
  auto refuse = [](const std::string& message) {
    platform::Tell(message);
    return -1;
  };
  std::uint64_t size = 0;
  std::string problem = CheckFile(path, &size);
  // The header check runs only on a path that passed the file check, since it needs the file's
  // size.
  if (problem.empty()) problem = CheckLcpHeader(path, size, options);
  if (!problem.empty()) return refuse(problem);
  CPLErrorReset();
  Dataset ds = OpenReadOnly(path);
  if (!ds) return refuse(Refusal(path, "it is not a landscape file.\n" + LastGdalError()));
  CHeaderData& h = state.header;
  const int bands = ds->GetRasterCount();
  const char* latItem = ds->GetMetadataItem("LATITUDE");
  const auto lat = latItem ? platform::ParseInt(latItem) : std::nullopt;
  // A LATITUDE item outside -90 to 90, or one that is not a whole number, gives 0; a usable
  // projection later replaces it with the grid centre's latitude.
  h.latitude = lat && *lat >= -90 && *lat <= 90 ? static_cast<std::int32_t>(*lat) : 0;
  // The band count alone sets the flags: 21 marks crown or ground fuels present, matching how
  // BandCount counts them.
  switch (bands) {
    case 5: h.crownFlag = 20, h.groundFlag = 20; break;
    case 7: h.crownFlag = 20, h.groundFlag = 21; break;
    case 8: h.crownFlag = 21, h.groundFlag = 20; break;
    case 10: h.crownFlag = 21, h.groundFlag = 21; break;
    default:
      return refuse(Refusal(path, platform::FormatC("a landscape file has 5, 7, 8 or 10 layers; this one has %d.",
                                                    bands)));
  }
  state.bandCount = bands;
  // Statistics are cleared before the scan writes new ones.
  h.EmptyStatistics();
  h.columns = ds->GetRasterXSize();
  h.rows = ds->GetRasterYSize();
  double gt[6];
  if (ds->GetGeoTransform(gt) != CE_None) return refuse(Refusal(path, "it has no georeferencing."));
  h.cellWidth = std::fabs(gt[1]);
  h.cellHeight = std::fabs(gt[5]);
  // The origin keeps its fraction: cutting it to whole units would shift the grid.
  h.west = h.westEdge = gt[0];
  h.north = h.northEdge = gt[3];
  h.east = h.eastEdge = h.west + h.columns * h.cellWidth;
  h.south = h.southEdge = h.north - h.rows * h.cellHeight;
  const char* linear = ds->GetMetadataItem("LINEAR_UNIT");
  // Only the item "Feet", compared without regard to case, sets the grid units to 1.
  h.gridUnits = linear && EQUAL(linear, "Feet") ? 1 : 0;

  const std::size_t firstNew = gridThemes.size();
  std::vector<int> layerOfBand(static_cast<std::size_t>(bands));
  // A layer missing from the file gives a negative index and gets neither a theme nor a band.
  // layerOfBand maps each band back to its layer for the scan.
  for (int k = 0; k < kLayerCount; ++k) {
    const int index = h.BandIndex(k);
    if (index < 0 || index >= bands) continue;
    layerOfBand[static_cast<std::size_t>(index)] = k;
    GDALRasterBand* b = ds->GetRasterBand(index + 1);
    const char* item = b->GetMetadataItem(UnitItemName(k));
    const auto code = item ? platform::ParseInt(item) : std::nullopt;
    // A missing, non-numeric or out-of-range (beyond 16 bits) unit item gives 0.
    const int fileCode = code && *code >= -32768 && *code <= 32767 ? static_cast<int>(*code) : 0;
    auto theme = std::make_unique<CTheme>();
    if (!theme->OpenLandscapeBand(k, GridOf(h), path, fileCode, kLcpHeaderSize / 2, bands, index,
                                  options.keepCellsInMemory)) {
      DropThemes(gridThemes, firstNew, state);
      // The in-place store has said why it cannot read the file.
      if (!options.keepCellsInMemory) return -1;
      return refuse(Refusal(path, "there is not enough memory for its cells."));
    }
    // The header's codes say what the themes hold (cover in percent and aspect in azimuth
    // degrees), so that writing them out labels them truly.
    h.unitCodes[k] = theme->units;
    theme->sourcePath = path;
    // state.layers holds a raw pointer, while gridThemes owns the theme itself.
    state.layers[k] = theme.get();
    gridThemes.push_back(std::move(theme));
  }
  // The cells are interleaved: one pass over the file fills every layer.
  auto reader = LcpFileReader::Open(path);
  // If the reader failed to open, every read fails, and the scan reports the cells as unreadable.
  const RowReader read = [&](int r0, int n, std::int16_t* out) { return reader && reader->ReadRows(r0, n, out); };
  // Cells are scattered into themes only when they are kept in memory; the scan runs either way to
  // fill the header's ranges.
  if (!ScatterAndScan(read, layerOfBand, state, options.keepCellsInMemory)) {
    DropThemes(gridThemes, firstNew, state);
    return refuse(Refusal(path, "its cells cannot be read."));
  }

  const char* wkt = ds->GetProjectionRef();
  state.projection = wkt ? wkt : "";
  // Only a projection that normalizes replaces the raw text, and only then is the latitude taken
  // from the grid's centre, rounded to the nearest degree. When no transform exists, the library's
  // message is told but the open goes on.
  const std::string normal = NormalizeWkt(state.projection);
  if (!normal.empty()) {
    state.projection = normal;
    CPLErrorReset();
    const CenterLatitudeResult c = CenterLatitude(ds.get());
    if (c.status == CenterLatitudeResult::kOk)
      h.latitude = static_cast<std::int32_t>(std::round(c.latitude));
    else if (c.status == CenterLatitudeResult::kNoTransform)
      platform::Tell(LastGdalError());
  }
  state.loaded = true;
  return 1;
}

// Fills header from the file. With update set, it also sets state.bandCount to 8 or 5 and sets the
// projection. Returns 1 even when the latitude could not be found.
int ReadGeoTiffLandscapeHeader(LandscapeState& state, const std::string& path, CHeaderData& header,
                               bool update) {
  Dataset ds = OpenReadOnly(path);
  double gt[6];
  if (!ds || ds->GetGeoTransform(gt) != CE_None) return -1;
  CPLErrorReset();
  const int status = FillHeaderFromGeoTiff(ds.get(), gt, header);
  if (update) state.bandCount = header.HasCrownFuels() ? 8 : 5;
  if (status == CenterLatitudeResult::kNoTransform) platform::Tell(LastGdalError());
  if (update) {
    const std::string wkt = NormalizeWkt(ds->GetProjectionRef() ? ds->GetProjectionRef() : "");
    if (!wkt.empty()) state.projection = wkt;
  }
  return 1;
}

int LoadGeoTiffLandscape(LandscapeState& state, const std::string& path, ThemeList& gridThemes) {
  auto refuse = [](const std::string& message) {
    platform::Tell(message);
    return -1;
  };
  std::uint64_t size = 0;
  // A GeoTIFF skips the LCP header checks; the library does its own checks when opening it.
  if (std::string problem = CheckFile(path, &size); !problem.empty()) return refuse(problem);
  CPLErrorReset();
  Dataset ds = OpenReadOnly(path);
  if (!ds) return refuse(Refusal(path, "it is not a landscape file.\n" + LastGdalError()));
  double gt[6];
  if (ds->GetGeoTransform(gt) != CE_None)
    return refuse("Error reading Landscape Header from GDAL Datasource for " + path + "\nIt has no georeferencing.");
  if (ds->GetRasterCount() < 8)
    return refuse(platform::FormatC("Error! GeoTIFF landscapes must contain at least 8 bands.\n%s contains %d bands.\n",
                                    path.c_str(), ds->GetRasterCount()));
  // Before anything looks at the cells: a few bytes of a sparse file can claim any size.
  if (std::string problem = CheckMemory(path, ds->GetRasterXSize(), ds->GetRasterYSize(), 8); !problem.empty())
    return refuse(problem);
  // update is true, so the band count (5 or 8) and the projection are set here and used for the
  // themes below.
  if (ReadGeoTiffLandscapeHeader(state, path, state.header, true) != 1)
    return refuse("Error reading Landscape Header from GDAL Datasource for " + path);
  CHeaderData& h = state.header;
  // Unit items the file carries (a landscape converted by other tools) say what its bands
  // hold; without them the bands hold the fixed units.
  for (int k = 0; k < 8; ++k) {
    // A unit code carried by the file wins; a negative result from SourceUnitCode falls back to
    // the fixed GeoTIFF code.
    const int code = SourceUnitCode(ds.get(), k + 1, k);
    h.unitCodes[k] = static_cast<std::int16_t>(code >= 0 ? code : kGeoTiffUnitCodes[k]);
  }
  const std::size_t firstNew = gridThemes.size();
  const int count = state.bandCount;
  std::vector<int> layerOfBand(static_cast<std::size_t>(count));
  for (int n = 1; n <= count; ++n) {
    auto theme = std::make_unique<CTheme>();
    // Layer n - 1 is band n, and cells are always kept in memory.
    if (!theme->OpenLandscapeBand(n - 1, GridOf(h), path, h.unitCodes[n - 1], 0, count, n - 1, true)) {
      DropThemes(gridThemes, firstNew, state);
      return refuse(Refusal(path, "there is not enough memory for its cells."));
    }
    // As for an LCP, the header takes the units the theme actually holds.
    h.unitCodes[n - 1] = theme->units;
    layerOfBand[static_cast<std::size_t>(n - 1)] = n - 1;
    theme->sourcePath = path;
    state.layers[n - 1] = theme.get();
    gridThemes.push_back(std::move(theme));
  }
  // The bands of a row together, so each compressed block is read once.
  std::vector<int> bandMap(static_cast<std::size_t>(count));
  for (int n = 0; n < count; ++n) bandMap[static_cast<std::size_t>(n)] = n + 1;
  const RowReader read = [&](int r0, int rows, std::int16_t* out) {
    // Pixel, line and band spacings in bytes make RasterIO write the same interleaved rows as an
    // LCP. With 8 bands and 1000 columns, one cell takes 16 bytes and one row 16,000.
    const GSpacing pixel = 2 * count;
    return ds->RasterIO(GF_Read, 0, r0, h.columns, rows, out, h.columns, rows, GDT_Int16, count, bandMap.data(),
                        pixel, pixel * h.columns, 2, nullptr) == CE_None;
  };
  if (!ScatterAndScan(read, layerOfBand, state, true)) {
    DropThemes(gridThemes, firstNew, state);
    return refuse(Refusal(path, "its cells cannot be read.\n" + LastGdalError()));
  }
  state.loaded = true;
  return 1;
}

// Rereads bands into the existing themes; bands 1 to 3 are never read again here.
void ReloadLandscape(LandscapeState& state) {
  const bool lcp = platform::HasExtension(state.path, ".lcp");
  Dataset ds = OpenReadOnly(state.path);
  if (!ds) {
    platform::Tell("Error creating GDAL Datasource for " + state.path);
    return;
  }
  auto read = [&](int layer, int band) {
    CTheme* t = state.layers[layer];
    // A layer without a theme, or a band the file lacks, is skipped.
    if (!t || band > ds->GetRasterCount()) return;
    t->ReadShortBand(ds->GetRasterBand(band));
  };
  if (lcp) {
    read(kFuelModel, 4);
    read(kCanopyCover, 5);
    if (state.header.HasCrownFuels())
      for (int k = kStandHeight; k <= kCanopyBulkDensity; ++k) read(k, k + 1);
  } else {
    // Layer n - 1 is read from band n, for bands 4 up to the band count.
    for (int n = 4; n <= state.bandCount; ++n) read(n - 1, n);
  }
}

// A qsort-style comparator. Comparing rather than subtracting keeps the sign right where x - y
// would overflow.
int CompareInts(const void* a, const void* b) {
  const auto x = *static_cast<const std::int32_t*>(a), y = *static_cast<const std::int32_t*>(b);
  return x < y ? -1 : x > y ? 1 : 0;
}

// The same ordering for 16-bit values.
int CompareShorts(const void* a, const void* b) {
  const auto x = *static_cast<const std::int16_t*>(a), y = *static_cast<const std::int16_t*>(b);
  return x < y ? -1 : x > y ? 1 : 0;
}

}  // namespace landscape
