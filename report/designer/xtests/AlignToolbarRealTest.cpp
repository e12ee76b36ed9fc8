// The Align and Format toolbars under the real pointer: three labels picked with a click and two
// Shift-clicks, lined up and spaced by the Align toolbar's buttons and made bold by the Format
// toolbar's, keep their places and fonts through the saved layout.
#include <gtest/gtest.h>

#include <memory>

#include "platform/gui/Messages.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/realinput/RealInput.h"
#include "platform/runtime/Streams.h"
#include "report/designer/docks/DesignerToolbars.h"
#include "report/designer/window/DesignerWindow.h"
#include "report/designer/xtests/DesignerRealBench.h"
#include "report/designer/docks/FormatToolbar.h"
#include "report/designer/docks/ToolbarButton.h"
#include "report/designer/window/Workspace.h"
#include "report/engine/Band.h"
#include "report/engine/ComponentRegistry.h"
#include "report/engine/Report.h"
#include "report/engine/ReportTemplate.h"
#include "report/engine/Text.h"
#include "report/foundation/tests/PrivateSettingsStorage.h"

namespace {

using namespace RealInput;

// The fixture puts three labels at staggered positions and opens the designer on them; the test
// then drives the pointer through selection, alignment, spacing and bold, in that order, because
// the buttons act on the current selection. Real input takes effect some time after it is sent, so
// after each toolbar click the test waits for a label to show the result. Finally the template is
// written to memory and read into a second report, whose labels are compared with the expected
// places and font.
class AlignToolbarRealTest : public DesignerRealBench {
 protected:
  AlignToolbarRealTest() : DesignerRealBench("kovar-aligntoolbarreal") {}

  void SetUp() override {
    DesignerRealBench::SetUp();
    // A skip in the base SetUp returns only from that function, so this one has to stop by itself.
    if (IsSkipped()) return;
    // The lefts differ, and the second top, 30, is off the midpoint of 8 and 56, so both aligning
    // and spacing have something to move.
    AddLabel("lblFirst", 16, 8);
    AddLabel("lblSecond", 120, 30);
    AddLabel("lblThird", 240, 56);
    MakeWindow();
    // A missing toolbar is passed over here, since the test asserts that it exists.
    if (auto* align = dynamic_cast<TppActionToolbar*>(window_->FindComponent("Align"))) align->SetVisible(true);
  }
  TppLabel* Label(const char* aName) { return dynamic_cast<TppLabel*>(owner_.FindComponent(aName)); }
  QPoint On(const char* aName) { return ScreenPointOf(Label(aName)->DesignControl()); }

};

TEST_F(AlignToolbarRealTest, ShiftClickedLabelsAlignedSpacedAndMadeBoldKeepItInTheSavedLayout) {
  ASSERT_TRUE(ShowActive(window_.get()));
  ASSERT_TRUE(WaitUntil([&] { return OnScreen(window_->Workspace()); }));
  auto* align = dynamic_cast<TppActionToolbar*>(window_->FindComponent("Align"));
  auto* format = dynamic_cast<TppFormatToolbar*>(window_->FindComponent("Format"));
  ASSERT_NE(align, nullptr);
  ASSERT_NE(format, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return OnScreen(align) && OnScreen(format); }));
  // Builds a condition for WaitFor. aCount is captured by value because the parameter is gone by
  // the time the condition runs.
  const auto selected = [&](std::size_t aCount) { return [&, aCount] { return window_->Design().Selection().size() == aCount; }; };
  // Shift stays down across the second and third clicks and is released before any toolbar button
  // is pressed.
  ASSERT_TRUE(TSequence()
                  .Click([&] { return On("lblFirst"); })
                  .WaitFor(selected(1), "a click picks the first label")
                  .KeyDown(VK_SHIFT)
                  .Click([&] { return On("lblSecond"); })
                  .WaitFor(selected(2), "a Shift-click adds the second")
                  .Click([&] { return On("lblThird"); })
                  .WaitFor(selected(3), "a Shift-click adds the third")
                  .KeyUp(VK_SHIFT)
                  .Run());
  ASSERT_TRUE(Click(ScreenPointOf(align->Button(0))));  // Align Left
  // The third label starts at 240, and 16 is the first label's left, the smallest of the three.
  ASSERT_TRUE(WaitUntil([&] { return Label("lblThird")->spLeft() == 16; }));
  // Workspace tops lie 76 above the report's own here (84 - 8), so 108 becomes 32 and the second
  // label moves down by 2 while the outer two stay.
  ASSERT_TRUE(Click(ScreenPointOf(align->Button(7))));  // Space Vertically
  // Workspace tops 84, 106 and 132: step (132 - 84) div 2 = 24 puts the second at 108.
  ASSERT_TRUE(WaitUntil([&] { return Label("lblSecond")->spTop() == 32; }));
  ASSERT_TRUE(Click(ScreenPointOf(format->BoldButton())));
  ASSERT_TRUE(WaitUntil([&] { return Label("lblSecond")->Font()->Style().Contains(fsBold); }));
  EXPECT_TRUE(format->BoldButton()->Down());

  TMemoryStream stream;
  report_->Template()->SaveToStream(stream);
  // A separate owner lets the loaded labels carry the same names as the originals and makes the
  // lookups below find only the copies.
  TForm copyOwner(nullptr);
  auto* copy = new TppReport(&copyOwner);
  // Saving leaves the position at the end of the stream, so without the rewind there would be
  // nothing to read.
  stream.SetPosition(0);
  copy->Template()->LoadFromStream(stream);
  const struct {
    const char* Name;
    Integer Top;
  } expected[] = {{"lblFirst", 8}, {"lblSecond", 32}, {"lblThird", 56}};
  for (const auto& e : expected) {
    SCOPED_TRACE(e.Name);
    auto* saved = dynamic_cast<TppLabel*>(copyOwner.FindComponent(e.Name));
    // Ends the test on a missing label, before the pointer is used; the trace above names which
    // one.
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->spLeft(), 16);
    EXPECT_EQ(saved->spTop(), e.Top);
    EXPECT_TRUE(saved->Font()->Style().Contains(fsBold));
  }
}

}  // namespace
