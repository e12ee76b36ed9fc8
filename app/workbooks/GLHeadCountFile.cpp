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
#include "app/workbooks/GLWorkbooks.h"
#include "platform/data/Fields.h"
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

void TGLWorkbooks::WriteHeadCountFile(const String& target) {
  codes_->Close();
  codes_->Open();
  excelform::SetStatementLines(
      headCounts_, {"select cost_centre_code,count(emp_no) as KOUNT from employee", "where ",
                    "((termination_date is null) OR (termination_date is NOT null and termination_date >=:STDATE))",
                    "and hired_date <=:ENDDATE ", "GROUP BY cost_centre_code"});
  if (!DataModule1->AdsConnection1->IsDictionaryConnection())
    headCounts_->SetTablePassword("employee", kPayrollTablePassword);
  // The month of the journal's run, as the workbooks' (the data module's may be another).
  const excelform::TRunMonth month = excelform::RunMonth(Run);
  const TDateTime first = EncodeDate(static_cast<Word>(month.Year), static_cast<Word>(month.Month), 1);
  BindDate(headCounts_, "STDATE", first);
  // On the books in the month: hired by its last day, not left before its first.
  const Word lastDay = DaysInAMonth(static_cast<Word>(month.Year), static_cast<Word>(month.Month));
  BindDate(headCounts_, "ENDDATE", EncodeDate(static_cast<Word>(month.Year), static_cast<Word>(month.Month), lastDay));
  headCounts_->Open();

  excelform::OpenWhenClosed(journalCostCentres_);
  try {
    // Written beside the chosen name and put in place when whole: a failed write leaves no
    // partial file under it.
    TExportPassingFile file(target);
    for (headCounts_->First(); !headCounts_->Eof(); headCounts_->Next()) {
      const String costCentre = headCounts_->FieldByName("cost_centre_code")->AsString();
      const String shown = JournalCostCentreName(journalCostCentres_, costCentre);
      String description = costCentre;
      if (codes_->FindKey({Variant(String("CST")), Variant(costCentre)}))
        description = codes_->FieldByName("DESC")->AsString();
      const String& date = Run.JournalDateText;
      WriteLn(file.File(), JustifyText(date, 8, 'R') + JustifyText(date, 8, 'R') + Spaces(50) +
                               JustifyText(shown, 10, 'R') + Spaces(6) +
                               JustifyText(headCounts_->FieldByName("KOUNT")->AsString(), 15, 'L') +
                               JustifyText(description, 50, 'R'));
    }
    file.Commit();
  } catch (const EInOutError& e) {
    // "Disk full" alone does not say which file could not be written.
    throw EInOutError("Cannot write the head-count file \"" + target + "\": " + e.Message(), e.ErrorCode);
  }
  headCounts_->Close();
  ShowMessage("-Export Completed-");
}
