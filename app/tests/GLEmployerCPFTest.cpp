// The employer CPF of the posting run: the CPF bands by levy and age, the bonus run's CPF split
// to the bonus items' accounts, and the overtime part of CPFDIST, on small variants of the
// sample company, each worked out by hand.
#include "app/tests/GLPostingSupport.h"
#include "platform/runtime/DateUtils.h"

namespace employercpftest {

// A suite of its own, so that the posting's tests spread over the test run's entries.
class GLEmployerCPF : public postingtest::GLPosting {};
using postingtest::Outcome;
using postingtest::RunPosting;
using postingtest::SampleTable;
using postingtest::ExpectBalanced;

// A sample table's CSV text with whole lines replaced (each `from` must be there) and lines
// added at the end.

// GLCOST as "side|cost centre|account|EMPCODE|cents|description", sorted.
std::vector<std::string> JournalRows(const Outcome& outcome) {
  std::vector<std::string> rows;
  for (const postingtest::GLRow& row : outcome.rows)
    rows.push_back(row.side + "|" + row.costCentre + "|" + row.account + "|" + row.empCode + "|" +
                   std::to_string(row.cents) + "|" + row.description);
  std::sort(rows.begin(), rows.end());
  return rows;
}

std::vector<std::string> RowsOf(const Outcome& outcome, std::initializer_list<const char*> accounts) {
  std::vector<std::string> rows;
  for (const std::string& row : JournalRows(outcome))
    for (const char* account : accounts)
      if (row.find(std::string("|") + account + "|") == row.find('|', row.find('|') + 1)) rows.push_back(row);
  return rows;
}


TEST_F(GLEmployerCPF, CPFBandsByLevyAndAge) {
  // Differences that name the band found: S 0-50 gives 1, S from 50.01 (no upper bound) 2,
  // PR1 3, PR2 4, PR3 5, COW 6, CSM 7, NPE 8, PEN 9; the year 2003's S band 10, which a run
  // of 2006 never reads.
  const std::string bands =
      "YEAR,CPF_CAT,CPF_AGE_TYPE,AGE_FROM,AGE_TO,EMP_R%4,EMP_E%4\n"
      "2006,S,01,0,50,21,20\n2006,S,02,50.01,0,22,20\n2006,PR1,01,0,0,23,20\n2006,PR2,01,0,0,24,20\n"
      "2006,PR3,01,0,0,25,20\n2006,COW,01,0,0,26,20\n2006,CSM,01,0,0,27,20\n2006,NPE,01,0,0,28,20\n"
      "2006,PEN,01,0,0,29,20\n2003,S,01,0,0,30,20\n";
  struct Case {
    const char* employee;
    const char* levy;
    const char* dob;
    const char* prApproved;
    long long prYearsCents;  // -1: not asked
    long long difference;
  };
  const std::vector<Case> cases{
      {"T-PR18", "PR", "1980-01-01", "2005-02-15", 150, 4},  // 18 months: 1.50, PR2
      {"T-PR12", "PR", "1980-01-01", "2005-08-31", 100, 3},  // 12 months: 1.00, PR1
      {"T-PR24", "PR", "1980-01-01", "2004-08-01", 200, 4},  // 24 months: 2.00, still PR2
      {"T-PR25", "PR", "1980-01-01", "2004-07-20", 208, 5},  // 25 months: 2.08, PR3
      {"T-S38", "CLASS1", "1968-02-14", "", -1, 1},
      {"T-S50", "CLASS1", "1956-08-31", "", -1, 1},   // exactly 50.00: the band up to 50
      {"T-S5008", "CLASS1", "1956-07-01", "", -1, 2},  // 50.08
      {"T-S80", "CLASS1", "1926-01-01", "", -1, 2},    // Age_to 0: no upper bound
      {"T-COW", "COW", "1970-01-01", "", -1, 6},
      {"T-CSM", "CSM", "1970-01-01", "", -1, 7},
      {"T-NPE", "NPE", "1970-01-01", "", -1, 8},
      {"T-PEN", "PEN", "1970-01-01", "", -1, 9},
      {"T-NONE", "NONE", "1970-01-01", "", -1, 0},  // no bands for other levies
      {"T-MISSING", nullptr, "", "", -1, 0},        // not in EMPLOYEE
  };
  std::string employees;
  for (const Case& c : cases)
    if (c.levy)
      employees += std::string(c.employee) + ",Test,ADM,CC100,FIN,ACC,KHT,F," + c.levy + "," + c.dob + "," +
                   c.prApproved + ",2000-01-01,,M,OFFICE,NBK,1,001,5\n";
  const std::string folder =
      folders->WithTables("cpf-bands", {{"CPF", bands}, {"EMPLOYEE", SampleTable("EMPLOYEE", {}, employees)}});

  std::vector<std::pair<long long, long long>> found;
  long long noYear = -1, startUpYear = -1, startUpAge = -1;
  Integer moduleYear = 0, moduleMonth = 0;
  RunPosting(folder, "KESTREL", {}, [&] {
    moduleYear = DataModule1->Session.PayYear;
    moduleMonth = DataModule1->Session.PayMonth;
    // The start-up road's copy of the data module holds 2003/4 while the dialog runs 200608:
    // the bands and ages are the run's, 2006's S band and 38.50 years (462 months).
    startUpYear = postingtest::Cents(TDataGL1Probe::CPFRateOf(*DataGL1, "T-S38")) / 100;
    startUpAge = postingtest::Cents(TDataGL1Probe::YearsSince(*DataGL1, EncodeDate(1968, 2, 14)));

    for (const Case& c : cases) {
      const Currency rate = TDataGL1Probe::CPFRateOf(*DataGL1, c.employee);
      found.emplace_back(c.prYearsCents < 0 ? -1 : postingtest::Cents(TDataGL1Probe::PRYears(*DataGL1)),
                         postingtest::Cents(rate) / 100);
    }
    // A run of 200708: no bands of the run's year.
    TJournalRun laterYear = QRJNDia->JournalRun();
    laterYear.Period = "200708";
    std::unique_ptr<TDataGL1> later(NewDataGL1(laterYear));
    noYear = postingtest::Cents(TDataGL1Probe::CPFRateOf(*later, "T-S38"));
  });
  EXPECT_EQ(moduleYear, 2003);
  EXPECT_EQ(moduleMonth, 4);
  EXPECT_EQ(startUpYear, 1);
  EXPECT_EQ(startUpAge, 3850);
  ASSERT_EQ(found.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].employee);
    EXPECT_EQ(found[i].first, cases[i].prYearsCents);
    EXPECT_EQ(found[i].second, cases[i].difference);
  }
  EXPECT_EQ(noYear, 0);
}

