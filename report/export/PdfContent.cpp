// The PDF writer's page content: the operators for every kind of page item, the image objects
// (each identical picture written once per document) and the link annotations over texts.
// Coordinates are points from the page's bottom left; images and ellipses take whole points.
//
// The page content runs in two passes over a page's items: the first registers fonts, writes the
// images and link annotations (before the page dictionary, which names them); the second writes the
// operators, keeping a small text-object state so that texts on one baseline share one TJ array.
// The fill colour, font and leading are set outside any q ... Q, so a line of each is written only
// when it changes on the page. An opaque text's white background is left out where nothing was drawn
// before under it (the page's ink so far, with room for glyphs beyond their boxes): white on bare
// paper shows nothing, and leaving it out lets a row's texts share one array. Identical pictures are written once per document: the base's
// picture list (CRC, length, MD5) gives the position, the writer keeps the image object per
// position. Before drawing, a picture item is looked up by all its drawing depends on (kind, box,
// placement flags, the picture's class, transparency and data): a logo on every page is drawn,
// checksummed and compared once, and a later page takes the first's image object and box move.
// Content lines are written in place into the stream's buffer (TByteBuffer,
// report/export/ByteBuffer.h), numbers and colours straight into its room. Fonts
// (report/export/PdfFonts.cpp) form one table per document, keyed by base name and charset; their
// objects, encodings, descriptors and embedded font files are written at the end, before the
// information dictionary. A font's metrics come from its file (platform/gui/FontMapping.h:
// fontconfig and FreeType, looked up once per face and style): TrueType only with glyf outlines,
// the family from the file's PANOSE data, and widths per ANSI code page, so a Cyrillic font
// measures Cyrillic letters. The process has one ANSI code page setting (AnsiCodePage,
// platform/runtime/CodePages.h, 1252 unless changed) which resolves the default charset. The
// non-Western encodings' /Differences tables are data, generated once by tools/make-pdf-encodings/
// from the code pages and the Adobe glyph list. Every text asks for its font's resource, widths and
// line height; the writer keeps them per document by face, style and charset (and size), so metrics
// are read once per font, not once per text. report/export/benchmarks/ measures the export of 1,000
// journal pages against libharu and Qt's PDF writer. libharu deflates at zlib's default level, as
// this writer does without FastCompression, so the two pack like for like.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

#include "platform/gui/Canvas.h"
#include "platform/gui/Colors.h"
#include "platform/gui/DeviceCaps.h"
#include "platform/gui/FontMapping.h"
#include "platform/gui/Jpeg.h"
#include "platform/runtime/CodePages.h"
#include "platform/runtime/NumberText.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"
#include "report/export/ByteBuffer.h"
#include "report/export/ExportRoutines.h"
#include "report/export/PdfFormat.h"

namespace {

String IntText(Int64 n) { return std::to_string(n); }
String F(Double x) { return FloatToPDF(x); }
String Pt(Double x, Double y) { return F(x) + " " + F(y); }

// A curve point with three decimals, "." whatever the locale.
String CurveNumber(Double x) { return FixedToCText(x, 3); }

Double Points(Integer microns) { return MicronsToPointsExact(microns); }

// A content line written straight into a byte buffer, numbers in place; End adds the line end.
class TLine {
 public:
  explicit TLine(TByteBuffer& Out) : out_(Out) {}
  TLine& N(Double x) {
    if (const char* end = WriteFloatToPDF(out_.Room(kPDFNumberRoom), x)) out_.Commit(end);
    else out_.Append(FloatToPDF(x));
    return *this;
  }
  TLine& I(Int64 n) {
    constexpr std::size_t kRoom = 24;
    char* at = out_.Room(kRoom);
    out_.Commit(std::to_chars(at, at + kRoom, n).ptr);
    return *this;
  }
  TLine& P(Double x, Double y) {
    N(x);
    S(" ");
    return N(y);
  }
  TLine& S(std::string_view s) {
    out_.Append(s);
    return *this;
  }
  TLine& Color(TColor color) {
    out_.Commit(WriteColorToPDF(out_.Room(kPDFColorLength), color));
    return *this;
  }
  // "(text)" with the string's special characters escaped.
  TLine& Quoted(const String& s) {
    char* at = out_.Room(2 * s.size() + 2);
    *at++ = '(';
    for (char c : s) {
      if (c == '(' || c == ')' || c == '\\') *at++ = '\\';
      *at++ = c;
    }
    *at++ = ')';
    out_.Commit(at);
    return *this;
  }
  void End() { S("\r\n"); }

