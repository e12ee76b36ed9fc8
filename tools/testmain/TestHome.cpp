#include "tools/testmain/TestHome.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

// Set to the folder while it stands for the home folder; a child test program inherits it.
constexpr const char* kMarker = "KOVAR_TEST_HOME";

void PointHomeAt(const std::string& folder) {
  setenv("HOME", folder.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (folder + "/.config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (folder + "/.cache").c_str(), 1);
  setenv("XDG_DATA_HOME", (folder + "/.local/share").c_str(), 1);
  setenv("XDG_STATE_HOME", (folder + "/.local/state").c_str(), 1);
  setenv(kMarker, folder.c_str(), 1);
  // The test framework's temporary folder too: files the tests name there stay this run's own.
  const std::string temporary = folder + "/tmp";
  std::error_code ignored;
  std::filesystem::create_directories(temporary, ignored);
  setenv("TEST_TMPDIR", temporary.c_str(), 1);
}

bool IsFolder(const char* path) {
  std::error_code error;
  return path && *path == '/' && std::filesystem::is_directory(path, error);
}

// ---- the guarded home ----
// CTest gives each entry an empty, read-only home and checks it afterwards; a program run by hand
// gets the same from here, so code that runs before main (a static object, a library's start-up)
// or after it never writes into the user's home. Made before anything else of the program runs
// (the executable's pre-initialisation), checked and removed after everything else at exit.

char gGuardedHome[4096];
pid_t gGuardingProcess = 0;

void CheckGuardedHome() {
  // A forked child (a death test's) leaves the folder to the process that made it.
  if (gGuardingProcess != getpid()) return;
  const std::filesystem::path folder(gGuardedHome);
  std::error_code error;
  std::string found;
  for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    found += "  " + it->path().lexically_relative(folder).string() + "\n";
  chmod(gGuardedHome, 0700);
  std::filesystem::remove_all(folder, error);
  if (found.empty()) return;
  std::fflush(stdout);
  std::fprintf(stderr, "the test program wrote into the guarded home %s, not into its own:\n%s", gGuardedHome,
               found.c_str());
  _exit(1);
}

// The entry's value when it names the variable, else null.
const char* ValueIn(const char* aEntry, const char* aName) {
  const size_t length = strlen(aName);
  return strncmp(aEntry, aName, length) == 0 && aEntry[length] == '=' ? aEntry + length + 1 : nullptr;
}

bool IsFolderPath(const char* aPath) {
  struct stat seen;
  return aPath && *aPath == '/' && stat(aPath, &seen) == 0 && S_ISDIR(seen.st_mode);
}

// Plain C only: no library of the program, the C++ runtime's included, has started yet. The C
// library takes the environment from the process's own list after this, so the list is changed
// in place (setenv's copy would be lost): HOME points at the guarded folder, the XDG folders go.
void GuardHome(int, char**, char** aEnvironment) {
  if (!aEnvironment) return;
  const char* temporary = nullptr;
  for (char** entry = aEnvironment; *entry; ++entry) {
    // A program a test program started lives in its parent's home.
    if (IsFolderPath(ValueIn(*entry, kMarker))) return;
    if (const char* value = ValueIn(*entry, "TMPDIR")) temporary = value;
  }
  if (!IsFolderPath(temporary)) temporary = "/tmp";
  const int length = std::snprintf(gGuardedHome, sizeof gGuardedHome, "%s/kovar-guarded-home-XXXXXX", temporary);
  if (length <= 0 || length >= static_cast<int>(sizeof gGuardedHome) || !mkdtemp(gGuardedHome)) {
    std::fprintf(stderr, "cannot make a guarded home folder in the temporary folder\n");
    _exit(1);
  }
  // Read-only stops a writer outright, except one running as root: the check at exit still sees it.
  chmod(gGuardedHome, 0555);
  static char home[sizeof gGuardedHome + 8];
  std::snprintf(home, sizeof home, "HOME=%s", gGuardedHome);
  // HOME takes the place of the first of these the list has; the list only shrinks.
  char** kept = aEnvironment;
  bool placed = false;
  for (char** entry = aEnvironment; *entry; ++entry) {
    bool dropped = false;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
      dropped = dropped || ValueIn(*entry, name);
    if (!dropped) *kept++ = *entry;
    else if (!placed) *kept++ = home, placed = true;
  }
  *kept = nullptr;
  gGuardingProcess = getpid();
  atexit(CheckGuardedHome);
}

// Runs before every other initialiser of the program and of the libraries it loads.
__attribute__((section(".preinit_array"), used)) void (*const gGuardHomeFirst)(int, char**, char**) = GuardHome;

}  // namespace

TTestHome::TTestHome() {
  if (const char* inherited = getenv(kMarker); IsFolder(inherited)) {
    folder_ = inherited;
    PointHomeAt(folder_);
    return;
  }
  std::error_code error;
  std::string pattern = (std::filesystem::temp_directory_path(error) / "kovar-test-home-XXXXXX").string();
  if (error || !mkdtemp(pattern.data())) {
    // Without a folder of its own the program must not fall back on the user's.
    std::fprintf(stderr, "cannot make a home folder for the tests in the temporary folder\n");
    std::exit(1);
  }
  folder_ = pattern;
  made_ = true;
  PointHomeAt(folder_);
}

TTestHome::~TTestHome() {
  if (!made_) return;
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}
