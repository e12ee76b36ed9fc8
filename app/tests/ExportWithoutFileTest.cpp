// The two exports that write no file, offscreen on sample company folders: the external GL
// library (a test library put beside the test program records what the call hands it) and
// the outside GL table of layout code TRADE, read back through the engine.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <map>
#include <string>
#include <vector>

#include "adsdb/AdsConnection.h"
#include "adsdb/AdsTable.h"
#include "app/base/DataModule1.h"
#include "app/base/FormMsg.h"
#include "app/base/PayrollSettings.h"
#include "app/journal/ExternalGLLibrary.h"
#include "app/journal/GLExportFile.h"
#include "app/journal/QRJNDia.h"
#include "app/posting/DataGL1.h"
#include "app/start/FormSH.h"
#include "app/tests/GLExportSupport.h"
#include "app/tests/JournalDialogSupport.h"
#include "app/tests/SampleFolders.h"
#include "app/tests/StartupFormSuite.h"
#include "platform/data/Fields.h"
#include "platform/gui/Application.h"
#include "platform/gui/Button.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/Edit.h"
#include "platform/gui/TestKit.h"
#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/Paths.h"

namespace {

namespace fs = std::filesystem;

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The sample's rows of a table (header included), with one text replaced.
std::string SampleRows(const std::string& table, const std::string& from = {}, const std::string& to = {}) {
  const std::string text = ReadText(std::string(KOVAR_SAMPLE_SOURCE) + "/data/" + table + ".csv");
  return from.empty() ? text : Replaced(text, from, to);
}

// A GL library of the tests under the library's name, while it lives, in a folder of this
// process's own that the program looks in first: the other payroll test entries, running beside
// this one from the same program folder, must still find no library there.
class InstalledLibrary {
 public:
  explicit InstalledLibrary(const char* built)
      : folder_(fs::temp_directory_path() / ("gl-library-" + std::to_string(getpid()))),
        path_((folder_ / kGLLibraryName).string()) {
    fs::create_directories(folder_);
    fs::remove(path_);
    if (built) fs::copy_file(built, path_);
    SetGLLibraryFolder(folder_.string());
  }
  ~InstalledLibrary() {
    SetGLLibraryFolder("");
    fs::remove_all(folder_);
  }
  InstalledLibrary(const InstalledLibrary&) = delete;
  InstalledLibrary& operator=(const InstalledLibrary&) = delete;
  bool Loaded() const { return dlopen(path_.c_str(), RTLD_NOW | RTLD_NOLOAD) != nullptr; }

 private:
  fs::path folder_;
  std::string path_;
};

// Where the probe library writes what it received.
class Record {
 public:
  Record() : path_(fs::temp_directory_path() / ("gl-library-record-" + std::to_string(getpid()))) {
    fs::remove(path_);
    setenv("KOVAR_GL_LIBRARY_RECORD", path_.c_str(), 1);
  }
  ~Record() {
    unsetenv("KOVAR_GL_LIBRARY_RECORD");
    fs::remove(path_);
  }
  std::vector<std::string> Lines() const { return ReadLines(path_.string()); }
  bool Written() const { return fs::exists(path_); }

 private:
  fs::path path_;
};

// GLCOST's rows as "side account amount", in the table's order.
std::vector<std::string> JournalRows() {
  std::vector<std::string> rows;
  const std::vector<String> sides = journaltest::FieldValues("GLCOST", "DEBIT_CREDIT");
  const std::vector<String> accounts = journaltest::FieldValues("GLCOST", "GLCODE");
  const std::vector<String> amounts = journaltest::FieldValues("GLCOST", "AMOUNT");
  for (std::size_t i = 0; i < sides.size(); ++i) rows.push_back(sides[i] + " " + accounts[i] + " " + amounts[i]);
  return rows;
}

class ExportWithoutFileTest : public StartupFormSuite {
 protected:
  struct Outcome {
    std::vector<String> messages;
    std::vector<std::string> journalBefore, journalAfter;
    bool buttonsEnabled = false;
    bool fileDialogAsked = false;
    std::string connectPath;
  };

