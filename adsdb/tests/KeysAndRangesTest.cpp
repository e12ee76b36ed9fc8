// Key search, index switches, ranges, text scopes and the master-detail range.
#include "adsdb/tests/EmployeeFixture.h"

#include <utility>

#include "platform/data/DataSource.h"

// Drives key searches, index switches, ranges, scopes and master-detail links on both backends and
// checks which rows remain and where the cursor stands. An index has to be in force first, since
// the key values are matched to its fields in order. A range is collected in key buffers, sent to
// the engine by SetRange or ApplyRange and remembered, which lets a repeated request skip the
// engine. A detail table gets its range from the current master record instead. Walk lists the
// rows from the current record on, WalkAll from the first.
class Keys : public OnBothBackends<EmployeeFixture> {
 protected:
  // A master table of departments D1, D2 and D9, ordered by DEPT.
  void CreateDepartments() {
    TableDefinition d;
    d.AddField("DEPT", ADS_STRING, 4).AddField("DNAME", ADS_STRING, 10).AddIndex("DEPT", "DEPT");
    Create("DEPTS", d);
    ADSHANDLE raw = RawOpen("DEPTS");
    // D1 and D2 have employees while D9 has none, so a detail table linked to this master also
    // meets an empty range.
    for (const char* code : {"D1", "D2", "D9"}) {
      ASSERT_EQ(AdsAppendRecord(raw), AE_SUCCESS);
      Text(raw, "DEPT", code);
      ASSERT_EQ(AdsWriteRecord(raw), AE_SUCCESS);
    }
    AdsCloseTable(raw);
  }
};

// Sees the detail's fields when OnNewRecord fires.
class NewRecordSpy : public TObject {
 public:
  void NewRecord(TDataSet* dataSet) { deptSeen = dataSet->FieldByName("DEPT")->AsString(); }
  // The starting text differs from an empty DEPT, so an event that never fired is not mistaken for
  // a new record without a department.
  String deptSeen = "(not fired)";
};

TEST_P(Keys, FindKeyWithFullAndLeadingValuesAndAMissKeepsTheRecord) {
  auto table = Table("EMP");
  table->SetIndexFieldNames("DEPT;EMPCODE");
  table->Open();
  EXPECT_TRUE(table->FindKey({Variant("D2"), Variant("E04")}));
  EXPECT_EQ(table->FieldByName("NAME")->AsString(), "SMYTH");
  // Fewer values than the index has: the first row whose leading field matches.
  EXPECT_TRUE(table->FindKey({Variant("D2")}));
  EXPECT_EQ(Code(table.get()), "E02");
  EXPECT_FALSE(table->FindKey({Variant("D9")}));
  EXPECT_EQ(Code(table.get()), "E02");
  // Looking at the field would not reveal an engine cursor lost by the failed search. From E02 the
  // next row in DEPT;EMPCODE order is E04.
  table->Next();
  EXPECT_EQ(Code(table.get()), "E04");
}

TEST_P(Keys, FindNearestLandsOnTheFirstDuplicate) {
  auto table = Table("EMP");
  table->SetIndexName("DEPT");
  table->Open();
  // Leaves the first record, which is also the expected answer; otherwise a search that did
  // nothing would pass.
  table->Last();
  table->FindNearest({Variant("D1")});
  EXPECT_EQ(Code(table.get()), "E01");
  // D15 is in no row and sorts between D1 and D2, so the search lands on the first D2 row, E02.
  table->FindNearest({Variant("D15")});
  EXPECT_EQ(Code(table.get()), "E02");
}

