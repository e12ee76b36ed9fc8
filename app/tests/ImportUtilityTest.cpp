// The import utility offscreen from the start-up form's first button on sample company folders:
// workbooks written for each test by openpyxl (.xlsx, keys typed as text) and turned into .xls
// by ssconvert, imported through the mapping rows, and the tables read back through new cursors.
#include "app/import/FormImport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>

#include <pwd.h>
#include <unistd.h>

#include "adsdb/AdsConnection.h"
#include "adsdb/AdsSettings.h"
#include "adsdb/AdsQuery.h"
#include "adsdb/AdsTable.h"
#include "app/base/DataModule1.h"
#include "app/base/PayrollPasswords.h"
#include "app/base/PayrollSettings.h"
#include "app/start/FormSH.h"
#include "app/tests/CommitSteps.h"
#include "app/tests/KilledChild.h"
#include "app/tests/PayHistoryLines.h"
#include "app/tests/ReadOnlyFolder.h"
#include "app/tests/SampleFolders.h"
#include "app/tests/ServerCompanies.h"
#include "app/tests/StartupFormSuite.h"
#include "controls/composite/DBComboBox.h"
#include "controls/composite/LookupCombo.h"
#include "controls/composite/LookupSearchDialog.h"
#include "controls/foundation/DBGrid.h"
#include "controls/foundation/FileNameEdit.h"
#include "platform/data/Fields.h"
#include "platform/gui/Application.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Button.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Edit.h"
#include "platform/gui/FileDialogs.h"
#include "platform/gui/Label.h"
#include "platform/gui/TestKit.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/FormatSettings.h"

namespace {

using Rows = std::vector<std::string>;

// Writes `name`.xlsx in the folder with openpyxl from the Python literal of its rows (row 1
// first; texts quoted, numbers bare, dates as datetime.date), and `name`.xls from it by
// ssconvert; the path of the format asked for.
std::string WriteWorkbook(const std::string& folder, const std::string& name, const std::string& rows, bool legacy) {
  const std::string xlsx = folder + "/" + name + ".xlsx";
  const std::string script = folder + "/" + name + ".py";
  std::ofstream(script) << "import sys, datetime, openpyxl\nfrom datetime import date\n"
                           "wb = openpyxl.Workbook()\nws = wb.active\n"
                           "for row in " << rows << ":\n    ws.append(row)\n"
                           "for line in ws.iter_rows():\n    for cell in line:\n"
                           "        if isinstance(cell.value, datetime.date): cell.number_format = 'mm-dd-yy'\n"
                           "wb.save(sys.argv[1])\n";
  EXPECT_EQ(std::system(("/usr/bin/python3 '" + script + "' '" + xlsx + "'").c_str()), 0);
  if (!legacy) return xlsx;
  const std::string xls = folder + "/" + name + ".xls";
  EXPECT_EQ(std::system(("ssconvert -T Gnumeric_Excel:excel_biff8 '" + xlsx + "' '" + xls + "' >/dev/null 2>&1").c_str()),
            0);
  return xls;
}

// The listed fields of every row of a table, joined by "|", in the order given.
Rows ReadRows(const std::string& folder, const char* table, const char* order, const std::vector<const char*>& fields,
              bool encrypted = false) {
  TAdsConnection connection(nullptr);
  // As the program's own connection: a folder, or a server's address.
  connection.SetAdsServerTypes(TAdsServerTypes{stADS_REMOTE, stADS_LOCAL});
  connection.SetConnectPath(folder);
  connection.Connect();
  TAdsTable reader(nullptr);
  reader.SetAdsConnection(&connection);
  reader.SetTableName(table);
  reader.SetIndexFieldNames(order);
  reader.Open();
  if (encrypted) EnableTableEncryption(&reader, kPayrollTablePassword);
  Rows rows;
  for (reader.First(); !reader.Eof(); reader.Next()) {
    std::string row;
    for (const char* name : fields) {
      if (name != fields.front()) row += "|";
      row += Trim(reader.FieldByName(name)->AsString());
    }
    rows.push_back(row);
  }
  reader.Close();
  connection.Disconnect();
  return rows;
}

// What one run of the form showed.
struct Outcome {
  std::vector<String> messages;
  std::vector<String> log;  // the log form's lines, when it was shown
  bool logShown = false;
};

// One press of IMPORT on the form: target, mode, batch and workbook.
struct Press {
  std::string target;
  std::string file;
  std::string batch = {};
  int mode = 1;
};

class ImportUtilityTest : public StartupFormSuite {
 protected:
  Outcome Import(const std::string& folder, const Press& press,
                 const std::function<void(TFormIMPORT&)>& beforeImport = nullptr) {
    Outcome outcome;
    bool shown = false;
    TModalResponderScope responder([&](TModalRequest& r) {
      if (r.Kind == mkMessage) outcome.messages.push_back(r.Text);
      if (r.Kind == mkForm && r.Subject == FormInit) {
        outcome.logShown = true;
        for (Integer i = 0; i < FormInit->Memo1->Lines()->Count(); ++i)
          outcome.log.push_back(FormInit->Memo1->Lines()->Strings(i));
        FormInit->SetModalResult(mrOk);
      }
      if (r.Kind == mkForm && r.Subject == FormIMPORT) {
        shown = true;
        TFormIMPORT& f = *FormIMPORT;
        EXPECT_EQ(f.Caption(), "IMPORT UTILITY");
        f.TargetFile->SetText(press.target);
        f.wwDBComboBox1->SetItemIndex(press.mode);
        f.EditBatch->SetText(press.batch);
        f.FilenameEdit1->SetText("\"" + press.file + "\"");
        if (beforeImport) beforeImport(f);
        TestKit::Click(f.BitBtn1);
        TestKit::ProcessMessages();
        if (FormIMPORT && FormIMPORT->ModalResult() == mrNone) FormIMPORT->SetModalResult(mrCancel);
      }
    });
    PressOnFolder(folder, form->Button1);
    EXPECT_TRUE(shown);
    EXPECT_EQ(FormIMPORT, nullptr);
    EXPECT_EQ(FormInit, nullptr);
    EXPECT_EQ(DataModule1, nullptr);
    return outcome;
  }

};

// The imports killed at each step of their commit, and those whose disk fills, each a suite of
// their own: together they took longer than a test entry's share of the payroll's suites.
class ImportCommitKilledTest : public ImportUtilityTest {};
class ImportDiskFullTest : public ImportUtilityTest {};

const char* const kTemplateHeader = "TABLENAME,SEQ_NO,COLUMN_NO,FIELD_CODE,MAP_COLUMN_NO,MAPCODE\n";

const std::string kEmployeeTemplate = std::string(kTemplateHeader) +
                                      "EMPLOYEE,1,A,EMP_NO,,\n"
                                      "EMPLOYEE,2,B,EMP_NAME,,\n"
                                      "EMPLOYEE,3,C,NEW_IC,,\n"
                                      "EMPLOYEE,4,D,FUND_LEVY,,\n"
                                      "EMPLOYEE,5,E,BANK_ID,,\n"
                                      "EMPLOYEE,6,F,BANK_BRANCH_CODE,,\n"
                                      "EMPLOYEE,7,G,REMARK1,,\n"
                                      "EMPLOYEE,8,H,PAY_GROUP,,\n"
                                      "EMPLOYEE,9,I,OCCUPATION_CODE,J,OCU\n";

const std::string kClaimTemplate = std::string(kTemplateHeader) +
                                   "MEDICAL,1,A,EMPCODE,,\n"
                                   "MEDICAL,2,B,MEDICAL_CODE,,\n"
                                   "MEDICAL,3,C,CLAIM_AMOUNT,,\n";

TEST_F(ImportUtilityTest, EditModeUpdatesTheEmployeesFoundAndLogsTheMissingOne) {
  const std::string folder = folders->WithTables("edit-mode", {{"EXCELTEMPLATE", kEmployeeTemplate}});
  for (bool legacy : {false, true}) {
    SCOPED_TRACE(legacy ? "xls" : "xlsx");
    const std::string book = WriteWorkbook(folder, "edit", R"([
        ["EMP_NO", "NAME", "IC", "LEVY", "BANK", "BRANCH", "REMARK", "GROUP", "OCC", "OCC NAME"],
        ["SGPS001", "Orla V", "S1234567A", "PR", "", "", "", "", "ACC", "Accountant"],
        ["SGPS777", "Nobody", "", "", "", "", "", "", "", ""],
        ["SGPS002", "Tobias F", "G7654321X", "", "", "", "", "", "", ""]])",
                                              legacy);
    const Outcome outcome = Import(folder, {"EMPLOYEE", book, "", 1});
    // The closing count is of the rows stored.
    EXPECT_EQ(outcome.messages, std::vector<String>{"Total Record Count : 2"});
    EXPECT_TRUE(outcome.logShown);
    EXPECT_EQ(outcome.log, std::vector<String>{"Unable to locate Employee : SGPS777 skipped ! (row 3)"});
    const Rows employees = ReadRows(folder, "EMPLOYEE", "EMP_NO",
                                    {"EMP_NO", "EMP_NAME", "NEW_IC", "FUND_LEVY", "EMP_PASS_AC_NO"}, true);
    EXPECT_EQ(employees[0], "SGPS001|Orla V|S1234567A|CLASS1|");
    EXPECT_EQ(employees[1], "SGPS002|Tobias F||NONE|G7654321X");
    EXPECT_EQ(employees.size(), 9u);
  }
  const Rows codes = ReadRows(folder, "CODE", "CATEGORY;CODE", {"CATEGORY", "CODE", "DESC"});
  EXPECT_NE(std::find(codes.begin(), codes.end(), "OCU|ACC|Accountant"), codes.end());
  for (const char* category : {"MED", "SUB", "SEC", "DIA", "CTY", "MST", "RES", "GR1", "MAJ", "DEG", "ED", "EDU", "COU",
                               "SPO"})
    EXPECT_NE(std::find(codes.begin(), codes.end(), std::string(category) + "|NONE|NONE"), codes.end()) << category;
}

