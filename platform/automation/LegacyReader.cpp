/*
 * Reads a legacy workbook in a forked child and rebuilds its sheets in the server from the bytes
 * the child sends. ReadLegacySheets makes the pipe and the child; RunChild walks the sheets cell
 * by cell and writes them with FrameWriter; ReadAll gathers the bytes under a limit of time and
 * size; ParseFrames runs only once the child has ended well. The server must close its own writing
 * end before it reads, or the end of the data would never show. Child and Descriptor clean up when
 * a step throws.
 */
#include "platform/automation/LegacyReader.h"

#include <fcntl.h>
#include <freexl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/automation/CellAddress.h"

// A sanitizer runtime's hook, when one is linked in: the child clears it so that a fuzzer's
// death callback does not record the child's findings as the server's.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace {

LegacyChildFault gChildFault = LegacyChildFault::None;
int gTimeoutMs = kLegacyReadTimeoutMs;

// Frames: a tag byte, a 32-bit payload length, the payload. Sheets ('S', the name) come before
// their cells; a cell's payload is its 0-based row (32 bits) and column (16 bits), then a double
// or the text. The last frame is 'E' (done) or 'F' (one byte: why the library refused the file).
constexpr char kSheetFrame = 'S';
constexpr char kEndFrame = 'E';
constexpr char kFailFrame = 'F';
constexpr size_t kCellHead = 6;
constexpr std::uint32_t kMaxFramePayload = 1 << 20;

enum FailCode : unsigned char { kNotReadable = 1, kNoSheet, kSheetUnreadable, kCellUnreadable };

const char* FailText(unsigned char code) {
  switch (code) {
    case kNotReadable: return "it is not a readable legacy workbook";
    case kNoSheet: return "it holds no worksheet";
    case kSheetUnreadable: return "a sheet cannot be read";
    case kCellUnreadable: return "a cell cannot be read";
    default: return nullptr;
  }
}

// --- The child: reads through the library and writes frames; nothing else runs there. ---------

class FrameWriter {
 public:
  explicit FrameWriter(int fd) : fd_(fd) {}

  // The length goes out in the machine's own byte order, which is enough because both ends are the
  // same running program.
  void Frame(char tag, const void* head, size_t headSize, const void* body, size_t bodySize) {
    const std::uint32_t size = static_cast<std::uint32_t>(headSize + bodySize);
    Put(&tag, 1);
    Put(&size, sizeof size);
    Put(head, headSize);
    Put(body, bodySize);
  }
  void Cell(char tag, unsigned row, unsigned short column, const void* body, size_t bodySize) {
    unsigned char head[kCellHead];
    const std::uint32_t r = row;
    std::memcpy(head, &r, 4);
    std::memcpy(head + 4, &column, 2);
    Frame(tag, head, sizeof head, body, bodySize);
  }
  // A refusal also ends with status 0, so that the server goes on to read its reason; other
  // statuses mean damage. _exit skips the exit handlers and stream buffers copied from the server,
  // and the frame buffer must be flushed by hand first.
  [[noreturn]] void Finish(char tag, unsigned char code = 0) {
    Frame(tag, &code, tag == kFailFrame ? 1 : 0, nullptr, 0);
    Flush();
    _exit(0);
  }

 private:
  // Bytes are sent only when the buffer is full and more come, so the tail of the data waits for
  // Finish.
  void Put(const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    while (size > 0) {
      if (used_ == sizeof buffer_) Flush();
      const size_t n = std::min(size, sizeof buffer_ - used_);
      std::memcpy(buffer_ + used_, p, n);
      used_ += n, p += n, size -= n;
    }
  }
  void Flush() {
    size_t done = 0;
    while (done < used_) {
      const ssize_t n = write(fd_, buffer_ + done, used_ - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) _exit(2);  // the server stopped listening
      done += static_cast<size_t>(n);
    }
    used_ = 0;
  }

  int fd_;
  size_t used_ = 0;
  unsigned char buffer_[65536];
};

