// The date-time picker's keyboard with real keys on a virtual X display: the keys arrive through
// the server's keymap (the separator typed with its own key, Shift for '+', Alt for the calendar)
// and reach the picker as a person's would.
#include <gtest/gtest.h>

#include <memory>

#include "controls/composite/CompositeStartup.h"
#include "controls/composite/DateTimePicker.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/Messages.h"
#include "platform/gui/realinput/RealInput.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/FormatSettings.h"

namespace {

using namespace RealInput;

class DateTimePickerRealKeysTest : public RealInputTest {
 protected:
  void SetUp() override {
    RealInputTest::SetUp();
    InitializeCompositeLibrary();
    TFormatSettings& s = FormatSettings();
    s.DateSeparator = '/';
    s.ShortDateFormat = "dd/mm/yyyy";
    form.reset(NewForm<TForm>(nullptr));
    form->SetBounds(60, 60, 320, 180);
    form->SetCaption("Picker keys");
    picker = Place<TwwDBDateTimePicker>(form.get(), TRect{20, 20, 180, 44});
    picker->SetUnboundDataType(wwDTEdtDate);
    picker->SetDateTime(EncodeDate(2024, 3, 15));
    other = Place<TEdit>(form.get(), TRect{20, 70, 180, 94});
    form->SetActiveControl(picker);
    ASSERT_TRUE(ShowActive(form.get()));
    ASSERT_TRUE(WaitUntil([&] { return picker->Focused(); }));
  }
  void TearDown() override {
    form.reset();
    RealInputTest::TearDown();
  }

  FormatSettingsScope settingsScope;
  std::unique_ptr<TForm> form;
  TwwDBDateTimePicker* picker = nullptr;
  TEdit* other = nullptr;
};

TEST_F(DateTimePickerRealKeysTest, DigitsSeparatorsAndStepsTypedOnTheKeyboard) {
  // Day 2 pending, the separator key moves on; month 7 completes at once; the year typed in full.
  ASSERT_TRUE(TypeText("2/7"));
  ASSERT_TRUE(WaitUntil([&] { return picker->Text() == "02/07/2024"; })) << picker->Text();
  EXPECT_EQ(picker->CurrentSection(), 3);
  ASSERT_TRUE(TypeText("1987"));
  ASSERT_TRUE(WaitUntil([&] { return picker->Text() == "02/07/1987"; })) << picker->Text();
  // '+' needs Shift on this keymap; '-' does not; both step the year.
  ASSERT_TRUE(TypeText("++-"));
  ASSERT_TRUE(WaitUntil([&] { return picker->Text() == "02/07/1988"; })) << picker->Text();
  ASSERT_TRUE(PressKey(VK_LEFT));
  ASSERT_TRUE(PressKey(VK_UP));
  ASSERT_TRUE(WaitUntil([&] { return picker->Text() == "02/08/1988"; })) << picker->Text();
  ASSERT_TRUE(PressKey(VK_ESCAPE));
  ASSERT_TRUE(WaitUntil([&] { return picker->Text() == "15/03/2024"; })) << "the value at focus entry";
  EXPECT_EQ(picker->DateTime(), EncodeDate(2024, 3, 15));
}

TEST_F(DateTimePickerRealKeysTest, AltDownOpensTheCalendarArrowsBrowseAndEnterTakesTheDay) {
  ASSERT_TRUE(PressKey(VK_DOWN, {ssAlt}));
  ASSERT_TRUE(WaitUntil([&] { return picker->GetCalendarVisible(); }));
  ASSERT_TRUE(PressKey(VK_DOWN));
  ASSERT_TRUE(PressKey(VK_RIGHT));
  ASSERT_TRUE(WaitUntil([&] { return picker->DateTime() == EncodeDate(2024, 3, 23); }));
  EXPECT_TRUE(picker->Focused()) << "the picker keeps the focus while the calendar is open";
  ASSERT_TRUE(PressKey(VK_RETURN));
  ASSERT_TRUE(WaitUntil([&] { return !picker->GetCalendarVisible(); }));
  EXPECT_EQ(picker->Text(), "23/03/2024");
  ASSERT_TRUE(PressKey(VK_DOWN, {ssAlt}));
  ASSERT_TRUE(WaitUntil([&] { return picker->GetCalendarVisible(); }));
  ASSERT_TRUE(PressKey(VK_LEFT));
  ASSERT_TRUE(PressKey(VK_ESCAPE));
  ASSERT_TRUE(WaitUntil([&] { return !picker->GetCalendarVisible(); }));
  EXPECT_EQ(picker->Text(), "23/03/2024") << "Esc brings back the value before the calendar opened";
  // Tab leaves the picker with the typed value.
  ASSERT_TRUE(TypeText("4"));
  ASSERT_TRUE(PressKey(VK_TAB));
  ASSERT_TRUE(WaitUntil([&] { return other->Focused(); }));
  EXPECT_EQ(picker->DateTime(), EncodeDate(2024, 3, 4));
}

}  // namespace
