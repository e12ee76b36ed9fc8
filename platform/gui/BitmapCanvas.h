// The canvas of a bitmap: it draws on the bitmap's image, bringing back any rows changed
// through ScanLine before it paints.
#pragma once

#include "platform/gui/Canvas.h"

class TBitmap;

class TBitmapCanvas : public TCanvas {
  KOVAR_CLASS(TBitmapCanvas, TCanvas)

  explicit TBitmapCanvas(TBitmap* bitmap);

  void Detach() { SetDevice(nullptr); }

 protected:
  void CreateHandle() override;
  void Changed() override;

 private:
  TBitmap* bitmap_;
};
