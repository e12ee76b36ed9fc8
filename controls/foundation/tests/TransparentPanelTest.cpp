// The navigator's transparent panel on a real form offscreen, over a striped parent: its bevels
// and border over the stripes, the stripes at its new place after a move, and its children
// repainted with it.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QWidget>
#include <memory>

#include "controls/foundation/TransparentPanel.h"
#include "platform/gui/Application.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Form.h"
#include "platform/gui/TestKit.h"

namespace {

// Diagonal-ish stripes that never look the same after a shift of the panel.
class StripedBox : public TCustomControl {
  KOVAR_CLASS(StripedBox, TCustomControl)

  explicit StripedBox(TComponent* AOwner) : TCustomControl(AOwner) {}
  Integer Phase = 0;
  TColor StripeAt(Integer X, Integer Y) const { return ((X / 4 + Y / 3 + Phase) % 2) ? clRed : clNavy; }

 protected:
  void Paint() override {
    for (Integer y = 0; y < Height(); ++y)
      for (Integer x = 0; x < Width(); ++x) Canvas()->SetPixel(x, y, StripeAt(x, y));
  }
};

class PaintCountingBox : public TCustomControl {
  KOVAR_CLASS(PaintCountingBox, TCustomControl)

  explicit PaintCountingBox(TComponent* AOwner) : TCustomControl(AOwner) {}
  int Paints = 0;

 protected:
  void Paint() override {
    ++Paints;
    Canvas()->Brush()->SetColor(clBlue);
    Canvas()->FillRect(ClientRect());
  }
};

class TransparentPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureQtApplication();
    form_.reset(NewForm<TForm>(nullptr));
    form_->SetBounds(10, 10, 240, 160);
    stripes_ = new StripedBox(form_.get());
    stripes_->SetBounds(0, 0, 220, 120);
    stripes_->SetParent(form_.get());
    panel_ = new TwwCustomTransparentPanel(form_.get());
    panel_->SetBounds(20, 20, 60, 40);
    panel_->SetBevelInner(bvLowered);
    panel_->SetBorderWidth(2);
    panel_->SetColor(clYellow);
    panel_->SetCaption("Net pay");
    panel_->SetParent(stripes_);
    child_ = new PaintCountingBox(form_.get());
    child_->SetBounds(40, 10, 10, 10);
    child_->SetParent(panel_);
  }
  void TearDown() override {
    form_.reset();
    TestKit::ProcessMessages();
  }
  // The striped box's area on screen (at the form's client origin), once pending paints are done.
  QImage Shot() {
    TestKit::ProcessMessages();
    const TPoint offset = form_->ClientOffset();
    return form_->Widget()->grab().toImage().copy(offset.X, offset.Y, 220, 120);
  }
  static TColor At(const QImage& Image, Integer X, Integer Y) { return PixelToColor(Image.pixel(X, Y)); }
  static bool Inside(const TRect& R, Integer X, Integer Y) {
    return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom;
  }
  // Points of Area (in the striped box) that do not show the stripes, outside Skip.
  int OffStripes(const QImage& Image, const TRect& Area, const TRect& Skip = {}) {
    int off = 0;
    for (Integer y = Area.Top; y < Area.Bottom; ++y)
      for (Integer x = Area.Left; x < Area.Right; ++x)
        if (!Inside(Skip, x, y) && At(Image, x, y) != stripes_->StripeAt(x, y)) ++off;
    return off;
  }

  std::unique_ptr<TForm> form_;
  StripedBox* stripes_ = nullptr;
  TwwCustomTransparentPanel* panel_ = nullptr;
  PaintCountingBox* child_ = nullptr;
};

TEST_F(TransparentPanelTest, ShowsItsParentInsideItsBevelsAndBorder) {
  panel_->SetTransparent(true);
  form_->Show();
  EXPECT_NE(panel_->StyleWord(GWL_EXSTYLE) & WS_EX_TRANSPARENT, 0u);
  EXPECT_FALSE(panel_->ControlStyle().Contains(csOpaque));
  const QImage shot = Shot();
  // The panel at (20, 20): outer raised bevel 1, border 2 in its colour, inner lowered bevel 1.
  const Integer top = 40, left = 20, right = 79;
  EXPECT_EQ(At(shot, left, top), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(At(shot, right, top), ColorToRGB(clBtnShadow));
  EXPECT_EQ(At(shot, left + 1, top), ColorToRGB(clYellow));
  EXPECT_EQ(At(shot, left + 2, top), ColorToRGB(clYellow));
  EXPECT_EQ(At(shot, left + 3, top), ColorToRGB(clBtnShadow));
  EXPECT_EQ(At(shot, right - 3, top), ColorToRGB(clBtnHighlight));
  // Inside the bevels only the stripes (no background, no caption) and the child.
  EXPECT_EQ(OffStripes(shot, Rect(24, 24, 76, 56), Bounds(60, 30, 10, 10)), 0);
  EXPECT_EQ(At(shot, 65, 35), ColorToRGB(clBlue));

  panel_->SetTransparent(false);
  EXPECT_EQ(panel_->StyleWord(GWL_EXSTYLE) & WS_EX_TRANSPARENT, 0u);
  EXPECT_TRUE(panel_->ControlStyle().Contains(csOpaque));
  EXPECT_EQ(At(Shot(), 30, 28), ColorToRGB(clYellow)) << "an opaque panel fills itself";
}

TEST_F(TransparentPanelTest, MovedItShowsTheStripesAtItsNewPlaceAndNoneOfItsOldPixels) {
  panel_->SetTransparent(true);
  form_->Show();
  Shot();
  panel_->SetBounds(102, 51, 60, 40);
  const QImage shot = Shot();
  EXPECT_EQ(OffStripes(shot, Rect(20, 20, 80, 60)), 0) << "the old place";
  EXPECT_EQ(OffStripes(shot, Rect(106, 55, 158, 87), Bounds(142, 61, 10, 10)), 0) << "the new place";
  EXPECT_EQ(At(shot, 102, 70), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(At(shot, 147, 66), ColorToRGB(clBlue)) << "the child moved with it";
}

TEST_F(TransparentPanelTest, InvalidatingItRepaintsTheParentUnderItAndItsChildren) {
  panel_->SetTransparent(true);
  form_->Show();
  Shot();
  const int paints = child_->Paints;
  stripes_->Phase = 1;  // the parent changes without knowing it
  panel_->Invalidate();
  const QImage shot = Shot();
  EXPECT_EQ(OffStripes(shot, Rect(24, 24, 76, 56), Bounds(60, 30, 10, 10)), 0);
  EXPECT_GT(child_->Paints, paints);
  // Painting settles: nothing keeps asking for more.
  const int settled = child_->Paints;
  TestKit::ProcessMessages();
  EXPECT_EQ(child_->Paints, settled);
}

}  // namespace
