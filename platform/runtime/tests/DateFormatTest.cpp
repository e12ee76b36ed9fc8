// Date and time formatting and reading under the format settings, and the errors for bad texts.
#include "platform/runtime/DateFormat.h"

#include <cstdlib>
#include <ctime>
#include <vector>

#include <gtest/gtest.h>

#include "platform/runtime/Clock.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Variant.h"
#include "platform/runtime/tests/DecimalCommaLocale.h"

namespace {

// Saturday 5 April 2003.
const TDateTime kAfternoon = 37716 + EncodeTime(14, 7, 9, 45);
// The fields are all single digits (9:03:02.007), so a padded token and its short form give
// different texts, such as "007" for zzz and "7" for z.
const TDateTime kMorning = 37716 + EncodeTime(9, 3, 2, 7);
// Hour zero reads "12" on the twelve-hour clock and "00" on the other, which the 12:30 AM and
// 00:30 rows rely on.
const TDateTime kAfterMidnight = 37716 + EncodeTime(0, 30, 0, 0);
const TDateTime kNoon = 37716.5;
// With no fraction there is no time of day, and "c" then writes the date alone.
const TDateTime kMidnight = 37716;

// One row of the table: a format, the value given to it and the exact text that must come back.
struct FormatCase {
  const char* format;
  TDateTime value;
  const char* expected;
};

// Worked out by hand from the default settings: short date M/d/yyyy, long date
// "dddd, MMMM dd, yyyy", short time "h:mm AMPM", long time "h:mm:ss AMPM".
const FormatCase kFormatCases[] = {
    {"d", kAfternoon, "5"},
    {"dd", kAfternoon, "05"},
    {"ddd", kAfternoon, "Sat"},
    {"dddd", kAfternoon, "Saturday"},
    {"ddddd", kAfternoon, "4/5/2003"},
    {"dddddd", kAfternoon, "Saturday, April 05, 2003"},
    {"m", kAfternoon, "4"},
    {"mm", kAfternoon, "04"},
    {"mmm", kAfternoon, "Apr"},
    {"mmmm", kAfternoon, "April"},
    {"MMMM yyyy", kAfternoon, "April 2003"},
    {"y", kAfternoon, "03"},
    {"yy", kAfternoon, "03"},
    {"yyyy", kAfternoon, "2003"},
    {"e", kAfternoon, "3"},
    {"ee", kAfternoon, "03"},
    {"eeee", kAfternoon, "2003"},
    {"g", kAfternoon, "A.D."},
    {"gg", kAfternoon, "A.D."},
    {"h", kMorning, "9"},
    {"hh", kMorning, "09"},
    {"hhh", kAfternoon, "14"},
    {"n", kMorning, "3"},
    {"nn", kMorning, "03"},
    {"s", kMorning, "2"},
    {"ss", kMorning, "02"},
    {"z", kMorning, "7"},
    {"zzz", kMorning, "007"},
    {"z", kAfternoon, "45"},
    {"hh:mm", kAfternoon, "14:07"},      // m after h is minutes
    {"h m", kAfternoon, "14 7"},
    {"mm:ss", kAfternoon, "04:09"},      // but not without the hour
    {"hh:nn mm", kAfternoon, "14:07 04"},  // nor after another token
    {"h:nn am/pm", kAfternoon, "2:07 pm"},
    {"h:nn am/pm", kMorning, "9:03 am"},
    {"hh:nn AM/PM", kAfternoon, "02:07 PM"},
    {"h:nn AM/PM", kAfterMidnight, "12:30 AM"},
    {"h:nn AM/PM", kNoon, "12:00 PM"},
    {"hh:nn", kAfterMidnight, "00:30"},
    {"h a/p", kAfternoon, "2 p"},
    {"h A/P", kMorning, "9 A"},
    {"h ampm", kAfternoon, "2 PM"},
    {"h ampm", kMorning, "9 AM"},
    {"h 'am/pm'", kAfternoon, "14 am/pm"},  // quoted markers do not switch the clock
    {"aaa aaaa", kAfternoon, "Sat Saturday"},
    {"t", kAfternoon, "2:07 PM"},
    {"tt", kAfternoon, "2:07:09 PM"},
    {"c", kAfternoon, "4/5/2003 2:07:09 PM"},
    {"c", kMidnight, "4/5/2003"},
    {"", kAfternoon, "4/5/2003 2:07:09 PM"},
    {"dd/mm/yyyy hh:nn:ss", kAfternoon, "05/04/2003 14:07:09"},
    {"'Day' d \"of\" mmmm", kAfternoon, "Day 5 of April"},
    {"'hh:mm", kAfternoon, "hh:mm"},  // an unclosed quote runs to the end
    {"yyyy#x!", kAfternoon, "2003#x!"},
    {"DDMM", kAfternoon, "0504"},
    {"yyyy-mm-dd hh:nn", -1.25, "1899-12-29 06:00"},
};

// Gathers the text of every table row, the three shortcuts and one text that was read and written
// again. The locale test calls it twice and compares the lists element by element, so it must
// depend on nothing but the settings and the pinned clock.
std::vector<String> FormatAll() {
  std::vector<String> out;
  for (const FormatCase& c : kFormatCases) out.push_back(FormatDateTime(c.format, c.value));
  out.push_back(DateTimeToStr(kMorning));
  out.push_back(DateToStr(kMorning));
  out.push_back(TimeToStr(kMorning));
  // This entry has to stay last, because the locale test picks it out with back().
  out.push_back(FormatDateTime("c", StrToDateTime("12/31/1999 11:59:58 PM")));
  return out;
}

}  // namespace

