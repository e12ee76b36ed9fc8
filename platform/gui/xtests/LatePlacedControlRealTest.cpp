// A button placed on a form after the form's window was made, while it was hidden, is on the
// screen once the form shows and takes a real click.
#include <gtest/gtest.h>

#include <memory>

#include "platform/gui/Button.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/realinput/RealInput.h"

namespace {

using namespace RealInput;

class LatePlacedControlRealTest : public RealInputTest {};

struct LateButtonClicks : TObject {
  int Count = 0;
  void Click(TObject*) { ++Count; }
};

TEST_F(LatePlacedControlRealTest, AButtonPlacedAfterTheFormsWindowWasMadeTakesAClick) {
  std::unique_ptr<TForm> form(NewForm<TForm>(nullptr));
  form->SetBounds(50, 50, 320, 200);
  form->SetCaption("Late");
  Place<TEdit>(form.get(), Rect(20, 20, 180, 41));
  form->HandleNeeded();
  auto* button = Place<TButton>(form.get(), Rect(20, 70, 140, 100));
  LateButtonClicks clicks;
  button->OnClick = TNotifyEvent(&clicks, &LateButtonClicks::Click);
  ASSERT_TRUE(ShowActive(form.get()));
  ASSERT_TRUE(button->HandleAllocated()) << "the form's showing gave the button its window";
  ASSERT_TRUE(WaitUntil([&] { return OnScreen(button); }));
  ASSERT_TRUE(Click(ScreenPointOf(button)));
  EXPECT_EQ(clicks.Count, 1);
}

}  // namespace
