// The rich edit printing through the private CUPS daemon, its PDF read back with poppler: the
// text inside the margins, every line once over several pages, an empty control as one page, a
// failed job that prints nothing; the text rectangle's clamps; the page setup dialog through the
// responder; printing through a word processor that is not there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "controls/composite/DBRichEdit.h"
#include "controls/composite/RichEditPrinting.h"
#include "controls/foundation/Intl.h"
#include "controls/foundation/IntlHolders.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Form.h"
#include "platform/gui/PageSetupDialog.h"
#include "platform/gui/PrintDialogs.h"
#include "platform/gui/Printer.h"
#include "platform/gui/PrinterDeviceMode.h"
#include "platform/gui/PrinterPapers.h"
#include "platform/gui/tests/PrintTestSupport.h"
#include "platform/richedit/RichEditMessages.h"
#include "platform/runtime/SysUtils.h"

namespace {

// Fails, when armed, on being asked to draw its second page.
class TFailingPrintEdit : public TwwDBRichEdit {
  KOVAR_CLASS(TFailingPrintEdit, TwwDBRichEdit)
 public:
  explicit TFailingPrintEdit(TComponent* AOwner) : TwwDBRichEdit(AOwner) {}
  // Arms the failure. While it is false, drawn still counts but nothing is thrown.
  bool failOnPageTwo = false;
  // Counts drawing requests over the life of the control and is not reset between jobs.
  Integer drawn = 0;

 protected:
  void WndProc(TMessage& Message) override {
    // A nonzero WParam asks the control to draw, while zero only measures, so measuring passes do
    // not count. The increment stands before the failOnPageTwo test so that drawn is right even
    // when unarmed. The comparison is with exactly 2, so a later draw does not throw again.
    if (Message.Msg == EM_FORMATRANGE && Message.WParam == 1 && ++drawn == 2 && failOnPageTwo)
      throw EPrinter("The toner ran out on page 2");
    TwwDBRichEdit::WndProc(Message);
  }
};

// Fixture that swaps the global printer for a fresh one set to the KovarPlain queue on portrait
// letter paper, then puts an edit on a form. The printer in place before is kept in saved_ and
// handed back in TearDown.
class RichEditPrinting : public printtest::CupsTest {
 protected:
  void SetUp() override {
    printtest::CupsTest::SetUp();
    // A skip or fatal failure in the base SetUp only leaves that function, so it has to be looked
    // for here. Returning early leaves saved_ null, which TearDown checks.
    if (IsSkipped() || HasFatalFailure()) return;
    saved_ = SetPrinter(std::make_unique<TPrinter>());
    TDeviceMode letter = DefaultDeviceMode("KovarPlain");
    letter.dmPaperSize = DMPAPER_LETTER;
    letter.dmOrientation = DMORIENT_PORTRAIT;
    Printer()->SetPrinter("KovarPlain", "", "", &letter);
    form_ = std::make_unique<TForm>(nullptr);
    // The form owns the edit, so edit_ dangles once form_ is reset.
    edit_ = new TFailingPrintEdit(form_.get());
    edit_->SetParent(form_.get());
    edit_->SetBounds(0, 0, 400, 300);
  }
  void TearDown() override {
    // The form and its edit go first, while the test's printer is still the global one.
    form_.reset();
    // Null when SetUp returned early. Nothing was replaced then, so there is nothing to put back.
    if (saved_) SetPrinter(std::move(saved_));
  }
  // As the payroll viewer does: read-only, 2 inch margins all round.
  void ViewerMargins() {
    edit_->SetReadOnly(true);
    // Calls the four setters through member pointers. The value is in the control's current units,
    // so 2.0 means two inches only while it measures in inches.
    for (auto set : {&TwwPrintMargins::SetLeft, &TwwPrintMargins::SetTop, &TwwPrintMargins::SetRight,
                     &TwwPrintMargins::SetBottom})
      (edit_->PrintMargins()->*set)(2.0);
  }
  std::string PrintToFile(const String& caption, printtest::PdfInfo* info) {
    // Removes the output of an earlier job, which would otherwise satisfy the wait below at once
    // and be read as this job's.
    std::filesystem::remove(Output("KovarPlain"));
    edit_->Print(caption);
    const std::string file = Output("KovarPlain");
    // An ASSERT cannot be used in a function that returns a value, so a missing file is recorded
    // and the reading goes on.
    EXPECT_TRUE(printtest::WaitForFile(file));
    *info = printtest::ReadPdfInfo(file);
    return file;
  }

