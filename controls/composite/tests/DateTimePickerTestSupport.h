// The date-time picker's test fixture: a form, fixed format settings (day-month-year dates,
// 24-hour times, so every expected text is worked out by hand), and a picker that lets a test
// stand in for the keyboard's partial entries.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "controls/composite/CompositeStartup.h"
#include "controls/composite/DateTimePicker.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/FormatSettings.h"

// A picker whose text a test can set as the keyboard would while digits are pending.
class TPendingDigitsPicker : public TwwDBDateTimePicker {
  KOVAR_CLASS(TPendingDigitsPicker, TwwDBDateTimePicker)

  explicit TPendingDigitsPicker(TComponent* AOwner) : TwwDBDateTimePicker(AOwner) {}
  // Shows Typed in place of the current section's text with the caret after it.
  void TypePartialSection(const String& Typed) {
    const TPickerSectionInfo info = GetSectionInfo(CurrentSection(), DateTime());
    String text = Text();
    text.replace(static_cast<size_t>(info.Start), static_cast<size_t>(info.Length), Typed);
    ShowEditedText(text, info.Start + static_cast<Integer>(Typed.size()));
    SetDigitsPending(true);
  }
  using TwwDBCustomDateTimePicker::ValueAtFocusEntry;
};

class DateTimePickerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApplication();
    InitializeCompositeLibrary();
    TFormatSettings& s = FormatSettings();
    s.DateSeparator = '/';
    s.TimeSeparator = ':';
    s.ShortDateFormat = "dd/mm/yyyy";
    s.LongDateFormat = "dddd d mmmm yyyy";
    s.ShortTimeFormat = "hh:nn";
    s.LongTimeFormat = "hh:nn:ss";
    s.TimeAMString = "AM";
    s.TimePMString = "PM";
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 400, 300);
  }
  void TearDown() override {
    form.reset();
    TestKit::ProcessMessages();
  }

  template <class T = TPendingDigitsPicker>
  T* NewPicker(TwwDTEditDataType Kind = wwDTEdtDateTime) {
    auto* picker = new T(form.get());
    picker->SetParent(form.get());
    picker->SetBounds(10, 10, 160, 24);
    picker->SetUnboundDataType(Kind);
    return picker;
  }

  // Another edit to move the focus to, with the form shown (focus needs a shown form).
  TEdit* ShowFormWithOtherEdit() {
    auto* other = new TEdit(form.get());
    other->SetParent(form.get());
    other->SetBounds(10, 50, 100, 24);
    form->Show();
    return other;
  }

  static TDateTime At(Word Y, Word M, Word D, Word H = 0, Word N = 0, Word S = 0) {
    return EncodeDateTime(Y, M, D, H, N, S, 0);
  }

  FormatSettingsScope settingsScope;
  std::unique_ptr<TForm> form;
};
