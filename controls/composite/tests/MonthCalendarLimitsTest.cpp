// The library calendar's dates and limits: the title buttons, clicks and drags stop at the
// limits, Date outside them raises and keeps the old date; colours, sizes and bold days.
#include <QtGui/QFont>

#include "controls/composite/tests/MonthCalendarTestSupport.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/Screen.h"
#include "platform/gui/TestKit.h"
#include "platform/runtime/SysUtils.h"

namespace {

using MonthCalendarLimitsTest = MonthCalendarFixture;

// Each step first puts the date back on the 10th. Without that the date would already sit on the
// limit, and the later checks would pass even if the click or drag did nothing.
TEST_F(MonthCalendarLimitsTest, TheTitleButtonsClicksAndDragsStopAtTheMaximum) {
  auto* cal = Make();
  cal->SetMaxDate(EncodeDate(2024, 3, 15));
  const Integer beeps = BeepCount();
  const Integer changes = cal->Changes;
  // PartPoint scans the client area with the calendar's own hit test and returns a point two
  // pixels inside the part. If the part is missing it records a failure and returns (0, 0).
  const TPoint next = PartPoint(cal, MCHT_TITLEBTNNEXT);
  // One month on from 10 March would be 10 April, past the limit. The step is not refused: it
  // lands on the limit itself, 15 March, with one beep and one change told. The .5 is noon from
  // the fixture's fixed clock.
  TestKit::Click(cal, next.X, next.Y);
  EXPECT_EQ(cal->Date(), EncodeDate(2024, 3, 15) + 0.5) << "the time of day stays";
  EXPECT_EQ(BeepCount(), beeps + 1);
  EXPECT_EQ(cal->Changes, changes + 1);
  EXPECT_EQ(FirstVisible(cal).wMonth, 3);

  cal->SetDate(EncodeDate(2024, 3, 10));
  // The cell of the 20th can still be hit although it lies past the maximum, so the click reaches
  // the calendar and is answered with the 15th. The same point serves as the place of release in
  // the drag below.
  const TPoint day20 = DayPoint(cal, 2024, 3, 20);
  TestKit::Click(cal, day20.X, day20.Y);
  EXPECT_EQ(std::trunc(cal->Date()), EncodeDate(2024, 3, 15));

  // A drag from the 10th towards the 20th: the days past the 15th never reach the calendar
  // (nor the move event), and the selection stays within the limit.
  cal->SetDate(EncodeDate(2024, 3, 10));
  std::vector<Integer> movedOver;
  struct Recorder : TObject {
    std::vector<Integer>* days;
    // Only the day is kept, since the whole drag stays within March 2024.
    void Moved(TObject*, TShiftState, Integer, Integer, Integer, Integer Day, Integer) { days->push_back(Day); }
  } recorder;
  recorder.days = &movedOver;
  cal->OnMouseMove = TmcMouseMoveEvent(&recorder, &Recorder::Moved);
  const TPoint day10 = DayPoint(cal, 2024, 3, 10);
  TestKit::MouseDown(cal, day10.X, day10.Y);
  // The list straddles the limit on purpose: 11, 14 and 15 must be reported, while 16, 18 and 20
  // must not. That 15 is among the reported days shows that the limit itself is an allowed day.
  for (Word d : {11, 14, 15, 16, 18, 20}) {
    const TPoint p = DayPoint(cal, 2024, 3, d);
    TestKit::MouseMove(cal, p.X, p.Y, {ssLeft});
  }
  // The button goes up over the 20th, so the release must not carry the selection past the limit
  // either.
  TestKit::MouseUp(cal, day20.X, day20.Y);
  EXPECT_EQ(movedOver, (std::vector<Integer>{11, 14, 15}));
  EXPECT_LE(std::trunc(cal->Date()), EncodeDate(2024, 3, 15));
  SYSTEMTIME sel;
  // This asks the platform calendar for its own selection, because Date could be right while the
  // control beneath it shows another day.
  ASSERT_EQ(cal->Perform(MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&sel)), 1);
  EXPECT_LE(SystemTimeToDate(sel), EncodeDate(2024, 3, 15));

  cal->SetDate(EncodeDate(2024, 3, 10));
  // The try block is used instead of EXPECT_THROW because the message is checked too. Its date
  // reads 15/03/2024 because the fixture sets the short date format to dd/mm/yyyy with a slash.
  try {
    cal->SetDate(EncodeDate(2024, 3, 20));
    ADD_FAILURE() << "no error";
  } catch (const EDateTimeError& e) {
    EXPECT_STREQ(e.what(), "Date exceeds maximum of 15/03/2024");
  }
  // A refused date leaves both sides on the 10th: the Date property and the platform calendar's
  // selection. A title button in the same position would have moved to the limit instead.
  EXPECT_EQ(std::trunc(cal->Date()), EncodeDate(2024, 3, 10));
  ASSERT_EQ(cal->Perform(MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&sel)), 1);
  EXPECT_EQ(sel.wDay, 10);
}

