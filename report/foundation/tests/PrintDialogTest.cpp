// The print dialog offscreen: page texts, the OK checks and their messages, the print-to-file
// panel and its device types, the collation pictures; and real jobs through the dialog to
// the private CUPS queue and to an archive read back.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <filesystem>
#include <memory>

#include "platform/gui/Application.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Button.h"
#include "platform/gui/Colors.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Label.h"
#include "platform/gui/Panel.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/gui/tests/PrintTestSupport.h"
#include "platform/runtime/StringList.h"
#include "report/foundation/ArchiveReader.h"
#include "report/foundation/CancelDialog.h"
#include "report/foundation/ResourceManager.h"
#include "report/foundation/PrintDialog.h"
#include "report/foundation/PrintFlow.h"
#include "report/foundation/tests/DevicePageSupport.h"
#include "report/foundation/tests/PrinterServerScope.h"
#include "report/foundation/tests/ReportFixture.h"

namespace {

// Copies the strings out in order so that a whole list can be compared at once and a failure
// prints both sides.
std::vector<String> Listed(TStrings& list) {
  std::vector<String> pages;
  for (int i = 0; i < list.Count(); ++i) pages.push_back(list[i]);
  return pages;
}

TEST(PrintDialogPages, PageTextsBecomeAscendingPageLists) {
  // A range is filled in when it runs upwards, so 2-4 gives 2, 3 and 4. Running downwards it gives
  // just its two ends in ascending order: 12-5 becomes 5 and 12. An open end such as "3-" counts
  // as the single page, and a repeated page is listed once. Text without digits still parses, with
  // an empty list, so a caller has to check for emptiness itself.
  const struct {
    const char* text;
    std::vector<String> pages;
  } cases[] = {
      {"1,3,5-12", {"1", "3", "5", "6", "7", "8", "9", "10", "11", "12"}},
      {"2-4, 9", {"2", "3", "4", "9"}},
      {"4-2", {"2", "4"}},
      {"12-5", {"5", "12"}},
      {"-5", {"5"}},
      {"3-", {"3"}},
      {"1-3-5", {"1", "2", "3", "5"}},
      {"7 7", {"7"}},
      {"none", {}},
      {"99999-100000", {"99999", "100000"}},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh list, so no result depends on what an earlier text left behind.
    TStringList list;
    EXPECT_TRUE(ppParsePageText(c.text, list)) << c.text;
    EXPECT_EQ(Listed(list), c.pages) << c.text;
  }
  // Beyond the bound the text is refused rather than clipped.
  for (const char* text : {"1-2000000000", "100001", "5,99999999999999"}) {
    TStringList list;
    EXPECT_FALSE(ppParsePageText(text, list)) << text;
    // A refusal must leave nothing half parsed: in the last text the 5 is valid by itself, yet it
    // may not remain in the list.
    EXPECT_EQ(list.Count(), 0) << text;
  }
}

// The two pictures: the page rectangles pixel for pixel, digits inside their pages.
QRgb Rgb(TColor color) {
  // ColorToRGB turns a system colour such as clBtnFace into real channels. A TColor keeps red in
  // its low byte while QRgb keeps it in bits 16 to 23, so 0x0000FF becomes 0xFF0000. The final
  // mask drops alpha, as is done for the image pixels it is compared with.
  const TColor c = ColorToRGB(color);
  return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF) & 0xFFFFFF;
}

