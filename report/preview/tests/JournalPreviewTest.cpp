// The journal-shaped report over a real table previewed as a user sees it: opened through the
// report's print path on the screen in a form its OnPreviewFormCreate handler maximises and
// captions, plain and grouped by employee, turned page by page against the pages a device of
// the tests' own receives, shown modally, cancelled while two thousand pages are made, drilled
// into, printed to the test queue, and, when asked, saved as screenshots for a person.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/gui/Application.h"
#include "platform/gui/Screen.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/Timer.h"
#include "platform/gui/tests/PrintTestSupport.h"
#include "platform/runtime/SysUtils.h"
#include "report/engine/BandClasses.h"
#include "report/engine/DBPipeline.h"
#include "report/engine/DBText.h"
#include "report/engine/Group.h"
#include "report/engine/Text.h"
#include "report/engine/tests/JournalShapedReport.h"
#include "report/engine/tests/PageDump.h"
#include "report/foundation/CancelDialog.h"
#include "report/foundation/PrintDialog.h"
#include "report/foundation/PrintFlow.h"
#include "report/foundation/PrinterList.h"
#include "report/foundation/PrinterSetup.h"
#include "platform/gui/Keyboard.h"
#include "report/foundation/TextSearchSettings.h"
#include "report/preview/PrintPreview.h"
#include "report/preview/TextSearchEngine.h"
#include "report/preview/TextSearchPreview.h"
#include "report/preview/TextSearchRegistration.h"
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

  // Groups the journal by employee: a header naming the employee above each run of lines and
  // a footer closing it.
  void GroupByEmployee() {
    query->SQL()->SetText("SELECT * FROM GLCOST ORDER BY EMPCODE, LINE");
    auto* pipeline = dynamic_cast<TppDBPipeline*>(this->form->FindComponent("plGLCost"));
    auto* group = new TppGroup(this->form.get());
    group->SetReport(report);
    group->SetDataPipeline(pipeline);
    group->SetBreakName("EMPCODE");
    auto* header = new TppGroupHeaderBand(this->form.get());
    header->SetGroup(group);
    header->SetmmHeight(8000);
    auto* caption = new TppLabel(this->form.get());
    caption->SetBand(header);
    caption->Font()->SetName("Arial");
    caption->Font()->SetSize(9);
    caption->Font()->SetStyle({fsBold});
    caption->SetCaption("Employee");
    caption->SetmmTop(2000);
    auto* employee = new TppDBText(this->form.get());
    employee->SetBand(header);
    employee->SetDataPipeline(pipeline);
    employee->SetDataField("EMPCODE");
    employee->Font()->SetName("Arial");
    employee->Font()->SetSize(9);
    employee->Font()->SetStyle({fsBold});
    employee->SetmmLeft(30000);
    employee->SetmmTop(2000);
    employee->SetmmWidth(30000);
    employee->SetmmHeight(4000);
    auto* footer = new TppGroupFooterBand(this->form.get());
    footer->SetGroup(group);
    footer->SetmmHeight(6000);
    auto* closing = new TppLabel(this->form.get());
    closing->SetBand(footer);
    closing->Font()->SetName("Arial");
    closing->Font()->SetSize(8);
    closing->SetCaption("End of employee");
    closing->SetmmLeft(70000);
    closing->SetmmTop(1000);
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

  void ExpectEveryWayOfTurningShowsTheHarnessPage(std::size_t aPages);
  void SaveScreenshots(const std::string& aStem);

  TJournalFormSettings formSettings;
};

