// Pages of rich text: text rectangles from page and margins, long documents split with no
// character lost or repeated, measuring and drawing agreeing on every device resolution,
// and the paginator working off the GUI thread.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <QtGui/QTextDocument>
#include <QtGui/QTextTable>
#include <thread>

#include "platform/gui/Application.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Metafile.h"
#include "platform/richedit/RichPaginator.h"
#include "platform/richedit/RtfReader.h"
#include "platform/richedit/tests/RichTextSamples.h"
#include "platform/runtime/SysUtils.h"

namespace {

class PaginatorTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureQtApplication(); }
};

// The text of a PDF file as pdftotext reads it; the file is removed.
std::string PdfTextOf(const std::string& file) {
  std::string text;
  if (FILE* pipe = popen(("pdftotext '" + file + "' - 2>&1").c_str(), "r")) {
    char buffer[256];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
    pclose(pipe);
  }
  std::filesystem::remove(file);
  return text;
}

std::string LongRtf(int paragraphs) {
  std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 DejaVu Sans;}}\\f0\\fs24 ";
  for (int i = 0; i < paragraphs; ++i) {
    rtf += "Paragraph " + IntToStr(i) + " of the payroll notes, long enough to wrap over more than one line "
           "when the page is narrow.";
    if (i % 7 == 3) rtf += "{\\b\\fs40 Big}";
    rtf += "\\par ";
  }
  return rtf + "}";
}

// Rows of the image holding anything but white.
std::pair<int, int> InkRows(const QImage& image) {
  int first = -1, last = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != qRgb(255, 255, 255)) {
        if (first < 0) first = y;
        last = y;
        break;
      }
  return {first, last};
}

TEST_F(PaginatorTest, TextRectangleOfAPage) {
  // Letter, two-inch side margins, one inch top and bottom, no unprintable offset.
  EXPECT_EQ(PageTextRectTwips(12240, 15840, 2880, 1440, 2880, 1440), QRect(2880, 1440, 6480, 12960));
  // The printable area starts a quarter inch in: the rectangle moves, its size stays.
  EXPECT_EQ(PageTextRectTwips(12240, 15840, 2880, 1440, 2880, 1440, 360, 360), QRect(2520, 1080, 6480, 12960));
  // Margins larger than the page give an empty rectangle, never a negative one.
  const QRect r = PageTextRectTwips(12240, 15840, 9000, 9000, 9000, 9000);
  EXPECT_EQ(r.width(), 0);
  EXPECT_EQ(r.height(), 0);
  TRichPaginator pages(LongRtf(3));
  const auto starts = pages.PageStarts(r.width(), r.height());
  EXPECT_EQ(starts.front(), 0);
  for (std::size_t i = 1; i < starts.size(); ++i) EXPECT_GT(starts[i], starts[i - 1]);
}

TEST_F(PaginatorTest, AnEmptyDocumentIsOneEmptyPage) {
  TRichPaginator empty(std::string_view(""));
  EXPECT_EQ(empty.EndPosition(), 0);
  EXPECT_EQ(empty.PageStarts(6480, 12960), std::vector<int>{0});
  const TRichRangeResult r = empty.Measure(6480, 12960, 0);
  EXPECT_EQ(r.next, 0);
  EXPECT_GT(r.heightUsed, 0);  // the empty line
}

