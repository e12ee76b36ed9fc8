// The MD5 message digest, as published: 16 bytes for any byte string. The PDF security
// handler derives its keys with it, and the writers tell pictures apart by it.
#pragma once

#include <cstddef>

#include "platform/runtime/Types.h"

class TMd5 {
 public:
  TMd5();
  void Update(const void* data, std::size_t size);
  void Update(const String& data) { Update(data.data(), data.size()); }
  // The 16 digest bytes; the object is spent afterwards.
  String Final();

 private:
  void Transform(const Byte block[64]);

  std::uint32_t state_[4];
  std::uint64_t length_ = 0;  // bytes so far
  Byte buffer_[64];
};

// The digest of data in one call.
String Md5Digest(const String& data);
// 32 lower-case hex digits of a digest.
String Md5Hex(const String& digest);
