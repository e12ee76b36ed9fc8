// The "Export Program" form as the journal dialog offers it: "Generate File" writes the
// layout-driven journals into a workbook, which independent readers read back (gnumeric with
// recalculation for the values, openpyxl for fonts, number formats, sheet names and breaks).
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "adsdb/AdsQuery.h"
#include "app/base/FormMsg.h"
#include "app/base/PayrollCodes.h"
#include "app/base/PayrollSettings.h"
#include "app/tests/GLPostingSupport.h"
#include "app/tests/JournalDialogSupport.h"
#include "app/tests/JournalMoneySupport.h"
#include "app/tests/SampleFolders.h"
#include "app/tests/ServerCompanies.h"
#include "app/workbooks/ExcelWorkbook.h"
#include "app/workbooks/FormGLexcel2.h"
#include "app/workbooks/GLWorkbooks.h"
#include "platform/runtime/tests/FileCheck.h"
#include "platform/gui/Button.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/Label.h"
#include "platform/gui/ProgressBar.h"
#include "platform/gui/Edit.h"
#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/WriteFailureHook.h"

namespace {

using Rows = std::vector<std::vector<String>>;

// Every cell of the first sheet that holds something, with its value as Python writes it
// (quotes mark a text), its boldness and number format; the sheet names, the row breaks and
// the column widths set.
const char* const kDumpCells = R"(import sys, openpyxl
wb = openpyxl.load_workbook(open(sys.argv[1], 'rb'))
ws = wb.worksheets[0]
print('sheets=' + '|'.join(wb.sheetnames))
print('breaks=' + ','.join(str(b.id) for b in ws.row_breaks.brk))
for row in ws.iter_rows():
    for c in row:
        if c.value is None: continue
        print('%s=%r' % (c.coordinate, c.value))
        print('%s.bold=%s' % (c.coordinate, c.font.b))
        print('%s.format=%s' % (c.coordinate, c.number_format))
        print('%s.h=%s' % (c.coordinate, c.alignment.horizontal))
for k, d in ws.column_dimensions.items():
    print('width.%s=%.2f' % (k, d.width))
)";

// What one showing of the Excel form saw and did.
struct ExcelFormRun {
  std::vector<String> messages;
  // What the form shows with, as the dialog set it: the run's layout code, company id and journal
  // date, and the file name.
  std::vector<String> shown;
  bool connectedAfter = true;
};

// Shows the dialog on the folder for `company`; `start` makes it offer the Excel form (a click
// on Preview, or the offer itself); while the form shows, `generate` presses its buttons.
// A save dialog (the export's) is answered with `saveAs`, or cancelled.
ExcelFormRun RunExcelForm(const std::string& folder, const char* company, const std::function<void(TQRJNDia&)>& start,
                          const std::function<void(TFormGLexcel2&)>& generate, const String& saveAs = String()) {
  ExcelFormRun run;
  TModalResponderScope responder([&](TModalRequest& r) {
    if (r.Kind == mkFileSave) {
      r.Result = saveAs.empty() ? mrCancel : mrOk;
      r.Value = saveAs;
      return;
    }
    if (r.Kind == mkMessage) {
      run.messages.push_back(r.Text);
      r.Result = r.Text == "Terminate processing ?" ? mrYes : mrOk;
      return;
    }
    if (r.Kind != mkForm) return;
    if (r.Subject == QRJNDia) {
      start(*QRJNDia);
      QRJNDia->SetModalResult(mrOk);
    } else if (r.Subject == FormGLexcel2) {
      const TJournalRun& journal = FormGLexcel2->Run();
      run.shown = {journal.LayoutCode, journal.CompanyIdText, journal.JournalDateText, FormGLexcel2->Edit1->Text()};
      generate(*FormGLexcel2);
      run.connectedAfter = FormGLexcel2->ExcelConnected();
      FormGLexcel2->SetModalResult(mrOk);
    } else if (auto* form = dynamic_cast<TCustomForm*>(r.Subject)) {
      form->SetModalResult(mrOk);
    }
  });
  TPayrollSession formSession;
  const TStartupSetUp startup{200608, 2006, 8, company};
  RunWithSetUp(formSession, folder, startup, [&] {
    formSession.UserCode = "MASTER";
    DataModule1->Session.UserCode = "MASTER";
    ShowQRJNDia(formSession);
  });
  TestKit::ProcessMessages();
  return run;
}

// The dialog offers the form for the layout code as it is after a journal.
std::function<void(TQRJNDia&)> OfferFor(const char* layout) {
  return [layout](TQRJNDia& d) {
    d.ReadRunParameters();
    d.Run.LayoutCode = layout;
    d.Run.ExportFlag = true;
    d.OpenExcelExport();
  };
}

void Preview(TQRJNDia& d) { TestKit::Click(d.BitBtn2); }

// Generates into `file`.
std::function<void(TFormGLexcel2&)> GenerateInto(const std::filesystem::path& file) {
  return [file](TFormGLexcel2& form) {
    form.Edit1->SetText(file.string());
    TestKit::Click(form.Button1);
  };
}

// A user's road on a sample company: Preview, then "Generate File" into `file`. The count of
// GLCOST rows the journal left.
size_t GenerateAfterPreview(const std::string& folder, const char* company, const std::filesystem::path& file,
                            ExcelFormRun& run) {
  size_t costRows = 0;
  run = RunExcelForm(folder, company, Preview, [&](TFormGLexcel2& form) {
    costRows = journaltest::FieldValues("GLCOST", "GLCODE").size();
    GenerateInto(file)(form);
  });
  return costRows;
}

void ExecSql(const String& statement) {
  TAdsQuery query(nullptr);
  query.SetAdsConnection(DataModule1->AdsConnection1);
  query.SQL()->Add(statement);
  query.ExecSQL();
}

// The sum of a column's numbers from `first` (0-based row) on.
double ColumnSum(const Rows& rows, size_t column, size_t first) {
  double sum = 0;
  for (size_t i = first; i < rows.size(); ++i)
    if (column < rows[i].size() && !rows[i][column].empty()) sum += std::stod(rows[i][column]);
  return sum;
}

const char* const kParameters =
    "CODE,ID,KEY,DESC,PARAMETER,FLAG\n"
    "KESTREL,1,ID,,JOURNAL,\nKESTREL,2,EXPORT,,YES,\nKESTREL,3,REFD,,REF-DATE,\nKESTREL,4,JNDT,,31/08/2006,\n"
    "KESTREL,5,COMID,,CO-9,\nKESTREL,6,DESCR,,August payroll,\n";

const char* const kLayoutHeader = "CODE,FIELDTYPE,FORMULA_CODE,COL_FROM,COL_TO,DESC,VALUE,DELIMITER,FORMAT,DATATYPE,CELL\n";

// Three rows in account order 2200 (credit), 6100 (debit), 6120 (debit, cost centre without
// a CODE row): "ORDER BY GLCODE" puts them so whatever their order here.
const char* const kCostRows =
    "DEBIT_CREDIT,COST_CENTRE,GLCODE,EMPCODE,AMOUNT,GLDESC,CHAR1,DEPARTMENT,DIVISION,LOCATION,USERID\n"
    "D,CC100,6100,E1,1234.5,Salaries,IO1,FIN,007,0042,MASTER\n"
    "C,,2200,,1384.5,Bank,,,,,MASTER\n"
    "D,CC900,6120,E2,150,Allowances,,OPS,,,MASTER\n";

class ExcelForm : public SampleFoldersSuite {
 protected:
  void SetUp() override { std::remove(PayrollSettingsFileName().c_str()); }
  FormatSettingsScope formats;
  TempFolder out;
};

// The workbooks on a company in a folder and on the same company moved to a database server:
// the same cells.
class ExcelOnBoth : public OnBothStorages<ExcelForm> {};

INSTANTIATE_TEST_SUITE_P(Backends, ExcelOnBoth, ::testing::Values(CompanyStorage::Folder, CompanyStorage::Server),
                         StorageName);

}  // namespace

// Every formula code of the layout journal over seeded rows, the header cells in bold, the
// closing steps; the form shown with the run the dialog sets.
TEST_F(ExcelForm, TheLayoutJournalPlacesEachFormulaCodesCell) {
  const std::string layout = std::string(kLayoutHeader) +
                             "JOURNAL,H10,FIX,1,1,Payroll journal,,,,,A1\n"
                             "JOURNAL,H11,FIX,1,1,Period,,,,,D1\n"
                             "JOURNAL,D10,DMY,1,1,,,,dd/mm/yyyy,,A\n"
                             "JOURNAL,D11,ACTC,1,1,,,,,,B\n"
                             "JOURNAL,D12,DESCC,1,1,,,,,,C\n"
                             "JOURNAL,D13,ACTD,1,1,,,,,,D\n"
                             "JOURNAL,D14,DESCD,1,1,,,,,,E\n"
                             "JOURNAL,D15,DIV,1,1,,,,,,F\n"
                             "JOURNAL,D16,LOC,1,1,,,,,,G\n"
                             "JOURNAL,D17,CST,1,1,,,,,,H\n"
                             "JOURNAL,D18,CSTDR,1,1,,,,,,I\n"
                             "JOURNAL,D19,AMT,1,1,,,,,,J\n"
                             "JOURNAL,D20,DR,1,1,,,,,,K\n"
                             "JOURNAL,D21,CR,1,1,,,,,,L\n"
                             "JOURNAL,D22,FIX,1,1,,PAY,,,,M\n"
                             "JOURNAL,D23,COMID,1,1,,,,,,N\n"
                             "JOURNAL,D24,CHAR1,1,1,,,,,,O\n"
                             "JOURNAL,D25,ACT#,1,1,,,,,,P\n"
                             "JOURNAL,D26,DESC,1,1,,,,,,Q\n"
                             "JOURNAL,D27,GLDES,1,1,,,,,,R\n";
  const std::string folder =
      folders->WithTables("layout", {{"GLPARA", kParameters}, {"OUTGL_D", layout}, {"GLCOST", kCostRows}});
  const auto file = out.Path() / "GLREPORT.XLS";
  const ExcelFormRun run = RunExcelForm(folder, "KESTREL", OfferFor("JOURNAL"), GenerateInto(file));
  // JNDT over REFD; the file name proposed in the program's folder.
  EXPECT_EQ(run.shown, (std::vector<String>{"JOURNAL", "CO-9", "31/08/2006", ProgramFolder() + "GLREPORT.XLS"}));
  EXPECT_EQ(run.messages, std::vector<String>{});
  EXPECT_FALSE(run.connectedAfter);
  ASSERT_TRUE(std::filesystem::exists(file));

  const Rows rows = FirstSheetRecalculated(file);
  const Rows expected = {
      {"Payroll journal", "", "", "Period", "", "", "", "", "", "", "", "", "", "", "", "", ""},
      // Credit row: the account and its description under ACTC/DESCC, the clearance under ACTD/DESCD.
      {"31/08/2006", "2200", "Bank", "99999", "CLEARANCE", "", "", "", "", "1384.5", "", "1384.5", "PAY", "CO-9", "",
       "2200", "Bank"},
      {"31/08/2006", "99999", "CLEARANCE", "6100", "Salaries", "007", "0042", "CC100", "Head office", "1234.5",
       "1234.5", "", "PAY", "CO-9", "IO1", "6100", "Salaries"},
      // CC900 has no CODE row: CSTDR writes nothing.
      {"31/08/2006", "99999", "CLEARANCE", "6120", "Allowances", "", "", "CC900", "", "150", "150", "", "PAY", "CO-9",
       "", "6120", "Allowances"},
  };
  EXPECT_EQ(rows, expected);

  const auto cells = RunPython(kDumpCells, file);
  EXPECT_EQ(cells.at("sheets"), "Journal 1|Sheet2|Sheet3|Sheet4");
  EXPECT_EQ(cells.at("A1.bold"), "True");
  EXPECT_EQ(cells.at("D1.bold"), "True");
  EXPECT_EQ(cells.at("B2.bold"), "False");
  // The date in the layout row's pattern, a text where the program's date settings read no date.
  EXPECT_EQ(cells.at("A2"), "'31/08/2006'");
  // Texts keep their leading zeros; amounts are numbers in "#,##0.00".
  EXPECT_EQ(cells.at("F3"), "'007'");
  EXPECT_EQ(cells.at("G3"), "'0042'");
  EXPECT_EQ(cells.at("H3"), "'CC100'");
  EXPECT_EQ(cells.at("J2"), "1384.5");
  EXPECT_EQ(cells.at("J2.format"), "#,##0.00");
  EXPECT_EQ(cells.at("K4.format"), "#,##0.00");
  EXPECT_EQ(cells.at("L2.format"), "#,##0.00");
  EXPECT_EQ(cells.at("B2.format"), "General");
  // The closing steps on the last cell addressed (R4, whose code writes nothing): a break above
  // row 4.
  EXPECT_EQ(cells.at("breaks"), "3");
  for (const auto& [key, value] : cells) EXPECT_NE(key[0], '!') << key;
}

