// The raw key text of an encrypted table is not left in the process's memory, freed or in use,
// once every table and statement that used it is closed: a forked child encrypts a table, opens
// it with its password, reads, changes and queries it through SQL, closes everything and waits;
// this process then reads the child's memory through /proc and looks for the key's text. Only the
// child ever held the key, so whatever is found is the child's own leftover. At exit, with the
// table still open, neither the text nor the key itself is left: the child is this program started
// again, which waits at the very end of its exit.
#include "platform/engine/tests/EngineFixture.h"

#include "platform/engine/CipherKeys.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

constexpr const char* kPassword = "KEYWIPE4417";
constexpr const char* kFolderVariable = "KOVAR_KEY_MEMORY_FOLDER";
constexpr const char* kReportVariable = "KOVAR_KEY_MEMORY_REPORT";

// The table's key, as this process derives it from the salt the table file keeps.
std::string KeyOf(const std::string& tableFile) {
  sqlite3* db = nullptr;
  std::string salt;
  int iterations = 0;
  if (sqlite3_open_v2(tableFile.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT salt, iterations FROM ads_cipher", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW) {
      salt.assign(static_cast<const char*>(sqlite3_column_blob(s, 0)), static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
      iterations = sqlite3_column_int(s, 1);
    }
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  if (salt.empty()) return {};
  return detail::DeriveCipherKey(kPassword, salt, iterations);
}

// The hex digits of the table's key text (without the x'...' around them).
std::string KeyDigits(const std::string& tableFile) {
  const std::string key = KeyOf(tableFile);
  if (key.empty()) return {};
  const std::string text = detail::RawKeyText(key);
  return text.substr(2, text.size() - 3);
}

// Every place in the writable memory of process `pid` where `needle` stands: the heap and the
// anonymous mappings (the sanitizer's shadow and reserve, far larger than any heap, left out).
// -1 when this process may not read that memory.
int PlacesIn(pid_t pid, const std::string& needle) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  const int mem = ::open(("/proc/" + std::to_string(pid) + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
  if (mem < 0) return -1;
  int found = 0;
  std::string line;
  std::string bytes;
  while (std::getline(maps, line)) {
    std::istringstream fields(line);
    std::string range, permissions;
    fields >> range >> permissions;
    if (permissions.size() < 2 || permissions[0] != 'r' || permissions[1] != 'w') continue;
    const std::size_t dash = range.find('-');
    const unsigned long long start = std::stoull(range.substr(0, dash), nullptr, 16);
    const unsigned long long end = std::stoull(range.substr(dash + 1), nullptr, 16);
    if (end - start > (1ull << 30)) continue;
    bytes.resize(end - start);
    const ssize_t n = ::pread(mem, bytes.data(), bytes.size(), static_cast<off_t>(start));
    if (n <= 0) continue;
    bytes.resize(static_cast<std::size_t>(n));
    for (std::size_t at = bytes.find(needle); at != std::string::npos; at = bytes.find(needle, at + 1)) ++found;
  }
  ::close(mem);
  return found;
}

class KeyMemoryTest : public EngineFixture {};

TEST_F(KeyMemoryTest, NoKeyTextIsLeftInMemoryOnceEveryTableIsClosed) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  if (child == 0) {
    ADSHANDLE c = 0, t = 0, s = 0, cursor = 0;
    TableDefinition d;
    d.AddField("NAME", ADS_STRING, 20);
    bool ok = AdsConnect(folder.c_str(), &c) == AE_SUCCESS && EngineCreateTable(c, "SECRET", d) == AE_SUCCESS &&
              AdsOpenTable(c, "SECRET", nullptr, ADS_ADT, ADS_ANSI, 1, 1, ADS_EXCLUSIVE, &t) == AE_SUCCESS &&
              AdsAppendRecord(t) == AE_SUCCESS && AdsWriteRecord(t) == AE_SUCCESS &&
              AdsEnableEncryption(t, kPassword) == AE_SUCCESS && AdsEncryptTable(t) == AE_SUCCESS &&
              AdsCloseTable(t) == AE_SUCCESS;
    ok = ok && AdsOpenTable(c, "SECRET", nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &t) == AE_SUCCESS &&
         AdsEnableEncryption(t, kPassword) == AE_SUCCESS && AdsGotoTop(t) == AE_SUCCESS &&
         AdsAppendRecord(t) == AE_SUCCESS && AdsWriteRecord(t) == AE_SUCCESS && AdsCloseTable(t) == AE_SUCCESS;
    ok = ok && AdsCreateSQLStatement(c, &s) == AE_SUCCESS && AdsStmtSetTablePassword(s, "secret.adt", kPassword) == AE_SUCCESS &&
         AdsExecuteSQLDirect(s, "SELECT count(*) FROM SECRET", &cursor) == AE_SUCCESS && AdsCloseTable(cursor) == AE_SUCCESS &&
         AdsCloseSQLStatement(s) == AE_SUCCESS;
    ok = ok && AdsDisconnect(c) == AE_SUCCESS;
    const char answer = ok ? '1' : '0';
    (void)!write(ready[1], &answer, 1);
    pause();
    _exit(0);
  }
  close(ready[1]);
  char answer = 0;
  ASSERT_EQ(read(ready[0], &answer, 1), 1);
  close(ready[0]);
  const std::string digits = answer == '1' ? KeyDigits(folder + "/SECRET.adt") : std::string();
  const int places = digits.empty() ? -2 : PlacesIn(child, digits.substr(0, 32));
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  ASSERT_EQ(answer, '1') << "the child encrypted, used and closed the table";
  ASSERT_EQ(digits.size(), 64u);
  if (places == -1) GTEST_SKIP() << "this process may not read its child's memory here";
  EXPECT_EQ(places, 0) << "the key text is left in the child's memory";
}

int reportFd = -1;

// The other program: encrypts a table, opens it with its password and leaves it open, as a
// statement that queried it; then ends. Its last exit handler (registered before the engine is
// first used, so it runs after the engine's end) tells the parent and waits to be killed. No
// fixture: the engine's first use is here.
TEST(KeyMemoryAtExit, HoldsAKeyUntilItsExit) {
  const char* at = std::getenv(kFolderVariable);
  if (!at) GTEST_SKIP() << "run by NoKeyIsLeftInMemoryAtExit only";
  reportFd = std::atoi(std::getenv(kReportVariable));
  std::atexit([] {
    const char done = 'x';
    (void)!write(reportFd, &done, 1);
    pause();
  });
  ADSHANDLE c = 0, t = 0, s = 0, cursor = 0;
  TableDefinition d;
  d.AddField("NAME", ADS_STRING, 20);
  const bool ok = AdsConnect(at, &c) == AE_SUCCESS && EngineCreateTable(c, "SECRET", d) == AE_SUCCESS &&
                  AdsOpenTable(c, "SECRET", nullptr, ADS_ADT, ADS_ANSI, 1, 1, ADS_EXCLUSIVE, &t) == AE_SUCCESS &&
                  AdsEnableEncryption(t, kPassword) == AE_SUCCESS && AdsEncryptTable(t) == AE_SUCCESS &&
                  AdsCloseTable(t) == AE_SUCCESS &&
                  AdsOpenTable(c, "SECRET", nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &t) == AE_SUCCESS &&
                  AdsEnableEncryption(t, kPassword) == AE_SUCCESS && AdsGotoTop(t) == AE_SUCCESS &&
                  AdsCreateSQLStatement(c, &s) == AE_SUCCESS &&
                  AdsStmtSetTablePassword(s, "secret.adt", kPassword) == AE_SUCCESS &&
                  AdsExecuteSQLDirect(s, "SELECT count(*) FROM SECRET", &cursor) == AE_SUCCESS;
  std::exit(ok ? 0 : 3);
}

TEST_F(KeyMemoryTest, NoKeyIsLeftInMemoryAtExit) {
  int done[2];
  ASSERT_EQ(pipe(done), 0);
  const pid_t child = fork();
  if (child == 0) {
    close(done[0]);
    setenv(kFolderVariable, folder.c_str(), 1);
    setenv(kReportVariable, std::to_string(done[1]).c_str(), 1);
    const char* argv[] = {"engine_tests", "--gtest_filter=KeyMemoryAtExit.HoldsAKeyUntilItsExit", nullptr};
    execv("/proc/self/exe", const_cast<char* const*>(argv));
    _exit(127);
  }
  close(done[1]);
  char answer = 0;
  const bool atTheEnd = read(done[0], &answer, 1) == 1;
  close(done[0]);
  const std::string key = atTheEnd ? KeyOf(folder + "/SECRET.adt") : std::string();
  const std::string digits = key.empty() ? std::string() : KeyDigits(folder + "/SECRET.adt");
  const int textPlaces = digits.empty() ? -1 : PlacesIn(child, digits.substr(0, 32));
  const int keyPlaces = key.empty() ? -1 : PlacesIn(child, key);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  ASSERT_TRUE(atTheEnd) << "the other program reached the end of its exit";
  ASSERT_EQ(key.size(), 32u);
  if (textPlaces == -1) GTEST_SKIP() << "this process may not read its child's memory here";
  EXPECT_EQ(textPlaces, 0) << "the key text is left in memory at exit";
  EXPECT_EQ(keyPlaces, 0) << "the key is left in memory at exit";
}

}  // namespace
