// The export writers' shared conversions. Rounding is to the nearest with ties to even, and
// truncation towards zero, each where the routine says so.
#include "report/export/ExportRoutines.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/gui/BitmapCanvas.h"
#include "platform/gui/DeviceCaps.h"
#include "platform/gui/FontMapping.h"
#include "platform/richedit/RichEdit.h"
#include "platform/runtime/CodePages.h"
#include "platform/runtime/FloatFormat.h"
#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/NumberText.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/SysUtils.h"
#include "report/export/ReportItems.h"

namespace {

// Slightly more than 1/25.4, which matters where results are truncated: 25400 microns become
// 1.00000054 inches and then 1440 twips, where a value just below one inch would drop to 1439.
constexpr Double kInchesPerMillimetre = 0.0393701;

Integer Round(Double x) { return static_cast<Integer>(std::nearbyint(x)); }
Integer Trunc(Double x) { return static_cast<Integer>(std::trunc(x)); }

// n formatted "0000": at least four digits.
String FourDigits(Integer n) { return FormatFloat("0000", n); }

// The format settings with "." as the decimal separator, for numbers in PDF.
// PDF numbers use no separator but the decimal one, so the fixed defaults serve, made once.
const TFormatSettings& PointSettings() {
  static const TFormatSettings settings = [] {
    TFormatSettings point;
    point.DecimalSeparator = '.';
    return point;
  }();
  return settings;
}

struct TRgb {
  Integer R, G, B;
};

// ColorToRGB comes first, because a system colour holds an index and not channels. Red is the
// lowest byte: 0x0080FF gives R 255, G 128, B 0.
TRgb RgbOf(TColor color) {
  const TColor rgb = ColorToRGB(color);
  return {static_cast<Integer>(rgb & 0xFF), static_cast<Integer>((rgb >> 8) & 0xFF),
          static_cast<Integer>((rgb >> 16) & 0xFF)};
}

String ThreeDigits(Integer n) { return FormatFloat("000", n); }

}  // namespace

Integer MicronsToTwips(Integer a) { return Trunc(a / 1000.0 * kInchesPerMillimetre * 1440); }
// Whole points only: 1000 microns are 2.83 points and give 3. MicronsToPointsExact keeps the
// fraction.
Integer MicronsToPoints(Integer a) { return Round(a / 1000.0 * kInchesPerMillimetre * 72); }
Double MicronsToPointsExact(Integer a) { return a / 1000.0 * kInchesPerMillimetre * 72; }
Double MicronsToInches(Integer a) { return a / 1000.0 * kInchesPerMillimetre; }
Integer InchesToMicrons(Double x) { return Round(x / kInchesPerMillimetre * 1000); }

// With 96 screen pixels to the inch, 96 pixels give 25399.99 before rounding and 25400 after it.
Integer ScreenPixelsToMicrons(Integer p) {
  return Round(static_cast<Double>(p) / ScreenPixelsPerInch / kInchesPerMillimetre * 1000);
}

Integer MicronsToPixels(Integer a, Integer PixelsPerInch) {
  // The constant is 0.039371 here, not 0.0393701: pixel positions of written pages follow it.
  const Double scaled = std::trunc(static_cast<Double>(PixelsPerInch) / ScreenPixelsPerInch * a);
  // The screen resolution divides above and multiplies here, so it cancels out except for the
  // truncation in between. With a 96 dpi screen, 25400 microns at 300 pixels per inch scale to
  // 79375, then to 300.007, and give 300.
  return Round(scaled / 1000 * 0.039371 * ScreenPixelsPerInch);
}

// This and the next two conversions assume 96 pixels to the inch whatever ScreenPixelsPerInch is.
// Fractions are dropped in the twip conversions: 20 twips are 1.33 pixels and give 1.
Integer PixelsToTwips(Integer p) { return Trunc(p * (1.0 / 96) * 1440); }
Integer TwipsToPixels(Integer t) { return Trunc(t * (1.0 / 1440) * 96); }
Double PixelsToPoints(Double p) { return p * (1.0 / 96) * 72; }

String WordToBytes(Integer n) {
  // 1000 gives the bytes E8 03. Anything above 16 bits is lost, so 65536 gives two zero bytes.
  return String{static_cast<char>(n % 256), static_cast<char>((n / 256) % 256)};
}

