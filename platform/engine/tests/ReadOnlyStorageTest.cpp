// Company folders this program may not change: on read-only storage, or another user's files and
// folders. Tables open read-only and read as usual, writes give the read-only code naming the
// table, nothing is written beside the files, and what cannot be read at all says access was
// denied. The checks run in a forked child that meets the permissions for real: an ordinary user
// when the tests run as root, or a private read-only mount.
#include "platform/engine/tests/EngineFixture.h"

#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sched.h>
#include <set>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uid_t kNobody = 65534;

class ReadOnlyStorageTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    CreatePayTable({"B", "A"});
    // The lock file exists, as in any folder a program has worked in.
    ASSERT_TRUE(std::filesystem::exists(folder + "/.ads.lock"));
    chmod(folder.c_str(), 0755);
  }

  // Runs body in a child, as an ordinary user when asked and possible; answers what it wrote.
  template <class Body>
  static std::string InChild(bool asOtherUser, Body body) {
    int out[2];
    EXPECT_EQ(pipe(out), 0);
    pid_t pid = fork();
    if (pid == 0) {
      close(out[0]);
      std::string text;
      if (asOtherUser && geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) text = "no other user";
      if (text.empty()) text = body();
      (void)!write(out[1], text.data(), text.size());
      _exit(0);
    }
    close(out[1]);
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return text;
  }

  static std::string Code(UNSIGNED32 rc) { return std::to_string(rc); }

  // Opens PAY in a folder, reads it every way and tries every kind of write; a transcript.
  static std::string ReadAndTryWrites(const std::string& where) {
    std::string out;
    ADSHANDLE c = 0;
    if (AdsConnect(where.c_str(), &c) != AE_SUCCESS) return "connect " + LastErrorText();
    ADSHANDLE t = 0;
    if (AdsOpenTable(c, "PAY", nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &t) != AE_SUCCESS) return "open " + LastErrorText();
    UNSIGNED32 options = 0;
    AdsGetTableOpenOptions(t, &options);
    out += "readonly=" + std::to_string((options & ADS_READONLY) != 0);
    ADSHANDLE index = 0;
    AdsGetIndexHandle(t, "CODE", &index);
    out += " walk=";
    for (UNSIGNED32 recno : Walk(index)) out += std::to_string(recno);
    AdsGotoTop(index);
    out += " first=" + GetText(t, "CODE") + GetText(t, "AMOUNT");
    UNSIGNED16 found = 0;
    AdsSeek(index, reinterpret_cast<const UNSIGNED8*>("B"), 1, ADS_STRINGKEY, ADS_HARDSEEK, &found);
    out += " seek=" + std::to_string(found) + "@" + std::to_string(RecNo(t));
    out += " edit=" + Code(AdsSetField(t, "AMOUNT", reinterpret_cast<const UNSIGNED8*>("9"), 1));
    const std::string text = LastErrorText();
    out += text.find("\"" + where + "/PAY.adt\"") != std::string::npos ? " named" : " unnamed: " + text;
    out += " append=" + Code(AdsAppendRecord(t));
    out += " delete=" + Code(AdsDeleteRecord(t));
    ADSHANDLE statement = 0;
    AdsCreateSQLStatement(c, &statement);
    ADSHANDLE cursor = 0;
    out += " select=" + Code(AdsExecuteSQLDirect(statement, "SELECT * FROM PAY WHERE AMOUNT = 7", &cursor));
    if (cursor) out += "/" + std::to_string(Walk(cursor).size());
    AdsCloseTable(cursor);
    out += " update=" + Code(AdsExecuteSQLDirect(statement, "UPDATE PAY SET AMOUNT = 1", &cursor));
    AdsCloseSQLStatement(statement);
    AdsCloseTable(t);
    out += " exclusive=" + Code(AdsOpenTable(c, "PAY", nullptr, ADS_ADT, ADS_ANSI, 1, 1, ADS_EXCLUSIVE, &t));
    AdsCloseTable(t);
    AdsDisconnect(c);
    return out;
  }

  static constexpr const char* kReadOnlyTranscript =
      "readonly=1 walk=21 first=A   7 seek=1@1 edit=6118 named append=6118 delete=6118 select=0/2 update=6118 "
      "exclusive=0";

  std::set<std::string> Entries() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
  }
  std::string FileBytes() const {
    std::ifstream in(folder + "/PAY.adt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(ReadOnlyStorageTest, ReadOnlyStorageOpensForReading) {
  // A private read-only view of the folder: the child is root, so only the mount stands in the way.
  const std::string view = folder + "-view";
  std::filesystem::create_directory(view);
  const std::string before = FileBytes();
  const std::string transcript = InChild(false, [&]() -> std::string {
    if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount(folder.c_str(), view.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        mount(nullptr, view.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
      return "no mount";
    return ReadAndTryWrites(view);
  });
  std::filesystem::remove(view);
  if (transcript == "no mount") GTEST_SKIP() << "A private read-only mount is not possible here.";
  EXPECT_EQ(transcript, kReadOnlyTranscript);
  EXPECT_EQ(FileBytes(), before);
}

TEST_F(ReadOnlyStorageTest, AnotherUsersFilesOpenForReadingAndNothingIsWrittenBesideThem) {
  // The folder is the other user's, or open to all while the files stay the other user's.
  for (mode_t folderMode : {mode_t{0755}, mode_t{0777}}) {
    chmod(folder.c_str(), folderMode);
    const std::set<std::string> entries = Entries();
    const std::string before = FileBytes();
    const std::string transcript = InChild(true, [&] { return ReadAndTryWrites(folder); });
    if (transcript == "no other user") GTEST_SKIP() << "No ordinary user to run as.";
    EXPECT_EQ(transcript, kReadOnlyTranscript) << std::oct << folderMode;
    EXPECT_EQ(Entries(), entries) << std::oct << folderMode;
    EXPECT_EQ(FileBytes(), before) << std::oct << folderMode;
  }
  // The owner still works with the table as before.
  chmod(folder.c_str(), 0755);
  ADSHANDLE t = Open("PAY");
  SetText(t, "AMOUNT", "8");
  EXPECT_EQ(AdsWriteRecord(t), AE_SUCCESS) << LastErrorText();
  AdsCloseTable(t);
}

TEST_F(ReadOnlyStorageTest, WhatCannotBeReadSaysAccessWasDeniedNamingIt) {
  const std::string hidden = folder + "/hidden";
  std::filesystem::create_directory(hidden);
  std::filesystem::copy_file(folder + "/PAY.adt", hidden + "/PAY.adt");
  std::filesystem::copy_file(folder + "/PAY.adt", folder + "/SECRET.adt");
  chmod(hidden.c_str(), 0700);
  chmod((folder + "/SECRET.adt").c_str(), 0600);
  const std::string transcript = InChild(true, [&] {
    std::string out;
    auto note = [&](const char* what, UNSIGNED32 rc) { out += what + ("=" + Code(rc)) + " " + LastErrorText() + "\n"; };
    ADSHANDLE c = 0, t = 0;
    note("connect", AdsConnect(hidden.c_str(), &c));
    AdsConnect(folder.c_str(), &c);
    note("file", AdsOpenTable(c, "SECRET", nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &t));
    note("inside", AdsOpenTable(c, "hidden\\PAY", nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &t));
    return out;
  });
  if (transcript == "no other user") GTEST_SKIP() << "No ordinary user to run as.";
  const std::string denied = std::to_string(AE_ACCESS_DENIED) + " " + std::to_string(AE_ACCESS_DENIED) +
                             " Access to the file or folder was denied. ";
  EXPECT_EQ(transcript, "connect=" + denied + "\"" + hidden + "\".\n" +  //
                            "file=" + denied + "\"" + folder + "/SECRET.adt\".\n" +  //
                            "inside=" + denied + "\"" + hidden + "\".\n");
}

TEST_F(ReadOnlyStorageTest, ForeignFilesAndMissingTablesKeepTheirMessagesWithForwardSlashes) {
  std::ofstream(folder + "/OLD.adt") << "not one of our tables, but readable";
  ADSHANDLE t = 0;
  EXPECT_EQ(AdsOpenTable(connection, "OLD", nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &t), AE_NOT_ENGINE_TABLE);
  EXPECT_NE(LastErrorText().find("not a table of this database engine"), std::string::npos);
  EXPECT_EQ(AdsOpenTable(connection, "sub\\MISSING", nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &t), AE_TABLE_NOT_FOUND);
  EXPECT_NE(LastErrorText().find("\"sub/MISSING\""), std::string::npos) << LastErrorText();
  ADSHANDLE c = 0;
  const std::string missing = folder + "\\nowhere";
  EXPECT_EQ(AdsConnect(missing.c_str(), &c), AE_PATH_NOT_FOUND);
  EXPECT_NE(LastErrorText().find("\"" + folder + "/nowhere\""), std::string::npos) << LastErrorText();
}

}  // namespace
