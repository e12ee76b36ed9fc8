// The PDF writer's fonts: the document's font table, filled as the pages meet fonts, and the
// font, encoding, descriptor and font-file objects written for it at the end of the document.
#include "report/export/PdfFormat.h"

#include "platform/gui/FontMapping.h"
#include "platform/runtime/CodePages.h"
#include "platform/runtime/Strings.h"
#include "report/export/ExportRoutines.h"
#include "report/export/PdfEncodingDifferences.h"

namespace {

String FontNumber(Int64 n) { return std::to_string(n); }

// The style's member of a four-name family: regular, bold, italic, bold italic.
String ByStyle(TFontStyles style, const char* regular, const char* bold, const char* italic, const char* boldItalic) {
  const bool b = style.Contains(fsBold), i = style.Contains(fsItalic);
  return b && i ? boldItalic : b ? bold : i ? italic : regular;
}

}  // namespace

// A PDF name ends at a space, so TrueType names lose theirs: Courier New in bold gives
// CourierNew,Bold. Other faces are matched by a part of their upper-cased name to a standard font,
// and a later match replaces an earlier one.
String TPDFFormat::BaseFontName(TFont& Font, bool TrueType) {
  const TFontStyles style = Font.Style();
  if (TrueType) {
    String name;
    for (char c : Font.Name())
      if (c != ' ') name += c;
    return name + ByStyle(style, "", ",Bold", ",Italic", ",BoldItalic");
  }
  const String face = UpperCase(Font.Name());
  const String serifRegular = "Times-Roman";
  String name = serifRegular;
  if (face.find("COURIER") != String::npos)
    name = ByStyle(style, "Courier", "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique");
  if (face.find("ARIAL") != String::npos)
    name = ByStyle(style, "Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique");
  if (face.find("WINGDINGS") != String::npos) name = "ZapfDingbats";
  // A name that is still Times-Roman means nothing above matched, so unknown faces land here too
  // and get their style: a non-TrueType Verdana in bold gives Times-Bold.
  if (face.find("TIMES") != String::npos || name == serifRegular)
    name = ByStyle(style, "Times-Roman", "Times-Bold", "Times-Italic", "Times-BoldItalic");
  return name;
}

Integer TPDFFormat::FontCharset(TFont& Font) { return ResolvedCharset(Font); }

// Charsets without a case, 0 included, count as Windows-1252. The page chosen here decides the
// widths, so it must agree with the characters EncodingDifferences names for the same charset.
int TPDFFormat::CharsetCodePage(Integer Charset) {
  switch (Charset) {
    case 238: return 1250;
    case 204: return 1251;
    case 161: return 1253;
    case 162: return 1254;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    default: return 1252;
  }
}

// Takes the charset as the font states it, not the one FontCharset resolves, so two identities can
// still meet in one table entry through the key in AddFont.
String TPDFFormat::FontIdentity(TFont& Font) {
  return Font.Name() + '\x01' + static_cast<char>(Font.Style().Bits()) + static_cast<char>(Font.Charset());
}

// A repeat of the last font skips building the identity and the lookup. lastMeasures_ points into
// fontMeasures_, so that container must keep its elements in place when it grows.
TPDFFormat::TFontMeasures& TPDFFormat::MeasuresOf(TFont& Font) {
  if (lastMeasures_ && Font.Style().Bits() == lastMeasuredStyle_ && Font.Charset() == lastMeasuredCharset_ &&
      Font.Name() == lastMeasuredName_)
    return *lastMeasures_;
  lastMeasures_ = &fontMeasures_[FontIdentity(Font)];
  lastMeasuredName_ = Font.Name();
  lastMeasuredStyle_ = Font.Style().Bits();
  lastMeasuredCharset_ = Font.Charset();
  return *lastMeasures_;
}

Integer TPDFFormat::RegisterFont(TFont& Font) {
  // Every text registers its font: a face, style and charset met before skips the metrics.
  TFontMeasures& measures = MeasuresOf(Font);
  // A negative index marks a font not yet looked up in the table, so new measures have to start
  // out negative.
  if (measures.Index < 0) measures.Index = AddFont(Font);
  return measures.Index;
}

// Fonts with different identities can share an entry: two non-TrueType faces that both map to
// Helvetica under charset 0 have the key "Helvetica 0", and the entry keeps the face name and
// style of the first.
Integer TPDFFormat::AddFont(TFont& Font) {
  Integer flags = 0;
  const bool trueType = GetPDFFontFlags(Font, flags);
  const String baseFont = BaseFontName(Font, trueType);
  const Integer charset = FontCharset(Font);
  const String key = baseFont + " " + FontNumber(charset);
  const auto known = fontKeys_.find(key);
  if (known != fontKeys_.end()) return known->second;

  TFontInfo info;
  info.BaseFont = baseFont;
  info.FaceName = Font.Name();
  // The number is taken now although WriteFonts writes the object later, so that references to it
  // can come first.
  info.ObjectNumber = FontNumber(NewObjectNumber());
  info.Style = Font.Style();
  info.DescriptorFlags = flags;
  info.TrueType = trueType;
  // /FontFile2 holds one TrueType font: a face of a collection is never embedded.
  info.Embeddable = IsFontEmbeddable(Font) && !FontFileFor(Font.Name(), Font.Style()).Collection;
  info.Charset = charset;
  // Arial under charset 238 gets Arial-238, under charset 0 just Arial; the descriptor writes this
  // as /FontName.
  info.FontKey = charset != 0 ? baseFont + "-" + FontNumber(charset) : baseFont;
  fontTable_.push_back(info);
  // The position is kept in fontKeys_ and in the measures and reappears as the /F number, so
  // entries must not be removed or reordered.
  const auto index = static_cast<Integer>(fontTable_.size() - 1);
  fontKeys_.emplace(key, index);
  return index;
}

