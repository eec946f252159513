// Filling themes from files, landscapes and arrays, and writing them out again.
#include "themes/band_statistics.h"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <functional>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>

#include <cpl_error.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include "app/layer_types.h"
#include "platform/atomic_file.h"
#include "platform/folders.h"
#include "platform/messages.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/progress.h"
#include "platform/temp_files.h"
#include "landscape/landscape.h"
#include "landscape/units.h"
#include "themes/mapped_file.h"
#include "themes/theme.h"

namespace {

// Fixed header of the theme file: two int32 counts, six doubles, a float nodata and an int32 layer
// type, 4+4+48+4+4 = 64 bytes, followed by the name, its NUL, a 16-bit unit code and the cells.
constexpr std::size_t kThemeHeaderSize = 64;
// Longest stored name; longer names are cut on save, and a file whose name has no NUL within this
// many bytes is refused on load.
constexpr std::size_t kMaxNameLength = 255;

// Row r of rows is about to be done; false when the user asked to cancel.
bool NextRow(platform::ProgressSink* progress, int r, int rows) {
  // Only every 64th row is reported, which keeps progress calls cheap; row 0 also sets the range.
  // A cancel is therefore noticed within 64 rows.
  if (!progress || r % 64 != 0) return true;
  if (r == 0) progress->SetRange(rows);
  progress->SetPosition(r);
  return !progress->CancelRequested();
}

void TellErrorOpening(const std::string& path) {
  platform::Tell(platform::FormatC("Error opening %s", path.c_str()));
}

// Registers GDAL's drivers once per process, and not at all when they are already registered;
// call_once makes concurrent first callers wait.
void EnsureGdal() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (GDALGetDriverCount() == 0) GDALAllRegister();
  });
}

// Copies through memcpy, so a value can be read at any byte offset of a file buffer without
// alignment; the byte order is the machine's.
template <class T>
T Get(const unsigned char* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Appends the value's bytes in machine order, the inverse of Get.
template <class T>
void Put(std::string& out, T v) {
  out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

bool IsSeparator(char c) { return c == ' ' || c == ',' || c == '\t' || c == '\r' || c == '\n'; }

// Next token of [p, end), separators skipped; empty at the end.
std::string_view NextToken(const char*& p, const char* end) {
  while (p < end && IsSeparator(*p)) ++p;
  const char* start = p;
  while (p < end && !IsSeparator(*p)) ++p;
  return {start, static_cast<std::size_t>(p - start)};
}

// Accepts a leading "+", which from_chars rejects; a value beyond float range is re-read as double
// and narrowed instead of refused. Any trailing character fails, so "12abc" is not a number.
bool ParseFloatToken(std::string_view t, float& out) {
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty()) return false;
  auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
  if (ec == std::errc::result_out_of_range) {
    double d;
    auto r = std::from_chars(t.data(), t.data() + t.size(), d);
    if (r.ptr != t.data() + t.size()) return false;
    out = static_cast<float>(d);
    return true;
  }
  return ec == std::errc() && ptr == t.data() + t.size();
}

// Case-insensitive match of the first letters characters only; keyword must be lower case.
// "NODATA_value" matches "nodata_val" with 10 letters, while "xllcenter" does not match
// "xllcorner".
bool KeywordIs(std::string_view token, const char* keyword, std::size_t letters) {
  if (token.size() < letters) return false;
  for (std::size_t i = 0; i < letters; ++i)
    if (std::tolower(static_cast<unsigned char>(token[i])) != keyword[i]) return false;
  return true;
}

}  // namespace

// ---- scratch store -------------------------------------------------------------------

