// A parent painted in red and blue stripes two pixels wide, for telling see-through controls
// from opaque ones in pictures.
#pragma once

#include <QtGui/QColor>

#include "platform/gui/Canvas.h"
#include "platform/gui/Colors.h"
#include "platform/gui/WinControl.h"

class TStripedParent : public TCustomControl {
  KOVAR_CLASS(TStripedParent, TCustomControl)
 public:
  explicit TStripedParent(TComponent* AOwner) : TCustomControl(AOwner) {}
  static bool IsStripe(QRgb Pixel) { return Pixel == qRgb(255, 0, 0) || Pixel == qRgb(0, 0, 255); }

 protected:
  void Paint() override {
    for (Integer x = 0; x < Width(); x += 2) {
      Canvas()->Brush()->SetColor((x / 2) % 2 ? clBlue : clRed);
      Canvas()->FillRect(TRect{x, 0, x + 2, Height()});
    }
  }
};
