#include "platform/richedit/RichPaginator.h"

#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QFontMetrics>
#include <QtGui/QPaintDevice>
#include <QtGui/QPainter>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextLayout>
#include <QtGui/QTextList>
#include <QtGui/QTextTable>
#include <algorithm>
#include <cmath>

#include "platform/gui/Canvas.h"
#include "platform/gui/DeviceCaps.h"
#include "platform/richedit/BulletSize.h"
#include "platform/richedit/RichText.h"
#include "platform/richedit/RtfReader.h"

using namespace richtext;

namespace {

constexpr int OwnWidthsProperty = QTextFormat::UserProperty + 100;  // QVariantList of twips

// Qt's clone of an empty document copies its block format whole, with the index of a list
// that the copy does not have, and the copy then crashes: an empty document is copied by hand.
std::unique_ptr<QTextDocument> CopyOf(const QTextDocument& source) {
  if (!source.isEmpty()) return std::unique_ptr<QTextDocument>(source.clone());
  auto copy = std::make_unique<QTextDocument>();
  copy->setDefaultFont(source.defaultFont());
  copy->setDefaultTextOption(source.defaultTextOption());
  copy->setDocumentMargin(source.documentMargin());
  copy->setIndentWidth(source.indentWidth());
  const QTextBlock block = source.firstBlock();
  QTextBlockFormat format = block.blockFormat();
  format.clearProperty(QTextFormat::ObjectIndex);
  QTextCursor cursor(copy.get());
  cursor.setBlockFormat(format);
  cursor.setBlockCharFormat(block.charFormat());
  return copy;
}

}  // namespace

TRichPaginator::TRichPaginator(const QTextDocument& source) : doc_(CopyOf(source)) { Prepare(); }

TRichPaginator::TRichPaginator(std::string_view rtfOrText) : doc_(std::make_unique<QTextDocument>()) {
  if (!LoadRtf(rtfOrText, *doc_))
    doc_->setPlainText(QString::fromUtf8(rtfOrText.data(), static_cast<qsizetype>(rtfOrText.size())));
  Prepare();
}

TRichPaginator::~TRichPaginator() = default;

int TRichPaginator::EndPosition() const { return doc_->characterCount() - 1; }

namespace {

// The bullet is drawn a space before the first line's text, as wide as a third of a line.
// The hanging indent the editor gives a bulleted paragraph starts that line at the text's
// left edge, where the bullet would fall outside the text and be cut off: the line starts
// where the whole bullet stands before it, at the paragraph's left indent at least, as a
// word processor tabs from its bullet to the text.
void MakeRoomForBullet(QTextCursor& c, const QTextBlock& b, const QFont& marker, double indentWidth) {
  const QTextList* list = b.textList();
  if (!list) return;
  QTextBlockFormat bf = b.blockFormat();
  const QFontMetrics metrics(marker);
  const int room = metrics.horizontalAdvance(QLatin1Char(' ')) + metrics.lineSpacing() / 3;
  const double start = list->format().indent() * indentWidth + bf.leftMargin() + bf.textIndent();
  if (start >= room) return;
  bf.setTextIndent(std::max<double>(bf.leftMargin(), room - list->format().indent() * indentWidth) - bf.leftMargin());
  c.setPosition(b.position());
  c.setBlockFormat(bf);
}

double Scaled(double units) { return units * TwipsPerUnit; }

}  // namespace

