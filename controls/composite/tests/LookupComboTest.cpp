// The lookup combo's value model and the lookup list over real tables (LookupComboFixture.h).
#include "controls/composite/tests/LookupComboFixture.h"

namespace {

// The list with its protected hooks reachable.
class ProbedLookupList : public TwwDBLookupList {
  KOVAR_CLASS(ProbedLookupList, TwwDBLookupList)
 public:
  explicit ProbedLookupList(TComponent* AOwner) : TwwDBLookupList(AOwner) {}
  // Passes column 0 with empty text and drawing state, so the answer rests on the data row and on
  // the values the list holds at that moment.
  bool Highlighted(Integer DataRow) { return HighlightCell(0, DataRow, {}, {}); }
  using TwwDBLookupList::KeyDown;
};

// A field check that refuses every value written.
class RefusingCheck : public TObject {
  KOVAR_CLASS(RefusingCheck, TObject)
 public:
  RefusingCheck() = default;
  // Throws from inside the field's validation, so the write in progress is abandoned and the
  // exception travels on to whoever caused it.
  void Refuse(TField*) { throw EDatabaseError("refused"); }
};

// The fixture's first employee has code B2 and branch S, the second B3 and W. BRANCHES lists B1/N,
// B2/S, B3/E and B3/W in that order, and the expectations of the other tests rest on these rows as
// well.
TEST_F(LookupComboTest, ShowsTheDescriptionOfTheRecordsCodeAndWritesTheChosenCode) {
  TwwDBLookupCombo* combo = NewCombo("CODE", "DESCRIPTION\t20\tDescription");
  EXPECT_EQ(combo->Text(), "South office");
  EXPECT_EQ(combo->LookupValue(), "B2");
  employeesTable->Next();
  EXPECT_EQ(combo->Text(), "East office");  // the first row with code B3
  employeesTable->First();

  // Rows count from 0 in the order of the lookup table, so this picks B1, the north office.
  ChooseRow(combo, 0);
  EXPECT_EQ(combo->Text(), "North office");
  // Choosing a row puts the record into edit state but does not post it; the test has to do that
  // itself.
  EXPECT_EQ(employeesTable->State(), dsEdit);
  employeesTable->Post();
  // Refreshing and going back to the first record makes the next checks read the stored values and
  // not what was left in the edit buffer.
  employeesTable->Refresh();
  employeesTable->First();
  EXPECT_EQ(Employee("CODE"), "B1");
  EXPECT_EQ(combo->Text(), "North office");
}

TEST_F(LookupComboTest, WithoutSelectedLinesTheKeyIsShown) {
  TwwDBLookupCombo* combo = NewCombo("CODE", "");
  // Both calls must return the same field object: with no Selected line the grid falls back to its
  // key field for display.
  EXPECT_EQ(combo->Grid()->DisplayField(), combo->Grid()->KeyField());
  EXPECT_EQ(combo->Text(), "B2");
}

TEST_F(LookupComboTest, ASecondKeyIsCopiedIntoTheRecordFieldOfItsName) {
  TwwDBLookupCombo* combo = NewCombo("CODE;BRANCH", "DESCRIPTION\t20\tDescription");
  EXPECT_EQ(combo->Grid()->KeyCount(), 2);
  employeesTable->Next();  // B3 / W: the second key picks the west office, not the east one
  EXPECT_EQ(combo->Text(), "West office");
  employeesTable->First();

  // Row 3 is B3/W. Row 2 has the same code B3, so only the change of BRANCH from S to W proves
  // that the second key was written too.
  ChooseRow(combo, 3);
  employeesTable->Post();
  employeesTable->Refresh();
  employeesTable->First();
  EXPECT_EQ(Employee("CODE"), "B3");
  EXPECT_EQ(Employee("BRANCH"), "W");
}

TEST_F(LookupComboTest, ARecordWithoutTheSecondKeyFieldKeepsItsOtherFields) {
  auto codes = OpenTable<TTable>("CODESONLY", "CodesOnly");
  // The source is switched before the combo is made, so the combo works on this table's record
  // from the start.
  source->SetDataSet(codes.get());
  TwwDBLookupCombo* combo = NewCombo("CODE;BRANCH", "DESCRIPTION\t20\tDescription");
  // Row 2 is B3/E. The E has no field to go to in this record, and the choice must still write B3
  // without raising or touching NAME.
  ChooseRow(combo, 2);
  codes->Post();
  codes->Refresh();
  codes->First();
  EXPECT_EQ(codes->FieldByName("CODE")->AsString(), "B3");
  EXPECT_EQ(codes->FieldByName("NAME")->AsString(), "ANNA");
  // The table is a local and dies before the fixture's source does. The form with its combo goes
  // first, then the source lets go of the table, so neither is left pointing at a destroyed
  // dataset.
  form.reset();
  source->SetDataSet(nullptr);
}

// EMPLOYEES with a BRANCHNAME field that finds the branch's description through CODE, as a
// lookup field of the class library or as a calculated field with lookup lines.
TEST_F(LookupComboTest, ThroughALookupFieldTheComboWritesTheRecordsLinkField) {
  // Both kinds run against the same stored employee, so each pass has to undo its change and
  // detach its objects before the next one begins.
  for (TFieldKind kind : {fkLookup, fkCalculated}) {
    SCOPED_TRACE(kind == fkLookup ? "lookup field" : "calculated field");
    // The lookup field gets a table object of its own, apart from the one the combo lists, so that
    // finding a description and browsing the list do not share a cursor.
    auto descriptions = OpenTable<TTable>("BRANCHES", "Descriptions");
    auto staff = std::make_unique<TwwTable>();
    staff->SetDatabaseName(folder);
    staff->SetTableName("EMPLOYEES");
    // A dataset that already has field objects creates no others when it opens. CODE and BRANCH
    // must therefore be made by hand next to BRANCHNAME, and before Open.
    for (const char* name : {"CODE", "BRANCH"}) {
      auto* field = new TStringField(staff.get());
      field->SetSize(4);
      field->SetFieldName(name);
      field->SetDataSet(staff.get());
    }
    auto* branchName = new TStringField(staff.get());
    branchName->SetSize(20);
    branchName->SetFieldName("BRANCHNAME");
    branchName->SetFieldKind(kind);
    if (kind == fkLookup) {
      branchName->SetLookupDataSet(descriptions.get());
      branchName->SetKeyFields("CODE");
      branchName->SetLookupKeyFields("CODE");
      branchName->SetLookupResultField("DESCRIPTION");
    } else {
      // A calculated field has no link properties in use here, so the table's filter core holds
      // the link: one line names the field, the folder, the table and the field to show, the other
      // pairs CODE with CODE.
      staff->FilterCore().LookupFields()->Add(String("BRANCHNAME;") + folder + ";BRANCHES;DESCRIPTION;BYCODE");
      staff->FilterCore().LookupLinks()->Add("CODE;CODE");
    }
    branchName->SetDataSet(staff.get());
    staff->Open();
    source->SetDataSet(staff.get());

    auto* combo = new TwwDBLookupCombo(form.get());
    combo->SetParent(form.get());
    combo->SetBounds(10, 10, 300, 140);
    combo->SetLookupTable(lookup.get());
    combo->Selected()->Add("DESCRIPTION\t20\tDescription");
    combo->SetDataSource(source.get());
    // The combo is bound to the descriptive field and SetLookupField is not called. It has to work
    // out from the field's own link that CODE is the key, for both kinds.
    combo->SetDataField("BRANCHNAME");
    combo->HandleNeeded();
    EXPECT_TRUE(combo->IsLookupFieldBound());
    EXPECT_EQ(combo->LookupField(), "CODE");
    EXPECT_EQ(combo->Text(), "South office");

    ChooseRow(combo, 0);
    EXPECT_EQ(staff->State(), dsEdit);
    staff->Post();
    EXPECT_EQ(staff->FieldByName("CODE")->AsString(), "B1");
    EXPECT_EQ(staff->FieldByName("BRANCHNAME")->AsString(), "North office");
    // The chosen row is B1/N, yet BRANCH stays S: only the link field CODE is written, and
    // BRANCHNAME follows from it.
    EXPECT_EQ(staff->FieldByName("BRANCH")->AsString(), "S");
    EXPECT_EQ(combo->Text(), "North office");
    // The form outlives this pass but the staff table does not. The combo is deleted and the
    // source moved back to the employees before the table is destroyed at the end of the loop
    // body.
    delete combo;
    source->SetDataSet(employeesTable.get());
    staff->Edit();  // the next kind starts from the same record
    staff->FieldByName("CODE")->SetAsString("B2");
    staff->Post();
  }
}

TEST_F(LookupComboTest, ClearingTheTextOfAClosedComboWritesAnEmptyKey) {
  TwwDBLookupCombo* combo = NewCombo("CODE", "DESCRIPTION\t20\tDescription");
  combo->SetAllowClearKey(true);
  form->Show();
  TestKit::Focus(combo);
  // The record is put into edit state by the test itself, so what follows looks at the value
  // written and not at how editing starts.
  employeesTable->Edit();
  // With the whole text selected, one Delete key empties the combo in a single step.
  combo->SelectAll();
  TestKit::PressKey(VK_DELETE);
  EXPECT_EQ(combo->Text(), "");
  employeesTable->Post();
  employeesTable->Refresh();
  employeesTable->First();
  EXPECT_EQ(Employee("CODE"), "");
  // The lookup field names CODE alone, so clearing empties that field and leaves the branch as it
  // was.
  EXPECT_EQ(Employee("BRANCH"), "S");
}

TEST_F(LookupComboTest, ListOptionsBecomeGridOptions) {
  struct Case {
    TwwDBLookupListOptions options;
    TwwDBGridOptions expected;
    Integer titleOffset;
  };
  // dgRowSelect is expected in each case, even for an empty option set; the list options only add
  // to it. Titles take up grid row 0, which moves the first data row to 1.
  const Case cases[] = {
      {{}, {dgRowSelect}, 0},
      {{loTitles, loRowLines}, {dgRowSelect, dgTitles, dgRowLines}, 1},
      {{loColLines}, {dgRowSelect, dgColLines}, 0},
  };
  auto* list = new TwwDBLookupList(form.get());
  list->SetParent(form.get());
  list->HandleNeeded();  // the title offset follows the layout of a list that has a window
  // One list runs through the cases in turn, so options of the previous case must also disappear:
  // after the titled case the offset has to drop from 1 back to 0.
  for (const Case& c : cases) {
    list->SetListOptions(c.options);
    EXPECT_EQ(list->Options(), c.expected);
    EXPECT_EQ(list->TitleOffset(), c.titleOffset);
  }
}

TEST_F(LookupComboTest, OneColumnFillsTheListsClientWidth) {
  auto* list = new TwwDBLookupList(form.get());
  list->SetParent(form.get());
  list->SetBounds(10, 10, 200, 120);
  list->SetUseTFields(false);
  // Five characters are far narrower than a list 200 wide, so the final width can only come from
  // stretching the single column.
  list->Selected()->Add("DESCRIPTION\t5\tDescription");
  list->SetLookupTable(lookup.get());
  list->SetLookupField("CODE");
  list->HandleNeeded();
  list->SetVisible(true);
  // Pending messages are handled first, so the widths are read after the layout has settled.
  TestKit::ProcessMessages();
  ASSERT_EQ(list->ColCount(), 1);
  EXPECT_EQ(list->ColWidths(0), list->ClientWidth());
}

TEST_F(LookupComboTest, TwoKeyFieldsHighlightARowOnlyWhenBothMatch) {
  employeesTable->Next();  // B3 / W
  auto* list = new ProbedLookupList(form.get());
  list->SetParent(form.get());
  list->SetBounds(10, 10, 200, 200);
  list->SetLookupTable(lookup.get());
  list->SetLookupField("CODE;BRANCH");
  list->SetDataSource(source.get());
  // Only CODE is bound. The second value, W, has to come from the record's field that bears the
  // name of the second key, BRANCH.
  list->SetDataField("CODE");
  list->HandleNeeded();
  TestKit::ProcessMessages();
  // Puts B1 in the top visible row, so that row numbers 0 to 3 line up with the expected flags
  // below.
  lookup->First();
  // Stops the test if fewer than four rows are loaded, because the loop below asks for data rows 0
  // to 3.
  ASSERT_GE(list->DataLink()->RecordCount(), 4);
  EXPECT_EQ(list->LookupValue(), "B3");
  EXPECT_EQ(list->LookupValue2(), "W");
  // Row 2 is the telling one: its code B3 matches but its branch E does not, so a comparison of
  // the first key alone would highlight two rows.
  const std::vector<bool> expected{false, false, false, true};  // B1/N, B2/S, B3/E, B3/W
  for (Integer row = 0; row < 4; ++row) EXPECT_EQ(list->Highlighted(row), expected[row]) << row;
  EXPECT_EQ(list->ValueRow(), 3);
}

TEST_F(LookupComboTest, DownOnAnUnknownRowGoesToTheFirstRowAndIsRefused) {
  auto* list = new ProbedLookupList(form.get());
  list->SetParent(form.get());
  list->SetBounds(10, 10, 200, 200);
  list->SetLookupTable(lookup.get());
  list->SetLookupField("CODE");
  list->HandleNeeded();
  // No branch has the code ZZ, so the list has a value but no row for it, which ValueRow reports
  // as -1.
  list->SetLookupValue("ZZ");
  // Moves the cursor to the far end, so that finding B1 afterwards proves the key moved it.
  lookup->Last();
  ASSERT_EQ(list->ValueRow(), -1);
  // The key is passed by reference; a handler that has used it up sets it to 0, which is checked
  // after the call.
  Word key = VK_DOWN;
  list->KeyDown(key, {});
  EXPECT_EQ(key, 0);
  EXPECT_EQ(lookup->FieldByName("CODE")->AsString(), "B1");
  // Row counts the title row if there is one, so the first data row has the number TitleOffset and
  // not always 0.
  EXPECT_EQ(list->Row(), list->TitleOffset());
}

TEST_F(LookupComboTest, ALineDownOrUpBringsInTheRecordBeyondTheVisibleRows) {
  auto* list = new TwwDBLookupList(form.get());
  list->SetParent(form.get());
  list->SetLookupTable(lookup.get());
  list->SetLookupField("CODE");
  list->SetUseTFields(false);
  list->Selected()->Add("DESCRIPTION\t20\tDescription");
  list->HandleNeeded();
  // The list must be smaller than the table, or there would be no record beyond the visible rows
  // to bring in.
  list->SetClientHeight(list->DefaultRowHeight() * 2 + 1);  // two rows of four
  TestKit::ProcessMessages();
  ASSERT_EQ(list->DataLink()->RecordCount(), 2);
  lookup->First();
  // North and South are visible and North is current. One line down makes East current, the record
  // after the last visible row, and not South, the next record.
  list->Perform(WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(lookup->FieldByName("DESCRIPTION")->AsString(), "East office");
  lookup->Last();
  list->Perform(WM_VSCROLL, SB_LINEUP, 0);  // rows: East, West
  // With West current, a step of one record would give East. South is the record above the first
  // visible row.
  EXPECT_EQ(lookup->FieldByName("DESCRIPTION")->AsString(), "South office");
}

TEST_F(LookupComboTest, FailuresAreReportedAndChangeNothing) {
  TwwDBLookupCombo* combo = NewCombo("CODE", "DESCRIPTION\t20\tDescription");
  // A second data source over the lookup table, distinct from the one the list uses inside. The
  // check has to compare the datasets behind the sources, not the source objects.
  auto lookupSource = std::make_unique<TDataSource>();
  lookupSource->SetDataSet(lookup.get());
  auto* list = new TwwDBLookupList(form.get());
  list->SetParent(form.get());
  list->SetLookupTable(lookup.get());
  list->SetLookupField("CODE");
  list->SetDataSource(source.get());
  TDataSource notADataSet;

  struct Case {
    const char* name;
    std::function<void()> act;
    String error;  // expected exception text, or empty for a box
    String box;
    std::function<bool()> unchanged;
  };
  // The cases share one combo and one list and run in this order. The last one deletes the list's
  // lookup source and leaves it without a table, so a case placed after it would start from a
  // crippled list.
  const std::vector<Case> cases = {
      {"combo data source over the lookup table", [&] { combo->SetDataSource(lookupSource.get()); },
       "Unable to use duplicate DataSource and LookupSource", "", [&] { return combo->DataSource() == source.get(); }},
      {"list lookup table is the record's dataset", [&] { list->SetLookupTable(employeesTable.get()); },
       "Unable to use duplicate DataSource and LookupSource", "", [&] { return list->LookupTable() == lookup.get(); }},
      {"list data source over the lookup table", [&] { list->SetDataSource(lookupSource.get()); },
       "Unable to use duplicate DataSource and LookupSource", "", [&] { return list->DataSource() == source.get(); }},
      {"list lookup table that is no dataset", [&] { list->SetLookupTable(&notADataSet); },
       "LookupSource must be connected to TTable component", "", [&] { return list->LookupTable() == lookup.get(); }},
      {"missing first key field", [&] { list->SetLookupField("NOSUCH;CODE"); }, "Field 'NOSUCH;CODE' not found", "",
       [&] { return list->KeyField() == nullptr; }},
      {"list without a lookup source",
       [&] {
         // The list creates this source itself; once it is gone there is nothing to attach a table
         // to, and the list answers with a box and no exception.
         delete list->LookupSource();
         list->SetLookupTable(lookup.get());
       },
       "", "Lookup Source is not created", [&] { return list->LookupTable() == nullptr; }},
  };
  for (const Case& c : cases) {
    boxes.clear();
    // A case with an error text must raise and show no box. One without must show exactly its box,
    // and an exception there would end the test as failed.
    if (!c.error.empty()) {
      try {
        c.act();
        ADD_FAILURE() << c.name << ": nothing raised";
      } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), c.error) << c.name;
      }
      EXPECT_TRUE(boxes.empty()) << c.name;
    } else {
      c.act();
      EXPECT_EQ(boxes, std::vector<String>{c.box}) << c.name;
    }
    // Checked after either kind of failure: the refused setting must not have replaced the one in
    // force, and an unknown key must leave no key field.
    EXPECT_TRUE(c.unchanged()) << c.name;
  }
}

