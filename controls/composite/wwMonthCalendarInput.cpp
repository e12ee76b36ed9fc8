// The calendar's mouse, title menus and keys.
#include <algorithm>
#include <cmath>

#include "controls/composite/wwMonthCalendar.h"
#include "controls/foundation/Intl.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Form.h"
#include "platform/gui/Screen.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/SysUtils.h"

namespace {

// The date (Year, Month, Day) with the day cut to the month's length.
TDateTime CalendarClampedDate(Integer Year, Integer Month, Integer Day) {
  // A day past the month's end falls back to its last day: (2023, 2, 31) gives 28 February 2023.
  // The paging and menu code relies on this to keep the current day number where the target month
  // has it.
  const Integer days = DaysInAMonth(static_cast<Word>(Year), static_cast<Word>(Month));
  return EncodeDate(static_cast<Word>(Year), static_cast<Word>(Month), static_cast<Word>(std::min(Day, days)));
}

// Year and month after moving Months months from (Year, Month).
void CalendarShiftMonth(Integer& Year, Integer& Month, Integer Months) {
  // Counts months from year 0 with a zero-based month, so year borders need no special case.
  // January 2024 moved by -1 is 2024 * 12 + 0 - 1 = 24287, which splits into year 2023 and
  // remainder 11, that is December.
  const Integer total = Year * 12 + (Month - 1) + Months;
  Year = total / 12;
  Month = total % 12 + 1;
}

// Days of the neighbouring months shown at the edges of the grid count as days too; titles, week
// numbers and blank areas do not.
bool CalendarIsDayHit(UINT Hit) {
  return Hit == MCHT_CALENDARDATE || Hit == MCHT_CALENDARDATEPREV || Hit == MCHT_CALENDARDATENEXT;
}

}  // namespace

// St means something only for zones that carry a date, so callers look at the returned zone before
// they read it.
UINT TwwMonthCalendar::HitAt(Integer X, Integer Y, SYSTEMTIME& St) {
  MCHITTESTINFO info;
  info.pt = Point(X, Y);
  Perform(MCM_HITTEST, 0, reinterpret_cast<LPARAM>(&info));
  St = info.st;
  return info.uHit;
}

void TwwMonthCalendar::VisibleMonths(SYSTEMTIME& First, SYSTEMTIME& Last) {
  SYSTEMTIME range[2];
  // GMR_VISIBLE limits the range to months shown in full and leaves out the neighbours' trailing
  // days. With a single month on view, First and Last fall in the same month.
  Perform(MCM_GETMONTHRANGE, GMR_VISIBLE, reinterpret_cast<LPARAM>(range));
  First = range[0];
  Last = range[1];
}

bool TwwMonthCalendar::IsPopupMenuShowing() const {
  // The year menu is null until BuildYearMenu first runs, hence its check. The month menu has none
  // and must exist before any mouse press gets here.
  return (yearMenu_ && yearMenu_->IsPoppedUp()) || monthMenu_->IsPoppedUp();
}

void TwwMonthCalendar::FocusIfVisible() {
  if (Visible() && CanFocus() && !Focused()) SetFocus();
}

// --- Mouse ---------------------------------------------------------------------------------

void TwwMonthCalendar::WndProc(TMessage& Message) {
  if (!IsDesigning() && Showing()) {
    switch (Message.Msg) {
      case WM_MOUSEMOVE: {
        // Days beyond the limits are never seen by the calendar, so a drag cannot reach them.
        SYSTEMTIME st;
        if (CalendarIsDayHit(HitAt(Message.XPos(), Message.YPos(), st)) && OutsideLimits(SystemTimeToDate(st)))
          return;
        break;
      }
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
        // Recorded from the raw message, before the inherited WndProc below passes the press on.
        // PopupTitleMenu later uses these two flags to tell a press that dismisses an open menu
        // from one that should open it.
        yearMenuUpAtPress_ = yearMenu_ && yearMenu_->IsPoppedUp();
        monthMenuUpAtPress_ = monthMenu_->IsPoppedUp();
        break;
      default:
        break;
    }
  }
  TMonthCalendar::WndProc(Message);
}

