/*
 * Splits a date-time pattern into tokens and literals and finds where an editable section falls in
 * the text of a value. WalkPickerFormat renders the pattern piece by piece and hands the pieces to
 * visitors; the section count, the AM/PM test, the date and time tests and the section lookup are
 * such visitors, so they agree on what a token is. The walk does not spell out whole-format
 * letters such as "c", so a pattern goes through ExpandPickerFormat first. The remaining functions
 * are plain arithmetic on years, hours and months.
 */
#include "controls/composite/DateTimePickerFormats.h"

#include <cctype>
#include <cmath>

#include "platform/runtime/DateFormat.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/FormatSettings.h"

namespace {

char PickerLower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
bool PickerIsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// from must not be empty: an empty match would leave pos where it is and the loop would not end.
// Inserted text isn't searched again in the same call, so a replacement may itself contain from.
void ReplaceEveryPickerToken(String& text, const String& from, const String& to) {
  String out;
  size_t pos = 0;
  for (size_t hit; (hit = text.find(from, pos)) != String::npos; pos = hit + from.size()) {
    out.append(text, pos, hit - pos);
    out += to;
  }
  out.append(text, pos, String::npos);
  text = std::move(out);
}

// Compares Format from 0-based index At with Word, without case.
bool PickerTextAt(const String& format, size_t at, const char* word) {
  for (size_t i = 0; word[i]; ++i)
    if (at + i >= format.size() || PickerLower(format[at + i]) != word[i]) return false;
  return true;
}

// FormatDateTime's rule for the hour: on a 12-hour clock when a marker follows it before the
// next hour letter (outside quotes); a marker met earlier keeps the clock at 12 hours.
bool PickerTwelveHourAhead(const String& format, size_t from) {
  bool quoted = false;
  for (size_t i = from; i < format.size(); ++i) {
    const char c = format[i];
    if (c == '\'' || c == '"') quoted = !quoted;
    if (quoted) continue;
    // The first unquoted 'a' decides: in "h:nn am/pm" the search from after the "h" finds the
    // marker, while an 'a' that starts no marker ends it with false.
    if (c == 'a' || c == 'A')
      return PickerTextAt(format, i, "am/pm") || PickerTextAt(format, i, "a/p") || PickerTextAt(format, i, "ampm");
    if (c == 'h' || c == 'H') return false;
  }
  return false;
}

String PickerNumberText(Integer value, bool twoDigits) {
  String s = std::to_string(value);
  if (twoDigits && s.size() < 2) s.insert(0, 1, '0');
  return s;
}

// Walks the expanded format as FormatDateTime renders it, handing every token with its text and
// every literal run to the visitor; literals are the separators, quoted text and other characters.
template <class OnToken, class OnLiteral>
void WalkPickerFormat(const String& format, TDateTime value, OnToken onToken, OnLiteral onLiteral) {
  const TFormatSettings& settings = FormatSettings();
  bool twelveHour = false;
  const auto size = static_cast<Integer>(format.size());
  for (Integer pos = 1; pos <= size; ++pos) {
    const char c = format[static_cast<size_t>(pos - 1)];
    if (PickerIsLetter(c)) {
      const String token = ReadPickerFormatToken(c, format, pos);
      String text;
      // An 'a' that starts no marker is reported twice: as an empty token, which still counts as a
      // time section of length 0, and as the letter itself in the literal text.
      if (token.empty()) {
        onToken(token, c, String());
        onLiteral(String(1, c));
        continue;
      }
      const char first = PickerLower(token[0]);
      if (first == 'h') {
        if (PickerTwelveHourAhead(format, static_cast<size_t>(pos))) twelveHour = true;
        Word hour, minute, second, msec;
        DecodeTime(value, hour, minute, second, msec);
        Integer shown = hour;
        // The hour is worked out here because FormatDateTime, given the hour token alone, could
        // not see a marker elsewhere in the pattern. On the 12-hour clock 0 shows as 12, 12 as 12
        // and 15 as 3.
        if (twelveHour) shown = hour == 0 ? 12 : hour > 12 ? hour - 12 : hour;
        text = PickerNumberText(shown, token.size() > 1);
      } else {
        if (first == 'a') twelveHour = true;
        text = FormatDateTime(token, value);
      }
      onToken(token, c, text);
    } else if (c == '\'' || c == '"') {
      const size_t close = format.find(c, static_cast<size_t>(pos));
      const size_t end = close == String::npos ? format.size() : close;
      onLiteral(format.substr(static_cast<size_t>(pos), end - static_cast<size_t>(pos)));
      pos = static_cast<Integer>(end + 1);
    } else if (c == '/') {
      if (settings.DateSeparator) onLiteral(String(1, settings.DateSeparator));
    } else if (c == ':') {
      if (settings.TimeSeparator) onLiteral(String(1, settings.TimeSeparator));
    } else {
      onLiteral(String(1, c));
    }
  }
}

bool PickerTokenCounts(const String& token, char letter, TPickerSectionKinds kinds) {
  switch (PickerTokenKind(token, letter)) {
    case TPickerTokenKind::Date: return kinds.Date;
    case TPickerTokenKind::Time: return kinds.Time;
    default: return false;
  }
}

bool PickerFormatHasKind(const String& format, TPickerTokenKind wanted) {
  if (format.empty()) return true;
  bool found = false;
  WalkPickerFormat(
      ExpandPickerFormat(format), 0.0,
      [&](const String& token, char letter, const String&) {
        if (PickerTokenKind(token, letter) == wanted) found = true;
      },
      [](const String&) {});
  return found;
}

}  // namespace

