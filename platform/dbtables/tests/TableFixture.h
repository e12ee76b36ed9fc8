// A temporary table folder for the table classes' tests: tables are made and rows written with
// raw engine calls, so what the classes read is checked against rows they did not write.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/dbtables/Table.h"
#include "platform/engine/tests/EngineFixture.h"
#include "platform/engine/tests/RecordImages.h"

class TableFixture : public EngineFixture {
 protected:
  void Create(const char* name, const TableDefinition& definition) {
    ASSERT_EQ(EngineCreateTable(connection, name, definition), AE_SUCCESS);
  }
  ADSHANDLE RawOpen(const char* name) { return Open(name); }
  static void Text(ADSHANDLE table, const char* field, const std::string& text) { SetText(table, field, text); }
  static void Raw(ADSHANDLE table, const char* field, const std::string& bytes) {
    ASSERT_EQ(AdsSetFieldRaw(table, field, reinterpret_cast<const UNSIGNED8*>(bytes.data()),
                             static_cast<UNSIGNED32>(bytes.size())),
              AE_SUCCESS)
        << field;
  }

  // EMP: record numbers 1-6 in this order, five indexes (the last orders without case).
  struct Row {
    const char* code;
    const char* name;
    const char* dept;
    int amount;
  };
  static std::vector<Row> Rows() {
    return {{"E01", "SMITH", "D1", 10}, {"E02", "BAKER", "D2", 20}, {"E03", "JONES", "D1", 30},
            {"E04", "CLARK", "D2", 40}, {"E05", "DAVIS", "D1", 50}, {"E06", "EVANS", "D3", 60}};
  }
  void CreateEmployees() {
    TableDefinition d;
    d.AddField("CODE", ADS_STRING, 8)
        .AddField("NAME", ADS_STRING, 12)
        .AddField("DEPT", ADS_STRING, 4)
        .AddField("AMOUNT", ADS_INTEGER)
        .AddIndex("BYCODE", "CODE", true)
        .AddIndex("BYDEPTCODE", "DEPT;CODE")
        .AddIndex("BYNAME", "NAME")
        .AddIndex("BYAMOUNTDESC", "AMOUNT", false, true)
        .AddIndex("BYDEPTNAMEI", "DEPT;NAME", false, false, true);
    Create("EMP", d);
    ADSHANDLE raw = RawOpen("EMP");
    for (const Row& row : Rows()) {
      ASSERT_EQ(AdsAppendRecord(raw), AE_SUCCESS);
      Text(raw, "CODE", row.code);
      Text(raw, "NAME", row.name);
      Text(raw, "DEPT", row.dept);
      Raw(raw, "AMOUNT", detail::Le32(row.amount));
      ASSERT_EQ(AdsWriteRecord(raw), AE_SUCCESS);
    }
    AdsCloseTable(raw);
  }

  std::unique_ptr<TTable> Table(const char* name) {
    auto table = std::make_unique<TTable>();
    table->SetName("Table1");
    table->SetDatabaseName(place);
    table->SetTableName(name);
    return table;
  }

  // One field's values from the current record to the end.
  static std::vector<String> Walk(TDataSet& table, const char* field = "CODE") {
    std::vector<String> values;
    for (; !table.Eof(); table.Next()) values.push_back(table.FieldByName(field)->AsString());
    return values;
  }
  static std::vector<String> WalkAll(TDataSet& table, const char* field = "CODE") {
    table.First();
    return Walk(table, field);
  }
};

using Codes = std::vector<String>;

// The same tests on a folder and on a server company (OnBothBackends).
class Tables : public OnBothBackends<TableFixture> {};
