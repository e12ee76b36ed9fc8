// Cell values: texts read as the spreadsheet reads them, typed values and arrays, and texts shown
// under number formats.
#include "platform/automation/tests/RangeFixture.h"

#include "platform/runtime/DateUtils.h"
#include "platform/runtime/FloatFormat.h"
#include "platform/runtime/FormatSettings.h"

namespace {

// Regional settings under which a case is read and shown; Defaults leaves the settings as they
// are.
enum class Setting { Defaults, DayFirst, CommaDecimal };

// Changes the global format settings in place, so a caller needs a FormatSettingsScope around it
// to keep the change from reaching later cases.
void Apply(Setting s) {
  TFormatSettings& fs = FormatSettings();
  if (s == Setting::DayFirst) {
    // The order of day and month decides what counts as a date: with it 31/08/2006 is one and
    // 8/31/2006 stays text, the reverse of the defaults.
    fs.ShortDateFormat = "dd/MM/yyyy";
    fs.DateSeparator = '/';
  } else if (s == Setting::CommaDecimal) {
    fs.DecimalSeparator = ',';
    // The dot now separates both thousands and dates, so the reader has to tell 1.234,50, a
    // number, from 31.08.2006, a date.
    fs.ThousandSeparator = '.';
    fs.DateSeparator = '.';
    // The slashes stand for the date separator, so with the dot set above the cell format comes
    // out as dd.mm.yyyy.
    fs.ShortDateFormat = "dd/MM/yyyy";
  }
}

}  // namespace

