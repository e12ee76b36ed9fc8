// The report tree window on a real report: the outlines shown for reports with and without
// subreports, selections in step with the designer both ways, renamed objects, in-place renaming
// with its refusals, its language, its setting in the storage and a dock change keeping both
// trees' open nodes and selections.
#include "report/designer/toolwindows/ReportTreeWindow.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/gui/Form.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/designer/docks/Dock97.h"
#include "report/designer/toolwindows/ReportListView.h"
#include "report/engine/BandClasses.h"
#include "report/engine/ChildReport.h"
#include "report/engine/Report.h"
#include "report/engine/SubReport.h"
#include "report/engine/Text.h"
#include "report/foundation/IniStorage.h"
#include "report/foundation/tests/PrivateSettingsStorage.h"

namespace {

// Listens to the window in the designer's place. The two counters separate a change made in a
// tree, which must be reported, from one the designer asked for, which must not; status texts are
// kept in order.
struct TSelections : TObject {
  int Objects = 0, Reports = 0;
  std::vector<String> Status;
  void ObjectSelected(TObject*) { ++Objects; }
  void ReportSelected(TObject*) { ++Reports; }
  void StatusMessage(TObject*, const String& aText) { Status.push_back(aText); }
};

// A report of title, detail (two labels) and summary on a form holding the window in a left dock.
class ReportTreeWindowTest : public ::testing::Test {
 protected:
  // Hooks the events before a report is set, so that a test can show the first build to be silent.
  // No report is given to the window yet: several tests first add subreports, since having one at
  // SetReport changes which outlines show.
  ReportTreeWindowTest() : settings("kovar-reporttreewindow") {
    EnsureGuiApplication();
    form.reset(NewForm<TForm>(nullptr));
    form->SetBounds(0, 0, 500, 420);
    report = new TppReport(&owner);
    // The kinds must be set before the default bands are created. They give title 0, detail 1 and
    // summary 2, the indexes the tests use.
    report->SetDefaultBandKinds({ppBandKindNo::Title, ppBandKindNo::Detail, ppBandKindNo::Summary});
    report->CreateDefaultBands();
    detail = report->GetBand(1);
    for (const char* name : {"lblName", "lblPay"}) {
      auto* label = new TppLabel(&owner);
      label->SetUserName(name);
      label->SetBand(detail);
      labels.push_back(label);
    }
    window = new TppReportTreeWindow(form.get());
    window->OnObjectSelected = TNotifyEvent(&events, &TSelections::ObjectSelected);
    window->OnReportSelected = TNotifyEvent(&events, &TSelections::ReportSelected);
    window->OnStatusMessage = TppStatusMessageEvent(&events, &TSelections::StatusMessage);
  }

  // Adds to the detail band and does not tell the window. A test either calls it before SetReport
  // or lets the window catch up by a node, a selection or a rebuild.
  TppSubReport* AddSubReport(const char* aName) {
    auto* sub = new TppSubReport(&owner);
    sub->SetUserName(aName);
    sub->SetBand(detail);
    sub->InitNewComponent();
    return sub;
  }

  // Docks the window on the left before the form shows; the right dock is made as well, so that a
  // later test can move the window across.
  void ShowDocked() {
    left = new TppDock97(form.get());
    left->SetPosition(ppdpLeft);
    left->SetParent(form.get());
    right = new TppDock97(form.get());
    right->SetPosition(ppdpRight);
    right->SetParent(form.get());
    window->SetDockedTo(left);
    form->Show();
    TestKit::ProcessMessages();
  }

  // Null when the object has no node, because the pointer starts as null. Callers that use the
  // result directly count on the node being there.
  TTreeNode* NodeOf(TppReportTreeView* aTree, TObject* aObject) {
    TTreeNode* node = nullptr;
    aTree->FindNode(aObject, node);
    return node;
  }

