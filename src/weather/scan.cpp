/*
 * Locale-independent scanning of text records. ScanFields reads one line against a pattern of
 * field letters, ReadIntAt and ReadDoubleAt read single values from an offset, LineReader hands
 * out the lines of a whole text capped at a piece length, and TokenReader walks blank-separated
 * tokens across line ends. Every numeric read goes through ParseIntToken or ParseDoubleToken.
 * These move the caller's position only on success, so a failed read leaves it at the start of the
 * offending token, just past the blanks. Blanks are the six C whitespace characters, tested
 * directly and not through the locale.
 */
#include "weather/scan.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace weather {
namespace {

// The same six characters that isspace accepts in the C locale, listed explicitly so the current
// locale cannot change what counts as a separator.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Returns s.size() when only blanks remain; a pos already at or past the end comes back unchanged.
std::size_t SkipBlanks(std::string_view s, std::size_t pos) {
  while (pos < s.size() && IsBlank(s[pos])) ++pos;
  return pos;
}

// Longest prefix of s[pos..] that reads as an integer: optional sign, then digits.
bool ParseIntToken(std::string_view s, std::size_t& pos, int& value) {
  // Works on a copy so that pos is written only when a whole integer has been taken.
  std::size_t p = pos;
  bool negative = false;
  if (p < s.size() && (s[p] == '+' || s[p] == '-')) {
    negative = s[p] == '-';
    ++p;
  }
  std::size_t digits = p;
  while (digits < s.size() && std::isdigit(static_cast<unsigned char>(s[digits]))) ++digits;
  // A lone sign or no digit at all is not an integer: "-x" fails and leaves pos where it was.
  if (digits == p) return false;
  long long v = 0;
  // The sign was consumed above, so from_chars sees digits only; a digit run too long even for
  // long long gives an error here.
  auto [ptr, ec] = std::from_chars(s.data() + p, s.data() + digits, v);
  (void)ptr;
  if (ec != std::errc()) return false;  // far out of range: not a usable value
  // The range check comes after the sign is applied, so "-2147483648" (2147483648 negated) is
  // accepted while "2147483648" is refused.
  if (negative) v = -v;
  if (v < -2147483648LL || v > 2147483647LL) return false;
  value = static_cast<int>(v);
  // pos stops right after the digits, so "12abc" reads 12 and leaves pos at 'a', where the next
  // field will fail.
  pos = digits;
  return true;
}

// Longest prefix of s[pos..] that reads as a decimal number, as the C scanners accept it.
bool ParseDoubleToken(std::string_view s, std::size_t& pos, double& value) {
  // Works on a copy so that pos is written only when a number has been taken.
  std::size_t p = pos;
  bool negative = false;
  if (p < s.size() && (s[p] == '+' || s[p] == '-')) {
    negative = s[p] == '-';
    ++p;
  }
  // Leading '+' is not accepted by from_chars; a second sign is not a number.
  if (p < s.size() && (s[p] == '+' || s[p] == '-')) return false;
  double v = 0;
  // from_chars in its default general format accepts digits with an optional point and exponent;
  // it skips no blanks, which the callers have already done.
  auto [ptr, ec] = std::from_chars(s.data() + p, s.data() + s.size(), v);
  // Nothing consumed means no number starts here, and pos is left unchanged.
  if (ptr == s.data() + p) return false;
  if (ec == std::errc::result_out_of_range) {
    // Overflow reads as infinity, underflow as zero, as the C scanners give them.
    v = std::isinf(v) || std::fabs(v) > 1 ? HUGE_VAL : 0.0;
  } else if (ec != std::errc()) {
    return false;
  }
  // The sign is applied after parsing, e.g. "-1e5" gives -100000.
  value = negative ? -v : v;
  // pos moves past exactly what from_chars consumed, so "1.5,2" reads 1.5 and stops at the comma.
  pos = static_cast<std::size_t>(ptr - s.data());
  return true;
}

}  // namespace

// Walks the pattern one letter per field, skipping blanks before each field and appending one
// variant per converted field. A line that runs out ends the scan early. A token of the wrong kind
// also ends it and sets the stoppedOnText flag.
int ScanFields(std::string_view line, std::string_view fields, std::vector<ScanValue>& out,
               std::size_t wordMax, bool* stoppedOnText) {
  // Cleared first so the returned count and the vector describe only this line.
  out.clear();
  if (stoppedOnText) *stoppedOnText = false;
  std::size_t pos = 0;
  for (char kind : fields) {
    pos = SkipBlanks(line, pos);
    // Running out of text: -1 only when nothing was converted yet, so "   " against "dd" gives -1
    // while "5" against "dd" gives 1. An empty pattern returns 0 even for a blank line.
    if (pos >= line.size()) return out.empty() ? -1 : static_cast<int>(out.size());
    if (kind == 'd') {
      int v = 0;
      // A failed number ends the scan: "3 x" against "dd" returns 1 with stoppedOnText set.
      if (!ParseIntToken(line, pos, v)) {
        if (stoppedOnText) *stoppedOnText = true;
        break;
      }
      out.emplace_back(v);
    } else if (kind == 'f') {
      double v = 0;
      if (!ParseDoubleToken(line, pos, v)) {
        if (stoppedOnText) *stoppedOnText = true;
        break;
      }
      out.emplace_back(v);
    } else {
      // Every letter other than 'd' and 'f' reads a word, which runs up to the next blank.
      std::size_t end = pos;
      while (end < line.size() && !IsBlank(line[end])) ++end;
      // The kept text is cut to wordMax, but pos moves to the end of the whole word. With wordMax
      // 3, "abcdef 7" against "sd" gives "abc" then 7, and the cut-off tail never becomes a field
      // of its own.
      std::string word(line.substr(pos, std::min(end - pos, wordMax)));
      out.emplace_back(std::move(word));
      pos = end;
    }
  }
  return static_cast<int>(out.size());
}

