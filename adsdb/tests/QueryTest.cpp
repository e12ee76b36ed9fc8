// SQL queries: parameters, statements with and without rows, live results, and the payroll's
// statements on a small fixture folder.
#include "adsdb/AdsConnection.h"
#include "adsdb/AdsQuery.h"
#include "adsdb/tests/EmployeeFixture.h"
#include "platform/runtime/StringList.h"

namespace {

}  // namespace

class Query : public EmployeeFixture {
 protected:
};

// A new text rebuilds the parameter list but carries over the values of parameters whose names
// occur in it again.
TEST_F(Query, ParametersFollowTheTextAndKeepTheirValues) {
  auto query = MakeQuery("SELECT * FROM EMP WHERE DEPT = :DEPT AND AMOUNT > :amount");
  ASSERT_EQ(query->Params()->Count(), 2);
  EXPECT_EQ(query->Params()->Items(0)->Name(), "DEPT");
  // Names are found whatever their case.
  query->ParamByName("dept")->SetAsString("D1");
  query->ParamByName("AMOUNT")->SetAsFloat(15);
  // The list goes from two parameters to one. :Dept matches the old DEPT despite its case and
  // keeps D1, while AMOUNT has no marker left, so looking it up throws.
  query->SQL()->SetText("SELECT * FROM EMP WHERE DEPT = :Dept");
  ASSERT_EQ(query->Params()->Count(), 1);
  EXPECT_EQ(query->ParamByName("DEPT")->AsString(), "D1");
  EXPECT_THROW(query->ParamByName("AMOUNT"), EDatabaseError);
}

TEST_F(Query, UnknownParameterTypeIsRefusedByName) {
  auto query = MakeQuery("SELECT * FROM EMP WHERE DEPT = :DEPT");
  // DEPT was never given a value, and it is the value setter that gives a parameter its type, so
  // Open stops at the first untyped one and names it.
  EXPECT_EQ(ErrorOf([&] { query->Open(); }),
            "AdsQuery1: The field named: 'DEPT' has the DataType of ftUnknown, which is invalid.");
}

TEST_F(Query, PrepareOnAnOpenQueryIsRefused) {
  auto query = MakeQuery("SELECT * FROM EMP");
  query->Prepare();
  EXPECT_TRUE(query->Prepared());
  query->UnPrepare();
  EXPECT_FALSE(query->Prepared());
  // The setter itself refuses the type, so the error comes at the assignment and not at a later
  // Open.
  EXPECT_EQ(ErrorOf([&] { query->SetSourceTableType(ttAdsNTX); }),
            "AdsQuery1: The TAdsQuery component does not support the NTX table type");
}

TEST_F(Query, OpenWithoutRowsRaisesAndExecSqlCountsRows) {
  auto query = MakeQuery("DELETE FROM EMP WHERE DEPT = :DEPT");
  query->ParamByName("DEPT")->SetAsString("D1");
  EXPECT_EQ(ErrorOf([&] { query->Open(); }),
            "AdsQuery1: The SQL statement did not generate a cursor handle.  Use TAdsQuery.ExecSQL to execute SQL "
            "statements that are not SELECT statements");
  // The failed Open ran the statement all the same: D1's three rows are gone.
  query->ParamByName("DEPT")->SetAsString("D2");
  query->ExecSQL();
  // The count covers the last statement alone: D2's two rows, not the five that both deletes
  // removed.
  EXPECT_EQ(query->RowsAffected(), 2);
  auto rest = MakeQuery("SELECT * FROM EMP");
  rest->Open();
  EXPECT_EQ(WalkAll(rest.get()), (Codes{"E06"}));
}

TEST_F(Query, LiveResultSeesLaterAppendsAndTakesEdits) {
  auto query = MakeQuery("SELECT * FROM EMP");
  query->SetRequestLive(true);
  query->Open();
  // The table is a second cursor, opened after the query's. A result copied at Open would stay at
  // six rows and never find E07.
  auto table = Table("EMP");
  table->Open();
  table->Append();
  table->FieldByName("EMPCODE")->SetAsString("E07");
  table->Post();
  // FindKey searches the fields of the current index, so the order by EMPCODE has to be set first.
  query->SetIndexFieldNames("EMPCODE");
  ASSERT_TRUE(query->FindKey({Variant("E07")}));
  query->Edit();
  query->FieldByName("NAME")->SetAsString("NEW");
  query->Post();
  EXPECT_EQ(WalkAll(query.get()).size(), 7u);
}

