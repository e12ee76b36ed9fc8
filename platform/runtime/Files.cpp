// File and folder routines over POSIX calls, each name resolved first.
#include "platform/runtime/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <vector>

#include "platform/runtime/DateUtils.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/OsError.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Strings.h"

namespace detail {

// Wraps POSIX file calls and translates their results into DOS-style attributes and packed dates.
// A search works on a snapshot: FindFirst reads the whole folder, filters and sorts it into this
// state and returns the first entry, FindNext advances `next`, and FindClose lets the state go.
// Files created or deleted after FindFirst therefore do not change a running search. Names are
// converted on the way to the system and back, while matching and sorting use the converted form.
struct FindState {
  struct Entry {
    String name;
    Integer attr;
    Int64 size;
    Integer time;
  };
  std::vector<Entry> entries;
  size_t next = 0;
};

}  // namespace detail

namespace {

// Follows links, so callers see the target's type, size and time; an empty resolved name counts as
// not found.
bool StatOf(const String& name, struct stat& info) {
  const String os = ResolvePath(name);
  return !os.empty() && ::stat(os.c_str(), &info) == 0;
}

Integer PackDosDate(time_t seconds) {
  tm local{};
  localtime_r(&seconds, &local);
  if (local.tm_year < 80) return -1;  // before 1980 a DOS date cannot say it
  // Seven bits hold the year from 1980, then month, day, hour, minute and half the seconds. 15
  // March 2024, 10:30:45 packs as 44, 3, 15, 10, 30, 22 and reads back as 10:30:44.
  return static_cast<Integer>((static_cast<unsigned>(local.tm_year - 80) << 25) |
                              (static_cast<unsigned>(local.tm_mon + 1) << 21) |
                              (static_cast<unsigned>(local.tm_mday) << 16) |
                              (static_cast<unsigned>(local.tm_hour) << 11) |
                              (static_cast<unsigned>(local.tm_min) << 5) | (static_cast<unsigned>(local.tm_sec) / 2));
}

Integer AttrOf(const String& osName, const struct stat& info) {
  Integer attr = 0;
  if (S_ISDIR(info.st_mode)) attr |= faDirectory;
  else attr |= faArchive;
  // Read-only means that nobody has a write bit, not that this process may not write.
  if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) attr |= faReadOnly;
  if (!osName.empty() && osName[0] == '.' && osName != "." && osName != "..") attr |= faHidden;
  if (!S_ISDIR(info.st_mode) && !S_ISREG(info.st_mode)) attr |= faSysFile;
  return attr;
}

char Fold(char c) { return AnsiUpperChar(c); }

// Matches mask[m..] against name[n..]; '*' backtracks only to the latest star, so the
// work stays linear in practice.
bool Wildcard(const String& name, const String& mask) {
  size_t n = 0, m = 0;
  size_t starMask = String::npos, starName = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      // The star first matches nothing; its place is kept so that a later mismatch can come back
      // here.
      starMask = m++;
      starName = n;
      continue;
    }
    bool step = false;
    size_t nextM = m + 1;
    if (m < mask.size()) {
      if (mask[m] == '?') {
        step = true;
      } else if (mask[m] == '[') {
        const size_t close = mask.find(']', m + 1);
        // A '[' with no closing bracket is matched as an ordinary character.
        if (close != String::npos) {
          size_t k = m + 1;
          const bool negate = k < close && mask[k] == '!';
          if (negate) ++k;
          bool in = false;
          for (; k < close; ++k) {
            // Needs a character on both sides of the '-', so a '-' at the end of the set stands
            // for itself.
            if (k + 2 < close && mask[k + 1] == '-') {
              in = in || (Fold(name[n]) >= Fold(mask[k]) && Fold(name[n]) <= Fold(mask[k + 2]));
              k += 2;
            } else {
              in = in || Fold(name[n]) == Fold(mask[k]);
            }
          }
          // For "[!a-c]" and 'd', `in` is false and `negate` true, so the character matches.
          step = in != negate;
          nextM = close + 1;
        } else {
          step = Fold(name[n]) == '[';
        }
      } else {
        step = Fold(name[n]) == Fold(mask[m]);
      }
    }
    if (step) {
      ++n;
      m = nextM;
    } else if (starMask != String::npos) {
      // Lets the star take one more character and retries the rest. With "a*bd" against "abcbd",
      // the first 'b' fits but 'c' is not 'd'; the star then takes "b" and "bc" in turn, and "bd"
      // matches the end.
      m = starMask + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

// The listing's own rule: "name.*" also matches "name" without an extension.
bool ListingMatches(const String& name, const String& mask) {
  if (Wildcard(name, mask)) return true;
  // "*.*" finds "README" this way: the name has no dot, so ".*" is cut off and "*" is tried.
  return mask.size() >= 2 && mask.compare(mask.size() - 2, 2, ".*") == 0 && name.find('.') == String::npos &&
         Wildcard(name, mask.substr(0, mask.size() - 2));
}

// Needs a set FindHandle, which the callers see to. At the end of the list the record keeps its
// last entry.
Integer NextFound(TSearchRec& rec) {
  detail::FindState& state = *rec.FindHandle;
  if (state.next >= state.entries.size()) return ERROR_NO_MORE_FILES;
  const detail::FindState::Entry& entry = state.entries[state.next++];
  rec.Name = entry.name;
  rec.Attr = entry.attr;
  rec.Size = entry.size;
  rec.Time = entry.time;
  return 0;
}

}  // namespace

