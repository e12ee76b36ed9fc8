// Dates, times and numbers read from partial texts under a fixed format-settings record and a
// fixed clock, never the machine's locale.
#include <gtest/gtest.h>

#include <optional>

#include "controls/foundation/DateScanners.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/FormatSettings.h"

namespace {

// Members are constructed before the constructor body runs, so the settings scope is already in
// place when the body, and later a test, assigns to the global format settings.
class DateScannersTest : public ::testing::Test {
 protected:
  DateScannersTest() {
    FormatSettings().ShortDateFormat = "dd/mm/yyyy";
    FormatSettings().DateSeparator = '/';
    FormatSettings().TimeSeparator = ':';
    FormatSettings().TimeAMString = "am";
    FormatSettings().TimePMString = "pm";
    FormatSettings().DecimalSeparator = ',';
  }
  FormatSettingsScope settings_;
  // Noon on 14 August 2006, as half a day is 0.5. The year matters most: it completes texts such
  // as "3/4".
  ClockForTestingScope clock_{EncodeDate(2006, 8, 14) + 0.5};
};

// The date read from position 1, and where the scan stopped; nullopt when refused.
std::optional<std::pair<TDateTime, Integer>> Scan(const String& Text) {
  // Positions count from 1 and end on the first unread character, so the six characters of
  // "3/4/49" leave 7.
  Integer pos = 1;
  TDateTime date = 0;
  if (!ScanDateText(Text, pos, date)) return std::nullopt;
  return std::make_pair(date, pos);
}

TEST_F(DateScannersTest, ScanDateNumberReadsFourSignificantDigitsOrAMonthName) {
  // Leading zeros do not count towards the four digits: "0001234" is read whole, while "12345"
  // stops at its fifth character. Leading blanks are skipped and month names match in either case.
  const struct {
    const char* Text;
    Integer Value, Pos;
  } cases[] = {{"0001234", 1234, 8}, {"12345", 1234, 5}, {" 7/", 7, 3}, {"Jan", 1, 4}, {"dec 5", 12, 4}};
  for (const auto& c : cases) {
    // Starts at -1, which no case expects, so a value left unset cannot pass.
    Integer pos = 1, value = -1;
    ASSERT_TRUE(ScanDateNumber(c.Text, pos, value)) << c.Text;
    EXPECT_EQ(value, c.Value) << c.Text;
    EXPECT_EQ(pos, c.Pos) << c.Text;
  }
  for (const char* text : {"", "x", "Ja", " /"}) {
    Integer pos = 1, value = -1;
    EXPECT_FALSE(ScanDateNumber(text, pos, value)) << text;
  }
}

TEST_F(DateScannersTest, ScanDateTextFollowsTheShortDateFormatAndTheEpoch) {
  // Two-digit years fall in the hundred years from the epoch, here 1950: 49 becomes 2049 and 50
  // becomes 1950.
  EXPECT_EQ(Scan("3/4/49"), std::make_pair(EncodeDate(2049, 4, 3), Integer(7)));
  EXPECT_EQ(Scan("3/4/50"), std::make_pair(EncodeDate(1950, 4, 3), Integer(7)));
  EXPECT_EQ(Scan("3/4"), std::make_pair(EncodeDate(2006, 4, 3), Integer(4)));
  // Blanks around the parts and after the year are consumed, so the scan stops on the x at 18.
  EXPECT_EQ(Scan(" 3 / Apr / 2001  x"), std::make_pair(EncodeDate(2001, 4, 3), Integer(18)));
  // "3/4" alone is accepted, but "3/4/" is refused: a second separator requires a year.
  for (const char* refused : {"31/2/2001", "3", "3/", "3/4/", "0/4/2001", "3/13/2001", "x"})
    EXPECT_EQ(Scan(refused), std::nullopt) << refused;
  Integer pos = 1;
  TDateTime date = 0;
  // An epoch of 2000 moves the window to 2000 to 2099, so 10 gives 2010 and 99 gives 2099.
  EXPECT_TRUE(ScanDateWithEpoch("3/4/10", pos, date, 2000));
  EXPECT_EQ(date, EncodeDate(2010, 4, 3));
  EXPECT_TRUE(TryTextToDateEpoch("3/4/99", date, 2000));
  EXPECT_EQ(date, EncodeDate(2099, 4, 3));

  FormatSettings().ShortDateFormat = "M/d/yyyy";
  EXPECT_EQ(Scan("3/4/2001"), std::make_pair(EncodeDate(2001, 3, 4), Integer(9)));
  EXPECT_EQ(Scan("3/4"), std::make_pair(EncodeDate(2006, 3, 4), Integer(4)));
  FormatSettings().ShortDateFormat = "yyyy/mm/dd";
  EXPECT_EQ(Scan("2001/4/3"), std::make_pair(EncodeDate(2001, 4, 3), Integer(9)));
  // With the year left out, the remaining parts keep the order of the format, here month before
  // day.
  EXPECT_EQ(Scan("4/3"), std::make_pair(EncodeDate(2006, 4, 3), Integer(4)));
  FormatSettings().ShortDateFormat = "dd.mm.yyyy";
  FormatSettings().DateSeparator = '.';
  EXPECT_EQ(Scan("3.4.2001"), std::make_pair(EncodeDate(2001, 4, 3), Integer(9)));
  EXPECT_EQ(Scan("3/4/2001"), std::nullopt);
}

TEST_F(DateScannersTest, ScanTimeTextReadsHoursMinutesSecondsAndMarkers) {
  // With a marker, 12 AM is hour 0, 12 PM stays 12 and 1 PM becomes 13; the blank before the
  // marker is optional.
  const struct {
    const char* Text;
    Integer Hour, Minute, Second;
  } cases[] = {{"12:30 AM", 0, 30, 0}, {"12:30 pm", 12, 30, 0}, {"7:05:09", 7, 5, 9},
               {"1:00PM", 13, 0, 0},   {"11:59 am", 11, 59, 0}, {"23:59:59", 23, 59, 59}};
  for (const auto& c : cases) {
    Integer pos = 1;
    TDateTime time = -1;
    ASSERT_TRUE(ScanTimeText(c.Text, pos, time)) << c.Text;
    EXPECT_EQ(time, EncodeTime(static_cast<Word>(c.Hour), static_cast<Word>(c.Minute), static_cast<Word>(c.Second), 0)) << c.Text;
    EXPECT_TRUE(IsTimeText(c.Text)) << c.Text;
  }
  // A marker limits the hour to 1 to 12, which rules out 13 PM and 0 AM. Minutes are required, and
  // a trailing colon needs a number after it.
  for (const char* refused : {"13:00 PM", "0:30 AM", "7", "7:", "7:05:", "24:00", "7:60", "x"}) {
    Integer pos = 1;
    TDateTime time = 0;
    EXPECT_FALSE(ScanTimeText(refused, pos, time)) << refused;
  }
  // An empty marker of the settings never matches; the English ones still do.
  FormatSettings().TimeAMString = "";
  EXPECT_TRUE(IsTimeText("1:00 AM"));
  EXPECT_FALSE(IsTimeText("1:00 x"));
}

TEST_F(DateScannersTest, WholeTextsAndConversions) {
  EXPECT_TRUE(IsDateText("12/05/2001"));
  EXPECT_TRUE(IsDateText("12/05/2001   "));
  EXPECT_FALSE(IsDateText("12/05/2001x"));
  // Only blanks may follow a whole date; a tab does not count as one.
  EXPECT_FALSE(IsDateText("12/05/2001\t"));
  // The conversion is more lenient than the check: it takes the leading date and ignores the rest,
  // but gives 0 when the text does not start with a date. TextToTime below refuses such a tail.
  EXPECT_EQ(TextToDate("12/05/2001x"), EncodeDate(2001, 5, 12));
  EXPECT_EQ(TextToDate("x12/05/2001"), 0);
  EXPECT_TRUE(IsDateTimeText("12/05/2001 10:30"));
  EXPECT_FALSE(IsDateTimeText("12/05/2001"));
  EXPECT_FALSE(IsDateTimeText("12/05/2001 10:30 x"));
  EXPECT_EQ(TextToDateTime("12/05/2001 10:30 pm"), EncodeDate(2001, 5, 12) + EncodeTime(22, 30, 0, 0));
  EXPECT_EQ(TextToDateTime("12/05/2001"), 0);
  EXPECT_EQ(TextToTime("10:30"), EncodeTime(10, 30, 0, 0));
  EXPECT_EQ(TextToTime("10:30x"), 0);
  TDateTime date = 0;
  EXPECT_TRUE(TryTextToDate("1/1/2000 and more", date));
  EXPECT_EQ(date, EncodeDate(2000, 1, 1));
  EXPECT_EQ(ThisYear(), 2006);
}

TEST_F(DateScannersTest, CheckedEncodingRefusesWhatIsOutOfRange) {
  TDateTime value = -1;
  EXPECT_TRUE(EncodeDateChecked(2000, 2, 29, value));
  EXPECT_EQ(value, EncodeDate(2000, 2, 29));
  // 1900 is divisible by 100 but not by 400, so it has no 29 February; years run from 1 to 9999.
  for (const auto& [y, m, d] : {std::tuple{1900, 2, 29}, {0, 1, 1}, {10000, 1, 1}, {2001, 0, 1}, {2001, 4, 31}})
    EXPECT_FALSE(EncodeDateChecked(y, m, d, value)) << y << "-" << m << "-" << d;
  EXPECT_TRUE(IsLeapYearNumber(2000));
  EXPECT_FALSE(IsLeapYearNumber(1900));
  EXPECT_TRUE(IsLeapYearNumber(2004));
  EXPECT_TRUE(EncodeTimeChecked(23, 59, 59, 999, value));
  // This is 86399999 / 86400000, the last millisecond of a day. The milliseconds add up exactly,
  // so an exact comparison works.
  EXPECT_EQ(value, (((23 * 60.0 + 59) * 60000.0) + 59 * 1000.0 + 999) / 86400000.0);
  EXPECT_FALSE(EncodeTimeChecked(24, 0, 0, 0, value));
  EXPECT_FALSE(EncodeTimeChecked(0, 0, 0, 1000, value));
  // 0 means month first, 1 day first and 2 year first; a format without date parts gives 0.
  const std::pair<const char*, Integer> orders[] = {{"dd/mm/yyyy", 1}, {"M/d/yy", 0}, {"yyyy-MM-dd", 2}, {"hh:nn", 0}, {"", 0}};
  for (const auto& [format, order] : orders) EXPECT_EQ(GetDateFieldOrder(format), order) << format;
}

TEST_F(DateScannersTest, NumberTexts) {
  // Empty text passes, but a lone minus does not. A minus may stand only in front of digits.
  const std::pair<const char*, bool> integers[] = {{"", true}, {"-", false}, {"-5", true}, {"123", true},
                                                   {"1-2", false}, {"+5", false}, {" 5", false}};
  for (const auto& [text, expected] : integers) EXPECT_EQ(IsIntegerText(text), expected) << text;
  // The settings' decimal separator, not the machine's.
  const std::pair<const char*, bool> floats[] = {{"", true}, {"1,5", true}, {"1.5", false}, {"-2,5E3", true}, {"x", false}};
  for (const auto& [text, expected] : floats) EXPECT_EQ(IsFloatText(text), expected) << text;
}

TEST_F(DateScannersTest, TheCaretStandsInADateOrTimeSection) {
  const String text = "12/05/2001 10:30";
  // The caret counts the characters to its left, so it starts at 0. Standing just before a
  // separator it still belongs to the section it ends: 2 is the day, 3 the month.
  const std::pair<Integer, TDateTimePart> parts[] = {{0, dtpDay},     {2, dtpDay},   {3, dtpMonth}, {5, dtpMonth},
                                                     {6, dtpYear},    {10, dtpYear}, {11, dtpHour}, {13, dtpHour},
                                                     {14, dtpMinute}, {16, dtpMinute}};
  for (const auto& [caret, part] : parts) EXPECT_EQ(GetDateTimePart(caret, text, false), part) << "caret " << caret;
  const String time = "10:30:15 pm";
  const std::pair<Integer, TDateTimePart> timeParts[] = {{0, dtpHour}, {2, dtpHour}, {3, dtpMinute}, {6, dtpSecond},
                                                         {8, dtpSecond}, {9, dtpAmPm}, {11, dtpAmPm}};
  for (const auto& [caret, part] : timeParts) EXPECT_EQ(GetTimePart(caret, time), part) << "caret " << caret;
  // With true the text is taken as a time alone, so caret 3 is in the minutes rather than in a
  // date section.
  EXPECT_EQ(GetDateTimePart(3, time, true), dtpMinute);
  FormatSettings().ShortDateFormat = "M/d/yyyy";
  EXPECT_EQ(GetDateTimePart(0, text, false), dtpMonth);
  EXPECT_EQ(GetDateTimePart(3, text, false), dtpDay);
  FormatSettings().ShortDateFormat = "yyyy/mm/dd";
  EXPECT_EQ(GetDateTimePart(0, "2001/05/12", false), dtpYear);
  EXPECT_EQ(GetDateTimePart(8, "2001/05/12", false), dtpDay);
}

}  // namespace
