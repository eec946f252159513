// The rules file: round trips byte for byte, stays valid UTF-8 XML for xmllint and Python's
// ElementTree, and reports every file it cannot use.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <memory>

#include "landscape/rules_file.h"
#include "oracle.h"
#include "platform/messages.h"
#include "support/processor_clock.h"
#include "themes/theme.h"
#include "themes/vector_theme.h"

using namespace landscape_test;

namespace {

// Four grid themes of layer types 3, 4, 5 and 10, named by RuleLayerName, plus one vector theme.
// Themes() hands out pointers to the vectors, so a Project must outlive every read that binds
// clauses to its themes.
struct Project {
  std::vector<std::unique_ptr<CTheme>> grids;
  std::vector<std::unique_ptr<CVectorTheme>> vectors;
  Project() {
    for (int type : {3, 4, 5, 10}) {
      auto t = std::make_unique<CTheme>();
      t->layerType = type;
      t->name = landscape::RuleLayerName(type);
      grids.push_back(std::move(t));
    }
    // The type-10 grid gets a name and path full of XML markup characters, quotes and non-ASCII
    // text, which the writer must escape and the reader restore.
    grids.back()->name = "Zones & <Ridges> \"é\"";
    grids.back()->sourcePath = "/data/Höhen & <Zonen>/zones \"1\".tif";
    auto v = std::make_unique<CVectorTheme>();
    v->name = "Units\tA & B";
    v->sourcePath = "/data/units<1>&'2' 火.shp";
    vectors.push_back(std::move(v));
  }
  landscape::RuleThemes Themes() const { return {&grids, &vectors}; }
};

// Rule a targets layer 4 with constant 40, fuels 13 then 1 (order kept on round trip), and three
// clauses: a raster clause on grids[3] with minimum 10, a vector clause, and a landscape-layer
// clause on grids[2] with maximum 30. Rule b multiplies layer 5 by 1.5.
LcpRuleList SampleRules(Project& p) {
  LcpRuleList rules;
  auto a = std::make_unique<CLcpRule>();
  a->targetLayer = 4;
  a->constantValue = "40";
  a->fuelModels = {13, 1};
  auto c = std::make_unique<CLcpRuleClause>();
  c->rasterTheme = p.grids[3].get();
  c->rasterLayerType = 10;
  c->rasterTitle = p.grids[3]->name;
  c->rasterFilePath = p.grids[3]->sourcePath;
  c->minimum = "10";
  a->clauses.push_back(std::move(c));
  auto v = std::make_unique<CLcpRuleClause>();
  v->isRaster = false;
  v->vectorTheme = p.vectors[0].get();
  v->vectorTitle = p.vectors[0]->name;
  v->vectorFilePath = p.vectors[0]->sourcePath;
  a->clauses.push_back(std::move(v));
  // A landscape-layer clause binds by layer type whatever its title and path.
  auto h = std::make_unique<CLcpRuleClause>();
  h->rasterTheme = p.grids[2].get();
  h->rasterLayerType = 5;
  // This title and path match no theme; reading must still bind the clause to grids[2] through
  // type 5, as checked in the round-trip test.
  h->rasterTitle = "Old Height";
  h->rasterFilePath = "/moved/away.lcp";
  h->maximum = "30";
  a->clauses.push_back(std::move(h));
  // Called once the clauses are in place; the round-trip test compares the descriptions of written
  // and loaded rules.
  a->GetDescription();
  rules.push_back(std::move(a));

  auto b = std::make_unique<CLcpRule>();
  b->constant = false;
  b->targetLayer = 5;
  b->expressionLayer = 5;
  b->expressionOperator = "*";
  b->expressionValue = "1.5";
  b->GetDescription();
  rules.push_back(std::move(b));
  return rules;
}

// Runs a command and returns its standard output; a nonzero exit status from pclose fails the
// test. When popen fails the result is empty, so the caller's comparison fails instead.
std::string Shell(const std::string& cmd) {
  std::string out;
  std::FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  EXPECT_EQ(::pclose(p), 0) << cmd;
  return out;
}

// Binary mode keeps the bytes exactly as given, with no newline translation.
void WriteText(const std::string& path, const std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

}  // namespace

TEST(RulesFile, RoundTripsByteForByteAndReadsInOtherTools) {
  ScratchDir dir;
  platform::ScopedRecordingMessages messages;
  Project p;
  LcpRuleList rules = SampleRules(p);
  const std::string first = dir / "rules.xml", second = dir / "again.xml";
  ASSERT_TRUE(landscape::WriteRulesFile(rules, first));

  LcpRuleList loaded;
  loaded.push_back(std::make_unique<CLcpRule>());  // loading appends after what is there
  ASSERT_EQ(landscape::ReadRulesFile(first, p.Themes(), loaded), 2);
  // The streamed first message is evaluated only when the expectation fails, that is, when a
  // message exists.
  EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
  ASSERT_EQ(loaded.size(), 3u);
  // loaded[0] is the placeholder, so loaded rule i + 1 corresponds to written rule i.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(loaded[i + 1]->description, rules[i]->description);
  EXPECT_EQ(loaded[1]->clauses[0]->rasterTheme, p.grids[3].get());
  EXPECT_EQ(loaded[1]->clauses[1]->vectorTheme, p.vectors[0].get());
  EXPECT_EQ(loaded[1]->clauses[2]->rasterTheme, p.grids[2].get());
  EXPECT_EQ(loaded[1]->clauses[1]->vectorTitle, "Units\tA & B");
  // Without the placeholder the list matches the written rules, so a second write must reproduce
  // the first file byte for byte.
  loaded.erase(loaded.begin());
  ASSERT_TRUE(landscape::WriteRulesFile(loaded, second));
  EXPECT_EQ(FileBytes(first), FileBytes(second));

  const std::string bytes = FileBytes(first);
  // 41 bytes: the single-quoted declaration of 39 characters followed by CRLF.
  EXPECT_EQ(bytes.substr(0, 41), "<?xml version='1.0' encoding='utf-8' ?>\r\n");
  // A constant rule still carries the expression attributes, and the layout is fixed: tab
  // indentation, CRLF line ends and a blank line after the fuels tag.
  EXPECT_NE(bytes.find("\t\t<rule id=\"4\" name=\"Canopy Cover\" constant=\"1\" constantValue=\"40\" "
                       "expressionTheme=\"3\" expressionOperator=\"\" expressionValue=\"\">\r\n\t\t<fuels>\r\n\r\n"
                       "\t\t\t<fuel id=\"13\">\r\n\t\t\t</fuel>\r\n"),
            std::string::npos);
  EXPECT_TRUE(bytes.ends_with("\t</rule>\r\n\r\n</rules>\r\n"));

  // xmllint --noout prints nothing for a well-formed file; a parse error gives a nonzero exit,
  // which Shell turns into a failure.
  Shell("xmllint --noout " + first);
  // For each rule the script prints id, name and fuel ids; for each clause, isRaster, the repr of
  // the raster path and vector title, and the minimum and maximum.
  const std::string et = Shell(std::string(PV_PYTHON) + " -c \"" +
                             "import sys, xml.etree.ElementTree as E\n"
                             "r = E.parse(sys.argv[1]).getroot()\n"
                             "for rule in r.findall('rule'):\n"
                             "  print(rule.get('id'), rule.get('name'), [f.get('id') for f in rule.find('fuels')])\n"
                             "  for c in rule.find('clauses'):\n"
                             "    print(c.get('isRaster'), repr(c.find('rasterData').get('filePath')), "
                             "repr(c.find('vectorData').get('title')), c.get('rasterMin'), c.get('rasterMax'))\n"
                             "\" " +
                             first);
  // The tab printed as \t by repr shows it was written as a character reference, since parsers
  // turn a literal tab in an attribute into a space. Rule b prints [] and no clause lines, so its
  // fuels and clauses elements exist but are empty.
  EXPECT_EQ(et,
            "4 Canopy Cover ['13', '1']\n"
            "1 '/data/Höhen & <Zonen>/zones \"1\".tif' '' 10 \n"
            "0 '' 'Units\\tA & B'  \n"
            "1 '/moved/away.lcp' ''  30\n"
            "5 Stand Height []\n");
}

// Each case must return its count, leave exactly that many rules, finish within a second on the
// processor clock, and put the expected text and the file path into the first message.
TEST(RulesFile, RefusesWhatItCannotUseAndSaysSo) {
  ScratchDir dir;
  platform::ScopedRecordingMessages messages;
  Project p;
  const std::string head = "<?xml version='1.0' encoding='utf-8' ?>\n";
  auto rule = [](const std::string& id, const std::string& inner = "") {
    return "<rule id=\"" + id +
           "\" name=\"x\" constant=\"1\" constantValue=\"7\" expressionTheme=\"3\" expressionOperator=\"\" "
           "expressionValue=\"\">" +
           inner + "</rule>";
  };
  auto clause = [](const std::string& type, const std::string& path) {
    return "<clauses><clause isRaster=\"1\" rasterMin=\"1\" rasterMax=\"\"><rasterData themeType=\"" + type +
           "\" title=\"Zones\" filePath=\"" + path + "\"></rasterData><vectorData title=\"\" filePath=\"\">"
           "</vectorData></clause></clauses>";
  };
  struct Case {
    const char* name;
    std::string text;  // empty: no file at all
    int loaded;
    const char* message;  // a part of the first message
  } cases[] = {
      {"missing file", "", 0, "could not be read"},
      {"not XML", "<rules><rule", 0, "is not a rules file"},
      {"no rules", head + "<rules></rules>", 0, "holds no landscape edit rules"},
      {"other root, bare rule", head + "<list>" + rule("3") + "</list>", 1, nullptr},
      {"moved generic grid", head + "<rules>" + rule("4", clause("10", "/moved/zones.tif")) + "</rules>", 0,
       "Zones (/moved/zones.tif)"},
      {"target outside 0-9", head + "<rules>" + rule("12") + rule("4") + "</rules>", 1, "target layer 12"},
      {"unknown attribute", head + "<rules><rule id=\"3\" extra=\"1\"/></rules>", 1, "'extra'"},
      {"nested 100,000 deep", head + "<rules>" + [] {
         std::string deep;
         for (int i = 0; i < 100000; ++i) deep += "<rule>";
         return deep;
       }(), 0, "nested more than 256 levels deep"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages.Clear();
    const std::string path = dir / (std::string(c.name) + ".xml");
    // The missing-file case writes nothing, so its path does not exist.
    if (!c.text.empty()) WriteText(path, c.text);
    LcpRuleList out;
    const auto started = test_support::ProcessorClock::now();
    EXPECT_EQ(landscape::ReadRulesFile(path, p.Themes(), out), c.loaded);
    EXPECT_LT(test_support::ProcessorClock::now() - started, std::chrono::seconds(1));
    EXPECT_EQ(out.size(), static_cast<std::size_t>(c.loaded));
    if (!c.message) {
      EXPECT_TRUE(messages.Texts().empty());
      continue;
    }
    ASSERT_FALSE(messages.Texts().empty());
    EXPECT_NE(messages.Texts().front().find(c.message), std::string::npos) << messages.Texts().front();
    EXPECT_NE(messages.Texts().front().find(path), std::string::npos) << messages.Texts().front();
  }
}

TEST(RulesFile, FailedSavesKeepThePreviousFileAndStrayBytesStayValidUtf8) {
  ScratchDir dir;
  platform::ScopedRecordingMessages messages;
  Project p;
  LcpRuleList rules = SampleRules(p);
  // Lone 0xE9 bytes are not valid UTF-8 on their own.
  rules[0]->clauses[0]->rasterTitle = "Zone \xE9t\xE9";  // Latin-1 bytes
  const std::string path = dir / "kept.xml";
  ASSERT_TRUE(landscape::WriteRulesFile(rules, path));
  Shell("xmllint --noout " + path);
  // Each Latin-1 byte is written as its two-byte UTF-8 sequence, so the file stays valid for
  // xmllint.
  EXPECT_NE(FileBytes(path).find("Zone \xC3\xA9t\xC3\xA9"), std::string::npos);

  // A control character XML cannot carry, and a folder that does not exist: nothing written.
  const std::string before = FileBytes(path);
  // U+0001 is not allowed in XML 1.0, so this save must fail.
  rules[1]->constantValue = "4\x01";
  EXPECT_FALSE(landscape::WriteRulesFile(rules, path));
  EXPECT_FALSE(landscape::WriteRulesFile(rules, dir / "none/rules.xml"));
  // One message per failed save, in call order, each naming its own target path.
  ASSERT_EQ(messages.Texts().size(), 2u);
  EXPECT_NE(messages.Texts()[0].find(path), std::string::npos);
  EXPECT_NE(messages.Texts()[1].find(dir / "none/rules.xml"), std::string::npos);
  // The failed save left the earlier file untouched.
  EXPECT_EQ(FileBytes(path), before);
}
