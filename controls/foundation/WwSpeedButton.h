// The record navigator's button: a graphic button whose glyph comes from an image list by
// index, with the next images for its disabled, pressed and hot looks, an optional caption under
// the glyph, flat or framed, and transparent by default.
#pragma once

#include <memory>

#include "platform/gui/ImgList.h"
#include "platform/gui/WinControl.h"
#include "platform/runtime/Com.h"

// The two colours of a disabled caption, drawn embossed.
class TwwDisabledTextColors : public TPersistent {
  KOVAR_CLASS(TwwDisabledTextColors, TPersistent)

  TColor ShadeColor() const { return shadeColor_; }
  void SetShadeColor(TColor Value) { shadeColor_ = Value; }
  TColor HighlightColor() const { return highlightColor_; }
  void SetHighlightColor(TColor Value) { highlightColor_ = Value; }
  void Assign(TPersistent* Source) override;

  static void Publish(TPublisher<TwwDisabledTextColors>& p);

 private:
  TColor shadeColor_ = 8421504;
  TColor highlightColor_ = clBtnHighlight;
};

// Answers IUnknown through its class without counting references: AddRef 1, Release 0.
class TwwSpeedButton : public TGraphicControl, public IUnknown {
  KOVAR_CLASS(TwwSpeedButton, TGraphicControl)

  explicit TwwSpeedButton(TComponent* AOwner);
  ~TwwSpeedButton() override;

  // -1 draws no glyph; with NumGlyphs, the next images are the disabled, pressed and hot looks.
  Integer ImageIndex() const { return imageIndex_; }
  void SetImageIndex(Integer Value);
  // -1 centres glyph and caption; otherwise both are placed this far from the top-left corner.
  Integer Margin() const { return margin_; }
  void SetMargin(Integer Value);
  Integer NumGlyphs() const { return numGlyphs_; }
  void SetNumGlyphs(Integer Value);
  bool ShowText() const { return showText_; }
  void SetShowText(bool Value);
  Integer Spacing() const { return spacing_; }
  void SetSpacing(Integer Value);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool Value);
  TwwDisabledTextColors* DisabledTextColors() const { return disabledTextColors_.get(); }
  void SetDisabledTextColors(TwwDisabledTextColors* Value) { disabledTextColors_->Assign(Value); }
  // Set by method only.
  bool Flat() const { return flat_; }
  void SetFlat(bool Value);
  TCustomImageList* Images() const { return images_; }
  void SetImages(TCustomImageList* Value);
  bool MouseInside() const { return mouseInside_; }

  HRESULT QueryInterface(const IID& iid, void** object) override;
  Cardinal AddRef() override { return 1; }
  Cardinal Release() override { return 0; }

  static void Publish(TPublisher<TwwSpeedButton>& p);

 protected:
  void Paint() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // The action's image index, when its list's images are this button's.
  void ActionChange(TObject* Sender, bool CheckDefaults) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(CM_MOUSEENTER, CMMouseEnter)
    KOVAR_MESSAGE(CM_MOUSELEAVE, CMMouseLeave)
  KOVAR_END_MESSAGE_MAP
  void CMMouseEnter(TMessage& Message);
  void CMMouseLeave(TMessage& Message);

 private:
  std::unique_ptr<TwwDisabledTextColors> disabledTextColors_;
  TCustomImageList* images_ = nullptr;
  Integer imageIndex_ = -1, margin_ = -1, numGlyphs_ = 1, spacing_ = 4;
  bool showText_ = false, transparent_ = true, flat_ = false, mouseInside_ = false, pressed_ = false;
};

// R with its spare width and height (beyond W and H) halved and taken off each side.
TRect CenterRect(const TRect& R, Integer W, Integer H);
