// FormatDateTime's pattern interpreter and the scanners behind StrToDate and StrToTime.
#include "platform/runtime/DateFormat.h"

#include <cctype>
#include <cstdio>

#include "platform/runtime/Clock.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/Variant.h"

namespace {

// Patterns nest through ddddd, dddddd, c, t and tt; two levels are enough for any sane
// settings and stop a format that names itself from recursing for ever.
constexpr int kMaxNesting = 2;

// Only text is folded to upper case, so word must be given in capitals. Text that ends before word
// does is no match.
bool StartsWithNoCase(const String& text, size_t pos, const char* word) {
  for (size_t i = 0; word[i] != '\0'; ++i) {
    if (pos + i >= text.size()) return false;
    if (std::toupper(static_cast<unsigned char>(text[pos + i])) != word[i]) return false;
  }
  return true;
}

// An index outside 1..N yields a shared empty string, so the returned reference is valid either
// way.
template <size_t N>
const String& NameAt(const std::array<String, N>& names, int oneBasedIndex) {
  static const String empty;
  if (oneBasedIndex < 1 || oneBasedIndex > static_cast<int>(N)) return empty;
  return names[static_cast<size_t>(oneBasedIndex - 1)];
}

// Interprets one pattern for one value. Append walks the pattern and calls itself for tokens that
// stand for a format from the settings; all levels write to the same out_. Decoded fields and the
// 12-hour flag belong to a single Append call, so an inserted format does not inherit them.
class DateTimeFormatter {
 public:
  DateTimeFormatter(TDateTime value, const TFormatSettings& settings) : value_(value), settings_(settings) {}

  String Run(const String& format) {
    // An empty pattern means "C": the short date, followed by the long time unless the time is
    // midnight.
    Append(format.empty() ? String("C") : format);
    // Moves the text out, so a formatter is good for one Run.
    return std::move(out_);
  }

 private:
  // Date and time parts are decoded on first use and then reused by later tokens of the same
  // pattern.
  struct Fields {
    bool dateDecoded = false;
    bool timeDecoded = false;
    Word year = 0, month = 0, day = 0;
    Word hour = 0, min = 0, sec = 0, msec = 0;
  };

  // digits is a minimum, not a limit: 7 with 2 digits gives "07", while 123 with 1 digit stays
  // "123".
  void AppendNumber(int number, int digits) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%.*d", digits, number);
    out_ += buffer;
  }

  void DecodeDateOnce(Fields& f) {
    if (f.dateDecoded) return;
    DecodeDate(value_, f.year, f.month, f.day);
    f.dateDecoded = true;
  }

  void DecodeTimeOnce(Fields& f) {
    if (f.timeDecoded) return;
    DecodeTime(value_, f.hour, f.min, f.sec, f.msec);
    f.timeDecoded = true;
  }

  // The hour is on a 12-hour clock when an am/pm token follows it before the next hour token.
  static bool TwelveHourClockAhead(const String& format, size_t pos) {
    bool betweenQuotes = false;
    for (; pos < format.size(); ++pos) {
      const char c = format[pos];
      // The first unquoted 'a' settles the answer: a marker means a 12-hour clock, a day name such
      // as aaa does not.
      if ((c == 'A' || c == 'a') && !betweenQuotes)
        return StartsWithNoCase(format, pos, "AM/PM") || StartsWithNoCase(format, pos, "A/P") ||
               StartsWithNoCase(format, pos, "AMPM");
      if (c == 'H' || c == 'h') return false;
      if (c == '\'' || c == '"') betweenQuotes = !betweenQuotes;
    }
    return false;
  }

