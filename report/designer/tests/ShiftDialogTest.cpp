// The shift-relative-to and drill-down choices and the about box: the shift dialog opened by
// a stretchable's own command sets what it shifts after on OK only; the drill-down dialog
// matches and hands back names up to a ":".
#include "report/designer/dialogs/AboutDialog.h"
#include "report/designer/dialogs/DrillDownDialog.h"
#include "report/designer/dialogs/ShiftDialog.h"

#include <gtest/gtest.h>

#include <regex>

#include "platform/gui/Button.h"
#include "platform/gui/Label.h"
#include "report/designer/tests/DialogRun.h"
#include "report/engine/BandClasses.h"
#include "report/engine/Memo.h"
#include "report/engine/Report.h"
#include "report/engine/ReportTreeFunctions.h"

namespace {

// Runs three modal dialogs on a report whose detail band holds two memos, so the upper one can be
// offered as something for the lower to shift after. Each test gives the run helper a command or a
// ready dialog, plus a lambda that checks and clicks inside the open dialog. The outcome is then
// read from the run, the memo or the modal result once the dialog has closed. Report, band and
// memos are created with the form as owner, so no test deletes them.
class ShiftDialogTest : public ::testing::Test {
 protected:
  ShiftDialogTest() {
    EnsureGuiApplication();
    report = new TppReport(&form);
    auto* detail = new TppDetailBand(&form);
    detail->SetReport(report);
    upper = new TppMemo(&form);
    upper->SetBand(detail);
    lower = new TppMemo(&form);
    lower->SetBand(detail);
  }

  TComponent form{nullptr};
  TppReport* report;
  TppMemo *upper, *lower;
  TDialogRun run;
};

}  // namespace

TEST_F(ShiftDialogTest, TheChosenComponentIsTakenOnOkOnly) {
  TStringList candidates;
  ppListShiftRelativeCandidates(lower, &candidates, true);
  const Integer at = candidates.IndexOfObject(upper);
  // IndexOfObject gives -1 for an object that is not listed, and Strings must not be asked for
  // that index, so the test stops here in that case.
  ASSERT_GE(at, 0);
  const String upperText = candidates.Strings(at);
  // Cancel has to come first: the memo still shifts after nothing then, so nullptr afterwards
  // shows that the choice was dropped. The second pass also expects "<None>" on opening, which
  // holds only if Cancel stored nothing.
  for (const bool ok : {false, true}) {
    run.ShowFrom<TppShiftDialog>([this] { lower->EditShiftRelativeTo(); },
                                 [&](TppShiftDialog& d) {
                                   EXPECT_EQ(d.Caption(), "Shift Relative To");
                                   EXPECT_EQ(d.cbxComponents->Text(), "<None>");
                                   Choose(d.cbxComponents, upperText);
                                   TestKit::Click(ok ? d.btnOK : d.btnCancel);
                                 });
    // The count is 1 after both passes, so it belongs to the latest run and does not add up.
    EXPECT_EQ(run.Shown, 1);
    EXPECT_EQ(lower->ShiftRelativeTo(), ok ? upper : nullptr);
  }
}

// An entry "Label1: Amount" stands for Label1.
TEST_F(ShiftDialogTest, DrillDownNamesAreMatchedUpToTheColon) {
  auto* dialog = NewForm<TppDrillDownDialog>(nullptr);
  TStringList names;
  // "Label12" stands ahead of "Label1: Amount" on purpose. A match on the beginning of the text
  // would stop at index 1; comparing the whole name before the colon gives index 2, as expected
  // below.
  for (const char* name : {"<None>", "Label12", "Label1: Amount", "Label2"}) names.Add(name);
  dialog->SetLanguageIndex(0);
  dialog->SetComponents(&names);
  dialog->SetComponentName("Label1");
  run.Show<TppDrillDownDialog>(dialog, [](TppDrillDownDialog& d) {
    EXPECT_EQ(d.Caption(), "Drill Down Component");
    EXPECT_EQ(d.cbxComponents->ItemIndex(), 2);
    Choose(d.cbxComponents, "Label2");
    TestKit::Click(d.btnOK);
    EXPECT_EQ(d.ComponentName(), "Label2");
  });
  EXPECT_EQ(run.Result, mrOk);
  EXPECT_EQ(TppDrillDownDialog::EntryName("Label1: Amount"), "Label1");
}

TEST_F(ShiftDialogTest, TheAboutBoxClosesWithOk) {
  TModalResult result = mrNone;
  run.ShowFrom<TppAboutDialog>(
      [&] {
        // The form dies with this lambda, so its result is copied out first. A failed assertion
        // leaves only the lambda; result then stays mrNone and the last check fails too.
        std::unique_ptr<TppForm> form(ppCreateReplaceableForm(TppCustomAboutDialog::StaticClass(), nullptr));
        ASSERT_NE(form, nullptr);
        result = form->ShowModal();
      },
      [](TppAboutDialog& d) {
        // The project's version as the build names it: "Version <major>.<minor>.<patch>".
        EXPECT_TRUE(std::regex_match(std::string(d.lblVersion->Caption()), std::regex(R"(Version \d+\.\d+\.\d+)")))
            << d.lblVersion->Caption();
        EXPECT_EQ(d.lblProduct->Caption(), "KOVAR Report Writer");
        TestKit::Click(d.btnOK);
      });
  EXPECT_EQ(run.Shown, 1);
  EXPECT_EQ(result, mrOk);
}