template <class RowProducer>
bool CTheme::MakeScratch(RowProducer&& produce) {
  // Every store is released first, so after a failure the theme holds no cells at all.
  DropCells();
  const std::string path = platform::ReserveScratchFile(".pvb");
  if (path.empty()) {
    TellErrorOpening(platform::Join(platform::WorkingFolder(), "*.pvb"));
    return false;
  }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  bool written = f != nullptr, produced = true;
  // An empty grid (rows or columns 0) needs no row buffer, whatever the other count says.
  std::vector<float> row(rows > 0 && columns > 0 ? static_cast<std::size_t>(columns) : 0);
  // Rows are streamed one at a time, so memory use is one row whatever the grid size. A producer
  // returning false stops the loop without a message, leaving the reason (cancel or bad data) to
  // the caller.
  for (int r = 0; written && !row.empty() && r < rows; ++r) {
    if (!produce(r, row.data())) {
      produced = false;
      break;
    }
    written = std::fwrite(row.data(), sizeof(float), row.size(), f) == row.size();
  }
  // Closing flushes the buffered rows, so its failure counts as a write failure.
  if (f && std::fclose(f) != 0) written = false;
  auto map = std::make_unique<MappedFile>();
  // The mapping must hold exactly rows*columns*4 bytes: 3 rows of 5 columns need 60. An empty grid
  // writes nothing, maps nothing and passes with size 0.
  const bool whole = produced && written && map->Open(path) &&
                     map->Size() == CellCount() * sizeof(float);
  if (!whole) {
    map.reset();
    std::remove(path.c_str());
    // A producer that refused has its own reason, so only file failures are reported here.
    if (produced) TellErrorOpening(path);
    return false;
  }
  scratch_ = std::move(map);
  scratchPath_ = path;
  scratchCells_ = reinterpret_cast<const float*>(scratch_->Data());
  return true;
}

namespace {

// North and east are derived from the south-west corner: 100 rows of 30-unit cells from south 1000
// give north 4000.
void SetArrayFields(CTheme& t, const std::string& themeName, double s, double w, double cw,
                    double ch, int nRows, int nColumns, float nd, int unitCode, int type) {
  t.name = themeName;
  t.south = s;
  t.west = w;
  t.cellWidth = cw;
  t.cellHeight = ch;
  t.rows = nRows;
  t.columns = nColumns;
  t.north = s + nRows * ch;
  t.east = w + nColumns * cw;
  t.noData = nd;
  t.units = static_cast<std::int16_t>(unitCode);
  t.layerType = type;
  t.sourcePath.clear();
  t.projection.clear();
}

}  // namespace

int CTheme::CreateFromFloats(const std::string& themeName, double s, double w, double cw,
                             double ch, int nRows, int nColumns, float nd, const float* cells,
                             int unitCode, int type) {
  // Negative sizes are refused, and a null array only when there are cells to copy.
  if (nRows < 0 || nColumns < 0 || (!cells && nRows > 0 && nColumns > 0)) return 0;
  SetArrayFields(*this, themeName, s, w, cw, ch, nRows, nColumns, nd, unitCode, type);
  const auto width = static_cast<std::size_t>(columns);
  // The array is row-major with row 0 first; each row is copied whole into the scratch file.
  return MakeScratch([&](int r, float* out) {
           std::memcpy(out, cells + static_cast<std::size_t>(r) * width, width * sizeof(float));
           return true;
         })
             ? 1
             : 0;
}

int CTheme::CreateFromDoubles(const std::string& themeName, double s, double w, double cw,
                              double ch, int nRows, int nColumns, float nd, const double* cells,
                              int unitCode, int type) {
  if (nRows < 0 || nColumns < 0 || (!cells && nRows > 0 && nColumns > 0)) return 0;
  SetArrayFields(*this, themeName, s, w, cw, ch, nRows, nColumns, nd, unitCode, type);
  const auto width = static_cast<std::size_t>(columns);
  return MakeScratch([&](int r, float* out) {
           const double* in = cells + static_cast<std::size_t>(r) * width;
           for (std::size_t c = 0; c < width; ++c) out[c] = static_cast<float>(in[c]);
           return true;
         })
             ? 1
             : 0;
}

// ---- own binary raster file ----------------------------------------------------------

int CTheme::LoadThemeFile(const std::string& path) {
  MappedFile in;
  // The file stays mapped only while its cells are copied into the scratch store; the mapping is
  // released on return.
  if (!in.Open(path)) return 0;
  return LoadThemeData(in.Data(), in.Size(), path);
}

int CTheme::LoadThemeBytes(const std::string& bytes, const std::string& nameForMessages) {
  return LoadThemeData(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                       nameForMessages);
}

