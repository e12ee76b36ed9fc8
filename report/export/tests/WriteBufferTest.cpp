// The buffer between a writer and its file: what reaches the destination, in how many
// pieces, after seeking back to patch a header, and when the destination stops taking bytes.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/runtime/SysUtils.h"
#include "report/export/WriteBuffer.h"

namespace {

// A memory stream that counts the writes it is given and takes at most Room bytes in all.
class TCountingStream : public TMemoryStream {
  KOVAR_CLASS(TCountingStream, TMemoryStream)
  Integer Write(const void* buffer, Integer count) override {
    ++Writes;
    const Integer taken = static_cast<Integer>(std::min<Int64>(count, Room - Size()));
    return taken <= 0 ? 0 : inherited::Write(buffer, taken);
  }
  int Writes = 0;
  Int64 Room = 1 << 30;
};

String WrittenBytes(TMemoryStream& stream) {
  return String(reinterpret_cast<const char*>(stream.Memory()), static_cast<std::size_t>(stream.Size()));
}

TEST(WriteBufferTest, ManySmallWritesReachTheDestinationInFewPieces) {
  TCountingStream file;
  String expected;
  {
    TWriteBufferStream buffer(file, 4096);
    // 1,000 lines of 57 bytes: 71 lines fill the buffer, so 14 pieces of 71 and the last 6.
    for (int i = 0; i < 1000; ++i) {
      const String line = String(55, static_cast<char>('a' + i % 26)) + "\r\n";
      buffer.WriteBuffer(line.data(), static_cast<Integer>(line.size()));
      expected += line;
    }
    EXPECT_EQ(buffer.Position(), 57000);
    buffer.Flush();
  }
  EXPECT_EQ(WrittenBytes(file), expected);
  EXPECT_EQ(file.Writes, 15);
}

TEST(WriteBufferTest, SeekingBackToPatchAHeaderWritesWhereItShould) {
  TCountingStream file;
  TWriteBufferStream buffer(file, 64);
  buffer.WriteBuffer("II*\0\0\0\0\0", 8);  // a header whose offset is known only at the end
  buffer.WriteBuffer("pixels", 6);
  const Int64 directory = buffer.Position();
  buffer.WriteBuffer("dir", 3);
  buffer.SetPosition(4);
  const char offset[4] = {static_cast<char>(directory), 0, 0, 0};
  buffer.WriteBuffer(offset, 4);
  buffer.Seek(0, soFromEnd);
  buffer.WriteBuffer("!", 1);
  EXPECT_EQ(buffer.Size(), 18);
  buffer.Flush();
  EXPECT_EQ(WrittenBytes(file), String("II*\0\x0E\0\0\0pixelsdir!", 18));
}

TEST(WriteBufferTest, ADestinationThatStopsTakingBytesFailsTheWritesFromThenOn) {
  const struct {
    const char* what;
    Integer piece;  // bytes per write
  } cases[] = {{"small writes, failing when the buffer passes them on", 10},
               {"a write larger than the buffer, passed on directly", 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TCountingStream file;
    file.Room = 50;
    TWriteBufferStream buffer(file, 32);
    const String piece(static_cast<std::size_t>(c.piece), 'x');
    bool failed = false;
    for (int i = 0; i < 10 && !failed; ++i) {
      try {
        buffer.WriteBuffer(piece.data(), c.piece);
      } catch (const EWriteError&) {
        failed = true;
      }
    }
    EXPECT_TRUE(failed);
    EXPECT_EQ(buffer.Write("y", 1), 0);
    EXPECT_THROW(buffer.Flush(), EWriteError);
    EXPECT_EQ(file.Size(), 50);
  }
}

}  // namespace
