/*
 * Exercises three helpers through GoogleTest: composing and opening help-page addresses, the
 * seeded uniform random generator, and table-driven reading of TinyXML attributes together with
 * the nesting-depth check in front of the parser. The help tests send opened addresses to
 * platform::ScopedRecordingShell, and the XML tests send warnings to
 * platform::ScopedRecordingMessages. Each expectation therefore compares the exact recorded
 * strings, and the recorders capture only while they are in scope.
 */
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "app/help.h"
#include "app/random.h"
#include "app/xml_attributes.h"
#include "platform/messages.h"
#include "platform/services.h"
#include "platform/test_folder.h"

namespace fs = std::filesystem;

// Topics with no page of their own (zero, negative, 56, 1000) give the bare base. Several topics
// share one page, so 4 and 15 produce the same address.
TEST(Help, TopicAddresses) {
  const std::string base = "https://h/";
  struct Case { int topic; std::string address; };
  const Case cases[] = {
      {0, base}, {-1, base}, {56, base}, {1000, base},
      {1, base + "DisplayCMDs/RH_Options_Menu.htm#EditPreferences"},
      {4, base + "EMBRITH/EMBRITH_Wx_Inputs.htm"},
      {15, base + "EMBRITH/EMBRITH_Wx_Inputs.htm"},
      {19, base + "Tutorial/TU_Load_LCP_and_Themes.htm"},
      {55, base + "FileTypes/Weather_Stream_File.htm#Using_the_Custom_Weather_Stream_File_Editor"},
  };
  // Streaming the topic number makes a failing case identify itself.
  for (const auto& c : cases) EXPECT_EQ(ComposeHelpAddress(base, c.topic), c.address) << c.topic;
  // Topic numbers that lead to the same page must resolve to identical paths.
  EXPECT_EQ(GetHelpTopicPath(27), GetHelpTopicPath(39));
  EXPECT_EQ(GetHelpTopicPath(45), GetHelpTopicPath(53));
  // A long base is never cut short.
  std::string longBase(2000, 'x');
  EXPECT_EQ(ComposeHelpAddress(longBase, 2), longBase + "DisplayCMDs/RH_View_Menu.htm#3D");
  // The expected addresses are the base with the topic path appended directly, so the built-in
  // base must end in a slash for the result to be well formed.
  EXPECT_EQ(std::string(kBuiltInHelpBase).back(), '/');
}

// ReadHelpBaseFile keeps only the first line, without its CR LF. It gives nullopt when that line
// is empty or when the file is empty or absent.
TEST(Help, BaseFileAndOpening) {
  TestFolder folder;
  const fs::path& dir = folder.Path();
  // Each call overwrites the same file in binary mode, so the CR LF bytes reach the reader
  // unchanged.
  auto write = [&](const std::string& bytes) {
    std::ofstream(dir / "OnlineHelpURL.txt", std::ios::binary) << bytes;
    return ReadHelpBaseFile((dir / "OnlineHelpURL.txt").string());
  };
  EXPECT_EQ(write("https://mirror/help/\r\nsecond line\r\n"), std::optional<std::string>("https://mirror/help/"));
  EXPECT_EQ(write("https://mirror/help/"), std::optional<std::string>("https://mirror/help/"));
  // A blank first line is refused even though a usable address follows it.
  EXPECT_EQ(write("\r\nhttps://x/\r\n"), std::nullopt);
  EXPECT_EQ(write(""), std::nullopt);
  EXPECT_EQ(ReadHelpBaseFile((dir / "missing.txt").string()), std::nullopt);

  // While the recording shell is alive, opened addresses are captured with a url: prefix instead
  // of being launched.
  platform::ScopedRecordingShell shell;
  OpenHelpAddress(ComposeHelpAddress("/opt/help/", 12));
  OpenHelpAddress("https://h/");
  EXPECT_EQ(shell.Opened(), (std::vector<std::string>{"url:file:///opt/help/FileTypes/PU_Weather_File.htm",
                                                      "url:https://h/"}));
}

