/*
 * Draws and runs a calendar control that shows one or more whole months in columns and rows. Dates
 * are held as integer day serials, so selection, limits and hit testing are plain arithmetic,
 * while SYSTEMTIME carries dates in messages and notifications. Measure derives pixel sizes from
 * font and style and Layout turns them into cols_ and rows_, so Measure has to run first. Painting
 * and hit testing share MonthRect and GridStart and must stay in step. Mouse, keys, date
 * properties and the set-selection messages go through SelectRange, which checks limits and
 * length; changes to the limits themselves trim the selection directly.
 */
#include "platform/gui/MonthCalendar.h"

#include <chrono>
#include <cmath>

#include "platform/gui/EdgeDrawing.h"
#include "platform/gui/TextDrawing.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/SysUtils.h"

namespace {

// Civil dates and serial days (days since 1899-12-30), proleptic Gregorian.
constexpr Integer kEpochOffset = 25569;  // serial of 1970-01-01

// Years are counted from March, which puts the leap day at the end and lets one formula serve each
// month. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 +
// 135080 is 719468, so the result is 25569, the epoch's serial.
Integer DaysFromCivil(Integer y, Integer m, Integer d) {
  y -= m <= 2;
  // Division truncates toward zero, so negative years are shifted by 399 first to round down: year
  // -1 gives -400 / 400 = -1, which keeps yoe within 0 to 399.
  const Integer era = (y >= 0 ? y : y - 399) / 400;
  const Integer yoe = y - era * 400;
  // The month is renumbered from March as 0 to February as 11. (153 * m + 2) / 5 then counts the
  // days before it: April gives 155 / 5 = 31 and May 308 / 5 = 61.
  const Integer doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const Integer doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468 + kEpochOffset;
}

// The inverse of DaysFromCivil, with the same eras of 400 years (146097 days) and the same year
// starting in March.
void CivilFromDays(Integer serial, Integer& y, Integer& m, Integer& d) {
  const Integer z = serial - kEpochOffset + 719468;
  const Integer era = (z >= 0 ? z : z - 146096) / 146097;
  const Integer doe = z - era * 146097;
  // The leap days are taken out before dividing by 365. On the last day of an era, 146096 - 100 +
  // 4 - 1 = 145999, which gives year 399; without the terms it would give 400, outside the era.
  const Integer yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const Integer doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const Integer mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  // January and February end the March-based year, so they belong to the next civil year.
  y = yoe + era * 400 + (m <= 2);
}

// 0 Sunday … 6 Saturday.
Integer DayOfWeek(Integer serial) { return ((serial - kEpochOffset) % 7 + 7 + 4) % 7; }

// m must be 1 to 12, since it indexes the table unchecked. ValidSystemTime tests the month first
// and relies on short-circuiting to keep a bad one from getting here.
Integer DaysInMonth(Integer y, Integer m) {
  static const Integer days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return 29;
  return days[m - 1];
}

// The weekday is worked out from the serial, so it agrees with the date.
SYSTEMTIME ToSystemTime(Integer serial) {
  Integer y, m, d;
  CivilFromDays(serial, y, m, d);
  SYSTEMTIME st;
  st.wYear = static_cast<Word>(y);
  st.wMonth = static_cast<Word>(m);
  st.wDay = static_cast<Word>(d);
  st.wDayOfWeek = static_cast<Word>(DayOfWeek(serial));
  return st;
}

// Checks only the date: weekday and time of day are ignored. The day is compared with the real
// month length, so 29 February passes in leap years only.
bool ValidSystemTime(const SYSTEMTIME& st) {
  return st.wYear >= 1601 && st.wYear <= 9999 && st.wMonth >= 1 && st.wMonth <= 12 && st.wDay >= 1 &&
         st.wDay <= DaysInMonth(st.wYear, st.wMonth);
}

// Makes no check of its own; the message handlers call ValidSystemTime before it.
Integer FromSystemTime(const SYSTEMTIME& st) { return DaysFromCivil(st.wYear, st.wMonth, st.wDay); }

// Uses local time, so the day changes at local midnight rather than at midnight UTC. tm_year
// counts from 1900 and tm_mon from 0, hence the two additions.
Integer TodaySerial() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  return DaysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
// Sunday comes first, to match DayOfWeek and not firstDay_, which counts from Monday.
const char* const kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

constexpr Integer kMargin = 4;

}  // namespace

// The fraction of a TDateTime is the time of day and is dropped: 45000.75 becomes day 45000.
SYSTEMTIME DateToSystemTime(TDateTime date) { return ToSystemTime(static_cast<Integer>(std::floor(date))); }
TDateTime SystemTimeToDate(const SYSTEMTIME& st) { return FromSystemTime(st); }

