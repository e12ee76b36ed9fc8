// The grid's in-place editor of DBGridEditor.h: the picture read on focus arrival, picture
// typing, the keys handed to the grid.
#include "controls/foundation/DBGridEditor.h"

#include <algorithm>

#include "controls/foundation/DBGridCore.h"
#include "controls/foundation/DataSetProps.h"
#include "controls/foundation/PictureMaskLines.h"
#include "controls/foundation/PictureValidator.h"
#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/Screen.h"

// Edits a grid cell in a text control whose typing can be held to a picture mask. DoEnter loads
// the selected field's mask into picture_ when focus arrives. KeyPress then lets the base class
// treat a character first and gives what remains to TypeUnderPicture, which updates the control
// and the grid's editText_ together. Results of validation and typing go through CheckValue to the
// grid's OnCheckValue. The mask is switched on in DoEnter after grid_ has been tested, which is
// why code behind HasPictureMask uses grid_ without testing it again.
TwwInplaceEdit::TwwInplaceEdit(TComponent* AOwner)
    : TInplaceEdit(AOwner),
      grid_(dynamic_cast<TwwCustomDBGrid*>(AOwner)),
      picture_(std::make_unique<TwwDBPicture>(nullptr)) {
  if (grid_) wordWrap_ = grid_->Options().Contains(dgWordWrap);
}

TwwInplaceEdit::~TwwInplaceEdit() {
  // The window is destroyed while this class's members still exist, since messages sent during its
  // destruction can arrive at handlers that use them.
  Destroying();
  DestroyHandle();
}

void TwwInplaceEdit::SetWordWrap(bool Value) {
  if (wordWrap_ == Value) return;
  wordWrap_ = Value;
  // Wrapping depends on styles chosen in CreateParams, so wordWrap_ is stored first and the window
  // is then built again.
  RecreateWnd();
}

void TwwInplaceEdit::CreateParams(TCreateParams& Params) {
  TInplaceEdit::CreateParams(Params);
  Params.Style &= ~(ES_AUTOVSCROLL | ES_WANTRETURN);
  // EM_SETRECTNP works on multi-line edit controls, so a borderless editor is made multi-line even
  // without wrapping to get its margins.
  if (BorderStyle() == bsNone || wordWrap_) Params.Style |= ES_MULTILINE;
  // An edit control wraps at its right edge when it has no horizontal auto-scroll; vertical
  // scrolling then keeps the caret's line in view.
  if (wordWrap_) Params.Style = (Params.Style & ~ES_AUTOHSCROLL) | ES_AUTOVSCROLL;
}

void TwwInplaceEdit::CreateWindowHandleDone() {
  TInplaceEdit::CreateWindowHandleDone();
  SetFormattingRect();
}