TEST_P(Keys, BadKeysAndIndexNamesRaiseAndChangeNothing) {
  auto table = Table("EMP");
  table->Open();
  // The table is open in natural order, so there are no index fields to take the values. The
  // search and the range both raise before they touch the rows.
  EXPECT_EQ(ErrorOf([&] { table->FindKey({Variant("E01")}); }),
            "AdsTable1: No parseable expressions in setting key fields");
  EXPECT_EQ(ErrorOf([&] { table->SetRange({Variant("E01")}, {Variant("E02")}); }),
            "AdsTable1: No parseable expressions in setting key fields");
  EXPECT_EQ(WalkAll(table.get()).size(), 6u);
  table->SetIndexFieldNames(" EMPCODE ");
  EXPECT_EQ(table->IndexFieldNames(), "EMPCODE");
  // The EMPCODE index has one field, so a second value has nowhere to go and is refused rather
  // than dropped.
  EXPECT_EQ(ErrorOf([&] { table->FindKey({Variant("E01"), Variant("X")}); }),
            "AdsTable1: Too many values given for current index");
  // A name that matches no index leaves EMPCODE in force, as the successful search after it shows.
  EXPECT_EQ(ErrorOf([&] { table->SetIndexFieldNames("EMPNO"); }), "AdsTable1: Not a valid index field name:EMPNO");
  EXPECT_EQ(table->IndexFieldNames(), "EMPCODE");
  EXPECT_TRUE(table->FindKey({Variant("E03")}));
  EXPECT_EQ(table->FieldByName("NAME")->AsString(), "JONES");
}

TEST_P(Keys, IndexSwitchInTheMiddleOfAWalkKeepsTheRecord) {
  auto table = Table("EMP");
  table->SetIndexFieldNames("EMPCODE");
  table->Open();
  ASSERT_TRUE(table->FindKey({Variant("E03")}));
  // The switch keeps JONES current, the second name in the new order. That is why the walk below
  // starts there and leaves out ADAMS.
  table->SetIndexFieldNames("NAME");
  EXPECT_EQ(Code(table.get()), "E03");
  // NAME order: ADAMS, JONES, O"NEIL, SMIRNOV, SMITH, SMYTH.
  EXPECT_EQ(Walk(table.get()), (Codes{"E03", "E05", "E02", "E01", "E04"}));
}

TEST_P(Keys, PostedKeyChangeLeavesTheCursorOnTheRecordAtItsNewPlace) {
  auto table = Table("EMP");
  table->SetIndexFieldNames("EMPCODE");
  table->Open();
  ASSERT_TRUE(table->FindKey({Variant("E02")}));
  table->Edit();
  // As text, E045 sorts between E04 and E05. Had the cursor stayed at the old place of E02, Next
  // would give E03 instead of E05.
  table->FieldByName("EMPCODE")->SetAsString("E045");
  table->Post();
  EXPECT_EQ(Code(table.get()), "E045");
  table->Next();
  EXPECT_EQ(Code(table.get()), "E05");
  EXPECT_EQ(WalkAll(table.get()), (Codes{"E01", "E03", "E04", "E045", "E05", "E06"}));
}

TEST_P(Keys, RangesLimitTheRowsAndTheSameRangeAgainCallsNoEngine) {
  auto table = Table("EMP");
  table->SetIndexFieldNames("DEPT;EMPCODE");
  table->Open();
  table->SetRange({Variant("D1")}, {Variant("D1")});
  EXPECT_EQ(WalkAll(table.get()), (Codes{"E01", "E03", "E05"}));
  // The engine would refuse a new scope: the same range must not ask for one.
  AdsTestFailNextCall("AdsSetScope", AE_INVALID_ARGUMENT);
  EXPECT_NO_THROW(table->SetRange({Variant("D1")}, {Variant("D1")}));
  // The prepared failure was not used up, because no call was made. Left in place it would hit the
  // next real range.
  AdsTestClearFailures();
  // The bounds are compared field by field: E03 belongs to D1 and lies outside, so D2;E02 is the
  // one row between them.
  table->SetRange({Variant("D2"), Variant("E02")}, {Variant("D2"), Variant("E03")});
  EXPECT_EQ(WalkAll(table.get()), (Codes{"E02"}));
  table->CancelRange();
  EXPECT_EQ(WalkAll(table.get()).size(), 6u);
  // With no range left, a second CancelRange has nothing to clear and must not reach the engine.
  AdsTestFailNextCall("AdsClearAllScopes", AE_INVALID_ARGUMENT);
  EXPECT_NO_THROW(table->CancelRange());
  AdsTestClearFailures();
}