TMonthCalendar::TMonthCalendar(TComponent* AOwner) : TCustomControl(AOwner) {
  // The order is that of the MCSC_ indices, by which painting and the colour messages look entries
  // up: background, text, title background, title text, month background, trailing text.
  colors_ = {clWindow, clWindowText, clActiveCaption, clCaptionText, clWindow, clGrayText};
  SetColor(clWindow);
  SetTabStop(true);
  today_ = TodaySerial();
  // anchor_ is the end that stays put when a Shift-click extends the selection.
  selStart_ = selEnd_ = anchor_ = today_;
  Integer d;
  CivilFromDays(today_, firstYear_, firstMonth_, d);
  controlStyle_ = TControlStyle{csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
  // The initial size is one month plus the today line, so the metrics are needed before SetBounds.
  // Styles added by a subclass's CreateParams are not seen yet, because virtual calls in a
  // constructor stop at this class; CreateWindowHandleDone measures again.
  Measure();
  SetBounds(0, 0, m_.monthW, m_.monthH + m_.todayH);
}

TMonthCalendar::~TMonthCalendar() {
  // The handle goes while the object is still a TMonthCalendar, so virtual calls made during
  // teardown still reach this class.
  Destroying();
  DestroyHandle();
}

void TMonthCalendar::Publish(TPublisher<TMonthCalendar>& p) {
  p.Property("Date", &TMonthCalendar::Date, &TMonthCalendar::SetDate).AsDate();
  p.Property("EndDate", &TMonthCalendar::EndDate, &TMonthCalendar::SetEndDate).AsDate();
  p.Property("MultiSelect", &TMonthCalendar::MultiSelect, &TMonthCalendar::SetMultiSelect).Default(false);
  p.Property("WeekNumbers", &TMonthCalendar::WeekNumbers, &TMonthCalendar::SetWeekNumbers).Default(false);
  p.Property("ShowToday", &TMonthCalendar::ShowToday, &TMonthCalendar::SetShowToday).Default(true);
  p.Property("ShowTodayCircle", &TMonthCalendar::ShowTodayCircle, &TMonthCalendar::SetShowTodayCircle).Default(true);
  p.Property("MaxSelectRange", &TMonthCalendar::MaxSelectRange, &TMonthCalendar::SetMaxSelectRange).Default(7);
  PublishParentColorOff(p);
}

void TMonthCalendar::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.Style |= style_;
}

// The style to test is this one and not style_, which lacks what a subclass adds. CreateParams is
// not const, hence the cast below.
Cardinal TMonthCalendar::CurrentStyle() const {
  // Subclasses may add styles in CreateParams, as they would to the window.
  TCreateParams p;
  const_cast<TMonthCalendar*>(this)->CreateParams(p);
  // The mask keeps the five low bits, which hold the MCS_ styles used here, and drops the general
  // window styles.
  return p.Style & 0x1F;
}

void TMonthCalendar::SetStyleBit(Cardinal bit, bool on) {
  const Cardinal old = style_;
  if (on) style_ |= bit;
  else style_ &= ~bit;
  if (old == style_) return;
  // Leaving multiple selection keeps only the first selected day, since single mode expects both
  // ends to be equal.
  if (!(CurrentStyle() & MCS_MULTISELECT)) selEnd_ = selStart_;
  // Week numbers and the today line change the metrics, and the day-state request below depends on
  // the new cols_ and rows_.
  Measure();
  Layout();
  if (bit == MCS_DAYSTATE && on) RequestDayStates();
  Invalidate();
}

// By now a subclass's styles count in full, so the sizes taken in the constructor are renewed and
// the day states are requested for the months that really show.
void TMonthCalendar::CreateWindowHandleDone() {
  Measure();
  Layout();
  if (CurrentStyle() & MCS_DAYSTATE) RequestDayStates();
}

// Sizes depend on font and style, not on the control's bounds. With digits 14, "Wed" 24 and text
// height 13 pixels, a cell is 30 by 15, the title 23 high, and a month without week numbers 8 +
// 210 = 218 wide and 23 + 15 + 2 + 90 + 4 = 134 high.
void TMonthCalendar::Measure() {
  TCanvas* c = Canvas();
  QImage scratch(1, 1, QImage::Format_RGB32);
  // Text can't be measured without a device, so a one-pixel image is lent to a canvas that has
  // none. It must be detached before this function returns, or the canvas would point at a
  // destroyed image.
  const bool attach = !c->HandleAllocated();
  if (attach) c->SetDevice(&scratch);
  c->Font()->Assign(Font());
  const Integer digits = c->TextWidth("00");
  const Integer names = c->TextWidth("Wed");
  const Integer th = c->TextHeight("0");
  if (attach) c->SetDevice(nullptr);
  m_.cellW = std::max(digits, names) + 6;
  m_.cellH = th + 2;
  m_.titleH = th + 10;
  m_.weekW = (CurrentStyle() & MCS_WEEKNUMBERS) ? m_.cellW : 0;
  m_.monthW = 2 * kMargin + m_.weekW + 7 * m_.cellW;
  // Title, row of day names, a 2-pixel gap and six rows of days. Six rows are kept for each month
  // so that months in a grid line up.
  m_.monthH = m_.titleH + m_.cellH + 2 + 6 * m_.cellH + kMargin;
  m_.todayH = (CurrentStyle() & MCS_NOTODAY) ? 0 : m_.cellH + 4;
}

// Only whole months count, but at least one is shown even if it doesn't fit. The today line is
// taken off the height first. At 218 pixels a month, a width of 450 gives 2 columns and leaves 14
// pixels, which MonthRect splits between the sides.
void TMonthCalendar::Layout() {
  cols_ = std::max<Integer>(1, Width() / std::max<Integer>(m_.monthW, 1));
  rows_ = std::max<Integer>(1, (Height() - m_.todayH) / std::max<Integer>(m_.monthH, 1));
}

void TMonthCalendar::BoundsChanged() {
  TCustomControl::BoundsChanged();
  Layout();
}

