// The picker's drop-down calendar and the picker's DropDown / CloseUp.
#include "controls/composite/DateTimePickerCalendar.h"

#include <algorithm>

#include "controls/composite/ComboButtonFamily.h"

#include "controls/composite/DateTimePicker.h"
#include "platform/data/Fields.h"
#include "platform/gui/Application.h"
#include "platform/gui/Messages.h"
#include "platform/gui/Screen.h"
#include "platform/runtime/Clock.h"

// --- options ---------------------------------------------------------------------------------

TwwCalendarOptions::TwwCalendarOptions(TControl* AOwner)
    : colors_(std::make_unique<TwwDateTimeColors>(AOwner)),
      font_(std::make_unique<TFont>()),
      yearOptions_(std::make_unique<TwwPopupYearOptions>()) {}

TwwCalendarOptions::~TwwCalendarOptions() = default;

// The colours, font and year options are copied into this object's own instances, so two option
// sets never share them. A null source or one of another type goes to the base class.
void TwwCalendarOptions::Assign(TPersistent* Source) {
  if (auto* other = dynamic_cast<TwwCalendarOptions*>(Source)) {
    alignment_ = other->alignment_;
    colors_->Assign(other->colors_.get());
    font_->Assign(other->font_.get());
    options_ = other->options_;
    yearOptions_->Assign(other->yearOptions_.get());
    firstDayOfWeek_ = other->firstDayOfWeek_;
    PopupWidth = other->PopupWidth;
    PopupHeight = other->PopupHeight;
    return;
  }
  TPersistent::Assign(Source);
}

// PopupWidth and PopupHeight are not published here, although Assign copies them.
void TwwCalendarOptions::Publish(TPublisher<TwwCalendarOptions>& p) {
  using T = TwwCalendarOptions;
  p.Property("Alignment", &T::Alignment, &T::SetAlignment).Default(wwdtaLeft);
  p.Property("Colors", &T::Colors, &T::SetColors);
  p.Property("Font", &T::Font, &T::SetFont);
  p.Property("Options", &T::Options, &T::SetOptions).Default(TwwMonthOptions{mdoDayState});
  p.Property("PopupYearOptions", &T::PopupYearOptions, &T::SetPopupYearOptions);
  p.Property("FirstDayOfWeek", &T::FirstDayOfWeek, &T::SetFirstDayOfWeek).Default(wwdowLocaleDefault);
}

// --- placement -------------------------------------------------------------------------------

TPoint PickerCalendarPosition(TPoint Corner, TSize Picker, TSize Calendar, TwwDTCalAlignment Alignment,
                              Integer ScreenWidth, Integer WorkAreaBottom, Integer ScrollBarWidth) {
  // The calendar overlaps the picker's bottom edge by one pixel. It flips above only when it would
  // pass the work area's bottom and its top would stay below 0: with Corner.Y 700, picker height
  // 21, calendar height 160 and bottom 740, y is first 720, 880 is too low, so y becomes 540. With
  // no room on either side it stays below.
  Integer y = Corner.Y + Picker.cy - 1;
  if (WorkAreaBottom < y + Calendar.cy && Corner.Y - Calendar.cy > 0) y = Corner.Y - Calendar.cy;
  const bool fits = Corner.X + Calendar.cx < ScreenWidth;
  // One pixel less than the aligned position, because the return adds it back: the calendar's
  // right edge then falls exactly on the picker's.
  const Integer rightEdgesEqual = Corner.X + Picker.cx - Calendar.cx - 1;
  const Integer b = std::max<Integer>(ScrollBarWidth, 15);
  Integer x = Corner.X;
  switch (Alignment) {
    case wwdtaLeft:
      if (!fits) x = rightEdgesEqual;
      break;
    case wwdtaRight:
      // With Corner.X 100, picker width 250, calendar width 180 and a 17 pixel scroll bar, a
      // fitting calendar gets 152 and is placed at 153, ending 17 pixels short of the picker's
      // right edge. The lower bound of 0 matters when the calendar is wider than the space to its
      // left.
      x = std::max<Integer>(fits ? Corner.X + Picker.cx - b - Calendar.cx - 1 : rightEdgesEqual, 0);
      break;
    case wwdtaCenter:
      // The same numbers give 52 / 2 + 100 = 126, so the calendar is placed at 127.
      x = std::max<Integer>(fits ? (Picker.cx - Calendar.cx - b - 1) / 2 + Corner.X : rightEdgesEqual, 0);
      break;
  }
  // The window goes one pixel right of X.
  return {x + 1, y};
}

// --- the calendar window ---------------------------------------------------------------------

TwwPopupCalendar::TwwPopupCalendar(TComponent* AOwner)
    : TwwMonthCalendar(AOwner), picker_(dynamic_cast<TwwDBCustomDateTimePicker*>(AOwner)) {
  controlStyle_.Include(csReplicatable);
  OnChange = TNotifyEvent(this, &TwwPopupCalendar::CalendarChanged);
}

