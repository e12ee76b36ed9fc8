// The month calendar window (class name "SysMonthCal32"), drawn on our canvas. It shows months with
// a title, paging buttons, day names, optional week numbers and a today line; single or range
// selection; bold day states; answering the month-calendar messages (MCM_…) and telling its owner
// of selection changes and day-state requests through CN_NOTIFY.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "platform/gui/WinControl.h"

// Fields follow the Win32 structure. In that layout wDayOfWeek counts from Sunday as 0, while
// FirstDayOfWeek below counts from Monday as 0, so the two numbers cannot be exchanged without
// converting. A default-constructed value has month 0 and day 0, which is not a date.
struct SYSTEMTIME {
  Word wYear = 0;
  Word wMonth = 0;
  Word wDayOfWeek = 0;
  Word wDay = 0;
  Word wHour = 0;
  Word wMinute = 0;
  Word wSecond = 0;
  Word wMilliseconds = 0;
};

using MONTHDAYSTATE = DWORD;

// The NMHDR must stay the first member: a notification travels as a pointer to its header, and the
// receiver reads the code there before treating the pointer as the larger structure.
struct NMSELCHANGE {
  NMHDR nmhdr;
  SYSTEMTIME stSelStart;
  SYSTEMTIME stSelEnd;
};
using NMSELECT = NMSELCHANGE;

// A request that the owner answers: stStart and cDayState say which months are wanted, and the
// owner supplies one mask for each of them through prgDayState.
struct NMDAYSTATE {
  NMHDR nmhdr;
  SYSTEMTIME stStart;
  Integer cDayState = 0;
  // In each mask bit 0 stands for day 1, so day 10 is bit 9, or 0x200.
  MONTHDAYSTATE* prgDayState = nullptr;
};

// Carries data both ways: the sender fills in pt, and the answer comes back in uHit and st.
struct MCHITTESTINFO {
  UINT cbSize = sizeof(MCHITTESTINFO);
  TPoint pt;
  UINT uHit = 0;
  SYSTEMTIME st;
};

// The message numbers are part of the contract with senders, which may pass them as plain numbers,
// so the offsets must not be renumbered. MCM_HITTEST, for example, is 0x1000 + 14 = 0x100E.
constexpr Cardinal MCM_FIRST = 0x1000;
constexpr Cardinal MCM_GETCURSEL = MCM_FIRST + 1, MCM_SETCURSEL = MCM_FIRST + 2,
                   MCM_GETMAXSELCOUNT = MCM_FIRST + 3, MCM_SETMAXSELCOUNT = MCM_FIRST + 4,
                   MCM_GETSELRANGE = MCM_FIRST + 5, MCM_SETSELRANGE = MCM_FIRST + 6,
                   MCM_GETMONTHRANGE = MCM_FIRST + 7, MCM_SETDAYSTATE = MCM_FIRST + 8,
                   MCM_GETMINREQRECT = MCM_FIRST + 9, MCM_SETCOLOR = MCM_FIRST + 10,
                   MCM_GETCOLOR = MCM_FIRST + 11, MCM_SETTODAY = MCM_FIRST + 12,
                   MCM_GETTODAY = MCM_FIRST + 13, MCM_HITTEST = MCM_FIRST + 14,
                   MCM_SETFIRSTDAYOFWEEK = MCM_FIRST + 15, MCM_GETFIRSTDAYOFWEEK = MCM_FIRST + 16,
                   MCM_GETRANGE = MCM_FIRST + 17, MCM_SETRANGE = MCM_FIRST + 18,
                   MCM_GETMONTHDELTA = MCM_FIRST + 19, MCM_SETMONTHDELTA = MCM_FIRST + 20;
// These number the colour parts from 0 to 5, which matches the six slots of colors_. A further
// part needs a longer array as well.
constexpr WPARAM MCSC_BACKGROUND = 0, MCSC_TEXT = 1, MCSC_TITLEBK = 2, MCSC_TITLETEXT = 3,
                 MCSC_MONTHBK = 4, MCSC_TRAILINGTEXT = 5;
