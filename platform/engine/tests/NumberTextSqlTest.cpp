// Numbers given to numeric fields by SQL as text (a quoted literal or a parameter set by text) are
// stored as numbers of the field's kind; text that is no such number is refused and writes nothing.
#include "platform/engine/tests/SqlTableFixture.h"

#include <string>
#include <vector>

namespace {

class NumberTextSql : public SqlTableFixture {
 protected:
  TableDefinition Fields() const override {
    TableDefinition d;
    d.AddField("ID", ADS_INTEGER)
        .AddField("I", ADS_INTEGER)
        .AddField("S", ADS_SHORTINT)
        .AddField("N", ADS_NUMERIC, 8, 2)
        .AddField("D", ADS_DOUBLE)
        .AddField("B", ADS_RAW, 4);
    return d;
  }

  // Runs the statement with every parameter set by text.
  UNSIGNED32 ExecWith(const std::string& sql, const std::vector<std::pair<const char*, std::string>>& params) {
    if (UNSIGNED32 rc = AdsPrepareSQL(statement, sql.c_str())) return rc;
    for (const auto& [name, text] : params)
      EXPECT_EQ(AdsSetString(statement, name, text.c_str(), static_cast<UNSIGNED32>(text.size())), AE_SUCCESS);
    ADSHANDLE cursor = 0;
    UNSIGNED32 rc = AdsExecuteSQL(statement, &cursor);
    if (cursor) AdsCloseTable(cursor);
    return rc;
  }

  // Every row as "ID I S N D", in the form the fields give their values as text.
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    ADSHANDLE table = Open("T");
    EXPECT_EQ(AdsGotoTop(table), AE_SUCCESS);
    while (!Eof(table)) {
      std::string row;
      for (const char* f : {"ID", "I", "S", "N", "D"}) row += (row.empty() ? "" : "|") + GetText(table, f);
      rows.push_back(row);
      AdsSkip(table, 1);
    }
    AdsCloseTable(table);
    return rows;
  }

  // Each field's type as SQL sees it, to prove the stored value is a number and not text.
  std::string StoredTypes(int id) {
    ADSHANDLE s = 0, cursor = 0;
    EXPECT_EQ(AdsCreateSQLStatement(connection, &s), AE_SUCCESS);
    std::string sql = "SELECT typeof(I) || typeof(S) || typeof(N) || typeof(D) AS K FROM T WHERE ID = " + std::to_string(id);
    EXPECT_EQ(AdsExecuteSQLDirect(s, sql.c_str(), &cursor), AE_SUCCESS) << LastErrorText();
    std::string kinds = GetText(cursor, "K");
    AdsCloseTable(cursor);
    AdsCloseSQLStatement(s);
    return kinds;
  }
};

TEST_F(NumberTextSql, TextThatIsANumberIsStoredAsThatNumber) {
  ASSERT_EQ(Exec("INSERT INTO T (ID, I, S, N, D) VALUES(1, '200', '-12', '3.5', '2.25')"), AE_SUCCESS) << LastErrorText();
  ASSERT_EQ(ExecWith("INSERT INTO T (ID, I, S, N, D) VALUES(:ID, :I, :S, :N, :D)",
                     {{"ID", "2"}, {"I", "300"}, {"S", "7"}, {"N", "-41.25"}, {"D", "1e3"}}),
            AE_SUCCESS)
      << LastErrorText();
  ASSERT_EQ(Exec("INSERT INTO T (ID, I, S, N, D) VALUES(3, 0, 0, 0, 0)"), AE_SUCCESS) << LastErrorText();
  ASSERT_EQ(Exec("UPDATE T SET I = ' 400 ', S = '32767', N = '12345.67', D = '-0.5' WHERE ID = 3"), AE_SUCCESS)
      << LastErrorText();
  ASSERT_EQ(ExecWith("UPDATE T SET I = :I, S = :S, N = :N, D = :D WHERE ID = :ID",
                     {{"ID", "1"}, {"I", "-2147483647"}, {"S", "-32767"}, {"N", "7"}, {"D", "12"}}),
            AE_SUCCESS)
      << LastErrorText();
  // Rows a query gives, in the order of the table's fields or of a column list.
  ASSERT_EQ(Exec("INSERT INTO T SELECT ID + 10, '11', '12', '1.25', '-2', NULL FROM T WHERE ID = 1"), AE_SUCCESS)
      << LastErrorText();
  ASSERT_EQ(Exec("INSERT INTO T (D, ID, S) SELECT '4.5', '12', S FROM T WHERE ID = 2 UNION ALL SELECT 0, 13, '-5'"),
            AE_SUCCESS)
      << LastErrorText();
  EXPECT_EQ(Exec("INSERT INTO T (ID, S) SELECT 14, 'x'"), AE_COLUMN_VALUE);
  const std::vector<std::string> expected = {"1|-2147483647|-32767|    7.00|12.000000",
                                             "2|300|7|  -41.25|1000.000000",
                                             "3|400|32767|12345.67|-0.500000",
                                             "11|11|12|    1.25|-2.000000",
                                             "12||7||4.500000",
                                             "13||-5||0.000000"};
  EXPECT_EQ(Rows(), expected);
  // A whole number for a numeric field is stored whole, as the column itself would store it.
  EXPECT_EQ(StoredTypes(1), "integerintegerintegerreal");
  EXPECT_EQ(StoredTypes(2), "integerintegerrealreal");
  EXPECT_EQ(StoredTypes(3), "integerintegerrealreal");
}