// Sizes are renewed before the inherited handling, which may already depend on them.
void TMonthCalendar::CMFontChanged(TMessage& Message) {
  Measure();
  Layout();
  KOVAR_INHERITED_MESSAGE(Message);
}

// index counts from the first visible month and may lie outside the grid: callers use -1 for the
// month before and cols_ * rows_ for the one after. From December 2024, index 1 gives total 2024 *
// 12 + 11 + 1 = 24300, which is year 2025, month 1.
Integer TMonthCalendar::MonthStart(Integer index) const {
  Integer total = firstYear_ * 12 + (firstMonth_ - 1) + index;
  return DaysFromCivil(total / 12, total % 12 + 1, 1);
}

TDateTime TMonthCalendar::FirstVisibleMonth() const { return MonthStart(0); }

Integer TMonthCalendar::GridStart(Integer index) const {
  const Integer first = MonthStart(index);
  // Monday is 0 in the calendar's numbering, Sunday 0 in DayOfWeek's.
  const Integer firstColumnWeekday = (firstDay_ + 1) % 7;
  // With Sunday first (firstDay_ 6) the first column is weekday 0, so a month starting on
  // Wednesday has 3 leading days.
  Integer lead = (DayOfWeek(first) - firstColumnWeekday + 7) % 7;
  // The lead is therefore 1 to 7, and 42 cells still hold the month, as 7 + 31 is 38.
  if (lead == 0) lead = 7;  // a whole trailing week of the previous month shows first
  return first - lead;
}

// Months fill the grid row by row. The block is centred across the width but starts at the top; x0
// is negative when the control is narrower than one month.
TRect TMonthCalendar::MonthRect(Integer index) const {
  const Integer col = index % cols_, row = index / cols_;
  const Integer x0 = (Width() - cols_ * m_.monthW) / 2;
  return Bounds(x0 + col * m_.monthW, row * m_.monthH, m_.monthW, m_.monthH);
}

// Both limits are inclusive, and minDay_ and maxDay_ mean nothing unless their flags are set.
bool TMonthCalendar::InRange(Integer day) const {
  return (!hasMin_ || day >= minDay_) && (!hasMax_ || day <= maxDay_);
}

// day stays 0 and weekday -1 where the spot has none. The geometry repeats that of Paint, so a
// change to one needs the same change in the other.
UINT TMonthCalendar::HitTest(TPoint p, Integer& day, Integer& weekday) const {
  day = 0;
  weekday = -1;
  if (!Rect(0, 0, Width(), Height()).Contains(p)) return MCHT_NOWHERE;
  const Integer count = cols_ * rows_;
  if (m_.todayH > 0 && p.Y >= rows_ * m_.monthH && p.Y < rows_ * m_.monthH + m_.todayH) {
    day = today_;
    return MCHT_TODAYLINK;
  }
  for (Integer i = 0; i < count; ++i) {
    const TRect r = MonthRect(i);
    if (!r.Contains(p)) continue;
    const Integer x = p.X - r.Left, y = p.Y - r.Top;
    if (y < m_.titleH) {
      const Integer btn = m_.titleH - 4;
      // The arrows exist once for the whole control: back in the first month, forward in the last
      // month of the top row.
      if (i == 0 && x >= kMargin && x < kMargin + btn) return MCHT_TITLEBTNPREV;
      if (i == cols_ - 1 && x >= m_.monthW - kMargin - btn && x < m_.monthW - kMargin) return MCHT_TITLEBTNNEXT;
      // Month name and year, centred as they are drawn.
      Integer y0, m0, d0;
      CivilFromDays(MonthStart(i), y0, m0, d0);
      // A hit on the title text reports the first day of that month.
      day = MonthStart(i);
      TCanvas* c = const_cast<TMonthCalendar*>(this)->Canvas();
      QImage scratch(1, 1, QImage::Format_RGB32);
      const bool attach = !c->HandleAllocated();
      if (attach) c->SetDevice(&scratch);
      c->Font()->Assign(Font());
      // Paint draws the title in bold, and regular widths would shift the borders between month
      // and year.
      c->Font()->SetStyle(TFontStyles{fsBold});
      const Integer mw = c->TextWidth(kMonthNames[m0 - 1]), sp = c->TextWidth(" "), yw = c->TextWidth(IntToStr(y0));
      if (attach) c->SetDevice(nullptr);
      const Integer left = (m_.monthW - (mw + sp + yw)) / 2;
      if (x >= left && x < left + mw) return MCHT_TITLEMONTH;
      if (x >= left + mw + sp && x < left + mw + sp + yw) return MCHT_TITLEYEAR;
      return MCHT_TITLEBK;
    }
    const Integer gridX = kMargin + m_.weekW;
    const Integer daysTop = m_.titleH + m_.cellH + 2;
    if (y < m_.titleH + m_.cellH) {
      if (x >= gridX && x < gridX + 7 * m_.cellW) {
        // This is the column counted from the left, not a weekday number; MCMHitTest adds
        // firstDay_ to convert it.
        weekday = (x - gridX) / m_.cellW;
        return MCHT_CALENDARDAY;
      }
      return MCHT_CALENDARBK;
    }
    if (y >= daysTop && y < daysTop + 6 * m_.cellH) {
      const Integer row = (y - daysTop) / m_.cellH;
      if (m_.weekW > 0 && x >= kMargin && x < gridX) {
        // A week number stands for the first day of its row.
        day = GridStart(i) + row * 7;
        return MCHT_CALENDARWEEKNUM;
      }
      if (x >= gridX && x < gridX + 7 * m_.cellW) {
        const Integer col = (x - gridX) / m_.cellW;
        day = GridStart(i) + row * 7 + col;
        const Integer first = MonthStart(i), next = MonthStart(i + 1);
        // Neighbouring days are drawn only before the first month and after the last. Between
        // months those cells are blank, so they count as background although day is still set.
        if (day < first) return (i == 0) ? MCHT_CALENDARDATEPREV : MCHT_CALENDARBK;
        if (day >= next) return (i == count - 1) ? MCHT_CALENDARDATENEXT : MCHT_CALENDARBK;
        return MCHT_CALENDARDATE;
      }
    }
    return MCHT_CALENDARBK;
  }
  return MCHT_NOWHERE;
}

