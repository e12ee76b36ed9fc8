// The posting run on the generated sample company: the journal of the company code that takes
// the general rules, worked out by hand, the error rows, the trial rows, the copies of the run
// context, termination and the posting rules on small variants of the sample; and a crosstab over
// the posted rows.
#include "app/tests/GLPostingSupport.h"
#include "app/tests/LedgerCrossTabChecks.h"
#include "report/engine/DBPipeline.h"

namespace postingtest {

TEST_F(GLPosting, TheSampleJournalOfTheGeneralRules) {
  // The dialog's "All Pay Run": the month's "M" rows and SGPS001's bonus run "B" together.
  // Category from Category_Code (the set-up's GLTYPE flag): ADM and OPS have a basic-pay
  // account of their own, SAL only the "NONE" rows. Splits of 100, 50/50 and 33.33/33.33/33.34
  // percent, each share to the cent, the last cost centre taking the rest.
  std::vector<GLRow> expected{
      Debit("CC100", "6100", 420000, "Salaries"),            // SGPS001 basic, ADM's account, CC100 100 %
      Debit("CC300", "6100", 330000, "Salaries"),            // SGPS020 basic, SAL falls back to NONE's 6100
      Debit("CC100", "6101", 61661, "Wages - operations"),   // SGPS010 1850.00 x 33.33 % = 616.605 -> 616.61
      Debit("CC200", "6101", 166661, "Wages - operations"),  // SGPS002 2100.00 / 2 = 1050.00, + SGPS010 616.61
      Debit("CC300", "6101", 166678, "Wages - operations"),  // 1050.00 + SGPS010's rest 1850.00 - 1233.22
      Debit("CC200", "6110", 7763, "Overtime"),              // SGPS002 155.25 x 50 % = 77.625 -> 77.63
      Debit("CC300", "6110", 7762, "Overtime"),              // the rest 155.25 - 77.63
      Debit("CC100", "6120", 20000, "Allowances"),           // TRANSP "+" SGPS001 200.00
      Debit("CC200", "6120", 5000, "Allowances"),            // SGPS002 100.00 halved
      Debit("CC300", "6120", 15000, "Allowances"),           // SGPS002 50.00 + SGPS020 100.00
      // Account 6130 is controlled ("Y"): every share a row of its own, CHAR1 from EMPMISC.
      Debit("CC200", "6130", 2500, "Meal allowances", "IO-2000"),  // SGPS002 MEAL 50.00 halved
      Debit("CC300", "6130", 2500, "Meal allowances", "IO-2000"),
      Debit("CC100", "6130", 3333, "Meal allowances", "IO-2010"),  // SGPS010 MEAL 100.00: 33.33, 33.33
      Debit("CC200", "6130", 3333, "Meal allowances", "IO-2010"),
      Debit("CC300", "6130", 3334, "Meal allowances", "IO-2010"),  // and the rest 33.34
      Debit("CC100", "6150", 100000, "Bonus"),  // SGPS001's bonus run "B": BONUS 1000.00, NONE's account 6150
      // SGPS001 572.00 + its bonus run's 130.00 + SGPS010 175.50 x 33.33 % = 58.49
      Debit("CC100", "6200", 76049, "Employer CPF"),
      Debit("CC200", "6200", 21483, "Employer CPF"),  // SGPS002 312.68 / 2 = 156.34 + SGPS010 58.49
      Debit("CC300", "6200", 65686, "Employer CPF"),  // 156.34 + SGPS010's rest 58.52 + SGPS020 442.00
      Debit("", "6210", 800, "Skills development levy"),  // type "B": no cost centre; 8.45 less the 0.45 cents
      Credit("", "2100", 416573, "CPF payable"),  // TOTAL_CPF 1452.00 + 330.00 (bonus) + 793.73 + 468.00 + 1122.00
      Credit("", "2110", 800, "SDF payable"),              // 8.45 less the cents
      // SGPS001 3520.00 + 800.00 (bonus) + SGPS002 1153.32 (60 %) + 768.88 (rest)
      Credit("", "2200", 624220, "Bank"),
      Credit("", "2210", 160750, "Cash wages"),   // SGPS010 paid in cash
      Credit("", "2220", 272000, "Cheques payable"),  // SGPS020 paid by cheque
      // LOAN "-" of SGPS010, -50.00 collected on the credit line, split, sign dropped at the end;
      // account type "P" keeps the cost centre on a credit line.
      Credit("CC100", "2300", 1667, "Staff loans"),  // -50.00 x 33.33 % = -16.665 -> -16.67
      Credit("CC200", "2300", 1667, "Staff loans"),
      Credit("CC300", "2300", 1666, "Staff loans"),       // the rest -16.66
      Credit("", "2310", 200, "Community funds payable"),  // CDAC -2.00 of SGPS002 added as 2.00
  };
  std::sort(expected.begin(), expected.end());

  Outcome outcome = RunPosting(folders->Sample(), "KESTREL");
  EXPECT_EQ(outcome.error, "");
  EXPECT_TRUE(outcome.messages.empty());
  EXPECT_EQ(outcome.tag, 0);
  EXPECT_EQ(outcome.rows, expected);
  long long debits = 0, credits = 0;
  for (const GLRow& row : outcome.rows) {
    EXPECT_NE(row.side, "X");
    EXPECT_GT(row.cents, 0) << row;
    (row.side == "D" ? debits : credits) += row.cents;
  }
  EXPECT_EQ(debits, credits);
  EXPECT_EQ(debits, 1479543);
}

TEST_F(GLPosting, TheSecondPeriodAndTheBonusRunOnTheirOwn) {
  // 200609: SGPS002 paid in two halves ("M" and "E", summed), now 100 % CC200; SGPS020 over
  // CC200/CC300 at 40/60 %; three newcomers: SGPS040 (57, shift and rest-day pay, a fixed
  // 500.00 to one account and the rest to another), SGPS041 (PR of eight months), SGPS042
  // (no CPF, a foreign worker levy). SDF 2.00 + 2.63 + 2.93 + 2.00 + 5.50 + 4.50 + 3.75 = 23.31.
  std::vector<GLRow> september{
      Debit("CC100", "6100", 420000, "Salaries"),            // SGPS001 basic
      Debit("CC200", "6100", 132000, "Salaries"),            // SGPS020 3300.00 x 40 %
      Debit("CC300", "6100", 378000, "Salaries"),            // its rest 1980.00 + SGPS041 1800.00 (SAL: NONE's)
      Debit("CC200", "6101", 360000, "Wages - operations"),  // SGPS002 1050.00 + 1050.00, SGPS042 1500.00
      Debit("CC300", "6101", 200000, "Wages - operations"),  // SGPS040
      Debit("CC200", "6110", 8000, "Overtime"),              // SGPS002's end-month overtime
      Debit("CC300", "6111", 20000, "Shift and rest-day pay"),  // SGPS040 120.00 + 80.00 on one line
      Debit("CC100", "6120", 15000, "Allowances"),           // SGPS001 TRANSP 150.00
      Debit("CC200", "6120", 4000, "Allowances"),            // SGPS020 TRANSP 100.00 x 40 %
      Debit("CC300", "6120", 6000, "Allowances"),            // and the rest
      Debit("CC200", "6130", 4000, "Meal allowances", "IO-2000"),  // SGPS002 MEAL 40.00, controlled
      Debit("CC100", "6200", 56550, "Employer CPF"),  // SGPS001 13 % of 4350.00
      Debit("CC200", "6200", 46540, "Employer CPF"),  // SGPS002 136.50 + 152.10, SGPS020 442.00 x 40 % = 176.80
      // SGPS020's rest 265.20, SGPS040 6 % of 2200.00 = 132.00, SGPS041 4 % of 1800.00 = 72.00
      Debit("CC300", "6200", 46920, "Employer CPF"),
      Debit("", "6210", 2300, "Skills development levy"),  // 23.31 less its 0.31
      Debit("", "6220", 30000, "Foreign worker levy"),     // SGPS042, type "B": no cost centre
      Credit("", "2100", 385910, "CPF payable"),  // 1435.50 + 346.50 + 386.10 + 1122.00 + 407.00 + 162.00
      Credit("", "2110", 2300, "SDF payable"),     // 23.31 less its 0.31
      Credit("", "2120", 30000, "FWL payable"),
      // SGPS001 3480.00, SGPS002 840.00 + 934.00, SGPS040 500.00 + 1425.00, SGPS041 1710.00,
      // SGPS042 1500.00
      Credit("", "2200", 1038900, "Bank"),
      Credit("", "2220", 272000, "Cheques payable"),  // SGPS020
      Credit("", "2310", 200, "Community funds payable"),  // SGPS002 CDAC -2.00
  };
  std::sort(september.begin(), september.end());
  Outcome second = RunPosting(folders->Sample(), "KESTREL", [](TQRJNDia& d) { d.Run.Period = "200609"; });
  EXPECT_EQ(second.error, "");
  EXPECT_EQ(second.rows, september);

  // "bonus Run": SGPS001's bonus 1000.00 with 13 % employer and 20 % employee CPF; the
  // month's rows stay out, and zero amounts (basic pay, SDF) leave no row.
  std::vector<GLRow> bonus{Debit("CC100", "6150", 100000, "Bonus"), Debit("CC100", "6200", 13000, "Employer CPF"),
                           Credit("", "2100", 33000, "CPF payable"), Credit("", "2200", 80000, "Bank")};
  std::sort(bonus.begin(), bonus.end());
  Outcome run = RunPosting(folders->Sample(), "KESTREL", [](TQRJNDia& d) { d.RadioGroup1->SetItemIndex(1); });
  EXPECT_EQ(run.error, "");
  EXPECT_EQ(run.rows, bonus);
}


std::vector<std::string> Accounts(const Outcome& outcome) {
  std::vector<std::string> accounts;
  for (const GLRow& row : outcome.rows) accounts.push_back(row.side + row.account + "/" + row.costCentre);
  return accounts;
}

long long TotalOf(const Outcome& outcome, const char* account) {
  long long total = 0;
  for (const GLRow& row : outcome.rows)
    if (row.account == account) total += row.cents;
  return total;
}

TEST_F(GLPosting, ItemsWithoutAGLLineBecomeErrorRowsAndNothingElse) {
  // MEAL leaves GLBODY; GIFT has no ALLOWNCE row, so its code is its description.
  std::string body = "DEBIT_CREDIT,LINE,ALLOW_DED_CODE\n"
                     "D,01,BASIC\nD,02,OTAMT\nD,03,TRANSP\nD,05,CPFEMPER\nD,06,SDF\nC,01,TOTAL_CPF\nC,02,SDF\n"
                     "C,03,NETT_WAGE\nC,04,NETT_CASH\nC,05,NETT_CHEQ\nC,06,LOAN\nC,07,CDAC\n";
  std::string items = "EMPCODE,PERIOD,CYCLE,ALLW_DED_CODE,AMOUNT\n"
                      "SGPS001,200608,M,TRANSP,200.00\nSGPS002,200608,M,MEAL,50.00\nSGPS010,200608,M,MEAL,100.00\n"
                      "SGPS001,200608,M,GIFT,30.00\nSGPS020,200608,M,GIFT,12.50\nSGPS010,200608,M,LOAN,-50.00\n";
  Outcome outcome = RunPosting(folders->WithTables("unmapped", {{"GLBODY", body}, {"P_DTRXAW", items}}), "KESTREL");
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(outcome.tag, 1);
  std::vector<GLRow> expected{{"X", "X", "GIFT", "GIFT", 4250, "", "", 0, 0},
                              {"X", "X", "Meal allowance", "MEAL", 15000, "", "", 0, 0}};
  EXPECT_EQ(outcome.rows, expected);
}

TEST_F(GLPosting, TrialRowsOnePerPostingWithoutCents) {
  Outcome outcome = RunPosting(folders->Sample(), "KESTREL", [](TQRJNDia& d) {
    d.CheckBoxTrial->SetChecked(true);
    d.Run.Session.EmployeeClause = "AND EMPLOYEE.EMP_NO='SGPS020'";
  });
  EXPECT_EQ(outcome.error, "");
  // SGPS020: one row per line and item, unsplit, its cost centre where the line rules take
  // one, the item in CHAR1; the SDF rows keep their cents.
  std::vector<std::string> rows;
  for (const GLRow& row : outcome.rows)
    rows.push_back(row.side + " " + row.costCentre + " " + row.account + " " + row.empCode + " " +
                   std::to_string(row.cents) + " " + row.char1 + " D" + std::to_string(row.debit) + " C" +
                   std::to_string(row.credit));
  std::vector<std::string> expected{
      "C  2100 SGPS020 112200 TOTAL_CPF D0 C112200",   "C  2110 SGPS020 245 SDF D0 C245",
      "C  2220 SGPS020 272000 NETT_CHEQ D0 C272000",   "D CC300 6100 SGPS020 330000 BASIC D330000 C0",
      "D CC300 6120 SGPS020 10000 TRANSP D10000 C0",   "D CC300 6200 SGPS020 44200 CPFEMPER D44200 C0",
      "D  6210 SGPS020 245 SDF D245 C0"};
  EXPECT_EQ(rows, expected);
}

TEST_F(GLPosting, TrialRowsAreLeftInTheOrderMadeAsTheFinalPassLeavesThem) {
  // SGPS020 with overtime of -5.00 (a debit line: the row goes to the credit side), a
  // transport of -20.00 (against its sign: posted alone on the credit side) and a meal of
  // 0.004 (no row: it rounds to nothing).
  const std::string pay = SampleTable(
      "P_HTRX", {{"200608,SGPS020,M,31,3300.00,0,442.00,-680.00,0,2.45,0,3400.00,1122.00,2720.00,3400.00,100.00,0,"
                  "CHQ000117,0,0",
                  "200608,SGPS020,M,31,3300.00,0,442.00,-680.00,0,2.45,-5.00,3400.00,1122.00,2720.00,3400.00,100.00,0,"
                  "CHQ000117,0,0"}});
  const std::string items = "EMPCODE,PERIOD,CYCLE,ALLW_DED_CODE,AMOUNT\nSGPS020,200608,M,TRANSP,-20.00\n"
                            "SGPS020,200608,M,MEAL,0.004\n";
  const std::string folder = folders->WithTables("trial-signs", {{"P_HTRX", pay}, {"P_DTRXAW", items}});
  std::vector<std::string> rows;
  Outcome outcome = RunPosting(
      folder, "KESTREL",
      [](TQRJNDia& d) {
        d.CheckBoxTrial->SetChecked(true);
        d.Run.Session.EmployeeClause = "AND EMPLOYEE.EMP_NO='SGPS020'";
      },
      {},
      [&] {
        TAdsQuery* cost = TDataGL1Probe::JournalRows(*DataGL1);
        cost->SetIndexFieldNames("");
        for (cost->First(); !cost->Eof(); cost->Next()) {
          std::string row;
          for (const char* name : {"DEBIT_CREDIT", "COST_CENTRE", "GLCODE", "CHAR1", "AMOUNT", "DEBIT", "CREDIT"})
            row += (cost->FieldByName(name)->IsNull() ? std::string("null") : cost->FieldByName(name)->AsString()) + " ";
          rows.push_back(row);
        }
      });
  EXPECT_EQ(outcome.error, "");
  // Positive amounts, each on its side's column with a zero beside it (no DEBIT or CREDIT is
  // left empty), in the order of the GL lines.
  EXPECT_EQ(rows, (std::vector<std::string>{"C null 2100 TOTAL_CPF 1122 0 1122 ", "C null 2110 SDF 2.45 0 2.45 ",
                                            "C null 2220 NETT_CHEQ 2720 0 2720 ", "D CC300 6100 BASIC 3300 3300 0 ",
                                            "C CC300 6110 OTAMT 5 0 5 ", "C CC300 6120 TRANSP 20 0 20 ",
                                            "D CC300 6200 CPFEMPER 442 442 0 ", "D null 6210 SDF 2.45 2.45 0 "}));
}

TEST_F(GLPosting, TheCopiesOfTheSessionChooseTheEmployees) {
  // The dialog's clause: SGPS020 alone.
  Outcome one = RunPosting(folders->Sample(), "KESTREL",
                           [](TQRJNDia& d) { d.Run.Session.EmployeeClause = "AND EMPLOYEE.EMP_NO='SGPS020'"; });
  EXPECT_EQ(one.error, "");
  EXPECT_EQ(Accounts(one), (std::vector<std::string>{"C2100/", "C2110/", "C2220/", "D6100/CC300", "D6120/CC300",
                                                     "D6200/CC300", "D6210/"}));
  EXPECT_EQ(TotalOf(one, "2110"), 200);  // 2.45 less its 0.45

  // The module's user class "T" leaves out SGPS010, whose wages are hidden: no cash wages.
  Outcome hidden = RunPosting(folders->Sample(), "KESTREL", [](TQRJNDia&) { DataModule1->Session.UserClass = "T"; });
  EXPECT_EQ(hidden.error, "");
  EXPECT_EQ(TotalOf(hidden, "2210"), 0);
  EXPECT_EQ(TotalOf(hidden, "2200"), 624220);

  // Another user in the dialog's record runs that user's employees: the sample's CLERK serves
  // SGPS001 (with its bonus run) and SGPS031, who has left and has no pay, and SGPS050, paid
  // without a bank row as only the weekly company allows, left out here.
  Outcome clerk = RunPosting(folders->Sample(), "KESTREL", [](TQRJNDia& d) {
    d.Run.Session.UserCode = "CLERK";
    d.Run.Session.EmployeeClause = "AND EMPLOYEE.EMP_NO<>'SGPS050'";
  });
  EXPECT_EQ(clerk.error, "");
  EXPECT_EQ(Accounts(clerk), (std::vector<std::string>{"C2100/", "C2110/", "C2200/", "D6100/CC100", "D6120/CC100",
                                                       "D6150/CC100", "D6200/CC100", "D6210/"}));
  EXPECT_EQ(TotalOf(clerk, "2100"), 145200 + 33000);
}

TEST_F(GLPosting, SelectPeriodChoosesTheCyclesOfThePayRows) {
  // CPF payable by period and "Select Period" item: 200608 has "M" rows and SGPS001's bonus
  // run "B" (330.00); 200609 has "M" rows and SGPS002's end-month "E" row (386.10).
  const struct {
    const char* period;
    Integer index;
    long long cpfPayable;
  } cases[] = {
      {"200608", 0, 383573}, {"200608", 1, 33000}, {"200608", 2, 0},      {"200608", 3, 0},
      {"200608", 4, 383573}, {"200608", 5, 416573}, {"200609", 0, 347300}, {"200609", 1, 0},
      {"200609", 2, 0},      {"200609", 3, 38610},  {"200609", 4, 385910}, {"200609", 5, 385910},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.period) + " " + std::to_string(c.index));
    Outcome outcome = RunPosting(folders->Sample(), "KESTREL", [&](TQRJNDia& d) {
      d.Run.Period = c.period;
      d.RadioGroup1->SetItemIndex(c.index);
    });
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(TotalOf(outcome, "2100"), c.cpfPayable);
    if (c.cpfPayable == 0) {
      EXPECT_TRUE(outcome.rows.empty());
    }
  }
}

