// The unbound picker's value model: the Date, Time and DateTime setters with their limits, the
// blank state, the "c" format's hidden time, digits pending in a section, the clipboard, and what
// a form stream keeps of it.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "controls/composite/tests/DateTimePickerTestSupport.h"
#include "controls/foundation/Intl.h"
#include "platform/components/ComponentStreams.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Screen.h"
#include "platform/runtime/DateFormat.h"

namespace {

// Adds only a suite name to the base fixture, so each case starts with a fresh form and the fixed
// formats. The cases make pickers owned by that form, drive them through setters, clipboard
// messages or typed keys, and compare DateTime with Text, because a zero value can show either
// nothing or midnight. Pending digits are the delicate part: reading the date commits them, so the
// order of reads matters.
class DateTimePickerValueTest : public DateTimePickerFixture {};

using TPickerCall = std::function<void(TwwDBCustomDateTimePicker&)>;

// One row of the setter table. The loop stores oldValue first, then runs prepare, then call, so a
// limit set by prepare is in force only for the call under test.
struct PickerSetterCase {
  const char* what;
  TwwDTEditDataType kind;
  TDateTime oldValue;
  TPickerCall prepare;
  TPickerCall call;
  // The value after the call. For a refused call it repeats oldValue.
  TDateTime expected;
  const char* error;  // null: no exception
};

TEST_F(DateTimePickerValueTest, SettersKeepTheValueUnlessAllowedAndNameTheLimitWhenRefusing) {
  const TDateTime ninthAt2 = At(2024, 3, 9, 14);
  // The fraction of a TDateTime is the time of day: 0.25 is 06:00, 0.5 is noon and 0.75 is 18:00.
  const TDateTime noon = 0.5;
  // The inner lambda captures the limit by value because it runs later, from the table, when the
  // parameter no longer exists.
  auto maxDate = [](TDateTime limit) { return [limit](TwwDBCustomDateTimePicker& p) { p.SetMaxDate(limit); }; };
  auto noLimits = [](TwwDBCustomDateTimePicker&) {};
  // Limits work on whole days: with MaxDate 10 March, 10 March 23:00 is accepted and 11 March is
  // refused. SetDate replaces only the day, so 9 March 14:00 becomes 10 March 14:00; SetTime(0.25)
  // replaces only the time and gives 9 March 06:00.
  const PickerSetterCase cases[] = {
      {"Date on a time picker", wwDTEdtTime, noon, noLimits,
       [](auto& p) { p.SetDate(EncodeDate(2024, 3, 15)); }, noon, nullptr},
      {"Time on a date picker", wwDTEdtDate, At(2024, 3, 15), noLimits, [](auto& p) { p.SetTime(0.75); },
       At(2024, 3, 15), nullptr},
      {"Time keeps the date", wwDTEdtDateTime, ninthAt2, noLimits, [](auto& p) { p.SetTime(0.25); },
       At(2024, 3, 9, 6), nullptr},
      {"Date after MaxDate", wwDTEdtDateTime, At(2024, 3, 10, 9), maxDate(EncodeDate(2024, 3, 15)),
       [](auto& p) { p.SetDate(EncodeDate(2024, 3, 16)); }, At(2024, 3, 10, 9), "Date exceeds maximum of 15/03/2024"},
      {"Date on MaxDate keeps the time", wwDTEdtDateTime, ninthAt2, maxDate(EncodeDate(2024, 3, 10)),
       [](auto& p) { p.SetDate(EncodeDate(2024, 3, 10)); }, At(2024, 3, 10, 14), nullptr},
      {"Date a day after MaxDate", wwDTEdtDateTime, ninthAt2, maxDate(EncodeDate(2024, 3, 10)),
       [](auto& p) { p.SetDate(EncodeDate(2024, 3, 11)); }, ninthAt2, "Date exceeds maximum of 10/03/2024"},
      {"Date before MinDate", wwDTEdtDate, At(2024, 3, 15),
       [](auto& p) { p.SetMinDate(EncodeDate(2024, 3, 1)); }, [](auto& p) { p.SetDate(EncodeDate(2024, 2, 29)); },
       At(2024, 3, 15), "Date is less than minimum of 01/03/2024"},
      {"DateTime after MaxDate", wwDTEdtDateTime, ninthAt2, maxDate(EncodeDate(2024, 3, 10)),
       [](auto& p) { p.SetDateTime(At(2024, 3, 12, 8)); }, ninthAt2, "Date exceeds maximum of 10/03/2024"},
      {"DateTime later on the day of MaxDate", wwDTEdtDateTime, ninthAt2, maxDate(EncodeDate(2024, 3, 10)),
       [](auto& p) { p.SetDateTime(At(2024, 3, 10, 23)); }, At(2024, 3, 10, 23), nullptr},
  };
  for (const PickerSetterCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto* picker = NewPicker(c.kind);
    picker->SetDateTime(c.oldValue);
    c.prepare(*picker);
    // Taken after prepare, so the later comparison covers the refused call alone.
    const String textBefore = picker->Text();
    // Stays empty when nothing is thrown, which keeps "no exception" apart from an exception with
    // an empty message.
    std::optional<String> error;
    try {
      c.call(*picker);
    } catch (const EDateTimeError& e) {
      error = e.Message();
    }
    EXPECT_EQ(picker->DateTime(), c.expected);
    if (c.error) {
      // The fallback text makes a missing exception show up as a readable mismatch.
      EXPECT_EQ(error.value_or("no error"), c.error);
      EXPECT_EQ(picker->Text(), textBefore) << "the refused value is not shown";
    } else {
      // The message is evaluated only when the expectation fails, so the empty optional is not
      // dereferenced on success.
      EXPECT_FALSE(error) << *error;
    }
    // Takes the picker off the form before the next row makes its own at the same place.
    delete picker;
  }
}

TEST_F(DateTimePickerValueTest, LimitsAreCheckedAgainstEachOtherButZeroClearsEither) {
  auto* picker = NewPicker();
  picker->SetMaxDate(EncodeDate(2024, 3, 10));
  try {
    picker->SetMinDate(EncodeDate(2024, 3, 11));
    // Reached only if the setter returns without throwing.
    ADD_FAILURE() << "MinDate after MaxDate accepted";
  } catch (const EDateTimeError& e) {
    // The message names the limit already set, 10 March, and not the refused 11 March.
    EXPECT_EQ(e.Message(), "Date exceeds maximum of 10/03/2024");
  }
  picker->SetMinDate(EncodeDate(2024, 3, 1));
  try {
    picker->SetMaxDate(EncodeDate(2024, 2, 28));
    ADD_FAILURE() << "MaxDate before MinDate accepted";
  } catch (const EDateTimeError& e) {
    EXPECT_EQ(e.Message(), "Date is less than minimum of 01/03/2024");
  }
  // Both refused calls must leave the earlier limits as they were.
  EXPECT_EQ(picker->MaxDate(), EncodeDate(2024, 3, 10));
  EXPECT_EQ(picker->MinDate(), EncodeDate(2024, 3, 1));
  picker->SetMaxDate(0);
  picker->SetMinDate(0);
  // A cleared limit reads as zero, but the effective bounds still confine dates to 31/12/1899
  // through 31/12/9999.
  EXPECT_EQ(picker->GetEffectiveMaxDate(), EncodeDate(9999, 12, 31));
  EXPECT_EQ(picker->GetEffectiveMinDate(), EncodeDate(1899, 12, 31));
  // The value is not tested again when a limit changes.
  picker->SetDateTime(At(2024, 3, 20));
  picker->SetMaxDate(EncodeDate(2024, 3, 10));
  EXPECT_EQ(picker->DateTime(), At(2024, 3, 20));
}

TEST_F(DateTimePickerValueTest, AnUnboundPickerStartsBlankAndDateZeroClearsTheText) {
  auto* picker = NewPicker();
  EXPECT_TRUE(picker->Blank());
  EXPECT_EQ(picker->Text(), "");
  // This is the library's default epoch, so a test that changes the global setting has to put it
  // back.
  EXPECT_EQ(picker->Epoch(), 1950);
  picker->SetDate(EncodeDate(2024, 3, 15));
  EXPECT_EQ(picker->Text(), "15/03/2024");
  picker->SetDate(0);
  EXPECT_EQ(picker->DateTime(), 0);
  EXPECT_EQ(picker->Text(), "");
  // Empty text does not imply Blank: a new picker is blank, while one given date zero shows the
  // same empty text and is not.
  EXPECT_FALSE(picker->Blank());
}

// The posting-reference form sets a day and reads it back.
TEST_F(DateTimePickerValueTest, AnUnboundPickersDateReadsBackTheDaySet) {
  auto* picker = NewPicker<TwwDBDateTimePicker>();
  // With epoch 1950, the last two days are the ends of the century that two-digit years map to,
  // 1950 to 2049.
  for (TDateTime day : {EncodeDate(2024, 3, 15), EncodeDate(1950, 1, 1), EncodeDate(2049, 12, 31)}) {
    picker->SetDate(day);
    EXPECT_EQ(picker->Date(), day);
    EXPECT_EQ(picker->Text(), FormatDateTime("dd/mm/yyyy", day));
  }
}

TEST_F(DateTimePickerValueTest, TheCFormatHidesTheTimeAtMidnight) {
  auto* picker = NewPicker();
  EXPECT_TRUE(picker->UsesCFormat());
  picker->SetDateTime(At(2024, 3, 15));
  EXPECT_EQ(picker->Text(), "15/03/2024");
  EXPECT_FALSE(picker->AllSectionsShown());
  // Day, month and year; a time other than midnight adds hour, minute and second, making six.
  EXPECT_EQ(picker->GetShownSectionCount(), 3);
  picker->SetDateTime(At(2024, 3, 15, 14, 5));
  EXPECT_EQ(picker->Text(), "15/03/2024 14:05:00");
  EXPECT_TRUE(picker->AllSectionsShown());
  EXPECT_EQ(picker->GetShownSectionCount(), 6);
  picker->SetDisplayFormat("dd/mm/yyyy hh:nn");
  EXPECT_FALSE(picker->UsesCFormat());
  // The explicit format has no seconds, so five sections remain.
  EXPECT_EQ(picker->GetShownSectionCount(), 5);
}

TEST_F(DateTimePickerValueTest, ALongDateFormatShowsOnlyTheDateAtMidnight) {
  auto* picker = NewPicker();
  picker->SetDateFormat(dfLong);
  picker->SetDateTime(At(2024, 3, 15));
  EXPECT_EQ(picker->Text(), "Friday 15 March 2024");
  picker->SetDateTime(At(2024, 3, 15, 9, 30));
  EXPECT_EQ(picker->Text(), "Friday 15 March 2024 09:30:00");
}

TEST_F(DateTimePickerValueTest, ATimePickerClearedByCutShowsNothingUntilTimeZeroShowsMidnight) {
  auto* picker = NewPicker(wwDTEdtTime);
  // 30/12/1899 is day zero of TDateTime, so the stored value is only the fraction for 14:30.
  picker->SetTime(At(1899, 12, 30, 14, 30));
  EXPECT_EQ(picker->Text(), "14:30");
  // The cut acts on the selection, so the whole text has to be selected first.
  picker->SelectAll();
  picker->Perform(WM_CUT);
  EXPECT_EQ(picker->DateTime(), 0);
  EXPECT_EQ(picker->Text(), "");
  EXPECT_TRUE(picker->Blank());
  EXPECT_TRUE(picker->Modified());
  // The value is 0 both before and after this call. Only Blank tells the cleared picker from one
  // set to midnight.
  picker->SetTime(0);
  EXPECT_EQ(picker->Text(), "00:00");
  EXPECT_FALSE(picker->Blank());
}

struct PendingDigitsCase {
  Integer epoch;
  // Counted from 1 in the order of dd/mm/yyyy: 1 is the day, 2 the month, 3 the year.
  Integer section;
  const char* typed;
  TDateTime expected;
};

// A partial entry counts as soon as the value is read: two digits of a four-digit year are
// widened through the epoch; a composition outside the allowed dates keeps the old value.
TEST_F(DateTimePickerValueTest, ReadingTheDateCommitsTheDigitsPendingInTheSection) {
  const TDateTime start = At(2024, 3, 15);
  // Epoch 1950 covers 1950 to 2049, so "49" gives 2049 and "50" gives 1950; epoch 2000 turns "99"
  // into 2099. Year 202, year 0 and day 0 give no allowed date, so the start value stays.
  const PendingDigitsCase cases[] = {
      {1950, 3, "49", At(2049, 3, 15)}, {1950, 3, "50", At(1950, 3, 15)}, {2000, 3, "99", At(2099, 3, 15)},
      {2000, 3, "00", At(2000, 3, 15)}, {1950, 3, "7", At(2007, 3, 15)},  {1950, 3, "202", start},
      {1950, 3, "000", start},          {1950, 1, "7", At(2024, 3, 7)},   {1950, 1, "0", start},
      {1950, 2, "2", At(2024, 2, 15)},
  };
  for (const PendingDigitsCase& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " in section " + std::to_string(c.section));
    auto* picker = NewPicker(wwDTEdtDate);
    picker->SetEpoch(c.epoch);
    picker->SetDateTime(start);
    // Must come before the typing, which replaces the text of whichever section is current.
    picker->SetCurrentSection(c.section);
    picker->TypePartialSection(c.typed);
    EXPECT_TRUE(picker->DigitsPending());
    // This read is what commits the entry; the checks below depend on it having run.
    EXPECT_EQ(picker->Date(), c.expected);
    EXPECT_FALSE(picker->DigitsPending());
    EXPECT_EQ(picker->Text(), FormatDateTime("dd/mm/yyyy", c.expected));
    // Holds for the rejected entries too, such as "202", although their value is unchanged.
    EXPECT_TRUE(picker->Modified());
    delete picker;
  }
}

