// SQL on a company on the program's private server, against the same company on a folder: the
// same statements give the same rows and types; changes keep record numbers, index keys and the
// change number as the folder keeps them; and text that could reach past the company, or tables
// whose names or shape the SQL path cannot take, are refused by name with nothing written.
#include "platform/engine/CompanyMove.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/tests/EngineFixture.h"
#include "platform/engine/tests/PrivateServer.h"
#include "platform/engine/tests/ServerStorage.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class ServerSql : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    TableDefinition d;
    d.AddField("CODE", ADS_STRING, 6)
        .AddField("NAME", ADS_STRING, 20)
        .AddField("AMOUNT", ADS_NUMERIC, 10, 2)
        .AddField("RATE", ADS_DOUBLE)
        .AddField("HIRED", ADS_DATE)
        .AddField("ACTIVE", ADS_LOGICAL)
        .AddField("QTY", ADS_INTEGER)
        .AddIndex("CODE", "CODE", true)
        .AddIndex("NAME", "NAME;CODE", false, false, true);
    ASSERT_EQ(EngineCreateTable(connection, "PAY", d), AE_SUCCESS) << LastErrorText();
    const char* rows[] = {"('A1', '\xC9mile', 10.50, 1.25, '2001-04-05', TRUE, 3)", "('B2', 'berta', 7.25, 2.5, NULL, FALSE, 5)",
                          "('C3', 'Carl', -3, 0, '1999-12-31', TRUE, NULL)"};
    for (const char* row : rows) ASSERT_EQ(Exec(connection, std::string("INSERT INTO PAY VALUES ") + row), AE_SUCCESS);
    // A deleted row: its number is never given again, on either side.
    ASSERT_EQ(Exec(connection, "INSERT INTO PAY (CODE) VALUES ('GONE')"), AE_SUCCESS);
    ASSERT_EQ(Exec(connection, "DELETE FROM PAY WHERE CODE = 'GONE'"), AE_SUCCESS);
    AdsDisconnect(connection);
    server = MoveToServer(folder);
    ASSERT_NE(server, 0u);
    ASSERT_EQ(AdsConnect(folder.c_str(), &connection), AE_SUCCESS);
    schema = "company_" + Answer("SELECT count(*) FROM pg_namespace WHERE nspname LIKE 'company_%'");
  }
  void TearDown() override {
    AdsDisconnect(server);
    EngineFixture::TearDown();
  }

  static UNSIGNED32 Exec(ADSHANDLE on, const std::string& sql, const std::vector<std::string>& params = {}) {
    ADSHANDLE s = 0, cursor = 0;
    EXPECT_EQ(AdsCreateSQLStatement(on, &s), AE_SUCCESS);
    UNSIGNED32 rc = AdsPrepareSQL(s, sql.c_str());
    for (std::size_t i = 0; rc == AE_SUCCESS && i < params.size(); ++i)
      rc = AdsSetString(s, static_cast<UNSIGNED32>(i + 1), params[i].c_str(), static_cast<UNSIGNED32>(params[i].size()));
    if (rc == AE_SUCCESS) rc = AdsExecuteSQL(s, &cursor);
    if (cursor) AdsCloseTable(cursor);
    AdsCloseSQLStatement(s);
    return rc;
  }

  // A query's result: each column's name and type, then each row's fields as text.
  static std::vector<std::string> Result(ADSHANDLE on, const std::string& sql) {
    ADSHANDLE s = 0, cursor = 0;
    EXPECT_EQ(AdsCreateSQLStatement(on, &s), AE_SUCCESS);
    std::vector<std::string> out;
    if (AdsExecuteSQLDirect(s, sql.c_str(), &cursor) != AE_SUCCESS) out.push_back("error " + LastErrorText());
    if (cursor) {
      UNSIGNED16 fields = 0;
      AdsGetNumFields(cursor, &fields);
      out.push_back(Columns(cursor));
      for (AdsGotoTop(cursor); !Eof(cursor); AdsSkip(cursor, 1)) {
        std::string row;
        for (UNSIGNED16 f = 1; f <= fields; ++f) {
          UNSIGNED8 buffer[256] = {};
          UNSIGNED32 len = sizeof buffer;
          AdsGetField(cursor, AdsFieldRef(f), buffer, &len, 0);
          row += std::string(reinterpret_cast<char*>(buffer), len) + "|";
        }
        out.push_back(row);
      }
      AdsCloseTable(cursor);
    }
    AdsCloseSQLStatement(s);
    return out;
  }

  std::string Answer(const std::string& sql) const { return ProgramServer().Answer("tests", sql); }
  // The table's rows as the server holds them, record numbers and index keys with them.
  std::string Stored(const std::string& in) const {
    return Answer("SELECT string_agg(concat_ws(',', ace_recno, code, name, amount, qty, encode(ace_key_1, 'hex'),"
                  " encode(ace_key_2, 'hex')), ';' ORDER BY ace_recno) FROM " + in + ".pay");
  }

  ADSHANDLE server = 0;
  std::string schema;
};

