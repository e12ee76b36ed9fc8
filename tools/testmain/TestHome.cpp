#include "tools/testmain/TestHome.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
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
