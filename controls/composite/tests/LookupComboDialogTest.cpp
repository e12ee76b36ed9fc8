// The lookup combo that opens the lookup dialog: EMP is the lookup table (CODE, NAME, DEPT as
// its three lookup fields) and PICK the record whose CODE, NAME and DEPT receive the choice.
#include "controls/composite/LookupComboDialog.h"
#include "controls/composite/tests/LookupSearchDialogFixture.h"
#include "platform/components/ComponentStreams.h"
#include "platform/data/StringFields.h"
#include "platform/gui/Form.h"
#include "platform/gui/Messages.h"

namespace {

using Texts = LookupTexts;

// The combo's close-up notices: the changed flag of each.
class ComboDlgCloseUps : public TComponent {
 public:
  ComboDlgCloseUps() : TComponent(nullptr) {}
  std::vector<bool> changed;
  std::vector<TDataSet*> fillTables;
  // Both lists grow together, so entry i of each describes the same close-up. The handler must
  // keep the event's signature, although the sender and the first dataset are not used.
  void CloseUp(TObject*, TDataSet*, TDataSet* FillTable, bool Modified) {
    changed.push_back(Modified);
    fillTables.push_back(FillTable);
  }
};

// The combo sits on a host form between two tables: table is the EMP lookup table the dialog moves
// through, record is the one-row PICK table that receives the choice. A choice changes only the
// record's edit buffer until Post, so tests check the combo's text, the record's state and the
// stored row separately.
class LookupComboDialogTest : public LookupSearchDialogs {
 protected:
  void SetUp() override {
    LookupSearchDialogs::SetUp();
    TableDefinition pick;
    pick.AddField("CODE", ADS_STRING, 8).AddField("NAME", ADS_STRING, 12).AddField("DEPT", ADS_STRING, 4);
    Create("PICK", pick);
    ADSHANDLE raw = RawOpen("PICK");
    ASSERT_EQ(AdsAppendRecord(raw), AE_SUCCESS);
    Text(raw, "CODE", "E02");
    Text(raw, "NAME", "BAKER");
    Text(raw, "DEPT", "D2");
    ASSERT_EQ(AdsWriteRecord(raw), AE_SUCCESS);
    AdsCloseTable(raw);
    table = OpenEmployees("BYCODE");
    record = std::make_unique<TwwTable>();
    record->SetDatabaseName(folder);
    record->SetTableName("PICK");
    record->Open();
    source = std::make_unique<TDataSource>();
    source->SetDataSet(record.get());
    host = std::make_unique<TForm>(nullptr);
    host->SetBounds(0, 0, 400, 200);
    combo = new TwwDBLookupComboDlg(host.get());
    combo->SetParent(host.get());
    combo->SetBounds(10, 10, 200, 24);
    combo->SetLookupTable(table.get());
    // CODE comes first as the key that pairs with the combo's data field; NAME and DEPT are the
    // further fields copied to the record's fields of the same names.
    combo->SetLookupField("CODE;NAME;DEPT");
    // The NAME line comes first, so the combo shows the name and not the key: a record holding E02
    // reads BAKER.
    combo->Selected()->Add("NAME\t12\tName");
    combo->Selected()->Add("CODE\t8\tCode");
    combo->SetDataSource(source.get());
    combo->SetDataField("CODE");
    combo->OnCloseUp = TNotifyCloseUpEvent(&closeUps, &ComboDlgCloseUps::CloseUp);
    combo->HandleNeeded();
  }
  void TearDown() override {
    // The host owns the combo, so this frees it while the source and both tables it refers to
    // still exist.
    host.reset();
    source.reset();
    record.reset();
    LookupSearchDialogs::TearDown();
  }
  // Opens the dialog through the combo; User acts on the form (Cancel unless it closed it).
  void DropDown(const std::function<void(TwwLookupDlg*)>& User) {
    RunShowing([&] { combo->DropDown(); }, User);
  }
  // The record as stored, read through a table of its own.
  Texts StoredPick() {
    // A second table sees only what was posted, whereas reading through record would also show
    // values still waiting in its edit buffer.
    TTable reader;
    reader.SetDatabaseName(folder);
    reader.SetTableName("PICK");
    reader.Open();
    return {reader.FieldByName("CODE")->AsString(), reader.FieldByName("NAME")->AsString(),
            reader.FieldByName("DEPT")->AsString()};
  }
  std::unique_ptr<TwwTable> record;
  std::unique_ptr<TDataSource> source;
  std::unique_ptr<TForm> host;
  TwwDBLookupComboDlg* combo = nullptr;
  ComboDlgCloseUps closeUps;
};

TEST_F(LookupComboDialogTest, AChosenRowWritesItsKeyAndTheOtherLookupFields) {
  EXPECT_EQ(combo->Text(), "BAKER");
  // Cancel: nothing changes.
  DropDown([&](TwwLookupDlg* form) {
    EXPECT_EQ(form->Caption(), "Lookup");
    EXPECT_EQ(form->Component, combo);
    EXPECT_EQ(table->FieldByName("CODE")->AsString(), "E02") << "the lookup table starts on the value";
    // Moving the lookup table is not a choice by itself: the form is left open, so Cancel ends it
    // and the record must stay on E02.
    table->Locate("CODE", Variant("E03"), {});
  });
  // The cancelled dialog did not even put the record into edit state.
  EXPECT_EQ(record->State(), dsBrowse);
  EXPECT_EQ(combo->Text(), "BAKER");

  DropDown([&](TwwLookupDlg* form) {
    table->Locate("CODE", Variant("E03"), {});
    form->OKBtn->Click();
  });
  EXPECT_EQ(combo->Text(), "JONES");
  // The confirmed choice is only in the edit buffer so far; without Post the stored row would
  // still be E02.
  record->Post();
  EXPECT_EQ(StoredPick(), (Texts{"E03", "JONES", "D1"}));
  // The first notice comes from the cancelled dialog and the second from the confirmed one, so
  // closing without a choice is reported too.
  EXPECT_EQ(closeUps.changed, (std::vector<bool>{false, true}));
  EXPECT_EQ(closeUps.fillTables, (std::vector<TDataSet*>{record.get(), record.get()}));
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(combo->CopiesExtraLinkFields());
}

TEST_F(LookupComboDialogTest, RefusalsShowNoForm) {
  auto closed = std::make_unique<TwwTable>();
  closed->SetDatabaseName(folder);
  closed->SetTableName("EMP");
  struct Case {
    const char* what;
    bool readOnly;
    TwwTable* lookupTable;
    Texts messages;
  };
  // Each case has a single reason to refuse. The read-only one has a usable lookup table and stays
  // silent, while a missing table and a closed one give the same message.
  const Case cases[] = {
      {"read-only", true, table.get(), {}},
      {"no lookup table", false, nullptr, {LookupComboMessages::NoLookupTable}},
      {"inactive lookup table", false, closed.get(), {LookupComboMessages::NoLookupTable}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    combo->SetLinkReadOnly(c.readOnly);
    combo->SetLookupTable(c.lookupTable);
    DropDown([](TwwLookupDlg*) {});
    EXPECT_EQ(messages, c.messages);
    EXPECT_TRUE(shownForms.empty());
    // A refused drop-down raises no close-up notice either, since nothing was opened.
    EXPECT_TRUE(closeUps.changed.empty());
  }
  EXPECT_EQ(StoredPick(), (Texts{"E02", "BAKER", "D2"}));
}

TEST_F(LookupComboDialogTest, TypedTextIsSearchedAndACancelInAListOnlyComboTakesItBack) {
  host->Show();
  struct Case {
    TwwDBLookupComboStyle style;
    bool confirm;
    const char* text;
  };
  // Both rounds search for the same letter and land on SMITH; they differ in the ending. The
  // list-only combo is cancelled and goes back to BAKER, the drop-down one is confirmed and keeps
  // SMITH.
  const Case cases[] = {{csDropDownList, false, "BAKER"}, {csDropDown, true, "SMITH"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style == csDropDownList ? "list only" : "drop-down");
    combo->SetStyle(c.style);
    combo->SetAutoDropDown(true);
    TestKit::Focus(host.get());
    TestKit::Focus(combo);
    // With everything selected, the typed letter replaces BAKER instead of being added to it.
    combo->SelectAll();
    table->SetIndexName("BYCODE");
    // Puts the lookup table back on BAKER's row, because the previous round's search left it on
    // SMITH and the check on onRecord would then prove nothing.
    table->Locate("CODE", Variant("E02"), {});
    String searched, onRecord;
    // The list of forms keeps growing over the rounds, so each round compares with its own
    // starting count.
    const size_t shownBefore = shownForms.size();
    // With AutoDropDown the first typed character opens the dialog, which searches for it.
    RunShowing([&] { TestKit::TypeText("S"); }, [&](TwwLookupDlg* form) {
      searched = form->wwIncrementalSearch1->Text();
      onRecord = table->FieldByName("NAME")->AsString();
      if (c.confirm) form->OKBtn->Click();
    });
    // Fatal, because without a form the user action never ran and the strings checked next would
    // be empty.
    ASSERT_EQ(shownForms.size(), shownBefore + 1) << "the dialog appeared";
    EXPECT_EQ(searched.substr(0, 1), "S");
    EXPECT_EQ(onRecord, "SMITH");
    EXPECT_EQ(combo->Text(), c.text);
  }
}

// PICK with an EMPNAME lookup field that finds the employee's name through CODE: the combo
// writes the record's link field, never the lookup field.
TEST_F(LookupComboDialogTest, ThroughALookupFieldTheChoiceWritesTheLinkField) {
  // A table of its own for the lookup field, so finding a name does not move the table that the
  // dialog browses.
  auto names = std::make_unique<TTable>();
  names->SetDatabaseName(folder);
  names->SetTableName("EMP");
  names->Open();
  auto linked = std::make_unique<TwwTable>();
  linked->SetDatabaseName(folder);
  linked->SetTableName("PICK");
  // Fields created before Open replace the ones the dataset would otherwise build itself, so every
  // column the test needs is listed here with its size from the table definition.
  for (const auto& [name, size] : {std::pair<const char*, Integer>{"CODE", 8}, {"NAME", 12}, {"DEPT", 4}}) {
    auto* field = new TStringField(linked.get());
    field->SetSize(size);
    field->SetFieldName(name);
    field->SetDataSet(linked.get());
  }
  auto* employeeName = new TStringField(linked.get());
  employeeName->SetSize(12);
  employeeName->SetFieldName("EMPNAME");
  // The field stores nothing itself: the record's CODE, E02, is looked up in EMP's CODE and the
  // NAME found there, BAKER, becomes its value.
  employeeName->SetFieldKind(fkLookup);
  employeeName->SetLookupDataSet(names.get());
  employeeName->SetKeyFields("CODE");
  employeeName->SetLookupKeyFields("CODE");
  employeeName->SetLookupResultField("NAME");
  employeeName->SetDataSet(linked.get());
  linked->Open();
  source->SetDataSet(linked.get());
  combo->SetDataField("EMPNAME");
  ASSERT_TRUE(combo->IsLookupFieldBound());
  EXPECT_EQ(combo->Text(), "BAKER");

  DropDown([&](TwwLookupDlg*) {
    EXPECT_EQ(table->FieldByName("CODE")->AsString(), "E02") << "the lookup table starts on the link's value";
    table->Locate("CODE", Variant("E05"), {});
  });
  DropDown([&](TwwLookupDlg* form) {
    table->Locate("CODE", Variant("E03"), {});
    form->OKBtn->Click();
  });
  // The choice changed CODE in the edit buffer; EMPNAME then follows from the new key and reads
  // JONES.
  ASSERT_EQ(linked->State(), dsEdit);
  linked->Post();
  EXPECT_EQ(linked->FieldByName("CODE")->AsString(), "E03");
  EXPECT_EQ(linked->FieldByName("EMPNAME")->AsString(), "JONES");
  EXPECT_EQ(closeUps.changed, (std::vector<bool>{false, true}));
  // The linked and names tables are local and die before TearDown, so the combo lets go of the
  // source and the source returns to the fixture's own record first.
  combo->SetDataSource(nullptr);
  source->SetDataSet(record.get());
}

TEST_F(LookupComboDialogTest, TheDialogSettingsStreamUnderTheDialogsNames) {
  combo->SetName("Combo1");
  combo->OnCloseUp = {};  // the recorder's handler is no published method
  // The combo's references to its lookup table and data source are written by component name, so
  // both need one.
  table->SetName("Employees");
  source->SetName("PickSource");
  combo->SetDialogCaption("Pick an employee");
  combo->SetMaxWidth(300);
  const String text = ComponentToText(combo);
  EXPECT_NE(text.find("Caption = 'Pick an employee'"), String::npos) << text;
  EXPECT_NE(text.find("MaxWidth = 300"), String::npos);
  EXPECT_NE(text.find("GridOptions = [dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, "
                      "dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete, dgPerfectRowFit]"),
            String::npos);
  EXPECT_EQ(text.find("ButtonStyle"), String::npos) << "the ellipsis is the default";
  // Only MaxWidth was set; MaxHeight still has its default and is left out of the text.
  EXPECT_EQ(text.find("MaxHeight"), String::npos);
  EXPECT_EQ(combo->Text(), "BAKER") << "the dialog's caption is not the combo's text";
}

}  // namespace
