// The print dialogs answered through the responder, as a user would answer them.
#include "platform/gui/PrintDialogs.h"
#include "platform/gui/Printer.h"
#include "platform/gui/tests/PrintTestSupport.h"

using namespace printtest;

namespace {

// Puts a fresh process-wide printer and a responder in place for one test.
class DialogScope {
 public:
  // Both setters hand back what was in place before, and the members hold it for the length of the
  // test.
  explicit DialogScope(TPrintDialogResponder responder)
      : printer_(SetPrinter(std::make_unique<TPrinter>())), responder_(SetPrintDialogResponder(std::move(responder))) {}
  // Puts the earlier responder and printer back, in the reverse order of their replacement, even
  // when an assertion ends the test early.
  ~DialogScope() {
    SetPrintDialogResponder(std::move(responder_));
    SetPrinter(std::move(printer_));
  }

 private:
  std::unique_ptr<TPrinter> printer_;
  TPrintDialogResponder responder_;
};

}  // namespace

TEST_F(CupsTest, EditDeviceModeKeepsTheModeUnlessConfirmedAndValid) {
  TDeviceMode mode = DefaultDeviceMode("KovarTrays");
  const TDeviceMode original = mode;
  // The responder captures this and confirm by reference, so the test changes the answers between
  // calls without installing a new responder.
  SmallInt answerPaper = DMPAPER_LEGAL;
  bool confirm = true;
  DialogScope scope([&](TPrintDialogRequest& request) {
    EXPECT_EQ(request.Kind, TPrintDialogKind::DeviceMode);
    EXPECT_EQ(request.PrinterName, "KovarTrays");
    request.Mode.dmPaperSize = answerPaper;
    request.Mode.dmDefaultSource = DMBIN_LOWER;
    return confirm;
  });
  confirm = false;
  // The responder has already written to the request when it says no; the unchanged mode shows
  // that those edits do not reach the caller.
  EXPECT_FALSE(EditDeviceMode("KovarTrays", mode));
  EXPECT_EQ(mode, original);
  answerPaper = DMPAPER_A3;  // a paper the printer lacks
  confirm = true;
  // Confirmed but not valid for this printer: the call throws, and the caller's mode must again be
  // left whole.
  EXPECT_THROW(EditDeviceMode("KovarTrays", mode), EPrinter);
  EXPECT_EQ(mode, original);
  answerPaper = DMPAPER_LEGAL;
  EXPECT_TRUE(EditDeviceMode("KovarTrays", mode));
  EXPECT_EQ(mode.dmPaperSize, DMPAPER_LEGAL);
  EXPECT_EQ(mode.dmDefaultSource, DMBIN_LOWER);
  // The responder expects only KovarTrays, so the unknown printer has to be refused before any
  // dialog is asked.
  EXPECT_THROW(EditDeviceMode("Vanished", mode), EPrinter);
}

TEST_F(CupsTest, SetupAndPrintDialogsChangeThePrinter) {
  // One responder serves all three dialogs. The font request is answered first and returns early,
  // leaving the printer fields alone.
  DialogScope scope([](TPrintDialogRequest& request) {
    if (request.Kind == TPrintDialogKind::PrinterFont) {
      request.Font->SetName("Courier New");
      return true;
    }
    request.PrinterName = "KovarTrays";
    request.Mode = DefaultDeviceMode("KovarTrays");
    request.Mode.dmOrientation = DMORIENT_LANDSCAPE;
    // Null for the setup dialog, which has no copies or page range to fill in.
    if (request.Print) {
      request.Print->Copies = 3;
      request.Print->PrintRange = prPageNums;
      request.Print->FromPage = 2;
    }
    return true;
  });
  // The fresh printer starts on KovarPlain, so finding KovarTrays afterwards is the dialog's
  // doing.
  EXPECT_EQ(Printer()->Printers()->Strings(Printer()->PrinterIndex()), "KovarPlain");
  TPrinterSetupDialog setup;
  ASSERT_TRUE(setup.Execute());
  EXPECT_EQ(Printer()->Printers()->Strings(Printer()->PrinterIndex()), "KovarTrays");
  EXPECT_EQ(Printer()->Orientation(), poLandscape);

  TPrintDialog print;
  ASSERT_TRUE(print.Execute());
  EXPECT_EQ(print.Copies, 3);
  EXPECT_EQ(print.PrintRange, prPageNums);
  // The copies reach the printer as well as the dialog's own field.
  EXPECT_EQ(Printer()->Copies(), 3);

  TPrinterFontDialog font;
  font.Font()->SetName("Arial");
  ASSERT_TRUE(font.Execute());
  EXPECT_EQ(font.Font()->Name(), "Courier New");
}

TEST(PrintDialogsTest, WithoutResponderOrWidgetsTheAnswerIsCancel) {
  EnsureGuiApplication();  // a GUI application without widgets: no dialog can be shown
  TPrinterFontDialog font;
  font.Font()->SetName("Arial");
  // No DialogScope is in place here; Execute returns false and the font keeps its name.
  EXPECT_FALSE(font.Execute());
  EXPECT_EQ(font.Font()->Name(), "Arial");
}
