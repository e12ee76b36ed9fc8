// A background job beside a preview: the grouped journal generates on a worker to a text file
// while the GUI thread previews another instance of it offscreen, over the same table, and
// pages through it. The file equals a foreground run's and the preview shows the pages of a
// preview run alone.
#include <gtest/gtest.h>

#include <atomic>

#include "platform/gui/TestKit.h"
#include "platform/runtime/SyncObjects.h"
#include "report/engine/ReportRtti.h"
#include "report/foundation/BackgroundPrint.h"
#include "report/foundation/PrintDialog.h"
#include "report/foundation/PrintFlow.h"
#include "report/foundation/tests/BackgroundPrintSupport.h"
#include "report/foundation/tests/ReportFixture.h"
#include "report/engine/tests/JournalQueryForm.h"
#include "report/preview/PrintPreview.h"

namespace journalbackgroundpreviewtest {

// The journal form whose worker instance waits at the start of its second page until the test
// opens the gate, so that the preview starts while the job is under way.
class TGatedJournalForm : public TJournalQueryForm {
  KOVAR_CLASS(TGatedJournalForm, TJournalQueryForm)
  static inline TSimpleEvent* Gate = nullptr;
  static inline std::atomic<int> WorkerPages{0};

  explicit TGatedJournalForm(TComponent* aOwner = nullptr) : TJournalQueryForm(aOwner) {
    Report->OnStartPage = TNotifyEvent(this, &TGatedJournalForm::StartPage);
  }
  void StartPage(TObject* Sender) {
    (void)Sender;
    if (!IsMainThread() && ++WorkerPages == 2 && Gate) Gate->WaitFor(60000);
  }
  static void Publish(TPublisher<TGatedJournalForm>& p) { p.Method("StartPage", &TGatedJournalForm::StartPage); }
};

class JournalBackgroundPreview : public JournalTables {
 protected:
  void SetUp() override {
    JournalTables::SetUp();
    EnsureGuiApplication();
    RegisterJournalClasses();
    ppRegisterReportDialogs();
    ppInstallPrintFlow();
    RegisterReportDescriptions();
    CreateGroupedJournalTable(400);
    TJournalQueryForm::Folder = folder;
    TGatedJournalForm::Gate = &gate;
    TGatedJournalForm::WorkerPages = 0;
    manager = NewManagerKeepingErrors(errors);
  }
  void TearDown() override {
    gate.SetEvent();
    manager.reset();
    TGatedJournalForm::Gate = nullptr;
    TestKit::ProcessMessages();
    ppSetProducerPrintFlow(nullptr);
    ppUnregisterReportDialogs();
    JournalTables::TearDown();
  }

  // Opens the form's report in a preview, as the print path does; the form owns the preview.
  static TppPrintPreview* OpenPreview(TJournalQueryForm& aForm) {
    aForm.Report->SetDeviceType("Screen");
    aForm.Report->SetModalPreview(false);
    aForm.Report->Print();
    TestKit::ProcessMessages();
    return dynamic_cast<TppPrintPreview*>(aForm.Report->PreviewForm());
  }
  // The page shown, then each page the Next button turns to, as page dumps.
  static std::vector<std::string> PageOnwards(TppPrintPreview* aPreview) {
    std::vector<std::string> pages;
    auto* preview = dynamic_cast<TppPreview*>(aPreview->Preview());
    for (;;) {
      pages.push_back(ppDumpPage(aPreview->Viewer()->GetCurrentPage()));
      if (!preview->NextButton()->Enabled() || pages.size() > 100) break;
      TestKit::Click(preview->NextButton());
    }
    return pages;
  }

  TSimpleEvent gate;
  TFixtureFolder files{"journal-beside-preview"};
  std::unique_ptr<TppBackgroundPrintManager> manager;
  std::vector<String> errors;
};

TEST_F(JournalBackgroundPreview, AJobGeneratesWhileTheGuiThreadPagesThroughAPreview) {
  TGatedJournalForm job;
  job.Report->SetDeviceType("TextFile");
  job.Report->SetTextFileName(files.File("foreground.txt"));
  job.Report->Print();
  const std::string expected = ReadFixtureFile(files.File("foreground.txt"));
  ASSERT_NE(expected.find("Grand Total"), std::string::npos);

  std::vector<std::string> alone;
  {
    TJournalQueryForm viewed;
    TppPrintPreview* preview = OpenPreview(viewed);
    ASSERT_NE(preview, nullptr);
    alone = PageOnwards(preview);
  }
  ASSERT_GT(alone.size(), 2u);

  manager->Print(job.Report, nullptr, "TextFile", "", files.File("background.txt"));
  ASSERT_TRUE(PumpUntil([] { return TGatedJournalForm::WorkerPages.load() >= 2; }));
  TJournalQueryForm viewed;
  TppPrintPreview* preview = OpenPreview(viewed);
  ASSERT_NE(preview, nullptr);
  std::vector<std::string> beside{ppDumpPage(preview->Viewer()->GetCurrentPage())};
  // The worker goes on from its second page while the user turns the pages.
  gate.SetEvent();
  TestKit::Click(dynamic_cast<TppPreview*>(preview->Preview())->NextButton());
  for (const std::string& page : PageOnwards(preview)) beside.push_back(page);
  EXPECT_EQ(beside, alone);

  ASSERT_TRUE(PumpUntilPrinted(*manager));
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_EQ(ReadFixtureFile(files.File("background.txt")), expected);
}

}  // namespace journalbackgroundpreviewtest
