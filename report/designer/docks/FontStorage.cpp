/*
 * Writes a font to the settings storage as separate values under a common prefix and reads it
 * back, with a default for each missing value.
 */
#include "report/designer/docks/FontStorage.h"

#include "report/foundation/IniStorage.h"

namespace {

struct TStyleKey {
  const char* Key;
  TFontStyle Style;
};

// Saving and loading both walk this table, so their style keys cannot drift apart.
constexpr TStyleKey kStyleKeys[] = {{"Bold", fsBold}, {"Italic", fsItalic}, {"Underline", fsUnderline}, {"StrikeOut", fsStrikeOut}};

}  // namespace

void ppSaveFontToStorage(TppIniStorage* aStorage, const String& aSection, const String& aPrefix, TFont* aFont) {
  aStorage->WriteString(aSection, aPrefix + "Name", aFont->Name());
  aStorage->WriteInteger(aSection, aPrefix + "Size", aFont->Size());
  aStorage->WriteInteger(aSection, aPrefix + "Color", aFont->Color());
  aStorage->WriteInteger(aSection, aPrefix + "Charset", static_cast<Integer>(aFont->Charset()));
  // Styles that are off are written as false, so a true from an earlier save does not survive.
  for (const TStyleKey& style : kStyleKeys)
    aStorage->WriteBool(aSection, aPrefix + style.Key, aFont->Style().Contains(style.Style));
}

void ppLoadFontFromStorage(TppIniStorage* aStorage, const String& aSection, const String& aPrefix, TFont* aFont) {
  aFont->SetColor(aStorage->ReadInteger(aSection, aPrefix + "Color", clWindowText));
  aFont->SetCharset(static_cast<TFontCharset>(aStorage->ReadInteger(aSection, aPrefix + "Charset", 1)));
  aFont->SetName(aStorage->ReadString(aSection, aPrefix + "Name", "Arial"));
  aFont->SetSize(aStorage->ReadInteger(aSection, aPrefix + "Size", 12));
  // Built from an empty set: styles the font had before loading are dropped unless the storage
  // names them.
  TFontStyles styles;
  for (const TStyleKey& style : kStyleKeys)
    if (aStorage->ReadBool(aSection, aPrefix + style.Key, false)) styles.Include(style.Style);
  aFont->SetStyle(styles);
}