TEST_F(ServerSql, TheSameQueriesGiveTheSameRowsAndTypesOnBoth) {
  const char* queries[] = {
      "SELECT * FROM PAY",
      "SELECT CODE, NAME FROM PAY WHERE AMOUNT > :low ORDER BY NAME",
      "SELECT p.CODE, p.AMOUNT * 2 AS Twice, p.HIRED, p.ACTIVE FROM PAY p WHERE p.ACTIVE = TRUE ORDER BY 1",
      "SELECT COUNT(*) AS N, SUM(AMOUNT) AS Total, MIN(HIRED) AS First, MAX(NAME) AS Last, AVG(QTY) AS Mean FROM PAY",
      "SELECT ACTIVE, SUM(QTY) AS Q FROM PAY GROUP BY ACTIVE HAVING SUM(QTY) > 1 ORDER BY ACTIVE",
      ("SELECT UPPER(NAME) AS U, UCASE(NAME) AS V, IFNULL(QTY, -1) AS Q, INSTR(NAME, 'r') AS I, ROUND(RATE, 1) AS R"
       " FROM PAY ORDER BY CODE"),
      "SELECT a.CODE, b.CODE AS Other FROM PAY a, PAY b WHERE a.QTY < b.QTY ORDER BY 1, 2",
      "SELECT DISTINCT [ACTIVE] FROM \"PAY.ADT\" ORDER BY 1",
      "SELECT CODE FROM PAY WHERE NAME LIKE '%r%' OR CODE IN ('A1') ORDER BY CODE DESC",
      "SELECT SUM(QTY), COUNT(*) FROM PAY",
  };
  for (const char* sql : queries) {
    std::string text = sql;
    if (const std::size_t at = text.find(":low"); at != std::string::npos) text.replace(at, 4, "7.25");
    const std::vector<std::string> folderRows = Result(connection, text);
    EXPECT_EQ(Result(server, text), folderRows) << sql;
    EXPECT_GT(folderRows.size(), 1u) << sql;
  }
}