TEST_F(GLPosting, EscAnsweredYesEndsTheWholeRun) {
  // Without allowances the first progress step is the first employee's.
  const std::string folder =
      folders->WithTables("no-items", {{"P_DTRXAW", "EMPCODE,PERIOD,CYCLE,ALLW_DED_CODE,AMOUNT\n"}});
  auto pressEsc = [] { PostMessage(FormMsg->Handle(), WM_KEYDOWN, VK_ESCAPE, 0); };
  Outcome stopped = RunPosting(folder, "KESTREL", {}, pressEsc);
  EXPECT_EQ(stopped.error, "Processing terminated");
  EXPECT_EQ(stopped.messages, std::vector<String>{"Terminate processing ?"});
  EXPECT_TRUE(stopped.rows.empty());

  Outcome goesOn = RunPosting(folder, "KESTREL", {}, pressEsc, {}, mrNo);
  EXPECT_EQ(goesOn.error, "");
  EXPECT_EQ(goesOn.messages, std::vector<String>{"Terminate processing ?"});
  Outcome plain = RunPosting(folder, "KESTREL");
  EXPECT_FALSE(plain.rows.empty());
  EXPECT_EQ(goesOn.rows, plain.rows);
}

const char* const kTwoEmployees = "AND (EMPLOYEE.EMP_NO='SGPS001' OR EMPLOYEE.EMP_NO='SGPS020')";

