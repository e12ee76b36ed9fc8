// The calc timing dialog on a grouped report: per event, the component label, what can be
// chosen, and the component OK hands back; the reset side opens on its current group.
#include "report/designer/dialogs/CalcTimingDialog.h"

#include <gtest/gtest.h>

#include "platform/gui/Button.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Label.h"
#include "report/designer/tests/DialogRun.h"
#include "report/engine/tests/GroupTestKit.h"
#include "report/foundation/ReportTypes.h"

namespace {

// Runs the timing dialog the way a variable's command does and checks what it offers and what it
// returns. The constructor builds a report with two groups and lists them, with the row pipeline,
// under the texts the dialog shows. EditTiming passes a timing in, lets the callback act as the
// user, and copies the choices into the fixture's fields only after OK. The tests then read those
// fields, since the dialog is gone by that time.
class CalcTimingDialogTest : public GroupPagesFixture {
 protected:
  CalcTimingDialogTest() {
    EnsureGuiApplication();
    UseRows({"AX", "BY"});
    AddDetail();
    groupA = AddGroup("A");
    groupB = AddGroup("B");
    for (TppGroup* group : {groupA, groupB}) groups.AddObject(group->GetDescription(), group);
    pipelines.AddObject("rows", rows);
  }

  // What a variable's timing command does: its timing in, the dialog's choices out on OK.
  void EditTiming(Integer aCalcType, TComponent* aResetComponent, const std::function<void(TppCalcTimingDialog&)>& act) {
    // Cleared on every call, so null after a cancelled dialog means nothing was taken over, not
    // that an earlier result survived.
    calcComponent = resetComponent = nullptr;
    result = mrNone;
    run.ShowFrom<TppCalcTimingDialog>(
        [&] {
          // The form is created through the replaceable-form registry from its abstract class, so
          // the cast checks that a timing dialog came back. The pointer owns it, and the choices
          // must be copied before this lambda ends and frees it.
          std::unique_ptr<TppForm> form(ppCreateReplaceableForm(TppCustomCalcTimingDialog::StaticClass(), nullptr));
          auto* dialog = dynamic_cast<TppCustomCalcTimingDialog*>(form.get());
          ASSERT_NE(dialog, nullptr);
          dialog->SetLanguageIndex(0);
          dialog->SetReport(report);
          // The dialog gets pointers to the fixture's lists, which outlive it.
          dialog->SetGroups(&groups);
          dialog->SetDataPipelines(&pipelines);
          dialog->CalcType = aCalcType;
          // The reset side starts at a group event in every run, so the group passed as reset
          // component has a list to be selected in.
          dialog->ResetType = veGroupEnd;
          dialog->ResetComponent = aResetComponent;
          result = dialog->ShowModal();
          if (result != mrOk) return;
          calcType = dialog->CalcType;
          calcComponent = dialog->CalcComponent;
          resetComponent = dialog->ResetComponent;
        },
        act);
    EXPECT_EQ(run.Shown, 1);
  }

  TppGroup *groupA = nullptr, *groupB = nullptr;
  TStringList groups, pipelines;
  Integer calcType = -1;
  TModalResult result = mrNone;
  TComponent *calcComponent = nullptr, *resetComponent = nullptr;
  TDialogRun run;
};

}  // namespace

TEST_F(CalcTimingDialogTest, EachCalculationEventOffersItsListAndGivesItsComponent) {
  struct Row {
    const char* Event;
    const char* Label;
    bool Listed;
    const char* Pick;  // the list entry chosen before OK, none when null
    TComponent* Expected;
  };
  // Rows stand in the order of the event values, because the index serves as list position and as
  // expected CalcType. Events without a list supply their own component: the detail band for
  // Traversal, the report for page, column and report events. Events with a list give null until
  // an entry is picked, as the GroupStart row shows.
  const Row cases[] = {
      {"Traversal", "Data Pipeline", false, nullptr, detail},
      {"DataPipelineTraversal", "Data Pipeline", true, nullptr, nullptr},
      {"PageStart", "Data Pipeline", false, nullptr, report},
      {"PageEnd", "Data Pipeline", false, nullptr, report},
      {"ColumnStart", "Data Pipeline", false, nullptr, report},
      {"ColumnEnd", "Data Pipeline", false, nullptr, report},
      {"ReportStart", "Data Pipeline", false, nullptr, report},
      {"ReportEnd", "Data Pipeline", false, nullptr, report},
      {"GroupStart", "Group", true, nullptr, nullptr},
      {"GroupEnd", "Group", true, "B", groupB},
      {"GroupBeforeHeader", "Group", true, "A", groupA},
      {"GroupBeforeFooter", "Group", true, "B", groupB},
  };
  // Ties the table to the enum: veGroupBeforeFooter is the last value, 11, so twelve rows are
  // required. An event added after it would need this bound moved as well.
  ASSERT_EQ(std::size(cases), std::size_t(veGroupBeforeFooter) + 1);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Row& row = cases[i];
    SCOPED_TRACE(row.Event);
    EditTiming(-1, groupA, [&](TppCalcTimingDialog& d) {
      EXPECT_EQ(d.Caption(), "Timing");
      EXPECT_EQ(d.lblCalcType->Caption(), "Calculate On");
      EXPECT_EQ(d.cbxCalcType->ItemIndex(), -1);
      EXPECT_EQ(d.cbxCalcType->Items()->Strings(static_cast<Integer>(i)), row.Event);
      Choose(d.cbxCalcType, row.Event);
      EXPECT_EQ(d.lblCalcComponent->Caption(), row.Label);
      EXPECT_EQ(d.cbxCalcComponent->Enabled(), row.Listed);
      EXPECT_EQ(d.lblCalcComponent->Enabled(), row.Listed);
      // An enabled list holds the two groups or the one pipeline, a disabled one is empty. The
      // label is turned into a String because comparing two char pointers would compare addresses.
      EXPECT_EQ(d.cbxCalcComponent->Items()->Count(), row.Listed ? (String(row.Label) == "Group" ? 2 : 1) : 0);
      if (row.Pick) Choose(d.cbxCalcComponent, (row.Pick == String("A") ? groupA : groupB)->GetDescription());
      TestKit::Click(d.btnOK);
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(calcType, static_cast<Integer>(i));
    EXPECT_EQ(calcComponent, row.Expected);
    // Only the calculation side was touched, so the reset component must come back as it went in.
    EXPECT_EQ(resetComponent, groupA);
  }
}

TEST_F(CalcTimingDialogTest, TheCurrentGroupIsSelectedAndCancelTakesNothing) {
  // groupB is the second entry, so a dialog that simply selected the first one would fail.
  EditTiming(veDataPipelineTraversal, groupB, [&](TppCalcTimingDialog& d) {
    EXPECT_EQ(d.cbxCalcType->Text(), "DataPipelineTraversal");
    EXPECT_EQ(d.lblResetType->Caption(), "Reset On");
    EXPECT_EQ(d.cbxResetType->Text(), "GroupEnd");
    EXPECT_EQ(d.lblResetComponent->Caption(), "Group");
    EXPECT_EQ(d.cbxResetComponent->Text(), groupB->GetDescription());
    Choose(d.cbxResetType, "ReportEnd");
    EXPECT_FALSE(d.cbxResetComponent->Enabled());
    TestKit::Click(d.btnCancel);
  });
  EXPECT_EQ(result, mrCancel);
  // The reset event was changed before Cancel, yet EditTiming returns before copying anything and
  // the cleared value stays.
  EXPECT_EQ(resetComponent, nullptr);
}
