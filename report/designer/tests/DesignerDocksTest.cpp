// The designer window's toolbars and tool windows offscreen: the View menu's "Toolbars"
// submenu, the standard bar's file and clipboard buttons and the report outline's selection
// reaching the window's commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/gui/Application.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/Menus.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/TreeView.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/designer/DesignerClipboard.h"
#include "report/designer/DesignerToolbars.h"
#include "report/designer/DesignerWindow.h"
#include "report/designer/ReportTreeView.h"
#include "report/designer/ReportTreeWindow.h"
#include "report/designer/ToolWindow97.h"
#include "report/designer/ToolbarButton.h"
#include "report/designer/tests/DesignerWindowBench.h"
#include "report/engine/Band.h"
#include "report/engine/BandClasses.h"
#include "report/engine/ComponentRegistry.h"
#include "report/engine/Report.h"
#include "report/engine/Text.h"
#include "report/foundation/tests/PrivateSettingsStorage.h"

namespace {

class DesignerDocksTest : public DesignerWindowBench {
 protected:
  void SetUp() override {
    DesignerWindowBench::SetUp();
    Clipboard()->Clear();
    header_->SetSpHeight(80);
    label_ = Add(header_, "Label1", 20, 10, 40, 16);
    Open();
  }
  void TearDown() override {
    DesignerWindowBench::TearDown();
    Clipboard()->Clear();
  }
  template <class T>
  T* Bar(const char* aName) const {
    return dynamic_cast<T*>(window_->FindComponent(aName));
  }

  TppLabel* label_ = nullptr;
};

TEST_F(DesignerDocksTest, TheViewMenuOpensWithTheToolbarsSubmenuListingTheBars) {
  TMenuItem* first = window_->mniView->Items(0);
  EXPECT_EQ(first->Name(), "mniViewToolbars");
  EXPECT_EQ(first->Caption(), "Toolbars");
  first->Click();
  std::vector<String> captions;
  for (int i = 0; i < first->Count(); ++i) captions.push_back(first->Items(i)->Caption());
  // Each bar is listed under its own caption.
  for (const char* name : {"Standard", "Format", "Edit", "Draw", "Align", "Size", "Nudge", "ReportOutline", "DataTree"}) {
    auto* bar = Bar<TppCustomToolWindow97>(name);
    ASSERT_NE(bar, nullptr) << name;
    EXPECT_NE(std::find(captions.begin(), captions.end(), bar->Caption()), captions.end()) << name;
  }
}

TEST_F(DesignerDocksTest, TheStandardBarsClipboardButtonsRunTheEditCommands) {
  auto* standard = Bar<TppStandardToolbar>("Standard");
  ASSERT_NE(standard, nullptr);
  standard->Show();
  TestKit::ProcessMessages();
  window_->ClearSelection(false);
  window_->AddToSelection(label_);
  standard->CopyButton->Click();
  EXPECT_TRUE(Clipboard()->HasFormat(ppPPDataClipboardFormat()));
  const int before = owner_.ComponentCount();
  standard->PasteButton->Click();
  EXPECT_EQ(owner_.ComponentCount(), before + 1);
  ASSERT_EQ(window_->Selection().size(), 1u);
  EXPECT_EQ(window_->Selection().front()->spLeft(), 28);
  standard->CutButton->Click();
  EXPECT_EQ(owner_.ComponentCount(), before);
  EXPECT_TRUE(window_->Selection().empty());
}

TEST_F(DesignerDocksTest, AComponentChosenInTheReportOutlineIsSelectedOnTheWorkspace) {
  auto* outline = Bar<TppReportTreeWindow>("ReportOutline");
  ASSERT_NE(outline, nullptr);
  outline->SetReport(report_);
  TTreeNode* node = nullptr;
  ASSERT_TRUE(outline->ObjectTree()->FindNode(label_, node));
  outline->ObjectTree()->SetSelected(node);
  TestKit::ProcessMessages();
  EXPECT_EQ(window_->Selection(), (std::vector<TppComponent*>{label_}));
}

}  // namespace