TEST_P(Keys, RangeEndsEditedThroughTheFieldsInTheKeyState) {
  auto table = Table("EMP");
  table->Open();
  // Without an index there are no key fields to edit, so the call raises and the table must not be
  // left in the key state.
  EXPECT_NE(ErrorOf([&] { table->SetRangeStart(); }).find("Index is not set."), String::npos);
  EXPECT_EQ(table->State(), dsBrowse);
  table->SetIndexFieldNames("DEPT;EMPCODE");
  table->SetRangeStart();
  EXPECT_EQ(table->State(), dsSetKey);
  table->FieldByName("DEPT")->SetAsString("D1");
  table->FieldByName("EMPCODE")->SetAsString("E03");
  table->SetRangeEnd();  // keeps the start
  // The end gets DEPT alone. A bound with fewer fields takes in all rows with that leading value,
  // so both D2 rows are inside, while the start D1;E03 cuts off E01.
  table->FieldByName("DEPT")->SetAsString("D2");
  table->ApplyRange();  // keeps the end
  EXPECT_EQ(table->State(), dsBrowse);
  EXPECT_EQ(WalkAll(table.get()), (Codes{"E03", "E05", "E02", "E04"}));

  // Cancel puts the end back as it was; the range stays.
  table->EditRangeEnd();
  EXPECT_EQ(table->FieldByName("DEPT")->AsString(), "D2");
  table->FieldByName("DEPT")->SetAsString("D3");
  table->Cancel();
  EXPECT_EQ(table->State(), dsBrowse);
  table->ApplyRange();
  EXPECT_EQ(WalkAll(table.get()), (Codes{"E03", "E05", "E02", "E04"}));

  table->EditRangeEnd();
  table->FieldByName("DEPT")->SetAsString("D3");
  // In the key state Post accepts the edited bound and writes no record. The rows change when
  // ApplyRange sends the bound, and D3 then brings in E06.
  table->Post();
  table->ApplyRange();
  EXPECT_EQ(Code(table.get()), "E03");
  EXPECT_EQ(WalkAll(table.get()), (Codes{"E03", "E05", "E02", "E04", "E06"}));
  table->CancelRange();
  EXPECT_EQ(WalkAll(table.get()).size(), 6u);
}

// A range with a value that does not convert is refused whole: the range asked for before it
// stays, start and end, and applying it again asks the engine for nothing.
TEST_P(Keys, ARangeWithAValueThatDoesNotConvertKeepsTheRangeAskedForBefore) {
  TableDefinition d;
  d.AddField("AMOUNT", ADS_DOUBLE).AddIndex("AMOUNT", "AMOUNT");
  Create("PAY", d);
  ADSHANDLE raw = RawOpen("PAY");
  for (double amount : {10.0, 20.0, 30.0, 40.0}) {
    ASSERT_EQ(AdsAppendRecord(raw), AE_SUCCESS);
    Raw(raw, "AMOUNT", LeDouble(amount));
    ASSERT_EQ(AdsWriteRecord(raw), AE_SUCCESS);
  }
  AdsCloseTable(raw);
  auto table = Table("PAY");
  table->SetIndexFieldNames("AMOUNT");
  table->Open();
  // Whole numbers are given for a double field and have to be converted to it, which is the step
  // that fails in the loop below.
  table->SetRange({Variant(20)}, {Variant(30)});
  EXPECT_EQ(WalkAll(table.get(), "AMOUNT"), (Codes{"20", "30"}));

  // One case has a bad end and the other a bad start. In the first the start 10 is fine by itself,
  // so storing it before the end is checked would replace the 20 read back below.
  for (auto [start, end] : {std::pair{Variant(10), Variant("thirty")}, std::pair{Variant("ten"), Variant(40)}}) {
    EXPECT_ANY_THROW(table->SetRange({start}, {end}));
    EXPECT_EQ(table->State(), dsBrowse);
    table->EditRangeStart();
    EXPECT_EQ(table->FieldByName("AMOUNT")->AsFloat(), 20);
    // Leaves the key state without keeping anything, so reading the bounds does not alter the
    // range under test.
    table->Cancel();
    table->EditRangeEnd();
    EXPECT_EQ(table->FieldByName("AMOUNT")->AsFloat(), 30);
    table->Cancel();
    // If the refused range had changed what is remembered, ApplyRange would ask for a new scope
    // and run into this failure.
    AdsTestFailNextCall("AdsSetScope", AE_INVALID_ARGUMENT);
    EXPECT_NO_THROW(table->ApplyRange());
    AdsTestClearFailures();
    EXPECT_EQ(WalkAll(table.get(), "AMOUNT"), (Codes{"20", "30"}));
  }
}

