/*
 * Reads and writes the fixed-size binary header of an LCP landscape, and fills the same header
 * from a GeoTIFF. Writer and Reader pack and unpack integers, doubles and fixed-width texts in
 * little-endian order, so SerializeHeader and ParseHeader must visit the fields in the same order
 * with the same widths. ParseHeader and ReadHeader work on a local copy and assign to the object
 * only on success, so a failed read leaves it unchanged. ReadHeader also checks that the file is
 * long enough for the cells the header describes.
 */
#include "landscape/header.h"

#include <gdal_priv.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "landscape/geo.h"
#include "platform/paths.h"


namespace {

// Bytes given to each layer's file name in the header; the description field below is twice as
// wide.
constexpr std::size_t kLayerFileField = 256;
constexpr std::size_t kDescriptionField = 512;

// Little-endian packing, independent of the host's byte order.
class Writer {
 public:
  explicit Writer(std::string& out) : out_(out) {}
  void I32(std::int32_t v) { Raw(static_cast<std::uint32_t>(v), 4); }
  void I16(std::int16_t v) { Raw(static_cast<std::uint16_t>(v), 2); }
  void F64(double v) {
    std::uint64_t u;
    std::memcpy(&u, &v, 8);
    Raw(u, 8);
  }
  // The text, a NUL and NUL padding; a text too long for the field is cut to keep the NUL.
  void Text(const std::string& s, std::size_t width) {
    // For a width of 256, a 300-character text keeps 255 characters and one NUL. A 10-character
    // text keeps 10 characters followed by 246 NULs. Either way the field is exactly width bytes.
    std::size_t n = std::min(s.size(), width - 1);
    n = std::min(n, std::strlen(s.c_str()));  // an embedded NUL ends the text anyway
    out_.append(s.data(), n);
    out_.append(width - n, '\0');
  }

 private:
  void Raw(std::uint64_t v, int bytes) {
    // Writes the low byte first: 0x01020304 written by I32 gives the bytes 04 03 02 01.
    for (int i = 0; i < bytes; ++i) out_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  }
  std::string& out_;
};

class Reader {
 public:
  explicit Reader(const unsigned char* p) : p_(p) {}
  std::int32_t I32() { return static_cast<std::int32_t>(Raw(4)); }
  std::int16_t I16() { return static_cast<std::int16_t>(Raw(2)); }
  double F64() {
    std::uint64_t u = Raw(8);
    double d;
    std::memcpy(&d, &u, 8);
    return d;
  }
  // The text before the first NUL, or the whole field when it holds none.
  std::string Text(std::size_t width) {
    const char* s = reinterpret_cast<const char*>(p_);
    std::size_t n = 0;
    while (n < width && s[n]) ++n;
    p_ += width;
    return std::string(s, n);
  }

 private:
  std::uint64_t Raw(int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint64_t>(p_[i]) << (8 * i);
    p_ += bytes;
    return v;
  }
  const unsigned char* p_;
};

}  // namespace

// Five layers always, three more with crown fuels and two more with ground fuels: 5, 7, 8 or 10
// bands.
int CHeaderData::BandCount() const {
  return 5 + (HasCrownFuels() ? 3 : 0) + (HasGroundFuels() ? 2 : 0);
}

// Maps a layer code from 0 to 9 to its 0-based band, or -1 when the file lacks that layer. Ground
// layers follow the crown layers when those are present, so code 8 is band 8 with crown fuels and
// band 5 without.
int CHeaderData::BandIndex(int code) const {
  if (code < 0 || code > 9) return -1;
  if (code <= 4) return code;
  if (code <= 7) return HasCrownFuels() ? code : -1;
  if (!HasGroundFuels()) return -1;
  return code - (HasCrownFuels() ? 0 : 3);
}

// Bytes of cell data after the header: rows × columns × bands × 2. For 1000 rows, 2000 columns and
// 8 bands that is 32,000,000. Returns -1 for non-positive sizes.
std::int64_t CHeaderData::CellBytes() const {
  if (rows <= 0 || columns <= 0) return -1;
  // A hostile header can claim sizes whose product overflows: refuse those.
  std::int64_t cells = 0, bytes = 0;
  if (__builtin_mul_overflow(static_cast<std::int64_t>(rows), static_cast<std::int64_t>(columns), &cells) ||
      __builtin_mul_overflow(cells, static_cast<std::int64_t>(BandCount()) * 2, &bytes))
    return -1;
  return bytes;
}

std::string CHeaderData::SerializeHeader() const {
  std::string out;
  out.reserve(landscape::kLcpHeaderSize);
  Writer w(out);
  w.I32(crownFlag);
  w.I32(groundFlag);
  w.I32(latitude);
  w.F64(westEdge);
  w.F64(eastEdge);
  w.F64(southEdge);
  w.F64(northEdge);
  // Each layer's stats block holds low, high, count and the values array, all written as 32-bit
  // values.
  for (const LcpLayerStats& s : layerStats) {
    w.I32(s.low);
    w.I32(s.high);
    w.I32(s.count);
    for (std::int32_t v : s.values) w.I32(v);
  }
  w.I32(columns);
  w.I32(rows);
  w.F64(east);
  w.F64(west);
  w.F64(north);
  w.F64(south);
  w.I32(gridUnits);
  w.F64(cellWidth);
  w.F64(cellHeight);
  for (std::int16_t c : unitCodes) w.I16(c);
  for (const std::string& f : layerFiles) w.Text(f, kLayerFileField);
  w.Text(description, kDescriptionField);
  return out;
}

