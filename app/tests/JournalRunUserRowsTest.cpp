// Every output of the journal reads only its run user's rows of a GLCOST that users share: the
// dialog's totals and balance check, the journal's preview, the template journal, the error
// report, the trial check and the outside GL table. CLERK's rows are in the table first (other
// amounts, and neither balanced nor by MASTER's employees); then MASTER runs BRAXEL's week 1 from
// a start-up form whose session is CLERK's, the button giving the run its own user as the
// program's does. Each output's figures are MASTER's, worked out by hand; CLERK's rows stay as
// they were.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "adsdb/AdsTable.h"
#include "app/base/DataModule1.h"
#include "app/journal/QRJNDia.h"
#include "app/start/StartupSetUp.h"
#include "app/tests/GLPostingSupport.h"
#include "app/tests/JournalDialogSupport.h"
#include "app/tests/JournalMoneySupport.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/gui/Application.h"
#include "platform/gui/Button.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/TestKit.h"
#include "platform/runtime/FloatFormat.h"
#include "report/engine/DBPipeline.h"
#include "report/engine/Report.h"

namespace {

using postingtest::SampleTable;

// CLERK's rows, left by runs of CLERK's: a debit of SGPS050's, a credit of the bank and an error
// row of an item UNIFX.
const char* const kClerkRows =
    "DEBIT_CREDIT,COST_CENTRE,GLCODE,EMPCODE,AMOUNT,GLDESC,DEBIT,CREDIT,USERID\n"
    "D,CC200,6100,SGPS050,1500.00,Salaries,1500.00,0,CLERK\n"
    "C,,2200,,920.00,Bank,0,920.00,CLERK\n"
    "X,X,UNIFX,UNIFX,20.00,,0,0,CLERK\n";
// As the table shows them (moneytest::CostRows).
const std::vector<std::string> kClerkRowsAsShown{"C,,2200,,920.00,Bank,CLERK",
                                                 "D,CC200,6100,SGPS050,1500.00,Salaries,CLERK",
                                                 "X,X,UNIFX,UNIFX,20.00,,CLERK"};

// What an output shows of its rows: the sum of each side ("D 11537.93"; the outside table's
// TYPE is its side), each error row apart ("X XTRA 12.00"), or each name a listing holds.
std::vector<std::string> Figures(TDataSet& rows) {
  TField* side = rows.FindField("DEBIT_CREDIT");
  if (!side) side = rows.FindField("TYPE");
  std::vector<std::string> figures;
  std::map<std::string, Currency> sums;
  for (rows.First(); !rows.Eof(); rows.Next()) {
    if (!side) {
      figures.push_back(rows.FieldByName("Name")->AsString());
      continue;
    }
    const std::string sideText = side->AsString();
    const Currency amount = rows.FieldByName("AMOUNT")->AsCurrency();
    if (sideText == "X")
      figures.push_back("X " + rows.FieldByName("GLCODE")->AsString() + " " + FormatCurr("0.00", amount));
    else
      sums[sideText] += amount;
  }
  for (const auto& [sideText, sum] : sums) figures.push_back(sideText + " " + FormatCurr("0.00", sum));
  return figures;
}

// The rows behind a report: its pipeline's dataset.
TDataSet* ReportRows(TppReport& report) {
  auto* pipeline = dynamic_cast<TppDBPipeline*>(report.DataPipeline());
  return pipeline && pipeline->DataSource() ? pipeline->DataSource()->DataSet() : nullptr;
}

struct Seen {
  bool dialogShown = false;
  std::vector<String> messages;
  std::vector<String> previews;    // the reports whose preview was shown
  std::vector<std::string> shown;  // the output's figures
  Int64 debit = -1, credit = -1;   // the dialog's totals, 1/10000 units
  std::vector<std::string> clerkRowsAfter;
};

struct OutputCase {
  const char* output;
  std::map<std::string, std::string> tables;  // beside GLCOST's kClerkRows
  std::function<void(TQRJNDia&)> prepare;     // after week 1 is chosen
  bool exports;                               // Export, else Preview
  const char* table;                          // the output is this table's rows, else the report's
  std::vector<String> messages;
  std::vector<String> previews;
  std::vector<std::string> shown;
  long long total;  // each side of the dialog's totals, in cents; -1 where the click takes none
};

// The start-up form's session is CLERK's, and so the data module's; its button gives the run
// MASTER, as the program's Export Journal button gives it its user.
Seen RunAsMaster(const std::string& folder, const OutputCase& c) {
  Seen seen;
  TModalResponderScope responder([&](TModalRequest& r) {
    if (r.Kind == mkMessage) {
      seen.messages.push_back(r.Text);
      return;
    }
    auto* form = dynamic_cast<TCustomForm*>(r.Subject);
    if (r.Kind != mkForm || !form) return;
    if (form == QRJNDia) {
      seen.dialogShown = true;
      QRJNDia->RadioGroup1->SetItemIndex(0);
      if (c.prepare) c.prepare(*QRJNDia);
      TestKit::Click(c.exports ? QRJNDia->BitBtn3 : QRJNDia->BitBtn2);
      seen.debit = QRJNDia->DebitTotal;
      seen.credit = QRJNDia->CreditTotal;
      if (c.table) {
        TAdsTable table(nullptr);
        table.SetAdsConnection(DataModule1->AdsConnection1);
        table.SetTableName(c.table);
        table.Open();
        seen.shown = Figures(table);
      }
      for (const std::string& row : moneytest::CostRows())
        if (row.ends_with(",CLERK")) seen.clerkRowsAfter.push_back(row);
    } else if (auto* report = dynamic_cast<TppReport*>(form->Owner())) {
      seen.previews.push_back(report->Name());
      if (TDataSet* rows = ReportRows(*report)) seen.shown = Figures(*rows);
    }
    form->SetModalResult(mrOk);
  });
  TPayrollSession formSession;
  TStartupSetUp run = moneytest::kAugust;
  run.CompanyCode = "BRAXEL";
  RunWithSetUp(formSession, folder, run, [&] {
    formSession.UserCode = "CLERK";
    DataModule1->Session.UserCode = "CLERK";
    ShowQRJNDia(formSession, [](TQRJNDia& d) { d.Run.Session.UserCode = "MASTER"; });
  });
  TestKit::ProcessMessages();
  return seen;
}

class JournalRunUserRows : public moneytest::MoneySuite {};

TEST_F(JournalRunUserRows, EveryOutputOfASharedTableShowsTheRunUsersRows) {
  // MASTER's week 1: SGPS001, SGPS002 and SGPS020, gross 4,400.00 + 2,405.25 + 3,400.00,
  // employer CPF 572.00 + 312.68 + 442.00, SDF 6.45 cut to 6.00: 11,537.93 a side.
  const std::vector<std::string> masterWeek{"C 11537.93", "D 11537.93"};
  constexpr long long kMasterWeek = 1153793;
  const std::string layoutFile = out + "/journal.rtm";
  std::ofstream(layoutFile) << journaltest::kTemplateJournalLayout;
  const std::vector<OutputCase> cases{
      {"journal preview", {}, {}, false, nullptr, {}, {"ppReport1"}, masterWeek, kMasterWeek},
      {"template journal",
       {{"GLPARA", SampleTable("GLPARA", {}, "BRAXEL,6,FILE,Journal layout," + layoutFile + ",\n")}},
       {}, false, nullptr, {}, {"ppReportJournal"}, masterWeek, kMasterWeek},
      // SGPS002 paid an item XTRA of 12.00 that no GL line holds: MASTER's error row alone.
      {"error report",
       {{"P_DTRXAW", SampleTable("P_DTRXAW", {}, "SGPS002,200608,M,XTRA,12.00\n")}},
       {}, false, nullptr, {}, {"ppReport2"}, {"X XTRA 12.00"}, -1},
      // MASTER's employees balance: the listing names none (CLERK's SGPS050 would be listed).
      {"trial check", {}, [](TQRJNDia& d) { d.CheckBoxTrial->SetChecked(true); }, false, nullptr, {},
       {"ppReportCheck"}, {}, -1},
      {"outside GL table",
       {{"GLPARA", SampleTable("GLPARA", {{"BRAXEL,1,ID,Export layout code,BRAXEL", "BRAXEL,1,ID,Export layout code,TRADE"}},
                               "BRAXEL,6,PATH,Outside GL table,GLTRADE,\n")}},
       {}, true, "GLTRADE", {" - EXPORT GL FILE COMPLETED - "}, {}, masterWeek, kMasterWeek},
  };
  for (const OutputCase& c : cases) {
    SCOPED_TRACE(c.output);
    std::map<std::string, std::string> tables = c.tables;
    tables["GLCOST"] = kClerkRows;
    const Seen seen = RunAsMaster(folders->WithTables(std::string("run user ") + c.output, tables), c);
    ASSERT_TRUE(seen.dialogShown);
    EXPECT_EQ(seen.messages, c.messages);
    EXPECT_EQ(seen.previews, c.previews);
    EXPECT_EQ(seen.shown, c.shown);
    if (c.total >= 0) {
      EXPECT_EQ(seen.debit, c.total * 100);
      EXPECT_EQ(seen.credit, c.total * 100);
    }
    EXPECT_EQ(seen.clerkRowsAfter, kClerkRowsAsShown);
  }
}

}  // namespace
