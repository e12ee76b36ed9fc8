// How a link between two data view windows is drawn: both nub boxes, the "1" mark over the master
// end and the "many" mark over the detail end, the line between the nub points, and when selected
// the line three pixels thick and a line over and under each nub in the highlight colour.
// Erasing draws the same in the background colour.
#pragma once

#include "platform/gui/Colors.h"
#include "report/dataaccess/design/VisualLinkGeometry.h"

class TCanvas;

// The highlight of a link colour: red for maroon, lime for green, aqua for navy, fuchsia for
// purple; aCurrent for any other colour.
TColor daLinkHighlightColor(TColor aLinkColor, TColor aCurrent);

void daDrawLink(TCanvas& aCanvas, const TdaLinkGeometry& aLink, TColor aColor);
void daDrawLinkSelection(TCanvas& aCanvas, const TdaLinkGeometry& aLink, TColor aHighlight);
