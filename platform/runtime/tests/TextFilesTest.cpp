// Text files: line ends, appending, mixed line ends on reading, input-output errors and device names.
#include "platform/runtime/TextFiles.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/runtime/Paths.h"
#include "platform/runtime/Streams.h"
#include "platform/runtime/WriteFailureHook.h"
#include "platform/runtime/tests/IoTestFolder.h"

using TextFiles = IoTestFolder;

TEST_F(TextFiles, WriteLnEndsLinesWithCrLfAndAppendAddsAtTheEnd) {
  const String name = Root() + "/Out.txt";
  TextFile file;
  AssignFile(file, name);
  Rewrite(file);
  WriteLn(file, "first");
  // Write adds no line end, so "sec" and "ond" join into one line.
  Write(file, "sec");
  WriteLn(file, "ond");
  CloseFile(file);
  // The other separator and the upper-case name must still reach the file written above.
  AssignFile(file, Root() + "\\OUT.TXT");
  Append(file);
  // With no text only the line end is written, which accounts for the second CrLf at the end of
  // the expected content.
  WriteLn(file);
  CloseFile(file);
  EXPECT_EQ(ReadFile(name), "first\r\nsecond\r\n\r\n");
}

TEST_F(TextFiles, ReadLnSplitsMixedLineEnds) {
  // CrLf counts as one line end, and a lone Cr or Lf as one each. The CrLf pair after "d" gives
  // one empty line, and "e" counts as a line although nothing ends it.
  WriteFile(Root() + "/in.txt", "a\r\nb\nc\rd\r\n\r\ne");
  TextFile file;
  AssignFile(file, Root() + "/in.txt");
  Reset(file);
  std::vector<String> lines;
  while (!Eof(file)) {
    String line;
    ReadLn(file, line);
    lines.push_back(line);
  }
  CloseFile(file);
  EXPECT_EQ(lines, (std::vector<String>{"a", "b", "c", "d", "", "e"}));
}

TEST_F(TextFiles, FailuresRaiseInputOutputErrors) {
  struct Case {
    String name;
    // All three opening routines share this signature, so one loop can run every case.
    void (*open)(TextFile&);
    int code;
    String message;
  };
  // Append, unlike Rewrite, needs the file to exist. A missing folder gives code 3 rather than 2,
  // and opening a folder for writing gives 5.
  const Case cases[] = {
      {Root() + "/missing.txt", &Reset, 2, "File not found"},
      {Root() + "/missing.txt", &Append, 2, "File not found"},
      {Root() + "/no/such/x.txt", &Rewrite, 3, "Invalid filename"},
      {Root(), &Rewrite, 5, "File access denied"},
  };
  for (const Case& c : cases) {
    TextFile file;
    AssignFile(file, c.name);
    try {
      c.open(file);
      FAIL() << c.name;
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.ErrorCode, c.code) << c.name;
      EXPECT_EQ(e.Message(), c.message) << c.name;
    }
  }
  // Never assigned or opened, so the write itself has to raise the error.
  TextFile closed;
  try {
    WriteLn(closed, "x");
    FAIL();
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.Message(), "I/O error 103");
  }
  WriteFile(Root() + "/in.txt", "x");
  TextFile input;
  AssignFile(input, Root() + "/in.txt");
  // Reset opens for reading only, so the write below must raise.
  Reset(input);
  EXPECT_THROW(WriteLn(input, "y"), EInOutError);
}

TEST_F(TextFiles, DeviceNamesGoToFilesInTheDevicesFolder) {
  for (const char* port : {"LPT1", "lpt1:"}) {
    TextFile file;
    AssignFile(file, port);
    // For a device Rewrite does not empty the file: the second pass adds its job after the first,
    // and both spellings lead to LPT1.prn.
    Rewrite(file);
    WriteLn(file, String("job ") + port);
    CloseFile(file);
  }
  EXPECT_EQ(ReadFile(Config() + "/devices/LPT1.prn"), "job LPT1\r\njob lpt1:\r\n");

  TextFile nul;
  AssignFile(nul, "NUL");
  Rewrite(nul);
  WriteLn(nul, "gone");
  CloseFile(nul);
  // Reading the null device gives the end of file at once, even after a write to it.
  Reset(nul);
  EXPECT_TRUE(Eof(nul));
  CloseFile(nul);
  EXPECT_FALSE(std::filesystem::exists(Config() + "/devices/NUL.prn"));
}

TEST_F(TextFiles, AnInjectedWriteFailureFailsOneWriteOfATextFileOrAFileStream) {
  const String name = Root() + "/full.txt";
  TextFile file;
  AssignFile(file, name);
  Rewrite(file);
  WriteLn(file, "kept");
  // The failure is used up by one write: "lost" leaves no bytes in the file, and "after" goes
  // through on the same open file.
  FailNextFileWrite(ENOSPC);
  try {
    WriteLn(file, "lost");
    FAIL() << "the injected failure did not raise";
  } catch (const EInOutError& e) {
    // ENOSPC surfaces as code 101, with its own text instead of the numbered "I/O error" form.
    EXPECT_EQ(e.ErrorCode, 101);
    EXPECT_EQ(e.Message(), "Disk full");
  }
  WriteLn(file, "after");
  CloseFile(file);
  EXPECT_EQ(ReadFile(name), "kept\r\nafter\r\n");

  TFileStream stream(Root() + "/stream.bin", fmCreate);
  FailNextFileWrite(EIO);
  EXPECT_THROW(stream.WriteBuffer("abc", 3), EWriteError);
  stream.WriteBuffer("de", 2);
  // Only "de" was stored; the failed three bytes neither count in the size nor leave a gap.
  EXPECT_EQ(stream.Size(), 2);
}
