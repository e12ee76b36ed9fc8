/*
 * Wraps the native month calendar window and keeps its own copy of the date, limits, selection,
 * colours and options. Setters change the stored state and send it to the window; styles need a
 * new window, and CreateWnd then sends the stored state again. A date set by code goes through
 * SetDate, which refuses days outside the limits, to SetCalendarDate, which clamps and selects. A
 * choice made in the window comes back through CNNotify to SelectionChanged, which updates the
 * selection and, for a new single day, the date. In the limits and the selection ends, zero means
 * not set.
 */
#include "controls/composite/wwMonthCalendar.h"

#include <algorithm>
#include <cmath>

#include "platform/gui/Colors.h"
#include "platform/gui/Form.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/DateFormat.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/FormatSettings.h"

namespace {

// A date value holds days before the point and the time of day after it, so cutting the fraction
// leaves midnight of that day.
TDateTime CalendarDayOf(TDateTime value) { return std::trunc(value); }
// The fraction of a negative date is negative too, hence the absolute value: −1.25 is day −1 at
// 0.25, six in the morning.
TDateTime CalendarTimeOf(TDateTime value) { return std::fabs(value - std::trunc(value)); }

// Builds the exception for the caller to throw, so both limits word their errors alike in every
// setter.
EDateTimeError CalendarAboveMaximum(TDateTime Max) {
  return EDateTimeError("Date exceeds maximum of " + DateToStr(Max));
}
EDateTimeError CalendarBelowMinimum(TDateTime Min) {
  return EDateTimeError("Date is less than minimum of " + DateToStr(Min));
}

}  // namespace

// --- Colours -------------------------------------------------------------------------------

TwwDateTimeColors::TwwDateTimeColors(TControl* AOwner)
    : owner_(AOwner),
      colors_{clWindow, clWindowText, clActiveCaption, clWhite, clWhite, clInactiveCaptionText} {}

// Each default repeats the constructor's value for the same colour, so the two lists must change
// together. The background in slot 0 has no property here.
void TwwDateTimeColors::Publish(TPublisher<TwwDateTimeColors>& p) {
  p.Property("TextColor", &TwwDateTimeColors::TextColor, &TwwDateTimeColors::SetTextColor).Default(clWindowText);
  p.Property("TitleBackColor", &TwwDateTimeColors::TitleBackColor, &TwwDateTimeColors::SetTitleBackColor)
      .Default(clActiveCaption);
  p.Property("TitleTextColor", &TwwDateTimeColors::TitleTextColor, &TwwDateTimeColors::SetTitleTextColor)
      .Default(clWhite);
  p.Property("MonthBackColor", &TwwDateTimeColors::MonthBackColor, &TwwDateTimeColors::SetMonthBackColor)
      .Default(clWhite);
  p.Property("TrailingTextColor", &TwwDateTimeColors::TrailingTextColor, &TwwDateTimeColors::SetTrailingTextColor)
      .Default(clInactiveCaptionText);
}

void TwwDateTimeColors::SetColorByIndex(Integer Index, TColor Value) {
  // The index is both the slot in colors_ and the colour code of the native message, so the order
  // of the array must not change. With an owner that is not a month calendar the colour is only
  // stored.
  if (auto* calendar = dynamic_cast<TwwMonthCalendar*>(owner_))
    calendar->Perform(MCM_SETCOLOR, static_cast<WPARAM>(Index), static_cast<LPARAM>(ColorToRGB(Value)));
  // Keeps the colour as given, not resolved, so a system colour is looked up again the next time
  // it is applied. An index out of range throws here.
  colors_.at(static_cast<size_t>(Index)) = Value;
}

// A new window starts with its own colours, so CreateWnd calls this to send the stored ones.
void TwwDateTimeColors::ApplyColors() {
  for (size_t i = 0; i < colors_.size(); ++i) SetColorByIndex(static_cast<Integer>(i), colors_[i]);
}

void TwwDateTimeColors::Assign(TPersistent* Source) {
  if (auto* other = dynamic_cast<TwwDateTimeColors*>(Source)) {
    // The background stays: it follows the control's own Color.
    for (size_t i = 1; i < colors_.size(); ++i) colors_[i] = other->colors_[i];
    return;
  }
  throw EConvertError("Cannot assign a " + (Source ? Source->ClassName() : String("nil")) + " to a " + ClassName());
}

