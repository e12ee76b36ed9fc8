// The dot-matrix writer: its lines and control codes against bytes written out by hand, and
// its printer port (a FIFO read by a thread, the device files of the configuration folder, a
// port that cannot be opened or written).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>

#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/WriteFailureHook.h"
#include "platform/runtime/tests/IoTestFolder.h"
#include "report/export/ExportFormats.h"
#include "report/export/ExportRoutines.h"
#include "report/export/tests/WorksheetRecords.h"

namespace {

using sheettest::Hex;

const String kCRLF = "\r\n";
const String kReset = Hex("1B 40"), kTenCPI = Hex("1B 50"), kSixLPI = Hex("1B 32");

String Lines(int n) {
  String s;
  for (int i = 0; i < n; ++i) s += kCRLF;
  return s;
}

class PRNFormatTest : public IoTestFolder {
 protected:
  void SetUp() override {
    IoTestFolder::SetUp();
    EnsureGuiApplication();
  }

  TPRNFormatOptions& Options() { return *writer_.GlobalOptions()->PRN(); }

  // A text in the default font, an inch high by default.
  TReportTextItem* Text(Integer top, Integer left, const String& text, Integer height = 4000) {
    TReportTextItem* item = writer_.AddTextItem(top, left, height, 60000);
    item->Text = text;
    return item;
  }

  // One document into memory: the pages each filled by their function.
  String Document(const std::vector<std::function<void()>>& pages) {
    TMemoryStream stream;
    writer_.FileName = Root() + "/out.prn";
    writer_.Stream = &stream;
    writer_.BeginDocument();
    for (const auto& fill : pages) {
      writer_.BeginPage();
      fill();
      writer_.EndPage();
    }
    writer_.EndDocument();
    return StreamBytes(stream);
  }

