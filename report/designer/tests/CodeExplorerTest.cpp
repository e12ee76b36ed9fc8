// The code explorer on a report of its own (a detail band with two variables and a label, a
// group footer with one variable, a subreport with its own module): node states and pictures
// in the three views, the tree's drawing, the edit rule, the lists, the views and options,
// going to a program and the help keywords.
#include "report/designer/code/CodeExplorer.h"

#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QTreeWidget>
#include <memory>
#include <string>

#include "platform/gui/Colors.h"
#include "platform/gui/Form.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/designer/code/CodeListBuilders.h"
#include "report/designer/toolwindows/TreeBuilders.h"
#include "report/engine/BandClasses.h"
#include "report/engine/ChildReport.h"
#include "report/engine/Group.h"
#include "report/engine/Report.h"
#include "report/engine/SubReport.h"
#include "report/engine/Text.h"
#include "report/engine/Variable.h"
#include "report/foundation/WindowUtils.h"
#include "report/script/CodeModule.h"
#include "report/script/EventHandler.h"

namespace {

// Full rights, so a test that passes this set sees no view hidden and no edit refused because of
// options; the edit rule test narrows it case by case.
const TppRSLOptions kAllOptions{roViewVariables, roEditVariables, roViewEvents, roEditEvents, roViewGlobals, roEditGlobals};

// Joins the captions in list order, so one string comparison checks number, order and spelling at
// once. Two items give "Constants|Variables"; an empty list gives an empty string.
std::string Captions(TListView* aList) {
  std::string out;
  for (int i = 0; i < aList->Items()->Count(); ++i) out += (i ? "|" : "") + aList->Items()->Item(i)->Caption();
  return out;
}

// Every component is created with the form as its owner, so the raw pointers below are borrowed
// and stay valid until the form goes.
class CodeExplorerTest : public ::testing::Test {
 protected:
  CodeExplorerTest() {
    EnsureGuiApplication();
    RegisterReportClasses();
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 620, 420);
    panel = new TPanel(form.get());
    panel->SetParent(form.get());
    panel->SetBounds(0, 0, 600, 400);
    report = new TppReport(form.get());
    report->SetName("ppReport1");
    // The header band gets no variables, which gives the tree one band with nothing to colour.
    header = new TppHeaderBand(form.get());
    header->SetReport(report);
    detail = new TppDetailBand(form.get());
    detail->SetReport(report);
    var1 = AddVariable(detail, "Var1");
    var2 = AddVariable(detail, "Var2");
    label = new TppLabel(form.get());
    label->SetName("ppLabel1");
    label->SetUserName("Label1");
    label->SetBand(detail);
    // The group joins the report before its two bands join the group; the footer then serves as a
    // second band with a variable in it.
    group = new TppGroup(form.get());
    group->SetReport(report);
    auto* groupHeader = new TppGroupHeaderBand(form.get());
    groupHeader->SetGroup(group);
    footer = new TppGroupFooterBand(form.get());
    footer->SetGroup(group);
    var3 = AddVariable(footer, "Var3");
    // The module is made before the explorer, and the helpers below create every handler of the
    // main report in it.
    module = TraCodeModule::CreateForReport(report);
    explorer = std::make_unique<TraCodeExplorer>(panel, false);
    form->Show();
  }
  // The explorer was built on a panel that the form owns, so it must go before the form does.
  ~CodeExplorerTest() override {
    explorer.reset();
    form.reset();
  }