String DoubleToBytes(Double x) {
  std::uint64_t bits;
  // Copies the bit pattern, not the number. Taking the bytes out by shifts afterwards makes their
  // order the same on every machine: 1.0 gives six zero bytes, then F0 3F.
  std::memcpy(&bits, &x, sizeof bits);
  String bytes(8, '\0');
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
  return bytes;
}

bool TryTextToNumber(const String& s, Double& value) {
  const char decimal = FormatSettings().DecimalSeparator;
  String kept;
  // Currency signs, spaces and thousands separators fall away here: with "." as the decimal
  // separator, "$1,234.50" is converted as "1234.50". Only a capital E is kept as the exponent
  // mark.
  for (char c : s)
    if (c == '-' || c == 'E' || c == decimal || (c >= '0' && c <= '9')) kept += c;
  Extended converted = 0;
  const bool ok = TextToFloat(kept, converted, FormatSettings());
  value = ok ? static_cast<Double>(converted) : 0;
  // Tests the original text, because the filter has already removed the parentheses: "(12.50)" is
  // converted as 12.5 and becomes -12.5.
  if (s.size() >= 2 && s.front() == '(' && s.back() == ')') value = -value;
  return ok;
}

Double TextToNumber(const String& s) {
  Double value = 0;
  TryTextToNumber(s, value);
  return value;
}

String NumberTextToBytes(const String& s) { return DoubleToBytes(TextToNumber(s)); }

String StreamBytes(TStream& Stream) {
  String data(static_cast<std::size_t>(Stream.Size()), '\0');
  // The read covers the whole stream wherever it stood. The caller's position is not restored.
  Stream.SetPosition(0);
  if (!data.empty()) Stream.ReadBuffer(data.data(), static_cast<Integer>(data.size()));
  return data;
}

String ReplaceText(const String& s, const String& Old, const String& New) {
  // An empty Old would be found at the same place for ever, and the loop below would not end.
  if (Old.empty()) return s;
  String result;
  std::size_t from = 0;
  // Searching resumes after the match in s, not in the result: "aaa" with "aa" replaced by "b"
  // matches once and gives "ba".
  for (std::size_t found; (found = s.find(Old, from)) != String::npos; from = found + Old.size())
    result.append(s, from, found - from).append(New);
  // Adds the rest after the last match, or the whole text when there was none. from may equal the
  // length, which appends nothing.
  return result.append(s, from, String::npos);
}

int IndexOfString(const TStrings& List, const String& s) {
  for (int i = 0; i < List.Count(); ++i)
    if (List.Strings(i) == s) return i;
  return -1;
}

Integer MaxOf(Integer a, Integer b) { return a > b ? a : b; }

Single MinScale(Integer a, Integer b, Integer c, Integer d) {
  // Converted before dividing, or the integer division would lose the fraction. MinScale(200, 100,
  // 100, 80) compares 0.8 for the height with 0.5 for the width and returns 0.5. a and b are
  // divisors and should not be zero.
  const Single heightRatio = static_cast<Single>(d) / static_cast<Single>(b);
  const Single widthRatio = static_cast<Single>(c) / static_cast<Single>(a);
  return heightRatio < widthRatio ? heightRatio : widthRatio;
}

String TextToOem(const String& s) {
  // One table of the 256 bytes, so that the length never changes: a character 437 lacks
  // becomes "?" and NUL stays NUL.
  static const std::array<char, 256> table = [] {
    std::array<char, 256> t{};
    // Entry 0 is already NUL from the initialisation, so the loop starts at 1.
    for (int b = 1; b < 256; ++b) {
      const String converted = ConvertCodePage(String(1, static_cast<char>(b)), 1252, 437);
      t[b] = converted.size() == 1 ? converted[0] : '?';
    }
    return t;
  }();
  String result(s.size(), '\0');
  // The cast matters where char is signed: a byte from 0x80 up would otherwise be a negative
  // index.
  for (std::size_t i = 0; i < s.size(); ++i) result[i] = table[static_cast<unsigned char>(s[i])];
  return result;
}

