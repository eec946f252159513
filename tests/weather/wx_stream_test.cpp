/*
 * Exercises CWxStream: parsing .wxs text into header fields and records, the three writers and
 * their layouts, and the record checks with their messages and indexes. FromText sets units before
 * ReadText, so a test can start a stream as metric and see whether header lines change it. Check
 * turns the result of CheckRecords into an empty string on success or the message otherwise, and
 * hands back the index. Hourly builds one record per whole hour of an August 2024 day with the
 * same readings, giving valid, sequential input for bad records to follow.
 */
#include "weather/wx_stream.h"

#include <gtest/gtest.h>

#include "temp_dir.h"

using platform::OleDateTime;

namespace {

std::string Hourly(int fromHour, int toHour, int day = 7) {
  std::string s;
  for (int h = fromHour; h <= toHour; ++h)
    s += "2024 8 " + std::to_string(day) + " " + std::to_string(h * 100) + " 70 40 0.00 5 180 10\n";
  return s;
}

CWxStream FromText(const std::string& text, int units = 0) {
  CWxStream s;
  s.units = units;
  s.ReadText(text);
  return s;
}

std::string Check(const CWxStream& s, int* index = nullptr) {
  std::string msg;
  int i = s.CheckRecords(msg);
  if (index) *index = i;
  // CheckRecords returns a negative index when every record passes, and the message is then
  // discarded so cases compare against an empty string.
  return i < 0 ? "" : msg;
}

}  // namespace

TEST(WxStreamFile, EachWriterLayoutRoundTripsByteForByte) {
  TempDir dir;
  const std::string source =
      "RAWS_ELEVATION: 1200\nRAWS_UNITS: Metric\nRAWS: 3\n"
      "2024 2 29 0 -5 90 0.25 12 270 100\n2024 2 29 130 -4 88 1.5 3 0 0\n"
      "2024 2 29 230 -3 85 12.75 0 360 50\n";

  // Editor layout: read, save, read, save.
  CWxStream a = FromText(source);
  ASSERT_EQ(a.records.size(), 3u);
  ASSERT_TRUE(WriteWxsEditorLayout(a, dir.File("e1.wxs")));
  CWxStream b;
  // Reading the editor output and saving it again must give the same bytes.
  ASSERT_EQ(b.Read(dir.File("e1.wxs")), 3);
  ASSERT_TRUE(WriteWxsEditorLayout(b, dir.File("e2.wxs")));
  const std::string e1 = TempDir::Read(dir.File("e1.wxs"));
  EXPECT_EQ(e1, TempDir::Read(dir.File("e2.wxs")));
  // The editor layout puts units before elevation, keeps the source's capital in Metric, and adds
  // a column heading line.
  EXPECT_EQ(e1.substr(0, e1.find("2024")),
            "RAWS_UNITS: Metric\nRAWS_ELEVATION: 1200\nRAWS: 3\n"
            "Year  Mth  Day   Time    Temp     RH  HrlyPcp  WindSpd WindDir CloudCov\n");
  // Fields are tab-separated, the time is padded to four digits, numbers are right-aligned, and
  // precipitation has two decimals.
  EXPECT_NE(e1.find("2024 \t2 \t29 \t0130 \t  -4 \t  88   1.50 \t   3 \t   0 \t   0\n"),
            std::string::npos);

  // Conversion layout.
  const std::string c1 = WxsConversionText(a);
  // The conversion layout writes units in lower case, times without padding and precipitation with
  // three decimals, and its own output reads back to the same text.
  EXPECT_EQ(c1.substr(0, c1.find("2024")), "RAWS_ELEVATION: 1200\nRAWS_UNITS: metric\nRAWS: 3\n");
  EXPECT_NE(c1.find("2024 2 29 0 -5 90 0.250 12 270 100\n2024 2 29 130 "), std::string::npos);
  EXPECT_EQ(WxsConversionText(FromText(c1)), c1);

  // Import layout keeps the source lines and fills in a missing units line.
  const std::string i1 = WxsImportText("RAWS_ELEVATION: 7\n2024 1 1 100 1 2 0.5 3 4 5 junk\n");
  // A units line is inserted after the elevation line and a count line follows; the trailing
  // "junk" stays because the source lines are copied as they are.
  EXPECT_EQ(i1, "RAWS_ELEVATION: 7\nRAWS_UNITS: English\nRAWS: 1\n2024 1 1 100 1 2 0.5 3 4 5 junk\n");
  EXPECT_EQ(WxsImportText(i1), i1);
  EXPECT_EQ(WxsImportText(source), source);
  // A line longer than a record's line gives its first piece only: what runs on is no record.
  const std::string runOn = "2024 1 1 100 1 2 0.5 3 4 5" + std::string(200, ' ') + "2024 1 1 200 1 2 0.5 3 4 5\n";
  // The run-on line exceeds 200 characters: only its first piece parses, the rest is not a record,
  // so together with the 300 line there are 2 records.
  const std::string i2 = WxsImportText(runOn + "2024 1 1 300 1 2 0.5 3 4 5\n");
  EXPECT_NE(i2.find("RAWS: 2\n2024 1 1 100 "), std::string::npos) << i2;
  EXPECT_NE(i2.find("\n2024 1 1 300 1 2 0.5 3 4 5\n"), std::string::npos) << i2;
  EXPECT_EQ(FromText(runOn + "2024 1 1 300 1 2 0.5 3 4 5\n").records.size(), 2u);
}

