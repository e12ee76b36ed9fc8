// Reflection of the drawing layer's types, for published properties and streams: colours
// and cursors written as identifiers (clBtnFace, crHourGlass), and the font's properties.
#pragma once

#include "platform/components/TypInfo.h"
#include "platform/gui/GraphicsObjects.h"

const TTypeInfo* TypeInfoColor();
const TTypeInfo* TypeInfoCursor();
const TTypeInfo* TypeInfoFontCharset();

bool IdentToCursor(const String& Ident, Integer& Cursor);
bool CursorToIdent(Integer Cursor, String& Ident);

// Font styles as a published set ("[fsBold,fsItalic]"), for the font and for any other
// property that holds a font's styles.
KOVAR_ENUM(TFontStyle, fsBold, fsItalic, fsUnderline, fsStrikeOut)

template <>
struct TPropTraits<TFontStyles> {
  static const TTypeInfo* Info() {
    static const TTypeInfo info = detail::MakeSetType(TypeInfo<TFontStyle>());
    return &info;
  }
  static TPropValue ToValue(TFontStyles v) { return static_cast<Int64>(v.Bits()); }
  static TFontStyles FromValue(const TPropValue& v) {
    TFontStyles s;
    const Int64 bits = std::get<Int64>(v);
    for (TFontStyle f : {fsBold, fsItalic, fsUnderline, fsStrikeOut})
      if (bits & (Int64{1} << f)) s.Include(f);
    return s;
  }
};
