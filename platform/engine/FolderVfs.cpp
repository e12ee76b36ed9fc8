// The engine's file system layer (see FolderVfs.h): names checked and resolved before they reach
// SQLite's unix layer below, whose open call is replaced so that side files are opened without
// following links or waiting on pipes.
#include "platform/engine/FolderVfs.h"

#include "platform/engine/TablePath.h"
#include "platform/engine/VfsLayer.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace foldervfs {

namespace {

constexpr const char* kLayerName = "ads-folder";
constexpr unsigned char kJournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
// SQLite reads a master journal name of at most its longest path name (512 bytes here).
constexpr std::uint32_t kLongestName = 512;
// A master journal lists the journals of at most eleven files.
constexpr off_t kLargestMasterJournal = 1 << 20;
// The layer's own file control, far above SQLite's: the header kept from the open's read.
constexpr int kOpeningHeaderControl = 0x4F480001;

sqlite3_vfs* below = nullptr;
sqlite3_vfs layer;
sqlite3_io_methods methods;
using OpenCall = int (*)(const char*, int, int);
OpenCall openBelow = nullptr;

// The databases open through the layer, by the name SQLite opened them under.
std::mutex openMainsMutex;
std::unordered_map<std::string, int> openMains;

thread_local std::string lastJournal;      // the journal this thread opened, read or wrote last
thread_local std::string rolledBackJournal;  // the journal whose header a rollback read last
thread_local bool journalReadLast = false;     // whether that last use of a journal was a read
thread_local std::string committingFolder;  // while a CommitScope is on this thread
thread_local unsigned commitNumber = 0;     // counts this thread's CommitScopes
thread_local bool tableOpenGuarded = false;  // a table's file opened as a side file is
thread_local UNSIGNED32 refusalCode = 0;
thread_local std::string refusalText;

// Whether SQLite is rolling a journal back on this thread: it has just read the master journal's
// name from it. A commit writes its journals before it makes, looks for or removes one.
bool RollingBack() { return committingFolder.empty() && journalReadLast; }

void Refuse(UNSIGNED32 code, const std::string& text) {
  refusalCode = code;
  refusalText = text;
}

bool EndsWith(const std::string& s, const char* suffix) {
  const std::size_t n = std::strlen(suffix);
  return s.size() > n && s.compare(s.size() - n, n, suffix) == 0;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// As SQLite names a master journal: its main file's name, "-mj", six hex digits, "9", two more.
bool MasterJournalName(const std::string& base) {
  const std::size_t n = base.size();
  if (n < 13 || base.compare(n - 12, 3, "-mj") != 0 || base[n - 3] != '9') return false;
  for (std::size_t i = n - 9; i < n; ++i)
    if (!((base[i] >= '0' && base[i] <= '9') || (base[i] >= 'A' && base[i] <= 'F'))) return false;
  return true;
}

bool SideFileName(const std::string& path) {
  return EndsWith(path, "-journal") || EndsWith(path, "-wal") || EndsWith(path, "-shm") ||
         MasterJournalName(BaseOf(path));
}

bool OpenThroughLayer(const std::string& main) {
  std::lock_guard<std::mutex> lock(openMainsMutex);
  return openMains.count(main) != 0;
}

// Side files never follow a link nor wait for a pipe's other end, and must be regular files.
int OpenSideFileSafely(const char* path, int flags, int mode) {
  if (path == nullptr || (!SideFileName(path) && !tableOpenGuarded)) return openBelow(path, flags, mode);
  const int fd = openBelow(path, flags | O_NOFOLLOW | O_NONBLOCK, mode);
  struct stat st {};
  const bool link = fd < 0 && errno == ELOOP;
  if ((fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) || link) {
    if (fd >= 0) ::close(fd);
    if (tableOpenGuarded) {
      errno = EACCES;
      return -1;
    }
    Refuse(AE_STORAGE, detail::QuotedPath(path) +
                           " is not a regular file (a link, a pipe or a device): it is not read. Remove it once no "
                           "program has the table open.");
    errno = EACCES;
    return -1;
  }
  return fd;
}

// A file of a folder read without following links; empty when it is not a regular file.
std::string ReadAt(const std::string& path, off_t offset, std::size_t size, off_t* fileSize = nullptr) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {};
  std::string bytes;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    if (fileSize != nullptr) *fileSize = st.st_size;
    if (offset < 0) offset += st.st_size;
    if (offset >= 0) {
      bytes.resize(size);
      const ssize_t got = ::pread(fd, bytes.data(), size, offset);
      bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    }
  }
  ::close(fd);
  return bytes;
}

