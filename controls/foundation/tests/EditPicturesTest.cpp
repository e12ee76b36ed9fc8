// The file-name edit's compiled-in pictures and the two screen pointers it brings.
#include <gtest/gtest.h>

#include <QtGui/QCursor>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <memory>

#include "controls/foundation/EditButton.h"
#include "controls/foundation/EditPictures.h"
#include "platform/gui/Application.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Screen.h"

namespace {

// Building one TEditButton is expected to be enough for Screen to know two more cursors and for
// the named bitmaps to load. The Qt application has to exist before the button does. The cursors
// are then fetched by number and read back as Qt images, while the bitmaps are loaded by resource
// name and probed at chosen pixels.
TEST(EditPicturesTest, TheFirstEditButtonBringsThePointersAndPictures) {
  EnsureQtApplication();
  auto button = std::make_unique<TEditButton>(nullptr);

  struct Case {
    TCursor cursor;
    QPoint hotSpot;
  };
  for (const Case& c : {Case{crLibraryHand, {5, 0}}, Case{crLibraryDrag, {0, 0}}}) {
    SCOPED_TRACE(c.cursor);
    const QCursor& cursor = Screen->Cursors(c.cursor);
    ASSERT_EQ(cursor.shape(), Qt::BitmapCursor);
    EXPECT_EQ(cursor.hotSpot(), c.hotSpot);
    const QImage image = cursor.pixmap().toImage();
    EXPECT_EQ(image.size(), QSize(16, 16));
    EXPECT_EQ(qAlpha(image.pixel(c.hotSpot)), 255) << "the hot spot is on the picture";
    EXPECT_EQ(qAlpha(image.pixel(15, 15)), 0) << "outside the picture the screen shows";
  }

  TBitmap folder;
  folder.LoadFromResourceName("FEDITBMP");
  EXPECT_LE(folder.Width(), 15) << "the button keeps its natural width 21";
  EXPECT_EQ(folder.Canvas()->Pixel(7, 7), clYellow);
  TBitmap arrow;
  arrow.LoadFromResourceName("RXDROPDOWN");
  EXPECT_EQ(arrow.Width(), 7);
  EXPECT_EQ(arrow.Height(), 4);
  // Column 3 is the middle of the seven and row 3 the last of the four, so the tip of a downward
  // arrow is black here, while column 0 of the same row lies outside it and is white.
  EXPECT_EQ(arrow.Canvas()->Pixel(3, 3), clBlack);
  EXPECT_EQ(arrow.Canvas()->Pixel(0, 3), clWhite);
}

}  // namespace