TEST_F(NumberTextSql, TextThatIsNoNumberOfTheFieldIsRefused) {
  ASSERT_EQ(Exec("INSERT INTO T (ID, I, S, N, D) VALUES(1, 1, 1, 1, 1)"), AE_SUCCESS) << LastErrorText();
  struct Case {
    const char* field;
    const char* text;
  };
  for (const Case& c : {Case{"I", "abc"}, Case{"I", "2.5"}, Case{"I", "2147483648"}, Case{"I", ""}, Case{"S", "32768"},
                        Case{"S", "1x"}, Case{"N", "1000000"}, Case{"N", "-99999"},
                        Case{"N", "99999.999"}, Case{"N", "ten"}, Case{"D", "1,5"}}) {
    const std::string field = c.field, text = c.text;
    EXPECT_EQ(Exec("INSERT INTO T (ID, " + field + ") VALUES(2, '" + text + "')"), AE_COLUMN_VALUE) << field << " " << text;
    EXPECT_NE(LastErrorText().find("does not fit"), std::string::npos) << LastErrorText();
    EXPECT_EQ(ExecWith("INSERT INTO T (ID, " + field + ") VALUES(3, :V)", {{"V", text}}), AE_COLUMN_VALUE)
        << field << " " << text;
    EXPECT_EQ(ExecWith("UPDATE T SET " + field + " = :V", {{"V", text}}), AE_COLUMN_VALUE) << field << " " << text;
  }
  // A number, not only a text, must fit the numeric field's width with its sign and decimals.
  EXPECT_EQ(Exec("UPDATE T SET N = -99999"), AE_COLUMN_VALUE);
  // The conversion is the engine's own, not the user's.
  EXPECT_EQ(Exec("UPDATE T SET I = ads_stored('1', 'i', 'I')"), AE_SQL_ERROR);
  EXPECT_EQ(Rows(), std::vector<std::string>{"1|1|1|    1.00|1.000000"});
}

// Inside a transaction the change runs on another handle of the table; it converts and refuses alike.
TEST_F(NumberTextSql, InsideATransactionToo) {
  ASSERT_EQ(AdsBeginTransaction(connection), AE_SUCCESS) << LastErrorText();
  EXPECT_EQ(Exec("INSERT INTO T VALUES(1, '5', '6', '7.5', '8', NULL), (2, '9', 1, 1, 1, NULL)"), AE_SUCCESS)
      << LastErrorText();
  EXPECT_EQ(Exec("INSERT INTO T (T.ID, T.N, T.I) VALUES(3, '-1.5', '4')"), AE_SUCCESS)
      << LastErrorText();
  EXPECT_EQ(Exec("UPDATE T SET T.S = 'x' WHERE ID = 2"), AE_COLUMN_VALUE);
  EXPECT_EQ(Exec("UPDATE T SET B = 1 WHERE ID = 2"), AE_COLUMN_VALUE);
  ASSERT_EQ(AdsCommitTransaction(connection), AE_SUCCESS) << LastErrorText();
  const std::vector<std::string> expected = {"1|5|6|    7.50|8.000000", "2|9|1|    1.00|1.000000",
                                             "3|4||   -1.50|"};
  EXPECT_EQ(Rows(), expected);
}

TEST_F(NumberTextSql, ALogicalFieldTakesItsNumbersAsText) {
  TableDefinition d;
  d.AddField("ID", ADS_INTEGER).AddField("L", ADS_LOGICAL);
  ASSERT_EQ(EngineCreateTable(connection, "FLAGS", d), AE_SUCCESS) << LastErrorText();
  ASSERT_EQ(Exec("INSERT INTO FLAGS VALUES('1', '1'), (2, '0')"), AE_SUCCESS) << LastErrorText();
  EXPECT_EQ(ExecWith("INSERT INTO FLAGS VALUES(3, :L)", {{"L", "2"}}), AE_COLUMN_VALUE);
  ADSHANDLE table = Open("FLAGS");
  std::string flags;
  for (AdsGotoTop(table); !Eof(table); AdsSkip(table, 1)) flags += GetText(table, "L");
  AdsCloseTable(table);
  EXPECT_EQ(flags, "TF");
}

TEST_F(NumberTextSql, NumbersForARawFieldAreRefused) {
  EXPECT_EQ(Exec("INSERT INTO T (ID, B) VALUES(1, 5)"), AE_COLUMN_VALUE);
  EXPECT_EQ(Exec("INSERT INTO T (ID, B) VALUES(1, 2.5)"), AE_COLUMN_VALUE);
  EXPECT_EQ(Rows(), std::vector<std::string>{});
}

}  // namespace
