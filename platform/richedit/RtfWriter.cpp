/*
 * Walks the blocks of a Qt document between two positions and appends RTF for them to one shared
 * string. Run fixes the range, lets Collect number the fonts and colours in use, writes the body
 * block by block, and only then puts the header with the font and colour tables in front of it.
 * Block writes one paragraph: its format words, then each fragment as words plus text, picture or
 * kept RTF. Table calls Block for the paragraphs of its cells and itself for nested tables. All of
 * them append to out_, so the order of calls is the order of the output.
 */
#include "platform/richedit/RtfWriter.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>
#include <QtGui/QTextCursor>
#include <QtGui/QTextTable>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtGui/QTextList>
#include <array>
#include <map>
#include <vector>

#include "platform/gui/TextCodec.h"
#include "platform/richedit/RichText.h"
#include "platform/runtime/SysUtils.h"

namespace {

using namespace richtext;

// Unicode → Windows-1252 byte, 0 where the page lacks the character.
unsigned char ToCp1252(char16_t c) {
  // Built once, on the first call, by inverting the byte-to-Unicode function. Only bytes from 0x80
  // up are entered, so ASCII also gives 0; Text deals with ASCII before it asks here.
  static const std::map<char16_t, unsigned char> table = [] {
    std::map<char16_t, unsigned char> t;
    for (int b = 0x80; b < 0x100; ++b) {
      const char16_t u = detail::Cp1252ToUnicode(static_cast<unsigned char>(b));
      if (u != 0xFFFD && u != 0) t.emplace(u, static_cast<unsigned char>(b));
    }
    return t;
  }();
  const auto it = table.find(c);
  return it == table.end() ? 0 : it->second;
}

const char Hex[] = "0123456789abcdef";

class Writer {
 public:
  Writer(const QTextDocument& doc, int from, int to) : doc_(doc), from_(from), to_(to) {}
  std::string Run();

 private:
  int FontIndex(const QString& family, int charset);
  int ColorIndex(const QColor& c);
  void Collect();
  // Depth 0 is outside tables, 1 is a cell of an outer table, 2 and more a cell of a nested one.
  void Block(const QTextBlock& block, int depth = 0);
  void Table(const QTextTable* table, int depth);
  void Paragraph(const QTextBlockFormat& f, const QTextBlock& block, int depth);
  void CharWords(const QTextCharFormat& f);
  void Text(const QString& text, int charset);
  void Image(const QTextImageFormat& f);
  // Writes no delimiter after the number, so a caller that goes on with plain text must add a
  // space first.
  void Num(const char* word, long long v) {
    out_ += word;
    out_ += IntToStr(static_cast<Int64>(v));
  }

  // Held by reference: the document must outlive the writer.
  const QTextDocument& doc_;
  // As passed in until Run resolves a negative end and clamps both; the other methods rely on the
  // clamped values.
  int from_, to_;
  std::string out_;
  // Family and charset; the position in the vector is the number after \f, so entries are never
  // reordered or removed.
  std::vector<std::pair<QString, int>> fonts_;
  // The position plus one is the number after \cf, because the colour table opens with an empty
  // entry 0.
  std::vector<QColor> colors_;
  QString defaultFamily_;
  // In points; stays at 12 when the document's default font has no point size, as when it is set
  // in pixels.
  double defaultSize_ = 12;
};

QString FamilyOf(const QTextCharFormat& f, const QString& fallback) {
  const QStringList families = f.fontFamilies().toStringList();
  return families.isEmpty() || families.front().isEmpty() ? fallback : families.front();
}

int Twips(double units) { return UnitsToTwips(units); }

// The outermost table holding the block; null outside tables.
const QTextTable* OutermostTable(const QTextBlock& block) {
  const QTextTable* found = nullptr;
  // Goes on up to the root frame instead of stopping at the first table, so the last one found is
  // the outermost.
  for (const QTextFrame* f = QTextCursor(block).currentFrame(); f; f = f->parentFrame())
    if (const auto* table = qobject_cast<const QTextTable*>(f)) found = table;
  return found;
}

int Writer::FontIndex(const QString& family, int charset) {
  for (std::size_t i = 0; i < fonts_.size(); ++i)
    if (fonts_[i].first == family && fonts_[i].second == charset) return static_cast<int>(i);
  fonts_.emplace_back(family, charset);
  return static_cast<int>(fonts_.size() - 1);
}

// Adds the colour if it is new. The comparison ignores alpha, so two colours that differ only in
// transparency share an entry.
int Writer::ColorIndex(const QColor& c) {
  const QColor rgb = c.toRgb();
  for (std::size_t i = 0; i < colors_.size(); ++i)
    if (colors_[i].rgb() == rgb.rgb()) return static_cast<int>(i + 1);
  colors_.push_back(rgb);
  return static_cast<int>(colors_.size());
}

void Writer::Collect() {
  // Registered first so that it gets index 0, the font that \deff0 in the header names.
  FontIndex(defaultFamily_, 0);
  for (QTextBlock b = doc_.begin(); b.isValid(); b = b.next()) {
    if (b.position() + b.length() <= from_ || b.position() >= to_) continue;
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat f = it.fragment().charFormat();
      FontIndex(FamilyOf(f, defaultFamily_), f.intProperty(CharsetProperty));
      if (f.hasProperty(QTextFormat::ForegroundBrush)) ColorIndex(f.foreground().color());
      if (f.hasProperty(QTextFormat::BackgroundBrush)) ColorIndex(f.background().color());
    }
  }
}

