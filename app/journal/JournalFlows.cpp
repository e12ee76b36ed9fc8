// The "Export Journal" dialog's Preview and Export: the posting run of the period, then the
// error report, the trial check, the template journal, the journal preview or the export by
// layout code, and the hand-over to the Excel form.
//
// Preview and Export (further members of the dialog) run the posting into GLCOST and then one road:
// the error report, the trial check, the template journal, the journal preview or the export, each
// chosen by the company-code and layout-code traits. A run that fails is shown once and ends the
// click, so no journal, file or workbook is made from a half-written GLCOST; Preview and Export are
// enabled again however a click ends. Every reader here takes only the run's rows: all of GLCOST,
// or the run user's where users share it, as the trial check empties them. The journal goes on to
// the "Export Program" form TFormGLexcel2 (app/workbooks/FormGLexcel2.h), whose "Generate File"
// names what is not built yet.
// The posting date of the reference form is the pay month's day of today, clamped to the month
// (app/base/PayrollDates.h).
#include <exception>
#include <functional>
#include <optional>

#include "adsdb/AdsConnection.h"
#include "adsdb/AdsQuery.h"
#include "adsdb/AdsTable.h"
#include "app/base/DataModule1.h"
#include "app/base/PayrollCodes.h"
#include "app/base/PayrollDates.h"
#include "app/base/PayrollMath.h"
#include "app/base/PayrollPasswords.h"
#include "app/base/PayrollTransaction.h"
#include "app/journal/ExternalGLLibrary.h"
#include "app/journal/FormRef.h"
#include "app/journal/FormViewer.h"
#include "app/journal/GLExportFile.h"
#include "app/journal/JournalTableLock.h"
#include "app/journal/QRJNDia.h"
#include "app/posting/DataGL1.h"
#include "app/posting/FinalEntry.h"
#include "app/workbooks/FormGLexcel2.h"
#include "controls/composite/DBRichEdit.h"
#include "controls/composite/DateTimePicker.h"
#include "controls/foundation/DBEdit.h"
#include "platform/data/Fields.h"
#include "platform/engine/Ace.h"
#include "platform/data/Params.h"
#include "platform/gui/Application.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Edit.h"
#include "platform/gui/FileDialogs.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/Label.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/FloatFormat.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/Variant.h"
#include "report/engine/Report.h"
#include "report/engine/ReportTemplate.h"

namespace {

const char* const kNonZeroRows = "Select * FROM GLCOST WHERE AMOUNT <> 0 ";

// Enables Preview and Export however the click ends, also when it raises.
class ButtonsEnabledAtEnd {
 public:
  explicit ButtonsEnabledAtEnd(TQRJNDia& dialog) : dialog_(dialog) {}
  ~ButtonsEnabledAtEnd() {
    dialog_.BitBtn2->SetEnabled(true);
    dialog_.BitBtn3->SetEnabled(true);
  }
  ButtonsEnabledAtEnd(const ButtonsEnabledAtEnd&) = delete;
  ButtonsEnabledAtEnd& operator=(const ButtonsEnabledAtEnd&) = delete;

 private:
  TQRJNDia& dialog_;
};

// The GL module of one run, freed however the run ends.
class GLModuleOfRun {
 public:
  explicit GLModuleOfRun(const TJournalRun& run) { DataGL1 = NewDataGL1(run); }
  ~GLModuleOfRun() {
    delete DataGL1;
    DataGL1 = nullptr;
  }
  GLModuleOfRun(const GLModuleOfRun&) = delete;
  GLModuleOfRun& operator=(const GLModuleOfRun&) = delete;
};

void SetStatement(TAdsQuery* query, std::initializer_list<String> lines) {
  query->Close();
  query->SQL()->Clear();
  for (const String& line : lines) query->SQL()->Add(line);
}

// Where users share GLCOST, the run's rows are those of the run's own user (Run.Session), as the
// posting stamps them and the GL file and the workbooks read them, whoever the data module's
// session names. The user code is bound as a value: no user code can change a statement.
bool RowsByUser(const TJournalRun& run) { return CompanyCodeTraits(run.CompanyCode).GLCostByUser; }

void BindRunUser(TAdsQuery* query, const TJournalRun& run) {
  TParam* user = query->ParamByName("userid");
  user->SetDataType(ftString);
  user->SetParamType(ptInput);
  user->SetAsString(run.Session.UserCode);
}

// Every pass of the run joins EMPSERV to the employees: a row of the user's there twice would
// post the employee's pay, nett pay, allowances and claims twice. The run stops before it
// changes anything. In the index's order a repeated row follows its first.
void StopAtRepeatedServingRow(const String& user) {
  TAdsTable serving(nullptr);
  serving.SetAdsConnection(DataModule1->AdsConnection1);
  serving.SetTableName("EMPSERV");
  serving.SetIndexFieldNames("EMP_NO;USERID");
  serving.Open();
  if (!DataModule1->AdsConnection1->IsDictionaryConnection()) EnableTableEncryption(&serving, kPayrollTablePassword);
  String previous;
  bool first = true;
  for (serving.First(); !serving.Eof(); serving.Next()) {
    if (TrimRight(serving.FieldByName("USERID")->AsString()) != TrimRight(user)) continue;
    const String employee = TrimRight(serving.FieldByName("EMP_NO")->AsString());
    if (!first && employee == previous)
      throw Exception("EMPSERV holds the row " + employee + ", " + user + " twice: Employee# " + employee +
                      " would be posted twice !");
    previous = employee;
    first = false;
  }
}

}  // namespace

