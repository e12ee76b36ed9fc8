// The designer window's design page under the real pointer and keyboard: a label dragged with
// the grid on lands on the grid and keeps its place through the saved layout; two Shift-clicked
// labels move together; a rubber band picks what it crosses; the bottom handle dragged above
// the top flips; Ctrl+Right nudges; a band's divider stops below its lowest label; a right
// click on a band opens the band's menu; fields dragged from the data tree land where they
// are dropped. A picture of the page with the selection and the guides goes to
// $KOVAR_DESIGNER_PICTURES, else to a temporary folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/gui/Keyboard.h"
#include "platform/gui/StatusBar.h"
#include "platform/gui/TestKit.h"
#include "platform/runtime/Streams.h"
#include "report/designer/toolwindows/DataExplorer.h"
#include "report/designer/toolwindows/DataTreeWindow.h"
#include "report/designer/toolwindows/ReportListView.h"
#include "report/designer/window/Ruler.h"
#include "report/designer/xtests/DesignerPictures.h"
#include "report/designer/xtests/DesignerRealBench.h"
#include "report/designer/xtests/MenuClicks.h"
#include "report/engine/DesignControls.h"
#include "report/engine/DesignHandles.h"
#include "report/engine/Field.h"
#include "report/engine/PopupMenu.h"
#include "report/engine/ReportTemplate.h"
#include "report/engine/tests/RowsPipeline.h"

namespace {

using namespace RealInput;

class DesignWorkspaceRealTest : public DesignerRealBench {
 protected:
  DesignWorkspaceRealTest() : DesignerRealBench("kovar-designworkspacereal") {}

  // A press on From, moves through the steps and a release, as one drag the window tracks.
  bool Drag(QPoint aFrom, const std::vector<QPoint>& aSteps, TppDesignerState aState) {
    TSequence drag;
    drag.MoveTo([=] { return aFrom; })
        .Press()
        .WaitFor([&] { return window_->HasState(aState); }, "the press starts the drag");
    for (const QPoint& step : aSteps) drag.MoveTo([=] { return step; });
    drag.Release().WaitFor([&] { return !window_->HasState(aState); }, "the release ends it");
    return drag.Run();
  }
  // A click on a component: its press starts a move the window tracks until the release.
  bool ClickComponent(TppComponent* aComponent) {
    WaitOutDoubleClickTime();
    return Drag(Middle(aComponent), {}, TppDesignerState::Moving);
  }
  std::vector<TppComponent*> Selected() const { return window_->Design().Selection(); }
};

TEST_F(DesignWorkspaceRealTest, ALabelDraggedWithTheGridOnLandsOnTheGridAndKeepsItsPlace) {
  TppLabel* label = AddLabel("lblName", 16, 8);
  ASSERT_TRUE(Open());
  window_->SnapToGrid = true;
  // The label at (16, 84) is held at (20, 88).
  ASSERT_EQ(detail_->GetSpTop(), 76);
  const QPoint from = At(20, 88);
  const std::filesystem::path pictures = DesignerPictureFolder();
  // The press opens the window's tracking loop: the steps after it run from inside that loop.
  // 37 right and 21 down: left 53 snaps to 56 (5 past 48), the band top 8 + 21 = 29 to 32.
  ASSERT_TRUE(TSequence()
                  .MoveTo([&] { return from; })
                  .Press()
                  .WaitFor([&] { return window_->HasState(TppDesignerState::Moving); }, "the press starts the move")
                  .MoveTo([&] { return from + QPoint(20, 10); })
                  .MoveTo([&] { return from + QPoint(37, 21); })
                  .WaitFor([&] { return window_->HorizontalRuler()->Guide1().X >= 0; }, "the guides follow")
                  .Do([&] { SaveScreenPicture((pictures / "designer-workspace.png").string()); })
                  .Release()
                  .WaitFor([&] { return !window_->HasState(TppDesignerState::Moving); }, "the release ends the move")
                  .Run());
  EXPECT_EQ(label->spLeft(), 56);
  EXPECT_EQ(label->spTop(), 32);
  EXPECT_EQ(label->Band(), detail_);
  EXPECT_EQ(label->DesignControl()->BoundsRect(), Bounds(56, 76 + 32, 60, 16));

  // The layout saved and read back into a report of its own holds the place.
  TMemoryStream stream;
  report_->Template()->SaveToStream(stream);
  TForm copyOwner(nullptr);
  auto* copy = new TppReport(&copyOwner);
  stream.SetPosition(0);
  copy->Template()->LoadFromStream(stream);
  auto* saved = dynamic_cast<TppLabel*>(copyOwner.FindComponent("lblName"));
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->spLeft(), 56);
  EXPECT_EQ(saved->spTop(), 32);
}

