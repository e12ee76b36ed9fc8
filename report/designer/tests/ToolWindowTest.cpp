// The tool-window base on a form offscreen: docking and floating with their events, keeping a
// floating window on the work area, the frames it keeps docked and floating, their hit codes and
// their pixels (grip bars, caption colours), and a dock's background and bound lines.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QWidget>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/Application.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Form.h"
#include "platform/gui/Screen.h"
#include "platform/gui/TestKit.h"
#include "report/designer/docks/Dock97.h"
#include "report/designer/tests/BenchToolWindow.h"
#include "report/designer/tests/DockFormTest.h"

namespace {

// One list takes all the events, so a test can compare their order as well as their number. The
// windows hold pointers to this object, so it has to outlive them.
struct EventLog : TObject {
  std::vector<std::string> Lines;
  void Changing(TObject*) { Lines.push_back("changing"); }
  void Changed(TObject*) { Lines.push_back("changed"); }
  void Visible(TObject*) { Lines.push_back("visible"); }
  void Recreating(TObject*) { Lines.push_back("recreating"); }
  void Recreated(TObject*) { Lines.push_back("recreated"); }
};

// A window that sizes like a toolbar: by its edges only.
class TEdgeSizedWindow : public TBenchToolWindow {
  KOVAR_CLASS(TEdgeSizedWindow, TBenchToolWindow)
  using TBenchToolWindow::TBenchToolWindow;
  // Without free sizing the corners give no diagonal hit codes; the hit test below relies on this.
  void GetSizingOptions(bool& FreeSizing, bool& ClipCursor) override { FreeSizing = false, ClipCursor = true; }
};

// A QRgb carries red in its high colour byte and a TColor in its low one, so the bytes are
// swapped: pure red comes out as 255 and yellow as 65535. Compare the result with ColorToRGB, as
// system colours are indexes and not colour values.
TColor PixelColour(const QImage& image, Integer x, Integer y) {
  const QRgb rgb = image.pixel(x, y);
  return static_cast<TColor>(qRed(rgb) | qGreen(rgb) << 8 | qBlue(rgb) << 16);
}

class ToolWindowTest : public DockFormTest {
 protected:
  void SetUp() override {
    MakeForm();
    form_->SetBounds(100, 100, 500, 400);
    top_ = NewDock(ppdpTop);
    left_ = NewDock(ppdpLeft);
    ShowForm();
  }
  // The form goes first, while the log its windows report to and the screen size the test chose
  // are still in place.
  void TearDown() override {
    form_.reset();
    ResetScreenSizeForTest();
    DockFormTest::TearDown();
  }
  template <typename T = TBenchToolWindow>
  T* Floating(Integer x, Integer y, Integer along = 100, Integer across = 60) {
    auto* w = new T(form_.get(), along, across);
    w->SetBounds(x, y, w->Width(), w->Height());
    TestKit::ProcessMessages();
    return w;
  }
  // Call this once the window is in its starting place; otherwise the events of the setup end up
  // in the log too.
  void Listen(TppCustomToolWindow97* w) {
    w->OnDockChanging = TNotifyEvent(&log_, &EventLog::Changing);
    w->OnDockChanged = TNotifyEvent(&log_, &EventLog::Changed);
    w->OnVisibleChanged = TNotifyEvent(&log_, &EventLog::Visible);
    w->OnRecreating = TNotifyEvent(&log_, &EventLog::Recreating);
    w->OnRecreated = TNotifyEvent(&log_, &EventLog::Recreated);
  }
  // A floating window's TFloatParent is a component of the form, so counting them shows whether
  // docking removed the old one.
  int FloatParents() const {
    int count = 0;
    for (int i = 0; i < form_->ComponentCount(); ++i) count += dynamic_cast<TFloatParent*>(form_->Components(i)) ? 1 : 0;
    return count;
  }
  // X and y count from the window's outer corner, frame included, while WM_NCHITTEST takes screen
  // coordinates, so the window's position is added. EXPECT is used because an ASSERT can't return
  // from a function that yields a value.
  LRESULT HitAt(TppCustomToolWindow97* w, Integer x, Integer y) {
    TRect window;
    EXPECT_TRUE(GetWindowRect(w->Handle(), window));
    return w->Perform(WM_NCHITTEST, 0, MakeLParam(window.Left + x, window.Top + y));
  }
  // The picture takes in the frame, so pixel (0, 0) is the outer corner and client pixels start at
  // the insets. It is a snapshot: take a new one after each change.
  QImage WindowPicture(TWinControl* w) {
    w->Repaint();
    TestKit::ProcessMessages();
    return w->Widget()->grab().toImage();
  }
  TppDock97* left_ = nullptr;
  EventLog log_;
};

TEST_F(ToolWindowTest, DockingAVisibleWindowFiresTheDockEventsAroundOneParentChangeAndNoVisibleChange) {
  TBenchToolWindow* w = Floating(300, 200);
  EXPECT_FALSE(w->Docked());
  EXPECT_TRUE(w->Floats());
  EXPECT_EQ(FloatParents(), 1);
  EXPECT_EQ(w->FloatLeft(), 300);
  Listen(w);
  w->SetDockedTo(top_);
  // The parent change lies between the two dock events. No "visible" appears although the window
  // handle is made anew on the way.
  EXPECT_EQ(log_.Lines, (std::vector<std::string>{"changing", "recreating", "recreated", "changed"}));
  EXPECT_TRUE(w->Docked());
  EXPECT_TRUE(w->Visible());
  EXPECT_EQ(w->Parent(), top_);
  EXPECT_EQ(w->DefaultDock(), top_);
  EXPECT_EQ(FloatParents(), 0);
  // Docked at the top the frame is 11 on the left (grip 9, border 2) and 2 elsewhere: 100 + 11 + 2
  // = 113 by 60 + 2 + 2 = 64.
  EXPECT_EQ(w->BoundsRect(), Rect(0, 0, 113, 64));
  EXPECT_EQ(w->FloatLeft(), 300);

  log_.Lines.clear();
  w->SetDockedTo(nullptr);
  EXPECT_EQ(log_.Lines, (std::vector<std::string>{"changing", "recreating", "recreated", "changed"}));
  // The floating place was kept while docked, and the size is the floating one again: 300 + 108 =
  // 408 and 200 + 83 = 283.
  EXPECT_EQ(w->BoundsRect(), Rect(300, 200, 408, 283));
  EXPECT_TRUE(w->Floats());
  EXPECT_EQ(top_->Height(), 0);
  EXPECT_EQ(w->DefaultDock(), top_);
}

TEST_F(ToolWindowTest, AWindowFloatedOffTheWorkAreaIsMovedBackInAndOneOverlappingItStays) {
  SetScreenSizeForTest(1024, 768, Rect(0, 0, 1024, 728));
  struct Case {
    const char* what;
    TRect before;
    TPoint after;
  };
  // A window wholly outside is moved just far enough to fit, so 108 x 83 ends at (916, 645). One
  // that still overlaps keeps its place although part of it hangs out. If it is larger than the
  // area, the left and top edges win, giving (0, 0).
  const Case cases[] = {
      {"beyond the right and bottom", Rect(3000, 3000, 3108, 3083), {1024 - 108, 728 - 83}},
      {"before the left and top", Rect(-500, -400, -392, -317), {0, 0}},
      {"overlapping the area", Rect(1000, 700, 1108, 783), {1000, 700}},
      {"larger than the area", Rect(3000, 3000, 5000, 4000), {0, 0}},
  };
  TBenchToolWindow* w = Floating(10, 10);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The window derives its outer size from its client, so the client is set to the case's size
    // less the floating frame: 4 + 4 across and 19 + 4 down.
    w->ClientAlong = c.before.Width() - 8;
    w->CrossHorz = c.before.Height() - 23;
    w->SetBounds(c.before.Left, c.before.Top, c.before.Width(), c.before.Height());
    w->MoveOnScreen(true);
    EXPECT_EQ(Point(w->Left(), w->Top()), c.after);
    EXPECT_EQ(Point(w->FloatLeft(), w->FloatTop()), c.after);
  }
  // Floated again from a dock at a place off the area: pulled in at once.
  w->ClientAlong = 100, w->CrossHorz = 60;
  w->SetBounds(10, 10, 108, 83);
  w->SetDockedTo(top_);
  w->SetFloatPosition(3000, 3000);
  w->SetDockedTo(nullptr);
  EXPECT_LT(w->Left(), 1024);
  EXPECT_LT(w->Top(), 728);
}