 private:
  TByteBuffer& out_;
};

bool IsBlack(TColor color) { return (ColorToRGB(color) & 0xFFFFFF) == 0; }

String PDFEscape(const String& text) {
  String out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

String DashPattern(TPenStyle style) {
  switch (style) {
    case psDash: return "[ 10 4 ] 0 d";
    case psDot: return "[ 2 2 ] 0 d";
    case psDashDot: return "[ 8 3 2 3 ] 0 d";
    case psDashDotDot: return "[ 7 3 2 2 2 3 ] 0 d";
    case psClear: return ColorToPDF(clWhite) + " RG";
    default: return String();
  }
}

bool IsImageKind(const TReportItem& item, bool richTextAsImage) {
  return item.Kind == rkImage || item.Kind == rkBarCode || item.Kind == rkCheckBox ||
         (item.Kind == rkRichText && richTextAsImage);
}

// Whether the text holds "http://" in any case (ASCII letters only, as UpperCase folds them).
bool ContainsHttpPrefix(std::string_view text) {
  static constexpr std::string_view kPrefix = "http://";
  for (std::size_t at = text.find_first_of("hH"); at != std::string_view::npos && text.size() - at >= kPrefix.size();
       at = text.find_first_of("hH", at + 1)) {
    std::size_t n = 1;
    while (n < kPrefix.size() && (text[at + n] | (kPrefix[n] >= 'a' ? 0x20 : 0)) == kPrefix[n]) ++n;
    if (n == kPrefix.size()) return true;
  }
  return false;
}

bool MakesLink(const TReportTextItem& item) { return item.Kind == rkText && !item.IsMemo && ContainsHttpPrefix(item.Text); }

// The lines of a text broken at CR, each with the LF that follows it.
std::vector<String> TextLines(const String& text) {
  std::vector<String> lines;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = text.find('\r', from);
    if (end == String::npos) end = text.size();
    lines.push_back(text.substr(from, end - from));
    from = end + 1;
    if (from < text.size() && text[from] == '\n') ++from;
  }
  return lines;
}


}  // namespace

// --- Font measures, once per face, style and size -------------------------------------------

Double TPDFFormat::TextWidth(TFont& Font, const String& Text) {
  std::vector<Integer>& widths = MeasuresOf(Font).Widths;
  if (widths.empty()) widths = GlyphWidths(Font.Name(), Font.Style(), 0, 255, CharsetCodePage(FontCharset(Font)));
  Double total = 0;
  for (unsigned char c : Text) total += widths[c];
  return total * std::abs(Font.Size()) / 1000;
}

Integer TPDFFormat::LineHeight(TFont& Font) {
  std::vector<std::pair<Integer, Integer>>& heights = MeasuresOf(Font).LineHeights;
  const Integer height = Font.Height();
  for (const auto& [fontHeight, lineHeight] : heights)
    if (fontHeight == height) return lineHeight;
  heights.emplace_back(height, FontLineHeight(Font));
  return heights.back().second;
}

// --- First pass --------------------------------------------------------------------------

void TPDFFormat::PreparePageItems(TReportItemList& List) {
  for (int n = 0; n < List.Count(); ++n) {
    TReportItem& item = *List.Item(n);
    if (IsImageKind(item, options_->RichTextAsImage)) {
      pageImages_.push_back(PrepareImage(item));
    } else if (item.Kind == rkText) {
      auto& text = static_cast<TReportTextItem&>(item);
      RegisterFont(*text.Font());
      if (MakesLink(text)) WriteLinkAnnotation(text);
    } else if (item.Kind == rkRichText) {
      TFont arial;
      arial.SetName("Arial");
      arial.SetSize(9);
      RegisterFont(arial);
    }
  }
}