TEST_F(PaginatorTest, LongDocumentsSplitWithNothingLostOrRepeated) {
  QTextDocument doc;
  doc.setPlainText(QString());
  TRichPaginator pages(LongRtf(200));
  const int width = 6480, height = 4320;
  const auto starts = pages.PageStarts(width, height);
  ASSERT_GT(starts.size(), 20u);
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const int end = i + 1 < starts.size() ? starts[i + 1] : pages.EndPosition();
    const TRichRangeResult r = pages.Measure(width, height, starts[i]);
    EXPECT_EQ(r.next, end) << "page " << i;  // the next page starts where this one stopped
    EXPECT_LE(r.heightUsed, height);
    EXPECT_GT(r.heightUsed, 0);
  }
  EXPECT_LT(starts.back(), pages.EndPosition());
  // A wider page holds more: fewer pages.
  EXPECT_LT(pages.PageStarts(width * 2, height).size(), starts.size());
  // A range measured on its own stops at its end.
  EXPECT_EQ(pages.Measure(width, 1000000, 10, 50).next, 50);
  // Nothing fits into a rectangle lower than a line.
  const TRichRangeResult none = pages.Measure(width, 20, 0);
  EXPECT_EQ(none.next, 0);
  EXPECT_EQ(none.heightUsed, 0);
  // Yet paging still moves on, a line a page.
  const auto tiny = pages.PageStarts(width, 20);
  EXPECT_GT(tiny.size(), starts.size());
}

TEST_F(PaginatorTest, DrawingAgreesWithMeasuringAtEveryResolution) {
  TRichPaginator pages(LongRtf(40));
  const QRect rect(1440, 1440, 6480, 4320);  // one inch in, 4.5 × 3 inches
  const auto starts = pages.PageStarts(rect.width(), rect.height());
  ASSERT_GE(starts.size(), 2u);
  for (const double dpi : {96.0, 300.0}) {
    const int side = static_cast<int>(dpi * 8.5);
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    const TRichRangeResult drawn = pages.Draw(p, dpi, dpi, rect, starts[1]);
    p.end();
    const TRichRangeResult measured = pages.Measure(rect.width(), rect.height(), starts[1]);
    EXPECT_EQ(drawn.next, measured.next) << dpi;
    EXPECT_EQ(drawn.heightUsed, measured.heightUsed) << dpi;
    const auto [first, last] = InkRows(image);
    ASSERT_GE(first, 0) << dpi;
    EXPECT_GE(first, static_cast<int>(dpi));  // nothing above the rectangle
    EXPECT_LE(last, static_cast<int>(dpi * (1440 + measured.heightUsed) / 1440.0) + 1) << dpi;
  }
}

TEST_F(PaginatorTest, DrawsOnOurCanvases) {
  TRichPaginator pages(std::string_view("{\\rtf1 {\\cf1 x}Hello\\par world}"));
  auto bitmap = std::make_unique<TBitmap>(300, 100);
  bitmap->Canvas()->Brush()->SetColor(clWhite);
  bitmap->Canvas()->FillRect(TRect{0, 0, 300, 100});
  const TRichRangeResult r = pages.Draw(*bitmap->Canvas(), QRect(0, 0, 4000, 1400), 0);
  EXPECT_EQ(r.next, pages.EndPosition());
  EXPECT_GT(r.heightUsed, 0);
  bitmap->Canvas()->ReleasePainter();
  EXPECT_GE(InkRows(bitmap->Image()).first, 0);

  // Recorded into a metafile and replayed on a bitmap.
  TMetafile metafile;
  metafile.SetWidth(300);
  metafile.SetHeight(100);
  {
    TMetafileCanvas recorder(&metafile, nullptr);
    EXPECT_EQ(pages.Draw(recorder, QRect(0, 0, 4000, 1400), 0).next, pages.EndPosition());
  }
  auto replayed = std::make_unique<TBitmap>(300, 100);
  replayed->Canvas()->Brush()->SetColor(clWhite);
  replayed->Canvas()->FillRect(TRect{0, 0, 300, 100});
  replayed->Canvas()->Draw(0, 0, &metafile);
  replayed->Canvas()->ReleasePainter();
  EXPECT_GE(InkRows(replayed->Image()).first, 0);

  // Into a PDF, whose text reads back.
  const std::string file = (std::filesystem::temp_directory_path() / ("richedit-" + IntToStr(getpid()) + ".pdf")).string();
  {
    QPdfWriter pdf(QString::fromStdString(file));
    pdf.setResolution(600);
    QPainter painter(&pdf);
    pages.Draw(painter, 600, 600, QRect(1440, 1440, 4000, 1400), 0);
  }
  const std::string text = PdfTextOf(file);
  EXPECT_NE(text.find("xHello"), std::string::npos) << text;
  EXPECT_NE(text.find("world"), std::string::npos) << text;
}

