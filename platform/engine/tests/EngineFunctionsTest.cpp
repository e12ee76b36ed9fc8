// The functions the engine registers inside SQLite, called with what they never get from the
// engine's own SQL: wrong counts and kinds of arguments, out-of-range values. Each answers an
// error naming itself or a defined value, never a crash or undefined behaviour.
#include "platform/engine/Ace.h"
#include "platform/engine/SqlFunctions.h"

#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>

namespace {

class EngineFunctions : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    ASSERT_EQ(RegisterEngineFunctions(db), SQLITE_OK);
  }
  void TearDown() override { sqlite3_close(db); }

  // The single value of a one-row query: a blob as hex bytes, anything else as text; or "error: message".
  std::string Value(const std::string& sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) return "prepare: " + std::string(sqlite3_errmsg(db));
    std::string out;
    if (sqlite3_step(s) != SQLITE_ROW) {
      out = "error: " + std::string(sqlite3_errmsg(db));
    } else if (sqlite3_column_type(s, 0) != SQLITE_BLOB) {
      const auto* text = sqlite3_column_text(s, 0);
      out = text ? reinterpret_cast<const char*>(text) : "NULL";
    } else {
      const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(s, 0));
      const int size = sqlite3_column_bytes(s, 0);
      static const char* hex = "0123456789ABCDEF";
      for (int i = 0; i < size; ++i) {
        out += hex[bytes[i] >> 4];
        out += hex[bytes[i] & 15];
      }
    }
    sqlite3_finalize(s);
    return out;
  }

  sqlite3* db = nullptr;
};

TEST_F(EngineFunctions, WrongArgumentsAreErrorsNamingTheFunction) {
  const std::pair<const char*, const char*> calls[] = {
      {"SELECT ads_fn()", "error: ads_fn"},
      {"SELECT ads_key()", "error: ads_key"},
      {"SELECT ads_fn('UPPER:')", "error: ads_fn"},
      {"SELECT ads_fn('IIF:L', 1)", "error: ads_fn"},
      {"SELECT ads_fn('NOSUCH:N', 1)", "error: ads_fn"},
      {"SELECT ads_fn(NULL, 1)", "error: ads_fn"},
      {"SELECT ads_fn(x'3A')", "error: ads_fn"},
      {"SELECT ads_key(7, 1)", "error: ads_key"},
      {"SELECT ads_key('A,4/4/0')", "error: ads_key"},
      {"SELECT ads_key('A,99/4/0', 1)", "error: ads_key"},
  };
  for (const auto& [sql, answer] : calls) {
    const std::string value = Value(sql);
    EXPECT_EQ(value.substr(0, std::string(answer).size()), answer) << sql << ": " << value;
  }
  // Right calls answer as before; an outsized width is no column's and is bounded.
  EXPECT_EQ(Value("SELECT ads_fn('UPPER:T', 'ab')"), "4142");
  EXPECT_EQ(Value("SELECT length(ads_text('x', 2000000000))"), "65535");
}

TEST_F(EngineFunctions, OutOfRangeKeyValuesGiveTheEmptyKey) {
  const std::string time = "'A," + std::to_string(ADS_TIME) + "/4/0'";
  const std::string raw = "'A," + std::to_string(ADS_RAW) + "/4/0'";
  const std::string emptyTime = Value("SELECT ads_key(" + time + ", NULL)");
  ASSERT_EQ(emptyTime.size(), 8u) << emptyTime;
  EXPECT_EQ(Value("SELECT ads_key(" + time + ", 1e300)"), emptyTime);
  EXPECT_EQ(Value("SELECT ads_key(" + time + ", -1e300)"), emptyTime);
  EXPECT_EQ(Value("SELECT ads_key(" + raw + ", x'')"), "00000000");
  EXPECT_EQ(Value("SELECT ads_key(" + raw + ", x'4142')"), "41420000");
}

}  // namespace

TEST_F(EngineFunctions, UpperAndUcaseFoldTheCodePagesLetters) {
  // Code-page bytes: "émile" is E9 6D 69 6C 65 and upper-cases to C9 4D 49 4C 45; "œ", "š", "ÿ"
  // (9C, 9A, FF) have capitals (8C, 8A, 9F); "ß" and "µ" (DF, B5) and "÷" (F7) have none.
  const std::pair<const char*, const char*> calls[] = {
      {"SELECT hex(UCASE(x'E96D696C65'))", "C94D494C45"},
      {"SELECT hex(UPPER(x'E96D696C65'))", "C94D494C45"},
      {"SELECT hex(UPPER(x'9C9AFFDFB5F7'))", "8C8A9FDFB5F7"},
      {"SELECT typeof(UPPER(x'41'))", "text"},
      {"SELECT UCASE('Smith')", "SMITH"},
      {"SELECT UPPER(NULL)", "NULL"},
      {"SELECT UCASE(x'E9') = UCASE(x'C9')", "1"},
  };
  for (const auto& [sql, answer] : calls) EXPECT_EQ(Value(sql), answer) << sql;
}
