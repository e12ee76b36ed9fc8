#pragma once
// KOVAR_ADDRESS_SANITIZER is 1 in a build with AddressSanitizer, whichever compiler made it
// (one compiler says so through __SANITIZE_ADDRESS__, the other through __has_feature).

#if defined(__SANITIZE_ADDRESS__)
#define KOVAR_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KOVAR_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef KOVAR_ADDRESS_SANITIZER
#define KOVAR_ADDRESS_SANITIZER 0
#endif
