// What the journal's outputs hold of its money: the preview the rows its totals hold, the GL file
// each amount whole in its column, the workbook only a balanced journal; or a stop that names
// what is wrong and writes nothing. The "Export Journal" dialog's Preview and Export clicked
// offscreen on copies of the sample company, each changed in one place, with the journals'
// totals worked out by hand from the sample's rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/journal/QRJNDia.h"
#include "app/posting/DataGL1.h"
#include "app/posting/FinalEntry.h"
#include "app/start/StartupSetUp.h"
#include "app/tests/GLPostingSupport.h"
#include "app/tests/PlantedPostingFaults.h"
#include "app/tests/JournalMoneySupport.h"
#include "platform/gui/GroupBox.h"

namespace {

using moneytest::kAugust;
using moneytest::MoneyRun;
using postingtest::SampleTable;

class JournalMoneyOutputs : public moneytest::MoneySuite {};

struct OutputCase {
  const char* name;
  const char* company;
  std::map<std::string, std::string> tables;  // empty: the sample as it is
  std::vector<String> messages;               // said by Preview, then by Export
  bool previewed;                             // the journal's preview was shown
  long long total;                            // each side, in cents, of the dialog and the preview
  bool written;                               // the GL file
  bool workbookOffered = false;
  const char* userBefore = nullptr;  // a user who previews and exports the same period first
  std::function<void(TQRJNDia&)> prepare = {};
  std::vector<std::string> lines = {};  // lines the file (of the plain layout) holds
};

// The sample's pay rows with SGPS001's August basic pay and nett pay (in the bank) as given.
std::string PayRowsWithSGPS001Paid(const std::string& basic, const std::string& nett) {
  return SampleTable("P_HTRX", {{"200608,SGPS001,M,31,4200.00,0,572.00,-880.00,0,2.00,0,4400.00,1452.00,3520.00",
                                 "200608,SGPS001,M,31," + basic + ",0,572.00,-880.00,0,2.00,0,4400.00,1452.00," + nett}});
}

// The sample's GLPARA rows with BRAXEL in the GL file mode.
std::string BraxelGLParameters() {
  return SampleTable("GLPARA", {{"BRAXEL,3,DETAIL,Posting detail,NO", "BRAXEL,3,DETAIL,Posting detail,YES"}});
}

// BRAXEL in the GL file mode, with CLERK's SGPS050 paid an item UNIFX of 20.00 that GLFILE
// lacks, and `allowances` added to ALLOWNCE.
std::map<std::string, std::string> BraxelByFile(const std::string& allowances = "") {
  return {{"GLPARA", BraxelGLParameters()},
          {"P_DTRXAW", SampleTable("P_DTRXAW", {}, "SGPS050,200608,M,UNIFX,20.00\n")},
          {"ALLOWNCE", SampleTable("ALLOWNCE", {}, allowances)}};
}

TEST_F(JournalMoneyOutputs, EachOutputHoldsTheJournalsAmountsOrTheRunStopsWritingNothing) {
  const String unbalancedRowan =
      "Company code ROWAN: the journal of period 200608 does not balance: debits 14,795.43, credits 14,787.43, a "
      "difference of 8.00 !";
  const std::vector<OutputCase> cases{
      // SGPS001's basic and nett pay 9,995,799.98 higher (9,999,999.98 and 9,999,319.98): the
      // journal is 14,795.43 + 9,995,799.98 = 10,010,595.41 a side, and its nett pay by bank
      // 9,999,319.98 + his bonus run's 800.00 + SGPS002's 1,922.20 = 10,002,042.18, eleven
      // characters for the ten of the credit column.
      {"amount wider than its column", "KESTREL", {{"P_HTRX", PayRowsWithSGPS001Paid("9999999.98", "9999319.98")}},
       {"The GL file's line 3 (account 2200): the amount 10002042.18 does not fit its 10 columns (29-38) ! No GL "
        "file is written."},
       true, 1001059541, false},
      // 9,993,757.79 higher (9,997,957.79 and 9,997,277.79): the nett pay by bank is 9,999,999.99,
      // which just fits; 14,795.43 + 9,993,757.79 = 10,008,553.22 a side.
      {"amount as wide as its column", "KESTREL", {{"P_HTRX", PayRowsWithSGPS001Paid("9997957.79", "9997277.79")}},
       {}, true, 1000855322, true, false, nullptr, {}, {"JNL2200 Bank      0000000.009999999.99"}},
      // A second (SGPS002, MASTER) row would post SGPS002 twice: 14,795.43 + 2,719.93.
      {"repeated serving row", "GEP", {{"EMPSERV", SampleTable("EMPSERV", {}, "SGPS002,MASTER\n")}},
       {"EMPSERV holds the row SGPS002, MASTER twice: Employee# SGPS002 would be posted twice !",
        "EMPSERV holds the row SGPS002, MASTER twice: Employee# SGPS002 would be posted twice !"},
       false, -1, false},
      // CLERK's week 1 (SGPS001 and SGPS050: 4,400.00 + 572.00 + 1,500.00 + 300.00 + SDF 5.75 cut
      // to 5.00 = 6,777.00) stays in GLCOST beside MASTER's: SGPS001, SGPS002 and SGPS020, gross
      // 4,400.00 + 2,405.25 + 3,400.00, employer CPF 572.00 + 312.68 + 442.00, SDF 6.45 cut to
      // 6.00: 11,537.93 a side.
      {"shared journal table", "BRAXEL", {}, {}, true, 1153793, true, false, "CLERK",
       [](TQRJNDia& d) { d.RadioGroup1->SetItemIndex(0); }},
      // BRAXEL in the GL file mode: CLERK's week 1 leaves an error row of SGPS050's UNIFX 20.00,
      // which GLFILE lacks, in the shared GLCOST. MASTER's week 1 is his own: SGPS001 4,200.00 +
      // 572.00 + 880.00 + 2.00 + transport 200.00; SGPS002 2,100.00 + 155.25 + 312.68 + 481.05 +
      // 2.00 + transport 100.00 + meal 50.00 + CDAC 2.00; SGPS020 3,300.00 + 442.00 + 680.00 +
      // 2.45 + transport 100.00: 13,581.43 less the SDF's 0.45 cents, 13,580.98 a side.
      {"error row of another user in the GL file mode", "BRAXEL", BraxelByFile(), {}, true, 1358098, true, false,
       "CLERK", [](TQRJNDia& d) { d.RadioGroup1->SetItemIndex(0); }},
      // The same with UNIFX described as MEAL, a GLFILE code: none of CLERK's 20.00 is MASTER's.
      {"error row of another user named as a GL file item", "BRAXEL",
       BraxelByFile("UNIFX,2006,MEAL,T,+,O,A,F,F,F,F,F,F\n"), {}, true, 1358098, true, false, "CLERK",
       [](TQRJNDia& d) { d.RadioGroup1->SetItemIndex(0); }},
      // Without the SDF payable line the levy's 8.00 has no credit: shown with a say, but neither
      // a workbook nor a file is written of it.
      {"unbalanced journal with a workbook", "ROWAN",
       {{"GLBODY", SampleTable("GLBODY", {{"C,02,SDF", ""}})}},
       {unbalancedRowan + " No workbook is written.", unbalancedRowan + " No GL file is written."}, true, -1, false},
      {"balanced journal with a workbook", "ROWAN", {}, {}, true, 1479543, true, true},
      // SGPS002's CDAC of 2.00 paid back (nett pay 1,922.20 + 4.00): the fund's account is
      // debited 2.00. Debits 14,795.43 + 2.00; credits 14,795.43 - 2.00 + 4.00: 14,797.43.
      {"community fund refund", "GEP", moneytest::CommunityFundRefunded(), {}, true, 1479743, true},
  };
  for (const OutputCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = folders->WithTables(c.name, c.tables);
    TStartupSetUp run = kAugust;
    run.CompanyCode = c.company;
    if (c.userBefore) moneytest::PreviewAndExport(folder, run, out + "/" + c.name + "-before.txt", c.prepare, c.userBefore);
    const std::string target = out + "/" + c.name + ".txt";
    const MoneyRun outcome = moneytest::PreviewAndExport(folder, run, target, c.prepare);
    ASSERT_TRUE(outcome.dialogShown);
    EXPECT_EQ(outcome.messages, c.messages);
    EXPECT_EQ(outcome.printed, c.previewed ? std::vector<String>{"ppReport1"} : std::vector<String>{});
    if (c.previewed) {
      EXPECT_EQ(outcome.printedDebit, outcome.debit);
      EXPECT_EQ(outcome.printedCredit, outcome.credit);
    }
    if (c.total >= 0) {
      EXPECT_EQ(outcome.debit, c.total * 100);
      EXPECT_EQ(outcome.credit, c.total * 100);
    }
    EXPECT_EQ(outcome.workbookOffered, c.workbookOffered);
    EXPECT_EQ(outcome.written, c.written);
    if (!c.previewed) {
      EXPECT_EQ(outcome.rowsAfterExport, 0u);
    }
    if (c.lines.empty()) continue;
    const moneytest::FileTotals file = moneytest::ReadJournalFile(outcome.bytes);
    EXPECT_EQ(file.debit, c.total);
    EXPECT_EQ(file.credit, c.total);
    for (const std::string& line : c.lines)
      EXPECT_NE(std::find(file.lines.begin(), file.lines.end(), line), file.lines.end()) << line;
  }
}

// GLCOST as an earlier run of MASTER's left it, with a row of CLERK's beside it.
const char* const kEarlierRows =
    "DEBIT_CREDIT,COST_CENTRE,GLCODE,EMPCODE,AMOUNT,GLDESC,USERID\n"
    "C,,2200,,4200.00,Bank,MASTER\nD,CC100,6100,,4200.00,Salaries,MASTER\nD,CC200,6100,,1500.00,Salaries,CLERK\n";

struct StopCase {
  const char* name;
  const char* company;
  std::map<std::string, std::string> tables;  // GLCOST is kEarlierRows
  String stop;                                // said by each click
  std::function<void(TQRJNDia&)> prepare = {};
  bool exports = true;
};

// Each case's run, on GLCOST as kEarlierRows, says its stop at each click and leaves GLCOST as
// it was, with no file written.
void ExpectEachStopLeavesGLCOSTAsItWas(SampleFolders& folders, const std::string& out,
                                       const std::vector<StopCase>& cases) {
  const std::vector<std::string> before{"C,,2200,,4200.00,Bank,MASTER", "D,CC100,6100,,4200.00,Salaries,MASTER",
                                        "D,CC200,6100,,1500.00,Salaries,CLERK"};
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, std::string> tables = c.tables;
    tables["GLCOST"] = kEarlierRows;
    const std::string folder = folders.WithTables(c.name, tables);
    TStartupSetUp run = kAugust;
    run.CompanyCode = c.company;
    const MoneyRun outcome =
        moneytest::PreviewAndExport(folder, run, out + "/" + c.name + ".txt", c.prepare, "MASTER", c.exports);
    ASSERT_TRUE(outcome.dialogShown);
    EXPECT_EQ(outcome.messages, (c.exports ? std::vector<String>{c.stop, c.stop} : std::vector<String>{c.stop}));
    EXPECT_FALSE(outcome.written);
    EXPECT_EQ(outcome.costRowsAfter, before);
  }
}