  // The component name gets a "pp" prefix and the user name does not: "Var1" gives ppVar1 and
  // Var1. The lists show the user name, so the tests look items up by it.
  TppVariable* AddVariable(TppBand* aBand, const String& aName) {
    auto* variable = new TppVariable(form.get());
    variable->SetName("pp" + aName);
    variable->SetUserName(aName);
    variable->SetBand(aBand);
    return variable;
  }
  // Kind and source are set before the program is put into its module, so the module never
  // receives a half-described program from here. aFunction marks it as a function as well, since
  // the source text alone is not relied on for that.
  TraProgram* AddProgram(TraCodeModule* aModule, Integer aChildType, const String& aSource, bool aFunction = false) {
    auto* program = new TraProgram();
    program->SetChildType(aChildType);
    program->SetSource(aSource);
    if (aFunction) program->SetIsFunctionType(true);
    program->SetCodeModule(aModule);
    return program;
  }
  // A handler whose body compiles, or one that does not.
  TraEventHandler* Handler(TppCommunicator* aComponent, const String& aEvent, bool aCompiles) {
    // The handler gets its whole source replaced right after creation, so the default body the
    // module may have given it plays no part in the tests.
    TraEventHandler* handler = module->CreateEventHandler(aComponent, aEvent);
    SetBody(handler, aCompiles);
    return handler;
  }
  // The signature comes from the program itself, so the same two bodies fit any event. The failing
  // one assigns nothing to x ("x := ;"), a syntax error. Calling this again on the same program
  // replaces the text, which is how a test repairs a handler.
  void SetBody(TraProgram* aProgram, bool aCompiles) {
    aProgram->SetSource(aProgram->GetSignature() + (aCompiles ? "begin\r\nend;" : "begin\r\n  x := ;\r\nend;"));
  }
  // The module is marked out of date first so that changed sources are compiled again, and the
  // explorer is told last, when the results it is to show exist.
  void Compile() {
    module->SetUpToDate(false);
    module->CompileAll(false);
    explorer->RefreshProgramStates();
  }
  // Pending messages are handled before the test goes on, so it does not look at a tree that still
  // has work queued.
  void ShowReport() {
    explorer->SetReport(report);
    TestKit::ProcessMessages();
  }
  // Walks the nodes in tree order and answers the first whose text matches exactly, or null.
  // Nested nodes such as "Programs" are reached too.
  TTreeNode* Node(const String& aText) {
    TTreeNode* node = nullptr;
    for (TTreeNode* n = explorer->Tree()->Items()->GetFirstNode(); n; n = n->GetNext())
      if (n->Text() == aText) return n;
    return node;
  }
  // Finds a node by the object it carries, which keeps the tests independent of how a band or
  // component is described in the tree.
  TTreeNode* NodeOf(TObject* aObject) {
    for (TTreeNode* n = explorer->Tree()->Items()->GetFirstNode(); n; n = n->GetNext())
      if (n->Data() == aObject) return n;
    return nullptr;
  }
  // A failed assertion leaves this helper but not the calling test, which then continues with the
  // old selection and a recorded failure.
  void Select(TTreeNode* aNode) {
    ASSERT_NE(aNode, nullptr);
    explorer->Tree()->SetSelected(aNode);
  }
  // Looks in the list as it stands now, so the right view and node must be chosen first. Null
  // means no such caption.
  TListItem* Item(const String& aCaption) {
    TListItems* items = explorer->List()->Items();
    for (int i = 0; i < items->Count(); ++i)
      if (items->Item(i)->Caption() == aCaption) return items->Item(i);
    return nullptr;
  }
  // State, own program count and picture of a node.
  std::string Shown(TTreeNode* aNode) {
    // A lost node becomes a readable mismatch instead of a null pointer in the calls below.
    if (!aNode) return "missing";
    TraReportTreeView* tree = explorer->Tree();
    // "1/1/2" reads as state 1, one program of its own, picture 2. In the tests state 0 means no
    // program, 1 something uncompiled and 2 all compiled; pictures 0 and 1 are the filled and
    // hollow green triangle, 2 and 3 the filled and hollow red one, and -1 is none.
    return std::to_string(tree->GetNodeState(aNode)) + "/" + std::to_string(tree->GetNodeProgramCount(aNode)) + "/" +
           std::to_string(tree->GetStateImage(aNode));
  }