TEST_F(LookupComboTest, AValueIsRefusedOnceTheRecordsDataSetBecomesTheLookupTable) {
  TwwDBLookupCombo* combo = NewCombo("CODE", "DESCRIPTION\t20\tDescription");
  ASSERT_EQ(combo->LookupValue(), "B2");
  // Whether this assignment raises is left open on purpose; the source points at the lookup table
  // afterwards, which is all the next step needs.
  try {
    source->SetDataSet(lookup.get());
  } catch (const EInvalidOperation&) {
    // The combo's resynchronisation refuses already; the value is what the check is about.
  }
  try {
    combo->SetLookupValue("B1");
    ADD_FAILURE() << "nothing raised";
  } catch (const EInvalidOperation& e) {
    EXPECT_EQ(e.Message(), "Unable to use duplicate DataSource and LookupSource");
  }
  // The refusal has to come before the new value is stored, so the combo still holds B2.
  EXPECT_EQ(combo->LookupValue(), "B2");
  form.reset();
}

TEST_F(LookupComboTest, ADetailLookupTableOfAnotherKindIsWarnedAbout) {
  // A plain TTable, where the other tests give the combo a TwwTable. Its master link to the
  // employees makes it a detail table that follows the current employee.
  auto detail = std::make_unique<TTable>(nullptr);
  detail->SetName("Detail");
  detail->SetDatabaseName(folder);
  detail->SetTableName("BRANCHES");
  detail->SetIndexFieldNames("CODE");
  detail->SetMasterSource(source.get());
  detail->SetMasterFields("CODE");
  detail->Open();
  auto* combo = new TwwDBLookupCombo(form.get());
  combo->SetParent(form.get());
  combo->SetLookupTable(detail.get());
  combo->SetLookupField("CODE");
  combo->SetDataSource(source.get());
  combo->SetDataField("CODE");
  combo->HandleNeeded();
  combo->Grid()->HandleNeeded();
  // Drops boxes shown while the combo was being set up, so the check counts only what moving to
  // another employee causes.
  boxes.clear();
  employeesTable->Next();
  EXPECT_EQ(boxes, std::vector<String>{LookupErrors::DetailNeedsLibraryTable});
  // The combo on the form uses the local detail table, so the form must go while that table still
  // exists.
  form.reset();
}