String ExpandPickerFormat(const String& Format) {
  const TFormatSettings& settings = FormatSettings();
  String result = Format;
  ReplaceEveryPickerToken(result, "c", settings.ShortDateFormat + " " + settings.LongTimeFormat);
  // The longer run goes first: were "ddddd" replaced before it, "dddddd" would turn into the short
  // date plus a stray "d". "tt" precedes "t" for the same reason.
  ReplaceEveryPickerToken(result, "dddddd", settings.LongDateFormat);
  ReplaceEveryPickerToken(result, "ddddd", settings.ShortDateFormat);
  ReplaceEveryPickerToken(result, "tt", settings.LongTimeFormat);
  ReplaceEveryPickerToken(result, "t", settings.ShortTimeFormat);
  return result;
}

bool PickerFormatHasDate(const String& Format) { return PickerFormatHasKind(Format, TPickerTokenKind::Date); }
bool PickerFormatHasTime(const String& Format) { return PickerFormatHasKind(Format, TPickerTokenKind::Time); }

bool PickerFormatHasAmPm(const String& FullFormat) {
  bool found = false;
  WalkPickerFormat(
      FullFormat, 0.0,
      [&](const String& token, char letter, const String&) {
        if (!token.empty() && PickerLower(letter) == 'a') found = true;
      },
      [](const String&) {});
  return found;
}

String ReadPickerFormatToken(char Letter, const String& Format, Integer& Pos) {
  const auto at = static_cast<size_t>(Pos - 1);
  if (Letter == 'a' || Letter == 'A') {
    for (const char* marker : {"am/pm", "ampm", "a/p"}) {
      if (PickerTextAt(Format, at, marker)) {
        const size_t length = std::char_traits<char>::length(marker);
        Pos += static_cast<Integer>(length) - 1;
        return Format.substr(at, length);
      }
    }
    return String();
  }
  size_t end = at + 1;
  while (end < Format.size() && PickerLower(Format[end]) == PickerLower(Letter)) ++end;
  String token(end - at, Format[at]);
  Pos = static_cast<Integer>(end);
  // In "hh:mm" the 'm' run starts at index 3 and index 1 is an 'h', so it becomes "nn". Without
  // this the walk would hand "mm" by itself to FormatDateTime and get the month.
  if ((token == "m" || token == "mm") && at >= 2 && PickerLower(Format[at - 2]) == 'h')
    token.assign(token.size(), 'n');
  return token;
}

