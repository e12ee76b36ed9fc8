// Index definitions and order, key searches, ranges and the master link.
#include "platform/data/DataSource.h"
#include "platform/dbtables/tests/TableFixture.h"

namespace {

// Drives a closed EMP table through its index definitions, key searches, ranges and master link,
// and compares the rows it then shows with fixed lists of codes or names. SetUp creates the
// employee rows before it makes the table, and each test opens the table itself when it needs
// rows. The expected lists rest on shared data: D1 holds E01 SMITH, E03 JONES and E05 DAVIS, D2
// holds BAKER and CLARK under E02 and E04, and D3 holds E06 EVANS. Changing those rows means
// reworking the expected lists here.
class Keys : public OnBothBackends<TableFixture> {
 protected:
  void SetUp() override {
    // GoogleTest calls just the most derived SetUp, so the base one has to be called by hand, and
    // before the employee table is made.
    TableFixture::SetUp();
    CreateEmployees();
    table = Table("EMP");
  }
  // GoogleTest builds a new fixture for each test, so an index, key or range set on this table
  // never reaches the next test.
  std::unique_ptr<TTable> table;
};

TEST_P(Keys, IndexDefsListTheTablesIndexesWithFieldsAndOptions) {
  table->IndexDefs()->Update();  // on a closed table
  EXPECT_FALSE(table->Active());
  TIndexDefs* defs = table->IndexDefs();
  // The count and the cases below go together: an index added to the employee table needs a new
  // number here and a new row there. The assert stops the test before a lookup in a wrong list is
  // dereferenced.
  ASSERT_EQ(defs->Count(), 5);
  struct Case {
    const char* name;
    const char* fields;
    TIndexOptions options;
  };
  const Case cases[] = {{"BYCODE", "CODE", TIndexOptions{ixUnique}},
                        {"BYDEPTCODE", "DEPT;CODE", TIndexOptions{}},
                        {"BYNAME", "NAME", TIndexOptions{}},
                        {"BYAMOUNTDESC", "AMOUNT", TIndexOptions{ixDescending}},
                        {"BYDEPTNAMEI", "DEPT;NAME", TIndexOptions{ixCaseInsensitive}}};
  for (const Case& c : cases) {
    TIndexDef* def = defs->Find(c.name);
    EXPECT_EQ(def->Fields(), c.fields) << c.name;
    // The whole option set is compared, so an extra option fails the test just as a missing one
    // does.
    EXPECT_EQ(def->Options(), c.options) << c.name;
  }
  // Field names are matched without regard to case: "dept;code" finds the index defined on
  // DEPT;CODE.
  EXPECT_EQ(table->GetIndexForFields("dept;code", false)->Name(), "BYDEPTCODE");
  EXPECT_EQ(table->GetIndexForFields("DEPT", false)->Name(), "BYDEPTCODE");  // leading fields
  EXPECT_EQ(table->GetIndexForFields("dept;name", true)->Name(), "BYDEPTNAMEI");
  EXPECT_EQ(table->GetIndexForFields("DEPT;CODE", true), nullptr);  // only a case-sensitive one
  EXPECT_EQ(table->GetIndexForFields("AMOUNT", false), nullptr);  // descending never serves
}

TEST_P(Keys, ADBaseTableListsAnIndexOfSeveralFieldsAsAnExpressionAndSeeksOnIt) {
  // The extension in the table name is enough to get the dBase form of the definitions, in either
  // case; no table type is set.
  for (const char* name : {"EMP.DBF", "emp.dbf"}) {
    SCOPED_TRACE(name);
    table->Close();
    table->SetTableName(name);
    table->IndexDefs()->Update();
    TIndexDef* deptCode = table->IndexDefs()->Find("BYDEPTCODE");
    // An index of several fields has no field list here. Its fields move to the expression, joined
    // with "+" where the plain table shows "DEPT;CODE".
    EXPECT_EQ(deptCode->Fields(), "");
    EXPECT_EQ(deptCode->Expression(), "DEPT+CODE");
    EXPECT_EQ(deptCode->Options(), TIndexOptions{ixExpression});
    EXPECT_EQ(table->IndexDefs()->Find("BYDEPTNAMEI")->Options(), (TIndexOptions{ixExpression, ixCaseInsensitive}));
    TIndexDef* byName = table->IndexDefs()->Find("BYNAME");
    // An index on a single field keeps its field list, even on a dBase name.
    EXPECT_EQ(byName->Fields(), "NAME");
    EXPECT_FALSE(byName->Options().Contains(ixExpression));
    // The search by fields compares field lists, and an expression index has none to compare.
    EXPECT_EQ(table->GetIndexForFields("DEPT;CODE", false), nullptr);
  }
  // Without the extension the same table gives field lists again once the definitions are updated.
  table->SetTableName("EMP");
  table->IndexDefs()->Update();
  EXPECT_EQ(table->IndexDefs()->Find("BYDEPTCODE")->Fields(), "DEPT;CODE");

  // On the expression index the key is written through its fields; the nearest key is found.
  table->SetTableName("EMP.DBF");
  table->SetIndexName("BYDEPTNAMEI");
  table->Open();
  // With no index fields to count, the key below has to be written through field names.
  EXPECT_EQ(table->IndexFieldCount(), 0);
  EXPECT_EQ(WalkAll(*table, "NAME"), (Codes{"DAVIS", "JONES", "SMITH", "BAKER", "CLARK", "EVANS"}));
  // Only DEPT is filled in. The index ignores case, so "d2" leads to the first D2 row by name,
  // BAKER.
  table->EditKey();
  table->FieldByName("DEPT")->SetAsString("d2");
  table->GotoNearest();
  EXPECT_EQ(table->FieldByName("NAME")->AsString(), "BAKER");
  // SetKey starts an empty key, whereas EditKey would go on from the "d2" key. D1 with "k" sorts
  // after JONES and before SMITH, so the search stops on SMITH.
  table->SetKey();
  table->FieldByName("DEPT")->SetAsString("D1");
  table->FieldByName("NAME")->SetAsString("k");
  table->GotoNearest();
  EXPECT_EQ(table->FieldByName("NAME")->AsString(), "SMITH");
  // An order by field names needs an index with a matching field list, so the pair that works on
  // plain EMP is refused here.
  EXPECT_THROW(table->SetIndexFieldNames("DEPT;CODE"), EDatabaseError);
}

TEST_P(Keys, IndexNameAndIndexFieldNamesSwitchTheOrder) {
  table->Open();
  table->SetIndexName("BYNAME");
  EXPECT_EQ(WalkAll(*table, "NAME"), (Codes{"BAKER", "CLARK", "DAVIS", "EVANS", "JONES", "SMITH"}));
  EXPECT_EQ(table->IndexFieldCount(), 1);
  EXPECT_EQ(table->IndexFields(0)->FieldName(), "NAME");
  EXPECT_TRUE(table->FieldByName("NAME")->IsIndexField());
  // The index name and the index field names are two ways to choose one order, so setting the
  // fields empties the name.
  table->SetIndexFieldNames("DEPT;CODE");
  EXPECT_EQ(table->IndexName(), "");
  // DEPT sorts first and CODE within it: D1 gives E01, E03, E05, then D2 gives E02, E04, then D3
  // gives E06.
  EXPECT_EQ(WalkAll(*table), (Codes{"E01", "E03", "E05", "E02", "E04", "E06"}));
  EXPECT_EQ(table->IndexFieldCount(), 2);
  // Fields map to the index when they are its leading ones, so DEPT does and CODE alone does not.
  // The second argument asks for an index that ignores case, which BYDEPTCODE is not.
  EXPECT_TRUE(table->MapsToIndex("DEPT", false));
  EXPECT_TRUE(table->MapsToIndex("dept;code", false));
  EXPECT_FALSE(table->MapsToIndex("CODE", false));
  EXPECT_FALSE(table->MapsToIndex("DEPT", true));
  // The amounts rise with the codes, so the descending index gives the codes backwards.
  table->SetIndexName("BYAMOUNTDESC");
  EXPECT_EQ(WalkAll(*table), (Codes{"E06", "E05", "E04", "E03", "E02", "E01"}));
  table->SetIndexName("");
  EXPECT_EQ(WalkAll(*table), (Codes{"E01", "E02", "E03", "E04", "E05", "E06"}));

  // An index the table lacks: a clear error, and the order and record stay.
  table->SetIndexName("BYNAME");
  // Stepping to the second name, CLARK, makes a jump back to the top visible after the failed
  // switch.
  table->First();
  table->Next();
  try {
    table->SetIndexName("NOSUCH");
    ADD_FAILURE() << "an unknown index was taken";
  } catch (const EDatabaseError& e) {
    EXPECT_NE(e.Message().find("Index 'NOSUCH' not found"), String::npos) << e.Message();
  }
  EXPECT_EQ(table->IndexName(), "BYNAME");
  EXPECT_EQ(table->FieldByName("NAME")->AsString(), "CLARK");
  // Walk starts at the current record, unlike WalkAll, so BAKER is absent from the list.
  EXPECT_EQ(Walk(*table, "NAME"), (Codes{"CLARK", "DAVIS", "EVANS", "JONES", "SMITH"}));
  EXPECT_THROW(table->SetIndexFieldNames("AMOUNT;NAME"), EDatabaseError);
  EXPECT_EQ(table->IndexName(), "BYNAME");
}

TEST_P(Keys, FindKeyFindNearestAndTheKeyState) {
  table->SetIndexName("BYNAME");
  table->Open();
  EXPECT_TRUE(table->FindKey({Variant("JONES")}));
  EXPECT_EQ(table->FieldByName("CODE")->AsString(), "E03");
  // A miss keeps the record.
  EXPECT_FALSE(table->FindKey({Variant("JOHNSON")}));
  EXPECT_EQ(table->FieldByName("CODE")->AsString(), "E03");
  // Nearest stops on the next key; a partial text finds its first match.
  table->FindNearest({Variant("CA")});
  EXPECT_EQ(table->FieldByName("NAME")->AsString(), "CLARK");
  // "K" sorts after JONES and before SMITH, just as "CA" above sorts after BAKER and before CLARK.
  table->FindNearest({Variant("K")});
  EXPECT_EQ(table->FieldByName("NAME")->AsString(), "SMITH");

  // Keys edited through the fields, as the incremental searches do.
  table->SetKey();
  // In this state a field assignment goes to the key buffer, not to the record; GotoNearest or
  // GotoKey ends the state.
  EXPECT_EQ(table->State(), dsSetKey);
  table->FieldByName("NAME")->SetAsString("DAV");
  table->GotoNearest();
  EXPECT_EQ(table->State(), dsBrowse);
  EXPECT_EQ(table->FieldByName("NAME")->AsString(), "DAVIS");
  table->EditKey();
  EXPECT_EQ(table->FieldByName("NAME")->AsString(), "DAV");  // the key kept
  table->FieldByName("NAME")->SetAsString("EVANS");
  // GotoKey needs the full key, so the partial "DAV" is replaced by "EVANS" first.
  EXPECT_TRUE(table->GotoKey());
  EXPECT_EQ(table->FieldByName("CODE")->AsString(), "E06");

  // Bad keys: clear errors, the record and state unchanged.
  EXPECT_THROW(table->FindKey({Variant("A"), Variant("B")}), EDatabaseError);
  table->SetIndexName("BYAMOUNTDESC");
  table->FindKey({Variant(30)});
  EXPECT_EQ(table->FieldByName("CODE")->AsString(), "E03");
  // Text that cannot become a number raises an error instead of counting as a miss, and the table
  // stays on E03, found just above.
  EXPECT_THROW(table->FindKey({Variant("thirty")}), EDatabaseError);
  EXPECT_EQ(table->State(), dsBrowse);
  EXPECT_EQ(table->FieldByName("CODE")->AsString(), "E03");
  table->SetIndexName("");
  EXPECT_THROW(table->FindKey({Variant("E01")}), EDatabaseError);  // natural order has no key

  // An index that orders without case finds "smith" for SMITH; the key state maps to it.
  table->SetIndexName("BYDEPTNAMEI");
  EXPECT_TRUE(table->FindKey({Variant("d1"), Variant("smith")}));
  EXPECT_EQ(table->FieldByName("CODE")->AsString(), "E01");
  // This index ignores case, so the same question that BYDEPTCODE answers with false is true here.
  EXPECT_TRUE(table->MapsToIndex("DEPT", true));
  // Within D2, "c" sorts after BAKER and before CLARK.
  table->FindNearest({Variant("d2"), Variant("c")});
  EXPECT_EQ(table->FieldByName("NAME")->AsString(), "CLARK");
}

TEST_P(Keys, RangesShowOnlyTheirKeysAndTheRangeEndBufferTellsItWasChanged) {
  table->SetIndexName("BYNAME");
  table->Open();
  // The end key is compared as a whole value, not as a prefix: DAVIS sorts after "D" and falls
  // outside.
  table->SetRange({Variant("B")}, {Variant("D")});
  EXPECT_EQ(WalkAll(*table, "NAME"), (Codes{"BAKER", "CLARK"}));
  // Both ends belong to the range when they equal a key, so BAKER and DAVIS are shown.
  table->SetRange({Variant("BAKER")}, {Variant("DAVIS")});
  EXPECT_EQ(WalkAll(*table, "NAME"), (Codes{"BAKER", "CLARK", "DAVIS"}));
  EXPECT_EQ(table->RecordCount(), 3);
  table->CancelRange();
  EXPECT_EQ(WalkAll(*table, "NAME").size(), 6u);
  EXPECT_FALSE(table->RangeEndChanged());

  table->SetRangeStart();
  table->FieldByName("NAME")->SetAsString("JONES");
  // Post here stores the range's start key and leaves the range editing state; it writes no
  // employee record.
  table->Post();
  EXPECT_TRUE(table->RangeStartChanged());
  EXPECT_FALSE(table->RangeEndChanged());
  // With just a start set, the range runs to the end of the index.
  table->ApplyRange();
  EXPECT_EQ(WalkAll(*table, "NAME"), (Codes{"JONES", "SMITH"}));
  // The start is still JONES from the earlier edit, so an end of JONES leaves that one name.
  table->SetRangeEnd();
  table->FieldByName("NAME")->SetAsString("JONES");
  table->Post();
  EXPECT_TRUE(table->RangeEndChanged());
  table->ApplyRange();
  EXPECT_EQ(WalkAll(*table, "NAME"), (Codes{"JONES"}));
  // Clearing the current range's buffers lets the same range be set again.
  table->ResetCurrentRange();
  // The start and end keys outlive the reset, so no new values are needed before applying them.
  table->ApplyRange();
  EXPECT_EQ(WalkAll(*table, "NAME"), (Codes{"JONES"}));
  table->CancelRange();
  EXPECT_EQ(WalkAll(*table, "NAME").size(), 6u);
}

TEST_P(Keys, ADetailFollowsItsMasterTakesItsKeyAndShowsNothingForAnEmptyMaster) {
  TableDefinition d;
  d.AddField("DEPT", ADS_STRING, 4).AddField("TITLE", ADS_STRING, 10).AddIndex("BYDEPT", "DEPT");
  Create("DEPTS", d);
  ADSHANDLE raw = RawOpen("DEPTS");
  // D1 and D2 have employees, while D9 has none, which gives the test a master row with no
  // details.
  for (const char* code : {"D1", "D2", "D9"}) {
    ASSERT_EQ(AdsAppendRecord(raw), AE_SUCCESS);
    Text(raw, "DEPT", code);
    ASSERT_EQ(AdsWriteRecord(raw), AE_SUCCESS);
  }
  AdsCloseTable(raw);
  auto master = Table("DEPTS");
  master->SetIndexName("BYDEPT");
  master->Open();
  TDataSource source;
  source.SetDataSet(master.get());
  // The master's DEPT is matched with the first field of this index, and CODE then orders the rows
  // inside one department.
  table->SetIndexName("BYDEPTCODE");
  table->SetMasterSource(&source);
  table->SetMasterFields("DEPT");
  table->Open();
  EXPECT_EQ(WalkAll(*table), (Codes{"E01", "E03", "E05"}));
  // Moving the master is enough: the open detail shows the new department's rows without a call of
  // its own.
  master->Next();
  EXPECT_EQ(WalkAll(*table), (Codes{"E02", "E04"}));
  master->Next();  // D9 has no employees
  EXPECT_TRUE(table->IsEmpty());
  table->Append();
  // The appended row takes its linked field from the master's current row, so it belongs to D9
  // before anything is typed.
  EXPECT_EQ(table->FieldByName("DEPT")->AsString(), "D9");
  table->FieldByName("CODE")->SetAsString("E09");
  table->Post();
  EXPECT_EQ(WalkAll(*table), (Codes{"E09"}));

  // An empty master shows nothing.
  TableDefinition none;
  none.AddField("DEPT", ADS_STRING, 4).AddIndex("BYDEPT", "DEPT");
  Create("NODEPTS", none);
  auto empty = Table("NODEPTS");
  empty->Open();
  // Giving the source another dataset links the open detail again at once.
  source.SetDataSet(empty.get());
  EXPECT_TRUE(table->IsEmpty());
  EXPECT_EQ(table->RecordCount(), 0);
  // With no master dataset the restriction is gone: six employees and the E09 added above make
  // seven.
  source.SetDataSet(nullptr);
  EXPECT_EQ(WalkAll(*table).size(), 7u);
}

// The parameterized tests above get their backends from this line; without it they would not run.
INSTANTIATE_TEST_SUITE_P(Backends, Keys, BothBackends(), BackendName);

}  // namespace
