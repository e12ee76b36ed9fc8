// The navigator's image-list button offscreen: the image of each look, the caption alone when
// there is no glyph, the embossed disabled caption, transparency, and the flat edge.
#include <gtest/gtest.h>

#include <memory>

#include "controls/foundation/WwSpeedButton.h"
#include "controls/foundation/tests/ButtonLooks.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/Application.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Form.h"
#include "platform/gui/TestKit.h"

namespace {

class WwSpeedButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureQtApplication();
    form_.reset(NewForm<TForm>(nullptr));
    form_->SetBounds(10, 10, 200, 120);
    images_ = TwelveColouredImages();
    button_ = new TwwSpeedButton(form_.get());
    button_->SetParent(form_.get());
    button_->SetBounds(10, 10, 40, 40);
  }
  void TearDown() override {
    form_.reset();
    images_.reset();
    TestKit::ProcessMessages();
  }
  QImage Look() { return LookOverRed(button_, 200, 120); }

  std::unique_ptr<TForm> form_;
  std::unique_ptr<TImageList> images_;
  TwwSpeedButton* button_ = nullptr;
};

TEST_F(WwSpeedButtonTest, EachLookDrawsItsImageOfTheFour) {
  form_->Show();
  button_->SetImages(images_.get());
  button_->SetNumGlyphs(4);
  button_->SetImageIndex(8);
  EXPECT_EQ(ColourAt(Look(), 20, 20), ImageColour(8)) << "normal";
  button_->Perform(CM_MOUSEENTER);
  EXPECT_EQ(ColourAt(Look(), 20, 20), ImageColour(11)) << "hot";
  TestKit::MouseDown(button_, 20, 20);
  EXPECT_EQ(ColourAt(Look(), 20, 20), ImageColour(10)) << "pressed";
  TestKit::MouseUp(button_, 20, 20);
  button_->Perform(CM_MOUSELEAVE);
  button_->SetEnabled(false);
  EXPECT_EQ(ColourAt(Look(), 20, 20), ImageColour(9)) << "disabled";
  button_->SetNumGlyphs(1);
  EXPECT_EQ(ColourAt(Look(), 20, 20), ImageColour(8)) << "one glyph: disabled shows the normal image";
}

// The pixels of exactly one colour inside the frame: their bounding box (empty when none).
TRect BoxOf(const QImage& Image, TColor Color) {
  TRect box{40, 40, -1, -1};
  for (int y = 3; y < 37; ++y)
    for (int x = 3; x < 37; ++x)
      if (PixelToColor(Image.pixel(x, y)) == ColorToRGB(Color)) {
        box.Left = std::min<Integer>(box.Left, x), box.Top = std::min<Integer>(box.Top, y);
        box.Right = std::max<Integer>(box.Right, x), box.Bottom = std::max<Integer>(box.Bottom, y);
      }
  return box;
}

// Without a glyph the caption is centred; disabled, it is drawn in the highlight colour one pixel
// right and down and in the shade colour in place.
TEST_F(WwSpeedButtonTest, TheCaptionAloneIsCentredAndDisabledEmbossed) {
  button_->SetImages(images_.get());
  button_->SetImageIndex(-1);
  button_->SetShowText(true);
  button_->SetCaption("H");
  button_->Font()->SetSize(16);
  button_->Font()->SetStyle(TFontStyles{fsBold});
  button_->Font()->SetColor(clBlack);
  const QImage enabled = Look();
  const TRect text = BoxOf(enabled, clBlack);
  ASSERT_LE(text.Left, text.Right) << "the caption drawn";
  EXPECT_EQ(BoxOf(enabled, ImageColour(0)).Right, -1) << "no glyph";
  EXPECT_LE(std::abs((text.Left + text.Right) - 39), 2) << "centred across";
  EXPECT_LE(std::abs((text.Top + text.Bottom) - 39), 4) << "centred down";

  button_->DisabledTextColors()->SetShadeColor(clBlue);
  button_->DisabledTextColors()->SetHighlightColor(clLime);
  button_->SetEnabled(false);
  const QImage disabled = Look();
  EXPECT_EQ(BoxOf(disabled, clBlack).Right, -1);
  EXPECT_EQ(BoxOf(disabled, clBlue), text) << "the shade in place";
  const TRect highlight = BoxOf(disabled, clLime);
  EXPECT_EQ(highlight.Right, text.Right + 1);
  EXPECT_EQ(highlight.Bottom, text.Bottom + 1);
}

// Transparent (the default) the face is not filled; flat, the edge shows only with the pointer
// inside.
TEST_F(WwSpeedButtonTest, TransparentPaintsNoBackgroundAndFlatShowsItsEdgeOnlyWhenHot) {
  EXPECT_TRUE(button_->Transparent());
  TwwSpeedButton fresh(nullptr);
  EXPECT_EQ(fresh.Width(), 25);
  EXPECT_FALSE(fresh.ControlStyle().Contains(csDoubleClicks));
  button_->SetFlat(true);
  const QImage cold = Look();
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(ColourAt(cold, x, y), ColorToRGB(clRed)) << x << "," << y;
  button_->Perform(CM_MOUSEENTER);
  const QImage hot = Look();
  EXPECT_NE(ColourAt(hot, 0, 20), ColorToRGB(clRed)) << "the edge";
  EXPECT_EQ(ColourAt(hot, 20, 20), ColorToRGB(clRed)) << "still no background";
  button_->Perform(CM_MOUSELEAVE);
  EXPECT_EQ(ColourAt(Look(), 0, 20), ColorToRGB(clRed));
}

// An action of a list with the button's images gives its image index; answered as IUnknown
// without counting.
TEST_F(WwSpeedButtonTest, TheActionsImageIndexAndTheUncountedInterface) {
  button_->SetImages(images_.get());
  auto* list = new TActionList(form_.get());
  list->SetImages(images_.get());
  auto* action = new TAction(form_.get());
  action->SetActionList(list);
  action->SetImageIndex(5);
  button_->SetAction(action);
  EXPECT_EQ(button_->ImageIndex(), 5);
  action->SetImageIndex(40);
  EXPECT_EQ(button_->ImageIndex(), 5) << "outside the list";
  void* unknown = nullptr;
  EXPECT_EQ(button_->QueryInterface(IID_IUnknown, &unknown), S_OK);
  EXPECT_EQ(unknown, static_cast<IUnknown*>(button_));
  EXPECT_EQ(button_->AddRef(), 1u);
  EXPECT_EQ(button_->Release(), 0u);
  list->SetImages(nullptr);
}

}  // namespace