void TPDFFormat::WriteLinkAnnotation(TReportTextItem& Item) {
  const Integer object = NewObjectNumber();
  pageAnnotations_.push_back(object);
  const Double x = Points(Item.Left + Item.TextOffset), yTop = pageHeightPt_ - Points(Item.Top);
  const Double w = Points(Item.Width), h = Points(Item.Height);
  WriteObjectHeader(object);
  WriteString("<<");
  WriteString("/Type /Annot /Subtype /Link");
  WriteString("/Rect [" + F(x) + " " + F(yTop - h) + " " + F(x + w) + " " + F(yTop) + " ]");
  WriteString("/C [ 0.7 0 0 ]");
  WriteString("/Border [ 0 0 0 ]");
  WriteString("/A << /S /URI /URI <" + TPDFEncryption::HexText(encryption_->EncryptString(Item.Text, object, 0)) +
              "> >>");
  WriteString(">>");
  WriteString("endobj");
}

// --- Content pass ------------------------------------------------------------------------

void TPDFFormat::RecordInk(Double Left, Double Bottom, Double Right, Double Top) {
  pageInk_.push_back({Left, Bottom, Right, Top});
}

bool TPDFFormat::InkUnder(Double Left, Double Bottom, Double Right, Double Top) const {
  return std::any_of(pageInk_.begin(), pageInk_.end(), [&](const TInkBox& ink) {
    return ink.Left < Right && Left < ink.Right && ink.Bottom < Top && Bottom < ink.Top;
  });
}

void TPDFFormat::WritePageContent(TReportItemList& List) {
  textState_ = 0;
  pageInk_.clear();
  lastColor_.clear();
  lastFont_.clear();
  lastLeading_.clear();
  std::size_t image = 0;
  for (int n = 0; n < List.Count(); ++n) {
    TReportItem& item = *List.Item(n);
    if (item.Kind != rkText) CloseTextRun(true, false);
    if (item.Kind != rkText) {
      // Whatever else is drawn stays within its box and its pen; rich text starts a line above.
      const Double pad = item.Kind == rkRichText ? 24 : item.Kind == rkLine || item.Kind == rkShape ? 12 : 2;
      const Double left = Points(item.Left), top = pageHeightPt_ - Points(item.Top);
      RecordInk(left - pad, top - Points(item.Height) - pad, left + Points(item.Width) + pad, top + pad);
    }
    if (IsImageKind(item, options_->RichTextAsImage)) {
      const Integer object = image < pageImages_.size() ? pageImages_[image++] : 0;
      if (object != 0) WriteImageItem(item, object);
    } else if (item.Kind == rkText) {
      WriteTextItem(static_cast<TReportTextItem&>(item));
    } else if (item.Kind == rkRichText) {
      WriteRichTextItem(static_cast<TReportRichTextItem&>(item));
    } else if (item.Kind == rkShape) {
      WriteShapeItem(static_cast<TReportShapeItem&>(item));
    } else if (item.Kind == rkLine) {
      WriteLineItem(static_cast<TReportLineItem&>(item));
    }
  }
  CloseTextRun(true, false);
}

void TPDFFormat::CloseTextRun(bool Close, bool Reopen) {
  if (textState_ == 0) return;
  if (textState_ == 2) {
    ContentLine("]TJ");
    textState_ = 1;
  }
  if (Close) {
    ContentLine("ET");
    textState_ = 0;
    if (Reopen) {
      ContentLine("BT");
      textState_ = 1;
    }
  }
}

void TPDFFormat::WriteTextStateLine(String& Last, std::string_view Line) {
  if (Line == Last) return;
  if (textState_ == 2) CloseTextRun(true, true);
  ContentLine(Line);
  Last.assign(Line);
}

