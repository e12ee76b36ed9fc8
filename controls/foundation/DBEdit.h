// The library's edit: a mask edit that enforces a picture mask key by key and again when the
// user leaves (TwwCustomMaskEdit), bound to a dataset field (TwwDBCustomEdit: completes dates
// and times with the space key, hands navigation keys to a parent grid, paints its value itself
// when not being edited), and the published TwwDBEdit. The combos and pickers descend from
// TwwDBCustomEdit, so its virtual operations are their hooks.
//
// The library's edit is the window layer's mask edit with a picture checked key by key, a frame
// object (controls/foundation/EditFrame.h) and a field data link; its virtual operations are the
// hooks of the combos and pickers built on it. Its own read-only state is the link's; the edit
// window stays read-only until the field can be edited (an unbound edit becomes editable when it is
// loaded or typed into). Keys it hands to a parent grid reach the grid's own key handlers, so the
// grid behaves as if it had the key. The edit window is a native text editor, so the edit draws its
// own look (aligned values while not being edited, the frame, the see-through mode) on a layer over
// that window that ignores the pointer.
#pragma once

#include <array>
#include <memory>

#include "controls/foundation/EditFrame.h"
#include "controls/foundation/EditLookLayer.h"
#include "platform/data/DataLink.h"
#include "platform/gui/MaskEdit.h"
#include "platform/runtime/Variant.h"

class TCustomMaskEdit;
class TDataSource;
class TField;
class TwwCustomMaskEdit;

using TwwValidateEvent = TMethodRef<void(TObject* Sender, bool PassesPictureTest)>;

KOVAR_ENUM_TYPE(TwwEditDataType, wwDefault, wwEdtDate, wwEdtTime, wwEdtDateTime)

// A picture mask and its options. While the bound dataset keeps the field's mask in its
// PictureMasks list (UsesDataSetMask), reads come from that line and writes go to it.
class TwwDBPicture : public TPersistent {
  KOVAR_CLASS(TwwDBPicture, TPersistent)

  explicit TwwDBPicture(TwwCustomMaskEdit* Owner) : owner_(Owner) {}

  bool PictureMaskFromDataSet() const { return fromDataSet_; }
  void SetPictureMaskFromDataSet(bool Value) { fromDataSet_ = Value; }
  String PictureMask() const;
  void SetPictureMask(const String& Value);
  bool AutoFill() const;
  void SetAutoFill(bool Value);
  bool AllowInvalidExit() const;
  void SetAllowInvalidExit(bool Value);

  bool UsesDataSetMask() const;
  // Rewrites the field's line; items not marked changed keep the line's values.
  void WriteMaskToDataSet(bool MaskChanged, bool AutoFillChanged, bool SecondFlagChanged);
  // Takes the dataset's line into the stored values.
  void RefreshFromDataSet();
  void Assign(TPersistent* Source) override;
  // The stored values, whatever the dataset says.
  const String& StoredMask() const { return mask_; }
  bool StoredAutoFill() const { return autoFill_; }

  static void Publish(TPublisher<TwwDBPicture>& p);

 private:
  TDataSet* DataSet() const;
  String FieldName() const;
  TwwCustomMaskEdit* owner_;
  bool fromDataSet_ = true;
  String mask_;
  bool autoFill_ = true;
  bool allowInvalidExit_ = false;
};

class TwwCustomMaskEdit : public TCustomMaskEdit {
  KOVAR_CLASS(TwwCustomMaskEdit, TCustomMaskEdit)

  explicit TwwCustomMaskEdit(TComponent* AOwner);
  ~TwwCustomMaskEdit() override;

