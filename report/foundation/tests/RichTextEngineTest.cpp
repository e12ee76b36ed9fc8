// Rich text in reports: the twips rectangle of a format request, measuring (heights, the
// trailing line break, the binary search), measuring and drawing breaking at the same
// character, the selection's background colour, the rich-edit class, measuring on a worker
// thread while the GUI thread draws, and the draw command on the printer raster and the
// screen device (transparent and opaque), kept as PNG files for a person to look at.
#include <gtest/gtest.h>

#include <QtCore/QThread>
#include <QtGui/QFontMetricsF>
#include <QtGui/QImage>
#include <QtGui/QTextDocument>
#include <atomic>
#include <filesystem>
#include <memory>

#include "platform/gui/Bitmap.h"
#include "platform/gui/Colors.h"
#include "platform/gui/DeviceCaps.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/richedit/tests/RichTextSamples.h"
#include "platform/runtime/Streams.h"
#include "report/foundation/ArchiveDevice.h"
#include "report/foundation/ArchiveReader.h"
#include "report/foundation/DrawRichText.h"
#include "report/foundation/PrinterDevice.h"
#include "report/foundation/RichTextEngine.h"
#include "report/foundation/ScreenDevice.h"
#include "report/foundation/tests/DevicePageSupport.h"
#include "report/foundation/tests/ReportFixture.h"
#include "report/foundation/tests/TestPageViewer.h"

namespace {

using devicetest::MMForScreenPixels;

std::unique_ptr<TCustomRichEdit> Loaded(const std::string& rtf) {
  std::unique_ptr<TCustomRichEdit> edit(ppCreateRichEdit(nullptr));
  TMemoryStream stream;
  stream.Write(rtf.data(), static_cast<Integer>(rtf.size()));
  stream.SetPosition(0);
  edit->Lines()->LoadFromStream(stream);
  return edit;
}

Integer LastChar(TCustomRichEdit* edit) { return edit->Document()->characterCount() - 2; }

// Paragraphs of words in Arial 10, a 24-point heading and a bold red run.
std::string Document(int paragraphs) {
  std::string rtf = R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}{\colortbl;\red200\green0\blue0;}\f0\fs48 Heading\par\fs20 )";
  for (int p = 0; p < paragraphs; ++p) {
    rtf += "Paragraph " + std::to_string(p) + R"( with {\b\cf1 bold red} words\tab and a tab,)";
    for (int w = 0; w < 25; ++w) rtf += " word" + std::to_string(w);
    rtf += R"(\par )";
  }
  return rtf + "}";
}

TBitmap Canvas96() { return TBitmap(800, 1200, pf32bit); }

Integer Descent(Integer pixelSize) {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(pixelSize);
  return static_cast<Integer>(std::lround(QFontMetricsF(font).descent()));
}

}  // namespace

TEST(RichTextEngine, TwipsRectangleInsetsOnlyTheLeftEdge) {
  const TRect twips = TppRTFEngine::TwipsRect(TRect{0, 0, 96, 96}, 96, 96);
  EXPECT_EQ(twips.Left, 45);
  EXPECT_EQ(twips.Right, 1440);
  EXPECT_EQ(twips.Top, 0);
  EXPECT_EQ(twips.Bottom, 1440);
  // Truncated toward zero, at each axis's own resolution.
  const TRect odd = TppRTFEngine::TwipsRect(TRect{7, 5, 301, 299}, 300, 600);
  EXPECT_EQ(odd.Left, 7 * 1440 / 300 + 45);
  EXPECT_EQ(odd.Top, 5 * 1440 / 600);
  EXPECT_EQ(odd.Right, 301 * 1440 / 300);
  EXPECT_EQ(odd.Bottom, 299 * 1440 / 600);
}