TEST_F(ImportUtilityTest, AppendModeAddsEmployeesWithBankAndCompanionRows) {
  const std::string folder = folders->WithTables("append-mode", {{"EXCELTEMPLATE", kEmployeeTemplate}});
  const std::string book = WriteWorkbook(folder, "append", R"([
      ["EMP_NO", "NAME", "IC", "LEVY", "BANK", "BRANCH", "REMARK", "GROUP"],
      ["0012", "New Office", "S0000012A", "", "7171", "001", "", "OFFICE"],
      ["0013", "New Yard", "", "", "5555", "002", "Harbour Bank", "YARD"]])",
                                         false);
  const Outcome outcome = Import(folder, {"EMPLOYEE", book, "", 0});
  EXPECT_EQ(outcome.messages,
            (std::vector<String>{"Total Record Count : 2", "- IMPORT COMPLETE -"}));
  const Rows employees = ReadRows(folder, "EMPLOYEE", "EMP_NO",
                                  {"EMP_NO", "FUND_LEVY", "HIDE_WAGE", "PAY_TYPE", "JOB_GRADE_CODE", "HRS_WORK_PERYEAR"},
                                  true);
  EXPECT_EQ(employees[0], "0012|CLASS1|F|SN|NONE|2080");
  EXPECT_EQ(employees[1], "0013|NONE|F|SN|NONE|2080");
  const Rows banks = ReadRows(folder, "EMP_BNK", "EMP_CODE;BANK_ID;BANK_AC_NO",
                              {"EMP_CODE", "BANK_ID", "BANK_CODE", "BANK_BRANCH", "PERCENT"}, true);
  EXPECT_EQ(banks[0], "0012|7171|0012|001|100");
  EXPECT_EQ(banks[1], "0013|5555|0013|002|100");
  const Rows payBanks = ReadRows(folder, "PAY_BANK", "BANK_ID;BANK_BRANCH", {"BANK_ID", "BANK_BRANCH", "BANK_NAME"});
  EXPECT_NE(std::find(payBanks.begin(), payBanks.end(), "7171|001|DBS BANK"), payBanks.end());
  EXPECT_NE(std::find(payBanks.begin(), payBanks.end(), "5555|002|Harbour Bank"), payBanks.end());
  EXPECT_EQ(ReadRows(folder, "EMPLOYMT", "EMP_NO", {"EMP_NO"})[0], "0012");
  EXPECT_EQ(ReadRows(folder, "EMPMISC", "EMP_NO", {"EMP_NO"}, true)[1], "0013");
}

// Setup opens the target table to list its fields; IMPORT then imports as it does without it.
TEST_F(ImportUtilityTest, SetupBeforeImportLeavesTheImportWorking) {
  const std::string folder = folders->WithTables("after-setup", {{"EXCELTEMPLATE", kEmployeeTemplate}});
  const std::string book = WriteWorkbook(folder, "after-setup", R"([
      ["EMP_NO", "NAME", "IC", "LEVY", "BANK", "BRANCH", "REMARK", "GROUP"],
      ["0021", "Set Up", "", "", "", "", "", "OFFICE"],
      ["0022", "Set Again", "", "", "", "", "", "YARD"]])",
                                         false);
  const Outcome outcome = Import(folder, {"EMPLOYEE", book, "", 0}, [](TFormIMPORT& f) {
    TestKit::Click(f.Button1);
    ASSERT_TRUE(f.AdsTable1->Active());
  });
  EXPECT_EQ(outcome.messages, (std::vector<String>{"Total Record Count : 2", "- IMPORT COMPLETE -"}));
  const Rows employees = ReadRows(folder, "EMPLOYEE", "EMP_NO", {"EMP_NO", "EMP_NAME"}, true);
  EXPECT_EQ(employees[0], "0021|Set Up");
  EXPECT_EQ(employees[1], "0022|Set Again");
}

TEST_F(ImportUtilityTest, AClaimBatchIsReplacedAndTotalled) {
  const std::string folder = folders->WithTables(
      "claims", {{"EXCELTEMPLATE", kClaimTemplate},
                 {"CODE", "CODE,CATEGORY,DESC,MAPCODE,MAPFIELD,N3CLAIM\nGP,MED,General practice,,MEDGP,\n"}});
  const std::string book = WriteWorkbook(folder, "claims", R"([
      ["EMP", "CODE", "AMOUNT"], ["SGPS001", "GP", 100.5], ["SGPS002", "GP", 200]])",
                                         true);
  const Outcome outcome = Import(folder, {"MEDICAL", book, "B00001"});
  EXPECT_EQ(outcome.messages, (std::vector<String>{"Total Record Count : 2 Total Claim $ 300.5", "- IMPORT COMPLETE -"}));
  // The period is the run's (the start-up form's 200601 on this road, not the data module's
  // 200304), the claim year the module's year text.
  const Rows claims =
      ReadRows(folder, "MEDICAL", "",
               {"BATCH", "EMPCODE", "CLAIM_AMOUNT", "EMPLOYER_AMOUNT", "EMPLOYER_PERCENT", "PERIOD_TO_TRANSFER", "CYCLE",
                "CYEAR", "ALLW_DED_CODE", "HOSP_CLINIC", "DIAGNOSIS", "SECTOR_CODE", "CLAIM_APPROVED"});
  // B00002 stays; B00001's two sample rows are replaced by the workbook's.
  EXPECT_EQ(std::count_if(claims.begin(), claims.end(), [](const std::string& r) { return r.rfind("B00002", 0) == 0; }), 2);
  EXPECT_NE(std::find(claims.begin(), claims.end(), "B00001|SGPS001|100.5|100.5|100|200601|E|2006|MEDGP|NONE|NONE|NONE|True"), claims.end());
  EXPECT_EQ(std::count_if(claims.begin(), claims.end(), [](const std::string& r) { return r.rfind("B00001", 0) == 0; }), 2);
}

TEST_F(ImportUtilityTest, BadBatchInputChangesNothing) {
  const std::string folder = folders->WithTables("claims-bad", {{"EXCELTEMPLATE", kClaimTemplate}});
  const Rows before = ReadRows(folder, "MEDICAL", "", {"BATCH", "EMPCODE"});
  const std::string book = WriteWorkbook(folder, "quote", R"([["EMP", "CODE", "AMOUNT"], ["SGPS001", "GP", 5]])", false);
  std::ofstream(folder + "/broken.xlsx") << "not a workbook";
  struct Case {
    Press press;
    const char* firstMessage;
  } cases[] = {
      {{"MEDICAL", book, ""}, "Invalid Blank Batch No!"},
      {{"CODE", book, ""}, "Invalid Category!"},
      {{"MEDICAL", folder + "/broken.xlsx", "B00001"}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.press.target + " " + c.press.file);
    const Outcome outcome = Import(folder, c.press);
    ASSERT_EQ(outcome.messages.size(), 1u);
    if (c.firstMessage) {
      EXPECT_EQ(outcome.messages[0], c.firstMessage);
    }
    EXPECT_EQ(ReadRows(folder, "MEDICAL", "", {"BATCH", "EMPCODE"}), before);
  }
  // A quote in the batch text is part of the batch, not of the statement.
  const Outcome quoted = Import(folder, {"MEDICAL", book, "B' OR"});
  EXPECT_EQ(quoted.messages[0], "Total Record Count : 1 Total Claim $ 5");
  Rows after = ReadRows(folder, "MEDICAL", "", {"BATCH", "EMPCODE"});
  EXPECT_EQ(after.size(), before.size() + 1);
}

TEST_F(ImportUtilityTest, LeaveDaysRunOverTheWeekend) {
  const std::string folder = folders->WithTables(
      "leave", {{"EXCELTEMPLATE", std::string(kTemplateHeader) +
                                      "EMPLEAVE,1,A,EMPCODE,,\nEMPLEAVE,2,B,LEAVE_CODE,,\nEMPLEAVE,3,C,START_DATE,,\n"
                                      "EMPLEAVE,4,D,END_DATE,,\nEMPLEAVE,5,E,DAY,,\nEMPLEAVE,6,F,HOUR,,\n"}});
  // 2006-01-06 is a Friday. The dates read back in the test's month-first format.
  const std::string book = WriteWorkbook(folder, "leave", R"([
      ["EMP", "LEAVE", "FROM", "TO", "DAY", "HOUR"],
      ["SGPS001", "AL", date(2006, 1, 6), date(2006, 1, 9), 2.5, 3],
      ["SGPS002", "MC", date(2006, 2, 1), date(2006, 2, 3), 0, 4]])",
                                         false);
  const Outcome outcome = Import(folder, {"EMPLEAVE", book});
  EXPECT_EQ(outcome.messages, (std::vector<String>{"Total Record Count : 2", "- IMPORT COMPLETE -"}));
  EXPECT_EQ(ReadRows(folder, "LEAV_TRX", "LEAVE_CODE;EMPCODE;DATE;ID",
                     {"LEAVE_CODE", "EMPCODE", "DATE", "ID", "PERIOD", "DAY", "HOUR", "APPROVED"}),
            (Rows{"AL|SGPS001|01/06/2006|2|200601|1|0|Y", "AL|SGPS001|01/07/2006|2|200601|1|0|Y",
                  "AL|SGPS001|01/08/2006|2|200601|0.5|0|Y", "MC|SGPS002|02/01/2006|3|200602|0|4|Y"}));
}