  void Append(const String& format) {
    // At the limit the format adds nothing. Run takes the first level and an inserted settings
    // format the second, so a ddddd inside ShortDateFormat itself yields no text.
    if (nesting_ >= kMaxNesting) return;
    ++nesting_;
    Fields f;
    bool use12HourClock = false;
    char lastToken = ' ';
    size_t pos = 0;
    while (pos < format.size()) {
      const char starter = format[pos++];
      char token = static_cast<char>(std::toupper(static_cast<unsigned char>(starter)));
      if (token >= 'A' && token <= 'Z') {
        // An m whose preceding letter token was an hour means minutes, so "hh:mm" prints minutes.
        // Separators leave lastToken alone. The token is stored as N, so another m after it is a
        // month again.
        if (token == 'M' && lastToken == 'H') token = 'N';
        lastToken = token;
      }
      // The run of identical characters (same case) starting at the token.
      auto takeCount = [&]() {
        // pos already stands one past the starter, hence the step back. Counting moves pos behind
        // the run; a change of case ends it, so "dD" is two tokens.
        const size_t start = pos - 1;
        while (pos < format.size() && format[pos] == starter) ++pos;
        return static_cast<int>(pos - start);
      };
      switch (token) {
        case 'Y': {
          const int count = takeCount();
          DecodeDateOnce(f);
          // For 2003, y and yy both give "03"; three or more give "2003".
          if (count <= 2)
            AppendNumber(f.year % 100, 2);
          else
            AppendNumber(f.year, 4);
          break;
        }
        case 'G':
          // The count is dropped, but the call is needed to swallow the whole run, so "gg" prints
          // the era once.
          takeCount();
          out_ += "A.D.";
          break;
        case 'E': {
          const int count = takeCount();
          DecodeDateOnce(f);
          // Unlike y, a single e does not pad: 2003 gives "3", ee gives "03" and longer runs
          // "2003".
          if (count == 1)
            AppendNumber(f.year % 100, 1);
          else if (count == 2)
            AppendNumber(f.year % 100, 2);
          else
            AppendNumber(f.year, 4);
          break;
        }
        case 'M': {
          const int count = takeCount();
          DecodeDateOnce(f);
          // The run length doubles as the minimum width: March is "3" for m and "03" for mm.
          if (count <= 2)
            AppendNumber(f.month, count);
          else if (count == 3)
            out_ += NameAt(settings_.ShortMonthNames, f.month);
          else
            out_ += NameAt(settings_.LongMonthNames, f.month);
          break;
        }
        case 'D': {
          const int count = takeCount();
          if (count <= 2) {
            DecodeDateOnce(f);
            AppendNumber(f.day, count);
          } else if (count == 3) {
            // Day names come straight from value_, so no date fields need decoding here.
            out_ += NameAt(settings_.ShortDayNames, DayOfWeek(value_));
          } else if (count == 4) {
            out_ += NameAt(settings_.LongDayNames, DayOfWeek(value_));
          } else if (count == 5) {
            // Five d's insert the short date format and six or more the long one, each as a nested
            // pattern.
            Append(settings_.ShortDateFormat);
          } else {
            Append(settings_.LongDateFormat);
          }
          break;
        }
        case 'H': {
          const int count = takeCount();
          DecodeTimeOnce(f);
          // The search starts behind the run, because a remaining h would end it at once. Once
          // set, the flag also holds for later hour tokens of this pattern.
          if (TwelveHourClockAhead(format, pos)) use12HourClock = true;
          int hour = f.hour;
          if (use12HourClock) {
            // Midnight reads 12 and 13 reads 1; 12 itself is left as it is.
            if (hour == 0)
              hour = 12;
            else if (hour > 12)
              hour -= 12;
          }
          // Runs longer than two print like hh.
          AppendNumber(hour, count > 2 ? 2 : count);
          break;
        }
        case 'N': {
          const int count = takeCount();
          DecodeTimeOnce(f);
          AppendNumber(f.min, count > 2 ? 2 : count);
          break;
        }
        case 'S': {
          const int count = takeCount();
          DecodeTimeOnce(f);
          AppendNumber(f.sec, count > 2 ? 2 : count);
          break;
        }
        case 'T': {
          const int count = takeCount();
          Append(count == 1 ? settings_.ShortTimeFormat : settings_.LongTimeFormat);
          break;
        }
        case 'Z': {
          const int count = takeCount();
          DecodeTimeOnce(f);
          // For 7 milliseconds z gives "7", zz "07" and zzz "007"; a value of 123 prints in full
          // in all three forms.
          AppendNumber(f.msec, count > 3 ? 3 : count);
          break;
        }
        case 'A':
          // No run is counted here, since the markers mix different letters; AppendMarker moves
          // pos itself.
          AppendMarker(format, pos, f, use12HourClock);
          break;
        case 'C': {
          takeCount();
          Append(settings_.ShortDateFormat);
          DecodeTimeOnce(f);
          // A time of 00:00:00 is left out. Milliseconds are not looked at, so half a second past
          // midnight still shows the date alone.
          if (f.hour != 0 || f.min != 0 || f.sec != 0) {
            out_ += ' ';
            Append(settings_.LongTimeFormat);
          }
          break;
        }
        case '/':
          // A separator of '\0' in the settings prints nothing.
          if (settings_.DateSeparator != '\0') out_ += settings_.DateSeparator;
          break;
        case ':':
          if (settings_.TimeSeparator != '\0') out_ += settings_.TimeSeparator;
          break;
        case '\'':
        case '"': {
          // The text runs to the next quote of the same kind, so "o'clock" in double quotes keeps
          // its apostrophe. Without a closing quote the rest of the pattern is literal.
          const size_t close = format.find(starter, pos);
          const size_t end = close == String::npos ? format.size() : close;
          out_.append(format, pos, end - pos);
          pos = close == String::npos ? end : end + 1;
          break;
        }
        default:
          // Writes starter rather than token, because token has been put in upper case.
          out_ += starter;
      }
    }
    // Giving the level back lets several nested tokens stand side by side in one pattern.
    --nesting_;
  }