  std::unique_ptr<TPrinter> saved_;
  std::unique_ptr<TForm> form_;
  TFailingPrintEdit* edit_ = nullptr;
};

double BoxValue(const std::string& boxes, std::size_t word, const std::string& name) {
  // Looks for name=" from the word's tag onwards. The +2 below skips the equals sign and the
  // quote, and strtod stops at the closing quote. A missing attribute gives -1, which fails the
  // check on xMin.
  const std::size_t at = boxes.find(name + "=\"", word);
  return at == std::string::npos ? -1 : std::strtod(boxes.c_str() + at + name.size() + 2, nullptr);
}

// The "Line NNNN" numbers in the text, in order.
std::vector<int> LineMarks(const std::string& text) {
  std::vector<int> marks;
  for (std::size_t at = text.find("Line 1"); at != std::string::npos; at = text.find("Line 1", at + 1))
    marks.push_back(std::atoi(text.c_str() + at + 5));
  return marks;
}

TEST_F(RichEditPrinting, TheViewersMarginsHoldTheTextAndEveryLinePrintsOnceInOrder) {
  ViewerMargins();
  String text = "Payroll summary for the period, wrapped at the margins of the page: ";
  for (int i = 0; i < 12; ++i) text += "gross net deductions ";
  text += "\r\n";
  for (int i = 0; i < 90; ++i) text += "Line " + IntToStr(1000 + i) + " of the payroll report\r\n";
  edit_->SetText(text);
  printtest::PdfInfo info;
  const std::string file = PrintToFile("Payroll Report", &info);
  EXPECT_GE(info.Pages, 3);
  EXPECT_EQ(info.Title, "Payroll Report");
  // Fatal, because the next line indexes the first entry.
  ASSERT_FALSE(info.Sizes.empty());
  EXPECT_NEAR(info.Sizes[0].first, 612, 1) << "a letter page";

  const std::string boxes = printtest::Run("pdftotext -bbox '" + file + "' - 2>&1");
  double right = 0;
  int words = 0;
  for (std::size_t at = boxes.find("<word "); at != std::string::npos; at = boxes.find("<word ", at + 1), ++words) {
    // The PDF counts 72 points to the inch: a 2 inch margin is 144, and letter's 612 less two
    // margins leaves 324 of text. One point is allowed for rounding.
    EXPECT_GE(BoxValue(boxes, at, "xMin"), 144 - 1);
    EXPECT_LE(BoxValue(boxes, at, "xMax"), 144 + 324 + 1);
    right = std::max(right, BoxValue(boxes, at, "xMax"));
  }
  // Guards against an empty loop passing unnoticed. The text holds 48 words in the first paragraph
  // and 90 × 6 in the lines, 588 in all.
  EXPECT_GT(words, 300);
  EXPECT_GT(right, 144 + 324 - 40) << "the long paragraph wraps at the right margin, not before";

  std::vector<int> all;
  for (int page = 1; page <= info.Pages; ++page) {
    const std::vector<int> marks = LineMarks(printtest::PageText(file, page));
    all.insert(all.end(), marks.begin(), marks.end());
  }
  // A line lost or repeated at a page break changes this count. It is fatal so that the loop below
  // cannot index past the end.
  ASSERT_EQ(all.size(), 90u);
  for (int i = 0; i < 90; ++i) EXPECT_EQ(all[static_cast<std::size_t>(i)], 1000 + i);

  edit_->Clear();
  PrintToFile("Empty", &info);
  EXPECT_EQ(info.Pages, 1) << "an empty control prints one empty page";
}

TEST_F(RichEditPrinting, AFailureOnPageTwoAbortsTheJobAndReachesTheCaller) {
  String text;
  for (int i = 0; i < 150; ++i) text += "Line " + IntToStr(1000 + i) + "\r\n";
  edit_->SetText(text);
  std::filesystem::remove(Output("KovarPlain"));
  edit_->failOnPageTwo = true;
  EXPECT_THROW(edit_->Print("Broken"), EPrinter);
  // The second draw threw, and no further page was asked for after it.
  EXPECT_EQ(edit_->drawn, 2);
  EXPECT_FALSE(Printer()->Printing());
  EXPECT_FALSE(std::filesystem::exists(Output("KovarPlain")));

  // The next job completes, so the missing output above was no slow queue.
  edit_->Clear();
  edit_->failOnPageTwo = false;
  printtest::PdfInfo info;
  PrintToFile("After", &info);
  EXPECT_EQ(info.Title, "After");
  EXPECT_EQ(info.Pages, 1);
}

TEST(RichEditPrintRect, MarginsAreClampedToThePage) {
  // Sizes are in twips, 1440 to the inch, and the result is relative to the printable area. With a
  // 360 offset and 1440 margins, left is 1440 − 360 = 1080 and right is 12240 − 1440 − 360 =
  // 10440. With margins of 10000 the right edge would be 2240, left of the left edge, so it is
  // raised to 10000 and the width is zero.
  const struct {
    const char* what;
    Integer width, height, offsetX, offsetY, left, top, right, bottom;
    TRect expected;
  } cases[] = {
      {"letter, 2 in sides", 12240, 15840, 0, 0, 2880, 2880, 2880, 2880, Rect(2880, 2880, 9360, 12960)},
      {"printable area offset", 12240, 15840, 360, 360, 1440, 1440, 1440, 1440, Rect(1080, 1080, 10440, 14040)},
      {"margins past the page", 12240, 15840, 0, 0, 10000, 10000, 10000, 10000, Rect(10000, 10000, 10000, 10000)},
      {"left margin past the page", 12240, 15840, 0, 0, 20000, 0, 0, 0, Rect(12240, 0, 12240, 15840)},
      {"margins inside the offset", 12240, 15840, 360, 360, 0, 0, 0, 0, Rect(0, 0, 11520, 15120)},
  };
  for (const auto& c : cases) {
    const TRect r =
        RichEditPrintRectTwips(c.width, c.height, c.offsetX, c.offsetY, c.left, c.top, c.right, c.bottom);
    EXPECT_EQ(r, c.expected) << c.what;
    EXPECT_GE(r.Right - r.Left, 0) << c.what;
    EXPECT_GE(r.Bottom - r.Top, 0) << c.what;
  }
}

TEST_F(RichEditPrinting, ThePrintRectOfTheQueuesLetterPage) {
  ViewerMargins();
  TRect r = edit_->GetPrintRect();
  // Two inches are 2880 twips, and 12240 − 2 × 2880 leaves the 6480 checked next.
  EXPECT_EQ(r.Left, 2880);
  EXPECT_EQ(r.Right - r.Left, 6480) << "4.5 inches";
  edit_->SetMeasurementUnits(muCentimeters);
  edit_->PrintMargins()->SetLeft(2.5);
  edit_->PrintMargins()->SetRight(2.5);
  r = edit_->GetPrintRect();
  // 2.5 / 2.54 × 1440 = 1417.3, which becomes 1417.
  EXPECT_EQ(r.Left, 1417);
  EXPECT_EQ(12240 - r.Right, 1417);
  // 30 cm is about 17008 twips, more than the 12240 of the page, so both edges meet and the width
  // is zero.
  edit_->PrintMargins()->SetLeft(30);
  edit_->PrintMargins()->SetRight(30);
  r = edit_->GetPrintRect();
  EXPECT_EQ(r.Right - r.Left, 0) << "margins larger than the page";
}

TEST_F(RichEditPrinting, PageSetupThroughTheResponder) {
  edit_->SetMeasurementUnits(muCentimeters);
  edit_->PrintMargins()->SetLeft(2.5);
  TwwPageSetupDialog dialog(nullptr);
  dialog.SetRichEdit(edit_);
  std::vector<TModalRequest> seen;
  // The responder answers modal requests in place of a user for as long as the scope lives.
  TModalResponderScope scope([&](TModalRequest& r) {
    seen.push_back(r);
    auto* page = static_cast<TPageSetupDialog*>(r.Subject);
    // The dialog works in hundredths of a millimetre here, so 3000 is 30 mm and comes back as 3.0
    // cm.
    page->SetMarginLeft(3000);
    r.Print->Mode.dmOrientation = DMORIENT_LANDSCAPE;
    r.Print->Mode.dmPaperSize = DMPAPER_A4;
    r.Result = mrOk;
  });
  ASSERT_TRUE(dialog.Execute());
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Kind, mkPageSetup);
  EXPECT_DOUBLE_EQ(edit_->PrintMargins()->Left(), 3.0);
  // The orientation is read from the printer, whereas margins and paper size are read from the
  // control.
  EXPECT_EQ(Printer()->Orientation(), poLandscape);
  EXPECT_EQ(edit_->PaperSize(), DMPAPER_LETTER) << "window-width mode: the paper stays";
}