// Bit flags, so both limits together are 0x0003.
constexpr WPARAM GDTR_MIN = 0x0001, GDTR_MAX = 0x0002;
// Two ways to count months: GMR_VISIBLE takes those shown in full, while GMR_DAYSTATE also takes
// the partly shown ones before and after them.
constexpr WPARAM GMR_VISIBLE = 0, GMR_DAYSTATE = 1;
// The last two bits switch something off, so their accessors below negate them. Week numbers with
// range selection give 0x0004 | 0x0002 = 0x0006.
constexpr Cardinal MCS_DAYSTATE = 0x0001, MCS_MULTISELECT = 0x0002, MCS_WEEKNUMBERS = 0x0004,
                   MCS_NOTODAYCIRCLE = 0x0008, MCS_NOTODAY = 0x0010;
// A code is built from an area (0x00010000 and up), a part in the low bits and a direction in the
// top byte; MCHT_TITLEBTNNEXT comes to 0x01010003. MCHT_TODAYLINK contains the bits of both
// MCHT_TITLE and MCHT_CALENDAR, so an area has to be compared as a whole and not tested with a
// single bit.
constexpr UINT MCHT_TITLE = 0x00010000, MCHT_CALENDAR = 0x00020000, MCHT_TODAYLINK = 0x00030000,
               MCHT_NEXT = 0x01000000, MCHT_PREV = 0x02000000, MCHT_NOWHERE = 0x00000000,
               MCHT_TITLEBK = MCHT_TITLE, MCHT_TITLEMONTH = MCHT_TITLE | 0x0001,
               MCHT_TITLEYEAR = MCHT_TITLE | 0x0002,
               MCHT_TITLEBTNNEXT = MCHT_TITLE | MCHT_NEXT | 0x0003,
               MCHT_TITLEBTNPREV = MCHT_TITLE | MCHT_PREV | 0x0003,
               MCHT_CALENDARBK = MCHT_CALENDAR, MCHT_CALENDARDATE = MCHT_CALENDAR | 0x0001,
               MCHT_CALENDARDATENEXT = MCHT_CALENDARDATE | MCHT_NEXT,
               MCHT_CALENDARDATEPREV = MCHT_CALENDARDATE | MCHT_PREV,
               MCHT_CALENDARDAY = MCHT_CALENDAR | 0x0002,
               MCHT_CALENDARWEEKNUM = MCHT_CALENDAR | 0x0003;
// Notification codes are negative, hence the signed type. The offsets give -749 for MCN_SELCHANGE,
// -747 for MCN_GETDAYSTATE and -746 for MCN_SELECT.
constexpr Integer MCN_FIRST = -750;
constexpr Integer MCN_SELCHANGE = MCN_FIRST + 1, MCN_GETDAYSTATE = MCN_FIRST + 3,
                  MCN_SELECT = MCN_FIRST + 4;
constexpr char MONTHCAL_CLASS[] = "SysMonthCal32";

// A date as the calendar's SYSTEMTIME (time of day zero), and back.
SYSTEMTIME DateToSystemTime(TDateTime date);
TDateTime SystemTimeToDate(const SYSTEMTIME& st);

class TMonthCalendar : public TCustomControl {
  KOVAR_CLASS(TMonthCalendar, TCustomControl)

  explicit TMonthCalendar(TComponent* AOwner);
  ~TMonthCalendar() override;

  // The window class the calendar registers as.
  static String WindowClassName() { return MONTHCAL_CLASS; }

