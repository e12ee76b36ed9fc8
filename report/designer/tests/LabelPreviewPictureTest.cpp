// The label wizard's preview page as drawn: after choosing stock 5160 (three labels 2.63 inch
// wide at 0.19, 2.94 and 5.69 inch on a Letter page) the page shows three columns of label
// outlines, the first one's left edge 0.19 inch into the page.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/components/Component.h"
#include "platform/gui/tests/WidgetPictures.h"
#include "report/designer/wizards/LabelTemplateWizard.h"
#include "report/designer/tests/DialogRun.h"
#include "report/engine/Report.h"
#include "report/preview/Viewer.h"

namespace {

class TLabelPictureHost : public TObject {
  KOVAR_CLASS(TLabelPictureHost, TObject)
  TLabelPictureHost() = default;
  void CreateReport(TObject*, const String&, TppCustomReport*& aReport) { aReport = Report; }
  TppCustomReport* Report = nullptr;
};

bool IsWhite(QRgb c) { return qRed(c) > 240 && qGreen(c) > 240 && qBlue(c) > 240; }
bool IsDark(QRgb c) { return qRed(c) < 96 && qGreen(c) < 96 && qBlue(c) < 96; }

// The box around the picture's white pixels inside the viewer's bevelled border: the page on
// the viewer's gray.
QRect WhiteBox(const QImage& aImage) {
  constexpr int kBorder = 4;
  QRect box;
  for (int y = kBorder; y < aImage.height() - kBorder; ++y)
    for (int x = kBorder; x < aImage.width() - kBorder; ++x)
      if (IsWhite(aImage.pixel(x, y))) box |= QRect(x, y, 1, 1);
  return box;
}

TEST(LabelPreviewPictureTest, Stock5160ShowsThreeColumnsOfLabelOutlines) {
  TComponent owner{nullptr};
  auto* report = new TppReport(&owner);
  report->AddFlags(ppcfDesigning);
  report->CreateDefaultBands();
  TLabelPictureHost host;
  host.Report = report;
  TppLabelTemplateWizard wizard(nullptr);
  wizard.OnCreateReport = TppCreateReportEvent(&host, &TLabelPictureHost::CreateReport);

  TDialogRun run;
  QImage picture;
  run.ShowFrom<TppLabelTemplateWizardDialog>([&] { wizard.Execute(); }, [&](TppLabelTemplateWizardDialog& d) {
    const Integer at = d.lbxLabels->Items()->IndexOf("5160 - Address");
    ASSERT_GE(at, 0);
    d.lbxLabels->SetItemIndex(at);
    d.lbxLabels->OnChange.CallIfAssigned(d.lbxLabels);
    picture = WidgetPicture(d.Viewer);
    TestKit::Click(d.btnCancel);
  });
  ASSERT_EQ(run.Shown, 1);
  ASSERT_FALSE(picture.isNull());

  // The page: the white area on the viewer; Letter is 8.5 x 11 inches.
  const QRect page = WhiteBox(picture);
  const int left = page.left(), right = page.right(), top = page.top(), bottom = page.bottom();
  const double perInch = (right - left + 1) / 8.5;
  ASSERT_GT(perInch, 10) << "a page too small to tell";
  EXPECT_NEAR((bottom - top + 1) / perInch, 11, 0.3) << "the whole Letter page shows";

  // Across the middle of the first row of labels (top margin 0.5, label 1 inch high).
  const int y = top + static_cast<int>(std::lround(1.0 * perInch));
  const auto x = [&](double inches) { return left + inches * perInch; };
  std::vector<int> dark;
  for (int px = left; px <= right; ++px)
    if (IsDark(picture.pixel(px, y))) dark.push_back(px);
  ASSERT_FALSE(dark.empty()) << "no label outline on the page";
  EXPECT_NEAR(dark.front(), x(0.19), 1.5) << "the first label's left edge";
  // Each column's left and right edges have ink; the labels' insides have none.
  for (double column : {0.19, 2.94, 5.69}) {
    for (double edge : {column, column + 2.63}) {
      bool inked = false;
      for (int px : dark) inked = inked || std::abs(px - x(edge)) <= 1.5;
      EXPECT_TRUE(inked) << "an outline at " << edge << " inch";
    }
    for (int px : dark) EXPECT_FALSE(px > x(column) + 3 && px < x(column + 2.63) - 3) << "ink inside a label at " << px;
  }
}

}  // namespace
