/*
 * Maps the Windows face names and single-byte text of forms and layouts to installed fonts and
 * Unicode. A substitute table gives the family for a face and marks the symbol faces, whose bytes
 * go through their own character maps. MakeQFont builds the screen font from that family, while
 * FontFileFor finds its file with fontconfig and describes it with FreeType, and GlyphWidths
 * measures characters from the same file. File facts and widths are cached for the life of the
 * process, both under one mutex that must not be locked twice by the same thread.
 */
#include "platform/gui/FontMapping.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <QtGui/QFont>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

#include "platform/gui/TextCodec.h"
#include "platform/runtime/CodePages.h"
#include "platform/runtime/Strings.h"

namespace {

// Faces are matched without regard to case, and one that is not listed keeps its own name. The
// last field marks a symbol face: such an entry also needs a branch in FaceCharToUnicode, or its
// bytes are read as code page 1252.
const std::vector<TFontSubstitute> kSubstitutes = {
    {"Arial", "Liberation Sans", false},
    {"Arial Narrow", "Liberation Sans Narrow", false},
    {"Helvetica", "Liberation Sans", false},
    {"MS Sans Serif", "Liberation Sans", false},
    {"Microsoft Sans Serif", "Liberation Sans", false},
    {"MS Shell Dlg", "Liberation Sans", false},
    {"MS Shell Dlg 2", "Liberation Sans", false},
    {"Segoe UI", "Liberation Sans", false},
    {"System", "Liberation Sans", false},
    {"Small Fonts", "Liberation Sans", false},
    {"Calibri", "Carlito", false},
    {"Tahoma", "DejaVu Sans Condensed", false},
    {"Verdana", "DejaVu Sans", false},
    {"Times New Roman", "Liberation Serif", false},
    {"Times", "Liberation Serif", false},
    {"MS Serif", "Liberation Serif", false},
    {"Cambria", "Liberation Serif", false},
    {"Georgia", "DejaVu Serif", false},
    {"Courier New", "Liberation Mono", false},
    {"Courier", "Liberation Mono", false},
    {"Consolas", "Liberation Mono", false},
    {"Lucida Console", "DejaVu Sans Mono", false},
    {"Fixedsys", "DejaVu Sans Mono", false},
    {"Terminal", "DejaVu Sans Mono", false},
    {"Wingdings", "DejaVu Sans", true},
    {"Symbol", "DejaVu Sans", true},
    {"Marlett", "DejaVu Sans", true},
};

// Each target fits one UTF-16 unit, which lets FaceTextToUnicode produce exactly one QChar per
// byte.
struct CharMapEntry {
  unsigned char Code;
  char16_t Unicode;
};

// The symbols forms and layouts draw: check boxes, bullets, boxes, arrows.
constexpr CharMapEntry kWingdings[] = {
    {0x21, 0x270F}, {0x22, 0x2702}, {0x28, 0x260E}, {0x4A, 0x263A}, {0x4B, 0x2610},
    {0x4C, 0x2639}, {0x6C, 0x25CF}, {0x6D, 0x274D}, {0x6E, 0x25A0}, {0x6F, 0x25A1},
    {0x70, 0x25FB}, {0x71, 0x2751}, {0x72, 0x2752}, {0x73, 0x2B27}, {0x74, 0x29EB},
    {0x75, 0x25C6}, {0x76, 0x2756}, {0x77, 0x2B25}, {0x78, 0x2327}, {0x9F, 0x2022},
    {0xA1, 0x25CB}, {0xA7, 0x25AA}, {0xA8, 0x25FB}, {0xD5, 0x232B}, {0xD8, 0x27A2},
    {0xDF, 0x2190}, {0xE0, 0x2192}, {0xE1, 0x2191}, {0xE2, 0x2193}, {0xE8, 0x2794},
    {0xE9, 0x2B06}, {0xEA, 0x2B07}, {0xEF, 0x21E6}, {0xF0, 0x21E8}, {0xF1, 0x21E7},
    {0xF2, 0x21E9}, {0xFB, 0x2717}, {0xFC, 0x2713}, {0xFD, 0x2612}, {0xFE, 0x2611},
};

constexpr CharMapEntry kSymbol[] = {
    {0x22, 0x2200}, {0x24, 0x2203}, {0x27, 0x220B}, {0x2A, 0x2217}, {0x2D, 0x2212},
    {0x40, 0x2245}, {0x41, 0x0391}, {0x42, 0x0392}, {0x43, 0x03A7}, {0x44, 0x0394},
    {0x45, 0x0395}, {0x46, 0x03A6}, {0x47, 0x0393}, {0x48, 0x0397}, {0x49, 0x0399},
    {0x4A, 0x03D1}, {0x4B, 0x039A}, {0x4C, 0x039B}, {0x4D, 0x039C}, {0x4E, 0x039D},
    {0x4F, 0x039F}, {0x50, 0x03A0}, {0x51, 0x0398}, {0x52, 0x03A1}, {0x53, 0x03A3},
    {0x54, 0x03A4}, {0x55, 0x03A5}, {0x56, 0x03C2}, {0x57, 0x03A9}, {0x58, 0x039E},
    {0x59, 0x03A8}, {0x5A, 0x0396}, {0x5C, 0x2234}, {0x5E, 0x22A5}, {0x61, 0x03B1},
    {0x62, 0x03B2}, {0x63, 0x03C7}, {0x64, 0x03B4}, {0x65, 0x03B5}, {0x66, 0x03C6},
    {0x67, 0x03B3}, {0x68, 0x03B7}, {0x69, 0x03B9}, {0x6A, 0x03D5}, {0x6B, 0x03BA},
    {0x6C, 0x03BB}, {0x6D, 0x03BC}, {0x6E, 0x03BD}, {0x6F, 0x03BF}, {0x70, 0x03C0},
    {0x71, 0x03B8}, {0x72, 0x03C1}, {0x73, 0x03C3}, {0x74, 0x03C4}, {0x75, 0x03C5},
    {0x76, 0x03D6}, {0x77, 0x03C9}, {0x78, 0x03BE}, {0x79, 0x03C8}, {0x7A, 0x03B6},
    {0xA3, 0x2264}, {0xA5, 0x221E}, {0xA7, 0x2663}, {0xA8, 0x2666}, {0xA9, 0x2665},
    {0xAA, 0x2660}, {0xAC, 0x2190}, {0xAD, 0x2191}, {0xAE, 0x2192}, {0xAF, 0x2193},
    {0xB0, 0x00B0}, {0xB1, 0x00B1}, {0xB3, 0x2265}, {0xB4, 0x00D7}, {0xB6, 0x2202},
    {0xB7, 0x2022}, {0xB8, 0x00F7}, {0xB9, 0x2260}, {0xBB, 0x2248}, {0xC6, 0x2205},
    {0xC7, 0x2229}, {0xC8, 0x222A}, {0xCE, 0x2208}, {0xCF, 0x2209}, {0xD1, 0x2207},
    {0xD5, 0x220F}, {0xD6, 0x221A}, {0xD8, 0x00AC}, {0xD9, 0x2227}, {0xDA, 0x2228},
    {0xE0, 0x25CA}, {0xE5, 0x2211}, {0xF2, 0x222B},
};

// Window-button glyphs.
constexpr CharMapEntry kMarlett[] = {
    {0x30, 0x2581}, {0x31, 0x25A1}, {0x32, 0x2750}, {0x33, 0x25C0}, {0x34, 0x25B6},
    {0x35, 0x25B2}, {0x36, 0x25BC}, {0x61, 0x2713}, {0x68, 0x25E2}, {0x69, 0x25CF},
    {0x6E, 0x25CF}, {0x72, 0x2715}, {0x74, 0x25B4}, {0x75, 0x25BE},
};

template <size_t N>
char16_t Lookup(const CharMapEntry (&map)[N], unsigned char c) {
  for (const auto& e : map)
    if (e.Code == c) return e.Unicode;
  // Bytes outside the map keep their ordinary meaning; a space (0x20) is in none of the maps and
  // stays a space.
  return detail::Cp1252ToUnicode(c);
}

// The pointer leads into the constant table, so it stays valid; null means the face has no
// substitute.
const TFontSubstitute* FindSubstitute(const String& face) {
  for (const auto& s : kSubstitutes)
    if (SameText(face, s.Face)) return &s;
  return nullptr;
}

// Guards both caches, the one in FontFileFor and the one in GlyphWidths. As a local static it is
// initialized on first use, even when threads race to it.
std::mutex& FontLibraryMutex() {
  static std::mutex m;
  return m;
}

}  // namespace

