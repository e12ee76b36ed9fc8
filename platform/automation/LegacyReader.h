// Legacy .xls workbooks read through libfreexl in a short-lived child process. The library
// overruns its own buffers on some damaged files, so it never runs in the server's process: the
// child (forked, doing nothing but the reading, ending with _exit) sends the sheets' cells back
// over a pipe as frames, and a crash, a timeout or malformed frames become a refusal.
#pragma once

#include <vector>

#include "platform/runtime/Types.h"

enum class LegacyKind : char { Number = 'N', Text = 'T', Date = 'D', DateTime = 'M', Time = 'H' };

struct LegacyCell {
  int row = 0;     // 1-based
  int column = 0;  // 1-based
  LegacyKind kind = LegacyKind::Number;
  double number = 0;
  String text;  // UTF-8: a text, or a date or time as "2006-08-31 13:30:00"
};

struct LegacySheet {
  String name;  // UTF-8; empty when the file names none
  std::vector<LegacyCell> cells;
};

// Why a legacy workbook could not be read, as the refusal's tail ("it is damaged").
class LegacyReadFailure {
 public:
  explicit LegacyReadFailure(String why) : why_(std::move(why)) {}
  const String& Why() const { return why_; }

 private:
  String why_;
};

// The sheets of the .xls file at `path`; the child's frames are refused past `byteLimit`.
std::vector<LegacySheet> ReadLegacySheets(const String& path, UInt64 byteLimit);

// How long the child may take before it is killed and the file refused.
constexpr int kLegacyReadTimeoutMs = 60000;

// Tests make the child fail in each way the server must survive.
enum class LegacyChildFault { None, Crash, Stall, Garbage };
void LegacyReaderTestSetFault(LegacyChildFault fault);
void LegacyReaderTestSetTimeout(int milliseconds);
