// A fire-growth run's gridded-wind layer set: the engine's series with grids shared between
// steps, copied into the run, saved as a GeoTIFF with its description and read back.
#include <gdal_priv.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "engines/embrith_engine.h"
#include "engines/wind_model.h"
#include "runs/wind_grids.h"
#include "support/processor_clock.h"

namespace fs = std::filesystem;

namespace {

// Scratch folder named after the process id, so separate test processes running at once write to
// separate folders. It is created on construction and removed with all its contents on
// destruction. The slash operator joins a file name to it and returns a string.
struct Folder {
  fs::path dir = fs::temp_directory_path() / ("pv_windgrids_" + std::to_string(::getpid()));
  Folder() { fs::create_directories(dir); }
  ~Folder() { fs::remove_all(dir); }
  std::string operator/(const std::string& name) const { return (dir / name).string(); }
};

// Four weather hours over a hill, each grid solved by the wind model; the second hour uses
// the first hour's grid, as the engine does for an hour within the bins of a solved one.
void FillSeries(CEmbrith& e) {
  // The terrain is 6 rows by 8 columns of 100-unit cells, with vegetation 1.0 in every cell.
  engines::WindTerrain t;
  t.rows = 6;
  t.cols = 8;
  t.cell = 100;
  for (int r = 0; r < t.rows; ++r)
    for (int c = 0; c < t.cols; ++c) {
      // The hill rises 150 above a base of 1000 and is centred on column 4, row 2. The centre cell
      // gets 1000 + 150 * exp(0) = 1150, and a cell two columns away gets 1000 + 150 * exp(-1),
      // about 1055.
      t.elevation.push_back(1000 + 150 * std::exp(-((c - 4) * (c - 4) + (r - 2) * (r - 2)) / 4.0));
      t.vegetation.push_back(1.0);
    }
  engines::WindSeries& series = e.GustforgeSeries();
  // The first origin value, 5000, comes back as the stored set's xll.
  series.Begin(t.rows, t.cols, t.cell, 5000, 7000);
  // The flag stays false, so each Solve runs to the end.
  std::atomic<bool> cancel{false};
  // Each hour gives a date-time label, an end time, a speed in mph and the direction the wind
  // comes from; the stored set later reports these back per step.
  const engines::WindHour hours[] = {{"07/15 1300", 60, 10, 270}, {"07/15 1400", 120, 11, 273},
                                     {"07/15 1500", 180, 15, 270}, {"07/15 1600", 240, 10, 300}};
  for (const auto& h : hours) {
    // Only the second hour reuses a grid, index 0, which is the first hour's grid because it was
    // kept first. The others get -1 and are solved, so four steps refer to three kept grids.
    int grid = &h == &hours[1] ? 0 : -1;
    if (grid < 0) {
      engines::WindSettings s;
      s.speedMph = h.speedMph;
      s.directionFrom = h.directionFrom;
      engines::TerrainWindModel model;
      ASSERT_EQ(model.Solve(t, s, cancel, nullptr), engines::kWindOk);
      // KeepGrid stores the solved speed and direction arrays and returns the index that AddStep
      // needs.
      grid = series.KeepGrid(model.SpeedMph().data(), model.DirectionFrom().data(), h.speedMph, h.directionFrom);
    }
    series.AddStep(h, grid);
  }
}

// Runs one line of Python with the configured interpreter and returns everything it printed. The
// code sits inside shell double quotes, so it may use only single quotes. If the command cannot be
// opened, the result is empty and the caller's comparison fails.
std::string Python(const std::string& code) {
  const std::string cmd = std::string(PV_PYTHON) + " -c \"" + code + "\"";
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  return out;
}

}  // namespace

