/*
 * Paints the classic 3D look of Windows controls through a canvas. Edges are made of one-pixel
 * rings, an outer and an inner one, each of which shrinks the working rectangle so that the next
 * step paints inside it. DrawFrameControl builds on this: where the type needs a face or a sunken
 * box it calls DrawEdge, then adds the mark in the ink colour for the state. DrawEdge puts the
 * brush colour and style back, while the other drawing functions may leave their pen, brush and
 * font settings on the canvas.
 */
#include "platform/gui/EdgeDrawing.h"

#include <algorithm>

#include "platform/gui/Colors.h"
#include "platform/gui/TextDrawing.h"

namespace {

void HLine(TCanvas* c, Integer x1, Integer x2, Integer y, TColor color) {
  if (x2 <= x1) return;
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(color);
  c->FillRect(Rect(x1, y, x2, y + 1));
}

void VLine(TCanvas* c, Integer x, Integer y1, Integer y2, TColor color) {
  if (y2 <= y1) return;
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(color);
  c->FillRect(Rect(x, y1, x + 1, y2));
}

// One ring of an edge: light on the top-left, dark on the bottom-right when raised.
void Ring(TCanvas* c, TRect& r, TColor topLeft, TColor bottomRight, UINT flags) {
  // The order settles the corners: bottom and right come last, so with all sides drawn the
  // top-right and bottom-left pixels take bottomRight's colour. The rectangle shrinks only
  // afterwards, and only on the sides drawn, so the four sides share the same bounds.
  if (flags & BF_TOP) HLine(c, r.Left, r.Right, r.Top, topLeft);
  if (flags & BF_LEFT) VLine(c, r.Left, r.Top, r.Bottom, topLeft);
  if (flags & BF_BOTTOM) HLine(c, r.Left, r.Right, r.Bottom - 1, bottomRight);
  if (flags & BF_RIGHT) VLine(c, r.Right - 1, r.Top, r.Bottom, bottomRight);
  if (flags & BF_TOP) ++r.Top;
  if (flags & BF_LEFT) ++r.Left;
  if (flags & BF_BOTTOM) --r.Bottom;
  if (flags & BF_RIGHT) --r.Right;
}

void Arrow(TCanvas* c, const TRect& r, int direction, TColor color) {
  // direction: 0 up, 1 down, 2 left, 3 right.
  const Integer cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
  // A quarter of the shorter side, but at least 2. In a 16 by 16 rectangle at the origin, size is
  // 4 and the up arrow has its base from (4, 10) to (12, 10) and its tip at (8, 5).
  const Integer size = std::max<Integer>(2, std::min(r.Width(), r.Height()) / 4);
  c->Pen()->SetColor(color);
  c->Brush()->SetColor(color);
  c->Brush()->SetStyle(bsSolid);
  std::vector<TPoint> p;
  switch (direction) {
    case 0: p = {{cx - size, cy + size / 2}, {cx + size, cy + size / 2}, {cx, cy - size / 2 - 1}}; break;
    case 1: p = {{cx - size, cy - size / 2}, {cx + size, cy - size / 2}, {cx, cy + size / 2 + 1}}; break;
    case 2: p = {{cx + size / 2, cy - size}, {cx + size / 2, cy + size}, {cx - size / 2 - 1, cy}}; break;
    default: p = {{cx - size / 2, cy - size}, {cx - size / 2, cy + size}, {cx + size / 2 + 1, cy}}; break;
  }
  c->Polygon(p);
}

}  // namespace

void Frame3D(TCanvas* canvas, TRect& rect, TColor topColor, TColor bottomColor, Integer width) {
  // Right and Bottom become the last pixels inside, where the lines are drawn, and go back to
  // exclusive bounds at the end. A 10 by 10 rectangle at the origin with width 1 comes back as (1,
  // 1, 9, 9).
  rect.Right -= 1;
  rect.Bottom -= 1;
  for (Integer i = 0; i < width; ++i) {
    canvas->Pen()->SetColor(topColor);
    canvas->Pen()->SetStyle(psSolid);
    canvas->Pen()->SetWidth(1);
    canvas->Polyline({{rect.Left, rect.Bottom}, {rect.Left, rect.Top}, {rect.Right, rect.Top}});
    canvas->Pen()->SetColor(bottomColor);
    canvas->Polyline({{rect.Right, rect.Top}, {rect.Right, rect.Bottom}, {rect.Left - 1, rect.Bottom}});
    InflateRect(rect, -1, -1);
  }
  rect.Right += 1;
  rect.Bottom += 1;
}

