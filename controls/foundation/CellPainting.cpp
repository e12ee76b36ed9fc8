/*
 * Draws buttons, frames and cell text straight onto the caller's canvas, keeping no state between
 * calls. Window system calls do the edges and arrows, and the canvas's pen and brush do the rest.
 * Some routines put the pen and brush back, others leave them changed. A cell's text fills with
 * whatever brush colour the canvas holds, so the caller sets that colour first.
 */
#include "controls/foundation/CellPainting.h"

#include <algorithm>

#include "platform/gui/Colors.h"
#include "platform/gui/EdgeDrawing.h"
#include "platform/gui/Screen.h"
#include "platform/gui/TextDrawing.h"

void DrawEllipsisButton(TCanvas* Canvas, const TRect& Rect, Integer State, const TControlState& ControlState,
                        bool NoFill, bool NoEdge) {
  const bool pressed = State == kEllipsisPressed;
  if (!NoEdge) {
    UINT flags = BF_RECT;
    if (pressed && !ControlState.Contains(csPaintCopy)) flags |= BF_FLAT;
    if (!NoFill) flags |= BF_MIDDLE;
    TRect edge = Rect;
    DrawEdge(Canvas->Handle(), edge, EDGE_RAISED, flags);
  }
  // For a 17 by 17 button w is 2, d is 9 and e is 8. Unpressed, d and e drop by one, so the dots
  // start at x 3, 7 and 11, 8 down; pressed, they start at 4, 8 and 12, 9 down, and so move with
  // the push. The floor of 1 keeps the dots visible on a very narrow button.
  const Integer w = std::max<Integer>(1, (Rect.Right - Rect.Left + 1) / 8);
  Integer d = (Rect.Bottom - Rect.Top + 1) / 2;
  Integer e = (Rect.Right - Rect.Left) / 2;
  if (!pressed) {
    --d;
    --e;
  }
  const TColor oldColor = Canvas->Brush()->Color();
  const TBrushStyle oldStyle = Canvas->Brush()->Style();
  Canvas->Brush()->SetColor(clBlack);
  Canvas->Brush()->SetStyle(bsSolid);
  for (Integer x : {Rect.Left + e - 2 * w, Rect.Left + e, Rect.Left + e + 2 * w})
    Canvas->FillRect(TRect{x, Rect.Top + d, x + w, Rect.Top + d + w});
  Canvas->Brush()->SetColor(oldColor);
  Canvas->Brush()->SetStyle(oldStyle);
}

void DrawComboArrowButton(TCanvas* Canvas, const TRect& Rect, bool Pressed, const TControlState& ControlState,
                          bool Enabled) {
  UINT state = DFCS_SCROLLCOMBOBOX;
  // Disabled is tested first, so a button both pressed and disabled is drawn inactive.
  if (!Enabled)
    state |= DFCS_INACTIVE;
  else if (Pressed && !ControlState.Contains(csPaintCopy))
    state |= DFCS_PUSHED | DFCS_FLAT;
  TRect r = Rect;
  DrawFrameControl(Canvas->Handle(), &r, DFC_SCROLL, state);
}

void DrawFocusFrame(TCanvas* Canvas, const TRect& Rect) {
  const TBrushStyle oldStyle = Canvas->Brush()->Style();
  const TColor oldPen = Canvas->Pen()->Color();
  // The clear brush keeps Rectangle from painting over what the cell already shows.
  Canvas->Brush()->SetStyle(bsClear);
  Canvas->Pen()->SetColor(clHighlight);
  Canvas->Rectangle(Rect);
  SetTextColor(Canvas->Handle(), ColorToRGB(clHighlight));
  Canvas->Brush()->SetStyle(oldStyle);
  Canvas->Pen()->SetColor(oldPen);
  Canvas->DrawFocusRect(Rect);
}

bool FitsOneTextLine(HDC DC, const TRect& Rect, UINT Format) {
  // The height DrawText gives one space: one line, with the external leading when asked for;
  // read from the metrics, which the canvas keeps, instead of laying the space out per cell.
  TTextMetric tm;
  GetTextMetrics(DC, &tm);
  const Integer lineHeight = tm.tmHeight + ((Format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
  // With a line height of 16 and 1-pixel borders the sum is 21: a box 21 high counts as one line,
  // one 22 high does not.
  return lineHeight + 2 * GetSystemMetrics(SM_CYBORDER) + 3 >= Rect.Bottom - Rect.Top;
}

void PenLine(TCanvas* Canvas, TColor Color, Integer X1, Integer Y1, Integer X2, Integer Y2) {
  Canvas->Pen()->SetColor(Color);
  Canvas->MoveTo(X1, Y1);
  Canvas->LineTo(X2, Y2);
}

TRect PaintEditBox(TCanvas* Canvas, const TRect& Client, TColor Color, bool Framed, bool Filled) {
  if (Framed) {
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Brush()->SetColor(clWindowFrame);
    Canvas->FrameRect(Client);
  }
  TRect inside = Client;
  // The inset is made even without a frame, so the inner rectangle is the same either way.
  InflateRect(inside, -1, -1);
  Canvas->Brush()->SetStyle(bsSolid);
  Canvas->Brush()->SetColor(Color);
  if (Filled) Canvas->FillRect(inside);
  return inside;
}

void DrawCellText(TCanvas* Canvas, const TRect& Rect, Integer DX, Integer Options, TAlignment Alignment,
                  const String& Text, Integer DY) {
  const Integer width = Rect.Right - Rect.Left;
  const Integer height = Rect.Bottom - Rect.Top;
  // These are offsets within the cell until its corner is added below. Right-aligned text ends 2
  // pixels short of the edge whatever DX is: at 98 in a cell 100 wide.
  TRect textRect{DX, DY, width, height - 1};
  UINT format = DT_LEFT | DT_EXPANDTABS | DT_NOPREFIX;
  if (Alignment == taRightJustify) {
    textRect.Right = width - 2;
    format = DT_RIGHT | DT_EXPANDTABS | DT_NOPREFIX;
  } else if (Alignment == taCenter) {
    textRect.Left = DX < 4 ? 0 : 2;
    format = DT_CENTER | DT_EXPANDTABS | DT_NOPREFIX;
  }
  textRect = TRect{textRect.Left + Rect.Left, textRect.Top + Rect.Top, textRect.Right + Rect.Left,
                   textRect.Bottom + Rect.Top};

  Canvas->Brush()->SetStyle(bsSolid);
  if (!(Options & kCellNoFill)) Canvas->FillRect(Rect);
  // Transparent text leaves the fill, or with kCellNoFill the pixels already there, visible
  // between the letters.
  Canvas->SetBkMode(TRANSPARENT);

  if (Options & kCellAllowPrefix) format &= ~DT_NOPREFIX;
  if (Options & kCellWordWrap) format |= DT_WORDBREAK;
  if ((Options & kCellEndEllipsis) || FitsOneTextLine(Canvas->Handle(), TRect{0, 0, width, height}, format))
    format &= ~DT_WORDBREAK;
  if (Options & kCellEndEllipsis) format |= DT_END_ELLIPSIS;
  DrawText(Canvas->Handle(), Text, -1, &textRect, format);
}
