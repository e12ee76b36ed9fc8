// Compression streams: round trips at every level, data from another writer, and corrupt or cut data.
#include "platform/runtime/ZStreams.h"

#include <gtest/gtest.h>

namespace {

using enum TCompressionLevel;

// The lines repeat every 97 rows, which is what lets the highest level shrink the text to under a
// twentieth.
String Sample() {
  String text;
  for (int k = 0; k < 5000; ++k) text += "Employee " + std::to_string(k % 97) + ";gross=1234.56\r\n";
  return text;
}

}  // namespace

TEST(ZStreams, RoundTripAtEveryLevel) {
  const String text = Sample();
  for (TCompressionLevel level : {clNone, clFastest, clDefault, clMax}) {
    TMemoryStream packed;
    {
      // The inner block matters: destroying the compressor finishes the compressed data, so packed
      // may be read only after it.
      TCompressionStream compressor(level, packed);
      compressor.WriteBuffer(text.data(), static_cast<Integer>(text.size()));
      // Position counts the plain bytes written, not the compressed ones.
      EXPECT_EQ(compressor.Position(), static_cast<Int64>(text.size()));
    }
    if (level == clNone) {
      // Stored data is not shrunk, and the format's own framing adds to it.
      EXPECT_GT(packed.Size(), static_cast<Int64>(text.size()));
    }
    if (level == clMax) {
      EXPECT_LT(packed.Size(), static_cast<Int64>(text.size()) / 20);
    }

    packed.SetPosition(0);
    TDecompressionStream decompressor(packed);
    String back(text.size(), '\0');
    decompressor.ReadBuffer(back.data(), static_cast<Integer>(back.size()));
    EXPECT_EQ(back, text) << static_cast<int>(level);
    char extra;
    // Reading past the end gives 0 bytes, not an error.
    EXPECT_EQ(decompressor.Read(&extra, 1), 0);
  }
  EXPECT_EQ(ZDecompressStr(ZCompressStr(text, clFastest)), text);
  EXPECT_EQ(ZDecompressStr(ZCompressStr("")), "");
}

TEST(ZStreams, DecompressesDataMadeByAnotherZlibWriter) {
  // Written by an independent zlib binding at level 9.
  const Byte packed[] = {0x78, 0xDA, 0xF3, 0xCE, 0x2F, 0x4B, 0x2C, 0x52, 0x28, 0x48, 0xAC, 0x2C, 0xCA, 0xCF,
                         0xC9, 0xB1, 0x52, 0x30, 0x30, 0x34, 0x32, 0x36, 0x31, 0x35, 0x33, 0xB7, 0xB0, 0xA4,
                         0x0E, 0x8B, 0x97, 0x2B, 0x35, 0x2F, 0x05, 0x00, 0xEC, 0xAD, 0x17, 0x37};
  String expected = "Kovar payroll: ";
  // The whole text is 100 bytes: 15 for the heading, 80 digits and 5 for the ending.
  for (int k = 0; k < 8; ++k) expected += "0123456789";
  expected += "\r\nend";
  const std::vector<Byte> plain = ZDecompress(packed, sizeof packed);
  EXPECT_EQ(String(plain.begin(), plain.end()), expected);

  // The stream leaves its source just after the compressed data.
  TMemoryStream source;
  source.WriteBuffer(packed, sizeof packed);
  source.WriteBuffer("tail", 4);
  source.SetPosition(0);
  TDecompressionStream decompressor(source);
  // Seeks forward past the 15-byte heading, so the next byte read is the first digit.
  EXPECT_EQ(decompressor.Seek(15, soFromBeginning), 15);
  char digits[10];
  decompressor.ReadBuffer(digits, 10);
  EXPECT_EQ(String(digits, 10), "0123456789");
  char rest[100];
  // The buffer holds 100 bytes but only 75 remain after 15 skipped and 10 read, so the read comes
  // back short.
  EXPECT_EQ(decompressor.Read(rest, sizeof rest), static_cast<Integer>(expected.size()) - 25);
  // The bytes of "tail" are left unread for whoever uses the source next.
  EXPECT_EQ(source.Position(), static_cast<Int64>(sizeof packed));
}

TEST(ZStreams, CorruptOrCutDataRaisesDecompressionError) {
  String packed = ZCompressStr(Sample());
  EXPECT_THROW(ZDecompressStr(packed.substr(0, packed.size() / 2)), EDecompressionError);
  // The mask is not zero, so the byte is certain to change while the length stays the same.
  packed[packed.size() / 2] ^= 0x55;
  EXPECT_THROW(ZDecompressStr(packed), EDecompressionError);
  EXPECT_THROW(ZDecompressStr("not zlib at all"), EDecompressionError);

  TMemoryStream out;
  TCompressionStream compressor(clDefault, out);
  char byte;
  // A compressor only takes data in. Reading raises its own error type, and seeking is refused
  // even to the position it already has.
  EXPECT_THROW(compressor.Read(&byte, 1), ECompressionError);
  EXPECT_THROW(compressor.Seek(0, soFromBeginning), EStreamError);
}