TEST_F(GLPosting, SharesOfTheCostCentresAddUpAndAreCheckedFirst) {
  // SGPS001's transport 100.00 over 33.33/33.33/33.34 %, SGPS020's 10.00 over 50/50 %.
  const std::string folder = folders->WithTables(
      "splits", {{"P_DTRXAW", "EMPCODE,PERIOD,CYCLE,ALLW_DED_CODE,AMOUNT\nSGPS001,200608,M,TRANSP,100.00\n"
                              "SGPS020,200608,M,TRANSP,10.00\n"},
                 {"COSTCTR", "EMPCODE,PERIOD,COST_CENTRE,PERCENT\nSGPS001,200608,CC100,33.33\n"
                             "SGPS001,200608,CC200,33.33\nSGPS001,200608,CC300,33.34\n"
                             "SGPS020,200608,CC100,50\nSGPS020,200608,CC400,50\n"}});
  Outcome outcome = RunPosting(folder, "KESTREL", [](TQRJNDia& d) { d.Run.Session.EmployeeClause = kTwoEmployees; });
  EXPECT_EQ(outcome.error, "");
  std::vector<std::string> transport;
  for (const GLRow& row : outcome.rows)
    if (row.account == "6120") transport.push_back(row.costCentre + " " + std::to_string(row.cents));
  EXPECT_EQ(transport, (std::vector<std::string>{"CC100 3833", "CC200 3333", "CC300 3334", "CC400 500"}));

  // 60 + 30 %: nothing of the amount is posted (SGPS001's basic pay is the run's first).
  for (const char* rows : {"SGPS001,200608,CC100,60\nSGPS001,200608,CC200,30\n", ""}) {
    SCOPED_TRACE(rows);
    const std::string wrong = folders->WithTables(std::string("ninety") + (*rows ? "" : "-none"),
                                                  {{"COSTCTR", std::string("EMPCODE,PERIOD,COST_CENTRE,PERCENT\n") + rows}});
    Outcome stopped =
        RunPosting(wrong, "KESTREL", [](TQRJNDia& d) { d.Run.Session.EmployeeClause = "AND EMPLOYEE.EMP_NO='SGPS001'"; });
    EXPECT_EQ(stopped.error, "Empcode SGPS001 CostCtr must be 100% !");
    EXPECT_TRUE(stopped.rows.empty());
  }
}

TEST_F(GLPosting, SignsOfItemsAndTheFinalPass) {
  // A credit line: a refund of 120.00 of a deduction without GL identifier (deductions are kept
  // below zero, so a refund is a debit) and a "+" item of -20.00, a reversal and so a debit too.
  // SGPS010's overtime of -10.00 gives debit rows below zero; SGPS020's 0.01 over 50/50 %
  // leaves a share of 0.00 in CC400.
  const std::string items = "EMPCODE,PERIOD,CYCLE,ALLW_DED_CODE,AMOUNT\nSGPS001,200608,M,UNION,120.00\n"
                            "SGPS001,200608,M,REFUND,-20.00\n";
  const std::string allowances = "ALLOW_CODE,YEAR,DESC,IS_RECURRING,GL_IDENTIFIER\nUNION,2006,Union dues,T,\n"
                                 "REFUND,2006,Refund,F,+\n";
  std::string body = "DEBIT_CREDIT,LINE,ALLOW_DED_CODE\nD,02,OTAMT\nC,06,UNION\nC,06,REFUND\n";
  std::string pay = "PERIOD,EMPCODE,CYCLE,OTAMT\n200608,SGPS001,M,0\n200608,SGPS010,M,-10.00\n200608,SGPS020,M,0.01\n";
  std::string costs = "EMPCODE,PERIOD,COST_CENTRE,PERCENT\nSGPS001,200608,CC100,100\nSGPS010,200608,CC100,33.33\n"
                      "SGPS010,200608,CC200,33.33\nSGPS010,200608,CC300,33.34\nSGPS020,200608,CC100,50\n"
                      "SGPS020,200608,CC400,50\n";
  const std::map<std::string, std::string> tables{{"P_DTRXAW", items}, {"ALLOWNCE", allowances}, {"GLBODY", body},
                                                  {"P_HTRX", pay},     {"COSTCTR", costs},       {"EMP_BNK", ""}};
  const std::vector<GLRow> expected{
      {"C", "CC100", "6110", "", 332, "Overtime", "", 0, 332},         // -3.33 + SGPS020's 0.01
      {"C", "CC200", "6110", "", 333, "Overtime", "", 0, 333},
      {"C", "CC300", "6110", "", 334, "Overtime", "", 0, 334},
      {"D", "CC100", "2300", "", 14000, "Staff loans", "", 14000, 0}};  // 120.00 + 20.00
  for (bool debitColumns : {true, false}) {
    SCOPED_TRACE(debitColumns);
    const std::string folder =
        debitColumns ? folders->WithTables("signs", tables)
                     : folders->WithSchemaChange("signs-no-debit", "  CREDIT,DEBIT $\n", "", tables);
    Outcome outcome = RunPosting(folder, "KESTREL");
    EXPECT_EQ(outcome.error, "");
    std::vector<GLRow> rows = expected;
    if (!debitColumns)
      for (GLRow& row : rows) row.debit = row.credit = 0;
    EXPECT_EQ(outcome.rows, rows);
  }
}