// The sample with the employer CPF on GL line "BO" (account 6200 by the header's "BO" row),
// bands giving a rate difference of 17 in either year, SGPS001's bonus run with CPF 300.00 and
// a bonus run of SGPS002 (split 50/50) with CPF 300.50 on a bonus of 1000.50.
std::map<std::string, std::string> BonusRunTables(const std::string& headerRows = "") {
  return {
      {"GLLINE", SampleTable("GLLINE", {{"D,05,Employer CPF", "D,BO,Employer CPF"}})},
      {"GLBODY", SampleTable("GLBODY", {{"D,05,CPFEMPER", "D,BO,CPFEMPER"}})},
      {"GLHEADER", SampleTable("GLHEADER", {}, headerRows)},
      {"CPF", "YEAR,CPF_CAT,CPF_AGE_TYPE,AGE_FROM,AGE_TO,EMP_R%4,EMP_E%4\n2006,S,01,0,0,37,20\n2003,S,01,0,0,37,20\n"},
      {"P_HTRX",
       SampleTable("P_HTRX",
                   {{"200608,SGPS001,B,31,0,0,130.00,-200.00,0,0,0,1000.00,330.00,800.00,1000.00,1000.00,0,,0,0",
                     "200608,SGPS001,B,31,0,0,300.00,-200.00,0,0,0,1000.00,500.00,800.00,1000.00,1000.00,0,,0,0"}},
                   "200608,SGPS002,B,31,0,0,300.50,-200.00,0,0,0,1000.50,500.50,800.50,1000.50,1000.50,0,,0,0\n")},
      {"P_DTRXAW", SampleTable("P_DTRXAW", {}, "SGPS002,200608,B,BONUS,1000.50\n")},
  };
}

