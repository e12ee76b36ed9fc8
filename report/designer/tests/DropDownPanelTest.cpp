// The designer's toolbar buttons and their drop-down panels offscreen, on toolbars docked on a
// form of the test's own: groups given to panel buttons, one open panel per toolbar, the close
// timer driven through its tick, the panel's place by dock side and screen edge, the tear-off
// strip and the torn-off copy, and the hint timers of a freed panel.
#include <gtest/gtest.h>

#include <memory>

#include "platform/components/ClassRegistry.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/Form.h"
#include "platform/gui/Panel.h"
#include "platform/gui/Screen.h"
#include "platform/gui/ScrollBox.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/Timer.h"
#include "report/designer/docks/Dock.h"
#include "report/designer/docks/DropDownPanel.h"
#include "report/designer/docks/Toolbar.h"
#include "report/designer/docks/ToolbarButton.h"
#include "report/designer/docks/ToolWindow.h"
#include "report/designer/tests/DockFormTest.h"

namespace {

// Controls of classes that no start-up registers for the streams.
class TUnlistedPanel : public TPanel {
  KOVAR_CLASS(TUnlistedPanel, TPanel)
  using TPanel::TPanel;
};
class TUnlistedButton : public TSpeedButton {
  KOVAR_CLASS(TUnlistedButton, TSpeedButton)
  using TSpeedButton::TSpeedButton;
};

// The tests call the handlers for clicks, pointer moves and timer ticks directly, so none of them
// depends on a real pointer or on waiting.
class DropDownPanelTest : public DockFormTest {
 protected:
  void SetUp() override {
    MakeForm();
    form_->SetBounds(100, 100, 500, 400);
    top_ = NewDock(ppdpTop);
    ShowForm();
  }
  // Builds a docked toolbar whose buttons each have a panel of 80 by 60. The form owns the bar,
  // the buttons and the panels, so nothing has to be freed by the caller.
  TppToolbar* Toolbar(TppDock97* dock, int buttons) {
    auto* bar = new TppToolbar(form_.get());
    for (int i = 0; i < buttons; ++i) {
      auto* b = new TppToolbarButton(form_.get());
      b->SetParent(bar);
      b->SetBounds(0, 0, 23, 22);
      auto* panel = new TppDropDownPanel(form_.get());
      panel->SetBounds(0, 0, 80, 60);
      // The panel is given after the button has its parent, because the group number is worked out
      // from the buttons already on the toolbar: the first gets 1, the second 2.
      b->SetDropDownPanel(panel);
    }
    bar->Relayout();
    bar->SetDockedTo(dock);
    TestKit::ProcessMessages();
    return bar;
  }
  // The cast is unchecked, so this is only for toolbars that hold nothing but TppToolbarButton
  // controls, with an index below their count.
  static TppToolbarButton* ButtonOf(TppToolbar* bar, int index) { return static_cast<TppToolbarButton*>(bar->Controls(index)); }
  static TppDropDownPanel* PanelOf(TppToolbar* bar, int index) { return ButtonOf(bar, index)->DropDownPanel(); }
  static TPoint ScreenTopLeft(TControl* control) { return control->ClientToScreen({0, 0}); }
};

TEST_F(DropDownPanelTest, APanelButtonJoinsAGroupOfItsOwnAndAComboButtonNone) {
  TppToolbar* bar = Toolbar(top_, 2);
  EXPECT_EQ(ButtonOf(bar, 0)->GroupIndex(), 1);
  EXPECT_EQ(ButtonOf(bar, 1)->GroupIndex(), 2) << "one more than the highest on the toolbar";
  EXPECT_TRUE(ButtonOf(bar, 1)->AllowAllUp());
  auto* combo = new TppToolbarButton(form_.get());
  combo->SetParent(bar);
  // The combo style is set before the panel is given; otherwise the button would be treated as a
  // plain panel button and join a group.
  combo->SetDropdownCombo(true);
  combo->SetDropDownPanel(new TppDropDownPanel(form_.get()));
  EXPECT_EQ(combo->GroupIndex(), 0);
  combo->SetGroupIndex(5);
  // Loaded is called by hand, as after reading from a stream, to show that a stored group number
  // of 5 is dropped.
  combo->Loaded();
  EXPECT_EQ(combo->GroupIndex(), 0) << "a loaded combo button belongs to no group";
  // Without a toolbar there is no highest group to count from, so numbering starts at 1.
  EXPECT_EQ(ppNextGroupIndex(nullptr), 1);
}

TEST_F(DropDownPanelTest, OnePanelOpensAtATimeAndClosesBySecondClickTimerOrMove) {
  TppToolbar* bar = Toolbar(top_, 2);
  TppToolbarButton* first = ButtonOf(bar, 0);
  TppToolbarButton* second = ButtonOf(bar, 1);
  first->Click();
  EXPECT_TRUE(PanelOf(bar, 0)->Visible());
  EXPECT_TRUE(first->Down());
  EXPECT_TRUE(first->Dropped());
  EXPECT_EQ(bar->OpenButton(), first);
  // Moving over the neighbour switches panels.
  second->MouseEntered();
  EXPECT_TRUE(PanelOf(bar, 1)->Visible());
  EXPECT_FALSE(PanelOf(bar, 0)->Visible());
  EXPECT_FALSE(first->Down());
  EXPECT_EQ(bar->OpenButton(), second);
  // Leaving starts the close timer, coming back stops it; its tick closes.
  bar->ButtonPanelLeave(second);
  EXPECT_TRUE(bar->CloseTimer()->Enabled());
  EXPECT_EQ(bar->CloseTimer()->Interval(), 1000u);
  bar->ButtonPanelEnter(second);
  EXPECT_FALSE(bar->CloseTimer()->Enabled());
  // The timer was just stopped, so a leave reported for the closed first button would show up as a
  // restart.
  bar->ButtonPanelLeave(first);
  EXPECT_FALSE(bar->CloseTimer()->Enabled()) << "only the open button's leaving counts";
  bar->ButtonPanelLeave(second);
  // The tick is called directly instead of waiting out the 1000 milliseconds. It closes the panel,
  // clears the open button and stops the timer.
  bar->CloseTimerTick(bar->CloseTimer());
  EXPECT_FALSE(PanelOf(bar, 1)->Visible());
  EXPECT_EQ(bar->OpenButton(), nullptr);
  EXPECT_FALSE(bar->CloseTimer()->Enabled());
  // A second click closes; a move of the toolbar closes.
  second->Click();
  ASSERT_TRUE(PanelOf(bar, 1)->Visible());
  second->Click();
  EXPECT_FALSE(PanelOf(bar, 1)->Visible());
  EXPECT_FALSE(second->Down());
  second->Click();
  ASSERT_TRUE(PanelOf(bar, 1)->Visible());
  // The panel is placed on the screen beside its button, so it would be left behind when the
  // toolbar moves by 40; it closes instead.
  bar->SetDockPos(bar->DockPos() + 40);
  TestKit::ProcessMessages();
  EXPECT_FALSE(PanelOf(bar, 1)->Visible());
  EXPECT_EQ(bar->OpenButton(), nullptr);
}

TEST_F(DropDownPanelTest, APanelHangsByItsDockSideAndStaysOnTheScreen) {
  // This dock is made by hand because NewDock makes a TppDock97, and the test wants a TppDock
  // among the sides.
  TppDock* bottom = new TppDock(form_.get());
  bottom->SetPosition(ppdpBottom);
  bottom->SetParent(form_.get());
  TppDock97* left = NewDock(ppdpLeft);
  TppDock97* right = NewDock(ppdpRight);
  const struct {
    TppDock97* Dock;
    const char* Side;
  } docks[] = {{top_, "top"}, {bottom, "bottom"}, {left, "left"}, {right, "right"}};
  for (const auto& d : docks) {
    SCOPED_TRACE(d.Side);
    TppToolbar* bar = Toolbar(d.Dock, 1);
    TppToolbarButton* button = ButtonOf(bar, 0);
    TppDropDownPanel* panel = PanelOf(bar, 0);
    button->Click();
    ASSERT_TRUE(panel->Visible());
    const TPoint b = ScreenTopLeft(button);
    // The panel opens away from the dock's edge of the form with one pixel between it and the
    // button. The top dock's case, below the button, is the default, and the lines after it
    // replace it for the other three sides.
    TPoint expected = {b.X, b.Y + button->Height() + 1};
    if (d.Dock == bottom) expected = {b.X, b.Y - panel->Height() - 1};
    if (d.Dock == left) expected = {b.X + button->Width() + 1, b.Y};
    if (d.Dock == right) expected = {b.X - panel->Width() - 1, b.Y};
    EXPECT_EQ(ScreenTopLeft(panel).X, expected.X);
    EXPECT_EQ(ScreenTopLeft(panel).Y, expected.Y);
    // The second click closes the panel, so no open panel is carried into the next side.
    button->Click();
  }
  // A floating toolbar near the bottom right corner of the screen: the panel opens above and to
  // the left of its button.
  TppToolbar* bar = Toolbar(top_, 1);
  bar->SetDockedTo(nullptr);
  // The bar starts 40 pixels from the right and bottom edges. A panel of 80 by 60 fits neither
  // below nor to the right of the button, so both directions have to turn round.
  bar->SetBounds(Screen->Width() - 40, Screen->Height() - 40, bar->Width(), bar->Height());
  TestKit::ProcessMessages();
  TppToolbarButton* button = ButtonOf(bar, 0);
  TppDropDownPanel* panel = PanelOf(bar, 0);
  button->Click();
  const TPoint b = ScreenTopLeft(button);
  EXPECT_EQ(ScreenTopLeft(panel).X, b.X - panel->Width() - 1);
  EXPECT_EQ(ScreenTopLeft(panel).Y, b.Y - panel->Height() - 1);
  // Turning upwards must not push the panel off the top of the screen either.
  EXPECT_GE(ScreenTopLeft(panel).Y, 0);
}

// The tear-off itself (the copy following the pointer) needs a real pointer: see xtests/.
TEST_F(DropDownPanelTest, TheTearOffStripMovesTheControlsAndTheCopyClonesThemIntoAWindowThatNeverDocks) {
  auto* panel = new TppDropDownPanel(form_.get());
  panel->SetBounds(0, 0, 120, 60);
  auto* sb = new TSpeedButton(form_.get());
  sb->SetName("Red");
  sb->SetCaption("Red");
  sb->SetParent(panel);
  sb->SetBounds(3, 4, 40, 20);
  panel->SetTearOff(true);
  // The strip takes 10 pixels at the top: the button moves from 4 to 14 and the panel grows from
  // 60 to 70, so the room below the controls stays the same.
  EXPECT_EQ(sb->Top(), 14);
  EXPECT_EQ(panel->Height(), 70);
  // The strip's rectangle keeps 3 pixels from the left, top and right edges, so in a width of 120
  // it runs from 3 to 117, and it is 5 high.
  EXPECT_EQ(panel->TearOffRect(), (TRect{3, 3, 117, 8}));
  // Switching the strip off must undo the shift exactly, or controls would creep down each time
  // the property is toggled.
  panel->SetTearOff(false);
  EXPECT_EQ(sb->Top(), 4);
  panel->SetTearOff(true);
  struct Counter : TObject {
    int Created = 0;
    void Made(TObject*) { ++Created; }
  } counter;
  panel->OnToolWindowCreated = TNotifyEvent(&counter, &Counter::Made);
  panel->CreateToolWindow();
  TppToolWindow97* window = panel->ToolWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(counter.Created, 1);
  EXPECT_FALSE(window->Visible());
  // An empty set of dock sides is what keeps the torn-off window floating.
  EXPECT_TRUE(window->DockableTo().Empty());
  EXPECT_FALSE(window->Resizable());
  EXPECT_EQ(window->ClientWidth(), panel->ClientWidth());
  // The window has no strip, so it needs 10 pixels less than the panel: 60 instead of 70.
  EXPECT_EQ(window->ClientHeight(), panel->ClientHeight() - 10);
  EXPECT_EQ(sb->Name(), "Red") << "the source keeps its name";
  ASSERT_EQ(window->ControlCount(), 1);
  auto* copy = dynamic_cast<TSpeedButton*>(window->Controls(0));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Caption(), "Red");
  // The copy gets a new name made from its class, without the leading T and with a number, while
  // its caption is carried over.
  EXPECT_EQ(copy->Name(), "SpeedButton1");
  // The copy moves up by 8, not by the full 10 of the strip: from 14 to 6.
  EXPECT_EQ(copy->Top(), sb->Top() - 8);
  // The window owns the copies, so freeing it frees them too, and the panel's own controls are not
  // touched.
  EXPECT_EQ(copy->Owner(), window);
  panel->FreeToolWindow();
  EXPECT_EQ(panel->ToolWindow(), nullptr);
}

