// What the speed-button tests look at: a button painted over a red parent, and the twelve
// one-colour images of the navigator's image list.
#pragma once

#include <QtGui/QImage>
#include <memory>

#include "platform/gui/Bitmap.h"
#include "platform/gui/Colors.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/WinControl.h"

// The button as it paints now over a red parent of the given size, cut to the button.
inline QImage LookOverRed(TGraphicControl* Button, int ParentWidth, int ParentHeight) {
  QImage parent(ParentWidth, ParentHeight, QImage::Format_RGB32);
  parent.fill(Qt::red);
  Button->PaintOn(parent);
  return parent.copy(Button->Left(), Button->Top(), Button->Width(), Button->Height());
}

inline TColor ColourAt(const QImage& Image, int X, int Y) { return PixelToColor(Image.pixel(X, Y)); }

// Every image a colour of its own.
inline TColor ImageColour(int Index) { return RGB(Index * 20, 255 - Index * 20, (Index * 37) % 256); }

inline std::unique_ptr<TImageList> TwelveColouredImages() {
  auto images = std::make_unique<TImageList>(nullptr);
  images->SetWidth(16);
  images->SetHeight(16);
  for (int i = 0; i < 12; ++i) {
    TBitmap image(16, 16);
    image.Canvas()->Brush()->SetColor(ImageColour(i));
    image.Canvas()->FillRect(Rect(0, 0, 16, 16));
    images->AddMasked(&image, clNone);
  }
  return images;
}