void TQRJNDia::PreviewClick(TObject*) { RunJournal(true); }

void TQRJNDia::ExportClick(TObject*) { RunJournal(false); }

void TQRJNDia::RunJournal(bool preview) {
  try {
    const TCompanyCodeTraits& company = CompanyCodeTraits(Run.CompanyCode);
    if (company.HeadCountExport && !preview) {
      PrintHeadCountReport();
      return;
    }

    ButtonsEnabledAtEnd enabledAtEnd(*this);
    BitBtn2->SetEnabled(false);
    BitBtn3->SetEnabled(false);
    TJournalTableLock journalTable(DataModule1->AdsConnection1);
    ComputationState = 0;
    workbookRefused_ = false;
    if (company.ClearsGLTypeFlag) DataModule1->GLTypeFlag = false;

    ReadRunParameters();
    OpenRunRows();
    wwTableGL->SetTag(0);
    const bool templateJournal = LoadLayoutFile(preview);
    const TLayoutCodeTraits& layout = LayoutCodeTraits(Run.LayoutCode);
    if (layout.JournalIndexedByLine) wwTableGL->SetIndexFieldNames("line");

    // A trial check's rows are counted and deleted in the transaction that writes them: never
    // committed, they leave the commit no index to build over them.
    std::optional<TPayrollTransaction> trialRun;
    if (CheckBoxTrial->Checked() && !company.TrialCheckListsRows) {
      // Its report table is written in it, beside GLCOST: a transaction holds only the tables open
      // at its first write, and of many, those it is told it writes first.
      if (!wwTableReport->Active()) wwTableReport->Open();
      EngineWillWriteInTransaction(wwTableReport->GetCursorHandle());
      trialRun.emplace();
    }
    if (!RunPosting()) return;
    if (CheckBoxTrial->Checked()) {
      RunTrialCheck(trialRun ? &*trialRun : nullptr);
      return;
    }
    if (wwTableGL->Tag() == 1) return;

    TakeJournalTotals();
    // Shown or printed, an unbalanced journal helps find the fault; written into a GL file or a
    // workbook, it would be posted. (The external library is handed the run, not the rows: it
    // decides.)
    const bool exporting = !templateJournal && !preview &&
                           LayoutCodeTraits(Run.LayoutCode).ExportRoute != TExportRoute::ExternalLibrary;
    const char* const unwritten = exporting                                    ? " No GL file is written."
                                  : OffersWorkbookAfter(templateJournal, preview) ? " No workbook is written."
                                                                                 : "";
    workbookRefused_ = !SayWhenUnbalanced(unwritten);
    if (workbookRefused_ && exporting) {
      wwTableGL->SetFiltered(false);
      return;
    }
    if (templateJournal)
      PrintTemplateJournal();
    else if (preview)
      PreviewJournal();
    else
      ExportJournal();
  } catch (...) {
    Application->HandleException(std::current_exception());
  }
}

void TQRJNDia::ReadRunParameters() {
  TakeGLParameters(Run, ReadGLParameters(DataModule1->AdsConnection1, Run.CompanyCode));
}

TJournalRun TQRJNDia::JournalRun() const {
  TJournalRun run = Run;
  run.PayRun = RadioGroup1->ItemIndex();
  run.Trial = CheckBoxTrial->Checked();
  // Whose wages are hidden is the program's say, not the copy of the session the dialog got.
  run.WageClass = DataModule1->Session.UserClass;
  run.WageClassClause = DataModule1->Session.ClassClause;
  return run;
}

