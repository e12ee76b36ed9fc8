// A transaction that empties a table held under the table lock and fills it again: the indexes
// that refuse no duplicate are built once, sorted, instead of row by row. After the commit every
// index is in the file and right; a rollback brings them back with the old rows; another
// connection meanwhile reads the committed table with its indexes and cannot write; a read in an
// index order during the fill, and a seek in every order right after it, find the right rows.
#include "platform/engine/tests/EngineFixture.h"

#include "platform/engine/Cursor.h"
#include "platform/engine/Engine.h"
#include "platform/engine/TableFile.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

namespace {

constexpr int kRows = 1500;  // past the appends after which the indexes are set aside

struct Row {
  std::string code, group, name;
  UNSIGNED32 recno = 0;
};

class FillUnderTableLock : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    TableDefinition d;
    d.AddField("CODE", ADS_STRING, 8).AddField("GRP", ADS_STRING, 2).AddField("NAME", ADS_STRING, 10);
    d.AddIndex("CODE", "CODE").AddIndex("GROUPED", "GRP;CODE").AddIndex("NAME", "NAME", true);
    ASSERT_EQ(EngineCreateTable(connection, "FILL", d), AE_SUCCESS) << LastErrorText();
    table = Open("FILL");
    for (const char* code : {"OLD3", "OLD1", "OLD2"}) Append(table, code, "09", code);
  }
  void TearDown() override {
    AdsCloseTable(table);
    EngineFixture::TearDown();
  }

  static UNSIGNED32 Append(ADSHANDLE t, const std::string& code, const std::string& group, const std::string& name) {
    UNSIGNED32 rc = AdsAppendRecord(t);
    if (rc != AE_SUCCESS) return rc;
    SetText(t, "CODE", code);
    SetText(t, "GRP", group);
    SetText(t, "NAME", name);
    return AdsWriteRecord(t);
  }

  // The rows of the fill: codes in a scattered order, seven groups, one name each.
  static std::vector<Row> NewRows() {
    std::vector<Row> rows;
    char text[16];
    for (int i = 1; i <= kRows; ++i) {
      Row row;
      std::snprintf(text, sizeof text, "C%04d", (i * 7919) % kRows);
      row.code = text;
      std::snprintf(text, sizeof text, "%02d", i % 7);
      row.group = text;
      std::snprintf(text, sizeof text, "N%05d", i);
      row.name = text;
      row.recno = static_cast<UNSIGNED32>(3 + i);  // after the three old rows
      rows.push_back(row);
    }
    return rows;
  }

  // Locks the table, begins the transaction, empties the table and appends the rows.
  void Fill(const std::vector<Row>& rows) {
    ASSERT_EQ(AdsLockTable(table), AE_SUCCESS) << LastErrorText();
    ASSERT_EQ(AdsBeginTransaction(connection), AE_SUCCESS);
    ASSERT_EQ(AdsGotoTop(table), AE_SUCCESS);
    while (!Eof(table)) {
      ASSERT_EQ(AdsDeleteRecord(table), AE_SUCCESS) << LastErrorText();
      ASSERT_EQ(AdsSkip(table, 1), AE_SUCCESS);
    }
    for (const Row& row : rows) ASSERT_EQ(Append(table, row.code, row.group, row.name), AE_SUCCESS) << LastErrorText();
  }

  TableFile& File() { return Engine::Instance().CursorOnly(table).cursor->File(); }

  // The indexes the committed file holds, as SQLite keeps their definitions.
  std::set<std::string> CommittedIndexes() const {
    sqlite3* db = nullptr;
    std::set<std::string> names;
    EXPECT_EQ(sqlite3_open_v2((folder + "/FILL.adt").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) names.insert(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    sqlite3_close(db);
    return names;
  }

  UNSIGNED32 Seek(const char* index, const std::string& key) {
    UNSIGNED16 found = 0;
    EXPECT_EQ(AdsSeek(Index(table, index), reinterpret_cast<const UNSIGNED8*>(key.data()),
                      static_cast<UNSIGNED16>(key.size()), ADS_STRINGKEY, ADS_HARDSEEK, &found),
              AE_SUCCESS)
        << LastErrorText();
    return found ? RecNo(table) : 0;
  }

  // Record numbers of the rows sorted by the given key, record number last.
  template <class Key>
  static std::vector<UNSIGNED32> Sorted(std::vector<Row> rows, Key key) {
    std::sort(rows.begin(), rows.end(),
              [&](const Row& a, const Row& b) { return std::pair(key(a), a.recno) < std::pair(key(b), b.recno); });
    std::vector<UNSIGNED32> numbers;
    for (const Row& row : rows) numbers.push_back(row.recno);
    return numbers;
  }

  // Walks and seeks in every index order against the rows, worked out from them alone.
  void ExpectOrdersOf(const std::vector<Row>& rows) {
    EXPECT_EQ(Walk(Index(table, "CODE")), Sorted(rows, [](const Row& r) { return r.code; }));
    EXPECT_EQ(Walk(Index(table, "GROUPED")), Sorted(rows, [](const Row& r) { return r.group + r.code; }));
    EXPECT_EQ(Walk(Index(table, "NAME")), Sorted(rows, [](const Row& r) { return r.name; }));
    for (const Row* row : {&rows.front(), &rows[rows.size() / 2], &rows.back()}) {
      std::string code = row->code;
      code.resize(8, ' ');
      EXPECT_EQ(Seek("CODE", row->code), row->recno) << row->code;
      EXPECT_EQ(Seek("GROUPED", row->group + code), row->recno) << row->group << row->code;
      EXPECT_EQ(Seek("NAME", row->name), row->recno) << row->name;
    }
    EXPECT_EQ(Seek("CODE", "NONE"), 0u);
  }

  ADSHANDLE table = 0;
};

TEST_F(FillUnderTableLock, TheCommitLeavesEveryIndexBuiltAndRight) {
  const std::set<std::string> before = CommittedIndexes();
  ASSERT_EQ(before.size(), 3u);
  const std::vector<Row> rows = NewRows();
  Fill(rows);
  EXPECT_TRUE(File().IndexesSetAside());

  // Another connection reads the committed table, every index in place, and cannot write.
  ADSHANDLE other = 0;
  ASSERT_EQ(AdsConnect(folder.c_str(), &other), AE_SUCCESS);
  ADSHANDLE theirs = 0;
  ASSERT_EQ(AdsOpenTable(other, "FILL", nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &theirs), AE_SUCCESS) << LastErrorText();
  EXPECT_EQ(Walk(Index(theirs, "CODE")), (std::vector<UNSIGNED32>{2, 3, 1}));
  EXPECT_EQ(CommittedIndexes(), before);
  EXPECT_EQ(AdsLockTable(theirs), AE_TABLE_LOCKED);
  AdsCloseTable(theirs);
  AdsDisconnect(other);

  // The unique index is kept row by row: a duplicate is refused when written.
  EXPECT_EQ(Append(table, "DUP", "01", rows[5].name), AE_DUPLICATE_KEY);
  ASSERT_EQ(AdsCancelUpdate(table), AE_SUCCESS);

  ASSERT_EQ(AdsCommitTransaction(connection), AE_SUCCESS) << LastErrorText();
  EXPECT_FALSE(File().IndexesSetAside());
  EXPECT_EQ(CommittedIndexes(), before);
  ExpectOrdersOf(rows);
  ASSERT_EQ(AdsUnlockTable(table), AE_SUCCESS);

  // Reopened, the file passes the engine's check that every index is there.
  AdsCloseTable(table);
  table = Open("FILL");
  ExpectOrdersOf(rows);
}

TEST_F(FillUnderTableLock, ARollbackBringsBackTheIndexesWithTheOldRows) {
  const std::set<std::string> before = CommittedIndexes();
  Fill(NewRows());
  ASSERT_TRUE(File().IndexesSetAside());
  ASSERT_EQ(AdsRollbackTransaction(connection), AE_SUCCESS) << LastErrorText();
  EXPECT_FALSE(File().IndexesSetAside());
  EXPECT_EQ(CommittedIndexes(), before);
  std::vector<Row> old{{"OLD3", "09", "OLD3", 1}, {"OLD1", "09", "OLD1", 2}, {"OLD2", "09", "OLD2", 3}};
  ExpectOrdersOf(old);

  // Appends after it keep the indexes row by row again.
  ASSERT_EQ(Append(table, "NEW", "01", "NEW"), AE_SUCCESS) << LastErrorText();
  old.push_back({"NEW", "01", "NEW", 4});
  ExpectOrdersOf(old);
  ASSERT_EQ(AdsUnlockTable(table), AE_SUCCESS);
}

// A read in an index order during the fill builds the indexes again at once; the fill then goes on
// keeping them row by row.
TEST_F(FillUnderTableLock, AReadInAnIndexOrderDuringTheFillFindsTheRowsWrittenSoFar) {
  std::vector<Row> rows = NewRows();
  Fill(rows);
  ASSERT_TRUE(File().IndexesSetAside());
  EXPECT_EQ(Seek("CODE", rows[700].code), rows[700].recno);
  EXPECT_FALSE(File().IndexesSetAside());
  ASSERT_EQ(Append(table, "LATE", "03", "LATE"), AE_SUCCESS) << LastErrorText();
  rows.push_back({"LATE", "03", "LATE", static_cast<UNSIGNED32>(rows.back().recno + 1)});
  ASSERT_EQ(AdsCommitTransaction(connection), AE_SUCCESS) << LastErrorText();
  ExpectOrdersOf(rows);
  ASSERT_EQ(AdsUnlockTable(table), AE_SUCCESS);
}

// What reads rows without an index order (a walk in record order, a count, a query read into its
// result) leaves the indexes aside; a DELETE of every row then leaves nothing for the commit to
// build, and the committed table has every index. A DELETE of some rows builds them first.
TEST_F(FillUnderTableLock, ReadsWithoutAnIndexOrderAndADeleteOfEveryRowLeaveTheIndexesAside) {
  const std::set<std::string> before = CommittedIndexes();
  const std::vector<Row> rows = NewRows();
  Fill(rows);
  ASSERT_TRUE(File().IndexesSetAside());
  std::vector<UNSIGNED32> inRecordOrder;
  for (const Row& row : rows) inRecordOrder.push_back(row.recno);
  EXPECT_EQ(Walk(table), inRecordOrder);
  UNSIGNED32 count = 0;
  ASSERT_EQ(AdsGetRecordCount(table, ADS_IGNOREFILTERS, &count), AE_SUCCESS);
  EXPECT_EQ(count, static_cast<UNSIGNED32>(kRows));

  ADSHANDLE statement = 0;
  ASSERT_EQ(AdsCreateSQLStatement(connection, &statement), AE_SUCCESS);
  ADSHANDLE result = 0;
  ASSERT_EQ(AdsExecuteSQLDirect(statement, "SELECT GRP, COUNT(*) AS N FROM FILL GROUP BY GRP", &result), AE_SUCCESS)
      << LastErrorText();
  std::map<std::string, int> expected, counted;
  for (const Row& row : rows) ++expected[row.group];
  for (AdsGotoTop(result); !Eof(result); AdsSkip(result, 1)) counted[GetText(result, "GRP")] = std::stoi(GetText(result, "N"));
  AdsCloseTable(result);
  EXPECT_EQ(counted, expected);
  EXPECT_TRUE(File().IndexesSetAside());

  ADSHANDLE none = 0;
  ASSERT_EQ(AdsExecuteSQLDirect(statement, "DELETE FROM FILL", &none), AE_SUCCESS) << LastErrorText();
  EXPECT_TRUE(File().IndexesSetAside());
  ASSERT_EQ(AdsCommitTransaction(connection), AE_SUCCESS) << LastErrorText();
  EXPECT_EQ(CommittedIndexes(), before);
  for (const char* index : {"CODE", "GROUPED", "NAME"}) EXPECT_TRUE(Walk(Index(table, index)).empty()) << index;
  ASSERT_EQ(Append(table, "NEW", "01", "NEW"), AE_SUCCESS) << LastErrorText();
  ExpectOrdersOf({{"NEW", "01", "NEW", static_cast<UNSIGNED32>(rows.back().recno + 1)}});

  // Filled again: a DELETE of some of the rows reads them in the indexes, built first.
  ASSERT_EQ(AdsBeginTransaction(connection), AE_SUCCESS);
  ASSERT_EQ(AdsExecuteSQLDirect(statement, "DELETE FROM FILL", &none), AE_SUCCESS) << LastErrorText();
  for (const Row& row : rows) ASSERT_EQ(Append(table, row.code, row.group, row.name), AE_SUCCESS) << LastErrorText();
  ASSERT_TRUE(File().IndexesSetAside());
  ASSERT_EQ(AdsExecuteSQLDirect(statement, "DELETE FROM FILL WHERE GRP = '01'", &none), AE_SUCCESS) << LastErrorText();
  EXPECT_FALSE(File().IndexesSetAside());
  ASSERT_EQ(AdsCommitTransaction(connection), AE_SUCCESS) << LastErrorText();
  AdsCloseSQLStatement(statement);
  ASSERT_EQ(AdsUnlockTable(table), AE_SUCCESS);
}

// Without the table lock, or into a table that was not empty, the indexes are kept row by row.
TEST_F(FillUnderTableLock, OnlyAnEmptiedTableUnderTheLockSetsItsIndexesAside) {
  ASSERT_EQ(AdsBeginTransaction(connection), AE_SUCCESS);
  for (const Row& row : NewRows()) ASSERT_EQ(Append(table, row.code, row.group, row.name), AE_SUCCESS);
  EXPECT_FALSE(File().IndexesSetAside());
  ASSERT_EQ(AdsRollbackTransaction(connection), AE_SUCCESS);

  ASSERT_EQ(AdsLockTable(table), AE_SUCCESS);
  ASSERT_EQ(AdsBeginTransaction(connection), AE_SUCCESS);
  for (const Row& row : NewRows()) ASSERT_EQ(Append(table, row.code, row.group, row.name), AE_SUCCESS);
  EXPECT_FALSE(File().IndexesSetAside());
  ASSERT_EQ(AdsCommitTransaction(connection), AE_SUCCESS);
  ASSERT_EQ(AdsUnlockTable(table), AE_SUCCESS);
}

}  // namespace
