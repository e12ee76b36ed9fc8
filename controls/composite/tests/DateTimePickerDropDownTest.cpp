// The picker's drop-down calendar: where it opens on a 1024x768 test screen whose work area
// ends at 728, what an empty picker shows and marks, Esc / Enter / a day click, the limits the
// calendar is given, and the calendar freed after leaving the picker.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "controls/composite/tests/DateTimePickerPostingsFixture.h"
#include "controls/composite/tests/DateTimePickerTestSupport.h"
#include "controls/composite/tests/MonthCalendarTestSupport.h"
#include "platform/data/DataSource.h"
#include "platform/gui/Screen.h"
#include "platform/runtime/Clock.h"

namespace {

// The calendar's own helpers for finding days and title parts.
struct PickerCalendarPoints : MonthCalendarFixture {
  using MonthCalendarFixture::DayPoint;
  using MonthCalendarFixture::FirstVisible;
  using MonthCalendarFixture::PartPoint;
};

// Runs the picker on a screen of known size and with the clock held at noon on 10/03/2024, so that
// placement and today's date come out the same on each run. The screen and system metrics are
// global settings, so TearDown puts them back for the tests that follow.
class PickerDropDownTest : public DateTimePickerFixture {
 protected:
  void SetUp() override {
    DateTimePickerFixture::SetUp();
    SetScreenSizeForTest(1024, 768, Rect(0, 0, 1024, 728));
  }
  void TearDown() override {
    ResetScreenSizeForTest();
    ResetSystemMetricsForTest();
    DateTimePickerFixture::TearDown();
  }
  // A shown date picker whose top-left corner is at Corner on the screen.
  TPendingDigitsPicker* PickerAt(TPoint Corner) {
    auto* picker = NewPicker(wwDTEdtDate);
    form->Show();
    // Bounds count from the form's client area but Corner is a screen position, so the client
    // origin is subtracted. With an origin of (10, 30), corner (300, 300) gives left 290 and top
    // 270. The form is shown first so that this origin is its final one.
    const TPoint origin = form->ClientToScreen(Point(0, 0));
    picker->SetBounds(Corner.X - origin.X, Corner.Y - origin.Y, 160, 24);
    return picker;
  }
  // Asks the calendar control itself for the room one month needs; the rectangle is filled through
  // the pointer in the last argument. The size depends on font and theme, so the tests compute
  // with it instead of fixed numbers.
  static TSize MinimumSize(TwwMonthCalendar* Calendar) {
    TRect minimum;
    Calendar->Perform(MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&minimum));
    return {minimum.Width(), minimum.Height()};
  }
  // The calendar's own next-month key, as the picker hands it on while the calendar is open.
  static void BrowseNextMonth(TwwMonthCalendar* Calendar) { Calendar->Perform(WM_KEYDOWN, VK_NEXT, 0); }
  ClockForTestingScope clock{EncodeDate(2024, 3, 10) + 0.5};
};

// One placement case. The expected corner is a function because the calendar's size is known only
// after it has been opened.
struct PlacementRow {
  const char* name;
  TPoint corner;
  TwwDTCalAlignment alignment;
  Integer scrollBarWidth;  // 0: the scheme's 16
  // The expected left and top of the window from the calendar's size W x H.
  std::function<TPoint(Integer W, Integer H)> expected;
};

