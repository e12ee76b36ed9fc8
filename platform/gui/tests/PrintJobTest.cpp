// Print jobs through the private CUPS daemon, read back with poppler: pages with their own
// sizes and turns, aborted jobs, stopped queues, jobs on a worker thread, ports as files.
#include <filesystem>
#include <thread>

#include "platform/gui/DeviceCaps.h"
#include "platform/gui/PrintSpool.h"
#include "platform/gui/PrinterCanvas.h"
#include "platform/gui/PrinterPapers.h"
#include "platform/gui/tests/PrintTestSupport.h"

using namespace printtest;

namespace {

// Starts from the printer's own defaults and replaces only paper and orientation. A custom size
// also needs its width, length and field flags, which the caller adds.
TDeviceMode ModeOf(const String& printer, SmallInt paper, bool landscape = false) {
  TDeviceMode mode = DefaultDeviceMode(printer);
  mode.dmPaperSize = paper;
  mode.dmOrientation = landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  return mode;
}

// The text starts one inch from the left and the top at any resolution, since LOGPIXELSX and
// LOGPIXELSY are the dots in one inch. Call it only between StartDoc and EndDoc, with no page
// open.
void PrintPage(TPrinterCanvas& dc, const String& text) {
  dc.StartPage();
  dc.Font()->SetName("Arial");
  dc.Font()->SetSize(24);
  dc.TextOut(dc.DeviceCaps(LOGPIXELSX), dc.DeviceCaps(LOGPIXELSY), text);
  dc.EndPage();
}

void ExpectSize(const std::pair<double, double>& size, double widthMm, double heightMm) {
  EXPECT_NEAR(size.first, Points(widthMm), 1.0);
  EXPECT_NEAR(size.second, Points(heightMm), 1.0);
}

}  // namespace

TEST_F(CupsTest, ThreePagesWithLandscapeAndCustomSizeComeOutAsDrawn) {
  TPrinterCanvas dc("KovarTrays", "", ModeOf("KovarTrays", DMPAPER_A4));
  EXPECT_EQ(dc.DeviceCaps(LOGPIXELSX), 600);
  EXPECT_EQ(dc.DeviceCaps(PHYSICALWIDTH), 4961);  // 210 mm at 600 dpi
  // The printable width equals the physical width and the offset is 0, so drawing coordinates
  // start at the paper's edge.
  EXPECT_EQ(dc.DeviceCaps(HORZRES), 4961);
  EXPECT_EQ(dc.DeviceCaps(PHYSICALOFFSETX), 0);
  ASSERT_GT(dc.StartDoc({"Three pages", ""}), 0);
  PrintPage(dc, "First page portrait");

  // The mode is changed between two pages, after EndPage and before the next StartPage; the page
  // already drawn keeps its size.
  ResetDC(&dc, ModeOf("KovarTrays", DMPAPER_LETTER, true));
  dc.StartPage();
  EXPECT_EQ(dc.DeviceCaps(PHYSICALWIDTH), 6600);  // 11 in across at 600 dpi
  EXPECT_EQ(dc.DeviceCaps(PHYSICALHEIGHT), 5100);
  dc.TextOut(600, 600, "Second page landscape");
  dc.EndPage();

  TDeviceMode custom = ModeOf("KovarTrays", static_cast<SmallInt>(DMPAPER_USER));
  // The flags tell which fields count. Width and length are in tenths of a millimetre, so 1000 by
  // 1500 is the 100 by 150 mm checked at the end.
  custom.dmFields |= DM_PAPERWIDTH | DM_PAPERLENGTH;
  custom.dmPaperWidth = 1000;
  custom.dmPaperLength = 1500;
  ResetDC(&dc, custom);
  PrintPage(dc, "Third page custom");
  dc.EndDoc();
  // The job number is read only after EndDoc, which is the step that sends the document.
  ASSERT_GT(dc.JobId(), 0);
  ASSERT_TRUE(WaitForPrintJob("KovarTrays", dc.JobId(), 10000));

  const std::string file = Output("KovarTrays");
  ASSERT_TRUE(WaitForFile(file));
  const PdfInfo info = ReadPdfInfo(file);
  ASSERT_EQ(info.Pages, 3);
  // Fatal on a mismatch, because the sizes are indexed below.
  ASSERT_EQ(info.Sizes.size(), 3u);
  ExpectSize(info.Sizes[0], 210, 297);
  // Letter turned on its side: 11 by 8.5 inches.
  ExpectSize(info.Sizes[1], 279.4, 215.9);
  ExpectSize(info.Sizes[2], 100, 150);
  EXPECT_EQ(info.Title, "Three pages");
  EXPECT_NE(PageText(file, 1).find("First page portrait"), std::string::npos);
  EXPECT_NE(PageText(file, 2).find("Second page landscape"), std::string::npos);
  EXPECT_NE(PageText(file, 3).find("Third page custom"), std::string::npos);
  EXPECT_EQ(PageText(file, 1).find("Second"), std::string::npos);
}

