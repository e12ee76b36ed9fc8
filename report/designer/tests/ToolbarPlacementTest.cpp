// Toolbars, tool windows and separators offscreen: the placement in a row, a column and wrapped
// floating lines (margins 4, 2, 4, 1 floating, none docked; 23 x 22 buttons), worked by hand
// from the placement's steps; the separator lines painted between wrapped groups; orientation
// pairs and the order list; and what tool windows save and load.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QWidget>
#include <map>
#include <memory>
#include <vector>

#include "platform/gui/Application.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Form.h"
#include "platform/gui/Messages.h"
#include "platform/gui/Screen.h"
#include "platform/gui/TestKit.h"
#include "platform/runtime/Exceptions.h"
#include "report/designer/docks/DragOutline.h"
#include "report/designer/docks/Toolbar97.h"
#include "report/designer/tests/DockFormTest.h"

namespace {

// Turns the pixel at (x, y) into the TColor layout, red in the low byte, then green, then blue, so
// it can be compared with ColorToRGB directly. QRgb holds red above green above blue, so a pixel
// of 0xFF112233 becomes 0x332211; the alpha byte is dropped.
TColor BarPixel(const QImage& image, Integer x, Integer y) {
  const QRgb rgb = image.pixel(x, y);
  return static_cast<TColor>(qRed(rgb) | qGreen(rgb) << 8 | qBlue(rgb) << 16);
}

class ToolbarPlacementTest : public DockFormTest {
 protected:
  // Both docks are created before the form is shown, so a test can dock a bar to the top or the
  // left at once.
  void SetUp() override {
    MakeForm();
    form_->SetBounds(100, 100, 500, 400);
    top_ = NewDock(ppdpTop);
    left_ = NewDock(ppdpLeft);
    ShowForm();
  }
  // The form owns the button while the bar is its parent. The button isn't added to buttons_, so a
  // test that deletes one itself, as the order list test does, leaves no dangling pointer there.
  TSpeedButton* Button(TppToolbar97* bar, Integer width = 23) {
    auto* b = new TSpeedButton(form_.get());
    b->SetParent(bar);
    b->SetBounds(0, 0, width, 22);
    return b;
  }
  TppToolbarSep97* Separator(TppToolbar97* bar) {
    auto* s = new TppToolbarSep97(form_.get());
    s->SetParent(bar);
    return s;
  }
  // Buttons per group, a separator between groups.
  TppToolbar97* Toolbar(std::vector<int> groups) {
    auto* bar = new TppToolbar97(form_.get());
    // Only the position is set here; the size is passed back unchanged. The edge-snapping test
    // builds its start rectangle from this (200, 200) corner.
    bar->SetBounds(200, 200, bar->Width(), bar->Height());
    // Groups {3, 3} give three buttons, one separator and three buttons, parented in that order.
    // The members are appended to, not cleared, so a second call in one test would mix two bars in
    // Places().
    for (size_t g = 0; g < groups.size(); ++g) {
      if (g > 0) separators_.push_back(Separator(bar));
      for (int i = 0; i < groups[g]; ++i) buttons_.push_back(Button(bar));
    }
    bar->Relayout();
    return bar;
  }
  // Lists the buttons in the order they were created, not in the bar's order list, as positions
  // inside the bar's client area.
  std::vector<TPoint> Places() const {
    std::vector<TPoint> places;
    for (TControl* b : buttons_) places.push_back(Point(b->Left(), b->Top()));
    return places;
  }
  TppDock97* left_ = nullptr;
  std::vector<TControl*> buttons_;
  std::vector<TppToolbarSep97*> separators_;
};

TEST_F(ToolbarPlacementTest, ThreeButtonsInALineAColumnAndFloating) {
  TppToolbar97* bar = Toolbar({3});
  // Floating, the width is 4 + 3 * 23 + 4 = 77 and the height 2 + 22 + 1 = 25. Docked below, the
  // margins go, which leaves 69 x 22.
  EXPECT_EQ(bar->ClientRect(), Rect(0, 0, 77, 25));
  EXPECT_EQ(Places(), (std::vector<TPoint>{{4, 2}, {27, 2}, {50, 2}}));
  bar->SetDockedTo(top_);
  EXPECT_EQ(bar->ClientRect(), Rect(0, 0, 69, 22));
  EXPECT_EQ(Places(), (std::vector<TPoint>{{0, 0}, {23, 0}, {46, 0}}));
  bar->SetDockedTo(left_);
  // In a column the bar is as wide as one button, and the heights add up: 3 * 22 = 66.
  EXPECT_EQ(bar->ClientRect(), Rect(0, 0, 23, 66));
  EXPECT_EQ(Places(), (std::vector<TPoint>{{0, 0}, {0, 22}, {0, 44}}));
  // Floating again at one line.
  bar->SetDockedTo(nullptr);
  EXPECT_EQ(bar->ClientRect(), Rect(0, 0, 77, 25));
}

TEST_F(ToolbarPlacementTest, GroupsWrapAtTheirBoundaryWithAnEtchedLineInTheGap) {
  TppToolbar97* bar = Toolbar({3, 3});
  EXPECT_EQ(bar->ClientRect(), Rect(0, 0, 4 + 69 + 6 + 69 + 4, 25));
  // The first group ends at 4 + 69 = 73 and fits in 80, but after the 6-pixel separator the next
  // button would end at 102. The second group therefore starts a new line at 2 + 22 + 6 = 30, and
  // the client height becomes 30 + 22 + 1 = 53.
  bar->SetFloatingRightX(80);
  EXPECT_EQ(bar->ClientRect(), Rect(0, 0, 77, 53));
  EXPECT_EQ(Places(), (std::vector<TPoint>{{4, 2}, {27, 2}, {50, 2}, {4, 30}, {27, 30}, {50, 30}}));
  // A separator at which the line wraps takes no width of its own; the bar records a separator
  // line instead, whose Offset is the top of the line below the gap.
  EXPECT_EQ(separators_[0]->Width(), 0);
  ASSERT_EQ(bar->SeparatorLines().size(), 1u);
  EXPECT_EQ(bar->SeparatorLines()[0].Offset, 30);
  bar->Repaint();
  TestKit::ProcessMessages();
  const TRect insets = bar->FrameInsets();
  QImage picture = bar->Widget()->grab().toImage();
  // The grabbed picture includes the frame, so client coordinates are shifted by the insets. The
  // picture is captured by reference, so the same lambda reads the second grab further down.
  auto at = [&](Integer x, Integer y) { return BarPixel(picture, insets.Left + x, insets.Top + y); };
  // The gap covers rows 24 to 29, with the shadow on its third row and the highlight on its
  // fourth. The line stops one pixel short of each side: in a client 77 wide it runs from x = 1 to
  // 75, which is why 0 and 76 are checked for the plain face colour.
  for (Integer x : {1, 40, 75}) {
    EXPECT_EQ(at(x, 26), ColorToRGB(clBtnShadow)) << x;
    EXPECT_EQ(at(x, 27), ColorToRGB(clBtnHighlight)) << x;
  }
  EXPECT_EQ(at(0, 26), ColorToRGB(clBtnFace));
  EXPECT_EQ(at(76, 26), ColorToRGB(clBtnFace));
  EXPECT_EQ(at(40, 25), ColorToRGB(clBtnFace));
  // A blank separator still parts the groups but draws no line, so the row that held the shadow
  // now has the face colour.
  separators_[0]->SetBlank(true);
  bar->Relayout();
  bar->Repaint();
  TestKit::ProcessMessages();
  picture = bar->Widget()->grab().toImage();
  EXPECT_EQ(at(40, 26), ColorToRGB(clBtnFace));
  // Docked, it never wraps.
  bar->SetDockedTo(top_);
  // The floating limit of 80 is still set, yet the docked row is 144 wide.
  EXPECT_EQ(bar->ClientRect(), Rect(0, 0, 69 + 6 + 69, 22));
}

TEST_F(ToolbarPlacementTest, AGroupLongerThanALineWrapsInsideAndTheNextStartsANewLine) {
  TppToolbar97* bar = Toolbar({6, 1});
  bar->SetFloatingRightX(80);
  // A fourth button would end at 4 + 4 * 23 = 96, past 80, so the group breaks after three. Lines
  // within a group follow without a gap, at 2 + 22 = 24; the separator adds its 6 before the next
  // group, at 24 + 22 + 6 = 52.
  EXPECT_EQ(Places(), (std::vector<TPoint>{{4, 2}, {27, 2}, {50, 2}, {4, 24}, {27, 24}, {50, 24}, {4, 52}}));
  EXPECT_EQ(bar->ClientRect(), Rect(0, 0, 77, 52 + 22 + 1));
}

TEST_F(ToolbarPlacementTest, OrientationPairsShowOneMemberAndTheOrderListMoves) {
  auto* bar = new TppToolbar97(form_.get());
  TSpeedButton* wide = Button(bar, 60);
  TSpeedButton* narrow = Button(bar);
  TSpeedButton* other = Button(bar);
  // The first member is shown in a row and the second in a column. The hidden one takes no room:
  // the column is 23 wide, not 60, and the row is 60 + 23.
  bar->AddOrientationPair(wide, narrow);
  bar->SetDockedTo(left_);
  EXPECT_FALSE(wide->Visible());
  EXPECT_TRUE(narrow->Visible());
  EXPECT_EQ(bar->ClientWidth(), 23);
  bar->SetDockedTo(top_);
  EXPECT_TRUE(wide->Visible());
  EXPECT_FALSE(narrow->Visible());
  EXPECT_EQ(bar->ClientWidth(), 60 + 23);

  EXPECT_EQ(bar->OrderList(), (std::vector<TControl*>{wide, narrow, other}));
  // An index out of range is clamped, so -5 moves the control to the front and 99 to the end.
  // Hidden members keep their place in the list.
  bar->SetOrderIndex(other, -5);
  EXPECT_EQ(bar->OrderList(), (std::vector<TControl*>{other, wide, narrow}));
  EXPECT_EQ(other->Left(), 0);
  EXPECT_EQ(wide->Left(), 23);
  bar->SetOrderIndex(other, 99);
  EXPECT_EQ(bar->OrderList(), (std::vector<TControl*>{wide, narrow, other}));
  auto* stranger = new TSpeedButton(form_.get());
  try {
    bar->SetOrderIndex(stranger, 0);
    ADD_FAILURE() << "no refusal";
  } catch (const EInvalidOperation& e) {
    EXPECT_EQ(String(e.what()), "Control is not a child of the toolbar");
  }
  // After loading, the order follows the controls' places.
  other->SetLeft(-10);
  bar->AfterLoad();
  EXPECT_EQ(bar->OrderList().front(), other);
  // Deleting a control also takes it out of the order list, though it was half of an orientation
  // pair.
  delete narrow;
  EXPECT_EQ(bar->OrderList(), (std::vector<TControl*>{other, wide}));
}

TEST_F(ToolbarPlacementTest, ASeparatorOnlyGoesOnAToolbarAndPaintsAnEtchedLine) {
  TppToolbar97* bar = Toolbar({1, 1});
  TppToolbarSep97* sep = separators_[0];
  try {
    // The refusal must leave the separator where it was, which the parent check after the catch
    // confirms.
    sep->SetParent(form_.get());
    ADD_FAILURE() << "no refusal";
  } catch (const EInvalidOperation& e) {
    EXPECT_EQ(String(e.what()), "TppToolbarSep97 can only be placed on a TppToolbar97");
  }
  EXPECT_EQ(sep->Parent(), bar);
  bar->SetDockedTo(top_);
  // The separator is 6 pixels along the bar and as deep as the buttons, with its two-pixel line at
  // offsets 2 and 3. In the column the same shape is turned: 6 high, from 22 to 28.
  EXPECT_EQ(sep->BoundsRect(), Rect(23, 0, 29, 22));
  bar->Repaint();
  TestKit::ProcessMessages();
  const TRect insets = bar->FrameInsets();
  QImage picture = bar->Widget()->grab().toImage();
  EXPECT_EQ(BarPixel(picture, insets.Left + 23 + 2, insets.Top + 10), ColorToRGB(clBtnShadow));
  EXPECT_EQ(BarPixel(picture, insets.Left + 23 + 3, insets.Top + 10), ColorToRGB(clBtnHighlight));
  bar->SetDockedTo(left_);
  EXPECT_EQ(sep->BoundsRect(), Rect(0, 22, 23, 28));
  bar->Repaint();
  TestKit::ProcessMessages();
  picture = bar->Widget()->grab().toImage();
  const TRect vinsets = bar->FrameInsets();
  EXPECT_EQ(BarPixel(picture, vinsets.Left + 10, vinsets.Top + 22 + 2), ColorToRGB(clBtnShadow));
  EXPECT_EQ(BarPixel(picture, vinsets.Left + 10, vinsets.Top + 22 + 3), ColorToRGB(clBtnHighlight));
}

TEST_F(ToolbarPlacementTest, WhatToolbarsAndToolWindowsSaveAndLoad) {
  TppToolbar97* bar = Toolbar({3, 3});
  bar->SetName("tbBar");
  auto* window = new TppToolWindow97(form_.get());
  window->SetName("twTree");
  EXPECT_EQ(window->ClientRect(), Rect(0, 0, 32, 32));
  std::map<String, Integer> stored;
  // Stores each integer under "name.key", so the bar and the window can share one map. Strings are
  // discarded by the second callback.
  auto write = [&](const String& s, const String& k, Integer v, void*) { stored[s + "." + k] = v; };
  auto writeString = [](const String&, const String&, const String&, void*) {};
  bar->SetFloatingRightX(80);
  bar->WritePositionData(write, writeString, nullptr);
  window->WritePositionData(write, writeString, nullptr);
  EXPECT_EQ(stored["tbBar.FloatRightX"], 80);
  EXPECT_EQ(stored["twTree.ClientWidth"], 32);
  EXPECT_EQ(stored["twTree.ClientHeight"], 32);

  std::map<String, Integer> saved{{"twTree.ClientWidth", 150}, {"twTree.ClientHeight", 5}};
  // A key that isn't in the map yields the caller's fallback. No tbBar key is saved, so reading
  // replaces the bar's 80 with 0 and it returns to one line, 25 high.
  auto read = [&](const String& s, const String& k, Integer fallback, void*) {
    const auto it = saved.find(s + "." + k);
    return it == saved.end() ? fallback : it->second;
  };
  auto readString = [](const String&, const String&, const String& fallback, void*) { return fallback; };
  bar->ReadPositionData(read, readString, nullptr);
  bar->Relayout();
  EXPECT_EQ(bar->FloatingRightX(), 0);
  EXPECT_EQ(bar->ClientHeight(), 25);
  // A height below the minimum is raised to it.
  window->ReadPositionData(read, readString, nullptr);
  window->Relayout();
  EXPECT_EQ(window->ClientRect(), Rect(0, 0, 150, 32));
  // Each side is limited separately: the negative width is raised to 32 while the height of 90 is
  // taken as it is.
  saved = {{"twTree.ClientWidth", -400}, {"twTree.ClientHeight", 90}};
  window->ReadPositionData(read, readString, nullptr);
  window->Relayout();
  EXPECT_EQ(window->ClientRect(), Rect(0, 0, 32, 90));
  window->SetResizable(false);
  EXPECT_EQ(window->FrameInsets(), (TRect{3, 18, 3, 3}));
  // A window that can't be resized ignores the saved size and keeps its 32 x 90.
  saved = {{"twTree.ClientWidth", 200}, {"twTree.ClientHeight", 200}};
  window->ReadPositionData(read, readString, nullptr);
  window->Relayout();
  EXPECT_EQ(window->ClientRect(), Rect(0, 0, 32, 90));
  // The earlier write also stored 32, so the map is emptied to make sure the value comes from this
  // write; a missing key would read as 0.
  stored.clear();
  window->WritePositionData(write, writeString, nullptr);
  EXPECT_EQ(stored["twTree.ClientWidth"], 32);
}

}  // namespace