std::uint32_t BigEndian(const std::string& b, std::size_t at) {
  const auto u = [&](std::size_t i) { return std::uint32_t{static_cast<unsigned char>(b[at + i])}; };
  return (u(0) << 24) | (u(1) << 16) | (u(2) << 8) | u(3);
}

bool Hot(const std::string& journal) {
  const std::string first = ReadAt(journal, 0, 1);
  return !first.empty() && first[0] != 0;
}

// The base name of the master journal a journal names, read as SQLite reads it; empty for none.
std::string MasterJournalOf(const std::string& journal) {
  off_t size = 0;
  const std::string tail = ReadAt(journal, -16, 16, &size);
  if (tail.size() != 16 || std::memcmp(tail.data() + 8, kJournalMagic, 8) != 0) return {};
  const std::uint32_t length = BigEndian(tail, 0);
  std::uint32_t sum = BigEndian(tail, 4);
  if (length == 0 || length > kLongestName || static_cast<off_t>(length) + 16 > size) return {};
  std::string name = ReadAt(journal, size - 16 - length, length);
  if (name.size() != length) return {};
  for (char c : name) sum -= static_cast<std::uint32_t>(static_cast<int>(c));
  if (sum != 0) return {};
  return BaseOf(name.substr(0, name.find('\0')));
}

// A table file opened through SQLite's own layer, which keeps this process's locks on the file when
// it closes it again (opening and closing it beside SQLite would drop them), and never through a
// link nor waiting on a pipe.
class TableBelow {
 public:
  TableBelow(const std::string& table, int flags) : space_(static_cast<std::size_t>(below->szOsFile)) {
    int outFlags = 0;
    tableOpenGuarded = true;
    open_ = below->xOpen(below, table.c_str(), File(), flags | SQLITE_OPEN_MAIN_DB, &outFlags) == SQLITE_OK &&
            ((flags & SQLITE_OPEN_READWRITE) == 0 || (outFlags & SQLITE_OPEN_READWRITE) != 0);
    tableOpenGuarded = false;
  }
  ~TableBelow() {
    if (File()->pMethods != nullptr) File()->pMethods->xClose(File());
  }
  TableBelow(const TableBelow&) = delete;
  TableBelow& operator=(const TableBelow&) = delete;
  bool Open() const { return open_; }
  sqlite3_file* File() { return reinterpret_cast<sqlite3_file*>(space_.data()); }

 private:
  std::vector<char> space_;
  bool open_ = false;
};

// Whether a table file of the folder is held for writing by any program, this one too; taken as
// held when that cannot be told.
bool HeldForWriting(const std::string& table) {
  struct stat st {};
  if (::lstat(table.c_str(), &st) != 0) return false;
  if (!S_ISREG(st.st_mode)) return true;
  TableBelow file(table, SQLITE_OPEN_READONLY);
  int held = 1;
  if (!file.Open() || file.File()->pMethods->xCheckReservedLock(file.File(), &held) != SQLITE_OK) return true;
  return held != 0;
}

// The start of a table file (at most `size` bytes), read without touching this process's locks.
std::string ReadTableStart(const std::string& table, std::size_t size) {
  TableBelow file(table, SQLITE_OPEN_READONLY);
  sqlite3_int64 fileSize = 0;
  if (!file.Open() || file.File()->pMethods->xFileSize(file.File(), &fileSize) != SQLITE_OK) return {};
  std::string bytes(static_cast<std::size_t>(std::min<sqlite3_int64>(static_cast<sqlite3_int64>(size), fileSize)), '\0');
  if (file.File()->pMethods->xRead(file.File(), bytes.data(), static_cast<int>(bytes.size()), 0) != SQLITE_OK) return {};
  return bytes;
}

