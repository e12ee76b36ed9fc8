// Moving toolbars offscreen: the drag loop reads moves, keys and buttons queued before it starts
// (the capture window's client coordinates), so each case lays out its whole drag first. A
// toolbar of three 23 x 22 buttons: docked at the top 82 x 26 outside (grip 9, border 2), at the
// left 27 x 79, floating its 77 x 25 client in the floating frame.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/gui/Application.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/Form.h"
#include "platform/gui/GraphicsObjects.h"
#include "platform/gui/Messages.h"
#include "platform/gui/Screen.h"
#include "platform/gui/TestKit.h"
#include "report/designer/docks/DragOutline.h"
#include "report/designer/docks/Toolbar97.h"
#include "report/designer/tests/DockFormTest.h"

namespace {

TPoint Plus(TPoint a, TPoint b) { return Point(a.X + b.X, a.Y + b.Y); }

class ToolWindowMoveTest : public DockFormTest {
 protected:
  void SetUp() override {
    MakeForm();
    form_->SetBounds(100, 100, 500, 400);
    top_ = NewDock(ppdpTop);
    left_ = NewDock(ppdpLeft);
    right_ = NewDock(ppdpRight);
    ShowForm();
  }
  void TearDown() override {
    form_.reset();
    ResetScreenSizeForTest();
    DockFormTest::TearDown();
  }
  TppToolbar97* Toolbar(TppDock97* dock, Integer row = 0, Integer pos = 0) {
    auto* bar = new TppToolbar97(form_.get());
    for (int i = 0; i < 3; ++i) {
      auto* b = new TSpeedButton(form_.get());
      b->SetParent(bar);
      b->SetBounds(0, 0, 23, 22);
    }
    bar->SetFloatPosition(300, 150);
    bar->SetDockRow(row);
    bar->SetDockPos(pos);
    bar->SetDockedTo(dock);
    TestKit::ProcessMessages();
    return bar;
  }
  static TPoint Origin(TWinControl* c) { return c->ClientToScreen(Point(0, 0)); }
  // Queues the moves (screen points), the extra messages and the release, then presses at the
  // client point From.
  static void Drag(TppCustomToolWindow97* w, TPoint From, const std::vector<TPoint>& To,
                   const std::vector<TMsg>& Before = {}, const std::vector<TMsg>& After = {}, bool Release = true) {
    const HWND wnd = w->Handle();
    for (const TMsg& m : Before) PostMessage(wnd, m.message, m.wParam, m.lParam);
    for (TPoint p : To) {
      const TPoint c = w->ScreenToClient(p);
      PostMessage(wnd, WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(c.X, c.Y));
    }
    for (const TMsg& m : After) PostMessage(wnd, m.message, m.wParam, m.lParam);
    if (Release) PostMessage(wnd, WM_LBUTTONUP, 0, 0);
    w->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(From.X, From.Y));
    TestKit::ProcessMessages();
  }
  static TMsg Key(Cardinal message, WPARAM key) {
    TMsg m{};
    m.message = message;
    m.wParam = key;
    return m;
  }
  TppDock97* left_ = nullptr;
  TppDock97* right_ = nullptr;
};

// Grabbed on the grip at client (-5, 10): 6 and 12 into the 82 x 26 window (reference 81 x 25).
constexpr Integer kGripX = -5, kGripY = 10;

TEST_F(ToolWindowMoveTest, DraggedByTheGripOverTheLeftDockItDocksThereUpright) {
  TppToolbar97* bar = Toolbar(top_);
  ASSERT_EQ(bar->BoundsRect().Width(), 82);
  const TPoint dock = Origin(left_);
  // Over the empty left dock: the vertical window is 27 x 79, its top 78 * 12 / 25 = 37.44,
  // so 37 above the cursor, and its left 26 * 6 / 81 = 1.93, so 2 left of it.
  Drag(bar, Point(kGripX, kGripY), {Point(300, 300), Point(dock.X, dock.Y + 100)});
  EXPECT_EQ(bar->DockedTo(), left_);
  EXPECT_EQ(bar->DockRow(), 0);
  EXPECT_EQ(bar->DockPos(), 63);
  EXPECT_EQ(bar->ClientRect(), Rect(0, 0, 23, 66));
  EXPECT_EQ(bar->BoundsRect(), Rect(0, 63, 27, 63 + 79));
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ToolWindowMoveTest, ReleasedOverTheFormItFloatsWhereTheGrabPointPutsIt) {
  TppToolbar97* bar = Toolbar(top_);
  const TPoint outer = ppAddFloatingFrame(Point(77, 25), true);
  Drag(bar, Point(kGripX, kGripY), {Point(320, 310)});
  EXPECT_EQ(bar->DockedTo(), nullptr);
  const Integer left = 320 - MulDiv(outer.X - 1, 6, 81), top = 310 - MulDiv(outer.Y - 1, 12, 25);
  EXPECT_EQ(bar->BoundsRect(), Rect(left, top, left + outer.X, top + outer.Y));
  EXPECT_EQ(bar->FloatLeft(), left);
  EXPECT_EQ(bar->FloatTop(), top);
  EXPECT_EQ(bar->ClientRect(), Rect(0, 0, 77, 25));
}