void TwwPopupYearOptions::Publish(TPublisher<TwwPopupYearOptions>& p) {
  p.Property("YearsPerColumn", &TwwPopupYearOptions::YearsPerColumn).Default(10);
  p.Property("NumberColumns", &TwwPopupYearOptions::NumberColumns).Default(2);
  p.Property("StartYear", &TwwPopupYearOptions::StartYear).Default(1990);
  p.Property("ShowEditYear", &TwwPopupYearOptions::ShowEditYear).Default(false);
}

void TwwPopupYearOptions::Assign(TPersistent* Source) {
  if (auto* other = dynamic_cast<TwwPopupYearOptions*>(Source)) {
    YearsPerColumn = other->YearsPerColumn;
    NumberColumns = other->NumberColumns;
    StartYear = other->StartYear;
    ShowEditYear = other->ShowEditYear;
    return;
  }
  TPersistent::Assign(Source);
}

void TCalendarPopupMenu::Popup(Integer X, Integer Y) {
  // True only while the base Popup call runs. The catch clears it as well, since a throw would
  // otherwise leave the menu marked as open.
  poppedUp_ = true;
  try {
    TPopupMenu::Popup(X, Y);
  } catch (...) {
    poppedUp_ = false;
    throw;
  }
  poppedUp_ = false;
}

// --- The calendar --------------------------------------------------------------------------

TwwMonthCalendar::TwwMonthCalendar(TComponent* AOwner)
    : TMonthCalendar(AOwner),
      calColors_(std::make_unique<TwwDateTimeColors>(this)),
      yearOptions_(std::make_unique<TwwPopupYearOptions>()) {
  SetControlStyle(TControlStyle{csCaptureMouse, csClickEvents, csOpaque, csDoubleClicks, csFixedHeight});
  SetColor(clWindow);
  SetParentColor(false);
  SetTabStop(true);
  SetBounds(Left(), Top(), 155, Height());
  // The calendar owns the menu and the menu owns its items, so neither is deleted by hand.
  monthMenu_ = new TCalendarPopupMenu(this);
  monthMenu_->SetAlignment(paRight);
  for (const String& name : FormatSettings().LongMonthNames) {
    auto* item = new TMenuItem(monthMenu_);
    item->SetCaption(name);
    item->OnClick = TNotifyEvent(this, &TwwMonthCalendar::MonthMenuClick);
    monthMenu_->Items()->Add(item);
  }
  // The current time of day goes in with the date, and SetDate later carries it over to other
  // days.
  SetCalendarDate(::Now());
  SetFirstDayOfWeek(wwdowLocaleDefault);
}

TwwMonthCalendar::~TwwMonthCalendar() {
  Destroying();
  // The window is destroyed here, while the members and this class's handlers still exist. Left to
  // the base destructor, messages sent during the destruction would no longer reach them.
  DestroyHandle();
}

void TwwMonthCalendar::Publish(TPublisher<TwwMonthCalendar>& p) {
  p.Property("Color", &TwwMonthCalendar::Color, &TwwMonthCalendar::SetColor).Default(clWindow);
  p.Property("TabStop", &TwwMonthCalendar::TabStop, &TwwMonthCalendar::SetTabStop).Default(true);
  // The platform calendar's own selection properties are this calendar's, kept out of streams.
  p.Property("EndDate", &TwwMonthCalendar::SelectionEnd, &TwwMonthCalendar::SetSelectionEnd).AsDate().Stored(false);
  // A second name for MaxSelectCount. Only that one is streamed, so the value is not written
  // twice.
  p.Property("MaxSelectRange", &TwwMonthCalendar::MaxSelectCount, &TwwMonthCalendar::SetMaxSelectCount)
      .Stored(false);
  p.Property("BorderStyle", &TwwMonthCalendar::BorderStyle, &TwwMonthCalendar::SetBorderStyle).Default(bsNone);
  p.Property("CalColors", &TwwMonthCalendar::CalColors, &TwwMonthCalendar::SetCalColors);
  p.Property("Date", &TwwMonthCalendar::Date, &TwwMonthCalendar::SetDate).AsDate();
  p.Property("FirstDayOfWeek", &TwwMonthCalendar::FirstDayOfWeek, &TwwMonthCalendar::SetFirstDayOfWeek)
      .Default(wwdowLocaleDefault);
  p.Property("MaxDate", &TwwMonthCalendar::MaxDate, &TwwMonthCalendar::SetMaxDate).AsDate().Default(0.0);
  p.Property("MaxSelectCount", &TwwMonthCalendar::MaxSelectCount, &TwwMonthCalendar::SetMaxSelectCount).Default(31);
  p.Property("MinDate", &TwwMonthCalendar::MinDate, &TwwMonthCalendar::SetMinDate).AsDate().Default(0.0);
  p.Property("Options", &TwwMonthCalendar::Options, &TwwMonthCalendar::SetOptions)
      .Default(TwwMonthOptions{mdoDayState});
  p.Property("PopupYearOptions", &TwwMonthCalendar::PopupYearOptions, &TwwMonthCalendar::SetPopupYearOptions);
  p.Property("Time", &TwwMonthCalendar::Time, &TwwMonthCalendar::SetTime).AsDate();
  p.Property("OnCalcBoldDay", &TwwMonthCalendar::OnCalcBoldDay);
  p.Property("OnChange", &TwwMonthCalendar::OnChange);
  p.Property("OnMouseDown", &TwwMonthCalendar::OnMouseDown);
  p.Property("OnMouseUp", &TwwMonthCalendar::OnMouseUp);
  p.Property("OnMouseMove", &TwwMonthCalendar::OnMouseMove);
}

