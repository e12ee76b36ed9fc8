#include "report/foundation/Glyphs.h"

#include "platform/gui/GraphicsObjects.h"

// ---- primitives -------------------------------------------------------------------------

void ppGlyphLine(TCanvas* aCanvas, Integer x1, Integer y1, Integer x2, Integer y2, TColor aColor) {
  aCanvas->Pen()->SetColor(aColor);
  aCanvas->MoveTo(x1, y1);
  // A line leaves out its end point; one step further draws it.
  if (x1 == x2 && y1 == y2) aCanvas->LineTo(x2 + 1, y2 + 1);
  else if (y1 == y2) aCanvas->LineTo(x2 + 1, y2);
  else if (x1 == x2) aCanvas->LineTo(x2, y2 + 1);
  else aCanvas->LineTo(x2, y2);
}

void ppGlyphFillRect(TCanvas* aCanvas, Integer x1, Integer y1, Integer x2, Integer y2, TColor aColor) {
  aCanvas->Brush()->SetColor(aColor);
  aCanvas->Pen()->SetColor(aColor);
  aCanvas->FillRect(Rect(x1, y1, x2 + 1, y2 + 1));
}

void ppGlyphFrameRect(TCanvas* aCanvas, Integer x1, Integer y1, Integer x2, Integer y2, TColor aColor) {
  aCanvas->Brush()->SetColor(aColor);
  aCanvas->Pen()->SetColor(aColor);
  aCanvas->FrameRect(Rect(x1, y1, x2 + 1, y2 + 1));
}

void ppGlyphEllipse(TCanvas* aCanvas, Integer x1, Integer y1, Integer x2, Integer y2, TColor aColor) {
  aCanvas->Brush()->SetColor(aColor);
  aCanvas->Pen()->SetColor(aColor);
  aCanvas->Ellipse(x1, y1, x2 + 1, y2 + 1);
}

void ppGlyphFloodFill(TCanvas* aCanvas, Integer x, Integer y, TColor aColor) {
  const TColor surface = aCanvas->Pixel(x, y);
  aCanvas->Brush()->SetColor(aColor);
  aCanvas->Pen()->SetColor(aColor);
  aCanvas->FloodFill(x, y, surface, fsSurface);
}

void ppGlyphTextOut(TCanvas* aCanvas, Integer x, Integer y, const String& aText) { aCanvas->TextOut(x - 1, y - 2, aText); }

void ppGlyphTextRect(TCanvas* aCanvas, Integer x, Integer y, Integer aWidth, Integer aHeight, const String& aText) {
  aCanvas->Brush()->SetColor(aCanvas->Font()->Color() == clWhite ? clBlack : clWhite);
  if (aCanvas->TextWidth(aText) <= aWidth && aCanvas->TextHeight(aText) <= aHeight)
    ppGlyphTextOut(aCanvas, x, y, aText);
  else
    aCanvas->TextRect(Rect(x, y, x + aWidth, y + aHeight), x, y, aText);
}

void ppGlyphAlignedText(TCanvas* aCanvas, Integer x, Integer y, const String& aText, Integer aAlignment) {
  if (aAlignment == 0) ppGlyphTextOut(aCanvas, x, y, aText);
  else if (aAlignment == 1) aCanvas->TextOut(x - aCanvas->TextWidth(aText) + 1, y - 2, aText);
}

// ---- base ---------------------------------------------------------------------------------

std::unique_ptr<TBitmap> TppMetaBitmap::CreateBitmap(TClass aGlyphClass) {
  auto bitmap = std::make_unique<TBitmap>();
  AssignToBitmap(aGlyphClass, bitmap.get());
  return bitmap;
}

void TppMetaBitmap::AssignToBitmap(TClass aGlyphClass, TBitmap* aBitmap) {
  if (!aGlyphClass || !aGlyphClass->InheritsFrom(StaticClass())) return;
  std::unique_ptr<TObject> glyph(aGlyphClass->NewInstance());
  static_cast<TppMetaBitmap*>(glyph.get())->DrawToBitmap(aBitmap);
}

void TppMetaBitmap::DrawToBitmap(TBitmap* aBitmap) {
  if (!aBitmap) return;
  aBitmap->SetSize(Width, Height);
  TCanvas* canvas = aBitmap->Canvas();
  canvas->Brush()->SetColor(Color);
  canvas->FillRect(Rect(0, 0, Width, Height));
  Draw(canvas);
}

TppPreviewIcon::TppPreviewIcon() {
  Width = 16;
  Height = 16;
  Color = clGreen;
}

// ---- preview icons --------------------------------------------------------------------------

void TppAutoSearchIcon::Draw(TCanvas* c) {
  ppGlyphEllipse(c, 2, 1, 10, 9, clBlack);   // the ring
  ppGlyphEllipse(c, 3, 2, 9, 8, clSilver);   // the lens
  ppGlyphLine(c, 4, 4, 5, 3, clWhite);       // the glint
  ppGlyphLine(c, 9, 9, 13, 13, clNavy);      // the handle
  ppGlyphLine(c, 10, 9, 14, 13, clNavy);
  ppGlyphLine(c, 9, 10, 13, 14, clNavy);
}