TEST(WindGrids, EngineSeriesSharesGridsBetweenStepsAndStoresRowsNorthFirst) {
  CEmbrith e;
  FillSeries(e);
  // The step count is 4 while Solved() counts 3; steps 0 and 1 return the same speed-grid pointer
  // because they share one grid.
  EXPECT_EQ(e.GetNumGustforgeGrids(), 4);
  EXPECT_EQ(e.GustforgeSeries().Solved(), 3);
  EXPECT_EQ(e.GetGustforgeSpeedGrid(0), e.GetGustforgeSpeedGrid(1));
  EXPECT_NE(e.GetGustforgeSpeedGrid(0), e.GetGustforgeSpeedGrid(2));
  runs::WindGridSet set;
  // A unit argument of 0 keeps the input speeds in mph. The metric store below passes 1 and gets
  // km/h.
  runs::StoreWindGrids(e, 0, set);
  ASSERT_EQ(set.count, 4);
  EXPECT_EQ(set.rows, 6);
  EXPECT_EQ(set.columns, 8);
  EXPECT_DOUBLE_EQ(set.xll, 5000);
  EXPECT_DOUBLE_EQ(set.cellSize, 100);
  EXPECT_EQ(set.dateTimes[2], "07/15 1500");
  EXPECT_DOUBLE_EQ(set.endTimes[3], 240);
  EXPECT_FLOAT_EQ(set.inputSpeeds[1], 11);
  EXPECT_EQ(set.inputDirections[3], 300);
  EXPECT_EQ(set.inputSpeedUnits[0], "mph");
  // Engine row 0 (south) is the stored grid's last row.
  EXPECT_EQ(set.speed[2][5 * 8 + 3], e.GetGustforgeSpeedGrid(2)[0][3]);
  runs::WindGridSet metric;
  runs::StoreWindGrids(e, 1, metric);
  // The mph input of 10 becomes 10 * 1.609344 = 16.093, and the test's factor of 1.15 brings it to
  // about 18.507.
  EXPECT_NEAR(metric.inputSpeeds[0], 10 * 1.609344 * 1.15, 1e-4);
  EXPECT_EQ(metric.inputSpeedUnits[0], "km/h");
}