// Rows go on past empty rows while rows below hold something; each row that cannot be stored
// is logged (a failed conversion, values without a key, a claim for an employee the company
// does not have) and the closing figures are those of the claims stored.
TEST_F(ImportUtilityTest, EmptyRowsArePassedOverAndRowsThatCannotBeStoredAreLogged) {
  const std::string folder = folders->WithTables("empty-key", {{"EXCELTEMPLATE", kClaimTemplate}});
  const std::string empty = WriteWorkbook(folder, "empty", R"([["EMP", "CODE", "AMOUNT"]])", false);
  EXPECT_EQ(Import(folder, {"MEDICAL", empty, "B9"}).messages,
            (std::vector<String>{"Total Record Count : 0 Total Claim $ 0", "- IMPORT COMPLETE -"}));
  const std::string bad = WriteWorkbook(folder, "bad", R"([
      ["EMP", "CODE", "AMOUNT"], ["SGPS001", "GP", "lots"], ["SGPS002", "GP", 7], ["   ", "GP", 1], [None],
      ["SGPS010", "GP", 9], ["1001", "GP", 4], [None], [None], ["SGPS020", "GP", 0.5]])",
                                        false);
  const Outcome outcome = Import(folder, {"MEDICAL", bad, "B9"});
  EXPECT_EQ(outcome.messages, std::vector<String>{"Total Record Count : 3 Total Claim $ 16.5"});
  ASSERT_EQ(outcome.log.size(), 3u);
  EXPECT_NE(outcome.log[0].find(" row : 2 value SGPS001"), String::npos) << outcome.log[0];
  EXPECT_EQ(outcome.log[1], "Blank key column A row : 4 skipped !");
  EXPECT_EQ(outcome.log[2], "Unable to locate Employee : 1001 skipped ! (row 7)");
  Rows batch;
  for (const std::string& row : ReadRows(folder, "MEDICAL", "", {"BATCH", "EMPCODE", "CLAIM_AMOUNT"}))
    if (row.rfind("B9|", 0) == 0) batch.push_back(row);
  std::sort(batch.begin(), batch.end());
  EXPECT_EQ(batch, (Rows{"B9|SGPS002|7", "B9|SGPS010|9", "B9|SGPS020|0.5"}));
}

// The rows of `after` not in `before`, and those of `before` gone from `after`, each sorted.
std::pair<Rows, Rows> RowChanges(Rows before, Rows after) {
  std::sort(before.begin(), before.end());
  std::sort(after.begin(), after.end());
  Rows added, gone;
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
  std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(gone));
  return {added, gone};
}

// A batch text names both the rows an import deletes and the rows it stores: cut to its field
// (MEDICAL.BATCH 6 characters, the codes' CATEGORY 3), it would name another batch, so a text
// that does not fit is refused before anything is deleted or written. A batch that fits,
// imported twice, holds the workbook's claims once: 10.00 + 20.00 = 30.00.
TEST_F(ImportUtilityTest, ABatchTextLongerThanItsFieldIsRefusedBeforeAnythingChanges) {
  const std::string folder = folders->WithTables(
      "batch-width", {{"EXCELTEMPLATE", kClaimTemplate + "CODE,1,A,CODE,,\nCODE,2,B,DESC,,\nPSMAPCODE,1,A,PSCODE,,\n"}});
  const std::string claims =
      WriteWorkbook(folder, "claims", R"([["EMP", "CODE", "AMOUNT"], ["SGPS001", "GP", 10], ["SGPS002", "GP", 20]])", false);
  const std::string codes = WriteWorkbook(
      folder, "codes", R"([["CODE", "DESC"], ["AUD", "Auditor"], ["ACCOUNTANT", "Too long a code"]])", false);
  struct Case {
    const char* name;
    Press press;
    const char* table;
    std::vector<const char*> fields;
    std::vector<String> messages;  // of each of the two imports
    std::vector<String> log = {};  // of each
    Rows added = {};               // by both imports together
    Rows gone = {};
  } cases[] = {
      {"claims batch of 8", {"MEDICAL", claims, "B7777777"}, "MEDICAL", {"BATCH", "EMPCODE", "CLAIM_AMOUNT"},
       {"Invalid Batch No! B7777777: MEDICAL.BATCH takes at most 6 characters, not 8."}},
      // Cut, it would have replaced the sample's own B00001.
      {"claims batch of 7", {"MEDICAL", claims, "B000019"}, "MEDICAL", {"BATCH", "EMPCODE", "CLAIM_AMOUNT"},
       {"Invalid Batch No! B000019: MEDICAL.BATCH takes at most 6 characters, not 7."}},
      {"claims batch that fits", {"MEDICAL", claims, "B77777"}, "MEDICAL", {"BATCH", "EMPCODE", "CLAIM_AMOUNT"},
       {"Total Record Count : 2 Total Claim $ 30", "- IMPORT COMPLETE -"}, {},
       {"B77777|SGPS001|10", "B77777|SGPS002|20"}},
      {"code category", {"CODE", codes, "OCUP"}, "CODE", {"CATEGORY", "CODE", "DESC"},
       {"Invalid Category! OCUP: CODE.CATEGORY takes at most 3 characters, not 4."}},
      {"mapping category", {"PSMAPCODE", codes, "OCUP"}, "PSMAPCODE", {"CATEGORY", "PSCODE"},
       {"Invalid Category! OCUP: PSMAPCODE.CATEGORY takes at most 3 characters, not 4."}},
      // A code longer than its field is a row of its own that cannot be stored; the category's
      // other codes are replaced by the workbook's.
      {"code too long", {"CODE", codes, "OCU"}, "CODE", {"CATEGORY", "CODE", "DESC"},
       {"Total Record Count : 1"}, {"CODE takes at most 8 characters, not 10 row : 3 value ACCOUNTANT"},
       {"OCU|AUD|Auditor"},
       {"OCU|ACC|Accounts supervisor", "OCU|CLK|Payroll clerk", "OCU|FLO|Forklift operator", "OCU|SLS|Sales executive",
        "OCU|STK|Store keeper"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Rows before = ReadRows(folder, c.table, "", c.fields);
    for (int time = 0; time < 2; ++time) {
      const Outcome outcome = Import(folder, c.press);
      EXPECT_EQ(outcome.messages, c.messages);
      EXPECT_EQ(outcome.log, c.log);
    }
    auto [added, gone] = RowChanges(before, ReadRows(folder, c.table, "", c.fields));
    // The codes' import also files a "NONE" row of each of its categories.
    added.erase(std::remove_if(added.begin(), added.end(),
                               [](const std::string& row) { return row.find("|NONE") != std::string::npos; }),
                added.end());
    EXPECT_EQ(added, c.added);
    EXPECT_EQ(gone, c.gone);
  }
}

}  // namespace

namespace {

// The run's year on the start-up road is the data module's 2003: a weekly set-up and periods of
// that year let the newcomers' calendars be built.
const std::string kWeeklySetup2003 =
    "PAY_GROUP,YEAR,MON_1,TUE_1,WED_1,THU_1,FRI_1,SAT_1,SUN_1,MON_2,TUE_2,WED_2,THU_2,FRI_2,SAT_2,SUN_2,"
    "IS_ALT_WEEK_SAME,ADV_SETTING,DAY_WORKPERWEEK\n"
    "OFFICE,2003,W,W,W,W,W,H,O,W,W,W,W,W,O,O,F,F,5\n";
const std::string kPeriods2003 = "PAY_GROUP,PERIOD,START_DATE,MID_DATE,END_DATE\nOFFICE,200301,2003-01-01,2003-01-15,2003-01-31\n";

TEST_F(ImportUtilityTest, OverwriteEditsOrAddsAndBuildsTheCalendarOfANewcomer) {
  const std::string folder = folders->WithTables(
      "overwrite", {{"EXCELTEMPLATE", kEmployeeTemplate}, {"PGRP_HDR", kWeeklySetup2003}, {"PGRP_TRX", kPeriods2003}});
  const std::string book = WriteWorkbook(folder, "overwrite", R"([
      ["EMP_NO", "NAME", "IC", "LEVY", "BANK", "BRANCH", "REMARK", "GROUP"],
      ["SGPS001", "Orla Renamed", "", "", "", "", "", ""],
      ["0012", "New Office", "", "", "NBK", "001", "", "OFFICE"]])",
                                         true);
  const Outcome outcome = Import(folder, {"EMPLOYEE", book, "", 2});
  EXPECT_EQ(outcome.messages, (std::vector<String>{"Total Record Count : 2", "- IMPORT COMPLETE -"}));
  const Rows employees = ReadRows(folder, "EMPLOYEE", "EMP_NO", {"EMP_NO", "EMP_NAME", "DAY_WORK_PERWEEK"}, true);
  EXPECT_EQ(employees[0], "0012|New Office|5");
  EXPECT_EQ(employees[1], "SGPS001|Orla Renamed|5");
  EXPECT_EQ(employees.size(), 10u);
  // 2003-01-01 is a Wednesday: week 1 to Sunday the 5th, week 2 from Monday the 6th.
  const Rows calendar = ReadRows(folder, "EMP_CLD", "EMP_NO;DATE", {"EMP_NO", "WORKCODE"});
  Rows newcomer;
  for (const std::string& row : calendar)
    if (row.rfind("0012|", 0) == 0) newcomer.push_back(row.substr(5));
  ASSERT_EQ(newcomer.size(), 31u);
  EXPECT_EQ(newcomer[3], "H");   // Saturday of week 1
  EXPECT_EQ(newcomer[10], "O");  // Saturday of week 2
  EXPECT_EQ(ReadRows(folder, "EMP_OTH", "EMP_NO;YEAR", {"EMP_NO", "YEAR", "SAT_1"}, false).front(), "0012|2003|H");
}

