// Date texts for the engine: the stored ISO forms and the process-wide date format of user texts.
#include "platform/engine/EngineText.h"

#include "platform/runtime/DateUtils.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <mutex>

namespace detail {
namespace {

// Converts day numbers and milliseconds to and from ISO texts, and day numbers to and from user
// texts in a format shared by the whole process. SetDateFormat has Compile split a format into
// parts, which FormatDate and ParseDate then walk from left to right. The format state is guarded
// by its mutex, and the default format is compiled on first need by EnsureCompiled. The ISO
// functions do not touch that state, so they take no lock.
struct DatePart {
  char kind;  // 'D', 'M', 'Y' or 0 for a separator
  int width;  // digits; 2 or 4 for years
  char separator;
};

// The text, parts and count describe one format and must change together under the mutex. A count
// of 0 means the text has not been compiled yet.
struct DateFormatState {
  std::mutex mutex;
  std::string text = "MM/DD/CCYY";
  // Five places hold three date fields and two single-character separators: the default becomes
  // MM, '/', DD, '/', CCYY.
  std::array<DatePart, 5> parts{};
  int count = 0;
};

DateFormatState& Format() {
  static DateFormatState state;
  return state;
}

// Overwrites parts and count even when it answers false, so a caller that must keep its old format
// has to pass temporaries.
bool Compile(std::string_view format, std::array<DatePart, 5>& parts, int& count) {
  count = 0;
  bool day = false, month = false, year = false;
  std::size_t i = 0;
  while (i < format.size()) {
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(format[i])));
    std::size_t run = 1;
    // Runs are counted for D, M and Y alone. A repeated separator such as "--" therefore uses up
    // two parts.
    while (i + run < format.size() && std::toupper(static_cast<unsigned char>(format[i + run])) == c &&
           (c == 'D' || c == 'M' || c == 'Y'))
      ++run;
    // Tested before any branch stores a part, which keeps the index inside the array.
    if (count == 5) return false;
    if (c == 'C') {
      auto upper = [&](std::size_t k) {
        return k < format.size() ? std::toupper(static_cast<unsigned char>(format[k])) : 0;
      };
      // C is accepted just as the start of a whole CCYY, which is stored like YYYY. The helper
      // answers 0 past the end, so a short "CC" fails without reading beyond the format.
      if (upper(i + 1) != 'C' || upper(i + 2) != 'Y' || upper(i + 3) != 'Y' || year) return false;
      parts[count++] = {'Y', 4, 0};
      year = true;
      i += 4;
      continue;
    }
    if (c == 'D' || c == 'M') {
      // Refuses a third letter, as in "MMM", and a second day or month field.
      if (run > 2 || (c == 'D' ? day : month)) return false;
      (c == 'D' ? day : month) = true;
      parts[count++] = {c, static_cast<int>(run), 0};
    } else if (c == 'Y') {
      if ((run != 2 && run != 4) || year) return false;
      year = true;
      parts[count++] = {'Y', static_cast<int>(run), 0};
    } else if (std::isalnum(static_cast<unsigned char>(c))) {
      return false;
    } else {
      parts[count++] = {0, 1, format[i]};
      run = 1;
    }
    i += run;
  }
  // A format lacking one of the fields, such as "MM/CCYY", is refused, because no full date could
  // be read with it.
  return day && month && year;
}

// Writes the last two decimal digits: 7 gives "07" and 124 gives "24".
void Put2(std::string& out, int v) {
  out += static_cast<char>('0' + v / 10 % 10);
  out += static_cast<char>('0' + v % 10);
}

}  // namespace

// Expects a valid date; both parsers call IsValidYmd first. Day 0 is 30 December 1899, so 1
// January 1900 is day 2 and gives 2415021.
std::int32_t JulianFromYmd(int year, int month, int day) {
  return static_cast<std::int32_t>(EncodeDate(static_cast<Word>(year), static_cast<Word>(month), static_cast<Word>(day))) +
         kJulianOfDayZero;
}

void YmdFromJulian(std::int32_t julian, int& year, int& month, int& day) {
  Word y = 0, m = 0, d = 0;
  DecodeDate(static_cast<TDateTime>(julian - kJulianOfDayZero), y, m, d);
  year = y;
  month = m;
  day = d;
}

