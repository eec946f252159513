/*
 * Checks CAtmFile and the ATM helpers against wind grids written and sampled by GDAL. SetUp runs
 * the kGrids script in the temp folder, which writes ESRI ASCII grids into winds/ and prints
 * twelve values: three cell centres each of s1, d1, s2 and "d 2", in that order. These are parsed
 * into samples_. SetUp then moves the current folder to "/", so grid names in an ATM file must
 * resolve against the file's own folder; TearDown restores the folder. Run() supplies a burn
 * period starting July 15 at 10:00, an area equal to the grid extent and a 30 m resolution, which
 * every case that reads a file reuses.
 */
#include "weather/atm_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "landscape/landscape.h"
#include "platform/messages.h"
#include "platform/numbers.h"
#include "support/processor_clock.h"
#include "temp_dir.h"
#include "themes/themes_test_support.h"

using namespace weather;

namespace {

// Returns the number after the first line of /proc/self/status that starts with key, in kB as that
// file reports it, or 0 when no line matches.
long StatusKb(const char* key) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::string(key).size());
  return 0;
}

// Wind grids written by GDAL as ESRI ASCII into winds/, 5 x 4 cells of 30 m from (1000, 2000)
// down to (1150, 1880), and what GDAL reads back at a few cell centres.
const char* const kGrids = R"(
import numpy as np
from osgeo import gdal
os.makedirs('winds', exist_ok=True)
def write(name, a, x0=1000.0, y0=2000.0, cs=30.0):
    mem = gdal.GetDriverByName('MEM').Create('', a.shape[1], a.shape[0], 1, gdal.GDT_Float32)
    mem.SetGeoTransform((x0, cs, 0, y0, 0, -cs))
    b = mem.GetRasterBand(1); b.SetNoDataValue(-9999); b.WriteArray(a)
    gdal.GetDriverByName('AAIGrid').CreateCopy('winds/' + name, mem)
rng = np.random.default_rng(3)
grids = {'s1.asc': np.round(rng.uniform(0, 40, (4, 5)), 1), 'd1.asc': rng.integers(0, 361, (4, 5)),
         's2.asc': np.round(rng.uniform(0, 40, (4, 5)), 1), 'd 2.asc': rng.integers(0, 361, (4, 5))}
for n, a in grids.items(): write(n, a.astype(np.float32))
base = np.full((4, 5), 10, np.float32)
def variant(name, r, c, v):
    a = base.copy(); a[r, c] = v; write(name, a)
write('ten.asc', base)
write('narrow.asc', base[:, :4])
variant('spd_nd.asc', 2, 3, -9999); variant('dir_neg.asc', 1, 1, -1)
variant('spd300.asc', 0, 0, 300); variant('spd301.asc', 3, 4, 301)
variant('dir360.asc', 0, 4, 360); variant('dir361.asc', 2, 0, 361)
for n in ['s1.asc', 'd1.asc', 's2.asc', 'd 2.asc']:
    ds = gdal.Open('winds/' + n); gt = ds.GetGeoTransform(); a = ds.ReadAsArray()
    for x, y in [(1015, 1985), (1135, 1895), (1047, 1921)]:
        print(a[int((y - gt[3]) / gt[5]), int((x - gt[0]) / gt[1])])
)";

class AtmFile : public themes_test::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    samples_ = themes_test::ParseNumbers(
        themes_test::Python("import os\nos.chdir(r'" + dir_ + "')\n" + kGrids, dir_));
    // Twelve values: four grids times three sample points.
    ASSERT_EQ(samples_.size(), 12u);
    // Reads must not depend on the current folder.
    std::filesystem::current_path("/");
  }
  void TearDown() override {
    std::filesystem::current_path(previous_cwd_);
    TempFolderTest::TearDown();
  }
  std::string Atm(const std::string& body, const std::string& name = "run.atm") {
    // The body is written in binary so a "\r\n" in it reaches the reader unchanged.
    const std::string p = Path("winds/" + name);
    std::ofstream(p, std::ios::binary) << body;
    return p;
  }
  AtmRunContext Run() const {
    AtmRunContext c;
    c.hasBurnPeriod = true;
    c.firstMonth = 7, c.firstDay = 15, c.firstStartHour = 10;
    // The area matches the 5 x 4 grid of 30 m cells exactly, from x 1000 to 1150 and y 1880 to
    // 2000.
    c.west = 1000, c.east = 1150, c.south = 1880, c.north = 2000;
    c.distanceResolution = 30;
    return c;
  }
  std::vector<double> samples_;
  // Initialised when the fixture is built, before SetUp changes the folder.
  std::filesystem::path previous_cwd_ = std::filesystem::current_path();
};

}  // namespace

