// Length conversions: worked values, each unit both ways, list and paper-size conversions.
#include <gtest/gtest.h>

#include "platform/runtime/StringList.h"
#include "report/foundation/PageDef.h"
#include "report/foundation/Units.h"

namespace {

// Checks the conversions between thousandths of a millimetre and the other units in both
// directions, and the page definition's sizes in pixels. This class plays the printer: it answers
// axis 0 with its first number and any other axis with the second, so unequal numbers reveal which
// axis a conversion read. Passing null instead tests the case without a printer. An inch is 25400
// thousandths and 96 screen pixels in all the expected values.
class FixedResolution : public IppDeviceResolution {
 public:
  FixedResolution(Integer x, Integer y) : x_(x), y_(y) {}
  Integer PixelsPerInch(Integer axis) const override { return axis == 0 ? x_ : y_; }

 private:
  Integer x_, y_;
};

TEST(Units, ToMMThousandthsRoundsAsEachUnitDoes) {
  // Unequal axes make 600 and 300 pixels both an inch only if the right axis is read. One pixel
  // across is 25400 / 600 = 42.33, hence 42 in the last row.
  const FixedResolution printer(600, 300);
  // The rows pin a different rounding for different units. 0.1875 mm is 187.5 and goes up to the
  // even 188, while 62.5 goes down to 62. Plain thousandths are cut toward zero, so -12.9 gives
  // -12 and not -13.
  struct Case {
    TppUnitType unit;
    Integer axis;
    Single value;
    Integer expected;
  } cases[] = {
      {utInches, 0, 1.0f, 25400},
      {utInches, 0, 8.5f, 215900},
      {utInches, 0, 11.0f, 279401},  // through the 4-byte constant: 279400.556 rounds up
      {utScreenPixels, 0, 100.0f, 26458},
      {utScreenPixels, 1, 96.0f, 25400},
      {utMillimeters, 0, 12.9f, 12900},
      {utMillimeters, 0, 0.0625f, 62},  // 62.5 mm thousandths: ties go to even
      {utMillimeters, 0, 0.1875f, 188},
      {utMMThousandths, 0, 12.9f, 12},  // truncated
      {utMMThousandths, 0, -12.9f, -12},
      {utPrinterPixels, 0, 600.0f, 25400},
      {utPrinterPixels, 1, 300.0f, 25400},
      {utPrinterPixels, 0, 1.0f, 42},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ppToMMThousandths(c.unit, c.axis, &printer, c.value), c.expected)
        << "unit " << c.unit << " value " << c.value;
}

TEST(Units, FromMMThousandthsGivesEachUnit) {
  const FixedResolution printer(600, 300);
  EXPECT_FLOAT_EQ(ppFromMMThousandths(25400, utInches, 0, nullptr), 1.0f);
  // 279401 / 25400 is 11.00004, which four decimals bring back to 11, so the extra thousandth
  // gained on the way in does not show.
  EXPECT_FLOAT_EQ(ppFromMMThousandths(279401, utInches, 0, nullptr), 11.0f);
  EXPECT_FLOAT_EQ(ppFromMMThousandths(12345, utInches, 0, nullptr), 0.486f);  // four decimals
  EXPECT_FLOAT_EQ(ppFromMMThousandths(25400, utScreenPixels, 0, nullptr), 96.0f);
  // 26458 is 99.9987 pixels, too far from 100 for a float comparison to accept, so the result must
  // be rounded to a whole pixel.
  EXPECT_FLOAT_EQ(ppFromMMThousandths(26458, utScreenPixels, 0, nullptr), 100.0f);
  EXPECT_FLOAT_EQ(ppFromMMThousandths(12900, utMillimeters, 0, nullptr), 12.9f);
  EXPECT_FLOAT_EQ(ppFromMMThousandths(777, utMMThousandths, 0, nullptr), 777.0f);
  EXPECT_FLOAT_EQ(ppFromMMThousandths(25400, utPrinterPixels, 0, &printer), 600.0f);
  EXPECT_FLOAT_EQ(ppFromMMThousandths(25400, utPrinterPixels, 1, &printer), 300.0f);
  // Without a printer the screen's resolution stands in.
  EXPECT_FLOAT_EQ(ppFromMMThousandths(25400, utPrinterPixels, 0, nullptr), 96.0f);
  EXPECT_EQ(ppToMMThousandths(utPrinterPixels, 0, nullptr, 96.0f), 25400);
  // A unit outside the list gives 0 (7 is the largest value the type can hold).
  EXPECT_FLOAT_EQ(ppFromMMThousandths(25400, static_cast<TppUnitType>(7), 0, nullptr), 0.0f);
  // The opposite direction answers an unknown unit with 0 as well.
  EXPECT_EQ(ppToMMThousandths(static_cast<TppUnitType>(7), 0, nullptr, 1.0f), 0);
}

TEST(Units, EveryUnitRoundTripsWholeValues) {
  const FixedResolution printer(600, 600);
  for (TppUnitType unit : {utScreenPixels, utInches, utMillimeters, utPrinterPixels, utMMThousandths})
    for (Integer mm : {0, 25400, 50800, 101600, 279401}) {
      const Single inUnit = ppFromMMThousandths(mm, unit, 0, &printer);
      // The margin covers rounding on the way out: 279401 is 1056.004 screen pixels, and 1056
      // pixels are 279400. At 600 pixels per inch half a pixel is about 21, still within 30.
      EXPECT_NEAR(ppToMMThousandths(unit, 0, &printer, inUnit), mm, 30) << "unit " << unit << " mm " << mm;
    }
}

TEST(Units, HugeAndInvalidValuesClampInsteadOfOverflowing) {
  // Converting a float that does not fit an integer is undefined in C++, so the limit has to be
  // applied before the conversion.
  EXPECT_EQ(ppToMMThousandths(utInches, 0, nullptr, 1e30f), 2147483647);
  // Written as a subtraction because 2147483648 does not fit a 32-bit int, so negating it would
  // not give an int constant.
  EXPECT_EQ(ppToMMThousandths(utInches, 0, nullptr, -1e30f), -2147483647 - 1);
  // NaN is neither too large nor too small, so it needs an answer of its own, 0.
  EXPECT_EQ(ppToMMThousandths(utMillimeters, 0, nullptr, std::numeric_limits<Single>::quiet_NaN()), 0);
}

TEST(Units, ScreenPixelHelpers) {
  EXPECT_EQ(ppUnitsToScreenPixels(utInches, 0, nullptr, 1.0f), 96);
  EXPECT_EQ(ppUnitsToScreenPixels(utMillimeters, 0, nullptr, 10.0f), 38);  // 37.795 rounds to 38
  EXPECT_FLOAT_EQ(ppScreenPixelsToUnits(96, utInches, 0, nullptr), 1.0f);
  // 100 pixels are 26458.33 thousandths, and the result is a whole number even though the type is
  // a float.
  EXPECT_FLOAT_EQ(ppScreenPixelsToUnits(100, utMMThousandths, 0, nullptr), 26458.0f);
}

TEST(Units, TenthsOfAMillimetre) {
  // A tenth of a millimetre is 100 thousandths, so 2100 tenths are 210 mm and 2970 tenths are
  // 297000 thousandths.
  EXPECT_FLOAT_EQ(ppTenthsMMToUnits(2100, utMillimeters, 0, nullptr), 210.0f);
  EXPECT_FLOAT_EQ(ppTenthsMMToUnits(2970, utMMThousandths, 0, nullptr), 297000.0f);
  EXPECT_FLOAT_EQ(ppTenthsMMToUnits(2159, utInches, 0, nullptr), 8.5f);  // Letter width at pixel precision
  EXPECT_FLOAT_EQ(ppTenthsMMToUnits(254, utScreenPixels, 0, nullptr), 96.0f);
  EXPECT_EQ(ppUnitsToTenthsMM(utMMThousandths, 0, nullptr, 210000.0f), 2100);
  EXPECT_EQ(ppUnitsToTenthsMM(utMillimeters, 0, nullptr, 210.0f), 2100);
  EXPECT_EQ(ppUnitsToTenthsMM(utInches, 0, nullptr, 1.0f), 254);
  EXPECT_EQ(ppUnitsToTenthsMM(utScreenPixels, 0, nullptr, 96.0f), 254);
  EXPECT_EQ(ppUnitsToTenthsMM(static_cast<TppUnitType>(7), 0, nullptr, 1.0f), 0);
}

TEST(Units, ListConversions) {
  TStringList list;
  list.SetCommaText("25400,abc,12700");
  // The list is converted in place. An entry that is not a number becomes 0 instead of being
  // dropped, so the later entries keep their positions.
  ppMMThousandthsListToUnits(&list, utInches, 0, nullptr);
  EXPECT_EQ(list.CommaText(), "1,0,0.5");
  list.SetCommaText("1,x,0.5");
  ppUnitsListToMMThousandths(&list, utInches, 0, nullptr);
  EXPECT_EQ(list.CommaText(), "25400,0,12700");
}

TEST(Units, FitScaleAndRect) {
  // The smaller ratio wins, so that both sides fit: 100 / 200 is 0.5 and 50 / 200 is 0.25.
  EXPECT_FLOAT_EQ(ppCalcFitScale(100, 50, 200, 200), 0.25f);
  // A zero size gives a scale of 0 instead of a division by zero.
  EXPECT_FLOAT_EQ(ppCalcFitScale(100, 50, 0, 200), 0.0f);
  EXPECT_EQ(ppRect(1, 2, 3, 4), Rect(1, 2, 3, 4));
}

TEST(PageDef, PrintableAreaPixelsAndAssign) {
  TppPageDef letter;
  letter.SetmmWidth(215900);
  letter.SetmmHeight(279401);
  letter.SetmmMarginLeft(6350);
  letter.SetmmMarginRight(6350);
  letter.SetmmMarginTop(25400);
  letter.SetmmMarginBottom(12700);
  // Right and bottom are edges, not sizes: 215900 - 6350 = 209550 and 279401 - 12700 = 266701.
  EXPECT_EQ(letter.GetPrintableRect(), Rect(6350, 25400, 209550, 266701));
  EXPECT_EQ(letter.GetPrintableWidth(), 203200);
  EXPECT_EQ(letter.GetPrintableHeight(), 241301);
  EXPECT_EQ(letter.GetPageWidthPixels(), 816);
  EXPECT_EQ(letter.GetPageHeightPixels(), 1056);
  // 203200 thousandths are 8 inches, or 768 pixels at 96 to the inch.
  EXPECT_EQ(letter.GetPrintableWidthPixels(), 768);
  EXPECT_EQ(letter.GetMarginLeftPixels(), 24);
  EXPECT_EQ(letter.GetMarginTopPixels(), 96);
  EXPECT_EQ(letter.GetMarginBottomPixels(), 48);

  TppPageDef copy;
  EXPECT_FALSE(copy.IsEqual(letter));
  copy.Assign(&letter);
  EXPECT_TRUE(copy.IsEqual(letter));
  TStringList notAPage;
  EXPECT_THROW(copy.Assign(&notAPage), EConvertError);
  // The refused Assign must leave the copy as it was, still equal to the letter page.
  EXPECT_TRUE(copy.IsEqual(letter));
}

}  // namespace
