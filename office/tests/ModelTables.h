// Tables of text fields in the database layer's temporary folder, written row by row with raw
// engine calls, for the data models and the ranges that read them. Besides being a fixture,
// it serves as a helper another fixture holds (Open and Close run its set-up and tear-down).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "adsdb/tests/AdsFixture.h"
#include "platform/data/DataSource.h"

class ModelTables : public AdsFixture {
 public:
  void TestBody() override {}
  void Open() { SetUp(); }
  void Close() { TearDown(); }
  void TearDown() override {
    CloseTables();
    AdsFixture::TearDown();
  }
  const std::string& Folder() const { return folder; }

  // An open table, named as the table; with a master, a detail of it by the field `key` of
  // both. It lives until CloseTables.
  TAdsTable* OpenTable(const char* name, TDataSet* master = nullptr, const char* key = nullptr) {
    opened_.push_back(AdsFixture::Table(name));
    TAdsTable* table = opened_.back().get();
    table->SetName(name);
    if (master) {
      sources_.push_back(std::make_unique<TDataSource>(nullptr));
      sources_.back()->SetDataSet(master);
      table->SetIndexFieldNames(key);
      table->SetMasterSource(sources_.back().get());
      table->SetMasterFields(key);
    }
    table->Open();
    return table;
  }
  void CloseTables() {
    opened_.clear();
    sources_.clear();
  }

  // A table of text fields `width` wide; with an index on `index` when it is not empty.
  void Table(const char* name, std::vector<std::string> fields, std::vector<std::vector<std::string>> rows,
             const std::string& index, int width = 6) {
    TableDefinition d;
    for (const auto& f : fields) d.AddField(f, ADS_STRING, width);
    if (!index.empty()) d.AddIndex(index, index);
    Create(name, d);
    ADSHANDLE raw = RawOpen(name);
    for (const auto& row : rows) {
      ASSERT_EQ(AdsAppendRecord(raw), AE_SUCCESS);
      for (size_t i = 0; i < row.size(); ++i) Text(raw, fields[i].c_str(), row[i]);
      ASSERT_EQ(AdsWriteRecord(raw), AE_SUCCESS);
    }
    AdsCloseTable(raw);
  }

 private:
  std::vector<std::unique_ptr<TAdsTable>> opened_;
  std::vector<std::unique_ptr<TDataSource>> sources_;
};
