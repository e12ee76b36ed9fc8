// Apart from the unity batches: the spreadsheet component's headers name the server's
// application class, which the window layer's application object hides here.
#include "app/workbooks/GLWorkbooks.h"

#include "adsdb/AdsQuery.h"
#include "adsdb/AdsTable.h"
#include "app/base/DataModule1.h"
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

  TAdsConnection* connection = DataModule1->AdsConnection1;
  auto query = [&](std::initializer_list<const char*> lines = {}) {
    auto owned = std::make_unique<TAdsQuery>(nullptr);
    owned->SetAdsConnection(connection);
    for (const char* line : lines) owned->SQL()->Add(line);
    TAdsQuery* made = owned.get();
    tables_.push_back(std::move(owned));
    return made;
  };
  // `index`: the fields of the index, or the name of the table's primary index.
  auto table = [&](const char* name, const char* index) {
    auto owned = std::make_unique<TAdsTable>(nullptr);
    owned->SetAdsConnection(connection);
    owned->SetTableName(name);
    if (String(index) == "PRIMARY")
      owned->SetIndexName(index);
    else
      owned->SetIndexFieldNames(index);
    TAdsTable* made = owned.get();
    tables_.push_back(std::move(owned));
    return made;
  };
  costRows_ = query();
  layoutRows_ = table("OUTGL_D.ADT", "CODE;FIELDTYPE");
  accounts_ = table("GLCODE.ADT", "GLCODE");
  codes_ = table("CODE.ADT", "CATEGORY;CODE");
  deductions_ = query();
  nettPay_ = query();
  funds_ = query();
  postedCosts_ = query();
  headCounts_ = query();
  columnMap_ = table("P_HIST5.ADT", "USERID;DEPT_CODE;COL_DESC1;COL_DESC2");
  costCentres_ = query();
  classifications_ = query({"SELECT CODE, \"DESC\", MAPFIELD FROM CODE", "WHERE CATEGORY='MAP'", "ORDER BY CODE"});
  countedHeads_ = query();
  accountCells_ = table("GLCODE.ADT", "GLCODE");
  journalCostCentres_ = table("CTRSETUP.adt", "PRIMARY");
}

// A connected server is let go first, then the model, then the tables it may have read.
TGLWorkbooks::~TGLWorkbooks() {
  excel_.reset();
  model_.reset();
  tables_.clear();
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
