// The GL export file of the "Export Journal" dialog, offscreen on a generated company
// folder: every layout's file compared byte for byte with the lines worked out by hand, the
// proposed names, the batch counters, and the failures that must leave no file behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <sstream>

#include "adsdb/AdsTable.h"
#include "app/base/PayrollSettings.h"
#include "app/journal/FormBatch.h"
#include "app/journal/FormRef.h"
#include "app/journal/GLExportFile.h"
#include "app/start/FormSH.h"
#include "app/tests/GLExportSupport.h"
#include "app/tests/ReadOnlyFolder.h"
#include "app/tests/SampleFolders.h"
#include "app/tests/StartupFormSuite.h"
#include "controls/composite/DBRichEdit.h"
#include "controls/composite/DateTimePicker.h"
#include "platform/data/Fields.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Variant.h"
#include "platform/runtime/WriteFailureHook.h"

using exporttest::ExportDialog;
using exporttest::ExportFailure;
using exporttest::Lines;
using exporttest::ReadBytes;

namespace {

// Rows of one table, keyed by layout code, so a layout can change without touching the others. The
// second column groups a layout's rows: G lines open the file, H columns make a header record, D
// columns make the line of a cost row. The two numbers are the first and last column, so 3,5 is
// three wide. PLAIN's G01 and H01 say NOT WRITTEN because that text must not turn up in its file.
const std::string kLayoutRows = std::string(exporttest::kLayoutHeader) +
    // A plain fixed-width layout: no head, every amount mode.
    "PLAIN,G01,,0,0,,NOT WRITTEN,,,\n"
    "PLAIN,H01,FIX,1,3,,NOT WRITTEN,,,\n"
    "PLAIN,D01,SPC,1,2,,,,,\n"
    "PLAIN,D02,FIX,3,5,,JRNL01,,,\n"
    "PLAIN,D03,LN,6,9,,,,,\n"
    "PLAIN,D04,ACT2,10,15,,3,,,\n"
    "PLAIN,D05,ACTAM,16,26,,,,,\n"
    "PLAIN,D06,GLDES,27,36,,,,,\n"
    "PLAIN,D07,D_AMT,37,46,,,,,\n"
    "PLAIN,D08,C_AMT,47,56,,R,,,\n"
    "PLAIN,D09,+-,57,66,,RSPACE,,,\n"
    "PLAIN,D10,AMT+,67,76,,L,,,\n"
    "PLAIN,D11,AMT-,77,86,,ALL,,,\n"
    "PLAIN,D12,AMT,87,96,,X,,,\n"
    "PLAIN,D13,DATE,97,106,,dd/mm/yyyy,,,\n"
    "PLAIN,D14,YMD,107,108,,,,yyyymmdd,\n"
    "PLAIN,D15,MMYY,109,112,,,,,\n"
    "PLAIN,D16,YYMM,113,115,,,,,\n"
    "GEP,D01,DR_CR,1,2,,,,,\n"
    "GEP,D02,SPC,3,5,,,,,\n"
    "GEP,D03,ACT#,6,15,,,,,\n"
    "GEP,D04,FIX,16,18,,SGD,,,\n"
    "GEP,D05,XYZ,19,21,,,,,\n"
    "GEP,D06,D_AMT,22,33,,ALL,,,\n"
    "VUD,H01,FIX,1,3,,HDRX,,,\n"
    "VUD,H02,BATCH,4,8,,,,,\n"
    "VUD,H03,CRD,9,20,,ALL,,,\n"
    "VUD,H04,FIX,21,23,END,END,,,\n"
    "VUD,D01,BKID,1,5,,,,,\n"
    "VUD,D02,GLDES,6,40,,,,,\n"
    "VUD,D03,CRD,41,52,,,,,\n"
    "VUD,D04,SPC,53,54,,,,,\n"
    "VUD,D05,FIX,55,57,END,EOL,,,\n"
    "WEQ,D01,BATCH,1,4,,,,,\n"
    "WEQ,D02,CRD-D,5,14,,X,,,\n"
    "WEQ,D03,CRD-C,15,24,,X,,,\n"
    "WEQ,D04,TOTLN,25,28,,,,,\n"
    "WEQ,D05,DR_CR,29,30,,,,,\n"
    "WEQ,D06,FIX,31,32,,SG,,,\n"
    "WEQ,D07,AMT,33,44,,X,,,\n"
    "QOR,D01,BATCH,1,6,,,,,\n"
    "QOR,D02,DR_CR,7,8,,,,,\n"
    "QOR,D03,MM,9,10,,,,,\n"
    "QOR,D04,AMT,11,22,,ALL,,,\n"
    "BRAXEL,G01,,0,0,,GENERAL JOURNAL,,,\n"
    "BRAXEL,G02,,0,0,,PAYROLL,,,\n"
    "BRAXEL,H01,FIX,1,2,,H,|,,\n"
    "BRAXEL,H02,BATCH,3,8,,,,,C\n"
    "BRAXEL,D01,ACT#,1,25,,ALL,;,,C\n"
    "BRAXEL,D02,C_AMT,26,35,,X,,,\n"
    "DRUMLE,H01,FIX,1,4,,HEADER,,,\n"
    "DRUMLE,H02,BATCH,5,9,,,,,\n"
    "DRUMLE,H03,YMD,10,17,,,,dd/mm/yy,\n"
    "DRUMLE,D01,DR_CR,1,2,,,,,\n"
    "DRUMLE,D02,GLDESC,3,12,,,,,\n"
    "DRUMLE,D03,AMT,13,22,,R,,,\n"
    "DRUMLE,D04,FIX,23,24,,ABCDEF,,,\n"
    "MAV,H01,FIX,1,3,,MAV,,,\n"
    "MAV,H02,BATCH,4,7,,,,,\n"
    "MAV,H03,CRD,8,19,,RSPACE,,,\n"
    "MAV,D01,AMT,1,10,,D,,,\n"
    "MAV,D02,FIX,11,11,,|,,,\n"
    "MAV,D03,AMT,12,21,,C,,,\n"
    "JOP,D01,ACT#,1,8,,,,,\n"
    "JOP,D02,DATE,9,18,,dd/mm/yyyy,,,\n"
    "ROF,D01,ACT#,1,30,,ALL,,,\n"
    "ROF,D02,FIX,31,31,,|,,,\n"
    "NEB,D01,GL#,1,1,,,~,,\n"
    "NEB,D02,SPC,2,3,,,~,,\n"
    "NEB,D03,C_ACT,4,8,,,~,,\n"
    "NEB,D04,FIX,9,10,,ZZ,~,,\n"
    // Layouts whose one column ends the export.
    "BADACT2,D01,ACT2,1,5,,x,,,\n"
    "NOCUR,D01,CUR,1,3,,,,,\n"
    "EMPCL,D01,EMPC,1,8,,,,,\n"
    "TSEG,D01,T1,1,5,,,,,\n";

// The tests share one company folder, built once, while the output folder is new for each test.
// Batch counters raised by a successful export stay raised in the shared folder, so a test that
// expects fixed numbers from WEQ, VUD, QOR, BRAXEL, DRUMLE or MAV must be the one that moves that
// counter. A new test that exports one of these successfully needs a folder of its own.
class GLExportFileTest : public StartupFormSuite {
 protected:
  static void SetUpTestSuite() {
    // The base suite is set up first because the next statement builds the company through
    // `folders`, which this class does not create itself.
    SampleFoldersSuite::SetUpTestSuite();
    company = folders->WithTables("export", {{"GLPARA", exporttest::kParameterRows},
                                             {"OUTGL_D", kLayoutRows},
                                             {"GLCOST", exporttest::kCostRows},
                                             {"CTRSETUP", exporttest::kCostCentreRows},
                                             {"GLMAP", exporttest::kMapRows}});
  }
  void SetUp() override {
    StartupFormSuite::SetUp();
    // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array and
    // not a literal. A new folder for each test lets FileNamesIn(out) be compared with an exact
    // list, which shows up stray files as well as missing ones.
    char pattern[] = "/tmp/gl-export-XXXXXX";
    out = mkdtemp(pattern);
  }
  void TearDown() override {
    std::filesystem::remove_all(out);
    StartupFormSuite::TearDown();
  }

