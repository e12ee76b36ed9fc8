// The "Export Journal" dialog offscreen on generated company folders: the start-up form's
// fourth button hands its run over, the variants by company code, the missing layout code,
// and the reference form that keeps what was typed.
#include "app/journal/QRJNDia.h"

#include <gtest/gtest.h>

#include <QtWidgets/QWidget>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "adsdb/AdsQuery.h"
#include "app/base/DataModule1.h"
#include "app/base/FormMsg.h"
#include "app/base/PayrollSettings.h"
#include "app/journal/FormRef.h"
#include "app/journal/FormViewer.h"
#include "app/posting/DataGL1.h"
#include "app/start/FormSH.h"
#include "app/tests/JournalDialogSupport.h"
#include "app/tests/SampleFolders.h"
#include "app/tests/StartupFormSuite.h"
#include "app/workbooks/FormGLexcel2.h"
#include "controls/composite/DBRichEdit.h"
#include "controls/foundation/DBEdit.h"
#include "platform/components/TypInfo.h"
#include "platform/gui/Button.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/ListView.h"
#include "platform/gui/ScrollBox.h"
#include "platform/gui/TreeView.h"
#include "platform/gui/Edit.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/Screen.h"
#include "platform/gui/TestKit.h"
#include "platform/richedit/RichEdit.h"
#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/StringList.h"
#include "platform/components/ClassRegistry.h"
#include "report/dataaccess/DataSettings.h"
#include "report/designer/base/DesignerInterfaces.h"
#include "report/designer/code/CodeEditor.h"
#include "report/designer/code/CodeExplorer.h"
#include "report/designer/code/CodeManager.h"
#include "report/designer/docks/DesignerToolbars.h"
#include "report/designer/window/DesignPages.h"
#include "report/designer/window/Designer.h"
#include "report/designer/window/DesignerWindow.h"
#include "report/engine/Band.h"
#include "report/engine/Report.h"
#include "report/engine/Text.h"
#include "report/foundation/DrawCommands.h"
#include "report/foundation/Page.h"
#include "report/foundation/Forms.h"
#include "report/foundation/tests/PrivateSettingsStorage.h"
#include "report/export/DeviceOptions.h"
#include "report/export/ExportDevices.h"
#include "report/preview/PrintPreview.h"
#include "report/preview/Viewer.h"

using journaltest::FieldValues;
using journaltest::ShowDialog;

namespace {

// Drives the payroll program's journal dialog and the report designer it opens through real clicks
// and modal loops, and checks what they show and leave behind. Generated tables with a few rows
// feed the runs, so the expected counts and codes can be worked out from the constants below. Most
// tests install a modal responder first, because a click or ShowModal returns only once something
// inside the modal loop has answered or closed the window. The callbacks copy what they see into
// locals, and the expectations run on those copies after the forms are gone. Designer tests also
// create a private settings storage before anything is opened.
const char* const kDialogGLParaHeader = "CODE,ID,KEY,DESC,PARAMETER,FLAG\n";

// GEP's rows of the sample with EXPORT given (none when empty), and a layout code of its own.
std::string GepParameters(const std::string& exportValue) {
  // GEP's layout code is GEPLAY, different from the company code, so a test can tell the two
  // apart; the other three companies use their own code as layout code. With an empty exportValue
  // the EXPORT row is left out altogether, which is a different case from a row that says NO.
  std::string rows = std::string(kDialogGLParaHeader) + "GEP,1,ID,Export layout code,GEPLAY,\n";
  if (!exportValue.empty()) rows += "GEP,2,EXPORT,Offer the workbook export," + exportValue + ",\n";
  return rows + "BRAXEL,1,ID,Export layout code,BRAXEL,\nFELMOR,1,ID,Export layout code,FELMOR,\n"
                "VUD,1,ID,Export layout code,VUD,\n";
}

// Only three of these seven rows should reach the dialog for GEP: D01, D02 and D99 of GEPLAY. G01
// and H01 test that other field types are left out, and the OTHER rows that another layout's D
// rows are.
const char* const kLayoutRows =
    "CODE,FIELDTYPE,FORMULA_CODE,COL_FROM,COL_TO\n"
    "GEPLAY,G01,FIX,1,4\n"
    "GEPLAY,H01,FIX,1,4\n"
    "GEPLAY,D01,GLCODE,1,10\n"
    "GEPLAY,D02,AMOUNT,11,22\n"
    "GEPLAY,D99,DR_CR,23,23\n"
    "OTHER,D01,GLCODE,1,10\n"
    "OTHER,D03,AMOUNT,11,22\n";

// Rows of the run user in both spellings, MASTER and @MASTER, beside one of CLERK. Once the dialog
// is open for MASTER only the CLERK row is expected to remain, so a change to these users changes
// the expected list in the first test.
const char* const kHeadCountRows =
    "USERID,DEPT_CODE,EMP_CODE,ID\n"
    "MASTER,FIN,SGPS001,1\n"
    "@MASTER,FIN,SGPS001,2\n"
    "CLERK,WHS,SGPS002,3\n"
    "MASTER,WHS,SGPS002,4\n";

// Two rows belong to MASTER and one to CLERK. A dialog that shows all users therefore counts 3,
// and one limited to the run user counts 2.
const char* const kCostRows =
    "DEBIT_CREDIT,COST_CENTRE,GLCODE,EMPCODE,AMOUNT,USERID\n"
    "D,CC100,6000,SGPS001,10.00,MASTER\n"
    "C,CC100,2000,SGPS001,10.00,MASTER\n"
    "D,CC200,6000,SGPS002,5.00,CLERK\n";

// Holds one company folder for the whole suite, with the EXPORT parameter set to YES. Tests that
// need other parameter or cost rows build a folder under another name instead of changing this
// one.
class QRJNDiaTest : public StartupFormSuite {
 protected:
  static void SetUpTestSuite() {
    // The base set-up has to come first, since the next statement already uses folders.
    SampleFoldersSuite::SetUpTestSuite();
    journal = folders->WithTables("journal", {{"GLPARA", GepParameters("YES")},
                                              {"OUTGL_D", kLayoutRows},
                                              {"P_HIST3", kHeadCountRows},
                                              {"GLCOST", kCostRows}});
  }