TEST_F(JournalMoneyOutputs, AStopAtAnyPassLeavesGLCOSTAsItWasBeforeTheRun) {
  const std::vector<StopCase> cases{
      // The head count, after the journal is posted, finds SGPS010's occupation without a
      // classification.
      {"stop in the head count", "FELMOR",
       {{"CODE", SampleTable("CODE", {{"STK,OCU,Store keeper,,,OPS", "STK,OCU,Store keeper,,,"}})}},
       "OCCUPATION : STK Invalid blank Classification code!", {}, false},
      // BRAXEL's week 1 by GL file, which lacks the overtime row: SGPS002's 155.25 stops the
      // employees' pass; CLERK's row was never the run's.
      {"stop in the employees pass of a shared table", "BRAXEL",
       {{"GLPARA", BraxelGLParameters()},
        {"GLFILE", SampleTable("GLFILE", {{"OTAMT,Overtime,6110,2200,A,N", ""}})}},
       "Employee# SGPS002 item \"OTAMT\" amount 155.25 has no GL file row to post to !",
       [](TQRJNDia& d) { d.RadioGroup1->SetItemIndex(0); }},
      // A trial check holds one transaction over its whole click, which the passes' own do not
      // take back: SGPS002's accounts leave 422.20 of his nett pay to none.
      {"stop in a trial check", "KESTREL",
       {{"EMP_BNK", SampleTable("EMP_BNK", {{"SGPS002,NBK,1100556677,M,NBK001,001,0,60",
                                             "SGPS002,NBK,1100556677,M,NBK001,001,1000,0"},
                                            {"SGPS002,NBK,1100556678,M,SGPS002,002,0,40",
                                             "SGPS002,NBK,1100556678,M,NBK001,002,500,0"}})}},
       "Employee #SGPS002 nett pay 1,922.20: 422.20 is paid into no bank account !",
       [](TQRJNDia& d) { d.CheckBoxTrial->SetChecked(true); }, false},
  };
  ExpectEachStopLeavesGLCOSTAsItWas(*folders, out, cases);
}