bool TQRJNDia::LoadLayoutFile(bool preview) {
  if (!preview && CompanyCodeTraits(Run.CompanyCode).ExportIgnoresLayoutFile) return false;
  const String file = Run.Parameters.Text("FILE");
  if (file.empty() || !FileExists(file)) return false;
  // A file that is no layout raises the report writer's template error; the old layout stays.
  ppReportJournal->Template()->SetFileName(file);
  ppReportJournal->Template()->LoadFromFile();
  return true;
}

bool TQRJNDia::RunPosting() {
  try {
    GLModuleOfRun module(JournalRun());
    StopAtRepeatedServingRow(Run.Session.UserCode);
    DataGL1->ComputeGLCost();
    if (DataGL1->ErrorRowsWritten()) wwTableGL->SetTag(1);
    if (CheckBoxTrial->Checked()) DataGL1->CheckMedicalTally();
    if (wwTableGL->Tag() == 1) ppReport2->Print();
  } catch (const std::exception& e) {
    // What the run left in GLCOST is no journal: the click ends here.
    ShowMessage(e.what());
    return false;
  }
  return true;
}

void TQRJNDia::TakeJournalTotals() {
  wwTableGL->SetFiltered(true);
  DebitTotal = 0;
  CreditTotal = 0;
  for (wwTableGL->First(); !wwTableGL->Eof(); wwTableGL->Next()) {
    const Int64 units = wwTableGL->FieldByName("AMOUNT")->AsCurrency().Units();
    (wwTableGL->FieldByName("DEBIT_CREDIT")->AsString() == "D" ? DebitTotal : CreditTotal) += units;
  }
}

bool TQRJNDia::OffersWorkbookAfter(bool templateJournal, bool preview) const {
  const TLayoutCodeTraits& layout = LayoutCodeTraits(Run.LayoutCode);
  // The journal preview always goes on to OpenExcelExport, the template journal when its layout
  // or the EXPORT flag asks, Export for the head-count layout only; then OpenExcelExport decides.
  const bool goesOn =
      templateJournal ? layout.TemplateOffersExcel || Run.ExportFlag : preview || layout.HeadCountFileExport;
  return goesOn && (Run.ExportFlag || layout.OffersExcelExport);
}

bool TQRJNDia::SayWhenUnbalanced(const char* unwritten) {
  // Each row as the final pass leaves it (a company that skips that pass keeps the signs).
  Int64 debit = 0, credit = 0;
  for (wwTableGL->First(); !wwTableGL->Eof(); wwTableGL->Next()) {
    const TFinalEntry entry =
        FinalEntry(wwTableGL->FieldByName("DEBIT_CREDIT")->AsString(), wwTableGL->FieldByName("AMOUNT")->AsCurrency());
    (entry.side == "D" ? debit : credit) += entry.amount.Units();
  }
  if (debit == credit) return true;
  ShowMessage("Company code " + Run.CompanyCode + ": the journal of period " + Run.Period +
              " does not balance: debits " +
              MoneyText(Currency::FromUnits(debit)) + ", credits " + MoneyText(Currency::FromUnits(credit)) +
              ", a difference of " + MoneyText(Currency::FromUnits(debit > credit ? debit - credit : credit - debit)) +
              " !" + unwritten);
  return false;
}

void TQRJNDia::OpenRunRows() {
  if (RowsByUser(Run)) {
    SetStatement(wwTableGL, {"SELECT * FROM GLCOST WHERE userid=:userid"});
    BindRunUser(wwTableGL, Run);
  } else {
    SetStatement(wwTableGL, {"SELECT * FROM GLCOST "});
  }
  wwTableGL->Open();
}

void TQRJNDia::SetJournalStatement(const String& order) {
  // Where users share GLCOST, the journal is the run user's rows, as the dialog's totals and the
  // export take them.
  if (RowsByUser(Run)) {
    SetStatement(wwQueryGL, {String(kNonZeroRows) + "and userid = :userid ", order});
    BindRunUser(wwQueryGL, Run);
  } else {
    SetStatement(wwQueryGL, {String(kNonZeroRows) + order});
  }
}

void TQRJNDia::SetTemplateJournalStatement() {
  const TLayoutCodeTraits& layout = LayoutCodeTraits(Run.LayoutCode);
  wwQueryGL->SetIndexFieldNames("");
  switch (layout.TemplateJournal) {
    case TTemplateJournal::BySideAndLine:
      SetJournalStatement("ORDER BY DEBIT_CREDIT,GLLINE,GLDESC,DESCR");
      break;
    case TTemplateJournal::UserRowsByProject:
      SetStatement(wwQueryGL, {"Select * FROM GLCOST WHERE AMOUNT <> 0 and userid = :userid", "ORDER BY PROJECT,DEBIT_CREDIT"});
      BindRunUser(wwQueryGL, Run);
      break;
    case TTemplateJournal::BySideAndAccount:
      SetJournalStatement("ORDER BY DEBIT_CREDIT,GLCODE");
      break;
    case TTemplateJournal::ByLine:
      SetJournalStatement("");
      wwQueryGL->SetIndexFieldNames("line");
      break;
  }
}

