/*
 * Gathers small writes in held_ and hands them to the destination in one call. PassOn is the one
 * place that empties held_, and the failure it or a direct write records in failed_ is permanent,
 * so later writes are refused.
 */
#include "report/export/WriteBuffer.h"

#include <cerrno>
#include <cstring>

#include "platform/runtime/SysUtils.h"

TWriteBufferStream::TWriteBufferStream(TStream& aDestination, std::size_t aCapacity)
    : destination_(aDestination), capacity_(aCapacity) {
  held_.reserve(capacity_);
}

TWriteBufferStream::~TWriteBufferStream() = default;

bool TWriteBufferStream::PassOn() {
  if (failed_) return false;
  if (held_.empty()) return true;
  const auto count = static_cast<Integer>(held_.size());
  failed_ = destination_.Write(held_.data(), count) != count;
  // Cleared after a failure too, so the same bytes are not sent twice.
  held_.clear();
  return !failed_;
}

void TWriteBufferStream::Flush() {
  if (!PassOn()) RaiseWriteError();
}

int TWriteBufferStream::WriteErrorCode() const {
  if (!failed_) return 0;
  const int error = destination_.WriteErrorCode();
  return error ? error : EIO;
}

Integer TWriteBufferStream::Read(void* buffer, Integer count) {
  if (!PassOn()) return 0;
  return destination_.Read(buffer, count);
}

Integer TWriteBufferStream::Write(const void* buffer, Integer count) {
  if (count <= 0) return 0;
  const auto size = static_cast<std::size_t>(count);
  // Held bytes go out first to keep the order: with a capacity of 10 and 8 held, a write of 4
  // passes on the 8 and holds the 4.
  if (held_.size() + size > capacity_ && !PassOn()) return 0;
  if (failed_) return 0;
  // Nothing is held at this point, so a large block can go straight through.
  if (size >= capacity_) {
    const Integer written = destination_.Write(buffer, count);
    failed_ = written != count;
    return written;
  }
  const char* bytes = static_cast<const char*>(buffer);
  held_.insert(held_.end(), bytes, bytes + size);
  return count;
}

Int64 TWriteBufferStream::Seek(Int64 offset, TSeekOrigin origin) {
  // Asking where the end of the written bytes is needs nothing passed on.
  if (origin == soCurrent && offset == 0) {
    const Int64 at = destination_.Seek(0, soCurrent);
    return at < 0 ? at : at + static_cast<Int64>(held_.size());
  }
  if (!PassOn()) return -1;
  return destination_.Seek(offset, origin);
}

Int64 TWriteBufferStream::Size() {
  PassOn();  // a failed pass-on shows in the next write
  return destination_.Size();
}

void TWriteBufferStream::SetSize(Int64 newSize) {
  Flush();
  destination_.SetSize(newSize);
}