TEST_F(GLEmployerCPF, BonusRunCPFGoesToTheBonusItemsAccounts) {
  const std::string folder = folders->WithTables("bonus-cpf", BonusRunTables());
  const std::string kuzFolder = folders->WithTables("bonus-cpf-kuz", BonusRunTables("ADM,D,6151,BC,,\n"));
  struct Case {
    const char* name;
    const std::string* folder;
    const char* layout;
    Integer cycle;
    std::vector<std::string> rows;  // accounts 6150, 6151 and 6200
  };
  const std::vector<Case> cases{
      // SGPS001: 1000.00 x 17 % = 170.00 to BONUS's account, the rest of 300.00 to BONUSY's,
      // the line's 872.00 less 300.00 to 6200. SGPS002's shares of 306.59: half the bonus CPF
      // truncated, 150.00, is less than 1000.50 x 17 % = 170.085 -> 170.00, so BONUS's account
      // takes 150.00 and 6200 156.59. SGPS010's 58.49/58.49/58.52, SGPS020's 442.00 as ever.
      {"all pay runs",
       &folder,
       "PLAIN",
       5,
       {"D|CC100|6150||100000|Bonus", "D|CC100|6150|BONUS|17000|CPF - Annual bonus",
        "D|CC100|6151|BONUSY|13000|CPF - BONUSY", "D|CC100|6200||63049|Employer CPF",
        "D|CC200|6150|BONUS|15000|CPF - Annual bonus", "D|CC200|6150||50025|Bonus", "D|CC200|6200||21508|Employer CPF",
        "D|CC300|6150|BONUS|15000|CPF - Annual bonus", "D|CC300|6150||50025|Bonus",
        "D|CC300|6200||65711|Employer CPF"}},
      // The bonus runs alone: only their CPF, all of it split off.
      {"bonus runs",
       &folder,
       "PLAIN",
       1,
       {"D|CC100|6150||100000|Bonus", "D|CC100|6150|BONUS|17000|CPF - Annual bonus",
        "D|CC100|6151|BONUSY|13000|CPF - BONUSY", "D|CC200|6150|BONUS|15000|CPF - Annual bonus",
        "D|CC200|6150||50025|Bonus", "D|CC200|6200||25|Employer CPF", "D|CC300|6150|BONUS|15000|CPF - Annual bonus",
        "D|CC300|6150||50025|Bonus", "D|CC300|6200||25|Employer CPF"}},
      // Other cycles post the line's amount whole.
      {"month",
       &folder,
       "PLAIN",
       0,
       {"D|CC100|6200||63049|Employer CPF", "D|CC200|6200||21483|Employer CPF", "D|CC300|6200||65686|Employer CPF"}},
      // KUZ: the line's amount x bonus CPF / the pay row's CPF as one portion: SGPS001 872.00 x
      // 300.00 / 872.00 to ADM's "BC" account; SGPS002 306.59 x 150.00 / 613.18 = 75.00 to
      // BONUS's account (OPS has no "BC" row), 231.59 to 6200.
      {"KUZ",
       &kuzFolder,
       "KUZ",
       5,
       {"D|CC100|6150||100000|Bonus", "D|CC100|6151|BONUS|30000|CPF - Annual bonus",
        "D|CC100|6200||63049|Employer CPF", "D|CC200|6150|BONUS|7500|CPF - Annual bonus", "D|CC200|6150||50025|Bonus",
        "D|CC200|6200||29008|Employer CPF", "D|CC300|6150|BONUS|7500|CPF - Annual bonus", "D|CC300|6150||50025|Bonus",
        "D|CC300|6200||73211|Employer CPF"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Layout KUZ with its company code, which marks the SDF rows the layout takes the credit
    // cents from.
    const char* company = String(c.layout) == "KUZ" ? "KUZ" : "KESTREL";
    Outcome outcome = RunPosting(*c.folder, company, [&](TQRJNDia& d) {
      d.Run.LayoutCode = c.layout;
      d.RadioGroup1->SetItemIndex(c.cycle);
    });
    EXPECT_EQ(outcome.error, "");
    std::vector<std::string> expected = c.rows;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(RowsOf(outcome, {"6150", "6151", "6200"}), expected);
    ExpectBalanced(outcome);
  }
}

TEST_F(GLEmployerCPF, OvertimeCPFGoesToTheCategorysOTAccount) {
  // SGPS002 alone, all of it in CC200: CPF wage 2000.00 with overtime 500.00, so a quarter of
  // the employer CPF, truncated to whole dollars, goes to OPS's "OT" account 6110.
  const auto folderWith = [&](const std::string& name, const char* employerCPF, bool otHeader) {
    return folders->WithTables(
        name, {{"P_HTRX", SampleTable("P_HTRX", {{"200608,SGPS002,M,31,2100.00,0,312.68,-481.05,0,2.00,155.25,2405.25,"
                                                  "793.73,1922.20,2405.25,150.00,-2.00,,0,0",
                                                  std::string("200608,SGPS002,M,31,2100.00,0,") + employerCPF +
                                                      ",-481.05,0,2.00,500.00,2000.00,793.73,1922.20,2405.25,"
                                                      "150.00,-2.00,,0,0"}})},
               {"COSTCTR", SampleTable("COSTCTR", {{"SGPS002,200608,CC200,50,WHS", "SGPS002,200608,CC200,100,WHS"},
                                                   {"SGPS002,200608,CC300,50,SAL", ""}})},
               {"GLHEADER", SampleTable("GLHEADER", {{"OPS,D,6110,OT,IO-6110,", otHeader ? "OPS,D,6110,OT,IO-6110," : ""}})}});
  };
  const auto run = [](const std::string& folder) {
    return RunPosting(folder, "KESTREL", [](TQRJNDia& d) {
      d.Run.CpfDistFlag = true;
      d.Run.Session.EmployeeClause = "AND EMPLOYEE.EMP_NO='SGPS002'";
    });
  };
  // The overtime line's own 500.00 is in 6110 too.
  Outcome even = run(folderWith("overtime-cpf", "340.00", true));
  EXPECT_EQ(even.error, "");
  EXPECT_EQ(RowsOf(even, {"6110", "6200"}),
            (std::vector<std::string>{"D|CC200|6110||58500|Overtime", "D|CC200|6200||25500|Employer CPF"}));
  Outcome cents = run(folderWith("overtime-cpf-cents", "341.30", true));
  EXPECT_EQ(RowsOf(cents, {"6110", "6200"}),
            (std::vector<std::string>{"D|CC200|6110||58500|Overtime", "D|CC200|6200||25630|Employer CPF"}));
  // Without the category's "OT" row the run stops: an empty account would hide the amount.
  Outcome noHeader = run(folderWith("overtime-cpf-no-ot", "340.00", false));
  EXPECT_EQ(noHeader.error,
            "Employee# SGPS002 employer CPF on overtime 85.00: GLHEADER has no debit row of GL line OT for category OPS !");
}

TEST_F(GLEmployerCPF, ACPFPayableCreditLineKeepsItsSide) {
  // CPF payable as employee and employer CPF on the credit line; with CPFDIST the employer
  // CPF rules leave it alone: SGPS002 owes both shares, the employee's 481.05 (stored as
  // -481.05) and the employer's 312.68, one credit of 793.73 (its TOTAL_CPF), no part of it on
  // the overtime account, although the pay row has overtime.
  const std::string folder = folders->WithTables(
      "cpf-payable", {{"GLBODY", SampleTable("GLBODY", {{"C,01,TOTAL_CPF", "C,01,CPFEMPEE\nC,01,CPFEMPER"}})}});
  Outcome outcome = RunPosting(folder, "KESTREL", [](TQRJNDia& d) {
    d.Run.CpfDistFlag = true;
    d.Run.Session.EmployeeClause = "AND EMPLOYEE.EMP_NO='SGPS002'";
  });
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(RowsOf(outcome, {"2100"}), (std::vector<std::string>{"C||2100||79373|CPF payable"}));
  // Debits 2100.00 + 155.25 + 100.00 + 50.00 + 312.68 + 2.00 = 2719.93; credits 793.73 + SDF
  // 2.00 + bank 1922.20 + CDAC 2.00 = 2719.93.
  ExpectBalanced(outcome);
  // The debit line's employer CPF: 312.68 halved, of each 156.34 the overtime's share
  // 155.25 / 2405.25 is 10.09 -> 10.00, to OPS's "OT" account 6110 beside the overtime line's
  // 77.63 and 77.62.
  EXPECT_EQ(RowsOf(outcome, {"6110", "6200"}),
            (std::vector<std::string>{"D|CC200|6110||8763|Overtime", "D|CC200|6200||14634|Employer CPF",
                                      "D|CC300|6110||8762|Overtime", "D|CC300|6200||14634|Employer CPF"}));
}

TEST_F(GLEmployerCPF, TheSamplesBandsSplitTheBonusRunsCPF) {
  // The sample's CPF table holds the total rate and the employee's, so the difference is the
  // employer's rate. The employer CPF on GL line "BO", all pay runs: the bands are those of the
  // run's year 2006, SGPS001 (CLASS1, 38.50 years in August 2006) in "S" 01: 33 - 20 = 13 %, of
  // the bonus 1000.00 130.00, all of the bonus run's CPF 130.00, so BONUS's account takes
  // 130.00 and BONUSY none; 6200 keeps 572.00 + 130.00 - 130.00 of SGPS001 and the others'
  // shares: CC100 572.00 + SGPS010 58.49; CC200 156.34 + 58.49; CC300 156.34 + 58.52 + 442.00.
  // The year 2003's band (36 - 20, here made 30 - 20 = 10 %: 100.00) is not the run's: read on
  // the start-up road, whose data module holds 2003, it gave BONUS 100.00 and 6200 the rest.
  const std::string folder = folders->WithTables(
      "bonus-cpf-sample", {{"GLLINE", SampleTable("GLLINE", {{"D,05,Employer CPF", "D,BO,Employer CPF"}})},
                           {"GLBODY", SampleTable("GLBODY", {{"D,05,CPFEMPER", "D,BO,CPFEMPER"}})},
                           {"CPF", SampleTable("CPF", {{"2003,S,01,0,50,36,20", "2003,S,01,0,50,30,20"}})}});
  Outcome outcome = RunPosting(folder, "KESTREL", [](TQRJNDia& d) { d.RadioGroup1->SetItemIndex(5); });
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(RowsOf(outcome, {"6150", "6151", "6200"}),
            (std::vector<std::string>{"D|CC100|6150|BONUS|13000|CPF - Annual bonus", "D|CC100|6150||100000|Bonus",
                                      "D|CC100|6200||63049|Employer CPF", "D|CC200|6200||21483|Employer CPF",
                                      "D|CC300|6200||65686|Employer CPF"}));
  ExpectBalanced(outcome);
}

TEST_F(GLEmployerCPF, OvertimeCPFTakesTheCategorysOwnRowOnly) {
  // With the GLTYPE flag off the category stays "CST", which has no "OT" row; the sample's
  // "OT" row of OPS does not serve it, nor would a "NONE" one. SGPS002's employer CPF halves
  // 156.34, overtime share 155.25 / 2405.25 x 156.34 = 10.09, whole dollars 10.
  const std::vector<std::string> folderList{
      folders->Sample(),
      folders->WithTables("overtime-cpf-none", {{"GLHEADER", SampleTable("GLHEADER", {}, "NONE,D,6110,OT,IO-6110,\n")}})};
  for (const std::string& folder : folderList) {
    Outcome outcome = RunPosting(folder, "MERLE", [](TQRJNDia& d) {
      DataModule1->GLTypeFlag = false;
      d.Run.CpfDistFlag = true;
    });
    EXPECT_EQ(outcome.error,
              "Employee# SGPS002 employer CPF on overtime 10.00: GLHEADER has no debit row of GL line OT for category "
              "CST !");
  }
}

}  // namespace employercpftest
