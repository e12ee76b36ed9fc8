// The check of a folder for what the earlier commit left (see JournalGuard.h).
#include "platform/engine/JournalGuard.h"

#include "platform/engine/EngineError.h"
#include "platform/engine/TablePath.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace guard {

// Looks in a folder for a leftover commit record and raises an error naming the first one it
// meets, or tries to remove the record folder when it finds none.
void CheckNoOldCommitRecord(const std::string& folder) {
  const std::string records = folder + "/.ads-commit";
  struct stat st {};
  // lstat does not follow links, so a symbolic link under this name counts as no record folder.
  if (::lstat(records.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  DIR* dir = ::opendir(records.c_str());
  if (dir == nullptr) return;
  std::string found;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    // A record's name is exactly 16 lowercase hex digits; other entries, "." and ".." among them,
    // are passed over.
    if (name.size() == 16 && name.find_first_not_of("0123456789abcdef") == std::string::npos) {
      found = name;
      break;
    }
  }
  ::closedir(dir);
  // rmdir removes only an empty directory, so one holding other entries stays, and its failure is
  // ignored.
  if (found.empty()) {
    ::rmdir(records.c_str());  // nothing interrupted: later opens find no folder at all
    return;
  }
  RaiseEngineError(AE_TRANSACTION,
                   "A transaction over several tables of " + detail::QuotedPath(folder) +
                       " was interrupted under the earlier way of committing (its record " +
                       detail::QuotedPath(records + "/" + found) +
                       "): its tables may hold half of it. Open the folder once with the version of the program "
                       "that wrote it, or restore the folder from a backup.");
}

}  // namespace guard
