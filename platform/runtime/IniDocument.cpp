// Ini text kept line by line, so a file written by hand keeps its comments and order when
// one value changes; and the file helpers for replacing a file in one step.
#include "platform/runtime/IniDocument.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>

#include "platform/runtime/Strings.h"
#include "platform/runtime/WriteFailureHook.h"

namespace detail {

namespace {

std::vector<String> SplitLines(const String& text) {
  std::vector<String> lines;
  String current;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(current);
      current.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      current += c;
    }
  }
  if (!current.empty()) lines.push_back(current);
  return lines;
}

String KeyOf(const String& name) { return AnsiUpperCase(name); }

}  // namespace

void IniDocument::Clear() {
  prelude_ = Section();
  sections_.clear();
  sectionIndex_.clear();
}

void IniDocument::Parse(const String& text) {
  Clear();
  Section* current = &prelude_;
  for (const String& raw : SplitLines(text)) {
    const String line = Trim(raw);
    if (!line.empty() && line[0] == '[') {
      const size_t close = line.find(']');
      Section section;
      section.name = Trim(line.substr(1, close == String::npos ? String::npos : close - 1));
      sections_.push_back(std::move(section));
      current = &sections_.back();
      continue;
    }
    Line entry;
    const size_t eq = line.find('=');
    if (line.empty() || line[0] == ';' || line[0] == '#' || eq == String::npos) {
      entry.raw = raw;
    } else {
      entry.isValue = true;
      entry.key = Trim(line.substr(0, eq));
      entry.value = Trim(line.substr(eq + 1));
    }
    current->lines.push_back(std::move(entry));
  }
  Reindex(prelude_);
  for (Section& section : sections_) Reindex(section);
  ReindexSections();
}

String IniDocument::Serialize() const {
  String text;
  auto writeLines = [&text](const Section& section) {
    for (const Line& line : section.lines) text += (line.isValue ? line.key + "=" + line.value : line.raw) + "\r\n";
  };
  writeLines(prelude_);
  for (const Section& section : sections_) {
    text += "[" + section.name + "]\r\n";
    writeLines(section);
  }
  return text;
}

void IniDocument::Reindex(Section& section) {
  section.index.clear();
  for (size_t i = 0; i < section.lines.size(); ++i)
    if (section.lines[i].isValue) section.index.emplace(KeyOf(section.lines[i].key), i);
}

void IniDocument::ReindexSections() {
  sectionIndex_.clear();
  for (size_t i = 0; i < sections_.size(); ++i) sectionIndex_.emplace(KeyOf(sections_[i].name), i);
}

IniDocument::Section* IniDocument::FindSection(const String& section) {
  const auto found = sectionIndex_.find(KeyOf(section));
  return found == sectionIndex_.end() ? nullptr : &sections_[found->second];
}

const IniDocument::Section* IniDocument::FindSection(const String& section) const {
  const auto found = sectionIndex_.find(KeyOf(section));
  return found == sectionIndex_.end() ? nullptr : &sections_[found->second];
}

bool IniDocument::HasSection(const String& section) const { return FindSection(section) != nullptr; }

const String* IniDocument::Find(const String& section, const String& key) const {
  const Section* found = FindSection(section);
  if (!found) return nullptr;
  const auto line = found->index.find(KeyOf(key));
  return line == found->index.end() ? nullptr : &found->lines[line->second].value;
}

void IniDocument::AddSection(const String& section) {
  if (FindSection(section)) return;
  // A blank line before a new section, as hand-written files have.
  Section* previous = sections_.empty() ? &prelude_ : &sections_.back();
  if (!previous->lines.empty() && !(!previous->lines.back().isValue && Trim(previous->lines.back().raw).empty()))
    previous->lines.push_back(Line());
  Section added;
  added.name = section;
  sections_.push_back(std::move(added));
  sectionIndex_.emplace(KeyOf(section), sections_.size() - 1);
}

