// The ruler's track icon dragged with the real pointer: the parent form's window holds the
// capture while the icon follows the pointer within its limits, the release ends the drag
// (reporting it only after a move), and the capture is free afterwards.
#include <gtest/gtest.h>

#include <memory>

#include "controls/composite/RichEditClasses.h"
#include "controls/composite/TrackIcon.h"
#include "platform/gui/Application.h"
#include "platform/gui/Form.h"
#include "platform/gui/Screen.h"
#include "platform/gui/realinput/RealInput.h"

namespace {

using namespace RealInput;

struct EndDragCounter : TObject {
  int Count = 0;
  void Ended(TObject*) { ++Count; }
};

class TrackIconDragTest : public RealInputTest {
 protected:
  void SetUp() override {
    RealInputTest::SetUp();
    if (IsSkipped()) return;
    RegisterRichEditClasses();
    form_.reset(NewForm<TForm>(nullptr));
    form_->SetBounds(60, 60, 480, 160);
    form_->SetCaption("Ruler");
    icon_ = new TwwTrackIcon(form_.get());
    icon_->SetParent(form_.get());
    icon_->SetBitmapName("wwRulerDown");
    icon_->SetBounds(100, 40, icon_->Width(), icon_->Height());
    icon_->OnIconEndDrag = TNotifyEvent(&ended_, &EndDragCounter::Ended);
  }
  // A screen point at the form's client x, on the icon's row.
  TSequence::PointSource AtFormX(Integer X) {
    return [this, X] { return ScreenPointOf(form_.get(), 0, 0) + QPoint(X, icon_->Top() + 3); };
  }
  bool Capturing() const { return GetCapture() == form_->Handle(); }

  std::unique_ptr<TForm> form_;
  TwwTrackIcon* icon_ = nullptr;
  EndDragCounter ended_;
};

TEST_F(TrackIconDragTest, APressAndReleaseWithoutAMoveChangesNothing) {
  ASSERT_TRUE(ShowActive(form_.get()));
  TSequence steps;
  steps.MoveTo([this] { return ScreenPointOf(icon_, 4, 3); }).Press();
  steps.WaitFor([this] { return Capturing(); }, "the form took the capture");
  steps.Release().WaitFor([this] { return !Capturing(); }, "the capture let go");
  ASSERT_TRUE(steps.Run());
  EXPECT_EQ(icon_->Left(), 100);
  EXPECT_EQ(ended_.Count, 0);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(TrackIconDragTest, TheLimitsHoldAndWithoutThemTheIconFollows) {
  ASSERT_TRUE(ShowActive(form_.get()));
  icon_->SetMinValue(10);
  icon_->SetMaxValue(200);
  // Pressed 4 pixels into the icon: Left follows the pointer's x less 4.
  TSequence limited;
  limited.MoveTo([this] { return ScreenPointOf(icon_, 4, 3); }).Press();
  limited.WaitFor([this] { return Capturing(); }, "the form took the capture");
  limited.MoveTo(AtFormX(5)).WaitFor([this] { return icon_->Left() == 10; }, "held at the minimum");
  limited.MoveTo(AtFormX(400)).WaitFor([this] { return icon_->Left() == 200; }, "held at the maximum");
  limited.Release().WaitFor([this] { return ended_.Count == 1; }, "the drag reported");
  ASSERT_TRUE(limited.Run()) << "Left " << icon_->Left();
  EXPECT_EQ(icon_->Left(), 200);
  EXPECT_EQ(GetCapture(), nullptr);

  icon_->SetMinValue(0);
  icon_->SetMaxValue(0);
  TSequence free;
  free.MoveTo([this] { return ScreenPointOf(icon_, 4, 3); }).Press();
  free.WaitFor([this] { return Capturing(); }, "the form took the capture");
  free.MoveTo(AtFormX(5)).WaitFor([this] { return icon_->Left() == 1; }, "followed left");
  free.MoveTo(AtFormX(400)).WaitFor([this] { return icon_->Left() == 396; }, "followed right");
  free.Release().WaitFor([this] { return ended_.Count == 2; }, "the drag reported");
  ASSERT_TRUE(free.Run()) << "Left " << icon_->Left();
  EXPECT_EQ(GetCapture(), nullptr);
}

}  // namespace
