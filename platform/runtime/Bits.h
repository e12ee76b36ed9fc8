// TBits: a growable array of bits, used to hand out free slot numbers (OpenBit).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/runtime/Types.h"

class TBits {
 public:
  int Size() const { return size_; }
  // Bits beyond a smaller size are cleared, so they read false if the size grows again.
  void SetSize(int size);
  // Raises EBitsError for an index outside 0 .. Size - 1.
  bool Bits(int index) const;
  bool operator[](int index) const { return Bits(index); }
  // Grows the array when the index is at or past the end; a negative index raises EBitsError.
  void SetBits(int index, bool value);
  // The first clear bit, or Size when every bit is set.
  int OpenBit() const;

 private:
  [[noreturn]] static void Error();

  std::vector<std::uint64_t> words_;
  int size_ = 0;
};
