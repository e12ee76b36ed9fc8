// The text of an ini file as sections of name=value lines, with comments and blank lines
// kept where they stand, names matched ignoring case; and the safe-save and locking helpers
// the ini files and the registry store share.
#pragma once

#include <sys/types.h>

#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/runtime/Types.h"

namespace detail {

class IniDocument {
 public:
  // Lines end in CR LF, LF or CR. The first of duplicate sections or keys is the one read.
  void Parse(const String& text);
  // Lines end in CR LF.
  String Serialize() const;
  void Clear();

  bool HasSection(const String& section) const;
  // Null when the section or key is missing.
  const String* Find(const String& section, const String& key) const;
  // Replaces the value in place, or appends the key (and the section) at the end.
  void Set(const String& section, const String& key, const String& value);
  bool Delete(const String& section, const String& key);
  bool EraseSection(const String& section);
  // Adds an empty section when missing.
  void AddSection(const String& section);

  std::vector<String> Sections() const;
  std::vector<String> Keys(const String& section) const;
  std::vector<std::pair<String, String>> Values(const String& section) const;

 private:
  struct Line {
    bool isValue = false;
    String key;
    String value;
    String raw;  // comments, blank lines and text without '=' are written back as they were
  };
  struct Section {
    String name;
    std::vector<Line> lines;
    std::unordered_map<String, size_t> index;  // upper-cased key -> line
  };
  Section* FindSection(const String& section);
  const Section* FindSection(const String& section) const;
  static void Reindex(Section& section);
  void ReindexSections();

  Section prelude_;                // lines before the first section
  std::vector<Section> sections_;  // in file order
  std::unordered_map<String, size_t> sectionIndex_;
};

// What identifies one state of a file on disk; a cache is valid while it stays the same.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = -1;
  Int64 modifiedNs = -1;
  bool operator==(const FileIdentity&) const = default;
};
// False when the file is missing.
bool IdentityOf(const String& osPath, FileIdentity& identity);

// Reads a whole file; false (and errno set) when it cannot be read.
bool ReadWholeFile(const String& osPath, String& text);
// The start of a passing name beside a file named `base` in `folder` that adds `added` bytes to
// it: the name itself, or as much of it (cut between UTF-8 characters) as leaves the passing
// name within the folder's longest name, so any name the file system takes can be saved.
std::string PassingStem(const std::string& folder, const std::string& base, size_t added);
// Writes to a new file beside the target and renames it over the target, so a crash leaves
// either the old or the new contents, never a mix. Keeps the old file's permissions.
// Returns 0 or the errno value. The new file ("<target>.<random>~<check>.partial", the check a
// hash of the name and the random part, so no file a user names is taken for one; the target's
// name cut short by PassingStem where it is too long to carry the rest) is held while
// it is written; those of the target that nobody holds were left by a save that was killed, and
// go first (RemoveStaleSaves). Where the file system has no locks the copy is written unheld;
// when every try at a held copy is taken from under it, the answer is EAGAIN and no copy stays.
int ReplaceFile(const String& osPath, const String& data);
// Removes the passing files of saves of the file that were killed before they were renamed
// into place; a passing file a save is still writing stays. A loader of a saved file calls it.
void RemoveStaleSaves(const String& osPath);

// An open-file-description lock on a lock file, shared for reading or exclusive for writing;
// held until destruction.
class FileLock {
 public:
  FileLock(const String& osLockPath, bool exclusive);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace detail
