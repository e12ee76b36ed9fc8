// Paints over a scrolling control's viewport after the viewport's own paint: for what the
// control's item drawing cannot reach (a tree's indentation, a tint across an editor's line).
#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

class QEvent;

class TppViewportOverlay : public QObject {
 public:
  using TPaint = std::function<void(QWidget* aViewport)>;
  // Sees the viewport's other events first; true when it took the event.
  using TFilter = std::function<bool(QEvent* aEvent)>;

  explicit TppViewportOverlay(TPaint aPaint, TFilter aFilter = nullptr);

  void Watch(QWidget* aViewport);
  void Unwatch();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TPaint paint_;
  TFilter filter_;
  QPointer<QWidget> viewport_;
  bool inside_ = false;
};