bool DrawEdge(HDC dc, TRect* rect, UINT edge, UINT flags) {
  if (!dc || !rect) return false;
  const TColor savedBrush = dc->Brush()->Color();
  const TBrushStyle savedStyle = dc->Brush()->Style();
  TRect r = *rect;
  const bool mono = (flags & BF_MONO) != 0, flat = (flags & BF_FLAT) != 0;
  // The mask matches either style bit, and raised wins if both are set. Mono is tested before
  // flat, and both use one colour for all sides.
  if (edge & BDR_OUTER) {
    TColor tl, br;
    if (mono) tl = br = clWindowFrame;
    else if (flat) tl = br = clBtnShadow;
    else if (edge & BDR_RAISEDOUTER) tl = (flags & BF_SOFT) ? clBtnHighlight : cl3DLight, br = cl3DDkShadow;
    else tl = clBtnShadow, br = clBtnHighlight;
    Ring(dc, r, tl, br, flags);
  }
  if (edge & BDR_INNER) {
    // BF_SOFT swaps the two light shades of a raised edge: highlight outside and light inside
    // instead of the reverse.
    TColor tl, br;
    if (mono || flat) tl = br = clBtnFace;
    else if (edge & BDR_RAISEDINNER) tl = (flags & BF_SOFT) ? cl3DLight : clBtnHighlight, br = clBtnShadow;
    else tl = cl3DDkShadow, br = cl3DLight;
    Ring(dc, r, tl, br, flags);
  }
  if (flags & BF_MIDDLE) {
    dc->Brush()->SetStyle(bsSolid);
    dc->Brush()->SetColor(clBtnFace);
    dc->FillRect(r);
  }
  dc->Brush()->SetColor(savedBrush);
  dc->Brush()->SetStyle(savedStyle);
  // The caller's rectangle changes only on request. EDGE_RAISED with BF_RECT draws two rings, so
  // (0, 0, 20, 20) becomes (2, 2, 18, 18).
  if (flags & BF_ADJUST) *rect = r;
  return true;
}

bool DrawEdge(HDC dc, TRect& rect, UINT edge, UINT flags) { return DrawEdge(dc, &rect, edge, flags); }