TEST_F(RangeTest, ValuePutReadsTextsAsTheSpreadsheetDoes) {
  // One text put into one cell, followed by the type, value, number format and shown text expected
  // when the cell is read back.
  struct Case {
    Setting setting;
    const char* cellFormat;  // "" for a new General cell
    const char* input;
    TVarType kind;
    Variant value;
    const char* numberFormat;
    const char* text;
  };
  // The day number of 31 August 2006. A time is a fraction of a day, so 13:30 adds 13.5/24, which
  // is 0.5625.
  const double aug31 = 38960;
  // A text that reads as a number also picks a format for a General cell: 1,234 gives #,##0 and
  // 12% gives 0%. A cell that already has a format keeps it, so 12% under 0.00 shows 0.12. Under @
  // nothing is interpreted, not even a formula, and a leading apostrophe forces text and is
  // dropped. What does not fit stays text: 1,23 has a misplaced thousands separator, 25:00 is no
  // time of day, and 31/08/206 has a three-digit year.
  const Case cases[] = {
      {Setting::Defaults, "", "", varEmpty, Variant(), "General", ""},
      {Setting::Defaults, "", "'0012", varOleStr, Variant("0012"), "General", "0012"},
      {Setting::Defaults, "", "'=1+2", varOleStr, Variant("=1+2"), "General", "=1+2"},
      {Setting::Defaults, "", "0012", varDouble, Variant(12.0), "General", "12"},
      {Setting::Defaults, "", "1234.50", varDouble, Variant(1234.5), "General", "1234.5"},
      {Setting::Defaults, "", "-150.00", varDouble, Variant(-150.0), "General", "-150"},
      {Setting::Defaults, "", " 7 ", varDouble, Variant(7.0), "General", "7"},
      {Setting::Defaults, "", "1.5E3", varDouble, Variant(1500.0), "0.00E+00", "1.50E+03"},
      {Setting::Defaults, "", "1,234.50", varDouble, Variant(1234.5), "#,##0.00", "1,234.50"},
      {Setting::Defaults, "", "1,234", varDouble, Variant(1234.0), "#,##0", "1,234"},
      {Setting::Defaults, "", "12%", varDouble, Variant(0.12), "0%", "12%"},
      {Setting::Defaults, "", "12.5%", varDouble, Variant(0.125), "0.00%", "12.50%"},
      {Setting::Defaults, "", "true", varBoolean, Variant(true), "General", "TRUE"},
      {Setting::Defaults, "", "FALSE", varBoolean, Variant(false), "General", "FALSE"},
      {Setting::Defaults, "", "=1+2", varDouble, Variant(3.0), "General", "3"},
      {Setting::Defaults, "", "31/08/2006", varOleStr, Variant("31/08/2006"), "General", "31/08/2006"},
      {Setting::Defaults, "", "8/31/2006", varDate, Variant(aug31), "m/d/yyyy", "8/31/2006"},
      {Setting::Defaults, "", "8/31/2006 13:30", varDate, Variant(aug31 + 0.5625), "m/d/yyyy h:mm", "8/31/2006 13:30"},
      {Setting::Defaults, "", "13:30", varDate, Variant(0.5625), "h:mm", "13:30"},
      {Setting::Defaults, "", "1:30:15 pm", varDate, Variant((13 * 3600 + 30 * 60 + 15) / 86400.0), "h:mm:ss AM/PM",
       "1:30:15 PM"},
      {Setting::Defaults, "", "25:00", varOleStr, Variant("25:00"), "General", "25:00"},
      {Setting::Defaults, "", "1,23", varOleStr, Variant("1,23"), "General", "1,23"},
      {Setting::Defaults, "", "12 apples", varOleStr, Variant("12 apples"), "General", "12 apples"},
      {Setting::Defaults, "@", "0012", varOleStr, Variant("0012"), "@", "0012"},
      {Setting::Defaults, "@", "=1+2", varOleStr, Variant("=1+2"), "@", "=1+2"},
      {Setting::Defaults, "#,##0.00", "1234.5", varDouble, Variant(1234.5), "#,##0.00", "1,234.50"},
      {Setting::Defaults, "0.00", "12%", varDouble, Variant(0.12), "0.00", "0.12"},
      {Setting::DayFirst, "", "31/08/2006", varDate, Variant(aug31), "dd/mm/yyyy", "31/08/2006"},
      {Setting::DayFirst, "", "31/08/06", varDate, Variant(aug31), "dd/mm/yyyy", "31/08/2006"},
      {Setting::DayFirst, "", "31/8/2006", varDate, Variant(aug31), "dd/mm/yyyy", "31/08/2006"},
      {Setting::DayFirst, "", "31/08/206", varOleStr, Variant("31/08/206"), "General", "31/08/206"},
      {Setting::DayFirst, "", "8/31/2006", varOleStr, Variant("8/31/2006"), "General", "8/31/2006"},
      {Setting::CommaDecimal, "", "31.08.2006", varDate, Variant(aug31), "dd.mm.yyyy", "31.08.2006"},
      {Setting::CommaDecimal, "", "1.234,50", varDouble, Variant(1234.5), "#,##0.00", "1.234,50"},
      {Setting::CommaDecimal, "", "1234,5", varDouble, Variant(1234.5), "General", "1234,5"},
      {Setting::CommaDecimal, "", "12,5%", varDouble, Variant(0.125), "0.00%", "12,50%"},
      {Setting::CommaDecimal, "", "1234.50", varOleStr, Variant("1234.50"), "General", "1234.50"},
  };
  int row = 1;
  for (const Case& c : cases) {
    // Created anew for each case and before Apply, so that one case's separators do not carry over
    // to the next.
    FormatSettingsScope scope;
    Apply(c.setting);
    // Each case gets a cell of its own, because an earlier put may have left a number format
    // behind.
    const String address = "A" + IntToStr(row++);
    auto cell = At(address);
    // An empty entry means that no format is put; the cell stays General, and an empty format
    // string would be refused.
    if (*c.cellFormat) {
      ASSERT_EQ(Put(cell.Get(), kDispNumberFormat, Variant(c.cellFormat)), S_OK);
    }
    ASSERT_EQ(Put(cell.Get(), kDispValue, Variant(c.input)), S_OK) << c.input;
    const Variant value = Get(cell.Get(), kDispValue);
    EXPECT_EQ(value.VarType(), c.kind) << c.input;
    // Numbers and dates are compared with a tolerance of a few units in the last place, since 12%
    // or a time may be reached by a different calculation from the expected constant.
    if (c.kind == varDouble || c.kind == varDate) {
      EXPECT_DOUBLE_EQ(value.AsDouble(), c.value.AsDouble()) << c.input;
    } else if (c.kind != varEmpty) {
      EXPECT_EQ(VarToStr(value), VarToStr(c.value)) << c.input;
    }
    EXPECT_EQ(Get(cell.Get(), kDispNumberFormat).AsString(), c.numberFormat) << c.input;
    // Read while the case's settings are still in force, as the shown separators depend on them.
    EXPECT_EQ(Text(cell.Get()), c.text) << c.input;
  }
}

