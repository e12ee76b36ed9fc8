// The page viewer inside the print preview form: zoom rules and layout, scroll bars,
// navigation counted at the producer, drill-down redraws.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/components/ClassRegistry.h"
#include "platform/components/ComponentStreams.h"
#include "report/foundation/Units.h"
#include "report/preview/tests/PreviewHarness.h"

namespace {

// The percentage is kept within 25 to 250: 10 becomes 25, 300 becomes 250, and 25 itself passes
// unchanged.
TEST(Viewer, ZoomPercentageIsClampedAndSwitchesToPercentage) {
  PreviewHarness h(1);
  h.Open();
  TppViewer* viewer = h.Viewer();
  const struct {
    Integer given, kept;
  } cases[] = {{10, 25}, {300, 250}, {25, 25}, {120, 120}};
  for (const auto& c : cases) {
    // Goes back to another setting before each case, otherwise the switch to percentage would be
    // proved only by the first one.
    viewer->SetZoomSetting(zsWholePage);
    viewer->SetZoomPercentage(c.given);
    EXPECT_EQ(viewer->GetZoomPercentage(), c.kept) << c.given;
    EXPECT_EQ(viewer->GetZoomSetting(), zsPercentage);
    EXPECT_EQ(viewer->GetCalculatedZoom(), c.kept);
  }
}

// Counts the requests the viewer's device hands the publisher, served from its cache or not.
struct TRequestCounter : TObject {
  void Count(TObject*) { ++Sent; }
  int Sent = 0;
};

// Two counts are compared: requests the device hands the publisher, and requests that reach the
// producer. Turning to the page already shown must raise neither.
TEST(Viewer, NavigationAsksTheProducerOnlyForPagesNotShown) {
  PreviewHarness h(5);
  h.Open();
  TppViewer* viewer = h.Viewer();
  ASSERT_EQ(viewer->GetAbsolutePageNo(), 1);
  EXPECT_EQ(viewer->GetStatus(), "Page 1");
  TRequestCounter atPublisher;
  viewer->ScreenDevice()->OnPageRequest = TNotifyEvent(&atPublisher, &TRequestCounter::Count);
  // Opening has already asked for pages, so the producer's count is measured from here, while the
  // publisher's counter was hooked up after opening and starts at 0.
  const int afterOpen = h.Report.Requests;

  viewer->PriorPage();     // on page 1
  viewer->GotoPage(1);     // the page shown
  viewer->FirstPage();     // page 1 again
  EXPECT_EQ(h.Report.Requests, afterOpen);
  EXPECT_EQ(atPublisher.Sent, 0);

  viewer->NextPage();
  EXPECT_EQ(viewer->GetAbsolutePageNo(), 2);
  EXPECT_EQ(h.Report.Requests, afterOpen + 1);
  EXPECT_EQ(atPublisher.Sent, 1);

  viewer->LastPage();
  EXPECT_EQ(viewer->GetAbsolutePageNo(), 5);
  // The total appears here, on the last page; on page 1 the status was "Page 1" without it.
  EXPECT_EQ(viewer->GetStatus(), "Page 5 of 5");
  const int onLast = h.Report.Requests;
  const int sentOnLast = atPublisher.Sent;
  // One request for NextPage and one for LastPage.
  EXPECT_EQ(sentOnLast, 2);
  // On the last page these three all lead to page 5, the page shown, so neither count may move.
  viewer->NextPage();
  viewer->LastPage();
  viewer->GotoPage(5);
  EXPECT_EQ(h.Report.Requests, onLast);
  EXPECT_EQ(atPublisher.Sent, sentOnLast);
  EXPECT_EQ(viewer->GetAbsolutePageNo(), 5);

  // A page that does not exist goes to the producer as asked; the page shown stays.
  viewer->GotoPage(9);
  EXPECT_EQ(h.Report.Requests, onLast + 1);
  EXPECT_EQ(viewer->GetAbsolutePageNo(), 5);

  viewer->FirstPage();
  EXPECT_EQ(viewer->GetAbsolutePageNo(), 1);
}

TEST(Viewer, WholePageOfALandscapePageInATallNarrowViewerShrinksInQuarterInches) {
  PreviewHarness h(1, 260, 700);
  // Page sizes are in thousandths of a millimetre: 279400 is 279.4 mm or 11 inches, 215900 is 8.5
  // inches.
  h.Report.PageWidth = 279400;
  h.Report.PageHeight = 215900;
  h.Open();
  TppViewer* viewer = h.Viewer();
  TppScreenDevice* device = viewer->ScreenDevice();
  const TSize box = viewer->ScrollBoxSize();
  const Integer w100 = 1056, h100 = 816;  // 11 x 8.5 inches at 96 dpi
  // Works out the expected size independently of the device: a height 24 pixels, a quarter inch at
  // 96 dpi, below the box, and the width in proportion to it.
  Integer height = box.cy - 24, width = static_cast<Integer>(std::nearbyint(height * double(w100) / h100));
  int steps = 0;
  // Each step takes 24 pixels off the height and so about 31 off the width (24 * 1056 / 816). The
  // width is always derived anew from the height, so rounding does not add up. A width equal to
  // the box still takes another step, hence the strict comparison below.
  while (box.cx <= width) {
    height -= 24;
    width = static_cast<Integer>(std::nearbyint(height * double(w100) / h100));
    ++steps;
  }
  // Makes sure the width is what limits the page here; with no steps the test would check only the
  // starting height.
  EXPECT_GT(steps, 5);
  EXPECT_EQ(device->ZoomedPageHeight(), height);
  EXPECT_EQ(device->ZoomedPageWidth(), width);
  EXPECT_LT(device->ZoomedPageWidth(), box.cx);
  // The zoom follows from the fitted height: 204 pixels of 816, for example, would be 25 per cent.
  EXPECT_EQ(viewer->GetCalculatedZoom(), static_cast<Integer>(std::nearbyint(height * 100.0 / h100)));
  EXPECT_EQ(h.Preview()->ZoomEdit()->Text(), IntToStr(viewer->GetCalculatedZoom()));
}

TEST(Viewer, HundredPercentCentresASmallPageAndScrollsALargeOne) {
  PreviewHarness h(1, 500, 500);
  h.Report.PageWidth = 80000;  // about 302 x 378 pixels
  h.Report.PageHeight = 100000;
  h.Open();
  TppViewer* viewer = h.Viewer();
  TppScreenDevice* device = viewer->ScreenDevice();
  viewer->SetZoomSetting(zs100Percent);
  TppScrollBox* box = viewer->ScrollBox();
  EXPECT_FALSE(box->HorzScrollBar()->Visible());
  EXPECT_FALSE(box->VertScrollBar()->Visible());
  // A page smaller than the box gets a bitmap as wide as the box, and the page is placed inside
  // it. The margins below are half the spare space in whole pixels, so a spare 101 gives 50.
  EXPECT_EQ(device->PageBitmap()->Width(), box->Width());
  EXPECT_EQ(device->PageLeft(), (box->Width() - device->ZoomedPageWidth()) / 2);
  EXPECT_EQ(device->PageTop(), (box->Height() - device->ZoomedPageHeight()) / 2);

  // Larger than the viewer: both bars, and a zoom change goes back to the top left.
  viewer->SetZoomPercentage(250);
  // At 250 per cent the page is about 756 x 945 pixels, more than the 500 x 500 preview in both
  // directions.
  EXPECT_TRUE(box->HorzScrollBar()->Visible());
  EXPECT_TRUE(box->VertScrollBar()->Visible());
  EXPECT_EQ(box->VertScrollBar()->Range(), device->PageBitmap()->Height());
  // Both bars are moved off 0 first, so that the return to the top left after the zoom change can
  // be seen.
  box->VertScrollBar()->SetPosition(200);
  box->HorzScrollBar()->SetPosition(50);
  // Scrolling moves the paint box the opposite way: position 200 puts its top at -200.
  EXPECT_EQ(viewer->PaintBox()->Top(), -200);
  viewer->SetZoomPercentage(200);
  EXPECT_EQ(box->VertScrollBar()->Position(), 0);
  EXPECT_EQ(box->HorzScrollBar()->Position(), 0);
  EXPECT_EQ(viewer->PaintBox()->Top(), 0);

  // One screen down and back up by the keys' scrolling.
  viewer->SetZoomPercentage(250);
  // The argument gives the direction: 1 goes down by the height of the box, 0 goes up by as much.
  viewer->ScrollBy(1);
  EXPECT_EQ(box->VertScrollBar()->Position(), box->Height());
  viewer->ScrollBy(0);
  EXPECT_EQ(box->VertScrollBar()->Position(), 0);
}

TEST(Viewer, ResizeAndRegenerate) {
  PreviewHarness h(3, 700, 600);
  h.Open();
  TppViewer* viewer = h.Viewer();
  viewer->GotoPage(2);
  const Integer zoom = viewer->GetCalculatedZoom();
  // Only the height shrinks, from 600 to 400, so the smaller zoom comes from fitting the page to
  // the height.
  h.Form->SetBounds(0, 0, 700, 400);
  // Lets pending messages be handled before the new layout is checked.
  TestKit::ProcessMessages();
  EXPECT_LT(viewer->GetCalculatedZoom(), zoom);
  EXPECT_EQ(h.Preview()->ZoomEdit()->Text(), IntToStr(viewer->GetCalculatedZoom()));
  EXPECT_EQ(viewer->GetAbsolutePageNo(), 2);
  EXPECT_FALSE(viewer->GetResizing());

  // Regenerating forgets the cached state and starts again from page 1.
  int resets = 0;
  viewer->OnReset = [&] { ++resets; };
  const int requests = h.Report.Requests;
  viewer->RegenerateReport();
  // One regeneration calls OnReset twice, yet asks the producer for a single page.
  EXPECT_EQ(resets, 2);
  EXPECT_EQ(h.Report.Requests, requests + 1);
  EXPECT_EQ(viewer->GetAbsolutePageNo(), 1);
  // The producer here has no autosearch dialog: nothing is regenerated.
  viewer->PerformAutoSearch();
  EXPECT_EQ(h.Report.Requests, requests + 1);
}

// Marks the clicked command for a redraw, as a drill-down does.
struct TDrillDown : TObject {
  void Click(TObject* Sender) {
    ++Clicks;
    // A sender that is no draw command is only counted; the cast gives null and no redraw is asked
    // for.
    if (auto* command = dynamic_cast<TppDrawCommand*>(Sender)) command->SetRedrawPage(true);
  }
  int Clicks = 0;
};

// The last request that reached the producer.
struct TRequestRecorder : TObject {
  void Record(TObject*, TppPageRequest* aRequest) {
    // Copies the values out and keeps no pointer to the request, so the test can read them after
    // the call has ended.
    Setting = aRequest->PageSetting();
    Page = aRequest->PageRequested();
  }
  // The starting values differ from the psSinglePage and 3 that the test expects, so a request
  // that was never recorded cannot pass.
  TppPageSettingType Setting = psAll;
  Integer Page = 0;
};

TEST(Viewer, DrillDownClickRegeneratesOnlyThePageShown) {
  PreviewHarness h(4, 900, 800);
  TDrillDown drill;
  // Runs for each page the producer makes, so a regenerated page carries a clickable command with
  // the handler too.
  h.Report.Fill = [&](TppPage& page, Integer no) {
    TppDrawText* text = AddFixtureText(page, "Group " + IntToStr(no), 10000, 10000, 60000);
    text->SetClickable(true);
    text->OnClick = TNotifyEvent(&drill, &TDrillDown::Click);
  };
  h.Open();
  TppViewer* viewer = h.Viewer();
  viewer->SetZoomSetting(zs100Percent);
  viewer->GotoPage(3);
  ASSERT_EQ(viewer->GetAbsolutePageNo(), 3);
  const int requests = h.Report.Requests;
  TRequestRecorder asked;
  // Hooked up only after the turn to page 3, so what it records is the request the click causes.
  h.Report.OnPageRequest = TppPageRequestEvent(&asked, &TRequestRecorder::Record);
  TppDrawCommand* shown = viewer->GetCurrentPage()->GetDrawCommand(0);
  // The rectangle is copied before the click, because regenerating replaces the page's commands.
  // It is in the paint box's pixels, so its middle can be clicked directly.
  const TRect r = shown->GetDrawRect();
  TestKit::Click(viewer->PaintBox(), (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  EXPECT_EQ(drill.Clicks, 1);
  EXPECT_EQ(h.Report.Requests, requests + 1);
  EXPECT_EQ(asked.Setting, psSinglePage);
  EXPECT_EQ(asked.Page, 3);
  EXPECT_EQ(viewer->GetAbsolutePageNo(), 3);
  // The command is fetched again instead of using the earlier pointer. Its flag must be clear, or
  // the page would still be marked for a redraw.
  EXPECT_FALSE(viewer->GetCurrentPage()->GetDrawCommand(0)->RedrawPage());
  // A click beside the command runs nothing.
  TestKit::Click(viewer->PaintBox(), 2, 2);
  EXPECT_EQ(drill.Clicks, 1);
  EXPECT_EQ(h.Report.Requests, requests + 1);
}

}  // namespace

namespace {

// A click handler that turns to another page, and so replaces the commands of the page shown.
struct TTurningClick : TObject {
  void Click(TObject* Sender) {
    // The flag has to be set before the page turns, since GotoPage replaces the commands and the
    // sender with them.
    if (auto* command = dynamic_cast<TppDrawCommand*>(Sender)) command->SetRedrawPage(Redraw);
    Viewer->GotoPage(1);
  }
  TppViewer* Viewer = nullptr;
  bool Redraw = false;
};

TEST(Viewer, AClickHandlerThatTurnsThePageLeavesTheViewerOnTheNewPage) {
  // Whether or not it asked for a redraw, the command it was called for is gone.
  for (bool redraw : {false, true}) {
    PreviewHarness h(3, 900, 800);
    TTurningClick turn;
    turn.Redraw = redraw;
    h.Report.Fill = [&](TppPage& page, Integer no) {
      TppDrawText* text = AddFixtureText(page, "Page " + IntToStr(no), 10000, 10000, 60000);
      text->SetClickable(true);
      text->OnClick = TNotifyEvent(&turn, &TTurningClick::Click);
    };
    h.Open();
    TppViewer* viewer = h.Viewer();
    // The handler needs the viewer, which is taken from the opened preview, so it is set here,
    // before the first click.
    turn.Viewer = viewer;
    viewer->SetZoomSetting(zs100Percent);
    viewer->GotoPage(3);
    const int requests = h.Report.Requests;
    const TRect r = viewer->GetCurrentPage()->GetDrawCommand(0)->GetDrawRect();
    TestKit::Click(viewer->PaintBox(), (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    EXPECT_EQ(viewer->GetAbsolutePageNo(), 1) << redraw;
    // The one request is for page 1. With the redraw flag set there must be no second one for the
    // page left behind.
    EXPECT_EQ(h.Report.Requests, requests + 1) << redraw;
    // Turning on from page 1 shows that the viewer's own state moved along, not just the number it
    // reports.
    viewer->NextPage();
    EXPECT_EQ(viewer->GetAbsolutePageNo(), 2) << redraw;
  }
}

}  // namespace

// A form of the tests' own that streams the components it owns, as a designer's form does.
class TViewerForm : public TComponent {
  KOVAR_CLASS(TViewerForm, TComponent)
  using OwnerType = TComponent;
  explicit TViewerForm(TComponent* aOwner = nullptr) : TComponent(aOwner) {}
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override {
    // Hands over only components owned by Root. When the form itself is Root, that is every
    // component it owns.
    for (int i = 0; i < ComponentCount(); ++i)
      if (TComponent* c = Components(i); c->Owner() == Root) Proc(c);
  }
};

TEST(Viewer, ZoomAndPageColourStreamWithTheFormAndComeBackAsStored) {
  EnsureGuiApplication();
  // Reading the text back creates the viewer by its class name, so the class must be registered.
  // The check avoids registering it twice, as the registry outlives a single test.
  if (!GetClass("TppViewer")) RegisterClass(TppViewer::StaticClass());
  const struct {
    bool percentage;
    TppZoomSettingType setting;
  } cases[] = {{true, zsPercentage}, {false, zsPageWidth}, {false, zsWholePage}};
  for (const auto& c : cases) {
    TViewerForm written;
    auto* viewer = new TppViewer(&written);
    viewer->SetName("Viewer1");
    viewer->SetPageColor(clYellow);
    viewer->SetZoomPercentage(120);
    // Comes after SetZoomPercentage, which switches the setting to zsPercentage; in the other
    // order each case would be written as a percentage.
    if (!c.percentage) viewer->SetZoomSetting(c.setting);
    const String text = ComponentToText(&written);
    // The percentage is written even when the setting is page width or whole page.
    EXPECT_NE(text.find("ZoomPercentage = 120"), String::npos) << text;
    EXPECT_NE(text.find("PageColor = clYellow"), String::npos) << text;

    TViewerForm read;
    ComponentFromText(text, &read);
    auto* back = dynamic_cast<TppViewer*>(read.FindComponent("Viewer1"));
    ASSERT_NE(back, nullptr) << text;
    // Both values must survive together: with zsPageWidth and 120 stored, reading the percentage
    // must not leave the setting at zsPercentage, as a plain SetZoomPercentage would.
    EXPECT_EQ(back->GetZoomSetting(), c.setting) << text;
    EXPECT_EQ(back->GetZoomPercentage(), 120);
    EXPECT_EQ(back->GetPageColor(), clYellow);
  }
}