TEST_F(ToolWindowMoveTest, CtrlKeepsItFromDockingAndSwitchesAtOnce) {
  TppToolbar97* bar = Toolbar(top_);
  const TPoint overLeft = Plus(Origin(left_), Point(0, 100));
  Drag(bar, Point(kGripX, kGripY), {overLeft}, {}, {Key(WM_KEYDOWN, VK_CONTROL)});
  EXPECT_EQ(bar->DockedTo(), nullptr) << "Ctrl pressed over the dock";
  bar->SetDockedTo(top_);
  TestKit::ProcessMessages();
  Drag(bar, Point(kGripX, kGripY), {overLeft}, {Key(WM_KEYDOWN, VK_CONTROL)}, {Key(WM_KEYUP, VK_CONTROL)});
  EXPECT_EQ(bar->DockedTo(), left_) << "Ctrl released over the dock";
}

TEST_F(ToolWindowMoveTest, EscapeASecondPressOrADoubleClickCancelsWithoutMoving) {
  TppToolbar97* bar = Toolbar(top_, 0, 40);
  const TRect before = bar->BoundsRect();
  for (const TMsg& ending : {Key(WM_KEYDOWN, VK_ESCAPE), Key(WM_LBUTTONDOWN, 0), Key(WM_LBUTTONDBLCLK, 0)}) {
    Drag(bar, Point(kGripX, kGripY), {Point(320, 310)}, {}, {ending}, false);
    EXPECT_EQ(bar->DockedTo(), top_) << ending.message;
    EXPECT_EQ(bar->BoundsRect(), before) << ending.message;
    EXPECT_EQ(GetCapture(), nullptr);
  }
}

TEST_F(ToolWindowMoveTest, ARightDockWinsOverALeftOneThatAlsoTakesTheCursor) {
  TppToolbar97* bar = Toolbar(top_);
  form_->SetBounds(100, 100, 24, 400);
  TestKit::ProcessMessages();
  const TPoint l = Origin(left_), r = Origin(right_);
  // Both empty side docks catch the cursor 31 left of them to 2 right of them.
  ASSERT_LE(r.X - l.X, 31) << "the form is too wide for both docks to take the cursor";
  Drag(bar, Point(kGripX, kGripY), {Point(l.X, l.Y + 100)});
  EXPECT_EQ(bar->DockedTo(), right_);
}

TEST_F(ToolWindowMoveTest, DroppedAtARowBoundaryItOpensANewRowBetween) {
  TppToolbar97* first = Toolbar(top_, 0, 0);
  TppToolbar97* second = Toolbar(top_, 1, 0);
  TppToolbar97* bar = Toolbar(left_);
  ASSERT_EQ(top_->ClientHeight(), 52);
  // Grabbed on its grip at (5, -5) of the vertical window's client (7 and 6 into 27 x 79,
  // reference 26 x 78): over the top dock it is 82 x 26 with its top MulDiv(25, 6, 78) = 2
  // above the cursor, so a cursor 13 - 2 = 11 above the boundary at 26 puts its middle there.
  const TPoint dock = Origin(top_);
  Drag(bar, Point(5, -5), {Point(dock.X + 200, dock.Y + 26 - 11)});
  ASSERT_EQ(bar->DockedTo(), top_);
  EXPECT_EQ(first->DockRow(), 0);
  EXPECT_EQ(bar->DockRow(), 1);
  EXPECT_EQ(second->DockRow(), 2);
  EXPECT_EQ(top_->ClientHeight(), 78);
}