// Every length becomes twips and every font a pixel size in twips (20 per point): pixel
// sizes do not depend on the device, so the layout is the same wherever it is drawn.
void TRichPaginator::Prepare() {
  doc_->setUndoRedoEnabled(false);
  doc_->setDocumentMargin(0);
  doc_->setUseDesignMetrics(true);
  doc_->setIndentWidth(Scaled(doc_->indentWidth()));
  // The default tab stops too: left in document units they would stand a fifteenth apart.
  QTextOption option = doc_->defaultTextOption();
  option.setTabStopDistance(Scaled(option.tabStopDistance()));
  doc_->setDefaultTextOption(option);
  QFont base = doc_->defaultFont();
  const double basePoints = base.pointSizeF() > 0 ? base.pointSizeF() : 12.0;
  base.setPixelSize(static_cast<int>(std::lround(basePoints * 20)));
  doc_->setDefaultFont(base);
  QTextCursor c(doc_.get());
  for (QTextBlock b = doc_->begin(); b.isValid(); b = b.next()) {
    QTextBlockFormat bf = b.blockFormat();
    bf.setLeftMargin(Scaled(bf.leftMargin()));
    bf.setRightMargin(Scaled(bf.rightMargin()));
    bf.setTopMargin(Scaled(bf.topMargin()));
    bf.setBottomMargin(Scaled(bf.bottomMargin()));
    bf.setTextIndent(Scaled(bf.textIndent()));
    QList<QTextOption::Tab> tabs = bf.tabPositions();
    for (QTextOption::Tab& t : tabs) t.position = Scaled(t.position);
    bf.setTabPositions(tabs);
    if (bf.lineHeightType() == QTextBlockFormat::MinimumHeight || bf.lineHeightType() == QTextBlockFormat::FixedHeight)
      bf.setLineHeight(Scaled(bf.lineHeight()), bf.lineHeightType());
    c.setPosition(b.position());
    c.setBlockFormat(bf);
    std::vector<std::pair<QTextFragment, QTextCharFormat>> changes;
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      QTextCharFormat cf = it.fragment().charFormat();
      const double points = cf.fontPointSize() > 0 ? cf.fontPointSize() : basePoints;
      cf.clearProperty(QTextFormat::FontPointSize);
      cf.setProperty(QTextFormat::FontPixelSize, static_cast<int>(std::lround(points * 20)));
      if (cf.isImageFormat()) {
        QTextImageFormat img = cf.toImageFormat();
        if (img.width() > 0) img.setWidth(Scaled(img.width()));
        if (img.height() > 0) img.setHeight(Scaled(img.height()));
        cf = img;
      }
      changes.emplace_back(it.fragment(), cf);
    }
    for (const auto& [frag, cf] : changes) {
      c.setPosition(frag.position());
      c.setPosition(frag.position() + frag.length(), QTextCursor::KeepAnchor);
      c.setCharFormat(cf);
    }
    // A list's bullet or number takes the block's character format: sized like the text, not
    // in the default font's pixels (which would make it a twentieth of its size here).
    c.setPosition(b.position());
    QTextCharFormat marker = b.charFormat();
    const auto text = std::find_if(changes.begin(), changes.end(), [](const auto& change) { return !change.second.isImageFormat(); });
    const double markerPoints = text != changes.end() ? text->second.intProperty(QTextFormat::FontPixelSize) / 20.0
                                : marker.fontPointSize() > 0 ? marker.fontPointSize() : basePoints;
    if (text != changes.end()) marker.setFontFamilies(text->second.fontFamilies().toStringList());
    marker.clearProperty(QTextFormat::FontPointSize);
    marker.setProperty(QTextFormat::FontPixelSize, static_cast<int>(std::lround(markerPoints * 20)));
    c.setBlockCharFormat(marker);
    MakeRoomForBullet(c, b, marker.font(), doc_->indentWidth());
  }
  // Tables: their padding, margins and column widths, and their cells' borders.
  std::vector<QTextFrame*> frames{doc_->rootFrame()};
  while (!frames.empty()) {
    QTextFrame* frame = frames.back();
    frames.pop_back();
    for (QTextFrame* child : frame->childFrames()) frames.push_back(child);
    auto* table = qobject_cast<QTextTable*>(frame);
    if (!table) continue;
    QTextTableFormat tf = table->format();
    tf.setCellPadding(Scaled(tf.cellPadding()));
    tf.setCellSpacing(Scaled(tf.cellSpacing()));
    tf.setBorder(Scaled(tf.border()));
    tf.setLeftMargin(Scaled(tf.leftMargin()));
    QList<QTextLength> widths = tf.columnWidthConstraints();
    QVariantList own;
    for (QTextLength& w : widths)
      if (w.type() == QTextLength::FixedLength) {
        w = QTextLength(QTextLength::FixedLength, Scaled(w.rawValue()));
        own.append(w.rawValue());
      }
    tf.setColumnWidthConstraints(widths);
    // The columns' own widths, for fitting a top-level table to the text's width.
    if (table->parentFrame() == doc_->rootFrame() && own.size() == widths.size()) tf.setProperty(OwnWidthsProperty, own);
    table->setFormat(tf);
    for (int r = 0; r < table->rows(); ++r)
      for (int col = 0; col < table->columns(); ++col) {
        QTextTableCell cell = table->cellAt(r, col);
        if (cell.row() != r || cell.column() != col) continue;
        QTextTableCellFormat cf = cell.format().toTableCellFormat();
        cf.setTopBorder(Scaled(cf.topBorder()));
        cf.setLeftBorder(Scaled(cf.leftBorder()));
        cf.setBottomBorder(Scaled(cf.bottomBorder()));
        cf.setRightBorder(Scaled(cf.rightBorder()));
        cell.setFormat(cf);
      }
  }
}

