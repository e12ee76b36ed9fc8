// The designer's report trees on real reports: the object outline in its flag combinations,
// later changes, the report outline, the data tree, tree states, help and the class pictures.
#include "report/designer/toolwindows/ReportTreeView.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/gui/Form.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/designer/pictures/ClassImages.h"
#include "report/designer/pictures/ClassPictures.h"
#include "report/designer/toolwindows/TreeBuilders.h"
#include "report/engine/BandClasses.h"
#include "report/engine/ChildReport.h"
#include "report/engine/DBText.h"
#include "report/engine/Group.h"
#include "report/engine/Text.h"
#include "report/engine/Region.h"
#include "report/engine/Report.h"
#include "report/engine/SubReport.h"
#include "report/engine/tests/RowsPipeline.h"
#include "report/engine/ReportModule.h"
#include "report/foundation/MessageDialog.h"
#include "platform/runtime/Registry.h"
#include "report/engine/ComponentRegistry.h"
#include "report/engine/Field.h"
#include "report/engine/DataPipelineList.h"
#include "platform/runtime/SysUtils.h"
#include "report/foundation/WindowUtils.h"
#include "report/foundation/tests/PrivateSettingsStorage.h"
#include <filesystem>
#include <unistd.h>

namespace {

// Each node on a line, two blanks deeper per level.
std::string Outline(TTreeView* tree) {
  // Relies on GetNext going depth first, so a node's children follow it before its next sibling.
  // Inner1, at level 2 below Detail and Region1, comes out with four blanks in front. One string
  // holds both order and nesting, which lets a test compare a whole outline at once.
  std::string out;
  for (TTreeNode* node = tree->Items()->GetFirstNode(); node; node = node->GetNext())
    out += std::string(static_cast<size_t>(node->Level()) * 2, ' ') + node->Text() + "\n";
  return out;
}

// Title, header, column header, two groups, detail with a label, a data text and a region
// holding two labels, column footer, footer, summary.
class ReportTreeFixture : public ::testing::Test {
 protected:
  // The GUI application comes first, since the form and the tree need it. The report's objects are
  // created with owner as their owner, the tree and its image list with the form. The view gets no
  // builder here: a test makes its own, as a local that goes before the fixture and its tree do.
  ReportTreeFixture() {
    EnsureGuiApplication();
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 300, 400);
    report = new TppReport(&owner);
    // A braced list is evaluated from left to right, so detail is already assigned when the loop
    // starts, and the bands join the report in the order written.
    for (TppBand* band : std::initializer_list<TppBand*>{
             new TppTitleBand(&owner), new TppHeaderBand(&owner), new TppColumnHeaderBand(&owner),
             detail = new TppDetailBand(&owner), new TppColumnFooterBand(&owner), new TppFooterBand(&owner),
             new TppSummaryBand(&owner)})
      band->SetReport(report);
    // The groups come last, yet their bands do not end up behind the summary: the headers sort in
    // before the detail, the footers after it in reverse, GroupFooter1 before GroupFooter0.
    for (int i = 0; i < 2; ++i) groups[i] = AddGroup();
    // The order of these three calls is the order within the band: Name is object 0, Amount 1 and
    // Region1 2. The tests that move or count the detail's components build on it.
    name = AddComponent(new TppLabel(&owner), "Name");
    amount = AddComponent(new TppDBText(&owner), "Amount");
    region = AddComponent(new TppRegion(&owner), "Region1");
    for (const char* text : {"Inner1", "Inner2"}) {
      // These labels get a region but no direct SetBand call, so the outlines show them one level
      // deeper, below Region1 and not beside it.
      auto* inner = new TppLabel(&owner);
      inner->SetUserName(text);
      inner->SetRegion(region);
    }
    tree = new TppReportTreeView(form.get());
    tree->SetParent(form.get());
    tree->SetBounds(0, 0, 300, 400);
    images = new TppClassImageList(form.get());
    tree->SetClassImages(images);
  }

  // Appends a group at the end of the report's groups, with its header and footer band. SetReport
  // comes first because the number in the band names is taken from the group count: the first
  // group makes the count 1 and gets 0. A group moved afterwards keeps the names it got here.
  TppGroup* AddGroup() {
    auto* group = new TppGroup(&owner);
    group->SetReport(report);
    // The designer names the bands it makes; the engine leaves group bands unnamed.
    const String number = IntToStr(report->GetGroupCount() - 1);
    auto* header = new TppGroupHeaderBand(&owner);
    header->SetGroup(group);
    header->SetUserName("GroupHeader" + number);
    auto* footer = new TppGroupFooterBand(&owner);
    footer->SetGroup(group);
    footer->SetUserName("GroupFooter" + number);
    return group;
  }