// Must not return: the server's code after the fork would then run a second time in the child.
[[noreturn]] void RunChild(const char* path, int fd) {
  // The server's own crash handlers (sanitizers, a fuzzer's) must not run here: the child just dies.
  for (int sig : {SIGSEGV, SIGBUS, SIGABRT, SIGILL, SIGFPE}) signal(sig, SIG_DFL);
  if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(nullptr);
  // The library's and the sanitizers' complaints about a damaged file are not the server's output.
  const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (quiet >= 0) dup2(quiet, STDERR_FILENO);
  static FrameWriter out(fd);
  switch (gChildFault) {
    case LegacyChildFault::Crash: std::abort();
    case LegacyChildFault::Stall:
      for (;;) pause();
    // A frame with a correct length and an unknown tag: it gets past the length check in
    // ParseFrames and is refused by the check after it.
    case LegacyChildFault::Garbage: out.Frame('?', "junk", 4, nullptr, 0), out.Finish(kEndFrame);
    case LegacyChildFault::None: break;
  }
  const void* handle = nullptr;
  if (freexl_open(path, &handle) != FREEXL_OK) out.Finish(kFailFrame, kNotReadable);
  unsigned int count = 0;
  if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK || count == 0) {
    out.Finish(kFailFrame, kNoSheet);
  }
  // The library takes the sheet's number as 16 bits; past 0xFFFF it would wrap round to the first
  // sheets again.
  for (unsigned i = 0; i < count && i <= 0xFFFF; ++i) {
    const char* name = nullptr;
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_get_worksheet_name(handle, static_cast<unsigned short>(i), &name) != FREEXL_OK ||
        freexl_select_active_worksheet(handle, static_cast<unsigned short>(i)) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK) {
      out.Finish(kFailFrame, kSheetUnreadable);
    }
    out.Frame(kSheetFrame, name ? name : "", name ? std::strlen(name) : 0, nullptr, 0);
    // Cut to the grid so that the range check in ParseFrames does not refuse a file that only
    // declares too many rows or columns.
    rows = std::min<unsigned>(rows, kMaxRows);
    columns = static_cast<unsigned short>(std::min<unsigned>(columns, kMaxColumns));
    for (unsigned r = 0; r < rows; ++r) {
      for (unsigned short c = 0; c < columns; ++c) {
        FreeXL_CellValue v;
        if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK) out.Finish(kFailFrame, kCellUnreadable);
        double number = 0;
        char tag = 0;
        switch (v.type) {
          case FREEXL_CELL_INT: number = v.value.int_value, tag = 'N'; break;
          case FREEXL_CELL_DOUBLE: number = v.value.double_value, tag = 'N'; break;
          case FREEXL_CELL_TEXT:
          case FREEXL_CELL_SST_TEXT: tag = 'T'; break;
          case FREEXL_CELL_DATE: tag = 'D'; break;
          case FREEXL_CELL_DATETIME: tag = 'M'; break;
          case FREEXL_CELL_TIME: tag = 'H'; break;
          default: continue;
        }
        if (tag == 'N') {
          out.Cell(tag, r, c, &number, sizeof number);
        } else {
          const char* text = v.value.text_value ? v.value.text_value : "";
          // A longer text is cut, by bytes, to what one frame may carry together with its cell
          // head.
          out.Cell(tag, r, c, text, std::min<size_t>(std::strlen(text), kMaxFramePayload - kCellHead));
        }
      }
    }
  }
  out.Finish(kEndFrame);
}

// --- The server's side ------------------------------------------------------------------------