const std::vector<TFontSubstitute>& FontSubstitutes() { return kSubstitutes; }

// "Arial" gives "Liberation Sans", an empty name gives the same default, and any other unlisted
// face is returned unchanged for Qt or fontconfig to resolve.
String SubstituteFamily(const String& face) {
  const auto* s = FindSubstitute(face);
  if (s) return s->Family;
  return face.empty() ? String("Liberation Sans") : face;
}

bool IsSymbolFace(const String& face) {
  const auto* s = FindSubstitute(face);
  return s && s->Symbol;
}

// The same byte depends on the face: 0x61 is U+03B1 in Symbol, U+2713 in Marlett and a plain "a"
// in Arial.
char16_t FaceCharToUnicode(const String& face, unsigned char c) {
  if (SameText(face, "Wingdings")) return Lookup(kWingdings, c);
  if (SameText(face, "Symbol")) return Lookup(kSymbol, c);
  if (SameText(face, "Marlett")) return Lookup(kMarlett, c);
  return detail::Cp1252ToUnicode(c);
}

QString FaceTextToUnicode(const String& face, const String& text) {
  if (!IsSymbolFace(face)) return detail::Cp1252ToQString(text);
  // Left uninitialized because the loop writes every position.
  QString result(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
  for (size_t i = 0; i < text.size(); ++i)
    result[static_cast<qsizetype>(i)] = QChar(FaceCharToUnicode(face, static_cast<unsigned char>(text[i])));
  return result;
}

QFont MakeQFont(const TFont& font) {
  QFont q(QString::fromStdString(SubstituteFamily(font.Name())));
  // Layouts name faces exactly: never let Qt merge in glyphs from other families silently.
  q.setStyleHint(font.Pitch() == fpFixed ? QFont::TypeWriter : QFont::AnyStyle);
  const Integer h = font.Height();
  // A negative height is the em size itself: -13 gives 13 pixels. A positive one is scaled down
  // first: 16 / 1.149 is 13.9, so 14 pixels.
  if (h < 0) {
    q.setPixelSize(-h);
  } else if (h > 0) {
    // A positive height is the cell height, ascent plus descent, about 1.15 em for the
    // substitute families.
    q.setPixelSize(std::max(1, static_cast<int>(std::lround(h / 1.149))));
  } else {
    // A height of zero asks for a default size, and Qt does not accept a pixel size of zero.
    q.setPixelSize(13);
  }
  const TFontStyles st = font.Style();
  q.setBold(st.Contains(fsBold));
  q.setItalic(st.Contains(fsItalic));
  q.setUnderline(st.Contains(fsUnderline));
  q.setStrikeOut(st.Contains(fsStrikeOut));
  // Without kerning the width of a text is the sum of its characters' advances, the same
  // character-by-character view that GlyphWidths takes.
  q.setKerning(false);
  return q;
}

namespace {

// PANOSE first, then the pitch, then the name: the family a metric reports for the face.
Byte FamilyOf(const String& face, const String& family, FT_Face ftFace) {
  // Decided by the requested face, because the substitute's file is an ordinary text font and
  // would be classed as one.
  if (IsSymbolFace(face)) return FF_DECORATIVE;
  if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ftFace, FT_SFNT_OS2))) {
    const FT_Byte kind = os2->panose[0], serif = os2->panose[1], proportion = os2->panose[3];
    // Must come before the serif tests, since a monospaced face has a serif style too: kind 2,
    // serif 11, proportion 9 is FF_MODERN and not FF_SWISS. Values that match none of these tests
    // fall through to the pitch and the name.
    if (kind == 2 && proportion == 9) return FF_MODERN;
    if (kind == 2 && serif >= 2 && serif <= 10) return FF_ROMAN;
    if (kind == 2 && serif >= 11 && serif <= 15) return FF_SWISS;
    if (kind == 3) return FF_SCRIPT;
    if (kind == 4 || kind == 5) return FF_DECORATIVE;
  }
  if (FT_IS_FIXED_WIDTH(ftFace)) return FF_MODERN;
  const String upper = UpperCase(family);
  // "SERIF" alone is not enough, because a name with "Sans Serif" in it contains the word as well.
  const bool serifName = (upper.find("SERIF") != String::npos && upper.find("SANS") == String::npos) ||
                         upper.find("ROMAN") != String::npos || upper.find("TIMES") != String::npos;
  return serifName ? FF_ROMAN : FF_SWISS;
}

