// Streams: exact bytes of written values, reads past the end, memory, string and file streams.
#include "platform/runtime/Streams.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/runtime/WriteFailureHook.h"
#include "platform/runtime/tests/IoTestFolder.h"

namespace {

// The copy covers exactly Size() bytes; Capacity() may be larger, and what lies beyond the size is
// no part of the content.
std::vector<Byte> BytesOf(TMemoryStream& stream) {
  return std::vector<Byte>(stream.Memory(), stream.Memory() + stream.Size());
}

class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeTempFolder("kovar-streams-");
    // A fatal failure in SetUp skips the test body. With an empty folder name, PathOf would give
    // paths at the file system's root.
    ASSERT_FALSE(folder_.empty());
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  String PathOf(const String& name) const { return folder_ + "/" + name; }
  String folder_;
};

}  // namespace

TEST(Streams, IntegersAndExtendedValuesAreWrittenByteExactly) {
  TMemoryStream stream;
  const Integer i = 0x01020304;
  const Word w = 0xBEEF;
  const Int64 minusOne = -1;
  // The integers go out in memory order, low byte first: 0x01020304 becomes 04 03 02 01.
  stream.WriteBuffer(&i, sizeof i);
  stream.WriteBuffer(&w, sizeof w);
  stream.WriteBuffer(&minusOne, sizeof minusOne);
  // 1.0 has mantissa 0x8000000000000000 and exponent 16383, 0x3FFF. -2.5 is -1.25 times 2, so its
  // mantissa is 0xA000000000000000 and its exponent 16384, which with the sign bit gives 0xC000.
  stream.WriteExtended(1.0L);
  stream.WriteExtended(-2.5L);
  // 80-bit layout: 64-bit mantissa with explicit integer bit, then sign and 15-bit exponent.
  const std::vector<Byte> expected = {0x04, 0x03, 0x02, 0x01, 0xEF, 0xBE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                      0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0xFF, 0x3F,
                                      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA0, 0x00, 0xC0};
  EXPECT_EQ(BytesOf(stream), expected);

  // The integers take 4 + 2 + 8 = 14 bytes, so the first extended value starts here.
  stream.SetPosition(14);
  EXPECT_EQ(stream.ReadExtended(), 1.0L);
  EXPECT_EQ(stream.ReadExtended(), -2.5L);

  // An arbitrary value keeps all ten bytes.
  const Byte pattern[10] = {0x35, 0xC2, 0x68, 0x21, 0xA2, 0xDA, 0x0F, 0xC9, 0x00, 0x40};  // pi
  TMemoryStream piStream;
  piStream.WriteBuffer(pattern, 10);
  piStream.SetPosition(0);
  // A detour through double would fail this check: its 53-bit mantissa drops the lowest 11 bits,
  // and here those are not zero.
  const Extended pi = piStream.ReadExtended();
  TMemoryStream again;
  again.WriteExtended(pi);
  ASSERT_EQ(again.Size(), 10);
  EXPECT_EQ(std::memcmp(again.Memory(), pattern, 10), 0);
}

TEST(Streams, ReadBufferPastTheEndRaisesReadError) {
  TStringStream stream("abc");
  char buffer[4];
  try {
    // ReadBuffer gives the full count or raises; here four bytes are asked of three.
    stream.ReadBuffer(buffer, 4);
    FAIL() << "no error";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), "Stream read error");
  }
}