// The top of 323 is 300 + 24 - 1, so the window overlaps the picker's last pixel row. With the
// corner at 650 the picker ends at 674, which leaves 54 pixels to the work area's end at 728. The
// calendar is over 100 high, so it opens above with its bottom at 650.
TEST_F(PickerDropDownTest, PlacementUnderAboveAndAgainstTheRightEdge) {
  // Picker 160 x 24; the window goes one pixel right of the computed X.
  const PlacementRow rows[] = {
      {"mid-screen, left", {300, 300}, wwdtaLeft, 0, [](Integer, Integer) { return Point(301, 323); }},
      {"near the work area's bottom opens above", {300, 650}, wwdtaLeft, 0,
       [](Integer, Integer H) { return Point(301, 650 - H); }},
      {"near the right edge lines up the right edges", {924, 300}, wwdtaLeft, 0,
       [](Integer W, Integer) { return Point(924 + 160 - W, 323); }},
      {"right, mid-screen, scroll bar 16", {300, 300}, wwdtaRight, 0,
       [](Integer W, Integer) { return Point(300 + 160 - 16 - W, 323); }},
      {"right, scroll bar 10 counts as 15", {300, 300}, wwdtaRight, 10,
       [](Integer W, Integer) { return Point(300 + 160 - 15 - W, 323); }},
      {"right at the left edge never below 1", {0, 300}, wwdtaRight, 0, [](Integer, Integer) { return Point(1, 323); }},
      {"right near the right edge", {924, 300}, wwdtaRight, 0,
       [](Integer W, Integer) { return Point(924 + 160 - W, 323); }},
      {"centre, mid-screen", {300, 300}, wwdtaCenter, 0,
       [](Integer W, Integer) {
         // The division is cut toward zero, not rounded down, which matters when the calendar is
         // wider than the picker. For W = 200, (160 - 200 - 17) / 2 is -28.5, cut to -28, and the
         // left edge is -28 + 300 + 1 = 273.
         return Point(static_cast<Integer>(std::trunc((160.0 - W - 16 - 1) / 2)) + 300 + 1, 323);
       }},
      {"centre near the right edge", {924, 300}, wwdtaCenter, 0,
       [](Integer W, Integer) { return Point(924 + 160 - W, 323); }},
  };
  for (const PlacementRow& row : rows) {
    SCOPED_TRACE(row.name);
    // The width has to be in place before DropDown, which computes the position. It is reset at
    // the end of each pass so that the 10 does not reach the following rows.
    if (row.scrollBarWidth) SetSystemMetricForTest(SM_CXVSCROLL, row.scrollBarWidth);
    auto* picker = PickerAt(row.corner);
    picker->CalendarAttributes()->SetAlignment(row.alignment);
    picker->SetDate(EncodeDate(2024, 3, 10));
    picker->DropDown();
    ASSERT_TRUE(picker->GetCalendarVisible());
    TwwPopupCalendar* cal = picker->Calendar();
    const TSize size = MinimumSize(cal);
    // Guards the measurement: if the message had filled nothing, the size would be zero and the
    // expected rectangle would mean nothing.
    ASSERT_GT(size.cx, 100);
    ASSERT_GT(size.cy, 100);
    const TPoint at = row.expected(size.cx, size.cy);
    EXPECT_EQ(cal->BoundsRect(), Rect(at.X, at.Y, at.X + size.cx, at.Y + size.cy));
    picker->CloseUp(true);
    EXPECT_FALSE(picker->GetCalendarVisible());
    delete picker;
    ResetSystemMetricsForTest();
  }
}

TEST_F(PickerDropDownTest, EscAfterBrowsingRestoresEnterKeepsAndADayClickTakes) {
  auto* picker = PickerAt({100, 100});
  // Event handlers are methods of a TObject, so the counters live in a small local object that
  // stays alive as long as the test body uses the picker.
  struct Counts : TObject {
    Integer dropDowns = 0, closeUps = 0;
    void DroppedDown(TObject*) { ++dropDowns; }
    void ClosedUp(TObject*) { ++closeUps; }
  } counts;
  Integer& dropDowns = counts.dropDowns;
  Integer& closeUps = counts.closeUps;
  picker->OnDropDown = TNotifyEvent(&counts, &Counts::DroppedDown);
  picker->OnCloseUp = TNotifyEvent(&counts, &Counts::ClosedUp);
  picker->SetDate(EncodeDate(2024, 3, 10));
  picker->SetFocus();

  // Two months on with the calendar's own keys, then Esc.
  picker->DropDown();
  TwwPopupCalendar* cal = picker->Calendar();
  EXPECT_EQ(dropDowns, 1);
  // The key goes straight to the calendar, while Esc and Enter below are pressed on the focused
  // control, which is still the picker. Each browse moves one month, from 10 March to 10 April and
  // then 10 May.
  BrowseNextMonth(cal);
  BrowseNextMonth(cal);
  EXPECT_EQ(picker->Text(), "10/05/2024") << "the picker follows the calendar";
  TestKit::PressKey(VK_ESCAPE);
  EXPECT_FALSE(picker->GetCalendarVisible());
  EXPECT_EQ(closeUps, 1);
  EXPECT_EQ(picker->DateTime(), EncodeDate(2024, 3, 10));
  EXPECT_EQ(picker->Text(), "10/03/2024");
  EXPECT_TRUE(picker->Focused()) << "the picker kept the focus";

  // Browsed again and Enter: the browsed date stays.
  picker->DropDown();
  // The pointer from the first drop-down is used again. Closing only hides the calendar while the
  // picker keeps the focus; once the focus leaves, the calendar is freed and such a pointer must
  // not be kept.
  BrowseNextMonth(cal);
  TestKit::PressKey(VK_RETURN);
  EXPECT_FALSE(picker->GetCalendarVisible());
  EXPECT_EQ(picker->DateTime(), EncodeDate(2024, 4, 10));

  // A click on a day closes the calendar and takes the day.
  picker->DropDown();
  // The point is looked up after opening, when the calendar shows April 2024, the month accepted
  // with Enter just before.
  const TPoint day = PickerCalendarPoints::DayPoint(cal, 2024, 4, 22);
  TestKit::Click(cal, day.X, day.Y);
  EXPECT_FALSE(picker->GetCalendarVisible());
  EXPECT_EQ(picker->DateTime(), EncodeDate(2024, 4, 22));
  // Three openings are matched by three closings: by Esc, by Enter and by the click on a day.
  EXPECT_EQ(dropDowns, 3);
  EXPECT_EQ(closeUps, 3);

  // A click on the title's next button browses and leaves the calendar open.
  picker->DropDown();
  const TPoint next = PickerCalendarPoints::PartPoint(cal, MCHT_TITLEBTNNEXT);
  TestKit::Click(cal, next.X, next.Y);
  EXPECT_TRUE(picker->GetCalendarVisible());
  picker->CloseUp(true);
  // The title button moved 22 April on by one month, and closing with true keeps the browsed date.
  EXPECT_EQ(picker->DateTime(), EncodeDate(2024, 5, 22));
}