void TwwPopupCalendar::CreateParams(TCreateParams& Params) {
  TwwMonthCalendar::CreateParams(Params);
  SetDropDownWindowParams(Params);
}

QWidget* TwwPopupCalendar::CreateWidget(const TCreateParams& Params, QWidget*) {
  // The given parent is replaced by null, so the widget becomes a window of its own and is not
  // clipped to the picker.
  QWidget* w = TwwMonthCalendar::CreateWidget(Params, nullptr);
  // The picker keeps the focus and its keys.
  MakeDropDownWindowWidget(w);
  return w;
}

void TwwPopupCalendar::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // The base class handles the release first, since CloseUp reads the calendar's date.
  TwwMonthCalendar::MouseUp(Button, Shift, X, Y);
  MCHITTESTINFO info;
  info.pt = Point(X, Y);
  Perform(MCM_HITTEST, 0, reinterpret_cast<LPARAM>(&info));
  const bool inCalendar = (info.uHit & MCHT_CALENDAR) == MCHT_CALENDAR;
  // The week number code contains all the bits of the day name code (0x20003 and 0x20002), so this
  // one test excludes both; a date (0x20001) passes.
  const bool headerOrWeek = (info.uHit & MCHT_CALENDARDAY) == MCHT_CALENDARDAY;
  if (Button == mbLeft && inCalendar && !headerOrWeek && picker_) picker_->CloseUp(true);
}

void TwwPopupCalendar::CMCancelMode(TMessage& Message) {
  if (!picker_ || IsPopupMenuShowing()) return;
  // A press on the picker or its button is the picker's own to handle.
  for (auto* c = reinterpret_cast<TControl*>(Message.LParam); c; c = c->Parent())
    if (c == picker_ || c == this) return;
  picker_->CloseUp(true);
}

// Runs on each date change while the calendar is open, so the picker follows before anything is
// accepted. The record enters edit mode and the mark is set before the value changes.
void TwwPopupCalendar::CalendarChanged(TObject*) {
  if (!picker_ || !picker_->CanModify()) return;
  picker_->EditField();
  picker_->SetModifiedFlag(true);
  picker_->SetDate(Date());
}

// --- the picker's drop-down ------------------------------------------------------------------

bool TwwDBCustomDateTimePicker::GetCalendarVisible() const { return calendar_ && calendar_->Visible(); }

void TwwDBCustomDateTimePicker::SetCalendarAttributes(TwwCalendarOptions* Value) { calendarAttributes_->Assign(Value); }

void TwwDBCustomDateTimePicker::DropDown() {
  if (GetCalendarVisible() || IsTimeKind()) return;
  // A picker with a data source or field name but no field yet does not open; one with neither is
  // unbound and goes on.
  if (!Field() && (DataSource() || !DataField().empty())) return;
  if (!CanModify()) {
    SetCaretHidden(true);
    TCustomEdit::SetReadOnly(true);
    return;
  }
  TCustomEdit::SetReadOnly(false);
  // Saved before the pending digits are committed, so cancelling the calendar drops those digits
  // too.
  valueBeforeDropDown_ = value_;
  CommitTypedDigits();
  digitsPending_ = false;
  SetCaretHidden(true);

  const TPoint corner = Parent() ? Parent()->ClientToScreen({Left(), Top()}) : TPoint{Left(), Top()};
  // The calendar is created once and reused until FreeCalendar; the options are applied again at
  // every opening, so changes made in between take effect.
  if (!calendar_) {
    calendar_ = new TwwPopupCalendar(this);
    calendar_->SetVisible(false);
    calendar_->SetParent(this);
  }
  TwwCalendarOptions* options = calendarAttributes_.get();
  calendar_->SetBorderStyle(bsSingle);
  calendar_->SetCalColors(options->Colors());
  calendar_->OnCalcBoldDay = OnCalcBoldDay;
  calendar_->SetOptions(options->Options());
  calendar_->SetMaxDate(GetEffectiveMaxDate());
  calendar_->SetMinDate(GetEffectiveMinDate());
  calendar_->SetFont(options->Font());
  calendar_->SetPopupYearOptions(options->PopupYearOptions());
  calendar_->SetFirstDayOfWeek(options->FirstDayOfWeek());
  // The window must exist, with its font set, before it can be asked for its minimum size.
  calendar_->HandleNeeded();
  TRect minimum;
  calendar_->Perform(MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&minimum));

  // Read before ShowText fills the text, because the mark has to be set again afterwards.
  const bool wasEmpty = Text().empty() || value_ == 0;
  if (wasEmpty) {
    EditField();
    SetModifiedFlag(true);
    // Only an empty text takes today's date. The :: matters: plain Date would call the picker's
    // own method.
    if (Text().empty()) value_ = ::Date();
  }
  {
    // The calendar follows the value without handing it back.
    const TNotifyEvent follow = calendar_->OnChange;
    // Left attached, the handler would answer SetCalendarDate by writing the date back and marking
    // the picker modified.
    calendar_->OnChange = nullptr;
    ShowText(FormatValue(value_));
    calendar_->SetCalendarDate(value_);
    calendar_->OnChange = follow;
  }
  // Showing the text clears the edit's mark; the picker shows today, so it stays modified.
  if (wasEmpty) SetModifiedFlag(true);
  SetSelLength(0);
  OnDropDown.CallIfAssigned(this);
  savedShowHint_ = ShowHint();
  SetShowHint(false);

  // A configured size counts only if it reaches the minimum: with a minimum of 160, 200 stays 200,
  // while 120 and 0 both give 160.
  const Integer height = options->PopupHeight != 0 && options->PopupHeight >= minimum.Height() ? options->PopupHeight
                                                                                             : minimum.Height();
  const Integer width =
      options->PopupWidth != 0 && options->PopupWidth >= minimum.Width() ? options->PopupWidth : minimum.Width();
  TRect workArea;
  SystemParametersInfo(SPI_GETWORKAREA, 0, &workArea, 0);
  const TPoint at = PickerCalendarPosition(corner, {Width(), Height()}, {width, height}, options->Alignment(),
                                           GetSystemMetrics(SM_CXSCREEN), workArea.Bottom,
                                           GetSystemMetrics(SM_CXVSCROLL));
  calendar_->SetVisible(true);
  // SWP_NOACTIVATE keeps the focus in the picker, which passes its keys on to the calendar.
  SetWindowPos(calendar_->Handle(), HWND_TOPMOST, at.X, at.Y, width, height, SWP_SHOWWINDOW | SWP_NOACTIVATE);
}

