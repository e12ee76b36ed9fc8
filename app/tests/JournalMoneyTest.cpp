// Every amount of the period in the journal, once and on its side, or a stop that names the
// employee, the item and the amount and writes nothing: the "Export Journal" dialog's Preview
// and Export clicked offscreen on copies of the sample company, each changed in one place. The
// journals' totals are worked out by hand from the sample's rows; the written GL file (the
// sample's plain layout: "JNL", account, description, debit and credit amount) is read back in
// cents.
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "adsdb/AdsConnection.h"
#include "app/base/DataModule1.h"
#include "app/base/PayrollSettings.h"
#include "app/journal/FormViewer.h"
#include "app/journal/QRJNDia.h"
#include "app/start/StartupSetUp.h"
#include "app/tests/GLExportSupport.h"
#include "app/tests/GLPostingSupport.h"
#include "app/tests/JournalDialogSupport.h"
#include "app/tests/JournalMoneySupport.h"
#include "app/tests/SampleFolders.h"
#include "platform/gui/Application.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/TestKit.h"
#include "platform/runtime/FormatSettings.h"

namespace {

using moneytest::FileTotals;
using moneytest::kAugust;
using moneytest::kSeptember;
using moneytest::MoneyRun;
using moneytest::MoneySuite;
using moneytest::PreviewAndExport;
using moneytest::ReadJournalFile;
using postingtest::SampleTable;

// The sample's pay rows with the leave encashment's column, SGPS001's August row holding 100.00,
// paid with his nett pay (3620.00 of gross 4500.00) when `inNettPay`.
std::string PayRowsWithEncashment(bool inNettPay = false) {
  std::string withEncashment;
  std::istringstream lines(SampleTable("P_HTRX", {}));
  for (std::string line; std::getline(lines, line);) {
    const bool encashed = line.rfind("200608,SGPS001,M,", 0) == 0;
    const std::string pay = ",1452.00,3520.00,4400.00,";
    if (encashed && inNettPay) line.replace(line.find(pay), pay.size(), ",1452.00,3620.00,4500.00,");
    withEncashment += line + (withEncashment.empty() ? ",ANLV_BAL" : encashed ? ",100.00" : ",0") + "\n";
  }
  return withEncashment;
}

class JournalMoney : public MoneySuite {};

struct Case {
  const char* name;
  const char* company;
  TStartupSetUp period;
  std::map<std::string, std::string> tables;  // empty: the sample as it is
  String stop;                                 // the message both clicks stop with, or empty
  long long total = 0;                          // each side, in cents, of the dialog and the file
  std::vector<std::string> lines = {};          // lines the file holds
  std::function<void(TQRJNDia&)> prepare = {};
  bool exports = true;  // false: Export is not clicked (a head-count company's prints its counts)
};

TEST_F(JournalMoney, EveryAmountIsPostedOnceOnItsSideOrTheRunStopsWritingNothing) {
  const std::vector<Case> cases{
      // GLFILE names no shift pay, rest-day pay or foreign worker levy, which SGPS040 (120.00,
      // 80.00) and SGPS042 (300.00) are paid in September: the first such amount stops the run.
      {"header amount without GL file row", "HALDEN", kSeptember, {},
       "Employee# SGPS040 item \"SHIFTAMT\" amount 120.00 has no GL file row to post to !"},
      // With their rows every amount of September is a debit and a credit: SGPS001 4200.00 +
      // 565.50 + 870.00 + 2.00 + transport 150.00 = 5787.50; SGPS002 (two runs) 2100.00 +
      // 288.60 + 444.00 + 5.56 + overtime 80.00 + meal 40.00 + CDAC 2.00 = 2960.16; SGPS020
      // 3300.00 + 442.00 + 680.00 + 2.00 + transport 100.00 = 4524.00; SGPS040 2000.00 + 132.00
      // + 275.00 + 5.50 + 120.00 + 80.00 = 2612.50; SGPS041 1800.00 + 72.00 + 90.00 + 4.50 =
      // 1966.50; SGPS042 1500.00 + 300.00 + 3.75 = 1803.75; 19654.41 less the SDF's 0.31 cents
      // (23.31 in all) = 19654.10.
      {"header amounts with their rows", "HALDEN", kSeptember,
       {{"GLFILE", SampleTable("GLFILE", {},
                               "SHIFTAMT,Shift pay,6111,2200,A,N\nRESTAMT,Rest-day pay,6111,2200,A,N\n"
                               "FWL,Foreign worker levy,6220,2120,A,N\n")}},
       "", 1965410},
      // The leave encashment named under both its codes is posted once: August's 17380.98 and
      // SGPS001's 100.00.
      {"encashment under both codes", "HALDEN", kAugust,
       {{"P_HTRX", PayRowsWithEncashment()},
        {"GLFILE", SampleTable("GLFILE", {},
                               "ANLV_BAL,Leave encashment,6120,2200,A,N\nMSO,Leave encashment,6120,2200,A,N\n")}},
       "", 1748098},
      // SGPS010 repays a loan of 2000.00 instead of 50.00: his nett pay in cash is -342.50, which
      // he owes, a debit of the cash account. Debits 14795.43 + 342.50; credits 14795.43 + the
      // loan's 1950.00 more - the cash nett pay's 1607.50: 15137.93 each.
      {"negative nett pay", "KESTREL", kAugust,
       {{"P_DTRXAW", SampleTable("P_DTRXAW", {{"SGPS010,200608,M,LOAN,-50.00", "SGPS010,200608,M,LOAN,-2000.00"}})},
        {"P_HTRX", SampleTable("P_HTRX", {{"200608,SGPS010,M,31,1850.00,0,175.50,-292.50,0,2.00,0,1950.00,468.00,"
                                           "1607.50,1950.00,100.00,-50.00",
                                           "200608,SGPS010,M,31,1850.00,0,175.50,-292.50,0,2.00,0,1950.00,468.00,"
                                           "-342.50,1950.00,100.00,-2000.00"}})}},
       "", 1513793, {"JNL2210 Cash wages0000342.500.00      "}},
      // SGPS002's two accounts take fixed amounts of 1000.00 and 500.00 of his nett pay of
      // 1922.20 and none takes the rest.
      {"nett pay partly in no account", "KESTREL", kAugust,
       {{"EMP_BNK", SampleTable("EMP_BNK", {{"SGPS002,NBK,1100556677,M,NBK001,001,0,60",
                                             "SGPS002,NBK,1100556677,M,NBK001,001,1000,0"},
                                            {"SGPS002,NBK,1100556678,M,SGPS002,002,0,40",
                                             "SGPS002,NBK,1100556678,M,NBK001,002,500,0"}})}},
       "Employee #SGPS002 nett pay 1,922.20: 422.20 is paid into no bank account !"},
      // Or fixed amounts of 1500.00 and 500.00, which would pay him 77.80 more than he earned.
      {"fixed amounts above the nett pay", "KESTREL", kAugust,
       {{"EMP_BNK", SampleTable("EMP_BNK", {{"SGPS002,NBK,1100556677,M,NBK001,001,0,60",
                                             "SGPS002,NBK,1100556677,M,NBK001,001,1500,0"},
                                            {"SGPS002,NBK,1100556678,M,SGPS002,002,0,40",
                                             "SGPS002,NBK,1100556678,M,NBK001,002,500,0"}})}},
       "Employee #SGPS002 Fixed Amount cannot greater than nettwage ! Nett pay 1,922.20, fixed amounts 2,000.00."},
      // SGPS001's claim of 53.505 with GST 3.505, in cents 53.51 and 3.51: the expense 50.00 and
      // the GST 3.51 beside the transport's rest of 146.49 are the 200.00 paid, so the journal
      // stays at 14795.43 on the screen and in the file.
      {"claim with a third decimal", "MERLE", kAugust,
       {{"MEDICAL", SampleTable("MEDICAL", {{"SGPS001,TRANSP,CC100,0,53.50,3.50,53.50",
                                             "SGPS001,TRANSP,CC100,0,53.505,3.505,53.505"}})}},
       "", 1479543},
      // User class "T" hides SGPS010's wages: his pay (gross 1,950.00, employer CPF 175.50, levy
      // 2.00) and his approved MEAL claim (96.50 and GST 3.50) are left out alike, 14,795.43 -
      // 1,950.00 - 175.50 - 2.00 = 12,667.93 a side.
      {"claim of an employee whose wages are hidden", "MERLE", kAugust, {}, "", 1266793, {},
       [](TQRJNDia&) { DataModule1->Session.UserClass = "T"; }},
      // The employer CPF of all pay runs on line "BO": the bonus's part of SGPS001's bonus run
      // CPF of 130.00 by the band of the run's year 2006, 33 - 20 = 13 % of 1000.00, is all of
      // it; the year 2003's band, made 10 % here, would give 100.00.
      {"bonus CPF of the run's year", "KESTREL", kAugust,
       {{"GLLINE", SampleTable("GLLINE", {{"D,05,Employer CPF", "D,BO,Employer CPF"}})},
        {"GLBODY", SampleTable("GLBODY", {{"D,05,CPFEMPER", "D,BO,CPFEMPER"}})},
        {"CPF", SampleTable("CPF", {{"2003,S,01,0,50,36,20", "2003,S,01,0,50,30,20"}})}},
       "", -1, {"JNL6150 CPF - Annu0000130.000.00      "},
       [](TQRJNDia& d) { d.RadioGroup1->SetItemIndex(5); }},
      // Without OPS's overtime row the overtime part of SGPS002's employer CPF (155.25 /
      // 2405.25 of his first half, 156.34: 10.09, whole dollars 10) has no account.
      {"overtime CPF without its GL line", "MERLE", kAugust,
       {{"GLHEADER", SampleTable("GLHEADER", {{"OPS,D,6110,OT,IO-6110,", ""}})}},
       "Employee# SGPS002 employer CPF on overtime 10.00: GLHEADER has no debit row of GL line OT for category OPS !"},
      // SGPS002's first account takes a fixed 2000.00 of his nett pay of 1922.20, the second,
      // without a fixed amount, what is left: -77.80, which the shares' sum would hide.
      {"fixed amount above the nett pay beside a remainder account", "KESTREL", kAugust,
       {{"EMP_BNK", SampleTable("EMP_BNK", {{"SGPS002,NBK,1100556677,M,NBK001,001,0,60",
                                             "SGPS002,NBK,1100556677,M,NBK001,001,2000,0"},
                                            {"SGPS002,NBK,1100556678,M,SGPS002,002,0,40",
                                             "SGPS002,NBK,1100556678,M,SGPS002,002,0,0"}})}},
       "Employee #SGPS002 Fixed Amount cannot greater than nettwage ! Nett pay 1,922.20, fixed amounts 2,000.00."},
      // SGPS001's SDF of 2.005 is 2.01 in cents: the run's 8.46 less its 0.46 leaves 8.00 on
      // each side, and the journal its 14795.43 on the screen and in the file.
      {"SDF with a third decimal", "KESTREL", kAugust,
       {{"P_HTRX", SampleTable("P_HTRX", {{"200608,SGPS001,M,31,4200.00,0,572.00,-880.00,0,2.00",
                                           "200608,SGPS001,M,31,4200.00,0,572.00,-880.00,0,2.005"}})}},
       "", 1479543, {"JNL6210 Skills dev0000008.000.00      ", "JNL2110 SDF payabl0000000.008.00      "}},
      // Every money amount of SGPS002 with a third decimal, in cents the sample's: his nett pay
      // 1922.204 (2100.004 + 155.246 + 150.00 - 481.046 - 2.00) is 1922.20, of which 60 % is
      // 1153.32 and the remainder account takes 768.88.
      {"nett pay of a third decimal over a share and a remainder", "KESTREL", kAugust,
       {{"P_HTRX", SampleTable("P_HTRX", {{"200608,SGPS002,M,31,2100.00,0,312.68,-481.05,0,2.00,155.25,2405.25,793.73,"
                                           "1922.20,2405.25,150.00,-2.00",
                                           "200608,SGPS002,M,31,2100.004,0,312.681,-481.046,0,2.001,155.246,2405.251,"
                                           "793.727,1922.204,2405.251,150.001,-2.001"}})}},
       "", 1479543},
      // GLFILE's loan row names no credit account: SGPS010's repayment stops the run before any
      // row is written (the conversion would stop with the journal half made).
      {"GL file row without an account", "HALDEN", kAugust,
       {{"GLFILE", SampleTable("GLFILE", {{"LOAN,Staff loan,2300,2200,D,N", "LOAN,Staff loan,2300,,D,N"}})}},
       "Employee# SGPS010 item \"LOAN\" amount -50.00 has no credit account in its GL file row !"},
      // The head count finds SGPS010's occupation without a classification after the journal
      // is posted: the journal goes with the stop.
      {"head count stop after the journal", "FELMOR", kAugust,
       {{"CODE", SampleTable("CODE", {{"STK,OCU,Store keeper,,,OPS", "STK,OCU,Store keeper,,,"}})}},
       "OCCUPATION : STK Invalid blank Classification code!", 0, {}, {}, false},
      // GEP's rows carry their side as a posting key, which only accounts of type P and B get:
      // SGPS002's meal allowance of 50.00 on an account of type E would be in no column.
      {"account whose side has no posting key", "GEP", kAugust,
       {{"GLCODE", SampleTable("GLCODE", {{"6130,Meal allowances,P,40,Y", "6130,Meal allowances,E,40,Y"}})}},
       "Employee# SGPS002 GL line 04 amount 50.00: account 6130 of type \"E\" has no posting key for its side !"},
      // A refund of SGPS010's CPF, both shares (TOTAL_CPF -468.00: employer -175.50, employee
      // 292.50 back, so nett pay 2192.50 in cash): the CPF account is debited 468.00. Debits
      // 14795.43 - 2 x 175.50 + 468.00; credits 14795.43 - 468.00 + 585.00: 14912.43 each.
      {"CPF refund on the CPF line", "KESTREL", kAugust,
       {{"P_HTRX", SampleTable("P_HTRX", {{"200608,SGPS010,M,31,1850.00,0,175.50,-292.50,0,2.00,0,1950.00,468.00,1607.50",
                                           "200608,SGPS010,M,31,1850.00,0,-175.50,292.50,0,2.00,0,1950.00,-468.00,2192.50"}})}},
       "", 1491243, {"JNL2100 CPF payabl0000468.000.00      "}},
      // The CPF line as the two shares, SGPS010's employee CPF paid back (292.50; nett pay
      // 2192.50): his employer CPF 175.50 stays a credit, the 292.50 is a debit. Debits
      // 14795.43 + 292.50; credits 14795.43 - 292.50 + 585.00: 15087.93 each.
      {"employee CPF refund on a line of both shares", "KESTREL", kAugust,
       {{"GLBODY", SampleTable("GLBODY", {{"C,01,TOTAL_CPF", "C,01,CPFEMPEE"}}, "C,01,CPFEMPER\n")},
        {"P_HTRX", SampleTable("P_HTRX", {{"200608,SGPS010,M,31,1850.00,0,175.50,-292.50,0,2.00,0,1950.00,468.00,1607.50",
                                           "200608,SGPS010,M,31,1850.00,0,175.50,292.50,0,2.00,0,1950.00,-117.00,2192.50"}})}},
       "", 1508793, {"JNL2100 CPF payabl0000292.500.00      "}},
      // The leave encashment under both its codes on the debit side, SGPS001's 100.00 paid with
      // his nett pay: posted once, under ANLV_BAL with his transport in CC100, 14895.43 each.
      {"encashment under both codes in line mode", "KESTREL", kAugust,
       {{"P_HTRX", PayRowsWithEncashment(true)},
        {"GLBODY", SampleTable("GLBODY", {}, "D,01,MSO\nD,03,ANLV_BAL\n")}},
       "", 1489543, {"JNL6120 Allowances0000300.000.00      "}},
      // TOTAL_CPF beside its shares on the same accounts would post August's CPF of 4,165.73
      // twice, balanced (21,546.71 a side where the journal is 17,380.98).
      {"CPF total beside its shares in GL file mode", "HALDEN", kAugust,
       {{"GLFILE", SampleTable("GLFILE", {}, "TOTAL_CPF,CPF,6200,2100,A,N\n")}},
       "GL file rows TOTAL_CPF and CPFEMPER, CPFEMPEE post to the same accounts: TOTAL_CPF is the sum of CPFEMPER "
       "and CPFEMPEE, the CPF would be posted twice !"},
      // The CPF payable cleared by cheque through TOTAL_CPF is another posting: 17,380.98 + 4,165.73.
      {"CPF total through other accounts in GL file mode", "HALDEN", kAugust,
       {{"GLFILE", SampleTable("GLFILE", {}, "TOTAL_CPF,CPF paid,2100,2220,A,N\n")}}, "", 2154671},
      // The CPF line naming the employer's share beside the total would credit it twice.
      {"CPF total beside a share on one line", "KESTREL", kAugust,
       {{"GLBODY", SampleTable("GLBODY", {}, "C,01,CPFEMPER\n")}},
       "GL line 01 of the credit side (CPF payable) names TOTAL_CPF and CPFEMPER: TOTAL_CPF is the sum of CPFEMPER "
       "and CPFEMPEE, the CPF would be posted twice !"},
      // The staff loans' line takes the community funds too: SGPS010's repayment of 50.00 and
      // SGPS002's CDAC of 2.00 are both credits of 2300, 52.00 over the cost centres (50.00 by
      // 33.33 / 33.33 / 33.34 %, 2.00 by 50 / 50): CC100 16.67, CC200 16.67 + 1.00, CC300
      // 16.66 + 1.00. The journal stays at 14,795.43.
      {"deduction and community fund on one credit line", "KESTREL", kAugust,
       {{"GLBODY", SampleTable("GLBODY", {{"C,07,CDAC", "C,06,CDAC"}})}},
       "", 1479543,
       {"JNL2300 Staff loan0000000.0016.67     ", "JNL2300 Staff loan0000000.0017.67     ",
        "JNL2300 Staff loan0000000.0017.66     "}},
      // SGPS002's CDAC paid back is a debit of 2.00 of the funds' account in both modes: on the
      // credit line of the funds (14,795.43 + 2.00 a side: debits + 2.00, credits - 2.00 + 4.00
      // of nett pay) and through its GL file row (August's 17,380.98 a side, as with the
      // deduction).
      {"community fund refund", "KESTREL", kAugust, moneytest::CommunityFundRefunded(), "", 1479743,
       {"JNL2310 Community 0000002.000.00      "}},
      {"community fund refund in GL file mode", "HALDEN", kAugust, moneytest::CommunityFundRefunded(), "", 1738098,
       {"JNL2310 Community 0000002.000.00      "}},
      // SGPS001's uniform (a "+" item debited to allowances and credited to staff loans) is
      // reversed, -40.00: 6120 is credited 40.00 and 2300 debited 40.00, beside SGPS010's loan
      // credits of 50.00. 14,795.43 + 40.00 a side.
      {"reversed paid item on a credit line", "KESTREL", kAugust,
       {{"ALLOWNCE", SampleTable("ALLOWNCE", {}, "UNIF,2006,Uniform,T,+,O,A,F,F,F,F,F,F\n")},
        {"P_DTRXAW", SampleTable("P_DTRXAW", {}, "SGPS001,200608,M,UNIF,-40.00\n")},
        {"GLBODY", SampleTable("GLBODY", {}, "D,03,UNIF\nC,06,UNIF\n")}},
       "", 1483543, {"JNL2300 Staff loan0000040.000.00      ", "JNL6120 Allowances0000000.0040.00     "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = c.tables.empty() ? folders->Sample() : folders->WithTables(c.name, c.tables);
    TStartupSetUp run = c.period;
    run.CompanyCode = c.company;
    const std::string target = out + "/" + c.name + ".txt";
    const MoneyRun outcome = PreviewAndExport(folder, run, target, c.prepare, "MASTER", c.exports);
    ASSERT_TRUE(outcome.dialogShown);
    if (!c.stop.empty()) {
      EXPECT_EQ(outcome.messages, (c.exports ? std::vector<String>{c.stop, c.stop} : std::vector<String>{c.stop}));
      EXPECT_TRUE(outcome.printed.empty());
      EXPECT_EQ(outcome.rowsAfterExport, 0u);
      EXPECT_FALSE(outcome.written);
      continue;
    }
    EXPECT_EQ(outcome.messages, std::vector<String>{});
    EXPECT_EQ(outcome.printed, std::vector<String>{"ppReport1"});
    EXPECT_EQ(outcome.debit, outcome.credit);
    EXPECT_TRUE(outcome.written);
    if (!outcome.written) continue;
    const FileTotals file = ReadJournalFile(outcome.bytes);
    EXPECT_EQ(file.debit, outcome.debit / 100);
    EXPECT_EQ(file.credit, outcome.credit / 100);
    if (c.total >= 0) {
      EXPECT_EQ(file.debit, c.total);
    }
    for (const std::string& line : c.lines)
      EXPECT_NE(std::find(file.lines.begin(), file.lines.end(), line), file.lines.end()) << line;
  }
}

// Each account's debits and credits in cents, from the lines of the plain layout.
std::map<std::string, std::pair<long long, long long>> AccountSides(const FileTotals& file) {
  std::map<std::string, std::pair<long long, long long>> sides;
  for (const std::string& line : file.lines) {
    if (line.size() < 38) continue;
    auto& [debit, credit] = sides[line.substr(3, 4)];
    debit += moneytest::CentsOf(line.substr(18, 10));
    credit += moneytest::CentsOf(line.substr(28, 10));
  }
  return sides;
}

struct SidesCase {
  const char* name;
  std::map<std::string, std::string> tables;
  long long total;  // each side, in cents; < 0: one of each detail mode's own (see `totals`)
  // Accounts with their debits and credits, in cents, the same in every detail mode.
  std::map<std::string, std::pair<long long, long long>> accounts;
  std::map<std::string, long long> totals = {};  // by detail mode, where the total differs
  // Accounts whose debits less credits, in cents, are the same in every mode where a deduction
  // nets on its debit line in one mode and is a credit row in another.
  std::map<std::string, long long> nets = {};
};

// The sample's GLPARA rows with KESTREL's posting detail `detail`.
std::string KestrelDetail(const std::string& detail) {
  return SampleTable("GLPARA", {{"KESTREL,3,DETAIL,Posting detail,NO", "KESTREL,3,DETAIL,Posting detail," + detail}});
}

// SGPS010's August with an item ADVANCE of `amount` on the staff loans' line, his nett pay in
// cash `nett`, and `allowance` added to ALLOWNCE.
std::map<std::string, std::string> AdvanceOfSGPS010(const std::string& amount, const std::string& nett,
                                                    const std::string& allowance) {
  return {{"ALLOWNCE", SampleTable("ALLOWNCE", {}, allowance)},
          {"P_DTRXAW", SampleTable("P_DTRXAW", {}, "SGPS010,200608,M,ADVANCE," + amount + "\n")},
          {"GLBODY", SampleTable("GLBODY", {}, "C,06,ADVANCE\n")},
          {"P_HTRX", SampleTable("P_HTRX", {{"200608,SGPS010,M,31,1850.00,0,175.50,-292.50,0,2.00,0,1950.00,468.00,1607.50",
                                             "200608,SGPS010,M,31,1850.00,0,175.50,-292.50,0,2.00,0,1950.00,468.00," + nett}})}};
}

// A refund or a reversal is on the side the item's usual sign gives it, by one rule in every
// detail mode (by line, by pay item, detailed): each case's accounts worked out by hand.
TEST_F(JournalMoney, EveryAmountIsOnItsSideInEveryDetailMode) {
  // The sample's August through KESTREL: CPF payable 4,165.73, SDF 8.00, nett pay by bank
  // 6,242.20, in cash 1,607.50, by cheque 2,720.00, staff loans 50.00, CDAC 2.00: 14,795.43.
  const std::string allowances = SampleTable("ALLOWNCE", {}, "UNION,2006,Union dues,T,,N,D,F,F,F,F,F,F\n");
  const std::vector<SidesCase> cases{
      // UNION, a deduction without GL identifier, on the staff loans' line: SGPS001's 10.00
      // withheld is a credit, SGPS010's 10.00 paid back a debit, nett pays as they were: 2300
      // takes 50.00 + 10.00 in credits and 10.00 in debits; 14,805.43 a side.
      {"deduction without identifier refunded",
       {{"ALLOWNCE", allowances},
        {"P_DTRXAW", SampleTable("P_DTRXAW", {}, "SGPS001,200608,M,UNION,-10.00\nSGPS010,200608,M,UNION,10.00\n")},
        {"GLBODY", SampleTable("GLBODY", {}, "C,06,UNION\n")}},
       1480543,
       {{"2300", {1000, 6000}}}},
      // The community fund on the allowances' debit line, with "-" as its identifier: SGPS002's
      // CDAC of 2.00 withheld lowers 6120's 400.00 of transport by 2.00, on the line or as a
      // credit of its own: 2310 has none. By line, merged or detailed, 14,793.43 a side; by
      // item 14,795.43 (6120's credit of 2.00 beside its debits).
      {"community fund on a debit line",
       {{"ALLOWNCE", SampleTable("ALLOWNCE", {{"CDAC,2006,Community fund,T,,N,D", "CDAC,2006,Community fund,T,-,N,D"}})},
        {"GLBODY", SampleTable("GLBODY", {{"C,07,CDAC", "D,03,CDAC"}})}},
       -1,
       {{"2310", {0, 0}}},
       {{"NO", 1479343}, {"PAYITEM", 1479543}, {"DETAILED", 1479343}},
       {{"6120", 39800}}},
      // The same fund paid back (2.00, nett pay 1,926.20): a debit of 6120 in every mode,
      // 402.00; credits 14,795.43 - 2.00 + 4.00 of nett pay: 14,797.43 a side.
      {"community fund refund on a debit line",
       [] {
         auto tables = moneytest::CommunityFundRefunded();
         tables["ALLOWNCE"] =
             SampleTable("ALLOWNCE", {{"CDAC,2006,Community fund,T,,N,D", "CDAC,2006,Community fund,T,-,N,D"}});
         tables["GLBODY"] = SampleTable("GLBODY", {{"C,07,CDAC", "D,03,CDAC"}});
         return tables;
       }(),
       1479743,
       {{"2310", {0, 0}}, {"6120", {40200, 0}}}},
      // NOPAY, a "-" item on the basic pay's line: SGPS001's 100.00 of no-pay leave lowers his
      // basic pay, SGPS020's 30.00 withheld in an earlier month is paid back, a debit; their
      // nett pays 3,420.00 and 2,750.00. 6100, their category's basic pay account: 4,200.00 +
      // 3,300.00 - 100.00 + 30.00 = 7,430.00 net; 14,795.43 - 70.00 a side by line; by item
      // 6100's credit of 100.00 stands beside its debits, 14,725.43 + 100.00.
      {"deduction refunded on a debit line",
       {{"ALLOWNCE", SampleTable("ALLOWNCE", {}, "NOPAY,2006,No-pay leave,T,-,N,D,F,F,F,F,F,F\n")},
        {"P_DTRXAW", SampleTable("P_DTRXAW", {}, "SGPS001,200608,M,NOPAY,-100.00\nSGPS020,200608,M,NOPAY,30.00\n")},
        {"GLBODY", SampleTable("GLBODY", {}, "D,01,NOPAY\n")},
        {"P_HTRX", SampleTable("P_HTRX", {{"200608,SGPS001,M,31,4200.00,0,572.00,-880.00,0,2.00,0,4400.00,1452.00,3520.00",
                                           "200608,SGPS001,M,31,4200.00,0,572.00,-880.00,0,2.00,0,4400.00,1452.00,3420.00"},
                                          {"200608,SGPS020,M,31,3300.00,0,442.00,-680.00,0,2.45,0,3400.00,1122.00,2720.00",
                                           "200608,SGPS020,M,31,3300.00,0,442.00,-680.00,0,2.45,0,3400.00,1122.00,2750.00"}})}},
       -1,
       {{"2200", {0, 614220}}, {"2220", {0, 275000}}},
       {{"NO", 1472543}, {"PAYITEM", 1482543}, {"DETAILED", 1472543}},
       {{"6100", 743000}}},
      // The employee's CPF routed by GLTYPE to 2105 in CC900, the CPF line naming both shares,
      // SGPS010's employee CPF paid back (292.50; nett pay 2,192.50): withheld, SGPS001's 880.00
      // and 200.00, SGPS002's 481.05 and SGPS020's 680.00 are credits of 2105; SGPS010's refund
      // is its debit, as on the line. 14,795.43 + 292.50 a side.
      {"employee CPF refund routed by GLTYPE",
       {{"GLTYPE", "ALLOW_DED_CODE,COST_CENTRE_CODE,USE_COSTCENTRE,GLCODE,BREAKITEM\nCPFEMPEE,,CC900,2105,F\n"},
        {"GLCODE", SampleTable("GLCODE", {}, "2105,Employee CPF,B,71,N\n")},
        {"GLBODY", SampleTable("GLBODY", {{"C,01,TOTAL_CPF", "C,01,CPFEMPEE"}}, "C,01,CPFEMPER\n")},
        {"P_HTRX", SampleTable("P_HTRX", {{"200608,SGPS010,M,31,1850.00,0,175.50,-292.50,0,2.00,0,1950.00,468.00,1607.50",
                                           "200608,SGPS010,M,31,1850.00,0,175.50,292.50,0,2.00,0,1950.00,-117.00,2192.50"}})}},
       1508793,
       {{"2105", {29250, 224105}}}},
      // LOAN with its row of 2005 and none of 2006: SGPS010's 50.00 withheld is still a credit
      // of the staff loans' line, 2300 C 50.00; 14,795.43 a side.
      {"deduction without a row of the year",
       {{"ALLOWNCE", SampleTable("ALLOWNCE", {{"LOAN,2006,Staff loan repayment", ""}})}},
       1479543,
       {{"2300", {0, 5000}}}},
      // ADVANCE, withheld from SGPS010 (-100.00, nett pay in cash 1,607.50 - 100.00), with no
      // row at all, or a row with neither identifier nor pay code: a credit of the staff
      // loans' line beside his loan, 2300 C 50.00 + 100.00; debits as they were, credits
      // 14,795.43 + 100.00 - 100.00: 14,795.43 a side.
      {"deduction without a row",
       AdvanceOfSGPS010("-100.00", "1507.50", ""),
       1479543,
       {{"2300", {0, 15000}}}},
      {"deduction whose row says neither identifier nor pay code",
       AdvanceOfSGPS010("-100.00", "1507.50", "ADVANCE,2006,Salary advance,T,,N,,F,F,F,F,F,F\n"),
       1479543,
       {{"2300", {0, 15000}}}},
      // The same item paid back to him (100.00, nett pay 1,707.50) is a debit of 2300, 100.00:
      // 14,795.43 + 100.00 a side.
      {"refund of a deduction without a row",
       AdvanceOfSGPS010("100.00", "1707.50", ""),
       1489543,
       {{"2300", {10000, 5000}}}},
  };
  for (const SidesCase& c : cases) {
    for (const char* detail : {"NO", "PAYITEM", "DETAILED"}) {
      SCOPED_TRACE(std::string(c.name) + ", detail " + detail);
      std::map<std::string, std::string> tables = c.tables;
      tables["GLPARA"] = KestrelDetail(detail);
      const std::string name = std::string(c.name) + "-" + detail;
      const std::string folder = folders->WithTables(name, tables);
      TStartupSetUp run = kAugust;
      run.CompanyCode = "KESTREL";
      const MoneyRun outcome = PreviewAndExport(folder, run, out + "/" + name + ".txt", {});
      ASSERT_TRUE(outcome.dialogShown);
      EXPECT_EQ(outcome.messages, std::vector<String>{});
      ASSERT_TRUE(outcome.written);
      const FileTotals file = ReadJournalFile(outcome.bytes);
      const long long total = c.total >= 0 ? c.total : c.totals.at(detail);
      EXPECT_EQ(outcome.debit, total * 100);
      EXPECT_EQ(outcome.credit, total * 100);
      EXPECT_EQ(file.debit, total);
      EXPECT_EQ(file.credit, total);
      const auto sides = AccountSides(file);
      for (const auto& [account, expected] : c.accounts) {
        const auto found = sides.find(account);
        const std::pair<long long, long long> none{0, 0};
        EXPECT_EQ((found == sides.end() ? none : found->second), expected) << account;
      }
      for (const auto& [account, net] : c.nets) {
        const auto found = sides.find(account);
        ASSERT_NE(found, sides.end()) << account;
        EXPECT_EQ(found->second.first - found->second.second, net) << account;
      }
    }
  }
}

// SGPS010's cost centres 33.33 / 33.33 / 33.34 % and a fourth of 0 % that sorts last: the
// fourth takes nothing, and the cent the rounded shares leave goes to CC300 (his loan's 50.00:
// 16.67 + 16.67 + 16.66). GLCOST is the sample's, cent for cent, in line mode (KESTREL,
// 14,795.43 a side) and in GL file mode (HALDEN, 17,380.98 a side).
TEST_F(JournalMoney, ACostCentreOfNoShareTakesNothing) {
  const std::map<std::string, std::string> tables{
      {"COSTCTR", SampleTable("COSTCTR", {}, "SGPS010,200608,CC400,0,OPS\n")}};
  const std::pair<const char*, long long> cases[] = {{"KESTREL", 1479543}, {"HALDEN", 1738098}};
  for (const auto& [company, total] : cases) {
    SCOPED_TRACE(company);
    TStartupSetUp run = kAugust;
    run.CompanyCode = company;
    const MoneyRun sample = PreviewAndExport(folders->Sample(), run, out + "/" + company + "-sample.txt", {});
    const MoneyRun outcome = PreviewAndExport(folders->WithTables("share of none", tables), run,
                                              out + "/" + company + ".txt", {});
    ASSERT_TRUE(outcome.dialogShown);
    EXPECT_EQ(outcome.messages, std::vector<String>{});
    EXPECT_EQ(outcome.debit, total * 100);
    EXPECT_EQ(outcome.credit, total * 100);
    EXPECT_FALSE(outcome.costRowsAfter.empty());
    EXPECT_EQ(outcome.costRowsAfter, sample.costRowsAfter);
  }
}

}  // namespace
