// TCustomMaskEdit and TMaskEdit: an edit that lays its text into an edit mask of the class
// library's mask language ("mask;save;blank", see platform/runtime/MaskText.h). Typed
// characters fill the mask's places in turn, literals are skipped, Backspace and Delete
// blank places; leaving the edit with a required place empty raises EDBEditError.
#pragma once

#include <vector>

#include "platform/gui/Edit.h"

KOVAR_DECLARE_EXCEPTION(EDBEditError, Exception);

class TCustomMaskEdit : public TCustomEdit {
  KOVAR_CLASS(TCustomMaskEdit, TCustomEdit)

  explicit TCustomMaskEdit(TComponent* AOwner);

  const String& EditMask() const { return editMask_; }
  void SetEditMask(const String& value);
  bool IsMasked() const { return !places_.empty(); }
  // The text as stored: without the literals when the mask says so, blanks as spaces.
  String Text() const;
  void SetText(const String& value);
  // The text as shown, with literals and blank characters.
  const String& EditText() const { return TCustomEdit::Text(); }
  void SetEditText(const String& value);
  // Raises EDBEditError when a required place is blank.
  virtual void ValidateEdit();
  // Whether the character may stand at a display position.
  bool CharAllowed(Integer pos, char ch) const;
  // Asked before a key, paste, cut or clear changes the text; false leaves the text as it is
  // (a data-aware edit answers whether its record can be edited).
  virtual bool EditCanModify() { return true; }
  // Esc in a changed masked edit: the text it had on entry, not modified.
  virtual void Reset();

  static void Publish(TPublisher<TCustomMaskEdit>& p);

 protected:
  void KeyDown(Word& Key, TShiftState Shift) override;
  virtual void ValidateError();
  void DoEnter() override;

  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(WM_CHAR, WMChar)
    KOVAR_MESSAGE(WM_PASTE, WMPaste)
    KOVAR_MESSAGE(WM_CUT, WMCut)
    KOVAR_MESSAGE(WM_CLEAR, WMClear)
    KOVAR_MESSAGE(CM_EXIT, CMExit)
    KOVAR_MESSAGE(CM_WANTSPECIALKEY, CMWantSpecialKey)
  KOVAR_END_MESSAGE_MAP

  void WMChar(TMessage& Message);
  void WMPaste(TMessage& Message);
  void WMCut(TMessage& Message);
  void WMClear(TMessage& Message);
  void CMExit(TMessage& Message);
  void CMWantSpecialKey(TMessage& Message);

 private:
  // ReadOnly and EditCanModify, as every change of the text asks them.
  bool CanChangeText() { return !ReadOnly() && EditCanModify(); }
  struct Place {
    bool literal = false;
    char ch = 0;     // the literal, or the mask character
    int caseDir = 0; // 1 upper, -1 lower
  };
  void Parse();
  void ShowDisplay(const String& display, Integer caret);
  void BlankRange(Integer start, Integer end);
  Integer NextPlace(Integer pos) const;
  Integer PriorPlace(Integer pos) const;

  String editMask_;
  std::vector<Place> places_;
  bool saveLiterals_ = true;
  char blank_ = '_';
  String entryText_;  // the shown text when the edit was entered, for Reset
};

class TMaskEdit : public TCustomMaskEdit {
  KOVAR_CLASS(TMaskEdit, TCustomMaskEdit)
  explicit TMaskEdit(TComponent* AOwner) : TCustomMaskEdit(AOwner) {}
};