TEST_F(RangeTest, ValuePutOfTypedValuesArraysAndRefusals) {
  Write("A1", Variant(5));
  // Cells hold numbers as doubles, so an integer does not come back as one.
  EXPECT_EQ(Get(At("A1").Get(), kDispValue).VarType(), varDouble);
  Write("A2", Variant::FromDate(38960));
  EXPECT_EQ(Get(At("A2").Get(), kDispValue).VarType(), varDate);
  // A typed date brings a date format with it, so the cell shows a date and not 38960.
  EXPECT_EQ(TextAt("A2"), "8/31/2006");
  Write("A3", Variant(true));
  EXPECT_EQ(TextAt("A3"), "TRUE");
  // Writing Null over the boolean empties the cell.
  Write("A3", Null());
  EXPECT_EQ(Get(At("A3").Get(), kDispValue).VarType(), varEmpty);
  // The literal is above the largest signed 32-bit value, hence the cast to HRESULT.
  Write("A4", Variant::FromError(static_cast<HRESULT>(0x800A07D7)));
  EXPECT_EQ(TextAt("A4"), "#DIV/0!");

  // A single value goes to every cell; a one-dimensional array to every row, cut to the block;
  // cells beyond a two-dimensional array get #N/A.
  Write("C1:D2", Variant("x"));
  EXPECT_EQ(TextAt("C1:D2"), "x");
  // The block has three columns, so the fourth element is left out, and both rows get the same
  // three values. Texts inside an array are read like single ones: 3.5 is stored as a number.
  Write("B5:D6", VarArrayOf({Variant("1"), Variant("two"), Variant("3.5"), Variant("dropped")}));
  EXPECT_EQ(TextAt("B5"), "1");
  EXPECT_EQ(TextAt("C6"), "two");
  EXPECT_EQ(TextAt("D6"), "3.5");
  EXPECT_EQ(Get(At("D5").Get(), kDispValue).AsDouble(), 3.5);
  // Bounds are given in pairs, low then high, for each dimension: one row, 0 to 0, and two
  // columns, 0 to 1.
  Variant grid = VarArrayCreate({0, 0, 0, 1}, varVariant);
  grid.Element({0, 0}) = Variant("a");
  grid.Element({0, 1}) = Variant(2);
  Write("B8:C9", grid);
  EXPECT_EQ(TextAt("B8"), "a");
  EXPECT_EQ(TextAt("C8"), "2");
  // Row 9 lies beyond the single row of the array, so both of its cells get the error.
  EXPECT_EQ(TextAt("B9:C9"), "#N/A");
  const Variant block = Get(At("B8:C9").Get(), kDispValue);
  ASSERT_TRUE(block.IsArray());
  // Arrays read from a block count from 1 in both dimensions, even though the one written here
  // counted from 0.
  EXPECT_EQ(VarArrayLowBound(block, 1), 1);
  EXPECT_EQ(VarArrayHighBound(block, 2), 2);
  EXPECT_EQ(VarToStr(block.Element({1, 1})), "a");
  // The row index comes first, so this is B9, whose #N/A comes back as an error value and not as
  // text.
  EXPECT_EQ(block.Element({2, 1}).VarType(), varError);

  // Refused values change nothing.
  Write("E1", Variant("kept"));
  EXCEPINFO info;
  // One character over the limit; the text of 32767 characters below is the longest accepted here.
  EXPECT_EQ(Put(At("E1").Get(), kDispValue, Variant(String(32768, 'x')), &info), DISP_E_EXCEPTION);
  EXPECT_NE(info.bstrDescription.find("Value"), String::npos);
  // The array would fill both rows, but its formula cannot be read, so neither cell may change: E1
  // keeps its text and E2 stays empty.
  EXPECT_EQ(Put(At("E1:E2").Get(), kDispValue, VarArrayOf({Variant("=SUM(")}), &info), DISP_E_EXCEPTION);
  EXPECT_EQ(Put(At("E1").Get(), kDispValue, Variant::FromDispatch(sheet.Get())), DISP_E_EXCEPTION);
  EXPECT_EQ(TextAt("E1"), "kept");
  EXPECT_EQ(TextAt("E2"), "");
  Write("E3", Variant(String(32767, 'y')));
  EXPECT_EQ(TextAt("E3").size(), 32767u);
  // Unicode texts stay whole.
  EXPECT_EQ(Put(At("E4").Get(), kDispValue, Variant(WideString(u"\u4e2d\u6587"))), S_OK);
  EXPECT_EQ(Get(At("E4").Get(), kDispText).AsWideString(), u"\u4e2d\u6587");
}