void TRichPaginator::Layout(int widthTwips) {
  widthTwips = std::max(widthTwips, 0);
  if (widthTwips == width_) return;
  width_ = widthTwips;
  FitTables(widthTwips);
  // A zero width would set no wrapping at all; one twip wraps at every character.
  doc_->setTextWidth(std::max(widthTwips, 1));
  doc_->size();  // lays out the whole document
  if (SizeBulletsToFirstLines()) doc_->size();
  lines_.clear();
  QAbstractTextDocumentLayout* documentLayout = doc_->documentLayout();
  for (QTextFrame::iterator it = doc_->rootFrame()->begin(); !it.atEnd(); ++it) {
    if (const auto* table = qobject_cast<const QTextTable*>(it.currentFrame())) {
      AddTableRows(*table, lines_.empty() ? 0.0 : lines_.back().bottom);
      continue;
    }
    const QTextBlock b = it.currentBlock();
    if (!b.isValid()) continue;
    const QTextLayout* layout = b.layout();
    const double y = layout->position().y();
    if (!lines_.empty() && lines_.back().row)  // a table ends where the block after it starts
      lines_.back().bottom = std::max(lines_.back().top, documentLayout->blockBoundingRect(b).top());
    const int n = layout->lineCount();
    for (int i = 0; i < n; ++i) {
      const QTextLine line = layout->lineAt(i);
      const int start = b.position() + line.textStart();
      const int end = i + 1 == n ? b.position() + b.length() : start + line.textLength();
      lines_.push_back({start, end, y + line.y(), y + line.y() + line.height(), false});
    }
  }
}

// Qt draws a bullet halfway down its font's height from the top of the first line: sized by a
// first character smaller than the rest of the line, it would be small and hang at the line's
// top. It takes the font of the line's biggest text instead, so it stands on the line as a
// bullet of a line in one size does. True when a bullet changed (the layout is then stale).
bool TRichPaginator::SizeBulletsToFirstLines() {
  bool changed = false;
  QTextCursor c(doc_.get());
  for (QTextBlock b = doc_->begin(); b.isValid(); b = b.next()) {
    if (!b.textList() || !b.layout() || b.layout()->lineCount() == 0) continue;
    const QTextCharFormat biggest = BiggestOnFirstLine(b);
    QTextCharFormat marker = b.charFormat();
    const int size = biggest.intProperty(QTextFormat::FontPixelSize);
    if (size <= 0 || size == marker.intProperty(QTextFormat::FontPixelSize)) continue;
    marker.setProperty(QTextFormat::FontPixelSize, size);
    marker.setFontFamilies(biggest.fontFamilies().toStringList());
    c.setPosition(b.position());
    c.setBlockCharFormat(marker);
    MakeRoomForBullet(c, b, marker.font(), doc_->indentWidth());
    changed = true;
  }
  return changed;
}

