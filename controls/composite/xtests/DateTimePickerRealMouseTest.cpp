// The date-time picker with the real pointer on a virtual X display: a click selects the section
// under it (the year of a day/month/year text, the last section right of the text), a double
// click the whole text; the button opens the calendar while the picker keeps the focus; a click
// on another control or another form closes it accepting; a click on the calendar's title opens
// the year menu and leaves the calendar open; leaving the picker frees the calendar window.
#include <gtest/gtest.h>

#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <cmath>
#include <memory>

#include "controls/composite/CompositeStartup.h"
#include "controls/composite/DateTimePicker.h"
#include "controls/composite/tests/MonthCalendarTestSupport.h"
#include "platform/gui/Application.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/realinput/RealInput.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/FormatSettings.h"

namespace {

using namespace RealInput;

QMenu* ShownPickerCalendarMenu() {
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  return menu && menu->isVisible() ? menu : nullptr;
}

class DateTimePickerRealMouseTest : public RealInputTest {
 protected:
  void SetUp() override {
    RealInputTest::SetUp();
    if (IsSkipped()) return;
    InitializeCompositeLibrary();
    TFormatSettings& s = FormatSettings();
    s.DateSeparator = '/';
    s.ShortDateFormat = "dd/mm/yyyy";
    form_.reset(NewForm<TForm>(nullptr));
    form_->SetBounds(60, 60, 360, 300);
    form_->SetCaption("Picker");
    other_ = Place<TEdit>(form_.get(), Rect(200, 20, 330, 41));
    picker_ = Place<TwwDBDateTimePicker>(form_.get(), Rect(20, 20, 180, 44));
    picker_->SetUnboundDataType(wwDTEdtDate);
    picker_->SetDateTime(EncodeDate(2024, 3, 15));
    form_->SetActiveControl(other_);
    ASSERT_TRUE(ShowActive(form_.get()));
    ASSERT_TRUE(WaitUntil([&] { return other_->Focused(); }));
  }
  void TearDown() override {
    form_.reset();
    RealInputTest::TearDown();
  }
  // The screen point just right of the first Count characters of the picker's text.
  QPoint AfterPrefix(size_t Count) {
    TBitmap measure(1, 1);
    measure.Canvas()->SetFont(picker_->Font());
    return ScreenPointOf(picker_, measure.Canvas()->TextWidth(picker_->Text().substr(0, Count)) + 1,
                         picker_->ClientHeight() / 2);
  }
  bool Selected(Integer Start, Integer Length) {
    return WaitUntil([&] { return picker_->SelStart() == Start && picker_->SelLength() == Length; });
  }
  bool OpenFromButton() {
    return Click(ScreenPointOf(picker_->Button())) && WaitUntil([&] { return picker_->GetCalendarVisible(); });
  }
  // A screen point of a part of the open calendar.
  QPoint CalendarPart(UINT Part) {
    const TPoint at = CalendarPartPoint(picker_->Calendar(), Part);
    return ScreenPointOf(picker_->Calendar(), at.X, at.Y);
  }

  FormatSettingsScope settings_;
  std::unique_ptr<TForm> form_;
  TEdit* other_ = nullptr;
  TwwDBDateTimePicker* picker_ = nullptr;
};

TEST_F(DateTimePickerRealMouseTest, AClickSelectsTheSectionUnderThePointerAndADoubleClickAll) {
  ASSERT_EQ(picker_->Text(), "15/03/2024");
  ASSERT_TRUE(Click(AfterPrefix(8)));
  ASSERT_TRUE(WaitUntil([&] { return picker_->Focused(); }));
  EXPECT_TRUE(Selected(6, 4)) << "the year";
  EXPECT_EQ(picker_->CurrentSection(), 3);

  ASSERT_TRUE(Click(AfterPrefix(1)));
  EXPECT_TRUE(Selected(0, 2)) << "the day";
  const QPoint rightOfText = ScreenPointOf(picker_, picker_->GetButtonPanelLeft() - 4, picker_->ClientHeight() / 2);
  ASSERT_TRUE(Click(rightOfText));
  EXPECT_TRUE(Selected(6, 4)) << "the last section";

  ASSERT_TRUE(DoubleClick(AfterPrefix(4)));
  EXPECT_TRUE(Selected(0, 10)) << "the whole text";
  EXPECT_EQ(picker_->DateTime(), EncodeDate(2024, 3, 15));
}

TEST_F(DateTimePickerRealMouseTest, TheButtonOpensTheCalendarAndAClickOnAnotherControlClosesItAccepting) {
  ASSERT_TRUE(OpenFromButton());
  EXPECT_TRUE(picker_->Focused()) << "the picker keeps the focus";
  EXPECT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == picker_->WidgetIfAllocated(); }));
  ASSERT_TRUE(Click(CalendarPart(MCHT_TITLEBTNNEXT)));
  ASSERT_TRUE(WaitUntil([&] { return std::trunc(picker_->Calendar()->Date()) == EncodeDate(2024, 4, 15); }));
  EXPECT_TRUE(picker_->GetCalendarVisible()) << "browsing keeps it open";
  ASSERT_TRUE(Click(ScreenPointOf(other_)));
  ASSERT_TRUE(WaitUntil([&] { return other_->Focused(); }));
  EXPECT_FALSE(picker_->GetCalendarVisible());
  EXPECT_EQ(picker_->DateTime(), EncodeDate(2024, 4, 15)) << "accepted";
  // The calendar window goes once the messages of leaving have passed.
  EXPECT_TRUE(WaitUntil([&] { return picker_->Calendar() == nullptr; })) << "freed";
}

TEST_F(DateTimePickerRealMouseTest, AClickOnAnotherFormClosesTheCalendarAccepting) {
  std::unique_ptr<TForm> second(NewForm<TForm>(nullptr));
  second->SetBounds(480, 60, 240, 160);
  second->SetCaption("Other form");
  second->Show();
  ASSERT_TRUE(WaitUntil([&] { return OnScreen(second.get()); }));
  ASSERT_TRUE(ShowActive(form_.get()));
  ASSERT_TRUE(OpenFromButton());
  ASSERT_TRUE(Click(ScreenPointOf(second.get())));
  EXPECT_TRUE(WaitUntil([&] { return !picker_->GetCalendarVisible(); }));
  EXPECT_EQ(picker_->DateTime(), EncodeDate(2024, 3, 15));
}

TEST_F(DateTimePickerRealMouseTest, TheCalendarsYearMenuLeavesTheCalendarOpen) {
  ASSERT_TRUE(OpenFromButton());
  TSequence steps;
  steps.Click([&] { return CalendarPart(MCHT_TITLEYEAR); });
  steps.WaitFor([] { return ShownPickerCalendarMenu() != nullptr; }, "the year menu shown");
  bool openWithMenu = false;
  steps.Do([&] { openWithMenu = picker_->GetCalendarVisible(); });
  steps.PressKey(VK_ESCAPE).WaitFor([] { return ShownPickerCalendarMenu() == nullptr; }, "the menu closed");
  ASSERT_TRUE(steps.Run());
  EXPECT_TRUE(openWithMenu) << "open while the menu shows";
  EXPECT_TRUE(picker_->GetCalendarVisible()) << "still open";
  EXPECT_TRUE(picker_->Focused());
  ASSERT_TRUE(Click(ScreenPointOf(other_)));
  ASSERT_TRUE(WaitUntil([&] { return other_->Focused(); }));
  EXPECT_FALSE(picker_->GetCalendarVisible());
  EXPECT_TRUE(WaitUntil([&] { return picker_->Calendar() == nullptr; }));
}

}  // namespace
