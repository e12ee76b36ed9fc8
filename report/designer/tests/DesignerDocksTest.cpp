// The designer window's toolbars and tool windows offscreen: the View menu's "Toolbars"
// submenu, the standard bar's file and clipboard buttons and the report outline's selection
// reaching the window's commands, a floating tool window going and coming with the design page
// and the window, and the hosted window's button that selects the report.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/gui/Application.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Panel.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/TreeView.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/designer/tests/HostDesignWindow.h"
#include "report/designer/window/DesignerClipboard.h"
#include "report/designer/base/DesignerInterfaces.h"
#include "report/designer/docks/DesignerToolbars.h"
#include "report/designer/docks/Dock97.h"
#include "report/designer/window/DesignerWindow.h"
#include "report/designer/window/Ruler.h"
#include "report/designer/window/Workspace.h"
#include "report/designer/toolwindows/ReportTreeView.h"
#include "report/designer/toolwindows/ReportTreeWindow.h"
#include "report/designer/docks/ToolWindow97.h"
#include "report/designer/docks/ToolbarButton.h"
#include "report/designer/docks/ToolbarButton97.h"
#include "report/designer/tests/DesignerWindowBench.h"
#include "report/engine/Band.h"
#include "report/engine/BandClasses.h"
#include "report/engine/ComponentRegistry.h"
#include "report/engine/Report.h"
#include "report/engine/Text.h"
#include "report/foundation/tests/PrivateSettingsStorage.h"

namespace {

// What the window publishes as selected, the last time.
struct TPublishedSelection : TObject {
  // The pointers are borrowed from the designer's list and must not be deleted here.
  std::vector<TObject*> Objects;
  // Clearing first makes Objects the last publication alone, so a test can compare it with a whole
  // expected vector; an empty list leaves it empty.
  void Changed(TppDesignerSelectionList* aList) {
    Objects.clear();
    for (int i = 0; i < aList->Count(); ++i) Objects.push_back(aList->Items(i));
  }
};

// The bench supplies the report, its header band, the owner and the window; this fixture adds one
// label and keeps the clipboard empty between tests.
class DesignerDocksTest : public DesignerWindowBench {
 protected:
  // The bench goes first because header_ and Add depend on it, and the label is added before Open
  // so that the window opens on a report that already holds it.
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
  // Finds a bar by component name, not by caption. The result is null both for an unknown name and
  // for a component of another class, so callers assert it before use.
  template <class T>
  T* Bar(const char* aName) const {
    return dynamic_cast<T*>(window_->FindComponent(aName));
  }

