// The export devices in the report writer's print flow: the journal-shaped report printed to a
// device chosen by its name, and an export run on a worker thread as background printing runs
// it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <sstream>
#include <thread>

#include "platform/gui/Bitmap.h"
#include "platform/gui/Canvas.h"
#include "platform/runtime/Files.h"
#include "report/engine/RichText.h"
#include "report/engine/tests/JournalBarCode.h"
#include "report/engine/tests/JournalShapedReport.h"
#include "report/export/tests/RecordingExport.h"
#include "report/foundation/PrintFlow.h"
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