// The formatting calls here take no settings argument and read the shared ones, so these are reset
// first: an earlier test may have changed them.
TEST(DateFormat, EveryTokenFormatsAsExpected) {
  ResetFormatSettings();
  for (const FormatCase& c : kFormatCases)
    EXPECT_EQ(FormatDateTime(c.format, c.value), c.expected) << "format \"" << c.format << "\"";
}

// The date shortcut follows the short date and the time shortcut the long time. The combined one
// drops the time at midnight, as "c" does.
TEST(DateFormat, ShortcutsUseShortDateAndLongTime) {
  ResetFormatSettings();
  EXPECT_EQ(DateToStr(kAfternoon), "4/5/2003");
  EXPECT_EQ(TimeToStr(kAfternoon), "2:07:09 PM");
  EXPECT_EQ(DateTimeToStr(kAfternoon), "4/5/2003 2:07:09 PM");
  EXPECT_EQ(DateTimeToStr(kMidnight), "4/5/2003");
  EXPECT_EQ(DateTimeToStr(kMidnight + EncodeTime(0, 0, 0, 500)), "4/5/2003");  // milliseconds alone count as midnight
}

// In a format, '/' and ':' stand for the configured separators and are not copied as they are.
// With '.' and '-' set, "dd/mm/yyyy" gives 05.04.2003 and "hh:nn:ss" gives 14-07-09.
TEST(DateFormat, SettingsDriveSeparatorsNamesAndNestedFormats) {
  TFormatSettings british;
  british.DateSeparator = '.';
  british.TimeSeparator = '-';
  british.ShortDateFormat = "dd/mm/yyyy";
  british.LongTimeFormat = "hh:nn:ss";
  // The month names are indexed from zero, so 3 is April.
  british.LongMonthNames[3] = "Avril";
  EXPECT_EQ(FormatDateTime("c", kAfternoon, british), "05.04.2003 14-07-09");
  EXPECT_EQ(FormatDateTime("d mmmm", kAfternoon, british), "5 Avril");
  EXPECT_EQ(DateToStr(kAfternoon, british), "05.04.2003");

  // A zero character means no separator at all: nothing is written between day and month, not even
  // a zero byte.
  british.DateSeparator = '\0';
  EXPECT_EQ(FormatDateTime("dd/mm", kAfternoon, british), "0504");

  // A format that names itself stops after two levels instead of recursing for ever.
  british.ShortDateFormat = "[ddddd]";
  // The outer ddddd writes the brackets from the short date format, and the ddddd between them
  // writes nothing.
  EXPECT_EQ(FormatDateTime("ddddd", kAfternoon, british), "[]");

  FormatSettingsScope scope;
  // DateToStr without a settings argument reads this shared object at the time of the call, so the
  // change shows at once.
  FormatSettings().ShortDateFormat = "yyyy-mm-dd";
  EXPECT_EQ(DateToStr(kAfternoon), "2003-04-05");
}

TEST(DateFormat, ValuesOutsideTheCalendarDoNotCrash) {
  ResetFormatSettings();
  // Day -693594 is the one before 1 January of year 1. Its fields count as zeros, so numbers print
  // as padded zeros and the month names as nothing, which leaves two spaces before the bar.
  EXPECT_EQ(FormatDateTime("yyyy mm dd mmm mmmm|", -693594), "0000 00 00  |");
  // A value too large to be a day number is refused with an error and gives no text.
  EXPECT_THROW(FormatDateTime("c", 1e300), EConvertError);
}

