/*
 * Turns the report's items into an RTF document. While pages run, WriteItems appends the body to a
 * buffer: text as tabbed paragraphs that flow down the page with CurrentY, pictures, shapes and
 * lines as drawing objects placed by page coordinates. Fonts and colours get their numbers as the
 * body first uses them, so only EndDocument can write the two tables and the page settings, and it
 * copies the buffer behind them. UseTextBox decides whether pages are parted by page breaks or by
 * sections, and whether rich text kept as text gets a box or joins the flow.
 */
#include "report/export/RTFFormat.h"

#include <algorithm>

#include "platform/gui/Canvas.h"
#include "platform/gui/DeviceCaps.h"
#include "platform/gui/Metafile.h"
#include "platform/runtime/SysUtils.h"
#include "report/export/ExportRoutines.h"
#include "report/export/RtfParser.h"

namespace {

const String kLineEnd = "\r\n";
const String kFrameTail =
    "\\dplinehollow\\dplinecor0\\dplinecog0\\dplinecob0\\dplinew0\\dpfillfgcr0\\dpfillfgcg0\\dpfillfgcb0"
    "\\dpfillbgcr0\\dpfillbgcg0\\dpfillbgcb0\\dpfillpat0";
// Leaves two groups open, the drawing object and the box's text.
const String kTextBoxStart = "{\\*\\do\\dobxpage\\dobypage\\dodhgt8192\\dptxbx{\\dptxbxtext\\pard\\plain ";
constexpr Integer kMinimumTabGap = 28;

String Twips(Integer microns) { return IntToStr(MicronsToTwips(microns)); }

// RTF is seven-bit: backslash and braces are escaped, bytes above 127 written as hex escapes.
// Extra holds further bytes to write as hex escapes (";" in a font table's face name).
String EscapedText(const String& s, const char* Extra = "") {
  static const char kHex[] = "0123456789abcdef";
  String out;
  out.reserve(s.size());
  for (char c : s) {
    // Unsigned, since a plain char may be negative: bytes above 127 would then fail the test below
    // and go out unescaped. Byte 0xE9 gives \'e9.
    const auto b = static_cast<Byte>(c);
    if (c == '\\' || c == '{' || c == '}') {
      out += '\\';
      out += c;
    } else if (b > 127 || (c != 0 && std::strchr(Extra, c))) {
      out += "\\'";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else {
      out += c;
    }
  }
  return out;
}

// The report writer's end-of-paragraph marker is not text.
String ItemText(const String& s) { return EscapedText(ReplaceText(s, "$\xB6", "")); }

bool IsTextKind(Byte kind) { return kind == rkText || kind == rkCheckBox; }

String PenColor(TColor color) {
  const String d = ColorToDigits(color);
  return "\\dplinecor" + d.substr(0, 3) + "\\dplinecog" + d.substr(3, 3) + "\\dplinecob" + d.substr(6, 3);
}

}  // namespace

TRTFFormat::TRTFFormat() : options_(std::make_unique<TRTFFormatOptions>()) {}
TRTFFormat::~TRTFFormat() = default;

void TRTFFormat::BeginDocument() {
  inherited::BeginDocument();
  RowBands = true;
  options_->AssignFrom(GlobalOptions()->RTF());
  ItemsToExport = options_->ItemsToExport;
  FreeLists();
  DefaultFontName = "Times New Roman";
  DefaultFontSize = 12;
  // The order fixes the numbers: on empty lists the default face becomes font 0, which \deff0
  // names, and black becomes colour 1. TextRun writes no font, size or text colour where these
  // defaults apply.
  FontNumber(DefaultFontName, ANSI_CHARSET);
  ColorNumber(clBlack);
  WriteString("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deftab720");
}

void TRTFFormat::BeginPage() {
  inherited::BeginPage();
  const TPageInfo& page = PageInfo();
  MarginTop = MicronsToTwips(page.MarginTop);
  MarginBottom = MicronsToTwips(page.MarginBottom);
  MarginLeft = MicronsToTwips(page.MarginLeft);
  MarginRight = MicronsToTwips(page.MarginRight);
  // A section break starts a page of its own: a page break as well would leave a blank page.
  // The break is a paragraph of its own, one twip high: in a paragraph of the default font it
  // may no longer fit on a full page, which then breaks twice.
  if (PageCount > 1 && options_->UseTextBox) WriteToBuffer("\\pard\\sl-1\\page\\par \\pard " + kLineEnd);
  // The group opened here holds the section's body until EndPage closes it, under the same option.
  if (!options_->UseTextBox)
    WriteToBuffer("\\sectd \\sectdefaultcl \\marglsxn" + IntToStr(MarginLeft) + "\\margrsxn" + IntToStr(MarginRight) +
                  "\\margtsxn" + IntToStr(MarginTop) + "\\margbsxn" + IntToStr(MarginBottom) + "{ ");
  CurrentY = MarginTop;
}

void TRTFFormat::EndPage() {
  inherited::EndPage();
  // The document's end closes the last section: a break after it would add a blank page.
  // Drawing objects after the page's last line would be anchored to the next page's first
  // paragraph: a paragraph one point high holds them on this page.
  if (!options_->UseTextBox)
    WriteToBuffer(PageInfo().LastPage ? "\\pard }" : "\\pard\\sl-20\\par \\sect \\pard }");
}

// Readers take the default charset (1) as no charset at all: the font gets the one of the code
// page its text is in.
Integer TRTFFormat::FontNumber(TFont& Font) { return FontNumber(Font.Name(), ResolvedCharset(Font)); }

// The number is the position in fonts_, from 0, and the one WriteFontTable writes, so entries are
// only appended while a document is open. A face with two charsets gets two entries.
Integer TRTFFormat::FontNumber(const String& FaceName, Integer Charset) {
  const String key = FaceName + " " + IntToStr(Charset);
  const auto known = fontIndex_.find(key);
  if (known != fontIndex_.end()) return known->second;
  TFontInfo info;
  info.FaceName = FaceName;
  info.Charset = Charset;
  info.FontKey = key;
  fonts_.push_back(std::move(info));
  const auto number = static_cast<Integer>(fonts_.size()) - 1;
  fontIndex_.emplace(key, number);
  return number;
}

Integer TRTFFormat::ColorNumber(TColor Color) {
  const String digits = ColorToDigits(Color);
  const auto known = colorIndex_.find(digits);
  if (known != colorIndex_.end()) return known->second;
  colors_.push_back(digits);
  // Taken after the append, so numbers start at 1: entry 0 is the automatic colour, the lone
  // semicolon WriteColorTable starts with.
  const auto number = static_cast<Integer>(colors_.size());
  colorIndex_.emplace(digits, number);
  return number;
}

void TRTFFormat::WriteFontTable() {
  String table = "{\\fonttbl";
  for (std::size_t i = 0; i < fonts_.size(); ++i)
    table += "{\\f" + IntToStr(static_cast<Integer>(i)) + "\\fnil\\fcharset" + IntToStr(fonts_[i].Charset) + " " +
             EscapedText(fonts_[i].FaceName, ";") + ";}";
  WriteString(table + "}");
}

void TRTFFormat::WriteColorTable() {
  String table = "{\\colortbl;";
  for (const String& d : colors_)
    table += "\\red" + d.substr(0, 3) + "\\green" + d.substr(3, 3) + "\\blue" + d.substr(6, 3) + ";";
  WriteString(table + "}");
}

void TRTFFormat::WriteItems(TReportItemList& List) {
  // 1. The band's measures, from its text items.
  bool hasText = false;
  // top comes from the first text item, height from the tallest, lines from the longest wrapped
  // text. lines starts at 1, as it divides the height below: 720 twips over 3 lines give an exact
  // spacing of 240 each.
  Integer top = 0, height = 0, lines = 1;
  for (int i = 0; i < List.Count(); ++i) {
    TReportItem& item = *List.Item(i);
    if (!IsTextKind(item.Kind)) continue;
    if (!hasText) top = MicronsToTwips(item.Top);
    hasText = true;
    height = std::max(height, MicronsToTwips(item.Height));
    auto& text = static_cast<TReportTextItem&>(item);
    if (text.IsMemo || text.WordWrap) lines = std::max<Integer>(lines, text.WrappedText()->Count());
  }
  // 2. The spacer above the band.
  if (hasText && top >= CurrentY) {
    // The flow can only move down, by an empty paragraph of exact height, which a negative \sl
    // asks for. With CurrentY at 1440, a band at 2000 that is 300 high gets \sl-560 and leaves
    // CurrentY at 2300.
    if (top - CurrentY > 0) WriteToBuffer("\\pard\\sl-" + IntToStr(top - CurrentY) + "\\par " + kLineEnd);
    CurrentY = top + height;
  }
  // 3. Tab stops, at least kMinimumTabGap apart.
  String tabs;
  int firstTabbed = -1;
  Integer previous = 0;
  for (int i = 0; i < List.Count(); ++i) {
    if (!IsTextKind(List.Item(i)->Kind)) continue;
    auto& item = static_cast<TReportTextItem&>(*List.Item(i));
    const Integer x = MicronsToTwips(item.Left) - MarginLeft, w = MicronsToTwips(item.Width);
    if (x <= 0 && item.Alignment == 0) continue;
    // Alignment 1 is centred, 2 right: with x 1000 and w 600 the stop is at 1300 or 1600,
    // otherwise at 1000.
    const Integer wanted = item.Alignment == 1 ? x + w / 2 : item.Alignment == 2 ? x + w : x;
    // Stops have to rise from item to item, as each \tab moves to the next one. After a stop at
    // 1300, a wanted 1310 becomes 1328.
    const Integer stop = firstTabbed < 0 ? wanted : std::max(previous + kMinimumTabGap, wanted);
    if (firstTabbed < 0) firstTabbed = i;
    tabs += String(item.Alignment == 1 ? "\\tqc" : item.Alignment == 2 ? "\\tqr" : "") + "\\tx" + IntToStr(stop);
    previous = stop;
  }
  // 4. Exact line spacing.
  // A blank ends the number, so that a text starting with a digit is not read as part of it.
  if (height > 0) WriteToBuffer("\\sl-" + IntToStr(height / lines) + " ");
  // 5. The band's other items, as objects anchored to the page.
  for (int i = 0; i < List.Count(); ++i) {
    TReportItem& item = *List.Item(i);
    switch (item.Kind) {
      case rkRichText:
        if (!options_->RichTextAsImage) {
          const String merged = MergeRichText(static_cast<TReportRichTextItem&>(item));
          // A box is placed by page coordinates; without one the text is inserted here, ahead of
          // the band's text lines.
          if (options_->UseTextBox)
            WriteToBuffer(kTextBoxStart + merged + "\\dpx" + Twips(item.Left) + "\\dpy" + Twips(item.Top) +
                          "\\dpxsize" + IntToStr(MicronsToTwips(item.Width) + 72) + "\\dpysize" +
                          Twips(item.Height) + kFrameTail + " }}" + kLineEnd);
          else
            WriteToBuffer(merged);
          break;
        }
        [[fallthrough]];
      case rkImage:
      case rkBarCode:
        WriteToBuffer(PictureObject(item));
        break;
      case rkShape:
        WriteToBuffer(ShapeObject(static_cast<TReportShapeItem&>(item), i));
        break;
      case rkLine:
        WriteToBuffer(LineObjects(static_cast<TReportLineItem&>(item)));
        break;
      default:
        break;
    }
  }
  // 6. The text lines.
  for (Integer j = 0; j < lines; ++j) {
    String line = tabs.empty() ? String() : tabs + " ";
    for (int i = 0; i < List.Count(); ++i) {
      if (!IsTextKind(List.Item(i)->Kind)) continue;
      if (firstTabbed >= 0 && i >= firstTabbed) line += "\\tab ";
      line += TextRun(static_cast<TReportTextItem&>(*List.Item(i)), j);
    }
    if (height > 0) line += "\\par ";
    WriteToBuffer(line);
  }
  // Drops the band's tab stops and line spacing, which would otherwise carry over to the next
  // paragraph.
  if (height > 0) WriteToBuffer("\\pard " + kLineEnd);
}

// Writes only what differs from the document's defaults, and closes with \plain only if it wrote
// something, so that the formatting does not reach the next item's run.
String TRTFFormat::TextRun(TReportTextItem& Item, Integer Line) {
  TFont& font = *Item.Font();
  String format;
  if (font.Name() != DefaultFontName) format += "\\f" + IntToStr(FontNumber(font)) + " ";
  if (!Item.Transparent && Item.Color != clWhite) format += "\\cb" + IntToStr(ColorNumber(Item.Color)) + " ";
  if (font.Color() != clBlack) format += "\\cf" + IntToStr(ColorNumber(font.Color())) + " ";
  if (font.Size() != DefaultFontSize) format += "\\fs" + IntToStr(font.Size() * 2) + " ";
  if (font.Style().Contains(fsItalic)) format += "\\i ";
  if (font.Style().Contains(fsBold)) format += "\\b ";
  if (font.Style().Contains(fsUnderline)) format += "\\ul ";
  String text;
  if (Item.IsMemo || Item.WordWrap) {
    if (Line < Item.WrappedText()->Count()) text = Item.WrappedText()->Strings(static_cast<int>(Line));
  } else if (Line == 0) {
    text = Item.Text;
  }
  return format + ItemText(text) + (format.empty() ? String() : String("\\plain "));
}

String TRTFFormat::PictureObject(TReportItem& Item) {
  const Integer ppi = options_->PixelsPerInch > 0 ? options_->PixelsPerInch : ScreenPixelsPerInch;
  const Integer w = std::max<Integer>(1, MicronsToPixels(Item.Width, ppi));
  const Integer h = std::max<Integer>(1, MicronsToPixels(Item.Height, ppi));
  TBitmap bitmap;
  bitmap.SetPixelFormat(options_->PixelFormat);
  bitmap.SetSize(w, h);
  ClearBitmap(bitmap);
  const TRect box{0, 0, w, h};
  if (Item.Kind == rkRichText)
    DrawRichTextItem(&bitmap, bitmap.Canvas(), ppi, true, box, static_cast<TReportRichTextItem&>(Item));
  else
    DrawImageItem(&bitmap, bitmap.Canvas(), ppi, options_->PixelFormat, false, false, true, box,
                  static_cast<TReportImageItem&>(Item));
  TMetafile metafile;
  metafile.SetEnhanced(false);
  metafile.SetWidth(bitmap.Width());
  metafile.SetHeight(bitmap.Height());
  {
    // The recording reaches the metafile when its canvas is destroyed, so this block has to end
    // before SaveToStream.
    TMetafileCanvas canvas(&metafile, nullptr);
    canvas.Draw(0, 0, &bitmap);
  }
  TMemoryStream data;
  metafile.SaveToStream(data);
  constexpr Int64 kPlaceableHeader = 22;
  const Int64 size = data.Size();
  // The placeable header belongs to metafiles on disk and not in \pict data. The minimum keeps the
  // remaining size from going negative when the stream is shorter than that.
  const Int64 skipped = std::min(size, kPlaceableHeader);
  // \picw and \pich are in hundredths of a millimetre, the goals in twips: 25400 microns are 2540
  // of the first and 1440 of the second.
  String object = kTextBoxStart + "{\\pict\\wmetafile8\\picw" + IntToStr(Item.Width / 10) + "\\pich" +
                  IntToStr(Item.Height / 10) + "\\picwgoal" +
                  IntToStr(MicronsToTwips(metafile.MMWidth() * 10)) + "\\pichgoal" +
                  IntToStr(MicronsToTwips(metafile.MMHeight() * 10)) + kLineEnd + "\\bin" +
                  IntToStr(size - skipped) + " ";
  // The data goes in unescaped: after \bin a reader takes the stated number of bytes as they are,
  // so that number and the length appended here have to agree.
  object.append(reinterpret_cast<const char*>(data.Memory()) + skipped, static_cast<std::size_t>(size - skipped));
  return object + "}" + kLineEnd + " \\par }" + kLineEnd + "\\dpx" + Twips(Item.Left) + "\\dpy" + Twips(Item.Top) +
         "\\dpxsize" + Twips(Item.Width) + "\\dpysize" + Twips(Item.Height) + kFrameTail + "}" + kLineEnd;
}

String TRTFFormat::ShapeObject(TReportShapeItem& Item, Integer Index) {
  Integer x = MicronsToTwips(Item.Left), y = MicronsToTwips(Item.Top);
  Integer w = MicronsToTwips(Item.Width), h = MicronsToTwips(Item.Height);
  const Byte shape = Item.Shape;
  if (shape == 0 || shape == 3 || shape == 4) {  // circle, square, rounded square: centred
    const Integer side = std::min(w, h);
    x += (w - side) / 2;
    y += (h - side) / 2;
    w = h = side;
  }
  String object = "{\\do\\dobxpage\\dobypage\\dodhgt" + IntToStr(Index);
  object += shape <= 1 ? "\\dpellipse" : "\\dprect";
  if (shape == 4 || shape == 5) object += "\\dproundr";
  object += "\\dpx" + IntToStr(x) + "\\dpy" + IntToStr(y) + "\\dpptx" + IntToStr(w) + "\\dppty" + IntToStr(h) +
            "\\dpxsize" + IntToStr(w) + "\\dpysize" + IntToStr(h) + "\\dplinesolid" + PenColor(Item.Pen()->Color());
  if (Item.Brush()->Style() == bsClear) {
    object += "\\dpfillpat0";
  } else {
    const String d = ColorToDigits(Item.Brush()->Color());
    object += "\\dpfillbgcr" + d.substr(0, 3) + "\\dpfillbgcg" + d.substr(3, 3) + "\\dpfillbgcb" + d.substr(6, 3) +
              "\\dpfillpat1";
  }
  return object + "\\dplinew" + IntToStr(PixelsToTwips(Item.Pen()->Width())) + "}" + kLineEnd;
}

String TRTFFormat::LineObjects(TReportLineItem& Item) {
  const Integer left = MicronsToTwips(Item.Left), top = MicronsToTwips(Item.Top);
  const Integer width = MicronsToTwips(Item.Width), height = MicronsToTwips(Item.Height);
  const bool vertical = Item.Position == lpLeftEdge || Item.Position == lpRightEdge;
  const auto object = [&](const String& start, Integer x, Integer y) {
    return start + "\\dpx" + IntToStr(x) + "\\dpy" + IntToStr(y) + "\\dpptx" + IntToStr(vertical ? 0 : width) +
           "\\dppty" + IntToStr(vertical ? height : 0) + "\\dpxsize" + IntToStr(vertical ? 0 : width) + "\\dpysize" +
           IntToStr(vertical ? height : 0) + "\\dplinesolid" + PenColor(Item.Pen()->Color()) + "\\dplinew" +
           IntToStr(PixelsToTwips(Item.Weight)) + "}" + kLineEnd;
  };
  // x and y place the line along its edge, dx and dy shift the second line of a pair inwards. For
  // the bottom edge of an item at 1000, 200 high, the lines lie at 1200 and 1165.
  Integer x = left, y = top, dx = 0, dy = 0;
  switch (Item.Position) {
    case lpBottomEdge:
      y = top + height;
      dy = -35;
      break;
    case lpLeftEdge:
      x = left + 15;
      dx = 50;
      break;
    case lpRightEdge:
      x = left + width - 15;
      dx = -50;
      break;
    default:
      dy = 35;
      break;
  }
  String objects = object("{\\do\\dobxpage\\dobypage\\dodhgt12288\\dpline", x, y);
  if (Item.DoubleLine) objects += object("{\\do\\dobxpage\\dobypage\\dodhgt12289\\dpline", x + dx, y + dy);
  return objects;
}

// Copies the item's RTF token by token into this document, renumbering fonts and colours, since
// the item's numbers refer to its own tables, which are left out.
String TRTFFormat::MergeRichText(TReportRichTextItem& Item) {
  TStringStream source(GetRichItemRTF(Item));
  TRTFParser parser(&source);
  bool tablesMet = false;
  String out;
  for (; parser.TokenKind != rtEnd; parser.NextToken()) {
    const String& name = parser.TokenText;
    if (parser.TokenKind == rtText) {
      out += EscapedText(name);
    } else if (parser.TokenKind == rtGroup) {
      out += name;
    } else if (name == "fonttbl" || name == "colortbl") {
      // The parser took the table's closing brace with it.
      tablesMet = true;
      // The table's opening brace has already been copied as a group token, so it needs its
      // partner.
      out += "}";
    } else if (!tablesMet) {
      continue;  // the item's own document header
    } else if (name == "f") {
      out += "\\f" + IntToStr(FontNumber(parser.FontNameOf(parser.Parameter), ANSI_CHARSET)) + " ";
    } else if (name == "cf" || name == "cb") {
      out += "\\" + name + IntToStr(ColorNumber(parser.ColorOf(parser.Parameter))) + " ";
    } else {
      // The parameter matters even when it is 0, since \b0 turns off what \b turns on. The blank
      // ends the control word before any text that follows.
      out += "\\" + name + (parser.HasParameter ? IntToStr(parser.Parameter) : String()) + " ";
    }
  }
  return out;
}

void TRTFFormat::EndDocument() {
  // No font or colour may be registered after these two calls, as its number would have no entry;
  // the body is complete in the buffer by now.
  WriteFontTable();
  WriteColorTable();
  const TPageInfo& page = PageInfo();
  const Integer paperWidth = MicronsToTwips(page.PageWidth), paperHeight = MicronsToTwips(page.PageHeight);
  String settings;
  // 12240 by 15840 twips, 8.5 by 11 inches, is RTF's default paper and is not written.
  if (paperWidth != 12240) settings += "\\paperw" + IntToStr(paperWidth);
  if (paperHeight != 15840) settings += "\\paperh" + IntToStr(paperHeight);
  settings += "\\margl" + IntToStr(MarginLeft) + "\\margr" + IntToStr(MarginRight) + "\\margt" + IntToStr(MarginTop) +
              "\\margb" + IntToStr(MarginBottom) + kLineEnd;
  if (page.Landscape) settings += "\\landscape\\lndscpsxn";
  WriteString(settings);
  CopyBufferToStream();
  WriteString("\\viewkind1}" + kLineEnd);
  FreeLists();
  inherited::EndDocument();
}

void TRTFFormat::AbandonDocument() {
  FreeLists();
  inherited::AbandonDocument();
}

// The maps hold numbers that refer to the vectors, so each pair is cleared together; a leftover
// key would return a number without an entry in the next document's table.
void TRTFFormat::FreeLists() {
  fonts_.clear();
  fontIndex_.clear();
  colors_.clear();
  colorIndex_.clear();
}