TEST_F(DateTimePickerValueTest, FocusEntrySelectsAllAndEscapeBringsBackTheValueAtEntry) {
  auto* picker = NewPicker(wwDTEdtDate);
  picker->SetDateTime(At(2024, 3, 15));
  ShowFormWithOtherEdit();
  TestKit::Focus(picker);
  ASSERT_TRUE(picker->Focused());
  EXPECT_EQ(picker->ValueAtFocusEntry(), At(2024, 3, 15));
  EXPECT_EQ(picker->SelLength(), 10) << "all text";
  picker->SetCurrentSection(2);
  picker->SelectSection(picker->DateTime());
  // In 15/03/2024 the month follows "15/", so it starts at index 3 and is two characters long.
  EXPECT_EQ(picker->SelStart(), 3);
  EXPECT_EQ(picker->SelLength(), 2);
  picker->TypePartialSection("7");
  EXPECT_EQ(picker->Date(), At(2024, 7, 15));
  // Goes back past the committed July to the value held when focus arrived, and also clears
  // Modified and returns to the first section.
  picker->ResetValue();
  EXPECT_EQ(picker->DateTime(), At(2024, 3, 15));
  EXPECT_EQ(picker->Text(), "15/03/2024");
  EXPECT_FALSE(picker->Modified());
  EXPECT_EQ(picker->CurrentSection(), 1);
  picker->SetReadOnly(true);
  picker->SetCurrentSection(2);
  picker->SelectSection(picker->DateTime());
  EXPECT_EQ(picker->SelStart(), 0);
  EXPECT_EQ(picker->SelLength(), 10) << "a picker that cannot change selects all";
}