TPickerTokenKind PickerTokenKind(const String& Token, char Letter) {
  switch (PickerLower(Token.empty() ? Letter : Token[0])) {
    case 'd':
    case 'm':
    case 'y': return TPickerTokenKind::Date;
    case 'h':
    case 'n':
    case 's':
    case 'a': return TPickerTokenKind::Time;
    default: return TPickerTokenKind::Other;
  }
}

Integer CountPickerSections(const String& FullFormat, TPickerSectionKinds Kinds) {
  Integer count = 0;
  WalkPickerFormat(
      FullFormat, 0.0,
      [&](const String& token, char letter, const String&) {
        if (PickerTokenCounts(token, letter, Kinds)) ++count;
      },
      [](const String&) {});
  return count;
}

TPickerSectionInfo LocatePickerSection(const String& FullFormat, TPickerSectionKinds Kinds, Integer N,
                                       TDateTime Value) {
  TPickerSectionInfo info;
  String text;
  Integer number = 0;
  bool found = false;
  WalkPickerFormat(
      FullFormat, Value,
      [&](const String& token, char letter, const String& tokenText) {
        // With "dd/mm/yyyy", 5 March 2024, a '/' separator and N = 2, text holds "05/" when the
        // month arrives, so Start is 3, Length 2 and Prefix "05/03". An N below 1 or past the last
        // section leaves info at its defaults.
        if (!found && PickerTokenCounts(token, letter, Kinds) && ++number == N) {
          found = true;
          info.Start = static_cast<Integer>(text.size());
          info.Length = static_cast<Integer>(tokenText.size());
          info.Token = token;
          info.Prefix = text + tokenText;
        }
        text += tokenText;
      },
      [&](const String& literal) { text += literal; });
  return info;
}

Integer WidenTwoDigitYear(Integer YY, Integer Epoch) {
  // With Epoch 1950, 50 gives 1950 and 49 gives 2049, so a two-digit year lands in the hundred
  // years that start at Epoch.
  Integer year = YY + (Epoch / 100) * 100;
  if (YY < Epoch % 100) year += 100;
  return year;
}

Integer AdjustHourForAmPm(Integer Current, Integer Typed, bool TwelveHourClock) {
  if (!TwelveHourClock) return Typed;
  // Typing 3 at 15:00 gives 15, typing 12 at 15:00 gives 12 and typing 12 at 9:00 gives 0: the
  // half of the day in Current decides, since the typed digits don't tell it.
  if (Typed == 12 && Current < 12) return 0;
  if (Current > 11 && Typed < 12) return Typed + 12;
  return Typed;
}

TDateTime AddPickerMonths(Integer N, TDateTime Value) {
  Word y, m, d;
  DecodeDate(Value, y, m, d);
  // Division and remainder both take the sign of N, so month lands between -10 and 23 and one
  // correction is enough. March 2024 with N = -14 gives January 2023; with N = -3 month 0 becomes
  // December 2023.
  Integer year = y + N / 12;
  Integer month = m + N % 12;
  if (month > 12) {
    month -= 12;
    ++year;
  } else if (month < 1) {
    month += 12;
    --year;
  }
  if (year > 9999 || year < 1) return Value;
  const Word day = std::min<Word>(d, DaysInAMonth(static_cast<Word>(year), static_cast<Word>(month)));
  const TDateTime date = EncodeDate(static_cast<Word>(year), static_cast<Word>(month), day);
  // The time is the size of the fraction, so it also holds for negative values: -1.25 is 6:00 on
  // 29 December 1899.
  return ComposePickerDateTime(date, std::fabs(Value - std::trunc(Value)));
}
