// zlib streams: compression pushes deflated blocks into the destination as its buffer
// fills; decompression pulls from the source a buffer at a time.
#include "platform/runtime/ZStreams.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace detail {

// The compressor uses the buffer for output, the decompressor for input. The zlib stream keeps
// pointers into it between calls, so this state must stay at one address.
struct ZState {
  z_stream stream{};
  Byte buffer[65536];
  bool initialised = false;
};

}  // namespace detail

namespace {

constexpr uInt kBufferSize = sizeof(detail::ZState::buffer);

int ZLevelOf(TCompressionLevel level) {
  using enum TCompressionLevel;
  switch (level) {
    case clNone:
      return Z_NO_COMPRESSION;
    case clFastest:
      return Z_BEST_SPEED;
    case clMax:
      return Z_BEST_COMPRESSION;
    // clDefault lands here, as does a value outside the enumeration.
    default:
      return Z_DEFAULT_COMPRESSION;
  }
}

String ZReason(const z_stream& stream, int code) {
  // zlib's own message, when it set one, is more exact than the code; the pointer may be null.
  if (stream.msg) return stream.msg;
  switch (code) {
    case Z_MEM_ERROR:
      return "out of memory";
    case Z_BUF_ERROR:
      return "buffer error";
    case Z_DATA_ERROR:
      return "data error";
    case Z_STREAM_ERROR:
      return "stream error";
    default:
      return "error " + std::to_string(code);
  }
}

}  // namespace

// ---- TCompressionStream ----

TCompressionStream::TCompressionStream(TCompressionLevel level, TStream& dest)
    : dest_(dest), z_(std::make_unique<detail::ZState>()) {
  const int code = deflateInit(&z_->stream, ZLevelOf(level));
  if (code != Z_OK) throw ECompressionError("Error compressing data: " + ZReason(z_->stream, code));
  z_->initialised = true;
  // Deflate empties the buffer only after calling zlib, so there must be room before the first
  // call.
  z_->stream.next_out = z_->buffer;
  z_->stream.avail_out = kBufferSize;
}

TCompressionStream::~TCompressionStream() {
  try {
    Finish();
  } catch (const Exception&) {
    // The destination failed; the caller who needs to know calls Finish itself.
  }
  if (z_->initialised) deflateEnd(&z_->stream);
}

// Runs zlib until it has taken all the input or, with Z_FINISH, has written the end of the data.
// Each round may fill the buffer once, so a large write takes many rounds.
void TCompressionStream::Deflate(int flush) {
  z_stream& s = z_->stream;
  for (;;) {
    const int code = deflate(&s, flush);
    // Z_BUF_ERROR only says that no progress was possible in this call; it does not spoil the
    // stream.
    if (code != Z_OK && code != Z_STREAM_END && code != Z_BUF_ERROR)
      throw ECompressionError("Error compressing data: " + ZReason(s, code));
    // Without Z_FINISH only a full buffer goes out, which spares the destination many small
    // writes. With it a partly filled one goes too: 65000 bytes still free means 536 are written.
    if (s.avail_out == 0 || (flush == Z_FINISH && s.avail_out < kBufferSize)) {
      dest_.WriteBuffer(z_->buffer, static_cast<Integer>(kBufferSize - s.avail_out));
      s.next_out = z_->buffer;
      s.avail_out = kBufferSize;
    }
    // Used-up input is enough for a plain write, as zlib may hold output back for a later call.
    // The end is reached only at Z_STREAM_END.
    if (flush == Z_FINISH ? code == Z_STREAM_END : s.avail_in == 0 && s.avail_out != 0) return;
  }
}

Integer TCompressionStream::Read(void*, Integer) { throw ECompressionError("Invalid stream operation"); }

Integer TCompressionStream::Write(const void* buffer, Integer count) {
  if (finished_) throw ECompressionError("Invalid stream operation");
  if (count <= 0) return 0;
  // The cast is for zlib's non-const pointer; deflate only reads the input. Deflate returns
  // normally only when all of it is taken, so the caller's buffer is not needed afterwards.
  z_->stream.next_in = static_cast<Bytef*>(const_cast<void*>(buffer));
  z_->stream.avail_in = static_cast<uInt>(count);
  Deflate(Z_NO_FLUSH);
  return count;
}

Int64 TCompressionStream::Seek(Int64 offset, TSeekOrigin origin) {
  if (offset == 0 && origin == soFromCurrent) return static_cast<Int64>(z_->stream.total_in);
  throw ECompressionError("Invalid stream operation");
}

void TCompressionStream::Finish() {
  if (finished_) return;
  // Set before the work, so that after a failed Finish the destructor does not try again and later
  // writes are refused.
  finished_ = true;
  z_->stream.next_in = nullptr;
  z_->stream.avail_in = 0;
  Deflate(Z_FINISH);
}

double TCompressionStream::CompressionRate() const {
  // Nothing taken in yet would mean dividing by zero. Otherwise 1000 bytes in and 250 out give 75;
  // data that grows gives a negative rate.
  if (z_->stream.total_in == 0) return 0;
  return (1.0 - static_cast<double>(z_->stream.total_out) / static_cast<double>(z_->stream.total_in)) * 100.0;
}

// ---- TDecompressionStream ----