void TQRJNDia::PrintTemplateJournal() {
  const TLayoutCodeTraits& layout = LayoutCodeTraits(Run.LayoutCode);
  SetTemplateJournalStatement();
  wwQueryGL->Open();
  ppReportJournal->Print();
  wwQueryGL->Close();
  wwTableGL->SetFiltered(false);
  SetBothButtonsEnabled();
  if (layout.TemplateOffersExcel || Run.ExportFlag) OpenExcelExport();
}

void TQRJNDia::ExportJournal() {
  const TLayoutCodeTraits& layout = LayoutCodeTraits(Run.LayoutCode);
  switch (layout.ExportRoute) {
    case TExportRoute::ExternalLibrary:
      CallExternalGLLibrary(JournalRun());
      break;
    case TExportRoute::HeaderAndDetailFiles:
      WriteGLExportFiles({'H', 'D'});
      wwTableGL->SetFiltered(false);
      SetBothButtonsEnabled();
      return;
    case TExportRoute::ReferenceWithDate:
      FormRef->wwDBDateTimePicker1->SetDate(PostingDateInPayMonth(Run.Session.PayYear, Run.Session.PayMonth));
      for (TControl* control : std::initializer_list<TControl*>{FormRef->Label2, FormRef->wwDBEditRef, FormRef->Label3,
                                                                 FormRef->wwDBEditDesc})
        control->SetVisible(false);
      FormRef->ShowModal();
      WriteGLExportFile(' ');
      break;
    case TExportRoute::ReferenceWithoutDate:
      FormRef->wwDBDateTimePicker1->SetVisible(false);
      FormRef->Label1->SetVisible(false);
      FormRef->ShowModal();
      WriteGLExportFile(' ');
      break;
    case TExportRoute::File:
      WriteGLExportFile(' ');
      break;
  }
  wwTableGL->SetFiltered(false);
  SetBothButtonsEnabled();
  if (layout.HeadCountFileExport) OpenExcelExport();
}

void TQRJNDia::WriteGLExportFiles(std::initializer_list<char> Kinds) {
  const TExportReference reference{.PostingDate = FormRef->wwDBDateTimePicker1->Date(),
                                   .Reference = FormRef->wwDBEditRef->Text(),
                                   .Description = FormRef->wwDBEditDesc->Text()};
  TGLExportFile file(JournalRun(), reference);
  if (LayoutCodeTraits(Run.LayoutCode).OutsideTable) {
    file.WriteOutsideTable();
    ShowMessage(" - EXPORT GL FILE COMPLETED - ");
    return;
  }
  for (const char kind : Kinds) {
    SaveDialog1->SetFileName(file.ProposedName(kind));
    if (!SaveDialog1->Execute()) continue;
    file.Write(kind, SaveDialog1->FileName());
    TStrings* viewerLines = FormViewer->wwDBRichEdit1->Lines();
    for (const String& line : file.Lines()) viewerLines->Add(line);
    FormViewer->ShowModal();
    viewerLines->Clear();
  }
}

void TQRJNDia::PreviewJournal() {
  wwQueryGL->SetIndexFieldNames("");
  TppReport* report = ppReport1;
  switch (LayoutCodeTraits(Run.LayoutCode).PreviewJournal) {
    case TPreviewJournal::ByCostCentre:
      SetJournalStatement("ORDER BY DEBIT_CREDIT,COST_CENTRE,GLCODE,EMPCODE");
      report = ppReport3;
      break;
    case TPreviewJournal::ByAccountA4:
      SetJournalStatement("ORDER BY GLCODE,COST_CENTRE,EMPCODE");
      report = ppReportA4;
      break;
    case TPreviewJournal::General:
      SetJournalStatement("ORDER BY DEBIT_CREDIT,COST_CENTRE,GLCODE,EMPCODE");
      break;
  }
  wwQueryGL->Open();
  report->Print();
  wwQueryGL->Close();
  wwTableGL->SetFiltered(false);
  SetBothButtonsEnabled();
  OpenExcelExport();
}

void TQRJNDia::SetBothButtonsEnabled() {
  BitBtn2->SetEnabled(true);
  BitBtn3->SetEnabled(true);
}

