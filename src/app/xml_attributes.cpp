/*
 * Reads a TinyXML element's attributes into variables described by a spec table, and parses XML
 * text after a depth check. Each attribute is matched by exact name against the table and written
 * through that entry's target pointer according to its type. Unknown, duplicate, malformed and
 * missing required attributes are each reported to the user and never stop the read. ParseXmlText
 * first runs a light scan that finds the line of the first element nested deeper than kMaxXmlDepth
 * and refuses the text if there is one; only then does TinyXML parse it.
 */
#include "app/xml_attributes.h"

#include <tinyxml.h>

#include <cctype>
#include <charconv>
#include <cstring>
#include <type_traits>
#include <vector>

#include "platform/messages.h"

namespace {

// "%d" and "%lf" semantics in the C locale: leading blanks, an optional sign, the number;
// what follows is ignored.
template <class T>
bool ScanNumber(const char* text, T& out) {
  while (*text && std::isspace(static_cast<unsigned char>(*text))) ++text;
  // from_chars accepts no '+', so a leading plus is skipped here. "+-5" is refused, because
  // from_chars would otherwise read it as −5.
  if (*text == '+') {
    ++text;
    if (*text == '-') return false;
  }
  const char* end = text + std::strlen(text);
  T v{};
  auto [ptr, ec] = std::from_chars(text, end, v);
  // No digits at all fails. An integer out of range fails, while a float out of range is still
  // accepted. For example, " 42abc" gives 42.
  if (ptr == text || (ec != std::errc() && !(std::is_floating_point_v<T> && ec == std::errc::result_out_of_range)))
    return false;
  out = v;
  return true;
}

}  // namespace

bool ReadXmlAttributes(const TiXmlElement* element, const XmlAttributeSpec* table, const std::string& fileName) {
  // A null element reports under an empty tag name.
  return ReadXmlAttributeTable(element, table, element ? element->Value() : "", fileName);
}

bool ReadXmlAttributeTable(const TiXmlElement* element, const XmlAttributeSpec* table, const std::string& tagName,
                           const std::string& fileName) {
  std::size_t count = 0;
  while (table && table[count].name) ++count;
  std::vector<bool> seen(count, false);
  const char* tag = tagName.c_str();
  const char* file = fileName.c_str();
  auto report = [](const std::string& text) { platform::Tell(text); };

  for (const TiXmlAttribute* a = element ? element->FirstAttribute() : nullptr; a; a = a->Next()) {
    const char* name = a->Name();
    const char* value = a->Value();
    std::size_t i = 0;
    while (i < count && std::strcmp(table[i].name, name) != 0) ++i;
    if (i == count) {
      report(std::string("The attribute '") + name + "' referenced by element <" + tag +
             "> in Xml input file " + file + " is not recognized and will be ignored");
      continue;
    }
    // The first occurrence wins; later copies are reported and skipped.
    if (seen[i]) {
      report(std::string("Warning: duplicate XML attribute '") + name + "' found reading tag <" + tag +
             "> in file " + file + " - the duplicate will be ignored");
      continue;
    }
    seen[i] = true;
    const XmlAttributeSpec& spec = table[i];
    bool ok = true;
    switch (spec.type) {
      case XmlBool:
        *static_cast<bool*>(spec.target) = value[0] == 't' || value[0] == 'T' || value[0] == '1';
        break;
      case XmlInt8:
      case XmlInt16:
      case XmlInt32:
      case XmlInt64: {
        int v;
        // All integer widths are read as int and written through an int pointer.
        if ((ok = ScanNumber(value, v))) *static_cast<int*>(spec.target) = v;
        break;
      }
      case XmlFloat: {
        double v;
        if ((ok = ScanNumber(value, v))) *static_cast<float*>(spec.target) = static_cast<float>(v);
        break;
      }
      case XmlDouble: {
        double v;
        if ((ok = ScanNumber(value, v))) *static_cast<double*>(spec.target) = v;
        break;
      }
      case XmlConstText:
      case XmlConstText2:
        *static_cast<const char**>(spec.target) = value;
        break;
      case XmlText:
      case XmlStdString:
        *static_cast<std::string*>(spec.target) = value;
        break;
      // An unknown type writes nothing and reports nothing, but it still marks the attribute as
      // seen.
      default:
        break;
    }
    if (!ok)
      report(std::string("Error reading attribute ") + name + " value='" + value + "' when parsing XML element <" +
             tag + "> in file " + file + ".  This attribute will be ignored");
  }
  for (std::size_t i = 0; i < count; ++i)
    if (!seen[i] && table[i].required)
      report(std::string("Error: Xml element <") + tag + "> is missing required attribute " + table[i].name +
             " when parsing file " + file + ".  This attribute will be ignored");
  // Always returns true; problems are only reported.
  return true;
}

