// The group dialog on real grouped reports: what the user adds, deletes, reorders and ticks
// reaches the report's groups only on OK, and a group added in the dialog breaks the pages
// of a real print.
#include "report/designer/dialogs/GroupDialog.h"

#include <gtest/gtest.h>

#include "platform/gui/Button.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Edit.h"
#include "platform/gui/ListBox.h"
#include "report/engine/ReportTreeFunctions.h"
#include "report/engine/Text.h"
#include "report/engine/tests/GroupTestKit.h"
#include "report/foundation/tests/PrivateSettingsStorage.h"
#include "report/designer/tests/DialogRun.h"

namespace {

// The host program's lookup: "Account code" is field F1, any other text F0.
class THostFields : public TObject {
 public:
  void Name(TObject*, const String& aDescription, String& aFieldName, TComponent*& aPipeline) {
    aFieldName = aDescription == "Account code" ? "F1" : "F0";
    aPipeline = rows;
  }
  TComponent* rows = nullptr;
};

// Rows "AX", "AY", "BX": field F0 runs A, A, B and field F1 runs X, Y, X.
class GroupDialogTest : public GroupPagesFixture {
 protected:
  GroupDialogTest() {
    EnsureGuiApplication();
    rows->SetUserName("Rows");
    UseRows({"AX", "AY", "BX"});
    AddDetail();
    // The pipeline makes its fields when it first opens, as a print does; the designer's
    // pipelines have theirs by the time its dialogs open.
    PrintedTexts();
  }

  // Opens the dialog on the report as the designer does and runs the user's steps in it.
  void Open(const std::function<void(TppGroupDialog&)>& act, TStrings* aHostDescriptions = nullptr) {
    auto* dialog = NewForm<TppGroupDialog>(nullptr);
    dialog->SetReport(report);
    dialog->SetLanguageIndex(0);
    if (aHostDescriptions) {
      dialog->SetFieldDescriptions(aHostDescriptions);
      host.rows = rows;
      dialog->OnGetBreakDescription = TppGetBreakDescriptionEvent(&host, &THostFields::Name);
    }
    run.Show<TppGroupDialog>(dialog, act);
    EXPECT_EQ(run.Shown, 1);
  }


  std::string PrintedTexts() {
    device->Clear();
    report->Reset();
    RequestPages(psAll);
    return Texts();
  }

  static std::vector<String> EntryLabels(TppGroupDialog& d) {
    std::vector<String> labels;
    for (int i = 0; i < d.lstGroups->Items()->Count(); ++i) labels.push_back(d.lstGroups->Items()->Strings(i));
    return labels;
  }

  // The user picks an entry of the list.
  static void ClickEntry(TppGroupDialog& d, Integer aIndex) {
    d.lstGroups->SetItemIndex(aIndex);
    d.lstGroups->OnChange.CallIfAssigned(d.lstGroups);
  }

  TPrivateSettingsStorage storage{"kovar-group-dialog"};
  TDialogRun run;
  THostFields host;
};

using Labels = std::vector<String>;

}  // namespace

// Without groups the three rows print on one page; a group on F0 with Start new page puts B
// on a page of its own: "1: H R1 R2 | 2: H R3".
TEST_F(GroupDialogTest, AGroupAddedInTheDialogBreaksPagesInARealPrint) {
  ASSERT_EQ(PrintedTexts(), "1: H R1 R2 R3");
  Open([](TppGroupDialog& d) {
    EXPECT_EQ(d.Caption(), "Groups");
    EXPECT_TRUE(d.rdbDataField->Checked());
    EXPECT_EQ(d.cbxBreakDescriptions->Items()->Strings(0), "Rows.F0");
    EXPECT_FALSE(d.cbxNewPage->Enabled()) << "no entry yet";
    TestKit::Click(d.btnAdd);
    Choose(d.cbxBreakDescriptions, "Rows.F0");
    EXPECT_EQ(EntryLabels(d), Labels{"Group[0]:Rows.F0"});
    TestKit::Click(d.cbxNewPage);
    EXPECT_TRUE(d.cbxResetPageNo->Enabled());
    TestKit::Click(d.btnOK);
  });
  EXPECT_EQ(run.Result, mrOk);
  ASSERT_EQ(report->GetGroupCount(), 1);
  TppGroup* group = report->GetGroup(0);
  EXPECT_EQ(group->BreakName(), "F0");
  EXPECT_EQ(group->DataPipeline(), rows);
  EXPECT_TRUE(group->NewPage());
  EXPECT_FALSE(group->KeepTogether());
  EXPECT_NE(group->HeaderBand(), nullptr);
  EXPECT_NE(group->FooterBand(), nullptr);
  EXPECT_EQ(PrintedTexts(), "1: H R1 R2 | 2: H R3");
}

