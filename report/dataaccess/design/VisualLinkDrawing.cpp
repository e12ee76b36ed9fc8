/*
 * Draws a link from finished geometry with brush fills and one-pixel pen lines, the marks at fixed
 * offsets from their glyph rectangle's corner. daDrawLinkSelection goes over what daDrawLink drew
 * and sets only the pen. The shapes depend on the geometry alone, so a second pass in another
 * colour covers the same pixels.
 */
#include "report/dataaccess/design/VisualLinkDrawing.h"

#include "platform/gui/Canvas.h"
#include "platform/gui/GraphicsObjects.h"

namespace {

// The platform's lines stop one pixel before their end point.
void Line(TCanvas& aCanvas, Integer x1, Integer y1, Integer x2, Integer y2) {
  aCanvas.MoveTo(x1, y1);
  aCanvas.LineTo(x2, y2);
}

// With the end points left out, the stem fills columns a+1 and a+2 in rows b to b+5, the foot
// columns a to a+3 in row b+6, and the last call sets the single pixel (a, b+2).
void DrawOneMark(TCanvas& aCanvas, TPoint aAt) {
  const Integer a = aAt.X, b = aAt.Y;
  Line(aCanvas, a + 1, b, a + 1, b + 6);
  Line(aCanvas, a + 2, b, a + 2, b + 6);
  Line(aCanvas, a, b + 6, a + 4, b + 6);
  Line(aCanvas, a, b + 2, a, b + 3);
}

// Two rings side by side sharing the middle block, 14 pixels wide and 5 high. Blocks use the brush
// and lines the pen, so both need the same colour.
void DrawManyMark(TCanvas& aCanvas, TPoint aAt) {
  const Integer a = aAt.X, b = aAt.Y;
  aCanvas.FillRect(TRect{a, b + 1, a + 2, b + 4});
  aCanvas.FillRect(TRect{a + 5, b + 1, a + 9, b + 4});
  aCanvas.FillRect(TRect{a + 12, b + 1, a + 14, b + 4});
  Line(aCanvas, a + 1, b, a + 6, b);
  Line(aCanvas, a + 1, b + 4, a + 6, b + 4);
  Line(aCanvas, a + 8, b, a + 13, b);
  Line(aCanvas, a + 8, b + 4, a + 13, b + 4);
}

TPoint TopLeft(const TRect& aRect) { return TPoint{aRect.Left, aRect.Top}; }

}  // namespace

TColor daLinkHighlightColor(TColor aLinkColor, TColor aCurrent) {
  switch (aLinkColor) {
    case clMaroon: return clRed;
    case clGreen: return clLime;
    case clNavy: return clAqua;
    case clPurple: return clFuchsia;
    default: return aCurrent;
  }
}

void daDrawLink(TCanvas& aCanvas, const TdaLinkGeometry& aLink, TColor aColor) {
  aCanvas.Brush()->SetStyle(bsSolid);
  aCanvas.Brush()->SetColor(aColor);
  aCanvas.Pen()->SetColor(aColor);
  aCanvas.Pen()->SetWidth(1);
  aCanvas.FillRect(aLink.Master.Box);
  DrawOneMark(aCanvas, TopLeft(daNubGlyphRect(aLink.Master)));
  aCanvas.FillRect(aLink.Detail.Box);
  DrawManyMark(aCanvas, TopLeft(daNubGlyphRect(aLink.Detail)));
  Line(aCanvas, aLink.Master.Point.X, aLink.Master.Point.Y, aLink.Detail.Point.X, aLink.Detail.Point.Y);
}

void daDrawLinkSelection(TCanvas& aCanvas, const TdaLinkGeometry& aLink, TColor aHighlight) {
  aCanvas.Pen()->SetColor(aHighlight);
  aCanvas.Pen()->SetWidth(1);
  const TPoint from = aLink.Master.Point, to = aLink.Detail.Point;
  for (Integer dy : {-1, 0, 1}) Line(aCanvas, from.X, from.Y + dy, to.X, to.Y + dy);
  for (const TdaLinkNub* nub : {&aLink.Master, &aLink.Detail}) {
    // Bottom is exclusive: a box from 57 to 60 fills rows 57 to 59, and the lines lie on rows 56
    // and 60.
    Line(aCanvas, nub->Box.Left, nub->Box.Top - 1, nub->Box.Right, nub->Box.Top - 1);
    Line(aCanvas, nub->Box.Left, nub->Box.Bottom, nub->Box.Right, nub->Box.Bottom);
  }
}