void TwwMonthCalendar::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // Right presses skip everything below: no focus change, no OnMouseDown from here, and the menu
  // flags stay as they are.
  if (Button == mbRight) {
    TMonthCalendar::MouseDown(Button, Shift, X, Y);
    return;
  }
  FocusIfVisible();
  SYSTEMTIME st;
  const UINT hit = HitAt(X, Y, st);
  const bool onDay = CalendarIsDayHit(hit);
  try {
    // Month, day and year are passed as zeros when the press is not on a day, so a handler can
    // test for that.
    OnMouseDown.CallIfAssigned(this, Button, Shift, X, Y, onDay ? Integer(st.wMonth) : 0,
                               onDay ? Integer(st.wDay) : 0, onDay ? Integer(st.wYear) : 0);
  } catch (...) {
    // The handler vetoed the press: it ends here, silently.
    yearMenuShown_ = monthMenuShown_ = false;
    return;
  }
  // Title presses are handled completely here and return, so the inherited MouseDown does not act
  // on them a second time.
  switch (hit) {
    case MCHT_TITLEBTNPREV:
    case MCHT_TITLEBTNNEXT:
      yearMenuShown_ = monthMenuShown_ = false;
      TitleButton(hit == MCHT_TITLEBTNNEXT);
      return;
    case MCHT_TITLEYEAR:
      monthMenuShown_ = false;
      PopupTitleMenu(true, X, Y, st);
      return;
    case MCHT_TITLEMONTH:
      yearMenuShown_ = false;
      PopupTitleMenu(false, X, Y, st);
      return;
    default:
      break;
  }
  yearMenuShown_ = monthMenuShown_ = false;
  if (onDay) {
    const TDateTime day = SystemTimeToDate(st);
    // The limits may carry a time of day, so whole days are compared: with a maximum of 20 June
    // 18:00, a press on 20 June goes through, while one on 21 June selects the maximum instead.
    // Returning keeps the inherited code from selecting the forbidden day.
    if (maxDate_ != 0 && day > std::trunc(maxDate_)) {
      SetDate(maxDate_);
      return;
    }
    if (minDate_ != 0 && day < std::trunc(minDate_)) {
      SetDate(minDate_);
      return;
    }
  }
  TMonthCalendar::MouseDown(Button, Shift, X, Y);
}

void TwwMonthCalendar::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  SYSTEMTIME st;
  const bool onDay = CalendarIsDayHit(HitAt(X, Y, st));
  OnMouseUp.CallIfAssigned(this, Button, Shift, X, Y, onDay ? Integer(st.wMonth) : 0, onDay ? Integer(st.wDay) : 0,
                           onDay ? Integer(st.wYear) : 0);
  // In multi-select mode a change made during the press is reported here, once, on release and
  // after OnMouseUp. The flag is cleared first so that the next release does not report it again.
  if (options_.Contains(mdoMultiSelect) && selectionChangedInPress_) {
    selectionChangedInPress_ = false;
    DoChange();
  }
  TMonthCalendar::MouseUp(Button, Shift, X, Y);
}

void TwwMonthCalendar::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  SYSTEMTIME st;
  const bool onDay = CalendarIsDayHit(HitAt(X, Y, st));
  OnMouseMove.CallIfAssigned(this, Shift, X, Y, onDay ? Integer(st.wMonth) : 0, onDay ? Integer(st.wDay) : 0,
                             onDay ? Integer(st.wYear) : 0);
  TMonthCalendar::MouseMove(Shift, X, Y);
}

void TwwMonthCalendar::TitleButton(bool Next) {
  SYSTEMTIME first, last;
  VisibleMonths(first, last);
  // The number of months one click on a title button scrolls. Next counts from the last visible
  // month and previous from the first: with June and July shown and a delta of 2, next leads to
  // September and previous to April.
  const auto delta = static_cast<Integer>(Perform(MCM_GETMONTHDELTA));
  Word y, m, d;
  DecodeDate(date_, y, m, d);
  if (Next) {
    Integer year = last.wYear, month = last.wMonth;
    CalendarShiftMonth(year, month, delta);
    const TDateTime target = CalendarClampedDate(year, month, d);
    // The day is carried over before the limit is tested. From 31 May with a delta of 1 the target
    // is 30 June; if the maximum is 20 June, the date stops at the maximum with a beep.
    if (maxDate_ != 0 && target > std::trunc(maxDate_)) {
      SetDate(maxDate_);
      Beep();
    } else {
      SetDate(target);
    }
  } else {
    Integer year = first.wYear, month = first.wMonth;
    CalendarShiftMonth(year, month, -delta);
    const TDateTime target = CalendarClampedDate(year, month, d);
    if (minDate_ == 0 || target >= std::trunc(minDate_)) {
      SetDate(target);
    } else {
      SetDate(minDate_);
      Beep();
    }
  }
  // Runs on every path, including the one where a limit stopped the move.
  DoChange();
}

// --- Title menus ---------------------------------------------------------------------------