// A file's time of change and, where the file system keeps it, of making (0 when it does not).
struct Times {
  std::int64_t changed = 0, made = 0;
};

std::int64_t Nanoseconds(const statx_timestamp& t) { return t.tv_sec * 1000000000LL + t.tv_nsec; }

bool TimesOf(const std::string& path, Times& times) {
  struct statx st {};
  if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_MTIME | STATX_BTIME, &st) != 0) return false;
  times.changed = Nanoseconds(st.stx_mtime);
  times.made = (st.stx_mask & STATX_BTIME) != 0 ? Nanoseconds(st.stx_btime) : 0;
  return true;
}

// Whether an encrypted table was written after its journal's last flush, told by the files' times
// (its pages are encrypted afresh for the journal, so they cannot be compared): the times are the
// crash's own where the table was made before the journal was flushed (the folder in place or
// moved) or both times were kept by a copy (made after they changed). A copy that gave the files
// new times, or two times alike, cannot tell.
enum class Since { Unchanged, Written, CannotTell };

Since EncryptedTableSince(const std::string& table, const std::string& journal) {
  Times t, j;
  if (!TimesOf(table, t) || !TimesOf(journal, j)) return Since::CannotTell;
  const bool noMakingTimes = t.made == 0 || j.made == 0;
  const bool inPlace = t.made < j.changed;
  const bool kept = t.changed < t.made && j.changed < j.made;
  if (!noMakingTimes && !inPlace && !kept) return Since::CannotTell;
  if (t.changed == j.changed) return Since::CannotTell;
  return t.changed > j.changed ? Since::Written : Since::Unchanged;
}

// Whether the table file was written since its journal kept its first page, or cannot tell.
Since TableSinceJournal(const std::string& journal) {
  const std::string header = ReadAt(journal, 0, 28);
  if (header.size() < 28) return Since::Unchanged;
  const std::uint32_t sector = BigEndian(header, 20), pageSize = BigEndian(header, 24);
  if (sector < 32 || sector > 65536 || pageSize < 512 || pageSize > 65536) return Since::Unchanged;
  off_t size = 0;
  ReadAt(journal, 0, 0, &size);
  std::uint32_t records = BigEndian(header, 8);
  const off_t whole = (size - sector) / (pageSize + 8);
  if (records == 0xFFFFFFFF || records > whole) records = static_cast<std::uint32_t>(whole > 0 ? whole : 0);
  const std::string table = journal.substr(0, journal.size() - std::strlen("-journal"));
  for (std::uint32_t i = 0; i < records; ++i) {
    const off_t at = sector + static_cast<off_t>(i) * (pageSize + 8);
    const std::string number = ReadAt(journal, at, 4);
    if (number.size() != 4) break;
    if (BigEndian(number, 0) != 1) continue;
    const std::string now = ReadTableStart(table, pageSize);
    if (now.compare(0, 16, std::string("SQLite format 3\0", 16)) != 0) return EncryptedTableSince(table, journal);
    return ReadAt(journal, at + 4, pageSize) == now ? Since::Unchanged : Since::Written;
  }
  return Since::Unchanged;  // the first page is always kept first by a transaction that changes anything
}

// The hot journals of the folder naming the master journal: whether there is one, and whether
// every one of their tables was written.
struct Children {
  bool any = false;
  bool allWritten = true;
  bool unflushed = false;  // a journal with contents that is not hot: its table's commit had not begun
};

Children HotJournalsNaming(const std::string& folder, const std::string& master) {
  Children children;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return {true, false};
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (!EndsWith(name, "-journal")) continue;
    const std::string journal = folder + "/" + name;
    struct stat st {};
    // A journal swapped for a pipe or a link may be a hot one set aside: it may name the record.
    if (::lstat(journal.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      children.any = true;
      children.allWritten = false;
      continue;
    }
    if (!Hot(journal)) {
      if (::lstat(journal.c_str(), &st) == 0 && st.st_size > 0) children.unflushed = true;
      continue;
    }
    if (MasterJournalOf(journal) != master) continue;
    children.any = true;
    if (TableSinceJournal(journal) != Since::Written) children.allWritten = false;
  }
  ::closedir(dir);
  return children;
}

