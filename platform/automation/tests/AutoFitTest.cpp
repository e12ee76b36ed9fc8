// AutoFit: columns take the narrowest width that holds their displayed texts.
#include <QtGui/QFontMetricsF>

#include "platform/automation/tests/RangeFixture.h"

namespace {

// The pixel width Qt's own metrics give a text in Carlito 11 at 96 dpi, plus the padding.
double ExpectedPixels(const QString& text, bool bold = false) {
  QFont font(QStringLiteral("Carlito"));
  font.setPointSizeF(11);
  font.setBold(bold);
  return QFontMetricsF(font).horizontalAdvance(text) + 5;
}

double PixelsOf(double width) { return width * 7 + 5; }

}  // namespace

TEST_F(RangeTest, AutoFitFitsColumnsToTheirDisplayedTexts) {
  Write("B1", Variant("Payroll total"));
  Write("B5", Variant("A much longer text further down the column"));
  // The columns of a single cell measure that cell alone, so the longer text in B5 must not count
  // yet; the entire column, fitted next, takes it in.
  ASSERT_EQ(LateCall(GetObj(At("B1").Get(), kDispColumns).Get(), kDispAutoFit, DISPATCH_METHOD, {}), S_OK);
  const double cell = Get(At("B1").Get(), kDispColumnWidth).AsDouble();
  // The pixel of tolerance leaves room for rounding up to whole pixels and for the steps a width
  // is stored in.
  EXPECT_NEAR(PixelsOf(cell), ExpectedPixels(QStringLiteral("Payroll total")), 1.0);
  ASSERT_EQ(LateCall(GetObj(At("B1").Get(), kDispEntireColumn).Get(), kDispAutoFit, DISPATCH_METHOD, {}), S_OK);
  const double column = Get(At("B1").Get(), kDispColumnWidth).AsDouble();
  EXPECT_NEAR(PixelsOf(column), ExpectedPixels(QStringLiteral("A much longer text further down the column")), 1.0);
  EXPECT_GT(column, cell);
  // The displayed text counts, not the value.
  ASSERT_EQ(Put(At("D1").Get(), kDispNumberFormat, Variant("#,##0.00")), S_OK);
  Write("D1", Variant("1234567.5"));
  ASSERT_EQ(LateCall(GetObj(At("D1").Get(), kDispColumns).Get(), kDispAutoFit, DISPATCH_METHOD, {}), S_OK);
  EXPECT_NEAR(PixelsOf(Get(At("D1").Get(), kDispColumnWidth).AsDouble()), ExpectedPixels(QStringLiteral("1,234,567.50")),
              1.0);

  // Bold fits wider than plain.
  Write("E1", Variant("Bold heading"));
  Write("F1", Variant("Bold heading"));
  ASSERT_EQ(Put(GetObj(At("F1").Get(), kDispFont).Get(), kDispBold, Variant(true)), S_OK);
  // One call fits both columns, each to its own text, so the same words give two widths.
  ASSERT_EQ(LateCall(GetObj(At("E1:F1").Get(), kDispColumns).Get(), kDispAutoFit, DISPATCH_METHOD, {}), S_OK);
  const double plain = Get(At("E1").Get(), kDispColumnWidth).AsDouble();
  const double bold = Get(At("F1").Get(), kDispColumnWidth).AsDouble();
  EXPECT_GT(bold, plain);
  EXPECT_NEAR(PixelsOf(bold), ExpectedPixels(QStringLiteral("Bold heading"), true), 1.0);

  // A column with nothing to fit gets the standard width.
  ASSERT_EQ(Put(At("G1").Get(), kDispColumnWidth, Variant(30)), S_OK);
  ASSERT_EQ(LateCall(GetObj(At("G1").Get(), kDispEntireColumn).Get(), kDispAutoFit, DISPATCH_METHOD, {}), S_OK);
  EXPECT_DOUBLE_EQ(Get(At("G1").Get(), kDispColumnWidth).AsDouble(), 8.43);

  // Neither plain blocks nor rows are fitted.
  for (auto target : {At("B1:C2"), GetObj(At("B1").Get(), kDispEntireRow), GetObj(At("B1").Get(), kDispRows)}) {
    EXCEPINFO info;
    EXPECT_EQ(LateCall(target.Get(), kDispAutoFit, DISPATCH_METHOD, {}, nullptr, &info), DISP_E_EXCEPTION);
    // The refusal must name the method in its description, not just fail.
    EXPECT_NE(info.bstrDescription.find("AutoFit"), String::npos);
  }
}

TEST(ColumnWidths, TheNarrowestWidthHoldingThePixels) {
  for (double px : {0.0, 5.0, 12.0, 64.0, 64.4, 100.0, 1000.0}) {
    const double w = ColumnWidthForPixels(px);
    // A width shows as w * 7 rounded to whole pixels, and that must reach the pixels asked for,
    // rounded up: 64.4 needs 65. For 64, w = 2323 / 256 gives 63.52, which rounds to 64.
    EXPECT_GE(std::trunc(w * 7 + 0.5), std::ceil(px) - 1e-9) << px;
    if (w > 0) {
      // One step of 1/256 less must fall short, or the width was not the narrowest: 2322 / 256
      // gives 63.49, which rounds to 63. A width of 0 has nothing narrower to try.
      EXPECT_LT(std::trunc((w - 1.0 / 256) * 7 + 0.5), std::ceil(px)) << px;
    }
  }
}