void IniDocument::Set(const String& section, const String& key, const String& value) {
  AddSection(section);
  Section& target = *FindSection(section);
  const auto found = target.index.find(KeyOf(key));
  if (found != target.index.end()) {
    target.lines[found->second].value = value;
    return;
  }
  Line line;
  line.isValue = true;
  line.key = key;
  line.value = value;
  // Before the blank lines that separate this section from the next one.
  size_t at = target.lines.size();
  while (at > 0 && !target.lines[at - 1].isValue && Trim(target.lines[at - 1].raw).empty()) --at;
  target.lines.insert(target.lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
  Reindex(target);
}

bool IniDocument::Delete(const String& section, const String& key) {
  Section* target = FindSection(section);
  if (!target) return false;
  const auto found = target->index.find(KeyOf(key));
  if (found == target->index.end()) return false;
  target->lines.erase(target->lines.begin() + static_cast<std::ptrdiff_t>(found->second));
  Reindex(*target);
  return true;
}

bool IniDocument::EraseSection(const String& section) {
  bool erased = false;
  for (size_t i = sections_.size(); i-- > 0;) {
    if (AnsiSameText(sections_[i].name, section)) {
      sections_.erase(sections_.begin() + static_cast<std::ptrdiff_t>(i));
      erased = true;
    }
  }
  if (erased) ReindexSections();
  return erased;
}

std::vector<String> IniDocument::Sections() const {
  std::vector<String> names;
  for (size_t i = 0; i < sections_.size(); ++i)
    if (sectionIndex_.at(KeyOf(sections_[i].name)) == i) names.push_back(sections_[i].name);
  return names;
}

std::vector<String> IniDocument::Keys(const String& section) const {
  std::vector<String> keys;
  for (const auto& [key, value] : Values(section)) keys.push_back(key);
  return keys;
}

std::vector<std::pair<String, String>> IniDocument::Values(const String& section) const {
  std::vector<std::pair<String, String>> values;
  const Section* found = FindSection(section);
  if (!found) return values;
  for (size_t i = 0; i < found->lines.size(); ++i) {
    const Line& line = found->lines[i];
    if (line.isValue && found->index.at(KeyOf(line.key)) == i) values.emplace_back(line.key, line.value);
  }
  return values;
}

// ---- files ----

bool IdentityOf(const String& osPath, FileIdentity& identity) {
  struct stat info {};
  if (::stat(osPath.c_str(), &info) != 0) return false;
  identity.device = info.st_dev;
  identity.inode = info.st_ino;
  identity.size = info.st_size;
  identity.modifiedNs = static_cast<Int64>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  return true;
}

bool ReadWholeFile(const String& osPath, String& text) {
  const int fd = ::open(osPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  text.clear();
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      errno = error;
      return false;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

namespace {

// A save's passing file: the target's name, a dot, kPassingRandom letters and digits, a tilde,
// kPassingCheck hex digits that hash the name and the letters, and kPassingSuffix. The clean-up
// removes only names whose check holds: a user's "x.rtm.AbC123.partial" is never one of ours.
constexpr const char* kPassingSuffix = ".partial";
constexpr size_t kPassingRandom = 10;
constexpr size_t kPassingCheck = 8;
// Tries at a passing file that another save's clean-up takes between its making and its lock.
constexpr int kPassingTries = 16;

std::string PassingCheckOf(const std::string& base, std::string_view random) {
  std::uint32_t hash = 2166136261u;  // FNV-1a over "<base>\n<random>\npassing"
  auto mix = [&hash](std::string_view text) {
    for (const unsigned char c : text) hash = (hash ^ c) * 16777619u;
  };
  mix(base);
  mix("\n");
  mix(random);
  mix("\npassing");
  static constexpr char kHex[] = "0123456789abcdef";
  std::string check(kPassingCheck, '0');
  for (size_t i = 0; i < kPassingCheck; ++i) check[i] = kHex[(hash >> (4 * (kPassingCheck - 1 - i))) & 0xF];
  return check;
}

constexpr size_t kPassingAdded = 1 + kPassingRandom + 1 + kPassingCheck + std::char_traits<char>::length(kPassingSuffix);

// `stem` is PassingStem of the base name in its folder; the check covers the whole base name, so
// a stem cut short stands for that name only.
bool IsPassingNameOf(const std::string& name, const std::string& base, const std::string& stem) {
  const std::string suffix = kPassingSuffix;
  if (name.size() != stem.size() + kPassingAdded) return false;
  if (name.compare(0, stem.size(), stem) != 0 || name[stem.size()] != '.') return false;
  if (name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) return false;
  const std::string_view random(name.data() + stem.size() + 1, kPassingRandom);
  for (const char c : random)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  if (name[stem.size() + 1 + kPassingRandom] != '~') return false;
  return name.compare(stem.size() + 2 + kPassingRandom, kPassingCheck, PassingCheckOf(base, random)) == 0;
}

// A new passing name for the target's base name, starting with its stem.
std::string NewPassingName(const std::string& base, const std::string& stem) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static thread_local std::mt19937_64 generator = [] {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device(), static_cast<unsigned>(::getpid())};
    return std::mt19937_64(seed);
  }();
  std::string random(kPassingRandom, 'a');
  for (char& c : random) c = kLetters[generator() % (sizeof kLetters - 1)];
  return stem + "." + random + "~" + PassingCheckOf(base, random) + kPassingSuffix;
}

// The file a path names, through a symbolic link; the path itself when it cannot be resolved.
String RealTarget(const String& osPath) {
  String target = osPath;
  if (char* real = ::realpath(osPath.c_str(), nullptr)) {
    target = real;
    std::free(real);
  }
  return target;
}

bool SameFile(int fd, const char* path) {
  struct stat held {}, named {};
  return ::fstat(fd, &held) == 0 && ::stat(path, &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

void RemoveStaleSavesOf(const String& target) {
  const String::size_type slash = target.rfind('/');
  const std::string folder = slash == String::npos ? std::string(".") : slash == 0 ? std::string("/") : target.substr(0, slash);
  const std::string base = slash == String::npos ? target : target.substr(slash + 1);
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  const std::string stem = PassingStem(folder, base, kPassingAdded);
  while (const dirent* entry = ::readdir(dir)) {
    if (!IsPassingNameOf(entry->d_name, base, stem)) continue;
    const std::string path = folder + "/" + entry->d_name;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    // A save still writing holds its file; removed while held here, so none can take it between.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && SameFile(fd, path.c_str())) ::unlink(path.c_str());
    ::close(fd);
  }
  ::closedir(dir);
}

}  // namespace

std::string PassingStem(const std::string& folder, const std::string& base, size_t added) {
  const long longest = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  const size_t room = longest > 0 ? static_cast<size_t>(longest) : size_t{255};
  if (base.size() + added <= room) return base;
  size_t cut = room > added ? room - added : 0;
  // Between characters: never inside a UTF-8 sequence.
  while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80) --cut;
  return base.substr(0, cut);
}

void RemoveStaleSaves(const String& osPath) { RemoveStaleSavesOf(RealTarget(osPath)); }

int ReplaceFile(const String& osPath, const String& data) {
  // A failure injected for tests stands for a full disk or a folder that refuses the write; a
  // read-only folder does not stop a write made as root, so tests cannot rely on one.
  if (const int injected = TakeInjectedWriteFailure()) return injected;
  // Write through a symbolic link to its target, so the link stays a link.
  const String target = RealTarget(osPath);
  RemoveStaleSavesOf(target);
  mode_t mode = 0666 & ~[] {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
  }();
  struct stat info {};
  if (::stat(target.c_str(), &info) == 0) mode = info.st_mode & 07777;

  const String::size_type slash = target.rfind('/');
  const std::string folderPrefix = slash == String::npos ? std::string() : target.substr(0, slash + 1);
  const std::string base = slash == String::npos ? target : target.substr(slash + 1);
  const std::string stem = PassingStem(folderPrefix.empty() ? std::string(".") : folderPrefix, base, kPassingAdded);
  std::string name;
  int fd = -1;
  for (int tries = 0; fd < 0; ++tries) {
    // A try that cannot hold its copy removes it, so a failing lock cannot heap copies up; a
    // bounded number of tries ends in an error the caller reports.
    if (tries == kPassingTries) return EAGAIN;
    name = folderPrefix + NewPassingName(base, stem);
    fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return errno;
    // Held while it is written, so another save of the name leaves it be. A copy another save
    // took for a leftover between its making and the lock is gone from its name: try again.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    const int lockError = held ? 0 : errno;
    const bool ours = SameFile(fd, name.c_str());
    if (held && ours) break;
    // No lock service on this file system (ENOLCK and its kin): no clean-up can lock the copy,
    // so none removes it either; it is written unheld.
    if (!held && ours && lockError != EWOULDBLOCK && lockError != EINTR) break;
    if (ours) ::unlink(name.c_str());
    ::close(fd);
    fd = -1;
  }
  int error = 0;
  for (size_t done = 0; done < data.size() && error == 0;) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) error = n < 0 ? errno : EIO;
    else done += static_cast<size_t>(n);
  }
  if (error == 0 && ::fchmod(fd, mode) != 0) error = errno;
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  // Renamed while still held: closing first would let another save remove it in between.
  if (error == 0 && ::rename(name.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) ::unlink(name.c_str());
  ::close(fd);  // after fsync a close has nothing left to report
  return error;
}

FileLock::FileLock(const String& osLockPath, bool exclusive) {
  fd_ = ::open(osLockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) return;  // a read-only folder: nothing to lock against, proceed unguarded
  struct flock lock {};
  lock.l_type = exclusive ? F_WRLCK : F_RDLCK;
  lock.l_whence = SEEK_SET;
  while (::fcntl(fd_, F_OFD_SETLKW, &lock) != 0 && errno == EINTR) {
  }
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace detail