TEST(RichTextEngine, RichEditClassAndItsWindowAndFindRequests) {
  EnsureGuiApplication();
  EXPECT_EQ(ppGetRichEditClass(), TppRichEdit::StaticClass());
  ppRegisterRichEditClass(nullptr);  // as before any registration
  {
    std::unique_ptr<TCustomRichEdit> plain(ppCreateRichEdit(nullptr));
    EXPECT_EQ(plain->ClassType(), TRichEdit::StaticClass());
    ASSERT_TRUE(plain->OnProtectChange.Assigned());
    bool allow = false;
    plain->OnProtectChange(plain.get(), 0, 1, allow);
    EXPECT_TRUE(allow);
  }
  ppRegisterRichEditClass(TppRichEdit::StaticClass());
  std::unique_ptr<TCustomRichEdit> edit(ppCreateHiddenRichEdit(nullptr));
  EXPECT_EQ(edit->ClassType(), TppRichEdit::StaticClass());
  EXPECT_FALSE(edit->Visible());
  EXPECT_EQ(edit->Left(), -1500);
  EXPECT_EQ(edit->Top(), -1500);
  EXPECT_EQ(ppGetRichEditLines(edit.get()), edit->Lines());

  // Protected text changes when the program changes it.
  edit->Lines()->SetText("keep this");
  edit->SelectAll();
  edit->SelAttributes()->SetProtected(true);
  edit->SetSelStart(0);
  edit->SetSelLength(4);
  edit->SetSelText("have");
  EXPECT_EQ(edit->Lines()->Strings(0), "have this");

  // A find request without the forward flag still searches forward.
  FINDTEXTA find;
  find.chrg = CHARRANGE{2, -1};
  find.lpstrText = "h";
  EXPECT_EQ(edit->Perform(EM_FINDTEXT, 0, reinterpret_cast<LPARAM>(&find)), 6);
}

TEST(RichTextEngine, MeasuringHeightsAndTheTrailingLineBreak) {
  EnsureGuiApplication();
  TBitmap bitmap = Canvas96();
  TCanvas* dc = bitmap.Canvas();

  // Height 0: one probe, and the tallest character's line plus its descent.
  auto mixed = Loaded(R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\f0\fs20 small {\fs48 Tall} small\par})");
  EXPECT_EQ(TppRTFEngine::CalcRangeHeight(mixed.get(), dc, TRect{0, 0, 400, 0}, {0, LastChar(mixed.get())}),
            32 + Descent(32));
  EXPECT_EQ(TppRTFEngine::LastProbeCount(), 1);
  EXPECT_EQ(TppRTFEngine::CalcLargestFontHeight(mixed.get(), dc, {0, LastChar(mixed.get())}), 32 + Descent(32));

  // A range that fits is never measured lower than a line, nor far higher than its lines.
  auto three = Loaded(R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\f0\fs20 one\par two\par three\par})");
  Integer lastChar = 0, height = 0;
  ASSERT_TRUE(TppRTFEngine::MeasureRange(three.get(), dc, {0, LastChar(three.get())}, TRect{0, 0, 400, 500}, lastChar,
                                         height));
  EXPECT_GT(lastChar, LastChar(three.get()));
  const Integer line = 13;  // 10 points at 96 dpi
  EXPECT_GE(height, 3 * line);
  EXPECT_LE(height, 3 * 2 * line);
  // The selection is the control's own and comes back as it was.
  three->SetSelStart(2);
  three->SetSelLength(3);
  TppRTFEngine::MeasureRange(three.get(), dc, {0, LastChar(three.get())}, TRect{0, 0, 400, 500}, lastChar, height);
  EXPECT_EQ(three->SelStart(), 2);
  EXPECT_EQ(three->SelLength(), 3);

  // Not all fits: the last character that does, and the rectangle's height.
  ASSERT_FALSE(TppRTFEngine::MeasureRange(three.get(), dc, {0, LastChar(three.get())}, TRect{0, 0, 400, 20}, lastChar,
                                          height));
  EXPECT_EQ(lastChar, 3);  // "one" and its paragraph mark
  EXPECT_EQ(height, 20);

  // What does not fit is only a paragraph mark: reported as fitting.
  auto trailing = Loaded(R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\f0\fs20 abc\par\par\par})");
  const Integer last = LastChar(trailing.get());
  ASSERT_EQ(trailing->Document()->characterAt(last), QChar::ParagraphSeparator);
  const Integer first = TppRTFEngine::FormatRange(trailing.get(), dc, false, {0, last}, TRect{0, 0, 400, 20}, dc);
  ASSERT_EQ(first, last) << "the fixture leaves only the mark over";
  EXPECT_TRUE(TppRTFEngine::MeasureRange(trailing.get(), dc, {0, last}, TRect{0, 0, 400, 20}, lastChar, height));
  EXPECT_EQ(lastChar, last - 1);
  EXPECT_EQ(height, 20);
}