void TwwMonthCalendar::DoChange() { OnChange.CallIfAssigned(this); }

bool TwwMonthCalendar::OutsideLimits(TDateTime Day) const {
  // Limits are compared by whole days, so any time on the last allowed day is still inside.
  Day = CalendarDayOf(Day);
  return (maxDate_ != 0 && Day > CalendarDayOf(maxDate_)) || (minDate_ != 0 && Day < CalendarDayOf(minDate_));
}

void TwwMonthCalendar::SetBorderStyle(TBorderStyle Value) {
  if (Value == borderStyle_) return;
  borderStyle_ = Value;
  // The border is a window style read in CreateParams, so it shows only on a new window.
  RecreateWnd();
}

void TwwMonthCalendar::SetOptions(TwwMonthOptions Value) {
  if (Value == options_) return;
  options_ = Value;
  // The options become window styles, which are read again by the RecreateWnd that follows;
  // CreateWnd then repeats this limit for the new window.
  if (options_.Contains(mdoMultiSelect)) Perform(MCM_SETMAXSELCOUNT, static_cast<WPARAM>(maxSelectCount_), 0);
  RecreateWnd();
  Invalidate();
}

// --- Dates and limits ----------------------------------------------------------------------

void TwwMonthCalendar::SetDate(TDateTime Value) {
  // Only the day counts: the same day with another time changes nothing.
  if (CalendarDayOf(Value) == CalendarDayOf(date_)) return;
  // The time of day is kept. With 45000.75 stored, setting 45010.2 gives 45010.75.
  const TDateTime wanted = CalendarDayOf(Value) + CalendarTimeOf(date_);
  if (wanted == 0) {
    Invalidate();
    return;
  }
  // An explicit date outside the limits is refused with an exception, where SetCalendarDate would
  // quietly move it to the limit.
  if (maxDate_ != 0 && CalendarDayOf(wanted) > CalendarDayOf(maxDate_))
    throw CalendarAboveMaximum(maxDate_);
  if (minDate_ != 0 && CalendarDayOf(wanted) < CalendarDayOf(minDate_))
    throw CalendarBelowMinimum(minDate_);
  const TDateTime old = date_;
  try {
    SetCalendarDate(wanted);
  } catch (...) {
    // Selects the earlier date again before the exception goes on to the caller.
    SetCalendarDate(old);
    throw;
  }
}

void TwwMonthCalendar::SetTime(TDateTime Value) {
  if (CalendarTimeOf(Value) == CalendarTimeOf(date_)) return;
  // The day stays and only the fraction changes, the mirror image of SetDate.
  const TDateTime wanted = CalendarDayOf(date_) + CalendarTimeOf(Value);
  if (wanted == 0) {
    Invalidate();
    return;
  }
  SetCalendarDate(wanted);
}

void TwwMonthCalendar::SetMaxDate(TDateTime Value) {
  // The limits are checked against each other only when both are set, so zero can always clear the
  // maximum.
  if (Value != 0 && minDate_ != 0 && CalendarDayOf(Value) < CalendarDayOf(minDate_))
    throw CalendarBelowMinimum(minDate_);
  if (Value == maxDate_) return;
  // The range is sent before the field changes, so an exception on the way leaves the old limit
  // stored.
  SetDateRange(Value, minDate_);
  maxDate_ = Value;
}

