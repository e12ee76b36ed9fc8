// SQL statements on small fixture tables: the payroll's statement shapes with their rows, result
// types, dynamic cursors that see later appends, data changes, DDL and the errors.
#include "platform/engine/tests/EngineFixture.h"

#include "platform/engine/TestHook.h"
#include "platform/engine/tests/ServerStorage.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

// Each test runs on a folder and on a server. There the company is made on a folder and moved.
class SqlTest : public EngineFixture, public ::testing::WithParamInterface<CompanyStorage> {
 protected:
  // Builds the company on a folder for both parameters. For a server it then closes the statement
  // and the connection and moves the folder over, so both backends start from the same rows. The
  // skip comes first, so a test that cannot run on a server builds nothing. Nearly every expected
  // row and count below is derived from the rows inserted here, so changing one changes many
  // tests.
  void SetUp() override {
    if (GetParam() == CompanyStorage::Server && RunningTestIsOneOf(kNotOnAServer))
      GTEST_SKIP() << "It needs tables, cursors or transactions on a server, which its SQL path does not give.";
    EngineFixture::SetUp();
    Exec("CREATE TABLE GLCOST (USERID CHAR(10), EMPCODE CHAR(12), DEBIT_CREDIT CHAR(1), GLCODE CHAR(10),"
         " COST_CENTRE CHAR(10), AMOUNT CURDOUBLE(15,4), DEBIT NUMERIC(12,2), CREDIT NUMERIC(12,2), \"DESC\" CHAR(20))");
    // The index has two parts, GLCODE then COST_CENTRE. The batch test below relies on both: it
    // scopes on the first part alone and expects a row of cost centre C2 after those of C1 under
    // the same GLCODE.
    Exec("CREATE INDEX GLCODE ON GLCOST (GLCODE;COST_CENTRE)");
    Exec("CREATE TABLE Employee (EMP_NO CHAR(12), EMP_NAME CHAR(30), Category_Code CHAR(4), HIRED_DATE DATE,"
         " TERMINATION_DATE DATE, hide_wage CHAR(1))");
    Exec("CREATE TABLE P_HTRX (EMPCODE CHAR(12), PERIOD CHAR(6), CYCLE CHAR(1), BASIC CURDOUBLE(15,2), NETT_WAGE CURDOUBLE(15,2))");
    Exec("CREATE TABLE MEDICAL (EMPCODE CHAR(12), CLAIM_APPROVED LOGICAL, EMPLOYER_AMOUNT NUMERIC(10,2), COST_CENTRE CHAR(10))");
    // Each employee has one debit and one credit line. The third row has AMOUNT 0 but DEBIT 50, so
    // a condition AMOUNT <> 0 keeps three of the four rows while the DEBIT sums still count it.
    // DESC is left out of the insert, which is why a GLCOST row read with * ends in a bar with
    // nothing after it.
    const char* gl[][8] = {{"U1", "E1", "D", "G100", "C1", "100", "100", "0"}, {"U1", "E1", "C", "G200", "C1", "-100", "0", "100"},
                           {"U2", "E2", "D", "G100", "C2", "0", "50", "0"},     {"U2", "E2", "C", "G300", "C2", "-50", "0", "50"}};
    for (auto& r : gl)
      Exec(std::string("INSERT INTO GLCOST (USERID, EMPCODE, DEBIT_CREDIT, GLCODE, COST_CENTRE, AMOUNT, DEBIT, CREDIT) VALUES('") +
           r[0] + "','" + r[1] + "','" + r[2] + "','" + r[3] + "','" + r[4] + "'," + r[5] + "," + r[6] + "," + r[7] + ")");
    Exec("INSERT INTO Employee (EMP_NO, EMP_NAME, Category_Code, HIRED_DATE, hide_wage) VALUES('E1','Alpha','MGR','2001-04-05','F')");
    // E2 has hide_wage 'T', E1 has 'F'. Queries on hide_wage therefore pick exactly one of the two
    // employees, and a result with both shows that the condition was lost.
    Exec("INSERT INTO Employee (EMP_NO, EMP_NAME, Category_Code, HIRED_DATE, TERMINATION_DATE, hide_wage)"
         " VALUES('E2','Beta','STF','2002-01-01','2003-06-30','T')");
    // The two E1 rows share period and cycle, so a grouped query has something to add up: 1000 +
    // 200 and 900 + 150. E2's second row stands alone in period 200302 and cycle E, which makes it
    // the single match for either condition.
    Exec("INSERT INTO P_HTRX VALUES('E1','200301','M',1000,900)");
    Exec("INSERT INTO P_HTRX VALUES('E1','200301','M',200,150)");
    Exec("INSERT INTO P_HTRX VALUES('E2','200301','M',500,400)");
    Exec("INSERT INTO P_HTRX VALUES('E2','200302','E',10,5)");
    Exec("INSERT INTO MEDICAL VALUES('E1',TRUE,12.5,'C1')");
    Exec("INSERT INTO MEDICAL VALUES('E1',FALSE,99,'C1')");
    // The NULL cost centre is deliberate test data: COST_CENTRE <> '' must not let this row
    // through, since a comparison with NULL is not true.
    Exec("INSERT INTO MEDICAL VALUES('E2',TRUE,7.5,NULL)");
    if (GetParam() == CompanyStorage::Server) {
      AdsCloseSQLStatement(statement);
      // Reset to zero so that Statement() makes a new handle on the server connection; the old one
      // belonged to the folder connection that is closed next.
      statement = 0;
      AdsDisconnect(connection);
      connection = MoveToServer(folder);
      ASSERT_NE(connection, 0u);
    }
  }
  // Transactions and tables made by SQL are not the SQL path's on a server; SQLite's
  // own words for a syntax error and for a name in backquotes are not the server's.
  static inline const std::set<std::string> kNotOnAServer = {
      "TransactionsCommitAndRollBack", "MorePayrollStatementsGiveTheirRows", "BadStatementsNameWhatIsWrong",
      "TheEnginesOwnFunctionsAreNoPartOfTheDialect"};
  // Runs after a skipped SetUp too, when there are no cursors and the statement is still 0, hence
  // the check. Cursors go first, then the statement, and the base class comes last because the
  // handles belong to its connection.
  void TearDown() override {
    for (ADSHANDLE c : cursors) AdsCloseTable(c);
    if (statement) AdsCloseSQLStatement(statement);
    EngineFixture::TearDown();
  }