TEST_F(GroupDialogTest, DeletingKeepsTheGroupOnCancelAndFreesOnlyItOnOk) {
  TppGroup* first = AddGroup("A");
  TppGroup* second = AddGroup("B");
  TDialogWatcher firstWatch(nullptr), secondWatch(nullptr);
  firstWatch.Watch(first);
  secondWatch.Watch(second);
  const auto deleteFirst = [](TppGroupDialog& d) {
    EXPECT_EQ(EntryLabels(d), (Labels{"Group[0]:Rows.F0", "Group[1]:Rows.F1"}));
    EXPECT_EQ(d.lstGroups->ItemIndex(), 0);
    TestKit::Click(d.btnDelete);
    EXPECT_EQ(EntryLabels(d), Labels{"Group[0]:Rows.F1"});
  };
  Open([&](TppGroupDialog& d) {
    deleteFirst(d);
    TestKit::Click(d.btnCancel);
  });
  EXPECT_EQ(run.Result, mrCancel);
  ASSERT_EQ(report->GetGroupCount(), 2);
  EXPECT_EQ(report->GetGroup(0), first);
  Open([&](TppGroupDialog& d) {
    deleteFirst(d);
    TestKit::Click(d.btnOK);
  });
  EXPECT_EQ(firstWatch.Watched, nullptr) << "the deleted group is freed";
  ASSERT_EQ(report->GetGroupCount(), 1);
  EXPECT_EQ(report->GetGroup(0), second);
  EXPECT_NE(secondWatch.Watched, nullptr);
}

// Deleting the second of four entries selects the one that followed it, and deleting the last
// selects the new last one.
TEST_F(GroupDialogTest, DeletingSelectsTheEntryThatFollowed) {
  for (const char* name : {"A", "B", "C"}) AddGroup(name);
  Open([](TppGroupDialog& d) {
    TestKit::Click(d.btnAdd);
    Choose(d.cbxBreakDescriptions, "Rows.F0");
    ASSERT_EQ(d.EntryCount(), 4);
    const TppGroupOptions* third = &d.Entry(2);
    ClickEntry(d, 1);
    TestKit::Click(d.btnDelete);
    ASSERT_EQ(d.EntryCount(), 3);
    EXPECT_EQ(d.lstGroups->ItemIndex(), 1);
    EXPECT_EQ(&d.Entry(1), third);
    EXPECT_EQ(EntryLabels(d), (Labels{"Group[0]:Rows.F0", "Group[1]:Rows.F2", "Group[2]:Rows.F0"}));
    ClickEntry(d, 2);
    TestKit::Click(d.btnDelete);
    EXPECT_EQ(d.lstGroups->ItemIndex(), 1);
    TestKit::Click(d.btnCancel);
  });
}

// Reset page number ticked in the dialog reaches the group through its setter, which resets
// the report as the other options do.
TEST_F(GroupDialogTest, ResetPageNumberReachesTheGroupAndResetsTheReport) {
  TppGroup* group = AddGroup("A");
  group->SetNewPage(true);
  PrintedTexts();
  Open([](TppGroupDialog& d) {
    EXPECT_TRUE(d.cbxResetPageNo->Enabled());
    EXPECT_FALSE(d.cbxResetPageNo->Checked());
    TestKit::Click(d.cbxResetPageNo);
    TestKit::Click(d.btnOK);
  });
  EXPECT_TRUE(group->ResetPageNo());
  const Integer resets = report->ResetCount();
  group->SetResetPageNo(false);
  EXPECT_GT(report->ResetCount(), resets);
}

