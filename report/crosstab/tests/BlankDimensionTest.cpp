// A crosstab over a real table whose cost centre is blank on some rows: the table keeps an empty
// text as an empty field, which the dataset reads as null. A blank centre is a group of its own,
// so the crosstab's groups and grand total are those of the database's GROUP BY, with Skip Nulls
// on as it is by default.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "platform/runtime/SysUtils.h"
#include "report/crosstab/CrossTab.h"
#include "report/crosstab/Dimension.h"
#include "report/crosstab/Matrix.h"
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
    int line = 0;
    for (const Posted& row : Rows()) {
      ASSERT_EQ(AdsAppendRecord(raw), AE_SUCCESS);
      Text(raw, "GLCODE", row.account);
      Text(raw, "COST_CENTRE", row.centre);
      Raw(raw, "AMOUNT", LeDouble(row.amount));
      Raw(raw, "LINE", Le32(++line));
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