// A font's size stays in points on the printer canvas: at the printer's resolution, at a new
// one after ResetDC, and again before drawing whatever was done to the font since.
TEST_F(CupsTest, AFontSizeIsInPointsOnThePrinterCanvas) {
  TPrinterCanvas dc("KovarTrays", "", ModeOf("KovarTrays", DMPAPER_A4));
  ASSERT_EQ(dc.DeviceCaps(LOGPIXELSY), 600);
  dc.Font()->SetSize(9);
  // 9 points at 600 dots per inch are 9 x 600 / 72 = 75 dots; the minus sign marks a character
  // height, as in Windows fonts.
  EXPECT_EQ(dc.Font()->Height(), -75);

  TDeviceMode coarse = ModeOf("KovarTrays", DMPAPER_A4);
  coarse.dmFields |= DM_PRINTQUALITY | DM_YRESOLUTION;
  coarse.dmPrintQuality = 300;
  coarse.dmYResolution = 300;
  ResetDC(&dc, coarse);
  ASSERT_EQ(dc.DeviceCaps(LOGPIXELSY), 300);
  EXPECT_EQ(dc.Font()->Size(), 9);
  // The size in points is what stays: 9 x 300 / 72 = 37.5, rounded to 38.
  EXPECT_EQ(dc.Font()->Height(), -38);

  // Gives the font a screen resolution on purpose. TextOut must bring it back to 300 before
  // drawing, where 12 points are 12 x 300 / 72 = 50 dots.
  dc.Font()->SetPixelsPerInch(96);
  dc.Font()->SetSize(12);
  dc.TextOut(0, 0, "Held");
  EXPECT_EQ(dc.Font()->PixelsPerInch(), 300);
  EXPECT_EQ(dc.Font()->Height(), -50);
}

TEST_F(CupsTest, AbortedJobLeavesNoOutput) {
  TPrinterCanvas dc("KovarPlain", "", DefaultDeviceMode("KovarPlain"));
  dc.StartDoc({"Aborted", ""});
  PrintPage(dc, "Never printed");
  dc.AbortDoc();
  EXPECT_FALSE(dc.Printing());
  // No job number is left after the abort, so there is nothing to wait for.
  EXPECT_EQ(dc.JobId(), 0);

  // A cancel request from another thread stops the document at its next step.
  dc.StartDoc({"Cancelled", ""});
  PrintPage(dc, "Never printed either");
  // Joined at once, so the request is certain to be in place before EndDoc runs.
  std::thread([&dc] { dc.Cancel(); }).join();
  EXPECT_THROW(dc.EndDoc(), EAbort);
  // The canvas is out of the cancelled document and can start another, as the next step does.
  EXPECT_FALSE(dc.Printing());

  // A document that was sent completes, so the empty output above is not a slow queue.
  dc.StartDoc({"Printed", ""});
  PrintPage(dc, "Printed");
  dc.EndDoc();
  ASSERT_TRUE(WaitForPrintJob("KovarPlain", dc.JobId(), 10000));
  ASSERT_TRUE(WaitForFile(Output("KovarPlain")));
  const PdfInfo info = ReadPdfInfo(Output("KovarPlain"));
  EXPECT_EQ(info.Pages, 1);
  // The title shows that the file belongs to the third document, not to one of the two that were
  // dropped.
  EXPECT_EQ(info.Title, "Printed");
}

TEST_F(CupsTest, StoppedOrRejectingQueueReportsTheJobAsFailed) {
  // Runs the action and expects an EPrinter whose message names the queue. Other exceptions pass
  // through and fail the test.
  const auto expectFailure = [](const std::function<void()>& action) {
    try {
      action();
      ADD_FAILURE() << "the job was reported as done";
    } catch (const EPrinter& e) {
      EXPECT_NE(e.Message().find("KovarPlain"), String::npos) << e.Message();
    }
  };
  struct Case {
    const char* Stop;
    const char* Restart;
  };
  // cupsdisable stops a queue from printing, while cupsreject makes it turn new jobs away; each
  // comes with the command that undoes it.
  for (const Case& c : {Case{"cupsdisable", "cupsenable"}, Case{"cupsreject", "cupsaccept"}}) {
    SCOPED_TRACE(c.Stop);
    // Stopped before the document: refused at its start.
    Daemon::Instance().Command(c.Stop, "KovarPlain");
    // The canvas can be made on a stopped queue; the refusal comes from StartDoc.
    TPrinterCanvas early("KovarPlain", "", DefaultDeviceMode("KovarPlain"));
    expectFailure([&] { early.StartDoc({"Refused", ""}); });
    EXPECT_FALSE(early.Printing());
    Daemon::Instance().Command(c.Restart, "KovarPlain");

    // Stopped while the pages were drawn: refused when the document is sent.
    TPrinterCanvas late("KovarPlain", "", DefaultDeviceMode("KovarPlain"));
    // The queue is running again here, so StartDoc succeeds and only EndDoc can meet the stopped
    // queue.
    late.StartDoc({"Refused late", ""});
    PrintPage(late, "Refused");
    Daemon::Instance().Command(c.Stop, "KovarPlain");
    expectFailure([&] { late.EndDoc(); });
    EXPECT_FALSE(late.Printing());
    Daemon::Instance().Command(c.Restart, "KovarPlain");
  }
  // Checked with the queue running again: none of the four refused documents has left an output
  // file.
  EXPECT_FALSE(std::filesystem::exists(Output("KovarPlain")));
}

