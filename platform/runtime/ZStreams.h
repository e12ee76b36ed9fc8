// zlib compression and decompression streams and buffer helpers. Data is in the zlib
// format (header, deflate data, Adler-32), as stored by the class library's streams.
#pragma once

#include <memory>
#include <vector>

#include "platform/runtime/Streams.h"

KOVAR_DECLARE_EXCEPTION(EZlibError, EStreamError);
KOVAR_DECLARE_EXCEPTION(ECompressionError, EZlibError);
KOVAR_DECLARE_EXCEPTION(EDecompressionError, EZlibError);

// Scoped: the colour constants clNone and clDefault share the names.
enum class TCompressionLevel { clNone, clFastest, clDefault, clMax };

namespace detail {
struct ZState;
}

// Compresses what is written to it into the destination stream (which it does not own).
// Finish (or the destructor) writes the end of the compressed data; call Finish to see
// errors, since a destructor cannot raise them.
class TCompressionStream : public TStream {
  KOVAR_CLASS(TCompressionStream, TStream)

  TCompressionStream(TCompressionLevel level, TStream& dest);
  ~TCompressionStream() override;

  Integer Read(void* buffer, Integer count) override;  // raises ECompressionError
  Integer Write(const void* buffer, Integer count) override;
  // Only the position query (0 from the current position) is allowed: it gives the bytes taken in.
  Int64 Seek(Int64 offset, TSeekOrigin origin) override;
  void Finish();
  // Percentage saved so far: 100 * (1 - out / in).
  double CompressionRate() const;

 private:
  void Deflate(int flush);
  TStream& dest_;
  std::unique_ptr<detail::ZState> z_;
  bool finished_ = false;
};

// Decompresses from the source stream (which it does not own) as it is read.
class TDecompressionStream : public TStream {
  KOVAR_CLASS(TDecompressionStream, TStream)

  explicit TDecompressionStream(TStream& source);
  ~TDecompressionStream() override;

  // Raises EDecompressionError for corrupt or incomplete data.
  Integer Read(void* buffer, Integer count) override;
  Integer Write(const void* buffer, Integer count) override;  // raises EDecompressionError
  // Forward seeks read and discard; seeking to 0 from the start begins again.
  Int64 Seek(Int64 offset, TSeekOrigin origin) override;

 private:
  void Restart();
  TStream& source_;
  Int64 sourceStart_;
  std::unique_ptr<detail::ZState> z_;
  bool ended_ = false;
};

std::vector<Byte> ZCompress(const void* data, Int64 size, TCompressionLevel level = TCompressionLevel::clDefault);
std::vector<Byte> ZDecompress(const void* data, Int64 size);
String ZCompressStr(const String& text, TCompressionLevel level = TCompressionLevel::clDefault);
String ZDecompressStr(const String& data);
