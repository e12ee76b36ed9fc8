// The picture and the picture-mask edit of DBEdit.h: picture typing, the exit check, window setup.
#include <algorithm>

#include "controls/foundation/ClassNames.h"
#include "controls/foundation/DBEdit.h"
#include "controls/foundation/PictureMaskLines.h"
#include "controls/foundation/PictureValidator.h"
#include "controls/foundation/WindowQueries.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Grids.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/Screen.h"

// --- TwwDBPicture ---------------------------------------------------------------------------

void TwwDBPicture::Publish(TPublisher<TwwDBPicture>& p) {
  p.Property("PictureMaskFromDataSet", &TwwDBPicture::PictureMaskFromDataSet,
             &TwwDBPicture::SetPictureMaskFromDataSet)
      .Default(true);
  p.Property("PictureMask", &TwwDBPicture::PictureMask, &TwwDBPicture::SetPictureMask);
  p.Property("AutoFill", &TwwDBPicture::AutoFill, &TwwDBPicture::SetAutoFill).Default(true);
  p.Property("AllowInvalidExit", &TwwDBPicture::AllowInvalidExit, &TwwDBPicture::SetAllowInvalidExit)
      .Default(false);
}

// Finds a dataset only when the owner is a TwwDBCustomEdit with a data source. Otherwise the
// result is null, and the picture falls back on its own members.
TDataSet* TwwDBPicture::DataSet() const {
  auto* edit = dynamic_cast<TwwDBCustomEdit*>(owner_);
  TDataSource* source = edit ? edit->DataSource() : nullptr;
  return source ? source->DataSet() : nullptr;
}

String TwwDBPicture::FieldName() const {
  auto* edit = dynamic_cast<TwwDBCustomEdit*>(owner_);
  return edit ? edit->DataField() : String();
}

// Decides for the getters and setters below whether the dataset's mask list or this object's
// members apply. All four conditions are needed; without a field name, for example, there is no
// line to look up.
bool TwwDBPicture::UsesDataSetMask() const {
  TDataSet* dataSet = DataSet();
  return fromDataSet_ && dataSet && !FieldName().empty() && GetPictureMasksProp(dataSet);
}

String TwwDBPicture::PictureMask() const {
  if (!UsesDataSetMask()) return mask_;
  bool flag = false, autoFill = true;
  String mask;
  // Asks for the table's own picture as well, which takes precedence over the line and may be
  // stored into it during this read.
  GetFieldPictureMask(DataSet(), FieldName(), true, flag, autoFill, mask);
  return mask;
}

bool TwwDBPicture::AutoFill() const {
  if (!UsesDataSetMask()) return autoFill_;
  bool flag = false, autoFill = true;
  String mask;
  GetFieldPictureMask(DataSet(), FieldName(), true, flag, autoFill, mask);
  // A field without a mask has no switch of its own, so the member's value stands.
  return mask.empty() ? autoFill_ : autoFill;
}

// A mask from the dataset never lets an invalid value leave the edit, whatever the member holds.
bool TwwDBPicture::AllowInvalidExit() const { return UsesDataSetMask() ? false : allowInvalidExit_; }

void TwwDBPicture::SetPictureMask(const String& Value) {
  if (!UsesDataSetMask()) {
    mask_ = Value;
    return;
  }
  if (RefuseMaskForTablePicture(DataSet(), FieldName())) return;
  // Set before the write, because WriteMaskToDataSet takes the new mask from mask_.
  mask_ = Value;
  WriteMaskToDataSet(true, false, false);
}

void TwwDBPicture::SetAutoFill(bool Value) {
  // Kept in the member even when the dataset applies: a field without a mask gets no line, and
  // AutoFill then answers with this value.
  autoFill_ = Value;
  if (UsesDataSetMask()) WriteMaskToDataSet(false, true, false);
}

void TwwDBPicture::SetAllowInvalidExit(bool Value) {
  if (!UsesDataSetMask()) allowInvalidExit_ = Value;
}