TEST_F(GLPosting, TheSDFCentsComeOffOneRowOfEachSide) {
  // SDF 100.00 (SGPS001, CC100) and 23.45 (SGPS020, CC300) on a levy account of type "E", so
  // the debit side has a row per cost centre: the first in GLCOST's order gives up the 0.45.
  const std::string folder = folders->WithTables(
      "sdf-cents", {{"GLCODE", SampleAccountsWithType("6210", "E")},
                    {"P_HTRX", "PERIOD,EMPCODE,CYCLE,SDF\n200608,SGPS001,M,100.00\n200608,SGPS020,M,23.45\n"},
                    {"P_DTRXAW", "EMPCODE,PERIOD,CYCLE,ALLW_DED_CODE,AMOUNT\n"}});
  Outcome outcome = RunPosting(folder, "KESTREL");
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(outcome.rows, (std::vector<GLRow>{Credit("", "2110", 12300, "SDF payable"),  // 123.45 less 0.45
                                              Debit("CC100", "6210", 9955, "Skills development levy"),
                                              Debit("CC300", "6210", 2345, "Skills development levy")}));
}

TEST_F(GLPosting, PayItemDetailAndTheCostCentreMapping) {
  // DETAIL "PAYITEM": TRANSP and MEAL on one line give a posting each, keyed by the item.
  const std::string folder = folders->WithTables(
      "payitem", {{"GLBODY", "DEBIT_CREDIT,LINE,ALLOW_DED_CODE\nD,03,TRANSP\nD,03,MEAL\nC,07,CDAC\n"}, {"EMP_BNK", ""}});
  Outcome outcome = RunPosting(folder, "KESTREL", [](TQRJNDia& d) {
    d.Run.DetailText = "PAYITEM";
    d.Run.Session.EmployeeClause = "AND EMPLOYEE.EMP_NO='SGPS002'";
  });
  EXPECT_EQ(outcome.error, "");
  std::vector<std::string> rows;
  for (const GLRow& row : outcome.rows)
    rows.push_back(row.account + " " + row.costCentre + " " + row.empCode + " " + std::to_string(row.cents));
  EXPECT_EQ(rows, (std::vector<std::string>{"2310  CDAC 200", "6120 CC200 MEAL 2500", "6120 CC200 TRANSP 5000",
                                            "6120 CC300 MEAL 2500", "6120 CC300 TRANSP 5000"}));

  // The CLASS flag maps cost centres through CTRSETUP (CC100 is "100"); "B" accounts keep none.
  Outcome mapped = RunPosting(folders->Sample(), "KESTREL", [](TQRJNDia& d) {
    DataModule1->ClassFlag = true;
    d.Run.Session.EmployeeClause = "AND EMPLOYEE.EMP_NO='SGPS001'";
  });
  EXPECT_EQ(mapped.error, "");
  EXPECT_EQ(Accounts(mapped), (std::vector<std::string>{"C2100/", "C2110/", "C2200/", "D6100/100", "D6120/100",
                                                        "D6150/100", "D6200/100", "D6210/"}));
}

TEST_F(GLPosting, NettPayIsDividedOverTheBankAccounts) {
  const std::string pay = "PERIOD,EMPCODE,CYCLE,NETT_WAGE\n200608,SGPS001,M,1000.00\n200608,SGPS002,M,1000.01\n"
                          "200608,SGPS010,M,1607.50\n200608,SGPS020,M,1000.00\n";
  const std::string banks = "EMP_CODE,BANK_ID,BANK_AC_NO,BANK_CODE,AMOUNT,PERCENT\n"
                            "SGPS001,NBK,A1,NBK001,0,60\nSGPS001,NBK,A2,SGPS001,0,40\n"
                            "SGPS002,NBK,B1,NBK001,0,50\nSGPS002,NBK,B2,NBK001,0,50\n"
                            "SGPS010,CASH,,SGPS010,0,100\n"
                            "SGPS020,NBK,C1,NBK001,300,0\nSGPS020,NBK,C2,NBK001,0,0\n";
  const std::string folder = folders->WithTables("banks", {{"P_HTRX", pay}, {"EMP_BNK", banks}, {"P_DTRXAW", ""}});
  std::vector<std::string> shares;
  Outcome outcome = RunPosting(folder, "KESTREL", {}, {}, [&] {
    TAdsQuery* nett = TDataGL1Probe::NettPayRows(*DataGL1);
    for (nett->First(); !nett->Eof(); nett->Next())
      shares.push_back(nett->FieldByName("EMPCODE")->AsString() + " " + nett->FieldByName("BANK_AC_NO")->AsString() +
                       " " + std::to_string(Cents(TDataGL1Probe::ActualNettWage(*DataGL1))));
  });
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(shares, (std::vector<std::string>{"SGPS001 A1 60000", "SGPS001 A2 40000",  // 60 %, the rest account
                                              "SGPS002 B1 50001", "SGPS002 B2 50000",  // 50/50: the last takes the rest
                                              "SGPS010  160750",                       // one account: all of it
                                              "SGPS020 C1 30000", "SGPS020 C2 70000"}));  // fixed 300.00, the rest
  EXPECT_EQ(TotalOf(outcome, "2200"), 100000 + 100001 + 100000);
  EXPECT_EQ(TotalOf(outcome, "2210"), 160750);

  // Nett pay without a bank account stops the run instead of leaving it out of balance.
  const std::string noBank = folders->WithTables(
      "no-bank", {{"EMP_BNK", "EMP_CODE,BANK_ID,BANK_AC_NO,BANK_CODE,AMOUNT,PERCENT\nSGPS001,NBK,A1,SGPS001,0,100\n"}});
  Outcome stopped = RunPosting(noBank, "KESTREL");
  EXPECT_EQ(stopped.error, "Employee #SGPS002 has no bank account for nett pay !");
}

TEST_F(GLPosting, FixedAmountsLeaveTheirRemainderToOneAccount) {
  // SGPS002 alone: nett pay 1922.20 over a fixed 300.00 and accounts without a fixed amount.
  // What 300.00 leaves, 1622.20, goes once, to the first of them by bank and number; the
  // others get nothing. Cash and cheque rows without numbers are told apart by their bank.
  // The journal is SGPS002's: debits 2100.00 + 155.25 + 100.00 + 50.00 + 312.68 + 2.00 =
  // 2719.93; credits 793.73 + 2.00 + 2.00 and the nett pay 1922.20, however paid.
  const std::string sgps002 = "SGPS002,NBK,1100556677,M,NBK001,001,";
  struct Case {
    const char* name;
    std::string accounts;  // SGPS002's EMP_BNK rows
    std::vector<std::string> shares;
    long long bank, cash, cheque;
  };
  const std::vector<Case> cases{
      {"one remainder account",
       sgps002 + "300,0\nSGPS002,NBK,1100556678,M,NBK001,002,0,0\n",
       {"1100556677 30000", "1100556678 162220"}, 192220, 0, 0},
      {"two",
       sgps002 + "300,0\nSGPS002,NBK,1100556678,M,NBK001,002,0,0\nSGPS002,NBK,1100556679,M,NBK001,003,0,0\n",
       {"1100556677 30000", "1100556678 162220", "1100556679 0"}, 192220, 0, 0},
      {"three",
       sgps002 + "300,0\nSGPS002,NBK,1100556678,M,NBK001,002,0,0\nSGPS002,NBK,1100556679,M,NBK001,003,0,0\n"
                 "SGPS002,NBK,1100556680,M,NBK001,004,0,0\n",
       {"1100556677 30000", "1100556678 162220", "1100556679 0", "1100556680 0"}, 192220, 0, 0},
      // The fixed account after the remainder's: 300.00 to it, 1622.20 to the first.
      {"fixed last",
       "SGPS002,NBK,1100556670,M,NBK001,001,0,0\n" + sgps002 + "300,0\n",
       {"1100556670 162220", "1100556677 30000"}, 192220, 0, 0},
      {"cash fixed, cheque the rest",
       "SGPS002,CASH,,M,SGPS002,,300,0\nSGPS002,CHEQ,,M,SGPS002,,0,0\n",
       {" 30000", " 162220"}, 0, 30000, 162220},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string banks = "EMP_CODE,BANK_ID,BANK_AC_NO,CYCLE,BANK_CODE,BANK_BRANCH,AMOUNT,PERCENT\n" + c.accounts;
    std::vector<std::string> shares;
    Outcome outcome = RunPosting(
        folders->WithTables(std::string("remainder-") + c.name, {{"EMP_BNK", banks}}), "KESTREL",
        [](TQRJNDia& d) { d.Run.Session.EmployeeClause = "AND EMPLOYEE.EMP_NO='SGPS002'"; }, {}, [&] {
          TAdsQuery* nett = TDataGL1Probe::NettPayRows(*DataGL1);
          for (nett->First(); !nett->Eof(); nett->Next())
            shares.push_back(nett->FieldByName("BANK_AC_NO")->AsString() + " " +
                             std::to_string(Cents(TDataGL1Probe::ActualNettWage(*DataGL1))));
        });
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.messages, std::vector<String>{});
    EXPECT_EQ(shares, c.shares);
    EXPECT_EQ(TotalOf(outcome, "2200"), c.bank);
    EXPECT_EQ(TotalOf(outcome, "2210"), c.cash);
    EXPECT_EQ(TotalOf(outcome, "2220"), c.cheque);
    ExpectBalanced(outcome);
  }
}