// A table wider than the text keeps its columns' proportions and fits the text's width, so
// that no cell is cut off; one that fits keeps its columns' own widths.
void TRichPaginator::FitTables(int widthTwips) {
  for (QTextFrame* frame : doc_->rootFrame()->childFrames()) {
    auto* table = qobject_cast<QTextTable*>(frame);
    if (!table) continue;
    QTextTableFormat format = table->format();
    const QVariantList own = format.property(OwnWidthsProperty).toList();
    if (own.isEmpty()) continue;
    double total = format.leftMargin();
    for (const QVariant& w : own) total += w.toDouble();
    QList<QTextLength> widths;
    for (const QVariant& w : own)
      widths.append(total > widthTwips ? QTextLength(QTextLength::PercentageLength, 100.0 * w.toDouble() / total)
                                       : QTextLength(QTextLength::FixedLength, w.toDouble()));
    if (widths == format.columnWidthConstraints()) continue;
    format.setColumnWidthConstraints(widths);
    format.setWidth(total > widthTwips ? QTextLength(QTextLength::PercentageLength, 100) : QTextLength());
    if (total > widthTwips) format.setLeftMargin(0);
    table->setFormat(format);
  }
}

// A table's rows as units that are never split: rows joined by a cell spanning them are one
// unit. Each runs from the first character of its row to that of the next (the last to the
// character after the table); from the top of its text to halfway to the next row's text.
void TRichPaginator::AddTableRows(const QTextTable& table, double top) {
  QAbstractTextDocumentLayout* layout = doc_->documentLayout();
  const int rows = table.rows(), columns = table.columns();
  struct Unit {
    int start;
    double textTop, textBottom;
  };
  std::vector<Unit> units;
  int spanEnd = -1;  // the last row a cell of the current unit reaches
  for (int r = 0; r < rows; ++r) {
    int start = -1;
    for (int c = 0; c < columns; ++c) {
      const QTextTableCell cell = table.cellAt(r, c);
      if (cell.row() == r && (start < 0 || cell.firstPosition() < start)) start = cell.firstPosition();
    }
    if (r == 0) start = table.firstPosition();
    if (r > spanEnd && start >= 0) units.push_back({start, 1e300, -1e300});
    for (int c = 0; c < columns; ++c) {
      const QTextTableCell cell = table.cellAt(r, c);
      spanEnd = std::max(spanEnd, cell.row() + cell.rowSpan() - 1);
    }
  }
  for (std::size_t u = 0; u < units.size(); ++u) {
    const int end = u + 1 < units.size() ? units[u + 1].start : table.lastPosition() + 1;
    for (QTextBlock b = doc_->findBlock(units[u].start); b.isValid() && b.position() < end; b = b.next()) {
      const QRectF r = layout->blockBoundingRect(b);
      units[u].textTop = std::min(units[u].textTop, r.top());
      units[u].textBottom = std::max(units[u].textBottom, r.bottom());
    }
  }
  for (std::size_t u = 0; u < units.size(); ++u) {
    const int start = u == 0 ? table.firstPosition() : units[u].start;
    const int end = u + 1 < units.size() ? units[u + 1].start : table.lastPosition() + 1;
    const double unitTop = u == 0 ? top : lines_.back().bottom;
    const double bottom = u + 1 < units.size() ? (units[u].textBottom + units[u + 1].textTop) / 2 : units[u].textBottom;
    lines_.push_back({start, end, unitTop, std::max(unitTop, bottom), true});
  }
}

std::size_t TRichPaginator::FirstLine(int position) const {
  const auto it = std::upper_bound(lines_.begin(), lines_.end(), position,
                                   [](int pos, const Line& l) { return pos < l.end; });
  return static_cast<std::size_t>(it - lines_.begin());
}

TRichRangeResult TRichPaginator::Measure(int widthTwips, int heightTwips, int start, int end) {
  Layout(widthTwips);
  const int docEnd = EndPosition();
  if (end < 0 || end > docEnd) end = docEnd;
  start = std::clamp(start, 0, docEnd);
  TRichRangeResult r{start, 0};
  std::size_t i = FirstLine(start);
  if (i >= lines_.size()) return r;
  const double top = lines_[i].top;
  bool placed = false;
  for (; i < lines_.size(); ++i) {
    const Line& l = lines_[i];
    if (placed && l.start >= end) break;
    if (l.bottom - top > heightTwips + 0.01) {
      r.next = l.start;
      return r;
    }
    placed = true;
    r.heightUsed = static_cast<int>(std::ceil(l.bottom - top - 0.01));
  }
  r.next = end;
  return r;
}

