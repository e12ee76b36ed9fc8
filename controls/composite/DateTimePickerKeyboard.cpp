// The date-time picker's keyboard (DateTimePickerKeyboard.h): KeyDown, KeyPress, the keys it
// takes before the form's dialog keys, the keys sent on to the open calendar and the keys a grid
// takes back.
#include "controls/composite/DateTimePickerKeyboard.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "controls/foundation/DateScanners.h"
#include "controls/foundation/WindowQueries.h"
#include "platform/components/TypInfo.h"
#include "platform/data/Fields.h"
#include "platform/gui/Grids.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/Screen.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/FormatSettings.h"

namespace {

bool PickerKeyIsLetter(Word Key) { return (Key >= 'A' && Key <= 'Z') || Key > 128; }
bool PickerKeyIsDigit(Word Key) { return Key >= '0' && Key <= '9'; }

// The keys that start an entry in an empty picker: they change the value or move into it.
bool PickerKeyStartsEntry(Word Key) {
  return Key == VK_BACK || Key == VK_SPACE || Key == VK_RIGHT || Key == VK_DELETE || (Key >= 48 && Key <= 111) ||
         Key > 145;
}

bool PickerKeyNavigates(Word Key) { return Key == VK_UP || Key == VK_DOWN || Key == VK_HOME || Key == VK_END; }

String PickerKeyLower(String Text) {
  for (char& c : Text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return Text;
}

char PickerKeyUpper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

bool PickerTokenIsNumber(const String& Token) {
  // The tokens are expected in lower case, as CurrentSection gives them. "yyyy" is left out
  // because TypeYearDigit collects its four digits in another way.
  static const char* const numbers[] = {"dd", "d", "mm", "m", "hh", "h", "nn", "n", "ss", "s", "yy"};
  return std::any_of(std::begin(numbers), std::end(numbers), [&](const char* t) { return Token == t; });
}

bool PickerTokenIsAmPm(const String& Token) { return Token == "ampm" || Token == "am/pm" || Token == "a/p"; }

bool PickerTokenIsWeekdayName(const String& Token) { return Token == "ddd" || Token == "dddd"; }

Integer PickerNextLeapYear(Integer Year) {
  // The result lies after Year even when Year is a leap year: 2024 gives 2028, 2023 gives 2024,
  // and 1896 skips 1900 and gives 1904.
  Integer next = ((Year + 4) / 4) * 4;
  if (!IsLeapYear(static_cast<Word>(next))) next += 4;
  return next;
}

Integer PickerDaysIn(Integer Year, Integer Month) {
  // A year or month out of range counts as 31 days, so a year still being typed does not shorten
  // the day and DaysInAMonth gets valid arguments.
  if (Year < 1 || Year > 9999 || Month < 1 || Month > 12) return 31;
  return DaysInAMonth(static_cast<Word>(Year), static_cast<Word>(Month));
}

// The digit at `at` of the text; 0 where there is none.
Integer PickerDigitAt(const String& text, Integer at) {
  return at >= 0 && at < static_cast<Integer>(text.size()) && std::isdigit(static_cast<unsigned char>(text[at]))
             ? text[at] - '0'
             : 0;
}

// The text from `from` on; empty past its end.
String PickerTextFrom(const String& text, Integer from) {
  return from < static_cast<Integer>(text.size()) ? text.substr(static_cast<size_t>(from)) : String();
}

// Exposes a control's key-press hook, so a grid can see a character before the picker in it.
struct PickerGridKeyPressAccess : TWinControl {
  using TWinControl::KeyPress;
};

}  // namespace

// --- the picker's hooks ----------------------------------------------------------------------

void TwwDBCustomDateTimePicker::KeyDown(Word& Key, TShiftState Shift) { TDateTimePickerKeyboard(*this).KeyDown(Key, Shift); }

// The helper lives for a single call, so parts_, min_ and max_ are filled anew for a key that
// needs them. What has to last from one key to the next, such as currentSection_, digitsPending_
// and candidateValue_, is kept in the picker.
void TwwDBCustomDateTimePicker::KeyPress(char& Key) { TDateTimePickerKeyboard(*this).KeyPress(Key); }

void TwwDBCustomDateTimePicker::CNKeyDown(TMessage& Message) {
  if (TDateTimePickerKeyboard(*this).CNKeyDown(Message)) return;
  KOVAR_INHERITED_MESSAGE(Message);
}

bool TwwDBCustomDateTimePicker::CalendarKeyDown(TMessage& Message) {
  return TDateTimePickerKeyboard(*this).CalendarKeyDown(Message);
}

// --- keys before the dialog keys --------------------------------------------------------------

bool TDateTimePickerKeyboard::CNKeyDown(TMessage& Message) {
  if (p_.ComponentState().Contains(csDesigning)) return false;
  const Word key = Message.CharCode();
  // A required field's Delete is the picker's (it may clear the time), never a shortcut's.
  if (key == VK_DELETE && p_.Field() && p_.Field()->Required()) {
    Message.Result = 0;
    return true;
  }
  if (p_.GetCalendarVisible()) {
    if (key == VK_TAB) {
      // Tab accepts the calendar's date and is then handled further below, so that it can still
      // move the focus or reach the grid.
      p_.CloseUp(true);
    } else if (key == VK_RETURN || key == VK_ESCAPE) {
      // The calendar closes in KeyDown; the form's default and cancel buttons stay still.
      Message.Result = 0;
      return true;
    }
  }
  if (auto* grid = dynamic_cast<TCustomGrid*>(p_.Parent());
      grid && (key == VK_RETURN || (key == VK_TAB && grid->Options().Contains(goTabs)))) {
    grid->SetFocus();
    // The grid gets the key only if it really holds the focus after SetFocus. Result is 1 either
    // way, so the picker does not handle the key as well.
    if (grid->Focused()) grid->Perform(WM_KEYDOWN, Message.WParam, Message.LParam);
    Message.Result = 1;
    return true;
  }
  if ((p_.editStyle_ & ES_MULTILINE) != 0 && p_.Parent() &&
      (key == VK_RETURN || (key == VK_ESCAPE && !p_.Modified())))
    p_.Parent()->Perform(CN_KEYDOWN, Message.WParam, Message.LParam);
  return false;
}

// --- the open calendar ------------------------------------------------------------------------

void TDateTimePickerKeyboard::HandleDropDownKeys(Word& Key, TShiftState Shift) {
  // Key is set to 0 when the key is used up here, which is how both callers learn of it.
  const bool open = p_.GetCalendarVisible();
  if ((Key == VK_RETURN || Key == VK_ESCAPE) && open && !Shift.Contains(ssAlt)) {
    const bool escape = Key == VK_ESCAPE;
    Key = 0;
    p_.CloseUp(!escape);
    // Kept for the character message that follows the same Escape: KeyPress sees the flag, clears
    // it and leaves the value alone, where a plain Escape would reset it.
    p_.closedByEsc_ = escape;
    return;
  }
  if ((Key == VK_UP || Key == VK_DOWN) && Shift.Contains(ssAlt)) {
    Key = 0;
    if (open) p_.CloseUp(true);
    else p_.DropDown();
  }
}

bool TDateTimePickerKeyboard::CalendarKeyDown(TMessage& Message) {
  if (Message.Msg != WM_KEYDOWN || !p_.GetCalendarVisible()) return false;
  Word key = Message.CharCode();
  TShiftState shift = KeyboardStateToShiftState();
  if (GetKeyState(VK_MENU) < 0) shift.Include(ssAlt);
  HandleDropDownKeys(key, shift);
  if (key == 0) return true;
  if (TwwPopupCalendar* calendar = p_.Calendar()) {
    calendar->Perform(WM_KEYDOWN, key, Message.LParam);
    // The calendar may have moved its own date by now, and the picker copies it, so the value
    // follows the keys while the drop-down stays open. Calendar() is asked again instead of
    // reusing the pointer taken before Perform.
    if (p_.CanModify() && p_.Calendar()) {
      p_.EditField();
      p_.SetModifiedFlag(true);
      p_.SetDate(p_.Calendar()->Date());
    }
  }
  return false;
}

// --- inside a grid ----------------------------------------------------------------------------

TWinControl* TDateTimePickerKeyboard::Grid() const { return IsInGrid(&p_) ? p_.Parent() : nullptr; }

bool TDateTimePickerKeyboard::GridAlwaysShowsEditor() const {
  TWinControl* grid = Grid();
  if (!grid || p_.GetCalendarVisible()) return false;
  // The grid's published Options, read by name: its second option keeps the editor shown.
  const TPropInfo* options = GetPropInfo(grid, "Options");
  if (!options || !options->PropType || options->PropType->Kind != tkSet) return false;
  return (GetOrdProp(grid, options) & (Int64{1} << 1)) != 0;
}

void TDateTimePickerKeyboard::PassKeyToGrid(Word& Key) {
  TWinControl* grid = Grid();
  // Needs a grid around the picker: GridKeys, its caller, runs only when Grid() finds one. The
  // code is copied before Key is cleared, since the grid needs it and the picker must not act on
  // it after that.
  const Word key = Key;
  Key = 0;
  grid->SetFocus();
  if (grid->Focused()) grid->Perform(WM_KEYDOWN, key, 0);
}

void TDateTimePickerKeyboard::GridKeys(Word& Key, TShiftState Shift) {
  const Integer length = static_cast<Integer>(p_.Text().size());
  // An empty picker has length 0 and no selection, so allSelected, atStart and atEnd are all true:
  // Up and Down then go to the grid, and so do Left and Right when it keeps its editor shown.
  const bool allSelected = p_.SelLength() == length;
  const bool atStart = p_.SelStart() == 0;
  const bool atEnd = p_.SelStart() + p_.SelLength() == length;
  const bool ctrl = Shift.Contains(ssCtrl);
  const bool always = GridAlwaysShowsEditor();
  bool pass = false;
  switch (Key) {
    // Escape belongs to the picker while there is a change to undo; KeyPress does that. With
    // nothing modified the grid gets it.
    case VK_ESCAPE: pass = !p_.Modified(); break;
    case VK_PRIOR: case VK_NEXT: pass = !p_.GetCalendarVisible() && !Shift.Contains(ssAlt); break;
    case VK_END: pass = always && (ctrl || (atEnd && allSelected)); break;
    case VK_HOME: pass = always && (ctrl || (atStart && allSelected)); break;
    case VK_LEFT: pass = always && (ctrl || atStart); break;
    case VK_RIGHT: pass = always && (ctrl || atEnd); break;
    case VK_UP: case VK_DOWN: pass = ctrl || allSelected; break;
    case VK_INSERT: pass = !Shift.Contains(ssShift); break;
    case VK_DELETE: pass = ctrl; break;
    default: break;
  }
  if (pass) {
    PassKeyToGrid(Key);
    return;
  }
  TWinControl* grid = Grid();
  if (Key == VK_F2) {
    // The grid's handler sees F2 first and may use it up. If it leaves the key alone, editing
    // starts at the first section and Key becomes 0; in both cases OfferKeyAround finds 0 and
    // KeyDown ends there.
    grid->OnKeyDown.CallIfAssigned(grid, Key, Shift);
    if (Key == VK_F2) {
      p_.Perform(EM_SETSEL, static_cast<WPARAM>(-1), 0);
      p_.SetSelLength(0);
      p_.currentSection_ = 1;
      p_.SelectSection(p_.value_);
      Key = 0;
    }
    return;
  }
  if (!p_.CanModify() && (Key == VK_HOME || Key == VK_END || Key == VK_LEFT || Key == VK_RIGHT)) {
    PassKeyToGrid(Key);
    return;
  }
  if (Key != 0 && !((Key == VK_RETURN || Key == VK_TAB) && Screen->ActiveControl() != &p_))
    grid->OnKeyDown.CallIfAssigned(grid, Key, Shift);
}

// --- KeyDown ----------------------------------------------------------------------------------

void TDateTimePickerKeyboard::KeyDown(Word& Key, TShiftState Shift) {
  // The order matters. OfferKeyAround lets the calendar, the grid and the inherited handler see
  // the key first, and they may change or clear it; AdmitKey then applies the rules for required
  // and read-only fields; StartEntry gives an empty picker a value, so that EditSection has a
  // section to put the same key into. Typing 5 into an empty date picker therefore starts from a
  // fresh date and lands in the first section.
  if (GetKeyState(VK_MENU) < 0) Shift.Include(ssAlt);
  if (!OfferKeyAround(Key, Shift)) return;
  // A half-bound picker (a source or a field name but no field) edits nothing.
  if (!p_.Field() && (p_.DataSource() || !p_.DataField().empty())) return;
  if (!AdmitKey(Key, Shift)) return;
  const bool alt = Shift.Contains(ssAlt);
  if (Key != 0 && !Shift.Contains(ssCtrl) && !(Key == VK_TAB && Grid()) && !p_.GetCalendarVisible()) {
    if (PickerKeyStartsEntry(Key) && !alt) StartEntry(Key);
    if (alt) return;
    if (!EditSection(Key, Shift)) return;
  }
  if (alt) return;
  // These keys have done their work. Clearing them keeps the edit control from moving its caret or
  // deleting characters by itself, which would break the selection of the section.
  switch (Key) {
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: case VK_HOME: case VK_END: Key = 0; break;
    case VK_DELETE: case VK_BACK: if (!p_.digitsPending_) Key = 0; break;
    default: break;
  }
}

bool TDateTimePickerKeyboard::AllSelected() const {
  return p_.SelLength() == static_cast<Integer>(p_.Text().size());
}

bool TDateTimePickerKeyboard::OfferKeyAround(Word& Key, TShiftState Shift) {
  HandleDropDownKeys(Key, Shift);
  if (Key != 0 && Grid()) {
    const bool f2 = Key == VK_F2;
    GridKeys(Key, Shift);
    if (f2 && Key == 0) return false;
  }
  if (Key != 0) {
    p_.TCustomEdit::KeyDown(Key, Shift);
    // Unless the whole text is selected, Backspace acts as Left and steps to the section before;
    // with all of it selected it stays Backspace and clears the value.
    if (Key == VK_BACK && !AllSelected()) Key = VK_LEFT;
  }
  return true;
}

bool TDateTimePickerKeyboard::AdmitKey(Word& Key, TShiftState Shift) {
  // A required field keeps its date: only the time of a shown "c" value may be cleared.
  if (TField* field = p_.Field(); field && field->Required() && (Key == VK_BACK || Key == VK_DELETE) &&
                                  !(!AllSelected() && p_.UsesCFormat() && p_.AllSectionsShown() && IsClockSection())) {
    Key = 0;
    return false;
  }
  if (p_.currentSection_ == 1 && Shift.Contains(ssShift) && Key == VK_RIGHT) {
    p_.SelectAll();
    Key = 0;
  }
  if (p_.CanModify()) {
    p_.TCustomEdit::SetReadOnly(false);
  } else {
    p_.TCustomEdit::SetReadOnly(true);
    Key = 0;
  }
  return true;
}

void TDateTimePickerKeyboard::StartEntry(Word Key) {
  const TDateTime value = p_.value_;
  // hasPart looks at the half of the value the picker can show: a time picker whose value has just
  // a date, with no text, still counts as empty.
  const bool hasPart = p_.IsTimeKind() ? TimeOf(value) != 0 : DateOf(value) != 0;
  if (!p_.Text().empty() || (value != 0 && hasPart)) {
    if (AllSelected()) {
      p_.currentSection_ = 1;
      p_.SelectSection(value);
    }
    return;
  }
  // An empty picker takes a fresh value first.
  p_.EditField();
  const TDateTime fresh = FreshValue(Key);
  p_.value_ = fresh;
  p_.blank_ = false;
  p_.ShowText(p_.FormatValue(fresh));
  p_.SetModifiedFlag(true);
  p_.currentSection_ = 1;
  p_.SelectSection(fresh);
}

bool TDateTimePickerKeyboard::EditSection(Word& Key, TShiftState Shift) {
  // Translation comes first, as the tests below know the digits only as '0' to '9' and the numeric
  // pad has codes of its own.
  TranslateKey(Key, Shift);
  const bool letter = PickerKeyIsLetter(Key);
  const bool digit = PickerKeyIsDigit(Key);
  // Remembered because the flag is cleared below before the digit or letter is tried; a refused
  // key puts it back, so the digits typed earlier stay pending.
  const bool pendingBefore = p_.digitsPending_;
  if (Key == VK_DELETE || Key == VK_BACK || PickerKeyNavigates(Key) || letter || digit) {
    p_.blank_ = false;
    if (Shift.Contains(ssShift) && (Key == VK_END || Key == VK_HOME)) {
      p_.SelectAll();
      Key = 0;
      return false;
    }
    if (Key == VK_DELETE && p_.digitsPending_) {
      Key = 0;
      return false;
    }
    if (letter || digit) p_.digitsPending_ = false;
    DecodeParts();
    p_.EditField();
  }
  // Parts of a zero value stand for today for the keys that move within a section.
  if (p_.value_ == 0 && PickerKeyNavigates(Key)) SetPartsDate(::Date());
  // ApplyKey works on parts_ and clears Key when it refuses it; ComposeAfterKey then sees 0 and
  // leaves the value alone. That is why the two run in this order and share Key.
  ApplyKey(Key, CurrentSection(), pendingBefore);
  ComposeAfterKey(Key);
  return true;
}

void TDateTimePickerKeyboard::TranslateKey(Word& Key, TShiftState Shift) const {
  // The character is the one on the key without Shift, so the key with '=' steps up whether or not
  // Shift makes it '+'.
  const char typed = static_cast<char>(MapVirtualKey(Key, MAPVK_VK_TO_CHAR));
  const TFormatSettings& settings = FormatSettings();
  if (typed == '+' || typed == '=') Key = VK_UP;
  else if (typed == '-') Key = VK_DOWN;
  else if (typed == '/' && p_.digitsPending_ && settings.DateSeparator == '/') Key = VK_RIGHT;
  if (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD9) Key = static_cast<Word>('0' + (Key - VK_NUMPAD0));
  if (!p_.digitsPending_) return;
  for (char separator : {settings.DateSeparator, settings.TimeSeparator}) {
    // A separator typed after a digit moves on, as in "5/" for the fifth. VkKeyScan gives the key
    // in the low byte and Shift in bit 0x100, and -1 when the layout has no key for the character;
    // the Shift test keeps ';' from passing for ':' on a layout where they share a key.
    const SmallInt scan = VkKeyScan(separator);
    if (scan != -1 && (scan & 0xFF) == Key && ((scan & 0x100) != 0) == Shift.Contains(ssShift)) Key = VK_RIGHT;
  }
}

void TDateTimePickerKeyboard::ApplyKey(Word& Key, const Section& section, bool pendingBefore) {
  if (Key == VK_DELETE || Key == VK_BACK) {
    ClearValue();
  } else if (Key == VK_SPACE || Key == VK_RIGHT) {
    MoveRight();
  } else if (Key == VK_LEFT) {
    p_.CommitTypedDigits();
    p_.currentSection_ = std::max<Integer>(1, std::min(p_.currentSection_ - 1, p_.GetShownSectionCount()));
    p_.SelectSection(p_.value_);
  } else if (Key == VK_UP || Key == VK_DOWN || Key == VK_HOME || Key == VK_END) {
    // Digits typed so far become the value first. That can change the date, so the parts are
    // decoded again and the section is looked up again instead of using the one passed in.
    if (p_.digitsPending_) {
      p_.CommitTypedDigits();
      DecodeParts();
    }
    const Section current = CurrentSection();
    if (Key == VK_UP || Key == VK_DOWN) StepSection(current, Key == VK_UP);
    else JumpSection(current, Key == VK_END);
  } else if (Key == VK_F2) {
    p_.SelectSection(p_.value_);
  } else if (PickerKeyIsLetter(Key)) {
    TypeLetterKey(Key, section, pendingBefore);
  } else if (PickerKeyIsDigit(Key)) {
    TypeDigitKey(Key, section, pendingBefore);
  }
}

void TDateTimePickerKeyboard::TypeLetterKey(Word& Key, const Section& section, bool pendingBefore) {
  const char upper = static_cast<char>(Key);
  if (section.Token == "mmm" || section.Token == "mmmm") {
    // The first pass takes just months that have the current day; the second accepts a shorter
    // month. On 31 January, with English names, 'A' gives August at once, as April has 30 days.
    if (!TypeMonthLetter(section, upper, false)) TypeMonthLetter(section, upper, true);
  } else if (PickerTokenIsWeekdayName(section.Token)) {
    TypeWeekdayLetter(section, upper);
  } else if (PickerTokenIsAmPm(section.Token)) {
    parts_.Hour = TypeAmPmLetter(section, upper);
  } else {
    p_.digitsPending_ = pendingBefore;
    Key = 0;
  }
}

void TDateTimePickerKeyboard::TypeDigitKey(Word& Key, const Section& section, bool pendingBefore) {
  if (TypeDigit(section, Key - '0') < 0) {
    MessageBeep(0);
    // A 9 after a pending 3 in the day is refused this way: the 3 stays on show and still waits
    // for its second digit.
    p_.digitsPending_ = pendingBefore;
    Key = 0;
  } else if (!p_.digitsPending_ && p_.currentSection_ != p_.GetShownSectionCount()) {
    // The value is composed before moving on because SelectSection needs the new value to place
    // the next section, whose offset can shift with the text.
    ComposeParts();
    ++p_.currentSection_;
    p_.SelectSection(p_.value_);
  } else if (p_.digitsPending_) {
    // value_ stays as it was while digits are pending; the candidate is what it would become if
    // typing stopped here, or 0 when the parts make no valid date or time.
    p_.candidateValue_ = CandidateFromParts();
  }
}

void TDateTimePickerKeyboard::ComposeAfterKey(Word Key) {
  const bool changes = Key == VK_DELETE || Key == VK_BACK || PickerKeyNavigates(Key) ||
                       PickerKeyIsLetter(Key) || (PickerKeyIsDigit(Key) && !p_.digitsPending_);
  if (!changes) return;
  // ClearValue has already stored its result; composing from parts_ would bring the old value
  // back.
  if (Key != VK_DELETE && Key != VK_BACK) {
    const bool hadTime = TimeOf(p_.value_) != 0;
    ComposeParts();
    // A "c" value back at midnight hides its time: the current section stays on a shown one.
    if (p_.IsDateTimeKind() && p_.UsesCFormat() && hadTime && parts_.Hour == 0 && parts_.Minute == 0 &&
        parts_.Second == 0 && parts_.MSec == 0) {
      p_.currentSection_ = p_.GetShownSectionCount();
      p_.SelectSection(p_.value_);
    }
  }
  p_.candidateValue_ = 0;
  p_.SetModifiedFlag(true);
}

TDateTime TDateTimePickerKeyboard::FreshValue(Word Key) const {
  if (p_.IsTimeKind()) {
    // StartEntry runs before TranslateKey, so the numeric pad's codes are tested too. A digit
    // starts from midnight, leaving the parts not yet typed at zero; other keys start from the
    // current time.
    const bool digit = PickerKeyIsDigit(Key) || (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD9);
    return digit ? 0 : TimeOf(Now());
  }
  const TDateTime today = ::Date();
  if (p_.minDate_ != 0 && today < p_.minDate_) return p_.minDate_;
  if (p_.maxDate_ == 0) return today;
  return today > p_.maxDate_ ? p_.maxDate_ : today;
}

TDateTime TDateTimePickerKeyboard::CandidateFromParts() const {
  TDateTime time = 0;
  if (!TryEncodeTime(static_cast<Word>(parts_.Hour), static_cast<Word>(parts_.Minute),
                     static_cast<Word>(parts_.Second), static_cast<Word>(parts_.MSec), time))
    return 0;
  if (p_.IsTimeKind()) return time;
  const Integer year = parts_.Year <= 99 ? WidenTwoDigitYear(parts_.Year, p_.epoch_) : parts_.Year;
  TDateTime date = 0;
  if (parts_.Month == 0 || parts_.Day == 0 || !EncodeDateChecked(year, parts_.Month, parts_.Day, date) ||
      !DateWithinLimits(date))
    return 0;
  return ComposePickerDateTime(date, time);
}

void TDateTimePickerKeyboard::ClearValue() {
  if (p_.IsTimeKind() && p_.Field() && p_.Field()->DataType() == ftDateTime) {
    // The field also holds a date, which is kept. The text is emptied by hand and blank_ set,
    // because a value that still has its date can't mark the picker as empty.
    p_.SetDateTime(DateOf(p_.value_));
    p_.ShowText(String());
    p_.Repaint();
    p_.SetCaretHidden(false);
    p_.currentSection_ = 1;
    p_.blank_ = true;
  } else if (p_.ShowsDateOnly()) {
    p_.SetDate(0);
    p_.SetCaretHidden(false);
    p_.currentSection_ = 1;
  } else if (p_.UsesCFormat() && p_.AllSectionsShown() && IsClockSection()) {
    // In a "c" value just the time goes: midnight hides the time sections, so the current section
    // moves back to the last one still shown.
    p_.SetDateTime(DateOf(p_.value_));
    p_.currentSection_ = p_.GetShownSectionCount();
    p_.SelectSection(p_.value_);
  } else {
    p_.SetDateTime(0);
    p_.ShowText(String());
    p_.Repaint();
    p_.SetCaretHidden(false);
    p_.currentSection_ = 1;
    p_.blank_ = true;
  }
}

void TDateTimePickerKeyboard::MoveRight() {
  if (p_.currentSection_ >= p_.GetSectionCount(p_.GetFullFormat())) {
    p_.CommitTypedDigits();
    p_.SelectSection(p_.value_);
    return;
  }
  p_.CommitTypedDigits();
  if (p_.UsesCFormat() && p_.GetShownSectionCount() >= p_.currentSection_) {
    const TPickerSectionInfo next = p_.GetSectionInfo(p_.currentSection_ + 1, p_.value_);
    // The prefix belongs to the full format, the text is what is shown. For "05/03/2024" at
    // midnight the text has 10 characters and a prefix of "05/03/2024 00" has 13, so the next
    // section is hidden.
    if (next.Prefix.size() > p_.Text().size()) {
      // The hidden time comes into view as the current time of day.
      p_.EditField();
      const TDateTime date = DateOf(p_.value_) != 0 ? DateOf(p_.value_) : ::Date();
      Word year, month, day, hour, minute, second, msec;
      DecodeDate(date, year, month, day);
      DecodeTime(TimeOf(Now()), hour, minute, second, msec);
      // Mind the argument order, which is not that of DecodeDateTime: msec, second, minute and
      // hour stand between month and day.
      p_.SetValueFromParts(year, month, msec, second, minute, hour, day);
      p_.SetModifiedFlag(true);
    }
  }
  p_.currentSection_ = std::min(p_.currentSection_ + 1, p_.GetShownSectionCount());
  p_.SelectSection(p_.value_);
}

// --- the value's parts ------------------------------------------------------------------------

void TDateTimePickerKeyboard::DecodeParts() {
  Word year, month, day, hour, minute, second, msec;
  DecodeDateTime(p_.value_, year, month, day, hour, minute, second, msec);
  parts_ = {year, month, day, hour, minute, second, msec};
  // The limits are cut to whole days, so comparing a date with them isn't upset by a time of day
  // in a limit.
  min_ = DateOf(p_.GetEffectiveMinDate());
  max_ = DateOf(p_.GetEffectiveMaxDate());
}

TDateTimePickerKeyboard::Section TDateTimePickerKeyboard::CurrentSection() const {
  // The place comes from value_, not from half-typed text. Start still fits, as pending digits
  // stand in this very section and shift nothing before it; Length may not, so the digit methods
  // go by the caret once typing has begun.
  const TPickerSectionInfo info = p_.GetSectionInfo(p_.currentSection_, p_.value_);
  return {info.Start, info.Length, PickerKeyLower(info.Token)};
}

TDateTime TDateTimePickerKeyboard::PartsDate() const {
  TDateTime date = 0;
  if (parts_.Year < 1 || parts_.Year > 9999 || parts_.Month < 1 || parts_.Month > 12) return 0;
  const Integer day = std::clamp(parts_.Day, 1, PickerDaysIn(parts_.Year, parts_.Month));
  TryEncodeDate(static_cast<Word>(parts_.Year), static_cast<Word>(parts_.Month), static_cast<Word>(day), date);
  return date;
}

void TDateTimePickerKeyboard::SetPartsDate(TDateTime Date) {
  Word year, month, day;
  DecodeDate(Date, year, month, day);
  parts_.Year = year;
  parts_.Month = month;
  parts_.Day = day;
}

void TDateTimePickerKeyboard::ComposeParts() {
  p_.SetValueFromParts(parts_.Year, parts_.Month, parts_.MSec, parts_.Second, parts_.Minute, parts_.Hour, parts_.Day);
}

bool TDateTimePickerKeyboard::DateWithinLimits(TDateTime Date) const {
  return DateOf(Date) >= min_ && DateOf(Date) <= max_;
}

bool TDateTimePickerKeyboard::TwelveHourClock() const { return PickerFormatHasAmPm(p_.GetFullFormat()); }

// Whether the first Letter of the full format comes before its first 'y' (case ignored).
bool TDateTimePickerKeyboard::PartBeforeYear(char Letter) const {
  // True for 'd' in "dd/mm/yyyy", false in "yyyy-mm-dd". IsValidSectionValue uses it to move 29
  // February to a leap year while the year is still to come.
  const String format = PickerKeyLower(p_.GetFullFormat());
  const auto part = format.find(Letter);
  const auto year = format.find('y');
  return part != String::npos && year != String::npos && part < year;
}

bool TDateTimePickerKeyboard::DayBeforeMonth() const {
  const String format = PickerKeyLower(p_.GetFullFormat());
  const auto day = format.find('d');
  const auto month = format.find('m');
  return day != String::npos && (month == String::npos || day < month);
}

// --- digits -----------------------------------------------------------------------------------

bool TDateTimePickerKeyboard::DigitCompletesSection(const Section& S, Integer Digit) const {
  // True when no two-digit value can start with Digit: 4 completes a day, 3 does not because of 30
  // and 31; 2 completes an hour on a 12-hour clock but not on a 24-hour one. A year is not
  // complete after one digit.
  switch (S.Token.empty() ? ' ' : S.Token[0]) {
    case 'd': return Digit > 3;
    case 'h': return TwelveHourClock() ? Digit > 1 : Digit > 2;
    case 'm': return Digit > 1;
    case 'n': case 's': return Digit > 5;
    default: return false;
  }
}

bool TDateTimePickerKeyboard::DecadeReachesMinDate(Integer Digit) const {
  const Integer epoch = p_.epoch_;
  // The latest year the digit can lead to decides. With epoch 1950, 4 leads to 2049 and 5 to 1959,
  // so a minimum date in 1960 refuses 5 and lets 4 through.
  const Integer century = epoch / 100 + (Digit * 10 < epoch % 100 ? 1 : 0);
  const Integer lastYear = century * 100 + Digit * 10 + 9;
  if (lastYear < 1 || lastYear > 9999) return lastYear > 9999;
  return EncodeDate(static_cast<Word>(lastYear), 12, 31) >= DateOf(p_.minDate_);
}

bool TDateTimePickerKeyboard::IsValidSectionValue(const Section& S, Integer N) {
  const String& token = S.Token;
  TDateTime date = 0;
  // The day and month cases work on copies and write to parts_ just when the date holds, so a
  // refusal leaves the parts as they were. An accepted value can change other parts too.
  switch (token.empty() ? ' ' : token[0]) {
    case 'd': {
      if (N < 1 || N > 31) return false;
      Integer year = parts_.Year, month = parts_.Month;
      // 29 February moves on to a leap year before a short month counts as too short.
      if (N == 29 && month == 2 && !IsLeapYear(static_cast<Word>(year)) && PartBeforeYear('d'))
        year = PickerNextLeapYear(year);
      // When the day is typed before the month, a day too long for the current month picks the
      // first month that has it: 31 with April moves to January. With the month first the day is
      // refused instead.
      if (DayBeforeMonth() && N > PickerDaysIn(year, month)) {
        for (Integer m = 1; m <= 12; ++m) {
          if (PickerDaysIn(year, m) >= N) {
            month = m;
            break;
          }
        }
      }
      if (N > PickerDaysIn(year, month) || !EncodeDateChecked(year, month, N, date) || !DateWithinLimits(date))
        return false;
      parts_.Year = year;
      parts_.Month = month;
      return true;
    }
    case 'h': return N <= (TwelveHourClock() ? 12 : 23);
    case 'm': {
      if (N < 1 || N > 12) return false;
      Integer year = parts_.Year;
      if (parts_.Day == 29 && N == 2 && !IsLeapYear(static_cast<Word>(year)) && PartBeforeYear('m'))
        year = PickerNextLeapYear(year);
      // Typing month 4 on 31 March gives 30 April instead of a refusal.
      const Integer day = std::min(parts_.Day, PickerDaysIn(year, N));
      if (!EncodeDateChecked(year, N, day, date) || !DateWithinLimits(date)) return false;
      parts_.Year = year;
      parts_.Day = day;
      return true;
    }
    case 'n': case 's': return N <= 59;
    case 'y':
      if (token == "yy")
        return EncodeDateChecked(WidenTwoDigitYear(N, p_.epoch_), parts_.Month, parts_.Day, date) &&
               DateWithinLimits(date);
      if (token == "yyyy")
        return N != 0 && EncodeDateChecked(N, parts_.Month, parts_.Day, date) && DateOf(date) >= min_ &&
               (p_.maxDate_ == 0 || DateOf(date) <= max_);
      return false;
    default: return false;
  }
}

Integer TDateTimePickerKeyboard::TypeDigit(const Section& S, Integer Digit) {
  if (PickerTokenIsNumber(S.Token)) return TypeSectionDigit(S, Digit);
  if (S.Token == "yyyy") return TypeYearDigit(S, Digit);
  return -1;
}

void TDateTimePickerKeyboard::StorePart(const Section& S, Integer N) {
  switch (S.Token[0]) {
    case 'd': parts_.Day = N; break;
    case 'm': parts_.Month = N; break;
    // The half of the day comes from the hour held before: at 15:00 on a 12-hour clock, 4 is
    // stored as 16.
    case 'h': parts_.Hour = AdjustHourForAmPm(parts_.Hour, N, TwelveHourClock()); break;
    case 'n': parts_.Minute = N; break;
    case 's': parts_.Second = N; break;
    default: parts_.Year = N; break;
  }
}

void TDateTimePickerKeyboard::SettleTypedSection() {
  ComposeParts();
  p_.RefreshText();
  p_.SelectSection(p_.value_);
}

Integer TDateTimePickerKeyboard::TypeSectionDigit(const Section& S, Integer Digit) {
  const String text = p_.Text();
  const auto withSection = [&](const String& shown) {
    return text.substr(0, static_cast<size_t>(S.Start)) + shown + PickerTextFrom(text, S.Start + S.Length);
  };
  const char digitChar = static_cast<char>('0' + Digit);
  // The second digit after the first: the two make the section's value.
  if (p_.SelStart() == S.Start + 1 && p_.SelLength() == 0) {
    // The first digit is read back from the shown text: "1" then 5 makes 15. The caret one place
    // after Start with no selection is what tells a second digit from a first.
    const Integer n = PickerDigitAt(text, S.Start) * 10 + Digit;
    if (!IsValidSectionValue(S, n)) return -1;
    StorePart(S, S.Token == "yy" ? WidenTwoDigitYear(n, p_.epoch_) : n);
    SettleTypedSection();
    return n;
  }
  // A first digit that a second may follow: shown alone, the caret after it.
  if (!DigitCompletesSection(S, Digit)) {
    if (S.Token == "yy" && !DecadeReachesMinDate(Digit)) return -1;
    p_.ShowEditedText(withSection(String(1, digitChar)), S.Start + 1);
    p_.SetCaretHidden(false);
    p_.digitsPending_ = true;
    StorePart(S, Digit);
    return Digit;
  }
  // A first digit no second can follow: the whole section, selected.
  if (!IsValidSectionValue(S, Digit)) return -1;
  const String shown = (S.Token.size() == 2 ? String("0") : String()) + digitChar;
  p_.ShowEditedText(withSection(shown), S.Start);
  p_.SetSelStart(S.Start);
  p_.SetSelLength(static_cast<Integer>(shown.size()));
  p_.SetCaretHidden(true);
  StorePart(S, Digit);
  return Digit;
}

Integer TDateTimePickerKeyboard::TypeYearDigit(const Section& S, Integer Digit) {
  const String text = p_.Text();
  const Integer caret = p_.SelStart();
  const bool noSelection = p_.SelLength() == 0;
  if (caret == S.Start + 3 && noSelection) {
    // The fourth digit completes the year: "202" then 4 gives 2024. The limits are checked only
    // now, since the first three digits don't yet settle the year.
    const Integer n = PickerDigitAt(text, S.Start) * 1000 + PickerDigitAt(text, S.Start + 1) * 100 +
                      PickerDigitAt(text, S.Start + 2) * 10 + Digit;
    if (n == 0) {
      // "0000" brings back the year the value had when the picker got the focus.
      Word year, month, day;
      DecodeDate(p_.valueAtFocusEntry_, year, month, day);
      parts_.Year = year;
    } else if (IsValidSectionValue(S, n)) {
      parts_.Year = n;
    } else {
      return -1;
    }
    SettleTypedSection();
    return n;
  }
  // The digits so far stay as typed, leading zeros included ("0" then "5" shows "05").
  const bool continuing = noSelection && caret > S.Start && caret < S.Start + 3;
  const String typed = continuing ? text.substr(static_cast<size_t>(S.Start), static_cast<size_t>(caret - S.Start))
                                  : String();
  const String digits = typed + static_cast<char>('0' + Digit);
  // While typing goes on the shown year is shorter than S.Length, so the tail is cut at the caret
  // and not at the section's nominal end.
  const String rest = continuing ? text.substr(static_cast<size_t>(caret)) : PickerTextFrom(text, S.Start + S.Length);
  p_.ShowEditedText(text.substr(0, static_cast<size_t>(S.Start)) + digits + rest,
                    S.Start + static_cast<Integer>(digits.size()));
  p_.SetCaretHidden(false);
  p_.digitsPending_ = true;
  const Integer n = std::atoi(digits.c_str());
  parts_.Year = n;
  return n;
}

// --- steps and jumps --------------------------------------------------------------------------

void TDateTimePickerKeyboard::StepDatePart(const String& Token, Integer Delta, bool Wrap) {
  // With Wrap a step in days or months turns round inside its month, week or year and leaves the
  // larger parts alone, limits aside; without Wrap the whole date moves, or stays put when it
  // would pass the limit ahead.
  const TDateTime v = PartsDate();
  const char part = Token.empty() ? ' ' : Token[0];
  const auto clampToLimits = [&](TDateTime r) { return std::clamp(r, min_, max_); };
  if (part == 'd' && !(PickerTokenIsWeekdayName(Token) && std::abs(Delta) == 1)) {
    if (v < 0 || (v > 0 && v + Delta > max_)) return;
    const TDateTime r = v + Delta;
    if (Delta <= 0) {
      if (!Wrap) {
        if (r >= min_) SetPartsDate(r);
        return;
      }
      const Integer length = PickerDaysIn(parts_.Year, parts_.Month);
      const Integer back = std::abs(Delta) % length;
      const Integer day = std::min(parts_.Day, length);
      // Going down from the 1st in a month of 31 days: day - back is 0, so the result is 31 + 1 -
      // 1 = 31.
      parts_.Day = day - back > 0 ? day - back : length + day - back;
      SetPartsDate(clampToLimits(PartsDate()));
    } else if (!Wrap) {
      if (r <= max_) SetPartsDate(r);
    } else if (r > max_) {
      SetPartsDate(max_);
    } else {
      // Just the day is taken over: 31 January plus 1 is 1 February, and so becomes 1 January.
      Word year, month, day;
      DecodeDate(r, year, month, day);
      parts_.Day = day;
    }
    return;
  }
  if (part == 'd') {
    Integer first = 1, last = 7;
    GetWeekBounds(first, last);
    const Integer weekday = DayOfWeek(v);
    TDateTime r;
    // With a week from Monday (2) to Sunday (1), up from Sunday goes back 6 days to Monday of the
    // same week.
    if (Delta > 0) r = weekday == last ? v - 6 : v + 1;
    else r = weekday == first ? v + 6 : v - 1;
    SetPartsDate(clampToLimits(r));
    return;
  }
  if (part != 'm' && part != 'y') return;
  const TDateTime r = AddPickerMonths(part == 'm' ? Delta : 12 * Delta, v);
  if (!Wrap) {
    if (Delta <= 0 ? r >= min_ : r <= max_) SetPartsDate(r);
    return;
  }
  if (r < min_ || r > max_) {
    SetPartsDate(clampToLimits(r));
    return;
  }
  Word year, month, day;
  DecodeDate(r, year, month, day);
  if (part == 'm') {
    parts_.Month = month;
  } else {
    parts_.Year = year;
    // 29 February 2024 one year up becomes 28 February 2025.
    parts_.Day = std::min(parts_.Day, PickerDaysIn(parts_.Year, parts_.Month));
  }
}

void TDateTimePickerKeyboard::StepSection(const Section& S, bool Up) {
  const Integer delta = Up ? 1 : -1;
  if (PickerTokenIsAmPm(S.Token)) {
    parts_.Hour = (parts_.Hour + 12) % 24;
    return;
  }
  switch (S.Token.empty() ? ' ' : S.Token[0]) {
    case 'd': case 'm': case 'y': StepDatePart(S.Token, delta, true); break;
    case 'h': parts_.Hour = (parts_.Hour + delta + 24) % 24; break;
    case 'n': {
      // At least 1, as the step is used as a divisor below.
      const Integer step = std::max<Integer>(1, p_.Interval()->MinutesInterval);
      const bool round = p_.Interval()->RoundMinutes;
      Integer minute = parts_.Minute;
      if (Up) {
        // Minutes turn round without touching the hour. With a step of 15 and rounding, 37 goes up
        // to 52 and back to 45, and 50 goes past the hour to 5 and back to 0.
        minute = (minute + step) % 60;
        if (round) minute -= minute % step;
      } else if (round && minute % step != 0) {
        // With a step of 15, down from 37 stops at 30 first; the next step goes to 15.
        minute -= minute % step;
      } else {
        minute = ((minute - step) % 60 + 60) % 60;
      }
      parts_.Minute = minute;
      break;
    }
    case 's': parts_.Second = (parts_.Second + delta + 60) % 60; break;
    default: break;
  }
}

void TDateTimePickerKeyboard::JumpSection(const Section& S, bool ToEnd) {
  if (PickerTokenIsAmPm(S.Token)) {
    if (ToEnd && parts_.Hour < 12) parts_.Hour += 12;
    if (!ToEnd && parts_.Hour > 11) parts_.Hour -= 12;
    return;
  }
  Word minYear, minMonth, minDay, maxYear, maxMonth, maxDay;
  DecodeDate(min_, minYear, minMonth, minDay);
  DecodeDate(max_, maxYear, maxMonth, maxDay);
  const auto monthDay = [](Integer month, Integer day) { return month * 100 + day; };
  switch (S.Token.empty() ? ' ' : S.Token[0]) {
    case 'd':
      if (PickerTokenIsWeekdayName(S.Token)) {
        Integer first = 1, last = 7;
        GetWeekBounds(first, last);
        const TDateTime v = PartsDate();
        const Integer weekday = DayOfWeek(v);
        // Wednesday (4) in a week that ends on Sunday (1): (1 - 4 + 7) % 7 is 4 days to go. The
        // other branch counts back to the week's first day the same way.
        if (ToEnd) SetPartsDate(std::min(v + (last - weekday + 7) % 7, max_));
        else SetPartsDate(std::max(v - (weekday - first + 7) % 7, min_));
      } else if (ToEnd) {
        parts_.Day = parts_.Year == maxYear && parts_.Month == maxMonth ? maxDay
                                                                         : PickerDaysIn(parts_.Year, parts_.Month);
      } else {
        parts_.Day = parts_.Year == minYear && parts_.Month == minMonth ? minDay : 1;
      }
      break;
    case 'h': parts_.Hour = ToEnd ? 23 : 0; break;
    case 'n': parts_.Minute = ToEnd ? 59 : 0; break;
    case 's': parts_.Second = ToEnd ? 59 : 0; break;
    case 'm':
      // With a maximum of 10 September and the 15th as the day, September would pass the limit, so
      // End stops at August. The minimum works the same way in the other direction.
      if (ToEnd) parts_.Month = parts_.Year == maxYear ? maxMonth - (maxDay < parts_.Day ? 1 : 0) : 12;
      else parts_.Month = parts_.Year == minYear ? minMonth + (parts_.Day < minDay ? 1 : 0) : 1;
      break;
    case 'y':
      // A month and day later than the maximum's can't go into its last year: 15 October with a
      // maximum of 10 September 2030 gives 2029.
      if (ToEnd)
        parts_.Year = maxYear - (monthDay(parts_.Month, parts_.Day) > monthDay(maxMonth, maxDay) ? 1 : 0);
      else
        parts_.Year = minYear + (monthDay(parts_.Month, parts_.Day) < monthDay(minMonth, minDay) ? 1 : 0);
      break;
    default: break;
  }
}

void TDateTimePickerKeyboard::GetWeekBounds(Integer& FirstDay, Integer& LastDay) const {
  const TwwCalDayOfWeek setting = p_.CalendarAttributes()->FirstDayOfWeek();
  if (setting == wwdowLocaleDefault) FirstDay = FormatSettings().FirstDayOfWeek % 7 + 1;  // 0 is Sunday there
  else if (setting == wwdowSunday) FirstDay = 1;
  else FirstDay = static_cast<Integer>(setting) + 2;
  // Days count from 1 for Sunday to 7 for Saturday, as DayOfWeek gives them, so a week from Monday
  // (2) ends on 1.
  LastDay = FirstDay == 1 ? 7 : FirstDay - 1;
}

// --- letters ----------------------------------------------------------------------------------

bool TDateTimePickerKeyboard::TypeMonthLetter(const Section& S, char Letter, bool AnyDay) {
  const TFormatSettings& settings = FormatSettings();
  const auto& names = S.Token == "mmm" ? settings.ShortMonthNames : settings.LongMonthNames;
  const Integer current = parts_.Month;
  const auto tryMonth = [&](Integer month) {
    const String& name = names[static_cast<size_t>(month - 1)];
    if (name.empty() || name[0] != Letter) return false;
    if (!AnyDay && parts_.Day > PickerDaysIn(parts_.Year, month)) return false;
    // Without Wrap a month past a limit leaves the parts alone; parts_.Month is then still current
    // and the search goes on.
    StepDatePart("m", month - current, false);
    return parts_.Month != current;
  };
  // The search begins after the current month and then starts again at January, so with English
  // names J pressed repeatedly on the 15th goes from January to June, July and back.
  for (Integer month = current + 1; month <= 12; ++month)
    if (tryMonth(month)) return true;
  for (Integer month = 1; month < current; ++month)
    if (tryMonth(month)) return true;
  return false;
}

void TDateTimePickerKeyboard::TypeWeekdayLetter(const Section& S, char Letter) {
  const TFormatSettings& settings = FormatSettings();
  const auto& names = S.Token == "ddd" ? settings.ShortDayNames : settings.LongDayNames;
  const auto matches = [&](TDateTime day) {
    const String& name = names[static_cast<size_t>(DayOfWeek(day) - 1)];
    return !name.empty() && name[0] == Letter;
  };
  Integer first = 1, last = 7;
  GetWeekBounds(first, last);
  const TDateTime v = PartsDate();
  const TDateTime weekStart = v - (DayOfWeek(v) - first + 7) % 7;
  // The rest of the week is searched before its beginning, and the week isn't left. With English
  // names and a week from Monday, T on Tuesday gives Thursday and T again gives Tuesday.
  for (TDateTime day = v + 1; day <= weekStart + 6; day += 1) {
    if (!matches(day)) continue;
    if (day <= max_) {
      SetPartsDate(day);
      return;
    }
    break;
  }
  for (TDateTime day = weekStart; day <= v; day += 1) {
    if (!matches(day)) continue;
    if (DateWithinLimits(day)) SetPartsDate(day);
    return;
  }
}

Integer TDateTimePickerKeyboard::TypeAmPmLetter(const Section& S, char Letter) const {
  const Integer hour = parts_.Hour;
  const char letter = PickerKeyUpper(Letter);
  if (S.Token == "ampm") {
    const String& am = FormatSettings().TimeAMString;
    const String& pm = FormatSettings().TimePMString;
    const char amLetter = am.empty() ? 0 : PickerKeyUpper(am[0]);
    const char pmLetter = pm.empty() ? 0 : PickerKeyUpper(pm[0]);
    // When the two strings start alike, or both are empty, a letter can't tell them apart, so it
    // switches the half of the day.
    if (amLetter == pmLetter) return (hour + 12) % 24;
    if (hour < 12 && letter == pmLetter) return hour + 12;
    if (hour >= 12 && letter == amLetter) return hour - 12;
    return hour;
  }
  if (hour < 12 && letter == 'P') return hour + 12;
  if (hour >= 12 && letter == 'A') return hour - 12;
  return hour;
}

bool TDateTimePickerKeyboard::IsClockSection() const {
  const TPickerSectionInfo first = p_.GetSectionInfo(1, p_.value_);
  const char firstLetter = first.Token.empty() ? ' ' : PickerKeyUpper(first.Token[0]);
  if (p_.currentSection_ == 1 && (firstLetter == 'D' || firstLetter == 'Y' || firstLetter == 'M')) return false;
  const String token = CurrentSection().Token;
  const char letter = token.empty() ? ' ' : token[0];
  return letter != 'd' && letter != 'y' && letter != 'm' && p_.UsesCFormat();
}

// --- KeyPress ---------------------------------------------------------------------------------

void TDateTimePickerKeyboard::KeyPress(char& Key) {
  TWinControl* parent = p_.Parent();
  auto* grid = dynamic_cast<TCustomGrid*>(parent);
  if (grid) (grid->*&PickerGridKeyPressAccess::KeyPress)(Key);
  const auto code = static_cast<unsigned char>(Key);
  // Control characters other than Backspace still pass in a picker that can't be edited, so Enter,
  // Tab and Escape reach the cases below.
  if ((code >= 0x20 || Key == '\b') && !p_.CanModify()) {
    Key = 0;
    return;
  }
  const char before = Key;
  p_.TCustomEdit::KeyPress(Key);
  if (Key == ' ' && p_.Text().empty()) {
    if (!p_.Field() && (p_.DataSource() || !p_.DataField().empty())) {
      Key = 0;
      return;
    }
    p_.EditField();
    p_.SetDateTime(Now());
    p_.SetModifiedFlag(true);
    p_.SelectSection(p_.value_);
    Key = 0;
  }
  if (before != 0 && Key == 0) p_.SetModifiedFlag(true);
  if (static_cast<unsigned char>(Key) >= 0x20 && p_.Field() && !p_.Field()->IsValidChar(Key)) {
    MessageBeep(0);
    Key = 0;
  }
  const bool inGrid = IsInGrid(&p_);
  switch (Key) {
    case '\t':
      if (inGrid) Key = 0;
      break;
    case '\r':
      if (!inGrid) {
        p_.CommitTypedDigits();
        p_.SelectSection(p_.value_);
      }
      break;
    case 27:
      Key = 0;
      if (p_.closedByEsc_) {
        p_.closedByEsc_ = false;
        if (p_.Text().empty()) p_.SetCaretHidden(false);
        return;
      }
      // The value is restored first, as the text and the selection are both taken from it; the
      // pending digits go with the old text.
      p_.ResetValue();
      p_.ShowText(p_.GetDisplayText(p_.value_));
      p_.SelectSection(p_.value_);
      p_.digitsPending_ = false;
      p_.candidateValue_ = 0;
      if (p_.Text().empty()) p_.SetCaretHidden(false);
      else p_.blank_ = false;
      // In a plain grid the focus returns to the grid; elsewhere, a data inspector included, the
      // picker keeps it with its text selected.
      if (!inGrid || IsInDataInspector(&p_)) p_.SelectAll();
      else if (parent) parent->SetFocus();
      return;
    default:
      // Printable characters, Backspace, Ctrl+V (22) and Ctrl+X (24) must not reach the edit
      // control: KeyDown has already dealt with typed keys section by section, and a second
      // insertion would spoil the text.
      if (static_cast<unsigned char>(Key) >= 0x20 || Key == '\b' || Key == 22 || Key == 24) Key = 0;
      break;
  }
  if (Key == '\r') Key = 0;
}
