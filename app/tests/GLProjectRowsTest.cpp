// The company whose GLCOST is shared by its users and whose pay runs by week: its rows by
// project and business type, its weeks, its claims less GST, and each user's own rows.
#include "app/tests/GLPostingSupport.h"

#include "adsdb/AdsTable.h"
#include "app/tests/JournalDialogSupport.h"
#include "platform/gui/Buttons.h"

namespace projectrowstest {

using postingtest::ExpectBalanced;
// A suite of its own, so that the posting's tests spread over the test run's entries.
class GLProjectRows : public postingtest::GLPosting {};
using postingtest::Outcome;
using postingtest::RunPosting;
using postingtest::SampleTable;

// The pay rows of 200608 with their week, cost centre and business type: week 1 SGPS001 (CC100,
// RETAIL), SGPS002 (CC200, TRADE) and SGPS020 (CC100, TRADE, basic pay as an allowance row and
// no bank row); week 2 SGPS010 (CC100, RETAIL) and SGPS001's bonus run.
const char* const kPayRows =
    "PERIOD,EMPCODE,CYCLE,PAYDAY,BASIC,TOTAL_NPL,CPFEMPER,CPFEMPEE,FWL,SDF,OTAMT,CPF_WAGE,TOTAL_CPF,NETT_WAGE,"
    "GROSS_WAGE,TOTAL_ALLOWANCE,TOTAL_DEDUCTION,REFERENCE_NO,SHIFTAMT,RESTAMT,COSTCENTE,BUZ_TYPE_NEW,BRAXEL_CYCLE\n"
    "200608,SGPS001,M,31,4200.00,0,572.00,-880.00,0,2.00,0,4400.00,1452.00,3520.00,4400.00,200.00,0,,0,0,CC100,RETAIL,1\n"
    "200608,SGPS002,M,31,2100.00,0,312.68,-481.05,0,2.00,155.25,2405.25,793.73,1922.20,2405.25,150.00,-2.00,,0,0,CC200,"
    "TRADE,1\n"
    "200608,SGPS010,M,31,1850.00,0,175.50,-292.50,0,2.00,0,1950.00,468.00,1607.50,1950.00,100.00,-50.00,,0,0,CC100,"
    "RETAIL,2\n"
    "200608,SGPS020,M,31,0,0,442.00,-680.00,0,2.00,0,3400.00,1122.00,2720.00,3400.00,100.00,0,CHQ000117,0,0,CC100,"
    "TRADE,1\n"
    "200608,SGPS001,B,31,0,0,130.00,-200.00,0,0,0,1000.00,330.00,800.00,1000.00,1000.00,0,,0,0,CC100,RETAIL,2\n";

// Claims of the pay rows: SGPS010's meal (GST 6.54), SGPS001's bonus claimed above what was
// paid (GST 10.00); one on hold and one not approved, both left out.
const char* const kClaims =
    "EMPCODE,ALLW_DED_CODE,COST_CENTRE,EMPLOYEE_AMOUNT,EMPLOYER_AMOUNT,GST_AMOUNT,CLAIM_AMOUNT,EMPLOYER_PERCENT,"
    "PERIOD_TO_TRANSFER,CYCLE,PAYPERIOD,PAYCYCLE,HOLD_PAYMENT,CLAIM_APPROVED,BATCH,MEDICAL_CODE,CYEAR\n"
    "SGPS010,MEAL,,0,100.00,6.54,100.00,100,200608,M,200608,M,N,T,B00011,GP,2006\n"
    "SGPS001,BONUS,,0,1200.00,10.00,1200.00,100,200608,B,200608,B,N,T,B00011,GP,2006\n"
    "SGPS010,LOAN,,0,30.00,5.00,30.00,100,200608,M,200608,M,Y,T,B00012,GP,2006\n"
    "SGPS010,MEAL,,0,50.00,3.00,50.00,100,200608,M,200608,M,N,F,B00012,GP,2006\n";

// The sample's CPF payable is a type "B" account with control "A" (no cost centre, no
// department), its bank one with control "C" (no department).
std::map<std::string, std::string> WeeklyTables(const std::string& extraAllowances = "") {
  return {
      {"P_HTRX", kPayRows},
      {"P_DTRXAW", SampleTable("P_DTRXAW", {}, "SGPS020,200608,M,BASIC,3300.00\n" + extraAllowances)},
      {"MEDICAL", kClaims},
      {"EMP_BNK", SampleTable("EMP_BNK", {{"SGPS020,CHEQ,,M,SGPS020,,0,100", ""}})},
      // Claims posted after the employees (MEDICAL on) take the header of the employee's
      // category, which has no "NONE" fallback.
      {"GLHEADER", SampleTable("GLHEADER", {}, "OPS,D,6130,04,IO-6130,\nADM,D,6150,07,IO-6150,\n")},
  };
}

// GLCOST as "side|cost centre|account|DEPARTMENT|PROJECT|USERID|cents", sorted.
std::vector<std::string> ProjectRows(TDataSet* cost) {
  std::vector<std::string> rows;
  for (cost->First(); !cost->Eof(); cost->Next()) {
    std::string row;
    for (const char* name : {"DEBIT_CREDIT", "COST_CENTRE", "GLCODE", "DEPARTMENT", "PROJECT", "USERID"})
      row += cost->FieldByName(name)->AsString() + "|";
    rows.push_back(row + std::to_string(postingtest::Cents(cost->FieldByName("AMOUNT")->AsCurrency())));
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

// Every user's rows, read from the table itself.
std::vector<std::string> AllGLCostRows() {
  TAdsTable reader(nullptr);
  reader.SetAdsConnection(DataModule1->AdsConnection1);
  reader.SetTableName("GLCOST");
  reader.Open();
  std::vector<std::string> rows = ProjectRows(&reader);
  reader.Close();
  return rows;
}

struct WeeklyRun {
  Outcome outcome;
  std::vector<std::string> rows;  // the run's own, with USERID
  std::vector<std::string> all;   // every user's
};

// A run of the company as `user` (the dialog's and the data module's copy) for a week.
WeeklyRun RunWeek(const std::string& folder, const char* user, Integer week,
                  const std::function<void(TQRJNDia&)>& more = {}, bool medical = false) {
  WeeklyRun run;
  run.outcome = RunPosting(
      folder, "BRAXEL",
      [&](TQRJNDia& d) {
        d.Run.LayoutCode = "BRAXEL";
        d.Run.GSTAccount = "6290";
        d.Run.Session.UserCode = user;
        DataModule1->Session.UserCode = user;
        d.RadioGroup1->SetItemIndex(week);
        d.Run.MedicalFlag = medical;
        if (more) more(d);
      },
      {},
      [&] {
        run.rows = ProjectRows(TDataGL1Probe::JournalRows(*DataGL1));
        run.all = AllGLCostRows();
      },
      mrOk);
  return run;
}

std::vector<std::string> Sorted(std::vector<std::string> rows) {
  std::sort(rows.begin(), rows.end());
  return rows;
}

std::vector<std::string> WithUser(const std::vector<std::string>& rows, const std::string& user) {
  std::vector<std::string> out;
  for (const std::string& row : rows) {
    const std::size_t last = row.rfind('|');
    out.push_back(row.substr(0, last) + "|" + user + row.substr(last));
  }
  return out;
}

// Worked by hand from the tables above. Cost centre: COSTCENTE through CTRSETUP; project:
// COSTCENTE; department: the INVOICE_TYPE_NEW account of BUZ_TYPE_NEW (RETAIL R100, TRADE T200),
// none on the bank (control "C"), neither cost centre nor department on CPF payable (control
// "A"); the header accounts of category "NONE". SGPS020 merges with SGPS001 only where the
// department is emptied. SGPS002's community fund (-2.00) is a positive credit.
const std::vector<std::string> kWeek1Master{
    "C||2100||CC100|257400",        "C||2100||CC200|79373",        "C|100|2110|R100|CC100|200",
    "C|100|2110|T200|CC100|200",    "C|200|2110|T200|CC200|200",   "C|100|2200||CC100|624000",
    "C|200|2200||CC200|192220",     "C|200|2310|T200|CC200|200",   "D|100|6100|R100|CC100|420000",
    "D|100|6100|T200|CC100|330000", "D|200|6100|T200|CC200|210000", "D|200|6110|T200|CC200|15525",
    "D|100|6120|R100|CC100|20000",  "D|100|6120|T200|CC100|10000", "D|200|6120|T200|CC200|10000",
    "D|200|6130|T200|CC200|5000",   "D|100|6200|R100|CC100|57200", "D|100|6200|T200|CC100|44200",
    "D|200|6200|T200|CC200|31268",  "D|100|6210|R100|CC100|200",   "D|100|6210|T200|CC100|200",
    "D|200|6210|T200|CC200|200"};

// CLERK's employees with pay: SGPS001 alone.
const std::vector<std::string> kWeek1Clerk{
    "C||2100||CC100|145200",       "C|100|2110|R100|CC100|200",  "C|100|2200||CC100|352000",
    "D|100|6100|R100|CC100|420000", "D|100|6120|R100|CC100|20000", "D|100|6200|R100|CC100|57200",
    "D|100|6210|R100|CC100|200"};

// Week 2: SGPS010's meal less its claim's GST (100.00 - 6.54), SGPS001's bonus run with its
// bonus less GST (1000.00 - 10.00); both GSTs on the GST account's row; SGPS010's loan
// repayment a credit. The held and unapproved claims change nothing.
const std::vector<std::string> kWeek2Master{
    "C||2100||CC100|79800",        "C|100|2110|R100|CC100|200",   "C|100|2200||CC100|240750",
    "C|100|2300|R100|CC100|5000",  "D|100|6100|R100|CC100|185000", "D|100|6130|R100|CC100|9346",
    "D|100|6150|R100|CC100|99000", "D|100|6200|R100|CC100|30550", "D|100|6210|R100|CC100|200",
    "D||6290|0000||1654"};

TEST_F(GLProjectRows, WeeklyUserRunsPostByProjectAndBusinessType) {
  const std::string folder = folders->WithTables("weekly", WeeklyTables());

  WeeklyRun master = RunWeek(folder, "MASTER", 0);
  EXPECT_EQ(master.outcome.error, "");
  EXPECT_EQ(master.rows, Sorted(WithUser(kWeek1Master, "MASTER")));
  ExpectBalanced(master.outcome);

  // A second user's run replaces only that user's rows.
  WeeklyRun clerk = RunWeek(folder, "CLERK", 0);
  EXPECT_EQ(clerk.outcome.error, "");
  EXPECT_EQ(clerk.rows, Sorted(WithUser(kWeek1Clerk, "CLERK")));
  std::vector<std::string> both = WithUser(kWeek1Master, "MASTER");
  for (const std::string& row : WithUser(kWeek1Clerk, "CLERK")) both.push_back(row);
  EXPECT_EQ(clerk.all, Sorted(both));

  // Week 2 by the first user: the other week's pay rows and allowances, the claims of its
  // pay rows, the first user's week 1 rows replaced and the second user's kept.
  WeeklyRun week2 = RunWeek(folder, "MASTER", 1);
  EXPECT_EQ(week2.outcome.error, "");
  EXPECT_EQ(week2.rows, Sorted(WithUser(kWeek2Master, "MASTER")));
  ExpectBalanced(week2.outcome);
  EXPECT_EQ(week2.outcome.messages, (std::vector<String>{"Employee# SGPS001 Claim#BONUS not tally!"}));
  std::vector<std::string> afterWeek2 = WithUser(kWeek2Master, "MASTER");
  for (const std::string& row : WithUser(kWeek1Clerk, "CLERK")) afterWeek2.push_back(row);
  EXPECT_EQ(week2.all, Sorted(afterWeek2));

  // Another company's run takes the whole table and writes no user code.
  WeeklyRun other;
  // (SGPS020 has no bank row, which the general rules ask for.)
  other.outcome = RunPosting(
      folder, "KESTREL", [](TQRJNDia& d) { d.Run.Session.EmployeeClause = "AND EMPLOYEE.EMP_NO<>'SGPS020'"; }, {},
      [&] { other.all = AllGLCostRows(); });
  EXPECT_EQ(other.outcome.error, "");
  ASSERT_FALSE(other.all.empty());
  for (const std::string& row : other.all) EXPECT_EQ(row.find("MASTER"), std::string::npos) << row;
  for (const std::string& row : other.all) EXPECT_EQ(row.find("CLERK"), std::string::npos) << row;
}

TEST_F(GLProjectRows, WeeklyUserRunsStampEveryRowTheyWrite) {
  // An item without GL line paid to a first-user employee: that user's run leaves its error
  // rows, stamped; the second user's run neither sees nor deletes them.
  const std::string folder = folders->WithTables("weekly-errors", WeeklyTables("SGPS002,200608,M,XTRA,12.00\n"));
  const std::string clean = folders->WithTables("weekly-trial", WeeklyTables());
  WeeklyRun master = RunWeek(folder, "MASTER", 0);
  EXPECT_EQ(master.outcome.tag, 1);
  EXPECT_EQ(master.rows, (std::vector<std::string>{"X|X|XTRA|||MASTER|1200"}));
  WeeklyRun clerk = RunWeek(folder, "CLERK", 0);
  EXPECT_EQ(clerk.outcome.error, "");
  EXPECT_EQ(clerk.rows, Sorted(WithUser(kWeek1Clerk, "CLERK")));
  std::vector<std::string> both = WithUser(kWeek1Clerk, "CLERK");
  both.push_back("X|X|XTRA|||MASTER|1200");
  EXPECT_EQ(clerk.all, Sorted(both));

  // The employees and the rows, seen and stamped, are the run's user's, as the journal's outputs
  // read them, whoever the data module's session names.
  WeeklyRun apart = RunWeek(clean, "CLERK", 0, [](TQRJNDia&) { DataModule1->Session.UserCode = "AUDIT"; });
  EXPECT_EQ(apart.outcome.error, "");
  EXPECT_EQ(apart.rows, Sorted(WithUser(kWeek1Clerk, "CLERK")));
  EXPECT_EQ(apart.all, apart.rows);

  // Trial rows carry the user code (one per employee, line and item, never merged).
  WeeklyRun trial = RunWeek(clean, "CLERK", 0, [](TQRJNDia& d) { d.CheckBoxTrial->SetChecked(true); });
  EXPECT_EQ(trial.outcome.error, "");
  EXPECT_EQ(trial.rows.size(), kWeek1Clerk.size());
  for (const std::string& row : trial.rows) EXPECT_NE(row.find("|CLERK|"), std::string::npos) << row;

  // MEDICAL on with the claims of pay runs: they have no cost centre, and the claims posted
  // after the employees (on the claim employee's cost centre, project the claim's: none) carry
  // the user code too.
  WeeklyRun medical = RunWeek(clean, "MASTER", 1, {}, true);
  EXPECT_EQ(medical.outcome.error, "");
  for (const char* row : {"D|CC200|6130|0000||MASTER|9346", "D|CC100|6150|0000||MASTER|119000"})
    EXPECT_NE(std::find(medical.rows.begin(), medical.rows.end(), row), medical.rows.end()) << row;
  for (const std::string& row : medical.rows) EXPECT_NE(row.find("|MASTER|"), std::string::npos) << row;

  // Another layout code without MEDICAL reads no claims: the items are posted whole, no GST.
  WeeklyRun plain = RunWeek(clean, "MASTER", 1, [](TQRJNDia& d) { d.Run.LayoutCode = "PLAIN"; });
  EXPECT_EQ(plain.outcome.error, "");
  EXPECT_TRUE(plain.outcome.messages.empty());
  for (const char* row : {"D|100|6130|R100|CC100|MASTER|10000", "D|100|6150|R100|CC100|MASTER|100000"})
    EXPECT_NE(std::find(plain.rows.begin(), plain.rows.end(), row), plain.rows.end()) << row;
  for (const std::string& row : plain.rows) EXPECT_EQ(row.find("6290"), std::string::npos) << row;
  ExpectBalanced(plain.outcome);
}

// The sample's own weeks of 200608, from its pay rows' week, cost centre and business type:
// week 1 SGPS001 (CC100, RETAIL), SGPS002 (CC200, TRADE), SGPS020 (CC300, TRADE) and SGPS050
// (CC200, TRADE: a foreign worker's levy, and no bank row); week 2 SGPS010 (CC100, RETAIL, its
// meal claimed with GST 3.50) and SGPS001's bonus run. MASTER serves all but SGPS050, CLERK
// SGPS001 and SGPS050. Accounts of category "NONE"; the run's SDF cents come off its first
// SDF rows in GLCOST's order (cost centre 100): 6.45 for MASTER's week 1, 5.75 for CLERK's.
const std::vector<std::string> kSampleWeek1Master{
    // SGPS001
    "D|100|6100|R100|CC100|420000", "D|100|6120|R100|CC100|20000", "D|100|6200|R100|CC100|57200",
    "D|100|6210|R100|CC100|155", "C||2100||CC100|145200", "C|100|2110|R100|CC100|155", "C|100|2200||CC100|352000",
    // SGPS002, its community fund a positive credit
    "D|200|6100|T200|CC200|210000", "D|200|6110|T200|CC200|15525", "D|200|6120|T200|CC200|10000",
    "D|200|6130|T200|CC200|5000", "D|200|6200|T200|CC200|31268", "D|200|6210|T200|CC200|200",
    "C||2100||CC200|79373", "C|200|2110|T200|CC200|200", "C|200|2200||CC200|192220", "C|200|2310|T200|CC200|200",
    // SGPS020, paid by cheque: its nett pay from the pay row, to the bank
    "D|300|6100|T200|CC300|330000", "D|300|6120|T200|CC300|10000", "D|300|6200|T200|CC300|44200",
    "D|300|6210|T200|CC300|245", "C||2100||CC300|112200", "C|300|2110|T200|CC300|245", "C|300|2200||CC300|272000"};

const std::vector<std::string> kSampleWeek1Clerk{
    "D|100|6100|R100|CC100|420000", "D|100|6120|R100|CC100|20000", "D|100|6200|R100|CC100|57200",
    "D|100|6210|R100|CC100|125",    "C||2100||CC100|145200",       "C|100|2110|R100|CC100|125",
    "C|100|2200||CC100|352000",
    // SGPS050
    "D|200|6100|T200|CC200|150000", "D|200|6210|T200|CC200|375", "D|200|6220|T200|CC200|30000",
    "C|200|2110|T200|CC200|375",    "C|200|2120|T200|CC200|30000", "C|200|2200||CC200|150000"};

// The meal of 100.00 less its claim's GST; the GST on its own row; the loan repayment a credit.
const std::vector<std::string> kSampleWeek2Master{
    "D|100|6100|R100|CC100|185000", "D|100|6130|R100|CC100|9650", "D|100|6150|R100|CC100|100000",
    "D|100|6200|R100|CC100|30550",  "D|100|6210|R100|CC100|200",  "D||6290|0000||350",
    "C||2100||CC100|79800",         "C|100|2110|R100|CC100|200",  "C|100|2200||CC100|240750",
    "C|100|2300|R100|CC100|5000"};

const std::vector<std::string> kSampleWeek2Clerk{"D|100|6150|R100|CC100|100000", "D|100|6200|R100|CC100|13000",
                                                 "C||2100||CC100|33000", "C|100|2200||CC100|80000"};

TEST_F(GLProjectRows, TheSampleWeeksOfTwoUsers) {
  // A folder of its own: other companies' runs on the shared sample leave rows of no user.
  const std::string folder = folders->WithTables("weekly-sample", {});
  const struct {
    const char* user;
    Integer week;
    const std::vector<std::string>& rows;
  } runs[] = {{"MASTER", 0, kSampleWeek1Master},
              {"CLERK", 0, kSampleWeek1Clerk},
              {"MASTER", 1, kSampleWeek2Master},
              {"CLERK", 1, kSampleWeek2Clerk}};
  for (const auto& run : runs) {
    SCOPED_TRACE(std::string(run.user) + " week " + std::to_string(run.week + 1));
    // GLPARA's GST account of the company's claims.
    WeeklyRun done = RunWeek(folder, run.user, run.week, [](TQRJNDia& d) {
      const std::optional<String> account =
          ReadGLParameters(DataModule1->AdsConnection1, d.Run.CompanyCode).Find("GSTCODE");
      ASSERT_TRUE(account);
      d.Run.GSTAccount = *account;
    });
    EXPECT_EQ(done.outcome.error, "");
    EXPECT_TRUE(done.outcome.messages.empty());
    EXPECT_EQ(done.rows, Sorted(WithUser(run.rows, run.user)));
    ExpectBalanced(done.outcome);
  }
  // Each user's last week is what the table keeps.
  std::vector<std::string> kept = WithUser(kSampleWeek2Master, "MASTER");
  for (const std::string& row : WithUser(kSampleWeek2Clerk, "CLERK")) kept.push_back(row);
  WeeklyRun last = RunWeek(folder, "CLERK", 1);
  EXPECT_EQ(last.all, Sorted(kept));
}

// Two users' Previews through the journal dialog on one folder, a week each: what each dialog
// sees and prints are its user's rows, the error report of the first user's unmapped item
// (an allowance XTRA paid to SGPS002) included; the other user's rows stay in the table.
TEST_F(GLProjectRows, TwoUsersPreviewTheirWeeksThroughTheDialog) {
  const std::string folder =
      folders->WithTables("weekly-dialog", {{"P_DTRXAW", SampleTable("P_DTRXAW", {}, "SGPS002,200608,M,XTRA,12.00\n")}});
  struct Seen {
    std::vector<String> messages, previews, users;
    std::vector<std::string> rows;
    bool enabled = false;
  };
  auto preview = [&](const char* user, Integer week) {
    Seen seen;
    journaltest::ShowDialog(
        folder, "BRAXEL", nullptr,
        [&](TQRJNDia& d) {
          d.RadioGroup1->SetItemIndex(week);
          TestKit::Click(d.BitBtn2);
          seen.enabled = d.BitBtn2->Enabled() && d.BitBtn3->Enabled();
          seen.rows = ProjectRows(d.wwTableGL);
          seen.users = journaltest::FieldValues("GLCOST", "USERID");
          std::sort(seen.users.begin(), seen.users.end());
          seen.users.erase(std::unique(seen.users.begin(), seen.users.end()), seen.users.end());
        },
        &seen.messages, user, &seen.previews);
    return seen;
  };

  Seen clerk = preview("CLERK", 0);
  EXPECT_EQ(clerk.previews, std::vector<String>{"ppReport1"});
  EXPECT_TRUE(clerk.messages.empty());
  EXPECT_EQ(clerk.rows, Sorted(WithUser(kSampleWeek1Clerk, "CLERK")));
  EXPECT_TRUE(clerk.enabled);

  // The first user's run stops at its error row: the error report, then no journal.
  Seen master = preview("MASTER", 0);
  EXPECT_EQ(master.previews, std::vector<String>{"ppReport2"});
  EXPECT_EQ(master.rows, (std::vector<std::string>{"X|X|XTRA|||MASTER|1200"}));
  EXPECT_EQ(master.users, (std::vector<String>{"CLERK", "MASTER"}));
  EXPECT_TRUE(master.enabled);

  // The second user's next week replaces only that user's rows; the error row stays.
  Seen again = preview("CLERK", 1);
  EXPECT_EQ(again.previews, std::vector<String>{"ppReport1"});
  EXPECT_EQ(again.rows, Sorted(WithUser(kSampleWeek2Clerk, "CLERK")));
  EXPECT_EQ(again.users, (std::vector<String>{"CLERK", "MASTER"}));
}

}  // namespace projectrowstest
