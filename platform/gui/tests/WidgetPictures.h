// Pictures of real controls for the painting tests: a control's window grabbed after the pending
// paints, and the regions of it that hold a colour.
#pragma once

#include <QtGui/QImage>
#include <QtWidgets/QWidget>
#include <vector>

#include "platform/gui/Colors.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/WinControl.h"

inline QRgb RgbOfColor(TColor color) {
  const TColor rgb = ColorToRGB(color);
  return qRgb(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

// The control's window as shown, child windows included.
inline QImage WidgetPicture(TWinControl* control) {
  TestKit::ProcessMessages();
  return control->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Columns (x) holding a pixel of Ink within rows [y0, y1).
inline std::vector<int> InkedColumns(const QImage& image, QRgb ink, int y0, int y1) {
  std::vector<int> columns;
  for (int x = 0; x < image.width(); ++x)
    for (int y = y0; y < y1; ++y)
      if (image.pixel(x, y) == ink) {
        columns.push_back(x);
        break;
      }
  return columns;
}

// Pixels of Colour within Area (the whole picture when empty).
inline int CountOfRgb(const QImage& image, QRgb colour, QRect area = QRect()) {
  if (area.isNull()) area = image.rect();
  area &= image.rect();
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) n += image.pixel(x, y) == colour;
  return n;
}