  static std::string journal;
};
std::string QRJNDiaTest::journal;

// A copy of the dialog's state that outlives the dialog, whose components and global forms are
// gone when the expectations run. The counts and indexes that could rightly be 0 or -1 start at a
// value the tests do not expect: viewerLines starts at -1 where 0 is expected, and periodIndex at
// -1 where 0 or 5 is.
struct DialogSeen {
  String companyCode, layoutCode, periodText;
  bool exportFlag = false;
  TPayrollSession session;
  bool designerVisible = false;
  std::vector<String> periods;
  Integer periodIndex = -1;
  std::vector<String> layoutRows;
  String parameterYear;
  Integer costRows = 0;
  String viewerMode;
  Integer viewerLines = -1;
  bool smallFormsExist = false;
  std::vector<String> headCountUsers;
};

// Must be called while the dialog is open, because it also reads the global FormViewer and the
// tables of the open company. It walks two of the dialog's datasets to their end, so their cursors
// do not stay where they were.
DialogSeen LookAtDialog(TQRJNDia& d) {
  DialogSeen seen;
  seen.companyCode = d.Run.CompanyCode;
  seen.layoutCode = d.Run.LayoutCode;
  seen.periodText = d.Run.Period;
  seen.exportFlag = d.Run.ExportFlag;
  seen.session = d.Run.Session;
  seen.designerVisible = d.Button1->Visible();
  for (Integer i = 0; i < d.RadioGroup1->Items()->Count(); ++i) seen.periods.push_back(d.RadioGroup1->Items()->Strings(i));
  seen.periodIndex = d.RadioGroup1->ItemIndex();
  // The rows are collected in the order the dataset delivers them, and the test compares the whole
  // list, so both the filter and the order are checked.
  for (d.TableOutDiskDTL->First(); !d.TableOutDiskDTL->Eof(); d.TableOutDiskDTL->Next())
    seen.layoutRows.push_back(d.TableOutDiskDTL->FieldByName("CODE")->AsString() + " " +
                              d.TableOutDiskDTL->FieldByName("FIELDTYPE")->AsString());
  seen.parameterYear = d.TableCoSetup->FieldByName("YEAR")->AsString();
  // Counts by walking the dataset, so only rows that the dialog's own restriction lets through are
  // counted.
  for (d.wwTableGL->First(); !d.wwTableGL->Eof(); d.wwTableGL->Next()) ++seen.costRows;
  seen.viewerMode = FormViewer->ModeText;
  seen.viewerLines = FormViewer->wwDBRichEdit1->Lines()->Count();
  seen.smallFormsExist = FormRef && FormViewer;
  seen.headCountUsers = FieldValues("P_HIST3", "USERID", true);
  return seen;
}

// Goes the user's whole way: folder typed into the start-up form, Button4 clicked, dialog looked
// at and closed. The responder is called from inside the click, so the click returns only after
// the dialog has ended.
TEST_F(QRJNDiaTest, Button4HandsItsRunToTheDialogAndReleasesEverythingAfter) {
  std::optional<DialogSeen> seen;
  std::vector<String> messages;
  {
    // The responder lives in a block of its own, so it is gone before the expectations start. It
    // picks out the dialog by comparing the subject with the global QRJNDia, which must therefore
    // be set by the time the form is shown.
    TModalResponderScope responder([&](TModalRequest& r) {
      if (r.Kind == mkMessage) messages.push_back(r.Text);
      if (r.Kind == mkForm && r.Subject == QRJNDia) {
        seen = LookAtDialog(*QRJNDia);
        // Ends the dialog's modal loop; without a modal result the click on Button4 would not come
        // back.
        QRJNDia->SetModalResult(mrOk);
      }
    });
    form->Edit1->SetText(journal);
    TestKit::Click(form->Button4);
    // Handles what is still queued after the click, before the globals are expected to be null.
    TestKit::ProcessMessages();
  }
  // The text after << is evaluated only when the check fails, so front() is never called on an
  // empty list. The same pattern is used in the tests further down.
  EXPECT_TRUE(messages.empty()) << messages.front();
  // Stops here if the dialog was never shown, since the lines below dereference the optional.
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->companyCode, "GEP");
  EXPECT_EQ(seen->layoutCode, "GEPLAY");
  EXPECT_TRUE(seen->exportFlag);
  EXPECT_EQ(seen->periodText, "200608");

  // The session the start-up form is expected to hand over with the sample data. Period combines
  // year and month as 2006 * 100 + 8 = 200608, the same digits as the dialog's period text.
  TPayrollSession expected;
  expected.UserCode = "MASTER";
  expected.PayYear = 2006;
  expected.PayMonth = 8;
  expected.Period = 200608;
  expected.EmployeeClause = "AND EMPLOYEE.EMP_NO='SGPS020'";
  EXPECT_EQ(seen->session, expected);
  EXPECT_EQ(seen->session.PrinterIndex, 0);

  EXPECT_TRUE(seen->designerVisible);
  // The spelling and capitals are compared exactly. Index 5 below counts from zero, so the
  // selected entry is the last one, All Pay Run.
  EXPECT_EQ(seen->periods, (std::vector<String>{"Mid Month", "bonus Run", "Special Run", "End month",
                                                "Mid+End Month", "All Pay Run"}));
  EXPECT_EQ(seen->periodIndex, 5);
  // GEPLAY's rows G01 and H01 are missing here, and so are both rows of OTHER.
  EXPECT_EQ(seen->layoutRows, (std::vector<String>{"GEPLAY D01", "GEPLAY D02", "GEPLAY D99"}));
  EXPECT_EQ(seen->parameterYear, "2006");
  EXPECT_EQ(seen->costRows, 3);  // every user's rows
  EXPECT_EQ(seen->viewerMode, "BANKDISK");
  EXPECT_EQ(seen->viewerLines, 0);
  EXPECT_TRUE(seen->smallFormsExist);
  // The three MASTER and @MASTER rows of the sample are gone by the time the dialog is visible,
  // while the other user's row is untouched.
  EXPECT_EQ(seen->headCountUsers, std::vector<String>{"CLERK"});

