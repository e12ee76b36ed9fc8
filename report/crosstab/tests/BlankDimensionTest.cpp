// A crosstab over a real table whose cost centre is blank on some rows: the table keeps an empty
// text as an empty field, which the dataset reads as null. A blank centre is a group of its own,
// so the crosstab's groups and grand total are those of the database's GROUP BY, with Skip Nulls
// on as it is by default. A number left empty is null: a crosstab across LINE, empty in every
// row, leaves every record out and prints how many.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/SysUtils.h"
#include "report/crosstab/CrossTab.h"
#include "report/crosstab/CrossTabStartup.h"
#include "report/crosstab/Dimension.h"
#include "report/crosstab/Matrix.h"
#include "report/engine/BandClasses.h"
#include "report/engine/Report.h"
#include "report/engine/tests/PageDump.h"
#include "report/engine/tests/PipelineTables.h"

namespace {

class CrossTabOverBlankCentres : public PipelineTables {
 protected:
  struct Posted {
    const char* account;
    const char* centre;  // "" left blank
    double amount;
  };
  // Four of seven rows without a centre, as a journal's credit lines have none.
  static std::vector<Posted> Rows() {
    return {{"6100", "CC100", 3300.00}, {"6120", "CC100", 100.00}, {"6200", "CC200", 442.00},
            {"6210", "", 2.00},         {"2100", "", 1122.00},     {"2110", "", 2.00},
            {"2220", "", 2720.00}};
  }

  void SetUp() override {
    PipelineTables::SetUp();
    Create("GLCOST", GlCostFields());
    ADSHANDLE raw = RawOpen("GLCOST");
    for (const Posted& row : Rows()) {
      ASSERT_EQ(AdsAppendRecord(raw), AE_SUCCESS);
      Text(raw, "GLCODE", row.account);
      Text(raw, "COST_CENTRE", row.centre);
      Raw(raw, "AMOUNT", LeDouble(row.amount));
      // LINE left empty, as the journal's own rows leave it.
      ASSERT_EQ(AdsWriteRecord(raw), AE_SUCCESS);
    }
    AdsCloseTable(raw);
  }
};

template <class T>
T* DefineOn(TppCrossTab* crossTab, const char* field) {
  auto* definition = new T(crossTab);
  definition->SetFieldName(field);
  definition->SetFieldAlias(field);
  definition->SetParent(crossTab);
  return definition;
}

using Groups = std::map<std::pair<std::string, std::string>, Currency>;

}  // namespace