std::string Writer::Run() {
  defaultFamily_ = doc_.defaultFont().family();
  if (doc_.defaultFont().pointSizeF() > 0) defaultSize_ = doc_.defaultFont().pointSizeF();
  // The count includes the final paragraph mark, which is left out here: a document holding "abc"
  // counts 4 characters and ends at 3.
  const int end = doc_.characterCount() - 1;
  if (to_ < 0 || to_ > end) to_ = end;
  // A start beyond the end collapses to an empty range at the end.
  from_ = std::clamp(from_, 0, to_);
  Collect();

  std::string body;
  out_.swap(body);
  for (QTextBlock b = doc_.findBlock(from_); b.isValid();) {
    // A block that starts right at the end of the range is left out, unless the range is empty,
    // when its one block still gives a paragraph.
    if (b.position() > to_ || (b.position() == to_ && to_ > from_)) break;
    if (const QTextTable* table = OutermostTable(b)) {  // written whole, its rows ending the paragraphs
      // A table is written with all its rows and cells even if the range only touches it; Block
      // still clips the text, so cells outside the range come out empty.
      Table(table, 1);
      if (table->lastPosition() >= to_) break;
      b = doc_.findBlock(table->lastPosition() + 1);
      continue;
    }
    Block(b);
    // The last block gets no \par here, as the end of the output adds one. With "ab" at 0 and "cd"
    // at 3, the range 0 to 2 stops here, while 0 to 3 includes the mark after "ab" and writes
    // \par.
    if (b.position() + b.length() - 1 >= to_) break;
    out_ += "\\par\r\n";
    b = b.next();
  }
  // The body is set aside before the header is written, so an entry first added while writing the
  // body still reaches the tables.
  out_.swap(body);

  out_ = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl";
  for (std::size_t i = 0; i < fonts_.size(); ++i) {
    Num("{\\f", static_cast<long long>(i));
    out_ += "\\fnil";
    Num("\\fcharset", fonts_[i].second);
    out_ += ' ';
    Text(fonts_[i].first, 0);
    out_ += ";}";
  }
  out_ += "}\r\n{\\colortbl ;";
  for (const QColor& c : colors_) {
    Num("\\red", c.red());
    Num("\\green", c.green());
    Num("\\blue", c.blue());
    out_ += ';';
  }
  out_ += "}\r\n";
  out_ += body;
  out_ += "\\par\r\n}\r\n";
  return out_;
}