// The journals a master journal lists, by base name.
std::vector<std::string> ListedJournals(const std::string& master) {
  off_t size = 0;
  ReadAt(master, 0, 0, &size);
  std::vector<std::string> journals;
  if (size <= 0 || size > kLargestMasterJournal) return journals;
  const std::string list = ReadAt(master, 0, static_cast<std::size_t>(size));
  for (std::size_t start = 0; start < list.size();) {
    const std::size_t end = std::min(list.find('\0', start), list.size());
    const std::string base = BaseOf(list.substr(start, end - start));
    if (EndsWith(base, "-journal")) journals.push_back(base);
    start = end + 1;
  }
  return journals;
}

// Master journals of the folder that no hot journal names and whose commits are over: every table
// whose journal each lists is held for writing by no program (but `held`, the table the caller
// holds). A finished rollback leaves none of them behind; a record still being written, empty, is
// kept, and so is `spared`, which SQLite itself looks at next.
void RemoveLeftMasterJournals(const std::string& folder, const std::string& held, const std::string& spared = {}) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> masters;
  while (const dirent* entry = ::readdir(dir))
    if (MasterJournalName(entry->d_name)) masters.push_back(entry->d_name);
  ::closedir(dir);
  for (const std::string& name : masters) {
    const std::string master = folder + "/" + name;
    const std::vector<std::string> journals = ListedJournals(master);
    if (name == spared || journals.empty() || HotJournalsNaming(folder, name).any) continue;
    const bool over = std::none_of(journals.begin(), journals.end(), [&](const std::string& journal) {
      const std::string table = folder + "/" + journal.substr(0, journal.size() - std::strlen("-journal"));
      return table != held && HeldForWriting(table);
    });
    if (over) below->xDelete(below, master.c_str(), 1);
  }
}

// Whether any journal of the folder is hot: while one is, the journals that are not tell how far
// its transaction's commit went, and stay.
bool AnyHotJournal(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return true;
  bool hot = false;
  while (const dirent* entry = ::readdir(dir))
    if (EndsWith(entry->d_name, "-journal") && Hot(folder + "/" + entry->d_name)) hot = true;
  ::closedir(dir);
  return hot;
}

