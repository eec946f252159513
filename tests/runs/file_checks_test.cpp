/*
 * Drives CRun's file checks, its launch-time fuel checks and its wind reader with small text files
 * written into a TempDir. One table runs each FMS, FMD, ADJ, WTR and WND check. It compares the
 * check's result with the text ValidationMessage() holds afterwards and, for weather and wind
 * rows, with the first and last dates the check reports. Other tests cover paths that give no file
 * and 50 MB inputs without a line end. The rest check moistures and custom fuels against the fuel
 * models a FakeHost reports, and how ReadRawsFile turns wind records into minutes from the
 * simulation start.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>

#include "fake_host.h"
#include "platform/messages.h"
#include "runs/run.h"
#include "support/processor_clock.h"
#include "weather/daily_weather.h"
#include "weather/temp_dir.h"
#include "weather/wx_stream.h"

using platform::OleDateTime;

namespace {

// One row of the table: the file text, the check's expected return and message, and the first and
// last dates to compare where a row gives them.
struct Case {
  const char* name;
  char kind;  // M FMS, D FMD, A ADJ, T WTR, N WND
  std::string text;
  bool ok;
  std::string message;  // "{checking}" stands for the check's "Checking" line
  // Left empty for rows whose dates are not compared, which includes every failing row.
  std::optional<std::pair<OleDateTime, OleDateTime>> dates = std::nullopt;
};

// The hour defaults to 13:00, the time every WTR date is expected at; WND rows pass the record's
// own hour and minute, so 1430 becomes At(..., 14, 30).
OleDateTime At(int y, int m, int d, int h = 13, int mi = 0) { return OleDateTime(y, m, d, h, mi, 0); }

const char* const kDay = "6 1 0 600 1500 50 70 80 20 0\n";
// A named FMD record of model 14 that passes; rows append a bad record after it so the error lands
// on a later line.
const char* const kNamed14 = "14 MY 1 1 1 0 0 d 2000 1800 1500 1 25 8000 8000 desc\n";

}  // namespace

TEST(RunFileChecks, EveryFormatInOneTable) {
  // The dated WTR and WND rows show how years are assigned: records fall in 2011 unless a 29
  // February calls for a leap year, and a step from December back to January moves on a year, so
  // 12 31, 1 1, 2 29 reads as 2011-12-31 to 2012-02-29.
  const Case cases[] = {
      // ---- FMS ----
      {"fms model above 256", 'M', "1 5 6 7 80 100\n300 5 6 7 80 100\n", false,
       "\nModel Number greater than 256, Line -> 2"},
      {"fms zero moisture", 'M', "1 5 0 7 80 100\n", false,
       "\nFuel moisture must be greater than zero, Line -> 1"},
      {"fms empty", 'M', "", false, "{checking}"},
      {"fms records split over lines", 'M', "0 5 6\n7 80 100 2 5 6 7 80\n100\n", true,
       "{checking}"},
      {"fms word ends the read", 'M', "1 5 6 7 80 100\n1 5 6 wet 80 100\n1 5 6 7 80 100\n", false,
       "\nInvalid value \"wet\", Line -> 2"},
      {"fms record cut short", 'M', "1 5 6 7 80\n", false, "\nIncomplete record, Line -> 1"},
      // ---- FMD ----
      {"fmd first line of 7 fields", 'D', "14 X 1 1 1 0 0\n", false,
       "\nError in first line, less than 8 fields!\n"},
      {"fmd numeric metric passes", 'D', "METRIC\n14 1 0 0 0 0 66 66 66 30 25 18600 18600\n",
       true, "{checking}"},
      {"fmd metric loads converted before dead-fuel test", 'D',
       "metric\n14 0 0 0 1 1 66 66 66 30 25 18600 18600\n", false,
       "\nError: A Fuel Model Has No Dead Fuel"},
      {"fmd metric SAV in 1/cm", 'D', "metric\n14 1 0 0 0 0 140 66 66 30 25 18600 18600\n",
       false, "\nError: SAV Ratios Out of Range"},
      {"fmd metric heat content", 'D', "metric\n14 1 0 0 0 0 66 66 66 30 25 9000 18600\n", false,
       "\nError: Dead Heat Content Too Low"},
      {"fmd numeric herb SAV untested", 'D', "14 1 0 0 0 0 2000 5000 1500 1 25 8000 8000\n",
       true, "{checking}"},
      {"fmd numeric model 13", 'D', "13 1 0 0 0 0 2000 1800 1500 1 25 8000 8000\n", false,
       "\nError: Fuel Model Number >256 or <14"},
      {"fmd numeric word", 'D',
       "14 1 0 0 0 0 2000 1800 1500 1 25 8000 8000\n15 1 0 0 0 0 2000 1800 x 1 25 8000 8000\n",
       false, "\nError: Invalid value, Line -> 2"},
      {"fmd named passes", 'D', std::string("english\n") + kNamed14, true, "{checking}"},
      {"fmd named error after units line", 'D',
       "english\n14 MY 1 1 1 0 0 d 2000 1800 1500 0 25 8000 8000 desc\n", false,
       "\nModel Data Error Line => 2 Depth = 0.0"},
      {"fmd named 95 skipped", 'D',
       std::string(kNamed14) + "95 NB 0 0 0 0 0 d 0 0 0 0 0 0 0 water\n", true, "{checking}"},
      {"fmd named short line", 'D',
       std::string(kNamed14) + "15 MY 1 1 1 0 0 d 2000 1800 1500 1 25 8000\n"
                               "300 MY 1 1 1 0 0 d 2000 1800 1500 1 25 8000 8000\n",
       false, "\nModel Data Error Line => 3 Too Few Fields"},
      {"fmd named metric SAV", 'D',
       "metric\n14 MY 1 1 1 0 0 d 140 60 50 30 25 18600 18600 desc\n", false,
       "\nModel Data Error Line => 2 SAV Ratios Out of Range"},
      // ---- ADJ ----
      {"adj passes", 'A', "12 1.5\n\n13 0\n", true, "{checking}"},
      {"adj negative", 'A', "12 -0.5\n", false, "Line 1: Negative ROS_ADJUST value: -0.500000"},
      {"adj repeated model", 'A', "12 1.5\n12 2\n", false,
       "Line 2: Duplicate fuel model number: 12"},
      {"adj three values", 'A', "12 1.5 3\n", false,
       "Line 1: Wrong number of entries, must be 2 per line"},
      {"adj word", 'A', "12 1.5\nfast 1\n", false,
       "Line 2: Wrong number of entries, must be 2 per line"},
      {"adj model above 256", 'A', "300 1\n", false, "Line 1: Invalid fuel model number: 300"},
      // What the engine would refuse after launching is refused by the check.
      {"adj decimal comma", 'A', "13 1,5\n", false, "Line 1: expected a fuel model number and a factor"},
      {"adj negative model", 'A', "-3 4\n", false, "Line 1: expected a fuel model number and a factor"},
      // ---- WTR ----
      {"wtr 11 fields after a counted blank line", 'T',
       std::string(kDay) + "\n6 2 0 600 1500 50 70 80 20 0 1\n", false,
       "Line 3: Invalid number of fields, must be 10 or 12."},
      {"wtr minimum humidity 1", 'T', "6 1 0 600 1500 50 70 80 1 0\n", false,
       "\nHumid Data Out of Range, Line ->  1"},
      {"wtr time of maximum below 0", 'T', "6 1 0 600 -1 50 70 80 20 0\n", false,
       "\nHour Data Out of Range, Line ->  1"},
      {"wtr time of minimum above 2400", 'T', "6 1 0 2500 1500 50 70 80 20 0\n", false,
       "\nHour Data Out of Range, Line ->  1"},
      {"wtr 31 April", 'T', "4 31 0 600 1500 50 70 80 20 0\n", false,
       "\nDay Data Out of Range, Line ->  1"},
      {"wtr minute 75", 'T', "6 1 0 675 1500 50 70 80 20 0\n", false,
       "\nHour Data Out of Range, Line ->  1"},
      {"wtr word", 'T', std::string(kDay) + "rain\n", false, "\nNon-numeric Data, Line ->  2"},
      // Weather the engine refuses after launching is refused by the check.
      {"wtr -120 F", 'T', "6 1 0 600 1500 -120 70 80 20 0\n", false,
       "\nTemperature Data Out of Range, Line ->  1"},
      {"wtr metric 88 C", 'T', "METRIC\n6 1 0 600 1500 20 88 80 20 0\n", false,
       "\nTemperature Data Out of Range, Line ->  2"},
      {"wtr negative rain", 'T', "6 1 -5 600 1500 50 70 80 20 0\n", false,
       "\nPrecipitation Data Out of Range, Line ->  1"},
      {"wtr metric word and 12 fields", 'T', "METRIC\n6 1 25 600 1500 5 20 80 20 0 1300 1500\n",
       true, "{checking}", std::pair{At(2011, 6, 1), At(2011, 6, 1)}},
      {"wtr 29 February in the first year", 'T',
       "2 28 0 600 1500 5 20 80 20 0\n2 29 0 600 1500 5 20 80 20 0\n3 1 0 600 1500 5 20 80 20 0\n",
       true, "{checking}", std::pair{At(2012, 2, 28), At(2012, 3, 1)}},
      {"wtr 29 February after a year end", 'T',
       "12 31 0 600 1500 5 20 80 20 0\n1 1 0 600 1500 5 20 80 20 0\n2 29 0 600 1500 5 20 80 20 0\n",
       true, "{checking}", std::pair{At(2011, 12, 31), At(2012, 2, 29)}},
      {"wtr year end", 'T',
       "12 30 0 600 1500 5 20 80 20 0\n12 31 0 600 1500 5 20 80 20 0\n"
       "1 1 0 600 1500 5 20 80 20 0\n1 2 0 600 1500 5 20 80 20 0\n",
       true, "{checking}", std::pair{At(2011, 12, 30), At(2012, 1, 2)}},
      // ---- WND ----
      {"wnd metric speed 250", 'N', "metric\n8 10 1430 250 90 10\n", true, "{checking}",
       std::pair{At(2011, 8, 10, 14, 30), At(2011, 8, 10, 14, 30)}},
      {"wnd English speed 250", 'N', "8 10 1430 250 90 10\n", false,
       "\nWind Speed greater than 100 MPH, Line -> 1"},
      {"wnd negative speed", 'N', "8 10 1430 -1 90 10\n", false,
       "\nWind Speed less than 0, Line -> 1"},
      {"wnd direction 400", 'N', "english\n8 10 1430 5 400 10\n", false,
       "\nWind Direction Out of Range, Line -> 2"},
      {"wnd time 2400", 'N', "8 10 2400 5 40 10\n", false, "\nHour Out of Range, Line -> 1"},
      {"wnd minute 60", 'N', "8 10 1260 5 40 10\n", false, "\nHour Out of Range, Line -> 1"},
      {"wnd 31 June", 'N', "6 31 1200 5 40 10\n", false, "\nDay Out of Range, Line -> 1"},
      {"wnd word", 'N', "english\n8 10 1430 5 90 10\ncalm\n", false,
       "\nNon-numeric Data, Line -> 3"},
      {"wnd 29 February and a year end", 'N',
       "12 31 2300 5 90 0\n1 1 100 5 90 0\n2 29 1430 5 90 0\n", true, "{checking}",
       std::pair{At(2011, 12, 31, 23), At(2012, 2, 29, 14, 30)}},
  };
  // One folder and one CRun serve every row, so no check may carry state into the next row; each
  // row overwrites the same f.<ext> name.
  TempDir dir;
  CRun run;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Any kind other than M, D, A or T maps to wnd, just as the switch below falls through to
    // CheckWndFile.
    const char* ext = c.kind == 'M' ? "fms" : c.kind == 'D' ? "fmd" : c.kind == 'A' ? "adj"
                    : c.kind == 'T' ? "wtr" : "wnd";
    const std::string path = dir.Write(std::string("f.") + ext, c.text);
    // Both dates start invalid, so a row's expected dates are met only if the check itself sets
    // them.
    OleDateTime first = OleDateTime::Invalid(), last = OleDateTime::Invalid();
    bool ok = false;
    std::string checking;
    switch (c.kind) {
      case 'M': ok = run.CheckFmsFile(path); checking = "Checking FMS file: "; break;
      case 'D': ok = run.CheckFmdFile(path); checking = "Checking FMD file: "; break;
      case 'A': ok = run.CheckAdjFile(path); checking = "Checking ADJ file: "; break;
      case 'T': ok = run.CheckWtrFile(path, first, last); checking = "Checking WTR file: "; break;
      default: ok = run.CheckWndFile(path, first, last); checking = "Checking WND file: "; break;
    }
    EXPECT_EQ(ok, c.ok);
    // A row's "{checking}" is replaced by the success line: the check's prefix followed by the
    // file's full path.
    EXPECT_EQ(ValidationMessage(), c.message == "{checking}" ? checking + path : c.message);
    if (c.dates) {
      EXPECT_EQ(first, c.dates->first) << first.Format();
      EXPECT_EQ(last, c.dates->second) << last.Format();
    }
  }
}

TEST(RunFileChecks, PathsThatGiveNoFile) {
  TempDir dir;
  CRun run;
  // A passing check first leaves a known message, so the lines after it can tell whether the empty
  // paths change it.
  ASSERT_TRUE(run.CheckAdjFile(dir.Write("a.adj", "1 1\n")));
  const std::string before = ValidationMessage();
  OleDateTime first(2000, 1, 1, 0, 0, 0), last = first;
  EXPECT_FALSE(run.CheckFmsFile(""));
  EXPECT_FALSE(run.CheckWtrFile("", first, last));
  EXPECT_EQ(ValidationMessage(), before);  // an empty path leaves the message alone
  // A missing file does report, with its path and a line end, and the dates handed in keep their
  // values.
  const std::string missing = dir.File("none.wnd");
  EXPECT_FALSE(run.CheckWndFile(missing, first, last));
  EXPECT_EQ(ValidationMessage(), "Can't open " + missing + "\n");
  EXPECT_EQ(first, OleDateTime(2000, 1, 1, 0, 0, 0));
}

// Every reader of the line formats, given 50 MB without a line end (one number, or numbers no
// record can hold side by side), finishes in under a second: the line reader once looked for
// the line end from the line's start for every piece, which took minutes.
TEST(RunFileChecks, FiftyMegabytesWithoutALineEndAreReadInUnderASecond) {
  // Each reader is given two 50 MB texts in turn: one unbroken run of the digit 7, and "-1 "
  // repeated.
  TempDir dir;
  // Collects the messages the readers raise while the test runs.
  platform::ScopedRecordingMessages messages;
  std::string spaced;
  // Reserving the full size keeps the repeated appends from reallocating.
  spaced.reserve(50u << 20);
  while (spaced.size() < (50u << 20)) spaced += "-1 ";
  const std::string texts[] = {std::string(50u << 20, '7'), spaced};
  // Good one-day partner files, so each conversion reads one long file and one short one.
  dir.Write("day.wtr", kDay);
  dir.Write("day.wnd", "6 1 1300 5 90 0\n");
  for (const std::string& text : texts) {
    // Both texts are written to the same file name, the second replacing the first.
    const std::string path = dir.Write("long", text);
    // A fresh CRun per text, so the inputs the run lambdas set start over for the next text.
    CRun run;
    OleDateTime first, last;
    std::vector<WindSample> samples;
    int units = 0;
    const std::pair<const char*, std::function<void()>> readers[] = {
        {"fms check", [&] { run.CheckFmsFile(path); }},
        {"fmd check", [&] { run.CheckFmdFile(path); }},
        {"adj check", [&] { run.CheckAdjFile(path); }},
        {"wtr check", [&] { run.CheckWtrFile(path, first, last); }},
        {"wnd check", [&] { run.CheckWndFile(path, first, last); }},
        {"wind file of a run",
         [&] {
           // ReadRawsFile reads windFile when useWeatherStream is false and weatherStreamFile when
           // it is true, so each of the two entries sets both.
           run.inputs.useWeatherStream = false;
           run.inputs.windFile = path;
           run.ReadRawsFile(samples, units);
         }},
        {"stream of a run",
         [&] {
           run.inputs.useWeatherStream = true;
           run.inputs.weatherStreamFile = path;
           run.ReadRawsFile(samples, units);
         }},
        {"stream editor", [&] { CWxStream().Read(path); }},
        {"stream import", [&] { WxsImportText(text); }},
        {"daily files conversion, long .wtr",
         [&] { ConvertWtrWndToWxs(path, dir.File("day.wnd"), dir.File("out.wxs")); }},
        {"daily files conversion, long .wnd",
         [&] { ConvertWtrWndToWxs(dir.File("day.wtr"), path, dir.File("out.wxs")); }},
    };
    // Only the time is tested; what each reader returns or reports is ignored.
    for (const auto& [name, read] : readers) {
      SCOPED_TRACE(std::string(name) + (text[0] == '-' ? ", spaced" : ", one number"));
      // The better of two reads, so that a busy machine's moment does not count.
      auto best = test_support::ProcessorClock::duration::max();
      // A second read is made only if the first took a second or more, and the shorter of the two
      // is kept.
      for (int attempt = 0; attempt < 2 && best >= std::chrono::seconds(1); ++attempt) {
        const auto started = test_support::ProcessorClock::now();
        read();
        best = std::min(best, test_support::ProcessorClock::now() - started);
      }
      EXPECT_LT(best, std::chrono::seconds(1));
    }
  }
}

TEST(RunLaunchChecks, FuelMoisturesAndCustomFuelsAgainstTheArea) {
  TempDir dir;
  FakeHost host;
  // Of these, 150 and 151 are the ones the custom-fuel checks below report as custom, and 95 is
  // left out of the moisture comparison.
  host.fuelModels = {1, 2, 95, 101, 150, 151};
  CRun run;
  run.host = &host;
  platform::ScopedRecordingMessages messages;

  // Every record passes (or there is none): 0; no file: -1 without a message.
  EXPECT_EQ(run.CheckFuelMoistures(), -1);
  run.inputs.fuelMoistureFile = dir.Write("a.fms", "1 5 6 7 80 100\n2 5 6 7 80 100\n");
  EXPECT_EQ(run.CheckFuelMoistures(), 0);
  EXPECT_TRUE(messages.Texts().empty());
  // A negative moisture and a model of 257 each make the check return -1 with one message,
  // recorded in the order the two files were checked.
  run.inputs.fuelMoistureFile = dir.Write("b.fms", "1 5 6 7 80 100\n2 5 6 -7 80 100\n");
  EXPECT_EQ(run.CheckFuelMoistures(), -1);
  run.inputs.fuelMoistureFile = dir.Write("c.fms", "1 5 6 7 80 100\n257 5 6 7 80 100\n");
  EXPECT_EQ(run.CheckFuelMoistures(), -1);
  EXPECT_EQ(messages.Texts(),
            (std::vector<std::string>{
                "Correct Before Proceeding\nError: Fuel Moisture <=0",
                "Correct Fuel Moisture File Before Proceeding\nError: Model Number>256"}));
  messages.Clear();

  // Landscape models 1, 2, 101, 150 and 151 (95 is non-burnable) against the FMS records.
  const std::string lacking =
      "Error! The following fuel models from the landscape do not have \nfuel moistures "
      "defined in the selected Fuel Moisture file.\nPlease edit this file or select an "
      "appropriate file.\nFuel Models lacking moistures: ";
  // The blank line is skipped; with records only for 1 and 2, the check lists 101, 150 and 151,
  // comma-separated, in a single message.
  run.inputs.fuelMoistureFile = dir.Write("d.fms", "1 5 6 7 80 100\n\n2 5 6 7 80 100\n");
  EXPECT_FALSE(run.CheckLandscapeFuelMoistures());
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{lacking + "101,150,151"});
  // A record for model 0 lets the check pass although 2, 101, 150 and 151 have no record of their
  // own.
  run.inputs.fuelMoistureFile = dir.Write("e.fms", "1 5 6 7 80 100\n0 5 6 7 80 100\n");
  EXPECT_TRUE(run.CheckLandscapeFuelMoistures());
  messages.Clear();

  // Custom models 150 and 151 need an FMD file that defines both.
  EXPECT_FALSE(run.CheckCustomFuelModels());
  run.inputs.customFuelsFile = dir.File("none.fmd");
  EXPECT_FALSE(run.CheckCustomFuelModels());
  // This file defines only 150, so 151 is reported missing.
  run.inputs.customFuelsFile = dir.Write("a.fmd", "metric\n150 1 0 0 0 0 66 66 66 30 25 1 1\n");
  EXPECT_FALSE(run.CheckCustomFuelModels());
  // Only the leading model numbers count here: lines with nothing valid after them still define
  // 150 and 151.
  run.inputs.customFuelsFile = dir.Write("b.fmd", "150 x\n151 y\n");
  EXPECT_TRUE(run.CheckCustomFuelModels());
  EXPECT_EQ(messages.Texts(),
            (std::vector<std::string>{
                "Error! Custom fuels found in landscape, need custom fuels definition file.\n"
                "Custom fuels found: 150, 151",
                "Error opening " + dir.File("none.fmd"),
                "Error, custom fuels found in landscape missing from custom fuels file.\n"
                "Missing fuels: 151"}));
  // customFuelsFile still names the file of 150 and 151, yet none of 1, 91 and 204 is reported as
  // a missing custom fuel, so the check passes.
  host.fuelModels = {1, 91, 204};
  EXPECT_TRUE(run.CheckCustomFuelModels());
}

TEST(RunWindReader, SamplesInSimulationMinutes) {
  TempDir dir;
  CRun run;
  // This burn period puts the simulation start at 10 August, 13:00, so 14:30 that day gives 90
  // minutes.
  run.embrith.burnPeriods = {{8, 10, 13, 18}};
  EXPECT_DOUBLE_EQ(run.MinutesFromSimulationStart(8, 10, 14, 30), 90.0);
  // A January date counts as the following year, so it lies after 31 December.
  EXPECT_GT(run.MinutesFromSimulationStart(1, 5, 8, 0), run.MinutesFromSimulationStart(12, 31, 23, 0));

  // A wind file running into the next year, read out of order.
  run.inputs.windFile = dir.Write("w.wnd", "METRIC\n8 10 1430 10 90 0\n12 31 2300 12 180 0\n"
                                           "8 10 1330 8 45 0\n1 5 800 20 270 0\n");
  std::vector<WindSample> samples;
  int units = 0;
  // The METRIC line makes units 1; the English stream below gives 0.
  run.ReadRawsFile(samples, units);
  EXPECT_EQ(units, 1);
  // Samples come back sorted by time: 13:30 first at 30 minutes, 14:30 second, and the January
  // record last with its own speed and direction.
  ASSERT_EQ(samples.size(), 4u);
  EXPECT_DOUBLE_EQ(samples[0].time, 30.0);
  EXPECT_DOUBLE_EQ(samples[1].time, 90.0);
  EXPECT_DOUBLE_EQ(samples[3].speed, 20.0);
  EXPECT_DOUBLE_EQ(samples[3].direction, 270.0);

  // A weather stream: records of a later year move on by a year.
  run.inputs.useWeatherStream = true;
  // Stream records carry their own year, and 2012 is one year past the first record's 2011, so 10
  // August 14:00 is 60 minutes plus 525600, one 365-day year of minutes.
  run.inputs.weatherStreamFile =
      dir.Write("s.wxs", "RAWS_UNITS: English\nRAWS: 2\n2011 12 31 2300 1 2 0 5 6 7\n"
                         "2012 8 10 1400 1 2 0 9 10 11\n");
  run.ReadRawsFile(samples, units);
  EXPECT_EQ(units, 0);
  ASSERT_EQ(samples.size(), 2u);
  // The 2011 record matches the month-day call with no year given.
  EXPECT_DOUBLE_EQ(samples[0].time, run.MinutesFromSimulationStart(12, 31, 23, 0));
  EXPECT_DOUBLE_EQ(samples[1].time, 60.0 + 525600.0);
  EXPECT_DOUBLE_EQ(samples[1].speed, 9.0);
}