// MURKA's detail rows start in row 1; a layout code in another case is no other code's, and
// gets the layout journal from row 2. A layout without rows still saves a workbook; one whose
// cells the server refuses still saves what it could write.
TEST_F(ExcelForm, TheFirstDetailRowByLayoutCode) {
  const std::string layout =
      std::string(kLayoutHeader) + "MURKA,D10,ACT#,1,1,,,,,,A\nzub,D10,ACT#,1,1,,,,,,A\nBADCELL,D10,ACT#,1,1,,,,,,!\n";
  const std::string folder =
      folders->WithTables("first-row", {{"GLPARA", kParameters}, {"OUTGL_D", layout}, {"GLCOST", kCostRows}});
  const struct {
    const char* layout;
    std::vector<const char*> cells;  // the cells with a value, and their values
  } cases[] = {
      {"MURKA", {"A1=2200", "A2=6100", "A3=6120"}},
      {"zub", {"A2=2200", "A3=6100", "A4=6120"}},
      {"NOROWS", {}},
      // An address the server refuses: the error box each time, and the writes stay on the
      // item's cell (A1, where it was bound).
      {"BADCELL", {"A1=6120"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    const auto file = out.Path() / (std::string(c.layout) + ".XLS");
    const ExcelFormRun run = RunExcelForm(folder, "KESTREL", OfferFor(c.layout), GenerateInto(file));
    const bool refused = String(c.layout) == "BADCELL";
    EXPECT_EQ(run.messages, std::vector<String>(refused ? 3 : 0, "Invalid Range Address."));
    ASSERT_TRUE(std::filesystem::exists(file));
    std::vector<String> values;
    for (const auto& [key, value] : RunPython(kDumpCells, file))
      if (key.size() <= 3 && key.find('.') == String::npos) values.push_back(key + "=" + value);
    EXPECT_EQ(values, std::vector<String>(c.cells.begin(), c.cells.end()));
  }
}

// A user's first run: the sample's company PELLAM (layout JOURNAL, EXPORT "YES") previews its
// journal, and the form writes it. A second run over fewer rows holds none of the first's.
TEST_P(ExcelOnBoth, TheSamplesLayoutJournalAndASecondRunOverFewerRows) {
  const std::string folder = Company("pellam");
  const auto first = out.Path() / "first.xls";
  const auto second = out.Path() / "second.xls";
  size_t costRows = 0;
  const ExcelFormRun run = RunExcelForm(folder, "PELLAM", Preview, [&](TFormGLexcel2& form) {
    costRows = journaltest::FieldValues("GLCOST", "GLCODE").size();
    GenerateInto(first)(form);
    EXPECT_FALSE(form.ExcelConnected());
    ExecSql("DELETE FROM GLCOST WHERE GLCODE <> '2200'");
    GenerateInto(second)(form);
  });
  EXPECT_EQ(run.shown, (std::vector<String>{"JOURNAL", "PEL-01", "31/08/2006", ProgramFolder() + "GLREPORT.XLS"}));
  EXPECT_EQ(run.messages, std::vector<String>{});
  EXPECT_FALSE(run.connectedAfter);

  const Rows rows = FirstSheetRecalculated(first);
  ASSERT_EQ(rows.size(), costRows + 1);
  EXPECT_EQ(rows[0], (std::vector<String>{"Date", "Account", "Description", "Cost centre", "Debit", "Credit"}));
  EXPECT_EQ(rows[1][0], "31/08/2006");
  for (size_t i = 2; i < rows.size(); ++i) EXPECT_LE(rows[i - 1][1], rows[i][1]) << "account order, row " << i;
  // The journal of the general rules: 14795.43 on each side.
  EXPECT_NEAR(ColumnSum(rows, 4, 1), 14795.43, 0.005);
  EXPECT_NEAR(ColumnSum(rows, 5, 1), 14795.43, 0.005);

  // The second workbook: the header and the bank rows alone, nothing further down.
  const Rows again = FirstSheetRecalculated(second);
  ASSERT_GE(again.size(), 2u);
  for (size_t i = 1; i < again.size(); ++i) EXPECT_EQ(again[i][1], "2200") << i;
  EXPECT_LT(again.size(), rows.size());
}

// The road from the start-up form on a copy of the sample: Button4's company code GEP given the
// workbook layout JOURNAL and EXPORT "YES" in GLPARA opens the form after Preview, and
// "Generate File" writes GEP's journal, balanced.
TEST_F(ExcelForm, GepGivenTheWorkbookLayoutOpensTheFormAfterPreview) {
  const std::string parameters =
      postingtest::SampleTable("GLPARA", {{"GEP,1,ID,Export layout code,GEP", "GEP,1,ID,Export layout code,JOURNAL"},
                                          {"GEP,2,EXPORT,Offer the workbook export,NO",
                                           "GEP,2,EXPORT,Offer the workbook export,YES"}});
  const std::string folder = folders->WithTables("gep-workbook", {{"GLPARA", parameters}});
  const auto file = out.Path() / "gep.xls";
  const ExcelFormRun run = RunExcelForm(folder, "GEP", Preview, GenerateInto(file));
  ASSERT_FALSE(run.shown.empty()) << "the Excel form appeared";
  EXPECT_EQ(run.shown[0], "JOURNAL");
  EXPECT_EQ(run.messages, std::vector<String>{});
  const Rows rows = FirstSheetRecalculated(file);
  ASSERT_GT(rows.size(), 2u);
  EXPECT_EQ(rows[0], (std::vector<String>{"Date", "Account", "Description", "Cost centre", "Debit", "Credit"}));
  EXPECT_GT(ColumnSum(rows, 4, 1), 0.0);
  EXPECT_NEAR(ColumnSum(rows, 4, 1), ColumnSum(rows, 5, 1), 0.005);
}

// The cell-layout journal: header cells by their codes, detail rows from row 12 with the
// amount signed by side, no number format; the progress form counts the cells.
TEST_F(ExcelForm, TheCellLayoutJournalSignsAmountsBySide) {
  const std::string layout = std::string(kLayoutHeader) +
                             "BO-RA,H10,JNDT,1,1,,,,,,A1\nBO-RA,H11,FIX,1,1,,Journal,,,,B1\nBO-RA,H12,COMID,1,1,,,,,,C1\n"
                             "BO-RA,H13,YEAR,1,1,,,,,,A2\nBO-RA,H14,MTH,1,1,,,,,,B2\nBO-RA,H15,DESCR,1,1,,,,,,C2\n"
                             "BO-RA,H16,ACT#,1,1,,,,,,D2\n"
                             "BO-RA,D10,ACT#,1,1,,,,,,A\nBO-RA,D11,DEPT,1,1,,,,,,B\nBO-RA,D12,CST,1,1,,,,,,C\n"
                             "BO-RA,D13,DESC,1,1,,,,,,D\nBO-RA,D14,AMT,1,1,,,,,,E\nBO-RA,D15,FIX,1,1,,X,,,,F\n";
  const std::string folder =
      folders->WithTables("cells", {{"GLPARA", kParameters}, {"OUTGL_D", layout}, {"GLCOST", kCostRows}});
  const auto file = out.Path() / "cells.xls";
  String progress;
  const ExcelFormRun run = RunExcelForm(folder, "KESTREL", OfferFor("BO-RA"), [&](TFormGLexcel2& form) {
    GenerateInto(file)(form);
    progress = FormMsg->StaticText1->Caption() + "|" + IntToStr(FormMsg->Maximum) + "|" +
               IntToStr(FormMsg->ProgressBar1->Position()) + "|" + (FormMsg->Visible() ? "shown" : "closed");
  });
  EXPECT_EQ(run.messages, std::vector<String>{});
  // Six cells for each of three rows, a step before each row: the first comes before the form
  // shows, which starts its bar afresh.
  EXPECT_EQ(progress, "Exporting data Rec No : 18|3|2|closed");
  Rows expected(14);
  expected[0] = {"31/08/2006", "Journal", "CO-9", "", "", ""};
  expected[1] = {"2006", "8", "August payroll", "", "", ""};
  for (size_t i = 2; i < 11; ++i) expected[i] = {"", "", "", "", "", ""};
  expected[11] = {"2200", "", "", "Bank", "-1384.5", "X"};
  expected[12] = {"6100", "FIN", "CC100", "Salaries", "1234.5", "X"};
  expected[13] = {"6120", "OPS", "CC900", "Allowances", "150", "X"};
  const Rows rows = FirstSheetRecalculated(file);
  EXPECT_EQ(rows, expected);
  const auto cells = RunPython(kDumpCells, file);
  EXPECT_EQ(cells.at("E12"), "-1384.5");
  EXPECT_EQ(cells.at("E14.format"), "General");
  EXPECT_EQ(cells.at("A1.bold"), "False");
  EXPECT_EQ(cells.at("breaks"), "");
}

// Esc during the cell-layout journal, answered Yes: nothing is saved, the server let go.
TEST_F(ExcelForm, StoppingTheCellLayoutJournalLeavesNoFile) {
  const std::string folder = folders->WithTables("voske-stop", {});
  const auto file = out.Path() / "stopped.xls";
  const ExcelFormRun run = RunExcelForm(folder, "VOSKE", Preview, [&](TFormGLexcel2& form) {
    form.Edit1->SetText(file.string());
    PostMessage(FormMsg->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
    TestKit::Click(form.Button1);
  });
  EXPECT_EQ(run.messages, std::vector<String>{"Terminate processing ?"});
  EXPECT_FALSE(run.connectedAfter);
  EXPECT_FALSE(std::filesystem::exists(file));
}

// The sample's VOSKE journal as a cell layout: a row per GLCOST row from 12, balanced to zero.
TEST_F(ExcelForm, TheSamplesVoskeJournalBalancesToZero) {
  const std::string folder = folders->WithTables("voske", {});
  const auto file = out.Path() / "voske.xls";
  ExcelFormRun run;
  const size_t costRows = GenerateAfterPreview(folder, "VOSKE", file, run);
  EXPECT_EQ(run.messages, std::vector<String>{});
  EXPECT_EQ(run.shown[0], "VOSKE");
  const Rows rows = FirstSheetRecalculated(file);
  ASSERT_EQ(rows.size(), 11 + costRows);
  EXPECT_EQ(rows[0][0], "Salary journal");
  EXPECT_NEAR(ColumnSum(rows, 2, 11), 0.0, 0.005);
}

// The template journal of both layouts: the fixed head, the heads of the layout, the rows from
// 17 with segments and cost centres, and the totals one row below the first empty one.
TEST_F(ExcelForm, TheTemplateJournalsOfBothLayouts) {
  std::string layout = kLayoutHeader;
  for (const char* code : {"ZUB", "KWEL"}) {
    const std::string c = code;
    layout += c + ",D10,ACT#,1,1,,,,,,C\n" + c + ",D11,SEG,1,1,,,,,,D\n" + c + ",D12,ACT,1,1,,,,,,E\n" + c +
              ",D13,CST,1,1,,,,,,F\n" + c + ",D14,DESC,1,1,,,,,,G\n" + c + ",D15,COMID,1,1,,,,,,H\n" + c +
              ",D16,FIX,1,1,,F1,,,,I\n" + c + (c == "ZUB" ? ",D17,DR,1,1,,,,,,L\n" : ",D17,DR,1,1,,,,,,K\n") + c +
              (c == "ZUB" ? ",D18,CR,1,1,,,,,,M\n" : ",D18,CR,1,1,,,,,,L\n");
  }
  const std::string folder =
      folders->WithTables("template", {{"GLPARA", kParameters}, {"OUTGL_D", layout}, {"GLCOST", kCostRows}});
  const struct {
    const char* layout;
    const char* emptyCostCentre;
    size_t debit, credit;  // columns of the amounts
    std::vector<String> heads;
  } cases[] = {
      {"ZUB", "00000", 11, 12,
       {"", "Upl", "Company", "Natural Account", "Cost Center", "Intercompany", "Project", "Segment", "Activity", "GBU",
        "Spare", "Debit", "Credit", "Description"}},
      {"KWEL", "0000", 10, 11,
       {"", "Upl", "CORP", "DIV", "ACCT", "DEPT", "PROD", "CNTY", "STAT", "FUTURE", "DR", "CR", "DESCRIPTION"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    const auto file = out.Path() / (std::string(c.layout) + ".xls");
    const ExcelFormRun run = RunExcelForm(folder, "KESTREL", OfferFor(c.layout), GenerateInto(file));
    EXPECT_EQ(run.messages, std::vector<String>{});
    EXPECT_FALSE(run.connectedAfter);
    const Rows rows = FirstSheetRecalculated(file);
    ASSERT_EQ(rows.size(), 21u);
    auto first = [](const std::vector<String>& row, size_t n) { return std::vector<String>(row.begin(), row.begin() + n); };
    EXPECT_EQ(first(rows[0], 6), (std::vector<String>{"2", "JOURNAL",
                                            "Do not delete these values! They are critical to the operation of the "
                                            "Journal Template. Leave row 1 hidden.",
                                            "", "", "US"}));
    EXPECT_EQ(first(rows[10], 10),
              (std::vector<String>{"", "Accounting Date", "", "", "", "", "", "", "List - Date:", "31/08/2006"}));
    EXPECT_EQ(first(rows[14], c.heads.size()), c.heads);
    // 2200 is a balance-sheet account: segment and activity "000" on its credit row.
    const std::vector<String> bank = {"2200", "000", "000", c.emptyCostCentre, "Bank", "CO-9", "F1"};
    EXPECT_EQ(std::vector<String>(rows[16].begin() + 2, rows[16].begin() + 9), bank);
    EXPECT_EQ(std::vector<String>(rows[17].begin() + 2, rows[17].begin() + 9),
              (std::vector<String>{"6100", "990", "999", "CC100", "Salaries", "CO-9", "F1"}));
    EXPECT_EQ(rows[16][c.credit], "1384.5");
    EXPECT_EQ(rows[17][c.debit], "1234.5");
    // Row 20 empty, totals in 21.
    EXPECT_EQ(rows[19], std::vector<String>(rows[19].size()));
    EXPECT_EQ(rows[20][1], "Totals:");
    EXPECT_EQ(rows[20][c.debit], "1384.5");
    EXPECT_EQ(rows[20][c.credit], "1384.5");

    const auto cells = RunPython(kDumpCells, file);
    const String debitColumn(1, static_cast<char>('A' + c.debit));
    const String creditColumn(1, static_cast<char>('A' + c.credit));
    EXPECT_EQ(cells.at(debitColumn + "21"), "'=ROUND(SUM(" + debitColumn + "$17:" + debitColumn + "$20),2)'");
    EXPECT_EQ(cells.at(creditColumn + "21"), "'=ROUND(SUM(" + creditColumn + "$17:" + creditColumn + "$20),2)'");
    EXPECT_EQ(cells.at(creditColumn + "21.bold"), "True");
    EXPECT_EQ(cells.at(creditColumn + "21.format"), "#,##0.00");
    EXPECT_EQ(cells.at("B21.bold"), "True");
    EXPECT_EQ(cells.at("B3.bold"), "True");
    EXPECT_EQ(cells.at("A1.bold"), "False");
    EXPECT_EQ(cells.at("C15.bold"), "True");
    EXPECT_EQ(cells.at("F17"), "'" + String(c.emptyCostCentre) + "'");
    EXPECT_EQ(cells.at("D17"), "'000'");
    EXPECT_EQ(cells.at("breaks"), "20");
    // The last total's column alone fitted (to "1,384.50" in bold).
    std::vector<String> widths;
    for (const auto& [key, value] : cells)
      if (key.rfind("width.", 0) == 0) widths.push_back(key);
    EXPECT_EQ(widths, std::vector<String>{"width." + creditColumn});
  }
}

// An empty GLCOST: totals in row 18 summing row 17 alone. A "SEG" account missing from GLCODE
// stops the run through the application's handler, with nothing saved.
TEST_F(ExcelForm, TheTemplateJournalsEdges) {
  const std::string layout = std::string(kLayoutHeader) + "ZUB,D10,SEG,1,1,,,,,,D\nZUB,D11,DR,1,1,,,,,,L\n";
  const std::string folder = folders->WithTables(
      "template-edges",
      {{"GLPARA", kParameters}, {"OUTGL_D", layout}, {"GLCOST", "DEBIT_CREDIT,GLCODE,AMOUNT\n"}});
  const auto empty = out.Path() / "empty.xls";
  EXPECT_EQ(RunExcelForm(folder, "KESTREL", OfferFor("ZUB"), GenerateInto(empty)).messages, std::vector<String>{});
  const auto cells = RunPython(kDumpCells, empty);
  EXPECT_EQ(cells.at("B18"), "'Totals:'");
  EXPECT_EQ(cells.at("L18"), "'=ROUND(SUM(L$17:L$17),2)'");
  EXPECT_EQ(cells.at("M18"), "'=ROUND(SUM(M$17:M$17),2)'");
  EXPECT_EQ(cells.count("B19"), 0u);

  const std::string missing = folders->WithTables(
      "template-missing",
      {{"GLPARA", kParameters}, {"OUTGL_D", layout}, {"GLCOST", "DEBIT_CREDIT,GLCODE,AMOUNT\nD,9999,5\n"}});
  const auto file = out.Path() / "missing.xls";
  const ExcelFormRun run = RunExcelForm(missing, "KESTREL", OfferFor("ZUB"), GenerateInto(file));
  EXPECT_EQ(run.messages, std::vector<String>{"Unable to Locate GLcode# 9999."});
  EXPECT_FALSE(run.connectedAfter);
  EXPECT_FALSE(std::filesystem::exists(file));
}

// The sample's ZUB journal as the template: its totals are the debit and credit totals.
TEST_F(ExcelForm, TheSamplesZubTemplateTotals) {
  const std::string folder = folders->WithTables("zub", {});
  const auto file = out.Path() / "zub.xls";
  ExcelFormRun run;
  const size_t costRows = GenerateAfterPreview(folder, "ZUB", file, run);
  EXPECT_EQ(run.messages, std::vector<String>{});
  const Rows rows = FirstSheetRecalculated(file);
  ASSERT_EQ(rows.size(), 16 + costRows + 2);
  const auto& totals = rows.back();
  ASSERT_GE(totals.size(), 13u);
  EXPECT_EQ(totals[1], "Totals:");
  EXPECT_NEAR(std::stod(totals[11]), ColumnSum(Rows(rows.begin() + 16, rows.end() - 1), 11, 0), 0.005);
  EXPECT_NEAR(std::stod(totals[11]), std::stod(totals[12]), 0.005);
  EXPECT_GT(std::stod(totals[11]), 0.0);
}

namespace {

// DRUMLE's form as its Export leaves it, for the session's month August 2006.
void OfferHeadCount(TQRJNDia& d) {
  DataModule1->Session.PayYear = 2006;
  DataModule1->Session.PayMonth = 8;
  OfferFor("DRUMLE")(d);
}

// Export of layout DRUMLE, the journal of August 2006, the data module's session at `month` of
// 2006: the GL export file, then the form.
std::function<void(TQRJNDia&)> ExportHeadCount(Integer month) {
  return [month](TQRJNDia& d) {
    DataModule1->Session.PayYear = 2006;
    DataModule1->Session.PayMonth = month;
    DataModule1->Session.Period = 200600 + month;
    TestKit::Click(d.BitBtn3);
  };
}

String FileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return String(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// The head-count file byte for byte: per cost centre the journal date twice (cut to 8), the
// name CTRSETUP gives (cut to 10; CC300's row names none, so its code), the count right-aligned
// in columns 83-97 and the description. Those on the books in August 2006 are counted: hired by
// its last day, not left before its first. CC100: SGPS001 (SGPS031 left in June, SGPS061 is hired
// in November 2007): 1. CC200: SGPS002, SGPS010, SGPS050 (SGPS042 is hired in September,
// SGPS062 left on 31 July): 3. CC300: SGPS020, SGPS060 hired on 31 August (SGPS040 and SGPS041
// are hired in September): 2. The month is the journal's, whatever month the data module's
// session says (in June SGPS031 was still on the books).
TEST_F(ExcelForm, TheHeadCountFileOfTheMonth) {
  const std::string folder = folders->WithTables(
      "headcount", {{"GLPARA", "CODE,ID,KEY,DESC,PARAMETER,FLAG\nKESTREL,1,ID,,DRUMLE,\nKESTREL,2,JNDT,,31/08/2006,\n"
                                      "KESTREL,3,EXPORT,,YES,\n"},
                    {"CTRSETUP", "CODE,COSTCTR\nCC100,AAAAABBBBBCCCCCDD\nCC200,200\nCC300,\n"},
                    {"EMPLOYEE",
                     postingtest::SampleTable(
                         "EMPLOYEE", {},
                         "SGPS060,Last Day,SAL,CC300,SAL,SLS,KHT,F,CLASS1,1980-01-01,,2006-08-31,,M,OFFICE,CHEQ\n"
                         "SGPS061,Next Year,ADM,CC100,FIN,CLK,KHT,F,NONE,1980-01-01,,2007-11-15,,M,OFFICE,CHEQ\n"
                         "SGPS062,Left Before,OPS,CC200,WHS,STK,KHT,F,NONE,1980-01-01,,2001-01-01,2006-07-31,M,OFFICE,"
                         "CHEQ\n")}});
  for (const Integer moduleMonth : {8, 6}) {
    SCOPED_TRACE(moduleMonth);
    const auto file = out.Path() / "HEADCOUNT.TXT";
    const ExcelFormRun run = RunExcelForm(folder, "KESTREL", ExportHeadCount(moduleMonth), GenerateInto(file),
                                          (out.Path() / "journal.txt").string());
    ASSERT_EQ(run.shown.size(), 4u) << (run.messages.empty() ? String() : run.messages[0]);
    EXPECT_EQ(run.shown[3], "C:\\HEADCOUNT.TXT");
    EXPECT_EQ(run.messages, std::vector<String>{"-Export Completed-"});
    const String blanks50(50, ' ');
    auto line = [&](const char* code, const char* count, const char* description) {
      String text = String("31/08/2031/08/20") + blanks50 + code + "      " + count + description;
      return text + String(147 - text.size(), ' ') + "\r\n";
    };
    const String expected = line("AAAAABBBBB", "              1", "Head office") +
                            line("200       ", "              3", "Warehouse") +
                            line("CC300     ", "              2", "Sales floor");
    EXPECT_EQ(FileBytes(file), expected);
    std::filesystem::remove(file);
  }
}

// A write that fails leaves no file under the name, and the failure reaches the handler.
TEST_F(ExcelForm, AFailedHeadCountWriteLeavesNoFile) {
  const std::string folder = folders->WithTables(
      "headcount-fails", {{"GLPARA", "CODE,ID,KEY,DESC,PARAMETER,FLAG\nKESTREL,1,ID,,DRUMLE,\n"}});
  const auto file = out.Path() / "HEADCOUNT.TXT";
  const ExcelFormRun run = RunExcelForm(folder, "KESTREL", OfferHeadCount, [&](TFormGLexcel2& form) {
    form.Edit1->SetText(file.string());
    FailNextFileWrite(ENOSPC);
    TestKit::Click(form.Button1);
    ClearFileWriteFailure();
  });
  ASSERT_EQ(run.messages.size(), 1u);
  EXPECT_EQ(run.messages[0], "Cannot write the head-count file \"" + file.string() + "\": Disk full.");
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out.Path()), std::filesystem::directory_iterator()), 0);
}

// Cost-centre columns run C to Z, then AA on: the 24th cost centre in Z, the 25th in AA.
TEST(CostCentreColumns, FollowTheSheetsLettering) {
  const std::pair<Integer, const char*> cases[] = {{0, "C"}, {23, "Z"}, {24, "AA"}, {25, "AB"}, {49, "AZ"}, {50, "BA"}};
  for (const auto& [index, letters] : cases) EXPECT_EQ(CostCentreColumn(index), letters) << index;
}

namespace {

// Every sheet of a workbook as gnumeric reads it, recalculated, by sheet name.
std::map<String, Rows> AllSheets(const std::filesystem::path& file) {
  const auto names = RunPython("import sys, openpyxl\nwb = openpyxl.load_workbook(open(sys.argv[1], 'rb'))\n"
                               "for i, n in enumerate(wb.sheetnames): print('%d=%s' % (i, n))\n",
                               file);
  FirstSheetRecalculated(file);
  std::map<String, Rows> sheets;
  for (const auto& [index, name] : names) {
    std::ifstream in(file.parent_path() / ("sheet" + index + ".csv"));
    Rows rows;
    for (String line; std::getline(in, line);) rows.push_back(CsvCells(line));
    sheets[name] = rows;
  }
  return sheets;
}

// A sheet of a heading row and rows of a name and an amount, against the expected rows; amounts
// are compared as numbers, since gnumeric writes 16 significant digits.
void ExpectAmountRows(const Rows& got, const Rows& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t row = 0; row < got.size(); ++row) {
    ASSERT_EQ(got[row].size(), 2u);
    if (row == 0) {
      EXPECT_EQ(got[row], want[row]);
      continue;
    }
    EXPECT_EQ(got[row][0], want[row][0]);
    EXPECT_NEAR(std::stod(got[row][1]), std::stod(want[row][1]), 1e-9) << got[row][0];
  }
}

Integer MapRowCount() {
  Integer count = 0;
  for (const String& user : journaltest::FieldValues("P_HIST5", "USERID", true)) count += user == "#EXCEL#";
  return count;
}

}  // namespace

// The sample's company ROWAN of layout QOR on the start-up road, whose data module keeps April
// 2003: every sheet is of the journal's August 2006 and of the employees MASTER serves (not
// CLERK's SGPS050), worked out by hand from the sample's rows; no scratch rows after the run.
// The sheets' amounts make up the journal's credit side.
TEST_P(ExcelOnBoth, TheSamplesPayrollSummaryWorkbook) {
  const std::string folder = Company("rowan");
  const auto file = out.Path() / "qor.xls";
  size_t costRows = 0;
  Integer mapRows = -1;
  double debit = 0, credit = 0;
  const ExcelFormRun run = RunExcelForm(folder, "ROWAN", Preview, [&](TFormGLexcel2& form) {
    const auto sides = journaltest::FieldValues("GLCOST", "DEBIT_CREDIT");
    const auto amounts = journaltest::FieldValues("GLCOST", "AMOUNT");
    costRows = sides.size();
    for (size_t i = 0; i < sides.size(); ++i) (sides[i] == "D" ? debit : credit) += std::stod(amounts[i]);
    GenerateInto(file)(form);
    mapRows = MapRowCount();
  });
  EXPECT_EQ(run.messages, std::vector<String>{});
  EXPECT_FALSE(run.connectedAfter);
  EXPECT_EQ(mapRows, 0);
  ASSERT_GT(costRows, 0u);
  // The journal balances: gross 13155.25 + employer CPF 1632.18 + SDF 8.
  EXPECT_NEAR(debit, 14795.43, 0.005);
  EXPECT_NEAR(credit, 14795.43, 0.005);

  auto sheets = AllSheets(file);
  ASSERT_EQ(sheets.size(), 4u);
  // The negative allowances but the community funds, with their header row.
  EXPECT_EQ(sheets["Deduction"], (Rows{{"EMP_NO", "EMP_NAME", "ALLW_DED_CODE", "AMOUNT"},
                                       {"SGPS010", "Marisol Quayle", "LOAN", "-50"}}));
  // The one employee paid by cheque, then the nett pay of the others: SGPS001 3520 + 800,
  // SGPS002 1922.20, SGPS010 1607.50.
  const Rows payment = sheets["Salary Payment"];
  ASSERT_EQ(payment.size(), 3u);
  EXPECT_EQ(payment[0], (std::vector<String>{"EMPLOYEE#", "EMPLOYEE NAME", "BANK CODE", "REFERENCE", "NETT WAGE"}));
  EXPECT_EQ(payment[1], (std::vector<String>{"SGPS020", "Dorian Achterberg", "CHEQ", "CHQ000117", "2720"}));
  EXPECT_EQ(std::vector<String>(payment[2].begin(), payment[2].begin() + 4),
            (std::vector<String>{"BANK GIRO", "", "BANK GIRO", ""}));
  // gnumeric writes 16 significant digits.
  EXPECT_NEAR(std::stod(payment[2][4]), 7849.70, 1e-9);
  // CDAC as its absolute amount; the levy 2.00 + 2.00 + 2.00 + 2.45 cut to 8.00; no levy for
  // foreign workers among MASTER's; the nett pay that of the cheque and the giro together.
  const Rows contributions = sheets["CPF Contribution"];
  EXPECT_EQ(contributions, (Rows{{"DESCRIPTION", "AMOUNT"},
                                 {"CDAC", "2"},
                                 {"Skilled Development Fund", "8"},
                                 {"Foreign Worker Levy", "0"},
                                 {"CPF Contribution", "4165.73"},
                                 {"Accrued Nett Pay", "10569.7"}}));
  EXPECT_NEAR(std::stod(payment[1][4]) + std::stod(payment[2][4]), 10569.70, 1e-9);
  // The deductions and the contributions sheet together are the journal's credit side.
  EXPECT_NEAR(-std::stod(sheets["Deduction"][1][3]) + ColumnSum(contributions, 1, 1), credit, 0.005);
  // One row per account, each cost centre's sum in its column: together both sides of the
  // journal.
  const Rows allocation = sheets["Cost Centre Allocation"];
  ASSERT_GE(allocation.size(), 2u);
  EXPECT_EQ(std::vector<String>(allocation[0].begin(), allocation[0].begin() + 2),
            (std::vector<String>{"GLCODE", "DESCRIPTION"}));
  double total = 0;
  for (size_t column = 2; column < allocation[0].size(); ++column) total += ColumnSum(allocation, column, 1);
  EXPECT_NEAR(total, debit + credit, 0.005);
  EXPECT_EQ(RunPython(kDumpCells, file).at("A1.bold"), "True");
}

// ROWAN's workbook after a Preview of part of the period holds that journal's figures, worked out
// by hand from the sample's rows. Limited by the session to SGPS020 (paid by cheque 2,720.00,
// CPF 1,122.00, SDF 2.45, no deductions): the journal is his gross 3,400.00 and employer CPF 442.00
// plus SDF 2.00, 3,844.00 a side. The mid-month run leaves out SGPS001's bonus run (CPF 330.00,
// nett pay 800.00 by bank): CPF 4,165.73 - 330.00, nett pay 10,569.70 - 800.00, of which by bank
// 7,849.70 - 800.00.
TEST_F(ExcelForm, ThePayrollSummaryHoldsThePreviewedRunsFigures) {
  struct Case {
    const char* name;
    std::function<void(TQRJNDia&)> prepare;
    double journal;  // each side
    Rows deductions, payment;  // the payment sheet without its BANK GIRO line
    double giro;
    Rows contributions;
  };
  const Case cases[] = {
      {"one employee", [](TQRJNDia& d) { d.Run.Session.EmployeeClause = "AND EMPLOYEE.EMP_NO='SGPS020'"; }, 3844.00,
       Rows{{""}},
       Rows{{"EMPLOYEE#", "EMPLOYEE NAME", "BANK CODE", "REFERENCE", "NETT WAGE"},
            {"SGPS020", "Dorian Achterberg", "CHEQ", "CHQ000117", "2720"}},
       0.00,
       Rows{{"DESCRIPTION", "AMOUNT"},
            {"Skilled Development Fund", "2"},
            {"Foreign Worker Levy", "0"},
            {"CPF Contribution", "1122"},
            {"Accrued Nett Pay", "2720"}}},
      {"mid-month run", [](TQRJNDia& d) { d.RadioGroup1->SetItemIndex(0); }, -1,
       Rows{{"EMP_NO", "EMP_NAME", "ALLW_DED_CODE", "AMOUNT"}, {"SGPS010", "Marisol Quayle", "LOAN", "-50"}},
       Rows{{"EMPLOYEE#", "EMPLOYEE NAME", "BANK CODE", "REFERENCE", "NETT WAGE"},
            {"SGPS020", "Dorian Achterberg", "CHEQ", "CHQ000117", "2720"}},
       7049.70,
       Rows{{"DESCRIPTION", "AMOUNT"},
            {"CDAC", "2"},
            {"Skilled Development Fund", "8"},
            {"Foreign Worker Levy", "0"},
            {"CPF Contribution", "3835.73"},
            {"Accrued Nett Pay", "9769.7"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = folders->WithTables(std::string("rowan-") + (c.journal < 0 ? "mid" : "one"), {});
    const auto file = out.Path() / (std::string(c.journal < 0 ? "mid" : "one") + ".xls");
    double debit = 0, credit = 0;
    const ExcelFormRun run = RunExcelForm(
        folder, "ROWAN",
        [&](TQRJNDia& d) {
          c.prepare(d);
          Preview(d);
        },
        [&](TFormGLexcel2& form) {
          const auto sides = journaltest::FieldValues("GLCOST", "DEBIT_CREDIT");
          const auto amounts = journaltest::FieldValues("GLCOST", "AMOUNT");
          for (size_t i = 0; i < sides.size(); ++i) (sides[i] == "D" ? debit : credit) += std::stod(amounts[i]);
          GenerateInto(file)(form);
        });
    EXPECT_EQ(run.messages, std::vector<String>{});
    EXPECT_NEAR(debit, credit, 0.005);
    if (c.journal >= 0) {
      EXPECT_NEAR(debit, c.journal, 0.005);
    }
    auto sheets = AllSheets(file);
    EXPECT_EQ(sheets["Deduction"], c.deductions);
    Rows payment = sheets["Salary Payment"];
    ASSERT_EQ(payment.size(), c.payment.size() + 1);
    EXPECT_EQ(Rows(payment.begin(), payment.end() - 1), c.payment);
    EXPECT_EQ(std::vector<String>(payment.back().begin(), payment.back().begin() + 4),
              (std::vector<String>{"BANK GIRO", "", "BANK GIRO", ""}));
    // gnumeric writes 16 significant digits.
    EXPECT_NEAR(std::stod(payment.back()[4]), c.giro, 1e-9);
    ASSERT_NO_FATAL_FAILURE(ExpectAmountRows(sheets["CPF Contribution"], c.contributions));
  }
}

// QOR for one employee paid into a bank and without deductions: an empty "Deduction" sheet, the
// "BANK GIRO" line in row 2 and an SDF of 1234.99 shown as 1234.00. With 25 cost centres the 24th is in Z, the 25th in AA.
TEST_F(ExcelForm, ThePayrollSummaryWithoutChequesAndWithManyCostCentres) {
  std::string cost = "DEBIT_CREDIT,COST_CENTRE,GLCODE,AMOUNT,GLDESC,USERID\n";
  for (int i = 1; i <= 25; ++i) cost += "D,CC" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ",6100,1.005,Salaries,MASTER\n";
  cost += "C,CC01,2200,25.13,Bank,MASTER\n";
  const std::string folder = folders->WithTables(
      "qor-edges",
      {{"GLPARA", "CODE,ID,KEY,DESC,PARAMETER,FLAG\nKESTREL,1,ID,,QOR,\n"},
       {"GLCOST", cost},
       {"P_HTRX", "PERIOD,EMPCODE,CYCLE,PAYDAY,FWL,SDF,TOTAL_CPF,NETT_WAGE\n200608,SGPS001,M,31,10.55,1234.99,1452.25,3520.15\n"
                  "200609,SGPS001,M,30,1,1,1,1\n"}});
  const auto file = out.Path() / "qor.xls";
  const ExcelFormRun run = RunExcelForm(
      folder, "KESTREL",
      [](TQRJNDia& d) {
        d.Run.Session.EmployeeClause = "AND EMPLOYEE.EMP_NO='SGPS001'";
        OfferFor("QOR")(d);
      },
      GenerateInto(file));
  EXPECT_EQ(run.messages, std::vector<String>{});
  auto sheets = AllSheets(file);
  // gnumeric writes an empty sheet as one empty line.
  EXPECT_EQ(sheets["Deduction"], Rows{{""}});
  const Rows payment = sheets["Salary Payment"];
  ASSERT_EQ(payment.size(), 2u);
  EXPECT_EQ(payment[1][0], "BANK GIRO");
  EXPECT_EQ(payment[1][4], "3520.15");
  // The levy cut to whole dollars, the others with their cents; no community funds.
  EXPECT_EQ(sheets["CPF Contribution"], (Rows{{"DESCRIPTION", "AMOUNT"},
                                              {"Skilled Development Fund", "1234"},
                                              {"Foreign Worker Levy", "10.55"},
                                              {"CPF Contribution", "1452.25"},
                                              {"Accrued Nett Pay", "3520.15"}}));
  const auto cells = RunPython(kDumpCells, file);
  EXPECT_EQ(cells.at("Z1"), "'CC24'");
  EXPECT_EQ(cells.at("AA1"), "'CC25'");
  // Accounts by their sequence (6100, then 2200); each amount rounded to cents (1.005 to 1.01)
  // before it is added; the other cells of the row "0.00".
  EXPECT_EQ(cells.at("C2"), "1.01");
  EXPECT_EQ(cells.at("AA2"), "1.01");
  EXPECT_EQ(cells.at("C3"), "25.13");
  EXPECT_EQ(cells.at("D3"), "0");
}

// The sample's FELMOR on the start-up road: the journal's month in the title, the head-count
// block of the run's p_hist3 rows under the journal's cost centres, the debit accounts by cost centre from row 20 with their totals, the credit breakdown and the
// difference; each account's CELL is its row. FELMOR's journal keys its rows by the cost
// centres' codes (100, 200, 300, and none for the levy), which have no CODE rows: each is
// named in a message and the summary goes on.
TEST_F(ExcelForm, TheSamplesSalarySummary) {
  const std::string folder = folders->WithTables("felmor", {});
  const auto file = out.Path() / "felmor.xls";
  std::vector<String> accountCells;
  double debit = 0, credit = 0;
  Integer mapRows = -1;
  const ExcelFormRun run = RunExcelForm(
      folder, "FELMOR",
      [](TQRJNDia& d) {
        // The title of the run's session: the workbook is of the journal's run.
        d.Run.Session.ReportTitle = "Felmor Trading";
        Preview(d);
      },
      [&](TFormGLexcel2& form) {
        const auto sides = journaltest::FieldValues("GLCOST", "DEBIT_CREDIT");
        const auto amounts = journaltest::FieldValues("GLCOST", "AMOUNT");
        for (size_t i = 0; i < sides.size(); ++i) (sides[i] == "D" ? debit : credit) += std::stod(amounts[i]);
        GenerateInto(file)(form);
        mapRows = MapRowCount();
        const auto accounts = journaltest::FieldValues("GLCODE", "GLCODE");
        const auto cells = journaltest::FieldValues("GLCODE", "CELL");
        for (size_t i = 0; i < accounts.size(); ++i)
          if (!cells[i].empty() && cells[i] != "0") accountCells.push_back(accounts[i] + "@" + cells[i]);
      });
  EXPECT_EQ(run.messages, (std::vector<String>{"unable to locate Code : ", "unable to locate Code : 100",
                                               "unable to locate Code : 200", "unable to locate Code : 300"}));
  EXPECT_FALSE(run.connectedAfter);
  EXPECT_EQ(mapRows, 0);
  const Rows rows = FirstSheetRecalculated(file);
  ASSERT_GE(rows.size(), 30u);
  EXPECT_EQ(rows[0][0], "MONTHLY SALARY SUMMAY REPORT FOR THE MONTH OF :August 2006 - Felmor Trading");
  // Columns: the levy's empty cost centre in C, then 100, 200, 300 and TOTAL in G.
  EXPECT_EQ(std::vector<String>(rows[1].begin(), rows[1].begin() + 7),
            (std::vector<String>{"", "", "", "100", "200", "300", "TOTAL"}));
  // The classifications in code order. p_hist3 counts MASTER's employees paid in August by
  // their first cost centre (SGPS001 accounts and SGPS010 store keeper in CC100, SGPS002
  // forklift operator in CC200, SGPS020 sales in CC300), which CTRSETUP posts as 100, 200, 300.
  auto columnsAToG = [&](size_t row) { return std::vector<String>(rows[row].begin(), rows[row].begin() + 7); };
  EXPECT_EQ(columnsAToG(2), (std::vector<String>{"Office staff", "", "0", "1", "0", "0", "1"}));
  EXPECT_EQ(columnsAToG(3), (std::vector<String>{"Operations staff", "", "0", "1", "1", "0", "2"}));
  EXPECT_EQ(columnsAToG(4), (std::vector<String>{"Sales staff", "", "0", "0", "0", "1", "1"}));
  EXPECT_EQ(columnsAToG(6), (std::vector<String>{"Total", "", "", "2", "1", "1", "4"}));
  // The accounts from row 20 (the CSV starts at row 2), each where its CELL says.
  ASSERT_FALSE(accountCells.empty());
  for (const String& at : accountCells) {
    const String account = at.substr(0, at.find('@'));
    const size_t row = std::stoul(at.substr(at.find('@') + 1));
    ASSERT_LT(row - 2, rows.size());
    EXPECT_EQ(rows[row - 2][1], account) << at;
  }
  const size_t totals = 20 + accountCells.size() - 2;
  EXPECT_EQ(rows[totals][0], "TOTAL");
  EXPECT_NEAR(std::stod(rows[totals][6]), debit, 0.005);
  // The difference of the two sides as GLCOST holds them, and every amount the sheet computes, to
  // the cent: no binary noise such as 100.0000000000018 or 8.449999999999999.
  EXPECT_EQ(rows.back()[0], "Difference must be zero : ");
  EXPECT_NEAR(std::stod(rows.back()[1]), debit - credit, 0.005);
  const auto inCents = [](const String& text) {
    const std::size_t point = text.find('.');
    return point == String::npos || text.size() - point <= 3;
  };
  EXPECT_TRUE(inCents(rows.back()[1])) << rows.back()[1];
  for (std::size_t column = 2; column < 7; ++column) EXPECT_TRUE(inCents(rows[totals][column])) << rows[totals][column];
  for (std::size_t row = 18; row < totals; ++row) EXPECT_TRUE(inCents(rows[row][6])) << rows[row][6];

  const auto cells = RunPython(kDumpCells, file);
  const String total = "A" + IntToStr(static_cast<Integer>(totals + 2));
  for (const auto& [key, value] : cells) {
    if (key.size() < 3 || key.substr(key.size() - 2) != ".h") continue;
    const String cell = key.substr(0, key.size() - 2);
    const char* expected = cell == "A2" || cell == "B19" ? "center" : cell == "A18" || cell == total ? "left" : "None";
    EXPECT_EQ(value, expected) << cell;
  }
}

// FELMOR over a balanced journal of 25 cost centres: the TOTAL column in AB, the first
// description of row 19 centred and no other, "0.00" for classifications without counts, and
// a difference of zero.
TEST_F(ExcelForm, TheSalarySummaryOfABalancedJournalWithManyCostCentres) {
  std::string cost = "DEBIT_CREDIT,COST_CENTRE,GLCODE,GLLINE,AMOUNT,GLDESC,CHAR1,USERID\n";
  for (int i = 1; i <= 25; ++i)
    cost += "D,CC" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ",6100,01,10.10,Salaries,,MASTER\n";
  cost += "C,,2200,01,200.00,Bank,,MASTER\nC,,2100,01,52.50,CPF, payable,MASTER\n";
  std::ifstream sampleCodes(std::string(KOVAR_SAMPLE_SOURCE) + "/data/CODE.csv");
  const std::string code = std::string(std::istreambuf_iterator<char>(sampleCodes), {}) +
                           "CC01,CST,First shop,S1,,\nCC02,CST,Second shop,S2,,\n";
  const std::string folder = folders->WithTables(
      "felmor-many",
      {{"GLPARA", "CODE,ID,KEY,DESC,PARAMETER,FLAG\nKESTREL,1,ID,,FELMOR,\n"}, {"GLCOST", cost}, {"CODE", code}});
  const auto file = out.Path() / "felmor.xls";
  const ExcelFormRun run = RunExcelForm(
      folder, "KESTREL",
      OfferFor("FELMOR"),
      GenerateInto(file));
  ASSERT_EQ(run.messages.size(), 23u);
  EXPECT_EQ(run.messages[0], "unable to locate Code : CC03");
  const auto cells = RunPython(kDumpCells, file);
  EXPECT_EQ(cells.at("AB3"), "'TOTAL'");
  EXPECT_EQ(cells.at("AB19"), "'TOTAL'");
  EXPECT_EQ(cells.at("C18"), "'S1'");
  EXPECT_EQ(cells.at("E18"), "'CC03'");
  EXPECT_EQ(cells.at("C19"), "'First shop'");
  EXPECT_EQ(cells.at("C19.h"), "center");
  EXPECT_EQ(cells.at("D19"), "'Second shop'");
  EXPECT_EQ(cells.at("D19.h"), "None");
  EXPECT_EQ(cells.at("C19.bold"), "True");
  EXPECT_EQ(cells.at("C4"), "0");
  EXPECT_EQ(cells.at("AB20"), "'=ROUND(SUM(C$20:AA$20),2)'");
  EXPECT_EQ(cells.at("AB20.format"), "#,##0.00");
  EXPECT_EQ(cells.at("AB21"), "'=ROUND(SUM(AB$20:AB$20),2)'");
  EXPECT_EQ(cells.at("B20"), "'6100'");
  // Credit rows from 26 (TOTAL in 21, heads in 24): 2100 before 2200, the description with CHAR1.
  EXPECT_EQ(cells.at("A26"), "'CPF payable'");
  EXPECT_EQ(cells.at("C27"), "2200");
  EXPECT_EQ(cells.at("B28"), "'=ROUND(SUM(B$25:B$27),2)'");
  EXPECT_EQ(cells.at("B30"), "'=ROUND(AB21-B28,2)'");
  const Rows rows = FirstSheetRecalculated(file);
  EXPECT_EQ(rows.back()[0], "Difference must be zero : ");
  EXPECT_NEAR(std::stod(rows.back()[1]), 0.0, 1e-9);
}

namespace {

// GLCOST shared by two users (BRAXEL keeps each user's rows): MASTER's three rows of kCostRows
// and a journal of CLERK's on cost centre CC777, 5,000.00 a side.
const char* const kTwoUsersCostRows =
    "DEBIT_CREDIT,COST_CENTRE,GLCODE,EMPCODE,AMOUNT,GLDESC,CHAR1,DEPARTMENT,DIVISION,LOCATION,USERID\n"
    "D,CC100,6100,E1,1234.5,Salaries,IO1,FIN,007,0042,MASTER\n"
    "D,CC777,6100,E9,5000,Salaries,,OPS,,,CLERK\n"
    "C,,2200,,1384.5,Bank,,,,,MASTER\n"
    "C,CC777,2200,,5000,Bank,,,,,CLERK\n"
    "D,CC900,6120,E2,150,Allowances,,OPS,,,MASTER\n";

// BRAXEL's parameters with the layout code `layout`.
std::string BraxelParameters(const std::string& layout) {
  return "CODE,ID,KEY,DESC,PARAMETER,FLAG\nBRAXEL,1,ID,," + layout +
         ",\nBRAXEL,2,EXPORT,,YES,\nBRAXEL,4,JNDT,,31/08/2006,\nBRAXEL,5,COMID,,CO-9,\n";
}

// The number cells of every sheet whose stored value is no amount to the cent as its shortest
// decimal (97.84999999999999 where 97.85 is meant), read from the sheets' XML as written.
std::vector<String> NumbersNotInCents(const std::filesystem::path& file) {
  const auto found = RunPython(R"py(import sys, re, zipfile
book = zipfile.ZipFile(sys.argv[1])
n = 0
for name in book.namelist():
    if not name.startswith('xl/worksheets/sheet'): continue
    xml = book.read(name).decode()
    for m in re.finditer(r'<c r="([A-Z]+[0-9]+)"([^>]*)>(?:<f>[^<]*</f>)?<v>([^<]*)</v>', xml):
        if ' t="' in m.group(2) or re.fullmatch(r'-?[0-9]+(\.[0-9]{1,2})?', m.group(3)): continue
        n += 1
        print('%d=%s!%s %s' % (n, name, m.group(1), m.group(3)))
)py",
                               file);
  std::vector<String> cells;
  for (const auto& [key, cell] : found) cells.push_back(cell);
  return cells;
}

// Every cell of every sheet, as gnumeric reads them.
std::vector<String> EveryCell(const std::filesystem::path& file) {
  std::vector<String> cells;
  for (const auto& [name, rows] : AllSheets(file))
    for (const auto& row : rows) cells.insert(cells.end(), row.begin(), row.end());
  return cells;
}

}  // namespace

// Every workbook of the Excel form, from a GLCOST that holds CLERK's journal beside MASTER's,
// holds MASTER's rows alone: his 1,384.50 a side, none of CLERK's 5,000.00 or of his cost
// centre CC777.
TEST_F(ExcelForm, EveryWorkbookHoldsOnlyTheRunUsersRows) {
  std::string layout = std::string(kLayoutHeader) +
                       "JOURNAL,D10,ACT#,1,1,,,,,,A\nJOURNAL,D11,CST,1,1,,,,,,B\nJOURNAL,D12,DR,1,1,,,,,,C\n"
                       "JOURNAL,D13,CR,1,1,,,,,,D\n"
                       "BO-RA,D10,ACT#,1,1,,,,,,A\nBO-RA,D11,CST,1,1,,,,,,B\nBO-RA,D12,AMT,1,1,,,,,,C\n"
                       "ZUB,D10,ACT#,1,1,,,,,,C\nZUB,D11,CST,1,1,,,,,,F\nZUB,D12,DR,1,1,,,,,,L\n"
                       "ZUB,D13,CR,1,1,,,,,,M\n";
  const struct {
    const char* layout;
    std::vector<String> messages;
    std::vector<double> sums;  // of each column's numbers, where the layout puts amounts
    std::vector<size_t> columns;
    size_t firstRow;
  } cases[] = {
      {"JOURNAL", {}, {1384.5, 1384.5}, {2, 3}, 0},
      {"BO-RA", {}, {0.0}, {2}, 11},
      // The totals row counts once more.
      {"ZUB", {}, {2 * 1384.5, 2 * 1384.5}, {11, 12}, 16},
      // Both sides by cost centre, each account a row.
      {"QOR", {}, {}, {}, 0},
      // CC100 has a CODE row, CC900 none.
      {"FELMOR", {"unable to locate Code : CC900"}, {}, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    const std::string folder =
        folders->WithTables(std::string("two-users-") + c.layout,
                            {{"GLPARA", BraxelParameters(c.layout)}, {"OUTGL_D", layout}, {"GLCOST", kTwoUsersCostRows}});
    const auto file = out.Path() / (std::string(c.layout) + ".xls");
    const ExcelFormRun run = RunExcelForm(folder, "BRAXEL", OfferFor(c.layout), GenerateInto(file));
    ASSERT_FALSE(run.shown.empty()) << "the Excel form appeared";
    EXPECT_EQ(run.messages, c.messages);
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(NumbersNotInCents(file), std::vector<String>{});
    for (const String& cell : EveryCell(file)) {
      EXPECT_EQ(cell.find("5000"), String::npos) << cell;
      EXPECT_EQ(cell.find("6234.5"), String::npos) << cell;
      EXPECT_EQ(cell.find("CC777"), String::npos) << cell;
    }
    const Rows rows = FirstSheetRecalculated(file);
    for (size_t i = 0; i < c.columns.size(); ++i)
      EXPECT_NEAR(ColumnSum(rows, c.columns[i], c.firstRow), c.sums[i], 0.005) << c.columns[i];
    if (std::string(c.layout) == "QOR") {
      const Rows allocation = AllSheets(file)["Cost Centre Allocation"];
      double total = 0;
      for (size_t column = 2; column < allocation[0].size(); ++column) total += ColumnSum(allocation, column, 1);
      EXPECT_NEAR(total, 2 * 1384.5, 0.005);
    }
  }
}

// BRAXEL's workbooks after CLERK's and MASTER's previews of week 1 share GLCOST: MASTER's
// journal is SGPS001, SGPS002 and SGPS020, gross 4,400.00 + 2,405.25 + 3,400.00, employer CPF
// 572.00 + 312.68 + 442.00, SDF 6.45 cut to 6.00: 11,537.93 a side, beside CLERK's 6,777.00
// (SGPS001 and SGPS050). The JOURNAL workbook's Debit and Credit columns hold MASTER's 11,537.93
// each, and QOR's allocation sheet both his sides, 23,075.86, with none of SGPS050's pay.
TEST_F(ExcelForm, TheWorkbooksAfterTwoUsersPreviewsHoldTheRunUsersJournal) {
  for (const char* layout : {"JOURNAL", "QOR"}) {
    SCOPED_TRACE(layout);
    const std::string parameters = postingtest::SampleTable(
        "GLPARA", {{"BRAXEL,1,ID,Export layout code,BRAXEL", std::string("BRAXEL,1,ID,Export layout code,") + layout},
                   {"BRAXEL,2,EXPORT,Offer the workbook export,NO", "BRAXEL,2,EXPORT,Offer the workbook export,YES"}});
    const std::string folder = folders->WithTables(std::string("braxel-users-") + layout, {{"GLPARA", parameters}});
    const auto week1 = [](TQRJNDia& d) { d.RadioGroup1->SetItemIndex(0); };
    TStartupSetUp startup = moneytest::kAugust;
    startup.CompanyCode = "BRAXEL";
    const moneytest::MoneyRun clerk =
        moneytest::PreviewAndExport(folder, startup, (out.Path() / "clerk.txt").string(), week1, "CLERK", false);
    ASSERT_TRUE(clerk.dialogShown);
    EXPECT_EQ(clerk.debit, 677700 * 100);
    const auto file = out.Path() / (std::string(layout) + ".xls");
    Int64 debit = -1, credit = -1;
    const ExcelFormRun run = RunExcelForm(
        folder, "BRAXEL",
        [&](TQRJNDia& d) {
          week1(d);
          Preview(d);
          debit = d.DebitTotal;
          credit = d.CreditTotal;
        },
        GenerateInto(file));
    ASSERT_FALSE(run.shown.empty()) << "the Excel form appeared";
    EXPECT_EQ(NumbersNotInCents(file), std::vector<String>{});
    EXPECT_EQ(debit, 1153793 * 100);
    EXPECT_EQ(credit, 1153793 * 100);
    if (std::string(layout) == "JOURNAL") {
      const Rows rows = FirstSheetRecalculated(file);
      ASSERT_GT(rows.size(), 1u);
      EXPECT_EQ(rows[0], (std::vector<String>{"Date", "Account", "Description", "Cost centre", "Debit", "Credit"}));
      EXPECT_NEAR(ColumnSum(rows, 4, 1), 11537.93, 0.005);
      EXPECT_NEAR(ColumnSum(rows, 5, 1), 11537.93, 0.005);
      continue;
    }
    const Rows allocation = AllSheets(file)["Cost Centre Allocation"];
    ASSERT_GE(allocation.size(), 2u);
    double total = 0;
    for (size_t column = 2; column < allocation[0].size(); ++column) total += ColumnSum(allocation, column, 1);
    EXPECT_NEAR(total, 23075.86, 0.005);
  }
}

namespace {

// The run of `company`'s GL parameters (2006, month 8, user MASTER) posted with no dialog or form,
// then `write` given the run; `program`, when given, is the program's session (the data module's)
// beside the run's own. The messages shown.
std::vector<String> PostAugustRun(const std::string& folder, const char* company, const TPayrollSession* program,
                                  const std::function<void(const TJournalRun&)>& write) {
  std::vector<String> messages;
  TModalResponderScope responder([&](TModalRequest& r) {
    if (r.Kind == mkMessage) messages.push_back(r.Text);
    r.Result = mrOk;
  });
  TPayrollSession formSession;
  RunWithSetUp(formSession, folder, TStartupSetUp{200608, 2006, 8, company}, [&] {
    formSession.UserCode = "MASTER";
    DataModule1->Session.UserCode = "MASTER";
    TJournalRun run{.Period = "200608", .CompanyCode = company, .Session = formSession};
    TakeGLParameters(run, ReadGLParameters(DataModule1->AdsConnection1, company));
    if (program) DataModule1->Session = *program;
    {
      std::unique_ptr<TDataGL1> module(NewDataGL1(run));
      DataGL1 = module.get();
      module->ComputeGLCost();
      DataGL1 = nullptr;
    }
    write(run);
  });
  TestKit::ProcessMessages();
  return messages;
}

// The road with no dialog: the Excel form, made on its own with the run, generates into `file`.
std::vector<String> GenerateWithNoDialog(const std::string& folder, const char* company,
                                         const std::filesystem::path& file) {
  return PostAugustRun(folder, company, nullptr, [&](const TJournalRun& run) {
    std::unique_ptr<TFormGLexcel2> form(NewFormGLexcel2(run));
    FormGLexcel2 = form.get();
    if (LayoutCodeTraits(run.LayoutCode).HeadCountFileExport) form->Edit1->SetText("C:\\HEADCOUNT.TXT");
    GenerateInto(file)(*form);
    FormGLexcel2 = nullptr;
  });
}

// A company of each output of the Excel form, with the tables that company changes in its folder:
// KESTREL's head-count file takes `kestrelParameters`' GLPARA.
struct OutputCase {
  const char* company;
  const char* output;
  std::map<std::string, std::string> tables;
};
std::vector<OutputCase> EachOutput(const std::string& kestrelParameters) {
  return {{"PELLAM", "layout journal", {}},
          {"VOSKE", "cell-layout journal", {}},
          {"ZUB", "template journal", {}},
          {"ROWAN", "payroll summary", {}},
          {"FELMOR", "salary summary", {}},
          {"KESTREL", "head-count file", {{"GLPARA", kestrelParameters}}}};
}
constexpr const char* kKestrelHeadCount = "CODE,ID,KEY,DESC,PARAMETER,FLAG\nKESTREL,1,ID,,DRUMLE,\nKESTREL,2,JNDT,,31/08/2006,\n";

}  // namespace

// Each output of the Excel form is the journal run's, not the dialog's: made on its own from
// the run of the company's parameters, the form writes the workbook (or the head-count file)
// the dialog's Preview leads to, cell for cell.
TEST_F(ExcelForm, EachOutputIsWrittenTheSameWithNoDialog) {
  for (const OutputCase& c : EachOutput(std::string(kKestrelHeadCount) + "KESTREL,3,EXPORT,,YES,\n")) {
    SCOPED_TRACE(c.output);
    const std::string folder = folders->WithTables(std::string("alone-") + c.company, c.tables);
    const bool textFile = String(c.output) == "head-count file";
    const auto viaDialog = out.Path() / (std::string(c.company) + (textFile ? "-dialog.txt" : "-dialog.xls"));
    const auto alone = out.Path() / (std::string(c.company) + (textFile ? "-alone.txt" : "-alone.xls"));
    ExcelFormRun run;
    GenerateAfterPreview(folder, c.company, viaDialog, run);
    const std::vector<String> messages = GenerateWithNoDialog(folder, c.company, alone);
    EXPECT_EQ(messages, run.messages);
    ASSERT_TRUE(std::filesystem::exists(alone));
    if (textFile) {
      EXPECT_FALSE(FileBytes(alone).empty());
      EXPECT_EQ(FileBytes(alone), FileBytes(viaDialog));
    } else {
      const Rows rows = FirstSheetRecalculated(alone);
      EXPECT_FALSE(rows.empty());
      EXPECT_EQ(rows, FirstSheetRecalculated(viaDialog));
    }
  }
}

namespace {

// The journal of `company`'s August run and its output written as `file` by the run's workbooks
// alone, no dialog or form; `program`, when given, is the program's session (the data module's)
// beside the run's own. The GLCOST rows the posting left, and the messages shown.
struct RunOutcome {
  std::vector<String> journal;
  std::vector<String> messages;
};

RunOutcome WriteRunsOutput(const std::string& folder, const char* company, const std::filesystem::path& file,
                           const TPayrollSession* program) {
  RunOutcome outcome;
  outcome.messages = PostAugustRun(folder, company, program, [&](const TJournalRun& run) {
    for (const char* field : {"GLCODE", "COST_CENTRE", "DEBIT_CREDIT", "AMOUNT"})
      for (const String& value : journaltest::FieldValues("GLCOST", field)) outcome.journal.push_back(value);
    TGLWorkbooks(run).Write(file.string());
  });
  return outcome;
}

}  // namespace

// The posting and every output read the run's session and no other: with the program's own
// session on another user, class, period, title and employee clauses (each of which would change
// the journal, the head counts or a sheet if read), the journal and the output are those of the
// run with the program's session alike.
TEST_F(ExcelForm, NoOutputReadsTheProgramsSessionBesideTheRun) {
  TPayrollSession elsewhere;
  elsewhere.UserCode = "ELSEWHERE";
  elsewhere.UserClass = "T";
  elsewhere.ClassClause = "AND 1 = 0";
  elsewhere.EmployeeClause = "AND 1 = 0";
  elsewhere.ExtraClause = "AND 1 = 0";
  elsewhere.ReportTitle = "NOT THE RUN'S";
  elsewhere.CompanyIdText = "NOT-THE-RUN";
  elsewhere.PayYear = 2001;
  elsewhere.PayMonth = 1;
  elsewhere.Period = 200101;
  for (const OutputCase& c : EachOutput(kKestrelHeadCount)) {
    SCOPED_TRACE(c.output);
    const std::string folder = folders->WithTables(std::string("sessions-") + c.company, c.tables);
    const bool textFile = String(c.output) == "head-count file";
    const auto same = out.Path() / (std::string(c.company) + (textFile ? "-same.txt" : "-same.xls"));
    const auto other = out.Path() / (std::string(c.company) + (textFile ? "-other.txt" : "-other.xls"));
    const RunOutcome alike = WriteRunsOutput(folder, c.company, same, nullptr);
    const RunOutcome beside = WriteRunsOutput(folder, c.company, other, &elsewhere);
    EXPECT_FALSE(alike.journal.empty());
    EXPECT_EQ(beside.journal, alike.journal);
    EXPECT_EQ(beside.messages, alike.messages);
    ASSERT_TRUE(std::filesystem::exists(other));
    if (textFile) {
      EXPECT_FALSE(FileBytes(same).empty());
      EXPECT_EQ(FileBytes(other), FileBytes(same));
      continue;
    }
    const std::map<String, Rows> sheets = AllSheets(same);
    EXPECT_FALSE(sheets.empty());
    EXPECT_EQ(AllSheets(other), sheets);
  }
}

// ROWAN's QOR workbook against the journal it follows, each sheet worked out by hand from the
// sample's August: a fund paid back is owed below zero, a fund is owed whatever its GL identifier,
// the deductions are the deduction items whatever their sign, and a user class that hides wages
// hides them in every sheet.
TEST_F(ExcelForm, ThePayrollSummaryAgreesWithTheJournal) {
  using postingtest::SampleTable;
  // SGPS001's transport reversed (-50.00 instead of 200.00, nett pay 3,270.00) and SGPS010's loan
  // paid back (50.00 instead of -50.00, nett pay in cash 1,707.50).
  const std::map<std::string, std::string> reversals{
      {"P_DTRXAW", SampleTable("P_DTRXAW", {{"SGPS001,200608,M,TRANSP,200.00", "SGPS001,200608,M,TRANSP,-50.00"},
                                            {"SGPS010,200608,M,LOAN,-50.00", "SGPS010,200608,M,LOAN,50.00"}})},
      {"P_HTRX", SampleTable("P_HTRX", {{"200608,SGPS001,M,31,4200.00,0,572.00,-880.00,0,2.00,0,4400.00,1452.00,3520.00",
                                         "200608,SGPS001,M,31,4200.00,0,572.00,-880.00,0,2.00,0,4400.00,1452.00,3270.00"},
                                        {"200608,SGPS010,M,31,1850.00,0,175.50,-292.50,0,2.00,0,1950.00,468.00,1607.50",
                                         "200608,SGPS010,M,31,1850.00,0,175.50,-292.50,0,2.00,0,1950.00,468.00,1707.50"}})}};
  const struct {
    const char* name;
    std::map<std::string, std::string> tables;
    bool hideWages;
    Rows deductions, contributions;
  } cases[] = {
      // CDAC's 2.00 paid back is owed -2.00, the journal's debit of 2310; nett pay 1,926.20.
      {"fund refund", moneytest::CommunityFundRefunded(), false,
       Rows{{"EMP_NO", "EMP_NAME", "ALLW_DED_CODE", "AMOUNT"}, {"SGPS010", "Marisol Quayle", "LOAN", "-50"}},
       Rows{{"DESCRIPTION", "AMOUNT"},
            {"CDAC", "-2"},
            {"Skilled Development Fund", "8"},
            {"Foreign Worker Levy", "0"},
            {"CPF Contribution", "4165.73"},
            {"Accrued Nett Pay", "10573.7"}}},
      // A community fund is a deduction whatever its GL identifier and pay code: CDAC marked as
      // a paid item still owes 2.00, the journal's credit of 2310, and is no row of the
      // deduction sheet.
      {"fund marked paid",
       {{"ALLOWNCE", SampleTable("ALLOWNCE", {{"CDAC,2006,Community fund,T,,N,D", "CDAC,2006,Community fund,T,+,N,A"}})}},
       false,
       Rows{{"EMP_NO", "EMP_NAME", "ALLW_DED_CODE", "AMOUNT"}, {"SGPS010", "Marisol Quayle", "LOAN", "-50"}},
       Rows{{"DESCRIPTION", "AMOUNT"},
            {"CDAC", "2"},
            {"Skilled Development Fund", "8"},
            {"Foreign Worker Levy", "0"},
            {"CPF Contribution", "4165.73"},
            {"Accrued Nett Pay", "10569.7"}}},
      // The reversed transport is no deduction; the loan paid back is one, 50.00 back to SGPS010,
      // the journal's debit of 2300. Nett pay 10,569.70 - 250.00 + 100.00.
      {"reversals", reversals, false,
       Rows{{"EMP_NO", "EMP_NAME", "ALLW_DED_CODE", "AMOUNT"}, {"SGPS010", "Marisol Quayle", "LOAN", "50"}},
       Rows{{"DESCRIPTION", "AMOUNT"},
            {"CDAC", "2"},
            {"Skilled Development Fund", "8"},
            {"Foreign Worker Levy", "0"},
            {"CPF Contribution", "4165.73"},
            {"Accrued Nett Pay", "10419.7"}}},
      // Pay with sub-cent amounts: each employee's levy 2.495 (SGPS001's bonus run none), in
      // cents 2.50, and SGPS002's and SGPS020's CPF 793.735 and 1,122.005 (employer's 312.685
      // and 442.005), in cents 793.74 and 1,122.01. The journal posts the levy 4 x 2.50 = 10.00
      // (the raw rows' 9.98 would be cut to 9) and CPF 4,165.73 + 0.01 + 0.01 = 4,165.75 (the
      // raw rows' 4,165.74).
      {"sub-cent amounts",
       {{"P_HTRX",
         SampleTable("P_HTRX",
                     {{"200608,SGPS001,M,31,4200.00,0,572.00,-880.00,0,2.00",
                       "200608,SGPS001,M,31,4200.00,0,572.00,-880.00,0,2.495"},
                      {"200608,SGPS002,M,31,2100.00,0,312.68,-481.05,0,2.00,155.25,2405.25,793.73",
                       "200608,SGPS002,M,31,2100.00,0,312.685,-481.05,0,2.495,155.25,2405.25,793.735"},
                      {"200608,SGPS010,M,31,1850.00,0,175.50,-292.50,0,2.00",
                       "200608,SGPS010,M,31,1850.00,0,175.50,-292.50,0,2.495"},
                      {"200608,SGPS020,M,31,3300.00,0,442.00,-680.00,0,2.45,0,3400.00,1122.00",
                       "200608,SGPS020,M,31,3300.00,0,442.005,-680.00,0,2.495,0,3400.00,1122.005"}})}},
       false,
       Rows{{"EMP_NO", "EMP_NAME", "ALLW_DED_CODE", "AMOUNT"}, {"SGPS010", "Marisol Quayle", "LOAN", "-50"}},
       Rows{{"DESCRIPTION", "AMOUNT"},
            {"CDAC", "2"},
            {"Skilled Development Fund", "10"},
            {"Foreign Worker Levy", "0"},
            {"CPF Contribution", "4165.75"},
            {"Accrued Nett Pay", "10569.7"}}},
      // User class "T": SGPS010's wages are hidden, from the journal and from every sheet: no
      // loan, his CPF 468.00, levy 2.00 and cash nett pay 1,607.50 left out.
      {"hidden wages", {}, true, Rows{{""}},
       Rows{{"DESCRIPTION", "AMOUNT"},
            {"CDAC", "2"},
            {"Skilled Development Fund", "6"},
            {"Foreign Worker Levy", "0"},
            {"CPF Contribution", "3697.73"},
            {"Accrued Nett Pay", "8962.2"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = folders->WithTables(std::string("qor-") + c.name, c.tables);
    const auto file = out.Path() / (std::string(c.name) + ".xls");
    double debit = 0, credit = 0, payable = 0;  // payable: the 2xxx accounts' credits less debits
    const ExcelFormRun run = RunExcelForm(
        folder, "ROWAN",
        [&](TQRJNDia& d) {
          if (c.hideWages) DataModule1->Session.UserClass = "T";
          Preview(d);
        },
        [&](TFormGLexcel2& form) {
          const auto sides = journaltest::FieldValues("GLCOST", "DEBIT_CREDIT");
          const auto amounts = journaltest::FieldValues("GLCOST", "AMOUNT");
          const auto accounts = journaltest::FieldValues("GLCOST", "GLCODE");
          for (size_t i = 0; i < sides.size(); ++i) {
            const double amount = std::stod(amounts[i]);
            (sides[i] == "D" ? debit : credit) += amount;
            if (accounts[i].rfind("2", 0) == 0) payable += sides[i] == "D" ? -amount : amount;
          }
          GenerateInto(file)(form);
        });
    ASSERT_FALSE(run.shown.empty()) << "the Excel form appeared";
    EXPECT_EQ(run.messages, std::vector<String>{});
    EXPECT_NEAR(debit, credit, 0.005);
    EXPECT_EQ(NumbersNotInCents(file), std::vector<String>{});
    auto sheets = AllSheets(file);
    EXPECT_EQ(sheets["Deduction"], c.deductions);
    const Rows contributions = sheets["CPF Contribution"];
    ASSERT_NO_FATAL_FAILURE(ExpectAmountRows(contributions, c.contributions));
    // What the sheets owe, the contributions and the deductions withheld, is what the journal
    // leaves on its payable accounts (2xxx): their credits less their debits.
    double owed = ColumnSum(contributions, 1, 1);
    if (c.deductions.size() > 1) owed -= std::stod(c.deductions[1][3]);
    EXPECT_NEAR(owed, payable, 0.005);
    // The allocation sheet holds both sides of the journal by account and cost centre.
    const Rows allocation = sheets["Cost Centre Allocation"];
    double allocated = 0;
    for (size_t column = 2; column < allocation[0].size(); ++column) allocated += ColumnSum(allocation, column, 1);
    EXPECT_NEAR(allocated, debit + credit, 0.005);
  }
}

// BRAXEL runs by week and posts each week's pay rows with the allowances of their own cycle:
// its QOR workbook after MASTER's Preview of a week holds that week's items only. Week 1 is
// SGPS001's monthly run, SGPS002 and SGPS020: no loan; CDAC 2.00; levy 2.00 + 2.00 + 2.45 cut to
// 6; CPF 1,452.00 + 793.73 + 1,122.00 = 3,367.73; nett pay 3,520.00 + 1,922.20 + 2,720.00 =
// 8,162.20. Week 2 is SGPS010 and SGPS001's bonus run: SGPS010's loan -50.00; no fund; levy
// 2.00; CPF 468.00 + 330.00 = 798.00; nett pay 1,607.50 + 800.00 = 2,407.50.
TEST_F(ExcelForm, AWeeklyPayrollSummaryHoldsItsOwnWeeksItems) {
  const std::string parameters = postingtest::SampleTable(
      "GLPARA", {{"BRAXEL,1,ID,Export layout code,BRAXEL", "BRAXEL,1,ID,Export layout code,QOR"},
                 {"BRAXEL,2,EXPORT,Offer the workbook export,NO", "BRAXEL,2,EXPORT,Offer the workbook export,YES"}});
  const std::string folder = folders->WithTables("braxel-weeks", {{"GLPARA", parameters}});
  const struct {
    Integer week;  // the "Select Period" index
    Rows deductions, contributions;
  } cases[] = {
      {0, Rows{{""}},
       Rows{{"DESCRIPTION", "AMOUNT"},
            {"CDAC", "2"},
            {"Skilled Development Fund", "6"},
            {"Foreign Worker Levy", "0"},
            {"CPF Contribution", "3367.73"},
            {"Accrued Nett Pay", "8162.2"}}},
      {1, Rows{{"EMP_NO", "EMP_NAME", "ALLW_DED_CODE", "AMOUNT"}, {"SGPS010", "Marisol Quayle", "LOAN", "-50"}},
       Rows{{"DESCRIPTION", "AMOUNT"},
            {"Skilled Development Fund", "2"},
            {"Foreign Worker Levy", "0"},
            {"CPF Contribution", "798"},
            {"Accrued Nett Pay", "2407.5"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.week + 1);
    const auto file = out.Path() / ("week" + std::to_string(c.week + 1) + ".xls");
    const ExcelFormRun run = RunExcelForm(
        folder, "BRAXEL",
        [&](TQRJNDia& d) {
          d.RadioGroup1->SetItemIndex(c.week);
          Preview(d);
        },
        GenerateInto(file));
    ASSERT_FALSE(run.shown.empty()) << "the Excel form appeared";
    EXPECT_EQ(run.messages, std::vector<String>{});
    auto sheets = AllSheets(file);
    EXPECT_EQ(sheets["Deduction"], c.deductions);
    const Rows contributions = sheets["CPF Contribution"];
    ASSERT_NO_FATAL_FAILURE(ExpectAmountRows(contributions, c.contributions));
  }
}

namespace {

// Each formula cell of every sheet with the value saved beside it ("None" or "''" when none).
const char* const kStoredFormulaValues = R"(import sys, openpyxl
formulas = openpyxl.load_workbook(open(sys.argv[1], 'rb'))
values = openpyxl.load_workbook(open(sys.argv[1], 'rb'), data_only=True)
for ws in formulas.worksheets:
    for row in ws.iter_rows():
        for c in row:
            if c.data_type == 'f':
                print('%s=%r' % (c.coordinate, values[ws.title][c.coordinate].value))
)";

}  // namespace

// A program that reads a workbook's saved values finds each total the workbook computes, worked
// out by hand. ZUB's template journal of the sample's August: "Totals:" 14,795.43 for debits and
// credits. FELMOR over 25 cost centres of 10.10 each, credited 200.00 + 52.50: the account's
// TOTAL (AB20) and the TOTAL row's 10.10 (C21) and 252.50 (AB21), "TOTAL SALARIES & CPF" 252.50
// (B28), "Difference must be zero" 0 (B30).
TEST_F(ExcelForm, EveryFormulaIsSavedWithItsValue) {
  std::string cost = "DEBIT_CREDIT,COST_CENTRE,GLCODE,GLLINE,AMOUNT,GLDESC,CHAR1,USERID\n";
  for (int i = 1; i <= 25; ++i)
    cost += "D,CC" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ",6100,01,10.10,Salaries,,MASTER\n";
  cost += "C,,2200,01,200.00,Bank,,MASTER\nC,,2100,01,52.50,CPF payable,,MASTER\n";
  const struct {
    const char* name;
    const char* company;
    std::function<void(TQRJNDia&)> start;
    std::map<std::string, std::string> tables;
    std::map<String, String> values;  // cells that must hold these; none: ZUB's two totals
  } cases[] = {
      {"zub", "ZUB", Preview, {}, {}},
      {"felmor", "KESTREL", OfferFor("FELMOR"),
       {{"GLPARA", "CODE,ID,KEY,DESC,PARAMETER,FLAG\nKESTREL,1,ID,,FELMOR,\n"}, {"GLCOST", cost}},
       {{"AB20", "252.5"}, {"C21", "10.1"}, {"AB21", "252.5"}, {"B28", "252.5"}, {"B30", "0"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = folders->WithTables(std::string("stored-") + c.name, c.tables);
    const auto file = out.Path() / (std::string(c.name) + ".xls");
    const ExcelFormRun run = RunExcelForm(folder, c.company, c.start, GenerateInto(file));
    ASSERT_FALSE(run.shown.empty()) << "the Excel form appeared";
    const auto stored = RunPython(kStoredFormulaValues, file);
    ASSERT_FALSE(stored.empty());
    for (const auto& [cell, value] : stored) {
      EXPECT_NE(value, "None") << cell;
      EXPECT_NE(value, "''") << cell;
    }
    for (const auto& [cell, value] : c.values) {
      ASSERT_TRUE(stored.count(cell)) << cell;
      EXPECT_EQ(stored.at(cell), value) << cell;
    }
    if (c.values.empty()) {
      // ZUB's two totals.
      EXPECT_EQ(stored.size(), 2u);
      for (const auto& [cell, value] : stored) EXPECT_EQ(value, "14795.43") << cell;
    }
  }
}
