// The checks on typed autosearch values: per data type, Booleans as whole words, numbers with
// the thousands separator of the program's settings, ranges needing both ends, and list
// values kept once whatever their letter case.
#include <gtest/gtest.h>

#include "platform/runtime/FormatSettings.h"
#include "report/preview/AutoSearchValues.h"

// Tests the typed-value rules as plain functions, without a dialog. The value and range checks
// return an empty string for acceptable input or else the message, and the range check also writes
// the joined expression through its last argument; the list function returns whether it added the
// value. Most number cases expect a comma for thousands, so the test that changes the shared
// format settings puts them back at its end.
TEST(AutoSearchValues, EachTypeAcceptsItsValuesAndNamesTheBadOnes) {
  struct Case {
    const char* text;
    TppDataType type;
    const char* error;
  };
  for (const Case& c : std::vector<Case>{
           {"", dtInteger, ""},
           {"Yes", dtBoolean, ""},
           {"no", dtBoolean, ""},
           {"1", dtBoolean, ""},
           {"t", dtBoolean, ""},
           {"FALSE", dtBoolean, ""},
           {"maybe", dtBoolean, "Value must be either True or False."},
           {"Yesterday", dtBoolean, "Value must be either True or False."},
           {"10", dtBoolean, "Value must be either True or False."},
           {"1,234", dtInteger, ""},
           {"1,2x", dtInteger, "1,2x is not a valid number."},
           {"12.5", dtInteger, "12.5 is not a valid number."},
           {"1,234.50", dtCurrency, ""},
           {"abc", dtDouble, "abc is not a valid number."},
           {"31/02/2024x", dtDate, "31/02/2024x is not a valid date."},
           {"25:99", dtTime, "25:99 is not a valid time."},
           {"soon", dtDateTime, "soon is not a valid datetime."},
           {"anything, at all", dtString, ""},
           {"blob", dtBLOB, ""},
       }) {
    EXPECT_EQ(ppAutoSearchValueError(c.text, c.type), c.error) << c.text;
  }
}

TEST(AutoSearchValues, TheThousandsSeparatorIsTheProgramsNotACommaAlways) {
  TFormatSettings& settings = FormatSettings();
  // A full copy, since settings refers to the program-wide object and later tests would otherwise
  // inherit these separators.
  const TFormatSettings saved = settings;
  settings.ThousandSeparator = '.';
  settings.DecimalSeparator = ',';
  EXPECT_EQ(ppAutoSearchValueError("1.234", dtInteger), "");
  EXPECT_EQ(ppAutoSearchValueError("1.234,5", dtCurrency), "");
  // The comma is now the decimal separator, so this text is a fraction and no integer.
  EXPECT_EQ(ppAutoSearchValueError("1,234", dtInteger), "1,234 is not a valid number.");
  settings = saved;
}

TEST(AutoSearchValues, ARangeNeedsBothEndsOrNeither) {
  // Starts non-empty so that the checks below prove the function overwrites it.
  String expression = "stale";
  EXPECT_EQ(ppAutoSearchRangeError("10", "20", expression), "");
  EXPECT_EQ(expression, "10,20");
  EXPECT_EQ(ppAutoSearchRangeError("", "", expression), "");
  EXPECT_EQ(expression, "");
  EXPECT_EQ(ppAutoSearchRangeError("10", "", expression), "Both values must be entered.");
  // It was empty before this call too, so what is shown is that a refused range does not leave its
  // one end here.
  EXPECT_EQ(expression, "");
  EXPECT_EQ(ppAutoSearchRangeError("", "20", expression), "Both values must be entered.");
}

TEST(AutoSearchValues, AListKeepsEachValueOnceInTheOrderAdded) {
  std::vector<String> list{"Smith", "Jones"};
  // False means nothing was added, for a value already there in other letters and for an empty one
  // alike.
  EXPECT_FALSE(ppAddAutoSearchListValue(list, "SMITH"));
  EXPECT_FALSE(ppAddAutoSearchListValue(list, ""));
  EXPECT_TRUE(ppAddAutoSearchListValue(list, "Brown"));
  EXPECT_EQ(list, (std::vector<String>{"Smith", "Jones", "Brown"}));
}
