// The lookup combo's value model and the lookup list over real tables: BRANCHES (CODE, BRANCH,
// DESCRIPTION) as the lookup table and EMPLOYEES (CODE, BRANCH) as the record.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "controls/composite/CompositeStartup.h"
#include "controls/composite/LookupCombo.h"
#include "controls/foundation/TableDataSet.h"
#include "platform/components/ComponentStreams.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/data/StringFields.h"
#include "platform/dbtables/tests/TableFixture.h"
#include "platform/gui/Application.h"
#include "platform/gui/Form.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/StringList.h"

namespace {

// The list with its protected hooks reachable.
class ProbedLookupList : public TwwDBLookupList {
  KOVAR_CLASS(ProbedLookupList, TwwDBLookupList)
 public:
  explicit ProbedLookupList(TComponent* AOwner) : TwwDBLookupList(AOwner) {}
  bool Highlighted(Integer DataRow) { return HighlightCell(0, DataRow, {}, {}); }
  using TwwDBLookupList::KeyDown;
};

// A field check that refuses every value written.
class RefusingCheck : public TObject {
  KOVAR_CLASS(RefusingCheck, TObject)
 public:
  RefusingCheck() = default;
  void Refuse(TField*) { throw EDatabaseError("refused"); }
};

class LookupComboTest : public TableFixture {
 protected:
  void SetUp() override {
    TableFixture::SetUp();
    EnsureGuiApplication();
    InitializeCompositeLibrary();
    TableDefinition branches;
    branches.AddField("CODE", ADS_STRING, 4)
        .AddField("BRANCH", ADS_STRING, 4)
        .AddField("DESCRIPTION", ADS_STRING, 20)
        .AddIndex("BYCODE", "CODE")
        .AddIndex("BYCODEBRANCH", "CODE;BRANCH");
    Create("BRANCHES", branches);
    Fill("BRANCHES", {{"B1", "N", "North office"}, {"B2", "S", "South office"}, {"B3", "E", "East office"},
                      {"B3", "W", "West office"}});
    TableDefinition employees;
    employees.AddField("CODE", ADS_STRING, 4).AddField("BRANCH", ADS_STRING, 4);
    Create("EMPLOYEES", employees);
    Fill("EMPLOYEES", {{"B2", "S"}, {"B3", "W"}});
    TableDefinition codesOnly;
    codesOnly.AddField("CODE", ADS_STRING, 4).AddField("NAME", ADS_STRING, 10);
    Create("CODESONLY", codesOnly);
    Fill("CODESONLY", {{"B2", "ANNA"}});

    lookup = OpenTable<TwwTable>("BRANCHES", "Branches");
    employeesTable = OpenTable<TTable>("EMPLOYEES", "Employees");
    source = std::make_unique<TDataSource>();
    source->SetDataSet(employeesTable.get());
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 500, 400);
    other = new TEdit(form.get());
    other->SetParent(form.get());
    other->SetBounds(10, 350, 100, 21);
  }
  void TearDown() override {
    form.reset();
    source.reset();
    employeesTable.reset();
    lookup.reset();
    TestKit::ProcessMessages();
    TableFixture::TearDown();
  }

  void Fill(const char* name, const std::vector<std::vector<const char*>>& rows) {
    ADSHANDLE raw = RawOpen(name);
    const char* fields[] = {"CODE", "BRANCH", "DESCRIPTION"};
    const char* codeName[] = {"CODE", "NAME"};
    for (const auto& row : rows) {
      ASSERT_EQ(AdsAppendRecord(raw), AE_SUCCESS);
      for (size_t i = 0; i < row.size(); ++i)
        Text(raw, std::string(name) == "CODESONLY" ? codeName[i] : fields[i], row[i]);
      ASSERT_EQ(AdsWriteRecord(raw), AE_SUCCESS);
    }
    AdsCloseTable(raw);
  }
  template <class T>
  std::unique_ptr<T> OpenTable(const char* name, const char* component) {
    auto table = std::make_unique<T>(nullptr);
    table->SetName(component);
    table->SetDatabaseName(folder);
    table->SetTableName(name);
    table->Open();
    return table;
  }

  TwwDBLookupCombo* NewCombo(const String& lookupField, const String& selected) {
    auto* combo = new TwwDBLookupCombo(form.get());
    combo->SetParent(form.get());
    combo->SetBounds(10, 10, 300, 140);
    combo->SetLookupTable(lookup.get());
    combo->SetLookupField(lookupField);
    if (!selected.empty()) combo->Selected()->Add(selected);
    combo->SetDataSource(source.get());
    combo->SetDataField("CODE");
    combo->HandleNeeded();
    return combo;
  }
  // Opens the drop-down grid inside the combo and clicks the lookup table's data row.
  void ChooseRow(TwwDBLookupCombo* combo, Integer dataRow) {
    TwwPopupGrid* grid = combo->Grid();
    grid->SetBounds(0, 0, 280, 130);
    grid->SetVisible(true);
    TestKit::ProcessMessages();
    const TRect cell = grid->CellRect(0, dataRow + grid->TitleOffset());
    TestKit::Click(grid, cell.Left + 5, (cell.Top + cell.Bottom) / 2);
    TestKit::ProcessMessages();
  }
  String Employee(const char* field) { return employeesTable->FieldByName(field)->AsString(); }