  // At an 'a': one of the am/pm markers, a day name (aaa, aaaa), or a plain letter.
  void AppendMarker(const String& format, size_t& pos, Fields& f, bool& use12HourClock) {
    const size_t start = pos - 1;
    DecodeTimeOnce(f);
    const bool afternoon = f.hour >= 12;
    if (StartsWithNoCase(format, start, "AM/PM")) {
      // The marker is copied from the pattern, so its case survives: "am/pm" gives "am" from
      // offset 0 or "pm" from offset 3.
      out_.append(format, afternoon ? start + 3 : start, 2);
      pos = start + 5;
      use12HourClock = true;
    } else if (StartsWithNoCase(format, start, "A/P")) {
      out_ += format[afternoon ? start + 2 : start];
      pos = start + 3;
      use12HourClock = true;
    } else if (StartsWithNoCase(format, start, "AMPM")) {
      // This marker prints the settings' own strings, whatever case the pattern uses.
      out_ += afternoon ? settings_.TimePMString : settings_.TimeAMString;
      pos = start + 4;
      use12HourClock = true;
    } else if (StartsWithNoCase(format, start, "AAAA")) {
      // Four letters must be tested before three, as "aaaa" also starts with "aaa".
      out_ += NameAt(settings_.LongDayNames, DayOfWeek(value_));
      pos = start + 4;
    } else if (StartsWithNoCase(format, start, "AAA")) {
      out_ += NameAt(settings_.ShortDayNames, DayOfWeek(value_));
      pos = start + 3;
    } else {
      out_ += format[start];
    }
  }

  TDateTime value_;
  // Held by reference, so the settings must outlive the formatter.
  const TFormatSettings& settings_;
  String out_;
  int nesting_ = 0;
};

// --- Scanning text --------------------------------------------------------------------

enum class DateOrder { MDY, DMY, YMD };