TEST_F(GLPosting, MissingGLStructureStopsTheRunWithItsMessage) {
  std::string headers = "CATEGORY,DEBIT_CREDIT,GLCODE,LINE\nNONE,D,6100,01\nNONE,C,2100,01\n";
  Outcome noHeader = RunPosting(
      folders->WithTables("no-header", {{"GLHEADER", headers},
                                        {"GLBODY", "DEBIT_CREDIT,LINE,ALLOW_DED_CODE\nD,01,BASIC\nC,01,TOTAL_CPF\n"
                                                   "C,05,NETT_CHEQ\nD,03,TRANSP\nD,05,CPFEMPER\nD,06,SDF\nC,02,SDF\n"}}),
      "KESTREL", [](TQRJNDia& d) { d.Run.Session.EmployeeClause = "AND EMPLOYEE.EMP_NO='SGPS020'"; });
  // The lines are walked in the order of side and line: the credit lines come first.
  EXPECT_EQ(noHeader.error, "Employee: SGPS020 Unable to locate Line : 02 for Category : SAL DR/CR : C Field : SDF");

  std::string accounts = "GLCODE,DESC,GLTYPE\n6100,Salaries,E\n";
  Outcome noAccount = RunPosting(folders->WithTables("no-account", {{"GLCODE", accounts}}), "KESTREL");
  EXPECT_EQ(noAccount.error, "Unable to Locate GL 2100");  // SGPS001's first line: CPF payable

  // A period without pay: nothing in GLCOST.
  Outcome empty = RunPosting(folders->Sample(), "KESTREL", [](TQRJNDia& d) { d.Run.Period = "200610"; });
  EXPECT_EQ(empty.error, "");
  EXPECT_TRUE(empty.rows.empty());
}

// The keyed rows as the keyed companies' tests compare them, in the keyed index's order.
std::vector<std::string> KeyedRows(const std::function<bool(TDataSet*)>& take = {}) {
  std::vector<std::string> rows;
  TAdsQuery* cost = TDataGL1Probe::JournalRows(*DataGL1);
  cost->SetIndexFieldNames("DEBIT_CREDIT;COST_CENTRE;GLCODE;CHAR1;CHAR2;GLLINE");
  for (cost->First(); !cost->Eof(); cost->Next()) {
    if (take && !take(cost)) continue;
    std::string row;
    for (const char* name : {"DEBIT_CREDIT", "COST_CENTRE", "GLCODE", "CHAR1", "CHAR2", "GLLINE", "FORMAT_AMOUNT"})
      row += cost->FieldByName(name)->AsString() + "|";
    row += std::to_string(Cents(cost->FieldByName("AMOUNT")->AsCurrency())) + "|" +
           cost->FieldByName("GLDESC")->AsString() + "|" + cost->FieldByName("DESCR")->AsString();
    rows.push_back(row);
  }
  return rows;
}

long long KeyedTotal(const std::vector<std::string>& rows, char side) {
  long long total = 0;
  for (const std::string& row : rows) {
    if (row[0] != side) continue;
    std::size_t field = 0, at = 0;
    for (; field < 7; ++field) at = row.find('|', at) + 1;
    total += std::stoll(row.substr(at));
  }
  return total;
}

TEST_F(GLPosting, GEPRowsCarryTheHeaderIOCodeAndPostingKeys) {
  // Cost centres only on type "P" accounts (mapped through CTRSETUP: CC100 is "100"); debit
  // rows: IOCODE in CHAR1, "40" for types "P" and "B"; credit rows: IOCODE in CHAR2, "50",
  // described by the GL line. The sample's expense accounts are of type "P", so every row
  // carries a posting key. The amounts are the general journal's by account and cost centre.
  const std::vector<std::string> expected{
      "C||2100||IO-2100|01|50|416573|CPF payable|CPF payable",
      "C||2110||IO-2110|02|50|800|SDF payable|SDF payable",  // 8.45 less the cents
      "C||2200||IO-2200|03|50|624220|Nett pay by bank|Nett pay by bank",
      "C||2210||IO-2210|04|50|160750|Nett pay in cash|Nett pay in cash",
      "C||2220||IO-2220|05|50|272000|Nett pay by cheque|Nett pay by cheque",
      "C||2310||IO-2310|07|50|200|Community funds|Community funds",
      "C|100|2300||IO-2300|06|50|1667|Staff loans|Staff loans",  // SGPS010's loan split
      "C|200|2300||IO-2300|06|50|1667|Staff loans|Staff loans",
      "C|300|2300||IO-2300|06|50|1666|Staff loans|Staff loans",
      "D||6210|IO-6210||06|40|800|Skills development levy|",  // type "B"; no blank-cost-centre message
      "D|100|6100|IO-6100||01|40|420000|Salaries|",  // 4200.00 here and 3300.00 in 300
      "D|100|6101|IO-6101||01|40|61661|Wages - operations|",  // 3950.00 over three cost centres
      "D|100|6120|IO-6120||03|40|20000|Allowances|",
      // The "Y" account never merges: one row per share.
      "D|100|6130|IO-6130||04|40|3333|Meal allowances|",
      "D|100|6150|IO-6150||07|40|100000|Bonus|",  // SGPS001's bonus run
      "D|100|6200|IO-6200||05|40|76049|Employer CPF|",  // 1632.18 over three cost centres
      "D|200|6101|IO-6101||01|40|166661|Wages - operations|",
      "D|200|6110|IO-6110||02|40|7763|Overtime|",  // 155.25 over two cost centres
      "D|200|6120|IO-6120||03|40|5000|Allowances|",
      "D|200|6130|IO-6130||04|40|2500|Meal allowances|",
      "D|200|6130|IO-6130||04|40|3333|Meal allowances|",
      "D|200|6200|IO-6200||05|40|21483|Employer CPF|",
      "D|300|6100|IO-6100||01|40|330000|Salaries|",
      "D|300|6101|IO-6101||01|40|166678|Wages - operations|",
      "D|300|6110|IO-6110||02|40|7762|Overtime|",
      "D|300|6120|IO-6120||03|40|15000|Allowances|",
      "D|300|6130|IO-6130||04|40|2500|Meal allowances|",
      "D|300|6130|IO-6130||04|40|3334|Meal allowances|",
      "D|300|6200|IO-6200||05|40|65686|Employer CPF|"};
  std::vector<std::string> rows;
  Outcome outcome = RunPosting(folders->Sample(), "GEP", {}, {}, [&] { rows = KeyedRows(); });
  EXPECT_EQ(outcome.error, "");
  EXPECT_TRUE(outcome.messages.empty());
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(KeyedTotal(rows, 'D'), KeyedTotal(rows, 'C'));

  // Button4's values: cost source the employee number, SGPS020 alone, every line through
  // the "NONE" headers; GLPARA's COSTCTR "YES" takes the pay row's cost centre.
  std::vector<std::string> button4;
  Outcome road = RunPosting(
      folders->Sample(), "GEP",
      [](TQRJNDia& d) {
        DataModule1->GLTypeText = "EMP";
        d.Run.CostCtrFlag = true;
        d.Run.Session.EmployeeClause = "AND EMPLOYEE.EMP_NO='SGPS020'";
      },
      {}, [&] { button4 = KeyedRows(); });
  EXPECT_EQ(road.error, "");
  EXPECT_TRUE(road.messages.empty());
  // Category "SGPS020" (cut to "SGPS") has no header of its own: the "NONE" rows throughout.
  EXPECT_EQ(button4, (std::vector<std::string>{
                         "C||2100||IO-2100|01|50|112200|CPF payable|CPF payable",  // TOTAL_CPF
                         "C||2110||IO-2110|02|50|200|SDF payable|SDF payable",     // 2.45 less 0.45
                         "C||2220||IO-2220|05|50|272000|Nett pay by cheque|Nett pay by cheque",
                         "D||6210|IO-6210||06|40|200|Skills development levy|",  // 2.45 less 0.45
                         // The pay row's CC300, mapped.
                         "D|300|6100|IO-6100||01|40|330000|Salaries|",  // BASIC
                         "D|300|6120|IO-6120||03|40|10000|Allowances|",
                         "D|300|6200|IO-6200||05|40|44200|Employer CPF|"}));
  EXPECT_EQ(KeyedTotal(button4, 'D'), KeyedTotal(button4, 'C'));
}

