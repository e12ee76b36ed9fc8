/*
 * Paints small pictures on bitmaps with canvas calls. TppMetaBitmap makes a short-lived instance
 * of a glyph class, sizes the bitmap, fills it with the background colour and lets the class's
 * Draw paint on it. The shape primitives leave their colours set on the canvas, so each shape sets
 * its own, and later shapes cover earlier ones. The window, funnel, column, grid and sort list
 * helpers build larger pictures; the icons after them are fixed pixel drawings, the double ones
 * with an enabled and a disabled picture side by side.
 */
#include "report/foundation/Glyphs.h"

#include <algorithm>
#include <cstdint>

#include "platform/gui/GraphicsObjects.h"
#include "platform/runtime/SysUtils.h"

// ---- primitives -------------------------------------------------------------------------

void ppGlyphLine(TCanvas* aCanvas, Integer x1, Integer y1, Integer x2, Integer y2, TColor aColor) {
  // Horizontal and vertical lines must run right or down, since the extra step is added to x2 or
  // y2. A diagonal gets none: 9,9 to 13,13 ends at pixel 12,12.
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
  // The canvas leaves out a rectangle's right and bottom edge, hence the + 1: corners 11,9 and
  // 12,9 paint two pixels.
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
  // Read before painting: the fill spreads from here over touching pixels of this colour, so the
  // area needs a closed border.
  const TColor surface = aCanvas->Pixel(x, y);
  aCanvas->Brush()->SetColor(aColor);
  aCanvas->Pen()->SetColor(aColor);
  aCanvas->FloodFill(x, y, surface, fsSurface);
}

void ppGlyphTextOut(TCanvas* aCanvas, Integer x, Integer y, const String& aText) { aCanvas->TextOut(x - 1, y - 2, aText); }

void ppGlyphTextRect(TCanvas* aCanvas, Integer x, Integer y, Integer aWidth, Integer aHeight, const String& aText) {
  // The brush paints behind the letters, so white text gets a black ground and other colours a
  // white one. Text too large for the rectangle is clipped to it and starts without
  // ppGlyphTextOut's shift.
  aCanvas->Brush()->SetColor(aCanvas->Font()->Color() == clWhite ? clBlack : clWhite);
  if (aCanvas->TextWidth(aText) <= aWidth && aCanvas->TextHeight(aText) <= aHeight)
    ppGlyphTextOut(aCanvas, x, y, aText);
  else
    aCanvas->TextRect(Rect(x, y, x + aWidth, y + aHeight), x, y, aText);
}

void ppGlyphAlignedText(TCanvas* aCanvas, Integer x, Integer y, const String& aText, Integer aAlignment) {
  // Alignment 1 ends the text at pixel x: a text 10 wide at x = 20 starts at 11. Values other than
  // 0 and 1 draw nothing.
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
  // This test is what makes the static_cast below valid.
  if (!aGlyphClass || !aGlyphClass->InheritsFrom(StaticClass())) return;
  std::unique_ptr<TObject> glyph(aGlyphClass->NewInstance());
  static_cast<TppMetaBitmap*>(glyph.get())->DrawToBitmap(aBitmap);
}

void TppMetaBitmap::DrawToBitmap(TBitmap* aBitmap) {
  if (!aBitmap) return;
  aBitmap->SetSize(Width, Height);
  TCanvas* canvas = aBitmap->Canvas();
  // Draw starts on this background, and ppGlyphFloodFill reads it, so the size and the fill come
  // first.
  canvas->Brush()->SetColor(Color);
  canvas->FillRect(Rect(0, 0, Width, Height));
  Draw(canvas);
}

// ---- wizard pictures -------------------------------------------------------------------------

namespace {

// A framed window with a navy title and a grey shadow to the right and below.
void DrawWindow(TCanvas* c, Integer x1, Integer y1, Integer x2, Integer y2) {
  // The shadow lies one pixel outside the given corners, so the bitmap needs room for it. The
  // title comes last and covers the frame's top rows.
  ppGlyphLine(c, x2 + 1, y1 + 1, x2 + 1, y2 + 1, clGray);
  ppGlyphLine(c, x1 + 1, y2 + 1, x2 + 1, y2 + 1, clGray);
  ppGlyphFillRect(c, x1 + 1, y1 + 1, x2 - 1, y2 - 1, clWhite);
  ppGlyphFrameRect(c, x1, y1, x2, y2, clBlack);
  ppGlyphFillRect(c, x1, y1, x2, y1 + 3, clNavy);
}

}  // namespace