// Two groups of three buttons: the floating client sizes that change the number of lines,
// worked by hand from the placement (one line, 3 + 3, 2 + 1 + 2 + 1, one button a line).
TEST_F(ToolbarPlacementTest, DraggingAnEdgeSnapsToTheSizesTheContentAllows) {
  TppToolbar97* bar = Toolbar({3, 3});
  const TPoint f = ppFrameSize(bar->Resizable());
  const Integer fw = 2 * f.X, fh = ppSmallCaptionHeight() + 2 * f.Y;
  auto outer = [&](Integer w, Integer h) { return Point(w + fw, h + fh); };
  // The client sizes plus the frame, widest first. For 2 + 1 + 2 + 1 the width is 4 + 46 + 4 = 54
  // and the height 2 + 4 * 22 + 6 + 1 = 97; with one button a line they are 31 and 2 + 6 * 22 + 6
  // + 1 = 141.
  const std::vector<TPoint> byWidth{outer(152, 25), outer(77, 53), outer(54, 97), outer(31, 141)};

  bar->SizingBegin(HTBOTTOM);
  ASSERT_NE(bar->Sizing(), nullptr);
  // The list runs from the largest to the smallest size along the dragged direction, so for a
  // bottom edge the tallest comes first, the reverse of the order by width.
  EXPECT_EQ(bar->Sizing()->Sizes, (std::vector<TPoint>(byWidth.rbegin(), byWidth.rend())));
  bar->SizingEnd(false);
  bar->SizingBegin(HTTOPLEFT);
  EXPECT_EQ(bar->Sizing(), nullptr) << "corners do not snap";

  bar->SizingBegin(HTRIGHT);
  ASSERT_NE(bar->Sizing(), nullptr);
  EXPECT_EQ(bar->Sizing()->Sizes, byWidth);
  EXPECT_EQ(bar->Sizing()->DeadZone, 12);
  EXPECT_EQ(bar->FloatingRightX(), 0) << "the trial widths are undone";
  const TRect start = Rect(200, 200, 200 + byWidth[0].X, 200 + byWidth[0].Y);
  TRect rect = start;
  // Each step: the cursor's distance from the left edge, the outline's width and its lines.
  const struct {
    Integer distance;
    TPoint size;
    Integer rightX;
  } steps[] = {
      {byWidth[0].X - 11, byWidth[0], 0},   // within the dead zone: kept
      {byWidth[0].X - 20, byWidth[1], 77},  // shrinking: the largest size not beyond the cursor
      {byWidth[2].X + 1, byWidth[2], 54},
      {byWidth[2].X + 5, byWidth[2], 54},   // turning back within the dead zone: kept
      {byWidth[2].X + 20, byWidth[1], 77},  // growing: the smallest size beyond the cursor
      {byWidth[0].X + 40, byWidth[0], 0},
      {10, byWidth[3], 31},                 // never below the narrowest
  };
  // The steps depend on each other: rect and the bar's sizing state carry over, so the direction
  // of a move is judged against the step before. RightX is the client width to wrap at, with 0
  // standing for one line.
  for (const auto& step : steps) {
    SetCursorPos(start.Left + step.distance, 300);
    bar->SizingUpdate(rect, start);
    EXPECT_EQ(rect, Rect(start.Left, start.Top, start.Left + step.size.X, start.Top + step.size.Y)) << step.distance;
    EXPECT_EQ(bar->Sizing()->RightX, step.rightX) << step.distance;
  }
  // Escape keeps the toolbar as it was; accepting wraps it at the last width.
  bar->SizingEnd(false);
  EXPECT_EQ(bar->FloatingRightX(), 0);
  EXPECT_EQ(bar->Sizing(), nullptr);
  bar->SizingBegin(HTLEFT);
  // Dragging the left edge keeps the right one fixed, so the distance is measured back from
  // start.Right. At this point rect still holds the narrowest outline from the last step.
  SetCursorPos(start.Right - byWidth[1].X, 300);
  bar->SizingUpdate(rect, start);
  EXPECT_EQ(rect, Rect(start.Right - byWidth[1].X, start.Top, start.Right, start.Top + byWidth[1].Y));
  bar->SizingEnd(true);
  bar->Relayout();
  EXPECT_EQ(bar->FloatingRightX(), 77);
  EXPECT_EQ(bar->ClientRect(), Rect(0, 0, 77, 53));

}