  std::unique_ptr<TForm> form;
  TPanel* panel = nullptr;
  TppReport* report = nullptr;
  TppHeaderBand* header = nullptr;
  TppDetailBand* detail = nullptr;
  TppGroup* group = nullptr;
  TppGroupFooterBand* footer = nullptr;
  TppVariable *var1 = nullptr, *var2 = nullptr, *var3 = nullptr;
  TppLabel* label = nullptr;
  TraCodeModule* module = nullptr;
  // Declared last, so even without the explicit reset it would be destroyed before the form.
  std::unique_ptr<TraCodeExplorer> explorer;
};

// One broken handler among three good programs is enough to tell apart a node's own programs,
// which fill the triangle, and those below it, which leave it hollow.
TEST_F(CodeExplorerTest, NodeStatesAndPicturesFollowWhatCompilesInEveryView) {
  TraEventHandler* onCalc = Handler(var1, "OnCalc", false);
  Handler(var3, "OnCalc", true);
  Handler(label, "OnGetText", true);
  TraProgram* procedure = AddProgram(module, raProcedureChild, "procedure P1;\r\nbegin\r\nend;");
  ShowReport();
  Compile();
  // If the broken body compiled after all, the colours checked below would prove nothing, so the
  // test stops here.
  ASSERT_FALSE(onCalc->Compiled());
  ASSERT_TRUE(procedure->Compiled());

  // Variables: bands at the top, each with the handlers of its variables.
  EXPECT_EQ(Shown(NodeOf(detail)), "1/1/2") << "red, filled";
  // The footer's one program is the good handler of Var3: state 2, count 1, picture 0.
  EXPECT_EQ(Shown(NodeOf(footer)), "2/1/0") << "green, filled";
  EXPECT_EQ(Shown(NodeOf(header)), "0/0/-1") << "nothing under it: no picture";
  explorer->TreeView()->SelectObject(detail);
  ASSERT_NE(Item("Var1"), nullptr);
  EXPECT_EQ(Item("Var1")->ImageIndex(), 1) << "not compiled";
  // An item with a handler carries the handler, one without carries the variable itself, as Var2
  // shows two lines on.
  EXPECT_EQ(Item("Var1")->Data(), onCalc);
  EXPECT_EQ(Item("Var2")->ImageIndex(), 0) << "no program";
  EXPECT_EQ(Item("Var2")->Data(), var2);

  // Events: the report above everything gets the hollow red triangle.
  explorer->SetView(1);
  TTreeNode* reportNode = NodeOf(report);
  // The report has no handler of its own, hence the count 0, but Var1's broken one lies below it
  // and decides the colour.
  EXPECT_EQ(Shown(reportNode), "1/0/3");
  EXPECT_EQ(Shown(NodeOf(var1)), "1/1/2");
  EXPECT_EQ(Shown(NodeOf(label)), "2/1/0");
  EXPECT_EQ(Shown(NodeOf(var2)), "0/0/-1");

  // Module: the handlers' node, and the programs' node whose parent shows it hollow.
  explorer->SetView(2);
  // The handlers of Var1, Var3 and Label1 are counted together, and one that fails is enough to
  // make the node red.
  EXPECT_EQ(Shown(Node("Event Handlers")), "1/3/2");
  EXPECT_EQ(Shown(Node("Programs")), "2/1/0");
  // Global stays green although the handlers' node is red, so the state of the handlers does not
  // flow into it; its own count is 0 and the picture is hollow.
  EXPECT_EQ(Shown(Node("Global")), "2/0/1");
  EXPECT_EQ(Shown(Node("Declarations")), "0/0/-1");

  // Fixed and compiled, the red turns green everywhere.
  SetBody(onCalc, true);
  Compile();
  // The count stays at three because the handler was repaired, not replaced. The compile ran with
  // the Module view open, so the checks after it also show that the other views pick up the new
  // state when opened.
  EXPECT_EQ(Shown(Node("Event Handlers")), "2/3/0");
  explorer->SetView(0);
  EXPECT_EQ(Shown(NodeOf(detail)), "2/1/0");
  explorer->TreeView()->SelectObject(detail);
  EXPECT_EQ(Item("Var1")->ImageIndex(), 2);
  explorer->SetView(1);
  EXPECT_EQ(Shown(NodeOf(report)), "2/0/1");
}

