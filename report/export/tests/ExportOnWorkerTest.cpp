// An export run on a worker thread, as background printing runs it, while the GUI thread
// draws rich text: the same items, RTF and pictures as a run on the GUI thread, and no widget.
#include <gtest/gtest.h>

#include <QtCore/QThread>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <atomic>
#include <memory>

#include "platform/gui/tests/GuiTestSupport.h"
#include "report/export/ExtraDeviceRichEdit.h"
#include "report/export/tests/RecordingExport.h"
#include "report/foundation/DrawBarCode.h"
#include "report/foundation/DrawRichText.h"
#include "report/foundation/RichTextEngine.h"
#include "report/foundation/tests/DevicePageSupport.h"
#include "report/foundation/tests/ReportFixture.h"

namespace {

// The plain text behind these marks is 31 characters, a paragraph break, the 6 of "Second" and a
// second break, 39 in all. The ranges ending at 40 below therefore take in the whole text.
const std::string kRtf =
    R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\f0\fs20 Opening {\b balance} brought forward\par Second\par})";

// Also records, for each rich-text item, its RTF and a picture of it.
class TRichRecordingFormat : public exporttest::TRecordingExportFormat {
 public:
  // Neither pointer is owned: the record and the string list must both outlive this format.
  TRichRecordingFormat(exporttest::Record* record, std::vector<std::string>* rich)
      : TRecordingExportFormat(record), rich_(rich) {}
  // The base class runs first, then the page's items are walked in list order. Each rich-text item
  // adds two strings, its RTF and then its pixels, so one such item leaves Rich with a size of 2.
  void BeginPage() override {
    TRecordingExportFormat::BeginPage();
    for (int i = 0; i < Items().Count(); ++i) {
      auto* item = dynamic_cast<TReportRichTextItem*>(Items().Item(i));
      if (!item) continue;
      rich_->push_back(item->RichEdit()->GetRTF());
      TBitmap picture(240, 60, pf32bit);
      item->RichEdit()->Draw(&picture, picture.Canvas(), 96, false, TRect{0, 0, 240, 60});
      // The painter is given up before the image is read, so the bytes copied below hold the
      // finished drawing.
      picture.Canvas()->ReleasePainter();
      const QImage& image = picture.Image();
      // The length is passed because pixel data contains zero bytes, which would otherwise end the
      // string early.
      rich_->emplace_back(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
    }
  }

 private:
  std::vector<std::string>* rich_;
};

class TRichRecordingDevice : public exporttest::TRecordingExportDevice {
 public:
  explicit TRichRecordingDevice(std::vector<std::string>* rich) : TRecordingExportDevice(nullptr) {
    // Recorded belongs to the base class and is already constructed when this body runs, so its
    // address can be handed to the format.
    SetFormat(std::make_unique<TRichRecordingFormat>(&Recorded, rich));
  }
};

struct ExportRun {
  std::vector<std::vector<std::string>> Pages;
  std::vector<std::string> Rich;
};

// Runs one complete job with a single page. Rich fills directly through the pointer given to the
// device, while Pages is copied out before the local device goes.
ExportRun Export(TppPage& page, const String& file) {
  ExportRun run;
  TRichRecordingDevice device(&run.Rich);
  device.SetFileName(file);
  device.StartJob();
  device.ReceivePage(&page);
  device.EndJob();
  run.Pages = device.Recorded.Pages;
  return run;
}

TEST(ExportOnWorker, RecordsTheSameItemsAsOnTheGuiThreadAndMakesNoWidget) {
  EnsureGuiApplication();
  RegisterExportDevices();
  TFixtureFolder folder("export-worker");
  TppPage page(nullptr);
  page.SetFinal(true);
  devicetest::AddText(page, 10000, 10000, 60000, "Ledger");
  auto* code = devicetest::AddCommand<TppDrawBarCode>(page, 10000, 20000, 30000, 12000);
  code->SetBarCodeType(bcCode128);
  code->SetAutoEncode(true);
  code->SetBarWidth(254);  // 0.01 inch
  code->SetWideBarRatio(3);
  code->SetData("LR-1");
  auto* rich = devicetest::AddCommand<TppDrawRichText>(page, 10000, 40000, 63500, 15875);
  rich->RichTextStream()->Write(kRtf.data(), static_cast<Integer>(kRtf.size()));
  rich->SetStartCharPos(0);
  rich->SetEndCharPos(40);

  const ExportRun onGui = Export(page, folder.File("gui.txt"));
  // These sizes stop the test if the reference run recorded nothing, since two empty runs would
  // also compare equal.
  ASSERT_EQ(onGui.Pages.size(), 1u);
  ASSERT_EQ(onGui.Pages[0].size(), 3u);
  ASSERT_EQ(onGui.Rich.size(), 2u);

  // Taken after the GUI run, so a widget made by that run is already counted, and before the
  // worker and the rich edit below exist.
  const auto widgetsBefore = QApplication::allWidgets().size();
  ExportRun onWorker;
  std::atomic<bool> done = false;
  // The lambda captures by reference, so page, folder, onWorker and done must stay alive until the
  // thread has ended. The flag is set after the result is stored.
  std::unique_ptr<QThread> worker(QThread::create([&] {
    onWorker = Export(page, folder.File("worker.txt"));
    done = true;
  }));
  worker->start();
  // The GUI thread draws rich text the while, as a preview would.
  std::unique_ptr<TCustomRichEdit> shown(ppCreateRichEdit(nullptr));
  TStringStream source(kRtf);
  ppGetRichEditLines(shown.get())->LoadFromStream(source);
  TBitmap screen(400, 200, pf32bit);
  int draws = 0;
  // The second condition forces at least one draw even when the worker finishes before the loop is
  // reached.
  while (!done || draws == 0) {
    TppRTFEngine::DrawRange(shown.get(), screen.Canvas(), {0, 40}, TRect{0, 0, 400, 200}, screen.Canvas());
    ++draws;
  }
  // The flag turns true slightly before the thread ends. Waiting here makes onWorker complete for
  // this thread and lets the QThread be destroyed after it has stopped.
  worker->wait();
  EXPECT_EQ(onWorker.Pages, onGui.Pages);
  // Comparing inside EXPECT_TRUE keeps a failure from printing the raw picture bytes.
  EXPECT_TRUE(onWorker.Rich == onGui.Rich) << "the rich text's RTF or picture differs on the worker";
  EXPECT_EQ(QApplication::allWidgets().size(), widgetsBefore);
}

}  // namespace
