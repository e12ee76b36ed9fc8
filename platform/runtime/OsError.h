// Texts for operating-system error numbers, shared by the file, stream and text-file code.
#pragma once

#include "platform/runtime/Types.h"

namespace detail {

// The reason an operation failed, in words, for an errno value.
String OsErrorText(int errorNumber);

// The errno value our own share-mode checks report when another stream holds the file.
constexpr int kSharingViolation = -32;

}  // namespace detail
