// Queries and stored procedures over the engine's SQL statements, read back through raw cursors.
#include "platform/data/DataSource.h"
#include "platform/dbtables/Query.h"
#include "platform/dbtables/tests/TableFixture.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/Strings.h"

namespace {

// Runs SQL against the employee table in the fixture's folder and checks both the rows a query
// returns and the changes it makes. Query builds a closed query with its text set, and a test then
// gives parameters before it opens or executes it. Changes are read back with RawName, whose
// cursor is separate from the query under test. The last test covers stored procedures, which are
// refused however they are started.
class QueryTest : public TableFixture {
 protected:
  void SetUp() override {
    TableFixture::SetUp();
    CreateEmployees();
  }
  // The name is the same for each query made here, so a test that uses two can rename one. The
  // caller owns the result.
  std::unique_ptr<TQuery> Query(const String& sql) {
    auto query = std::make_unique<TQuery>();
    query->SetName("Query1");
    query->SetDatabaseName(folder);
    query->SQL()->SetText(sql);
    return query;
  }
  // The NAME of an employee, read through a raw cursor.
  String RawName(const char* code) {
    // A new cursor for each call reads what the table holds now. Both values are trimmed because
    // the fields have a fixed width, and an unknown code gives an empty string.
    ADSHANDLE raw = RawOpen("EMP");
    String found;
    for (AdsGotoTop(raw); !Eof(raw); AdsSkip(raw, 1))
      if (TrimRight(GetText(raw, "CODE")) == code) found = TrimRight(GetText(raw, "NAME"));
    AdsCloseTable(raw);
    return found;
  }
};

TEST_F(QueryTest, ANamedParameterSelectsTheDepartmentsRowsAndAMasterGivesItsValue) {
  auto query = Query("SELECT CODE FROM EMP WHERE DEPT = :DEPT ORDER BY CODE");
  // Setting the text already creates the parameters, so they can be filled before Prepare.
  ASSERT_EQ(query->Params()->Count(), 1);
  query->ParamByName("dept")->SetAsString("D1");
  query->Prepare();
  EXPECT_TRUE(query->Prepared());
  query->Open();
  EXPECT_EQ(WalkAll(*query), (std::vector<String>{"E01", "E03", "E05"}));
  EXPECT_FALSE(query->CanModify());
  query->Close();

  // A parameter without any value is refused; a name used twice is given once.
  auto unset = Query("SELECT CODE FROM EMP WHERE DEPT = :DEPT");
  // This query has neither a value for DEPT nor a data source that could supply one.
  EXPECT_THROW(unset->Open(), EDatabaseError);
  query->SQL()->SetText("SELECT CODE FROM EMP WHERE DEPT = :DEPT OR CODE = :DEPT");
  // One assignment serves both places where the name stands. No CODE equals "D3", so E06 is found
  // through its department.
  query->ParamByName("DEPT")->SetAsString("D3");
  query->Open();
  EXPECT_EQ(WalkAll(*query), (std::vector<String>{"E06"}));
  query->Close();

  // Without a value of its own the parameter follows the master's DEPT.
  auto master = Query("SELECT DISTINCT DEPT FROM EMP ORDER BY DEPT");
  master->SetName("Master");
  TDataSource source;
  source.SetDataSet(master.get());
  auto detailQuery = Query("SELECT CODE FROM EMP WHERE DEPT = :DEPT ORDER BY CODE");
  // The parameter finds its value by name, in the master's DEPT field. The master lists D1, D2 and
  // D3, so one Next puts it on D2.
  detailQuery->SetDataSource(&source);
  master->Open();
  master->Next();
  detailQuery->Open();
  EXPECT_EQ(WalkAll(*detailQuery), (std::vector<String>{"E02", "E04"}));
  // Moving the master runs the open detail again with the new value, with no Close and Open in
  // between.
  master->Next();
  EXPECT_EQ(WalkAll(*detailQuery), (std::vector<String>{"E06"}));
}

TEST_F(QueryTest, ExecSQLChangesTheTableAndALiveSingleTableQueryPostsEdits) {
  auto update = Query("UPDATE EMP SET NAME = 'MOVED' WHERE DEPT = :DEPT");
  update->ParamByName("DEPT")->SetAsString("D2");
  update->ExecSQL();
  // D2 has two employees, E02 and E04; E01 in D1 is the control that must keep its name.
  EXPECT_EQ(update->RowsAffected(), 2);
  EXPECT_EQ(RawName("E02"), "MOVED");
  EXPECT_EQ(RawName("E04"), "MOVED");
  EXPECT_EQ(RawName("E01"), "SMITH");

  auto live = Query("SELECT * FROM EMP WHERE CODE = 'E03'");
  // The wish for an editable result is set before Open, and CanModify then tells whether it was
  // granted.
  live->SetRequestLive(true);
  live->Open();
  ASSERT_TRUE(live->CanModify());
  live->Edit();
  live->FieldByName("NAME")->SetAsString("JONESY");
  live->Post();
  live->Close();
  EXPECT_EQ(RawName("E03"), "JONESY");

  // A join cannot be live: it opens read-only even when asked.
  auto join = Query("SELECT a.CODE FROM EMP a, EMP b WHERE a.CODE = b.CODE");
  join->SetRequestLive(true);
  join->Open();
  EXPECT_FALSE(join->CanModify());
}

TEST_F(QueryTest, FailuresRaiseAndLeaveTheQueryClosedAndReusable) {
  auto query = Query("SELECT NOPE FROM EMP");
  EXPECT_THROW(query->Open(), EDatabaseError);
  EXPECT_FALSE(query->Active());
  // A failed open also undoes the preparation, so the same object can take a new text and open.
  EXPECT_FALSE(query->Prepared());
  query->SQL()->SetText("SELECT CODE FROM EMP");
  query->Open();
  EXPECT_EQ(query->RecordCount(), 6);
  query->Close();

  auto noRows = Query("DELETE FROM EMP WHERE CODE = 'ZZZ'");
  // Open needs a result set and a DELETE gives none, so it raises an error. The condition matches
  // no row, so the employees stay as they are in any case.
  EXPECT_THROW(noRows->Open(), EDatabaseError);
  EXPECT_EQ(noRows->Database(), nullptr);
}

TEST_F(QueryTest, WhereClausesAreFoundOutsideQuotedText) {
  // The cases cover a lower-case keyword after a line break, the letters inside a longer word, and
  // the word inside quotes.
  const std::vector<std::pair<const char*, bool>> cases = {
      {"SELECT * FROM EMP WHERE DEPT = 'D1'", true},
      {"select * from EMP\nwhere DEPT = 'D1'", true},
      {"SELECT * FROM EMP", false},
      {"SELECT * FROM EMP ORDER BY NOWHERE", false},
      {"SELECT 'WHERE' FROM EMP", false},
  };
  for (const auto& [sql, expected] : cases) EXPECT_EQ(Query(sql)->HasWhereClause(), expected) << sql;
}

TEST_F(QueryTest, StoredProceduresAreRefusedWithTheReason) {
  TStoredProc proc;
  proc.SetName("Proc1");
  proc.SetDatabaseName(folder);
  proc.SetStoredProcName("GET_TOTALS");
  // The plus sign turns each lambda into a plain function pointer, which gives the three the one
  // type that the list needs.
  for (auto run : {+[](TStoredProc& p) { p.Open(); }, +[](TStoredProc& p) { p.Prepare(); },
                   +[](TStoredProc& p) { p.ExecProc(); }}) {
    try {
      run(proc);
      ADD_FAILURE() << "the procedure ran";
    } catch (const EDatabaseError& e) {
      EXPECT_NE(String(e.what()).find("no stored procedures"), String::npos) << e.what();
    }
    EXPECT_FALSE(proc.Active());
  }
}

}  // namespace