// Works in two stages, and a failure returns what is known so far. An empty FileName means no file
// was found; a file that FreeType cannot open keeps its name and index, with the other fields at
// their defaults.
TFontFile LookUpFontFile(const String& face, TFontStyles style) {
  TFontFile result;
  FcPattern* pattern = FcPatternCreate();
  const String family = SubstituteFamily(face);
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, style.Contains(fsBold) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, style.Contains(fsItalic) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // Both substitutions must run before FcFontMatch, which expects a completed pattern. The match
  // is the nearest font, so a family that is not installed normally yields another font's file and
  // not a failure.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult res = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &res);
  FcPatternDestroy(pattern);
  if (!match) return result;
  FcChar8* file = nullptr;
  int index = 0;
  // The string belongs to match, so it is taken over before match is destroyed.
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
    result.FileName = reinterpret_cast<const char*>(file);
  if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) result.FaceIndex = index;
  FcPatternDestroy(match);
  if (result.FileName.empty()) return result;

  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return result;
  FT_Face ftFace = nullptr;
  if (FT_New_Face(library, result.FileName.c_str(), result.FaceIndex, &ftFace) == 0) {
    result.FsType = FT_Get_FSType_Flags(ftFace);
    FT_ULong length = 0;
    // With no buffer and a length of zero FreeType only reports the table's size, so success means
    // the table exists. Fonts with CFF outlines have no "glyf" table and give false.
    result.TrueTypeOutlines = FT_IS_SFNT(ftFace) &&
                              FT_Load_Sfnt_Table(ftFace, FT_MAKE_TAG('g', 'l', 'y', 'f'), 0, nullptr, &length) == 0;
    result.Collection = ftFace->num_faces > 1;
    result.Family = FamilyOf(face, family, ftFace);
    FT_Done_Face(ftFace);
  }
  FT_Done_FreeType(library);
  return result;
}

