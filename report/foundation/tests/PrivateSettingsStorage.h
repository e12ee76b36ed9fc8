// The settings storage in a configuration folder of the test's own: the ini-file storage under
// its default name, in a temporary folder that stands for the user's configuration folder for
// the object's life and is removed after.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "report/foundation/IniStorage.h"

class TPrivateSettingsStorage {
 public:
  explicit TPrivateSettingsStorage(const std::string& name)
      : root_(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(root_);
    const char* old = std::getenv("XDG_CONFIG_HOME");
    hadOld_ = old != nullptr;
    saved_ = old ? old : "";
    ::setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
    TppIniStoragePlugIn::SetPlugInClass(TppIniFile::Class());
    TppIniStoragePlugIn::SetStorageName(TppIniFile::DefaultStorageName());
  }
  ~TPrivateSettingsStorage() {
    if (hadOld_) ::setenv("XDG_CONFIG_HOME", saved_.c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  TPrivateSettingsStorage(const TPrivateSettingsStorage&) = delete;
  TPrivateSettingsStorage& operator=(const TPrivateSettingsStorage&) = delete;

  const std::filesystem::path& Root() const { return root_; }

 private:
  std::filesystem::path root_;
  std::string saved_;
  bool hadOld_ = false;
};
