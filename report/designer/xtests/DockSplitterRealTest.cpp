// The splitter of a side dock holding a tool window, dragged by the real pointer on a virtual X
// display: the dock and its tool window widen by the distance dragged.
#include <gtest/gtest.h>

#include <memory>

#include "platform/gui/Form.h"
#include "platform/gui/ScrollBox.h"
#include "platform/gui/realinput/RealInput.h"
#include "report/designer/docks/Dock.h"
#include "report/designer/docks/ToolWindow.h"

namespace {

using namespace RealInput;

// Puts a tool window with a client width of 100 into a left dock on a plain form and drags the
// dock's splitter. The form owns both, so resetting it in TearDown clears them away. The expected
// widths are taken from the layout just before the drag, so the test rests on the change alone.
class DockSplitterRealTest : public RealInputTest {
 protected:
  void SetUp() override {
    RealInputTest::SetUp();
    if (IsSkipped()) return;
    form_.reset(NewForm<TForm>(nullptr));
    form_->SetBounds(40, 40, 500, 360);
    form_->SetCaption("Splitter");
    dock_ = new TppDock(form_.get());
    dock_->SetPosition(ppdpLeft);
    dock_->SetParent(form_.get());
    dock_->Loaded();
    window_ = new TppToolWindow(form_.get());
    window_->SetClientWidth(100);
    window_->SetDockedTo(dock_);
  }
  void TearDown() override {
    form_.reset();
    RealInputTest::TearDown();
  }

  std::unique_ptr<TForm> form_;
  TppDock* dock_ = nullptr;
  TppToolWindow* window_ = nullptr;
};

TEST_F(DockSplitterRealTest, DraggingTheSplitter30PixelsWidensTheDockAndItsToolWindowBy30) {
  ASSERT_TRUE(ShowActive(form_.get()));
  // The splitter may appear only after the form is shown, so it is fetched after this wait.
  ASSERT_TRUE(WaitUntil([&] { return dock_->Splitter() && OnScreen(window_); }));
  TSplitter* splitter = dock_->Splitter();
  EXPECT_EQ(splitter->Width(), 2);
  EXPECT_EQ(splitter->Left(), dock_->Left() + dock_->Width());
  const Integer width = window_->Width(), dockWidth = dock_->Width();
  const QPoint grip = ScreenPointOf(splitter);
  ASSERT_TRUE(MoveTo(grip));
  ASSERT_TRUE(Press());
  // Both moves count from the grip, so the drag ends at 30 pixels and not at 40.
  ASSERT_TRUE(MoveTo(grip + QPoint(10, 0)));
  ASSERT_TRUE(MoveTo(grip + QPoint(30, 0)));
  ASSERT_TRUE(Release());
  ASSERT_TRUE(WaitUntil([&] { return window_->Width() == width + 30; }, 3000))
      << "the tool window is " << window_->Width() << " wide, was " << width;
  // The dock grows to the right only; its left edge stays at the form's.
  EXPECT_EQ(dock_->Left(), 0);
  EXPECT_EQ(dock_->Width(), dockWidth + 30);
  EXPECT_EQ(dock_->Splitter()->Left(), dock_->Left() + dock_->Width()) << "the splitter follows the dock's edge";
}

}  // namespace