void TppMetaBitmap::DrawFunnel(TCanvas* c, Integer x, Integer y) {
  // The body narrows from the rim to the spout.
  for (Integer row = 0; row <= 16; ++row) {
    // The inset grows from 0 at the rim through 6 in row 8 to 12 in row 16, which then spans x +
    // 12 to x + 17, the width of the neck below.
    const Integer inset = row * 12 / 16;
    ppGlyphLine(c, x + inset, y + 4 + row, x + 29 - inset, y + 4 + row, row < 3 ? clTeal : clAqua);
    c->SetPixel(x + inset, y + 4 + row, clBlack);
    c->SetPixel(x + 29 - inset, y + 4 + row, clGray);
  }
  ppGlyphFillRect(c, x + 12, y + 21, x + 17, y + 22, clAqua);
  ppGlyphFillRect(c, x + 13, y + 23, x + 16, y + 30, clAqua);  // the spout
  ppGlyphLine(c, x + 12, y + 23, x + 12, y + 30, clBlack);
  ppGlyphLine(c, x + 17, y + 23, x + 17, y + 30, clGray);
  // A clear brush lets the body show through the rim; the solid style must come back for later
  // fills.
  c->Brush()->SetStyle(bsClear);
  c->Pen()->SetColor(clBlack);
  c->Ellipse(x, y + 2, x + 30, y + 7);  // the rim
  c->Brush()->SetStyle(bsSolid);
  for (Integer dash = x + 6; dash <= x + 22; dash += 4) ppGlyphLine(c, dash, y + 4, dash + 1, y + 4, clSilver);
}

void TppMetaBitmap::DrawFieldColumns(TCanvas* c, Integer x, Integer y, bool aFirst, bool aSecond, bool aThird) {
  ppGlyphFrameRect(c, x, y, x + 30, y + 24, clBlack);
  ppGlyphFillRect(c, x, y, x + 30, y + 2, clNavy);
  ppGlyphFillRect(c, x + 1, y + 3, x + 29, y + 23, clWhite);
  const Integer columns[] = {x + 3, x + 12, x + 21};
  const bool flags[] = {aFirst, aSecond, aThird};
  for (int i = 0; i < 3; ++i) {
    const Integer cx = columns[i];
    // Highlights are 9 pixels wide and columns 9 apart, so neighbours touch without overlapping;
    // they go under the text lines.
    if (flags[i]) ppGlyphFillRect(c, cx - 1, y + 4, cx + 7, y + 22, clAqua);
    for (Integer line = 0; line < 9; ++line)
      ppGlyphLine(c, cx, y + 5 + 2 * line, cx + 6, y + 5 + 2 * line, flags[i] ? clBlack : clGray);
  }
}

void TppMetaBitmap::DrawDataGrid(TCanvas* c, Integer x, Integer y, Integer aColumns, Integer aRows,
                                 const std::vector<bool>& aSelected) {
  const Integer right = x + 12 * aColumns + 5, bottom = y + 4 * aRows + 7;
  DrawWindow(c, x, y, right, bottom);
  for (Integer col = 0; col < aColumns; ++col) {
    const Integer left = x + 3 + 12 * col;
    // A list shorter than the columns leaves the rest unselected. With more than seven rows the
    // highlight stops at y + 34, above the window's bottom.
    if (col < static_cast<Integer>(aSelected.size()) && aSelected[static_cast<std::size_t>(col)])
      ppGlyphFillRect(c, left, y + 4, left + 10, std::min(y + 34, bottom - 1), clAqua);
    ppGlyphLine(c, left, y + 5, left + 6, y + 5, clSilver);  // header mark
    if (col > 0) ppGlyphLine(c, left - 1, y + 4, left - 1, bottom - 1, clSilver);
  }
  // Cell bars of varying length, the same picture every time.
  std::uint32_t seed = 0x2545F491u;
  for (Integer row = 0; row < aRows; ++row) {
    const Integer top = y + 7 + 4 * row;
    ppGlyphLine(c, x + 1, top - 1, right - 1, top - 1, clSilver);
    for (Integer col = 0; col < aColumns; ++col) {
      // Unsigned arithmetic wraps, and the fixed start repeats the sequence on each call. The low
      // bits of such a generator cycle quickly, so higher ones are taken; the length comes out as
      // 5 to 8.
      seed = seed * 1103515245u + 12345u;
      const Integer length = 5 + static_cast<Integer>((seed >> 16) % 4);
      const Integer left = x + 4 + 12 * col;
      ppGlyphLine(c, left, top + 1, left + length - 1, top + 1, clGray);
    }
  }
}

