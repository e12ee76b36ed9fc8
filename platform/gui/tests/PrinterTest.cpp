// The shared printer object over the private daemon's queues.
#include "platform/gui/Printer.h"
#include "platform/gui/PrintSpool.h"
#include "platform/gui/tests/PrintTestSupport.h"

using namespace printtest;

// The fixture has already removed the output files of KovarPlain and KovarTrays, so a PDF found
// after EndDoc comes from this test's own job.
TEST_F(CupsTest, PrinterSelectsPrintsAndAborts) {
  TPrinter printer;
  // KovarManual, KovarPlain, KovarTrays.
  ASSERT_EQ(printer.Printers()->Count(), 3);
  EXPECT_EQ(printer.PrinterIndex(), 1);  // the default, KovarPlain
  printer.SetPrinterIndex(2);
  String device, driver, port;
  TDeviceMode mode;
  printer.GetPrinter(device, driver, port, mode);
  EXPECT_EQ(device, "KovarTrays");
  EXPECT_EQ(mode.dmPaperSize, 9);
  // A4 at 600 dpi: 210 / 25.4 * 600 = 4960.6, rounded to 4961, and 297 / 25.4 * 600 = 7015.7,
  // rounded to 7016; landscape swaps the two.
  EXPECT_EQ(printer.PageWidth(), 4961);
  EXPECT_EQ(printer.PageHeight(), 7016);
  printer.SetOrientation(poLandscape);
  EXPECT_EQ(printer.Orientation(), poLandscape);
  EXPECT_EQ(printer.PageWidth(), 7016);
  // Three queues give indexes 0 to 2, so 3 is the first one out of range.
  EXPECT_THROW(printer.SetPrinterIndex(3), EPrinter);
  EXPECT_THROW(printer.NewPage(), EPrinter);
  EXPECT_GT(printer.Fonts()->Count(), 0);

  printer.SetTitle("Two pages");
  printer.BeginDoc();
  EXPECT_TRUE(printer.Printing());
  EXPECT_THROW(printer.SetPrinterIndex(0), EPrinter);
  printer.Canvas()->TextOut(300, 300, "Landscape one");
  printer.NewPage();
  EXPECT_EQ(printer.PageNumber(), 2);
  printer.Canvas()->TextOut(300, 300, "Landscape two");
  printer.EndDoc();
  EXPECT_FALSE(printer.Printing());
  // The daemon writes the file in its own process, so it is polled for, up to ten seconds, before
  // pdfinfo reads it.
  ASSERT_TRUE(WaitForFile(Output("KovarTrays")));
  const PdfInfo info = ReadPdfInfo(Output("KovarTrays"));
  EXPECT_EQ(info.Pages, 2);
  EXPECT_EQ(info.Title, "Two pages");
  ASSERT_EQ(info.Sizes.size(), 2u);
  // The second page keeps the landscape setting: its width is A4's long edge, 297 / 25.4 * 72 =
  // 841.9 points.
  EXPECT_NEAR(info.Sizes[1].first, Points(297), 1.0);
  EXPECT_NE(PageText(Output("KovarTrays"), 2).find("Landscape two"), std::string::npos);

  // The finished job's file has to go first, or the check for no output after Abort would find it.
  std::filesystem::remove(Output("KovarTrays"));
  printer.BeginDoc();
  printer.Canvas()->TextOut(300, 300, "Aborted");
  printer.Abort();
  EXPECT_TRUE(printer.Aborted());
  EXPECT_FALSE(printer.Printing());
  // A file that must not appear cannot be awaited, so the daemon gets a fixed time in which a job
  // would show.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(std::filesystem::exists(Output("KovarTrays")));

  // A device mode the printer cannot print is refused and the selection kept.
  TDeviceMode a3 = mode;
  // KovarTrays offers the paper codes 9, 1, 5 and 256, so 8 is refused.
  a3.dmPaperSize = 8;
  EXPECT_THROW(printer.SetPrinter("KovarTrays", "", "", &a3), EPrinter);
  EXPECT_THROW(printer.SetPrinter("Vanished", "", "", nullptr), EPrinter);
}

TEST(PrinterNoServerTest, NoPrintersAndNoCrash) {
  EnsureGuiApplication();
  // This changes the server for the whole process; a later CupsTest points it back in SetUp.
  UseServer("127.0.0.1:1");
  TPrinter printer;
  EXPECT_EQ(printer.Printers()->Count(), 0);
  EXPECT_THROW(printer.PrinterIndex(), EPrinter);
  EXPECT_THROW(printer.BeginDoc(), EPrinter);
  EXPECT_FALSE(printer.Printing());
  EXPECT_NE(Printer(), nullptr);
  EXPECT_EQ(Printer(), Printer());
}
