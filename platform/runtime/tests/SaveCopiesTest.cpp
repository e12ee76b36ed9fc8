// The copies a save writes beside its file: the clean-up of a killed save's copy takes no file a
// user named, and a file system whose lock fails neither loops nor leaves copies behind.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/file.h>

#include <atomic>
#include <cerrno>

#include "platform/runtime/IniFiles.h"
#include "platform/runtime/tests/IoTestFolder.h"
#include "platform/runtime/tests/KilledSave.h"

namespace {

// The error every lock of this program answers with while set; 0 lets locks through.
std::atomic<int> lockFailure{0};

struct LockFailureScope {
  explicit LockFailureScope(int error) { lockFailure = error; }
  ~LockFailureScope() { lockFailure = 0; }
};

}  // namespace

// Stands in for the C library's flock, as a file system without a lock service answers it.
extern "C" int flock(int fd, int operation) {
  if (const int error = lockFailure.load()) {
    errno = error;
    return -1;
  }
  using Flock = int (*)(int, int);
  static const auto real = reinterpret_cast<Flock>(dlsym(RTLD_NEXT, "flock"));
  return real(fd, operation);
}

using SaveCopies = IoTestFolder;

TEST_F(SaveCopies, TheCleanUpTakesOnlyTheProgramsOwnCopies) {
  const String name = Root() + "/KOVAR.Ini";
  WriteFile(name, "[SETTING]\r\nGLID=VUD\r\n");
  // Names a user may give: the old six-character shape, a word, and the new shape whose check
  // does not hold.
  const std::vector<String> users{"KOVAR.Ini.AbC123.partial", "KOVAR.Ini.Xy12Ab.partial", "KOVAR.Ini.backup.partial",
                                  "KOVAR.Ini.AbCdEf1234~00000000.partial"};
  for (const String& user : users) WriteFile(Root() + "/" + user, "mine");
  std::vector<String> alone{"KOVAR.Ini"};
  alone.insert(alone.end(), users.begin(), users.end());
  std::sort(alone.begin(), alone.end());

  ASSERT_TRUE(SaveKilledHalfWay(name));
  ASSERT_EQ(NamesIn(Root()).size(), alone.size() + 1);
  EXPECT_EQ(TIniFile(name).ReadString("SETTING", "GLID", ""), "VUD");
  EXPECT_EQ(NamesIn(Root()), alone) << "the load removes the killed save's copy and no other";

  ASSERT_TRUE(SaveKilledHalfWay(name));
  TIniFile(name).WriteString("SETTING", "GLID", "GEP");
  EXPECT_EQ(NamesIn(Root()), alone) << "so does the next save";
  for (const String& user : users) EXPECT_EQ(ReadFile(Root() + "/" + user), "mine") << user;
}

// Where no lock can be had (ENOLCK, as a file system without a lock service answers) the save
// is made unheld; where each lock is refused as held (EWOULDBLOCK) a bounded number of tries
// ends in the write error, the old file whole and none of the tries' copies left.
TEST_F(SaveCopies, AFailingLockEndsInASaveOrAnErrorWithNoCopyLeft) {
  const String name = Root() + "/KOVAR.Ini";
  WriteFile(name, "[SETTING]\r\nGLID=VUD\r\n");
  const std::vector<String> alone{"KOVAR.Ini"};
  {
    LockFailureScope noLocks(ENOLCK);
    TIniFile(name).WriteString("SETTING", "GLID", "GEP");
  }
  EXPECT_EQ(ReadFile(name), "[SETTING]\r\nGLID=GEP\r\n");
  EXPECT_EQ(NamesIn(Root()), alone);

  {
    LockFailureScope alwaysHeld(EWOULDBLOCK);
    try {
      TIniFile(name).WriteString("SETTING", "GLID", "EMP");
      ADD_FAILURE() << "the save should have failed";
    } catch (const EIniFileException& e) {
      EXPECT_EQ(String(e.Message()).rfind("Unable to write to " + name, 0), 0u) << e.Message();
    }
  }
  EXPECT_EQ(ReadFile(name), "[SETTING]\r\nGLID=GEP\r\n");
  EXPECT_EQ(NamesIn(Root()), alone);
}

// Names the file system takes up to its longest (255 bytes): 76 and 85 letters that are three
// bytes each on the disk (the euro sign), and 255 plain letters. Each can be saved, its copy
// within the longest name; a killed save's copy is cleaned up, and a user's file that looks like
// a copy of the cut name, or a copy of another long name beginning the same, stays.
TEST_F(SaveCopies, ANameAsLongAsTheFileSystemTakesIsSavedAndItsCopiesCleanedUp) {
  for (const auto& [letter, count] : std::vector<std::pair<String, int>>{{"\x80", 76}, {"\x80", 85}, {"n", 255}}) {
    String base;
    for (int i = 0; i < count; ++i) base += letter;
    const String onDisk = detail::FileNameToOs(base);
    SCOPED_TRACE(std::to_string(onDisk.size()) + " bytes");
    ASSERT_LE(onDisk.size(), 255u);
    const String name = Root() + "/" + base;
    TIniFile(name).WriteString("SETTING", "GLID", "VUD");
    ASSERT_EQ(TIniFile(name).ReadString("SETTING", "GLID", ""), "VUD");
    EXPECT_EQ(NamesIn(Root()), std::vector<String>{onDisk});

    // The copy's name starts with the whole characters of the name that fit.
    const std::string stem = detail::PassingStem(Root(), onDisk, 28);
    EXPECT_LE(stem.size() + 28, 255u);
    EXPECT_EQ(onDisk.compare(0, stem.size(), stem), 0);
    EXPECT_EQ(stem.size() % detail::FileNameToOs(letter).size(), 0u) << "cut between characters";
    // Another long name that begins as this one does, and a user's name shaped like a copy.
    const String other = Root() + "/" + base.substr(0, base.size() - 1) + "x";
    const String otherOnDisk = detail::FileNameToOs(base.substr(0, base.size() - 1) + "x");
    WriteFile(Root() + "/" + otherOnDisk, "[SETTING]\r\nGLID=GEP\r\n");
    const String user = stem + ".AbCdEf1234~00000000.partial";
    WriteFile(Root() + "/" + user, "mine");
    ASSERT_EQ(ReadFile(Root() + "/" + user), "mine");
    ASSERT_TRUE(SaveKilledHalfWay(other));
    std::vector<String> kept{onDisk, otherOnDisk, user};
    std::sort(kept.begin(), kept.end());
    ASSERT_EQ(NamesIn(Root()).size(), kept.size() + 1) << "the killed save left its copy";
    TIniFile(name).WriteString("SETTING", "GLID", "PAY");
    EXPECT_EQ(NamesIn(Root()).size(), kept.size() + 1) << "a save of one name takes no copy of another";
    EXPECT_EQ(TIniFile(other).ReadString("SETTING", "GLID", ""), "GEP");
    EXPECT_EQ(NamesIn(Root()), kept) << "the load removes the killed save's copy and no other";
    EXPECT_EQ(ReadFile(Root() + "/" + user), "mine");
    EXPECT_EQ(TIniFile(name).ReadString("SETTING", "GLID", ""), "PAY");
    for (const String& left : kept) std::filesystem::remove(Root() + "/" + left);
  }
}