// INSERT, UPDATE and DELETE made the same on both: the server's rows, numbers and keys then equal
// those the folder's copy gets when it is moved, where the keys are the folder's own.
TEST_F(ServerSql, ChangesKeepRecordNumbersKeysAndTheChangeNumber) {
  const std::string before = Answer("SELECT changes FROM " + schema + ".ace_catalog");
  struct Change {
    std::string sql;
    std::vector<std::string> params;
  };
  const Change changes[] = {
      {"-- two new ones\nINSERT INTO PAY (CODE, NAME, AMOUNT, QTY) VALUES ('D4', 'dora', 1, 9), ('E5', 'eve', 2, 8)", {}},
      {"UPDATE PAY SET NAME = 'Zed', CODE = 'Z9' WHERE CODE = :c", {"B2"}},
      {"INSERT INTO PAY SELECT CODE || 'x', NAME, AMOUNT, RATE, HIRED, ACTIVE, QTY FROM PAY WHERE QTY > 7", {}},
      {"DELETE FROM PAY WHERE CODE = 'A1'", {}},
      {"UPDATE PAY SET QTY = QTY + 1", {}},
  };
  for (const Change& c : changes)
    for (ADSHANDLE on : {connection, server}) {
      ADSHANDLE s = 0;
      ASSERT_EQ(AdsCreateSQLStatement(on, &s), AE_SUCCESS);
      ASSERT_EQ(AdsPrepareSQL(s, c.sql.c_str()), AE_SUCCESS) << c.sql << LastErrorText();
      for (std::size_t i = 0; i < c.params.size(); ++i)
        ASSERT_EQ(AdsSetString(s, static_cast<UNSIGNED32>(i + 1), c.params[i].c_str(), 2), AE_SUCCESS);
      ADSHANDLE cursor = 0;
      ASSERT_EQ(AdsExecuteSQL(s, &cursor), AE_SUCCESS) << c.sql << "\n" << LastErrorText();
      AdsCloseSQLStatement(s);
    }
  EXPECT_EQ(Answer("SELECT changes FROM " + schema + ".ace_catalog"), std::to_string(std::stoi(before) + 5));
  // The folder, moved as it stands now, holds the same rows under the same numbers and keys.
  AdsDisconnect(connection);
  connection = 0;
  ADSHANDLE copy = MoveToServer(folder);
  ASSERT_NE(copy, 0u);
  AdsDisconnect(copy);
  const std::string copied = "company_" + Answer("SELECT count(*) FROM pg_namespace WHERE nspname LIKE 'company_%'");
  EXPECT_EQ(Stored(schema), Stored(copied));
  EXPECT_EQ(Answer("SELECT last_value FROM " + schema + ".pay_recno"), Answer("SELECT last_value FROM " + copied + ".pay_recno"));
  ASSERT_EQ(AdsConnect(folder.c_str(), &connection), AE_SUCCESS);
  // A duplicate of the unique code is refused whole, the table as it was.
  const std::string kept = Stored(schema);
  EXPECT_EQ(Exec(server, "UPDATE PAY SET CODE = 'Z9'"), AE_DUPLICATE_KEY);
  EXPECT_NE(LastErrorText().find("\"CODE\""), std::string::npos) << LastErrorText();
  EXPECT_EQ(Exec(server, "INSERT INTO PAY (CODE) VALUES ('Q1'), ('Q1')"), AE_DUPLICATE_KEY);
  EXPECT_EQ(Stored(schema), kept);
}

TEST_F(ServerSql, TextReachingPastTheCompanyIsRefusedByNameAndWritesNothing) {
  Answer("CREATE SCHEMA other; CREATE TABLE other.pay (code text); INSERT INTO other.pay VALUES ('secret')");
  const std::string state = Stored(schema) + Answer("SELECT count(*) FROM pg_class") + Answer("SELECT count(*) FROM other.pay");
  struct Case {
    std::string sql;
    std::string named;
  };
  const Case cases[] = {
      {"SELECT * FROM other.pay", "other.pay"},
      {"SELECT * FROM pg_catalog.pg_user", "pg_catalog.pg_user"},
      {"DELETE FROM other.pay", "other.pay"},
      {"INSERT INTO other.pay VALUES ('x')", "other.pay"},
      {"UPDATE other.pay SET code = 'x'", "other.pay"},
      {"SELECT * FROM PAY WHERE CODE IN (SELECT code FROM other.pay)", "second FROM"},
      {"SELECT CODE FROM PAY UNION SELECT usename FROM pg_user", "second FROM"},
      {"SELECT other.pay.code FROM PAY", "other.pay.code"},
      {"SELECT x.code FROM PAY", "x.code"},
      {"SELECT pg_catalog.upper(CODE) FROM PAY", "pg_catalog.upper"},
      {"SELECT pg_read_file('/etc/passwd') FROM PAY", "pg_read_file"},
      {"SELECT \"pg_sleep\"(5) FROM PAY", "pg_sleep"},
      {"SELECT set_config('search_path', 'other', false) FROM PAY", "set_config"},
      {"SELECT query_to_xml('SELECT * FROM other.pay', true, true, '') FROM PAY", "query_to_xml"},
      {"SET search_path = other", "SET"},
      {"SELECT * FROM PAY; DELETE FROM PAY", "second statement"},
      {"DELETE FROM PAY WHERE CODE = 'A1'; SELECT 1", "second statement"},
      {"SELECT $$x$$ FROM PAY", "\"$\""},
      {"SELECT CODE INTO stolen FROM PAY", "INTO"},
      {"SELECT * FROM ace_dictionaries", "ace_dictionaries"},
      {"SELECT * FROM ace_catalog", "ace_catalog"},
      {"TABLE other.pay", "TABLE"},
      {"CREATE TABLE other.made (x INTEGER)", "moving the company"},
      {"DROP TABLE PAY", "moving the company"},
  };
  for (const Case& c : cases) {
    EXPECT_NE(Exec(server, c.sql), AE_SUCCESS) << c.sql;
    EXPECT_NE(LastErrorText().find(c.named), std::string::npos) << c.sql << ": " << LastErrorText();
  }
  EXPECT_EQ(Stored(schema) + Answer("SELECT count(*) FROM pg_class") + Answer("SELECT count(*) FROM other.pay"), state);
  EXPECT_EQ(Result(server, "SELECT COUNT(*) AS N FROM PAY"), Result(connection, "SELECT COUNT(*) AS N FROM PAY"));
}