TEST_F(CupsTest, JobRunsOnAWorkerThread) {
  Integer jobId = 0;
  // An exception that leaves a thread's function ends the whole program, so its text is carried
  // out and checked on the main thread.
  std::string error;
  std::thread worker([&] {
    try {
      TPrinterCanvas dc("KovarPlain", "", DefaultDeviceMode("KovarPlain"));
      dc.StartDoc({"Worker", ""});
      PrintPage(dc, "Printed by a worker");
      PrintPage(dc, "Second worker page");
      dc.EndDoc();
      jobId = dc.JobId();
    } catch (const std::exception& e) {
      error = e.what();
    }
  });
  // The worker writes jobId and error without a lock; they may be read only after this join.
  worker.join();
  ASSERT_EQ(error, "");
  ASSERT_TRUE(WaitForPrintJob("KovarPlain", jobId, 10000));
  ASSERT_TRUE(WaitForFile(Output("KovarPlain")));
  EXPECT_EQ(ReadPdfInfo(Output("KovarPlain")).Pages, 2);
  EXPECT_NE(PageText(Output("KovarPlain"), 2).find("Second worker page"), std::string::npos);
}

// Output files and ports that are files need no server at all.
TEST(PrintFileTest, OutputFileAndDevicePortReceiveTheDocument) {
  EnsureGuiApplication();
  UseServer("127.0.0.1:1");
  // The process id in the name keeps test runs that overlap out of each other's files.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("kovar-print-file-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  // Port files are kept below this folder, as the path checked for LPT1 shows, so the test leaves
  // the user's own configuration alone.
  setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  TDeviceMode mode;
  // Built by hand, with no printer to take defaults from; the flags mark the two fields that
  // count.
  mode.dmFields = DM_PAPERSIZE | DM_ORIENTATION;
  mode.dmPaperSize = DMPAPER_A5;

  TPrinterCanvas toFile("", "", mode);
  const std::string out = (folder / "out.pdf").string();
  toFile.StartDoc({"To a file", out});
  PrintPage(toFile, "Written to a file");
  toFile.EndDoc();
  EXPECT_EQ(toFile.OutputFile(), out);
  // Read without waiting: the file is complete when EndDoc returns.
  PdfInfo info = ReadPdfInfo(out);
  ASSERT_EQ(info.Pages, 1);
  ExpectSize(info.Sizes[0], 148, 210);

  // An aborted document leaves no output file behind.
  const std::string aborted = (folder / "aborted.pdf").string();
  toFile.StartDoc({"Aborted", aborted});
  PrintPage(toFile, "Gone");
  toFile.AbortDoc();
  EXPECT_FALSE(std::filesystem::exists(aborted));

  TPrinterCanvas toPort("", "lpt1:", mode);
  toPort.StartDoc({"To a port", ""});
  PrintPage(toPort, "Sent to the port");
  toPort.EndDoc();
  // The port name lpt1: becomes LPT1.prn, in upper case and without its colon.
  const std::string port = (folder / "kovar" / "devices" / "LPT1.prn").string();
  EXPECT_EQ(toPort.OutputFile(), port);
  EXPECT_NE(PageText(port, 1).find("Sent to the port"), std::string::npos);
  // Taken before the second document, so the comparison below shows growth and not just a file
  // that exists.
  const auto firstSize = std::filesystem::file_size(port);
  toPort.StartDoc({"Again", ""});
  PrintPage(toPort, "Again");
  toPort.EndDoc();
  EXPECT_GT(std::filesystem::file_size(port), firstSize);  // a port keeps what it was sent

  EXPECT_THROW(TPrinterCanvas("Vanished", "", mode), EPrinter);
  TPrinterCanvas noPrinter("", "", mode);
  // An empty printer name is accepted by the constructor, unlike an unknown one; with no port and
  // no output file either, StartDoc has nowhere to send the document and throws.
  EXPECT_THROW(noPrinter.StartDoc({"Nowhere", ""}), EPrinter);
  std::filesystem::remove_all(folder);
  // Cleared so that later tests in this process do not look in the folder just removed.
  unsetenv("XDG_CONFIG_HOME");
}
