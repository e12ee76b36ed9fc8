// Index files beside a table: made with AdsCreateIndex, closed and opened again on the same or
// a new cursor, their keys kept up to date while closed; and the errors of foreign files.
#include "platform/engine/tests/EngineFixture.h"

#include "platform/engine/SqlFunctions.h"

#include <sqlcipher/sqlite3.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

// Each test starts from table EMP, open in the shared `table` handle, with four rows whose NAME
// order differs from their record order, so a walk shows which index is leading. The tests then
// take a file through its life: Create makes a tag, AdsCloseIndex drops its handles, and OpenFile
// brings them back, sometimes on a reopened cursor. Expected refusals are read from the returned
// code. Two tests also go to the files through SQLite itself, one to read a query plan and one to
// leave a write unfinished.
class IndexFiles : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    TableDefinition d;
    d.AddField("CODE", ADS_STRING, 4).AddField("NAME", ADS_STRING, 10).AddIndex("CODE", "CODE", true);
    ASSERT_EQ(EngineCreateTable(connection, "EMP", d), AE_SUCCESS) << LastErrorText();
    // OTHER has the same fields and index as EMP, so when it refuses EMP's file the reason can
    // only be the table the file belongs to, not a missing field.
    ASSERT_EQ(EngineCreateTable(connection, "OTHER", d), AE_SUCCESS) << LastErrorText();
    table = Open("EMP");
    // Record numbers 1-4.
    for (auto [code, name] : {std::pair{"E1", "SMITH"}, {"E2", "ADAMS"}, {"E3", "MILLER"}, {"E4", "ADAMS"}}) {
      ASSERT_EQ(AdsAppendRecord(table), AE_SUCCESS);
      SetText(table, "CODE", code);
      SetText(table, "NAME", name);
      ASSERT_EQ(AdsWriteRecord(table), AE_SUCCESS) << LastErrorText();
    }
  }
  // Tests that close the table put the reopened handle back in the same field, so the handle
  // closed here is the current one. It goes before the fixture ends the connection.
  void TearDown() override {
    AdsCloseTable(table);
    EngineFixture::TearDown();
  }

  // The first empty string is the place of the condition, which a later test fills to see it
  // refused. The check is not fatal because gtest allows fatal ones only in functions that return
  // void.
  ADSHANDLE Create(const char* file, const char* tag, const char* expression, UNSIGNED32 options = 0) {
    ADSHANDLE index = 0;
    EXPECT_EQ(AdsCreateIndex(table, file, tag, expression, "", "", options, &index), AE_SUCCESS) << LastErrorText();
    return index;
  }

  // The count goes in as the room in the array and comes back as the number of handles opened, one
  // for each tag of the file.
  std::vector<ADSHANDLE> OpenFile(ADSHANDLE on, const std::string& path) {
    ADSHANDLE handles[ADS_MAX_INDEXES] = {};
    UNSIGNED16 count = ADS_MAX_INDEXES;
    EXPECT_EQ(AdsOpenIndex(on, path.c_str(), handles, &count), AE_SUCCESS) << LastErrorText();
    return std::vector<ADSHANDLE>(handles, handles + count);
  }

  static std::string FileName(ADSHANDLE index, UNSIGNED16 option) {
    char name[261] = {};
    UNSIGNED16 len = 260;
    EXPECT_EQ(AdsGetIndexFilename(index, option, name, &len), AE_SUCCESS) << LastErrorText();
    return std::string(name, len);
  }

  // Hands back the bare code and drops the handles, so it suits only paths that are expected to be
  // refused.
  UNSIGNED32 OpenResult(const std::string& path) {
    ADSHANDLE handles[ADS_MAX_INDEXES] = {};
    UNSIGNED16 count = ADS_MAX_INDEXES;
    return AdsOpenIndex(table, path.c_str(), handles, &count);
  }

  ADSHANDLE table = 0;
};