TEST_F(LookupComboTest, AFailingWriteOnExitKeepsTheFocusAndRaisesAgain) {
  // The key is shown, so a typed code is written when the combo is left.
  TwwDBLookupCombo* combo = NewCombo("CODE", "");
  form->Show();
  TestKit::Focus(combo);
  combo->SelectAll();
  TestKit::TypeText("B3");
  RefusingCheck check;
  // Set only after the typing, so the refusal strikes at the write on leaving the combo. The event
  // keeps a pointer to the local check object.
  employeesTable->FieldByName("CODE")->OnValidate = TFieldNotifyEvent(&check, &RefusingCheck::Refuse);
  // Moving the focus makes the combo write B3, the validation throws, and the exception must come
  // out of the focus change instead of being swallowed.
  EXPECT_THROW(TestKit::Focus(other), EDatabaseError);
  // The focus is judged only after waiting messages have been handled, when it has come to rest.
  TestKit::ProcessMessages();
  EXPECT_TRUE(combo->Focused());
  // The event is cleared before its local target goes out of scope, and cancelling then discards
  // the refused edit.
  employeesTable->FieldByName("CODE")->OnValidate = nullptr;
  employeesTable->Cancel();
}

TEST_F(LookupComboTest, FreeingTheLookupTableLeavesTheComboWorking) {
  TwwDBLookupCombo* combo = NewCombo("CODE", "DESCRIPTION\t20\tDescription");
  // Makes the combo use the lookup table once before it is freed, then drops the edit so that the
  // employee keeps its code B2.
  ChooseRow(combo, 0);
  employeesTable->Cancel();
  // Destroys the table while the combo still refers to it. The combo and its grid must forget the
  // table and the field objects that went with it.
  lookup.reset();
  EXPECT_EQ(combo->LookupTable(), nullptr);
  EXPECT_EQ(combo->Grid()->KeyField(), nullptr);
  EXPECT_EQ(combo->Grid()->DisplayField(), nullptr);
  // Moving the record and painting the grid both reach for the lookup table, so they are tried
  // while there is none.
  employeesTable->Next();
  combo->Grid()->Repaint();
  TestKit::ProcessMessages();
  // A new table object over the same data. The current employee is the second one, B3/W, and with
  // CODE as the only key the first B3 row, East, is shown.
  lookup = OpenTable<TwwTable>("BRANCHES", "Branches");
  combo->SetLookupTable(lookup.get());
  EXPECT_EQ(combo->Text(), "East office");
}

