// The drag hint's one-line layout for each kind of target, its colours and its texts.
#include "report/dataaccess/design/VisualLinkHint.h"

#include <gtest/gtest.h>

#include <QtWidgets/QWidget>
#include <memory>

#include "platform/gui/Panel.h"
#include "platform/gui/TestKit.h"

namespace {

// Checks that the link hint sets its labels out on one line, sizes itself to the last label in
// use, and shows the link's colour and texts. Each expected left edge is worked out from the right
// edge of the label before it, so the checks hold for whatever width the font gives. A second test
// shows the hint on a panel inside a form and compares the real widget's place with the one asked
// for.
Integer RightOf(const TLabel* label) { return label->Left() + label->Width(); }

// One target and what it should show. An empty field leaves only the view's name, and viewCaption
// may be null where viewShown is false, because it is read only when the view is shown.
struct HintCase {
  const char* masterView;
  const char* masterField;
  bool viewShown, fieldShown;
  const char* viewCaption;
};

TEST(VisualLinkHint, LaysOutTheLabelsForEachTarget) {
  const HintCase cases[] = {
      {"Customer", "CustNo", true, true, "Customer."},
      {"Customer", "", true, false, "Customer"},
      {"", "", false, false, nullptr},
  };
  for (const HintCase& c : cases) {
    SCOPED_TRACE(c.masterView);
    auto hint = std::make_unique<TdaVisualLinkHint>(nullptr);
    EXPECT_EQ(hint->ClientHeight(), 18);
    hint->ShowLink("Orders", "CustNo", c.masterView, c.masterField, clGreen);
    EXPECT_EQ(hint->lblLinkDetail->Left(), 4);
    EXPECT_EQ(hint->lblDetailDataView->Caption(), "Orders.");
    // The gap of 7 stands only around the linking words. Between view and field there is none,
    // because the view's caption already ends in the dot that joins them.
    EXPECT_EQ(hint->lblDetailDataView->Left(), RightOf(hint->lblLinkDetail) + 7);
    EXPECT_EQ(hint->lblDetailField->Caption(), "CustNo");
    EXPECT_EQ(hint->lblDetailField->Left(), RightOf(hint->lblDetailDataView));
    EXPECT_EQ(hint->lblToMaster->Left(), RightOf(hint->lblDetailField) + 7);
    EXPECT_EQ(hint->lblMasterDataView->Visible(), c.viewShown);
    EXPECT_EQ(hint->lblMasterField->Visible(), c.fieldShown);
    // Moves on with each shown label. With no target it stays on lblToMaster, so the hint must end
    // 4 past that label, the same margin as on the left.
    const TLabel* last = hint->lblToMaster;
    if (c.viewShown) {
      EXPECT_EQ(hint->lblMasterDataView->Caption(), c.viewCaption);
      EXPECT_EQ(hint->lblMasterDataView->Left(), RightOf(hint->lblToMaster) + 7);
      last = hint->lblMasterDataView;
    }
    if (c.fieldShown) {
      EXPECT_EQ(hint->lblMasterField->Caption(), "CustNo");
      EXPECT_EQ(hint->lblMasterField->Left(), RightOf(hint->lblMasterDataView));
      last = hint->lblMasterField;
    }
    EXPECT_EQ(hint->ClientWidth(), RightOf(last) + 4);
    for (TLabel* named : {hint->lblDetailDataView, hint->lblDetailField, hint->lblMasterDataView, hint->lblMasterField}) {
      EXPECT_EQ(named->Font()->Color(), clGreen);
      EXPECT_TRUE(named->Font()->Style().Contains(fsBold));
    }
  }
}

TEST(VisualLinkHint, ReadsItsTextsInTheLanguageAndStandsOnTheWorkspace) {
  auto host = std::make_unique<TForm>(nullptr);
  host->SetBounds(0, 0, 600, 300);
  auto* workspace = new TPanel(host.get());
  workspace->SetParent(host.get());
  workspace->SetBounds(0, 0, 600, 300);
  host->Show();
  auto* hint = new TdaVisualLinkHint(host.get());
  // The leading space is there only until LanguageChanged replaces the caption, so the second
  // check shows that the text was really read again.
  EXPECT_EQ(hint->lblToMaster->Caption(), " to master");
  hint->LanguageChanged(3);
  EXPECT_EQ(hint->LanguageIndex(), 3);
  EXPECT_EQ(hint->lblLinkDetail->Caption(), "Link detail");
  EXPECT_EQ(hint->lblToMaster->Caption(), "to master");
  hint->SetParent(workspace);
  hint->SetLeft(45);
  hint->SetTop(70);
  hint->Show();
  TestKit::ProcessMessages();
  QWidget* w = hint->WidgetIfAllocated();
  ASSERT_NE(w, nullptr);
  // As a child widget its pos() is relative to the workspace, which is why it can be compared with
  // Left and Top directly.
  EXPECT_FALSE(w->isWindow());
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->pos(), QPoint(45, 70));
}

}  // namespace
