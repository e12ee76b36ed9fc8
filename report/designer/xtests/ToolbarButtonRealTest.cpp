// Toolbar buttons on a virtual X display with a window manager (scripts/real-display) and the
// real pointer: hot tracking as the pointer enters and leaves and as the program loses the
// activation, drop-down menus opened by real presses and chosen from, and where a menu opens
// for a button docked at the top, left and right. The plain run on a virtual display skips these.
#include <gtest/gtest.h>

#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>

#include "platform/gui/Application.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Form.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Screen.h"
#include "platform/gui/realinput/RealInput.h"
#include "report/designer/docks/Dock97.h"
#include "report/designer/docks/Toolbar97.h"
#include "report/designer/docks/ToolbarButton97.h"

// Points in failure messages as x, y.
inline void PrintTo(const QPoint& P, std::ostream* Out) { *Out << P.x() << ", " << P.y(); }

namespace {

using namespace RealInput;

struct Clicks : TObject {
  int Buttons = 0;
  int Popups = 0;
  std::string Items;
  void Button(TObject*) { ++Buttons; }
  void Item(TObject* Sender) { Items += String(static_cast<TMenuItem*>(Sender)->Caption()); }
  void Popped(TObject*) { ++Popups; }
};

QMenu* ShownMenu() {
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  return menu && menu->isVisible() ? menu : nullptr;
}

// The centre of the shown menu's Index-th item on the screen.
TSequence::PointSource Entry(int Index) {
  return [Index] {
    QMenu* menu = ShownMenu();
    return menu ? menu->mapToGlobal(menu->actionGeometry(menu->actions().at(Index)).center()) : QPoint(-1, -1);
  };
}

class ToolbarButtonRealTest : public RealInputTest {
 protected:
  void SetUp() override {
    if (!std::getenv("KOVAR_WINDOW_MANAGER")) GTEST_SKIP() << "needs X and a window manager: scripts/real-display";
    RealInputTest::SetUp();
    if (IsSkipped()) return;
    form_.reset(NewForm<TForm>(nullptr));
    form_->SetBounds(60, 60, 480, 320);
    form_->SetCaption("Buttons");
    form_->SetColor(clBtnFace);
    menu_ = new TPopupMenu(form_.get());
    menu_->OnPopup = TNotifyEvent(&clicks_, &Clicks::Popped);
    for (const char* caption : {"One", "Two"}) {
      auto* item = new TMenuItem(menu_);
      item->SetCaption(caption);
      item->SetHint(String("Hint of ") + caption);
      item->OnClick = TNotifyEvent(&clicks_, &Clicks::Item);
      menu_->Items()->Add(item);
    }
  }
  void TearDown() override {
    if (IsSkipped()) return;
    form_.reset();
    Application->SetHint("");
    RealInputTest::TearDown();
  }
  TppToolbarButton97* Button(TWinControl* Parent, Integer Left, Integer Top, Integer Width = 23) {
    auto* b = new TppToolbarButton97(form_.get());
    b->SetParent(Parent);
    b->SetBounds(Left, Top, Width, 22);
    b->OnClick = TNotifyEvent(&clicks_, &Clicks::Button);
    return b;
  }
  // A toolbar of one button docked along the form's edge.
  TppToolbarButton97* DockedButton(TppDockPosition Position) {
    auto* dock = new TppDock97(form_.get());
    dock->SetPosition(Position);
    dock->SetParent(form_.get());
    auto* bar = new TppToolbar97(form_.get());
    TppToolbarButton97* b = Button(bar, 0, 0);
    bar->SetDockPos(40);
    bar->SetDockedTo(dock);
    return b;
  }
  // Shown, active and framed. The window manager focuses a new window as it frames it, which
  // may come after the form is already active: until then a focus given elsewhere comes back.
  bool Started() {
    if (!ShowActive(form_.get())) return false;
    return WaitUntil([&] {
      const QWindow* window = form_->Widget()->windowHandle();
      return window && window->frameMargins().top() > 0 && Application->Active();
    });
  }
  // The other client takes the activation; asked again should the manager's late focus of the
  // form take it back.
  static bool Deactivate() {
    for (int tries = 0; tries < 5; ++tries) {
      if (!FocusOtherClient()) return false;
      if (WaitUntil([] { return !Application->Active(); }, 3000)) return true;
    }
    ADD_FAILURE() << "the program kept the activation";
    return false;
  }
  // The button's top-left pixel on the screen: the hot border's highlight, or the face.
  static bool CornerIs(TppToolbarButton97* B, TColor Colour) {
    const TColor rgb = ColorToRGB(Colour);
    return ScreenPicture().pixel(ScreenPointOf(B, 0, 0)) == qRgb(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
  }
  static bool Hot(TppToolbarButton97* B) { return B->MouseIn() && CornerIs(B, clBtnHighlight); }
  static bool Cold(TppToolbarButton97* B) { return !B->MouseIn() && CornerIs(B, clBtnFace); }
  // A point of the form's client that no control covers.
  QPoint Empty() const { return ScreenPointOf(form_.get(), 400, 250); }

  std::unique_ptr<TForm> form_;
  TPopupMenu* menu_ = nullptr;
  Clicks clicks_;
};

TEST_F(ToolbarButtonRealTest, TheBorderFollowsThePointerOnAndOffAndGoesToTheNextButton) {
  TppToolbarButton97* a = Button(form_.get(), 20, 20);
  TppToolbarButton97* b = Button(form_.get(), 43, 20);
  ASSERT_TRUE(Started());
  ASSERT_TRUE(WaitUntil([&] { return Cold(a) && Cold(b); }));

  ASSERT_TRUE(MoveTo(ScreenPointOf(a)));
  EXPECT_TRUE(WaitUntil([&] { return Hot(a); })) << "no border under the pointer";
  ASSERT_TRUE(MoveTo(ScreenPointOf(b)));
  EXPECT_TRUE(WaitUntil([&] { return Hot(b) && Cold(a); })) << "the second button did not take the hot state";
  EXPECT_EQ(TppToolbarButton97::MouseInButton(), b);
  // Off the form altogether: the border goes with no further move over the form.
  ASSERT_TRUE(MoveTo(QPoint(800, 600)));
  EXPECT_TRUE(WaitUntil([&] { return Cold(b); }, 5000)) << "the border stayed after the pointer left";
  EXPECT_EQ(TppToolbarButton97::MouseInButton(), nullptr);
}

TEST_F(ToolbarButtonRealTest, InactiveOnlyAButtonShowingItsBorderWhenInactiveGetsHotAndDeactivationTakesItOff) {
  TppToolbarButton97* plain = Button(form_.get(), 20, 20);
  TppToolbarButton97* always = Button(form_.get(), 60, 20);
  always->SetShowBorderWhenInactive(true);
  ASSERT_TRUE(Started());
  ASSERT_TRUE(Deactivate());
  ASSERT_TRUE(MoveTo(ScreenPointOf(plain)));
  ASSERT_TRUE(MoveTo(ScreenPointOf(plain, 5, 5)));
  EXPECT_FALSE(WaitUntil([&] { return plain->MouseIn(); }, 300)) << "hot while the program is inactive";
  EXPECT_TRUE(Cold(plain));
  ASSERT_TRUE(MoveTo(ScreenPointOf(always)));
  EXPECT_TRUE(WaitUntil([&] { return Hot(always); })) << "ShowBorderWhenInactive shows no border";

  // Active again, hot, then the other client takes the activation.
  ASSERT_TRUE(Click(Empty()));
  ASSERT_TRUE(WaitUntil([&] { return Application->Active(); }));
  ASSERT_TRUE(MoveTo(ScreenPointOf(plain)));
  ASSERT_TRUE(WaitUntil([&] { return Hot(plain); }));
  ASSERT_TRUE(Deactivate());
  EXPECT_TRUE(WaitUntil([&] { return Cold(plain); })) << "the border stayed with the program inactive";
}

// A combo button 34 wide: its arrow part is the last 11 pixels.
TEST_F(ToolbarButtonRealTest, AComboButtonsArrowOpensTheMenuOnThePressAndTheChoiceReachesTheItem) {
  TppToolbarButton97* combo = Button(form_.get(), 20, 20, 23);
  combo->SetDropdownCombo(true);
  combo->SetDropdownMenu(menu_);
  ASSERT_EQ(combo->Width(), 34);
  ASSERT_TRUE(Started());

  ASSERT_TRUE(TSequence()
                  .ClickOver([&] { return ScreenPointOf(combo, 22, 10); })
                  .WaitFor([&] { return clicks_.Buttons == 1; }, "the main part's last pixel clicks")
                  .Run());
  EXPECT_EQ(clicks_.Popups, 0);
  WaitOutDoubleClickTime();

  TSequence steps;
  steps.MoveTo([&] { return ScreenPointOf(combo, 23, 10); }).Press();
  steps.WaitFor([] { return ShownMenu() != nullptr; }, "the menu open on the press");
  steps.Release();
  steps.MoveTo(Entry(1)).WaitFor([] { return Application->Hint() == "Hint of Two"; }, "the item's hint");
  steps.ClickOver(Entry(1)).WaitFor([&] { return clicks_.Items == "Two"; }, "the item clicked");
  ASSERT_TRUE(steps.Run());
  EXPECT_EQ(clicks_.Buttons, 1) << "opening the menu is no click";
  EXPECT_EQ(clicks_.Popups, 1);
  EXPECT_EQ(Application->Hint(), "") << "the hint stayed after the menu closed";
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ToolbarButtonRealTest, ClickingTheButtonAgainClosesItsMenuAndAnotherButtonGetsItsClick) {
  TppToolbarButton97* dropper = Button(form_.get(), 20, 20);
  dropper->SetDropdownMenu(menu_);
  TppToolbarButton97* other = Button(form_.get(), 60, 20);
  ASSERT_TRUE(Started());

  TSequence again;
  again.ClickOver([&] { return ScreenPointOf(dropper); });
  again.WaitFor([] { return ShownMenu() != nullptr; }, "the menu open");
  again.ClickOver([&] { return ScreenPointOf(dropper); });
  again.WaitFor([] { return ShownMenu() == nullptr; }, "the menu closed");
  ASSERT_TRUE(again.Run());
  EXPECT_FALSE(WaitUntil([] { return ShownMenu() != nullptr; }, 500)) << "the menu opened again";
  EXPECT_EQ(clicks_.Popups, 1);
  EXPECT_EQ(clicks_.Buttons, 0);
  WaitOutDoubleClickTime();

  TSequence elsewhere;
  elsewhere.ClickOver([&] { return ScreenPointOf(dropper); });
  elsewhere.WaitFor([] { return ShownMenu() != nullptr; }, "the menu open");
  elsewhere.ClickOver([&] { return ScreenPointOf(other); });
  elsewhere.WaitFor([&] { return clicks_.Buttons == 1; }, "the other button clicked");
  ASSERT_TRUE(elsewhere.Run());
  EXPECT_EQ(ShownMenu(), nullptr);
  EXPECT_EQ(clicks_.Popups, 2);
  EXPECT_EQ(clicks_.Items, "");
}

// Below a button docked at the top; beside one docked at the left; right-aligned against the
// left edge of one docked at the right. The menu's own alignment comes back afterwards.
TEST_F(ToolbarButtonRealTest, TheMenuOpensBelowOrBesideTheButtonAsItsDockStands) {
  menu_->SetAlignment(paCenter);
  struct Case {
    TppDockPosition Position;
    const char* Name;
  };
  const Case cases[] = {{ppdpTop, "top"}, {ppdpLeft, "left"}, {ppdpRight, "right"}};
  TppToolbarButton97* buttons[3];
  for (int i = 0; i < 3; ++i) {
    buttons[i] = DockedButton(cases[i].Position);
    buttons[i]->SetDropdownMenu(menu_);
  }
  ASSERT_TRUE(Started());
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(cases[i].Name);
    TppToolbarButton97* b = buttons[i];
    QRect shown;
    WaitOutDoubleClickTime();
    TSequence steps;
    steps.ClickOver([&] { return ScreenPointOf(b); });
    steps.WaitFor([] { return ShownMenu() != nullptr; }, "the menu open");
    steps.Do([&] { shown = ShownMenu()->geometry(); });
    steps.PressKey(VK_ESCAPE).WaitFor([] { return ShownMenu() == nullptr; }, "the menu closed");
    ASSERT_TRUE(steps.Run());
    const QPoint topLeft = ScreenPointOf(b, 0, 0);
    switch (cases[i].Position) {
      case ppdpLeft:
        EXPECT_EQ(shown.topLeft(), topLeft + QPoint(b->Width(), 0));
        break;
      case ppdpRight:
        EXPECT_EQ(shown.left() + shown.width(), topLeft.x());
        EXPECT_EQ(shown.top(), topLeft.y());
        break;
      default:
        EXPECT_EQ(shown.topLeft(), topLeft + QPoint(0, b->Height()));
    }
    EXPECT_EQ(menu_->Alignment(), paCenter);
  }
}

}  // namespace
