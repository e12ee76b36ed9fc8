// Claims in the posting run (MEDICAL on): the employer amounts posted after all employees, with
// and without a GST account, the allowances they reduce, and the claim tally check.
#include "app/tests/GLPostingSupport.h"

namespace claimstest {

// A suite of its own, so that the posting's tests spread over the test run's entries.
class GLClaims : public postingtest::GLPosting {};
using postingtest::Outcome;
using postingtest::RunPosting;
using postingtest::SampleTable;
using postingtest::ExpectBalanced;
using postingtest::Claim;
using postingtest::ClaimTables;
using postingtest::kClaims;


// GLCOST as "side|cost centre|account|EMPCODE|DEPARTMENT|PROJECT|cents" of the accounts given.
std::vector<std::string> RowsOf(std::initializer_list<const char*> accounts) {
  std::vector<std::string> rows;
  TAdsQuery* cost = TDataGL1Probe::JournalRows(*DataGL1);
  cost->SetIndexFieldNames("");
  for (cost->First(); !cost->Eof(); cost->Next()) {
    const String account = cost->FieldByName("GLCODE")->AsString();
    if (std::find(accounts.begin(), accounts.end(), account) == accounts.end()) continue;
    std::string row;
    for (const char* name : {"DEBIT_CREDIT", "COST_CENTRE", "GLCODE", "EMPCODE", "DEPARTMENT", "PROJECT"})
      row += cost->FieldByName(name)->AsString() + "|";
    rows.push_back(row + std::to_string(postingtest::Cents(cost->FieldByName("AMOUNT")->AsCurrency())));
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}


TEST_F(GLClaims, ClaimsArePostedAfterTheEmployeesWithAndWithoutGST) {
  const std::string folder = folders->WithTables("claims", ClaimTables(kClaims));
  struct Case {
    const char* name;
    const char* layout;
    const char* gstAccount;
    bool balanced;
    std::vector<std::string> rows;  // accounts 6120 and 6290
  };
  const std::vector<Case> cases{
      // The allowance less the employee's claims of all cost centres leaves the allowances'
      // line as the sample has it (transport only); SGPS010's loan repayment stays a credit. Each claim: ERAMT less GST to the row of
      // (employee's cost centre, item account, department "0000", claim's cost centre), so
      // SGPS002's 40.00 and SGPS010's 20.00 are one row; the GST to one row of 6290.
      {"with GST",
       "PLAIN",
       "6290",
       true,
       {"D|CC100|6120||||20000", "D|CC200|6120||||5000", "D|CC300|6120||||15000", "D|CC100|6120||0000|CC100|2800",
        "D|CC100|6120||0000|CC300|2200", "D|CC200|6120||0000|CC200|6000", "D||6290||0000|000|490"}},
      // Without: ERAMT to (claim's cost centre, item account), into the employees' rows.
      {"without GST",
       "PLAIN",
       "",
       true,
       {"D|CC100|6120||||23000", "D|CC200|6120||||11140", "D|CC300|6120||||17350"}},
      // QY keys its rows by the cost-centre row's department (type "P" accounts), and takes the
      // claims with GST whatever their cost centre: SGPS002's claim is not one,
      // so its allowance stays on the line (20.00 to each of its cost centres), and SGPS020's
      // claim without cost centre is (27.00 under its own CC300).
      {"QY",
       "QY",
       "6290",
       false,
       {"D|CC100|6120|FIN|||20000", "D|CC200|6120|WHS|||7000", "D|CC300|6120|SAL|||17000", "D|CC100|6120||0000|CC100|2800",
        "D|CC100|6120||0000|CC300|2200", "D|CC200|6120||0000|CC200|2000", "D|CC300|6120||0000||2700",
        "D||6290||0000|000|790"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> rows;
    Outcome outcome = RunPosting(
        folder, "KESTREL",
        [&](TQRJNDia& d) {
          d.Run.LayoutCode = c.layout;
          d.Run.GSTAccount = c.gstAccount;
          d.Run.MedicalFlag = true;
        },
        {}, [&] { rows = RowsOf({"6120", "6290"}); });
    EXPECT_EQ(outcome.error, "");
    std::vector<std::string> expected = c.rows;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(rows, expected);
    if (c.balanced) ExpectBalanced(outcome);
  }

  // A claim item whose line has no header row for the employee's category stops the run.
  const std::string noHeader = folders->WithTables(
      "claims-no-header",
      [] {
        auto tables = ClaimTables(kClaims);
        tables["GLHEADER"] = SampleTable("GLHEADER", {{"OPS,D,6120,03,IO-6120,", ""}, {"SAL,D,6120,03,IO-6120,", ""}});
        return tables;
      }());
  Outcome stopped = RunPosting(noHeader, "KESTREL", [](TQRJNDia& d) { d.Run.MedicalFlag = true; });
  EXPECT_EQ(stopped.error, "Glcode undefined for item MEDCLM");
}

TEST_F(GLClaims, TheClaimTallyNamesEachClaimThatDiffersFromItsAllowance) {
  // SGPS002 claims 45.00 of its 40.00 and SGPS001 150.00 of its transport of 200.00; SGPS020's
  // claim has no allowance and nobody claims SGPS010's meals: no message for those.
  const std::string claims = Claim("SGPS001", "MEDCLM", "CC100", "53.50", "0") +
                             Claim("SGPS001", "TRANSP", "CC100", "150.00", "0") +
                             Claim("SGPS002", "MEDCLM", "CC200", "45.00", "0") +
                             Claim("SGPS010", "MEDCLM", "CC200", "21.40", "0") +
                             Claim("SGPS020", "MEDCLM", "CC300", "30.00", "0");
  const std::string folder = folders->WithTables("claims-tally", ClaimTables(claims));
  std::size_t rowsBefore = 0, rowsAfter = 0;
  std::vector<String> messagesOfTheRun;
  Outcome outcome = RunPosting(
      folder, "KESTREL", [](TQRJNDia& d) { d.Run.MedicalFlag = true; }, {},
      [&] {
        rowsBefore = static_cast<std::size_t>(TDataGL1Probe::JournalRows(*DataGL1)->RecordCount());
        DataGL1->CheckMedicalTally();
        rowsAfter = static_cast<std::size_t>(TDataGL1Probe::JournalRows(*DataGL1)->RecordCount());
      },
      mrOk);
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(outcome.messages,
            (std::vector<String>{"Employee# SGPS001 Code# TRANSP Employer Amount is not tally with Modified pay!",
                                 "Employee# SGPS002 Code# MEDCLM Employer Amount is not tally with Modified pay!"}));
  EXPECT_EQ(rowsAfter, rowsBefore);

  // Without the MEDICAL flag there is nothing to check.
  Outcome off = RunPosting(folder, "KESTREL", {}, {}, [] { DataGL1->CheckMedicalTally(); }, mrOk);
  EXPECT_TRUE(off.messages.empty());
}

TEST_F(GLClaims, TheSampleJournalOfMerle) {
  // The general rules with CPFDIST, MEDICAL and the GST account 6290 of MERLE's parameters; the
  // rest as KESTREL's journal. SGPS002's overtime share 155.25 / 2405.25 of each employer CPF
  // half of 156.34 is 10.09 -> 10.00, to OPS's "OT" account 6110. The approved claims with a
  // cost centre: SGPS001's transport 53.50 (GST 3.50) in CC100 and SGPS020's 30.00 in CC300
  // (held, which this form does not ask); SGPS002's without cost centre and SGPS010's not
  // approved are left out. Their transport less the claims stays on the line.
  using postingtest::Credit;
  using postingtest::Debit;
  std::vector<postingtest::GLRow> expected{
      Debit("CC100", "6100", 420000, "Salaries"),
      Debit("CC300", "6100", 330000, "Salaries"),
      Debit("CC100", "6101", 61661, "Wages - operations"),
      Debit("CC200", "6101", 166661, "Wages - operations"),
      Debit("CC300", "6101", 166678, "Wages - operations"),
      Debit("CC200", "6110", 8763, "Overtime"),  // 77.63 + 10.00
      Debit("CC300", "6110", 8762, "Overtime"),  // 77.62 + 10.00
      Debit("CC100", "6120", 14650, "Allowances"),  // SGPS001's 200.00 less its claim of 53.50
      Debit("CC200", "6120", 5000, "Allowances"),   // SGPS002's 100.00 halved: its claim is not posted
      Debit("CC300", "6120", 12000, "Allowances"),  // SGPS002 50.00 + SGPS020's 100.00 less 30.00
      Debit("CC100", "6120", 5000, "Allowances"),   // the claim less GST (department 0000, project CC100)
      Debit("CC300", "6120", 3000, "Allowances"),   // SGPS020's claim (project CC300)
      Debit("", "6290", 350, "GST input tax"),
      Debit("CC200", "6130", 2500, "Meal allowances", "IO-2000"),
      Debit("CC300", "6130", 2500, "Meal allowances", "IO-2000"),
      Debit("CC100", "6130", 3333, "Meal allowances", "IO-2010"),
      Debit("CC200", "6130", 3333, "Meal allowances", "IO-2010"),
      Debit("CC300", "6130", 3334, "Meal allowances", "IO-2010"),
      Debit("CC100", "6150", 100000, "Bonus"),
      Debit("CC100", "6200", 76049, "Employer CPF"),
      Debit("CC200", "6200", 20483, "Employer CPF"),  // 214.83 less the overtime part
      Debit("CC300", "6200", 64686, "Employer CPF"),  // 656.86 less the overtime part
      Debit("", "6210", 800, "Skills development levy"),
      Credit("", "2100", 416573, "CPF payable"),
      Credit("", "2110", 800, "SDF payable"),
      Credit("", "2200", 624220, "Bank"),
      Credit("", "2210", 160750, "Cash wages"),
      Credit("", "2220", 272000, "Cheques payable"),
      Credit("CC100", "2300", 1667, "Staff loans"),
      Credit("CC200", "2300", 1667, "Staff loans"),
      Credit("CC300", "2300", 1666, "Staff loans"),
      Credit("", "2310", 200, "Community funds payable"),
  };
  std::sort(expected.begin(), expected.end());
  Outcome outcome = RunPosting(
      folders->Sample(), "MERLE",
      [](TQRJNDia& d) {
        d.Run.CpfDistFlag = true;
        d.Run.GSTAccount = "6290";
        d.Run.MedicalFlag = true;
      });
  EXPECT_EQ(outcome.error, "");
  EXPECT_TRUE(outcome.messages.empty());
  EXPECT_EQ(outcome.rows, expected);
  ExpectBalanced(outcome);
}

}  // namespace claimstest
