// The "Export Journal" dialog's Preview and Export clicked offscreen on the generated sample
// company, with the company code of the general rules: the posting run, the error report,
// the trial check, the template journal, the preview and the export by layout code, and the
// hand-over to the "Export Program" form. Every modal window is answered and noted.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "adsdb/AdsConnection.h"
#include "adsdb/AdsQuery.h"
#include "adsdb/AdsTable.h"
#include "app/base/DataModule1.h"
#include "app/base/FormMsg.h"
#include "app/base/PayrollDates.h"
#include "app/base/PayrollPasswords.h"
#include "app/base/PayrollSettings.h"
#include "app/journal/FormRef.h"
#include "app/journal/FormViewer.h"
#include "app/start/FormSH.h"
#include "app/workbooks/FormGLexcel2.h"
#include "controls/composite/DBRichEdit.h"
#include "app/journal/QRJNDia.h"
#include "app/start/StartupSetUp.h"
#include "app/tests/GLExportSupport.h"
#include "app/tests/GLPostingSupport.h"
#include "app/tests/JournalDialogSupport.h"
#include "app/tests/SampleFolders.h"
#include "app/tests/ServerCompanies.h"
#include "controls/composite/DateTimePicker.h"
#include "controls/foundation/DBEdit.h"
#include "platform/data/Fields.h"
#include "platform/gui/Application.h"
#include "platform/gui/Button.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/Label.h"
#include "platform/gui/TestKit.h"
#include "platform/richedit/RichEdit.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/DateFormat.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/Variant.h"
#include "report/engine/Report.h"
#include "report/engine/ReportTemplate.h"
#include "report/engine/tests/PageDump.h"
#include "report/preview/PrintPreview.h"
#include "report/preview/Viewer.h"

namespace {

using exporttest::Lines;
using exporttest::ReadBytes;

// The EMPCODE (or another field) of every row of an open dataset, from its first row.
std::vector<String> Column(TDataSet* data, const char* field) {
  std::vector<String> values;
  for (data->First(); !data->Eof(); data->Next()) values.push_back(data->FieldByName(field)->AsString());
  return values;
}

std::vector<String> TableColumn(const String& table, const char* field, bool encrypted = false) {
  TAdsTable reader(nullptr);
  reader.SetAdsConnection(DataModule1->AdsConnection1);
  reader.SetTableName(table);
  reader.Open();
  if (encrypted) EnableTableEncryption(&reader, kPayrollTablePassword);
  std::vector<String> values = Column(&reader, field);
  reader.Close();
  return values;
}

// Sets the dialog company's GLPARA row of `key`, adding it when there is none.
void SetParameter(TQRJNDia& d, const String& key, const String& value) {
  if (d.wwTableBatch->FindKey({Variant(d.Run.CompanyCode), Variant(key)})) {
    d.wwTableBatch->Edit();
  } else {
    d.wwTableBatch->Append();
    d.wwTableBatch->FieldByName("CODE")->SetAsString(d.Run.CompanyCode);
    d.wwTableBatch->FieldByName("KEY")->SetAsString(key);
  }
  d.wwTableBatch->FieldByName("PARAMETER")->SetAsString(value);
  d.wwTableBatch->Post();
}

void RemoveParameter(TQRJNDia& d, const String& key) {
  if (d.wwTableBatch->FindKey({Variant(d.Run.CompanyCode), Variant(key)})) d.wwTableBatch->Delete();
}

// One dialog session: the modal windows it showed, in order, as short texts.
struct FlowRun {
  std::deque<String> saveAnswers;
  std::vector<String> events;
  std::vector<String> proposedNames;
  std::vector<std::vector<String>> viewerShows;
  // Called while a report's preview is shown, with the report.
  std::function<void(TppReport&)> onPrint;
  // The first page of every preview, as a page dump.
  std::vector<std::string> printedPages;
  std::function<void(TFormRef&)> onReference;
  // Called while a message box is shown, with its request, and while the save dialog is.
  std::function<void(TModalRequest&)> onMessage;
  std::function<void()> onSave;

  void Run(const std::string& folder, const char* company, const std::function<void(TQRJNDia&)>& look) {
    TModalResponderScope responder([&](TModalRequest& r) { Answer(r, look); });
    TPayrollSession formSession;
    RunWithSetUp(formSession, folder, TStartupSetUp{200608, 2006, 8, company}, [&] {
      ShowQRJNDia(formSession);
    });
    TestKit::ProcessMessages();
  }

  // The road of a user: the start-up form's fourth button on the folder opens the dialog.
  void RunFromStartUp(const std::string& folder, const std::function<void(TQRJNDia&)>& look) {
    TModalResponderScope responder([&](TModalRequest& r) { Answer(r, look); });
    std::unique_ptr<TFormSH> form(NewForm<TFormSH>(nullptr));
    form->Show();
    form->Edit1->SetText(folder);
    TestKit::Click(form->Button4);
    TestKit::ProcessMessages();
  }

