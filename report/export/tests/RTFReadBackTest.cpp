// The RTF writer's documents read by an independent word processor: converted to PDF by the
// office suite, then read back with poppler's tools (page count, texts in order, where the
// tab-stopped columns landed).
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "platform/automation/tests/FileCheck.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/tests/IoTestFolder.h"
#include "report/export/ExportFormats.h"
#include "report/export/ExportRoutines.h"
#include "report/export/tests/OfficeConversion.h"

namespace {

namespace fs = std::filesystem;

struct PlacedWord {
  double xMin, yMin;
  String text;
};

// The value of attribute name in the element starting at the position.
double Attribute(const String& html, std::size_t at, const String& name) {
  const std::size_t value = html.find(name + "=\"", at) + name.size() + 2;
  return std::stod(html.substr(value, html.find('"', value) - value));
}

// The words of every page as pdftotext -bbox places them, in points from the page's top left.
std::vector<std::vector<PlacedWord>> PageWords(const fs::path& pdf) {
  const String html = RunCommand("pdftotext -bbox '" + pdf.string() + "' - 2>&1");
  std::vector<std::vector<PlacedWord>> pages;
  for (std::size_t pos = 0;;) {
    const std::size_t pageAt = html.find("<page ", pos), wordAt = html.find("<word ", pos);
    if (wordAt == String::npos) break;
    if (pageAt < wordAt) {
      pages.emplace_back();
      pos = pageAt + 1;
      continue;
    }
    const std::size_t textAt = html.find('>', wordAt) + 1;
    if (!pages.empty())
      pages.back().push_back({Attribute(html, wordAt, "xMin"), Attribute(html, wordAt, "yMin"),
                              html.substr(textAt, html.find("</word>", textAt) - textAt)});
    pos = textAt;
  }
  // Pages after the last word count too.
  std::size_t count = 0;
  for (std::size_t at = html.find("<page "); at != String::npos; at = html.find("<page ", at + 1)) ++count;
  pages.resize(std::max(count, pages.size()));
  return pages;
}

const PlacedWord* Find(const std::vector<PlacedWord>& words, const String& text) {
  for (const PlacedWord& w : words)
    if (w.text == text) return &w;
  return nullptr;
}

class RTFReadBackTest : public IoTestFolder {
 protected:
  void SetUp() override {
    IoTestFolder::SetUp();
    EnsureGuiApplication();
  }

  // Two pages of a pay list: a heading, columns at 60 mm (left) and 150 mm (right edge), a rule
  // under the heading and a box round the total.
  fs::path Write(const String& stem, bool useTextBox) {
    TRTFFormat writer;
    writer.GlobalOptions()->RTF()->UseTextBox = useTextBox;
    TFileStream file((fs::path(Root()) / (stem + ".rtf")).string(), fmCreate);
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
    return fs::path(Root()) / (stem + ".rtf");
  }
};

TEST_F(RTFReadBackTest, PagesTextsAndColumnsSurviveAWordProcessor) {
  const std::vector<fs::path> files = {Write("boxed", true), Write("sections", false)};
  const std::string problem = officetest::ConvertFiles(files, "pdf", Root());
  if (problem.find("not installed") != std::string::npos) GTEST_SKIP() << problem;
  ASSERT_EQ(problem, "");
  for (const char* stem : {"boxed", "sections"}) {
    SCOPED_TRACE(stem);
    const fs::path pdf = fs::path(Root()) / (String(stem) + ".pdf");
    const auto pages = PageWords(pdf);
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
    const String images = RunCommand("pdfimages -list '" + pdf.string() + "' 2>&1");
    std::istringstream rows(images);
    String line;
    std::getline(rows, line);
    std::getline(rows, line);
    for (int page = 1; page <= 2; ++page) {
      ASSERT_TRUE(std::getline(rows, line)) << images;
      std::istringstream row(line);
      int onPage = 0, number = 0, width = 0, height = 0;
      String type;
      row >> onPage >> number >> type >> width >> height;
      EXPECT_EQ(onPage, page) << images;
      EXPECT_EQ(width, 40) << images;
      EXPECT_EQ(height, 20) << images;
    }
    EXPECT_FALSE(std::getline(rows, line)) << images;
    // Points from the page's left edge: 60 mm is 170.08 points; the right column's numbers end
    // at 150 mm, 425.2 points.
    for (const auto& words : pages) {
      const PlacedWord* dept = Find(words, "Dept1");
      ASSERT_NE(dept, nullptr);
      EXPECT_NEAR(dept->xMin, 170.08, 1.0);
      const PlacedWord* name = Find(words, "Name1");
      ASSERT_NE(name, nullptr);
      EXPECT_NEAR(name->xMin, 56.69, 1.0);
    }
  }
}

}  // namespace
