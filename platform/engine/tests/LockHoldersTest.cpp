// Who holds a lock: each kind of lock another process can take on a file (a process's own byte
// lock, an open file description's, a whole-file flock a child shares) names exactly the
// processes holding it, whichever way the lookup finds them; a lock on another file, a read lock
// where only writes count, a byte outside the range and this process's own locks name nobody.
#include "platform/engine/LockHolders.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

enum class Kind { Process, Description, Flock };

// A process holding a lock of the kind on bytes [from, from + length) (length 0: to the end) of
// the file until it is ended; a flock is taken by the child and shared with a grandchild, and
// the child then ends, leaving the grandchild alone holding it.
class Holder {
 public:
  Holder(const std::string& file, Kind kind, short type, off_t from, off_t length) {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      const int fd = open(file.c_str(), O_RDWR);
      struct flock lock {};
      lock.l_type = type;
      lock.l_whence = SEEK_SET;
      lock.l_start = from;
      lock.l_len = length;
      bool held = false;
      if (kind == Kind::Process) held = fcntl(fd, F_SETLK, &lock) == 0;
      if (kind == Kind::Description) held = fcntl(fd, F_OFD_SETLK, &lock) == 0;
      if (kind == Kind::Flock && flock(fd, (type == F_WRLCK ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) {
        // The grandchild shares the description and so the lock; the taker goes.
        const pid_t sharer = fork();
        if (sharer > 0) _exit(0);
        held = sharer == 0;
      }
      const pid_t self = getpid();
      if (write(ready[1], held ? &self : nullptr, held ? sizeof self : 0) < 0) _exit(3);
      close(ready[1]);
      for (;;) pause();
    }
    close(ready[1]);
    pid_t holding = 0;
    if (pid_ > 0 && read(ready[0], &holding, sizeof holding) == sizeof holding) holding_ = holding;
    close(ready[0]);
    if (kind == Kind::Flock && pid_ > 0) waitpid(pid_, nullptr, 0);  // the taker has gone
  }
  ~Holder() {
    if (holding_ > 0) kill(holding_, SIGKILL);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;

  // The process holding the lock; 0 when it could not be taken.
  pid_t Holding() const { return holding_; }

 private:
  pid_t pid_ = -1;
  pid_t holding_ = 0;
};

std::string Named(pid_t pid) { return "(process " + std::to_string(pid) + ")"; }

class LockHoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/lock-holders-XXXXXX";
    folder = mkdtemp(pattern);
    for (const char* name : {"/TABLE.adt", "/OTHER.adt"}) std::ofstream(folder + name) << std::string(4096, 'x');
    file = folder + "/TABLE.adt";
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  std::string folder, file;
};

TEST_F(LockHoldersTest, NamesEachProcessHoldingALockOfEveryKindAndNobodyElse) {
  struct Case {
    const char* what;
    Kind kind;
    short type;
    off_t from, length;
    LockQuery query;  // path filled in below
    bool named;
  };
  const Case cases[] = {
      {"a process's write lock on a byte", Kind::Process, F_WRLCK, 100, 1, {{}, 100, true}, true},
      {"a process's write lock asked for any byte", Kind::Process, F_WRLCK, 100, 1, {{}, -1, true}, true},
      {"a process's lock to the end of the file", Kind::Process, F_WRLCK, 50, 0, {{}, 4000, true}, true},
      {"a process's lock beside the byte asked", Kind::Process, F_WRLCK, 100, 1, {{}, 101, true}, false},
      {"a process's read lock where only writes count", Kind::Process, F_RDLCK, 100, 1, {{}, 100, true}, false},
      {"a process's read lock where reads count", Kind::Process, F_RDLCK, 100, 1, {{}, 100, false}, true},
      {"a description's write lock", Kind::Description, F_WRLCK, 7, 2, {{}, 8, true}, true},
      {"a description's lock beside the byte asked", Kind::Description, F_WRLCK, 7, 2, {{}, 9, true}, false},
      {"a flock the taker's child holds alone", Kind::Flock, F_WRLCK, 0, 0, {{}, -1, true}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Holder holder(file, c.kind, c.type, c.from, c.length);
    ASSERT_GT(holder.Holding(), 0);
    LockQuery query = c.query;
    query.path = file;
    const std::string holders = LockHolders({query});
    if (c.named) EXPECT_NE(holders.find(Named(holder.Holding())), std::string::npos) << holders;
    else EXPECT_EQ(holders, "");
    if (c.named) EXPECT_EQ(holders.find(", "), std::string::npos) << "one holder named: " << holders;
    // The same lock says nothing of another file.
    EXPECT_EQ(LockHolders({{folder + "/OTHER.adt", query.byte, query.writeOnly}}), "");
  }
}

TEST_F(LockHoldersTest, NamesEveryHolderOfASharedLockAndNotThisProcess) {
  const Holder first(file, Kind::Process, F_RDLCK, 0, 0), second(file, Kind::Description, F_RDLCK, 0, 0);
  ASSERT_GT(first.Holding(), 0);
  ASSERT_GT(second.Holding(), 0);
  const int fd = open(file.c_str(), O_RDWR);
  struct flock own {};
  own.l_type = F_RDLCK;
  own.l_whence = SEEK_SET;
  ASSERT_EQ(fcntl(fd, F_SETLK, &own), 0);
  const std::string holders = LockHolders({{file, 10, false}});
  EXPECT_NE(holders.find(Named(first.Holding())), std::string::npos) << holders;
  EXPECT_NE(holders.find(Named(second.Holding())), std::string::npos) << holders;
  EXPECT_EQ(holders.find(Named(getpid())), std::string::npos) << holders;
  close(fd);
  EXPECT_EQ(LockHolders({{file, 10, false}}).find(Named(getpid())), std::string::npos);
}

TEST_F(LockHoldersTest, AFileNobodyLocksOrThatIsMissingNamesNobody) {
  EXPECT_EQ(LockHolders({{file, -1, false}}), "");
  EXPECT_EQ(LockHolders({{folder + "/MISSING.adt", -1, false}}), "");
  EXPECT_EQ(LockHolders({}), "");
}

}  // namespace
