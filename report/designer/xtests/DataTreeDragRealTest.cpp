// The data tree window on the designer bench under the real pointer: fields picked with
// Ctrl-clicks in its list and dragged onto the detail band are laid out there at the drop
// point, in the order picked; a press that moves less than 5 pixels makes nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/gui/Keyboard.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/realinput/RealInput.h"
#include "report/designer/toolwindows/DataExplorer.h"
#include "report/designer/toolwindows/ReportListView.h"
#include "report/designer/tests/DesignerBench.h"
#include "report/engine/Band.h"
#include "report/engine/Field.h"
#include "report/engine/tests/RowsPipeline.h"
#include "report/foundation/tests/PrivateSettingsStorage.h"

namespace {

using namespace RealInput;

// The fixture builds a bench whose report reads a pipeline of three string fields. fields_ holds
// them in the order A, B, C, so the tests' indices 0, 1 and 2 stand for those aliases.
class DataTreeDragRealTest : public RealInputTest {
 protected:
  DataTreeDragRealTest() : settings_("kovar-datatreedragreal") {}

  void SetUp() override {
    RealInputTest::SetUp();
    // A skip raised in the base SetUp only returns from that function, so this one has to stop by
    // itself. bench_ then stays null, which the reset in TearDown accepts.
    if (IsSkipped()) return;
    bench_ = TppDesignerBench::Make();
    bench_->SetBounds(20, 20, 760, 560);
    auto* pipeline = new TppRowsPipeline(bench_.get());
    pipeline->SetName("plPay");
    pipeline->SetUserName("plPay");
    pipeline->SetAutoCreateFields(false);
    for (const char* alias : {"A", "B", "C"}) {
      auto* field = new TppField(bench_.get());
      field->SetFieldName(alias);
      field->SetFieldAlias(alias);
      field->SetDataType(dtString);
      field->SetDisplayWidth(4);
      pipeline->AddField(field);
      fields_.push_back(field);
    }
    bench_->BenchReport()->SetDataPipeline(pipeline);
  }
  void TearDown() override {
    // The bench goes while the base fixture is still set up. The pointers in fields_ are not to be
    // used after this.
    bench_.reset();
    RealInputTest::TearDown();
  }

  // An item's rectangle is given in the list's client coordinates, as its mouse events are.
  QPoint ItemPoint(TppField* aField) {
    // The place is read afresh on each call, in screen coordinates: 8 pixels in from the item's
    // left edge and halfway down it. The list must already hold the field, because the found item
    // is used unchecked.
    TppReportListView* list = bench_->DataTreeWindow()->ListView();
    const TRect r = list->FindItem(aField)->DisplayRect(drBounds);
    return ScreenPointOf(list, r.Left + 8, (r.Top + r.Bottom) / 2);
  }