// SetSeed(-1) must reproduce one exact stream, and seeds 0 and -1 must give identical draws.
TEST(Random, FixedSeedGivesTheFixedSequence) {
  CRandom r;
  r.SetSeed(-1);
  // Reference values from an independent implementation of the same generator.
  const double expected[] = {0.2853808990946861, 0.2533581892659171, 0.09346853100919404, 0.6084968907396475,
                             0.90342026007861};
  // EXPECT_DOUBLE_EQ allows a few units of difference in the last place, so the values match up to
  // rounding.
  for (double e : expected) EXPECT_DOUBLE_EQ(r.GetUniform(), e);
  // 40 table steps and 5 draws: the first generator's state is 40014^45 mod 2147483563.
  EXPECT_EQ(r.GetSeed(), 1776642162);

  // A zero seed yields the same stream as -1, compared over ten draws.
  CRandom zero, minusOne;
  zero.SetSeed(0);
  minusOne.SetSeed(-1);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(zero.GetUniform(), minusOne.GetUniform());
}

// NextCombined advances the seed word it is handed by reference, but the shuffle table belongs to
// the CRandom object. Two generators fed equal words therefore diverge once one of them is stepped
// with another word.
TEST(Random, SeedWordsShareTheTableAndStayInRange) {
  CRandom a, b;
  std::int32_t s1 = -7, s2 = -7, other = -3;
  a.NextCombined(s1);
  b.NextCombined(s2);
  a.NextCombined(other);  // disturbs a's table
  EXPECT_NE(a.NextCombined(s1), b.NextCombined(s2));

  // Without an explicit seed, the generator holds a negative clock-derived seed between -10000 and
  // -1, and the first draw builds its table.
  CRandom c;  // clock seeded: the first draw initialises
  EXPECT_LT(c.GetSeed(), 0);
  EXPECT_GE(c.GetSeed(), -10000);
  // Over 100000 draws every value must stay above zero and at most 0.99999988. ASSERT stops at the
  // first bad draw instead of repeating the failure.
  for (int i = 0; i < 100000; ++i) {
    double v = c.GetUniform();
    ASSERT_GT(v, 0.0);
    ASSERT_LE(v, 0.99999988);
  }
}

namespace {

// Owns the TiXmlDocument, so the root element pointer returned by Parse stays valid for as long as
// the fixture lives.
struct XmlFixture {
  TiXmlDocument doc;
  const TiXmlElement* Parse(const char* xml) {
    doc.Parse(xml);
    return doc.RootElement();
  }
};

}  // namespace

// One element carries good, partly numeric, malformed, miscased and unlisted attributes. The table
// also lists a required attribute and an optional one that the element lacks.
TEST(XmlAttributes, ConvertsKnownAndReportsTheRest) {
  platform::ScopedRecordingMessages messages;
  XmlFixture x;
  const TiXmlElement* e = x.Parse(
      "<Rule Name='Thin stands' Count='12abc' Ratio='1e3' Flag='True' Bad='x1' count='3' Extra='1'/>");
  std::string name = "default";
  int count = -1, bad = 7, need = 5;
  double ratio = 0;
  bool flag = false;
  const char* raw = nullptr;
  // The table ends at the entry whose name is null. The fourth field marks an attribute as
  // required: Needed is reported when absent, Optional is not.
  const XmlAttributeSpec table[] = {
      {"Name", XmlText, &name, true, 0},      {"Count", XmlInt16, &count, true, 0},
      {"Ratio", XmlDouble, &ratio, false, 0}, {"Flag", XmlBool, &flag, false, 0},
      {"Bad", XmlInt16, &bad, true, 0},       {"Extra", XmlConstText, &raw, false, 0},
      {"Needed", XmlInt16, &need, true, 0},   {"Optional", XmlDouble, &ratio, false, 0},
      {nullptr, 0, nullptr, false, 0},
  };
  // The read still reports success even though three problems are reported.
  EXPECT_TRUE(ReadXmlAttributes(e, table, "rules.xml"));
  EXPECT_EQ(name, "Thin stands");
  // Count='12abc' yields 12: the leading digits are taken and the trailing letters are dropped
  // without any message.
  EXPECT_EQ(count, 12);
  EXPECT_EQ(ratio, 1000.0);
  EXPECT_TRUE(flag);
  // A value that does not parse leaves the target at its prior value, 7, and produces a message.
  EXPECT_EQ(bad, 7);
  // XmlConstText fills a const char* rather than a std::string.
  EXPECT_STREQ(raw, "1");
  // Needed is absent, so its default of 5 survives.
  EXPECT_EQ(need, 5);
  // The bad value and the unknown name come first, in the order they appear on the element, and
  // the missing required attribute comes last. The lowercase count shows that names match
  // case-sensitively.
  EXPECT_EQ(messages.Texts(),
            (std::vector<std::string>{
                "Error reading attribute Bad value='x1' when parsing XML element <Rule> in file rules.xml.  "
                "This attribute will be ignored",
                "The attribute 'count' referenced by element <Rule> in Xml input file rules.xml is not recognized "
                "and will be ignored",
                "Error: Xml element <Rule> is missing required attribute Needed when parsing file rules.xml.  "
                "This attribute will be ignored",
            }));
}

