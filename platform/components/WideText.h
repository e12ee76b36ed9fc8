// Conversions between the system's 8-bit Windows-1252 text, UTF-16 and UTF-8, as the
// component streams need them for wide-string and UTF-8 values.
#pragma once

#include "platform/runtime/Types.h"

namespace detail {

WideString AnsiToWide(const String& s);
// Characters without a Windows-1252 form become '?'.
String WideToAnsi(const WideString& s);
// Malformed sequences become U+FFFD.
WideString Utf8ToWide(const String& s);
String WideToUtf8(const WideString& s);

}  // namespace detail
