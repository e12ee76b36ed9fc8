// TBits.
#include "platform/runtime/Bits.h"

#include <bit>
#include <limits>

#include "platform/runtime/Exceptions.h"

namespace {

// Keeps the bits in 64-bit words, lowest bit first, and grows on a write past the end. Bits of the
// last word at or beyond size_ stay clear, which lets SetSize grow without cleaning and OpenBit
// scan whole words.
constexpr int kBitsPerWord = 64;

int WordsFor(int bits) { return (bits + kBitsPerWord - 1) / kBitsPerWord; }

}  // namespace

void TBits::Error() { throw EBitsError("Bits index out of range"); }

void TBits::SetSize(int size) {
  if (size == size_) return;
  if (size < 0) Error();
  words_.resize(WordsFor(size), 0);
  const int tail = size % kBitsPerWord;
  // Shrinking from 10 to 3 keeps the mask 0b111 and clears bits 3 to 9.
  if (size < size_ && tail != 0) words_.back() &= (std::uint64_t{1} << tail) - 1;
  size_ = size;
}

bool TBits::Bits(int index) const {
  if (index < 0 || index >= size_) Error();
  return (words_[index / kBitsPerWord] >> (index % kBitsPerWord)) & 1;
}

void TBits::SetBits(int index, bool value) {
  // The largest int is refused because index + 1 below would overflow.
  if (index < 0 || index == std::numeric_limits<int>::max()) Error();
  if (index >= size_) SetSize(index + 1);
  const std::uint64_t mask = std::uint64_t{1} << (index % kBitsPerWord);
  if (value)
    words_[index / kBitsPerWord] |= mask;
  else
    words_[index / kBitsPerWord] &= ~mask;
}

int TBits::OpenBit() const {
  for (size_t w = 0; w < words_.size(); ++w) {
    if (words_[w] == ~std::uint64_t{0}) continue;
    const int index = static_cast<int>(w) * kBitsPerWord + std::countr_one(words_[w]);
    // With size 3 and all bits set, the first clear bit is the unused bit 3, which equals Size.
    return index < size_ ? index : size_;
  }
  return size_;
}