  // Made at first use rather than in SetUp, because the server case swaps the connection halfway
  // through. Tests that call this share one statement with Exec, so an Exec in between replaces
  // what was prepared on it.
  ADSHANDLE Statement() {
    if (!statement) {
      EXPECT_EQ(AdsCreateSQLStatement(connection, &statement), AE_SUCCESS);
    }
    return statement;
  }
  // For statements that return no rows: a cursor handle other than 0 fails the test. The ASSERT
  // leaves just this helper, so a failed Exec in a test body is reported but the test goes on; in
  // SetUp the fatal failure keeps the test body from running.
  void Exec(const std::string& sql) {
    ADSHANDLE cursor = 0;
    ASSERT_EQ(AdsExecuteSQLDirect(Statement(), sql.c_str(), &cursor), AE_SUCCESS) << sql << "\n" << LastErrorText();
    EXPECT_EQ(cursor, 0u);
  }
  // Each query gets a statement of its own, closed before the cursor is handed back, so the cursor
  // has to outlive its statement. Parameters are bound as strings by position from 1, whatever the
  // column's type. readOnly 1 gives a static result, and 2 asks for a live cursor where the select
  // list allows one. The cursor is closed in TearDown, so callers must not close it themselves.
  ADSHANDLE Query(const std::string& sql, std::vector<std::string> params = {}, UNSIGNED16 readOnly = 1) {
    ADSHANDLE s = 0, cursor = 0;
    EXPECT_EQ(AdsCreateSQLStatement(connection, &s), AE_SUCCESS);
    AdsStmtSetTableReadOnly(s, readOnly);
    EXPECT_EQ(AdsPrepareSQL(s, sql.c_str()), AE_SUCCESS) << sql << "\n" << LastErrorText();
    for (std::size_t i = 0; i < params.size(); ++i)
      EXPECT_EQ(AdsSetString(s, static_cast<UNSIGNED32>(i + 1), params[i].c_str(), static_cast<UNSIGNED32>(params[i].size())), AE_SUCCESS);
    EXPECT_EQ(AdsExecuteSQL(s, &cursor), AE_SUCCESS) << sql << "\n" << LastErrorText();
    AdsCloseSQLStatement(s);
    cursors.push_back(cursor);
    return cursor;
  }
  // Every row as "field=value|..." with values trimmed.
  std::vector<std::string> Rows(ADSHANDLE cursor) {
    // Walks from the top and leaves the cursor at the end of the file. A test that writes through
    // the cursor afterwards has to call AdsGotoTop first, as the ones below do.
    std::vector<std::string> rows;
    UNSIGNED16 fields = 0;
    AdsGetNumFields(cursor, &fields);
    AdsGotoTop(cursor);
    while (!Eof(cursor)) {
      std::string row;
      for (UNSIGNED16 f = 1; f <= fields; ++f) {
        UNSIGNED8 buffer[256] = {};
        // In and out: the buffer size going in, the value's length coming back. It is set anew for
        // each field, or a short value would shrink the room for the next one. An empty or NULL
        // field becomes nothing between two bars.
        UNSIGNED32 len = sizeof buffer;
        AdsGetField(cursor, AdsFieldRef(f), buffer, &len, 0);
        row += (f > 1 ? "|" : "") + Trim(std::string(reinterpret_cast<char*>(buffer), len));
      }
      rows.push_back(row);
      AdsSkip(cursor, 1);
    }
    return rows;
  }
  static std::string Trim(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    // Trailing blanks and NULs are already gone, so a value of blanks alone is empty here and the
    // search gives npos; substr would throw on that position.
    std::size_t lead = s.find_first_not_of(' ');
    return lead == std::string::npos ? "" : s.substr(lead);
  }
  static UNSIGNED16 Type(ADSHANDLE cursor, const char* field) {
    UNSIGNED16 type = 0;
    EXPECT_EQ(AdsGetFieldType(cursor, field, &type), AE_SUCCESS) << LastErrorText();
    return type;
  }

  ADSHANDLE statement = 0;
  std::vector<ADSHANDLE> cursors;
};

