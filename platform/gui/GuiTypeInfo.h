// Reflection of the drawing layer's types, for published properties and streams: colours
// and cursors written as identifiers (clBtnFace, crHourGlass), and the font's properties.
#pragma once

#include "platform/components/TypInfo.h"

const TTypeInfo* TypeInfoColor();
const TTypeInfo* TypeInfoCursor();
const TTypeInfo* TypeInfoFontCharset();

bool IdentToCursor(const String& Ident, Integer& Cursor);
bool CursorToIdent(Integer Cursor, String& Ident);
