// TByteBuffer: a growing run of bytes that writers fill through a pointer: ask for room, write
// there, and commit the new end. A PDF page is thousands of pieces of a few bytes each (numbers,
// operators, line ends); written in place they cost a comparison each rather than a call.
#pragma once

#include <cassert>
#include <cstring>
#include <memory>
#include <string_view>

class TByteBuffer {
 public:
  // Where Count more bytes may be written; the end moves only with Commit.
  char* Room(std::size_t Count) {
    if (capacity_ - size_ < Count) Grow(Count);
    return data_.get() + size_;
  }
  // End is where the bytes written into the room stop.
  void Commit(const char* End) {
    assert(End >= data_.get() && static_cast<std::size_t>(End - data_.get()) <= capacity_);
    size_ = static_cast<std::size_t>(End - data_.get());
  }
  void Append(std::string_view Bytes) {
    if (Bytes.empty()) return;
    std::memcpy(Room(Bytes.size()), Bytes.data(), Bytes.size());
    size_ += Bytes.size();
  }
  // Drops the bytes after the first Size.
  void Truncate(std::size_t Size) {
    assert(Size <= size_);
    size_ = Size;
  }
  void Clear() { size_ = 0; }
  // Clears and gives the memory back.
  void Release();

  std::size_t Size() const { return size_; }
  std::string_view View() const { return {data_.get(), size_}; }

 private:
  void Grow(std::size_t Count);

  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};
