// What the printer and the screen devices do alike when they draw text: the paragraph marker
// left out of a measured line, and an automatic width fitted to the widest line.
#pragma once

#include "platform/gui/Canvas.h"
#include "report/foundation/DrawCommands.h"

// The line without its end-of-paragraph markers.
String ppLineWithoutMarker(const String& aLine);
// Narrows or widens the rectangle to the widest line, keeping the side the alignment holds
// (both sides kept equal for centred text).
void ppFitToWidest(TRect& aRect, Integer aWidest, TAlignment aAlignment);
// The text's background colour under the rectangle unless it is transparent; the brush is
// left clear for the text.
void ppFillTextBackground(TCanvas* aCanvas, const TRect& aRect, TppDrawText& aText);
