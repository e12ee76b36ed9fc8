// The combo edit: a mask edit with a small button at its right edge, in a panel of its own.
// The button clicks from the mouse or from ClickKey (Alt+Down); DirectInput false leaves the
// text to the button alone. The button's glyph is of a kind: the edit's own default picture,
// the drop-down arrow, the ellipsis, or one the program gives it.
//
// The combo edit keeps its button in a panel window, a child of the edit; neither has a component
// owner, so a form never writes them, and the edit frees them as its children. The edit stays
// single-line: the window layer's single-line edit keeps to its formatting rectangle, and a
// multi-line one would wrap a long name. Its client area starts inside the border its window draws,
// so the panel, placed in client coordinates, stands within the border. Its read-only flag is its
// own; the window is read-only while that flag is set or DirectInput is off, and the mask edit,
// which types characters itself, asks the window's state. A new button width lays the panel out at
// once rather than recreating the window.
#pragma once

#include "controls/foundation/EditButton.h"
#include "platform/components/Alignment.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/MaskEdit.h"

KOVAR_ENUM_TYPE(TGlyphKind, gkCustom, gkDefault, gkDropDown, gkEllipsis)
KOVAR_DECLARE_EXCEPTION(EComboEditError, Exception);

// The natural width of the button panel.
constexpr Integer DefEditBtnWidth = 21;

class TCustomComboEdit : public TCustomMaskEdit {
  KOVAR_CLASS(TCustomComboEdit, TCustomMaskEdit)

  explicit TCustomComboEdit(TComponent* AOwner);
  ~TCustomComboEdit() override;

  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment Value);
  bool AlwaysEnable() const { return alwaysEnable_; }
  void SetAlwaysEnable(bool Value) { alwaysEnable_ = Value; }
  String ButtonHint() const;
  void SetButtonHint(const String& Value);
  Integer ButtonWidth() const;
  void SetButtonWidth(Integer Value);
  TShortCut ClickKey() const { return clickKey_; }
  void SetClickKey(TShortCut Value) { clickKey_ = Value; }
  bool DirectInput() const { return directInput_; }
  void SetDirectInput(bool Value);
  TBitmap* Glyph() const;
  void SetGlyph(TBitmap* Value);
  TGlyphKind GlyphKind() const { return glyphKind_; }
  void SetGlyphKind(TGlyphKind Value);
  Integer NumGlyphs() const;
  void SetNumGlyphs(Integer Value);
  // The edit's own read-only flag; the window is read-only while it is set or DirectInput is off.
  bool ReadOnly() const override { return readOnly_; }
  void SetReadOnly(bool Value) override;
  bool EditCanModify() override;

  TEditButton* Button() const { return button_; }
  TWinControl* ButtonPanel() const { return panel_; }
  // The button's click: ButtonClick, unless the edit is read-only without AlwaysEnable.
  void EditButtonClick(TObject* Sender = nullptr);
  // What WM_SIZE keeps the height at: the smaller text height of the system font and the
  // edit's font, with the border and one pixel.
  Integer GetMinHeight();

  // The client area starts inside the border the window draws, so the button panel, placed in
  // client coordinates, stands within the border.
  TPoint ClientOffset() const override;

  TNotifyEvent OnButtonClick;

  static void Publish(TPublisher<TCustomComboEdit>& p);

 protected:
  // The picture of gkDefault and its glyph count; none here.
  virtual TBitmap* GetDefaultBitmap(Integer& DefNumGlyphs);
  virtual void ButtonClick();
  void RecreateGlyph();
  void UpdateBtnBounds();
  void SetEditRect();
  // Whether ButtonWidth differs from the width the glyph kind gives of itself.
  bool IsButtonWidthStored() const;
  bool IsGlyphStored() const { return glyphKind_ == gkCustom; }

  void CreateParams(TCreateParams& Params) override;
  void CreateWindowHandleDone() override;
  // A window made while the form was being read skipped its sizes: laid out now.
  void Loaded() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;

  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(WM_SIZE, WMSize)
    KOVAR_MESSAGE(WM_PASTE, WMPaste)
    KOVAR_MESSAGE(WM_CUT, WMCut)
    KOVAR_MESSAGE(CM_ENTER, CMEnter)
    KOVAR_MESSAGE(WM_SETFOCUS, WMSetFocus)
    KOVAR_MESSAGE(CM_ENABLEDCHANGED, CMEnabledChanged)
    KOVAR_MESSAGE(CM_CTL3DCHANGED, CMCtl3DChanged)
    KOVAR_MESSAGE(CM_FONTCHANGED, CMFontChanged)
  KOVAR_END_MESSAGE_MAP
  void WMSize(TMessage& Message);
  void WMPaste(TMessage& Message);
  void WMCut(TMessage& Message);
  void CMEnter(TMessage& Message);
  void WMSetFocus(TMessage& Message);
  void CMEnabledChanged(TMessage& Message);
  void CMCtl3DChanged(TMessage& Message);
  void CMFontChanged(TMessage& Message);

  Integer defNumGlyphs_ = 1;

 private:
  // Shown caret: 1 pixel wide, 2 for a bold font.
  void SetShowCaret();
  void UpdateDisabledTextColor();

  TWinControl* panel_ = nullptr;
  TEditButton* button_ = nullptr;
  TAlignment alignment_ = taLeftJustify;
  bool alwaysEnable_ = false;
  TShortCut clickKey_;
  bool directInput_ = true;
  bool readOnly_ = false;
  TGlyphKind glyphKind_ = gkCustom;
};
