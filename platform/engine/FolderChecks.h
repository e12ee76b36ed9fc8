// What an open of a table asks of its folder, kept per folder for the process and asked again only
// when a stat of the folder shows it changed: the folder's canonical path, whether this process
// may make files in it, and that it holds no record of the earlier commit. An open in a folder
// asked before pays a stat or two instead of a walk of the whole path and three more checks.
#pragma once

#include <optional>
#include <string>
#include <sys/stat.h>

namespace detail {

// What the short way of CanonicalExisting saw: the stat of the canonical folder and the lstat of
// the regular file in it at `path`, for the open that follows instead of looking again.
struct Sighting {
  std::string path;
  struct stat folder {};
  struct stat file {};
};

// The canonical operating-system path (UTF-8) of the existing file a table path (Windows-1252,
// as TableFileName makes it) names, as ResolveExisting and std::filesystem::weakly_canonical give
// it; nullopt when nothing is there. A folder whose path resolved as written is kept with its
// device and inode: while the path and the canonical path both still name that folder, a plain
// file named exactly so in it is the answer, and anything else (a link, a name matched ignoring
// case, a missing file) takes the full way, and leaves `seen` as it was.
std::optional<std::string> CanonicalExisting(const std::string& path, Sighting* seen = nullptr);

// Whether this process may make files in the folder of a table file (SQLite's journals); throws
// AE_TRANSACTION for a record of the earlier commit there (guard::CheckNoOldCommitRecord). The
// answer is kept while the folder's identity, mode, owner, modification and change times stay
// those seen before the checks, and those times lay 100 ms or more before them: a change made
// later moves one of them, even where a file system's clock counts in coarse steps.
// `seen`: the folder's stat taken just before by the same open.
bool FolderWritableAndClear(const std::string& folder, const struct stat* seen = nullptr);

}  // namespace detail