  // Declared before bench_, so it is constructed first and destroyed last.
  TPrivateSettingsStorage settings_;
  std::unique_ptr<TppDesignerBench> bench_;
  std::vector<TppField*> fields_;
};

// The fields are picked as C, A, B, unlike their order in the pipeline, so the checks can tell
// picking order from listing order.
TEST_F(DataTreeDragRealTest, FieldsPickedWithCtrlClicksAndDraggedOntoTheDetailBandAreLaidOutThere) {
  ASSERT_TRUE(ShowActive(bench_.get()));
  bench_->ShowToolWindows();
  TppDataTreeWindow* window = bench_->DataTreeWindow();
  ASSERT_TRUE(WaitUntil([&] { return OnScreen(window->ListView()); }));
  TppReportListView* list = window->ListView();
  ASSERT_EQ(list->Items()->Count(), 3);
  list->ClearSelection();

  ASSERT_TRUE(Click(ItemPoint(fields_[2])));
  ASSERT_TRUE(KeyDown(VK_CONTROL));
  // GetKeyState is negative while the key's high bit is set, and it follows the input messages
  // this thread has taken in. Clicking before that could count as a plain click.
  ASSERT_TRUE(WaitUntil([] { return GetKeyState(VK_CONTROL) < 0; })) << "the program sees Ctrl held";
  for (int index : {0, 1}) {
    // Without the pause, two quick clicks close together could be taken as a double-click.
    WaitOutDoubleClickTime();
    ASSERT_TRUE(Click(ItemPoint(fields_[static_cast<std::size_t>(index)])));
  }
  ASSERT_TRUE(KeyUp(VK_CONTROL));
  ASSERT_TRUE(WaitUntil([&] { return list->SelCount() == 3; })) << "Ctrl-clicks pick three fields";
  std::vector<TppField*> picked;
  window->DataExplorer()->GetSelectedFields(picked);
  ASSERT_EQ(picked, (std::vector<TppField*>{fields_[2], fields_[0], fields_[1]}));

  const QPoint from = ItemPoint(fields_[0]);
  TppBand* detail = bench_->BenchReport()->FindBand(ppBandKindNo::Detail);
  // The detail band's top on the workspace is the sum of the heights of the bands before it, plus
  // one divider for each. A single band 40 high with a 16 pixel divider would give 56. The detail
  // band must be in the report, since only meeting it ends the loop.
  Integer bandTop = 0;
  for (int i = 0; bench_->BenchReport()->GetBand(i) != detail; ++i)
    bandTop += bench_->BenchReport()->GetBand(i)->GetSpHeight() + bench_->Workspace()->DividerHeight();
  const QPoint to = ScreenPointOf(bench_->Workspace(), 40, bandTop + 8);
  WaitOutDoubleClickTime();
  ASSERT_TRUE(MoveTo(from));
  ASSERT_TRUE(Press());
  // Ten pixels is clear of the 5 pixel threshold, and the longer moves wait until the drag has
  // begun.
  ASSERT_TRUE(MoveTo(from + QPoint(10, 0)));
  ASSERT_TRUE(WaitUntil([&] { return window->Dragging(); })) << "past 5 pixels the window drags";
  ASSERT_TRUE(MoveTo((from + to) / 2));
  ASSERT_TRUE(MoveTo(to));
  ASSERT_TRUE(Release());
  ASSERT_TRUE(WaitUntil([&] { return bench_->Dropped.size() == 6; })) << "the drop lays out the three fields";
  EXPECT_EQ(bench_->DropPoint, (TPoint{40, bandTop + 8}));
  // Each field makes two components, the caption at an even index and the data component at the
  // odd one after it. Index 2 is thus the caption "A" and index 3 the component bound to A.
  const char* order = "CCAABB";
  for (std::size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    TppComponent* c = bench_->Dropped[i];
    EXPECT_EQ(c->Band(), detail);
    EXPECT_EQ(i % 2 == 0 ? c->StoredCaption() : c->DataField(), String(1, order[i]));
  }
  EXPECT_EQ(bench_->Dropped[0]->spLeft(), 40);
}

// A press on one of the picked fields that moves less than 5 pixels is a click: the list, which
// holds the pointer from the press, hears the release over its rows and keeps that field alone.
TEST_F(DataTreeDragRealTest, APressThatMovesThreePixelsIsAClickThatPicksItsItemAlone) {
  ASSERT_TRUE(ShowActive(bench_.get()));
  bench_->ShowToolWindows();
  TppDataTreeWindow* window = bench_->DataTreeWindow();
  ASSERT_TRUE(WaitUntil([&] { return OnScreen(window->ListView()); }));
  TppReportListView* list = window->ListView();
  list->ClearSelection();
  ASSERT_TRUE(Click(ItemPoint(fields_[2])));
  ASSERT_TRUE(KeyDown(VK_CONTROL));
  ASSERT_TRUE(WaitUntil([] { return GetKeyState(VK_CONTROL) < 0; })) << "the program sees Ctrl held";
  for (int index : {0, 1}) {
    WaitOutDoubleClickTime();
    ASSERT_TRUE(Click(ItemPoint(fields_[static_cast<std::size_t>(index)])));
  }
  ASSERT_TRUE(KeyUp(VK_CONTROL));
  ASSERT_TRUE(WaitUntil([&] { return list->SelCount() == 3; })) << "Ctrl-clicks pick three fields";

  const QPoint from = ItemPoint(fields_[0]);
  WaitOutDoubleClickTime();
  ASSERT_TRUE(MoveTo(from));
  ASSERT_TRUE(Press());
  // Three pixels stays under the threshold, so the selection should drop from three to one at the
  // release.
  ASSERT_TRUE(MoveTo(from + QPoint(3, 0)));
  ASSERT_TRUE(Release());
  ASSERT_TRUE(WaitUntil([&] { return list->SelCount() == 1; })) << "the pressed field alone";
  EXPECT_TRUE(list->FindItem(fields_[0])->Selected());
  EXPECT_FALSE(window->Dragging());
  EXPECT_TRUE(bench_->Dropped.empty());
}

}  // namespace
