// The small pieces the library's grids, combos and inspectors paint with the window system's
// drawing calls: the ellipsis and combo-arrow buttons, the focus frame, and a cell's text.
#pragma once

#include "platform/components/Alignment.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Control.h"

// DrawCellText options.
constexpr Integer kCellAllowPrefix = 1, kCellEndEllipsis = 2, kCellWordWrap = 4, kCellNoFill = 16;
// The grid's own option: the pixels already under the cell show through its text.
constexpr Integer kCellMergeBackground = 8;
// DrawEllipsisButton's State of a pressed button.
constexpr Integer kEllipsisPressed = 2;

// A raised button (flat when pressed and not painting a copy; its middle left alone with
// NoFill; no edge at all with NoEdge) with three black dots in a row across its middle.
void DrawEllipsisButton(TCanvas* Canvas, const TRect& Rect, Integer State, const TControlState& ControlState,
                        bool NoFill, bool NoEdge);
// The combo box's drop-down arrow button: inactive when disabled, pushed and flat when Pressed
// (and not painting a copy).
void DrawComboArrowButton(TCanvas* Canvas, const TRect& Rect, bool Pressed, const TControlState& ControlState,
                          bool Enabled);
// A line in Color from (X1, Y1) up to, not including, (X2, Y2).
void PenLine(TCanvas* Canvas, TColor Color, Integer X1, Integer Y1, Integer X2, Integer Y2);
// A highlight-coloured outline with a focus rectangle on it.
void DrawFocusFrame(TCanvas* Canvas, const TRect& Rect);
// An edit's own box: a window-frame outline around Client when Framed, then the rectangle inside
// it, filled with Color when Filled; returns that inner rectangle. The brush stays solid Color.
TRect PaintEditBox(TCanvas* Canvas, const TRect& Client, TColor Color, bool Framed, bool Filled);
// Text in a cell, DX and DY in from its left and top, with the kCell… Options. Word wrap is
// dropped on a cell only one line high and with an end ellipsis.
void DrawCellText(TCanvas* Canvas, const TRect& Rect, Integer DX, Integer Options, TAlignment Alignment,
                  const String& Text, Integer DY);
// Whether Rect holds no more than one line of text in Format (with room for a border).
bool FitsOneTextLine(HDC DC, const TRect& Rect, UINT Format);
