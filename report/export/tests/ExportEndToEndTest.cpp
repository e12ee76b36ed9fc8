// The export devices in the report writer's print flow: the journal-shaped report printed to a
// device chosen by its name, and an export run on a worker thread as background printing runs
// it.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <algorithm>
#include <atomic>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "platform/gui/Bitmap.h"
#include "platform/gui/Canvas.h"
#include "platform/runtime/Files.h"
#include "report/engine/Image.h"
#include "report/engine/Line.h"
#include "report/engine/RichText.h"
#include "report/engine/tests/JournalBarCode.h"
#include "report/engine/tests/JournalShapedReport.h"
#include "report/export/tests/PdfItemsFixture.h"
#include "report/export/tests/RecordingExport.h"
#include "report/foundation/PrintFlow.h"
#include "report/foundation/tests/BarCodeReader.h"
#include "report/foundation/tests/DevicePageSupport.h"
#include "report/foundation/tests/ReportFixture.h"

namespace {

using exporttest::TRecordingExportDevice;

// The texts of one recorded page, in page order.
std::vector<std::string> RecordedTexts(const std::vector<std::string>& items) {
  std::vector<std::string> texts;
  for (const std::string& item : items)
    if (item.rfind("1 text=", 0) == 0) texts.push_back(item.substr(7, item.find(" data=") - 7));
  return texts;
}

// The texts of one dumped page, in page order.
std::vector<std::string> DumpedTexts(const std::string& page) {
  const std::string marker = " text=\"";
  std::vector<std::string> texts;
  for (std::size_t at = page.find(marker); at != std::string::npos; at = page.find(marker, at + 1)) {
    const std::size_t start = at + marker.size();
    texts.push_back(page.substr(start, page.find('"', start) - start));
  }
  return texts;
}

// The bar codes (kind 6) and rich texts (kind 5) of a recorded page, as "kind left top width
// height" in page order.
std::vector<std::string> RecordedBarCodesAndRichTexts(const std::vector<std::string>& items) {
  std::vector<std::string> found;
  for (const std::string& item : items) {
    if (item[0] != '6' && item[0] != '5') continue;
    std::string bounds = item.substr(item.rfind(" @") + 2);
    for (char& c : bounds)
      if (c == ',') c = ' ';
    found.push_back(item.substr(0, 1) + " " + bounds);
  }
  return found;
}

// The same of a dumped page, from its bar-code and rich-text commands.
std::vector<std::string> DumpedBarCodesAndRichTexts(const std::string& page) {
  std::vector<std::string> found;
  std::istringstream lines(page);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string cls, left, top, width, height;
    words >> cls >> left >> top >> width >> height;
    if (cls == "TppDrawBarCode") found.push_back("6 " + left + " " + top + " " + width + " " + height);
    if (cls == "TppDrawRichText") found.push_back("5 " + left + " " + top + " " + width + " " + height);
  }
  return found;
}

class ExportEndToEndTest : public JournalShapedFixture {
 protected:
  void SetUp() override {
    JournalShapedFixture::SetUp();
    RegisterJournalClasses();
    // The global option set afresh: an earlier test may have left a password in the PDF's options.
    UnregisterExportDevices();
    RegisterExportDevices();
    ppRegisterDeviceClass<TRecordingExportDevice>();
    Build(250);
  }
  void TearDown() override {
    ppSetProducerPrintFlow(nullptr);
    ppUnregisterDeviceClass(TRecordingExportDevice::StaticClass());
    JournalShapedFixture::TearDown();
  }

  // The final pages of a run to the page-dump device, without the print flow.
  std::vector<std::string> DumpedPages() {
    TppPageDumpDevice device(nullptr);
    device.SetPublisher(report->Publisher());
    report->Print();
    device.SetPublisher(nullptr);
    report->Reset();
    std::vector<std::string> pages;
    for (const std::string& page : device.Pages)
      if (page.find(" final=1 calc=0\n") != std::string::npos) pages.push_back(page);
    return pages;
  }

  // Prints through the installed print flow to the named device, without dialogs.
  void PrintTo(const String& deviceType, const String& fileName) {
    ppInstallPrintFlow();
    report->SetShowPrintDialog(false);
    report->SetShowCancelDialog(false);
    report->SetDeviceType(deviceType);
    report->SetTextFileName(fileName);
    report->Print();
    ppSetProducerPrintFlow(nullptr);
  }

  TFixtureFolder folder_{"export-journal"};
};