// The copy takes the classes from the controls it copies: a panel of a class nobody registered,
// holding a button of another such class that it owns, is copied whole, and the class registry is
// left as it was.
TEST_F(DropDownPanelTest, TheCopyTakesControlsOfUnregisteredClassesAndRegistersNone) {
  auto* panel = new TppDropDownPanel(form_.get());
  panel->SetBounds(0, 0, 120, 60);
  auto* box = new TUnlistedPanel(form_.get());
  box->SetName("Box");
  box->SetParent(panel);
  box->SetBounds(3, 4, 80, 40);
  // The button is owned by the box and not by the form, so the copy has to reproduce ownership as
  // well as parentage; the check of innerCopy's owner below depends on this.
  auto* inner = new TUnlistedButton(box);
  inner->SetName("Inner");
  inner->SetCaption("Blue");
  inner->SetParent(box);
  inner->SetBounds(2, 2, 30, 20);
  panel->SetTearOff(true);
  // The test means something only if neither class is registered beforehand, so this is asserted
  // before the copy is made.
  ASSERT_EQ(GetClass("TUnlistedPanel"), nullptr);
  ASSERT_EQ(GetClass("TUnlistedButton"), nullptr);
  panel->CreateToolWindow();
  TppToolWindow97* window = panel->ToolWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(window->ControlCount(), 1);
  auto* copy = dynamic_cast<TUnlistedPanel*>(window->Controls(0));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Name(), "UnlistedPanel1");
  ASSERT_EQ(copy->ControlCount(), 1);
  auto* innerCopy = dynamic_cast<TUnlistedButton*>(copy->Controls(0));
  ASSERT_NE(innerCopy, nullptr);
  EXPECT_EQ(innerCopy->Caption(), "Blue");
  EXPECT_EQ(innerCopy->Owner(), copy);
  // The registry is asked again after the copy, since a class registered just for copying and left
  // there would change later lookups by name.
  EXPECT_EQ(GetClass("TUnlistedPanel"), nullptr) << "a copy registers no class";
  EXPECT_EQ(GetClass("TUnlistedButton"), nullptr);
  panel->FreeToolWindow();
}

