/*
 * Turns a typed text into a cell's content and, where the input suggests one, a number format.
 * ReadCellInput tries the readings in a fixed order and takes the first that fits: empty, text
 * cell, apostrophe, formula, boolean, number, percentage, time, date with or without a time, and
 * plain text for what is left. The helpers answer false to pass a text on to the next reading, and
 * take their separators, AM/PM markers and date order from the settings. ReadNumberText also
 * stands alone for callers that only need a number.
 */
#include "platform/automation/CellInput.h"

#include <cmath>

#include "platform/runtime/CodePages.h"
#include "platform/runtime/DateFormat.h"
#include "platform/runtime/NumberText.h"
#include "platform/runtime/Strings.h"

namespace {

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// Cuts spaces only, so a tab stays and stops the readers below. A text of nothing but spaces comes
// back empty.
String TrimBlanks(const String& s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] == ' ') ++b;
  while (e > b && s[e - 1] == ' ') --e;
  return s.substr(b, e - b);
}

// "h:mm[:ss] [AM/PM]"; the day fraction and the format it implies.
bool ReadTime(const String& text, const TFormatSettings& fs, Double& value, String& format) {
  String s = TrimBlanks(text);
  int ampm = 0;  // 1 AM, 2 PM
  // An empty marker in the settings is skipped, since it would match the end of every text. The
  // marker must also leave something in front of it.
  for (int k = 1; k <= 2 && !ampm; ++k) {
    const String& marker = k == 1 ? fs.TimeAMString : fs.TimePMString;
    if (!marker.empty() && s.size() > marker.size() && SameText(s.substr(s.size() - marker.size()), marker)) {
      ampm = k;
      s = TrimBlanks(s.substr(0, s.size() - marker.size()));
    }
  }
  int parts[3] = {0, 0, 0};
  int count = 0;
  size_t i = 0;
  while (count < 3) {
    const size_t start = i;
    while (i < s.size() && IsDecimalDigit(s[i]) && i - start < 2) ++i;
    // A part has one or two digits; an empty one, as in "1::2", ends the reading here.
    if (i == start) return false;
    int n = 0;
    for (size_t k = start; k < i; ++k) n = n * 10 + (s[k] - '0');
    parts[count++] = n;
    if (i == s.size()) break;
    if (s[i] != fs.TimeSeparator) return false;
    ++i;
  }
  if (i != s.size() || count < 2) return false;
  int hour = parts[0];
  if (ampm) {
    if (hour < 1 || hour > 12) return false;
    // 12 counts as 0 before the half day is added: 12 AM gives 0, 12 PM gives 12, 1 PM gives 13.
    hour = hour % 12 + (ampm == 2 ? 12 : 0);
  } else if (hour > 23) {
    return false;
  }
  if (parts[1] > 59 || parts[2] > 59) return false;
  // "1:30 PM" is 13 * 3600 + 30 * 60 = 48600 seconds, and 48600 / 86400 = 0.5625 of a day.
  value = (hour * 3600.0 + parts[1] * 60.0 + parts[2]) / 86400.0;
  format = count == 3 ? (ampm ? "h:mm:ss AM/PM" : "h:mm:ss") : (ampm ? "h:mm AM/PM" : "h:mm");
  return true;
}

// A date in the short-date order with the date separator, a two- or four-digit year.
bool ReadDate(const String& text, const TFormatSettings& fs, Double& value) {
  int digits[3] = {0, 0, 0};
  size_t i = 0;
  for (int k = 0; k < 3; ++k) {
    const size_t start = i;
    while (i < text.size() && IsDecimalDigit(text[i])) ++i;
    digits[k] = static_cast<int>(i - start);
    // The digit counts are kept because the year's place isn't known until the order is worked out
    // below.
    if (digits[k] == 0 || digits[k] > 4) return false;
    if (k < 2) {
      if (i >= text.size() || text[i] != fs.DateSeparator) return false;
      ++i;
    }
  }
  if (i != text.size()) return false;
  // Which part is the year follows the order of the short date.
  String order;
  for (char c : fs.ShortDateFormat) {
    // Setting bit 0x20 lowers the letter, and only its first appearance counts: "dd/MM/yyyy" gives
    // "dmy".
    const char l = static_cast<char>(c | 0x20);
    if ((l == 'd' || l == 'm' || l == 'y') && order.find(l) == String::npos) order += l;
  }
  if (order.size() != 3) return false;
  for (int k = 0; k < 3; ++k) {
    const bool year = order[static_cast<size_t>(k)] == 'y';
    if (year ? (digits[k] != 2 && digits[k] != 4) : digits[k] > 2) return false;
  }
  TDateTime date = 0;
  // The checks above only hold the text to its shape; the value itself comes from TryStrToDate.
  if (!TryStrToDate(text, date, fs)) return false;
  value = date;
  return true;
}

}  // namespace