TEST_F(AtmFile, ReadsEntriesInTimeOrderAndSamplesTheGridInForce) {
  // The entries are written out of time order, one with quoted names holding a space and one
  // ending in "\r\n"; the reader must sort them and accept both.
  const std::string p = Atm("WINDS\nMETRIC\n7 15 1300 \"s2.asc\" \"d 2.asc\"\n7 15 1000 s1.asc d1.asc\r\n");
  CAtmFile f;
  // On failure the file is read again just to print the text for its code.
  ASSERT_EQ(f.Read(Run(), p), 0) << f.GetErrorText(f.Read(Run(), p));
  // METRIC is expected to read as units 1.
  EXPECT_EQ(f.GetUnits(), 1);
  const auto e = f.GetEntries();
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0]->GetTime(), 1000);
  EXPECT_EQ(e[0]->minutes, 0);
  // Minutes count from the burn start on July 15 at 10:00, so 13:00 is 180.
  EXPECT_EQ(e[1]->minutes, 180);
  EXPECT_EQ(e[1]->GetSpeedFileName(), "s2.asc");
  EXPECT_EQ(e[1]->GetDirectionFileName(), "d 2.asc");
  EXPECT_TRUE(f.HasGridAtStart());

  // By GDAL's row and column arithmetic, (1015, 1985) is row 0 column 0, (1135, 1895) is row 3
  // column 4, and (1047, 1921) is row 2 column 1.
  const double xs[] = {1015, 1135, 1047}, ys[] = {1985, 1895, 1921};
  // Before the first entry and up to the second entry's minute the first entry holds.
  for (double minutes : {-50.0, 0.0, 179.0, 180.0, 5000.0}) {
    // Minute 180 itself already takes the second entry.
    const int first = minutes < 180 ? 0 : 6;  // s1/d1 or s2/d2 in the oracle's order
    for (int k = 0; k < 3; ++k) {
      double s = -1, d = -1;
      f.GetWindAt(minutes, xs[k], ys[k], &s, &d);
      EXPECT_NEAR(s, samples_[first + k], 1e-4) << minutes << " " << k;
      // Each grid's direction samples follow its three speed samples in samples_.
      EXPECT_NEAR(d, samples_[first + 3 + k], 1e-4) << minutes << " " << k;
    }
  }
  double s = 0, d = 0;
  // A point far outside the grid gives -9999 for both speed and direction.
  f.GetWindAt(0, 5000, 5000, &s, &d);
  EXPECT_EQ(s, -9999);
  EXPECT_EQ(d, -9999);
}

