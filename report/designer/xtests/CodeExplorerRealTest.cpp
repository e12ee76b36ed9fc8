// The code explorer on a form under the real pointer: the tree's popup menu switches to the
// Module view, and a click on a red node lists its uncompiled program with the red picture.
#include <gtest/gtest.h>

#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTreeWidget>
#include <memory>

#include "platform/gui/Form.h"
#include "platform/gui/realinput/RealInput.h"
#include "report/designer/code/CodeExplorer.h"
#include "report/engine/BandClasses.h"
#include "report/engine/Report.h"
#include "report/engine/Variable.h"
#include "report/script/CodeModule.h"
#include "report/script/EventHandler.h"

namespace {

using namespace RealInput;

// Puts a TraCodeExplorer on a plain form, over a report whose detail band holds a variable with a
// handler that cannot compile, and drives its tree by pointer. A left click on the detail node
// must fill the list with that handler; a right-click on the same node then opens the menu that
// changes the view. The report, bands and handler belong to form_, while the explorer is owned
// separately and is released first.
QMenu* ShownExplorerMenu() {
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  return menu && menu->isVisible() ? menu : nullptr;
}

// The centre of the shown menu's item with the text.
TSequence::PointSource MenuEntry(const char* aText) {
  // The menu is looked up when the point is asked for, not when the sequence is built, as it is
  // not open yet then.
  return [aText] {
    QMenu* menu = ShownExplorerMenu();
    if (!menu) return QPoint(-1, -1);
    for (QAction* action : menu->actions())
      if (action->text() == aText) return menu->mapToGlobal(menu->actionGeometry(action).center());
    return QPoint(-1, -1);
  };
}

class CodeExplorerRealTest : public RealInputTest {
 protected:
  void SetUp() override {
    RealInputTest::SetUp();
    if (IsSkipped()) return;
    RegisterReportClasses();
    form_.reset(NewForm<TForm>(nullptr));
    form_->SetBounds(40, 40, 620, 420);
    auto* panel = Place<TPanel>(form_.get(), TRect{0, 0, 600, 400});
    report_ = new TppReport(form_.get());
    header_ = new TppHeaderBand(form_.get());
    header_->SetReport(report_);
    detail_ = new TppDetailBand(form_.get());
    detail_->SetReport(report_);
    auto* variable = new TppVariable(form_.get());
    variable->SetName("ppVariable1");
    variable->SetUserName("Variable1");
    variable->SetBand(detail_);
    TraCodeModule* module = TraCodeModule::CreateForReport(report_);
    handler_ = module->CreateEventHandler(variable, "OnCalc");
    // The assignment lacks an expression, so compiling fails and the handler stays uncompiled.
    handler_->SetSource(handler_->GetSignature() + "begin\r\n  x := ;\r\nend;");
    // Compiled before the explorer is given the report, so the tree is built with the failure
    // already known.
    module->CompileAll(false);
    explorer_ = std::make_unique<TraCodeExplorer>(panel, false);
    explorer_->SetReport(report_);
  }
  void TearDown() override {
    explorer_.reset();
    form_.reset();
    RealInputTest::TearDown();
  }

  QPoint NodePoint(TObject* aObject) {
    // The nodes are walked until one carries the object; an object with no node gives (-1, -1).
    for (TTreeNode* node = explorer_->Tree()->Items()->GetFirstNode(); node; node = node->GetNext())
      if (node->Data() == aObject) {
        const TRect r = node->DisplayRect(true);
        auto* tree = static_cast<QTreeWidget*>(explorer_->Tree()->Widget());
        // The rectangle is relative to the tree's viewport, so the viewport and not the frame maps
        // it to the screen.
        return tree->viewport()->mapToGlobal(QPoint(r.Left + 4, (r.Top + r.Bottom) / 2));
      }
    return QPoint(-1, -1);
  }

  std::unique_ptr<TForm> form_;
  std::unique_ptr<TraCodeExplorer> explorer_;
  TppReport* report_ = nullptr;
  TppHeaderBand* header_ = nullptr;
  TppDetailBand* detail_ = nullptr;
  TraEventHandler* handler_ = nullptr;
};

TEST_F(CodeExplorerRealTest, ThePopupMenuSwitchesViewsAndARedNodeListsItsBrokenProgram) {
  ASSERT_TRUE(ShowActive(form_.get()));
  ASSERT_TRUE(WaitUntil([&] { return OnScreen(explorer_->Tree()); }));
  // Starting from the header band, which has no programs, makes the list empty, so the handler
  // seen later must come from the click.
  explorer_->TreeView()->SelectObject(header_);
  ASSERT_EQ(explorer_->List()->Items()->Count(), 0);

  // A real click on the red band node: its variable's broken handler with the red picture.
  ASSERT_TRUE(Click(NodePoint(detail_)));
  ASSERT_TRUE(WaitUntil([&] { return explorer_->List()->ListedObject() == detail_; })) << "the node selected";
  ASSERT_EQ(explorer_->List()->Items()->Count(), 1);
  EXPECT_EQ(explorer_->GetSelectedProgram(), handler_);
  EXPECT_EQ(explorer_->List()->Items()->Item(0)->ImageIndex(), 1);
  // Separates the click above from the right-click on the same node, so the two are not read as
  // one double click.
  WaitOutDoubleClickTime();

  TSequence steps;
  steps.Click([&] { return NodePoint(detail_); }, mbRight);
  steps.WaitFor([] { return ShownExplorerMenu() != nullptr; }, "the tree's menu open");
  steps.Click(MenuEntry("Module")).WaitFor([&] { return explorer_->View() == 2; }, "the Module view");
  ASSERT_TRUE(steps.Run());
  EXPECT_EQ(explorer_->TreeCaption()->Caption(), "Module View");
  EXPECT_TRUE(explorer_->ModuleItem()->Checked());
}

}  // namespace
