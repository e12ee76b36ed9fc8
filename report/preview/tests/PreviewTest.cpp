// The preview controller on the print preview form: toolbar buttons, zoom and page edits,
// keys and the wheel, status panels, cancel while generating, Esc, and printing from the
// preview through the producer's print flow.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/components/ClassRegistry.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Timer.h"
#include "report/foundation/EventIds.h"
#include "report/foundation/ReportErrors.h"
#include "report/preview/tests/PreviewHarness.h"

namespace {

TEST(Preview, RegisteredForTheAbstractPreviewerAndBuildsItsControls) {
  EXPECT_EQ(GetReplaceableFormClass(TppCustomPreviewer::StaticClass()), TppPrintPreview::StaticClass());
  EXPECT_EQ(TppPreviewPlugIn::PreviewClass(), TppPreview::StaticClass());
  EXPECT_EQ(GetClass("TppScrollBox"), TppScrollBox::StaticClass());
  PreviewHarness h(3);
  EXPECT_EQ(h.Form->Caption(), "Print Preview");
  TppPreview* preview = h.Preview();
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(h.Form->GetViewer(), h.Viewer());
  // Before the first page: navigation disabled; the zoom follows the viewer's setting.
  h.Form->PrepareViewer();
  for (TSpeedButton* b : {preview->FirstButton(), preview->PriorButton(), preview->NextButton(), preview->LastButton()})
    EXPECT_FALSE(b->Enabled());
  EXPECT_TRUE(preview->WholePageButton()->Down());
  EXPECT_FALSE(preview->LeftPanel()->Visible());
  EXPECT_FALSE(preview->AutoSearchButton()->Visible());
  // The first status change gave the bar its second panel.
  ASSERT_EQ(h.Form->StatusBar()->Panels()->Count(), 2);
  EXPECT_EQ(h.Form->StatusBar()->Panel(0)->Width(), 275);
  h.Form->Show();
  h.Report.Print();
  TestKit::ProcessMessages();
  EXPECT_FALSE(preview->FirstButton()->Enabled());
  EXPECT_TRUE(preview->NextButton()->Enabled());
  EXPECT_EQ(preview->PageEdit()->Text(), "1");
  EXPECT_EQ(preview->CancelButton()->Caption(), "Close");
  EXPECT_EQ(h.Form->StatusBar()->Panel(0)->Text(), "Page 1");
}

TEST(Preview, HintsAndTheCloseButtonFollowTheLanguageAndTheDesigner) {
  PreviewHarness h(2);
  TppPreview* preview = h.Preview();
  const struct {
    TControl* control;
    const char* hint;
  } hints[] = {{preview->CancelButton(), "Cancel"},        {preview->PrintButton(), "Print"},
               {preview->WholePageButton(), "Whole Page"},  {preview->PageWidthButton(), "Page Width"},
               {preview->Zoom100Button(), "100 %"},         {preview->FirstButton(), "First Page"},
               {preview->PriorButton(), "Prior Page"},      {preview->NextButton(), "Next Page"},
               {preview->LastButton(), "Last Page"},        {preview->AutoSearchButton(), "Search Data"},
               {preview->TextSearchButton(), "Show the Find Text Toolbar"}};
  for (const auto& c : hints) EXPECT_EQ(c.control->Hint(), c.hint);
  TBitmap measure(10, 10, pf32bit);
  measure.Canvas()->Font()->Assign(preview->CancelButton()->Font());
  EXPECT_EQ(preview->CancelButton()->Caption(), "Close");
  EXPECT_EQ(preview->CancelButton()->Width(), measure.Canvas()->TextWidth("Close") + 30);

  // In the designer's preview page the button only cancels: "Cancel", enabled while busy.
  h.Viewer()->SetDesignerPreview(true);
  preview->LanguageChanged();
  EXPECT_EQ(preview->CancelButton()->Caption(), "Cancel");
  EXPECT_EQ(preview->CancelButton()->Width(), measure.Canvas()->TextWidth("Cancel") + 30);
  h.Open();
  EXPECT_FALSE(preview->CancelButton()->Enabled());
  EXPECT_EQ(preview->CancelButton()->Caption(), "Cancel");
  // The second status panel takes the width of the viewer's host, empty.
  ASSERT_EQ(h.Form->StatusBar()->Panels()->Count(), 2);
  EXPECT_EQ(h.Form->StatusBar()->Panel(1)->Width(), h.Form->Width());
  EXPECT_EQ(h.Form->StatusBar()->Panel(1)->Text(), "");
}

TEST(Preview, ButtonsAndPageEditTurnPages) {
  PreviewHarness h(4);
  h.Open();
  TppPreview* preview = h.Preview();
  TestKit::Click(preview->NextButton());
  EXPECT_EQ(h.Viewer()->GetAbsolutePageNo(), 2);
  EXPECT_EQ(preview->PageEdit()->Text(), "2");
  EXPECT_TRUE(preview->PriorButton()->Enabled());
  TestKit::Click(preview->LastButton());
  EXPECT_EQ(h.Viewer()->GetAbsolutePageNo(), 4);
  EXPECT_FALSE(preview->NextButton()->Enabled());
  EXPECT_FALSE(preview->LastButton()->Enabled());
  EXPECT_EQ(h.Form->StatusBar()->Panel(0)->Text(), "Page 4 of 4");

  TestKit::Focus(preview->PageEdit());
  preview->PageEdit()->SetText("");
  TestKit::TypeText("3");
  TestKit::PressKey(VK_RETURN);
  EXPECT_EQ(h.Viewer()->GetAbsolutePageNo(), 3);
  EXPECT_EQ(TestKit::KeyTarget(), preview->HiddenEdit());
  TestKit::Click(preview->FirstButton());
  EXPECT_EQ(h.Viewer()->GetAbsolutePageNo(), 1);
}

TEST(Preview, ZoomEditAndButtons) {
  PreviewHarness h(2);
  h.Open();
  TppPreview* preview = h.Preview();
  TestKit::Focus(preview->ZoomEdit());
  preview->ZoomEdit()->SetText("");
  TestKit::TypeText("300");
  TestKit::PressKey(VK_RETURN);
  EXPECT_EQ(h.Viewer()->GetZoomSetting(), zsPercentage);
  EXPECT_EQ(h.Viewer()->GetZoomPercentage(), 250);
  EXPECT_EQ(h.Viewer()->GetCalculatedZoom(), 250);
  EXPECT_EQ(preview->ZoomEdit()->Text(), "250");
  for (TSpeedButton* b : {preview->WholePageButton(), preview->PageWidthButton(), preview->Zoom100Button()})
    EXPECT_FALSE(b->Down());

  // An edit left without a number gives 100.
  TestKit::Focus(preview->ZoomEdit());
  preview->ZoomEdit()->SetText("");
  TestKit::PressKey(VK_RETURN);
  EXPECT_EQ(h.Viewer()->GetZoomSetting(), zsPercentage);
  EXPECT_EQ(h.Viewer()->GetZoomPercentage(), 100);
  EXPECT_EQ(preview->ZoomEdit()->Text(), "100");

  TestKit::Click(preview->Zoom100Button());
  EXPECT_EQ(h.Viewer()->GetZoomSetting(), zs100Percent);
  EXPECT_TRUE(preview->Zoom100Button()->Down());
  EXPECT_EQ(preview->ZoomEdit()->Text(), "100");
  TestKit::Click(preview->PageWidthButton());
  EXPECT_EQ(h.Viewer()->GetZoomSetting(), zsPageWidth);
  EXPECT_EQ(preview->ZoomEdit()->Text(), IntToStr(h.Viewer()->GetCalculatedZoom()));
}

// The box shows each digit as it is typed over its selected text, then the zoom it gave.
TEST(Preview, TheZoomBoxShowsWhatIsTypedThenTheZoom) {
  PreviewHarness h(2);
  h.Open();
  TMaskEdit* box = h.Preview()->ZoomEdit();
  TestKit::Focus(box);
  box->SelectAll();
  TestKit::TypeText("6");
  EXPECT_EQ(TestKit::ShownText(box), "6   %");
  TestKit::TypeText("0");
  EXPECT_EQ(TestKit::ShownText(box), "60  %");
  TestKit::PressKey(VK_RETURN);
  EXPECT_EQ(h.Viewer()->GetCalculatedZoom(), 60);
  EXPECT_EQ(box->Text(), "60");
  EXPECT_EQ(TestKit::ShownText(box), "60  %");
  TestKit::Click(h.Preview()->Zoom100Button());
  EXPECT_EQ(TestKit::ShownText(box), "100 %");
}

TEST(Preview, KeysAndWheel) {
  PreviewHarness h(6, 700, 500);
  h.Open();
  TppPreview* preview = h.Preview();
  h.Viewer()->SetZoomSetting(zs100Percent);
  preview->FocusHiddenEdit();
  ASSERT_EQ(TestKit::KeyTarget(), preview->HiddenEdit());

  TestKit::PressKey(VK_END);
  EXPECT_EQ(h.Viewer()->GetAbsolutePageNo(), 1);
  TestKit::PressKey(VK_END, TShiftState{ssCtrl});
  EXPECT_EQ(h.Viewer()->GetAbsolutePageNo(), 6);
  TestKit::PressKey(VK_PRIOR, TShiftState{ssCtrl});
  EXPECT_EQ(h.Viewer()->GetAbsolutePageNo(), 5);
  TestKit::PressKey(VK_HOME, TShiftState{ssCtrl});
  EXPECT_EQ(h.Viewer()->GetAbsolutePageNo(), 1);
  TestKit::PressKey(VK_NEXT, TShiftState{ssCtrl});
  EXPECT_EQ(h.Viewer()->GetAbsolutePageNo(), 2);

  TControlScrollBar* vert = h.Viewer()->ScrollBox()->VertScrollBar();
  ASSERT_TRUE(vert->Visible());
  TestKit::PressKey(VK_DOWN);
  EXPECT_EQ(vert->Position(), h.Viewer()->ScrollBox()->Height());
  vert->SetPosition(100);
  TestKit::MouseWheel(preview->HiddenEdit(), 120);
  EXPECT_EQ(vert->Position(), 76);
  TestKit::MouseWheel(preview->HiddenEdit(), -120);
  EXPECT_EQ(vert->Position(), 100);
}

// Right after the form opens, before any click: the keys go to the preview.
TEST(Preview, EscClosesAndFreesTheForm) {
  PreviewHarness h(2);
  h.Open();
  EXPECT_EQ(TestKit::KeyTarget(), h.Preview()->HiddenEdit());
  TestKit::PressKey(VK_ESCAPE);
  TestKit::ProcessMessages();
  EXPECT_FALSE(h.FormAlive());
}

TEST(Preview, StatusBarRules) {
  {
    PreviewHarness h(1);
    h.Form->StatusBar()->SetSimplePanel(true);
    try {
      h.Form->PrepareViewer();
      FAIL() << "a simple-panel status bar was accepted";
    } catch (const ESearchError& e) {
      EXPECT_STREQ(e.what(), "TppCustomPreview.StatusChangeEvent: Must have a non-SimplePanel status bar.");
    }
  }
  {
    // Text search off: no find button; on: it shows. The autosearch button follows the report.
    PreviewHarness h(1);
    h.Report.TextSearchSettings()->SetEnabled(false);
    h.Report.SetShowAutoSearchDialog(true);
    h.Form->PrepareViewer();
    EXPECT_FALSE(h.Preview()->TextSearchButton()->Visible());
    EXPECT_TRUE(h.Preview()->AutoSearchButton()->Visible());
    h.Report.TextSearchSettings()->SetEnabled(true);
    h.Form->PrepareViewer();
    EXPECT_TRUE(h.Preview()->TextSearchButton()->Visible());
  }
}

// Presses the preview's close/cancel button at the first tick after pages have begun to be made;
// on a loaded machine a tick can come before the first page, and the press would then miss the job.
struct TCancelPresser : TObject {
  void Fire(TObject* Sender) {
    if (*PagesMade == 0) return;
    static_cast<TTimer*>(Sender)->SetEnabled(false);
    PagesWhenPressed = Report->Publisher()->LastPageNo();
    Busy = Preview->Viewer()->IsBusy();
    TestKit::Click(Preview->CancelButton());
  }
  TppPreview* Preview = nullptr;
  TFixtureReport* Report = nullptr;
  const int* PagesMade = nullptr;
  Integer PagesWhenPressed = -1;
  bool Busy = false;
};

TEST(Preview, CancelWhileALongReportGeneratesThenCloseWhenIdle) {
  PreviewHarness h(2000);
  int made = 0;
  h.Report.Fill = [&](TppPage&, Integer) {
    ++made;
    // Slow enough that the timer fires while pages are made; the producer keeps the
    // window responsive between pages, as the report engine does.
    std::this_thread::sleep_for(std::chrono::microseconds(300));
    h.Report.ProcessMessages();
  };
  h.Open();
  TppPreview* preview = h.Preview();
  TCancelPresser presser;
  presser.Preview = preview;
  presser.Report = &h.Report;
  presser.PagesMade = &made;
  TTimer timer(nullptr);
  timer.SetInterval(50);
  timer.SetOnTimer(TNotifyEvent(&presser, &TCancelPresser::Fire));
  timer.SetEnabled(true);
  made = 0;
  TestKit::Click(preview->LastButton());
  EXPECT_TRUE(presser.Busy) << presser.PagesWhenPressed << " " << preview->CancelButton()->Caption().c_str();
  EXPECT_GT(made, 0) << presser.PagesWhenPressed;
  EXPECT_LT(made, 2000);
  EXPECT_TRUE(h.Report.JobCancelled());
  EXPECT_FALSE(h.Viewer()->IsBusy());
  for (TSpeedButton* b : {preview->FirstButton(), preview->PriorButton(), preview->NextButton(), preview->LastButton()})
    EXPECT_FALSE(b->Enabled());
  EXPECT_FALSE(preview->PageEdit()->Enabled());
  EXPECT_TRUE(TppCustomPreview::CancelledFlag());
  // After a cancelled job the first and last page requests are ignored.
  const int requests = h.Report.Requests;
  h.Viewer()->LastPage();
  h.Viewer()->FirstPage();
  EXPECT_EQ(h.Report.Requests, requests);

  TestKit::Click(preview->CancelButton());
  TestKit::ProcessMessages();
  EXPECT_FALSE(h.FormAlive());
}

// The print flow seen from the preview: checks what the producer is set to while it
// prints, may change the paper, and ends the job with event 89, or raises first.
struct TPreviewPrintFlow : IppProducerPrintFlow {
  void Print(TppProducer* aProducer) override {
    ++Prints;
    DeviceTypeWhilePrinting = aProducer->DeviceType();
    if (Raise) throw EPrintError("The printer is not ready.");
    if (ChangePaper) aProducer->PrinterSetup()->PageDef()->SetmmHeight(aProducer->PrinterSetup()->PageDef()->mmHeight() + 20000);
    aProducer->FinishPrintJob();
  }
  void FinishPrintJob(TppProducer* aProducer) override {
    aProducer->SendEventNotify(aProducer, ppEvent::ProducerPrintJobFinished, nullptr);
  }
  void ShowConversionMessage(TppProducer*) override {}
  void ApplyPreviewFormSettings(TppProducer*) override {}
  int Prints = 0;
  bool Raise = false;
  bool ChangePaper = false;
  String DeviceTypeWhilePrinting;
};

// Counts the notices around printing from the preview.
struct TPrintNotices : TObject {
  void Before(TObject*) { ++Befores; }
  void After(TObject*) { ++Afters; }
  int Befores = 0;
  int Afters = 0;
};

TEST(Preview, PrintFromThePreviewRestoresTheScreen) {
  PreviewHarness h(3);
  h.Open();
  TppPreview* preview = h.Preview();
  TPrintNotices notices;
  preview->BeforePreviewPrint = TNotifyEvent(&notices, &TPrintNotices::Before);
  preview->AfterPreviewPrint = TNotifyEvent(&notices, &TPrintNotices::After);
  h.Viewer()->GotoPage(2);
  TPreviewPrintFlow flow;
  h.Report.SetPrintFlow(&flow);

  // Unchanged setup: printed from page 2, nothing regenerated.
  int requests = h.Report.Requests;
  TestKit::Click(preview->PrintButton());
  EXPECT_EQ(flow.Prints, 1);
  EXPECT_EQ(flow.DeviceTypeWhilePrinting, "Printer");
  EXPECT_EQ(h.Report.CurrentPage(), 2);
  EXPECT_EQ(h.Report.DeviceType(), "Screen");
  EXPECT_EQ(h.Report.Requests, requests);
  EXPECT_EQ(h.Viewer()->ScreenDevice()->Publisher(), h.Report.Publisher());
  EXPECT_FALSE(h.Viewer()->PrintingFromPreview());

  // Paper changed in the print dialog: the preview's pages are made again.
  flow.ChangePaper = true;
  TestKit::Click(preview->PrintButton());
  EXPECT_EQ(h.Report.DeviceType(), "Screen");
  EXPECT_EQ(h.Report.Requests, requests + 1);
  EXPECT_EQ(h.Viewer()->GetCurrentPage()->PageDef()->mmHeight(), h.Report.PageHeight);
  flow.ChangePaper = false;

  // An error before the job is wound up sends no 89: the preview gets its report back anyway.
  flow.Raise = true;
  h.Report.SetShowAutoSearchDialog(true);
  EXPECT_THROW(preview->PerformPreviewAction(0), EPrintError);
  // The host hears of the end of printing also when it failed.
  EXPECT_EQ(notices.Befores, 3);
  EXPECT_EQ(notices.Afters, 3);
  EXPECT_EQ(h.Report.DeviceType(), "Screen");
  EXPECT_TRUE(h.Report.ShowAutoSearchDialog());
  EXPECT_EQ(h.Viewer()->ScreenDevice()->Publisher(), h.Report.Publisher());
  h.Report.SetPrintFlow(nullptr);
  TestKit::Click(preview->NextButton());
  EXPECT_EQ(h.Viewer()->GetAbsolutePageNo(), 3);
}

}  // namespace