void TwwMonthCalendar::BuildYearMenu(Integer TitleYear) {
  // Created on first use and owned by the calendar. Later calls empty and refill the same menu,
  // because the options, the limits and the date may have changed since.
  if (!yearMenu_) yearMenu_ = new TCalendarPopupMenu(this);
  TMenuItem* items = yearMenu_->Items();
  while (items->Count() > 0) delete items->Items(items->Count() - 1);
  const TNotifyEvent click(this, &TwwMonthCalendar::YearMenuClick);
  const TwwPopupYearOptions& o = *yearOptions_;
  auto add = [&](const String& caption) {
    auto* item = new TMenuItem(yearMenu_);
    item->SetCaption(caption);
    item->OnClick = click;
    items->Add(item);
    return item;
  };
  // YearMenuClick recognises this item by its caption not being a number, so the label must not
  // read as one.
  if (o.ShowEditYear) {
    add(GlobalIntl->MonthCalendar()->PopupYearLabel);
    add("-");
  }
  Word y, m, d;
  DecodeDate(date_, y, m, d);
  for (Integer i = 0; i < o.YearsPerColumn * o.NumberColumns; ++i) {
    const Integer year = o.StartYear + i;
    TMenuItem* item = add(IntToStr(year));
    item->SetChecked(year == TitleYear);
    // A year is offered only if the current month and day fall within the limits in that year.
    // With the date on 10 March and a minimum of 15 June 2000, 2000 is disabled and 2001 enabled.
    item->SetEnabled(!OutsideLimits(CalendarClampedDate(year, m, d)));
    // With 10 years per column, the item at i = 10 starts the second column. When the edit item is
    // shown, the first year also starts a new column, which leaves the edit item and its separator
    // in a column of their own.
    const bool newColumn = (i != 0 && o.YearsPerColumn != 0 && i % o.YearsPerColumn == 0) ||
                           (i == 0 && o.ShowEditYear && o.YearsPerColumn != 1);
    if (newColumn) item->SetBreak(mbBarBreak);
  }
}

void TwwMonthCalendar::BuildMonthMenu(Integer TitleYear, Integer TitleMonth) {
  Word y, m, d;
  DecodeDate(date_, y, m, d);
  for (Integer month = 1; month <= 12; ++month) {
    // Items are found by position, so the month menu must already hold twelve, January first.
    TMenuItem* item = monthMenu_->Items()->Items(month - 1);
    item->SetChecked(month == TitleMonth);
    // The test uses the current day, not the whole month: with the date on the 25th and a maximum
    // of 20 June, June is disabled.
    item->SetEnabled(!OutsideLimits(CalendarClampedDate(TitleYear, month, d)));
  }
}

void TwwMonthCalendar::PopupTitleMenu(bool YearMenu, Integer X, Integer Y, const SYSTEMTIME& Title) {
  const bool upAtPress = YearMenu ? yearMenuUpAtPress_ : monthMenuUpAtPress_;
  bool& shown = YearMenu ? yearMenuShown_ : monthMenuShown_;
  // The title's year and month must match those of the last menu, so with several months on view a
  // press on another month's title still opens its menu.
  if ((upAtPress || shown) && Title.wYear == titleYear_ && Title.wMonth == titleMonth_) {
    // The press that closed the menu: a second click on the title does not reopen it.
    shown = false;
    return;
  }
  titleYear_ = Title.wYear;
  titleMonth_ = Title.wMonth;
  const UINT zone = YearMenu ? MCHT_TITLEYEAR : MCHT_TITLEMONTH;
  SYSTEMTIME st;
  // The menu opens under the title text, at its left (years) or right (months) edge.
  while (HitAt(X, Y + 1, st) == zone) ++Y;
  // Probes one pixel at a time until the zone ends: leftwards for the year, rightwards for the
  // month.
  const Integer step = YearMenu ? -1 : 1;
  while (HitAt(X + step, Y, st) == zone) X += step;
  TPoint at;
  TCalendarPopupMenu* menu;
  if (YearMenu) {
    BuildYearMenu(titleYear_);
    menu = yearMenu_;
    at = ClientToScreen(Point(X + 1, Y + 1));
    const TwwPopupYearOptions& o = *yearOptions_;
    if (o.ShowEditYear && o.YearsPerColumn != 1) {
      // The edit item's own column stands left of the years.
      TBitmap scratch;
      TCustomForm* form = GetParentForm(this);
      scratch.Canvas()->Font()->Assign(form ? form->Font() : Font());
      // Moves the menu left by about the width of the edit column, so that the years stay under
      // the title. The 45 pixels are for 96 dpi and scale with the screen: 90 at 192 dpi.
      at.X -= scratch.Canvas()->TextWidth(GlobalIntl->MonthCalendar()->PopupYearLabel) +
              MulDiv(45, Screen->PixelsPerInch(), 96);
    }
  } else {
    BuildMonthMenu(titleYear_, titleMonth_);
    menu = monthMenu_;
    at = ClientToScreen(Point(X - 1, Y + 1));
  }
  // This is a reference to the member flag. It is set once Popup returns, so that the next press
  // on the same title is swallowed by the check at the top.
  shown = false;
  menu->Popup(at.X, at.Y);
  shown = true;
}