TEST(PrintDialogPictures, CollatedAndUncollatedPages) {
  EnsureGuiApplication();
  // Both corners are inclusive, so a page from x 18 to 38 covers 21 columns.
  struct Rect4 {
    int x1, y1, x2, y2;
  };
  // The ASSERTs inside leave just this lambda, so a wrong size in the first picture does not keep
  // the second from being checked.
  auto check = [](TBitmap& bitmap, const std::vector<Rect4>& pages, const char* name) {
    ASSERT_EQ(bitmap.Width(), 102);
    ASSERT_EQ(bitmap.Height(), 53);
    const QImage image = bitmap.Image();
    // Expected colours drawn in the same order: face, then each page filled and framed.
    std::vector<std::vector<int>> expected(53, std::vector<int>(102, 0));  // 0 face, 1 window, 2 frame
    // A later page overwrites an earlier one where they overlap, so the order of the list is part
    // of the expectation: the last page lies on top.
    for (const Rect4& r : pages)
      for (int y = r.y1; y <= r.y2; ++y)
        for (int x = r.x1; x <= r.x2; ++x)
          expected[y][x] = (x == r.x1 || x == r.x2 || y == r.y1 || y == r.y2) ? 2 : 1;
    // Differences are counted and checked once after the loops, so a shifted picture gives one
    // failure with a number instead of one for each pixel.
    int frameMismatches = 0, faceMismatches = 0, ink = 0;
    for (int y = 0; y < 53; ++y)
      for (int x = 0; x < 102; ++x) {
        const QRgb pixel = image.pixel(x, y) & 0xFFFFFF;
        // Frames are expected in pure black, which is 0 once alpha is masked away.
        if (expected[y][x] == 2 && pixel != 0) ++frameMismatches;
        if (expected[y][x] == 0 && pixel != Rgb(clBtnFace)) ++faceMismatches;
        if (expected[y][x] == 1 && pixel != Rgb(clWindow)) ++ink;  // digit ink lies inside a page
      }
    EXPECT_EQ(frameMismatches, 0) << name;
    EXPECT_EQ(faceMismatches, 0) << name;
    // The shape of the digits is left open, since it depends on the font. It is enough that more
    // than six pixels inside the pages differ from the window colour.
    EXPECT_GT(ink, 6) << name;
  };
  std::vector<Rect4> collated;
  // Each stack steps 7 left and 13 down per page. The first stack starts at (18,0)-(38,25) and its
  // third page is (4,26)-(24,51), which still fits the height of 53.
  for (int stack : {18, 75})
    for (int i = 0; i < 3; ++i) collated.push_back({stack - 7 * i, 13 * i, stack + 20 - 7 * i, 13 * i + 25});
  std::vector<Rect4> uncollated;
  // Three pairs stand 36 apart, and the second page of each pair covers the lower left of the
  // first. For k = 2 they are (80,7)-(100,32) and (73,20)-(93,45), inside the width of 102.
  for (int k = 0; k < 3; ++k) {
    uncollated.push_back({36 * k + 8, 7, 36 * k + 28, 32});
    uncollated.push_back({36 * k + 1, 20, 36 * k + 21, 45});
  }
  check(*ppMakeCollationBitmap(), collated, "collated");
  check(*ppMakeNonCollationBitmap(), uncollated, "uncollated");
}

// A dialog filled as the producer fills it, shown modally; the responder plays the user.
class PrintDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureGuiApplication(); }

  // The dialog gets a pointer to the fixture's printer, which outlives it because each test holds
  // its dialog as a local. Tests that expect another device type compare against the "Printer" set
  // here.
  std::unique_ptr<TppPrintDialog> NewDialog() {
    auto dialog = std::make_unique<TppPrintDialog>(nullptr);
    dialog->Printer = &printer;
    dialog->DeviceType = "Printer";
    return dialog;
  }
  // Shows the dialog; the action runs once it is filled, then OK is pressed unless the
  // action closed it. Answers the dialog's result; messages are collected.
  TModalResult Run(TppPrintDialog& dialog, const std::function<void(TppPrintDialog&)>& action,
                   TModalResult answer = mrYes) {
    // Messages raised by the OK click come back through this same responder while the dialog's own
    // request is still being handled. The early return keeps such a nested request from running
    // the action a second time.
    TModalResponderScope responder([&](TModalRequest& r) {
      if (r.Kind == mkMessage) {
        Messages.push_back(r.Text);
        // The given answer goes just to the question about replacing a file; other messages keep
        // the result their request came with.
        if (r.Text.find("replace") != String::npos) r.Result = answer;
        return;
      }
      action(dialog);
      if (dialog.ModalResult() == mrNone) dialog.btnOKClick(&dialog);
      // Whether OK was refused has to be noted before the next line closes the dialog, because
      // afterwards the result no longer tells.
      Stayed = dialog.ModalResult() == mrNone;
      // A refused dialog would otherwise stay open and ShowModal would not return.
      if (Stayed) dialog.SetModalResult(mrCancel);
    });
    return dialog.ShowModal();
  }

  TppPrinter printer;
  TFixtureFolder folder{"printdialog"};
  // Run appends here and does not clear, so a test that shows several dialogs and checks their
  // messages empties it between them.
  std::vector<String> Messages;
  bool Stayed = false;
};

