// TLabel (a windowless caption, drawn on the parent) and TStaticText (a caption with a
// window and a border). An '&' marks the accelerator that focuses FocusControl.
#pragma once

#include "platform/gui/Edit.h"
#include "platform/gui/WinControl.h"

KOVAR_ENUM_TYPE(TTextLayout, tlTop, tlCenter, tlBottom)
KOVAR_ENUM_TYPE(TStaticBorderStyle, sbsNone, sbsSingle, sbsSunken)

class TCustomLabel : public TGraphicControl {
  KOVAR_CLASS(TCustomLabel, TGraphicControl)

  explicit TCustomLabel(TComponent* AOwner);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment value);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool value);
  TTextLayout Layout() const { return layout_; }
  void SetLayout(TTextLayout value);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool value);
  bool Transparent() const { return !controlStyle_.Contains(csOpaque); }
  void SetTransparent(bool value);
  bool ShowAccelChar() const { return showAccelChar_; }
  void SetShowAccelChar(bool value);
  TWinControl* FocusControl() const { return focusControl_; }
  void SetFocusControl(TWinControl* value);
  // Fits the label to its text (AutoSize does this on every change).
  void AdjustBounds();
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;

  static void Publish(TPublisher<TCustomLabel>& p);

 protected:
  void Paint() override;
  // The DrawText flags for the label's settings.
  UINT TextFlags() const;

  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(CM_TEXTCHANGED, CMTextChanged)
    KOVAR_MESSAGE(CM_FONTCHANGED, CMFontChanged)
    KOVAR_MESSAGE(CM_DIALOGCHAR, CMDialogChar)
  KOVAR_END_MESSAGE_MAP
  void CMTextChanged(TMessage& Message);
  void CMFontChanged(TMessage& Message);
  void CMDialogChar(TMessage& Message);

 private:
  TAlignment alignment_ = taLeftJustify;
  bool autoSize_ = true;
  TTextLayout layout_ = tlTop;
  bool wordWrap_ = false;
  bool showAccelChar_ = true;
  TWinControl* focusControl_ = nullptr;
};

class TLabel : public TCustomLabel {
  KOVAR_CLASS(TLabel, TCustomLabel)
  explicit TLabel(TComponent* AOwner) : TCustomLabel(AOwner) {}
};

class TStaticText : public TCustomControl {
  KOVAR_CLASS(TStaticText, TCustomControl)

  explicit TStaticText(TComponent* AOwner);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment value);
  TStaticBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TStaticBorderStyle value);
  bool ShowAccelChar() const { return showAccelChar_; }
  void SetShowAccelChar(bool value);
  TWinControl* FocusControl() const { return focusControl_; }
  void SetFocusControl(TWinControl* value);
  void Notification(TComponent* AComponent, TOperation Operation) override;

  static void Publish(TPublisher<TStaticText>& p);

 protected:
  void Paint() override;

  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(CM_DIALOGCHAR, CMDialogChar)
  KOVAR_END_MESSAGE_MAP
  void CMDialogChar(TMessage& Message);

 private:
  TAlignment alignment_ = taLeftJustify;
  TStaticBorderStyle borderStyle_ = sbsNone;
  bool showAccelChar_ = true;
  TWinControl* focusControl_ = nullptr;
};

// Whether Key is the accelerator ('&' before it) of Text, ignoring case.
bool IsAccel(Word Key, const String& Text);