// The order of day, month and year is that of the first of them in the short date format.
DateOrder DateOrderOf(const String& shortDateFormat) {
  for (const char c : shortDateFormat) {
    switch (std::toupper(static_cast<unsigned char>(c))) {
      case 'E':
      // Both e and y are year letters to the formatter, so either one puts the year first.
      case 'Y':
        return DateOrder::YMD;
      case 'M':
        return DateOrder::MDY;
      case 'D':
        return DateOrder::DMY;
      default:
        break;
    }
  }
  // A format without any of these letters counts as month, day, year.
  return DateOrder::MDY;
}

// A cursor over the text. ScanDate and ScanTime can share one scanner, so a time is read from
// where the date stopped. A failed match may skip blanks but consumes nothing else. The text must
// outlive the scanner.
class Scanner {
 public:
  explicit Scanner(const String& text) : text_(text) {}

  bool AtEnd() const { return pos_ >= text_.size(); }

  void SkipBlanks() {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
  }

  // Up to four digits are read; the value stays below 10000.
  bool Number(Word& number, int& digitCount) {
    SkipBlanks();
    size_t i = pos_;
    unsigned n = 0;
    // The limit is on the value, not on the digits: "12345" stops after 1234, while "00012" is
    // read whole. The result therefore fits a Word.
    while (i < text_.size() && std::isdigit(static_cast<unsigned char>(text_[i])) && n < 1000) {
      n = n * 10 + static_cast<unsigned>(text_[i] - '0');
      ++i;
    }
    if (i == pos_) return false;
    // Leading zeros count, which lets ScanDate tell the short year "03" from "0003".
    digitCount = static_cast<int>(i - pos_);
    pos_ = i;
    number = static_cast<Word>(n);
    return true;
  }

  bool Number(Word& number) {
    int digits;
    return Number(number, digits);
  }