// Runs each statement through Query and compares rows in order as well as content. The statements
// keep their odd spacing, line breaks, mixed case and quoted "P_HTRX.ADT" table names on purpose
// as input for the parser, so tidying them would weaken the test.
TEST_P(SqlTest, PayrollStatementsGiveTheirRows) {
  struct Case {
    const char* sql;
    std::vector<std::string> params;
    std::vector<std::string> rows;
  };
  // Some results worked out: the join on period 200301 and cycle M adds E1's 1000 + 200 = 1200 and
  // 900 + 150 = 1050, and drops E2 for its hide_wage 'T'. The MEDICAL sum keeps 12.50 alone,
  // because 99 is not approved and E2's 7.5 has no cost centre. The query with userid >= 'U2'
  // counts the two U2 lines.
  const Case cases[] = {
      {"select EMPCODE,SUM(DEBIT) AS DEBIT,SUM(CREDIT) AS CREDIT FROM GLCOST group by empcode  ", {},
       {"E1|100.00|100.00", "E2|50.00|50.00"}},
      {"Select count(DEBIT_CREDIT) as KOUNT from GLCOST  ", {}, {"4"}},
      {"Select sum(AMOUNT) as AMOUNT from GLCOST where DEBIT_CREDIT = 'D' ", {}, {"100.0000"}},
      {"SELECT * FROM GLCOST WHERE USERID=:USERID", {"U2"}, {"U2|E2|D|G100|C2|0.0000|50.00|0.00|", "U2|E2|C|G300|C2|-50.0000|0.00|50.00|"}},
      {"Select * FROM GLCOST WHERE AMOUNT <> 0 ORDER BY DEBIT_CREDIT,GLCODE", {},
       {"U1|E1|C|G200|C1|-100.0000|0.00|100.00|", "U2|E2|C|G300|C2|-50.0000|0.00|50.00|", "U1|E1|D|G100|C1|100.0000|100.00|0.00|"}},
      {"SELECT P_HTRX.\"PERIOD\" ,\nP_HTRX.\"EMPCODE\" ,\nEmployee.\"Category_Code\",\nsum( P_HTRX.\"BASIC\" ) AS BASIC,\n"
       "sum( P_HTRX.\"NETT_WAGE\" ) AS NETT_WAGE\nFROM \"P_HTRX.ADT\" P_HTRX,\"Employee.ADT\" Employee\n"
       "WHERE ( Employee.EMP_NO = P_HTRX.EMPCODE )\nand( P_HTRX.\"PERIOD\" =:PERIOD  )\n AND ( P_HTRX.\"CYCLE\" ='M')\n"
       "and Employee.\"hide_wage\" <> 'T'\nGROUP BY\nP_HTRX.\"EMPCODE\" , P_HTRX.\"PERIOD\" ,Employee.\"Category_Code\"   \n",
       {"200301"}, {"200301|E1|MGR|1200.00|1050.00"}},
      {"SELECT MEDICAL.EMPCODE,SUM(MEDICAL.EMPLOYER_AMOUNT) ERAMT FROM  MEDICAL  WHERE MEDICAL.CLAIM_APPROVED=TRUE "
       "AND MEDICAL.COST_CENTRE <> '' GROUP BY MEDICAL.EMPCODE ORDER BY MEDICAL.EMPCODE", {}, {"E1|12.50"}},
      {"select cost_centre,count(empcode) as KOUNT from glcost where ((userid is null) OR (userid is NOT null and userid >=:A))"
       " GROUP BY cost_centre", {"U2"}, {"C2|2"}},
      {"SELECT GLCOST.* FROM GLCOST, Employee WHERE Employee.EMP_NO = GLCOST.EMPCODE AND Employee.hide_wage='T' ORDER BY GLCOST.GLCODE",
       {}, {"U2|E2|D|G100|C2|0.0000|50.00|0.00|", "U2|E2|C|G300|C2|-50.0000|0.00|50.00|"}},
      {"SELECT CODE_X.EMPCODE FROM GLCOST CODE_X WHERE CODE_X.GLCODE IN ('G200','G300') ORDER BY 1", {}, {"E1", "E2"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Rows(Query(c.sql, c.params)), c.rows) << c.sql;
}

// A plain column and MAX keep the type of their source, and SUM keeps CURDOUBLE or NUMERIC as the
// column has it, while COUNT gives an integer and AVG a double even over a NUMERIC column. The
// last checks show that the grouped result reports itself as a cursor, is flagged read-only and
// refuses a record lock.
TEST_P(SqlTest, ResultColumnsFollowTheirSources) {
  ADSHANDLE c = Query("SELECT EMPCODE, SUM(AMOUNT) AS AMOUNT, SUM(DEBIT) DEBIT, COUNT(*) AS N, AVG(DEBIT) AS A, MAX(GLCODE) AS G"
                      " FROM GLCOST GROUP BY EMPCODE");
  EXPECT_EQ(Type(c, "EMPCODE"), ADS_STRING);
  UNSIGNED32 length = 0;
  AdsGetFieldLength(c, "EMPCODE", &length);
  EXPECT_EQ(length, 12u);
  EXPECT_EQ(Type(c, "AMOUNT"), ADS_CURDOUBLE);
  EXPECT_EQ(Type(c, "DEBIT"), ADS_NUMERIC);
  EXPECT_EQ(Type(c, "N"), ADS_INTEGER);
  EXPECT_EQ(Type(c, "A"), ADS_DOUBLE);
  EXPECT_EQ(Type(c, "G"), ADS_STRING);
  UNSIGNED32 options = 0;
  AdsGetTableOpenOptions(c, &options);
  EXPECT_TRUE(options & ADS_READONLY);
  EXPECT_EQ(AdsLockRecord(c, 1), AE_STATIC_CURSOR);
  UNSIGNED16 kind = 0;
  AdsGetHandleType(c, &kind);
  EXPECT_EQ(kind, ADS_CURSOR);
}

TEST_P(SqlTest, LiveCursorSeesAppendsAndWrites) {
  // Opened before the append below, which goes through a different handle. A fifth row in this
  // cursor therefore has to come from the table as it is now, not from a copy made when the query
  // ran.
  ADSHANDLE live = Query("SELECT * FROM GLCOST", {}, 2);
  ADSHANDLE other = Open("GLCOST");
  ASSERT_EQ(AdsAppendRecord(other), AE_SUCCESS);
  SetText(other, "EMPCODE", "E9");
  SetText(other, "AMOUNT", "7");
  ASSERT_EQ(AdsWriteRecord(other), AE_SUCCESS) << LastErrorText();
  AdsCloseTable(other);
  std::vector<std::string> rows = Rows(live);
  ASSERT_EQ(rows.size(), 5u);
  // Nine fields with two of them set. DEBIT and CREDIT were not written, so they read as empty
  // here and not as 0.00.
  EXPECT_EQ(rows.back(), "|E9||||7.0000|||");
  // Live: written through.
  AdsGotoTop(live);
  SetText(live, "USERID", "X");
  ASSERT_EQ(AdsWriteRecord(live), AE_SUCCESS) << LastErrorText();
  EXPECT_EQ(Rows(Query("SELECT USERID FROM GLCOST WHERE USERID='X'")).size(), 1u);
  // Not live: refused with the read-only result code; the WHERE is membership.
  ADSHANDLE view = Query("SELECT * FROM GLCOST WHERE DEBIT_CREDIT = :X ORDER BY COST_CENTRE", {"C"});
  EXPECT_EQ(Rows(view).size(), 2u);
  AdsGotoTop(view);
  EXPECT_EQ(AdsSetString(view, "USERID", "Y", 1), AE_STATIC_CURSOR);
  EXPECT_EQ(AdsLockRecord(view, 0), AE_STATIC_CURSOR);
  UNSIGNED32 count = 0;
  // The count ignores filters and is still 2 of the table's 4 rows, since the WHERE decided which
  // rows the result has at all.
  AdsGetRecordCount(view, ADS_IGNOREFILTERS, &count);
  EXPECT_EQ(count, 2u);
}

TEST_P(SqlTest, ListedColumnsGiveALiveCursorOfJustThoseColumns) {
  // Covers three ways to name a column: AS with an alias, a table prefix, and a quoted alias
  // without AS. The cursor must show the alias where there is one and the bare name otherwise, in
  // the order of the select list.
  ADSHANDLE live = Query("SELECT EMP_NAME AS NAME, Employee.EMP_NO, hide_wage \"HIDE\" FROM Employee WHERE hide_wage = 'F'", {}, 2);
  UNSIGNED16 kind = 0, fields = 0;
  AdsGetHandleType(live, &kind);
  EXPECT_EQ(kind, ADS_CURSOR);
  ASSERT_EQ(AdsGetNumFields(live, &fields), AE_SUCCESS);
  EXPECT_EQ(fields, 3);
  std::vector<std::string> names;
  for (UNSIGNED16 f = 1; f <= fields; ++f) {
    char name[64] = {};
    UNSIGNED16 len = sizeof name;
    ASSERT_EQ(AdsGetFieldName(live, f, name, &len), AE_SUCCESS) << LastErrorText();
    names.emplace_back(name, len);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"NAME", "EMP_NO", "HIDE"}));
  // The lookup is by alias and ignores case: "name" finds NAME, whose type and length of 30 come
  // from EMP_NAME underneath.
  EXPECT_EQ(Type(live, "name"), ADS_STRING);
  UNSIGNED32 length = 0;
  AdsGetFieldLength(live, "NAME", &length);
  EXPECT_EQ(length, 30u);
  UNSIGNED8 buffer[64] = {};
  UNSIGNED32 len = sizeof buffer;
  AdsGotoTop(live);
  // Three ways to miss: HIRED_DATE is in the table but was not selected, EMP_NAME is known here by
  // its alias alone, and field 4 is past the three listed. None of them may reach through to the
  // table's own fields.
  EXPECT_EQ(AdsGetField(live, "HIRED_DATE", buffer, &len, 0), AE_COLUMN_NOT_FOUND);
  EXPECT_EQ(AdsGetField(live, "EMP_NAME", buffer, &len, 0), AE_COLUMN_NOT_FOUND);
  EXPECT_EQ(AdsGetField(live, AdsFieldRef(4), buffer, &len, 0), AE_COLUMN_NOT_FOUND);
  // Later appends show; writes go through to the table.
  Exec("INSERT INTO Employee (EMP_NO, EMP_NAME, hide_wage) VALUES('E3','Gamma','F')");
  EXPECT_EQ(Rows(live), (std::vector<std::string>{"Alpha|E1|F", "Gamma|E3|F"}));
  AdsGotoTop(live);
  // Set under the alias, and found by the next query under the table's own name EMP_NAME.
  SetText(live, "NAME", "Alfa");
  ASSERT_EQ(AdsWriteRecord(live), AE_SUCCESS) << LastErrorText();
  EXPECT_EQ(Rows(Query("SELECT EMP_NO FROM Employee WHERE EMP_NAME = 'Alfa'")), (std::vector<std::string>{"E1"}));
  // Not asked live: read-only.
  ADSHANDLE view = Query("SELECT EMP_NO FROM Employee ORDER BY EMP_NO");
  EXPECT_EQ(Rows(view), (std::vector<std::string>{"E1", "E2", "E3"}));
  AdsGotoTop(view);
  EXPECT_EQ(AdsSetString(view, "EMP_NO", "Y", 1), AE_STATIC_CURSOR);
  // A live cursor asked of a read-only connection reads but does not write.
  ADSHANDLE reader = 0, s = 0, cursor = 0;
  // A separate connection made by this test, which TearDown does not know of, so its cursor,
  // statement and connection are closed here in that order. The refused write gives AE_READ_ONLY,
  // as the connection forbids it; a static result gives AE_STATIC_CURSOR instead.
  ASSERT_EQ(AdsConnect60(folder.c_str(), ADS_LOCAL_SERVER, nullptr, nullptr, ADS_READ_ONLY_CONNECTION, &reader), AE_SUCCESS);
  ASSERT_EQ(AdsCreateSQLStatement(reader, &s), AE_SUCCESS);
  AdsStmtSetTableReadOnly(s, 2);
  ASSERT_EQ(AdsExecuteSQLDirect(s, "SELECT EMP_NAME FROM Employee", &cursor), AE_SUCCESS) << LastErrorText();
  UNSIGNED32 options = 0;
  AdsGetTableOpenOptions(cursor, &options);
  EXPECT_EQ(options & ADS_READONLY, ADS_READONLY);
  AdsGotoTop(cursor);
  EXPECT_EQ(AdsSetString(cursor, "EMP_NAME", "Z", 1), AE_READ_ONLY);
  AdsCloseTable(cursor);
  AdsCloseSQLStatement(s);
  AdsDisconnect(reader);
}

