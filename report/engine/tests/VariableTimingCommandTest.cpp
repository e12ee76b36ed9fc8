// A variable's "Timing" command through the registry, with a form of the test's own: what the
// variable puts in (its timing, the report, its groups and pipelines) and what OK takes back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/Application.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/engine/PopupMenu.h"
#include "report/engine/Variable.h"
#include "report/engine/tests/GroupTestKit.h"
#include "report/foundation/Forms.h"

namespace {

// Adds nothing to its base. Its own type lets the test prove that the command created the
// registered replacement.
class TSampleCalcTimingDialog : public TppCustomCalcTimingDialog {
  KOVAR_CLASS(TSampleCalcTimingDialog, TppCustomCalcTimingDialog)
  using TppCustomCalcTimingDialog::TppCustomCalcTimingDialog;
};

std::vector<std::string> TimingListTexts(TStrings* aList) {
  std::vector<std::string> texts;
  for (int i = 0; i < aList->Count(); ++i) texts.push_back(aList->Strings(i));
  return texts;
}

// The variable starts out resetting at the end of group A, and its calculation timing is left at
// the default, so each value the dialog changes can be told from the original.
class VariableTimingCommand : public GroupPagesFixture {
 protected:
  VariableTimingCommand() {
    EnsureGuiApplication();
    UseRows({"AX", "BY"});
    AddDetail();
    groupA = AddGroup("A");
    groupB = AddGroup("B");
    variable = new TppVariable(&form);
    variable->SetBand(detail);
    variable->SetResetType(veGroupEnd);
    variable->SetResetComponent(groupA);
    RegisterReplaceableForm(TppCustomCalcTimingDialog::StaticClass(), TSampleCalcTimingDialog::StaticClass());
  }
  // The registration is global to the program and would otherwise carry over into later tests.
  ~VariableTimingCommand() override { UnregisterReplaceableForm(TppCustomCalcTimingDialog::StaticClass()); }

  TppGroup *groupA = nullptr, *groupB = nullptr;
  TppVariable* variable = nullptr;
};

}  // namespace

TEST_F(VariableTimingCommand, TheMenuItemShowsTheDialogAndOkTakesTheTiming) {
  // Counted because the checks inside the responder never run if no dialog opens; the final count
  // of 2 rules that out.
  int shown = 0;
  // Captured by reference, so one responder answers the first click with Cancel and the second
  // with OK.
  TModalResult result = mrOk;
  TModalResponderScope responder([&](TModalRequest& r) {
    auto* dialog = dynamic_cast<TSampleCalcTimingDialog*>(r.Subject);
    ASSERT_NE(dialog, nullptr);
    ++shown;
    EXPECT_EQ(dialog->Report(), report);
    EXPECT_EQ(dialog->CalcType, static_cast<Integer>(veTraversal));
    EXPECT_EQ(dialog->ResetType, static_cast<Integer>(veGroupEnd));
    EXPECT_EQ(dialog->ResetComponent, groupA);
    EXPECT_EQ(TimingListTexts(dialog->Groups()),
              (std::vector<std::string>{groupA->GetDescription(), groupB->GetDescription()}));
    EXPECT_EQ(dialog->Groups()->Objects(1), groupB);
    ASSERT_EQ(dialog->DataPipelines()->Count(), 1);
    EXPECT_EQ(dialog->DataPipelines()->Objects(0), rows);
    // The fields are changed on the cancelled run too; otherwise the checks after Cancel would
    // pass even if the variable took everything back.
    dialog->CalcType = veDataPipelineTraversal;
    dialog->CalcComponent = rows;
    dialog->ResetType = veGroupBeforeFooter;
    dialog->ResetComponent = groupB;
    dialog->SetModalResult(result);
  });
  std::unique_ptr<TppPopupMenu> menu(variable->CreatePopupMenu());
  variable->UpdatePopupMenu(menu.get());
  // Cancelled, nothing changes.
  result = mrCancel;
  menu->ItemByName("Timing")->Click();
  EXPECT_EQ(variable->CalcType(), veTraversal);
  EXPECT_EQ(variable->ResetComponent(), groupA);
  result = mrOk;
  // The responder's checks run again here, so they also confirm that the cancelled changes do not
  // show up in the newly opened dialog.
  menu->ItemByName("Timing")->Click();
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(variable->CalcType(), veDataPipelineTraversal);
  EXPECT_EQ(variable->CalcComponent(), rows);
  EXPECT_EQ(variable->ResetType(), veGroupBeforeFooter);
  EXPECT_EQ(variable->ResetComponent(), groupB);
}