  String Target(const char* name) const { return out + "/" + name; }

  static std::string company;
  // Holds today at 7 March 2026 for the whole test. PLAIN's DATE column (07/03/2026) and the 0703
  // in the proposed file names come from it, so another date here changes both.
  ClockForTestingScope clock{EncodeDateTime(2026, 3, 7, 14, 30, 0, 0)};
  std::string out;
};
std::string GLExportFileTest::company;

// Looks the counter up by code and the key BATCH in the dialog's own table, which also moves that
// table's current row. A missing row gives "(none)", so it cannot be mistaken for a counter that
// is present but blank.
String BatchCounter(TQRJNDia& d, const String& code) {
  if (!d.wwTableBatch->FindKey({Variant(code), Variant(String("BATCH"))})) return "(none)";
  return d.wwTableBatch->FieldByName("PARAMETER")->AsString();
}

// The run of one company: one export of `kind` into `name`; the file's bytes.
struct OneExport {
  ExportDialog dialog;
  String failure;
  String counter;
  // Starts at -1, which no line count can be, so a 0 found later shows that the viewer was really
  // read and was empty.
  Integer viewerLinesAfter = -1;
  std::string bytes;
};

// Runs one export from opening the dialog to closing it. `prepare` comes before the export so that
// it can still change the run, for example its layout code. The counter and the viewer are read
// while the dialog is open, since both are reached through live forms and tables; the file is read
// back afterwards. A failure is returned as text, so callers check `failure` before they compare
// bytes.
OneExport ExportOnce(const std::string& folder, const char* company, char kind, const String& target,
                     const std::function<void(TQRJNDia&)>& prepare = nullptr) {
  OneExport run;
  run.dialog.saveAnswers = {target};
  run.dialog.Run(folder, company, [&](TQRJNDia& d) {
    if (prepare) prepare(d);
    run.failure = ExportFailure(d, kind);
    run.counter = BatchCounter(d, company);
    run.viewerLinesAfter = FormViewer->wwDBRichEdit1->Lines()->Count();
  });
  run.bytes = ReadBytes(target);
  return run;
}

TEST_F(GLExportFileTest, APlainFixedWidthLayoutWritesEveryAmountModeAndNoHeadOrGeneralLines) {
  const OneExport run = ExportOnce(company, "KESTREL", ' ', Target("plain.txt"));
  ASSERT_EQ(run.failure, "");
  // Columns: SPC | FIX cut | LN | ACT2 | ACTAM | GLDES | D_AMT zeros | C_AMT "R" | +- "RSPACE"
  // | AMT+ "L" | AMT- "ALL" | AMT "X" in cents | DATE | YMD | MMYY | YYMM.
  const std::string dates = "07/03/2026" "20060831" "0806" "068";
  // First line traced: two spaces, JRNL01 cut to JRN, line number 0001, 200 padded to six, 20.00.
  // padded to eleven, Bank padded to ten. The credit of 1232.21 then gives a zero debit, 1232.21
  // padded on the right, -1232.21 padded on the left, 000123221 with its sign behind, -1232.21
  // unpadded, and 123221. A debit such as 1234.50 carries + or no sign in the same places.
  const std::string expected = Lines({
      "  JRN0001200   20.00.     Bank      0000000.001232.21     -1232.21000123221--1232.21123221" + dates,
      "  JRN0002YIP   CC.100.YIP0Interco   0000000.0012.34         -12.34000001234--12.341234" + dates,
      "  JRN0003610   CC.100.6100Salaries  0001234.500.00         1234.50000123450+1234.50123450" + dates,
      "  JRN0004620   09.006.200           0000010.050.00           10.05000001005+10.051005" + dates,
  });
  EXPECT_EQ(run.bytes, expected);
  ASSERT_EQ(run.dialog.viewerShows.size(), 1u);
  EXPECT_EQ(run.dialog.viewerShows[0].size(), 4u);
  // The viewer's lines, each closed with CR LF, must rebuild the file exactly, so what the user is
  // shown and what is written cannot drift apart.
  std::string shown;
  for (const String& line : run.dialog.viewerShows[0]) shown += line + "\r\n";
  EXPECT_EQ(shown, expected);
  // The viewer was shown with four lines during the export and must be empty again once the export
  // has returned.
  EXPECT_EQ(run.viewerLinesAfter, 0);
  // Besides the bytes, the folder must hold just the target: a passing file left beside it would
  // fail here.
  EXPECT_EQ(exporttest::FileNamesIn(out), std::vector<String>{"plain.txt"});
}

// The export file is the run's, not the dialog's: written with no dialog from the run of the
// company's parameters, it is the file the Export button writes, and its batch counters move as
// they do there.
TEST_F(GLExportFileTest, TheFileWrittenWithNoDialogIsTheDialogsFile) {
  // A copy of its own: its exports move counters the other cases count from.
  const std::string folder = folders->WithTables("export-alone", {{"GLPARA", exporttest::kParameterRows},
                                                                  {"OUTGL_D", kLayoutRows},
                                                                  {"GLCOST", exporttest::kCostRows},
                                                                  {"CTRSETUP", exporttest::kCostCentreRows},
                                                                  {"GLMAP", exporttest::kMapRows}});
  // KESTREL covers fixed columns, GEP head lines with tabs, and QOR a layout that takes a number
  // from its counter, where the two files must differ by exactly that number.
  for (const char* company : {"KESTREL", "GEP", "QOR"}) {
    SCOPED_TRACE(company);
    const String viaDialog = Target((std::string(company) + "-dialog.txt").c_str());
    const String alone = Target((std::string(company) + "-alone.txt").c_str());
    // The dialog's export runs first and moves QOR's counter to 100. The run without a dialog then
    // starts from there, so swapping the two would swap the expected numbers.
    const OneExport run = ExportOnce(folder, company, ' ', viaDialog);
    ASSERT_EQ(run.failure, "");
    exporttest::NoDialogRun shown;
    std::vector<String> written;
    String counterBefore, counterAfter;
    // The counter is read through the export file's own table on both sides of Write, and Lines is
    // copied out inside the callback because `file` ends with it.
    shown.Run(folder, company, [&](TJournalRun& journal) {
      TGLExportFile file(journal, TExportReference{});
      counterBefore = file.BatchCounters->FindKey({Variant(String(company)), Variant(String("BATCH"))})
                          ? file.BatchCounters->FieldByName("PARAMETER")->AsString()
                          : String("(none)");
      file.Write(' ', alone);
      written = file.Lines();
      counterAfter = file.BatchCounters->FindKey({Variant(String(company)), Variant(String("BATCH"))})
                         ? file.BatchCounters->FieldByName("PARAMETER")->AsString()
                         : String("(none)");
    });
    EXPECT_TRUE(shown.messages.empty());
    std::string lines;
    for (const String& line : written) lines += line + "\r\n";
    EXPECT_EQ(ReadBytes(alone), lines);
    if (String(company) == "QOR") {
      // The journal number is the next of the counter, which the dialog's export moved before.
      EXPECT_EQ(counterBefore, "100");
      EXPECT_EQ(counterAfter, "101");
      std::string expected = run.bytes;
      // Turns the dialog's file into the expected one by raising each JV100 to JV101. Searching
      // again from the same place ends, because the new text no longer matches, and the equal
      // length leaves the other columns where they are.
      for (std::size_t at = expected.find("JV100"); at != std::string::npos; at = expected.find("JV100", at))
        expected.replace(at, 5, "JV101");
      EXPECT_EQ(ReadBytes(alone), expected);
    } else {
      EXPECT_EQ(counterAfter, counterBefore);
      EXPECT_EQ(ReadBytes(alone), run.bytes);
    }
  }
}

TEST_F(GLExportFileTest, TheProposedNamesAreTheProgramFolderKindAndTodaysDayAndMonth) {
  ExportDialog dialog;
  // An empty answer stands for a cancelled save dialog. Four are queued, one for each
  // WriteGLExportFile call below, so names are proposed but nothing is written.
  dialog.saveAnswers = {"", "", "", ""};
  // Started from another folder, the dialog still opens in the program's folder.
  const String workingFolder = GetCurrentDir();
  ASSERT_TRUE(SetCurrentDir(out));
  dialog.Run(company, "KESTREL", [&](TQRJNDia& d) {
    d.WriteGLExportFile('H');
    d.WriteGLExportFile('D');
    d.WriteGLExportFile(' ');
    // With a base name set, a blank kind proposes PAYJNL0703.txt; the call before it, without one,
    // proposes plain 0703.txt.
    d.Run.Session.ExportBaseName = "PAYJNL";
    d.WriteGLExportFile(' ');
  });
  const String folder = ExtractFilePath(ParamStr(0));
  EXPECT_EQ(dialog.proposedNames, (std::vector<String>{folder + "GLHDR0703.txt", folder + "GLDTL0703.txt",
                                                       folder + "0703.txt", folder + "PAYJNL0703.txt"}));
  // The working folder is put back before the remaining checks and before TearDown removes `out`,
  // which was the current folder until here.
  SetCurrentDir(workingFolder);
  EXPECT_EQ(dialog.proposedFolders, std::vector<String>(4, ExcludeTrailingPathDelimiter(folder)));
  EXPECT_TRUE(dialog.viewerShows.empty());
  EXPECT_TRUE(exporttest::FileNamesIn(out).empty());
}

TEST_F(GLExportFileTest, GepWritesTwoUploadHeadLinesAndTabFinishedFields) {
  const OneExport run = ExportOnce(company, "GEP", ' ', Target("gep.txt"));
  ASSERT_EQ(run.failure, "");
  const std::string& codes = exporttest::kGepUploadCodes;
  const std::string& titles = exporttest::kGepUploadTitles;
  // The field after SGD is ERR because the layout's formula code XYZ is not a known one: it yields
  // that text and the export goes on. SPC gives an empty field between two tabs, and the long YIP
  // account is cut to the ten columns 6 to 15. D_AMT shows 0.00 on the credit rows.
  EXPECT_EQ(run.bytes, Lines({codes, titles, "C\t\t2000\tSGD\tERR\t0.00\t", "C\t\tYIP0001234\tSGD\tERR\t0.00\t",
                              "D\t\t6100\tSGD\tERR\t1234.50\t", "D\t\t6200\tSGD\tERR\t10.05\t"}));
}

// The header export raises the counter to 42, and the detail export that follows leaves it there,
// so both files belong to one batch. The two kinds are therefore exported in this order within one
// dialog.
TEST_F(GLExportFileTest, VudWritesAHeaderFileWithTheRaisedBatchThenADetailFile) {
  ExportDialog dialog;
  dialog.saveAnswers = {Target("hdr.txt"), Target("dtl.txt")};
  String afterHeader, afterDetail;
  dialog.Run(company, "VUD", [&](TQRJNDia& d) {
    d.Run.Parameters.Set("GLBNK", "2000");  // the bank account whose rows name the bank
    EXPECT_EQ(ExportFailure(d, 'H'), "");
    afterHeader = BatchCounter(d, "VUD");
    EXPECT_EQ(ExportFailure(d, 'D'), "");
    afterDetail = BatchCounter(d, "VUD");
  });
  EXPECT_EQ(ReadBytes(Target("hdr.txt")), Lines({"HDRX\t42\t1244.55\tEND"}));
  // CRD is a total, not the row's amount: 1232.21 + 12.34 = 1244.55 stands on each line. The
  // detail column fills it with zeros to twelve places, while the header's ALL writes it bare. The
  // bank code appears on the row of account 2000 alone, and the column marked END has no tab
  // behind it.
  EXPECT_EQ(ReadBytes(Target("dtl.txt")), Lines({"DBS01\tBank\t000001244.55\t\tEOL",
                                                 "\tInterco\t000001244.55\t\tEOL",
                                                 "\tSalaries , Transport allowance\t000001244.55\t\tEOL",
                                                 "\t, E002\t000001244.55\t\tEOL"}));
  EXPECT_EQ(afterHeader, "42");
  EXPECT_EQ(afterDetail, "42");
  ASSERT_EQ(dialog.viewerShows.size(), 2u);
  EXPECT_EQ(dialog.viewerShows[0], std::vector<String>{"HDRX\t42\t1244.55\tEND"});
  EXPECT_EQ(dialog.viewerShows[1].size(), 4u);
}

TEST_F(GLExportFileTest, WeqNumbersItsFilesAfterTheCounterAndACancelledExportTakesNoNumber) {
  ExportDialog dialog;
  // The empty second answer cancels that export. It reports no failure, shows no viewer and leaves
  // the counter at 8, so the third export takes 9 and the numbers have no gap.
  dialog.saveAnswers = {Target("weq1.txt"), "", Target("weq2.txt")};
  std::vector<String> counters;
  dialog.Run(company, "WEQ", [&](TQRJNDia& d) {
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(ExportFailure(d, ' '), "");
      counters.push_back(BatchCounter(d, "WEQ"));
    }
  });
  // Builds the file expected for a batch. Each line repeats the batch, the debit sum 1234.50 +
  // 10.05, the credit sum 1232.21 + 12.34 and the count 0005, then gives 50 for a credit or 40 for
  // a debit. AMT with the value X prints 1232.21 here, where PLAIN prints 123221, so the meaning
  // of a value depends on the layout.
  auto weq = [](const std::string& batch) {
    const std::string sums = batch + "\t1244.55\t1244.55\t0005\t";
    return Lines({sums + "50\tSG\t1232.21\t", sums + "50\tSG\t12.34\t", sums + "40\tSG\t1234.50\t",
                  sums + "40\tSG\t10.05\t"});
  };
  EXPECT_EQ(ReadBytes(Target("weq1.txt")), weq("S8"));
  EXPECT_EQ(ReadBytes(Target("weq2.txt")), weq("S9"));
  EXPECT_EQ(counters, (std::vector<String>{"8", "8", "9"}));
  EXPECT_EQ(dialog.viewerShows.size(), 2u);
  EXPECT_TRUE(dialog.messages.empty());
}