  // The dialog, its two small forms, the data module and the message form must all be released and
  // their globals reset, so that a later click on Button4 starts from nothing.
  EXPECT_EQ(QRJNDia, nullptr);
  EXPECT_EQ(FormViewer, nullptr);
  EXPECT_EQ(FormRef, nullptr);
  EXPECT_EQ(DataModule1, nullptr);
  EXPECT_EQ(FormMsg, nullptr);
}

// The flag is set only by the exact value YES. Lower-case yes, NO and a missing row all give
// false, so the comparison is case sensitive and the default is off.
TEST_F(QRJNDiaTest, TheExportFlagFollowsItsParameterRow) {
  const struct {
    const char* name;
    const char* value;
    bool flag;
  } cases[] = {{"export-yes", "YES", true}, {"export-no", "NO", false}, {"export-lower", "yes", false},
               {"export-none", "", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = folders->WithTables(c.name, {{"GLPARA", GepParameters(c.value)}});
    // An optional keeps two failures apart: empty means the dialog never opened, while a held
    // false means it opened without the export.
    std::optional<bool> flag;
    ShowDialog(folder, "GEP", nullptr, [&](TQRJNDia& d) { flag = d.Run.ExportFlag; });
    ASSERT_TRUE(flag);
    EXPECT_EQ(*flag, c.flag);
  }
}

// Uses the one journal folder for three companies and two users, so the differences come from the
// run and not from the tables.
TEST_F(QRJNDiaTest, VariantsByCompanyCodeUserAndMonth) {
  // FELMOR: the Export button prints the head count, and waits for a Preview.
  std::optional<std::pair<String, bool>> exportButton;
  ShowDialog(journal, "FELMOR", nullptr,
             [&](TQRJNDia& d) { exportButton = std::pair{d.BitBtn3->Caption(), d.BitBtn3->Enabled()}; });
  ASSERT_TRUE(exportButton);
  EXPECT_EQ(exportButton->first, "HeadCount Report");
  EXPECT_FALSE(exportButton->second);

  // BRAXEL: weeks instead of cycles, and only the run user's GLCOST rows.
  std::optional<DialogSeen> braxel;
  ShowDialog(journal, "BRAXEL", nullptr, [&](TQRJNDia& d) { braxel = LookAtDialog(d); });
  ASSERT_TRUE(braxel);
  EXPECT_EQ(braxel->periods, (std::vector<String>{"Week1", "Week2", "Week3", "Week4", "Week5", "Week6"}));
  // With weeks the first entry is preselected, whereas the cycles of GEP start on the last one.
  EXPECT_EQ(braxel->periodIndex, 0);
  // Of the three cost rows two carry MASTER; the CLERK row is filtered out for this company.
  EXPECT_EQ(braxel->costRows, 2);

  // Another user sees no Designer; December's period text ends in 12.
  std::optional<std::pair<bool, String>> other;
  // The first callback changes the session before the dialog works out its period text and button
  // visibility, and the second looks at the result. Year 2006 is kept and month 12 gives 200612; a
  // null first callback, as in the other calls, leaves the run as it is.
  ShowDialog(
      journal, "GEP",
      [](TQRJNDia& d) {
        d.Run.Session.UserCode = "CLERK";
        d.Run.Session.PayMonth = 12;
      },
      [&](TQRJNDia& d) { other = std::pair{d.Button1->Visible(), d.Run.Period}; });
  ASSERT_TRUE(other);
  EXPECT_FALSE(other->first);
  EXPECT_EQ(other->second, "200612");
  EXPECT_EQ(QRJNDia, nullptr);
}

// Builds the dialog without showing it, which is enough because the company code is already
// settled by then.
TEST_F(QRJNDiaTest, AModuleWithoutCompanyCodeGivesVud) {
  TPayrollSession formSession;
  String companyCode;
  RunWithSetUp(formSession, journal, kExportJournalSetUp, [&] {
    // The code has to be cleared before the dialog is built, as the dialog takes it over while
    // being built. The empty code then falls back to VUD.
    DataModule1->CompanyCode.clear();
    std::unique_ptr<TQRJNDia> dialog(NewQRJNDia());
    companyCode = dialog->Run.CompanyCode;
  });
  TestKit::ProcessMessages();
  // The folder has a layout row for VUD too, so the fallback company finds its layout code.
  EXPECT_EQ(companyCode, "VUD");
  EXPECT_EQ(FormViewer, nullptr);
  EXPECT_EQ(FormRef, nullptr);
}

// The dialog carries the export devices' option groups at their defaults, read from its layout.
TEST_F(QRJNDiaTest, TheDialogCarriesTheExportOptionsAtTheirDefaults) {
  TPayrollSession formSession;
  std::vector<String> values;
  RunWithSetUp(formSession, journal, kExportJournalSetUp, [&] {
    std::unique_ptr<TQRJNDia> dialog(NewQRJNDia());
    // Inside a lambda a failed ASSERT leaves only the lambda. The list then stays empty and the
    // comparison below fails as well, so the test cannot pass by accident.
    ASSERT_NE(dialog->ExtraOptions1, nullptr);
    EXPECT_EQ(dialog->ExtraOptions1->ClassType(), TExtraOptions::StaticClass());
    for (const char* path : {"PDF.Visible", "PDF.RichTextAsImage", "DotMatrix.Port", "Excel.ColSpacing", "HTML.BackLink"})
      values.push_back(GetPropText(dialog->ExtraOptions1, path));
  });
  TestKit::ProcessMessages();
  EXPECT_EQ(values, (std::vector<String>{"True", "False", "LPT1", "16934", "&lt&lt"}));
  // The PDF device must also be registered under its device name, since exports look up their
  // class by that name.
  EXPECT_EQ(ppGetDeviceClass("PDFFile"), TPDFDevice::StaticClass());
}

// The program reaches its components through published fields only: each field of every form
// and data module holds the component of its name, which its layout has.
TEST_F(QRJNDiaTest, EveryFormAndDataModuleHoldsTheComponentOfEachOfItsFields) {
  TPayrollSession formSession;
  std::vector<String> unheld;
  RunWithSetUp(formSession, journal, kExportJournalSetUp, [&] {
    std::unique_ptr<TQRJNDia> dialog(NewQRJNDia());
    // The dialog is only built here, not shown through the start-up form, so the test fills in the
    // global itself before it makes the other module and form.
    QRJNDia = dialog.get();
    // This module and the workbook form below are built on the dialog's run. Being declared after
    // the dialog, they are destroyed before it; keep that order.
    std::unique_ptr<TDataGL1> glModule(NewDataGL1(dialog->JournalRun()));
    std::unique_ptr<TFormGLexcel2> excelForm(NewFormGLexcel2(dialog->JournalRun()));
    for (TComponent* root : std::initializer_list<TComponent*>{form.get(), DataModule1, FormMsg, dialog.get(), FormRef,
                                                               FormViewer, glModule.get(), excelForm.get()}) {
      ASSERT_NE(root, nullptr);
      // An empty field list would let the loop below pass without comparing anything, so it counts
      // as a failure.
      EXPECT_FALSE(GetFieldList(root->ClassType()).empty()) << root->ClassName();
      for (const TPublishedField* field : GetFieldList(root->ClassType())) {
        TObject* held = field->Get(root);
        // A field fails when it is null or when it holds a component other than the one found
        // under its name, which catches two fields that were swapped.
        if (!held || held != root->FindComponent(field->Name)) unheld.push_back(root->ClassName() + "." + field->Name);
      }
    }
  });
  TestKit::ProcessMessages();
  // Comparing with an empty list instead of testing for emptiness makes a failure print the
  // Class.Field names.
  EXPECT_EQ(unheld, std::vector<String>{});
}

// The folder has a layout row for BRAXEL only, so a run for GEP finds no code. The run must stop
// with one message before any dialog appears and still release the data module and the message
// form.
TEST_F(QRJNDiaTest, NoLayoutCodeIsShownAndTheStartupFormKeepsWorking) {
  const std::string folder =
      folders->WithTables("no-layout", {{"GLPARA", std::string(kDialogGLParaHeader) + "BRAXEL,1,ID,Layout,BRAXEL,\n"}});
  std::vector<String> messages;
  bool dialogShown = false;
  // Stays installed to the end of the test, because the click on Button3 below may need an answer
  // too. For that reason dialogShown is checked before that click.
  TModalResponderScope responder([&](TModalRequest& r) {
    if (r.Kind == mkMessage) messages.push_back(r.Text);
    if (r.Kind == mkForm) dialogShown = true;
    r.Result = mrOk;
  });
  PressOnFolder(folder, form->Button4);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "GLID not found !");
  EXPECT_FALSE(dialogShown);
  EXPECT_EQ(QRJNDia, nullptr);
  EXPECT_EQ(FormViewer, nullptr);
  EXPECT_EQ(FormRef, nullptr);
  EXPECT_EQ(DataModule1, nullptr);
  EXPECT_EQ(FormMsg, nullptr);

  // Cleared so that the last check sees only messages from Button3, which shows that the failed
  // run did not harm the start-up form.
  messages.clear();
  TestKit::Click(form->Button3);
  TestKit::ProcessMessages();
  EXPECT_TRUE(messages.empty());
}