TEST_F(DropDownPanelTest, AFreedPanelIsForgottenByTheHintTimers) {
  auto* panel = new TppDropDownPanel(form_.get());
  panel->TearOffHint = "Drag to make this menu float";
  TppHintTimer* show = ppTearOffHintTimer(ppsShow);
  EXPECT_EQ(show->Interval(), 1000u);
  EXPECT_EQ(ppTearOffHintTimer(ppsHide)->Interval(), 100u);
  // The timer is left pointing at the panel and running, which is the state in which a freed panel
  // could still be reached by a tick.
  show->SetPanel(panel);
  show->SetEnabled(true);
  delete panel;
  // Deleting the panel must clear the timer's reference, because the timer outlives the panel.
  EXPECT_EQ(show->Panel(), nullptr);
  show->Tick();
  EXPECT_FALSE(show->Enabled()) << "a tick without a panel stops the timer";
}

// ---- the dock's splitter ----

class DockSplitterTest : public DockFormTest {
 protected:
  void SetUp() override {
    MakeForm();
    form_->SetBounds(100, 100, 500, 400);
  }
  // Makes a TppDock on one side and calls Loaded by hand, as after reading from a stream, since
  // these docks are built in code.
  TppDock* Dock(TppDockPosition position) {
    auto* dock = new TppDock(form_.get());
    dock->SetPosition(position);
    dock->SetParent(form_.get());
    dock->Loaded();
    return dock;
  }
};

