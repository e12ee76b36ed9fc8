// A temporary table folder for the database layer's tests: tables are made and rows written
// with raw engine calls, so what the layer reads is checked against bytes worked out by hand. A
// suite run on both backends (OnBothBackends<…>) runs a second time on a server company, its
// datasets bound to a connection component of the company named by `place`.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "adsdb/AdsConnection.h"
#include "adsdb/AdsQuery.h"
#include "adsdb/AdsTable.h"
#include "platform/engine/Ace.h"
#include "platform/engine/TableDefinition.h"
#include "platform/engine/TestHook.h"
#include "platform/engine/tests/EngineFixture.h"
#include "platform/engine/tests/RecordImages.h"
#include "platform/runtime/StringList.h"

class AdsFixture : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    if (serverAddress.empty()) return;
    // A dataset naming the address would keep a connection of its own for the program's run.
    company = std::make_unique<TAdsConnection>(nullptr);
    company->SetName("ServerCompany");
    company->SetAdsServerTypes(TAdsServerTypes{stADS_REMOTE});
    company->SetConnectPath(place);
    place = company->Name();
  }
  void TearDown() override {
    AdsTestClearFailures();
    company.reset();
    EngineFixture::TearDown();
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
    table->SetDatabaseName(place);
    table->SetTableName(name);
    return table;
  }

  std::unique_ptr<TAdsQuery> MakeQuery(const String& sql) {
    auto query = std::make_unique<TAdsQuery>();
    query->SetName("AdsQuery1");
    query->SetDatabaseName(place);
    query->SQL()->SetText(sql);
    return query;
  }

  static std::string Le32(std::int32_t v) { return detail::Le32(v); }
  static std::string LeDouble(double v) { return detail::LeDouble(v); }

  std::unique_ptr<TAdsConnection> company;  // on a server company
};
