/*
 * Carries the cipher's state from call to call, so one object must take the data in stream order,
 * and decrypting needs a fresh object with the same key.
 */
#include "report/export/Rc4.h"

#include <cassert>
#include <utility>

TRc4::TRc4(const String& key) {
  assert(!key.empty());
  for (int n = 0; n < 256; ++n) state_[n] = static_cast<Byte>(n);
  Byte j = 0;
  for (int n = 0; n < 256; ++n) {
    // The casts wrap the sum at 256, so j always indexes the table.
    j = static_cast<Byte>(j + state_[n] + static_cast<Byte>(key[static_cast<std::size_t>(n) % key.size()]));
    std::swap(state_[n], state_[j]);
  }
}

void TRc4::Apply(void* data, std::size_t size) {
  auto* bytes = static_cast<Byte*>(data);
  for (std::size_t n = 0; n < size; ++n) {
    i_ = static_cast<Byte>(i_ + 1);
    j_ = static_cast<Byte>(j_ + state_[i_]);
    std::swap(state_[i_], state_[j_]);
    bytes[n] ^= state_[static_cast<Byte>(state_[i_] + state_[j_])];
  }
}

String TRc4::Apply(String data) {
  Apply(data.data(), data.size());
  return data;
}