TEST(Streams, MemoryStreamTruncatesExtendsAndGrowsInFewSteps) {
  TMemoryStream stream;
  const String text = "0123456789ABCDEF";
  stream.WriteBuffer(text.data(), 16);
  // The position stood at 16 and must come back to the new end, 10.
  stream.SetSize(10);
  EXPECT_EQ(stream.Size(), 10);
  EXPECT_EQ(stream.Position(), 10);
  // Bytes 10 and 11 held A and B before the cut. Growing again must show zeros, not the old
  // content still in the buffer.
  stream.SetSize(12);
  EXPECT_EQ(stream.Memory()[10], 0);
  EXPECT_EQ(stream.Memory()[11], 0);

  // Writing beyond the end is allowed: the size becomes 20 + 1, and the gap from 12 to 19 is
  // filled with zeros.
  stream.SetPosition(20);
  stream.WriteBuffer("Z", 1);
  EXPECT_EQ(stream.Size(), 21);
  for (int k = 12; k < 20; ++k) EXPECT_EQ(stream.Memory()[k], 0) << k;

  stream.Clear();
  EXPECT_EQ(stream.Size(), 0);
  EXPECT_EQ(stream.Position(), 0);

  // Fewer than 30 reallocations for a million one-byte writes needs growth in proportion to the
  // size. Doubling from one byte takes 20 steps, while fixed steps of 8192 bytes would take over
  // 120.
  int reallocations = 0;
  Int64 capacity = stream.Capacity();
  for (int k = 0; k < 1000000; ++k) {
    stream.WriteBuffer("x", 1);
    if (stream.Capacity() != capacity) {
      ++reallocations;
      capacity = stream.Capacity();
    }
  }
  EXPECT_EQ(stream.Size(), 1000000);
  EXPECT_LT(reallocations, 30);
}

TEST(Streams, CopyFromZeroCopiesTheWholeSource) {
  TStringStream source("hello world");
  source.SetPosition(5);
  TMemoryStream target;
  // A count of 0 copies from the source's start whatever its position, so all 11 bytes arrive
  // although it stood at 5. Any other count, as the 3 below, copies from the current position.
  EXPECT_EQ(target.CopyFrom(source, 0), 11);
  source.SetPosition(6);
  EXPECT_EQ(target.CopyFrom(source, 3), 3);
  EXPECT_EQ(String(reinterpret_cast<char*>(target.Memory()), target.Size()), "hello worldwor");
}

TEST(Streams, StringStreamOverwritesInPlace) {
  TStringStream stream("abcdef");
  stream.SetPosition(2);
  stream.WriteString("XY");
  EXPECT_EQ(stream.DataString(), "abXYef");
  // The write left the position at 4. ReadString, unlike ReadBuffer, returns the two characters
  // left when ten are asked, and the position then stands at the end, so the next write appends.
  EXPECT_EQ(stream.ReadString(10), "ef");
  stream.WriteString("!");
  EXPECT_EQ(stream.DataString(), "abXYef!");
}

using FileStreams = TempFolder;

TEST_F(FileStreams, CreateWriteAndReadBack) {
  const String name = PathOf("data.bin");
  {
    // The inner scope closes the stream, releasing its hold on the file before the load opens it.
    TFileStream out(name, fmCreate);
    out.WriteBuffer("payroll", 7);
    EXPECT_EQ(out.Size(), 7);
  }
  TMemoryStream in;
  in.LoadFromFile(name);
  EXPECT_EQ(String(reinterpret_cast<char*>(in.Memory()), in.Size()), "payroll");
  {
    TFileStream out(name, fmOpenReadWrite);
    out.SetSize(3);
  }
  EXPECT_EQ(std::filesystem::file_size(name), 3u);
}

// A write that falls short says its cause; a file stream names its file as well.
TEST_F(FileStreams, AWriteThatFallsShortNamesTheFileAndItsCause) {
  const String name = PathOf("full.bin");
  TFileStream out(name, fmCreate);
  EXPECT_EQ(out.WriteErrorCode(), 0);
  const struct {
    int error;
    const char* cause;
  } cases[] = {{ENOSPC, "Disk full"}, {EDQUOT, "Disk full"}, {EACCES, "File access denied"}, {EFBIG, "File too large"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cause);
    // The failure is armed anew for each case, and the stream stays usable after a failed write,
    // so one stream serves the whole table.
    FailNextFileWrite(c.error);
    try {
      out.WriteBuffer("payroll", 7);
      ADD_FAILURE() << "the write should have failed";
    } catch (const EWriteError& e) {
      EXPECT_EQ(e.Message(), "Cannot write the file \"" + name + "\": " + c.cause);
    }
    // The code is still readable after the exception has been caught.
    EXPECT_EQ(out.WriteErrorCode(), c.error);
  }
  // A stream over a handle it does not own says the cause alone.
  THandleStream handle(out.Handle());
  FailNextFileWrite(ENOSPC);
  try {
    handle.WriteBuffer("payroll", 7);
    ADD_FAILURE() << "the write should have failed";
  } catch (const EWriteError& e) {
    EXPECT_EQ(e.Message(), "Stream write error: Disk full");
  }
}