TEST_F(DesignWorkspaceRealTest, TwoShiftClickedLabelsAreDraggedTogether) {
  TppLabel* first = AddLabel("lblFirst", 16, 8);
  TppLabel* second = AddLabel("lblSecond", 120, 30);
  ASSERT_TRUE(Open());
  ASSERT_TRUE(ClickComponent(first));
  ASSERT_EQ(Selected(), std::vector<TppComponent*>{first});
  ASSERT_TRUE(KeyDown(VK_SHIFT));
  ASSERT_TRUE(WaitUntil([] { return GetKeyState(VK_SHIFT) < 0; })) << "the program sees Shift held";
  ASSERT_TRUE(ClickComponent(second));
  ASSERT_TRUE(KeyUp(VK_SHIFT));
  ASSERT_EQ(Selected(), (std::vector<TppComponent*>{first, second})) << "Shift-click adds the second";
  WaitOutDoubleClickTime();
  const QPoint from = Middle(first);
  ASSERT_TRUE(Drag(from, {from + QPoint(12, 8), from + QPoint(24, 16)}, TppDesignerState::Moving));
  EXPECT_EQ(Bounds(first->spLeft(), first->spTop(), first->spWidth(), first->spHeight()), Bounds(40, 24, 60, 16));
  // The second keeps its offset of (104, 22) from the first.
  EXPECT_EQ(Bounds(second->spLeft(), second->spTop(), second->spWidth(), second->spHeight()), Bounds(144, 46, 60, 16));
}

TEST_F(DesignWorkspaceRealTest, ARubberBandAcrossThreeLabelsSelectsThemAll) {
  TppLabel* a = AddLabel("lblA", 16, 8);
  TppLabel* b = AddLabel("lblB", 120, 30);
  TppLabel* c = AddLabel("lblC", 240, 56);
  ASSERT_TRUE(Open());
  // From the empty corner of the detail band to past the third label.
  ASSERT_TRUE(Drag(At(6, 78), {At(150, 110), At(320, 150)}, TppDesignerState::RubberBand));
  EXPECT_EQ(Selected(), (std::vector<TppComponent*>{a, b, c}));
  EXPECT_EQ(window_->stbStatusBar->Panel(0)->Text(), "Objects: 3");
}

TEST_F(DesignWorkspaceRealTest, TheBottomHandleDraggedAboveTheTopFlips) {
  // At (16, 116) to (76, 132) on the workspace.
  TppLabel* label = AddLabel("lblName", 16, 40);
  ASSERT_TRUE(Open());
  ASSERT_TRUE(ClickComponent(label));
  TControl* handle = window_->Design().SizingHandles()->Handle(6);
  ASSERT_TRUE(WaitUntil([&] { return Selected().size() == 1 && handle->Visible(); })) << "the handles show";
  WaitOutDoubleClickTime();
  // To 10 above the top: the top there, the height from it to the old top plus 1.
  ASSERT_TRUE(Drag(ScreenPointOf(handle), {At(46, 124), At(46, 106)}, TppDesignerState::HandleSizing));
  EXPECT_EQ(Bounds(label->spLeft(), label->spTop(), label->spWidth(), label->spHeight()), Bounds(16, 30, 60, 11));
}

TEST_F(DesignWorkspaceRealTest, CtrlRightThreeTimesMovesTheSelectionThreePixels) {
  TppLabel* label = AddLabel("lblName", 16, 8);
  ASSERT_TRUE(Open());
  ASSERT_TRUE(ClickComponent(label));
  ASSERT_EQ(Selected().size(), 1u);
  ASSERT_TRUE(TSequence()
                  .PressKey(VK_RIGHT, {ssCtrl})
                  .PressKey(VK_RIGHT, {ssCtrl})
                  .PressKey(VK_RIGHT, {ssCtrl})
                  .WaitFor([&] { return label->spLeft() == 19; }, "three pixels right")
                  .Run());
  EXPECT_EQ(label->spTop(), 8);
  EXPECT_EQ(label->DesignControl()->Left(), 19);
}

