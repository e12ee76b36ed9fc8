// The DB calc and DB text dialogs on a grouped report: the calculation type and the reset
// group chosen, an empty reset group meaning none and a typed unknown group refused.
#include "report/designer/dialogs/DBCalcDialog.h"
#include "report/designer/dialogs/DBTextDialog.h"

#include <gtest/gtest.h>

#include "platform/gui/Button.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Dialogs.h"
#include "report/designer/tests/DialogRun.h"
#include "report/engine/DBCalc.h"
#include "report/engine/tests/GroupTestKit.h"

namespace {

// Builds a report with two groups and puts their descriptions in groups, the list each dialog
// offers for its reset group. One lambda makes and shows a dialog while a second works its
// controls, and the first copies values out only when ShowModal gave mrOk. The reset group travels
// as an index into groups, with -1 for none.
class DBCalcDialogTest : public GroupPagesFixture {
 protected:
  DBCalcDialogTest() {
    EnsureGuiApplication();
    UseRows({"AX", "BY"});
    AddDetail();
    AddGroup("A");
    AddGroup("B");
    calc = new TppDBCalc(&form);
    calc->SetBand(detail);
    // Runs after both AddGroup calls and in report order, so a position in the list is also the
    // group's index in the report.
    for (int i = 0; i < report->GetGroupCount(); ++i) groups.Add(report->GetGroup(i)->GetDescription());
  }

  // What a DB calc's calculations command does: its type and reset group in, both out on OK.
  void EditCalc(Integer& aResetGroup, const std::function<void(TppDBCalcDialog&)>& act) {
    run.ShowFrom<TppDBCalcDialog>(
        [&] {
          // This form hides the fixture's member of that name. It owns the dialog, so the results
          // must be read before the lambda ends.
          std::unique_ptr<TppForm> form(ppCreateReplaceableForm(TppCustomDBCalcDialog::StaticClass(), nullptr));
          auto* dialog = dynamic_cast<TppCustomDBCalcDialog*>(form.get());
          // A failed ASSERT leaves only this lambda; EditCalc still goes on to check run.Shown.
          ASSERT_NE(dialog, nullptr);
          dialog->SetLanguageIndex(0);
          dialog->SetGroups(&groups);
          dialog->CalcType = static_cast<Integer>(calc->DBCalcType());
          dialog->ResetGroupIndex = aResetGroup;
          if (dialog->ShowModal() != mrOk) return;
          calc->SetDBCalcType(static_cast<TppDBCalcType>(dialog->CalcType));
          aResetGroup = dialog->ResetGroupIndex;
        },
        act);
    // An act that never ran would fail none of its own expectations, so the count catches a dialog
    // that did not open.
    EXPECT_EQ(run.Shown, 1);
  }

  TppDBCalc* calc = nullptr;
  TStringList groups;
  TDialogRun run;
};

}  // namespace

TEST_F(DBCalcDialogTest, TheTypeAndResetGroupChosenAreTaken) {
  Integer resetGroup = -1;
  EditCalc(resetGroup, [this](TppDBCalcDialog& d) {
    EXPECT_EQ(d.Caption(), "Calculations");
    EXPECT_EQ(d.cbxCalcType->Text(), "Sum");
    EXPECT_EQ(d.cbxResetGroup->ItemIndex(), -1);
    Choose(d.cbxCalcType, "Average");
    Choose(d.cbxResetGroup, groups.Strings(1));
    TestKit::Click(d.btnOK);
  });
  EXPECT_EQ(calc->DBCalcType(), dcAverage);
  EXPECT_EQ(resetGroup, 1);
}

// Emptying the typed group means none; a text naming no group is refused and changes nothing.
TEST_F(DBCalcDialogTest, ATypedResetGroupMustBeOneOfTheGroups) {
  // Starts on a real group, so the -1 at the end can only come from the emptied box.
  Integer resetGroup = 0;
  EditCalc(resetGroup, [](TppDBCalcDialog& d) {
    EXPECT_EQ(d.cbxResetGroup->ItemIndex(), 0);
    // The refused text goes first and the empty one last, so the box holds a valid entry when OK
    // is clicked. Tab moves the focus away to have the text checked; in the second round nothing
    // is typed and the cleared text stands.
    for (const char* typed : {"Nowhere", ""}) {
      TestKit::Focus(d.cbxResetGroup);
      d.cbxResetGroup->SetText("");
      TestKit::TypeText(typed);
      TestKit::PressKey(VK_TAB);
    }
    EXPECT_EQ(d.cbxResetGroup->ItemIndex(), -1);
    TestKit::Click(d.btnOK);
  });
  // Two rounds give one message: "Nowhere" raises it, the empty text none.
  EXPECT_EQ(run.Texts(), std::vector<String>{"Invalid property value."});
  ASSERT_EQ(run.Messages.size(), 1u);
  EXPECT_EQ(run.Messages[0].DialogType, mtError);
  EXPECT_EQ(resetGroup, -1);
}

TEST_F(DBCalcDialogTest, TheDBTextDialogChoosesTheResetGroupAlone) {
  Integer resetGroup = 1;
  run.ShowFrom<TppDBTextDialog>(
      [&] {
        std::unique_ptr<TppForm> form(ppCreateReplaceableForm(TppCustomDBTextDialog::StaticClass(), nullptr));
        auto* dialog = dynamic_cast<TppCustomDBTextDialog*>(form.get());
        ASSERT_NE(dialog, nullptr);
        dialog->SetGroups(&groups);
        // Goes in as 1 and must come back as 0, so an index left untouched would fail the last
        // check.
        dialog->ResetGroupIndex = resetGroup;
        if (dialog->ShowModal() == mrOk) resetGroup = dialog->ResetGroupIndex;
      },
      [this](TppDBTextDialog& d) {
        EXPECT_EQ(d.Caption(), "Reset Group");
        EXPECT_EQ(d.cbxResetGroup->Text(), groups.Strings(1));
        Choose(d.cbxResetGroup, groups.Strings(0));
        TestKit::Click(d.btnOK);
      });
  EXPECT_EQ(resetGroup, 0);
}