int CTheme::LoadThemeData(const unsigned char* d, std::size_t size, const std::string& path) {
  // At least the header and the name's terminating NUL must be present.
  if (size < kThemeHeaderSize + 1) {
    TellErrorOpening(path);
    return 0;
  }
  const int nRows = Get<std::int32_t>(d), nColumns = Get<std::int32_t>(d + 4);
  std::size_t nameLength = 0;
  // Looks for the name's NUL within 256 bytes and never past the buffer.
  while (nameLength <= kMaxNameLength && kThemeHeaderSize + nameLength < size &&
         d[kThemeHeaderSize + nameLength] != 0)
    ++nameLength;
  const std::size_t unitsAt = kThemeHeaderSize + nameLength + 1;
  const std::size_t cellsAt = unitsAt + 2;
  const bool nameEnds = nameLength <= kMaxNameLength && kThemeHeaderSize + nameLength < size;
  // The row count is checked by division so rows*columns*4 cannot overflow: with 1000 bytes of
  // cells and 10 columns at most 25 rows pass. Bytes beyond the cells are ignored.
  const bool countsFit = nRows >= 0 && nColumns >= 0 && nameEnds && cellsAt <= size &&
                         (nColumns == 0 || static_cast<std::size_t>(nRows) <=
                                               (size - cellsAt) / sizeof(float) /
                                                   static_cast<std::size_t>(nColumns));
  if (!countsFit) {
    TellErrorOpening(path);
    return 0;
  }
  rows = nRows;
  columns = nColumns;
  cellWidth = Get<double>(d + 8);
  cellHeight = Get<double>(d + 16);
  east = Get<double>(d + 24);
  west = Get<double>(d + 32);
  north = Get<double>(d + 40);
  south = Get<double>(d + 48);
  noData = Get<float>(d + 56);
  layerType = Get<std::int32_t>(d + 60);
  name.assign(reinterpret_cast<const char*>(d + kThemeHeaderSize), nameLength);
  units = Get<std::int16_t>(d + unitsAt);
  const unsigned char* cells = d + cellsAt;
  const std::size_t rowBytes = static_cast<std::size_t>(columns) * sizeof(float);
  return MakeScratch([&](int r, float* out) {
           std::memcpy(out, cells + static_cast<std::size_t>(r) * rowBytes, rowBytes);
           return true;
         })
             ? 1
             : 0;
}

// The layout must match LoadThemeData byte for byte: header fields, name, NUL, unit code.
std::string CTheme::ThemeHeader() const {
  std::string header;
  Put<std::int32_t>(header, rows);
  Put<std::int32_t>(header, columns);
  Put(header, cellWidth);
  Put(header, cellHeight);
  Put(header, east);
  Put(header, west);
  Put(header, north);
  Put(header, south);
  Put(header, noData);
  Put<std::int32_t>(header, layerType);
  // A name holding a NUL is cut there, and at 255 characters, so the reader finds its end.
  std::string stored = name.substr(0, std::min(name.find('\0'), kMaxNameLength));
  header += stored;
  header += '\0';
  Put(header, units);
  return header;
}

bool CTheme::WriteThemeData(const std::function<bool(const void*, std::size_t)>& write) const {
  const std::string header = ThemeHeader();
  bool ok = write(header.data(), header.size());
  // max keeps a negative column count from becoming a huge buffer size.
  std::vector<float> row(rows > 0 ? static_cast<std::size_t>(std::max(columns, 0)) : 0);
  for (int r = 0; ok && r < rows; ++r) {
    // ReadRow fetches from whichever store holds the cells, so memory, scratch and landscape
    // themes save alike.
    ReadRow(r, row.data());
    ok = write(row.data(), row.size() * sizeof(float));
  }
  return ok;
}

std::string CTheme::ThemeBytes() const {
  std::string bytes;
  WriteThemeData([&](const void* data, std::size_t size) {
    bytes.append(static_cast<const char*>(data), size);
    return true;
  });
  return bytes;
}

bool CTheme::SaveThemeFile(const std::string& path) const {
  platform::AtomicFile out(path);
  bool ok = out.Open() &&
            WriteThemeData([&](const void* data, std::size_t size) { return out.Write(data, size); });
  if (ok) ok = out.Commit();
  if (!ok) TellErrorOpening(path);
  return ok;
}