TEST_F(DesignWorkspaceRealTest, ADividerDraggedUpStopsBelowTheLowestLabel) {
  AddLabel("lblName", 16, 8);
  ASSERT_TRUE(Open());
  TControl* divider = detail_->DesignPanel();
  ASSERT_NE(divider, nullptr);
  ASSERT_EQ(divider->Top(), 76 + 80);
  const QPoint from = At(100, divider->Top() + 8);
  ASSERT_TRUE(Drag(from, {from - QPoint(0, 40), from - QPoint(0, 120)}, TppDesignerState::BandResizing));
  // The label ends at 8 + 16 = 24 in the band.
  EXPECT_EQ(detail_->GetSpHeight(), 24);
  EXPECT_EQ(divider->Top(), 76 + 24);
}

TEST_F(DesignWorkspaceRealTest, ARightClickOnABandOpensTheBandsMenu) {
  ASSERT_TRUE(Open());
  auto* menu = dynamic_cast<TppBandPopupMenu*>(detail_->DesignPanel()->PopupMenu());
  ASSERT_NE(menu, nullptr);
  TMenuItem* item = nullptr;
  for (int i = 0; i < menu->Items()->Count() && !item; ++i)
    if (menu->Items()->Items(i)->Caption() != "-") item = menu->Items()->Items(i);
  ASSERT_NE(item, nullptr);
  ASSERT_TRUE(TSequence()
                  .Click([&] { return At(400, 76 + 60); }, mbRight)
                  .WaitFor([&] { return menuclicks::MenuShows(item); }, "the band's menu up")
                  .PressKey(VK_ESCAPE)
                  .WaitFor([] { return menuclicks::ShownMenu() == nullptr; }, "Escape closes it")
                  .Run());
  EXPECT_TRUE(Selected().empty());
}

TEST_F(DesignWorkspaceRealTest, FieldsDraggedFromTheDataTreeLandWhereTheyAreDropped) {
  auto* pipeline = new TppRowsPipeline(&owner_);
  pipeline->SetName("plPay");
  pipeline->SetUserName("plPay");
  pipeline->SetAutoCreateFields(false);
  auto* field = new TppField(&owner_);
  field->SetFieldName("NAME");
  field->SetFieldAlias("NAME");
  field->SetDataType(dtString);
  field->SetDisplayWidth(8);
  pipeline->AddField(field);
  report_->SetDataPipeline(pipeline);
  ASSERT_TRUE(Open());
  auto* tree = dynamic_cast<TppDataTreeWindow*>(window_->FindComponent("DataTree"));
  ASSERT_NE(tree, nullptr);
  tree->LayoutType = 1;
  tree->CreateLabels = tree->CreateFields = true;
  tree->Show();
  // Beside the designer window, clear of the workspace.
  tree->SetBounds(790, 60, 200, 300);
  TppReportListView* list = tree->ListView();
  ASSERT_TRUE(WaitUntil([&] { return OnScreen(list) && list->Items()->Count() == 1; })) << "the field listed";
  const TRect r = list->FindItem(field)->DisplayRect(drBounds);
  const QPoint from = ScreenPointOf(list, r.Left + 8, (r.Top + r.Bottom) / 2);
  ASSERT_TRUE(Click(from));
  ASSERT_TRUE(WaitUntil([&] { return list->SelCount() == 1; })) << "the click picks the field";
  WaitOutDoubleClickTime();
  // Into the detail band at (40, 76 + 20).
  const QPoint to = At(40, 96);
  ASSERT_TRUE(MoveTo(from));
  ASSERT_TRUE(Press());
  ASSERT_TRUE(MoveTo(from + QPoint(10, 0)));
  ASSERT_TRUE(WaitUntil([&] { return tree->Dragging(); })) << "past 5 pixels the window drags";
  ASSERT_TRUE(MoveTo((from + to) / 2));
  ASSERT_TRUE(MoveTo(to));
  ASSERT_TRUE(Release());
  ASSERT_TRUE(WaitUntil([&] { return Selected().size() == 2; })) << "the label and the field made and selected";
  EXPECT_EQ(Selected()[0]->StoredCaption(), "NAME");
  EXPECT_EQ(Selected()[1]->DataField(), "NAME");
  for (TppComponent* c : Selected()) EXPECT_EQ(c->Band(), detail_);
  EXPECT_EQ(Selected()[0]->spLeft(), 40);
  EXPECT_EQ(Selected()[0]->spTop(), 20);
  EXPECT_TRUE(report_->Modified());
}

}  // namespace