// Shows the form twice within one dialog. The first showing records empty fields and types into
// them, and the second records what was kept.
TEST_F(QRJNDiaTest, TheReferenceFormKeepsWhatWasTypedWhileTheDialogLives) {
  std::vector<std::pair<String, String>> shown;
  ShowDialog(journal, "GEP", nullptr, [&](TQRJNDia&) {
    // A second responder inside the one that ShowDialog needs for the dialog itself; it reacts to
    // the reference form alone and leaves other requests unanswered.
    TModalResponderScope typing([&](TModalRequest& r) {
      if (r.Kind != mkForm || r.Subject != FormRef) return;
      // Recorded before anything is typed, so the first entry holds the initial state and the
      // second the state left by the first showing.
      shown.emplace_back(FormRef->wwDBEditRef->Text(), FormRef->wwDBEditDesc->Text());
      if (shown.size() == 1) {
        TestKit::Focus(FormRef->wwDBEditRef);
        TestKit::TypeText("REF-2006-08-A");
        TestKit::Focus(FormRef->wwDBEditDesc);
        TestKit::TypeText("Salaries of August 2006 for the sales team");
      }
      FormRef->SetModalResult(mrOk);
    });
    FormRef->ShowModal();
    FormRef->ShowModal();
  });
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], (std::pair<String, String>{"", ""}));
  // The reference field takes 10 characters: of the 13 typed in REF-2006-08-A the last three are
  // dropped. The description below is cut after 25 in the same way, in the middle of the word for.
  EXPECT_EQ(shown[1].first, "REF-2006-0");
  EXPECT_EQ(shown[1].second, "Salaries of August 2006 f");
}

