// The library's speed button on a virtual X display with the real pointer: the repeat while
// held, the drop-down menu closed by a click on the button, and hot tracking of a flat button,
// which stays dark while another program is active.
#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <memory>
#include <vector>

#include "controls/foundation/RxSpeedButton.h"
#include "controls/foundation/tests/ButtonLooks.h"
#include "platform/gui/Application.h"
#include "platform/gui/Form.h"
#include "platform/gui/realinput/RealInput.h"

namespace {

using namespace RealInput;

struct ButtonEvents : TObject {
  QElapsedTimer Clock;
  std::vector<qint64> Clicks;  // ms since the press
  qint64 PressedAt = -1;
  qint64 ReleasedAt = -1;  // ms since the press
  int Enters = 0, Leaves = 0;
  void Click(TObject*) { Clicks.push_back(Clock.elapsed() - PressedAt); }
  void MouseDown(TObject*, TMouseButton, TShiftState, Integer, Integer) { PressedAt = Clock.elapsed(); }
  void MouseUp(TObject*, TMouseButton, TShiftState, Integer, Integer) { ReleasedAt = Clock.elapsed() - PressedAt; }
  void Enter(TObject*) { ++Enters; }
  void Leave(TObject*) { ++Leaves; }
};

class RxSpeedButtonRealTest : public RealInputTest {
 protected:
  void SetUp() override {
    RealInputTest::SetUp();
    if (IsSkipped()) return;
    events_.Clock.start();
    form_.reset(NewForm<TForm>(nullptr));
    form_->SetBounds(60, 60, 300, 200);
    form_->SetCaption("Buttons");
    button_ = Place<TRxSpeedButton>(form_.get(), Rect(40, 40, 80, 80));
    button_->OnClick = TNotifyEvent(&events_, &ButtonEvents::Click);
    button_->OnMouseDown = TMouseEvent(&events_, &ButtonEvents::MouseDown);
    button_->OnMouseEnter = TNotifyEvent(&events_, &ButtonEvents::Enter);
    button_->OnMouseLeave = TNotifyEvent(&events_, &ButtonEvents::Leave);
  }
  void TearDown() override {
    form_.reset();
    RealInputTest::TearDown();
  }
  QPoint Away() const { return ScreenPointOf(form_.get(), 250, 150); }
  QImage Look() const { return LookOverRed(button_, 300, 200); }

