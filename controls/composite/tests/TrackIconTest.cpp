// The track icon offscreen: its picture by name and size, and the see-through paint.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <memory>

#include "controls/composite/RichEditClasses.h"
#include "controls/composite/TrackIcon.h"
#include "platform/gui/Application.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Form.h"

namespace {

// Starts the icon at 30 by 30, a size that neither picture has, so a change made by the picture's
// name shows.
class TrackIconTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureQtApplication();
    RegisterRichEditClasses();
    form_ = std::make_unique<TForm>(nullptr);
    icon_ = new TwwTrackIcon(form_.get());
    icon_->SetParent(form_.get());
    icon_->SetBounds(20, 10, 30, 30);
  }
  std::unique_ptr<TForm> form_;
  TwwTrackIcon* icon_ = nullptr;
};

TEST_F(TrackIconTest, TheNamedPictureSetsTheSizeAndAMissingOneLeavesNothing) {
  // The lookup ignores case, and the icon shrinks from 30 by 30 to the picture's own size.
  icon_->SetBitmapName("wwRulerUp");  // the resource is WWRULERUP
  EXPECT_EQ(icon_->Width(), 9);
  EXPECT_EQ(icon_->Height(), 7);
  EXPECT_EQ(icon_->Bitmap()->Width(), 9);

  icon_->SetBitmapName("wwRulerDown");
  EXPECT_EQ(icon_->Height(), 7);
  EXPECT_EQ(icon_->Bitmap()->Canvas()->Pixel(0, 0), clBlack) << "the down marker's flat edge is on top";

  // An unknown name clears the earlier picture and size instead of keeping them, while the
  // position stays.
  icon_->SetBitmapName("NoSuchPicture");
  EXPECT_EQ(icon_->Width(), 0);
  EXPECT_EQ(icon_->Height(), 0);
  EXPECT_TRUE(icon_->Bitmap()->Empty());
  EXPECT_EQ(icon_->Left(), 20);
}

// The bottom-left pixel's colour shows the parent; the marker's own pixels cover it.
TEST_F(TrackIconTest, ThePictureIsPaintedWithItsBackgroundSeeThrough) {
  icon_->SetBitmapName("WWRULERUP");
  // The whole parent starts red, so a pixel still red was not painted over. The offsets 20 and 10
  // below are the icon's position.
  QImage parent(80, 40, QImage::Format_RGB32);
  parent.fill(Qt::red);
  icon_->PaintOn(parent);
  const QRgb red = qRgb(255, 0, 0);
  EXPECT_EQ(parent.pixel(20 + 0, 10 + 6), red) << "the see-through corner";
  EXPECT_EQ(parent.pixel(20 + 0, 10 + 0), red);
  EXPECT_EQ(parent.pixel(20 + 4, 10 + 0), qRgb(0, 0, 0)) << "the tip";
  EXPECT_EQ(parent.pixel(20 + 4, 10 + 3), qRgb(192, 192, 192)) << "the fill";
  // Column 12 lies beyond the picture's 9 columns but inside the 30 the icon had before it was
  // named.
  EXPECT_EQ(parent.pixel(20 + 12, 10 + 3), red) << "beside the icon";
}

}  // namespace
