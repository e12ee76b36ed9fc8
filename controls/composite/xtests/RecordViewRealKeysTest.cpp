// The record view's keys with real key presses on a virtual X display, inside the view's own
// modal loop: Tab and Shift+Tab walk the controls in tab order (a memo keeps Tab only when it
// wants tabs), Enter moves on with the enter-to-tab option, Ctrl+Enter closes with OK. Twenty
// runs in a row.
#include <gtest/gtest.h>

#include <memory>

#include "controls/composite/CompositeStartup.h"
#include "controls/composite/RecordViewDialog.h"
#include "platform/data/DataSource.h"
#include "platform/data/tests/MemDataSet.h"
#include "platform/gui/Button.h"
#include "platform/gui/Form.h"
#include "platform/gui/Messages.h"
#include "platform/gui/realinput/RealInput.h"

namespace {

constexpr int kRuns = 20;

using namespace RealInput;

// Puts the focus on the first control when the form shows; lets the memo want tabs.
class TViewHooks : public TObject {
 public:
  void Init(TwwRecordViewForm* Form) { Form->SetActiveControl(static_cast<TWinControl*>(Dialog->PlacedControls()[0])); }
  void AfterCreate(TwwRecordViewForm*, TField*, TControl* Control) {
    if (auto* memo = dynamic_cast<TwwDBMemo*>(Control)) memo->SetWantTabs(MemoWantsTabs);
  }
  // A click on the owner's button executes the view, so the steps that follow run in its loop.
  void Opened(TObject*) { Result = Dialog->Execute(); }
  TwwRecordViewDialog* Dialog = nullptr;
  bool MemoWantsTabs = false;
  bool Result = false;
};

class RecordViewRealKeysTest : public RealInputTest {
 protected:
  void SetUp() override {
    RealInputTest::SetUp();
    InitializeCompositeLibrary();
    data.FieldDefs()->Add("CODE", ftString, 6);
    data.FieldDefs()->Add("NAME", ftString, 20);
    data.FieldDefs()->Add("NOTES", ftMemo, 0);
    data.Open();
    data.Append();
    data.FieldByName("CODE")->SetAsString("A1");
    data.FieldByName("NAME")->SetAsString("Smith");
    data.FieldByName("NOTES")->SetAsString("note");
    data.Post();
    source.SetDataSet(&data);
    dialog = std::make_unique<TwwRecordViewDialog>(nullptr);
    dialog->SetDataSource(&source);
    dialog->Options.Include(rvoHideNavigator);
    // The memo's typed Tab leaves the record editing; the test cancels without the question.
    dialog->Options.Exclude(rvoConfirmCancel);
    dialog->FormPosition()->SetLeft(60);
    dialog->FormPosition()->SetTop(60);
    hooks.Dialog = dialog.get();
    dialog->OnInitDialog = TwwOnInitFormEvent(&hooks, &TViewHooks::Init);
    dialog->OnAfterCreateControl = TwwOnAfterCreateControlEvent(&hooks, &TViewHooks::AfterCreate);
  }
  void TearDown() override {
    dialog.reset();
    RealInputTest::TearDown();
  }
  TWinControl* Placed(size_t i) { return static_cast<TWinControl*>(dialog->PlacedControls().at(i)); }
  // Waits in the view's loop until the placed control i has the focus.
  std::function<bool()> FocusOn(size_t i) {
    return [this, i] { return dialog->Form() && dialog->PlacedControls().size() > i && Placed(i)->Focused(); };
  }

  TMemDataSet data;
  TDataSource source{nullptr};
  std::unique_ptr<TwwRecordViewDialog> dialog;
  TViewHooks hooks;
  bool& result = hooks.Result;
};

TEST_F(RecordViewRealKeysTest, TabShiftTabEnterAndCtrlEnter) {
  std::unique_ptr<TForm> owner{NewForm<TForm>(nullptr)};
  owner->SetBounds(500, 400, 200, 100);
  owner->SetCaption("Owner");
  TButton* opener = Place<TButton>(owner.get(), TRect{20, 20, 120, 50});
  opener->OnClick = TNotifyEvent(&hooks, &TViewHooks::Opened);
  ASSERT_TRUE(ShowActive(owner.get()));
  for (int run = 0; run < kRuns; ++run) {
    SCOPED_TRACE(run);
    // Tab order, Shift+Tab back, a memo that does not want tabs passes Tab on, Ctrl+Enter is OK.
    hooks.MemoWantsTabs = false;
    dialog->Options.Exclude(rvoEnterToTab);
    result = false;
    TSequence steps;
    steps.Click([&] { return ScreenPointOf(opener); });
    steps.WaitFor(FocusOn(0), "the first edit focused");
    steps.PressKey(VK_TAB).WaitFor(FocusOn(1), "Tab to the second edit");
    steps.PressKey(VK_TAB).WaitFor(FocusOn(2), "Tab to the memo");
    steps.PressKey(VK_TAB, {ssShift}).WaitFor(FocusOn(1), "Shift+Tab back to the second edit");
    steps.PressKey(VK_TAB, {ssShift}).WaitFor(FocusOn(0), "Shift+Tab back to the first");
    steps.PressKey(VK_RETURN, {ssCtrl}).WaitFor([&] { return dialog->Form() == nullptr; }, "closed by Ctrl+Enter");
    ASSERT_TRUE(steps.Run());
    EXPECT_TRUE(result) << "Ctrl+Enter closes with OK";

    // A memo that wants tabs keeps Tab; Enter with enter-to-tab moves on, also out of the memo.
    hooks.MemoWantsTabs = true;
    dialog->Options.Include(rvoEnterToTab);
    String memoText;
    TSequence second;
    second.Click([&] { return ScreenPointOf(opener); });
    second.WaitFor(FocusOn(0), "the first edit focused");
    second.PressKey(VK_RETURN).WaitFor(FocusOn(1), "Enter to the second edit");
    second.PressKey(VK_RETURN).WaitFor(FocusOn(2), "Enter to the memo");
    second.PressKey(VK_TAB).WaitFor(
        [&] { return dialog->Form() && static_cast<TCustomEdit*>(Placed(2))->Text().find('\t') != String::npos; },
        "Tab typed into the memo");
    second.Do([&] { memoText = static_cast<TCustomEdit*>(Placed(2))->Text(); });
    second.PressKey(VK_ESCAPE).WaitFor(
        [&] { return dialog->Form() && static_cast<TCustomEdit*>(Placed(2))->Text() == "note"; },
        "Escape undoes the memo's change");
    second.PressKey(VK_ESCAPE).WaitFor([&] { return dialog->Form() == nullptr; }, "a second Escape cancels");
    ASSERT_TRUE(second.Run());
    EXPECT_NE(memoText.find('\t'), String::npos);
    EXPECT_FALSE(result);
    data.Cancel();
  }
}

}  // namespace