TEST_P(Keys, ScopesAndRangesExcludeEachOther) {
  auto table = Table("EMP");
  table->SetIndexName("DEPT");
  table->Open();
  table->SetRange({Variant("D1")}, {Variant("D1")});
  EXPECT_EQ(ErrorOf([&] { table->SetScoped(true); }),
            "AdsTable1: Cannot activate scope when there is an active range.");
  EXPECT_FALSE(table->Scoped());
  table->CancelRange();
  table->SetScopeBegin("D2");
  table->SetScopeEnd("D2");
  table->SetScoped(true);
  EXPECT_EQ(WalkAll(table.get()), (Codes{"E02", "E04"}));
  EXPECT_EQ(ErrorOf([&] { table->SetRange({Variant("D1")}, {Variant("D1")}); }),
            "AdsTable1: Cannot set range on table when there is an active scope.");
  // CancelRange ends ranges, not scopes: the D2 scope stays in force until SetScoped(false).
  table->CancelRange();
  EXPECT_EQ(WalkAll(table.get()), (Codes{"E02", "E04"}));
  table->SetScoped(false);
  EXPECT_EQ(WalkAll(table.get()).size(), 6u);
  // The limit is inclusive: 257 characters are refused and 256 are accepted.
  EXPECT_EQ(ErrorOf([&] { table->SetScopeBegin(String(257, 'A')); }), "AdsTable1: Scope text length exceeded 256");
  EXPECT_NO_THROW(table->SetScopeBegin(String(256, 'A')));
}

TEST_P(Keys, DetailFollowsItsMaster) {
  CreateDepartments();

  auto master = Table("DEPTS");
  // Error texts start with the component's name, so this name makes it clear that the circular
  // link is reported by the master.
  master->SetName("Depts");
  auto source = std::make_unique<TDataSource>(nullptr);
  source->SetDataSet(master.get());
  auto detail = Table("EMP");
  detail->SetIndexFieldNames("DEPT");
  detail->SetMasterSource(source.get());
  detail->SetMasterFields("DEPT");
  master->Open();
  detail->Open();
  EXPECT_EQ(Walk(detail.get()), (Codes{"E01", "E03", "E05"}));
  // Moving the master is enough to set a new range on the open detail: D2 gives E02 and E04, and
  // the next step to D9 leaves it empty.
  master->Next();
  EXPECT_EQ(Walk(detail.get()), (Codes{"E02", "E04"}));
  master->Next();
  EXPECT_TRUE(detail->IsEmpty());
  TDataSource detailSource(nullptr);
  detailSource.SetDataSet(detail.get());
  // The detail already depends on this master. Making the master depend on the detail would close
  // a loop in which each move triggers the other.
  EXPECT_EQ(ErrorOf([&] { master->SetMasterSource(&detailSource); }), "Depts: Circular Data Link");
}

TEST_P(Keys, ADetailRecordStartsWithItsMastersValuesAndStaysInTheRange) {
  CreateDepartments();
  auto master = Table("DEPTS");
  auto source = std::make_unique<TDataSource>(nullptr);
  source->SetDataSet(master.get());
  auto detail = Table("EMP");
  // The master field goes to the first segment of the index, whatever the field's name.
  detail->SetIndexFieldNames("DEPT;EMPCODE");
  detail->SetMasterSource(source.get());
  detail->SetMasterFields("DEPT");
  NewRecordSpy spy;
  detail->OnNewRecord = TDataSetNotifyEvent(&spy, &NewRecordSpy::NewRecord);
  master->Open();
  detail->Open();
  master->Next();
  // The master stands on D2. Its value is put into DEPT before OnNewRecord fires, so a handler can
  // already use it, and the posted row falls inside the current range.
  detail->Append();
  EXPECT_EQ(spy.deptSeen, "D2");
  // E00 sorts before E02 within D2, so the posted row becomes the first of the range and the
  // cursor has to follow it there.
  detail->FieldByName("EMPCODE")->SetAsString("E00");
  detail->Post();
  EXPECT_EQ(Code(detail.get()), "E00");
  EXPECT_EQ(WalkAll(detail.get()), (Codes{"E00", "E02", "E04"}));
  master->First();
  EXPECT_EQ(WalkAll(detail.get()), (Codes{"E01", "E03", "E05"}));

  // Without a master the new record starts empty.
  detail->SetMasterSource(nullptr);
  detail->Append();
  EXPECT_EQ(spy.deptSeen, "");
  detail->Cancel();
}