TEST_F(LookupComboTest, AFormKeepsTheCombosSettingsAndOneDropDownGrid) {
  TForm original(nullptr);
  auto* combo = new TwwDBLookupCombo(&original);
  combo->SetName("Combo1");
  combo->SetParent(&original);
  combo->SetLookupField("CODE;BRANCH");
  combo->Selected()->Add("DESCRIPTION\t20\tDescription");
  combo->SetOptions({loTitles, loRowLines});
  combo->SetStyle(csDropDownList);
  combo->SetSeqSearchOptions({ssoCaseSensitive});
  combo->SetDropDownCount(12);
  combo->SetAllowClearKey(true);
  const String text = ComponentToText(&original);
  // The text is searched directly, so a setting lost in writing is told apart from one lost in
  // reading.
  EXPECT_NE(text.find("LookupField = 'CODE;BRANCH'"), String::npos) << text;
  EXPECT_EQ(text.find("TwwPopupGrid"), String::npos) << "the drop-down grid is the combo's own: " << text;

  // Reading into an empty form means that the copy's settings can come only from the text.
  TForm copyForm(nullptr);
  ComponentFromText(text, &copyForm);
  auto* copy = dynamic_cast<TwwDBLookupCombo*>(copyForm.FindComponent("Combo1"));
  ASSERT_NE(copy, nullptr) << text;
  EXPECT_EQ(copy->LookupField(), "CODE;BRANCH");
  ASSERT_EQ(copy->Selected()->Count(), 1);
  EXPECT_EQ(copy->Selected()->Strings(0), "DESCRIPTION\t20\tDescription");
  EXPECT_EQ(copy->Options(), (TwwDBLookupListOptions{loTitles, loRowLines}));
  EXPECT_EQ(copy->Style(), csDropDownList);
  EXPECT_EQ(copy->SeqSearchOptions(), TwwSeqSearchOptions{ssoCaseSensitive});
  EXPECT_EQ(copy->DropDownCount(), 12);
  EXPECT_TRUE(copy->AllowClearKey());
  // The combo makes its own grid when it is created. Had the text carried one too, the copy would
  // own two.
  Integer grids = 0;
  for (Integer i = 0; i < copy->ComponentCount(); ++i)
    if (dynamic_cast<TwwPopupGrid*>(copy->Components(i))) ++grids;
  EXPECT_EQ(grids, 1);
}

}  // namespace

