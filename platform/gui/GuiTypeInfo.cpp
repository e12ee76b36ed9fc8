/*
 * Translates colours, cursors and font character sets between numbers and identifiers, and
 * publishes the font's properties. Each TypeInfo function joins a pair of converters, one for each
 * direction, into a type description that the property system can use; the font's Charset and
 * Color are published with theirs. A converter reports a value or name it does not know by
 * returning false.
 */
#include "platform/gui/GuiTypeInfo.h"

#include "platform/gui/Control.h"
#include "platform/gui/GraphicsObjects.h"
#include "platform/runtime/Strings.h"

namespace {

// The local bridges the two integer types, and value is written only after a successful lookup, so
// a failed one leaves the caller's number alone.
bool ColorIdentToInt(const String& ident, Int64& value) {
  TColor c = 0;
  if (!IdentToColor(ident, c)) return false;
  value = c;
  return true;
}

bool ColorIntToIdent(Int64 value, String& ident) { return ColorToIdent(static_cast<TColor>(value), ident); }

struct CursorName {
  TCursor Value;
  const char* Name;
};
// Both lookups below scan this one table, so a new row serves reading and writing alike. The first
// match wins: if two rows shared a value, the earlier name would be the one written.
constexpr CursorName kCursors[] = {
    {crDefault, "crDefault"}, {crNone, "crNone"}, {crArrow, "crArrow"}, {crCross, "crCross"},
    {crIBeam, "crIBeam"}, {crSizeNESW, "crSizeNESW"}, {crSizeNS, "crSizeNS"},
    {crSizeNWSE, "crSizeNWSE"}, {crSizeWE, "crSizeWE"}, {crUpArrow, "crUpArrow"},
    {crHourGlass, "crHourGlass"}, {crDrag, "crDrag"}, {crNoDrop, "crNoDrop"},
    {crHSplit, "crHSplit"}, {crVSplit, "crVSplit"}, {crMultiDrag, "crMultiDrag"},
    {crSQLWait, "crSQLWait"}, {crNo, "crNo"}, {crAppStart, "crAppStart"}, {crHelp, "crHelp"},
    {crHandPoint, "crHandPoint"}, {crSizeAll, "crSizeAll"},
};

bool CursorIdentToInt(const String& ident, Int64& value) {
  Integer c = 0;
  if (!IdentToCursor(ident, c)) return false;
  value = c;
  return true;
}

bool CursorIntToIdent(Int64 value, String& ident) { return CursorToIdent(static_cast<Integer>(value), ident); }

// SameText ignores case, so "russian_charset" also gives 204.
bool CharsetIdentToInt(const String& ident, Int64& value) {
  struct Pair { const char* Name; Int64 Value; };
  static constexpr Pair kSets[] = {{"ANSI_CHARSET", 0}, {"DEFAULT_CHARSET", 1}, {"SYMBOL_CHARSET", 2},
                                   {"SHIFTJIS_CHARSET", 128}, {"GB2312_CHARSET", 134},
                                   {"EASTEUROPE_CHARSET", 238}, {"RUSSIAN_CHARSET", 204},
                                   {"OEM_CHARSET", 255}};
  for (const Pair& p : kSets)
    if (SameText(ident, p.Name)) { value = p.Value; return true; }
  return false;
}

bool CharsetIntToIdent(Int64 value, String& ident) {
  switch (value) {
    case 0: ident = "ANSI_CHARSET"; return true;
    case 1: ident = "DEFAULT_CHARSET"; return true;
    case 2: ident = "SYMBOL_CHARSET"; return true;
    case 255: ident = "OEM_CHARSET"; return true;
    // Without a name ident stays untouched, and the caller has to deal with the bare number.
    default: return false;
  }
}

}  // namespace

// Cursor is set only on a match, so callers must test the result before using it.
bool IdentToCursor(const String& Ident, Integer& Cursor) {
  for (const CursorName& c : kCursors)
    if (SameText(Ident, c.Name)) {
      Cursor = c.Value;
      return true;
    }
  return false;
}

bool CursorToIdent(Integer Cursor, String& Ident) {
  for (const CursorName& c : kCursors)
    if (c.Value == Cursor) {
      Ident = c.Name;
      return true;
    }
  return false;
}

const TTypeInfo* TypeInfoColor() {
  // Built on the first call and kept until the program ends, so callers may hold the pointer and
  // no start-up order between source files matters.
  static const TTypeInfo info = MakeIntegerType("TColor", &ColorIdentToInt, &ColorIntToIdent);
  return &info;
}

const TTypeInfo* TypeInfoCursor() {
  static const TTypeInfo info = MakeIntegerType("TCursor", &CursorIdentToInt, &CursorIntToIdent);
  return &info;
}

const TTypeInfo* TypeInfoFontCharset() {
  static const TTypeInfo info = MakeIntegerType("TFontCharset", &CharsetIdentToInt, &CharsetIntToIdent);
  return &info;
}

// The font's published form, as stored layouts write it (Font.Height, Font.Style ...).
KOVAR_ENUM(TFontPitch, fpDefault, fpVariable, fpFixed)

void TFont::Publish(TPublisher<TFont>& p) {
  p.Property("Charset", &TFont::Charset, &TFont::SetCharset).Type(TypeInfoFontCharset()).Default(DEFAULT_CHARSET);
  p.Property("Color", &TFont::Color, &TFont::SetColor).Type(TypeInfoColor()).NoDefault();
  p.Property("Height", &TFont::Height, &TFont::SetHeight).NoDefault();
  p.Property("Name", &TFont::Name, &TFont::SetName);
  p.Property("Pitch", &TFont::Pitch, &TFont::SetPitch).Default(fpDefault);
  // Kept out of stored forms, where Height already carries the font's size; writing both would
  // give a loader two sources for one measure.
  p.Property("Size", &TFont::Size, &TFont::SetSize).Stored(false);
  p.Property("Style", &TFont::Style, &TFont::SetStyle);
}