  TwwDBPicture* Picture() const { return picture_.get(); }
  TwwEditFrame* Frame() const { return frame_.get(); }
  void SetFrame(TwwEditFrame* Value) { frame_->Assign(Value); }
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool Value);
  bool WantReturns() const { return wantReturns_; }
  void SetWantReturns(bool Value);
  bool ShowVertScrollBar() const { return showVertScrollBar_; }
  void SetShowVertScrollBar(bool Value);
  bool UsePictureMask() const { return usePictureMask_; }
  void SetUsePictureMask(bool Value) { usePictureMask_ = Value; }
  TwwValidateEvent OnCheckValue;

  bool KeyHandled() const { return keyHandled_; }
  bool ExitRefused() const { return exitRefused_; }

  // UsePictureMask and a picture to use.
  bool UsesPictureMask() const;
  // True for an empty text or mask, else whether the text completes the picture; tells
  // OnCheckValue either way.
  bool CheckPictureValue(const String& Text);
  // The whole text run through the picture (auto-fill as configured), whatever the result.
  void ApplyPictureToText();

  // The virtual operations, in slot order.
  virtual bool IsOwnerDrawn() { return false; }
  virtual void SetEditRect();
  virtual void DoCheckValue(bool Passes);
  // The field edit this edit's changes start; nothing without a field.
  virtual void BeginFieldEdit() {}
  virtual Integer GetButtonWidth() { return 0; }
  virtual Integer GetButtonLeft() { return ClientWidth() - 1; }
  // A child window (a button) that the look layer, drawn over the edit window, must not cover.
  virtual QWidget* WindowAboveLook() { return nullptr; }

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWindowHandleDone() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void KeyUp(Word& Key, TShiftState Shift) override;
  void DoExit() override;
  // The text with the key in place of the selection.
  String TextAfterKey(char Key);

  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(WM_SIZE, WMSize)
    KOVAR_MESSAGE(CM_FONTCHANGED, CMFontChanged)
    KOVAR_MESSAGE(WM_VSCROLL, WMVScroll)
  KOVAR_END_MESSAGE_MAP
  void WMSize(TMessage& Message);
  void CMFontChanged(TMessage& Message);
  void WMVScroll(TMessage& Message);

  // Sets the text as the picture typing does: a user's change of the text.
  void SetMaskedText(const String& Value);

  bool keyHandled_ = false;
  bool settingMaskedText_ = false;
  bool exitRefused_ = false;

 private:
  std::unique_ptr<TwwDBPicture> picture_;
  std::unique_ptr<TwwEditFrame> frame_;
  bool wordWrap_ = false;
  bool wantReturns_ = false;
  bool showVertScrollBar_ = false;
  bool usePictureMask_ = false;
};

class TwwDBCustomEdit : public TwwCustomMaskEdit {
  KOVAR_CLASS(TwwDBCustomEdit, TwwCustomMaskEdit)

  explicit TwwDBCustomEdit(TComponent* AOwner);
  ~TwwDBCustomEdit() override;

  TDataSource* DataSource() const;
  void SetDataSource(TDataSource* Value);
  const String& DataField() const;
  void SetDataField(const String& Value);
  // The link's read-only state (the published ReadOnly).
  bool DataReadOnly() const;
  void SetDataReadOnly(bool Value);
  TField* Field() const;
  TFieldDataLink* DataLink() const { return dataLink_.get(); }

  // Reading takes the dataset's line while it applies; assigning copies the picture.
  TwwDBPicture* Picture();
  void SetPicture(TwwDBPicture* Value);

  bool AutoFillDate() const { return autoFillDate_; }
  void SetAutoFillDate(bool Value) { autoFillDate_ = Value; }
  TwwEditDataType UnboundDataType() const { return unboundDataType_; }
  void SetUnboundDataType(TwwEditDataType Value) { unboundDataType_ = Value; }
  TAlignment UnboundAlignment() const { return unboundAlignment_; }
  void SetUnboundAlignment(TAlignment Value);
  // [0] 0, [1] the combo's closing-up flag, [2] the button toggles the list, [3] keep
  // Enter and Escape from the parent.
  std::array<Variant, 4>& ExtensionFlags() { return extensionFlags_; }
  const String& SavedText() const { return savedText_; }
  bool Entered() const { return entered_; }

  void MarkModified(bool Value);
  // Asks the link to write the record; a failure selects the text, keeps the focus and the
  // modified state, and is passed on.
  void UpdateRecord();
  // The alignment the text is painted with: the field's, or UnboundAlignment.
  TAlignment EffectiveAlignment() const;
  // The edit's kind of date or time: the field's type, or UnboundDataType.
  TwwEditDataType EditDataType() const;

  bool EditCanModify() override;
  void Reset() override;
  // The caret before the first character (or the whole text selected), and after the last.
  bool CaretAtStart();
  bool CaretAtEnd();