TEST_F(ExportEndToEndTest, ThePrintFlowDeliversEveryPageOnceInOrderToTheNamedDevice) {
  const std::vector<std::string> dumped = DumpedPages();
  ASSERT_EQ(dumped.size(), 8u);
  ASSERT_FALSE(DumpedTexts(dumped[0]).empty());

  exporttest::Record record;
  TRecordingExportDevice::Shared = &record;
  const String name = folder_.File("journal.txt");
  PrintTo("RecordingExport", name);
  TRecordingExportDevice::Shared = nullptr;

  ASSERT_EQ(record.Pages.size(), dumped.size());
  for (std::size_t i = 0; i < dumped.size(); ++i) {
    SCOPED_TRACE("page " + std::to_string(i + 1));
    EXPECT_EQ(RecordedTexts(record.Pages[i]), DumpedTexts(dumped[i]));
    EXPECT_TRUE(record.PageInfos[i].Landscape);
    EXPECT_EQ(record.PageInfos[i].LastPage, i + 1 == dumped.size());
  }
  EXPECT_EQ(record.Events.front(), "BeginDocument stream=set file=" + name);
  EXPECT_EQ(record.Events.back(), "EndDocument");
}

TEST_F(ExportEndToEndTest, BarCodesAndRichTextBecomeTheirItemsWhereThePagesHaveTheCommands) {
  auto* header = dynamic_cast<TppBand*>(form->FindComponent("ppHeaderBand1"));
  ASSERT_NE(header, nullptr);
  ASSERT_NE(AddGLCodeBarCode(form.get(), report), nullptr);
  auto* title = new TppRichText(form.get());
  title->SetName("rtTitle");
  title->SetBand(header);
  title->SetRichText(R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\f0\fs20 General ledger {\b costs}\par})");
  title->SetBounds(150000, 1000, 60000, 5000);

  const std::vector<std::string> dumped = DumpedPages();
  ASSERT_FALSE(dumped.empty());
  exporttest::Record record;
  TRecordingExportDevice::Shared = &record;
  PrintTo("RecordingExport", folder_.File("journal.txt"));
  TRecordingExportDevice::Shared = nullptr;

  ASSERT_EQ(record.Pages.size(), dumped.size());
  for (std::size_t i = 0; i < dumped.size(); ++i) {
    SCOPED_TRACE("page " + std::to_string(i + 1));
    const std::vector<std::string> expected = DumpedBarCodesAndRichTexts(dumped[i]);
    EXPECT_EQ(std::count_if(expected.begin(), expected.end(), [](const std::string& e) { return e[0] == '5'; }), 1);
    EXPECT_GT(expected.size(), 1u);  // bar codes of the detail rows too
    EXPECT_EQ(RecordedBarCodesAndRichTexts(record.Pages[i]), expected);
  }
}

TEST_F(ExportEndToEndTest, ThePDFDeviceIsChosenByItsName) {
  const String name = folder_.File("journal.pdf");
  PrintTo("PDFFile", name);
  EXPECT_TRUE(FileExists(name));
}

