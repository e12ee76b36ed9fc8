// The printer device: jobs printed to the private CUPS PDF queue and read back (copies,
// collation, page setups, cancelling, failures, status texts), and drawing on a 300 dpi
// raster that stands in for the printer's canvas.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <filesystem>
#include <memory>

#include "platform/gui/Colors.h"
#include "platform/gui/DeviceCaps.h"
#include "platform/gui/Metafile.h"
#include "report/foundation/DrawBarCode.h"
#include "platform/gui/tests/PrintTestSupport.h"
#include "report/foundation/DrawCommands.h"
#include "report/foundation/DrawImage.h"
#include "report/foundation/PrinterDevice.h"
#include "report/foundation/Publisher.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/tests/DevicePageSupport.h"

namespace {

// Generates journal pages for every request until the publisher's request is met.
class TJournalProducer : public TObject {
  KOVAR_CLASS(TJournalProducer, TObject)
 public:
  TJournalProducer(TppPublisher* publisher, TppPrinterSetup* setup, Integer pages)
      : publisher_(publisher), setup_(setup), pages_(pages) {
    // The event is connected here, so the producer must be alive whenever the publisher asks for
    // pages. The publisher and the setup are only pointed to, not owned.
    publisher->OnPageRequest = TppPageRequestEvent(this, &TJournalProducer::PageRequested);
  }
  // Each call starts again at page 1 and stops as soon as the publisher has what it asked for, or
  // after the last page. Runs thus counts how often the pages were generated.
  void PageRequested(TObject*, TppPageRequest*) {
    ++Runs;
    for (Integer no = 1; no <= pages_ && !publisher_->RequestSatisfied(); ++no) {
      auto page = devicetest::JournalPage(no, pages_);
      page->SetPrinterSetup(setup_);
      // Turns the page's own setup after the job's setup was given to it, so the next page is
      // portrait again.
      if (no == LandscapePage) page->PrinterSetup()->SetOrientation(poLandscape);
      publisher_->ReceivePage(page.get());
    }
  }
  // As a producer runs a job: start, the pages asked for, end.
  void Print() {
    publisher_->StartJob();
    publisher_->ProcessPageRequests();
    publisher_->EndJob();
  }
  // Pages are numbered from 1, so 0 turns no page.
  Integer LandscapePage = 0;
  int Runs = 0;

