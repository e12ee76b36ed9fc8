// Byte values of a raw and a binary field written by a hex literal, a bound parameter and the table
// calls, read back through a static query, a live query and the table: the raw field holds the
// value padded with zero bytes to its length, the binary field the value itself. Text given for
// them is taken in the caller's code page.
#include "platform/engine/tests/SqlTableFixture.h"

#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace std::string_literals;

struct ByteCase {
  const char* hex;    // the literal's digits
  std::string bytes;  // the same value
  std::string field;  // what RAW(4) holds, by hand
};

const std::vector<ByteCase>& Cases() {
  static const std::vector<ByteCase> cases = {
      {"", ""s, "\0\0\0\0"s},
      {"00", "\0"s, "\0\0\0\0"s},
      {"010002", "\x01\0\x02"s, "\x01\0\x02\0"s},
      {"FFff", "\xFF\xFF"s, "\xFF\xFF\0\0"s},
      {"00FF00FF", "\0\xFF\0\xFF"s, "\0\xFF\0\xFF"s},
      {"DEADBEEF", "\xDE\xAD\xBE\xEF"s, "\xDE\xAD\xBE\xEF"s},
  };
  return cases;
}

// Row ids: 100 + case for literals, 200 + case for parameters, 300 + case for the table calls.
class RawBytesSql : public SqlTableFixture {
 protected:
  TableDefinition Fields() const override {
    TableDefinition d;
    d.AddField("ID", ADS_INTEGER).AddField("B", ADS_RAW, 4).AddField("BIN", ADS_BINARY).AddField("S", ADS_STRING, 4);
    return d;
  }

  ADSHANDLE Query(const char* sql, UNSIGNED16 readOnly) {
    ADSHANDLE s = 0, cursor = 0;
    EXPECT_EQ(AdsCreateSQLStatement(connection, &s), AE_SUCCESS);
    AdsStmtSetTableReadOnly(s, readOnly);
    EXPECT_EQ(AdsExecuteSQLDirect(s, sql, &cursor), AE_SUCCESS) << sql << "\n" << LastErrorText();
    AdsCloseSQLStatement(s);
    return cursor;
  }

  static std::string Bytes(ADSHANDLE cursor, const char* field) {
    UNSIGNED8 bytes[16] = {};
    UNSIGNED32 len = sizeof bytes;
    EXPECT_EQ(AdsGetField(cursor, field, bytes, &len, 0), AE_SUCCESS) << LastErrorText();
    return std::string(reinterpret_cast<char*>(bytes), len);
  }

  // Every row as its id, the raw field's bytes and the binary field's bytes.
  static std::vector<std::tuple<int, std::string, std::string>> Read(ADSHANDLE cursor) {
    std::vector<std::tuple<int, std::string, std::string>> rows;
    EXPECT_EQ(AdsGotoTop(cursor), AE_SUCCESS) << LastErrorText();
    while (!Eof(cursor)) {
      rows.emplace_back(std::stoi(GetText(cursor, "ID")), Bytes(cursor, "B"), Bytes(cursor, "BIN"));
      EXPECT_EQ(AdsSkip(cursor, 1), AE_SUCCESS);
    }
    return rows;
  }
};

TEST_F(RawBytesSql, EveryWayInReadsBackTheSameBytesEveryWayOut) {
  const auto& cases = Cases();
  for (std::size_t c = 0; c < cases.size(); ++c)
    ASSERT_EQ(Exec("INSERT INTO T (ID, B, BIN) VALUES(" + std::to_string(100 + c) + ", X'" + cases[c].hex + "', X'" + cases[c].hex + "')"),
              AE_SUCCESS)
        << cases[c].hex << " " << LastErrorText();
  ADSHANDLE insert = 0;
  ASSERT_EQ(AdsCreateSQLStatement(connection, &insert), AE_SUCCESS);
  for (std::size_t c = 0; c < cases.size(); ++c) {
    const std::string sql = "INSERT INTO T (ID, B, BIN) VALUES(" + std::to_string(200 + c) + ", :B, :B)";
    const std::string& b = cases[c].bytes;
    ASSERT_EQ(AdsPrepareSQL(insert, sql.c_str()), AE_SUCCESS) << LastErrorText();
    ASSERT_EQ(AdsSetBinary(insert, "B", ADS_BINARY, static_cast<UNSIGNED32>(b.size()), 0,
                           reinterpret_cast<const UNSIGNED8*>(b.data()), static_cast<UNSIGNED32>(b.size())),
              AE_SUCCESS)
        << LastErrorText();
    ADSHANDLE none = 0;
    ASSERT_EQ(AdsExecuteSQL(insert, &none), AE_SUCCESS) << c << " " << cases[c].hex << " " << LastErrorText();
  }
  AdsCloseSQLStatement(insert);
  ADSHANDLE table = Open("T");
  for (std::size_t c = 0; c < cases.size(); ++c) {
    const std::string& b = cases[c].bytes;
    ASSERT_EQ(AdsAppendRecord(table), AE_SUCCESS);
    SetText(table, "ID", std::to_string(300 + c));
    ASSERT_EQ(AdsSetFieldRaw(table, "B", reinterpret_cast<const UNSIGNED8*>(b.data()), static_cast<UNSIGNED32>(b.size())),
              AE_SUCCESS)
        << LastErrorText();
    ASSERT_EQ(AdsSetBinary(table, "BIN", ADS_BINARY, static_cast<UNSIGNED32>(b.size()), 0,
                           reinterpret_cast<const UNSIGNED8*>(b.data()), static_cast<UNSIGNED32>(b.size())),
              AE_SUCCESS)
        << LastErrorText();
    ASSERT_EQ(AdsWriteRecord(table), AE_SUCCESS) << LastErrorText();
  }

  std::vector<std::tuple<int, std::string, std::string>> expected;
  for (int way = 100; way <= 300; way += 100)
    for (std::size_t c = 0; c < cases.size(); ++c)
      expected.emplace_back(way + static_cast<int>(c), cases[c].field, cases[c].bytes);
  struct Reader {
    const char* name;
    ADSHANDLE cursor;
  };
  for (const Reader& r : {Reader{"static", Query("SELECT * FROM T ORDER BY ID", 1)},
                          Reader{"static, listed", Query("SELECT ID, B, BIN FROM T WHERE ID > 0", 1)},
                          Reader{"live", Query("SELECT * FROM T", 2)}, Reader{"table", table}}) {
    EXPECT_EQ(Read(r.cursor), expected) << r.name;
    if (r.cursor != table) AdsCloseTable(r.cursor);
  }
  AdsCloseTable(table);
}

