// The growth of a byte buffer; see ByteBuffer.h.
#include "report/export/ByteBuffer.h"

#include <algorithm>

void TByteBuffer::Grow(std::size_t Count) {
  // Doubling keeps appends linear; a first page's operators fit the smallest block.
  const std::size_t capacity = std::max({capacity_ * 2, size_ + Count, std::size_t{16384}});
  auto data = std::make_unique_for_overwrite<char[]>(capacity);
  if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
  data_ = std::move(data);
  capacity_ = capacity;
}

void TByteBuffer::Release() {
  data_.reset();
  size_ = 0;
  capacity_ = 0;
}