TEST_F(IndexFiles, ACreatedFileClosesAndOpensAgainWithItsOrder) {
  ADSHANDLE byName = Create("EXTRA", "BYNAME", "NAME;CODE");
  EXPECT_TRUE(std::filesystem::exists(folder + "/EXTRA.adi"));
  // By NAME and then CODE the rows are ADAMS E2, ADAMS E4, MILLER E3 and SMITH E1, which are
  // records 2, 4, 3, 1.
  EXPECT_EQ(Walk(byName), (std::vector<UNSIGNED32>{2, 4, 3, 1}));
  EXPECT_EQ(FileName(byName, ADS_BASENAMEANDEXT), "EXTRA.adi");
  EXPECT_EQ(FileName(byName, ADS_BASENAME), "EXTRA");
  EXPECT_EQ(FileName(byName, ADS_FULLPATHNAME), folder + "/EXTRA.adi");
  EXPECT_EQ(FileName(Index(table, "CODE"), ADS_BASENAMEANDEXT), "EMP.adi");

  // After the close the tag can no longer be found by name, the old handle is refused rather than
  // answered, and the table lists only the index it was created with.
  ASSERT_EQ(AdsCloseIndex(byName), AE_SUCCESS) << LastErrorText();
  ADSHANDLE gone = 0;
  EXPECT_EQ(AdsGetIndexHandle(table, "BYNAME", &gone), AE_INDEX_NOT_FOUND);
  UNSIGNED16 count = 0;
  EXPECT_EQ(AdsGetNumSegments(byName, &count), AE_INVALID_HANDLE);
  ADSHANDLE all[ADS_MAX_INDEXES] = {};
  UNSIGNED16 n = ADS_MAX_INDEXES;
  ASSERT_EQ(AdsGetAllIndexes(table, all, &n), AE_SUCCESS);
  EXPECT_EQ(n, 1);

  // Windows-style names resolve in any letter case.
  std::vector<ADSHANDLE> opened = OpenFile(table, folder + "\\extra.ADI");
  ASSERT_EQ(opened.size(), 1u);
  // The handle returned by the open is the same one a lookup by tag name gives, and the tag name
  // too is found in another letter case.
  EXPECT_EQ(opened[0], Index(table, "byname"));
  EXPECT_EQ(Walk(opened[0]), (std::vector<UNSIGNED32>{2, 4, 3, 1}));
  UNSIGNED8 key[256];
  UNSIGNED16 keyLength = sizeof key;
  // Only NAME is set, so the key covers the first of the tag's two segments. The hard seek must
  // still match on that part and move the table to record 3, the only MILLER.
  ASSERT_EQ(AdsInitRawKey(opened[0]), AE_SUCCESS);
  SetText(opened[0], "NAME", "MILLER");
  ASSERT_EQ(AdsBuildRawKey(opened[0], key, &keyLength), AE_SUCCESS);
  UNSIGNED16 found = 0;
  ASSERT_EQ(AdsSeek(opened[0], key, keyLength, ADS_RAWKEY, ADS_HARDSEEK, &found), AE_SUCCESS);
  EXPECT_TRUE(found);
  EXPECT_EQ(RecNo(table), 3u);
}

TEST_F(IndexFiles, KeysStayCurrentWhileTheFileIsClosedAndANewCursorOpensIt) {
  // The tag is closed before record 5 is added, so BAKER's key has to be kept without any open
  // handle on the file.
  ASSERT_EQ(AdsCloseIndex(Create("EXTRA.adi", "BYNAME", "NAME")), AE_SUCCESS);
  ASSERT_EQ(AdsAppendRecord(table), AE_SUCCESS);
  SetText(table, "CODE", "E5");
  SetText(table, "NAME", "BAKER");
  ASSERT_EQ(AdsWriteRecord(table), AE_SUCCESS);
  ASSERT_EQ(AdsCloseTable(table), AE_SUCCESS);

  table = Open("EMP");
  std::vector<ADSHANDLE> opened = OpenFile(table, folder + "/EXTRA.adi");
  ASSERT_EQ(opened.size(), 1u);
  // BAKER falls between the two ADAMS and MILLER. Equal names follow record number, 2 before 4,
  // and walking back reverses this as well.
  EXPECT_EQ(Walk(opened[0]), (std::vector<UNSIGNED32>{2, 4, 5, 3, 1}));
  EXPECT_EQ(WalkBack(opened[0]), (std::vector<UNSIGNED32>{1, 3, 5, 4, 2}));
}

