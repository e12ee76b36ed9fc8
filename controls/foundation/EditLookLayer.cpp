// The look layer of EditLookLayer.h.
#include "controls/foundation/EditLookLayer.h"

#include <QtCore/QEvent>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QWidget>

#include "platform/gui/Canvas.h"

namespace {

class TLookLayerWidget : public QWidget {
 public:
  TLookLayerWidget(const TEditLookLayer::TPaintLook& paint, QWidget* parent) : QWidget(parent), paint_(paint) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    TCanvas canvas(this);
    paint_(&canvas);
  }

 private:
  const TEditLookLayer::TPaintLook& paint_;
};

// The window's text, base and background drawn invisible, or given back. The colours given back
// are set explicitly, and both are set again after a change of the window's style (the caret-less
// mode makes one), which works the palette out anew from stale colours.
void SetEditWindowLookHidden(QWidget* window, bool hidden, const QPalette& original) {
  QPalette palette = window->palette();
  for (QPalette::ColorRole role : {QPalette::Text, QPalette::Base, QPalette::Window, QPalette::Highlight,
                                   QPalette::HighlightedText})
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
      palette.setBrush(group, role, hidden ? QBrush(Qt::transparent) : original.brush(group, role));
  window->setPalette(palette);
  window->setAutoFillBackground(false);
  if (auto* area = qobject_cast<QAbstractScrollArea*>(window)) {
    area->viewport()->setPalette(palette);
    area->viewport()->setAutoFillBackground(!hidden && original.color(QPalette::Base).alpha() == 255);
  }
}

// Sets the window's colours again once its style has changed.
class TLookStyleWatch : public QObject {
 public:
  TLookStyleWatch(QWidget* window, const bool& hidden, const QPalette& original)
      : QObject(window), hidden_(hidden), original_(original) {
    window->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::StyleChange && watched == parent())
      SetEditWindowLookHidden(static_cast<QWidget*>(watched), hidden_, original_);
    return false;
  }

 private:
  const bool& hidden_;
  const QPalette& original_;
};

}  // namespace

TEditLookLayer::TEditLookLayer(TPaintLook Paint) : paint_(std::move(Paint)) {}

TEditLookLayer::~TEditLookLayer() { Release(); }

void TEditLookLayer::Update(QWidget* Window, bool Shown, bool WholeLook, QWidget* KeepAbove) {
  if (!Window) return;
  if (Shown && !layer_) layer_ = new TLookLayerWidget(paint_, Window);
  if (layer_) {
    layer_->setGeometry(0, 0, Window->width(), Window->height());
    layer_->setVisible(Shown);
    if (Shown) {
      // Restacked only when out of place: each restacking of a native child asks the window system.
      const QObjectList& children = Window->children();
      const qsizetype at = children.indexOf(layer_.data());
      if (KeepAbove && KeepAbove->parentWidget() == Window) {
        if (at + 1 >= children.size() || children[at + 1] != KeepAbove) layer_->stackUnder(KeepAbove);
      } else if (at != children.size() - 1) {
        layer_->raise();
      }
      layer_->update();
    }
  }
  if (WholeLook != windowHidden_) {
    if (!watch_ || watch_->parent() != Window) {
      delete watch_.data();
      watch_ = new TLookStyleWatch(Window, windowHidden_, windowPalette_);
    }
    if (WholeLook) windowPalette_ = Window->palette();
    windowHidden_ = WholeLook;
    SetEditWindowLookHidden(Window, WholeLook, windowPalette_);
  }
}

void TEditLookLayer::Release() {
  delete layer_.data();
  delete watch_.data();
  windowHidden_ = false;
}