void TwwMonthCalendar::MonthMenuClick(TObject* Sender) {
  yearMenuShown_ = monthMenuShown_ = false;
  auto* item = dynamic_cast<TMenuItem*>(Sender);
  if (!item) return;
  const auto& names = FormatSettings().LongMonthNames;
  // The month is identified by its caption, so the items must carry exactly the names in
  // LongMonthNames; any other caption is ignored.
  const auto found = std::find(names.begin(), names.end(), item->Caption());
  if (found == names.end()) return;
  const Integer chosen = static_cast<Integer>(found - names.begin()) + 1;
  if (chosen == titleMonth_) return;
  SYSTEMTIME first, last;
  VisibleMonths(first, last);
  // Shifts the edge of the view by as many months as the clicked title has to move. With April and
  // May shown, choosing August on the April title selects 1 September, so a view that scrolls just
  // far enough has August in April's place.
  Integer year = chosen > titleMonth_ ? last.wYear : first.wYear;
  Integer month = chosen > titleMonth_ ? last.wMonth : first.wMonth;
  CalendarShiftMonth(year, month, chosen - titleMonth_);
  SetCurrentSelection(EncodeDate(static_cast<Word>(year), static_cast<Word>(month), 1));
  Word y, m, d;
  DecodeDate(date_, y, m, d);
  // The selection moved for the view: the date is selected anew even when its day is the same.
  SetCalendarDate(CalendarClampedDate(titleYear_, chosen, d) + std::fabs(date_ - std::trunc(date_)));
  DoChange();
}

Integer TwwMonthCalendar::AskYear(Integer Ymin, Integer Ymax, bool HasMin, bool HasMax) {
  String caption = GlobalIntl->MonthCalendar()->EnterYearPrompt;
  if (HasMin && HasMax) caption += " (" + IntToStr(Ymin) + "-" + IntToStr(Ymax) + ")";
  else if (HasMin) caption += " (>=" + IntToStr(Ymin) + ")";
  else if (HasMax) caption += " (<=" + IntToStr(Ymax) + ")";
  const String prompt = HasMin || HasMax ? "Enter New Year:" : " ";
  // Brings a year to the closest allowed one; a year that comes back unchanged is within the
  // limits.
  auto nearest = [&](Integer year) {
    if (HasMax && year > Ymax) year = Ymax;
    if (HasMin && year < Ymin) year = Ymin;
    return year;
  };
  Integer fallback = nearest(titleYear_);
  for (;;) {
    // InputBox returns its default when cancelled, so cancelling yields the fallback. That is the
    // title's year if the limits allow it, and YearMenuClick then changes nothing.
    const String answer = InputBox(caption, prompt, IntToStr(fallback));
    Integer year = 0;
    // Anything else asks again. With limits 2000 to 2010, typing 2015 makes 2010 the next
    // suggestion, while text that is not a number keeps the previous one.
    if (TryStrToInt(answer, year) && year == nearest(year) && year >= 1 && year <= 9999) return year;
    if (TryStrToInt(answer, year)) fallback = nearest(year);
  }
}