// Append Mode on an employee that exists: the unique index refuses the post, the row is logged
// and the next row is imported.
TEST_F(ImportUtilityTest, APostTheIndexRefusesIsLoggedAndTheImportGoesOn) {
  const std::string folder = folders->WithTables("refused", {{"EXCELTEMPLATE", kEmployeeTemplate}});
  const std::string book = WriteWorkbook(folder, "refused", R"([
      ["EMP_NO", "NAME"], ["SGPS001", "Again"], ["0014", "After"], ["0015", "N" * 210],
      ["SGPS00100000015", "Too long a key"]])",
                                         false);
  const Outcome outcome = Import(folder, {"EMPLOYEE", book, "", 0});
  ASSERT_FALSE(outcome.messages.empty());
  EXPECT_EQ(outcome.messages.back(), "Total Record Count : 1");
  ASSERT_EQ(outcome.log.size(), 3u);
  EXPECT_NE(outcome.log[0].find(" row : 2 value SGPS001"), String::npos) << outcome.log[0];
  // A name longer than the field's 40 characters is refused, not cut; so is a key longer than
  // EMP_NO's 12, which cut would be another employee's number (SGPS00100000).
  EXPECT_EQ(outcome.log[1], "EMP_NAME takes at most 40 characters, not 210 row : 4 value 0015");
  EXPECT_EQ(outcome.log[2], "EMP_NO takes at most 12 characters, not 15 row : 5 value SGPS00100000015");
  const Rows employees = ReadRows(folder, "EMPLOYEE", "EMP_NO", {"EMP_NO", "EMP_NAME"}, true);
  EXPECT_EQ(employees[0], "0014|After");
  EXPECT_EQ(employees[1], "SGPS001|Orla Vintner");
  EXPECT_EQ(employees[2], "SGPS002|Tobias Ferrand");
}

// Append Mode on the sample, whose pay groups OFFICE (Saturday of week 1 a half day, "H") and YARD
// (a working one, "W") have set-ups and periods for all of the run's year 2003: SGPS001 exists and
// the second NEW005 repeats the first. Both refused rows leave nothing: NEW005 keeps OFFICE's
// pattern, 5 days a week and its 365 calendar days, and SGPS001 gets no set-up and no calendar.
TEST_F(ImportUtilityTest, ARefusedEmployeeRowLeavesNoCalendarOrCompanionRows) {
  const std::string folder = folders->WithTables("refused-calendar", {{"EXCELTEMPLATE", kEmployeeTemplate}});
  const std::string book = WriteWorkbook(folder, "refused-calendar", R"([
      ["EMP_NO", "NAME", "IC", "LEVY", "BANK", "BRANCH", "REMARK", "GROUP"],
      ["SGPS001", "Again", "", "", "", "", "", "YARD"],
      ["NEW005", "First", "", "", "", "", "", "OFFICE"],
      ["NEW005", "Second", "", "", "", "", "", "YARD"]])",
                                         false);
  const Rows companionsBefore = ReadRows(folder, "EMPLOYMT", "EMP_NO", {"EMP_NO"});
  const Outcome outcome = Import(folder, {"EMPLOYEE", book, "", 0});
  ASSERT_FALSE(outcome.messages.empty());
  EXPECT_EQ(outcome.messages.back(), "Total Record Count : 1");
  ASSERT_EQ(outcome.log.size(), 2u);
  EXPECT_NE(outcome.log[0].find(" row : 2 value SGPS001"), String::npos) << outcome.log[0];
  EXPECT_NE(outcome.log[1].find(" row : 4 value NEW005"), String::npos) << outcome.log[1];
  EXPECT_EQ(ReadRows(folder, "EMP_OTH", "EMP_NO;YEAR", {"EMP_NO", "YEAR", "SAT_1", "SAT_3"}), Rows{"NEW005|2003|H|"});
  const Rows calendar = ReadRows(folder, "EMP_CLD", "EMP_NO;DATE", {"EMP_NO", "WORKCODE"});
  ASSERT_EQ(calendar.size(), 365u);
  EXPECT_EQ(calendar.front(), "NEW005|W");
  // 2003-01-04, the first Saturday.
  EXPECT_EQ(calendar[3], "NEW005|H");
  const Rows employees = ReadRows(folder, "EMPLOYEE", "EMP_NO", {"EMP_NO", "EMP_NAME", "DAY_WORK_PERWEEK"}, true);
  EXPECT_EQ(employees[0], "NEW005|First|5");
  EXPECT_EQ(employees[1], "SGPS001|Orla Vintner|5");
  Rows companions = companionsBefore;
  companions.insert(companions.begin(), "NEW005");
  EXPECT_EQ(ReadRows(folder, "EMPLOYMT", "EMP_NO", {"EMP_NO"}), companions);
}

// A row the table refuses (here a unique index each target's table is given) writes nothing
// beside itself: a leave's days stay those of the leave stored, a progression row leaves its
// employee's empty codes as they were, an education row uses no number of the counter.
TEST_F(ImportUtilityTest, ARowTheTableRefusesWritesNothingBesideIt) {
  const std::string mappings = std::string(kTemplateHeader) +
                               "EMPLEAVE,1,A,EMPCODE,,\nEMPLEAVE,2,B,LEAVE_CODE,,\nEMPLEAVE,3,C,START_DATE,,\n"
                               "EMPLEAVE,4,D,END_DATE,,\nEMPLEAVE,5,E,DAY,,\nEMPLEAVE,6,F,HOUR,,\n"
                               "EMP_PROS,1,A,EMP_CODE,,\nEMP_PROS,2,B,PROGRESSION_DATE,,\nEMP_PROS,3,C,NEW_SALARY,,\n"
                               "EDUCATE,1,A,EMP_NO,,\nEDUCATE,2,B,EDUCATION,,\n";

  // The second leave starts on the first's day: refused, it leaves the first's three days.
  const std::string leave = folders->WithSchemaChange(
      "refused-leave", "  DAY,HOUR F\n  ID I\n\ntable LEAV_TRX",
      "  DAY,HOUR F\n  ID I\n  index ONCE EMPCODE;LEAVE_CODE;START_DATE unique\n\ntable LEAV_TRX",
      {{"EXCELTEMPLATE", mappings}});
  const std::string leaves = WriteWorkbook(leave, "leave", R"([
      ["EMP", "LEAVE", "FROM", "TO", "DAY", "HOUR"],
      ["SGPS001", "AL", date(2006, 1, 6), date(2006, 1, 9), 2.5, 3],
      ["SGPS001", "AL", date(2006, 1, 6), date(2006, 1, 6), 1, 0]])",
                                           false);
  const Outcome leaveOutcome = Import(leave, {"EMPLEAVE", leaves});
  EXPECT_EQ(leaveOutcome.messages.front(), "Total Record Count : 1");
  ASSERT_EQ(leaveOutcome.log.size(), 1u);
  EXPECT_NE(leaveOutcome.log[0].find(" row : 3 value SGPS001"), String::npos) << leaveOutcome.log[0];
  EXPECT_EQ(ReadRows(leave, "LEAV_TRX", "LEAVE_CODE;EMPCODE;DATE;ID", {"DATE", "ID", "DAY", "HOUR"}),
            (Rows{"01/06/2006|2|1|0", "01/07/2006|2|1|0", "01/08/2006|2|0.5|0"}));

  // SGPS002's progression of 1 January 2005 is there already: the one imported again is refused,
  // and his empty job grade stays empty; SGPS001's row is stored and his becomes "NONE".
  const std::string career = folders->WithSchemaChange(
      "refused-progression", "  index EMP_CODE EMP_CODE\n",
      "  index EMP_CODE EMP_CODE\n  index ONCE EMP_CODE;PROGRESSION_DATE unique\n",
      {{"EXCELTEMPLATE", mappings}, {"EMP_PROS", "EMP_CODE,PROGRESSION_DATE,NEW_SALARY\nSGPS002,2005-01-01,500\n"}});
  const std::string progression = WriteWorkbook(career, "progression", R"([
      ["EMP", "DATE", "SALARY"], ["SGPS002", date(2005, 1, 1), 600], ["SGPS001", date(2005, 1, 1), 1000]])",
                                                false);
  const Outcome careerOutcome = Import(career, {"EMP_PROS", progression});
  EXPECT_EQ(careerOutcome.messages.front(), "Total Record Count : 1");
  EXPECT_EQ(careerOutcome.log.size(), 1u);
  const Rows grades = ReadRows(career, "EMPLOYEE", "EMP_NO", {"EMP_NO", "JOB_GRADE_CODE"}, true);
  EXPECT_EQ(grades[0], "SGPS001|NONE");
  EXPECT_EQ(grades[1], "SGPS002|");
  EXPECT_EQ(ReadRows(career, "EMP_PROS", "EMP_CODE", {"EMP_CODE", "NEW_SALARY", "JOBGRADE"}, true),
            (Rows{"SGPS001|1000|NONE", "SGPS002|500|"}));

  // SGPS001's degree twice: the second is refused, and SGPS002's diploma takes number 2.
  const std::string education = folders->WithSchemaChange(
      "refused-education", "  QUA_CLASS,ENTRY_QUA_IND,HIGHEST_QUA_IND C 1\n",
      "  QUA_CLASS,ENTRY_QUA_IND,HIGHEST_QUA_IND C 1\n  index ONCE EMP_NO;EDUCATION unique\n",
      {{"EXCELTEMPLATE", mappings}});
  const std::string degrees = WriteWorkbook(education, "education", R"([
      ["EMP", "EDU"], ["SGPS001", "Degree"], ["SGPS001", "Degree"], ["SGPS002", "Diploma"]])",
                                            false);
  const Outcome educationOutcome = Import(education, {"EDUCATE", degrees});
  EXPECT_EQ(educationOutcome.messages.front(), "Total Record Count : 2");
  EXPECT_EQ(educationOutcome.log.size(), 1u);
  EXPECT_EQ(ReadRows(education, "EDUCATE", "", {"ID", "EMP_NO", "EDUCATION"}),
            (Rows{"1|SGPS001|Degree", "2|SGPS002|Diploma"}));
  EXPECT_EQ(ReadRows(education, "TRNNO", "", {"AUTO1"}), Rows{"2"});
}

