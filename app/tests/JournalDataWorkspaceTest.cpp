// The data workspace and the crosstab as the program offers them, offscreen on a company
// folder: the journal's Designer shows the Data page and its Database Settings list the open
// company first and selected; a data view's Preview tool shows its rows in the program's
// preview; a crosstab over the company's GLCOST, fed by a view linked to an EMPLOYEE view,
// holds the sums the database's own GROUP BY gives; and the layout, saved with its data module,
// reads again in a new run and prints the same pages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <set>

#include "adsdb/AdsConnection.h"
#include "adsdb/AdsQuery.h"
#include "app/base/CompanyDatabase.h"
#include "app/base/DataModule1.h"
#include "app/journal/QRJNDia.h"
#include "app/start/ProgramStartup.h"
#include "app/start/StartupSetUp.h"
#include "app/tests/JournalDialogSupport.h"
#include "app/tests/LedgerCrossTabChecks.h"
#include "app/tests/PreviewPageTexts.h"
#include "app/tests/SampleFolders.h"
#include "platform/data/Fields.h"
#include "platform/engine/AliasFile.h"
#include "platform/gui/Button.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/TestKit.h"
#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/SysUtils.h"
#include "report/crosstab/CrossTab.h"
#include "report/crosstab/Dimension.h"
#include "report/crosstab/Matrix.h"
#include "report/dataaccess/ADSQueryDataView.h"
#include "report/dataaccess/DataModule.h"
#include "report/dataaccess/SQL.h"
#include "report/dataaccess/design/DataFileMenu.h"
#include "report/dataaccess/design/DataManager.h"
#include "report/dataaccess/design/DataSettingsDialog.h"
#include "report/dataaccess/design/DataViewToolWin.h"
#include "report/dataaccess/design/QueryWizardDialog.h"
#include "report/dataaccess/design/QueryWizardPages.h"
#include "report/designer/wizards/NewDialog.h"
#include "report/designer/toolwindows/ReportListView.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/ListView.h"
#include "report/dataaccess/tests/PrintedTexts.h"
#include "report/designer/window/DesignerWindow.h"
#include "report/engine/BandClasses.h"
#include "report/engine/DataPipeline.h"
#include "report/engine/Field.h"
#include "report/engine/Report.h"
#include "report/engine/ReportTemplate.h"
#include "report/foundation/Page.h"
#include "report/foundation/tests/PrivateSettingsStorage.h"
#include "report/preview/PrintPreview.h"
#include "report/preview/Viewer.h"

namespace journal_data_workspace {

using Lines = std::vector<String>;
using namespace ledgercrosstab;

const char* const kGLParaRows =
    "CODE,ID,KEY,DESC,PARAMETER,FLAG\n"
    "GEP,1,ID,Export layout code,GEPLAY,\n";

class JournalDataWorkspace : public SampleFoldersSuite {
 protected:
  static void SetUpTestSuite() {
    SampleFoldersSuite::SetUpTestSuite();
    StartPayrollProgram();
    company = folders->WithTables("ledger", {{"GLCOST", kCostRows}, {"GLPARA", kGLParaRows}});
  }
  static void TearDownTestSuite() {
    StopPayrollProgram();
    SampleFoldersSuite::TearDownTestSuite();
  }

  // Runs the steps inside a run of the Export Journal button on the company.
  static void InARun(const std::function<void()>& steps) {
    TPayrollSession session;
    RunWithSetUp(session, company, kExportJournalSetUp, steps);
  }

  // The ledger layout (BuildLedger) made in a run on the company and saved in the settings'
  // folder; its file name.
  static String SaveLedger(const TPrivateSettingsStorage& aSettings, bool aAsText = false);

  FormatSettingsScope formats;
  static inline std::string company;
};

// A report on a form of its own with a data module, as the Data page makes them.
struct CompanyReport {
  CompanyReport() {
    form->SetName("Form1");
    report = new TppReport(form.get());
    report->SetName("ppReport1");
    module = static_cast<TdaDataModule*>(TppReportModule::CreateForReport(TdaDataModule::StaticClass(), report));
  }