TEST_F(MonthCalendarLimitsTest, ThePreviousButtonStopsAtTheMinimumAndTheLimitsGuardEachOther) {
  auto* cal = Make(EncodeDate(2024, 3, 31));
  cal->SetMinDate(EncodeDate(2024, 2, 10));
  const TPoint prev = PartPoint(cal, MCHT_TITLEBTNPREV);
  const Integer beeps = BeepCount();
  // From 31 March the button goes to February, which has 29 days in 2024. 29 February is still
  // above the minimum of 10 February, so the cut of the day is no limit stop and does not beep.
  TestKit::Click(cal, prev.X, prev.Y);
  EXPECT_EQ(std::trunc(cal->Date()), EncodeDate(2024, 2, 29)) << "the day is cut to February";
  EXPECT_EQ(BeepCount(), beeps);
  // The next step would give 29 January, below the minimum, so the date lands on 10 February and
  // this time it beeps.
  TestKit::Click(cal, prev.X, prev.Y);
  EXPECT_EQ(cal->Date(), EncodeDate(2024, 2, 10) + 0.5);
  EXPECT_EQ(BeepCount(), beeps + 1);

  EXPECT_THROW(cal->SetDate(EncodeDate(2024, 2, 9)), EDateTimeError);
  try {
    // A maximum below the current minimum is refused, and MaxDate keeps its old value of 0, which
    // stands for no limit.
    cal->SetMaxDate(EncodeDate(2024, 1, 1));
    ADD_FAILURE() << "no error";
  } catch (const EDateTimeError& e) {
    EXPECT_STREQ(e.what(), "Date is less than minimum of 10/02/2024");
  }
  EXPECT_EQ(cal->MaxDate(), 0);
  // A limit taken back frees the days it held.
  cal->SetMinDate(0);
  // 5 January lies before the old minimum of 10 February, so this call would raise if the limit
  // were still in force.
  cal->SetDate(EncodeDate(2024, 1, 5));
  EXPECT_EQ(std::trunc(cal->Date()), EncodeDate(2024, 1, 5));
  // The selection ends store the bound they overstep, then raise.
  cal->SetMaxDate(EncodeDate(2024, 6, 30));
  // This differs from SetDate, which keeps the old value when it raises: here 2 July is replaced
  // by the bound, 30 June, and the error comes after that.
  EXPECT_THROW(cal->SetSelectionEnd(EncodeDate(2024, 7, 2)), EDateTimeError);
  EXPECT_EQ(cal->SelectionEnd(), EncodeDate(2024, 6, 30));
}

TEST_F(MonthCalendarLimitsTest, TheTimeOfDayAndTheDateAreSetApart) {
  auto* cal = Make();
  cal->SetTime(EncodeTime(8, 30, 0, 0));
  EXPECT_DOUBLE_EQ(cal->Date(), EncodeDate(2024, 3, 10) + EncodeTime(8, 30, 0, 0));
  // The 23:00 passed in is dropped and the 8:30 from SetTime stays, so SetDate takes only the
  // whole days of its argument. Callers that want another time must use SetTime.
  cal->SetDate(EncodeDate(2024, 4, 2) + EncodeTime(23, 0, 0, 0));
  EXPECT_DOUBLE_EQ(cal->Date(), EncodeDate(2024, 4, 2) + EncodeTime(8, 30, 0, 0)) << "Date keeps the time";
}

