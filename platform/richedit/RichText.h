// What the rich-text layer keeps in a Qt text document beyond Qt's own formats, and its
// units. Document lengths (indents, spacing, tab stops, image sizes) are screen pixels at
// 96 per inch, so one unit is 15 twips; font sizes are points. Character positions are the
// document's: every paragraph mark counts one character, as in the rich-edit control.
#pragma once

#include <QtGui/QTextFormat>
#include <cmath>

#include "platform/runtime/Types.h"

namespace richtext {

// Character properties.
constexpr int CharsetProperty = QTextFormat::UserProperty + 1;    // int: the font's RTF charset
constexpr int ProtectedProperty = QTextFormat::UserProperty + 2;  // bool: edits are refused
constexpr int OpaqueRtfProperty = QTextFormat::UserProperty + 3;  // QByteArray: a kept RTF group
// Paragraph property: the numbering tab (the gap from the bullet to the text), in twips.
constexpr int NumberingTabProperty = QTextFormat::UserProperty + 4;

constexpr double TwipsPerUnit = 15.0;
inline double TwipsToUnits(double twips) { return twips / TwipsPerUnit; }
inline int UnitsToTwips(double units) { return static_cast<int>(std::lround(units * TwipsPerUnit)); }

}  // namespace richtext
