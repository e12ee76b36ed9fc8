// The lookup combo's search engines and closing over real tables (LookupComboFixture.h): the
// dBASE expression-index search, the record-by-record search as the library's locate setting
// asks for each kind of dataset, the lookup table's cursor refreshed after a close-up that
// changed the record, and no close-up notice from the record's own write.
#include "controls/composite/tests/LookupComboFixture.h"
#include "controls/foundation/FilterDataSets.h"
#include "controls/foundation/Intl.h"

namespace {

// Keeps the Modified flag of each close-up notice of the combo it is attached to.
class LookupCloseUpLog : public TObject {
  KOVAR_CLASS(LookupCloseUpLog, TObject)
 public:
  LookupCloseUpLog() = default;
  void Attach(TwwDBLookupCombo* Combo) { Combo->OnCloseUp = TNotifyCloseUpEvent(this, &LookupCloseUpLog::ClosedUp); }
  void ClosedUp(TObject*, TDataSet*, TDataSet*, bool Modified) { modified.push_back(Modified); }
  std::vector<bool> modified;
};

// The library's locate setting for the length of a scope.
struct LocateSettingScope {
  explicit LocateSettingScope(bool Value) : saved(GlobalIntl->UseLocateMethodForSearch()) {
    GlobalIntl->SetUseLocateMethodForSearch(Value);
  }
  ~LocateSettingScope() { GlobalIntl->SetUseLocateMethodForSearch(saved); }
  bool saved;
};

TEST_F(LookupComboTest, WritingTheRecordWithTheGridClosedSendsNoCloseUpNotice) {
  TwwDBLookupCombo* combo = ShownDescriptionCombo();
  LookupCloseUpLog log;
  log.Attach(combo);
  combo->SelectAll();
  TestKit::TypeText("Nowhere");
  ASSERT_FALSE(combo->DroppedDown());
  ASSERT_TRUE(combo->DataLink()->Editing());
  employeesTable->Post();  // the record's write closes the closed combo up
  TestKit::Focus(other);
  EXPECT_TRUE(log.modified.empty());

  TestKit::Focus(combo);
  combo->DropDown();
  combo->CloseUp(false);
  EXPECT_EQ(log.modified, std::vector<bool>{false}) << "an open grid that closes tells";
}

// Whether the library table was being positioned by the library each time its data changed.
struct PositioningProbe : TObject {
  explicit PositioningProbe(TwwTable* Table) : table(Table) {}
  void DataChanged(TObject*, TField*) { counts.push_back(table->PositioningCount()); }
  TwwTable* table;
  std::vector<Integer> counts;
};

TEST_F(LookupComboTest, AChangeOfTheRecordRereadsTheLookupTableWhileItIsPositioned) {
  TwwDBLookupCombo* combo = ShownDescriptionCombo();
  PositioningProbe probe(lookup.get());
  TDataSource lookupSource;
  lookupSource.SetDataSet(lookup.get());
  lookupSource.OnDataChange = TDataChangeEvent(&probe, &PositioningProbe::DataChanged);
  combo->DropDown();
  combo->SelectAll();
  TestKit::TypeText("N");
  combo->PerformSearch(nullptr);
  ASSERT_EQ(combo->LookupValue(), "B1");
  probe.counts.clear();
  combo->CloseUp(true);
  EXPECT_EQ(Employee("CODE"), "B1");
  ASSERT_FALSE(probe.counts.empty()) << "the lookup table was not read again";
  for (Integer count : probe.counts) EXPECT_GT(count, 0);

  // Nothing changed: the lookup table is left alone.
  combo->DropDown();
  probe.counts.clear();
  combo->CloseUp(true);
  EXPECT_TRUE(probe.counts.empty());
}

// STAFF as a dBASE table: its index of NAME and CITY (without case) and of ID and NAME are
// expression indexes there, which a search positions on by writing SearchField into the key.
TEST_F(LookupComboTest, OnADBaseExpressionIndexTheSearchFieldGoesToTheNearestKey) {
  TableDefinition staff;
  staff.AddField("ID", ADS_INTEGER)
      .AddField("NAME", ADS_STRING, 12)
      .AddField("CITY", ADS_STRING, 10)
      .AddIndex("BYNAMECITY", "NAME;CITY", false, false, true)
      .AddIndex("BYIDNAME", "ID;NAME");
  Create("STAFF", staff);
  ADSHANDLE raw = RawOpen("STAFF");
  const std::vector<std::vector<const char*>> rows = {
      {"1", "Barnes", "Leeds"}, {"2", "Adams", "York"}, {"3", "Baker", "Hull"}, {"4", "Clark", "Bath"}};
  for (const auto& row : rows) {
    ASSERT_EQ(AdsAppendRecord(raw), AE_SUCCESS);
    Text(raw, "ID", row[0]);
    Text(raw, "NAME", row[1]);
    Text(raw, "CITY", row[2]);
    ASSERT_EQ(AdsWriteRecord(raw), AE_SUCCESS);
  }
  AdsCloseTable(raw);

  auto staffTable = [&](const char* tableName, const char* index) {
    auto table = std::make_unique<TwwTable>(nullptr);
    table->SetName("Staff");
    table->SetDatabaseName(folder);
    table->SetTableName(tableName);
    table->SetIndexName(index);
    table->Open();
    return table;
  };
  auto staffCombo = [&](TwwTable* table, const char* searchField) {
    auto* combo = new TwwDBLookupCombo(form.get());
    combo->SetParent(form.get());
    combo->SetBounds(10, 10, 300, 21);
    combo->SetLookupTable(table);
    combo->SetLookupField("ID");
    combo->Selected()->Add("NAME\t12\tName");
    combo->SetSearchField(searchField);
    return combo;
  };
  struct Case {
    const char* index;
    const char* searchField;
    const char* typed;
    bool found;
    const char* name;  // the row reached
    const char* value;
  };
  const Case cases[] = {
      {"BYNAMECITY", "NAME", "ba", true, "Baker", "3"},
      {"BYNAMECITY", "NAME", "BAR", true, "Barnes", "1"},
      {"BYNAMECITY", "NAME", "bz", false, "Clark", "4"},
      {"BYIDNAME", "ID", "2", true, "Adams", "2"},
      // A text the integer key cannot hold: no search at all.
      {"BYIDNAME", "ID", "2x", true, "Clark", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(String(c.index) + " " + c.typed);
    auto table = staffTable("STAFF.DBF", c.index);
    TwwDBLookupCombo* combo = staffCombo(table.get(), c.searchField);
    form->Show();
    TestKit::Focus(combo);
    combo->DropDown();
    ASSERT_TRUE(combo->DroppedDown());
    EXPECT_EQ(table->IndexName(), c.index) << "the combo kept the expression index";
    EXPECT_EQ(combo->ExpressionIndexSearchField(), table->FieldByName(c.searchField));
    EXPECT_FALSE(combo->UseSequentialSearch());
    table->Last();
    combo->SelectAll();
    TestKit::TypeText(c.typed);
    combo->PerformSearch(nullptr);
    EXPECT_EQ(combo->SearchFound(), c.found);
    EXPECT_EQ(table->FieldByName("NAME")->AsString(), c.name);
    EXPECT_EQ(combo->LookupValue(), c.value);
    EXPECT_EQ(table->State(), dsBrowse);
    combo->CloseUp(false);
    delete combo;
  }

  // Without SearchField, or as a table of another kind, the same index is no expression index.
  auto table = staffTable("STAFF.DBF", "BYNAMECITY");
  TwwDBLookupCombo* combo = staffCombo(table.get(), "");
  EXPECT_EQ(combo->ExpressionIndexSearchField(), nullptr);
  EXPECT_TRUE(combo->UseSequentialSearch());
  combo->SetSearchField("NAME");
  EXPECT_FALSE(combo->UseSequentialSearch());
  table->Close();
  table->SetTableName("STAFF");
  table->Open();
  EXPECT_EQ(combo->ExpressionIndexSearchField(), nullptr);
  EXPECT_FALSE(combo->UseSequentialSearch()) << "an index with fields";
  delete combo;
}

// What the cursor was each time a dataset scrolled, and a calculated copy of its description.
struct LookupSearchObserver : TObject {
  void Scrolled(TDataSet*) { cursors.push_back(Screen->Cursor()); }
  void Calculate(TDataSet* DataSet) {
    DataSet->FieldByName("SHOWN")->SetAsString(DataSet->FieldByName("DESCRIPTION")->AsString());
  }
  std::vector<TCursor> cursors;
};

// BRANCHES as every kind of lookup dataset, searched record by record from its last row (West
// office) with the library's locate setting on or off: the kinds differ in how they treat case.
TEST_F(LookupComboTest, TheRecordSearchFollowsTheLocateSettingByKindOfDataSet) {
  enum Kind { LibraryTable, PlainTable, PlainQuery, LibraryQuery, LiveQuery, LiveDetailQuery, Calculated };
  const char* kindNames[] = {"library table", "table", "query", "library query", "live query", "live detail query",
                             "calculated field"};
  LookupSearchObserver observer;
  auto query = [&](Kind kind) -> std::unique_ptr<TDataSet> {
    std::unique_ptr<TQuery> q = kind == PlainQuery ? std::make_unique<TQuery>(nullptr) : std::make_unique<TwwQuery>(nullptr);
    q->SetDatabaseName(folder);
    q->SQL()->Add("SELECT CODE, BRANCH, DESCRIPTION FROM BRANCHES");
    q->SetRequestLive(kind == LiveQuery || kind == LiveDetailQuery);
    if (kind == LiveDetailQuery) q->SetDataSource(source.get());
    if (kind == Calculated) {
      for (const char* name : {"CODE", "BRANCH", "DESCRIPTION", "SHOWN"}) {
        auto* field = new TStringField(q.get());
        field->SetFieldName(name);
        field->SetSize(name == String("CODE") || name == String("BRANCH") ? 4 : 20);
        if (name == String("SHOWN")) field->SetFieldKind(fkCalculated);
        field->SetDataSet(q.get());
      }
      q->OnCalcFields = TDataSetNotifyEvent(&observer, &LookupSearchObserver::Calculate);
    }
    q->Open();
    return q;
  };
  std::vector<std::unique_ptr<TDataSet>> dataSets;
  dataSets.push_back(OpenTable<TwwTable>("BRANCHES", "Library"));
  dataSets.push_back(OpenTable<TTable>("BRANCHES", "Plain"));
  for (Kind kind : {PlainQuery, LibraryQuery, LiveQuery, LiveDetailQuery, Calculated}) dataSets.push_back(query(kind));
  ASSERT_TRUE(dataSets[LiveQuery]->CanModify());
  ASSERT_FALSE(dataSets[LibraryQuery]->CanModify());
  auto* combo = new TwwDBLookupCombo(form.get());
  combo->SetParent(form.get());

  struct Case {
    Kind kind;
    bool locate;
    const char* value;
    bool caseSensitive, partial;
    bool found;
  };
  const Case cases[] = {
      // A library query: a prefix in any case, a whole value only in its own case.
      {LibraryQuery, true, "nor", true, true, true},
      {LibraryQuery, true, "north office", false, false, false},
      {LibraryQuery, false, "nor", true, true, false},
      {LibraryQuery, false, "north office", false, false, true},
      // A live query without an index, with or without a master: case as asked.
      {LiveQuery, true, "nor", true, true, false},
      {LiveQuery, true, "nor", false, true, true},
      {LiveDetailQuery, true, "nor", true, true, false},
      {LiveDetailQuery, true, "NORTH OFFICE", false, false, true},
      // Any other dataset: case as asked.
      {PlainQuery, true, "nor", true, true, false},
      {PlainQuery, true, "nor", false, true, true},
      {PlainTable, true, "north office", false, false, true},
      {PlainTable, true, "north office", true, false, false},
      // A calculated field: any case.
      {Calculated, true, "nor", true, true, true},
      {Calculated, false, "nor", true, true, false},
      // A library table is scanned whatever the setting.
      {LibraryTable, true, "nor", true, true, false},
      {LibraryTable, true, "nor", false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kindNames[c.kind] + String(c.locate ? " locate " : " scan ") + c.value +
                 (c.caseSensitive ? " case-sensitive" : "") + (c.partial ? " partial" : ""));
    LocateSettingScope setting(c.locate);
    TDataSet* table = dataSets[static_cast<size_t>(c.kind)].get();
    combo->SetLookupTable(table);
    table->Last();
    table->AfterScroll = TDataSetNotifyEvent(&observer, &LookupSearchObserver::Scrolled);
    observer.cursors.clear();
    const char* field = c.kind == Calculated ? "SHOWN" : "DESCRIPTION";
    EXPECT_EQ(combo->SeqSearchLookupValue(c.value, field, c.caseSensitive, c.partial), c.found);
    table->AfterScroll = nullptr;
    EXPECT_EQ(table->FieldByName("DESCRIPTION")->AsString(), c.found ? "North office" : "West office");
    // Locate runs under the hourglass, and so does all of a live query's search.
    const bool hourGlass = c.locate && c.kind != Calculated && c.kind != LibraryTable;
    if (c.found) {
      EXPECT_EQ(observer.cursors, std::vector<TCursor>{hourGlass ? crHourGlass : crDefault});
    }
    EXPECT_EQ(Screen->Cursor(), crDefault);
  }
  delete combo;
}

// A lookup dataset that is no indexed library table is searched record by record; with two key
// fields the list still finds the row both keys name.
TEST_F(LookupComboTest, TwoKeysFindTheirRowInAnyLookupDataSet) {
  auto plain = OpenTable<TTable>("BRANCHES", "Plain");
  auto query = std::make_unique<TQuery>(nullptr);
  query->SetDatabaseName(folder);
  query->SQL()->Add("SELECT CODE, BRANCH, DESCRIPTION FROM BRANCHES");
  query->Open();
  for (TDataSet* table : {static_cast<TDataSet*>(plain.get()), static_cast<TDataSet*>(query.get())}) {
    SCOPED_TRACE(table->ClassName());
    employeesTable->First();
    auto* combo = new TwwDBLookupCombo(form.get());
    combo->SetParent(form.get());
    combo->SetBounds(10, 10, 300, 21);
    combo->SetLookupTable(table);
    combo->SetLookupField("CODE;BRANCH");
    combo->Selected()->Add("DESCRIPTION\t20\tDescription");
    combo->SetDataSource(source.get());
    combo->SetDataField("CODE");
    combo->HandleNeeded();
    EXPECT_TRUE(combo->UseSequentialSearch());
    EXPECT_EQ(combo->Text(), "South office");
    employeesTable->Next();  // B3 / W
    EXPECT_EQ(combo->Text(), "West office");
    delete combo;
  }
}

// A description typed or pasted into the closed combo and left is searched then: one that is
// found becomes the record's code, one that is not gives way to the code's own description.
TEST_F(LookupComboTest, ATextLeftInTheClosedComboSetsTheKeyOrGivesWayToIt) {
  struct Case {
    const char* typed;
    const char* shown;
    const char* code;
  };
  const Case cases[] = {{"East office", "East office", "B3"}, {"Nowhere", "East office", "B3"},
                        {"North office", "North office", "B1"}};
  TwwDBLookupCombo* combo = ShownDescriptionCombo();
  ASSERT_EQ(combo->Text(), "South office");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TestKit::Focus(combo);
    combo->SelectAll();
    TestKit::TypeText(c.typed);
    ASSERT_FALSE(combo->DroppedDown());
    TestKit::Focus(other);
    EXPECT_EQ(combo->Text(), c.shown);
    EXPECT_EQ(combo->LookupValue(), c.code);
    EXPECT_EQ(Employee("CODE"), c.code);
    employeesTable->Post();
    auto reader = OpenTable<TTable>("EMPLOYEES", "Reader");
    EXPECT_EQ(reader->FieldByName("CODE")->AsString(), c.code) << "stored";
  }
}

// On an index of CODE and BRANCH searched by BRANCH, the closed combo looks for the typed
// branch among the rows of the current row's code.
TEST_F(LookupComboTest, TheClosedSearchOnASecondIndexFieldKeepsTheCurrentRowsFirstField) {
  TwwDBLookupCombo* combo = ShownDescriptionCombo();
  employeesTable->Next();  // code B3, whose first row is East office
  ASSERT_EQ(combo->Text(), "East office");
  combo->SetOrderByDisplay(false);
  lookup->SetIndexName("BYCODEBRANCH");
  combo->SetSearchField("BRANCH");
  ASSERT_EQ(combo->SearchFieldIndexPosition(), 1);
  ASSERT_EQ(lookup->FieldByName("CODE")->AsString(), "B3");
  struct Case {
    const char* typed;
    bool found;
    const char* description;
  };
  // N is a branch too, but of B1.
  const Case cases[] = {{"E", true, "East office"}, {"N", false, nullptr}, {"W", true, "West office"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    combo->SelectAll();
    TestKit::TypeText(c.typed);
    combo->PerformSearch(nullptr);
    EXPECT_EQ(combo->SearchFound(), c.found);
    if (c.found) {
      EXPECT_EQ(lookup->FieldByName("DESCRIPTION")->AsString(), c.description);
    }
    EXPECT_EQ(lookup->FieldByName("CODE")->AsString(), "B3");
  }
}

// FindLookupValue: the current row answers at once; a field that keys the index goes to the
// nearest key, found only for the whole value unless by prefix; on a detail table the key
// after the master fields, any other field located within the master's rows.
TEST_F(LookupComboTest, FindLookupValueUsesTheCurrentRowTheIndexOrTheDetailRows) {
  TwwDBLookupCombo* combo = ShownDescriptionCombo();
  lookup->SetIndexName("BYDESCRIPTION");
  combo->SetSearchField("DESCRIPTION");
  ASSERT_EQ(lookup->FieldByName("CODE")->AsString(), "B2");
  EXPECT_TRUE(combo->FindLookupValue("b2", "CODE", false)) << "the current row";
  EXPECT_EQ(lookup->FieldByName("CODE")->AsString(), "B2");
  EXPECT_FALSE(combo->FindLookupValue("East", "DESCRIPTION", false)) << "a prefix is not the value";
  EXPECT_TRUE(combo->FindLookupValue("East", "DESCRIPTION", true));
  EXPECT_EQ(lookup->FieldByName("DESCRIPTION")->AsString(), "East office");
  EXPECT_TRUE(combo->FindLookupValue("North office", "DESCRIPTION", false));
  EXPECT_EQ(lookup->FieldByName("CODE")->AsString(), "B1");

  // BRANCHES as the detail of the employee's code.
  auto detail = std::make_unique<TwwTable>(nullptr);
  detail->SetName("Detail");
  detail->SetDatabaseName(folder);
  detail->SetTableName("BRANCHES");
  detail->SetIndexName("BYCODEBRANCH");
  detail->SetMasterSource(source.get());
  detail->SetMasterFields("CODE");
  detail->Open();
  combo->SetLookupTable(detail.get());
  employeesTable->Last();  // B3 / W
  ASSERT_TRUE(combo->IsDetailLookupTable());
  EXPECT_TRUE(combo->FindLookupValue("W", "BRANCH", false));
  EXPECT_EQ(detail->FieldByName("DESCRIPTION")->AsString(), "West office");
  EXPECT_FALSE(combo->FindLookupValue("N", "BRANCH", false)) << "B1's branch is not among B3's";
  EXPECT_TRUE(combo->FindLookupValue("East office", "DESCRIPTION", false));
  EXPECT_EQ(detail->FieldByName("BRANCH")->AsString(), "E");
  EXPECT_FALSE(combo->FindLookupValue("North office", "DESCRIPTION", false));
  combo->SetLookupTable(nullptr);
}

}  // namespace