TEST_F(ToolWindowTest, AHiddenDockedWindowLeavesTheArrangementAndComesBackWhenShown) {
  TBenchToolWindow* a = Floating(10, 10, 40, 22);
  TBenchToolWindow* b = Floating(10, 10, 40, 22);
  a->SetDockedTo(top_);
  b->SetDockRow(1);
  // The row is set before docking so that B arrives in a row of its own, and the dock is 26 + 26 =
  // 52 thick.
  b->SetDockedTo(top_);
  EXPECT_EQ(top_->Height(), 52);
  Listen(b);
  b->Hide();
  EXPECT_EQ(top_->DockList(), (std::vector<TppCustomToolWindow97*>{a}));
  EXPECT_EQ(top_->Height(), 26);
  b->Show();
  EXPECT_EQ(top_->DockList().size(), 2u);
  EXPECT_EQ(top_->Height(), 52);
  // Hiding and showing each report one visibility change and no dock event, since the window keeps
  // its dock all along. It also kept its row, as the height of 52 shows.
  EXPECT_EQ(log_.Lines, (std::vector<std::string>{"visible", "visible"}));
}

TEST_F(ToolWindowTest, TheFrameFollowsThePlaceAndTheDocksGripAtOnce) {
  TBenchToolWindow* w = Floating(300, 200);
  // The rectangle holds four thicknesses, not a position. The top 19 is the 4 pixel edge, the 14
  // pixel caption and one line beneath it.
  EXPECT_EQ(w->FrameInsets(), (TRect{4, 19, 4, 4}));
  EXPECT_EQ(w->ClientWidth(), 100);
  EXPECT_EQ(w->ClientHeight(), 60);
  // The button is a 14 pixel square at the right end of the caption, columns 90 to 103. The
  // caption stops at 90 to make room and runs on to 104 once the button is gone.
  EXPECT_EQ(w->CloseButtonRect(), Rect(108 - 4 - 14, 4, 108 - 4, 18));
  EXPECT_EQ(w->CaptionRect(), Rect(4, 4, 108 - 4 - 14, 18));
  w->SetCloseButton(false);
  EXPECT_EQ(w->CaptionRect(), Rect(4, 4, 104, 18));
  w->SetResizable(false);
  // A window that can't be resized has an edge one pixel thinner on each side, which also takes
  // the top from 19 to 18.
  EXPECT_EQ(w->FrameInsets(), (TRect{3, 18, 3, 3}));

  w->SetDockedTo(top_);
  EXPECT_EQ(w->FrameInsets(), (TRect{11, 2, 2, 2}));
  EXPECT_EQ(w->ClientRect(), Rect(0, 0, 100, 60));
  top_->SetAllowDrag(false);
  // Without dragging the dock shows no grip, so the left inset drops from 11 to the plain border
  // of 2. The frame must change at once, not at the next docking.
  EXPECT_EQ(w->FrameInsets(), (TRect{2, 2, 2, 2}));
  EXPECT_EQ(w->Width(), 104);
  w->SetDockedTo(left_);
  EXPECT_EQ(w->FrameInsets(), (TRect{2, 11, 2, 2}));
  // In a side dock the window turns: its length of 100 now runs downwards and the grip sits on
  // top. That gives 60 + 2 + 2 = 64 wide and 100 + 11 + 2 = 113 high.
  EXPECT_EQ(w->BoundsRect(), Rect(0, 0, 64, 113));
}

