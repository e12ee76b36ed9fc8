// The picker bound to date fields: of a real table of the database layer (what shows, what an
// edit writes when the picker is left, refused limits, a null field, dates before 1900), and of
// the in-memory dataset for date-time fields and a write that fails on exit.
#include <gtest/gtest.h>

#include "controls/composite/tests/DateTimePickerPostingsFixture.h"
#include "controls/composite/tests/DateTimePickerTestSupport.h"
#include "platform/data/DataSource.h"
#include "platform/data/DateTimeFields.h"
#include "platform/data/NumericFields.h"
#include "platform/data/tests/MemDataSet.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/Edit.h"

namespace {

// POSTINGS: row 1 posted 15/03/2024, row 2 null, row 3 on 01/01/1800.
class DateTimePickerTableTest : public DateTimePickerPostingsFixture {
 protected:
  void SetUp() override {
    DateTimePickerPostingsFixture::SetUp();
    // The dates are stored in list order and read back by a row number that starts at 1, so
    // StoredPosted(2) below is the null row. The 0 in the list stands for no date.
    AddPostings({EncodeDate(2024, 3, 15), 0, EncodeDate(1800, 1, 1)});
  }
};

// Two steps are checked apart: leaving the picker puts the edited date into the field of the open
// record, and only the explicit Post stores it in the table.
TEST_F(DateTimePickerTableTest, TheFieldShowsAndAnEditWrittenOnLeavingIsPosted) {
  auto* p = BoundPicker();
  EXPECT_TRUE(p->IsDateKind());
  EXPECT_TRUE(p->ShowsDateOnly());
  EXPECT_EQ(p->Text(), "15/03/2024");
  EXPECT_EQ(p->DateTime(), EncodeDate(2024, 3, 15));
  // The message returns the link as a plain integer result, so it has to be cast back before it
  // can be compared with the pointer.
  EXPECT_EQ(reinterpret_cast<TFieldDataLink*>(p->Perform(CM_GETDATALINK)), p->DataLink());
  TestKit::Focus(p);
  ASSERT_TRUE(p->Focused());
  EXPECT_TRUE(p->PickerFocused());
  ASSERT_TRUE(p->EditField());
  // Section 1 of dd/mm/yyyy is the day, so the typed 7 turns 15/03/2024 into 07/03/2024. The
  // single digit does not fill the two places of dd; moving the focus away is what finishes the
  // section.
  p->SetCurrentSection(1);
  p->TypePartialSection("7");
  TestKit::Focus(picker.other);
  ASSERT_TRUE(picker.other->Focused());
  EXPECT_FALSE(p->PickerFocused());
  EXPECT_EQ(Posted()->AsDateTime(), EncodeDate(2024, 3, 7));
  EXPECT_EQ(p->Text(), "07/03/2024");
  table->Post();
  EXPECT_EQ(StoredPosted(1), EncodeDate(2024, 3, 7));
}

// A refused value is never shown, so a later write of the record cannot store it.
TEST_F(DateTimePickerTableTest, ACutThenLeavingClearsTheField) {
  auto* p = BoundPicker();
  TestKit::Focus(p);
  p->SelectAll();
  p->Perform(WM_CUT);
  EXPECT_EQ(p->Text(), "");
  EXPECT_TRUE(p->Blank());
  TestKit::Focus(picker.other);
  EXPECT_TRUE(Posted()->IsNull());
  table->Post();
  // A second table object reads the row, so the check sees what was posted rather than the record
  // buffer of the table that was edited.
  auto reader = Table("POSTINGS");
  reader->Open();
  EXPECT_TRUE(reader->FieldByName("POSTED")->IsNull());
}

TEST_F(DateTimePickerTableTest, ARefusedValueIsNotWrittenByALaterPost) {
  auto* p = BoundPicker();
  p->SetMaxDate(EncodeDate(2024, 3, 31));
  ASSERT_TRUE(p->EditField());
  EXPECT_THROW(p->SetDateTime(EncodeDate(2024, 4, 2)), EDateTimeError);
  EXPECT_EQ(p->Text(), "15/03/2024");
  // Setting the mark by hand makes the picker count as edited when the post comes. If it still
  // held the refused 2 April anywhere, that date would be stored here instead of 15 March.
  p->SetModifiedFlag(true);
  table->Post();
  EXPECT_EQ(StoredPosted(1), EncodeDate(2024, 3, 15));
}

// An empty field is no reason to take a value beyond the limits: it stays empty and the post
// stores none; a value within them is taken.
TEST_F(DateTimePickerTableTest, ANullFieldShowsNothingAndTakesOnlyAValueWithinTheLimits) {
  auto* p = BoundPicker();
  p->SetMaxDate(EncodeDate(2024, 3, 31));
  table->Next();
  ASSERT_TRUE(Posted()->IsNull());
  EXPECT_EQ(p->Text(), "");
  EXPECT_EQ(p->DateTime(), 0);
  TestKit::Focus(p);
  EXPECT_EQ(p->Text(), "") << "focus entry keeps a null field empty";
  ASSERT_TRUE(p->EditField());
  EXPECT_THROW(p->SetDateTime(EncodeDate(2024, 5, 1)), EDateTimeError);
  EXPECT_EQ(p->Text(), "");
  EXPECT_EQ(p->DateTime(), 0);
  // The mark is set although the picker is empty, so leaving it goes through the write. An empty
  // picker has to write null here, neither the refused 1 May nor day 0 as if it were a date.
  p->SetModifiedFlag(true);
  TestKit::Focus(picker.other);
  table->Post();
  EXPECT_EQ(StoredPosted(2), -1) << "nothing stored";

  TestKit::Focus(p);
  ASSERT_TRUE(p->EditField());
  // 30 March lies one day inside the limit of 31 March, so the same null field that refused 1 May
  // takes it.
  EXPECT_NO_THROW(p->SetDateTime(EncodeDate(2024, 3, 30)));
  p->SetModifiedFlag(true);
  TestKit::Focus(picker.other);
  table->Post();
  EXPECT_EQ(StoredPosted(2), EncodeDate(2024, 3, 30));
}

// TDateTime counts days from 30/12/1899, so 01/01/1800 is the negative number -36522. A check that
// took values below zero as empty would lose this date.
TEST_F(DateTimePickerTableTest, ADateBefore1900ShowsAsFormattedAndIsLeftAlone) {
  auto* p = BoundPicker();
  table->Last();
  EXPECT_EQ(p->Text(), "01/01/1800");
  TestKit::Focus(p);
  EXPECT_EQ(p->Text(), "01/01/1800");
  TestKit::Focus(picker.other);
  // Still being in browse state shows that entering and leaving without a key opened no edit, so
  // there was nothing to write back.
  EXPECT_EQ(table->State(), dsBrowse);
  EXPECT_EQ(StoredPosted(3), EncodeDate(1800, 1, 1));
}

TEST_F(DateTimePickerTableTest, AReadOnlyFieldRefusesTheModifiedMarkAndACutOnlyCopies) {
  auto* p = BoundPicker();
  // The field is made read-only, not the picker, so the refusals below have to come through the
  // data link.
  Posted()->SetReadOnly(true);
  p->SetModifiedFlag(true);
  EXPECT_FALSE(p->Modified());
  EXPECT_FALSE(p->CanModify());
  TestKit::Focus(p);
  // The clipboard is emptied first, so that the text found after the cut can only have come from
  // the cut.
  Clipboard()->SetAsText("");
  p->SelectAll();
  p->Perform(WM_CUT);
  EXPECT_EQ(Clipboard()->AsText(), "15/03/2024");
  EXPECT_EQ(p->Text(), "15/03/2024");
  EXPECT_FALSE(p->Modified());
  EXPECT_NO_THROW(TestKit::Focus(picker.other));
  EXPECT_TRUE(picker.other->Focused());
  table->Cancel();
  // Lifting the restriction and setting the mark again shows that the field was the reason for the
  // earlier refusal.
  Posted()->SetReadOnly(false);
  p->SetModifiedFlag(true);
  EXPECT_TRUE(p->Modified());
}

TEST_F(DateTimePickerTableTest, WithoutAutoEditOnlyAnEditedRecordCanBeModified) {
  auto* p = BoundPicker();
  EXPECT_TRUE(p->CanModify());
  // With AutoEdit on, a record in browse state counts as modifiable because an edit can be opened
  // when needed. With it off, the answer depends on the table already being in edit state, as the
  // Edit and Cancel calls below show.
  source.SetAutoEdit(false);
  EXPECT_FALSE(p->CanModify());
  table->Edit();
  EXPECT_TRUE(p->CanModify());
  table->Cancel();
  p->SetReadOnly(true);
  EXPECT_FALSE(p->CanModify());
}

// Keys on a bound picker: typed digits go into the record and are posted; Esc brings back the
// field's value; a required field keeps its date; a record that cannot change takes no key.
TEST_F(DateTimePickerTableTest, TypedKeysAreWrittenAndEscBringsBackTheField) {
  auto* p = BoundPicker();
  TestKit::Focus(p);
  ASSERT_TRUE(p->Focused());
  // The two digits arrive as separate keys and together fill the day section, so 15 becomes 20
  // while month and year stay.
  TestKit::TypeText("20");
  EXPECT_EQ(table->State(), dsEdit) << "the first key put the record into edit mode";
  EXPECT_EQ(p->Text(), "20/03/2024");
  TestKit::Focus(picker.other);
  table->Post();
  EXPECT_EQ(StoredPosted(1), EncodeDate(2024, 3, 20));

  TestKit::Focus(p);
  TestKit::PressKey(VK_UP);
  EXPECT_EQ(p->Text(), "21/03/2024");
  TestKit::PressKey(VK_ESCAPE);
  EXPECT_EQ(p->Text(), "20/03/2024");
  EXPECT_FALSE(p->Modified());
  // Esc cleared the modified mark, so leaving now must not write the 21 that the Up key had shown.
  TestKit::Focus(picker.other);
  EXPECT_EQ(Posted()->AsDateTime(), EncodeDate(2024, 3, 20));
}

TEST_F(DateTimePickerTableTest, ARequiredFieldKeepsItsDateOnDeleteAndBackspace) {
  Posted()->SetRequired(true);
  auto* p = BoundPicker();
  TestKit::Focus(p);
  TestKit::PressKey(VK_BACK);
  TestKit::PressKey(VK_DELETE);
  EXPECT_EQ(p->Text(), "15/03/2024");
  EXPECT_EQ(p->DateTime(), EncodeDate(2024, 3, 15));
  EXPECT_FALSE(p->Modified());
}

TEST_F(DateTimePickerTableTest, ARecordThatCannotChangeTakesNoKeyAndKeepsAllSelected) {
  source.SetAutoEdit(false);
  auto* p = BoundPicker();
  TestKit::Focus(p);
  TestKit::TypeText("7");
  TestKit::PressKey(VK_RIGHT);
  TestKit::PressKey(VK_UP);
  TestKit::PressKey(VK_DELETE);
  EXPECT_EQ(p->Text(), "15/03/2024");
  // Ten characters are the whole of 15/03/2024. The Right key therefore did not move the selection
  // to a single section either.
  EXPECT_EQ(p->SelLength(), 10);
  EXPECT_EQ(table->State(), dsBrowse);
  EXPECT_FALSE(p->Modified());
}

// DUE, calculated as POSTED + 30 days, on a table with persistent fields.
TEST_F(DateTimePickerTableTest, ACalculatedFieldIsEditableWhenTheDataSetCanModify) {
  // The source lets go of the present table before the assignment below replaces it with one whose
  // fields are created by hand.
  source.SetDataSet(nullptr);
  table = Table("POSTINGS");
  for (const char* name : {"ID", "POSTED", "DUE"}) {
    // Comparing with a String compares the text, not the addresses of the literals. Both branches
    // are cast to TField* because the conditional needs one common type.
    TField* field = name == String("ID") ? static_cast<TField*>(new TIntegerField(table.get()))
                                         : static_cast<TField*>(new TDateField(table.get()));
    field->SetFieldName(name);
    // The kind is set before the field joins the table, so that DUE is attached as a calculated
    // field and not looked for among the stored columns.
    if (name == String("DUE")) field->SetFieldKind(fkCalculated);
    field->SetDataSet(table.get());
  }
  struct DueCalculator : TObject {
    void Calc(TDataSet* data) {
      TField* posted = data->FieldByName("POSTED");
      if (!posted->IsNull()) data->FieldByName("DUE")->SetAsDateTime(posted->AsDateTime() + 30);
    }
  } calculator;
  table->OnCalcFields = TDataSetNotifyEvent(&calculator, &DueCalculator::Calc);
  table->Open();
  source.SetDataSet(table.get());
  auto* due = picker.Picker();
  due->SetDataSource(&source);
  due->SetDataField("DUE");
  auto* posted = BoundPicker();
  ASSERT_EQ(table->State(), dsBrowse);
  // 15 March plus 30 days: 16 days lead to 31 March and the other 14 to 14 April.
  EXPECT_EQ(due->Text(), "14/04/2024");
  // In browse state the two pickers differ: EditCanModify accepts the calculated field but wants
  // an open edit for the stored one. Setting DUE read-only takes its answer back, and Edit changes
  // the answer for POSTED.
  EXPECT_TRUE(due->EditCanModify());
  EXPECT_FALSE(posted->EditCanModify());
  table->FieldByName("DUE")->SetReadOnly(true);
  EXPECT_FALSE(due->EditCanModify());
  table->Edit();
  EXPECT_TRUE(posted->EditCanModify());
  table->Cancel();
  due->SetDataSource(nullptr);
  posted->SetDataSource(nullptr);
  // The handler points at the local calculator, while the table belongs to the fixture and
  // outlives this test body, so the event has to be cleared here.
  table->OnCalcFields = nullptr;
}

TEST_F(DateTimePickerTableTest, RemovingTheDataSourceUnbindsThePicker) {
  auto* p = picker.Picker();
  // Starting from the time type makes the last check meaningful: the date-time type found at the
  // end must have been set by the unbinding.
  p->SetUnboundDataType(wwDTEdtTime);
  {
    // The source lives only in this inner block. Its destruction, with the picker still bound to
    // it, is what the checks after the block are about.
    TDataSource own(nullptr);
    own.SetDataSet(table.get());
    p->SetDataSource(&own);
    p->SetDataField("POSTED");
    EXPECT_EQ(p->Text(), "15/03/2024");
  }
  EXPECT_EQ(p->DataSource(), nullptr);
  EXPECT_EQ(p->UnboundDataType(), wwDTEdtDateTime);
}

// Binds pickers to an in-memory dataset with one posted row, WHEN = 15/03/2024 09:30. The fields
// are created before Open, so the dataset opens with these objects, and the source is detached
// after the base teardown while the dataset still exists.
class DateTimePickerMemoryTest : public DateTimePickerFixture {
 protected:
  void SetUp() override {
    DateTimePickerFixture::SetUp();
    data.FieldDefs()->Add("WHEN", ftDateTime);
    auto* when = new TDateTimeField(&data);
    when->SetFieldName("WHEN");
    when->SetDataSet(&data);
    auto* due = new TDateTimeField(&data);
    due->SetFieldName("DUE");
    due->SetFieldKind(fkCalculated);
    due->SetDataSet(&data);
    data.Open();
    data.Append();
    data.FieldByName("WHEN")->SetAsDateTime(At(2024, 3, 15, 9, 30));
    data.Post();
    source.SetDataSet(&data);
  }
  void TearDown() override {
    DateTimePickerFixture::TearDown();
    source.SetDataSet(nullptr);
  }
  TPendingDigitsPicker* Bound(const char* field) {
    auto* p = NewPicker();
    p->SetDataSource(&source);
    p->SetDataField(field);
    return p;
  }
  TMemDataSet data;
  TDataSource source{nullptr};
};

TEST_F(DateTimePickerMemoryTest, ADateTimeFieldShowsThroughTheCFormatAndItsOwnFormat) {
  auto* p = Bound("WHEN");
  EXPECT_TRUE(p->UsesCFormat());
  EXPECT_EQ(p->Text(), "15/03/2024 09:30:00");
  static_cast<TDateTimeField*>(data.FieldByName("WHEN"))->SetDisplayFormat("hh:nn");
  // The format was changed after binding, so the text is built again here. With only hours and
  // minutes in the pattern the picker then counts as a time picker, although the field still holds
  // a full date-time.
  p->RefreshText();
  EXPECT_TRUE(p->IsTimeKind());
  EXPECT_FALSE(p->UsesCFormat());
  EXPECT_EQ(p->Text(), "09:30");
}

// A date-time field shown as a time: an edited hour keeps the field's date.
TEST_F(DateTimePickerMemoryTest, ATimeShownFromADateTimeFieldKeepsTheFieldsDate) {
  static_cast<TDateTimeField*>(data.FieldByName("WHEN"))->SetDisplayFormat("hh:nn");
  auto* p = Bound("WHEN");
  auto* other = ShowFormWithOtherEdit();
  ASSERT_TRUE(p->IsTimeKind());
  EXPECT_EQ(p->Text(), "09:30");
  TestKit::Focus(p);
  ASSERT_TRUE(p->EditField());
  p->SetCurrentSection(1);
  // Only the hour is replaced: 09:30 becomes 07:30 and the 15 March stays in the field. Writing
  // the shown time alone would store 0.3125, a value without the field's date.
  p->TypePartialSection("7");
  TestKit::Focus(other);
  EXPECT_EQ(data.FieldByName("WHEN")->AsDateTime(), At(2024, 3, 15, 7, 30));
  data.Post();
  EXPECT_EQ(p->Text(), "07:30");
}

// A write that fails on leaving keeps the focus, the text and the modified state, and the
// error reaches the caller.
TEST_F(DateTimePickerMemoryTest, AWriteRefusedOnLeavingKeepsThePickerFocused) {
  auto* p = Bound("WHEN");
  auto* other = ShowFormWithOtherEdit();
  TestKit::Focus(p);
  ASSERT_TRUE(p->Focused());
  struct Refuser : TObject {
    // Throws for whatever value arrives, so the result depends only on when the field is written.
    // That happens on leaving the picker, not while the section is typed.
    void Validate(TField*) { throw EDatabaseError("No postings in April"); }
  } refuser;
  data.FieldByName("WHEN")->OnValidate = TFieldNotifyEvent(&refuser, &Refuser::Validate);
  ASSERT_TRUE(p->EditField());
  p->SetCurrentSection(2);
  p->TypePartialSection("4");
  // Section 2 is the month, so the text already reads 15/04/2024 when the focus change tries to
  // write it. The exception has to pass through SetFocus to this caller and stop the change of
  // focus.
  EXPECT_THROW(other->SetFocus(), EDatabaseError);
  EXPECT_TRUE(p->Focused());
  EXPECT_TRUE(p->PickerFocused());
  EXPECT_TRUE(p->Modified());
  EXPECT_EQ(p->Text(), "15/04/2024 09:30:00");
  // Validation runs before the new value is kept, so the field still holds March while the picker
  // shows April.
  EXPECT_EQ(data.FieldByName("WHEN")->AsDateTime(), At(2024, 3, 15, 9, 30));
  // The dataset outlives the local refuser, so the handler is removed before the test body ends,
  // and Cancel then drops the open edit.
  data.FieldByName("WHEN")->OnValidate = nullptr;
  data.Cancel();
}

}  // namespace