TRichRangeResult TRichPaginator::Draw(QPainter& painter, double dpiX, double dpiY, const QRect& rectTwips, int start,
                                      int end) {
  const TRichRangeResult r = Measure(rectTwips.width(), rectTwips.height(), start, end);
  if (r.heightUsed <= 0) return r;
  const std::size_t first = FirstLine(std::clamp(start, 0, EndPosition()));
  if (first >= lines_.size()) return r;
  const double top = lines_[first].top;
  const double sx = dpiX / 1440.0, sy = dpiY / 1440.0;
  painter.save();
  painter.translate(rectTwips.left() * sx, rectTwips.top() * sy);
  painter.scale(sx, sy);
  painter.setClipRect(QRectF(0, 0, std::max(rectTwips.width(), 1), r.heightUsed), Qt::IntersectClip);
  painter.translate(0, -top);
  // Only the range's lines: a neighbouring line would otherwise be drawn too, hidden by the
  // clip on a raster but still there as text in a PDF. The document's layout draws a line
  // above its clip when it shares a paragraph with the first line drawn, so a range that
  // starts within a paragraph draws that paragraph's lines itself.
  double from = top;
  const QTextBlock block = doc_->findBlock(lines_[first].start);
  const QTextLayout* layout = block.layout();
  if (!lines_[first].row && layout && layout->lineCount() > 0 &&
      block.position() + layout->lineAt(0).textStart() < lines_[first].start) {
    painter.setPen(Qt::black);
    const double end = top + r.heightUsed;
    for (int i = 0; i < layout->lineCount(); ++i) {
      const QTextLine line = layout->lineAt(i);
      const double y = layout->position().y() + line.y();
      if (y + 0.01 >= top && y + line.height() <= end + 0.01) line.draw(&painter, layout->position());
    }
    from = layout->position().y() + layout->boundingRect().bottom();
  }
  if (from + 1 < top + r.heightUsed - 1) {
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.clip = QRectF(0, from + 1, std::max(rectTwips.width(), 1), top + r.heightUsed - 1 - (from + 1));
    ctx.palette.setColor(QPalette::Text, Qt::black);
    doc_->documentLayout()->draw(&painter, ctx);
  }
  painter.restore();
  return r;
}

TRichRangeResult TRichPaginator::Draw(TCanvas& canvas, const QRect& rectTwips, int start, int end) {
  QPainter* p = canvas.Painter();
  if (!p) return Measure(rectTwips.width(), rectTwips.height(), start, end);
  // The canvas's own resolution: a raster standing in for a printer, or a recording made for
  // one, answers the printer's.
  return Draw(*p, canvas.DeviceCaps(LOGPIXELSX), canvas.DeviceCaps(LOGPIXELSY), rectTwips, start, end);
}

std::vector<int> TRichPaginator::PageStarts(int widthTwips, int heightTwips) {
  std::vector<int> pages;
  const int end = EndPosition();
  int start = 0;
  for (;;) {
    pages.push_back(start);
    int next = Measure(widthTwips, heightTwips, start).next;
    if (next <= start) {  // not one line fits: the line gets the page anyway
      const std::size_t i = FirstLine(start);
      next = i < lines_.size() ? lines_[i].end : end;
    }
    if (next >= end) break;
    start = next;
  }
  return pages;
}

QRect PageTextRectTwips(int pageWidth, int pageHeight, int left, int top, int right, int bottom, int offsetX,
                        int offsetY) {
  const int x = std::max(left - offsetX, 0);
  const int y = std::max(top - offsetY, 0);
  const int w = std::max(pageWidth - left - right, 0);
  const int h = std::max(pageHeight - top - bottom, 0);
  return QRect(x, y, w, h);
}
