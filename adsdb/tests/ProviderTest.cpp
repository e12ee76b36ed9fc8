// What tables and queries answer a provider: table names, default orders, key fields, index
// selections, parameters as ranges, updates through OnUpdateRecord, statements and
// transactions through the connection, and master-detail link fields.
#include "adsdb/AdsConnection.h"
#include "adsdb/AdsQuery.h"
#include "adsdb/tests/EmployeeFixture.h"
#include "platform/data/DataSource.h"
#include "platform/data/Params.h"
#include "platform/runtime/StringList.h"

namespace {

class Provider : public EmployeeFixture {
 protected:
  // Puts the dataset's name in front, because master and detail are both the table EMP in the link
  // test and the field name alone would not tell which side it came from.
  static std::vector<String> Names(const std::vector<TField*>& fields) {
    std::vector<String> names;
    for (TField* f : fields) names.push_back(f->DataSet()->Name() + "." + f->FieldName());
    return names;
  }
  // Counts through a newly opened table, so the result does not depend on the cursor of the
  // component being tested.
  Integer RowCount() {
    auto table = Table("EMP");
    table->Open();
    return static_cast<Integer>(WalkAll(table.get()).size());
  }
};

// The extension goes only when three letters follow the last dot and something remains in front of
// it: DATA.OLD.adt gives DATA.OLD, in lower case too, while EMP.A and .ADT stay whole.
TEST_F(Provider, TableNamesLoseOnlyAThreeLetterExtension) {
  struct Case {
    const char* tableName;
    const char* providerName;
  };
  for (const Case& c : {Case{"EMP", "EMP"}, Case{"EMP.ADT", "EMP"}, Case{"A.ADT", "A"}, Case{".ADT", ".ADT"},
                        Case{"EMP.A", "EMP.A"}, Case{"DATA.OLD.adt", "DATA.OLD"}, Case{"EMPLOYEE", "EMPLOYEE"}}) {
    TAdsTable table;
    table.SetTableName(c.tableName);
    EXPECT_EQ(table.PSGetTableName(), c.providerName) << c.tableName;
  }
  TAdsTable table;
  table.SetTableName("EMP");
  // An empty command text changes nothing; a non-empty one becomes the table name with its
  // extension kept, as the shortening belongs to PSGetTableName.
  table.PSSetCommandText("");
  EXPECT_EQ(table.TableName(), "EMP");
  table.PSSetCommandText("OTHER.ADT");
  EXPECT_EQ(table.TableName(), "OTHER.ADT");
  EXPECT_TRUE(table.PSIsSQLBased());
  EXPECT_TRUE(table.PSIsSQLSupported());
  EXPECT_EQ(table.PSGetQuoteChar(), "");
}

TEST_F(Provider, DefaultOrderKeyFieldsAndIndexSelection) {
  auto table = Table("EMP");
  table->Open();
  struct Case {
    const char* indexName;
    const char* indexFieldNames;
    const char* order;
  };
  // Without an index in force the first unique definition serves (the engine has no primary).
  for (const Case& c : {Case{"DEPTEMP", "", "DEPT;EMPCODE"}, Case{"", "NAME", "NAME"}, Case{"", "", "EMPCODE"}}) {
    // The cases share one table and depend on their order: each selection replaces the one before,
    // and the empty third one leaves no index in force.
    if (*c.indexName) table->SetIndexName(c.indexName);
    else table->SetIndexFieldNames(c.indexFieldNames);
    std::unique_ptr<TIndexDef> order = table->PSGetDefaultOrder();
    ASSERT_TRUE(order);
    EXPECT_EQ(order->Fields(), c.order);
  }
  // The options act as a filter: ixUnique leaves only EMPCODE, while an empty set lets all four
  // definitions through.
  std::unique_ptr<TIndexDefs> unique = table->PSGetIndexDefs(TIndexOptions{ixUnique});
  ASSERT_EQ(unique->Count(), 1);
  EXPECT_EQ(unique->Items(0)->Name(), "EMPCODE");
  EXPECT_EQ(table->PSGetIndexDefs(TIndexOptions{})->Count(), 4);

  EXPECT_EQ(table->PSGetKeyFields(), "EMPCODE");
  // A field flagged pfInKey takes precedence over the unique index, although no unique index is on
  // NAME.
  table->FieldByName("NAME")->SetProviderFlags(TProviderFlags{pfInKey});
  EXPECT_EQ(table->PSGetKeyFields(), "NAME");
  // Closed and without fields: any unique index; no table file: no key.
  auto closed = Table("EMP");
  EXPECT_EQ(closed->PSGetKeyFields(), "EMPCODE");
  auto missing = Table("NOPE");
  EXPECT_EQ(missing->PSGetKeyFields(), "");
}

TEST_F(Provider, ParametersBecomeARangeOnTheIndexInForce) {
  auto table = Table("EMP");
  // The index is chosen first because the values form a range on its fields. The first parameter
  // has no name and still works, so a name is not required.
  table->SetIndexName("DEPT");
  TParams params;
  params.CreateParam(ftString, "", ptInput)->SetAsString("D2");
  // The table is still closed at this point; setting the parameters opens it.
  table->PSSetParams(&params);
  EXPECT_TRUE(table->Active());
  EXPECT_EQ(WalkAll(table.get()), (Codes{"E02", "E04"}));
  params.Clear();
  params.CreateParam(ftString, "DEPT", ptInput)->SetAsString("D1");
  table->PSSetParams(&params);
  EXPECT_EQ(WalkAll(table.get()), (Codes{"E01", "E03", "E05"}));
  params.Clear();
  // An empty list lifts the range: all six rows return, still in the order of the DEPT index,
  // which is why E02 comes after E05.
  table->PSSetParams(&params);
  EXPECT_EQ(WalkAll(table.get()), (Codes{"E01", "E03", "E05", "E02", "E04", "E06"}));
}

TEST_F(Provider, UpdatesAreAppliedOnlyWhenTheHandlerSaysSo) {
  auto table = Table("EMP");
  table->Open();
  // With no handler assigned the answer is false, so the update is not applied by default.
  EXPECT_FALSE(table->PSUpdateRecord(ukModify, table.get()));
  struct Handler : TObject {
    TUpdateAction answer = uaFail;
    TUpdateKind seenKind = ukModify;
    TDataSet* seenDelta = nullptr;
    void OnUpdate(TDataSet* delta, TUpdateKind kind, TUpdateAction& action) {
      // The action arrives as uaFail, so a handler that leaves it alone declines the update.
      EXPECT_EQ(action, uaFail);
      seenDelta = delta;
      seenKind = kind;
      action = answer;
    }
  } handler;
  table->OnUpdateRecord = TUpdateRecordEvent(&handler, &Handler::OnUpdate);
  // A second dataset serves as the delta, so that the identity check can tell it from the table
  // raising the event.
  auto delta = Table("EMP");
  EXPECT_FALSE(table->PSUpdateRecord(ukInsert, delta.get()));
  EXPECT_EQ(handler.seenKind, ukInsert);
  EXPECT_EQ(handler.seenDelta, delta.get());
  handler.answer = uaApplied;
  EXPECT_TRUE(table->PSUpdateRecord(ukDelete, delta.get()));
  // Skipping counts as not applied; of the three answers tried, uaApplied alone yields true.
  handler.answer = uaSkip;
  EXPECT_FALSE(table->PSUpdateRecord(ukDelete, delta.get()));
}

TEST_F(Provider, StatementsAndTransactionsGoThroughTheConnection) {
  auto table = Table("EMP");
  EXPECT_EQ(ErrorOf([&] { table->PSExecuteStatement("DELETE FROM EMP", nullptr, nullptr); }),
            "AdsTable1: A TAdsConnection component is required for TClientDataSet/IProvider support. Use either "
            "the AdsConnection  property or the Database property to specify a TAdsConnection instance.");
  // Unlike running a statement, asking about a transaction without a connection raises no error
  // and just answers false.
  EXPECT_FALSE(table->PSInTransaction());

  TAdsConnection connection(nullptr);
  connection.SetConnectPath(folder);
  auto bound = std::make_unique<TAdsTable>();
  bound->SetAdsConnection(&connection);
  bound->SetTableName("EMP");
  EXPECT_FALSE(bound->PSInTransaction());  // not connected yet

  TParams params;
  params.CreateParam(ftString, "DEPT", ptInput)->SetAsString("D1");
  std::unique_ptr<TDataSet> rows;
  // Given a place for the result, the call hands over a dataset that rows then owns, and returns
  // 0. With nullptr, as in the deletes below, it returns the number of rows affected.
  EXPECT_EQ(bound->PSExecuteStatement("SELECT * FROM EMP WHERE DEPT = :DEPT", &params, &rows), 0);
  ASSERT_TRUE(rows);
  EXPECT_EQ(WalkAll(static_cast<TAdsDataSet*>(rows.get())), (Codes{"E01", "E03", "E05"}));
  rows.reset();

  bound->PSStartTransaction();
  EXPECT_TRUE(bound->PSInTransaction());
  params.Items(0)->SetAsString("D2");
  EXPECT_EQ(bound->PSExecuteStatement("DELETE FROM EMP WHERE DEPT = :DEPT", &params, nullptr), 2);
  // false rolls back, so the six rows are still there after two were deleted. The same delete
  // ended with true is kept and leaves 6 - 2 = 4.
  bound->PSEndTransaction(false);
  EXPECT_FALSE(bound->PSInTransaction());
  EXPECT_EQ(RowCount(), 6);
  bound->PSStartTransaction();
  EXPECT_EQ(bound->PSExecuteStatement("DELETE FROM EMP WHERE DEPT = :DEPT", &params, nullptr), 2);
  bound->PSEndTransaction(true);
  EXPECT_EQ(RowCount(), 4);
}

TEST_F(Provider, AQueryAnswersFromItsSqlText) {
  // The sort uses a column number: 1 is the first column of the result, EMPCODE, so the default
  // order is NAME;EMPCODE with NAME alone descending. The alias e must not end up in the table
  // name.
  auto query = MakeQuery("SELECT * FROM EMP e WHERE e.DEPT = :DEPT ORDER BY NAME DESC, 1");
  EXPECT_EQ(query->PSGetTableName(), "EMP");
  EXPECT_EQ(query->PSGetParams(), query->Params());
  query->ParamByName("DEPT")->SetAsString("D1");
  query->Open();
  std::unique_ptr<TIndexDef> order = query->PSGetDefaultOrder();
  ASSERT_TRUE(order);
  EXPECT_EQ(order->Fields(), "NAME;EMPCODE");
  EXPECT_EQ(order->DescFields(), "NAME");

  TParams params;
  params.CreateParam(ftString, "DEPT", ptInput)->SetAsString("D2");
  // New values close the open query; the empty list further down leaves the earlier value D2 in
  // place.
  query->PSSetParams(&params);
  EXPECT_FALSE(query->Active());
  EXPECT_EQ(query->ParamByName("DEPT")->AsString(), "D2");
  TParams none;
  query->PSSetParams(&none);
  EXPECT_EQ(query->ParamByName("DEPT")->AsString(), "D2");

  query->PSSetCommandText("");
  EXPECT_EQ(query->PSGetTableName(), "EMP");
  query->PSSetCommandText("DELETE FROM EMP WHERE DEPT = :DEPT");
  // The value is set again after the change of text, so that the delete takes the single D3 row
  // and leaves 6 - 1 = 5.
  query->ParamByName("DEPT")->SetAsString("D3");
  query->PSExecute();
  EXPECT_EQ(query->RowsAffected(), 1);
  EXPECT_EQ(RowCount(), 5);
}

TEST_F(Provider, LinkFieldsOfDetailTablesAndQueries) {
  auto master = Table("EMP");
  master->SetName("Master");
  master->Open();
  TDataSource source;
  source.SetDataSet(master.get());

  auto detail = Table("EMP");
  detail->SetName("Detail");
  detail->SetIndexName("DEPTEMP");
  std::vector<TField*> masterFields, detailFields;
  // Without a master source neither side has link fields. The same two vectors serve the later
  // calls, whose checks expect the contents to be replaced and not added to.
  detail->GetProviderAttributes(masterFields, detailFields);
  EXPECT_TRUE(masterFields.empty() && detailFields.empty());
  detail->SetMasterSource(&source);
  detail->SetMasterFields("DEPT");
  detail->Open();
  detail->GetProviderAttributes(masterFields, detailFields);
  EXPECT_EQ(Names(masterFields), (std::vector<String>{"Master.DEPT"}));
  // The detail side lists all fields of the index DEPTEMP and not just the linked one, so it can
  // be longer than the master side.
  EXPECT_EQ(Names(detailFields), (std::vector<String>{"Detail.DEPT", "Detail.EMPCODE"}));

  // DEPT is the master's but not a column of the query: it links nothing.
  auto query = MakeQuery("SELECT EMPCODE, NAME FROM EMP WHERE DEPT = :DEPT AND EMPCODE <> :EMPCODE");
  query->SetDataSource(&source);
  query->Open();
  query->GetProviderAttributes(masterFields, detailFields);
  EXPECT_EQ(Names(masterFields), (std::vector<String>{"Master.EMPCODE"}));
  EXPECT_EQ(Names(detailFields), (std::vector<String>{"AdsQuery1.EMPCODE"}));
}

}  // namespace

namespace {

TEST_F(Provider, LastAutoIncrementOfATableAndOfAStatement) {
  TableDefinition d;
  d.AddField("ID", ADS_AUTOINC).AddField("NAME", ADS_STRING, 10);
  Create("AUTO", d);
  auto table = Table("AUTO");
  table->Open();
  for (const char* name : {"ANNA", "BEN"}) {
    table->Append();
    table->FieldByName("NAME")->SetAsString(name);
    table->Post();
  }
  // The two posted rows were numbered 1 and 2.
  EXPECT_EQ(table->GetLastAutoInc(), 2);
  auto query = MakeQuery("INSERT INTO AUTO (NAME) VALUES ('CARL')");
  query->ExecSQL();
  // Numbers are never reused, though the statement's may skip ones the table's cursor holds.
  table->Close();
  // After reopening, the row inserted by the statement is reached with Last, and its stored ID can
  // be compared with the number that the query reports.
  table->Open();
  table->Last();
  EXPECT_EQ(table->FieldByName("NAME")->AsString(), "CARL");
  EXPECT_EQ(query->GetLastAutoInc(), table->FieldByName("ID")->AsInteger());
  EXPECT_GT(query->GetLastAutoInc(), 2);
}

}  // namespace
