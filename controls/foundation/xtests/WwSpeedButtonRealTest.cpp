// The navigator's image-list button, flat, under the real pointer: no edge and the normal image
// until the pointer is over it, then the edge and the hot image, and neither once it leaves.
#include <gtest/gtest.h>

#include <memory>

#include "controls/foundation/WwSpeedButton.h"
#include "controls/foundation/tests/ButtonLooks.h"
#include "platform/gui/Form.h"
#include "platform/gui/realinput/RealInput.h"

namespace {

using namespace RealInput;

// Puts a flat 40 by 40 image button on a 300 by 200 form and samples its drawn pixels while the
// real pointer moves off, on and off it. The form owns the button, so button_ is a plain pointer
// that dies with form_.
class WwSpeedButtonRealTest : public RealInputTest {
 protected:
  void SetUp() override {
    RealInputTest::SetUp();
    // A skipped run leaves form_ and images_ null, which the resets in TearDown accept.
    if (IsSkipped()) return;
    form_.reset(NewForm<TForm>(nullptr));
    form_->SetBounds(60, 60, 300, 200);
    form_->SetCaption("Navigator");
    images_ = TwelveColouredImages();
    button_ = new TwwSpeedButton(form_.get());
    button_->SetParent(form_.get());
    button_->SetBounds(40, 40, 40, 40);
    button_->SetImages(images_.get());
    // With four images to a button and index 8, the button uses images 8 to 11: the test expects 8
    // at rest and 11 under the pointer.
    button_->SetNumGlyphs(4);
    button_->SetImageIndex(8);
    button_->SetFlat(true);
  }
  void TearDown() override {
    // The form goes first because its button still points at images_.
    form_.reset();
    images_.reset();
    RealInputTest::TearDown();
  }
  QImage Look() const { return LookOverRed(button_, 300, 200); }

  std::unique_ptr<TForm> form_;
  std::unique_ptr<TImageList> images_;
  TwwSpeedButton* button_ = nullptr;
};

TEST_F(WwSpeedButtonRealTest, AFlatButtonShowsItsEdgeAndHotImageOnlyUnderThePointer) {
  ASSERT_TRUE(ShowActive(form_.get()));
  // The button covers 40 to 79 on both axes, so (250, 150) is clear of it.
  const QPoint away = ScreenPointOf(form_.get(), 250, 150);
  ASSERT_TRUE(MoveTo(away));
  const QImage cold = Look();
  EXPECT_EQ(ColourAt(cold, 0, 20), ColorToRGB(clRed)) << "no edge";
  EXPECT_EQ(ColourAt(cold, 20, 20), ImageColour(8)) << "the normal image";

  ASSERT_TRUE(MoveTo(ScreenPointOf(button_)));
  // The look is taken only after the button itself has noticed the pointer.
  ASSERT_TRUE(WaitUntil([this] { return button_->MouseInside(); }));
  const QImage hot = Look();
  EXPECT_NE(ColourAt(hot, 0, 20), ColorToRGB(clRed)) << "the edge";
  EXPECT_EQ(ColourAt(hot, 20, 20), ImageColour(11)) << "the image with the pointer inside";

  ASSERT_TRUE(MoveTo(away));
  ASSERT_TRUE(WaitUntil([this] { return !button_->MouseInside(); }));
  const QImage left = Look();
  EXPECT_EQ(ColourAt(left, 0, 20), ColorToRGB(clRed));
  EXPECT_EQ(ColourAt(left, 20, 20), ImageColour(8));
}

}  // namespace
