// The path resolver and path-string helpers. Every file operation of the system goes
// through ResolvePath, so stored paths with backslashes, drive letters and the wrong letter
// case find the same files on Linux that they found on Windows.
#include "platform/runtime/Paths.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <vector>

#include "platform/runtime/IniDocument.h"
#include "platform/runtime/Strings.h"

namespace {

bool IsDelim(char c) { return c == '/' || c == '\\'; }

// Position of the last separator or drive colon, or npos.
size_t LastDelimiter(const String& s) {
  // The test comes before the decrement, so the unsigned index runs from size - 1 down to 0 and an
  // empty text skips the loop.
  for (size_t i = s.size(); i-- > 0;)
    if (IsDelim(s[i]) || s[i] == DriveDelim) return i;
  return String::npos;
}

// The first separator decides for a mixed text: "C:\a/b" answers '\', while "C:" has none and
// answers '/'.
char UsedDelimiter(const String& s) {
  for (char c : s)
    if (IsDelim(c)) return c;
  return PathDelim;
}

bool HasDriveLetter(const String& s) {
  return s.size() >= 2 && s[1] == ':' && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'));
}

// The third character must not be a separator, so "///x" counts as an ordinary rooted path.
bool IsUnc(const String& s) { return s.size() > 2 && IsDelim(s[0]) && IsDelim(s[1]) && !IsDelim(s[2]); }

// Length of "\\server\share" at the start of a UNC path.
size_t UncRootLength(const String& s) {
  // Starts behind the two leading separators. For "\\srv\data\x.txt" the server ends at 5, the
  // share begins at 6 and the result is 10; "\\srv" alone gives 5.
  size_t i = 2;
  while (i < s.size() && !IsDelim(s[i])) ++i;  // server
  if (i < s.size()) ++i;
  while (i < s.size() && !IsDelim(s[i])) ++i;  // share
  return i;
}

// Empty components are kept, so "a//b" gives "a", "", "b" and an empty text gives one empty part.
// The callers skip them.
std::vector<String> SplitComponents(const String& s) {
  std::vector<String> parts;
  String current;
  for (char c : s) {
    if (IsDelim(c)) {
      parts.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  parts.push_back(current);
  return parts;
}

String HomeFolder() {
  // An empty HOME counts as unset, and the user database is asked next.
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return "/tmp";
}

String CurrentFolderOs() {
  std::error_code error;
  // The error_code form keeps a current folder that has been removed from raising an exception;
  // "/" stands in for it.
  const std::filesystem::path cwd = std::filesystem::current_path(error);
  return error ? String("/") : cwd.string();
}

// ---- Windows-1252 <-> UTF-8 ----

// Code points of 0x80..0x9F; the five unassigned bytes map to the C1 controls as Windows does.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void AppendCodePoint(String& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    // Two UTF-8 bytes, six bits in the last: 0xE9 becomes 0xC3 0xA9.
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    // Three bytes are enough for all callers, whose values are single bytes or table entries below
    // 0x10000: 0x20AC becomes 0xE2 0x82 0xAC.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

char From1252CodePoint(char32_t cp) {
  // Code points 0x80..0x9F are left out here because those byte values mean something else in
  // 1252; the table search below gives their byte, or '?' when there is none.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
  for (int i = 0; i < 32; ++i)
    if (kHighControls[i] == cp) return static_cast<char>(0x80 + i);
  return '?';
}

// ---- the drive map ----

struct DriveMapCache {
  // Guards all the fields below, which change together when the map is read again.
  std::mutex lock;
  String file;
  timespec modified{};
  // No real file has this size, so the first lookup always reads the map.
  off_t size = -1;
  std::map<String, String> entries;  // upper-cased key -> folder
};

DriveMapCache& Cache() {
  static DriveMapCache cache;
  return cache;
}

// Only lines inside [Drives] count. A key given twice keeps its last value, a value may itself
// contain '=', and a file that cannot be opened gives an empty map.
std::map<String, String> ParseDriveMap(const String& file) {
  std::map<String, String> entries;
  std::ifstream in(file, std::ios::binary);
  String line;
  bool inDrives = false;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      inDrives = SameText(line, "[Drives]");
      continue;
    }
    const size_t eq = line.find('=');
    if (!inDrives || eq == String::npos) continue;
    entries[UpperCase(Trim(line.substr(0, eq)))] = Trim(line.substr(eq + 1));
  }
  return entries;
}

// The mapped folder for a drive letter ("C") or UNC root ("\\SERVER\SHARE"), or empty.
String MappedFolder(const String& key) {
  DriveMapCache& cache = Cache();
  const String file = detail::FileNameToOs(DriveMapFile());
  struct stat info {};
  const bool exists = ::stat(file.c_str(), &info) == 0;
  std::lock_guard guard(cache.lock);
  if (!exists) return String();
  // The map is parsed again only when its name, size or modification time differs, so an edited
  // drives.ini takes effect without a restart while other lookups cost one stat.
  if (cache.file != file || cache.size != info.st_size || cache.modified.tv_sec != info.st_mtim.tv_sec ||
      cache.modified.tv_nsec != info.st_mtim.tv_nsec) {
    cache.entries = ParseDriveMap(file);
    cache.file = file;
    cache.size = info.st_size;
    cache.modified = info.st_mtim;
  }
  // Brings the key to the form the map stores, so "//server/share" finds "\\SERVER\SHARE". Keys
  // read from the file get upper case only, so they must be written with backslashes there.
  String normalised = UpperCase(key);
  for (char& c : normalised)
    if (c == '/') c = '\\';
  const auto found = cache.entries.find(normalised);
  return found == cache.entries.end() ? String() : found->second;
}

String FolderOfMapValue(const String& value) {
  if (value == "~") return HomeFolder();
  // Dropping just the '~' keeps the slash: "~/data" becomes the home folder plus "/data".
  if (value.rfind("~/", 0) == 0) return HomeFolder() + value.substr(1);
  if (!value.empty() && value[0] == '/') return value;
  return ConfigFolder() + "/" + value;
}

String LowerAscii(String s) { return LowerCase(s); }

// The Linux folder a path's root stands for, and the rest of the path after that root.
// The folder is in 1252 like the rest; it is converted with the components.
void SplitRoot(const String& path, String& rootFolder, String& rest) {
  if (IsUnc(path)) {
    const size_t length = UncRootLength(path);
    const String root = path.substr(0, length);
    // The rest still begins with its separator; the empty component this makes is skipped by
    // ResolvePath.
    rest = path.substr(length);
    const String mapped = MappedFolder(root);
    if (!mapped.empty()) {
      rootFolder = FolderOfMapValue(mapped);
      return;
    }
    // The two leading separators are cut off before splitting, so "\\Server\Data" without a
    // mapping becomes unc/server/data under the configuration folder.
    std::vector<String> parts = SplitComponents(root.substr(2));
    rootFolder = ConfigFolder() + "/unc";
    for (const String& part : parts)
      if (!part.empty()) rootFolder += "/" + LowerAscii(part);
    return;
  }
  if (HasDriveLetter(path)) {
    const String letter = UpperCase(path.substr(0, 1));
    // "C:x.txt" and "C:\x.txt" lead to the same file: a drive has no current folder of its own
    // here.
    rest = path.substr(2);
    const String mapped = MappedFolder(letter);
    rootFolder = mapped.empty() ? ConfigFolder() + "/drive_" + LowerAscii(letter) : FolderOfMapValue(mapped);
    return;
  }
  // Must follow the UNC test, since a UNC path starts with a separator too.
  if (!path.empty() && IsDelim(path[0])) {
    rootFolder = "/";
    rest = path.substr(1);
    return;
  }
  rootFolder.clear();  // relative to the current folder
  rest = path;
}

// The entry of `folder` (a UTF-8 path, "." for the current folder) that equals `name`
// ignoring case. Empty when none, and when several do: a path is never guessed, since a wrong
// guess opens another company's files. An entry whose name our text cannot hold never matches:
// "Жco" and "Ωco" both read "?co" in it.
String MatchEntry(const String& folder, const String& name) {
  DIR* dir = ::opendir(folder.c_str());
  // The usual case below a folder that does not exist yet: nothing can match, and the name stays
  // as written.
  if (!dir) return String();
  String found;
  int matches = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const String candidate = entry->d_name;
    if (candidate == "." || candidate == "..") continue;
    // Our text writes '?' for each character it lacks: more of them than the name has is a loss.
    const String text = detail::FileNameFromOs(candidate);
    if (std::count(text.begin(), text.end(), '?') != std::count(candidate.begin(), candidate.end(), '?')) continue;
    if (!AnsiSameText(text, name)) continue;
    found = candidate;
    // The scan goes on after a hit, because a second one makes the name ambiguous and voids the
    // first.
    ++matches;
  }
  ::closedir(dir);
  return matches == 1 ? found : String();
}