TEST_F(AtmFile, EachCheckRefusesWithItsText) {
  struct Case {
    std::string entry;
    int code;
    const char* text;
    std::string grids;  // named after the text, in winds/
  };
  const Case cases[] = {
      {"7 15 1000 nothere.asc ten.asc", 1, "Error creating Wind Speed grid", "nothere.asc"},
      {"7 15 1000 \"ten.asc\" \"d1.asc", 1, "Error creating Wind Speed grid", ""},  // three quotes: no names
      {"7 15 1000 ten.asc nothere.asc", 2, "Error creating Wind Direction grid", "nothere.asc"},
      {"7 15 1000 ten.asc narrow.asc", 3, "Speed and Direction grid dimension mismatch", "ten.asc and #narrow.asc"},
      {"7 15 1000 spd_nd.asc ten.asc", 5, "Wind Speed Grid contains NODATA value(s)", "spd_nd.asc"},
      {"7 15 1000 ten.asc dir_neg.asc", 6, "Wind Direction Grid contains NODATA value(s)", "dir_neg.asc"},
      {"7 15 1000 spd301.asc ten.asc", 7, "Wind Speed Grid contains invalid value(s)", "spd301.asc"},
      {"7 15 1000 ten.asc dir361.asc", 8, "Wind Direction Grid contains invalid value(s)", "dir361.asc"},
      {"7 15 1000 spd300.asc dir360.asc", 0, "ATM OK", ""},
      {"7 15 1000 winds ten.asc", 1, "Error creating Wind Speed grid", "winds"},  // a folder is no grid
  };
  for (const Case& c : cases) {
    CAtmFile f;
    const std::string atm = Atm("WINDS\nENGLISH\n" + c.entry + "\n");
    const int code = f.Read(Run(), atm);
    EXPECT_EQ(code, c.code) << c.entry;
    // Refusals name the grids, the line and the file.
    std::string grids = c.grids.empty() ? "" : Path("winds/" + c.grids);
    if (const auto hash = grids.find('#'); hash != std::string::npos) grids.replace(hash, 1, Path("winds/"));
    const std::string where = c.code ? (grids.empty() ? "" : ": " + grids) + " (line 3 of " + atm + ")" : "";
    EXPECT_EQ(f.GetErrorText(code), c.text + where) << c.entry;
  }
  // Coverage: the grid (1000..1150) may fall short of the area by up to a third of the
  // distance resolution (10 m) on each side.
  struct Cover {
    double west, east, south, north;
    int code;
  };
  // The first case falls 10 m short on every side and passes; each other case is 11 m short on one
  // side and is refused with code 4.
  for (const Cover& c : {Cover{990, 1160, 1870, 2010, 0}, Cover{989, 1150, 1880, 2000, 4},
                         Cover{1000, 1161, 1880, 2000, 4}, Cover{1000, 1150, 1869, 2000, 4},
                         Cover{1000, 1150, 1880, 2011, 4}}) {
    AtmRunContext r = Run();
    r.west = c.west, r.east = c.east, r.south = c.south, r.north = c.north;
    CAtmFile f;
    const int code = f.Read(r, Atm("WINDS\nENGLISH\n7 15 1000 ten.asc ten.asc\n"));
    EXPECT_EQ(code, c.code) << c.west << " " << c.east << " " << c.south << " " << c.north;
    if (code) {
      EXPECT_EQ(f.GetErrorText(code).rfind("Grids do not cover Analysis Area: ", 0), 0u);
    }
  }
  CAtmFile f;
  // A file that does not exist gives code 9.
  EXPECT_EQ(f.Read(Run(), Path("winds/none.atm")), 9);
  EXPECT_EQ(f.GetErrorText(9), "Error opening ATM file " + Path("winds/none.atm"));
  // Any code without a text of its own maps to "Unknown Error".
  EXPECT_EQ(f.GetErrorText(42), "Unknown Error");
}

TEST_F(AtmFile, AFailingEntryEndsTheReadKeepingTheEntriesBefore) {
  CAtmFile f;
  // The second entry's grids differ in width (code 3), so the third entry is never read.
  EXPECT_EQ(f.Read(Run(), Atm("WINDS\nmetric\n7 15 1000 ten.asc ten.asc\n7 15 1100 ten.asc narrow.asc\n"
                              "7 15 1200 ten.asc ten.asc\n")),
            3);
  EXPECT_EQ(f.GetEntries().size(), 1u);
  EXPECT_EQ(f.GetUnits(), 0);  // "metric" written small is no units line
  f.Clear();
  EXPECT_TRUE(f.GetEntries().empty());
}