// A table's rows: each row's definition (cell edges, borders, vertical merges; a cell spanning
// columns is one wider cell), then its cells' paragraphs; a nested table's rows carry their
// definition at their end, as word processors write them.
void Writer::Table(const QTextTable* table, int depth) {
  const QTextTableFormat format = table->format();
  const QList<QTextLength> widths = format.columnWidthConstraints();
  std::vector<int> edges;
  int x = Twips(format.leftMargin());
  for (int c = 0; c < table->columns(); ++c) {
    const bool fixed = c < widths.size() && widths[c].type() == QTextLength::FixedLength;
    // Columns without a fixed width share 9000 twips: three of them with no left margin give the
    // edges 3000, 6000 and 9000.
    x += fixed ? Twips(widths[c].rawValue()) : 9000 / std::max(table->columns(), 1);
    edges.push_back(x);
  }
  const char* cellEnd = depth == 1 ? "\\cell " : "\\nestcell ";
  for (int r = 0; r < table->rows(); ++r) {
    std::string def;
    // Parks the output so far in def while the row definition is built in out_; the second swap
    // puts both back.
    def.swap(out_);
    out_ += "\\trowd";
    Num("\\trgaph", Twips(format.cellPadding()));
    if (const int left = Twips(format.leftMargin())) Num("\\trleft", left);
    for (int c = 0; c < table->columns();) {
      const QTextTableCell cell = table->cellAt(r, c);
      // For a position covered by a span, cellAt returns the spanning cell, so its own row tells
      // whether the merge starts here or continues.
      if (cell.rowSpan() > 1) out_ += cell.row() == r ? "\\clvmgf" : "\\clvmrg";
      const QTextTableCellFormat f = cell.format().toTableCellFormat();
      const std::pair<const char*, double> borders[] = {{"\\clbrdrt", f.topBorder()}, {"\\clbrdrl", f.leftBorder()},
                                                        {"\\clbrdrb", f.bottomBorder()}, {"\\clbrdrr", f.rightBorder()}};
      for (const auto& [word, width] : borders)
        if (width > 0) {
          out_ += word;
          out_ += "\\brdrs";
          // At least 1, so that a thin border that rounds to 0 twips doesn't vanish.
          Num("\\brdrw", std::clamp(Twips(width), 1, 255));
        }
      // Steps past the whole span, so it gets one right edge: a cell at column 1 spanning two
      // columns moves c to 3 and uses edges[2].
      c = cell.column() + std::max(cell.columnSpan(), 1);
      Num("\\cellx", edges[static_cast<std::size_t>(std::min(c, table->columns()) - 1)]);
    }
    def.swap(out_);
    if (depth == 1) out_ += def + "\r\n";
    // Must step through the columns exactly as the loop above did, since a row needs as many cell
    // ends as it has \cellx words.
    for (int c = 0; c < table->columns();) {
      const QTextTableCell cell = table->cellAt(r, c);
      c = cell.column() + std::max(cell.columnSpan(), 1);
      if (cell.row() < r) {  // covered by the cell above
        out_ += "\\pard\\intbl";
        if (depth > 1) Num("\\itap", depth);
        out_ += cellEnd;
        continue;
      }
      for (QTextFrame::iterator it = cell.begin(); !it.atEnd();) {
        const QTextBlock block = it.currentBlock();
        const QTextTable* inner = qobject_cast<const QTextTable*>(it.currentFrame());
        // Advanced before the block is written, so that atEnd tells whether it was the last: two
        // paragraphs become "a\par b\cell".
        ++it;
        if (inner) Table(inner, depth + 1);
        if (!block.isValid()) continue;
        Block(block, depth);
        out_ += it.atEnd() ? cellEnd : "\\par ";
      }
    }
    // An outer row's definition went out before its cells. A nested one follows them in a group of
    // its own, with a \par for readers that don't know nested tables.
    if (depth == 1) out_ += "\\row\r\n";
    else out_ += "{\\*\\nesttableprops" + def + "\\nestrow}{\\nonesttables\\par}\r\n";
  }
  if (depth == 1) out_ += "\\pard\r\n";  // what follows is outside the table
}