  std::unique_ptr<TwwTable> lookup;
  std::unique_ptr<TTable> employeesTable;
  std::unique_ptr<TDataSource> source;
  std::unique_ptr<TForm> form;
  TEdit* other = nullptr;
  std::vector<String> boxes;
  TModalResponderScope responder{[this](TModalRequest& request) {
    if (request.Kind == mkMessage) boxes.push_back(request.Text);
  }};
};

TEST_F(LookupComboTest, ShowsTheDescriptionOfTheRecordsCodeAndWritesTheChosenCode) {
  TwwDBLookupCombo* combo = NewCombo("CODE", "DESCRIPTION\t20\tDescription");
  EXPECT_EQ(combo->Text(), "South office");
  EXPECT_EQ(combo->LookupValue(), "B2");
  employeesTable->Next();
  EXPECT_EQ(combo->Text(), "East office");  // the first row with code B3
  employeesTable->First();

  ChooseRow(combo, 0);
  EXPECT_EQ(combo->Text(), "North office");
  EXPECT_EQ(employeesTable->State(), dsEdit);
  employeesTable->Post();
  employeesTable->Refresh();
  employeesTable->First();
  EXPECT_EQ(Employee("CODE"), "B1");
  EXPECT_EQ(combo->Text(), "North office");
}

TEST_F(LookupComboTest, WithoutSelectedLinesTheKeyIsShown) {
  TwwDBLookupCombo* combo = NewCombo("CODE", "");
  EXPECT_EQ(combo->Grid()->DisplayField(), combo->Grid()->KeyField());
  EXPECT_EQ(combo->Text(), "B2");
}

TEST_F(LookupComboTest, ASecondKeyIsCopiedIntoTheRecordFieldOfItsName) {
  TwwDBLookupCombo* combo = NewCombo("CODE;BRANCH", "DESCRIPTION\t20\tDescription");
  EXPECT_EQ(combo->Grid()->KeyCount(), 2);
  employeesTable->Next();  // B3 / W: the second key picks the west office, not the east one
  EXPECT_EQ(combo->Text(), "West office");
  employeesTable->First();

  ChooseRow(combo, 3);
  employeesTable->Post();
  employeesTable->Refresh();
  employeesTable->First();
  EXPECT_EQ(Employee("CODE"), "B3");
  EXPECT_EQ(Employee("BRANCH"), "W");
}

TEST_F(LookupComboTest, ARecordWithoutTheSecondKeyFieldKeepsItsOtherFields) {
  auto codes = OpenTable<TTable>("CODESONLY", "CodesOnly");
  source->SetDataSet(codes.get());
  TwwDBLookupCombo* combo = NewCombo("CODE;BRANCH", "DESCRIPTION\t20\tDescription");
  ChooseRow(combo, 2);
  codes->Post();
  codes->Refresh();
  codes->First();
  EXPECT_EQ(codes->FieldByName("CODE")->AsString(), "B3");
  EXPECT_EQ(codes->FieldByName("NAME")->AsString(), "ANNA");
  form.reset();
  source->SetDataSet(nullptr);
}