void TQRJNDia::RunTrialCheck(TPayrollTransaction* transaction) {
  const TCompanyCodeTraits& company = CompanyCodeTraits(Run.CompanyCode);
  wwTableReport->Close();
  wwTableReport->Open();
  wwTableReport->ZapTable();
  wwQueryGL->SetIndexFieldNames("");
  wwQueryGL->SQL()->Clear();

  if (company.TrialCheckListsRows) {
    if (RowsByUser(Run)) {
      SetStatement(wwQueryGL, {"select * FROM GLCOST", "WHERE USERID=:userid", "order by empcode"});
      BindRunUser(wwQueryGL, Run);
    } else {
      SetStatement(wwQueryGL, {"select * FROM GLCOST", "order by empcode"});
    }
    wwQueryGL->Open();
    ppReportGLCHECK->Print();
    wwQueryGL->Close();
  } else {
    if (RowsByUser(Run)) {
      SetStatement(wwQueryGL, {"select EMPCODE,SUM(DEBIT) AS DEBIT,SUM(CREDIT) AS CREDIT FROM GLCOST ",
                               "WHERE USERID=:userid", "group by empcode"});
      BindRunUser(wwQueryGL, Run);
    } else {
      SetStatement(wwQueryGL, {"select EMPCODE,SUM(DEBIT) AS DEBIT,SUM(CREDIT) AS CREDIT FROM GLCOST group by empcode  "});
    }
    wwQueryGL->Open();
    // The query feeds the journal's pipelines: they need not hear of every row read here.
    wwQueryGL->DisableControls();
    try {
      ListUnbalancedEmployees();
    } catch (...) {
      wwQueryGL->EnableControls();
      throw;
    }
    wwQueryGL->EnableControls();
    wwQueryGL->Close();
    // The listing is in REPORTS: the run's rows go before it is shown, with the run's transaction.
    DeleteRunRows();
    if (transaction) transaction->Commit();
    ppReportCheck->Print();
  }
  if (company.TrialCheckListsRows) DeleteRunRows();
  if (wwTableGL->Active()) wwTableGL->Refresh();
}

void TQRJNDia::DeleteRunRows() {
  // Where users share GLCOST, only the run user's rows are the run's.
  if (RowsByUser(Run)) {
    SetStatement(wwQueryGL, {"DELETE FROM GLCOST WHERE USERID=:userid"});
    BindRunUser(wwQueryGL, Run);
  } else {
    SetStatement(wwQueryGL, {"DELETE FROM GLCOST "});
  }
  wwQueryGL->ExecSQL();
  wwQueryGL->Close();
}

void TQRJNDia::ListUnbalancedEmployees() {
  for (wwQueryGL->First(); !wwQueryGL->Eof(); wwQueryGL->Next()) {
    const String debit = FormatFloat("0.00", wwQueryGL->FieldByName("DEBIT")->AsFloat());
    const String credit = FormatFloat("0.00", wwQueryGL->FieldByName("CREDIT")->AsFloat());
    if (debit == credit) continue;
    wwTableReport->Append();
    wwTableReport->FieldByName("Name")->SetAsString(wwQueryGL->FieldByName("EMPCODE")->AsString());
    wwTableReport->Post();
  }
}

void TQRJNDia::OpenExcelExport() {
  const TLayoutCodeTraits& layout = LayoutCodeTraits(Run.LayoutCode);
  if (workbookRefused_ || (!Run.ExportFlag && !layout.OffersExcelExport)) return;
  try {
    FormGLexcel2 = NewFormGLexcel2(JournalRun());
    if (layout.HeadCountFileExport) FormGLexcel2->Edit1->SetText("C:\\HEADCOUNT.TXT");
    FormGLexcel2->ShowModal();
  } catch (...) {
  }
  if (FormGLexcel2) FormGLexcel2->Release();
  FormGLexcel2 = nullptr;
}

void TQRJNDia::PrintHeadCountReport() {
  AdsTableCode->Close();
  AdsTableCode->Open();
  if (!DataModule1->AdsConnection1->IsDictionaryConnection()) AdsQuery1->SetTablePassword("p_hist3", kPayrollTablePassword);
  SetStatement(AdsQuery1, {"select * from p_hist3 where userid='@MASTER' "});
  AdsQuery1->SetIndexFieldNames("USERID;DEPT_CODE;CAT_CODE;CST_CODE;EMP_CODE;ID");
  AdsQuery1->Open();
  ppReportFELMORHEADCOUNT->Print();
  AdsQuery1->Close();
}