void Writer::Paragraph(const QTextBlockFormat& f, const QTextBlock& block, int depth) {
  // Resets the paragraph properties, so the words below need only state what differs from the
  // defaults, and left alignment needs none. The table words have to come after it.
  out_ += "\\pard";
  if (depth > 0) out_ += "\\intbl";
  if (depth > 1) Num("\\itap", depth);
  const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
  if (a & Qt::AlignHCenter) out_ += "\\qc";
  else if (a & Qt::AlignRight) out_ += "\\qr";
  else if (a & Qt::AlignJustify) out_ += "\\qj";
  if (const int v = Twips(f.leftMargin())) Num("\\li", v);
  if (const int v = Twips(f.rightMargin())) Num("\\ri", v);
  if (const int v = Twips(f.textIndent())) Num("\\fi", v);
  if (const int v = Twips(f.topMargin())) Num("\\sb", v);
  if (const int v = Twips(f.bottomMargin())) Num("\\sa", v);
  switch (f.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
      if (f.lineHeight() != 100) {
        // 240 stands for single spacing: 150 percent gives \sl360 with \slmult1.
        Num("\\sl", std::lround(f.lineHeight() * 240.0 / 100.0));
        out_ += "\\slmult1";
      }
      break;
    case QTextBlockFormat::MinimumHeight:
      Num("\\sl", Twips(f.lineHeight()));
      out_ += "\\slmult0";
      break;
    case QTextBlockFormat::FixedHeight:
      // The sign carries the meaning: negative is an exact height, positive a minimum.
      Num("\\sl", -Twips(f.lineHeight()));
      out_ += "\\slmult0";
      break;
    default: break;
  }
  for (const QTextOption::Tab& t : f.tabPositions()) {
    // The kind of a tab comes before its position; a left tab has no kind word.
    if (t.type == QTextOption::RightTab) out_ += "\\tqr";
    else if (t.type == QTextOption::CenterTab) out_ += "\\tqc";
    else if (t.type == QTextOption::DelimiterTab) out_ += "\\tqdec";
    Num("\\tx", Twips(t.position));
  }
  if (const QTextList* list = block.textList()) {
    // -1 means no indent was stored; a stored 0 is still written.
    const int tab = f.hasProperty(NumberingTabProperty) ? f.intProperty(NumberingTabProperty) : -1;
    const QTextListFormat::Style style = list->format().style();
    // The three bullet styles all come out as the same \'b7 bullet.
    if (style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle || style == QTextListFormat::ListSquare) {
      out_ += "{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt";
      if (tab >= 0) Num("\\pnindent", tab);
      out_ += "{\\pntxtb\\'b7}}";
    } else {
      out_ += "{\\pntext ";
      // itemNumber counts from 0, so the first item shows "1.".
      out_ += IntToStr(static_cast<Integer>(list->itemNumber(block) + 1));
      out_ += ".\\tab}{\\*\\pn\\pnlvlbody";
      out_ += style == QTextListFormat::ListLowerAlpha   ? "\\pnlcltr"
              : style == QTextListFormat::ListUpperAlpha ? "\\pnucltr"
              : style == QTextListFormat::ListLowerRoman ? "\\pnlcrm"
              : style == QTextListFormat::ListUpperRoman ? "\\pnucrm"
                                                         : "\\pndec";
      if (tab >= 0) Num("\\pnindent", tab);
      out_ += "\\pnstart1{\\pntxta.}}";
    }
  }
  // After a control word the space is a delimiter that readers swallow; after the closing brace of
  // a numbering group it would become text.
  if (out_.back() != '}') out_ += ' ';
}

void Writer::CharWords(const QTextCharFormat& f) {
  // Clears the character format, so each fragment states its own in full and nothing carries over
  // from the one before.
  out_ += "\\plain";
  const int charset = f.intProperty(CharsetProperty);
  Num("\\f", FontIndex(FamilyOf(f, defaultFamily_), charset));
  const double size = f.fontPointSize() > 0 ? f.fontPointSize() : defaultSize_;
  // \fs counts half points: 10.5 points give \fs21.
  Num("\\fs", std::lround(size * 2));
  if (f.fontWeight() >= QFont::DemiBold) out_ += "\\b";
  if (f.fontItalic()) out_ += "\\i";
  if (f.fontUnderline()) out_ += "\\ul";
  if (f.fontStrikeOut()) out_ += "\\strike";
  if (f.boolProperty(ProtectedProperty)) out_ += "\\protect";
  if (f.hasProperty(QTextFormat::ForegroundBrush)) Num("\\cf", ColorIndex(f.foreground().color()));
  if (f.hasProperty(QTextFormat::BackgroundBrush)) Num("\\highlight", ColorIndex(f.background().color()));
  // Ends the last word; without it a text starting with "5" after \fs24 would read as \fs245.
  out_ += ' ';
}

