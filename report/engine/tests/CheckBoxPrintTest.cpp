// Check boxes printed end to end: the four styles, checked and not, printed to the private CUPS
// daemon's PDF queue through the symbol face's character map, rendered by poppler (the PNG is
// kept in the test's temporary folder for a person to look at) and sampled for ink where each
// mark must and must not be.
#include <gtest/gtest.h>

#include <QtGui/QImage>

#include <filesystem>
#include <string>

#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/gui/tests/PrintTestSupport.h"
#include "report/engine/BandClasses.h"
#include "report/engine/CheckBox.h"
#include "report/engine/Report.h"
#include "report/engine/tests/PageDump.h"
#include "report/foundation/PrinterDevice.h"
#include "report/foundation/PrinterList.h"

namespace checkboxprinttest {

constexpr int kDpi = 150;
constexpr Integer kMargin = 10000;
constexpr Integer kSide = 12700;  // each box, half an inch square

int Pixels(double mm) { return static_cast<int>(mm / 25.4 * kDpi + 0.5); }
int PixelsOf(Integer mmThousandths) { return Pixels(mmThousandths / 1000.0); }

struct Area {
  int left, top, right, bottom;  // right and bottom excluded
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

bool Inked(QRgb pixel) { return qGray(pixel) < 128; }

int InkIn(const QImage& page, const Area& a) {
  int ink = 0;
  for (int y = std::max(a.top, 0); y < std::min(a.bottom, page.height()); ++y)
    for (int x = std::max(a.left, 0); x < std::min(a.right, page.width()); ++x) ink += Inked(page.pixel(x, y));
  return ink;
}

// The smallest area holding the ink inside a cell; empty when there is none.
Area InkBounds(const QImage& page, const Area& cell) {
  Area bounds{cell.right, cell.bottom, cell.left, cell.top};
  for (int y = cell.top; y < cell.bottom; ++y)
    for (int x = cell.left; x < cell.right; ++x)
      if (Inked(page.pixel(x, y))) {
        bounds.left = std::min(bounds.left, x);
        bounds.top = std::min(bounds.top, y);
        bounds.right = std::max(bounds.right, x + 1);
        bounds.bottom = std::max(bounds.bottom, y + 1);
      }
  return bounds;
}

// The middle of an area, a quarter of its size in from every side.
Area Middle(const Area& a) {
  return {a.left + a.Width() / 4, a.top + a.Height() / 4, a.right - a.Width() / 4, a.bottom - a.Height() / 4};
}

TEST(CheckBoxPrint, EveryStyleInBothStatesPrintsItsGlyphThroughTheSymbolFaceMap) {
  EnsureGuiApplication();
  if (!printtest::CupsdInstalled()) GTEST_SKIP() << "cupsd is not installed; the printing tests need it";
  printtest::Daemon& daemon = printtest::Daemon::Instance();
  ASSERT_TRUE(daemon.Running()) << daemon.Error();
  printtest::UseServer(daemon.Server());
  const std::string pdf = daemon.Output("KovarPlain");
  std::filesystem::remove(pdf);
  ppGetPrinterList()->Refresh();

  TComponent form{nullptr};
  auto* report = new TppReport(&form);
  ppSetPageSize(report->PageDef(), 120000, 120000, kMargin);
  report->PrinterSetup()->SetPrinterName("KovarPlain");
  report->PrinterSetup()->SetDocumentName("Check boxes");
  auto* detail = new TppDetailBand(&form);
  detail->SetReport(report);
  detail->SetmmHeight(95000);
  // One row per style; the checked box on the left, the unchecked one on the right.
  const TmyCheckStyleType styles[] = {csCheckInBox, csXInBox, csCheckMark, csXMark};
  auto cellOf = [](int row, int column) {
    const Integer left = kMargin + 10000 + column * 40000, top = kMargin + 10000 + row * 20000;
    return Area{PixelsOf(left), PixelsOf(top), PixelsOf(left + kSide), PixelsOf(top + kSide)};
  };
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 2; ++column) {
      auto* box = new TmyCheckBox(&form);
      box->SetBand(detail);
      box->SetStyle(styles[row]);
      box->SetChecked(column == 0);
      box->SetBounds(10000 + column * 40000, 10000 + row * 20000, kSide, kSide);
    }
  auto* printer = new TppPrinterDevice(&form);
  printer->Printer()->SetPrinterSetup(report->PrinterSetup());
  printer->SetPublisher(report->Publisher());
  report->Print();
  printer->SetPublisher(nullptr);
  ASSERT_TRUE(printtest::WaitForFile(pdf));
  ASSERT_EQ(printtest::ReadPdfInfo(pdf).Pages, 1);

  const std::string prefix = (std::filesystem::path(testing::TempDir()) / "check-boxes").string();
  printtest::Run("pdftoppm -r " + std::to_string(kDpi) + " -singlefile -png '" + pdf + "' '" + prefix + "'");
  const QImage page = QImage(QString::fromStdString(prefix + ".png")).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(page.isNull()) << "pdftoppm wrote no " << prefix << ".png";

  // The two box styles: a frame in both states, its middle inked only when checked.
  for (int row = 0; row < 2; ++row) {
    SCOPED_TRACE(testing::Message() << "style " << styles[row]);
    const Area empty = InkBounds(page, cellOf(row, 1));
    ASSERT_GT(empty.Width(), Pixels(4)) << "the empty box's frame is missing";
    ASSERT_GT(empty.Height(), Pixels(4));
    EXPECT_EQ(InkIn(page, Middle(empty)), 0) << "the unchecked box holds a mark";
    const Area checked = InkBounds(page, cellOf(row, 0));
    ASSERT_GT(checked.Width(), Pixels(4));
    EXPECT_GT(InkIn(page, Middle(checked)), 10) << "the checked box holds no mark";
  }
  // The two mark styles: a mark when checked, a blank cell when not.
  for (int row = 2; row < 4; ++row) {
    SCOPED_TRACE(testing::Message() << "style " << styles[row]);
    EXPECT_GT(InkIn(page, cellOf(row, 0)), 20) << "the check mark is missing";
    EXPECT_EQ(InkIn(page, cellOf(row, 1)), 0) << "an unchecked mark prints nothing";
  }
  // A cross has ink in the upper left of its glyph, where a check mark has none.
  auto upperLeftInk = [&page, &cellOf](int row) {
    const Area b = InkBounds(page, cellOf(row, 0));
    return InkIn(page, {b.left, b.top, b.left + b.Width() / 3, b.top + b.Height() / 3});
  };
  EXPECT_GT(upperLeftInk(3), 10);
  EXPECT_LT(upperLeftInk(2), upperLeftInk(3) / 3);
  // Nothing strays outside the cells.
  int stray = InkIn(page, {0, 0, page.width(), page.height()});
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 2; ++column) stray -= InkIn(page, cellOf(row, column));
  EXPECT_EQ(stray, 0) << "see " << prefix << ".png";
}

}  // namespace checkboxprinttest