  // The selection is kept as whole serial days, so the date returned has no time of day.
  TDateTime Date() const { return selStart_; }
  void SetDate(TDateTime value);
  TDateTime EndDate() const { return selEnd_; }
  void SetEndDate(TDateTime value);
  // The boolean properties from here to DayState keep no fields of their own: each reads its bit
  // in style_ and writes it through SetStyleBit, so the style and the properties cannot disagree.
  bool MultiSelect() const { return (style_ & MCS_MULTISELECT) != 0; }
  void SetMultiSelect(bool value) { SetStyleBit(MCS_MULTISELECT, value); }
  bool WeekNumbers() const { return (style_ & MCS_WEEKNUMBERS) != 0; }
  void SetWeekNumbers(bool value) { SetStyleBit(MCS_WEEKNUMBERS, value); }
  // The style bit means "no today line", so both the getter and the setter invert it.
  bool ShowToday() const { return (style_ & MCS_NOTODAY) == 0; }
  void SetShowToday(bool value) { SetStyleBit(MCS_NOTODAY, !value); }
  bool ShowTodayCircle() const { return (style_ & MCS_NOTODAYCIRCLE) == 0; }
  void SetShowTodayCircle(bool value) { SetStyleBit(MCS_NOTODAYCIRCLE, !value); }
  bool DayState() const { return (style_ & MCS_DAYSTATE) != 0; }
  void SetDayState(bool value) { SetStyleBit(MCS_DAYSTATE, value); }
  Integer MaxSelectRange() const { return maxSelCount_; }
  // Values below 1 become 1, so a selection of one day stays possible. The current selection is
  // not shortened here.
  void SetMaxSelectRange(Integer value) { maxSelCount_ = std::max<Integer>(1, value); }
  // 0 Monday … 6 Sunday.
  Integer FirstDayOfWeek() const { return firstDay_; }
  void SetFirstDayOfWeek(Integer value);
  // The first month shown (its first day).
  TDateTime FirstVisibleMonth() const;
  // Months are laid out as a grid, so 2 columns by 3 rows give 6.
  Integer VisibleMonthCount() const { return cols_ * rows_; }

  static void Publish(TPublisher<TMonthCalendar>& p);

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWindowHandleDone() override;
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void BoundsChanged() override;

  // Ties each message number to its handler. A new message needs its constant, an entry here and a
  // handler method.
  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(MCM_GETCURSEL, MCMGetCurSel)
    KOVAR_MESSAGE(MCM_SETCURSEL, MCMSetCurSel)
    KOVAR_MESSAGE(MCM_GETMAXSELCOUNT, MCMGetMaxSelCount)
    KOVAR_MESSAGE(MCM_SETMAXSELCOUNT, MCMSetMaxSelCount)
    KOVAR_MESSAGE(MCM_GETSELRANGE, MCMGetSelRange)
    KOVAR_MESSAGE(MCM_SETSELRANGE, MCMSetSelRange)
    KOVAR_MESSAGE(MCM_GETMONTHRANGE, MCMGetMonthRange)
    KOVAR_MESSAGE(MCM_SETDAYSTATE, MCMSetDayState)
    KOVAR_MESSAGE(MCM_GETMINREQRECT, MCMGetMinReqRect)
    KOVAR_MESSAGE(MCM_SETCOLOR, MCMSetColor)
    KOVAR_MESSAGE(MCM_GETCOLOR, MCMGetColor)
    KOVAR_MESSAGE(MCM_SETTODAY, MCMSetToday)
    KOVAR_MESSAGE(MCM_GETTODAY, MCMGetToday)
    KOVAR_MESSAGE(MCM_HITTEST, MCMHitTest)
    KOVAR_MESSAGE(MCM_SETFIRSTDAYOFWEEK, MCMSetFirstDayOfWeek)
    KOVAR_MESSAGE(MCM_GETFIRSTDAYOFWEEK, MCMGetFirstDayOfWeek)
    KOVAR_MESSAGE(MCM_GETRANGE, MCMGetRange)
    KOVAR_MESSAGE(MCM_SETRANGE, MCMSetRange)
    KOVAR_MESSAGE(MCM_GETMONTHDELTA, MCMGetMonthDelta)
    KOVAR_MESSAGE(MCM_SETMONTHDELTA, MCMSetMonthDelta)
    KOVAR_MESSAGE(WM_GETDLGCODE, WMGetDlgCode)
    KOVAR_MESSAGE(CM_FONTCHANGED, CMFontChanged)
  KOVAR_END_MESSAGE_MAP