String TextToDosLabel(const String& s) {
  // Windows-1252 characters that 437 lacks, each beside its stand-in.
  static constexpr const char* kNearest[][2] = {
      {"\x80", "E"},  {"\x82", ","},  {"\x84", "\""}, {"\x85", "."},  {"\x86", "+"},  {"\x87", "+"},
      {"\x88", "^"},  {"\x89", "%"},  {"\x8A", "S"},  {"\x8B", "<"},  {"\x8C", "O"},  {"\x8E", "Z"},
      {"\x91", "'"},  {"\x92", "'"},  {"\x93", "\""}, {"\x94", "\""}, {"\x95", "\xF9"}, {"\x96", "-"},
      {"\x97", "-"},  {"\x98", "~"},  {"\x99", "T"},  {"\x9A", "s"},  {"\x9B", ">"},  {"\x9C", "o"},
      {"\x9E", "z"},  {"\x9F", "Y"},  {"\xA4", "?"}, {"\xA6", "|"},  {"\xA7", "?"}, {"\xA8", "\""},
      {"\xA9", "c"},  {"\xAD", "-"},  {"\xAE", "r"},  {"\xAF", "-"},  {"\xB3", "3"},  {"\xB4", "'"},
      {"\xB6", "?"}, {"\xB8", ","},  {"\xB9", "1"},  {"\xBE", "?"},  {"\xC0", "A"},  {"\xC1", "A"},
      {"\xC2", "A"},  {"\xC3", "A"},  {"\xC8", "E"},  {"\xCA", "E"},  {"\xCB", "E"},  {"\xCC", "I"},
      {"\xCD", "I"},  {"\xCE", "I"},  {"\xCF", "I"},  {"\xD0", "D"},  {"\xD2", "O"},  {"\xD3", "O"},
      {"\xD4", "O"},  {"\xD5", "O"},  {"\xD7", "x"},  {"\xD8", "O"},  {"\xD9", "U"},  {"\xDA", "U"},
      {"\xDB", "U"},  {"\xDD", "Y"},  {"\xDE", "?"},  {"\xE3", "a"},  {"\xF0", "d"},  {"\xF5", "o"},
      {"\xF8", "o"},  {"\xFD", "y"},  {"\xFE", "?"}};
  static const std::array<char, 256> table = [] {
    std::array<char, 256> t{};
    // Converts all 256 byte values in order, which works because TextToOem keeps the length:
    // position b of the result is the conversion of byte b.
    const String oem = TextToOem([] {
      String all(256, '\0');
      for (int b = 0; b < 256; ++b) all[static_cast<std::size_t>(b)] = static_cast<char>(b);
      return all;
    }());
    std::copy(oem.begin(), oem.end(), t.begin());
    // Applied after the plain conversion, so a listed character wins over it: 0xC8 becomes "E",
    // while the unlisted 0xC9 keeps its conversion. The second column already holds 437 bytes and
    // is not converted again.
    for (const auto& pair : kNearest) t[static_cast<unsigned char>(pair[0][0])] = pair[1][0];
    return t;
  }();
  String result(s.size(), '\0');
  for (std::size_t i = 0; i < s.size(); ++i) result[i] = table[static_cast<unsigned char>(s[i])];
  return result;
}

Integer ResolvedCharset(TFont& Font) {
  // A charset set explicitly is taken as it is; only the default one depends on the machine's ANSI
  // code page. Pages not listed below give 0.
  if (Font.Charset() != DEFAULT_CHARSET) return Font.Charset();
  switch (AnsiCodePage()) {
    case 1250: return 238;
    case 1251: return 204;
    case 1253: return 161;
    case 1254: return 162;
    case 1255: return 177;
    case 1256: return 178;
    case 1257: return 186;
    default: return 0;
  }
}

String NumberedFileName(const String& Name, Integer n, bool WithPath) {
  // The extension includes its dot, so cutting its length off the file name leaves the bare stem:
  // "report.htm" with 12 gives "report0012.htm". Numbers above 9999 simply take more digits.
  const String extension = ExtractFileExt(Name);
  const String file = ExtractFileName(Name);
  const String stem = file.substr(0, file.size() - extension.size());
  return (WithPath ? ExtractFilePath(Name) : String()) + stem + FourDigits(n) + extension;
}

// Paints the whole bitmap white. The canvas brush is left white and solid afterwards.
void ClearBitmap(TBitmap& Bitmap) {
  TCanvas* canvas = Bitmap.Canvas();
  canvas->Brush()->SetColor(clWhite);
  canvas->Brush()->SetStyle(bsSolid);
  canvas->FillRect(TRect{0, 0, Bitmap.Width(), Bitmap.Height()});
}