TEST_F(PrintDialogTest, WithoutFileOutputThereIsNoPanelAndTheDialogIsShorter) {
  auto dialog = NewDialog();
  // Taken before the dialog is shown, because the panel's height is taken off during showing.
  const Integer fullHeight = dialog->Height();
  EXPECT_EQ(dialog->Caption(), "Print");
  EXPECT_EQ(dialog->lblPageRangeDescription->Caption(),
            "Enter page numbers and/or page ranges separated by commas.  For example, 1,3,5-12.");
  Integer panelHeight = 0;
  Run(*dialog, [&](TppPrintDialog& d) {
    panelHeight = d.pnlPrintToFile->Height();
    // Setting a result here makes Run skip the OK click, so no OK check plays a part in the
    // layout.
    d.SetModalResult(mrCancel);
  });
  EXPECT_FALSE(dialog->pnlPrintToFile->Visible());
  EXPECT_EQ(dialog->Height(), fullHeight - panelHeight);
}

TEST_F(PrintDialogTest, CaptionsComeFromTheLanguageModuleAndWidenTheDialog) {
  TFixtureFolder languages("printlanguages");
  WriteFixtureFile(languages.File("rwPrint.deu"),
                   "KOVAR LANGUAGE MODULE 1\r\n43022=Drucken\r\n44013=&Eigenschaften des Druckers\r\n"
                   "43017=OK\r\n43005=Abbrechen\r\n43011=Seitenangaben mit Kommas trennen.\r\n");
  TppResourceManager& manager = ppGetResourceManager();
  // The resource manager is shared by the whole process, so its folders are kept and put back for
  // the tests that follow.
  const std::vector<String> folders = manager.ModuleFolders();
  manager.SetModuleFolders({languages.File("")});
  // Built before the language changes, this dialog provides the three-line description that the
  // German one is measured against.
  auto english = NewDialog();
  ASSERT_TRUE(manager.ChangeLanguage(lgGerman));
  auto dialog = NewDialog();
  // The language goes back before the captions are checked: a dialog takes its texts when it is
  // built and keeps them.
  manager.ChangeLanguage(lgDefault);
  manager.SetModuleFolders(folders);

  EXPECT_EQ(dialog->Caption(), "Drucken");
  EXPECT_EQ(dialog->btnCancel->Caption(), "Abbrechen");
  EXPECT_EQ(dialog->lblPageRangeDescription->Caption(), "Seitenangaben mit Kommas trennen.");
  EXPECT_EQ(dialog->rdbAll->Caption(), "&All");  // not translated: the built-in text
  EXPECT_EQ(dialog->btnPrinterProperties->Caption(), "&Eigenschaften des Druckers");
  // Measured without the ampersand, which marks the shortcut letter and takes no width of its own.
  const Integer textWidth = ppFormTextWidth(dialog.get(), "Eigenschaften des Druckers");
  // Guards the sums below: the caption has to be long enough to make the button grow.
  ASSERT_GT(textWidth, 75);
  EXPECT_EQ(dialog->btnPrinterProperties->Width(), textWidth + 15);
  // The dialog widens by as much as the button does. With a text width of 100 the button becomes
  // 115, which is 40 more than 75, and the dialog becomes 482 + 100 - 60 = 522, also 40 more.
  EXPECT_EQ(dialog->Width(), 482 + textWidth - 60);
  // The copies frame ends where the printer frame ends.
  EXPECT_EQ(dialog->bvlCopies->Left() + dialog->bvlCopies->Width(),
            dialog->bvlPrinter->Left() + dialog->bvlPrinter->Width());
  // One short line of description against three: the frames below follow.
  const Integer lineHeight = dialog->lblPageRangeDescription->Height();
  EXPECT_EQ(english->lblPageRangeDescription->Height(), 3 * lineHeight);
  // Three lines against one leave a difference of two line heights, by which both the controls
  // below and the dialog's bottom edge move up.
  EXPECT_EQ(english->cbxPrintWhat->Top() - dialog->cbxPrintWhat->Top(), 2 * lineHeight);
  EXPECT_EQ(english->Height() - dialog->Height(), 2 * lineHeight);
}