// Moves to the Thursday of the day's Monday-based week and counts weeks in that Thursday's year.
// Friday 2021-01-01 goes back 4 and forward 3 to 2020-12-31, day index 365, and 365 / 7 + 1 is
// week 53.
Integer TMonthCalendar::WeekNumber(Integer day) const {
  // ISO 8601: the week with the year's first Thursday is week 1.
  const Integer thursday = day - (DayOfWeek(day) + 6) % 7 + 3;
  Integer y, m, d;
  CivilFromDays(thursday, y, m, d);
  return (thursday - DaysFromCivil(y, 1, 1)) / 7 + 1;
}

void TMonthCalendar::DayStateRange(Integer& firstMonth, Integer& count) const {
  // The partly shown months before and after count too.
  firstMonth = GridStart(0) < MonthStart(0) ? -1 : 0;
  const Integer lastVisible = cols_ * rows_ - 1;
  const Integer lastDrawn = GridStart(lastVisible) + 41;
  // Subtracting a firstMonth of -1 adds the month before. One visible month gives 1 + 1 + 1 = 3
  // entries; the 41 above is the offset of the last of the 42 cells.
  count = cols_ * rows_ - firstMonth + (lastDrawn >= MonthStart(lastVisible + 1) ? 1 : 0);
}

// Each entry of dayStates_ is one month, counted from dayStateStart_, with bit 0 for the 1st. Days
// outside the stored months are not bold.
bool TMonthCalendar::IsBold(Integer day) const {
  if (dayStates_.empty()) return false;
  Integer y, m, d, y0, m0, d0;
  CivilFromDays(day, y, m, d);
  CivilFromDays(dayStateStart_, y0, m0, d0);
  const Integer index = (y * 12 + m) - (y0 * 12 + m0);
  if (index < 0 || index >= static_cast<Integer>(dayStates_.size())) return false;
  return (dayStates_[static_cast<size_t>(index)] >> (d - 1)) & 1;
}