void TwwMonthCalendar::SetMinDate(TDateTime Value) {
  if (maxDate_ != 0 && CalendarDayOf(Value) > CalendarDayOf(maxDate_))
    throw CalendarAboveMaximum(maxDate_);
  if (Value == minDate_) return;
  SetDateRange(maxDate_, Value);
  minDate_ = Value;
}

void TwwMonthCalendar::SetDateRange(TDateTime Max, TDateTime Min) {
  // An entry is filled only when its flag is set, and the window reads only flagged entries. The
  // parameters come as maximum, then minimum, the reverse of the array's order.
  SYSTEMTIME range[2];
  WPARAM flags = 0;
  if (Min != 0) {
    flags |= GDTR_MIN;
    range[0] = DateToSystemTime(Min);
  }
  if (Max != 0) {
    flags |= GDTR_MAX;
    range[1] = DateToSystemTime(Max);
  }
  // No flags clears the window's range: a limit set back to none must free the days it held.
  Perform(MCM_SETRANGE, flags, reinterpret_cast<LPARAM>(range));
}

void TwwMonthCalendar::SetMaxSelectCount(Integer Value) {
  if (Value == maxSelectCount_) return;
  maxSelectCount_ = Value;
  Perform(MCM_SETMAXSELCOUNT, static_cast<WPARAM>(Value), 0);
}

void TwwMonthCalendar::SetFirstDayOfWeek(TwwCalDayOfWeek Value) {
  // The runtime counts Sunday as 0; the calendar counts Monday as 0.
  const Integer day = Value == wwdowLocaleDefault ? (FormatSettings().FirstDayOfWeek + 6) % 7 : Integer(Value);
  // With Sunday as the runtime's first day, (0 + 6) % 7 = 6; with Monday, (1 + 6) % 7 = 0.
  Perform(MCM_SETFIRSTDAYOFWEEK, 0, day);
  // Stores the choice, not the computed day, so a locale default is worked out afresh for each new
  // window.
  firstDayOfWeek_ = Value;
}

bool TwwMonthCalendar::SetCurrentSelection(TDateTime Value) {
  if (options_.Contains(mdoMultiSelect)) {
    // A multiple-selection window takes ranges, so one day is sent as a range with equal ends.
    SYSTEMTIME range[2] = {DateToSystemTime(Value), DateToSystemTime(Value)};
    const bool accepted = Perform(MCM_SETSELRANGE, 0, reinterpret_cast<LPARAM>(range)) != 0;
    selectionStart_ = selectionEnd_ = CalendarDayOf(Value);
    return accepted;
  }
  SYSTEMTIME st = DateToSystemTime(Value);
  return Perform(MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&st)) != 0;
}

void TwwMonthCalendar::SetSelectionRange(TDateTime A, TDateTime B) {
  // Without multiple selection this does nothing, so the setters that call it then change only
  // their field.
  if (!options_.Contains(mdoMultiSelect)) return;
  SYSTEMTIME range[2] = {DateToSystemTime(A), DateToSystemTime(B)};
  Perform(MCM_SETSELRANGE, 0, reinterpret_cast<LPARAM>(range));
  // The ends may come in either order; the earlier day becomes the start.
  selectionStart_ = std::min(CalendarDayOf(A), CalendarDayOf(B));
  selectionEnd_ = std::max(CalendarDayOf(A), CalendarDayOf(B));
}

// Returns true only when Value itself was stored. Zero leaves the slot alone. A value outside the
// limits puts the limit in the slot and then throws, so the slot has changed even though the call
// failed. Callers cut the time off first.
bool TwwMonthCalendar::StoreSelectionBound(TDateTime& Slot, TDateTime Value) {
  if (Value == 0) {
    Invalidate();
    return false;
  }
  if (maxDate_ != 0 && Value > CalendarDayOf(maxDate_)) {
    Slot = maxDate_;
    throw CalendarAboveMaximum(maxDate_);
  }
  if (minDate_ != 0 && Value < CalendarDayOf(minDate_)) {
    Slot = minDate_;
    throw CalendarBelowMinimum(minDate_);
  }
  Slot = Value;
  return true;
}