// Opens the journal's preview and turns it every way a user can; each page shown must be the
// harness's page, and the status must count the pages once the last is known.
void JournalPreview::ExpectEveryWayOfTurningShowsTheHarnessPage(std::size_t aPages) {
  const std::vector<std::string> firstMade = HarnessPages(psOnePass), counted = HarnessPages(psTwoPass);
  ASSERT_EQ(firstMade.size(), aPages);
  ASSERT_EQ(counted.size(), aPages);
  TppPrintPreview* form = OpenPreview();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(formSettings.Calls, 1);
  EXPECT_EQ(form->Caption(), "Journal Report");
  EXPECT_EQ(form->WindowState(), wsMaximized);
  auto* preview = dynamic_cast<TppPreview*>(form->Preview());
  ASSERT_NE(preview, nullptr);
  TppViewer* viewer = form->Viewer();
  TStatusBar* status = form->StatusBar();
  const String of = " of " + IntToStr(static_cast<Integer>(aPages));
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
  pages = &counted;
  shows(aPages);
  EXPECT_EQ(status->Panel(0)->Text(), "Page " + IntToStr(static_cast<Integer>(aPages)) + of);
  EXPECT_FALSE(preview->NextButton()->Enabled());
  TestKit::Click(preview->PriorButton());
  shows(aPages - 1);
  EXPECT_EQ(status->Panel(0)->Text(), "Page " + IntToStr(static_cast<Integer>(aPages - 1)) + of);
  TestKit::Click(preview->FirstButton());
  shows(1);
  EXPECT_EQ(status->Panel(0)->Text(), "Page 1" + of);
  EXPECT_FALSE(preview->PriorButton()->Enabled());

  TestKit::Focus(preview->PageEdit());
  preview->PageEdit()->SetText("");
  TestKit::TypeText("2");
  TestKit::PressKey(VK_RETURN);
  shows(2);
}

TEST_F(JournalPreview, OpensMaximisedAndEveryWayOfTurningShowsTheHarnessPage) {
  ExpectEveryWayOfTurningShowsTheHarnessPage(3);
}

TEST_F(JournalPreview, GroupedByEmployeeEveryWayOfTurningShowsTheHarnessPage) {
  GroupByEmployee();
  ExpectEveryWayOfTurningShowsTheHarnessPage(4);
  // The page shown last, page 2, opens and closes runs of employees.
  auto* shown = dynamic_cast<TppPrintPreview*>(report->PreviewForm());
  ASSERT_NE(shown, nullptr);
  const std::string page = ppDumpPage(shown->Viewer()->GetCurrentPage());
  EXPECT_NE(page.find("text=\"Employee\""), std::string::npos) << page;
  EXPECT_NE(page.find("text=\"End of employee\""), std::string::npos) << page;
}

TEST_F(JournalPreview, ShownModallyItTurnsPagesAndEscClosesAndFreesIt) {
  report->SetModalPreview(true);
  const std::vector<std::string> pages = HarnessPages(psOnePass);
  ASSERT_EQ(pages.size(), 3u);
  TFormWatcher watcher(nullptr);
  String caption, pageShownFirst;
  bool maximised = false;
  TModalResponderScope user([&](TModalRequest& r) {
    auto* form = dynamic_cast<TppPrintPreview*>(r.Subject);
    if (!form) return;
    watcher.Watch(form);
    TestKit::ProcessMessages();
    caption = form->Caption();
    maximised = form->WindowState() == wsMaximized;
    pageShownFirst = IntToStr(form->Viewer()->GetAbsolutePageNo());
    auto* preview = dynamic_cast<TppPreview*>(form->Preview());
    TestKit::Click(preview->NextButton());
    EXPECT_PAGE_DUMP(pages[1], ppDumpPage(form->Viewer()->GetCurrentPage()));
    EXPECT_EQ(form->StatusBar()->Panel(0)->Text(), "Page 2");
    preview->FocusHiddenEdit();
    TestKit::PressKey(VK_ESCAPE);
  });
  OpenPreview();
  TestKit::ProcessMessages();
  EXPECT_EQ(caption, "Journal Report");
  EXPECT_TRUE(maximised);
  EXPECT_EQ(pageShownFirst, "1");
  EXPECT_EQ(watcher.Watched, nullptr);
  EXPECT_EQ(report->PreviewForm(), nullptr);
}

// Counts the page requests that reach the report while it is set to the screen.
struct TScreenRequests : TObject {
  void Handle(TObject*, TppPageRequest*) {
    if (Report->DeviceType() == "Screen") ++Count;
  }
  TppProducer* Report = nullptr;
  int Count = 0;
};

