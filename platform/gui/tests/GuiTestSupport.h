// Shared helpers of the drawing tests: a Qt application for text, small bitmaps from rows.
#pragma once

#include <QtWidgets/QApplication>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gui/Application.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Canvas.h"

// Text needs a Qt application (a widgets one, as forms share the test program); the test
// main is GoogleTest's, so one is made on first use.
inline void EnsureGuiApplication() {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // The program's own application object: it is never destroyed, since Qt's process-wide
  // objects may be gone by the time static destructors run.
  EnsureQtApplication();
}

// One character per pixel: '.' white, '#' black, 'r' red, 'g' green, 'b' blue, 'x' grey.
inline TColor ColorOfChar(char c) {
  switch (c) {
    case '#': return clBlack;
    case 'r': return clRed;
    case 'g': return clLime;
    case 'b': return clBlue;
    case 'x': return clGray;
    case 'y': return clYellow;
    default: return clWhite;
  }
}

inline char CharOfColor(TColor c) {
  switch (c) {
    case clBlack: return '#';
    case clRed: return 'r';
    case clLime: return 'g';
    case clBlue: return 'b';
    case clGray: return 'x';
    case clYellow: return 'y';
    case clWhite: return '.';
    default: return '?';
  }
}

inline std::vector<std::string> Rows(TBitmap& bitmap) {
  std::vector<std::string> rows;
  const QImage& image = bitmap.Image();
  for (int y = 0; y < image.height(); ++y) {
    std::string row;
    for (int x = 0; x < image.width(); ++x) row += CharOfColor(PixelToColor(image.pixel(x, y)));
    rows.push_back(row);
  }
  return rows;
}

inline void Paint(TBitmap& bitmap, const std::vector<std::string>& rows) {
  bitmap.SetSize(static_cast<Integer>(rows[0].size()), static_cast<Integer>(rows.size()));
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x)
      bitmap.Canvas()->SetPixel(static_cast<Integer>(x), static_cast<Integer>(y), ColorOfChar(rows[y][x]));
}