// Moving the second entry before the first swaps the report's groups; the column options of a
// one-column report are hidden yet written back as they were.
TEST_F(GroupDialogTest, ReorderingMovesTheGroupsAndHiddenColumnOptionsStay) {
  TppGroup* first = AddGroup("A");
  TppGroup* second = AddGroup("B");
  second->SetNewColumn(true);
  second->SetReprintOnSubsequentColumn(false);
  Open([](TppGroupDialog& d) {
    EXPECT_FALSE(d.cbxNewColumn->Visible());
    EXPECT_FALSE(d.edtNewColumnThreshold->Visible());
    d.MoveEntry(1, 0);
    EXPECT_EQ(EntryLabels(d), (Labels{"Group[0]:Rows.F1", "Group[1]:Rows.F0"}));
    EXPECT_EQ(d.lstGroups->ItemIndex(), 0);
    TestKit::Click(d.btnOK);
  });
  ASSERT_EQ(report->GetGroupCount(), 2);
  EXPECT_EQ(report->GetGroup(0), second);
  EXPECT_EQ(report->GetGroup(1), first);
  EXPECT_TRUE(second->NewColumn());
  EXPECT_FALSE(second->ReprintOnSubsequentColumn());
}

TEST_F(GroupDialogTest, KeepTogetherFollowsTheStartNewBoxes) {
  report->SetColumns(2);
  Open([](TppGroupDialog& d) {
    EXPECT_TRUE(d.cbxNewColumn->Visible());
    TestKit::Click(d.btnAdd);
    TestKit::Click(d.btnAdd);
    EXPECT_TRUE(d.Entry(0).KeepTogether);
    EXPECT_TRUE(d.Entry(1).KeepTogether) << "a new entry clears nothing";
    // Ticking the box by hand on the second entry clears it on the first.
    TestKit::Click(d.cbxKeepTogether);
    TestKit::Click(d.cbxKeepTogether);
    EXPECT_FALSE(d.Entry(0).KeepTogether);
    EXPECT_TRUE(d.Entry(1).KeepTogether);
    // Start new page takes keep-together away; unticking it gives the stored value back.
    TestKit::Click(d.cbxNewPage);
    EXPECT_FALSE(d.cbxKeepTogether->Checked());
    EXPECT_FALSE(d.cbxKeepTogether->Enabled());
    EXPECT_FALSE(d.edtNewPageThreshold->Enabled());
    EXPECT_FALSE(d.Entry(1).KeepTogether);
    TestKit::Click(d.cbxNewPage);
    EXPECT_TRUE(d.cbxKeepTogether->Enabled());
    EXPECT_FALSE(d.cbxKeepTogether->Checked());
    EXPECT_FALSE(d.cbxResetPageNo->Enabled());
    // Unticking Start new column turns keep-together on, as a tick by hand does.
    TestKit::Click(d.cbxNewColumn);
    TestKit::Click(d.cbxNewColumn);
    EXPECT_TRUE(d.cbxKeepTogether->Checked());
    EXPECT_TRUE(d.Entry(1).KeepTogether);
    EXPECT_FALSE(d.Entry(0).KeepTogether);
    TestKit::Click(d.btnOK);
  });
  ASSERT_EQ(report->GetGroupCount(), 2);
  EXPECT_FALSE(report->GetGroup(0)->KeepTogether());
  EXPECT_TRUE(report->GetGroup(1)->KeepTogether());
}

