// Display formats per data type, the sample lists, and enumeration names to values and back.
#include <gtest/gtest.h>

#include "platform/runtime/Currency.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/FormatSettings.h"
#include "report/foundation/DisplayFormat.h"
#include "report/foundation/EnumRegistry.h"
#include "report/foundation/StrUtils.h"

namespace {

class DisplayFormatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reference reaches the shared settings themselves. Fixing them here keeps the expected
    // texts independent of the regional settings of the machine.
    TFormatSettings& f = FormatSettings();
    f.DecimalSeparator = '.';
    f.ThousandSeparator = ',';
    f.CurrencyString = "$";
    // Format 0 puts the currency sign straight before the amount, as in $12.50.
    f.CurrencyFormat = 0;
    f.NegCurrFormat = 0;
    f.CurrencyDecimals = 2;
    f.DateSeparator = '/';
    f.TimeSeparator = ':';
    f.ShortDateFormat = "m/d/yyyy";
    f.LongTimeFormat = "h:nn:ss";
  }
  // As a member it is constructed before SetUp changes the settings and destroyed after the test
  // body, so its lifetime spans the changes.
  FormatSettingsScope scope_;
};

TEST_F(DisplayFormatTest, ValuesPerDataType) {
  // One moment serves the date and the time cases; the data type decides which part of it is
  // shown.
  const TDateTime moment = EncodeDateTime(1995, 3, 4, 13, 30, 55, 0);
  struct Case {
    // A boolean format holds the text for true, a semicolon and the text for false. With no
    // semicolon, false gives an empty text; with no format at all, true gives "True".
    const char* Format;
    TppDataType Type;
    // A null value gives an empty text even under a numeric format, and so does a BLOB that holds
    // something.
    Variant Value;
    // 1234.5 under "$#,0" becomes $1,235, so a half is rounded up here and not to the even 1234. A
    // percent sign in the format is plain text: the value is not multiplied by 100. The string
    // format is a mask that sets hyphens between the nine digits.
    const char* Text;
  } cases[] = {
      {"OK;", dtBoolean, Variant(true), "OK"},
      {"OK;", dtBoolean, Variant(false), ""},
      {";Not OK", dtBoolean, Variant(true), ""},
      {";Not OK", dtBoolean, Variant(false), "Not OK"},
      {"Yes", dtBoolean, Variant(false), ""},
      {"", dtBoolean, Variant(true), "True"},
      {"", dtDate, Variant::FromDate(moment), "3/4/1995"},
      {"mmmm d, yyyy", dtDate, Variant::FromDate(moment), "March 4, 1995"},
      {"", dtTime, Variant::FromDate(moment), "13:30:55"},
      {"h:nn AM/PM", dtTime, Variant::FromDate(moment), "1:30 PM"},
      {"$#,0.00;($#,0.00)", dtDouble, Variant(1234.5), "$1,234.50"},
      {"$#,0", dtDouble, Variant(1234.5), "$1,235"},
      {"#,0.00;(#,0.00)", dtDouble, Variant(-1234.4), "(1,234.40)"},
      {"0.00 %", dtExtended, Variant(-1234.4), "-1234.40 %"},
      {"#,0", dtInteger, Variant(1234), "1,234"},
      {"", dtDouble, Variant(0.1), "0.1"},
      {"", dtCurrency, Variant(Currency(12.5)), "$12.50"},
      {"#,0.00", dtCurrency, Variant(Currency(1234.5)), "1,234.50"},
      {"", dtString, Variant("abc"), "abc"},
      {"000\\-00\\-0000;0; ", dtString, Variant("123456789"), "123-45-6789"},
      {"", dtBLOB, Variant("x"), ""},
      {"#,0", dtInteger, Variant::NullValue(), ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ppFormatValue(c.Format, c.Type, c.Value), c.Text) << c.Format << " type " << c.Type;
}

TEST_F(DisplayFormatTest, SampleLists) {
  TStringList list;
  ppGetDisplayFormats(dtBoolean, list);
  ASSERT_EQ(list.Count(), 8);
  // The character \x01 parts the sample shown to the user from the format itself.
  EXPECT_EQ(list[0], String("Yes\x01Yes;No"));
  // The sample is empty here, because this format shows nothing for true.
  EXPECT_EQ(list[7], String("\x01;Not Done"));
  // The same list is passed again and must be refilled, not added to: 11 entries, not 8 + 11. For
  // a memo it ends up empty.
  ppGetDisplayFormats(dtDateTime, list);
  EXPECT_EQ(list.Count(), 11);
  EXPECT_EQ(list[2], String("3/4/95\x01m/d/yy"));
  ppGetDisplayFormats(dtLargeInt, list);
  EXPECT_EQ(list.Count(), 9);
  ppGetDisplayFormats(dtMemo, list);
  EXPECT_EQ(list.Count(), 0);
}

TEST(EnumNames, ValuesToNamesAndBack) {
  String type;
  // Starting at -1 shows that a successful lookup really writes the ordinal.
  Integer ordinal = -1;
  ASSERT_TRUE(ppLookupEnumValue("utInches", type, ordinal));
  EXPECT_EQ(type, "TppUnitType");
  EXPECT_EQ(ordinal, 1);
  // Names are matched without regard to case.
  ASSERT_TRUE(ppLookupEnumValue("PSSOLID", type, ordinal));
  EXPECT_EQ(type, "TPenStyle");
  EXPECT_EQ(ordinal, 0);
  ASSERT_TRUE(ppLookupEnumValue("soAscending", type, ordinal));
  EXPECT_EQ(type, "TppSortOrderType");
  // A failed lookup clears both results, so the type and ordinal from the call before do not
  // linger.
  EXPECT_FALSE(ppLookupEnumValue("utFeet", type, ordinal));
  EXPECT_EQ(type, "");
  EXPECT_EQ(ordinal, 0);

  String name = "left alone";
  ppEnumValueNameOf("TppVarType", 6, name);
  EXPECT_EQ(name, "vtPageSetDesc");
  // The reverse direction differs: for an unknown type the name is left as it was.
  ppEnumValueNameOf("TNoSuchType", 1, name);
  EXPECT_EQ(name, "vtPageSetDesc");

  const int position = ppEnumTypeList().IndexOf("TppUnitType");
  const int count = ppEnumTypeList().Count();
  // Registering a known name again, in another case, replaces its entry in place. The type
  // information of TppDataType is put there so that the replacement shows: ordinal 3 now gives
  // "dtDateTime".
  ppRegisterEnumType("tppunittype", TypeInfo<TppDataType>());
  EXPECT_EQ(ppEnumTypeList().IndexOf("TppUnitType"), position);
  ppEnumValueNameOf("TppUnitType", 3, name);
  EXPECT_EQ(name, "dtDateTime");
  // The list is shared by the whole program, so the right type is put back for whatever looks up
  // units next.
  ppRegisterEnumType("TppUnitType", TypeInfo<TppUnitType>());
  EXPECT_EQ(ppEnumTypeList().Count(), count);
}

TEST(SmallHelpers, MaxAndLeftStr) {
  EXPECT_EQ(TppMath::Max(3, -2), 3);
  EXPECT_EQ(TppStrUtils::LeftStr("abc", 2), "ab");
  // A count beyond the length gives the whole text.
  EXPECT_EQ(TppStrUtils::LeftStr("abc", 9), "abc");
  EXPECT_EQ(TppStrUtils::LeftStr("abc", 0), "");
}

}  // namespace
