// Report > Groups in the designer window under the real pointer: a group added on a data field
// with Start new page gets its header and footer bands in the workspace, and the preview
// breaks the pages on it. A picture of the window with the group's bands (designer-groups.png)
// goes to $KOVAR_DESIGNER_PICTURES, else to the temporary folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/gui/Button.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/Screen.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/realinput/RealInput.h"
#include "report/designer/xtests/DesignerPictures.h"
#include "report/designer/window/DesignerWindow.h"
#include "report/designer/xtests/DesignerRealBench.h"
#include "report/designer/window/Workspace.h"
#include "report/designer/dialogs/GroupDialog.h"
#include "report/designer/xtests/MenuClicks.h"
#include "report/engine/Band.h"
#include "report/engine/ComponentRegistry.h"
#include "report/engine/Group.h"
#include "report/engine/Report.h"
#include "report/engine/Text.h"
#include "report/engine/tests/RowsPipeline.h"
#include "report/foundation/tests/PrivateSettingsStorage.h"
#include "report/preview/Viewer.h"

namespace {

using namespace RealInput;
using namespace menuclicks;

TppGroupDialog* ShownGroupDialog() {
  auto* dialog = dynamic_cast<TppGroupDialog*>(Screen->ActiveForm());
  return dialog && dialog->FormState().Contains(fsModal) && OnScreen(dialog) ? dialog : nullptr;
}

// The centre of a page's tab on the screen.
QPoint TabPoint(TPageControl* aControl, TTabSheet* aSheet) {
  const TRect tab = aControl->TabRect(aSheet->PageIndex());
  return ScreenPointOf(aControl, (tab.Left + tab.Right) / 2, (tab.Top + tab.Bottom) / 2);
}

// Rows "AX", "AY", "BX": field F0 runs A, A, B, so a group on it with a new page gives two pages.
class DesignerGroupsRealTest : public DesignerWindowRealBench {
 protected:
  DesignerGroupsRealTest() : DesignerWindowRealBench("kovar-designergroupsreal") {}

  void SetUp() override {
    DesignerWindowRealBench::SetUp();
    if (IsSkipped()) return;
    rows_ = new TppRowsPipeline(&owner_);
    rows_->SetName("plRows");
    rows_->SetUserName("Rows");
    rows_->SetData({"F0", "F1"}, {{Variant(String("A")), Variant(String("X"))},
                                  {Variant(String("A")), Variant(String("Y"))},
                                  {Variant(String("B")), Variant(String("X"))}});
    // The pipeline makes its fields while open, as the designer's pipelines have them.
    rows_->Open();
    ASSERT_EQ(rows_->GetFieldCount(), 2);
    rows_->Close();
    report_->SetDataPipeline(rows_);
    auto* label = new TppLabel(&owner_);
    label->SetName("lblRow");
    label->SetCaption("Row");
    label->SetBand(report_->FindBand(ppBandKindNo::Detail));
    MakeWindow();
  }

  TppRowsPipeline* rows_ = nullptr;
};

TEST_F(DesignerGroupsRealTest, AGroupAddedThroughReportGroupsShowsItsBandsAndBreaksThePreview) {
  ASSERT_TRUE(ShowActive(window_.get()));
  ASSERT_TRUE(WaitUntil([&] { return OnScreen(window_->Workspace()); }));
  TMenuItem* groups = window_->MenuItemNamed("mniReportGroups");
  ASSERT_NE(groups, nullptr);
  TppGroupDialog* dialog = nullptr;
  ASSERT_TRUE(TSequence()
                  .Click(MenuBarEntry(window_.get(), window_->mniReport))
                  .WaitFor([&] { return MenuShows(groups); }, "the Report menu open")
                  .Click(ShownMenuEntry(groups))
                  .WaitFor([&] { return (dialog = ShownGroupDialog()) != nullptr; }, "the group dialog up")
                  .WaitFor([&] { return dialog->cbxBreakDescriptions->Items()->IndexOf("Rows.F0") == 0; },
                           "the fields offered")
                  .Do([&] {
                    // The field is chosen as the combo box reports a choice; the clicks are real.
                    dialog->cbxBreakDescriptions->SetItemIndex(0);
                    dialog->cbxBreakDescriptions->OnChange.CallIfAssigned(dialog->cbxBreakDescriptions);
                  })
                  .WaitFor([&] { return dialog->cbxBreakDescriptions->Text() == "Rows.F0"; }, "Rows.F0 chosen")
                  .Click([&] { return ScreenPointOf(dialog->btnAdd); })
                  .WaitFor([&] { return dialog->lstGroups->Items()->Count() == 1; }, "the group listed")
                  .Click([&] { return ScreenPointOf(dialog->cbxNewPage); })
                  .WaitFor([&] { return dialog->cbxNewPage->Checked(); }, "Start new page ticked")
                  .Click([&] { return ScreenPointOf(dialog->btnOK); })
                  .WaitFor([&] { return ShownGroupDialog() == nullptr && report_->GetGroupCount() == 1; },
                           "the dialog closed with the group made")
                  .Run());
  TppGroup* group = report_->GetGroup(0);
  EXPECT_EQ(group->BreakName(), "F0");
  EXPECT_TRUE(group->NewPage());
  // The workspace stacks the group's bands around the detail band.
  TppBand* header = report_->FindBand(ppBandKindNo::Header);
  TppBand* detail = report_->FindBand(ppBandKindNo::Detail);
  for (TppBand* band : {group->HeaderBand(), group->FooterBand()}) {
    ASSERT_NE(band, nullptr);
    ASSERT_NE(band->DesignPanel(), nullptr);
    EXPECT_TRUE(band->DesignPanel()->Visible());
  }
  EXPECT_LT(header->DesignPanel()->Top(), group->HeaderBand()->DesignPanel()->Top());
  EXPECT_LT(group->HeaderBand()->DesignPanel()->Top(), detail->DesignPanel()->Top());
  EXPECT_LT(detail->DesignPanel()->Top(), group->FooterBand()->DesignPanel()->Top());
  const std::filesystem::path pictures = DesignerPictureFolder();
  SaveScreenPicture((pictures / "designer-groups.png").string());

  // The preview: rows A, A on the first page and B on the second.
  TppViewer* viewer = window_->Viewer();
  ASSERT_TRUE(TSequence()
                  .Click([&] { return TabPoint(window_->pgcDesigner, window_->tshPreview); })
                  .WaitFor([&] { return window_->pgcDesigner->ActivePage() == window_->tshPreview; },
                           "the preview page shown")
                  .WaitFor([&] { return viewer->GetCurrentPage() != nullptr && !viewer->IsBusy(); },
                           "the first page generated")
                  .Do([&] { viewer->LastPage(); })
                  .WaitFor([&] { return !viewer->IsBusy() && viewer->GetAbsolutePageNo() == 2; }, "the last page, 2")
                  .Run());
  EXPECT_TRUE(OnScreen(viewer));
}

}  // namespace
