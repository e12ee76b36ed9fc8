/*
 * Turns colour values into plain RGB, into names and back, and into Qt and pixel form. A negative
 * value is a system colour whose low byte indexes a table of 31 entries; ColorToRGB looks it up
 * through GetSysColor, and the conversions to QColor and to pixels start with ColorToRGB, so they
 * follow a changed scheme entry. The name functions share one table and keep a system colour
 * symbolic instead of resolving it. The scheme in force is one mutable array for the whole
 * process, with no locking.
 */
#include "platform/gui/Colors.h"

#include <algorithm>
#include <array>

#include <QtGui/QColor>
#include <cstdio>
#include <iterator>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Strings.h"

namespace {

// The classic Windows Standard scheme: button faces are silver, so clBtnFace equals clSilver.
constexpr COLORREF kScheme[] = {
    RGB(192, 192, 192), RGB(0, 128, 128),   RGB(0, 0, 128),     RGB(128, 128, 128),
    RGB(192, 192, 192), RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(0, 0, 0),       RGB(255, 255, 255), RGB(192, 192, 192), RGB(192, 192, 192),
    RGB(128, 128, 128), RGB(0, 0, 128),     RGB(255, 255, 255), RGB(192, 192, 192),
    RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(192, 192, 192),
    RGB(255, 255, 255), RGB(0, 0, 0),       RGB(223, 223, 223), RGB(0, 0, 0),
    RGB(255, 255, 225), RGB(181, 181, 181), RGB(0, 0, 128),     RGB(16, 132, 208),
    RGB(181, 181, 181), RGB(0, 0, 128),     RGB(192, 192, 192),
};

struct ColorName {
  TColor Color;
  const char* Name;
};

// No value appears twice, so a colour has one name: 0xC0C0C0, which the header also calls
// clLtGray, is written as clSilver.
constexpr ColorName kNames[] = {
    {clBlack, "clBlack"}, {clMaroon, "clMaroon"}, {clGreen, "clGreen"}, {clOlive, "clOlive"},
    {clNavy, "clNavy"}, {clPurple, "clPurple"}, {clTeal, "clTeal"}, {clGray, "clGray"},
    {clSilver, "clSilver"}, {clRed, "clRed"}, {clLime, "clLime"}, {clYellow, "clYellow"},
    {clBlue, "clBlue"}, {clFuchsia, "clFuchsia"}, {clAqua, "clAqua"}, {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"}, {clSkyBlue, "clSkyBlue"}, {clCream, "clCream"},
    {clMedGray, "clMedGray"}, {clNone, "clNone"}, {clDefault, "clDefault"},
    {clScrollBar, "clScrollBar"}, {clBackground, "clBackground"},
    {clActiveCaption, "clActiveCaption"}, {clInactiveCaption, "clInactiveCaption"},
    {clMenu, "clMenu"}, {clWindow, "clWindow"}, {clWindowFrame, "clWindowFrame"},
    {clMenuText, "clMenuText"}, {clWindowText, "clWindowText"},
    {clCaptionText, "clCaptionText"}, {clActiveBorder, "clActiveBorder"},
    {clInactiveBorder, "clInactiveBorder"}, {clAppWorkSpace, "clAppWorkSpace"},
    {clHighlight, "clHighlight"}, {clHighlightText, "clHighlightText"},
    {clBtnFace, "clBtnFace"}, {clBtnShadow, "clBtnShadow"}, {clGrayText, "clGrayText"},
    {clBtnText, "clBtnText"}, {clInactiveCaptionText, "clInactiveCaptionText"},
    {clBtnHighlight, "clBtnHighlight"}, {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"}, {clInfoText, "clInfoText"}, {clInfoBk, "clInfoBk"},
    {clHotLight, "clHotLight"}, {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clMenuHighlight, "clMenuHighlight"}, {clMenuBar, "clMenuBar"},
};

}  // namespace

namespace {
// The scheme in force: the fixed one unless a test changed an entry.
std::array<COLORREF, std::size(kScheme)>& Scheme() {
  // Built on the first call, so it is ready even for code that runs during static initialisation.
  // kScheme stays unchanged as the source for a reset.
  static std::array<COLORREF, std::size(kScheme)> scheme = [] {
    std::array<COLORREF, std::size(kScheme)> s{};
    std::copy(std::begin(kScheme), std::end(kScheme), s.begin());
    return s;
  }();
  return scheme;
}
}  // namespace

COLORREF GetSysColor(Integer index) {
  if (index < 0 || index >= static_cast<Integer>(std::size(kScheme))) return 0;
  return Scheme()[static_cast<size_t>(index)];
}

void SetSysColorForTest(Integer index, COLORREF value) {
  if (index >= 0 && index < static_cast<Integer>(std::size(kScheme))) Scheme()[static_cast<size_t>(index)] = value;
}

void ResetSysColorsForTest() { std::copy(std::begin(kScheme), std::end(kScheme), Scheme().begin()); }

TColor ColorToRGB(TColor color) {
  // Tested first: the mask at the end would turn clNone (0x1FFFFFFF) into white.
  if (color == clNone || color == clDefault) return clBlack;
  // The top bit makes system colours negative. clBtnFace is 0x8000000F: the low byte gives 15, and
  // entry 15 of the unchanged scheme is 0xC0C0C0.
  if (color < 0) return static_cast<TColor>(GetSysColor(color & 0xFF));
  return color & 0xFFFFFF;
}

// Leaves ident as it was when no name matches.
bool ColorToIdent(TColor color, String& ident) {
  for (const auto& entry : kNames)
    if (entry.Color == color) {
      ident = entry.Name;
      return true;
    }
  return false;
}

bool IdentToColor(const String& ident, TColor& color) {
  for (const auto& entry : kNames)
    if (SameText(ident, entry.Name)) {
      color = entry.Color;
      return true;
    }
  return false;
}

String ColorToString(TColor color) {
  String ident;
  if (ColorToIdent(color, ident)) return ident;
  char buffer[16];
  // The cast prints a negative value as its 32-bit pattern; 0x123456 comes out as $00123456.
  std::snprintf(buffer, sizeof buffer, "$%08X", static_cast<unsigned>(color));
  return buffer;
}

TColor StringToColor(const String& text) {
  TColor color = 0;
  if (IdentToColor(text, color)) return color;
  const String t = Trim(text);
  char* end = nullptr;
  // Wider than a TColor because $8000000F reads as 2147483663; the cast through Cardinal at the
  // end turns it into the negative value of clBtnFace.
  long long value = 0;
  if (!t.empty() && t[0] == '$')
    value = std::strtoll(t.c_str() + 1, &end, 16);
  else if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X'))
    value = std::strtoll(t.c_str() + 2, &end, 16);
  else
    value = std::strtoll(t.c_str(), &end, 10);
  // For an empty string or a lone $, strtoll leaves end at the terminator as if all had been read,
  // so both are tested separately. The range admits signed and unsigned 32-bit values; longer
  // numbers saturate in strtoll and fail it too.
  if (t.empty() || end == nullptr || *end != '\0' || (t[0] == '$' && t.size() == 1) ||
      value < -2147483648LL || value > 0xFFFFFFFFLL)
    throw EConvertError("'" + text + "' is not a valid integer value");
  return static_cast<TColor>(static_cast<Cardinal>(value));
}

QColor ToQColor(TColor color) {
  const TColor rgb = ColorToRGB(color);
  return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TColor FromQColor(const QColor& color) {
  return static_cast<TColor>(RGB(static_cast<Byte>(color.red()), static_cast<Byte>(color.green()),
                                 static_cast<Byte>(color.blue())));
}

// Red and blue change places: clRed, 0x0000FF, becomes 0xFFFF0000.
std::uint32_t ColorToPixel(TColor color) {
  const TColor rgb = ColorToRGB(color);
  return 0xFF000000u | (static_cast<std::uint32_t>(GetRValue(rgb)) << 16) |
         (static_cast<std::uint32_t>(GetGValue(rgb)) << 8) | GetBValue(rgb);
}

// The casts to Byte keep the low eight bits of each shift, which drops the alpha.
TColor PixelToColor(std::uint32_t pixel) {
  return static_cast<TColor>(RGB(static_cast<Byte>(pixel >> 16), static_cast<Byte>(pixel >> 8),
                                 static_cast<Byte>(pixel)));
}
