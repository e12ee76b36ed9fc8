// A temporary folder per test that also stands in as the configuration folder, so the drive
// map, ini files and the registry store of a test never touch the user's own.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "platform/runtime/Types.h"

// A fresh folder in the system's temporary folder, named prefix + six random characters;
// empty when none could be made.
inline String MakeTempFolder(const String& prefix) {
  String pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
  return mkdtemp(pattern.data()) ? pattern : String();
}

class IoTestFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = MakeTempFolder("kovar-io-");
    ASSERT_FALSE(root_.empty());
    const char* old = std::getenv("XDG_CONFIG_HOME");
    hadConfig_ = old != nullptr;
    if (old) oldConfig_ = old;
    setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
    savedCwd_ = std::filesystem::current_path();
    // Relative names a test uses by mistake land in the temporary folder too.
    std::filesystem::current_path(root_);
  }
  void TearDown() override {
    std::filesystem::current_path(savedCwd_);
    if (hadConfig_) setenv("XDG_CONFIG_HOME", oldConfig_.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
    std::filesystem::remove_all(root_);
  }
  String Root() const { return root_; }
  String Config() const { return root_ + "/config/kovar"; }
  void WriteFile(const String& path, const String& content) const {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
  }
  static String ReadFile(const String& path) {
    std::ifstream in(path, std::ios::binary);
    return String(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  String root_;
  String oldConfig_;
  bool hadConfig_ = false;
  std::filesystem::path savedCwd_;
};
