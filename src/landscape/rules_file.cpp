/*
 * Turns a list of landscape edit rules into XML text and back again. RulesFileText writes each
 * rule as a "rule" element with tab-indented children and CR LF line ends, and every attribute
 * value passes through AppendAttribute. WriteRulesFile builds the whole text before it opens
 * anything, so a rule that cannot be written leaves the file untouched. Reading runs the other
 * way: ReadRulesFile loads the bytes, ReadRulesText parses them with TinyXML, and ReadRule fills
 * one rule and binds each clause to a theme from the caller's RuleThemes. Accepted rules are
 * appended to the caller's list and counted, while refused ones are reported through
 * platform::Tell.
 */
#include "landscape/rules_file.h"

#include <tinyxml.h>

#include <cerrno>
#include <cstring>

#include "app/layer_types.h"
#include "app/xml_attributes.h"
#include "platform/atomic_file.h"
#include "platform/messages.h"
#include "themes/theme.h"
#include "themes/vector_theme.h"

namespace landscape {

namespace {

constexpr const char* kEol = "\r\n";

// Length of the valid UTF-8 sequence at s[i], 0 when there is none.
std::size_t Utf8Length(const std::string& s, std::size_t i) {
  // Bytes are read as unsigned so that lead bytes at 0x80 and above compare correctly where char
  // is signed.
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  std::size_t n = 0;
  unsigned cp = 0;
  if (c < 0x80) return 1;
  // Lead bytes follow the UTF-8 table: C2–DF start two bytes, E0–EF three and F0–F4 four. C0, C1,
  // F5–FF and stray continuation bytes all give 0.
  if (c >= 0xC2 && c <= 0xDF) n = 2, cp = c & 0x1F;
  else if (c >= 0xE0 && c <= 0xEF) n = 3, cp = c & 0x0F;
  else if (c >= 0xF0 && c <= 0xF4) n = 4, cp = c & 0x07;
  else return 0;
  // A sequence cut off by the end of the string is not valid.
  if (i + n > s.size()) return 0;
  // Each following byte must have the form 10xxxxxx, and its low six bits extend the code point.
  // For example, C3 A9 gives (0x03 << 6) | 0x29 = 0xE9 and a length of 2.
  for (std::size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  // This refuses overlong three- and four-byte forms, code points past U+10FFFF and the UTF-16
  // surrogate range. Two-byte overlong forms never reach here because their leads C0 and C1 are
  // refused above.
  if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  // U+FFFE and U+FFFF are not XML characters.
  if (cp == 0xFFFE || cp == 0xFFFF) return 0;
  return n;
}

// An attribute value: the predefined entities for & < > ", character references for the
// blanks XML would otherwise fold, and a byte that is not UTF-8 taken as Latin-1. False when
// the text holds a control character XML cannot carry.
bool AppendAttribute(std::string& out, const std::string& text) {
  // i moves by one for an escaped or Latin-1 byte and by the sequence length for valid UTF-8, so
  // each byte is consumed once.
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '&': out += "&amp;"; ++i; continue;
      case '<': out += "&lt;"; ++i; continue;
      case '>': out += "&gt;"; ++i; continue;
      case '"': out += "&quot;"; ++i; continue;
      // Tab, LF and CR become character references because a parser turns raw blanks inside
      // attribute values into spaces, which would change the text when it is read back.
      case '\t': out += "&#9;"; ++i; continue;
      case '\n': out += "&#10;"; ++i; continue;
      case '\r': out += "&#13;"; ++i; continue;
      default: break;
    }
    // Only control bytes other than tab, LF and CR get here, and XML 1.0 cannot carry them even as
    // references. out keeps whatever was already appended, and the caller only records the
    // failure.
    if (c < 0x20) return false;
    const std::size_t n = Utf8Length(text, i);
    // A byte that starts no valid sequence is taken as the Latin-1 character of the same number
    // and written as two UTF-8 bytes, so a lone E9 becomes C3 A9.
    if (n == 0) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
      ++i;
      continue;
    }
    out.append(text, i, n);
    i += n;
  }
  return true;
}