TEST_F(PrintDialogTest, ArchiveOnlyListsTheArchiveDeviceAndCompletesTheName) {
  auto dialog = NewDialog();
  dialog->AllowPrintToArchive = true;
  const String base = folder.File("journal");
  Run(*dialog, [&](TppPrintDialog& d) {
    // With AllowPrintToFile left off, the archive is the one entry to choose from, so the test
    // needs no selection in the list.
    ASSERT_EQ(d.cbxPrintToFileTypes->Items()->Count(), 1);
    EXPECT_FALSE(d.cbxPrintToFile->Checked());
    d.cbxPrintToFile->SetChecked(true);
    d.edtPrintToFileName->SetText(base);
  });
  EXPECT_EQ(dialog->ModalResult(), mrOk);
  EXPECT_TRUE(dialog->PrintToArchive);
  // The two flags exclude each other: ticking the box for file output with an archive device sets
  // PrintToArchive and leaves PrintToFile off.
  EXPECT_FALSE(dialog->PrintToFile);
  EXPECT_EQ(dialog->DeviceType, "ArchiveFile");
  EXPECT_EQ(dialog->ArchiveFileName, base + ".raf");
}

TEST_F(PrintDialogTest, PageTextsOddPagesAndTheCurrentPage) {
  const struct {
    const char* text;
    std::vector<String> pages;
  } texts[] = {{"2-4, 9", {"2", "3", "4", "9"}}, {"4-2", {"2", "4"}}};
  for (const auto& c : texts) {
    auto dialog = NewDialog();
    dialog->AllowPrintToFile = true;
    // Output goes to a file so that OK does not depend on a printer being installed on the machine
    // running the test.
    Run(*dialog, [&](TppPrintDialog& d) {
      d.cbxPrintToFile->SetChecked(true);
      d.edtPrintToFileName->SetText(folder.File("pages.txt"));
      d.edtPageRange->SetText(c.text);
      // Entering a page text selects the Pages button by itself; nothing here ticks it.
      EXPECT_TRUE(d.rdbPages->Checked());
    });
    EXPECT_EQ(dialog->PageRequest->PageSetting(), psPageList) << c.text;
    EXPECT_EQ(Listed(*dialog->PageRequest->PageList()), c.pages) << c.text;
  }

  auto odd = NewDialog();
  odd->AllowPrintToFile = true;
  // Here the file name is given through the dialog's property before showing, instead of being
  // typed into the edit as above.
  odd->TextFileName = folder.File("odd.txt");
  Run(*odd, [](TppPrintDialog& d) {
    d.cbxPrintToFile->SetChecked(true);
    d.cbxPrintWhat->SetItemIndex(1);
    // The handler is called directly, standing in for the change event of a user's choice.
    d.cbxPrintWhatChange(&d);
  });
  // Odd pages are a filter beside the page setting, not a setting of their own, so all pages stay
  // selected.
  EXPECT_EQ(odd->PageRequest->PageSetting(), psAll);
  EXPECT_EQ(odd->PageRequest->PageRange(), prOddPages);

  auto current = NewDialog();
  current->AllowPrintToFile = true;
  current->TextFileName = folder.File("current.txt");
  // The page that counts as current is handed in with the request before the dialog opens, and
  // choosing the button must carry it through unchanged.
  current->PageRequest->SetPageRequested(4);
  Run(*current, [](TppPrintDialog& d) {
    d.cbxPrintToFile->SetChecked(true);
    d.rdbCurrentPage->SetChecked(true);
  });
  EXPECT_EQ(current->PageRequest->PageSetting(), psSinglePage);
  EXPECT_EQ(current->PageRequest->PageRequested(), 4);
}