  void MCMGetCurSel(TMessage& Message);
  void MCMSetCurSel(TMessage& Message);
  void MCMGetMaxSelCount(TMessage& Message);
  void MCMSetMaxSelCount(TMessage& Message);
  void MCMGetSelRange(TMessage& Message);
  void MCMSetSelRange(TMessage& Message);
  void MCMGetMonthRange(TMessage& Message);
  void MCMSetDayState(TMessage& Message);
  void MCMGetMinReqRect(TMessage& Message);
  void MCMSetColor(TMessage& Message);
  void MCMGetColor(TMessage& Message);
  void MCMSetToday(TMessage& Message);
  void MCMGetToday(TMessage& Message);
  void MCMHitTest(TMessage& Message);
  void MCMSetFirstDayOfWeek(TMessage& Message);
  void MCMGetFirstDayOfWeek(TMessage& Message);
  void MCMGetRange(TMessage& Message);
  void MCMSetRange(TMessage& Message);
  void MCMGetMonthDelta(TMessage& Message);
  void MCMSetMonthDelta(TMessage& Message);
  void WMGetDlgCode(TMessage& Message);
  void CMFontChanged(TMessage& Message);

 private:
  // Pixel sizes shared by layout, drawing and hit testing. They start at zero, so none may serve
  // as a divisor before it has been measured.
  struct Metrics {
    Integer cellW = 0, cellH = 0, titleH = 0, monthW = 0, monthH = 0, todayH = 0, weekW = 0;
  };
  // Serial day numbers (days since 1899-12-30) throughout.
  Integer MonthStart(Integer index) const;  // first day of visible month index
  Integer GridStart(Integer index) const;   // first day drawn in the month's grid
  TRect MonthRect(Integer index) const;
  // Returns one of the MCHT_ codes; day and weekday are references through which further results
  // are passed back.
  UINT HitTest(TPoint p, Integer& day, Integer& weekday) const;
  void Measure();
  void Layout();
  bool InRange(Integer day) const;
  bool SelectRange(Integer first, Integer last, bool notify);
  void Scroll(Integer months);
  void RequestDayStates();
  void Notify(Integer code);
  void SetStyleBit(Cardinal bit, bool on);
  Cardinal CurrentStyle() const;
  Integer WeekNumber(Integer day) const;
  bool IsBold(Integer day) const;
  void DayStateRange(Integer& firstMonth, Integer& count) const;

  // MCS_ bits. Zero means single selection, no week numbers, and both the today line and its
  // circle shown.
  Cardinal style_ = 0;
  Integer firstYear_ = 0, firstMonth_ = 0;  // the first visible month
  // Serial days, such as 45292 for 2024-01-01.
  Integer selStart_ = 0, selEnd_ = 0;
  Integer anchor_ = 0;
  Integer maxSelCount_ = 7;
  // Separate flags are needed because serial 0 is itself a date, 1899-12-30, and so cannot stand
  // for "no limit".
  bool hasMin_ = false, hasMax_ = false;
  Integer minDay_ = 0, maxDay_ = 0;
  Integer today_ = 0;
  bool todaySet_ = false;
  // 6 is Sunday, as counting starts with Monday at 0.
  Integer firstDay_ = 6;
  bool firstDaySet_ = false;
  Integer monthDelta_ = 0;  // 0: the number of visible months
  // One slot for each MCSC_ number, 0 to 5.
  std::array<TColor, 6> colors_;
  // Bold-day masks from the first day-state month on.
  Integer dayStateStart_ = 0;  // serial of the first day-state month's first day
  std::vector<MONTHDAYSTATE> dayStates_;
  Integer cols_ = 1, rows_ = 1;
  Metrics m_;
};