// The child until it is reaped; killed first when the reading is abandoned.
class Child {
 public:
  explicit Child(pid_t pid) : pid_(pid) {}
  ~Child() {
    if (pid_ > 0) {
      // A stalled child cannot hold this up: SIGKILL cannot be caught, so the wait that follows
      // ends.
      kill(pid_, SIGKILL);
      Wait();
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // True when the child ended normally with status 0.
  bool Wait() {
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    // Once the child is reaped its number may be given to another process, so the destructor must
    // no longer find it.
    pid_ = -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  pid_t pid_;
};

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { Close(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// Everything the child wrote until it closed the pipe.
String ReadAll(const Descriptor& in, UInt64 byteLimit) {
  using Clock = std::chrono::steady_clock;
  // One deadline for the whole reading, not for each piece, so a child that drips bytes is stopped
  // too.
  const auto deadline = Clock::now() + std::chrono::milliseconds(gTimeoutMs);
  String data;
  char buffer[65536];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) throw LegacyReadFailure("reading it took too long");
    pollfd p{in.Get(), POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000)));
    if (ready < 0 && errno != EINTR) throw LegacyReadFailure("it cannot be read now");
    // Either the slice of at most a second passed without data or a signal came; the loop then
    // checks the deadline again.
    if (ready <= 0) continue;
    const ssize_t n = read(in.Get(), buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n < 0) throw LegacyReadFailure("it cannot be read now");
    // Zero bytes mean that every writing end is closed, whether the child finished or died;
    // ReadLegacySheets tells the two apart by the exit status.
    if (n == 0) return data;
    data.append(buffer, static_cast<size_t>(n));
    if (data.size() > byteLimit) throw LegacyReadFailure("it is too large");
  }
}

std::vector<LegacySheet> ParseFrames(const String& data) {
  const LegacyReadFailure damaged("it is damaged");
  std::vector<LegacySheet> sheets;
  size_t at = 0;
  while (at + 5 <= data.size()) {
    const char tag = data[at];
    std::uint32_t size = 0;
    std::memcpy(&size, data.data() + at + 1, 4);
    at += 5;
    // Compared with what is left rather than added to `at`, so a huge length cannot overflow; `at`
    // is never past the end here.
    if (size > kMaxFramePayload || size > data.size() - at) throw damaged;
    const char* payload = data.data() + at;
    at += size;
    if (tag == kEndFrame || tag == kFailFrame) {
      if (at != data.size()) throw damaged;
      if (tag == kEndFrame && size == 0) return sheets;
      const char* why = size == 1 ? FailText(static_cast<unsigned char>(payload[0])) : nullptr;
      throw why ? LegacyReadFailure(why) : damaged;
    }
    if (tag == kSheetFrame) {
      sheets.push_back(LegacySheet{String(payload, size), {}});
      continue;
    }
    const bool number = tag == 'N';
    // A number's payload is exactly 14 bytes, 6 of head and 8 of double, and a cell needs a sheet
    // before it.
    if (sheets.empty() || size < kCellHead || (number && size != kCellHead + sizeof(double)) ||
        (tag != 'N' && tag != 'T' && tag != 'D' && tag != 'M' && tag != 'H')) {
      throw damaged;
    }
    std::uint32_t row = 0;
    unsigned short column = 0;
    std::memcpy(&row, payload, 4);
    std::memcpy(&column, payload + 4, 2);
    if (row >= static_cast<std::uint32_t>(kMaxRows) || column >= kMaxColumns) throw damaged;
    LegacyCell cell;
    // Rows and columns travel from 0 and are kept from 1: row 0, column 2 becomes row 1, column 3,
    // the cell C1.
    cell.row = static_cast<int>(row) + 1;
    cell.column = column + 1;
    cell.kind = static_cast<LegacyKind>(tag);
    if (number) std::memcpy(&cell.number, payload + kCellHead, sizeof(double));
    else cell.text.assign(payload + kCellHead, size - kCellHead);
    sheets.back().cells.push_back(std::move(cell));
  }
  throw damaged;  // the child stopped before its last frame
}

}  // namespace

void LegacyReaderTestSetFault(LegacyChildFault fault) { gChildFault = fault; }
void LegacyReaderTestSetTimeout(int milliseconds) { gTimeoutMs = milliseconds; }

std::vector<LegacySheet> ReadLegacySheets(const String& path, UInt64 byteLimit) {
  int fds[2];
  // Close-on-exec keeps programs the server starts from holding the writing end open, which would
  // hide the end of the data.
  if (pipe2(fds, O_CLOEXEC) != 0) throw LegacyReadFailure("it cannot be read now");
  Descriptor in(fds[0]), out(fds[1]);
  const pid_t pid = fork();
  if (pid < 0) throw LegacyReadFailure("it cannot be read now");
  if (pid == 0) {
    in.Close();
    RunChild(path.c_str(), out.Get());
  }
  // From here on a throw kills and reaps the child through this guard.
  Child child(pid);
  out.Close();
  const String data = ReadAll(in, byteLimit);
  in.Close();
  // Checked before the frames are read: a child that crashed counts as damage even if much of its
  // data arrived.
  if (!child.Wait()) throw LegacyReadFailure("it is damaged");
  return ParseFrames(data);
}
