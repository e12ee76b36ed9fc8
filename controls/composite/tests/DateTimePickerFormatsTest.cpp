// The picker's formats and sections: which pattern a picker shows, its expansion, the sections
// counted for each kind and where they lie in the text, checked against texts worked out by hand
// and against the text FormatDateTime itself gives.
#include <gtest/gtest.h>

#include "controls/composite/DateTimePickerFormats.h"
#include "controls/composite/tests/DateTimePickerTestSupport.h"
#include "platform/data/DataSource.h"
#include "platform/data/DateTimeFields.h"
#include "platform/data/tests/MemDataSet.h"
#include "platform/runtime/DateFormat.h"

namespace {

class DateTimePickerFormatsTest : public DateTimePickerFixture {};

// One picker setup with two results: the pattern as it was chosen, and the same pattern with short
// markers such as c, t or ddddd written out in full.
struct PickerFormatCase {
  const char* displayFormat;
  TFieldType fieldType;  // ftUnknown: unbound
  const char* fieldFormat;
  TwwDTEditDataType unbound;
  TDTDateFormat dateFormat;
  const char* expectedDisplay;
  const char* expectedFull;
};

// The picker's own format comes first, then the field's, then a default. The default follows the
// field's type when bound, so a date field in a picker set to the time type still gives the long
// date. The date format picks short or long, except that a date-time field stays at c.
TEST_F(DateTimePickerFormatsTest, DisplayAndFullFormatsFollowPickerFieldKindAndDateFormat) {
  const PickerFormatCase cases[] = {
      {"", ftUnknown, "", wwDTEdtDateTime, dfShort, "c", "dd/mm/yyyy hh:nn:ss"},
      {"", ftUnknown, "", wwDTEdtDateTime, dfLong, "dddd d mmmm yyyy hh:nn:ss", "dddd d mmmm yyyy hh:nn:ss"},
      {"", ftUnknown, "", wwDTEdtDate, dfShort, "dd/mm/yyyy", "dd/mm/yyyy"},
      {"", ftUnknown, "", wwDTEdtDate, dfLong, "dddd d mmmm yyyy", "dddd d mmmm yyyy"},
      {"", ftUnknown, "", wwDTEdtTime, dfShort, "hh:nn", "hh:nn"},
      {"", ftUnknown, "", wwDTEdtTime, dfLong, "hh:nn:ss", "hh:nn:ss"},
      {"dddddd", ftUnknown, "", wwDTEdtDateTime, dfShort, "dddddd", "dddd d mmmm yyyy"},
      {"ddddd hh", ftUnknown, "", wwDTEdtDateTime, dfShort, "ddddd hh", "dd/mm/yyyy hh"},
      {"tt", ftUnknown, "", wwDTEdtTime, dfShort, "tt", "hh:nn:ss"},
      {"t", ftUnknown, "", wwDTEdtTime, dfLong, "t", "hh:nn"},
      // "c" goes first, so the "t" after it is the short time, not part of the long one.
      {"c t", ftUnknown, "", wwDTEdtDateTime, dfShort, "c t", "dd/mm/yyyy hh:nn:ss hh:nn"},
      {"", ftDate, "mmm d, yyyy", wwDTEdtDateTime, dfShort, "mmm d, yyyy", "mmm d, yyyy"},
      {"dd.mm.yy", ftDate, "yyyy-mm-dd", wwDTEdtDateTime, dfShort, "dd.mm.yy", "dd.mm.yy"},
      {"", ftDate, "", wwDTEdtTime, dfLong, "dddd d mmmm yyyy", "dddd d mmmm yyyy"},
      {"", ftTime, "", wwDTEdtDateTime, dfShort, "hh:nn", "hh:nn"},
      {"", ftDateTime, "", wwDTEdtDate, dfShort, "c", "dd/mm/yyyy hh:nn:ss"},
      {"", ftDateTime, "c", wwDTEdtDate, dfLong, "c", "dd/mm/yyyy hh:nn:ss"},
  };
  for (const PickerFormatCase& c : cases) {
    SCOPED_TRACE(std::string(c.displayFormat) + " / field " + c.fieldFormat);
    TMemDataSet data;
    TDataSource source(nullptr);
    auto* picker = NewPicker(c.unbound);
    picker->SetDateFormat(c.dateFormat);
    picker->SetDisplayFormat(c.displayFormat);
    // ftUnknown skips the binding. Otherwise the field gets its format before the picker is bound,
    // so the picker meets it complete.
    if (c.fieldType != ftUnknown) {
      data.FieldDefs()->Add("WHEN", c.fieldType);
      data.Open();
      static_cast<TDateTimeField*>(data.FieldByName("WHEN"))->SetDisplayFormat(c.fieldFormat);
      source.SetDataSet(&data);
      picker->SetDataSource(&source);
      picker->SetDataField("WHEN");
      // Without this check a failed binding would go on as an unbound picker, and the case would
      // test the wrong defaults.
      ASSERT_NE(picker->Field(), nullptr);
    }
    EXPECT_EQ(picker->GetDisplayFormat(true), c.expectedDisplay);
    EXPECT_EQ(picker->GetFullFormat(), c.expectedFull);
    // The picker goes first, while the dataset and source of this pass still exist.
    delete picker;
  }
}

// The argument says whether a default may be used. With false only a pattern that was really set
// is returned, so a fresh date picker gives an empty string and not dd/mm/yyyy.
TEST_F(DateTimePickerFormatsTest, WithoutAnyFormatThereIsNoDisplayFormatUnlessTheDefaultIsAskedFor) {
  auto* picker = NewPicker(wwDTEdtDate);
  EXPECT_EQ(picker->GetDisplayFormat(false), "");
  picker->SetDisplayFormat("yyyy");
  EXPECT_EQ(picker->GetDisplayFormat(false), "yyyy");
}

// An empty format limits nothing and so has both parts. The mm in h:mm counts as minutes and adds
// no date, and quoted text and zzz add neither part.
TEST_F(DateTimePickerFormatsTest, FormatsHaveADateOrATimeByTheirSections) {
  struct {
    const char* format;
    bool date, time;
  } const cases[] = {
      {"", true, true},          {"c", true, true},           {"hh:nn", false, true},
      {"dd/mm/yyyy", true, false}, {"t", false, true},        {"ddddd", true, false},
      {"mmm d", true, false},    {"h:mm", false, true},       {"yyyy 'at' hh", true, true},
      {"am/pm", false, true},    {"'day'", false, false},     {"zzz", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(TwwDBCustomDateTimePicker::FormatHasDate(c.format), c.date);
    EXPECT_EQ(TwwDBCustomDateTimePicker::FormatHasTime(c.format), c.time);
  }
}

// An m after an hour means minutes: hh:mm read at 4 gives nn, but capital MM and the longer mmm
// stay months. A run ignores case and takes that of its first letter, so Dd gives DD. The a of "h
// ax" starts no marker and gives an empty token.
TEST(DateTimePickerTokenTest, TokensAreRunsMarkersOrMinutesAfterAnHour) {
  struct {
    const char* format;
    Integer pos;
    const char* token;
    Integer lastPos;
  } const cases[] = {
      {"dd/mm/yyyy", 1, "dd", 2},   {"dd/mm/yyyy", 4, "mm", 5},  {"dd/mm/yyyy", 7, "yyyy", 10},
      {"hh:mm", 4, "nn", 5},        {"h:m", 3, "n", 3},          {"hh:MM", 4, "MM", 5},
      {"h:mmm", 3, "mmm", 5},       {"Dd", 1, "DD", 2},          {"h a/p", 3, "a/p", 5},
      {"h AM/pm", 3, "AM/pm", 7},   {"h AmPm", 3, "AmPm", 6},    {"h ax", 3, "", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " at " + std::to_string(c.pos));
    // The position counts from 1 and is changed by the call to the token's last character, so a
    // copy is passed. For dd/mm/yyyy it goes in as 4 and comes back as 5.
    Integer pos = c.pos;
    EXPECT_EQ(ReadPickerFormatToken(c.format[c.pos - 1], c.format, pos), c.token);
    EXPECT_EQ(pos, c.lastPos);
  }
}

// Start counts from 0 in the shown text, and prefix is the text up to and including the section.
// An empty token marks a section number beyond the last one.
struct PickerSectionCase {
  const char* fullFormat;
  TwwDTEditDataType kind;
  Integer n;
  TDateTime value;
  Integer start, length;
  const char* token;
  const char* prefix;
};

// Section 4 of dd/mm/yyyy hh:nn is the hour: "15/03/2024 " has 11 characters, so it starts at 11
// with length 2. For a time picker the same place is section 1, because the date tokens before it
// still take up room but are not counted.
TEST_F(DateTimePickerFormatsTest, SectionsAreFoundInTheTextOfTheValueForThePickersKind) {
  const TDateTime friday = At(2024, 3, 15, 14, 5, 9);  // Friday 15 March 2024, 14:05:09
  // Half past midnight separates the two clocks: with an am/pm marker in the pattern the hour is
  // written 12, without one it is 0.
  const TDateTime halfPastMidnight = At(2024, 3, 15, 0, 30);
  const PickerSectionCase cases[] = {
      {"dd/mm/yyyy hh:nn", wwDTEdtDateTime, 1, friday, 0, 2, "dd", "15"},
      {"dd/mm/yyyy hh:nn", wwDTEdtDateTime, 3, friday, 6, 4, "yyyy", "15/03/2024"},
      {"dd/mm/yyyy hh:nn", wwDTEdtDateTime, 4, friday, 11, 2, "hh", "15/03/2024 14"},
      {"dd/mm/yyyy hh:nn", wwDTEdtDateTime, 5, friday, 14, 2, "nn", "15/03/2024 14:05"},
      {"dd/mm/yyyy hh:nn", wwDTEdtDateTime, 6, friday, 0, 0, "", ""},
      {"dd/mm/yyyy hh:nn", wwDTEdtDate, 3, friday, 6, 4, "yyyy", "15/03/2024"},
      {"dd/mm/yyyy hh:nn", wwDTEdtDate, 4, friday, 0, 0, "", ""},
      // The date tokens of a time picker add their text but no section.
      {"dd/mm/yyyy hh:nn", wwDTEdtTime, 1, friday, 11, 2, "hh", "15/03/2024 14"},
      {"hh:mm", wwDTEdtTime, 2, friday, 3, 2, "nn", "14:05"},
      {"h:mm am/pm", wwDTEdtTime, 1, friday, 0, 1, "h", "2"},
      {"h:mm am/pm", wwDTEdtTime, 2, friday, 2, 2, "nn", "2:05"},
      {"h:mm am/pm", wwDTEdtTime, 3, friday, 5, 2, "am/pm", "2:05 pm"},
      {"hh:nn AMPM", wwDTEdtTime, 3, halfPastMidnight, 6, 2, "AMPM", "12:30 AM"},
      {"mmm d", wwDTEdtDate, 2, friday, 4, 2, "d", "Mar 15"},
      {"h:nn", wwDTEdtTime, 1, halfPastMidnight, 0, 1, "h", "0"},
      {"h:nn", wwDTEdtTime, 2, halfPastMidnight, 2, 2, "nn", "0:30"},
      {"ddd dd/mm/yyyy", wwDTEdtDate, 2, friday, 4, 2, "dd", "Fri 15"},
      {"dddd d mmmm yyyy", wwDTEdtDate, 3, friday, 10, 5, "mmmm", "Friday 15 March"},
      {"d/m/yy", wwDTEdtDate, 3, At(2024, 3, 5), 4, 2, "yy", "5/3/24"},
      {"yyyy 'de' mmm", wwDTEdtDate, 2, friday, 8, 3, "mmm", "2024 de Mar"},
  };
  for (const PickerSectionCase& c : cases) {
    SCOPED_TRACE(std::string(c.fullFormat) + " section " + std::to_string(c.n));
    auto* picker = NewPicker(c.kind);
    picker->SetDisplayFormat(c.fullFormat);
    const TPickerSectionInfo info = picker->GetSectionInfo(c.n, c.value);
    EXPECT_EQ(info.Token, c.token);
    EXPECT_EQ(info.Prefix, c.prefix);
    // For a section that does not exist, the empty token and prefix checked above are enough; its
    // place in the text has no meaning.
    if (*c.token) {
      EXPECT_EQ(info.Start, c.start);
      EXPECT_EQ(info.Length, c.length);
    }
    delete picker;
  }
}

// Weekday names and am/pm count as sections, quoted text and zzz do not. So dddd d mmmm yyyy has
// four, and 'at' hh 'h' has only the hour.
TEST_F(DateTimePickerFormatsTest, SectionCountsDependOnTheKind) {
  struct {
    const char* format;
    Integer dateTime, date, time;
  } const cases[] = {
      {"dd/mm/yyyy hh:nn", 5, 3, 2}, {"h:mm am/pm", 3, 0, 3}, {"mmm d", 2, 2, 0},
      {"dddd d mmmm yyyy", 4, 4, 0}, {"'at' hh 'h'", 1, 0, 1}, {"yyyy zzz", 1, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    // The pair of flags says whether date tokens and time tokens count, in that order.
    EXPECT_EQ(CountPickerSections(c.format, {true, true}), c.dateTime);
    EXPECT_EQ(CountPickerSections(c.format, {true, false}), c.date);
    EXPECT_EQ(CountPickerSections(c.format, {false, true}), c.time);
  }
}

// Whatever the pattern, each section's place must agree with the text the picker shows.
TEST_F(DateTimePickerFormatsTest, EverySectionLiesWhereFormatDateTimeWritesIt) {
  const char* formats[] = {"c", "dddddd tt", "dd/mm/yy h:nn:ss a/p", "ddd d-mmm-yyyy 'at' hh:mm",
                           "h:nn AM/PM dd", "yyyy mmmm \"the\" d, hh:nn:ss.zzz"};
  // The values are chosen for their edges: an afternoon hour, midnight at a year's end, and 12:59
  // on a date with one-digit day and month, where texts change length.
  const TDateTime values[] = {At(2024, 3, 15, 14, 5, 9), At(1999, 12, 31, 0, 0, 0), At(2001, 1, 2, 12, 59, 1)};
  for (const char* format : formats) {
    // Counting and locating work on the written-out pattern, so markers such as c or dddddd are
    // expanded first.
    const String full = ExpandPickerFormat(format);
    const Integer count = CountPickerSections(full, {true, true});
    // A count of zero would skip the inner loop and let the pattern pass without a single check.
    ASSERT_GT(count, 0) << format;
    for (TDateTime value : values) {
      const String shown = FormatDateTime(full, value);
      for (Integer n = 1; n <= count; ++n) {
        SCOPED_TRACE(std::string(format) + " section " + std::to_string(n) + " of " + shown);
        const TPickerSectionInfo info = LocatePickerSection(full, {true, true}, n, value);
        ASSERT_LE(info.Prefix.size(), shown.size());
        EXPECT_EQ(shown.substr(0, info.Prefix.size()), info.Prefix);
        // The prefix has to end exactly where the section ends; together with the comparison above
        // this ties the section's place to the text FormatDateTime wrote.
        EXPECT_EQ(static_cast<size_t>(info.Start + info.Length), info.Prefix.size());
      }
      EXPECT_EQ(LocatePickerSection(full, {true, true}, count + 1, value).Prefix, "");
    }
  }
}

// The result lies in the hundred years that begin with the epoch. For 1950, 50 gives 1950 itself,
// while 49 would fall before it and becomes 2049.
TEST(DateTimePickerArithmeticTest, TwoDigitYearsWidenThroughTheEpoch) {
  struct {
    Integer yy, epoch, year;
  } const cases[] = {{49, 1950, 2049}, {50, 1950, 1950}, {0, 1950, 2000}, {99, 2000, 2099}, {0, 2000, 2000}};
  for (const auto& c : cases) EXPECT_EQ(WidenTwoDigitYear(c.yy, c.epoch), c.year) << c.yy << " " << c.epoch;
}

// A typed 12 counts as 0 within its half of the day, and the afternoon adds 12: from 9 it gives 0,
// from 15 it gives 12. A typed 3 at 15 o'clock stays 15, and without the twelve-hour clock the
// typed number is taken as it is.
TEST(DateTimePickerArithmeticTest, TypedHoursOnATwelveHourClockStayInTheirHalfOfTheDay) {
  struct {
    Integer current, typed;
    bool twelve;
    Integer hour;
  } const cases[] = {{9, 12, true, 0},  {15, 12, true, 12}, {15, 3, true, 15},
                     {9, 3, true, 3},   {15, 3, false, 3},  {9, 12, false, 12}};
  for (const auto& c : cases)
    EXPECT_EQ(AdjustHourForAmPm(c.current, c.typed, c.twelve), c.hour) << c.current << " " << c.typed;
}

TEST(DateTimePickerArithmeticTest, AddingMonthsClampsTheDayKeepsTheTimeAndStopsAtTheLastYear) {
  const TDateTime noon = 0.5;
  // 31 January has no counterpart in February, so the day drops to 29 in the leap year 2024. The
  // half day added on both sides shows that the time is carried over.
  EXPECT_EQ(AddPickerMonths(1, EncodeDate(2024, 1, 31) + noon), EncodeDate(2024, 2, 29) + noon);
  EXPECT_EQ(AddPickerMonths(-2, EncodeDate(2024, 1, 15)), EncodeDate(2023, 11, 15));
  // 25 months are two years and one month, so December 2023 leads to January 2026, across the
  // year's end, and day 31 fits.
  EXPECT_EQ(AddPickerMonths(25, EncodeDate(2023, 12, 31)), EncodeDate(2026, 1, 31));
  // One month more would be in the year 10000, which a date cannot hold, so the value comes back
  // unchanged, its time included.
  EXPECT_EQ(AddPickerMonths(1, EncodeDate(9999, 12, 5) + noon), EncodeDate(9999, 12, 5) + noon);
}

}  // namespace
