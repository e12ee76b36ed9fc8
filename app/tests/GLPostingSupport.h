// The posting run as the journal dialog's Preview drives it, on sample company folders, and its
// GLCOST rows as the posting tests compare them.
#pragma once

#include "app/posting/DataGL1.h"
#include "app/tests/DataGL1Probe.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <tuple>
#include "adsdb/AdsQuery.h"
#include "app/base/DataModule1.h"
#include "app/base/FormMsg.h"
#include "app/base/PayrollSettings.h"
#include "app/journal/QRJNDia.h"
#include "app/start/StartupSetUp.h"
#include "app/tests/SampleFolders.h"
#include "platform/gui/Application.h"
#include "platform/gui/Button.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/TestKit.h"
#include "platform/runtime/FormatSettings.h"

namespace postingtest {

// One GLCOST row as the tests compare it; money in cents.
struct GLRow {
  String side, costCentre, account, empCode;
  long long cents = 0;
  String description, char1;
  long long debit = 0, credit = 0;
  friend bool operator==(const GLRow&, const GLRow&) = default;
  friend bool operator<(const GLRow& a, const GLRow& b) {
    return std::tie(a.side, a.account, a.costCentre, a.char1, a.empCode, a.cents) <
           std::tie(b.side, b.account, b.costCentre, b.char1, b.empCode, b.cents);
  }
};

inline std::ostream& operator<<(std::ostream& out, const GLRow& r) {
  return out << "{" << r.side << "," << r.costCentre << "," << r.account << "," << r.empCode << "," << r.cents << ","
             << r.description << "," << r.char1 << ",D" << r.debit << ",C" << r.credit << "}";
}

inline long long Cents(Currency value) { return value.Units() / 100; }

struct Outcome {
  std::vector<GLRow> rows;  // sorted
  Integer tag = 0;
  std::vector<String> messages;
  String error;  // the message the run stopped with
};

// What the dialog's Preview does around the run: the dialog made on the run's set-up for the
// company code, its fields filled as for the journal, the GL module made on the dialog's run
// value, run and freed. `prepare` changes the dialog before the module is made;
// `beforeRun` and `afterRun` run around ComputeGLCost while the module exists.
inline Outcome RunPosting(const std::string& folder, const char* company, const std::function<void(TQRJNDia&)>& prepare = {},
                   const std::function<void()>& beforeRun = {}, const std::function<void()>& afterRun = {},
                   Integer answer = mrYes) {
  Outcome outcome;
  TModalResponderScope responder([&](TModalRequest& r) {
    if (r.Kind == mkMessage) outcome.messages.push_back(r.Text);
    r.Result = answer;
  });
  TPayrollSession formSession;
  RunWithSetUp(formSession, folder, TStartupSetUp{200608, 2006, 8, company}, [&] {
    std::unique_ptr<TQRJNDia> dialog(NewQRJNDia());
    QRJNDia = dialog.get();
    dialog->Run.Session = formSession;
    dialog->Run.Session.UserCode = "MASTER";
    dialog->Run.Period = "200608";
    dialog->Run.LayoutCode = "PLAIN";
    if (prepare) prepare(*dialog);
    DataGL1 = NewDataGL1(dialog->JournalRun());
    std::unique_ptr<TDataGL1> module(DataGL1);
    try {
      if (beforeRun) beforeRun();
      DataGL1->ComputeGLCost();
    } catch (const Exception& e) {
      outcome.error = e.Message();
    }
    if (afterRun) afterRun();
    outcome.tag = DataGL1->ErrorRowsWritten() ? 1 : 0;
    TAdsQuery* cost = TDataGL1Probe::JournalRows(*DataGL1);
    cost->SetIndexFieldNames("");
    for (cost->First(); !cost->Eof(); cost->Next()) {
      auto money = [cost](const char* name) {
        TField* field = cost->FindField(name);
        return field ? Cents(field->AsCurrency()) : 0;
      };
      GLRow row{cost->FieldByName("DEBIT_CREDIT")->AsString(), cost->FieldByName("COST_CENTRE")->AsString(),
                cost->FieldByName("GLCODE")->AsString(),       cost->FieldByName("EMPCODE")->AsString(),
                money("AMOUNT"),                                 cost->FieldByName("GLDESC")->AsString(),
                cost->FieldByName("CHAR1")->AsString(),          money("DEBIT"),
                money("CREDIT")};
      outcome.rows.push_back(row);
    }
  });
  TestKit::ProcessMessages();
  std::sort(outcome.rows.begin(), outcome.rows.end());
  return outcome;
}

class GLPosting : public SampleFoldersSuite {
 protected:
  void SetUp() override { std::remove(PayrollSettingsFileName().c_str()); }

