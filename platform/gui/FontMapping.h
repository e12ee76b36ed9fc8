// Windows font faces on this system. It holds one substitution table from the faces layouts and
// forms name to installed metric-compatible families, a character map for the symbol faces, and the
// font files, embedding permissions and glyph widths the PDF writer needs.
#pragma once

#include <vector>

#include "platform/gui/GraphicsObjects.h"

class QFont;
class QString;

struct TFontSubstitute {
  const char* Face;    // as forms and layouts name it
  const char* Family;  // the installed family drawn in its place
  bool Symbol;         // characters go through the face's character map
};

// The table itself, for font lists and tests.
const std::vector<TFontSubstitute>& FontSubstitutes();
// The installed family drawn for a face; faces not in the table are asked for as named.
String SubstituteFamily(const String& face);
bool IsSymbolFace(const String& face);
// Text in a face's own encoding as Unicode: symbol faces through their character map,
// other faces as Windows-1252.
QString FaceTextToUnicode(const String& face, const String& text);
// The Unicode character drawn for one byte of a face's text.
char16_t FaceCharToUnicode(const String& face, unsigned char c);

// The Qt font for a class-library font; pixel size from Height (negative: em height,
// positive: cell height).
QFont MakeQFont(const TFont& font);

// The family bits of a text metric's pitch-and-family byte.
constexpr Byte FF_DONTCARE = 0x00, FF_ROMAN = 0x10, FF_SWISS = 0x20, FF_MODERN = 0x30, FF_SCRIPT = 0x40,
               FF_DECORATIVE = 0x50;

struct TFontFile {
  String FileName;    // empty when no file matched
  Integer FaceIndex = 0;
  Word FsType = 0;    // the OS/2 table's embedding permissions
  bool TrueTypeOutlines = false;  // glyf outlines, not CFF
  bool Collection = false;        // one face of a .ttc file
  Byte Family = FF_DONTCARE;      // from the file's PANOSE data, else its pitch and name
  // Installable or editable or preview-and-print embedding is allowed; restricted is not.
  bool EmbeddingAllowed() const { return (FsType & 0x000F) != 0x0002; }
};

// The file drawn for a face and style, through the substitution table and fontconfig;
// looked up once per face and style.
TFontFile FontFileFor(const String& face, TFontStyles style);
// The whole font file, for embedding; empty when there is none.
std::vector<Byte> FontFileData(const String& face, TFontStyles style);
// Advance widths of the characters first..last of an ANSI code page (symbol faces through
// their map) in units of 1/1000 em, as measured at a height of -1000; measured once per face,
// style and code page.
std::vector<Integer> GlyphWidths(const String& face, TFontStyles style, Byte first = 32,
                                 Byte last = 255, int codePage = 1252);
