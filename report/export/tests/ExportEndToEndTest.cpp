// The export devices in the report writer's print flow: the journal-shaped report printed to a
// device chosen by its name, and an export run on a worker thread as background printing runs
// it.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/gui/Bitmap.h"
#include "platform/gui/Canvas.h"
#include "platform/runtime/Files.h"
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