void TPDFFormat::WriteFonts() {
  for (std::size_t n = 0; n < fontTable_.size(); ++n) {
    const TFontInfo& font = fontTable_[n];
    WriteObjectHeader(static_cast<Integer>(std::stol(font.ObjectNumber)));
    WriteString("<< /Type /Font ");
    WriteString("/Name /F" + FontNumber(static_cast<Int64>(n)) + " ");
    WriteString("/BaseFont /" + font.BaseFont + " ");
    // The number is needed for the reference here, but the encoding itself waits until this object
    // is closed, since PDF objects cannot nest. The descriptor below works the same way.
    const Integer encoding = NewObjectNumber();
    WriteString("/Encoding " + FontNumber(encoding) + " 0 R");
    Integer descriptor = 0;
    // Only TrueType fonts carry widths and a descriptor; the others use standard font names, whose
    // metrics a reader already knows.
    if (font.TrueType) {
      WriteString("/Subtype /TrueType ");
      WriteFontWidths(font);
      descriptor = NewObjectNumber();
      WriteString("/FontDescriptor " + FontNumber(descriptor) + " 0 R ");
    } else {
      WriteString("/Subtype /Type1 ");
    }
    WriteString(">>");
    WriteString("endobj");
    WriteEncoding(encoding, font);
    if (font.TrueType) WriteFontDescriptor(descriptor, font);
  }
}

void TPDFFormat::WriteFontWidths(const TFontInfo& Font) {
  constexpr Byte kFirst = 32, kLast = 255;
  // Measured in the charset's code page, so that the width listed for a code belongs to the glyph
  // the encoding gives it.
  const std::vector<Integer> widths =
      GlyphWidths(Font.FaceName, Font.Style, kFirst, kLast, CharsetCodePage(Font.Charset));
  WriteString("/FirstChar " + FontNumber(kFirst));
  WriteString("/LastChar " + FontNumber(kLast));
  WriteString("/Widths [");
  String line;
  for (Integer width : widths) {
    line += FontNumber(width) + " ";
    // Breaks the array into lines: with widths of three digits, 20 entries make exactly 80
    // characters and stay, and the 21st makes 84 and writes the line.
    if (line.size() > 80) {
      WriteString(line);
      line.clear();
    }
  }
  if (!line.empty()) WriteString(line);
  WriteString("]");
}

void TPDFFormat::WriteEncoding(Integer ObjectNumber, const TFontInfo& Font) {
  WriteObjectHeader(ObjectNumber);
  WriteString("<< /Type /Encoding ");
  WriteString(Font.BaseFont == "ZapfDingbats" ? "/BaseEncoding /StandardEncoding " : "/BaseEncoding /WinAnsiEncoding ");
  const auto differences = EncodingDifferences(Font.Charset);
  if (!differences.empty()) {
    WriteString("/Differences [");
    // Every entry repeats its code, as in "200 /Ccaron", so gaps between codes need no special
    // handling.
    for (const TGlyphDifference& entry : differences) WriteString(FontNumber(entry.Code) + " /" + entry.Name);
    WriteString("]");
  }
  WriteString(">>");
  WriteString("endobj");
}

// Fonts of charset 0 are embedded only when their face is listed, others also through
// AutoEmbedFonts. Neither way overrides the TrueType and Embeddable conditions.
bool TPDFFormat::EmbedsFont(const TFontInfo& Font) const {
  if (!Font.TrueType || !Font.Embeddable) return false;
  return (options_->AutoEmbedFonts && Font.Charset != 0) || options_->FontsToEmbed()->IndexOf(Font.FaceName) >= 0;
}

void TPDFFormat::WriteFontDescriptor(Integer ObjectNumber, const TFontInfo& Font) {
  // A face without a readable file is described but not embedded.
  const std::vector<Byte> data = EmbedsFont(Font) ? FontFileData(Font.FaceName, Font.Style) : std::vector<Byte>{};
  WriteObjectHeader(ObjectNumber);
  WriteString("<< /Type /FontDescriptor ");
  WriteString("/FontName /" + Font.FontKey);
  WriteString("/FontBBox [ 0 0 0 0 ] ");
  WriteString("/Flags " + FontNumber(Font.DescriptorFlags));
  WriteString("/StemV 84");
  WriteString("/ItalicAngle 0");
  WriteString("/CapHeight 1000");
  WriteString("/Ascent 1000");
  WriteString("/Descent -250");
  WriteString("/MaxWidth 1000");
  // Zero stands for no font file. A number is taken only once there is data, so the descriptor
  // never refers to a stream that is not written.
  Integer fontFile = 0;
  if (!data.empty()) {
    fontFile = NewObjectNumber();
    WriteString("/FontFile2 " + FontNumber(fontFile) + " 0 R");
  }
  WriteString(">>");
  WriteString("endobj");
  if (fontFile != 0) WriteFontFile(fontFile, data);
}

void TPDFFormat::WriteFontFile(Integer ObjectNumber, const std::vector<Byte>& Data) {
  // The compressed size is not known when the dictionary is written, so /Length refers to a
  // separate object whose number goes to EndStream. /Length1 is the size before compression.
  const Integer length = NewObjectNumber();
  WriteObjectHeader(ObjectNumber);
  WriteString("<< /Filter /FlateDecode ");
  WriteString("/Length " + FontNumber(length) + " 0 R /Length1 " + FontNumber(static_cast<Int64>(Data.size())));
  WriteString(">>");
  WriteString("stream");
  BeginStreamBuffer(true);
  // The explicit size keeps zero bytes in the font data from ending the string early.
  WriteRaw(String(reinterpret_cast<const char*>(Data.data()), Data.size()));
  EndStream(ObjectNumber, length);
}