bool IsValidYmd(int year, int month, int day) {
  TDateTime ignored = 0;
  // The ranges are tested before the casts to Word, since narrowing could turn an out-of-range
  // number into an acceptable one. TryEncodeDate then settles month lengths and leap years, such
  // as 30 February.
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= 31 &&
         TryEncodeDate(static_cast<Word>(year), static_cast<Word>(month), static_cast<Word>(day), ignored);
}

std::string IsoDate(std::int32_t julian) {
  int y, m, d;
  YmdFromJulian(julian, y, m, d);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
  return buf;
}

bool ParseIsoDate(std::string_view text, std::int32_t& julian) {
  int y = 0, m = 0, d = 0;
  // Text after the tenth character is ignored, which lets ParseIsoTimestamp pass its whole text
  // here. The length test must come first, as it covers the fixed positions read below.
  if (text.size() < 10 || text[4] != '-' || text[7] != '-') return false;
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  y = (text[0] - '0') * 1000 + (text[1] - '0') * 100 + (text[2] - '0') * 10 + (text[3] - '0');
  m = (text[5] - '0') * 10 + (text[6] - '0');
  d = (text[8] - '0') * 10 + (text[9] - '0');
  if (!IsValidYmd(y, m, d)) return false;
  julian = JulianFromYmd(y, m, d);
  return true;
}

std::string IsoTime(std::int32_t ms) {
  char buf[40];
  // For example, 3723004 gives "01:02:03.004".
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03d", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
  return buf;
}

bool ParseIsoTime(std::string_view text, std::int32_t& ms) {
  int h = 0, mi = 0, s = 0, f = 0, n = 0;
  // sscanf needs a terminating zero, which a string_view does not promise.
  std::string copy(text);
  int used = 0;
  // %n stores the number of characters consumed and is not counted in the result, so 2 means both
  // numbers were read. "9:05 PM" sets used to 4.
  n = std::sscanf(copy.c_str(), "%2d:%2d%n", &h, &mi, &used);
  if (n < 2) return false;
  std::string_view rest = text.substr(static_cast<std::size_t>(used));
  if (!rest.empty() && rest[0] == ':') {
    if (rest.size() < 3 || !std::isdigit(static_cast<unsigned char>(rest[1])) ||
        !std::isdigit(static_cast<unsigned char>(rest[2])))
      return false;
    s = (rest[1] - '0') * 10 + (rest[2] - '0');
    rest = rest.substr(3);
    if (!rest.empty() && rest[0] == '.') {
      int digits = 0;
      for (std::size_t i = 1; i < rest.size() && std::isdigit(static_cast<unsigned char>(rest[i])); ++i) {
        // Digits after the third are counted but dropped, not rounded: ".1239" gives 123.
        if (digits < 3) f = f * 10 + (rest[i] - '0');
        ++digits;
      }
      if (digits == 0) return false;
      // Scales short fractions to milliseconds: ".5" becomes 500.
      for (int k = digits; k < 3; ++k) f *= 10;
      rest = rest.substr(static_cast<std::size_t>(digits) + 1);
    }
  }
  while (!rest.empty() && rest[0] == ' ') rest.remove_prefix(1);
  if (!rest.empty()) {
    // 12-hour texts: "hh:mm[:ss] AM" or "PM".
    char a = static_cast<char>(std::toupper(static_cast<unsigned char>(rest[0])));
    if ((a != 'A' && a != 'P') || h < 1 || h > 12) return false;
    // The remainder turns 12 into 0 before the afternoon offset: 12 AM is 0, 12 PM is 12 and 3 PM
    // is 15.
    h = h % 12 + (a == 'P' ? 12 : 0);
  }
  if (h < 0 || h > 23 || mi < 0 || mi > 59 || s > 59) return false;
  ms = ((h * 60 + mi) * 60 + s) * 1000 + f;
  return true;
}

std::string IsoTimestamp(std::int32_t julian, std::int32_t ms) { return IsoDate(julian) + " " + IsoTime(ms); }

