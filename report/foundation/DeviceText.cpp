/*
 * Helps devices lay out text by stripping paragraph markers, fitting a rectangle to its widest
 * line and painting the background.
 */
#include "report/foundation/DeviceText.h"

#include <cmath>

#include "report/foundation/PlainText.h"

String ppLineWithoutMarker(const String& aLine) {
  return TppPlainText::RemoveAll(aLine, TppTextMarkups::EndOfParagraph());
}

// A rectangle from 100 to 200 with a widest line of 60 becomes 140 to 200 right-justified, 120 to
// 180 centred, and 100 to 160 otherwise.
void ppFitToWidest(TRect& aRect, Integer aWidest, TAlignment aAlignment) {
  if (aWidest == aRect.Width()) return;
  if (aAlignment == taRightJustify) {
    aRect.Left = aRect.Right - aWidest;
  } else if (aAlignment == taCenter) {
    aRect.Left += static_cast<Integer>(std::nearbyint((aRect.Width() - aWidest) / 2.0));
    aRect.Right = aRect.Left + aWidest;
  } else {
    aRect.Right = aRect.Left + aWidest;
  }
}

void ppFillTextBackground(TCanvas* aCanvas, const TRect& aRect, TppDrawText& aText) {
  if (!aText.Transparent()) {
    aCanvas->Brush()->SetStyle(bsSolid);
    aCanvas->Brush()->SetColor(aText.Color());
    aCanvas->FillRect(aRect);
  }
  aCanvas->Brush()->SetStyle(bsClear);
}