TEST_F(CodeExplorerTest, TheTreeDrawsTheTriangleAndTheTextInTheStatesColour) {
  Handler(var1, "OnCalc", false);
  Handler(var3, "OnCalc", true);
  ShowReport();
  Compile();
  // The footer is selected so that the red detail node is drawn unselected; a selected node is
  // drawn in the selection's text colour.
  explorer->TreeView()->SelectObject(footer);
  TestKit::ProcessMessages();
  auto* tree = static_cast<QTreeWidget*>(explorer->Tree()->Widget());
  tree->viewport()->repaint();
  const QImage shot = tree->viewport()->grab().toImage();
  const TRect text = NodeOf(detail)->DisplayRect(true);
  ASSERT_GT(text.Right, text.Left);
  const std::uint32_t window = ColorToRGB(clWindow);
  // ColorToRGB has red in the lowest byte, while Qt pixels have it in the third. The shifts swap
  // red and blue: 0x0000FF becomes 0xFF0000.
  const std::uint32_t windowRgb = ((window & 0xFF) << 16) | (window & 0xFF00) | ((window >> 16) & 0xFF);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 5; ++x) {
      const std::uint32_t expected = raTrianglePixel(2, x, y, windowRgb);
      // 0x808000 marks the pixels outside the triangle. What the tree paints there is its own
      // background, so they are not compared.
      if (expected == 0x808000) continue;
      // The triangle starts 26 pixels left of the text and 4 below its top: with the text at 60 it
      // covers columns 34 to 38. The mask drops the alpha byte of the grabbed image.
      EXPECT_EQ(shot.pixel(text.Left - 26 + x, text.Top + 4 + y) & 0xFFFFFF, expected) << x << "," << y;
    }
  // Text ink is smoothed at its edges: red ink is any pixel far more red than green or blue.
  auto redIn = [](const QImage& aShot, const TRect& aRect) {
    int count = 0;
    // Columns are cut off at the image's width, since a long text may run past the visible part of
    // the tree.
    for (int y = aRect.Top; y < aRect.Bottom; ++y)
      for (int x = aRect.Left; x < aRect.Right && x < aShot.width(); ++x) {
        const QRgb p = aShot.pixel(x, y);
        // The condition adds 0 or 1. A pixel of 200, 60, 60 counts, while 150, 0, 0 is too dark
        // and 255, 120, 120 too pale.
        count += qRed(p) > 160 && qGreen(p) < 100 && qBlue(p) < 100;
      }
    return count;
  };
  EXPECT_GT(redIn(shot, text), 3) << "the band's text in red";
  // Selected, the red node keeps the selection's text colour.
  explorer->TreeView()->SelectObject(detail);
  TestKit::ProcessMessages();
  tree->viewport()->repaint();
  const QImage selected = tree->viewport()->grab().toImage();
  // The same rectangle is used again because selecting a node does not move it.
  EXPECT_EQ(redIn(selected, text), 0);
  EXPECT_EQ(explorer->Tree()->Indent(), 25);
  // Checked on the Qt widget as well, because the triangle's place left of the text depends on the
  // real indentation.
  EXPECT_EQ(tree->indentation(), 25);
}

