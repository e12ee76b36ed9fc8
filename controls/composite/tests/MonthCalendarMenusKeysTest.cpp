// The library calendar's title menus (years with their columns and limits, months in the
// locale's names, the typed year) and its keys, offscreen with the menus answered as a user
// would.
#include <QtWidgets/QMenu>

#include "controls/composite/tests/MonthCalendarTestSupport.h"
#include "controls/foundation/Intl.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/TestKit.h"
#include "platform/runtime/DateFormat.h"
#include "platform/runtime/SysUtils.h"

namespace {

using MonthCalendarMenusTest = MonthCalendarFixture;

// "2005*" checked, "2005-" disabled, "|2005" starts a column.
std::vector<String> YearMenuItems(TwwMonthCalendar* cal) {
  std::vector<String> items;
  TMenuItem* root = cal->YearMenu()->Items();
  for (int i = 0; i < root->Count(); ++i) {
    TMenuItem* item = root->Items(i);
    // The marks have a fixed order: bar, caption, star, dash. A year that is both checked and
    // disabled reads "2003*-". An enabled separator comes out as a bare "-", so a trailing dash
    // alone does not prove that an item is disabled.
    items.push_back(String(item->Break() == mbBarBreak ? "|" : "") + item->Caption() + (item->Checked() ? "*" : "") +
                    (item->Enabled() ? "" : "-"));
  }
  return items;
}

std::vector<String> Years(Integer from, Integer to) {
  std::vector<String> out;
  for (Integer y = from; y <= to; ++y) out.push_back(IntToStr(y));
  return out;
}

TEST_F(MonthCalendarMenusTest, TheYearMenuFollowsItsOptionsAndTheLimits) {
  struct Case {
    const char* name;
    Integer perColumn, columns, start;
    bool edit;
    TDateTime min, max;
    // This is the year shown in the title, and it is the one that gets the check mark. It is
    // passed to BuildYearMenu separately and may differ from the year of the calendar's date,
    // which is 2001 throughout.
    Integer titleYear;
    std::vector<String> expected;
  };
  // Ten years per column and two columns give 20 items. 2000 is the eleventh and opens the second
  // column; the first column has no bar.
  auto defaults = Years(1990, 2009);
  defaults[0] = "1990";
  defaults[10] = "|2000";
  defaults[9] = "1999*";
  auto withEdit = Years(2000, 2005);
  // The two items put in front shift every year by two places, so index 2 is 2000 and index 5 is
  // 2003. They fill a column of their own, which is why even the first year carries a bar here.
  withEdit.insert(withEdit.begin(), {"Edit Year", "-"});
  withEdit[2] = "|2000";
  withEdit[5] = "|2003*";
  // A year is enabled only if the calendar's day and month, 5 March, falls within the limits in
  // that year. The title year is no exception: 2003 is checked and disabled at once.
  auto limited = Years(1998, 2003);
  limited[0] = "1998-";
  limited[1] = "1999-";
  limited[2] = "2000-";  // 5 March 2000 is before 10 June 2000
  limited[3] = "|2001";
  limited[5] = "2003*-";  // 5 March 2003 is after 1 March 2003
  // With one year per column, 2010 stays below the edit item and its separator without a bar, and
  // only 2011 and 2012 open new columns.
  auto single = Years(2010, 2012);
  single.insert(single.begin(), {"Edit Year", "-"});
  single[3] = "|2011*";
  single[4] = "|2012";
  const Case cases[] = {
      {"defaults", 10, 2, 1990, false, 0, 0, 1999, defaults},
      {"edit item first", 3, 2, 2000, true, 0, 0, 2003, withEdit},
      {"limits", 3, 2, 1998, false, EncodeDate(2000, 6, 10), EncodeDate(2003, 3, 1), 2003, limited},
      {"one per column: the edit item shares the first", 1, 3, 2010, true, 0, 0, 2011, single},
  };
  auto* cal = Make(EncodeDate(2001, 3, 5));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One calendar serves all the cases, and each limit is checked against the other when it is
    // set. Clearing both first keeps the limits of one case from making those of the next raise.
    cal->SetMinDate(0);
    cal->SetMaxDate(0);
    cal->SetMaxDate(c.max);
    cal->SetMinDate(c.min);
    cal->PopupYearOptions()->YearsPerColumn = c.perColumn;
    cal->PopupYearOptions()->NumberColumns = c.columns;
    cal->PopupYearOptions()->StartYear = c.start;
    cal->PopupYearOptions()->ShowEditYear = c.edit;
    cal->BuildYearMenu(c.titleYear);
    EXPECT_EQ(YearMenuItems(cal), c.expected);
  }
}