namespace {

// A companion table's write that fails once its post has started, after the target's row was
// posted: the failure a full disk or a lost file gives there.
struct CompanionWriteFails : TObject {
  void Posting(TDataSet*) {
    ++failures;
    throw Exception("The companion row could not be written.");
  }
  int failures = 0;
};

}  // namespace

// The companion rows of a row are written in the import's one transaction: the leave's days
// (LEAV_TRX), the progression's empty codes of its employee (EMPLOYEE) and the education
// counter (TRNNO). When that write fails, the import is refused whole: the target tables hold
// nothing of it and the companions are as they were, and the failure is said.
TEST_F(ImportUtilityTest, ACompanionWriteThatFailsLeavesTheImportTargetsAsTheyWere) {
  const std::string mappings = std::string(kTemplateHeader) +
                               "EMPLEAVE,1,A,EMPCODE,,\nEMPLEAVE,2,B,LEAVE_CODE,,\nEMPLEAVE,3,C,START_DATE,,\n"
                               "EMPLEAVE,4,D,END_DATE,,\nEMPLEAVE,5,E,DAY,,\nEMPLEAVE,6,F,HOUR,,\n"
                               "EMP_PROS,1,A,EMP_CODE,,\nEMP_PROS,2,B,PROGRESSION_DATE,,\nEMP_PROS,3,C,NEW_SALARY,,\n"
                               "EDUCATE,1,A,EMP_NO,,\nEDUCATE,2,B,EDUCATION,,\n";
  struct Table {
    const char* name;
    const char* order;
    std::vector<const char*> fields;
    bool encrypted;
  };
  const struct {
    const char* target;
    const char* rows;  // the workbook's rows
    std::function<TDataSet*(TFormIMPORT&)> companion;
    std::vector<Table> tables;  // the target's and the companion's
  } cases[] = {
      {"EMPLEAVE",
       R"([["EMP", "LEAVE", "FROM", "TO", "DAY", "HOUR"],
           ["SGPS001", "AL", date(2006, 1, 6), date(2006, 1, 9), 2.5, 3]])",
       [](TFormIMPORT& f) -> TDataSet* { return f.AdsTableLeave; },
       {{"EMPLEAVE", "", {"EMPCODE", "LEAVE_CODE"}, false}, {"LEAV_TRX", "", {"EMPCODE", "DATE", "DAY"}, false}}},
      {"EMP_PROS", R"([["EMP", "DATE", "SALARY"], ["SGPS001", date(2005, 1, 1), 1000]])",
       [](TFormIMPORT& f) -> TDataSet* { return f.wwTableEmp; },
       {{"EMP_PROS", "EMP_CODE", {"EMP_CODE", "NEW_SALARY", "JOBGRADE"}, true},
        {"EMPLOYEE", "EMP_NO", {"EMP_NO", "JOB_GRADE_CODE"}, true}}},
      {"EDUCATE", R"([["EMP", "EDU"], ["SGPS001", "Degree"]])",
       [](TFormIMPORT& f) -> TDataSet* { return f.AdsTableTrnNo; },
       {{"EDUCATE", "", {"EMP_NO", "EDUCATION"}, false}, {"TRNNO", "", {"AUTO1"}, false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    const std::string folder =
        folders->WithTables(std::string("companion-fails-") + c.target, {{"EXCELTEMPLATE", mappings}});
    const std::string book = WriteWorkbook(folder, c.target, c.rows, false);
    const auto snapshot = [&] {
      std::vector<Rows> rows;
      for (const Table& table : c.tables)
        rows.push_back(ReadRows(folder, table.name, table.order, table.fields, table.encrypted));
      return rows;
    };
    const std::vector<Rows> before = snapshot();
    CompanionWriteFails failing;
    const Outcome outcome = Import(folder, {c.target, book}, [&](TFormIMPORT& f) {
      c.companion(f)->BeforePost = TDataSetNotifyEvent(&failing, &CompanionWriteFails::Posting);
    });
    EXPECT_EQ(failing.failures, 1);
    EXPECT_EQ(outcome.messages, std::vector<String>{"The companion row could not be written."});
    EXPECT_EQ(snapshot(), before);
  }
}

TEST_F(ImportUtilityTest, ProgressionEducationAndTrainingRowsGetTheirDefaults) {
  const std::string folder = folders->WithTables(
      "other-targets", {{"EXCELTEMPLATE", std::string(kTemplateHeader) +
                                              "EMP_PROS,1,A,EMP_CODE,,\nEMP_PROS,2,B,PROGRESSION_DATE,,\n"
                                              "EMP_PROS,3,C,NEW_SALARY,,\n"
                                              "EDUCATE,1,A,EMP_NO,,\nEDUCATE,2,B,EDUCATION,,\n"
                                              "TRAINING,1,A,EMP_CODE,,\nTRAINING,2,B,TOTAL_COST,,\n"}});
  const std::string progression = WriteWorkbook(folder, "progression", R"([
      ["EMP", "DATE", "SALARY"],
      ["SGPS001", date(2005, 1, 1), 1000], ["SGPS001", date(2005, 7, 1), 1100], ["SGPS001", date(2006, 1, 1), 1150],
      ["SGPS002", date(2005, 1, 1), 0], ["SGPS002", date(2005, 6, 1), 500]])",
                                                false);
  EXPECT_EQ(Import(folder, {"EMP_PROS", progression}).messages.back(), "- IMPORT COMPLETE -");
  EXPECT_EQ(ReadRows(folder, "EMP_PROS", "EMP_CODE",
                     {"CODE", "NEW_SALARY", "OLD_SALARY", "INCREMENT_AMT", "ANNUALINC", "AIPERCENT", "OCCUPATION",
                      "DEPARTMENT", "COMPANY", "JOBGRADE", "CATEGORY", "GRADE", "SALTYPE", "PERCENT"},
                     true),
            (Rows{"FJOIN|1000||0|||ACC|FIN|KHT|NONE|ADM|NONE|M|100",
                  "|1100|1000|100|100|10|ACC|FIN|KHT|NONE|ADM|NONE|M|100",
                  "|1150|1100|50|50|4.55|ACC|FIN|KHT|NONE|ADM|NONE|M|100",
                  // After a salary of nothing the percentage is 0.
                  "FJOIN|0||0|||FLO|WHS|KHT|NONE|OPS|NONE|M|100", "|500|0|500|500|0|FLO|WHS|KHT|NONE|OPS|NONE|M|100"}));
  EXPECT_EQ(ReadRows(folder, "EMPLOYEE", "EMP_NO", {"EMP_NO", "JOB_GRADE_CODE"}, true)[0], "SGPS001|NONE");

  const std::string education = WriteWorkbook(folder, "education", R"([
      ["EMP", "EDU"], ["SGPS001", "Degree"], ["SGPS002", ""]])",
                                              false);
  Import(folder, {"EDUCATE", education});
  EXPECT_EQ(ReadRows(folder, "EDUCATE", "", {"ID", "EMP_NO", "EDUCATION", "MAJOR", "QUA_CLASS", "ENTRY_QUA_IND"}),
            (Rows{"1|SGPS001|Degree|NONE|O|F", "2|SGPS002|NONE|NONE|O|F"}));
  EXPECT_EQ(ReadRows(folder, "TRNNO", "", {"AUTO1"}), Rows{"2"});

  const std::string training = WriteWorkbook(folder, "training", R"([["EMP", "COST"], ["SGPS002", 250]])", false);
  Import(folder, {"TRAINING", training});
  EXPECT_EQ(ReadRows(folder, "TRAINING", "", {"EMP_CODE", "YEAR", "EMPLOYER_AMOUNT", "EMPLOYER_PERCENT", "SPONSER",
                                              "COURSE_CODE", "DEPARTMENT", "APPROVED"}),
            Rows{"SGPS002|2006|250|100|CO|NONE|WHS|True"});
}

TEST_F(ImportUtilityTest, TheFormSetsUpTheMappingAndShowsTheClaimBatches) {
  const std::string folder = folders->WithTables("form", {{"EXCELTEMPLATE", kClaimTemplate}});
  bool shown = false;
  std::vector<std::string> batches;
  TModalResponderScope responder([&](TModalRequest& r) {
    if (r.Kind != mkForm) return;
    if (auto* dialog = dynamic_cast<TwwLookupDlg*>(r.Subject)) {
      for (dialog->DataSet->First(); !dialog->DataSet->Eof(); dialog->DataSet->Next())
        batches.push_back(std::string(dialog->DataSet->FieldByName("BATCH")->AsString()) + " " +
                          std::string(dialog->DataSet->FieldByName("REC_NO")->AsString()) + " " +
                          std::string(dialog->DataSet->FieldByName("AMOUNT")->AsString()));
      dialog->SetModalResult(mrOk);
      return;
    }
    if (r.Subject != FormIMPORT) return;
    shown = true;
    TFormIMPORT& f = *FormIMPORT;
    EXPECT_EQ(f.TargetFile->Text(), "MEDICAL");
    EXPECT_EQ(f.wwDBComboBox1->ItemIndex(), 1);
    struct Case {
      const char* target;
      bool batch, checkBatch, mode;
    } cases[] = {{"MEDICAL", true, true, false}, {"CODE", true, false, false}, {"PSMAPCODE", true, false, false},
                 {"EMPLOYEE", false, false, true}, {"EMP_PROS", false, false, true}, {"EMPMISC", false, false, true},
                 {"TRAINING", false, false, false}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.target);
      f.TargetFile->SetText(c.target);
      f.TargetFileChange(f.TargetFile);
      EXPECT_EQ(f.EditBatch->Visible(), c.batch);
      EXPECT_EQ(f.LabelBatch->Visible(), c.batch);
      EXPECT_EQ(f.BitBtn3->Visible(), c.checkBatch);
      EXPECT_EQ(f.wwDBComboBox1->Visible(), c.mode);
      EXPECT_EQ(f.LabelMode->Visible(), c.mode);
    }
    f.TargetFile->SetText("MEDICAL");
    TestKit::Click(f.Button1);
    TStrings* items = f.wwDBComboBoxFIELD->Items();
    ASSERT_GT(items->Count(), 3);
    EXPECT_EQ(items->Strings(0), "EMPCODE\tEMPCODE");
    EXPECT_EQ(items->Strings(1), "ALLW_DED_CODE\tALLW_DED_CODE");
    EXPECT_EQ(f.wwTableTEMPLATE->RecordCount(), 3);
    // A mapping row added in the grid belongs to the target.
    f.wwTableTEMPLATE->Append();
    EXPECT_EQ(f.wwTableTEMPLATE->FieldByName("TABLENAME")->AsString(), "MEDICAL");
    f.wwTableTEMPLATE->Cancel();
    TestKit::Click(f.BitBtn3);
    f.SetModalResult(mrCancel);
  });
  PressOnFolder(folder, form->Button1);
  EXPECT_TRUE(shown);
  EXPECT_EQ(batches, (std::vector<std::string>{"B00001 2 103.5", "B00002 2 51.4", "B00003 1 100"}));
}