bool ExistsOs(const String& path) {
  struct stat info {};
  // lstat looks at the entry itself, so a link whose target is missing still counts as existing
  // and keeps its name.
  return ::lstat(path.c_str(), &info) == 0;
}

}  // namespace

namespace detail {

String FileNameToOs(const String& name) {
  String out;
  out.reserve(name.size());
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    // ASCII passes unchanged and bytes from 0xA0 up equal their code points; only 0x80..0x9F need
    // the table.
    if (byte < 0x80) out += c;
    else if (byte < 0xA0) AppendCodePoint(out, kHighControls[byte - 0x80]);
    else AppendCodePoint(out, byte);
  }
  return out;
}

String FileNameFromOs(const String& name) {
  String out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size();) {
    const auto lead = static_cast<unsigned char>(name[i]);
    // The lead byte tells how many continuation bytes follow. A stray continuation byte gets 0 and
    // fails the validity test below.
    int extra = lead >= 0xF0 && lead < 0xF8 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    if (lead >= 0xF8) extra = 0;
    // The mask keeps the lead byte's payload: 0x1F for one extra byte, 0x0F for two, 0x07 for
    // three.
    char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
    bool valid = lead < 0x80 || extra > 0;
    for (int k = 1; valid && k <= extra; ++k) {
      // The length is tested first, so a sequence cut off by the end of the name is invalid and
      // nothing is read past it.
      if (i + k >= name.size() || (static_cast<unsigned char>(name[i + k]) & 0xC0) != 0x80) valid = false;
      else cp = (cp << 6) | (static_cast<unsigned char>(name[i + k]) & 0x3F);
    }
    if (!valid) {  // not UTF-8: keep the byte as it is
      out += name[i];
      // Advances by one byte only, so the bytes after a bad lead are examined afresh.
      ++i;
      continue;
    }
    // One code point gives one character, so a four-byte sequence becomes a single '?'.
    out += From1252CodePoint(cp);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

}  // namespace detail