void TMonthCalendar::RequestDayStates() {
  if (!(CurrentStyle() & MCS_DAYSTATE)) return;
  Integer first, count;
  DayStateRange(first, count);
  // Starts as zeros, so a month the receiver leaves alone has no bold days. The receiver writes
  // straight into this buffer, which must live until Perform returns and is moved into dayStates_
  // afterwards.
  std::vector<MONTHDAYSTATE> states(static_cast<size_t>(count), 0);
  NMDAYSTATE n;
  n.nmhdr.hwndFrom = HandleAllocated() ? Handle() : nullptr;
  n.nmhdr.code = MCN_GETDAYSTATE;
  n.stStart = ToSystemTime(MonthStart(first));
  n.cDayState = count;
  n.prgDayState = states.data();
  Perform(CN_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
  dayStateStart_ = MonthStart(first);
  dayStates_ = std::move(states);
  Invalidate();
}

// Reads the selection from the fields, so it must be called after they are updated.
void TMonthCalendar::Notify(Integer code) {
  NMSELCHANGE n;
  n.nmhdr.hwndFrom = HandleAllocated() ? Handle() : nullptr;
  n.nmhdr.code = code;
  n.stSelStart = ToSystemTime(selStart_);
  n.stSelEnd = ToSystemTime(selEnd_);
  Perform(CN_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
}

// Returns false and leaves the selection as it was when an end is out of range or the span is too
// long. The ends may come in either order. anchor_ is left to the callers.
bool TMonthCalendar::SelectRange(Integer first, Integer last, bool notify) {
  if (first > last) std::swap(first, last);
  if (!InRange(first) || !InRange(last)) return false;
  const bool multi = (CurrentStyle() & MCS_MULTISELECT) != 0;
  if (!multi) last = first;
  // Both ends count, hence the + 1: days 100 to 106 are 7 days.
  if (last - first + 1 > maxSelCount_) return false;
  selStart_ = first;
  selEnd_ = last;
  // The selection is kept in view.
  if (first < MonthStart(0) || first >= MonthStart(cols_ * rows_)) {
    Integer y, m, d;
    CivilFromDays(first, y, m, d);
    firstYear_ = y;
    firstMonth_ = m;
    RequestDayStates();
  }
  Invalidate();
  if (notify) {
    // Sent even if the same days were selected before. MCN_SELECT, for a finished choice, is left
    // to MouseDown.
    Notify(MCN_SELCHANGE);
  }
  return true;
}

// Moves the view and leaves the selection alone. A move that would show nothing within the limits
// is dropped whole, not shortened.
void TMonthCalendar::Scroll(Integer months) {
  Integer total = firstYear_ * 12 + (firstMonth_ - 1) + months;
  const Integer start = DaysFromCivil(total / 12, total % 12 + 1, 1);
  // Paging stops at the range's ends.
  if (hasMax_ && start > maxDay_) return;
  if (hasMin_) {
    // The day before the month after the last visible one. With one month shown and a minimum of
    // 15 June, June can still be reached, but May ends on the 31st and is refused.
    const Integer lastShown = DaysFromCivil((total + cols_ * rows_) / 12, (total + cols_ * rows_) % 12 + 1, 1) - 1;
    if (lastShown < minDay_) return;
  }
  firstYear_ = total / 12;
  firstMonth_ = total % 12 + 1;
  RequestDayStates();
  Invalidate();
}

// With multiple selection the length is kept: three selected days moved to day 45000 become 45000
// to 45002. No notification is sent, and a day outside the limits changes nothing.
void TMonthCalendar::SetDate(TDateTime value) {
  const auto day = static_cast<Integer>(std::floor(value));
  const Integer length = selEnd_ - selStart_;
  SelectRange(day, (CurrentStyle() & MCS_MULTISELECT) ? day + std::min(length, maxSelCount_ - 1) : day, false);
}

// An end before the current start becomes the new start, because SelectRange swaps the two.
void TMonthCalendar::SetEndDate(TDateTime value) {
  SelectRange(selStart_, static_cast<Integer>(std::floor(value)), false);
}

// 0 is Monday and 6 Sunday. firstDaySet_ records that the day was chosen explicitly, which the
// first-day messages report.
void TMonthCalendar::SetFirstDayOfWeek(Integer value) {
  firstDay_ = std::clamp<Integer>(value, 0, 6);
  firstDaySet_ = true;
  RequestDayStates();
  Invalidate();
}

// --- Painting ------------------------------------------------------------------------------

void TMonthCalendar::Paint() {
  TCanvas* c = Canvas();
  c->Font()->Assign(Font());
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(colors_[MCSC_BACKGROUND]);
  c->FillRect(ClientRect());
  const Cardinal style = CurrentStyle();
  const Integer count = cols_ * rows_;
  for (Integer i = 0; i < count; ++i) {
    const TRect r = MonthRect(i);
    Integer y0, m0, d0;
    CivilFromDays(MonthStart(i), y0, m0, d0);
    // Title.
    c->Brush()->SetColor(colors_[MCSC_TITLEBK]);
    c->FillRect(Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Top + m_.titleH - 1));
    // Text is drawn with a clear brush so that it doesn't paint a box over the title; the brush
    // goes back to solid before the next fill.
    c->Brush()->SetStyle(bsClear);
    c->Font()->SetColor(colors_[MCSC_TITLETEXT]);
    c->Font()->SetStyle(TFontStyles{fsBold});
    const String title = String(kMonthNames[m0 - 1]) + " " + IntToStr(y0);
    c->TextOut(r.Left + (m_.monthW - c->TextWidth(title)) / 2, r.Top + (m_.titleH - c->TextHeight(title)) / 2, title);
    c->Font()->SetStyle(TFontStyles{});
    const Integer btn = m_.titleH - 4;
    if (i == 0) {
      TRect b = Bounds(r.Left + kMargin, r.Top + 2, btn, btn);
      DrawFrameControl(c, &b, DFC_SCROLL, DFCS_SCROLLLEFT | DFCS_FLAT);
    }
    if (i == cols_ - 1) {
      TRect b = Bounds(r.Right - kMargin - btn, r.Top + 2, btn, btn);
      DrawFrameControl(c, &b, DFC_SCROLL, DFCS_SCROLLRIGHT | DFCS_FLAT);
    }
    // Day names.
    const Integer gridX = r.Left + kMargin + m_.weekW;
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(colors_[MCSC_MONTHBK]);
    c->FillRect(Rect(r.Left, r.Top + m_.titleH, r.Right, r.Bottom));
    c->Brush()->SetStyle(bsClear);
    c->Font()->SetColor(colors_[MCSC_TITLEBK]);
    for (Integer col = 0; col < 7; ++col) {
      // firstDay_ counts from Monday and the names from Sunday, hence the + 1: firstDay_ 6 starts
      // at (6 + 1) % 7 = 0, "Sun".
      const String name = kDayNames[(firstDay_ + 1 + col) % 7];
      c->TextOut(gridX + col * m_.cellW + (m_.cellW - c->TextWidth(name)) / 2, r.Top + m_.titleH, name);
    }
    c->Pen()->SetColor(clGrayText);
    c->MoveTo(gridX, r.Top + m_.titleH + m_.cellH);
    c->LineTo(gridX + 7 * m_.cellW, r.Top + m_.titleH + m_.cellH);
    // Days.
    const Integer daysTop = r.Top + m_.titleH + m_.cellH + 2;
    const Integer first = MonthStart(i), next = MonthStart(i + 1), grid = GridStart(i);
    for (Integer k = 0; k < 42; ++k) {
      const Integer day = grid + k;
      const bool trailing = day < first || day >= next;
      // Days of neighbouring months are drawn only at the outer ends of the grid; otherwise a date
      // would show twice, in its own month and next door.
      if (trailing && !((day < first && i == 0) || (day >= next && i == count - 1))) continue;
      Integer yy, mm, dd;
      CivilFromDays(day, yy, mm, dd);
      const TRect cell = Bounds(gridX + (k % 7) * m_.cellW, daysTop + (k / 7) * m_.cellH, m_.cellW, m_.cellH);
      // A trailing day is not highlighted even when it lies in the selection.
      const bool selected = !trailing && day >= selStart_ && day <= selEnd_;
      if (selected) {
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(colors_[MCSC_TITLEBK]);
        c->FillRect(cell);
      }
      c->Brush()->SetStyle(bsClear);
      c->Font()->SetColor(selected ? colors_[MCSC_MONTHBK]
                          : trailing || !InRange(day) ? colors_[MCSC_TRAILINGTEXT]
                                                      : colors_[MCSC_TEXT]);
      c->Font()->SetStyle(IsBold(day) ? TFontStyles{fsBold} : TFontStyles{});
      const String text = IntToStr(dd);
      c->TextOut(cell.Right - 3 - c->TextWidth(text), cell.Top + 1, text);
      if (day == today_ && !(style & MCS_NOTODAYCIRCLE) && !trailing) {
        c->Pen()->SetColor(clRed);
        c->Brush()->SetStyle(bsClear);
        c->Rectangle(cell);
      }
    }
    c->Font()->SetStyle(TFontStyles{});
    if (m_.weekW > 0) {
      c->Font()->SetColor(colors_[MCSC_TITLEBK]);
      // A row's week is the one of its Monday, which holds most of the row's days.
      const Integer toMonday = (1 - (firstDay_ + 1) % 7 + 7) % 7;
      for (Integer row = 0; row < 6; ++row) {
        // With Sunday first, toMonday is (1 - 0 + 7) % 7 = 1, the second cell of the row.
        const String w = IntToStr(WeekNumber(grid + row * 7 + toMonday));
        c->TextOut(r.Left + kMargin + m_.weekW - 3 - c->TextWidth(w), daysTop + row * m_.cellH + 1, w);
      }
      c->MoveTo(gridX - 1, daysTop);
      c->LineTo(gridX - 1, daysTop + 6 * m_.cellH);
    }
  }
  if (m_.todayH > 0) {
    const SYSTEMTIME t = ToSystemTime(today_);
    const String text = "Today: " + Format("%d/%d/%d", static_cast<Integer>(t.wMonth), static_cast<Integer>(t.wDay),
                                           static_cast<Integer>(t.wYear));
    c->Font()->SetColor(colors_[MCSC_TEXT]);
    c->Font()->SetStyle(TFontStyles{fsBold});
    c->Brush()->SetStyle(bsClear);
    // The strip is a cell and 4 pixels high, which leaves 2 above and below. HitTest takes the
    // same strip over the full width.
    const Integer y = rows_ * m_.monthH + 2;
    Integer x = MonthRect(0).Left + kMargin;
    // The empty red frame explains the one drawn around today in the grid, so it goes away
    // together with that one.
    if (!(style & MCS_NOTODAYCIRCLE)) {
      c->Pen()->SetColor(clRed);
      c->Rectangle(x, y, x + m_.cellW, y + m_.cellH);
      x += m_.cellW + 4;
    }
    c->TextOut(x, y + 1, text);
    c->Font()->SetStyle(TFontStyles{});
  }
}

// --- Mouse and keys ------------------------------------------------------------------------

void TMonthCalendar::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // Focus is taken before anything else, so the arrow keys work after a click.
  if (CanFocus() && !Focused()) SetFocus();
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  Integer day, weekday;
  const UINT hit = HitTest(Point(X, Y), day, weekday);
  // An unset step (0) pages by as many months as are shown.
  const Integer delta = monthDelta_ > 0 ? monthDelta_ : cols_ * rows_;
  switch (hit) {
    case MCHT_TITLEBTNPREV: Scroll(-delta); break;
    case MCHT_TITLEBTNNEXT: Scroll(delta); break;
    case MCHT_TODAYLINK:
      if (SelectRange(today_, today_, true)) Notify(MCN_SELECT);
      break;
    case MCHT_CALENDARDATE:
    case MCHT_CALENDARDATEPREV:
    case MCHT_CALENDARDATENEXT: {
      bool ok;
      if ((CurrentStyle() & MCS_MULTISELECT) && Shift.Contains(ssShift)) {
        // Limits the far end so that SelectRange doesn't reject the span: with anchor 100 and at
        // most 7 days, the end stays within 94 to 106.
        const Integer last = std::clamp(day, anchor_ - maxSelCount_ + 1, anchor_ + maxSelCount_ - 1);
        ok = SelectRange(anchor_, last, true);
      } else {
        anchor_ = day;
        ok = SelectRange(day, day, true);
      }
      if (ok) Notify(MCN_SELECT);
      break;
    }
    default:
      break;
  }
}