TEST(WindGrids, SavedSetReadsInGdalAndLoadsBackWithoutDrift) {
  Folder f;
  // Drivers must be registered before GetDriverByName can find GTiff.
  GDALAllRegister();
  {
    // A landscape stand-in: only its geotransform and projection are read.
    std::unique_ptr<GDALDataset> land(GetGDALDriverManager()->GetDriverByName("GTiff")->Create(
        (f / "land.tif").c_str(), 4, 4, 1, GDT_Int16, nullptr));
    // The saved wind file takes its top edge from here; the GDAL check below expects 7600.0.
    double gt[6] = {5000, 30, 0, 7600, 0, -30};
    land->SetGeoTransform(gt);
    land->SetProjection("EPSG:32612");
  }
  CEmbrith e;
  FillSeries(e);
  runs::WindGridSet set;
  runs::StoreWindGrids(e, 0, set);
  std::string why;
  // A return of 1 means success; on failure the reason is written into why and streamed into the
  // assertion message.
  ASSERT_EQ(runs::SaveWindGrids(set, f / "land.tif", f / "w.tif", f / "w.xml", 1, 1, &why), 1) << why;

  // Prints the band count, width, height and top edge, then for bands 1 and 2 the description,
  // unit, InputSpeed metadata and the cell at row 5, column 3.
  const std::string info = Python(
      "from osgeo import gdal; d = gdal.Open('" + (f / "w.tif") + "'); "
      "print(d.RasterCount, d.RasterXSize, d.RasterYSize, d.GetGeoTransform()[3]); "
      "[print(d.GetRasterBand(b).GetDescription() + '|' + d.GetRasterBand(b).GetUnitType() + '|' + "
      "d.GetRasterBand(b).GetMetadataItem('InputSpeed') + '|' + '%.3f' % d.GetRasterBand(b).ReadAsArray()[5, 3]) "
      "for b in (1, 2)]");
  char want[200];
  // There are 8 bands, a speed and a direction band for each of the 4 hours, over 8 columns and 6
  // rows. Speeds are written in km/h, so the expected cell is the stored mph value times 1.609344.
  // Directions are unchanged, and InputSpeed carries a trailing blank.
  std::snprintf(want, sizeof want, "8 8 6 7600.0\nWind Speed|km/h|10.0 |%.3f\nWind Direction|degrees|10.0 |%.3f\n",
                set.speed[0][5 * 8 + 3] * 1.609344, static_cast<double>(set.direction[0][5 * 8 + 3]));
  EXPECT_EQ(info, want);
  std::ifstream xml(f / "w.xml");
  const std::string text((std::istreambuf_iterator<char>(xml)), {});
  EXPECT_NE(text.find("<layer id=\"1\" name=\"Wind Speed\" units=\"km/h\" datetime=\"07/15 1300\" endtime=\"60.0\" "
                      "inputspeed=\"10.0 \" inputdirection=\"270\" inputspeedunits=\"mph\">"),
            std::string::npos);
  EXPECT_NE(text.find("<layer id=\"8\" name=\"Wind Direction\" units=\"degrees\""), std::string::npos);
  // xmllint exits with 0 only when the description is well-formed.
  EXPECT_EQ(std::system(("xmllint --noout " + (f / "w.xml")).c_str()), 0);

  // Loading converts km/h back to mph: a second save writes the same speeds, not 1.609 times them.
  runs::WindGridSet back;
  ASSERT_EQ(runs::LoadWindGrids(f / "w.tif", f / "w.xml", back), 1);
  ASSERT_EQ(back.count, 4);
  // A tolerance of 1e-4 absorbs the float rounding of the km/h to mph round trip.
  for (size_t i = 0; i < set.speed[3].size(); ++i) EXPECT_NEAR(back.speed[3][i], set.speed[3][i], 1e-4);
  EXPECT_EQ(back.direction[1], set.direction[1]);
  EXPECT_EQ(back.dateTimes[3], "07/15 1600");
  EXPECT_DOUBLE_EQ(back.yll, set.yll);
  ASSERT_EQ(runs::SaveWindGrids(back, f / "land.tif", f / "w2.tif", f / "w2.xml", 1, 1), 1);
  runs::WindGridSet again;
  ASSERT_EQ(runs::LoadWindGrids(f / "w2.tif", f / "w2.xml", again), 1);
  EXPECT_NEAR(again.speed[0][10], set.speed[0][10], 1e-4);

  // Refusals leave the set empty and name the file at fault with the reason.
  std::ofstream(f / "short.xml") << text.substr(0, text.find("<layer id=\"8\"")) << "\t</layers>\n</embrithWindGrids>\n";
  // The cut file ends 20 characters into the tag of layer 3 and leaves it unclosed. The short file
  // written just above stays well-formed but drops layer 8.
  std::ofstream(f / "cut.xml") << text.substr(0, text.find("<layer id=\"3\"") + 20);
  std::ofstream(f / "tags.xml") << "<embrithWindGrids>\n<layers></layer>\n</embrithWindGrids>\n";
  // Well-formed, but with no layer element.
  std::ofstream(f / "empty.xml") << "<embrithWindGrids><layers></layers></embrithWindGrids>\n";
  {
    // 100000 nested opening tags that are never closed; the refusal must come from the 256-level
    // nesting limit.
    std::ofstream deep(f / "deep.xml");
    deep << "<embrithWindGrids><layers>";
    for (int i = 0; i < 100000; ++i) deep << "<layer>";
  }
  // Codes: -1 when the GeoTIFF fails, -2 when the description fails, -3 when the two disagree on
  // the layer count.
  const struct {
    const char *tif, *xml;
    int code;
    const char* why;
  } refusals[] = {
      {"w.tif", "short.xml", -3, "short.xml describes 7 layers for the 8 bands of "},
      {"w.tif", "cut.xml", -2, "cut.xml is not well-formed XML ("},
      {"w.tif", "tags.xml", -2, "tags.xml is not well-formed XML (line 2: "},
      {"w.tif", "empty.xml", -2, "empty.xml describes no layers"},
      {"w.tif", "deep.xml", -2, "deep.xml is not a layer description: its elements are nested more than 256"},
      {"w.tif", "none.xml", -2, "none.xml cannot be read"},
      {"none.tif", "w.xml", -1, "none.tif cannot be opened as a GeoTIFF"},
  };
  // The same set is reused after holding four loaded layers, so each refusal must clear it back to
  // a count of 0.
  for (const auto& r : refusals) {
    why.clear();
    // Processor time is measured, not wall time, so the one-second limit on a refusal holds even
    // on a busy machine.
    const auto started = test_support::ProcessorClock::now();
    EXPECT_EQ(runs::LoadWindGrids(f / r.tif, f / r.xml, back, &why), r.code) << r.xml;
    EXPECT_LT(test_support::ProcessorClock::now() - started, std::chrono::seconds(1)) << r.xml;
    EXPECT_EQ(back.count, 0);
    EXPECT_NE(why.find(r.why), std::string::npos) << why;
  }
  // An empty set is refused with -1.
  EXPECT_EQ(runs::SaveWindGrids(runs::WindGridSet{}, f / "land.tif", f / "x.tif", f / "x.xml", 0, 1), -1);
}