// ---- ESRI ASCII grid -----------------------------------------------------------------

int CTheme::LoadGridFile(int type, const std::string& path, platform::ProgressSink* progress) {
  if (platform::HasExtension(path, ".tif") || platform::HasExtension(path, ".tiff"))
    return LoadGdalRaster(type, path, progress);
  layerType = type;
  sourcePath = path;
  name = GetFileTitleFromPath(path);
  units = 0;
  // Only these three layer types read the grid's cells; any other type keeps name and path and
  // succeeds without cells.
  if (type != 10 && type != 33 && type != 34) return 1;

  // A FIFO or a device would block the open or never end.
  if (!platform::IsRegularFile(path)) return 0;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return 0;
  // An earlier source file of this theme is closed before the new one replaces it.
  if (gridText_) std::fclose(gridText_);
  gridText_ = f;  // held for the theme's life, as the grid's source
  auto refuse = [&] {
    platform::Tell(platform::FormatC("Error reading %s", path.c_str()));
    return 0;
  };
  // The text is parsed from a read-only mapping; gridText_ only holds the file open.
  MappedFile text;
  if (!text.Open(path)) return refuse();

  // Header: up to six "keyword value" lines; a line starting with a number is data, so an
  // absent optional line (NODATA_value) does not swallow the first row.
  const char* p = reinterpret_cast<const char*>(text.Data());
  const char* end = p + text.Size();
  long long nColumns = -1, nRows = -1;
  double x = 0, y = 0, size = 0;
  float fileNoData = kNoData;
  bool hasNoData = false;
  for (int line = 0; line < 6 && p < end; ++line) {
    const char* lineEnd = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    if (!lineEnd) lineEnd = end;
    const char* q = p;
    std::string_view key = NextToken(q, lineEnd);
    float probe;
    // A line starting with a number ends the header: without NODATA_value, a sixth line "1 2 3"
    // stops the loop instead of being read as a keyword.
    if (!key.empty() && ParseFloatToken(key, probe)) break;  // first data line
    std::string_view value = NextToken(q, lineEnd);
    // Both readings are tried; only the keyword decides which must succeed, and an unknown keyword
    // is skipped.
    auto number = platform::ParseDouble(value);
    auto integer = platform::ParseInt(value);
    if (KeywordIs(key, "ncols", 5)) {
      if (!integer) return refuse();
      nColumns = *integer;
    } else if (KeywordIs(key, "nrows", 5)) {
      if (!integer) return refuse();
      nRows = *integer;
    } else if (KeywordIs(key, "xllcorner", 9)) {
      if (!number) return refuse();
      x = *number;
    } else if (KeywordIs(key, "yllcorner", 9)) {
      if (!number) return refuse();
      y = *number;
    } else if (KeywordIs(key, "cellsize", 8)) {
      if (!number) return refuse();
      size = *number;
    } else if (KeywordIs(key, "nodata_val", 10)) {
      if (!ParseFloatToken(value, fileNoData)) return refuse();
      hasNoData = true;
    }
    p = lineEnd < end ? lineEnd + 1 : end;
  }
  // The counts must be non-negative and fit an int, and the cell size positive and finite; a NaN
  // size fails the !(size > 0) test.
  if (nColumns < 0 || nRows < 0 || nColumns > INT32_MAX || nRows > INT32_MAX || !(size > 0) ||
      !std::isfinite(size) || !std::isfinite(x) || !std::isfinite(y))
    return refuse();
  // Every number takes at least one character and one separator.
  const auto remaining = static_cast<unsigned long long>(end - p);
  // A value needs a character plus a separator except perhaps the last, so remaining+1 bytes hold
  // at most (remaining+1)/2 values: 11 bytes allow 6 values, so 2 columns allow 3 rows. A tiny
  // file cannot claim a huge grid.
  if (nColumns > 0 && static_cast<unsigned long long>(nRows) >
                          (remaining + 1) / 2 / static_cast<unsigned long long>(nColumns))
    return refuse();
  columns = static_cast<int>(nColumns);
  rows = static_cast<int>(nRows);
  west = x;
  south = y;
  cellWidth = cellHeight = size;
  east = columns * cellWidth + west;
  north = rows * cellHeight + south;
  // Cells matching the file's nodata are rewritten to the system's value below, so the theme's
  // nodata is always kNoData.
  noData = kNoData;
  bool bad = false;
  const bool made = MakeScratch([&](int r, float* out) {
    if (!NextRow(progress, r, rows)) return false;
    for (int c = 0; c < columns; ++c) {
      std::string_view t = NextToken(p, end);
      // A missing or unparsable value sets bad and returns false, stopping the scratch file.
      if (!ParseFloatToken(t, out[c])) return !(bad = true);
      if (hasNoData && out[c] == fileNoData) out[c] = kNoData;
    }
    return true;
  });
  // Without bad, failure was a cancel (quiet, 0) or a scratch file error MakeScratch already
  // reported.
  if (!made) return bad ? refuse() : 0;

  projection.clear();
  std::string prj = platform::ReplaceExtension(path, ".prj");
  // Only the .prj's first line, up to 2047 characters, is kept, with its line ending stripped; a
  // missing or non-regular .prj leaves the projection empty.
  if (std::FILE* pf = platform::IsRegularFile(prj) ? std::fopen(prj.c_str(), "rb") : nullptr) {
    char line[2048];
    if (std::fgets(line, sizeof line, pf)) {
      projection = line;
      while (!projection.empty() && (projection.back() == '\n' || projection.back() == '\r'))
        projection.pop_back();
    }
    std::fclose(pf);
  }
  return 1;
}

