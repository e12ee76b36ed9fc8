/*
 * Covers an edit window with a child widget that runs the control's paint routine, and can make
 * the window's own drawing invisible beneath it. Update does the main work: it makes the widget on
 * first need, fits and raises it, then swaps palettes when the whole-look flag changes. The saved
 * palettes belong to one window, so Release must run before that window goes and before Update is
 * given another.
 */
#include "controls/foundation/EditPaintLayer.h"

#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QWidget>

#include "platform/gui/Canvas.h"

namespace {

class TEditPaintLayerWidget : public QWidget {
 public:
  TEditPaintLayerWidget(const TEditPaintLayer::TPaint& paint, QWidget* parent) : QWidget(parent), paint_(paint) {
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
  // Refers to the owner's paint_, so the widget must be gone before the TEditPaintLayer is; the
  // destructor sees to that.
  const TEditPaintLayer::TPaint& paint_;
};

void SetTransparentLook(QPalette& palette) {
  for (QPalette::ColorRole role : {QPalette::Text, QPalette::Base, QPalette::Window, QPalette::Highlight,
                                   QPalette::HighlightedText})
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
      palette.setColor(group, role, Qt::transparent);
}

}  // namespace

TEditPaintLayer::~TEditPaintLayer() { delete layer_.data(); }

void TEditPaintLayer::Release() {
  delete layer_.data();
  windowHidden_ = false;
}

void TEditPaintLayer::Update(QWidget* Window, bool Shown, bool WholeLook) {
  if (!Window) return;
  if (Shown && !layer_) layer_ = new TEditPaintLayerWidget(paint_, Window);
  if (layer_) {
    layer_->setGeometry(0, 0, Window->width(), Window->height());
    layer_->setVisible(Shown);
    if (Shown) {
      layer_->raise();
      layer_->update();
    }
  }
  // Past this point the flag has changed. Without the test a second hiding call would save the
  // transparent palette as the window's own.
  if (WholeLook == windowHidden_) return;
  windowHidden_ = WholeLook;
  auto* area = qobject_cast<QAbstractScrollArea*>(Window);
  QWidget* viewport = area ? area->viewport() : nullptr;
  Window->setAutoFillBackground(false);
  if (WholeLook) {
    windowPalette_ = Window->palette();
    QPalette hidden = windowPalette_;
    SetTransparentLook(hidden);
    Window->setPalette(hidden);
    if (viewport) {
      // A viewport that follows the window's palette follows it back afterwards.
      viewportOwnPalette_ = viewport->testAttribute(Qt::WA_SetPalette);
      viewportPalette_ = viewport->palette();
      viewportAutoFill_ = viewport->autoFillBackground();
      if (viewportOwnPalette_) {
        QPalette own = viewportPalette_;
        SetTransparentLook(own);
        viewport->setPalette(own);
      }
      viewport->setAutoFillBackground(false);
    }
    return;
  }
  Window->setPalette(windowPalette_);
  if (viewport) {
    // An empty palette takes away the viewport's own one, so it inherits the window's again.
    viewport->setPalette(viewportOwnPalette_ ? viewportPalette_ : QPalette());
    viewport->setAutoFillBackground(viewportAutoFill_);
  }
}