TEST_F(PrintDialogTest, TheOkChecksKeepTheDialogOpenWithTheirMessages) {
  const String existing = folder.File("exists.txt");
  WriteFixtureFile(existing, "keep");
  // The rows also fix the order of the checks. Bad page texts are paired with an existing file,
  // yet they expect the page message alone, so the pages are checked before the file question is
  // asked. The rows with valid pages show that the file checks still follow.
  const struct {
    const char* name;
    const char* pages;  // null: all pages
    String fileName;
    TModalResult answer;
    bool stays;
    String message;
  } cases[] = {
      {"no pages", "x", existing, mrYes, true, "No pages entered."},
      {"beyond the bound", "1-2000000000", existing, mrYes, true, "Page numbers above 100000 cannot be printed."},
      {"no file name", nullptr, "", mrYes, true, "Please specify file name before continuing."},
      {"no file name with pages", "1", "", mrYes, true, "Please specify file name before continuing."},
      {"existing file, No", nullptr, existing, mrNo, true, existing + " already exists.\r\nDo you want to replace it?"},
      {"existing file with pages, No", "2", existing, mrNo, true,
       existing + " already exists.\r\nDo you want to replace it?"},
      {"existing file with pages, Yes", "2", existing, mrYes, false,
       existing + " already exists.\r\nDo you want to replace it?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The comparison below expects exactly one message, so those of the row before must go.
    Messages.clear();
    auto dialog = NewDialog();
    dialog->AllowPrintToFile = true;
    Run(
        *dialog,
        [&](TppPrintDialog& d) {
          d.cbxPrintToFile->SetChecked(true);
          d.edtPrintToFileName->SetText(c.fileName);
          // With null the page edit is not touched at all, which leaves the dialog on all pages.
          if (c.pages) d.edtPageRange->SetText(c.pages);
        },
        c.answer);
    EXPECT_EQ(Stayed, c.stays);
    EXPECT_EQ(Messages, std::vector<String>{c.message});
  }
  // Even after the answer Yes the content is unchanged: the dialog just asks, and replacing the
  // file is left to the job.
  EXPECT_EQ(ReadFixtureFile(existing), "keep");
}

TEST_F(PrintDialogTest, CopiesTextsAndTheUpDownBounds) {
  auto dialog = NewDialog();
  dialog->edtCopies->SetText("a1");
  // Called directly because no focus moves here. The handler drops what is not a digit, so "a1"
  // becomes "1".
  dialog->edtCopiesExit(dialog.get());
  EXPECT_EQ(dialog->edtCopies->Text(), "1");
  // One copy is the lower bound, so stepping down stays at 1; further down, stepping up stays at
  // 999.
  dialog->CopiesDown();
  EXPECT_EQ(dialog->edtCopies->Text(), "1");
  dialog->edtCopies->SetText("999");
  dialog->CopiesUp();
  EXPECT_EQ(dialog->edtCopies->Text(), "999");
  // The arrows move the same number as the edit: btPrev lowers it to 998 and btNext raises it to
  // 999 again.
  dialog->udCopies->Click(btPrev);
  EXPECT_EQ(dialog->edtCopies->Text(), "998");
  dialog->udCopies->Click(btNext);
  EXPECT_EQ(dialog->edtCopies->Text(), "999");
}

// With the CUPS queues of the private daemon.
class PrintDialogPrinting : public printtest::CupsTest {
 protected:
  void SetUp() override {
    printtest::CupsTest::SetUp();
    // A skip or fatal failure in the base set-up returns from that function alone, so it has to be
    // asked for here before the queues are used.
    if (IsSkipped() || HasFatalFailure()) return;
    // Read again now that the private daemon is in use, so that its queues are in the list before
    // a dialog fills its printer box.
    ppGetPrinterList()->Refresh();
    ppRegisterReportDialogs();
    ppInstallPrintFlow();
    report.PageCount = 10;
    report.PrinterSetup()->SetPrinterName("KovarPlain");
    // Each page carries its number behind a fixed mark, which lets the tests tell from the output
    // which pages were printed and in what order.
    report.Fill = [this](TppPage& page, Integer no) {
      page.SetPrinterSetup(report.PrinterSetup());
      devicetest::AddText(page, 20000, 15000, 170000, "PAGE-" + std::to_string(no), taLeftJustified, 14);
    };
  }
  // GoogleTest runs this even when the set-up was skipped, so each step also has to work with
  // nothing installed.
  void TearDown() override {
    ppSetProducerPrintFlow(nullptr);
    ppUnregisterReportDialogs();
    Application->ProcessMessages();
  }
  // Prints with the dialog: the action fills it, then OK; the cancel dialog runs the job.
  void PrintThroughDialog(const std::function<void(TppPrintDialog&)>& action) {
    // One responder serves the whole job: the print dialog is shown first, and once it is
    // confirmed the cancel dialog arrives as a second request with another Subject.
    TModalResponderScope responder([&](TModalRequest& r) {
      if (r.Kind == mkMessage) {
        Messages.push_back(r.Text);
        return;
      }
      if (auto* dialog = dynamic_cast<TppPrintDialog*>(r.Subject)) {
        action(*dialog);
        dialog->btnOKClick(dialog);
        // If OK was refused, the dialog is cancelled so that Print returns. The test then fails on
        // its missing output instead of hanging.
        if (dialog->ModalResult() == mrNone) dialog->SetModalResult(mrCancel);
      } else if (auto* cancel = dynamic_cast<TppCustomCancelDialog*>(r.Subject)) {
        while (cancel->ModalResult() == mrNone) Application->HandleMessage();
      }
    });
    report.SetDeviceType("Printer");
    report.Print();
  }

  TFixtureReport report{nullptr};
  std::vector<String> Messages;
};

TEST_F(PrintDialogPrinting, APageListInTwoCollatedCopiesReachesTheQueue) {
  PrintThroughDialog([](TppPrintDialog& d) {
    EXPECT_EQ((*d.cbxPrinters->Items())[d.cbxPrinters->ItemIndex()], "KovarPlain");
    // Type and Where: the queue's make and model (its PPD's NickName) and its device.
    EXPECT_EQ(d.lblPrinterTypeDesc->Caption(), "Kovar KovarPlain PDF");
    const String where = d.lblPrinterWhereDesc->Caption();
    EXPECT_EQ(where.substr(0, 7), "file://");
    EXPECT_TRUE(where.ends_with("/output/KovarPlain.pdf")) << where;
    d.edtPageRange->SetText("2-4, 9");
    d.edtCopies->SetText("2");
    d.cbxCollate->SetChecked(true);
    // The click handler is called by hand after the box is set, in place of a user's click.
    d.cbxCollateClick(&d);
  });
  EXPECT_TRUE(Messages.empty());
  const std::string file = Output("KovarPlain");
  // The queue works on its own after the job is handed over, so the file may appear later than
  // Print returns.
  ASSERT_TRUE(printtest::WaitForFile(file));
  const int pages = printtest::ReadPdfInfo(file).Pages;
  std::vector<String> printed;
  for (int i = 1; i <= pages; ++i) {
    const std::string text = printtest::PageText(file, i);
    const auto at = text.find("PAGE-");
    // Takes the digits after the five characters of the mark, so "PAGE-9" gives "9". If the text
    // ends with the digits, the search finds nothing and substr stops at the end of the string. A
    // page without the mark becomes "?", which makes the comparison below fail visibly.
    printed.push_back(at == std::string::npos ? "?" : text.substr(at + 5, text.find_first_not_of("0123456789", at + 5) - at - 5));
  }
  // Collated means the whole selection is repeated; uncollated copies would run 2, 2, 3, 3 and so
  // on.
  EXPECT_EQ(printed, (std::vector<String>{"2", "3", "4", "9", "2", "3", "4", "9"}));
  // Copies and collation were the job's: the report keeps its own setup.
  EXPECT_EQ(report.PrinterSetup()->Copies(), 1);
}

TEST_F(PrintDialogPrinting, AnArchiveNameWithoutExtensionGetsRafAndReadsBack) {
  TFixtureFolder folder("printarchive");
  report.SetAllowPrintToArchive(true);
  report.PageCount = 3;
  PrintThroughDialog([&](TppPrintDialog& d) {
    d.cbxPrintToFile->SetChecked(true);
    d.edtPrintToFileName->SetText(folder.File("journal"));
  });
  const String archive = folder.File("journal.raf");
  ASSERT_TRUE(std::filesystem::exists(archive));
  TppCustomArchiveReader reader(nullptr);
  reader.SetArchiveFileName(archive);
  TPageCollector collector(nullptr);
  // The collector must be attached before PrintToDevices, since the reader sends its pages to the
  // devices of its publisher at that moment.
  collector.SetPublisher(reader.Publisher());
  reader.PrintToDevices();
  // An ASSERT, because the loop below indexes three pages.
  ASSERT_EQ(collector.Pages.size(), 3u);
  for (Integer no = 1; no <= 3; ++no) {
    // Pages are stored from 0 while their numbers start at 1. Fill puts one text on each page, so
    // it is the command at index 0.
    auto* text = dynamic_cast<TppDrawText*>(collector.Pages[no - 1]->GetDrawCommand(0));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Text(), "PAGE-" + IntToStr(no));
  }
}