// ---- path-string helpers ----

bool IsPathDelimiter(const String& s, int index) {
  return index >= 1 && static_cast<size_t>(index) <= s.size() && IsDelim(s[static_cast<size_t>(index) - 1]);
}

String IncludeTrailingPathDelimiter(const String& s) {
  if (!s.empty() && IsDelim(s.back())) return s;
  return s + UsedDelimiter(s);
}

String IncludeTrailingBackslash(const String& s) { return IncludeTrailingPathDelimiter(s); }

String ExcludeTrailingPathDelimiter(const String& s) {
  // Removes one separator at most, and does not spare a root: "/" becomes empty and "C:\" becomes
  // "C:".
  if (!s.empty() && IsDelim(s.back())) return s.substr(0, s.size() - 1);
  return s;
}

String ExcludeTrailingBackslash(const String& s) { return ExcludeTrailingPathDelimiter(s); }

String ExtractFilePath(const String& fileName) {
  // A colon counts as well, so "C:a.txt" gives "C:" here and "a.txt" in ExtractFileName.
  const size_t last = LastDelimiter(fileName);
  return last == String::npos ? String() : fileName.substr(0, last + 1);
}

String ExtractFileDir(const String& fileName) {
  const size_t last = LastDelimiter(fileName);
  if (last == String::npos) return String();
  // A separator right after the start, a colon or another separator belongs to a root.
  const bool dropSeparator = last > 0 && IsDelim(fileName[last]) && !IsDelim(fileName[last - 1]) &&
                             fileName[last - 1] != DriveDelim;
  // "C:\dir\a.txt" gives "C:\dir", but "C:\a.txt" keeps "C:\" and "/a.txt" keeps "/", as those
  // would otherwise stop naming the root.
  return fileName.substr(0, dropSeparator ? last : last + 1);
}

