// A layer over a native edit window on which a control draws its own look (a value aligned or
// coloured otherwise than the window would show it, a frame, a see-through mode). The layer
// ignores the pointer and never takes the focus. While it shows the whole look, the window's own
// text and background are drawn invisible, which lets a see-through control show its parent.
//
// While the layer shows the whole look, the window's text and background are drawn invisible, which
// lets a see-through edit show its parent. That layer is one piece every edit-based control of the
// library uses: the control hands it a paint routine and says when it shows and whether it hides
// the window's look; a multi-line window's viewport follows the window's palette again afterwards;
// a button panel the control parents stays above it, and the hidden or given-back colours are set
// again after a change of the window's style, which would otherwise work the palette out from stale
// ones.
#pragma once

#include <functional>

#include <QtCore/QPointer>
#include <QtGui/QPalette>

class QWidget;
class TCanvas;

class TEditLookLayer {
 public:
  using TPaintLook = std::function<void(TCanvas* Canvas)>;

  // Paint draws on the layer's canvas, in the window's client coordinates.
  explicit TEditLookLayer(TPaintLook Paint);
  ~TEditLookLayer();
  TEditLookLayer(const TEditLookLayer&) = delete;
  TEditLookLayer& operator=(const TEditLookLayer&) = delete;

  // Shown: the layer covers Window and repaints (made on first need). WholeLook: the window's
  // own text and background are hidden (and given back once it is false again). A child window
  // of the control (a button) given as KeepAbove stays above the layer.
  void Update(QWidget* Window, bool Shown, bool WholeLook, QWidget* KeepAbove = nullptr);
  // Before the window goes: the layer is its child and must not outlive the control it paints.
  void Release();
  bool WindowLookHidden() const { return windowHidden_; }

 private:
  class TStyleWatch;
  void ApplyWindowLook(QWidget* Window);

  TPaintLook paint_;
  QPointer<QWidget> layer_;
  QPointer<QObject> watch_;
  QPalette windowPalette_;
  QPalette viewportPalette_;
  bool viewportOwnPalette_ = false;
  bool viewportAutoFill_ = true;
  bool windowHidden_ = false;
};