// A range that starts and ends within a paragraph puts only its own lines into a PDF: the
// lines above and below it are not there as clipped text.
TEST_F(PaginatorTest, APdfHoldsOnlyTheRangesLines) {
  TRichPaginator pages(std::string_view("{\\rtf1\\fs48 alphabetical borderline cucumbers dandelions}"));
  const std::vector<int> lines = pages.PageStarts(4000, 700);  // a page a line
  ASSERT_EQ(lines.size(), 4u);
  const std::string file = (std::filesystem::temp_directory_path() / ("richedit-range-" + IntToStr(getpid()) + ".pdf")).string();
  {
    QPdfWriter pdf(QString::fromStdString(file));
    pdf.setResolution(600);
    QPainter painter(&pdf);
    EXPECT_EQ(pages.Draw(painter, 600, 600, QRect(1440, 1440, 4000, 4000), lines[1], lines[3]).next, lines[3]);
  }
  const std::string text = PdfTextOf(file);
  EXPECT_NE(text.find("borderline"), std::string::npos) << text;
  EXPECT_NE(text.find("cucumbers"), std::string::npos) << text;
  EXPECT_EQ(text.find("alphabetical"), std::string::npos) << text;
  EXPECT_EQ(text.find("dandelions"), std::string::npos) << text;
}

// A bordered table drawn at 96 dots per inch: ink along every cell border and none across
// the merged cells, the texts inside their cells. Pages never split a row, and measuring and
// drawing break at the same character.
TEST_F(PaginatorTest, TablesDrawTheirBordersAndBreakBetweenRows) {
  const std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 before\\par " + richtext_samples::TableRtf() +
                          "\\pard after\\par}";
  TRichPaginator pages(rtf);
  QImage image(600, 400, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    EXPECT_EQ(pages.Draw(painter, 96, 96, QRect(0, 0, 9000, 6000), 0).next, pages.EndPosition());
  }
  EXPECT_EQ(richtext_samples::TableInkFaults(image), "");
  const auto dark = [&](int x, int y) { return qGray(image.pixel(x, y)) < 128; };
  std::vector<int> rows;  // the horizontal borders, seen inside the first column
  for (int y = 1; y < image.height(); ++y)
    if (dark(100, y) && !dark(100, y - 1)) rows.push_back(y);
  ASSERT_EQ(rows.size(), 4u);
  // Narrower than the table, the table keeps its columns' proportions within the width.
  {
    QImage narrow(600, 600, QImage::Format_RGB32);
    narrow.fill(Qt::white);
    QPainter painter(&narrow);
    pages.Draw(painter, 96, 96, QRect(0, 0, 3000, 9000), 0);  // 200 pixels wide
    painter.end();
    int inside = 0, beyond = 0;
    for (int y = 0; y < narrow.height(); ++y)
      for (int x = 0; x < narrow.width(); ++x)
        if (qGray(narrow.pixel(x, y)) < 128) (x <= 201 ? inside : beyond)++;
    EXPECT_EQ(beyond, 0);
    EXPECT_GT(inside, 500);
    // Its right border stands at the width's edge.
    int rightBorder = 0;
    for (int y = 0; y < narrow.height(); ++y) rightBorder += qGray(narrow.pixel(199, y)) < 128 || qGray(narrow.pixel(198, y)) < 128;
    EXPECT_GT(rightBorder, 60);
  }

  // Pages as high as the taller of the two row units (the first two rows are one: a cell
  // spans them): pages start only where a unit does, and drawing stops where measuring does.
  QTextDocument doc;
  ASSERT_TRUE(LoadRtf(rtf, doc));
  const auto* table = qobject_cast<QTextTable*>(doc.rootFrame()->childFrames().value(0));
  ASSERT_NE(table, nullptr);
  const int unitTwips = std::max(rows[2] - rows[0], rows[3] - rows[2]) * 15 + 150;
  const std::vector<int> starts = pages.PageStarts(9000, unitTwips);
  const int secondUnit = table->cellAt(2, 0).firstPosition();
  EXPECT_NE(std::find(starts.begin(), starts.end(), secondUnit), starts.end());
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const int start = starts[i];
    if (start > table->firstPosition() && start <= table->lastPosition()) {
      EXPECT_EQ(start, secondUnit) << i;
    }
    QImage page(600, 400, QImage::Format_RGB32);
    QPainter painter(&page);
    const TRichRangeResult measured = pages.Measure(9000, unitTwips, start);
    const TRichRangeResult drawn = pages.Draw(painter, 96, 96, QRect(0, 0, 9000, unitTwips), start);
    EXPECT_EQ(drawn.next, measured.next) << i;
    EXPECT_EQ(drawn.heightUsed, measured.heightUsed) << i;
    EXPECT_EQ(measured.next, i + 1 < starts.size() ? starts[i + 1] : pages.EndPosition()) << i;
  }
}

