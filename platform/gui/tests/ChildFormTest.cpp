// A form placed inside another control is a child window of it: moved, sized, shown and hidden
// with it, freed with it, never the active form, and a top-level window again when taken out.
// It keeps a frame of its own: a border, a caption bar showing its caption (active while the
// focus is inside it) that moves it when dragged, and edges that size a sizeable one.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QWidget>
#include <memory>
#include <vector>

#include "platform/gui/Application.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/Panel.h"
#include "platform/gui/Screen.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/WidgetPictures.h"

namespace {

class TWatcher : public TComponent {
 public:
  TWatcher() : TComponent(nullptr) {}
  std::vector<TComponent*> Gone;
  void Notification(TComponent* AComponent, TOperation Operation) override {
    if (Operation == opRemove) Gone.push_back(AComponent);
    TComponent::Notification(AComponent, Operation);
  }
};

struct TEventLog : TObject {
  std::vector<String> lines;
  void Shown(TObject*) { lines.push_back("show"); }
  void Hidden(TObject*) { lines.push_back("hide"); }
  void Activated(TObject*) { lines.push_back("activate"); }
};

struct ChildForm : ::testing::Test {
  void SetUp() override {
    host = std::make_unique<TForm>(nullptr);
    host->SetBounds(100, 100, 500, 400);
    panel = new TPanel(host.get());
    panel->SetParent(host.get());
    panel->SetBounds(20, 10, 400, 300);
    host->Show();
  }
  void TearDown() override { host.reset(); }