  // Starts at left 20 in the header band; the paste test measures its shift from there.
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
    // The lookup goes by name and the search in the menu by caption, so a bar whose caption
    // differs from its name still matches.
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
  // Leaves the label as the one thing selected, so Copy takes exactly one component and the counts
  // below move by one.
  window_->Design().ClearSelection(false);
  window_->Design().AddToSelection(label_);
  standard->CopyButton->Click();
  EXPECT_TRUE(Clipboard()->HasFormat(ppPPDataClipboardFormat()));
  const int before = owner_.ComponentCount();
  standard->PasteButton->Click();
  EXPECT_EQ(owner_.ComponentCount(), before + 1);
  ASSERT_EQ(window_->Design().Selection().size(), 1u);
  // The pasted copy is selected and stands 8 to the right of its original: 20 + 8 = 28.
  EXPECT_EQ(window_->Design().Selection().front()->spLeft(), 28);
  // Cut acts on the selection, which is now the pasted copy and not label_, so the count falls
  // from before + 1 back to before.
  standard->CutButton->Click();
  EXPECT_EQ(owner_.ComponentCount(), before);
  EXPECT_TRUE(window_->Design().Selection().empty());
}

TEST_F(DesignerDocksTest, AComponentChosenInTheReportOutlineIsSelectedOnTheWorkspace) {
  auto* outline = Bar<TppReportTreeWindow>("ReportOutline");
  ASSERT_NE(outline, nullptr);
  outline->SetReport(report_);
  TTreeNode* node = nullptr;
  // FindNode hands the node back through its second argument; the assertion stops the test before
  // a null node could be selected.
  ASSERT_TRUE(outline->ObjectTree()->FindNode(label_, node));
  outline->ObjectTree()->SetSelected(node);
  TestKit::ProcessMessages();
  EXPECT_EQ(window_->Design().Selection(), (std::vector<TppComponent*>{label_}));
}

TEST_F(DesignerDocksTest, AFloatingToolWindowGoesWithTheDesignPageAndTheWindowAndComesBack) {
  auto* dataTree = Bar<TppCustomToolWindow97>("DataTree");
  ASSERT_NE(dataTree, nullptr);
  // The one time the test shows the tool window itself. Each later return to view has to come from
  // the page or the window being shown again.
  dataTree->SetVisible(true);
  TestKit::ProcessMessages();
  ASSERT_EQ(dataTree->DockedTo(), nullptr) << "the data tree floats at first";
  window_->ActivatePage(window_->tshPreview);
  TestKit::ProcessMessages();
  EXPECT_FALSE(dataTree->Visible()) << "the preview page";
  window_->ActivatePage(window_->tshDesign);
  TestKit::ProcessMessages();
  EXPECT_TRUE(dataTree->Visible()) << "the design page again";
  window_->Hide();
  TestKit::ProcessMessages();
  EXPECT_FALSE(dataTree->Visible()) << "the window hidden";
  window_->Show();
  TestKit::ProcessMessages();
  EXPECT_TRUE(dataTree->Visible()) << "the window shown again";
}

// A tool window docked at either side leaves the rulers' zeros at the workspace's edges.
TEST_F(DesignerDocksTest, AToolWindowDockedAtASideKeepsTheRulersAtTheWorkspacesEdges) {
  auto* outline = Bar<TppCustomToolWindow97>("ReportOutline");
  ASSERT_NE(outline, nullptr);
  TppBand* band = report_->GetBand(0);
  ASSERT_NE(window_->Design().BandRuler(band), nullptr);
  // The second round moves the outline straight from the left dock to the right one, with no
  // undocking in between.
  for (const char* dockName : {"dckDesignLeft", "dckDesignRight"}) {
    SCOPED_TRACE(dockName);
    auto* dock = Bar<TppDock97>(dockName);
    ASSERT_NE(dock, nullptr);
    outline->SetDockedTo(dock);
    outline->SetVisible(true);
    TestKit::ProcessMessages();
    ASSERT_EQ(outline->DockedTo(), dock);
    // An empty dock would push nothing aside and the edge checks would then prove nothing.
    ASSERT_GT(dock->Width(), 0);
    // Screen coordinates make the workspace and the rulers comparable whatever their parents are.
    const TPoint workspace = window_->Workspace()->ClientToScreen(Point(0, 0));
    EXPECT_EQ(window_->HorizontalRuler()->ClientToScreen(Point(0, 0)).X, workspace.X);
    // Asked for again after docking instead of reusing a pointer from before the layout changed.
    TppRuler* ruler = window_->Design().BandRuler(band);
    // The point at x = Width lies just past the ruler's last pixel, and one more pixel separates
    // it from the workspace. A ruler of width 22 at screen x 100 gives 122, so the workspace must
    // start at 123.
    EXPECT_EQ(ruler->ClientToScreen(Point(ruler->Width(), 0)).X + 1, workspace.X)
        << "the vertical ruler sits against the workspace";
    EXPECT_EQ(ruler->ClientToScreen(Point(0, 0)).Y, workspace.Y + band->GetSpTop());
  }
}

TEST_F(DesignerDocksTest, HostedTheRulersCornerButtonSelectsTheReportItself) {
  EXPECT_EQ(window_->ToolWindows().SelectReportButton(), nullptr) << "a window of its own has none";
  // The bench's window is closed before a hosted one is built over the same report.
  window_.reset();
  TppDesignWindow host(nullptr);
  host.CreateNew();
  // Closes the window before its host goes. Locals die in reverse order, so this guard, declared
  // after host, runs first, also when an assertion leaves the test early. Without it window_, a
  // fixture member, would outlive the host it was built on.
  struct TWindowFirst {
    std::unique_ptr<TppDesignerWindow>& Window;
    ~TWindowFirst() { Window.reset(); }
  } windowFirst{window_};
  window_ = std::make_unique<TppDesignerWindow>(&host);
  // make_unique runs just the constructor, so this second stage is called by hand before the
  // window is used.
  window_->AfterConstruction();
  ASSERT_TRUE(window_->Hosted());
  window_->SetReport(report_);
  window_->Show();
  TestKit::ProcessMessages();
  TppToolbarButton97* button = window_->ToolWindows().SelectReportButton();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->Parent(), window_->pnlHorizontalRuler);
  // The click at (11, 11) further down lands in the middle of this 23 by 23 square, in the panel's
  // corner.
  EXPECT_EQ(button->BoundsRect(), Rect(0, 0, 23, 23));
  EXPECT_EQ(button->Hint(), "Select Report");
  ASSERT_NE(button->Glyph(), nullptr);
  EXPECT_EQ(button->Glyph()->Width(), 16);

  TPublishedSelection published;
  window_->OnSelectionChanged = TppSetSelectionEvent(&published, &TPublishedSelection::Changed);
  window_->Design().AddToSelection(label_);
  ASSERT_EQ(published.Objects, std::vector<TObject*>{label_});
  // The click is aimed at the panel, in the panel's coordinates, and reaches the button lying
  // there.
  TestKit::Click(window_->pnlHorizontalRuler, 11, 11);
  EXPECT_TRUE(window_->Design().Selection().empty());
  EXPECT_EQ(window_->Design().SelectedBand(), nullptr) << "the label's band is forgotten too";
  EXPECT_EQ(published.Objects, std::vector<TObject*>{report_});

  // A band picked in the report outline gives way to the report as well.
  window_->Design().ReportTreeObjectClick(header_);
  ASSERT_EQ(published.Objects, std::vector<TObject*>{header_});
  TestKit::Click(window_->pnlHorizontalRuler, 11, 11);
  EXPECT_EQ(window_->Design().SelectedBand(), nullptr);
  EXPECT_EQ(published.Objects, std::vector<TObject*>{report_});
  // published is destroyed before the guard closes the window, so the handler is detached first; a
  // selection change during closing would otherwise call a dead object.
  window_->OnSelectionChanged = TppSetSelectionEvent();
}

}  // namespace
