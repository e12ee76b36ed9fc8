// What the designer window does on the messages its report objects send it: each row starts
// from the report's own change (a rename, a band height, a freed subreport, a template load),
// and a message of another designer's objects (no marker) changes nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/Button.h"
#include "platform/gui/TreeView.h"
#include "platform/runtime/Streams.h"
#include "report/designer/base/DesignerInterfaces.h"
#include "report/designer/window/DesignPages.h"
#include "report/designer/dialogs/GroupDialog.h"
#include "report/designer/toolwindows/ReportTreeView.h"
#include "report/designer/toolwindows/ReportTreeWindow.h"
#include "report/designer/window/Ruler.h"
#include "report/designer/tests/DesignerWindowBench.h"
#include "report/designer/tests/DialogRun.h"
#include "report/engine/ChildReport.h"
#include "report/engine/DesignerMessageNumbers.h"
#include "report/engine/ReportTemplate.h"
#include "report/engine/SubReport.h"

namespace {

// What the message pages were told, in order: "<caption>.<call>".
std::vector<std::string> gMessagePageCalls;

// Logs each template hook to the shared list. The derived classes differ just in page order and
// caption, which are what the expected call lists tell apart.
class TMessagePage : public TppDesignModule {
  KOVAR_CLASS(TMessagePage, TppDesignModule)
  TMessagePage(TTabSheet* aTabSheet, TppComponentDesigner* aDesigner) : TppDesignModule(aTabSheet, aDesigner) {}
  // The logged names say "Layout" where the hooks say "Template"; the expected strings in the
  // tests use the logged spelling, so change both together.
  void BeforeTemplateLoad() override { Log("BeforeLayoutLoad"); }
  void AfterTemplateLoad() override { Log("AfterLayoutLoad"); }
  void BeforeTemplateSave() override { Log("BeforeLayoutSave"); }