TEST_F(GLPosting, FelmorAndZorvatKeysWithAndWithoutTheFinalPass) {
  // SGPS010 has no EMPMISC row: the message, and the next employee's credit rows of the "Y"
  // account keep their own keys. 2300 is made controlled so its credit rows carry the keys.
  const std::string accounts = "GLCODE,DESC,GLTYPE,SEQ,CONTROL\n6100,Salaries,E,10,N\n6101,Wages - operations,E,11,N\n"
                               "6110,Overtime,E,20,N\n6120,Allowances,P,30,N\n6130,Meal allowances,E,40,Y\n"
                               "6200,Employer CPF,E,50,N\n6210,Skills development levy,B,60,N\n"
                               "2100,CPF payable,B,70,N\n2110,SDF payable,B,80,N\n2200,Bank,B,90,N\n"
                               "2210,Cash wages,B,100,N\n2220,Cheques payable,B,110,N\n2300,Staff loans,P,120,Y\n"
                               "2310,Community funds payable,B,130,N\n";
  const std::string misc = "EMP_NO,CHAR1,CHAR2\nSGPS001,IO-1000,GRP-A\nSGPS002,IO-2000,GRP-B\nSGPS020,IO-3000,GRP-C\n";
  const std::string loans = "EMPCODE,PERIOD,CYCLE,ALLW_DED_CODE,AMOUNT\nSGPS010,200608,M,LOAN,-50.00\n"
                            "SGPS020,200608,M,LOAN,-10.00\n";
  const std::string folder = folders->WithTables("keyed", {{"GLCODE", accounts}, {"EMPMISC", misc}, {"P_DTRXAW", loans}});
  auto loanRows = [](TDataSet* row) { return row->FieldByName("GLCODE")->AsString() == "2300"; };
  for (const char* company : {"FELMOR", "ZORVAT"}) {
    SCOPED_TRACE(company);
    const bool felmor = String(company) == "FELMOR";
    std::vector<std::string> rows, all;
    Outcome outcome = RunPosting(folder, company, {}, {}, [&] {
      rows = KeyedRows(loanRows);
      all = KeyedRows();
    }, mrOk);
    ASSERT_FALSE(outcome.messages.empty());  // one per posting of SGPS010, and the run goes on
    for (const String& message : outcome.messages) EXPECT_EQ(message, "Unable to locate Employee# SGPS010 in EMPMISC");
    // Credits as FELMOR keeps them without a final pass: positive, as the CPF and nett pay
    // beside them, so that an employee's credits add up to his debits.
    EXPECT_EQ(rows, (std::vector<std::string>{"C|100|2300|||06||1667|Staff loans|Staff loans",
                                              "C|200|2300|||06||1667|Staff loans|Staff loans",
                                              "C|300|2300|||06||1666|Staff loans|Staff loans",
                                              "C|300|2300|IO-3000|GRP-C|06||1000|Staff loans|Staff loans"}));
    for (const std::string& row : all) {
      if (row.find("|2110|") != std::string::npos || row.find("|6210|") != std::string::npos) {
        EXPECT_NE(row.find(felmor ? "|845|" : "|800|"), std::string::npos) << row;  // FELMOR takes no SDF cents
      }
    }
    EXPECT_EQ(outcome.error, "");  // FELMOR's head count finds every occupation's classification
  }
}

TEST_F(GLPosting, FelmorHeadCountByClassificationAndCostCentre) {
  // Two employees of classification A in C1, one of B in C2, one without gross pay; E1 has a
  // blank cost centre on its pay row (COSTCTR "YES"): the message, its debit row keeps its
  // EMPMISC keys. Another user's count row stays; "@MASTER" rows of every user go.
  const std::map<std::string, std::string> tables{
      {"EMPLOYEE", "EMP_NO,EMP_NAME,CATEGORY_CODE,COST_CENTRE_CODE,OCCUPATION_CODE,HIDE_WAGE\nE1,Ann Ash,ADM,,OC1,F\n"
                   "E2,Ben Birch,ADM,C1,OC1,F\nE3,Cid Cole,ADM,C2,OC2,F\nE4,Dee Dale,ADM,C2,OC2,F\n"},
      {"EMPSERV", "EMP_NO,USERID\nE1,MASTER\nE2,MASTER\nE3,MASTER\nE4,MASTER\n"},
      {"EMPMISC", "EMP_NO,CHAR1,CHAR2\nE1,K1,K2\nE2,K3,K4\nE3,K5,K6\nE4,K7,K8\n"},
      {"P_HTRX", "PERIOD,EMPCODE,CYCLE,BASIC,GROSS_WAGE\n200608,E1,M,100.00,100.00\n200608,E2,M,200.00,200.00\n"
                 "200608,E3,M,300.00,300.00\n200608,E4,M,0,0\n"},
      {"CODE", "CODE,CATEGORY,DESC,N3CLAIM\nOC1,OCU,Clerk,A\nOC2,OCU,Driver,B\n"},
      {"COSTCTR", "EMPCODE,PERIOD,COST_CENTRE,PERCENT\nE1,200608,C1,100\nE2,200608,C1,100\nE3,200608,C2,100\n"},
      {"GLBODY", "DEBIT_CREDIT,LINE,ALLOW_DED_CODE\nD,01,BASIC\n"},
      {"GLCODE", SampleAccountsWithType("6100", "E")},  // debit rows merge across cost centres
      {"P_DTRXAW", ""},
      {"EMP_BNK", ""},
      {"P_HIST3", "USERID,DEPT_CODE,CAT_CODE,CST_CODE,EMP_CODE,EMP_NAME,COL_VAL1\nOTHER,A,C1,,,,5\n"
                  "MASTER,A,C1,,,,9\n@MASTER,A,OC1,C9,X1,Old row,\n"}};
  const std::string folder = folders->WithTables("headcount", tables);
  std::vector<std::string> counts, debits;
  auto readCounts = [&] {
    debits = KeyedRows();
    TAdsQuery* hist = TDataGL1Probe::HeadCountRows(*DataGL1);
    hist->Close();
    hist->SQL()->Clear();
    hist->SQL()->Add("select * from p_hist3");
    hist->Open();
    hist->SetIndexFieldNames("USERID;DEPT_CODE;CAT_CODE;CST_CODE;EMP_CODE;ID");
    for (hist->First(); !hist->Eof(); hist->Next()) {
      std::string row;
      for (const char* name : {"USERID", "DEPT_CODE", "CAT_CODE", "CST_CODE", "EMP_CODE", "EMP_NAME"})
        row += hist->FieldByName(name)->AsString() + "|";
      counts.push_back(row + std::to_string(static_cast<int>(hist->FieldByName("COL_VAL1")->AsFloat())));
    }
  };
  Outcome outcome = RunPosting(folder, "FELMOR", [](TQRJNDia& d) { d.Run.CostCtrFlag = true; }, {}, readCounts, mrOk);
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(outcome.messages, std::vector<String>{"Employee# E1 Invalid blank Cost Centre!"});
  EXPECT_EQ(debits, (std::vector<std::string>{"D||6100|||01||50000|Salaries|",  // E2 and E3 merge
                                              "D||6100|K1|K2|01||10000|Salaries|"}));
  const std::vector<std::string> expected{
      "@MASTER|A|OC1|C1|E1|Ann Ash|0",   "@MASTER|A|OC1|C1|E2|Ben Birch|0", "@MASTER|B|OC2|C2|E3|Cid Cole|0",
      "MASTER|#01|C1||||2",              "MASTER|#01|C2||||1",              "MASTER|A|#01||||2",
      "MASTER|A|C1||||2",                "MASTER|B|#01||||1",               "MASTER|B|C2||||1",
      "OTHER|A|C1||||5"};
  EXPECT_EQ(counts, expected);

  // An employee with gross pay and no cost-centre row, and one without a classification.
  std::map<std::string, std::string> noCentre = tables;
  noCentre["COSTCTR"] = "EMPCODE,PERIOD,COST_CENTRE,PERCENT\nE1,200608,C1,100\nE3,200608,C2,100\n";
  Outcome stopped =
      RunPosting(folders->WithTables("headcount-no-centre", noCentre), "FELMOR",
                 [](TQRJNDia& d) { d.Run.CostCtrFlag = true; }, {}, {}, mrOk);
  EXPECT_EQ(stopped.error, "Employee# E2 Unable to locate cost centre! ");
  std::map<std::string, std::string> noClass = tables;
  noClass["CODE"] = "CODE,CATEGORY,DESC,N3CLAIM\nOC1,OCU,Clerk,A\nOC2,OCU,Driver,\n";
  Outcome unclassified =
      RunPosting(folders->WithTables("headcount-no-class", noClass), "FELMOR",
                 [](TQRJNDia& d) { d.Run.CostCtrFlag = true; }, {}, {}, mrOk);
  EXPECT_EQ(unclassified.error, "OCCUPATION : OC2 Invalid blank Classification code!");
}