TEST_F(IndexFiles, StepsInATagsOrderUseItsIndexInTheTableFile) {
  Create("EXTRA", "BYNAME", "NAME");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((folder + "/EMP.adt").c_str(), &db), SQLITE_OK);
  // The functions must be registered before the statement is prepared, because the query calls
  // ads_key and SQLite rejects an unknown function.
  ASSERT_EQ(RegisterEngineFunctions(db), SQLITE_OK);
  // SQLite uses an index on an expression only when the query repeats that expression, so this
  // text has to agree with the one the tag was indexed by.
  const std::string key = "ads_key('A,4/10/0', \"NAME\")";
  sqlite3_stmt* s = nullptr;
  // This has the shape of a step forward: the keys after the current one, ties by record number.
  // EXPLAIN QUERY PLAN does not run the query, so :k can stay unbound.
  const std::string sql = "EXPLAIN QUERY PLAN SELECT recno FROM data WHERE " + key + " > :k ORDER BY " + key + ", recno";
  ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  std::string plan;
  while (sqlite3_step(s) == SQLITE_ROW) plan += std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 3))) + "\n";
  sqlite3_finalize(s);
  sqlite3_close(db);
  EXPECT_NE(plan.find("USING INDEX ixf_"), std::string::npos) << plan;
  // A temporary b-tree in the plan would mean that SQLite sorts the rows. Without one the index
  // alone delivers the order, and a step need not read the rest of the table.
  EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
}

TEST_F(IndexFiles, TagsOfOneFileOpenAndCloseTogether) {
  Create("EXTRA", "BYNAME", "NAME");
  // The file name is that of the open file, so this adds a second tag to it. CODE descending runs
  // from E4 to E1, records 4 to 1.
  ADSHANDLE down = Create("EXTRA", "DOWN", "CODE", ADS_DESCENDING);
  EXPECT_EQ(Walk(down), (std::vector<UNSIGNED32>{4, 3, 2, 1}));
  // Closing either handle closes the whole file, so BYNAME disappears along with DOWN.
  ASSERT_EQ(AdsCloseIndex(down), AE_SUCCESS);
  ADSHANDLE gone = 0;
  EXPECT_EQ(AdsGetIndexHandle(table, "BYNAME", &gone), AE_INDEX_NOT_FOUND);
  std::vector<ADSHANDLE> opened = OpenFile(table, folder + "/EXTRA");
  ASSERT_EQ(opened.size(), 2u);
  char name[20] = {};
  UNSIGNED16 len = sizeof name;
  // The handles come in the order the tags were made, so DOWN is the second.
  ASSERT_EQ(AdsGetIndexName(opened[1], name, &len), AE_SUCCESS);
  EXPECT_EQ(std::string(name, len), "DOWN");
  UNSIGNED16 descending = 0;
  ASSERT_EQ(AdsIsIndexDescending(opened[1], &descending), AE_SUCCESS);
  EXPECT_EQ(descending, 1);
}