TEST_F(CodeExplorerTest, TheEditRuleOverViewsKindsProgramsAndOptions) {
  Handler(var1, "OnCalc", true);
  Handler(label, "OnGetText", true);
  AddProgram(module, raProcedureChild, "procedure P1;\r\nbegin\r\nend;");
  // The subreport's own module, with the main report's procedure listed read-only in it.
  auto* subReport = new TppSubReport(form.get());
  subReport->SetName("ppSubReport1");
  subReport->SetUserName("SubReport1");
  subReport->SetBand(detail);
  // The subreport's inner report must exist before a module can be made for it in the next line.
  subReport->CreateReport(report);
  TraCodeModule* child = TraCodeModule::CreateForReport(subReport->Report());
  AddProgram(child, raProcedureChild, "procedure Q1;\r\nbegin\r\nend;");
  Compile();

  // Each set holds a single edit right, so a case shows which right alone opens or closes an item.
  const TppRSLOptions none{}, variables{roEditVariables}, events{roEditEvents}, globals{roEditGlobals};
  struct TCase {
    Byte view;
    const char* node;  // "" for the node of the object below
    TObject* object;
    const char* item;  // "" for no item selected
    // Edit rights under test; the view rights the case needs are added when it runs.
    TppRSLOptions options;
    bool readOnly;
  } cases[] = {
      {0, "", detail, "Var1", variables, false},
      {0, "", detail, "Var1", events, true},
      {0, "", detail, "Var2", variables, false},
      {1, "", label, "OnGetText", events, false},
      {1, "", label, "OnGetText", variables, true},
      {1, "", label, "OnPrint", events, false},
      {1, "", label, "OnPrint", none, true},
      {1, "", var1, "OnCalc", variables, false},  // an OnCalc handler without roEditEvents
      {1, "", var1, "OnCalc", none, true},
      {1, "", var1, "OnCalc", events, false},
      {2, "Programs", nullptr, "procedure P1;", globals, false},
      {2, "Programs", nullptr, "procedure P1;", events, true},
      {2, "Declarations", nullptr, "Constants", globals, false},  // an empty slot of the module
      {2, "Declarations", nullptr, "Constants", none, true},
      {2, "Event Handlers", nullptr, "procedure Label1OnGetText(var Text: String);", events, false},
      {2, "Event Handlers", nullptr, "procedure Label1OnGetText(var Text: String);", globals, true},
      {2, "Global", nullptr, "", kAllOptions, true},  // nothing selected
  };
  ShowReport();
  // Node and item are chosen with full rights and the rights are narrowed afterwards, so that the
  // rule is tried on a selection that already stands.
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.view) + " " + c.node + " " + c.item);
    explorer->SetOptions(kAllOptions);
    explorer->SetView(c.view);
    // A non-empty text looks the node up by its caption, an empty one by the object.
    Select(*c.node ? Node(c.node) : NodeOf(c.object));
    if (*c.item) {
      TListItem* item = Item(c.item);
      ASSERT_NE(item, nullptr) << Captions(explorer->List());
      explorer->List()->SetSelected(item);
    } else {
      explorer->List()->ClearSelection();
    }
    // The view rights for Events and Module are added back because the explorer falls back to
    // Variables when the current view is no longer allowed, and the selection would be lost.
    explorer->SetOptions(c.options + TppRSLOptions{roViewEvents, roViewGlobals});
    EXPECT_EQ(explorer->IsReadOnly(), c.readOnly);
  }

  // In the subreport: the main report's procedure prefixed and read-only, its own editable.
  explorer->SetOptions(kAllOptions);
  explorer->SetReport(subReport->Report());
  explorer->SetView(2);
  Select(Node("Programs"));
  // Both programs appear together: the prefix tells the borrowed one from the subreport's own.
  EXPECT_EQ(Captions(explorer->List()), "Main: procedure P1;|procedure Q1;");
  explorer->List()->SetSelected(Item("Main: procedure P1;"));
  EXPECT_TRUE(explorer->IsReadOnly());
  explorer->List()->SetSelected(Item("procedure Q1;"));
  EXPECT_FALSE(explorer->IsReadOnly());
  // A program node without a procedure stands for a new one: kind 1.
  delete child->GetProcedure(0);
  // Going to another node and back makes the list be built anew without the deleted procedure.
  Select(Node("Declarations"));
  Select(Node("Programs"));
  explorer->List()->ClearSelection();
  EXPECT_EQ(explorer->GetSelectedKind(), rakProcedure);
}

