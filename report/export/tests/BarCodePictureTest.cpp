// A bar code as an export picture: 1-bit, at the shared printer's resolution (the private CUPS
// daemon's queue) or, with no printer at all, the screen's; zbar reads every orientation back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/tests/PrintTestSupport.h"
#include "report/export/ExtraDevice.h"
#include "report/foundation/PrinterList.h"
#include "report/foundation/ReportPrinter.h"
#include "report/foundation/tests/BarCodeReader.h"
#include "report/foundation/tests/PrinterServerScope.h"

namespace {

std::unique_ptr<TppDrawBarCode> Code128(TppBarCodeOrientation orientation) {
  auto code = std::make_unique<TppDrawBarCode>(nullptr);
  code->SetBarCodeType(bcCode128);
  code->SetAutoEncode(true);
  code->SetBarWidth(254);  // 0.01 inch
  code->SetWideBarRatio(3);
  code->SetData("1234");
  code->SetOrientation(orientation);
  return code;
}

// The symbol's size at dpi, as the picture must have it: across, then along the bars'
// progression for the vertical orientations.
TPoint SymbolSize(TppDrawBarCode& code, Integer dpiX, Integer dpiY) {
  TppDrawBarCode copy(nullptr);
  copy.Assign(&code);
  TBitmap probe(1, 1);
  probe.Canvas()->Font()->SetPixelsPerInch(dpiX);  // as on the printer's canvas
  copy.PaintBarCode(probe.Canvas(), 0, 0, false, dpiX, dpiY);
  const bool vertical = code.Orientation() == orTopToBottom || code.Orientation() == orBottomToTop;
  return vertical ? TPoint{copy.SymbolHeight(), copy.SymbolLength()} : TPoint{copy.SymbolLength(), copy.SymbolHeight()};
}

// The item's picture on a white margin, as zbar reads it.
std::vector<std::string> ReadBack(TReportImageItem& item, const std::string& name) {
  TBitmap* picture = item.Picture()->Bitmap();
  const Integer margin = 40;
  TBitmap sheet(picture->Width() + 2 * margin, picture->Height() + 2 * margin, pf32bit);
  sheet.Canvas()->Draw(margin, margin, picture);
  sheet.Canvas()->ReleasePainter();
  const std::string file = barcodetest::TempPng(name);
  barcodetest::SavePng(sheet, file);
  return barcodetest::ZbarRead(file);
}

// The server the program had comes back after the test, with the printer list read again.
class BarCodePicture : public printtest::CupsTest {
 protected:
  void SetUp() override {
    printtest::CupsTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ppGetPrinterList()->Refresh();
  }

 private:
  TPrinterServerScope serverBack_;
};

TEST_F(BarCodePicture, TheSharedPrintersResolutionElseTheScreensAndEveryOrientationReadsBack) {
  if (!barcodetest::ZbarInstalled()) GTEST_SKIP() << "zbarimg is not installed (scripts/install-deps)";
  TppPrinter* printer = ppGetSharedPrinter();
  ASSERT_NE(printer, nullptr);
  const TPoint printerDpi = printer->GetPixelsPerInch();
  ASSERT_GT(printerDpi.X, 96);

  const TppBarCodeOrientation orientations[] = {orLeftToRight, orRightToLeft, orTopToBottom, orBottomToTop};
  for (TppBarCodeOrientation orientation : orientations) {
    auto code = Code128(orientation);
    TReportImageItem item;
    TExtraDevice::BarCodeToImage(item, code.get());
    const TPoint expected = SymbolSize(*code, printerDpi.X, printerDpi.Y);
    EXPECT_EQ(item.Picture()->Width(), expected.X) << orientation;
    EXPECT_EQ(item.Picture()->Height(), expected.Y) << orientation;
    EXPECT_TRUE(item.Picture()->Bitmap()->Monochrome());
    EXPECT_EQ(ReadBack(item, "export-barcode-" + std::to_string(orientation)),
              std::vector<std::string>{"CODE-128:1234"})
        << orientation;
  }

  // No printer installed: the screen's resolution.
  printtest::UseServer("127.0.0.1:1");
  ppGetPrinterList()->Refresh();
  ASSERT_EQ(ppGetSharedPrinter(), nullptr);
  auto code = Code128(orTopToBottom);
  code->SetBarWidth(762);  // three pixels of the screen's
  TReportImageItem item;
  TExtraDevice::BarCodeToImage(item, code.get());
  const TPoint expected = SymbolSize(*code, 96, 96);
  EXPECT_EQ(item.Picture()->Width(), expected.X);
  EXPECT_EQ(item.Picture()->Height(), expected.Y);
  EXPECT_LT(item.Picture()->Height(), SymbolSize(*code, printerDpi.X, printerDpi.Y).Y);
  EXPECT_EQ(ReadBack(item, "export-barcode-screen"), std::vector<std::string>{"CODE-128:1234"});
}

}  // namespace