void TwwMonthCalendar::YearMenuClick(TObject* Sender) {
  yearMenuShown_ = monthMenuShown_ = false;
  auto* item = dynamic_cast<TMenuItem*>(Sender);
  if (!item) return;
  Word y, m, d;
  DecodeDate(date_, y, m, d);
  Integer year = 0;
  if (!TryStrToInt(item->Caption(), year)) {
    // The first year whose current month and day are within the limits, and the last.
    Integer ymin = 0, ymax = 0;
    if (minDate_ != 0) {
      Word my, mm, md;
      DecodeDate(minDate_, my, mm, md);
      // With the date on 10 March and a minimum of 15 June 2000, 10 March 2000 is too early, so
      // the first year is 2001. The maximum works the other way round: 5 February 2010 makes 2009
      // the last year.
      ymin = my + (CalendarClampedDate(my, m, d) < std::trunc(minDate_) ? 1 : 0);
    }
    if (maxDate_ != 0) {
      Word xy, xm, xd;
      DecodeDate(maxDate_, xy, xm, xd);
      ymax = xy - (CalendarClampedDate(xy, m, d) > std::trunc(maxDate_) ? 1 : 0);
    }
    year = AskYear(ymin, ymax, minDate_ != 0, maxDate_ != 0);
  }
  if (year == titleYear_) return;
  SYSTEMTIME first, last;
  VisibleMonths(first, last);
  // Only scrolls the view, from its last month when going forward and its first when going back;
  // the next call selects the real date.
  SetCurrentSelection(EncodeDate(static_cast<Word>(year), year > titleYear_ ? last.wMonth : first.wMonth, 1));
  // The fraction of the date is its time of day and is added back, so 18:00 (0.75) survives the
  // change of year. The day may be cut: 29 February 2024 becomes 28 February in 2023.
  SetCalendarDate(CalendarClampedDate(year, m, d) + std::fabs(date_ - std::trunc(date_)));
  DoChange();
}

// --- Keys ----------------------------------------------------------------------------------

void TwwMonthCalendar::CNKeyDown(TMessage& Message) {
  // With Ctrl held, or at design time, these keys take the ordinary dispatch below.
  if (!IsDesigning() && !(KeyDataToShiftState(static_cast<Integer>(Message.LParam)).Contains(ssCtrl))) {
    switch (Message.CharCode()) {
      case VK_PRIOR: case VK_NEXT: case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN:
        // These reach the calendar rather than the form's dialog keys.
        Message.Result = 0;
        return;
      default:
        break;
    }
  }
  inherited::DispatchMessageMap(Message);
}

void TwwMonthCalendar::KeyDown(Word& Key, TShiftState Shift) {
  // Calls TCustomControl's handler, not TMonthCalendar's, since the move is worked out here. Key
  // is passed by reference, so it is tested only afterwards, when a handler may have changed it.
  TCustomControl::KeyDown(Key, Shift);
  if (Key != VK_PRIOR && Key != VK_NEXT && Key != VK_LEFT && Key != VK_RIGHT && Key != VK_UP && Key != VK_DOWN)
    return;
  const bool multi = options_.Contains(mdoMultiSelect);
  TDateTime start = date_, end = date_;
  if (multi) {
    SYSTEMTIME range[2];
    if (Perform(MCM_GETSELRANGE, 0, reinterpret_cast<LPARAM>(range)) != 0) {
      start = SystemTimeToDate(range[0]);
      end = SystemTimeToDate(range[1]);
    }
    // Paging does nothing while more than one day is selected, but the key is still consumed.
    if ((Key == VK_PRIOR || Key == VK_NEXT) && end > start) {
      Key = 0;
      return;
    }
  } else {
    SYSTEMTIME st;
    if (Perform(MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&st)) != 0) start = end = SystemTimeToDate(st);
  }
  // Days to move; 0 stands for the paging keys, which move by a month instead.
  const Integer step = Key == VK_LEFT ? -1 : Key == VK_RIGHT ? 1 : Key == VK_UP ? -7 : Key == VK_DOWN ? 7 : 0;
  if (multi && Shift.Contains(ssShift) && step != 0) {
    // Date is the anchor; the other end of the range moves.
    const bool moveEnd = std::trunc(date_) < std::trunc(end);
    // With Date on the 10th and the 10th to 14th selected, Right extends the end to the 15th; with
    // the 6th to 10th selected, Left moves the start to the 5th. A step may cross the anchor, so
    // moved can be earlier than Date.
    TDateTime moved = (moveEnd ? end : start) + step;
    if (maxDate_ != 0 && moved > std::trunc(maxDate_)) moved = std::trunc(maxDate_);
    if (minDate_ != 0 && moved < std::trunc(minDate_)) moved = std::trunc(minDate_);
    SetSelectionRange(date_, moved);
  } else {
    TDateTime target;
    if (step != 0) {
      // Without Shift the step counts from the first selected day.
      target = std::trunc(start) + step;
    } else {
      Word y, m, d;
      DecodeDate(start, y, m, d);
      Integer year = y, month = m;
      CalendarShiftMonth(year, month, Key == VK_NEXT ? 1 : -1);
      target = CalendarClampedDate(year, month, d);
    }
    // Unlike the title buttons, a key that would pass a limit leaves the date where it is instead
    // of going to the limit. DoChange below is called all the same.
    if (!OutsideLimits(target)) SetDate(target);
  }
  Key = 0;
  DoChange();
}