void Writer::Text(const QString& text, int charset) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c == '\\' || c == '{' || c == '}') {
      out_ += '\\';
      out_ += static_cast<char>(c);
    } else if (c == '\t') {
      out_ += "\\tab ";
    } else if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator || c == '\n' || c == '\r') {
      out_ += "\\line ";
    } else if (c == 0x00A0) {
      out_ += "\\~";
    } else if (c < 0x20) {
      // control characters have no place in the text
    } else if (c < 0x80) {
      out_ += static_cast<char>(c);
    } else if (const unsigned char b = charset == 0 ? ToCp1252(c) : 0) {
      out_ += "\\'";
      out_ += Hex[b >> 4];
      out_ += Hex[b & 15];
    } else {
      Num("\\u", static_cast<int16_t>(c));
      out_ += '?';
    }
  }
}

void Writer::Image(const QTextImageFormat& f) {
  const QVariant res = doc_.resource(QTextDocument::ImageResource, QUrl(f.name()));
  QImage image = res.value<QImage>();
  // A picture whose resource is missing or isn't an image leaves nothing in the output.
  if (image.isNull()) return;
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  out_ += "{\\pict\\pngblip";
  Num("\\picw", image.width());
  Num("\\pich", image.height());
  // The shown size comes from the format, or from the pixel size where the format sets none.
  Num("\\picwgoal", Twips(f.width() > 0 ? f.width() : image.width()));
  Num("\\pichgoal", Twips(f.height() > 0 ? f.height() : image.height()));
  out_ += "\r\n";
  for (qsizetype i = 0; i < png.size(); ++i) {
    const auto b = static_cast<unsigned char>(png[i]);
    out_ += Hex[b >> 4];
    out_ += Hex[b & 15];
    // Breaks the line after every 64 bytes, or 128 digits; readers skip line breaks between hex
    // digits.
    if (i % 64 == 63) out_ += "\r\n";
  }
  out_ += '}';
}

void Writer::Block(const QTextBlock& block, int depth) {
  // Written even if no fragment falls in the range, so empty paragraphs and cells keep their
  // format.
  Paragraph(block.blockFormat(), block, depth);
  QString href;
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QTextFragment frag = it.fragment();
    // Cuts the fragment to the range: one at 10 with length 5 and the range 12 to 20 gives 12 to
    // 15, the three characters from offset 2.
    const int start = std::max(frag.position(), from_);
    const int end = std::min(frag.position() + frag.length(), to_);
    if (start >= end) continue;
    const QTextCharFormat f = frag.charFormat();
    const QString text = frag.text().mid(start - frag.position(), end - start);
    const bool link = f.isAnchor() && !f.anchorHref().isEmpty();
    if (link) {
      // Leaves three groups open, the field, its result and an inner one, which the "}}}" after
      // the content closes. The character words have to fall inside them.
      out_ += "{\\field{\\*\\fldinst{HYPERLINK \"";
      Text(f.anchorHref(), 0);
      out_ += "\"}}{\\fldrslt{";
    }
    CharWords(f);
    if (f.isImageFormat() && !f.hasProperty(OpaqueRtfProperty)) {
      // Qt joins neighbouring characters of equal format into one fragment, so the same picture
      // twice in a row is one fragment of two characters and is written twice.
      for (qsizetype i = 0; i < text.size(); ++i) Image(f.toImageFormat());
    } else if (f.hasProperty(OpaqueRtfProperty)) {
      const QByteArray raw = f.property(OpaqueRtfProperty).toByteArray();
      // The stored bytes are RTF already and go out unescaped; passing them through Text would
      // turn their braces and backslashes into visible text.
      for (qsizetype i = 0; i < text.size(); ++i) out_.append(raw.constData(), static_cast<std::size_t>(raw.size()));
    } else {
      Text(text, f.intProperty(CharsetProperty));
    }
    if (link) out_ += "}}}";
  }
}

}  // namespace

std::string WriteRtf(const QTextDocument& document, int from, int to) {
  // A writer serves one call only: Run changes its range and leaves its output and tables filled.
  return Writer(document, from, to).Run();
}