// 4,000 entries naming one 300 x 300 pair read the pair once and share it (each entry once
// held its own copy: 2.9 GB); a pair beyond the memory that can be spared is refused.
TEST_F(AtmFile, EntriesNamingTheSameGridsShareOneReadAndMemoryIsCounted) {
  {
    std::ofstream big(Path("winds/big.asc"), std::ios::binary);
    // 300 x 300 cells of 5 m from (1000, 1000), reaching 2500 both ways and so covering the whole
    // area.
    big << "ncols 300\nnrows 300\nxllcorner 1000\nyllcorner 1000\ncellsize 5\nNODATA_value -9999\n";
    for (int r = 0; r < 300; ++r) {
      for (int c = 0; c < 300; ++c) big << (c ? " " : "") << (r + c) % 300;
      big << "\n";
    }
  }
  std::string body = "WINDS\nENGLISH\n";
  for (int i = 0; i < 4000; ++i)
    body += platform::FormatC("7 %d %02d00 big.asc big.asc\n", 15 + i / 24 % 10, i % 24);
  const std::string atm = Atm(body, "many.atm");
  // Peak memory from here on: writing 5 resets the process's high-water mark.
  std::ofstream("/proc/self/clear_refs") << "5";
  const long before = StatusKb("VmRSS:");
  const auto started = test_support::ProcessorClock::now();
  CAtmFile f;
  ASSERT_EQ(f.Read(Run(), atm), kAtmOk) << f.GetErrorText(f.Read(Run(), atm));
  EXPECT_LT(test_support::ProcessorClock::now() - started, std::chrono::seconds(2));
  // The high-water mark may grow by less than 300 MB over the resident size measured before the
  // read.
  EXPECT_LT(StatusKb("VmHWM:") - before, 300 * 1024);
  const auto entries = f.GetEntries();
  ASSERT_EQ(entries.size(), 4000u);
  // Every entry must hold the very grid objects the first entry holds, not copies of them.
  for (const AtmEntry* e : entries) {
    EXPECT_EQ(e->Speed(), entries[0]->Speed());
    EXPECT_EQ(e->Direction(), entries[0]->Speed());
  }
  EXPECT_EQ(entries[0]->Speed()->rows, 300);

  // The budget is in bytes: 300 x 300 four-byte values, one such grid. It is lifted right after
  // the read so later tests are not limited.
  landscape::SetLandscapeMemoryBudget(300 * 300 * 4);  // room for one grid, not two
  CAtmFile small;
  const int code = small.Read(Run(), Atm("WINDS\nENGLISH\n7 15 1000 big.asc ten.asc\n7 15 1100 big.asc big.asc\n"));
  landscape::SetLandscapeMemoryBudget(std::nullopt);
  EXPECT_EQ(code, kAtmMemory);
  EXPECT_NE(small.GetErrorText(code).find("need more memory than can be spared"), std::string::npos);
}

TEST_F(AtmFile, AnOverlongLineIsRefusedNamingTheLine) {
  CAtmFile f;
  // 700 characters of name push the line well past the 638-character limit.
  const std::string longName(700, 'a');
  const int code = f.Read(Run(), Atm("WINDS\nENGLISH\n7 15 1000 " + longName + ".asc ten.asc\n"));
  EXPECT_EQ(code, kAtmLineTooLong);
  EXPECT_EQ(f.GetErrorText(code), "Line 3 is longer than 638 characters");
  // The overlong line stops the read before any entry is kept.
  EXPECT_TRUE(f.GetEntries().empty());
}

TEST(AtmTimes, EntryMinutesCountFromTheFirstBurnPeriod) {
  struct Case {
    int refMonth, refDay, refHour;  // refMonth 0: no burn period
    int month, day, hhmm;
    int minutes;
  };
  const Case cases[] = {
      {7, 15, 13, 7, 15, 1330, 30},
      {7, 15, 13, 7, 15, 1200, -60},
      {12, 30, 0, 1, 2, 0, 3 * 1440},  // January follows a December start
      {0, 0, 0, 1, 1, 130, 1440 + 90},
      {3, 1, 6, 2, 28, 600, 365 * 1440 - 1440},
  };
  for (const Case& c : cases) {
    AtmRunContext r;
    r.hasBurnPeriod = c.refMonth > 0;
    r.firstMonth = c.refMonth, r.firstDay = c.refDay, r.firstStartHour = c.refHour;
    EXPECT_EQ(AtmEntryMinutes(r, c.month, c.day, c.hhmm), c.minutes) << c.month << "/" << c.day << " " << c.hhmm;
  }
}