// Half bound (a field named, no field found) shows nothing rather than an unbound value.
TEST_F(DateTimePickerValueTest, AnUnboundPickerNamingAFieldShowsNothing) {
  auto* picker = NewPicker(wwDTEdtDate);
  picker->SetDateTime(At(2024, 3, 15));
  picker->SetDataField("POSTED");
  EXPECT_EQ(picker->FormatValue(At(2024, 3, 15)), "");
  picker->RefreshText();
  EXPECT_EQ(picker->Text(), "");
  picker->SetDataField("");
  // The picker was made as wwDTEdtDate; once the field name has been set and cleared, it is a date
  // and time picker.
  EXPECT_EQ(picker->UnboundDataType(), wwDTEdtDateTime);
}

TEST_F(DateTimePickerValueTest, APastedDateReplacesTheValueAndTextThatIsNoDateIsRefusedWithABeep) {
  auto* picker = NewPicker(wwDTEdtDate);
  picker->SetDateTime(At(2024, 3, 15));
  Clipboard()->SetAsText("01/04/2024");
  picker->Perform(WM_PASTE);
  EXPECT_EQ(picker->DateTime(), At(2024, 4, 1));
  EXPECT_EQ(picker->Text(), "01/04/2024");
  EXPECT_TRUE(picker->Modified());
  // Plain words, a day that February lacks, and empty text.
  for (const char* bad : {"soon", "31/02/2024", ""}) {
    SCOPED_TRACE(bad);
    // The counter keeps running, so each refusal is measured against a count taken just before it.
    const Integer beeps = BeepCount();
    Clipboard()->SetAsText(bad);
    picker->Perform(WM_PASTE);
    EXPECT_EQ(picker->DateTime(), At(2024, 4, 1));
    EXPECT_EQ(picker->Text(), "01/04/2024");
    EXPECT_EQ(BeepCount(), beeps + 1);
  }
  // Outside the limits the paste is refused the same way.
  picker->SetMaxDate(EncodeDate(2024, 4, 30));
  const Integer beeps = BeepCount();
  Clipboard()->SetAsText("01/05/2024");
  picker->Perform(WM_PASTE);
  EXPECT_EQ(picker->DateTime(), At(2024, 4, 1));
  EXPECT_EQ(BeepCount(), beeps + 1);
  // A read-only picker takes nothing.
  picker->SetReadOnly(true);
  // 2 April is within MaxDate, so only the read-only state can be what refuses it.
  Clipboard()->SetAsText("02/04/2024");
  picker->Perform(WM_PASTE);
  EXPECT_EQ(picker->DateTime(), At(2024, 4, 1));
}