// A click on the title year pops the menu up under the year text; a second click on the
// title, the one that closes the menu, does not open it again; choosing 2005 moves the date.
TEST_F(MonthCalendarMenusTest, ChoosingAYearFromTheTitleMovesTheDate) {
  auto* cal = Make();
  const TPoint year = PartPoint(cal, MCHT_TITLEYEAR);
  std::vector<QPoint> shownAt;
  Integer chosen = 0;
  // The responder runs while the menu is open, so this is the only place where its showing state
  // and position can be read. With chosen at 0 it leaves the result alone, and the menu closes
  // without a choice.
  TModalResponderScope answer([&](TModalRequest& request) {
    if (request.Kind != mkMenu) return;
    ASSERT_TRUE(cal->IsPopupMenuShowing());
    shownAt.push_back(cal->YearMenu()->MenuWidget()->pos());
    if (chosen) request.Result = cal->YearMenu()->Items()->Find(IntToStr(chosen))->Command();
  });
  TestKit::Click(cal, year.X, year.Y);
  ASSERT_EQ(shownAt.size(), 1u);
  EXPECT_FALSE(cal->IsPopupMenuShowing());
  // Under the year text, from its left edge.
  const TPoint yearOnScreen = cal->ClientToScreen(year);
  EXPECT_GT(shownAt[0].y(), yearOnScreen.Y);
  EXPECT_LE(shownAt[0].x(), yearOnScreen.X);

  // The three clicks on one point alternate: the first opens the menu, the second is taken as the
  // press that closed it, the third opens it again. The count of shown menus therefore goes 1, 1,
  // 2.
  TestKit::Click(cal, year.X, year.Y);
  EXPECT_EQ(shownAt.size(), 1u) << "the closing press does not reopen the menu";
  chosen = 2005;
  TestKit::Click(cal, year.X, year.Y);
  ASSERT_EQ(shownAt.size(), 2u);
  // Only the year changes; the day, the month and noon stay as they were.
  EXPECT_EQ(cal->Date(), EncodeDate(2005, 3, 10) + 0.5);
  EXPECT_EQ(FirstVisible(cal).wYear, 2005);
}

// MinDate 10 June 2000 with the view on March 1999: the box asks for a year from 2001 on,
// offers 2001 instead of 1999, and asks again until it gets a year it can take.
TEST_F(MonthCalendarMenusTest, TheTypedYearIsAskedForUntilItIsWithinTheLimits) {
  auto* cal = Make(EncodeDate(1999, 3, 5));
  cal->SetMinDate(EncodeDate(2000, 6, 10));
  cal->PopupYearOptions()->ShowEditYear = true;
  // This secures the starting point of the test: setting a later minimum has left the view on
  // 1999. Without it the box would have no year below the limit to replace.
  ASSERT_EQ(FirstVisible(cal).wYear, 1999);
  const TPoint year = PartPoint(cal, MCHT_TITLEYEAR);
  // One answer for each way through the check: not a number, a number whose 5 March comes before
  // 10 June 2000, and a year that fits.
  std::vector<String> answers{"abc", "2000", "2004"};
  std::vector<String> captions, defaults, prompts;
  std::vector<String> disabled;
  TModalResponderScope answer([&](TModalRequest& request) {
    if (request.Kind == mkMenu) {
      for (const String& item : YearMenuItems(cal))
        if (item.back() == '-' && item != "-") disabled.push_back(item);
      // ShowEditYear puts the edit item first, so choosing item 0 leads to the input box, which
      // comes as a second request to this same responder.
      request.Result = cal->YearMenu()->Items()->Items(0)->Command();
    } else if (request.Kind == mkInput) {
      captions.push_back(request.Caption);
      prompts.push_back(request.Text);
      defaults.push_back(request.Value);
      // The default was stored just above, so the size less one is the index of this question. A
      // fourth question would make at() throw instead of looping on.
      request.Value = answers.at(defaults.size() - 1);
      request.Result = mrOk;
    }
  });
  TestKit::Click(cal, year.X, year.Y);
  EXPECT_EQ(disabled, (std::vector<String>{"|1990-", "1991-", "1992-", "1993-", "1994-", "1995-", "1996-", "1997-",
                                           "1998-", "1999*-", "|2000-"}));
  ASSERT_EQ(captions.size(), 3u) << "\"abc\" and 2000 ask again";
  // With only a minimum set, the caption names one bound. It is 2001 and not 2000, because the
  // bound is the first year in which 5 March is allowed.
  EXPECT_EQ(captions[0], GlobalIntl->MonthCalendar()->EnterYearPrompt + " (>=2001)");
  EXPECT_EQ(prompts[0], "Enter New Year:");
  // A refused entry is not offered back; each new box starts again from 2001.
  EXPECT_EQ(defaults, (std::vector<String>{"2001", "2001", "2001"}));
  EXPECT_EQ(cal->Date(), EncodeDate(2004, 3, 5) + 0.5);
}

