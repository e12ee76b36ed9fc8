/*
 * Installs itself as an event filter on one viewport at a time, lets each paint event run
 * normally, then paints on top.
 */
#include "report/designer/window/ViewportOverlay.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>

#include <utility>

TppViewportOverlay::TppViewportOverlay(TPaint aPaint, TFilter aFilter)
    : paint_(std::move(aPaint)), filter_(std::move(aFilter)) {}

void TppViewportOverlay::Watch(QWidget* aViewport) {
  Unwatch();
  viewport_ = aViewport;
  aViewport->installEventFilter(this);
}

void TppViewportOverlay::Unwatch() {
  if (viewport_) viewport_->removeEventFilter(this);
  viewport_ = nullptr;
}

bool TppViewportOverlay::eventFilter(QObject* watched, QEvent* event) {
  if (watched != viewport_) return false;
  if (event->type() != QEvent::Paint) return filter_ && filter_(event);
  // The event sent below comes back through this filter; returning false lets the viewport do its
  // own painting instead of recursing.
  if (inside_) return false;
  inside_ = true;
  QCoreApplication::sendEvent(watched, event);
  inside_ = false;
  paint_(viewport_);
  return true;
}
