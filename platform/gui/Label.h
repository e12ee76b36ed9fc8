// TLabel (a windowless caption, drawn on the parent) and TStaticText (a caption with a
// window and a border). An '&' marks the accelerator that focuses FocusControl.
#pragma once

#include "platform/gui/AccelCaption.h"
#include "platform/gui/Edit.h"
#include "platform/gui/WinControl.h"

KOVAR_ENUM_TYPE(TTextLayout, tlTop, tlCenter, tlBottom)
KOVAR_ENUM_TYPE(TStaticBorderStyle, sbsNone, sbsSingle, sbsSunken)

class TCustomLabel : public detail::TAccelCaption<TGraphicControl> {
  KOVAR_CLASS(TCustomLabel, TGraphicControl)

  explicit TCustomLabel(TComponent* AOwner);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool value);
  TTextLayout Layout() const { return layout_; }
  void SetLayout(TTextLayout value);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool value);
  bool Transparent() const { return !controlStyle_.Contains(csOpaque); }
  void SetTransparent(bool value);
  // Fits the label to its text (AutoSize does this on every change).
  void AdjustBounds();
  void Loaded() override;

  static void Publish(TPublisher<TCustomLabel>& p);

 protected:
  void Paint() override;
  // The DrawText flags for the label's settings.
  UINT TextFlags() const;
  void AccelDisplayChanged() override;

  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(CM_TEXTCHANGED, CMTextChanged)
    KOVAR_MESSAGE(CM_FONTCHANGED, CMFontChanged)
    KOVAR_MESSAGE(CM_DIALOGCHAR, CMDialogChar)
  KOVAR_END_MESSAGE_MAP
  void CMTextChanged(TMessage& Message);
  void CMFontChanged(TMessage& Message);

 private:
  bool autoSize_ = true;
  TTextLayout layout_ = tlTop;
  bool wordWrap_ = false;
};

class TLabel : public TCustomLabel {
  KOVAR_CLASS(TLabel, TCustomLabel)
  explicit TLabel(TComponent* AOwner) : TCustomLabel(AOwner) {}
};

class TStaticText : public detail::TAccelCaption<TCustomControl> {
  KOVAR_CLASS(TStaticText, TCustomControl)

  explicit TStaticText(TComponent* AOwner);
  TStaticBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TStaticBorderStyle value);

  static void Publish(TPublisher<TStaticText>& p);

 protected:
  void Paint() override;

  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(CM_DIALOGCHAR, CMDialogChar)
  KOVAR_END_MESSAGE_MAP

 private:
  TStaticBorderStyle borderStyle_ = sbsNone;
};