// Tables the SQL path cannot take as they stand on the server: a name needing quotes there, a
// column missing or of another type, a table gone. Each is refused naming the table and what.
TEST_F(ServerSql, TablesOfAnotherShapeOrNamesNeedingQuotesAreRefusedByName) {
  Answer("ALTER TABLE " + schema + ".pay DROP COLUMN qty");
  EXPECT_EQ(Exec(server, "SELECT * FROM PAY"), AE_TABLE_DAMAGED);
  EXPECT_NE(LastErrorText().find("\"qty\" is missing"), std::string::npos) << LastErrorText();
  const std::string kept = Answer("SELECT count(*) FROM pg_class");
  struct Case {
    std::string serverChange;
    UNSIGNED32 code;
    std::string named;
  };
  const Case cases[] = {
      {"UPDATE ace_catalog SET table_name = 'Pay Roll'", AE_SQL_ERROR, "\"Pay Roll\""},
      {"UPDATE ace_fields SET column_name = 'Gr\xC3\xB6\xC3\x9F" "e' WHERE name = 'NAME'", AE_SQL_ERROR, "would need quoting"},
      {"ALTER TABLE pay ALTER COLUMN name TYPE text", AE_TABLE_DAMAGED, "\"name\" is text, not character varying(20)"},
      {"ALTER TABLE pay RENAME TO gone", AE_TABLE_DAMAGED, "no such table"},
  };
  for (const Case& c : cases) {
    char pattern[] = "/tmp/engine-test-XXXXXX";
    const std::string other = mkdtemp(pattern);
    TableDefinition d;
    d.AddField("CODE", ADS_STRING, 6).AddField("NAME", ADS_STRING, 20);
    ADSHANDLE made = 0;
    ASSERT_EQ(AdsConnect(other.c_str(), &made), AE_SUCCESS);
    ASSERT_EQ(EngineCreateTable(made, "PAY", d), AE_SUCCESS);
    AdsDisconnect(made);
    ADSHANDLE on = MoveToServer(other);
    std::filesystem::remove_all(other);
    const std::string at = "company_" + Answer("SELECT count(*) FROM pg_namespace WHERE nspname LIKE 'company_%'");
    Answer("SET search_path = " + at + "; " + c.serverChange);
    EXPECT_EQ(Exec(on, "SELECT * FROM PAY"), c.code) << c.serverChange;
    EXPECT_NE(LastErrorText().find(c.named), std::string::npos) << c.serverChange << ": " << LastErrorText();
    EXPECT_EQ(Exec(on, "DELETE FROM PAY"), c.code) << c.serverChange;
    AdsDisconnect(on);
  }
}

}  // namespace