// The journal with a header rule, a logo, a link and a bar code per row, exported to PDF and
// read back by qpdf, poppler and zbar.
TEST_F(ExportEndToEndTest, TheJournalInPDFReadsBackAsItPrinted) {
  auto* header = dynamic_cast<TppBand*>(form->FindComponent("ppHeaderBand1"));
  ASSERT_NE(header, nullptr);
  auto* rule = new TppLine(form.get());
  rule->SetName("lnRule");
  rule->SetBand(header);
  rule->SetPosition(lpBottom);
  rule->SetBounds(0, 20000, 266700, 2000);
  auto* logo = new TppImage(form.get());
  logo->SetName("imLogo");
  logo->SetBand(header);
  TBitmap picture(60, 30, pf24bit);
  picture.Canvas()->Brush()->SetColor(clNavy);
  picture.Canvas()->FillRect(TRect{0, 0, 60, 30});
  logo->Picture()->SetGraphic(&picture);
  logo->SetBounds(240000, 1000, 15875, 7938);
  const String url = "http://example.com/journal";
  AddJournalLabel(form.get(), header, {"lblLink", url.c_str(), 222000, 14000});  // after the headings
  ASSERT_NE(AddGLCodeBarCode(form.get(), report), nullptr);

  const std::vector<std::string> dumped = DumpedPages();
  ASSERT_EQ(dumped.size(), 8u);
  const String file = folder_.File("journal.pdf");
  PrintTo("PDFFile", file);
  int status = -1;
  const std::string check = pdftest::Qpdf("--check " + pdftest::Quoted(file), &status);
  EXPECT_EQ(status, 0) << check;

  const auto points = [](double microns) { return microns * 0.0393701 * 72 / 1000; };
  // One reader run per kind of output for the whole file: pdftotext ends every page's layout
  // with a form feed, and its word boxes come page by page.
  std::vector<std::string> layouts;
  const std::string allLayouts = printtest::Run("pdftotext -layout " + pdftest::Quoted(file) + " -");
  for (std::size_t at = 0, end; (end = allLayouts.find('\f', at)) != std::string::npos; at = end + 1)
    layouts.push_back(allLayouts.substr(at, end - at));
  ASSERT_EQ(layouts.size(), dumped.size());
  const std::vector<std::vector<pdftest::BoxWord>> pageWords = pdftest::PageBoxWords(file);
  ASSERT_EQ(pageWords.size(), dumped.size());
  for (std::size_t page = 0; page < dumped.size(); ++page) {
    SCOPED_TRACE("page " + std::to_string(page + 1));
    const std::string& layout = layouts[page];
    std::size_t at = 0;
    for (const std::string& text : DumpedTexts(dumped[page])) {
      if (text.empty()) continue;
      const std::size_t found = layout.find(text, at);
      EXPECT_NE(found, std::string::npos) << text;
      if (found != std::string::npos) at = found + text.size();
    }
    // Word positions: the first word of a left-aligned text starts at its box's left, the
    // last of a right-aligned one ends at its right, a centred one's middle is the box's.
    const std::vector<pdftest::BoxWord>& words = pageWords[page];
    std::istringstream lines(dumped[page]);
    int checked = 0;
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("TppDrawText ", 0) != 0 || line.find(" text=\"") == std::string::npos) continue;
      double left = 0, top = 0, width = 0, height = 0;
      std::sscanf(line.c_str(), "TppDrawText %lf %lf %lf %lf", &left, &top, &width, &height);
      const std::string text = DumpedTexts(line + "\n").at(0);
      if (text.empty()) continue;
      const std::string first = text.substr(0, text.find(' ')), last = text.substr(text.rfind(' ') + 1);
      // The word of that text nearest the box's top.
      const auto nearest = [&](const std::string& word) -> const pdftest::BoxWord* {
        const pdftest::BoxWord* best = nullptr;
        for (const pdftest::BoxWord& w : words)
          if (w.Text == word && (!best || std::abs(w.yMin - points(top)) < std::abs(best->yMin - points(top))))
            best = &w;
        return best && std::abs(best->yMin - points(top)) < 6 ? best : nullptr;
      };
      const pdftest::BoxWord* a = nearest(first);
      const pdftest::BoxWord* b = nearest(last);
      ASSERT_TRUE(a && b) << line;
      if (line.find(" align=right") != std::string::npos) {
        EXPECT_NEAR(b->xMax, points(left + width), 0.5) << line;
      } else if (line.find(" align=center") != std::string::npos) {
        EXPECT_NEAR((a->xMin + b->xMax) / 2, points(left + width / 2), 0.5) << line;
      } else {
        EXPECT_NEAR(a->xMin, points(left), 0.5) << line;
      }
      ++checked;
    }
    EXPECT_GT(checked, 25);
  }

  // One image object for the logo on every page, and every bar code reads back.
  std::istringstream list(printtest::Run("pdfimages -list " + pdftest::Quoted(file)));
  std::map<int, std::set<int>> pagesByObject;
  std::string row;
  std::getline(list, row);
  std::getline(list, row);
  while (std::getline(list, row)) {
    std::istringstream in(row);
    int pageNo = 0, num = 0, object = 0;
    std::string skip;
    in >> pageNo >> num;
    for (int n = 0; n < 8; ++n) in >> skip;
    in >> object;
    pagesByObject[object].insert(pageNo);
  }
  const auto everyPage = std::count_if(pagesByObject.begin(), pagesByObject.end(),
                                       [](const auto& entry) { return entry.second.size() == 8; });
  EXPECT_EQ(everyPage, 1);
  // Each page's bar codes, extracted, read back as GLCODE texts of that page. Every picture
  // goes to one reader run.
  struct Picture {
    std::size_t page;
    std::string name, size, framed;
  };
  std::vector<Picture> pictures;
  // All pages' pictures in one run, named "img-<page>-<number>.png" with the numbers counted
  // through the file.
  const std::string images = folder_.File("img");
  printtest::Run("pdfimages -png -p " + pdftest::Quoted(file) + " " + pdftest::Quoted(images));
  int number = 0;
  for (std::size_t page = 0; page < dumped.size(); ++page) {
    for (;; ++number) {
      char name[32];
      std::snprintf(name, sizeof name, "-%03zu-%03d.png", page + 1, number);
      QImage image(QString::fromStdString(images + name));
      if (image.isNull()) break;
      if (image.width() == 60 && image.height() == 30) continue;  // the logo
      // A quiet zone round the symbol, which the page has and the picture lacks; modules of
      // one screen pixel enlarged four times, pixel for pixel, for the reader.
      const QImage large = image.scaled(image.width() * 4, image.height() * 4, Qt::IgnoreAspectRatio,
                                        Qt::FastTransformation);
      QImage framed(large.width() + 80, large.height() + 80, QImage::Format_RGB32);
      framed.fill(Qt::white);
      QPainter(&framed).drawImage(40, 40, large);
      const std::string png = images + name + "-framed.png";
      framed.save(QString::fromStdString(png));
      pictures.push_back({page, name, std::to_string(image.width()) + "x" + std::to_string(image.height()), png});
    }
  }
  std::vector<std::string> framedFiles;
  for (const Picture& picture : pictures) framedFiles.push_back(picture.framed);
  const std::vector<std::vector<std::string>> symbolsOf = barcodetest::ZbarReadEach(framedFiles);
  std::vector<std::size_t> readOnPage(dumped.size(), 0);
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const std::size_t page = pictures[i].page;
    SCOPED_TRACE("bar codes of page " + std::to_string(page + 1));
    const std::vector<std::string>& symbols = symbolsOf[i];
    ASSERT_EQ(symbols.size(), 1u) << pictures[i].name << " " << pictures[i].size;
    EXPECT_EQ(symbols[0].rfind("CODE-128:", 0), 0u);
    EXPECT_NE(layouts[page].find(symbols[0].substr(9)), std::string::npos) << symbols[0];
    ++readOnPage[page];
  }
  for (std::size_t page = 0; page < dumped.size(); ++page) {
    SCOPED_TRACE("bar codes of page " + std::to_string(page + 1));
    const std::string& dump = dumped[page];
    std::size_t barCodes = 0;
    for (std::size_t at = dump.find("TppDrawBarCode "); at != std::string::npos; at = dump.find("TppDrawBarCode ", at + 1))
      ++barCodes;
    EXPECT_EQ(readOnPage[page], barCodes);
  }

  const std::string qdf = folder_.File("journal.qdf");
  pdftest::Qpdf("--qdf --object-streams=disable " + pdftest::Quoted(file) + " " + pdftest::Quoted(qdf));
  const std::string readable = ReadFixtureFile(qdf);
  std::size_t links = 0;
  for (std::size_t at = readable.find("/URI (" + url + ")"); at != std::string::npos;
       at = readable.find("/URI (" + url + ")", at + 1))
    ++links;
  EXPECT_EQ(links, 8u);
}

