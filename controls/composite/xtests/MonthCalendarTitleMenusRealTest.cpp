// The library calendar's title menus with the real pointer: the year menu opens under the year
// text, a second click on the title closes a menu without opening it again, a chosen year
// moves the date, and a typed year that is no number brings the box back.
#include <gtest/gtest.h>

#include <QtWidgets/QApplication>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QMenu>
#include <cmath>
#include <memory>

#include "controls/composite/CompositeStartup.h"
#include "controls/composite/wwMonthCalendar.h"
#include "controls/foundation/Intl.h"
#include "platform/gui/Application.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/realinput/RealInput.h"
#include "platform/runtime/DateUtils.h"

namespace {

using namespace RealInput;

// Drives one calendar and one edit on a shown form with real clicks and keys, and judges the
// outcome from outside. Qt's active popup and modal widgets tell whether a menu or the year box is
// up, and the calendar's date tells what was chosen. The fixture starts from 10 March 2024, so a
// chosen year must change the year and leave 10 March alone. Click points are looked up instead of
// fixed: title parts through the calendar's hit test, menu items by caption. The sequences wait
// for a menu, box or date before they go on.
QMenu* ShownCalendarMenu() {
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  return menu && menu->isVisible() ? menu : nullptr;
}

// Null unless the active modal widget is a visible input dialog, so the waits can poll it before
// the box exists and after it has gone.
QInputDialog* ShownYearBox() {
  auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
  return box && box->isVisible() ? box : nullptr;
}

// The screen point of the menu's item with that caption.
QPoint MenuItemPoint(const QString& Caption) {
  // A null point stands for both no menu and no such item, so a wait on isNull() covers the menu
  // opening and the item being in it.
  QMenu* menu = ShownCalendarMenu();
  if (!menu) return {};
  for (QAction* action : menu->actions())
    if (action->text() == Caption) return menu->mapToGlobal(menu->actionGeometry(action).center());
  return {};
}

// Attached to a menu that is already up, so it counts only later openings.
struct PopupCount : TObject {
  int Count = 0;
  void Popped(TObject*) { ++Count; }
};

class MonthCalendarTitleMenusRealTest : public RealInputTest {
 protected:
  void SetUp() override {
    RealInputTest::SetUp();
    // A skip in the base SetUp does not end this function, so without the return the form would
    // still be built.
    if (IsSkipped()) return;
    InitializeCompositeLibrary();
    form_.reset(NewForm<TForm>(nullptr));
    form_->SetBounds(80, 80, 360, 300);
    form_->SetCaption("Calendar");
    other_ = Place<TEdit>(form_.get(), Rect(200, 20, 330, 41));
    // The rectangle has no height (10 to 10), while TitlePart scans Height() rows, so the tests
    // rely on the calendar sizing itself.
    cal_ = Place<TwwMonthCalendar>(form_.get(), Rect(10, 10, 155, 10));
    cal_->SetDate(EncodeDate(2024, 3, 10));
    ASSERT_TRUE(ShowActive(form_.get()));
  }
  // A point well inside the title part (found by the calendar's own hit test).
  TPoint TitlePart(UINT Part) {
    for (Integer y = 0; y < cal_->Height(); ++y)
      for (Integer x = 0; x < cal_->Width(); ++x) {
        MCHITTESTINFO a, b;
        a.pt = Point(x, y);
        b.pt = Point(x + 2, y + 2);
        cal_->Perform(MCM_HITTEST, 0, reinterpret_cast<LPARAM>(&a));
        cal_->Perform(MCM_HITTEST, 0, reinterpret_cast<LPARAM>(&b));
        // Both points, two pixels apart each way, must hit the part. If the first hit is at (90,
        // 8), the result is (92, 10), just inside the top left edge and not on the border.
        if (a.uHit == Part && b.uHit == Part) return Point(x + 2, y + 2);
      }
    // The failure is not fatal: the test goes on with (0, 0) and is still reported as failed.
    ADD_FAILURE() << "no title part " << std::hex << Part;
    return Point(0, 0);
  }
  // After a second click on the title, a click on the edit has arrived and no menu was opened.
  void ExpectTheSecondClickOnlyCloses(UINT Part) {
    const TPoint title = TitlePart(Part);
    PopupCount counted;
    TSequence steps;
    steps.Click([&] { return ScreenPointOf(cal_, title.X, title.Y); });
    steps.WaitFor([] { return ShownCalendarMenu() != nullptr; }, "the menu shown");
    // The counter is hooked up once the menu is shown, so the first opening is not counted and the
    // expected count is 0.
    steps.Do([&] {
      TCalendarPopupMenu* menu = Part == MCHT_TITLEYEAR ? cal_->YearMenu() : cal_->MonthMenu();
      menu->OnPopup = TNotifyEvent(&counted, &PopupCount::Popped);
    });
    steps.Click([&] { return ScreenPointOf(cal_, title.X, title.Y); });
    steps.WaitFor([] { return ShownCalendarMenu() == nullptr; }, "the menu closed");
    ASSERT_TRUE(steps.Run());
    // The click on the edit comes after the title click, so once the edit has the focus, a
    // reopening caused by that click would have shown itself.
    ASSERT_TRUE(Click(ScreenPointOf(other_)));
    ASSERT_TRUE(WaitUntil([&] { return other_->Focused(); }));
    EXPECT_EQ(counted.Count, 0) << "opened again";
    EXPECT_EQ(ShownCalendarMenu(), nullptr);
    EXPECT_FALSE(cal_->IsPopupMenuShowing());
    // Cutting off the fraction compares the day alone, whatever time of day the date carries.
    EXPECT_EQ(std::trunc(cal_->Date()), EncodeDate(2024, 3, 10)) << "closing chose nothing";
  }

