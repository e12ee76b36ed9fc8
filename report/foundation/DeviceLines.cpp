/*
 * Paints a single or double line along one edge of a rectangle, one pixel-wide stroke at a time.
 */
#include "report/foundation/DeviceLines.h"

void ppDrawLineStrokes(TCanvas* aCanvas, const TRect& aRect, TppLinePositionType aPosition, Integer aThickness,
                       Integer aGap, bool aDouble) {
  const TRect& r = aRect;
  const int passes = aDouble ? 2 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    // The gap runs from the first stroke of one line to the first of the other: with top 10,
    // thickness 2 and gap 4, strokes fall at 10, 11, 14 and 15.
    const Integer offset = pass == 0 ? 0 : aGap;
    for (Integer k = 0; k < aThickness; ++k) {
      switch (aPosition) {
        case lpTop:
          aCanvas->MoveTo(r.Left, r.Top + offset + k);
          aCanvas->LineTo(r.Right, r.Top + offset + k);
          break;
        case lpBottom:
          aCanvas->MoveTo(r.Left, r.Bottom - offset - k);
          aCanvas->LineTo(r.Right, r.Bottom - offset - k);
          break;
        case lpLeft:
          aCanvas->MoveTo(r.Left + offset + k, r.Top);
          aCanvas->LineTo(r.Left + offset + k, r.Bottom);
          break;
        case lpRight:
          aCanvas->MoveTo(r.Right - offset - k, r.Top);
          aCanvas->LineTo(r.Right - offset - k, r.Bottom);
          break;
      }
    }
  }
}
