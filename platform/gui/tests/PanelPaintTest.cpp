// A panel paints its layers from the outside in: the single border, the outer bevel, the border
// width in the panel's colour, the inner bevel and the body, each in its place across a row.
#include <gtest/gtest.h>

#include <QtWidgets/QWidget>

#include "platform/gui/Panel.h"
#include "platform/gui/tests/ControlsTestSupport.h"

namespace {

TEST_F(ControlsTest, PanelPaintsBorderBevelsAndBodyInTheirPlaces) {
  auto* panel = Add<TPanel>(10, 10, 16, 16);
  panel->SetColor(clYellow);
  panel->SetBorderStyle(bsSingle);
  panel->SetBevelOuter(bvRaised);
  panel->SetBorderWidth(2);
  panel->SetBevelInner(bvLowered);
  ShowForm();
  panel->Repaint();
  TestKit::ProcessMessages();
  const QImage shown = panel->Widget()->grab().toImage();
  ASSERT_EQ(shown.width(), 16);
  const TColor frame = ColorToRGB(clWindowFrame), light = ColorToRGB(clBtnHighlight),
               dark = ColorToRGB(clBtnShadow), body = ColorToRGB(clYellow);
  // The middle row, left to right: border, raised bevel, border width, lowered bevel, body, and
  // the same again mirrored.
  const TColor expected[16] = {frame, light, body, body, dark,  body,  body, body,
                               body,  body,  body, light, body, body, dark, frame};
  for (int x = 0; x < 16; ++x) {
    SCOPED_TRACE("x " + IntToStr(x));
    EXPECT_EQ(PixelToColor(shown.pixel(x, 8)), expected[x]);
  }
}

}  // namespace
