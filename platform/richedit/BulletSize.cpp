/*
 * Redraws disc, circle and square bullets of left-to-right paragraphs at the size of the biggest
 * text on the paragraph's first line. The pass walks the blocks inside the clip, takes the biggest
 * format on the first line, and where its size differs from the block's own it computes the
 * bullet's rectangle twice: with the block's font, to erase what the layout drew, then with the
 * bigger or smaller text's font, to draw the new one. It must run after the layout has painted, on
 * a painter in document coordinates, and it changes nothing in the document.
 */
#include "platform/richedit/BulletSize.h"

#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtGui/QTextLayout>
#include <QtGui/QTextList>
#include <algorithm>

namespace richtext {

namespace {

// A size comparable within one document: pixels where the format sets them, else points.
double SizeOf(const QTextCharFormat& aFormat, double aDefaultPoints) {
  // Pixels and points are not converted into each other: a run of 16 pixels counts as 16, one of
  // 12 points as 12.
  if (aFormat.hasProperty(QTextFormat::FontPixelSize)) return aFormat.intProperty(QTextFormat::FontPixelSize);
  return aFormat.fontPointSize() > 0 ? aFormat.fontPointSize() : aDefaultPoints;
}

// A font sized in pixels has a point size of -1, so such a document counts as 12 instead of a
// negative size.
double DefaultPoints(const QTextBlock& aBlock) {
  const QTextDocument* document = aBlock.document();
  const double points = document ? document->defaultFont().pointSizeF() : -1;
  return points > 0 ? points : 12.0;
}

QFont ResolvedFont(const QTextCharFormat& aFormat, const QTextDocument& aDocument) {
  return aFormat.font().resolve(aDocument.defaultFont());
}

// Where the document's layout draws a bullet of this font before the first line of the block,
// in document coordinates: a third of a line wide and high, a space before the line's text,
// halfway down the font's height.
QRectF BulletRect(const QTextBlock& aBlock, const QFont& aFont, const QPaintDevice* aDevice) {
  const QFontMetricsF metrics(aFont, aDevice);
  const QTextLayout* layout = aBlock.layout();
  const QPointF topLeft = layout->position() + layout->lineAt(0).naturalTextRect().topLeft();
  // Both steps cut to whole numbers: a spacing of 20.6 becomes 20, and 20 / 3 gives 6.
  const double side = static_cast<int>(metrics.lineSpacing()) / 3;
  const double space = metrics.horizontalAdvance(QLatin1Char(' '));
  return QRectF(topLeft.x() - space - side, topLeft.y() + metrics.height() / 2 - side / 2, side, side);
}

}  // namespace

QTextCharFormat BiggestOnFirstLine(const QTextBlock& aBlock) {
  QTextCharFormat biggest;
  if (!aBlock.layout() || aBlock.layout()->lineCount() == 0) return biggest;
  const QTextLine line = aBlock.layout()->lineAt(0);
  // A half-open range in document positions, made at least one long so that it is never empty.
  const int from = aBlock.position() + line.textStart(), to = from + std::max(line.textLength(), 1);
  const double defaultPoints = DefaultPoints(aBlock);
  double biggestSize = 0;
  for (auto it = aBlock.begin(); !it.atEnd(); ++it) {
    const QTextFragment f = it.fragment();
    const QTextCharFormat cf = f.charFormat();
    // A fragment counts as soon as part of it lies on the line: for a line from 100 to 110, one
    // that starts at 105 takes part and one that starts at 110 does not.
    if (f.position() >= to || f.position() + f.length() <= from || cf.isImageFormat()) continue;
    const double size = SizeOf(cf, defaultPoints);
    if (size > biggestSize) {
      biggest = cf;
      biggestSize = size;
    }
  }
  return biggest;
}

void RedrawBulletsSizedToFirstLines(QPainter& aPainter, const QTextDocument& aDocument, const QRectF& aClip,
                                    const QColor& aBackground, const QColor& aText) {
  const QAbstractTextDocumentLayout* documentLayout = aDocument.documentLayout();
  const QPaintDevice* device = aPainter.device();
  for (QTextBlock b = aDocument.begin(); b.isValid(); b = b.next()) {
    const QTextList* list = b.textList();
    if (!list || !b.isVisible() || !b.layout() || b.layout()->lineCount() == 0) continue;
    // BulletRect places the bullet to the left of the text, which does not fit a right-to-left
    // line.
    if (b.textDirection() == Qt::RightToLeft) continue;
    const QRectF bounds = documentLayout->blockBoundingRect(b);
    if (bounds.bottom() < aClip.top() || bounds.top() > aClip.bottom()) continue;
    const QTextListFormat::Style style = list->format().style();
    if (style != QTextListFormat::ListDisc && style != QTextListFormat::ListCircle &&
        style != QTextListFormat::ListSquare)
      continue;
    const QTextCharFormat biggest = BiggestOnFirstLine(b);
    const double defaultPoints = DefaultPoints(b);
    // Text whose format sets nothing of its own also gives an empty format, so its bullet stays as
    // the layout drew it.
    if (biggest.isEmpty() || SizeOf(biggest, defaultPoints) == SizeOf(b.charFormat(), defaultPoints)) continue;
    QFont font = ResolvedFont(b.charFormat(), aDocument);
    const QRectF drawn = BulletRect(b, font, device);
    // One unit more on each side takes away the soft edge that antialiasing leaves around the old
    // bullet.
    aPainter.fillRect(drawn.adjusted(-1, -1, 1, 1), aBackground);
    font = ResolvedFont(biggest, aDocument);
    const QRectF bullet = BulletRect(b, font, device);
    const QColor color =
        b.charFormat().foreground().style() != Qt::NoBrush ? b.charFormat().foreground().color() : aText;
    aPainter.save();
    aPainter.setRenderHint(QPainter::Antialiasing);
    aPainter.setPen(style == QTextListFormat::ListCircle ? QPen(color) : QPen(Qt::NoPen));
    aPainter.setBrush(style == QTextListFormat::ListCircle ? QBrush(Qt::NoBrush) : QBrush(color));
    if (style == QTextListFormat::ListSquare) aPainter.fillRect(bullet, color);
    else aPainter.drawEllipse(bullet);
    aPainter.restore();
  }
}

}  // namespace richtext