  std::unique_ptr<TForm> form_;
  TEdit* other_ = nullptr;
  TwwMonthCalendar* cal_ = nullptr;
};

TEST_F(MonthCalendarTitleMenusRealTest, TheYearMenuOpensUnderTheYearAndASecondClickClosesIt) {
  const TPoint year = TitlePart(MCHT_TITLEYEAR);
  QRect menuRect;
  TSequence steps;
  steps.Click([&] { return ScreenPointOf(cal_, year.X, year.Y); });
  steps.WaitFor([] { return ShownCalendarMenu() != nullptr; }, "the year menu shown");
  // The geometry is saved while the menu is up, because the checks run after Escape has closed it.
  steps.Do([&] { menuRect = ShownCalendarMenu()->geometry(); });
  steps.PressKey(VK_ESCAPE).WaitFor([] { return ShownCalendarMenu() == nullptr; }, "the menu closed");
  ASSERT_TRUE(steps.Run());
  const QPoint yearOnScreen = ScreenPointOf(cal_, year.X, year.Y);
  EXPECT_GT(menuRect.top(), yearOnScreen.y()) << "below the year text";
  EXPECT_LE(menuRect.left(), yearOnScreen.x()) << "from the year's left edge";
  // With the year point at screen x 172, the menu's left edge may lie from 133 to 172.
  EXPECT_GT(menuRect.left(), yearOnScreen.x() - 40);
  // Escape leaves the menu-shown mark, as a closing click would: a press on the calendar away
  // from the title clears it.
  const TPoint dayNames = TitlePart(MCHT_CALENDARDAY);
  ASSERT_TRUE(Click(ScreenPointOf(cal_, dayNames.X, dayNames.Y)));
  ASSERT_TRUE(WaitUntil([&] { return cal_->Focused(); }));
  ExpectTheSecondClickOnlyCloses(MCHT_TITLEYEAR);
}

TEST_F(MonthCalendarTitleMenusRealTest, ASecondClickOnTheTitleMonthClosesItsMenu) {
  ExpectTheSecondClickOnlyCloses(MCHT_TITLEMONTH);
}

TEST_F(MonthCalendarTitleMenusRealTest, ChoosingAYearSetsTheDatesYear) {
  const TPoint year = TitlePart(MCHT_TITLEYEAR);
  TSequence steps;
  steps.Click([&] { return ScreenPointOf(cal_, year.X, year.Y); });
  steps.WaitFor([] { return !MenuItemPoint("2005").isNull(); }, "the year menu shown");
  // The point is worked out by a function, since the menu does not exist yet when the steps are
  // put together.
  steps.Click([] { return MenuItemPoint("2005"); });
  steps.WaitFor([&] { return std::trunc(cal_->Date()) == EncodeDate(2005, 3, 10); }, "the date moved to 2005");
  ASSERT_TRUE(steps.Run());
  EXPECT_EQ(ShownCalendarMenu(), nullptr);
}

TEST_F(MonthCalendarTitleMenusRealTest, ATypedYearThatIsNoNumberShowsTheBoxAgain) {
  // Set before the title is clicked, so that the menu opens with the item for typing a year.
  cal_->PopupYearOptions()->ShowEditYear = true;
  const TPoint year = TitlePart(MCHT_TITLEYEAR);
  const QString editItem = QString::fromLatin1(GlobalIntl->MonthCalendar()->PopupYearLabel.c_str());
  TSequence steps;
  steps.Click([&] { return ScreenPointOf(cal_, year.X, year.Y); });
  steps.WaitFor([&] { return !MenuItemPoint(editItem).isNull(); }, "the year menu shown");
  steps.Click([&] { return MenuItemPoint(editItem); });
  steps.WaitFor([] { return ShownYearBox() != nullptr; }, "the year box shown");
  // Ctrl+A selects the default year, so the typed text replaces it instead of being added to it.
  steps.PressKey('A', {ssCtrl}).TypeText("abc");
  steps.WaitFor([] { return ShownYearBox() && ShownYearBox()->textValue() == "abc"; }, "abc typed");
  steps.PressKey(VK_RETURN);
  // Only a new box shows the default again after "abc".
  steps.WaitFor([] { return ShownYearBox() && ShownYearBox()->textValue() == "2024"; }, "the box again, with 2024");
  steps.PressKey('A', {ssCtrl}).TypeText("2006");
  steps.WaitFor([] { return ShownYearBox() && ShownYearBox()->textValue() == "2006"; }, "2006 typed");
  steps.PressKey(VK_RETURN);
  // The second answer is a valid number, so the date goes from 10 March 2024 to 10 March 2006 and
  // no third box may follow.
  steps.WaitFor([&] { return std::trunc(cal_->Date()) == EncodeDate(2006, 3, 10); }, "the date moved to 2006");
  ASSERT_TRUE(steps.Run());
  EXPECT_EQ(ShownYearBox(), nullptr);
}

}  // namespace