// The mouse events tell the day under the pointer; a click on a day within the limits selects
// it and tells of the change; in a multi-day calendar the change is told when the button goes up.
TEST_F(MonthCalendarLimitsTest, MouseEventsTellTheDayAndAClickedDayBecomesTheDate) {
  auto* cal = Make();
  struct Events : TObject {
    std::vector<String> Log;
    TProbeMonthCalendar* Cal = nullptr;
    void Down(TObject*, TMouseButton, TShiftState, Integer, Integer, Integer M, Integer D, Integer Y) {
      Log.push_back("down " + IntToStr(Y) + "-" + IntToStr(M) + "-" + IntToStr(D));
    }
    void Up(TObject*, TMouseButton, TShiftState, Integer, Integer, Integer M, Integer D, Integer Y) {
      // Writing the change count into the log fixes the order of events: it shows whether the
      // change was told before or after the button went up.
      Log.push_back("up " + IntToStr(Y) + "-" + IntToStr(M) + "-" + IntToStr(D) + " changes " +
                    IntToStr(Cal->Changes));
    }
  } events;
  events.Cal = cal;
  cal->OnMouseDown = TmcMouseUPDownEvent(&events, &Events::Down);
  cal->OnMouseUp = TmcMouseUPDownEvent(&events, &Events::Up);
  const TPoint day12 = DayPoint(cal, 2024, 3, 12);
  TestKit::Click(cal, day12.X, day12.Y);
  EXPECT_EQ(cal->Date(), EncodeDate(2024, 3, 12) + 0.5);
  // MCHT_CALENDARDAY is the row of weekday names. A press there still raises both events, but with
  // no day under the pointer they carry 0-0-0, and the change count stays at 1.
  const TPoint names = PartPoint(cal, MCHT_CALENDARDAY);
  TestKit::Click(cal, names.X, names.Y);
  EXPECT_EQ(events.Log, (std::vector<String>{"down 2024-3-12", "up 2024-3-12 changes 1", "down 0-0-0",
                                             "up 0-0-0 changes 1"}));

  cal->SetOptions(TwwMonthOptions{mdoDayState, mdoMultiSelect});
  cal->SetDate(EncodeDate(2024, 3, 10));
  events.Log.clear();
  const TPoint day13 = DayPoint(cal, 2024, 3, 13);
  // The shift click extends the selection from the 10th, set just above, to the 13th. The up event
  // still logs 1 change, and only afterwards does the count reach 2.
  TestKit::Click(cal, day13.X, day13.Y, mbLeft, {ssShift});
  EXPECT_EQ(cal->SelectionStart(), EncodeDate(2024, 3, 10));
  EXPECT_EQ(cal->SelectionEnd(), EncodeDate(2024, 3, 13));
  EXPECT_EQ(events.Log, (std::vector<String>{"down 2024-3-13", "up 2024-3-13 changes 1"}));
  EXPECT_EQ(cal->Changes, 2) << "told after the up event";
  EXPECT_EQ(std::trunc(cal->Date()), EncodeDate(2024, 3, 10)) << "a range leaves the date";
}

TEST_F(MonthCalendarLimitsTest, TheFirstDayOfTheWeekComesFromTheLocaleUnlessChosen) {
  // This is set before Make, so that the calendar already finds the locale's choice when it is
  // created.
  FormatSettings().FirstDayOfWeek = 1;  // Monday, counted from Sunday
  auto* cal = Make();
  // The low word holds the day and the high word a flag, hence the mask. The calendar counts from
  // Monday as 0, while the locale setting counts from Sunday as 0, so the setting's 1 is answered
  // as 0, Sunday as 6 and Thursday as 3.
  EXPECT_EQ(cal->Perform(MCM_GETFIRSTDAYOFWEEK) & 0xFFFF, 0) << "Monday";
  cal->SetFirstDayOfWeek(wwdowSunday);
  EXPECT_EQ(cal->Perform(MCM_GETFIRSTDAYOFWEEK) & 0xFFFF, 6);
  cal->SetFirstDayOfWeek(wwdowThursday);
  EXPECT_EQ(cal->Perform(MCM_GETFIRSTDAYOFWEEK) & 0xFFFF, 3);
}

TEST_F(MonthCalendarLimitsTest, AHandlerThatRaisesInMouseDownEndsThePressQuietly) {
  auto* cal = Make();
  struct Raiser : TObject {
    void Down(TObject*, TMouseButton, TShiftState, Integer, Integer, Integer, Integer, Integer) {
      throw Exception("refused");
    }
  } raiser;
  cal->OnMouseDown = TmcMouseUPDownEvent(&raiser, &Raiser::Down);
  const TPoint day = DayPoint(cal, 2024, 3, 20);
  // The exception must not leave the click, and the pressed day must not be selected: the date
  // stays on the 10th although the press was on the 20th.
  EXPECT_NO_THROW(TestKit::Click(cal, day.X, day.Y));
  EXPECT_EQ(std::trunc(cal->Date()), EncodeDate(2024, 3, 10));
}