String ExtractFileName(const String& fileName) {
  const size_t last = LastDelimiter(fileName);
  return last == String::npos ? fileName : fileName.substr(last + 1);
}

String ExtractFileExt(const String& fileName) {
  const size_t last = LastDelimiter(fileName);
  const size_t dot = fileName.rfind('.');
  // A dot before the last separator belongs to a folder: "dir.d/name" has no extension. A name
  // such as ".profile" is all extension.
  if (dot == String::npos || (last != String::npos && dot < last)) return String();
  return fileName.substr(dot);
}

String ChangeFileExt(const String& fileName, const String& extension) {
  const size_t last = LastDelimiter(fileName);
  const size_t dot = fileName.rfind('.');
  // The same test as in ExtractFileExt, so a dot in a folder name is not cut at; a name without an
  // extension gets the new one appended. The caller supplies the dot.
  if (dot == String::npos || (last != String::npos && dot < last)) return fileName + extension;
  return fileName.substr(0, dot) + extension;
}

String ExtractFileDrive(const String& fileName) {
  if (HasDriveLetter(fileName)) return fileName.substr(0, 2);
  if (IsUnc(fileName)) {
    const size_t length = UncRootLength(fileName);
    // A server without a share is no drive.
    if (fileName.find_first_of("/\\", 2) < length) return fileName.substr(0, length);
  }
  return String();
}

// Works on the text alone apart from asking for the current folder, so links are not followed and
// the file need not exist. A drive path without a separator is taken from the drive's root.
String ExpandFileName(const String& fileName) {
  String prefix;
  String rest;
  if (IsUnc(fileName)) {
    prefix = fileName.substr(0, UncRootLength(fileName));
    rest = fileName.substr(prefix.size());
  } else if (HasDriveLetter(fileName)) {
    prefix = fileName.substr(0, 2);
    rest = fileName.substr(2);
  } else if (!fileName.empty() && IsDelim(fileName[0])) {
    rest = fileName;
  } else {
    rest = detail::FileNameFromOs(CurrentFolderOs()) + "/" + fileName;
  }
  // One separator serves the whole result, so "C:\a/..\b" comes out as "C:\b". A relative name
  // takes '/' from the current folder put before it.
  const char delim = UsedDelimiter(prefix + rest);
  std::vector<String> kept;
  for (const String& part : SplitComponents(rest)) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // At the root there is nothing left to drop, so "C:\..\x" gives "C:\x".
      if (!kept.empty()) kept.pop_back();
      continue;
    }
    kept.push_back(part);
  }
  String result = prefix;
  for (const String& part : kept) result += delim + part;
  // A bare root needs its separator, and a trailing one in the input is kept: "/a/../" gives "/",
  // "/a/b/" stays as it is.
  if (kept.empty() || (!rest.empty() && IsDelim(rest.back()))) result += delim;
  return result;
}

// ---- folders ----

String ConfigFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // XDG_CONFIG_HOME counts only as an absolute path; a relative one is ignored.
  const String base = xdg && xdg[0] == '/' ? String(xdg) : HomeFolder() + "/.config";
  const String folder = base + "/kovar";
  std::error_code ignored;
  // A failure is not reported here; the path is returned all the same, and whoever opens a file in
  // it meets the error.
  std::filesystem::create_directories(folder, ignored);
  // Back to 1252, because callers join this with other path text and convert the whole to UTF-8
  // later.
  return detail::FileNameFromOs(folder);
}