  void Answer(TModalRequest& r, const std::function<void(TQRJNDia&)>& look) {
    {
      if (r.Kind == mkMessage) {
        events.push_back("message " + r.Text);
        if (onMessage) onMessage(r);
        return;
      }
      if (r.Kind == mkFileSave) {
        proposedNames.push_back(QRJNDia->SaveDialog1->FileName());
        if (onSave) onSave();
        const String answer = saveAnswers.empty() ? String() : saveAnswers.front();
        if (!saveAnswers.empty()) saveAnswers.pop_front();
        events.push_back("save " + ExtractFileName(answer));
        r.Result = answer.empty() ? mrCancel : mrOk;
        r.Value = answer;
        return;
      }
      if (r.Kind != mkForm) return;
      auto* form = dynamic_cast<TCustomForm*>(r.Subject);
      if (!form) return;
      if (form == QRJNDia) {
        look(*QRJNDia);
      } else if (form == FormViewer) {
        std::vector<String> shown;
        TStrings* lines = FormViewer->wwDBRichEdit1->Lines();
        for (Integer i = 0; i < lines->Count(); ++i) shown.push_back(lines->Strings(i));
        viewerShows.push_back(shown);
        events.push_back("viewer");
      } else if (form == FormRef) {
        events.push_back("reference");
        if (onReference) onReference(*FormRef);
      } else if (form == FormGLexcel2) {
        const TJournalRun& run = FormGLexcel2->Run();
        events.push_back("excel " + FormGLexcel2->Caption() + "|" + run.LayoutCode + "|" + run.CompanyIdText + "|" +
                         run.JournalDateText + "|" + FormGLexcel2->Edit1->Text());
      } else if (auto* report = dynamic_cast<TppReport*>(form->Owner())) {
        events.push_back("print " + report->Name());
        if (auto* preview = dynamic_cast<TppPrintPreview*>(form); preview && preview->Viewer()->GetCurrentPage())
          printedPages.push_back(ppDumpPage(preview->Viewer()->GetCurrentPage()));
        if (onPrint) onPrint(*report);
      }
      form->SetModalResult(mrOk);
    }
  }
};

bool BothEnabled(TQRJNDia& d) { return d.BitBtn2->Enabled() && d.BitBtn3->Enabled(); }

const char* const kOnlySGPS020 = "AND EMPLOYEE.EMP_NO='SGPS020'";

// GLCOST rows with their DEBIT and CREDIT columns, of two users: MASTER's SGPS002 is out by
// one dollar, CLERK's SGPS003 by six.
const char* const kTrialRows =
    "DEBIT_CREDIT,COST_CENTRE,GLCODE,EMPCODE,AMOUNT,DEBIT,CREDIT,USERID\n"
    "D,CC100,6100,SGPS001,10.00,10.00,0,MASTER\n"
    "C,,2200,SGPS001,10.00,0,10.00,MASTER\n"
    "D,CC100,6100,SGPS002,5.00,5.00,0,MASTER\n"
    "C,,2200,SGPS002,4.00,0,4.00,MASTER\n"
    "D,CC200,6100,SGPS003,7.00,7.00,0,CLERK\n"
    "C,,2200,SGPS003,1.00,0,1.00,CLERK\n";

class JournalFlows : public SampleFoldersSuite {
 protected:
  void SetUp() override {
    std::remove(PayrollSettingsFileName().c_str());
    char pattern[] = "/tmp/journal-flows-XXXXXX";
    out = mkdtemp(pattern);
  }
  void TearDown() override { std::filesystem::remove_all(out); }

  String Target(const char* name) const { return out + "/" + name; }