TEST_F(ToolWindowTest, HitCodesOfAFloatingWindowAndADockedOne) {
  TBenchToolWindow* free = Floating(300, 200);
  auto* edges = Floating<TEdgeSizedWindow>(100, 300);
  TBenchToolWindow* fixed = Floating(600, 200);
  fixed->SetResizable(false);
  const Integer W = 108, H = 83;
  struct Case {
    TppCustomToolWindow97* window;
    Integer x, y;
    LRESULT code;
  };
  // A corner reaches 18 pixels along both edges: 17 still gives the corner and 18 the side, and
  // from the right W - 18 gives the corner and W - 19 the side. The right edge answers from W - 5
  // = 103, the last client column. The caption reports HTCLIENT, so a press there arrives as a
  // client press. Sized by edges only, a corner counts as top or bottom; a fixed frame answers
  // HTNOWHERE.
  const Case cases[] = {
      {free, 10, 8, HTCLIENT},          {free, W - 10, 8, HTCLOSE},        {free, 50, 40, HTCLIENT},
      {free, 1, 40, HTLEFT},            {free, W - 2, 40, HTRIGHT},        {free, W - 5, 40, HTRIGHT},
      {free, 50, 1, HTTOP},             {free, 50, H - 1, HTBOTTOM},       {free, 17, 1, HTTOPLEFT},
      {free, 18, 1, HTTOP},             {free, 1, 17, HTTOPLEFT},          {free, 1, 18, HTLEFT},
      {free, W - 18, H - 1, HTBOTTOMRIGHT}, {free, W - 19, H - 1, HTBOTTOM}, {free, W - 1, 1, HTTOPRIGHT},
      {free, 1, H - 18, HTBOTTOMLEFT},  {free, 1, H - 19, HTLEFT},
      {edges, 1, 1, HTTOP},             {edges, 1, H - 1, HTBOTTOM},       {edges, 1, 40, HTLEFT},
      {edges, W - 1, 40, HTRIGHT},      {edges, W - 1, H - 1, HTBOTTOM},
      {fixed, 1, 40, HTNOWHERE},        {fixed, 50, H - 1, HTNOWHERE},     {fixed, 10, 8, HTCLIENT},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HitAt(c.window, c.x, c.y), c.code) << c.window->ClassName() << " at " << c.x << "," << c.y;
  free->SetCloseButton(false);
  EXPECT_EQ(HitAt(free, W - 10, 8), HTCLIENT);

  free->SetDockedTo(top_);
  TestKit::ProcessMessages();
  // The grip, the outer corner and the far border all count as client area once docked, so no edge
  // offers sizing.
  for (TPoint at : {Point(5, 10), Point(0, 0), Point(free->Width() - 1, 3)})
    EXPECT_EQ(HitAt(free, at.X, at.Y), HTCLIENT) << at.X << "," << at.Y;
}

