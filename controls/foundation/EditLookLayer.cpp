// The look layer of EditLookLayer.h.
#include "controls/foundation/EditLookLayer.h"

#include <QtCore/QEvent>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QWidget>

#include "platform/gui/Canvas.h"
#include "platform/gui/WidgetBridge.h"
#include "platform/gui/WinControl.h"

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

// The control's client area in its window, inside the border the window draws itself: the
// control paints in client coordinates.
QRect ClientAreaOf(QWidget* Window) {
  auto* bridge = dynamic_cast<detail::TWidgetBridge*>(Window);
  TWinControl* control = bridge ? bridge->Control() : nullptr;
  if (!control) return Window->rect();
  const TPoint offset = control->ClientOffset();
  return QRect(offset.X, offset.Y, control->ClientWidth(), control->ClientHeight());
}

void SetLookHidden(QPalette& palette, bool hidden, const QPalette& original) {
  for (QPalette::ColorRole role : {QPalette::Text, QPalette::Base, QPalette::Window, QPalette::Highlight,
                                   QPalette::HighlightedText})
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
      palette.setBrush(group, role, hidden ? QBrush(Qt::transparent) : original.brush(group, role));
}

}  // namespace

// Sets the window's colours again once its style has changed.
class TEditLookLayer::TStyleWatch : public QObject {
 public:
  TStyleWatch(QWidget* window, TEditLookLayer& layer) : QObject(window), layer_(layer) { window->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::StyleChange && watched == parent())
      layer_.ApplyWindowLook(static_cast<QWidget*>(watched));
    return false;
  }

 private:
  TEditLookLayer& layer_;
};

TEditLookLayer::TEditLookLayer(TPaintLook Paint) : paint_(std::move(Paint)) {}

TEditLookLayer::~TEditLookLayer() { Release(); }

void TEditLookLayer::Update(QWidget* Window, bool Shown, bool WholeLook, QWidget* KeepAbove) {
  if (!Window) return;
  if (Shown && !layer_) layer_ = new TLookLayerWidget(paint_, Window);
  if (layer_) {
    layer_->setGeometry(ClientAreaOf(Window));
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
      watch_ = new TStyleWatch(Window, *this);
    }
    if (WholeLook) {
      windowPalette_ = Window->palette();
      if (auto* area = qobject_cast<QAbstractScrollArea*>(Window)) {
        QWidget* viewport = area->viewport();
        viewportOwnPalette_ = viewport->testAttribute(Qt::WA_SetPalette);
        viewportPalette_ = viewport->palette();
        viewportAutoFill_ = viewport->autoFillBackground();
      }
    }
    windowHidden_ = WholeLook;
    ApplyWindowLook(Window);
  }
}

// The window's text, base and background drawn invisible, or given back. The colours given back
// are set explicitly, since after a change of the window's style (the caret-less mode makes one)
// the palette would be worked out anew from stale colours. A multi-line window's viewport gets
// back the palette and background filling it had, or it would stay see-through once focused.
void TEditLookLayer::ApplyWindowLook(QWidget* Window) {
  QPalette palette = Window->palette();
  SetLookHidden(palette, windowHidden_, windowPalette_);
  Window->setPalette(palette);
  Window->setAutoFillBackground(false);
  auto* area = qobject_cast<QAbstractScrollArea*>(Window);
  if (!area) return;
  QWidget* viewport = area->viewport();
  if (windowHidden_) {
    QPalette own = viewport->palette();
    SetLookHidden(own, true, own);
    viewport->setPalette(own);
    viewport->setAutoFillBackground(false);
  } else {
    viewport->setPalette(viewportOwnPalette_ ? viewportPalette_ : QPalette());
    viewport->setAutoFillBackground(viewportAutoFill_);
  }
}

void TEditLookLayer::Release() {
  delete layer_.data();
  delete watch_.data();
  windowHidden_ = false;
}
