// The rich-edit control printing through the private CUPS daemon, its PDF read back: a long
// document over several pages with no line lost or repeated, the page rectangle, an empty
// document as one empty page.
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <cstdlib>

#include "platform/gui/Form.h"
#include "platform/gui/Printer.h"
#include "platform/gui/PrinterDeviceMode.h"
#include "platform/gui/tests/PrintTestSupport.h"
#include "platform/richedit/RichEdit.h"
#include "platform/runtime/SysUtils.h"

namespace {

class RichEditPrint : public printtest::CupsTest {
 protected:
  void SetUp() override {
    printtest::CupsTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    saved_ = SetPrinter(std::make_unique<TPrinter>());
    TDeviceMode a4 = DefaultDeviceMode("KovarPlain");
    a4.dmPaperSize = DMPAPER_A4;
    a4.dmOrientation = DMORIENT_PORTRAIT;
    Printer()->SetPrinter("KovarPlain", "", "", &a4);
    form_ = std::make_unique<TForm>(nullptr);
    edit_ = new TRichEdit(form_.get());
    edit_->SetParent(form_.get());
  }
  void TearDown() override {
    form_.reset();
    if (saved_) SetPrinter(std::move(saved_));
  }
  // Prints and answers the pages' text, one string a page.
  std::vector<std::string> PrintAndRead(const String& caption, printtest::PdfInfo* info = nullptr) {
    std::filesystem::remove(Output("KovarPlain"));
    edit_->Print(caption);
    std::vector<std::string> pages;
    const std::string file = Output("KovarPlain");
    EXPECT_TRUE(printtest::WaitForFile(file));
    const printtest::PdfInfo read = printtest::ReadPdfInfo(file);
    for (int page = 1; page <= read.Pages; ++page) pages.push_back(printtest::PageText(file, page));
    if (info) *info = read;
    return pages;
  }
  void FillLines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "Line " + IntToStr(1000 + i) + " of the payroll notes\r\n";
    edit_->SetText(text);
  }

  std::unique_ptr<TPrinter> saved_;
  std::unique_ptr<TForm> form_;
  TRichEdit* edit_ = nullptr;
};

// The numbers of the "Line NNNN" marks in the text, in order.
std::vector<int> Marks(const std::string& text) {
  std::vector<int> marks;
  const std::string mark = "Line 1";
  for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
    const std::string digits = text.substr(at + 5, 4);
    if (digits.size() == 4 && digits.find_first_not_of("0123456789") == std::string::npos)
      marks.push_back(std::stoi(digits));
  }
  return marks;
}

// The number after `name="` in a word box of pdftotext's -bbox output.
double BoxValue(const std::string& boxes, std::size_t word, const std::string& name) {
  const std::size_t at = boxes.find(name + "=\"", word);
  return at == std::string::npos ? -1 : std::strtod(boxes.c_str() + at + name.size() + 2, nullptr);
}

TEST_F(RichEditPrint, ALongDocumentComesOutOnA4PagesWithEveryLineOnce) {
  FillLines(150);
  printtest::PdfInfo info;
  const std::vector<std::string> pages = PrintAndRead("Payroll notes", &info);
  ASSERT_GE(pages.size(), 3u);
  EXPECT_EQ(info.Title, "Payroll notes");
  for (const auto& size : info.Sizes) {
    EXPECT_NEAR(size.first, printtest::Points(210), 1.0);
    EXPECT_NEAR(size.second, printtest::Points(297), 1.0);
  }
  std::vector<int> all;
  for (const std::string& page : pages) {
    const std::vector<int> marks = Marks(page);
    EXPECT_FALSE(marks.empty()) << "an empty page";
    all.insert(all.end(), marks.begin(), marks.end());
  }
  ASSERT_EQ(all.size(), 150u);
  for (int i = 0; i < 150; ++i) EXPECT_EQ(all[static_cast<std::size_t>(i)], 1000 + i);
}

TEST_F(RichEditPrint, ThePageRectangleHoldsTheText) {
  FillLines(150);
  const std::size_t fullPages = PrintAndRead("Full").size();
  // The lower half of each page only: twice the pages, none of the text in the upper half.
  const Integer width = Printer()->PageWidth(), height = Printer()->PageHeight();
  edit_->SetPageRect(TRect{width / 4, height / 2, width, height});
  std::filesystem::remove(Output("KovarPlain"));
  edit_->Print("Half");
  const std::string file = Output("KovarPlain");
  ASSERT_TRUE(printtest::WaitForFile(file));
  const printtest::PdfInfo info = printtest::ReadPdfInfo(file);
  EXPECT_GE(info.Pages, static_cast<int>(fullPages) * 2 - 1);
  EXPECT_LE(info.Pages, static_cast<int>(fullPages) * 2 + 1);
  // Word boxes of the first page: every word below the middle and right of the quarter.
  const std::string boxes = printtest::Run("pdftotext -bbox -f 1 -l 1 '" + file + "' - 2>&1");
  int words = 0;
  for (std::size_t at = boxes.find("<word "); at != std::string::npos; at = boxes.find("<word ", at + 1), ++words) {
    EXPECT_GE(BoxValue(boxes, at, "xMin"), printtest::Points(210) / 4 - 2);
    EXPECT_GE(BoxValue(boxes, at, "yMin"), printtest::Points(297) / 2 - 2);
  }
  EXPECT_GT(words, 10);
}

TEST_F(RichEditPrint, AnEmptyDocumentIsOneEmptyPage) {
  edit_->Clear();
  const std::vector<std::string> pages = PrintAndRead("Empty");
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].find_first_not_of(" \r\n\f"), std::string::npos) << pages[0];
}

}  // namespace
