// The journal-shaped report over a real table previewed as a user sees it: opened through the
// report's print path on the screen in a form its OnPreviewFormCreate handler maximises and
// captions, turned page by page, and, when asked, saved as screenshots for a person to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/gui/TestKit.h"
#include "platform/gui/Timer.h"
#include "platform/runtime/SysUtils.h"
#include "report/engine/tests/JournalShapedReport.h"
#include "report/engine/tests/PageDump.h"
#include "report/foundation/PrintDialog.h"
#include "report/foundation/PrintFlow.h"
#include "report/preview/PrintPreview.h"
#include "report/preview/tests/PreviewHarness.h"

namespace {

// What the payroll's journal dialog does as its preview form is made.
struct TJournalFormSettings : TObject {
  void FormCreate(TObject* Sender) {
    auto* report = dynamic_cast<TppProducer*>(Sender);
    auto* form = dynamic_cast<TCustomForm*>(report ? report->PreviewForm() : nullptr);
    if (!form) return;
    form->SetWindowState(wsMaximized);
    form->SetCaption("Journal Report");
    ++Calls;
  }
  int Calls = 0;
};

// Three pages of the journal: two full, one of fourteen rows.
constexpr int kRows = 2 * journal::kRowsPerPage + 14;

class JournalPreview : public JournalShapedFixture {
 protected:
  void SetUp() override {
    JournalShapedFixture::SetUp();
    Build(kRows);
    report->SetModalPreview(false);
  }
  void TearDown() override {
    // The report owns its preview form: both go with the journal's form.
    this->form.reset();
    TestKit::ProcessMessages();
    ppSetProducerPrintFlow(nullptr);
    ppUnregisterReportDialogs();
    JournalShapedFixture::TearDown();
  }

  // Every page of one run to a device of the tests' own, as canonical text. One pass gives
  // each page as it is first made; two passes give the page count known on every page.
  std::vector<std::string> HarnessPages(TppPassSettingType aPasses) {
    report->SetPassSetting(aPasses);
    TppPageDumpDevice device(nullptr);
    device.SetPublisher(report->Publisher());
    report->Print();
    device.SetPublisher(nullptr);
    std::vector<std::string> pages;
    for (const std::string& page : device.Pages)
      if (page.find(" final=1 calc=0\n") != std::string::npos) pages.push_back(page);
    report->Reset();
    report->SetPassSetting(psOnePass);
    return pages;
  }

  // Prints the report to the screen, as the journal dialog does.
  TppPrintPreview* OpenPreview() {
    ppRegisterReportDialogs();
    ppInstallPrintFlow();
    report->SetDeviceType("Screen");
    report->OnPreviewFormCreate = TNotifyEvent(&formSettings, &TJournalFormSettings::FormCreate);
    report->Print();
    TestKit::ProcessMessages();
    return dynamic_cast<TppPrintPreview*>(report->PreviewForm());
  }