// A threshold that is no number is refused with "Invalid Number." and the last good value
// comes back; the good value reaches the group in the report's units.
TEST_F(GroupDialogTest, AThresholdThatIsNoNumberIsRefused) {
  report->SetUnits(utInches);
  AddGroup("A");
  Open([](TppGroupDialog& d) {
    TypeInto(d.edtNewPageThreshold, "1.5", false);
    TestKit::TypeText("x");
    EXPECT_EQ(d.edtNewPageThreshold->Text(), "1.5");
    EXPECT_FLOAT_EQ(d.Entry(0).NewPageThreshold, 1.5f);
    TestKit::Click(d.btnOK);
  });
  EXPECT_EQ(run.Texts(), std::vector<String>{"Invalid Number."});
  EXPECT_EQ(run.Messages[0].DialogType, mtWarning);
  EXPECT_FLOAT_EQ(report->GetGroup(0)->NewPageThreshold(), 1.5f);
}

TEST_F(GroupDialogTest, EntriesAreLabelledByTheirBreakText) {
  auto* label = new TppLabel(&form);
  label->SetName("lblCode");
  label->SetBand(detail);
  label->SetCaption("Code");
  TppGroup* custom = AddGroup("A");
  custom->SetBreakType(btCustomField);
  custom->SetBreakName("lblCode");
  TppGroup* unknown = AddGroup("B");
  unknown->SetBreakName("ZZ");
  TStringList customDescriptions;
  ppListTextComponents(report, &customDescriptions, true);
  ASSERT_EQ(customDescriptions.Count(), 1);
  Open([&](TppGroupDialog& d) {
    EXPECT_EQ(EntryLabels(d), (Labels{"Group[0]:" + customDescriptions.Strings(0), "Group[1]:ZZ"}));
    EXPECT_TRUE(d.rdbCustomField->Checked()) << "entry 0 is shown";
    TestKit::Click(d.btnCancel);
  });
}

// The host's field texts are offered in its order and name their fields through the event.
TEST_F(GroupDialogTest, HostFieldDescriptionsNameTheBreakField) {
  TStringList host;
  host.Add("Employee");
  host.Add("Account code");
  Open(
      [](TppGroupDialog& d) {
        EXPECT_EQ(d.cbxBreakDescriptions->Items()->Strings(0), "Employee");
        TestKit::Click(d.btnAdd);
        Choose(d.cbxBreakDescriptions, "Account code");
        EXPECT_EQ(EntryLabels(d), Labels{"Group[0]:Account code"});
        TestKit::Click(d.btnOK);
      },
      &host);
  ASSERT_EQ(report->GetGroupCount(), 1);
  EXPECT_EQ(report->GetGroup(0)->BreakName(), "F1");
}

TEST_F(GroupDialogTest, NothingToGroupOnIsReported) {
  report->SetDataPipeline(nullptr);
  Open([](TppGroupDialog& d) {
    EXPECT_FALSE(d.btnAdd->Enabled());
    d.btnAdd->SetEnabled(true);
    TestKit::Click(d.btnAdd);
    EXPECT_EQ(d.EntryCount(), 0);
    EXPECT_FALSE(d.cbxNewPage->Enabled());
    TestKit::Click(d.btnOK);
  });
  // Neither kind is checked when there is nothing of either, so the custom-field text answers.
  EXPECT_EQ(run.Texts(), std::vector<String>{"There are no custom fields on which to group."});
  EXPECT_EQ(report->GetGroupCount(), 0);
}

// Never closed before, the dialog opens centred at its minimum height; closed elsewhere, it
// opens there again.
TEST_F(GroupDialogTest, OpensCentredAndThenWhereItWasClosed) {
  Open([](TppGroupDialog& d) {
    Integer left = 0, top = 0;
    d.GetCenteredPosition(left, top);
    EXPECT_EQ(d.Height(), d.MinimumHeight());
    EXPECT_EQ(d.Left(), left);
    EXPECT_EQ(d.Top(), top);
    d.SetBounds(30, 40, 420, 500);
    TestKit::Click(d.btnCancel);
  });
  Open([](TppGroupDialog& d) {
    EXPECT_EQ(d.Left(), 30);
    EXPECT_EQ(d.Top(), 40);
    EXPECT_EQ(d.Width(), 420);
    EXPECT_EQ(d.Height(), 500);
    TestKit::Click(d.btnCancel);
  });
}