void TMonthCalendar::KeyDown(Word& Key, TShiftState Shift) {
  // Key is read after the inherited call, so a change made there through the reference takes
  // effect here.
  TCustomControl::KeyDown(Key, Shift);
  Integer step = 0;
  switch (Key) {
    case VK_LEFT: step = -1; break;
    case VK_RIGHT: step = 1; break;
    case VK_UP: step = -7; break;
    case VK_DOWN: step = 7; break;
    case VK_PRIOR: Scroll(-1); return;
    case VK_NEXT: Scroll(1); return;
    default: return;
  }
  // Arrows step from the first selected day and reduce a longer selection to one day. Only
  // MCN_SELCHANGE follows, while the page keys above just scroll.
  anchor_ = selStart_ + step;
  SelectRange(anchor_, anchor_, true);
}

// Without this, a dialog would use the arrow keys to move between controls.
void TMonthCalendar::WMGetDlgCode(TMessage& Message) { Message.Result = DLGC_WANTARROWS; }

// --- Messages ------------------------------------------------------------------------------

namespace {
// The message parameter is an address: of one SYSTEMTIME, or of two in a row for ranges.
SYSTEMTIME* TimeArg(LPARAM l) { return reinterpret_cast<SYSTEMTIME*>(l); }
}  // namespace