// Appends XML lines to a string the caller owns. ok_ turns false when any attribute value cannot
// be written, and it stays false until the caller resets it.
class Writer {
 public:
  explicit Writer(std::string& out) : out_(out) {}
  // tabs, "<name", then the attributes as pairs.
  void Start(int tabs, const char* name, std::initializer_list<std::pair<const char*, std::string>> attributes) {
    // Start writes a whole opening tag on one line. For example, Start(3, "fuel", {{"id", "7"}})
    // gives three tabs, <fuel id="7"> and CR LF, and End then writes the matching closing tag on
    // its own line.
    out_.append(static_cast<std::size_t>(tabs), '\t');
    out_ += '<';
    out_ += name;
    for (const auto& [key, value] : attributes) {
      out_ += ' ';
      out_ += key;
      out_ += "=\"";
      if (!AppendAttribute(out_, value)) ok_ = false;
      out_ += '"';
    }
    out_ += '>';
    out_ += kEol;
  }
  void End(int tabs, const char* name) {
    out_.append(static_cast<std::size_t>(tabs), '\t');
    out_ += "</";
    out_ += name;
    out_ += '>';
    out_ += kEol;
  }
  void Line(const char* text) {
    out_ += text;
    out_ += kEol;
  }
  bool ok_ = true;

 private:
  std::string& out_;
};

std::string Int(int v) { return std::to_string(v); }

}  // namespace

// Fills text with the whole document and returns true. On failure it returns false, error names
// the first rule that holds an unwritable character, and text keeps the partial document.
bool RulesFileText(const LcpRuleList& rules, std::string& text, std::string& error) {
  text.clear();
  Writer w(text);
  for (const char* line : {"<?xml version='1.0' encoding='utf-8' ?>", "", "<!--",
                           "Rules for editing landscapes in Pyrvane 6", "-->", "", "<rules>"})
    w.Line(line);
  for (const auto& rulePtr : rules) {
    const CLcpRule& r = *rulePtr;
    // ok_ is reset for each rule so that a failure is pinned to the rule that caused it.
    w.ok_ = true;
    w.Start(2, "rule",
            {{"id", Int(r.targetLayer)},
             {"name", RuleLayerName(r.targetLayer)},
             {"constant", Int(r.constant ? 1 : 0)},
             {"constantValue", r.constantValue},
             {"expressionTheme", Int(r.expressionLayer)},
             {"expressionOperator", r.expressionOperator},
             {"expressionValue", r.expressionValue}});
    // The fuels and clauses wrappers are fixed lines; only the elements inside them go through
    // Start and End.
    w.Line("\t\t<fuels>");
    w.Line("");
    for (std::int32_t id : r.fuelModels) {
      w.Start(3, "fuel", {{"id", Int(id)}});
      w.End(3, "fuel");
    }
    w.Line("\t\t</fuels>");
    w.Line("");
    w.Line("\t\t<clauses>");
    for (const auto& c : r.clauses) {
      w.Start(3, "clause",
              {{"isRaster", Int(c->isRaster ? 1 : 0)}, {"rasterMin", c->minimum}, {"rasterMax", c->maximum}});
      w.Start(4, "rasterData",
              {{"themeType", Int(c->rasterLayerType)}, {"title", c->rasterTitle}, {"filePath", c->rasterFilePath}});
      w.End(4, "rasterData");
      w.Start(4, "vectorData", {{"title", c->vectorTitle}, {"filePath", c->vectorFilePath}});
      w.End(4, "vectorData");
      w.End(3, "clause");
    }
    w.Line("\t\t</clauses>");
    w.Line("\t</rule>");
    w.Line("");
    // The check comes after the whole rule is written, so one message covers a failure in any of
    // its attributes.
    if (!w.ok_) {
      error = "The rule\n" + r.description + "\nholds a control character that a rules file cannot keep.";
      return false;
    }
  }
  w.Line("</rules>");
  return true;
}

bool WriteRulesFile(const LcpRuleList& rules, const std::string& path) {
  std::string text, error;
  if (!RulesFileText(rules, text, error)) {
    platform::Tell("Error. The rules could not be saved to " + path + ".\n" + error);
    return false;
  }
  platform::AtomicFile file(path);
  // The calls run in order and stop at the first failure. An error number of 0 leaves the strerror
  // text off the message.
  if (!file.Open() || !file.Write(text) || !file.Commit()) {
    const int e = file.Error();
    platform::Tell("Error. The rules could not be saved to " + path + (e ? std::string(": ") + std::strerror(e) : std::string()) +
                   ".");
    return false;
  }
  return true;
}

