// "DANODATAVIEW", the New dialog's 32 x 32 picture of a data view class without a picture of
// its own: a small window listing fields, drawn in code on white (the gallery's transparent
// colour) and registered as a named graphic resource.
#include <vector>

#include "platform/gui/Bitmap.h"
#include "platform/gui/Canvas.h"
#include "report/dataaccess/design/DataDesignRegistrations.h"

namespace {

std::vector<Byte> DrawDataViewGlyph() {
  TBitmap bitmap(32, 32, pf24bit);
  TCanvas& canvas = *bitmap.Canvas();
  canvas.Brush()->SetColor(clWhite);
  canvas.FillRect(Rect(0, 0, 32, 32));
  // The window: a grey frame with a navy title bar.
  canvas.Pen()->SetColor(clGray);
  canvas.Brush()->SetColor(clSilver);
  canvas.Rectangle(3, 4, 29, 28);
  canvas.Brush()->SetColor(clNavy);
  canvas.FillRect(Rect(4, 5, 28, 10));
  // Its field list: white rows, each with a field's name in grey and a key in teal.
  canvas.Brush()->SetColor(clWhite);
  canvas.FillRect(Rect(5, 11, 27, 27));
  for (int top = 13; top < 26; top += 4) {
    canvas.Brush()->SetColor(clTeal);
    canvas.FillRect(Rect(7, top, 9, top + 2));
    canvas.Brush()->SetColor(clGray);
    canvas.FillRect(Rect(11, top, 24, top + 2));
  }
  return bitmap.SaveToBytes();
}

}  // namespace

void RegisterDataViewGlyph() {
  // The resource table keeps a pointer to the bytes: they live as long as the program.
  static const std::vector<Byte> bytes = DrawDataViewGlyph();
  RegisterGraphicResource("DANODATAVIEW", bytes.data(), bytes.size());
}