bool FileExists(const String& fileName) {
  struct stat info {};
  return StatOf(fileName, info) && !S_ISDIR(info.st_mode);
}

bool DirectoryExists(const String& directory) {
  struct stat info {};
  return StatOf(directory, info) && S_ISDIR(info.st_mode);
}

bool ForceDirectories(const String& directory) {
  if (directory.empty()) throw EInOutError("Unable to create directory", 0);
  std::error_code error;
  const String os = ResolvePath(directory);
  // With an error code passed in, file system failures come back as false instead of an exception.
  std::filesystem::create_directories(os, error);
  return !error && std::filesystem::is_directory(os, error);
}

// The process's umask narrows the mode; the parent folder must already exist.
bool CreateDir(const String& directory) { return ::mkdir(ResolvePath(directory).c_str(), 0777) == 0; }

bool RemoveDir(const String& directory) { return ::rmdir(ResolvePath(directory).c_str()) == 0; }

bool DeleteFile(const String& fileName) { return ::unlink(ResolvePath(fileName).c_str()) == 0; }

bool RenameFile(const String& oldName, const String& newName) {
  const String from = ResolvePath(oldName);
  const String to = ResolvePath(newName);
  // The check and the rename are one step here, so a file that appears in between cannot be
  // overwritten.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // These two codes mean the flag is not supported; any other failure is final.
  if (errno != EINVAL && errno != ENOSYS) return false;
  // File systems without the no-replace flag: check, then rename.
  struct stat info {};
  // lstat does not follow links, so even a dangling link counts as an existing target.
  if (::lstat(to.c_str(), &info) == 0) return false;
  return ::rename(from.c_str(), to.c_str()) == 0;
}

bool CopyFile(const String& existingName, const String& newName, bool failIfExists) {
  const int in = ::open(ResolvePath(existingName).c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat info {};
  if (::fstat(in, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(in);
    return false;
  }
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (failIfExists ? O_EXCL : O_TRUNC);
  // The source's permission bits apply, less the umask, when the target is created; an existing
  // target keeps its own.
  const int out = ::open(ResolvePath(newName).c_str(), flags, info.st_mode & 0777);
  if (out < 0) {
    ::close(in);
    return false;
  }
  bool ok = true;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    // write may take fewer bytes than it is offered, so the rest is sent again from `done`.
    for (ssize_t done = 0; ok && done < n;) {
      const ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) ok = false;
      else done += w;
    }
    if (!ok) break;
  }
  ::close(in);
  // Some file systems report a failed write only at close, so its result counts too.
  if (::close(out) != 0) ok = false;
  return ok;
}

Integer FileAge(const String& fileName) {
  struct stat info {};
  if (!StatOf(fileName, info) || S_ISDIR(info.st_mode)) return -1;
  return PackDosDate(info.st_mtim.tv_sec);
}