TEST(RichTextEngine, MeasuringAndDrawingBreakAtTheSameCharacter) {
  EnsureGuiApplication();
  auto edit = Loaded(Document(12));
  TBitmap bitmap = Canvas96();
  QImage image(2500, 3500, QImage::Format_RGB32);
  struct T300Canvas : TCanvas {
    using TCanvas::TCanvas;
    Integer DeviceCaps(Integer index) override {
      return index == LOGPIXELSX || index == LOGPIXELSY ? 300 : TCanvas::DeviceCaps(index);
    }
  } printer(&image);
  for (TCanvas* dc : {bitmap.Canvas(), static_cast<TCanvas*>(&printer)}) {
    const Integer dpi = dc->DeviceCaps(LOGPIXELSX);
    for (Integer inches10 : {3, 11, 25, 40}) {
      const TRect rect{dpi / 4, dpi / 2, dpi / 4 + 5 * dpi, dpi / 2 + inches10 * dpi / 10};
      Integer lastChar = 0, height = 0;
      const bool all = TppRTFEngine::MeasureRange(edit.get(), dc, {0, LastChar(edit.get())}, rect, lastChar, height);
      const Integer drawn = TppRTFEngine::DrawRange(edit.get(), dc, {0, LastChar(edit.get())}, rect, dc);
      EXPECT_EQ(all ? lastChar : lastChar + 1, drawn) << dpi << " dpi, " << inches10;
      // The next fragment from there breaks alike too.
      if (!all) {
        TppRTFEngine::MeasureRange(edit.get(), dc, {drawn, LastChar(edit.get())}, rect, lastChar, height);
        EXPECT_EQ(TppRTFEngine::DrawRange(edit.get(), dc, {drawn, LastChar(edit.get())}, rect, dc),
                  lastChar + 1 > LastChar(edit.get()) ? lastChar : lastChar + 1);
      }
    }
  }
}