// Prints two reports and opens the designer twice from the same dialog. The order of the calls is
// the order of the entries checked at the end.
TEST_F(QRJNDiaTest, ReportsOpenTheirPreviewAndTheDesignerOpensTheJournalLayout) {
  // The designer keeps its preferences in a settings folder of the test's own.
  TPrivateSettingsStorage settings("kovar-qrjndia-designer");
  struct Shown {
    String report, caption;
    TWindowState state;
  };
  std::vector<Shown> shown;
  // Keeps addresses and copied values only. The report pointers are compared after the dialog has
  // gone and must not be dereferenced there.
  struct Designed {
    TppCustomReport* report;
    TppCustomReport* current;
    String caption;
    bool designPage;
    bool modal;
  };
  std::vector<Designed> designed;
  std::vector<String> messages;
  TppReport* journalReport = nullptr;
  bool usableAgain = false;
  ShowDialog(
      journal, "GEP", nullptr,
      [&](TQRJNDia& d) {
        journalReport = d.ppReportJournal;
        TModalResponderScope inner([&](TModalRequest& r) {
          if (r.Kind == mkMessage) messages.push_back(r.Text);
          if (r.Kind != mkForm) return;
          if (auto* designer = dynamic_cast<TppDesignerWindow*>(r.Subject)) {
            designed.push_back({designer->Report(), designer->CurrentReport(), designer->Caption(),
                                designer->pgcDesigner->ActivePage() == designer->tshDesign,
                                designer->HasState(TppDesignerState::Modal)});
            // Closed as the window's close box closes it.
            designer->Perform(WM_CLOSE);
            return;
          }
          auto* preview = dynamic_cast<TppPrintPreview*>(r.Subject);
          ASSERT_NE(preview, nullptr);
          // The preview's owner is the report that opened it, so its name tells which of the two
          // reports is on screen.
          shown.push_back({preview->Owner()->Name(), preview->Caption(), preview->WindowState()});
          preview->SetModalResult(mrOk);
        });
        d.ppReport2->Print();
        // This report gets its rows from a query whose text the test has to set itself; the query
        // is closed again before the designer is opened.
        d.wwQueryGL->SQL()->SetText("SELECT * FROM GLCOST");
        d.ppReport1->Print();
        d.wwQueryGL->Close();
        TestKit::Click(d.Button1);
        ASSERT_NE(d.ppDesigner1, nullptr);
        // Closing must leave no window behind in the designer component. The second click below
        // then proves that it can be opened again from that state.
        EXPECT_EQ(d.ppDesigner1->DesignerWindow(), nullptr);
        // Back in the dialog: it takes the next click.
        usableAgain = d.Enabled() && d.Button1->Enabled();
        TestKit::Click(d.Button1);
        // The designer's data settings are the run's company through the database layer's
        // session, as the program's own database, and the user may change them.
        EXPECT_EQ(d.ppDesigner1->DataSettings()->SessionType(), "ADSSession");
        EXPECT_EQ(d.ppDesigner1->DataSettings()->DatabaseName(), "Company");
        EXPECT_EQ(d.ppDesigner1->DataSettings()->DatabaseType(), dtADS);
        EXPECT_TRUE(d.ppDesigner1->AllowDataSettingsChange());
      });
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].report, "ppReport2");
  EXPECT_EQ(shown[0].caption, "Checking Report");
  EXPECT_EQ(shown[0].state, wsMaximized);
  EXPECT_EQ(shown[1].report, "ppReport1");
  EXPECT_EQ(shown[1].caption, "Journal Report");
  EXPECT_EQ(shown[1].state, wsMaximized);
  // One entry for each click on Button1; a designer that failed to reopen would leave only one.
  ASSERT_EQ(designed.size(), 2u);
  for (const Designed& run : designed) {
    EXPECT_EQ(run.report, journalReport);
    EXPECT_EQ(run.current, journalReport);
    EXPECT_EQ(run.caption, "DozudoDeduzuv");
    EXPECT_TRUE(run.designPage);
    EXPECT_TRUE(run.modal);
  }
  EXPECT_TRUE(usableAgain);
  EXPECT_TRUE(messages.empty()) << messages.front();
}

// The start-up form's Button4 opens Export Journal, its Designer button the journal's designer;
// a component deleted there makes the layout modified, and closing the designer asks to save
// it before Export Journal (whose form alone holds the layout) can be closed and lose it.
// Cancel keeps the designer open; No closes it.
TEST_F(QRJNDiaTest, ClosingTheDesignerAsksToSaveTheModifiedJournalLayout) {
  TPrivateSettingsStorage settings("kovar-qrjndia-designer-save");
  std::vector<String> prompts, others;
  // The answers in the order of the questions: the first close is cancelled, the second goes
  // through without saving.
  const TModalResult answers[] = {mrCancel, mrNo};
  int designers = 0;
  bool modified = false, openAfterCancel = false, journalShown = false;
  TModalResponderScope responder([&](TModalRequest& r) {
    if (r.Kind == mkMessage) {
      // With a start position of 0, rfind can match only at the beginning of the text, so this
      // tests for a prefix. Messages with other wording are collected as unexpected.
      if (r.Text.rfind("Save changes to ", 0) != 0) {
        others.push_back(r.Text);
        return;
      }
      prompts.push_back(r.Text);
      // The first prompt takes answer 0, Cancel, and the second answer 1, No. The min keeps a
      // third or later prompt on No, so the index stays inside the array and a repeated question
      // cannot block the test.
      r.Result = answers[std::min<std::size_t>(prompts.size(), 2) - 1];
      return;
    }
    if (r.Kind != mkForm) return;
    if (r.Subject == QRJNDia) {
      journalShown = true;
      // This click opens the designer modally and so enters this same responder again. It returns
      // when the designer is closed, and only then is the dialog given its own result.
      TestKit::Click(QRJNDia->Button1);
      QRJNDia->SetModalResult(mrOk);
      return;
    }
    auto* designer = dynamic_cast<TppDesignerWindow*>(r.Subject);
    if (!designer) {
      others.push_back(r.Subject->ClassName());
      if (auto* other = dynamic_cast<TCustomForm*>(r.Subject)) other->SetModalResult(mrOk);
      return;
    }
    ++designers;
    TppCustomReport* report = designer->Report();
    TppComponent* doomed = nullptr;
    // Finds the first object of the first band that has one; the loop ends as soon as doomed is
    // set.
    for (int b = 0; !doomed && b < report->BandCount(); ++b)
      if (report->GetBand(b)->GetObjectCount() > 0) doomed = report->GetBand(b)->GetObject(0);
    ASSERT_NE(doomed, nullptr);
    // Starts from an unmodified layout, so that the flag read after the key press can come only
    // from the deletion.
    report->SetModified(false);
    designer->Design().ClearSelection(false);
    designer->Design().AddToSelection(doomed);
    TestKit::Focus(designer->HiddenEdit());
    TestKit::PressKey(VK_DELETE);
    modified = report->Modified();
    // The close box: the modal loop asks the window whether it may close (Cancel: it stays);
    // then closed again, asked once the responder is done (No: it closes).
    openAfterCancel = !designer->CloseQuery();
    designer->Perform(WM_CLOSE);
  });
  form->Edit1->SetText(journal);
  TestKit::Click(form->Button4);
  TestKit::ProcessMessages();
  EXPECT_TRUE(journalShown);
  EXPECT_TRUE(others.empty()) << others.front();
  // Still one designer after two closes, because Cancel keeps the same window and does not open a
  // new one.
  EXPECT_EQ(designers, 1);
  EXPECT_TRUE(modified) << "the deletion is a change of the layout";
  ASSERT_EQ(prompts.size(), 2u) << "asked on each close";
  for (const String& prompt : prompts) EXPECT_EQ(prompt.rfind("Save changes to ", 0), 0u) << prompt;
  EXPECT_TRUE(openAfterCancel);
  EXPECT_EQ(QRJNDia, nullptr);
}

