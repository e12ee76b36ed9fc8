// The home a test program runs in before and after its main, however it was started: an empty,
// read-only folder of its own, never the user's, and a program that writes into it fails.
#include <gtest/gtest.h>

#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// HOME as the program's static objects see it, before main.
struct TEarlyHome {
  TEarlyHome() {
    if (const char* home = getenv("HOME")) folder = home;
    struct stat seen;
    if (!folder.empty() && stat(folder.c_str(), &seen) == 0) mode = seen.st_mode & 0777;
  }
  // Asked for by the test below in a program of its own: a static object's end writes into
  // the home it was given, as careless start-up or shut-down code would.
  ~TEarlyHome() {
    if (getenv("KOVAR_GUARDED_HOME_TEST_WRITE") && !folder.empty())
      std::ofstream(folder + "/written-after-main") << "past the program's own home\n";
  }
  std::string folder;
  unsigned mode = 0;
};

const TEarlyHome gEarlyHome;

std::string RunShell(const std::string& aCommand, int& aStatus) {
  std::string output;
  FILE* pipe = popen(aCommand.c_str(), "r");
  if (!pipe) return output;
  std::array<char, 4096> buffer;
  std::size_t read = 0;
  while ((read = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) output.append(buffer.data(), read);
  aStatus = pclose(pipe);
  return output;
}

TEST(GuardedHomeTest, StaticObjectsSeeAnEmptyReadOnlyHomeOfTheProgramsOwn) {
  ASSERT_FALSE(gEarlyHome.folder.empty());
  EXPECT_EQ(std::filesystem::path(gEarlyHome.folder).filename().string().rfind("kovar-guarded-home-", 0), 0u)
      << gEarlyHome.folder;
  EXPECT_EQ(gEarlyHome.mode, 0555u);
  if (const passwd* user = getpwuid(getuid()); user && user->pw_dir) {
    EXPECT_NE(gEarlyHome.folder, user->pw_dir);
  }
  // Main gave the tests a home of their own in its place.
  const char* home = getenv("HOME");
  ASSERT_NE(home, nullptr);
  EXPECT_NE(std::string(home), gEarlyHome.folder);
}

// Started by hand, outside CTest, from a shell whose HOME is a folder standing for the user's:
// that folder stays empty, the guarded one goes, and a write into it fails the program.
TEST(GuardedHomeTest, AProgramStartedByHandWritesNothingIntoTheUsersHome) {
  const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "guarded-home-by-hand";
  std::filesystem::remove_all(folder);
  const std::filesystem::path user = folder / "user";
  const std::filesystem::path temporary = folder / "tmp";
  std::filesystem::create_directories(user);
  std::filesystem::create_directories(temporary);
  const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
  struct Case {
    const char* what;
    bool writes;
  } cases[] = {{"a program that keeps to its own home", false}, {"a program that writes past it", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string command =
        std::string("env -u KOVAR_TEST_HOME -u KOVAR_SUITE_SHARDS -u KOVAR_SUITE_SHARD -u GTEST_OUTPUT") +
        " -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_DATA_HOME -u XDG_STATE_HOME" + " HOME='" + user.string() +
        "' TMPDIR='" + temporary.string() + "'" + (c.writes ? " KOVAR_GUARDED_HOME_TEST_WRITE=1" : "") + " '" +
        program + "' --gtest_filter='GuardedHomeTest.StaticObjects*' 2>&1";
    int status = -1;
    const std::string output = RunShell(command, status);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), c.writes ? 1 : 0) << output;
    EXPECT_NE(output.find("PASSED"), std::string::npos) << output;
    EXPECT_EQ(output.find("wrote into the guarded home") != std::string::npos, c.writes) << output;
    if (c.writes) {
      EXPECT_NE(output.find("written-after-main"), std::string::npos) << output;
    }
    EXPECT_TRUE(std::filesystem::is_empty(user)) << "the user's home stays as it was";
    // Neither the guarded home nor the program's own is left behind.
    EXPECT_TRUE(std::filesystem::is_empty(temporary)) << output;
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
