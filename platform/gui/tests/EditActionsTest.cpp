// Actions no handler takes reach the focused control, then the active form: the standard edit
// actions act on the focused edit (or only on the one they name), follow its state when the
// list updates them, and go disabled with no edit to act on.
#include <gtest/gtest.h>

#include <memory>

#include "platform/gui/ActnList.h"
#include "platform/gui/Button.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/Edit.h"
#include "platform/gui/EditActions.h"
#include "platform/gui/Form.h"
#include "platform/gui/Screen.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/gui/tests/TargetAction.h"

namespace {

// Acts on any form: what the focused control does not take reaches the active form.
using TFormAction = TTargetAction<TCustomForm>;

// Runs the standard edit actions on a form with two edits and a button, moving the focus to choose
// what they act on. An action goes first to its own handler, if it has one, then to the focused
// control and then to the active form. Updating the action list goes the same way to switch the
// actions on or off. The small counter here serves as such a handler. Tests use one clipboard, so
// each sets the contents it relies on.
struct Handled : TObject {
  int Count = 0;
  void Execute(TObject*) { ++Count; }
};

class EditActionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApplication();
    form.reset(NewForm<TForm>(nullptr));
    form->SetBounds(0, 0, 300, 200);
    first = NewEdit(10);
    second = NewEdit(40);
    button = new TButton(form.get());
    button->SetParent(form.get());
    button->SetBounds(10, 70, 80, 25);
    list = new TActionList(form.get());
    form->Show();
    // Focus is given after the form is shown, and every test starts with it on the first edit.
    TestKit::Focus(first);
  }
  void TearDown() override {
    form.reset();
    TestKit::ProcessMessages();
  }
  TEdit* NewEdit(Integer Top) {
    auto* edit = new TEdit(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(10, Top, 150, 24);
    edit->SetText("hello");
    return edit;
  }
  template <class T>
  T* Listed() {
    // The form owns the action, and the list only refers to it, so destroying the form frees both.
    auto* action = new T(form.get());
    action->SetActionList(list);
    return action;
  }
  std::unique_ptr<TForm> form;
  TEdit* first = nullptr;
  TEdit* second = nullptr;
  TButton* button = nullptr;
  TActionList* list = nullptr;
};

TEST_F(EditActionsTest, TheClipboardActionsActOnTheFocusedEditOnly) {
  auto* cut = Listed<TEditCut>();
  auto* paste = Listed<TEditPaste>();
  // Start 1 and length 3 select "ell" in "hello", so cutting leaves "ho".
  first->SetSelStart(1);
  first->SetSelLength(3);
  EXPECT_TRUE(cut->Execute());
  EXPECT_EQ(first->Text(), "ho");
  EXPECT_EQ(Clipboard()->AsText(), "ell");
  EXPECT_EQ(second->Text(), "hello");

  TestKit::Focus(second);
  // Puts the caret after the last letter, so that "ell" is added to "hello" and replaces nothing.
  second->SetSelStart(5);
  EXPECT_TRUE(paste->Execute());
  EXPECT_EQ(second->Text(), "helloell");
  EXPECT_EQ(first->Text(), "ho");

  // A handler of its own takes the action: the edit is left alone.
  Handled handled;
  cut->OnExecute = TNotifyEvent(&handled, &Handled::Execute);
  // With everything selected, a cut that still reached the edit would empty it, and the last check
  // would show that.
  second->SelectAll();
  EXPECT_TRUE(cut->Execute());
  EXPECT_EQ(handled.Count, 1);
  EXPECT_EQ(second->Text(), "helloell");
}

TEST_F(EditActionsTest, UpdatingFollowsTheFocusedEditsState) {
  auto* cut = Listed<TEditCut>();
  auto* copy = Listed<TEditCopy>();
  auto* paste = Listed<TEditPaste>();
  auto* selectAll = Listed<TEditSelectAll>();
  auto* del = Listed<TEditDelete>();
  auto* undo = Listed<TEditUndo>();
  // Paste depends on there being text to paste, so the clipboard is filled before the first
  // update.
  Clipboard()->SetAsText("x");
  first->SetSelStart(0);
  first->SetSelLength(0);
  list->UpdateActions();
  EXPECT_FALSE(cut->Enabled());
  EXPECT_FALSE(copy->Enabled());
  EXPECT_FALSE(del->Enabled());
  EXPECT_TRUE(paste->Enabled());
  EXPECT_TRUE(selectAll->Enabled());
  EXPECT_FALSE(undo->Enabled());

  first->SelectAll();
  list->UpdateActions();
  EXPECT_TRUE(cut->Enabled());
  EXPECT_TRUE(copy->Enabled());
  EXPECT_TRUE(del->Enabled());
  EXPECT_TRUE(del->Execute());
  EXPECT_EQ(first->Text(), "");
  // The states are not followed continuously; each change of text, selection or focus needs
  // another update before Enabled is read.
  list->UpdateActions();
  EXPECT_FALSE(selectAll->Enabled()) << "nothing to select";
  EXPECT_TRUE(undo->Enabled());
  EXPECT_TRUE(undo->Execute());
  EXPECT_EQ(first->Text(), "hello");

  // Read-only rules out cut and paste, which change the text, while copy still works on the
  // selection.
  first->SetReadOnly(true);
  first->SelectAll();
  list->UpdateActions();
  EXPECT_FALSE(cut->Enabled()) << "read-only";
  EXPECT_FALSE(paste->Enabled());
  EXPECT_TRUE(copy->Enabled());

  // No edit has the focus: nothing to act on.
  TestKit::Focus(button);
  list->UpdateActions();
  EXPECT_FALSE(copy->Enabled());
  EXPECT_FALSE(selectAll->Enabled());
}

TEST_F(EditActionsTest, AnActionNamingAnEditIgnoresTheOthersUntilThatEditGoes) {
  auto* selectAll = Listed<TEditSelectAll>();
  selectAll->SetControl(second);
  first->SetSelStart(0);
  first->SetSelLength(0);
  EXPECT_FALSE(selectAll->Execute()) << "the focused edit is not the named one";
  EXPECT_EQ(first->SelLength(), 0);
  TestKit::Focus(second);
  EXPECT_TRUE(selectAll->Execute());
  EXPECT_EQ(second->SelLength(), 5);
  // Deleting the named edit must clear the action's reference to it. The fixture's own pointer is
  // set to null by hand, as nothing else does so.
  delete second;
  second = nullptr;
  EXPECT_EQ(selectAll->Control(), nullptr);
}

TEST_F(EditActionsTest, WhatTheFocusedControlDoesNotTakeReachesTheActiveForm) {
  // The focused edit is not a form, so this action passes it by and reaches the active form.
  auto* action = Listed<TFormAction>();
  ASSERT_EQ(Screen->ActiveForm(), form.get());
  EXPECT_TRUE(action->Execute());
  EXPECT_EQ(action->ExecutedOn, form.get());
  action->SetEnabled(false);
  // Clears the result of the first run, so that the last check can tell whether the disabled
  // action ran.
  action->ExecutedOn = nullptr;
  EXPECT_FALSE(action->Execute()) << "a disabled action does nothing";
  EXPECT_EQ(action->ExecutedOn, nullptr);
}

}  // namespace