// Calculates on plain numbers with no window or table, so the screen edges can be tried exactly.
TEST(LookupDropDownPlacementTest, PlacesTheGridBelowAboveAndAlignedAsAsked) {
  // A combo 150 x 21 whose client origin is P; the screen is 800 x 600.
  struct Case {
    const char* name;
    TPoint origin;
    Integer comboWidth;
    bool bordered;
    Integer gridHeight, wanted;
    TAlignment alignment;
    TRect expected;
  };
  // Vertically, a border makes the grid overlap the combo by one: 200 + 21 - 1 = 220, without it
  // 221. From 550 a grid of 100 would end at 670, past 600, so it goes above and ends at 551. From
  // 50 a grid of 580 does not fit above either and stays below, although it ends at 650.
  const std::vector<Case> cases = {
      {"below a bordered combo", {100, 200}, 150, true, 100, 200, taLeftJustify, Rect(100, 220, 300, 320)},
      {"below a combo without border", {100, 200}, 150, false, 100, 200, taLeftJustify, Rect(100, 221, 300, 321)},
      {"above at the screen's bottom", {100, 550}, 150, true, 100, 200, taLeftJustify, Rect(100, 451, 300, 551)},
      {"below when above would leave the screen", {100, 50}, 150, true, 580, 200, taLeftJustify,
       Rect(100, 70, 300, 650)},
      {"never narrower than the combo less 4", {100, 200}, 150, true, 100, 40, taLeftJustify,
       Rect(100, 220, 246, 320)},
      {"left-aligned cut at the desktop's right edge", {700, 200}, 90, true, 100, 300, taLeftJustify,
       Rect(700, 220, 798, 320)},
      {"right-aligned ends with the combo", {700, 200}, 90, true, 100, 300, taRightJustify,
       Rect(491, 220, 791, 320)},
      {"right-aligned cut at the desktop's left edge", {20, 200}, 90, true, 100, 300, taRightJustify,
       Rect(3, 220, 111, 320)},
      {"centred counts as right-aligned", {700, 200}, 90, true, 100, 50, taCenter, Rect(705, 220, 791, 320)},
  };
  // Horizontally, left-aligned grids start at the combo and stop at 800 - 2 = 798. Right-aligned
  // ones end at 700 + 90 + 1 = 791 and start at 791 - 300 = 491, or at 3 when that would be
  // further left. The width is at least the combo's less 4: a wanted 50 becomes 86, so the centred
  // case starts at 705.
  for (const Case& c : cases) {
    TLookupDropDownPlace place;
    place.ClientOrigin = c.origin;
    place.ComboWidth = c.comboWidth;
    place.ComboHeight = 21;
    place.Bordered = c.bordered;
    place.GridHeight = c.gridHeight;
    place.WantedWidth = c.wanted;
    place.Alignment = c.alignment;
    place.ScreenHeight = 600;
    place.DesktopWidth = 800;
    EXPECT_EQ(LookupDropDownBounds(place), c.expected) << c.name;
  }
  // Rows and a title row of 17 each, 3 for the title, 2 for the border.
  EXPECT_EQ(LookupDropDownHeight(3, 17, true), 4 * 17 + 3 + 2);
  // Without titles both the extra row and its 3 pixels fall away: 53 against 73.
  EXPECT_EQ(LookupDropDownHeight(3, 17, false), 3 * 17 + 2);
}

