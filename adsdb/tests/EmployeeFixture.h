// A small employee table for the key, filter, locate and editing tests: written with raw
// engine calls, so what the layer finds is checked against rows it did not write itself.
#pragma once

#include <vector>

#include "adsdb/AdsError.h"
#include "adsdb/tests/AdsFixture.h"
#include "platform/data/Fields.h"

class EmployeeFixture : public AdsFixture {
 protected:
  struct Row {
    const char* code;
    const char* name;
    const char* dept;
    double amount;
  };
  // Record numbers 1-6 in this order.
  static std::vector<Row> Rows() {
    return {{"E01", "SMITH", "D1", 10}, {"E02", "SMIRNOV", "D2", 20}, {"E03", "JONES", "D1", 30},
            {"E04", "SMYTH", "D2", 40}, {"E05", "O\"NEIL", "D1", 50},  {"E06", "ADAMS", "D3", 60}};
  }

  void SetUp() override {
    AdsFixture::SetUp();
    TableDefinition d;
    d.AddField("EMPCODE", ADS_STRING, 8)
        .AddField("NAME", ADS_STRING, 12)
        .AddField("DEPT", ADS_STRING, 4)
        .AddField("AMOUNT", ADS_DOUBLE)
        .AddIndex("EMPCODE", "EMPCODE", true)
        .AddIndex("DEPTEMP", "DEPT;EMPCODE")
        .AddIndex("DEPT", "DEPT")
        .AddIndex("NAME", "NAME");
    Create("EMP", d);
    ADSHANDLE raw = RawOpen("EMP");
    for (const Row& row : Rows()) {
      ASSERT_EQ(AdsAppendRecord(raw), AE_SUCCESS);
      Text(raw, "EMPCODE", row.code);
      Text(raw, "NAME", row.name);
      Text(raw, "DEPT", row.dept);
      Raw(raw, "AMOUNT", LeDouble(row.amount));
      ASSERT_EQ(AdsWriteRecord(raw), AE_SUCCESS);
    }
    AdsCloseTable(raw);
  }

  // The values of one field from the current record to the end.
  static std::vector<String> Walk(TAdsDataSet* table, const char* field = "EMPCODE") {
    std::vector<String> values;
    for (; !table->Eof(); table->Next()) values.push_back(table->FieldByName(field)->AsString());
    return values;
  }
  static std::vector<String> WalkAll(TAdsDataSet* table, const char* field = "EMPCODE") {
    table->First();
    return Walk(table, field);
  }
  static String Code(TAdsDataSet* table) { return table->FieldByName("EMPCODE")->AsString(); }

  // The message of the layer error that action raises, or "" when it raises none.
  template <class F>
  static String ErrorOf(F action) {
    try {
      action();
    } catch (const EADSDatabaseError& e) {
      return e.Message();
    }
    return String();
  }
};

using Codes = std::vector<String>;
