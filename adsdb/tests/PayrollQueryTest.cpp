// The payroll's own SQL statements, as it sends them (lines joined, parameters bound by
// position), on a small payroll folder; the expected rows are worked out by hand below.
#include "adsdb/AdsQuery.h"
#include "adsdb/tests/AdsFixture.h"
#include "platform/data/Fields.h"
#include "platform/data/Params.h"
#include "platform/runtime/StringList.h"

#include <vector>

namespace {

// Describes one column for Make, so that a table's layout and its rows can stand together as brace
// lists. The order of the columns is also the order of the texts in the rows.
struct Column {
  const char* name;
  UNSIGNED16 type;
  // Given for the string columns; numbers, dates and logicals leave it at 0, which Make passes on
  // to AddField unchanged.
  UNSIGNED32 length = 0;
};

class PayrollQuery : public AdsFixture {
 protected:
  // Rows are texts per column: a date is its Julian day number, a logical "T" or "F", an empty
  // date stays NULL.
  void Make(const char* name, const std::vector<Column>& columns, const std::vector<std::vector<std::string>>& rows) {
    // Works in two stages: the definition creates the table, then a raw handle appends the rows,
    // so the data gets there without the TAdsQuery that the tests examine. A failed ASSERT leaves
    // only this method; SetUp goes on to the next table, but googletest then skips the test body
    // because a fatal failure was recorded.
    TableDefinition d;
    for (const Column& c : columns) d.AddField(c.name, c.type, c.length);
    Create(name, d);
    ADSHANDLE raw = RawOpen(name);
    for (const auto& row : rows) {
      ASSERT_EQ(AdsAppendRecord(raw), AE_SUCCESS);
      // Columns and texts are paired by position, so a row must hold at least as many texts as
      // there are columns; row[i] is not bounds-checked.
      for (std::size_t i = 0; i < columns.size(); ++i) {
        const Column& c = columns[i];
        const std::string& v = row[i];
        // A type not listed here, or a date with empty text, matches no branch and leaves the
        // field as the append made it. Number texts must not be empty, since std::stod throws on
        // them; a zero is written as "0".
        if (c.type == ADS_STRING) Text(raw, c.name, v);
        else if (c.type == ADS_DOUBLE) Raw(raw, c.name, LeDouble(std::stod(v)));
        else if (c.type == ADS_LOGICAL) {
          // Only the exact text "T" stores true; anything else, an empty text included, stores
          // false.
          ASSERT_EQ(AdsSetLogical(raw, c.name, v == "T"), AE_SUCCESS);
        } else if (c.type == ADS_DATE && !v.empty()) {
          // The empty text has to be kept away from std::stoi, which would throw. Skipping it
          // leaves the field NULL, and the head count per centre depends on that: its
          // "termination_date is null" test is what lets E1 and E2 in.
          ASSERT_EQ(AdsSetJulian(raw, c.name, std::stoi(v)), AE_SUCCESS);
        }
      }
      // The record is written out before the next append, so a rejected one is reported here under
      // its table's name.
      ASSERT_EQ(AdsWriteRecord(raw), AE_SUCCESS) << name;
    }
    AdsCloseTable(raw);
  }