  // The virtual operations, in slot order after the mask edit's.
  virtual bool HasCaret() { return true; }
  virtual void GetTextRect(TRect& Rect);
  virtual void GetValueToStore(String& Text) { Text = TCustomEdit::Text(); }
  virtual void DrawEditText(TCanvas* Canvas, const TRect& Rect, const String& Text, Integer X, Integer Y);
  virtual bool GetShowButton() { return false; }
  virtual void SetShowButton(bool) {}
  virtual void DrawFrame(TCanvas* Canvas);
  virtual void RaiseMaskValidationError(TField* Field);
  virtual bool MapStoredToDisplay(const String& Stored, String& Display);

  void BeginFieldEdit() override;
  void SetEditRect() override;

  // The frame is Transparent and active, outside a designed form.
  bool IsEditTransparent();
  // Picture is written unless its mask comes from the dataset and is empty there.
  bool IsPictureStored() const;
  // Whether the edit paints itself now rather than letting the edit window do it.
  bool PaintsItself();
  void Invalidate() override;

  static void Publish(TPublisher<TwwDBCustomEdit>& p);

 protected:
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void CreateParams(TCreateParams& Params) override;
  void CreateWindowHandleDone() override;
  void KeyPress(char& Key) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void DoEnter() override;
  void Change() override;
  void SetFocused(bool Value);
  // Completes the date or time at the caret for a blank; true when it took the key.
  bool CompleteDateTimeText(char& Key);
  void ResetFieldMaxLength();
  void DestroyWnd() override;

  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(CM_ENTER, CMEnter)
    KOVAR_MESSAGE(CM_EXIT, CMExit)
    KOVAR_MESSAGE(CM_GETDATALINK, CMGetDataLink)
    KOVAR_MESSAGE(CN_KEYDOWN, CNKeyDown)
    KOVAR_MESSAGE(WM_CUT, WMCut)
    KOVAR_MESSAGE(WM_CLEAR, WMClear)
    KOVAR_MESSAGE(WM_PASTE, WMPaste)
    KOVAR_MESSAGE(WM_SETFOCUS, WMSetFocus)
    KOVAR_MESSAGE(WM_VSCROLL, WMVScroll)
    KOVAR_MESSAGE(CM_TEXTCHANGED, CMTextChanged)
    KOVAR_MESSAGE(CM_ENABLEDCHANGED, CMEnabledChanged)
  KOVAR_END_MESSAGE_MAP
  void CMTextChanged(TMessage& Message);
  void CMEnabledChanged(TMessage& Message);
  void CMEnter(TMessage& Message);
  void CMExit(TMessage& Message);
  void CMGetDataLink(TMessage& Message);
  void CNKeyDown(TMessage& Message);
  void WMCut(TMessage& Message);
  void WMClear(TMessage& Message);
  void WMPaste(TMessage& Message);
  void WMSetFocus(TMessage& Message);
  void WMVScroll(TMessage& Message);

 private:
  void DataChange(TObject* Sender);
  void EditingChange(TObject* Sender);
  void UpdateData(TObject* Sender);
  void GridKeyDown(TWinControl* Grid, Word& Key, TShiftState Shift);
  // The layer over the edit window: the self-painted look, or the frame over the window's own.
  void PaintLayer(TCanvas* Canvas);
  void PaintSelf(TCanvas* Canvas);
  void UpdatePaintLayer();
  TEditLookLayer lookLayer_{[this](TCanvas* Canvas) { PaintLayer(Canvas); }};

  std::unique_ptr<TFieldDataLink> dataLink_;
  TAlignment fieldAlignment_ = taLeftJustify;
  bool entered_ = false;
  String savedText_;
  bool autoFillDate_ = true;
  TwwEditDataType unboundDataType_ = wwDefault;
  TAlignment unboundAlignment_ = taLeftJustify;
  std::array<Variant, 4> extensionFlags_;
};

class TwwDBEdit : public TwwDBCustomEdit {
  KOVAR_CLASS(TwwDBEdit, TwwDBCustomEdit)
  explicit TwwDBEdit(TComponent* AOwner) : TwwDBCustomEdit(AOwner) {}
  static void Publish(TPublisher<TwwDBEdit>& p);
};
