/*
 * Lets handlers draw items on a TCanvas and moves the result into Qt's painting, and works out the
 * pictures and part rectangles of view items. The drawing goes to a reused off-screen image, from
 * which just the item's area is copied to the painter. PaintListItem builds on that for list rows,
 * adding the selection colours. ItemPictures joins state and item images into one picture, which
 * PicturesIcon and ItemPartRect then take as input.
 */
#include "platform/gui/OwnerDraw.h"

#include <QtGui/QIcon>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QStyleOptionViewItem>
#include <algorithm>

#include "platform/gui/Application.h"
#include "platform/gui/ImgList.h"

namespace detail {

// QRect's right() and bottom() name the last pixel inside, so 1 is added: 10 pixels from x = 0
// have right() 9 and give Right 10.
TRect ToRect(const QRect& R) { return Rect(R.left(), R.top(), R.right() + 1, R.bottom() + 1); }

TOwnerDrawPainter::TOwnerDrawPainter() : canvas_(std::make_unique<TCanvas>()) {}

// Members die in reverse order, image_ before canvas_, so the canvas must let go of the image
// first.
TOwnerDrawPainter::~TOwnerDrawPainter() { canvas_->SetDevice(nullptr); }

void TOwnerDrawPainter::Paint(QPainter* painter, const QRect& target, const TRect& area, TFont* font,
                              TColor background, const std::function<void()>& draw) {
  // Sized by the right and bottom edges, not the width and height, because the handler draws in
  // the area's own coordinates. The minimum of 1 avoids a null image.
  const int w = std::max(area.Right, 1), h = std::max(area.Bottom, 1);
  // Each dimension only grows: 100 x 20 followed by a request for 60 x 40 gives 100 x 40.
  if (image_.width() < w || image_.height() < h)
    image_ = QImage(std::max(w, image_.width()), std::max(h, image_.height()), QImage::Format_RGB32);
  canvas_->SetDevice(&image_);
  if (font) canvas_->Font()->Assign(font);
  canvas_->Brush()->SetStyle(bsSolid);
  canvas_->Brush()->SetColor(background);
  canvas_->FillRect(area);
  try {
    draw();
  } catch (...) {
    // After a failure nothing is copied, so a half-drawn item never reaches the painter.
    canvas_->SetDevice(nullptr);
    Application->HandleException(std::current_exception());
    return;
  }
  canvas_->SetDevice(nullptr);
  // An item partly scrolled out has negative coordinates: only its part on the image shows.
  const QRect source = QRect(area.Left, area.Top, area.Width(), area.Height()) & image_.rect();
  if (source.isEmpty()) return;
  painter->drawImage(target.topLeft() + (source.topLeft() - QPoint(area.Left, area.Top)), image_, source);
}

void PaintListItem(TOwnerDrawPainter& surface, QPainter* painter, const QRect& target, TFont* font, TColor color,
                   TOwnerDrawState state, const std::function<void(TRect)>& drawItem) {
  const bool selected = state.Contains(odSelected);
  const TRect r = Rect(0, 0, target.width(), target.height());
  surface.Paint(painter, target, r, font, selected ? clHighlight : color, [&] {
    // Must happen inside the callback, since Paint assigns the font just before and would
    // overwrite the colour.
    if (selected) surface.Canvas()->Font()->SetColor(clHighlightText);
    drawItem(r);
  });
}

QImage ItemPictures(TCustomImageList* StateImages, Integer StateIndex, TCustomImageList* Images, Integer Index) {
  const bool hasState = StateImages && StateIndex >= 0 && StateIndex < StateImages->Count();
  const bool hasImage = Images && Index >= 0 && Index < Images->Count();
  if (!hasState && !hasImage) return {};
  const int stateWidth = hasState ? StateImages->Width() : 0;
  const int width = stateWidth + (hasImage ? Images->Width() : 0);
  const int height = std::max(hasState ? StateImages->Height() : 0, hasImage ? Images->Height() : 0);
  QImage result(width, height, QImage::Format_ARGB32);
  result.fill(Qt::transparent);
  QPainter p(&result);
  if (hasState) p.drawImage(0, 0, StateImages->ImageData(StateIndex));
  if (hasImage) p.drawImage(stateWidth, 0, Images->ImageData(Index));
  return result;
}

QIcon PicturesIcon(const QImage& Pictures) {
  QIcon icon;
  if (Pictures.isNull()) return icon;
  const QPixmap pixmap = QPixmap::fromImage(Pictures);
  icon.addPixmap(pixmap, QIcon::Normal);
  // Without its own pixmap for this mode, Qt would derive a tinted one from the normal picture.
  icon.addPixmap(pixmap, QIcon::Selected);
  icon.addPixmap(pixmap, QIcon::Active);
  return icon;
}

QRect ItemPartRect(QAbstractItemView* View, const QRect& Cell, const QString& Text, const QImage& Pictures,
                   bool Decoration) {
  // The option the view and its delegate give the style when they paint the cell.
  QStyleOptionViewItem option;
  option.initFrom(View);
  option.widget = View;
  option.font = View->font();
  option.rect = Cell;
  option.decorationPosition = QStyleOptionViewItem::Left;
  option.decorationAlignment = Qt::AlignCenter;
  option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
  option.text = Text;
  option.features = QStyleOptionViewItem::HasDisplay;
  if (!Pictures.isNull()) {
    option.features |= QStyleOptionViewItem::HasDecoration;
    option.decorationSize = Pictures.size();
  }
  const auto element = Decoration ? QStyle::SE_ItemViewItemDecoration : QStyle::SE_ItemViewItemText;
  QRect part = View->style()->subElementRect(element, &option, View);
  // The style may return a lower rectangle; just its horizontal extent is kept.
  part.setTop(Cell.top());
  part.setBottom(Cell.bottom());
  return part;
}

}  // namespace detail
