// The Windows text functions over a canvas: DrawText with its formatting flags, tabbed text,
// justification, text metrics and the device-context colour and mode settings.
#pragma once

#include <vector>

#include "platform/gui/Canvas.h"

constexpr UINT DT_TOP = 0x0, DT_LEFT = 0x0, DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_VCENTER = 0x4,
               DT_BOTTOM = 0x8, DT_WORDBREAK = 0x10, DT_SINGLELINE = 0x20, DT_EXPANDTABS = 0x40,
               DT_TABSTOP = 0x80, DT_NOCLIP = 0x100, DT_EXTERNALLEADING = 0x200,
               DT_CALCRECT = 0x400, DT_NOPREFIX = 0x800, DT_INTERNAL = 0x1000,
               DT_EDITCONTROL = 0x2000, DT_PATH_ELLIPSIS = 0x4000, DT_END_ELLIPSIS = 0x8000,
               DT_MODIFYSTRING = 0x10000, DT_RTLREADING = 0x20000, DT_WORD_ELLIPSIS = 0x40000;

constexpr UINT TA_NOUPDATECP = 0, TA_UPDATECP = 1, TA_LEFT = 0, TA_RIGHT = 2, TA_CENTER = 6,
               TA_TOP = 0, TA_BOTTOM = 8, TA_BASELINE = 24;

// Draws (or with DT_CALCRECT measures, widening or heightening rect) text formatted in
// rect; count -1 means the whole string. Returns the text's height.
Integer DrawText(HDC dc, const String& text, Integer count, TRect* rect, UINT format);

// Tab stops: none → every 8 average character widths; one → that spacing; more → the
// positions (relative to tabOrigin). Returns the extent: width in the low word, height high.
Integer TabbedTextOut(HDC dc, Integer x, Integer y, const String& text, Integer count,
                      Integer tabCount, const Integer* tabStops, Integer tabOrigin);
Cardinal GetTabbedTextExtent(HDC dc, const String& text, Integer count, Integer tabCount,
                             const Integer* tabStops);

bool TextOut(HDC dc, Integer x, Integer y, const String& text, Integer count);
bool GetTextExtentPoint32(HDC dc, const String& text, Integer count, TSize* size);
bool GetTextMetrics(HDC dc, TTextMetric* metrics);
bool SetTextJustification(HDC dc, Integer breakExtra, Integer breakCount);
Integer SetBkMode(HDC dc, Integer mode);
Integer GetBkMode(HDC dc);
TColor SetBkColor(HDC dc, TColor color);
TColor SetTextColor(HDC dc, TColor color);
UINT SetTextAlign(HDC dc, UINT align);