// The mapping grid's FIELD_CODE and MAPCODE cells as a user meets them: entering the cell lays
// its combo over it, Alt+Down or the combo's button drops the list, and the item chosen is what
// the row stores.
// Every field name of either target table shows whole in the mapping grid's field cell, beside
// the drop-down's button, and in the drop-down's list; the list's rows hold the text with room
// above and below.
TEST_F(ImportUtilityTest, TheMappingGridShowsEveryFieldNameWholeInRowsThatHoldTheirText) {
  const std::string folder = folders->WithTables("grid-widths", {});
  std::vector<String> targets;
  TModalResponderScope responder([&](TModalRequest& r) {
    if (r.Kind != mkForm || r.Subject != FormIMPORT) return;
    TFormIMPORT& f = *FormIMPORT;
    TwwDBGrid* grid = f.wwDBGrid1;
    TwwDBComboBox* fieldCombo = f.wwDBComboBoxFIELD;
    for (const char* target : {"EMPLOYEE", "MEDICAL"}) {
      SCOPED_TRACE(target);
      targets.push_back(target);
      f.TargetFile->SetText(target);
      f.TargetFile->OnChange.CallIfAssigned(f.TargetFile);
      TestKit::Click(f.Button1);
      TestKit::Focus(grid);
      for (Integer i = 0; i < grid->GetFieldCount(); ++i)
        if (grid->GetField(i)->FieldName() == "FIELD_CODE") grid->SetSelectedIndex(i);
      TestKit::ProcessMessages();
      ASSERT_TRUE(fieldCombo->Visible());
      const TRect cell = grid->CellRect(grid->Col(), grid->Row());
      const Integer button = fieldCombo->ComboButton() ? fieldCombo->ComboButton()->Width() : 0;
      TBitmap measure;
      measure.Canvas()->Font()->Assign(fieldCombo->Font());
      ASSERT_GT(f.AdsTable1->Fields()->Count(), 0);
      for (Integer i = 0; i < f.AdsTable1->Fields()->Count(); ++i) {
        const String name = f.AdsTable1->Fields()->Fields(i)->FieldName();
        EXPECT_LE(measure.Canvas()->TextWidth(name) + 6, cell.Width() - button) << name << " in the cell";
      }
      TestKit::PressKey(VK_DOWN, {ssAlt});
      TestKit::ProcessMessages();
      ASSERT_TRUE(fieldCombo->GetDroppedDown()) << "the drop-down appeared";
      TwwPopupListbox* list = fieldCombo->PopupList();
      measure.Canvas()->Font()->Assign(list->Font());
      EXPECT_GE(list->ItemHeight(), measure.Canvas()->TextHeight("Ag") + 4) << "room above and below the text";
      for (Integer i = 0; i < list->Items()->Count(); ++i)
        EXPECT_LE(measure.Canvas()->TextWidth(list->Items()->Strings(i)) + 4, list->ClientWidth())
            << list->Items()->Strings(i) << " in the list";
      TestKit::PressKey(VK_ESCAPE);
      TestKit::ProcessMessages();
    }
    f.SetModalResult(mrCancel);
  });
  PressOnFolder(folder, form->Button1);
  EXPECT_EQ(targets.size(), 2u) << "the import form appeared";
}

TEST_F(ImportUtilityTest, TheMappingGridsFieldAndCategoryCellsEditThroughTheirCombos) {
  const std::string folder = folders->WithTables("grid-cells", {});
  String chosenField;
  bool shown = false;
  TModalResponderScope responder([&](TModalRequest& r) {
    if (r.Kind != mkForm || r.Subject != FormIMPORT) return;
    shown = true;
    TFormIMPORT& f = *FormIMPORT;
    TwwDBGrid* grid = f.wwDBGrid1;
    f.TargetFile->SetText("EMPLOYEE");
    TestKit::Click(f.Button1);
    ASSERT_EQ(f.wwTableTEMPLATE->FieldByName("FIELD_CODE")->AsString(), "EMP_NO");
    const auto shownOverTheCell = [&](TControl* control) {
      return control->Visible() && control->Parent() == grid &&
             control->BoundsRect() == grid->CellRect(grid->Col(), grid->Row());
    };
    const auto enter = [&](const char* field) {
      TestKit::Focus(grid);
      for (Integer i = 0; i < grid->GetFieldCount(); ++i)
        if (grid->GetField(i)->FieldName() == field) grid->SetSelectedIndex(i);
      TestKit::ProcessMessages();
    };

    // FIELD_CODE: the drop-down of the target's fields, moved one item down from EMP_NO.
    TwwDBComboBox* fieldCombo = f.wwDBComboBoxFIELD;
    enter("FIELD_CODE");
    ASSERT_TRUE(shownOverTheCell(fieldCombo));
    EXPECT_EQ(grid->CurrentCustomControl(), fieldCombo);
    EXPECT_EQ(fieldCombo->Text(), "EMP_NO");
    TestKit::PressKey(VK_DOWN, {ssAlt});
    TestKit::ProcessMessages();
    ASSERT_TRUE(fieldCombo->GetDroppedDown());
    const Integer at = fieldCombo->PopupList()->ItemIndex();
    ASSERT_GE(at, 0);
    chosenField = f.AdsTable1->Fields()->Fields(at + 1)->FieldName();
    TestKit::PressKey(VK_DOWN);
    TestKit::PressKey(VK_RETURN);
    TestKit::ProcessMessages();
    EXPECT_FALSE(fieldCombo->GetDroppedDown());
    EXPECT_EQ(fieldCombo->Text(), chosenField);

    // MAPCODE: the lookup over SETCODE; its third row (by CODE) is OCU.
    TwwDBLookupCombo* codeCombo = f.wwDBLookupCombo1;
    enter("MAPCODE");
    EXPECT_FALSE(fieldCombo->Visible());
    ASSERT_TRUE(shownOverTheCell(codeCombo));
    EXPECT_EQ(grid->CurrentCustomControl(), codeCombo);
    ASSERT_NE(codeCombo->Button(), nullptr);
    TestKit::Click(codeCombo->Button());
    TestKit::ProcessMessages();
    ASSERT_TRUE(codeCombo->DroppedDown());
    TwwPopupGrid* list = codeCombo->Grid();
    const TRect row = list->CellRect(0, 2 + list->TitleOffset());
    TestKit::Click(list, row.Left + 5, (row.Top + row.Bottom) / 2);
    TestKit::ProcessMessages();
    EXPECT_FALSE(codeCombo->DroppedDown());
    EXPECT_EQ(codeCombo->Text(), "OCU");

    // Leaving the row stores both.
    TestKit::Focus(grid);
    TestKit::PressKey(VK_DOWN);
    TestKit::ProcessMessages();
    EXPECT_EQ(f.wwTableTEMPLATE->State(), dsBrowse);
    f.SetModalResult(mrCancel);
  });
  PressOnFolder(folder, form->Button1);
  ASSERT_TRUE(shown);
  const Rows mapping =
      ReadRows(folder, "EXCELTEMPLATE", "TABLENAME;SEQ_NO", {"TABLENAME", "SEQ_NO", "FIELD_CODE", "MAPCODE"});
  EXPECT_EQ(mapping.front(), "EMPLOYEE|1|" + std::string(chosenField) + "|OCU");
}

}  // namespace

