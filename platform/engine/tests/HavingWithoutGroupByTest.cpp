// HAVING without GROUP BY is standard SQL: the rows a query reads, even none, are one group, and
// the condition keeps that group's one row or drops it.
#include "platform/engine/tests/SqlTableFixture.h"

#include <string>
#include <vector>

namespace havingwithoutgroupby {

class HavingWithoutGroupBy : public OnBothBackends<SqlTableFixture> {
 protected:
  void SetUp() override {
    // A server refuses GROUP BY NULL, a constant, which groups every row in SQLite.
    if (GetParam() == Backend::Server && RunningTestIsOneOf({"TheRowsAreOneGroupEvenNone"}))
      GTEST_SKIP() << "GROUP BY NULL is no grouping a server takes.";
    SqlTableFixture::SetUp();
  }
  TableDefinition Fields() const override {
    TableDefinition d;
    d.AddField("Qty", ADS_INTEGER);
    return d;
  }

  // The values of the result's column N, in order; "error" when the statement fails.
  std::vector<std::string> Values(const std::string& sql, const std::vector<std::string>& params = {}) {
    ADSHANDLE s = 0, cursor = 0;
    EXPECT_EQ(AdsCreateSQLStatement(connection, &s), AE_SUCCESS);
    std::vector<std::string> values;
    UNSIGNED32 rc = AdsPrepareSQL(s, sql.c_str());
    for (std::size_t i = 0; rc == AE_SUCCESS && i < params.size(); ++i)
      rc = AdsSetString(s, ("p" + std::to_string(i + 1)).c_str(), params[i].c_str(),
                        static_cast<UNSIGNED32>(params[i].size()));
    if (rc == AE_SUCCESS) rc = AdsExecuteSQL(s, &cursor);
    if (rc != AE_SUCCESS) values.push_back("error " + LastErrorText());
    if (cursor) {
      for (AdsGotoTop(cursor); !Eof(cursor); AdsSkip(cursor, 1)) values.push_back(GetText(cursor, "N"));
      AdsCloseTable(cursor);
    }
    AdsCloseSQLStatement(s);
    return values;
  }
};

TEST_P(HavingWithoutGroupBy, TheRowsAreOneGroupEvenNone) {
  ASSERT_EQ(Exec("INSERT INTO T VALUES (1)"), AE_SUCCESS) << LastErrorText();
  ASSERT_EQ(Exec("INSERT INTO T VALUES (2)"), AE_SUCCESS) << LastErrorText();
  using Texts = std::vector<std::string>;
  struct Case {
    std::string sql;
    Texts params;
    Texts values;
  };
  const Case cases[] = {
      // Over no rows: Count = 0 holds, so its one row is there.
      {"SELECT COUNT(*) AS N FROM T t WHERE t.Qty > 5 HAVING ( COUNT(*) = 0 )", {}, {"0"}},
      {"SELECT COUNT(*) AS N FROM T t WHERE t.Qty > 5 HAVING ( COUNT(*) > 0 )", {}, {}},
      {"SELECT SUM(Qty) AS N FROM T WHERE Qty > 5 HAVING SUM(Qty) IS NULL", {}, {""}},
      {"SELECT SUM(Qty) AS N FROM T WHERE Qty > 5 HAVING SUM(Qty) > 0", {}, {}},
      // Over rows, ordered, with a parameter the condition's rows share.
      {"SELECT MAX(t.Qty) AS N FROM T t HAVING MAX(t.Qty) > 1 ORDER BY 1", {}, {"2"}},
      {"SELECT MAX(Qty) AS N FROM T WHERE Qty < :p1 HAVING MAX(Qty) >= 2", {"3"}, {"2"}},
      {"SELECT MAX(Qty) AS N FROM T WHERE Qty < :p1 HAVING MAX(Qty) >= 2", {"2"}, {}},
      // With GROUP BY as before: no group over no rows.
      {"SELECT COUNT(*) AS N FROM T WHERE Qty > 5 GROUP BY NULL HAVING COUNT(*) = 0", {}, {}},
      {"SELECT Qty AS N FROM T GROUP BY Qty HAVING COUNT(*) = 1 ORDER BY 1", {}, {"1", "2"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Values(c.sql, c.params), c.values) << c.sql;
}

TEST_P(HavingWithoutGroupBy, HoldsBesideALimitAClosingSemicolonAndAnAlias) {
  ASSERT_EQ(Exec("INSERT INTO T VALUES (1)"), AE_SUCCESS) << LastErrorText();
  ASSERT_EQ(Exec("INSERT INTO T VALUES (2)"), AE_SUCCESS) << LastErrorText();
  using Texts = std::vector<std::string>;
  struct Case {
    std::string sql;
    Texts values;
  };
  const Case cases[] = {
      {"SELECT COUNT(*) AS N FROM T HAVING COUNT(*) > 1 LIMIT 5", {"2"}},
      {"SELECT COUNT(*) AS N FROM T HAVING COUNT(*) > 2 LIMIT 5", {}},
      {"SELECT COUNT(*) AS N FROM T HAVING COUNT(*) > 1 LIMIT 0", {}},
      {"SELECT COUNT(*) AS N FROM T HAVING COUNT(*) > 1 ORDER BY 1 LIMIT 1 OFFSET 0", {"2"}},
      {"SELECT COUNT(*) AS N FROM T HAVING COUNT(*) > 1;", {"2"}},
      {"SELECT COUNT(*) AS N FROM T HAVING COUNT(*) > 2 ;", {}},
      {"SELECT COUNT(*) AS N FROM T HAVING COUNT(*) > 1 LIMIT 5;", {"2"}},
      // The condition names the item by its alias, plain, quoted or without AS.
      {"SELECT COUNT(*) AS N FROM T HAVING N > 1", {"2"}},
      {"SELECT COUNT(*) AS N FROM T HAVING N > 2", {}},
      {"SELECT COUNT(*) N FROM T HAVING \"N\" = 2 AND MIN(Qty) = 1", {"2"}},
      {"SELECT COUNT(*) AS N FROM T WHERE Qty > 5 HAVING N = 0 LIMIT 1;", {"0"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Values(c.sql), c.values) << c.sql;
}

INSTANTIATE_TEST_SUITE_P(Backends, HavingWithoutGroupBy, BothBackends(), BackendName);

}  // namespace havingwithoutgroupby