// Text comes in the caller's code page: a byte above 0x7F stays that byte, in a raw, a binary and a
// character field alike, whichever way the text came in.
TEST_F(RawBytesSql, TextGivenForByteFieldsIsItsOwnBytes) {
  const std::string text = "\xFFt\xE9";  // three characters of code page 1252
  ASSERT_EQ(Exec("INSERT INTO T (ID, B, BIN, S) VALUES(1, '" + text + "', '" + text + "', '" + text + "')"), AE_SUCCESS)
      << LastErrorText();
  ADSHANDLE insert = 0;
  ASSERT_EQ(AdsCreateSQLStatement(connection, &insert), AE_SUCCESS);
  ASSERT_EQ(AdsPrepareSQL(insert, "INSERT INTO T (ID, B, BIN, S) VALUES(2, :T, :T, :T)"), AE_SUCCESS) << LastErrorText();
  ASSERT_EQ(AdsSetString(insert, "T", text.c_str(), static_cast<UNSIGNED32>(text.size())), AE_SUCCESS);
  ADSHANDLE none = 0;
  ASSERT_EQ(AdsExecuteSQL(insert, &none), AE_SUCCESS) << LastErrorText();
  AdsCloseSQLStatement(insert);
  ADSHANDLE table = Open("T");
  ASSERT_EQ(AdsAppendRecord(table), AE_SUCCESS);
  for (const char* field : {"ID", "B", "BIN", "S"}) SetText(table, field, field[0] == 'I' ? "3" : text);
  ASSERT_EQ(AdsWriteRecord(table), AE_SUCCESS) << LastErrorText();

  auto read = [](ADSHANDLE cursor) {
    std::vector<std::string> rows;
    EXPECT_EQ(AdsGotoTop(cursor), AE_SUCCESS);
    while (!Eof(cursor)) {
      rows.push_back(GetText(cursor, "ID") + "|" + Bytes(cursor, "B") + "|" + Bytes(cursor, "BIN") + "|" + GetText(cursor, "S"));
      AdsSkip(cursor, 1);
    }
    return rows;
  };
  const std::string row = "|\xFFt\xE9\0"s + "|\xFFt\xE9|\xFFt\xE9 ";
  const std::vector<std::string> expected = {"1" + row, "2" + row, "3" + row};
  EXPECT_EQ(read(table), expected);
  // A literal in a condition finds the stored text, in a static result and a live cursor.
  const std::string where = "SELECT * FROM T WHERE S = '" + text + "' ORDER BY ID";
  for (UNSIGNED16 readOnly : {1, 2}) {
    ADSHANDLE result = Query(where.c_str(), readOnly);
    EXPECT_EQ(read(result), expected) << readOnly;
    AdsCloseTable(result);
  }
  AdsCloseTable(table);
}

TEST_F(RawBytesSql, ValuesTheFieldCannotHoldAreRefused) {
  struct Case {
    const char* sql;
    UNSIGNED32 code;
  };
  for (const Case& c : {Case{"INSERT INTO T (ID, B) VALUES(1, X'0102030405')", AE_COLUMN_VALUE},
                        Case{"INSERT INTO T (ID, B) VALUES(1, X'ABC')", AE_SQL_ERROR},
                        Case{"INSERT INTO T (ID, B) VALUES(1, X'0G')", AE_SQL_ERROR},
                        Case{"INSERT INTO T (ID, B) VALUES(1, X'01", AE_SQL_ERROR}})
    EXPECT_EQ(Exec(c.sql), c.code) << c.sql;
  EXPECT_NE(LastErrorText().find("byte literal"), std::string::npos) << LastErrorText();
  ADSHANDLE table = Open("T");
  UNSIGNED32 count = 1;
  AdsGetRecordCount(table, ADS_IGNOREFILTERS, &count);
  EXPECT_EQ(count, 0u);
  AdsCloseTable(table);
}

}  // namespace
