// The record navigator's base: a panel that can let its parent show through, drawing only its
// bevels and border over it.
//
// The transparent panel is a transparent window of the window layer (its backdrop is the parent's
// pixels); invalidating it asks the parent to repaint the area under it once, and the parent's
// repaint, which invalidates its transparent children, then repaints only the panel, so the two
// never keep asking each other. A move repaints it.
#pragma once

#include "platform/gui/Panel.h"

class TwwCustomTransparentPanel : public TCustomPanel {
  KOVAR_CLASS(TwwCustomTransparentPanel, TCustomPanel)

  explicit TwwCustomTransparentPanel(TComponent* AOwner);

  bool Transparent() const { return transparent_; }
  virtual void SetTransparent(bool Value);
  // Transparent, and not being designed.
  virtual bool IsTransparent() const;

  // While transparent, the parent's area under the panel repaints too, and so do the children.
  void Invalidate() override;
  // A transparent panel moved shows what lies under its new place.
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;
  void AlignControls(TControl* AControl, TRect& Rect) override;
  void WndProc(TMessage& Message) override;

 private:
  void PaintFrames();

  bool transparent_ = false;
  // The parent was asked to repaint the area under the panel; its repaint invalidates the panel
  // again, and that invalidation must not ask the parent once more.
  bool parentRepaintAsked_ = false;
};
