// A folder on a file system without a lock service (an NFS mount without its lock daemon): every
// byte lock is answered "No locks available". Opening a table there says so, naming the file,
// rather than that the table is locked or in use by someone who does not exist.
#include "platform/engine/tests/EngineFixture.h"

#include <dlfcn.h>
#include <fcntl.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdarg>

namespace {

// While set, every byte lock of this program is refused as a file system without locks refuses it.
std::atomic<bool> noLockService{false};

struct NoLockServiceScope {
  NoLockServiceScope() { noLockService = true; }
  ~NoLockServiceScope() { noLockService = false; }
};

bool IsLockCommand(int command) {
  switch (command) {
    case F_GETLK:
    case F_SETLK:
    case F_SETLKW:
    case F_OFD_GETLK:
    case F_OFD_SETLK:
    case F_OFD_SETLKW:
      return true;
    default:
      return false;
  }
}

int Forward(const char* name, int fd, int command, void* argument) {
  if (noLockService && IsLockCommand(command)) {
    errno = ENOLCK;
    return -1;
  }
  using Fcntl = int (*)(int, int, ...);
  const auto real = reinterpret_cast<Fcntl>(dlsym(RTLD_NEXT, name));
  return real(fd, command, argument);
}

}  // namespace

// Stand in for the C library's fcntl, as a file system without a lock service answers it (both
// names: callers built for large files reach the second).
extern "C" int fcntl(int fd, int command, ...) {
  va_list arguments;
  va_start(arguments, command);
  void* argument = va_arg(arguments, void*);
  va_end(arguments);
  return Forward("fcntl", fd, command, argument);
}

extern "C" int fcntl64(int fd, int command, ...) {
  va_list arguments;
  va_start(arguments, command);
  void* argument = va_arg(arguments, void*);
  va_end(arguments);
  return Forward("fcntl64", fd, command, argument);
}

namespace {

class NoLockServiceTest : public EngineFixture {};

TEST_F(NoLockServiceTest, OpeningATableSaysTheFileSystemHasNoLocksAndNamesTheFile) {
  TableDefinition d;
  d.AddField("NAME", ADS_STRING, 10);
  ASSERT_EQ(EngineCreateTable(connection, "PEOPLE", d), AE_SUCCESS) << LastErrorText();
  {
    NoLockServiceScope scope;
    // A connection of its own, made without locks too.
    ADSHANDLE c = 0, t = 0;
    const UNSIGNED32 connected = AdsConnect(folder.c_str(), &c);
    const UNSIGNED32 opened = connected == AE_SUCCESS
                                  ? AdsOpenTable(c, "PEOPLE", nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &t)
                                  : connected;
    const std::string message = LastErrorText();
    if (t != 0) AdsCloseTable(t);
    if (c != 0) AdsDisconnect(c);
    EXPECT_NE(opened, AE_SUCCESS);
    EXPECT_NE(opened, AE_TABLE_IN_USE) << message;
    EXPECT_NE(opened, AE_TABLE_LOCKED) << message;
    EXPECT_EQ(message.find("database is locked"), std::string::npos) << message;
    EXPECT_NE(message.find("No locks available"), std::string::npos) << message;
    EXPECT_NE(message.find(folder + "/"), std::string::npos) << message;
  }
  // With locks again, the table opens.
  ADSHANDLE t = Open("PEOPLE");
  EXPECT_NE(t, 0u);
  AdsCloseTable(t);
}

// A report's SQL read there is refused at once, saying so and naming the folder's file, rather
// than waited on as if another program held the tables. Its connection was made with locks.
TEST_F(NoLockServiceTest, ASqlReadSaysTheFileSystemHasNoLocksAtOnce) {
  TableDefinition d;
  d.AddField("NAME", ADS_STRING, 10);
  ASSERT_EQ(EngineCreateTable(connection, "PEOPLE", d), AE_SUCCESS) << LastErrorText();
  ADSHANDLE statement = 0, cursor = 0;
  ASSERT_EQ(AdsCreateSQLStatement(connection, &statement), AE_SUCCESS);
  UNSIGNED32 read = AE_SUCCESS;
  std::string message;
  const auto start = std::chrono::steady_clock::now();
  {
    NoLockServiceScope scope;
    read = AdsExecuteSQLDirect(statement, "SELECT NAME FROM PEOPLE", &cursor);
    message = LastErrorText();
  }
  const auto took = std::chrono::steady_clock::now() - start;
  if (cursor != 0) AdsCloseTable(cursor);
  AdsCloseSQLStatement(statement);
  EXPECT_NE(read, AE_SUCCESS);
  EXPECT_NE(message.find("No locks available"), std::string::npos) << message;
  EXPECT_NE(message.find(folder + "/"), std::string::npos) << message;
  EXPECT_LT(took, std::chrono::seconds(2)) << "waited as for another program";
}

}  // namespace