TEST_F(DockSplitterTest, ASideDockWithAToolWindowHasATwoPixelSplitterThatWidensIt) {
  TppDock* left = Dock(ppdpLeft);
  TppDock* right = Dock(ppdpRight);
  ShowForm();
  // An empty dock has no splitter; one appears only once a tool window is docked.
  EXPECT_EQ(left->Splitter(), nullptr);
  auto* toolbar = new TppToolbar(form_.get());
  auto* button = new TppToolbarButton(form_.get());
  button->SetParent(toolbar);
  button->SetBounds(0, 0, 23, 22);
  toolbar->Relayout();
  toolbar->SetDockedTo(left);
  TestKit::ProcessMessages();
  EXPECT_EQ(left->Splitter(), nullptr) << "a toolbar is no tool window";
  auto* window = new TppToolWindow(form_.get());
  // The window is made 100 wide inside, so that it has a width of its own to compare when the dock
  // is widened.
  window->SetClientWidth(100);
  window->SetDockRow(5);  // a row of its own, after the toolbar's
  window->SetDockedTo(left);
  auto* other = new TppToolWindow(form_.get());
  other->SetDockedTo(right);
  TestKit::ProcessMessages();
  ASSERT_NE(left->Splitter(), nullptr);
  EXPECT_EQ(left->Splitter()->Width(), 2);
  // The splitter lies on the dock's inner side: it begins where the left dock ends, and on the
  // right it ends where the dock begins.
  EXPECT_EQ(left->Splitter()->Left(), left->Left() + left->Width());
  ASSERT_NE(right->Splitter(), nullptr);
  EXPECT_EQ(right->Splitter()->Align(), alRight);
  EXPECT_EQ(right->Splitter()->Left() + right->Splitter()->Width(), right->Left());
  // The splitter's drag: the dock 30 wider, its tool window with it, the toolbar not.
  const Integer windowWidth = window->Width(), toolbarWidth = toolbar->Width();
  // Setting the dock's width stands in for the drag. The dock hands the extra 30 pixels to the
  // tool window when it is arranged, and the toolbar in the other row keeps its size.
  left->SetWidth(left->Width() + 30);
  TestKit::ProcessMessages();
  EXPECT_EQ(window->Width(), windowWidth + 30);
  EXPECT_EQ(toolbar->Width(), toolbarWidth);
  // The last tool window gone, the splitter goes.
  other->SetDockedTo(nullptr);
  delete other;
  TestKit::ProcessMessages();
  EXPECT_EQ(right->Splitter(), nullptr);
}