// ---- rasters through GDAL ------------------------------------------------------------

void CTheme::SetGridFrom(const LandscapeGrid& g) {
  rows = g.rows;
  columns = g.columns;
  north = g.north;
  east = g.east;
  south = g.south;
  west = g.west;
  // Non-positive cell sizes become 1, so the extent checks below never divide the grid by
  // zero-sized cells.
  cellWidth = g.cellWidth > 0 ? g.cellWidth : 1.0;
  cellHeight = g.cellHeight > 0 ? g.cellHeight : 1.0;
  const double tolerance = 1e-6;
  // When the extent disagrees with columns*cellWidth by more than a millionth of a cell, west is
  // moved and east kept: east 1000 with 10 columns of 30 gives west 700. South is fitted to north
  // the same way.
  if (std::fabs((east - west) - columns * cellWidth) > tolerance * cellWidth)
    west = east - columns * cellWidth;
  if (std::fabs((north - south) - rows * cellHeight) > tolerance * cellHeight)
    south = north - rows * cellHeight;
}

// Besides the header's codes: -2 when the cells need more memory than can be spared, which is
// said here with the figures.
int CTheme::LoadGdalRaster(int /*layerType*/, const std::string& path,
                           platform::ProgressSink* progress) {
  EnsureGdal();
  // GDAL would block on a FIFO and read a device for ever.
  if (!platform::IsRegularFile(path)) return 0;
  std::unique_ptr<GDALDataset> ds(
      GDALDataset::FromHandle(GDALOpenEx(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY,
                                         nullptr, nullptr, nullptr)));
  if (!ds || ds->GetRasterCount() < 1) return 0;
  // The header's size is not trusted: a small sparse file may claim billions of cells.
  const std::uint64_t need = static_cast<std::uint64_t>(ds->GetRasterXSize()) *
                             static_cast<std::uint64_t>(ds->GetRasterYSize()) * sizeof(float);
  if (need > landscape::LandscapeMemoryBudget()) {
    platform::Tell(platform::FormatC(
        "Error reading %s: too many cells for this machine: %d x %d cells need %.1f GB of memory, and %.1f GB "
        "can be spared.",
        path.c_str(), ds->GetRasterXSize(), ds->GetRasterYSize(), need / 1073741824.0,
        landscape::LandscapeMemoryBudget() / 1073741824.0));
    return -2;
  }
  // -1 below tells the caller there is no geotransform; by then only units has changed.
  units = 0;
  double g[6];
  if (ds->GetGeoTransform(g) != CE_None) return -1;
  LandscapeGrid grid;
  grid.rows = ds->GetRasterYSize();
  grid.columns = ds->GetRasterXSize();
  // Absolute sizes turn a north-up raster's negative row height into a positive cell height; g[0]
  // is the left edge, g[3] the top, and rotation terms are ignored.
  grid.cellWidth = std::fabs(g[1]);
  grid.cellHeight = std::fabs(g[5]);
  grid.north = g[3];
  grid.west = g[0];
  grid.east = grid.west + grid.columns * grid.cellWidth;
  grid.south = grid.north - grid.rows * grid.cellHeight;
  SetGridFrom(grid);
  name = GetFileTitleFromPath(path);
  if (name.empty()) name = path;
  sourcePath = path;

  GDALRasterBand* band = ds->GetRasterBand(1);
  if (!AllocateMemory()) return 0;
  const GDALDataType type = band->GetRasterDataType();
  // Complex bands are not read; their cells are left as AllocateMemory made them.
  if (!GDALDataTypeIsComplex(type)) {
    int hasNoData = 0;
    const double bandNoData = band->GetNoDataValue(&hasNoData);
    const float fileNoData = static_cast<float>(bandNoData);
    for (int r = 0; r < rows; ++r) {
      float* row = memory_.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(columns);
      if (!NextRow(progress, r, rows) ||
          band->RasterIO(GF_Read, 0, r, columns, 1, row, columns, 1, GDT_Float32, 0, 0) != CE_None) {
        // A cancel or read error frees all cells, so a half-read theme is never kept.
        DropCells();
        return 0;
      }
      // The file's own nodata becomes the system's.
      if (hasNoData)
        for (int c = 0; c < columns; ++c)
          if (row[c] == fileNoData || (std::isnan(bandNoData) && std::isnan(row[c]))) row[c] = kNoData;
    }
  }
  projection = ds->GetProjectionRef() ? ds->GetProjectionRef() : "";
  return 1;
}