void TwwDBCustomDateTimePicker::CloseUp(bool Accept) {
  // Cancelling the capture or running OnCloseUp can lead back here; the nested call returns at
  // once. The guard object clears the mark on every way out, including an exception from
  // SetDateTime.
  if (closingUp_) return;
  closingUp_ = true;
  struct ClearPickerClosingUp {
    bool& mark;
    ~ClearPickerClosingUp() { mark = false; }
  } clear{closingUp_};
  if (!GetCalendarVisible()) return;
  if (TControl* captured = GetCaptureControl()) captured->Perform(WM_CANCELMODE, 0, 0);
  const TDateTime chosen = Accept ? calendar_->Date() : 0;
  const String chosenText = Accept ? GetDisplayText(calendar_->Date()) : String();
  SetWindowPos(calendar_->Handle(), nullptr, 0, 0, 0, 0,
               SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  calendar_->SetVisible(false);
  if (Accept) {
    // Comparing display texts keeps an unchanged date from putting the record into edit mode. An
    // unbound picker needs nothing here, as CalendarChanged has already given it the date.
    if (Field() && chosenText != GetDisplayText(Field()->AsDateTime()) && EditCanModify()) {
      if (!chosenText.empty()) SetDate(chosen);
      else ShowText(String());
      SetModifiedFlag(true);
    }
  } else {
    // The value comes back, but the drop-down's edit mode and mark stay.
    const bool wasModified = Modified();
    SetDateTime(valueBeforeDropDown_);
    if (wasModified && !Modified()) SetModifiedFlag(true);
  }
  OnCloseUp.CallIfAssigned(this);
  SetShowHint(savedShowHint_);
  SetCaretHidden(true);
  Invalidate();
  // Has to follow the hiding above, because SelectSection selects nothing while the calendar is
  // open.
  SelectSection(value_);
  SelectAll();
}

void TwwDBCustomDateTimePicker::FreeCalendar() {
  // Deleting null does nothing, and the cleared pointer makes the next DropDown build a new
  // calendar.
  delete calendar_;
  calendar_ = nullptr;
}

Cardinal TwwDBCustomDateTimePicker::DestroyCalendarMessage() {
  // Registered once, at the first call; the system returns the same number for the same string.
  static const Cardinal message = RegisterWindowMessage("IPDATEPICKERDESTROYCALENDAR");
  return message;
}

void TwwDBCustomDateTimePicker::WndProc(TMessage& Message) {
  if (Message.Msg == DestroyCalendarMessage()) {
    // The message is posted, so the calendar may be open again when it arrives; it is then kept.
    if (!GetCalendarVisible()) FreeCalendar();
    return;
  }
  // Must come before the base class, or the edit would also act on a key the calendar has used.
  if (CalendarKeyDown(Message)) return;
  TCustomEdit::WndProc(Message);
}