bool CHeaderData::ParseHeader(const void* bytes, std::size_t size) {
  if (!bytes || size < static_cast<std::size_t>(landscape::kLcpHeaderSize)) return false;
  Reader r(static_cast<const unsigned char*>(bytes));
  // Fields go into a local header, so a rejected first value leaves this object unchanged.
  CHeaderData h;
  h.crownFlag = r.I32();
  // A first value below 10 marks the older landscape format, which is not read.
  if (h.crownFlag < 10) return false;
  h.groundFlag = r.I32();
  h.latitude = r.I32();
  h.westEdge = r.F64();
  h.eastEdge = r.F64();
  h.southEdge = r.F64();
  h.northEdge = r.F64();
  for (LcpLayerStats& s : h.layerStats) {
    s.low = r.I32();
    s.high = r.I32();
    s.count = r.I32();
    for (std::int32_t& v : s.values) v = r.I32();
  }
  h.columns = r.I32();
  h.rows = r.I32();
  h.east = r.F64();
  h.west = r.F64();
  h.north = r.F64();
  h.south = r.F64();
  h.gridUnits = r.I32();
  h.cellWidth = r.F64();
  h.cellHeight = r.F64();
  for (std::int16_t& c : h.unitCodes) c = r.I16();
  for (std::string& f : h.layerFiles) f = r.Text(kLayerFileField);
  h.description = r.Text(kDescriptionField);
  *this = std::move(h);
  return true;
}

int CHeaderData::WriteHeader(std::FILE* file) const {
  // Only the header bytes at the start of the file are overwritten; the cells after them are left
  // alone.
  if (!file || std::fseek(file, 0, SEEK_SET) != 0) return -1;
  const std::string bytes = SerializeHeader();
  return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() ? 0 : -1;
}

int CHeaderData::ReadHeader(std::FILE* file) {
  if (!file || std::fseek(file, 0, SEEK_END) != 0) return -1;
  const long size = std::ftell(file);
  // The file size is taken first so the cells can be checked against it below.
  if (size < landscape::kLcpHeaderSize || std::fseek(file, 0, SEEK_SET) != 0) return -1;
  std::string bytes(static_cast<std::size_t>(landscape::kLcpHeaderSize), '\0');
  if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) return -1;
  CHeaderData h;
  if (!h.ParseHeader(bytes.data(), bytes.size())) return -1;
  const std::int64_t cells = h.CellBytes();
  // A file shorter than the header plus CellBytes is refused; a longer one is accepted here.
  if (cells < 0 || cells > size - landscape::kLcpHeaderSize) return -1;
  *this = std::move(h);
  return 0;
}

// Sets every count to -1. Low, high and values are zeroed only for layers 5 and up, so the first
// five layers keep whatever range they held.
void CHeaderData::EmptyStatistics() {
  for (int k = 0; k < landscape::kLayerCount; ++k) {
    LcpLayerStats& s = layerStats[k];
    s.count = -1;
    if (k >= 5) {
      s.low = s.high = 0;
      s.values.fill(0);
    }
  }
}

int landscape::FillHeaderFromGeoTiff(GDALDataset* ds, const double gt[6], CHeaderData& h) {
  h.columns = ds->GetRasterXSize();
  h.rows = ds->GetRasterYSize();
  bool crown = true;
  // Crown fuels count as present only when BandHasData holds for all of bands 6 to 8; the first
  // band without data stops the loop.
  for (int b = 6; b <= 8 && crown; ++b) crown = BandHasData(ds, b);
  // 21 marks a layer group present and 20 absent; ground fuels are always marked absent here.
  h.crownFlag = crown ? 21 : 20;
  h.groundFlag = 20;
  h.gridUnits = 0;
  h.cellWidth = std::fabs(gt[1]);
  h.cellHeight = std::fabs(gt[5]);
  h.west = h.westEdge = gt[0];
  h.north = h.northEdge = gt[3];
  // Extents run from the upper-left origin. With gt[0] = 500000, a cell width of 30 and 1000
  // columns, east is 530000; south likewise subtracts rows × cell height from gt[3].
  h.east = h.eastEdge = gt[0] + h.columns * h.cellWidth;
  h.south = h.southEdge = gt[3] - h.rows * h.cellHeight;
  h.unitCodes = {0, 0, 2, 0, 1, 3, 3, 3, 1, 0};
  h.EmptyStatistics();
  const CenterLatitudeResult lat = CenterLatitude(ds);
  // The centre latitude is truncated toward zero, so 35.9 and -35.9 become 35 and -35; when it
  // cannot be found, the header gets 35. The status is returned for the caller to report.
  h.latitude = lat.status == CenterLatitudeResult::kOk ? static_cast<std::int32_t>(std::trunc(lat.latitude)) : 35;
  return lat.status;
}

int CHeaderData::ReadGeoTiffHeader(const std::string& path) {
  if (!platform::IsRegularFile(path)) return -1;  // a FIFO would block the library's open
  std::unique_ptr<GDALDataset> ds(
      GDALDataset::Open(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
  if (!ds) return -1;
  double gt[6];
  // A file without a transform, or with fewer than eight bands, is refused. The latitude status
  // from FillHeaderFromGeoTiff is not used here.
  if (ds->GetGeoTransform(gt) != CE_None || ds->GetRasterCount() < 8) return -1;
  landscape::FillHeaderFromGeoTiff(ds.get(), gt, *this);
  return 0;
}