// Rewrites the text as a C number in `canonical` and converts that. The outputs are written only
// on success, so a caller's values survive a false answer.
bool ReadNumberText(const String& text, const TFormatSettings& fs, Double& value, bool* grouped, bool* decimals,
                    bool* exponent) {
  const String s = TrimBlanks(text);
  size_t i = 0;
  String canonical;
  canonical.reserve(s.size() + 1);
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    if (s[i] == '-') canonical += '-';
    ++i;
  }
  // Integer digits, grouped in threes by the thousands separator or not at all.
  const size_t intStart = i;
  // Digits since the last separator. The first group may have one to three, later ones exactly
  // three: "1,234" passes, while "1234,567" stops at the comma and is refused.
  int group = 0;
  bool sawSeparator = false;
  bool anyDigit = false;
  while (i < s.size()) {
    if (IsDecimalDigit(s[i])) {
      canonical += s[i++];
      ++group;
      anyDigit = true;
    } else if (s[i] == fs.ThousandSeparator && fs.ThousandSeparator != fs.DecimalSeparator && anyDigit &&
               (sawSeparator ? group == 3 : group <= 3)) {
      sawSeparator = true;
      group = 0;
      ++i;
    } else {
      break;
    }
  }
  // The last group is checked here, as no separator follows it: "12,34" ends with two digits and
  // fails.
  if (sawSeparator && group != 3) return false;
  bool hasDecimals = false;
  if (i < s.size() && s[i] == fs.DecimalSeparator) {
    ++i;
    // Always a point, whatever the settings use: with '.' for thousands and ',' for decimals,
    // "1.234,5" becomes "1234.5".
    canonical += '.';
    while (i < s.size() && IsDecimalDigit(s[i])) {
      canonical += s[i++];
      hasDecimals = anyDigit = true;
    }
  }
  if (!anyDigit || (i == intStart && !hasDecimals)) return false;
  bool hasExponent = false;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
    canonical += 'e';
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) canonical += s[i++];
    const size_t expStart = i;
    while (i < s.size() && IsDecimalDigit(s[i]) && i - expStart < 6) canonical += s[i++];
    if (i == expStart) return false;
    hasExponent = true;
  }
  if (i != s.size()) return false;
  double v = 0;
  // A result that isn't finite is refused, so the caller can go on to another reading.
  if (!CTextToFloat(canonical, v) || !std::isfinite(v)) return false;
  value = v;
  if (grouped) *grouped = sawSeparator;
  if (decimals) *decimals = hasDecimals;
  if (exponent) *exponent = hasExponent;
  return true;
}

bool ReadCellInput(const WideString& text, bool textCell, const TFormatSettings& fs, CellInput& out) {
  out = CellInput();
  if (text.size() > kMaxCellText) return false;
  if (text.empty()) return true;
  out.kind = CellInput::Kind::Value;
  // Comes before the apostrophe and '=' tests, so a text cell keeps both characters as typed.
  if (textCell) {
    out.value = CellValue::Text(text);
    return true;
  }
  if (text[0] == u'\'') {
    // Only the first apostrophe goes. A lone one leaves an empty text, which is still a Value and
    // not Empty.
    out.value = CellValue::Text(text.substr(1));
    return true;
  }
  // A lone "=" is no formula and falls through to the readings below.
  if (text[0] == u'=' && text.size() > 1) {
    out.kind = CellInput::Kind::Formula;
    out.formula = text.substr(1);
    return true;
  }
  // Anything past Latin-1 is text; the rest is read as the settings' (Windows-1252) text.
  for (char16_t c : text) {
    if (c > 0xFF) {
      out.value = CellValue::Text(text);
      return true;
    }
  }
  const String s = WideToAnsi(text);
  const String trimmed = TrimBlanks(s);
  if (trimmed.size() == 4 || trimmed.size() == 5) {
    const String upper = UpperCase(trimmed);
    if (upper == "TRUE" || upper == "FALSE") {
      out.value = CellValue::Boolean(upper == "TRUE");
      return true;
    }
  }
  Double v = 0;
  bool grouped = false, decimals = false, exponent = false;
  if (ReadNumberText(s, fs, v, &grouped, &decimals, &exponent)) {
    out.value = CellValue::Number(v);
    // The exponent wins over grouping. A plain number such as "12.5" implies no format.
    if (exponent) out.impliedFormat = "0.00E+00";
    else if (grouped) out.impliedFormat = decimals ? "#,##0.00" : "#,##0";
    return true;
  }
  if (!trimmed.empty() && trimmed.back() == '%' &&
      ReadNumberText(trimmed.substr(0, trimmed.size() - 1), fs, v, &grouped, &decimals, &exponent)) {
    // "12.5%" is stored as 0.125 and shown with "0.00%"; "50%" is stored as 0.5 with "0%".
    out.value = CellValue::Number(v / 100);
    out.impliedFormat = decimals ? "0.00%" : "0%";
    return true;
  }
  String timeFormat;
  if (ReadTime(trimmed, fs, v, timeFormat)) {
    out.value = CellValue::Number(v);
    out.impliedFormat = timeFormat;
    return true;
  }
  const size_t blank = trimmed.find(' ');
  Double date = 0, time = 0;
  // Without a blank, `blank` is npos and substr takes the whole text.
  if (ReadDate(trimmed.substr(0, blank), fs, date)) {
    if (blank == String::npos) {
      out.value = CellValue::Number(date);
      out.impliedDateBuiltin = 14;
      return true;
    }
    if (ReadTime(trimmed.substr(blank + 1), fs, time, timeFormat)) {
      out.value = CellValue::Number(date + time);
      out.impliedDateBuiltin = 22;
      return true;
    }
  }
  // The text is stored as typed, with its outer blanks, not the trimmed copy.
  out.value = CellValue::Text(text);
  return true;
}
