// The data grid's in-place editor: the base grid's editor with the current field's picture
// mask applied key by key, multi-line when the grid wraps words, and handing Enter (with
// dgEnterToTab) and Ctrl+Delete to the grid.
#pragma once

#include <memory>

#include "controls/foundation/DBEdit.h"
#include "platform/gui/Grids.h"

class TwwCustomDBGrid;

class TwwInplaceEdit : public TInplaceEdit {
  KOVAR_CLASS(TwwInplaceEdit, TInplaceEdit)

  // Owned by the grid it edits for.
  explicit TwwInplaceEdit(TComponent* AOwner);
  ~TwwInplaceEdit() override;

  TwwDBPicture* Picture() const { return picture_.get(); }
  TwwCustomDBGrid* Grid() const { return grid_; }
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool Value);
  bool UsePictureMask() const { return usePictureMask_; }
  bool HasPictureMask() const;
  // Whether Text is a whole value of the picture (an empty text is); tells OnCheckValue.
  bool ValidateEditText(const String& Text);
  // Asked before a paste, cut or clear changes the text: the grid puts the record into edit
  // mode first, so that the record's refresh does not take the new text back.
  bool EditCanModify() override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWindowHandleDone() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyUp(Word& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  // Reads the current field's picture from the grid's mask source.
  void DoEnter() override;

  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(CM_FONTCHANGED, CMFontChanged)
    KOVAR_MESSAGE(WM_SIZE, WMSize)
  KOVAR_END_MESSAGE_MAP
  void CMFontChanged(TMessage& Message);
  // The editor moves from cell to cell: its text area follows its size.
  void WMSize(TMessage& Message);

 private:
  void SetFormattingRect();
  // Typing Key under the picture; false when the key beeped and was refused.
  void TypeUnderPicture(char& Key);
  void CheckValue(bool Passes);
  TwwCustomDBGrid* grid_;
  std::unique_ptr<TwwDBPicture> picture_;
  bool wordWrap_ = false;
  bool usePictureMask_ = false;
};
