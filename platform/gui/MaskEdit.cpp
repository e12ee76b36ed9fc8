/*
 * Edits text under a mask one place at a time. Parse turns the mask into places_, and the masked
 * display is laid out with one character per place, so the same index serves both. Keys and edit
 * messages change a copy of the display, which ShowDisplay then shows with the new caret. DoEnter
 * keeps the display for Reset, and CMExit validates before the focus may leave. With no places,
 * the work falls to TCustomEdit.
 */
#include "platform/gui/MaskEdit.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include "platform/gui/Application.h"
#include "platform/gui/Screen.h"
#include "platform/gui/TextCodec.h"
#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/MaskText.h"
#include "platform/runtime/Strings.h"

namespace {

const char* const kMaskEditError = "Invalid input value.  Use escape key to abandon changes";

// Letters of Windows-1252, accented ones included.
bool IsLetter(char c) {
  // A plain char may be negative for accented letters, so the comparisons use the unsigned value.
  const auto u = static_cast<unsigned char>(c);
  if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')) return true;
  // From 0xC0 up the code page holds letters except the multiplication sign (0xD7) and the
  // division sign (0xF7).
  if (u >= 0xC0) return u != 0xD7 && u != 0xF7;
  return u == 0x8A || u == 0x8C || u == 0x8E || u == 0x9A || u == 0x9C || u == 0x9E || u == 0x9F;
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The places ValidateEdit insists on; their lowercase forms, '9' and '#' may stay blank.
bool Required(char m) { return m == 'L' || m == 'A' || m == 'C' || m == '0'; }

}  // namespace

TCustomMaskEdit::TCustomMaskEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}

void TCustomMaskEdit::Publish(TPublisher<TCustomMaskEdit>& p) {
  p.Property("EditMask", &TCustomMaskEdit::EditMask, &TCustomMaskEdit::SetEditMask);
  p.Property("Text", &TCustomMaskEdit::Text, &TCustomMaskEdit::SetText);
}

bool TCustomMaskEdit::CharAllowed(Integer pos, char ch) const {
  if (pos < 0 || pos >= static_cast<Integer>(places_.size())) return false;
  const Place& p = places_[static_cast<size_t>(pos)];
  if (p.literal) return false;
  switch (p.ch) {
    case 'L': case 'l': return IsLetter(ch);
    case 'A': case 'a': return IsLetter(ch) || IsDigit(ch);
    case '0': case '9': return IsDigit(ch);
    case '#': return IsDigit(ch) || ch == '+' || ch == '-';
    // 'C' and 'c' take any character but the control ones.
    default: return static_cast<unsigned char>(ch) >= 0x20;
  }
}

void TCustomMaskEdit::Parse() {
  places_.clear();
  saveLiterals_ = MaskGetMaskSave(editMask_);
  blank_ = MaskGetMaskBlank(editMask_);
  // The mask proper ends at the save field's separator.
  String mask = editMask_;
  {
    // The last two unescaped ';' delimit the save and blank fields when present.
    std::vector<size_t> seps;
    // An escaped character is stepped over, so "\;" never counts as a separator.
    for (size_t i = 0; i < mask.size(); ++i) {
      if (mask[i] == '\\') {
        ++i;
        continue;
      }
      if (mask[i] == ';') seps.push_back(i);
    }
    if (!seps.empty()) {
      // "!99/99/00;1;_" has separators at 9 and 11; the cut at 9 leaves "!99/99/00", which gives
      // eight places.
      const size_t cut = seps.size() >= 2 ? seps[seps.size() - 2] : seps.back();
      mask.resize(cut);
    }
  }
  const TFormatSettings& fs = FormatSettings();
  int caseDir = 0;
  for (size_t i = 0; i < mask.size(); ++i) {
    const char c = mask[i];
    if (c == '!') continue;
    // Must be tested before the lone '<', which would otherwise switch to lower case and leave the
    // '>' to switch to upper.
    if (c == '<' && i + 1 < mask.size() && mask[i + 1] == '>') {
      caseDir = 0;
      ++i;
      continue;
    }
    if (c == '>') {
      caseDir = 1;
      continue;
    }
    if (c == '<') {
      caseDir = -1;
      continue;
    }
    Place p;
    p.caseDir = caseDir;
    if (c == '\\' && i + 1 < mask.size()) {
      p.literal = true;
      p.ch = mask[++i];
    } else if (c == 'L' || c == 'l' || c == 'A' || c == 'a' || c == 'C' || c == 'c' || c == '0' || c == '9' ||
               c == '#') {
      p.ch = c;
    } else {
      p.literal = true;
      // Only unescaped characters are translated: ':' and '/' become the separators of the format
      // settings and '_' a space, while "\/" stays a slash.
      p.ch = c == ':' ? fs.TimeSeparator : c == '/' ? fs.DateSeparator : c == '_' ? ' ' : c;
    }
    places_.push_back(p);
  }
}