// What the posting relies on is checked in every build: planted broken (no data breaks it), it
// stops the run naming the employee, line and item, and GLCOST is as it was. SGPS010's loan
// paid back (50.00) is a debit of the credit line, posted alone on the other side.
TEST_F(JournalMoneyOutputs, ABrokenPostingInvariantStopsTheRunNamingWhere) {
  const auto breakNext = [](TPostingInvariant invariant) {
    return [invariant](TQRJNDia&) { PlantPostingBreak(invariant); };
  };
  // The amounts said are those the check saw, which held: the break is planted.
  const String wrong = ". The journal would be wrong: nothing of the run is posted !";
  const std::vector<StopCase> cases{
      {"other side", "KESTREL",
       {{"P_DTRXAW", SampleTable("P_DTRXAW", {{"SGPS010,200608,M,LOAN,-50.00", "SGPS010,200608,M,LOAN,50.00"}})}},
       "Employee# SGPS010 GL line 06 of the credit side (Staff loans) item \"LOAN\": the amount for the other side, "
       "50.00, is not above zero" + wrong,
       breakNext(TPostingInvariant::OtherSideSize), false},
      {"credit line", "KESTREL", {},
       "Employee# SGPS001 GL line 01 of the credit side (CPF payable) item \"TOTAL_CPF\": the line's sum to credit, "
       "1,782.00, is not above zero" + wrong,
       breakNext(TPostingInvariant::CreditLineSum), false},
      {"shares", "KESTREL", {},
       "Employee# SGPS001 GL line 01 of the credit side (CPF payable) item \"TOTAL_CPF\": the cost-centre shares make "
       "1,782.00, not the amount 1,782.00" + wrong,
       breakNext(TPostingInvariant::SharesMakeTheAmount), false},
      {"share sign", "KESTREL", {},
       "Employee# SGPS001 GL line 01 of the credit side (CPF payable) item \"TOTAL_CPF\": the share of cost centre "
       "CC100, 1,782.00, is not of the sign of the amount 1,782.00" + wrong,
       breakNext(TPostingInvariant::ShareSign), false},
  };
  ExpectEachStopLeavesGLCOSTAsItWas(*folders, out, cases);
  PlantPostingBreak(std::nullopt);
}