TEST(WxStreamFile, ReaderHeaderLinesAndRecordLines) {
  // Units: only a "metric" word switches to Metric; English never switches back.
  EXPECT_EQ(FromText("RAWS_UNITS: METRIC\n").units, 1);
  EXPECT_EQ(FromText("raws_units: metric\n").units, 1);
  // A stream that is already metric stays metric when the file says English.
  EXPECT_EQ(FromText("RAWS_UNITS: English\n", 1).units, 1);
  EXPECT_EQ(FromText("").units, 0);

  // The elevation line needs a blank after its colon; the search goes on past one that has none.
  CWxStream e = FromText("RAWS_ELEVATION:12\nRAWS_ELEVATION: 34\n");
  EXPECT_TRUE(e.elevationRead);
  EXPECT_EQ(e.elevation, 34);
  // A count line alone does not mark the elevation as read.
  EXPECT_FALSE(FromText("RAWS: 0\n").elevationRead);

  CWxStream s = FromText(
      "2024 8 7 830 1 2 0.1 3 4 5\n"
      "2024 8 7 0930 1 2 0.1 3 4 5 99\n"   // eleventh number ignored
      "2024 8 7 1030 1.5 2 0.1 3 4 5\n"    // decimal temperature: not a record
      "2024 8 7 2400 1 2 0.1 3 4 5\n"      // a record with an invalid date
      "2024 4 31 1000 1 2 0.1 3 4 5\n");
  // Five lines give four records: the decimal temperature line is dropped, while the 2400 and 31
  // April lines are kept with invalid dates for the checks to report.
  ASSERT_EQ(s.records.size(), 4u);
  // A three-digit time such as 830 reads as 08:30.
  EXPECT_EQ(s.records[0].date.GetHour(), 8);
  EXPECT_EQ(s.records[0].date.GetMinute(), 30);
  EXPECT_TRUE(s.records[1].date == OleDateTime(2024, 8, 7, 9, 30, 0));
  EXPECT_FALSE(s.records[2].date.IsValid());
  EXPECT_FALSE(s.records[3].date.IsValid());

  // Reading into the same stream appends.
  TempDir dir;
  const std::string path = dir.Write("s.wxs", Hourly(0, 2));
  CWxStream twice;
  // Read returns the stream's total record count, so a second read of the same three records gives
  // 6.
  EXPECT_EQ(twice.Read(path), 3);
  EXPECT_EQ(twice.Read(path), 6);
  int index = 0;
  // The repeated 00:00 at the join is reported with 1-based record numbers 3 and 4, while the
  // index is 0-based and names the second of the pair.
  EXPECT_NE(Check(twice, &index).find("records 3 and 4 are non-sequential"), std::string::npos);
  EXPECT_EQ(index, 3);
  // A missing file gives −1 and leaves the records alone.
  EXPECT_EQ(twice.Read(dir.File("missing.wxs")), -1);
  EXPECT_EQ(twice.records.size(), 6u);
}