bool CTheme::SaveGeoTiff(const std::string& projectionText, const std::string& path,
                         const CThemeLegendData* legend, platform::ProgressSink* progress) const {
  EnsureGdal();
  bool cancelled = false;
  platform::TempFile temp;
  auto fail = [&]() {
    platform::DiscardTemp(temp);
    if (!cancelled) platform::Tell(platform::FormatC("Error writing %s", path.c_str()));
    return false;
  };
  GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
  // Empty grids are refused, as GDAL cannot create a zero-sized raster.
  if (!driver || rows <= 0 || columns <= 0) return fail();
  if (!platform::CreateTempBeside(path, ".tif", temp)) return fail();
  // The temporary's descriptor is closed so GDAL can create the file by its path.
  platform::CloseTempFd(temp);
  // Clears GDAL's last error so the check after closing sees only errors raised by this save.
  CPLErrorReset();
  const char* options[] = {"COMPRESS=DEFLATE", "PROFILE=GDALGeoTIFF", nullptr};
  GDALDataset* ds = driver->Create(temp.path.c_str(), columns, rows, 1, GDT_Float32,
                                   const_cast<char**>(options));
  if (!ds) return fail();
  ds->SetDescription(name.c_str());
  // The projection is set only when GDAL can parse it; otherwise the file carries none.
  if (!projectionText.empty() && projectionText != "(null)" && projectionText != "null") {
    OGRSpatialReference srs;
    if (srs.SetFromUserInput(projectionText.c_str()) == OGRERR_NONE) ds->SetSpatialRef(&srs);
  }
  // Top-left origin with a negative row height: theme row 0 is the north row, whose top edge is
  // south + rows * cellHeight.
  double g[6] = {west, cellWidth, 0, south + rows * cellHeight, 0, -cellHeight};
  ds->SetGeoTransform(g);
  GDALRasterBand* band = ds->GetRasterBand(1);
  CPLErrorReset();  // a projection GDAL cannot read is left out; only writing can fail now
  const std::string unitsName = legend ? legend->GetUnitsName() : std::string();
  bool ok = band->SetNoDataValue(kNoData) == CE_None;
  band->SetDescription(name.c_str());
  band->SetUnitType(unitsName.c_str());
  band->SetMetadataItem("UnitOfMeasure", unitsName.c_str());
  band->SetMetadataItem("RepresentationType", "THEMATIC");
  std::vector<float> row(static_cast<std::size_t>(columns));
  for (int r = 0; ok && r < rows; ++r) {
    if (!NextRow(progress, r, rows)) {
      ok = false;
      cancelled = true;
      break;
    }
    ReadRow(r, row.data());
    // Nodata cells stay kNoData, unconverted, so they match the band's nodata value set above.
    if (legend)
      for (float& v : row)
        if (v != kNoData) v = ConvertToDisplayUnits(v, *legend);
    ok = band->RasterIO(GF_Write, 0, r, columns, 1, row.data(), columns, 1, GDT_Float32, 0, 0) ==
         CE_None;
  }
  // Closing flushes the compressed data; errors it raises are caught by the last-error check.
  GDALClose(ds);
  if (!ok || CPLGetLastErrorType() == CE_Failure || CPLGetLastErrorType() == CE_Fatal) return fail();
  if (!platform::CommitTemp(temp)) return fail();
  // Statistics and the default histogram are kept beside the file.
  std::remove((path + ".aux.xml").c_str());
  // Reopens the committed file read-only to compute its statistics; when it cannot be opened they
  // are left out and the save still succeeds.
  if (GDALDataset* check = GDALDataset::FromHandle(GDALOpen(path.c_str(), GA_ReadOnly))) {
    ComputeBandStatistics(check->GetRasterBand(1));
    GDALClose(check);
  }
  // Errors from the statistics pass are cleared so they do not reach a later caller's last-error
  // check.
  CPLErrorReset();
  return true;
}