TEST_F(LookupComboTest, WithoutAnActiveLookupTableAWarningBoxShowsAndNothingOpens) {
  auto* bare = new TwwDBLookupCombo(form.get());
  bare->SetParent(form.get());
  bare->SetBounds(10, 200, 200, 21);
  bare->HandleNeeded();
  bare->DropDown();
  EXPECT_EQ(boxes, std::vector<String>{"No lookup table specified!"});
  EXPECT_FALSE(bare->DroppedDown());

  TwwDBLookupCombo* combo = NewCombo("CODE", "DESCRIPTION\t20\tDescription");
  lookup->Close();
  // Read after the table is closed, so the comparison covers only what the failed DropDown does.
  const String text = combo->Text(), value = combo->LookupValue();
  const Integer selectedLines = combo->Selected()->Count();
  boxes.clear();
  combo->DropDown();
  EXPECT_EQ(boxes, std::vector<String>{"Lookup table is not active!"});
  EXPECT_FALSE(combo->DroppedDown());
  EXPECT_EQ(combo->Text(), text);
  EXPECT_EQ(combo->LookupValue(), value);
  EXPECT_EQ(combo->Selected()->Count(), selectedLines);
  // The refused drop-down must not have started an edit of the employee.
  EXPECT_EQ(employeesTable->State(), dsBrowse);
}

