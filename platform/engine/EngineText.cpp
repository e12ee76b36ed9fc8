// Code page, calendar and date-text conversions for the engine.
#include "platform/engine/EngineText.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <mutex>

namespace detail {
namespace {

// Windows-1252's 0x80-0x9F; the unassigned bytes keep their C1 code points so the round trip is lossless.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t CodePoint(unsigned char c) { return (c >= 0x80 && c < 0xA0) ? kHigh[c - 0x80] : c; }

int ByteOf(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp < 0x100)) return static_cast<int>(cp);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == cp) return 0x80 + i;
  return '?';
}

struct DatePart {
  char kind;  // 'D', 'M', 'Y' or 0 for a separator
  int width;  // digits; 2 or 4 for years
  char separator;
};

struct DateFormatState {
  std::mutex mutex;
  std::string text = "MM/DD/CCYY";
  std::array<DatePart, 5> parts{};
  int count = 0;
};

DateFormatState& Format() {
  static DateFormatState state;
  return state;
}

bool Compile(std::string_view format, std::array<DatePart, 5>& parts, int& count) {
  count = 0;
  bool day = false, month = false, year = false;
  std::size_t i = 0;
  while (i < format.size()) {
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(format[i])));
    std::size_t run = 1;
    while (i + run < format.size() && std::toupper(static_cast<unsigned char>(format[i + run])) == c &&
           (c == 'D' || c == 'M' || c == 'Y'))
      ++run;
    if (count == 5) return false;
    if (c == 'C') {
      auto upper = [&](std::size_t k) {
        return k < format.size() ? std::toupper(static_cast<unsigned char>(format[k])) : 0;
      };
      if (upper(i + 1) != 'C' || upper(i + 2) != 'Y' || upper(i + 3) != 'Y' || year) return false;
      parts[count++] = {'Y', 4, 0};
      year = true;
      i += 4;
      continue;
    }
    if (c == 'D' || c == 'M') {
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
  return day && month && year;
}

void Put2(std::string& out, int v) {
  out += static_cast<char>('0' + v / 10 % 10);
  out += static_cast<char>('0' + v % 10);
}

}  // namespace

std::string Cp1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    char32_t cp = CodePoint(c);
    if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

std::string Utf8ToCp1252(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    char32_t cp = c & (0x3F >> extra);
    bool valid = extra > 0;
    for (int k = 1; valid && k <= extra; ++k) {
      if (i + k >= text.size()) {
        valid = false;
        break;
      }
      unsigned char t = static_cast<unsigned char>(text[i + k]);
      if ((t & 0xC0) != 0x80) valid = false;
      cp = (cp << 6) | (t & 0x3F);
    }
    if (!valid) {
      out += '?';
      ++i;
      continue;
    }
    out += static_cast<char>(ByteOf(cp));
    i += extra + 1;
  }
  return out;
}

std::int32_t JulianFromYmd(int year, int month, int day) {
  // Days from civil (proleptic Gregorian), shifted so that 1970-01-01 is JDN 2440588.
  int y = year - (month <= 2 ? 1 : 0);
  int era = (y >= 0 ? y : y - 399) / 400;
  int yoe = y - era * 400;
  int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468 + 2440588;
}

void YmdFromJulian(std::int32_t julian, int& year, int& month, int& day) {
  int z = julian - 2440588 + 719468;
  int era = (z >= 0 ? z : z - 146096) / 146097;
  int doe = z - era * 146097;
  int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int mp = (5 * doy + 2) / 153;
  day = doy - (153 * mp + 2) / 5 + 1;
  month = mp < 10 ? mp + 3 : mp - 9;
  year = yoe + era * 400 + (month <= 2 ? 1 : 0);
}

bool IsValidYmd(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= days[month - 1] + (month == 2 && leap ? 1 : 0);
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
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03d", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
  return buf;
}

bool ParseIsoTime(std::string_view text, std::int32_t& ms) {
  int h = 0, mi = 0, s = 0, f = 0, n = 0;
  std::string copy(text);
  int used = 0;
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
        if (digits < 3) f = f * 10 + (rest[i] - '0');
        ++digits;
      }
      if (digits == 0) return false;
      for (int k = digits; k < 3; ++k) f *= 10;
      rest = rest.substr(static_cast<std::size_t>(digits) + 1);
    }
  }
  while (!rest.empty() && rest[0] == ' ') rest.remove_prefix(1);
  if (!rest.empty()) {
    // 12-hour texts: "hh:mm[:ss] AM" or "PM".
    char a = static_cast<char>(std::toupper(static_cast<unsigned char>(rest[0])));
    if ((a != 'A' && a != 'P') || h < 1 || h > 12) return false;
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
  return ParseIsoTime(text.substr(11), ms);
}

bool SetDateFormat(std::string_view format) {
  std::array<DatePart, 5> parts{};
  int count = 0;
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
void EnsureCompiled(DateFormatState& state) {
  if (state.count == 0) Compile(state.text, state.parts, state.count);
}
}  // namespace

std::string FormatDate(std::int32_t julian) {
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
  if (yearDigits <= 2) y += y < 50 ? 2000 : 1900;
  if (!IsValidYmd(y, m, d)) return false;
  julian = JulianFromYmd(y, m, d);
  return true;
}

}  // namespace detail