// A row's final form: an amount below zero posts its size on the other side, whichever side it
// was on; one at or above zero stays.
TEST(FinalEntryRule, ANegativeAmountGoesToTheOtherSide) {
  const struct {
    const char* side;
    double amount;
    const char* finalSide;
    double finalAmount;
  } cases[] = {{"D", 12.34, "D", 12.34}, {"C", 12.34, "C", 12.34}, {"D", -0.01, "C", 0.01},
               {"C", -0.01, "D", 0.01},  {"C", 0, "C", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.side) + " " + std::to_string(c.amount));
    const TFinalEntry entry = FinalEntry(c.side, Currency(c.amount));
    EXPECT_EQ(entry.side, c.finalSide);
    EXPECT_EQ(entry.amount, Currency(c.finalAmount));
  }
}

// The GL file mode takes each amount's cost centre as the lines do. BRAXEL's pay rows carry
// their own cost centre, and CLERK's SGPS050 has no COSTCTR rows: his week 1 posts by line and,
// with a GLFILE row for every item (the levy's added), by item, SGPS001 on CC100 and SGPS050 on
// CC200. By line: SGPS001 4,400.00 + 572.00, SGPS050 1,500.00 + 300.00, SDF 5.75 cut to 5.00:
// 6,777.00 a side. By item: SGPS001 4,200.00 + 572.00 + 880.00 + 2.00 + transport 200.00,
// SGPS050 1,500.00 + 300.00 + 3.75: 7,657.75 less the SDF's 0.75, 7,657.00 a side.
TEST_F(JournalMoneyOutputs, TheGLFileModeTakesTheCostCentreAsTheLinesDo) {
  const std::string levyRow = "FWL,Foreign worker levy,6220,2120,A,N\n";
  const struct {
    const char* name;
    std::map<std::string, std::string> tables;
    long long total;
    std::vector<std::string> basicPay;  // the rows of the basic pay's accounts
  } cases[] = {
      // The pay rows' CC100 and CC200 are the journal's 100 and 200.
      {"by line", {}, 677700, {"D,100,6100,,4200.00,Salaries,CLERK", "D,200,6100,,1500.00,Salaries,CLERK"}},
      // The accounts keyed by the business type: SGPS050's basic pay is TRADE's wages.
      {"by item",
       {{"GLPARA", BraxelGLParameters()}, {"GLFILE", SampleTable("GLFILE", {}, levyRow)}},
       765700,
       {"D,100,RETAIL6100,,4200.00,Salaries,CLERK", "D,200,TRADE6101,,1500.00,Wages - operations,CLERK"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = folders->WithTables(std::string("clerk-") + c.name, c.tables);
    TStartupSetUp run = kAugust;
    run.CompanyCode = "BRAXEL";
    const MoneyRun outcome = moneytest::PreviewAndExport(
        folder, run, out + "/clerk.txt", [](TQRJNDia& d) { d.RadioGroup1->SetItemIndex(0); }, "CLERK");
    ASSERT_TRUE(outcome.dialogShown);
    EXPECT_EQ(outcome.messages, std::vector<String>{});
    EXPECT_EQ(outcome.debit, c.total * 100);
    EXPECT_EQ(outcome.credit, c.total * 100);
    std::vector<std::string> basicPay;
    for (const std::string& row : outcome.costRowsAfter)
      if (row.rfind("D,", 0) == 0 && (row.find("6100,") != std::string::npos || row.find("6101,") != std::string::npos))
        basicPay.push_back(row);
    EXPECT_EQ(basicPay, c.basicPay);
  }
}

// A write-back after a stop that fails (injected) is told, before the stop's own message: the
// user knows GLCOST is not as it was. Here the run's emptying of MASTER's rows was committed
// before the stop, and CLERK's row alone is left.
TEST_F(JournalMoneyOutputs, AFailedWriteBackAfterAStopIsTold) {
  const std::string folder = folders->WithTables(
      "failed write-back", {{"GLCOST", kEarlierRows},
                            {"GLPARA", BraxelGLParameters()},
                            {"GLFILE", SampleTable("GLFILE", {{"OTAMT,Overtime,6110,2200,A,N", ""}})}});
  TStartupSetUp run = kAugust;
  run.CompanyCode = "BRAXEL";
  const MoneyRun outcome = moneytest::PreviewAndExport(
      folder, run, out + "/failed.txt",
      [](TQRJNDia& d) {
        d.RadioGroup1->SetItemIndex(0);
        PlantFailedTakeBack();
      },
      "MASTER", false);
  ASSERT_TRUE(outcome.dialogShown);
  EXPECT_EQ(outcome.messages,
            (std::vector<String>{"GLCOST could not be written back as it was before the run (the write was refused): it "
                                 "may lack rows it held before the run or hold part of this run's journal. Preview the "
                                 "journal again before it is used !",
                                 "Employee# SGPS002 item \"OTAMT\" amount 155.25 has no GL file row to post to !"}));
  EXPECT_EQ(outcome.costRowsAfter, (std::vector<std::string>{"D,CC200,6100,,1500.00,Salaries,CLERK"}));
}

}  // namespace
