// Helpers of the journal's money tests: one session of the "Export Journal" dialog that clicks
// Preview, then Export into a file, on a copy of the sample company; and the sample's plain
// layout ("JNL", account, description, debit and credit amount) read back in cents.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "adsdb/AdsQuery.h"
#include "adsdb/AdsTable.h"
#include "app/base/DataModule1.h"
#include "app/base/PayrollSettings.h"
#include "app/journal/FormViewer.h"
#include "app/journal/QRJNDia.h"
#include "app/start/StartupSetUp.h"
#include "app/tests/GLExportSupport.h"
#include "app/tests/GLPostingSupport.h"
#include "app/tests/JournalDialogSupport.h"
#include "app/tests/SampleFolders.h"
#include "app/workbooks/FormGLexcel2.h"
#include "platform/gui/Application.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/TestKit.h"
#include "platform/data/Fields.h"
#include "platform/runtime/FloatFormat.h"
#include "platform/runtime/FormatSettings.h"

namespace moneytest {

// One dialog session: Preview, then Export into `target`.
struct MoneyRun {
  bool dialogShown = false;
  std::vector<String> messages;
  std::vector<String> printed;  // the reports whose preview was shown
  Int64 debit = -1, credit = -1;  // the dialog's totals after Preview, in 1/10000 units
  // The rows the journal's preview printed, by side, in 1/10000 units.
  Int64 printedDebit = 0, printedCredit = 0;
  bool workbookOffered = false;  // the "Export Program" form was shown
  std::size_t rowsAfterExport = 0;  // GLCOST's rows after the last click
  std::vector<std::string> costRowsAfter;  // and each of them as CostRows gives it
  bool written = false;
  std::string bytes;
};

// Every row of GLCOST as "side,cost centre,account,employee code,amount,description,user", in
// order; the amount with its two decimals.
inline std::vector<std::string> CostRows() {
  TAdsTable cost(nullptr);
  cost.SetAdsConnection(DataModule1->AdsConnection1);
  cost.SetTableName("GLCOST");
  cost.Open();
  std::vector<std::string> rows;
  for (cost.First(); !cost.Eof(); cost.Next()) {
    std::string row;
    for (const char* name : {"DEBIT_CREDIT", "COST_CENTRE", "GLCODE", "EMPCODE", "AMOUNT", "GLDESC", "USERID"}) {
      TField* field = cost.FieldByName(name);
      row += (row.empty() ? "" : ",") +
             (std::string(name) == "AMOUNT" ? FormatCurr("0.00", field->AsCurrency()) : field->AsString());
    }
    rows.push_back(row);
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

// The dialog's session carries `user`. The "Export Program" form is closed unused.
inline MoneyRun PreviewAndExport(const std::string& folder, const TStartupSetUp& run, const std::string& target,
                                 const std::function<void(TQRJNDia&)>& prepare, const String& user = "MASTER",
                                 bool exports = true) {
  MoneyRun outcome;
  TModalResponderScope responder([&](TModalRequest& r) {
    if (r.Kind == mkMessage) {
      outcome.messages.push_back(r.Text);
      return;
    }
    if (r.Kind == mkFileSave) {
      r.Result = mrOk;
      r.Value = target;
      return;
    }
    if (r.Kind != mkForm) return;
    auto* form = dynamic_cast<TCustomForm*>(r.Subject);
    if (!form) return;
    if (form == QRJNDia) {
      outcome.dialogShown = true;
      if (prepare) prepare(*QRJNDia);
      TestKit::Click(QRJNDia->BitBtn2);
      outcome.debit = QRJNDia->DebitTotal;
      outcome.credit = QRJNDia->CreditTotal;
      if (exports) TestKit::Click(QRJNDia->BitBtn3);
      outcome.rowsAfterExport = journaltest::FieldValues("GLCOST", "AMOUNT").size();
      outcome.costRowsAfter = CostRows();
    } else if (form == FormGLexcel2) {
      outcome.workbookOffered = true;
    } else if (form != FormViewer && form->Owner()) {
      outcome.printed.push_back(form->Owner()->Name());
      TAdsQuery* rows = QRJNDia->wwQueryGL;
      if (rows->Active())
        for (rows->First(); !rows->Eof(); rows->Next())
          (rows->FieldByName("DEBIT_CREDIT")->AsString() == "D" ? outcome.printedDebit : outcome.printedCredit) +=
              rows->FieldByName("AMOUNT")->AsCurrency().Units();
    }
    form->SetModalResult(mrOk);
  });
  TPayrollSession formSession;
  RunWithSetUp(formSession, folder, run, [&] {
    formSession.UserCode = user;
    DataModule1->Session.UserCode = user;
    ShowQRJNDia(formSession);
  });
  TestKit::ProcessMessages();
  outcome.written = std::filesystem::exists(target);
  if (outcome.written) outcome.bytes = exporttest::ReadBytes(target);
  return outcome;
}

// "0000342.50" or "342.50    " in cents; an empty column is 0.
inline long long CentsOf(const std::string& column) {
  long long cents = 0;
  for (char c : column)
    if (c >= '0' && c <= '9') cents = cents * 10 + (c - '0');
  return cents;
}

struct FileTotals {
  long long debit = 0, credit = 0;
  std::vector<std::string> lines;
};

// The plain layout: "JNL" (1-3), account (4-8), description (9-18), debit (19-28), credit
// (29-38), each line ended by CR LF.
inline FileTotals ReadJournalFile(const std::string& bytes) {
  FileTotals totals;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t end = bytes.find("\r\n", at);
    const std::string line = bytes.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? bytes.size() : end + 2;
    totals.lines.push_back(line);
    if (line.size() < 38) continue;
    totals.debit += CentsOf(line.substr(18, 10));
    totals.credit += CentsOf(line.substr(28, 10));
  }
  return totals;
}

// Copies of the sample company for the suite, and a scratch folder for each test's files.
class MoneySuite : public SampleFoldersSuite {
 protected:
  void SetUp() override {
    std::remove(PayrollSettingsFileName().c_str());
    char pattern[] = "/tmp/journal-money-XXXXXX";
    out = mkdtemp(pattern);
  }
  void TearDown() override { std::filesystem::remove_all(out); }

  FormatSettingsScope formats;
  std::string out;
};

// SGPS002's CDAC of August paid back, 2.00 instead of -2.00, and so in his nett pay: 1,926.20.
inline std::map<std::string, std::string> CommunityFundRefunded() {
  using postingtest::SampleTable;
  return {{"P_DTRXAW", SampleTable("P_DTRXAW", {{"SGPS002,200608,M,CDAC,-2.00", "SGPS002,200608,M,CDAC,2.00"}})},
          {"P_HTRX", SampleTable("P_HTRX", {{"200608,SGPS002,M,31,2100.00,0,312.68,-481.05,0,2.00,155.25,2405.25,793.73,"
                                             "1922.20,2405.25,150.00,-2.00",
                                             "200608,SGPS002,M,31,2100.00,0,312.68,-481.05,0,2.00,155.25,2405.25,793.73,"
                                             "1926.20,2405.25,150.00,2.00"}})}};
}

constexpr TStartupSetUp kAugust{200608, 2006, 8, ""};
constexpr TStartupSetUp kSeptember{200609, 2006, 9, ""};

}  // namespace moneytest