TEST_F(FileStreams, MissingFileAndMissingFolderGiveTheOpenAndCreateErrors) {
  const String missing = PathOf("missing.bin");
  try {
    TFileStream in(missing, fmOpenRead);
    FAIL() << "opened";
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.Message(), "Cannot open file \"" + missing + "\". No such file or directory.");
  }
  // The folder "no" does not exist, and creating a file does not create its folder.
  const String badFolder = PathOf("no/such.bin");
  try {
    TFileStream out(badFolder, fmCreate);
    FAIL() << "created";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Message(), "Cannot create file \"" + badFolder + "\". No such file or directory.");
  }
}

TEST_F(FileStreams, ShareModesBetweenStreamsOfOneProcess) {
  const String name = PathOf("shared.bin");
  { TFileStream(name, fmCreate).WriteBuffer("keep", 4); }

  // The second stream is opened while the first is still held. Both have to agree: each one's
  // access must be allowed by the other's share mode. So a first stream that denies nothing still
  // blocks a second that denies writing, if the first itself writes.
  struct Case {
    Word first, second;
    bool secondOpens;
  };
  const Case cases[] = {
      {fmOpenRead | fmShareExclusive, fmOpenRead | fmShareDenyNone, false},
      {fmOpenRead, fmOpenRead, false},  // compat is exclusive
      {fmOpenRead | fmShareDenyWrite, fmOpenRead | fmShareDenyWrite, true},
      {fmOpenRead | fmShareDenyWrite, fmOpenWrite | fmShareDenyNone, false},
      {fmOpenReadWrite | fmShareDenyNone, fmOpenRead | fmShareDenyWrite, false},
      {fmOpenReadWrite | fmShareDenyNone, fmOpenReadWrite | fmShareDenyNone, true},
      {fmOpenWrite | fmShareDenyRead, fmOpenWrite | fmShareDenyNone, true},
      {fmOpenWrite | fmShareDenyRead, fmOpenRead | fmShareDenyNone, false},
  };
  for (const Case& c : cases) {
    TFileStream first(name, c.first);
    bool opened = true;
    try {
      TFileStream second(name, c.second);
    } catch (const EFOpenError& e) {
      opened = false;
      // A refusal must come from sharing, not from some other open error.
      EXPECT_NE(e.Message().find("being used by another process"), String::npos);
    }
    EXPECT_EQ(opened, c.secondOpens) << std::hex << c.first << " then " << c.second;
  }

  // A refused create leaves the file as it was.
  {
    TFileStream holder(name, fmOpenRead | fmShareDenyWrite);
    // Creating would cut the file to nothing, so the sharing check has to come before the
    // truncation; the four bytes below prove it.
    EXPECT_THROW(TFileStream(name, fmCreate), EFCreateError);
  }
  EXPECT_EQ(std::filesystem::file_size(name), 4u);
  // Closing releases the file.
  TFileStream again(name, fmOpenReadWrite | fmShareExclusive);
}

TEST_F(FileStreams, AnExclusiveStreamHoldsOffAnotherProcess) {
  const String name = PathOf("exclusive.bin");
  // The hold is taken before the fork, so the child cannot get in first, and it lasts until the
  // child has been waited for.
  TFileStream holder(name, fmCreate | fmShareExclusive);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child reports by exit code: 0 for opened, 1 for refused as expected, 3 for any other
    // exception.
    int code = 3;
    try {
      TFileStream second(name, fmOpenRead | fmShareDenyNone);
      code = 0;
    } catch (const EFOpenError&) {
      code = 1;
    } catch (...) {
    }
    // As no exception may travel up into the test framework from the child, it ends here, without
    // running the parent's destructors or clean-up.
    _exit(code);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
}
