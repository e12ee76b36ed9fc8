// The journal-shaped report with a header rule, a box and a logo exported through the print
// flow to "RTFFile", with text boxes and with a section per page, then read by the office
// suite (RTF to PDF) and poppler: pages, texts in order, columns at their tab stops, the logo
// once per page at the metafile's size, and the rule and the box as pixels where the drawing
// objects put them.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <cmath>
#include <filesystem>

#include "platform/runtime/tests/FileCheck.h"
#include "report/engine/Image.h"
#include "report/engine/Line.h"
#include "report/engine/Shape.h"
#include "report/engine/tests/JournalShapedReport.h"
#include "report/export/DeviceOptions.h"
#include "report/export/ExportDevices.h"
#include "report/export/tests/OfficeConversion.h"
#include "report/export/tests/PopplerReadBack.h"
#include "report/foundation/PrintFlow.h"
#include "report/foundation/tests/ReportFixture.h"

namespace {

namespace fs = std::filesystem;

double Points(Integer microns) { return microns * 72.0 / 25400; }

class RTFJournalExportTest : public JournalShapedFixture {
 protected:
  static constexpr int kRows = 40;  // two pages of 33 and 7 lines
  // In the header band, from its top left: the rule under the column titles, the box round the
  // date label and the logo beside the company's name.
  static constexpr Integer kRuleTop = 19500, kRuleWidth = 250000;
  static constexpr Integer kBoxLeft = 215000, kBoxTop = 0, kBoxWidth = 40000, kBoxHeight = 8000;
  static constexpr Integer kLogoLeft = 100000, kLogoTop = 1000;

  void SetUp() override {
    JournalShapedFixture::SetUp();
    RegisterJournalClasses();
    UnregisterExportDevices();
    RegisterExportDevices();
    Build(kRows);
    auto* header = dynamic_cast<TppBand*>(form->FindComponent("ppHeaderBand1"));
    auto* rule = new TppLine(form.get());
    rule->SetBand(header);
    rule->SetPosition(lpTop);
    rule->SetWeight(1);
    rule->SetmmLeft(0);
    rule->SetmmTop(kRuleTop);
    rule->SetmmWidth(kRuleWidth);
    rule->SetmmHeight(1000);
    auto* box = new TppShape(form.get());
    box->SetBand(header);
    box->Brush()->SetStyle(bsClear);
    box->SetmmLeft(kBoxLeft);
    box->SetmmTop(kBoxTop);
    box->SetmmWidth(kBoxWidth);
    box->SetmmHeight(kBoxHeight);
    // 40 x 20 pixels at 96 per inch, shown at its size.
    auto* logo = new TppImage(form.get());
    logo->SetBand(header);
    logo->SetmmLeft(kLogoLeft);
    logo->SetmmTop(kLogoTop);
    logo->SetmmWidth(10583);
    logo->SetmmHeight(5292);
    logo->SetStretch(true);
    TBitmap picture(40, 20, pf24bit);
    picture.Canvas()->Brush()->SetColor(clNavy);
    picture.Canvas()->FillRect(TRect{0, 0, 40, 20});
    logo->Picture()->SetGraphic(&picture);
  }
  void TearDown() override {
    ppSetProducerPrintFlow(nullptr);
    JournalShapedFixture::TearDown();
  }

  fs::path Export(const String& stem, bool useTextBox) {
    TExtraOptions options(nullptr);
    options.RTF()->UseTextBox = useTextBox;
    const String file = folder_.File(stem + ".rtf");
    ppInstallPrintFlow();
    report->SetShowPrintDialog(false);
    report->SetShowCancelDialog(false);
    report->SetDeviceType("RTFFile");
    report->SetTextFileName(file);
    report->Print();
    ppSetProducerPrintFlow(nullptr);
    return file;
  }

