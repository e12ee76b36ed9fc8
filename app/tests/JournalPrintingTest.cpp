// The journal dialog's printing on the private CUPS daemon's queues: the reports' printers
// and papers, and the viewer's line printing read back from the PDF it made.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>

#include "app/FormViewer.h"
#include "app/PayrollPrinters.h"
#include "app/SystemPrinterList.h"
#include "app/tests/JournalDialogSupport.h"
#include "app/tests/SampleFolders.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Printer.h"
#include "platform/gui/Screen.h"
#include "platform/gui/tests/PrintTestSupport.h"
#include "platform/richedit/RichEdit.h"
#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/SysUtils.h"
#include "report/foundation/PrinterList.h"
#include "report/foundation/PrinterSetup.h"
#include "report/engine/Report.h"

using namespace printtest;

namespace {

class JournalPrinting : public CupsTest {
 protected:
  void SetUp() override {
    CupsTest::SetUp();
    if (IsSkipped()) return;
    // The printer lists were read before this process's daemon ran, if at all.
    Printer()->Refresh();
    ppGetPrinterList()->Refresh();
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
  for (Integer index : {0, -1}) {
    SCOPED_TRACE(index);
    std::vector<std::pair<String, String>> setups;
    journaltest::ShowDialog(
        folder, "GEP", [&](TQRJNDia& d) { d.Session.PrinterIndex = index; },
        [&](TQRJNDia& d) {
          for (TppReport* report : {d.ppReport1, d.ppReport2, d.ppReport3})
            setups.emplace_back(report->PrinterSetup()->PrinterName(), report->PrinterSetup()->GetPaperName());
        });
    ASSERT_EQ(setups.size(), 3u);
    for (const auto& [printer, paper] : setups) {
      EXPECT_EQ(printer, index == 0 ? firstPrinter : String("Default"));
      EXPECT_EQ(paper, DefaultPaperName());
    }
  }
}

std::string LineText(Integer n) {
  std::string digits = std::to_string(n);
  return "Line" + std::string(4 - digits.size(), '0') + digits;
}

// The words of one page with their top edges in points, from pdftotext's bounding boxes.
std::vector<std::pair<std::string, double>> PageWords(const std::string& file, int page) {
  const std::string html = Run("pdftotext -bbox -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" +
                               file + "' - 2>&1");
  std::vector<std::pair<std::string, double>> words;
  const std::string top = "yMin=\"";
  for (std::size_t at = html.find("<word "); at != std::string::npos; at = html.find("<word ", at + 1)) {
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
  RegisterFormViewer();
  std::unique_ptr<TFormViewer> viewer(NewFormViewer());
  viewer->ModeText = "BANKDISK";
  viewer->Show();
  EXPECT_EQ(viewer->wwDBComboBox1->Text(), "9");

  // 12 chosen in the list: the combo selects it and reports the change to its handler.
  viewer->wwDBComboBox1->SetItemIndex(viewer->wwDBComboBox1->Items()->IndexOf("12"));
  viewer->wwDBComboBox1->OnChange.CallIfAssigned(viewer->wwDBComboBox1);
  EXPECT_EQ(viewer->wwDBRichEdit1->Font()->Size(), 12);

  Printer()->SetPrinterIndex(Printer()->Printers()->IndexOf("KovarPlain"));
  Printer()->Canvas()->Font()->SetName("Courier New");
  Printer()->Canvas()->Font()->SetSize(12);
  const Integer lineHeight = std::abs(Printer()->Canvas()->Font()->Height());
  const Integer pageLines = Printer()->PageHeight() / lineHeight;
  const Integer pixelHeight = Printer()->PageHeight();
  const Integer count = 2 * pageLines;
  for (Integer i = 1; i <= count; ++i) viewer->wwDBRichEdit1->Lines()->Add(LineText(i));

  TestKit::Click(viewer->SpeedButton1);
  ASSERT_TRUE(WaitForFile(Output("KovarPlain")));
  const PdfInfo info = ReadPdfInfo(Output("KovarPlain"));
  ASSERT_EQ(info.Pages, 3);
  const double pointsPerPixel = info.Sizes[0].second / pixelHeight;

  const std::vector<Integer> perPage{pageLines - 12, pageLines - 10, count - (pageLines - 12) - (pageLines - 10)};
  Integer next = 1;
  for (int page = 1; page <= 3; ++page) {
    SCOPED_TRACE(page);
    const auto words = PageWords(Output("KovarPlain"), page);
    ASSERT_EQ(static_cast<Integer>(words.size()), perPage[page - 1]);
    for (const auto& [text, top] : words) EXPECT_EQ(text, LineText(next++));
    EXPECT_NEAR(words.front().second, 3 * lineHeight * pointsPerPixel, 0.5 * lineHeight * pointsPerPixel);
  }
  EXPECT_EQ(next, count + 1);
}

}  // namespace
