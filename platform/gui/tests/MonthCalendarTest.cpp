// The month calendar: hit tests answer the title parts, the paging buttons and the days at
// their places; selection ranges, limits, day states and notifications; colours and the
// first day of the week.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "platform/gui/MonthCalendar.h"
#include "platform/gui/tests/ControlsTestSupport.h"
#include "platform/runtime/SysUtils.h"

namespace {

// Sets the year, month and day without checking them, so a test can also build an impossible date
// such as 30 February. The day of the week is not filled in.
SYSTEMTIME Date(Word y, Word m, Word d) {
  SYSTEMTIME st;
  st.wYear = y;
  st.wMonth = m;
  st.wDay = d;
  return st;
}

// A calendar as the subclassing controls see it: notifications arrive as CN_NOTIFY.
class TTestCalendar : public TMonthCalendar {
  KOVAR_CLASS(TTestCalendar, TMonthCalendar)
  explicit TTestCalendar(TComponent* AOwner) : TMonthCalendar(AOwner) {}
  // Must be set before the control gets its window, since CreateParams reads it at that moment;
  // Make therefore assigns it before calling SetParent.
  Cardinal ExtraStyle = 0;
  // One line per selection notice, with month/day for both ends: a click on 5 March leaves "change
  // 3/5-3/5" and then "select 3/5-3/5".
  std::vector<String> Notices;
  // Day 15 of each month is bold.
  std::vector<SYSTEMTIME> DayStateStarts;