// A bulleted paragraph's bullet is drawn at the size of its text, left of the text.
TEST_F(PaginatorTest, BulletsAreDrawnLikeTheirText) {
  for (const char* size : {"\\fs24", "\\fs48"}) {
    TRichPaginator pages(std::string("{\\rtf1{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnindent360}\\fi-360\\li1440") + size +
                         " Item\\par}");
    QImage image(400, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    pages.Draw(p, 96, 96, QRect(0, 0, 5000, 1400), 0);
    p.end();
    // The text starts 1080 twips in (72 pixels): the bullet is in the columns before it.
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < 70; ++x) dark += qGray(image.pixel(x, y)) < 128;
    EXPECT_GE(dark, std::string(size) == "\\fs24" ? 6 : 20) << size;
  }
}

TEST_F(PaginatorTest, WorksOnAWorkerThread) {
  const std::string rtf = LongRtf(60);
  std::vector<int> onWorker;
  std::thread worker([&] {
    TRichPaginator pages(rtf);
    onWorker = pages.PageStarts(6480, 4320);
    QImage image(800, 800, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    pages.Draw(p, 96, 96, QRect(0, 0, 6480, 4320), onWorker.back());
  });
  worker.join();
  TRichPaginator here(rtf);
  EXPECT_EQ(onWorker, here.PageStarts(6480, 4320));
}

}  // namespace

TEST_F(PaginatorTest, DefaultTabStopsKeepTheirWidth) {
  // "a", a tab, "b": with the default stops (80 units, 1200 twips) "b" stands near 80 pixels
  // at 96 dpi, not a few pixels after "a".
  TRichPaginator tabbed("{\\rtf1\\ansi{\\fonttbl{\\f0 DejaVu Sans;}}\\f0\\fs24 a\\tab b\\par}");
  QImage image(400, 60, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    tabbed.Draw(painter, 96, 96, QRect(0, 0, 6000, 900), 0);
  }
  std::vector<int> inkColumns;
  for (int x = 0; x < image.width(); ++x)
    for (int y = 0; y < image.height(); ++y)
      if (image.pixel(x, y) != qRgb(255, 255, 255)) {
        inkColumns.push_back(x);
        break;
      }
  ASSERT_FALSE(inkColumns.empty());
  EXPECT_LT(inkColumns.front(), 12);
  EXPECT_GE(inkColumns.back(), 78);
  EXPECT_LE(inkColumns.back(), 100);
}