  ButtonEvents events_;
  std::unique_ptr<TForm> form_;
  TRxSpeedButton* button_ = nullptr;
};

// Held: no repeat before the initial pause, then repeats; the release inside clicks once more
// and nothing follows it.
TEST_F(RxSpeedButtonRealTest, HoldingTheButtonRepeatsItsClickAfterThePause) {
  button_->SetAllowTimer(true);
  ASSERT_TRUE(ShowActive(form_.get()));
  ASSERT_TRUE(MoveTo(ScreenPointOf(button_)));
  ASSERT_TRUE(Press());
  ASSERT_TRUE(WaitUntil([this] { return events_.PressedAt >= 0 && events_.Clock.elapsed() - events_.PressedAt >= 1000; }));
  const std::vector<qint64> held = events_.Clicks;
  ASSERT_GE(held.size(), 2u) << "repeats by 1,000 ms";
  EXPECT_GE(held.front(), 500) << "none before the pause";
  button_->OnMouseUp = TMouseEvent(&events_, &ButtonEvents::MouseUp);
  ASSERT_TRUE(Release());
  // A repeat may still come between the snapshot and the release; the release's own click follows.
  ASSERT_TRUE(WaitUntil([&] { return events_.ReleasedAt >= 0 && !events_.Clicks.empty() &&
                                     events_.Clicks.back() >= events_.ReleasedAt; }))
      << "the release clicks";
  const size_t afterRelease = events_.Clicks.size();
  const qint64 settled = events_.Clock.elapsed();
  ASSERT_TRUE(WaitUntil([&] { return events_.Clock.elapsed() - settled >= 300; }));
  EXPECT_EQ(events_.Clicks.size(), afterRelease) << "no repeat after the release";
}

// A press opens the drop-down menu; the click on the button that closes it neither presses the
// button again nor clicks it.
TEST_F(RxSpeedButtonRealTest, AClickOnTheButtonClosingItsMenuDoesNotPressItAgain) {
  auto* menu = new TPopupMenu(form_.get());
  auto* item = new TMenuItem(menu);
  item->SetCaption("Item");
  menu->Items()->Add(item);
  button_->SetDropDownMenu(menu);
  ASSERT_TRUE(ShowActive(form_.get()));
  const auto shown = [] {
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return popup && popup->isVisible();
  };
  int presses = 0;
  button_->OnMouseDown = TMouseEvent(&events_, &ButtonEvents::MouseDown);
  TSequence steps;
  steps.Click([this] { return ScreenPointOf(button_); }).WaitFor(shown, "the menu shown");
  steps.Do([&] { presses = events_.PressedAt >= 0 ? 1 : 0; });
  steps.Click([this] { return ScreenPointOf(button_); }).WaitFor([&] { return !shown(); }, "the menu closed");
  ASSERT_TRUE(steps.Run());
  const qint64 firstPress = events_.PressedAt;
  const qint64 settled = events_.Clock.elapsed();
  ASSERT_TRUE(WaitUntil([&] { return events_.Clock.elapsed() - settled >= 300; }));
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(events_.PressedAt, firstPress) << "the closing press never reached the button";
  EXPECT_TRUE(events_.Clicks.empty());
  EXPECT_EQ(button_->State(), rbsUp);
}

// Flat: no bevel and the grey glyph until the pointer is over it, then the bevel and the glyph
// in colour; while another program is active it does not light up.
TEST_F(RxSpeedButtonRealTest, AFlatButtonLightsUpUnderThePointerOnlyWhileTheProgramIsActive) {
  TBitmap strip(16, 16);
  strip.Canvas()->Brush()->SetColor(clFuchsia);
  strip.Canvas()->FillRect(Rect(0, 0, 16, 16));
  strip.Canvas()->Brush()->SetColor(RGB(200, 100, 50));
  strip.Canvas()->FillRect(Rect(4, 4, 12, 12));
  button_->SetGlyph(&strip);
  button_->SetFlat(true);
  ASSERT_TRUE(ShowActive(form_.get()));
  ASSERT_TRUE(MoveTo(Away()));
  // The glyph's centre on a 40 x 40 face with the default layout: (12, 12) + (8, 8).
  const QImage dark = Look();
  EXPECT_EQ(ColourAt(dark, 0, 20), ColorToRGB(clBtnFace)) << "no bevel";
  EXPECT_EQ(ColourAt(dark, 20, 20), RGB(124, 124, 124)) << "the grey glyph";

  ASSERT_TRUE(MoveTo(ScreenPointOf(button_)));
  ASSERT_TRUE(WaitUntil([this] { return button_->MouseInControl(); }));
  EXPECT_EQ(events_.Enters, 1);
  const QImage lit = Look();
  EXPECT_EQ(ColourAt(lit, 0, 20), ColorToRGB(clBtnHighlight)) << "the bevel";
  EXPECT_EQ(ColourAt(lit, 20, 20), RGB(200, 100, 50));
  ASSERT_TRUE(MoveTo(Away()));
  ASSERT_TRUE(WaitUntil([this] { return !button_->MouseInControl(); }));
  EXPECT_EQ(events_.Leaves, 1);

  ASSERT_TRUE(FocusOtherClient());
  ASSERT_TRUE(WaitUntil([] { return !Application->Active(); }));
  ASSERT_TRUE(MoveTo(ScreenPointOf(button_)));
  ASSERT_TRUE(MoveTo(ScreenPointOf(button_, 10, 10)));
  const qint64 movedAt = events_.Clock.elapsed();
  ASSERT_TRUE(WaitUntil([&] { return events_.Clock.elapsed() - movedAt >= 200; }));
  EXPECT_FALSE(button_->MouseInControl());
  EXPECT_EQ(events_.Enters, 1);
}

}  // namespace