TEST_F(ToolbarPlacementTest, FrameSizesAroundAClient) {
  const TPoint f = ppFrameSize(true), fixed = ppFrameSize(false);
  EXPECT_EQ(ppAddFloatingFrame(Point(77, 25), true), Point(77 + 2 * f.X, 25 + ppSmallCaptionHeight() + 2 * f.Y));
  EXPECT_EQ(ppAddFloatingFrame(Point(32, 32), false),
            Point(32 + 2 * fixed.X, 32 + ppSmallCaptionHeight() + 2 * fixed.Y));
  // Docked: 2 pixels each side, and the 9-pixel grip along the dock.
  EXPECT_EQ(ppAddDockedFrame(Point(69, 22), 1), Point(82, 26));
  EXPECT_EQ(ppAddDockedFrame(Point(23, 66), 2), Point(27, 79));
}

// The frame drag's loop over queued moves (the capture window's client coordinates): the
// minimum client, Escape, the work area the cursor is kept in, and a toolbar's snapping.
TEST_F(ToolbarPlacementTest, ResizingByTheFrameStopsAtTheMinimumAndStaysInTheWorkArea) {
  auto* w = new TppToolWindow97(form_.get());
  w->SetBounds(300, 200, 200, 150);
  TestKit::ProcessMessages();
  const TRect insets = w->NonClientInsets();
  const Integer ncw = insets.Left + insets.Right, nch = insets.Top + insets.Bottom;
  // The moves and the button release are queued before the press is sent, because the press runs
  // the drag loop, which takes its input from the queue; without a queued end it would go on
  // waiting. The final ProcessMessages clears what the loop left, such as the release after
  // Escape.
  auto drag = [&](Integer code, TPoint from, std::vector<TPoint> to, bool escape = false) {
    SetCursorPos(from.X, from.Y);
    for (TPoint p : to) {
      const TPoint c = w->ScreenToClient(p);
      PostMessage(w->Handle(), WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(c.X, c.Y));
    }
    if (escape) PostMessage(w->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
    PostMessage(w->Handle(), WM_LBUTTONUP, 0, 0);
    w->Perform(WM_NCLBUTTONDOWN, code, MakeLParam(from.X, from.Y));
    TestKit::ProcessMessages();
  };
  const TPoint corner = Point(499, 349);
  drag(HTBOTTOMRIGHT, corner, {Point(450, 300), Point(299, 149)}, true);
  EXPECT_EQ(w->BoundsRect(), Rect(300, 200, 500, 350)) << "Escape keeps the bounds";
  // The cursor moves 200 left and 200 up from the corner, which would leave no width and a
  // negative height. The client stops at 32 x 32 and the frame is added around it.
  drag(HTBOTTOMRIGHT, corner, {Point(450, 300), Point(299, 149)});
  EXPECT_EQ(w->BoundsRect(), Rect(300, 200, 300 + 32 + ncw, 200 + 32 + nch));
  EXPECT_EQ(w->ClientRect(), Rect(0, 0, 32, 32)) << "the content is laid out for the new size";
  EXPECT_EQ(GetCapture(), nullptr);

  // The work area ends at 728: the bottom edge follows the cursor kept at row 727.
  SetScreenSizeForTest(1024, 768, Rect(0, 0, 1024, 728));
  w->SetBounds(300, 200, 200, 150);
  TestKit::ProcessMessages();
  drag(HTBOTTOM, Point(400, 349), {Point(400, 760)});
  // The cursor is held at row 727 instead of 760, so the bottom edge moves by 727 - 349 = 378,
  // from 350 to 728, the end of the work area.
  EXPECT_EQ(w->BoundsRect(), Rect(300, 200, 500, 350 + 727 - 349));
  // The screen size is set outside the fixture's own objects, so it is put back for the tests that
  // follow.
  ResetScreenSizeForTest();
}

TEST_F(ToolbarPlacementTest, AToolbarsFrameDragSnapsAndWrapsWhenReleased) {
  TppToolbar97* bar = Toolbar({3, 3});
  const TRect start = bar->BoundsRect();
  const TPoint edge = Point(start.Right - 1, start.Top + 20);
  SetCursorPos(edge.X, edge.Y);
  // Moving 60 left from the one-line client of 152 asks for 92, and the largest allowed width not
  // beyond that is 77, the 3 + 3 layout. Only the right edge is dragged, so the top left corner
  // must stay put.
  const TPoint c = bar->ScreenToClient(Point(edge.X - 60, edge.Y));
  PostMessage(bar->Handle(), WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(c.X, c.Y));
  PostMessage(bar->Handle(), WM_LBUTTONUP, 0, 0);
  bar->Perform(WM_NCLBUTTONDOWN, HTRIGHT, MakeLParam(edge.X, edge.Y));
  TestKit::ProcessMessages();
  EXPECT_EQ(bar->FloatingRightX(), 77);
  EXPECT_EQ(bar->ClientRect(), Rect(0, 0, 77, 53));
  EXPECT_EQ(bar->Left(), start.Left);
  EXPECT_EQ(bar->Top(), start.Top);
}