TEST_F(IndexFiles, AUniqueTagRefusesDuplicatesWhenMadeAndWhenWritten) {
  ADSHANDLE index = 0;
  // Records 2 and 4 are both ADAMS. The refused creation must also leave no file behind.
  EXPECT_EQ(AdsCreateIndex(table, "EXTRA", "UNAME", "NAME", "", "", ADS_UNIQUE, &index), AE_DUPLICATE_KEY);
  EXPECT_FALSE(std::filesystem::exists(folder + "/EXTRA.adi"));

  // Renaming record 4 removes the only duplicate, so the same unique tag can now be made.
  ASSERT_EQ(AdsGotoRecord(table, 4), AE_SUCCESS);
  SetText(table, "NAME", "BROWN");
  ASSERT_EQ(AdsWriteRecord(table), AE_SUCCESS);
  // The keys are kept while the file is closed, and so is their uniqueness.
  ASSERT_EQ(AdsCloseIndex(Create("EXTRA", "UNAME", "NAME", ADS_UNIQUE)), AE_SUCCESS);
  ASSERT_EQ(AdsGotoRecord(table, 4), AE_SUCCESS);
  SetText(table, "NAME", "ADAMS");
  EXPECT_EQ(AdsWriteRecord(table), AE_DUPLICATE_KEY);
  ASSERT_EQ(AdsCancelUpdate(table), AE_SUCCESS);
}

TEST_F(IndexFiles, AUniqueTagHoldsOnAnEncryptedTableOnceItsRowsAreReachable) {
  ASSERT_EQ(AdsCloseTable(table), AE_SUCCESS);
  table = Open("EMP", ADS_EXCLUSIVE);
  ASSERT_EQ(AdsCloseIndex(Create("EXTRA", "UCODENAME", "CODE;NAME", ADS_UNIQUE)), AE_SUCCESS);
  ASSERT_EQ(AdsEnableEncryption(table, "SECRET"), AE_SUCCESS);
  ASSERT_EQ(AdsEncryptTable(table), AE_SUCCESS) << LastErrorText();
  ASSERT_EQ(AdsCloseTable(table), AE_SUCCESS);

  table = Open("EMP");
  std::vector<ADSHANDLE> opened = OpenFile(table, folder + "/EXTRA.adi");  // before the password
  ASSERT_EQ(opened.size(), 1u);
  ASSERT_EQ(AdsEnableEncryption(table, "SECRET"), AE_SUCCESS) << LastErrorText();
  // The handle was opened before the rows could be read, and it must work once the password is
  // given, without being opened again.
  EXPECT_EQ(Walk(opened[0]), (std::vector<UNSIGNED32>{1, 2, 3, 4}));
  ASSERT_EQ(AdsCloseTable(table), AE_SUCCESS);
  // The tag's unique index went with the rows into the encrypted data.
  table = Open("EMP");
  ASSERT_EQ(AdsEnableEncryption(table, "SECRET"), AE_SUCCESS);
  // Record 2 becomes E9 ADAMS while the index file is closed. The row appended below repeats that
  // pair after the file is opened.
  ASSERT_EQ(AdsGotoRecord(table, 2), AE_SUCCESS);
  SetText(table, "CODE", "E9");
  ASSERT_EQ(AdsWriteRecord(table), AE_SUCCESS) << LastErrorText();
  OpenFile(table, folder + "/EXTRA.adi");
  ASSERT_EQ(AdsAppendRecord(table), AE_SUCCESS);
  SetText(table, "CODE", "E9");
  SetText(table, "NAME", "ADAMS");
  EXPECT_EQ(AdsWriteRecord(table), AE_DUPLICATE_KEY);
  ASSERT_EQ(AdsCancelUpdate(table), AE_SUCCESS);
}

