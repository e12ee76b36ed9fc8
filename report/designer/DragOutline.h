// The moving and resizing outlines: a ring inverted with a halftone brush on the locked
// desktop, of which only the part that changed between two steps is inverted again.
#pragma once

#include <memory>

#include "platform/gui/Canvas.h"
#include "platform/gui/Geometry.h"

class TBitmap;

// Outer sizes from client sizes: floating, the frame (cx, cy as the window keeps) and the small
// caption; docked, a 2-pixel border on each side and the 9-pixel grip along the dock
// (Orientation as ppDockOrientation: 2 vertical, otherwise horizontal).
TPoint ppAddFloatingFrame(TPoint ClientSize, bool Resizable);
TPoint ppAddDockedFrame(TPoint ClientSize, Integer Orientation);

// The 8 x 8 monochrome checkerboard (rows 0x5555 and 0xAAAA) the outlines are inverted with.
std::unique_ptr<TBitmap> ppHalftoneBrush();

// Changes the outline on DC from the ring of OldRect (OldSize thick) to that of NewRect
// (NewSize thick), inverting only their symmetric difference with Brush; a null NewRect erases,
// a null OldRect draws afresh.
void ppDrawDragRect(TCanvas* DC, const TRect* NewRect, TPoint NewSize, const TRect* OldRect, TPoint OldSize,
                    TBitmap* Brush);
