// A transaction on a disk that fills: the write that finds no room fails naming its file, and
// SQLite may then have taken the file's whole transaction back. Nothing written after that may
// land outside the transaction (committed at once, surviving the rollback): the later writes are
// refused until the transaction ends, and the rollback leaves every table as before it. The disk
// is a small file system in memory of its own, where this process may mount one.
#include "platform/engine/tests/EngineFixture.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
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

// A program whose files may not grow past a size limit: the load that meets it fails saying so
// ("File too large"), not with the errno of whatever SQLite looked at after it.
TEST_F(FullDiskTransactionTest, AWriteOverTheSizeLimitSaysTheFileIsTooLarge) {
  ADSHANDLE c = 0;
  ASSERT_EQ(AdsConnect(folder.c_str(), &c), AE_SUCCESS);
  TableDefinition d;
  d.AddField("NOTE", ADS_STRING, 200);
  ASSERT_EQ(EngineCreateTable(c, "NOTES", d), AE_SUCCESS) << LastErrorText();
  ASSERT_EQ(EngineCreateTable(c, "OTHER", d), AE_SUCCESS) << LastErrorText();
  AdsDisconnect(c);
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    close(report[0]);
    signal(SIGXFSZ, SIG_IGN);
    const struct rlimit limit {128 * 1024, 128 * 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    ADSHANDLE child = 0, notes = 0, other = 0;
    std::string message = "no failure";
    if (AdsConnect(folder.c_str(), &child) == AE_SUCCESS &&
        AdsOpenTable(child, "NOTES", nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &notes) == AE_SUCCESS &&
        AdsOpenTable(child, "OTHER", nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &other) == AE_SUCCESS) {
      AdsBeginTransaction(child);
      UNSIGNED32 rc = AppendNote(other, 0);
      for (int row = 0; row < 2000 && rc == AE_SUCCESS; ++row) rc = AppendNote(notes, row);
      if (rc == AE_SUCCESS) rc = AdsCommitTransaction(child);
      if (rc != AE_SUCCESS) message = LastErrorText();
    }
    (void)!write(report[1], message.data(), message.size());
    _exit(0);
  }
  close(report[1]);
  std::string message;
  char buffer[512];
  for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;)
    message.append(buffer, static_cast<std::size_t>(n));
  close(report[0]);
  waitpid(pid, nullptr, 0);
  EXPECT_NE(message.find("File too large"), std::string::npos) << message;
  EXPECT_NE(message.find(folder + "/"), std::string::npos) << message;
}

constexpr const char* kOpenerVariable = "KOVAR_FULL_DISK_OPENER";
constexpr const char* kOpenerExpects = "KOVAR_FULL_DISK_OPENER_EXPECTS";

// The other program: opens NOTES in the folder its parent names and adds a row. Where its parent
// expects a refusal, the open is refused saying the disk is full and naming the folder; otherwise
// the open succeeds, and the row is refused as SQLite's own full disk.
using FullDiskOpener = EngineFixture;

TEST_F(FullDiskOpener, AnotherProgramOpensTheTable) {
  const char* at = std::getenv(kOpenerVariable);
  if (!at) GTEST_SKIP() << "run by AProgramOpeningAFolderOnAFullDiskIsToldSoNotKilled only";
  const bool refused = std::string(std::getenv(kOpenerExpects)) == "refused";
  ADSHANDLE c = 0, notes = 0;
  ASSERT_EQ(AdsConnect(at, &c), AE_SUCCESS);
  const UNSIGNED32 opened = AdsOpenTable(c, "NOTES", nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &notes);
  std::string message = LastErrorText();
  if (refused) {
    EXPECT_EQ(opened, AE_STORAGE) << message;
    EXPECT_NE(message.find("\"" + std::string(at) + "\": the disk is full"), std::string::npos) << message;
  } else {
    ASSERT_EQ(opened, AE_SUCCESS) << message;
    UNSIGNED32 written = AdsAppendRecord(notes);
    if (written == AE_SUCCESS) written = AdsSetString(notes, "NOTE", "x", 1);
    if (written == AE_SUCCESS) written = AdsWriteRecord(notes);
    message = LastErrorText();
    EXPECT_NE(written, AE_SUCCESS);
    EXPECT_NE(message.find("full"), std::string::npos) << message;
    AdsCloseTable(notes);
  }
  AdsDisconnect(c);
}

// A program that opens a folder on a full disk is told so, or works, and is never killed: the
// folder's lock file, mapped shared, gets its blocks before a write reaches them. Without one, or
// with one grown with holes (as an earlier engine left it), the open is refused naming the
// folder; a lock file with its room still opens.
TEST_F(FullDiskTransactionTest, AProgramOpeningAFolderOnAFullDiskIsToldSoNotKilled) {
  if (!mounted_) GTEST_SKIP() << "a small disk cannot be mounted here";
  const std::string source = disk_ + "/source";
  std::filesystem::create_directories(source);
  {
    ADSHANDLE c = 0;
    ASSERT_EQ(AdsConnect(source.c_str(), &c), AE_SUCCESS);
    TableDefinition d;
    d.AddField("NOTE", ADS_STRING, 200);
    ASSERT_EQ(EngineCreateTable(c, "NOTES", d), AE_SUCCESS) << LastErrorText();
    AdsDisconnect(c);
  }
  enum class LockFile { None, WithHoles, WithRoom };
  const struct {
    const char* name;
    LockFile lockFile;
    const char* expects;
  } cases[] = {
      {"no lock file", LockFile::None, "refused"},
      {"a lock file with holes", LockFile::WithHoles, "refused"},
      {"a lock file with its room", LockFile::WithRoom, "opened"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string company = disk_ + "/" + std::to_string(&c - cases);
    std::filesystem::create_directories(company);
    std::filesystem::copy_file(source + "/NOTES.adt", company + "/NOTES.adt");
    if (c.lockFile != LockFile::None) {
      const int fd = ::open((company + "/.ads.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(c.lockFile == LockFile::WithRoom ? posix_fallocate(fd, 0, 8192 * 8) : ftruncate(fd, 8192 * 8), 0);
      ::close(fd);
    }
    Fill();
    const pid_t pid = fork();
    if (pid == 0) {
      setenv(kOpenerVariable, company.c_str(), 1);
      setenv(kOpenerExpects, c.expects, 1);
      const char* argv[] = {"engine_tests", "--gtest_filter=FullDiskOpener.AnotherProgramOpensTheTable", nullptr};
      execv("/proc/self/exe", const_cast<char* const*>(argv));
      _exit(127);
    }
    int status = -1;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    Free();
    EXPECT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other program's checks failed";
  }
}

}  // namespace