TEST_F(MonthCalendarMenusTest, ACancelledBoxTakesItsDefaultAndCaptionsShowBothLimits) {
  auto* cal = Make(EncodeDate(2024, 3, 10));
  // The caption's upper bound follows from the day as well: 10 March 2030 is past 1 January 2030,
  // so the last year that fits is 2029. 10 March 2020 is after the minimum, so 2020 itself counts.
  cal->SetMaxDate(EncodeDate(2030, 1, 1));
  cal->SetMinDate(EncodeDate(2020, 1, 1));
  cal->PopupYearOptions()->ShowEditYear = true;
  cal->PopupYearOptions()->StartYear = 2020;
  String caption;
  TModalResponderScope answer([&](TModalRequest& request) {
    if (request.Kind == mkMenu) request.Result = cal->YearMenu()->Items()->Items(0)->Command();
    if (request.Kind == mkInput) {
      caption = request.Caption;
      // The value is left untouched, so it still holds the default when the box is cancelled. That
      // default is 2024, the year already shown, and the date stays put.
      request.Result = mrCancel;
    }
  });
  const TPoint year = PartPoint(cal, MCHT_TITLEYEAR);
  TestKit::Click(cal, year.X, year.Y);
  EXPECT_EQ(caption, GlobalIntl->MonthCalendar()->EnterYearPrompt + " (2020-2029)");
  EXPECT_EQ(cal->Date(), EncodeDate(2024, 3, 10) + 0.5) << "the title's own year changes nothing";
}

TEST_F(MonthCalendarMenusTest, TheMonthMenuShowsTheLocalesNamesAndMovesTheView) {
  FormatSettings().LongMonthNames = {"Leden", "Unor", "Brezen", "Duben", "Kveten", "Cerven",
                                     "Cervenec", "Srpen", "Zari", "Rijen", "Listopad", "Prosinec"};
  auto* cal = Make(EncodeDate(2024, 3, 31));
  // A month is enabled by the calendar's own day, the 31st, and not by whether some of its days
  // are within the limit. October is therefore disabled although its first 15 days are allowed.
  cal->SetMaxDate(EncodeDate(2024, 10, 15));
  const TPoint month = PartPoint(cal, MCHT_TITLEMONTH);
  std::vector<String> shown;
  String choose = "Cerven";
  TModalResponderScope answer([&](TModalRequest& request) {
    if (request.Kind != mkMenu) return;
    shown.clear();
    TMenuItem* root = cal->MonthMenu()->Items();
    for (int i = 0; i < root->Count(); ++i)
      shown.push_back(root->Items(i)->Caption() + (root->Items(i)->Checked() ? "*" : "") +
                      (root->Items(i)->Enabled() ? "" : "-"));
    // The item is looked up by its localized caption, so the choice also depends on the month
    // names set above.
    request.Result = root->Find(choose)->Command();
  });
  TestKit::Click(cal, month.X, month.Y);
  EXPECT_EQ(shown, (std::vector<String>{"Leden", "Unor", "Brezen*", "Duben", "Kveten", "Cerven", "Cervenec",
                                        "Srpen", "Zari", "Rijen-", "Listopad-", "Prosinec-"}))
      << "31 October is after the limit";
  EXPECT_EQ(cal->Date(), EncodeDate(2024, 6, 30) + 0.5) << "the day is cut to June";
  EXPECT_EQ(FirstVisible(cal).wMonth, 6);
  EXPECT_EQ(cal->Changes, 1);

  choose = "Unor";
  const TPoint dayNames = PartPoint(cal, MCHT_CALENDARDAY);
  TestKit::Click(cal, dayNames.X, dayNames.Y);  // any other press ends the toggle
  // The title now shows another month, so the point is looked up again instead of reusing the one
  // found for March.
  const TPoint june = PartPoint(cal, MCHT_TITLEMONTH);
  TestKit::Click(cal, june.X, june.Y);
  // The day is cut from the current date and the original day is not remembered: 31 March became
  // 30 June, and that now becomes 29 February.
  EXPECT_EQ(cal->Date(), EncodeDate(2024, 2, 29) + 0.5);
  EXPECT_EQ(FirstVisible(cal).wMonth, 2);
}