TEST_F(CodeExplorerTest, ListsCarryKindsHandlersAndSortedCaptions) {
  TraEventHandler* getText = Handler(label, "OnGetText", true);
  // Any handler of a variable lands on its item, the later one replacing the earlier.
  Handler(var2, "OnCalc", true);
  TraEventHandler* later = Handler(var2, "OnReset", true);
  AddProgram(module, raProcedureChild, "procedure Zeta;\r\nbegin\r\nend;");
  // Added after Zeta although it sorts before it, so the order checked later cannot come from the
  // order of creation.
  AddProgram(module, raProcedureChild, "function Alpha: Integer;\r\nbegin\r\n  Result := 1;\r\nend;", true);
  Compile();
  ShowReport();

  explorer->TreeView()->SelectObject(detail);
  EXPECT_EQ(Item("Var2")->Data(), later);
  EXPECT_EQ(explorer->GetSelectedProgram(), later) << "the first item with a program";
  EXPECT_EQ(explorer->GetTargetComponent(), var2);
  // Var1 has no handler, so its item carries the variable and can be found by it. The kind must
  // then move up with Var2 to index 0.
  explorer->List()->RemoveObject(var1);
  EXPECT_EQ(Captions(explorer->List()), "Var2");
  EXPECT_EQ(explorer->List()->GetItemKind(0), rakEventHandler);

  explorer->SetView(1);
  Select(NodeOf(label));
  TraReportListView* list = explorer->List();
  ASSERT_GT(list->Items()->Count(), 2);
  // Strictly smaller also rules out the same event listed twice.
  for (int i = 1; i < list->Items()->Count(); ++i)
    EXPECT_LT(list->Items()->Item(i - 1)->Caption(), list->Items()->Item(i)->Caption());
  for (int i = 0; i < list->Items()->Count(); ++i) EXPECT_EQ(list->GetItemKind(i), rakEventHandler);
  EXPECT_EQ(Item("OnGetText")->Data(), getText);
  EXPECT_EQ(Item("OnPrint")->Data(), label);
  EXPECT_EQ(explorer->GetTargetComponent(), label);
  EXPECT_EQ(explorer->ListCaption()->Caption(), "Events for Label1");

  explorer->SetView(2);
  Select(Node("Programs"));
  EXPECT_EQ(Captions(list), "function Alpha: Integer;|procedure Zeta;");
  EXPECT_EQ(list->GetItemKind(0), rakFunction);
  EXPECT_EQ(list->GetItemKind(1), rakProcedure);
  // The function's item goes, and the procedure moves from index 1 to 0. A kind kept by position
  // would now answer rakFunction.
  list->Delete(list->Items()->Item(0));
  EXPECT_EQ(list->GetItemKind(0), rakProcedure) << "the kind goes with its item";
  Select(Node("Declarations"));
  EXPECT_EQ(Captions(list), "Constants|Variables");
  EXPECT_EQ(list->GetItemKind(0), rakConstSection);
  EXPECT_EQ(list->GetItemKind(1), rakVarSection);
  // An empty section slot has neither a program nor a component behind it, which is why there is
  // no target component either.
  EXPECT_EQ(list->Items()->Item(0)->Data(), nullptr);
  EXPECT_EQ(explorer->GetTargetComponent(), nullptr);

  // A subreport lists the main report's sections only where they exist.
  auto* subReport = new TppSubReport(form.get());
  subReport->SetName("ppSubReport1");
  subReport->SetUserName("SubReport1");
  subReport->SetBand(detail);
  subReport->CreateReport(report);
  TraCodeModule::CreateForReport(subReport->Report());
  // The main report gets a variables section but no constants, so a single "Main:" entry may
  // appear in the subreport's list.
  AddProgram(module, raVarSectionChild, "procedure Globals;\r\nvar\r\n  Count: Integer;\r\nbegin\r\nend;");
  explorer->SetReport(subReport->Report());
  Select(Node("Declarations"));
  EXPECT_EQ(Captions(list), "Constants|Main: Variables|Variables");
  Select(Node("Events"));
  EXPECT_EQ(Captions(list), "OnCreate|OnDestroy");
}