  // Button4 on the folder (company code GEP); in the dialog Preview posts the journal, then
  // `act` runs (Export by default), which posts it again before it exports.
  Outcome Run(const std::string& folder, const std::function<void(TQRJNDia&)>& act = nullptr) {
    Outcome outcome;
    bool shown = false;
    TModalResponderScope responder([&](TModalRequest& r) {
      if (r.Kind == mkMessage) outcome.messages.push_back(r.Text);
      if (r.Kind == mkFileSave) outcome.fileDialogAsked = true;
      if (r.Kind == mkForm && r.Subject == QRJNDia) {
        shown = true;
        TestKit::Click(QRJNDia->BitBtn2);
        TestKit::ProcessMessages();
        outcome.messages.clear();
        outcome.journalBefore = JournalRows();
        outcome.connectPath = DataModule1->AdsConnection1->GetConnectPath();
        if (act) act(*QRJNDia);
        else TestKit::Click(QRJNDia->BitBtn3);
        TestKit::ProcessMessages();
        outcome.journalAfter = JournalRows();
        outcome.buttonsEnabled = QRJNDia->BitBtn2->Enabled() && QRJNDia->BitBtn3->Enabled();
        QRJNDia->SetModalResult(mrOk);
      } else if (r.Kind == mkForm) {
        if (auto* shownForm = dynamic_cast<TCustomForm*>(r.Subject)) shownForm->SetModalResult(mrOk);
      }
    });
    PressOnFolder(folder, form->Button4);
    EXPECT_TRUE(shown);
    EXPECT_EQ(DataModule1, nullptr);
    return outcome;
  }