bool FileAge(const String& fileName, TDateTime& fileDateTime) {
  struct stat info {};
  if (!StatOf(fileName, info) || S_ISDIR(info.st_mode)) return false;
  tm local{};
  const time_t seconds = info.st_mtim.tv_sec;
  localtime_r(&seconds, &local);
  // A leap second can give tm_sec 60, which the time encoder would reject, so it is capped at 59.
  fileDateTime = EncodeDateTime(static_cast<Word>(local.tm_year + 1900), static_cast<Word>(local.tm_mon + 1),
                                static_cast<Word>(local.tm_mday), static_cast<Word>(local.tm_hour),
                                static_cast<Word>(local.tm_min), static_cast<Word>(std::min(local.tm_sec, 59)),
                                static_cast<Word>(info.st_mtim.tv_nsec / 1000000));
  return true;
}

TDateTime FileDateToDateTime(Integer fileDate) {
  // Unsigned, so that shifting the year down brings in no sign bits. A packed 0 has month 0 and
  // raises EConvertError in EncodeDate.
  const auto date = static_cast<unsigned>(fileDate);
  return EncodeDate(static_cast<Word>((date >> 25) + 1980), static_cast<Word>((date >> 21) & 0x0F),
                    static_cast<Word>((date >> 16) & 0x1F)) +
         EncodeTime(static_cast<Word>((date >> 11) & 0x1F), static_cast<Word>((date >> 5) & 0x3F),
                    static_cast<Word>((date & 0x1F) * 2), 0);
}

Integer DateTimeToFileDate(TDateTime dateTime) {
  Word year, month, day, hour, minute, second, msec;
  DecodeDateTime(dateTime, year, month, day, hour, minute, second, msec);
  // Seven bits hold 0..127, hence 1980 to 2107. The 0 returned outside that range is not a date
  // FileDateToDateTime accepts.
  if (year < 1980 || year > 2107) return 0;
  return static_cast<Integer>((static_cast<unsigned>(year - 1980) << 25) | (static_cast<unsigned>(month) << 21) |
                              (static_cast<unsigned>(day) << 16) | (static_cast<unsigned>(hour) << 11) |
                              (static_cast<unsigned>(minute) << 5) | (static_cast<unsigned>(second) / 2));
}

Integer FileSetDate(const String& fileName, Integer age) {
  const auto date = static_cast<unsigned>(age);
  tm local{};
  local.tm_year = static_cast<int>(date >> 25) + 80;
  local.tm_mon = static_cast<int>((date >> 21) & 0x0F) - 1;
  local.tm_mday = static_cast<int>((date >> 16) & 0x1F);
  local.tm_hour = static_cast<int>((date >> 11) & 0x1F);
  local.tm_min = static_cast<int>((date >> 5) & 0x3F);
  local.tm_sec = static_cast<int>(date & 0x1F) * 2;
  // Lets mktime work out whether daylight saving time applies on that date.
  local.tm_isdst = -1;
  const time_t seconds = mktime(&local);
  if (seconds == static_cast<time_t>(-1)) return EINVAL;
  timespec times[2];
  // The access time is set along with the modification time.
  times[0].tv_sec = times[1].tv_sec = seconds;
  times[0].tv_nsec = times[1].tv_nsec = 0;
  return ::utimensat(AT_FDCWD, ResolvePath(fileName).c_str(), times, 0) == 0 ? 0 : errno;
}

Int64 FileSize(const String& fileName) {
  struct stat info {};
  if (!StatOf(fileName, info) || S_ISDIR(info.st_mode)) return -1;
  return static_cast<Int64>(info.st_size);
}

Integer FileGetAttr(const String& fileName) {
  const String os = ResolvePath(fileName);
  struct stat info {};
  if (os.empty() || ::stat(os.c_str(), &info) != 0) return -1;
  return AttrOf(ExtractFileName(os), info);
}

// Applies faReadOnly alone; the other attribute bits have no effect.
Integer FileSetAttr(const String& fileName, Integer attr) {
  return FileSetReadOnly(fileName, (attr & faReadOnly) != 0) ? 0 : errno;
}

bool FileIsReadOnly(const String& fileName) {
  const Integer attr = FileGetAttr(fileName);
  // -1 has every bit set, so a missing file would pass as read-only without the first test.
  return attr != -1 && (attr & faReadOnly) != 0;
}

bool FileSetReadOnly(const String& fileName, bool readOnly) {
  const String os = ResolvePath(fileName);
  struct stat info {};
  if (os.empty() || ::stat(os.c_str(), &info) != 0) return false;
  mode_t mode = info.st_mode & 07777;
  if (readOnly) {
    mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
  } else {
    // Gives write permission back to the owner alone. A file writable by its group does not regain
    // that after being set read-only and back.
    mode |= S_IWUSR;
  }
  return ::chmod(os.c_str(), mode) == 0;
}

