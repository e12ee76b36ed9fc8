// Text files of the class library: AssignFile, Rewrite/Append/Reset, ReadLn, Write/WriteLn,
// Eof, Flush and CloseFile. Failures raise EInOutError with the class library's error code
// and message ("File not found", "File access denied", "I/O error 103" ...); there is no
// IOResult to check.
//
// Device names ("LPT1".."LPT9", "PRN", "COM1".."COM9", "AUX", with or without a colon or an
// extension, any case) are files LPT1.prn ... in DevicesFolder(): output is added to the end,
// so each job sent to the port is kept. "NUL" discards what is written and reads as empty.
// An empty name is standard input or output.
#pragma once

#include <cstdio>
#include <memory>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Types.h"

class TextFile {
 public:
  TextFile();
  ~TextFile();  // closes without raising; call CloseFile to see errors
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

 private:
  enum class Mode { Closed, Input, Output };
  struct Closer {
    void operator()(std::FILE* file) const;
  };
  String name_;
  Mode mode_ = Mode::Closed;
  bool standard_ = false;  // stdin/stdout: never closed by us
  bool discard_ = false;   // NUL
  std::unique_ptr<std::FILE, Closer> file_;

  void Open(Mode mode, bool append);
  void Require(Mode mode) const;
  void CloseChecked();

  friend void AssignFile(TextFile&, const String&);
  friend void Rewrite(TextFile&);
  friend void Append(TextFile&);
  friend void Reset(TextFile&);
  friend void ReadLn(TextFile&, String&);
  friend void Write(TextFile&, const String&);
  friend bool Eof(TextFile&);
  friend void Flush(TextFile&);
  friend void CloseFile(TextFile&);
};

void AssignFile(TextFile& file, const String& fileName);
// Creates or empties the file and opens it for writing.
void Rewrite(TextFile& file);
// Opens for writing at the end; a missing file is an error, as Reset.
void Append(TextFile& file);
// Opens for reading from the start.
void Reset(TextFile& file);
// The next line without its end (CR LF, LF or CR); empty at the end of the file.
void ReadLn(TextFile& file, String& line);
void ReadLn(TextFile& file);
void Write(TextFile& file, const String& text);
// Lines end in CR LF.
void WriteLn(TextFile& file, const String& text);
void WriteLn(TextFile& file);
bool Eof(TextFile& file);
void Flush(TextFile& file);
void CloseFile(TextFile& file);

// The words a text file's EInOutError gives for an operating-system error (an errno value) of a
// write: "Disk full", "File access denied", "File too large", "I/O error <n>". Other writers
// use them, so every failed write of a file says its cause alike.
String InOutErrorMessage(int osError);
