// A form standing inside another control, moved by its caption bar and sized by its frame with
// the real pointer: the press, the moves while the button is held and the release come from the
// X server, with its grab, as a person's drag does.
#include <gtest/gtest.h>

#include <memory>

#include "platform/gui/Form.h"
#include "platform/gui/Panel.h"
#include "platform/gui/realinput/RealInput.h"

namespace {

using namespace RealInput;

class ChildFormFrameRealTest : public RealInputTest {
 protected:
  void SetUp() override {
    RealInputTest::SetUp();
    host.reset(NewForm<TForm>(nullptr));
    host->SetBounds(40, 40, 560, 420);
    panel = Place<TPanel>(host.get(), Rect(10, 10, 530, 390));
    child = new TForm(host.get());
    child->SetBorderStyle(bsSizeToolWin);
    child->SetCaption("Orders");
    child->SetParent(panel);
    child->SetBounds(30, 40, 200, 150);
    child->Show();
  }

  // Drags with the left button from a point of the panel by DX, DY in three moves.
  bool Drag(TPoint From, Integer DX, Integer DY) {
    return MoveTo(ScreenPointOf(panel, From.X, From.Y)) && Press() &&
           MoveTo(ScreenPointOf(panel, From.X + DX / 3, From.Y + DY / 3)) &&
           MoveTo(ScreenPointOf(panel, From.X + DX / 2, From.Y + DY / 2)) &&
           MoveTo(ScreenPointOf(panel, From.X + DX, From.Y + DY)) && Release();
  }

  std::unique_ptr<TForm> host;
  TPanel* panel = nullptr;
  TForm* child = nullptr;
};

TEST_F(ChildFormFrameRealTest, TheCaptionBarMovesTheFormAndTheCornerSizesIt) {
  ASSERT_TRUE(ShowActive(host.get()));
  ASSERT_TRUE(WaitUntil([&] { return OnScreen(child); }));

  // The caption bar: 100 in from the left, 10 down from the top, in the panel at 130, 50.
  ASSERT_TRUE(Drag(Point(130, 50), 90, 60));
  EXPECT_EQ(child->BoundsRect(), Rect(120, 100, 320, 250));
  EXPECT_EQ(GetCaptureControl(), nullptr);

  // The bottom right corner, one pixel inside it.
  ASSERT_TRUE(Drag(Point(318, 248), 40, 30));
  EXPECT_EQ(child->BoundsRect(), Rect(120, 100, 360, 280));
  EXPECT_EQ(child->ClientWidth(), 240 - 8);
  EXPECT_EQ(GetCaptureControl(), nullptr);
}

}  // namespace
