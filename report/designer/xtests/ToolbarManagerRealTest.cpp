// The toolbar manager's floating bars on a virtual X display: drawn with an inactive caption
// while the designer is inactive, hidden and shown again around a deactivation.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QWidget>
#include <memory>

#include "platform/gui/Application.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/realinput/RealInput.h"
#include "report/designer/docks/Dock97.h"
#include "report/designer/docks/ToolbarManager.h"
#include "report/designer/docks/Toolbar97.h"

namespace {

using namespace RealInput;

// The fixture gives the manager a form with one dock per side and an edit to click in. The test
// changes the manager's state by direct calls, then checks both the bars' flags and what the
// screen shows.
class ToolbarManagerRealTest : public RealInputTest {
 protected:
  void SetUp() override {
    RealInputTest::SetUp();
    if (IsSkipped()) return;
    form_.reset(NewForm<TForm>(nullptr));
    form_->SetBounds(40, 40, 600, 300);
    form_->SetCaption("Designer");
    TppDock97* docks[4];
    const char* names[] = {"DockTop", "DockBottom", "DockRight", "DockLeft"};
    const TppDockPosition positions[] = {ppdpTop, ppdpBottom, ppdpRight, ppdpLeft};
    for (int i = 0; i < 4; ++i) {
      docks[i] = new TppDock97(form_.get());
      docks[i]->SetName(names[i]);
      docks[i]->SetPosition(positions[i]);
      docks[i]->SetParent(form_.get());
    }
    edit_ = Place<TEdit>(form_.get(), Rect(20, 200, 200, 221));
    manager_ = std::make_unique<TppToolbarManager>(form_.get());
    // The arguments follow the arrays above: top, bottom, right, left.
    manager_->SetDocks(docks[0], docks[1], docks[2], docks[3]);
  }
  void TearDown() override {
    // The manager was built on the form, so it goes while the form still exists.
    manager_.reset();
    form_.reset();
    RealInputTest::TearDown();
  }
  // A bar whose handle was never allocated counts as hidden; its widget is not asked for.
  static bool Shown(TWinControl* w) { return w->HandleAllocated() && w->Widget()->isVisible(); }

  std::unique_ptr<TForm> form_;
  TEdit* edit_ = nullptr;
  std::unique_ptr<TppToolbarManager> manager_;
};

TEST_F(ToolbarManagerRealTest, FloatingBarsDrawInactiveAndHideAndShowAgain) {
  ASSERT_TRUE(ShowActive(form_.get()));
  ASSERT_TRUE(Click(ScreenPointOf(edit_)));
  ASSERT_TRUE(WaitUntil([&] { return Application->Active(); }));
  TppCustomToolWindow97* nudge = manager_->FindBar("Nudge");
  nudge->SetDockedTo(nullptr);
  // The form ends at x = 640 (40 + 600), so a bar at 700 floats clear of it.
  nudge->SetBounds(700, 80, nudge->Width(), nudge->Height());
  nudge->SetVisible(true);
  TppCustomToolWindow97* docked = manager_->FindBar("Format");
  ASSERT_TRUE(WaitUntil([&] { return OnScreen(nudge) && OnScreen(docked); }));

  manager_->DesignerActivated(false);
  EXPECT_TRUE(nudge->InactiveCaption());
  EXPECT_FALSE(docked->InactiveCaption());
  const TRect caption = nudge->CaptionRect();
  // Counted from the client's origin: 6 pixels left of the caption's right edge and 17 above its
  // Top value.
  const QPoint at = ScreenPointOf(nudge, 0, 0) + QPoint(caption.Right - 2 - 4, caption.Top + 2 - 19);
  const QRgb inactive = static_cast<QRgb>(ColorToRGB(clInactiveCaption));
  // A TColor keeps red in its low byte, while qRgb takes red first: 0x00C08040 becomes red 0x40,
  // green 0x80, blue 0xC0.
  const QRgb inactiveRgb = qRgb(inactive & 0xFF, (inactive >> 8) & 0xFF, (inactive >> 16) & 0xFF);
  EXPECT_TRUE(WaitUntil([&] { return ScreenPicture().pixel(at) == inactiveRgb; })) << "the caption is not drawn inactive";
  manager_->DesignerActivated(true);
  EXPECT_FALSE(nudge->InactiveCaption());

  manager_->HideFloatingBars();
  EXPECT_TRUE(WaitUntil([&] { return !Shown(nudge); }));
  // Hiding concerns the floating bar alone; the docked one must stay visible throughout.
  EXPECT_TRUE(Shown(docked));
  manager_->ShowFloatingBars();
  EXPECT_TRUE(WaitUntil([&] { return Shown(nudge); }));
  EXPECT_FALSE(nudge->HiddenWhileInactive());
}

}  // namespace