bool ParseIsoTimestamp(std::string_view text, std::int32_t& julian, std::int32_t& ms) {
  if (!ParseIsoDate(text, julian)) return false;
  ms = 0;
  if (text.size() <= 10) return true;
  if (text[10] != ' ' && text[10] != 'T') return false;
  // If the time fails to parse, julian has already been set, so callers must go by the result and
  // not by the outputs.
  return ParseIsoTime(text.substr(11), ms);
}

bool SetDateFormat(std::string_view format) {
  std::array<DatePart, 5> parts{};
  int count = 0;
  // Compiled into locals before the lock is taken, so a refused format leaves the current one in
  // force.
  if (!Compile(format, parts, count)) return false;
  auto& state = Format();
  std::lock_guard lock(state.mutex);
  state.text = std::string(format);
  state.parts = parts;
  state.count = count;
  return true;
}

std::string DateFormatText() {
  auto& state = Format();
  std::lock_guard lock(state.mutex);
  return state.text;
}

namespace {
// The caller must hold the mutex. A compiled format has at least three parts, so the count cannot
// be 0 again afterwards.
void EnsureCompiled(DateFormatState& state) {
  if (state.count == 0) Compile(state.text, state.parts, state.count);
}
}  // namespace

std::string FormatDate(std::int32_t julian) {
  // Day number 0 stands for a blank date, matching what ParseDate gives for blank text.
  if (julian == 0) return {};
  auto& state = Format();
  std::lock_guard lock(state.mutex);
  EnsureCompiled(state);
  int y, m, d;
  YmdFromJulian(julian, y, m, d);
  std::string out;
  for (int i = 0; i < state.count; ++i) {
    const DatePart& p = state.parts[i];
    if (p.kind == 0) {
      out += p.separator;
    } else if (p.kind == 'Y') {
      if (p.width == 4) {
        Put2(out, y / 100);
        Put2(out, y % 100);
      } else {
        Put2(out, y % 100);
      }
    } else {
      int v = p.kind == 'D' ? d : m;
      // Width 1 drops just the leading zero: 7 gives "7", while 12 still gives "12".
      if (p.width == 2 || v >= 10) Put2(out, v);
      else out += static_cast<char>('0' + v);
    }
  }
  return out;
}

bool ParseDate(std::string_view text, std::int32_t& julian) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) {
    julian = 0;
    return true;
  }
  std::size_t last = text.find_last_not_of(' ');
  text = text.substr(first, last - first + 1);
  auto& state = Format();
  std::lock_guard lock(state.mutex);
  EnsureCompiled(state);
  int y = -1, m = -1, d = -1, yearDigits = 0;
  std::size_t at = 0;
  for (int i = 0; i < state.count; ++i) {
    const DatePart& p = state.parts[i];
    if (p.kind == 0) {
      // Any non-digit separator is accepted in its place.
      if (at >= text.size() || std::isdigit(static_cast<unsigned char>(text[at]))) return false;
      ++at;
      continue;
    }
    int maxDigits = p.kind == 'Y' ? 4 : 2;
    // Without separators the field width is fixed.
    bool fixed = i + 1 < state.count && state.parts[i + 1].kind != 0;
    // With a field directly behind it, a field must have an exact length, or it would swallow its
    // neighbour's digits: under CCYYMMDD, "20240704" splits into 4, 2 and 2. A field before a
    // separator or at the end may be shorter, whatever width the format gives.
    int wanted = fixed ? (p.kind == 'Y' ? p.width : 2) : maxDigits;
    int value = 0, digits = 0;
    while (at < text.size() && digits < wanted && std::isdigit(static_cast<unsigned char>(text[at]))) {
      value = value * 10 + (text[at] - '0');
      ++digits;
      ++at;
    }
    if (digits == 0 || (fixed && digits != wanted)) return false;
    if (p.kind == 'Y') {
      y = value;
      yearDigits = digits;
    } else if (p.kind == 'M') {
      m = value;
    } else {
      d = value;
    }
  }
  if (at != text.size()) return false;
  // Goes by the digits typed, not by the format: under MM/DD/CCYY, "7/4/24" means 2024 and
  // "7/4/75" means 1975, but "7/4/0024" stays in year 24.
  if (yearDigits <= 2) y += y < 50 ? 2000 : 1900;
  if (!IsValidYmd(y, m, d)) return false;
  julian = JulianFromYmd(y, m, d);
  return true;
}

}  // namespace detail