// The order of day, month and year in the short date format decides how the numbers are read:
// "4/5/2003" under M/d/yyyy and "05/04/2003" under dd/mm/yyyy are the same day.
TEST(DateFormat, StrToDateFollowsTheShortDateOrder) {
  // The year is pinned because a text without one takes the current year, and because two-digit
  // years are placed relative to it.
  ClockForTestingScope clock(EncodeDate(2025, 6, 15));
  struct Case {
    const char* shortDateFormat;
    char separator;
    // How many years back from the current one the hundred-year span for two-digit years begins.
    // With 50 in 2025 it starts at 1975, so 75 is 1975 and 74 is 2074. With 0, the year 99 becomes
    // 2099.
    Word window;
    const char* text;
    Word year, month, day;
  };
  const Case cases[] = {
      {"M/d/yyyy", '/', 50, "4/5/2003", 2003, 4, 5},
      {"M/d/yyyy", '/', 50, " 4 / 5 / 2003 ", 2003, 4, 5},
      {"M/d/yyyy", '/', 50, "4/5/2003.", 2003, 4, 5},
      {"M/d/yyyy", '/', 50, "4/5", 2025, 4, 5},
      {"M/d/yyyy", '/', 50, "12/31/99", 1999, 12, 31},
      {"M/d/yyyy", '/', 50, "1/1/75", 1975, 1, 1},
      {"M/d/yyyy", '/', 50, "1/1/74", 2074, 1, 1},
      {"M/d/yyyy", '/', 50, "1/1/5", 2005, 1, 1},
      {"M/d/yyyy", '/', 0, "1/1/99", 2099, 1, 1},
      {"M/d/yyyy", '/', 50, "2/29/2004", 2004, 2, 29},
      {"dd/mm/yyyy", '/', 50, "05/04/2003", 2003, 4, 5},
      {"dd/mm/yyyy", '/', 50, "31/12/03", 2003, 12, 31},
      {"dd/mm/yyyy", '/', 50, "5/4", 2025, 4, 5},
      {"yyyy-mm-dd", '-', 50, "2003-04-05", 2003, 4, 5},
      {"yyyy-mm-dd", '-', 50, "03-04-05", 2003, 4, 5},
  };
  for (const Case& c : cases) {
    TFormatSettings settings;
    settings.ShortDateFormat = c.shortDateFormat;
    settings.DateSeparator = c.separator;
    settings.TwoDigitYearCenturyWindow = c.window;
    EXPECT_EQ(StrToDate(c.text, settings), EncodeDate(c.year, c.month, c.day)) << c.shortDateFormat << " " << c.text;
  }
}

// Each text must fail in two ways: StrToDate raises an error that quotes the text unchanged, and
// StrToDateDef hands back its default.
TEST(DateFormat, BadDateTextsRaiseTheConversionError) {
  ResetFormatSettings();
  for (const char* text : {"", "abc", "4/5/2003x", "2/29/2003", "13/1/2003", "4-5-2003", "4/", "4//2003",
                           "4/5/2003 10:00"}) {
    try {
      StrToDate(text);
      // Reached only when the call above did not throw.
      ADD_FAILURE() << text;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), String("'") + text + "' is not a valid date");
    }
    EXPECT_EQ(StrToDateDef(text, -7), -7) << text;
  }
  TFormatSettings dmy;
  dmy.ShortDateFormat = "dd/mm/yyyy";
  TDateTime out = 0;
  // Under a day-first order 31 would be the month. The text is refused, and the two numbers are
  // not swapped to make it fit.
  EXPECT_FALSE(TryStrToDate("12/31/2003", out, dmy));
  EXPECT_TRUE(TryStrToDate("31/12/2003", out, dmy));
  EXPECT_EQ(out, EncodeDate(2003, 12, 31));
}

