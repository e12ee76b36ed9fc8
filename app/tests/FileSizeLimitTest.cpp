// A write past the file-size limit (ulimit -f) in a child process started afresh, as the
// program starts: the limit's signal is ignored from the start, so a settings save and a table
// write fail with their messages and the program runs on, the old settings file whole.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/start/ProgramStartup.h"
#include "app/tests/PipeLines.h"
#include "platform/engine/Ace.h"
#include "platform/engine/TableDefinition.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/IniFiles.h"
#include "platform/runtime/tests/IoTestFolder.h"

namespace {

constexpr const char* kFolderVariable = "KOVAR_FILE_LIMIT_FOLDER";
constexpr rlim_t kLimit = 64 * 1024;

void Report(const std::string& line) { WriteLine(kReportFd, line); }

// The child: the program's first call, then the limit, then writes past it.
TEST(FileSizeLimitChild, WritesPastTheLimit) {
  const char* folder = std::getenv(kFolderVariable);
  if (!folder) GTEST_SKIP() << "run by FileSizeLimit.AWritePastTheLimitFailsWithItsMessageAndTheProgramRunsOn";
  IgnoreFileSizeSignal();
  rlimit limit{kLimit, kLimit};
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(4);

  try {
    TIniFile(std::string(folder) + "/KOVAR.Ini").WriteString("SETTING", "NOTE", String(2 * kLimit, 'x'));
    Report("ini saved");
  } catch (const Exception& e) {
    Report("ini: " + e.Message());
  }

  ADSHANDLE connection = 0, table = 0;
  TableDefinition d;
  d.AddField("NOTE", ADS_STRING, 200);
  if (AdsConnect(folder, &connection) != AE_SUCCESS || EngineCreateTable(connection, "NOTES", d) != AE_SUCCESS ||
      AdsOpenTable(connection, "NOTES", nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &table) != AE_SUCCESS)
    _exit(5);
  const auto fill = [](ADSHANDLE into) {
    UNSIGNED32 result = AE_SUCCESS;
    for (int row = 0; row < 4000 && result == AE_SUCCESS; ++row) {
      result = AdsAppendRecord(into);
      const std::string note(200, static_cast<char>('a' + row % 26));
      if (result == AE_SUCCESS) result = AdsSetString(into, "NOTE", note.c_str(), static_cast<UNSIGNED32>(note.size()));
      if (result == AE_SUCCESS) result = AdsWriteRecord(into);
    }
    return result;
  };
  const auto lastError = [] {
    UNSIGNED32 code = 0;
    char text[1024] = {};
    UNSIGNED16 length = sizeof text;
    AdsGetLastError(&code, text, &length);
    return std::string(text, length);
  };
  if (fill(table) == AE_SUCCESS) Report("table written");
  else Report("table: " + lastError());

  // The same inside a transaction, whether a write or the commit meets the limit.
  ADSHANDLE later = 0;
  if (EngineCreateTable(connection, "LATER", d) != AE_SUCCESS ||
      AdsOpenTable(connection, "LATER", nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &later) != AE_SUCCESS ||
      AdsBeginTransaction(connection) != AE_SUCCESS)
    _exit(6);
  UNSIGNED32 result = fill(later);
  if (result == AE_SUCCESS) result = AdsCommitTransaction(connection);
  if (result == AE_SUCCESS) {
    Report("transaction committed");
  } else {
    Report("transaction: " + lastError());
    AdsRollbackTransaction(connection);
  }
  Report("ran on");
  _exit(0);
}

using FileSizeLimit = IoTestFolder;

TEST_F(FileSizeLimit, AWritePastTheLimitFailsWithItsMessageAndTheProgramRunsOn) {
  const std::string ini = Root() + "/KOVAR.Ini";
  WriteFile(ini, "[SETTING]\r\nGLID=VUD\r\n");
  int reports[2];
  ASSERT_EQ(pipe2(reports, O_CLOEXEC), 0);
  // The child starts with the signal's default action, as a shell starts the program, even
  // where this test program ignores it.
  const pid_t pid = StartChildTest(
      {"FileSizeLimitChild.WritesPastTheLimit", {std::string(kFolderVariable) + "=" + Root()}, -1, reports[1], {SIGXFSZ}});
  const bool spawned = pid > 0;
  close(reports[1]);
  std::vector<std::string> lines;
  std::string line;
  for (char c = 0; spawned && read(reports[0], &c, 1) == 1;) {
    if (c != '\n') {
      line += c;
      continue;
    }
    lines.push_back(line);
    line.clear();
  }
  close(reports[0]);
  ASSERT_TRUE(spawned);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_EQ(lines.size(), 4u) << testing::PrintToString(lines);
  EXPECT_EQ(lines[0], "ini: Unable to write to " + ini + " (File too large.)");
  EXPECT_EQ(lines[1].rfind("table: ", 0), 0u) << lines[1];
  // The engine's sentences go on after the system's cause, and end once.
  EXPECT_NE(lines[1].find("(File too large)"), std::string::npos) << lines[1];
  EXPECT_EQ(lines[1].find(".)"), std::string::npos) << lines[1];
  EXPECT_EQ(lines[2].rfind("transaction: ", 0), 0u) << lines[2];
  EXPECT_NE(lines[2].find("(File too large)."), std::string::npos) << lines[2];
  EXPECT_EQ(lines[2].find(".)"), std::string::npos) << lines[2];
  EXPECT_NE(lines[2].find(Root() + "/LATER.adt"), std::string::npos) << lines[2];
  EXPECT_EQ(lines[3], "ran on");
  EXPECT_EQ(ReadFile(ini), "[SETTING]\r\nGLID=VUD\r\n");
}

}  // namespace
