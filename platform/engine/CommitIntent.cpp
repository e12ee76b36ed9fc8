// Intent records of commits over several table files, the folder's commit lock, and the undoing of
// interrupted commits (see CommitIntent.h).
#include "platform/engine/CommitIntent.h"

#include "platform/engine/EngineError.h"
#include "platform/engine/TableFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <random>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace commitintent {

namespace {

StepHook stepHook = nullptr;

// Besides holding the records, this folder is what FolderLock opens and locks, so it has to exist
// before the lock can be taken.
std::string IntentFolder(const std::string& folder) { return folder + "/.ads-commit"; }

// Sixteen lowercase hex digits with leading zeros, so 255 becomes 00000000000000ff; Intents takes
// only names of exactly this form. The 17th character is the terminating null.
std::string IdText(std::uint64_t id) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(id));
  return text;
}

std::string IntentPath(const std::string& folder, std::uint64_t id) { return IntentFolder(folder) + "/" + IdText(id); }

[[noreturn]] void RaiseFileError(const std::string& path, int error) {
  RaiseEngineError(AE_STORAGE, "\"" + path + "\": " + std::strerror(error) + ".");
}

// Flushing a file does not flush its directory entry, so a created or removed record is sure to
// survive a power cut only after this. It is best effort: a folder that cannot be opened is passed
// over.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The ids of the records in the folder.
std::vector<std::uint64_t> Intents(const std::string& folder) {
  std::vector<std::uint64_t> ids;
  DIR* dir = ::opendir(IntentFolder(folder).c_str());
  if (dir == nullptr) return ids;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    // Passes over ".", ".." and the ".new" file of a record being shortened. What is left is 16
    // hex digits, which always fit the 64 bits stoull gives.
    if (name.size() != 16 || name.find_first_not_of("0123456789abcdef") != std::string::npos) continue;
    ids.push_back(std::stoull(name, nullptr, 16));
  }
  ::closedir(dir);
  return ids;
}

// The files a record lists; none when it cannot be read.
std::vector<std::string> ListedFiles(const std::string& path) {
  std::vector<std::string> files;
  FILE* file = std::fopen(path.c_str(), "rbe");
  if (file == nullptr) return files;
  std::string line;
  // A path counts only once its newline is read, so a last line that was cut short is dropped.
  for (int c; (c = std::fgetc(file)) != EOF;) {
    if (c != '\n') {
      line += static_cast<char>(c);
      continue;
    }
    if (!line.empty()) files.push_back(line);
    line.clear();
  }
  std::fclose(file);
  return files;
}

// Writes the file whole and flushed, or throws; nothing is left of a file that failed.
void WriteWhole(const std::string& path, const std::string& text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) RaiseFileError(path, errno);
  std::size_t done = 0;
  int error = 0;
  // write may take only part of the text, so the loop goes on from what is done; an interrupted
  // call leaves error at 0 and is tried again.
  while (done < text.size() && error == 0) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n > 0) done += static_cast<std::size_t>(n);
    else if (n < 0 && errno != EINTR) error = errno;
  }
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  // The close comes whatever happened before, but its error is kept only when there was none
  // earlier, so the message names the first cause.
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    ::unlink(path.c_str());
    RaiseFileError(path, error);
  }
}

std::string Lines(const std::vector<std::string>& paths) {
  std::string text;
  for (const std::string& path : paths) text += path + "\n";
  return text;
}

}  // namespace