TEST_F(CodeExplorerTest, ViewsFollowTheOptionsAndKeepTheirStates) {
  Handler(var3, "OnCalc", true);
  ShowReport();
  EXPECT_EQ(explorer->TreeCaption()->Caption(), "Report Bands");
  explorer->SetView(1);
  EXPECT_EQ(explorer->TreeCaption()->Caption(), "Report Objects");
  EXPECT_TRUE(explorer->EventsItem()->Checked());
  EXPECT_FALSE(explorer->VariablesItem()->Checked());

  // Events loses its right while it is the current view, so the explorer has to leave it.
  explorer->SetOptions(TppRSLOptions{roViewVariables, roViewGlobals});
  EXPECT_FALSE(explorer->EventsItem()->Visible());
  EXPECT_TRUE(explorer->ModuleItem()->Visible());
  EXPECT_TRUE(explorer->VariablesItem()->Visible());
  EXPECT_EQ(explorer->View(), 0) << "Events was current";
  EXPECT_TRUE(explorer->VariablesItem()->Checked());
  // With one view left there is nothing to switch between, so even the allowed view's item
  // disappears.
  explorer->SetOptions(TppRSLOptions{roViewVariables});
  EXPECT_FALSE(explorer->VariablesItem()->Visible());
  explorer->SetView(2);
  EXPECT_EQ(explorer->View(), 0) << "only Variables is allowed";

  // Each view comes back with its opened nodes and its selected list caption.
  explorer->SetOptions(kAllOptions);
  explorer->SetView(0);
  explorer->TreeView()->SelectObject(footer);
  EXPECT_EQ(explorer->ListCaption()->Caption(), "Variables for " + footer->GetDescription());
  explorer->SetView(2);
  // Leaves the Module view with a selection of its own, so that both views have something to bring
  // back.
  Select(Node("Event Handlers"));
  explorer->ModuleItem()->Click();  // the current view: nothing happens
  explorer->VariablesItem()->Click();
  EXPECT_EQ(explorer->View(), 0);
  ASSERT_NE(explorer->Tree()->Selected(), nullptr);
  EXPECT_EQ(explorer->Tree()->Selected()->Data(), footer);
  EXPECT_EQ(explorer->List()->Selected()->Caption(), "Var3");
  explorer->ModuleItem()->Click();
  EXPECT_EQ(explorer->Tree()->Selected()->Text(), "Event Handlers");
  EXPECT_TRUE(explorer->Tree()->ReadOnly()) << "no renaming in the Module view";
  EXPECT_EQ(explorer->ListCaption()->Caption(), "");
  EXPECT_TRUE(explorer->ModuleItem()->Checked());
}

TEST_F(CodeExplorerTest, GoingToAProgramShowsItInTheModuleView) {
  // The constant has no value and cannot compile; going to a program must work for a broken one
  // too.
  TraProgram* consts = AddProgram(module, raConstSectionChild, "procedure GlobalConsts;\r\nconst\r\n  Limit = ;\r\nbegin\r\nend;");
  TraProgram* procedure = AddProgram(module, raProcedureChild, "procedure P1;\r\nbegin\r\nend;");
  TraProgram* create = AddProgram(module, raCreateProgramChild, "procedure Start;\r\nbegin\r\nend;");
  Compile();
  ASSERT_FALSE(consts->Compiled());
  ShowReport();
  const struct {
    TraProgram* program;
    const char* node;
    const char* item;
  } cases[] = {{consts, "Declarations", "Constants"}, {procedure, "Programs", "procedure P1;"}, {create, "Events", "OnCreate"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.node);
    // Each round starts in the Variables view, so the switch to Module has to come from
    // GoToProgram.
    explorer->SetView(0);
    explorer->GoToProgram(c.program);
    EXPECT_EQ(explorer->View(), 2);
    ASSERT_NE(explorer->Tree()->Selected(), nullptr);
    EXPECT_EQ(explorer->Tree()->Selected()->Text(), c.node);
    ASSERT_NE(explorer->List()->Selected(), nullptr);
    EXPECT_EQ(explorer->List()->Selected()->Caption(), c.item);
    EXPECT_EQ(explorer->GetSelectedProgram(), c.program);
  }
  EXPECT_EQ(Item("OnCreate")->ImageIndex(), 2);
  // The last round left the Events node open, and the new item is added to that list. It becomes
  // the selection and, with nothing compiled for it, gets picture 1.
  explorer->AddProgramItem("OnNew", rakProcedure);
  EXPECT_EQ(explorer->List()->Selected()->Caption(), "OnNew");
  EXPECT_EQ(explorer->GetSelectedKind(), rakProcedure);
  EXPECT_EQ(explorer->List()->Selected()->ImageIndex(), 1);
}