namespace {

const TiXmlElement* FirstChild(const TiXmlElement* e, const char* name) {
  return e ? e->FirstChildElement(name) : nullptr;
}

// Binds the clause to the project's theme; false when the project has none.
bool BindClause(CLcpRuleClause& c, const RuleThemes& themes) {
  if (c.isRaster) {
    if (!themes.grids) return false;
    for (const auto& t : *themes.grids) {
      // Below kGenericGridLayerType the layer type alone must match. At or above it the grid's
      // source path must match as well.
      const bool match = c.rasterLayerType < kGenericGridLayerType
                             ? t->layerType == c.rasterLayerType
                             : t->layerType == c.rasterLayerType && t->sourcePath == c.rasterFilePath;
      if (match) {
        // The clause keeps a raw pointer into the theme list, so that list must outlive the rule.
        c.rasterTheme = t.get();
        return true;
      }
    }
    return false;
  }
  if (!themes.vectors) return false;
  for (const auto& t : *themes.vectors)
    if (t->sourcePath == c.vectorFilePath) {
      c.vectorTheme = t.get();
      return true;
    }
  return false;
}

// One "rule" element; null (with the reason shown) when the rule is refused.
std::unique_ptr<CLcpRule> ReadRule(const TiXmlElement* e, const std::string& fileName, const RuleThemes& themes) {
  auto rule = std::make_unique<CLcpRule>();
  std::string name;
  // The flag is written as 1 or 0; any number but 0 sets it.
  int constantNumber = 1;
  // Each entry binds an attribute name to a type and a destination, and the all-null entry ends
  // the table.
  const XmlAttributeSpec table[] = {
      {"id", XmlInt16, &rule->targetLayer, true, 0},
      {"name", XmlText, &name, true, 0},
      {"constant", XmlInt16, &constantNumber, true, 0},
      {"constantValue", XmlText, &rule->constantValue, true, 0},
      {"expressionTheme", XmlInt16, &rule->expressionLayer, true, 0},
      {"expressionOperator", XmlText, &rule->expressionOperator, true, 0},
      {"expressionValue", XmlText, &rule->expressionValue, true, 0},
      {nullptr, 0, nullptr, false, 0},
  };
  ReadXmlAttributes(e, table, fileName);
  rule->constant = constantNumber != 0;

  // A rule with no fuels element keeps an empty fuel list. Each fuel element adds one id in
  // document order, duplicates included.
  if (const TiXmlElement* fuels = FirstChild(e, "fuels"))
    for (const TiXmlElement* f = fuels->FirstChildElement("fuel"); f; f = f->NextSiblingElement("fuel")) {
      int id = 0;
      const XmlAttributeSpec fuelTable[] = {{"id", XmlInt16, &id, true, 0}, {nullptr, 0, nullptr, false, 0}};
      ReadXmlAttributes(f, fuelTable, fileName);
      rule->fuelModels.push_back(id);
    }

  // Collects the names of themes the clauses need but the project lacks, so that one message can
  // list all of them.
  std::vector<std::string> missing;
  if (const TiXmlElement* clauses = FirstChild(e, "clauses"))
    for (const TiXmlElement* c = clauses->FirstChildElement("clause"); c; c = c->NextSiblingElement("clause")) {
      auto clause = std::make_unique<CLcpRuleClause>();
      // As with constantNumber, a clause counts as raster unless the attribute reads as 0.
      int isRaster = 1;
      const XmlAttributeSpec clauseTable[] = {{"isRaster", XmlInt16, &isRaster, true, 0},
                                              {"rasterMin", XmlText, &clause->minimum, true, 0},
                                              {"rasterMax", XmlText, &clause->maximum, true, 0},
                                              {nullptr, 0, nullptr, false, 0}};
      ReadXmlAttributes(c, clauseTable, fileName);
      clause->isRaster = isRaster != 0;
      if (const TiXmlElement* raster = FirstChild(c, "rasterData")) {
        const XmlAttributeSpec rasterTable[] = {{"themeType", XmlInt16, &clause->rasterLayerType, true, 0},
                                                {"title", XmlText, &clause->rasterTitle, true, 0},
                                                {"filePath", XmlText, &clause->rasterFilePath, true, 0},
                                                {nullptr, 0, nullptr, false, 0}};
        ReadXmlAttributes(raster, rasterTable, fileName);
      }
      if (const TiXmlElement* vector = FirstChild(c, "vectorData")) {
        const XmlAttributeSpec vectorTable[] = {{"title", XmlText, &clause->vectorTitle, true, 0},
                                                {"filePath", XmlText, &clause->vectorFilePath, true, 0},
                                                {nullptr, 0, nullptr, false, 0}};
        ReadXmlAttributes(vector, vectorTable, fileName);
      }
      // An unbound clause is never kept. Its theme name goes to missing, and the rule is then
      // refused below.
      if (!BindClause(*clause, themes)) {
        missing.push_back(clause->ThemeName());
        continue;
      }
      rule->clauses.push_back(std::move(clause));
    }

  // The description is taken before the checks so that every refusal message can show the rule.
  const std::string description = rule->GetDescription();
  auto refuse = [&](const std::string& why) {
    platform::Tell("Error. The rule\n" + description + "\nin " + fileName + " was not loaded: " + why);
    return nullptr;
  };
  // The target layer must lie in [0, kLandscapeLayerCount). The expression layer is checked only
  // for rules that are not constant.
  if (rule->targetLayer < 0 || rule->targetLayer >= kLandscapeLayerCount)
    return refuse("its target layer " + std::to_string(rule->targetLayer) + " is not a landscape layer (0 to 9).");
  if (!rule->constant && (rule->expressionLayer < 0 || rule->expressionLayer >= kLandscapeLayerCount))
    return refuse("its expression layer " + std::to_string(rule->expressionLayer) +
                  " is not a landscape layer (0 to 9).");
  if (!missing.empty()) {
    std::string names;
    for (const std::string& m : missing) names += "\n" + m;
    return refuse("its clauses need themes that are not in this project:" + names);
  }
  return rule;
}

}  // namespace

