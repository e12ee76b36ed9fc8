// The library's table dataset over real tables in a temporary folder: its condition lines, the
// query it can open instead of a table, the key searches, index selection and the pictures a
// table defines. Warnings are answered through the modal responder and checked by text.
#include <gtest/gtest.h>

#include <memory>

#include "controls/foundation/DBEdit.h"
#include "controls/foundation/Intl.h"
#include "controls/foundation/KeySearch.h"
#include "controls/foundation/PictureMaskLines.h"
#include "controls/foundation/SelectedLines.h"
#include "controls/foundation/TableDataSet.h"
#include "controls/foundation/tests/DataSetEventCounter.h"
#include "platform/components/ClassRegistry.h"
#include "platform/components/ComponentStreams.h"
#include "platform/data/DataSource.h"
#include "platform/data/Params.h"
#include "platform/dbtables/CursorCalls.h"
#include "platform/dbtables/Database.h"
#include "platform/dbtables/tests/TableFixture.h"
#include "platform/gui/Application.h"
#include "platform/gui/Form.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/StringList.h"

namespace {

using Texts = std::vector<String>;

// Accepts a record when its AMOUNT is strictly greater than Above. The limit is read on each call,
// so a test can change it between two uses of the same handler.
struct AmountFilter : TObject {
  Integer Above = 0;
  void OnFilter(TwwTable* table, bool& accept) { accept = table->GetFilterFieldValue("AMOUNT")->AsInteger() > Above; }
};

// Tests pass the result's get() straight to a setter, and the temporary list dies at the end of
// that statement. This works only with setters that take the lines during the call.
std::unique_ptr<TStringList> Lines(std::initializer_list<const char*> lines) {
  auto list = std::make_unique<TStringList>();
  for (const char* line : lines) list->Add(line);
  return list;
}

class TableDataSet : public TableFixture {
 protected:
  void SetUp() override {
    TableFixture::SetUp();
    CreateEmployees();
  }
  // An empty database argument stands for the fixture's folder. The table comes back closed and
  // named T1, a name the expected warning texts contain; tests with several tables rename the
  // later ones.
  std::unique_ptr<TwwTable> WwTable(const char* name, const String& database = String()) {
    auto table = std::make_unique<TwwTable>();
    table->SetName("T1");
    table->SetDatabaseName(database.empty() ? folder : database);
    table->SetTableName(name);
    return table;
  }
  // A database whose driver is not the local one, over the same folder.
  std::unique_ptr<TDatabase> SqlDatabase() {
    // Tables reach this database by its name alone, so a test has to hold the returned object for
    // as long as it uses a table opened on SQLDB.
    auto database = std::make_unique<TDatabase>();
    database->SetDatabaseName("SQLDB");
    database->SetDriverName("NETSQL");
    database->Params()->Add("PATH=" + folder);
    return database;
  }
  // SRCH: ID, NAME (10), DEPT, with case-sensitive, case-insensitive, descending and two-field
  // indexes.
  void CreateSearchTable() {
    TableDefinition d;
    // After an index's field list, the second flag makes the order descending and the third
    // ignores case: BYNAMEDESC sets the one, BYNAMEI the other.
    d.AddField("ID", ADS_INTEGER)
        .AddField("NAME", ADS_STRING, 10)
        .AddField("DEPT", ADS_STRING, 4)
        .AddIndex("BYID", "ID", true)
        .AddIndex("BYNAME", "NAME")
        .AddIndex("BYNAMEI", "NAME", false, false, true)
        .AddIndex("BYNAMEDESC", "NAME", false, true)
        .AddIndex("BYDEPTNAME", "DEPT;NAME");
    Create("SRCH", d);
    ADSHANDLE raw = RawOpen("SRCH");
    // BROWN comes last on purpose of order: record order and name order differ, so a walk shows
    // which one is in force. D1 holds ABBOT, SMITH and BROWN; D2 holds ABEL, BAKER and ZED.
    const std::vector<std::pair<const char*, const char*>> rows = {
        {"ABBOT", "D1"}, {"ABEL", "D2"}, {"BAKER", "D2"}, {"SMITH", "D1"}, {"ZED", "D2"}, {"BROWN", "D1"}};
    int id = 0;
    for (const auto& [name, dept] : rows) {
      ASSERT_EQ(AdsAppendRecord(raw), AE_SUCCESS);
      // Counting starts at 1, so SMITH in the fourth row gets ID 4, the value the key search test
      // looks for.
      Raw(raw, "ID", detail::Le32(++id));
      Text(raw, "NAME", name);
      Text(raw, "DEPT", dept);
      ASSERT_EQ(AdsWriteRecord(raw), AE_SUCCESS);
    }
    AdsCloseTable(raw);
  }
  Texts shown;
  // Declared after shown, so it is destroyed before the vector its callback writes to. Texts pile
  // up over a whole test; a test that checks several steps clears shown or allows for the earlier
  // ones.
  TModalResponderScope responder{[this](TModalRequest& request) { shown.push_back(request.Text); }};
};

TEST_F(TableDataSet, FilterLinesJoinWithAndSkippingBlankOnes) {
  struct Case {
    std::initializer_list<const char*> lines;
    const char* text;
  };
  // The first line that is not blank stands bare and the later ones are put in brackets. In the
  // third case "x \t" loses its trailing blanks and " \t" drops out, leaving "x AND (y)"; in the
  // fourth, "y" becomes the first line and gets no brackets.
  const Case cases[] = {
      {{"x", "", "z"}, "x AND (z)"},
      {{"x", "y", "z"}, "x AND (y) AND (z)"},
      {{"x \t", " \t", "y"}, "x AND (y)"},
      {{"", "y"}, "y"},
      {{}, ""},
  };
  // The table is not opened: the text comes from the lines alone, and each assignment replaces the
  // lines of the case before.
  TwwTable table;
  for (const Case& c : cases) {
    table.SetwwFilter(Lines(c.lines).get());
    EXPECT_EQ(table.WwFilterText(), c.text);
  }
}

TEST_F(TableDataSet, FilterLinesFilterTheTableAndABadTextWarnsAndLeavesItOpenUnfiltered) {
  auto table = WwTable("EMP");
  // The lines alone decide this answer here: it turns from true to false while the table is still
  // closed.
  EXPECT_TRUE(table->IsSequenced());
  table->SetwwFilter(Lines({"DEPT = \"D1\"", "AMOUNT > 20"}).get());
  EXPECT_FALSE(table->IsSequenced());
  table->Open();
  // DEPT D1 holds E01, E03 and E05; the amount condition drops E01, which shows that both lines
  // are applied.
  EXPECT_EQ(WalkAll(*table), (Codes{"E03", "E05"}));

  // A text that does not parse, on the open table.
  table->SetwwFilter(Lines({"AMOUNT > 20 AND"}).get());
  EXPECT_EQ(shown, Texts{TableWarnings::FailToSetFilter});
  EXPECT_TRUE(table->Active());
  EXPECT_EQ(WalkAll(*table).size(), 6u);

  // Opening with a text that leaves input over warns once and opens unfiltered.
  shown.clear();
  auto second = WwTable("EMP");
  second->SetName("T2");
  // The list of warnings is compared after both this assignment and Open, so the single expected
  // text also proves that the two steps do not warn twice.
  second->SetwwFilter(Lines({"DEPT = A;"}).get());
  second->Open();
  EXPECT_EQ(shown, Texts{TableWarnings::FailToSetFilter});
  EXPECT_TRUE(second->Active());
  EXPECT_EQ(WalkAll(*second).size(), 6u);

  // A left side naming no field warns on its own first.
  shown.clear();
  auto third = WwTable("EMP");
  third->SetName("T3");
  third->SetwwFilter(Lines({"NOSUCH = 1"}).get());
  third->Open();
  // A fatal check, because the next line reads shown[1] and must not run on a shorter vector.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1], TableWarnings::FailToSetFilter);
  EXPECT_EQ(WalkAll(*third).size(), 6u);
}

TEST_F(TableDataSet, TheSearchSwitchesAreAlwaysWrittenAndTheUpperCharOnlyWhenChanged) {
  RegisterClassesOf<TForm>();
  TwwTable table;
  table.SetName("Fresh");
  String text = ComponentToText(&table);
  // These properties still have the values a fresh table starts with, yet must appear in the text,
  // so they cannot be left out as defaults. The upper char follows the opposite rule and appears
  // only after line-by-line change to 122.
  for (const char* line : {"SyncSQLByRange = False", "NarrowSearch = False", "ValidateWithMask = True"})
    EXPECT_NE(text.find(line), String::npos) << text;
  EXPECT_EQ(text.find("NarrowSearchUpperChar"), String::npos) << text;
  table.SetNarrowSearchUpperChar(122);
  table.SetwwFilter(Lines({"DEPT = \"D1\""}).get());
  text = ComponentToText(&table);
  EXPECT_NE(text.find("NarrowSearchUpperChar = 122"), String::npos) << text;
  EXPECT_NE(text.find("wwFilter.Strings"), String::npos) << text;
}

TEST_F(TableDataSet, OnFilterGoesOnWhileTheCursorIsPreparedOrAtOnceWithoutAWarning) {
  AmountFilter filter;
  filter.Above = 30;
  auto table = WwTable("EMP");
  // Set before Open, so the handler has to be put on while the cursor is prepared. The later calls
  // act on the open table and take effect without reopening.
  table->SetOnFilter(TwwTableFilterEvent(&filter, &AmountFilter::OnFilter));
  EXPECT_FALSE(table->IsSequenced());
  table->Open();
  EXPECT_EQ(WalkAll(*table), (Codes{"E04", "E05", "E06"}));
  // Combined with the condition lines.
  table->SetwwFilter(Lines({"DEPT = \"D2\""}).get());
  // D2 holds E02 and E04, and of these only E04 is above 30. Taking the handler off brings E02
  // back, so the lines stay in force on their own.
  EXPECT_EQ(WalkAll(*table), (Codes{"E04"}));
  table->SetOnFilter(nullptr);
  EXPECT_EQ(WalkAll(*table), (Codes{"E02", "E04"}));
  // The limit changes while no handler is set. Once the handler is back, the D2 lines still apply
  // and neither E02 nor E04 is above 50, so the walk is empty.
  filter.Above = 50;
  table->SetOnFilter(TwwTableFilterEvent(&filter, &AmountFilter::OnFilter));
  EXPECT_EQ(WalkAll(*table), Codes{});
  EXPECT_TRUE(shown.empty());
}

TEST_F(TableDataSet, AQueryTakesThePlaceOfTheTableAndATableNameClearsIt) {
  TTable master;
  master.SetDatabaseName(folder);
  master.SetTableName("EMP");
  TDataSource source;
  source.SetDataSet(&master);
  auto table = WwTable("EMP");
  // The index, master source and master fields are given values first, so that the empty results
  // after SetQuery show them being cleared and not merely unset.
  table->SetIndexFieldNames("CODE");
  table->SetMasterSource(&source);
  table->SetMasterFields("CODE");
  table->SetQuery(Lines({"select * from EMP", "where DEPT = 'D1'"}).get());
  EXPECT_EQ(table->TableName(), "");
  EXPECT_EQ(table->IndexFieldNames(), "");
  EXPECT_EQ(table->MasterSource(), nullptr);
  EXPECT_EQ(table->MasterFields(), "");
  EXPECT_TRUE(TwwTableUsesQuery(table.get()));
  table->Open();
  EXPECT_EQ(table->QueryLanguage(), "SQL");
  EXPECT_EQ(WalkAll(*table), (Codes{"E01", "E03", "E05"}));
  table->Close();

  table->SetTableName("EMP");
  // The exclusion works both ways: naming a table empties the query lines, so the two sources are
  // not set together.
  EXPECT_EQ(table->Query()->Count(), 0);
  EXPECT_FALSE(TwwTableUsesQuery(table.get()));

  // A first word "query" makes it query by example, which the engine refuses.
  table->SetQuery(Lines({"Query", "EMP | CODE |"}).get());
  EXPECT_THROW(table->Open(), EDBEngineError);
  EXPECT_EQ(table->QueryLanguage(), "QBE");
  EXPECT_FALSE(table->Active());
}

// One incremental-search step per row: the table's index and settings, the text and key
// position, from which record; the answer, the record reached and the rows then visible.
TEST_F(TableDataSet, IncrementalSearchSteps) {
  CreateSearchTable();
  struct Case {
    const char* index;
    bool narrow;
    bool useLocate;
    const char* from;  // NAME of the starting record
    const char* text;
    // Counts key fields from zero: in BYDEPTNAME, 0 is DEPT and 1 is NAME.
    Integer position;
    bool answer;
    const char* reached;
    // An empty list means the visible rows are not checked, so a case cannot use it to expect an
    // empty view.
    std::vector<String> visible;  // NAMEs in order, when checked
  };
  // A false answer does not always mean that the record stayed. With the nearest key, "C" moves to
  // SMITH, the next name in order, and answers false because SMITH does not begin with C; a failed
  // Locate stays on ABBOT. With position 1, "B" finds BAKER from ABEL in D2 but BROWN from ABBOT
  // in D1.
  const Case cases[] = {
      // Narrowing on a string index of size 10: AB to AB followed by eight characters 255.
      {"BYNAME", true, true, "ABBOT", "AB", 0, true, "ABBOT", {"ABBOT", "ABEL"}},
      {"BYNAMEDESC", true, true, "ZED", "AB", 0, true, "ABEL", {"ABEL", "ABBOT"}},
      {"BYNAME", true, true, "ABBOT", "B", 0, true, "BAKER", {"BAKER", "BROWN"}},
      // A text that does not suit an integer key: nothing moves.
      {"BYID", false, true, "BAKER", "12x", 0, false, "BAKER", {}},
      // Locate by the index: partial, and without case only on an index without case.
      {"BYNAMEI", false, true, "ABBOT", "smi", 0, true, "SMITH", {}},
      {"BYNAME", false, true, "ABBOT", "smi", 0, false, "ABBOT", {}},
      // The table's nearest key.
      {"BYNAME", false, false, "ABBOT", "C", 0, false, "SMITH", {}},
      {"BYNAME", false, false, "ABBOT", "BR", 0, true, "BROWN", {}},
      // The second key position keeps the first field's current value.
      {"BYDEPTNAME", false, true, "ABEL", "B", 1, true, "BAKER", {}},
      {"BYDEPTNAME", false, true, "ABBOT", "B", 1, true, "BROWN", {}},
      {"BYDEPTNAME", false, false, "ZED", "B", 1, true, "BAKER", {}},
  };
  // The switch belongs to the shared GlobalIntl object, so the old value is put back after the
  // loop for the tests that follow.
  const bool savedLocate = GlobalIntl->UseLocateMethodForSearch();
  for (const Case& c : cases) {
    SCOPED_TRACE(String(c.index) + " " + c.text);
    GlobalIntl->SetUseLocateMethodForSearch(c.useLocate);
    // A new table for each case keeps a narrowed view or a position from leaking into the next
    // one.
    auto table = WwTable("SRCH");
    table->SetIndexName(c.index);
    table->SetNarrowSearch(c.narrow);
    table->Open();
    // The starting record matters twice: it is where a failed search must remain, and at position
    // 1 it supplies the DEPT value.
    ASSERT_TRUE(table->Locate("NAME", Variant(c.from), 0));
    EXPECT_EQ(FindNearestIndexValue(table.get(), c.text, c.position), c.answer);
    EXPECT_EQ(table->FieldByName("NAME")->AsString(), c.reached);
    if (!c.visible.empty()) {
      EXPECT_EQ(WalkAll(*table, "NAME"), c.visible);
      // An empty text shows every row again.
      EXPECT_TRUE(FindNearestIndexValue(table.get(), "", c.position));
      EXPECT_EQ(WalkAll(*table, "NAME").size(), 6u);
    }
  }
  GlobalIntl->SetUseLocateMethodForSearch(savedLocate);
  EXPECT_TRUE(shown.empty());

  // No index is chosen here, so the search answers false and warns, with the table's name in the
  // text.
  auto table = WwTable("SRCH");
  table->Open();
  EXPECT_FALSE(FindNearestIndexValue(table.get(), "A", 0));
  EXPECT_EQ(shown, Texts{"Table T1: Table index not found"});
}

TEST_F(TableDataSet, FindKeyValuesWarnsForTooManyValuesAndAnswersAtOnceOnAMatchingRecord) {
  CreateSearchTable();
  auto table = WwTable("SRCH");
  table->SetIndexName("BYDEPTNAME");
  table->Open();
  ASSERT_TRUE(table->Locate("NAME", Variant("BAKER"), 0));
  // Three values against a two-field index are refused before any search, so the record stays on
  // BAKER.
  EXPECT_FALSE(FindKeyValues(table.get(), {Variant("D2"), Variant("BAKER"), Variant(3)}));
  EXPECT_EQ(shown, Texts{"Table T1: FindKey has too many lookup values for index BYDEPTNAME"});
  EXPECT_EQ(table->FieldByName("NAME")->AsString(), "BAKER");

  DataSetEventCounter scrolls;
  table->AfterScroll = scrolls.Handler();
  // The current record already matches when case is ignored, although the index itself is
  // case-sensitive. The scroll count of 0 proves that the answer comes without moving the cursor.
  EXPECT_TRUE(FindKeyValues(table.get(), {Variant("d2"), Variant("baker")}));
  EXPECT_EQ(scrolls.Count, 0);
  EXPECT_TRUE(FindKeyValues(table.get(), {Variant("D1"), Variant("SMITH")}));
  EXPECT_EQ(table->FieldByName("ID")->AsInteger(), 4);
  EXPECT_FALSE(FindKeyValues(table.get(), {Variant("D9")}));
  // The counter was declared after the table and is destroyed first, so the handler is taken off
  // before that.
  table->AfterScroll = nullptr;

  // No index: false without a word.
  auto plain = WwTable("SRCH");
  plain->Open();
  EXPECT_FALSE(FindKeyValues(plain.get(), {Variant(1)}));
  // The one text is the earlier warning about too many values; the table without an index added
  // none.
  EXPECT_EQ(shown.size(), 1u);
}

TEST_F(TableDataSet, OnAnSqlServerKeysPositionByRanges) {
  CreateSearchTable();
  auto database = SqlDatabase();
  auto table = WwTable("SRCH", "SQLDB");
  table->SetIndexName("BYDEPTNAME");
  table->SetSyncSQLByRange(true);
  table->Open();
  // With an exact range, the key bounds the rows on both sides: D2 shows its three rows, and D1
  // with SMITH shows one. Without it, the key is only the lower bound.
  table->ExactKeyRange = true;
  EXPECT_TRUE(FindKeyValues(table.get(), {Variant("D2")}));
  EXPECT_EQ(WalkAll(*table, "NAME"), (Texts{"ABEL", "BAKER", "ZED"}));
  EXPECT_TRUE(FindKeyValues(table.get(), {Variant("D1"), Variant("SMITH")}));
  EXPECT_EQ(WalkAll(*table, "NAME"), Texts{"SMITH"});
  EXPECT_FALSE(FindKeyValues(table.get(), {Variant("")}));
  table->ExactKeyRange = false;
  // From the key on, with no upper bound.
  EXPECT_TRUE(FindKeyValues(table.get(), {Variant("D2"), Variant("BAKER")}));
  EXPECT_EQ(WalkAll(*table, "NAME"), (Texts{"BAKER", "ZED"}));
  // An empty key answers false and also lifts the range set just before, so all six rows are
  // visible again.
  EXPECT_FALSE(FindKeyValues(table.get(), {Variant("")}));
  EXPECT_EQ(WalkAll(*table, "NAME").size(), 6u);

  // A range from another dataset's fields of the index fields' names.
  TTable source;
  source.SetDatabaseName(folder);
  source.SetTableName("SRCH");
  source.Open();
  ASSERT_TRUE(source.Locate("NAME", Variant("BAKER"), 0));
  // The bounds come from the source's current record, D2 and BAKER. ExactKeyRange is still false,
  // so the range is open above and ZED stays in.
  SetRangeFromDataSet(table.get(), &source);
  EXPECT_EQ(WalkAll(*table, "NAME"), (Texts{"BAKER", "ZED"}));
  table->CancelRange();

  // The incremental search narrows by a range from the record's earlier key fields.
  table->First();
  EXPECT_TRUE(FindNearestIndexValue(table.get(), "S", 1));
  EXPECT_EQ(WalkAll(*table, "NAME"), (Texts{"SMITH", "ABEL", "BAKER", "ZED"}));
}

TEST_F(TableDataSet, IndexSelectionByFieldNames) {
  TableDefinition d;
  // The order of definition is part of the test: NAMECI comes last but wins for "name", being on
  // that field alone and ignoring case. When a case-sensitive index is asked for, NAMECS is taken
  // instead.
  d.AddField("NAME", ADS_STRING, 10)
      .AddField("ID", ADS_INTEGER)
      .AddIndex("NAMEIDI", "NAME;ID", false, false, true)
      .AddIndex("NAMEID", "NAME;ID")
      .AddIndex("NAMECS", "NAME")
      .AddIndex("NAMECI", "NAME", false, false, true);
  Create("IX1", d);
  auto table = WwTable("IX1");
  String found;
  table->FindAnyIndexForFields("name", found);
  EXPECT_EQ(found, "NAMECI");
  table->FindIndexForFields("NAME", true, found);
  EXPECT_EQ(found, "NAMECS");
  table->FindAnyIndexForFields("NAME;ID", found);
  EXPECT_EQ(found, "NAMEIDI");
  table->FindAnyIndexForFields("ID", found);
  // "?" is the answer for no index. ID stands in two indexes but leads neither, so they do not
  // serve it.
  EXPECT_EQ(found, "?");
  // "NAM" is no field list's start by whole names.
  table->FindAnyIndexForFields("NAM", found);
  EXPECT_EQ(found, "?");

  TableDefinition e;
  e.AddField("NAME", ADS_STRING, 10)
      .AddField("ID", ADS_INTEGER)
      .AddIndex("NAMEIDI", "NAME;ID", false, false, true)
      .AddIndex("NAMECS", "NAME");
  Create("IX2", e);
  auto second = WwTable("IX2");
  // An index on exactly the field asked for goes before a longer one, even though here only the
  // longer one ignores case.
  second->FindAnyIndexForFields("NAME", found);
  EXPECT_EQ(found, "NAMECS");

  // A detail table keeps its master fields in front of the field asked for.
  TableDefinition m;
  m.AddField("A", ADS_STRING, 4).AddField("B", ADS_STRING, 4);
  Create("MAS", m);
  TableDefinition t;
  t.AddField("A", ADS_STRING, 4)
      .AddField("B", ADS_STRING, 4)
      .AddField("C", ADS_STRING, 4)
      .AddField("D", ADS_STRING, 4)
      .AddIndex("ABC", "A;B;C")
      .AddIndex("BYD", "D")
      .AddIndex("ABD", "A;B;D");
  Create("DET", t);
  auto master = WwTable("MAS");
  master->SetName("Master");
  master->Open();
  TDataSource source;
  source.SetDataSet(master.get());
  auto detail = WwTable("DET");
  detail->SetIndexName("ABC");
  detail->SetMasterSource(&source);
  detail->SetMasterFields("A;B");
  detail->Open();
  // The search is for A;B;D, so ABD is chosen although BYD is defined earlier and covers D alone.
  // Taking BYD would lose the link to the master.
  EXPECT_TRUE(detail->SelectIndexForField("D"));
  EXPECT_EQ(detail->IndexName(), "ABD");
  EXPECT_EQ(detail->GetFirstIndexField(), "A");
  EXPECT_FALSE(detail->SelectIndexForField("NOPE"));
  // Checked after both a successful and a failed selection, so neither may leave the count raised.
  EXPECT_EQ(detail->PositioningCount(), 0);
  // Without a master the field alone.
  auto alone = WwTable("DET");
  alone->SetName("T3");
  alone->SetIndexName("ABC");
  alone->Open();
  // The field name is the part before the first tab; the rest of the line plays no part in
  // choosing BYD.
  auto selected = Lines({"D\t10\tD"});
  EXPECT_TRUE(alone->SelectIndexForSelected(selected.get()));
  EXPECT_EQ(alone->IndexName(), "BYD");
  EXPECT_TRUE(IsIndexedTwwTable(alone.get()));
  // BYD is case-sensitive, so it satisfies the call with true and not the one with false.
  EXPECT_TRUE(FieldsMapToIndex(alone.get(), "D", true));
  EXPECT_FALSE(FieldsMapToIndex(alone.get(), "D", false));
}

TEST_F(TableDataSet, OnAnSqlServerAnIndexSwitchReopensOnTheSameRecordAndClearingARangeKeepsTheLayout) {
  auto database = SqlDatabase();
  auto table = WwTable("EMP", "SQLDB");
  table->SetIndexName("BYCODE");
  table->SetSyncSQLByRange(true);
  // Counts openings: 1 for Open, 2 after the index switch and 3 after the range is cleared, which
  // proves that both steps really reopen the table.
  DataSetEventCounter opens;
  table->AfterOpen = opens.Handler();
  table->Open();
  ASSERT_TRUE(table->Locate("CODE", Variant("E04"), 0));
  table->SelectIndexByName("byname");
  EXPECT_EQ(table->IndexName(), "BYNAME");
  EXPECT_EQ(opens.Count, 2);
  EXPECT_EQ(table->FieldByName("CODE")->AsString(), "E04");
  // A range from CLARK on.
  EXPECT_EQ(WalkAll(*table, "NAME"), (Texts{"CLARK", "DAVIS", "EVANS", "JONES", "SMITH"}));

  // The layout the user made survives the reopening.
  table->FieldByName("DEPT")->SetVisible(false);
  table->FieldByName("NAME")->SetIndex(0);
  table->FieldByName("NAME")->SetDisplayWidth(20);
  table->FieldByName("NAME")->SetDisplayLabel("Who");
  TStringList before, after;
  GetSelectedFromFields(table.get(), &before);
  const bool savedReopen = GlobalIntl->ReopenTableOnClearRange();
  GlobalIntl->SetReopenTableOnClearRange(true);
  table->ClearSearchRange();
  GlobalIntl->SetReopenTableOnClearRange(savedReopen);
  EXPECT_EQ(opens.Count, 3);
  GetSelectedFromFields(table.get(), &after);
  EXPECT_EQ(after.Text(), before.Text());
  // All six rows are back, so the reopening dropped the range from CLARK on as well as keeping the
  // layout.
  EXPECT_EQ(WalkAll(*table).size(), 6u);
  table->AfterOpen = nullptr;
}

TEST_F(TableDataSet, PicturesTheTableDefinesAreReadOnceAndWinOverTheMaskLines) {
  int reads = 0;
  // The callback holds a reference to reads, so it has to be removed before the test returns; the
  // last statement does that.
  SetValidityCheckSourceForTest([&](const String& name) {
    ++reads;
    EXPECT_EQ(name, "EMP");
    TValidityCheck check;
    check.fieldNo = 1;
    check.picture = "&&&";
    return std::vector<TValidityCheck>{check};
  });
  auto table = WwTable("EMP");
  // This type is what makes the table look for pictures: the table named T2 at the end leaves it
  // unset and causes no read.
  table->SetTableType(ttParadox);
  // Starts from a mark that is neither a picture nor empty, so a call that left the variable alone
  // would be noticed.
  String picture = "?";
  table->GetParadoxPicture("CODE", picture);
  EXPECT_EQ(picture, "&&&");
  EXPECT_FALSE(table->Active());  // opened for the reading only
  // Through the controls' accessor, which needs the field.
  GetParadoxPictureFor(table.get(), "CODE", picture);
  EXPECT_EQ(picture, "");
  table->Open();
  GetParadoxPictureFor(table.get(), "CODE", picture);
  EXPECT_EQ(picture, "&&&");
  GetParadoxPictureFor(table.get(), "NAME", picture);
  EXPECT_EQ(picture, "");
  GetParadoxPictureFor(table.get(), "code", picture);  // names match exactly
  EXPECT_EQ(picture, "");
  // One read served the closed table, the open table and the lookups that found nothing, so the
  // result is kept across Open.
  EXPECT_EQ(reads, 1);

  bool flag = false, autoFill = false;
  String mask;
  // The line gives CODE a different mask. With table pictures allowed, the table's one is returned
  // and also written into the line in place of ###, with the two flags kept.
  table->FilterCore().PictureMasks()->Add("CODE\t###\tT\tT");
  GetFieldPictureMask(table.get(), "CODE", true, flag, autoFill, mask);
  EXPECT_EQ(mask, "&&&");
  EXPECT_EQ(table->FilterCore().PictureMasks()->Strings(0), "CODE\t&&&\tT\tT");
  // The line now carries &&& itself, so it has to go before the next call can show that false
  // keeps the table's picture out.
  table->FilterCore().PictureMasks()->Clear();
  GetFieldPictureMask(table.get(), "CODE", false, flag, autoFill, mask);
  EXPECT_EQ(mask, "");
  GetFieldPictureMask(table.get(), "CODE", true, flag, autoFill, mask);
  EXPECT_EQ(mask, "&&&");

  // An edit bound to the field is refused another mask, with the warning, and keeps the table's.
  EnsureGuiApplication();
  TDataSource source(nullptr);
  source.SetDataSet(table.get());
  // Declared after the source and the table, so the form and the edits it owns are destroyed
  // before the data they are bound to.
  TForm form(nullptr);
  auto* code = new TwwDBEdit(&form);
  code->SetParent(&form);
  code->SetDataSource(&source);
  code->SetDataField("CODE");
  code->Picture()->SetPictureMask("###");
  EXPECT_EQ(shown, Texts{PictureMaskWarnings::TablePictureDefined});
  EXPECT_EQ(code->Picture()->PictureMask(), "&&&");
  auto* name = new TwwDBEdit(&form);
  name->SetParent(&form);
  name->SetDataSource(&source);
  name->SetDataField("NAME");
  // The table defines no picture for NAME, so the mask is accepted and the number of warnings
  // stays at one.
  name->Picture()->SetPictureMask("###");
  EXPECT_EQ(name->Picture()->PictureMask(), "###");
  EXPECT_EQ(shown.size(), 1u);

  // A table of another kind keeps none and reads nothing.
  auto other = WwTable("EMP");
  other->SetName("T2");
  other->Open();
  GetParadoxPictureFor(other.get(), "CODE", picture);
  EXPECT_EQ(picture, "");
  EXPECT_EQ(reads, 1);
  SetValidityCheckSourceForTest(nullptr);
}

TEST_F(TableDataSet, DestroyFlagsAreSetBeforeTheNotification) {
  struct Watcher : TObject {
    bool* flag = nullptr;
    bool flagSeen = false;
    // Copies the flag at the moment of the event; a flag set only afterwards would leave flagSeen
    // false while gone still ended up true.
    void Gone(TwwTable*) { flagSeen = *flag; }
  } watcher;
  bool gone = false;
  auto table = WwTable("EMP");
  table->RegisterDestroyFlag(&gone);
  watcher.flag = &gone;
  table->SetOnDestroy(TwwTableDestroyEvent(&watcher, &Watcher::Gone));
  table->Open();
  // Destroyed explicitly while still open, so that both results can be checked while gone and
  // watcher exist.
  table.reset();
  EXPECT_TRUE(gone);
  EXPECT_TRUE(watcher.flagSeen);
}

}  // namespace