  void SetUp() override {
    // The base fixture comes first, because Make builds the tables with the helpers inherited from
    // it.
    AdsFixture::SetUp();
    // Short names keep the column lists narrow. D is the date type here and has nothing to do with
    // the text "D", which marks the debit side in the rows below.
    const UNSIGNED16 S = ADS_STRING, N = ADS_DOUBLE, D = ADS_DATE, L = ADS_LOGICAL;
    // Debits are 100 + 200 + 0 + 25 = 325 and credits 300 + 50 = 350, the two sums per side. The
    // fourth line has amount 0, so the statements with AMOUNT <> 0 return five of the six. U1 has
    // four lines and U2 two. E1's only credit is 300, which the trial check over all users expects
    // on its first row.
    Make("GLCOST",
         {{"USERID", S, 10}, {"DEBIT_CREDIT", S, 1}, {"GLCODE", S, 10}, {"COST_CENTRE", S, 6}, {"EMPCODE", S, 8},
          {"PROJECT", S, 6}, {"GLLINE", S, 4}, {"GLDESC", S, 20}, {"DESCR", S, 20}, {"CHAR1", S, 4},
          {"AMOUNT", N}, {"DEBIT", N}, {"CREDIT", N}},
         {{"U1", "D", "5000", "CC1", "E1", "P1", "L1", "SALARY", "A", "X", "100", "100", "0"},
          {"U1", "D", "5000", "CC2", "E2", "P1", "L1", "SALARY", "B", "X", "200", "200", "0"},
          {"U1", "C", "2000", "CC1", "E1", "P2", "L2", "BANK", "C", "Y", "300", "0", "300"},
          {"U2", "D", "5100", "CC1", "E1", "P2", "L3", "CPF", "D", "X", "0", "0", "0"},
          {"U2", "C", "2100", "CC2", "E2", "P1", "L4", "CPF DUE", "E", "Y", "50", "0", "50"},
          {"U1", "D", "5100", "CC2", "E3", "P2", "L3", "CPF", "F", "X", "25", "25", "0"}});
    // SEQ orders the accounts differently from their codes: 5000 comes first by SEQ, 2000 by code.
    // Account 2100 is not listed, so joining GLCOST to this table drops the credit of 50 and gives
    // five lines instead of six.
    Make("GLCODE", {{"GLCODE", S, 10}, {"SEQ", N}, {"DESC", S, 20}},
         {{"5000", "1", "Salaries"}, {"2000", "2", "Bank"}, {"5100", "3", "CPF"}});
    // Header and body are matched on LINE and DEBIT_CREDIT together. For SDF on the debit side, L3
    // leads to account 5100; GLCOST has two lines for it, and the GROUP BY brings them back to the
    // one expected row. On the credit side L4 leads to 2100 and category CAT2.
    Make("GLHEADER", {{"LINE", S, 4}, {"DEBIT_CREDIT", S, 1}, {"GLCODE", S, 10}},
         {{"L1", "D", "5000"}, {"L3", "D", "5100"}, {"L4", "C", "2100"}});
    // Sorted by ALLOW_DED_CODE, BASIC precedes SDF, so the journal body starts with L1 although
    // that row is stored last.
    Make("GLBODY", {{"LINE", S, 4}, {"DEBIT_CREDIT", S, 1}, {"ALLOW_DED_CODE", S, 6}, {"CATEGORY", S, 4}},
         {{"L3", "D", "SDF", "CAT1"}, {"L4", "C", "SDF", "CAT2"}, {"L1", "D", "BASIC", "CAT1"}});
    // Only E2 has hide_wage "T", so the clause <> 'T' cuts U1's pay headers from two rows to E1's.
    // The cheque list takes the CHEQ employees E2 and E3 by REFERENCE_NO, R1 before R3, which puts
    // BOB first. For the head count, the bounds 44197 and 44561 are Julian days 2459216 and
    // 2459580: E3 left on 2459275, after the first, and E2 was hired on 2459367, before the
    // second, so all three count and CC1 has 2.
    Make("EMPLOYEE",
         {{"EMP_NO", S, 8}, {"EMP_NAME", S, 20}, {"LOCATION_CODE", S, 4}, {"Category_Code", S, 4},
          {"COST_CENTRE_CODE", S, 6}, {"JOB_GRADE_CODE", S, 4}, {"DIVISION_CODE", S, 4}, {"OCCUPATION_CODE", S, 4},
          {"DEPARTMENT_CODE", S, 4}, {"hide_wage", S, 1}, {"BANK_ID", S, 6}, {"REFERENCE_NO", S, 10},
          {"HIRED_DATE", D}, {"TERMINATION_DATE", D}},
         {{"E1", "ALICE", "LOC1", "C1", "CC1", "G1", "DV1", "OC1", "DP1", "N", "GIRO", "R2", "2458120", ""},
          {"E2", "BOB", "LOC1", "C2", "CC2", "G2", "DV1", "OC2", "DP2", "T", "CHEQ", "R1", "2459367", ""},
          {"E3", "CAROL", "LOC2", "C1", "CC1", "G1", "DV2", "OC1", "DP1", "N", "CHEQ", "R3", "2457083", "2459275"}});
    // E1 belongs to both users, E2 only to U1 and E3 only to U2, so statements joined on EMPSERV
    // see E1 and E2 for U1, and E1 and E3 for U2. A pair listed twice would double the sums, since
    // the join would repeat the rows behind them.
    Make("EMPSERV", {{"USERID", S, 10}, {"EMP_NO", S, 8}},
         {{"U1", "E1"}, {"U1", "E2"}, {"U2", "E3"}, {"U2", "E1"}});
    // Starts with the three key columns and grows by the fourteen amounts in the loop. Their order
    // must agree with the heading above the rows, because Make takes the texts by position,
    // seventeen to a row.
    std::vector<Column> htrx{{"EMPCODE", S, 8}, {"PERIOD", S, 6}, {"CYCLE", S, 1}};
    for (const char* money : {"BASIC", "TOTAL_NPL", "CPFEMPER", "CPFEMPEE", "FWL", "SDF", "ANLV_BAL", "OTAMT",
                              "SHIFTAMT", "RESTAMT", "CPF_WAGE", "TOTAL_CPF", "NETT_WAGE", "GROSS_WAGE"})
      htrx.push_back({money, N});
    //                                       BASIC NPL  ER   EE   FWL SDF ANLV OT SHIFT REST CPFW TCPF  NETT  GROSS
    Make("P_HTRX", htrx,
         {{"E1", "202401", "M", "1000", "0", "170", "200", "0", "2", "0", "0", "0", "0", "1000", "370", "800", "1000"},
          {"E1", "202401", "B", "200", "0", "0", "50", "0", "0", "0", "0", "0", "0", "200", "50", "150", "200"},
          {"E2", "202401", "M", "2000", "0", "340", "400", "0", "4", "0", "0", "0", "0", "2000", "740", "1600", "2000"},
          {"E3", "202401", "M", "3000", "0", "510", "600", "0", "6", "0", "0", "0", "0", "3000", "1110", "2400",
           "3000"},
          {"E1", "202312", "M", "1000", "0", "170", "200", "0", "2", "0", "0", "0", "0", "1000", "370", "800",
           "1000"}});
    // TRANS occurs twice for E1 and is summed to 80, so U1's allowances for 202401 make five rows
    // per employee and code (CDAC and TRANS for E1; CDAC, LOAN and MEAL for E2) and four per code.
    // Sorted by code, CDAC leads with -2 - 3 = -5. LOAN is the only negative code that the list of
    // excluded funds does not name, hence the single row of -100.
    Make("P_DTRXAW", {{"EMPCODE", S, 8}, {"PERIOD", S, 6}, {"CYCLE", S, 1}, {"ALLW_DED_CODE", S, 6}, {"AMOUNT", N}},
         {{"E1", "202401", "M", "TRANS", "50"},
          {"E1", "202401", "M", "TRANS", "30"},
          {"E1", "202401", "M", "CDAC", "-2"},
          {"E2", "202401", "M", "MEAL", "40"},
          {"E2", "202401", "M", "CDAC", "-3"},
          {"E2", "202401", "M", "LOAN", "-100"},
          {"E3", "202401", "M", "MOSQ", "-5"},
          {"E2", "202312", "M", "MEAL", "40"}});
    // E2 has two accounts and E1 one, so nett pay per bank account returns three rows for U1. The
    // BANK_ID here is a different column from the one in EMPLOYEE, where the same employees have
    // GIRO and CHEQ.
    Make("EMP_BNK",
         {{"EMP_CODE", S, 8}, {"BANK_ID", S, 6}, {"BANK_AC_NO", S, 10}, {"BANK_CODE", S, 4}, {"BANK_BRANCH", S, 4},
          {"PERCENT", N}},
         {{"E1", "DBS", "111", "7171", "001", "100"},
          {"E2", "OCBC", "222", "7339", "002", "60"},
          {"E2", "DBS", "333", "7171", "003", "40"}});
    // For E1 the employer amounts 10 + 20 give 30, but the claims paid with the pay leave out the
    // held second one, so the employee amount is 5. E2's claim is not approved. E3's has no cost
    // centre, which bars it from the claims of a user's employees but not from the tally, and its
    // PAYCYCLE B finds no pay row of that cycle for E3. Batch B1 adds up to 15 + 20 = 35.
    Make("MEDICAL",
         {{"EMPCODE", S, 8}, {"ALLW_DED_CODE", S, 6}, {"PERIOD_TO_TRANSFER", S, 6}, {"CLAIM_APPROVED", L},
          {"COST_CENTRE", S, 6}, {"CYCLE", S, 1}, {"BATCH", S, 6}, {"EMPLOYER_AMOUNT", N}, {"EMPLOYEE_AMOUNT", N},
          {"GST_AMOUNT", N}, {"CLAIM_AMOUNT", N}, {"PAYPERIOD", S, 6}, {"PAYCYCLE", S, 1}, {"HOLD_PAYMENT", S, 1}},
         {{"E1", "DENT", "202401", "T", "CC1", "M", "B1", "10", "5", "1", "15", "202401", "M", "N"},
          {"E1", "DENT", "202401", "T", "CC1", "M", "B1", "20", "0", "0", "20", "202401", "M", "Y"},
          {"E2", "OPT", "202401", "F", "CC2", "M", "B2", "30", "0", "0", "30", "202401", "M", "N"},
          {"E3", "DENT", "202401", "T", "", "M", "B2", "40", "0", "0", "40", "202401", "B", "N"}});
    // Stored out of order: sorting by COST_CENTRE and STD_GL has to give CC1 5000, CC1 5100, CC2
    // 5000.
    Make("GLSUPP", {{"COST_CENTRE", S, 6}, {"STD_GL", S, 10}}, {{"CC2", "5000"}, {"CC1", "5100"}, {"CC1", "5000"}});
    // M2 is stored before M1, so it takes the sort to make "First" the first description. B1 is a
    // category here and a batch in MEDICAL; the deletes use both, removing one row here and two
    // there. DESC is an SQL keyword, which is why the statements quote it as a column.
    Make("CODE", {{"CATEGORY", S, 6}, {"CODE", S, 6}, {"DESC", S, 20}, {"MAPFIELD", S, 10}},
         {{"MAP", "M2", "Second", "F2"}, {"MAP", "M1", "First", "F1"}, {"B1", "X1", "Batch code", ""},
          {"DEPT", "D1", "Stores", ""}});
    // U1's two rows and the master's make three of the four, for the select as for the delete;
    // U2's row is the one that must stay.
    Make("P_HIST3",
         {{"USERID", S, 10}, {"DEPT_CODE", S, 4}, {"CAT_CODE", S, 4}, {"CST_CODE", S, 6}, {"EMP_CODE", S, 8},
          {"ID", N}},
         {{"U1", "DP1", "C1", "CC1", "E1", "1"},
          {"U1", "DP2", "C2", "CC2", "E2", "2"},
          {"@MASTER", "DP1", "C1", "CC1", "", "3"},
          {"U2", "DP1", "C1", "CC1", "E3", "4"}});
  }

