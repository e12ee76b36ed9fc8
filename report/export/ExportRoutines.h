// Small conversions every export writer shares: page units to twips, points, inches and
// pixels, numbers to the bytes of binary formats, number texts, colours in HTML, PDF and RTF
// forms, file names, and font facts for the PDF writer. Nothing here reads the machine's
// locale: number texts follow the format settings, PDF numbers always use ".".
#pragma once

#include <memory>
#include <vector>

#include "platform/gui/Bitmap.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/Streams.h"

class TRichEdit;
class TReportRichTextItem;

Integer MicronsToTwips(Integer a);
Integer MicronsToPoints(Integer a);
Double MicronsToPointsExact(Integer a);
Double MicronsToInches(Integer a);
Integer InchesToMicrons(Double x);
Integer ScreenPixelsToMicrons(Integer p);
Integer MicronsToPixels(Integer a, Integer PixelsPerInch);
Integer PixelsToTwips(Integer p);
Integer TwipsToPixels(Integer t);
Double PixelsToPoints(Double p);

// Two bytes, low first (16-bit little-endian for 0..65535).
String WordToBytes(Integer n);
// The eight bytes of an IEEE 754 double, least significant first.
String DoubleToBytes(Double x);
// Keeps "-", the digits, "E" and the decimal separator, converts under the format settings
// (0 when that fails) and negates a text written "(...)".
Double TextToNumber(const String& s);
// The same conversion, answering whether the text converted at all.
bool TryTextToNumber(const String& s, Double& value);
String NumberTextToBytes(const String& s);
// The whole stream from its start, as bytes.
String StreamBytes(TStream& Stream);

// Every occurrence of Old replaced by New, left to right; replaced text is not searched again.
String ReplaceText(const String& s, const String& Old, const String& New);
// The first entry equal to s (case-sensitive), or -1.
int IndexOfString(const TStrings& List, const String& s);
Integer MaxOf(Integer a, Integer b);
// min(d / b, c / a) in single precision: the smaller of the height and width ratios.
Single MinScale(Integer a, Integer b, Integer c, Integer d);
// Every byte in the OEM code page (437); same length, NUL bytes kept, "?" where 437 lacks one.
String TextToOem(const String& s);
// Every byte in the DOS code page (437) that worksheet readers take Lotus and Quattro labels in;
// same length, NUL bytes kept, a character 437 lacks as its nearest one (an accented capital
// as its plain letter, a dash as "-", the euro sign as "E"), "?" where none is near.
String TextToDosLabel(const String& s);
// The charset a font's text is written in: its own, or for the default charset the one of the
// ANSI code page (Windows-1252 gives 0).
Integer ResolvedCharset(TFont& Font);
// (Name's path when WithPath) + Name's file name without extension + n as "0000" + extension.
String NumberedFileName(const String& Name, Integer n, bool WithPath);
void ClearBitmap(TBitmap& Bitmap);
// A standard rich edit that never gets a window, invisible at -5000, -5000; the caller owns it.
std::unique_ptr<TRichEdit> CreateHiddenRichEdit();
String GetRichItemText(TReportRichTextItem& Item);
String GetRichItemRTF(TReportRichTextItem& Item);
// Address := the text after the first known link prefix (http, https, nntp, ftp, news, mailto;
// case ignored); true when it is not empty.
bool ExtractHyperlink(const String& s, String& Address);

String ColorToHTML(TColor Color);
String ColorToDigits(TColor Color);
String ColorToMaskRange(TColor Color);
// "r g b", each channel as "0.000" of its 255ths.
String ColorToPDF(TColor Color);
// The same, appended to Out, or written at At (kPDFColorLength bytes; the end is returned).
void AppendColorToPDF(String& Out, TColor Color);
constexpr std::size_t kPDFColorLength = 17;
char* WriteColorToPDF(char* At, TColor Color);
// x as "#0.0###" with "." as the decimal separator.
String FloatToPDF(Double x);
// The same, appended to Out.
void AppendFloatToPDF(String& Out, Double x);
// The same written at At, which has kPDFNumberRoom bytes of room; the end of the number, or
// null (nothing written) for a number only the picture writes: huge, tiny, half way or not
// finite.
constexpr std::size_t kPDFNumberRoom = 32;
char* WriteFloatToPDF(char* At, Double x);

Integer FontLineHeight(TFont& Font);
// With the widths of the characters the bytes stand for in the ANSI code page.
Double TextWidthPoints(TFont& Font, const String& s, int CodePage = 1252);

struct TLogPalette {
  Word palVersion = 0x300;
  std::vector<std::uint32_t> palPalEntry;  // 0xFFRRGGBB
};
// Two entries: black, then white.
TLogPalette CreateMonoPalette();
// Flags := 32, + 2 for either family bit $10 or $40, + 64 when italic; true for a TrueType font.
bool GetPDFFontFlags(TFont& Font, Integer& Flags);
// Whether the font file's licence allows embedding.
bool IsFontEmbeddable(TFont& Font);