TEST(ToolWindow, DocksOnlyAtTheSidesAndPassesHelpRequestsOn) {
  std::unique_ptr<TForm> form(NewForm<TForm>(nullptr));
  // The form owns the window, so the reference stays valid until the form goes at the end of the
  // test.
  TppToolWindow& window = *new TppToolWindow(form.get());
  EXPECT_EQ(window.DockableTo(), (TppDockableTo{ppdpLeft, ppdpRight}));
  struct Help : TObject {
    TObject* View = nullptr;
    void Answer(TObject* aView, String& aHelpFile, bool& aCallHelp, String& aKeyword) {
      View = aView;
      EXPECT_TRUE(aCallHelp);
      // The handler answers through its reference parameters. The keyword is added to and not
      // replaced, which shows that the caller's text reaches the handler as well as coming back.
      aHelpFile = "designer.hlp", aCallHelp = false, aKeyword += " tree";
    }
  } help;
  String file, keyword = "data";
  bool callHelp = true;
  window.DoContentEvent(&window, file, callHelp, keyword);
  // With no handler set, the call must simply return. The later result of "data tree" also shows
  // that this first call left the keyword alone.
  EXPECT_EQ(help.View, nullptr) << "nothing without a handler";
  window.OnContentEvent = TppContentEvent(&help, &Help::Answer);
  window.DoContentEvent(&window, file, callHelp, keyword);
  EXPECT_EQ(help.View, &window);
  EXPECT_EQ(file, "designer.hlp");
  EXPECT_FALSE(callHelp);
  EXPECT_EQ(keyword, "data tree");
}

}  // namespace
