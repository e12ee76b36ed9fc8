// The class library's streams over files, memory and strings.
#include "platform/runtime/Streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "platform/runtime/OsError.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/TextFiles.h"
#include "platform/runtime/WriteFailureHook.h"

namespace {

// This block size bounds both a single transfer and the temporary buffer in CopyFrom: copying
// 150000 bytes moves pieces of 61440, 61440 and 27120.
constexpr Integer kCopyBlock = 0xF000;

// Clamps a 64-bit count to what one Read/Write call takes.
Integer ChunkOf(Int64 remaining) { return static_cast<Integer>(std::min<Int64>(remaining, kCopyBlock)); }

// Share modes are kept as shared locks on bytes far past any real data: one byte says
// "a holder reads", one "a holder writes", one "a holder refuses readers", one "a holder
// refuses writers". A new stream takes its own bytes first and then looks for a holder
// that conflicts; two streams racing both see each other and both fail, never both succeed.
constexpr off_t kShareLockBase = off_t{1} << 62;
// Each value is an offset from kShareLockBase. ReleaseShareBytes clears them all as one range of
// four bytes, so they must stay contiguous from 0 and that length must match.
enum ShareByte : off_t { kReads = 0, kWrites = 1, kDeniesRead = 2, kDeniesWrite = 3 };

struct ShareRequest {
  bool reads = false;
  bool writes = false;
  bool deniesRead = false;
  bool deniesWrite = false;
};

// fmCreate fills only the high byte, so a share mode or'ed to it survives: fmCreate |
// fmShareDenyWrite is 0xFF20, which reads, writes and refuses other writers.
ShareRequest ShareRequestOf(Word mode) {
  ShareRequest request;
  if ((mode & fmCreate) == fmCreate) {
    request.reads = request.writes = true;
  } else {
    const Word access = mode & 0x0003;
    request.reads = access != fmOpenWrite;
    request.writes = access != fmOpenRead;
  }
  switch (mode & 0x00F0) {
    case fmShareDenyWrite:
      request.deniesWrite = true;
      break;
    case fmShareDenyRead:
      request.deniesRead = true;
      break;
    case fmShareDenyNone:
      break;
    // Share bits outside the named modes, such as 0x0050, also end here and get the strictest
    // treatment.
    default:  // compat and exclusive
      request.deniesRead = request.deniesWrite = true;
  }
  return request;
}

// The lock is shared, so several streams can hold the same byte at once; holding it only announces
// a fact, and AcquireShare decides what conflicts. The empty braces matter too:
// open-file-description lock commands require l_pid to be 0.
bool SetShareByte(int fd, ShareByte byte) {
  struct flock lock {};
  lock.l_type = F_RDLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = kShareLockBase + byte;
  lock.l_len = 1;
  return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// Asks whether a write lock could be placed, which another holder's shared lock prevents. The
// query places no lock, and locks of this same open file do not count, so a stream cannot conflict
// with itself. If the query fails, the byte counts as free.
bool OtherHolds(int fd, ShareByte byte) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = kShareLockBase + byte;
  lock.l_len = 1;
  if (fcntl(fd, F_OFD_GETLK, &lock) != 0) return false;
  return lock.l_type != F_UNLCK;
}

void ReleaseShareBytes(int fd) {
  struct flock lock {};
  lock.l_type = F_UNLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = kShareLockBase;
  lock.l_len = 4;
  fcntl(fd, F_OFD_SETLK, &lock);
}

// True when the stream may keep the file open under its share mode.
bool AcquireShare(int fd, const ShareRequest& request) {
  const std::pair<bool, ShareByte> own[] = {{request.reads, kReads},
                                            {request.writes, kWrites},
                                            {request.deniesRead, kDeniesRead},
                                            {request.deniesWrite, kDeniesWrite}};
  // A failure for another reason returns with the earlier bytes still held; OpenShared then closes
  // the descriptor, which drops them.
  for (const auto& [wanted, byte] : own) {
    // A descriptor without read access cannot hold shared locks; such a stream is not guarded.
    if (wanted && !SetShareByte(fd, byte)) return errno == EBADF;
  }
  // Checks both directions: what this stream does against what others refuse, and what it refuses
  // against what others do. With one stream open as fmOpenRead | fmShareDenyWrite, a second one in
  // the same mode passes, but one asking for fmOpenReadWrite finds kDeniesWrite held and is
  // refused.
  const bool conflict = (request.reads && OtherHolds(fd, kDeniesRead)) ||
                        (request.writes && OtherHolds(fd, kDeniesWrite)) ||
                        (request.deniesRead && OtherHolds(fd, kReads)) ||
                        (request.deniesWrite && OtherHolds(fd, kWrites));
  if (conflict) ReleaseShareBytes(fd);
  return !conflict;
}

// Creation leaves out O_TRUNC, because open would then empty the file before AcquireShare has run.
int OpenFlagsOf(Word mode) {
  if ((mode & fmCreate) == fmCreate) return O_RDWR | O_CREAT;
  switch (mode & 0x0003) {
    case fmOpenRead:
      return O_RDONLY;
    default:
      // Read access as well, so the share locks can be taken.
      return O_RDWR;
  }
}

String FileErrorText(bool creating, const String& fileName, int errorNumber) {
  return String(creating ? "Cannot create file \"" : "Cannot open file \"") + fileName + "\". " +
         detail::OsErrorText(errorNumber);
}

[[noreturn]] void RaiseFileError(bool creating, const String& fileName, int errorNumber) {
  if (creating) throw EFCreateError(FileErrorText(true, fileName, errorNumber));
  throw EFOpenError(FileErrorText(false, fileName, errorNumber));
}

// Until this returns, no object owns the descriptor, so each failure after a successful open has
// to close it before raising.
int OpenShared(const String& fileName, Word mode) {
  const bool creating = (mode & fmCreate) == fmCreate;
  // The resolved name serves the system calls only; error messages show the name as the caller
  // gave it.
  const String osName = ResolvePath(fileName);
  int fd = ::open(osName.c_str(), OpenFlagsOf(mode) | O_CLOEXEC, 0666);
  // A file that may be written but not read refuses O_RDWR, so a write-only request is tried again
  // without read access. Such a descriptor then takes the EBADF path in AcquireShare.
  if (fd < 0 && errno == EACCES && !creating && (mode & 0x0003) == fmOpenWrite)
    fd = ::open(osName.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) RaiseFileError(creating, fileName, errno);
  // Opening a directory with O_RDONLY succeeds, so without this check the error would surface only
  // at the first read.
  struct stat info {};
  if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd);
    RaiseFileError(creating, fileName, EISDIR);
  }
  if (!AcquireShare(fd, ShareRequestOf(mode))) {
    ::close(fd);
    RaiseFileError(creating, fileName, detail::kSharingViolation);
  }
  // Truncate only once the share check passed, so a refused create loses no one's data.
  if (creating && ftruncate(fd, 0) != 0) {
    // Saved first because close may overwrite errno.
    const int error = errno;
    ::close(fd);
    RaiseFileError(true, fileName, error);
  }
  return fd;
}

}  // namespace