void TPDFFormat::WriteTextItem(TReportTextItem& Item) {
  TFont& font = *Item.Font();
  const Double s = std::abs(font.Size());
  const Double x = Points(Item.Left), yTop = pageHeightPt_ - Points(Item.Top);
  const Double w = Points(Item.Width), h = Points(Item.Height);
  const Double base = yTop - s;
  const Double x0 = Points(Item.Left + Item.TextOffset);
  const Integer leading = LineHeight(font) + MicronsToPoints(Item.Leading) - 1;
  underlines_.clear();

  String wrapped;
  if (Item.IsMemo || Item.WordWrap) {
    for (int n = 0; n < Item.WrappedText()->Count(); ++n) wrapped += Item.WrappedText()->Strings(n) + "\r\n";
    wrapped = ReplaceText(wrapped, String{'$', static_cast<char>(0xB6)}, "");
  }
  const String& text = Item.IsMemo || Item.WordWrap ? wrapped : Item.Text;

  TByteBuffer& content = Content();
  // The fill colour, font and leading are set outside any q ... Q and outside the clip, so they
  // hold for the page's later texts and are written again only when they change.
  if (!Item.Transparent) {
    const bool paperWhite = (ColorToRGB(Item.Color) & 0xFFFFFF) == 0xFFFFFF;
    if (!paperWhite || InkUnder(x, yTop - h, x + w + 2, yTop)) {
      CloseTextRun(true, false);
      line_.Clear();
      TLine(line_).Color(Item.Color).S(" rg");
      WriteTextStateLine(lastColor_, line_.View());
      TLine(content).P(x, yTop - h).S(" ").P(w + 2, h).S(" re f").End();
      RecordInk(x, yTop - h, x + w + 2, yTop);
    }
  }
  const bool clipped = !Item.IsMemo && !Item.AutoSize;
  if (clipped) CloseTextRun(true, false);
  line_.Clear();
  TLine(line_).Color(font.Color()).S(" rg");
  WriteTextStateLine(lastColor_, line_.View());
  line_.Clear();
  TLine(line_).S("/F").I(RegisterFont(font)).S(" ").I(static_cast<Int64>(s)).S(" Tf");
  WriteTextStateLine(lastFont_, line_.View());
  line_.Clear();
  TLine(line_).I(leading).S(" TL");
  WriteTextStateLine(lastLeading_, line_.View());
  if (clipped) {
    // The clip reaches 5 points below the box.
    ContentLine("q");
    TLine(content).P(x, yTop - h - 5).S(" ").P(w, h + 5).S(" re W n").End();
  }
  if (textState_ == 0) {
    ContentLine("BT");
    textState_ = 1;
  }

  const bool tabbed = Item.IsMemo && (Item.TabStopPositions()->Count() > 0 || text.find('\t') != String::npos);
  if (tabbed) {
    CloseTextRun(true, true);
    WriteTabbedText(Item, text, x, base, font);
    CloseTextRun(true, false);
  } else if (text.find('\r') != String::npos) {
    CloseTextRun(true, true);
    const Double right = x + w;
    WriteString(Pt(right, base) + " Td ");
    Double previous = right;
    Integer line = 0;
    for (const String& piece : TextLines(text)) {
      const Double tw = TextWidth(font, piece);
      const Double start = Item.Alignment == 2 ? right - tw : Item.Alignment == 1 ? right - tw / 2 - w / 2 : x;
      WriteString(Pt(start - previous, 0) + " Td (" + PDFEscape(piece) + ") Tj T*");
      previous = start;
      const Double y = base - 2 - line * leading;
      underlines_.push_back(Item.Alignment == 2 ? TUnderline{right - tw, y, right} : TUnderline{start, y, start + tw});
      ++line;
    }
    CloseTextRun(true, false);
  } else {
    const Double tw = TextWidth(font, text);
    const Double start = Item.Alignment == 2 ? x + w - tw : Item.Alignment == 1 ? (w - tw) / 2 + x : x0;
    const auto openArray = [&] {
      TLine(content).P(start, base).S(" Td").End();
      content.Append("[");
      runBase_ = base;
      runEnd_ = start;
      textState_ = 2;
    };
    if (textState_ == 1) openArray();
    const Double displacement = -(start - runEnd_) * 1000 / s;
    if (base != runBase_ || start < runEnd_ || displacement < -32766) {
      CloseTextRun(true, true);
      openArray();
    }
    TLine run(content);
    if (std::abs(start - runEnd_) >= 0.001) run.N(-(start - runEnd_) * 1000 / s);
    run.Quoted(text);
    runEnd_ = start + tw;
    underlines_.push_back({start, base - 2, start + tw});
  }

  // A glyph may reach a little beyond its advance and below the line; an underline sits 2
  // points below the baseline. Lines after the first, and tabs, may go anywhere across.
  if (underlines_.size() == 1 && !tabbed) {
    const TUnderline& line = underlines_.front();
    RecordInk(line.Start - s / 2, std::min(base - s / 2, base - 3), line.End + s / 2, base + 1.25 * s);
  } else {
    const auto lines = static_cast<Double>(std::count(text.begin(), text.end(), '\r') + 2);
    RecordInk(0, base - lines * (leading + s), pageWidthPt_, std::max(yTop, base + 1.25 * s));
  }
  if (font.Style().Contains(fsUnderline)) {
    CloseTextRun(true, false);
    WriteString("1 w");
    const bool coloured = !IsBlack(font.Color());
    if (coloured) WriteString(ColorToPDF(font.Color()) + " RG");
    for (const TUnderline& segment : underlines_) {
      WriteString(Pt(segment.Start, segment.Y) + " m");
      WriteString(Pt(segment.End, segment.Y) + " l");
    }
    if (coloured) WriteString(ColorToPDF(clBlack) + " RG");
    WriteString("S");
  }
  if (clipped) {
    CloseTextRun(true, false);
    WriteString("Q");
  }
}