// The Preview tab of the journal's designer, before any print of the dialog: the journal's first
// page from the rows of GLCOST, with no error box, and back on Design the layout is as it was.
TEST_F(QRJNDiaTest, TheDesignersPreviewShowsTheJournalBeforeAnyPrint) {
  TPrivateSettingsStorage settings("kovar-qrjndia-designer-preview");
  std::vector<String> messages;
  Integer pageNo = 0;
  std::vector<String> texts;
  bool backOnDesign = false;
  ShowDialog(journal, "GEP", nullptr, [&](TQRJNDia& d) {
    TModalResponderScope inner([&](TModalRequest& r) {
      if (r.Kind == mkMessage) messages.push_back(r.Text);
      auto* designer = dynamic_cast<TppDesignerWindow*>(r.Subject);
      if (r.Kind != mkForm || !designer) return;
      designer->ActivatePage(designer->tshPreview);
      TppViewer* viewer = designer->Viewer();
      pageNo = viewer->GetAbsolutePageNo();
      TppPage* page = viewer->GetCurrentPage();
      // The loop condition also tests page, so a preview without a page gives an empty text list
      // and a failed check, not a crash.
      for (int i = 0; page && i < page->DrawCommandCount(); ++i)
        if (auto* text = dynamic_cast<TppDrawText*>(page->GetDrawCommand(i))) texts.push_back(text->Text());
      designer->ActivatePage(designer->tshDesign);
      // Being back on Design is not enough: a component of the layout must still be found in the
      // dialog that owns it.
      backOnDesign = designer->pgcDesigner->ActivePage() == designer->tshDesign && d.FindComponent("ppJournalCode1");
      designer->Perform(WM_CLOSE);
    });
    TestKit::Click(d.Button1);
  });
  EXPECT_TRUE(messages.empty()) << messages.front();
  EXPECT_EQ(pageNo, 1);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "BLDAT"), texts.end()) << texts.size() << " texts on the page";
  EXPECT_TRUE(backOnDesign);
}