TEST_F(AtmFile, TheEditorsRowsAreWrittenCheckedAndDated) {
  std::vector<AtmRow> rows = {{"7", "15", "1000", "s1.asc", "d1.asc"}, {"7", "15", "1300", "s2.asc", "d 2.asc"}};
  const std::string p = Path("winds/edited.atm");
  // Units 1 writes METRIC, and each file name is written in quotes.
  ASSERT_TRUE(WriteAtmFile(p, 1, rows));
  EXPECT_EQ(TempDir::Read(p),
            "WINDS\nMETRIC\n7 15 1000 \"s1.asc\" \"d1.asc\"\n7 15 1300 \"s2.asc\" \"d 2.asc\"\n");
  CAtmFile back;
  EXPECT_EQ(back.Read(Run(), p), 0);
  EXPECT_EQ(back.GetEntries().size(), 2u);

  const std::string folder = Path("winds");
  EXPECT_EQ(AtmCheckVerdict(rows, 1, folder, Run()), "File appears to be a valid ATM file");
  rows[1].direction.clear();
  // Blanking the direction of row 2 yields the missing direction file error.
  EXPECT_EQ(AtmCheckVerdict(rows, 1, folder, Run()), "Error, row 2, No Wind Direction file selected");
  rows[1].month.clear();
  // With both month and direction blank, the month is reported.
  EXPECT_EQ(AtmCheckVerdict(rows, 1, folder, Run()), "Error, row 2, Month can not be blank");
  const std::vector<AtmRow> late = {{"7", "15", "1100", "s1.asc", "d1.asc"}};
  // The only row starts at 11:00, after the 10:00 start, so no grid is active at the start.
  EXPECT_EQ(AtmCheckVerdict(late, 0, folder, Run()), "No active wind grids at Simulation Start.");
  AtmRunContext none;
  none.west = 1000, none.east = 1150, none.south = 1880, none.north = 2000;
  // Without a burn period, the same verdict gains the request to set burn periods.
  EXPECT_EQ(AtmCheckVerdict({{"1", "1", "0100", "s1.asc", "d1.asc"}}, 0, folder, none),
            "No active wind grids at Simulation Start.Please set burn periods.");

  struct Step {
    AtmRow from;
    bool after, ok;
    const char *month, *day, *time;
  };
  const Step steps[] = {
      {{"12", "31", "2300", "", ""}, true, true, "1", "1", "0000"},
      {{"2", "29", "1200", "", ""}, true, true, "2", "29", "1300"},  // 2016 has the day
      {{"2", "29", "1200", "", ""}, false, false, "", "", ""},       // 2018 has not
      {{"", "", "", "", ""}, false, true, "2", "11", "0900"},
      {{"13", "1", "0000", "", ""}, true, false, "", "", ""},
  };
  for (const Step& s : steps) {
    AtmRow out;
    // A step that fails leaves out's month, day and time empty.
    EXPECT_EQ(s.after ? AtmRowAfter(s.from, out) : AtmRowBefore(s.from, out), s.ok) << s.from.month << "/" << s.from.day;
    EXPECT_EQ(out.month, s.month);
    EXPECT_EQ(out.day, s.day);
    EXPECT_EQ(out.time, s.time);
  }
  const AtmRunContext run = Run();
  // With a burn period, the first row takes the burn start's hour, 1000.
  EXPECT_EQ(AtmFirstRow(&run, -1, 0, 0, 0).time, "1000");
  EXPECT_EQ(AtmFirstRow(nullptr, 5, 5, 5, 5).time, "2200");
  AtmRunContext noBurn;
  // With no burn period, the hour and minute given are used as the time.
  EXPECT_EQ(AtmFirstRow(&noBurn, 6, 3, 8, 30).time, "0830");
  EXPECT_EQ(AtmFirstRow(&noBurn, -1, 0, 0, 0).month, "2");
}