  FormatSettingsScope formats;
  ClockForTestingScope clock{EncodeDateTime(2026, 3, 7, 14, 30, 0, 0)};
  std::string out;
};

TEST_F(JournalFlows, PreviewPostsThePeriodTotalsItAndPrintsTheNonZeroRows) {
  FlowRun run;
  std::vector<String> printedAmounts;
  String statement;
  run.onPrint = [&](TppReport&) {
    statement = QRJNDia->wwQueryGL->SQL()->Text();
    printedAmounts = Column(QRJNDia->wwQueryGL, "AMOUNT");
  };
  Int64 debit = -1, credit = -1;
  bool enabled = false;
  run.Run(folders->Sample(), "KESTREL", [&](TQRJNDia& d) {
    TestKit::Click(d.BitBtn2);
    debit = d.DebitTotal;
    credit = d.CreditTotal;
    enabled = BothEnabled(d);
  });
  // EXPORT "NO" and layout code PLAIN: no Excel form.
  EXPECT_EQ(run.events, std::vector<String>{"print ppReport1"});
  EXPECT_EQ(statement, "Select * FROM GLCOST WHERE AMOUNT <> 0 ORDER BY DEBIT_CREDIT,COST_CENTRE,GLCODE,EMPCODE\r\n");
  EXPECT_EQ(printedAmounts.size(), 29u);  // the sample's journal of the general rules
  // 14795.43 on each side, in 1/10000 units.
  EXPECT_EQ(debit, 147954300);
  EXPECT_EQ(credit, 147954300);
  EXPECT_TRUE(enabled);
}

TEST_F(JournalFlows, AJournalThatDoesNotBalanceIsShownWithASayButNeverWritten) {
  // Without the SDF payable line the levy's debit has no credit: debits 14795.43 (SDF 8.45
  // less its 0.45 cents, 8.00), credits 14795.43 - 8.00 = 14787.43.
  const std::string folder =
      folders->WithTables("unbalanced", {{"GLBODY", postingtest::SampleTable("GLBODY", {{"C,02,SDF", ""}})}});
  const String said =
      "message Company code KESTREL: the journal of period 200608 does not balance: debits 14,795.43, credits "
      "14,787.43, a difference of 8.00 !";
  FlowRun preview;
  preview.Run(folder, "KESTREL", [&](TQRJNDia& d) { TestKit::Click(d.BitBtn2); });
  EXPECT_EQ(preview.events, (std::vector<String>{said, "print ppReport1"}));
  FlowRun exported;
  exported.saveAnswers = {Target("unbalanced.txt")};
  exported.Run(folder, "KESTREL", [&](TQRJNDia& d) { TestKit::Click(d.BitBtn3); });
  // Written, the journal would post the difference nowhere.
  EXPECT_EQ(exported.events, (std::vector<String>{said + " No GL file is written."}));
  EXPECT_FALSE(std::filesystem::exists(Target("unbalanced.txt")));
}

TEST_F(JournalFlows, MerlesClaimsAndTheirTallyThroughTheDialog) {
  // MERLE's parameters: overtime CPF apart, claims, GST account 6290. Its journal holds the
  // claims' two rows and the GST row beside the 29 rows of the general rules, balanced.
  FlowRun run;
  std::size_t printedRows = 0;
  run.onPrint = [&](TppReport&) { printedRows = Column(QRJNDia->wwQueryGL, "AMOUNT").size(); };
  Int64 debit = -1, credit = -1;
  run.Run(folders->Sample(), "MERLE", [&](TQRJNDia& d) {
    TestKit::Click(d.BitBtn2);
    debit = d.DebitTotal;
    credit = d.CreditTotal;
  });
  EXPECT_EQ(run.events, std::vector<String>{"print ppReport1"});
  EXPECT_EQ(printedRows, 32u);
  EXPECT_EQ(debit, 147954300);
  EXPECT_EQ(credit, 147954300);

  // With the trial box ticked the claim tally names every approved claim that differs from the
  // transport paid, before the trial check.
  FlowRun trial;
  trial.Run(folders->Sample(), "MERLE", [&](TQRJNDia& d) {
    d.CheckBoxTrial->SetChecked(true);
    TestKit::Click(d.BitBtn2);
  });
  ASSERT_GE(trial.events.size(), 3u);
  EXPECT_EQ(std::vector<String>(trial.events.begin(), trial.events.begin() + 3),
            (std::vector<String>{"message Employee# SGPS001 Code# TRANSP Employer Amount is not tally with Modified pay!",
                                 "message Employee# SGPS002 Code# TRANSP Employer Amount is not tally with Modified pay!",
                                 "message Employee# SGPS020 Code# TRANSP Employer Amount is not tally with Modified pay!"}));
}

TEST_F(JournalFlows, TheExcelFormFollowsOnlyWhenTheCompanyAsksForIt) {
  const std::string folder = folders->WithTables("excel", {{"GLPARA", "CODE,ID,KEY,DESC,PARAMETER,FLAG\n"
                                                                      "KESTREL,1,ID,,PLAIN,\nKESTREL,2,EXPORT,,NO,\n"
                                                                      "KESTREL,3,REFD,,REF-DATE,\nKESTREL,4,JNDT,,31/08/2006,\n"
                                                                      "KESTREL,5,COMID,,CO-9,\n"}});
  const struct {
    const char* layout;
    const char* exportValue;
    bool offered;
  } cases[] = {{"PLAIN", "NO", false}, {"PLAIN", "YES", true}, {"QOR", "NO", true},  {"FELMOR", "NO", true},
               {"MURKA", "NO", true},  {"KWEL", "NO", true},   {"ZUB", "NO", true},  {"VOSKE", "NO", true},
               {"DRUMLE", "NO", false}, {"UZA", "NO", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout + std::string(" ") + c.exportValue);
    FlowRun run;
    run.Run(folder, "KESTREL", [&](TQRJNDia& d) {
      SetParameter(d, "ID", c.layout);
      SetParameter(d, "EXPORT", c.exportValue);
      d.Run.Session.EmployeeClause = kOnlySGPS020;
      TestKit::Click(d.BitBtn2);
    });
    const String report = String(c.layout) == "UZA" ? "ppReport3" : "ppReport1";
    std::vector<String> expected{"print " + report};
    // JNDT wins over REFD.
    if (c.offered) expected.push_back(String("excel Export Program|") + c.layout + "|CO-9|31/08/2006|" + ProgramFolder() + "GLREPORT.XLS");
    EXPECT_EQ(run.events, expected);
  }

  // For company code ZUB the company id is the session's.
  FlowRun zub;
  zub.Run(folder, "KESTREL", [&](TQRJNDia& d) {
    d.Run.CompanyCode = "ZUB";
    d.Run.Session.CompanyIdText = "Z-77";
    TGLParameters parameters;
    parameters.Set("ID", "ZUB");
    parameters.Set("COMID", "CO-9");
    TakeGLParameters(d.Run, parameters);
    d.OpenExcelExport();
  });
  EXPECT_EQ(zub.events, std::vector<String>{"excel Export Program|ZUB|Z-77||" + ProgramFolder() + "GLREPORT.XLS"});
  EXPECT_EQ(FormGLexcel2, nullptr);
}

TEST_F(JournalFlows, ExportWritesTheLayoutsFileAndShowsItsLinesInTheViewer) {
  const std::string folder = folders->Sample();
  FlowRun run;
  run.saveAnswers = {Target("journal.txt")};
  bool enabled = false;
  run.Run(folder, "KESTREL", [&](TQRJNDia& d) {
    d.Run.Session.EmployeeClause = kOnlySGPS020;
    TestKit::Click(d.BitBtn3);
    enabled = BothEnabled(d);
  });
  EXPECT_EQ(run.events, (std::vector<String>{"save journal.txt", "viewer"}));
  EXPECT_EQ(run.proposedNames, std::vector<String>{ExtractFilePath(ParamStr(0)) + "0703.txt"});
  // SGPS020's postings in the sample's plain layout: a fixed text, the account's first four
  // characters, the description cut to ten, the debit zero-filled and the credit left-aligned;
  // on the dialog's order: side, cost centre, account. SDF 2.45 less its cents; the cheque
  // pays the nett wage.
  const std::string expected = Lines({
      "JNL2100 CPF payabl0000000.001122.00   ",
      "JNL2110 SDF payabl0000000.002.00      ",
      "JNL2220 Cheques pa0000000.002720.00   ",
      "JNL6210 Skills dev0000002.000.00      ",
      "JNL6100 Salaries  0003300.000.00      ",
      "JNL6120 Allowances0000100.000.00      ",
      "JNL6200 Employer C0000442.000.00      ",
  });
  EXPECT_EQ(ReadBytes(Target("journal.txt")), expected);
  ASSERT_EQ(run.viewerShows.size(), 1u);
  EXPECT_EQ(run.viewerShows[0].size(), 7u);
  EXPECT_TRUE(enabled);
}

TEST_F(JournalFlows, ExportGoesTheWayOfTheLayoutCode) {
  // A copy of its own: the layout codes set here stay in it, and other tests run on the sample.
  // MAV's one column is the batch, to show which number its lines take.
  const std::string folder =
      folders->WithTables("layout-codes", {{"OUTGL_D", postingtest::SampleTable("OUTGL_D", {}, "MAV,D01,BATCH,1,4")}});
  struct Case {
    const char* layout;
    bool exportYes;
    std::vector<String> events;
  };
  const String excelHeadCount = "excel Export Program|DRUMLE|||C:\\HEADCOUNT.TXT";
  const Case cases[] = {
      // Two files, and no Excel form even with EXPORT "YES".
      {"VUD", true, {"save hdr.txt", "viewer", "save dtl.txt", "viewer"}},
      {"MAV", false, {"reference", "save one.txt", "viewer"}},
      {"JOP", false, {"reference", "save one.txt", "viewer"}},
      {"TIK", false, {"reference", "save one.txt", "viewer"}},
      {"PLAIN", true, {"save one.txt", "viewer"}},
      {"DRUMLE", true, {"save one.txt", "viewer", excelHeadCount}},
      {"DRUMLE", false, {"save one.txt", "viewer"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    FlowRun run;
    run.saveAnswers = {Target("hdr.txt"), Target("dtl.txt")};
    if (String(c.layout) != "VUD") run.saveAnswers = {Target("one.txt")};
    String reference;
    run.onReference = [&](TFormRef& f) {
      reference = String(f.wwDBDateTimePicker1->Visible() ? "date " : "") + (f.Label1->Visible() ? "label1 " : "") +
                  (f.wwDBEditRef->Visible() ? "ref " : "") + (f.wwDBEditDesc->Visible() ? "desc " : "") +
                  (f.Label2->Visible() && f.Label3->Visible() ? "labels" : "");
      if (f.wwDBDateTimePicker1->Visible()) reference += " " + FormatDateTime("yyyy-mm-dd", f.wwDBDateTimePicker1->Date());
    };
    run.Run(folder, "KESTREL", [&](TQRJNDia& d) {
      SetParameter(d, "ID", c.layout);
      SetParameter(d, "BATCH", "17");
      SetParameter(d, "EXPORT", c.exportYes ? "YES" : "NO");
      d.Run.Session.EmployeeClause = kOnlySGPS020;
      TestKit::Click(d.BitBtn3);
    });
    EXPECT_EQ(run.events, c.events);
    const String layout = c.layout;
    if (layout == "MAV" || layout == "JOP") {
      // The posting date: the pay month with today's day, the 7th; reference and description
      // hidden. MAV's header record (no columns in the sample) takes the batch after GLPARA's
      // BATCH, and its lines carry it.
      EXPECT_EQ(reference, "date label1  2006-08-07");
      if (layout == "MAV")
        EXPECT_EQ(ReadBytes(Target("one.txt")), Lines({"", "18  ", "18  ", "18  ", "18  ", "18  ", "18  ", "18  "}));
    } else if (layout == "TIK") {
      EXPECT_EQ(reference, "ref desc labels");
    } else if (layout == "DRUMLE") {
      // The sample's DRUMLE layout, fixed width: the header with the batch counter moved from
      // 17; then posting key ("50" credit, "40" debit), account, the empty keys CHAR1 and CHAR2
      // kept as blanks, the amount zero-filled.
      auto line = [](const std::string& key, const std::string& account, const std::string& amount) {
        return key + account + std::string(10 - account.size(), ' ') + std::string(20, ' ') +
               std::string(15 - amount.size(), '0') + amount;
      };
      EXPECT_EQ(ReadBytes(Target("one.txt")),
                Lines({"HDR18    ", line("50", "2100", "1122.00"), line("50", "2110", "2.00"),
                       line("50", "2220", "2720.00"), line("40", "6210", "2.00"), line("40", "6100", "3300.00"),
                       line("40", "6120", "100.00"), line("40", "6200", "442.00")}));
    } else if (layout == "VUD") {
      // The sample's VUD layout, tab-separated: the header with the batch counter moved from 17
      // and the period, its last column "END" closing the line; one detail line per row of
      // SGPS020 with account, description, side and amount.
      EXPECT_EQ(ReadBytes(Target("hdr.txt")), Lines({"HDR\t18\t200608\tPayroll"}));
      EXPECT_EQ(ReadBytes(Target("dtl.txt")),
                Lines({"DTL\t2100\tCPF payable\tC\t1122.00\t", "DTL\t2110\tSDF payable\tC\t2.00\t",
                       "DTL\t2220\tCheques payable\tC\t2720.00\t", "DTL\t6210\tSkills development levy\tD\t2.00\t",
                       "DTL\t6100\tSalaries\tD\t3300.00\t", "DTL\t6120\tAllowances\tD\t100.00\t",
                       "DTL\t6200\tEmployer CPF\tD\t442.00\t"}));
    }
  }

  // DRUMLE with EXPORT "YES": the Excel form after Preview too.
  FlowRun preview;
  preview.Run(folder, "KESTREL", [&](TQRJNDia& d) {
    SetParameter(d, "ID", "DRUMLE");
    SetParameter(d, "EXPORT", "YES");
    d.Run.Session.EmployeeClause = kOnlySGPS020;
    TestKit::Click(d.BitBtn2);
  });
  EXPECT_EQ(preview.events, (std::vector<String>{"print ppReport1", excelHeadCount}));
}

// On the sample no GL library is installed and KESTREL names no outside table.
TEST_F(JournalFlows, ExportsWithoutFileReportWhatIsMissingAndLeaveTheButtonsEnabled) {
  // Layout KUZ takes the SDF cents on the credit side off the rows its company code marks, which
  // KESTREL does not: SGPS020's SDF 2.45 is a debit of 2.00 and a credit of 2.45, debits 3300.00
  // + 100.00 + 442.00 + 2.00 = 3844.00, credits 1122.00 + 2.45 + 2720.00 = 3844.45, and the
  // export says so before it goes on.
  const String kuzUnbalanced =
      "message Company code KESTREL: the journal of period 200608 does not balance: debits 3,844.00, credits "
      "3,844.45, a difference of 0.45 !";
  const struct {
    const char* layout;
    const char* message;  // the start of the last event
    bool unbalanced;
  } cases[] = {{"TRADE", "message ", false},
               {"LUN", "message Unable to load DLL.", false},
               {"KUZ", "message Unable to load DLL.", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    FlowRun run;
    bool enabled = false;
    // A copy of its own: the layout code set here stays in it, and other tests run on the sample.
    run.Run(folders->WithTables("without-file", {}), "KESTREL", [&](TQRJNDia& d) {
      SetParameter(d, "ID", c.layout);
      d.Run.Session.EmployeeClause = kOnlySGPS020;
      TestKit::Click(d.BitBtn3);
      enabled = BothEnabled(d);
    });
    if (c.unbalanced) {
      ASSERT_EQ(run.events.size(), 2u);
      EXPECT_EQ(run.events[0], kuzUnbalanced);
      run.events.erase(run.events.begin());
    }
    ASSERT_EQ(run.events.size(), 1u);
    EXPECT_EQ(run.events[0].rfind(c.message, 0), 0u) << run.events[0];
    EXPECT_EQ(run.events[0].find("COMPLETED"), String::npos) << run.events[0];
    EXPECT_TRUE(enabled);
  }
}

TEST_F(JournalFlows, ErrorRowsPrintTheErrorReportAndNothingElse) {
  // MEAL has no GL line.
  const std::string body = "DEBIT_CREDIT,LINE,ALLOW_DED_CODE\n"
                           "D,01,BASIC\nD,02,OTAMT\nD,03,TRANSP\nD,05,CPFEMPER\nD,06,SDF\nD,07,BONUS\nC,01,TOTAL_CPF\nC,02,SDF\n"
                           "C,03,NETT_WAGE\nC,04,NETT_CASH\nC,05,NETT_CHEQ\nC,06,LOAN\nC,07,CDAC\n";
  const std::string folder = folders->WithTables("unmapped", {{"GLBODY", body}});
  for (TBitBtn* TQRJNDia::*button : {&TQRJNDia::BitBtn2, &TQRJNDia::BitBtn3}) {
    FlowRun run;
    run.saveAnswers = {Target("never.txt")};
    std::vector<String> shownSides;
    run.onPrint = [&](TppReport&) { shownSides = Column(QRJNDia->wwTableGL, "DEBIT_CREDIT"); };
    bool enabled = false;
    std::vector<String> left;
    run.Run(folder, "KESTREL", [&](TQRJNDia& d) {
      SetParameter(d, "EXPORT", "YES");
      TestKit::Click(d.*button);
      enabled = BothEnabled(d);
      left = TableColumn("GLCOST", "DEBIT_CREDIT");
    });
    EXPECT_EQ(run.events, std::vector<String>{"print ppReport2"});
    EXPECT_EQ(shownSides, std::vector<String>{"X"});  // the meals of SGPS002 and SGPS010 in one row
    EXPECT_EQ(left, std::vector<String>{"X"});
    EXPECT_TRUE(enabled);
    EXPECT_FALSE(std::filesystem::exists(Target("never.txt")));
  }
}

TEST_F(JournalFlows, ThePostingsErrorIsShownOnceAndEndsTheClick) {
  // 60 + 30 % for SGPS001.
  const std::string folder = folders->WithTables(
      "ninety", {{"COSTCTR", "EMPCODE,PERIOD,COST_CENTRE,PERCENT\nSGPS001,200608,CC100,60\nSGPS001,200608,CC200,30\n"}});
  for (TBitBtn* TQRJNDia::*button : {&TQRJNDia::BitBtn2, &TQRJNDia::BitBtn3}) {
    FlowRun run;
    run.saveAnswers = {Target("never.txt")};
    bool enabled = false;
    run.Run(folder, "KESTREL", [&](TQRJNDia& d) {
      SetParameter(d, "EXPORT", "YES");
      TestKit::Click(d.*button);
      enabled = BothEnabled(d);
    });
    EXPECT_EQ(run.events, std::vector<String>{"message Empcode SGPS001 CostCtr must be 100% !"});
    EXPECT_TRUE(enabled);
    EXPECT_FALSE(std::filesystem::exists(Target("never.txt")));
  }

  // The layout code's row gone since the dialog showed: the handler's message, buttons enabled.
  // On a copy of its own, since the row stays deleted and other tests run on the sample.
  FlowRun gone;
  bool enabled = false;
  gone.Run(folders->WithTables("layout-code-gone", {}), "KESTREL", [&](TQRJNDia& d) {
    RemoveParameter(d, "ID");
    TestKit::Click(d.BitBtn3);
    enabled = BothEnabled(d);
  });
  EXPECT_EQ(gone.events, std::vector<String>{"message GLID not found !"});
  EXPECT_TRUE(enabled);
}

TEST_F(JournalFlows, TheGLFileModesUndefinedAccountIsShownAndNothingIsProduced) {
  // The sample's company posting through GLFILE, with employee CPF, paid to every employee,
  // left without its debit account: the first employee's (SGPS001: 880.00 of the month and
  // 200.00 of the bonus run) stops the run before any row is written.
  std::string accounts = exporttest::ReadBytes(std::string(KOVAR_SAMPLE_SOURCE) + "/data/GLFILE.csv");
  const std::string employeeCPF = "CPFEMPEE,Employee CPF,2100,2200,D,N";
  ASSERT_NE(accounts.find(employeeCPF), std::string::npos);
  accounts.replace(accounts.find(employeeCPF), employeeCPF.size(), "CPFEMPEE,Employee CPF,,2200,D,N");
  const std::string folder = folders->WithTables("file-mode", {{"GLFILE", accounts}});
  for (TBitBtn* TQRJNDia::*button : {&TQRJNDia::BitBtn2, &TQRJNDia::BitBtn3}) {
    FlowRun run;
    run.saveAnswers = {Target("never.txt")};
    bool enabled = false;
    std::vector<String> sides;
    run.Run(folder, "HALDEN", [&](TQRJNDia& d) {
      SetParameter(d, "EXPORT", "YES");
      TestKit::Click(d.*button);
      enabled = BothEnabled(d);
      sides = TableColumn("GLCOST", "DEBIT_CREDIT");
    });
    EXPECT_EQ(run.events, std::vector<String>{"message Employee# SGPS001 item \"CPFEMPEE\" amount -1,080.00 has no "
                                              "debit account in its GL file row !"});
    EXPECT_TRUE(enabled);
    EXPECT_FALSE(std::filesystem::exists(Target("never.txt")));
    EXPECT_EQ(sides, std::vector<String>{});
  }
}

TEST_F(JournalFlows, ExportWritesTheGLFileModesJournal) {
  // The sample's company posting through GLFILE, with the GLTYPE flag the start-up sets: the
  // journal worked out in the GL file mode's tests (type "P" accounts prefixed by the employee
  // category, so the layout's four account characters are the category's and one digit), in
  // the plain layout on the dialog's order: side, cost centre, account.
  FlowRun run;
  run.saveAnswers = {Target("file-mode.txt")};
  run.Run(folders->Sample(), "HALDEN", [&](TQRJNDia& d) { TestKit::Click(d.BitBtn3); });
  EXPECT_EQ(run.events, (std::vector<String>{"save file-mode.txt", "viewer"}));
  const std::string expected = Lines({
      "JNL2100 CPF payabl0000000.004165.73   ",
      "JNL2110 SDF payabl0000000.008.00      ",
      "JNL2200 Bank      0000000.0013155.25  ",
      "JNL2310 Community 0000000.002.00      ",
      "JNLOPS2 Staff loan0000000.0016.67     ",
      "JNLOPS2 Staff loan0000000.0016.67     ",
      "JNLOPS2 Staff loan0000000.0016.66     ",
      "JNL2200 Bank      0002585.550.00      ",
      "JNL6210 Skills dev0000008.000.00      ",
      "JNLADM6 Salaries  0004200.000.00      ",
      "JNLADM6 Allowances0000200.000.00      ",
      "JNLADM6 Bonus     0001000.000.00      ",
      "JNLADM6 Employer C0000702.000.00      ",
      "JNLOPS6 Salaries  0000616.610.00      ",
      "JNLOPS6 Meal allow0000033.330.00      ",
      "JNLOPS6 Employer C0000058.490.00      ",
      "JNLOPS6 Wages - op0001666.610.00      ",
      "JNLOPS6 Overtime  0000077.630.00      ",
      "JNLOPS6 Allowances0000050.000.00      ",
      "JNLOPS6 Meal allow0000058.330.00      ",
      "JNLOPS6 Employer C0000214.830.00      ",
      "JNLOPS6 Salaries  0001666.780.00      ",
      "JNLOPS6 Wages - op0000077.620.00      ",
      "JNLOPS6 Allowances0000050.000.00      ",
      "JNLOPS6 Meal allow0000058.340.00      ",
      "JNLOPS6 Employer C0000214.860.00      ",
      "JNLSAL6 Salaries  0003300.000.00      ",
      "JNLSAL6 Allowances0000100.000.00      ",
      "JNLSAL6 Employer C0000442.000.00      ",
  });
  EXPECT_EQ(ReadBytes(Target("file-mode.txt")), expected);
}

TEST_F(JournalFlows, TheTrialCheckListsTheUnbalancedEmployeeAndEmptiesGLCost) {
  // SGPS020's transport of 101.00 is a dollar more than its pay header pays out.
  std::string items = "EMPCODE,PERIOD,CYCLE,ALLW_DED_CODE,AMOUNT\nSGPS001,200608,M,TRANSP,200.00\n"
                      "SGPS001,200608,B,BONUS,1000.00\nSGPS020,200608,M,TRANSP,101.00\n";
  const std::string folder = folders->WithTables("trial", {{"P_DTRXAW", items}});
  FlowRun run;
  run.saveAnswers = {Target("never.txt")};
  std::vector<String> listed;
  run.onPrint = [&](TppReport&) { listed = Column(QRJNDia->wwTableReport, "NAME"); };
  bool enabled = false;
  std::vector<String> left{"not read"};
  run.Run(folder, "KESTREL", [&](TQRJNDia& d) {
    SetParameter(d, "EXPORT", "YES");
    d.CheckBoxTrial->SetChecked(true);
    d.Run.Session.EmployeeClause = "AND (EMPLOYEE.EMP_NO='SGPS001' OR EMPLOYEE.EMP_NO='SGPS020')";
    TestKit::Click(d.BitBtn3);
    enabled = BothEnabled(d);
    left = TableColumn("GLCOST", "EMPCODE");
  });
  EXPECT_EQ(run.events, std::vector<String>{"print ppReportCheck"});
  EXPECT_EQ(listed, std::vector<String>{"SGPS020"});
  EXPECT_TRUE(left.empty());
  EXPECT_TRUE(enabled);
  EXPECT_FALSE(std::filesystem::exists(Target("never.txt")));
}

TEST_F(JournalFlows, TheTrialCheckByCompanyCode) {
  const struct {
    const char* company;
    const char* report;
    std::vector<String> printed;  // REPORTS' names, or GLCOST's employees for the row list
    std::vector<String> left;
  } cases[] = {
      {"KESTREL", "ppReportCheck", {"SGPS002", "SGPS003"}, {}},
      // Shared by user: MASTER's rows only; CLERK's stay.
      {"BRAXEL", "ppReportCheck", {"SGPS002"}, {"SGPS003", "SGPS003"}},
      {"FELMOR", "ppReportGLCHECK", {"SGPS001", "SGPS001", "SGPS002", "SGPS002", "SGPS003", "SGPS003"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.company);
    FlowRun run;
    std::vector<String> printed;
    run.onPrint = [&](TppReport& report) {
      printed = report.Name() == "ppReportGLCHECK" ? Column(QRJNDia->wwQueryGL, "EMPCODE")
                                                   : Column(QRJNDia->wwTableReport, "NAME");
    };
    std::vector<String> left{"not read"};
    const std::string folder = folders->WithTables(
        std::string("trialrows-") + c.company,
        {{"GLCOST", kTrialRows},
         {"GLPARA", "CODE,ID,KEY,DESC,PARAMETER,FLAG\nKESTREL,1,ID,,PLAIN,\nBRAXEL,1,ID,,BRAXEL,\nFELMOR,1,ID,,FELMOR,\n"}});
    run.Run(folder, c.company, [&](TQRJNDia& d) {
      d.RunTrialCheck(nullptr);
      left = TableColumn("GLCOST", "EMPCODE");
    });
    EXPECT_EQ(run.events, std::vector<String>{String("print ") + c.report});
    EXPECT_EQ(printed, c.printed);
    EXPECT_EQ(left, c.left);
  }
}

TEST_F(JournalFlows, TheHeadCountCompanysExportPrintsTheHeadCountReportAfterAPreview) {
  FlowRun run;
  std::vector<String> printedRows;
  run.onPrint = [&](TppReport& report) {
    if (report.Name() != "ppReportFELMORHEADCOUNT") return;
    for (QRJNDia->AdsQuery1->First(); !QRJNDia->AdsQuery1->Eof(); QRJNDia->AdsQuery1->Next()) {
      String row;
      for (const char* field : {"USERID", "DEPT_CODE", "CAT_CODE", "CST_CODE", "EMP_CODE"})
        row += QRJNDia->AdsQuery1->FieldByName(field)->AsString() + " ";
      printedRows.push_back(row);
    }
  };
  bool exportBefore = true, exportAfter = false;
  String caption;
  run.Run(folders->Sample(), "FELMOR", [&](TQRJNDia& d) {
    exportBefore = d.BitBtn3->Enabled();
    TestKit::Click(d.BitBtn3);  // disabled: nothing
    TestKit::Click(d.BitBtn2);
    exportAfter = d.BitBtn3->Enabled();
    caption = d.BitBtn3->Caption();
    TestKit::Click(d.BitBtn3);
  });
  EXPECT_FALSE(exportBefore);
  EXPECT_TRUE(exportAfter);
  EXPECT_EQ(caption, "HeadCount Report");
  // The Preview's journal and the Excel form of layout FELMOR; Export prints the head-count
  // report alone.
  EXPECT_EQ(run.events, (std::vector<String>{"print ppReport1",
                                             "excel Export Program|FELMOR|||" + ProgramFolder() + "GLREPORT.XLS",
                                             "print ppReportFELMORHEADCOUNT"}));
  // The Preview's detail rows: classification of the occupation (OFF, OPS, SAL), occupation,
  // first cost centre of the period, employee.
  EXPECT_EQ(printedRows, (std::vector<String>{"@MASTER OFF ACC CC100 SGPS001 ", "@MASTER OPS FLO CC200 SGPS002 ",
                                              "@MASTER OPS STK CC100 SGPS010 ", "@MASTER SAL SLS CC300 SGPS020 "}));
  // Its page: a group per classification shown as its description, the rows with occupation
  // and cost centre as descriptions, the count of each group and of all (names left out).
  ASSERT_EQ(run.printedPages.size(), 2u);
  std::vector<std::string> texts;
  for (const std::string& line : ppSplitDumpLines(run.printedPages[1])) {
    const std::size_t open = line.find(" text=\"");
    std::istringstream fields(line);
    std::string kind, left, top;
    fields >> kind >> left >> top;
    if (open == std::string::npos || left == "33350") continue;
    texts.push_back(left + " " + top + " " + line.substr(open + 7, line.find('"', open + 7) - open - 7));
  }
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "6350 6350 03/07/2026 2:30:00 PM", "6350 11350 Head Count Checking Report",
                       "6350 18350 EMPCODE", "96350 18350 OCCUPATION", "151350 18350 COST CTR",
                       "6350 25350 Office staff",
                       "6350 30350 SGPS001", "96350 30350 Accounts supervisor", "151350 30350 Head office",
                       "6350 36350 Subtotal ", "38350 36350 1",
                       "6350 42350 Operations staff",
                       "6350 47350 SGPS002", "96350 47350 Forklift operator", "151350 47350 Warehouse",
                       "6350 52350 SGPS010", "96350 52350 Store keeper", "151350 52350 Head office",
                       "6350 58350 Subtotal ", "38350 58350 2",
                       "6350 64350 Sales staff",
                       "6350 69350 SGPS020", "96350 69350 Sales executive", "151350 69350 Sales floor",
                       "6350 75350 Subtotal ", "38350 75350 1",
                       "6350 81350 Grand Total", "38350 81350 4"}));
}

TEST_F(JournalFlows, ALayoutFileGivesTheTemplateJournal) {
  const String layoutFile = Target("journal.rtm");
  std::ofstream(layoutFile) << journaltest::kTemplateJournalLayout;
  const std::string folder = folders->WithTables(
      "template", {{"GLPARA", "CODE,ID,KEY,DESC,PARAMETER,FLAG\nKESTREL,1,ID,,PLAIN,\nTAVIN,1,ID,,TAVIN,\n"}});
  struct Case {
    const char* company;
    const char* layout;
    bool preview;
    bool fileThere;
    std::vector<String> events;
    const char* statement;
    const char* index;
  };
  const char* const plain = "Select * FROM GLCOST WHERE AMOUNT <> 0 \r\n";
  const Case cases[] = {
      {"KESTREL", "PLAIN", true, true, {"print ppReportJournal"}, plain, "line"},
      {"KESTREL", "PLAIN", false, true, {"print ppReportJournal"}, plain, "line"},
      {"TAVIN", "TAVIN", false, true, {"print ppReportJournal"}, plain, "line"},
      {"KESTREL", "DRUMLE", true, true, {"print ppReportJournal"},
       "Select * FROM GLCOST WHERE AMOUNT <> 0 ORDER BY DEBIT_CREDIT,GLLINE,GLDESC,DESCR\r\n", ""},
      {"KESTREL", "BRAXEL", true, true, {"print ppReportJournal"},
       "Select * FROM GLCOST WHERE AMOUNT <> 0 and userid = :userid\r\nORDER BY PROJECT,DEBIT_CREDIT\r\n", ""},
      {"KESTREL", "BO-RA", true, true, {"print ppReportJournal"},
       "Select * FROM GLCOST WHERE AMOUNT <> 0 ORDER BY DEBIT_CREDIT,GLCODE\r\n", ""},
      // VOSKE's template journal is followed by the Excel form.
      {"KESTREL", "VOSKE", true, true, {"print ppReportJournal", "excel Export Program|VOSKE|||" + ProgramFolder() + "GLREPORT.XLS"},
       "Select * FROM GLCOST WHERE AMOUNT <> 0 ORDER BY DEBIT_CREDIT,GLCODE\r\n", ""},
      // A missing file: the plain journal, or the export.
      {"KESTREL", "PLAIN", true, false, {"print ppReport1"}, nullptr, nullptr},
      {"KESTREL", "PLAIN", false, false, {"save one.txt", "viewer"}, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.company) + " " + c.layout + (c.preview ? " preview" : " export"));
    FlowRun run;
    run.saveAnswers = {Target("one.txt")};
    String statement, index, templateFile;
    Integer rows = -1;
    run.onPrint = [&](TppReport& report) {
      statement = QRJNDia->wwQueryGL->SQL()->Text();
      index = QRJNDia->wwQueryGL->IndexFieldNames();
      templateFile = report.Template()->FileName();
      rows = static_cast<Integer>(Column(QRJNDia->wwQueryGL, "AMOUNT").size());
    };
    run.Run(folder, c.company, [&](TQRJNDia& d) {
      SetParameter(d, "ID", c.layout);
      SetParameter(d, "FILE", c.fileThere ? layoutFile : Target("missing.rtm"));
      d.Run.Session.EmployeeClause = kOnlySGPS020;
      TestKit::Click(c.preview ? d.BitBtn2 : d.BitBtn3);
    });
    EXPECT_EQ(run.events, c.events);
    if (!c.statement) continue;
    EXPECT_EQ(statement, c.statement);
    EXPECT_EQ(index, c.index);
    EXPECT_EQ(templateFile, layoutFile);
    // GLCOST has no user column values under the general rules: the user's rows are none.
    EXPECT_EQ(rows, String(c.layout) == "BRAXEL" ? 0 : 7);
  }
}

// The user's road on a company in a folder and on one moved to a database server, where the
// start-up form is given the server's address.
class JournalRoad : public OnBothStorages<JournalFlows> {};

INSTANTIATE_TEST_SUITE_P(Backends, JournalRoad, ::testing::Values(CompanyStorage::Folder, CompanyStorage::Server),
                         StorageName);

TEST_P(JournalRoad, TheRoadFromTheStartUpFormToTheExportFileOfGEP) {
  // A sample of its own, whose GLCOST no earlier test has filled.
  const std::string folder = Company("road");
  FlowRun run;
  run.saveAnswers = {Target("gep.txt")};
  Int64 debit = -1, credit = -1;
  bool enabled = false;
  Integer printedRows = -1;
  run.onPrint = [&](TppReport&) { printedRows = static_cast<Integer>(Column(QRJNDia->wwQueryGL, "AMOUNT").size()); };
  // Esc pressed before Export reaches the progress form once the run shows it, and is answered
  // No: the run goes on as without it.
  String progressAtEsc, progressAtSave;
  run.onMessage = [&](TModalRequest& r) {
    r.Result = mrNo;
    if (FormMsg == nullptr) {
      ADD_FAILURE() << "A message without the progress form: " << r.Text;
      return;
    }
    progressAtEsc = String(FormMsg->Visible() ? "shown " : "hidden ") + FormMsg->Caption() + "|" +
                    FormMsg->StaticText1->Caption();
  };
  // When the file is chosen the run is over and its progress form closed, showing the last
  // step's message.
  run.onSave = [&] {
    if (FormMsg == nullptr) return;
    progressAtSave = String(FormMsg->Visible() ? "shown " : "hidden ") + FormMsg->StaticText1->Caption();
  };
  run.RunFromStartUp(folder, [&](TQRJNDia& d) {
    PostMessage(FormMsg->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
    TestKit::Click(d.BitBtn3);
    enabled = BothEnabled(d);
    TestKit::Click(d.BitBtn2);
    debit = d.DebitTotal;
    credit = d.CreditTotal;
    enabled = enabled && BothEnabled(d);
  });
  // EXPORT "NO" and layout code GEP: no Excel form after either.
  EXPECT_EQ(run.events,
            (std::vector<String>{"message Terminate processing ?", "save gep.txt", "viewer", "print ppReport1"}));
  // The first step is the error pass's: GLCOST was empty, so its emptying took none.
  EXPECT_EQ(progressAtEsc, "shown Progress Bar|Check Allowance/Deduction...");
  EXPECT_EQ(progressAtSave, "hidden Process Employee #SGPS020");
  EXPECT_EQ(run.proposedNames, std::vector<String>{ExtractFilePath(ParamStr(0)) + "0703.txt"});
  // SGPS020's journal in the sample's GEP layout: document and posting date the pay month's
  // last day, document type, company code, currency from GLPARA, the period as reference, a
  // header text, an empty business place, the posting key (GEP's "50" on credit rows, "40" on
  // debit rows; the sample's accounts are all of type "P" or "B", so no line lacks its key),
  // the account, an empty special ledger column and the amount twice. Rows: CPF, SDF less its
  // cents and the cheque on the credit side; SDF (no cost centre), then basic pay, the
  // transport and employer CPF of cost centre 300 on the debit side.
  const std::string& codes = exporttest::kGepUploadCodes;
  const std::string& titles = exporttest::kGepUploadTitles;
  const std::string head = "20060831\t20060831\tSA\tKH01\tSGD\t200608\tPayroll journal\t\t";
  const std::string expected = Lines({codes, titles, head + "50\t2100\t\t1122.00\t1122.00\t",
                                      head + "50\t2110\t\t2.00\t2.00\t", head + "50\t2220\t\t2720.00\t2720.00\t",
                                      head + "40\t6210\t\t2.00\t2.00\t", head + "40\t6100\t\t3300.00\t3300.00\t",
                                      head + "40\t6120\t\t100.00\t100.00\t", head + "40\t6200\t\t442.00\t442.00\t"});
  EXPECT_EQ(ReadBytes(Target("gep.txt")), expected);
  ASSERT_EQ(run.viewerShows.size(), 1u);
  EXPECT_EQ(run.viewerShows[0].size(), 9u);
  // Preview on the same road: 3844.00 on each side of the seven rows.
  EXPECT_EQ(printedRows, 7);
  EXPECT_EQ(debit, 38440000);
  EXPECT_EQ(credit, 38440000);
  EXPECT_TRUE(enabled);
}

TEST(JournalPostingDate, TodaysDayInThePayMonthClampedToItsLastDay) {
  const struct {
    TDateTime today;
    Integer year, month;
    TDateTime expected;
  } cases[] = {
      {EncodeDate(2026, 3, 31), 2006, 9, EncodeDate(2006, 9, 30)},
      {EncodeDate(2026, 3, 31), 2004, 2, EncodeDate(2004, 2, 29)},
      {EncodeDate(2026, 3, 30), 2006, 2, EncodeDate(2006, 2, 28)},
      {EncodeDate(2026, 3, 7), 2006, 8, EncodeDate(2006, 8, 7)},
      {EncodeDate(2026, 1, 31), 2006, 12, EncodeDate(2006, 12, 31)},
  };
  for (const auto& c : cases) {
    ClockForTestingScope clock(c.today + 0.75);
    EXPECT_EQ(PostingDateInPayMonth(c.year, c.month), c.expected);
  }
}

}  // namespace