// The posting's shape: a live cursor on one clerk's lines, chosen by a parameter. Its writes are
// the table's own (record numbers, index keys), and its condition decides which rows it shows,
// also of rows written after it was opened.
TEST_P(SqlTest, ALiveCursorOnOneClerksLinesWritesThroughAndKeepsToThem) {
  ADSHANDLE live = Query("SELECT * FROM GLCOST WHERE USERID=:USERID", {"U1"}, 2);
  EXPECT_EQ(Rows(live).size(), 2u);
  // Appends through whichever cursor it is given, so the same steps serve the live cursor and the
  // plain table. An ASSERT that fails in here ends just the lambda, not the test.
  auto append = [](ADSHANDLE cursor, const std::string& user, const std::string& employee, const std::string& gl) {
    ASSERT_EQ(AdsAppendRecord(cursor), AE_SUCCESS) << LastErrorText();
    SetText(cursor, "USERID", user);
    SetText(cursor, "EMPCODE", employee);
    SetText(cursor, "GLCODE", gl);
    SetText(cursor, "AMOUNT", "5");
    ASSERT_EQ(AdsWriteRecord(cursor), AE_SUCCESS) << LastErrorText();
  };
  append(live, "U1", "E5", "G050");
  UNSIGNED32 recno = 0;
  AdsGetRecordNum(live, ADS_IGNOREFILTERS, &recno);
  // The fixture has four rows, so an append through the cursor must get the table's next number,
  // 5, and not 3, its place among the clerk's lines.
  EXPECT_EQ(recno, 5u);
  EXPECT_EQ(Rows(live).size(), 3u);
  ADSHANDLE other = Open("GLCOST");
  append(other, "U2", "E6", "G010");
  AdsCloseTable(other);
  EXPECT_EQ(Rows(live).size(), 3u) << "another clerk's line is none of this cursor's";
  // The top row is record 1, one of E1's lines. Giving it to U3 leaves records 2 and 5 with U1,
  // which is where the count of 2 below comes from.
  AdsGotoTop(live);
  SetText(live, "USERID", "U3");
  ASSERT_EQ(AdsWriteRecord(live), AE_SUCCESS) << LastErrorText();
  EXPECT_EQ(Rows(live).size(), 2u) << "a line given to another clerk leaves the cursor";
  // Counted as walked, the filters ignored or not: the condition is no filter.
  for (UNSIGNED16 option : {ADS_IGNOREFILTERS, ADS_RESPECTFILTERS}) {
    UNSIGNED32 count = 0;
    ASSERT_EQ(AdsGetRecordCount(live, option, &count), AE_SUCCESS) << LastErrorText();
    EXPECT_EQ(count, 2u) << option;
  }
  EXPECT_EQ(Rows(Query("SELECT EMPCODE FROM GLCOST WHERE USERID='U3'")), std::vector<std::string>{"E1"});
  // Both new lines are in the index, in its order.
  EXPECT_EQ(Rows(Query("SELECT EMPCODE FROM GLCOST WHERE EMPCODE > :E ORDER BY GLCODE", {"E4"}, 2)),
            (std::vector<std::string>{"E6", "E5"}));
  // A result not asked to be live refuses writes, as on a folder.
  ADSHANDLE view = Query("SELECT * FROM GLCOST WHERE USERID=:USERID", {"U1"});
  AdsGotoTop(view);
  EXPECT_EQ(AdsSetString(view, "USERID", "Y", 1), AE_STATIC_CURSOR);
}