// A journal with contents that is not hot, removed under its database's write lock: it was being
// written when its program ended, before the commit touched the database.
bool Unflushed(const std::string& journal) {
  struct stat st {};
  return ::lstat(journal.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && !Hot(journal);
}

// Once a rollback has left no hot journal in the folder: the other tables' unflushed journals, each
// under its table's write lock (through SQLite's layer, which keeps this process's locks), and the
// records no journal needs any more.
void RemoveUnflushedJournals(const std::string& folder, const std::string& held, const std::string& spared) {
  if (AnyHotJournal(folder)) return;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> journals;
  while (const dirent* entry = ::readdir(dir))
    if (EndsWith(entry->d_name, "-journal")) journals.push_back(folder + "/" + entry->d_name);
  ::closedir(dir);
  for (const std::string& journal : journals) {
    const std::string table = journal.substr(0, journal.size() - std::strlen("-journal"));
    struct stat st {};
    if (table == held || !Unflushed(journal) || ::lstat(table.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    TableBelow file(table, SQLITE_OPEN_READWRITE);
    sqlite3_file* f = file.File();
    if (file.Open() && f->pMethods->xLock(f, SQLITE_LOCK_SHARED) == SQLITE_OK) {
      if (f->pMethods->xLock(f, SQLITE_LOCK_RESERVED) == SQLITE_OK && Unflushed(journal))
        below->xDelete(below, journal.c_str(), 1);
      f->pMethods->xUnlock(f, SQLITE_LOCK_NONE);
    }
  }
  RemoveLeftMasterJournals(folder, held, spared);
}

enum class Kind { Refused, Side, Master, ChildJournal };
struct Resolved {
  Kind kind = Kind::Refused;
  std::string path;
};

// A name SQLite wants to open, remove or look for: the side file of a database open through the
// layer, or a name a journal or master journal wrote, taken by its base name in the folder of the
// journal at hand (of the commit's main file while one commits).
Resolved Resolve(const char* name) {
  if (name == nullptr) return {};
  const std::string path = name;
  for (const char* suffix : {"-journal", "-wal", "-shm"})
    if (EndsWith(path, suffix) && OpenThroughLayer(path.substr(0, path.size() - std::strlen(suffix))))
      return {Kind::Side, path};
  const std::string folder = !committingFolder.empty() ? committingFolder : lastJournal.empty() ? "" : FolderOf(lastJournal);
  const std::string base = BaseOf(path);
  if (!folder.empty() && MasterJournalName(base)) return {Kind::Master, folder + "/" + base};
  if (!folder.empty() && EndsWith(base, "-journal") && RollingBack()) return {Kind::ChildJournal, folder + "/" + base};
  Refuse(AE_STORAGE, detail::QuotedPath(path) + " is named by a journal of an interrupted transaction in " +
                         (folder.empty() ? std::string("a table's folder") : detail::QuotedPath(folder)) +
                         ", but it is no file of that folder that a transaction makes: it is not used.");
  return {};
}

struct File {
  vfslayer::FileHead head;
  std::string* path;  // the name the file was opened under
  int flags;
  int lock;  // the lock it holds, as SQLite's lock levels
  unsigned waitedInCommit;  // the commit in which its first write waited for its journal's time
  bool headerKept;  // a database's header as SQLite's open read it, before any lock
  unsigned char header[kOpeningHeaderBytes];
};

thread_local sqlite3_file* sharedLast = nullptr;  // the database this thread took a shared lock on last

File* Own(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
sqlite3_file* Real(sqlite3_file* f) { return vfslayer::Below(f); }
bool Journal(sqlite3_file* f) { return (Own(f)->flags & SQLITE_OPEN_MAIN_JOURNAL) != 0; }

void NoteJournal(sqlite3_file* f, bool read) {
  if (!Journal(f)) return;
  lastJournal = *Own(f)->path;
  journalReadLast = read;
}


int Close(sqlite3_file* f) {
  File* own = Own(f);
  if (own->path != nullptr && (own->flags & SQLITE_OPEN_MAIN_DB) != 0) {
    std::lock_guard<std::mutex> lock(openMainsMutex);
    if (auto it = openMains.find(*own->path); it != openMains.end() && --it->second == 0) openMains.erase(it);
  }
  if (sharedLast == f) sharedLast = nullptr;
  delete own->path;
  own->path = nullptr;
  return Real(f)->pMethods->xClose(Real(f));
}

int Read(sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
  NoteJournal(f, true);
  const int rc = Real(f)->pMethods->xRead(Real(f), b, n, o);
  File* own = Own(f);
  // The open's own read of the header, kept so that whoever checks the file need not read it again.
  if ((own->flags & SQLITE_OPEN_MAIN_DB) != 0 && !own->headerKept && own->lock == SQLITE_LOCK_NONE && o == 0 &&
      n >= kOpeningHeaderBytes && (rc == SQLITE_OK || rc == SQLITE_IOERR_SHORT_READ)) {
    std::memcpy(own->header, b, kOpeningHeaderBytes);
    own->headerKept = true;
  }
  // A rollback reads the journal's header: one that does not begin as SQLite begins one (random
  // bytes over it) would be passed over as if it held nothing, and its table kept half.
  if (rc == SQLITE_OK && Journal(f) && o == 0 && n >= 8) {
    rolledBackJournal = *Own(f)->path;
    const unsigned char* bytes = static_cast<const unsigned char*>(b);
    if (bytes[0] != 0 && std::memcmp(bytes, kJournalMagic, 8) != 0) {
      const std::string& journal = *Own(f)->path;
      Refuse(AE_TRANSACTION, detail::QuotedPath(journal) + " is damaged: it cannot show how far the transaction in " +
                                 detail::QuotedPath(FolderOf(journal)) +
                                 " went, and its table is not opened half. Restore the folder from a backup.");
      return SQLITE_IOERR_READ;
    }
  }
  return rc;
}

int FileControl(sqlite3_file* f, int op, void* arg) {
  if (op != kOpeningHeaderControl) return Real(f)->pMethods->xFileControl(Real(f), op, arg);
  const File* own = Own(f);
  if (!own->headerKept) return SQLITE_NOTFOUND;
  std::memcpy(arg, own->header, kOpeningHeaderBytes);
  return SQLITE_OK;
}

int Lock(sqlite3_file* f, int level) {
  const int rc = Real(f)->pMethods->xLock(Real(f), level);
  if (rc == SQLITE_OK) Own(f)->lock = level;
  if (rc == SQLITE_OK && level == SQLITE_LOCK_SHARED && (Own(f)->flags & SQLITE_OPEN_MAIN_DB) != 0) sharedLast = f;
  return rc;
}

int Unlock(sqlite3_file* f, int level) {
  const int rc = Real(f)->pMethods->xUnlock(Real(f), level);
  if (rc == SQLITE_OK) Own(f)->lock = level;
  if (sharedLast == f && level != SQLITE_LOCK_SHARED) sharedLast = nullptr;
  return rc;
}

// SQLite looks for a database's journal right after taking its shared lock: an unflushed one
// goes then, as SQLite removes an empty database's journal (its write lock taken and given back),
// once no hot journal of the folder needs it to tell how far a commit went.
void RemoveUnflushedJournal(const std::string& journal) {
  sqlite3_file* main = sharedLast;
  if (main == nullptr || Own(main)->lock != SQLITE_LOCK_SHARED || (Own(main)->flags & SQLITE_OPEN_READWRITE) == 0 ||
      journal != *Own(main)->path + "-journal" || !Unflushed(journal) || AnyHotJournal(FolderOf(journal)))
    return;
  if (Real(main)->pMethods->xLock(Real(main), SQLITE_LOCK_RESERVED) != SQLITE_OK) return;
  if (Unflushed(journal) && below->xDelete(below, journal.c_str(), 1) == SQLITE_OK)
    RemoveLeftMasterJournals(FolderOf(journal), *Own(main)->path);
  Real(main)->pMethods->xUnlock(Real(main), SQLITE_LOCK_SHARED);
}

// An encrypted table's first write in a commit gets a later time than its journal's last flush,
// which the file system's clock may not tell apart from it, so that the times show it was written
// (EncryptedTableSince).
void AfterJournalsTime(sqlite3_file* f) {
  File* own = Own(f);
  if (committingFolder.empty() || (own->flags & SQLITE_OPEN_MAIN_DB) == 0 || own->path == nullptr ||
      own->waitedInCommit == commitNumber)
    return;
  own->waitedInCommit = commitNumber;
  // Read through the file's own descriptor: another one, closed, would drop its locks.
  char start[16] = {};
  Times journal;
  if (Real(f)->pMethods->xRead(Real(f), start, sizeof start, 0) != SQLITE_OK ||
      std::memcmp(start, "SQLite format 3\0", sizeof start) == 0 || !TimesOf(*own->path + "-journal", journal))
    return;
  // A few of the clock's ticks at most: a journal's time further ahead (another machine's clock)
  // is not waited for.
  for (int wait = 0; wait < 40; ++wait) {
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    if (now.tv_sec * 1000000000LL + now.tv_nsec > journal.changed) return;
    const timespec pause{0, 500000};
    ::nanosleep(&pause, nullptr);
  }
}

int Write(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
  NoteJournal(f, false);
  AfterJournalsTime(f);
  return Real(f)->pMethods->xWrite(Real(f), b, n, o);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
  NoteJournal(f, false);
  return Real(f)->pMethods->xTruncate(Real(f), size);
}

// A file opened as it stands reads no journal: one that would be rolled back, or a log with
// contents, means the file alone is half of something.
bool StandsWhole(const std::string& table) {
  struct stat st {};
  const std::string journal = table + "-journal", log = table + "-wal";
  if (::lstat(journal.c_str(), &st) == 0 && (!S_ISREG(st.st_mode) || (st.st_size > 0 && Hot(journal)))) {
    Refuse(AE_TRANSACTION, detail::QuotedPath(journal) +
                               " holds a transaction that was interrupted, which this read-only folder does not let "
                               "be rolled back. Open the table once where it may be written.");
    return false;
  }
  if (::lstat(log.c_str(), &st) == 0 && (!S_ISREG(st.st_mode) || st.st_size > 0)) {
    Refuse(AE_TRANSACTION, detail::QuotedPath(log) +
                               " holds writes that this read-only folder does not let be folded into the table. Open "
                               "the table once where it may be written.");
    return false;
  }
  return true;
}

int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  File* own = Own(file);
  own->head.real = reinterpret_cast<sqlite3_file*>(own + 1);
  own->head.base.pMethods = nullptr;
  own->path = nullptr;
  own->flags = flags;
  own->lock = SQLITE_LOCK_NONE;
  own->waitedInCommit = 0;
  own->headerKept = false;
  std::string path;
  if (name != nullptr && (flags & SQLITE_OPEN_MAIN_DB) != 0) {
    if (sqlite3_uri_boolean(name, "immutable", 0) && !StandsWhole(name)) return SQLITE_CANTOPEN;
    path = name;
  } else if (name != nullptr) {
    const Resolved resolved = Resolve(name);
    const bool creating = (flags & SQLITE_OPEN_CREATE) != 0;
    struct stat st {};
    if (resolved.kind == Kind::Refused) return SQLITE_CANTOPEN;
    if (resolved.kind == Kind::Master && creating && RollingBack()) {
      Refuse(AE_STORAGE, detail::QuotedPath(resolved.path) + ": only a commit makes a transaction's record.");
      return SQLITE_CANTOPEN;
    }
    if (resolved.kind == Kind::Master && ::lstat(resolved.path.c_str(), &st) == 0 && st.st_size > kLargestMasterJournal) {
      Refuse(AE_STORAGE, detail::QuotedPath(resolved.path) + " is too large to be a transaction's record: it is not read.");
      return SQLITE_CANTOPEN;
    }
    if (resolved.kind == Kind::ChildJournal && creating) return SQLITE_CANTOPEN;
    path = resolved.path;
  }
  if (name != nullptr) own->path = new std::string(path);
  // SQLite keeps the name it passes until the file closes: the layer's copy lives as long.
  const int rc = below->xOpen(below, name != nullptr && (flags & SQLITE_OPEN_MAIN_DB) == 0 ? own->path->c_str() : name,
                              own->head.real, flags, outFlags);
  // The layer below may have set methods even on failure: they close its file.
  if (own->head.real->pMethods != nullptr) {
    own->head.base.pMethods = &methods;
  } else {
    delete own->path;
    own->path = nullptr;
  }
  if (rc == SQLITE_OK && own->path != nullptr) {
    if ((flags & SQLITE_OPEN_MAIN_DB) != 0) {
      std::lock_guard<std::mutex> lock(openMainsMutex);
      ++openMains[path];
    }
    if (Journal(file)) lastJournal = path;
  }
  return rc;
}

int Delete(sqlite3_vfs*, const char* name, int syncDir) {
  const Resolved resolved = Resolve(name);
  if (resolved.kind == Kind::Refused || resolved.kind == Kind::ChildJournal) return SQLITE_IOERR_DELETE;
  // Outside a commit, SQLite removes a master journal once it finds no other journal naming it in
  // the list the master journal keeps; a list emptied or damaged would let it go too early.
  if (resolved.kind == Kind::Master && RollingBack() &&
      HotJournalsNaming(FolderOf(resolved.path), BaseOf(resolved.path)).any)
    return SQLITE_OK;
  // After a rollback, which holds its table: what the crash left that no journal needs goes too,
  // but for the record SQLite looks at next.
  const bool rolledBack = resolved.kind == Kind::Side && rolledBackJournal == resolved.path;
  const std::string named = rolledBack ? MasterJournalOf(resolved.path) : std::string();
  const int rc = below->xDelete(below, resolved.path.c_str(), syncDir);
  if (rolledBack) rolledBackJournal.clear();
  if (rc == SQLITE_OK && rolledBack) {
    const std::string table = resolved.path.substr(0, resolved.path.size() - std::strlen("-journal"));
    RemoveLeftMasterJournals(FolderOf(resolved.path), table, named);
    RemoveUnflushedJournals(FolderOf(resolved.path), table, named);
  }
  return rc;
}

int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
  const Resolved resolved = Resolve(name);
  if (resolved.kind == Kind::Refused) return SQLITE_IOERR_ACCESS;
  int rc = below->xAccess(below, resolved.path.c_str(), flags, out);
  // Only a journal with contents can be unflushed: the common answer, none, costs one look.
  if (rc == SQLITE_OK && *out != 0 && resolved.kind == Kind::Side && flags == SQLITE_ACCESS_EXISTS &&
      EndsWith(resolved.path, "-journal")) {
    RemoveUnflushedJournal(resolved.path);
    rc = below->xAccess(below, resolved.path.c_str(), flags, out);
  }
  // SQLite takes an empty file as none; a master journal emptied still says the transaction was
  // not committed, since a commit's last act is its removal.
  struct stat st {};
  if (rc == SQLITE_OK && *out == 0 && resolved.kind == Kind::Master && flags == SQLITE_ACCESS_EXISTS &&
      ::lstat(resolved.path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
    *out = 1;
  // A hot journal whose master journal is gone is taken as committed by SQLite: so it is only
  // when every table of the folder whose journal names it holds its part, and no table's journal
  // shows a commit that had not reached it (the record goes only once every table is written).
  if (rc == SQLITE_OK && *out == 0 && resolved.kind == Kind::Master && RollingBack() &&
      flags == SQLITE_ACCESS_EXISTS) {
    const std::string folder = FolderOf(resolved.path), master = BaseOf(resolved.path);
    const Children children = HotJournalsNaming(folder, master);
    if (!children.allWritten || children.unflushed) {
      Refuse(AE_TRANSACTION, "A transaction over several tables of " + detail::QuotedPath(folder) +
                                 " was interrupted, and its record " + detail::QuotedPath(master) +
                                 " is missing: the tables cannot show whether it was committed, and none is opened "
                                 "half. Restore the folder from a backup, or put the record back.");
      return SQLITE_IOERR_ACCESS;
    }
  }
  return rc;
}

bool RegisterFolderLayer() {
  below = sqlite3_vfs_find("unix");
  if (below == nullptr) return false;
  openBelow = reinterpret_cast<OpenCall>(below->xGetSystemCall(below, "open"));
  below->xSetSystemCall(below, "open", reinterpret_cast<sqlite3_syscall_ptr>(OpenSideFileSafely));
  vfslayer::MakePassingLayer(layer, below, kLayerName, static_cast<int>(sizeof(File)));
  layer.xOpen = Open;
  layer.xDelete = Delete;
  layer.xAccess = Access;
  methods = vfslayer::PassingMethods();
  methods.xClose = Close;
  methods.xRead = Read;
  methods.xWrite = Write;
  methods.xTruncate = Truncate;
  methods.xFileControl = FileControl;
  methods.xLock = Lock;
  methods.xUnlock = Unlock;
  return sqlite3_vfs_register(&layer, 0) == SQLITE_OK;
}

}  // namespace

const char* Name() {
  static const bool registered = RegisterFolderLayer();
  return registered ? kLayerName : nullptr;
}

CommitScope::CommitScope(const std::string& mainPath) {
  committingFolder = FolderOf(mainPath);
  ++commitNumber;
}
CommitScope::~CommitScope() { committingFolder.clear(); }

bool OpeningHeader(sqlite3* db, unsigned char* into) {
  return sqlite3_file_control(db, "main", kOpeningHeaderControl, into) == SQLITE_OK;
}

UNSIGNED32 TakeRefusal(std::string& text) {
  const UNSIGNED32 code = refusalCode;
  text = std::move(refusalText);
  refusalCode = 0;
  refusalText.clear();
  return code;
}

}  // namespace foldervfs