TEST_F(CrossTabOverBlankCentres, ABlankCentreIsAGroupAndTheGrandTotalHoldsEveryRow) {
  // The database's groups and total.
  Groups expected;
  Currency total;
  {
    auto sums = Query("SELECT GLCODE, COST_CENTRE, SUM(AMOUNT) AS A FROM GLCOST GROUP BY GLCODE, COST_CENTRE", "Sums");
    sums->Open();
    for (sums->First(); !sums->Eof(); sums->Next()) {
      const Currency sum = sums->FieldByName("A")->AsCurrency();
      expected[{Trim(sums->FieldByName("GLCODE")->AsString()), Trim(sums->FieldByName("COST_CENTRE")->AsString())}] = sum;
      total = total + sum;
    }
  }
  ASSERT_EQ(expected.size(), 7u);
  ASSERT_EQ(total, Currency(7688.00));

  auto table = Query("SELECT * FROM GLCOST", "Ledger");
  TComponent form(nullptr);
  TDataSource source(nullptr);
  TppDBPipeline* pipeline = NewPipelineOver(&form, source, table.get(), "plLedger");
  auto* crossTab = new TppCrossTab(&form);
  crossTab->SetDataPipeline(pipeline);
  TppRowDef* accounts = DefineOn<TppRowDef>(crossTab, "GLCODE");
  TppColumnDef* centres = DefineOn<TppColumnDef>(crossTab, "COST_CENTRE");
  DefineOn<TppValueDef>(crossTab, "AMOUNT");
  EXPECT_TRUE(accounts->SkipNulls() && centres->SkipNulls()) << "Skip Nulls on, as by default";
  pipeline->Open();
  crossTab->Engine()->Calculate();
  ASSERT_NE(crossTab->Matrix(), nullptr);
  const TppMatrix& m = *crossTab->Matrix();
  Groups cells;
  Variant grandTotal;
  for (Integer row = m.CaptionRowCount; row < m.RowCount(); ++row)
    for (Integer column = m.CaptionColumnCount; column < m.ColumnCount(); ++column) {
      const Variant value = m.GetValue(column, row);
      if (m.IsTotalRow(row) && m.IsTotalColumn(column)) grandTotal = value;
      if (m.IsTotalRow(row) || m.IsTotalColumn(column) || value.IsNull() || value.IsEmpty()) continue;
      cells[{Trim(VarToStr(m.GetValue(0, row))), Trim(VarToStr(m.GetValue(column, m.CaptionRowCount - 1)))}] =
          value.AsCurrency();
    }
  // Every account by every centre, 0 where no row is.
  Groups grid;
  for (const auto& row : expected)
    for (const auto& column : expected) grid[{row.first.first, column.first.second}] = Currency(0);
  for (const auto& [key, sum] : expected) grid[key] = sum;
  EXPECT_EQ(cells, grid);
  ASSERT_FALSE(grandTotal.IsNull() || grandTotal.IsEmpty());
  EXPECT_EQ(grandTotal.AsCurrency(), Currency(7688.00));
}

// Accounts down, LINE across with Skip Nulls on: LINE is empty in every row, so every record is
// left out. The crosstab still prints, and its grand totals say how many records it left out.
TEST_F(CrossTabOverBlankCentres, ACrossTabThatLeavesEveryRecordOutSaysHowMany) {
  EnsureGuiApplication();
  InitializeCrossTabLibrary();
  std::vector<std::string> texts;
  {
    auto table = Query("SELECT * FROM GLCOST", "Ledger");
    TComponent form(nullptr);
    TDataSource source(nullptr);
    TppDBPipeline* pipeline = NewPipelineOver(&form, source, table.get(), "plLedger");
    auto* report = new TppReport(&form);
    auto* detail = new TppDetailBand(&form);
    detail->SetReport(report);
    detail->SetPrintHeight(phDynamic);
    auto* crossTab = new TppCrossTab(&form);
    crossTab->SetBand(detail);
    crossTab->SetDataPipeline(pipeline);
    DefineOn<TppRowDef>(crossTab, "GLCODE");
    EXPECT_TRUE(DefineOn<TppColumnDef>(crossTab, "LINE")->SkipNulls());
    DefineOn<TppValueDef>(crossTab, "AMOUNT");
    TppDumpTextMeasurer measurer;
    ppRegisterPageDumpFields(TppDrawText::StaticClass(),
                             [](TppDrawCommand* c) { return ppDumpTextFields(static_cast<TppDrawText*>(c)); });
    TppPageDumpDevice* device = ppNewPageDumpDevice(&form, report->Publisher());
    report->PrintToDevices();
    const std::string dump = device->FinalDump();
    device->SetPublisher(nullptr);
    static const std::string marker = "text=\"";
    for (std::size_t at = dump.find(marker); at != std::string::npos; at = dump.find(marker, at)) {
      at += marker.size();
      const std::size_t end = dump.find('"', at);
      texts.push_back(dump.substr(at, end - at));
      at = end;
    }
    crossTab->SetDataPipeline(nullptr);
  }
  FinalizeCrossTabLibrary();
  // The value's caption, both dimensions' names and both grand totals; no group, no figure.
  const std::vector<std::string> expected{"Sum of AMOUNT", "GLCODE", "Grand Total (7 records left out)", "LINE",
                                          "Grand Total (7 records left out)"};
  EXPECT_EQ(texts, expected);
}
