// One table "T" of the test's own fields and an SQL statement on its connection, the company in a
// folder or, for a suite run on both backends (OnBothBackends<SqlTableFixture>), on a schema of
// the program's private server.
#pragma once

#include "platform/engine/tests/EngineFixture.h"
#include "platform/engine/tests/ServerStorage.h"

#include <string>

class SqlTableFixture : public EngineFixture {
 protected:
  virtual TableDefinition Fields() const = 0;

  void SetUp() override {
    EngineFixture::SetUp();
    ASSERT_EQ(EngineCreateTable(connection, "T", Fields()), AE_SUCCESS) << LastErrorText();
    ASSERT_EQ(AdsCreateSQLStatement(connection, &statement), AE_SUCCESS);
  }
  void TearDown() override {
    AdsCloseSQLStatement(statement);
    EngineFixture::TearDown();
  }

  UNSIGNED32 Exec(const std::string& sql) {
    ADSHANDLE cursor = 0;
    UNSIGNED32 rc = AdsExecuteSQLDirect(statement, sql.c_str(), &cursor);
    if (cursor) AdsCloseTable(cursor);
    return rc;
  }

  ADSHANDLE statement = 0;
};