std::unique_ptr<TRichEdit> CreateHiddenRichEdit() {
  // Made without an owner component, so the returned pointer alone frees it.
  auto edit = std::make_unique<TRichEdit>(nullptr);
  edit->SetVisible(false);
  edit->SetLeft(-5000);
  edit->SetTop(-5000);
  return edit;
}

String GetRichItemText(TReportRichTextItem& Item) { return Item.RichEdit()->GetText(); }
String GetRichItemRTF(TReportRichTextItem& Item) { return Item.RichEdit()->GetRTF(); }

bool ExtractHyperlink(const String& s, String& Address) {
  // Cleared before s is read, so Address must not be the same String as s.
  Address.clear();
  // The loop goes on after a match, which is harmless as no prefix begins with another and at most
  // one can fit. Only the comparison ignores case: "NEWS:Group" yields "Group". A bare prefix
  // leaves Address empty and gives false.
  for (const char* prefix : {"http://", "https://", "nntp://", "ftp://", "news:", "mailto:"}) {
    const std::size_t length = std::strlen(prefix);
    if (LowerCase(s.substr(0, length)) == prefix) Address = s.substr(length);
  }
  return !Address.empty();
}

// Red comes first here, the reverse of the byte order in TColor: 0x0080FF gives "#FF8000".
String ColorToHTML(TColor Color) {
  const TRgb c = RgbOf(Color);
  return "#" + IntToHex(c.R, 2) + IntToHex(c.G, 2) + IntToHex(c.B, 2);
}

// Nine decimal digits without separators: 0x0080FF gives "255128000".
String ColorToDigits(TColor Color) {
  const TRgb c = RgbOf(Color);
  return ThreeDigits(c.R) + ThreeDigits(c.G) + ThreeDigits(c.B);
}

// Each channel appears twice, as the lower and upper end of a PDF colour key mask range, so
// exactly one colour matches: 0x0080FF gives "255 255 128 128 000 000".
String ColorToMaskRange(TColor Color) {
  const TRgb c = RgbOf(Color);
  const String r = ThreeDigits(c.R), g = ThreeDigits(c.G), b = ThreeDigits(c.B);
  return r + " " + r + " " + g + " " + g + " " + b + " " + b;
}

// A PDF writes numbers by the thousand: they are printed directly, never through the C
// library's locale. c / 255 never lies half way between two thousandths, so printing rounds it
// as the "0.000" picture does.
char* WriteColorToPDF(char* At, TColor Color) {
  // Every text asks for its colour: the 256 channel values are printed once.
  using TChannelText = std::array<char, 5>;
  static const std::array<TChannelText, 256> kChannels = [] {
    std::array<TChannelText, 256> texts{};
    for (std::size_t v = 0; v < texts.size(); ++v) {
      // Every value lies between "0.000" and "1.000" and so fills the five characters exactly; 128
      // gives "0.502".
      const String text = FixedToCText(static_cast<double>(v) / 255.0, 3);
      std::copy_n(text.begin(), texts[v].size(), texts[v].begin());
    }
    return texts;
  }();
  // Three channels of five characters and two spaces make the 17 bytes of kPDFColorLength. No
  // terminating NUL is written, so callers must use the returned end.
  const TRgb c = RgbOf(Color);
  const auto put = [&At](Integer channel) {
    At = std::copy_n(kChannels[static_cast<std::size_t>(channel)].begin(), sizeof(TChannelText), At);
  };
  put(c.R);
  *At++ = ' ';
  put(c.G);
  *At++ = ' ';
  put(c.B);
  return At;
}

void AppendColorToPDF(String& Out, TColor Color) {
  char text[kPDFColorLength];
  Out.append(text, WriteColorToPDF(text, Color));
}

String ColorToPDF(TColor Color) {
  String text;
  AppendColorToPDF(text, Color);
  return text;
}

