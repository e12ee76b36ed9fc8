// The strokes of a line command as devices draw it: one-pixel lines stacked inwards from the
// edge the line sits on, so thickness never spills outside the command's rectangle.
#pragma once

#include "platform/gui/Canvas.h"
#include "report/foundation/ReportTypes.h"

// aThickness strokes at the edge of aRect named by aPosition; a double line repeats them
// aGap pixels further in.
void ppDrawLineStrokes(TCanvas* aCanvas, const TRect& aRect, TppLinePositionType aPosition, Integer aThickness,
                       Integer aGap, bool aDouble);