  bool Char(char c) {
    SkipBlanks();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  bool Symbol(const String& symbol) {
    // An empty setting must not match, or it would be found at any position.
    if (symbol.empty()) return false;
    SkipBlanks();
    // The comparison ignores case, and substr shortens itself near the end of the text, so a
    // cut-off symbol simply fails to match.
    if (AnsiCompareText(symbol, text_.substr(pos_, symbol.size())) != 0) return false;
    pos_ += symbol.size();
    return true;
  }

 private:
  const String& text_;
  size_t pos_ = 0;
};

// Needs at least two numbers joined by the date separator. Range checks on month and day are left
// to TryEncodeDate.
bool ScanDate(Scanner& in, TDateTime& date, const TFormatSettings& settings) {
  const DateOrder order = DateOrderOf(settings.ShortDateFormat);
  Word n1, n2, n3;
  int len1, len2, len3;
  if (!(in.Number(n1, len1) && in.Char(settings.DateSeparator) && in.Number(n2, len2))) return false;
  Word year, month, day;
  // A second separator makes a third number compulsory, so "1/2/" is refused.
  if (in.Char(settings.DateSeparator)) {
    if (!in.Number(n3, len3)) return false;
    int yearLength;
    switch (order) {
      case DateOrder::MDY:
        year = n3, yearLength = len3, month = n1, day = n2;
        break;
      case DateOrder::DMY:
        year = n3, yearLength = len3, month = n2, day = n1;
        break;
      default:
        year = n1, yearLength = len1, month = n2, day = n3;
        break;
    }
    if (yearLength <= 2) {
      const int window = settings.TwoDigitYearCenturyWindow;
      // With a window of 50 in 2024 the base is 1974: 80 becomes 1980, while 03 first becomes
      // 1903, lies below the base and moves to 2003. With a window of 0 the current century is
      // used.
      const int centuryBase = CurrentYear() - window;
      int fullYear = year + centuryBase / 100 * 100;
      if (window > 0 && fullYear < centuryBase) fullYear += 100;
      year = static_cast<Word>(fullYear);
    }
  } else {
    // Without a third number the current year is assumed, and a year-first order reads the two
    // numbers as month and day.
    year = CurrentYear();
    if (order == DateOrder::DMY)
      day = n1, month = n2;
    else
      month = n1, day = n2;
  }
  // One dot after the date is optional, hence the ignored result. Skipping the blanks lets AtEnd
  // accept trailing spaces.
  in.Char('.');
  in.SkipBlanks();
  return TryEncodeDate(year, month, day, date);
}

bool ScanTime(Scanner& in, TDateTime& time, const TFormatSettings& settings) {
  auto marker = [&]() {
    // Returns the hours to add, 0 or 12, or -1 when there is no marker. English AM and PM are
    // accepted besides the settings' strings.
    if (in.Symbol(settings.TimeAMString) || in.Symbol("AM")) return 0;
    if (in.Symbol(settings.TimePMString) || in.Symbol("PM")) return 12;
    return -1;
  };
  int baseHour = marker();
  if (baseHour >= 0) in.SkipBlanks();
  Word hour, min = 0, sec = 0, msec = 0;
  // The hour alone is enough: "10" means 10:00, and parts not given stay 0. Once a separator is
  // read, though, a number must follow it.
  if (!in.Number(hour)) return false;
  if (in.Char(settings.TimeSeparator)) {
    if (!in.Number(min)) return false;
    if (in.Char(settings.TimeSeparator)) {
      if (!in.Number(sec)) return false;
      if (in.Char(settings.DecimalSeparator) && !in.Number(msec)) return false;
    }
  }
  // A marker behind the time is looked for only if none stood in front, so "AM 10:00 PM" leaves
  // text over and the callers refuse it.
  if (baseHour < 0) baseHour = marker();
  if (baseHour >= 0) {
    if (hour == 0 || hour > 12) return false;
    // 12 AM becomes 0 and 12 PM becomes 0 + 12 = 12, while 1 PM becomes 13.
    if (hour == 12) hour = 0;
    hour = static_cast<Word>(hour + baseHour);
  }
  in.SkipBlanks();
  return TryEncodeTime(hour, min, sec, msec, time);
}

// Being noreturn, it lets the StrTo functions return value after the check, as that point is
// reached only on success.
[[noreturn]] void ConvertError(const String& text, const char* what) {
  throw EConvertError("'" + text + "' is not a valid " + what);
}

String VariantDateText(TDateTime value) { return DateTimeToStr(value); }
bool VariantTextDate(const String& text, TDateTime& value) { return TryStrToDateTime(text, value); }

}  // namespace

// Both registered functions use the overloads without settings, so they follow FormatSettings() as
// it stands at each call.
void InstallVariantDateHooks() {
  SetVariantDateToStr(VariantDateText);
  SetVariantStrToDate(VariantTextDate);
}

String FormatDateTime(const String& format, TDateTime value, const TFormatSettings& settings) {
  return DateTimeFormatter(value, settings).Run(format);
}

String FormatDateTime(const String& format, TDateTime value) {
  return FormatDateTime(format, value, FormatSettings());
}

void DateTimeToString(String& result, const String& format, TDateTime value, const TFormatSettings& settings) {
  // The new text is complete before it is assigned, so result and format may be the same string.
  result = FormatDateTime(format, value, settings);
}

void DateTimeToString(String& result, const String& format, TDateTime value) {
  result = FormatDateTime(format, value, FormatSettings());
}

// "ddddd" stands for ShortDateFormat, "tt" below for LongTimeFormat, and the empty pattern for
// both with a midnight time left out.
String DateToStr(TDateTime value, const TFormatSettings& settings) { return FormatDateTime("ddddd", value, settings); }
String DateToStr(TDateTime value) { return DateToStr(value, FormatSettings()); }
String TimeToStr(TDateTime value, const TFormatSettings& settings) { return FormatDateTime("tt", value, settings); }
String TimeToStr(TDateTime value) { return TimeToStr(value, FormatSettings()); }
String DateTimeToStr(TDateTime value, const TFormatSettings& settings) { return FormatDateTime("", value, settings); }
String DateTimeToStr(TDateTime value) { return DateTimeToStr(value, FormatSettings()); }