TEST(RichTextEngine, SelectionBackgroundColour) {
  EnsureGuiApplication();
  struct Case {
    const char* rtf;
    TColor set;
    TColor previous;
    bool usable;
    TColor applied;
  } cases[] = {
      {R"({\rtf1 plain})", clYellow, clWhite, true, clYellow},
      {R"({\rtf1{\colortbl;\red255\green255\blue255;}\cf1 white})", clYellow, clBlack, true, clYellow},
      {R"({\rtf1{\colortbl;\red255\green0\blue0;}\cf1 red})", clYellow, clWhite, false, clYellow},
      {R"({\rtf1{\colortbl;\red0\green0\blue255;}\highlight1 marked})", clYellow, clBlue, true, clYellow},
      {R"({\rtf1 plain})", clNone, clWhite, true, clWhite},  // no colour to convert: the previous one
  };
  for (const Case& c : cases) {
    auto edit = Loaded(c.rtf);
    edit->SelectAll();
    bool usable = false;
    EXPECT_EQ(TppRTFEngine::SetSelectionBackColor(edit.get(), c.set, usable), c.previous) << c.rtf;
    EXPECT_EQ(usable, c.usable) << c.rtf;
    CHARFORMAT2 format;
    edit->SelectAll();
    edit->Perform(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    EXPECT_EQ(static_cast<TColor>(format.crBackColor), c.applied) << c.rtf;
  }
}

TEST(RichTextEngine, MeasuringOnAWorkerWhileTheGuiThreadDrawsGivesTheSameResults) {
  EnsureGuiApplication();
  const std::string rtf = Document(20);
  struct Measured {
    Integer lastChar, height;
    bool all;
    bool operator==(const Measured&) const = default;
  };
  // Pages of a text, as a report measures them.
  auto measurePages = [&rtf] {
    auto edit = Loaded(rtf);
    TBitmap bitmap(10, 10, pf32bit);
    std::vector<Measured> pages;
    Integer start = 0;
    while (start <= LastChar(edit.get())) {
      Measured m{};
      m.all = TppRTFEngine::MeasureRange(edit.get(), bitmap.Canvas(), {start, LastChar(edit.get())},
                                         TRect{10, 10, 500, 400}, m.lastChar, m.height);
      pages.push_back(m);
      if (m.all) break;
      start = m.lastChar + 1;
    }
    return pages;
  };
  const std::vector<Measured> alone = measurePages();
  ASSERT_GE(alone.size(), 3u);

  std::vector<Measured> onWorker;
  std::atomic<bool> done = false;
  // A Qt thread, as the background printer's worker is.
  std::unique_ptr<QThread> worker(QThread::create([&] {
    onWorker = measurePages();
    done = true;
  }));
  worker->start();
  auto drawn = Loaded(rtf);
  TBitmap page = Canvas96();
  int draws = 0;
  while (!done || draws == 0) {
    TppRTFEngine::DrawRange(drawn.get(), page.Canvas(), {0, LastChar(drawn.get())}, TRect{0, 0, 700, 1100}, page.Canvas());
    ++draws;
  }
  worker->wait();
  EXPECT_EQ(onWorker, alone);
}

// ---- the draw command -------------------------------------------------------------------------

namespace {

TppDrawRichText* AddRichText(TppPage& page, Integer left, Integer top, Integer width, Integer height,
                             const std::string& rtf) {
  auto* command = devicetest::AddCommand<TppDrawRichText>(page, MMForScreenPixels(left, 0), MMForScreenPixels(top, 1),
                                                          MMForScreenPixels(width, 0), MMForScreenPixels(height, 1));
  command->RichTextStream()->Write(rtf.data(), static_cast<Integer>(rtf.size()));
  auto edit = Loaded(rtf);
  command->SetStartCharPos(0);
  command->SetEndCharPos(LastChar(edit.get()));
  return command;
}

bool AnyInk(TBitmap& bitmap, const TRect& r, TColor background) {
  for (Integer y = r.Top; y < r.Bottom; ++y)
    for (Integer x = r.Left; x < r.Right; ++x)
      if (bitmap.Canvas()->Pixel(x, y) != background) return true;
  return false;
}

}  // namespace

TEST(DrawRichText, OnTheScreenTransparentAndOpaque) {
  EnsureGuiApplication();
  auto page = devicetest::LetterPage();
  // A yellow block under both texts.
  auto* block = devicetest::AddCommand<TppDrawShape>(*page, MMForScreenPixels(40, 0), MMForScreenPixels(40, 1),
                                                     MMForScreenPixels(700, 0), MMForScreenPixels(300, 1));
  block->Brush()->SetColor(clYellow);
  block->Pen()->SetStyle(psClear);
  const std::string rtf = Document(2);
  auto* transparent = AddRichText(*page, 60, 60, 300, 250, rtf);
  transparent->SetTransparent(true);
  auto* opaque = AddRichText(*page, 400, 60, 300, 250, rtf);
  opaque->SetColor(clAqua);

  TppScreenDevice device(nullptr);
  device.ReceivePage(page.get());
  TBitmap& bitmap = *device.PageBitmap();
  const Integer o = 24;  // the page's offset in the bitmap
  // Text in both; under the transparent one the yellow shows wherever no text is.
  EXPECT_TRUE(AnyInk(bitmap, TRect{o + 60, o + 60, o + 360, o + 310}, clYellow));
  int yellow = 0, aqua = 0, other = 0;
  for (Integer y = o + 62; y < o + 308; ++y)
    for (Integer x = o + 62; x < o + 358; ++x) {
      const TColor c = bitmap.Canvas()->Pixel(x, y);
      (c == clYellow ? yellow : c == clAqua ? aqua : other)++;
    }
  EXPECT_EQ(aqua, 0);
  EXPECT_GT(yellow, 2 * other);
  EXPECT_GT(other, 100);
  // The opaque one fills with its colour and shows no yellow.
  yellow = aqua = other = 0;
  for (Integer y = o + 62; y < o + 308; ++y)
    for (Integer x = o + 402; x < o + 698; ++x) {
      const TColor c = bitmap.Canvas()->Pixel(x, y);
      (c == clYellow ? yellow : c == clAqua ? aqua : other)++;
    }
  EXPECT_EQ(yellow, 0);
  EXPECT_GT(aqua, 2 * other);
  EXPECT_GT(other, 100);
  // A device of another kind draws nothing.
  TppDevice plain(nullptr);
  EXPECT_FALSE(transparent->Draw(&plain));

  const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "rich-text";
  std::filesystem::create_directories(folder);
  devicetest::SavePng(bitmap, (folder / "rich-text-100.png").string());
  TTestViewer viewer(nullptr);
  viewer.Box = {500, 400};
  auto* whole = new TppScreenDevice(&viewer);
  whole->ReceivePage(page.get());
  EXPECT_LT(whole->ZoomedPageHeight(), 400);
  devicetest::SavePng(*whole->PageBitmap(), (folder / "rich-text-whole.png").string());
}

// A WMF and an EMF picture in the text, each a red rectangle with a blue border and a blue line,
// show their ink on the screen page where they stand, at 100 % and at 200 %; a bordered table
// with merged cells and a nested table shows its borders and texts at 100 %.
TEST(DrawRichText, MetafilePicturesAndTablesDrawOnTheScreen) {
  EnsureGuiApplication();
  using namespace richtext_samples;
  auto page = devicetest::LetterPage();
  const std::string rtf = "{\\rtf1\\ansi " + WmfPicture() + "\\par " + EmfPicture() + "}";
  AddRichText(*page, 100, 100, 300, 200, rtf);
  AddRichText(*page, 100, 320, 560, 300, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 " + TableRtf() + "\\pard after\\par}")
      ->SetColor(clWhite);
  for (const Integer zoom : {100, 200}) {
    SCOPED_TRACE(testing::Message() << "zoom " << zoom);
    TTestViewer viewer(nullptr);
    viewer.Zoom = zsPercentage;
    viewer.Percentage = zoom;
    viewer.Box = {2000, 2000};
    auto* device = new TppScreenDevice(&viewer);
    device->ReceivePage(page.get());
    const QImage image = device->PageBitmap()->Image().convertToFormat(QImage::Format_RGB32);
    if (zoom == 100) {
      // The page's white area starts at its top left corner in the bitmap.
      QPoint corner(image.width(), image.height());
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
          if (image.pixel(x, y) == qRgb(255, 255, 255)) corner = QPoint(std::min(corner.x(), x), std::min(corner.y(), y));
      EXPECT_EQ(TableInkFaults(image.copy(corner.x() + 90, corner.y() + 310, 600, 320)), "");
    }
    const auto red = [](QRgb c) { return qRed(c) > 180 && qGreen(c) < 90 && qBlue(c) < 90; };
    const auto blue = [](QRgb c) { return qBlue(c) > 150 && qRed(c) < 120 && qGreen(c) < 120; };
    int reds = 0, blues = 0;
    std::vector<int> redRuns;  // heights of the runs of rows holding red
    bool inRun = false;
    for (int y = 0; y < image.height(); ++y) {
      bool any = false;
      for (int x = 0; x < image.width(); ++x) {
        const QRgb c = image.pixel(x, y);
        if (red(c)) ++reds, any = true;
        if (blue(c)) ++blues;
      }
      if (any && !inRun) redRuns.push_back(0);
      if (any) ++redRuns.back();
      inRun = any;
    }
    const int k = static_cast<int>(zoom / 100);
    // Each rectangle's inside is about 37 x 27 units; its border (140 units around, 3 wide) and
    // the line (35 by 3) some 525 more in blue.
    EXPECT_NEAR(reds, 2 * 37 * 27 * k * k, 300 * k * k);
    EXPECT_NEAR(blues, 2 * 525 * k * k, 300 * k * k);
    ASSERT_EQ(redRuns.size(), 2u);
    for (const int run : redRuns) EXPECT_NEAR(run, 27 * k, 2 * k);
  }
}

TEST(DrawRichText, OnThePrinterRasterTheTextStaysInItsRectangle) {
  EnsureGuiApplication();
  QImage image(1200, 1600, QImage::Format_RGB32);
  image.fill(Qt::white);
  struct T300Canvas : TCanvas {
    using TCanvas::TCanvas;
    Integer DeviceCaps(Integer index) override {
      return index == LOGPIXELSX || index == LOGPIXELSY ? 300 : TCanvas::DeviceCaps(index);
    }
  } canvas(&image);
  struct T300 : IppDeviceResolution {
    Integer PixelsPerInch(Integer) const override { return 300; }
  } resolution;
  TppPrinterDevice device(nullptr);
  device.SetDrawingSurface(&canvas, &resolution);
  TppDrawRichText command(nullptr);
  const std::string rtf = Document(3);
  command.RichTextStream()->Write(rtf.data(), static_cast<Integer>(rtf.size()));
  command.SetStartCharPos(0);
  command.SetEndCharPos(-1);
  command.SetColor(clWhite);
  command.SetLeft(25400);  // 1 inch: 300 pixels
  command.SetTop(25400);
  command.SetWidth(50800);
  command.SetHeight(76200);
  ASSERT_TRUE(command.Draw(&device));
  canvas.ReleasePainter();
  int inside = 0, outside = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != qRgb(255, 255, 255)) {
        const bool in = x >= 300 && x < 900 && y >= 300 && y < 1200;
        (in ? inside : outside)++;
      }
  EXPECT_GT(inside, 1000);
  EXPECT_EQ(outside, 0);
}