TEST_F(PickerDropDownTest, APressOnAnotherControlOrOnTheButtonClosesAccepting) {
  TEdit* other = ShowFormWithOtherEdit();
  auto* picker = PickerAt({100, 100});
  picker->SetDate(EncodeDate(2024, 3, 10));
  picker->SetFocus();
  picker->DropDown();
  BrowseNextMonth(picker->Calendar());
  // The press lands inside the other edit. The open calendar closes as with Enter, so the browsed
  // 10 April is kept and not the 10 March from before.
  TestKit::Click(other, 5, 5);
  EXPECT_FALSE(picker->GetCalendarVisible());
  EXPECT_EQ(picker->DateTime(), EncodeDate(2024, 4, 10));

  picker->SetFocus();
  picker->DropDown();
  BrowseNextMonth(picker->Calendar());
  TSpeedButton* button = picker->Button();
  // The same button does both jobs. The first click must only close: if the closing were handled
  // before the click was judged, the calendar would open again at once.
  TestKit::Click(button, button->Width() / 2, button->Height() / 2);
  EXPECT_FALSE(picker->GetCalendarVisible()) << "the button closes the open calendar";
  EXPECT_EQ(picker->DateTime(), EncodeDate(2024, 5, 10));
  TestKit::Click(button, button->Width() / 2, button->Height() / 2);
  EXPECT_TRUE(picker->GetCalendarVisible()) << "and opens a closed one";
  EXPECT_TRUE(picker->Focused());
}

TEST_F(PickerDropDownTest, TheCalendarGetsThePickersLimits) {
  auto* picker = PickerAt({100, 100});
  picker->SetDate(EncodeDate(2024, 3, 10));
  picker->DropDown();
  SYSTEMTIME range[2];
  const LRESULT limits = picker->Calendar()->Perform(MCM_GETRANGE, 0, reinterpret_cast<LPARAM>(range));
  // Both flags are set although the test gave the picker no limits, so the calendar receives a
  // full range. Its lower end, 31/12/1899, is day 1, just above the 0 that means an empty picker.
  EXPECT_EQ(limits, GDTR_MIN | GDTR_MAX);
  EXPECT_EQ(SystemTimeToDate(range[0]), EncodeDate(1899, 12, 31));
  EXPECT_EQ(SystemTimeToDate(range[1]), EncodeDate(9999, 12, 31));
  // The calendar is closed before the limit changes, so the next DropDown has to hand over the new
  // MaxDate.
  picker->CloseUp(true);

  picker->SetMaxDate(EncodeDate(2024, 3, 15));
  picker->DropDown();
  TwwPopupCalendar* cal = picker->Calendar();
  EXPECT_EQ(cal->MaxDate(), EncodeDate(2024, 3, 15));
  const TPoint day20 = PickerCalendarPoints::DayPoint(cal, 2024, 3, 20);
  TestKit::Click(cal, day20.X, day20.Y);
  // Only the upper bound is checked, because the test does not settle which permitted date remains
  // after a click on a day outside the range.
  EXPECT_LE(picker->DateTime(), EncodeDate(2024, 3, 15)) << "no day after MaxDate is taken";
}

