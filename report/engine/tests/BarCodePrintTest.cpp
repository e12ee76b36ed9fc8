// Barcodes printed end to end: the journal-shaped report over a real GLCOST table with a
// Code 128 barcode of each GLCODE and, in its header, a barcode in each orientation, printed
// to the private CUPS daemon's PDF queue, rendered by poppler at 600 dpi and read back by zbar.
#include <gtest/gtest.h>

#include <QtGui/QImage>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/gui/tests/PrintTestSupport.h"
#include "report/engine/BarCode.h"
#include "report/engine/tests/JournalBarCode.h"
#include "report/engine/tests/JournalShapedReport.h"
#include "report/engine/tests/PageDump.h"
#include "report/foundation/PrinterDevice.h"
#include "report/foundation/PrinterList.h"
#include "report/foundation/tests/BarCodeReader.h"

namespace barcodeprinttest {

constexpr int kDpi = 600;

int Pixels(double mm) { return static_cast<int>(mm / 25.4 * kDpi); }

// The codes zbar reads in each band of ink found between the rows y0 and y1 of the column
// range x0 to x1, from the top down.
std::vector<std::string> ReadBands(const QImage& page, int x0, int x1, int y0, int y1, const std::string& name) {
  std::vector<std::string> codes;
  const auto inked = [&](int y) {
    for (int x = x0; x < x1; ++x)
      if (qGray(page.pixel(x, y)) < 128) return true;
    return false;
  };
  int y = y0;
  while (y < y1) {
    if (!inked(y)) {
      ++y;
      continue;
    }
    const int top = y;
    while (y < y1 && inked(y)) ++y;
    QImage band(x1 - x0 + 200, y - top + 200, QImage::Format_RGB32);
    band.fill(Qt::white);
    for (int row = top; row < y; ++row)
      for (int x = x0; x < x1; ++x) band.setPixel(x - x0 + 100, row - top + 100, page.pixel(x, row));
    const std::string file = barcodetest::TempPng(name + "-" + std::to_string(codes.size()));
    band.save(QString::fromStdString(file), "PNG");
    const std::vector<std::string> read = barcodetest::ZbarRead(file);
    codes.push_back(read.size() == 1 ? read[0] : "unread at " + std::to_string(top));
  }
  return codes;
}

using BarCodePages = JournalShapedFixture;

TEST_F(BarCodePages, EachDetailRowLeavesABarcodeOfItsGLCode) {
  Build(3);
  ASSERT_NE(AddGLCodeBarCode(form.get(), report), nullptr);
  ppRegisterPageDumpFields(TppDrawBarCode::StaticClass(), [](TppDrawCommand* c) {
    auto* b = static_cast<TppDrawBarCode*>(c);
    return "type=" + std::to_string(static_cast<int>(b->BarCodeType())) + " data=" + b->Data() +
           " ok=" + std::to_string(b->CodeOK());
  });
  auto* device = ppNewPageDumpDevice(form.get(), report->Publisher());
  report->PrintToDevices();
  const std::string dump = device->FinalDump();
  device->SetPublisher(nullptr);
  std::vector<std::string> data;
  for (const std::string& line : ppSplitDumpLines(dump)) {
    const size_t at = line.find(" data=");
    if (line.rfind("TppDrawBarCode", 0) != 0 || at == std::string::npos) continue;
    std::string digits;
    for (char ch : line.substr(at + 6)) {
      if (ch == ' ') break;
      if (static_cast<unsigned char>(ch) < 128) digits += ch;
    }
    data.push_back(digits);  // without the start and switch characters of the automatic encoding
    EXPECT_NE(line.find(" ok=1"), std::string::npos) << line;
  }
  EXPECT_EQ(data, (std::vector<std::string>{"GL001", "GL002", "GL003"}));
}

class BarCodePrint : public JournalShapedFixture {
 protected:
  void SetUp() override {
    JournalShapedFixture::SetUp();
    EnsureGuiApplication();
    if (!printtest::CupsdInstalled()) GTEST_SKIP() << "cupsd is not installed; the printing tests need it";
    if (!barcodetest::ZbarInstalled()) GTEST_SKIP() << "zbarimg is not installed (scripts/install-deps)";
    printtest::Daemon& daemon = printtest::Daemon::Instance();
    ASSERT_TRUE(daemon.Running()) << daemon.Error();
    printtest::UseServer(daemon.Server());
    std::filesystem::remove(daemon.Output("KovarPlain"));
    ppGetPrinterList()->Refresh();
  }
};

TEST_F(BarCodePrint, EveryGLCodePrintsAsCode128AndReadsBackInOrder) {
  constexpr int kRows = 40;
  Build(kRows);
  report->PrinterSetup()->SetPrinterName("KovarPlain");
  auto* detail = dynamic_cast<TppBand*>(form->FindComponent("ppDetailBand1"));
  auto* header = dynamic_cast<TppBand*>(form->FindComponent("ppHeaderBand1"));
  ASSERT_TRUE(detail && header);

  ASSERT_NE(AddGLCodeBarCode(form.get(), report), nullptr);

  // One barcode per orientation, their data naming it; 0.006 inch modules keep the turned
  // ones inside the header.
  const struct {
    TppBarCodeOrientation orientation;
    const char* data;
    Integer left, top;
  } turned[] = {{orLeftToRight, "LR-1", 232000, 1000},
                {orRightToLeft, "RL-2", 232000, 12000},
                {orTopToBottom, "TB-3", 250000, 1000},
                {orBottomToTop, "BT-4", 259000, 1000}};
  for (const auto& t : turned) {
    auto* b = new TppBarCode(form.get());
    b->SetBand(header);
    b->SetBarCodeType(bcCode128);
    b->SetPrintHumanReadable(false);
    b->SetBarWidth(0.1524f);  // millimetres, the report's units
    b->SetData(t.data);
    b->SetOrientation(t.orientation);
    b->SetBounds(t.left, t.top, b->mmWidth(), b->mmHeight());
  }

  TppPrinterDevice device(nullptr);
  device.Printer()->SetPrinterSetup(report->PrinterSetup());
  device.SetPublisher(report->Publisher());
  report->PrintToDevices();
  device.SetPublisher(nullptr);

  const std::string pdf = printtest::Daemon::Instance().Output("KovarPlain");
  ASSERT_TRUE(printtest::WaitForFile(pdf));
  const int pages = printtest::ReadPdfInfo(pdf).Pages;
  ASSERT_EQ(pages, 2);
  std::vector<std::string> expected, read;
  for (int row = 1; row <= kRows; ++row) expected.push_back("CODE-128:" + GlCode(row));
  using namespace journal;
  const int headerBottom = Pixels((kMargin + kHeaderHeight) / 1000.0);
  const int pageBottom = Pixels(kFooterTop / 1000.0);
  // Only the strip right of the journal's columns, where the barcodes are.
  const int stripLeft = Pixels(229), stripWidth = Pixels(47);
  for (int p = 1; p <= pages; ++p) {
    SCOPED_TRACE(p);
    const std::string prefix = (std::filesystem::path(testing::TempDir()) / ("barcode-journal-" + std::to_string(p))).string();
    printtest::Run("pdftoppm -r 600 -f " + std::to_string(p) + " -l " + std::to_string(p) + " -singlefile -x " +
                   std::to_string(stripLeft) + " -y 0 -W " + std::to_string(stripWidth) + " -H " +
                   std::to_string(Pixels(215.9)) + " -png '" + pdf + "' '" + prefix + "'");
    const QImage strip(QString::fromStdString(prefix + ".png"));
    ASSERT_EQ(strip.width(), stripWidth);
    // The detail rows' barcodes, below the header.
    const std::vector<std::string> rows =
        ReadBands(strip, 0, stripWidth, headerBottom, pageBottom, "barcode-journal-rows-" + std::to_string(p));
    read.insert(read.end(), rows.begin(), rows.end());
    // The header's four orientations, read together.
    const QImage top = strip.copy(Pixels(237) - stripLeft, 0, stripWidth - (Pixels(237) - stripLeft), headerBottom);
    const std::string file = barcodetest::TempPng("barcode-journal-header-" + std::to_string(p));
    top.save(QString::fromStdString(file), "PNG");
    EXPECT_EQ(barcodetest::ZbarRead(file), (std::vector<std::string>{"CODE-128:BT-4", "CODE-128:LR-1",
                                                                     "CODE-128:RL-2", "CODE-128:TB-3"}));
  }
  EXPECT_EQ(read, expected);
}

}  // namespace barcodeprinttest
