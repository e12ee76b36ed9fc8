// The size of a list's bullet: the biggest text on its paragraph's first line, as a word
// processor draws it, shared by the paginator's pages and the editor's own view.
#pragma once

#include <QtGui/QColor>
#include <QtGui/QTextCharFormat>

class QPainter;
class QRectF;
class QTextBlock;
class QTextDocument;

namespace richtext {

// The format of the biggest text (no picture) on the block's first line laid out; an empty
// format when it has none. Sizes compare in pixels where set, else in points.
QTextCharFormat BiggestOnFirstLine(const QTextBlock& aBlock);

// Draws again, over what the document's layout drew, each bullet (disc, circle, square) of a
// block within aClip whose own format is smaller or larger than its first line's biggest text:
// the small one erased with aBackground, the bullet sized by that text just before the line's
// text. A draw-time change only: the document's formats stay as they are.
void RedrawBulletsSizedToFirstLines(QPainter& aPainter, const QTextDocument& aDocument, const QRectF& aClip,
                                    const QColor& aBackground, const QColor& aText);

}  // namespace richtext