// A company no posting has run for has no journal lines: the designer's Preview, whose page is
// then empty, says why; a company with lines previews without a word.
TEST_F(QRJNDiaTest, TheDesignersPreviewOfACompanyWithoutPostingsSaysWhyItsPageIsEmpty) {
  TPrivateSettingsStorage settings("kovar-qrjndia-designer-fresh");
  const std::string fresh = folders->WithTables(
      "journal-fresh", {{"GLPARA", GepParameters("YES")},
                        {"OUTGL_D", kLayoutRows},
                        {"P_HIST3", kHeadCountRows},
                        {"GLCOST", "DEBIT_CREDIT,COST_CENTRE,GLCODE,EMPCODE,AMOUNT,USERID\n"}});
  struct Case {
    const char* what;
    std::string folder;
    Integer pageNo;
    bool told;
  } cases[] = {{"a fresh company", fresh, 0, true}, {"a company with postings", journal, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<String> messages;
    // Starts at -1, so a designer that never opened is not mistaken for the empty preview, whose
    // page number is 0.
    Integer pageNo = -1;
    ShowDialog(c.folder, "GEP", nullptr, [&](TQRJNDia& d) {
      TModalResponderScope inner([&](TModalRequest& r) {
        if (r.Kind == mkMessage) messages.push_back(r.Text);
        auto* designer = dynamic_cast<TppDesignerWindow*>(r.Subject);
        if (r.Kind != mkForm || !designer) return;
        designer->ActivatePage(designer->tshPreview);
        pageNo = designer->Viewer()->GetAbsolutePageNo();
        designer->ActivatePage(designer->tshDesign);
        designer->Perform(WM_CLOSE);
      });
      TestKit::Click(d.Button1);
    });
    EXPECT_EQ(pageNo, c.pageNo);
    if (c.told) {
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_NE(messages[0].find("no GL posting has run"), String::npos) << messages[0];
    } else {
      EXPECT_TRUE(messages.empty()) << messages.front();
    }
  }
}

// The journal's layout saved to a file and opened again from it: the designer's caption names the
// file each time, though the journal does not keep its layout as a template.
TEST_F(QRJNDiaTest, TheDesignersCaptionNamesTheLayoutFileSavedAndOpened) {
  TPrivateSettingsStorage settings("kovar-qrjndia-designer-caption");
  const String file = (settings.Root() / "journal.rtm").string();
  std::vector<String> dialogs, messages, captions;
  String before;
  ShowDialog(journal, "GEP", nullptr, [&](TQRJNDia& d) {
    TModalResponderScope inner([&](TModalRequest& r) {
      if (r.Kind == mkMessage) messages.push_back(r.Text);
      if (r.Kind == mkFileSave || r.Kind == mkFileOpen) {
        dialogs.push_back(r.Kind == mkFileSave ? "save" : "open");
        // Answers the file dialog as if the user had typed this name and confirmed it.
        r.Value = file;
        r.Result = mrOk;
        return;
      }
      auto* designer = dynamic_cast<TppDesignerWindow*>(r.Subject);
      if (r.Kind != mkForm || !designer) return;
      before = designer->Caption();
      for (const char* item : {"mniFileSaveAs", "mniFileOpen"}) {
        designer->MenuItemNamed("mniFile")->Click();
        designer->MenuItemNamed(item)->Click();
        captions.push_back(designer->Caption());
      }
      designer->Perform(WM_CLOSE);
    });
    TestKit::Click(d.Button1);
  });
  EXPECT_TRUE(messages.empty()) << messages.front();
  EXPECT_EQ(dialogs, (std::vector<String>{"save", "open"}));
  EXPECT_EQ(before, "DozudoDeduzuv");
  // Two equal captions are expected, one recorded after the save and one after the open, each made
  // of the plain caption, a colon and the full path.
  EXPECT_EQ(captions, (std::vector<String>{"DozudoDeduzuv: " + file, "DozudoDeduzuv: " + file}));
}

// After start-up every designer dialog the libraries register answers its concrete class,
// though the payroll program names none of them.
TEST(PayrollDesignerStartup, TheDesignerDialogsAreRegistered) {
  for (TClass base : {TppCustomGroupDialog::StaticClass(), TppCustomGridDialog::StaticClass(),
                      TppCustomFormatDialog::StaticClass(), TppCustomMemoDialog::StaticClass(),
                      TppCustomDBTextDialog::StaticClass(), TppCustomDBCalcDialog::StaticClass(),
                      TppCustomMailMergeDialog::StaticClass(), TppCustomDataDialog::StaticClass(),
                      TppCustomPositionDialog::StaticClass(), TppCustomBandPositionDialog::StaticClass(),
                      TppCustomCalcTimingDialog::StaticClass(), TppCustomNewDialog::StaticClass(),
                      TppCustomShiftDialog::StaticClass(), TppCustomBarCodeDialog::StaticClass()}) {
    TClass concrete = GetReplaceableFormClass(base);
    ASSERT_NE(concrete, nullptr) << base->ClassName();
    EXPECT_NE(concrete, base) << base->ClassName();
    EXPECT_TRUE(concrete->InheritsFrom(base)) << base->ClassName();
  }
  EXPECT_NE(GetClass("TppDesigner"), nullptr);
}

// Maximised, it keeps the window system's bounds when its activation sets its size from the
// screen's: its frame fills the work area (scripts/real-display shows the same with a window
// manager), and the form's bounds are its window's.
TEST_F(QRJNDiaTest, TheViewerFillsTheWorkAreaWhenActivated) {
  std::unique_ptr<TFormViewer> viewer(NewFormViewer());
  std::optional<QRect> bounds, frame, window;
  TModalResponderScope responder([&](TModalRequest& r) {
    if (r.Kind != mkForm) return;
    // Lets pending window events run first, so the rectangles are taken after the activation has
    // had its effect.
    TestKit::ProcessMessages();
    bounds = QRect(viewer->Left(), viewer->Top(), viewer->Width(), viewer->Height());
    window = viewer->Widget()->geometry();
    frame = viewer->Widget()->frameGeometry();
    viewer->SetModalResult(mrOk);
  });
  viewer->ShowModal();
  ASSERT_TRUE(bounds);
  EXPECT_EQ(viewer->WindowState(), wsMaximized);
  EXPECT_EQ(*bounds, *window);
  const TRect work = Screen->WorkAreaRect();
  EXPECT_EQ(*frame, QRect(work.Left, work.Top, work.Width(), work.Height()));
}

// Looking at the journal's layout changes nothing in it: shown, its tabs visited, its preview made
// and zoomed, a component selected, the designer closes without asking to save; an edit asks.
TEST_F(QRJNDiaTest, OnlyAnEditOfTheJournalLayoutAsksToSaveItOnClosing) {
  TPrivateSettingsStorage settings("kovar-qrjndia-designer-unmodified");
  const auto firstComponent = [](TppDesignerWindow* w) -> TppComponent* {
    TppCustomReport* report = w->Report();
    for (int b = 0; b < report->BandCount(); ++b)
      if (report->GetBand(b)->GetObjectCount() > 0) return report->GetBand(b)->GetObject(0);
    return nullptr;
  };
  // Shared by the case that only selects and the one that moves: selecting alone must not count as
  // a change, but moving the selection afterwards must.
  const auto select = [&](TppDesignerWindow* w) {
    w->Design().ClearSelection(false);
    if (TppComponent* c = firstComponent(w)) w->Design().AddToSelection(c);
  };
  struct Case {
    const char* what;
    std::function<void(TppDesignerWindow*)> act;
    bool asks;
  };
  const Case cases[] = {
      {"shown only", [](TppDesignerWindow*) {}, false},
      {"each tab visited",
       [](TppDesignerWindow* w) {
         // Takes the pages from the designer itself, so a page added later is visited as well.
         for (int i = 0; i < w->Pages().Count(); ++i) {
           w->ActivatePage(w->Pages().Pages(i)->TabSheet());
           TestKit::ProcessMessages();
         }
         w->ActivatePage(w->tshPreview);
         w->ActivatePage(w->tshDesign);
       },
       false},
      {"the preview made and zoomed",
       [](TppDesignerWindow* w) {
         w->ActivatePage(w->tshPreview);
         w->Viewer()->SetZoomPercentage(150);
         TestKit::ProcessMessages();
         w->ActivatePage(w->tshDesign);
       },
       false},
      {"a component selected", select, false},
      {"the workspace scrolled",
       [](TppDesignerWindow* w) {
         w->sbxWorkspace->VertScrollBar()->SetPosition(40);
         w->sbxWorkspace->HorzScrollBar()->SetPosition(40);
       },
       false},
      {"a caption changed",
       [&](TppDesignerWindow* w) {
         // The label is looked up in the report's owner, which holds the layout's components. It
         // must be the sole selection, because the toolbar's edit box changes the selected
         // component.
         auto* heading = dynamic_cast<TppLabel*>(w->Report()->Owner()->FindComponent("ppJournalTitle15"));
         auto* edit = dynamic_cast<TppEditToolbar*>(w->FindComponent("Edit"));
         ASSERT_TRUE(heading && edit);
         w->Design().ClearSelection(false);
         w->Design().AddToSelection(heading);
         edit->Edit()->SetText(heading->Caption() + " changed");  // as typing in the edit box does
       },
       true},
      {"a component moved",
       [&](TppDesignerWindow* w) {
         select(w);
         w->Design().NudgeSelection(Integer(3));
       },
       true},
      {"a band added", [](TppDesignerWindow* w) { w->MenuItemNamed("mniReportSummary")->Click(); }, true},
      {"code typed",
       [](TppDesignerWindow* w) {
         // The code page is found by its class among the pages, so the case does not depend on the
         // position of its tab.
         TraCodeManager* page = nullptr;
         for (int i = 0; i < w->Pages().Count() && !page; ++i)
           page = dynamic_cast<TraCodeManager*>(w->Pages().Pages(i));
         ASSERT_NE(page, nullptr) << "the Code page";
         w->ActivatePage(page->TabSheet());
         TestKit::ProcessMessages();
         // The Module view's event handlers: the first one in the editor.
         TraCodeExplorer* explorer = page->Explorer();
         explorer->SetView(2);
         // Selecting this node fills the list of handlers, from which the first is put into the
         // editor. Without a loaded program there would be nothing to type into, hence the checks
         // on the list and the editor.
         for (TTreeNode* n = explorer->Tree()->Items()->GetFirstNode(); n; n = n->GetNext())
           if (n->Text() == "Event Handlers") explorer->Tree()->SetSelected(n);
         TestKit::ProcessMessages();
         ASSERT_GT(explorer->List()->Items()->Count(), 0) << "the journal's handlers";
         TListItem* first = explorer->List()->Items()->Item(0);
         explorer->List()->SetSelected(first);
         explorer->List()->SetItemFocused(first);
         TestKit::ProcessMessages();
         ASSERT_NE(page->Editor()->Program(), nullptr);
         TestKit::Focus(page->Editor()->Edit());
         TestKit::TypeText("{ checked }");
         // Leaves the code page before the flag is read, so the typed text must still count as a
         // change after the switch back to Design.
         w->ActivatePage(w->tshDesign);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<String> prompts, others;
    bool modified = false;
    ShowDialog(journal, "GEP", nullptr, [&](TQRJNDia& d) {
      TModalResponderScope inner([&](TModalRequest& r) {
        if (r.Kind == mkMessage) {
          (r.Text.rfind("Save changes to ", 0) == 0 ? prompts : others).push_back(r.Text);
          // No lets the designer close without saving, so a case that asks does not leave the
          // dialog hanging.
          r.Result = mrNo;
          return;
        }
        auto* designer = dynamic_cast<TppDesignerWindow*>(r.Subject);
        if (r.Kind != mkForm || !designer) return;
        c.act(designer);
        TestKit::ProcessMessages();
        // Read before the close, since the answer to the question may change the flag.
        modified = designer->Report()->Modified();
        designer->Perform(WM_CLOSE);
      });
      TestKit::Click(d.Button1);
    });
    EXPECT_TRUE(others.empty()) << others.front();
    EXPECT_EQ(modified, c.asks);
    EXPECT_EQ(prompts.size(), c.asks ? 1u : 0u);
  }
}

// No to the designer's close question answers it for the changes made: the designer opened again
// closes without asking until the layout is changed again, also when the user has gone to another
// company in between (the start-up form's folder changed, the journal opened there) and back.
TEST_F(QRJNDiaTest, NoToTheDesignersCloseQuestionIsNotAskedAgainAfterACompanySwitch) {
  TPrivateSettingsStorage settings("kovar-qrjndia-designer-company-switch");
  const std::string other = folders->WithTables("journal-other-company", {{"GLPARA", GepParameters("YES")},
                                                                          {"OUTGL_D", kLayoutRows},
                                                                          {"P_HIST3", kHeadCountRows},
                                                                          {"GLCOST", kCostRows}});
  struct Opening {
    const char* what;
    bool edits;  // a summary band added before the close
    bool asks;
  };
  struct Visit {
    std::string folder;
    std::vector<Opening> openings;
  };
  const std::vector<Visit> visits = {
      {journal, {{"first company, edited", true, true}, {"first company, opened again", false, false}}},
      {other,
       {{"second company, opened", false, false},
        {"second company, edited", true, true},
        {"second company, opened again", false, false}}},
      {journal, {{"first company again, opened", false, false}, {"first company again, edited", true, true}}},
  };
  // Shared with the responder: set while the dialog is clicking its Designer button and null
  // otherwise. A save question that comes at another moment therefore lands among the unexpected
  // messages.
  const Opening* opening = nullptr;
  std::vector<std::string> asked, expected, others;
  int dialogs = 0, designers = 0;
  const Visit* visit = nullptr;
  TModalResponderScope responder([&](TModalRequest& r) {
    if (r.Kind == mkMessage) {
      if (r.Text.rfind("Save changes to ", 0) == 0 && opening) asked.push_back(opening->what);
      else others.push_back(r.Text);
      r.Result = mrNo;
      return;
    }
    if (r.Kind != mkForm) return;
    if (r.Subject == QRJNDia) {
      ++dialogs;
      // Opens the designer several times within one dialog. The click returns after the designer
      // has closed, so opening still points to the right entry whenever a question comes.
      for (const Opening& o : visit->openings) {
        opening = &o;
        TestKit::Click(QRJNDia->Button1);
        TestKit::ProcessMessages();
      }
      opening = nullptr;
      QRJNDia->SetModalResult(mrOk);
      return;
    }
    auto* designer = dynamic_cast<TppDesignerWindow*>(r.Subject);
    if (!designer || !opening) {
      others.push_back(r.Subject->ClassName());
      if (auto* form = dynamic_cast<TCustomForm*>(r.Subject)) form->SetModalResult(mrCancel);
      return;
    }
    ++designers;
    if (opening->edits) designer->MenuItemNamed("mniReportSummary")->Click();
    TestKit::ProcessMessages();
    designer->Perform(WM_CLOSE);
  });
  int openings = 0;
  for (const Visit& v : visits) {
    // Has to be set before the button is pressed, because the responder reads it while the press
    // is still running.
    visit = &v;
    PressOnFolder(v.folder, form->Button4);
    for (const Opening& o : v.openings) {
      ++openings;
      if (o.asks) expected.push_back(o.what);
    }
  }
  EXPECT_TRUE(others.empty()) << others.front();
  EXPECT_EQ(dialogs, static_cast<int>(visits.size())) << "the journal dialog opened on each company";
  EXPECT_EQ(designers, openings) << "the designer opened each time";
  // With the visits above the list is first company edited, second company edited, first company
  // again edited; an extra or a missing question shows up by name.
  EXPECT_EQ(asked, expected) << "asked only after a change";
  EXPECT_EQ(QRJNDia, nullptr);
}

}  // namespace
