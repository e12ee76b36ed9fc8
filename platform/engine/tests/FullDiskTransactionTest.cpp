// A transaction on a disk that fills: the write that finds no room fails naming its file, and
// SQLite may then have taken the file's whole transaction back. Nothing written after that may
// land outside the transaction (committed at once, surviving the rollback): the later writes are
// refused until the transaction ends, and the rollback leaves every table as before it. The disk
// is a small file system in memory of its own, where this process may mount one.
#include "platform/engine/tests/EngineFixture.h"

#include <sys/mount.h>

#include <fstream>

namespace {

class FullDiskTransactionTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    char pattern[] = "/tmp/engine-full-XXXXXX";
    disk_ = mkdtemp(pattern);
    mounted_ = ::mount("tmpfs", disk_.c_str(), "tmpfs", 0, "size=8m") == 0;
  }
  void TearDown() override {
    if (mounted_) ::umount2(disk_.c_str(), MNT_DETACH);
    std::filesystem::remove_all(disk_);
    EngineFixture::TearDown();
  }
  // Fills the disk but for nothing.
  void Fill() {
    std::ofstream filler(disk_ + "/filler", std::ios::binary);
    const std::string block(1 << 16, 'x');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
    }
  }
  void Free() { std::filesystem::remove(disk_ + "/filler"); }

  static UNSIGNED32 AppendNote(ADSHANDLE table, int row) {
    const std::string note(200, static_cast<char>('a' + row % 26));
    UNSIGNED32 result = AdsAppendRecord(table);
    if (result == AE_SUCCESS) result = AdsSetString(table, "NOTE", note.c_str(), static_cast<UNSIGNED32>(note.size()));
    if (result == AE_SUCCESS) result = AdsWriteRecord(table);
    return result;
  }
  static UNSIGNED32 Count(ADSHANDLE table) {
    UNSIGNED32 count = 0;
    EXPECT_EQ(AdsGetRecordCount(table, ADS_IGNOREFILTERS, &count), AE_SUCCESS);
    return count;
  }

  std::string disk_;
  bool mounted_ = false;
};

TEST_F(FullDiskTransactionTest, NothingWrittenAfterAFailedWriteOutlivesTheRollback) {
  if (!mounted_) GTEST_SKIP() << "a small disk cannot be mounted here";
  ADSHANDLE c = 0, notes = 0, other = 0;
  ASSERT_EQ(AdsConnect(disk_.c_str(), &c), AE_SUCCESS);
  TableDefinition d;
  d.AddField("NOTE", ADS_STRING, 200);
  ASSERT_EQ(EngineCreateTable(c, "NOTES", d), AE_SUCCESS) << LastErrorText();
  ASSERT_EQ(EngineCreateTable(c, "OTHER", d), AE_SUCCESS) << LastErrorText();
  ASSERT_EQ(AdsOpenTable(c, "NOTES", nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &notes), AE_SUCCESS);
  ASSERT_EQ(AdsOpenTable(c, "OTHER", nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &other), AE_SUCCESS);
  ASSERT_EQ(AppendNote(notes, 0), AE_SUCCESS);

  ASSERT_EQ(AdsBeginTransaction(c), AE_SUCCESS);
  ASSERT_EQ(AppendNote(other, 0), AE_SUCCESS);
  Fill();
  // More rows than the page cache holds: it spills to the full disk.
  UNSIGNED32 failed = AE_SUCCESS;
  for (int row = 1; row < 40000 && failed == AE_SUCCESS; ++row) failed = AppendNote(notes, row);
  const std::string message = LastErrorText();
  ASSERT_EQ(failed, AE_STORAGE) << message;
  EXPECT_NE(message.find("\"" + disk_ + "/NOTES.adt\""), std::string::npos) << message;
  EXPECT_NE(message.find("full"), std::string::npos) << message;
  EXPECT_EQ(message.find(".)"), std::string::npos) << "one period ends it: " << message;

  // Room again: still no write of the table outside its transaction.
  Free();
  EXPECT_EQ(AppendNote(notes, 0), AE_TRANSACTION) << "a write after the failed one is refused";
  EXPECT_NE(LastErrorText().find("taken back"), std::string::npos) << LastErrorText();
  EXPECT_EQ(AdsCancelUpdate(notes), AE_SUCCESS);
  AdsRollbackTransaction(c);
  EXPECT_EQ(Count(notes), 1u);
  EXPECT_EQ(Count(other), 0u);

  // The next transaction writes again.
  ASSERT_EQ(AdsBeginTransaction(c), AE_SUCCESS);
  EXPECT_EQ(AppendNote(notes, 1), AE_SUCCESS) << LastErrorText();
  EXPECT_EQ(AdsCommitTransaction(c), AE_SUCCESS) << LastErrorText();
  EXPECT_EQ(Count(notes), 2u);
  AdsCloseTable(notes);
  AdsCloseTable(other);
  AdsDisconnect(c);
}

}  // namespace
