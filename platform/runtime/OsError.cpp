// Operating-system error texts. A sharing conflict is ours, not the kernel's, so it gets
// its own wording.
#include "platform/runtime/OsError.h"

#include <cstring>

namespace detail {

String OsErrorText(int errorNumber) {
  if (errorNumber == kSharingViolation)
    return "The process cannot access the file because it is being used by another process.";
  char buffer[256];
  // The GNU strerror_r returns the text, which need not live in the buffer.
  const char* text = strerror_r(errorNumber, buffer, sizeof buffer);
  return String(text) + ".";
}

}  // namespace detail
