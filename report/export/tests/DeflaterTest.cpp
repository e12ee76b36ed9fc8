// One deflater packs buffer after buffer: each comes out as a fresh compression stream of the
// same level would pack it, and unpacks to itself.
#include <gtest/gtest.h>

#include <random>

#include "platform/runtime/ZStreams.h"
#include "report/export/Deflater.h"

namespace {

String Incompressible(std::size_t size) {
  std::mt19937 random(7);
  String bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  return bytes;
}

String Operators(int lines) {
  String text;
  for (int n = 0; n < lines; ++n) text += "18.0 " + std::to_string(500 - n) + ".25 Td\r\n[(Row " + std::to_string(n) + ")]TJ\r\n";
  return text;
}

TEST(DeflaterTest, BufferAfterBufferPacksAsAFreshStreamWould) {
  // Larger buffers after smaller ones, and back: the state and the output are reused both ways.
  const std::vector<String> buffers = {Operators(40), String(), Incompressible(256 << 10), "q\r\nQ\r\n", Operators(4000),
                                       Incompressible(100)};
  for (const TCompressionLevel level : {TCompressionLevel::clFastest, TCompressionLevel::clDefault, TCompressionLevel::clMax}) {
    TDeflater deflater(level);
    for (std::size_t n = 0; n < buffers.size(); ++n) {
      SCOPED_TRACE("level " + std::to_string(static_cast<int>(level)) + ", buffer " + std::to_string(n));
      const std::span<char> packed = deflater.Compress(buffers[n]);
      const String bytes(packed.data(), packed.size());
      EXPECT_EQ(bytes, ZCompressStr(buffers[n], level));
      EXPECT_EQ(ZDecompressStr(bytes), buffers[n]);
    }
  }
}

}  // namespace