  std::unique_ptr<TForm> host;
  TPanel* panel = nullptr;
};

TEST_F(ChildForm, StandsInsideItsParentAtItsOwnBounds) {
  auto* child = new TForm(host.get());
  TEventLog events;
  child->OnShow = TNotifyEvent(&events, &TEventLog::Shown);
  child->OnHide = TNotifyEvent(&events, &TEventLog::Hidden);
  child->SetBorderStyle(bsSizeToolWin);
  child->SetParent(panel);
  child->SetBounds(30, 40, 200, 100);
  child->Show();
  Application->ProcessMessages();

  QWidget* w = child->WidgetIfAllocated();
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(w->isWindow());
  EXPECT_EQ(w->parentWidget(), panel->WidgetIfAllocated());
  EXPECT_EQ(w->geometry(), QRect(30, 40, 200, 100));
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(Screen->ActiveForm(), host.get());
  // The client area lies inside the sizeable tool window's frame: a border of 4 and a caption
  // bar of 15 above it.
  const TPoint origin = child->ClientOrigin();
  const TPoint panelOrigin = panel->ClientOrigin();
  EXPECT_EQ(origin.X, panelOrigin.X + 30 + 4);
  EXPECT_EQ(origin.Y, panelOrigin.Y + 40 + 4 + 15);
  EXPECT_EQ(child->ClientRect(), Rect(0, 0, 200 - 8, 100 - 23));
  child->SetClientHeight(50);
  EXPECT_EQ(child->Height(), 73);

  // Moved and sized in its parent's coordinates, also outside its client area: no work-area
  // clamping as for a top-level window.
  child->SetBounds(-50, 350, 120, 80);
  EXPECT_EQ(w->geometry(), QRect(-50, 350, 120, 80));
  EXPECT_EQ(child->Left(), -50);

  // The parent's window hidden and shown again takes the child along.
  panel->SetVisible(false);
  EXPECT_FALSE(w->isVisible());
  panel->SetVisible(true);
  EXPECT_TRUE(w->isVisible());

  child->Hide();
  EXPECT_FALSE(w->isVisible());
  EXPECT_TRUE(host->WidgetIfAllocated()->isVisible());
  ASSERT_FALSE(events.lines.empty());
  EXPECT_EQ(events.lines.front(), "show");
  EXPECT_EQ(events.lines.back(), "hide");
}

TEST_F(ChildForm, ActivationOfItsWindowLeavesTheTopLevelFormActive) {
  auto* child = new TForm(host.get());
  TEventLog events;
  child->OnActivate = TNotifyEvent(&events, &TEventLog::Activated);
  child->SetParent(panel);
  child->Show();
  child->Perform(WM_ACTIVATE, 1, 0);
  EXPECT_TRUE(events.lines.empty());
  EXPECT_FALSE(child->Active());
  EXPECT_EQ(Screen->ActiveForm(), host.get());
}

TEST_F(ChildForm, IsFreedWithItsParentWhoeverOwnsIt) {
  TWatcher watcher;
  auto* child = new TForm(nullptr);
  child->FreeNotification(&watcher);
  child->SetParent(panel);
  child->Show();
  delete panel;
  panel = nullptr;
  ASSERT_EQ(watcher.Gone.size(), 1u);
  EXPECT_EQ(watcher.Gone.front(), child);
}

TEST_F(ChildForm, TakenOutItIsATopLevelWindowAgain) {
  auto* child = new TForm(host.get());
  child->SetParent(panel);
  child->Show();
  ASSERT_FALSE(child->WidgetIfAllocated()->isWindow());
  child->SetParent(nullptr);
  child->Show();
  Application->ProcessMessages();
  ASSERT_NE(child->WidgetIfAllocated(), nullptr);
  EXPECT_TRUE(child->WidgetIfAllocated()->isWindow());
  EXPECT_TRUE(child->WidgetIfAllocated()->isVisible());
  // The window manager's frame again, none of its own.
  EXPECT_EQ(child->FrameInsets(), TRect{});
  EXPECT_EQ(child->CaptionRect(), TRect{});
}

TEST_F(ChildForm, EachBorderStyleHasItsFrame) {
  // Border: 4 when sizeable, 3 when fixed; caption bar (with the line below it): 15 for tool
  // windows, 19 for others.
  struct Case {
    TFormBorderStyle style;
    TRect insets;
  };
  const Case cases[] = {{bsSizeToolWin, {4, 19, 4, 4}}, {bsToolWindow, {3, 18, 3, 3}}, {bsSizeable, {4, 23, 4, 4}},
                        {bsSingle, {3, 22, 3, 3}},      {bsDialog, {3, 22, 3, 3}},     {bsNone, {0, 0, 0, 0}}};
  auto* child = new TForm(host.get());
  child->SetParent(panel);
  child->SetBounds(10, 10, 200, 120);
  child->Show();
  for (const Case& c : cases) {
    child->SetBorderStyle(c.style);
    EXPECT_EQ(child->FrameInsets(), c.insets) << c.style;
    const TRect caption = child->CaptionRect();
    if (c.style == bsNone) {
      EXPECT_EQ(caption, TRect{});
      continue;
    }
    EXPECT_EQ(caption, Rect(c.insets.Left, c.insets.Left, 200 - c.insets.Left, c.insets.Top - 1)) << c.style;
  }
  // A form of its own keeps the window manager's frame.
  EXPECT_EQ(host->FrameInsets(), TRect{});
}

// A sizeable tool window of 200 x 100 at 30, 40 in the panel, with an edit inside.
struct FramedChild : ChildForm {
  void SetUp() override {
    ChildForm::SetUp();
    child = new TForm(host.get());
    child->SetBorderStyle(bsSizeToolWin);
    child->SetCaption("Customers");
    child->SetParent(panel);
    child->SetBounds(30, 40, 200, 100);
    edit = new TEdit(child);
    edit->SetParent(child);
    edit->SetBounds(5, 5, 80, 21);
    child->Show();
    Application->ProcessMessages();
  }
  // Presses the left button at a window point of the child, moves the pointer by DX, DY in the
  // panel's coordinates and lets go. The press goes to the child's window itself, as the
  // pointer's would, also at a point left of and above its client area.
  void Drag(Integer X, Integer Y, Integer DX, Integer DY) {
    QWidget* w = child->Widget();
    const QPointF local(X, Y);
    QMouseEvent press(QEvent::MouseButtonPress, local, w->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    const TPoint start = Point(child->Left() + X, child->Top() + Y);
    TestKit::MouseMove(panel, start.X + DX / 2, start.Y + DY / 2);
    TestKit::MouseMove(panel, start.X + DX, start.Y + DY);
    TestKit::MouseUp(panel, start.X + DX, start.Y + DY);
  }
  TForm* child = nullptr;
  TEdit* edit = nullptr;
};

TEST_F(FramedChild, TheCaptionBarShowsTheCaptionActiveWhileTheFocusIsInside) {
  auto* other = new TForm(host.get());
  other->SetBorderStyle(bsSizeToolWin);
  other->SetParent(panel);
  other->SetBounds(240, 40, 120, 80);
  auto* otherEdit = new TEdit(other);
  otherEdit->SetParent(other);
  other->Show();

  // Rows 4-17 are the bar, row 18 the line below it, the client area starts at row 19. The
  // raised border: light and highlight at the top left, shadow and dark shadow at the bottom.
  const QRect bar(4, 4, 192, 14);
  auto picture = [&] { return WidgetPicture(child); };
  QImage shown = picture();
  EXPECT_EQ(shown.pixel(1, 1), RgbOfColor(clBtnHighlight));
  EXPECT_EQ(shown.pixel(50, 99), RgbOfColor(cl3DDkShadow));
  EXPECT_EQ(shown.pixel(50, 98), RgbOfColor(clBtnShadow));
  EXPECT_EQ(shown.pixel(50, 18), RgbOfColor(clBtnFace));

  // Shown, the host gave the focus to its first control, the edit in this window: its bar is
  // the active one (the bar's colour at its right end, the caption's text in its own colour).
  ASSERT_EQ(host->ActiveControl(), edit);
  EXPECT_EQ(shown.pixel(194, 10), RgbOfColor(clActiveCaption));
  EXPECT_GT(CountOfRgb(shown, RgbOfColor(clCaptionText), bar), 0);
  EXPECT_EQ(CountOfRgb(shown, RgbOfColor(clCaptionText), QRect(100, 4, 96, 14)), 0);
  EXPECT_EQ(WidgetPicture(other).pixel(110, 10), RgbOfColor(clInactiveCaption));

  // The focus in the other window: its bar is the active one.
  TestKit::Focus(otherEdit);
  shown = picture();
  EXPECT_EQ(shown.pixel(194, 10), RgbOfColor(clInactiveCaption));
  const int inactiveText = CountOfRgb(shown, RgbOfColor(clInactiveCaptionText), bar);
  EXPECT_GT(inactiveText, 0);
  EXPECT_EQ(WidgetPicture(other).pixel(110, 10), RgbOfColor(clActiveCaption));

  // Back in this window.
  TestKit::Focus(edit);
  EXPECT_EQ(picture().pixel(194, 10), RgbOfColor(clActiveCaption));
  EXPECT_EQ(WidgetPicture(other).pixel(110, 10), RgbOfColor(clInactiveCaption));
  TestKit::Focus(otherEdit);

  // A longer caption shows more text; none shows none.
  child->SetCaption("Customers and their orders");
  EXPECT_GT(CountOfRgb(picture(), RgbOfColor(clInactiveCaptionText), bar), inactiveText);
  child->SetCaption("");
  EXPECT_EQ(CountOfRgb(picture(), RgbOfColor(clInactiveCaptionText), bar), 0);
}

TEST_F(FramedChild, DraggingTheCaptionBarMovesItAboveItsSiblings) {
  auto* below = new TForm(host.get());
  below->SetParent(panel);
  below->SetBounds(100, 100, 150, 100);
  below->Show();
  ASSERT_EQ(panel->Controls(panel->ControlCount() - 1), below);

  Drag(60, 10, 35, -22);
  EXPECT_EQ(child->BoundsRect(), Rect(65, 18, 265, 118));
  EXPECT_EQ(child->WidgetIfAllocated()->geometry(), QRect(65, 18, 200, 100));
  EXPECT_EQ(panel->Controls(panel->ControlCount() - 1), child);
  EXPECT_EQ(GetCaptureControl(), nullptr);

  // Moves after the release, and presses in the client area, move nothing.
  TestKit::MouseMove(panel, 10, 10);
  Drag(150, 60, 20, 20);
  EXPECT_EQ(child->BoundsRect(), Rect(65, 18, 265, 118));
}

TEST_F(FramedChild, ASizeableFrameSizesByItsEdgesAndCorners) {
  // Each edge or corner dragged 10 right and 7 down, from 30, 40, 200 x 100.
  struct Case {
    const char* where;
    Integer x, y;
    TRect bounds;
  };
  const Case cases[] = {
      {"left", 1, 50, Rect(40, 40, 230, 140)},       {"right", 198, 50, Rect(30, 40, 240, 140)},
      {"top", 100, 1, Rect(30, 47, 230, 140)},       {"bottom", 100, 98, Rect(30, 40, 230, 147)},
      {"bottom right", 198, 98, Rect(30, 40, 240, 147)}, {"top left", 1, 1, Rect(40, 47, 230, 140)},
      {"caption", 100, 10, Rect(40, 47, 240, 147)},
  };
  for (const Case& c : cases) {
    child->SetBounds(30, 40, 200, 100);
    Drag(c.x, c.y, 10, 7);
    EXPECT_EQ(child->BoundsRect(), c.bounds) << c.where;
  }

  // Made as small as it goes, the frame and a piece of the caption bar stay: 4 + 15 + 4 wide,
  // 19 + 4 high.
  child->SetBounds(30, 40, 200, 100);
  Drag(198, 98, -200, -130);
  EXPECT_EQ(child->BoundsRect(), Rect(30, 40, 53, 63));

  // A fixed frame moves by its caption but does not size.
  child->SetBorderStyle(bsToolWindow);
  child->SetBounds(30, 40, 200, 100);
  Drag(1, 50, 10, 7);
  EXPECT_EQ(child->BoundsRect(), Rect(30, 40, 230, 140));
  Drag(100, 10, 10, 7);
  EXPECT_EQ(child->BoundsRect(), Rect(40, 47, 240, 147));
}

}  // namespace