 protected:
  void CreateParams(TCreateParams& Params) override {
    TMonthCalendar::CreateParams(Params);
    // Added after the inherited call, so the base class fills in its own style first and these
    // bits are kept on top.
    Params.Style |= ExtraStyle;
  }
  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(CN_NOTIFY, CNNotify)
  KOVAR_END_MESSAGE_MAP
  void CNNotify(TMessage& Message) {
    // Each of these notices begins with an NMHDR, so the code is read first, and only then is the
    // pointer cast to the larger structure that belongs to that code.
    auto* header = reinterpret_cast<NMHDR*>(Message.LParam);
    if (header->code == MCN_SELCHANGE || header->code == MCN_SELECT) {
      auto* n = reinterpret_cast<NMSELCHANGE*>(Message.LParam);
      Notices.push_back(String(header->code == MCN_SELCHANGE ? "change " : "select ") + IntToStr(n->stSelStart.wMonth) +
                        "/" + IntToStr(n->stSelStart.wDay) + "-" + IntToStr(n->stSelEnd.wMonth) + "/" +
                        IntToStr(n->stSelEnd.wDay));
    } else if (header->code == MCN_GETDAYSTATE) {
      auto* n = reinterpret_cast<NMDAYSTATE*>(Message.LParam);
      DayStateStarts.push_back(n->stStart);
      // Bit 0 stands for day 1, so bit 14 is day 15. The control supplies the array and its length
      // in cDayState, and the loop must stay within that length.
      for (Integer i = 0; i < n->cDayState; ++i) n->prgDayState[i] = 1u << 14;
    }
  }
};

class MonthCalendarTest : public ControlsTest {
 protected:
  // Builds a calendar at its minimum size with 15 March 2024 selected. The order matters: the
  // style is set before the window exists, and the messages are sent only once SetParent has given
  // the control a place to live.
  TTestCalendar* Make(Cardinal style) {
    auto* cal = new TTestCalendar(form_.get());
    cal->ExtraStyle = style;
    cal->SetParent(form_.get());
    TRect min{};
    cal->Perform(MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&min));
    cal->SetBounds(10, 10, min.Width(), min.Height());
    // A fixed today keeps the tests independent of the clock.
    SYSTEMTIME today = Date(2024, 3, 20);
    cal->Perform(MCM_SETTODAY, 0, reinterpret_cast<LPARAM>(&today));
    // A multi-select calendar refuses MCM_SETCURSEL, so there the same day is set as a range that
    // starts and ends on it.
    if (!(style & MCS_MULTISELECT)) {
      SYSTEMTIME sel = Date(2024, 3, 15);
      EXPECT_EQ(cal->Perform(MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&sel)), 1);
    } else {
      SYSTEMTIME range[2] = {Date(2024, 3, 15), Date(2024, 3, 15)};
      EXPECT_EQ(cal->Perform(MCM_SETSELRANGE, 0, reinterpret_cast<LPARAM>(range)), 1);
    }
    ShowForm();
    return cal;
  }
  // Only the point goes in; the control writes the hit code and, where one applies, the date into
  // the same structure.
  static MCHITTESTINFO Hit(TMonthCalendar* cal, Integer x, Integer y) {
    MCHITTESTINFO info;
    info.pt = Point(x, y);
    cal->Perform(MCM_HITTEST, 0, reinterpret_cast<LPARAM>(&info));
    return info;
  }
  // Every point of the calendar, gathered by what the hit test answers there.
  struct Map {
    std::map<UINT, TRect> parts;         // bounding box of each hit code
    std::map<Integer, TRect> days;       // of each date (month * 100 + day)
    // The full hit code of each date, which tells days of the shown month from those of the months
    // before and after it.
    std::map<Integer, UINT> dayCodes;
  };
  static void Grow(TRect& r, Integer x, Integer y) {
    // An all-zero box means no point yet, which is how a new map entry starts. Right and bottom
    // are exclusive, so a real box never has both at 0: point (5, 7) gives 5,7,6,8, and adding (6,
    // 7) widens it to 5,7,7,8.
    if (r.Right == 0 && r.Bottom == 0) r = Rect(x, y, x + 1, y + 1);
    r.Left = std::min(r.Left, x);
    r.Top = std::min(r.Top, y);
    r.Right = std::max(r.Right, x + 1);
    r.Bottom = std::max(r.Bottom, y + 1);
  }
  // Asks the control about every pixel, so the tests find parts by what the hit test answers and
  // hold no fixed positions. The map describes the month shown at the time of the scan and must be
  // taken again when the days move.
  static Map Scan(TMonthCalendar* cal) {
    Map map;
    for (Integer y = 0; y < cal->Height(); ++y)
      for (Integer x = 0; x < cal->Width(); ++x) {
        const MCHITTESTINFO info = Hit(cal, x, y);
        Grow(map.parts[info.uHit], x, y);
        // The next and previous flags are masked off so that the neighbouring months' days at the
        // edges of the grid are collected too.
        if ((info.uHit & ~(MCHT_NEXT | MCHT_PREV)) == MCHT_CALENDARDATE) {
          // 25 February becomes 225 and 6 April 406. The year is left out, which is enough because
          // a single grid never shows the same month and day twice.
          const Integer key = info.st.wMonth * 100 + info.st.wDay;
          Grow(map.days[key], x, y);
          map.dayCodes[key] = info.uHit;
        }
      }
    return map;
  }
};

