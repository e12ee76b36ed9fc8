// The date-time picker's keyboard (DateTimePicker.h): the work of one key on the current section
// of the shown value. Digits type a section's number (a partial entry stays pending until the
// section is complete or left), letters pick month and weekday names and the AM/PM half, Up and
// Down step a section within its range, Home and End jump to its limits, Left, Right and Space
// move between sections, Delete and Backspace clear. Inside a grid some keys go to the grid.
// One object lives for the handling of one key; it keeps the value's parts while the key works
// on them and the picker composes them afterwards.
#pragma once

#include "controls/composite/DateTimePicker.h"

class TDateTimePickerKeyboard {
 public:
  explicit TDateTimePickerKeyboard(TwwDBCustomDateTimePicker& Picker) : p_(Picker) {}

  void KeyDown(Word& Key, TShiftState Shift);
  void KeyPress(char& Key);
  // True when the key message is done with (nothing else may see it).
  bool CNKeyDown(TMessage& Message);
  // A key message while the calendar is open; true when the key was used up.
  bool CalendarKeyDown(TMessage& Message);
  // Enter, Esc and Alt+Up/Down open or close the calendar; Key becomes 0 when used.
  void HandleDropDownKeys(Word& Key, TShiftState Shift);

  // The first and last day of the week holding Date, in DayOfWeek numbering (1 Sunday).
  void GetWeekBounds(Integer& FirstDay, Integer& LastDay) const;
  bool IsClockSection() const;

 private:
  struct Parts {
    Integer Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0, MSec = 0;
  };
  struct Section {
    Integer Start = 0;
    Integer Length = 0;
    String Token;  // lower case
  };

  // --- the steps of KeyDown ---
  bool AllSelected() const;
  // The drop-down's keys, the grid's and the edit's own come first; false when the key ends there.
  bool OfferKeyAround(Word& Key, TShiftState Shift);
  // A required field's clearing refused, Shift+Right on the first section, a read-only picker;
  // false when the key ends there.
  bool AdmitKey(Word& Key, TShiftState Shift);
  // The first key of an entry: the first section selected, or a fresh value for an empty picker.
  void StartEntry(Word Key);
  // The key's work on the current section; false when the key ends there.
  bool EditSection(Word& Key, TShiftState Shift);
  // Keys that stand for others: + and = for Up, - for Down, a separator for Right while typing.
  void TranslateKey(Word& Key, TShiftState Shift) const;
  void ApplyKey(Word& Key, const Section& section, bool pendingBefore);
  void TypeLetterKey(Word& Key, const Section& section, bool pendingBefore);
  void TypeDigitKey(Word& Key, const Section& section, bool pendingBefore);
  // After the key: the parts become the value.
  void ComposeAfterKey(Word Key);

  // --- inside a grid ---
  TWinControl* Grid() const;
  bool GridAlwaysShowsEditor() const;
  void PassKeyToGrid(Word& Key);
  void GridKeys(Word& Key, TShiftState Shift);

  // --- the value's parts ---
  void DecodeParts();
  Section CurrentSection() const;
  TDateTime PartsDate() const;
  void SetPartsDate(TDateTime Date);
  void ComposeParts();
  bool DateWithinLimits(TDateTime Date) const;
  bool TwelveHourClock() const;
  bool DayBeforeMonth() const;
  bool PartBeforeYear(char Letter) const;

  // --- the section operations ---
  // A digit typed into the section: the value it gives, or -1 when the section refuses it.
  Integer TypeDigit(const Section& S, Integer Digit);
  // A digit in a section of one or two digits (day, month, two-digit year, hour, minute, second).
  Integer TypeSectionDigit(const Section& S, Integer Digit);
  // A digit in the four-digit year.
  Integer TypeYearDigit(const Section& S, Integer Digit);
  // The section's part of the value becomes N (an hour keeps its half of a twelve-hour day).
  void StorePart(const Section& S, Integer N);
  // The parts typed so far become the value, shown with the section selected.
  void SettleTypedSection();
  bool IsValidSectionValue(const Section& S, Integer N);
  bool DigitCompletesSection(const Section& S, Integer Digit) const;
  bool DecadeReachesMinDate(Integer Digit) const;
  void StepDatePart(const String& Token, Integer Delta, bool Wrap);
  bool TypeMonthLetter(const Section& S, char Letter, bool AnyDay);
  void TypeWeekdayLetter(const Section& S, char Letter);
  Integer TypeAmPmLetter(const Section& S, char Letter) const;
  void StepSection(const Section& S, bool Up);
  void JumpSection(const Section& S, bool ToEnd);
  void ClearValue();
  void MoveRight();
  TDateTime FreshValue(Word Key) const;
  // What the digits typed so far would give; 0 when they give no valid date within the limits.
  TDateTime CandidateFromParts() const;

  TwwDBCustomDateTimePicker& p_;
  Parts parts_;
  TDateTime min_ = 0;
  TDateTime max_ = 0;
};
