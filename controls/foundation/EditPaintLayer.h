// A layer over a native edit window on which a control draws its own look. The edit window
// paints its text itself, so a control that shows something else (an aligned value, a frame, a
// see-through face) draws it on a child widget raised over the window that ignores the pointer.
// While the layer shows the whole look, the window's own text and background are drawn
// invisible, which lets a see-through control show its parent.
#pragma once

#include <functional>

#include <QtCore/QPointer>
#include <QtGui/QPalette>

class QWidget;
class TCanvas;

class TEditPaintLayer {
 public:
  using TPaint = std::function<void(TCanvas* Canvas)>;

  explicit TEditPaintLayer(TPaint Paint) : paint_(std::move(Paint)) {}
  ~TEditPaintLayer();
  TEditPaintLayer(const TEditPaintLayer&) = delete;
  TEditPaintLayer& operator=(const TEditPaintLayer&) = delete;

  // Shows the layer over Window (made on first need) when Shown, else hides it; the window's
  // own look is hidden while WholeLook and given back after.
  void Update(QWidget* Window, bool Shown, bool WholeLook);
  // Before the window goes: the layer goes first (its painting reaches the control).
  void Release();

 private:
  TPaint paint_;
  QPointer<QWidget> layer_;
  QPalette windowPalette_;
  QPalette viewportPalette_;
  bool viewportOwnPalette_ = false;
  bool viewportAutoFill_ = true;
  bool windowHidden_ = false;
};