  FormatSettingsScope formats;
};

// The sample's GLCODE rows (CSV, header included) with one account's type changed.
inline std::string SampleAccountsWithType(const std::string& account, const std::string& type) {
  std::ifstream in(std::string(KOVAR_SAMPLE_SOURCE) + "/data/GLCODE.csv");
  std::string accounts((std::istreambuf_iterator<char>(in)), {});
  const std::size_t row = accounts.find("\n" + account + ",");
  EXPECT_NE(row, std::string::npos) << account;
  if (row == std::string::npos) return accounts;
  const std::size_t typeAt = accounts.find(',', accounts.find(',', row) + 1) + 1;
  accounts.replace(typeAt, accounts.find(',', typeAt) - typeAt, type);
  return accounts;
}

inline GLRow Debit(const char* cc, const char* account, long long cents, const char* description, const char* char1 = "") {
  return GLRow{"D", cc, account, "", cents, description, char1, cents, 0};
}
inline GLRow Credit(const char* cc, const char* account, long long cents, const char* description) {
  return GLRow{"C", cc, account, "", cents, description, "", 0, cents};
}

// A sample table's CSV text with lines replaced and lines added at the end. Each `from` must
// be there, as a whole line or as its leading fields: the fields after them stay, so that
// columns added to a table later keep their values in every edit made before. An empty `to`
// removes the line. An added line with fewer fields than the header (the sample's texts hold
// no quoted commas) gets empty ones for the rest.
inline std::string SampleTable(const std::string& table,
                               const std::vector<std::pair<std::string, std::string>>& replaced,
                               const std::string& added = "") {
  std::ifstream in(std::string(KOVAR_SAMPLE_SOURCE) + "/data/" + table + ".csv");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  for (const auto& [from, to] : replaced) {
    std::size_t at = std::string::npos;
    for (std::size_t line = 0; line < text.size();) {
      const char after = line + from.size() < text.size() ? text[line + from.size()] : '\n';
      if (text.compare(line, from.size(), from) == 0 && (after == '\n' || after == ',')) {
        at = line;
        break;
      }
      const std::size_t next = text.find('\n', line);
      if (next == std::string::npos) break;
      line = next + 1;
    }
    EXPECT_NE(at, std::string::npos) << table << ": " << from;
    if (at == std::string::npos) continue;
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string rest = text.substr(at + from.size(), end - at - from.size());
    text.replace(at, end + 1 - at, to.empty() ? std::string() : to + rest + "\n");
  }
  const auto fields = [](const std::string& line) { return std::count(line.begin(), line.end(), ',') + 1; };
  const auto headerFields = fields(text.substr(0, text.find('\n')));
  std::istringstream lines(added);
  for (std::string line; std::getline(lines, line);)
    text += line + std::string(static_cast<std::size_t>(std::max<long>(0, headerFields - fields(line))), ',') + "\n";
  return text;
}

// Claims of the period (MEDICAL.ADT rows, approved unless said otherwise).
inline const char* const kClaimsHeader =
    "EMPCODE,ALLW_DED_CODE,COST_CENTRE,EMPLOYEE_AMOUNT,EMPLOYER_AMOUNT,GST_AMOUNT,CLAIM_AMOUNT,EMPLOYER_PERCENT,"
    "PERIOD_TO_TRANSFER,CYCLE,PAYPERIOD,PAYCYCLE,HOLD_PAYMENT,CLAIM_APPROVED,BATCH,MEDICAL_CODE,CYEAR\n";

inline std::string Claim(const char* employee, const char* item, const char* costCentre, const char* employerAmount,
                  const char* gst, const char* approved = "T") {
  return std::string(employee) + "," + item + "," + costCentre + ",0," + employerAmount + "," + gst + "," +
         employerAmount + ",100,200608,M,200608,M,N," + approved + ",B00009,GP,2006\n";
}

// The sample with a claimable item MEDCLM on the allowances' line (6120 by the header rows of
// each category: claims take no "NONE" row), paid as an allowance to SGPS001 (53.50), SGPS002
// (40.00) and SGPS010 (21.40) and so in their nett pay, and these claims.
inline std::map<std::string, std::string> ClaimTables(const std::string& claims) {
  return {
      {"GLBODY", SampleTable("GLBODY", {}, "D,03,MEDCLM\n")},
      {"P_DTRXAW", SampleTable("P_DTRXAW", {},
                               "SGPS001,200608,M,MEDCLM,53.50\nSGPS002,200608,M,MEDCLM,40.00\n"
                               "SGPS010,200608,M,MEDCLM,21.40\n")},
      {"P_HTRX",
       SampleTable("P_HTRX",
                   {{"200608,SGPS001,M,31,4200.00,0,572.00,-880.00,0,2.00,0,4400.00,1452.00,3520.00,4400.00,200.00,0,,0,0",
                     "200608,SGPS001,M,31,4200.00,0,572.00,-880.00,0,2.00,0,4400.00,1452.00,3573.50,4453.50,253.50,0,,0,0"},
                    {"200608,SGPS002,M,31,2100.00,0,312.68,-481.05,0,2.00,155.25,2405.25,793.73,1922.20,2405.25,150.00,"
                     "-2.00,,0,0",
                     "200608,SGPS002,M,31,2100.00,0,312.68,-481.05,0,2.00,155.25,2405.25,793.73,1962.20,2445.25,190.00,"
                     "-2.00,,0,0"},
                    {"200608,SGPS010,M,31,1850.00,0,175.50,-292.50,0,2.00,0,1950.00,468.00,1607.50,1950.00,100.00,-50.00,,"
                     "0,0",
                     "200608,SGPS010,M,31,1850.00,0,175.50,-292.50,0,2.00,0,1950.00,468.00,1628.90,1971.40,121.40,-50.00,,"
                     "0,0"}})},
      {"MEDICAL", kClaimsHeader + claims},
  };
}

// SGPS001 claims its 53.50 in two cost centres; SGPS002 and SGPS010, both of cost centre
// CC200, claim in CC200; a claim not approved and one without cost centre are left out.
inline const std::string kClaims = Claim("SGPS001", "MEDCLM", "CC100", "30.00", "2.00") +
                            Claim("SGPS001", "MEDCLM", "CC300", "23.50", "1.50") +
                            Claim("SGPS002", "MEDCLM", "CC200", "40.00", "0") +
                            Claim("SGPS010", "MEDCLM", "CC200", "21.40", "1.40") +
                            Claim("SGPS010", "MEDCLM", "CC100", "99.00", "0", "F") +
                            Claim("SGPS020", "MEDCLM", "", "30.00", "3.00");

inline void ExpectBalanced(const Outcome& outcome) {
  long long debits = 0, credits = 0;
  for (const GLRow& row : outcome.rows) (row.side == "D" ? debits : credits) += row.cents;
  EXPECT_EQ(debits, credits);
}

}  // namespace postingtest
