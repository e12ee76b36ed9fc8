// Report > Outline Settings in the designer window under the real pointer: a click on Preview
// shows the grouped report's outline, a click on the group's check box takes the group nodes
// out of it, and Cancel leaves the report's outline settings as they were.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/gui/Button.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/Screen.h"
#include "platform/gui/TreeView.h"
#include "platform/gui/realinput/RealInput.h"
#include "report/designer/toolwindows/CheckTreeView.h"
#include "report/designer/window/DesignerWindow.h"
#include "report/designer/xtests/DesignerRealBench.h"
#include "report/designer/dialogs/OutlineSettingsDialog.h"
#include "report/designer/window/Workspace.h"
#include "report/designer/xtests/MenuClicks.h"
#include "report/engine/Band.h"
#include "report/engine/BandClasses.h"
#include "report/engine/ComponentRegistry.h"
#include "report/engine/Group.h"
#include "report/engine/Report.h"
#include "report/engine/tests/RowsPipeline.h"
#include "report/foundation/tests/PrivateSettingsStorage.h"
#include "report/preview/OutlineViewer.h"

namespace outlinesettingsreal {

using namespace RealInput;
using namespace menuclicks;

// Drives the outline settings dialog from the menu bar to Cancel against a report with three
// groups. The fixture builds the data, the group and its bands before the designer window is made.
// The test then runs one click sequence and watches the dialog's own viewer through the node-text
// helpers. At the end it reads the settings back from the same group and report objects, since the
// dialog's edits must not have reached them.
class OutlineSettingsRealTest : public DesignerWindowRealBench {
 protected:
  OutlineSettingsRealTest() : DesignerWindowRealBench("kovar-outlinesettingsreal", "rptJournal") {}

  void SetUp() override {
    DesignerWindowRealBench::SetUp();
    // A skip in the base SetUp only returns from that function, so without this check the lines
    // below would run on a bench that was not set up.
    if (IsSkipped()) return;
    report_->SetPassSetting(psTwoPass);
    // Twelve rows keyed A, B and C, grouped on the key.
    rows_ = new TppRowsPipeline(&owner_);
    rows_->SetName("plRows");
    std::vector<std::vector<Variant>> data;
    // Equal keys lie next to each other (four A, four B, four C), so a break on the key gives
    // exactly three groups.
    for (char key : {'A', 'B', 'C'})
      for (int n = 0; n < 4; ++n) data.push_back({Variant(String(1, key))});
    rows_->SetData({"F0"}, data);
    report_->SetDataPipeline(rows_);
    group_ = new TppGroup(&owner_);
    group_->SetName("grpKey");
    group_->SetReport(report_);
    group_->SetDataPipeline(rows_);
    // Must match the column name handed to SetData above, since the group breaks on that column's
    // value.
    group_->SetBreakName("F0");
    (new TppGroupHeaderBand(&owner_))->SetGroup(group_);
    (new TppGroupFooterBand(&owner_))->SetGroup(group_);
    // Comes last, so the window is made for a report that already has its data, group and bands.
    MakeWindow();
  }

  TppRowsPipeline* rows_ = nullptr;
  TppGroup* group_ = nullptr;
};

// The texts of the viewer's nodes.
std::set<std::string> NodeTexts(TTreeView* aTree) {
  // A set drops order and repeats, so the checks below ask only whether a text occurs in the tree,
  // not where or how often.
  std::set<std::string> texts;
  for (int i = 0; i < aTree->Items()->Count(); ++i) texts.insert(aTree->Items()->Item(i)->Text());
  return texts;
}

bool ShowsGroups(TTreeView* aTree) {
  const std::set<std::string> texts = NodeTexts(aTree);
  return texts.count("A") && texts.count("B") && texts.count("C");
}

bool ShowsNoGroup(TTreeView* aTree) {
  const std::set<std::string> texts = NodeTexts(aTree);
  // An empty tree lacks A, B and C too. Asking for at least one node keeps a viewer with nothing
  // in it from passing as a preview without groups.
  return aTree->Items()->Count() > 0 && !texts.count("A") && !texts.count("B") && !texts.count("C");
}

TEST_F(OutlineSettingsRealTest, APreviewFollowsACheckBoxClickedInTheTreeAndCancelKeepsTheSettings) {
  ASSERT_TRUE(ShowActive(window_.get()));
  ASSERT_TRUE(WaitUntil([&] { return OnScreen(window_->Workspace()); }));
  TMenuItem* outline = window_->MenuItemNamed("mniReportOutlineSettings");
  ASSERT_NE(outline, nullptr);
  // Filled by the wait for the dialog. The later steps read it through lambdas, because it is
  // still null while the sequence is being put together.
  TppOutlineSettingsDialog* dialog = nullptr;
  const auto shown = [&] {
    // Null unless the active form is this dialog, modal and on the screen. The sequence uses it
    // both ways: non-null means the dialog is up, null that it has closed.
    auto* form = dynamic_cast<TppOutlineSettingsDialog*>(Screen->ActiveForm());
    return form && form->FormState().Contains(fsModal) && OnScreen(form) ? form : nullptr;
  };
  // The group's check box: the picture left of the node's text.
  const auto groupCheck = [&] {
    // Item 0 is the report and item 1 its group, which holds once the sequence has seen two nodes.
    // The position is worked out when the click is due: a text starting at 40 and reaching from 16
    // to 32 gives the point (32, 24).
    TTreeNode* node = dialog->CheckTree()->Items()->Item(1);
    const TRect text = node->DisplayRect(true);
    return ScreenPointOf(dialog->CheckTree(), text.Left - 8, (text.Top + text.Bottom) / 2);
  };
  ASSERT_TRUE(TSequence()
                  .Click(MenuBarEntry(window_.get(), window_->mniReport))
                  .WaitFor([&] { return MenuShows(outline); }, "the Report menu open")
                  .Click(ShownMenuEntry(outline))
                  .WaitFor([&] { return (dialog = shown()) != nullptr; }, "the outline settings dialog up")
                  .WaitFor([&] { return dialog->CheckTree()->Items()->Count() == 2; }, "the report and its group listed")
                  .Click([&] { return ScreenPointOf(dialog->spbPreview); })
                  .WaitFor([&] { return ShowsGroups(dialog->Viewer()); }, "the preview's group nodes")
                  .Click(groupCheck)
                  .WaitFor([&] { return !TppCheckTreeView::IsChecked(dialog->CheckTree()->Items()->Item(1)); },
                           "the group unticked")
                  .WaitFor([&] { return ShowsNoGroup(dialog->Viewer()); }, "the preview without group nodes")
                  .Click([&] { return ScreenPointOf(dialog->btnCancel); })
                  .WaitFor([&] { return shown() == nullptr; }, "the dialog closed")
                  .Run());
  // The group was unticked in the dialog, yet its node setting is still on, so the change stayed
  // in the dialog. Only the report's objects are read here, not the closed dialog.
  EXPECT_TRUE(group_->OutlineSettings()->CreateNode());
  EXPECT_TRUE(report_->OutlineSettings()->Enabled());
  EXPECT_EQ(report_->PassSetting(), psTwoPass);
}

}  // namespace outlinesettingsreal