TEST_F(ToolWindowTest, TheDockedFrameShowsTwoRaisedGripBars) {
  TBenchToolWindow* w = Floating(300, 200, 60, 22);
  w->SetDockedTo(top_);
  const QImage picture = WindowPicture(w);
  const TColor light = ColorToRGB(clBtnHighlight), dark = ColorToRGB(clBtnShadow), face = ColorToRGB(clBtnFace);
  const Integer last = 22 + 1;  // the bars' far end: the client's extent plus one
  // Each bar is three columns wide, 4 to 6 and 7 to 9: a light left column, a face-coloured middle
  // and a dark right one. The middle column is light in its first row and dark in its last, which
  // closes the raised shape. Row 12 samples the plain stretch between the ends.
  for (Integer start : {4, 7}) {
    SCOPED_TRACE(start);
    EXPECT_EQ(PixelColour(picture, start, 2), light);
    EXPECT_EQ(PixelColour(picture, start, 12), light);
    EXPECT_EQ(PixelColour(picture, start + 1, 2), light);
    EXPECT_EQ(PixelColour(picture, start + 1, 12), face);
    EXPECT_EQ(PixelColour(picture, start + 2, 12), dark);
    EXPECT_EQ(PixelColour(picture, start + 1, last), dark);
    EXPECT_EQ(PixelColour(picture, start, last), light);
  }
  // Columns 3 and 10 lie just outside the bars and must keep the face colour; 11 is where the
  // client starts.
  EXPECT_EQ(PixelColour(picture, 3, 12), face);
  EXPECT_EQ(PixelColour(picture, 10, 12), face);
  // The raised inner border.
  EXPECT_EQ(PixelColour(picture, 0, 12), light);
  EXPECT_EQ(PixelColour(picture, w->Width() - 1, 12), dark);
}

