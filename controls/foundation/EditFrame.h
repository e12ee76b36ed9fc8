// The flat look of the library's edits and combos: a frame of chosen edges drawn instead of
// the window border (one set of edges and style while focused, another while not), the text
// margins and height that go with it, and the see-through mode over the parent. Also the flat
// and transparent look of a control's button. Both are published sub-objects ("Frame",
// "ButtonEffects") that other code finds on any control by name.
#pragma once

#include "platform/runtime/ObjectBase.h"
#include "platform/components/Sets.h"
#include "platform/components/TypInfo.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Geometry.h"

class TCanvas;
class TComponent;
class TControl;
class TWinControl;

KOVAR_ENUM_TYPE(TwwEditFrameEnabledType, efLeftBorder, efTopBorder, efRightBorder, efBottomBorder)
using TwwEditFrameEnabledSet = TSet<TwwEditFrameEnabledType>;
KOVAR_ENUM_TYPE(TwwEditFocusStyle, efsFrameBox, efsFrameSunken, efsFrameRaised, efsFrameEtched, efsFrameBump,
                efsFrameSingle)

// The flat styles draw one-pixel edges.
inline bool IsFlatStyle(TwwEditFocusStyle Style) { return Style == efsFrameBox || Style == efsFrameSingle; }

class TwwEditFrame : public TPersistent {
  KOVAR_CLASS(TwwEditFrame, TPersistent)

  explicit TwwEditFrame(TControl* Control);

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool Value);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool Value);
  Integer AutoSizeHeightAdjust() const { return autoSizeHeightAdjust_; }
  void SetAutoSizeHeightAdjust(Integer Value) { autoSizeHeightAdjust_ = Value; }
  TwwEditFrameEnabledSet FocusBorders() const { return focusBorders_; }
  void SetFocusBorders(TwwEditFrameEnabledSet Value);
  TwwEditFrameEnabledSet NonFocusBorders() const { return nonFocusBorders_; }
  void SetNonFocusBorders(TwwEditFrameEnabledSet Value);
  TwwEditFocusStyle FocusStyle() const { return focusStyle_; }
  void SetFocusStyle(TwwEditFocusStyle Value) { focusStyle_ = Value; }
  TwwEditFocusStyle NonFocusStyle() const { return nonFocusStyle_; }
  void SetNonFocusStyle(TwwEditFocusStyle Value);
  Integer NonFocusTextOffsetX() const { return nonFocusTextOffsetX_; }
  void SetNonFocusTextOffsetX(Integer Value) { nonFocusTextOffsetX_ = Value; }
  Integer NonFocusTextOffsetY() const { return nonFocusTextOffsetY_; }
  void SetNonFocusTextOffsetY(Integer Value) { nonFocusTextOffsetY_ = Value; }
  TColor NonFocusTransparentFontColor() const { return nonFocusTransparentFontColor_; }
  void SetNonFocusTransparentFontColor(TColor Value) { nonFocusTransparentFontColor_ = Value; }

  // The control's window should be see-through: set with Transparent, cleared while the
  // control has the focus.
  bool TransparentWindow() const { return transparentWindow_; }
  void SetTransparentWindow(bool Value) { transparentWindow_ = Value; }
  TWinControl* Control() const { return control_; }

  // Enabled, on a control that does not sit in a grid cell.
  bool IsFrameActive() const;
  void Assign(TPersistent* Source) override;
  // The text origin inside the frame.
  virtual void GetBorderOffsets(Integer& X, Integer& Y, bool Focused) const;
  // The formatting rectangle of the edit while the frame is enabled (focused settings).
  void AdjustEditRect(TRect& Rect) const;
  // The AutoSize height of the control.
  void AdjustHeight();
  // Repaints what lies behind a see-through control: mode 1 its whole client area, any other
  // mode the text area only.
  void PaintParentBackground(Integer Mode);
  void UpdateParentClipping();
  void RefreshFrame();

  static void Publish(TPublisher<TwwEditFrame>& p);

 private:
  void RepaintEdit();
  TWinControl* control_ = nullptr;
  bool enabled_ = false;
  bool transparent_ = false;
  bool transparentWindow_ = false;
  Integer autoSizeHeightAdjust_ = 0;
  TwwEditFrameEnabledSet focusBorders_{efLeftBorder, efTopBorder, efRightBorder, efBottomBorder};
  TwwEditFrameEnabledSet nonFocusBorders_{efBottomBorder};
  TwwEditFocusStyle focusStyle_ = efsFrameBox;
  TwwEditFocusStyle nonFocusStyle_ = efsFrameBox;
  Integer nonFocusTextOffsetX_ = 0;
  Integer nonFocusTextOffsetY_ = 0;
  TColor nonFocusTransparentFontColor_ = clNone;
};

// Draws the frame's edges for the focused or unfocused state on the edit's client area.
void DrawEditFrame(TWinControl* Edit, const TwwEditFrame* Frame, TCanvas* Canvas, bool Focused);

class TwwButtonEffects : public TPersistent {
  KOVAR_CLASS(TwwButtonEffects, TPersistent)

  TwwButtonEffects(TControl* Control, TControl* Button) : control_(Control), button_(Button) {}

  bool Transparent() const { return transparent_; }
  void SetTransparent(bool Value);
  bool Flat() const { return flat_; }
  void SetFlat(bool Value);
  TControl* Control() const { return control_; }
  TControl* Button() const { return button_; }
  // The button's glyph for the current look; nothing here (combo buttons change it).
  virtual void UpdateGlyph() {}

  static void Publish(TPublisher<TwwButtonEffects>& p);

 private:
  void ApplyToButton(bool setTransparent);
  TControl* control_;
  TControl* button_;
  bool transparent_ = false;
  bool flat_ = false;
};

// A control's published "Frame" or "ButtonEffects"; null without one.
TwwEditFrame* GetEditFrameProp(TComponent* Control);
TwwButtonEffects* GetButtonEffectsProp(TComponent* Control);