// A live cursor's condition over many batches, together with an index order, its scopes, a filter,
// positions and counts, and changes made elsewhere to which rows meet it. GLCOST doubled ten times:
// row r is the fixture's row (r - 1) % 4 + 1 with AMOUNT raised by 1000 * ((r - 1) / 4).
TEST_P(SqlTest, ALiveCursorsConditionHoldsOverBatchesScopesFiltersAndPositions) {
  // Each pass copies the whole table, so 4 rows become 4 * 2^10 = 4096. Pass g adds 1000 * 2^g to
  // its copies: row 13 is copied in the second pass from row 5, which already had 1000, and gets
  // 2000 more, making 3000 = 1000 * ((13 - 1) / 4). The record numbers expected below hold because
  // copies are appended in record order.
  for (int generation = 0; generation < 10; ++generation)
    Exec("INSERT INTO GLCOST (USERID, EMPCODE, DEBIT_CREDIT, GLCODE, COST_CENTRE, AMOUNT, DEBIT, CREDIT) SELECT USERID, EMPCODE,"
         " DEBIT_CREDIT, GLCODE, COST_CENTRE, AMOUNT + " + std::to_string(1000 << generation) + ", DEBIT, CREDIT FROM GLCOST");
  // The clerk's rows: 4q + 1 (G100) and 4q + 2 (G200), q from 0 to 1023.
  auto rows = [](UNSIGNED32 first, UNSIGNED32 from, UNSIGNED32 to) {
    // Gives record numbers first + 4q for q from `from` up to and including `to`; rows(2, 512,
    // 1023) runs from 2050 to 4094 and has 512 entries.
    std::vector<UNSIGNED32> r;
    for (UNSIGNED32 q = from; q <= to; ++q) r.push_back(first + 4 * q);
    return r;
  };
  auto joined = [](std::vector<UNSIGNED32> a, const std::vector<UNSIGNED32>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  auto reversed = [](std::vector<UNSIGNED32> a) { return std::vector<UNSIGNED32>(a.rbegin(), a.rend()); };
  auto count = [](ADSHANDLE h, UNSIGNED16 option) {
    UNSIGNED32 n = 0;
    EXPECT_EQ(AdsGetRecordCount(h, option, &n), AE_SUCCESS) << LastErrorText();
    return n;
  };
  // The second condition excludes nothing, because U1's amounts are 100 or -100 plus a multiple of
  // 1000 and so cannot be -1. It is there to give the cursor a second bound value on a column
  // outside the index. In GLCODE order the 1024 G100 rows come before the 1024 G200 rows, each
  // group by record number.
  ADSHANDLE live = Query("SELECT * FROM GLCOST WHERE USERID = :U AND AMOUNT <> :NONE ORDER BY GLCODE", {"U1", "-1"}, 2);
  const std::vector<UNSIGNED32> g100 = rows(1, 0, 1023), g200 = rows(2, 0, 1023);
  EXPECT_EQ(Walk(live), joined(g100, g200));
  EXPECT_EQ(WalkBack(live), reversed(joined(g100, g200)));
  EXPECT_EQ(count(live, ADS_IGNOREFILTERS), 2048u);

  // A scope's keys and the condition's values in one question.
  ADSHANDLE index = Index(live, "GLCODE");
  // Top and bottom are the same four-byte key, the first part of the two-part index, so the scope
  // takes in each G200 entry whatever its cost centre. Scope and condition together leave the 1024
  // records 4q + 2.
  ASSERT_EQ(AdsSetScope(index, ADS_TOP, reinterpret_cast<const UNSIGNED8*>("G200"), 4, ADS_STRINGKEY), AE_SUCCESS);
  ASSERT_EQ(AdsSetScope(index, ADS_BOTTOM, reinterpret_cast<const UNSIGNED8*>("G200"), 4, ADS_STRINGKEY), AE_SUCCESS);
  EXPECT_EQ(Walk(index), g200);
  EXPECT_EQ(WalkBack(index), reversed(g200));
  EXPECT_EQ(count(index, ADS_RESPECTSCOPES), 1024u);
  // Record 3070, q = 767. Counted from 1 it is the 768th of the 1024 rows in scope, so the
  // relative position is 0.75. The position is set on the cursor and read through its index
  // handle, as both share it.
  ASSERT_EQ(AdsGotoRecord(live, 2 + 4 * 767), AE_SUCCESS) << LastErrorText();
  double position = 0;
  ASSERT_EQ(AdsGetRelKeyPos(index, &position), AE_SUCCESS) << LastErrorText();
  EXPECT_NEAR(position, 768.0 / 1024, 1e-9);

  // A filter tested here keeps the upper half of the rows the condition lets through.
  ASSERT_EQ(AdsSetFilter(live, "AMOUNT >= 511900"), AE_SUCCESS) << LastErrorText();
  const std::vector<UNSIGNED32> upper = rows(2, 512, 1023);
  EXPECT_EQ(Walk(index), upper);
  EXPECT_EQ(WalkBack(index), reversed(upper));
  EXPECT_EQ(count(index, ADS_RESPECTFILTERS), 512u);
  // Half of 512 is the 256th row that passes, q = 512 + 255 = 767, so the cursor lands on record
  // 3070 again. Its position is now 0.5 and not 0.75, because the filtered rows are no longer
  // counted.
  ASSERT_EQ(AdsSetRelKeyPos(index, 0.5), AE_SUCCESS) << LastErrorText();
  EXPECT_EQ(RecNo(live), 2u + 4 * 767);
  ASSERT_EQ(AdsGetRelKeyPos(index, &position), AE_SUCCESS) << LastErrorText();
  EXPECT_NEAR(position, 256.0 / 512, 1e-9);
  // Stepped onto from a batch: a member as read, until a write.
  ASSERT_EQ(AdsSkip(index, 1), AE_SUCCESS);
  ASSERT_EQ(AdsSkip(index, -1), AE_SUCCESS);
  EXPECT_EQ(RecNo(live), 2u + 4 * 767);
  UNSIGNED16 visible = 0;
  ASSERT_EQ(AdsIsRecordVisible(index, &visible), AE_SUCCESS) << LastErrorText();
  EXPECT_EQ(visible, 1);

  // Another cursor gives row 4q + 2 of q = 767 to another clerk and row 4096 (U2, G300) to this
  // one, in the scope.
  ADSHANDLE other = Open("GLCOST");
  // Record 3070 leaves the condition and record 4096 joins it. The second one has q = 1023 and
  // AMOUNT -50 + 1023000, so it passes the filter, and its new GLCODE puts it in the scope. The
  // live cursor is not moved in between, so the visibility check below has to notice a change to
  // the row it already stands on.
  ASSERT_EQ(AdsGotoRecord(other, 2 + 4 * 767), AE_SUCCESS);
  SetText(other, "USERID", "U2");
  ASSERT_EQ(AdsWriteRecord(other), AE_SUCCESS) << LastErrorText();
  ASSERT_EQ(AdsGotoRecord(other, 4096), AE_SUCCESS);
  SetText(other, "USERID", "U1");
  SetText(other, "GLCODE", "G200");
  ASSERT_EQ(AdsWriteRecord(other), AE_SUCCESS) << LastErrorText();
  AdsCloseTable(other);
  ASSERT_EQ(AdsIsRecordVisible(index, &visible), AE_SUCCESS) << LastErrorText();
  EXPECT_EQ(visible, 0) << "the row it stands on left the condition";
  std::vector<UNSIGNED32> now = upper;
  now.erase(std::find(now.begin(), now.end(), 2u + 4 * 767));
  // At the end of the list because its cost centre is C2, which sorts after the C1 of the other
  // G200 rows. One row out and one in leaves the filtered count at 512, and the full count at 2048
  // once filter and scopes are cleared.
  now.push_back(4096);
  EXPECT_EQ(Walk(index), now);
  EXPECT_EQ(count(index, ADS_RESPECTFILTERS), 512u);
  ASSERT_EQ(AdsClearFilter(live), AE_SUCCESS);
  ASSERT_EQ(AdsClearAllScopes(live), AE_SUCCESS);
  EXPECT_EQ(count(live, ADS_IGNOREFILTERS), 2048u);
}

TEST_P(SqlTest, OtherSelectListsStayStaticResults) {
  // All are asked for as live, but DISTINCT, a constant, a star with a further column, an
  // expression and a join each give a static result. A new statement goes before the last one
  // unless the expected count below is changed, since that one is singled out by its place.
  const char* statements[] = {
      "SELECT DISTINCT EMP_NO FROM Employee",
      "SELECT EMP_NO, 1 AS ONE FROM Employee",
      "SELECT *, EMP_NO FROM Employee",
      "SELECT EMP_NO, UPPER(EMP_NAME) AS N FROM Employee",
      "SELECT Employee.EMP_NO FROM Employee, P_HTRX WHERE P_HTRX.EMPCODE = Employee.EMP_NO AND P_HTRX.PERIOD = '200302'",
  };
  std::vector<ADSHANDLE> results;
  for (const char* sql : statements) results.push_back(Query(sql, {}, 2));
  // These two inserts would add a row to each of the five results if it were live. The counts must
  // stay at 2, and at 1 for the join, where E2 alone had period 200302 when the query ran.
  Exec("INSERT INTO Employee (EMP_NO, EMP_NAME) VALUES('E3','Gamma')");
  Exec("INSERT INTO P_HTRX VALUES('E3','200302','E',1,1)");
  for (std::size_t i = 0; i < results.size(); ++i) {
    UNSIGNED32 count = 0;
    AdsGetRecordCount(results[i], ADS_IGNOREFILTERS, &count);
    EXPECT_EQ(count, i + 1 == results.size() ? 1u : 2u) << statements[i];
  }
}

TEST_P(SqlTest, AStaticQueryRunAgainReadsItsTablesAfresh) {
  // The pages a filled result no longer needs are let go; the next run reads them back.
  ADSHANDLE s = 0, cursor = 0;
  ASSERT_EQ(AdsCreateSQLStatement(connection, &s), AE_SUCCESS);
  ASSERT_EQ(AdsPrepareSQL(s, "SELECT Employee.EMP_NO, P_HTRX.BASIC FROM Employee, P_HTRX"
                             " WHERE P_HTRX.EMPCODE = Employee.EMP_NO AND P_HTRX.PERIOD = :P ORDER BY BASIC"),
            AE_SUCCESS)
      << LastErrorText();
  // Bound by name and bound once: the second run uses the same prepared statement and the same
  // value without setting either again.
  AdsSetString(s, "P", "200301", 6);
  ASSERT_EQ(AdsExecuteSQL(s, &cursor), AE_SUCCESS) << LastErrorText();
  EXPECT_EQ(Rows(cursor), (std::vector<std::string>{"E1|200.00", "E2|500.00", "E1|1000.00"}));
  AdsCloseTable(cursor);
  Exec("INSERT INTO P_HTRX VALUES('E2','200301','M',7,7)");
  ASSERT_EQ(AdsExecuteSQL(s, &cursor), AE_SUCCESS) << LastErrorText();
  // The new row comes first because BASIC sorts as a number; sorted as text, 1000 would lead and 7
  // would come last.
  EXPECT_EQ(Rows(cursor), (std::vector<std::string>{"E2|7.00", "E1|200.00", "E2|500.00", "E1|1000.00"}));
  AdsCloseTable(cursor);
  AdsCloseSQLStatement(s);
}

TEST_P(SqlTest, DataChangesCountRowsAndBindParameters) {
  ADSHANDLE s = Statement();
  UNSIGNED32 count = 0;
  ASSERT_EQ(AdsPrepareSQL(s, "DELETE FROM GLCOST WHERE DEBIT_CREDIT = :X"), AE_SUCCESS);
  // Prepared but not yet run, so there is no row count to give, which is a different answer from a
  // count of 0.
  EXPECT_EQ(AdsGetRecordCount(s, 2, &count), AE_NO_ROW_COUNT);
  // A value that looks like SQL stays a value.
  AdsSetString(s, "x", "C' OR 'a'='a", 12);
  ADSHANDLE cursor = 0;
  ASSERT_EQ(AdsExecuteSQL(s, &cursor), AE_SUCCESS);
  AdsGetRecordCount(s, 2, &count);
  EXPECT_EQ(count, 0u);
  AdsSetString(s, 1, "C", 1);
  ASSERT_EQ(AdsExecuteSQL(s, &cursor), AE_SUCCESS);
  AdsGetRecordCount(s, 2, &count);
  EXPECT_EQ(count, 2u);
  // Deletes the two debit lines left by the run before, so the count of 2 is that of this
  // statement and not a total of 4.
  ASSERT_EQ(AdsExecuteSQLDirect(s, "delete from glcost", &cursor), AE_SUCCESS);
  AdsGetRecordCount(s, 2, &count);
  EXPECT_EQ(count, 2u);
}

TEST_P(SqlTest, BadStatementsNameWhatIsWrong) {
  struct Case {
    const char* sql;
    UNSIGNED32 code;
    const char* mentions;
  };
  const Case cases[] = {
      {"SELECT * FROM NOSUCH", AE_SQL_ERROR, "NOSUCH"},
      {"SELECT NOCOLUMN FROM GLCOST", AE_SQL_ERROR, "NOCOLUMN"},
      {"SELECT * FROM GLCOST WHERE NOCOLUMN = 1", AE_SQL_ERROR, "NOCOLUMN"},
      {"SELECT * FROM GLCOST WHERE 'open", AE_SQL_ERROR, "position"},
      {"SELECT EMPCODE FROM GLCOST WHERE AMOUNT = = 1", AE_SQL_ERROR, "position"},
      {"FROB 7209", AE_SQL_ERROR, "FROB"},
      // A change that names no table.
      {"delete", AE_SQL_ERROR, "syntax error"},
      {"update x", AE_SQL_ERROR, "\"x\""},
      {"delete form t", AE_SQL_ERROR, "near \"form\""},
      {"update set a = 1", AE_SQL_ERROR, "\"set\""},
  };
  // The message must name the offending part of the statement. For "FROB 7209" it has to mention
  // FROB but must not contain the number, although the statement does.
  for (const Case& c : cases) {
    ADSHANDLE cursor = 0;
    EXPECT_EQ(AdsExecuteSQLDirect(Statement(), c.sql, &cursor), c.code) << c.sql;
    std::string text = LastErrorText();
    EXPECT_NE(text.find(c.mentions), std::string::npos) << text;
    EXPECT_EQ(text.find("7209"), std::string::npos) << text;
  }
  // Inside a transaction too.
  ASSERT_EQ(AdsBeginTransaction(connection), AE_SUCCESS);
  // A refused statement must leave the transaction open, so that the rollback after the loop still
  // succeeds.
  for (const char* sql : {"delete", "update x", "delete form t"}) {
    ADSHANDLE cursor = 0;
    EXPECT_EQ(AdsExecuteSQLDirect(Statement(), sql, &cursor), AE_SQL_ERROR) << sql;
  }
  ASSERT_EQ(AdsRollbackTransaction(connection), AE_SUCCESS) << LastErrorText();
  // The statement stays usable.
  EXPECT_EQ(Rows(Query("SELECT COUNT(*) AS N FROM GLCOST")), std::vector<std::string>{"4"});
}

TEST_P(SqlTest, TheEnginesOwnFunctionsAreNoPartOfTheDialect) {
  // However the name is written, and on every path a statement takes to SQLite.
  const char* calls[] = {
      "SELECT ads_fn('UPPER:T', EMPCODE) FROM GLCOST",
      "SELECT \"ads_key\"('A,4/4/0', EMPCODE) FROM GLCOST",
      "SELECT `ads_text`(EMPCODE, 3) AS X FROM GLCOST",
      "SELECT [ADS_FN]('UPPER:', 1) FROM GLCOST",
      "SELECT ads_fn() FROM GLCOST",
      "SELECT * FROM GLCOST WHERE ads_cmp('=', EMPCODE, 'E1', 1) = 1",
      "UPDATE GLCOST SET EMPCODE = ads_fn('LOWER:T', EMPCODE)",
      "DELETE FROM GLCOST WHERE ads_jdn(EMPCODE) = 0",
  };
  // The search for "ads_" is case-sensitive, so the message must hold it in lower case also for
  // the call written [ADS_FN].
  for (const char* sql : calls) {
    ADSHANDLE cursor = 0;
    EXPECT_EQ(AdsExecuteSQLDirect(Statement(), sql, &cursor), AE_SQL_ERROR) << sql;
    const std::string text = LastErrorText();
    EXPECT_TRUE(text.find("no such function") != std::string::npos && text.find("ads_") != std::string::npos)
        << sql << ": " << text;
  }
  // The refused update does not end the transaction: the next one runs inside it and is committed.
  // That the update after the commit finds the G999 row proves the commit kept it.
  ASSERT_EQ(AdsBeginTransaction(connection), AE_SUCCESS);
  ADSHANDLE cursor = 0;
  EXPECT_EQ(AdsExecuteSQLDirect(Statement(), "UPDATE GLCOST SET EMPCODE = ads_fn('LOWER:T', EMPCODE)", &cursor),
            AE_SQL_ERROR);
  // The engine's own SQL still reaches them: the key index and the record lock watch of an update.
  Exec("UPDATE GLCOST SET GLCODE = 'G999' WHERE GLCODE = 'G300'");
  ASSERT_EQ(AdsCommitTransaction(connection), AE_SUCCESS) << LastErrorText();
  Exec("UPDATE GLCOST SET GLCODE = 'G998' WHERE GLCODE = 'G999'");
  EXPECT_EQ(Rows(Query("SELECT EMPCODE FROM GLCOST WHERE GLCODE = 'G998'")), std::vector<std::string>{"E2"});
  // Both E1 lines are still there under that exact code, so the refused updates to lower case and
  // the refused delete left no trace.
  EXPECT_EQ(Rows(Query("SELECT COUNT(*) AS N FROM GLCOST WHERE EMPCODE = 'E1'")), std::vector<std::string>{"2"});
}

// One table handle stays open through both transactions. After the rollback it must count 4 rows
// again and still take the next append. The last query looks for codes starting with T and finds
// T2 alone, so the row rolled back did not come in with the commit.
TEST_P(SqlTest, TransactionsCommitAndRollBack) {
  ADSHANDLE t = Open("GLCOST");
  ASSERT_EQ(AdsBeginTransaction(connection), AE_SUCCESS);
  AdsAppendRecord(t);
  SetText(t, "EMPCODE", "T1");
  ASSERT_EQ(AdsWriteRecord(t), AE_SUCCESS) << LastErrorText();
  ASSERT_EQ(AdsRollbackTransaction(connection), AE_SUCCESS) << LastErrorText();
  UNSIGNED32 count = 0;
  AdsGetRecordCount(t, ADS_IGNOREFILTERS, &count);
  EXPECT_EQ(count, 4u);
  ASSERT_EQ(AdsBeginTransaction(connection), AE_SUCCESS);
  AdsAppendRecord(t);
  SetText(t, "EMPCODE", "T2");
  ASSERT_EQ(AdsWriteRecord(t), AE_SUCCESS) << LastErrorText();
  ASSERT_EQ(AdsCommitTransaction(connection), AE_SUCCESS) << LastErrorText();
  AdsCloseTable(t);
  EXPECT_EQ(Rows(Query("SELECT EMPCODE FROM GLCOST WHERE EMPCODE LIKE 'T%'")), std::vector<std::string>{"T2"});
}

TEST_P(SqlTest, TablesAreListedByMask) {
  char name[300];
  UNSIGNED16 len = sizeof name;
  ADSHANDLE find = 0;
  std::vector<std::string> names;
  ASSERT_EQ(AdsFindFirstTable(connection, "*.ADT", name, &len, &find), AE_SUCCESS);
  names.push_back(name);
  for (;;) {
    // Set back to the full buffer size before each call, because the call before it may have
    // replaced it with the length of the name found.
    len = sizeof name;
    UNSIGNED32 rc = AdsFindNextTable(connection, find, name, &len);
    if (rc == AE_NO_TABLE_FOUND) break;
    ASSERT_EQ(rc, AE_SUCCESS);
    names.push_back(name);
  }
  AdsFindClose(connection, find);
  // Compared in order and with the case the tables were created with: the mask is in capitals, the
  // names come back as "Employee.adt". Another table in SetUp has to be added here as well.
  EXPECT_EQ(names, (std::vector<std::string>{"Employee.adt", "GLCOST.adt", "MEDICAL.adt", "P_HTRX.adt"}));
  len = sizeof name;
  EXPECT_EQ(AdsFindFirstTable(connection, "*.dbf", name, &len, &find), AE_NO_TABLE_FOUND);
}

}  // namespace

