// The RC4 stream cipher, as published: a 256-byte state scheduled from the key (its bytes
// repeated), then one key-stream byte XORed into each data byte. The PDF security handler
// encrypts its strings and streams with it.
#pragma once

#include <cstddef>

#include "platform/runtime/Types.h"

class TRc4 {
 public:
  // key must not be empty.
  explicit TRc4(const String& key);
  // XORs the next size key-stream bytes into data, in place.
  void Apply(void* data, std::size_t size);
  String Apply(String data);

 private:
  Byte state_[256];
  Byte i_ = 0;
  Byte j_ = 0;
};