// Appends accepted rules to out without clearing it and returns how many were added. A return of 0
// covers a parse error, a file with no rule and a file whose rules were all refused.
int ReadRulesText(const std::string& text, const std::string& fileName, const RuleThemes& themes, LcpRuleList& out) {
  TiXmlDocument doc;
  std::string tooDeep;
  if (!ParseXmlText(doc, text, tooDeep)) {
    // When ParseXmlText fills tooDeep, that message is shown instead of TinyXML's error text and
    // position.
    if (!tooDeep.empty()) {
      platform::Tell("Error. " + fileName + " is not a rules file: " + tooDeep + ".");
      return 0;
    }
    platform::Tell("Error. " + fileName + " is not a rules file: " + doc.ErrorDesc() + " (line " +
                   std::to_string(doc.ErrorRow()) + ", column " + std::to_string(doc.ErrorCol()) + ").");
    return 0;
  }
  const TiXmlElement* root = doc.RootElement();
  // A root with no "rule" child is reported as holding no rules. A file whose rules are all
  // refused gets one message per rule instead.
  if (!root || !root->FirstChildElement("rule")) {
    platform::Tell("Error. " + fileName + " holds no landscape edit rules.");
    return 0;
  }
  int added = 0;
  for (const TiXmlElement* e = root->FirstChildElement("rule"); e; e = e->NextSiblingElement("rule")) {
    std::unique_ptr<CLcpRule> rule = ReadRule(e, fileName, themes);
    // Rules dropped here get no message, unlike those that ReadRule refuses.
    if (!rule || RuleLayerName(rule->targetLayer).empty() || rule->description.empty()) continue;
    out.push_back(std::move(rule));
    ++added;
  }
  return added;
}

int ReadRulesFile(const std::string& path, const RuleThemes& themes, LcpRuleList& out) {
  std::string text;
  // errno is cleared first so that a stale value is not shown when ReadWholeFile fails without
  // setting it.
  errno = 0;
  if (!platform::ReadWholeFile(path, text)) {
    platform::Tell("Error. The rules file " + path + " could not be read" +
                   (errno ? std::string(": ") + std::strerror(errno) : std::string()) + ".");
    return 0;
  }
  // A NUL byte is taken as binary data, and the read stops before the XML parser sees it.
  if (text.find('\0') != std::string::npos) {
    platform::Tell("Error. " + path + " is not a rules file: it holds binary data.");
    return 0;
  }
  return ReadRulesText(text, path, themes, out);
}

}  // namespace landscape