namespace {

// The import on a company in a folder and on the same company moved to a database server, whose
// address the start-up form is given: the same rows.
class ImportOnBoth : public OnBothStorages<ImportUtilityTest> {};

INSTANTIATE_TEST_SUITE_P(Backends, ImportOnBoth, ::testing::Values(CompanyStorage::Folder, CompanyStorage::Server),
                         StorageName);

// The sample company's own mapping rows and workbooks, as a user's first run meets them.
TEST_P(ImportOnBoth, TheSampleWorkbooksImportIntoTheSample) {
  const std::string folder = Company("sample-books");
  const std::string books = companies.Files(folder);
  const Outcome employees = Import(folder, {"EMPLOYEE", books + "/EMPLOYEE.xlsx", "", 0});
  EXPECT_EQ(employees.messages.back(), "- IMPORT COMPLETE -");
  const Rows rows = ReadRows(folder, "EMPLOYEE", "EMP_NO",
                             {"EMP_NO", "NEW_IC", "EMP_PASS_AC_NO", "FUND_LEVY", "HIRED_DATE", "PAY_GROUP", "BANK_AC_NO"},
                             true);
  EXPECT_NE(std::find(rows.begin(), rows.end(), "SGPS060|S7712345B||CLASS1|01/09/2006|OFFICE|0012345678"), rows.end());
  EXPECT_NE(std::find(rows.begin(), rows.end(), "SGPS061||G1234567N|NONE|01/16/2006|YARD|1100700009"), rows.end());
  const Rows payBanks = ReadRows(folder, "PAY_BANK", "BANK_ID;BANK_BRANCH", {"BANK_ID", "BANK_BRANCH", "BANK_NAME"});
  EXPECT_NE(std::find(payBanks.begin(), payBanks.end(), "7171|001|DBS BANK"), payBanks.end());
  // The run's year on this road is 2003: the sample's weekly set-ups and periods of that year give
  // each newcomer the pattern of its pay group and a whole year of days.
  EXPECT_EQ(ReadRows(folder, "EMP_OTH", "EMP_NO;YEAR", {"EMP_NO", "YEAR", "SAT_1", "SAT_4", "ADV_SETTING"}),
            (Rows{"SGPS060|2003|H||F", "SGPS061|2003|W|H|T"}));
  std::map<std::string, Rows> days;
  for (const std::string& row : ReadRows(folder, "EMP_CLD", "EMP_NO;DATE", {"EMP_NO", "WORKCODE"}))
    days[row.substr(0, row.find('|'))].push_back(row.substr(row.find('|') + 1));
  ASSERT_EQ(days["SGPS060"].size(), 365u);
  ASSERT_EQ(days["SGPS061"].size(), 365u);
  // Saturdays 4, 11, 18 and 25 January 2003 (the 1st is a Wednesday, in week 1): the office's two
  // weeks repeat, the yard's four go on.
  EXPECT_EQ((Rows{days["SGPS060"][3], days["SGPS060"][10], days["SGPS060"][17], days["SGPS060"][24]}),
            (Rows{"H", "O", "H", "O"}));
  EXPECT_EQ((Rows{days["SGPS061"][3], days["SGPS061"][10], days["SGPS061"][17], days["SGPS061"][24]}),
            (Rows{"W", "O", "W", "H"}));

  const Outcome claims = Import(folder, {"MEDICAL", books + "/MEDICAL.xlsx", "B00009"});
  EXPECT_EQ(claims.messages,
            (std::vector<String>{"Total Record Count : 2 Total Claim $ 75.5", "- IMPORT COMPLETE -"}));
}

// Browse offers the workbooks of either format first, then every file; the one picked becomes
// the Excel Filename.
TEST_F(ImportUtilityTest, BrowseShowsBothWorkbookFormatsAndTakesThePickedOne) {
  const std::string folder = folders->WithTables("browse", {});
  std::vector<TModalRequest> browses;
  bool shown = false;
  TModalResponderScope responder([&](TModalRequest& r) {
    if (r.Kind == mkFileOpen) {
      browses.push_back(r);
      r.Value = folder + "/EMPLOYEE.xlsx";
      r.Result = mrOk;
    }
    if (r.Kind != mkForm || r.Subject != FormIMPORT) return;
    shown = true;
    TestKit::Click(FormIMPORT->FilenameEdit1->Button());
    EXPECT_EQ(FormIMPORT->FilenameEdit1->FileName(), folder + "/EMPLOYEE.xlsx");
    FormIMPORT->SetModalResult(mrCancel);
  });
  PressOnFolder(folder, form->Button1);
  ASSERT_TRUE(shown);
  ASSERT_EQ(browses.size(), 1u) << "the Browse dialog appeared";
  const std::vector<TFileFilter> filters = ParseFileFilter(browses[0].Text);
  ASSERT_EQ(filters.size(), 2u);
  ASSERT_EQ(browses[0].Index, 1);
  auto shows = [](const TFileFilter& filter, const char* name) {
    return std::any_of(filter.Masks.begin(), filter.Masks.end(), [&](const String& m) { return MatchesMask(name, m); });
  };
  for (const char* name : {"EMPLOYEE.xlsx", "MEDICAL.XLSX", "claims.xls", "OLD.XLS"}) {
    EXPECT_TRUE(shows(filters[0], name)) << name;
    EXPECT_TRUE(shows(filters[1], name)) << name;
  }
  EXPECT_FALSE(shows(filters[0], "YTD2005.TXT"));
  EXPECT_TRUE(shows(filters[1], "YTD2005.TXT"));
}

// The child of the test below: the newcomers' workbook, killed while it writes the second
// newcomer's calendar (each has 31 days), before that newcomer's EMPLOYEE row.
TEST_F(ImportUtilityTest, ImportsInAChildUntilItIsKilled) {
  const char* folder = killedchild::ChildFolder();
  if (!folder) GTEST_SKIP() << "run by AKilledImportLeavesTheTablesAsTheyWere only";
  killedchild::PartWayAfterPosts partWay(31 + 10);
  Import(folder, {"EMPLOYEE", std::string(folder) + "/newcomers.xlsx", "", 2}, [&](TFormIMPORT& f) {
    f.AdsTableCalendar->AfterPost = TDataSetNotifyEvent(&partWay, &killedchild::PartWayAfterPosts::Posted);
  });
  ADD_FAILURE() << "the import ended before the second newcomer's calendar";
}

// The tables an import of employees writes, as a new open reads them.
std::vector<Rows> EmployeeTables(const std::string& folder) {
  return {ReadRows(folder, "EMPLOYEE", "EMP_NO", {"EMP_NO", "EMP_NAME"}, true),
          ReadRows(folder, "EMP_CLD", "EMP_NO;DATE", {"EMP_NO", "DATE", "WORKCODE"}),
          ReadRows(folder, "EMP_OTH", "EMP_NO;YEAR", {"EMP_NO", "YEAR"}),
          ReadRows(folder, "EMP_BNK", "EMP_CODE;BANK_ID;BANK_AC_NO", {"EMP_CODE", "BANK_ID"}, true),
          ReadRows(folder, "EMPLOYMT", "EMP_NO", {"EMP_NO"}),
          ReadRows(folder, "EMPMISC", "EMP_NO", {"EMP_NO"}, true)};
}

// A company with the weekly set-up of 2003 and newcomers.xlsx of three newcomers beside it.
std::string NewcomersCompany(SampleFolders& folders, const std::string& name) {
  const std::string folder = folders.WithTables(
      name, {{"EXCELTEMPLATE", kEmployeeTemplate}, {"PGRP_HDR", kWeeklySetup2003}, {"PGRP_TRX", kPeriods2003}});
  WriteWorkbook(folder, "newcomers", R"([
      ["EMP_NO", "NAME", "IC", "LEVY", "BANK", "BRANCH", "REMARK", "GROUP"],
      ["0012", "New Office", "", "", "NBK", "001", "", "OFFICE"],
      ["0013", "New Yard", "", "", "NBK", "002", "", "OFFICE"],
      ["0014", "New Desk", "", "", "NBK", "003", "", "OFFICE"]])",
                false);
  return folder;
}

const std::vector<String> kNewcomersImported{"Total Record Count : 3", "- IMPORT COMPLETE -"};

// A program killed while it imports employees leaves every table as it was: no employee, no
// calendar and no companion row of the import; the next import goes through.
TEST_F(ImportUtilityTest, AKilledImportLeavesTheTablesAsTheyWere) {
  const std::string folder = NewcomersCompany(*folders, "killed");
  const std::vector<Rows> before = EmployeeTables(folder);

  ASSERT_TRUE(killedchild::RunUntilPartWayThenKill("ImportUtilityTest.ImportsInAChildUntilItIsKilled", folder));
  EXPECT_EQ(EmployeeTables(folder), before);

  const Outcome outcome = Import(folder, {"EMPLOYEE", folder + "/newcomers.xlsx", "", 2});
  EXPECT_EQ(outcome.messages, kNewcomersImported);
  EXPECT_EQ(ReadRows(folder, "EMP_CLD", "EMP_NO;DATE", {"EMP_NO"}).size(), before[1].size() + 3 * 31);
}

// An import into EMPLOYEE while another clerk's load holds the table (a child, part way with
// its transaction open): refused whole with a message that names the table and the other user,
// never rows skipped; once the other clerk is gone it goes through.
TEST_F(ImportUtilityTest, AnImportIntoATableAnotherUserHoldsIsRefusedWhole) {
  const std::string folder = folders->WithTables("held", {{"EXCELTEMPLATE", kEmployeeTemplate}});
  std::ofstream(folder + "/history.txt", std::ios::binary)
      << payhistory::FileText({payhistory::Line("SGPS500", "BASIC", "Basic pay", ' ', {"1000.00"})});
  const std::string others = WriteWorkbook(folder, "others", R"([
      ["EMP_NO", "NAME", "IC", "LEVY", "BANK", "BRANCH", "REMARK", "GROUP"],
      ["0021", "Other One", "", "", "7171", "001", "", "OFFICE"],
      ["0022", "Other Two", "", "", "7171", "002", "", "OFFICE"]])",
                                           false);
  const auto employees = [&] { return ReadRows(folder, "EMPLOYEE", "EMP_NO", {"EMP_NO", "EMP_NAME"}, true); };
  const Rows before = employees();

  Outcome whileHeld;
  ASSERT_TRUE(killedchild::RunUntilPartWayThenKill("ReadFileTest.HoldsItsTablesInAChildUntilItIsKilled", folder,
                                                   [&] { whileHeld = Import(folder, {"EMPLOYEE", others, "", 0}); }));
  // Named: the file, and the user and process of the other clerk's program (this user here).
  ASSERT_EQ(whileHeld.messages.size(), 1u) << testing::PrintToString(whileHeld.messages);
  const std::string held = whileHeld.messages[0];
  const passwd* me = getpwuid(getuid());
  ASSERT_NE(me, nullptr);
  const std::string opening = "The table EMPLOYEE (\"" + folder + "/EMPLOYEE.adt\") is in use by user " + me->pw_name + " (process ";
  const std::string closing = "). Nothing was imported; try again when that user is done.";
  EXPECT_EQ(held.rfind(opening, 0), 0u) << held;
  ASSERT_GT(held.size(), opening.size() + closing.size()) << held;
  EXPECT_EQ(held.compare(held.size() - closing.size(), closing.size(), closing), 0) << held;
  const std::string process = held.substr(opening.size(), held.size() - opening.size() - closing.size());
  EXPECT_EQ(process.find_first_not_of("0123456789"), std::string::npos) << held;
  EXPECT_NE(process, std::to_string(getpid())) << "the other program, not this one";
  EXPECT_FALSE(whileHeld.logShown);
  EXPECT_EQ(employees(), before);

  const Outcome after = Import(folder, {"EMPLOYEE", others, "", 0});
  EXPECT_EQ(after.messages, (std::vector<String>{"Total Record Count : 2", "- IMPORT COMPLETE -"}));
  EXPECT_EQ(employees().size(), before.size() + 2);
}