void TwwMonthCalendar::SetSelectionStart(TDateTime Value) {
  Value = CalendarDayOf(Value);
  if (StoreSelectionBound(selectionStart_, Value) && selectionEnd_ != 0 && Value > selectionEnd_)
    SetSelectionRange(Value, selectionEnd_);
}

void TwwMonthCalendar::SetSelectionEnd(TDateTime Value) {
  Value = CalendarDayOf(Value);
  if (StoreSelectionBound(selectionEnd_, Value) && selectionStart_ != 0 && Value > selectionStart_)
    SetSelectionRange(Value, selectionStart_);
}

bool TwwMonthCalendar::SetCalendarDate(TDateTime Value) {
  // Clamps instead of throwing, and takes the limit with its own time of day. With a maximum of
  // 45000, a value of 45010.5 becomes 45000.
  if (maxDate_ != 0 && CalendarDayOf(Value) > CalendarDayOf(maxDate_)) Value = maxDate_;
  else if (minDate_ != 0 && CalendarDayOf(Value) < CalendarDayOf(minDate_)) Value = minDate_;
  else if (minDate_ == 0 && Value < 0) Value = 1;  // 31 December 1899
  if (options_.Contains(mdoMultiSelect)) selectionStart_ = selectionEnd_ = Value;
  // When the window refuses the selection, date_ keeps its old value and the caller gets false.
  if (!SetCurrentSelection(Value)) return false;
  date_ = Value;
  return true;
}

// --- Size and window -----------------------------------------------------------------------

void TwwMonthCalendar::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  // Only an existing window can tell its minimum size, so before that the bounds pass unchanged.
  // Afterwards a smaller request is raised to the minimum.
  if (HandleAllocated()) {
    TRect minimum;
    if (Perform(MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&minimum)) != 0) {
      AWidth = std::max(AWidth, minimum.Width());
      AHeight = std::max(AHeight, minimum.Height());
    }
  }
  TMonthCalendar::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TwwMonthCalendar::AdjustToMinSize() {
  TRect minimum;
  if (Perform(MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&minimum)) == 0) return;
  // Calls the base directly, as the minimum is already known here. The control only grows; a
  // larger size stays as it is.
  TMonthCalendar::SetBounds(Left(), Top(), std::max(Width(), minimum.Width()), std::max(Height(), minimum.Height()));
}

void TwwMonthCalendar::CreateParams(TCreateParams& Params) {
  TMonthCalendar::CreateParams(Params);
  Params.WinClassName = MONTHCAL_CLASS;
  // The calendar's styles come from Options alone.
  Params.Style &= ~(MCS_DAYSTATE | MCS_MULTISELECT | MCS_WEEKNUMBERS | MCS_NOTODAYCIRCLE | MCS_NOTODAY);
  if (options_.Contains(mdoDayState)) Params.Style |= MCS_DAYSTATE;
  if (options_.Contains(mdoMultiSelect)) Params.Style |= MCS_MULTISELECT;
  if (options_.Contains(mdoWeekNumbers)) Params.Style |= MCS_WEEKNUMBERS;
  if (options_.Contains(mdoNoTodayCircle)) Params.Style |= MCS_NOTODAYCIRCLE;
  if (options_.Contains(mdoNoToday)) Params.Style |= MCS_NOTODAY;
  if (borderStyle_ == bsSingle) Params.Style |= WS_BORDER;
  // Windows sends double-click messages only to window classes with this style.
  Params.WindowClassStyle |= CS_DBLCLKS;
}

void TwwMonthCalendar::CreateWnd() {
  TMonthCalendar::CreateWnd();
  // The limits go in before the selection, so that the days are selected under the range in force.
  SetDateRange(maxDate_, minDate_);
  if (options_.Contains(mdoMultiSelect)) {
    // Must come before the range below, because the window refuses a range longer than its current
    // maximum.
    Perform(MCM_SETMAXSELCOUNT, static_cast<WPARAM>(maxSelectCount_), 0);
    // The end is passed first, which does no harm since SetSelectionRange sorts the two. If either
    // is unset, the single stored date is selected instead.
    if (selectionStart_ != 0 && selectionEnd_ != 0) SetSelectionRange(selectionEnd_, selectionStart_);
    else SetCalendarDate(date_);
  } else {
    SetCalendarDate(date_);
  }
  calColors_->ApplyColors();
  SetFirstDayOfWeek(firstDayOfWeek_);
  // Comes last, when the window has all its settings, and enlarges the control if its minimum has
  // grown.
  AdjustToMinSize();
}