void TwwDBPicture::WriteMaskToDataSet(bool MaskChanged, bool AutoFillChanged, bool SecondFlagChanged) {
  TDataSet* dataSet = DataSet();
  if (!dataSet) return;
  // The stored mask is what an unchanged item keeps too, so an unchanged mask is the line's.
  String mask = mask_;
  if (!MaskChanged) {
    bool flag = false, autoFill = true;
    GetFieldPictureMask(dataSet, FieldName(), false, flag, autoFill, mask);
  }
  // An existing line keeps the switches whose change flags are false. A new line takes autoFill_
  // and stores the second switch as "F".
  SetFieldPictureMask(dataSet, FieldName(), mask, SecondFlagChanged, AutoFillChanged, true, false, autoFill_);
  if (owner_ && owner_->ComponentState().Contains(csDesigning) && !owner_->ComponentState().Contains(csWriting))
    NotifyDesignerModified(owner_);
}

// Copies the dataset's settings into the members, so they remain as fallback values if the dataset
// later stops applying.
void TwwDBPicture::RefreshFromDataSet() {
  if (!UsesDataSetMask()) return;
  mask_ = PictureMask();
  autoFill_ = AutoFill();
  allowInvalidExit_ = false;
}

void TwwDBPicture::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TwwDBPicture*>(Source);
  if (!source) {
    TPersistent::Assign(Source);
    return;
  }
  // Read through the getters, so the copy receives the mask in force even when the source takes it
  // from a dataset. Writing the members directly leaves this object's dataset lines unchanged.
  mask_ = source->PictureMask();
  autoFill_ = source->AutoFill();
}

// --- TwwCustomMaskEdit ----------------------------------------------------------------------

TwwCustomMaskEdit::TwwCustomMaskEdit(TComponent* AOwner)
    : TCustomMaskEdit(AOwner),
      picture_(std::make_unique<TwwDBPicture>(this)),
      frame_(std::make_unique<TwwEditFrame>(this)) {}

TwwCustomMaskEdit::~TwwCustomMaskEdit() {
  // The window is destroyed while picture_ and frame_ still exist, because messages sent during
  // its destruction can reach handlers that use them.
  Destroying();
  DestroyHandle();
}

bool TwwCustomMaskEdit::UsesPictureMask() const { return usePictureMask_ && !picture_->PictureMask().empty(); }

void TwwCustomMaskEdit::DoCheckValue(bool Passes) { OnCheckValue.CallIfAssigned(this, Passes); }

// Tests a whole value and reports the result through OnCheckValue, passed or not. An empty text or
// an empty mask passes.
bool TwwCustomMaskEdit::CheckPictureValue(const String& Text) {
  const String mask = picture_->PictureMask();
  bool passes = true;
  if (!Text.empty() && !mask.empty()) {
    TwwPictureValidator validator(mask, picture_->AutoFill());
    // MatchPicture can rewrite the text it is given, so it works on a copy.
    String copy = Text;
    passes = validator.MatchPicture(copy, false) == pmComplete;
  }
  DoCheckValue(passes);
  return passes;
}

void TwwCustomMaskEdit::ApplyPictureToText() {
  TwwPictureValidator validator(picture_->PictureMask(), picture_->AutoFill());
  String text = TCustomEdit::Text();
  // The match result is not examined: the text is set as the validator leaves it, complete or not.
  validator.MatchPicture(text, picture_->AutoFill());
  SetMaskedText(text);
}

// Keeps settingMaskedText_ true exactly while the text is being set, so code run by that change
// can tell where it comes from. The flag is lowered on an exception too, or later changes would
// look like this one.
void TwwCustomMaskEdit::SetMaskedText(const String& Value) {
  settingMaskedText_ = true;
  try {
    TCustomEdit::SetText(Value);
  } catch (...) {
    settingMaskedText_ = false;
    throw;
  }
  settingMaskedText_ = false;
}

// Builds the text the key would produce, with the selection replaced. For "abcd" with "bc"
// selected, X gives "aXd"; the end is limited to the text's length.
String TwwCustomMaskEdit::TextAfterKey(char Key) {
  const String& text = TCustomEdit::Text();
  const auto start = static_cast<size_t>(SelStart());
  const auto end = std::min(text.size(), start + static_cast<size_t>(SelLength()));
  return text.substr(0, start) + String(1, Key) + text.substr(end);
}