TEST_F(RangeTest, TextShowsValuesUnderTheirNumberFormats) {
  // One number format, a typed value, and the text the cell shows for the pair.
  struct Case {
    const char* format;
    Variant value;
    const char* text;
  };
  // Rounding goes by the decimal digits of a number, halves away from zero: 2.675 shows 2.68
  // although its double lies slightly below. General shows at most 15 significant digits and turns
  // to an exponent at 1E+15. A comma after the last digit place divides by 1000, so #,##0, shows
  // 1234567 as 1,235. In ##0.0E+0 the exponent moves in steps of three, giving 12.3E+3 for 12345.
  // Hours in brackets run past a day: 1.5 under [h]:mm is 36:00.
  const Case cases[] = {
      {"General", Variant(1234.5), "1234.5"},
      {"General", Variant(0.1 + 0.2), "0.3"},
      {"General", Variant(1e20), "1E+20"},
      {"General", Variant(1.5e20), "1.5E+20"},
      {"General", Variant(1.234e-10), "1.234E-10"},
      {"General", Variant(-0.000001), "-0.000001"},
      {"General", Variant(123456789012345.0), "123456789012345"},
      {"General", Variant(1e15), "1E+15"},
      {"General", Variant(2.0 / 3), "0.666666666666667"},
      {"#,##0.00", Variant(1234.5), "1,234.50"},
      {"#,##0.00", Variant(-1234.567), "-1,234.57"},
      {"#,##0.00", Variant(1234567.891), "1,234,567.89"},
      {"#,##0.00", Variant(0.0), "0.00"},
      {"0.00", Variant(2.675), "2.68"},
      {"0.00", Variant(1.005), "1.01"},
      {"0.00", Variant(-0.004), "-0.00"},
      {"0", Variant(0.5), "1"},
      {"#,##0", Variant(999.5), "1,000"},
      {"#,##0", Variant(0.0), "0"},
      {"#,##0", Variant(-1234567890.0), "-1,234,567,890"},
      {"#,##0.00", Variant(0.5), "0.50"},
      {"#,##0.00", Variant(999999.995), "1,000,000.00"},
      {"00.0", Variant(5.25), "05.3"},
      {"0.000", Variant(-1234.5), "-1234.500"},
      {"#", Variant(0.0), ""},
      {"#0.", Variant(7.0), "7."},
      {"0.00;(0.00);\"-\"", Variant(-5.0), "(5.00)"},
      {"0.00;(0.00);\"-\"", Variant(0.0), "-"},
      {"0.00;(0.00);\"-\"", Variant(3.0), "3.00"},
      {"[>100]\"big\";[<=100]0.0", Variant(150.0), "big"},
      {"[>100]\"big\";[<=100]0.0", Variant(50.0), "50.0"},
      {"[Red]0.0;[Blue]-0.0", Variant(-2.0), "-2.0"},
      {"0%", Variant(0.125), "13%"},
      {"0.00%", Variant(0.125), "12.50%"},
      {"0.00E+00", Variant(12345.0), "1.23E+04"},
      {"0.00E+00", Variant(0.00012345), "1.23E-04"},
      {"0.00E+00", Variant(9.999e3), "1.00E+04"},
      {"##0.0E+0", Variant(12345.0), "12.3E+3"},
      {"##0.0E+0", Variant(999960.0), "1.0E+6"},
      {"##0.0E+0", Variant(0.00012345), "123.5E-6"},
      {"0.00E+00", Variant(0.0), "0.00E+00"},
      {"0.0E-0", Variant(12345.0), "1.2E4"},
      {"0.0E-0", Variant(-0.012345), "-1.2E-2"},
      {"0.00E+00%", Variant(0.5), "5.00E+01%"},
      {"\"n=\"General", Variant(-2.5), "-n=2.5"},
      {"General", Variant(-2.5), "-2.5"},
      {"# ?/?", Variant(-1.5), "-1.5"},
      {"0;General", Variant(-2.5), "2.5"},
      {"0;\"m=\"General", Variant(-2.5), "m=2.5"},
      {"General\" u\"", Variant(1234567.0), "1234567 u"},
      {".00", Variant(12.5), "12.50"},
      {"???0", Variant(5.0), "   5"},
      {"0.0,,", Variant(123456789.0), "123.5"},
      {"\"x\"", Variant(42.0), "x"},
      {"#,###.##", Variant(0.004), "."},
      {"0.0##", Variant(2.5), "2.5"},
      {"0.0##", Variant(2.50049), "2.5"},
      {"#,##0,", Variant(1234567.0), "1,235"},
      {"000-00-0000", Variant(123456789.0), "123-45-6789"},
      {"#.##", Variant(1.5), "1.5"},
      {"0.0?", Variant(1.5), "1.5 "},
      {"\"$\"#,##0.00", Variant(1234.5), "$1,234.50"},
      {"[$\xA3-809]#,##0", Variant(12.0), "\xA3" "12"},
      {"# ?/?", Variant(1.5), "1.5"},
      {"d-mmm-yy", Variant(38960.0), "31-Aug-06"},
      {"dddd, mmmm d, yyyy", Variant(38960.0), "Thursday, August 31, 2006"},
      {"dd/mm/yyyy hh:mm", Variant(38960.75), "31/08/2006 18:00"},
      {"mmmmm", Variant(38960.0), "A"},
      {"h:mm AM/PM", Variant(0.75), "6:00 PM"},
      {"h:mm A/P", Variant(0.25), "6:00 A"},
      {"hh:mm:ss", Variant(0.5 + 1.0 / 86400 * 0.6), "12:00:01"},
      {"[h]:mm", Variant(1.5), "36:00"},
      {"[mm]:ss", Variant(1.0 / 24), "60:00"},
      {"mm:ss.0", Variant(1.0 / 86400 * 1.25), "00:01.3"},
      {"[h]:mm:ss", Variant(2.0 + 1.0 / 86400), "48:00:01"},
      {"@", Variant("text"), "text"},
      {"\"<\"@\">\"", Variant("in"), "<in>"},
      {"0.00;-0.00;0;\"t:\"@", Variant("x"), "t:x"},
      {"0.00", Variant("words"), "words"},
      {"0.00", Variant(true), "TRUE"},
      {"_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"??_);_(@_)", Variant(-1234.5), " (1,234.50)"},
      {"_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"??_);_(@_)", Variant(0.0), " -   "},
      {"_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)", Variant(1234.0), " 1,234 "},
  };
  for (const Case& c : cases) {
    // All cases share one cell, so each put replaces both the format and the value of the case
    // before.
    auto cell = At("B2");
    // The format goes in before the value, as the value would otherwise meet a cell still
    // formatted for the previous case.
    ASSERT_EQ(Put(cell.Get(), kDispNumberFormat, Variant(c.format)), S_OK) << c.format;
    // Numbers go in typed, so no reading of the text interferes.
    ASSERT_EQ(Put(cell.Get(), kDispValue, c.value), S_OK) << c.format;
    // The format is printed on failure because the address is the same for every case and would
    // not tell them apart.
    EXPECT_EQ(Text(cell.Get()), c.text) << c.format;
  }
  // FloatToDecimal's own rounding of these doubles differs: the server does not go through it.
  EXPECT_EQ(FormatFloat("0.00", 2.675), "2.67");
  // A block shows the text its cells share, else Null.
  Write("D1:D2", Variant("same"));
  EXPECT_EQ(Get(At("D1:D2").Get(), kDispText).AsString(), "same");
  Write("D2", Variant("other"));
  // D1 and D2 now differ, so the block has no single text to give.
  EXPECT_TRUE(Get(At("D1:D2").Get(), kDispText).IsNull());
  // An empty cell counts in the comparison as well.
  EXPECT_TRUE(Get(At("D1:D3").Get(), kDispText).IsNull());
  // Untouched cells share the empty text, which is a common answer and therefore not Null.
  EXPECT_EQ(Get(At("F1:F3").Get(), kDispText).AsString(), "");
}

