// Text files over stdio, with the class library's error codes and line ends.
#include "platform/runtime/TextFiles.h"

#include <cerrno>

#include "platform/runtime/Files.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/WriteFailureHook.h"

namespace {

// These numbers travel in EInOutError as its code. The last two groups differ in wording: 103 to
// 105 have no text of their own in MessageOf, so they read "I/O error 103" and so on.
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kTooManyOpenFiles = 4;
constexpr int kAccessDenied = 5;
constexpr int kDiskFull = 101;
constexpr int kFileNotOpen = 103;
constexpr int kNotOpenForInput = 104;
constexpr int kNotOpenForOutput = 105;

String MessageOf(int code) {
  switch (code) {
    case kFileNotFound:
      return "File not found";
    case kPathNotFound:
      return "Invalid filename";
    case kTooManyOpenFiles:
      return "Too many open files";
    case kAccessDenied:
      return "File access denied";
    case kDiskFull:
      return "Disk full";
    case EFBIG:  // no code of the class library's: the errno value stands for itself
      return "File too large";
    default:
      return "I/O error " + IntToStr(code);
  }
}

[[noreturn]] void Raise(int code) { throw EInOutError(MessageOf(code), code); }

// Turns an errno value into one of the codes above. osName matters only for ENOENT; callers whose
// file is already open pass an empty one.
int CodeOfErrno(int error, const String& osName) {
  switch (error) {
    case ENOENT: {
      // ENOENT alone doesn't tell a missing file from a missing folder, so the folder is looked
      // up: if it exists, or the name has none, the file is what is missing.
      const String folder = ExtractFilePath(osName);
      return folder.empty() || DirectoryExists(folder) ? kFileNotFound : kPathNotFound;
    }
    case ENOTDIR:
    case ENAMETOOLONG:
      return kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
      return kAccessDenied;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case ENOSPC:
    case EDQUOT:
      return kDiskFull;
    default:
      return error;
  }
}

// "LPT1", "lpt1:", "Lpt1.txt" -> "LPT1"; empty when the name is no device.
String DeviceOf(const String& fileName) {
  String name = fileName;
  // The colon goes first, so that "lpt1:" leaves four characters for the size test below.
  if (!name.empty() && name.back() == ':') name.pop_back();
  String base = UpperCase(ExtractFileName(name));
  base = base.substr(0, base.find('.'));
  if (base == "PRN" || base == "AUX" || base == "NUL") return base;
  // The size test comes first and keeps base[3] in range; "LPT0" and "LPT10" are ordinary file
  // names.
  if (base.size() == 4 && (base.rfind("LPT", 0) == 0 || base.rfind("COM", 0) == 0) && base[3] >= '1' && base[3] <= '9')
    return base;
  return String();
}

}  // namespace

String InOutErrorMessage(int osError) { return MessageOf(CodeOfErrno(osError, String())); }

void TextFile::Closer::operator()(std::FILE* file) const {
  if (file) std::fclose(file);
}

TextFile::TextFile() = default;

TextFile::~TextFile() {
  // Releasing the pointer keeps Closer from closing the process's own stdin or stdout.
  if (standard_) file_.release();
}

void TextFile::Require(Mode mode) const {
  // Tested before the direction, so a closed file reports 103 rather than 104 or 105.
  if (mode_ == Mode::Closed) Raise(kFileNotOpen);
  if (mode_ != mode) Raise(mode == Mode::Input ? kNotOpenForInput : kNotOpenForOutput);
}

void TextFile::CloseChecked() {
  if (mode_ == Mode::Closed) return;
  // Set before anything can raise: after a failed close the file counts as closed, and a second
  // call does nothing.
  mode_ = Mode::Closed;
  if (standard_) {
    std::FILE* file = file_.release();
    standard_ = false;
    if (file && std::fflush(file) != 0) Raise(CodeOfErrno(errno, String()));
    return;
  }
  // Ownership is given up before fclose, so the handle can't be closed again by the destructor,
  // even when this raises.
  std::FILE* file = file_.release();
  if (file && std::fclose(file) != 0) Raise(CodeOfErrno(errno, String()));
}