TEST_F(ToolWindowMoveTest, AFloatingWindowDraggedToTheWorkAreasEdgesStaysWhollyInside) {
  SetScreenSizeForTest(1024, 768, Rect(0, 0, 1024, 728));
  TppToolbar97* bar = Toolbar(nullptr);
  const TPoint f = ppFrameSize(true);
  const Integer caption = ppSmallCaptionHeight();
  // Grabbed on the caption's first row: one pixel below the top frame. Below the bottom edge
  // the window rests on it; past the right edge and the top it rests on them.
  struct Case {
    TPoint to;
    const char* where;
  };
  for (const Case& c : {Case{Point(500, 760), "below"}, Case{Point(1100, 300), "right"},
                        Case{Point(1020, 2), "top right"}, Case{Point(-50, 400), "left"}}) {
    SCOPED_TRACE(c.where);
    Drag(bar, Point(10, 1 - caption), {c.to});
    EXPECT_EQ(bar->DockedTo(), nullptr);
    const TRect r = bar->BoundsRect();
    EXPECT_GE(r.Left, 0);
    EXPECT_GE(r.Top, 0);
    EXPECT_LE(r.Right, 1024);
    EXPECT_LE(r.Bottom, 728);
  }
  Drag(bar, Point(10, 1 - caption), {Point(500, 760)});
  EXPECT_EQ(bar->Top() + bar->Height(), 728);
  EXPECT_EQ(bar->Left(), 500 - MulDiv(bar->Width() - 1, 10 + f.X, bar->Width() - 1));
}

TEST_F(ToolWindowMoveTest, ADoubleClickFloatsADockedToolbarAndDocksAFloatingOneToItsDefaultDock) {
  TppToolbar97* bar = Toolbar(top_);
  bar->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MakeLParam(kGripX, kGripY));
  TestKit::ProcessMessages();
  EXPECT_EQ(bar->DockedTo(), nullptr);
  EXPECT_EQ(Point(bar->Left(), bar->Top()), Point(300, 150)) << "at its last floating place";
  // Docking made the top dock its default dock.
  bar->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MakeLParam(10, -5));
  TestKit::ProcessMessages();
  EXPECT_EQ(bar->DockedTo(), top_);

  TppToolbar97* loose = Toolbar(nullptr);
  ASSERT_EQ(loose->DefaultDock(), nullptr);
  loose->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MakeLParam(10, -5));
  TestKit::ProcessMessages();
  EXPECT_EQ(loose->DockedTo(), nullptr);
}

TEST_F(ToolWindowMoveTest, APressOnAButtonOrInADockWithoutDraggingStartsNoDrag) {
  TppToolbar97* bar = Toolbar(top_, 0, 40);
  const TRect before = bar->BoundsRect();
  // On the first button: the button takes it; the queued move and release must not move the bar.
  const TPoint c = bar->ScreenToClient(Point(320, 310));
  PostMessage(bar->Handle(), WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(c.X, c.Y));
  PostMessage(bar->Handle(), WM_LBUTTONUP, 0, 0);
  bar->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 5));
  TestKit::ProcessMessages();
  EXPECT_EQ(bar->BoundsRect(), before);
  top_->SetAllowDrag(false);
  TestKit::ProcessMessages();
  Drag(bar, Point(-1, 5), {Point(320, 310)});
  EXPECT_EQ(bar->DockedTo(), top_);
}

TEST_F(ToolWindowMoveTest, AFloatingToolbarIsDraggedByASeparator) {
  TppToolbar97* bar = Toolbar(nullptr);
  auto* sep = new TppToolbarSep97(form_.get());
  sep->SetParent(bar);
  bar->Relayout();
  TestKit::ProcessMessages();
  const TPoint from = Point(sep->Left() + 2, sep->Top() + 5);
  const TPoint at = bar->ClientToScreen(from);
  const TPoint c = bar->ScreenToClient(Plus(at, Point(40, 30)));
  PostMessage(bar->Handle(), WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(c.X, c.Y));
  PostMessage(bar->Handle(), WM_LBUTTONUP, 0, 0);
  const TPoint start = Point(bar->Left(), bar->Top());
  sep->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(2, 5));
  TestKit::ProcessMessages();
  EXPECT_EQ(Point(bar->Left(), bar->Top()), Plus(start, Point(40, 30)));
}

}  // namespace
