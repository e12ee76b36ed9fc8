// A temporary table folder for the database layer's tests: tables are made and rows written
// with raw engine calls, so what the layer reads is checked against bytes worked out by hand.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "adsdb/AdsQuery.h"
#include "adsdb/AdsTable.h"
#include "platform/engine/Ace.h"
#include "platform/engine/TableDefinition.h"
#include "platform/engine/TestHook.h"
#include "platform/engine/tests/RecordImages.h"
#include "platform/runtime/StringList.h"

class AdsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/adsdb-test-XXXXXX";
    folder = mkdtemp(pattern);
    ASSERT_EQ(AdsConnect(folder.c_str(), &connection), AE_SUCCESS);
  }
  void TearDown() override {
    AdsTestClearFailures();
    AdsDisconnect(connection);
    std::filesystem::remove_all(folder);
  }

  void Create(const char* name, const TableDefinition& definition) {
    ASSERT_EQ(EngineCreateTable(connection, name, definition), AE_SUCCESS);
  }

  // Opens a raw engine cursor for writing fixture rows.
  ADSHANDLE RawOpen(const char* name) {
    ADSHANDLE table = 0;
    EXPECT_EQ(AdsOpenTable(connection, name, nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &table), AE_SUCCESS);
    return table;
  }

  static void Raw(ADSHANDLE table, const char* field, const std::string& bytes) {
    ASSERT_EQ(AdsSetFieldRaw(table, field, reinterpret_cast<const UNSIGNED8*>(bytes.data()),
                             static_cast<UNSIGNED32>(bytes.size())),
              AE_SUCCESS)
        << field;
  }

  static void Text(ADSHANDLE table, const char* field, const std::string& text) {
    ASSERT_EQ(AdsSetField(table, field, reinterpret_cast<const UNSIGNED8*>(text.data()),
                          static_cast<UNSIGNED32>(text.size())),
              AE_SUCCESS)
        << field;
  }

  std::unique_ptr<TAdsTable> Table(const char* name) {
    auto table = std::make_unique<TAdsTable>();
    table->SetName("AdsTable1");
    table->SetDatabaseName(folder);
    table->SetTableName(name);
    return table;
  }

  std::unique_ptr<TAdsQuery> MakeQuery(const String& sql) {
    auto query = std::make_unique<TAdsQuery>();
    query->SetName("AdsQuery1");
    query->SetDatabaseName(folder);
    query->SQL()->SetText(sql);
    return query;
  }

  static std::string Le32(std::int32_t v) { return detail::Le32(v); }
  static std::string LeDouble(double v) { return detail::LeDouble(v); }

  std::string folder;
  ADSHANDLE connection = 0;
};