// Upper case makes the key as case-blind as the substitute table. Only the two lowest style bits
// count, so styles that differ in higher bits share an entry: "Arial" with no style and no code
// page is "ARIAL|0|0".
String FaceKey(const String& face, TFontStyles style, int codePage = 0) {
  return UpperCase(face) + "|" + std::to_string(style.Bits() & 3) + "|" + std::to_string(codePage);
}

// The Unicode character a byte of a non-symbol face's text stands for in the code page.
char32_t CodePageCharToUnicode(unsigned char c, int codePage) {
  if (codePage == 1252 || !IsSupportedCodePage(codePage)) return detail::Cp1252ToUnicode(c);
  // The conversion yields UTF-8, which is decoded by hand below. In code page 1251, where
  // supported, 0xC0 becomes the bytes D0 90, and (0x10 << 6) | 0x10 is U+0410. An empty or longer
  // result ends as a question mark.
  const String utf8 = ToUtf8(String(1, static_cast<char>(c)), codePage);
  const auto* b = reinterpret_cast<const unsigned char*>(utf8.data());
  if (utf8.size() == 1) return b[0];
  if (utf8.size() == 2) return ((b[0] & 0x1Fu) << 6) | (b[1] & 0x3Fu);
  if (utf8.size() == 3) return ((b[0] & 0x0Fu) << 12) | ((b[1] & 0x3Fu) << 6) | (b[2] & 0x3Fu);
  return '?';
}

}  // namespace