TEST_F(PickerDropDownTest, LeavingThePickerFreesTheCalendarLater) {
  TEdit* other = ShowFormWithOtherEdit();
  auto* picker = PickerAt({100, 100});
  picker->SetDate(EncodeDate(2024, 3, 10));
  picker->SetFocus();
  picker->DropDown();
  ASSERT_NE(picker->Calendar(), nullptr);
  other->SetFocus();
  EXPECT_FALSE(picker->GetCalendarVisible()) << "focus loss closes accepting";
  // The calendar is closed during the focus change but freed through the message queue, so the
  // pointer becomes null only after the messages have been processed.
  TestKit::ProcessMessages();
  EXPECT_EQ(picker->Calendar(), nullptr);
  // The next drop-down makes a new one.
  picker->SetFocus();
  picker->DropDown();
  EXPECT_TRUE(picker->GetCalendarVisible());
}

// A time picker has no date to choose. The second picker names a field but has no data source, so
// there is nothing a chosen date could be written to.
TEST_F(PickerDropDownTest, ATimePickerAndAHalfBoundPickerNeverDropDown) {
  auto* time = NewPicker(wwDTEdtTime);
  time->DropDown();
  EXPECT_FALSE(time->GetCalendarVisible());
  auto* halfBound = NewPicker();
  halfBound->SetDataField("POSTED");
  halfBound->DropDown();
  EXPECT_FALSE(halfBound->GetCalendarVisible());
}

// An empty picker bound to a null date field (a real table).
class PickerDropDownTableTest : public DateTimePickerPostingsFixture {
 protected:
  void SetUp() override {
    DateTimePickerPostingsFixture::SetUp();
    AddPostings({0});
  }
  TPendingDigitsPicker* EmptyBoundPicker() {
    auto* p = BoundPicker(wwDTEdtDate);
    p->SetFocus();
    return p;
  }
  ClockForTestingScope clock{EncodeDate(2024, 3, 10) + 0.5};
};

TEST_F(PickerDropDownTableTest, AnEmptyPickerShowsTodayAndEnterStoresIt) {
  auto* p = EmptyBoundPicker();
  ASSERT_EQ(p->Text(), "");
  p->DropDown();
  EXPECT_EQ(p->Text(), "10/03/2024");
  // The clock stands at noon, so the calendar's date may carry a time of day; only the whole days
  // are compared.
  EXPECT_EQ(std::trunc(p->Calendar()->Date()), EncodeDate(2024, 3, 10));
  // Opening an empty picker already counts as an edit: today is put into the text, the record goes
  // into edit state and the mark is set before Enter is pressed.
  EXPECT_EQ(table->State(), dsEdit);
  EXPECT_TRUE(p->Modified());
  TestKit::PressKey(VK_RETURN);
  EXPECT_FALSE(p->GetCalendarVisible());
  EXPECT_EQ(p->Text(), "10/03/2024");
  // Enter closes the calendar but the picker keeps the focus, so the write that leaving would
  // cause is asked for here before the post.
  p->DataLink()->UpdateRecord();
  table->Post();
  EXPECT_EQ(StoredPosted(1), EncodeDate(2024, 3, 10));
}

// Esc takes back the value but not its side effects. The field stays null because today's date was
// only in the picker's text, while the edit state and the mark set by the opening remain.
TEST_F(PickerDropDownTableTest, EscOnAnEmptyPickerEmptiesItAgainButKeepsEditModeAndTheMark) {
  auto* p = EmptyBoundPicker();
  p->DropDown();
  TestKit::PressKey(VK_ESCAPE);
  EXPECT_FALSE(p->GetCalendarVisible());
  EXPECT_EQ(p->Text(), "");
  EXPECT_TRUE(table->FieldByName("POSTED")->IsNull());
  EXPECT_EQ(table->State(), dsEdit);
  EXPECT_TRUE(p->Modified());
}

}  // namespace