TEST_F(MonthCalendarLimitsTest, ColoursGoToTheCalendarAndAssignRefusesOtherClasses) {
  auto* cal = Make();
  cal->CalColors()->SetTitleBackColor(clRed);
  // The colours are read back from the platform calendar, which answers in plain RGB. Named system
  // colours therefore go through ColorToRGB before they are compared.
  EXPECT_EQ(cal->Perform(MCM_GETCOLOR, MCSC_TITLEBK), ColorToRGB(clRed));
  EXPECT_EQ(cal->Perform(MCM_GETCOLOR, MCSC_TEXT), ColorToRGB(clWindowText));
  EXPECT_EQ(cal->Perform(MCM_GETCOLOR, MCSC_TITLETEXT), ColorToRGB(clWhite));

  TwwDateTimeColors other(nullptr);
  other.SetTrailingTextColor(clLime);
  other.SetBackColor(clNavy);
  // SetCalColors copies values out of the other object. The colours left at their defaults there
  // are copied as well, which is why the red title goes back to clActiveCaption; only the navy
  // background is held back.
  cal->SetCalColors(&other);
  EXPECT_EQ(cal->CalColors()->TrailingTextColor(), clLime);
  EXPECT_EQ(cal->CalColors()->BackColor(), clWindow) << "the background is not copied";
  EXPECT_EQ(cal->CalColors()->TitleBackColor(), clActiveCaption) << "the other's colours replace the red";

  TFont font;
  try {
    cal->CalColors()->Assign(&font);
    ADD_FAILURE() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "Cannot assign a TFont to a TwwDateTimeColors");
  }
  try {
    // A null source is also an error, and the message then has "nil" where the class name would
    // stand.
    cal->CalColors()->Assign(nullptr);
    ADD_FAILURE() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "Cannot assign a nil to a TwwDateTimeColors");
  }
}

TEST_F(MonthCalendarLimitsTest, TheSizeNeverFallsBelowTheCalendarsMinimum) {
  auto* cal = Make();
  TRect minimum;
  ASSERT_EQ(cal->Perform(MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&minimum)), 1);
  // Make asks for a height of only 10, so this equality already shows the height being raised to
  // the minimum. The width of 155 is only required not to be less than the minimum.
  EXPECT_EQ(cal->Height(), minimum.Height());
  EXPECT_GE(cal->Width(), minimum.Width());
  cal->SetBounds(0, 0, 20, 20);
  EXPECT_EQ(cal->Width(), minimum.Width());
  EXPECT_EQ(cal->Height(), minimum.Height());
  // Above the minimum the width is taken as given, here two months and 20 pixels, and is not
  // rounded to whole months.
  cal->SetBounds(0, 0, minimum.Width() * 2 + 20, minimum.Height());
  EXPECT_EQ(cal->Width(), minimum.Width() * 2 + 20);
}

// With 15 months shown, more than the fourteen answers the original control kept room for,
// every month of the request gets its Sundays, the partly shown edge months included.
TEST_F(MonthCalendarLimitsTest, EverySundayOfEveryShownMonthIsBold) {
  struct Sundays : TObject {
    void Calc(TObject*, TDateTime ADate, Integer, Integer, Integer, bool& Accept) { Accept = DayOfWeek(ADate) == 1; }
  } sundays;
  // The calendar is built by hand instead of with Make, so that the bold day handler is in place
  // before the control gets its parent.
  auto* cal = new TProbeMonthCalendar(form_.get());
  cal->OnCalcBoldDay = TCalcBoldDayEvent(&sundays, &Sundays::Calc);
  cal->SetParent(form_.get());
  TRect minimum;
  cal->Perform(MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&minimum));
  // The minimum rectangle holds one month, so five across and three down give room for 15. The
  // form is made a little larger so that the whole grid fits on it.
  cal->SetBounds(0, 0, minimum.Width() * 5, minimum.Height() * 3);
  form_->SetBounds(0, 0, minimum.Width() * 5 + 40, minimum.Height() * 3 + 60);
  form_->Show();
  TestKit::ProcessMessages();
  cal->SetDate(EncodeDate(2024, 1, 10));
  ASSERT_GE(cal->VisibleMonthCount(), 15);
  // The next page asks for the day states of every month it shows.
  const TPoint next = PartPoint(cal, MCHT_TITLEBTNNEXT);
  TestKit::Click(cal, next.X, next.Y);
  ASSERT_GT(cal->DayStates.size(), 14u);
  // The request names its first month, and the masks follow one per month from there, so year and
  // month are stepped along with the loop.
  Word year = cal->DayStateStart.wYear, month = cal->DayStateStart.wMonth;
  for (MONTHDAYSTATE mask : cal->DayStates) {
    MONTHDAYSTATE expected = 0;
    // Day d sits in bit d - 1. For January 2024 the Sundays are 7, 14, 21 and 28, which sets bits
    // 6, 13, 20 and 27.
    for (Word d = 1; d <= DaysInAMonth(year, month); ++d)
      if (DayOfWeek(EncodeDate(year, month, d)) == 1) expected |= 1u << (d - 1);
    EXPECT_EQ(mask, expected) << year << "-" << month;
    if (++month > 12) {
      month = 1;
      ++year;
    }
  }
}

}  // namespace
