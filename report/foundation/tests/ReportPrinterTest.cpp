// The report writer's printer over the private CUPS daemon: a job whose pages change paper
// and orientation, device modes written from setups and read back, and jobs that fail.
#include <gtest/gtest.h>

#include "platform/gui/PrintDialogs.h"
#include "platform/gui/PrinterQueues.h"
#include "platform/gui/tests/PrintTestSupport.h"
#include "report/foundation/PrinterSetup.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/ReportPrinter.h"

namespace {

// Drives TppPrinter against real CUPS queues and checks both its own state and the PDF files that
// the queues produce. Setups go in through SetPrinterSetup and come out as a device mode, as pages
// or as errors. A job runs from BeginDoc through NewPage and EndPage to EndDoc, and its output
// file is awaited before it is read. The printer list is shared between printers, so the fixture
// reads it again before each test, and tests that change queues or dialog responders put them
// back.
class ReportPrinter : public printtest::CupsTest {
 protected:
  // The base class may skip the test or fail while it prepares the daemon. Returning from it
  // doesn't stop this method, so both cases are checked before the list asks a server that may not
  // be there.
  void SetUp() override {
    printtest::CupsTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ppGetPrinterList()->Refresh();
  }
};

// Needs a document already begun. The resolution serves as the coordinates, which puts the marker
// one inch from the left and top edges at any resolution. A failed ASSERT leaves only this helper,
// and the calling test goes on.
void PrintPage(TppPrinter& printer, const String& marker) {
  printer.NewPage();
  ASSERT_TRUE(printer.PageStarted());
  printer.GetCanvas()->TextOut(printer.GetPixelsPerInch().X, printer.GetPixelsPerInch().Y, marker);
  printer.EndPage();
}

// Sizes are in points, and a tolerance of one point absorbs the rounding from millimetres and
// device pixels.
void ExpectNear(const std::pair<double, double>& size, double width, double height) {
  EXPECT_NEAR(size.first, width, 1.0);
  EXPECT_NEAR(size.second, height, 1.0);
}

TEST_F(ReportPrinter, OneJobWithPortraitLandscapeAndCustomPages) {
  TppPrinter printer;
  TppPrinterSetup setup(nullptr);
  setup.SetUnits(utMillimeters);
  setup.SetPrinterName("KovarPlain");
  setup.SetPaperName("A4");
  setup.SetDocumentName("Three pages");
  printer.SetPrinterSetup(&setup);
  printer.BeginDoc();
  EXPECT_TRUE(printer.Printing());
  PrintPage(printer, "MARKER-ONE");
  // The setup is changed between pages and handed to the printer again before NewPage, so the new
  // orientation applies to the next page within the same job.
  setup.SetOrientation(poLandscape);
  printer.SetPrinterSetup(&setup);
  PrintPage(printer, "MARKER-TWO");
  setup.SetOrientation(poPortrait);
  // Units are millimetres, so this is a page of 100 by 150 mm. Setting a size directly also
  // replaces the paper name, as the check below shows.
  setup.SetPaperWidth(100);
  setup.SetPaperHeight(150);
  EXPECT_EQ(setup.GetPaperName(), "Custom");
  printer.SetPrinterSetup(&setup);
  PrintPage(printer, "MARKER-THREE");
  EXPECT_EQ(printer.PageNumber(), 3);
  printer.EndDoc();
  EXPECT_FALSE(printer.Printing());

  const std::string file = Output("KovarPlain");
  // EndDoc hands the job over, but the daemon writes the file in its own time, so the test has to
  // wait for it.
  ASSERT_TRUE(printtest::WaitForFile(file));
  const printtest::PdfInfo info = printtest::ReadPdfInfo(file);
  // A fatal check, because the sizes below are read by index and would run past the end if pages
  // were missing.
  ASSERT_EQ(info.Pages, 3);
  EXPECT_EQ(info.Title, "Three pages");
  // A4 is 210 by 297 mm; 210 / 25.4 * 72 gives about 595 points and 297 gives about 842. The
  // landscape page has the two exchanged.
  ExpectNear(info.Sizes[0], 595, 842);
  ExpectNear(info.Sizes[1], 842, 595);
  ExpectNear(info.Sizes[2], printtest::Points(100), printtest::Points(150));
  // PageText counts pages from 1, while the Sizes list above counts from 0.
  EXPECT_NE(printtest::PageText(file, 1).find("MARKER-ONE"), std::string::npos);
  EXPECT_NE(printtest::PageText(file, 2).find("MARKER-TWO"), std::string::npos);
  EXPECT_NE(printtest::PageText(file, 3).find("MARKER-THREE"), std::string::npos);
}

TEST_F(ReportPrinter, SetupsBecomeDeviceModesAndComeBack) {
  TppPrinter printer;
  TppPrinterSetup setup(nullptr);
  setup.SetPrinterName("KovarTrays");
  setup.SetPaperName("Legal");
  setup.SetCopies(3);
  setup.SetCollation(false);
  setup.SetBinName("Tray 2");
  printer.SetPrinterSetup(&setup);
  std::optional<TDeviceMode> mode = printer.CopyDeviceMode();
  ASSERT_TRUE(mode);
  // Each bit of the mask must be set, since a mode's fields count only when dmFields marks them.
  // Comparing with the mask itself leaves other bits free to be set too.
  EXPECT_EQ(mode->dmFields & 0x1103u, 0x1103u);
  EXPECT_EQ(mode->dmCopies, 1);  // the printer device makes the copies itself
  EXPECT_EQ(mode->dmPaperSize, 5);
  EXPECT_EQ(mode->dmOrientation, DMORIENT_PORTRAIT);
  // The setup names the tray as the driver shows it; the mode carries the matching bin number.
  EXPECT_EQ(mode->dmDefaultSource, DMBIN_LOWER);
  EXPECT_TRUE(mode->dmFields & DM_DEFAULTSOURCE);

  setup.SetDriverCopies(true);
  printer.SetPrinterSetup(&setup);
  EXPECT_EQ(printer.CopyDeviceMode()->dmCopies, 3);

  // "Default" writes the driver's own default source, whatever the mode held.
  setup.SetBinName("Default");
  printer.SetPrinterSetup(&setup);
  EXPECT_EQ(printer.CopyDeviceMode()->dmDefaultSource, static_cast<SmallInt>(printer.DefaultBin()));

  // The driver's mode read back into the printer's own setup.
  TDeviceMode changed = *printer.CopyDeviceMode();
  changed.dmOrientation = DMORIENT_LANDSCAPE;
  changed.dmPaperSize = DMPAPER_LETTER;
  changed.dmDefaultSource = DMBIN_LOWER;
  // Without this flag the mode would hold a source that it doesn't declare as set. The bin was
  // last set to "Default", so "Tray 2" below can come only from this mode.
  changed.dmFields |= DM_DEFAULTSOURCE;
  printer.SetDeviceMode(changed);
  TppPrinterSetup* back = printer.GetPrinterSetup();
  EXPECT_EQ(back->PrinterName(), "KovarTrays");
  EXPECT_EQ(back->Orientation(), poLandscape);
  EXPECT_EQ(back->GetPaperName(), "Letter");
  EXPECT_EQ(back->BinName(), "Tray 2");
  // Landscape exchanges the sides of the Letter sheet, so the width is the long one: 279.4 mm,
  // held in thousandths of a millimetre.
  EXPECT_EQ(back->PageDef()->mmWidth(), 279401);  // 11 in
}

TEST_F(ReportPrinter, PrinterNamesFallBackAndTheScreenCannotPrint) {
  TppPrinter printer;
  EXPECT_EQ(printer.PrinterName(), "KovarPlain");  // "Default" turns into the real name
  printer.SetPrinterName("No Such Printer");
  EXPECT_EQ(printer.PrinterName(), "KovarPlain");
  // A resolution above the screen's 96 shows that a real printer answered and not the screen
  // fallback.
  EXPECT_GT(printer.GetPixelsPerInch().X, 96);
  EXPECT_NE(ppGetSharedPrinter(), nullptr);

  printer.SetPrinterName("Screen");
  EXPECT_EQ(printer.GetPixelsPerInch(), (TPoint{96, 96}));
  try {
    printer.BeginDoc();
    ADD_FAILURE() << "the screen began a document";
  } catch (const EPrintError& e) {
    EXPECT_EQ(e.Message(), "Screen printer does not support printing.");
  }
  EXPECT_FALSE(printer.Printing());
  printer.SetPrinterName("KovarTrays");  // not stuck in a document that never ran
  EXPECT_EQ(printer.PrinterName(), "KovarTrays");

  // No print server answers here, so the refreshed list holds no printer and there is none to
  // share.
  printtest::UseServer("127.0.0.1:1");
  ppGetPrinterList()->Refresh();
  EXPECT_EQ(ppGetSharedPrinter(), nullptr);
}

// A printer removed after the list was read: no device context can be made for it.
TEST_F(ReportPrinter, APrinterWithoutADeviceContextIsMarkedInvalidAndGivesWayToTheScreenOnlyWhenIdle) {
  const printtest::Daemon& daemon = printtest::Daemon::Instance();
  for (bool printing : {false, true}) {
    SCOPED_TRACE(printing);
    daemon.AddQueue("KovarGone");
    // The list is read while the queue still exists, so the printer accepts the name; the queue is
    // then removed without the list learning of it.
    ppGetPrinterList()->Refresh();
    TppPrinter printer;
    printer.SetPrinterName("KovarGone");
    ASSERT_EQ(printer.PrinterName(), "KovarGone");
    // The entry is fetched before the failure, because the idle printer changes its name to
    // "Screen" and would no longer lead to it.
    TppPrinterInfo* info = printer.GetPrinterInfo();
    ASSERT_NE(info, nullptr);
    daemon.RemoveQueue("KovarGone");
    if (!printing) {
      // Asking for the resolution is what needs a device context; when none can be made, the idle
      // printer falls back to the screen's 96.
      EXPECT_EQ(printer.GetPixelsPerInch(), (TPoint{96, 96}));
      EXPECT_EQ(printer.PrinterName(), "Screen");
    } else {
      // Asked to print, the printer keeps its name and says which printer failed, also
      // when asked again.
      for (int attempt = 0; attempt < 2; ++attempt) {
        try {
          printer.BeginDoc();
          ADD_FAILURE() << "a document began on a printer that is gone";
        } catch (const EPrintError& e) {
          EXPECT_NE(e.Message().find("\"KovarGone\""), String::npos) << e.Message();
        }
        EXPECT_FALSE(printer.Printing());
        EXPECT_EQ(printer.PrinterName(), "KovarGone");
      }
    }
    EXPECT_FALSE(info->Valid());
  }
  // Drops the removed queue from the shared list, which outlives this test's printers.
  ppGetPrinterList()->Refresh();
}

// Each report has a printer of its own while it lays out: made one after another, they measure
// without asking the print server again, and a printer chosen anew is asked about once.
TEST_F(ReportPrinter, PrintersMadeOneAfterAnotherAskTheServerOncePerPrinter) {
  // Each call makes a new setup and a new printer, so whatever spares a server request must
  // outlive the printer. The returned number of papers also tells the queues apart: 3 for one, 4
  // for the other.
  auto measure = [](const String& name) {
    TppPrinterSetup setup(nullptr);
    setup.SetPrinterName(name);
    TppPrinter printer;
    printer.SetPrinterSetup(&setup);
    EXPECT_EQ(printer.PrinterName(), name);
    EXPECT_GT(printer.GetCanvas()->TextWidth("Caption"), 0);
    return printer.GetCapabilities()->PaperNames.Count();
  };
  EXPECT_EQ(measure("KovarPlain"), 3);
  // Taken after the first measurement, which may have asked the server; the five that follow must
  // leave the count unchanged.
  const long asked = PrintServerRequests();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(measure("KovarPlain"), 3);
  EXPECT_EQ(PrintServerRequests(), asked);
  // Another printer: its own papers, asked for once.
  EXPECT_EQ(measure("KovarTrays"), 4);
  const long trays = PrintServerRequests();
  EXPECT_GT(trays, asked);
  EXPECT_EQ(measure("KovarTrays"), 4);
  EXPECT_EQ(PrintServerRequests(), trays);
  // The list read again asks again.
  ppGetPrinterList()->Refresh();
  EXPECT_EQ(measure("KovarPlain"), 3);
  EXPECT_GT(PrintServerRequests(), trays);
}

TEST_F(ReportPrinter, ThePrinterCanvasFontKeepsThePrintersResolution) {
  TppPrinter printer;
  const Integer resolution = printer.GetPixelsPerInch().Y;
  EXPECT_EQ(printer.GetCanvas()->Font()->PixelsPerInch(), resolution);
  printer.BeginDoc();
  printer.NewPage();
  TCanvas* canvas = printer.GetCanvas();
  // Puts the font at screen resolution on purpose. Drawing must restore the printer's and keep the
  // size in points, so the pixel height changes: 12 points are 16 pixels at 96 per inch and 50 at
  // 300.
  canvas->Font()->SetPixelsPerInch(96);
  canvas->Font()->SetSize(12);
  canvas->TextOut(10, 10, "Held");  // drawing holds the font to the printer again
  EXPECT_EQ(canvas->Font()->PixelsPerInch(), resolution);
  EXPECT_EQ(canvas->Font()->Size(), 12);
  printer.EndDoc();
}

TEST_F(ReportPrinter, AJobTheQueueRefusesFailsAndLeavesThePrinterIdle) {
  TppPrinter printer;
  printer.SetPrinterName("KovarPlain");
  printer.DocumentName = "Refused";
  printer.BeginDoc();
  PrintPage(printer, "Refused");
  // The queue starts refusing after the page is drawn, so the failure surfaces in EndDoc, where
  // the job is handed over.
  printtest::Daemon::Instance().Command("cupsreject", "KovarPlain");
  EXPECT_THROW(printer.EndDoc(), EPrintError);
  // The queue belongs to the shared daemon, so it is opened again before the checks, and the
  // second job below depends on it.
  printtest::Daemon::Instance().Command("cupsaccept", "KovarPlain");
  EXPECT_FALSE(printer.Printing());
  EXPECT_EQ(printer.PageNumber(), 0);

  // The printer serves the next job.
  printer.BeginDoc();
  PrintPage(printer, "Accepted");
  printer.EndDoc();
  ASSERT_TRUE(printtest::WaitForFile(Output("KovarPlain")));
  // A single page shows that the refused job's page was not carried over into this one.
  EXPECT_EQ(printtest::ReadPdfInfo(Output("KovarPlain")).Pages, 1);
}

TEST_F(ReportPrinter, TheFontDialogAsksOnlyWithAPrinter) {
  int asked = 0;
  bool confirm = true;
  // Stands in for the dialog and returns the responder it replaces. The lambda refers to locals of
  // this test, so the previous one must be put back before they go out of scope.
  TPrintDialogResponder previous = SetPrintDialogResponder([&](TPrintDialogRequest& request) {
    ++asked;
    EXPECT_EQ(request.Kind, TPrintDialogKind::PrinterFont);
    request.Font->SetSize(request.Font->Size() + 4);
    return confirm;
  });
  TppPrinterFontDialog dialog;
  dialog.Font()->SetSize(10);
  // Without a printer, Execute returns false and the responder is never called.
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(asked, 0);
  TppPrinter printer;
  dialog.Printer = &printer;
  EXPECT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.Font()->Size(), 14);
  confirm = false;
  EXPECT_FALSE(dialog.Execute());
  // The responder raised the size again, to 18, but declined, so the dialog keeps the 14 from the
  // confirmed round.
  EXPECT_EQ(dialog.Font()->Size(), 14);
  EXPECT_EQ(asked, 2);
  SetPrintDialogResponder(previous);
}

TEST_F(ReportPrinter, TheSettingsDialogChangesTheModeOnlyWhenConfirmed) {
  TppPrinter printer;
  printer.SetPrinterName("KovarTrays");
  const TDeviceMode before = *printer.CopyDeviceMode();
  bool confirm = false;
  TPrintDialogResponder previous = SetPrintDialogResponder([&](TPrintDialogRequest& request) {
    EXPECT_EQ(request.Kind, TPrintDialogKind::DeviceMode);
    // The mode is changed in both rounds, so the returned answer alone decides whether the printer
    // takes it over.
    request.Mode.dmOrientation = DMORIENT_LANDSCAPE;
    return confirm;
  });
  EXPECT_FALSE(printer.EditDeviceMode());
  EXPECT_EQ(*printer.CopyDeviceMode(), before);
  confirm = true;
  EXPECT_TRUE(printer.EditDeviceMode());
  EXPECT_EQ(printer.CopyDeviceMode()->dmOrientation, DMORIENT_LANDSCAPE);
  SetPrintDialogResponder(previous);
}

}  // namespace