void TCustomMaskEdit::SetEditMask(const String& value) {
  // Read before the mask changes, because Text() needs the old places, blank and save flag to take
  // the display apart.
  const String stored = IsMasked() ? Text() : TCustomEdit::Text();
  editMask_ = value;
  Parse();
  SetMaxLength(IsMasked() ? static_cast<Integer>(places_.size()) : 0);
  SetText(stored);
}

String TCustomMaskEdit::Text() const {
  const String& shown = TCustomEdit::Text();
  if (!IsMasked()) return shown;
  String result;
  for (size_t i = 0; i < places_.size() && i < shown.size(); ++i) {
    if (places_[i].literal) {
      if (saveLiterals_) result += shown[i];
      continue;
    }
    // For places 99/99 with blank '_', the display "12/3_" gives "12/3 " when literals are saved,
    // else "123" once trimmed.
    result += shown[i] == blank_ ? ' ' : shown[i];
  }
  // Stored values lose the trailing blanks of optional places.
  if (!saveLiterals_) result = TrimRight(result);
  return result;
}

void TCustomMaskEdit::SetText(const String& value) {
  if (!IsMasked()) {
    TCustomEdit::SetText(value);
    return;
  }
  String laid = FormatMaskText(editMask_, value);
  // Pads or cuts to one character per place, which the indexing of places_ by display position
  // relies on.
  laid.resize(places_.size(), ' ');
  // Blank places show the blank character.
  for (size_t i = 0; i < places_.size(); ++i)
    if (!places_[i].literal && laid[i] == ' ') laid[i] = blank_;
  TCustomEdit::SetText(laid);
}

void TCustomMaskEdit::SetEditText(const String& value) {
  if (!IsMasked()) {
    TCustomEdit::SetText(value);
    return;
  }
  // The value is already in display form, so literals are not inserted but written over whatever
  // stands at their positions.
  String laid = value;
  laid.resize(places_.size(), blank_);
  for (size_t i = 0; i < places_.size(); ++i)
    if (places_[i].literal) laid[i] = places_[i].ch;
  TCustomEdit::SetText(laid);
}

// Returns the first fillable place at or after pos, or the number of places when none is left.
Integer TCustomMaskEdit::NextPlace(Integer pos) const {
  while (pos < static_cast<Integer>(places_.size()) && places_[static_cast<size_t>(pos)].literal) ++pos;
  return pos;
}

// Returns the last fillable place at or before pos, or -1 when there is none.
Integer TCustomMaskEdit::PriorPlace(Integer pos) const {
  while (pos >= 0 && places_[static_cast<size_t>(pos)].literal) --pos;
  return pos;
}

void TCustomMaskEdit::ShowDisplay(const String& display, Integer caret) {
  // An unchanged display only moves the caret, so blanking an already blank place does not count
  // as an edit.
  if (display == TCustomEdit::Text()) SetSelStart(caret);
  else ShowEditedText(display, caret);
}

// Blanks the places from start up to but not including end, keeps the literals, and leaves the
// caret at start. Call it only while masked.
void TCustomMaskEdit::BlankRange(Integer start, Integer end) {
  String display = TCustomEdit::Text();
  for (Integer i = start; i < end && i < static_cast<Integer>(display.size()); ++i)
    if (!places_[static_cast<size_t>(i)].literal) display[static_cast<size_t>(i)] = blank_;
  ShowDisplay(display, start);
}

void TCustomMaskEdit::WMChar(TMessage& Message) {
  if (!IsMasked()) {
    const auto code = static_cast<unsigned char>(Message.CharCode());
    // Printable characters and Backspace change the text; the rest pass on.
    if ((code >= 0x20 || code == '\b') && code != 0x7F && !ReadOnly() && !EditCanModify()) {
      DoKeyPress(Message);
      return;
    }
    TCustomEdit::WMChar(Message);
    return;
  }
  if (DoKeyPress(Message)) return;
  // Read after DoKeyPress, so that whatever character it leaves in Message is the one placed.
  auto ch = static_cast<char>(Message.CharCode());
  if (static_cast<unsigned char>(ch) < 0x20 || !CanChangeText()) return;
  Integer start = SelStart();
  const Integer length = SelLength();
  String display = TCustomEdit::Text();
  // The selection is blanked only in the copy: a character refused below leaves the shown text and
  // the selection as they were.
  if (length > 0) {
    for (Integer i = start; i < start + length; ++i)
      if (!places_[static_cast<size_t>(i)].literal) display[static_cast<size_t>(i)] = blank_;
  }
  // Typing a literal moves over it.
  if (start < static_cast<Integer>(places_.size()) && places_[static_cast<size_t>(start)].literal &&
      places_[static_cast<size_t>(start)].ch == ch) {
    ShowDisplay(display, NextPlace(start + 1));
    return;
  }
  // With places 99/99 and the caret at 2, typing 3 skips the literal, fills place 3 and moves the
  // caret to 4.
  const Integer pos = NextPlace(start);
  if (pos >= static_cast<Integer>(places_.size()) || !CharAllowed(pos, ch)) {
    MessageBeep(0);
    return;
  }
  const Place& p = places_[static_cast<size_t>(pos)];
  if (p.caseDir > 0) ch = AnsiUpperCase(String(1, ch))[0];
  else if (p.caseDir < 0) ch = AnsiLowerCase(String(1, ch))[0];
  display[static_cast<size_t>(pos)] = ch;
  ShowDisplay(display, NextPlace(pos + 1));
}