void TPDFFormat::WriteTabbedText(TReportTextItem& Item, const String& Text, Double x, Double y, TFont& Font) {
  std::vector<Double> stops;
  for (int n = 0; n < Item.TabStopPositions()->Count(); ++n)
    stops.push_back(Points(StrToIntDef(Item.TabStopPositions()->Strings(n), 0)));
  Double tabWidth = 0;
  if (stops.size() == 1) {
    tabWidth = stops[0];
  } else {
    TBitmap measure(1, 1);
    measure.Canvas()->SetFont(&Font);
    const Integer letters =
        measure.Canvas()->TextWidth("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 + 1;
    tabWidth = (letters / 2) * 8 * 72.0 / 96;
  }
  WriteString(Pt(x, y) + " Td ");
  Double lastMove = x;
  for (const String& line : TextLines(Text)) {
    Double pen = x;
    String run;
    for (std::size_t n = 0; n < line.size(); ++n) {
      const bool tab = line[n] == '\t';
      if (!tab) run += line[n];
      if (!tab && n + 1 < line.size()) continue;
      WriteString(Pt(pen - lastMove, 0) + " Td (" + PDFEscape(run) + ") Tj ");
      lastMove = pen;
      pen += TextWidth(Font, run);
      run.clear();
      if (!tab) continue;
      const auto stop = std::find_if(stops.begin(), stops.end(), [&](Double at) { return x + at >= pen; });
      if (stop != stops.end()) pen = x + *stop;
      else if (tabWidth > 0) pen = (std::trunc(pen / tabWidth) + 1) * tabWidth;
    }
    WriteString(" T* ");
  }
}

void TPDFFormat::WriteRichTextItem(TReportRichTextItem& Item) {
  if (!Item.RichEdit()) return;
  TFont arial;
  arial.SetName("Arial");
  arial.SetSize(9);
  String text = ReplaceText(PDFEscape(GetRichItemText(Item)), "\r", ") Tj T* (");
  text = ReplaceText(text, "\n", "");
  WriteString("BT");
  WriteString("/F" + IntText(RegisterFont(arial)) + " 9 Tf");
  WriteString(IntText(LineHeight(arial)) + " TL");
  WriteString(F(Points(Item.Left + Item.TextOffset)) + " " + IntText(pageHeightPt_ - MicronsToPoints(Item.Top) - 10) +
              " Td (" + text + ") Tj ");
  WriteString("ET");
  lastFont_.clear();
  lastLeading_.clear();
}

// --- Graphics ----------------------------------------------------------------------------

void TPDFFormat::QuarterEllipseCurve(Double x0, Double y0, Double x1, Double y1, Double rx, Double ry) {
  const Double kx = 0.5523 * rx, ky = 0.5523 * ry;
  Double c1x, c1y, c2x, c2y;
  if (x0 < x1 && y0 >= y1) {
    c1x = x0 + kx, c1y = y0, c2x = x1, c2y = y1 + ky;
  } else if (x0 >= x1 && y0 >= y1) {
    c1x = x0, c1y = y0 - ky, c2x = x1 + kx, c2y = y1;
  } else if (x0 >= x1) {
    c1x = x0 - kx, c1y = y0, c2x = x1, c2y = y1 - ky;
  } else {
    c1x = x0, c1y = y0 + ky, c2x = x1 - kx, c2y = y1;
  }
  String line;
  for (Double v : {c1x, c1y, c2x, c2y, x1, y1}) line += CurveNumber(v) + " ";
  WriteString(line + "c");
}

void TPDFFormat::EllipsePath(Double x, Double yTop, Double w, Double h) {
  const Double rx = w / 2, ry = h / 2, cx = x + rx, cy = yTop - ry;
  WriteString(Pt(cx, yTop) + " m");
  QuarterEllipseCurve(cx, yTop, x + w, cy, rx, ry);
  QuarterEllipseCurve(x + w, cy, cx, yTop - h, rx, ry);
  QuarterEllipseCurve(cx, yTop - h, x, cy, rx, ry);
  QuarterEllipseCurve(x, cy, cx, yTop, rx, ry);
}

void TPDFFormat::RoundRectPath(Double x, Double yTop, Double w, Double h, Double rx, Double ry) {
  WriteString(Pt(x + rx, yTop) + " m");
  WriteString(Pt(x + w - rx, yTop) + " l");
  QuarterEllipseCurve(x + w - rx, yTop, x + w, yTop - ry, rx, ry);
  WriteString(Pt(x + w, yTop - h + ry) + " l");
  QuarterEllipseCurve(x + w, yTop - h + ry, x + w - rx, yTop - h, rx, ry);
  WriteString(Pt(x + rx, yTop - h) + " l");
  QuarterEllipseCurve(x + rx, yTop - h, x, yTop - h + ry, rx, ry);
  WriteString(Pt(x, yTop - ry) + " l");
  QuarterEllipseCurve(x, yTop - ry, x + rx, yTop, rx, ry);
}

void TPDFFormat::WriteShapeItem(TReportShapeItem& Item) {
  TPen& pen = *Item.Pen();
  TBrush& brush = *Item.Brush();
  WriteString("q");
  if (pen.Width() != 1) WriteString(F(PixelsToPoints(pen.Width())) + " w");
  if (!IsBlack(pen.Color())) WriteString(ColorToPDF(pen.Color()) + " RG");
  const String dash = DashPattern(pen.Style());
  if (!dash.empty()) WriteString(dash);
  if (!IsBlack(brush.Color())) WriteString(ColorToPDF(brush.Color()) + " rg");

  const bool whole = Item.Shape == 0 || Item.Shape == 1;  // ellipses take whole points
  const Double x = whole ? MicronsToPoints(Item.Left) : Points(Item.Left);
  const Double yTop = pageHeightPt_ - (whole ? MicronsToPoints(Item.Top) : Points(Item.Top));
  const Double w = whole ? MicronsToPoints(Item.Width) : Points(Item.Width);
  const Double h = whole ? MicronsToPoints(Item.Height) : Points(Item.Height);
  const Double side = std::min(w, h);
  const Double sx = x + (w - side) / 2, sTop = yTop - (h - side) / 2;
  const Double rx = MicronsToPoints(Item.XCornerRound) / 2, ry = MicronsToPoints(Item.YCornerRound) / 2;
  switch (Item.Shape) {
    case 0: EllipsePath(sx, sTop, side, side); break;
    case 1: EllipsePath(x, yTop, w, h); break;
    case 3: WriteString(Pt(sx, sTop - side) + " " + Pt(side, side) + " re"); break;
    case 4: RoundRectPath(sx, sTop, side, side, std::trunc(rx), std::trunc(ry)); break;
    case 5: RoundRectPath(x, yTop, w, h, std::trunc(rx), std::trunc(ry)); break;
    default: WriteString(Pt(x, yTop - h) + " " + Pt(w, h) + " re"); break;
  }
  const bool stroke = pen.Style() != psClear, fill = brush.Style() == bsSolid;
  WriteString(stroke && fill ? "B" : stroke ? "S" : fill ? "f" : "n");
  WriteString("Q");
}

void TPDFFormat::WriteLineItem(TReportLineItem& Item) {
  TPen& pen = *Item.Pen();
  const Integer weight = Item.Weight;
  WriteString("q");
  WriteString(IntText(weight) + " w");
  WriteString("2 J");
  const String dash = DashPattern(pen.Style());
  if (!dash.empty()) WriteString(dash);
  if (!IsBlack(pen.Color())) WriteString(ColorToPDF(pen.Color()) + " RG");
  Double x = Points(Item.Left) + weight / 2.0, y = pageHeightPt_ - Points(Item.Top) - weight / 2.0;
  const Double w = Points(Item.Width) - weight, h = Points(Item.Height) - weight;
  const auto stroke = [this](Double x1, Double y1, Double x2, Double y2) {
    WriteString(Pt(x1, y1) + " m");
    WriteString(Pt(x2, y2) + " l");
    WriteString("S");
  };
  for (int n = 0; n < (Item.DoubleLine ? 2 : 1); ++n) {
    switch (Item.Position) {
      case lpTopEdge: stroke(x, y, x + w, y); y -= weight + 3; break;
      case lpBottomEdge: stroke(x, y - h + 0.7, x + w, y - h + 0.7); y += weight + 3; break;
      case lpLeftEdge: stroke(x, y, x, y - h); x += weight + 3; break;
      default: stroke(x + w, y, x + w, y - h); x -= weight + 3; break;
    }
  }
  WriteString("Q");
}

// --- Images ------------------------------------------------------------------------------

void TPDFFormat::WriteImageItem(TReportItem& Item, Integer ImageObject) {
  const Integer x = MicronsToPoints(Item.Left), yTop = pageHeightPt_ - MicronsToPoints(Item.Top);
  const Integer w = MicronsToPoints(Item.Width), h = MicronsToPoints(Item.Height);
  WriteString("q");
  WriteString(ColorToPDF(clBlack) + " rg");
  WriteString(IntText(w) + " 0 0 " + IntText(h) + " " + IntText(x) + " " + IntText(yTop - h) + " cm");
  WriteString("/Im" + IntText(ImageObject) + " Do");
  WriteString("Q");
}

namespace {

// All an image item's drawing depends on besides the document's options: its kind, box and
// placement flags, and its picture's class, transparency and data.
String PictureKey(TReportImageItem& Item, TGraphic& Graphic) {
  TMemoryStream data;
  Graphic.WriteData(data);
  String key;
  const auto put = [&key](Int64 n) { key.append(reinterpret_cast<const char*>(&n), sizeof n); };
  put(Item.Kind);
  put(Item.Width);
  put(Item.Height);
  put(Item.Stretch | Item.MaintainAspectRatio << 1 | Item.Center << 2 | Item.Scale << 3 | Item.Transparent << 4 |
      Graphic.Transparent() << 5);
  if (auto* bitmap = dynamic_cast<TBitmap*>(&Graphic); bitmap && Graphic.Transparent())
    put(static_cast<Int64>(bitmap->TransparentColor()));
  key += Graphic.ClassName();
  key += '\0';
  key.append(reinterpret_cast<const char*>(data.Memory()), static_cast<std::size_t>(data.Size()));
  return key;
}

}  // namespace

Integer TPDFFormat::PrepareImage(TReportItem& Item) {
  if (Item.Kind != rkImage && Item.Kind != rkBarCode) return DrawImage(Item);
  auto& image = static_cast<TReportImageItem&>(Item);
  TGraphic* graphic = image.Picture()->Graphic();
  if (!graphic || graphic->Empty()) return 0;
  String key = PictureKey(image, *graphic);
  if (const auto found = preparedImages_.find(key); found != preparedImages_.end()) {
    const TPreparedImage& known = found->second;
    Item.Top += known.Top;
    Item.Left += known.Left;
    Item.Width += known.Width;
    Item.Height += known.Height;
    return known.Object;
  }
  const Integer top = Item.Top, left = Item.Left, width = Item.Width, height = Item.Height;
  const Integer object = DrawImage(Item);
  preparedImages_.emplace(std::move(key),
                          TPreparedImage{object, Item.Top - top, Item.Left - left, Item.Width - width, Item.Height - height});
  return object;
}

Integer TPDFFormat::DrawImage(TReportItem& Item) {
  const Integer ppi = options_->PixelsPerInch > 0 ? options_->PixelsPerInch : ScreenPixelsPerInch;
  const bool mono = options_->PixelFormat == pf1bit ||
                    (Item.Kind == rkRichText && options_->RichEditPixelFormat == pf1bit);
  TBitmap bitmap;
  bitmap.SetPixelFormat(mono ? pf1bit : pf24bit);
  if (mono) bitmap.SetPalette(CreateMonoPalette().palPalEntry);
  const TRect box{0, 0, MicronsToPixels(Item.Width, ppi), MicronsToPixels(Item.Height, ppi)};
  bool mask = false;
  if (Item.Kind == rkImage || Item.Kind == rkBarCode) {
    const TGraphic* graphic = static_cast<TReportImageItem&>(Item).Picture()->Graphic();
    if (!graphic || graphic->Empty()) return 0;
    const bool natural = Item.Kind == rkBarCode || !options_->ScaleImages;
    bitmap.SetSize(box.Width(), box.Height());
    ClearBitmap(bitmap);
    DrawImageItem(&bitmap, bitmap.Canvas(), ppi, bitmap.PixelFormat(), natural, false, true, box,
                  static_cast<TReportImageItem&>(Item));
    if (TGraphic* picture = static_cast<TReportImageItem&>(Item).Picture()->Graphic())
      if (picture->Transparent() && !mono) bitmap.SetTransparent(true);
  } else if (Item.Kind == rkCheckBox) {
    DrawCheckBoxItem(bitmap, static_cast<TReportTextItem&>(Item), ppi, box);
    mask = true;
  } else {
    bitmap.SetSize(box.Width(), box.Height());
    ClearBitmap(bitmap);
    DrawRichTextItem(&bitmap, bitmap.Canvas(), ppi, true, box, static_cast<TReportRichTextItem&>(Item));
  }
  if (bitmap.Empty() || bitmap.Width() == 0 || bitmap.Height() == 0) return 0;  // its area stays empty

  const int known = FindImageCRC(bitmap, String(), true);
  if (known >= 0) return imageObjects_[static_cast<std::size_t>(known)];
  const Integer object = NewObjectNumber();
  imageObjects_.push_back(object);
  WriteImage(object, bitmap, mask);
  return object;
}

void TPDFFormat::WriteImage(Integer ObjectNumber, TBitmap& Bitmap, bool Mask) {
  const Integer length = NewObjectNumber();
  const bool oneBit = Mask || Bitmap.PixelFormat() == pf1bit;
  const bool jpeg = !oneBit && options_->ImageFormat == riJPEG;
  WriteObjectHeader(ObjectNumber);
  WriteString("<< /Type /XObject /Subtype /Image");
  WriteString("/Name /Im" + IntText(ObjectNumber));
  WriteString("/Width " + IntText(Bitmap.Width()) + " /Height " + IntText(Bitmap.Height()));
  if (Mask) {
    WriteString("/ImageMask true");
    WriteString("/BitsPerComponent 1");
    WriteString("/Decode [0 1]");
    WriteString("/Interpolate true");
  } else if (oneBit) {
    WriteString("/BitsPerComponent 1");
    WriteString("/ColorSpace /DeviceGray");
  } else {
    WriteString("/BitsPerComponent 8");
    WriteString("/ColorSpace /DeviceRGB");
    if (Bitmap.Transparent()) WriteString("/Mask [" + ColorToMaskRange(Bitmap.TransparentColor()) + "]");
  }
  WriteString(jpeg ? "/Filter [ /FlateDecode /DCTDecode ]" : "/Filter /FlateDecode");
  WriteString("/Length " + IntText(length) + " 0 R >> ");
  WriteString("stream");
  BeginStreamBuffer(true);
  if (jpeg) {
    TJPEGImage image;
    image.Assign(&Bitmap);
    TMemoryStream data;
    image.SaveToStream(data);
    WriteRaw(String(reinterpret_cast<const char*>(data.Memory()), static_cast<std::size_t>(data.Size())));
  } else {
    const std::size_t rowBytes = oneBit ? (static_cast<std::size_t>(Bitmap.Width()) + 7) / 8
                                        : static_cast<std::size_t>(Bitmap.Width()) * 3;
    const std::size_t rowsPerChunk = std::max<std::size_t>(1, 1048576 / std::max<std::size_t>(rowBytes, 1));
    String chunk;
    chunk.reserve(std::min<std::size_t>(rowsPerChunk * rowBytes, 1048576));
    const QImage& pixels = Bitmap.Image();
    for (Integer row = 0; row < Bitmap.Height(); ++row) {
      if (oneBit) {
        chunk.append(static_cast<const char*>(Bitmap.ScanLine(row)), rowBytes);
      } else {
        const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(row));
        for (Integer col = 0; col < Bitmap.Width(); ++col) {
          chunk += static_cast<char>(qRed(line[col]));
          chunk += static_cast<char>(qGreen(line[col]));
          chunk += static_cast<char>(qBlue(line[col]));
        }
      }
      if (chunk.size() + rowBytes > rowsPerChunk * rowBytes) {
        WriteRaw(chunk);
        chunk.clear();
      }
    }
    if (!chunk.empty()) WriteRaw(chunk);
  }
  EndStream(ObjectNumber, length);
}