// ---- TStream ----

Int64 TStream::Position() { return Seek(0, soFromCurrent); }

void TStream::SetPosition(Int64 position) { Seek(position, soFromBeginning); }

// Measures by seeking to the end and back, so the position is the same afterwards. On a descriptor
// that cannot seek, such as a pipe, the result is -1.
Int64 TStream::Size() {
  const Int64 position = Seek(0, soFromCurrent);
  const Int64 size = Seek(0, soFromEnd);
  Seek(position, soFromBeginning);
  return size;
}

// Streams that do not override this ignore a resize silently.
void TStream::SetSize(Int64) {}

// A short read raises, but the bytes that did arrive are already in the buffer and the position
// has moved past them. A count of 0 returns without calling Read.
void TStream::ReadBuffer(void* buffer, Integer count) {
  if (count != 0 && Read(buffer, count) != count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, Integer count) {
  if (count != 0 && Write(buffer, count) != count) RaiseWriteError();
}

void TStream::RaiseWriteError() {
  const int error = WriteErrorCode();
  throw EWriteError(error ? "Stream write error: " + InOutErrorMessage(error) : String("Stream write error"));
}

void TStream::WriteExtended(Extended value) {
  Byte bytes[sizeof(Extended)];
  std::memcpy(bytes, &value, sizeof value);
  WriteBuffer(bytes, ExtendedStreamSize);
}

Extended TStream::ReadExtended() {
  // Zeroed because ReadBuffer fills only the first ExtendedStreamSize bytes, while the copy below
  // takes all of sizeof(Extended), padding included.
  Byte bytes[sizeof(Extended)] = {};
  ReadBuffer(bytes, ExtendedStreamSize);
  Extended value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

// Writing starts at this stream's current position. If a block fails, the exception leaves the
// earlier blocks written.
Int64 TStream::CopyFrom(TStream& source, Int64 count) {
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  // The minimum of 1 keeps the buffer non-empty when the source is empty.
  std::vector<Byte> buffer(static_cast<size_t>(ChunkOf(std::max<Int64>(count, 1))));
  for (Int64 remaining = count; remaining > 0;) {
    const Integer chunk = ChunkOf(remaining);
    source.ReadBuffer(buffer.data(), chunk);
    WriteBuffer(buffer.data(), chunk);
    remaining -= chunk;
  }
  return count;
}

// ---- THandleStream ----

Integer THandleStream::Read(void* buffer, Integer count) {
  // One read call may deliver less than asked, for example from a pipe, so the loop goes on until
  // count is reached, the data ends or an error occurs. ReadBuffer relies on this: a short result
  // is never just a partial delivery.
  Integer done = 0;
  while (done < count) {
    const ssize_t n = ::read(handle_, static_cast<Byte*>(buffer) + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<Integer>(n);
  }
  return done;
}

Integer THandleStream::Write(const void* buffer, Integer count) {
  // An injected failure is taken before the first byte is written, so the file stays untouched and
  // the caller sees 0 bytes transferred.
  if (const int injected = TakeInjectedWriteFailure()) {
    errno = writeError_ = injected;
    return 0;
  }
  Integer done = 0;
  while (done < count) {
    const ssize_t n =
        ::write(handle_, static_cast<const Byte*>(buffer) + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that returns 0 sets no errno, so EIO stands for it. Later successful writes do not
      // reset the field.
      writeError_ = n < 0 ? errno : EIO;
      break;
    }
    done += static_cast<Integer>(n);
  }
  return done;
}

Int64 THandleStream::Seek(Int64 offset, TSeekOrigin origin) {
  const int whence = origin == soFromBeginning ? SEEK_SET : origin == soFromCurrent ? SEEK_CUR : SEEK_END;
  return ::lseek(handle_, offset, whence);
}

// ftruncate does not move the file offset. Without the seek, a position beyond the new end would
// make the next write leave a gap of zeros.
void THandleStream::SetSize(Int64 newSize) {
  const Int64 position = Position();
  if (ftruncate(handle_, newSize) != 0) throw EStreamError("Stream write error: " + detail::OsErrorText(errno));
  if (position > newSize) Seek(0, soFromEnd);
}

// ---- TFileStream ----

TFileStream::TFileStream(const String& fileName, Word mode)
    : THandleStream(OpenShared(fileName, mode)), fileName_(fileName) {}

void TFileStream::RaiseWriteError() {
  const int error = WriteErrorCode();
  throw EWriteError("Cannot write the file \"" + fileName_ + "\": " + InOutErrorMessage(error ? error : EIO));
}

// Closing the descriptor drops its share locks with it.
TFileStream::~TFileStream() {
  if (handle_ >= 0) ::close(handle_);
}

// ---- TCustomMemoryStream ----

void TCustomMemoryStream::SetPointer(Byte* memory, Int64 size) {
  // The position is not adjusted here; Read copes with one beyond the size by returning 0.
  memory_ = memory;
  size_ = size;
}

Integer TCustomMemoryStream::Read(void* buffer, Integer count) {
  if (count <= 0 || position_ < 0 || position_ >= size_) return 0;
  const Integer n = static_cast<Integer>(std::min<Int64>(count, size_ - position_));
  std::memcpy(buffer, memory_ + position_, static_cast<size_t>(n));
  position_ += n;
  return n;
}

// A target beyond the end is accepted, a negative one returns -1 and leaves the position as it
// was. With size 100, soFromEnd and -10 give 90, and +20 gives 120.
Int64 TCustomMemoryStream::Seek(Int64 offset, TSeekOrigin origin) {
  const Int64 base = origin == soFromBeginning ? 0 : origin == soFromCurrent ? position_ : size_;
  const Int64 target = base + offset;
  if (target < 0) return -1;
  position_ = target;
  return position_;
}

// Writes the whole block whatever the position is, and does not move it. Pieces of at most
// 0x40000000 bytes fit the Integer count.
void TCustomMemoryStream::SaveToStream(TStream& stream) {
  Int64 done = 0;
  while (done < size_) {
    const Integer chunk = static_cast<Integer>(std::min<Int64>(size_ - done, 0x40000000));
    stream.WriteBuffer(memory_ + done, chunk);
    done += chunk;
  }
}

void TCustomMemoryStream::SaveToFile(const String& fileName) {
  TFileStream file(fileName, fmCreate);
  SaveToStream(file);
}

// ---- TMemoryStream ----

Int64 TMemoryStream::CalcCapacity(Int64 requested) {
  if (requested <= 0) return 0;
  constexpr Int64 kBlock = 8192;
  // Rounds up to whole blocks: 8193 becomes 16384. At a capacity of 81920, a request for 81921
  // rounds to 90112, but growth by half gives 122880 and wins.
  const Int64 rounded = (requested + kBlock - 1) / kBlock * kBlock;
  // Geometric growth keeps many small writes linear in total.
  return std::max(rounded, Capacity() + Capacity() / 2);
}

void TMemoryStream::SetCapacity(Int64 newCapacity) {
  try {
    if (newCapacity <= 0) {
      // Swapping with a fresh vector gives the memory back; clear() would keep it allocated.
      std::vector<Byte>().swap(buffer_);
    } else {
      buffer_.resize(static_cast<size_t>(newCapacity));
    }
  } catch (const std::bad_alloc&) {
    throw EStreamError("Out of memory while expanding memory stream");
  } catch (const std::length_error&) {
    throw EStreamError("Out of memory while expanding memory stream");
  }
  // resize may have moved the block, so the base class needs the new address, and a size larger
  // than the new capacity is cut to it.
  const Int64 size = std::min(Size(), Capacity());
  SetPointer(buffer_.empty() ? nullptr : buffer_.data(), size);
}

Integer TMemoryStream::Write(const void* buffer, Integer count) {
  if (count <= 0 || position_ < 0) return 0;
  const Int64 end = position_ + count;
  if (end > Capacity()) SetCapacity(CalcCapacity(end));
  // Spare capacity can still hold old bytes after SetSize has shrunk the stream, hence the fill.
  // With size 10 and position 20, writing 5 bytes zeroes bytes 10 to 19 and leaves a size of 25.
  const Int64 oldSize = Size();
  // Bytes between the old end and a position sought past it read as zero.
  if (position_ > oldSize) std::fill(buffer_.begin() + oldSize, buffer_.begin() + position_, Byte{0});
  std::memcpy(buffer_.data() + position_, buffer, static_cast<size_t>(count));
  SetPointer(buffer_.data(), std::max(oldSize, end));
  position_ = end;
  return count;
}

// Shrinking keeps the capacity; SetCapacity or Clear releases memory.
void TMemoryStream::SetSize(Int64 newSize) {
  if (newSize < 0) newSize = 0;
  const Int64 oldSize = Size();
  if (newSize > Capacity()) SetCapacity(CalcCapacity(newSize));
  if (newSize > oldSize) std::fill(buffer_.begin() + oldSize, buffer_.begin() + newSize, Byte{0});
  SetPointer(buffer_.empty() ? nullptr : buffer_.data(), newSize);
  if (position_ > newSize) position_ = newSize;
}

void TMemoryStream::Clear() {
  SetCapacity(0);
  SetPointer(nullptr, 0);
  position_ = 0;
}

// Replaces the content with the whole source, read from its start, and leaves this stream at
// position 0 and the source at its end.
void TMemoryStream::LoadFromStream(TStream& stream) {
  stream.SetPosition(0);
  const Int64 count = stream.Size();
  SetSize(count);
  for (Int64 done = 0; done < count;) {
    const Integer chunk = static_cast<Integer>(std::min<Int64>(count - done, 0x40000000));
    stream.ReadBuffer(buffer_.data() + done, chunk);
    done += chunk;
  }
  position_ = 0;
}

void TMemoryStream::LoadFromFile(const String& fileName) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(file);
}

// ---- TStringStream ----

Integer TStringStream::Read(void* buffer, Integer count) {
  // Seek, Write and SetSize keep the position between 0 and Size(), so there is no negative case
  // to handle here.
  const Int64 size = Size();
  if (count <= 0 || position_ >= size) return 0;
  const Integer n = static_cast<Integer>(std::min<Int64>(count, size - position_));
  std::memcpy(buffer, data_.data() + position_, static_cast<size_t>(n));
  position_ += n;
  return n;
}

// Writing overwrites in place and extends the string; text after the written part stays.
Integer TStringStream::Write(const void* buffer, Integer count) {
  if (count <= 0) return 0;
  const Int64 end = position_ + count;
  // Since the position cannot lie past the end, the bytes added here are all overwritten by the
  // copy below.
  if (end > Size()) data_.resize(static_cast<size_t>(end), '\0');
  std::memcpy(data_.data() + position_, buffer, static_cast<size_t>(count));
  position_ = end;
  return count;
}

Int64 TStringStream::Seek(Int64 offset, TSeekOrigin origin) {
  const Int64 base = origin == soFromBeginning ? 0 : origin == soFromCurrent ? position_ : Size();
  const Int64 target = base + offset;
  if (target < 0) return -1;
  // Unlike the memory streams, a seek past the end stops there: position 50 in a string of 10
  // characters becomes 10.
  position_ = std::min(target, Size());
  return position_;
}

void TStringStream::SetSize(Int64 newSize) {
  data_.resize(static_cast<size_t>(std::max<Int64>(newSize, 0)), '\0');
  // With a negative newSize the comparison still holds, and Size() is 0 by then, so the position
  // ends at 0.
  if (position_ > newSize) position_ = Size();
}

String TStringStream::ReadString(Integer count) {
  const Int64 size = Size();
  if (count <= 0 || position_ >= size) return String();
  const Int64 n = std::min<Int64>(count, size - position_);
  String result = data_.substr(static_cast<size_t>(position_), static_cast<size_t>(n));
  position_ += n;
  return result;
}

void TStringStream::WriteString(const String& text) {
  WriteBuffer(text.data(), static_cast<Integer>(text.size()));
}