  // First member, so it is set up before the form and window exist and goes after them.
  TPrivateSettingsStorage settings;
  TComponent owner{nullptr};
  std::unique_ptr<TForm> form;
  TppReport* report = nullptr;
  TppBand* detail = nullptr;
  std::vector<TppLabel*> labels;
  TppReportTreeWindow* window = nullptr;
  TppDock97* left = nullptr;
  TppDock97* right = nullptr;
  TSelections events;
};

// Goes through the visible states of the two outlines: object outline alone, both after the first
// subreport, each menu choice, and alone again once that subreport's node is removed.
TEST_F(ReportTreeWindowTest, OnlyTheObjectOutlineShowsUntilTheFirstSubreport) {
  EXPECT_EQ(window->Caption(), "Report Tree");
  EXPECT_EQ(window->Left(), 3);
  EXPECT_EQ(window->Top(), 107);
  TPopupMenu* popup = window->Popup();
  ASSERT_EQ(popup->Items()->Count(), 6);
  // Two of the six entries are separators, at 2 and 4. The other tests address the items by
  // position: 0 and 1 for the outlines, 3 for the titles and 5 for renaming.
  const char* names[] = {"mniReportOutline", "mniObjectOutline", "mniLine1", "mniShowTitle", "mniLine2", "mniRename"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(popup->Items()->Items(i)->Name(), names[i]);
  EXPECT_EQ(window->ObjectTree()->PopupMenu(), popup);
  EXPECT_EQ(window->OutlineTree()->PopupMenu(), popup);
  EXPECT_TRUE(window->OutlineTree()->AutoOpen());
  // With AutoOpen off the object outline has no node for the report, so its first node below is
  // the title band.
  EXPECT_FALSE(window->ObjectTree()->AutoOpen());

  window->SetReport(report);
  form->Show();
  window->Show();
  TestKit::ProcessMessages();
  TMenuItem* reportItem = popup->Items()->Items(0);
  TMenuItem* objectItem = popup->Items()->Items(1);
  EXPECT_FALSE(window->OutlinePanel()->Visible());
  EXPECT_FALSE(window->Splitter()->Visible());
  EXPECT_TRUE(window->ObjectPanel()->Visible());
  EXPECT_FALSE(reportItem->Checked());
  EXPECT_TRUE(objectItem->Checked());
  EXPECT_EQ(window->ObjectCaption()->Caption(), "Object Outline");
  // Band captions, as the designer shows them.
  EXPECT_EQ(window->ObjectTree()->Items()->GetFirstNode()->Text(), "Title");
  EXPECT_EQ(window->GetSelectedReport(), report);

  TppSubReport* sub = AddSubReport("Orders");
  // The new subreport is in the report already; this call is what tells the window and brings up
  // the report outline.
  window->AddReportNode(sub->Report());
  TestKit::ProcessMessages();
  EXPECT_TRUE(window->OutlinePanel()->Visible());
  EXPECT_TRUE(window->Splitter()->Visible());
  EXPECT_TRUE(reportItem->Checked());
  EXPECT_TRUE(objectItem->Checked());
  EXPECT_EQ(window->OutlinePanel()->Top(), 0);
  EXPECT_EQ(window->OutlinePanel()->Height(), 100);
  EXPECT_EQ(window->Splitter()->Top(), 100);
  // The outline's 100 and a splitter 2 high put the object panel at 102, and it fills the window
  // down to the bottom.
  EXPECT_EQ(window->ObjectPanel()->Top(), 102);
  EXPECT_EQ(window->ObjectPanel()->Top() + window->ObjectPanel()->Height(), window->ClientHeight());
  EXPECT_EQ(window->OutlineTree()->Items()->Count(), 2);

  // The menu toggles each outline; neither asked for leaves the object outline.
  reportItem->Click();
  EXPECT_FALSE(window->OutlinePanel()->Visible());
  // This would switch off the last visible outline. The window keeps the object outline instead,
  // and its menu item stays checked.
  objectItem->Click();
  EXPECT_TRUE(window->ObjectPanel()->Visible());
  EXPECT_FALSE(window->OutlinePanel()->Visible());
  EXPECT_TRUE(objectItem->Checked());

  window->ShowTrees(false, false);
  EXPECT_TRUE(window->ObjectPanel()->Visible());
  window->ShowTrees(true, false);
  // Alone, the report outline takes the full height; shown together with the other again it
  // returns to 100.
  EXPECT_EQ(window->OutlinePanel()->Height(), window->ClientHeight());
  window->ShowTrees(true, true);
  EXPECT_EQ(window->OutlinePanel()->BoundsRect(), (TRect{0, 0, window->ClientWidth(), 100}));
  EXPECT_EQ(window->Splitter()->Top(), 100);
  EXPECT_EQ(window->ObjectPanel()->Top(), 102);
  window->RemoveReportNode(sub->Report());
  EXPECT_FALSE(window->OutlinePanel()->Visible());
  EXPECT_FALSE(window->Splitter()->Visible());
  EXPECT_TRUE(window->ObjectPanel()->Visible());
  // Building, adding, toggling and removing all moved nodes or selections, and none of it may come
  // back to the designer as a user's choice.
  EXPECT_EQ(events.Objects + events.Reports, 0) << "the window's own changes tell the designer nothing";
}

// The same selection can come from two sides. One made in a tree raises an event; one made through
// the window's SelectObject or SelectReport moves the selection in silence, or the designer would
// answer its own call.
TEST_F(ReportTreeWindowTest, SelectionsReachTheDesignerOnlyFromTheUser) {
  TppSubReport* sub = AddSubReport("Orders");
  window->SetReport(report);
  ASSERT_TRUE(window->OutlinePanel()->Visible()) << "a subreport from the start shows both outlines";
  EXPECT_EQ(events.Objects + events.Reports, 0);

  // Goes to the tree directly, as a click would, and not through the window.
  window->ObjectTree()->SetSelected(NodeOf(window->ObjectTree(), labels[1]));
  EXPECT_EQ(events.Objects, 1);
  EXPECT_EQ(window->GetSelectedObject(), labels[1]);

  window->SelectObject(labels[0]);
  EXPECT_EQ(events.Objects, 1) << "the designer's own selection";
  EXPECT_EQ(window->GetSelectedObject(), labels[0]);
  window->SelectObject(report->GetBand(2));
  EXPECT_EQ(window->GetSelectedObject(), report->GetBand(2));
  TppLabel stray(&owner);
  window->SelectObject(&stray);
  // An object without a node clears the selection rather than leaving the summary selected, which
  // would show something the designer has not chosen.
  EXPECT_EQ(window->GetSelectedObject(), nullptr);

  window->OutlineTree()->SetSelected(NodeOf(window->OutlineTree(), sub->Report()));
  EXPECT_EQ(events.Reports, 1);
  EXPECT_EQ(window->GetSelectedReport(), sub->Report());
  window->SelectReport(report);
  EXPECT_EQ(events.Reports, 1);
  EXPECT_EQ(window->GetSelectedReport(), report);

  // A subreport the outline has not heard of yet is found after a rebuild.
  TppSubReport* late = AddSubReport("Late");
  // The outline has no node for this report at first. The rebuild that finds it changes the
  // selection too, and the counter below still has to stay at 1.
  window->SelectReport(late->Report());
  EXPECT_EQ(window->GetSelectedReport(), late->Report());
  EXPECT_EQ(events.Reports, 1);

  // Objects the designer adds and removes.
  auto* added = new TppLabel(&owner);
  added->SetUserName("lblAdded");
  added->SetBand(detail);
  window->AddObjectNode(added);
  // Told twice about one label, the window must not list it twice; the loop below counts the nodes
  // that carry it.
  window->AddObjectNode(added);
  int count = 0;
  for (TTreeNode* n = window->ObjectTree()->Items()->GetFirstNode(); n; n = n->GetNext()) count += n->Data() == added;
  EXPECT_EQ(count, 1);
  window->RemoveObjectNode(added);
  EXPECT_EQ(NodeOf(window->ObjectTree(), added), nullptr);
  EXPECT_EQ(events.Objects, 1);
}

// ObjectRenamed does nothing while the window is hidden, so the nodes keep their old texts
// although the objects have new names. The same calls are made again once it shows.
TEST_F(ReportTreeWindowTest, RenamedObjectsRenameTheirNodesOnlyWhileShowing) {
  TppSubReport* sub = AddSubReport("Orders");
  window->SetReport(report);
  sub->SetUserName("Invoices");
  labels[0]->SetUserName("lblFirst");
  window->ObjectRenamed(sub);
  window->ObjectRenamed(labels[0]);
  EXPECT_EQ(NodeOf(window->OutlineTree(), sub->Report())->Text(), "Orders: No Data Pipeline Assigned");
  EXPECT_EQ(NodeOf(window->ObjectTree(), labels[0])->Text(), "lblName") << "hidden: nothing changes";

  form->Show();
  window->Show();
  TestKit::ProcessMessages();
  window->ObjectRenamed(sub);
  window->ObjectRenamed(labels[0]);
  // The subreport was passed, yet the node found belongs to its child report: the window has to go
  // from one to the other.
  EXPECT_EQ(NodeOf(window->OutlineTree(), sub->Report())->Text(), "Invoices: No Data Pipeline Assigned");
  EXPECT_EQ(NodeOf(window->ObjectTree(), labels[0])->Text(), "lblFirst");
}

// Walks through who may be renamed, then through what may be typed. Labels and subreports take a
// name here; bands and the main report do not.
TEST_F(ReportTreeWindowTest, RenamingInPlaceWithItsMenuItemAndRefusals) {
  TppSubReport* sub = AddSubReport("Orders");
  window->SetReport(report);
  form->Show();
  window->Show();
  TestKit::ProcessMessages();
  TMenuItem* rename = window->Popup()->Items()->Items(5);
  EXPECT_EQ(rename->Caption(), "Rena&me");

  // The item shows only for a focused tree whose selected node can take a name.
  window->ObjectTree()->SetSelected(NodeOf(window->ObjectTree(), labels[0]));
  // The label stays selected, so the missing focus alone must hide the item.
  form->SetFocusedControl(nullptr);
  // Calls the handler the menu runs before it opens; the item's visibility is worked out there and
  // not when the selection changes.
  window->Popup()->OnPopup(window->Popup());
  EXPECT_FALSE(rename->Visible());
  window->ObjectTree()->SetFocus();
  window->Popup()->OnPopup(window->Popup());
  EXPECT_TRUE(rename->Visible());
  window->ObjectTree()->SetSelected(NodeOf(window->ObjectTree(), detail));
  window->Popup()->OnPopup(window->Popup());
  EXPECT_FALSE(rename->Visible()) << "a band is not renamed here";
  window->OutlineTree()->SetFocus();
  window->OutlineTree()->SetSelected(NodeOf(window->OutlineTree(), report));
  window->Popup()->OnPopup(window->Popup());
  EXPECT_FALSE(rename->Visible()) << "nor the main report";
  window->OutlineTree()->SetSelected(NodeOf(window->OutlineTree(), sub->Report()));
  window->Popup()->OnPopup(window->Popup());
  EXPECT_TRUE(rename->Visible());

  // The child report's node renames its subreport.
  rename->Click();
  ASSERT_TRUE(window->OutlineTree()->IsEditing());
  // The false means that the edit is accepted, not cancelled, so the text goes to the object.
  window->OutlineTree()->EndEdit("Invoices", false);
  EXPECT_EQ(sub->UserName(), "Invoices");
  EXPECT_TRUE(events.Status.empty());

  // A clash and a bad name: the status message, and the node shows the name the object kept.
  window->ObjectTree()->SetFocus();
  window->ObjectTree()->SetSelected(NodeOf(window->ObjectTree(), labels[0]));
  struct Case {
    String Typed, Status, Kept;
  };
  // A taken name is made unique by the component, a bad one refused.
  for (const Case& c : {Case{"1 bad", "1 bad is not a valid identifier.", "lblName"},
                        Case{"lblPay", "lblPay is not a unique identifier.", "lblPay1"}}) {
    SCOPED_TRACE(c.Typed);
    events.Status.clear();
    rename->Click();
    ASSERT_TRUE(window->ObjectTree()->IsEditing());
    window->ObjectTree()->EndEdit(c.Typed, false);
    // Exactly one message for each attempt, and the assertion protects the access to the first
    // entry below.
    ASSERT_EQ(events.Status.size(), 1u);
    EXPECT_EQ(events.Status[0], c.Status);
    EXPECT_EQ(labels[0]->UserName(), c.Kept);
    EXPECT_EQ(NodeOf(window->ObjectTree(), labels[0])->Text(), c.Kept);
  }
  TTreeNode* band = NodeOf(window->ObjectTree(), detail);
  // Asks for the edit directly, without the menu: the tree itself has to refuse a band, since the
  // hidden item would not stop this call.
  window->ObjectTree()->EditNode(band);
  EXPECT_FALSE(window->ObjectTree()->IsEditing());
}

// Overwrites the captions first, so that the right texts afterwards can come from nothing but the
// language change.
TEST_F(ReportTreeWindowTest, LanguageRestoresEveryCaptionAndRebuildsBothOutlines) {
  AddSubReport("Orders");
  window->SetReport(report);
  window->SetCaption("x");
  window->OutlineCaption()->SetCaption("x");
  window->ObjectCaption()->SetCaption("x");
  // Leaves out 2 and 4, the separators, which have no caption to restore.
  for (int i : {0, 1, 3, 5}) window->Popup()->Items()->Items(i)->SetCaption("x");
  // Added behind the window's back: only a rebuild shows them.
  AddSubReport("Late");
  auto* label = new TppLabel(&owner);
  label->SetUserName("lblLate");
  label->SetBand(detail);
  window->SetLanguageIndex(0);
  EXPECT_EQ(window->Caption(), "Report Tree");
  EXPECT_EQ(window->OutlineCaption()->Caption(), "Report Outline");
  EXPECT_EQ(window->ObjectCaption()->Caption(), "Object Outline");
  const char* items[] = {"Report Outline", "Object Outline", "", "Show Titles", "", "Rena&me"};
  for (int i : {0, 1, 3, 5}) EXPECT_EQ(window->Popup()->Items()->Items(i)->Caption(), items[i]);
  // The main report, Orders and Late; without a rebuild it would be 2.
  EXPECT_EQ(window->OutlineTree()->Items()->Count(), 3);
  EXPECT_NE(NodeOf(window->ObjectTree(), label), nullptr);
  EXPECT_EQ(window->GetSelectedReport(), report) << "the outline keeps its selection";
}

// Follows the setting from the menu through the ini file into a second window, which starts with
// its titles on, so the change it shows must have been loaded.
TEST_F(ReportTreeWindowTest, TitlesOffSurviveSavingAndLoading) {
  TMenuItem* titles = window->Popup()->Items()->Items(3);
  EXPECT_TRUE(titles->Checked());
  titles->Click();
  EXPECT_FALSE(window->TitleBarVisible());
  EXPECT_FALSE(titles->Checked());
  EXPECT_FALSE(window->ObjectCaption()->Visible());
  EXPECT_FALSE(window->OutlineCaption()->Visible());
  // Without title bars the panels may shrink to 20; with them the limit is 40, as checked further
  // down.
  EXPECT_EQ(window->Splitter()->MinSize(), 20);
  {
    // The storage lives in its own block so that it is gone before the file is read.
    std::unique_ptr<TppIniStorage> storage = TppIniStoragePlugIn::CreateInstance();
    window->SaveSettings(storage.get());
  }
  std::ifstream in(settings.Root() / "kovar" / "DIrazade.ini", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string ini = text.str();
  // The file is read as binary, which keeps carriage returns; dropping them makes the comparison
  // independent of the line ending.
  std::erase(ini, '\r');
  EXPECT_EQ(ini, "[ReportOutline]\nTitleBarVisible=0\n");

  auto* again = new TppReportTreeWindow(form.get());
  EXPECT_TRUE(again->TitleBarVisible());
  {
    std::unique_ptr<TppIniStorage> storage = TppIniStoragePlugIn::CreateInstance();
    again->LoadSettings(storage.get());
  }
  EXPECT_FALSE(again->TitleBarVisible());
  EXPECT_FALSE(again->ObjectCaption()->Visible());
  again->SetTitleBarVisible(true);
  EXPECT_EQ(again->Splitter()->MinSize(), 40);
  // Without a storage both calls leave the window as it is: the titles stay on although the file
  // says 0.
  again->LoadSettings(nullptr);
  again->SaveSettings(nullptr);
  EXPECT_TRUE(again->TitleBarVisible());
}

// Moving the window between docks must not be visible in its trees: open nodes, closed nodes and
// both selections are compared after each move.
TEST_F(ReportTreeWindowTest, ADockChangeKeepsOpenNodesAndSelections) {
  TppSubReport* sub = AddSubReport("Orders");
  TppBand* summary = report->GetBand(2);
  // Gives the summary a child. A band without one could not show the difference between open and
  // closed.
  auto* total = new TppLabel(&owner);
  total->SetUserName("lblTotal");
  total->SetBand(summary);
  window->SetReport(report);
  ShowDocked();
  TppReportTreeView* objects = window->ObjectTree();
  ASSERT_NE(NodeOf(objects, detail), nullptr);
  NodeOf(objects, detail)->Expand(false);
  NodeOf(objects, summary)->Collapse(false);
  window->SelectObject(labels[1]);
  window->SelectReport(sub->Report());

  // The window starts in the left dock, so right and then left are two real changes, and the
  // second brings it back to where it was.
  for (TppDock97* dock : {right, left}) {
    window->SetDockedTo(dock);
    TestKit::ProcessMessages();
    EXPECT_EQ(window->DockedTo(), dock);
    EXPECT_EQ(window->GetSelectedObject(), labels[1]);
    EXPECT_EQ(window->GetSelectedReport(), sub->Report());
    // The nodes are looked up by object after each move, so the check also holds if the trees were
    // built again in between.
    EXPECT_TRUE(NodeOf(objects, detail)->Expanded());
    EXPECT_FALSE(NodeOf(objects, summary)->Expanded());
  }
  EXPECT_EQ(events.Objects + events.Reports, 0);
}

// Both trees pass their help requests to one event of the window, with the tree itself as the
// sender, so a listener can tell which outline was asked.
TEST_F(ReportTreeWindowTest, HelpOfBothTreesReachesTheContentEvent) {
  struct THelp : TObject {
    std::vector<TObject*> Views;
    void Content(TObject* aView, String&, bool& aCallHelp, String&) {
      Views.push_back(aView);
      // Turns the help call down, so the test records the request without help being opened.
      aCallHelp = false;
    }
  } help;
  window->OnContentEvent = TppContentEvent(&help, &THelp::Content);
  AddSubReport("Orders");
  window->SetReport(report);
  window->ObjectTree()->ShowHelp();
  window->OutlineTree()->ShowHelp();
  EXPECT_EQ(help.Views, (std::vector<TObject*>{window->ObjectTree(), window->OutlineTree()}));
}

}  // namespace
