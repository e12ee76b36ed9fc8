// The navigation queries are served by the key expression indexes on the linked SQLite: no table
// scans and no sorting, for steps both ways, with and without scopes.
#include "platform/engine/tests/EngineFixture.h"

#include "platform/engine/SqlFunctions.h"

#include <sqlcipher/sqlite3.h>

namespace {

// Joins the detail column of the plan rows, one per line, for text searches. Only the plan is
// produced, so the parameters in the SQL can stay unbound.
std::string Plan(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* s = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  std::string plan;
  while (sqlite3_step(s) == SQLITE_ROW) plan += std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 3))) + "\n";
  sqlite3_finalize(s);
  return plan;
}

}  // namespace

class QueryPlans : public EngineFixture {};

TEST_F(QueryPlans, NavigationQueriesUseTheKeyIndexWithoutSorting) {
  TableDefinition d;
  d.AddField("DEPT", ADS_STRING, 4).AddField("AMOUNT", ADS_NUMERIC, 10, 2).AddIndex("DEPT", "DEPT;AMOUNT");
  ASSERT_EQ(EngineCreateTable(connection, "PLAN", d), AE_SUCCESS);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((folder + "/PLAN.adt").c_str(), &db), SQLITE_OK);
  // The queries call ads_key, which a plain SQLite connection does not know; without this step
  // they would fail to prepare.
  ASSERT_EQ(RegisterEngineFunctions(db), SQLITE_OK);
  // SQLite uses an expression index only when the query repeats the indexed expression, so this
  // text has to agree with the one the engine put in the index.
  const std::string key = "ads_key('A,4/4/0,2/10/2', \"DEPT\", \"AMOUNT\")";
  // A half-open range: the top key is included, the bottom key is not.
  const std::string scope = " AND " + key + " >= :top AND " + key + " < :bottom";
  const std::string filter = " AND (ifnull(\"AMOUNT\",0) <> 0)";
  // Index entries with equal keys lie in recno order, so ordering by recno within one key, or by
  // key and then recno, needs no sort in either direction.
  const std::string indexed[] = {
      "SELECT recno FROM data WHERE " + key + " = :k AND recno > :r ORDER BY recno LIMIT :n",
      "SELECT recno FROM data WHERE " + key + " = :k AND recno < :r" + scope + " ORDER BY recno DESC LIMIT :n",
      "SELECT recno FROM data WHERE " + key + " > :k ORDER BY " + key + ", recno LIMIT :n",
      "SELECT recno FROM data WHERE " + key + " < :k" + scope + filter + " ORDER BY " + key + " DESC, recno DESC LIMIT :n",
      "SELECT count(*) FROM data WHERE 1" + scope,
  };
  for (const std::string& sql : indexed) {
    std::string plan = Plan(db, sql);
    // The bracket after the name shows a search bounded by the key; a scan of the whole index
    // prints no bracket.
    EXPECT_NE(plan.find("USING INDEX ix_1 (<expr>"), std::string::npos) << sql << "\n" << plan;
    EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << sql << "\n" << plan;
  }
  std::string physical = Plan(db, "SELECT recno FROM data WHERE recno > :r" + filter + " ORDER BY recno LIMIT :n");
  EXPECT_NE(physical.find("INTEGER PRIMARY KEY"), std::string::npos) << physical;
  EXPECT_EQ(physical.find("TEMP B-TREE"), std::string::npos) << physical;
  sqlite3_close(db);
}
