// The lookup dialog with real keys on a virtual X display: typing searches the grid's table,
// Enter in the search edit confirms, and Escape in the open sort list only closes the list.
// Each path runs twenty times in a row, so a race between the form's keys and its controls'
// shows up here.
#include <gtest/gtest.h>

#include <memory>

#include "controls/composite/CompositeStartup.h"
#include "controls/composite/IncrementalSearch.h"
#include "controls/composite/LookupDialogSortCombo.h"
#include "controls/composite/LookupSearchDialog.h"
#include "controls/composite/xtests/EmployeeTableFolder.h"
#include "controls/foundation/TableDataSet.h"
#include "platform/data/Fields.h"
#include "platform/gui/Button.h"
#include "platform/gui/Form.h"
#include "platform/gui/Messages.h"
#include "platform/gui/realinput/RealInput.h"

namespace {

using namespace RealInput;

constexpr int kLookupDialogRuns = 20;

// Remembers the form the dialog shows, and runs the dialog from its owner form's button.
class TLookupDialogWatcher : public TObject {
 public:
  void Shown(TwwLookupDlg* Dialog) { Form = Dialog; }
  void Open(TObject*) {
    Result = Dialog->Execute();
    Returned = true;
  }
  TwwLookupDlg* Form = nullptr;
  TwwLookupDialog* Dialog = nullptr;
  bool Result = false;
  bool Returned = false;
};

class LookupSearchDialogRealKeysTest : public RealInputTest {
 protected:
  void SetUp() override {
    RealInputTest::SetUp();
    InitializeCompositeLibrary();
    tables.Make();
    table = std::make_unique<TwwTable>();
    table->SetDatabaseName(tables.Folder());
    table->SetTableName("EMP");
    table->SetIndexName("BYNAME");
    table->Open();
    dialog = std::make_unique<TwwLookupDialog>(nullptr);
    dialog->SetLookupTable(table.get());
    dialog->OnInitDialog = TwwOnInitDialogEvent(&watcher, &TLookupDialogWatcher::Shown);
    watcher.Dialog = dialog.get();
    owner.reset(NewForm<TForm>(nullptr));
    owner->SetBounds(40, 40, 240, 120);
    owner->SetCaption("Owner");
    opener = Place<TButton>(owner.get(), TRect{20, 20, 140, 50});
    opener->SetCaption("Look up");
    opener->OnClick = TNotifyEvent(&watcher, &TLookupDialogWatcher::Open);
  }
  void TearDown() override {
    owner.reset();
    dialog.reset();
    table.reset();
    tables.Remove();
    RealInputTest::TearDown();
  }
  // A real click on the owner's button opens the dialog; the steps after it arrive in its
  // modal loop.
  TSequence& OpenDialog(TSequence& Steps) {
    watcher.Form = nullptr;
    watcher.Returned = false;
    Steps.Click([this] { return ScreenPointOf(opener); });
    Steps.WaitFor([this] { return watcher.Form && watcher.Form->wwIncrementalSearch1->Focused(); },
                  "the dialog shown with the search edit focused");
    return Steps;
  }
  // Runs the steps; a dialog a failed step left open is ended.
  bool RunSteps(TSequence& Steps) {
    const bool ran = Steps.Run();
    if (!ran && watcher.Form && !watcher.Returned) watcher.Form->SetModalResult(mrAbort);
    return ran;
  }
  TEmployeeTableFolder tables;
  std::unique_ptr<TwwTable> table;
  std::unique_ptr<TwwLookupDialog> dialog;
  TLookupDialogWatcher watcher;
  std::unique_ptr<TForm> owner;
  TButton* opener = nullptr;
};

TEST_F(LookupSearchDialogRealKeysTest, TypingSearchesAndEnterInTheSearchEditConfirms) {
  ASSERT_TRUE(ShowActive(owner.get()));
  for (int run = 0; run < kLookupDialogRuns; ++run) {
    SCOPED_TRACE(testing::Message() << "run " << run + 1);
    table->First();
    TSequence steps;
    OpenDialog(steps).TypeText("SM");
    steps.WaitFor([this] { return table->FieldByName("NAME")->AsString() == "SMITH"; }, "the grid on SMITH");
    steps.PressKey(VK_RETURN);
    steps.WaitFor([this] { return watcher.Returned; }, "the dialog closed");
    ASSERT_TRUE(RunSteps(steps));
    EXPECT_TRUE(watcher.Result) << "Enter confirms";
    EXPECT_EQ(table->FieldByName("NAME")->AsString(), "SMITH");
  }
}

TEST_F(LookupSearchDialogRealKeysTest, EscapeInTheOpenSortListOnlyClosesTheList) {
  ASSERT_TRUE(ShowActive(owner.get()));
  for (int run = 0; run < kLookupDialogRuns; ++run) {
    SCOPED_TRACE(testing::Message() << "run " << run + 1);
    bool stillOpen = false;
    TSequence steps;
    OpenDialog(steps).Do([this] { watcher.Form->wwKeyCombo1->SetFocus(); });
    steps.WaitFor([this] { return watcher.Form->wwKeyCombo1->Focused(); }, "the sort combo focused");
    steps.PressKey(VK_DOWN);
    steps.WaitFor([this] { return watcher.Form->wwKeyCombo1->GetDroppedDown(); }, "the sort list open");
    steps.PressKey(VK_ESCAPE);
    steps.WaitFor([this] { return !watcher.Form->wwKeyCombo1->GetDroppedDown(); }, "the sort list closed");
    steps.Do([&] { stillOpen = !watcher.Returned && watcher.Form->Visible() && watcher.Form->ModalResult() == mrNone; });
    steps.WaitFor([this] { return watcher.Form->wwIncrementalSearch1->Focused(); }, "the search edit focused again");
    steps.PressKey(VK_ESCAPE);
    steps.WaitFor([this] { return watcher.Returned; }, "the dialog cancelled");
    ASSERT_TRUE(RunSteps(steps));
    EXPECT_TRUE(stillOpen) << "the first Escape closed only the list";
    EXPECT_FALSE(watcher.Result);
  }
}

}  // namespace