namespace {

// The line of the first element that opens deeper than limit, or 0. The scan follows the
// parser's own reading wherever the parser accepts the text: comments, character data,
// declarations, end tags and what is no element are stepped over, quoted attribute values of an
// element hide what they hold, and "/>" opens nothing. Where it reads differently it counts
// more levels, never fewer.
int LineDeeperThan(const std::string& t, int limit) {
  const std::size_t n = t.size();
  std::size_t i = 0;
  int depth = 0, line = 1;
  // Advances i past the next occurrence of end, or to the end of the text, counting newlines on
  // the way.
  auto skipPast = [&](const char* end) {
    const std::size_t j = t.find(end, i);
    const std::size_t stop = j == std::string::npos ? n : j + std::strlen(end);
    for (; i < stop; ++i)
      if (t[i] == '\n') ++line;
  };
  while (i < n) {
    const char c = t[i];
    if (c != '<') {
      if (c == '\n') ++line;
      ++i;
      continue;
    }
    if (t.compare(i, 4, "<!--") == 0) {
      skipPast("-->");
    } else if (t.compare(i, 9, "<![CDATA[") == 0) {
      skipPast("]]>");
    } else if (t.compare(i, 2, "<?") == 0 || t.compare(i, 2, "<!") == 0) {
      skipPast(">");
    } else if (t.compare(i, 2, "</") == 0) {
      skipPast(">");
      // The depth never drops below zero, however many end tags appear.
      if (depth > 0) --depth;
    } else if (const unsigned char next = i + 1 < n ? static_cast<unsigned char>(t[i + 1]) : 0;
               !(std::isalpha(next) || next >= 127 || next == '_')) {
      skipPast(">");  // no element: the parser steps over it to the next '>'
    } else {
      // Depth is raised and checked before the tag is read, so with limit 2 the text "<a><b><c/>"
      // returns c's line, even though c closes itself.
      if (++depth > limit) return line;
      char quote = 0, last = 0;
      for (++i; i < n; ++i) {
        const char d = t[i];
        if (d == '\n') ++line;
        // A quote character opens a quoted value until the same character appears again; a '>'
        // inside the quotes does not end the tag.
        if (quote) {
          if (d == quote) quote = 0;
        } else if (d == '"' || d == '\'') {
          quote = d;
        } else if (d == '>') {
          break;
        }
        last = d;
      }
      if (i < n) ++i;
      // A tag ending in "/>" closes itself, so its level is given back. With limit 3, the text
      // "<a><b/><c/></a>" peaks at depth 2.
      if (last == '/' && !quote) --depth;
    }
  }
  return 0;
}

}  // namespace

bool ParseXmlText(TiXmlDocument& doc, const std::string& text, std::string& tooDeep) {
  tooDeep.clear();
  if (const int line = LineDeeperThan(text, kMaxXmlDepth)) {
    tooDeep = "its elements are nested more than " + std::to_string(kMaxXmlDepth) + " levels deep (line " +
              std::to_string(line) + ")";
    return false;
  }
  // Eight zero bytes follow the text, so a read of up to eight bytes past its end lands on zeros.
  const std::string padded = text + std::string(8, '\0');
  doc.Parse(padded.c_str());
  return !doc.Error();
}