using MonthCalendarKeysTest = MonthCalendarFixture;

TEST_F(MonthCalendarKeysTest, PagingAndArrowKeysMoveTheDate) {
  struct Case {
    TDateTime from;
    Word key;
    TDateTime expected;
  };
  // Page keys step by a month and cut the day if needed, as from 31 January to 28 February 2023.
  // Left and right step by one day, up and down by seven, and all of them cross month and year
  // ends.
  const Case cases[] = {
      {EncodeDate(2023, 1, 31), VK_NEXT, EncodeDate(2023, 2, 28)},
      {EncodeDate(2023, 1, 15), VK_PRIOR, EncodeDate(2022, 12, 15)},
      {EncodeDate(2023, 12, 31), VK_NEXT, EncodeDate(2024, 1, 31)},
      {EncodeDate(2023, 3, 1), VK_LEFT, EncodeDate(2023, 2, 28)},
      {EncodeDate(2023, 12, 31), VK_RIGHT, EncodeDate(2024, 1, 1)},
      {EncodeDate(2023, 3, 3), VK_UP, EncodeDate(2023, 2, 24)},
      {EncodeDate(2023, 3, 30), VK_DOWN, EncodeDate(2023, 4, 6)},
  };
  auto* cal = Make();
  // PressKey is given no control, so the calendar must have the focus to receive the keys.
  cal->SetFocus();
  for (const Case& c : cases) {
    cal->SetDate(c.from);
    // The count is read after SetDate, so that only the change told by the key itself is measured.
    const Integer changes = cal->Changes;
    TestKit::PressKey(c.key);
    EXPECT_EQ(std::trunc(cal->Date()), c.expected) << DateToStr(c.from) << " key " << c.key;
    EXPECT_EQ(cal->Changes, changes + 1);
  }
  // Stepping stops at a limit.
  cal->SetDate(EncodeDate(2023, 3, 30));
  cal->SetMaxDate(EncodeDate(2023, 4, 2));
  // Seven days on would be 6 April, past the limit of 2 April. Unlike the title buttons, the key
  // does not move to the limit: the date stays on 30 March.
  TestKit::PressKey(VK_DOWN);
  EXPECT_EQ(std::trunc(cal->Date()), EncodeDate(2023, 3, 30));
}

TEST_F(MonthCalendarKeysTest, ARangeIgnoresPagingAndShiftArrowsResizeIt) {
  auto* cal = Make();
  cal->SetOptions(TwwMonthOptions{mdoDayState, mdoMultiSelect});
  cal->SetFocus();
  cal->SetDate(EncodeDate(2024, 3, 10));
  cal->SetSelectionRange(EncodeDate(2024, 3, 10), EncodeDate(2024, 3, 12));
  // The range is read from the platform calendar and not from the selection properties, which are
  // checked on their own at the end.
  auto range = [&] {
    SYSTEMTIME st[2];
    EXPECT_EQ(cal->Perform(MCM_GETSELRANGE, 0, reinterpret_cast<LPARAM>(st)), 1);
    return std::pair(SystemTimeToDate(st[0]), SystemTimeToDate(st[1]));
  };
  TestKit::PressKey(VK_PRIOR);
  EXPECT_EQ(range(), std::pair(EncodeDate(2024, 3, 10), EncodeDate(2024, 3, 12)));
  EXPECT_EQ(std::trunc(cal->Date()), EncodeDate(2024, 3, 10));
  TestKit::PressKey(VK_RIGHT, {ssShift});
  EXPECT_EQ(range(), std::pair(EncodeDate(2024, 3, 10), EncodeDate(2024, 3, 13)));
  // The 10th is the anchor and the 13th the moving end. Seven days back puts that end on the 6th,
  // before the anchor, so the two are swapped and the range still runs from the earlier day to the
  // later.
  TestKit::PressKey(VK_UP, {ssShift});
  EXPECT_EQ(range(), std::pair(EncodeDate(2024, 3, 6), EncodeDate(2024, 3, 10))) << "the end passes the anchor";
  EXPECT_EQ(cal->SelectionStart(), EncodeDate(2024, 3, 6));
  EXPECT_EQ(cal->SelectionEnd(), EncodeDate(2024, 3, 10));
}

}  // namespace
