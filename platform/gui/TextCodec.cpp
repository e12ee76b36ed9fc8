// A character the code page lacks is refused where it would enter (a key beeps; a paste or a file
// dialog's name is refused with a message naming it), never taken as '?': a name so changed could
// open another file than the one meant.
#include "platform/gui/TextCodec.h"

#include <QtGui/QTextDocument>
#include <cstdio>
#include <unordered_map>

namespace detail {

namespace {

// 0x80-0x9F of Windows-1252; undefined positions map to themselves, as Windows does.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

char16_t Cp1252ToUnicode(unsigned char c) {
  return (c >= 0x80 && c < 0xA0) ? kHigh[c - 0x80] : static_cast<char16_t>(c);
}

QString Cp1252ToQString(const String& text) {
  QString result(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
  QChar* out = result.data();
  for (size_t i = 0; i < text.size(); ++i)
    out[i] = QChar(Cp1252ToUnicode(static_cast<unsigned char>(text[i])));
  return result;
}

namespace {

// The code page's byte for a character, or 0 when it has none (NUL itself is 0 too, and fits).
char Cp1252ByteOf(char16_t u) {
  static const std::unordered_map<char16_t, char> reverse = [] {
    std::unordered_map<char16_t, char> map;
    for (int c = 0x80; c < 0xA0; ++c) map[kHigh[c - 0x80]] = static_cast<char>(c);
    return map;
  }();
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return static_cast<char>(u);
  const auto it = reverse.find(u);
  return it != reverse.end() ? it->second : 0;
}

}  // namespace

String QStringToCp1252(const QString& text) {
  String result;
  result.reserve(static_cast<size_t>(text.size()));
  for (QChar ch : text) result.push_back(FitsCp1252(ch) ? Cp1252ByteOf(ch.unicode()) : '?');
  return result;
}

bool FitsCp1252(QChar c) { return c.unicode() == 0 || Cp1252ByteOf(c.unicode()) != 0; }

bool FitsCp1252(const QString& text) {
  for (QChar ch : text)
    if (!FitsCp1252(ch)) return false;
  return true;
}

String Cp1252Named(const QString& text) {
  String result;
  for (const char32_t cp : text.toUcs4()) {
    const QString one = QString::fromUcs4(&cp, 1);
    if (FitsCp1252(one)) {
      result += QStringToCp1252(one);
    } else {
      char code[16];
      std::snprintf(code, sizeof code, "<U+%04X>", static_cast<unsigned>(cp));
      result += code;
    }
  }
  return result;
}

QString CrLfTextToQString(const String& text) {
  String plain;
  plain.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    plain += text[i];
  }
  return Cp1252ToQString(plain);
}

String QStringToCrLfText(const QString& text) {
  const String plain = QStringToCp1252(text);
  String result;
  result.reserve(plain.size() + plain.size() / 16);
  for (char c : plain) {
    if (c == '\n') result += '\r';
    result += c;
  }
  return result;
}

String DocumentText(const QTextDocument& document) {
  // Qt's plain text turns no-break spaces into spaces; its raw text keeps them, and the frame
  // marks around a table's cells, which end lines as in the plain text.
  constexpr char16_t kFrameStart = 0xFDD0, kFrameEnd = 0xFDD1;
  QString text = document.toRawText();
  for (QChar& c : text)
    if (c == kFrameStart || c == kFrameEnd || c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
      c = QLatin1Char('\n');
  return QStringToCrLfText(text);
}

}  // namespace detail