// The places are checked relative to each other, using the size of one day cell as the unit. The
// grid holds 5 days of February, 31 of March and 6 of April, which makes the 42 cells of six full
// weeks.
TEST_F(MonthCalendarTest, HitTestsAnswerTheTitleButtonsAndDaysAtTheirPlaces) {
  auto* cal = Make(0);
  const Map map = Scan(cal);
  // March 2024 begins on a Friday; with Sunday first the grid opens on 25 February and
  // closes on 6 April.
  ASSERT_EQ(map.days.size(), 42u);
  EXPECT_EQ(map.dayCodes.at(225), MCHT_CALENDARDATEPREV);
  EXPECT_EQ(map.dayCodes.at(301), MCHT_CALENDARDATE);
  EXPECT_EQ(map.dayCodes.at(331), MCHT_CALENDARDATE);
  EXPECT_EQ(map.dayCodes.at(406), MCHT_CALENDARDATENEXT);
  const TRect first = map.days.at(225), mar1 = map.days.at(301), mar3 = map.days.at(303), last = map.days.at(406);
  EXPECT_EQ(mar1.Top, first.Top);                       // same week row
  EXPECT_EQ(mar1.Left - first.Left, 5 * first.Width()); // Friday is the sixth column
  EXPECT_EQ(mar3.Left, first.Left);                     // Sunday 3 March starts row two
  EXPECT_EQ(mar3.Top, first.Bottom);
  EXPECT_EQ(last.Top - first.Top, 5 * first.Height());  // six rows
  // Title parts above the days, the buttons at its two ends, the month before the year.
  for (UINT part : {MCHT_TITLEBTNPREV, MCHT_TITLEBTNNEXT, MCHT_TITLEMONTH, MCHT_TITLEYEAR, MCHT_TITLEBK,
                    MCHT_CALENDARDAY, MCHT_TODAYLINK})
    ASSERT_TRUE(map.parts.count(part)) << std::hex << part;
  EXPECT_LT(map.parts.at(MCHT_TITLEBTNPREV).Right, map.parts.at(MCHT_TITLEMONTH).Left);
  EXPECT_LT(map.parts.at(MCHT_TITLEMONTH).Right, map.parts.at(MCHT_TITLEYEAR).Left);
  EXPECT_LT(map.parts.at(MCHT_TITLEYEAR).Right, map.parts.at(MCHT_TITLEBTNNEXT).Left);
  EXPECT_LE(map.parts.at(MCHT_TITLEMONTH).Bottom, map.parts.at(MCHT_CALENDARDAY).Top);
  EXPECT_LE(map.parts.at(MCHT_CALENDARDAY).Bottom, first.Top);
  EXPECT_GE(map.parts.at(MCHT_TODAYLINK).Top, last.Bottom);
  const TRect month = map.parts.at(MCHT_TITLEMONTH);
  const MCHITTESTINFO title = Hit(cal, month.Left + 1, month.Top + 1);
  EXPECT_EQ(title.st.wMonth, 3);
  EXPECT_EQ(title.st.wYear, 2024);
  // The day names: the first column is Sunday.
  const TRect names = map.parts.at(MCHT_CALENDARDAY);
  // In a SYSTEMTIME the day of the week counts from Sunday as 0.
  EXPECT_EQ(Hit(cal, names.Left + 1, names.Top + 1).st.wDayOfWeek, 0);
  EXPECT_EQ(Hit(cal, -1, 5).uHit, MCHT_NOWHERE);
}

TEST_F(MonthCalendarTest, ButtonsPageAndStylesChangeTheParts) {
  auto* cal = Make(MCS_WEEKNUMBERS | MCS_NOTODAY);
  // One click on a paging button moves the view by this many months, which the clicks below rely
  // on.
  EXPECT_EQ(cal->Perform(MCM_GETMONTHDELTA), 1);
  const Map map = Scan(cal);
  EXPECT_TRUE(map.parts.count(MCHT_CALENDARWEEKNUM));
  EXPECT_FALSE(map.parts.count(MCHT_TODAYLINK));
  const TRect weeks = map.parts.at(MCHT_CALENDARWEEKNUM);
  // Right is exclusive, so this allows the week column to touch the first day column but not to
  // overlap it.
  EXPECT_LT(weeks.Right, map.days.at(225).Left + 1);
  // Week 9 of 2024 holds 26 February to 3 March.
  const MCHITTESTINFO week = Hit(cal, weeks.Left + 1, map.days.at(225).Top + 1);
  EXPECT_EQ(week.uHit, MCHT_CALENDARWEEKNUM);

  const TRect next = map.parts.at(MCHT_TITLEBTNNEXT);
  TestKit::Click(cal, next.Left + 2, next.Top + 2);
  SYSTEMTIME range[2];
  EXPECT_EQ(cal->Perform(MCM_GETMONTHRANGE, GMR_VISIBLE, reinterpret_cast<LPARAM>(range)), 1);
  EXPECT_EQ(range[0].wMonth, 4);
  EXPECT_EQ(range[0].wDay, 1);
  EXPECT_EQ(range[1].wDay, 30);
  // The button's place comes from the scan of March, as paging does not move the title buttons.
  // Two clicks lead from April back to February.
  const TRect prev = map.parts.at(MCHT_TITLEBTNPREV);
  TestKit::Click(cal, prev.Left + 2, prev.Top + 2);
  TestKit::Click(cal, prev.Left + 2, prev.Top + 2);
  cal->Perform(MCM_GETMONTHRANGE, GMR_VISIBLE, reinterpret_cast<LPARAM>(range));
  EXPECT_EQ(range[0].wMonth, 2);
  // With the partly shown months the day-state range is three months.
  EXPECT_EQ(cal->Perform(MCM_GETMONTHRANGE, GMR_DAYSTATE, reinterpret_cast<LPARAM>(range)), 3);
  EXPECT_EQ(range[0].wMonth, 1);

  // Monday first: the grid of February 2024 (a Thursday) opens on 29 January.
  cal->Perform(MCM_SETFIRSTDAYOFWEEK, 0, 0);
  // The low word holds the day, and here 0 means Monday, unlike wDayOfWeek, where 0 is Sunday.
  EXPECT_EQ(cal->Perform(MCM_GETFIRSTDAYOFWEEK) & 0xFFFF, 0);
  const Map monday = Scan(cal);
  EXPECT_EQ(monday.dayCodes.at(129), MCHT_CALENDARDATEPREV);
  // 28 January is a Sunday; it would open the grid if weeks began on Sunday, but with Monday first
  // it falls outside.
  EXPECT_FALSE(monday.dayCodes.count(128));
}