void TppMetaBitmap::DrawSortList(TCanvas* c, Integer x, Integer y, Integer aRows, bool aSorted, bool aHighlighted) {
  DrawWindow(c, x, y, x + 63, y + 47);
  const Integer rows = std::clamp<Integer>(aRows, 0, 4);
  std::vector<String> names{"BBB", "CCC", "AAA", "DDD"};
  // Cut before sorting: three rows give BBB, CCC, AAA unsorted and AAA, BBB, CCC sorted. The clamp
  // keeps the count within the four names.
  names.resize(static_cast<std::size_t>(rows));
  if (aSorted) std::sort(names.begin(), names.end());
  TFont* font = c->Font();
  font->SetName("SMALL FONTS");
  for (Integer i = 0; i < rows; ++i) {
    const Integer top = y + 10 + 12 * i;
    if (aHighlighted) ppGlyphFillRect(c, x + 2, top - 1, x + 61, top + 8, clAqua);
    // Text must not paint its own ground over the highlight; the solid style returns below for the
    // next row's fill.
    c->Brush()->SetStyle(bsClear);
    font->SetSize(6);
    font->SetStyle({fsBold});
    font->SetColor(clGray);
    c->TextOut(x + 5, top, IntToStr(i + 1));
    font->SetSize(5);
    font->SetStyle({});
    font->SetColor(clBlack);
    c->TextOut(x + 15, y + 11 + 12 * i, names[static_cast<std::size_t>(i)]);
    font->SetColor(clGray);
    c->TextOut(x + 34, y + 11 + 12 * i, "XXX");
    c->TextOut(x + 48, y + 11 + 12 * i, "XXX");
    c->Brush()->SetStyle(bsSolid);
  }
}

TppPreviewIcon::TppPreviewIcon() {
  Width = 16;
  Height = 16;
  Color = clGreen;
}

// ---- preview icons --------------------------------------------------------------------------

void TppAutoSearchIcon::Draw(TCanvas* c) {
  ppGlyphEllipse(c, 2, 1, 10, 9, clBlack);   // the ring
  // One pixel inside the black disc, so only its rim stays visible.
  ppGlyphEllipse(c, 3, 2, 9, 8, clSilver);   // the lens
  ppGlyphLine(c, 4, 4, 5, 3, clWhite);       // the glint
  ppGlyphLine(c, 9, 9, 13, 13, clNavy);      // the handle
  ppGlyphLine(c, 10, 9, 14, 13, clNavy);
  ppGlyphLine(c, 9, 10, 13, 14, clNavy);
}

void TppPrinterIcon::Draw(TCanvas* c) {
  ppGlyphFillRect(c, 1, 7, 14, 13, clSilver);  // body
  ppGlyphFrameRect(c, 1, 7, 14, 13, clBlack);
  // The frame must be closed before the flood fill, which starts inside it at 7,4 and turns the
  // background there white.
  ppGlyphFrameRect(c, 4, 1, 11, 7, clBlack);   // the sheet, white inside
  ppGlyphFloodFill(c, 7, 4, clWhite);
  ppGlyphLine(c, 3, 12, 12, 12, clBlack);
  ppGlyphFillRect(c, 11, 9, 12, 9, clYellow);  // lamp
}

void TppZoomIcon::Draw(TCanvas* c) {
  ppGlyphFillRect(c, 2, 2, 13, 13, clTeal);
  for (Integer d = 4; d <= 22; d += 3)  // grey diagonal hatching inside the frame
    for (Integer x = 3; x <= 12; ++x) {
      // Pixels with the same x + y form one diagonal: d = 7 marks 3,4 and 4,3, while d = 4 has
      // none inside the frame.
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
  // Room for two 16-pixel pictures; the height stays as the base set it.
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
  // The tip is two pixels high, rows 7 and 8. TppLastIcon mirrors this picture by x to 14 - x: the
  // bar at 3 and 4 moves to 11 and 10.
  FilledPolygon(c, o, color, {{7, 7}, {12, 2}, {12, 13}, {7, 8}});
}

void TppLastIcon::DrawGlyph(TCanvas* c, Integer o, TColor color) {
  ppGlyphFillRect(c, 10 + o, 1, 11 + o, 13, color);
  FilledPolygon(c, o, color, {{2, 2}, {7, 7}, {7, 8}, {2, 13}});
}

void TppNextIcon::DrawGlyph(TCanvas* c, Integer o, TColor color) {
  // TppPriorIcon is this triangle mirrored in the same way: 5 becomes 9 and 10 becomes 4.
  FilledPolygon(c, o, color, {{5, 2}, {10, 7}, {10, 8}, {5, 13}});
}

void TppPriorIcon::DrawGlyph(TCanvas* c, Integer o, TColor color) {
  FilledPolygon(c, o, color, {{4, 7}, {9, 2}, {9, 13}, {4, 8}});
}

void TppTextSearchIcon::DrawGlyph(TCanvas* c, Integer o, TColor color) {
  // The offset tells which picture is drawn, so the enabled one must stay at offset 0 in
  // TppDoubleGlyphIcon::Draw.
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