TEST_F(DateTimePickerValueTest, ATimePickerTakesAPastedTime) {
  auto* picker = NewPicker(wwDTEdtTime);
  Clipboard()->SetAsText("07:45");
  picker->Perform(WM_PASTE);
  EXPECT_EQ(picker->Text(), "07:45");
  // Compared with a tolerance of a few rounding steps, as 07:45 is stored as a fraction of a day.
  EXPECT_DOUBLE_EQ(picker->DateTime(), EncodeTime(7, 45, 0, 0));
}

TEST_F(DateTimePickerValueTest, TheEditNeverInsertsACharacterItself) {
  auto* picker = NewPicker(wwDTEdtDate);
  picker->SetDateTime(At(2024, 3, 15));
  form->Show();
  TestKit::Focus(picker);
  TestKit::TypeText("x;,");
  EXPECT_EQ(picker->Text(), "15/03/2024");
  EXPECT_EQ(picker->DateTime(), At(2024, 3, 15));
  // Digits go through the sections (the keyboard's tests), never into the text as typed.
  TestKit::TypeText("7");
  // The digit lands in the day section, turning 15 into 07 and leaving month and year alone.
  EXPECT_EQ(picker->Text(), "07/03/2024");
}

TEST_F(DateTimePickerValueTest, TheStreamKeepsEpochAndShowButtonAlwaysAndTheDateOnlyWhenSet) {
  TForm source(nullptr);
  auto* picker = new TwwDBDateTimePicker(&source);
  picker->SetName("Picker1");
  picker->SetParent(&source);
  String text = ComponentToText(&source);
  EXPECT_NE(text.find("Epoch = 1950"), String::npos) << text;
  EXPECT_NE(text.find("ShowButton = True"), String::npos) << text;
  // The search also matches the end of "MaxDate =" and "MinDate =", so an untouched picker may
  // write none of them.
  EXPECT_EQ(text.find("Date ="), String::npos) << text;
  EXPECT_EQ(text.find("Text ="), String::npos) << text;
  picker->SetUnboundDataType(wwDTEdtDate);
  // Like the other values set here, this differs from the default, so the copy can only match by
  // reading the stream.
  picker->SetEpoch(2000);
  picker->SetDate(EncodeDate(2024, 3, 15));
  picker->SetMaxDate(EncodeDate(2024, 12, 31));
  picker->SetShowButton(false);
  text = ComponentToText(&source);
  EXPECT_NE(text.find("Date = "), String::npos) << text;
  EXPECT_NE(text.find("ShowButton = False"), String::npos) << text;
  TForm target(nullptr);
  ComponentFromText(text, &target);
  auto* copy = dynamic_cast<TwwDBDateTimePicker*>(target.FindComponent("Picker1"));
  // Stops the test here, since the checks below dereference the copy.
  ASSERT_NE(copy, nullptr) << text;
  EXPECT_EQ(copy->Date(), EncodeDate(2024, 3, 15));
  EXPECT_EQ(copy->Epoch(), 2000);
  EXPECT_EQ(copy->MaxDate(), EncodeDate(2024, 12, 31));
  EXPECT_EQ(copy->UnboundDataType(), wwDTEdtDate);
  EXPECT_FALSE(copy->ShowButton());
  EXPECT_EQ(copy->Text(), "15/03/2024");
}

TEST_F(DateTimePickerValueTest, TheEpochStartsFromTheLibrarySettings) {
  const Integer saved = GlobalIntl->DefaultEpochYear();
  GlobalIntl->SetDefaultEpochYear(1930);
  auto* picker = NewPicker();
  // Restored before the check: the picker must keep the 1930 it took when created, and later tests
  // see the usual epoch again.
  GlobalIntl->SetDefaultEpochYear(saved);
  EXPECT_EQ(picker->Epoch(), 1930);
}

}  // namespace
