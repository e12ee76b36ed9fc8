// The journal dialog's printing on the private CUPS daemon's queues: the reports' printers
// and papers, and the viewer's line printing read back from the PDF it made.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sstream>

#include <QtGui/QFontInfo>
#include <QtGui/QTextDocument>

#include "adsdb/AdsQuery.h"
#include "app/base/PayrollPrinters.h"
#include "app/base/SystemPrinterList.h"
#include "app/journal/FormViewer.h"
#include "app/tests/GLExportSupport.h"
#include "app/tests/JournalDialogSupport.h"
#include "app/tests/SampleFolders.h"
#include "controls/composite/DBComboBox.h"
#include "controls/composite/DBRichEdit.h"
#include "platform/gui/Label.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/DeviceCaps.h"
#include "platform/gui/Label.h"
#include "platform/gui/Printer.h"
#include "platform/gui/Screen.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/PrintTestSupport.h"
#include "platform/richedit/RichEdit.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/SysUtils.h"
#include "report/foundation/PrinterList.h"
#include "report/foundation/PrinterSetup.h"
#include "report/engine/Report.h"
#include "report/engine/tests/PageDump.h"
#include "report/foundation/CancelDialog.h"
#include "report/foundation/PrintDialog.h"
#include "report/preview/Preview.h"
#include "report/preview/PrintPreview.h"
#include "report/preview/Viewer.h"

using namespace printtest;

namespace {

// Prints on a test print server's queues and checks the PDF files that come out, largely by
// reading their words back with pdftotext. The fixture refreshes the cached printer lists and
// swaps in a payroll printer list, which it puts back afterwards. The viewer tests select a queue,
// delete its old output, click the print button and wait for the new file. The journal tests go
// through PrintJournalFromPreview, which dumps the page on the screen before it prints.
// PrintedLines and DumpedLines bring paper and dump into the same form, so that the two compare
// directly.
class JournalPrinting : public CupsTest {
 protected:
  void SetUp() override {
    CupsTest::SetUp();
    InitializeCompositeLibrary();
    // A skip in the base's SetUp returns only from that function, so it has to be asked for here
    // before the printers are touched.
    if (IsSkipped()) return;
    // The printer lists were read before this process's daemon ran, if at all.
    Printer()->Refresh();
    ppGetPrinterList()->Refresh();
    // The setter hands back the list it replaces; the fixture owns that one until TearDown moves
    // it back.
    previous = SetPayrollPrinterList(std::make_unique<TSystemPrinterList>());
  }
  void TearDown() override { SetPayrollPrinterList(std::move(previous)); }