// ---- landscape bands -----------------------------------------------------------------

void CTheme::SetLandscapeDecoding(int unitCode) {
  // One entry per 16-bit pattern, each decoded once, so a cell access is a table lookup; the index
  // is the pattern read as unsigned, so int16 -1 sits at 65535.
  decode_.resize(65536);
  for (int bits = 0; bits < 65536; ++bits)
    decode_[static_cast<std::size_t>(bits)] =
        landscape::LayerCellValue(layerType, unitCode, static_cast<std::int16_t>(static_cast<std::uint16_t>(bits)));
  units = static_cast<std::int16_t>(landscape::LayerThemeUnits(layerType, unitCode));
}

int CTheme::ReadLandscapeBand(int type, const LandscapeGrid& grid, GDALRasterBand* band,
                              int unitCode, int* low, int* high) {
  layerType = type;
  SetGridFrom(grid);
  name = GetLandscapeLayerName(type);
  SetLandscapeDecoding(unitCode);
  // A null band or failed allocation returns 0 after the grid, name and decoding are already set.
  if (!band || !AllocateLandscapeCells()) return 0;
  if (ReadShortBand(band) != 1) {
    DropCells();
    return 0;
  }
  bool any = false;
  std::int16_t lo = -9999, hi = -9999;
  // Marks which of the 65536 patterns occur, so the range is found by decoding each distinct
  // pattern once rather than each cell.
  std::vector<bool> seen(65536);
  for (std::size_t i = 0; i < CellCount(); ++i) seen[static_cast<std::uint16_t>(cells16_[i])] = true;
  for (int bits = 0; bits < 65536; ++bits) {
    const float v = decode_[static_cast<std::size_t>(bits)];
    if (!seen[static_cast<std::size_t>(bits)] || v == kNoData) continue;
    // The range is in whole numbers: values are truncated toward zero, so 12.7 gives 12 and -3.5
    // gives -3.
    const auto whole = static_cast<std::int16_t>(static_cast<int>(v));
    lo = any ? std::min(lo, whole) : whole;
    hi = any ? std::max(hi, whole) : whole;
    any = true;
  }
  if (low) *low = any ? lo : -9999;
  if (high) *high = any ? hi : -9999;
  return 1;
}