// Leftover text makes the result false, but value may already have been written by then; callers
// should use it only on true.
bool TryStrToDate(const String& text, TDateTime& value, const TFormatSettings& settings) {
  Scanner in(text);
  return ScanDate(in, value, settings) && in.AtEnd();
}

bool TryStrToTime(const String& text, TDateTime& value, const TFormatSettings& settings) {
  Scanner in(text);
  return ScanTime(in, value, settings) && in.AtEnd();
}

// Tries a date with an optional time first; if that fails, the whole text is read again from the
// start as a time alone.
bool TryStrToDateTime(const String& text, TDateTime& value, const TFormatSettings& settings) {
  Scanner in(text);
  TDateTime date;
  TDateTime time = 0;
  // Text after the time is refused rather than ignored, so "1/2/2003 10:00 junk" is no date.
  if (!ScanDate(in, date, settings) || !(in.AtEnd() || (ScanTime(in, time, settings) && in.AtEnd())))
    return TryStrToTime(text, value, settings);
  // In a negative date the fraction still counts forward through the day, so it is subtracted: day
  // -1 at 06:00 is -1 - 0.25 = -1.25.
  value = date >= 0 ? date + time : date - time;
  return true;
}

TDateTime StrToDate(const String& text, const TFormatSettings& settings) {
  TDateTime value;
  if (!TryStrToDate(text, value, settings)) ConvertError(text, "date");
  return value;
}

TDateTime StrToTime(const String& text, const TFormatSettings& settings) {
  TDateTime value;
  if (!TryStrToTime(text, value, settings)) ConvertError(text, "time");
  return value;
}

TDateTime StrToDateTime(const String& text, const TFormatSettings& settings) {
  TDateTime value;
  if (!TryStrToDateTime(text, value, settings)) ConvertError(text, "date and time");
  return value;
}

// The Def forms return the default for text that does not parse, even if the attempt had already
// written to value.
TDateTime StrToDateDef(const String& text, TDateTime defaultValue, const TFormatSettings& settings) {
  TDateTime value;
  return TryStrToDate(text, value, settings) ? value : defaultValue;
}

TDateTime StrToTimeDef(const String& text, TDateTime defaultValue, const TFormatSettings& settings) {
  TDateTime value;
  return TryStrToTime(text, value, settings) ? value : defaultValue;
}

TDateTime StrToDateTimeDef(const String& text, TDateTime defaultValue, const TFormatSettings& settings) {
  TDateTime value;
  return TryStrToDateTime(text, value, settings) ? value : defaultValue;
}

// The overloads from here on fetch FormatSettings() per call, so a change to the settings applies
// from the next conversion.
TDateTime StrToDate(const String& text) { return StrToDate(text, FormatSettings()); }
bool TryStrToDate(const String& text, TDateTime& value) { return TryStrToDate(text, value, FormatSettings()); }
TDateTime StrToDateDef(const String& text, TDateTime defaultValue) {
  return StrToDateDef(text, defaultValue, FormatSettings());
}
TDateTime StrToTime(const String& text) { return StrToTime(text, FormatSettings()); }
bool TryStrToTime(const String& text, TDateTime& value) { return TryStrToTime(text, value, FormatSettings()); }
TDateTime StrToTimeDef(const String& text, TDateTime defaultValue) {
  return StrToTimeDef(text, defaultValue, FormatSettings());
}
TDateTime StrToDateTime(const String& text) { return StrToDateTime(text, FormatSettings()); }
bool TryStrToDateTime(const String& text, TDateTime& value) {
  return TryStrToDateTime(text, value, FormatSettings());
}
TDateTime StrToDateTimeDef(const String& text, TDateTime defaultValue) {
  return StrToDateTimeDef(text, defaultValue, FormatSettings());
}
