// The crosstab selected in the designer: the edit toolbar's box lists the report's pipelines
// and a choice binds the crosstab, as a clerk binds it without the Object Inspector.
#include <gtest/gtest.h>

#include <QtWidgets/QComboBox>

#include "platform/gui/ComboBox.h"
#include "platform/runtime/StringList.h"
#include "report/crosstab/CrossTab.h"
#include "report/designer/tests/DesignerWindowBench.h"
#include "report/designer/docks/DesignerToolbars.h"
#include "report/engine/DBPipeline.h"

namespace {

using CrossTabEditBox = DesignerWindowBench;

TEST_F(CrossTabEditBox, ListsTheReportsPipelinesAndAChoiceBindsTheCrossTab) {
  auto* sales = new TppDBPipeline(&owner_);
  sales->SetName("plSales");
  sales->SetUserName("Sales");
  auto* costs = new TppDBPipeline(&owner_);
  costs->SetName("plCosts");
  costs->SetUserName("Costs");
  report_->SetDataPipeline(sales);
  auto* crossTab = new TppCrossTab(&owner_);
  crossTab->SetName("CrossTab1");
  crossTab->SetBand(detail_);
  TppDesignerWindow* w = Open();
  auto* edit = dynamic_cast<TppEditToolbar*>(w->FindComponent("Edit"));
  ASSERT_NE(edit, nullptr);
  Select({crossTab});
  w->ToolWindows().RefreshToolbars();
  TComboBox* box = edit->PanelComboBox();
  ASSERT_TRUE(box->Visible()) << "the pipeline box shown for the crosstab";
  const Integer choice = box->Items()->IndexOf("Costs");
  ASSERT_GE(choice, 0) << "the report's pipelines listed";
  EXPECT_GE(box->Items()->IndexOf("Sales"), 0);
  report_->SetModified(false);
  auto* shown = qobject_cast<QComboBox*>(box->Widget());
  ASSERT_NE(shown, nullptr);
  shown->setCurrentIndex(choice);
  Q_EMIT shown->activated(choice);  // as the user's pick in the list does
  EXPECT_EQ(crossTab->DataPipeline(), costs);
  EXPECT_TRUE(report_->Modified());
}

}  // namespace