FolderLock::FolderLock(const std::string& folder, bool create, bool wait) {
  const std::string path = IntentFolder(folder);
  if (create && ::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) RaiseFileError(path, errno);
  fd_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) RaiseFileError(path, errno);
  // The lock belongs to this opening of the folder, not to the process: a second FolderLock in the
  // same process would wait for the first one too.
  while (::flock(fd_, wait ? LOCK_EX : LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int error = errno;
    ::close(fd_);
    fd_ = -1;
    if (!wait && error == EWOULDBLOCK) return;
    RaiseFileError(path, error);
  }
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

std::uint64_t NewCommitId() {
  // The process number goes into the upper half of the seed, so processes whose random device gave
  // the same value still draw different ids.
  static std::mt19937_64 generator{std::random_device{}() ^ (std::uint64_t{static_cast<unsigned>(::getpid())} << 32)};
  std::uint64_t id = 0;
  while (id == 0) id = generator() & 0x7FFFFFFFFFFFFFFFULL;
  return id;
}

void WriteIntent(const std::string& folder, std::uint64_t id, const std::vector<std::string>& paths) {
  WriteWhole(IntentPath(folder, id), Lines(paths));
  SyncFolder(IntentFolder(folder));
}

bool RemoveIntent(const std::string& folder, std::uint64_t id) {
  // A record that is already gone counts as removed, so calling this twice does no harm.
  if (::unlink(IntentPath(folder, id).c_str()) != 0 && errno != ENOENT) return false;
  SyncFolder(IntentFolder(folder));
  return true;
}

bool IntentExists(const std::string& folder, std::uint64_t id) {
  struct stat st {};
  return ::stat(IntentPath(folder, id).c_str(), &st) == 0;
}

void SyncTableFile(const std::string& path) {
  const std::string companion = TableFile::CompanionPathOf(path);
  for (const std::string& file : {path, path + "-wal", companion, companion + "-wal"}) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    ::fsync(fd);
    ::close(fd);
  }
}

bool AnyIntent(const std::string& folder) {
  struct stat st {};
  if (::stat(IntentFolder(folder).c_str(), &st) != 0) return false;
  return !Intents(folder).empty();
}

void UndoInterrupted(const std::string& folder, const Keys& keys, const std::string& path, Committer committer) {
  if (!AnyIntent(folder)) return;
  std::optional<FolderLock> lock;
  // A caller that holds the lock already must not take it here again, or it would wait for itself.
  if (committer != Committer::kIsThis) {
    lock.emplace(folder, false, committer == Committer::kWait);
    if (!lock->Held()) return;
  }
  std::optional<EngineError> failure;
  // The folder is listed again under the lock, because the records seen before it may have been
  // removed by their committer meanwhile.
  for (std::uint64_t id : Intents(folder)) {
    const std::string record = IntentPath(folder, id);
    const std::vector<std::string> listed = ListedFiles(record);
    std::vector<std::string> left;
    for (const std::string& file : listed) {
      auto key = keys.find(file);
      // An error thrown by the undo leaves this false, so the file stays on the record for a later
      // try.
      bool undone = false;
      try {
        undone = TableFile::UndoCommittedPart(file, key == keys.end() ? std::string() : key->second, id);
      } catch (const EngineError& e) {
        if (file == path && !failure) failure = e;
      }
      // The flush comes before the record is shortened or removed; otherwise a power cut could
      // bring the committed part back with no record left to undo it.
      if (undone) SyncTableFile(file);
      else left.push_back(file);
    }
    if (left.empty()) {
      RemoveIntent(folder, id);
    } else if (left.size() != listed.size()) {
      // A shorter list replaces the record whole; a failure leaves the longer one, which only
      // costs looking at those files again.
      try {
        // If one of three files was undone, the new record lists the other two. Its ".new" name is
        // no valid id, so a leftover is never taken for a record.
        WriteWhole(record + ".new", Lines(left));
        if (::rename((record + ".new").c_str(), record.c_str()) != 0) ::unlink((record + ".new").c_str());
      } catch (const EngineError&) {
      }
    }
  }
  // Thrown only after every record was gone through, so one file's failure does not keep the
  // others from being undone.
  if (failure) throw *failure;
}

void SetStepHook(StepHook hook) { stepHook = hook; }

void Step(int step) {
  if (stepHook != nullptr) stepHook(step);
}

}  // namespace commitintent
