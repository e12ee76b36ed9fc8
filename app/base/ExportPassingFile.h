// The GL export file while it is written: under a passing name beside the chosen one
// (NAME.part1, NAME.part2 ... when several exports of one name run at once; a name too long to
// carry ".partN" within the folder's longest name is cut, between characters), renamed over the
// chosen name when complete and removed otherwise, so a failed or cancelled export never leaves a
// partial file and never replaces an older one. The export holds a lock on its passing file while
// it writes; a passing file nobody holds was left by an export that was killed, and the next
// export of the same name removes it.
#pragma once

#include "platform/runtime/TextFiles.h"

class TExportPassingFile {
 public:
  // Makes the passing file, empty and open for writing; raises EInOutError when it cannot.
  explicit TExportPassingFile(const String& target);
  // Removes the passing file unless Commit put it in place.
  ~TExportPassingFile();
  TExportPassingFile(const TExportPassingFile&) = delete;
  TExportPassingFile& operator=(const TExportPassingFile&) = delete;

  TextFile& File() { return file_; }
  // Closes the file and puts it in place of any file of the chosen name.
  void Commit();

 private:
  String target_;
  String passing_;  // the passing file as the operating system names it
  int lockFd_ = -1;
  TextFile file_;
  bool committed_ = false;
};
