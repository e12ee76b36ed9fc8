// Fixed-width text routines of the payroll. Everything works on growable strings: a result
// is never cut to the length of a work buffer.
#include "app/base/PayrollStrings.h"

#include "platform/runtime/SysUtils.h"

#include <algorithm>
#include <cstdint>

namespace {

// The sign is tested before the cast, which would turn -1 into a huge size.
String Repeat(char fill, Integer n) { return n > 0 ? String(static_cast<std::size_t>(n), fill) : String(); }

}  // namespace

const char* SkipLeadingSpaces(const char* text) {
  if (text == nullptr) return "";
  while (*text == ' ') ++text;
  // The result points into the caller's text and is valid only as long as that text is.
  return text;
}

void TrimTrailingSpaces(String& text) {
  std::size_t end = text.find_last_not_of(' ');
  // When no other character is found the text is emptied; otherwise everything up to the last
  // non-space stays: "AB  " has end 1 and keeps 2 characters.
  text.erase(end == String::npos ? 0 : end + 1);
}

void TruncateText(String& text, Word length) {
  if (text.size() > length) text.resize(length);
}

const char* RightPart(const char* text, Word n) {
  if (text == nullptr) return "";
  std::size_t size = std::char_traits<char>::length(text);
  // The comparison keeps the unsigned subtraction from wrapping. "12345" with n 2 moves on by 3
  // and gives "45".
  return size <= n ? text : text + (size - n);
}

String MidText(const String& text, Integer start, Integer length) {
  if (start < 1) start = 1;
  auto from = static_cast<std::size_t>(start - 1);
  // Both cases are settled before substr, which throws for a start beyond the size and would take
  // a negative length, once cast, as a huge count. "PAYROLL" from 4 for 3 gives "ROL".
  if (from >= text.size() || length <= 0) return String();
  return text.substr(from, static_cast<std::size_t>(length));
}

void PadLeftInPlace(String& text, Integer width, char fill) {
  // The size is capped before the cast, so that an extremely long text cannot come out negative
  // and be padded.
  auto size = static_cast<Integer>(std::min<std::size_t>(text.size(), INT32_MAX));
  if (size < width) text.insert(0, Repeat(fill, width - size));
}

void PadRightInPlace(String& text, Integer width, char fill) {
  auto size = static_cast<Integer>(std::min<std::size_t>(text.size(), INT32_MAX));
  if (size < width) text.append(Repeat(fill, width - size));
}

void ReplaceAllInPlace(String& text, const String& pattern, const String& replacement) {
  if (text.size() <= 1 || pattern.empty()) return;
  String result;
  result.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    // The first character is a cheap test before the full comparison. Matches do not overlap:
    // replacing "aa" by "b" in "aaa" gives "ba", as the last "a" is too short to match.
    if (text[i] == pattern[0] && text.compare(i, pattern.size(), pattern) == 0) {
      result += replacement;
      i += pattern.size();
    } else {
      result += text[i++];
    }
  }
  text = std::move(result);
}

String LTrimSpaces(const String& text) {
  std::size_t start = text.find_first_not_of(' ');
  return start == String::npos ? String() : text.substr(start);
}

String RTrimSpaces(const String& text) {
  String result = text;
  TrimTrailingSpaces(result);
  return result;
}

String TrimSpaces(const String& text) { return RTrimSpaces(LTrimSpaces(text)); }

// The arguments have already wrapped to one byte on arrival: a length of 256 comes in as 0 and
// gives an empty text.
String MidString(const String& text, Byte start, Byte length) { return MidText(text, start, length); }

String PadLeft(const String& text, Byte width, char fill) {
  String result = text;
  PadLeftInPlace(result, width, fill);
  return result;
}

String PadRight(const String& text, Byte width, char fill) {
  String result = text;
  PadRightInPlace(result, width, fill);
  return result;
}

String JustifyText(const String& text, Integer width, char side) {
  // A negative width counts as 0, so the cut below returns an empty text instead of using a huge
  // unsigned width.
  if (width < 0) width = 0;
  auto w = static_cast<std::size_t>(width);
  if (text.size() > w) return text.substr(0, w);
  String result = text;
  // The letter names the side that gets the spaces, not the side the text moves to: "AB" at width
  // 4 becomes "AB  " with 'R' and "  AB" otherwise.
  if (side == 'R') PadRightInPlace(result, width, ' ');
  else PadLeftInPlace(result, width, ' ');
  return result;
}

String ReplaceAll(const String& text, const String& pattern, const String& replacement) {
  String result = text;
  ReplaceAllInPlace(result, pattern, replacement);
  return result;
}

String Spaces(Integer n) { return Repeat(' ', n); }

String CharString(char fill, Integer n) { return Repeat(fill, n); }

// Takes the width as a full Integer: 300 pads to 300 characters here, while PadLeft would see 44.
String PadLeftWith(const String& text, char fill, Integer n) {
  String result = text;
  PadLeftInPlace(result, n, fill);
  return result;
}

String TwoDigitText(Integer n) { return n <= 9 ? String("0").append(IntToStr(n)) : IntToStr(n); }

String HideWageClause(const String& userClass, const String& classClause) {
  // The clause begins with "and", so it has to follow a condition already in the query, and that
  // query must know the table as Employee.
  if (userClass == "T") return "and Employee.\"hide_wage\" <> 'T'";
  if (userClass == "Q") return classClause;
  return String();
}