TEST(DrawRichText, APageReadBackFromAnArchiveDrawsTheSamePixels) {
  EnsureGuiApplication();
  const std::string rtf = Document(6);
  auto fill = [&rtf](TppPage& page, Integer) {
    AddFixtureText(page, "above the rich text", 1000, 2000, 60000);
    AddRichText(page, 40, 60, 400, 180, rtf);  // the first part
    auto* rest = AddRichText(page, 40, 260, 400, 600, rtf);
    auto edit = Loaded(rtf);
    TBitmap measure(10, 10, pf32bit);
    Integer lastChar = 0, height = 0;
    TppRTFEngine::MeasureRange(edit.get(), measure.Canvas(), {0, LastChar(edit.get())}, TRect{0, 0, 400, 180}, lastChar,
                               height);
    rest->SetStartCharPos(lastChar + 1);  // and the rest of it, transparent
    rest->SetTransparent(true);
  };
  TppPage original(nullptr);
  original.SetAbsolutePageNo(1);
  original.SetAbsolutePageCount(1);
  original.SetPageNo(1);
  original.SetFirstPage(true);
  original.SetLastPage(true);
  original.SetFinal(true);
  original.PageDef()->SetmmWidth(160000);
  original.PageDef()->SetmmHeight(264000);
  fill(original, 1);

  TFixtureFolder folder("rich-text-archive");
  {
    TFixtureReport report(nullptr);
    report.Fill = fill;
    TppArchiveDevice device(nullptr);
    device.SetFileName(folder.File("rich.raf"));
    device.SetPublisher(report.Publisher());
    report.PrintToDevices();
  }
  TppCustomArchiveReader reader(nullptr);
  reader.SetArchiveFileName(folder.File("rich.raf"));
  TPageCollector collector(nullptr);
  collector.SetPublisher(reader.Publisher());
  reader.PrintToDevices();
  ASSERT_EQ(collector.Pages.size(), 1u);

  TppScreenDevice first(nullptr), second(nullptr);
  first.ReceivePage(&original);
  second.ReceivePage(collector.Pages[0].get());
  const QImage& a = first.PageBitmap()->Image();
  const QImage& b = second.PageBitmap()->Image();
  ASSERT_EQ(a.size(), b.size());
  EXPECT_TRUE(a == b);
  // And it shows text in both parts.
  EXPECT_TRUE(AnyInk(*first.PageBitmap(), TRect{24 + 40, 24 + 60, 24 + 440, 24 + 240}, clWhite));
  EXPECT_TRUE(AnyInk(*first.PageBitmap(), TRect{24 + 40, 24 + 260, 24 + 440, 24 + 400}, clWhite));
}