TEST(WxStreamChecks, MessagesAndIndexes) {
  struct Case {
    const char* name;
    std::string text;
    int units;
    int index;
    std::string message;
  };
  const std::string good = "2024 8 7 1000 70 40 0.00 5 180 10\n";
  // Indexes are 0-based and point at the failing record, or the later of a pair, while messages
  // count from 1; a gap of 3:59 passes and exactly 4:00 is the first that fails; English
  // precipitation may reach 6.0 and Metric 152.4.
  const Case cases[] = {
      {"empty", "RAWS: 0\n", 0, 0, "No Records in WXS"},
      {"gap of 3:59 passes", good + "2024 8 7 1359 70 40 0 5 180 10\n", 0, -1, ""},
      {"gap of 4 hours", good + "2024 8 7 1400 70 40 0 5 180 10\n", 0, 1,
       "Error, records 1 and 2 exceed 3 hours span\n 2024 8 7 : 1000 - 2024 8 7 : 1400 "},
      {"same time", good + good, 0, 1,
       "Error, records 1 and 2 are non-sequential\n 2024 8 7 : 1000 - 2024 8 7 : 1000"},
      {"hhmm 2400", good + "2024 8 7 2400 70 40 0 5 180 10\n", 0, 1,
       "Error, record 2, date or time is invalid"},
      {"31 April", "2024 4 31 1000 70 40 0 5 180 10\n", 0, 0,
       "Error, record 1, date or time is invalid"},
      {"humidity -1 in record 5", Hourly(0, 3) + "2024 8 7 400 70 -1 0 5 180 10\n", 0, 4,
       "Error, record 5, RH -1 is invalid"},
      {"temperature checked before wind",
       "2024 8 7 0 70 40 0 5 180 10\n2024 8 7 100 70 40 0 100 180 10\n"
       "2024 8 7 200 151 40 0 5 180 10\n",
       0, 2, "Error, record 3, temperature 151 is invalid"},
      {"temperature -101", "2024 8 7 0 -101 40 0 5 180 10\n", 0, 0,
       "Error, record 1, temperature -101 is invalid"},
      {"precipitation 6 English", "2024 8 7 0 70 40 6.0 5 180 10\n", 0, -1, ""},
      {"precipitation 6.001 English", "2024 8 7 0 70 40 6.001 5 180 10\n", 0, 0,
       "Error, record 1, Precipiation 6.001 is invalid"},
      {"precipitation 152.4 Metric", "2024 8 7 0 20 40 152.4 5 180 10\n", 1, -1, ""},
      // In its own unit: 88 is a hot day in Fahrenheit and no day at all in Celsius.
      {"88 English", "2024 8 7 0 88 40 0 5 180 10\n", 0, -1, ""},
      {"88 Metric", "2024 8 7 0 88 40 0 5 180 10\n", 1, 0, "Error, record 1, temperature 88 is invalid"},
      {"direction 361", "2024 8 7 0 70 40 0 5 361 10\n", 0, 0,
       "Error, record 1, Wind Direction 361 is invalid"},
      {"cloud -1", "2024 8 7 0 70 40 0 5 360 -1\n", 0, 0,
       "Error, record 1, Cloud Cover -1 is invalid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int index = 0;
    EXPECT_EQ(Check(FromText(c.text, c.units), &index), c.message);
    EXPECT_EQ(index, c.index);
  }
}

TEST(WxStreamChecks, ValidateGivesFirstAndLastDates) {
  OleDateTime first, last;
  std::string msg = "old";
  CWxStream s = FromText(Hourly(5, 9));
  // On success, Validate clears the message and gives the dates of the first and last records.
  ASSERT_TRUE(s.Validate(first, last, msg));
  EXPECT_EQ(msg, "");
  EXPECT_TRUE(first == OleDateTime(2024, 8, 7, 5, 0, 0));
  EXPECT_TRUE(last == OleDateTime(2024, 8, 7, 9, 0, 0));
  // An empty stream fails with the no-records message and leaves first invalid.
  EXPECT_FALSE(CWxStream().Validate(first, last, msg));
  EXPECT_EQ(msg, "No Records in WXS");
  EXPECT_FALSE(first.IsValid());
}