// Matches the text as it would be after the key, then either sets that text itself, leaves the key
// to the edit, or refuses it. A Key of 0 means that the inherited handler consumed it.
void TwwCustomMaskEdit::KeyPress(char& Key) {
  TCustomMaskEdit::KeyPress(Key);
  keyHandled_ = false;
  if (Key != 0 && UsesPictureMask()) {
    if (Key == '\b') {
      BeginFieldEdit();
      if (OnCheckValue && !ReadOnly()) {
        // The text the Backspace leaves.
        const String& text = TCustomEdit::Text();
        Integer start = SelStart(), end = start + SelLength();
        // Without a selection Backspace removes the character before the caret: "abc" with the
        // caret at 2 is checked as "ac". The edit does the deletion itself, so Key is left as it
        // is.
        if (start == end && start > 0) --start;
        CheckPictureValue(text.substr(0, static_cast<size_t>(start)) + text.substr(static_cast<size_t>(end)));
      }
      return;
    }
    // Control characters such as Ctrl+C skip the mask. The cast matters where char is signed:
    // characters from 0x80 up would be negative and be skipped as well.
    if (static_cast<unsigned char>(Key) >= 0x20) {
      TwwPictureValidator validator(picture_->PictureMask(), picture_->AutoFill());
      String newText = TextAfterKey(Key);
      const auto oldText = TCustomEdit::Text();
      const auto newLength = static_cast<Integer>(newText.size());
      const auto oldLength = static_cast<Integer>(oldText.size());
      // Past MaxLength the edit's own length limit refuses the key.
      if (MaxLength() > 0 && newLength > MaxLength() && newLength > oldLength) return;
      const Integer selStart = SelStart(), selLength = SelLength();
      const bool wholeSelected = selLength > 0 && selLength == oldLength;
      bool refused = false;
      bool passes = true;
      const TPictureMatch match = validator.MatchPicture(newText, picture_->AutoFill());
      if (match == pmComplete || match == pmIncomplete) {
        BeginFieldEdit();
        // Asked after BeginFieldEdit, so the answer is the one that holds once editing has begun.
        if (!ReadOnly()) {
          // Auto-fill can add more than the typed key. If "12" becomes "123-", the growth is 2 and
          // the caret moves from 2 to 4. Replacing two selected characters with one shrinks the
          // text, and the caret then goes just after the start of the selection.
          const Integer grown = static_cast<Integer>(newText.size()) - oldLength;
          Integer caret;
          if (wholeSelected) caret = static_cast<Integer>(newText.size());
          else if (match == pmIncomplete && selLength == 0) caret = selStart + grown;
          else caret = grown > 0 ? selStart + grown : selStart + 1;
          SetMaskedText(newText);
          // Follows the text, because setting an edit's text moves the caret.
          SetSelStart(caret);
          if (match == pmIncomplete) Perform(EM_SCROLLCARET);
          // The new text already contains the key; passing it on would insert it twice.
          Key = 0;
          keyHandled_ = true;
        }
        passes = match == pmComplete;
      } else if (match == pmError) {
        // A mismatch is refused only when the caret or selection reaches the end of the text. In
        // "abc" a caret at 1 lets the key in, while one at 3 beeps; DoExit checks the value later.
        if (selStart + selLength < oldLength) {
          passes = false;  // typing in the middle: the key goes in
        } else {
          MessageBeep(0);
          Key = 0;
          refused = true;
        }
      }
      if (!refused && !ReadOnly()) DoCheckValue(passes);
    }
  }
  // Enter is below 0x20, so it passes the mask code untouched and is dropped here unless returns
  // are wanted.
  if (Key == '\r' && !wantReturns_) Key = 0;
}

void TwwCustomMaskEdit::KeyDown(Word& Key, TShiftState Shift) {
  TCustomMaskEdit::KeyDown(Key, Shift);
  // A multi-line window (no border, or a combo's limited text rectangle) would break the line
  // on Enter by itself; only one that asks for returns keeps them.
  if (Key == VK_RETURN && HandleAllocated()) {
    const Cardinal style = StyleWord(GWL_STYLE);
    if ((style & ES_MULTILINE) && !(style & ES_WANTRETURN)) Key = 0;
  }
}