// A layout numbered by a GLPARA counter of its own code (WEQ's, for company BRAXEL) counts on after
// the GL parameter form has been open, though that form keeps the dialog's GLPARA table to the
// company's rows.
TEST_F(GLExportFileTest, ALayoutsOwnCounterCountsOnAfterTheSetupForm) {
  // The company's ID row names WEQ as its layout, and the one BATCH row stands under WEQ with 7.
  // No BATCH row exists for BRAXEL, so the numbers 8 and 9 can come only from the layout's row.
  const std::string folder = folders->WithTables(
      "setup-then-export", {{"GLPARA", "CODE,ID,KEY,DESC,PARAMETER,FLAG\nBRAXEL,1,ID,,WEQ,\nWEQ,1,BATCH,,7,\n"},
                            {"OUTGL_D", kLayoutRows},
                            {"GLCOST", exporttest::kCostRows},
                            {"CTRSETUP", exporttest::kCostCentreRows},
                            {"GLMAP", exporttest::kMapRows}});
  ExportDialog dialog;
  dialog.saveAnswers = {Target("weq1.txt"), Target("weq2.txt")};
  bool setupShown = false;
  std::vector<String> failures, counters;
  dialog.Run(folder, "BRAXEL", [&](TQRJNDia& d) {
    {
      // Answers the setup form with OK while BitBtn4 is clicked. The check on kind and subject
      // lets other modal requests pass, and the inner block ends the responder before the exports
      // start.
      TModalResponderScope setup([&](TModalRequest& r) {
        if (r.Kind != mkForm || r.Subject != FormBatch) return;
        setupShown = true;
        FormBatch->SetModalResult(mrOk);
      });
      TestKit::Click(d.BitBtn4);
    }
    for (int i = 0; i < 2; ++i) {
      failures.push_back(ExportFailure(d, ' '));
      // Read through a table of its own: the dialog's keeps to BRAXEL's rows now.
      TAdsTable parameters(nullptr);
      parameters.SetAdsConnection(DataModule1->AdsConnection1);
      parameters.SetTableName("GLPARA.ADT");
      // FindKey below passes a code and then a key, so the index must list the fields in that same
      // order.
      parameters.SetIndexFieldNames("CODE;KEY");
      parameters.Open();
      counters.push_back(parameters.FindKey({Variant(String("WEQ")), Variant(String("BATCH"))})
                             ? parameters.FieldByName("PARAMETER")->AsString()
                             : String("(none)"));
    }
  });
  // Without this check the later expectations could hold even if the form had never opened, and
  // the case would prove nothing.
  ASSERT_TRUE(setupShown) << "the GL parameter form was not shown";
  EXPECT_EQ(failures, (std::vector<String>{"", ""}));
  EXPECT_EQ(counters, (std::vector<String>{"8", "9"}));
  // rfind with position 0 tests a prefix: it can match only at the start of the text. The tab in
  // the prefix keeps S8 from matching a number such as S80.
  EXPECT_EQ(ReadBytes(Target("weq1.txt")).rfind("S8\t", 0), 0u);
  EXPECT_EQ(ReadBytes(Target("weq2.txt")).rfind("S9\t", 0), 0u);
}