// Any earlier use is closed first, and mode_ is set only once the open has succeeded. A failed
// open therefore leaves the file closed with its name kept, ready for another try.
void TextFile::Open(Mode mode, bool append) {
  CloseChecked();
  discard_ = false;
  if (name_.empty()) {
    standard_ = true;
    file_.reset(mode == Mode::Input ? stdin : stdout);
    mode_ = mode;
    return;
  }
  String osName;
  const String device = DeviceOf(name_);
  if (device == "NUL") {
    discard_ = true;
    osName = "/dev/null";
  } else if (!device.empty()) {
    ForceDirectories(DevicesFolder());
    osName = ResolvePath(DevicesFolder() + "/" + device + ".prn");
    // A port takes job after job: output is added, never replacing earlier jobs.
    if (mode == Mode::Output) append = true;
  } else {
    osName = ResolvePath(name_);
  }
  // "wb" empties the file and "ab" adds to its end. Rewrite on "LPT1" arrives here with append
  // turned on, so it gets "ab".
  const char* how = mode == Mode::Input ? "rb" : append ? "ab" : "wb";
  // "ab" would create a missing file, hence the probe. Devices skip it, since a port's first job
  // has to create its file.
  if (mode == Mode::Output && append && device.empty()) {
    // Append needs an existing file, as Reset does.
    if (std::FILE* probe = std::fopen(osName.c_str(), "rb")) std::fclose(probe);
    else Raise(CodeOfErrno(errno, osName));
  }
  std::FILE* file = std::fopen(osName.c_str(), how);
  if (!file) Raise(CodeOfErrno(errno, osName));
  file_.reset(file);
  mode_ = mode;
}

void AssignFile(TextFile& file, const String& fileName) {
  // Closing comes before the new name is stored; if it raises, the old name stays.
  file.CloseChecked();
  file.name_ = fileName;
}

void Rewrite(TextFile& file) { file.Open(TextFile::Mode::Output, false); }

void Append(TextFile& file) { file.Open(TextFile::Mode::Output, true); }

void Reset(TextFile& file) { file.Open(TextFile::Mode::Input, false); }

void ReadLn(TextFile& file, String& line) {
  file.Require(TextFile::Mode::Input);
  line.clear();
  std::FILE* in = file.file_.get();
  // c is an int so that the byte 0xFF stays distinct from EOF.
  for (int c = std::getc(in); c != EOF; c = std::getc(in)) {
    if (c == '\n') return;
    if (c == '\r') {
      // A CR may be half of a CR LF, so one byte is read ahead and put back unless it is LF:
      // "a\rb" gives "a", then "b".
      const int next = std::getc(in);
      if (next != '\n' && next != EOF) std::ungetc(next, in);
      return;
    }
    line += static_cast<char>(c);
  }
  // Reaching the end is no error: a last line without a line end is returned as read.
  if (std::ferror(in)) Raise(CodeOfErrno(errno, String()));
}

void ReadLn(TextFile& file) {
  String ignored;
  ReadLn(file, ignored);
}

void Write(TextFile& file, const String& text) {
  file.Require(TextFile::Mode::Output);
  // Comes before the empty-text test, so even an empty write can take the injected failure.
  if (const int injected = TakeInjectedWriteFailure()) Raise(CodeOfErrno(injected, String()));
  if (text.empty()) return;
  // stdio buffers the bytes, so a full disk may show only at a later Write, Flush or CloseFile.
  if (std::fwrite(text.data(), 1, text.size(), file.file_.get()) != text.size()) Raise(CodeOfErrno(errno, String()));
}

void WriteLn(TextFile& file, const String& text) { Write(file, text + "\r\n"); }

void WriteLn(TextFile& file) { Write(file, "\r\n"); }

// Peeks by reading a byte and putting it back, so on an interactive standard input it blocks until
// something is typed. A file open for output is at its end by definition.
bool Eof(TextFile& file) {
  if (file.mode_ == TextFile::Mode::Closed) Raise(kFileNotOpen);
  if (file.mode_ == TextFile::Mode::Output) return true;
  std::FILE* in = file.file_.get();
  const int c = std::getc(in);
  if (c == EOF) return true;
  std::ungetc(c, in);
  return false;
}

void Flush(TextFile& file) {
  file.Require(TextFile::Mode::Output);
  if (std::fflush(file.file_.get()) != 0) Raise(CodeOfErrno(errno, String()));
}

void CloseFile(TextFile& file) { file.CloseChecked(); }
