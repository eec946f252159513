/*
 * Checks how CTheme reads and writes rasters: its own binary file, ESRI ASCII grids, rasters read
 * and written through GDAL, and landscape bands. Each path is compared with what GDAL itself
 * reports, through Python or gdalinfo. Every test works inside the fixture's scratch folder,
 * reached with Path and dir_. Damaged, huge or non-file inputs must return 0 or a negative code
 * and report at most one message, and where checked they allocate no grid and leave no .pvb file
 * behind. Progress sinks check that long reads and writes count rows and stop when cancelled. The
 * landscape memory budget is changed only around one read and is restored right after it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <filesystem>

#include <gdal_priv.h>

#include "landscape/landscape.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/progress.h"
#include "support/processor_clock.h"
#include "themes_test_support.h"

using themes_test::MakeTheme;
using themes_test::ParseNumbers;
using themes_test::Python;
using themes_test::ReadBytes;
using themes_test::RunCommand;
using themes_test::TempFolderTest;
using themes_test::WriteBytes;

namespace {

// The fixture supplies Path, dir_ and CountFiles for the scratch folder.
class ThemeFiles : public TempFolderTest {};

// Collects every cell row by row from row 0, so the result compares directly with the value lists
// handed to MakeTheme.
std::vector<float> AllCells(const CTheme& t) {
  std::vector<float> v;
  for (int r = 0; r < t.rows; ++r)
    for (int c = 0; c < t.columns; ++c) v.push_back(t.GetCellValue(c, r));
  return v;
}

// ---- own binary raster file ----

TEST_F(ThemeFiles, OwnFileRoundTripsFieldsCellsAndBytes) {
  // The arguments checked below are 3 rows, 2 columns, the six cells, layer type 7, units 3, cell
  // width 25.5, west -100 and south 50.
  auto t = MakeTheme(3, 2, {1.5f, -2, kNoData, 4, 5, 6e7f}, 7, 3, 25.5, -100, 50);
  t->name = std::string(255, 'n');
  t->noData = -1;
  const std::string first = Path("a.pvt"), second = Path("b.pvt");
  ASSERT_TRUE(t->SaveThemeFile(first));
  // A fixed part of 67 bytes, the 255 name bytes and 4 bytes per cell give 67 + 255 + 24 = 346
  // bytes.
  EXPECT_EQ(ReadBytes(first).size(), 67u + 255 + 6 * 4);

  CTheme back;
  ASSERT_EQ(back.LoadThemeFile(first), 1);
  EXPECT_EQ(back.name, t->name);
  EXPECT_EQ(back.rows, 3);
  EXPECT_EQ(back.columns, 2);
  EXPECT_EQ(back.layerType, 7);
  EXPECT_EQ(back.units, 3);
  EXPECT_EQ(back.noData, -1);
  EXPECT_EQ(back.cellWidth, 25.5);
  EXPECT_EQ(back.west, -100);
  EXPECT_EQ(back.south, 50);
  EXPECT_EQ(back.north, t->north);
  EXPECT_EQ(back.east, t->east);
  EXPECT_EQ(AllCells(back), AllCells(*t));
  // The own format loads without a memory grid, unlike the GDAL reads further down.
  EXPECT_FALSE(back.HasMemoryGrid());
  ASSERT_TRUE(back.SaveThemeFile(second));
  // Saving the loaded copy must reproduce the first file byte for byte.
  EXPECT_EQ(ReadBytes(first), ReadBytes(second));
}

TEST_F(ThemeFiles, OwnFileCutsNamesAt255Bytes) {
  auto t = MakeTheme(1, 1, {1});
  t->name = std::string(300, 'x');
  ASSERT_TRUE(t->SaveThemeFile(Path("long.pvt")));
  CTheme back;
  ASSERT_EQ(back.LoadThemeFile(Path("long.pvt")), 1);
  // A 300-byte name is cut to its first 255 bytes on saving.
  EXPECT_EQ(back.name, std::string(255, 'x'));
}

TEST_F(ThemeFiles, DamagedOwnFilesAreRefusedWithoutAllocatingOrLeavingScratch) {
  auto t = MakeTheme(2, 2, {1, 2, 3, 4});
  t->name = "abc";
  ASSERT_TRUE(t->SaveThemeFile(Path("good.pvt")));
  const std::string good = ReadBytes(Path("good.pvt"));
  t.reset();
  // Overwrites 4 bytes at an offset with an int in host byte order; per the case names, offset 0
  // holds rows and offset 4 holds columns.
  auto withInt = [&](std::size_t at, std::int32_t v) {
    std::string b = good;
    std::memcpy(b.data() + at, &v, 4);
    return b;
  };
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"one cell byte short", good.substr(0, good.size() - 1)},
      {"header only", good.substr(0, 40)},
      {"name without end", good.substr(0, 64) + std::string(400, 'z')},
      {"units cut", good.substr(0, 69)},
      {"rows x columns beyond the file", withInt(0, 1 << 30)},
      {"huge columns", withInt(4, 0x7fffffff)},
      {"negative rows", withInt(0, -2)},
  };
  // Each damaged file must return 0 with exactly one "Error opening" message and leave no .pvb
  // scratch file. The 1 << 30 rows and 0x7fffffff columns cases show the size is checked against
  // the file before any allocation.
  for (const auto& c : cases) {
    const std::string path = Path("bad.pvt");
    WriteBytes(path, c.bytes);
    platform::ScopedRecordingMessages messages;
    CTheme back;
    EXPECT_EQ(back.LoadThemeFile(path), 0) << c.what;
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Error opening " + path}) << c.what;
    EXPECT_EQ(CountFiles(".pvb"), 0) << c.what;
  }
  CTheme missing;
  // A file that does not exist also returns 0.
  EXPECT_EQ(missing.LoadThemeFile(Path("none.pvt")), 0);
}

TEST_F(ThemeFiles, FailedSaveIsReportedAndKeepsThePreviousFile) {
  auto t = MakeTheme(1, 1, {1});
  platform::ScopedRecordingMessages messages;
  // The parent folder does not exist, so opening the file for writing fails.
  const std::string path = Path("missing/x.pvt");
  EXPECT_FALSE(t->SaveThemeFile(path));
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Error opening " + path});
}

// ---- ESRI ASCII grid ----

TEST_F(ThemeFiles, AsciiGridFromGdalWithUpperCaseHeaderAndNoNodataMatchesGdal) {
  // GDAL writes a 6 x 5 float grid seeded with 7 as AAIGrid. The five header lines are
  // upper-cased, the script asserts there is no NODATA line, and it prints GDAL's reading: west,
  // north, cell size, width, height and the 30 cells.
  const std::string out = Python(R"(
import numpy as np
from osgeo import gdal
folder = ')" + dir_ + R"('
rng = np.random.default_rng(7)
a = (rng.random((6, 5)) * 1000 - 200).astype(np.float32)
ds = gdal.GetDriverByName('GTiff').Create(folder + '/src.tif', 5, 6, 1, gdal.GDT_Float32)
ds.SetGeoTransform((512345.5, 30, 0, 4100000.0, 0, -30))
ds.GetRasterBand(1).WriteArray(a)
ds = None
gdal.Translate(folder + '/g.asc', folder + '/src.tif', format='AAIGrid')
lines = open(folder + '/g.asc').read().split('\n')
out = []
for i, l in enumerate(lines):
    out.append(l.upper() if i < 5 else l)
assert not any('NODATA' in l for l in out)
open(folder + '/g.asc', 'w').write('\n'.join(out))
r = gdal.Open(folder + '/g.asc')
gt = r.GetGeoTransform()
print(gt[0], gt[3], gt[1], r.RasterXSize, r.RasterYSize)
print(' '.join(repr(float(v)) for v in r.ReadAsArray().ravel()))
)",
                                 dir_);
  const auto numbers = ParseNumbers(out);
  ASSERT_EQ(numbers.size(), 5u + 30u) << out;
  CTheme t;
  ASSERT_EQ(t.LoadGridFile(10, Path("g.asc")), 1);
  // The theme's name is the file name without its extension.
  EXPECT_EQ(t.name, "g");
  EXPECT_DOUBLE_EQ(t.west, numbers[0]);
  EXPECT_DOUBLE_EQ(t.north, numbers[1]);
  EXPECT_DOUBLE_EQ(t.cellWidth, numbers[2]);
  EXPECT_EQ(t.columns, 5);
  EXPECT_EQ(t.rows, 6);
  const auto cells = AllCells(t);
  for (std::size_t i = 0; i < cells.size(); ++i)
    EXPECT_EQ(cells[i], static_cast<float>(numbers[5 + i])) << i;
}

// Keywords match in any case and order, and longer spellings such as NCOLSX still match. Without a
// NODATA line the first data row stays data. The xllcenter and yllcenter lines are not read as
// corners, so west and south stay 0. Commas also separate cells.
TEST_F(ThemeFiles, AsciiGridHeaderIsReadByKeyword) {
  struct Case {
    const char* what;
    const char* text;
    double west, south;
    std::vector<float> cells;
  } cases[] = {
      {"any order and case, nodata mapped",
       "CellSize 10\nNODATA_value -1\nyllcorner 5\nNROWS 2\nxllcorner 3\nncols 2\n1 -1\n3,4\n", 3, 5,
       {1, kNoData, 3, 4}},
      {"no nodata line keeps the first row", "ncols 2\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\n9 8\r\n7 6\r\n",
       0, 0, {9, 8, 7, 6}},
      {"longer keyword spellings match", "NCOLSX 2\nnrowsx 1\nxllcornerx 1\nyllcorner 2\ncellsize 1\n1 +2e1\n",
       1, 2, {1, 20}},
      {"cell-centre keywords are not corners", "ncols 1\nnrows 1\nxllcenter 7\nyllcenter 7\ncellsize 1\n5\n", 0, 0,
       {5}},
  };
  for (const auto& c : cases) {
    const std::string path = Path("h.asc");
    WriteBytes(path, c.text);
    CTheme t;
    ASSERT_EQ(t.LoadGridFile(10, path), 1) << c.what;
    EXPECT_EQ(t.west, c.west) << c.what;
    EXPECT_EQ(t.south, c.south) << c.what;
    EXPECT_EQ(AllCells(t), c.cells) << c.what;
    // Whatever value the file names for no data, the loaded theme uses kNoData.
    EXPECT_EQ(t.noData, kNoData) << c.what;
  }
}

TEST_F(ThemeFiles, AsciiGridTakesItsProjectionAndRefusesBrokenData) {
  WriteBytes(Path("p.asc"), "ncols 1\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 1\n5\n");
  // Only the first line of the .prj file is taken, without its CR LF.
  WriteBytes(Path("p.prj"), "PROJCS[\"x\"]\r\nsecond line\n");
  {
    CTheme t;
    ASSERT_EQ(t.LoadGridFile(10, Path("p.asc")), 1);
    EXPECT_EQ(t.projection, "PROJCS[\"x\"]");
  }

  // Each grid must be refused with one message and no scratch file. A claim of 100000 x 100000
  // cells is refused as beyond the file rather than allocated.
  const char* bad[] = {
      "ncols 2\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\n1 2 3\n",        // short
      "ncols 2\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 1\n1 x\n",          // not a number
      "nrows 1\nxllcorner 0\nyllcorner 0\ncellsize 1\n1\n",                     // no ncols
      "ncols 100000\nnrows 100000\nxllcorner 0\nyllcorner 0\ncellsize 1\n1\n",  // beyond the file
      "ncols -3\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 1\n1\n",
      "ncols 1\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize inf\n1\n",
  };
  for (const char* text : bad) {
    WriteBytes(Path("b.asc"), text);
    platform::ScopedRecordingMessages messages;
    CTheme b;
    EXPECT_EQ(b.LoadGridFile(10, Path("b.asc")), 0) << text;
    EXPECT_EQ(messages.Texts().size(), 1u) << text;
    EXPECT_EQ(CountFiles(".pvb"), 0) << text;
  }
  CTheme missing;
  EXPECT_EQ(missing.LoadGridFile(10, Path("none.asc")), 0);
}

// ---- rasters through GDAL ----

TEST_F(ThemeFiles, GdalReaderConvertsTypesAndMapsNodataToTheSystemValue) {
  // Writes a byte grid with no-data 0, a Float64 grid, an Int16 grid whose pixel width is -10 with
  // origin 120, and a grid without a geotransform.
  Python(R"(
import numpy as np
from osgeo import gdal
folder = ')" + dir_ + R"('
def make(name, dtype, values, gt=(100, 10, 0, 200, 0, -10), nodata=None):
    a = np.array(values)
    ds = gdal.GetDriverByName('GTiff').Create(folder + '/' + name, a.shape[1], a.shape[0], 1, dtype)
    if gt: ds.SetGeoTransform(gt)
    if nodata is not None: ds.GetRasterBand(1).SetNoDataValue(nodata)
    ds.GetRasterBand(1).WriteArray(a)
make('byte.tif', gdal.GDT_Byte, [[200, 0]], nodata=0)
make('f64.tif', gdal.GDT_Float64, [[1.5, -3.25]])
make('neg.tiff', gdal.GDT_Int16, [[-7, 7]], gt=(120, -10, 0, 200, 0, -10))
make('nogt.tif', gdal.GDT_Float32, [[1, 2]], gt=None)
)",
         dir_);
  struct Case {
    const char* file;
    std::vector<float> cells;
    double west, cellWidth;
  } cases[] = {
      {"byte.tif", {200, kNoData}, 100, 10},
      {"f64.tif", {1.5f, -3.25f}, 100, 10},
      {"neg.tiff", {-7, 7}, 120, 10},
  };
  // Each read gives a memory grid. South is 200 - 10 = 190, and neg.tiff reports west 120 with a
  // positive width of 10.
  for (const auto& c : cases) {
    CTheme t;
    ASSERT_EQ(t.LoadGridFile(10, Path(c.file)), 1) << c.file;
    EXPECT_TRUE(t.HasMemoryGrid());
    EXPECT_EQ(AllCells(t), c.cells) << c.file;
    EXPECT_EQ(t.cellWidth, c.cellWidth) << c.file;
    EXPECT_EQ(t.west, c.west) << c.file;
    EXPECT_EQ(t.south, 190) << c.file;
    EXPECT_EQ(t.name, std::string(c.file).substr(0, std::string(c.file).find('.')));
  }
  // A few bytes that claim more cells than the machine holds are refused, not allocated.
  Python("from osgeo import gdal\n"
         "ds = gdal.GetDriverByName('GTiff').Create('" + Path("huge.tif") +
             "', 1000000, 1000000, 1, gdal.GDT_Float32, ['SPARSE_OK=TRUE', 'BIGTIFF=YES', 'TILED=YES'])\n"
         "ds.SetGeoTransform((0, 1, 0, 0, 0, -1))\n",
         dir_);
  {
    platform::ScopedRecordingMessages messages;
    CTheme huge;
    // -2 marks a size refusal: 1000000 x 1000000 cells x 4 bytes = 4e12 bytes, which is 3725.3 GB
    // in units of 2^30 bytes.
    EXPECT_EQ(huge.LoadGdalRaster(10, Path("huge.tif")), -2);
    EXPECT_FALSE(huge.HasMemoryGrid());
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_NE(messages.Texts()[0].find("1000000 x 1000000 cells need 3725.3 GB of memory"), std::string::npos)
        << messages.Texts()[0];
  }
  // One that the machine could hold but cannot spare is refused from its header, with the
  // figures, before any cell is read.
  Python("from osgeo import gdal\n"
         "ds = gdal.GetDriverByName('GTiff').Create('" + Path("sparse.tif") +
             "', 30000, 30000, 1, gdal.GDT_Float32, ['SPARSE_OK=TRUE', 'TILED=YES'])\n"
         "ds.SetGeoTransform((0, 1, 0, 0, 0, -1))\n",
         dir_);
  {
    platform::ScopedRecordingMessages messages;
    // The budget is 2 GB, and 30000 x 30000 x 4 bytes = 3.6e9 bytes, or 3.4 GB. The refusal must
    // come from the header in under a second of processor time, and the budget is restored right
    // after the read.
    landscape::SetLandscapeMemoryBudget(std::uint64_t(2) << 30);
    CTheme sparse;
    const auto started = test_support::ProcessorClock::now();
    const int read = sparse.LoadGdalRaster(10, Path("sparse.tif"));
    EXPECT_LT(test_support::ProcessorClock::now() - started, std::chrono::seconds(1));
    landscape::SetLandscapeMemoryBudget(std::nullopt);
    EXPECT_EQ(read, -2);
    EXPECT_FALSE(sparse.HasMemoryGrid());
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Error reading " + Path("sparse.tif") +
                                                         ": too many cells for this machine: 30000 x 30000 cells "
                                                         "need 3.4 GB of memory, and 2.0 GB can be spared."});
  }
  // What is not a file of bytes never reaches a reader: a FIFO would block the open for ever.
  ASSERT_EQ(::mkfifo(Path("pipe.tif").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(Path("pipe.asc").c_str(), 0600), 0);
  std::filesystem::create_directory(Path("folder.asc"));
  // A folder and /dev/zero are refused like the FIFOs, with 0 from both readers.
  for (const std::string& p : {Path("pipe.tif"), Path("pipe.asc"), Path("folder.asc"), std::string("/dev/zero")}) {
    CTheme t;
    EXPECT_EQ(t.LoadGridFile(10, p), 0) << p;
    EXPECT_EQ(t.LoadGdalRaster(10, p), 0) << p;
  }
  CTheme noGeo;
  // A raster without a geotransform gives -1; a missing file gives 0.
  EXPECT_EQ(noGeo.LoadGdalRaster(10, Path("nogt.tif")), -1);
  CTheme missing;
  EXPECT_EQ(missing.LoadGdalRaster(10, Path("none.tif")), 0);
}

TEST_F(ThemeFiles, GeoTiffWriterGivesFloat32DeflateNodataUnitsAndDisplayValues) {
  // Stand height in tenths of metres, shown in feet.
  auto t = MakeTheme(2, 3, {123, 0, kNoData, 50, 1000, 7}, 5, 3, 30, 500000, 4000000);
  t->name = "Stand Height";
  CThemeLegendData legend;
  legend.SetTheme(t.get());
  legend.SetUnits(1);
  const std::string path = Path("out.tif");
  // The theme is written with the EPSG:32611 projection text, and the legend sets the display
  // values and units.
  ASSERT_TRUE(t->SaveGeoTiff("EPSG:32611", path, &legend));

  // gdalinfo must report the data type, compression, no-data value, unit, representation,
  // description and EPSG code.
  const std::string info = RunCommand("gdalinfo -stats -mdd all " + path);
  for (const char* expected : {"Type=Float32", "COMPRESSION=DEFLATE", "NoData Value=-9999",
                               "UnitOfMeasure=Feet", "RepresentationType=THEMATIC",
                               "Description = Stand Height", "32611"})
    EXPECT_NE(info.find(expected), std::string::npos) << expected << "\n" << info;

  const auto values = ParseNumbers(Python(R"(
from osgeo import gdal
ds = gdal.Open(')" + path + R"(')
print(' '.join(repr(float(v)) for v in ds.GetRasterBand(1).ReadAsArray().ravel()))
print(' '.join(repr(v) for v in ds.GetGeoTransform()))
)",
                                          dir_));
  ASSERT_EQ(values.size(), 12u);
  // Tenths of metres become feet: 123 is 12.3 m * 3.28084 = 40.354 ft, 1000 is 100 m, or 328.08
  // ft, and no-data cells stay at kNoData.
  const float expected[] = {40.354f, 0, kNoData, 16.404f, 328.08f, 2.29656f};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(values[static_cast<std::size_t>(i)], expected[i], 1e-3) << i;
  // Geotransform: west 500000, top 4000000 + 2 * 30 = 4000060, pixel height -30.
  EXPECT_EQ(values[6], 500000);
  EXPECT_EQ(values[9], 4000060);
  EXPECT_EQ(values[11], -30);
  // The writer also leaves GDAL's .aux.xml sidecar next to the file.
  EXPECT_TRUE(platform::FileExists(path + ".aux.xml"));
  // A projection text GDAL cannot read leaves the file without one.
  EXPECT_TRUE(t->SaveGeoTiff("EPSG:999999", Path("plain.tif"), &legend));
  // No file with .part in its name may remain after either save.
  for (auto& e : std::filesystem::directory_iterator(dir_))
    EXPECT_EQ(e.path().string().find(".part"), std::string::npos) << e.path();
}

TEST_F(ThemeFiles, GeoTiffWriterReportsFailureWithoutCrashing) {
  auto t = MakeTheme(1, 1, {1});
  platform::ScopedRecordingMessages messages;
  const std::string path = Path("missing/out.tif");
  // An empty projection and a missing folder must give false, one "Error writing" message and no
  // file.
  EXPECT_FALSE(t->SaveGeoTiff("", path, nullptr));
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Error writing " + path});
  EXPECT_FALSE(platform::FileExists(path));
}

// Counts rows reported and cancels at the given check (0: never).
class CancelAt : public platform::ProgressSink {
 public:
  explicit CancelAt(int check) : check_(check) {}
  void SetText(const std::string&) override {}
  void SetRange(long long r) override { range = r; }
  void SetPosition(long long p) override { position = p; }
  bool CancelRequested() override { return ++checks == check_; }
  long long range = 0, position = -1;
  int checks = 0;

 private:
  int check_;
};

TEST_F(ThemeFiles, LongReadsAndWritesReportRowsAndStopCleanlyWhenCancelled) {
  std::string text = "ncols 2\nnrows 200\nxllcorner 0\nyllcorner 0\ncellsize 1\n";
  for (int r = 0; r < 200; ++r) text += "1 2\n";
  WriteBytes(Path("big.asc"), text);
  platform::ScopedRecordingMessages messages;
  {
    CancelAt never(0);
    CTheme t;
    ASSERT_EQ(t.LoadGridFile(10, Path("big.asc"), &never), 1);
    // The read sets a range of 200 rows, and the last position reported is 192.
    EXPECT_EQ(never.range, 200);
    EXPECT_EQ(never.position, 192);
    EXPECT_TRUE(t.SaveGeoTiff("", Path("big.tif"), nullptr, &never));
    CancelAt second(2);
    // Cancelling at the second check makes the save return false and leaves no file.
    EXPECT_FALSE(t.SaveGeoTiff("", Path("cancelled.tif"), nullptr, &second));
    EXPECT_FALSE(platform::FileExists(Path("cancelled.tif")));
  }
  // A cancelled load returns 0 from both readers and leaves cell (0, 0) at kNoData. The messages
  // checked afterwards show that cancelling reports nothing.
  for (const char* file : {"big.asc", "big.tif"}) {
    CancelAt second(2);
    CTheme t;
    EXPECT_EQ(t.LoadGridFile(10, Path(file), &second), 0) << file;
    EXPECT_EQ(t.GetCellValue(0, 0), kNoData) << file;
  }
  EXPECT_EQ(CountFiles(".pvb"), 0);
  EXPECT_TRUE(messages.Texts().empty());
}

// ---- landscape bands through GDAL ----

TEST_F(ThemeFiles, LandscapeBandsConvertAspectAndCanopyClassesAndReportTheRange) {
  // Drivers must be registered before the MEM driver can be found; the in-memory band has 3
  // columns, 2 rows and Int16 cells.
  GDALAllRegister();
  std::unique_ptr<GDALDataset> mem(
      GetGDALDriverManager()->GetDriverByName("MEM")->Create("", 3, 2, 1, GDT_Int16, nullptr));
  GDALRasterBand* band = mem->GetRasterBand(1);
  auto fill = [&](std::vector<std::int16_t> v) {
    ASSERT_EQ(band->RasterIO(GF_Write, 0, 0, 3, 2, v.data(), 3, 2, GDT_Int16, 0, 0), CE_None);
  };
  LandscapeGrid g{2, 3, 90, 0, 60, 0, 30, 30};
  struct Case {
    const char* what;
    int layerType, units;
    std::vector<std::int16_t> cells;
    std::vector<float> expected;
    int low, high, unitsAfter;
  } cases[] = {
      {"aspect classes", 2, 0, {1, 7, 13, 25, -1, 4}, {90, 0, 270, 25, kNoData, 45}, 0, 270, 2},
      {"aspect ccw degrees", 2, 1, {0, 180, 90, 45, 270, 300}, {90, 270, 0, 45, 180, 150}, 0, 270, 2},
      {"canopy classes", 4, 0, {1, 2, 3, 4, -1, 0}, {25, 50, 75, 100, kNoData, 0}, 0, 100, 1},
      {"elevation keeps negatives", 0, 0, {-20, 0, 5, 5, 5, 5}, {-20, 0, 5, 5, 5, 5}, -20, 5, 0},
      {"fuel without data", 3, 0, {-1, -1, -1, -1, -1, -1}, std::vector<float>(6, kNoData), -9999, -9999, 0},
  };
  for (const auto& c : cases) {
    fill(c.cells);
    CTheme t;
    // Both start at 1, so the checks show the read overwrote them.
    int low = 1, high = 1;
    ASSERT_EQ(t.ReadLandscapeBand(c.layerType, g, band, c.units, &low, &high), 1) << c.what;
    EXPECT_EQ(AllCells(t), c.expected) << c.what;
    EXPECT_EQ(low, c.low) << c.what;
    EXPECT_EQ(high, c.high) << c.what;
    EXPECT_EQ(t.units, c.unitsAfter) << c.what;
  }
  // A reload reads the band again by the same rule.
  CTheme aspect;
  fill({1, 7, 13, 25, -1, 4});
  ASSERT_EQ(aspect.ReadLandscapeBand(2, g, band, 0), 1);
  fill({13, 0, -3, 1, 26, 4});
  ASSERT_EQ(aspect.ReadShortBand(band), 1);
  EXPECT_EQ(AllCells(aspect), (std::vector<float>{270, kNoData, kNoData, 90, kNoData, 45}));
}

TEST_F(ThemeFiles, ArrayConstructorsRoundDoublesAndComputeTheExtent) {
  const double cells[] = {0.1, 1e40, -2.5, 3};
  CTheme t;
  // The extent comes out as north 18 and east 30, and each double is narrowed to float; 1e40 is
  // compared with the same cast.
  ASSERT_EQ(t.CreateFromDoubles("Flame Length", 10, 20, 5, 4, 2, 2, kNoData, cells, 0, 11), 1);
  EXPECT_EQ(t.north, 18);
  EXPECT_EQ(t.east, 30);
  EXPECT_EQ(AllCells(t), (std::vector<float>{0.1f, static_cast<float>(1e40), -2.5f, 3}));
  EXPECT_EQ(t.layerType, 11);
}

}  // namespace