// Missing required attributes are reported in table order, B before A. An empty table reports
// every attribute on the element as unknown.
TEST(XmlAttributes, EmptyElementAndEmptyTable) {
  platform::ScopedRecordingMessages messages;
  XmlFixture x;
  int a = 0, b = 0;
  const XmlAttributeSpec table[] = {
      {"B", XmlInt32, &b, true, 0}, {"A", XmlInt32, &a, true, 0}, {nullptr, 0, nullptr, false, 0}};
  ReadXmlAttributes(x.Parse("<Clause/>"), table, "f.xml");
  ASSERT_EQ(messages.Texts().size(), 2u);
  EXPECT_NE(messages.Texts()[0].find("required attribute B"), std::string::npos);
  EXPECT_NE(messages.Texts()[1].find("required attribute A"), std::string::npos);
  // Clearing the recorder lets the second half count only its own messages.
  messages.Clear();
  const XmlAttributeSpec empty[] = {{nullptr, 0, nullptr, false, 0}};
  XmlFixture y;
  // P and Q are both unrecognised, giving exactly two messages.
  ReadXmlAttributes(y.Parse("<Clause P='1' Q='2'/>"), empty, "f.xml");
  EXPECT_EQ(messages.Texts().size(), 2u);
}

// The parser recurses once per level, so deep texts are refused before it sees them; what
// only looks deep (inside comments, character data or quoted values) is parsed as usual.
TEST(XmlAttributes, TextsNestedTooDeepAreRefusedBeforeParsing) {
  // Builds n copies of s. The deep cases use 100000 levels, far past the limit.
  auto repeat = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  // Each case pairs a text with the line part expected in the refusal, or with null when the text
  // must parse.
  const struct {
    const char* name;
    std::string text;
    const char* refusal;  // the reason's line part, or null when the text parses
  } cases[] = {
      {"100,000 open elements", repeat("<a>", 100000), "(line 1)"},
      {"end tags hidden in values", "<r>\n\n" + repeat("<a x=\"</a>\">", 100000), "(line 3)"},
      {"a quote in what is no element", "<r>< \" >" + repeat("<a>", 100000) + "\"", "(line 1)"},
      {"deepest allowed", repeat("<a>", kMaxXmlDepth) + repeat("</a>", kMaxXmlDepth), nullptr},
      {"one level more", repeat("<a>", kMaxXmlDepth + 1) + repeat("</a>", kMaxXmlDepth + 1), "(line 1)"},
      {"many empty siblings", "<r>" + repeat("<a x='/'/>", 100000) + "</r>", nullptr},
      {"depth in a comment", "<r><!--" + repeat("<a>", 100000) + "--></r>", nullptr},
      {"depth in character data", "<r><![CDATA[" + repeat("<a>", 100000) + "]]></r>", nullptr},
      {"depth in a value", "<r x='" + repeat("<a>", 100000) + "'/>", nullptr},
  };
  // SCOPED_TRACE tags each failure with the case name, because all cases share the same
  // assertions.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TiXmlDocument doc;
    std::string tooDeep;
    const bool parsed = ParseXmlText(doc, c.text, tooDeep);
    if (!c.refusal) {
      // On an unexpected refusal, both TinyXML's error text and the depth reason are printed.
      EXPECT_TRUE(parsed) << doc.ErrorDesc() << tooDeep;
      continue;
    }
    EXPECT_FALSE(parsed);
    // The fixed text names 256 levels, so it has to agree with kMaxXmlDepth: exactly kMaxXmlDepth
    // levels parse and one more is refused.
    EXPECT_EQ(tooDeep, "its elements are nested more than 256 levels deep " + std::string(c.refusal));
  }
}