TEST_F(PrintDialogPrinting, APaperChangedInTheDialogRegeneratesAndTheSetupComesBack) {
  report.PrinterSetup()->SetPaperName("A4");
  // The name is read back from the setup, so the later comparison uses the same form the setup
  // reports.
  const String before = report.PrinterSetup()->GetPaperName();
  report.PageCount = 1;
  Integer requestsBefore = 0;
  PrintThroughDialog([&](TppPrintDialog& d) {
    // Counted while the dialog is open, so a higher count afterwards shows that pages were asked
    // for again once the orientation had changed.
    requestsBefore = report.Requests;
    // The change goes to the setup of the dialog's printer; the report's own must read portrait
    // again after the job.
    d.Printer->PrinterSetup()->SetOrientation(poLandscape);
  });
  EXPECT_TRUE(Messages.empty());
  EXPECT_GT(report.Requests, requestsBefore);
  EXPECT_EQ(report.PrinterSetup()->Orientation(), poPortrait);
  EXPECT_EQ(report.PrinterSetup()->GetPaperName(), before);
  const std::string file = Output("KovarPlain");
  ASSERT_TRUE(printtest::WaitForFile(file));
  const printtest::PdfInfo info = printtest::ReadPdfInfo(file);
  ASSERT_EQ(info.Sizes.size(), 1u);
  EXPECT_GT(info.Sizes[0].first, info.Sizes[0].second);  // printed landscape
}