TEST_F(ToolWindowTest, TheFloatingCaptionIsDrawnActiveOrInactive) {
  TBenchToolWindow* w = Floating(300, 200);
  const TRect caption = w->CaptionRect();
  w->SetInactiveCaption(false);
  QImage picture = WindowPicture(w);
  EXPECT_EQ(PixelColour(picture, caption.Right - 2, caption.Top + 2), ColorToRGB(clActiveCaption));
  w->SetInactiveCaption(true);
  picture = WindowPicture(w);
  // The sample is pixel (88, 6), inside the caption and left of the close button, which starts at
  // column 90.
  EXPECT_EQ(PixelColour(picture, caption.Right - 2, caption.Top + 2), ColorToRGB(clInactiveCaption));
  // The frame: a raised outer edge, button face inside it, a button-face line under the caption.
  EXPECT_EQ(PixelColour(picture, 0, 40), ColorToRGB(cl3DLight));
  EXPECT_EQ(PixelColour(picture, 1, 40), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(PixelColour(picture, 3, 40), ColorToRGB(clBtnFace));
  EXPECT_EQ(PixelColour(picture, 30, 18), ColorToRGB(clBtnFace));
}

TEST_F(ToolWindowTest, ABackgroundTilesAcrossDockAndWindowWithoutASeam) {
  auto* bitmap = new TBitmap();
  std::unique_ptr<TBitmap> keep(bitmap);
  bitmap->SetSize(8, 8);
  for (Integer y = 0; y < 8; ++y)
    for (Integer x = 0; x < 8; ++x) bitmap->Canvas()->SetPixel(x, y, x == y || x == 0 ? clRed : clYellow);
  TBenchToolWindow* w = Floating(300, 200, 60, 22);
  // 37 is no multiple of 8, so tiles counted from the window's own corner would be 5 columns out
  // and show as a seam.
  w->SetDockPos(37);
  w->SetDockedTo(top_);
  top_->SetBackground(bitmap);
  TestKit::ProcessMessages();
  const QImage dock = WindowPicture(top_);
  const QImage window = WindowPicture(w);
  // Every pixel of the window's client area shows the tile at the same parent coordinates as the
  // dock would: the pattern depends on (x mod 8, y mod 8) from the dock's client origin.
  auto expected = [](Integer x, Integer y) { return ((x % 8) == (y % 8) || x % 8 == 0) ? clRed : clYellow; };
  const TRect insets = w->FrameInsets();
  // Steps of 3 and 5 share no factor with 8, so the samples meet all 64 places of the tile. The
  // client starts at (37 + 11, 2) = (48, 2) in the dock; client pixel (5, 3) is (53, 5) there,
  // both 5 modulo 8, so red.
  for (Integer y = 0; y < w->ClientHeight(); y += 3)
    for (Integer x = 0; x < w->ClientWidth(); x += 5) {
      const Integer px = w->Left() + insets.Left + x, py = w->Top() + insets.Top + y;
      ASSERT_EQ(PixelColour(window, insets.Left + x, insets.Top + y), ColorToRGB(expected(px, py))) << px << "," << py;
    }
  EXPECT_EQ(PixelColour(dock, 200, 5), ColorToRGB(expected(200, 5)));
  // Plain inside the window when the background stays on the dock.
  top_->SetBackgroundOnToolbars(false);
  const QImage plain = WindowPicture(w);
  // This client pixel is at x = 56 in the dock, a multiple of 8, and would be red if the tile were
  // still drawn.
  EXPECT_EQ(PixelColour(plain, insets.Left + 8, insets.Top + 8), ColorToRGB(clBtnFace));
  // Transparent: the lower-left pixel's colour (red) becomes the dock's colour.
  top_->SetBackgroundTransparent(true);
  top_->SetColor(clBlue);
  const QImage transparent = WindowPicture(top_);
  // Column 200 is a multiple of 8 and was red, so it takes the dock's colour; column 201 in row 0
  // is yellow in the tile and stays so. Both lie right of the window, which ends at 110.
  EXPECT_EQ(PixelColour(transparent, 200, 0), ColorToRGB(clBlue));
  EXPECT_EQ(PixelColour(transparent, 201, 0), ColorToRGB(clYellow));
}

TEST_F(ToolWindowTest, BoundLinesTakeOnePixelOnEachChosenSide) {
  TppDock97* bottom = new TppDock97(form_.get());
  bottom->SetPosition(ppdpBottom);
  bottom->SetParent(form_.get());
  bottom->SetFixAlign(true);
  TBenchToolWindow* w = Floating(300, 200, 60, 22);
  w->SetDockedTo(bottom);
  bottom->SetBoundLines(TppDockBoundLines{ppdbTop, ppdbBottom, ppdbLeft, ppdbRight});
  TestKit::ProcessMessages();
  EXPECT_EQ(bottom->FrameInsets(), (TRect{1, 1, 1, 1}));
  EXPECT_EQ(bottom->Height(), 26 + 2);
  // The dock grows upwards when the lines are added: its lower edge must stay on the form's.
  EXPECT_EQ(bottom->Top() + bottom->Height(), form_->ClientHeight());
  const QImage picture = WindowPicture(bottom);
  const Integer wd = bottom->Width(), ht = bottom->Height();
  // The top and left lines are dark and the bottom and right ones light, so the dock looks sunken.
  // Column 100 is past the window, which is 60 + 11 + 2 = 73 wide, so the dock itself is sampled.
  EXPECT_EQ(PixelColour(picture, 100, 0), ColorToRGB(clBtnShadow));
  EXPECT_EQ(PixelColour(picture, 0, 10), ColorToRGB(clBtnShadow));
  EXPECT_EQ(PixelColour(picture, 100, ht - 1), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(PixelColour(picture, wd - 1, 10), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(PixelColour(picture, 100, 1), ColorToRGB(clBtnFace));
}

TEST_F(ToolWindowTest, ANewWindowFloatsAtItsDesignPlaceOnTheScreenPulledIntoTheWorkArea) {
  SetScreenSizeForTest(1024, 768, Rect(0, 0, 1024, 728));
  struct Case {
    const char* what;
    TPoint design;
    TPoint expected;
  };
  const TPoint origin = form_->ClientToScreen(Point(0, 0));
  const Case cases[] = {
      {"inside the area", {30, 40}, {origin.X + 30, origin.Y + 40}},
      {"off the area", {2000, 2000}, {1024 - 108, 728 - 83}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* w = new TBenchToolWindow(form_.get(), 100, 60);
    // Plays a form being read from its stream: bounds set in this state are a design place in the
    // form's client coordinates. Loaded turns them into a screen place and pulls it into the work
    // area. The state is cleared before Loaded is called.
    w->SetComponentState(csLoading, true);
    w->SetBounds(c.design.X, c.design.Y, 108, 83);
    w->SetComponentState(csLoading, false);
    w->Loaded();
    EXPECT_EQ(Point(w->Left(), w->Top()), c.expected);
    EXPECT_EQ(Point(w->FloatLeft(), w->FloatTop()), c.expected);
    EXPECT_FALSE(w->LayoutPending());
  }
}

TEST_F(ToolWindowTest, AtDesignTimeAnEmptyDockIsNineThickWithADottedFrame) {
  auto* dock = new TppDock97(form_.get());
  dock->SetParent(form_.get());
  dock->SetDesigning(true);
  dock->Rearrange();
  // At run time an empty dock has no height at all, as the docking test shows; in design it keeps
  // 9 pixels so that it can be seen.
  EXPECT_EQ(dock->Height(), 9);
  const QImage picture = WindowPicture(dock);
  const TColor shadow = ColorToRGB(clBtnShadow);
  int dots = 0, gaps = 0;
  // Counts both colours over 20 pixels of the top edge. A solid line or a missing one would leave
  // one count at 0, and the test doesn't depend on which pixel the pattern starts with.
  for (Integer x = 10; x < 30; ++x) (PixelColour(picture, x, 0) == shadow ? dots : gaps)++;
  EXPECT_GT(dots, 5);
  EXPECT_GT(gaps, 5);
  EXPECT_EQ(PixelColour(picture, 50, 4), ColorToRGB(clBtnFace));
}

TEST_F(ToolWindowTest, SeveralRedrawRequestsOfADockedFrameQueueOneMessage) {
  TBenchToolWindow* w = Floating(300, 200, 60, 22);
  w->SetDockedTo(top_);
  // Docking may have queued such a message itself, so the queue is emptied before the three
  // requests are counted.
  TestKit::ProcessMessages();
  for (int i = 0; i < 3; ++i) w->InvalidateDockedFrame();
  int queued = 0;
  TMsg msg;
  while (PeekMessage(msg, w->Handle(), WM_PP_REDRAWDOCKEDFRAME, WM_PP_REDRAWDOCKEDFRAME, PM_REMOVE)) ++queued;
  EXPECT_EQ(queued, 1);
}

}  // namespace

struct CloseCounter : TObject {
  int Count = 0;
  void Closed(TObject*) { ++Count; }
};

// The press on the close button runs its loop over what is queued: the moves (client
// coordinates), keys that are swallowed, and the release that ends it.
TEST_F(ToolWindowTest, TheCloseButtonClosesOnlyWhenReleasedOnIt) {
  TBenchToolWindow* w = Floating(300, 200);
  CloseCounter closed;
  w->OnClose = TNotifyEvent(&closed, &CloseCounter::Closed);
  const TRect insets = w->NonClientInsets();
  const TRect button = w->CloseButtonRect();
  // The loop reads positions relative to the client area, but the button is in the frame. Its
  // middle (97, 11) lies above the client's top, so its y becomes negative.
  auto client = [&](TPoint windowPoint) {
    return MakeLParam(windowPoint.X - insets.Left, windowPoint.Y - insets.Top);
  };
  const LPARAM on = client(Point((button.Left + button.Right) / 2, (button.Top + button.Bottom) / 2));
  const LPARAM off = client(Point(20, 40));
  TRect window;
  ASSERT_TRUE(GetWindowRect(w->Handle(), window));
  // A non-client press carries screen coordinates, unlike the queued client messages above.
  const LPARAM pressAt = MakeLParam(window.Left + button.Left + 2, window.Top + button.Top + 2);

  // Pressed, moved off and released: nothing.
  PostMessage(w->Handle(), WM_MOUSEMOVE, MK_LBUTTON, off);
  PostMessage(w->Handle(), WM_LBUTTONUP, 0, off);
  w->Perform(WM_NCLBUTTONDOWN, HTCLOSE, pressAt);
  EXPECT_TRUE(w->Visible());
  EXPECT_EQ(closed.Count, 0);
  EXPECT_FALSE(w->CloseButtonDown());
  EXPECT_EQ(GetCapture(), nullptr);

  // Off and back on, Escape swallowed on the way: released on it, the window hides and says so.
  PostMessage(w->Handle(), WM_MOUSEMOVE, MK_LBUTTON, off);
  // Escape must not cancel the press: the button still closes the window when released on it.
  PostMessage(w->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
  PostMessage(w->Handle(), WM_MOUSEMOVE, MK_LBUTTON, on);
  PostMessage(w->Handle(), WM_LBUTTONUP, 0, on);
  w->Perform(WM_NCLBUTTONDOWN, HTCLOSE, pressAt);
  EXPECT_FALSE(w->Visible());
  EXPECT_EQ(closed.Count, 1);
  EXPECT_FALSE(w->CloseButtonDown());
  EXPECT_EQ(GetCapture(), nullptr);

  // A second press while it is held ends the loop without closing.
  w->SetVisible(true);
  PostMessage(w->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, on);
  PostMessage(w->Handle(), WM_LBUTTONUP, 0, on);
  w->Perform(WM_NCLBUTTONDOWN, HTCLOSE, pressAt);
  EXPECT_TRUE(w->Visible());
  EXPECT_EQ(closed.Count, 1);
  TestKit::ProcessMessages();
  EXPECT_TRUE(w->Visible()) << "the release left in the queue is an ordinary one";
}

// The hook on the application's window swallows the pending windows' message: a probe hooked
// before it hears that message only while no tool window is left.
TEST_F(ToolWindowTest, TheApplicationHookGoesWithTheLastToolWindowAndComesBackWithTheNext) {
  int heard = 0;
  // The probe is hooked before the first tool window exists, and returning false lets the message
  // go on to other hooks. Each send then tells whether the tool windows' hook is there: the count
  // grows just when nothing swallowed the message.
  const TWindowHookId probe = Application->HookMainWindow([&](TMessage& m) {
    heard += m.Msg == WM_PP_INITPENDING ? 1 : 0;
    return false;
  });
  auto send = [&] {
    // The message goes straight through the hooks and not through the queue, so the result is
    // known as soon as send returns.
    TMessage pending{WM_PP_INITPENDING, kPendingParam, static_cast<LPARAM>(kPendingParam), 0};
    Application->CallHooks(pending);
  };
  TBenchToolWindow* first = Floating(300, 200);
  TBenchToolWindow* second = Floating(300, 300);
  delete first;
  send();
  EXPECT_EQ(heard, 0) << "the hook went while a tool window was left";
  delete second;
  send();
  EXPECT_EQ(heard, 1) << "the hook stayed after the last tool window";
  TBenchToolWindow* third = Floating(300, 200);
  send();
  EXPECT_EQ(heard, 1);
  // Working again: the program losing the activation hides the new window.
  TMessage deactivate{WM_ACTIVATEAPP, 0, 0, 0};
  Application->CallHooks(deactivate);
  EXPECT_TRUE(third->HiddenWhileInactive());
  TMessage activate{WM_ACTIVATEAPP, 1, 0, 0};
  Application->CallHooks(activate);
  EXPECT_FALSE(third->HiddenWhileInactive());
  // The probe refers to the local counter, so it must be unhooked before the test returns.
  Application->UnhookMainWindow(probe);
}