  TFixtureFolder folder_{"export-rtf-journal"};
};

TEST_F(RTFJournalExportTest, PagesTextsColumnsLogoRuleAndBoxSurviveAWordProcessor) {
  const std::vector<fs::path> files = {Export("boxed", true), Export("sections", false)};
  const fs::path folder = files[0].parent_path();
  ASSERT_EQ(officetest::ConvertFiles(files, "pdf", folder), "");
  const int pageCount = (kRows + journal::kRowsPerPage - 1) / journal::kRowsPerPage;
  ASSERT_EQ(pageCount, 2);
  for (const char* stem : {"boxed", "sections"}) {
    SCOPED_TRACE(stem);
    const fs::path pdf = folder / (String(stem) + ".pdf");
    const auto pages = pdftest::PageBoxWords(pdf.string());
    ASSERT_EQ(pages.size(), static_cast<std::size_t>(pageCount));

    // The page dump's texts in order: per page the company, the titles, the lines, the footer.
    const String layout = RunCommand("pdftotext -layout '" + pdf.string() + "' - 2>&1");
    std::vector<String> order;
    for (int row = 1; row <= kRows; ++row) {
      if ((row - 1) % journal::kRowsPerPage == 0) {
        order.insert(order.end(), {TJournalForm::kCompanyName, "Date :", "Cost Centre", "GL Code", "Description"});
      }
      order.insert(order.end(), {CostCentre(row), GlCode(row), Description(row), Side(row), AmountText(row)});
      if (row % journal::kRowsPerPage == 0 || row == kRows) order.push_back("General ledger journal");
    }
    std::size_t at = 0;
    for (const String& s : order) {
      at = layout.find(s, at);
      ASSERT_NE(at, String::npos) << s << " out of order in\n" << layout;
    }

    // Columns at their tab stops: left-aligned texts start there, amounts end at their right
    // edges (within a point); the page's left margin holds on every page.
    for (int page = 0; page < pageCount; ++page) {
      const int row = 1 + page * journal::kRowsPerPage;
      SCOPED_TRACE(page + 1);
      const pdftest::BoxWord* centre = pdftest::FindBoxWord(pages[page], CostCentre(row));
      const pdftest::BoxWord* code = pdftest::FindBoxWord(pages[page], GlCode(row));
      const pdftest::BoxWord* amount = pdftest::FindBoxWord(pages[page], AmountText(row));
      ASSERT_TRUE(centre && code && amount);
      EXPECT_NEAR(centre->xMin, Points(journal::kMargin), 1.0);
      EXPECT_NEAR(code->xMin, Points(journal::kMargin + 30000), 1.0);
      const Integer amountRight = Side(row) == "D" ? 150000 + 30000 : 190000 + 30000;
      EXPECT_NEAR(amount->xMax, Points(journal::kMargin + amountRight), 1.0);
    }

    // The logo, once per page, at the metafile's size.
    const std::vector<pdftest::ListedImage> images = pdftest::ListedImages(pdf.string());
    ASSERT_EQ(images.size(), static_cast<std::size_t>(pageCount));
    for (int page = 1; page <= pageCount; ++page) {
      EXPECT_EQ(images[page - 1].Page, page);
      EXPECT_EQ(images[page - 1].Width, 40);
      EXPECT_EQ(images[page - 1].Height, 20);
    }

    // The rule and the box on each page, rendered at 96 per inch.
    for (int page = 1; page <= pageCount; ++page) {
      SCOPED_TRACE(page);
      const String png = (folder / (String(stem) + std::to_string(page))).string();
      RunCommand("pdftoppm -png -r 96 -singlefile -f " + std::to_string(page) + " -l " + std::to_string(page) +
                 " '" + pdf.string() + "' '" + png + "'");
      const QImage image(QString::fromStdString(png + ".png"));
      ASSERT_FALSE(image.isNull());
      const auto pixel = [](Integer microns) { return static_cast<int>(std::lround(microns * 96.0 / 25400)); };
      // Any dark pixel within two of the spot, across the line's direction.
      const auto darkNear = [&](int x, int y, bool across) {
        for (int d = -2; d <= 2; ++d)
          if (qGray(image.pixel(across ? x + d : x, across ? y : y + d)) < 128) return true;
        return false;
      };
      const int top = pixel(journal::kMargin);
      EXPECT_TRUE(darkNear(pixel(journal::kMargin + kRuleWidth / 2), top + pixel(kRuleTop), false));
      EXPECT_FALSE(darkNear(pixel(journal::kMargin + kRuleWidth / 2), top + pixel(kRuleTop) + 8, false));
      const int boxLeft = pixel(journal::kMargin + kBoxLeft), boxRight = pixel(journal::kMargin + kBoxLeft + kBoxWidth);
      const int boxMiddle = top + pixel(kBoxTop + kBoxHeight / 2);
      EXPECT_TRUE(darkNear(boxLeft, boxMiddle, true));
      EXPECT_TRUE(darkNear(boxRight, boxMiddle, true));
      EXPECT_TRUE(darkNear((boxLeft + boxRight) / 2, top + pixel(kBoxTop + kBoxHeight), false));
      EXPECT_FALSE(darkNear(boxLeft - 8, boxMiddle, true));
    }
  }
}

}  // namespace
