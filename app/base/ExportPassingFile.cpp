#include "app/base/ExportPassingFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "platform/runtime/IniDocument.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/SysUtils.h"

namespace {

// What a passing name adds to the target's name: ".part" and the number.
constexpr size_t kPassingAdded = 15;

// The target's path with its name cut, between characters, where the passing part would take it
// past the folder's longest name: the passing names start with it.
String PassingStemOf(const String& target) {
  const std::filesystem::path path(ResolvePath(target).c_str());
  const std::string name = path.filename().string();
  const std::string stem = detail::PassingStem(path.has_parent_path() ? path.parent_path().string() : std::string("."),
                                               name, kPassingAdded);
  if (stem.size() == name.size()) return target;
  const String::size_type slash = target.find_last_of("/\\");
  const String::size_type start = slash == String::npos ? 0 : slash + 1;
  return target.substr(0, start + detail::FileNameFromOs(stem).size());
}

// Whether name is stem + ".part" + digits.
bool IsPassingNameOf(const std::string& name, const std::string& base) {
  const std::string stem = base + ".part";
  if (name.size() <= stem.size() || name.compare(0, stem.size(), stem) != 0) return false;
  return name.find_first_not_of("0123456789", stem.size()) == std::string::npos;
}

// Removes the passing files of `target` that no export holds.
void RemoveStalePassingFiles(const String& target) {
  const std::filesystem::path path(target);
  const std::string base = path.filename().string();
  std::error_code ec;
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (!IsPassingNameOf(entry.path().filename().string(), base)) continue;
    const int fd = open(entry.path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    // Removed while held, so a new export cannot take it in between.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) unlink(entry.path().c_str());
    close(fd);
  }
}

bool SameFile(int fd, const String& path) {
  struct stat held {}, named {};
  return fstat(fd, &held) == 0 && stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

}  // namespace

TExportPassingFile::TExportPassingFile(const String& target) : target_(target) {
  const String stem = PassingStemOf(target);
  RemoveStalePassingFiles(ResolvePath(stem));
  String name;
  for (int n = 1;; ++n) {
    name = stem + ".part" + IntToStr(n);
    passing_ = ResolvePath(name);
    const int fd = open(passing_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;  // another export of the same name is writing it
    if (fd < 0) break;                        // the text file's open below says why
    // Held from the moment it exists; one removed as stale before it was held is made again.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && SameFile(fd, passing_)) {
      lockFd_ = fd;
      break;
    }
    close(fd);
  }
  AssignFile(file_, name);
  try {
    Rewrite(file_);
  } catch (...) {
    if (lockFd_ >= 0) {
      unlink(passing_.c_str());
      close(lockFd_);
    }
    throw;
  }
}

TExportPassingFile::~TExportPassingFile() {
  if (!committed_) {
    try {
      CloseFile(file_);
    } catch (...) {
    }
    unlink(passing_.c_str());
  }
  if (lockFd_ >= 0) close(lockFd_);
}

void TExportPassingFile::Commit() {
  CloseFile(file_);
  if (std::rename(passing_.c_str(), ResolvePath(target_).c_str()) != 0) throw EInOutError("File access denied", 5);
  committed_ = true;
}
