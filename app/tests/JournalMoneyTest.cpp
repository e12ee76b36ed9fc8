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
#include "app/FormViewer.h"
#include "app/PayrollSettings.h"
#include "app/QRJNDia.h"
#include "app/StartupRun.h"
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

// The sample's pay rows with the leave encashment's column, SGPS001's August row holding 100.00.
std::string PayRowsWithEncashment() {
  std::string withEncashment;
  std::istringstream lines(SampleTable("P_HTRX", {}));
  for (std::string line; std::getline(lines, line);)
    withEncashment += line + (withEncashment.empty()                             ? ",ANLV_BAL"
                              : line.rfind("200608,SGPS001,M,", 0) == 0 ? ",100.00"
                                                                        : ",0") +
                      "\n";
  return withEncashment;
}

class JournalMoney : public MoneySuite {};

struct Case {
  const char* name;
  const char* company;
  TStartupRun period;
  std::map<std::string, std::string> tables;  // empty: the sample as it is
  String stop;                                 // the message both clicks stop with, or empty
  long long total = 0;                          // each side, in cents, of the dialog and the file
  std::vector<std::string> lines = {};          // lines the file holds
  std::function<void(TQRJNDia&)> prepare = {};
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = c.tables.empty() ? folders->Sample() : folders->WithTables(c.name, c.tables);
    TStartupRun run = c.period;
    run.CompanyCode = c.company;
    const std::string target = out + "/" + c.name + ".txt";
    const MoneyRun outcome = PreviewAndExport(folder, run, target, c.prepare);
    ASSERT_TRUE(outcome.dialogShown);
    if (!c.stop.empty()) {
      EXPECT_EQ(outcome.messages, (std::vector<String>{c.stop, c.stop}));
      EXPECT_TRUE(outcome.printed.empty());
      EXPECT_EQ(outcome.rowsAfterExport, 0u);
      EXPECT_FALSE(outcome.written);
      continue;
    }
    EXPECT_EQ(outcome.messages, std::vector<String>{});
    EXPECT_EQ(outcome.printed, std::vector<String>{"ppReport1"});
    EXPECT_EQ(outcome.debit, outcome.credit);
    ASSERT_TRUE(outcome.written);
    const FileTotals file = ReadJournalFile(outcome.bytes);
    EXPECT_EQ(file.debit, outcome.debit / 100);
    EXPECT_EQ(file.credit, outcome.credit / 100);
    if (c.total >= 0) EXPECT_EQ(file.debit, c.total);
    for (const std::string& line : c.lines)
      EXPECT_NE(std::find(file.lines.begin(), file.lines.end(), line), file.lines.end()) << line;
  }
}

}  // namespace
