// The lookup combo's test fixture over real tables: BRANCHES (CODE, BRANCH, DESCRIPTION; by code
// and by description) as the lookup table and EMPLOYEES (CODE, BRANCH) as the record, a shown
// form with a second edit, and the warning boxes answered and kept.
#pragma once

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
#include "platform/dbtables/Query.h"
#include "platform/gui/Application.h"
#include "platform/gui/Form.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/Screen.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/StringList.h"

// An OnNotInList handler that refuses every new entry and keeps what it was offered.
class NewEntryRefuser : public TObject {
  KOVAR_CLASS(NewEntryRefuser, TObject)
 public:
  NewEntryRefuser() = default;
  void NotInList(TObject*, TDataSet*, String NewValue, bool& Accept) {
    // Accept is the answer handed back to the combo by reference; the text is kept first so a test
    // can check what was offered.
    offered.push_back(NewValue);
    Accept = false;
  }
  std::vector<String> offered;
};

// Tests build a combo with NewCombo or ShownDescriptionCombo, act on it, and read the result with
// Employee. The combo finds its rows in lookup and writes the chosen code through source into
// employeesTable, whose first row holds B2.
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
        .AddIndex("BYCODEBRANCH", "CODE;BRANCH")
        .AddIndex("BYDESCRIPTION", "DESCRIPTION");
    Create("BRANCHES", branches);
    // Code B3 is there twice, so the code alone finds only the first of them, East office; it
    // takes CODE and BRANCH together, B3 and W, to reach West office.
    Fill("BRANCHES", {{"B1", "N", "North office"}, {"B2", "S", "South office"}, {"B3", "E", "East office"},
                      {"B3", "W", "West office"}});
    TableDefinition employees;
    employees.AddField("CODE", ADS_STRING, 4).AddField("BRANCH", ADS_STRING, 4);
    Create("EMPLOYEES", employees);
    Fill("EMPLOYEES", {{"B2", "S"}, {"B3", "W"}});
    // A record table with no BRANCH field, so only the code can link it to a branch.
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
    // The form goes first because it owns the combos and the edit, which still refer to the source
    // and the tables.
    form.reset();
    source.reset();
    employeesTable.reset();
    lookup.reset();
    TestKit::ProcessMessages();
    TableFixture::TearDown();
  }

  // Puts each row's values into the table's fields by position, so a row may be shorter than the
  // name list but not longer: at most three values, or two for CODESONLY.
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
    // Created without an owner, so the returned pointer alone decides when the table is freed.
    auto table = std::make_unique<T>(nullptr);
    table->SetName(component);
    table->SetDatabaseName(folder);
    table->SetTableName(name);
    table->Open();
    return table;
  }

  // The form owns the combo, so callers need not free it. An empty selected adds no display line.
  // The data field is always CODE, whatever lookupField names.
  TwwDBLookupCombo* NewCombo(const String& lookupField, const String& selected) {
    auto* combo = new TwwDBLookupCombo(form.get());
    combo->SetParent(form.get());
    combo->SetBounds(10, 10, 300, 140);
    combo->SetLookupTable(lookup.get());
    combo->SetLookupField(lookupField);
    if (!selected.empty()) combo->Selected()->Add(selected);
    combo->SetDataSource(source.get());
    combo->SetDataField("CODE");
    // Creates the window at once, so the combo can be used before the form is shown.
    combo->HandleNeeded();
    return combo;
  }
  // A one-line combo showing the branch's description, on the shown form, focused.
  TwwDBLookupCombo* ShownDescriptionCombo(TwwDBLookupComboStyle style = csDropDown) {
    // The key and the shown text differ here: a record with B2 reads "South office".
    TwwDBLookupCombo* combo = NewCombo("CODE", "DESCRIPTION\t20\tDescription");
    combo->SetBounds(10, 10, 300, 21);
    combo->SetStyle(style);
    // Shown before the focus is set, as a control on a hidden form cannot take it.
    form->Show();
    TestKit::Focus(combo);
    return combo;
  }
  // Opens the drop-down grid inside the combo and clicks the lookup table's data row.
  void ChooseRow(TwwDBLookupCombo* combo, Integer dataRow) {
    TwwPopupGrid* grid = combo->Grid();
    grid->SetBounds(0, 0, 280, 130);
    grid->SetVisible(true);
    // Lets the new size and visibility take effect before the cell is measured; the click goes 5
    // pixels in from its left edge and halfway down.
    TestKit::ProcessMessages();
    const TRect cell = grid->CellRect(0, dataRow + grid->TitleOffset());
    TestKit::Click(grid, cell.Left + 5, (cell.Top + cell.Bottom) / 2);
    TestKit::ProcessMessages();
  }
  // Reads the current record as the table holds it, including a choice that has not been posted.
  String Employee(const char* field) { return employeesTable->FieldByName(field)->AsString(); }

  std::unique_ptr<TwwTable> lookup;
  std::unique_ptr<TTable> employeesTable;
  std::unique_ptr<TDataSource> source;
  std::unique_ptr<TForm> form;
  TEdit* other = nullptr;
  std::vector<String> boxes;
  // Declared after boxes, so the list exists before the responder can write to it and is destroyed
  // after it. Only message boxes are kept; other modal requests leave no entry.
  TModalResponderScope responder{[this](TModalRequest& request) {
    if (request.Kind == mkMessage) boxes.push_back(request.Text);
  }};
};