TEST_F(GLPosting, DrumleKeysDescriptionsSDFLineAndBonusCPF) {
  const std::string headers =
      "CATEGORY,DEBIT_CREDIT,GLCODE,LINE,IOCODE\nNONE,D,6100,01,\nNONE,D,6110,02,\nNONE,D,6120,03,\n"
      "NONE,D,6130,04,\nNONE,D,6200,05,\nNONE,D,6210,06,\nNONE,C,2100,01,\nNONE,C,2110,02,\nNONE,C,2200,03,\n"
      "NONE,C,2210,04,\nNONE,C,2220,05,\nNONE,C,2300,06,\nNONE,C,2310,07,\nADM,D,6300,BO,\nOPS,D,6300,BO,\n";
  const std::string accounts = "GLCODE,DESC,GLTYPE,SEQ,CONTROL\n6100,Salaries,E,10,N\n6120,Allowances,P,30,N\n"
                               "6200,Employer CPF,E,50,N\n6210,Skills development levy,B,60,N\n6300,Bonus CPF,E,60,N\n"
                               "2100,CPF payable,B,70,N\n2110,SDF payable,B,80,N\n2200,Bank,B,90,N\n";
  // SGPS002: employer CPF 312.68 of the month plus bonus runs 120.40 ("B") and 80.25 ("S"),
  // over CC200/CC300 at 50 % each; SDF 8.45 + 0.30 gives 0.75 cents; SGPS001 unsplit.
  const std::string pay = "PERIOD,EMPCODE,CYCLE,BASIC,CPFEMPER,SDF,TOTAL_CPF,NETT_WAGE,GROSS_WAGE\n"
                          "200608,SGPS002,M,2100.00,312.68,8.45,0,2100.00,2100.00\n"
                          "200608,SGPS002,B,0,120.40,0,0,0,0\n200608,SGPS002,S,0,80.25,0.30,0,0,0\n"
                          "200608,SGPS001,B,0,50.99,0,0,0,0\n";
  const std::string body = "DEBIT_CREDIT,LINE,ALLOW_DED_CODE\nD,01,BASIC\nD,05,CPFEMPER\nD,06,SDF\nC,02,SDF\n"
                           "C,03,NETT_WAGE\nC,01,CPFEMPER\n";
  const std::string folder = folders->WithTables(
      "drumle", {{"GLHEADER", headers}, {"GLCODE", accounts}, {"P_HTRX", pay}, {"GLBODY", body}, {"P_DTRXAW", ""}});
  std::vector<std::string> rows;
  Outcome outcome = RunPosting(
      folder, "DRUMLE", [](TQRJNDia& d) { d.RadioGroup1->SetItemIndex(5); }, {}, [&] { rows = KeyedRows(); });
  EXPECT_EQ(outcome.error, "");
  // The set-up's COSTCTR flag takes the pay row's cost centre: no split, so the bonus CPF is
  // taken at 100 %. CPFEMPER on the credit line 01 too posts through the bonus rule.
  const std::vector<std::string> expected{
      // Credit rows: line key "50" (the SDF line keeps its own), "Credit items", no keys.
      "C||2100|||50||31432|Credit items|CPF payable",  // 513.33 - 200.00 + 50.99 - 50.00
      "C||2110|||02||800|Credit items|SDF payable",    // 8.75 less the 0.75 cents
      "C||2200|||50||210000|Credit items|Nett pay by bank",
      "C||6300|||50||25000|Credit items|CPF payable",  // the bonus amounts 200.00 + 50.00
      "D||6100|IO-2000|GRP-B|01||210000|Basic pay|Warehouse",  // type "E": no cost centre; CC200's name
      // SGPS001: bonus run 50.99, whole dollars 50.00 to "BO", 0.99 to the line.
      "D||6200|IO-1000|GRP-A|05||99|Employer CPF|Head office",
      // SGPS002: 312.68 + 120.40 + 80.25; the bonus runs' 200.65 -> 200.00 to "BO".
      "D||6200|IO-2000|GRP-B|05||31333|Employer CPF|Warehouse",
      "D||6210|||06||800|Skills development levy|Warehouse",  // type "B", item SDF: no keys; less 0.75
      "D||6300|IO-1000|GRP-A|BO||5000|Employer'CPF for Bonus|Head office",
      "D||6300|IO-2000|GRP-B|BO||20000|Employer'CPF for Bonus|Warehouse"};
  EXPECT_EQ(rows, expected);

  // Split 50/50 (COSTCTR not "YES"): each share's bonus CPF is 200.65 x 50 % = 100.325, whole
  // dollars 100.00; the shares of 513.33 are 256.67 and 256.66. Accounts of type "P" keep the
  // (mapped) cost centre. SGPS002 has no EMPMISC row: after SGPS001's keys its rows have none.
  std::string typeP = accounts;
  typeP.replace(typeP.find("6200,Employer CPF,E"), 19, "6200,Employer CPF,P");
  typeP.replace(typeP.find("6300,Bonus CPF,E"), 16, "6300,Bonus CPF,P");
  const std::string split = folders->WithTables(
      "drumle-split",
      {{"GLHEADER", headers}, {"GLCODE", typeP}, {"P_HTRX", pay}, {"GLBODY", body}, {"P_DTRXAW", ""},
       {"EMPMISC", "EMP_NO,CHAR1,CHAR2\nSGPS001,IO-1000,GRP-A\nSGPS010,IO-2010,GRP-B\n"},
       {"COSTCTR", "EMPCODE,PERIOD,COST_CENTRE,PERCENT\nSGPS001,200608,CC100,100\nSGPS002,200608,CC200,50\n"
                   "SGPS002,200608,CC300,50\n"}});
  std::vector<std::string> cpf;
  Outcome shares = RunPosting(
      split, "DRUMLE",
      [](TQRJNDia& d) {
        d.RadioGroup1->SetItemIndex(5);
        d.Run.CostCtrFlag = false;
      },
      {},
      [&] {
        cpf = KeyedRows([](TDataSet* row) {
          return row->FieldByName("DEBIT_CREDIT")->AsString() == "D" && row->FieldByName("GLCODE")->AsString() >= "6200";
        });
      },
      mrOk);
  EXPECT_EQ(shares.error, "");
  EXPECT_FALSE(shares.messages.empty());
  EXPECT_EQ(cpf, (std::vector<std::string>{
                     "D||6210|||06||800|Skills development levy|Warehouse",
                     "D|100|6200|IO-1000|GRP-A|05||99|Employer CPF|Head office",
                     "D|100|6300|IO-1000|GRP-A|BO||5000|Employer'CPF for Bonus|Head office",
                     "D|200|6200|||05||15667|Employer CPF|Warehouse",  // 256.67 - 100.00
                     "D|200|6300|||BO||10000|Employer'CPF for Bonus|Warehouse",
                     "D|300|6200|||05||15666|Employer CPF|Sales floor",  // 256.66 - 100.00
                     "D|300|6300|||BO||10000|Employer'CPF for Bonus|Sales floor"}));
}