 protected:
  // The caption is read when a hook runs, not at construction, so derived constructors can set it
  // after this base is built. On the first page a load begins with "First.BeforeLayoutLoad".
  void Log(const char* aCall) { gMessagePageCalls.push_back(Caption() + "." + aCall); }
};
class TFirstMessagePage : public TMessagePage {
  KOVAR_CLASS(TFirstMessagePage, TMessagePage)
  TFirstMessagePage(TTabSheet* aTabSheet, TppComponentDesigner* aDesigner) : TMessagePage(aTabSheet, aDesigner) {
    // Order 1 here and 2 on the other page match the order of registration in SetUp, and the tests
    // expect "First" ahead of "Second" in every pair of calls.
    SetPageOrder(1);
    SetCaption("First");
  }
};
class TSecondMessagePage : public TMessagePage {
  KOVAR_CLASS(TSecondMessagePage, TMessagePage)
  TSecondMessagePage(TTabSheet* aTabSheet, TppComponentDesigner* aDesigner) : TMessagePage(aTabSheet, aDesigner) {
    SetPageOrder(2);
    SetCaption("Second");
  }
};

// Adds two logging pages to the designer window for the length of each test. The classes are
// registered in SetUp, so they are known before a test body calls Open().
class ReportMessagesTest : public DesignerWindowBench {
 protected:
  void SetUp() override {
    DesignerWindowBench::SetUp();
    // The list is global and outlives a test, so calls logged by an earlier one have to go before
    // this one compares it.
    gMessagePageCalls.clear();
    RegisterDesignModule(ppDesignModuleClass<TFirstMessagePage>(), "TppDesignerWindow");
    RegisterDesignModule(ppDesignModuleClass<TSecondMessagePage>(), "TppDesignerWindow");
  }
  void TearDown() override {
    // The bench is taken down while both page classes are still registered; they are then
    // unregistered in reverse order.
    DesignerWindowBench::TearDown();
    UnregisterDesignModule(ppDesignModuleClass<TSecondMessagePage>(), "TppDesignerWindow");
    UnregisterDesignModule(ppDesignModuleClass<TFirstMessagePage>(), "TppDesignerWindow");
  }
  // Looks the tree window up by component name, so it needs an open window. The result is null if
  // nothing has that name or the component is of another type.
  TppReportTreeWindow* Tree() { return dynamic_cast<TppReportTreeWindow*>(window_->FindComponent("ReportOutline")); }
  // The report tree shown and holding the current report.
  TppReportTreeWindow* ShowTree() {
    // Call this after Open(). Pending messages are processed before returning, so that the tests
    // start from a settled tree.
    TppReportTreeWindow* tree = Tree();
    tree->SetReport(report_);
    tree->SetVisible(true);
    TestKit::ProcessMessages();
    return tree;
  }
  // A missing node gives "(none)" rather than an empty string, so it can't be mistaken for a node
  // without text.
  static String NodeText(TppReportTreeView* aTree, TObject* aObject) {
    TTreeNode* node = nullptr;
    return aTree->FindNode(aObject, node) ? node->Text() : String("(none)");
  }
};

TEST_F(ReportMessagesTest, RenamingALabelUpdatesItsNodeAndTheStatusAndEndsUndelete) {
  TppLabel* label = Add(header_, "Label1", 10, 4);
  TppDesignerWindow* w = Open();
  TppReportTreeWindow* tree = ShowTree();
  Select({label});
  // Cleared after the setup, so that the flag checked at the end can come only from the rename.
  report_->SetModified(false);
  // The state is set by hand, which spares the test a real deletion; the rename alone then has to
  // end it.
  w->AddState(TppDesignerState::UndeleteAvailable);
  label->SetUserName("Total");
  EXPECT_EQ(NodeText(tree->ObjectTree(), label), "Total");
  EXPECT_EQ(w->stbStatusBar->Panel(0)->Text(), "Object: Total");
  EXPECT_FALSE(w->HasState(TppDesignerState::UndeleteAvailable));
  EXPECT_TRUE(report_->Modified());
}

TEST_F(ReportMessagesTest, ABandHeightChangeLaysTheBandsOutAgain) {
  TppDesignerWindow* w = Open();
  report_->SetModified(false);
  EXPECT_EQ(footer_->GetSpTop(), 112);
  // The new height must push the footer down by 20, from 112 to 132, without any explicit call for
  // a new layout.
  detail_->SetSpHeight(60);
  EXPECT_EQ(footer_->GetSpTop(), 132);
  EXPECT_EQ(w->Design().BottomLimit(), 192);  // 132 + 60
  EXPECT_TRUE(report_->Modified());
}

TEST_F(ReportMessagesTest, FreeingTheShownSubreportRemovesItsTabAndEmptiesTheWorkspace) {
  auto* sub = new TppSubReport(&owner_);
  sub->SetUserName("Orders");
  sub->SetBand(detail_);
  sub->InitNewComponent();
  TppDesignerWindow* w = Open();
  // One tab is the main report's and the other the subreport's.
  ASSERT_EQ(w->tbsReport->Tabs()->Count(), 2);
  // The subreport has to be the current report before it is freed; otherwise the null check below
  // would not show that the window let go of it.
  w->UpdateReport(sub->Report());
  ASSERT_EQ(w->CurrentReport(), sub->Report());
  delete sub;
  EXPECT_EQ(w->tbsReport->Tabs()->Count(), 1);
  // The window does not fall back to the main report by itself: nothing is current, while Report()
  // still gives the main one.
  EXPECT_EQ(w->CurrentReport(), nullptr);
  EXPECT_EQ(w->Report(), report_);
}

// Every subreport has its tab, the last one and a lone one included, however it came: made in
// the window, read from a saved layout, or brought back by Undelete.
TEST_F(ReportMessagesTest, EverySubreportHasItsTabAfterALayoutLoadAndAfterUndelete) {
  // Returns the captions in tab order, so one comparison covers the number of tabs, their texts
  // and their order.
  const auto tabs = [](TppDesignerWindow* aWindow) {
    std::vector<String> captions;
    for (int i = 0; i < aWindow->tbsReport->Tabs()->Count(); ++i) captions.push_back(aWindow->tbsReport->Tabs()->Strings(i));
    return captions;
  };
  // The first pass has a lone subreport, the second has two, so the deletion further down hits a
  // lone one and then the last of several.
  for (const std::vector<String>& names : {std::vector<String>{"Orders"}, std::vector<String>{"Orders", "Lines"}}) {
    SCOPED_TRACE(names.size());
    std::vector<TppSubReport*> subs;
    for (size_t i = 0; i < names.size(); ++i) {
      auto* sub = new TppSubReport(&owner_);
      sub->SetUserName(names[i]);
      sub->SetBand(detail_);
      // Puts the subreports side by side: the first at 10, the second at 10 + 120 = 130.
      sub->SetSpLeft(static_cast<Integer>(10 + 120 * i));
      sub->InitNewComponent();
      subs.push_back(sub);
    }
    TppDesignerWindow* w = Open();
    const std::vector<String> made = tabs(w);
    ASSERT_EQ(made.size(), names.size() + 1);
    EXPECT_TRUE(w->tbsReport->Visible());

    TMemoryStream layout;
    report_->Template()->SaveToStream(layout);
    // Saving leaves the position behind the written data, so the stream is rewound before it is
    // read.
    layout.SetPosition(0);
    report_->Template()->LoadFromStream(layout);
    TestKit::ProcessMessages();
    EXPECT_EQ(tabs(w), made) << "after a layout load";
    EXPECT_TRUE(w->tbsReport->Visible());

    // The old band pointer must not be used after the load; the rest of this pass and the next one
    // work through detail_.
    detail_ = report_->FindBand(ppBandKindNo::Detail);  // the load made the bands anew
    ASSERT_EQ(detail_->GetObjectCount(), static_cast<int>(names.size()));
    // Picks the last object in the band. With "Orders" and "Lines" three tabs drop to two, and
    // with "Orders" alone two drop to one.
    Select({detail_->GetObject(detail_->GetObjectCount() - 1)});
    w->Edit().DeleteSelection();
    EXPECT_EQ(tabs(w).size(), names.size());
    w->Edit().Undelete();
    TestKit::ProcessMessages();
    EXPECT_EQ(tabs(w), made) << "after Undelete";
    EXPECT_TRUE(w->tbsReport->Visible());
    // The window is closed before the band is emptied, and the next pass opens a new one. The loop
    // below ends because each deleted object leaves its band, which lowers the count.
    window_.reset();
    TestKit::ProcessMessages();
    while (detail_->GetObjectCount() > 0) delete detail_->GetObject(0);
  }
}

TEST_F(ReportMessagesTest, AFreedComponentLeavesTheSelectionAndIsAnnouncedOnce) {
  TppLabel* one = Add(header_, "One", 10, 4);
  TppLabel* two = Add(header_, "Two", 60, 4);
  TppLabel* three = Add(header_, "Three", 110, 4);
  TppDesignerWindow* w = Open();
  // Derives from TObject so that its method can serve as the handler of a component event. It
  // keeps every announcement, so a repeated one would show as a second entry.
  struct TAnnounced : TObject {
    std::vector<TComponent*> Components;
    void Destroyed(TObject*, TComponent* aComponent) { Components.push_back(aComponent); }
  } listener;
  std::vector<TComponent*>& announced = listener.Components;
  w->OnDestroyComponent = TppComponentEvent(&listener, &TAnnounced::Destroyed);
  Select({one, two});
  delete two;
  // Just the freed label leaves the selection; the other one stays selected.
  EXPECT_EQ(w->Design().Selection(), (std::vector<TppComponent*>{one}));
  EXPECT_EQ(announced, (std::vector<TComponent*>{two}));
  // While the window goes, nothing is announced.
  w->AddState(TppDesignerState::Destroying);
  delete three;
  w->RemoveState(TppDesignerState::Destroying);
  // The single entry is still the one for "Two"; freeing "Three" added none.
  EXPECT_EQ(announced.size(), 1u);
}

TEST_F(ReportMessagesTest, UnitsGenerationAndTheGroupsCommand) {
  TppDesignerWindow* w = Open();
  report_->SetUnits(utMillimeters);
  EXPECT_EQ(w->HorizontalRuler()->Units(), utMillimeters);

  // The marker goes in wParam, and lParam switches the state: 1 turns generating on, 0 turns it
  // off.
  SendMessage(w->Handle(), ppDesignerMsg::Printing, ppDesignerMessageParam, 1);
  EXPECT_TRUE(w->HasState(TppDesignerState::Generating));
  SendMessage(w->Handle(), ppDesignerMsg::Printing, ppDesignerMessageParam, 0);
  EXPECT_FALSE(w->HasState(TppDesignerState::Generating));

  // A group band's "Groups..." command: the groups dialog appears, for the current report.
  TDialogRun run;
  // The first callback brings the dialog up, the second checks it and closes it with Cancel.
  run.ShowFrom<TppGroupDialog>(
      [&] {
        // The message carries a band, yet the dialog must be for the report, as the check in the
        // second callback shows.
        SendMessage(w->Handle(), ppDesignerMsg::GroupsDialog, ppDesignerMessageParam, reinterpret_cast<LPARAM>(detail_));
      },
      [&](TppGroupDialog& d) {
        EXPECT_EQ(d.Report(), report_);
        TestKit::Click(d.btnCancel);
      });
  // Without this count the test would pass even if no dialog came up, because the checks inside
  // the callback would never run.
  EXPECT_EQ(run.Shown, 1);
}

TEST_F(ReportMessagesTest, ALayoutLoadAndSaveReachThePagesInOrder) {
  TppLabel* label = Add(header_, "Label1", 10, 4);
  TppDesignerWindow* w = Open();
  TMemoryStream layout;
  report_->Template()->SaveToStream(layout);
  EXPECT_EQ(gMessagePageCalls, (std::vector<std::string>{"First.BeforeLayoutSave", "Second.BeforeLayoutSave"}));
  gMessagePageCalls.clear();
  // The label is freed after the save, so the one object found in the header at the end must have
  // come from the stream.
  delete label;
  layout.SetPosition(0);
  report_->Template()->LoadFromStream(layout);
  // Every page hears of the start of the load before any page hears of its end.
  EXPECT_EQ(gMessagePageCalls, (std::vector<std::string>{"First.BeforeLayoutLoad", "Second.BeforeLayoutLoad",
                                                         "First.AfterLayoutLoad", "Second.AfterLayoutLoad"}));
  EXPECT_EQ(w->CurrentReport(), report_);
  EXPECT_EQ(w->tbsReport->TabIndex(), 0);
  // The header is looked up again because a load replaces the bands.
  EXPECT_EQ(report_->FindBand(ppBandKindNo::Header)->GetObjectCount(), 1);

  // A layout update brackets its changes without the load hooks.
  gMessagePageCalls.clear();
  report_->BeginUpdate();
  EXPECT_EQ(w->CurrentReport(), nullptr);
  EXPECT_TRUE(w->HasState(TppDesignerState::LayoutUpdate));
  report_->EndUpdate();
  EXPECT_EQ(w->CurrentReport(), report_);
  EXPECT_FALSE(w->HasState(TppDesignerState::LayoutUpdate));
  EXPECT_TRUE(gMessagePageCalls.empty());
}

TEST_F(ReportMessagesTest, ComponentsAddedRemovedAndReorderedKeepTheTreesSelection) {
  TppLabel* kept = Add(header_, "Kept", 10, 4);
  TppDesignerWindow* w = Open();
  TppReportTreeWindow* tree = ShowTree();
  tree->SelectObject(kept);
  ASSERT_EQ(tree->GetSelectedObject(), kept);
  // Emptying the design selection leaves the tree to hold its own selection; the last check makes
  // sure that nothing was selected in the design along the way.
  Select({});
  TppLabel* added = Add(header_, "Added", 60, 4);
  EXPECT_EQ(NodeText(tree->ObjectTree(), added), "Added");
  EXPECT_EQ(tree->GetSelectedObject(), kept);
  // The band holds two labels, so this swaps "Kept" and "Added". Messages are processed before the
  // check, so that a delayed update of the tree is covered too.
  header_->MoveObject(1, 0);
  TestKit::ProcessMessages();
  EXPECT_EQ(tree->GetSelectedObject(), kept);
  delete added;
  EXPECT_EQ(NodeText(tree->ObjectTree(), added), "(none)");
  EXPECT_EQ(tree->GetSelectedObject(), kept);
  EXPECT_TRUE(w->Design().Selection().empty());
}

// A report object of another designer sends without the marker: only the four rows that act
// whatever wParam holds change anything here.
TEST_F(ReportMessagesTest, MessagesWithoutTheMarkerChangeNothingButFourRows) {
  TppLabel* label = Add(header_, "Label1", 10, 4);
  TppDesignerWindow* w = Open();
  // A snapshot of what the messages could change. The defaulted comparison takes in every field,
  // so a field added here is checked without further code.
  struct TState {
    TppCustomReport* Current;
    std::vector<TppComponent*> Selection;
    bool Modified, Generating, LayoutUpdate;
    Integer Tabs, FooterTop;
    std::vector<std::string> Calls;
    bool operator==(const TState&) const = default;
  };
  const auto state = [&] {
    return TState{w->CurrentReport(),
                  w->Design().Selection(),
                  report_->Modified(),
                  w->HasState(TppDesignerState::Generating),
                  w->HasState(TppDesignerState::LayoutUpdate),
                  w->tbsReport->Tabs()->Count(),
                  footer_->GetSpTop(),
                  gMessagePageCalls};
  };
  for (Cardinal message = 1124; message <= 1156; ++message) {
    SCOPED_TRACE(message);
    // Each pass starts from the same selection, an unmodified report and an empty call list, which
    // also drops what the closing 1147 of an earlier pass logged.
    Select({label});
    report_->SetModified(false);
    gMessagePageCalls.clear();
    const TState before = state();
    // lParam depends on the message: the report by default, the detail band or the label for the
    // numbers listed below, and a plain 1 for 1129 and 1141.
    LPARAM object = reinterpret_cast<LPARAM>(report_);
    if (message == 1125 || message == 1137 || message == 1138 || message == 1139 || message == 1140)
      object = reinterpret_cast<LPARAM>(detail_);
    if (message == 1128 || message == 1136 || message == 1144 || message == 1151 || message == 1152)
      object = reinterpret_cast<LPARAM>(label);
    if (message == 1129 || message == 1141) object = 1;
    // wParam is 0 in place of the marker.
    SendMessage(w->Handle(), message, 0, object);
    // Starts as a copy of the state before, so a number without a branch below must change
    // nothing. For 1146 the current report and the selection go and both pages log a call; 1147
    // and 1156 add calls alone.
    TState expected = before;
    if (message == 1146) {
      expected.Current = nullptr;
      expected.Selection.clear();
      expected.Calls = {"First.BeforeLayoutLoad", "Second.BeforeLayoutLoad"};
    } else if (message == 1147) {
      expected.Calls = {"First.AfterLayoutLoad", "Second.AfterLayoutLoad"};
    } else if (message == 1156) {
      expected.Calls = {"First.BeforeLayoutSave", "Second.BeforeLayoutSave"};
    }
    const TState after = state();
    EXPECT_TRUE(after == expected);
    // The load's end makes the report current again.
    if (message == 1146) SendMessage(w->Handle(), 1147, ppDesignerMessageParam, reinterpret_cast<LPARAM>(report_));
  }
}

}  // namespace