// With this option RecordCount counts the rows in the range, not the whole table. An end at E03
// with no start gives 3 rows, and a start at E05 with no end gives 2.
TEST_P(Keys, CountsRespectingFiltersHonourARangeWithOnlyAnEnd) {
  auto table = Table("EMP");
  table->SetIndexFieldNames("EMPCODE");
  table->AdsTableOptions()->SetAdsFilterOptions(RESPECT_WHEN_COUNTING);
  table->Open();
  EXPECT_EQ(table->RecordCount(), 6);
  table->SetRangeEnd();
  table->FieldByName("EMPCODE")->SetAsString("E03");
  table->ApplyRange();
  EXPECT_EQ(WalkAll(table.get()), (Codes{"E01", "E02", "E03"}));
  EXPECT_EQ(table->RecordCount(), 3);
  // Drops the old end; together with the new start at E05 it would leave no rows at all.
  table->CancelRange();
  table->SetRangeStart();
  table->FieldByName("EMPCODE")->SetAsString("E05");
  table->ApplyRange();
  EXPECT_EQ(table->RecordCount(), 2);
  table->CancelRange();
  EXPECT_EQ(table->RecordCount(), 6);
}

// A cost table keyed on company, cost centre, account and department, where the centre and
// department are mostly empty.
class EmptyKeyTexts : public OnBothBackends<EmployeeFixture> {
 protected:
  // AMT numbers the rows 1 to 4 so that a test can tell which one it is on. In GL order they come
  // as 1, 2, 4, 3, because an empty CC sorts before X.
  void SetUp() override {
    EmployeeFixture::SetUp();
    TableDefinition d;
    d.AddField("CO", ADS_STRING, 2)
        .AddField("CC", ADS_STRING, 4)
        .AddField("ACCT", ADS_INTEGER)
        .AddField("DEPT", ADS_STRING, 3)
        .AddField("AMT", ADS_INTEGER)
        .AddIndex("GL", "CO;CC;ACCT;DEPT");
    Create("COST", d);
    ADSHANDLE raw = RawOpen("COST");
    const char* rows[][5] = {{"C", "", "2100", "", "1"}, {"C", "", "2110", "", "2"}, {"C", "X", "2110", "", "3"},
                             {"C", "", "2110", "Y", "4"}};
    for (auto& r : rows) {
      ASSERT_EQ(AdsAppendRecord(raw), AE_SUCCESS);
      // Empty texts are skipped, so those fields keep what the appended record starts with and are
      // never written as values.
      for (int i = 0; i < 5; ++i)
        if (*r[i]) Text(raw, std::vector<const char*>{"CO", "CC", "ACCT", "DEPT", "AMT"}[static_cast<size_t>(i)], r[i]);
      ASSERT_EQ(AdsWriteRecord(raw), AE_SUCCESS);
    }
    AdsCloseTable(raw);
  }
  static Integer Amt(TDataSet* d) { return d->FieldByName("AMT")->AsInteger(); }
};

