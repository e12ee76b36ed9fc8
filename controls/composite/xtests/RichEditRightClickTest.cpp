// A right click in the library's rich edit with the real pointer: the control's own popup
// menu opens once, with objects enabled or not, and the selection made before stays.
#include <gtest/gtest.h>

#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <memory>

#include "controls/composite/CustomRichEdit.h"
#include "controls/composite/RichEditClasses.h"
#include "platform/gui/Application.h"
#include "platform/gui/Form.h"
#include "platform/gui/Menus.h"
#include "platform/gui/realinput/RealInput.h"

namespace {

using namespace RealInput;

// Right-clicks a word outside the selection and counts how often the attached popup menu fires its
// OnPopup event. The fixture gives the edit a one-item menu and, depending on the bool parameter,
// switches objects off. The test closes the menu with Escape before it checks the count and the
// selection.
struct PopupCounter : TObject {
  int Count = 0;
  void Popped(TObject*) { ++Count; }
};

QMenu* ShownMenu() {
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  return menu && menu->isVisible() ? menu : nullptr;
}

class RichEditRightClickTest : public RealInputTest,
                               public ::testing::WithParamInterface<bool> {  // objects disabled
 protected:
  void SetUp() override {
    RealInputTest::SetUp();
    // Without a usable setup the base class skips the test, and no form is built.
    if (IsSkipped()) return;
    RegisterRichEditClasses();
    form_.reset(NewForm<TForm>(nullptr));
    form_->SetBounds(60, 60, 420, 260);
    form_->SetCaption("Rich");
    edit_ = Place<TwwCustomRichEdit>(form_.get(), Rect(20, 20, 380, 200));
    menu_ = new TPopupMenu(form_.get());
    auto* item = new TMenuItem(menu_);
    item->SetCaption("Copy");
    menu_->Items()->Add(item);
    menu_->OnPopup = TNotifyEvent(&popups_, &PopupCounter::Popped);
    edit_->SetPopupMenu(menu_);
    // True adds the disabling option; false leaves the edit's own options as they are.
    if (GetParam()) edit_->SetOleOptions(edit_->OleOptions() + reoDisableOLE);
  }
  std::unique_ptr<TForm> form_;
  TwwCustomRichEdit* edit_ = nullptr;
  TPopupMenu* menu_ = nullptr;
  PopupCounter popups_;
};

TEST_P(RichEditRightClickTest, TheControlsMenuOpensOnceAndTheSelectionStays) {
  ASSERT_TRUE(ShowActive(form_.get()));
  edit_->SetText("alpha beta gamma");
  // Start 6 and length 4 select "beta" in "alpha beta gamma".
  edit_->SetSelStart(6);
  edit_->SetSelLength(4);
  // Character 1 is the "l" of "alpha", so the click lands outside the selection, where a moved
  // caret would show up in SelStart.
  const TPoint alpha = edit_->PosFromChar(1);
  ASSERT_GE(alpha.X, 0);

  TSequence steps;
  steps.Click([&] { return ScreenPointOf(edit_, alpha.X + 2, alpha.Y + 4); }, mbRight);
  steps.WaitFor([] { return ShownMenu() != nullptr; }, "the menu shown");
  steps.PressKey(VK_ESCAPE).WaitFor([] { return ShownMenu() == nullptr; }, "the menu closed");
  ASSERT_TRUE(steps.Run());
  // Lets a second popup that is still queued arrive before the count is checked.
  Application->ProcessMessages();
  // Once: neither the object callback nor the window's own handling adds a second one.
  EXPECT_EQ(popups_.Count, 1);
  EXPECT_EQ(ShownMenu(), nullptr) << "a second menu";
  EXPECT_EQ(edit_->SelStart(), 6);
  EXPECT_EQ(edit_->SelLength(), 4);
}

// Bool() runs the test twice, with false (objects enabled) and true (disabled).
INSTANTIATE_TEST_SUITE_P(ObjectsEnabledOrNot, RichEditRightClickTest, ::testing::Bool());

}  // namespace
