// The GLCOST-shaped ledger the crosstab reads as a real table: 2,000 rows in a temporary
// folder, two cost centres, seven departments and thirty accounts, AMOUNT in cents and QTY
// near two million a row.
#pragma once

#include "report/engine/tests/PipelineTables.h"

class CrossTabOverGlCost : public PipelineTables {
 protected:
  static constexpr int kRows = 2000;

  // Two cost centres (CC1 takes four rows in five), seven departments, thirty accounts;
  // QTY near two million a row, so its total and CC1's subtotal pass 3,000,000,000.
  static String Centre(int row) { return row % 5 ? "CC1" : "CC2"; }
  static String Department(int row) { return "D" + std::to_string(row % 5 + row % 3); }
  static String Account(int row) { return "GL" + Padded(row % 30, 2); }
  static Integer Qty(int row) { return 1900000 + row; }

  void SetUp() override {
    PipelineTables::SetUp();
    TableDefinition d = GlCostFields();
    d.AddField("DEPARTMENT", ADS_STRING, 6).AddField("QTY", ADS_INTEGER);
    Create("GLCOST", d);
    ADSHANDLE raw = RawOpen("GLCOST");
    for (int row = 1; row <= kRows; ++row) {
      ASSERT_EQ(AdsAppendRecord(raw), AE_SUCCESS);
      Text(raw, "COST_CENTRE", Centre(row));
      Text(raw, "DEPARTMENT", Department(row));
      Text(raw, "GLCODE", Account(row));
      Raw(raw, "AMOUNT", LeDouble(static_cast<double>(AmountCents(row)) / 100));
      Raw(raw, "QTY", Le32(Qty(row)));
      Raw(raw, "LINE", Le32(row));
      ASSERT_EQ(AdsWriteRecord(raw), AE_SUCCESS);
    }
    AdsCloseTable(raw);
  }
};
