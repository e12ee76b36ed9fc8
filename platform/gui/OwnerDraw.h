// Owner drawing of items in Qt views and menus: the state sets handlers receive, and the
// painter that runs a handler on our canvas and puts its pixels where Qt paints the item.
#pragma once

#include <functional>
#include <memory>

#include <QtGui/QImage>

#include "platform/components/Sets.h"
#include "platform/gui/Canvas.h"

KOVAR_ENUM_TYPE(TOwnerDrawStateItem, odSelected, odGrayed, odDisabled, odChecked, odFocused,
                odDefault, odHotLight, odInactive, odNoAccel, odNoFocusRect, odComboBoxEdit)
using TOwnerDrawState = TSet<TOwnerDrawStateItem>;

// The custom-draw states of list and tree view items, and when a handler is asked.
KOVAR_ENUM_TYPE(TCustomDrawStateItem, cdsSelected, cdsGrayed, cdsDisabled, cdsChecked, cdsFocused,
                cdsDefault, cdsHot, cdsMarked, cdsIndeterminate)
using TCustomDrawState = TSet<TCustomDrawStateItem>;
KOVAR_ENUM_TYPE(TCustomDrawStage, cdPrePaint, cdPostPaint, cdPreErase, cdPostErase)
KOVAR_ENUM_TYPE(TCustomDrawTarget, dtControl, dtItem, dtSubItem)

class QAbstractItemView;
class QIcon;
class QPainter;
class QRect;
class QString;
class TCustomImageList;

namespace detail {

// A Qt rectangle as the system's: right and bottom edges exclusive.
TRect ToRect(const QRect& R);

// Runs owner drawing on the control's canvas. The canvas draws on an image in the
// coordinates the handler is given; only the item's rectangle is copied to Qt's painter,
// so what a handler draws outside its item is clipped away, as the system clips it.
class TOwnerDrawPainter {
 public:
  TOwnerDrawPainter();
  ~TOwnerDrawPainter();
  TOwnerDrawPainter(const TOwnerDrawPainter&) = delete;
  TOwnerDrawPainter& operator=(const TOwnerDrawPainter&) = delete;

  TCanvas* Canvas() const { return canvas_.get(); }
  // Attaches the canvas to an image holding Area (filled with Background), with Font and
  // the brush in Background, runs Draw, and copies Area to the painter at Target's corner.
  // A failure in Draw goes to the application's handler: it must not unwind through Qt.
  void Paint(QPainter* painter, const QRect& target, const TRect& area, TFont* font, TColor background,
             const std::function<void()>& draw);
  // The image under the canvas while Draw runs, for Qt's own painting of the item.
  QImage& Surface() { return image_; }

 private:
  std::unique_ptr<TCanvas> canvas_;
  QImage image_;  // reused from item to item; grows to the largest area asked for
};

// Paints a list row owner-drawn: in the selection colours when selected, then the control's
// DrawItem; Rect is the item's rectangle from (0, 0). Shared by the list and combo boxes.
void PaintListItem(TOwnerDrawPainter& surface, QPainter* painter, const QRect& target, TFont* font,
                   TColor color, TOwnerDrawState state, const std::function<void(TRect)>& drawItem);

// The pictures of a view's item as Qt shows them: the state image (when StateIndex is
// one of StateImages') left of the image (when Index is one of Images'), or a null image.
QImage ItemPictures(TCustomImageList* StateImages, Integer StateIndex, TCustomImageList* Images, Integer Index);
// An icon that shows the pictures unchanged also when their item is selected.
QIcon PicturesIcon(const QImage& Pictures);
// Where a view's style puts an item's pictures (Decoration) or text inside its cell, as the
// view paints them; both take the cell's whole height, as the system's rectangles do.
QRect ItemPartRect(QAbstractItemView* View, const QRect& Cell, const QString& Text, const QImage& Pictures,
                   bool Decoration);

}  // namespace detail
