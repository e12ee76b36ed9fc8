// What the engine keeps for every data view besides its pipelines: the window's tool sets, the
// chosen tool, the wizard's next step and the session class.
#include <gtest/gtest.h>

#include "report/engine/DataView.h"

namespace {

class BareView : public TdaDataView {
 public:
  using TdaDataView::TdaDataView;
  int GetDataPipelineCount() const override { return 0; }
  TppDataPipeline* GetDataPipeline(int) const override { return nullptr; }
};

}  // namespace

TEST(DataViewTools, ANewViewOffersAndEnablesToolsOneToSevenAndNineAndNoSession) {
  BareView view(nullptr);
  EXPECT_EQ(view.AvailableTools(), 0x02FE);
  EXPECT_EQ(view.EnabledTools(), 0x02FE);
  EXPECT_EQ(view.SelectedTool(), 0);
  EXPECT_EQ(view.NextStep(), 0);
  EXPECT_EQ(view.SessionClass(), nullptr);
  // Preview and SQL only: bits 1 and 9.
  view.SetEnabledTools(daTool(1) | daTool(9));
  EXPECT_EQ(view.EnabledTools(), 514);
  EXPECT_EQ(view.AvailableTools(), daDefaultTools);
  view.SetAvailableTools(daDefaultTools | daTool(8));
  EXPECT_EQ(view.AvailableTools(), 0x03FE);
  view.SetSelectedTool(8);
  view.SetNextStep(2);
  EXPECT_EQ(view.SelectedTool(), 8);
  EXPECT_EQ(view.NextStep(), 2);
}