// Answers in single mode only; MCMGetSelRange is its counterpart for multiple selection. Otherwise
// the result is left as it came.
void TMonthCalendar::MCMGetCurSel(TMessage& Message) {
  if ((CurrentStyle() & MCS_MULTISELECT) || !Message.LParam) return;
  *TimeArg(Message.LParam) = ToSystemTime(selStart_);
  Message.Result = 1;
}

void TMonthCalendar::MCMSetCurSel(TMessage& Message) {
  if ((CurrentStyle() & MCS_MULTISELECT) || !Message.LParam || !ValidSystemTime(*TimeArg(Message.LParam))) return;
  const Integer day = FromSystemTime(*TimeArg(Message.LParam));
  anchor_ = day;
  Message.Result = SelectRange(day, day, false) ? 1 : 0;
}

void TMonthCalendar::MCMGetMaxSelCount(TMessage& Message) { Message.Result = maxSelCount_; }

void TMonthCalendar::MCMSetMaxSelCount(TMessage& Message) {
  const auto n = static_cast<Integer>(Message.WParam);
  if (!(CurrentStyle() & MCS_MULTISELECT) || n < 1) return;
  maxSelCount_ = n;
  // The selection is cut at its end: days 10 to 20 with a limit of 7 become 10 to 16.
  if (selEnd_ - selStart_ + 1 > n) selEnd_ = selStart_ + n - 1;
  Invalidate();
  Message.Result = 1;
}

void TMonthCalendar::MCMGetSelRange(TMessage& Message) {
  if (!(CurrentStyle() & MCS_MULTISELECT) || !Message.LParam) return;
  TimeArg(Message.LParam)[0] = ToSystemTime(selStart_);
  TimeArg(Message.LParam)[1] = ToSystemTime(selEnd_);
  Message.Result = 1;
}

void TMonthCalendar::MCMSetSelRange(TMessage& Message) {
  if (!(CurrentStyle() & MCS_MULTISELECT) || !Message.LParam) return;
  const SYSTEMTIME* st = TimeArg(Message.LParam);
  if (!ValidSystemTime(st[0]) || !ValidSystemTime(st[1])) return;
  const Integer a = FromSystemTime(st[0]), b = FromSystemTime(st[1]);
  // The two dates may come in either order, so the earlier one becomes the anchor.
  anchor_ = std::min(a, b);
  Message.Result = SelectRange(a, b, false) ? 1 : 0;
}

// The count is returned even without a buffer. GMR_DAYSTATE includes the partly shown months at
// both ends; otherwise only whole visible months count.
void TMonthCalendar::MCMGetMonthRange(TMessage& Message) {
  Integer first = 0, count = cols_ * rows_;
  if (Message.WParam == GMR_DAYSTATE) DayStateRange(first, count);
  if (auto* st = TimeArg(Message.LParam)) {
    if (Message.WParam == GMR_DAYSTATE) {
      st[0] = ToSystemTime(GridStart(0));
      st[1] = ToSystemTime(GridStart(cols_ * rows_ - 1) + 41);
    } else {
      st[0] = ToSystemTime(MonthStart(0));
      st[1] = ToSystemTime(MonthStart(cols_ * rows_) - 1);
    }
  }
  Message.Result = count;
}

// The array must have exactly as many entries as DayStateRange counts, 3 for one visible month, or
// it is refused. The entries are copied, so the sender keeps its buffer.
void TMonthCalendar::MCMSetDayState(TMessage& Message) {
  Integer first, count;
  DayStateRange(first, count);
  const auto n = static_cast<Integer>(Message.WParam);
  if (n != count || !Message.LParam) return;
  const auto* states = reinterpret_cast<const MONTHDAYSTATE*>(Message.LParam);
  dayStates_.assign(states, states + n);
  dayStateStart_ = MonthStart(first);
  Invalidate();
  Message.Result = 1;
}

void TMonthCalendar::MCMGetMinReqRect(TMessage& Message) {
  if (!Message.LParam) return;
  // Styles given in CreateParams count even before the window exists.
  Measure();
  *reinterpret_cast<TRect*>(Message.LParam) = Rect(0, 0, m_.monthW, m_.monthH + m_.todayH);
  Message.Result = 1;
}

void TMonthCalendar::MCMSetColor(TMessage& Message) {
  // MCSC_TRAILINGTEXT is the last index of colors_; anything beyond returns -1. Otherwise the
  // result is the former colour, so it is read before being overwritten.
  if (Message.WParam > MCSC_TRAILINGTEXT) {
    Message.Result = -1;
    return;
  }
  Message.Result = colors_[static_cast<size_t>(Message.WParam)];
  colors_[static_cast<size_t>(Message.WParam)] = static_cast<TColor>(Message.LParam);
  Invalidate();
}

