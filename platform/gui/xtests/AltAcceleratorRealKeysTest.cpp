// Alt and a letter pressed on the keyboard of a virtual X display: the button whose caption
// has that accelerator is clicked while an edit, which takes plain letters as text, has the focus.
#include <gtest/gtest.h>

#include <memory>

#include "platform/gui/Button.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/realinput/RealInput.h"

namespace {

using namespace RealInput;

class AltAcceleratorRealKeysTest : public RealInputTest {};

struct AltClicks : TObject {
  int Clicks = 0;
  void Click(TObject*) { ++Clicks; }
};

TEST_F(AltAcceleratorRealKeysTest, AltAndTheAcceleratorClicksTheButtonFromAnEdit) {
  std::unique_ptr<TForm> form(NewForm<TForm>(nullptr));
  form->SetBounds(40, 40, 360, 240);
  form->SetCaption("Accelerators");
  auto* edit = Place<TEdit>(form.get(), TRect{20, 20, 200, 41});
  auto* button = Place<TButton>(form.get(), TRect{20, 60, 120, 85});
  button->SetCaption("&Go");
  AltClicks log;
  button->OnClick = TNotifyEvent(&log, &AltClicks::Click);
  ASSERT_TRUE(ShowActive(form.get()));
  ASSERT_TRUE(Click(ScreenPointOf(edit)));
  ASSERT_TRUE(WaitUntil([&] { return edit->Focused(); }));
  ASSERT_TRUE(PressKey('G', TShiftState{ssAlt}));
  ASSERT_TRUE(WaitUntil([&] { return log.Clicks > 0; }));
  ASSERT_TRUE(PressKey('G'));
  EXPECT_EQ(log.Clicks, 1);
  EXPECT_EQ(edit->Text(), "g");
}

}  // namespace