TEST_F(JournalPreview, ThePrintButtonPrintsTheJournalToTheQueueAndTheScreenGetsItBack) {
  if (!printtest::CupsdInstalled()) GTEST_SKIP() << "cupsd is not installed; the printing tests need it";
  printtest::Daemon& daemon = printtest::Daemon::Instance();
  ASSERT_TRUE(daemon.Running()) << daemon.Error();
  printtest::UseServer(daemon.Server());
  const std::string file = daemon.Output("KovarPlain");
  std::filesystem::remove(file);
  ppGetPrinterList()->Refresh();
  report->PrinterSetup()->SetPrinterName("KovarPlain");
  TScreenRequests requests;
  requests.Report = report;
  report->OnPageRequest = TppPageRequestEvent(&requests, &TScreenRequests::Handle);
  TppPrintPreview* form = OpenPreview();
  ASSERT_NE(form, nullptr);
  auto* preview = dynamic_cast<TppPreview*>(form->Preview());
  TestKit::Click(preview->NextButton());
  const int beforePrinting = requests.Count;

  TModalResponderScope user([&](TModalRequest& r) {
    if (auto* dialog = dynamic_cast<TppPrintDialog*>(r.Subject)) {
      dialog->btnOKClick(dialog);
    } else if (auto* cancel = dynamic_cast<TppCustomCancelDialog*>(r.Subject)) {
      while (cancel->ModalResult() == mrNone) Application->HandleMessage();
    }
  });
  TestKit::Click(preview->PrintButton());
  TestKit::ProcessMessages();
  ASSERT_TRUE(printtest::WaitForFile(file));
  const printtest::PdfInfo info = printtest::ReadPdfInfo(file);
  ASSERT_EQ(info.Pages, 3);
  EXPECT_GT(info.Sizes[0].first, info.Sizes[0].second);
  EXPECT_NE(printtest::PageText(file, 1).find(TJournalForm::kCompanyName), std::string::npos);
  EXPECT_NE(printtest::PageText(file, 1).find("GL001"), std::string::npos);
  EXPECT_NE(printtest::PageText(file, 3).find("GL080"), std::string::npos);

  // The preview has its report back without making its pages again.
  EXPECT_EQ(report->DeviceType(), "Screen");
  EXPECT_EQ(requests.Count, beforePrinting);
  EXPECT_EQ(form->Viewer()->GetAbsolutePageNo(), 2);
  TestKit::Click(preview->LastButton());
  EXPECT_EQ(form->Viewer()->GetAbsolutePageNo(), 3);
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

// Presses the preview's close/cancel button at the first tick after pages have begun to be made,
// noting what it saw; on a loaded machine a tick can come before the first page.
struct TCancelPress : TObject {
  void Fire(TObject* Sender) {
    if (*PagesStarted == 0) return;
    static_cast<TTimer*>(Sender)->SetEnabled(false);
    BusyWhenPressed = Preview->Viewer()->IsBusy();
    CaptionWhenPressed = Preview->CancelButton()->Caption();
    HourGlassWhenPressed = Preview->Viewer()->Cursor() == crHourGlass && Preview->ToolbarPanel()->Cursor() == crHourGlass;
    EditsEnabledWhenPressed = Preview->ZoomEdit()->Enabled() || Preview->PageEdit()->Enabled();
    TestKit::Click(Preview->CancelButton());
  }
  TppPreview* Preview = nullptr;
  const int* PagesStarted = nullptr;
  bool BusyWhenPressed = false;
  String CaptionWhenPressed;
  bool HourGlassWhenPressed = false;
  bool EditsEnabledWhenPressed = true;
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
  press.PagesStarted = &started;
  TTimer timer(nullptr);
  timer.SetInterval(100);
  timer.SetOnTimer(TNotifyEvent(&press, &TCancelPress::Fire));
  timer.SetEnabled(true);
  started = 0;
  TestKit::Click(preview->LastButton());
  EXPECT_TRUE(press.BusyWhenPressed);
  EXPECT_EQ(press.CaptionWhenPressed, "Cancel");
  EXPECT_TRUE(press.HourGlassWhenPressed);
  EXPECT_FALSE(press.EditsEnabledWhenPressed);
  EXPECT_GT(started, 0);
  EXPECT_LT(started, 2000);
  EXPECT_FALSE(previewForm->Viewer()->IsBusy());
  EXPECT_TRUE(TppCustomPreview::CancelledFlag());
  for (TSpeedButton* b : {preview->FirstButton(), preview->PriorButton(), preview->NextButton(), preview->LastButton()})
    EXPECT_FALSE(b->Enabled());
  EXPECT_FALSE(preview->PageEdit()->Enabled());
  EXPECT_TRUE(preview->ZoomEdit()->Enabled());
  EXPECT_EQ(preview->ToolbarPanel()->Cursor(), crDefault);

  EXPECT_EQ(preview->CancelButton()->Caption(), "Close");
  TestKit::Click(preview->CancelButton());
  TestKit::ProcessMessages();
  EXPECT_EQ(watcher.Watched, nullptr);
}

// Screenshots are for people: they are written only into the folder this variable names, at
// whole page and at 100 %.
void JournalPreview::SaveScreenshots(const std::string& aStem) {
  const char* folder = std::getenv("KOVAR_PREVIEW_SCREENSHOTS");
  if (!folder || !*folder) GTEST_SKIP() << "set KOVAR_PREVIEW_SCREENSHOTS to a folder to save them";
  TppPrintPreview* form = OpenPreview();
  ASSERT_NE(form, nullptr);
  // A virtual display has no window manager to maximise the form: it takes the work area itself.
  const TRect area = Screen->WorkAreaRect();
  form->SetBounds(area.Left, area.Top, area.Width(), area.Height());
  TestKit::ProcessMessages();
  const std::filesystem::path dir(folder);
  std::filesystem::create_directories(dir);
  TestKit::SaveScreenshot(form, (dir / (aStem + "-whole-page.png")).string());
  TestKit::Click(dynamic_cast<TppPreview*>(form->Preview())->Zoom100Button());
  TestKit::SaveScreenshot(form, (dir / (aStem + "-100-percent.png")).string());
}

TEST_F(JournalPreview, ScreenshotsWhenAsked) { SaveScreenshots("journal-preview"); }

// The find panel with every match of a GL code prefix on the page highlighted, at 100 %.
TEST_F(JournalPreview, ScreenshotOfTheFindPanelWhenAsked) {
  const char* folder = std::getenv("KOVAR_PREVIEW_SCREENSHOTS");
  if (!folder || !*folder) GTEST_SKIP() << "set KOVAR_PREVIEW_SCREENSHOTS to a folder to save them";
  ppRegisterTextSearch();
  struct TUnregister {
    ~TUnregister() { ppUnregisterTextSearch(); }
  } unregister;
  report->TextSearchSettings()->SetEnabled(true);
  report->TextSearchSettings()->SetVisible(true);
  report->TextSearchSettings()->SetShowAll(true);
  TppPrintPreview* form = OpenPreview();
  ASSERT_NE(form, nullptr);
  const TRect area = Screen->WorkAreaRect();
  form->SetBounds(area.Left, area.Top, area.Width(), area.Height());
  TestKit::ProcessMessages();
  auto* preview = dynamic_cast<TppPreview*>(form->Preview());
  auto* search = dynamic_cast<TppTextSearchPreview*>(preview->SearchPreview());
  ASSERT_NE(search, nullptr);
  ASSERT_TRUE(preview->SearchPanel()->Visible());
  TestKit::Click(preview->Zoom100Button());
  TestKit::Focus(search->SearchEdit());
  TestKit::TypeText("GL0");
  TestKit::PressKey(VK_RETURN);
  TestKit::ProcessMessages();
  ASSERT_GT(search->Engine()->HighlightDrawCommands().size(), 1u);
  ASSERT_EQ(form->StatusBar()->Panel(1)->Text().substr(0, 5), "Found");
  const std::filesystem::path dir(folder);
  std::filesystem::create_directories(dir);
  TestKit::SaveScreenshot(form, (dir / "journal-preview-find.png").string());
}

TEST_F(JournalPreview, ScreenshotsOfTheGroupedJournalWhenAsked) {
  GroupByEmployee();
  SaveScreenshots("journal-preview-grouped");
}

}  // namespace