bool DrawFrameControl(HDC dc, TRect* rect, UINT type, UINT state) {
  if (!dc || !rect) return false;
  const bool pushed = (state & DFCS_PUSHED) != 0, inactive = (state & DFCS_INACTIVE) != 0;
  const TColor ink = inactive ? clGrayText : clBtnText;
  TRect r = *rect;
  switch (type) {
    case DFC_BUTTON: {
      // The low five bits hold the button kind; flags such as pushed and checked lie above them.
      const UINT kind = state & 0x1F;
      if (kind == DFCS_BUTTONPUSH) {
        // BF_ADJUST works on the local copy here; the caller's rectangle is updated only with
        // DFCS_ADJUSTRECT.
        DrawEdge(dc, &r, pushed ? EDGE_SUNKEN : EDGE_RAISED,
                 BF_RECT | BF_MIDDLE | BF_SOFT | (state & DFCS_FLAT ? BF_FLAT : 0) | BF_ADJUST);
        if (state & DFCS_ADJUSTRECT) *rect = r;
        return true;
      }
      // The box is at most 13 pixels, sits at the left and is centred vertically: in a rectangle
      // 21 high it begins 4 below the top.
      const Integer size = std::min<Integer>(13, std::min(r.Width(), r.Height()));
      TRect box = Bounds(r.Left, r.Top + (r.Height() - size) / 2, size, size);
      if (kind == DFCS_BUTTONRADIO) {
        dc->Pen()->SetColor(clBtnShadow);
        dc->Brush()->SetStyle(bsSolid);
        dc->Brush()->SetColor(pushed || inactive ? clBtnFace : clWindow);
        dc->Ellipse(box);
        if (state & DFCS_CHECKED) {
          TRect dot = box;
          InflateRect(dot, -4, -4);
          dc->Pen()->SetColor(ink);
          dc->Brush()->SetColor(ink);
          dc->Ellipse(dot);
        }
        return true;
      }
      // BF_ADJUST moves box inside the sunken edge, so the fill that follows leaves the edge
      // visible.
      DrawEdge(dc, &box, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
      dc->Brush()->SetStyle(bsSolid);
      dc->Brush()->SetColor(pushed || inactive ? clBtnFace : clWindow);
      dc->FillRect(box);
      if (state & DFCS_CHECKED) {
        dc->Pen()->SetColor(ink);
        dc->Pen()->SetWidth(2);
        const Integer x = box.Left + 1, y = box.Top + box.Height() / 2;
        dc->Polyline({{x + 1, y}, {x + 3, y + 2}, {box.Right - 2, box.Top + 2}});
        dc->Pen()->SetWidth(1);
      }
      return true;
    }
    case DFC_SCROLL:
    case DFC_CAPTION: {
      DrawEdge(dc, &r, pushed ? EDGE_SUNKEN : EDGE_RAISED,
               BF_RECT | BF_MIDDLE | (state & DFCS_FLAT ? BF_FLAT : 0) | BF_ADJUST);
      // The mark moves one pixel right and down with a pressed button.
      if (pushed) OffsetRect(r, 1, 1);
      const UINT kind = state & 0xFF;
      if (type == DFC_SCROLL) {
        if (kind == DFCS_SCROLLSIZEGRIP) return true;
        // Down is the fallback and so also serves the combo box button.
        const int dir = kind == DFCS_SCROLLUP ? 0 : kind == DFCS_SCROLLLEFT ? 2 : kind == DFCS_SCROLLRIGHT ? 3 : 1;
        Arrow(dc, r, dir, ink);
        return true;
      }
      dc->Pen()->SetColor(ink);
      InflateRect(r, -std::max<Integer>(2, r.Width() / 4), -std::max<Integer>(2, r.Height() / 4));
      if (kind == DFCS_CAPTIONCLOSE) {
        dc->MoveTo(r.Left, r.Top);
        dc->LineTo(r.Right, r.Bottom);
        dc->MoveTo(r.Right - 1, r.Top);
        dc->LineTo(r.Left - 1, r.Bottom);
      } else if (kind == DFCS_CAPTIONMIN) {
        dc->MoveTo(r.Left, r.Bottom - 1);
        dc->LineTo(r.Right, r.Bottom - 1);
      } else {
        // The clear style draws only the outline, so the button face stays visible inside.
        dc->Brush()->SetStyle(bsClear);
        dc->Rectangle(r);
      }
      return true;
    }
    case DFC_MENU: {
      const UINT kind = state & 0xFF;
      if (kind == DFCS_MENUARROW) Arrow(dc, r, 3, ink);
      else if (kind == DFCS_MENUBULLET) {
        TRect dot = r;
        // A third is taken off each side, leaving the middle third for the dot.
        InflateRect(dot, -r.Width() / 3, -r.Height() / 3);
        dc->Brush()->SetStyle(bsSolid);
        dc->Brush()->SetColor(ink);
        dc->Pen()->SetColor(ink);
        dc->Ellipse(dot);
      } else {
        dc->Pen()->SetColor(ink);
        dc->Pen()->SetWidth(2);
        dc->Polyline({{r.Left + 3, r.Top + r.Height() / 2}, {r.Left + r.Width() / 2 - 1, r.Bottom - 4},
                      {r.Right - 3, r.Top + 3}});
        dc->Pen()->SetWidth(1);
      }
      return true;
    }
    default:
      return false;
  }
}

bool DrawCaption(HDC dc, const TRect& rect, const String& caption, UINT flags) {
  if (!dc) return false;
  dc->Brush()->SetStyle(bsSolid);
  dc->Brush()->SetColor((flags & DC_ACTIVE) ? clActiveCaption : clInactiveCaption);
  dc->FillRect(rect);
  if (flags & DC_TEXT) {
    TRect r = rect;
    r.Left += 4;
    dc->Font()->SetColor((flags & DC_ACTIVE) ? clCaptionText : clInactiveCaptionText);
    dc->Font()->SetStyle(TFontStyles{fsBold});
    // With a clear brush the caption fill shows behind the text.
    dc->Brush()->SetStyle(bsClear);
    DrawText(dc, caption, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS | DT_NOPREFIX);
  }
  return true;
}
