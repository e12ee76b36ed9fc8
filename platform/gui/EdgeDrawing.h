// The Windows frame functions with the classic 3D look: DrawEdge, DrawFrameControl and
// DrawCaption, over a canvas.
#pragma once

#include "platform/gui/Canvas.h"

constexpr UINT BDR_RAISEDOUTER = 0x0001, BDR_SUNKENOUTER = 0x0002, BDR_RAISEDINNER = 0x0004,
               BDR_SUNKENINNER = 0x0008, BDR_OUTER = 0x0003, BDR_INNER = 0x000C,
               EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER,
               EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER,
               EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER,
               EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;
constexpr UINT BF_LEFT = 0x0001, BF_TOP = 0x0002, BF_RIGHT = 0x0004, BF_BOTTOM = 0x0008,
               BF_TOPLEFT = BF_TOP | BF_LEFT, BF_BOTTOMRIGHT = BF_BOTTOM | BF_RIGHT,
               BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM, BF_MIDDLE = 0x0800,
               BF_SOFT = 0x1000, BF_ADJUST = 0x2000, BF_FLAT = 0x4000, BF_MONO = 0x8000;

constexpr UINT DFC_CAPTION = 1, DFC_MENU = 2, DFC_SCROLL = 3, DFC_BUTTON = 4;
constexpr UINT DFCS_CAPTIONCLOSE = 0x0000, DFCS_CAPTIONMIN = 0x0001, DFCS_CAPTIONMAX = 0x0002,
               DFCS_CAPTIONRESTORE = 0x0003, DFCS_CAPTIONHELP = 0x0004,
               DFCS_MENUARROW = 0x0000, DFCS_MENUCHECK = 0x0001, DFCS_MENUBULLET = 0x0002,
               DFCS_SCROLLUP = 0x0000, DFCS_SCROLLDOWN = 0x0001, DFCS_SCROLLLEFT = 0x0002,
               DFCS_SCROLLRIGHT = 0x0003, DFCS_SCROLLCOMBOBOX = 0x0005,
               DFCS_SCROLLSIZEGRIP = 0x0008, DFCS_BUTTONCHECK = 0x0000,
               DFCS_BUTTONRADIO = 0x0004, DFCS_BUTTON3STATE = 0x0008,
               DFCS_BUTTONPUSH = 0x0010, DFCS_INACTIVE = 0x0100, DFCS_PUSHED = 0x0200,
               DFCS_CHECKED = 0x0400, DFCS_ADJUSTRECT = 0x2000, DFCS_FLAT = 0x4000,
               DFCS_MONO = 0x8000;
constexpr UINT DC_ACTIVE = 0x0001, DC_SMALLCAP = 0x0002, DC_ICON = 0x0004, DC_TEXT = 0x0008,
               DC_INBUTTON = 0x0010, DC_GRADIENT = 0x0020;

// Draws the edges of rect; with BF_ADJUST the rectangle shrinks to what lies inside them.
bool DrawEdge(HDC dc, TRect* rect, UINT edge, UINT flags);
bool DrawEdge(HDC dc, TRect& rect, UINT edge, UINT flags);
// Draws a frame control (button face, check box, radio button, scroll arrow, caption
// button, menu mark) of the given type and state into rect.
bool DrawFrameControl(HDC dc, TRect* rect, UINT type, UINT state);
// Draws a window caption bar with its text into rect.
bool DrawCaption(HDC dc, const TRect& rect, const String& caption, UINT flags);
// The classic frame of a rectangle: top-left in one colour, bottom-right in another.
void Frame3D(TCanvas* canvas, TRect& rect, TColor topColor, TColor bottomColor, Integer width);
