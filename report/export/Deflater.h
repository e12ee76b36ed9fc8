// TDeflater: whole buffers compressed one after another (zlib format) with one deflate state,
// reset between them, into an output it keeps. A writer that compresses every page's stream
// would otherwise set up and tear down zlib's 256 KB of tables once per stream. The bytes are
// those of a compression stream of the same level given the same buffer.
#pragma once

#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/runtime/ZStreams.h"

class TDeflater {
 public:
  // Raises ECompressionError when zlib cannot be set up.
  explicit TDeflater(TCompressionLevel Level);
  ~TDeflater();
  TDeflater(const TDeflater&) = delete;
  TDeflater& operator=(const TDeflater&) = delete;

  // The bytes compressed, valid until the next call; the caller may change them in place
  // (encrypt them, say).
  std::span<char> Compress(std::string_view Bytes);

 private:
  struct TState;
  std::unique_ptr<TState> state_;
  std::vector<char> packed_;
};
