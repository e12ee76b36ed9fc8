// The Excel form's head-count text file: one fixed-width line per cost centre with the number
// of employees on the books in the journal run's month.
#include "adsdb/AdsConnection.h"
#include "adsdb/AdsQuery.h"
#include "adsdb/AdsTable.h"
#include "app/base/DataModule1.h"
#include "app/base/ExportPassingFile.h"
#include "app/base/JournalCostCentre.h"
#include "app/base/PayrollPasswords.h"
#include "app/base/PayrollStrings.h"
#include "app/workbooks/ExcelFormRows.h"
#include "app/workbooks/FormGLexcel2.h"
#include "platform/data/Fields.h"
#include "platform/gui/Edit.h"
#include "platform/runtime/StringList.h"
#include "platform/data/Params.h"
#include "platform/gui/Dialogs.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/Exceptions.h"

namespace {

void BindDate(TAdsQuery* query, const char* name, TDateTime date) {
  TParam* param = query->ParamByName(name);
  param->SetDataType(ftDate);
  param->SetParamType(ptInput);
  param->SetAsDate(date);
}

}  // namespace

void TFormGLexcel2::WriteHeadCountFile() {
  AdsTableCode->Close();
  AdsTableCode->Open();
  excelform::SetStatementLines(
      AdsTableEmp, {"select cost_centre_code,count(emp_no) as KOUNT from employee", "where ",
                    "((termination_date is null) OR (termination_date is NOT null and termination_date >=:STDATE))",
                    "and hired_date <=:ENDDATE ", "GROUP BY cost_centre_code"});
  if (!DataModule1->AdsConnection1->IsDictionaryConnection())
    AdsTableEmp->SetTablePassword("employee", kPayrollTablePassword);
  // The month of the journal's run, as the workbooks' (the data module's may be another).
  const excelform::TRunMonth month = excelform::RunMonth(JournalRun);
  const TDateTime first = EncodeDate(static_cast<Word>(month.Year), static_cast<Word>(month.Month), 1);
  BindDate(AdsTableEmp, "STDATE", first);
  // On the books in the month: hired by its last day, not left before its first.
  const Word lastDay = DaysInAMonth(static_cast<Word>(month.Year), static_cast<Word>(month.Month));
  BindDate(AdsTableEmp, "ENDDATE", EncodeDate(static_cast<Word>(month.Year), static_cast<Word>(month.Month), lastDay));
  AdsTableEmp->Open();

  TAdsTable* centres = excelform::JournalCostCentres(AdsTableCtrSetup, JournalRun);
  const String target = Edit1->Text();
  try {
    // Written beside the chosen name and put in place when whole: a failed write leaves no
    // partial file under it.
    TExportPassingFile file(target);
    for (AdsTableEmp->First(); !AdsTableEmp->Eof(); AdsTableEmp->Next()) {
      CostCentreText = AdsTableEmp->FieldByName("cost_centre_code")->AsString();
      const String shown = JournalCostCentreName(centres, CostCentreText);
      CostCentreDescText = CostCentreText;
      if (AdsTableCode->FindKey({Variant(String("CST")), Variant(CostCentreText)}))
        CostCentreDescText = AdsTableCode->FieldByName("DESC")->AsString();
      const String& date = Run().JournalDateText;
      WriteLn(file.File(), JustifyText(date, 8, 'R') + JustifyText(date, 8, 'R') + Spaces(50) +
                               JustifyText(shown, 10, 'R') + Spaces(6) +
                               JustifyText(AdsTableEmp->FieldByName("KOUNT")->AsString(), 15, 'L') +
                               JustifyText(CostCentreDescText, 50, 'R'));
    }
    file.Commit();
  } catch (const EInOutError& e) {
    // "Disk full" alone does not say which file could not be written.
    throw EInOutError("Cannot write the head-count file \"" + target + "\": " + e.Message(), e.ErrorCode);
  }
  AdsTableEmp->Close();
  ShowMessage("-Export Completed-");
}