void TwwMonthCalendar::Loaded() {
  TMonthCalendar::Loaded();
  RecreateWnd();
}

void TwwMonthCalendar::CMColorChanged(TMessage& Message) {
  inherited::DispatchMessageMap(Message);
  Invalidate();
}

void TwwMonthCalendar::CMFontChanged(TMessage& Message) {
  inherited::DispatchMessageMap(Message);
  // The minimum size depends on the font, so a larger one may need a larger control.
  AdjustToMinSize();
  Invalidate();
}

void TwwMonthCalendar::CMShowingChanged(TMessage& Message) {
  inherited::DispatchMessageMap(Message);
  yearMenuShown_ = monthMenuShown_ = false;
}

// --- Notifications -------------------------------------------------------------------------

void TwwMonthCalendar::CNNotify(TMessage& Message) {
  auto* header = reinterpret_cast<NMHDR*>(Message.LParam);
  if (header && header->code == MCN_SELCHANGE) {
    SelectionChanged(*reinterpret_cast<NMSELCHANGE*>(Message.LParam));
  } else if (header && header->code == MCN_GETDAYSTATE) {
    // While the component is loading, the request is taken but not answered, so OnCalcBoldDay does
    // not run on a half-read form.
    if (!IsLoading()) AnswerDayStates(*reinterpret_cast<NMDAYSTATE*>(Message.LParam));
  } else if (!inherited::DispatchMessageMap(Message)) {
    DefaultHandler(Message);
  }
}

void TwwMonthCalendar::SelectionChanged(const NMSELCHANGE& Change) {
  const TDateTime start = CalendarDayOf(SystemTimeToDate(Change.stSelStart));
  const TDateTime end = CalendarDayOf(SystemTimeToDate(Change.stSelEnd));
  const TDateTime oldStart = selectionStart_, oldEnd = selectionEnd_;
  if (minDate_ != 0 && start < CalendarDayOf(minDate_)) SetSelectionStart(minDate_);
  else selectionStart_ = start;
  if (options_.Contains(mdoMultiSelect)) {
    if (minDate_ != 0 && end < CalendarDayOf(minDate_)) SetSelectionEnd(minDate_);
    else selectionEnd_ = end;
    // Only a real difference from the previous ends sets the flag, so a repeated notification of
    // the same range does not.
    if (selectionStart_ != oldStart || selectionEnd_ != oldEnd) selectionChangedInPress_ = true;
  } else {
    // In single selection the end follows the start, which makes the one-day test below hold.
    SetSelectionEnd(selectionStart_);
  }
  // A range of several days changes neither the date nor fires OnChange. A single day does both,
  // but only if it differs from the stored day.
  if (CalendarDayOf(selectionStart_) == CalendarDayOf(selectionEnd_) &&
      CalendarDayOf(selectionStart_) != CalendarDayOf(date_)) {
    SetDate(selectionStart_);
    DoChange();
  }
}

// Every requested month is answered, however many the calendar shows: the request's buffer is
// sized to its count.
void TwwMonthCalendar::AnswerDayStates(NMDAYSTATE& Request) {
  if (!Request.prgDayState) return;
  Integer year = Request.stStart.wYear, month = Request.stStart.wMonth;
  for (Integer i = 0; i < Request.cDayState; ++i) {
    MONTHDAYSTATE mask = 0;
    // Without a handler each mask stays zero and no day is bold.
    if (OnCalcBoldDay) {
      const Integer days = DaysInAMonth(static_cast<Word>(year), static_cast<Word>(month));
      for (Integer day = 1; day <= days; ++day) {
        // Reset for every day, so a day is bold only when the handler says so for that day.
        bool accept = false;
        OnCalcBoldDay(this, EncodeDate(static_cast<Word>(year), static_cast<Word>(month), static_cast<Word>(day)),
                      month, day, year, accept);
        // Bit 0 stands for day 1, so day 31 sets bit 30.
        if (accept) mask |= MONTHDAYSTATE(1) << (day - 1);
      }
    }
    Request.prgDayState[i] = mask;
    // Rolls over the year end: a request for three months from December 2023 covers January and
    // February 2024.
    if (++month > 12) {
      month = 1;
      ++year;
    }
  }
}