// Runs the pages through a recording device's whole job.
exporttest::Record ExportPages(const std::vector<std::unique_ptr<TppPage>>& pages, const String& fileName) {
  TRecordingExportDevice device(nullptr);
  device.SetFileName(fileName);
  device.StartJob();
  for (const auto& page : pages) device.ReceivePage(page.get());
  device.EndJob();
  return device.Recorded;
}

TEST_F(ExportEndToEndTest, AnExportOnAWorkerThreadRecordsWhatOneOnTheGuiThreadDoes) {
  std::vector<std::unique_ptr<TppPage>> pages;
  for (Integer no = 1; no <= 6; ++no) pages.push_back(devicetest::JournalPage(no, 6));
  const exporttest::Record onGui = ExportPages(pages, folder_.File("gui.txt"));

  std::atomic<bool> done = false;
  exporttest::Record onWorker;
  std::thread worker([&] {
    onWorker = ExportPages(pages, folder_.File("worker.txt"));
    done = true;
  });
  // The GUI thread keeps painting texts meanwhile.
  TBitmap canvasOwner(400, 100, pf24bit);
  while (!done) {
    canvasOwner.Canvas()->Font()->SetName("Arial");
    canvasOwner.Canvas()->TextOut(0, 0, "Painting while the export runs");
    Application->ProcessMessages();
  }
  worker.join();
  EXPECT_EQ(onWorker.Pages, onGui.Pages);
  EXPECT_EQ(onWorker.Events.size(), onGui.Events.size());
  EXPECT_EQ(ReadFixtureFile(folder_.File("worker.txt")), ReadFixtureFile(folder_.File("gui.txt")));
}

}  // namespace
