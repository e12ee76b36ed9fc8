// Apart from the unity batches: the spreadsheet component's headers name the server's
// application class, which the window layer's application object hides here.
#include "app/workbooks/GLWorkbooks.h"

#include "adsdb/AdsQuery.h"
#include "adsdb/AdsTable.h"
#include "app/base/PayrollCodes.h"
#include "office/DataSetModel.h"
#include "office/Excel.h"
#include "platform/components/ComponentStreams.h"
#include "platform/runtime/StringList.h"

namespace {

// The workbook every generator writes into: four sheets, each with a range item at A1.
const char* const kWorkbookLayout = R"(object OpExcel: TOpExcel
  Workbooks = <
    item
      Worksheets = <
        item
          Name = 'Sheet1'
          Ranges = <
            item
              Address = 'A1'
            end>
        end
        item
          Name = 'Sheet2'
          Ranges = <
            item
              Address = 'A1'
            end>
        end
        item
          Name = 'Sheet3'
          Ranges = <
            item
              Address = 'A1'
            end>
        end
        item
          Name = 'Sheet4'
          Ranges = <
            item
              Address = 'A1'
            end>
        end>
    end>
end
)";

}  // namespace

TGLWorkbooks::TGLWorkbooks(const TJournalRun& run) : Run(run) {
  excel_ = std::make_unique<TOpExcel>(nullptr);
  ComponentFromText(kWorkbookLayout, excel_.get());
  model_ = std::make_unique<TOpDataSetModel>(nullptr);

  costRows_ = tables_.Query();
  layoutRows_ = tables_.Table("OUTGL_D.ADT", "CODE;FIELDTYPE");
  accounts_ = tables_.Table("GLCODE.ADT", "GLCODE");
  codes_ = tables_.Table("CODE.ADT", "CATEGORY;CODE");
  deductions_ = tables_.Query();
  nettPay_ = tables_.Query();
  funds_ = tables_.Query();
  postedCosts_ = tables_.Query();
  headCounts_ = tables_.Query();
  columnMap_ = tables_.Table("P_HIST5.ADT", "USERID;DEPT_CODE;COL_DESC1;COL_DESC2");
  costCentres_ = tables_.Query();
  classifications_ = tables_.Query({"SELECT CODE, \"DESC\", MAPFIELD FROM CODE", "WHERE CATEGORY='MAP'", "ORDER BY CODE"});
  countedHeads_ = tables_.Query();
  accountCells_ = tables_.Table("GLCODE.ADT", "GLCODE");
  journalCostCentres_ = tables_.Table("CTRSETUP.adt", "PRIMARY");
}

// A connected server is let go first, then the model, then the tables it may have read.
TGLWorkbooks::~TGLWorkbooks() {
  excel_.reset();
  model_.reset();
  tables_.Clear();
}

void TGLWorkbooks::Write(const String& target) {
  switch (LayoutCodeTraits(Run.LayoutCode).ExcelOutput) {
    case TExcelOutput::HeadCountFile: WriteHeadCountFile(target); break;
    case TExcelOutput::SalarySummary: BuildSalarySummary(target); break;
    case TExcelOutput::PayrollSummary: BuildPayrollSummaryWorkbook(target); break;
    case TExcelOutput::TemplateJournal: BuildTemplateJournal(target); break;
    case TExcelOutput::CellLayoutJournal: BuildCellLayoutJournal(target); break;
    case TExcelOutput::LayoutJournal: BuildLayoutJournal(target); break;
  }
}

bool TGLWorkbooks::ExcelConnected() const { return excel_->Connected(); }