TEST_F(IndexFiles, ForeignMissingAndRepeatedFilesAreRefused) {
  Create("EXTRA", "BYNAME", "NAME");
  ADSHANDLE other = Open("OTHER");
  ADSHANDLE handles[ADS_MAX_INDEXES] = {};
  UNSIGNED16 count = ADS_MAX_INDEXES;
  EXPECT_EQ(AdsOpenIndex(other, (folder + "/EXTRA.adi").c_str(), handles, &count), AE_NOT_INDEX_FILE);
  AdsCloseTable(other);

  struct Case {
    std::string path;
    UNSIGNED32 code;
  };
  // The temporary stream is destroyed at the end of the statement, so the text is on disk before
  // the loop opens the file.
  std::ofstream(folder + "/TEXT.adi") << "not an index file at all";
  // The four cases are a file already open on this table, a path with no file, a table file in
  // place of an index file, and plain text.
  for (const Case& c : {Case{folder + "/EXTRA.adi", AE_INDEX_ALREADY_OPEN}, Case{folder + "/MISSING.adi", AE_INDEX_FILE_NOT_FOUND},
                        Case{folder + "/OTHER.adt", AE_NOT_INDEX_FILE}, Case{folder + "/TEXT.adi", AE_NOT_INDEX_FILE}})
    EXPECT_EQ(OpenResult(c.path), c.code) << c.path;

  // In turn: a condition, a tag name already open from another file, the file name of the table's
  // own index, an unknown field, and closing the index that belongs to the table.
  ADSHANDLE index = 0;
  EXPECT_EQ(AdsCreateIndex(table, "MORE", "X", "NAME", "NAME = 'A'", "", 0, &index), AE_NOT_SUPPORTED);
  EXPECT_EQ(AdsCreateIndex(table, "MORE", "BYNAME", "CODE", "", "", 0, &index), AE_INDEX_ALREADY_OPEN);
  EXPECT_EQ(AdsCreateIndex(table, "EMP.ADI", "X", "NAME", "", "", 0, &index), AE_INVALID_ARGUMENT);
  EXPECT_EQ(AdsCreateIndex(table, "MORE", "X", "NOSUCH", "", "", 0, &index), AE_COLUMN_NOT_FOUND);
  EXPECT_EQ(AdsCloseIndex(Index(table, "CODE")), AE_INVALID_ARGUMENT);
  // The failed attempts left the open file and the table's own index as they were.
  EXPECT_EQ(Walk(Index(table, "BYNAME")), (std::vector<UNSIGNED32>{2, 4, 3, 1}));
}

TEST_F(IndexFiles, AWriteInterruptedInAnIndexFileIsRolledBackAtTheNextOpen) {
  ASSERT_EQ(AdsCloseIndex(Create("EXTRA", "BYNAME", "NAME;CODE")), AE_SUCCESS) << LastErrorText();
  const std::string path = folder + "/EXTRA.adi";
  // Another program dies in the middle of a write that has already reached the file: the tie to
  // the table and the tag list changed, pages spilled before the commit.
  const pid_t child = fork();
  if (child == 0) {
    sqlite3* db = nullptr;
    // Without the create flag a missing file makes the open fail, and exit code 2 reports it,
    // instead of an empty database being made.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) _exit(2);
    // 200 tags of 3000 characters are about 600,000 bytes against a cache of two pages, so SQLite
    // has to write changed pages to the file before any commit.
    const std::string tags = "PRAGMA cache_size=2; BEGIN; UPDATE ads_index_file SET table_id = table_id + 1;"
                             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200)"
                             " INSERT INTO ads_tag(name, is_unique, descending, segments)"
                             " SELECT 'T' || i, 0, 0, printf('%.3000c', 'X') FROM n";
    if (sqlite3_exec(db, tags.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) _exit(3);
    // Leaving through _exit skips sqlite3_close, which would roll the transaction back and remove
    // the journal this test needs.
    _exit(0);
  }
  int status = -1;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // Without a journal left on disk there would be nothing to roll back, and the opens below would
  // prove nothing.
  ASSERT_TRUE(std::filesystem::exists(path + "-journal"));
  // Opened for reading, it is rolled back and opens with its one tag, at every later open too.
  for (int open = 0; open < 2; ++open) {
    std::vector<ADSHANDLE> opened = OpenFile(table, path);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(Walk(opened[0]), (std::vector<UNSIGNED32>{2, 4, 3, 1}));
    ASSERT_EQ(AdsCloseIndex(opened[0]), AE_SUCCESS) << LastErrorText();
  }
  EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
}

}  // namespace
