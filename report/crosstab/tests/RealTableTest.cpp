// A crosstab over a real table read through the dataset pipeline: 2,000 GLCOST-shaped rows in a
// temporary folder, cost centre and department down, account across, and every figure against
// the database layer's own GROUP BY queries.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>

#include "platform/runtime/SysUtils.h"
#include "report/crosstab/CrossTab.h"
#include "report/crosstab/Dimension.h"
#include "report/crosstab/tests/GlCostLedger.h"

namespace {

template <class T>
T* AddOn(TppCrossTab* crossTab, const char* field) {
  auto* definition = new T(crossTab);
  definition->SetFieldName(field);
  definition->SetFieldAlias(field);
  definition->SetParent(crossTab);
  return definition;
}

std::string CellString(const Variant& value) { return Trim(VarToStr(value)); }

}  // namespace

TEST_F(CrossTabOverGlCost, EveryFigureEqualsTheDatabasesGroupBy) {
  auto table = Query("SELECT * FROM GLCOST", "Ledger");
  TComponent form(nullptr);
  TDataSource source(nullptr);
  TppDBPipeline* pipeline = NewPipelineOver(&form, source, table.get(), "plLedger");
  auto* crossTab = new TppCrossTab(&form);
  crossTab->SetDataPipeline(pipeline);
  AddOn<TppColumnDef>(crossTab, "GLCODE");
  AddOn<TppRowDef>(crossTab, "COST_CENTRE");
  AddOn<TppRowDef>(crossTab, "DEPARTMENT");
  AddOn<TppValueDef>(crossTab, "AMOUNT");
  AddOn<TppValueDef>(crossTab, "AMOUNT")->SetCalcType(dcCount);
  AddOn<TppValueDef>(crossTab, "QTY");
  pipeline->Open();
  crossTab->Engine()->Calculate();
  ASSERT_NE(crossTab->Matrix(), nullptr);
  const TppMatrix& m = *crossTab->Matrix();

  // The grid by (centre, department, account, value): "" for a total on that side.
  using Key = std::tuple<std::string, std::string, std::string, Integer>;
  std::map<Key, Variant> grid;
  const Integer valueColumn = 2;  // the value names' caption column
  for (Integer row = m.CaptionRowCount; row < m.RowCount(); ++row) {
    const bool totalRow = m.IsTotalRow(row);
    const Integer level = totalRow ? m.GetLevel(valueColumn, row) : 0;
    const Integer valueDef = totalRow ? m.GetValueDefIndex(valueColumn, row) : -1;
    for (Integer column = m.CaptionColumnCount; column < m.ColumnCount(); ++column) {
      const std::string account = m.IsTotalColumn(column) ? "" : CellString(m.GetValue(column, 1));
      std::string centre = CellString(m.GetValue(0, row)), department = CellString(m.GetValue(1, row));
      Integer value = valueDef;
      if (totalRow && level == -1) centre = department = "";
      else if (totalRow) department = "";
      if (!totalRow) {
        const String name = CellString(m.GetValue(valueColumn, row));
        for (Integer i = 0; i < 3; ++i)
          if (name == crossTab->ValueDefs(i)->GetName()) value = i;
      }
      grid[Key(centre, department, account, value)] = m.GetValue(column, row);
    }
  }

  // Sum of AMOUNT (0), Count (1) and Sum of QTY (2) per group the grid shows.
  struct Level {
    const char* groupBy;
    bool centre, department, account;
  } levels[] = {{"COST_CENTRE, DEPARTMENT, GLCODE", true, true, true}, {"COST_CENTRE, GLCODE", true, false, true},
                {"COST_CENTRE, DEPARTMENT", true, true, false},         {"COST_CENTRE", true, false, false},
                {"GLCODE", false, false, true},                          {"", false, false, false}};
  int compared = 0;
  for (const Level& level : levels) {
    SCOPED_TRACE(level.groupBy);
    const String groupBy = level.groupBy;
    auto sums = Query("SELECT " + (groupBy.empty() ? String() : groupBy + ", ") +
                      "SUM(AMOUNT) AS A, COUNT(*) AS N, SUM(QTY) AS Q FROM GLCOST" +
                      (groupBy.empty() ? String() : " GROUP BY " + groupBy), "Sums");
    sums->Open();
    for (sums->First(); !sums->Eof(); sums->Next()) {
      const std::string centre = level.centre ? Trim(sums->FieldByName("COST_CENTRE")->AsString()) : "";
      const std::string department = level.department ? Trim(sums->FieldByName("DEPARTMENT")->AsString()) : "";
      const std::string account = level.account ? Trim(sums->FieldByName("GLCODE")->AsString()) : "";
      // One value def per row, so a row total carries its value def's index.
      auto cell = [&](Integer value) {
        auto found = grid.find(Key(centre, department, account, value));
        return found == grid.end() ? Variant(String("missing")) : found->second;
      };
      SCOPED_TRACE(centre + "/" + department + "/" + account);
      EXPECT_EQ(cell(0).AsCurrency(), sums->FieldByName("A")->AsCurrency());
      EXPECT_EQ(cell(1).AsInteger(), sums->FieldByName("N")->AsInteger());
      EXPECT_EQ(cell(2).AsInt64(), static_cast<Int64>(sums->FieldByName("Q")->AsFloat()));
      ++compared;
    }
    sums->Close();
  }
  EXPECT_GT(compared, 100);
  // Worked out from the rows: the QTY total and CC1's subtotal pass 3,000,000,000, exactly.
  Int64 total = 0, centre1 = 0;
  for (int row = 1; row <= kRows; ++row) {
    total += Qty(row);
    if (Centre(row) == "CC1") centre1 += Qty(row);
  }
  ASSERT_GT(centre1, 3000000000LL);
  EXPECT_EQ(grid[Key("", "", "", 2)].AsInt64(), total);
  EXPECT_EQ(grid[Key("CC1", "", "", 2)].AsInt64(), centre1);
  crossTab->SetDataPipeline(nullptr);
}