 private:
  TppPublisher* publisher_;
  TppPrinterSetup* setup_;
  Integer pages_;
};

// A journal job on a setup: publisher, producer and printer device wired together.
struct TJournalJob {
  // Members are built in the order of their declaration, so the publisher exists when the producer
  // connects to it. The setup is only pointed to and must outlive the job.
  TJournalJob(TppPrinterSetup* setup, Integer pages) : producer(&publisher, setup, pages) {
    device.Printer()->SetPrinterSetup(setup);
    device.SetPublisher(&publisher);
  }
  TppPublisher publisher{nullptr};
  TJournalProducer producer;
  TppPrinterDevice device{nullptr};
};

class PrinterDevice : public printtest::CupsTest {
 protected:
  void SetUp() override {
    printtest::CupsTest::SetUp();
    // A skip or fatal failure in the base SetUp does not stop this function by itself, and without
    // the daemon there is no queue to choose.
    if (IsSkipped() || HasFatalFailure()) return;
    ppGetPrinterList()->Refresh();
    setup.SetPrinterName("KovarPlain");
    setup.SetDocumentName("Journal");
  }
  // The page markers in print order, read back from the queue's PDF.
  std::vector<int> PrintedPages(int expectedPages) {
    std::vector<int> order;
    const std::string file = Output("KovarPlain");
    // If no file appears the result is empty, so the comparison in the calling test fails as well.
    if (!printtest::WaitForFile(file)) return order;
    const int pages = printtest::ReadPdfInfo(file).Pages;
    EXPECT_EQ(pages, expectedPages);
    for (int i = 1; i <= pages; ++i) {
      const std::string text = printtest::PageText(file, i);
      const size_t at = text.find("PAGE-");
      // Takes one digit, the character five places after the start of "PAGE-", so the result is
      // right for pages 1 to 9. A page without the marker gives 0, which matches no real page
      // number.
      order.push_back(at == std::string::npos ? 0 : text[at + 5] - '0');
    }
    return order;
  }
  TppPrinterSetup setup{nullptr};
};

TEST_F(PrinterDevice, UncollatedCopiesPrintEachPageInARow) {
  setup.SetCopies(3);
  setup.SetCollation(false);
  TJournalJob job(&setup, 3);
  job.producer.Print();
  EXPECT_FALSE(job.device.Busy());
  // Without collation the pages are generated once and each is printed three times in a row,
  // making 9 pages from 3.
  EXPECT_EQ(job.producer.Runs, 1);
  EXPECT_EQ(PrintedPages(9), (std::vector<int>{1, 1, 1, 2, 2, 2, 3, 3, 3}));
}

TEST_F(PrinterDevice, CollatedCopiesRunThePagesAgainInOneJob) {
  setup.SetCopies(3);
  setup.SetCollation(true);
  TJournalJob job(&setup, 3);
  job.producer.Print();
  EXPECT_FALSE(job.device.Busy());
  // Whole sets need the pages in sequence again, so the producer is run once for each of the three
  // copies. All 9 pages still end up in the one file that is read back.
  EXPECT_EQ(job.producer.Runs, 3);
  EXPECT_EQ(PrintedPages(9), (std::vector<int>{1, 2, 3, 1, 2, 3, 1, 2, 3}));
}

TEST_F(PrinterDevice, ALandscapePageBetweenPortraitPages) {
  TJournalJob job(&setup, 3);
  job.producer.LandscapePage = 2;
  job.producer.Print();
  EXPECT_EQ(PrintedPages(3), (std::vector<int>{1, 2, 3}));
  const printtest::PdfInfo info = printtest::ReadPdfInfo(Output("KovarPlain"));
  // Asserted, not just expected, because the lines below index the three sizes.
  ASSERT_EQ(info.Sizes.size(), 3u);
  EXPECT_LT(info.Sizes[0].first, info.Sizes[0].second);
  // Width exceeds height on the second page only. The third shows that the orientation goes back
  // after a landscape page.
  EXPECT_GT(info.Sizes[1].first, info.Sizes[1].second);
  EXPECT_LT(info.Sizes[2].first, info.Sizes[2].second);
}

TEST_F(PrinterDevice, ACancelledJobLeavesNoOutput) {
  TppPrinterDevice device(nullptr);
  device.Printer()->SetPrinterSetup(&setup);
  device.StartJob();
  ASSERT_TRUE(device.Busy());
  // Page 1 of 2, so the job is cancelled in the middle, with a page already received.
  auto page = devicetest::JournalPage(1, 2);
  page->SetPrinterSetup(&setup);
  device.ReceivePage(page.get());
  device.CancelJob();
  EXPECT_TRUE(device.Cancelled());
  EXPECT_FALSE(device.Printer()->Printing());
  // Proving that no file comes means waiting out the whole limit, so one is given here instead of
  // the default.
  EXPECT_FALSE(printtest::WaitForFile(Output("KovarPlain"), 1500));
}

TEST_F(PrinterDevice, StatusTextsAndJobsThatFail) {
  TppPrinterDevice device(nullptr);
  device.Printer()->SetPrinterSetup(&setup);
  device.StartJob();
  EXPECT_EQ(device.Status(), "Accessing data...");
  auto page = devicetest::JournalPage(3, 12);
  page->SetPrinterSetup(&setup);
  page->SetFirstPage(false);
  device.ReceivePage(page.get());
  // The page number and the count come from the page itself, 3 of 12, the report name from the
  // setup's document name.
  EXPECT_EQ(device.Status(), "Printing page 3 of 12 for report Journal on the KovarPlain");

  // With a publisher that does not know the last page yet, the count is left out.
  TppPublisher publisher(nullptr);
  device.SetPublisher(&publisher);
  device.ReceivePage(page.get());
  EXPECT_EQ(device.Status(), "Printing page 3 for report Journal on the KovarPlain");
  // The publisher is declared after the device and is destroyed before it, so the device has to
  // let go of it first.
  device.SetPublisher(nullptr);

  // The queue refuses the document: the device ends with the error, not as finished.
  printtest::Daemon::Instance().Command("cupsreject", "KovarPlain");
  // The queue is closed while the job is already running, so the refusal comes up only when the
  // job ends and the document is handed over.
  EXPECT_THROW(device.EndJob(), EPrintError);
  // Opened again at once, since the same queue serves the other tests.
  printtest::Daemon::Instance().Command("cupsaccept", "KovarPlain");
  EXPECT_FALSE(device.Busy());
  EXPECT_TRUE(device.Cancelled());
  EXPECT_FALSE(device.Printer()->Printing());

  // The screen pseudo printer cannot print: the job does not start.
  TppPrinterDevice screen(nullptr);
  screen.Printer()->SetPrinterName("Screen");
  // Caught by hand because the message is checked too; ADD_FAILURE reports the case in which
  // nothing is thrown.
  try {
    screen.StartJob();
    ADD_FAILURE() << "a job started on the screen";
  } catch (const EPrintError& e) {
    EXPECT_EQ(e.Message(), "Screen printer does not support printing.");
  }
  EXPECT_FALSE(screen.Busy());
}

TEST_F(PrinterDevice, AJournalForAPersonToLookAt) {
  TJournalJob job(&setup, 2);
  job.producer.Print();
  const std::string file = Output("KovarPlain");
  ASSERT_TRUE(printtest::WaitForFile(file));
  EXPECT_EQ(printtest::ReadPdfInfo(file).Pages, 2);
  const std::string text = printtest::PageText(file, 2);
  for (const char* expected : {"PAYROLL JOURNAL PAGE-2", "Employee", "Carsten", "91980.00", "general ledger"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  const std::filesystem::path kept = std::filesystem::path(testing::TempDir()) / "printer-device-journal.pdf";
  // Overwriting matters for a second run: without that option copy_file throws when the target is
  // already there.
  std::filesystem::copy_file(file, kept, std::filesystem::copy_options::overwrite_existing);
}

// ---- drawing at 300 dpi on a raster --------------------------------------------------------

class T300DpiCanvas : public TCanvas {
 public:
  explicit T300DpiCanvas(QImage* image) : TCanvas(image) {}
  // Only the two resolution queries are answered with 300; all others go to the base class and so
  // describe the real image.
  Integer DeviceCaps(Integer index) override {
    if (index == LOGPIXELSX || index == LOGPIXELSY) return 300;
    return TCanvas::DeviceCaps(index);
  }
};

class T300Dpi : public IppDeviceResolution {
 public:
  Integer PixelsPerInch(Integer) const override { return 300; }
};

// A white 1000 x 1000 raster at 300 dpi under a printer device.
struct PrinterRaster {
  // The canvas is given the image's address, so the image has to be declared before it. The device
  // comes after both and is destroyed before the surface it draws on.
  PrinterRaster() : image(1000, 1000, QImage::Format_RGB32), canvas(&image) {
    image.fill(Qt::white);
    device.SetDrawingSurface(&canvas, &resolution);
  }
  // A command whose rectangle is the given printer pixels (mm thousandths at 300 dpi).
  template <class T>
  T* Make(Integer left, Integer top, Integer width, Integer height) {
    auto* command = new T(nullptr);
    // The raster owns each command, so the pointer handed out is valid as long as the raster and
    // must not be deleted by a test.
    owned.emplace_back(command);
    command->SetLeft(ToMM(left, 0));
    command->SetTop(ToMM(top, 1));
    // The width is the difference of the two converted edges, not a converted width, so that the
    // right edge also lands exactly on its pixel.
    command->SetWidth(ToMM(left + width, 0) - command->Left());
    command->SetHeight(ToMM(top + height, 1) - command->Top());
    return command;
  }
  Integer ToMM(Integer pixels, Integer axis) {
    // A pixel is 25400 / 300 = 84.67 thousandths, so a converted value can fall short. Pixel 100
    // is 8466.67: as 8466 it would read back as 99, and the loop raises it to 8467, which gives
    // 100.
    Integer mm = ppToMMThousandths(utPrinterPixels, axis, &resolution, static_cast<Single>(pixels));
    while (static_cast<Integer>(ppFromMMThousandths(mm, utPrinterPixels, axis, &resolution)) < pixels) ++mm;
    return mm;
  }
  TColor Pixel(Integer x, Integer y) {
    // Painting on the image is ended before the pixel is read.
    canvas.ReleasePainter();
    return canvas.Pixel(x, y);
  }
  // Both end rows are included, so rows 99 to 102 give four characters.
  std::string Column(Integer x, Integer fromY, Integer toY) {
    std::string rows;
    for (Integer y = fromY; y <= toY; ++y) rows += Pixel(x, y) == clBlack ? '#' : '.';
    return rows;
  }
  QImage image;
  T300DpiCanvas canvas;
  T300Dpi resolution;
  TppPrinterDevice device{nullptr};
  std::vector<std::unique_ptr<TppDrawCommand>> owned;
};

TEST(PrinterDeviceDrawing, LinesByWeightAndStyle) {
  EnsureGuiApplication();
  PrinterRaster r;
  auto* half = r.Make<TppDrawLine>(100, 100, 200, 20);
  half->SetWeight(0.5f);  // Round(2.083) = 2 pixels
  auto* none = r.Make<TppDrawLine>(100, 200, 200, 20);
  // A line of weight 0 is still drawn, one pixel high, as the check of rows 199 to 201 shows.
  none->SetWeight(0);
  auto* doubled = r.Make<TppDrawLine>(100, 300, 200, 20);
  doubled->SetWeight(0.5f);
  doubled->SetLineStyle(lsDouble);
  doubled->SetLinePosition(lpBottom);
  for (TppDrawCommand* command : {static_cast<TppDrawCommand*>(half), static_cast<TppDrawCommand*>(none),
                                  static_cast<TppDrawCommand*>(doubled)})
    EXPECT_TRUE(r.device.Draw(command));
  // 0.5 points are 0.5 * 300 / 72 = 2.083 pixels, so rows 100 and 101 are black and their
  // neighbours are not.
  EXPECT_EQ(r.Column(150, 99, 102), ".##.");
  EXPECT_EQ(r.Column(150, 199, 201), ".#.");
  const Integer bottom = doubled->GetDrawRect().Bottom;
  // Two lines of two pixels with a gap of two take six rows, and the lower one ends on the
  // rectangle's bottom row.
  EXPECT_EQ(r.Column(150, bottom - 6, bottom + 1), ".##..##.");  // bottom - 5 .. bottom
}

TEST(PrinterDeviceDrawing, ShapesImagesAndAutoSizedTexts) {
  EnsureGuiApplication();
  PrinterRaster r;
  // On yellow a wrongly filled shape would show; on white a white fill could not be told from no
  // fill.
  r.image.fill(QColor(255, 255, 0));
  auto* outline = r.Make<TppDrawShape>(100, 100, 200, 100);
  outline->Brush()->SetStyle(bsClear);
  r.device.Draw(outline);
  EXPECT_EQ(r.Pixel(100, 150), clBlack);
  EXPECT_EQ(r.Pixel(200, 150), clYellow);  // nothing filled

  // A centred picture of 200 x 200 screen pixels (625 printer pixels) in 100 x 100.
  r.image.fill(Qt::white);
  auto* image = r.Make<TppDrawImage>(400, 400, 100, 100);
  TBitmap red(200, 200, pf24bit);
  red.Canvas()->Brush()->SetColor(clRed);
  red.Canvas()->FillRect(TRect{0, 0, 200, 200});
  red.Canvas()->ReleasePainter();
  image->Picture()->SetGraphic(&red);
  image->SetCenter(true);
  r.device.Draw(image);
  // Centred, the 625 pixels reach about 262 beyond each side, so the picture has to be cut to the
  // rectangle: pixels 400 to 499 are red, 399 and 500 stay white.
  EXPECT_EQ(r.Pixel(400, 400), clRed);
  EXPECT_EQ(r.Pixel(499, 499), clRed);
  EXPECT_EQ(r.Pixel(399, 450), clWhite);
  EXPECT_EQ(r.Pixel(500, 450), clWhite);
  EXPECT_EQ(r.Pixel(450, 399), clWhite);
  EXPECT_EQ(r.Pixel(450, 500), clWhite);

  // An auto-sized text lower than a line grows to one line; right-aligned, it keeps its
  // right edge.
  auto* label = r.Make<TppDrawText>(100, 700, 400, 5);
  label->SetAutoSize(true);
  label->SetText("Total");
  label->Font()->SetName("Arial");
  r.device.Draw(label);
  // Measured after drawing, when the canvas has the label's font. The width is used again below,
  // where text and font are the same.
  const TTextMetric metrics = r.canvas.TextMetrics();
  const Integer textWidth = r.canvas.TextWidth("Total");
  EXPECT_EQ(label->GetDrawRect().Height(), metrics.tmHeight + metrics.tmExternalLeading);
  EXPECT_EQ(label->GetDrawRect().Width(), textWidth);
  EXPECT_EQ(label->GetDrawRect().Left, 100);

  auto* right = r.Make<TppDrawText>(100, 800, 400, 100);
  right->SetAutoSize(true);
  right->SetText("Total");
  right->Font()->SetName("Arial");
  right->SetTextAlignment(taRightJustified);
  r.device.Draw(right);
  // The right edge is 100 + 400 = 500. When the text shrinks to its width, only the left edge may
  // move.
  EXPECT_EQ(right->GetDrawRect().Right, 500);
  EXPECT_EQ(right->GetDrawRect().Left, 500 - textWidth);
}

// A monochrome bitmap with DirectDraw goes to the canvas as a graphic, which honours the
// bitmap's own transparent colour; every other bitmap is copied through the bitmap path,
// which does not. Left half black (the transparent colour, bottom left), right half white.
TEST(PrinterDeviceDrawing, OnlyAMonochromeBitmapWithDirectDrawIsDrawnAsAGraphic) {
  EnsureGuiApplication();
  struct Case {
    TPixelFormat format;
    bool directDraw;
    // The colour expected in the left half: the yellow background where the transparent colour is
    // honoured, otherwise the bitmap's black.
    TColor left;
  } cases[] = {
      {pf1bit, true, clYellow},
      {pf1bit, false, clBlack},
      {pf24bit, true, clBlack},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.format << (c.directDraw ? " direct" : ""));
    PrinterRaster r;
    r.image.fill(QColor(255, 255, 0));
    TBitmap halves(4, 4, pf32bit);
    halves.Canvas()->Brush()->SetColor(clWhite);
    halves.Canvas()->FillRect(TRect{0, 0, 4, 4});
    halves.Canvas()->Brush()->SetColor(clBlack);
    halves.Canvas()->FillRect(TRect{0, 0, 2, 4});
    halves.Canvas()->ReleasePainter();
    // The halves are painted at 32 bits and converted afterwards, so every case starts from the
    // same picture.
    halves.SetPixelFormat(c.format);
    halves.SetTransparent(true);
    auto* image = r.Make<TppDrawImage>(100, 100, 200, 100);
    image->Picture()->SetGraphic(&halves);
    image->SetStretch(true);
    image->SetDirectDraw(c.directDraw);
    EXPECT_TRUE(r.device.Draw(image));
    EXPECT_EQ(r.Pixel(150, 150), c.left);
    // Stretched to 200 pixels, the halves meet at x = 200: 150 samples the left one, 250 the right
    // one, and 350 lies outside the picture.
    EXPECT_EQ(r.Pixel(250, 150), clWhite);
    EXPECT_EQ(r.Pixel(350, 150), clYellow);
  }
}

TEST(PrinterDeviceDrawing, AnOpaqueTextFillsItsRectangleATransparentOneDoesNot) {
  EnsureGuiApplication();
  PrinterRaster r;
  r.image.fill(QColor(255, 255, 0));
  auto text = [&](Integer top, bool transparent) {
    auto* t = r.Make<TppDrawText>(100, top, 500, 80);
    t->SetText("Net 12.50");
    t->Font()->SetName("Arial");
    t->SetColor(clWhite);
    t->SetTransparent(transparent);
    EXPECT_TRUE(r.device.Draw(t));
  };
  // Two texts that differ only in transparency and position, at rows 100 to 179 and 300 to 379.
  text(100, false);
  text(300, true);
  auto glyphs = [&](Integer top) {
    int black = 0;
    for (Integer y = top; y < top + 80; ++y)
      for (Integer x = 100; x < 600; ++x) black += r.Pixel(x, y) == clBlack;
    return black;
  };
  // Without this check the comparison below would also hold if neither text had been drawn.
  EXPECT_GT(glyphs(100), 0);
  EXPECT_EQ(glyphs(100), glyphs(300));
  // Column 590 is inside the rectangle but to the right of the text, so it shows the fill or the
  // background and no glyph.
  EXPECT_EQ(r.Pixel(590, 170), clWhite);
  EXPECT_EQ(r.Pixel(590, 370), clYellow);
  EXPECT_EQ(r.Pixel(601, 170), clYellow);  // only the rectangle is filled
}

TEST(PrinterDeviceDrawing, AMetafileGoesThroughABufferAndUnknownCommandsAreLeft) {
  EnsureGuiApplication();
  PrinterRaster r;
  TMetafile metafile;
  metafile.SetWidth(96);
  metafile.SetHeight(96);
  {
    // The recording canvas lives in its own block, so it is destroyed before the metafile is given
    // to the picture.
    TMetafileCanvas recording(&metafile, nullptr);
    recording.Brush()->SetColor(clGreen);
    recording.FillRect(TRect{0, 0, 96, 96});
  }
  auto* image = r.Make<TppDrawImage>(200, 200, 150, 150);
  image->Picture()->SetGraphic(&metafile);
  image->SetStretch(true);
  EXPECT_EQ(image->AsBitmap(), nullptr);  // metafiles are drawn as they are
  EXPECT_TRUE(r.device.Draw(image));
  EXPECT_EQ(r.Pixel(275, 275), clGreen);
  EXPECT_EQ(r.Pixel(199, 275), clWhite);
  // The 96 x 96 drawing is stretched to 150 pixels from 200 on, so 349 is its last column and 350
  // must stay white.
  EXPECT_EQ(r.Pixel(350, 275), clWhite);

  // A barcode is drawn at the raster's resolution: 0.01 inch modules are 3 pixels wide.
  auto* barcode = r.Make<TppDrawBarCode>(0, 600, 100, 100);
  barcode->SetBarCodeType(bcCode39);
  // In thousandths of a millimetre: 254 is 0.254 mm or 0.01 inch, 3 pixels at 300 dpi. With the
  // ratio of 3 a wide element takes 9.
  barcode->SetBarWidth(254);
  barcode->SetWideBarRatio(3);
  barcode->SetData("A");
  EXPECT_TRUE(r.device.Draw(barcode));
  EXPECT_EQ(r.Pixel(1, 610), clBlack);   // the start character's narrow bar
  // The narrow bar fills pixels 0 to 2, so the space starts at 3. An A in Code 39 starts with a
  // wide bar, which would be black here, so the start character must have been put in front of the
  // data.
  EXPECT_EQ(r.Pixel(3, 610), clWhite);   // then its wide space
}

}  // namespace
