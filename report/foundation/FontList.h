// TppFontList: the installed font families, one entry per family, sorted by name; a family
// available in several character sets is listed once with DEFAULT_CHARSET.
#pragma once

#include <functional>

#include "platform/gui/Canvas.h"
#include "platform/runtime/StringList.h"

class TppFontInfo : public TObject {
  KOVAR_CLASS(TppFontInfo, TObject)

  TppFontInfo() = default;

  Byte CharSet = 0;
  String FontName;
  // Pitch-and-family bits: 4 TrueType, 8 device font.
  Byte FontType = 0;
};

constexpr Byte ppTrueTypeFontType = 0x04;
constexpr Byte ppDeviceFontType = 0x08;

// Reports each family once per character set, the sets of one family in a row.
using TppFontFamilyReport = std::function<void(const String& family, Byte charSet, Byte fontType)>;
using TppFontEnumerator = std::function<void(const TppFontFamilyReport& report)>;

// The families installed on this system (and the common faces drawn through substitutes).
void ppEnumerateFontFamilies(const TppFontFamilyReport& report);

class TppFontList : public TStringList {
  KOVAR_CLASS(TppFontList, TStringList)

  // The fonts of the device (the screen's when null); all devices share the system's fonts.
  explicit TppFontList(TCanvas* device = nullptr);
  // The fonts an enumerator reports (tests, other font sources).
  explicit TppFontList(const TppFontEnumerator& enumerate);

  // The entry's info; null for an index outside the list.
  TppFontInfo* GetFontInfo(int index) const;

 private:
  void Fill(const TppFontEnumerator& enumerate);
  void AddFamily(const String& family, Byte charSet, Byte fontType);
};