// Where users share GLCOST (company code BRAXEL), the sums and the count a layout writes are of
// the user's rows, as its lines are: CLERK's 500.00 beside MASTER's rows is none of MASTER's file
// (WEQ's sums and count on every line, after the batch number of its own GLPARA code, which this
// company lacks; VUD's debit sum in its header).
TEST_F(GLExportFileTest, SumsAndCountsOfASharedTableAreTheUsersRows) {
  struct Case {
    const char* layout;
    char kind;
    std::string expected;  // every line starts with it
  };
  // If CLERK's debit were added, the debit sum would be 1234.50 + 10.05 + 500.00 = 1744.55 in
  // place of 1244.55. WEQ starts at S1 because no BATCH row exists under its code, while VUD
  // counts on from the company's 41 to 42.
  const Case cases[] = {{"WEQ", ' ', "S1\t1244.55\t1244.55\t0005\t"}, {"VUD", 'H', "HDRX\t42\t1244.55\tEND"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    const std::string folder = folders->WithTables(
        std::string("shared-") + c.layout,
        {{"GLPARA", std::string("CODE,ID,KEY,DESC,PARAMETER,FLAG\nBRAXEL,1,ID,,") + c.layout +
                        ",\nBRAXEL,2,BATCH,,41,\nBRAXEL,3,BKID,,DBS01,\n"},
         {"OUTGL_D", kLayoutRows},
         {"GLCOST", std::string(exporttest::kCostRows) + "D,CC100,6100,TRANSP,500.00,Salaries,,,,P1,,,CLERK\n"},
         {"CTRSETUP", exporttest::kCostCentreRows},
         {"GLMAP", exporttest::kMapRows}});
    const OneExport run = ExportOnce(folder, "BRAXEL", c.kind, Target("shared.txt"));
    ASSERT_EQ(run.failure, "");
    std::istringstream lines(run.bytes);
    int count = 0;
    // getline splits at the LF and leaves the CR at the end of each line, which a prefix test does
    // not notice. The loop also counts the lines, since an empty file would otherwise pass.
    for (std::string line; std::getline(lines, line); ++count) EXPECT_EQ(line.rfind(c.expected, 0), 0u) << line;
    // A header file is a single record. The detail file has four lines, so a fifth would mean that
    // CLERK's row had been written too.
    EXPECT_EQ(count, c.kind == 'H' ? 1 : 4);
  }
}

TEST_F(GLExportFileTest, QorWritesThreeUploadHeadLinesAndItsJournalNumber) {
  const OneExport run = ExportOnce(company, "QOR", ' ', Target("qor.txt"));
  ASSERT_EQ(run.failure, "");
  const std::string codes =
      "BLDAT\tBUDAT\tBLART\tMONAT\tBUKRS\tWAERS\tXBLNR\tBKTXT\tWWERT\tNEWKO\tNEWBS\tNEWUM\tWRBTR\tMWSKZ\tKOSTL\t"
      "PRCTR\tAUFNR\tZUONR\tSGTXT";
  const std::string titles =
      "Document date\tPosting date\tDocument type\tFiscal period\tCompany code\tCurrency\tReference\t"
      "Document header text\tTranslation date\tG/L account\tPosting Keys\tSpecial G/L Ind.\tAmount in doc. curr.\t"
      "Tax code\tCost center\tProfit center\tOrder number\tAssignment\tText";
  const std::string types =
      "Date 8 (DDMY)\tDate 8 (DDMY)\tChar 2\tN  2\tChar 4\tChar 5\tChar 16\tChar 25\tDate 8 (DDMY)\tChar 17\t"
      "Char 2\tChar 1\tAmt4 13\tChar 2\tChar 10\tChar 10\tChar 12\tChar 18\tChar 50";
  // The lines follow the three head lines directly. DR_CR gives 40 for debits, 50 for the credit
  // to 2000 and 31 for the credit to the YIP account, which WEQ marks 50. With ALL, this AMT
  // column is still filled with zeros to its twelve places.
  EXPECT_EQ(run.bytes, Lines({codes, titles, types, "JV100\t50\t08\t000001232.21\t", "JV100\t31\t08\t000000012.34\t",
                              "JV100\t40\t08\t000001234.50\t", "JV100\t40\t08\t000000010.05\t"}));
  EXPECT_EQ(run.counter, "100");
}

TEST_F(GLExportFileTest, BraxelWritesGeneralLinesThenAHeaderPerProjectWithRisingBatchNumbers) {
  const OneExport run = ExportOnce(company, "BRAXEL", ' ', Target("braxel.txt"));
  ASSERT_EQ(run.failure, "");
  // The rows are grouped by project here, so their order differs from the other layouts: 6100 and
  // 2000 under batch 501, 6200 and the YIP account under 502. The header is H padded to two, the
  // delimiter |, then 501 padded to six inside quotes. An account is cut to its 25 columns before
  // the quotes are added, so the closing quote survives.
  EXPECT_EQ(run.bytes, Lines({"GENERAL JOURNAL", "PAYROLL", "H |\"501   \"", "\"6100-CC100-FIN\";0.00",
                              "\"2000\";1232.21", "H |\"502   \"", "\"6200-PS900\";0.00",
                              "\"YIP0001234567890123456-CC\";12.34"  // ACT# cut to its 25 characters
                              }));
  // Each header takes a number of its own, so two projects move the counter by two, from 500 to
  // 502.
  EXPECT_EQ(run.counter, "502");
}

TEST_F(GLExportFileTest, DrumleWritesItsHeaderRecordAndKeepsBlankDescriptionsPadded) {
  const OneExport run = ExportOnce(company, "DRUMLE", ' ', Target("drumle.txt"));
  ASSERT_EQ(run.failure, "");
  // A fixed text in the header is not cut: HEADER stays whole in columns 1 to 4, while ABCDEF in a
  // detail line is cut to AB. The row without a description keeps ten blanks, without which its
  // amount would move left out of its columns.
  EXPECT_EQ(run.bytes, Lines({"HEADER13   31/08/06", "50Bank      1232.21   AB", "50Interco   12.34     AB",
                              "40Salaries  1234.50   AB", "40          10.05     AB"}));
  EXPECT_EQ(run.counter, "13");
}

TEST_F(GLExportFileTest, MavWritesItsHeaderRecordAndAmountsOnTheirOwnSide) {
  const OneExport run = ExportOnce(company, "MAV", ' ', Target("mav.txt"));
  ASSERT_EQ(run.failure, "");
  // The header puts the number 4 in four columns and the total, padded on the left, in twelve,
  // which makes eight blanks between them. In the details, D prints the amount of a debit row and
  // C that of a credit row; the other side shows 0.00 and is not left blank.
  EXPECT_EQ(run.bytes, Lines({"MAV4        1244.55", "0.00|1232.21", "0.00|12.34", "1234.50|0.00", "10.05|0.00"}));
  EXPECT_EQ(run.counter, "4");
}

TEST_F(GLExportFileTest, JopMapsDebitAccountsAndDatesFromThePostingDate) {
  ExportDialog dialog;
  // Both exports go to the same name. The first fails for want of a mapping, and the second must
  // then succeed as if it had not been tried.
  dialog.saveAnswers = {Target("jop.txt"), Target("jop.txt")};
  String unmapped;
  // A folder of its own: the test adds a GLMAP row.
  const std::string folder = folders->WithTables("jop", {{"GLPARA", exporttest::kParameterRows},
                                                        {"OUTGL_D", kLayoutRows},
                                                        {"GLCOST", exporttest::kCostRows},
                                                        {"GLMAP", exporttest::kMapRows}});
  dialog.Run(folder, "JOP", [&](TQRJNDia& d) {
    FormRef->wwDBDateTimePicker1->SetDate(EncodeDate(2006, 8, 31));
    unmapped = ExportFailure(d, ' ');
    // Supplies the missing pair PS900 and 6200 through the dialog's own table. This must stay in
    // the test's own folder: the failure cases further down rely on the shared folder still
    // lacking this row.
    d.wwTableGLMap->Append();
    d.wwTableGLMap->FieldByName("COSTCENTRE")->SetAsString("PS900");
    d.wwTableGLMap->FieldByName("ACCT")->SetAsString("6200");
    d.wwTableGLMap->FieldByName("GLACT")->SetAsString("M-6200");
    d.wwTableGLMap->Post();
    EXPECT_EQ(ExportFailure(d, ' '), "");
  });
  EXPECT_EQ(unmapped, "Map code not found for Cost Centre PS900 GL Code : 6200");
  // Debit accounts are replaced by their mapped codes, while credit accounts are written as they
  // are and cut to eight columns, so the long one becomes YIP00012. The date is the one set in the
  // picker above, not the clock's.
  EXPECT_EQ(ReadBytes(Target("jop.txt")), Lines({"2000    31/08/2006", "YIP0001231/08/2006", "M-6100  31/08/2006",
                                                 "M-6200  31/08/2006"}));
  EXPECT_EQ(dialog.viewerShows.size(), 1u);
}

TEST_F(GLExportFileTest, RofJoinsAccountAndCostCentreAndNebDelimitsEvaluatedColumns) {
  const OneExport rof = ExportOnce(company, "ROF", ' ', Target("rof.txt"));
  ASSERT_EQ(rof.failure, "");
  // The cost centre is joined with a dash, and an account without one gets no dash. The value ALL
  // leaves out the padding to thirty columns, so | follows the text at once.
  EXPECT_EQ(rof.bytes, Lines({"2000|", "YIP0001234567890123456-CC100|", "6100-CC100|", "6200-PS900|"}));
  const OneExport neb = ExportOnce(company, "NEB", ' ', Target("neb.txt"));
  ASSERT_EQ(neb.failure, "");
  // GL# keeps its dash even without a cost centre, as in 2000-. The delimiter ~ follows GL# and
  // C_ACT but not SPC or FIX, although their rows name it too. C_ACT is cut to five characters on
  // credit rows and empty on debit rows, where its delimiter is still written.
  EXPECT_EQ(neb.bytes, Lines({"2000-~  2000~ZZ", "YIP0001234567890123456-CC100~  YIP00~ZZ", "6100-CC100~  ~ZZ",
                              "6200-PS900~  ~ZZ"}));
}

TEST_F(GLExportFileTest, ALayoutWithoutRowsWritesOneEmptyLinePerRowWithAnAmount) {
  // Switches the run to a code that has no rows in OUTGL_D. That is not a failure: each line is
  // written with no columns, which leaves four bare line ends.
  const OneExport run = ExportOnce(company, "KESTREL", ' ', Target("empty.txt"), [](TQRJNDia& d) { d.Run.LayoutCode = "NOROWS"; });
  ASSERT_EQ(run.failure, "");
  EXPECT_EQ(run.bytes, "\r\n\r\n\r\n\r\n");
  ASSERT_EQ(run.dialog.viewerShows.size(), 1u);
  EXPECT_EQ(run.dialog.viewerShows[0], std::vector<String>(4, String()));
}

TEST_F(GLExportFileTest, AFailedExportLeavesNoFileTheOlderFileAndTheCountersAsTheyWere) {
  // The first five cases fail while a column is worked out, the last three while the file is
  // written. The write failures use WEQ, DRUMLE and QOR because these take batch numbers, so a
  // counter raised too early would show.
  const struct {
    const char* name;
    const char* company;
    const char* layout;  // empty: the company's own
    bool injectWriteError;
    bool missingFolder;
    const char* message;
  } cases[] = {
      {"ACT2 without a number", "KESTREL", "BADACT2", false, false, "'x' is not a valid integer value"},
      {"CUR without its row", "ROF", "NOCUR", false, false, "Unable to Locate Currency Code in the Setup Parameter!"},
      {"EMPC without EMP_NO", "KESTREL", "EMPCL", false, false, "Field 'EMP_NO' not found"},
      {"T1 without CTRSETUP", "KESTREL", "TSEG", false, false, "GL Mapping for Cost Centre PS900 not found !"},
      {"ACT# without GLMAP", "JOP", "", false, false, "Map code not found for Cost Centre PS900 GL Code : 6200"},
      {"write error", "WEQ", "", true, false, "\": Disk full"},
      {"header write error", "DRUMLE", "", true, false, "\": Disk full"},
      {"missing folder", "QOR", "", false, true, "\": Invalid filename"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const String target = c.missingFolder ? Target("no-such-folder/out.txt") : Target("older.txt");
    // The older file is written anew for each case, so that a case which damaged it cannot spoil
    // the next one.
    exporttest::WriteBytes(Target("older.txt"), "older\r\n");
    ExportDialog dialog;
    dialog.saveAnswers = {target};
    String failure, before, after;
    Integer viewerLines = -1;
    dialog.Run(company, c.company, [&](TQRJNDia& d) {
      if (*c.layout) d.Run.LayoutCode = c.layout;
      // The counter is compared with its own value before the export and not with a fixed number,
      // because successful exports in other tests may already have raised it in this shared
      // folder.
      before = BatchCounter(d, c.company);
      // The failure is armed directly before the export, after the dialog has opened, so that no
      // earlier write uses it up. It is cleared right afterwards in case the export never reached
      // a write.
      if (c.injectWriteError) FailNextFileWrite(ENOSPC);
      failure = ExportFailure(d, ' ');
      ClearFileWriteFailure();
      after = BatchCounter(d, c.company);
      viewerLines = FormViewer->wwDBRichEdit1->Lines()->Count();
    });
    EXPECT_NE(failure.find(c.message), String::npos) << failure;
    if (c.injectWriteError || c.missingFolder) {
      // For write failures the message must name the file the user chose, not the passing file the
      // text goes through first.
      EXPECT_NE(failure.find("Cannot write the GL export file \"" + target + "\": "), String::npos) << failure;
    }
    EXPECT_EQ(after, before);
    EXPECT_TRUE(dialog.viewerShows.empty());
    EXPECT_EQ(viewerLines, 0);
    EXPECT_EQ(ReadBytes(Target("older.txt")), "older\r\n");
    EXPECT_EQ(exporttest::FileNamesIn(out), std::vector<String>{"older.txt"});
  }
}

TEST_F(GLExportFileTest, ALayoutTableWithoutTheDelimiterFieldEndsTheProjectJournalWithoutAFile) {
  // Removes DELIMITER from the table's schema, so its rows are given here with a header line that
  // lacks the column as well.
  const std::string folder = folders->WithSchemaChange(
      "no-delimiter", "  DELIMITER C 5\n", "",
      {{"GLPARA", exporttest::kParameterRows},
       {"OUTGL_D", "CODE,FIELDTYPE,FORMULA_CODE,COL_FROM,COL_TO,VALUE\n"
                   "BRAXEL,G01,,0,0,GENERAL JOURNAL\nBRAXEL,H01,FIX,1,2,H\nBRAXEL,D01,ACT#,1,25,ALL\n"},
       {"GLCOST", exporttest::kCostRows}});
  ExportDialog dialog;
  dialog.saveAnswers = {Target("braxel.txt")};
  String failure, counter;
  dialog.Run(folder, "BRAXEL", [&](TQRJNDia& d) {
    failure = ExportFailure(d, ' ');
    counter = BatchCounter(d, "BRAXEL");
  });
  EXPECT_NE(failure.find("Field 'DELIMITER' not found"), String::npos) << failure;
  // The exact 500 can be expected because the folder is this test's own. BRAXEL would take its
  // first number, 501, with the first project header, and a failed export must not keep it.
  EXPECT_EQ(counter, "500");
  EXPECT_TRUE(dialog.viewerShows.empty());
  EXPECT_TRUE(exporttest::FileNamesIn(out).empty());
}

// TRADE writes into the outside table, here one that no PATH names: no file is proposed.
TEST_F(GLExportFileTest, TheOutsideTableLayoutProposesNoFile) {
  // No answer is queued, since a save dialog must not come up at all. Only the presence of a
  // failure is checked, not its text.
  ExportDialog dialog;
  String failure;
  dialog.Run(company, "KESTREL", [&](TQRJNDia& d) {
    d.Run.LayoutCode = "TRADE";
    failure = ExportFailure(d, ' ');
  });
  EXPECT_FALSE(failure.empty());
  EXPECT_TRUE(dialog.proposedNames.empty());
}

TEST_F(GLExportFileTest, PassingFilesLeftByKilledExportsGoAndOneStillWrittenStays) {
  // .part2 and .part7 were left by exports that were killed; .part1 is being written by an
  // export that is still running, which holds it.
  for (const char* stale : {"plain.txt.part2", "plain.txt.part7"}) exporttest::WriteBytes(Target(stale), "");
  exporttest::WriteBytes(Target("plain.txt.part1"), "partial");
  // An flock belongs to the open file and not to the process, so this lock counts against the
  // export even though both run in the same process. Opening for reading is enough to take it.
  const int held = open(Target("plain.txt.part1").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  const OneExport run = ExportOnce(company, "KESTREL", ' ', Target("plain.txt"));
  // Closing the descriptor gives up the lock. It is done before the assertion, which may leave the
  // test early and would otherwise keep the file held.
  close(held);
  ASSERT_EQ(run.failure, "");
  EXPECT_EQ(run.bytes.substr(0, 2), "  ");
  // The two abandoned files are gone, and the held one is still there with its content untouched,
  // so the export had to pick another passing name.
  EXPECT_EQ(exporttest::FileNamesIn(out), (std::vector<String>{"plain.txt", "plain.txt.part1"}));
  EXPECT_EQ(ReadBytes(Target("plain.txt.part1")), "partial");

  // Once nobody holds it, the next export of the name removes it too.
  const OneExport again = ExportOnce(company, "KESTREL", ' ', Target("plain.txt"));
  ASSERT_EQ(again.failure, "");
  EXPECT_EQ(exporttest::FileNamesIn(out), std::vector<String>{"plain.txt"});
}

// A name as long as the file system takes (here 251 bytes, with no room for ".part1") is
// written; its passing file's name is cut short, and one a killed export of it left goes.
TEST_F(GLExportFileTest, ANameAsLongAsTheFileSystemTakesIsWritten) {
  // 247 + 4 = 251 bytes, and six more for .part1 would make 257, past the usual limit of 255 for
  // one name. The stale name below has the 240 characters that remain after the cut, so it also
  // pins how cleanup recognises the shortened form.
  const String name = String(247, 'n') + ".txt";
  const String stale = String(240, 'n') + ".part3";
  exporttest::WriteBytes(Target(stale.c_str()), "");
  const OneExport run = ExportOnce(company, "KESTREL", ' ', Target(name.c_str()));
  ASSERT_EQ(run.failure, "");
  EXPECT_EQ(run.bytes.substr(0, 2), "  ");
  EXPECT_EQ(exporttest::FileNamesIn(out), std::vector<String>{name});
}

TEST_F(GLExportFileTest, AReadOnlyFolderIsNamedInTheMessage) {
  // The older file has to be written before the folder becomes read-only on the next line.
  exporttest::WriteBytes(Target("older.txt"), "older\r\n");
  ReadOnlyFolder readOnly(out);
  // Root is not held back by permission bits, so such a run needs a mount to get a read-only
  // folder; where that is not allowed, the case is skipped and not failed.
  if (!readOnly.Made()) GTEST_SKIP() << "running as root without the right to mount: no read-only folder can be made";
  const OneExport run = ExportOnce(company, "KESTREL", ' ', Target("older.txt"));
  // The whole message is compared here, prefix included, unlike the failure table above, which
  // looks for parts of it.
  EXPECT_EQ(run.failure, "I/O error: Cannot write the GL export file \"" + Target("older.txt") + "\": File access denied");
  EXPECT_EQ(run.bytes, "older\r\n");
  EXPECT_EQ(exporttest::FileNamesIn(out), std::vector<String>{"older.txt"});
}

}  // namespace
