// Windows-1252 text to and from Qt strings, at the edge where text meets Qt.
#pragma once

#include <QtCore/QString>

#include "platform/runtime/Types.h"

class QTextDocument;

namespace detail {

char16_t Cp1252ToUnicode(unsigned char c);
QString Cp1252ToQString(const String& text);
// Characters outside the code page become '?'.
String QStringToCp1252(const QString& text);
// Whether every character of `text` is one of the code page's: QStringToCp1252 keeps it whole.
bool FitsCp1252(const QString& text);
bool FitsCp1252(QChar c);
// The text for a message that names it: a character outside the code page as "<U+0416>".
String Cp1252Named(const QString& text);
// Windows text with CR LF line breaks as Qt editor text with LF, and back.
QString CrLfTextToQString(const String& text);
String QStringToCrLfText(const QString& text);
// A document's text as the edit controls report it: CR LF at the end of each paragraph, line and
// table cell, every other character as written (a no-break space stays one).
String DocumentText(const QTextDocument& document);

}  // namespace detail