TEST_F(GLPosting, DrumlePostsTheSampleWithItsCategoriesBonusRows) {
  // The bonus CPF account is looked up by the employee's own category ("BO" rows of ADM, OPS
  // and SAL); the sample's "NONE" row of line "BO" serves a GL line of that code only. All pay
  // runs: SGPS001's bonus run's employer CPF 130.00, at 100 % in CC100, to ADM's "BO" account
  // 6200 as its own row; the journal keeps the general rules' 14795.43 on each side.
  Outcome outcome = RunPosting(folders->Sample(), "DRUMLE", [](TQRJNDia& d) { d.RadioGroup1->SetItemIndex(5); });
  EXPECT_EQ(outcome.error, "");
  long long debits = 0, credits = 0, bonusRows = 0;
  for (const GLRow& row : outcome.rows) {
    (row.side == "D" ? debits : credits) += row.cents;
    if (row.description == "Employer'CPF for Bonus") bonusRows += row.cents;
  }
  EXPECT_EQ(bonusRows, 13000);
  // 572.00 + 130.00 + 312.68 + 175.50 + 442.00 = 1632.18 of employer CPF in all.
  EXPECT_EQ(TotalOf(outcome, "6200"), 163218);
  EXPECT_EQ(debits, 1479543);
  EXPECT_EQ(credits, 1479543);

  // A category without its own "BO" row stops the run, whatever "NONE" holds.
  Outcome unset = RunPosting(folders->WithTables("drumle-no-bo", {{"GLHEADER", SampleTable("GLHEADER", {{"ADM,D,6200,BO", ""}})}}),
                             "DRUMLE", [](TQRJNDia& d) { d.RadioGroup1->SetItemIndex(5); });
  EXPECT_EQ(unset.error, "Unable to locate GL header Line : BO  Category :ADM");
}

TEST_F(GLPosting, GEPLineCHNeverMerges) {
  // TOTAL_CPF on a line "CH": every share a row of its own, together the CPF payable.
  const std::string folder = folders->WithTables(
      "gep-ch",
      {{"GLLINE", "DEBIT_CREDIT,LINE,DESC\nD,01,Basic pay\nC,CH,CPF by share\n"},
       {"GLBODY", "DEBIT_CREDIT,LINE,ALLOW_DED_CODE\nD,01,BASIC\nC,CH,TOTAL_CPF\n"},
       {"GLHEADER", "CATEGORY,DEBIT_CREDIT,GLCODE,LINE,IOCODE\nNONE,D,6100,01,IO-6100\nNONE,C,2100,CH,IO-2100\n"},
       {"P_DTRXAW", ""},
       {"P_HTRX", "PERIOD,EMPCODE,CYCLE,BASIC,TOTAL_CPF\n200608,SGPS001,M,10.00,1.00\n200608,SGPS002,M,0,2.00\n"}});
  std::vector<std::string> rows;
  Outcome outcome = RunPosting(folder, "GEP", {}, {}, [&] { rows = KeyedRows(); });
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(rows, (std::vector<std::string>{"C||2100||IO-2100|CH|50|100|CPF by share|CPF by share",  // SGPS001
                                            "C||2100||IO-2100|CH|50|100|CPF by share|CPF by share",  // SGPS002's halves
                                            "C||2100||IO-2100|CH|50|100|CPF by share|CPF by share",
                                            "D|100|6100|IO-6100||01|40|1000|Salaries|"}));
}

TEST_F(GLPosting, CompanyCodeAloneChoosesTheKeyedRows) {
  // GEP with another layout code posts GEP's rows; the plain company with layout "GEP" does not.
  std::vector<std::string> gep, plain;
  RunPosting(folders->Sample(), "GEP", [](TQRJNDia& d) { d.Run.LayoutCode = "PLAIN"; }, {}, [&] { gep = KeyedRows(); });
  RunPosting(folders->Sample(), "KESTREL", [](TQRJNDia& d) { d.Run.LayoutCode = "GEP"; }, {}, [&] { plain = KeyedRows(); });
  ASSERT_FALSE(gep.empty());
  EXPECT_EQ(gep.front(), "C||2100||IO-2100|01|50|416573|CPF payable|CPF payable");
  for (const std::string& row : plain) EXPECT_EQ(row.find("IO-21"), std::string::npos) << row;
}


TEST_F(GLPosting, ACPFPayableLineOwesBothShares) {
  // CPF payable as the employee's and the employer's CPF instead of TOTAL_CPF: the line owes
  // both, the employee's stored negative. Employee's 880.00 + 200.00 (SGPS001's bonus run) +
  // 481.05 + 292.50 + 680.00 = 2533.55, employer's 572.00 + 130.00 + 312.68 + 175.50 + 442.00 =
  // 1632.18: 4165.73 to 2100, as TOTAL_CPF gives it, and the journal balances at 14795.43.
  const std::string folder = folders->WithTables(
      "cpf-payable-shares", {{"GLBODY", SampleTable("GLBODY", {{"C,01,TOTAL_CPF", "C,01,CPFEMPEE\nC,01,CPFEMPER"}})}});
  for (const char* company : {"KESTREL", "GEP"}) {
    SCOPED_TRACE(company);
    Outcome outcome = RunPosting(folder, company);
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(TotalOf(outcome, "2100"), 416573);
    long long debits = 0, credits = 0;
    for (const GLRow& row : outcome.rows) (row.side == "D" ? debits : credits) += row.cents;
    EXPECT_EQ(debits, 1479543);
    EXPECT_EQ(credits, 1479543);
  }
}

// One employee's journal: seven rows, the credit lines and the levy without a cost centre. A
// crosstab of accounts by cost centres over them, Skip Nulls on as by default, holds every row:
// its cells and grand total are what the database's GROUP BY gives.
TEST_F(GLPosting, ACrossTabOverThePostedRowsHoldsEveryRowBlankCentresAndAll) {
  ledgercrosstab::Cells sums, cells;
  Variant grandTotal;
  Outcome outcome = RunPosting(
      folders->Sample(), "KESTREL", [](TQRJNDia& d) { d.Run.Session.EmployeeClause = "AND EMPLOYEE.EMP_NO='SGPS020'"; }, {},
      [&] {
        sums = ledgercrosstab::DatabaseSums();
        TAdsQuery query(nullptr);
        query.SetAdsConnection(DataModule1->AdsConnection1);
        query.SQL()->SetText("SELECT * FROM GLCOST");
        TDataSource source(nullptr);
        source.SetDataSet(&query);
        TComponent owner(nullptr);
        auto* pipeline = new TppDBPipeline(&owner);
        pipeline->SetDataSource(&source);
        auto* crossTab = new TppCrossTab(&owner);
        crossTab->SetDataPipeline(pipeline);
        ledgercrosstab::Define<TppRowDef>(crossTab, "GLCODE");
        ledgercrosstab::Define<TppColumnDef>(crossTab, "COST_CENTRE");
        ledgercrosstab::Define<TppValueDef>(crossTab, "AMOUNT");
        query.Open();
        pipeline->Open();
        crossTab->Engine()->Calculate();
        cells = ledgercrosstab::CrossTabCells(crossTab);
        if (const TppMatrix* m = crossTab->Matrix()) grandTotal = m->GetValue(m->ColumnCount() - 1, m->RowCount() - 1);
        pipeline->Close();
      });
  EXPECT_EQ(outcome.error, "");
  ASSERT_EQ(outcome.rows.size(), 7u);
  EXPECT_EQ(std::count_if(outcome.rows.begin(), outcome.rows.end(), [](const GLRow& r) { return r.costCentre.empty(); }), 4);
  EXPECT_EQ(sums.size(), 7u);
  EXPECT_EQ(cells, ledgercrosstab::FullGrid(sums));
  ASSERT_FALSE(grandTotal.IsNull() || grandTotal.IsEmpty());
  EXPECT_EQ(grandTotal.AsCurrency(), Currency(7688.00));
}

}  // namespace postingtest