void TwwInplaceEdit::SetFormattingRect() {
  // Font and size changes can come before the window exists; CreateWindowHandleDone sets the
  // rectangle once it does.
  if (!HandleAllocated()) return;
  const Integer margin = BorderStyle() == bsNone ? 2 : 0;
  // A borderless editor with a client area of 100 by 20 gets {2, 2, 99, 20}.
  TRect r{margin, margin, ClientWidth() - 1, ClientHeight()};
  Perform(EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
}

// The inherited handling goes first because the control works out its text rectangle afresh there,
// which would undo the margins. WMSize keeps the same order.
void TwwInplaceEdit::CMFontChanged(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  SetFormattingRect();
}

void TwwInplaceEdit::WMSize(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  SetFormattingRect();
}

void TwwInplaceEdit::DoEnter() {
  TInplaceEdit::DoEnter();
  if (!grid_) return;
  TDataSet* dataSet = grid_->DataLink()->DataSet();
  TField* field = grid_->SelectedField();
  if (!dataSet || !field) return;
  bool flag = false, autoFill = true;
  String mask;
  GetFieldPictureMask(GetPictureMaskSource(grid_, dataSet), field->FieldName(), true, flag, autoFill, mask);
  usePictureMask_ = flag;
  // Mask and fill setting are replaced together on entry, so a field without a mask does not
  // inherit the one from the previous cell.
  picture_->SetPictureMask(mask);
  picture_->SetAutoFill(autoFill);
  // WriteEditText reads this setting, so text that breaks the picture is held back unless the
  // setting is changed after entry.
  picture_->SetAllowInvalidExit(false);
  ValidateEditText(field->Text());
}

bool TwwInplaceEdit::HasPictureMask() const { return usePictureMask_ && !picture_->PictureMask().empty(); }

void TwwInplaceEdit::CheckValue(bool Passes) {
  if (grid_ && grid_->OnCheckValue) grid_->OnCheckValue(this, Passes);
}

bool TwwInplaceEdit::ValidateEditText(const String& Text) {
  bool valid = true;
  if (!Text.empty() && HasPictureMask()) {
    TwwPictureValidator validator(picture_->PictureMask(), picture_->AutoFill());
    // MatchPicture may rewrite its argument, so it works on a copy. A merely incomplete match
    // counts as invalid here, although typing accepts it.
    String copy = Text;
    valid = validator.MatchPicture(copy, false) == pmComplete;
  }
  CheckValue(valid);
  return valid;
}

void TwwInplaceEdit::KeyDown(Word& Key, TShiftState Shift) {
  if (grid_ && ((Key == VK_RETURN && grid_->KeyOptions().Contains(dgEnterToTab)) ||
                (Key == VK_DELETE && Shift.Contains(ssCtrl)))) {
    // The focus moves to the grid before the grid acts on the key, and Key is cleared so that the
    // base class does not act on it again.
    if (grid_->CanFocus()) grid_->SetFocus();
    grid_->KeyDown(Key, Shift);
    Key = 0;
    Invalidate();
  }
  TInplaceEdit::KeyDown(Key, Shift);
}

void TwwInplaceEdit::KeyUp(Word& Key, TShiftState Shift) {
  if (Key == VK_RETURN && grid_ && grid_->KeyOptions().Contains(dgEnterToTab)) Key = VK_TAB;
  TInplaceEdit::KeyUp(Key, Shift);
  // By key-up the control has already removed the text, so what is checked is the result of the
  // deletion.
  if (Key == VK_DELETE && grid_ && grid_->OnCheckValue) ValidateEditText(TCustomEdit::Text());
}

void TwwInplaceEdit::KeyPress(char& Key) {
  if (Key == '\r' && grid_ && grid_->KeyOptions().Contains(dgEnterToTab)) Key = '\t';
  // Tab moved between cells as a key; as a character it has nothing to type.
  if (Key == '\t') {
    Key = 0;
    return;
  }
  TInplaceEdit::KeyPress(Key);
  if (Key == 0 || !HasPictureMask()) return;
  if (Key == '\b') {
    if (grid_->OnCheckValue) {
      const String& text = TCustomEdit::Text();
      // The control has not applied the backspace yet, so the remaining text is worked out here.
      // With "abcd", the caret at 2 and no selection, start becomes 1 and "acd" is checked.
      Integer start = SelStart(), end = start + SelLength();
      if (start == end && start > 0) --start;
      ValidateEditText(text.substr(0, static_cast<size_t>(start)) + text.substr(static_cast<size_t>(end)));
    }
    return;
  }
  // The cast keeps characters above 0x7F from turning negative where char is signed and being
  // taken for control codes.
  if (static_cast<unsigned char>(Key) >= 0x20) TypeUnderPicture(Key);
}

void TwwInplaceEdit::TypeUnderPicture(char& Key) {
  const String oldText = TCustomEdit::Text();
  const Integer oldLength = static_cast<Integer>(oldText.size());
  const Integer selStart = std::min(SelStart(), oldLength);
  const Integer selEnd = std::min(oldLength, selStart + SelLength());
  String text = oldText.substr(0, static_cast<size_t>(selStart)) + String(1, Key) +
                oldText.substr(static_cast<size_t>(selEnd));
  const Integer newLength = static_cast<Integer>(text.size());
  // Past MaxLength the edit's own length limit refuses the key.
  if (MaxLength() > 0 && newLength > MaxLength() && newLength > oldLength) return;
  TwwPictureValidator validator(picture_->PictureMask(), picture_->AutoFill());
  const TPictureMatch match = validator.MatchPicture(text, picture_->AutoFill());
  const bool wholeSelected = selEnd - selStart == oldLength && oldLength > 0;
  bool passes = true;
  if (match == pmComplete || match == pmIncomplete) {
    // The validator may have added literals, so the caret moves by the whole growth: if "12" with
    // the caret at 2 becomes "123-" on typing 3, grown is 2 and the caret lands at 4. When a
    // replaced selection leaves no growth, a complete match moves it one place.
    const Integer grown = static_cast<Integer>(text.size()) - oldLength;
    Integer caret;
    if (wholeSelected) caret = static_cast<Integer>(text.size());
    else if (grown > 0) caret = selStart + grown;
    else caret = match == pmComplete ? selStart + 1 : selStart;
    SetText(text);
    // WriteEditText takes its text from editText_, so the grid's copy has to follow the control's.
    grid_->editText_ = text;
    SetSelStart(caret);
    SetSelLength(0);
    // The new text already contains the character; leaving Key set would type it twice.
    Key = 0;
    passes = match == pmComplete;
  } else if (match == pmError) {
    // At the end of the text, a key that cannot match is refused and OnCheckValue is not told,
    // since the text has not changed.
    if (selEnd >= oldLength) {
      Key = 0;
      MessageBeep(0);
      return;
    }
    passes = false;  // typing in the middle: the control takes the key
  }
  CheckValue(passes);
}

bool TwwInplaceEdit::EditCanModify() { return !grid_ || grid_->CanEditModify(); }