String GetCurrentDir() {
  std::error_code error;
  const std::filesystem::path cwd = std::filesystem::current_path(error);
  return error ? String() : detail::FileNameFromOs(cwd.string());
}

bool SetCurrentDir(const String& directory) { return ::chdir(ResolvePath(directory).c_str()) == 0; }

Integer FindFirst(const String& path, Integer attr, TSearchRec& searchRec) {
  // Ends any earlier search in the record, so after a failure below FindNext reports no more
  // files.
  FindClose(searchRec);
  const String folder = ExtractFilePath(path);
  const String mask = ExtractFileName(path);
  const String osFolder = folder.empty() ? String(".") : ResolvePath(folder);
  DIR* dir = ::opendir(osFolder.c_str());
  if (!dir) return errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : errno;

  auto state = std::make_shared<detail::FindState>();
  // Hidden, system and folder entries appear only when `attr` asks for them; ordinary and
  // read-only files are not filtered. Passing faDirectory adds folders to the files, "." and ".."
  // among them.
  const Integer excluded = ~attr & (faHidden | faSysFile | faDirectory);
  const String base = osFolder.back() == '/' ? osFolder : osFolder + "/";
  while (const dirent* entry = ::readdir(dir)) {
    const String osName = entry->d_name;
    const String name = detail::FileNameFromOs(osName);
    if (!ListingMatches(name, mask)) continue;
    struct stat info {};
    if (::stat((base + osName).c_str(), &info) != 0) continue;  // a dangling link
    const Integer entryAttr = AttrOf(osName, info);
    if (entryAttr & excluded) continue;
    state->entries.push_back({name, entryAttr, S_ISDIR(info.st_mode) ? 0 : static_cast<Int64>(info.st_size),
                              PackDosDate(info.st_mtim.tv_sec)});
  }
  ::closedir(dir);
  // readdir gives no particular order. The plain comparison breaks ties between names
  // AnsiCompareText finds equal, so the result does not vary.
  std::sort(state->entries.begin(), state->entries.end(), [](const auto& a, const auto& b) {
    const int order = AnsiCompareText(a.name, b.name);
    return order != 0 ? order < 0 : a.name < b.name;
  });
  if (state->entries.empty()) return ERROR_FILE_NOT_FOUND;
  searchRec.ExcludeAttr = excluded;
  searchRec.FindHandle = std::move(state);
  return NextFound(searchRec);
}

Integer FindNext(TSearchRec& searchRec) {
  if (!searchRec.FindHandle) return ERROR_NO_MORE_FILES;
  return NextFound(searchRec);
}

void FindClose(TSearchRec& searchRec) { searchRec.FindHandle.reset(); }

// Lacks the listing's extension rule: "*.*" does not match "README" here, though FindFirst would
// return it.
bool MatchesMask(const String& fileName, const String& mask) { return Wildcard(fileName, mask); }

String GetTempPath() {
  const char* tmp = std::getenv("TMPDIR");
  // A relative TMPDIR is ignored, since its meaning would change with the current folder.
  const String folder = tmp && tmp[0] == '/' ? String(tmp) : String("/tmp");
  return IncludeTrailingPathDelimiter(detail::FileNameFromOs(folder));
}

String GetTempFileName(const String& directory, const String& prefix) {
  const String folder = IncludeTrailingPathDelimiter(directory.empty() ? GetTempPath() : directory);
  String pattern = ResolvePath(folder);
  if (pattern.empty() || pattern.back() != '/') pattern += '/';
  pattern += detail::FileNameToOs(prefix) + "XXXXXX.tmp";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  // Replaces the six X's before the four characters of ".tmp" and creates the file in the same
  // step, which reserves the name. The empty file stays on disk, and the caller has to delete it.
  const int fd = ::mkstemps(buffer.data(), 4);
  if (fd < 0) {
    // Saved first, because building the message may change errno.
    const int error = errno;
    throw EInOutError("Cannot create a temporary file in \"" + folder + "\". " + detail::OsErrorText(error), error);
  }
  ::close(fd);
  return detail::FileNameFromOs(String(buffer.data()));
}