// The child of the test below: the newcomers' workbook, killed at the commit step its parent
// names.
TEST_F(ImportCommitKilledTest, ImportsInAChildUntilItsCommitIsKilled) {
  const char* folder = killedchild::ChildFolder();
  if (!folder || !commitsteps::StopAtTheNamedStep())
    GTEST_SKIP() << "run by AKilledCommitLeavesTheImportWholeOrAbsent only";
  Import(folder, {"EMPLOYEE", std::string(folder) + "/newcomers.xlsx", "", 2});
}

// An import killed at any step of its commit leaves every table as before it, or every one as
// after it: never calendars, bank or employment rows of employees that do not exist.
TEST_F(ImportCommitKilledTest, AKilledCommitLeavesTheImportWholeOrAbsent) {
  const std::string folder = NewcomersCompany(*folders, "killedcommit");
  const std::vector<Rows> before = EmployeeTables(folder);
  const std::string done = NewcomersCompany(*folders, "committed");
  ASSERT_EQ(Import(done, {"EMPLOYEE", done + "/newcomers.xlsx", "", 2}).messages, kNewcomersImported);
  const std::vector<Rows> after = EmployeeTables(done);

  commitsteps::ExpectEveryKilledCommitWholeOrAbsent<std::vector<Rows>>(
      "ImportCommitKilledTest.ImportsInAChildUntilItsCommitIsKilled", folder, before, after,
      [&] { return EmployeeTables(folder); });
}

// A disk that fills at any step of the import's commit leaves the tables as before the import (as
// after it when nothing was left to write), and the message names the cause and the file.
TEST_F(ImportDiskFullTest, ADiskThatFillsDuringTheCommitLeavesTheImportWholeOrAbsent) {
  const std::string original = NewcomersCompany(*folders, "fullcommit");
  const std::vector<Rows> before = EmployeeTables(original);
  const std::string done = NewcomersCompany(*folders, "fullcommitted");
  ASSERT_EQ(Import(done, {"EMPLOYEE", done + "/newcomers.xlsx", "", 2}).messages, kNewcomersImported);
  const std::vector<Rows> after = EmployeeTables(done);

  commitsteps::ExpectEveryFilledDiskWholeOrAbsent<std::vector<Rows>>(
      original, kNewcomersImported, before, after,
      [&](const std::string& folder) { return Import(folder, {"EMPLOYEE", folder + "/newcomers.xlsx", "", 2}).messages; },
      [&](const std::string& folder) { return EmployeeTables(folder); });
}

}  // namespace

namespace {

// Fills the disk of `folder` but for `room` bytes while this lives: a file of its own takes the
// rest, and goes at the end.
class DiskLeftWithRoom {
 public:
  DiskLeftWithRoom(const std::string& folder, std::uintmax_t room) : filler_(folder + "/filler") {
    const std::uintmax_t free = std::filesystem::space(folder).available;
    std::uintmax_t left = free > room ? free - room : 0;
    std::ofstream out(filler_, std::ios::binary);
    static const std::string block(1 << 16, '\0');
    for (; left >= block.size(); left -= block.size()) out.write(block.data(), static_cast<std::streamsize>(block.size()));
    out.write(block.data(), static_cast<std::streamsize>(left));
  }
  ~DiskLeftWithRoom() {
    std::error_code ignored;
    std::filesystem::remove(filler_, ignored);
  }
  DiskLeftWithRoom(const DiskLeftWithRoom&) = delete;
  DiskLeftWithRoom& operator=(const DiskLeftWithRoom&) = delete;

 private:
  std::string filler_;
};

// Fills the disk at the import's k-th post of an employee, calendar or companion row, and frees it again
// (as another program's files go) when the import is about to post its `tries`-th row after
// that, if ever.
struct DiskFilledAtPost : TObject {
  DiskFilledAtPost(std::string disk, int post, int tries) : disk_(std::move(disk)), left_(post), tries_(tries) {}
  void Posted(TDataSet*) {
    if (--left_ == 0) {
      full_.emplace(disk_, 0);
      filled_ = true;
    }
  }
  void Posting(TDataSet*) {
    if (filled_ && tries_ > 0 && --tries_ == 0) Free();
  }
  bool Filled() const { return filled_; }
  void Free() { full_.reset(); }

 private:
  std::string disk_;
  int left_;
  int tries_;
  bool filled_ = false;
  std::optional<DiskLeftWithRoom> full_;
};

// A disk that fills while the import writes its rows, at any point of them (from the first
// calendar day of the first newcomer to the last newcomer's companions): every table stays as
// before the import, never a calendar or employment row of an employee who is not there (a
// companion whose post met the full disk is not written at the close), and the one message says the
// disk is full, names the file that could not be written and that nothing was imported. A row
// that met the full disk is never passed over as a row of its own fault: with the disk freed
// again the import is still refused whole, or went through whole when nothing met it.
TEST_F(ImportDiskFullTest, ADiskThatFillsWhileTheImportWritesLeavesTheTablesAsTheyWere) {
  const std::string original = NewcomersCompany(*folders, "fullrows");
  const std::vector<Rows> before = EmployeeTables(original);
  const std::string done = NewcomersCompany(*folders, "fullrowsdone");
  ASSERT_EQ(Import(done, {"EMPLOYEE", done + "/newcomers.xlsx", "", 2}).messages, kNewcomersImported);
  const std::vector<Rows> after = EmployeeTables(done);

  commitsteps::SmallDisk disk(original + "-disk", "16m");
  if (!disk.Mounted()) GTEST_SKIP() << "a small disk cannot be mounted here";
  const std::string folder = original + "-disk/company";
  // Each newcomer: an EMPLOYEE row, then 31 calendar days. The disk stays full to the end, or
  // only while the next newcomer's row is posted.
  for (const int tries : {0, 2}) {
  for (const int post : {1, 2, 16, 32, 33, 34, 50, 64, 65, 66, 80, 96}) {
    SCOPED_TRACE("the disk filled at post " + std::to_string(post) + (tries ? ", then freed" : ""));
    std::filesystem::remove_all(folder);
    std::filesystem::copy(original, folder, std::filesystem::copy_options::recursive);
    DiskFilledAtPost filler(original + "-disk", post, tries);
    const std::vector<String> messages =
        Import(folder, {"EMPLOYEE", folder + "/newcomers.xlsx", "", 2}, [&](TFormIMPORT& f) {
          for (TDataSet* table : {static_cast<TDataSet*>(f.AdsTableCalendar), static_cast<TDataSet*>(f.AdsTable1),
                                  static_cast<TDataSet*>(f.AdsTableEmploymt), static_cast<TDataSet*>(f.AdsTableEmpMisc)}) {
            table->AfterPost = TDataSetNotifyEvent(&filler, &DiskFilledAtPost::Posted);
            table->BeforePost = TDataSetNotifyEvent(&filler, &DiskFilledAtPost::Posting);
          }
        }).messages;
    ASSERT_TRUE(filler.Filled());
    filler.Free();
    if (messages == kNewcomersImported) {
      // Freed before any write found the disk full.
      EXPECT_EQ(EmployeeTables(folder), after);
      continue;
    }
    EXPECT_EQ(EmployeeTables(folder), before);
    ASSERT_EQ(messages.size(), 1u) << testing::PrintToString(messages);
    const std::string message = messages[0];
    EXPECT_TRUE(message.find("No space left on device") != std::string::npos || message.find("disk is full") != std::string::npos)
        << message;
    EXPECT_NE(message.find(folder + "/"), std::string::npos) << message;
    EXPECT_NE(message.find("Nothing was imported."), std::string::npos) << message;
  }
  }
}

}  // namespace

namespace {

// A company folder that cannot be written: the import is refused before anything, with a
// message that names the folder's file it could not write and says nothing was imported.
TEST_F(ImportUtilityTest, AnImportIntoAReadOnlyFolderIsRefusedNamingTheFile) {
  const std::string folder = NewcomersCompany(*folders, "readonly");
  const std::vector<Rows> before = EmployeeTables(folder);
  Outcome outcome;
  {
    ReadOnlyFolder readOnly(folder);
    if (!readOnly.Made()) GTEST_SKIP() << "running as root without the right to mount: no read-only folder can be made";
    outcome = Import(folder, {"EMPLOYEE", folder + "/newcomers.xlsx", "", 2});
  }
  ASSERT_EQ(outcome.messages.size(), 1u) << testing::PrintToString(outcome.messages);
  const std::string message = outcome.messages[0];
  EXPECT_NE(message.find("\"" + folder + "/"), std::string::npos) << message;
  EXPECT_TRUE(message.find("read-only") != std::string::npos || message.find("Read-only") != std::string::npos) << message;
  EXPECT_NE(message.find("Nothing was imported."), std::string::npos) << message;
  EXPECT_EQ(EmployeeTables(folder), before);
}

}  // namespace