String WindowsFolder() { return ConfigFolder(); }

String DevicesFolder() { return ConfigFolder() + "/devices"; }

String DriveMapFile() { return ConfigFolder() + "/drives.ini"; }

String ParamStr(int index) {
  if (index == 0) {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    // With no answer from the system the name is empty, and so is ProgramFolder.
    return error ? String() : detail::FileNameFromOs(exe.string());
  }
  if (index < 0) return String();
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  String argument;
  // Arguments in this file end with a null byte, so spaces and line breaks inside one survive. An
  // index past the last runs out of the loop and gives an empty text.
  for (int i = 0; std::getline(in, argument, '\0'); ++i)
    if (i == index) return detail::FileNameFromOs(argument);
  return String();
}

int ParamCount() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  String argument;
  int count = 0;
  while (std::getline(in, argument, '\0')) ++count;
  // The first entry is the program itself: three entries mean two arguments, and an unreadable
  // file means none.
  return count > 0 ? count - 1 : 0;
}

String ProgramFolder() { return ExtractFilePath(ParamStr(0)); }

// ---- the resolver ----

String ResolvePath(const String& path) {
  if (path.empty()) return String();
  String rootFolder;
  String rest;
  SplitRoot(path, rootFolder, rest);
  // From here on the result is UTF-8, while the parts stay in 1252 for comparing and are converted
  // one by one.
  String result = detail::FileNameToOs(rootFolder);
  const std::vector<String> parts = SplitComponents(rest);
  for (size_t i = 0; i < parts.size(); ++i) {
    const String& part = parts[i];
    if (part.empty() || part == ".") continue;
    const String osName = detail::FileNameToOs(part);
    const String joined = result.empty() ? osName : result.back() == '/' ? result + osName : result + "/" + osName;
    // An exact name wins over one that differs in case, and spares reading the folder. ".." is
    // appended rather than folded, so the system resolves it after any link.
    if (part == ".." || ExistsOs(joined)) {
      result = joined;
      continue;
    }
    const String match = MatchEntry(result.empty() ? String(".") : result, part);
    // No match, or several, leaves the name as written. With "C:\PAY\new.adt" and a folder "pay",
    // the result ends in "pay/new.adt".
    const String name = match.empty() ? osName : match;
    result = result.empty() ? name : result.back() == '/' ? result + name : result + "/" + name;
  }
  // Reached with an empty result for names like "." or "./", which add no component; the current
  // folder must still be named.
  if (result.empty()) result = rootFolder.empty() ? "." : result;
  // Keeps the caller's trailing separator as '/', without doubling the one of the root.
  if (IsDelim(path.back()) && result.back() != '/') result += '/';
  return result;
}

String PassingFileName(const String& fileName, const String& suffix) {
  const String resolved = ResolvePath(fileName);
  const String::size_type slash = resolved.rfind('/');
  // A name without a slash lies in the current folder, and a slash at 0 means the root, whose
  // substr would be empty.
  const std::string folder = slash == String::npos ? std::string(".") : slash == 0 ? std::string("/") : resolved.substr(0, slash);
  const std::string name = slash == String::npos ? resolved : resolved.substr(slash + 1);
  // Both name and suffix are measured in UTF-8, since the folder's limit counts bytes and one 1252
  // character may take two or three.
  const std::string stem = detail::PassingStem(folder, name, detail::FileNameToOs(suffix).size());
  // Nothing was cut, so the caller's own spelling is kept whole.
  if (stem.size() == name.size()) return fileName + suffix;
  const String::size_type separator = fileName.find_last_of("/\\");
  const String::size_type start = separator == String::npos ? 0 : separator + 1;
  // The stem is turned back to 1252 to count characters instead of bytes; that many are kept from
  // the caller's name, with its folder part untouched.
  return fileName.substr(0, start + detail::FileNameFromOs(stem).size()) + suffix;
}
