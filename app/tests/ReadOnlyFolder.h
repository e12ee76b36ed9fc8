// A folder made read-only for a test for real: by its permissions, or, as permissions do not stop
// root, by a read-only bind mount in a mount namespace of this thread.
#pragma once

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const std::string& folder) : folder_(folder) {
    if (geteuid() != 0) {
      made_ = chmod(folder.c_str(), 0555) == 0;
      return;
    }
    made_ = unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
            mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0;
    mounted_ = made_;
    made_ = made_ && mount(nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }
  ~ReadOnlyFolder() {
    if (geteuid() != 0) chmod(folder_.c_str(), 0755);
    if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
  }
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
  bool Made() const { return made_; }

 private:
  std::string folder_;
  bool made_ = false;
  bool mounted_ = false;
};