TEST_F(MonthCalendarTest, ClickingADaySelectsItAndNotifies) {
  auto* cal = Make(0);
  const Map map = Scan(cal);
  const TRect day = map.days.at(305);
  cal->Notices.clear();
  TestKit::Click(cal, day.Left + 2, day.Top + 2);
  SYSTEMTIME sel{};
  EXPECT_EQ(cal->Perform(MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&sel)), 1);
  EXPECT_EQ(sel.wDay, 5);
  // The order is part of the check: the change is reported before the final selection.
  EXPECT_EQ(cal->Notices, (std::vector<String>{"change 3/5-3/5", "select 3/5-3/5"}));
  // Ranges belong to multi-select calendars only.
  SYSTEMTIME range[2] = {Date(2024, 3, 1), Date(2024, 3, 3)};
  EXPECT_EQ(cal->Perform(MCM_SETSELRANGE, 0, reinterpret_cast<LPARAM>(range)), 0);
  EXPECT_EQ(cal->Perform(MCM_SETMAXSELCOUNT, 3), 0);
  SYSTEMTIME bad = Date(2024, 2, 30);
  EXPECT_EQ(cal->Perform(MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&bad)), 0);
}

TEST_F(MonthCalendarTest, SelectionRangesKeepToTheMaximumAndTheLimits) {
  auto* cal = Make(MCS_MULTISELECT);
  SYSTEMTIME one = Date(2024, 3, 4);
  EXPECT_EQ(cal->Perform(MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&one)), 0);
  // A week is the limit before any is set: 4 to 10 March is 7 days and is accepted, while 4 to 11
  // March is 8 and is refused.
  EXPECT_EQ(cal->Perform(MCM_GETMAXSELCOUNT), 7);
  SYSTEMTIME range[2] = {Date(2024, 3, 4), Date(2024, 3, 10)};
  EXPECT_EQ(cal->Perform(MCM_SETSELRANGE, 0, reinterpret_cast<LPARAM>(range)), 1);
  SYSTEMTIME tooLong[2] = {Date(2024, 3, 4), Date(2024, 3, 11)};
  EXPECT_EQ(cal->Perform(MCM_SETSELRANGE, 0, reinterpret_cast<LPARAM>(tooLong)), 0);
  SYSTEMTIME got[2];
  EXPECT_EQ(cal->Perform(MCM_GETSELRANGE, 0, reinterpret_cast<LPARAM>(got)), 1);
  EXPECT_EQ(got[0].wDay, 4);
  EXPECT_EQ(got[1].wDay, 10);
  EXPECT_EQ(cal->Perform(MCM_SETMAXSELCOUNT, 3), 1);
  cal->Perform(MCM_GETSELRANGE, 0, reinterpret_cast<LPARAM>(got));
  // Lowering the maximum to 3 shortens the present selection from its end, so 4 to 10 March
  // becomes 4 to 6 March.
  EXPECT_EQ(got[1].wDay, 6);

  // Shift and a click extend the range from the day clicked before.
  const Map map = Scan(cal);
  TestKit::Click(cal, map.days.at(312).Left + 2, map.days.at(312).Top + 2);
  // Drops the notices of the plain click on the 12th, so the first one left comes from the click
  // with Shift.
  cal->Notices.clear();
  TestKit::Click(cal, map.days.at(314).Left + 2, map.days.at(314).Top + 2, mbLeft, {ssShift});
  EXPECT_EQ(cal->Notices.front(), "change 3/12-3/14");

  // Limits: a range outside them fails; the selection moves inside new limits.
  SYSTEMTIME limits[2] = {Date(2024, 3, 13), Date(2024, 4, 30)};
  EXPECT_EQ(cal->Perform(MCM_SETRANGE, GDTR_MIN | GDTR_MAX, reinterpret_cast<LPARAM>(limits)), 1);
  EXPECT_EQ(cal->Perform(MCM_GETRANGE, 0, reinterpret_cast<LPARAM>(got)), static_cast<LRESULT>(GDTR_MIN | GDTR_MAX));
  EXPECT_EQ(got[0].wDay, 13);
  cal->Perform(MCM_GETSELRANGE, 0, reinterpret_cast<LPARAM>(got));
  // The selection of 12 to 14 March began before the new minimum, and it comes back as the single
  // day 13 March.
  EXPECT_EQ(got[0].wDay, 13);
  EXPECT_EQ(got[1].wDay, 13);
  SYSTEMTIME outside[2] = {Date(2024, 3, 10), Date(2024, 3, 12)};
  EXPECT_EQ(cal->Perform(MCM_SETSELRANGE, 0, reinterpret_cast<LPARAM>(outside)), 0);
  SYSTEMTIME reversed[2] = {Date(2024, 5, 1), Date(2024, 4, 1)};
  // A minimum later than the maximum is refused.
  EXPECT_EQ(cal->Perform(MCM_SETRANGE, GDTR_MIN | GDTR_MAX, reinterpret_cast<LPARAM>(reversed)), 0);
}