// A format is checked in full before it is stored, so the valid one put first must survive each
// refusal.
TEST_F(RangeTest, NumberFormatsThatCannotBeReadAreRefused) {
  auto cell = At("A1");
  ASSERT_EQ(Put(cell.Get(), kDispNumberFormat, Variant("0.00")), S_OK);
  // Among the faults are a quote or bracket left open, an unknown colour, a section after the text
  // section, a backslash or underscore with no character after it, an exponent with no digits, and
  // a time mixed with a number.
  for (const char* bad : {"", "0.00\"", "[Purple]0", "0;0;0;@;0", "0 z", "[<]0", "0\\", "_", "[h", "0.0E+",
                          "h:mm 0.0"}) {
    EXPECT_EQ(Put(cell.Get(), kDispNumberFormat, Variant(bad)), DISP_E_EXCEPTION) << bad;
  }
  // Read once after the loop: had one of the bad formats been stored, it would show here in place
  // of 0.00.
  EXPECT_EQ(Get(cell.Get(), kDispNumberFormat).AsString(), "0.00");
  // A row of zeros is readable as a format, so this one is refused for its length of 256
  // characters.
  EXPECT_EQ(Put(cell.Get(), kDispNumberFormat, Variant(String(256, '0'))), DISP_E_EXCEPTION);
}