TEST_F(LookupComboTest, TheGridShrinksToASmallLookupTableAndOpensBelowTheCombo) {
  TwwDBLookupCombo* combo = NewCombo("CODE", "DESCRIPTION\t20\tDescription");
  combo->SetBounds(10, 10, 300, 21);
  form->Show();
  TestKit::ProcessMessages();
  TwwPopupGrid* grid = combo->Grid();
  combo->SetOptions(TwwDBLookupListOptions{loTitles});
  const bool titles = true;
  // Eight rows are allowed but the table has four, so the grid takes four and needs no scroll bar.
  combo->SetDropDownCount(8);  // four branches
  combo->DropDown();
  TestKit::ProcessMessages();
  ASSERT_TRUE(combo->DroppedDown());
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(combo->VisibleRows(), 4);
  EXPECT_FALSE(grid->ShowVertScrollBar());
  // Each row takes its own height plus one grid line, and the height formula expects the two
  // together.
  const Integer pitch = grid->DefaultRowHeight() + grid->GridLineWidth();
  EXPECT_EQ(grid->Height(), LookupDropDownHeight(4, pitch, titles));
  const TPoint origin = combo->ClientOrigin();
  // One pixel of overlap, as in the placement rule for a combo with a border.
  EXPECT_EQ(grid->BoundsRect().Top, origin.Y + combo->Height() - 1);
  EXPECT_EQ(grid->BoundsRect().Left, origin.X);
  EXPECT_GE(grid->Width(), combo->Width() - 4);
  combo->CloseUp(false);
  EXPECT_FALSE(combo->DroppedDown());

  combo->SetDropDownCount(2);  // fewer rows than the table: the scroll bar comes back
  combo->DropDown();
  TestKit::ProcessMessages();
  EXPECT_EQ(combo->VisibleRows(), 2);
  EXPECT_TRUE(grid->ShowVertScrollBar());
  EXPECT_EQ(grid->Height(), LookupDropDownHeight(2, pitch, titles));
  combo->CloseUp(false);
}

TEST_F(LookupComboTest, TypingInTheOpenGridCompletesTheMatchButNotAfterBackspace) {
  TwwDBLookupCombo* combo = NewCombo("CODE", "DESCRIPTION\t20\tDescription");
  combo->SetBounds(10, 10, 300, 21);
  combo->SetShowMatchText(true);
  combo->SetSearchDelay(350);
  form->Show();
  combo->SetFocus();
  TestKit::ProcessMessages();
  combo->DropDown();
  ASSERT_TRUE(combo->DroppedDown());
  // The typed letter replaces the selected text, so the search starts from N alone.
  combo->SelectAll();

  // A key does not search at once; it starts the timer, and the search runs when the delay has
  // passed.
  TestKit::TypeText("N");
  EXPECT_TRUE(combo->SearchTimer()->Enabled());
  EXPECT_EQ(combo->SearchTimer()->Interval(), 350u);
  combo->PerformSearch(nullptr);  // what the timer runs
  EXPECT_FALSE(combo->SearchTimer()->Enabled());
  EXPECT_EQ(combo->Text(), "North office");
  // "North office" has 12 characters. The typed one stays in front of the selection and the 11
  // added ones are selected, so further typing overwrites them.
  EXPECT_EQ(combo->SelStart(), 1);
  EXPECT_EQ(combo->SelLength(), 11);
  EXPECT_EQ(combo->LookupValue(), "B1");
  EXPECT_EQ(lookup->FieldByName("CODE")->AsString(), "B1");

  TestKit::PressKey(VK_BACK);  // removes the completed part
  EXPECT_EQ(combo->Text(), "N");
  // The search after Backspace must not complete again, or the text just removed would come
  // straight back.
  combo->PerformSearch(nullptr);
  EXPECT_EQ(combo->Text(), "N");
  combo->CloseUp(false);
}

TEST_F(LookupComboTest, WithoutSequentialSearchTypingNeverMovesAQueryLookupTable) {
  auto query = std::make_unique<TQuery>(nullptr);
  query->SetDatabaseName(folder);
  query->SQL()->Add("SELECT CODE, BRANCH, DESCRIPTION FROM BRANCHES");
  query->Open();
  auto* combo = new TwwDBLookupCombo(form.get());
  combo->SetParent(form.get());
  combo->SetBounds(10, 10, 300, 21);
  combo->SetLookupTable(query.get());
  combo->SetLookupField("CODE");
  combo->Selected()->Add("DESCRIPTION\t20\tDescription");
  // With this set empty, a query is not searched row by row, and typing must leave its cursor
  // alone.
  combo->SetSeqSearchOptions({});
  form->Show();
  combo->SetFocus();
  TestKit::ProcessMessages();
  combo->DropDown();
  ASSERT_TRUE(combo->DroppedDown());
  query->First();
  // Starts at the north office, while W fits only the last row, so any move of the cursor would
  // show.
  combo->SelectAll();
  TestKit::TypeText("W");
  combo->PerformSearch(nullptr);
  EXPECT_EQ(query->FieldByName("DESCRIPTION")->AsString(), "North office");

  combo->SetSeqSearchOptions({ssoEnabled});  // the same key now finds the row
  combo->SelectAll();
  TestKit::TypeText("W");
  combo->PerformSearch(nullptr);
  EXPECT_EQ(query->FieldByName("DESCRIPTION")->AsString(), "West office");
  combo->CloseUp(false);
  // The form outlives the local query, so the combo that lists it is removed first.
  delete combo;
}

