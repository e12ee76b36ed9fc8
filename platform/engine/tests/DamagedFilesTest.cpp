// Damaged table files: a table file or rows file cut to half or overwritten in the middle, and an
// index gone from the file, are reported as a damaged table naming the file, whether the damage is
// met when the table opens or while it is read; nothing else in the folder changes.
#include "platform/engine/tests/EngineFixture.h"

#include <sqlcipher/sqlite3.h>

#include <fstream>
#include <iterator>
#include <map>
#include <random>

namespace {

constexpr const char* kDamagedTablePassword = "PW";

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void CutToHalf(const std::string& path) { std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2); }

void ScribbleInTheMiddle(const std::string& path) {
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(static_cast<std::streamoff>(std::filesystem::file_size(path) / 2));
  std::mt19937 random(7);
  for (int i = 0; i < 4096; ++i) file.put(static_cast<char>(random()));
}

// Overwrites the first page of a table or index inside an SQLite file (its root page).
void OverwriteTopPageOf(const std::string& path, const char* object) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  auto number = [&](const std::string& sql) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr);
    const auto value = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : 0;
    sqlite3_finalize(s);
    return value;
  };
  const auto root = number("SELECT rootpage FROM sqlite_master WHERE name = '" + std::string(object) + "'");
  const auto pageSize = number("PRAGMA page_size");
  sqlite3_close(db);
  ASSERT_GT(root, 0);
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(static_cast<std::streamoff>((root - 1) * pageSize));
  for (auto i = pageSize; i > 0; --i) file.put('\xA5');
}

// What a user of the table meets first: opening, the password, then a walk in every order.
// Answers the code and text of the first failure, or 0.
std::pair<UNSIGNED32, std::string> FirstFailure(ADSHANDLE connection, const char* name, bool encrypted) {
  auto failure = [] {
    UNSIGNED32 code = 0;
    char text[600] = {};
    UNSIGNED16 len = sizeof text;
    AdsGetLastError(&code, text, &len);
    return std::make_pair(code, std::string(text));
  };
  ADSHANDLE table = 0;
  if (AdsOpenTable(connection, name, nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &table) != AE_SUCCESS) return failure();
  std::pair<UNSIGNED32, std::string> result{AE_SUCCESS, ""};
  auto walk = [&](ADSHANDLE order) {
    if (AdsGotoTop(order) != AE_SUCCESS) return false;
    for (UNSIGNED16 eof = 0; AdsAtEOF(order, &eof) == AE_SUCCESS && !eof;)
      if (AdsSkip(order, 1) != AE_SUCCESS) return false;
    return true;
  };
  // The indexes by name, as the database layer asks for the one it orders by.
  ADSHANDLE byNumber = 0, byName = 0;
  if ((encrypted && AdsEnableEncryption(table, kDamagedTablePassword) != AE_SUCCESS) ||
      AdsGetIndexHandle(table, "EMP_NO", &byNumber) != AE_SUCCESS ||
      AdsGetIndexHandle(table, "NAME", &byName) != AE_SUCCESS || !walk(table) || !walk(byNumber) || !walk(byName))
    result = failure();
  AdsCloseTable(table);
  return result;
}

class DamagedFiles : public EngineFixture {
 protected:
  // EMP with two indexes and `rows` rows, encrypted when asked.
  void Make(const std::string& name, int rows, bool encrypted) {
    TableDefinition d;
    d.AddField("EMP_NO", ADS_STRING, 8).AddField("NAME", ADS_STRING, 40).AddField("SALARY", ADS_NUMERIC, 10, 2);
    d.AddIndex("EMP_NO", "EMP_NO", true).AddIndex("NAME", "NAME", false).SetDefaultIndex("EMP_NO");
    ASSERT_EQ(EngineCreateTable(connection, name.c_str(), d), AE_SUCCESS) << LastErrorText();
    ADSHANDLE t = Open(name, ADS_EXCLUSIVE);
    ASSERT_EQ(AdsBeginTransaction(connection), AE_SUCCESS);
    for (int i = 0; i < rows; ++i) {
      ASSERT_EQ(AdsAppendRecord(t), AE_SUCCESS);
      SetText(t, "EMP_NO", "E" + std::to_string(i));
      SetText(t, "NAME", "Employee " + std::to_string(i * 7919 % 3001));
      SetText(t, "SALARY", std::to_string(i));
      ASSERT_EQ(AdsWriteRecord(t), AE_SUCCESS) << LastErrorText();
    }
    ASSERT_EQ(AdsCommitTransaction(connection), AE_SUCCESS);
    if (encrypted) {
      ASSERT_EQ(AdsEnableEncryption(t, kDamagedTablePassword), AE_SUCCESS) << LastErrorText();
      ASSERT_EQ(AdsEncryptTable(t), AE_SUCCESS) << LastErrorText();
    }
    ASSERT_EQ(AdsCloseTable(t), AE_SUCCESS);
  }

