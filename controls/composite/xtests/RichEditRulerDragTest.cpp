// The editor's ruler with the real pointer: a marker dragged and released snaps to the grid,
// keeps its 48-pixel distance, and the paragraph's indents follow.
#include <gtest/gtest.h>

#include <memory>

#include "controls/composite/CustomRichEdit.h"
#include "controls/composite/RichEditClasses.h"
#include "controls/composite/RichEditRuler.h"
#include "controls/composite/TrackIcon.h"
#include "platform/gui/Application.h"
#include "platform/gui/Form.h"
#include "platform/gui/Screen.h"
#include "platform/gui/realinput/RealInput.h"

namespace {

using namespace RealInput;

class RichEditRulerDragTest : public RealInputTest {
 protected:
  void SetUp() override {
    RealInputTest::SetUp();
    if (IsSkipped()) return;
    RegisterRichEditClasses();
    form_.reset(NewForm<TForm>(nullptr));
    form_->SetBounds(60, 60, 480, 260);
    form_->SetCaption("Ruler");
    edit_ = new TwwCustomRichEdit(form_.get());
    edit_->SetParent(form_.get());
    edit_->SetBounds(0, 40, 400, 200);
    edit_->SetText("net pay");
    ruler_ = new TwwRulerPanel(form_.get());
    ruler_->SetParent(form_.get());
    ruler_->SetBounds(0, 0, 400, 27);
    ruler_->SetRichEdit(edit_);
    ruler_->SetArea();
    ruler_->CreateMarkers();
  }
  // Drags Marker, held 4 pixels into it, to the ruler's x = X and lets go.
  bool Drag(TwwTrackIcon* marker, Integer X, Integer expectedLeft) {
    TSequence steps;
    steps.MoveTo([marker] { return ScreenPointOf(marker, 4, 3); }).Press();
    steps.WaitFor([this] { return GetCapture() == form_->Handle(); }, "the form took the capture");
    steps.MoveTo([this, marker, X] { return ScreenPointOf(ruler_, X, marker->Top() + 3); });
    steps.WaitFor([marker, X] { return marker->Left() == X - 4; }, "the marker followed");
    steps.Release().WaitFor([marker, expectedLeft] { return marker->Left() == expectedLeft; }, "the marker snapped");
    return steps.Run();
  }
  Integer Indent(int which) {
    Integer offset = 0, right = 0, start = 0;
    edit_->GetParagraphIndents(offset, right, start);
    return which == 0 ? start : which == 1 ? start + offset : right;
  }

  std::unique_ptr<TForm> form_;
  TwwCustomRichEdit* edit_ = nullptr;
  TwwRulerPanel* ruler_ = nullptr;
};

TEST_F(RichEditRulerDragTest, DroppedMarkersSetIndentsAndTheLeftOneStopsShortOfTheRight) {
  ASSERT_TRUE(ShowActive(form_.get()));
  ruler_->RightMarker()->SetLeft(200);
  // First line to centre 57: 51 px = 0.53 in, lowered to 0.5 in: left edge 6 + 48 − 4.
  ASSERT_TRUE(Drag(ruler_->FirstLineMarker(), 57, 50)) << "Left " << ruler_->FirstLineMarker()->Left();
  EXPECT_EQ(Indent(0), 720);
  EXPECT_EQ(Indent(1), 0);
  // The left marker onto the right one: 48 pixels short (200 − 48), 150 px past its least
  // position = 2250 twips.
  ASSERT_TRUE(Drag(ruler_->LeftMarker(), 204, 152)) << "Left " << ruler_->LeftMarker()->Left();
  EXPECT_EQ(Indent(0), 720);
  EXPECT_EQ(Indent(1), 2250);
  EXPECT_EQ(GetCapture(), nullptr);
}

}  // namespace