// The marker may stand before or after the time and in either case, and parts left out count as
// zero. 12 AM is hour 0 and 12 PM stays 12.
TEST(DateFormat, StrToTimeReadsClockTimesAndMarkers) {
  ResetFormatSettings();
  struct Case {
    const char* text;
    Word hour, min, sec, msec;
  };
  const Case cases[] = {
      {"14:07:09", 14, 7, 9, 0}, {"2:07 PM", 14, 7, 0, 0},    {"2:07 pm", 14, 7, 0, 0},
      {"PM 2:07", 14, 7, 0, 0},  {"12:00 AM", 0, 0, 0, 0},    {"12:30 PM", 12, 30, 0, 0},
      {"9", 9, 0, 0, 0},         {"14:07:09.045", 14, 7, 9, 45}, {" 8 : 05 ", 8, 5, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(StrToTime(c.text), EncodeTime(c.hour, c.min, c.sec, c.msec)) << c.text;

  // Beside a marker the hour must lie between 1 and 12, so "13:00 PM" and "0:30 AM" fail although
  // both are hours of the day. Milliseconds end at 999.
  for (const char* text : {"", "abc", "25:00", "13:00 PM", "0:30 AM", "1:60", "1:", "10:00 x", "1:00:00.1000"}) {
    try {
      StrToTime(text);
      ADD_FAILURE() << text;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), String("'") + text + "' is not a valid time");
    }
    EXPECT_EQ(StrToTimeDef(text, 0.5), 0.5) << text;
  }

  TFormatSettings dotted;
  dotted.TimeSeparator = '.';
  dotted.TimeAMString = "vorm.";
  dotted.TimePMString = "nachm.";
  // The dot is both the time separator and the end of the marker, so the reader must not take the
  // marker's own dot for another separator.
  EXPECT_EQ(StrToTime("2.07 nachm.", dotted), EncodeTime(14, 7, 0, 0));
}

// A date alone gives a whole number and a time alone a bare fraction on day zero.
TEST(DateFormat, StrToDateTimeTakesDateTimeOrEither) {
  ClockForTestingScope clock(EncodeDate(2025, 6, 15));
  ResetFormatSettings();
  EXPECT_EQ(StrToDateTime("4/5/2003 14:07"), 37716 + EncodeTime(14, 7, 0, 0));
  EXPECT_EQ(StrToDateTime("4/5/2003"), 37716);
  EXPECT_EQ(StrToDateTime("2:07:09 PM"), EncodeTime(14, 7, 9, 0));
  // 29 December 1899 is day -1, and before day zero the time is subtracted: 6:00 is a quarter of a
  // day, so the result is -1.25 and not -0.75.
  EXPECT_EQ(StrToDateTime("12/29/1899 6:00"), -1.25);
  // The default long time writes no milliseconds, so the 45 in kAfternoon are lost on the way
  // through text.
  EXPECT_EQ(StrToDateTime(DateTimeToStr(kAfternoon)), 37716 + EncodeTime(14, 7, 9, 0));

  // Text after the time is refused rather than dropped.
  for (const char* text : {"4/5/2003 14:07 junk", "junk", "4/5/2003 25:00"}) {
    try {
      StrToDateTime(text);
      ADD_FAILURE() << text;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), String("'") + text + "' is not a valid date and time");
    }
  }
  EXPECT_EQ(StrToDateTimeDef("junk", 3), 3);
}

// Conversions between variants and strings go through the same date texts, including the dropped
// time at midnight.
TEST(DateFormat, VariantDatesUseTheDateTexts) {
  ClockForTestingScope clock(EncodeDate(2025, 6, 15));
  ResetFormatSettings();
  InstallVariantDateHooks();  // in case a test before this one replaced them
  EXPECT_EQ(VarToStr(Variant::FromDate(kAfternoon)), "4/5/2003 2:07:09 PM");
  EXPECT_EQ(VarToStr(Variant::FromDate(kMidnight)), "4/5/2003");
  EXPECT_EQ(VarAsType(Variant(String("4/5/2003 14:07")), varDate).AsDateTime(), 37716 + EncodeTime(14, 7, 0, 0));
  EXPECT_THROW(VarAsType(Variant(String("not a date")), varDate), Exception);
}

// The machine's locale and time zone must not change a single character of the output.
TEST(DateFormat, OutputIsTheSameUnderAnotherLocaleAndTimeZone) {
  ClockForTestingScope clock(EncodeDate(2025, 6, 15));
  ResetFormatSettings();
  // Taken before the locale and the time zone are switched, as the list to compare with.
  const std::vector<String> before = FormatAll();

  const char* oldTz = std::getenv("TZ");
  // Copied because the pointer from getenv may stop being valid once setenv changes the variable.
  // Afterwards oldTz serves only to tell whether TZ was set.
  const String savedTz = oldTz != nullptr ? oldTz : "";
  std::vector<String> after;
  {
    // Lives to the end of this block, so the earlier locale is back before the lists are compared.
    DecimalCommaLocale comma;
    setenv("TZ", "Asia/Singapore", 1);
    // The C library takes up a changed TZ when tzset runs.
    tzset();
    after = FormatAll();
  }

  // An unset TZ means the machine's own zone while an empty one does not, so a variable that was
  // missing is removed again and not set to "".
  if (oldTz != nullptr)
    setenv("TZ", savedTz.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();

  EXPECT_EQ(before, after);
  EXPECT_EQ(before.back(), "12/31/1999 11:59:58 PM");
}