// An empty text is a key value like any other: it must not end the key early or stand for
// "anything". Dropping the empty CC would put 2110 in the wrong place and miss rows 2 and 4.
TEST_P(EmptyKeyTexts, FindKeyFindNearestAndRangesWithEmptyTextsBeforeOtherValues) {
  auto table = Table("COST");
  table->SetIndexName("GL");
  table->Open();
  EXPECT_TRUE(table->FindKey({Variant("C"), Variant(""), Variant(2110), Variant("")}));
  EXPECT_EQ(Amt(table.get()), 2);
  EXPECT_TRUE(table->FindKey({Variant("C"), Variant(""), Variant(2110), Variant("Y")}));
  EXPECT_EQ(Amt(table.get()), 4);
  EXPECT_FALSE(table->FindKey({Variant("C"), Variant(""), Variant(2120), Variant("")}));
  EXPECT_EQ(Amt(table.get()), 4);
  // No row has an empty CO. Treated as a beginning of zero length, the value would wrongly match
  // the first row.
  EXPECT_FALSE(table->FindKey({Variant("")}));
  EXPECT_TRUE(table->FindKey({Variant("C"), Variant("X")}));
  EXPECT_EQ(Amt(table.get()), 3);
  // 2105 lies between the accounts 2100 and 2110, so the nearest key is 2110 with an empty DEPT,
  // row 2.
  table->FindNearest({Variant("C"), Variant(""), Variant(2105)});
  EXPECT_EQ(Amt(table.get()), 2);
  // The empty CC limits the range on both sides. Taken as not given, it would let in row 3, whose
  // CC is X.
  table->SetRange({Variant("C"), Variant("")}, {Variant("C"), Variant("")});
  std::vector<Integer> seen;
  for (table->First(); !table->Eof(); table->Next()) seen.push_back(Amt(table.get()));
  EXPECT_EQ(seen, (std::vector<Integer>{1, 2, 4}));
}

TEST_P(EmptyKeyTexts, AnEmptyValueOnASingleTextIndexFindsOnlyAnEmptyRow) {
  TableDefinition d;
  d.AddField("NAME", ADS_STRING, 8).AddIndex("NAME", "NAME");
  Create("SETUP", d);
  ADSHANDLE raw = RawOpen("SETUP");
  for (const char* name : {"A", "B"}) {
    ASSERT_EQ(AdsAppendRecord(raw), AE_SUCCESS);
    Text(raw, "NAME", name);
    ASSERT_EQ(AdsWriteRecord(raw), AE_SUCCESS);
  }
  AdsCloseTable(raw);
  auto table = Table("SETUP");
  table->SetIndexName("NAME");
  table->Open();
  EXPECT_FALSE(table->FindKey({Variant("")}));
  // Posts a row with no field set. The same search that failed before now has an empty NAME to
  // find.
  table->Append();
  table->Post();
  EXPECT_TRUE(table->FindKey({Variant("")}));
  EXPECT_EQ(table->FieldByName("NAME")->AsString(), "");
}

// The two tables differ in the BYAB index, so going from 2 definitions to 3 proves that Update
// reads the newly named table and drops the old list. It does so without leaving the table open.
TEST_F(AdsFixture, IndexDefsFollowANewTableNameOnAClosedTable) {
  TableDefinition two, three;
  two.AddField("A", ADS_STRING, 4).AddField("B", ADS_INTEGER).AddIndex("BYA", "A").AddIndex("BYB", "B");
  three.AddField("A", ADS_STRING, 4).AddField("B", ADS_INTEGER).AddIndex("BYA", "A").AddIndex("BYB", "B").AddIndex(
      "BYAB", "A;B");
  Create("TWO", two);
  Create("THREE", three);
  auto table = Table("TWO");
  table->IndexDefs()->Update();
  ASSERT_EQ(table->IndexDefs()->Count(), 2);
  table->SetTableName("THREE");
  table->IndexDefs()->Update();
  ASSERT_EQ(table->IndexDefs()->Count(), 3);
  EXPECT_EQ(table->IndexDefs()->Items(2)->Name(), "BYAB");
  EXPECT_EQ(table->IndexDefs()->Items(2)->Fields(), "A;B");
  EXPECT_FALSE(table->Active());
}

// The IndexDefs test above is a TEST_F and runs once without a line here; these two suites run on
// both backends.
INSTANTIATE_TEST_SUITE_P(Backends, Keys, BothBackends(), BackendName);
INSTANTIATE_TEST_SUITE_P(Backends, EmptyKeyTexts, BothBackends(), BackendName);