char* WriteFloatToPDF(char* At, Double x) {
  // The picture rounds the exact value half away from zero. Scaling by 10,000 rounds too, but
  // never across a half: unless the scaled value lies exactly half way (or the number is tiny,
  // huge or not finite, where the picture decides the text), rounding it gives the digits.
  const Double scaled = std::abs(x) * 10000;
  // Zero and values that would round to zero are left to the picture. Below 1e15 a Double still
  // has steps of at most 1/8, so the truncation and the test for exactly one half remain exact.
  if (!(scaled >= 0.5 && scaled < 1e15)) return nullptr;  // NaN fails both
  const auto truncated = static_cast<std::uint64_t>(scaled);
  const Double rest = scaled - static_cast<Double>(truncated);
  if (rest == 0.5) return nullptr;
  // Rounding comes before the split into whole and fraction, so a carry reaches the whole part:
  // 0.99996 scales to 9999.6, becomes 10000 units and is written "1.0".
  const std::uint64_t units = truncated + (rest > 0.5 ? 1 : 0);
  if (x < 0) *At++ = '-';
  // The whole part has at most 12 digits because of the limit above. With the sign, the point and
  // four decimals that makes 18 characters, well within kPDFNumberRoom.
  At = std::to_chars(At, At + 20, units / 10000).ptr;
  *At++ = '.';
  // The four places are written one by one to keep leading zeros: 1.0305 leaves 305, written as
  // "0305".
  const auto fraction = static_cast<unsigned>(units % 10000);
  At[0] = static_cast<char>('0' + fraction / 1000);
  At[1] = static_cast<char>('0' + fraction / 100 % 10);
  At[2] = static_cast<char>('0' + fraction / 10 % 10);
  At[3] = static_cast<char>('0' + fraction % 10);
  int digits = 4;
  while (digits > 1 && At[digits - 1] == '0') --digits;  // "#0.0###": trailing zeros go, one digit stays
  return At + digits;
}

void AppendFloatToPDF(String& Out, Double x) {
  char text[kPDFNumberRoom];
  // A null result means the buffer holds nothing usable, so the picture formats the number
  // instead.
  if (const char* end = WriteFloatToPDF(text, x)) Out.append(text, static_cast<std::size_t>(end - text));
  else Out += FormatFloat("#0.0###", x, PointSettings());
}

String FloatToPDF(Double x) {
  String text;
  AppendFloatToPDF(text, x);
  return text;
}

namespace {

// A screen-compatible canvas with the font selected.
TTextMetric MetricsOf(TFont& Font) {
  // The smallest bitmap will do, since its canvas is only measured on, and it is gone when the
  // metrics are returned.
  TBitmap work(1, 1);
  work.Canvas()->SetFont(&Font);
  return work.Canvas()->TextMetrics();
}

}  // namespace

Integer FontLineHeight(TFont& Font) {
  const TTextMetric tm = MetricsOf(Font);
  // Screen pixels are first brought to 96 to the inch, which PixelsToPoints expects. On a 96 dpi
  // screen, 21 pixels are 15.75 points and give 15.
  return Trunc(PixelsToPoints(96.0 / ScreenPixelsPerInch * (tm.tmAscent + tm.tmDescent + tm.tmExternalLeading)));
}

Double TextWidthPoints(TFont& Font, const String& s, int CodePage) {
  const std::vector<Integer> widths = GlyphWidths(Font.Name(), Font.Style(), 0, 255, CodePage);
  // The size can be negative, which would make the width negative too.
  const Double size = std::abs(Font.Size());
  Double total = 0;
  // Widths are in thousandths of the font size: at 10 points, widths of 500 and 250 add up to 7.5
  // points. The unsigned loop variable keeps high bytes usable as indexes, and a byte without a
  // width adds nothing.
  for (unsigned char c : s)
    if (c < widths.size()) total += size * widths[c] / 1000;
  return total;
}

TLogPalette CreateMonoPalette() {
  TLogPalette palette;
  palette.palPalEntry = {0xFF000000u, 0xFFFFFFFFu};
  return palette;
}

bool GetPDFFontFlags(TFont& Font, Integer& Flags) {
  const Byte pitchAndFamily = MetricsOf(Font).tmPitchAndFamily;
  // Flags is filled in even when the function returns false. The added values are separate bits,
  // so the sums cannot run into each other.
  Flags = 32;
  if ((pitchAndFamily & 0x10) != 0 || (pitchAndFamily & 0x40) != 0) Flags += 2;
  if (Font.Style().Contains(fsItalic)) Flags += 64;
  return (pitchAndFamily & TMPF_TRUETYPE) != 0;
}

bool IsFontEmbeddable(TFont& Font) {
  const TFontFile file = FontFileFor(Font.Name(), Font.Style());
  // An empty name means no file was found, and the font then counts as not embeddable without
  // asking about its licence.
  return !file.FileName.empty() && file.EmbeddingAllowed();
}