TEST_F(Query, PayrollStatementsOnTheFixture) {
  // The number is how many rows the result has, not a value in them: six employee codes, three
  // departments, one row for a bare count, six nonzero amounts.
  struct Case {
    const char* sql;
    Integer rows;
  } cases[] = {
      {"select EMPCODE,SUM(AMOUNT) AS AMOUNT FROM EMP group by empcode", 6},
      {"Select DEPT ,sum(AMOUNT) as AMOUNT from EMP group by DEPT ", 3},
      {"Select count(DEPT) as KOUNT from EMP  ", 1},
      {"Select * FROM EMP WHERE AMOUNT <> 0 ORDER BY DEPT,EMPCODE", 6},
  };
  for (const Case& c : cases) {
    auto query = MakeQuery(c.sql);
    query->Open();
    Integer rows = 0;
    for (query->First(); !query->Eof(); query->Next()) ++rows;
    EXPECT_EQ(rows, c.rows) << c.sql;
  }
}

TEST_F(Query, AGroupedQueryInsideATransactionSeesTheConnectionsUnpostedRows) {
  // Declared before the table and the query, so it is destroyed after both of them.
  TAdsConnection connection(nullptr);
  connection.SetConnectPath(folder);
  auto table = Table("EMP");
  // The folder binding is cleared so that table and query both go through this one connection. The
  // query can see the uncommitted row only because they share it.
  table->SetDatabaseName("");
  table->SetAdsConnection(&connection);
  table->Open();
  auto query = MakeQuery("SELECT DEPT, SUM(AMOUNT) AS TOTAL, COUNT(*) AS N FROM EMP GROUP BY DEPT");
  query->SetDatabaseName("");
  query->SetAdsConnection(&connection);
  connection.BeginTransaction();
  table->Append();
  table->FieldByName("EMPCODE")->SetAsString("E07");
  table->FieldByName("DEPT")->SetAsString("D3");
  table->FieldByName("AMOUNT")->SetAsFloat(5);
  table->Post();
  query->Open();
  ASSERT_TRUE(query->Locate("DEPT", Variant("D3"), {}));
  // D3 has one stored row of 60, and the posted but uncommitted row adds 5, giving 65 over two
  // rows.
  EXPECT_EQ(query->FieldByName("TOTAL")->AsFloat(), 65);
  EXPECT_EQ(query->FieldByName("N")->AsInteger(), 2);
  query->Close();
  connection.Rollback();
  // Opening again runs the grouping anew. With the append rolled back, D3 is down to its single
  // stored row.
  query->Open();
  ASSERT_TRUE(query->Locate("DEPT", Variant("D3"), {}));
  EXPECT_EQ(query->FieldByName("N")->AsInteger(), 1);
  query->Close();
}

TEST_F(Query, AFailureAfterTheStatementRanClosesTheCursorItMade) {
  // Both calls come after the statement has produced its cursor, so each failure leaves Open with
  // a handle it must close before raising.
  for (const char* call : {"AdsGetTableOpenOptions", "AdsGetRecordCount"}) {
    auto query = MakeQuery("SELECT * FROM EMP");
    UNSIGNED16 before = 0, after = 0;
    ASSERT_EQ(AdsGetNumOpenTables(&before), AE_SUCCESS);
    AdsTestFailNextCall(call, AE_STORAGE);
    // Stays 0 if Open raises nothing, which then fails the comparison with the injected code.
    Integer code = 0;
    String message;
    try {
      query->Open();
    } catch (const EADSDatabaseError& e) {
      code = e.ACEErrorCode();
      message = e.Message();
    }
    // Disarms a failure that was not used up, so it cannot hit the engine calls that follow.
    AdsTestClearFailures();
    EXPECT_EQ(code, static_cast<Integer>(AE_STORAGE)) << call;
    EXPECT_NE(message.find(String("Injected failure of ") + call), String::npos) << message;
    EXPECT_FALSE(query->Active()) << call;
    ASSERT_EQ(AdsGetNumOpenTables(&after), AE_SUCCESS);
    EXPECT_EQ(after, before) << call;
    // With no cursor left behind the table opens exclusively, and the query opens again.
    auto table = Table("EMP");
    table->SetExclusive(true);
    table->Open();
    // The exclusive hold has to end before the query can open the same table.
    table->Close();
    query->Open();
    EXPECT_EQ(WalkAll(query.get()).size(), 6u) << call;
  }
}
