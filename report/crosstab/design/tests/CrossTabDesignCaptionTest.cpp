// A crosstab on the designer's design page offscreen names the data it reads once bound: the
// picture drawn before the binding does not stay on the page, whether the pipeline is chosen
// later or found when a saved layout is read again.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include "platform/gui/TestKit.h"
#include "platform/gui/WinControl.h"
#include "platform/runtime/Streams.h"
#include "report/crosstab/CrossTab.h"
#include "report/crosstab/design/tests/CrossTabReadBench.h"
#include "report/engine/DBPipeline.h"

namespace {

class CrossTabDesignCaption : public CrossTabReadBench {
 protected:
  TppCrossTab* AddCrossTab() { return Add<TppCrossTab>(header_, "CrossTab1", 8, 4, 300, 19); }
  TppDBPipeline* AddPipeline(const char* aName) {
    auto* pipeline = new TppDBPipeline(&owner_);
    pipeline->SetName(aName);
    pipeline->SetUserName(aName);
    return pipeline;
  }
  // What the page shows of the component: its control painted as the page paints it.
  static QImage Shown(TppPrintable* aComponent) {
    TestKit::ProcessMessages();
    TControl* control = aComponent->DesignControl();
    const QRect area(control->Left(), control->Top(), control->Width(), control->Height());
    return control->Parent()->Widget()->grab(area).toImage();
  }
};

TEST_F(CrossTabDesignCaption, BindingAPipelineRedrawsTheCaptionAndUnbindingBringsTheOldOneBack) {
  TppCrossTab* crossTab = AddCrossTab();
  Open();
  ASSERT_NE(crossTab->DesignControl(), nullptr);
  EXPECT_EQ(crossTab->GetCaption(), "CrossTab1: No Data Pipeline Assigned");
  const QImage unbound = Shown(crossTab);

  TppDBPipeline* costs = AddPipeline("GLCOST");
  crossTab->SetDataPipeline(costs);
  EXPECT_EQ(crossTab->GetCaption(), "CrossTab1: GLCOST");
  const QImage bound = Shown(crossTab);
  EXPECT_NE(bound, unbound) << "the page shows the pipeline's name";

  crossTab->SetDataPipeline(nullptr);
  EXPECT_EQ(Shown(crossTab), unbound);
}

TEST_F(CrossTabDesignCaption, AReadLayoutNamesThePipelineItFindsAfterTheCrossTab) {
  TppDBPipeline* costs = AddPipeline("GLCOST");
  TppCrossTab* crossTab = AddCrossTab();
  crossTab->SetDataPipeline(costs);
  Open();
  const QImage bound = Shown(crossTab);
  TMemoryStream saved;
  report_->Template()->SaveToStream(saved);

  // Read again with the pipeline made only after the crosstab is on the page.
  delete costs;
  ASSERT_EQ(crossTab->DataPipeline(), nullptr);
  saved.SetPosition(0);
  report_->Template()->LoadFromStream(saved);
  TestKit::ProcessMessages();
  TppCrossTab* read = nullptr;
  TppBand* header = report_->FindBand(ppBandKindNo::Header);
  for (int i = 0; i < header->GetObjectCount() && !read; ++i) read = dynamic_cast<TppCrossTab*>(header->GetObject(i));
  ASSERT_NE(read, nullptr);
  ASSERT_NE(read->DesignControl(), nullptr);
  const QImage unbound = Shown(read);
  EXPECT_NE(unbound, bound);
  TppDBPipeline* again = AddPipeline("GLCOST");
  report_->FixUpDataPipelines();
  ASSERT_EQ(read->DataPipeline(), again);
  EXPECT_EQ(read->GetCaption(), "CrossTab1: GLCOST");
  EXPECT_EQ(Shown(read), bound) << "the page shows the pipeline found";
}

}  // namespace