  TPRNFormat writer_;
};

TEST_F(PRNFormatTest, ATextLandsOnItsGridCellAtEachSpacing) {
  const struct {
    TPRNCharSpacing Chars;
    TPRNLineSpacing Lines;
    const char* Pitch;
    const char* Spacing;
    int Row, Column;
  } cases[] = {{cs10CPI, ls6LPI, "1B 50", "1B 32", 6, 10},
               {cs10CPI, ls8LPI, "1B 50", "1B 30", 8, 10},
               {cs12CPI, ls6LPI, "1B 4D", "1B 32", 6, 12},
               {cs15CPI, ls6LPI, "1B 67", "1B 32", 6, 15},
               {csCondensed, ls6LPI, "0F", "1B 32", 6, 17}};
  for (const auto& c : cases) {
    Options().CharsPerInch = c.Chars;
    Options().LinesPerInch = c.Lines;
    // An inch from the left and the top, 4 mm high: the last grid row is the text's own, but at
    // 8 lines to the inch 29.4 mm reach row 9.
    const String file = Document({[&] { Text(25400, 25400, "AB"); }});
    const int lastRow = c.Lines == ls8LPI ? 9 : 6;
    EXPECT_EQ(file, kReset + Hex(c.Pitch) + Hex(c.Spacing) + Lines(c.Row) + String(c.Column, ' ') + "AB" + kCRLF +
                        Lines(lastRow - c.Row) + "\f")
        << c.Pitch;
  }
}

TEST_F(PRNFormatTest, StylesMemosOverlapsAndTheCodePage) {
  const String file = Document({[&] {
    TReportTextItem* styled = Text(0, 0, "Bold");
    styled->Font()->SetStyle(TFontStyles{fsBold, fsUnderline});
    // Three wrapped lines from row 2 at column 10; the box ends on row 4.
    TReportTextItem* memo = Text(2 * 25400 / 6 + 100, 25400, "", 25400 / 3);
    memo->IsMemo = true;
    for (const char* line : {"one", "two", "three"}) memo->WrappedText()->Add(line);
    // Row 5: a long text at column 0 pushes the one at column 5 right after it.
    Text(5 * 25400 / 6 + 100, 0, "ABCDEFGH");
    Text(5 * 25400 / 6 + 100, 12700, "XY");
    Text(6 * 25400 / 6 + 100, 0, "caf\xE9");
  }});
  const String expected = kReset + kTenCPI + kSixLPI +                                  //
                          Hex("1B 45 1B 2D 01") + "Bold" + Hex("1B 46 1B 2D 00") + kCRLF +  // row 0
                          kCRLF +                                                       // row 1
                          String(10, ' ') + "one" + kCRLF + String(10, ' ') + "two" + kCRLF +
                          String(10, ' ') + "three" + kCRLF +  // rows 2 to 4
                          "ABCDEFGHXY" + kCRLF +               // row 5
                          "caf" + Hex("82") + kCRLF + "\f";    // row 6, in code page 437
  EXPECT_EQ(file, expected);
}

TEST_F(PRNFormatTest, PrinterTypeNoneContinuousPaperAndPagesWithoutTexts) {
  const auto line = [&] { writer_.AddLineItem(25400, 0, 1000, 50000)->Position = lpTopEdge; };
  // A page with only a line: one empty line and the form feed.
  EXPECT_EQ(Document({line}), kReset + kTenCPI + kSixLPI + kCRLF + "\f");
  // Continuous paper: no form feeds between or after pages.
  Options().ContinousPaper = true;
  EXPECT_EQ(Document({line, line}), kReset + kTenCPI + kSixLPI + kCRLF + kCRLF);
  // No printer codes at all: no reset, pitch, style or form feed.
  Options().ContinousPaper = false;
  Options().PrinterType = ptNone;
  const String plain = Document({[&] { Text(0, 0, "x")->Font()->SetStyle(TFontStyles{fsBold}); }});
  EXPECT_EQ(plain, "x" + kCRLF);
  // Without texts among the items to export: only the codes and the empty lines.
  Options().PrinterType = ptEpson;
  Options().ItemsToExport = TReportExportItems{reImage, reLine, reShape};
  EXPECT_EQ(Document({[&] { Text(25400, 25400, "AB"); }}), kReset + kTenCPI + kSixLPI + kCRLF + "\f");
}

// --- The port ------------------------------------------------------------------------------

// Waits, without a fixed sleep, until the condition holds or two seconds passed.
bool WaitFor(const std::function<bool()>& condition) {
  for (int i = 0; i < 2000 && !condition(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return condition();
}

TEST_F(PRNFormatTest, AWriterWithoutAFileNamePrintsToItsPortFlushingEachWrite) {
  const String fifo = Root() + "/port";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::mutex lock;
  String received;
  std::thread reader([&] {
    const int fd = open(fifo.c_str(), O_RDONLY);
    char buffer[256];
    for (ssize_t n; fd >= 0 && (n = read(fd, buffer, sizeof buffer)) > 0;) {
      std::lock_guard<std::mutex> hold(lock);
      received.append(buffer, static_cast<std::size_t>(n));
    }
    if (fd >= 0) close(fd);
  });
  const auto got = [&] {
    std::lock_guard<std::mutex> hold(lock);
    return received;
  };
  Options().Port = fifo;
  writer_.BeginDocument();  // no file name, no stream: the port
  EXPECT_TRUE(writer_.ToPort);
  EXPECT_TRUE(WaitFor([&] { return got() == kReset + kTenCPI + kSixLPI; })) << got().size();
  writer_.BeginPage();
  Text(0, 0, "to the port");
  writer_.EndPage();
  EXPECT_TRUE(WaitFor([&] { return got().size() == 6 + 13 + 1; })) << got().size();
  writer_.EndDocument();
  reader.join();
  EXPECT_EQ(received, kReset + kTenCPI + kSixLPI + "to the port" + kCRLF + "\f");
}

TEST_F(PRNFormatTest, ADevicePortIsAFileOfTheConfigurationFolderAndJobsFollowEachOther) {
  Options().Port = "lpt2:";
  for (const char* text : {"first", "second"}) {
    writer_.BeginDocument();
    writer_.BeginPage();
    Text(0, 0, text);
    writer_.EndPage();
    writer_.EndDocument();
  }
  const String job = kReset + kTenCPI + kSixLPI;
  EXPECT_EQ(ReadFile(Config() + "/devices/LPT2.prn"), job + "first" + kCRLF + "\f" + job + "second" + kCRLF + "\f");
}

TEST_F(PRNFormatTest, APortThatCannotBeOpenedOrWrittenRaisesAnIOErrorNamingIt) {
  // The devices folder is a file here, so no port file can be made in it.
  WriteFile(Config() + "/devices", "not a folder");
  Options().Port = "LPT1";
  try {
    writer_.BeginDocument();
    FAIL() << "no error";
  } catch (const EInOutError& e) {
    EXPECT_NE(String(e.what()).find("LPT1"), String::npos) << e.what();
    EXPECT_NE(e.ErrorCode, 0);
  }
  writer_.AbandonDocument();
  std::filesystem::remove(Config() + "/devices");

  writer_.BeginDocument();
  writer_.BeginPage();
  Text(0, 0, "lost");
  FailNextFileWrite(ENOSPC);
  EXPECT_THROW(writer_.EndPage(), EInOutError);
  ClearFileWriteFailure();
  writer_.AbandonDocument();
  EXPECT_EQ(writer_.Buffer(), nullptr);
}

}  // namespace