void TppPrinterIcon::Draw(TCanvas* c) {
  ppGlyphFillRect(c, 1, 7, 14, 13, clSilver);  // body
  ppGlyphFrameRect(c, 1, 7, 14, 13, clBlack);
  ppGlyphFrameRect(c, 4, 1, 11, 7, clBlack);   // the sheet, white inside
  ppGlyphFloodFill(c, 7, 4, clWhite);
  ppGlyphLine(c, 3, 12, 12, 12, clBlack);
  ppGlyphFillRect(c, 11, 9, 12, 9, clYellow);  // lamp
}

void TppZoomIcon::Draw(TCanvas* c) {
  ppGlyphFillRect(c, 2, 2, 13, 13, clTeal);
  for (Integer d = 4; d <= 22; d += 3)  // grey diagonal hatching inside the frame
    for (Integer x = 3; x <= 12; ++x) {
      const Integer y = d - x;
      if (y >= 3 && y <= 12) c->SetPixel(x, y, clGray);
    }
  ppGlyphFrameRect(c, 2, 2, 13, 13, clBlack);
}

void TppZoomPageWidthIcon::Draw(TCanvas* c) {
  inherited::Draw(c);
  ppGlyphFillRect(c, 4, 5, 11, 13, clWhite);
  ppGlyphFrameRect(c, 4, 5, 11, 13, clBlack);
  for (Integer y : {7, 9, 11}) {
    ppGlyphLine(c, 6, y, 8, y, clBlack);
    c->SetPixel(9, y, clBlack);  // the dots
  }
}

void TppZoomWholePageIcon::Draw(TCanvas* c) {
  inherited::Draw(c);
  ppGlyphFillRect(c, 5, 4, 10, 11, clWhite);
  ppGlyphFrameRect(c, 5, 4, 10, 11, clBlack);
  ppGlyphLine(c, 7, 6, 8, 6, clBlack);
  ppGlyphLine(c, 7, 8, 8, 8, clBlack);
}

void TppZoom100PercentIcon::Draw(TCanvas* c) {
  inherited::Draw(c);
  ppGlyphFillRect(c, 5, 5, 13, 13, clWhite);
  ppGlyphFrameRect(c, 5, 5, 13, 13, clBlack);
  ppGlyphFillRect(c, 7, 7, 8, 8, clBlack);
  ppGlyphFillRect(c, 10, 7, 11, 8, clBlack);
  ppGlyphFillRect(c, 7, 10, 8, 11, clBlack);
  ppGlyphFillRect(c, 10, 10, 11, 11, clBlack);
}

// ---- double glyphs ----------------------------------------------------------------------------

TppDoubleGlyphIcon::TppDoubleGlyphIcon() {
  Width = 32;
  Color = clBtnFace;
}

void TppDoubleGlyphIcon::Draw(TCanvas* c) {
  DrawGlyph(c, 0, EnabledColor());
  DrawGlyph(c, 16, DisabledColor());
}

namespace {

void FilledPolygon(TCanvas* c, Integer offset, TColor color, std::vector<TPoint> points) {
  for (TPoint& p : points) p.X += offset;
  c->Brush()->SetColor(color);
  c->Pen()->SetColor(color);
  c->Polygon(points);
}

}  // namespace

void TppFirstIcon::DrawGlyph(TCanvas* c, Integer o, TColor color) {
  ppGlyphFillRect(c, 3 + o, 1, 4 + o, 13, color);
  FilledPolygon(c, o, color, {{7, 7}, {12, 2}, {12, 13}, {7, 8}});
}

void TppLastIcon::DrawGlyph(TCanvas* c, Integer o, TColor color) {
  ppGlyphFillRect(c, 10 + o, 1, 11 + o, 13, color);
  FilledPolygon(c, o, color, {{2, 2}, {7, 7}, {7, 8}, {2, 13}});
}

void TppNextIcon::DrawGlyph(TCanvas* c, Integer o, TColor color) {
  FilledPolygon(c, o, color, {{5, 2}, {10, 7}, {10, 8}, {5, 13}});
}

void TppPriorIcon::DrawGlyph(TCanvas* c, Integer o, TColor color) {
  FilledPolygon(c, o, color, {{4, 7}, {9, 2}, {9, 13}, {4, 8}});
}

void TppTextSearchIcon::DrawGlyph(TCanvas* c, Integer o, TColor color) {
  const bool enabled = o == 0;
  // Two barrels joined by a bridge.
  ppGlyphFillRect(c, 1 + o, 3, 5 + o, 12, color);
  ppGlyphFillRect(c, 9 + o, 3, 13 + o, 12, color);
  ppGlyphFillRect(c, 6 + o, 5, 8 + o, 8, color);
  ppGlyphLine(c, 2 + o, 4, 2 + o, 10, enabled ? clSilver : clYellow);
  ppGlyphLine(c, 10 + o, 4, 10 + o, 10, enabled ? clSilver : clYellow);
  if (enabled) {
    c->SetPixel(3 + o, 11, clWhite);
    c->SetPixel(11 + o, 11, clWhite);
  }
}