TEST_F(RichEditPrinting, ThePageSetupDialogShowsTheMarginsInTheControlsUnits) {
  struct Shown {
    Integer left = 0;
    TPageMeasureUnits units = pmDefault;
    bool paperDisabled = false;
  } shown;
  TModalResponderScope scope([&](TModalRequest& r) {
    auto* page = static_cast<TPageSetupDialog*>(r.Subject);
    shown = {page->MarginLeft(), page->Units(), page->Options().Contains(psoDisablePaper)};
    // A4 is chosen on both runs, but the control takes it only in printer-width mode.
    r.Print->Mode.dmPaperSize = DMPAPER_A4;
    r.Result = mrOk;
  });
  TwwPageSetupDialog dialog(nullptr);
  dialog.SetRichEdit(edit_);
  edit_->SetMeasurementUnits(muCentimeters);
  edit_->PrintMargins()->SetLeft(2.5);
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(shown.left, 2500) << "hundredths of a millimetre";
  EXPECT_EQ(shown.units, pmMillimeters);
  EXPECT_TRUE(shown.paperDisabled) << "window-width mode";

  edit_->SetMeasurementUnits(muInches);
  edit_->PrintMargins()->SetLeft(1.25);
  edit_->SetEditWidth(rewPrinterSize);
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(shown.left, 1250) << "thousandths of an inch";
  EXPECT_EQ(shown.units, pmInches);
  EXPECT_FALSE(shown.paperDisabled);
  EXPECT_EQ(edit_->PaperSize(), DMPAPER_A4) << "printer-width mode takes the paper chosen";
}

TEST_F(RichEditPrinting, PrintingThroughAWordProcessorSaysItIsNotThere) {
  std::vector<TModalRequest> seen;
  TModalResponderScope scope([&](TModalRequest& r) {
    seen.push_back(r);
    r.Result = mrOk;
  });
  // The call returns false even though the message was answered with OK.
  EXPECT_FALSE(edit_->PrintWithWord("Payroll.doc"));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Kind, mkMessage);
  EXPECT_EQ(seen[0].Text, GlobalIntl->UserMessages()->RichEditMSWordNotFound);
  EXPECT_EQ(seen[0].DialogType, static_cast<Integer>(mtInformation));
}

}  // namespace