  // A join of the table with a sound one, read to its end.
  std::pair<UNSIGNED32, std::string> QueryFailure(const std::string& table) {
    if (!soundMade_) {
      Make("SOUND", 10, false);
      soundMade_ = true;
    }
    ADSHANDLE statement = 0, cursor = 0;
    EXPECT_EQ(AdsCreateSQLStatement(connection, &statement), AE_SUCCESS);
    AdsStmtSetTablePassword(statement, table.c_str(), kDamagedTablePassword);
    const std::string sql = "SELECT d.EMP_NO, d.NAME, s.NAME FROM " + table +
                            " d, SOUND s WHERE d.SALARY >= s.SALARY ORDER BY d.NAME";
    std::pair<UNSIGNED32, std::string> result{AE_SUCCESS, ""};
    if (AdsExecuteSQLDirect(statement, sql.c_str(), &cursor) != AE_SUCCESS) {
      result.first = LastErrorCode();
      result.second = LastErrorText().substr(std::to_string(result.first).size() + 1);
    }
    if (cursor) AdsCloseTable(cursor);
    AdsCloseSQLStatement(statement);
    return result;
  }
  bool soundMade_ = false;

  // Every file of the folder but the engine's lock file (its counters are shared memory) and `but`.
  std::map<std::string, std::string> Files(const std::string& but) const {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      if (name != ".ads.lock" && entry.path().string() != but) files[name] = ReadAll(entry.path().string());
    }
    return files;
  }
};

TEST_F(DamagedFiles, AreNamedAndReportedAsDamagedAndNothingElseChanges) {
  struct Case {
    const char* table;
    bool encrypted;
    bool rowsFile;  // the damage is in the encrypted rows file, not the table file
    void (*damage)(const std::string&);
  };
  const Case cases[] = {
      {"PLAINCUT", false, false, CutToHalf},   {"PLAINMID", false, false, ScribbleInTheMiddle},
      {"SEALCUT", true, false, CutToHalf},     {"SEALMID", true, false, ScribbleInTheMiddle},
      {"ROWSCUT", true, true, CutToHalf},      {"ROWSMID", true, true, ScribbleInTheMiddle},
  };
  // A table of a few rows is damaged in its structure, a large one in its rows and keys.
  for (int rows : {10, 3000}) {
    for (const Case& c : cases) {
      const std::string table = c.table + std::to_string(rows);
      const std::string damaged = folder + "/" + table + (c.rowsFile ? ".adx" : ".adt");
      Make(table, rows, c.encrypted);
      c.damage(damaged);
      const auto before = Files(damaged);
      const auto [code, text] = FirstFailure(connection, table.c_str(), c.encrypted);
      EXPECT_EQ(code, AE_TABLE_DAMAGED) << table << ": " << text;
      const std::string named = (c.rowsFile ? "Its rows file \"" : "\"") + damaged + "\" cannot be read";
      EXPECT_EQ(text.rfind("The table is damaged. " + named, 0), 0u) << text;
      EXPECT_EQ(Files(damaged), before) << table;
      // A statement over the table and a sound one names the damaged file alone, when it meets
      // the damage (a query need not read every index).
      if (rows > 10) {
        const auto [sqlCode, sqlText] = QueryFailure(table);
        if (c.damage == CutToHalf || sqlCode != AE_SUCCESS) {
          EXPECT_EQ(sqlCode, AE_TABLE_DAMAGED) << table << ": " << sqlText;
          EXPECT_EQ(sqlText.rfind("The table is damaged. " + named, 0), 0u) << sqlText;
        }
      }
    }
  }

  // A list of the structure that cannot be read to its end is no shorter list.
  Make("INDEXLIST", 10, false);
  OverwriteTopPageOf(folder + "/INDEXLIST.adt", "ads_index");
  const auto [listCode, listText] = FirstFailure(connection, "INDEXLIST", false);
  EXPECT_EQ(listCode, AE_TABLE_DAMAGED) << listText;
  EXPECT_EQ(listText.rfind("The table is damaged. \"" + folder + "/INDEXLIST.adt\" cannot be read", 0), 0u) << listText;

  // An index of the structure that the file no longer holds.
  Make("DROPPED", 3000, false);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((folder + "/DROPPED.adt").c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, "DROP INDEX ix_2", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  const auto before = Files("");
  const auto [code, text] = FirstFailure(connection, "DROPPED", false);
  EXPECT_EQ(code, AE_TABLE_DAMAGED) << text;
  EXPECT_NE(text.find("Its index \"NAME\" is missing from \"" + folder + "/DROPPED.adt\""), std::string::npos) << text;
  EXPECT_EQ(Files(""), before);
}

// The file that a statement could not read, among the sound ones it reads besides.
TEST_F(DamagedFiles, AStatementNamesTheFileItCouldNotRead) {
  Make("DAMAGED", 3000, false);
  const std::string path = folder + "/DAMAGED.adt";
  // The top page of the rows, which every walk through them reads.
  OverwriteTopPageOf(path, "data");
  const auto [code, text] = QueryFailure("DAMAGED");
  EXPECT_EQ(code, AE_TABLE_DAMAGED) << text;
  EXPECT_EQ(text, "The table is damaged. \"" + path + "\" cannot be read: database disk image is malformed.");
}

}  // namespace
