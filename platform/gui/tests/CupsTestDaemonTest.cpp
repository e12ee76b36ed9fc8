// The printing tests' private daemon as a busy machine starts it: a daemon that ends before it
// listens is started again, and one that never listens fails the start with its own words.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/gui/tests/PrintTestSupport.h"

namespace {

class CupsTestDaemonStart : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!printtest::CupsdInstalled()) GTEST_SKIP() << "cupsd is not installed; the printing tests need it";
    std::string pattern = (std::filesystem::temp_directory_path() / "kovar-daemon-start-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    // Set only once the folder exists. Teardown takes an empty path to mean that nothing was made,
    // as after a skip, and then neither stops nor deletes anything.
    folder_ = pattern;
    std::filesystem::create_directory(folder_ / "bin");
  }
  void TearDown() override {
    if (folder_.empty()) return;
    printtest::Run(Script() + " stop " + (folder_ / "daemon").string() + " 2>&1");
    std::filesystem::remove_all(folder_);
  }

  // A cupsd earlier on the path that ends at once with a word on its first `ends` starts, then is
  // the real one.
  void StandInEndingFirst(int ends) {
    const std::string real = printtest::Run("command -v cupsd || echo /usr/sbin/cupsd");
    const std::filesystem::path standIn = folder_ / "bin" / "cupsd";
    // With ends = 1, the first start writes 1 and exits with an error, while the second writes 2
    // and passes its arguments to the real cupsd.
    std::ofstream(standIn) << "#!/bin/sh\n"
                           << "count=" << (folder_ / "starts").string() << "\n"
                           << "n=$(( $(cat $count 2>/dev/null || echo 0) + 1 )); echo $n >$count\n"
                           << "if [ $n -le " << ends << " ]; then echo \"stand-in ended, start $n\" >&2; exit 1; fi\n"
                           << "exec " << real.substr(0, real.find('\n')) << " \"$@\"\n";
    std::filesystem::permissions(standIn, std::filesystem::perms::owner_all);
  }
  std::string Start(int* status) {
    // The changed path applies to this one command, so the test process keeps its own.
    return printtest::Run("PATH=" + (folder_ / "bin").string() + ":$PATH " + Script() + " start " +
                              (folder_ / "daemon").string() + " 2>&1",
                          status);
  }
  int Starts() const {
    int n = 0;
    std::ifstream(folder_ / "starts") >> n;
    return n;
  }
  static std::string Script() { return printtest::SourceDir() + "/scripts/cups-test-daemon"; }

  std::filesystem::path folder_;
};

TEST_F(CupsTestDaemonStart, ADaemonEndingBeforeItListensIsStartedAgainAndServesItsQueues) {
  StandInEndingFirst(1);
  int status = -1;
  std::string server = Start(&status);
  ASSERT_EQ(status, 0) << server;
  EXPECT_EQ(Starts(), 2);
  while (!server.empty() && server.back() == '\n') server.pop_back();
  // Keeps the last line only, as the script may print other words first. With a single line rfind
  // gives npos, and adding 1 wraps to 0, which keeps it whole.
  server = server.substr(server.rfind('\n') + 1);
  const std::string queues = printtest::Run("CUPS_SERVER=" + server + " lpstat -h " + server + " -p 2>&1");
  EXPECT_NE(queues.find("KovarPlain"), std::string::npos) << queues;
}

TEST_F(CupsTestDaemonStart, ADaemonThatNeverListensFailsTheStartWithItsOwnWords) {
  StandInEndingFirst(1000);
  int status = -1;
  const std::string output = Start(&status);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << output;
  EXPECT_EQ(Starts(), 3);
  EXPECT_NE(output.find("cupsd did not start, 3 times"), std::string::npos) << output;
  EXPECT_NE(output.find("stand-in ended, start 3"), std::string::npos) << output;
}

}  // namespace
