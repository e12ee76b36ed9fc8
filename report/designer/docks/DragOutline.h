// The moving and resizing outlines: a ring inverted with a halftone brush on the locked
// desktop, of which only the part that changed between two steps is inverted again.
//
// A floating toolbar's frame drag (`ToolbarSizing.cpp`) works out, once when an edge is grabbed,
// every outer size that changes the number of lines: trial placements with FloatingRightX from the
// one-line width downwards, skipping the widths that give a layout already seen, so the work grows
// with the one-line width and not with its square. Each step then snaps the outline to the largest
// size not beyond the cursor when shrinking, the smallest beyond it when growing, with a dead zone
// (12 pixels, less when a neighbouring size is nearer) around the size shown while it has not
// changed yet or the direction turns. The chosen FloatingRightX applies only when the drag is
// accepted. The outline itself (`DragOutline.h`) inverts with PATINVERT only the symmetric
// difference of the old and new rings through a clip region, so an unchanged part never flickers.
// The frame's tracking loops (`ToolWindowTracking.cpp`) hold the capture and read their own queue;
// the close button's loop follows the moves' own coordinates, so a release on the button closes and
// one anywhere else does nothing.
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