void TwwCustomMaskEdit::KeyUp(Word& Key, TShiftState Shift) {
  TCustomMaskEdit::KeyUp(Key, Shift);
  // Delete produces no KeyPress, so the remaining text is checked when the key comes up, after the
  // edit has removed the characters.
  if (Key == VK_DELETE && OnCheckValue) CheckPictureValue(TCustomEdit::Text());
}

void TwwCustomMaskEdit::DoExit() {
  TCustomMaskEdit::DoExit();
  exitRefused_ = false;
  // The order of tests matters: OnCheckValue hears of a modified value even when AllowInvalidExit
  // then lets it leave.
  if (UsesPictureMask() && Modified() && !CheckPictureValue(TCustomEdit::Text()) && !picture_->AllowInvalidExit()) {
    SelectAll();
    SetFocus();
    // Keeps the text marked as changed, so that the next attempt to leave checks it again.
    SetModified(true);
    MessageBeep(0);
    exitRefused_ = true;
  }
}

void TwwCustomMaskEdit::SetWordWrap(bool Value) {
  wordWrap_ = Value;
  RecreateWnd();
}

// The window's style carries it, so a live window is made again.
void TwwCustomMaskEdit::SetWantReturns(bool Value) {
  if (wantReturns_ == Value) return;
  wantReturns_ = Value;
  RecreateWnd();
}

void TwwCustomMaskEdit::SetShowVertScrollBar(bool Value) {
  if (showVertScrollBar_ == Value) return;
  showVertScrollBar_ = Value;
  RecreateWnd();
}

void TwwCustomMaskEdit::CreateParams(TCreateParams& Params) {
  TCustomMaskEdit::CreateParams(Params);
  // Cleared first, so these bits depend on this class's own settings and not on what the inherited
  // code chose.
  Params.Style &= ~(ES_WANTRETURN | ES_AUTOVSCROLL);
  // A borderless edit is multi-line so that its formatting rectangle applies.
  if (BorderStyle() == bsNone || wordWrap_) Params.Style |= ES_MULTILINE;
  // A multi-line edit control wraps its lines only when it does not scroll horizontally.
  if (wordWrap_) Params.Style = (Params.Style & ~ES_AUTOHSCROLL) | ES_AUTOVSCROLL;
  if (wantReturns_) Params.Style |= ES_WANTRETURN;
  if (showVertScrollBar_) Params.Style |= WS_VSCROLL;
}

void TwwCustomMaskEdit::CreateWindowHandleDone() {
  TCustomMaskEdit::CreateWindowHandleDone();
  // The formatting rectangle belongs to the window, so it is set again after each creation.
  SetEditRect();
}

// The first matching container sets the inset of a borderless edit. With a client area of 100 by
// 20 the rectangle starts as 0, 0, 99, 21; in a grid its left and top become 2.
void TwwCustomMaskEdit::SetEditRect() {
  TRect r{0, 0, ClientWidth() - 1, ClientHeight() + 1};
  if (BorderStyle() == bsNone) {
    if (IsInDataInspector(this)) r.Left = r.Top = 1;
    else if (IsInGrid(this)) r.Left = r.Top = 2;
    else if (frame_->Enabled()) frame_->AdjustEditRect(r);
    else r.Left = r.Top = 1;
  }
  // Multi-line edit controls alone act on this message, and it does not repaint them.
  Perform(EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
}

void TwwCustomMaskEdit::WMSize(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  // Runs after the inherited handling, so the rectangle is based on the new size.
  if (HandleAllocated()) SetEditRect();
}

void TwwCustomMaskEdit::CMFontChanged(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  if (HandleAllocated() && !ComponentState().Contains(csLoading)) SetEditRect();
}

void TwwCustomMaskEdit::WMVScroll(TMessage& Message) {
  if (InheritsFromClassName(Parent(), "TwwCustomDBGrid") && CanFocus()) SetFocus();
  KOVAR_INHERITED_MESSAGE(Message);
}