int ScanInt(const ScanValue& v) {
  if (auto p = std::get_if<int>(&v)) return *p;
  // A double is truncated toward zero by the cast (2.9 gives 2, -2.9 gives -2); a word gives 0.
  if (auto d = std::get_if<double>(&v)) return static_cast<int>(*d);
  return 0;
}

double ScanDouble(const ScanValue& v) {
  if (auto p = std::get_if<double>(&v)) return *p;
  // An int widens to double exactly; a word gives 0.0.
  if (auto i = std::get_if<int>(&v)) return *i;
  return 0.0;
}

const std::string& ScanWord(const ScanValue& v) {
  // A function-local static, so the reference returned for a non-word value stays valid after the
  // call.
  static const std::string empty;
  if (auto p = std::get_if<std::string>(&v)) return *p;
  return empty;
}

bool ReadIntAt(std::string_view text, std::size_t& pos, int& value) {
  pos = SkipBlanks(text, pos);
  return ParseIntToken(text, pos, value);
}

bool ReadDoubleAt(std::string_view text, std::size_t& pos, double& value) {
  pos = SkipBlanks(text, pos);
  return ParseDoubleToken(text, pos, value);
}

// Hands out the next line, or a piece of at most max_ characters when the line is longer. Returns
// false only once the whole text has been handed out.
bool LineReader::Next(std::string_view& line) {
  if (pos_ >= text_.size()) return false;
  // The line end is looked for only as far as a piece reaches, so a text without line ends
  // is read in one pass.
  const std::string_view rest = text_.substr(pos_);
  // Only the first max_+1 characters are searched, so a line of exactly max_ characters still
  // finds its '\n'. With max_ 4, "abcd\nef" gives "abcd" and moves pos_ to 5, while "abcdef\nx"
  // gives the piece "abcd" first.
  const std::size_t end = rest.substr(0, std::min(rest.size(), max_ + 1)).find('\n');
  // Cut only when no line end lies in the window and more than max_ characters remain. A short
  // last line without a line end falls through and is returned whole.
  if (end == std::string_view::npos && rest.size() > max_) {
    line = rest.substr(0, max_);
    pos_ += max_;
    return true;
  }
  line = rest.substr(0, end == std::string_view::npos ? rest.size() : end);
  // Only a full line loses a trailing carriage return; a piece is returned as it is.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  // A line that ended in '\n' moves past it; an unterminated last line moves to the end of the
  // text.
  pos_ = end == std::string_view::npos ? text_.size() : pos_ + end + 1;
  return true;
}

bool LineReader::NextFirstPiece(std::string_view& line) {
  const std::size_t start = pos_;
  if (!Next(line)) return false;
  // A piece is recognised because pos_ advanced by exactly its length, with no line end consumed,
  // while text remains. A full line always advances at least one more character for its '\n'.
  if (pos_ - start == line.size() && pos_ < text_.size()) {  // cut short of its line end
    // The rest of the long line is skipped with one search, up to and including its '\n'.
    const std::size_t end = text_.find('\n', pos_);
    pos_ = end == std::string_view::npos ? text_.size() : end + 1;
  }
  return true;
}

void TokenReader::SkipBlanks() { pos_ = weather::SkipBlanks(text_, pos_); }

// End means only blanks remain. NotNumber leaves pos_ on the bad token, just past the blanks, so
// BadToken can show it. A caller that neither Seeks nor reads it with NextWord will meet the same
// token again.
TokenReader::Result TokenReader::NextInt(int& value) {
  SkipBlanks();
  if (pos_ >= text_.size()) return Result::End;
  std::size_t p = pos_;
  if (!ParseIntToken(text_, p, value)) return Result::NotNumber;
  pos_ = p;
  return Result::Ok;
}

TokenReader::Result TokenReader::NextDouble(double& value) {
  SkipBlanks();
  if (pos_ >= text_.size()) return Result::End;
  std::size_t p = pos_;
  if (!ParseDoubleToken(text_, p, value)) return Result::NotNumber;
  pos_ = p;
  return Result::Ok;
}

bool TokenReader::NextWord(std::string& word) {
  SkipBlanks();
  if (pos_ >= text_.size()) return false;
  std::size_t end = pos_;
  while (end < text_.size() && !IsBlank(text_[end])) ++end;
  // Unlike FirstWord, the word is not cut to any length.
  word.assign(text_.substr(pos_, end - pos_));
  pos_ = end;
  return true;
}

std::string TokenReader::BadToken() const {
  std::size_t p = weather::SkipBlanks(text_, pos_);
  std::size_t end = p;
  while (end < text_.size() && !IsBlank(text_[end]) && end - p < 63) ++end;
  return std::string(text_.substr(p, end - p));
}

std::string Lower(std::string_view s) {
  std::string r(s);
  // The cast to unsigned char keeps bytes above 127 from reaching tolower as negative values,
  // which it does not accept.
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  // Letters are compared through tolower one by one; an empty prefix always matches.
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(s[i])) !=
        std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  }
  return true;
}

// after is the end of the full word even when the returned text is cut to wordMax. For an empty or
// all-blank text the word is "" and after equals the text size.
std::string FirstWord(std::string_view text, std::size_t& after, std::size_t wordMax) {
  std::size_t p = weather::SkipBlanks(text, 0);
  std::size_t end = p;
  while (end < text.size() && !IsBlank(text[end])) ++end;
  after = end;
  return std::string(text.substr(p, std::min(end - p, wordMax)));
}

}  // namespace weather