TEST_F(MonthCalendarTest, DayStatesAreAskedForTheShownMonthsAndColoursSwap) {
  auto* cal = Make(MCS_DAYSTATE);
  ASSERT_FALSE(cal->DayStateStarts.empty());
  EXPECT_EQ(cal->DayStateStarts.back().wMonth, 2);  // from the partly shown February
  EXPECT_EQ(cal->DayStateStarts.back().wDay, 1);
  // Only the difference matters, as the number of requests made while the calendar was set up is
  // not fixed here. The hit tests of the scan must not add any, and paging must add exactly one.
  const size_t asked = cal->DayStateStarts.size();
  const Map map = Scan(cal);
  const TRect next = map.parts.at(MCHT_TITLEBTNNEXT);
  TestKit::Click(cal, next.Left + 2, next.Top + 2);
  ASSERT_EQ(cal->DayStateStarts.size(), asked + 1);
  // The grid of April 2024 opens on 31 March, so the months asked for start with March.
  EXPECT_EQ(cal->DayStateStarts.back().wMonth, 3);
  // One mask for each month in view, here March, April and May; bit 4 of the middle one marks 5
  // April.
  MONTHDAYSTATE states[3] = {0, 1u << 4, 0};
  EXPECT_EQ(cal->Perform(MCM_SETDAYSTATE, 3, reinterpret_cast<LPARAM>(states)), 1);
  // The count has to match the months in view, so two masks for three months are refused.
  EXPECT_EQ(cal->Perform(MCM_SETDAYSTATE, 2, reinterpret_cast<LPARAM>(states)), 0);

  // Setting a colour returns the one it replaces, which here is the default title colour.
  EXPECT_EQ(cal->Perform(MCM_SETCOLOR, MCSC_TITLEBK, clGreen), clActiveCaption);
  EXPECT_EQ(cal->Perform(MCM_GETCOLOR, MCSC_TITLEBK), clGreen);
  EXPECT_EQ(cal->Perform(MCM_SETCOLOR, 9, clRed), -1);
}

}  // namespace