TEST_P(SqlTest, MorePayrollStatementsGiveTheirRows) {
  Exec("CREATE TABLE P_HIST3 (USERID CHAR(10), DEPT_CODE CHAR(4), EMP_CODE CHAR(12))");
  Exec("INSERT INTO P_HIST3 VALUES('U1','D1','E1')");
  Exec("INSERT INTO P_HIST3 VALUES('@MASTER','D1','E2')");
  Exec("INSERT INTO P_HIST3 VALUES('U2','D2','E3')");
  ADSHANDLE s = 0, cursor = 0;
  ASSERT_EQ(AdsCreateSQLStatement(connection, &s), AE_SUCCESS);
  ASSERT_EQ(AdsPrepareSQL(s, "delete from p_hist3 where userid=:userid or userid='@MASTER' "), AE_SUCCESS)
      << LastErrorText();
  ASSERT_EQ(AdsSetString(s, "userid", "U1", 2), AE_SUCCESS);
  ASSERT_EQ(AdsExecuteSQL(s, &cursor), AE_SUCCESS) << LastErrorText();
  UNSIGNED32 affected = 0;
  EXPECT_EQ(AdsGetRecordCount(s, 0, &affected), AE_SUCCESS);
  // The U1 row by the parameter and the '@MASTER' row by the literal, leaving the U2 row for the
  // query below.
  EXPECT_EQ(affected, 2u);
  AdsCloseSQLStatement(s);
  EXPECT_EQ(Rows(Query("select * from p_hist3 where userid<>'@MASTER' ")), std::vector<std::string>{"U2|D2|E3"});

  struct Case {
    const char* sql;
    std::vector<std::string> params;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"Select DEBIT_CREDIT ,sum(AMOUNT) as AMOUNT from GLCOST group by DEBIT_CREDIT ", {},
       {"C|-150.0000", "D|100.0000"}},
      {"Select * FROM GLCOST WHERE AMOUNT <> 0 ORDER BY GLCODE,COST_CENTRE,EMPCODE", {},
       {"U1|E1|D|G100|C1|100.0000|100.00|0.00|", "U1|E1|C|G200|C1|-100.0000|0.00|100.00|",
        "U2|E2|C|G300|C2|-50.0000|0.00|50.00|"}},
      {"select * FROM GLCOST\norder by empcode", {},
       {"U1|E1|D|G100|C1|100.0000|100.00|0.00|", "U1|E1|C|G200|C1|-100.0000|0.00|100.00|",
        "U2|E2|D|G100|C2|0.0000|50.00|0.00|", "U2|E2|C|G300|C2|-50.0000|0.00|50.00|"}},
      {"SELECT P_HTRX.\"EMPCODE\" , P_htrx.\"PERIOD\" , P_HTRX.\"CYCLE\",\n P_htrx.\"NETT_WAGE\"\nFROM P_htrx\n"
       "WHERE P_htrx.\"PERIOD\" =:period",
       {"200302"}, {"E2|200302|E|5.00"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Rows(Query(c.sql, c.params)), c.rows) << c.sql;
}

// A FROM clause goes on past a join's condition to the next table, whatever the condition holds:
// parentheses, quoted names, literals that read like join words.
TEST_P(SqlTest, JoinsInARowEachBringTheirTable) {
  struct Case {
    const char* sql;
    std::vector<std::string> rows;
  };
  // In the first case E1's two MEDICAL rows each meet its one debit line, giving two Alpha rows.
  // In the second, E1 has nothing in period 200302, so the outer join keeps it with an empty wage.
  // In the fourth, a comma and a further table follow a join's condition. The last has 3 MEDICAL
  // rows times the 4 P_HTRX rows that find their employee, 12 in all.
  const Case cases[] = {
      {"SELECT e.EMP_NAME, m.EMPLOYER_AMOUNT, g.GLCODE FROM Employee e INNER JOIN MEDICAL m ON m.EMPCODE = e.EMP_NO"
       " INNER JOIN GLCOST g ON g.EMPCODE = e.EMP_NO AND g.DEBIT_CREDIT = 'D' ORDER BY m.EMPLOYER_AMOUNT",
       {"Beta|7.50|G100", "Alpha|12.50|G100", "Alpha|99.00|G100"}},
      {"SELECT e.EMP_NAME, m.EMPLOYER_AMOUNT, h.NETT_WAGE FROM Employee e"
       " LEFT OUTER JOIN MEDICAL m ON (m.EMPCODE = e.EMP_NO AND (m.CLAIM_APPROVED = TRUE))"
       " LEFT OUTER JOIN P_HTRX h ON h.EMPCODE = e.EMP_NO AND h.PERIOD = '200302' ORDER BY e.EMP_NAME",
       {"Alpha|12.50|", "Beta|7.50|5.00"}},
      {"SELECT e.EMP_NAME, g.GLCODE, h.PERIOD FROM Employee e JOIN GLCOST g ON g.EMPCODE = e.EMP_NO AND g.\"DESC\" IS NULL"
       " AND g.USERID <> 'x LEFT JOIN y ON (' LEFT JOIN P_HTRX h ON h.EMPCODE = g.EMPCODE AND h.CYCLE = 'E'"
       " WHERE g.AMOUNT < 0 ORDER BY 1",
       {"Alpha|G200|", "Beta|G300|200302"}},
      {"SELECT e.EMP_NAME, m.EMPLOYER_AMOUNT, h.NETT_WAGE FROM Employee e JOIN MEDICAL m ON m.EMPCODE = e.EMP_NO,"
       " P_HTRX h WHERE h.EMPCODE = e.EMP_NO AND h.PERIOD = '200302'",
       {"Beta|7.50|5.00"}},
      {"SELECT COUNT(*) AS N FROM MEDICAL m CROSS JOIN Employee e INNER JOIN P_HTRX h ON h.EMPCODE = e.EMP_NO", {"12"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Rows(Query(c.sql)), c.rows) << c.sql;
}

// Describing a query gives the columns running it gives (names, types, lengths) and no row; a
// statement that returns no rows is neither described nor run.
TEST_P(SqlTest, DescribingAQueryGivesTheColumnsOfItsRunWithoutReadingARow) {
  const char* const queries[] = {
      "SELECT * FROM GLCOST",                                         // a live cursor of the whole table
      "SELECT GLCODE, AMOUNT AS A FROM GLCOST WHERE USERID = 'U1'",   // a live cursor of listed columns
      "SELECT EMPCODE, SUM(BASIC) AS B, COUNT(*) AS N FROM P_HTRX GROUP BY EMPCODE",
      "SELECT e.EMP_NAME, m.EMPLOYER_AMOUNT FROM Employee e JOIN MEDICAL m ON m.EMPCODE = e.EMP_NO",
  };
  for (const char* sql : queries) {
    SCOPED_TRACE(sql);
    ADSHANDLE s = 0, described = 0;
    ASSERT_EQ(AdsCreateSQLStatement(connection, &s), AE_SUCCESS);
    ASSERT_EQ(AdsPrepareSQL(s, sql), AE_SUCCESS) << LastErrorText();
    // Taken before the describe and compared straight after it, ahead of any other read, so a
    // single row fetched by the describe would show. The run further down must raise the same
    // counter, which proves that it does count fetches of this kind.
    const unsigned long long fetched = AdsTestRowsFetched();
    ASSERT_EQ(EngineDescribeSQL(s, &described), AE_SUCCESS) << LastErrorText();
    ASSERT_NE(described, 0u);
    cursors.push_back(described);
    EXPECT_EQ(AdsTestRowsFetched(), fetched);
    EXPECT_TRUE(Rows(described).empty());
    AdsCloseSQLStatement(s);
    const std::string columns = Columns(described);
    ADSHANDLE run = Query(sql);
    EXPECT_FALSE(Rows(run).empty());
    EXPECT_GT(AdsTestRowsFetched(), fetched);
    // Guards the comparison below, which two empty descriptions would also pass.
    EXPECT_FALSE(columns.empty());
    EXPECT_EQ(columns, Columns(run));
  }

  // Starts at 7 so that the 0 expected below must have been written by the call. The count of 4 at
  // the end shows that describing the DELETE did not run it.
  ADSHANDLE s = 0, cursor = 7;
  ASSERT_EQ(AdsCreateSQLStatement(connection, &s), AE_SUCCESS);
  ASSERT_EQ(AdsPrepareSQL(s, "DELETE FROM GLCOST"), AE_SUCCESS);
  EXPECT_EQ(EngineDescribeSQL(s, &cursor), AE_SUCCESS);
  EXPECT_EQ(cursor, 0u);
  AdsCloseSQLStatement(s);
  EXPECT_EQ(Rows(Query("SELECT COUNT(*) AS N FROM GLCOST")), std::vector<std::string>{"4"});
}

INSTANTIATE_TEST_SUITE_P(Both, SqlTest, ::testing::Values(CompanyStorage::Folder, CompanyStorage::Server), StorageName);