// For a person to look at: run under Xvfb, the dialog's picture is left in the working folder.
TEST_F(PrintDialogPrinting, AScreenshotOfTheDialogIsSaved) {
  TppPrintDialog dialog(nullptr);
  TppPrinter printer;
  printer.SetPrinterSetup(report.PrinterSetup());
  dialog.Printer = &printer;
  dialog.AllowPrintToFile = true;
  dialog.AllowPrintToArchive = true;
  TModalResponderScope responder([&](TModalRequest&) {
    // Pending paint events are handled first, so the picture shows a fully drawn dialog.
    TestKit::ProcessMessages();
    TestKit::SaveScreenshot(&dialog, "print-dialog.png");
    dialog.SetModalResult(mrCancel);
  });
  dialog.ShowModal();
  // A PNG file starts with one non-text byte followed by the letters PNG, hence the offset of 1.
  EXPECT_EQ(ReadFixtureFile("print-dialog.png").substr(1, 3), "PNG");
}

TEST_F(PrintDialogPrinting, WithoutPrintersOkIsRefusedUnlessPrintingToAFile) {
  // Declared first, so it is destroyed last, after the dialogs and the printer that work under the
  // changed server.
  TPrinterServerScope serverBack;
  // Nothing serves printing on this local port, so the refresh that follows leaves the list
  // without queues.
  printtest::UseServer("127.0.0.1:1");
  ppGetPrinterList()->Refresh();
  TppPrinter printer;
  TFixtureFolder folder("noprinter");
  for (bool toFile : {false, true}) {
    TppPrintDialog dialog(nullptr);
    dialog.Printer = &printer;
    dialog.AllowPrintToFile = true;
    bool stayed = false;
    Messages.clear();
    TModalResponderScope responder([&](TModalRequest& r) {
      if (r.Kind == mkMessage) {
        Messages.push_back(r.Text);
        return;
      }
      EXPECT_TRUE(dialog.lblNoPrintersInstalled->Visible());
      EXPECT_FALSE(dialog.cbxPrinters->Visible());
      EXPECT_EQ(dialog.lblNoPrintersInstalled->Caption(), "There are no printers connected to your computer.");
      dialog.cbxPrintToFile->SetChecked(toFile);
      dialog.edtPrintToFileName->SetText(folder.File("out.txt"));
      dialog.btnOKClick(&dialog);
      stayed = dialog.ModalResult() == mrNone;
      if (stayed) dialog.SetModalResult(mrCancel);
    });
    dialog.ShowModal();
    // Without a file the text of the label also comes as a message and the dialog stays open. With
    // a file no printer is needed, and OK closes it silently.
    EXPECT_EQ(stayed, !toFile);
    EXPECT_EQ(Messages, toFile ? std::vector<String>{}
                               : std::vector<String>{"There are no printers connected to your computer."});
  }
}

}  // namespace