TEST_F(CodeExplorerTest, HelpKeywordsAndFiles) {
  Handler(var1, "OnCalc", true);
  AddProgram(module, raProcedureChild, "procedure P1;\r\nbegin\r\nend;");
  Compile();
  ShowReport();
  // Both answers in one string, so a right keyword with the wrong help file still fails.
  auto listHelp = [this] {
    String keyword, file;
    explorer->ListBuilder()->GetHelpKeyword(keyword);
    explorer->ListBuilder()->GetHelpFile(file);
    return std::string(keyword) + " " + file;
  };
  explorer->TreeView()->SelectObject(detail);
  // Choosing the band selects the first item with a program, Var1, so the keyword is made of the
  // variable's class and the event.
  EXPECT_EQ(listHelp(), "TppVariable_OnCalc DIrazade.hlp");
  explorer->List()->ClearSelection();
  EXPECT_EQ(listHelp(), "RSL_Explorer RSL.hlp");
  explorer->SetView(1);
  Select(NodeOf(label));
  explorer->List()->SetSelected(Item("OnGetText"));
  EXPECT_EQ(listHelp(), "TppLabel_OnGetText DIrazade.hlp");
  explorer->SetView(2);
  Select(Node("Programs"));
  EXPECT_EQ(listHelp(), "GlobalPrograms_RSL_CodeModule RSL.hlp");
  Select(Node("Declarations"));
  String keyword, file;
  explorer->TreeBuilder()->GetHelpKeyword(keyword);
  explorer->TreeBuilder()->GetHelpFile(file);
  EXPECT_EQ(keyword, "GlobalDeclarations_RSL_CodeModule");
  EXPECT_EQ(file, "RSL.hlp");
}

// Needs the application but no report, so it stands outside the fixture.
TEST(CodeExplorerPicturesTest, TheStatePicturesAreRegisteredByName) {
  EnsureGuiApplication();
  for (const char* name : {"ppEventEmpty", "ppEventNotCompiled", "ppEventCompiled"}) {
    SCOPED_TRACE(name);
    std::unique_ptr<TBitmap> picture = ppLoadBitmap(name);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Width(), 16);
    EXPECT_EQ(picture->Height(), 16);
  }
  // The triangles, worked out by hand: the filled red one and the hollow green one.
  const char* filled[] = {"R....", "RR...", "RRR..", "RRRR.", "RRRRR", "RRRR.", "RRR..", "RR...", "R...."};
  // W is the window colour passed in, here white. In row 2, "GWG..", column 0 is green, column 1
  // shows the window and columns 3 and 4 lie outside.
  const char* hollow[] = {"G....", "GG...", "GWG..", "GWWG.", "GWWWG", "GWWG.", "GWG..", "GG...", "G...."};
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 5; ++x) {
      // Anything but R, G and W maps to 0x808000, the value raTrianglePixel answers outside the
      // triangle.
      auto colour = [](char c) -> std::uint32_t { return c == 'R' ? 0xFF0000 : c == 'G' ? 0x008000 : c == 'W' ? 0xFFFFFF : 0x808000; };
      EXPECT_EQ(raTrianglePixel(2, x, y, 0xFFFFFF), colour(filled[y][x])) << x << "," << y;
      EXPECT_EQ(raTrianglePixel(1, x, y, 0xFFFFFF), colour(hollow[y][x])) << x << "," << y;
    }
}

}  // namespace
