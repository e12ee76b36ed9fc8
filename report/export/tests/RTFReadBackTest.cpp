// The RTF writer's documents read by an independent word processor: converted to PDF by the
// office suite, then read back with poppler's tools (page count, texts in order, where the
// tab-stopped columns landed, how many pages full pages make, the characters of a font of the
// default charset).
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/runtime/tests/FileCheck.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/tests/IoTestFolder.h"
#include "report/export/ExportFormats.h"
#include "report/export/ExportRoutines.h"
#include "report/export/tests/OfficeConversion.h"
#include "report/export/tests/PopplerReadBack.h"

namespace {

namespace fs = std::filesystem;

class RTFReadBackTest : public IoTestFolder {
 protected:
  void SetUp() override {
    IoTestFolder::SetUp();
    EnsureGuiApplication();
  }
  static void TearDownTestSuite() {
    if (!suiteFolder_.empty()) fs::remove_all(suiteFolder_);
    suiteFolder_.clear();
    converted_ = false;
  }

  // The suite's four documents, written and converted to PDF by one call to the office suite in
  // a folder the suite's tests share. Answers what went wrong, or an empty text.
  static std::string Converted() {
    if (!converted_) {
      converted_ = true;
      suiteFolder_ = MakeTempFolder("kovar-rtf-read-");
      if (suiteFolder_.empty()) return problem_ = "no temporary folder";
      const std::vector<fs::path> files = {WriteFull("full-boxed", true), WriteFull("full-sections", false),
                                           Write("boxed", true), Write("sections", false)};
      problem_ = officetest::ConvertFiles(files, "pdf", suiteFolder_);
    }
    return problem_;
  }
  static fs::path Pdf(const char* stem) { return fs::path(suiteFolder_) / (String(stem) + ".pdf"); }

  // Two pages of a pay list: a heading, columns at 60 mm (left) and 150 mm (right edge), a rule
  // under the heading and a box round the total.
  static fs::path Write(const String& stem, bool useTextBox) {
    TRTFFormat writer;
    writer.GlobalOptions()->RTF()->UseTextBox = useTextBox;
    TFileStream file((fs::path(suiteFolder_) / (stem + ".rtf")).string(), fmCreate);
    writer.Stream = &file;
    writer.BeginDocument();
    for (int page = 1; page <= 2; ++page) {
      writer.PageInfo().LastPage = page == 2;
      writer.BeginPage();
      const auto text = [&](Integer top, Integer left, Integer width, const String& s, Byte alignment) {
        TReportTextItem* item = writer.AddTextItem(top, left, 5000, width);
        item->Text = s;
        item->Alignment = alignment;
        item->Font()->SetName("Liberation Serif");
        item->Font()->SetSize(10);
      };
      text(20000, 20000, 60000, "Payslips" + IntToStr(page), 0);
      TReportLineItem* rule = writer.AddLineItem(26000, 20000, 1000, 150000);
      rule->Position = lpTopEdge;
      rule->Weight = 1;
      for (int row = 0; row < 3; ++row) {
        const Integer top = 40000 + row * 6000;
        text(top, 20000, 30000, "Name" + IntToStr(row), 0);
        text(top, 60000, 30000, "Dept" + IntToStr(row), 0);
        text(top, 120000, 30000, IntToStr(1000 + row) + ".00", 2);
      }
      TReportShapeItem* box = writer.AddShapeItem(70000, 110000, 8000, 42000);
      box->Brush()->SetStyle(bsClear);
      text(71000, 120000, 30000, "Total", 2);
      // The logo: 40 x 20 pixels at 96 per inch.
      TReportImageItem* logo = writer.AddImageItem(90000, 20000, 5292, 10583);
      TBitmap bitmap;
      bitmap.SetSize(40, 20);
      bitmap.Canvas()->Brush()->SetColor(clGreen);
      bitmap.Canvas()->FillRect(Rect(0, 0, 40, 20));
      logo->Picture()->Assign(&bitmap);
      logo->Stretch = true;
      writer.EndPage();
    }
    writer.EndDocument();
    return fs::path(suiteFolder_) / (stem + ".rtf");
  }

