// What an open keeps of a table's folder (its canonical path, its write check, the earlier
// commit's record) is asked again once the folder changed: a link moved elsewhere, a table file
// become a link or matched ignoring case, a record of the earlier commit made later, even with
// the folder's modification time put back.
#include "platform/engine/tests/EngineFixture.h"

#include "platform/engine/TablePath.h"

#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class FolderChecksTest : public EngineFixture {
 protected:
  // A folder under the test's own with table T holding one row, NAME = `row`.
  std::string FolderWithTable(const std::string& name, const std::string& row) {
    const std::string at = folder + "/" + name;
    std::filesystem::create_directories(at);
    ADSHANDLE c = 0, t = 0;
    EXPECT_EQ(AdsConnect(at.c_str(), &c), AE_SUCCESS);
    TableDefinition d;
    d.AddField("NAME", ADS_STRING, 10);
    EXPECT_EQ(EngineCreateTable(c, "T", d), AE_SUCCESS) << LastErrorText();
    EXPECT_EQ(AdsOpenTable(c, "T", nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &t), AE_SUCCESS) << LastErrorText();
    AdsAppendRecord(t);
    SetText(t, "NAME", row);
    EXPECT_EQ(AdsWriteRecord(t), AE_SUCCESS) << LastErrorText();
    AdsCloseTable(t);
    AdsDisconnect(c);
    return at;
  }

  // The first row's NAME of table `name` through a connection to `at`, or the error's text.
  static std::string FirstRow(const std::string& at, const char* name, UNSIGNED32 options = 0, ADSHANDLE* kept = nullptr) {
    ADSHANDLE c = 0, t = 0;
    if (AdsConnect(at.c_str(), &c) != AE_SUCCESS) return LastErrorText();
    std::string answer;
    if (AdsOpenTable(c, name, nullptr, ADS_ADT, ADS_ANSI, 1, 1, options, &t) != AE_SUCCESS) {
      answer = LastErrorText();
    } else {
      answer = GetText(t, "NAME");
      answer.erase(answer.find_last_not_of(' ') + 1);
      if (kept != nullptr) *kept = c;
      else AdsCloseTable(t);
    }
    if (kept == nullptr) AdsDisconnect(c);
    return answer;
  }

  // Puts a folder's modification time a minute back and waits until its change time lies far
  // enough back too, so that what an open sees of the folder is kept.
  static void Settle(const std::string& at) {
    timespec times[2];
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= 60;
    times[1] = times[0];
    ASSERT_EQ(utimensat(AT_FDCWD, at.c_str(), times, 0), 0);
    usleep(300000);
  }
};

// A folder named through a link, and a table file that is a link or differs in case: each open
// names the file the path names now, and two names of one file are one table.
TEST_F(FolderChecksTest, EachOpenFindsTheFileThePathNamesNow) {
  const std::string one = FolderWithTable("one", "ONE"), two = FolderWithTable("two", "TWO");
  const std::string via = folder + "/via";
  ASSERT_EQ(symlink(one.c_str(), via.c_str()), 0);
  Settle(folder);
  EXPECT_EQ(FirstRow(via, "T"), "ONE");
  EXPECT_EQ(FirstRow(via, "T"), "ONE");

  ASSERT_EQ(unlink(via.c_str()), 0);
  ASSERT_EQ(symlink(two.c_str(), via.c_str()), 0);
  Settle(folder);
  EXPECT_EQ(FirstRow(via, "T"), "TWO") << "the link now leads to the other folder";

  // The table file become a link to another name: both names open the one table.
  std::filesystem::rename(two + "/T.adt", two + "/U.adt");
  ASSERT_EQ(symlink("U.adt", (two + "/T.adt").c_str()), 0);
  Settle(two);
  ADSHANDLE holder = 0;
  EXPECT_EQ(FirstRow(via, "U", ADS_EXCLUSIVE, &holder), "TWO");
  EXPECT_NE(FirstRow(two, "T").find(std::to_string(AE_TABLE_IN_USE)), std::string::npos)
      << "T.adt is U.adt, held exclusively";
  AdsDisconnect(holder);

  // Only a name in another case is left: the resolver finds it.
  ASSERT_EQ(unlink((two + "/T.adt").c_str()), 0);
  std::filesystem::rename(two + "/U.adt", two + "/t.ADT");
  EXPECT_EQ(FirstRow(via, "T"), "TWO");
}

// A record of the earlier commit made after an open is refused at the next open, also when the
// folder's modification time is put back as it was: its change time still moved.
TEST_F(FolderChecksTest, ARecordOfTheEarlierCommitMadeLaterIsRefused) {
  const std::string at = FolderWithTable("company", "ONE");
  Settle(at);
  struct stat before {};
  ASSERT_EQ(stat(at.c_str(), &before), 0);
  EXPECT_EQ(FirstRow(at, "T"), "ONE");
  EXPECT_EQ(FirstRow(at, "T"), "ONE");

  std::filesystem::create_directory(at + "/.ads-commit");
  std::ofstream(at + "/.ads-commit/00000000deadbeef") << at << "/T.adt\n";
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, at.c_str(), times, 0), 0);
  const std::string refused = FirstRow(at, "T");
  EXPECT_NE(refused.find(std::to_string(AE_TRANSACTION)), std::string::npos) << refused;
  EXPECT_NE(refused.find("00000000deadbeef"), std::string::npos) << refused;

  std::filesystem::remove_all(at + "/.ads-commit");
  EXPECT_EQ(FirstRow(at, "T"), "ONE");
}

// An open asks a table path's folder several times: the quick answer is the one std::filesystem gives.
TEST(ParentFolderTest, IsTheFolderTheStandardLibraryGives) {
  for (const char* path : {"/a/b/T.adt", "/T.adt", "T.adt", "a/T.adt", "/a//T.adt", "/a/b/", "/", "", "a//b//c"})
    EXPECT_EQ(detail::ParentFolder(path), std::filesystem::path(path).parent_path().string()) << path;
}

}  // namespace