  // Names the component before putting it in the detail band, and hands back the pointer with its
  // own type so that the fixture's fields need no cast.
  template <class T>
  T* AddComponent(T* component, const char* userName) {
    component->SetUserName(userName);
    component->SetBand(detail);
    return component;
  }

  // Declared before form and therefore destroyed after it: the tree goes first, while the report
  // objects its nodes point to still exist.
  TComponent owner{nullptr};
  std::unique_ptr<TForm> form;
  TppReport* report = nullptr;
  TppDetailBand* detail = nullptr;
  TppGroup* groups[2] = {};
  TppLabel* name = nullptr;
  TppDBText* amount = nullptr;
  TppRegion* region = nullptr;
  TppReportTreeView* tree = nullptr;
  TppClassImageList* images = nullptr;
};


// Runs one report through four flag settings. Beside the text it checks what holds in each of
// them: the region's node is open, its parent is the detail, and the first node is selected.
TEST_F(ReportTreeFixture, ObjectOutlineInEachCombinationOfFlags) {
  // Fits the two cases where the detail stands at top level and shows user names. Below a report
  // node the lines are indented further, so that case writes them out.
  const std::string detailLines =
      "Detail\n"
      "  Name\n"
      "  Amount\n"
      "  Region1\n"
      "    Inner1\n"
      "    Inner2\n";
  // AutoOpen belongs to the view, the other two flags to the builder. Expected is the complete
  // outline, so an extra or misplaced node fails the case too.
  struct Case {
    const char* Name;
    bool AutoOpen, GroupsAsNodes, UseDescriptions;
    std::string Expected;
  };
  const std::vector<Case> cases{
      {"bands at top level in band order", false, false, false,
       "Title\nHeader\nColumnHeader\nGroupHeader0\nGroupHeader1\n" + detailLines +
           "GroupFooter1\nGroupFooter0\nColumnFooter\nFooter\nSummary\n"},
      {"below the report with AutoOpen", true, false, false,
       "Report\n  Title\n  Header\n  ColumnHeader\n  GroupHeader0\n  GroupHeader1\n  Detail\n    Name\n    Amount\n"
       "    Region1\n      Inner1\n      Inner2\n  GroupFooter1\n  GroupFooter0\n  ColumnFooter\n  Footer\n  Summary\n"},
      // The page header stays before the groups (the mended placement).
      {"groups as nodes in band order", false, true, false,
       "Title\nHeader\nColumnHeader\nGroups[0]\n  Header\n  Footer\nGroups[1]\n  Header\n  Footer\n" + detailLines +
           "ColumnFooter\nFooter\nSummary\n"},
      {"descriptions", false, true, true,
       "Title\nHeader\nColumn Header\nGroup [0]: \n  Group Header[0]: No DataField Assigned.\n"
       "  Group Footer[0]: No DataField Assigned.\nGroup [1]: \n  Group Header[1]: No DataField Assigned.\n"
       "  Group Footer[1]: No DataField Assigned.\nDetail\n  Name\n  Amount\n  Region1\n    Inner1\n    Inner2\nColumn Footer\nFooter\nSummary\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new builder for each case starts with its own flags, so nothing carries over from the case
    // before.
    TppReportObjectTreeBuilder builder(tree);
    builder.GroupsAsNodes = c.GroupsAsNodes;
    builder.UseDescriptions = c.UseDescriptions;
    // The flags are set before SetReport because that call runs the builder; a flag changed later
    // would need a Refresh to show.
    tree->SetAutoOpen(c.AutoOpen);
    tree->SetReport(report);
    EXPECT_EQ(Outline(tree), c.Expected);
    TTreeNode* node = nullptr;
    ASSERT_TRUE(tree->FindNode(region, node));
    // Expanded even in the cases with AutoOpen off, so AutoOpen is not what opens the region.
    EXPECT_TRUE(node->Expanded());
    EXPECT_EQ(node->Parent()->Data(), detail);
    // With AutoOpen this is the report's node, without it the title band's.
    EXPECT_EQ(tree->Selected(), tree->Items()->GetFirstNode());
    // Takes the report away while this case's builder still exists, so the next case sets its
    // flags on a view without a report and its SetReport builds from nothing.
    tree->SetReport(nullptr);
  }
}

// Given a child report, the view puts a node for the subreport on top, with the report and its
// bands below. That top node carries no object, so it can be reached by name but not by object.
TEST_F(ReportTreeFixture, AChildReportsOutlineHangsBelowItsSubreport) {
  auto* sub = new TppSubReport(&owner);
  sub->SetUserName("Orders");
  sub->SetBand(detail);
  // After this call the subreport has its child report; the assertion below stops the test before
  // the null pointer would be used.
  sub->InitNewComponent();
  ASSERT_NE(sub->Report(), nullptr);
  (new TppDetailBand(&owner))->SetReport(sub->Report());
  TppReportObjectTreeBuilder builder(tree);
  tree->SetReport(sub->Report());
  EXPECT_EQ(Outline(tree), "Orders\n  Report\n    Detail\n");
  TTreeNode* top = tree->Items()->GetFirstNode();
  EXPECT_EQ(top->Data(), nullptr) << "the subreport's node is not listed";
  EXPECT_EQ(top->ImageIndex(), images->ImageIndexOf("Continue"));
  EXPECT_TRUE(top->Expanded());
  EXPECT_TRUE(top->GetFirstChild()->Expanded());
  TTreeNode* found = nullptr;
  // The name is typed in lower case although the node reads "Orders": the comparison ignores case,
  // as it does for "DETAIL" below.
  EXPECT_TRUE(tree->FindNodeByName("orders", found)) << "found by the walk over the tree";
  EXPECT_EQ(found, top);
  EXPECT_TRUE(tree->FindNodeByName("DETAIL", found));
  EXPECT_EQ(found->Data(), sub->Report()->GetBand(0));
  EXPECT_FALSE(tree->FindNodeByName("Nowhere", found));
}

// Changes the report and the tree in separate steps, as the designer does. AddObject must work out
// from the report's current order where a node belongs, because the caller passes nothing but the
// object.
TEST_F(ReportTreeFixture, LaterChangesLandWhereTheyBelong) {
  TppReportObjectTreeBuilder builder(tree);
  builder.GroupsAsNodes = true;
  tree->SetAutoOpen(false);
  tree->SetReport(report);

  // A group inserted between the two lands between their nodes.
  TppGroup* middle = AddGroup();
  // AddGroup appended the group as number 2; it has to move to 1 before AddObject, which reads the
  // position from the report.
  report->MoveGroup(middle, 1);
  tree->AddObject(middle);
  std::vector<TObject*> tops;
  // Follows siblings, not GetNext, so components and the groups' header and footer nodes stay out
  // of the list.
  for (TTreeNode* n = tree->Items()->GetFirstNode(); n; n = n->GetNextSibling()) tops.push_back(static_cast<TObject*>(n->Data()));
  // Three bands before the groups, three groups, the detail and three bands after it make 10. The
  // groups therefore begin at index 3.
  ASSERT_EQ(tops.size(), 10u);
  EXPECT_EQ(tops[3], groups[0]);
  EXPECT_EQ(tops[4], middle);
  EXPECT_EQ(tops[5], groups[1]);

  // Removing a band removes its components' nodes first.
  const int before = tree->Items()->Count();
  tree->RemoveObject(detail);
  // Six nodes go: the detail, Name, Amount, Region1, Inner1 and Inner2. The report itself still
  // has the band.
  EXPECT_EQ(tree->Items()->Count(), before - 6);
  TTreeNode* node = nullptr;
  EXPECT_FALSE(tree->FindNode(name, node));
  EXPECT_FALSE(tree->FindNode(detail, node));
  // The builder's objects and its nodes are counted separately; after a removal the two must still
  // agree, or a look-up could pair an object with the wrong node.
  EXPECT_EQ(builder.ObjectCount(), builder.Nodes()->Count());
  tree->AddObject(detail);
  ASSERT_TRUE(tree->FindNode(detail, node));
  EXPECT_EQ(node->GetPrevSibling()->Data(), groups[1]) << "detail follows the last group";
  // Adding the band brings its components back without further calls. The count is 3 because it
  // covers direct children: the two inner labels hang below Region1.
  EXPECT_EQ(node->Count(), 3);
}

// The groups are not shown as nodes here, so the top level follows the report's bands one to one
// and a band's index is also its place in the tree.
TEST_F(ReportTreeFixture, ABandAddedLaterLandsBetweenItsNeighbours) {
  tree->SetAutoOpen(false);
  TppReportObjectTreeBuilder builder(tree);
  tree->SetReport(report);
  TppBand* pageStyle = new TppPageStyle(&owner);
  pageStyle->SetReport(report);
  // Makes sure of the starting point: the page style is the report's last band, so its node has to
  // be the last at top level.
  ASSERT_EQ(report->IndexOfBand(pageStyle), report->BandCount() - 1);
  tree->AddObject(pageStyle);
  TTreeNode* last = tree->Items()->GetFirstNode();
  while (last->GetNextSibling()) last = last->GetNextSibling();
  EXPECT_EQ(last->Data(), pageStyle);

  // A column header band removed and added again goes back between header and group header.
  TppBand* columnHeader = report->GetBand(2);
  // Taken from the tree alone; the report keeps it as band 2, which is how AddObject finds its
  // place again between bands 1 and 3.
  tree->RemoveObject(columnHeader);
  tree->AddObject(columnHeader);
  std::vector<TObject*> tops;
  for (TTreeNode* n = tree->Items()->GetFirstNode(); n; n = n->GetNextSibling()) tops.push_back(static_cast<TObject*>(n->Data()));
  ASSERT_GE(tops.size(), 4u);
  EXPECT_EQ(tops[1], report->GetBand(1));
  EXPECT_EQ(tops[2], columnHeader);
  EXPECT_EQ(tops[3], report->GetBand(3));
}

// ObjectChanged has two outcomes: the same node with a new text while the place is unchanged, or a
// newly made node when the place has changed. A node pointer held across the call may therefore be
// out of date.
TEST_F(ReportTreeFixture, RenamingEitherRenamesTheNodeOrMovesIt) {
  TppReportObjectTreeBuilder builder(tree);
  tree->SetAutoOpen(false);
  tree->SetReport(report);
  TTreeNode* node = nullptr;
  ASSERT_TRUE(tree->FindNode(name, node));
  name->SetUserName("Customer");
  tree->ObjectChanged(name);
  TTreeNode* after = nullptr;
  ASSERT_TRUE(tree->FindNode(name, after));
  EXPECT_EQ(after, node) << "only the text changed";
  EXPECT_EQ(after->Text(), "Customer");

  // Moved to the end of its band: the node is made again at its new place.
  tree->SelectObject(amount);
  // Name goes from 0 to 2, which leaves Amount, Region1, Name. The tree learns of it through
  // ObjectChanged on the next line.
  detail->MoveObject(0, 2);
  tree->ObjectChanged(name);
  // Looked up again, since the old pointer may belong to a node that no longer exists.
  ASSERT_TRUE(tree->FindNode(name, after));
  EXPECT_EQ(after->Parent()->Data(), detail);
  EXPECT_EQ(after->Index(), 2);
  // Amount was selected before the move; making another object's node again must not take the
  // selection away.
  EXPECT_EQ(tree->GetSelectedObject(), amount);
}

// An exception from the builder must reach the caller, but the view still has to end its rebuild:
// the closing event fires, the Rebuilding flag drops and updates run again.
TEST_F(ReportTreeFixture, AFailingBuilderLeavesTheViewConsistent) {
  struct TFailing : TppReportObjectTreeBuilder {
    using TppReportObjectTreeBuilder::TppReportObjectTreeBuilder;
    bool Fail = true;
    // Throws after the inherited build, so the failure hits a tree that already has its nodes, not
    // an empty one.
    void Build() override {
      TppReportObjectTreeBuilder::Build();
      if (Fail) throw std::runtime_error("no");
    }
  } builder(tree);
  // Derives from TObject because the notify events bind an object to one of its methods.
  struct TCount : TObject {
    int After = 0, Before = 0;
    void A(TObject*) { ++After; }
    void B(TObject*) { ++Before; }
  } count;
  tree->OnAfterRebuild = TNotifyEvent(&count, &TCount::A);
  tree->OnBeforeRebuild = TNotifyEvent(&count, &TCount::B);
  EXPECT_THROW(tree->SetReport(report), std::runtime_error);
  EXPECT_EQ(count.Before, 1);
  // Fired although Build threw, so a listener that prepared something in OnBeforeRebuild gets its
  // matching call.
  EXPECT_EQ(count.After, 1);
  EXPECT_FALSE(tree->Rebuilding());
  // Updates resumed: a node added now is shown at once.
  tree->Items()->Add(nullptr, "later");
  EXPECT_EQ(tree->Items()->Item(tree->Items()->Count() - 1)->Text(), "later");
  // Updating holds rebuilds back until the count returns to 0.
  builder.Fail = false;
  tree->OnAfterRebuild = {};
  tree->BeginUpdate();
  tree->BeginUpdate();
  tree->OnBeforeRebuild = TNotifyEvent(&count, &TCount::B);
  // Would rebuild at once, but the update count stands at 2. The first EndUpdate brings it to 1
  // and Before stays at 1; the second brings it to 0, the held rebuild runs and Before becomes 2.
  tree->SetReport(nullptr);
  tree->EndUpdate();
  EXPECT_EQ(count.Before, 1);
  tree->EndUpdate();
  EXPECT_EQ(count.Before, 2);
}

// Look-ups that find nothing report it by false or a null pointer, before a report is set as well
// as after.
TEST_F(ReportTreeFixture, LookUpsWithoutNodeAnswerNothing) {
  TppReportObjectTreeBuilder builder(tree);
  tree->SetAutoOpen(false);
  EXPECT_EQ(tree->GetSelectedObject(), nullptr);
  tree->SetReport(report);
  TTreeNode* node = nullptr;
  // Has neither band nor region, so it belongs to no report and gets no node.
  TppLabel stray(&owner);
  EXPECT_FALSE(tree->FindNode(&stray, node));
  // The variable was null before the call and still is, so a caller who starts from null may test
  // the pointer as well as the result.
  EXPECT_EQ(node, nullptr);
  EXPECT_TRUE(tree->FindNodeByName("inner2", node));
  EXPECT_EQ(node->Data(), region->GetObject(1));
  EXPECT_EQ(TppTreeBuilder::GetNodeComponent(nullptr), nullptr);
  tree->SetSelected(nullptr);
  EXPECT_EQ(tree->GetSelectedObject(), nullptr);
}

// The report outline lists reports, not bands: the main report on top, each child report under its
// subreport's name, and the data pipeline behind the colon. A node's object is the report, which
// is why the look-ups pass Report() and not the subreport.
TEST_F(ReportTreeFixture, ReportOutlineListsSubreportsDepthFirst) {
  auto* orders = new TppSubReport(&owner);
  orders->SetUserName("Orders");
  orders->SetBand(detail);
  orders->InitNewComponent();
  // Gives the child report a band, so that Lines can be nested inside Orders and the outline gets
  // a third level.
  auto* ordersDetail = new TppDetailBand(&owner);
  ordersDetail->SetReport(orders->Report());
  auto* lines = new TppSubReport(&owner);
  lines->SetUserName("Lines");
  lines->SetBand(ordersDetail);
  lines->InitNewComponent();
  auto* notes = new TppSubReport(&owner);
  notes->SetUserName("Notes");
  // Placed in the last band, the summary, so Notes must follow Orders and everything nested in it.
  notes->SetBand(report->GetBand(report->BandCount() - 1));
  notes->InitNewComponent();
  TppReportOutlineTreeBuilder builder(tree);
  tree->SetReport(report);
  EXPECT_EQ(Outline(tree),
            "Main: No Data Pipeline Assigned\n"
            "  Orders: No Data Pipeline Assigned\n"
            "    Lines: No Data Pipeline Assigned\n"
            "  Notes: No Data Pipeline Assigned\n");
  for (TTreeNode* n = tree->Items()->GetFirstNode(); n; n = n->GetNext())
    if (n->HasChildren()) {
      EXPECT_TRUE(n->Expanded());
    }

  auto* rows = new TppRowsPipeline(&owner);
  rows->SetUserName("customer");
  report->SetDataPipeline(rows);
  // Setting the pipeline does not tell the tree; the new text shows after the rebuild.
  tree->Refresh();
  EXPECT_EQ(tree->Items()->GetFirstNode()->Text(), "Main: customer");

  orders->SetUserName("Invoices");
  // The report already has a node, so this brings its text up to date and adds none: the count
  // below is still 4.
  tree->AddObject(orders->Report());
  TTreeNode* node = nullptr;
  ASSERT_TRUE(tree->FindNode(orders->Report(), node));
  EXPECT_EQ(node->Text(), "Invoices: No Data Pipeline Assigned");
  EXPECT_EQ(tree->Items()->Count(), 4);

  String keyword;
  tree->SelectObject(report);
  builder.GetHelpKeyword(keyword);
  EXPECT_EQ(keyword, "TppReport_Object;");
  tree->SelectObject(lines->Report());
  builder.GetHelpKeyword(keyword);
  // A child report answers with the class name of its subreport, and without the semicolon that
  // ends the main report's keyword.
  EXPECT_EQ(keyword, "TppSubReport_Object");
}

// A data module of the tests: lists the pipelines it owns.
class TTestDataModule : public TppReportModule, public IppPipelineSource {
  KOVAR_CLASS(TTestDataModule, TppReportModule)
  using TppReportModule::TppReportModule;
  // Offers the pipelines this module owns and skips its other components through the cast. A
  // pipeline owned by the test's owner is not reached this way, which keeps it out of the module's
  // branch.
  void AddPipelinesTo(TppDataPipelineList& list) override {
    for (int i = 0; i < ComponentCount(); ++i)
      if (auto* p = dynamic_cast<TppDataPipeline*>(Components(i))) list.AddPipeline(p);
  }
};

// Adds no behaviour; it is a class of its own so that the help keyword of a detail pipeline can be
// told from its master's.
class TppChildRowsPipeline : public TppRowsPipeline {
  KOVAR_CLASS(TppChildRowsPipeline, TppRowsPipeline)
  using TppRowsPipeline::TppRowsPipeline;
};

// A pipeline's place depends on who owns it and on its master: plOrders goes below its module,
// plItems below plCustomers. Creation order must not matter, hence the detail made first.
TEST_F(ReportTreeFixture, DataTreeGroupsPipelinesByModuleAndMaster) {
  auto* module = new TTestDataModule(&owner);
  module->SetName("dmOrders");
  module->SetReport(report);
  // Owned by the module, unlike the others, and so listed by AddPipelinesTo.
  auto* inModule = new TppRowsPipeline(module);
  inModule->SetUserName("plOrders");
  // The detail is made before its master.
  auto* items = new TppChildRowsPipeline(&owner);
  items->SetUserName("plItems");
  auto* customers = new TppRowsPipeline(&owner);
  customers->SetUserName("plCustomers");
  items->SetMasterDataPipeline(customers);
  // The fields are given by hand below, and the count of children later relies on there being
  // exactly these two.
  customers->SetAutoCreateFields(false);
  for (const char* alias : {"Number", "City"}) {
    auto* field = new TppField(&owner);
    field->SetFieldAlias(alias);
    customers->AddField(field);
  }

  tree->SetAutoOpen(false);
  TppDataTreeBuilder builder(tree);
  tree->SetReport(report);
  const std::string outline = Outline(tree);
  // Searches for the two branches rather than comparing the full text, so the order of the
  // branches among themselves stays open.
  EXPECT_NE(outline.find("dmOrders\n  plOrders\n"), std::string::npos) << outline;
  EXPECT_NE(outline.find("plCustomers\n  plItems\n"), std::string::npos) << outline;
  TTreeNode* node = nullptr;
  ASSERT_TRUE(tree->FindNodeByName("dmOrders", node));
  EXPECT_EQ(node->ImageIndex(), images->ImageIndexOf("TdaDataView"));
  EXPECT_TRUE(node->Expanded());

  builder.ShowFields = true;
  tree->Refresh();
  ASSERT_TRUE(tree->FindNode(customers, node));
  // Two fields and the detail pipeline, in that order: fields at 0 and 1, plItems at 2.
  ASSERT_EQ(node->Count(), 3);
  EXPECT_EQ(node->Item(0)->Text(), "Number");
  EXPECT_EQ(node->Item(1)->Text(), "City");
  EXPECT_EQ(node->Item(0)->ImageIndex(), images->ImageIndexOf("TppField"));
  EXPECT_EQ(node->Item(2)->Data(), items);

  String keyword;
  tree->SelectObject(items);
  builder.GetHelpKeyword(keyword);
  // The child class is answered as TppRowsPipeline, without the "_Object;" its master's keyword
  // ends with.
  EXPECT_EQ(keyword, "TppRowsPipeline");
  tree->SelectObject(customers);
  builder.GetHelpKeyword(keyword);
  EXPECT_EQ(keyword, "TppRowsPipeline_Object;");
}

// Saves and restores by node position, not by text or object, so a state fits the tree as long as
// its nodes keep their order. Each slot holds its own open flags and selected index.
TEST(TreeStatesTest, SlotsKeepOpenFlagsAndSelection) {
  EnsureGuiApplication();
  TForm form(nullptr);
  auto* tree = new TTreeView(&form);
  tree->SetParent(&form);
  // 250 parents with a child each: 500 nodes, the parents at even positions.
  for (int i = 0; i < 250; ++i) tree->Items()->AddChild(tree->Items()->Add(nullptr, IntToStr(i)), "c");
  tree->FullExpand();
  tree->SetSelected(tree->Items()->Item(250));
  TppTreeStates states(tree);
  states.SaveState(2);
  // Closes the nodes, so that the ones found open afterwards were opened by RestoreState.
  tree->FullCollapse();
  ASSERT_TRUE(states.RestoreState(2));
  // Parent number n sits at 2n. Position 298 is parent 149 and the last of the 299 kept flags, 0
  // to 298; position 300 is parent 150 and stays closed. The selected index has no such limit
  // here, as 250 comes back by itself.
  EXPECT_TRUE(tree->Items()->Item(298)->Expanded());
  EXPECT_FALSE(tree->Items()->Item(300)->Expanded()) << "only the first 299 are kept";
  EXPECT_EQ(tree->Selected(), tree->Items()->Item(250));

  tree->SetSelected(tree->Items()->Item(6));
  states.SaveState(5);
  tree->SetSelected(nullptr);
  ASSERT_TRUE(states.RestoreState(5));
  EXPECT_EQ(tree->Selected(), tree->Items()->Item(6));
  ASSERT_TRUE(states.RestoreState(2));
  EXPECT_EQ(tree->Selected(), tree->Items()->Item(250)) << "the slots are kept apart";
  // Nothing was saved in slot 0, and the false result tells the caller so.
  EXPECT_FALSE(states.RestoreState(0));

  // Fewer nodes now: the saved index lies beyond them.
  tree->Items()->Clear();
  for (int i = 0; i < 10; ++i) tree->Items()->Add(nullptr, IntToStr(i));
  // Still true, because the slot does hold a state; the saved index 250 does not fit 10 nodes and
  // selects nothing.
  EXPECT_TRUE(states.RestoreState(2));
  EXPECT_EQ(tree->Selected(), nullptr);

  states.Clear();
  EXPECT_FALSE(states.RestoreState(5));
}

// Records what the application's help was asked for.
struct THelpCalls : TObject {
  std::vector<std::string> Calls;
  // The event passes numbers, not a keyword, so file and keyword are read from where the view left
  // them before it asked for help.
  bool OnHelp(Word, Integer, bool&) {
    Calls.push_back(Application->HelpFile() + "|" + ppHelpKeyword());
    return true;
  }
  String NewFile, NewKeyword;
  bool Refuse = false;
  // Stands for a designer's own handler. Empty strings leave the file and keyword as the view
  // proposed them, so one handler serves the plain, the redirected and the refused case.
  void Handler(TObject*, String& aFile, String& aKeyword, bool& aCall) {
    if (!NewFile.empty()) aFile = NewFile;
    if (!NewKeyword.empty()) aKeyword = NewKeyword;
    if (Refuse) aCall = false;
  }
};

// Follows one key press from the focused tree through the builder's keyword and the view's OnHelp
// to the application's help event. Each step clears the recorded calls, so a list with one entry
// means exactly one request.
TEST_F(ReportTreeFixture, F1ShowsTheHelpOfTheSelectedComponent) {
  TPrivateSettingsStorage settings("kovar-tree-help");
  THelpCalls help;
  // The application outlives this test and help does not, so the handler found here is put back on
  // the last line.
  const THelpEvent saved = Application->OnHelp;
  Application->OnHelp = THelpEvent(&help, &THelpCalls::OnHelp);
  form->Show();
  TestKit::Focus(tree);

  TestKit::PressKey(VK_F1);
  EXPECT_TRUE(help.Calls.empty()) << "no builder, no help";

  TppReportObjectTreeBuilder builder(tree);
  tree->SetReport(report);
  tree->SelectObject(name);
  TestKit::PressKey(VK_F1);
  EXPECT_EQ(help.Calls, std::vector<std::string>{"DIrazade.hlp|TppLabel_Object;"});

  // The process id keeps runs side by side apart. The folder is not created: the path is compared
  // as text.
  const std::filesystem::path root = std::filesystem::temp_directory_path() / ("kovar-ide-" + std::to_string(::getpid()));
  {
    TRegistry registry;
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(registry.OpenKey("\\Software\\Kovar\\ReportDesigner\\5.0", true));
    registry.WriteString("RootDir", root.string());
  }
  help.Calls.clear();
  tree->OnHelp = TppHelpEvent(&help, &THelpCalls::Handler);
  TestKit::PressKey(VK_F1);
  // With RootDir set, the file name gets that folder and "\Help\" in front; before, it was the
  // bare name. The handler is attached already but changes nothing yet.
  EXPECT_EQ(help.Calls, std::vector<std::string>{root.string() + "\\Help\\DIrazade.hlp|TppLabel_Object;"});

  help.Calls.clear();
  help.NewFile = "other.hlp";
  help.NewKeyword = "Elsewhere";
  TestKit::PressKey(VK_F1);
  EXPECT_EQ(help.Calls, std::vector<std::string>{"other.hlp|Elsewhere"});

  help.Calls.clear();
  // The new file and keyword are still set, so the empty list shows that a refusal wins over them.
  help.Refuse = true;
  TestKit::PressKey(VK_F1);
  EXPECT_TRUE(help.Calls.empty());
  Application->OnHelp = saved;
}

// ---- class pictures ----

class TppTestGadget : public TppLabel {
  KOVAR_CLASS(TppTestGadget, TppLabel)
  using TppLabel::TppLabel;
};

// Compares the pixels, since two classes may have different indexes and still share one picture.
bool SameImage(TCustomImageList* list, Integer a, Integer b) { return list->ImageData(a) == list->ImageData(b); }

// Checks the pictures by name, then the index rules of the image list, and finally how the first
// two pictures look when drawn. The two lists differ in when they were made: early before the
// gadget is registered, images after.
TEST(ClassPicturesTest, PicturesByClassNameWithStandIns) {
  EnsureGuiApplication();
  // The program registers the standard components, as the payroll's start does.
  RegisterReportClasses();
  for (const String& name : ppClassPictureNames()) {
    SCOPED_TRACE(name);
    std::unique_ptr<TBitmap> picture = ppLoadBitmap(name);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Width(), 16);
    EXPECT_EQ(picture->Height(), 16);
  }
  TppClassImageList early(nullptr);
  RegisterReportComponent(TppTestGadget::StaticClass(), "Standard Components", 20, nullptr, "Gadget", 0);
  TppClassImageList images(nullptr);
  // A class registered after a list loaded gets its picture there when first asked, after the
  // others, so that the indexes handed out before stay.
  const Integer earlyCount = early.Count();
  const Integer late = early.ImageIndexOf("tppTestGadget");
  // The registry is shared by the whole program, so the gadget leaves it as soon as early has
  // looked it up. The lists keep their entry, as the later look-ups show.
  UnRegisterReportComponent(TppTestGadget::StaticClass());
  EXPECT_EQ(late, earlyCount);
  EXPECT_EQ(early.Count(), earlyCount + 1);
  // Asked for with a small t, yet kept under the name it was registered with.
  EXPECT_EQ(early.Names()->Strings(late), "TppTestGadget");
  EXPECT_EQ(early.ImageIndexOf("TppTestGadget"), late) << "added once";
  EXPECT_EQ(early.ImageIndexOf("tppLABEL"), images.ImageIndexOf("TppLabel"));
  EXPECT_EQ(images.Count(), images.Names()->Count());
  EXPECT_GT(GetComponentRegList()->Count(), 10) << images.Names()->Text();
  // Band and group have the fixed places 0 and 1, which the drawing at the end uses directly.
  EXPECT_EQ(images.ImageIndexOf("TppBand"), 0);
  EXPECT_EQ(images.ImageIndexOf("TppGroup"), 1);
  const Integer label = images.ImageIndexOf("tppLABEL");
  ASSERT_GT(label, 1);
  EXPECT_EQ(images.Names()->Strings(label), "TppLabel");
  const Integer gadget = images.ImageIndexOf("TppTestGadget");
  ASSERT_GE(gadget, 0);
  // The gadget derives from the label but does not inherit its picture: the look-up goes by the
  // class's own name.
  EXPECT_FALSE(SameImage(&images, gadget, label));
  TCustomImageList reference(nullptr);
  reference.Add(ppLoadBitmap("PPNOBITMAP").get(), ppLoadBitmap("PPNOBITMAPMASK").get());
  EXPECT_EQ(images.ImageData(gadget), reference.ImageData(0)) << "a class without picture gets the stand-in";
  const Integer sub = images.ImageIndexOf("TppSubReport");
  // The two report classes follow the subreport directly and repeat its picture under indexes of
  // their own.
  EXPECT_EQ(images.ImageIndexOf("TppReport"), sub + 1);
  EXPECT_EQ(images.ImageIndexOf("TppChildReport"), sub + 2);
  EXPECT_TRUE(SameImage(&images, sub, sub + 1));
  EXPECT_TRUE(SameImage(&images, sub, sub + 2));
  // Several of these names are not component classes, yet the tree builders ask for pictures by
  // them, "Continue" and "TdaDataView" among them, so they have to be in the list.
  for (const char* own : {"TppCalc", "Global", "Declarations", "Events", "EventHandlers", "Programs", "Continue",
                          "TppDataPipeline", "TdaDataView", "TppField", "ppSelected"})
    EXPECT_GE(images.ImageIndexOf(own), 0) << own;
  EXPECT_EQ(images.ImageIndexOf("Nothing"), -1);

  // Drawn on a coloured node the band's white and the group's olive show the node's colour.
  TBitmap node;
  // Room for two pictures side by side: the band at x 0 and the group at x 16, which is why the
  // group's pixels are read at 16 plus their own column.
  node.SetSize(32, 16);
  node.Canvas()->Brush()->SetColor(clYellow);
  node.Canvas()->FillRect(Rect(0, 0, 32, 16));
  images.Draw(node.Canvas(), 0, 0, 0);
  images.Draw(node.Canvas(), 16, 0, 1);
  EXPECT_EQ(node.Canvas()->Pixel(0, 0), clYellow) << "white around the band";
  EXPECT_EQ(node.Canvas()->Pixel(5, 8), clSilver) << "the band's bar";
  EXPECT_EQ(node.Canvas()->Pixel(16 + 15, 0), clYellow) << "olive around the group";
  EXPECT_EQ(node.Canvas()->Pixel(16 + 2, 2), clNavy) << "the group's bracket";
}

}  // namespace