  TJournalFormSettings formSettings;
};

TEST_F(JournalPreview, OpensMaximisedAndEveryWayOfTurningShowsTheHarnessPage) {
  const std::vector<std::string> firstMade = HarnessPages(psOnePass), counted = HarnessPages(psTwoPass);
  ASSERT_EQ(firstMade.size(), 3u);
  ASSERT_EQ(counted.size(), 3u);
  TppPrintPreview* form = OpenPreview();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(formSettings.Calls, 1);
  EXPECT_EQ(form->Caption(), "Journal Report");
  EXPECT_EQ(form->WindowState(), wsMaximized);
  auto* preview = dynamic_cast<TppPreview*>(form->Preview());
  ASSERT_NE(preview, nullptr);
  TppViewer* viewer = form->Viewer();
  TStatusBar* status = form->StatusBar();
  // Pages seen again once the last is known carry the page count.
  const std::vector<std::string>* pages = &firstMade;
  auto shows = [&](std::size_t pageNo) {
    EXPECT_EQ(viewer->GetAbsolutePageNo(), static_cast<Integer>(pageNo));
    EXPECT_EQ(preview->PageEdit()->Text(), IntToStr(static_cast<Integer>(pageNo)));
    EXPECT_PAGE_DUMP((*pages)[pageNo - 1], ppDumpPage(viewer->GetCurrentPage()));
  };
  shows(1);
  EXPECT_EQ(status->Panel(0)->Text(), "Page 1");

  TestKit::Click(preview->NextButton());
  shows(2);
  EXPECT_EQ(status->Panel(0)->Text(), "Page 2");
  TestKit::Click(preview->LastButton());
  shows(3);
  pages = &counted;
  shows(3);
  EXPECT_EQ(status->Panel(0)->Text(), "Page 3 of 3");
  TestKit::Click(preview->PriorButton());
  shows(2);
  EXPECT_EQ(status->Panel(0)->Text(), "Page 2 of 3");
  TestKit::Click(preview->FirstButton());
  shows(1);
  EXPECT_EQ(status->Panel(0)->Text(), "Page 1 of 3");

  TestKit::Focus(preview->PageEdit());
  preview->PageEdit()->SetText("");
  TestKit::TypeText("3");
  TestKit::PressKey(VK_RETURN);
  shows(3);
}

// A drill-down on the journal's GL codes: marks the clicked command so the page is made again.
struct TGLCodeDrillDown : TObject {
  void Click(TObject*, TObject* aDrawCommand) {
    ++Clicks;
    if (auto* command = dynamic_cast<TppDrawCommand*>(aDrawCommand)) command->SetRedrawPage(true);
  }
  void PageStarted(TObject*) { ++PagesStarted; }
  int Clicks = 0;
  int PagesStarted = 0;
};

TEST_F(JournalPreview, ADrillDownClickMakesOnlyThePageShownAgain) {
  TGLCodeDrillDown drill;
  auto* glCode = dynamic_cast<TppPrintable*>(this->form->FindComponent("dbGLCode"));
  ASSERT_NE(glCode, nullptr);
  glCode->OnDrawCommandClick = TppDrawCommandEvent(&drill, &TGLCodeDrillDown::Click);
  report->OnStartPage = TNotifyEvent(&drill, &TGLCodeDrillDown::PageStarted);
  TppPrintPreview* previewForm = OpenPreview();
  ASSERT_NE(previewForm, nullptr);
  auto* preview = dynamic_cast<TppPreview*>(previewForm->Preview());
  TppViewer* viewer = previewForm->Viewer();
  TestKit::Click(preview->Zoom100Button());
  TestKit::Click(preview->NextButton());
  ASSERT_EQ(viewer->GetAbsolutePageNo(), 2);
  const std::string before = ppDumpPage(viewer->GetCurrentPage());
  ASSERT_EQ(viewer->GetCurrentPage()->ClickableDrawCommandCount(), journal::kRowsPerPage);
  const TRect r = viewer->GetCurrentPage()->GetClickableDrawCommand(0)->GetDrawRect();
  const int started = drill.PagesStarted;
  ASSERT_GE(started, 2);

  TestKit::Click(viewer->PaintBox(), (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  EXPECT_EQ(drill.Clicks, 1);
  EXPECT_EQ(drill.PagesStarted, started + 1);
  EXPECT_EQ(viewer->GetAbsolutePageNo(), 2);
  EXPECT_EQ(preview->PageEdit()->Text(), "2");
  EXPECT_PAGE_DUMP(before, ppDumpPage(viewer->GetCurrentPage()));
  EXPECT_FALSE(viewer->GetCurrentPage()->GetClickableDrawCommand(0)->RedrawPage());
}

// Presses the preview's close/cancel button when the timer fires, noting what it saw.
struct TCancelPress : TObject {
  void Fire(TObject* Sender) {
    static_cast<TTimer*>(Sender)->SetEnabled(false);
    BusyWhenPressed = Preview->Viewer()->IsBusy();
    CaptionWhenPressed = Preview->CancelButton()->Caption();
    TestKit::Click(Preview->CancelButton());
  }
  TppPreview* Preview = nullptr;
  bool BusyWhenPressed = false;
  String CaptionWhenPressed;
};

class LongJournalPreview : public JournalPreview {
 protected:
  void SetUp() override {
    JournalShapedFixture::SetUp();
    Build(2000 * journal::kRowsPerPage);
    report->SetModalPreview(false);
  }
};

TEST_F(LongJournalPreview, CancelWhileTwoThousandPagesAreMadeThenCloseWhenIdle) {
  int started = 0;
  struct TCount : TObject {
    int* count;
    void Started(TObject*) { ++*count; }
  } counter;
  counter.count = &started;
  report->OnStartPage = TNotifyEvent(&counter, &TCount::Started);
  TppPrintPreview* previewForm = OpenPreview();
  ASSERT_NE(previewForm, nullptr);
  TFormWatcher watcher(nullptr);
  watcher.Watch(previewForm);
  auto* preview = dynamic_cast<TppPreview*>(previewForm->Preview());
  TCancelPress press;
  press.Preview = preview;
  TTimer timer(nullptr);
  timer.SetInterval(100);
  timer.SetOnTimer(TNotifyEvent(&press, &TCancelPress::Fire));
  timer.SetEnabled(true);
  started = 0;
  TestKit::Click(preview->LastButton());
  EXPECT_TRUE(press.BusyWhenPressed);
  EXPECT_EQ(press.CaptionWhenPressed, "Cancel");
  EXPECT_GT(started, 0);
  EXPECT_LT(started, 2000);
  EXPECT_FALSE(previewForm->Viewer()->IsBusy());
  EXPECT_TRUE(TppCustomPreview::CancelledFlag());
  for (TSpeedButton* b : {preview->FirstButton(), preview->PriorButton(), preview->NextButton(), preview->LastButton()})
    EXPECT_FALSE(b->Enabled());
  EXPECT_FALSE(preview->PageEdit()->Enabled());

  EXPECT_EQ(preview->CancelButton()->Caption(), "Close");
  TestKit::Click(preview->CancelButton());
  TestKit::ProcessMessages();
  EXPECT_EQ(watcher.Watched, nullptr);
}

// Screenshots are for people: they are written only into the folder this variable names.
TEST_F(JournalPreview, ScreenshotsAtWholePageAndHundredPercentWhenAsked) {
  const char* folder = std::getenv("KOVAR_PREVIEW_SCREENSHOTS");
  if (!folder || !*folder) GTEST_SKIP() << "set KOVAR_PREVIEW_SCREENSHOTS to a folder to save them";
  TppPrintPreview* form = OpenPreview();
  ASSERT_NE(form, nullptr);
  const std::filesystem::path dir(folder);
  std::filesystem::create_directories(dir);
  TestKit::SaveScreenshot(form, (dir / "journal-preview-whole-page.png").string());
  TestKit::Click(dynamic_cast<TppPreview*>(form->Preview())->Zoom100Button());
  TestKit::SaveScreenshot(form, (dir / "journal-preview-100-percent.png").string());
}

}  // namespace