// EMPLOYEES with a BRANCHNAME field that finds the branch's description through CODE, as a
// lookup field of the class library or as a calculated field with lookup lines.
TEST_F(LookupComboTest, ThroughALookupFieldTheComboWritesTheRecordsLinkField) {
  for (TFieldKind kind : {fkLookup, fkCalculated}) {
    SCOPED_TRACE(kind == fkLookup ? "lookup field" : "calculated field");
    auto descriptions = OpenTable<TTable>("BRANCHES", "Descriptions");
    auto staff = std::make_unique<TwwTable>();
    staff->SetDatabaseName(folder);
    staff->SetTableName("EMPLOYEES");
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
    EXPECT_EQ(staff->FieldByName("BRANCH")->AsString(), "S");
    EXPECT_EQ(combo->Text(), "North office");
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
  employeesTable->Edit();
  combo->SelectAll();
  TestKit::PressKey(VK_DELETE);
  EXPECT_EQ(combo->Text(), "");
  employeesTable->Post();
  employeesTable->Refresh();
  employeesTable->First();
  EXPECT_EQ(Employee("CODE"), "");
  EXPECT_EQ(Employee("BRANCH"), "S");
}

TEST_F(LookupComboTest, ListOptionsBecomeGridOptions) {
  struct Case {
    TwwDBLookupListOptions options;
    TwwDBGridOptions expected;
    Integer titleOffset;
  };
  const Case cases[] = {
      {{}, {dgRowSelect}, 0},
      {{loTitles, loRowLines}, {dgRowSelect, dgTitles, dgRowLines}, 1},
      {{loColLines}, {dgRowSelect, dgColLines}, 0},
  };
  auto* list = new TwwDBLookupList(form.get());
  list->SetParent(form.get());
  list->HandleNeeded();  // the title offset follows the layout of a list that has a window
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
  list->Selected()->Add("DESCRIPTION\t5\tDescription");
  list->SetLookupTable(lookup.get());
  list->SetLookupField("CODE");
  list->HandleNeeded();
  list->SetVisible(true);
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
  list->SetDataField("CODE");
  list->HandleNeeded();
  TestKit::ProcessMessages();
  lookup->First();
  ASSERT_GE(list->DataLink()->RecordCount(), 4);
  EXPECT_EQ(list->LookupValue(), "B3");
  EXPECT_EQ(list->LookupValue2(), "W");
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
  list->SetLookupValue("ZZ");
  lookup->Last();
  ASSERT_EQ(list->ValueRow(), -1);
  Word key = VK_DOWN;
  list->KeyDown(key, {});
  EXPECT_EQ(key, 0);
  EXPECT_EQ(lookup->FieldByName("CODE")->AsString(), "B1");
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
  list->SetClientHeight(list->DefaultRowHeight() * 2 + 1);  // two rows of four
  TestKit::ProcessMessages();
  ASSERT_EQ(list->DataLink()->RecordCount(), 2);
  lookup->First();
  list->Perform(WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(lookup->FieldByName("DESCRIPTION")->AsString(), "East office");
  lookup->Last();
  list->Perform(WM_VSCROLL, SB_LINEUP, 0);  // rows: East, West
  EXPECT_EQ(lookup->FieldByName("DESCRIPTION")->AsString(), "South office");
}

TEST_F(LookupComboTest, FailuresAreReportedAndChangeNothing) {
  TwwDBLookupCombo* combo = NewCombo("CODE", "DESCRIPTION\t20\tDescription");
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
         delete list->LookupSource();
         list->SetLookupTable(lookup.get());
       },
       "", "Lookup Source is not created", [&] { return list->LookupTable() == nullptr; }},
  };
  for (const Case& c : cases) {
    boxes.clear();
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
    EXPECT_TRUE(c.unchanged()) << c.name;
  }
}

TEST_F(LookupComboTest, AValueIsRefusedOnceTheRecordsDataSetBecomesTheLookupTable) {
  TwwDBLookupCombo* combo = NewCombo("CODE", "DESCRIPTION\t20\tDescription");
  ASSERT_EQ(combo->LookupValue(), "B2");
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
  EXPECT_EQ(combo->LookupValue(), "B2");
  form.reset();
}

TEST_F(LookupComboTest, ADetailLookupTableOfAnotherKindIsWarnedAbout) {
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
  boxes.clear();
  employeesTable->Next();
  EXPECT_EQ(boxes, std::vector<String>{LookupErrors::DetailNeedsLibraryTable});
  form.reset();
}

TEST_F(LookupComboTest, AFailingWriteOnExitKeepsTheFocusAndRaisesAgain) {
  TwwDBLookupCombo* combo = NewCombo("CODE", "DESCRIPTION\t20\tDescription");
  form->Show();
  TestKit::Focus(combo);
  ChooseRow(combo, 0);
  combo->Grid()->SetVisible(false);
  RefusingCheck check;
  employeesTable->FieldByName("CODE")->OnValidate = TFieldNotifyEvent(&check, &RefusingCheck::Refuse);
  EXPECT_THROW(TestKit::Focus(other), EDatabaseError);
  TestKit::ProcessMessages();
  EXPECT_TRUE(combo->Focused());
  employeesTable->FieldByName("CODE")->OnValidate = nullptr;
  employeesTable->Cancel();
}

TEST_F(LookupComboTest, FreeingTheLookupTableLeavesTheComboWorking) {
  TwwDBLookupCombo* combo = NewCombo("CODE", "DESCRIPTION\t20\tDescription");
  ChooseRow(combo, 0);
  employeesTable->Cancel();
  lookup.reset();
  EXPECT_EQ(combo->LookupTable(), nullptr);
  EXPECT_EQ(combo->Grid()->KeyField(), nullptr);
  EXPECT_EQ(combo->Grid()->DisplayField(), nullptr);
  employeesTable->Next();
  combo->Grid()->Repaint();
  TestKit::ProcessMessages();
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
  EXPECT_NE(text.find("LookupField = 'CODE;BRANCH'"), String::npos) << text;
  EXPECT_EQ(text.find("TwwPopupGrid"), String::npos) << "the drop-down grid is the combo's own: " << text;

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
  Integer grids = 0;
  for (Integer i = 0; i < copy->ComponentCount(); ++i)
    if (dynamic_cast<TwwPopupGrid*>(copy->Components(i))) ++grids;
  EXPECT_EQ(grids, 1);
}

}  // namespace
