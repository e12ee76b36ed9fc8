// TWriteBufferStream: passes what is written to a destination stream (not owned) in large
// pieces, so a writer that emits a document line by line costs a system call per 64 KB rather
// than per line. Seeking elsewhere, reading and resizing first pass the held bytes on, so the
// destination is whole whenever it is looked at; the position and size count the held bytes.
// A destination that takes fewer bytes than given fails the write that passed them on (a short
// write, which WriteBuffer reports as EWriteError), and every write after it; the destination's
// cause of the failure is the buffer's.
#pragma once

#include <vector>

#include "platform/runtime/Streams.h"

class TWriteBufferStream : public TStream {
  KOVAR_CLASS(TWriteBufferStream, TStream)

  explicit TWriteBufferStream(TStream& aDestination, std::size_t aCapacity = 64 * 1024);
  // Drops what is held: a document that is not flushed did not end.
  ~TWriteBufferStream() override;

  Integer Read(void* buffer, Integer count) override;
  Integer Write(const void* buffer, Integer count) override;
  Int64 Seek(Int64 offset, TSeekOrigin origin) override;
  Int64 Size() override;
  void SetSize(Int64 newSize) override;

  // Passes the held bytes on; EWriteError "Stream write error: <cause>" when the destination
  // fails.
  void Flush();
  // The destination's error once a pass-on fell short (EIO when it cannot tell); 0 before.
  int WriteErrorCode() const override;

 private:
  bool PassOn();

  TStream& destination_;
  std::vector<char> held_;
  std::size_t capacity_;
  bool failed_ = false;
};