  // Returns the query closed and without parameter values: the caller binds them, then calls Open
  // for a select or ExecSQL for a delete. The component gets no owner (nullptr), so the unique_ptr
  // alone destroys it.
  std::unique_ptr<TAdsQuery> Query(const std::vector<String>& lines) {
    auto query = std::make_unique<TAdsQuery>(nullptr);
    query->SetName("Query1");
    query->SetDatabaseName(folder);
    // A condition may be split over two lines, as in "AND " followed by
    // "GLHEADER.DEBIT_CREDIT=:DEBIT_CREDIT", so the lines must still read as one statement once
    // joined.
    for (const String& line : lines) query->SQL()->Add(line);
    return query;
  }
};

// A parameter value: a text, or a date when `date` is set.
struct Bound {
  String text;
  // 0 means that no date is set, so day 0 itself cannot be bound as a date.
  TDateTime date = 0;
};

// One statement with its expected outcome. The entries in Statements are brace lists, so
// reordering these members would change what their values mean.
struct Statement {
  const char* what;
  std::vector<String> lines;
  // Values stand in the order in which the parameters appear in the joined text: the pay headers
  // take the period and then the user, the nett pay the user and then the period.
  std::vector<Bound> params;
  // Checked twice, against RecordCount and against a walk through the rows.
  int rows;
  // A field of the first row and its value as text ("" to check none).
  const char* field;
  // Compared with AsString, so a number is written as the field renders it, 1200 without decimals.
  // Where the statement has no ORDER BY, the check also rests on the order in which the engine
  // delivers rows or groups.
  const char* first;
};

// Cycle clause for "M" and the hide-wage clause of the pay-header statement, as the payroll
// inserts them before the GROUP BY.
const std::vector<String> kPayHeaderHead = {
    "SELECT P_HTRX.\"PERIOD\" ,",
    "P_HTRX.\"EMPCODE\" ,",
    "Employee.\"LOCATION_CODE\",",
    "Employee.\"Category_Code\",",
    "Employee.\"COST_CENTRE_CODE\",",
    "Employee.\"JOB_GRADE_CODE\",",
    "Employee.\"DIVISION_CODE\",",
    "Employee.\"OCCUPATION_CODE\",",
    "sum( P_HTRX.\"BASIC\" ) AS BASIC,",
    "sum( P_HTRX.\"TOTAL_NPL\" )AS TOTAL_NPL ,",
    "sum( P_HTRX.\"CPFEMPER\" ) AS CPFEMPER,",
    "sum( P_HTRX.\"CPFEMPEE\" ) AS CPFEMPEE,",
    "sum( P_HTRX.\"FWL\" ) AS FWL,",
    "sum( P_HTRX.\"SDF\" ) AS SDF,",
    "sum( P_HTRX.\"ANLV_BAL\" ) AS ANLV_BAL,",
    "sum( P_HTRX.\"OTAMT\" ) AS OTAMT,",
    "sum( P_HTRX.\"SHIFTAMT\" ) AS SHIFTAMT,",
    "sum( P_HTRX.\"RESTAMT\" )  AS RESTAMT,",
    "sum( P_HTRX.\"CPF_WAGE\" ) AS CPFWAGE ,",
    "sum( P_HTRX.\"TOTAL_CPF\" ) AS TOTAL_CPF ,",
    "sum( P_HTRX.\"NETT_WAGE\" ) AS NETT_WAGE ,",
    "sum( P_HTRX.\"GROSS_WAGE\" ) AS GROSS_WAGE",
    "FROM \"P_HTRX.ADT\" P_HTRX,\"Employee.ADT\" Employee",
    ", \"EMPSERV.ADT\" EMPSERV",
    "WHERE ( Employee.EMP_NO = P_HTRX.EMPCODE )",
    "and( P_HTRX.\"PERIOD\" =:PERIOD  )",
    "  AND ( EMPSERV.USERID =  :USERID )",
    "  AND ( P_HTRX.EMPCODE = EMPSERV.EMP_NO )"};
// Groups by the eight plain columns that the head selects. CYCLE is not among them, so E1's rows
// for M and B merge: BASIC is 1000 + 200 = 1200, or 1000 when a clause restricts the cycle to M.
const std::vector<String> kPayHeaderTail = {"GROUP BY",
                                            "P_HTRX.\"EMPCODE\" , P_HTRX.\"PERIOD\" ,Employee.\"Category_Code\"",
                                            ",Employee.\"LOCATION_CODE\"",
                                            ",Employee.\"COST_CENTRE_CODE\"",
                                            ",Employee.\"DIVISION_CODE\"",
                                            ",Employee.\"JOB_GRADE_CODE\" ",
                                            ",Employee.\"OCCUPATION_CODE\""};

// The head ends inside the WHERE conditions and the tail opens with GROUP BY, so a clause fits
// only between them and must begin with AND. With no clauses the two parts already form a complete
// statement. The head is copied before it grows, which leaves the shared constant as it is.
std::vector<String> PayHeader(const std::vector<String>& clauses) {
  std::vector<String> lines = kPayHeaderHead;
  lines.insert(lines.end(), clauses.begin(), clauses.end());
  lines.insert(lines.end(), kPayHeaderTail.begin(), kPayHeaderTail.end());
  return lines;
}

// Builds one statement in two shapes. The joins and conditions are shared; the column list in
// front and the grouping at the end have to change together, since a plain column in the SELECT
// must also stand in the GROUP BY.
std::vector<String> Allowances(bool perEmployee) {
  std::vector<String> head = perEmployee ? std::vector<String>{"SELECT Employee.\"EMP_NO\" ,",
                                                               "Employee.\"DEPARTMENT_CODE\" ,",
                                                               "Employee.\"DIVISION_CODE\" ,",
                                                               "Employee.\"COST_CENTRE_CODE\" ,",
                                                               "P_DTRXAW.\"PERIOD\" ,",
                                                               "P_DTRXAW.\"ALLW_DED_CODE\" ,"}
                                         : std::vector<String>{"SELECT P_DTRXAW.\"ALLW_DED_CODE\" ,"};
  // The cycle is fixed to 'M' as a literal, which leaves :PERIOD and :USERID, in that order, to
  // bind in both shapes. The list ends with a bare GROUP BY that the branch below completes.
  std::vector<String> body = {"sum( P_DTRXAW.\"AMOUNT\" )   AS AMOUNT",
                              "FROM \"Employee.ADT\" Employee , \"P_DTRXAW.ADT\" P_DTRXAW",
                              ", \"EMPSERV.ADT\" EMPSERV",
                              "WHERE ( Employee.EMP_NO = P_DTRXAW.EMPCODE )",
                              "AND ( P_DTRXAW.\"PERIOD\" =:PERIOD )",
                              "  AND ( EMPSERV.USERID =  :USERID )",
                              "  AND (Employee.EMP_NO = EMPSERV.EMP_NO )",
                              " AND ( P_DTRXAW.\"CYCLE\" ='M')",
                              "GROUP BY"};
  head.insert(head.end(), body.begin(), body.end());
  if (perEmployee) {
    head.push_back(" Employee.\"EMP_NO\" , P_DTRXAW.\"PERIOD\" , P_DTRXAW.\"ALLW_DED_CODE\" ,");
    head.push_back("Employee.\"COST_CENTRE_CODE\" , Employee.\"DIVISION_CODE\" , Employee.\"DEPARTMENT_CODE\"");
    // The table is EMPLOYEE here and Employee in the FROM clause; the statement relies on names
    // being matched without regard to case.
    head.push_back("ORDER BY EMPLOYEE.EMP_NO,P_DTRXAW.ALLW_DED_CODE");
  } else {
    head.push_back("P_DTRXAW.\"ALLW_DED_CODE\"");
    head.push_back("ORDER BY P_DTRXAW.ALLW_DED_CODE");
  }
  return head;
}

// Takes :USERID before :PERIOD, the reverse of the pay headers. E1's cycles M and B are summed to
// 800 + 150 = 950 on one account. The pay is not divided among accounts: E2's 1600 stands in full
// beside both, with PERCENT 60 and 40 next to it.
const std::vector<String> kNettPay = {"SELECT",
                                      " P_HTRX.\"EMPCODE\" ,",
                                      " sum(P_HTRX.\"NETT_WAGE\") as nett_wage ,",
                                      " EMP_BNK.\"BANK_ID\" ,",
                                      " EMP_BNK.\"BANK_AC_NO\" ,",
                                      " EMP_BNK.\"BANK_CODE\" ,",
                                      " EMP_BNK.\"BANK_BRANCH\" ,",
                                      " sum(EMP_BNK.\"PERCENT\") as PerCent",
                                      "FROM",
                                      " \"EMPLOYEE.ADT\" EMPLOYEE ,",
                                      " \"EMP_BNK.ADT\" EMP_BNK ,",
                                      " \"P_HTRX.ADT\" P_HTRX",
                                      ", \"EMPSERV.ADT\" EMPSERV",
                                      "WHERE ( P_HTRX.EMPCODE = EMPLOYEE.EMP_NO )",
                                      "  AND ( P_HTRX.EMPCODE = EMPSERV.EMP_NO )",
                                      "  AND ( EMPSERV.USERID =  :USERID )",
                                      "  AND",
                                      " ( P_HTRX.EMPCODE = EMP_BNK.EMP_CODE )",
                                      "  AND",
                                      " (  P_HTRX.\"PERIOD\" = :PERIOD )",
                                      "Group By",
                                      " P_HTRX.\"EMPCODE\" ,",
                                      " EMP_BNK.\"BANK_ID\" ,",
                                      " EMP_BNK.\"BANK_AC_NO\" ,",
                                      " EMP_BNK.\"BANK_CODE\" ,",
                                      " EMP_BNK.\"BANK_BRANCH\"",
                                      "ORDER BY",
                                      " P_HTRX.\"EMPCODE\""};

// The expected values follow from the rows in SetUp, so changing one row there can move several
// entries here. Nett pay for 202401, for example, is 800 + 150 + 1600 + 2400 = 4950 for all
// employees, and 950 once E2 and E3, paid by CHEQ, are left out. An entry with an empty field name
// checks the row count alone.
std::vector<Statement> Statements() {
  return {
      // Journal dialog and template journals.
      {"all cost lines", {"SELECT * FROM GLCOST "}, {}, 6, "GLCODE", "5000"},
      {"one user's lines, pasted literal", {"SELECT * FROM GLCOST WHERE userid='U1'"}, {}, 4, "", ""},
      {"nonzero by side, line, descriptions",
       {"Select * FROM GLCOST WHERE AMOUNT <> 0 ORDER BY DEBIT_CREDIT,GLLINE,GLDESC,DESCR"}, {}, 5, "GLCODE", "2000"},
      {"a user's nonzero lines by project",
       {"Select * FROM GLCOST WHERE AMOUNT <> 0 and userid = 'U1'", "ORDER BY PROJECT,DEBIT_CREDIT"}, {}, 4,
       "GLCODE", "5000"},
      {"nonzero by side and account", {"Select * FROM GLCOST WHERE AMOUNT <> 0 ORDER BY DEBIT_CREDIT,GLCODE"}, {}, 5,
       "GLCODE", "2000"},
      {"preview by side, centre, account, employee",
       {"Select * FROM GLCOST WHERE AMOUNT <> 0 ORDER BY DEBIT_CREDIT,COST_CENTRE,GLCODE,EMPCODE"}, {}, 5, "DESCR",
       "C"},
      {"preview by account, centre, employee",
       {"Select * FROM GLCOST WHERE AMOUNT <> 0 ORDER BY GLCODE,COST_CENTRE,EMPCODE"}, {}, 5, "GLCODE", "2000"},
      {"trial check by employee",
       {"select EMPCODE,SUM(DEBIT) AS DEBIT,SUM(CREDIT) AS CREDIT FROM GLCOST group by empcode  "}, {}, 3, "CREDIT",
       "300"},
      {"a user's trial check",
       {"select EMPCODE,SUM(DEBIT) AS DEBIT,SUM(CREDIT) AS CREDIT FROM GLCOST ", "WHERE USERID='U2'",
        "group by empcode"},
       {}, 2, "CREDIT", "0"},
      {"sums per side", {"Select DEBIT_CREDIT ,sum(AMOUNT) as AMOUNT from GLCOST group by DEBIT_CREDIT "}, {}, 2,
       "AMOUNT", "350"},
      {"line count", {"Select count(DEBIT_CREDIT) as KOUNT from GLCOST  "}, {}, 1, "KOUNT", "6"},
      {"debit total", {"Select sum(AMOUNT) as AMOUNT from GLCOST where DEBIT_CREDIT = 'D' "}, {}, 1, "AMOUNT", "325"},
      {"head count of the master", {"select * from p_hist3 where userid='@MASTER' "}, {}, 1, "ID", "3"},
      // Posting run.
      {"a user's lines by parameter", {"SELECT * FROM GLCOST WHERE USERID=:USERID"}, {{"U2"}}, 2, "GLCODE", "5100"},
      {"CPF of a period",
       {"SELECT P_HTRX.\"EMPCODE\" , P_htrx.\"PERIOD\" , P_HTRX.\"CYCLE\",", " P_htrx.\"CPFEMPER\"", "FROM P_htrx",
        "WHERE P_htrx.\"PERIOD\" =:period"},
       {{"202401"}}, 4, "", ""},
      {"pay headers, every cycle", PayHeader({}), {{"202401"}, {"U1"}}, 2, "BASIC", "1200"},
      {"pay headers, monthly cycle", PayHeader({" AND ( P_HTRX.\"CYCLE\" ='M')"}), {{"202401"}, {"U1"}}, 2, "BASIC",
       "1000"},
      {"pay headers, monthly or end cycle",
       PayHeader({" AND (( P_HTRX.\"CYCLE\" ='M') or ( P_HTRX.\"CYCLE\" ='E'))"}), {{"202401"}, {"U2"}}, 2,
       "NETT_WAGE", "800"},
      {"pay headers, hidden wages left out", PayHeader({"and Employee.\"hide_wage\" <> 'T'"}), {{"202401"}, {"U1"}},
       1, "EMPCODE", "E1"},
      {"pay headers, a host fragment", PayHeader({"AND EMPLOYEE.EMP_NO='E2'"}), {{"202401"}, {"U1"}}, 1, "CPFWAGE",
       "2000"},
      {"allowances per employee", Allowances(true), {{"202401"}, {"U1"}}, 5, "ALLW_DED_CODE", "CDAC"},
      {"allowances per code", Allowances(false), {{"202401"}, {"U1"}}, 4, "AMOUNT", "-5"},
      {"nett pay per bank account", kNettPay, {{"U1"}, {"202401"}}, 3, "nett_wage", "950"},
      {"claims of a user's employees",
       {"SELECT MEDICAL.COST_CENTRE,MEDICAL.EMPCODE,MEDICAL.ALLW_DED_CODE ,SUM(MEDICAL.EMPLOYEE_AMOUNT) AS "
        "EEAMT,SUM(MEDICAL.EMPLOYER_AMOUNT) ERAMT ,SUM(MEDICAL.GST_AMOUNT) AS GST_AMOUNT",
        "FROM \"MEDICAL.ADT\" MEDICAL,\"EMPLOYEE.ADT\" EMPLOYEE,\"EMPSERV.ADT\" EMPSERV",
        "WHERE MEDICAL.PERIOD_TO_TRANSFER=:PERIOD AND MEDICAL.COST_CENTRE <> ''", "AND MEDICAL.CLAIM_APPROVED=TRUE",
        "AND MEDICAL.EMPCODE = EMPLOYEE.EMP_NO", "AND EMPLOYEE.EMP_NO= EMPSERV.EMP_NO", "AND EMPSERV.USERID = :USERID",
        "GROUP BY MEDICAL.EMPCODE,MEDICAL.ALLW_DED_CODE,MEDICAL.COST_CENTRE",
        "ORDER BY MEDICAL.EMPCODE,MEDICAL.ALLW_DED_CODE,MEDICAL.COST_CENTRE"},
       {{"202401"}, {"U1"}}, 1, "ERAMT", "30"},
      {"SDF debit account",
       {"SELECT CATEGORY,GLHEADER.GLCODE FROM GLBODY,GLHEADER,GLCOST", "WHERE GLHEADER.LINE=GLBODY.LINE AND",
        "GLHEADER.DEBIT_CREDIT=GLBODY.DEBIT_CREDIT", "AND GLBODY.ALLOW_DED_CODE='SDF'", "AND ",
        "GLHEADER.DEBIT_CREDIT=:DEBIT_CREDIT", "AND GLCOST.GLCODE=GLHEADER.GLCODE", "GROUP BY CATEGORY, GLHEADER.GLCODE"},
       {{"D"}}, 1, "GLCODE", "5100"},
      {"SDF credit account",
       {"SELECT CATEGORY,GLHEADER.GLCODE FROM GLBODY,GLHEADER,GLCOST", "WHERE GLHEADER.LINE=GLBODY.LINE AND",
        "GLHEADER.DEBIT_CREDIT=GLBODY.DEBIT_CREDIT", "AND GLBODY.ALLOW_DED_CODE='SDF'", "AND ",
        "GLHEADER.DEBIT_CREDIT=:DEBIT_CREDIT", "AND GLCOST.GLCODE=GLHEADER.GLCODE", "GROUP BY CATEGORY, GLHEADER.GLCODE"},
       {{"C"}}, 1, "CATEGORY", "CAT2"},
      {"head count of a user and the master", {"select * from p_hist3 where userid=:userid or userid='@MASTER' "},
       {{"U1"}}, 3, "", ""},
      {"claim tally",
       {"SELECT MEDICAL.EMPCODE,MEDICAL.ALLW_DED_CODE ,SUM(MEDICAL.EMPLOYER_AMOUNT) ERAMT ", "FROM  MEDICAL  ",
        "WHERE MEDICAL.PERIOD_TO_TRANSFER=:PERIOD  ", "AND MEDICAL.CLAIM_APPROVED=TRUE ",
        " AND ( MEDICAL.\"CYCLE\" ='M')", "GROUP BY MEDICAL.EMPCODE,MEDICAL.ALLW_DED_CODE ",
        "ORDER BY MEDICAL.EMPCODE,MEDICAL.ALLW_DED_CODE "},
       {{"202401"}}, 2, "ERAMT", "30"},
      {"one side by centre and employee",
       {"SELECT * FROM GLCOST ", "WHERE DEBIT_CREDIT = :X  ORDER BY COST_CENTRE,EMPCODE "}, {{"C"}}, 2, "GLCODE",
       "2000"},
      {"supplementary accounts", {"SELECT * FROM GLSUPP", "ORDER BY ", "COST_CENTRE,STD_GL"}, {}, 3, "STD_GL",
       "5000"},
      {"journal body", {"SELECT * FROM GLBODY", "ORDER BY ALLOW_DED_CODE,DEBIT_CREDIT"}, {}, 3, "LINE", "L1"},
      {"claims paid with the pay of a cycle",
       {"SELECT MEDICAL.EMPCODE,MEDICAL.ALLW_DED_CODE ,SUM(MEDICAL.EMPLOYEE_AMOUNT) AS "
        "EEAMT,SUM(MEDICAL.EMPLOYER_AMOUNT) ERAMT ,SUM(MEDICAL.GST_AMOUNT) AS GST_AMOUNT",
        "FROM \"MEDICAL.ADT\" MEDICAL,\"P_HTRX.ADT\" P_HTRX", "WHERE MEDICAL.PAYPERIOD=P_HTRX.PERIOD",
        "AND MEDICAL.PAYCYCLE =P_HTRX.CYCLE", "AND MEDICAL.CLAIM_APPROVED=TRUE and MEDICAL.HOLD_PAYMENT <> 'Y'",
        "AND MEDICAL.EMPCODE = P_HTRX.EMPCODE", "AND P_HTRX.period=:period", " AND ( P_HTRX.\"CYCLE\" ='M')",
        "GROUP BY MEDICAL.EMPCODE,MEDICAL.ALLW_DED_CODE", "ORDER BY MEDICAL.EMPCODE,MEDICAL.ALLW_DED_CODE"},
       {{"202401"}}, 1, "EEAMT", "5"},
      // Spreadsheet outputs.
      {"journal by account", {"select * from glcost order by glcode"}, {}, 6, "GLCODE", "2000"},
      {"cost centres", {"SELECT COST_CENTRE FROM GLCOST GROUP BY COST_CENTRE ORDER BY COST_CENTRE"}, {}, 2,
       "COST_CENTRE", "CC1"},
      {"lines with a known account",
       {"SELECT GLCOST.* FROM GLCOST, GLCODE WHERE GLCODE.GLCODE = GLCOST.GLCODE ORDER BY GLCODE.SEQ, GLCOST.GLCODE"},
       {}, 5, "GLCODE", "5000"},
      {"deductions other than community funds",
       {"SELECT EMP_NO,EMP_NAME,ALLW_DED_CODE,SUM(AMOUNT) AS AMOUNT FROM EMPLOYEE,P_DTRXAW ",
        "WHERE EMPLOYEE.EMP_NO=P_DTRXAW.EMPCODE", "AND P_DTRXAW.PERIOD=:PERIOD", "AND P_DTRXAW.AMOUNT < 0",
        "and ALLW_DED_CODE <> 'CDAC'", "and ALLW_DED_CODE <> 'MOSQ'", "and ALLW_DED_CODE <> 'SINDA'",
        "and ALLW_DED_CODE <> 'COMC'", "and ALLW_DED_CODE <> 'EUCF'", "GROUP BY EMP_NO,EMP_NAME,ALLW_DED_CODE",
        "ORDER BY", "EMP_NAME,ALLW_DED_CODE"},
       {{"202401"}}, 1, "AMOUNT", "-100"},
      {"nett pay outside cheques",
       {"SELECT SUM(NETT_WAGE)  AS NETT_WAGE ", "FROM EMPLOYEE,P_HTRX  ",
        "WHERE EMPLOYEE.EMP_NO=P_HTRX.EMPCODE AND P_HTRX.PERIOD=:PERIOD   ", "AND BANK_ID <> :BANK_ID "},
       {{"202401"}, {"CHEQ"}}, 1, "NETT_WAGE", "950"},
      {"cheque list",
       {"SELECT EMPLOYEE.COST_CENTRE_CODE, EMP_NO,EMP_NAME,SUM(NETT_WAGE)  AS NETT_WAGE, BANK_ID,REFERENCE_NO ",
        "FROM EMPLOYEE,P_HTRX  ", "WHERE EMPLOYEE.EMP_NO=P_HTRX.EMPCODE AND P_HTRX.PERIOD=:PERIOD   ",
        "AND BANK_ID = :BANK_ID ", "GROUP BY COST_CENTRE_CODE,EMP_NO,EMP_NAME,REFERENCE_NO,BANK_ID", "ORDER BY",
        "REFERENCE_NO,EMP_NAME"},
       {{"202401"}, {"CHEQ"}}, 2, "EMP_NAME", "BOB"},
      {"community funds",
       {"SELECT ALLW_DED_CODE,SUM(AMOUNT) AS AMOUNT FROM P_DTRXAW,EMPLOYEE  ",
        "WHERE P_DTRXAW.PERIOD=:PERIOD AND EMPLOYEE.EMP_NO=P_DTRXAW.EMPCODE ",
        "AND ALLW_DED_CODE IN ('CDAC','MOSQ','SINDA','COMC','EUCF')", "GROUP BY ALLW_DED_CODE",
        "ORDER BY  ALLW_DED_CODE"},
       {{"202401"}}, 2, "AMOUNT", "-5"},
      {"period totals",
       {"SELECT SUM(SDF) AS SDF, SUM(FWL) AS FWL, SUM(NETT_WAGE) AS NETT_WAGE, SUM(TOTAL_CPF) AS TOTAL_CPF FROM "
        "EMPLOYEE, P_HTRX WHERE EMPLOYEE.EMP_NO = P_HTRX.EMPCODE AND P_HTRX.PERIOD = :PERIOD"},
       {{"202401"}}, 1, "NETT_WAGE", "4950"},
      {"debit cost centres",
       {"SELECT COST_CENTRE FROM GLCOST", "WHERE DEBIT_CREDIT='D'", "GROUP BY COST_CENTRE", "ORDER BY COST_CENTRE"},
       {}, 2, "COST_CENTRE", "CC1"},
      {"debit accounts with their lines",
       {"SELECT SEQ, GLCOST.GLCODE, GLLINE, \"DESC\" FROM GLCOST, GLCODE WHERE GLCODE.GLCODE=GLCOST.GLCODE AND "
        "GLCOST.DEBIT_CREDIT='D' GROUP BY GLCOST.GLCODE, GLLINE, SEQ, \"DESC\" ORDER BY SEQ,GLCOST.GLCODE"},
       {}, 2, "DESC", "Salaries"},
      {"debit sums per centre and account",
       {"SELECT SUM(AMOUNT) AS AMOUNT, COST_CENTRE, GLCOST.GLCODE, GLLINE, SEQ FROM GLCOST,GLCODE",
        "WHERE DEBIT_CREDIT='D'", "AND GLCODE.GLCODE=GLCOST.GLCODE", "GROUP BY COST_CENTRE,GLCOST.GLCODE,GLLINE,SEQ",
        "ORDER BY SEQ,GLCOST.GLCODE"},
       {}, 4, "SEQ", "1"},
      {"credit lines",
       {"SELECT AMOUNT, GLCODE, GLDESC, CHAR1 FROM GLCOST", "WHERE DEBIT_CREDIT='C'", "ORDER BY GLCODE, GLDESC"}, {},
       2, "GLDESC", "BANK"},
      {"head count per centre",
       {"select cost_centre_code,count(emp_no) as KOUNT from employee", "where ",
        "((termination_date is null) OR (termination_date is NOT null and termination_date >=:STDATE))",
        "and hired_date <=:ENDDATE ", "GROUP BY cost_centre_code"},
       {{"", 44197}, {"", 44561}}, 2, "KOUNT", "2"},
      {"classifications", {"SELECT CODE, \"DESC\", MAPFIELD FROM CODE WHERE CATEGORY='MAP' ORDER BY CODE"}, {}, 2,
       "DESC", "First"},
      // Import.
      {"employee list", {"select EMP_NO FROM EMPLOYEE "}, {}, 3, "EMP_NO", "E1"},
      {"claim batches",
       {"SELECT BATCH,COUNT(EMPCODE) AS REC_NO,SUM(CLAIM_AMOUNT)  AS AMOUNT", "FROM MEDICAL", "GROUP BY BATCH",
        "ORDER BY BATCH"},
       {}, 2, "AMOUNT", "35"},
  };
}

// Has to run after the SQL is set, because the query derives its parameters from the text, and
// before Open or ExecSQL.
void Bind(TAdsQuery* query, const std::vector<Bound>& params) {
  // Notices a parameter that was overlooked or invented in the text, and keeps the index into
  // Items within range. The ASSERT leaves only Bind, so the caller still runs the statement and
  // may report a second failure.
  ASSERT_EQ(query->Params()->Count(), static_cast<Integer>(params.size()));
  for (std::size_t i = 0; i < params.size(); ++i) {
    TParam* p = query->Params()->Items(static_cast<Integer>(i));
    // The bounds compared with hired_date and termination_date go in as dates; periods, user ids
    // and the other values go in as texts.
    if (params[i].date != 0) p->SetAsDate(params[i].date);
    else p->SetAsString(params[i].text);
  }
}

TEST_F(PayrollQuery, StatementsGiveTheRowsWorkedOutForTheFixture) {
  for (const Statement& s : Statements()) {
    // Adds the statement's title to failures reported in this pass of the loop, including those
    // from Bind, which would otherwise not tell which entry was running.
    SCOPED_TRACE(s.what);
    auto query = Query(s.lines);
    Bind(query.get(), s.params);
    // An exception is recorded as a failure and the loop moves on, so one rejected statement does
    // not hide the results of the others.
    try {
      query->Open();
    } catch (const Exception& e) {
      ADD_FAILURE() << e.Message();
      continue;
    }
    EXPECT_EQ(query->RecordCount(), s.rows);
    int walked = 0;
    // Counts by moving through the rows, since a correct RecordCount does not prove that First,
    // Next and Eof deliver the same number.
    for (query->First(); !query->Eof(); query->Next()) ++walked;
    EXPECT_EQ(walked, s.rows);
    if (*s.field) {
      // The walk has left the cursor at the end, so it goes back to the first row before the field
      // is read.
      query->First();
      EXPECT_EQ(query->FieldByName(s.field)->AsString(), s.first);
    }
  }
}

// The order of the deletes matters: GLCOST loses its two credit lines first, so the unconditional
// delete finds 6 - 2 = 4. SetUp runs again for each test, so the rows removed here are not taken
// from the test above.
TEST_F(PayrollQuery, DeletesReportTheRowsTheyRemoved) {
  auto headCount = Query({"delete from p_hist3 where userid=:userid or userid='@MASTER' "});
  Bind(headCount.get(), {{"U1"}});
  headCount->ExecSQL();
  EXPECT_EQ(headCount->RowsAffected(), 3);

  auto side = Query({"DELETE FROM GLCOST WHERE DEBIT_CREDIT = :X"});
  Bind(side.get(), {{"C"}});
  side->ExecSQL();
  EXPECT_EQ(side->RowsAffected(), 2);
  auto all = Query({"DELETE FROM GLCOST "});
  all->ExecSQL();
  EXPECT_EQ(all->RowsAffected(), 4);

  // The first element spells out std::pair, which settles the type of the list, so the second can
  // be plain braces. Neither statement has parameters, so Bind is not needed.
  for (auto [text, rows] : {std::pair{"delete from medical where batch = 'B1'", 2},
                             {"delete from code where category = 'B1'", 1}}) {
    auto batch = Query({text});
    batch->ExecSQL();
    EXPECT_EQ(batch->RowsAffected(), rows) << text;
  }

  // Looks at what the first delete left behind, so that a right count over the wrong rows would
  // still show up.
  auto left = Query({"select * from p_hist3"});
  left->Open();
  EXPECT_EQ(left->RecordCount(), 1);
  EXPECT_EQ(left->FieldByName("USERID")->AsString(), "U2");
}

}  // namespace
