/*
 * Draws the rich-text editor's button pictures in code and appends them to an image list the
 * caller supplies. A table holds one drawing function per picture. The loop at the end gives each
 * a new 16 x 16 bitmap filled with the transparent colour and a black one-pixel pen, so pen
 * changes made by one picture don't reach the next. Images are added in table order, so reordering
 * or inserting entries shifts the positions of those that follow.
 */
#include "report/designer/pictures/RTFEditorGlyphs.h"

#include <functional>

#include "platform/gui/Bitmap.h"
#include "platform/gui/Colors.h"
#include "platform/gui/ImgList.h"

namespace {

// Pixels of this colour become see-through in the image list, so no glyph may draw with it.
constexpr TColor kTransparent = clFuchsia;

void Line(TCanvas* c, Integer x0, Integer y0, Integer x1, Integer y1) {
  c->MoveTo(x0, y0);
  c->LineTo(x1, y1);
}

// The outline uses the current pen; the fill colour stays on the brush afterwards.
void Box(TCanvas* c, TColor aFill, Integer x0, Integer y0, Integer x1, Integer y1) {
  c->Brush()->SetColor(aFill);
  c->Rectangle(x0, y0, x1, y1);
}

// Text lines of a paragraph, each starting where `start` says for its width.
void Paragraph(TCanvas* c, const std::function<Integer(Integer)>& start) {
  // Rows fall at y = 3, 6, 9, 12 and 15. Centring with 8 - w / 2 puts the width 12 line at x = 2
  // and the width 6 line at x = 5.
  const Integer widths[] = {12, 8, 12, 6, 10};
  for (Integer i = 0; i < 5; ++i) Line(c, start(widths[i]), 3 + i * 2 + i, start(widths[i]) + widths[i], 3 + i * 2 + i);
}

void Letter(TCanvas* c, const char* aText, TFontStyle aStyle) {
  c->Font()->SetName("Arial");
  c->Font()->SetHeight(-13);
  c->Font()->SetStyle(TFontStyles{aStyle});
  c->Font()->SetColor(clBlack);
  // A clear brush draws the text without a background rectangle.
  c->Brush()->SetStyle(bsClear);
  c->TextOut(4, 1, aText);
  c->Brush()->SetStyle(bsSolid);
}

const std::function<void(TCanvas*)> kGlyphs[] = {
    [](TCanvas* c) {  // open: a folder
      Box(c, clYellow, 1, 5, 14, 14);
      Box(c, clOlive, 1, 3, 7, 6);
    },
    [](TCanvas* c) {  // save: a disk
      Box(c, clNavy, 1, 1, 15, 15);
      Box(c, clWhite, 4, 2, 12, 8);
      Box(c, clSilver, 5, 10, 11, 15);
    },
    [](TCanvas* c) {  // print: a printer with paper
      Box(c, clWhite, 4, 1, 12, 7);
      Box(c, clSilver, 1, 7, 15, 13);
      Box(c, clWhite, 4, 11, 12, 15);
    },
    [](TCanvas* c) {  // undo: an arrow turning back
      c->Pen()->SetColor(clNavy);
      c->Pen()->SetWidth(2);
      // The arc runs counterclockwise from the right over the top to (3, 9), where the two lines
      // form the arrowhead.
      c->Arc(3, 4, 14, 14, 14, 9, 3, 9);
      Line(c, 3, 9, 3, 4);
      Line(c, 3, 9, 8, 9);
    },
    [](TCanvas* c) {  // cut: scissors
      Line(c, 4, 1, 10, 10);
      Line(c, 11, 1, 5, 10);
      c->Brush()->SetStyle(bsClear);
      c->Ellipse(1, 10, 7, 15);
      c->Ellipse(8, 10, 14, 15);
      c->Brush()->SetStyle(bsSolid);
    },
    [](TCanvas* c) {  // copy: two sheets
      Box(c, clWhite, 1, 1, 10, 11);
      Box(c, clWhite, 6, 5, 15, 15);
    },
    [](TCanvas* c) {  // paste: a clipboard with a sheet
      Box(c, clOlive, 1, 2, 11, 15);
      Box(c, clSilver, 4, 1, 8, 4);
      Box(c, clWhite, 7, 6, 15, 15);
    },
    [](TCanvas* c) { Letter(c, "B", fsBold); },
    [](TCanvas* c) { Letter(c, "I", fsItalic); },
    [](TCanvas* c) { Letter(c, "U", fsUnderline); },
    [](TCanvas* c) { Paragraph(c, [](Integer) { return 2; }); },
    [](TCanvas* c) { Paragraph(c, [](Integer w) { return 8 - w / 2; }); },
    [](TCanvas* c) { Paragraph(c, [](Integer w) { return 14 - w; }); },
    [](TCanvas* c) {  // bullets
      for (Integer i = 0; i < 3; ++i) {
        Box(c, clBlack, 1, 2 + i * 5, 4, 5 + i * 5);
        // The line runs through the middle row of its three-pixel bullet: y = 3 beside rows 2 to
        // 4.
        Line(c, 6, 3 + i * 5, 15, 3 + i * 5);
      }
    },
};

}  // namespace

void ppAddRTFEditorGlyphs(TCustomImageList* aImages) {
  for (const auto& draw : kGlyphs) {
    TBitmap bitmap;
    bitmap.SetSize(16, 16);
    TCanvas* canvas = bitmap.Canvas();
    canvas->Brush()->SetColor(kTransparent);
    canvas->FillRect(TRect{0, 0, 16, 16});
    canvas->Pen()->SetColor(clBlack);
    canvas->Pen()->SetWidth(1);
    draw(canvas);
    aImages->AddMasked(&bitmap, kTransparent);
  }
}
