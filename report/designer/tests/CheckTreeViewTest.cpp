// The check tree as a user meets it: the pictures follow the check states, disabling moves every
// node to its grey picture and back, a press on a picture toggles that node, texts stay fixed.
#include "report/designer/toolwindows/CheckTreeView.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/gui/Form.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/designer/tests/EventHandlers.h"

namespace {

// Checks the tree through its picture indexes and a counter of change events, on a form with a
// checked root and an unchecked child. The indexes are 0 for unchecked and 1 for checked, with 2
// added while the tree is disabled. Clicks go through the real control, so the form is shown and
// its messages processed before a test asks for node positions.
class CheckTreeViewTest : public ::testing::Test {
 protected:
  CheckTreeViewTest() {
    EnsureGuiApplication();
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 300, 200);
    tree = new TppCheckTreeView(form.get());
    tree->SetParent(form.get());
    tree->SetBounds(0, 0, 280, 180);
    tree->SetReadOnly(true);
    root = tree->Items()->AddChildObject(nullptr, "Main", nullptr);
    child = tree->Items()->AddChildObject(root, "Group1", nullptr);
    TppCheckTreeView::SetChecked(root, true);
    TppCheckTreeView::SetChecked(child, false);
    // The child has to be visible, or it would have no place to click.
    root->Expand(true);
    handlers.notify = [this](TObject*) { ++changes; };
    // Attached after the initial checks are set, so the counter starts at 0 for the tests.
    tree->OnCheckChanged = TNotifyEvent(&handlers, &TTestHandlers::Notify);
    form->Show();
    TestKit::ProcessMessages();
  }
  // The tree belongs to the form and its event points at the handlers object, so the form is freed
  // while that object and the counter still exist.
  ~CheckTreeViewTest() override { form.reset(); }

  std::vector<Integer> Images() const {
    std::vector<Integer> images;
    for (TTreeNode* node : {root, child}) {
      // Both indexes must agree, otherwise a node would change its picture merely by being
      // selected.
      EXPECT_EQ(node->ImageIndex(), node->SelectedIndex());
      images.push_back(node->ImageIndex());
    }
    return images;
  }

  TTestHandlers handlers;
  std::unique_ptr<TForm> form;
  TppCheckTreeView* tree = nullptr;
  TTreeNode* root = nullptr;
  TTreeNode* child = nullptr;
  int changes = 0;
};

TEST_F(CheckTreeViewTest, DisablingGreysEveryNodeAndEnablingBringsTheChecksBack) {
  EXPECT_EQ(Images(), (std::vector<Integer>{1, 0}));
  tree->SetEnabled(false);
  EXPECT_EQ(Images(), (std::vector<Integer>{3, 2}));
  EXPECT_FALSE(tree->Enabled());
  EXPECT_TRUE(TppCheckTreeView::IsChecked(root));
  EXPECT_FALSE(TppCheckTreeView::IsChecked(child));
  // Disabling twice moves nothing further.
  tree->SetEnabled(false);
  // Adding 2 again would give 5 and 4; the shift is made only when the state really changes.
  EXPECT_EQ(Images(), (std::vector<Integer>{3, 2}));
  tree->SetEnabled(true);
  EXPECT_EQ(Images(), (std::vector<Integer>{1, 0}));
  // Greying changes pictures, not checks, so no change event may be raised.
  EXPECT_EQ(changes, 0);
}

TEST_F(CheckTreeViewTest, APressOnAPictureTogglesThatNodeOnly) {
  const TRect text = child->DisplayRect(true);
  // The rectangle covers the text alone. The picture lies left of it, so Left - 8 hits the picture
  // and Left + 4 the text.
  ASSERT_GT(text.Right, text.Left);
  const Integer y = (text.Top + text.Bottom) / 2;
  TestKit::Click(tree, text.Left - 8, y);
  EXPECT_EQ(Images(), (std::vector<Integer>{1, 1}));
  EXPECT_EQ(changes, 1);
  TestKit::Click(tree, text.Left - 8, y);
  EXPECT_EQ(Images(), (std::vector<Integer>{1, 0}));
  EXPECT_EQ(changes, 2);
  // On the text: selected, not toggled.
  TestKit::Click(tree, text.Left + 4, y);
  EXPECT_EQ(Images(), (std::vector<Integer>{1, 0}));
  EXPECT_EQ(changes, 2);
  // A disabled tree takes no press.
  tree->SetEnabled(false);
  TestKit::Click(tree, text.Left - 8, y);
  EXPECT_EQ(Images(), (std::vector<Integer>{3, 2}));
  EXPECT_EQ(changes, 2);
}

TEST_F(CheckTreeViewTest, NodeTextsCannotBeEdited) {
  // The fixture makes the tree read-only; that is lifted here so that the refusal must come from
  // the check tree itself.
  tree->SetReadOnly(false);
  tree->EditNode(child);
  EXPECT_FALSE(tree->IsEditing());
}

}  // namespace