  // A query view over the offered company's table with these fields.
  TdaADSQueryDataView* NewView(const String& aTable, std::initializer_list<const char*> aFields,
                               const String& aPipelineName = String()) {
    auto* view = new TdaADSQueryDataView(form.get());
    view->SetParent(module);
    view->SetReport(report);
    TdaSQL* sql = view->SQL();
    sql->SetDatabaseName(OfferedCompanyDatabase());
    sql->SetDatabaseType(dtADS);
    sql->SetSQLType(sqSQL2);
    for (int i = 0; i < sql->AvailableTableCount(); ++i)
      if (SameText(sql->AvailableTables(i)->TableName(), aTable)) sql->AddTable(i);
    EXPECT_EQ(sql->SelectedTableCount(), 1) << aTable;
    for (const char* name : aFields) {
      bool found = false;
      for (int i = 0; i < sql->AvailableSelectFieldCount() && !found; ++i)
        if (sql->AvailableSelectFields(i)->FieldName() == name) {
          sql->AddSelectField(i);
          found = true;
        }
      EXPECT_TRUE(found) << name;
    }
    sql->SetDataPipelineName(aPipelineName.empty() ? aTable : aPipelineName);
    view->CreateDefaults();
    view->NameFromSQL();
    return view;
  }

  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  TppReport* report = nullptr;
  TdaDataModule* module = nullptr;
};

// An EMPLOYEE view, a GLCOST view linked to it by employee number, and a crosstab over the
// GLCOST view: accounts down, cost centres across, the sum of the amount in the cells.
TppCrossTab* BuildLedger(CompanyReport& r) {
  TdaADSQueryDataView* employees = r.NewView("EMPLOYEE", {"EMP_NO", "EMP_NAME"});
  TdaADSQueryDataView* costs = r.NewView("GLCOST", {"GLCODE", "COST_CENTRE", "EMPCODE", "AMOUNT"});
  costs->AddLink(employees, employees->SQL()->SelectFields(0)->Alias(), costs->SQL()->SelectFields(2)->Alias());
  EXPECT_EQ(costs->MasterDataView(), employees);
  auto* band = new TppDetailBand(r.form.get());
  band->SetReport(r.report);
  band->SetPrintHeight(phDynamic);
  auto* crossTab = new TppCrossTab(r.form.get());
  crossTab->SetBand(band);
  crossTab->SetDataPipeline(costs->GetDataPipeline(0));
  Define<TppRowDef>(crossTab, "GLCODE");
  Define<TppColumnDef>(crossTab, "COST_CENTRE");
  Define<TppValueDef>(crossTab, "AMOUNT");
  for (int i = 0; i < r.form->ComponentCount(); ++i)
    if (TComponent* part = r.form->Components(i); part->Name().empty()) part->SetName("Part" + IntToStr(i));
  return crossTab;
}

String JournalDataWorkspace::SaveLedger(const TPrivateSettingsStorage& aSettings, bool aAsText) {
  const String file = (aSettings.Root() / "ledger.rtm").string();
  InARun([&] {
    CompanyReport r;
    BuildLedger(r);
    if (aAsText) r.report->Template()->SetFormat(ftASCII);
    r.report->Template()->SetFileName(file);
    r.report->Template()->SaveToFile();
  });
  return file;
}

// A saved layout read into a report on a form of its own, as a program's form holds one.
struct LoadedLayout {
  explicit LoadedLayout(const String& aFile) {
    form.SetName("Form1");
    report = new TppReport(&form);
    report->SetName("ppReport1");
    report->Template()->SetFileName(aFile);
    report->Template()->LoadFromFile();
  }
  TForm form{nullptr};
  TppReport* report = nullptr;
};

// What a saved layout prints in a run on a company folder: the messages shown, the page's texts,
// the crosstab's cells, and the sums the database itself gives.
struct CompanyPrint {
  Lines messages, printed;
  Cells sums, cells;
};

CompanyPrint PrintOnCompany(const std::string& aFolder, const String& aFile) {
  CompanyPrint print;
  TModalResponderScope responder([&](TModalRequest& request) {
    if (request.Kind == mkMessage) print.messages.push_back(request.Text);
  });
  TPayrollSession session;
  RunWithSetUp(session, aFolder, kExportJournalSetUp, [&] {
    LoadedLayout layout(aFile);
    print.printed = PrintedTexts(layout.report, &layout.form);
    if (TppCrossTab* crossTab = FindCrossTab(&layout.form)) print.cells = CrossTabCells(crossTab);
    print.sums = DatabaseSums();
  });
  return print;
}

// The texts of the preview's current page, once it is generated.
Lines ShownTexts(TppViewer* aViewer) {
  for (int wait = 0; wait < 200 && (!aViewer->GetCurrentPage() || aViewer->IsBusy()); ++wait) TestKit::ProcessMessages();
  return PageTexts(aViewer->GetCurrentPage());
}

TdaDataManager* DataPageOf(TppDesignerWindow* aDesigner) {
  for (int i = 0; i < aDesigner->Pages().Count(); ++i)
    if (auto* page = dynamic_cast<TdaDataManager*>(aDesigner->Pages().Pages(i))) return page;
  return nullptr;
}

TListItem* GalleryItem(TListView* aList, const String& aCaption) {
  for (int i = 0; i < aList->Items()->Count(); ++i)
    if (aList->Items()->Item(i)->Caption() == aCaption) return aList->Items()->Item(i);
  return nullptr;
}


TEST_F(JournalDataWorkspace, TheDatabaseSettingsOfferTheOpenCompanySelectedAndTheAliasFilesDatabases) {
  TPrivateSettingsStorage settings("kovar-journal-data-settings");
  const std::string aliasFile = (settings.Root() / "ADS.INI").string();
  std::filesystem::create_directories(settings.Root());
  std::ofstream(aliasFile) << "[Databases]\nArchive=" << company << "\n";
  const String previousAliasFile = AdsAliasFileName();
  SetAdsAliasFileName(aliasFile);
  std::vector<String> tabs;
  String session, selected;
  Lines offered;
  int dialogs = 0, savePrompts = 0;
  journaltest::ShowDialog(company, "GEP", nullptr, [&](TQRJNDia& d) {
    TModalResponderScope inner([&](TModalRequest& r) {
      // The visit and a look at the settings change nothing: closing asks nothing (answered No if
      // it did, so the failure is told below rather than a layout saved).
      if (r.Kind == mkMessage && r.Text.rfind("Save changes to ", 0) == 0) {
        ++savePrompts;
        r.Result = mrNo;
      }
      if (r.Kind != mkForm) return;
      if (auto* dialog = dynamic_cast<TdaDataSettingsDialog*>(r.Subject)) {
        ++dialogs;
        session = dialog->cbxSessionType->Text();
        selected = dialog->cbxDatabaseName->Text();
        for (int i = 0; i < dialog->cbxDatabaseName->Items()->Count(); ++i)
          offered.push_back(dialog->cbxDatabaseName->Items()->Strings(i));
        TestKit::Click(dialog->btnCancel);
        return;
      }
      auto* designer = dynamic_cast<TppDesignerWindow*>(r.Subject);
      if (!designer) return;
      for (Integer i = 0; i < designer->pgcDesigner->PageCount(); ++i)
        tabs.push_back(designer->pgcDesigner->Pages(i)->Caption());
      TdaDataManager* page = nullptr;
      for (int i = 0; i < designer->Pages().Count() && !page; ++i)
        page = dynamic_cast<TdaDataManager*>(designer->Pages().Pages(i));
      if (page) {
        designer->ActivatePage(page->TabSheet());
        TestKit::ProcessMessages();
        // File > Database Settings, which the program lets the user reach.
        TMenuItem* item = page->FileMenu()->Items(0);
        EXPECT_TRUE(item->Visible());
        item->Click();
        TestKit::ProcessMessages();
        designer->ActivatePage(designer->tshDesign);
      }
      designer->Perform(WM_CLOSE);
    });
    TestKit::Click(d.Button1);
  });
  SetAdsAliasFileName(previousAliasFile);
  EXPECT_NE(std::find(tabs.begin(), tabs.end(), "Data"), tabs.end());
  ASSERT_EQ(dialogs, 1);
  EXPECT_EQ(savePrompts, 0) << "the layout was only looked at";
  EXPECT_EQ(session, "ADSSession");
  EXPECT_EQ(selected, "Company");
  // Sorted as the dialog lists them: the program's own database, the company's folder by its name
  // too, the alias file's beside them.
  EXPECT_EQ(offered, (Lines{"Archive", "Company", "ledger"}));
  EXPECT_EQ(OfferedCompanyDatabase(), "") << "the company is offered only while its run lasts";
}

TEST_F(JournalDataWorkspace, ADataViewsPreviewShowsTheCompanysRowsInTheProgramsPreview) {
  Lines shownTexts;
  int previews = 0;
  InARun([&] {
    CompanyReport r;
    TdaADSQueryDataView* employees = r.NewView("EMPLOYEE", {"EMP_NO", "EMP_NAME"});
    TModalResponderScope responder([&](TModalRequest& request) {
      auto* preview = dynamic_cast<TppPrintPreview*>(request.Subject);
      if (request.Kind != mkForm || !preview) return;
      ++previews;
      shownTexts = ShownTexts(preview->Viewer());
      preview->SetModalResult(mrOk);
    });
    employees->Preview();
  });
  ASSERT_EQ(previews, 1);
  // The encrypted EMPLOYEE table's rows, read with the payroll's password: by hand from the sample.
  for (const char* expected : {"EMP_NO", "EMP_NAME", "SGPS001", "Orla Vintner", "SGPS002", "Tobias Ferrand", "SGPS050"})
    EXPECT_NE(std::find(shownTexts.begin(), shownTexts.end(), expected), shownTexts.end()) << expected;
}

// A master view whose linked view has no row for any of its rows (GLCOST's employee codes all
// empty) previews empty: the preview says why before its empty page shows. A master with linked
// rows, and the linked view itself, preview without a word.
TEST_F(JournalDataWorkspace, AnEmptyMasterViewsPreviewSaysWhy) {
  const std::string noCodes = folders->WithTables(
      "ledger-no-employee-codes",
      {{"GLCOST", "DEBIT_CREDIT,COST_CENTRE,GLCODE,EMPCODE,AMOUNT,USERID\n"
                  "D,CC100,6000,,1200.50,MASTER\n"
                  "C,CC300,2000,,1200.50,MASTER\n"},
       {"GLPARA", kGLParaRows}});
  struct Case {
    const char* what;
    const std::string* folder;
    int view;  // 0 the EMPLOYEE master, 1 the GLCOST view linked to it
    bool empty;
  } cases[] = {{"the master, no employee codes", &noCodes, 0, true},
               {"the master, employee codes", &company, 0, false},
               {"the linked view, no employee codes", &noCodes, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Lines messages, shown;
    int previews = 0;
    TPayrollSession session;
    RunWithSetUp(session, *c.folder, kExportJournalSetUp, [&] {
      CompanyReport r;
      BuildLedger(r);
      TModalResponderScope responder([&](TModalRequest& request) {
        if (request.Kind == mkMessage) {
          messages.push_back(request.Text);
          request.Result = mrOk;
          return;
        }
        auto* preview = dynamic_cast<TppPrintPreview*>(request.Subject);
        if (request.Kind != mkForm || !preview) return;
        ++previews;
        shown = ShownTexts(preview->Viewer());
        preview->SetModalResult(mrOk);
      });
      r.module->GetDataView(c.view)->Preview();
    });
    EXPECT_EQ(previews, 1) << "the preview appeared";
    if (c.empty) {
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_NE(messages[0].find("The preview is empty: no row of "), String::npos) << messages[0];
      EXPECT_NE(messages[0].find("has a row in its linked view"), String::npos) << messages[0];
      EXPECT_EQ(std::find(shown.begin(), shown.end(), "Orla Vintner"), shown.end());
    } else {
      EXPECT_TRUE(messages.empty()) << (messages.empty() ? String() : messages[0]);
    }
  }
}

// The preview window bears the view's name, and each value stands under its heading: a number,
// aligned right, ends where its heading ends (a count printed far to the right of it before).
TEST_F(JournalDataWorkspace, AViewsPreviewIsNamedAfterTheViewAndItsValuesStandUnderTheirHeadings) {
  String caption, description;
  struct Column {
    Integer left, right;
  };
  std::vector<Column> headings, values;
  InARun([&] {
    CompanyReport r;
    TdaADSQueryDataView* costs = r.NewView("GLCOST", {"GLCODE", "AMOUNT", "EMPCODE"});
    description = costs->GetDescription();
    TModalResponderScope responder([&](TModalRequest& request) {
      auto* preview = dynamic_cast<TppPrintPreview*>(request.Subject);
      if (request.Kind != mkForm || !preview) return;
      caption = preview->Caption();
      if (auto* report = dynamic_cast<TppReport*>(preview->Report()))
        for (auto [kind, columns] : {std::pair{ppBandKindNo::Header, &headings}, {ppBandKindNo::Detail, &values}})
          if (TppBand* band = report->FindBand(kind))
            for (int i = 0; i < band->GetObjectCount(); ++i) {
              TppComponent* part = band->GetObject(i);
              columns->push_back({part->spLeft(), part->spLeft() + part->spWidth()});
            }
      preview->SetModalResult(mrOk);
    });
    costs->Preview();
  });
  EXPECT_FALSE(description.empty());
  EXPECT_EQ(caption, "Preview: " + description);
  ASSERT_EQ(headings.size(), 3u);
  ASSERT_EQ(values.size(), headings.size());
  for (std::size_t i = 0; i < headings.size(); ++i) {
    EXPECT_EQ(values[i].left, headings[i].left) << i;
    EXPECT_EQ(values[i].right, headings[i].right) << i;
  }
}

// A view of twenty fields of every kind (codes, a long name and remark, dates, numbers) is too
// wide for one row across the page: each value, as the first page of the preview shows it,
// stands under its own heading, the nearest of those over it, and starts and ends where its
// heading does.
TEST_F(JournalDataWorkspace, TwentyFieldsOfEveryKindStandUnderTheirOwnHeadings) {
  struct Box {
    String text;
    Integer left, top, right, bottom;
  };
  std::vector<Box> headings, values;
  Lines aliases;
  int previews = 0;
  InARun([&] {
    CompanyReport r;
    TdaADSQueryDataView* employees = r.NewView(
        "EMPLOYEE", {"EMP_NO", "EMP_NAME", "CATEGORY_CODE", "DOB", "HRS_WORK_PERYEAR", "COST_CENTRE_CODE", "HIRED_DATE",
                     "BANK_AC_NO", "HIDE_WAGE", "REMARK1", "DAY_WORK_PERWEEK", "FUND_LEVY", "PR_APPROVE_DATE", "NEW_IC",
                     "PAY_TYPE", "PAY_GROUP", "BANK_ID", "TERMINATION_DATE", "LEAVE_SCHEME", "DEPARTMENT_CODE"});
    employees->SyncWithSQL();
    TppDataPipeline* pipeline = employees->GetDataPipeline(0);
    for (int i = 0; i < pipeline->GetFieldCount(); ++i) aliases.push_back(pipeline->GetField(i)->FieldAlias());
    TModalResponderScope responder([&](TModalRequest& request) {
      auto* preview = dynamic_cast<TppPrintPreview*>(request.Subject);
      if (request.Kind != mkForm || !preview) return;
      ++previews;
      auto* report = dynamic_cast<TppReport*>(preview->Report());
      TppPage* page = preview->Viewer()->GetCurrentPage();
      // The headings where the page shows them first (over the page, or over each record's
      // values); the values in the records' band that are no heading.
      if (report && page)
        for (int i = 0; i < page->DrawCommandCount(); ++i)
          if (auto* text = dynamic_cast<TppDrawText*>(page->GetDrawCommand(i))) {
            const Box box{Trim(text->Text()), text->Left(), text->Top(), text->Left() + text->Width(),
                          text->Top() + text->Height()};
            const bool heading = std::find(aliases.begin(), aliases.end(), box.text) != aliases.end();
            if (heading && std::none_of(headings.begin(), headings.end(), [&](const Box& b) { return b.text == box.text; }))
              headings.push_back(box);
            else if (!heading && text->Band() == report->FindBand(ppBandKindNo::Detail))
              values.push_back(box);
          }
      preview->SetModalResult(mrOk);
    });
    employees->Preview();
  });
  ASSERT_EQ(previews, 1);
  ASSERT_EQ(aliases.size(), 20u);
  ASSERT_EQ(headings.size(), aliases.size());
  ASSERT_GE(values.size(), aliases.size());
  for (std::size_t i = 0; i < aliases.size(); ++i) {
    SCOPED_TRACE(aliases[i]);
    EXPECT_EQ(headings[i].text, aliases[i]);
    // The first record's value of the field, and the heading nearest over it.
    const Box& value = values[i];
    const Box* over = nullptr;
    for (const Box& heading : headings)
      if (heading.bottom <= value.top && std::min(heading.right, value.right) > std::max(heading.left, value.left) &&
          (!over || heading.bottom > over->bottom))
        over = &heading;
    ASSERT_NE(over, nullptr) << value.text;
    EXPECT_EQ(over->text, aliases[i]) << value.text;
    EXPECT_EQ(value.left, headings[i].left) << value.text;
    EXPECT_EQ(value.right, headings[i].right) << value.text;
  }
}

TEST_F(JournalDataWorkspace, ACrossTabOverLinkedViewsSumsAsTheDatabaseAndReadsAgainInANewRun) {
  TPrivateSettingsStorage settings("kovar-journal-crosstab");
  std::filesystem::create_directories(settings.Root());
  const String file = (settings.Root() / "ledger.rtm").string();
  Lines printed, printedAgain;
  std::map<std::pair<String, String>, Currency> sums, cells, cellsAgain;
  InARun([&] {
    CompanyReport r;
    TppCrossTab* crossTab = BuildLedger(r);
    printed = PrintedTexts(r.report, r.form.get());
    sums = DatabaseSums();
    cells = CrossTabCells(crossTab);
    r.report->Template()->SetFileName(file);
    r.report->Template()->SaveToFile();
  });
  InARun([&] {
    LoadedLayout layout(file);
    TForm& form = layout.form;
    TppReport* report = layout.report;
    TdaDataModule* module = TdaDataModule::FindDataModule(report);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->DataViewCount(), 2);
    printedAgain = PrintedTexts(report, &form);
    if (TppCrossTab* crossTab = FindCrossTab(&form)) cellsAgain = CrossTabCells(crossTab);
  });
  // Worked out by hand from the rows, and by the database; the crosstab shows 0 where no row is.
  EXPECT_EQ(sums.size(), 5u);
  const std::pair<String, String> twoRows{"6000", "CC100"};
  EXPECT_EQ(sums[twoRows], Currency(1500.75));
  std::set<String> accounts, centres;
  for (const auto& entry : sums) {
    accounts.insert(entry.first.first);
    centres.insert(entry.first.second);
  }
  std::map<std::pair<String, String>, Currency> grid;
  for (const String& account : accounts)
    for (const String& centre : centres) {
      const auto sum = sums.find({account, centre});
      grid[{account, centre}] = sum == sums.end() ? Currency(0) : sum->second;
    }
  EXPECT_EQ(cells, grid);
  EXPECT_FALSE(printed.empty());
  EXPECT_NE(std::find(printed.begin(), printed.end(), "CC200"), printed.end());
  EXPECT_EQ(printedAgain, printed);
  EXPECT_EQ(cellsAgain, grid);
}

// A layout saved on one company reads on another: its views are made on the program's own
// database, which is whichever company the program has open.
TEST_F(JournalDataWorkspace, ALayoutsViewsReadTheCompanyTheProgramHasOpen) {
  TPrivateSettingsStorage settings("kovar-journal-other-company");
  const String file = (settings.Root() / "ledger.rtm").string();
  const std::string other = folders->WithTables(
      "ledger2", {{"GLCOST", std::string(kCostRows) + "D,CC400,6300,SGPS001,10.00,MASTER\n"}, {"GLPARA", kGLParaRows}});
  String stored;
  InARun([&] {
    CompanyReport r;
    BuildLedger(r);
    if (auto* view = dynamic_cast<TdaADSQueryDataView*>(r.module->GetDataView(0))) stored = view->SQL()->DatabaseName();
    r.report->Template()->SetFileName(file);
    r.report->Template()->SaveToFile();
  });
  EXPECT_EQ(stored, "Company");
  const CompanyPrint print = PrintOnCompany(other, file);
  EXPECT_TRUE(print.messages.empty()) << print.messages.front();
  EXPECT_EQ(print.sums.size(), 6u) << "the other company's rows";
  EXPECT_EQ(print.cells, FullGrid(print.sums));
  EXPECT_NE(std::find(print.printed.begin(), print.printed.end(), "CC400"), print.printed.end());
}

// A layout whose views name a company folder that is not open now (layouts saved before named the
// folder of the company they were made on) reads the company the program has open, as one saved
// on "Company" does: the same crosstab over the open company's rows, without a message.
TEST_F(JournalDataWorkspace, ALayoutNamingAnotherCompanysFolderReadsTheOpenCompany) {
  TPrivateSettingsStorage settings("kovar-journal-folder-named");
  const String saved = SaveLedger(settings, true);
  std::string text;
  {
    std::ifstream in(saved, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::string other = folders->WithTables(
      "ledger3", {{"GLCOST", std::string(kCostRows) + "D,CC500,6400,SGPS002,20.00,MASTER\n"}, {"GLPARA", kGLParaRows}});
  // The folder the layout was made on, one of the company open then that is gone, and the
  // program's own name, which reads whichever is open.
  for (const std::string& name : {CompanyDatabaseName(company), std::string("company-gone"), std::string("Company")}) {
    SCOPED_TRACE(name);
    std::string named = text;
    const std::string from = "DatabaseName = 'Company'", to = "DatabaseName = '" + name + "'";
    int views = 0;
    for (std::size_t at = named.find(from); at != std::string::npos; at = named.find(from, at + to.size()), ++views)
      named.replace(at, from.size(), to);
    ASSERT_EQ(views, 2);
    const String file = (settings.Root() / (name + ".rtm")).string();
    std::ofstream(file, std::ios::binary | std::ios::trunc) << named;
    const CompanyPrint print = PrintOnCompany(other, file);
    EXPECT_TRUE(print.messages.empty()) << print.messages.front();
    EXPECT_EQ(print.sums.size(), 6u) << "the open company's rows";
    EXPECT_EQ(print.cells, FullGrid(print.sums));
    EXPECT_NE(std::find(print.printed.begin(), print.printed.end(), "CC500"), print.printed.end());
  }
}

// Where a pipeline stands: open or not, its record, its state flags and the key of its record.
struct PipelinePlace {
  bool active = false;
  Integer record = 0;
  int state = 0;
  String key;
  bool operator==(const PipelinePlace&) const = default;
};

std::vector<PipelinePlace> PlacesOf(TdaDataModule* aModule, std::initializer_list<const char*> aKeys) {
  std::vector<PipelinePlace> places;
  const char* const* key = aKeys.begin();
  for (int i = 0; i < aModule->DataViewCount(); ++i, ++key) {
    TppDataPipeline* pipeline = aModule->GetDataView(i)->GetDataPipeline(0);
    PipelinePlace place;
    place.active = pipeline->GetActive();
    place.record = pipeline->RecordIndex();
    place.state = pipeline->State();
    if (place.active && !pipeline->CursorEOF()) place.key = VarToStr(pipeline->GetFieldValue(*key));
    places.push_back(place);
  }
  return places;
}

// A saved layout read from its file: an EMPLOYEE view, a GLCOST view linked to it and a crosstab
// over the GLCOST view, which the report does not traverse by its master. A view's Preview tool
// prints the view as a report of its own; afterwards every pipeline stands where it stood, so the
// layout prints its crosstab over every GLCOST row again, and the linked view's own preview shows
// the same rows each time.
TEST_F(JournalDataWorkspace, AViewsPreviewLeavesEveryPipelineAsItFoundIt) {
  TPrivateSettingsStorage settings("kovar-journal-view-preview");
  const String file = SaveLedger(settings);
  Cells sums;
  std::vector<Cells> printedCells;
  std::vector<Lines> previews;
  std::vector<std::vector<PipelinePlace>> before, after;
  InARun([&] {
    sums = DatabaseSums();
    LoadedLayout layout(file);
    TForm& form = layout.form;
    TppReport* report = layout.report;
    TdaDataModule* module = TdaDataModule::FindDataModule(report);
    TppCrossTab* crossTab = FindCrossTab(&form);
    ASSERT_TRUE(module && crossTab && module->DataViewCount() == 2);
    TModalResponderScope responder([&](TModalRequest& request) {
      auto* preview = dynamic_cast<TppPrintPreview*>(request.Subject);
      if (request.Kind != mkForm || !preview) return;
      previews.push_back(ShownTexts(preview->Viewer()));
      preview->SetModalResult(mrOk);
    });
    auto print = [&] {
      report->Reset();
      PrintedTexts(report, &form);
      printedCells.push_back(CrossTabCells(crossTab));
    };
    auto previewView = [&](int aView) {
      before.push_back(PlacesOf(module, {"EMP_NO", "EMPCODE"}));
      module->GetDataView(aView)->Preview();
      after.push_back(PlacesOf(module, {"EMP_NO", "EMPCODE"}));
    };
    previewView(1);  // the views still closed
    print();
    previewView(0);
    print();
    previewView(1);
    previewView(1);
    print();
  });
  const Cells grid = FullGrid(sums);
  ASSERT_EQ(printedCells.size(), 3u);
  EXPECT_EQ(printedCells[0], grid) << "the crosstab at first";
  EXPECT_EQ(printedCells[1], grid) << "the crosstab after the master view's preview";
  EXPECT_EQ(printedCells[2], grid) << "the crosstab after the linked view's previews";
  ASSERT_EQ(before.size(), 4u);
  ASSERT_EQ(after.size(), 4u);
  EXPECT_FALSE(before[0][0].active || before[0][1].active) << "closed before the first preview";
  // The first preview opens the closed views, as a print of the layout would; the others find
  // them open and leave each where it stood.
  for (std::size_t i = 1; i < before.size(); ++i)
    for (std::size_t v = 0; v < before[i].size(); ++v) {
      EXPECT_TRUE(before[i][v].active) << "preview " << i << ", view " << v;
      EXPECT_EQ(after[i][v].record, before[i][v].record) << "preview " << i << ", view " << v;
      EXPECT_EQ(after[i][v].state, before[i][v].state) << "preview " << i << ", view " << v;
      EXPECT_EQ(after[i][v].key, before[i][v].key) << "preview " << i << ", view " << v;
    }
  ASSERT_EQ(previews.size(), 4u);
  for (const char* employee : {"SGPS001", "SGPS002", "SGPS010"})
    EXPECT_NE(std::find(previews[0].begin(), previews[0].end(), employee), previews[0].end()) << employee;
  EXPECT_NE(std::find(previews[1].begin(), previews[1].end(), "Orla Vintner"), previews[1].end()) << "the master's rows";
  EXPECT_EQ(previews[2], previews[0]) << "the linked view after the master's preview";
  EXPECT_EQ(previews[3], previews[0]) << "the linked view previewed again";
}

// The saved layout of AViewsPreviewLeavesEveryPipelineAsItFoundIt, read afresh (its views closed)
// for each order of view previews: the master's or the linked view's first, one after the other,
// with the views closed or opened by a print of the layout, and the layout printed while the
// preview is still open or after it closed. Every print's crosstab holds the database's sums.
TEST_F(JournalDataWorkspace, EveryOrderOfViewPreviewsLeavesThePrintAsTheDatabaseGroupsIt) {
  TPrivateSettingsStorage settings("kovar-journal-preview-orders");
  const String file = SaveLedger(settings);
  constexpr int kMaster = 0, kDetail = 1;
  const struct Order {
    const char* name;
    bool printedBefore;        // a print of the layout opens the views before any preview
    std::vector<int> previews;  // the views previewed, in turn
    bool printWhileOpen;       // the layout also prints while each preview is open
  } orders[] = {
      {"master, views closed", false, {kMaster}, false},
      {"master, views closed, printed while open", false, {kMaster}, true},
      {"detail, views closed", false, {kDetail}, false},
      {"detail, views closed, printed while open", false, {kDetail}, true},
      {"master, views open", true, {kMaster}, false},
      {"master, views open, printed while open", true, {kMaster}, true},
      {"detail, views open", true, {kDetail}, false},
      {"detail, views open, printed while open", true, {kDetail}, true},
      {"master then detail, views closed", false, {kMaster, kDetail}, false},
      {"detail then master, views closed", false, {kDetail, kMaster}, false},
      {"master then detail, views open, printed while open", true, {kMaster, kDetail}, true},
      {"master twice, views closed, printed while open", false, {kMaster, kMaster}, true},
  };
  Cells grid;
  std::vector<std::pair<std::string, Cells>> printed;
  InARun([&] {
    grid = FullGrid(DatabaseSums());
    for (const Order& order : orders) {
      LoadedLayout layout(file);
      TForm& form = layout.form;
      TppReport* report = layout.report;
      TdaDataModule* module = TdaDataModule::FindDataModule(report);
      TppCrossTab* crossTab = FindCrossTab(&form);
      ASSERT_TRUE(module && crossTab && module->DataViewCount() == 2) << order.name;
      auto print = [&](const std::string& aWhen) {
        report->Reset();
        PrintedTexts(report, &form);
        printed.emplace_back(std::string(order.name) + ": " + aWhen, CrossTabCells(crossTab));
      };
      if (order.printedBefore) print("before the previews");
      int step = 0;
      for (int view : order.previews) {
        const std::string which = "preview " + std::to_string(++step) + " of the " + (view == kMaster ? "master" : "detail");
        int shown = 0;
        TModalResponderScope responder([&](TModalRequest& request) {
          auto* preview = dynamic_cast<TppPrintPreview*>(request.Subject);
          if (request.Kind != mkForm || !preview) return;
          ++shown;
          ShownTexts(preview->Viewer());
          if (order.printWhileOpen) print("while " + which + " is open");
          preview->SetModalResult(mrOk);
        });
        module->GetDataView(view)->Preview();
        EXPECT_EQ(shown, 1) << order.name << ", " << which;
        print("after " + which);
      }
    }
  });
  EXPECT_EQ(grid.size(), 12u) << "four accounts by three cost centres";
  for (const auto& [when, cells] : printed) EXPECT_EQ(cells, grid) << when;
}

// The ledger layout in the journal's designer, its views opened by a print. While the EMPLOYEE
// view's preview is open (its walk of the master not over), the designer's Preview page prints
// the layout: its crosstab holds the database's sums, and the page shown again after the view's
// preview closed still does.
TEST_F(JournalDataWorkspace, TheDesignersPreviewWhileAViewsPreviewIsOpenShowsTheWholeCrossTab) {
  TPrivateSettingsStorage settings("kovar-journal-designer-preview");
  const String file = SaveLedger(settings);
  Cells grid;
  std::vector<std::pair<std::string, Cells>> shown;
  std::vector<std::pair<std::string, Lines>> pages;
  int viewPreviews = 0;
  Lines messages;
  journaltest::ShowDialog(company, "GEP", nullptr, [&](TQRJNDia& d) {
    grid = FullGrid(DatabaseSums());
    d.ppReportJournal->Template()->SetFileName(file);
    d.ppReportJournal->Template()->LoadFromFile();
    PrintedTexts(d.ppReportJournal, &d);  // opens the views
    TppDesignerWindow* designer = nullptr;
    auto showPreviewPage = [&](const std::string& aWhen) {
      designer->ActivatePage(designer->tshDesign);
      TestKit::ProcessMessages();
      designer->ActivatePage(designer->tshPreview);
      TestKit::ProcessMessages();
      pages.emplace_back(aWhen, ShownTexts(designer->Viewer()));
      TppCrossTab* crossTab = FindCrossTab(&d);
      shown.emplace_back(aWhen, crossTab ? CrossTabCells(crossTab) : Cells());
    };
    TModalResponderScope inner([&](TModalRequest& r) {
      if (r.Kind == mkMessage && r.Text.rfind("Save changes to ", 0) == 0) {
        r.Result = mrNo;
        return;
      }
      if (r.Kind == mkMessage) messages.push_back(r.Text);
      if (r.Kind != mkForm) return;
      if (auto* preview = dynamic_cast<TppPrintPreview*>(r.Subject)) {
        ++viewPreviews;
        ShownTexts(preview->Viewer());
        showPreviewPage("while the view's preview is open");
        preview->SetModalResult(mrOk);
        return;
      }
      designer = dynamic_cast<TppDesignerWindow*>(r.Subject);
      if (!designer) return;
      TdaDataManager* page = DataPageOf(designer);
      ASSERT_NE(page, nullptr);
      designer->ActivatePage(page->TabSheet());
      TestKit::ProcessMessages();
      TdaDataModule* module = TdaDataModule::FindDataModule(d.ppReportJournal);
      ASSERT_TRUE(module && module->DataViewCount() == 2);
      ASSERT_NE(page->GetWindowForDataView(module->GetDataView(0)), nullptr);
      module->GetDataView(0)->Preview();  // as the view window's Preview tool does
      TestKit::ProcessMessages();
      showPreviewPage("after the view's preview closed");
      designer->ActivatePage(designer->tshDesign);
      designer->Perform(WM_CLOSE);
    });
    TestKit::Click(d.Button1);
  });
  EXPECT_TRUE(messages.empty()) << messages.front();
  EXPECT_EQ(viewPreviews, 1);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(grid.size(), 12u);
  for (const auto& [when, cells] : shown) EXPECT_EQ(cells, grid) << when;
  for (const auto& [when, texts] : pages)
    for (const auto& cell : grid)
      for (const String& caption : {cell.first.first, cell.first.second})
        EXPECT_NE(std::find(texts.begin(), texts.end(), caption), texts.end()) << caption << " shown " << when;
}

// The crosstab wizard's kind of report: no report pipeline, the crosstab over the GLCOST view in
// the detail band. A view added afterwards is given the report, as the Data page's File > New
// gives it, and leaves the report's data alone: the crosstab prints once, as it did, whether the
// new view stands alone or is linked to the GLCOST view.
TEST_F(JournalDataWorkspace, AViewAddedToACrossTabReportLeavesTheReportWithoutAPipeline) {
  const struct Case {
    const char* view;
    bool linked;
  } cases[] = {{"staff on their own", false}, {"staff linked to the GLCOST view", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view);
    Lines before, after;
    Cells cells, grid;
    bool bound = true;
    InARun([&] {
      CompanyReport r;
      TppCrossTab* crossTab = BuildLedger(r);
      before = PrintedTexts(r.report, r.form.get());
      TdaADSQueryDataView* staff = r.NewView("EMPLOYEE", {"EMP_NO", "EMP_NAME"}, "Staff");
      if (c.linked) {
        auto* costs = dynamic_cast<TdaADSQueryDataView*>(r.module->GetDataView(1));
        ASSERT_NE(costs, nullptr);
        staff->AddLink(costs, costs->SQL()->SelectFields(2)->Alias(), staff->SQL()->SelectFields(0)->Alias());
      }
      staff->SetReport(r.report);
      bound = r.report->DataPipeline() != nullptr;
      r.report->Reset();
      after = PrintedTexts(r.report, r.form.get());
      cells = CrossTabCells(crossTab);
      grid = FullGrid(DatabaseSums());
    });
    EXPECT_FALSE(bound) << "the report kept no pipeline";
    EXPECT_FALSE(before.empty());
    EXPECT_EQ(after, before) << "the crosstab printed once, as before";
    EXPECT_EQ(cells, grid);
  }
}

// From the journal's Designer: the Data page, File > New, the "Query Wizard" of the New dialog
// over EMPLOYEE chosen by a double click, Finish; the view's window lists its fields, and its
// Preview tool shows the company's rows in the program's preview.
TEST_F(JournalDataWorkspace, TheQueryWizardFromTheJournalsDataPageMakesAViewThatPreviewsTheCompanysRows) {
  TPrivateSettingsStorage settings("kovar-journal-query-wizard");
  std::vector<String> shown, fields, messages;
  bool previewHasRows = false;
  int savePrompts = 0;
  journaltest::ShowDialog(company, "GEP", nullptr, [&](TQRJNDia& d) {
    TdaDataManager* page = nullptr;
    TModalResponderScope inner([&](TModalRequest& r) {
      // The new view modifies the layout: closing the designer asks to save it, answered No.
      if (r.Kind == mkMessage && r.Text.rfind("Save changes to ", 0) == 0) {
        ++savePrompts;
        r.Result = mrNo;
        return;
      }
      if (r.Kind == mkMessage) messages.push_back(r.Text);
      if (r.Kind != mkForm) return;
      if (auto* gallery = dynamic_cast<TppNewDialog*>(r.Subject)) {
        shown.push_back("New");
        gallery->pgcNew->SetActivePage(gallery->tshWizards);
        TListItem* item = GalleryItem(gallery->lvwWizards, "Query Wizard");
        ASSERT_NE(item, nullptr);
        gallery->lvwWizards->SetSelected(item);
        TestKit::Click(gallery->btnOK);
        return;
      }
      if (auto* wizard = dynamic_cast<TdaQueryWizardDialog*>(r.Subject)) {
        shown.push_back(wizard->Caption());
        auto* tables = dynamic_cast<TdaWizardTablePage*>(wizard->CurrentPage());
        ASSERT_NE(tables, nullptr);
        TListBox* available = tables->AvailableList();
        available->SetItemIndex(available->Items()->IndexOf("EMPLOYEE"));
        ASSERT_GE(available->ItemIndex(), 0) << "the company's tables are offered";
        const TRect line = available->ItemRect(available->ItemIndex());
        TestKit::DblClick(available, line.Left + 5, (line.Top + line.Bottom) / 2);
        TestKit::Click(wizard->btnFinish);
        return;
      }
      if (auto* preview = dynamic_cast<TppPrintPreview*>(r.Subject)) {
        shown.push_back("Preview");
        const Lines texts = ShownTexts(preview->Viewer());
        // Every field of EMPLOYEE: the first page holds the first employees.
        previewHasRows = std::find(texts.begin(), texts.end(), "SGPS001") != texts.end();
        preview->SetModalResult(mrOk);
        return;
      }
      auto* designer = dynamic_cast<TppDesignerWindow*>(r.Subject);
      if (!designer) return;
      page = DataPageOf(designer);
      ASSERT_NE(page, nullptr);
      designer->ActivatePage(page->TabSheet());
      TestKit::ProcessMessages();
      page->FileCommand(daFileNew)->Click();
      TestKit::ProcessMessages();
      TdaDataModule* module = TdaDataModule::FindDataModule(d.ppReportJournal);
      ASSERT_NE(module, nullptr);
      ASSERT_EQ(module->DataViewCount(), 1);
      TdaDataViewToolWin* window = page->GetWindowForDataView(module->GetDataView(0));
      ASSERT_NE(window, nullptr);
      for (int i = 0; i < window->FieldList()->Items()->Count(); ++i)
        fields.push_back(window->FieldList()->Items()->Item(i)->Caption());
      TestKit::Click(window->ToolbarControls()[0]);  // Preview
      TestKit::ProcessMessages();
      designer->ActivatePage(designer->tshDesign);
      designer->Perform(WM_CLOSE);
    });
    TestKit::Click(d.Button1);
  });
  EXPECT_EQ(shown, (Lines{"New", "Query Wizard", "Preview"}));
  EXPECT_TRUE(messages.empty()) << messages.front();
  EXPECT_EQ(savePrompts, 1);
  // "All Fields" of EMPLOYEE on the wizard's first visit, listed by their names.
  EXPECT_GT(fields.size(), 10u);
  EXPECT_NE(std::find(fields.begin(), fields.end(), "EMP_NO"), fields.end());
  EXPECT_NE(std::find(fields.begin(), fields.end(), "EMP_NAME"), fields.end());
  EXPECT_TRUE(previewHasRows);
}

// The tables the journal's Designer offers on its Data page: File > New, the "Query Wizard",
// its first page's list of available tables, then Cancel.
Lines TablesInTheQueryWizard(const std::string& aFolder) {
  Lines tables;
  int wizards = 0;
  journaltest::ShowDialog(aFolder, "GEP", nullptr, [&](TQRJNDia& d) {
    TModalResponderScope inner([&](TModalRequest& r) {
      // The visit marks the layout modified: closing the designer asks to save it, answered No.
      if (r.Kind == mkMessage && r.Text.rfind("Save changes to ", 0) == 0) r.Result = mrNo;
      if (r.Kind != mkForm) return;
      if (auto* gallery = dynamic_cast<TppNewDialog*>(r.Subject)) {
        gallery->pgcNew->SetActivePage(gallery->tshWizards);
        TListItem* item = GalleryItem(gallery->lvwWizards, "Query Wizard");
        ASSERT_NE(item, nullptr);
        gallery->lvwWizards->SetSelected(item);
        TestKit::Click(gallery->btnOK);
        return;
      }
      if (auto* wizard = dynamic_cast<TdaQueryWizardDialog*>(r.Subject)) {
        ++wizards;
        if (auto* page = dynamic_cast<TdaWizardTablePage*>(wizard->CurrentPage()))
          for (int i = 0; i < page->AvailableList()->Items()->Count(); ++i)
            tables.push_back(page->AvailableList()->Items()->Strings(i));
        TestKit::Click(wizard->btnCancel);
        return;
      }
      auto* designer = dynamic_cast<TppDesignerWindow*>(r.Subject);
      if (!designer) return;
      TdaDataManager* page = DataPageOf(designer);
      ASSERT_NE(page, nullptr);
      designer->ActivatePage(page->TabSheet());
      TestKit::ProcessMessages();
      page->FileCommand(daFileNew)->Click();
      TestKit::ProcessMessages();
      designer->ActivatePage(designer->tshDesign);
      designer->Perform(WM_CLOSE);
    });
    TestKit::Click(d.Button1);
  });
  EXPECT_EQ(wizards, 1) << aFolder;
  return tables;
}

// The fields a new view over the table offers in a run on the folder.
Lines FieldsOffered(const std::string& aFolder, const String& aTable) {
  Lines fields;
  TPayrollSession session;
  RunWithSetUp(session, aFolder, kExportJournalSetUp, [&] {
    CompanyReport r;
    TdaADSQueryDataView* view = r.NewView(aTable, {});
    TdaSQL* sql = view->SQL();
    for (int i = 0; i < sql->AvailableSelectFieldCount(); ++i) fields.push_back(sql->AvailableSelectFields(i)->FieldName());
  });
  return fields;
}

bool Lists(const Lines& aLines, const String& aName) {
  return std::find(aLines.begin(), aLines.end(), aName) != aLines.end();
}

// Two companies in one run of the program, in either order and back: the designer offers the
// tables of the company open now, and a table's fields as that company has them. The second
// company has a table ZZEXTRA and a field ZZNOTE in GLPARA that the first lacks.
TEST_F(JournalDataWorkspace, EachCompanyOpenedInTurnOffersItsOwnTablesAndFields) {
  const std::string second = folders->WithSchemaChange(
      "ledger-extra", "table GLPARA\n", "table ZZEXTRA\n  NOTE C 10\n\ntable GLPARA\n  ZZNOTE C 10\n",
      {{"GLCOST", kCostRows}, {"GLPARA", kGLParaRows}});
  struct Visit {
    const std::string* folder;
    bool extra;
  };
  const Visit first{&company, false}, other{&second, true};
  const std::vector<Visit> orders[] = {{other, first}, {first, other}, {other, first, other}, {first, other, first}};
  for (const std::vector<Visit>& order : orders) {
    for (std::size_t i = 0; i < order.size(); ++i) {
      const Visit& visit = order[i];
      SCOPED_TRACE(testing::Message() << "visit " << i << " of " << order.size() << ", on " << *visit.folder);
      const Lines tables = TablesInTheQueryWizard(*visit.folder);
      EXPECT_TRUE(Lists(tables, "GLPARA"));
      EXPECT_EQ(Lists(tables, "ZZEXTRA"), visit.extra);
      const Lines fields = FieldsOffered(*visit.folder, "GLPARA");
      EXPECT_TRUE(Lists(fields, "PARAMETER"));
      EXPECT_EQ(Lists(fields, "ZZNOTE"), visit.extra);
    }
  }
}

// A view of every EMPLOYEE field is wider than an upright page: the preview turns the page on
// its side and puts what still does not fit on a further row; every field's heading shows and
// nothing is drawn past the page's right margin.
TEST_F(JournalDataWorkspace, ADataViewsPreviewKeepsEveryColumnWithinThePage) {
  Lines headings, shownTexts;
  int previews = 0, pastTheEdge = 0;
  TPrinterOrientation orientation = poPortrait;
  InARun([&] {
    CompanyReport r;
    // Every field of the table, in its order.
    TdaADSQueryDataView* employees = r.NewView("EMPLOYEE", {"EMP_NO"});
    TdaSQL* sql = employees->SQL();
    std::vector<String> names;
    for (int i = 0; i < sql->AvailableSelectFieldCount(); ++i) names.push_back(sql->AvailableSelectFields(i)->FieldName());
    for (const String& name : names)
      for (int i = 0; i < sql->AvailableSelectFieldCount(); ++i)
        if (sql->AvailableSelectFields(i)->FieldName() == name) {
          sql->AddSelectField(i);
          break;
        }
    employees->SyncWithSQL();
    TppDataPipeline* pipeline = employees->GetDataPipeline(0);
    for (int i = 0; i < pipeline->GetFieldCount(); ++i) headings.push_back(pipeline->GetField(i)->FieldAlias());
    TModalResponderScope responder([&](TModalRequest& request) {
      auto* preview = dynamic_cast<TppPrintPreview*>(request.Subject);
      if (request.Kind != mkForm || !preview) return;
      ++previews;
      shownTexts = ShownTexts(preview->Viewer());
      TppPage* page = preview->Viewer()->GetCurrentPage();
      ASSERT_NE(page, nullptr);
      orientation = page->PrinterSetup()->Orientation();
      const Integer right = page->PageDef()->mmWidth() - page->PageDef()->mmMarginRight();
      for (int i = 0; i < page->DrawCommandCount(); ++i)
        if (page->GetDrawCommand(i)->Left() + page->GetDrawCommand(i)->Width() > right) ++pastTheEdge;
      preview->SetModalResult(mrOk);
    });
    employees->Preview();
  });
  ASSERT_EQ(previews, 1);
  ASSERT_GT(headings.size(), 20u);
  EXPECT_EQ(orientation, poLandscape);
  EXPECT_EQ(pastTheEdge, 0);
  for (const String& heading : headings)
    EXPECT_NE(std::find(shownTexts.begin(), shownTexts.end(), heading), shownTexts.end()) << heading;
}

}  // namespace journal_data_workspace
