// A font kept in the settings storage under one key prefix: prefix + "Name", "Size", "Color",
// "Charset", "Bold", "Italic", "Underline", "StrikeOut".
#pragma once

#include "platform/gui/GraphicsObjects.h"

class TppIniStorage;

void ppSaveFontToStorage(TppIniStorage* aStorage, const String& aSection, const String& aPrefix, TFont* aFont);
// A missing key keeps its default: "Arial", 12 points, clWindowText, character set 1, no styles.
void ppLoadFontFromStorage(TppIniStorage* aStorage, const String& aSection, const String& aPrefix, TFont* aFont);
