// Labels that only maximising the designer window brings into view show their letters at once.
#include <QtGui/QImage>
#include <QtWidgets/QWidget>
#include <string>

#include "platform/gui/Form.h"
#include "platform/gui/ScrollBox.h"
#include "report/designer/tests/DesignerWindowBench.h"
#include "report/designer/window/Workspace.h"

namespace {

class DesignerMaximiseTest : public DesignerWindowBench {};

// The pixels darker than mid-grey of a control's area as the scroll box paints it now; -1 when
// no part of the control lies in the box's view.
int DarkPixelsShown(TControl* aControl, TScrollBox* aBox) {
  const QImage shot = aBox->Widget()->grab().toImage();
  const TPoint corner = aControl->ClientToScreen(Point(0, 0));
  const TPoint boxCorner = aBox->ClientToScreen(Point(0, 0));
  const QRect shown =
      QRect(corner.X - boxCorner.X, corner.Y - boxCorner.Y, aControl->Width(), aControl->Height()) & shot.rect();
  if (shown.isEmpty()) return -1;
  int dark = 0;
  for (int y = shown.top(); y <= shown.bottom(); ++y)
    for (int x = shown.left(); x <= shown.right(); ++x) dark += qGray(shot.pixel(x, y)) < 100;
  return dark;
}

TEST_F(DesignerMaximiseTest, LabelsBroughtIntoViewByMaximisingShowTheirLetters) {
  header_->SetSpHeight(80);
  TppLabel* near = Add(header_, "lblNear", 10, 10, 60, 20);
  TppLabel* far = Add(header_, "lblFar", 600, 10, 60, 20);
  for (TppLabel* label : {near, far}) label->SetCaption("WWWW");
  Open();
  const int letters = DarkPixelsShown(near->DesignControl(), window_->sbxWorkspace);
  ASSERT_GT(letters, 100);
  ASSERT_EQ(DarkPixelsShown(far->DesignControl(), window_->sbxWorkspace), -1) << "out of view at first";
  window_->SetWindowState(wsMaximized);
  TestKit::ProcessMessages();
  EXPECT_EQ(DarkPixelsShown(far->DesignControl(), window_->sbxWorkspace), letters);
  EXPECT_EQ(DarkPixelsShown(near->DesignControl(), window_->sbxWorkspace), letters);
}

}  // namespace