  // Two pages each filled to 150 twips above the bottom margin by ten rows of a text and a rule,
  // the texts in a font of the default charset.
  static fs::path WriteFull(const String& stem, bool useTextBox) {
    TRTFFormat writer;
    writer.GlobalOptions()->RTF()->UseTextBox = useTextBox;
    TFileStream file((fs::path(suiteFolder_) / (stem + ".rtf")).string(), fmCreate);
    writer.Stream = &file;
    writer.BeginDocument();
    for (int page = 1; page <= 2; ++page) {
      writer.PageInfo().LastPage = page == 2;
      writer.BeginPage();
      for (int row = 0; row < 10; ++row) {
        const Integer top = 6350 + row * 26400;  // 1,497 twips a row: 14,970 of the page's 15,120
        TReportTextItem* item = writer.AddTextItem(top, 20000, 26400, 80000);
        item->Text = "Z\xFCrich \x96 5 \x80 row" + IntToStr(page) + "-" + IntToStr(row);
        item->Font()->SetName("Liberation Serif");
        item->Font()->SetSize(10);
        TReportLineItem* rule = writer.AddLineItem(top + 1000, 20000, 1000, 150000);
        rule->Position = lpTopEdge;
        rule->Weight = 1;
      }
      writer.EndPage();
    }
    writer.EndDocument();
    return fs::path(suiteFolder_) / (stem + ".rtf");
  }

  static inline String suiteFolder_;
  static inline bool converted_ = false;
  static inline std::string problem_;
};

TEST_F(RTFReadBackTest, FullPagesBreakOnceAndTextsKeepTheirCharacters) {
  const std::string problem = Converted();
  if (problem.find("not installed") != std::string::npos) GTEST_SKIP() << problem;
  ASSERT_EQ(problem, "");
  for (const char* stem : {"full-boxed", "full-sections"}) {
    SCOPED_TRACE(stem);
    const fs::path pdf = Pdf(stem);
    const auto pages = pdftest::PageBoxWords(pdf.string());
    ASSERT_EQ(pages.size(), 2u);
    // The second page's rows where the first page's are.
    const pdftest::BoxWord* first = pdftest::FindBoxWord(pages[0], "row1-0");
    const pdftest::BoxWord* second = pdftest::FindBoxWord(pages[1], "row2-0");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NEAR(first->yMin, second->yMin, 0.5);
    const String text = RunCommand("pdftotext -f 2 -l 2 '" + pdf.string() + "' - 2>&1");
    EXPECT_NE(text.find("Z\u00FCrich \u2013 5 \u20AC row2-9"), String::npos) << text;
  }
}

TEST_F(RTFReadBackTest, PagesTextsAndColumnsSurviveAWordProcessor) {
  const std::string problem = Converted();
  if (problem.find("not installed") != std::string::npos) GTEST_SKIP() << problem;
  ASSERT_EQ(problem, "");
  for (const char* stem : {"boxed", "sections"}) {
    SCOPED_TRACE(stem);
    const fs::path pdf = Pdf(stem);
    const auto pages = pdftest::PageBoxWords(pdf.string());
    ASSERT_EQ(pages.size(), 2u);
    const String layout = RunCommand("pdftotext -layout '" + pdf.string() + "' - 2>&1");
    const std::vector<String> order = {"Payslips1", "Name0", "Dept0", "1000.00", "Name2", "1002.00", "Total",
                                       "Payslips2", "Name0"};
    std::size_t at = 0;
    for (const String& s : order) {
      at = layout.find(s, at);
      ASSERT_NE(at, String::npos) << s << " out of order in\n" << layout;
    }
    // The logo, once per page, at the metafile's size.
    const std::vector<pdftest::ListedImage> images = pdftest::ListedImages(pdf.string());
    ASSERT_EQ(images.size(), 2u);
    for (int page = 1; page <= 2; ++page) {
      EXPECT_EQ(images[page - 1].Page, page);
      EXPECT_EQ(images[page - 1].Width, 40);
      EXPECT_EQ(images[page - 1].Height, 20);
    }
    // Points from the page's left edge: 60 mm is 170.08 points; the right column's numbers end
    // at 150 mm, 425.2 points.
    for (const auto& words : pages) {
      const pdftest::BoxWord* dept = pdftest::FindBoxWord(words, "Dept1");
      ASSERT_NE(dept, nullptr);
      EXPECT_NEAR(dept->xMin, 170.08, 1.0);
      const pdftest::BoxWord* name = pdftest::FindBoxWord(words, "Name1");
      ASSERT_NE(name, nullptr);
      EXPECT_NEAR(name->xMin, 56.69, 1.0);
    }
  }
}

}  // namespace
