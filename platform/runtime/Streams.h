// Byte streams of the class library: the abstract TStream, streams over operating-system
// file handles, memory streams and string streams. Positions and sizes are 64-bit.
#pragma once

#include <vector>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/ObjectBase.h"
#include "platform/runtime/Types.h"

enum TSeekOrigin { soFromBeginning = 0, soFromCurrent = 1, soFromEnd = 2 };
constexpr TSeekOrigin soBeginning = soFromBeginning;
constexpr TSeekOrigin soCurrent = soFromCurrent;
constexpr TSeekOrigin soEnd = soFromEnd;

// Bytes an extended value takes in a stream: the 80-bit format without the padding
// that long double carries in memory.
constexpr Integer ExtendedStreamSize = 10;

class TStream : public TObject {
  KOVAR_CLASS(TStream, TObject)

  TStream() = default;

  // Transfer up to count bytes; the result is the number transferred (0 at the end or on error).
  virtual Integer Read(void* buffer, Integer count) = 0;
  virtual Integer Write(const void* buffer, Integer count) = 0;
  // The new position from the start, or -1 when the stream cannot seek there.
  virtual Int64 Seek(Int64 offset, TSeekOrigin origin) = 0;

  Int64 Position();
  void SetPosition(Int64 position);
  virtual Int64 Size();
  virtual void SetSize(Int64 newSize);

  // Transfer exactly count bytes or raise EReadError / EWriteError. A write that falls short
  // says its cause when the stream knows it ("Stream write error: Disk full"); a file stream
  // names its file as well.
  void ReadBuffer(void* buffer, Integer count);
  void WriteBuffer(const void* buffer, Integer count);
  // The operating-system error (an errno value) of the last write that fell short; 0 when none
  // did or the stream cannot tell.
  virtual int WriteErrorCode() const { return 0; }

  // Exactly ExtendedStreamSize bytes, so stored extended values keep their layout.
  void WriteExtended(Extended value);
  Extended ReadExtended();

  // Copies count bytes from the source's position; 0 copies the whole source from its start.
  // Returns the number of bytes copied.
  Int64 CopyFrom(TStream& source, Int64 count);

 protected:
  // Raises the EWriteError of a write that fell short.
  [[noreturn]] virtual void RaiseWriteError();
};

// A stream over an operating-system file descriptor it does not own.
class THandleStream : public TStream {
  KOVAR_CLASS(THandleStream, TStream)

  explicit THandleStream(int handle) : handle_(handle) {}

  int Handle() const { return handle_; }
  Integer Read(void* buffer, Integer count) override;
  Integer Write(const void* buffer, Integer count) override;
  Int64 Seek(Int64 offset, TSeekOrigin origin) override;
  void SetSize(Int64 newSize) override;
  int WriteErrorCode() const override { return writeError_; }

 protected:
  int handle_;

 private:
  int writeError_ = 0;
};

// Open modes: one access mode or'ed with one share mode; fmCreate creates or truncates.
constexpr Word fmCreate = 0xFF00;
constexpr Word fmOpenRead = 0x0000;
constexpr Word fmOpenWrite = 0x0001;
constexpr Word fmOpenReadWrite = 0x0002;
constexpr Word fmShareCompat = 0x0000;
constexpr Word fmShareExclusive = 0x0010;
constexpr Word fmShareDenyWrite = 0x0020;
constexpr Word fmShareDenyRead = 0x0030;
constexpr Word fmShareDenyNone = 0x0040;

// A file opened by name. The share mode is honoured between all file streams of this
// program, in this process and in others, through open-file-description locks. Programs
// that do not take those locks (editors, shells, other software) are not held off.
// As on Windows, fmShareCompat and a bare fmCreate open exclusively.
class TFileStream : public THandleStream {
  KOVAR_CLASS(TFileStream, THandleStream)

  TFileStream(const String& fileName, Word mode);
  ~TFileStream() override;

  const String& FileName() const { return fileName_; }

 protected:
  // "Cannot write the file "<name>": Disk full".
  [[noreturn]] void RaiseWriteError() override;

 private:
  String fileName_;
};

// A stream over a block of memory; reading and seeking only (TMemoryStream adds writing).
class TCustomMemoryStream : public TStream {
  KOVAR_CLASS(TCustomMemoryStream, TStream)

  Integer Read(void* buffer, Integer count) override;
  Int64 Seek(Int64 offset, TSeekOrigin origin) override;
  Int64 Size() override { return size_; }

  Byte* Memory() const { return memory_; }
  void SaveToStream(TStream& stream);
  void SaveToFile(const String& fileName);

 protected:
  void SetPointer(Byte* memory, Int64 size);
  Int64 position_ = 0;

 private:
  Byte* memory_ = nullptr;
  Int64 size_ = 0;
};

// A growable stream in memory. Capacity grows geometrically, so n writes cost O(n).
class TMemoryStream : public TCustomMemoryStream {
  KOVAR_CLASS(TMemoryStream, TCustomMemoryStream)

  TMemoryStream() = default;

  Integer Write(const void* buffer, Integer count) override;
  // Truncates or extends (new bytes are zero); a position past the new end moves to the end.
  void SetSize(Int64 newSize) override;
  void Clear();
  void LoadFromStream(TStream& stream);
  void LoadFromFile(const String& fileName);

  Int64 Capacity() const { return static_cast<Int64>(buffer_.size()); }
  void SetCapacity(Int64 newCapacity);

 protected:
  // The capacity to allocate for a request of at least `requested` bytes; subclasses may
  // round differently. 0 frees the memory.
  virtual Int64 CalcCapacity(Int64 requested);

 private:
  std::vector<Byte> buffer_;
};

// A stream over an 8-bit string.
class TStringStream : public TStream {
  KOVAR_CLASS(TStringStream, TStream)

  explicit TStringStream(String data = String()) : data_(std::move(data)) {}

  Integer Read(void* buffer, Integer count) override;
  Integer Write(const void* buffer, Integer count) override;
  Int64 Seek(Int64 offset, TSeekOrigin origin) override;
  Int64 Size() override { return static_cast<Int64>(data_.size()); }
  void SetSize(Int64 newSize) override;

  const String& DataString() const { return data_; }
  // Up to count characters from the position.
  String ReadString(Integer count);
  void WriteString(const String& text);

 private:
  String data_;
  Int64 position_ = 0;
};
