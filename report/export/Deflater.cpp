// One zlib deflate state reused for every buffer; see Deflater.h.
#include "report/export/Deflater.h"

#include <zlib.h>

#include <algorithm>

struct TDeflater::TState {
  z_stream stream{};
};

namespace {

int ZLevel(TCompressionLevel level) {
  switch (level) {
    case TCompressionLevel::clNone: return Z_NO_COMPRESSION;
    case TCompressionLevel::clFastest: return Z_BEST_SPEED;
    case TCompressionLevel::clMax: return Z_BEST_COMPRESSION;
    case TCompressionLevel::clDefault: break;
  }
  return Z_DEFAULT_COMPRESSION;
}

// zlib counts in 32 bits: larger buffers go in and come out in pieces of this size.
constexpr std::size_t kPiece = std::size_t{1} << 30;

}  // namespace

TDeflater::TDeflater(TCompressionLevel Level) : state_(std::make_unique<TState>()) {
  if (deflateInit(&state_->stream, ZLevel(Level)) != Z_OK) throw ECompressionError("Error compressing data");
}

TDeflater::~TDeflater() { deflateEnd(&state_->stream); }

std::span<char> TDeflater::Compress(std::string_view Bytes) {
  z_stream& s = state_->stream;
  if (deflateReset(&s) != Z_OK) throw ECompressionError("Error compressing data");
  // Room for the worst case up front, so a page's stream is one call; kept for the next.
  const std::size_t bound = deflateBound(&s, static_cast<uLong>(Bytes.size()));
  if (packed_.size() < bound) packed_.resize(bound);
  const char* in = Bytes.data();
  std::size_t inLeft = Bytes.size(), out = 0;
  for (;;) {
    const std::size_t inPiece = std::min(inLeft, kPiece);
    if (out == packed_.size()) packed_.resize(packed_.size() * 2);
    const std::size_t outPiece = std::min(packed_.size() - out, kPiece);
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in));
    s.avail_in = static_cast<uInt>(inPiece);
    s.next_out = reinterpret_cast<Bytef*>(packed_.data() + out);
    s.avail_out = static_cast<uInt>(outPiece);
    const int code = deflate(&s, inPiece == inLeft ? Z_FINISH : Z_NO_FLUSH);
    if (code != Z_OK && code != Z_STREAM_END && code != Z_BUF_ERROR) throw ECompressionError("Error compressing data");
    const std::size_t taken = inPiece - s.avail_in;
    in += taken;
    inLeft -= taken;
    out += outPiece - s.avail_out;
    if (code == Z_STREAM_END) return {packed_.data(), out};
  }
}