// The lock is held during the lookup, so threads asking for the same new face do not repeat the
// work. A failed lookup is cached too: a font installed later is not noticed by the running
// process.
TFontFile FontFileFor(const String& face, TFontStyles style) {
  static std::map<String, TFontFile> known;
  std::lock_guard lock(FontLibraryMutex());
  const String key = FaceKey(face, style);
  auto found = known.find(key);
  if (found == known.end()) found = known.emplace(key, LookUpFontFile(face, style)).first;
  return found->second;
}

// Reads the whole file on each call, as only its name is cached. No file found, or one that cannot
// be opened, gives an empty vector.
std::vector<Byte> FontFileData(const String& face, TFontStyles style) {
  const TFontFile file = FontFileFor(face, style);
  if (file.FileName.empty()) return {};
  std::ifstream in(file.FileName, std::ios::binary);
  return std::vector<Byte>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Widths are in thousandths of the em, and element 0 belongs to first, not to character 0. The
// cache holds all 256 widths of a face, so later calls with other ranges only copy a slice.
std::vector<Integer> GlyphWidths(const String& face, TFontStyles style, Byte first, Byte last, int codePage) {
  static std::map<String, std::vector<Integer>> known;
  if (last < first) return {};
  // Symbol faces ignore the code page; setting it to one value lets all requests share a cache
  // entry.
  if (IsSymbolFace(face)) codePage = 1252;
  // Must stay ahead of the lock below: FontFileFor locks the same mutex, which is not recursive,
  // and would deadlock.
  const TFontFile file = FontFileFor(face, style);
  std::lock_guard lock(FontLibraryMutex());
  const String key = FaceKey(face, style, codePage);
  auto found = known.find(key);
  if (found == known.end()) {
    // Zero remains the width of any character that cannot be measured, and of all of them when the
    // font file cannot be opened.
    std::vector<Integer> widths(256, 0);
    FT_Library library = nullptr;
    if (!file.FileName.empty() && FT_Init_FreeType(&library) == 0) {
      FT_Face ftFace = nullptr;
      if (FT_New_Face(library, file.FileName.c_str(), file.FaceIndex, &ftFace) == 0) {
        // The fallback avoids a division by zero for fonts that state no em size. An advance of
        // 1139 in an em of 2048 units becomes 556.
        const double unitsPerEm = ftFace->units_per_EM ? ftFace->units_per_EM : 1000;
        for (int c = 0; c <= 255; ++c) {
          const auto byte = static_cast<unsigned char>(c);
          const char32_t unicode =
              IsSymbolFace(face) ? FaceCharToUnicode(face, byte) : CodePageCharToUnicode(byte, codePage);
          // A character the font lacks gives glyph 0, so its width is that of the missing-glyph
          // shape.
          const FT_UInt glyph = FT_Get_Char_Index(ftFace, unicode);
          // Unscaled loading returns font units and needs no character size to be set on the face.
          if (FT_Load_Glyph(ftFace, glyph, FT_LOAD_NO_SCALE) != 0) continue;
          widths[static_cast<size_t>(c)] =
              static_cast<Integer>(std::lround(ftFace->glyph->advance.x * 1000.0 / unitsPerEm));
        }
        FT_Done_Face(ftFace);
      }
      FT_Done_FreeType(library);
    }
    found = known.emplace(key, std::move(widths)).first;
  }
  // The end is exclusive, hence the + 1: 32 to 126 gives 95 widths, and a last of 255 ends exactly
  // at the end of the table.
  return std::vector<Integer>(found->second.begin() + first, found->second.begin() + last + 1);
}