TDecompressionStream::TDecompressionStream(TStream& source)
    : source_(source), sourceStart_(source.Position()), z_(std::make_unique<detail::ZState>()) {
  const int code = inflateInit(&z_->stream);
  if (code != Z_OK) throw EDecompressionError("Error decompressing data: " + ZReason(z_->stream, code));
  z_->initialised = true;
}

TDecompressionStream::~TDecompressionStream() {
  if (z_->initialised) inflateEnd(&z_->stream);
}

// Returns less than `count` only where the compressed data ends, and 0 from then on. A source that
// runs dry before that raises instead of giving a short read.
Integer TDecompressionStream::Read(void* buffer, Integer count) {
  if (count <= 0 || ended_) return 0;
  z_stream& s = z_->stream;
  s.next_out = static_cast<Bytef*>(buffer);
  s.avail_out = static_cast<uInt>(count);
  while (s.avail_out > 0) {
    // Input left over from the previous call is used first; it stays valid because it lies in the
    // stream's own buffer.
    if (s.avail_in == 0) {
      const Integer got = source_.Read(z_->buffer, static_cast<Integer>(kBufferSize));
      if (got <= 0) throw EDecompressionError("Error decompressing data: the compressed data ends early");
      s.next_in = z_->buffer;
      s.avail_in = static_cast<uInt>(got);
    }
    const int code = inflate(&s, Z_NO_FLUSH);
    if (code == Z_STREAM_END) {
      ended_ = true;
      // Give back what was read past the end, so the source stands just after the data.
      if (s.avail_in > 0) source_.Seek(-static_cast<Int64>(s.avail_in), soFromCurrent);
      s.avail_in = 0;
      break;
    }
    // Z_BUF_ERROR lets the loop go round and fetch more input. Data that asks for a preset
    // dictionary is refused here, since none is ever supplied.
    if (code != Z_OK && code != Z_BUF_ERROR)
      throw EDecompressionError("Error decompressing data: " + ZReason(s, code));
  }
  return count - static_cast<Integer>(s.avail_out);
}

Integer TDecompressionStream::Write(const void*, Integer) { throw EDecompressionError("Invalid stream operation"); }

// Needs a source that can seek. inflateReset also sets total_out to 0, which Seek relies on; input
// still buffered belongs to the old position and must be dropped.
void TDecompressionStream::Restart() {
  inflateReset(&z_->stream);
  z_->stream.avail_in = 0;
  ended_ = false;
  source_.SetPosition(sourceStart_);
}

// Positions count decompressed bytes. From 100, going to 250 discards 150 bytes, while going to 40
// restarts and discards 40. The end is no valid origin, as the full length is unknown before
// reading.
Int64 TDecompressionStream::Seek(Int64 offset, TSeekOrigin origin) {
  Int64 target;
  const Int64 current = static_cast<Int64>(z_->stream.total_out);
  if (origin == soFromBeginning) {
    target = offset;
  } else if (origin == soFromCurrent) {
    target = current + offset;
  } else {
    throw EDecompressionError("Invalid stream operation");
  }
  if (target < 0) throw EDecompressionError("Invalid stream operation");
  if (target < current) Restart();
  Byte discard[4096];
  for (Int64 position = static_cast<Int64>(z_->stream.total_out); position < target;) {
    const Integer n = Read(discard, static_cast<Integer>(std::min<Int64>(target - position, sizeof discard)));
    // The data ended before the target: the result is then the position really reached.
    if (n == 0) break;
    position += n;
  }
  return static_cast<Int64>(z_->stream.total_out);
}

// ---- buffer helpers ----

std::vector<Byte> ZCompress(const void* data, Int64 size, TCompressionLevel level) {
  TMemoryStream out;
  {
    TCompressionStream compressor(level, out);
    const Byte* bytes = static_cast<const Byte*>(data);
    // Stream calls count in Integer, so large input goes in pieces of at most 1 GiB: 2.5 GiB takes
    // three. With size 0 nothing is written, but Finish still produces a valid, empty zlib stream.
    for (Int64 done = 0; done < size;) {
      const Integer chunk = static_cast<Integer>(std::min<Int64>(size - done, 0x40000000));
      compressor.WriteBuffer(bytes + done, chunk);
      done += chunk;
    }
    compressor.Finish();
  }
  return std::vector<Byte>(out.Memory(), out.Memory() + out.Size());
}

std::vector<Byte> ZDecompress(const void* data, Int64 size) {
  TMemoryStream in;
  in.WriteBuffer(data, static_cast<Integer>(size));
  // Writing left the position at the end, and the decompressor takes the current position as the
  // start of its data.
  in.SetPosition(0);
  TDecompressionStream decompressor(in);
  std::vector<Byte> result;
  Byte buffer[65536];
  while (const Integer n = decompressor.Read(buffer, sizeof buffer)) result.insert(result.end(), buffer, buffer + n);
  return result;
}

String ZCompressStr(const String& text, TCompressionLevel level) {
  const std::vector<Byte> bytes = ZCompress(text.data(), static_cast<Int64>(text.size()), level);
  return String(bytes.begin(), bytes.end());
}

String ZDecompressStr(const String& data) {
  const std::vector<Byte> bytes = ZDecompress(data.data(), static_cast<Int64>(data.size()));
  return String(bytes.begin(), bytes.end());
}