  FormatSettingsScope formats;
  std::unique_ptr<TPayrollPrinterList> previous;
};

TEST_F(JournalPrinting, TheReportsPrintOnThePrinterOfTheRecordWithTheDefaultPaper) {
  SampleFolders folders;
  const std::string folder = folders.Sample();
  const String firstPrinter = Printer()->Printers()->Strings(0);
  // Index 0 must give the first printer by name, while -1, no printer, must give the name
  // "Default".
  for (Integer index : {0, -1}) {
    SCOPED_TRACE(index);
    std::vector<std::pair<String, String>> setups;
    // The first callback puts the index into the session, the second reads what the three reports
    // made of it.
    journaltest::ShowDialog(
        folder, "GEP", [&](TQRJNDia& d) { d.Run.Session.PrinterIndex = index; },
        [&](TQRJNDia& d) {
          for (TppReport* report : {d.ppReport1, d.ppReport2, d.ppReport3})
            setups.emplace_back(report->PrinterSetup()->PrinterName(), report->PrinterSetup()->GetPaperName());
        });
    // Without this count the loop below would pass on an empty vector if the dialog's callback
    // never ran.
    ASSERT_EQ(setups.size(), 3u);
    for (const auto& [printer, paper] : setups) {
      EXPECT_EQ(printer, index == 0 ? firstPrinter : String("Default"));
      EXPECT_EQ(paper, DefaultPaperName());
    }
  }
}

// Pads to four digits, so 7 gives "Line0007". The number must not have more than four, as the
// unsigned subtraction would wrap. The result holds no blank, so that pdftotext reports each line
// as exactly one word.
std::string LineText(Integer n) {
  std::string digits = std::to_string(n);
  return "Line" + std::string(4 - digits.size(), '0') + digits;
}

// The words of one page with their top edges in points, from pdftotext's bounding boxes.
std::vector<std::pair<std::string, double>> PageWords(const std::string& file, int page) {
  // Equal -f and -l limit the output to one page. Error text is merged into the output; as it
  // holds no word elements, a failed run gives an empty list.
  const std::string html = Run("pdftotext -bbox -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" +
                               file + "' - 2>&1");
  std::vector<std::pair<std::string, double>> words;
  const std::string top = "yMin=\"";
  for (std::size_t at = html.find("<word "); at != std::string::npos; at = html.find("<word ", at + 1)) {
    // The number starts right after the attribute's opening quote and the word after the tag's
    // closing bracket: yMin="27.5" on the word Line0001 gives the pair "Line0001" and 27.5.
    const std::size_t value = html.find(top, at) + top.size();
    const std::size_t open = html.find('>', at) + 1;
    const std::size_t close = html.find("</word>", open);
    double y = 0;
    std::istringstream(html.substr(value, html.find('"', value) - value)) >> y;
    words.emplace_back(html.substr(open, close - open), y);
  }
  return words;
}

TEST_F(JournalPrinting, TheViewerPrintsItsLinesInTheChosenSizeThreeBlankLinesOnTop) {
  std::unique_ptr<TFormViewer> viewer(NewFormViewer());
  viewer->ModeText = "BANKDISK";
  viewer->Show();
  EXPECT_EQ(viewer->wwDBComboBox1->Text(), "9");

  Printer()->SetPrinterIndex(Printer()->Printers()->IndexOf("KovarPlain"));
  const Integer dpi = Printer()->Canvas()->DeviceCaps(LOGPIXELSY);
  const Integer pixelHeight = Printer()->PageHeight();

  // Prints the viewer's text in its current size: the lines come back once each, in order,
  // their pitch the size in points, the first below three blank lines.
  auto printAndReadBack = [&](Integer size) {
    SCOPED_TRACE(size);
    // The size is turned into device pixels first, and both divisions drop their remainder. At 600
    // dpi, for example, 9 points are 75 pixels, and a page 7000 pixels high takes 93 lines.
    const Integer pageLines = pixelHeight / (size * dpi / 72);
    const Integer count = 2 * pageLines;
    viewer->wwDBRichEdit1->Lines()->Clear();
    for (Integer i = 1; i <= count; ++i) viewer->wwDBRichEdit1->Lines()->Add(LineText(i));
    // WaitForFile must not be satisfied by the output of an earlier call, such as the 9 point file
    // when 12 points are printed.
    std::filesystem::remove(Output("KovarPlain"));

    TestKit::Click(viewer->SpeedButton1);
    // A failed ASSERT leaves only this lambda; the test itself goes on after the call.
    ASSERT_TRUE(WaitForFile(Output("KovarPlain")));
    const PdfInfo info = ReadPdfInfo(Output("KovarPlain"));
    ASSERT_EQ(info.Pages, 3);
    // Works out the line count a second time from the size of the PDF's page, to tie the printer's
    // pixel height to the paper that came out.
    EXPECT_EQ(static_cast<Integer>(info.Sizes[0].second / size), pageLines);

    // The first page holds 12 lines fewer than would fit and the second 10 fewer, which leaves 22
    // for the third whatever the size. With 93 lines to a page, 186 lines split into 81, 83 and
    // 22.
    const std::vector<Integer> perPage{pageLines - 12, pageLines - 10, count - (pageLines - 12) - (pageLines - 10)};
    // Runs on across the pages, so a line that is lost, repeated or out of order shows up as a
    // mismatch.
    Integer next = 1;
    for (int page = 1; page <= 3; ++page) {
      SCOPED_TRACE(page);
      const auto words = PageWords(Output("KovarPlain"), page);
      ASSERT_EQ(static_cast<Integer>(words.size()), perPage[page - 1]);
      for (const auto& [text, top] : words) EXPECT_EQ(text, LineText(next++));
      for (std::size_t i = 1; i < words.size(); ++i) EXPECT_NEAR(words[i].second - words[i - 1].second, size, 0.05);
      // Three blank lines put the first top at about three line heights: 27 points at size 9, give
      // or take 4.5.
      EXPECT_NEAR(words.front().second, 3 * size, 0.5 * size);
    }
    EXPECT_EQ(next, count + 1);
  };
  printAndReadBack(9);

  // 12 chosen in the list: the combo selects it and tells its handler as the list closes; the
  // text on the screen takes the size too.
  TwwDBComboBox* sizes = viewer->wwDBComboBox1;
  // The list's entry has two parts with a tab between them, so the search needs both, while the
  // combo's text shows just "12".
  sizes->SetItemIndex(sizes->Items()->IndexOf("12\t12"));
  ASSERT_EQ(sizes->Text(), "12");
  sizes->OnCloseUp(sizes, true);
  EXPECT_EQ(viewer->wwDBRichEdit1->Font()->Size(), 12);
  EXPECT_EQ(QFontInfo(viewer->wwDBRichEdit1->Document()->defaultFont()).pixelSize(), 16);  // 12 points at 96 dpi
  printAndReadBack(12);
}

// The words of a printed page as lines: words whose tops lie within 3 points of a line's first
// word belong to it, left to right.
std::vector<std::string> PrintedLines(const std::string& file, int page) {
  const std::string html = Run("pdftotext -bbox -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" +
                               file + "' - 2>&1");
  struct Word {
    double x, y;
    std::string text;
  };
  std::vector<Word> words;
  // Reads a numeric attribute of the word element at the given position. The 2 skips the equals
  // sign and the opening quote after the name.
  auto attribute = [&](std::size_t at, const std::string& name) {
    const std::size_t value = html.find(name + "=\"", at) + name.size() + 2;
    double number = 0;
    std::istringstream(html.substr(value, html.find('"', value) - value)) >> number;
    return number;
  };
  for (std::size_t at = html.find("<word "); at != std::string::npos; at = html.find("<word ", at + 1)) {
    const std::size_t open = html.find('>', at) + 1;
    words.push_back({attribute(at, "xMin"), attribute(at, "yMin"), html.substr(open, html.find("</word>", open) - open)});
  }
  // The grouping below only looks at neighbours, so the words must be in order of their tops
  // first.
  std::stable_sort(words.begin(), words.end(), [](const Word& a, const Word& b) { return a.y < b.y; });
  std::vector<std::string> lines;
  for (std::size_t first = 0; first < words.size();) {
    // Each word is measured against the first of its line, not the one before it, so a line can't
    // creep downwards: tops of 100, 102 and 104 give one line of two words and a new one at 104.
    // The first word is at distance 0 from itself, so the loop moves on each time.
    std::size_t end = first;
    while (end < words.size() && words[end].y - words[first].y < 3) ++end;
    std::vector<Word> line(words.begin() + static_cast<std::ptrdiff_t>(first), words.begin() + static_cast<std::ptrdiff_t>(end));
    std::stable_sort(line.begin(), line.end(), [](const Word& a, const Word& b) { return a.x < b.x; });
    std::string text;
    for (const Word& word : line) text += (text.empty() ? "" : " ") + word.text;
    lines.push_back(text);
    first = end;
  }
  return lines;
}

// The texts of a page dump as lines: texts of one top, left to right, their words single-spaced.
std::vector<std::string> DumpedLines(const std::string& dump) {
  // The ordered maps do the sorting, by top and then by left. Tops must be equal here to share a
  // line, without the tolerance that PrintedLines allows, and a second text at the same top and
  // left replaces the first.
  std::map<long, std::map<long, std::string>> byTop;
  for (const std::string& line : ppSplitDumpLines(dump)) {
    // A dump line starts with a kind, the left and the top; lines without a text attribute are
    // passed over.
    const std::size_t open = line.find(" text=\"");
    if (open == std::string::npos) continue;
    std::istringstream fields(line);
    std::string kind;
    long left = 0, top = 0;
    fields >> kind >> left >> top;
    // 7 is the length of the searched marker with its leading blank and opening quote. The text
    // ends at the next quote, so a text that contains one is cut there.
    std::istringstream words(line.substr(open + 7, line.find('"', open + 7) - open - 7));
    std::string text;
    for (std::string word; words >> word;) text += (text.empty() ? "" : " ") + word;
    // A text of blanks alone must not make a line, since pdftotext reports no word for it.
    if (!text.empty()) byTop[top][left] = text;
  }
  std::vector<std::string> lines;
  for (const auto& [top, texts] : byTop) {
    std::string line;
    for (const auto& [left, text] : texts) line += (line.empty() ? "" : " ") + text;
    lines.push_back(line);
  }
  return lines;
}

// What printing the journal from its preview met: the page the preview showed, the print
// dialogs shown and the message boxes.
struct PreviewPrint {
  std::string dump;
  int dialogs = 0;
  std::vector<String> messages;
};

// Shows the journal of the folder's GLCOST on KovarPlain in its preview, moves to the page,
// presses Print and lets `answer` fill in the print dialog, which then gets OK (Cancel when
// OK leaves it open); the cancel dialog runs the job.
PreviewPrint PrintJournalFromPreview(const std::string& folder, Integer page,
                                     const std::function<void(TppPrintDialog&)>& answer) {
  PreviewPrint result;
  journaltest::ShowDialog(folder, "KESTREL", nullptr, [&](TQRJNDia& d) {
    // The totals are set by hand, in ten-thousandths, not summed from the table: 102500 prints as
    // 10.25 and 45000 as 4.50. They fit the rows of the read-back test, 10.00 + 0.25 and 4.50.
    d.DebitTotal = 102500;
    d.CreditTotal = 45000;
    d.ppReport1->PrinterSetup()->SetPrinterName("KovarPlain");
    d.wwQueryGL->SQL()->SetText(
        "Select * FROM GLCOST WHERE AMOUNT <> 0 ORDER BY DEBIT_CREDIT,COST_CENTRE,GLCODE,EMPCODE");
    d.wwQueryGL->Open();
    // Has to be in place before Print below, because the preview is answered while that call runs.
    TModalResponderScope previewResponder([&](TModalRequest& r) {
      auto* preview = dynamic_cast<TppPrintPreview*>(r.Subject);
      if (r.Kind != mkForm || !preview) return;
      auto* controls = dynamic_cast<TppPreview*>(preview->Preview());
      while (preview->Viewer()->GetAbsolutePageNo() < page) {
        const Integer before = preview->Viewer()->GetAbsolutePageNo();
        TestKit::Click(controls->NextButton());
        TestKit::ProcessMessages();
        // If Next no longer changes the page, the report is too short; leaving the loop lets the
        // check below fail instead of clicking forever.
        if (preview->Viewer()->GetAbsolutePageNo() == before) break;
      }
      EXPECT_EQ(preview->Viewer()->GetAbsolutePageNo(), page);
      // Taken before Print is pressed, so it is the page as the preview showed it.
      result.dump = ppDumpPage(preview->Viewer()->GetCurrentPage());
      TModalResponderScope printResponder([&](TModalRequest& p) {
        if (p.Kind == mkMessage) result.messages.push_back(p.Text);
        if (auto* dialog = dynamic_cast<TppPrintDialog*>(p.Subject)) {
          ++result.dialogs;
          answer(*dialog);
          // The answer may already have closed the dialog; OK is pressed only when it hasn't. If
          // OK is refused, Cancel follows, so that the modal dialog can't stay open and hang the
          // test.
          if (dialog->ModalResult() == mrNone) dialog->btnOKClick(dialog);
          if (dialog->ModalResult() == mrNone) dialog->SetModalResult(mrCancel);
        } else if (auto* cancel = dynamic_cast<TppCustomCancelDialog*>(p.Subject)) {
          while (cancel->ModalResult() == mrNone) Application->HandleMessage();
        }
      });
      TestKit::Click(controls->PrintButton());
      TestKit::ProcessMessages();
      // Ends the preview, so that the report's Print call can return and the query be closed.
      preview->SetModalResult(mrOk);
    });
    d.ppReport1->Print();
    d.wwQueryGL->Close();
  });
  return result;
}

// The printers of the dialog's list, as it shows them.
std::vector<String> ListedPrinters(TppPrintDialog& dialog) {
  std::vector<String> names;
  for (Integer i = 0; i < dialog.cbxPrinters->Items()->Count(); ++i) names.push_back(dialog.cbxPrinters->Items()->Strings(i));
  return names;
}

// The blank-separated words of texts, in order.
std::vector<std::string> WordsOf(const std::vector<std::string>& texts) {
  // Extraction treats tabs and line ends as blanks too, so tab-separated fields compare equal to
  // the same words broken over several printed rows.
  std::vector<std::string> words;
  for (const std::string& text : texts) {
    std::istringstream in(text);
    for (std::string word; in >> word;) words.push_back(word);
  }
  return words;
}

// A GL upload file's lines are far wider than the page: every word of every line reaches the
// paper, in order and none cut in two, the rest of a long line going on in the rows below it.
TEST_F(JournalPrinting, TheViewerPrintsLinesWiderThanThePageWhole) {
  std::unique_ptr<TFormViewer> viewer(NewFormViewer());
  viewer->ModeText = "BANKDISK";
  viewer->Show();
  Printer()->SetPrinterIndex(Printer()->Printers()->IndexOf("KovarPlain"));

  std::vector<std::string> lines = {exporttest::kGepUploadCodes, exporttest::kGepUploadTitles};
  const char* const postings[][3] = {{"40", "6100", "1122.00"}, {"50", "2100", "1122.00"}, {"40", "6200", "733.45"}};
  // Each posting ends in a marker made from its account, such as "End6100", which shows whether
  // the far end of the long line was printed.
  for (const auto& [key, account, amount] : postings)
    lines.push_back(std::string("20060831\t20060831\tSA\tKH01\tSGD\t200608\tPayroll journal\t\t") + key + "\t" +
                    account + "\t\t" + amount + "\t" + amount + std::string(12, '\t') + "CC100\t\t\t\t\tEnd" + account);
  for (const std::string& line : lines) viewer->wwDBRichEdit1->Lines()->Add(line);
  std::filesystem::remove(Output("KovarPlain"));

  TestKit::Click(viewer->SpeedButton1);
  ASSERT_TRUE(WaitForFile(Output("KovarPlain")));
  // With -raw the words come in the order they were written to the page, not in an order rebuilt
  // from the layout, which the comparison of the whole sequence needs.
  const std::string text = printtest::Run("pdftotext -raw '" + Output("KovarPlain") + "' - 2>&1");
  const std::vector<std::string> printed = WordsOf({text});
  EXPECT_EQ(printed, WordsOf(lines));
  for (const auto& [key, account, amount] : postings) {
    EXPECT_NE(text.find(std::string(account)), std::string::npos) << account;
    EXPECT_NE(text.find(std::string("End") + account), std::string::npos) << account;
  }
  // Wrapped: more rows than lines, each within the page.
  std::size_t rows = 0;
  // Rows are summed over all pages, as the wrapped lines may run past the first one.
  for (int page = 1; page <= ReadPdfInfo(Output("KovarPlain")).Pages; ++page)
    rows += PrintedLines(Output("KovarPlain"), page).size();
  EXPECT_GT(rows, lines.size());
}

TEST_F(JournalPrinting, TheJournalPrintedFromItsPreviewReadsBackAsItsPage) {
  // The report prints the current date, so the clock is held at 7 March 2026, which the table's
  // DD/MM/YYYY format turns into 07/03/2026.
  ClockForTestingScope clock{EncodeDateTime(2026, 3, 7, 14, 30, 0, 0)};
  SampleFolders folders;
  const std::string folder = folders.WithTables(
      "printed", {{"GLCOST", "DEBIT_CREDIT,COST_CENTRE,GLCODE,EMPCODE,AMOUNT,GLDESC\n"
                             "D,CC100,6100,SGPS001,10.00,Salaries\n"
                             "C,,2200,SGPS001,4.50,Salaries payable\n"
                             "D,CC200,6200,SGPS002,0.25,Bonus\n"},
                  {"PAYPARA1", "YEAR,COMPANY,G_DATEFORMAT\n2006,Journal Test Co,DD/MM/YYYY\n"}});
  std::vector<String> listed;
  String selected;
  // The answer only looks at the dialog and changes nothing, so the helper's OK prints with the
  // preset printer.
  const PreviewPrint printed = PrintJournalFromPreview(folder, 1, [&](TppPrintDialog& dialog) {
    listed = ListedPrinters(dialog);
    selected = dialog.cbxPrinters->Text();
  });
  EXPECT_EQ(printed.dialogs, 1);
  EXPECT_EQ(listed, (std::vector<String>{"KovarManual", "KovarPlain", "KovarTrays"}));
  EXPECT_EQ(selected, "KovarPlain");
  EXPECT_TRUE(printed.messages.empty());
  ASSERT_FALSE(printed.dump.empty());
  ASSERT_TRUE(WaitForFile(Output("KovarPlain")));
  ASSERT_EQ(ReadPdfInfo(Output("KovarPlain")).Pages, 1);
  const std::vector<std::string> expected = DumpedLines(printed.dump);
  EXPECT_EQ(expected.front(), "Journal Test Co Date : 07/03/2026");
  EXPECT_EQ(expected.back(), "Grand Total 10.25 4.50");
  EXPECT_EQ(PrintedLines(Output("KovarPlain"), 1), expected);
}

TEST_F(JournalPrinting, ThePrinterAndPagesChosenInThePrintDialogMakeTheJob) {
  ClockForTestingScope clock{EncodeDateTime(2026, 3, 7, 14, 30, 0, 0)};
  std::string rows = "DEBIT_CREDIT,COST_CENTRE,GLCODE,EMPCODE,AMOUNT,GLDESC\n";
  // Enough rows to need a second page. The employee numbers run from SGPS001 to SGPS120, so each
  // row is different and one page can't pass for another.
  for (int i = 1; i <= 120; ++i) {
    const std::string digits = std::to_string(i);
    rows += "D,CC100,6100,SGPS" + std::string(3 - digits.size(), '0') + digits + ",1.00,Salaries\n";
  }
  SampleFolders folders;
  const std::string folder = folders.WithTables(
      "pages", {{"GLCOST", rows}, {"PAYPARA1", "YEAR,COMPANY,G_DATEFORMAT\n2006,Journal Test Co,DD/MM/YYYY\n"}});
  const PreviewPrint printed = PrintJournalFromPreview(folder, 2, [&](TppPrintDialog& dialog) {
    dialog.cbxPrinters->SetItemIndex(dialog.cbxPrinters->Items()->IndexOf("KovarTrays"));
    // The change handler is called by hand after the selection is set, as ChoosePdfFile does for
    // the file types.
    dialog.cbxPrintersChange(dialog.cbxPrinters);
    dialog.rdbPages->SetChecked(true);
    dialog.edtPageRange->SetText("2");
  });
  EXPECT_EQ(printed.dialogs, 1);
  EXPECT_TRUE(printed.messages.empty());
  ASSERT_FALSE(printed.dump.empty());
  ASSERT_TRUE(WaitForFile(Output("KovarTrays")));
  // The helper set the report to KovarPlain, so a file there would mean that the printer chosen in
  // the dialog was ignored.
  EXPECT_FALSE(std::filesystem::exists(Output("KovarPlain")));
  // One page, although the report has at least two: only the page in the range was printed. The
  // dump was taken of page 2 as well, so the lines below must match.
  ASSERT_EQ(ReadPdfInfo(Output("KovarTrays")).Pages, 1);
  const std::vector<std::string> expected = DumpedLines(printed.dump);
  EXPECT_EQ(expected.front(), "Journal Test Co Date : 07/03/2026");
  EXPECT_EQ(PrintedLines(Output("KovarTrays"), 1), expected);
}

TEST_F(JournalPrinting, WithoutPrintersThePrintDialogSaysSoAndPrintsNothing) {
  SampleFolders folders;
  const std::string folder = folders.WithTables(
      "noprinter", {{"GLCOST", "DEBIT_CREDIT,COST_CENTRE,GLCODE,EMPCODE,AMOUNT,GLDESC\n"
                               "D,CC100,6100,SGPS001,10.00,Salaries\n"}});
  // Kept so that the switch can be undone after the dialog has run.
  const std::string server = Daemon::Instance().Server();
  UseServer("127.0.0.1:1");
  // Both lists hold printers read earlier, so each must be read again after every change of
  // server, here and on the way back.
  Printer()->Refresh();
  ppGetPrinterList()->Refresh();
  bool saidSo = false;
  // Reads the label while the dialog is open. The helper then presses OK, which brings up the
  // message expected below.
  const PreviewPrint printed = PrintJournalFromPreview(folder, 1, [&](TppPrintDialog& dialog) {
    saidSo = dialog.lblNoPrintersInstalled->Visible() && !dialog.cbxPrinters->Visible() &&
             dialog.lblNoPrintersInstalled->Caption() == "There are no printers connected to your computer.";
  });
  // The server is restored before the checks, so the tests that follow find their queues whatever
  // the outcome here.
  UseServer(server);
  Printer()->Refresh();
  ppGetPrinterList()->Refresh();
  EXPECT_EQ(printed.dialogs, 1);
  EXPECT_TRUE(saidSo);
  EXPECT_EQ(printed.messages, std::vector<String>{"There are no printers connected to your computer."});
  EXPECT_FALSE(std::filesystem::exists(Output("KovarPlain")));
}

}  // namespace
