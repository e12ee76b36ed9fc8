// The file-name edit with the real pointer and keyboard: a click on the button of an edit that
// does not have the focus gives the edit the focus before the dialog opens; the caret the
// focused edit shows is one pixel wide, two for bold text; Tab selects the name, a click not.
#include <gtest/gtest.h>

#include <QtWidgets/QApplication>
#include <memory>

#include "controls/foundation/FileNameEdit.h"
#include "platform/gui/Application.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/realinput/RealInput.h"

namespace {

using namespace RealInput;

struct ClickSeen : TObject {
  TWinControl* Edit = nullptr;
  int Clicks = 0;
  bool FocusedAtClick = false;
  void ButtonClicked(TObject*) {
    ++Clicks;
    FocusedAtClick = Edit->Focused() && QApplication::focusWidget() == Edit->WidgetIfAllocated();
  }
};

class FileNameEditRealTest : public RealInputTest {
 protected:
  void SetUp() override {
    RealInputTest::SetUp();
    if (IsSkipped()) return;
    form_.reset(NewForm<TForm>(nullptr));
    form_->SetBounds(60, 60, 320, 200);
    form_->SetCaption("File name");
    other_ = Place<TEdit>(form_.get(), Rect(20, 20, 180, 41));
    edit_ = Place<TFilenameEdit>(form_.get(), Rect(20, 70, 220, 91));
    seen_.Edit = edit_;
    edit_->OnButtonClick = TNotifyEvent(&seen_, &ClickSeen::ButtonClicked);
  }
  void TearDown() override {
    form_.reset();
    RealInputTest::TearDown();
  }
  bool EditHasTheFocus() const { return edit_->Focused() && QApplication::focusWidget() == edit_->WidgetIfAllocated(); }

  ClickSeen seen_;
  std::unique_ptr<TForm> form_;
  TEdit* other_ = nullptr;
  TFilenameEdit* edit_ = nullptr;
};

TEST_F(FileNameEditRealTest, AClickOnTheButtonFocusesTheEditBeforeTheDialog) {
  int dialogs = 0;
  TModalResponderScope scope([&](TModalRequest& r) {
    if (r.Kind == mkFileOpen) ++dialogs;
    r.Result = mrCancel;
  });
  ASSERT_TRUE(ShowActive(form_.get()));
  ASSERT_TRUE(Click(ScreenPointOf(other_)));
  ASSERT_TRUE(WaitUntil([this] { return other_->Focused(); }));
  ASSERT_TRUE(Click(ScreenPointOf(edit_->Button())));
  ASSERT_TRUE(WaitUntil([this] { return seen_.Clicks == 1; }));
  EXPECT_TRUE(seen_.FocusedAtClick) << "the edit had the focus when the button clicked";
  EXPECT_EQ(dialogs, 1) << "the dialog appeared";
  EXPECT_TRUE(EditHasTheFocus());
}

TEST_F(FileNameEditRealTest, TheCaretIsOnePixelWideTwoForBoldText) {
  ASSERT_TRUE(ShowActive(form_.get()));
  ASSERT_TRUE(Click(ScreenPointOf(edit_, 10, 10)));
  ASSERT_TRUE(WaitUntil([this] { return EditHasTheFocus(); }));
  EXPECT_EQ(edit_->CaretWidth(), 1);
  ASSERT_TRUE(Click(ScreenPointOf(other_)));
  ASSERT_TRUE(WaitUntil([this] { return other_->Focused(); }));
  edit_->Font()->SetStyle(TFontStyles{fsBold});
  ASSERT_TRUE(PressKey(VK_TAB));
  ASSERT_TRUE(WaitUntil([this] { return EditHasTheFocus(); }));
  EXPECT_EQ(edit_->CaretWidth(), 2);
}

// Entered by Tab the whole name is selected; clicked into, the click places the caret instead;
// without direct input nothing is selected.
TEST_F(FileNameEditRealTest, TabSelectsTheWholeNameAClickDoesNot) {
  edit_->SetText("/data/book.xls");
  ASSERT_TRUE(ShowActive(form_.get()));
  ASSERT_TRUE(Click(ScreenPointOf(other_)));
  ASSERT_TRUE(WaitUntil([this] { return other_->Focused(); }));
  ASSERT_TRUE(PressKey(VK_TAB));
  ASSERT_TRUE(WaitUntil([this] { return EditHasTheFocus(); }));
  EXPECT_EQ(edit_->SelLength(), 14);
  ASSERT_TRUE(Click(ScreenPointOf(other_)));
  ASSERT_TRUE(WaitUntil([this] { return other_->Focused(); }));
  ASSERT_TRUE(Click(ScreenPointOf(edit_, 10, 10)));
  ASSERT_TRUE(WaitUntil([this] { return EditHasTheFocus(); }));
  EXPECT_EQ(edit_->SelLength(), 0);

  // Without direct input the name is the button's: Tab selects nothing either.
  edit_->SetDirectInput(false);
  ASSERT_TRUE(Click(ScreenPointOf(other_)));
  ASSERT_TRUE(WaitUntil([this] { return other_->Focused(); }));
  ASSERT_TRUE(PressKey(VK_TAB));
  ASSERT_TRUE(WaitUntil([this] { return EditHasTheFocus(); }));
  EXPECT_EQ(edit_->SelLength(), 0);
}

}  // namespace