void TCustomMaskEdit::KeyDown(Word& Key, TShiftState Shift) {
  TCustomEdit::KeyDown(Key, Shift);
  // The inherited call came first, so a Key it has set to 0 is not handled here.
  if (Key == VK_ESCAPE && IsMasked() && Modified()) {
    Reset();
    Key = 0;
    return;
  }
  if (ReadOnly() || (Key != VK_BACK && Key != VK_DELETE)) return;
  if (Key == VK_DELETE && Shift.Contains(ssShift)) return;  // a cut: WM_CUT comes
  if (!EditCanModify()) {
    Key = 0;
    return;
  }
  if (!IsMasked()) return;
  const Integer start = SelStart(), length = SelLength();
  if (length > 0) {
    BlankRange(start, start + length);
  } else if (Key == VK_BACK) {
    // In "12/34" with the caret at 3, this skips the literal at 2 and blanks place 1, giving
    // "1_/34" with the caret at 1.
    const Integer pos = PriorPlace(start - 1);
    if (pos >= 0) BlankRange(pos, pos + 1);
  } else {
    const Integer pos = NextPlace(start);
    if (pos < static_cast<Integer>(places_.size())) {
      BlankRange(pos, pos + 1);
      // Delete keeps the caret where it was, though BlankRange moved it to the blanked place,
      // possibly past a literal.
      SetSelStart(start);
    }
  }
  // Used up even when nothing was blanked: an ordinary deletion would shift the later characters
  // off their places.
  Key = 0;
}

void TCustomMaskEdit::WMPaste(TMessage& Message) {
  if (!CanChangeText()) return;
  if (!IsMasked()) {
    TCustomEdit::WMPaste(Message);
    return;
  }
  // The Qt clipboard needs an application object.
  EnsureQtApplication();
  const String text = detail::QStringToCp1252(QGuiApplication::clipboard()->text());
  // Each character is treated as typed, so "1234" pasted into an empty 99/99 gives "12/34"; a
  // refused one beeps and the rest go on.
  for (char c : text) {
    TMessage m{WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(c)), 0, 0};
    WMChar(m);
  }
}

void TCustomMaskEdit::WMCut(TMessage& Message) {
  if (!CanChangeText()) return;
  if (!IsMasked()) {
    TCustomEdit::WMCut(Message);
    return;
  }
  // The copy must come first, while the selected characters are still shown.
  WMCopy(Message);
  BlankRange(SelStart(), SelStart() + SelLength());
}

void TCustomMaskEdit::WMClear(TMessage& Message) {
  if (!CanChangeText()) return;
  if (!IsMasked()) {
    TCustomEdit::WMClear(Message);
    return;
  }
  BlankRange(SelStart(), SelStart() + SelLength());
}

void TCustomMaskEdit::ValidateError() {
  MessageBeep(0);
  throw EDBEditError(kMaskEditError);
}

void TCustomMaskEdit::ValidateEdit() {
  // An untouched edit passes even with required places blank, so the user can move through an
  // empty field.
  if (!IsMasked() || !Modified()) return;
  const String& shown = TCustomEdit::Text();
  for (size_t i = 0; i < places_.size(); ++i) {
    if (places_[i].literal || !Required(places_[i].ch)) continue;
    const char c = i < shown.size() ? shown[i] : blank_;
    if (c == blank_ || c == ' ') {
      // Puts the caret on the first required place left blank. ValidateError throws here; an
      // override that returned would let the loop go on to the next one.
      SetSelStart(static_cast<Integer>(i));
      ValidateError();
    }
  }
}

void TCustomMaskEdit::Reset() {
  if (!Modified()) return;
  // entryText_ is in display form, literals included, so it goes back through SetEditText and not
  // SetText.
  SetEditText(entryText_);
  SetModified(false);
}

void TCustomMaskEdit::DoEnter() {
  // Taken before the inherited call, so Reset also undoes changes made during it.
  entryText_ = EditText();
  TCustomEdit::DoEnter();
}

// Esc belongs to a changed masked edit (it undoes the entry), not to the form's Cancel button.
void TCustomMaskEdit::CMWantSpecialKey(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  // Set after the inherited handling, so its answer cannot replace this one. Once Reset has
  // cleared Modified, the next Esc is no longer claimed here.
  if (Message.CharCode() == VK_ESCAPE && IsMasked() && Modified()) Message.Result = 1;
}

void TCustomMaskEdit::CMExit(TMessage& Message) {
  try {
    // Validation runs before the inherited exit handling, which is skipped when it throws.
    ValidateEdit();
  } catch (...) {
    // The edit keeps the focus so the user can finish or abandon the entry.
    SetFocus();
    throw;
  }
  KOVAR_INHERITED_MESSAGE(Message);
}