// A report that brings no page still shows its zoom: the box names a number before its "%",
// as for a report with pages, whatever the zoom setting.
TEST(Preview, AnEmptyPreviewShowsItsZoomInTheBox) {
  PreviewHarness h(0);
  h.Open();
  TppPreview* preview = h.Preview();
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(h.Viewer()->GetAbsolutePageNo(), 0);
  // The same paper with pages, under each setting, is the measure.
  PreviewHarness withPages(1);
  withPages.Open();
  const TppZoomSettingType settings[] = {zsWholePage, zsPageWidth, zs100Percent};
  for (TppZoomSettingType setting : settings) {
    SCOPED_TRACE(static_cast<int>(setting));
    withPages.Preview()->SetZoomSetting(setting);
    preview->SetZoomSetting(setting);
    TestKit::ProcessMessages();
    const Integer expected = withPages.Viewer()->GetCalculatedZoom();
    ASSERT_GT(expected, 0);
    EXPECT_EQ(h.Viewer()->GetCalculatedZoom(), expected);
    EXPECT_EQ(preview->ZoomEdit()->Text(), IntToStr(expected));
  }
  // As the preview first shows, before any setting is chosen again.
  PreviewHarness fresh(0);
  fresh.Open();
  EXPECT_EQ(fresh.Preview()->ZoomEdit()->Text(), IntToStr(fresh.Viewer()->GetCalculatedZoom()));
  EXPECT_GT(fresh.Viewer()->GetCalculatedZoom(), 0);
}