void TMonthCalendar::MCMGetColor(TMessage& Message) {
  Message.Result = Message.WParam > MCSC_TRAILINGTEXT ? -1 : colors_[static_cast<size_t>(Message.WParam)];
}

// A null or invalid date goes back to the system clock. The selection and the months shown stay as
// they are.
void TMonthCalendar::MCMSetToday(TMessage& Message) {
  if (Message.LParam && ValidSystemTime(*TimeArg(Message.LParam))) {
    today_ = FromSystemTime(*TimeArg(Message.LParam));
    todaySet_ = true;
  } else {
    today_ = TodaySerial();
    todaySet_ = false;
  }
  Invalidate();
}

void TMonthCalendar::MCMGetToday(TMessage& Message) {
  if (!Message.LParam) return;
  *TimeArg(Message.LParam) = ToSystemTime(today_);
  Message.Result = 1;
}

void TMonthCalendar::MCMHitTest(TMessage& Message) {
  auto* info = reinterpret_cast<MCHITTESTINFO*>(Message.LParam);
  if (!info) return;
  Integer day, weekday;
  info->uHit = HitTest(info->pt, day, weekday);
  info->st = SYSTEMTIME{};
  // Day 0 is HitTest's mark for no date and leaves the record zeroed.
  if (day != 0) info->st = ToSystemTime(day);
  // The calendar counts Monday as 0; the record counts Sunday as 0.
  if (info->uHit == MCHT_CALENDARDAY) info->st.wDayOfWeek = static_cast<Word>((firstDay_ + weekday + 1) % 7);
  Message.Result = static_cast<LRESULT>(info->uHit);
}

void TMonthCalendar::MCMSetFirstDayOfWeek(TMessage& Message) {
  const Integer previous = firstDay_;
  // Both old values are saved first, because SetFirstDayOfWeek overwrites them and the result
  // reports the former state.
  const bool wasSet = firstDaySet_;
  const auto value = static_cast<Integer>(Message.LParam);
  // A value outside 0 to 6 drops the explicit choice and returns to Sunday, the default.
  if (value < 0 || value > 6) {
    firstDaySet_ = false;
    firstDay_ = 6;
  } else {
    SetFirstDayOfWeek(value);
  }
  Invalidate();
  // High word: the previous day differed from the locale's.
  Message.Result = MakeLParam(previous, wasSet && previous != 6 ? 1 : 0);
}

void TMonthCalendar::MCMGetFirstDayOfWeek(TMessage& Message) {
  Message.Result = MakeLParam(firstDay_, firstDaySet_ && firstDay_ != 6 ? 1 : 0);
}

void TMonthCalendar::MCMGetRange(TMessage& Message) {
  if (auto* st = TimeArg(Message.LParam)) {
    // A limit that isn't set comes back as a zeroed date; the flags in the result tell which
    // entries count.
    st[0] = hasMin_ ? ToSystemTime(minDay_) : SYSTEMTIME{};
    st[1] = hasMax_ ? ToSystemTime(maxDay_) : SYSTEMTIME{};
  }
  Message.Result = static_cast<LRESULT>((hasMin_ ? GDTR_MIN : 0) | (hasMax_ ? GDTR_MAX : 0));
}

// Works on local copies and stores them only once each check has passed, so a refused message
// leaves the old limits whole. A limit whose flag is missing is removed, and WParam 0 removes
// both.
void TMonthCalendar::MCMSetRange(TMessage& Message) {
  const SYSTEMTIME* st = TimeArg(Message.LParam);
  // Without dates only the removal of both limits makes sense; this also keeps st from being null
  // in the branches below.
  if (!st && Message.WParam != 0) return;
  bool hasMin = false, hasMax = false;
  Integer minDay = 0, maxDay = 0;
  if (Message.WParam & GDTR_MIN) {
    if (!ValidSystemTime(st[0])) return;
    hasMin = true;
    minDay = FromSystemTime(st[0]);
  }
  if (Message.WParam & GDTR_MAX) {
    if (!ValidSystemTime(st[1])) return;
    hasMax = true;
    maxDay = FromSystemTime(st[1]);
  }
  if (hasMin && hasMax && minDay > maxDay) return;
  hasMin_ = hasMin;
  hasMax_ = hasMax;
  minDay_ = minDay;
  maxDay_ = maxDay;
  // The selection moves inside the new range.
  if (!InRange(selStart_) || !InRange(selEnd_)) {
    // The first day is moved to the nearest limit and the selection shrinks to it: days 5 to 12
    // under limits 8 to 20 become day 8 alone. No notification is sent.
    Integer day = selStart_;
    if (hasMin_ && day < minDay_) day = minDay_;
    if (hasMax_ && day > maxDay_) day = maxDay_;
    selStart_ = selEnd_ = anchor_ = day;
  }
  Invalidate();
  Message.Result = 1;
}

void TMonthCalendar::MCMGetMonthDelta(TMessage& Message) { Message.Result = monthDelta_ > 0 ? monthDelta_ : cols_ * rows_; }

void TMonthCalendar::MCMSetMonthDelta(TMessage& Message) {
  // Returns the stored value, where 0 means unset, while MCMGetMonthDelta reports the step
  // actually used. Zero or less restores paging by the months shown.
  Message.Result = monthDelta_;
  monthDelta_ = std::max<Integer>(0, static_cast<Integer>(Message.WParam));
}
