// A read-only connection: it reads what a writing connection wrote, and refuses every write,
// through cursors and SQL alike, with the read-only code, leaving the files unchanged.
#include "platform/engine/tests/EngineFixture.h"

#include <fstream>
#include <iterator>

namespace {

class ReadOnlyConnectionTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    CreatePayTable({"A", "B"});
    ASSERT_EQ(AdsConnect60(folder.c_str(), ADS_LOCAL_SERVER, nullptr, nullptr, ADS_READ_ONLY_CONNECTION, &reader),
              AE_SUCCESS)
        << LastErrorText();
    ASSERT_EQ(AdsCreateSQLStatement(reader, &statement), AE_SUCCESS);
  }
  void TearDown() override {
    AdsCloseSQLStatement(statement);
    AdsDisconnect(reader);
    EngineFixture::TearDown();
  }

  ADSHANDLE OpenOnReader(const char* name, UNSIGNED32 options = 0) {
    ADSHANDLE t = 0;
    EXPECT_EQ(AdsOpenTable(reader, name, nullptr, ADS_ADT, ADS_ANSI, 1, 1, options, &t), AE_SUCCESS) << LastErrorText();
    return t;
  }
  std::string FileBytes() const {
    std::ifstream in(folder + "/PAY.adt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  ADSHANDLE reader = 0;
  ADSHANDLE statement = 0;
};

TEST_F(ReadOnlyConnectionTest, ReadsTablesAndReportsThemReadOnly) {
  ADSHANDLE t = OpenOnReader("PAY");
  UNSIGNED32 options = 0;
  ASSERT_EQ(AdsGetTableOpenOptions(t, &options), AE_SUCCESS);
  EXPECT_EQ(options & ADS_READONLY, ADS_READONLY);
  EXPECT_EQ(Walk(t).size(), 2u);
  UNSIGNED16 found = 0;
  ASSERT_EQ(AdsSeek(Index(t, "CODE"), reinterpret_cast<const UNSIGNED8*>("B"), 1, ADS_STRINGKEY, ADS_HARDSEEK, &found),
            AE_SUCCESS);
  EXPECT_TRUE(found);
  EXPECT_EQ(RecNo(t), 2u);
  // A later write through the writing connection is seen.
  ADSHANDLE writer = Open("PAY");
  ASSERT_EQ(AdsAppendRecord(writer), AE_SUCCESS);
  SetText(writer, "CODE", "C");
  ASSERT_EQ(AdsWriteRecord(writer), AE_SUCCESS) << LastErrorText();
  AdsCloseTable(writer);
  EXPECT_EQ(Walk(t).size(), 3u);
  AdsCloseTable(t);
}

TEST_F(ReadOnlyConnectionTest, CursorWritesAreRefusedWithTheReadOnlyCode) {
  const std::string before = FileBytes();
  ADSHANDLE t = OpenOnReader("PAY");
  ASSERT_EQ(AdsGotoTop(t), AE_SUCCESS);
  // Editing a field of the current record, appending, deleting, locking and emptying the table.
  EXPECT_EQ(AdsSetField(t, "AMOUNT", reinterpret_cast<const UNSIGNED8*>("9"), 1), AE_READ_ONLY);
  EXPECT_EQ(AdsAppendRecord(t), AE_READ_ONLY);
  EXPECT_EQ(AdsDeleteRecord(t), AE_READ_ONLY);
  EXPECT_EQ(AdsZapTable(t), AE_READ_ONLY);
  EXPECT_EQ(LastErrorCode(), AE_READ_ONLY);
  EXPECT_EQ(Walk(t).size(), 2u);
  ASSERT_EQ(AdsGotoTop(t), AE_SUCCESS);
  EXPECT_EQ(GetText(t, "AMOUNT").c_str(), std::string("7"));
  AdsCloseTable(t);
  // Packing needs the table exclusively, which a reader may hold; the pack itself is refused.
  t = OpenOnReader("PAY", ADS_EXCLUSIVE);
  EXPECT_EQ(AdsPackTable(t), AE_READ_ONLY);
  AdsCloseTable(t);
  EXPECT_EQ(FileBytes(), before);
}

TEST_F(ReadOnlyConnectionTest, SqlChangesAndStructureChangesAreRefused) {
  struct Case {
    const char* sql;
  };
  const Case cases[] = {
      {"INSERT INTO PAY VALUES('Z', 1)"},
      {"UPDATE PAY SET AMOUNT = 1"},
      {"DELETE FROM PAY"},
      {"CREATE TABLE NEWONE (X CHAR(2))"},
      {"DROP TABLE PAY"},
  };
  for (const Case& c : cases) {
    ADSHANDLE cursor = 0;
    EXPECT_EQ(AdsExecuteSQLDirect(statement, c.sql, &cursor), AE_READ_ONLY) << c.sql;
    EXPECT_EQ(cursor, 0u) << c.sql;
  }
  TableDefinition d;
  d.AddField("X", ADS_STRING, 2);
  EXPECT_EQ(EngineCreateTable(reader, "OTHER", d), AE_READ_ONLY);
  EXPECT_FALSE(std::filesystem::exists(folder + "/OTHER.adt"));
  EXPECT_FALSE(std::filesystem::exists(folder + "/NEWONE.adt"));

  // A live cursor asked of a read-only connection reads but does not write.
  ASSERT_EQ(AdsStmtSetTableReadOnly(statement, 2), AE_SUCCESS);
  ADSHANDLE cursor = 0;
  ASSERT_EQ(AdsExecuteSQLDirect(statement, "SELECT * FROM PAY WHERE AMOUNT = 7", &cursor), AE_SUCCESS) << LastErrorText();
  UNSIGNED32 options = 0;
  ASSERT_EQ(AdsGetTableOpenOptions(cursor, &options), AE_SUCCESS);
  EXPECT_EQ(options & ADS_READONLY, ADS_READONLY);
  EXPECT_EQ(Walk(cursor).size(), 2u);
  ASSERT_EQ(AdsGotoTop(cursor), AE_SUCCESS);
  EXPECT_EQ(AdsSetField(cursor, "AMOUNT", reinterpret_cast<const UNSIGNED8*>("1"), 1), AE_READ_ONLY);
  AdsCloseTable(cursor);

  // The writing connection still sees both rows unchanged.
  ADSHANDLE t = Open("PAY");
  EXPECT_EQ(Walk(t).size(), 2u);
  AdsCloseTable(t);
}

}  // namespace