int CTheme::ReadShortBand(GDALRasterBand* band) {
  // A null band has nothing to read and counts as success.
  if (!band) return 1;
  // Float rows (after widening) decode each value on the way in; 16-bit rows keep the raw values.
  if (hasMemory_) {
    std::vector<std::int16_t> in(static_cast<std::size_t>(columns));
    for (int r = 0; r < rows; ++r) {
      if (band->RasterIO(GF_Read, 0, r, columns, 1, in.data(), columns, 1, GDT_Int16, 0, 0) != CE_None)
        return 0;
      float* row = memory_.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(columns);
      for (int c = 0; c < columns; ++c) row[c] = decode_[static_cast<std::uint16_t>(in[static_cast<std::size_t>(c)])];
    }
    return 1;
  }
  if (!cells16_) return 1;
  // Whole blocks of rows at a time; the band's block cache need not hold the band.
  const int chunk = std::max(1, static_cast<int>((4 << 20) / (2 * std::max<std::size_t>(1, columns))));
  for (int r = 0; r < rows; r += chunk) {
    const int n = std::min(chunk, rows - r);
    if (band->RasterIO(GF_Read, 0, r, columns, n, cells16_.get() + static_cast<std::size_t>(r) * columns, columns, n,
                       GDT_Int16, 0, 0) != CE_None)
      return 0;
  }
  return 1;
}

int CTheme::OpenLandscapeBand(int type, const LandscapeGrid& grid, const std::string& path,
                              int unitCode, std::uint64_t offset, int nBands, int index,
                              bool keepInMemory) {
  layerType = type;
  sourcePath = path;
  headerOffset_ = offset;
  bandCount_ = nBands;
  bandIndex_ = index;
  SetGridFrom(grid);
  name = GetLandscapeLayerName(type);
  SetLandscapeDecoding(unitCode);
  // The fields are set before this check, so a refused band still carries its new grid and name.
  if (rows < 0 || columns < 0 || nBands <= 0 || index < 0 || index >= nBands) {
    TellErrorOpening(path);
    return 0;
  }
  // Memory rows are allocated but not filled; SetRowFromLandscape fills them row by row.
  if (keepInMemory) return AllocateLandscapeCells() ? 1 : 0;
  DropCells();
  auto map = std::make_unique<MappedFile>();
  // The file must hold the header offset plus every band's cells, all 16-bit: a 10x10 grid of 8
  // bands after 100 units needs (100 + 800) * 2 = 1800 bytes.
  const std::uint64_t needed =
      (offset + static_cast<std::uint64_t>(CellCount()) * static_cast<std::uint64_t>(nBands)) * 2;
  if (!map->Open(path) || map->Size() < needed) {
    TellErrorOpening(path);
    return 0;
  }
  lcp_ = std::move(map);
  lcpCells_ = reinterpret_cast<const std::int16_t*>(lcp_->Data());
  // The count covers the whole file, header included, in 16-bit units.
  lcpCount_ = lcp_->Size() / 2;
  return 1;
}

void CTheme::SetLandscapeRow(int row, const std::int16_t* values, int nBands, int band) {
  // Rows or bands out of range are ignored without a message.
  if (!values || row < 0 || row >= rows || band < 0 || band >= nBands) return;
  const std::size_t first = static_cast<std::size_t>(row) * static_cast<std::size_t>(columns);
  const auto stride = static_cast<std::size_t>(nBands);
  // Values are interleaved by band: cell i of this band is at i * nBands + band.
  const std::int16_t* in = values + band;
  // The 16-bit store takes precedence; with neither store the row is dropped.
  if (cells16_) {
    std::int16_t* out = cells16_.get() + first;
    for (int i = 0; i < columns; ++i) out[i] = in[static_cast<std::size_t>(i) * stride];
  } else if (hasMemory_) {
    float* out = memory_.data() + first;
    for (int i = 0; i < columns; ++i) out[i] = decode_[static_cast<std::uint16_t>(in[static_cast<std::size_t>(i) * stride])];
  }
}

int CTheme::SetRowFromLandscape(int row, const std::int16_t* values, int nBands) {
  // With 7 bands, layer types above 4 read band type - 3 (type 5 reads band 2); otherwise the
  // layer type is itself the band index.
  const int band = (nBands == 7 && layerType > 4) ? layerType - 3 : layerType;
  SetLandscapeRow(row, values, nBands, band);
  return 1;
}