  std::string LayoutFolder(const std::string& layout) {
    return folders->WithTables("layout-" + layout,
                               {{"GLPARA", SampleRows("GLPARA", "GEP,1,ID,Export layout code,GEP,",
                                                      "GEP,1,ID,Export layout code," + layout + ",")}});
  }

};

TEST_F(ExportWithoutFileTest, TheLibraryReceivesTheDialogsCellsThePathAndTheCompany) {
  // Layout KUZ takes the SDF cents off the credit side only for the company codes it marks, which
  // GEP is not: SGPS020's SDF 2.45 is a debit of 2.00 and a credit of 2.45, debits 3300.00 +
  // 100.00 + 442.00 + 2.00 = 3844.00, credits 1122.00 + 2.45 + 2720.00 = 3844.45; the run says so
  // once and goes on.
  const std::map<std::string, std::vector<String>> said = {
      {"KUZ",
       {"Company code GEP: the journal of period 200608 does not balance: debits 3,844.00, credits 3,844.45, a "
        "difference of 0.45 !"}}};
  for (const char* layout : {"LUN", "QY", "KUZ"}) {
    SCOPED_TRACE(layout);
    const std::string folder = LayoutFolder(layout);
    InstalledLibrary library(KOVAR_GL_LIBRARY_PROBE);
    Record record;
    const Outcome outcome = Run(folder);
    const auto expectedMessages = said.find(layout);
    EXPECT_EQ(outcome.messages, expectedMessages == said.end() ? std::vector<String>{} : expectedMessages->second);
    EXPECT_FALSE(outcome.fileDialogAsked);
    EXPECT_TRUE(outcome.buttonsEnabled);
    EXPECT_FALSE(outcome.journalAfter.empty());
    EXPECT_EQ(outcome.journalAfter, outcome.journalBefore);
    EXPECT_FALSE(library.Loaded());
    // Button4's session: user, year, month, period and the one-employee clause; nothing else.
    const std::vector<std::string> expected = {"I 0", "I 0", "null", "I 0", "null",
                                               "T AND EMPLOYEE.EMP_NO='SGPS020'", "null", "null", "null", "null",
                                               "T MASTER", "I 2006", "I 8", "I 0", "I 0", "null", "null", "I 200608",
                                               "I 0", "null", "T " + outcome.connectPath, "T GEP"};
    EXPECT_EQ(record.Lines(), expected);
    EXPECT_EQ(outcome.connectPath, folder);
  }
}

TEST_F(ExportWithoutFileTest, EveryCellReachesItsPlace) {
  InstalledLibrary library(KOVAR_GL_LIBRARY_PROBE);
  Record record;
  Run(LayoutFolder("LUN"), [](TQRJNDia& dialog) {
    TPayrollSession& s = dialog.Run.Session;
    s = TPayrollSession{101, -2, "T", 0x01000003, "L4", "C5", "C6", "Title7", "T8", "C9", "USER10", 2011, 12, 13, 14,
                        "T15", "ID16", 201712, 18, "BASE19"};
    CallExternalGLLibrary(dialog.Run);
  });
  const std::vector<std::string> lines = record.Lines();
  ASSERT_EQ(lines.size(), 22u);
  const std::vector<std::string> cells(lines.begin(), lines.begin() + 20);
  EXPECT_EQ(cells, (std::vector<std::string>{"I 101", "I -2", "T T", "I 16777219", "T L4", "T C5", "T C6", "T Title7",
                                             "T T8", "T C9", "T USER10", "I 2011", "I 12", "I 13", "I 14", "T T15",
                                             "T ID16", "I 201712", "I 18", "T BASE19"}));
  EXPECT_EQ(lines[21], "T GEP");
}

// The library takes the run alone: built with no dialog, its session's cells, the connection's
// folder and its company code are what the library receives, and the library is freed after.
TEST_F(ExportWithoutFileTest, TheLibraryTakesTheRunBuiltWithNoDialog) {
  const std::string folder = LayoutFolder("LUN");
  InstalledLibrary library(KOVAR_GL_LIBRARY_PROBE);
  Record record;
  exporttest::NoDialogRun alone;
  String connectPath;
  bool dialogExisted = true;
  alone.Run(folder, "GEP", [&](TJournalRun& run) {
    dialogExisted = QRJNDia != nullptr;
    run.Session = TPayrollSession{7, 1, "T", 3, "L4", "AND EMPLOYEE.EMP_NO='SGPS020'", "C6", "Title7", "T8", "C9",
                                  "CLERK", 2006, 8, 13, 14, "T15", "ID16", 200608, 18, "BASE19"};
    connectPath = DataModule1->AdsConnection1->GetConnectPath();
    CallExternalGLLibrary(run);
  });
  EXPECT_FALSE(dialogExisted);
  EXPECT_EQ(alone.messages, std::vector<String>{});
  EXPECT_FALSE(library.Loaded());
  EXPECT_EQ(connectPath, folder);
  EXPECT_EQ(record.Lines(),
            (std::vector<std::string>{"I 7", "I 1", "T T", "I 3", "T L4", "T AND EMPLOYEE.EMP_NO='SGPS020'", "T C6",
                                      "T Title7", "T T8", "T C9", "T CLERK", "I 2006", "I 8", "I 13", "I 14", "T T15",
                                      "T ID16", "I 200608", "I 18", "T BASE19", "T " + connectPath, "T GEP"}));
}

TEST_F(ExportWithoutFileTest, NoLibraryOrNoEntryPointIsReportedAndChangesNothing) {
  const std::string folder = LayoutFolder("LUN");
  struct Case {
    const char* library;
    const char* message;
  } cases[] = {{nullptr, "Unable to load DLL."},
                  {KOVAR_GL_LIBRARY_WITHOUT_ENTRY, "Entry point GLDLL8 not found in GL8DLL."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    InstalledLibrary library(c.library);
    const Outcome outcome = Run(folder);
    EXPECT_EQ(outcome.messages, std::vector<String>{c.message});
    EXPECT_TRUE(outcome.buttonsEnabled);
    EXPECT_FALSE(outcome.journalAfter.empty());
    EXPECT_EQ(outcome.journalAfter, outcome.journalBefore);
    EXPECT_FALSE(outcome.fileDialogAsked);
    EXPECT_FALSE(library.Loaded());
  }
}

// The outside table's rows as "type TRNNO TRN_DATE GLCODE LOCATION AMOUNT CLASS", in order.
std::vector<std::string> OutsideRows(const std::string& folder) {
  TAdsConnection connection(nullptr);
  connection.SetConnectPath(folder);
  connection.Connect();
  TAdsTable table(nullptr);
  table.SetAdsConnection(&connection);
  table.SetTableName("GLTRADE");
  table.Open();
  std::vector<std::string> rows;
  for (table.First(); !table.Eof(); table.Next()) {
    std::string row;
    for (const char* field : {"TYPE", "TRNNO", "TRN_DATE", "GLCODE", "LOCATION", "AMOUNT", "CLASS"})
      row += (row.empty() ? "" : "|") + std::string(table.FieldByName(field)->AsString());
    rows.push_back(row);
  }
  table.Close();
  connection.Disconnect();
  return rows;
}

// The export's rows worked out from the journal: one per non-zero row, its side and account,
// the batch and date of the company's parameters (the date in the client format of 2006,
// month first), the fixed location and the amount.
std::vector<std::string> ExpectedOutsideRows(const std::vector<std::string>& journal) {
  std::vector<std::string> rows;
  for (const std::string& line : journal) {
    const std::size_t first = line.find(' '), last = line.rfind(' ');
    const std::string side = line.substr(0, first), account = line.substr(first + 1, last - first - 1),
                      amount = line.substr(last + 1);
    if (amount == "0") continue;
    rows.push_back(side + "|TR000815|08/31/2006|" + account + "|LOC1|" + amount + "|");
  }
  return rows;
}

TEST_F(ExportWithoutFileTest, TradeWritesOneOutsideRowPerJournalRowWithItsSide) {
  const std::string extraColumns =
      "TRADE,D05,BATCH,35,44,,,,,,\nTRADE,D06,DATE,45,54,,dd/mm/yyyy,,,,\nTRADE,D07,FIX,55,62,,LOC1,,,,\n";
  const struct {
    const char* name;
    std::string layout;
  } cases[] = {
      {"side last", SampleRows("OUTGL_D") + extraColumns},
      {"side first and wide",
       Replaced(SampleRows("OUTGL_D", "TRADE,D01,ACT#,1,10", "TRADE,D01,DR_CR,1,3,,,,,,\nTRADE,D08,ACT#,1,10"),
                "TRADE,D04,DR_CR,34,34,,,,,,\n", "") +
           extraColumns},
      {"no side column", SampleRows("OUTGL_D", "TRADE,D04,DR_CR,34,34,,,,,,\n", "") + extraColumns},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = folders->WithTables(
        std::string("trade-") + c.name,
        {{"OUTGL_D", c.layout},
         {"GLPARA", SampleRows("GLPARA", "GEP,1,ID,Export layout code,GEP,", "GEP,1,ID,Export layout code,TRADE,") +
                        "GEP,8,PATH,Outside GL table,GLTRADE,\nGEP,9,BATCH,Transaction number,TR000815,\n"
                        "GEP,10,DATE,Posting date,08/31/2006,\n"}});
    const Outcome outcome = Run(folder);
    EXPECT_EQ(outcome.messages, std::vector<String>{" - EXPORT GL FILE COMPLETED - "});
    EXPECT_FALSE(outcome.fileDialogAsked);
    EXPECT_TRUE(outcome.buttonsEnabled);
    // The export walks the journal in its own order.
    std::vector<std::string> expected = ExpectedOutsideRows(outcome.journalAfter), written = OutsideRows(folder);
    std::sort(expected.begin(), expected.end());
    std::sort(written.begin(), written.end());
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(written, expected);
    // A Preview, which posts into GLCOST again, keeps the last export's rows.
    Run(folder, [](TQRJNDia&) {});
    written = OutsideRows(folder);
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, expected);
  }
}

// The outside table takes the run alone: the run built with no dialog, posted, and written
// into the table that its GL parameters name, one row per journal row with its side. The
// earlier rows of the table go.
TEST_F(ExportWithoutFileTest, TradeWritesTheOutsideTableOfARunBuiltWithNoDialog) {
  const std::string folder = folders->WithTables(
      "trade-alone",
      {{"OUTGL_D", SampleRows("OUTGL_D") + "TRADE,D05,BATCH,35,44,,,,,,\nTRADE,D06,DATE,45,54,,dd/mm/yyyy,,,,\n"
                                           "TRADE,D07,FIX,55,62,,LOC1,,,,\n"},
       {"GLPARA", SampleRows("GLPARA", "GEP,1,ID,Export layout code,GEP,", "GEP,1,ID,Export layout code,TRADE,") +
                      "GEP,8,PATH,Outside GL table,GLTRADE,\nGEP,9,BATCH,Transaction number,TR000815,\n"
                      "GEP,10,DATE,Posting date,08/31/2006,\n"}});
  // The dialog's export of SGPS020's journal, whose rows the run's export replaces.
  Run(folder);
  std::vector<std::string> earlier = OutsideRows(folder);
  ASSERT_FALSE(earlier.empty());
  std::sort(earlier.begin(), earlier.end());
  exporttest::NoDialogRun alone;
  std::vector<std::string> journal;
  bool dialogExisted = true;
  alone.Run(folder, "GEP", [&](TJournalRun& run) {
    dialogExisted = QRJNDia != nullptr;
    run.Session.UserCode = "MASTER";
    run.Session.EmployeeClause = "AND EMPLOYEE.EMP_NO='SGPS001'";
    {
      std::unique_ptr<TDataGL1> module(NewDataGL1(run));
      DataGL1 = module.get();
      module->ComputeGLCost();
      DataGL1 = nullptr;
    }
    journal = JournalRows();
    TGLExportFile(run, TExportReference{}).WriteOutsideTable();
  });
  EXPECT_FALSE(dialogExisted);
  EXPECT_EQ(alone.messages, std::vector<String>{});
  std::vector<std::string> expected = ExpectedOutsideRows(journal), written = OutsideRows(folder);
  std::sort(expected.begin(), expected.end());
  std::sort(written.begin(), written.end());
  EXPECT_FALSE(expected.empty());
  EXPECT_NE(expected, earlier);
  EXPECT_EQ(written, expected);
}

// Transport has no GL line any more: Export ends on the error rows and keeps the last export.
TEST_F(ExportWithoutFileTest, AnExportStoppedByErrorRowsKeepsTheLastExportsRows) {
  const std::string folder = folders->WithTables(
      "trade-error-rows",
      {{"GLPARA", SampleRows("GLPARA", "GEP,1,ID,Export layout code,GEP,", "GEP,1,ID,Export layout code,TRADE,") +
                      "GEP,8,PATH,Outside GL table,GLTRADE,\n"}});
  EXPECT_EQ(Run(folder).messages, std::vector<String>{" - EXPORT GL FILE COMPLETED - "});
  const std::vector<std::string> exported = OutsideRows(folder);
  ASSERT_FALSE(exported.empty());
  {
    TAdsConnection connection(nullptr);
    connection.SetConnectPath(folder);
    connection.Connect();
    TAdsTable body(nullptr);
    body.SetAdsConnection(&connection);
    body.SetTableName("GLBODY");
    body.Open();
    for (body.First(); !body.Eof();)
      if (body.FieldByName("ALLOW_DED_CODE")->AsString() == "TRANSP") body.Delete();
      else body.Next();
    body.Close();
    connection.Disconnect();
  }
  const Outcome stopped = Run(folder);
  EXPECT_TRUE(stopped.messages.empty());
  EXPECT_TRUE(stopped.buttonsEnabled);
  EXPECT_EQ(stopped.journalAfter, stopped.journalBefore);
  EXPECT_EQ(OutsideRows(folder), exported);
}

TEST_F(ExportWithoutFileTest, AMissingOutsideTableEndsTheExportWithTheDatabaseError) {
  const std::string folder = folders->WithTables(
      "trade-no-path",
      {{"GLPARA", SampleRows("GLPARA", "GEP,1,ID,Export layout code,GEP,", "GEP,1,ID,Export layout code,TRADE,")}});
  const Outcome outcome = Run(folder);
  ASSERT_EQ(outcome.messages.size(), 1u);
  EXPECT_NE(outcome.messages[0], " - EXPORT GL FILE COMPLETED - ");
  EXPECT_TRUE(outcome.buttonsEnabled);
  EXPECT_FALSE(outcome.journalAfter.empty());
  EXPECT_EQ(outcome.journalAfter, outcome.journalBefore);
}

}  // namespace
