// A period's GLCOST rows and the checks of a crosstab over them: the sums the database's own
// GROUP BY gives, and the crosstab's body cells, both by (account, cost centre).
#pragma once

#include <map>
#include <utility>

#include "adsdb/AdsConnection.h"
#include "adsdb/AdsQuery.h"
#include "app/base/DataModule1.h"
#include "platform/data/Fields.h"
#include "platform/runtime/SysUtils.h"
#include "report/crosstab/CrossTab.h"
#include "report/crosstab/Dimension.h"
#include "report/crosstab/Matrix.h"

namespace ledgercrosstab {

using Cells = std::map<std::pair<String, String>, Currency>;

// GLCOST of one period: three accounts by three cost centres, some cells empty.
inline const char* const kCostRows =
    "DEBIT_CREDIT,COST_CENTRE,GLCODE,EMPCODE,AMOUNT,USERID\n"
    "D,CC100,6000,SGPS001,1200.50,MASTER\n"
    "D,CC100,6000,SGPS002,300.25,MASTER\n"
    "D,CC100,6100,SGPS001,80.00,MASTER\n"
    "D,CC200,6000,SGPS002,999.99,MASTER\n"
    "D,CC200,6200,SGPS010,45.10,MASTER\n"
    "C,CC300,2000,SGPS001,2625.84,MASTER\n";

template <class T>
T* Define(TppCrossTab* crossTab, const char* field) {
  auto* definition = new T(crossTab);
  definition->SetFieldName(field);
  definition->SetFieldAlias(field);
  definition->SetParent(crossTab);
  return definition;
}

// Sum of AMOUNT by (account, cost centre) as the database groups GLCOST, worked out on the
// run's own connection.
inline Cells DatabaseSums() {
  TAdsQuery query(nullptr);
  query.SetAdsConnection(DataModule1->AdsConnection1);
  query.SQL()->SetText("SELECT GLCODE, COST_CENTRE, SUM(AMOUNT) AS TOTAL FROM GLCOST GROUP BY GLCODE, COST_CENTRE");
  query.Open();
  Cells sums;
  for (query.First(); !query.Eof(); query.Next())
    sums[{Trim(query.FieldByName("GLCODE")->AsString()), Trim(query.FieldByName("COST_CENTRE")->AsString())}] =
        query.FieldByName("TOTAL")->AsCurrency();
  return sums;
}

// The sums on every (account, cost centre) of the crosstab's grid: 0 where no row is.
inline Cells FullGrid(const Cells& aSums) {
  Cells grid;
  for (const auto& row : aSums)
    for (const auto& column : aSums) grid[{row.first.first, column.first.second}] = Currency(0);
  for (const auto& entry : aSums) grid[entry.first] = entry.second;
  return grid;
}

// The crosstab's body cells by (row caption, column caption), totals left out.
inline Cells CrossTabCells(TppCrossTab* crossTab) {
  Cells cells;
  const TppMatrix* m = crossTab->Matrix();
  if (!m) return cells;
  for (Integer row = m->CaptionRowCount; row < m->RowCount(); ++row) {
    if (m->IsTotalRow(row)) continue;
    for (Integer column = m->CaptionColumnCount; column < m->ColumnCount(); ++column) {
      if (m->IsTotalColumn(column)) continue;
      const Variant value = m->GetValue(column, row);
      if (value.IsNull() || value.IsEmpty()) continue;
      cells[{Trim(VarToStr(m->GetValue(0, row))), Trim(VarToStr(m->GetValue(column, m->CaptionRowCount - 1)))}] =
          value.AsCurrency();
    }
  }
  return cells;
}

inline TppCrossTab* FindCrossTab(TComponent* aOwner) {
  for (int i = 0; i < aOwner->ComponentCount(); ++i)
    if (auto* crossTab = dynamic_cast<TppCrossTab*>(aOwner->Components(i))) return crossTab;
  return nullptr;
}

}  // namespace ledgercrosstab
