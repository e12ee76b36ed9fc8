// A query's result column is named as the statement names it, an alias or a column under its
// own name, in a live cursor and in a result read whole (DISTINCT, grouped, joined) alike:
// letters of the code page, blanks and quotes stay. Only an expression without a name of its
// own is named after its text, as before. Names in brackets read as in double quotes.
#include "platform/engine/tests/SqlTableFixture.h"

#include <string>
#include <vector>

namespace resultnames {

// "Größe" in the code page the engine's names are in.
const std::string kSize = "Gr\xF6\xDF" "e";

class ResultColumnNames : public SqlTableFixture {
 protected:
  TableDefinition Fields() const override {
    TableDefinition d;
    d.AddField(kSize, ADS_STRING, 4).AddField("Qty", ADS_INTEGER);
    return d;
  }

  // The result's column names, joined by "|", and its first row's values.
  std::string Columns(const std::string& sql) {
    ADSHANDLE s = 0, cursor = 0;
    EXPECT_EQ(AdsCreateSQLStatement(connection, &s), AE_SUCCESS);
    EXPECT_EQ(AdsExecuteSQLDirect(s, sql.c_str(), &cursor), AE_SUCCESS) << LastErrorText();
    std::string names;
    if (cursor) {
      UNSIGNED16 fields = 0;
      AdsGetNumFields(cursor, &fields);
      for (UNSIGNED16 f = 1; f <= fields; ++f) {
        char name[200] = {};
        UNSIGNED16 len = sizeof name;
        AdsGetFieldName(cursor, f, name, &len);
        names += (f > 1 ? "|" : "") + std::string(name, len);
      }
      AdsCloseTable(cursor);
    }
    AdsCloseSQLStatement(s);
    return names;
  }
};

TEST_F(ResultColumnNames, TheStatementsNamesStayAndOnlyAnExpressionsTextIsMadeAName) {
  ASSERT_EQ(Exec("INSERT INTO T VALUES ('S', 1)"), AE_SUCCESS) << LastErrorText();
  ASSERT_EQ(Exec("INSERT INTO T VALUES ('M', 2)"), AE_SUCCESS) << LastErrorText();
  const std::string size = "\"" + kSize + "\"";
  struct Case {
    std::string sql;
    std::string names;
  };
  const Case cases[] = {
      {"SELECT " + size + ", Qty FROM T", kSize + "|Qty"},  // live
      {"SELECT DISTINCT " + size + " FROM T", kSize},
      {"SELECT DISTINCT * FROM T", kSize + "|Qty"},
      {"SELECT T." + size + ", SUM(Qty) AS \"Total Qty\" FROM T GROUP BY 1", kSize + "|Total Qty"},
      {"SELECT a." + size + ", b.Qty FROM T a, T b WHERE a.Qty = b.Qty", kSize + "|Qty"},
      {"SELECT DISTINCT Qty AS \"The \"\"Size\"\"\", Qty n FROM T", "The \"Size\"|n"},
      {"SELECT DISTINCT Qty AS [a\"b]]c] FROM T", "a\"b]c"},
      {"SELECT DISTINCT " + size + " AS [" + kSize + " 2] FROM T", kSize + " 2"},
      // An expression's text as before.
      {"SELECT SUM(Qty), COUNT(*) FROM T", "SUM___Qty__|COUNT______"},
      {"SELECT DISTINCT Qty + 1, 'x' FROM T", "Qty___1|_x_"},
  };
  for (const Case& c : cases) EXPECT_EQ(Columns(c.sql), c.names) << c.sql;
}

TEST_F(ResultColumnNames, ATakenNameGetsASuffixInALiveCursorAsInAResultReadWhole) {
  ASSERT_EQ(Exec("INSERT INTO T VALUES ('S', 1)"), AE_SUCCESS) << LastErrorText();
  struct Case {
    std::string sql;
    std::string names;
  };
  const Case cases[] = {
      {"SELECT Qty, Qty FROM T", "Qty|Qty_1"},  // live
      {"SELECT Qty, qty, T.Qty FROM T", "Qty|qty_1|Qty_2"},
      {"SELECT Qty, Qty AS Qty_1, Qty FROM T", "Qty|Qty_1|Qty_2"},
      {"SELECT DISTINCT Qty, Qty FROM T", "Qty|Qty_1"},
      {"SELECT Qty AS n, SUM(Qty) AS n FROM T GROUP BY 1", "n|n_1"},
      {"SELECT Qty, Qty AS Qty_1, Qty FROM T GROUP BY 1", "Qty|Qty_1|Qty_2"},
  };
  for (const Case& c : cases) EXPECT_EQ(Columns(c.sql), c.names) << c.sql;
}

TEST_F(ResultColumnNames, AnAliasLongerThanANameMayBeIsRefusedNotRenamed) {
  const std::string fits(128, 'a'), over(129, 'a');
  EXPECT_EQ(Columns("SELECT Qty AS " + fits + " FROM T"), fits);
  EXPECT_EQ(Columns("SELECT SUM(Qty) AS \"" + fits + "\" FROM T"), fits);
  for (const std::string& sql : {"SELECT Qty AS " + over + " FROM T", "SELECT SUM(Qty) AS \"" + over + "\" FROM T",
                                 "SELECT DISTINCT Qty " + over + " FROM T"}) {
    ADSHANDLE s = 0, cursor = 0;
    ASSERT_EQ(AdsCreateSQLStatement(connection, &s), AE_SUCCESS);
    EXPECT_EQ(AdsExecuteSQLDirect(s, sql.c_str(), &cursor), AE_SQL_ERROR) << sql;
    EXPECT_NE(LastErrorText().find("is longer than 128 characters"), std::string::npos) << LastErrorText();
    if (cursor) AdsCloseTable(cursor);
    AdsCloseSQLStatement(s);
  }
}

}  // namespace resultnames