TEST_F(LookupComboTest, EscapeAndARefusedNewEntryBringBackTheValueOfFocusEntry) {
  TwwDBLookupCombo* combo = NewCombo("CODE", "DESCRIPTION\t20\tDescription");
  combo->SetBounds(10, 10, 300, 21);
  form->Show();
  combo->SetFocus();
  TestKit::ProcessMessages();
  ASSERT_EQ(combo->Text(), "South office");

  combo->DropDown();
  combo->SelectAll();
  TestKit::TypeText("N");
  // The search has already moved the combo's value to B1, so Escape has something to take back.
  combo->PerformSearch(nullptr);
  ASSERT_EQ(combo->LookupValue(), "B1");
  TestKit::PressKey(VK_ESCAPE);
  EXPECT_FALSE(combo->DroppedDown());
  EXPECT_EQ(combo->Text(), "South office");
  EXPECT_EQ(combo->LookupValue(), "B2");
  EXPECT_FALSE(combo->Modified());
  EXPECT_EQ(Employee("CODE"), "B2");
  // The dataset may still be in edit state after Escape, but then it must hold no changed value.
  EXPECT_FALSE(combo->DataLink()->Editing() && employeesTable->Modified());

  // A text no row starts with, refused by OnNotInList.
  NewEntryRefuser refuser;
  combo->OnNotInList = TNotInListEvent(&refuser, &NewEntryRefuser::NotInList);
  combo->DropDown();
  combo->SelectAll();
  TestKit::TypeText("Q");
  combo->PerformSearch(nullptr);
  ASSERT_FALSE(combo->SearchFound());
  // Closing with true accepts the text. As the search found no row for Q, it is offered to
  // OnNotInList, and the refusal brings back the value from when the combo got the focus.
  combo->CloseUp(true);
  EXPECT_EQ(refuser.offered, std::vector<String>{"Q"});
  EXPECT_EQ(combo->Text(), "South office");
  EXPECT_EQ(combo->LookupValue(), "B2");
  EXPECT_EQ(Employee("CODE"), "B2");
}

TEST_F(LookupComboTest, ACharacterTheKeyFieldRefusesBeepsAndChangesNothing) {
  TableDefinition shifts;
  shifts.AddField("ID", ADS_INTEGER).AddField("NAME", ADS_STRING, 10);
  Create("SHIFTS", shifts);
  TableDefinition rota;
  rota.AddField("ID", ADS_INTEGER);
  Create("ROTA", rota);
  // Each table gets one record with ID 7, so the rota's record finds the shift. NAME is filled for
  // SHIFTS alone because ROTA has no such field.
  for (const char* table : {"SHIFTS", "ROTA"}) {
    ADSHANDLE raw = RawOpen(table);
    ASSERT_EQ(AdsAppendRecord(raw), AE_SUCCESS);
    Text(raw, "ID", "7");
    if (std::string(table) == "SHIFTS") Text(raw, "NAME", "Early");
    ASSERT_EQ(AdsWriteRecord(raw), AE_SUCCESS);
    AdsCloseTable(raw);
  }
  auto shiftTable = OpenTable<TwwTable>("SHIFTS", "Shifts");
  auto rotaTable = OpenTable<TTable>("ROTA", "Rota");
  TDataSource rotaSource;
  rotaSource.SetDataSet(rotaTable.get());
  auto* combo = new TwwDBLookupCombo(form.get());
  combo->SetParent(form.get());
  combo->SetBounds(10, 10, 300, 21);
  combo->SetLookupTable(shiftTable.get());
  // The key is an integer field and there are no Selected lines, so the text being edited is the
  // key itself and the field decides which characters it accepts.
  combo->SetLookupField("ID");
  combo->SetDataSource(&rotaSource);
  combo->SetDataField("ID");
  form->Show();
  combo->SetFocus();
  TestKit::ProcessMessages();
  ASSERT_EQ(combo->Text(), "7");
  // Places the caret behind the 7, so an accepted character is appended.
  combo->SetSelStart(1);

  // The beep count keeps adding up, so the checks compare with its value before typing.
  const Integer beeps = BeepCount();
  TestKit::TypeText("x");
  EXPECT_EQ(BeepCount(), beeps + 1);
  EXPECT_EQ(combo->Text(), "7");
  EXPECT_EQ(combo->LookupValue(), "7");
  TestKit::TypeText("1");  // a digit is taken
  EXPECT_EQ(BeepCount(), beeps + 1);
  EXPECT_EQ(combo->Text(), "71");
  // The combo refers to the local source and tables, and deleting it here ends that before they
  // are destroyed.
  delete combo;
}
