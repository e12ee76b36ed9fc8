// The designer window's "Calc" page offscreen, on a real window and a report with variables in
// its detail band: building on first entry, the menus, the RSL settings, creating, loading and
// deleting programs for the explorer's selection, the report tabs, leaving the page, the
// preferences in both storages, import and export of code files and the help.
#include "report/designer/code/CodeManager.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QAbstractScrollArea>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/components/ClassRegistry.h"
#include "platform/components/ComponentStreams.h"
#include "platform/gui/Application.h"
#include "platform/gui/DragDrop.h"
#include "platform/gui/FileDialogs.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Messages.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/StatusBar.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/ControlSearch.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/designer/code/CodeEditor.h"
#include "report/designer/code/CodeExplorer.h"
#include "report/designer/code/CodeManagerMenus.h"
#include "report/designer/tests/ShownDesignerWindow.h"
#include "report/designer/base/DesignerRegistrations.h"
#include "report/designer/window/DesignerWindow.h"
#include "report/designer/tests/EventHandlers.h"
#include "report/engine/Band.h"
#include "report/engine/BandClasses.h"
#include "report/engine/ChildReport.h"
#include "report/engine/Report.h"
#include "report/engine/ReportTemplate.h"
#include "report/engine/SubReport.h"
#include "report/engine/Text.h"
#include "report/engine/Variable.h"
#include "report/foundation/Forms.h"
#include "report/foundation/IniStorage.h"
#include "report/foundation/tests/PrivateSettingsStorage.h"
#include "report/script/CodeModule.h"
#include "report/script/EventHandler.h"
#include "report/script/Program.h"

namespace {

// The complete set of rights, used to bring all views back after a test has narrowed them.
const TppRSLOptions kAllScriptOptions{roViewVariables, roEditVariables, roViewEvents, roEditEvents, roViewGlobals, roEditGlobals};

// A calc dialog registered as one would be before the designer window opens.
class TStandInCalcDialog : public TppCustomCalcDialog {
  // The tests compare this class reference and do not open the dialog, so the class needs no
  // behaviour of its own.
  KOVAR_CLASS(TStandInCalcDialog, TppCustomCalcDialog)
  using TppCustomCalcDialog::TppCustomCalcDialog;
};

// A toolbox as the page meets it through its factory: it only remembers what it was told.
class TFakeToolbox : public TraCodeToolboxSlot {
 public:
  // Remembered so that a test can check which report the page handed over.
  void SetReport(TppCustomReport* aReport) override { report = aReport; }
  void LanguageChanged(Integer) override {}
  void SaveStates(int) override { ++saves; }
  void RestoreStates(int) override {}
  Integer TreeHeight() const override { return treeHeight; }
  // Kept as a plain number: a test sets it before the window closes and reads it back from a new
  // toolbox, which proves the trip through the preferences.
  void SetTreeHeight(Integer aHeight) override { treeHeight = aHeight; }
  bool CreateDragText(TObject*, String&) override { return false; }
  TppCustomReport* report = nullptr;
  Integer treeHeight = 0;
  int saves = 0;
};

// Reads the bytes unchanged, line breaks included. A file that cannot be opened gives an empty
// string, so a search for a key in it fails.
std::string ReadCodePageFile(const std::filesystem::path& aPath) {
  std::ifstream in(aPath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// "caption|tag|shortcut" of each item of a menu.
std::vector<std::string> MenuEntries(TMenuItem* aMenu) {
  std::vector<std::string> out;
  for (int i = 0; i < aMenu->Count(); ++i) {
    TMenuItem* item = aMenu->Items(i);
    // Save becomes "&Save|0|Ctrl+S", and a separator "-|-1". The third part is left out when the
    // item has no shortcut.
    std::string text = item->Caption() + "|" + std::to_string(item->Tag());
    if (item->ShortCut()) text += "|" + ShortCutToText(item->ShortCut());
    out.push_back(text);
  }
  return out;
}

// The messages the designer shows, each answered No.
struct TAnswers {
  // Declared before the scope, whose handler writes into it, so it is constructed first and
  // destroyed last. The handler holds this object's address, so the object must stay where it was
  // created.
  std::vector<String> seen;
  TModalResponderScope scope{[this](TModalRequest& r) {
    if (r.Kind != mkMessage) return;
    seen.push_back(r.Text);
    r.Result = mrNo;
  }};
};

// SetUp makes the report but no window. Each test opens the window itself, because modules,
// subreports, the toolbox factory and the calc dialog have to be in place before the page sees
// them.
class CodeManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApplication();
    RegisterReportClasses();
    // Put up before any window exists, so that preferences are read from and written to a private
    // place.
    storage_ = std::make_unique<TPrivateSettingsStorage>("kovar-code-page");
    // Each test puts in the toolbox it needs; the start-up's comes back after it.
    TraCodeManager::SetToolboxFactory(nullptr);
    // The class registered now, possibly none, is remembered because a test may replace it or have
    // the page withdraw it.
    calcDialog_ = GetReplaceableFormClass(TppCustomCalcDialog::StaticClass());
    owner_.CreateNew();
    report_ = MakeReport(&owner_, "rptMain");
    // CreateDefaultBands ran in MakeReport, so the detail band is there to be found.
    detail_ = report_->FindBand(ppBandKindNo::Detail);
    var1_ = AddVariable(&owner_, detail_, "Var1");
    var2_ = AddVariable(&owner_, detail_, "Var2");
    label_ = new TppLabel(&owner_);
    label_->SetName("lblTitle");
    label_->SetUserName("Title");
    label_->SetBand(detail_);
  }
  // The window goes first, since it still uses the report, the registrations and the storage. The
  // storage goes last, after the pending messages have been handled.
  void TearDown() override {
    window_.reset();
    RegisterCodeToolbox();
    // Puts back exactly what SetUp found: the former class, or no registration if there was none.
    if (calcDialog_) RegisterReplaceableForm(TppCustomCalcDialog::StaticClass(), calcDialog_);
    else UnregisterReplaceableForm(TppCustomCalcDialog::StaticClass());
    TestKit::ProcessMessages();
    storage_.reset();
  }

  // Static and given its owner, because some tests need reports in forms other than the fixture's.
  static TppReport* MakeReport(TComponent* aOwner, const char* aName) {
    auto* report = new TppReport(aOwner);
    report->SetName(aName);
    report->CreateDefaultBands();
    return report;
  }
  // The component is called ppVar1 and the user sees Var1. Reports that share these names can
  // exchange code, as the import test does.
  static TppVariable* AddVariable(TComponent* aOwner, TppBand* aBand, const String& aName) {
    auto* variable = new TppVariable(aOwner);
    variable->SetName("pp" + aName);
    variable->SetUserName(aName);
    variable->SetBand(aBand);
    return variable;
  }
  // The band is set before InitNewComponent; after that call the tests use the subreport's inner
  // report.
  TppSubReport* AddSubReport(const char* aName) {
    auto* sub = new TppSubReport(&owner_);
    sub->SetUserName(aName);
    sub->SetBand(detail_);
    sub->InitNewComponent();
    return sub;
  }

  // The flag is cleared after showing, so later checks see what the test itself changed. A new
  // window is built before the assignment frees the old one, so a test that opens twice resets
  // window_ first.
  TppDesignerWindow* Open(TppReport* aReport) {
    window_ = ShowDesignerWindow(aReport);
    if (aReport) aReport->SetModified(false);
    return window_.get();
  }
  // Finds the page by its type, not by position. Null if the window has none.
  TraCodeManager* Page() const {
    for (int i = 0; i < window_->Pages().Count(); ++i)
      if (auto* page = dynamic_cast<TraCodeManager*>(window_->Pages().Pages(i))) return page;
    return nullptr;
  }
  // Clicks the "Calc" tab's page in, as the page control does.
  TraCodeManager* EnterCalc() {
    // The page is used unchecked, so a window must be open and have this page. The first call
    // builds the page; later ones enter it again.
    TraCodeManager* page = Page();
    window_->ActivatePage(page->TabSheet());
    TestKit::ProcessMessages();
    EXPECT_EQ(window_->pgcDesigner->ActivePage(), page->TabSheet());
    return page;
  }
  // Goes to the Design tab, which makes the page release the menu and, where it applies, an empty
  // module.
  void LeaveCalc() {
    window_->ActivatePage(window_->tshDesign);
    TestKit::ProcessMessages();
  }
  // Meant for use after EnterCalc, since the page has not been built before its first entry.
  TraCodeExplorer* Explorer() const { return Page()->Explorer(); }
  TraCodeEditor* Editor() const { return Page()->Editor(); }

  // Searches the tree of the current view; the same object may have a node in one view and none in
  // another.
  TTreeNode* NodeOf(TObject* aObject) {
    for (TTreeNode* n = Explorer()->Tree()->Items()->GetFirstNode(); n; n = n->GetNext())
      if (n->Data() == aObject) return n;
    return nullptr;
  }
  TTreeNode* NodeNamed(const String& aText) {
    for (TTreeNode* n = Explorer()->Tree()->Items()->GetFirstNode(); n; n = n->GetNext())
      if (n->Text() == aText) return n;
    return nullptr;
  }
  // Searches the list for the current node, so the node must be selected first.
  TListItem* Item(const String& aCaption) {
    TListItems* items = Explorer()->List()->Items();
    for (int i = 0; i < items->Count(); ++i)
      if (items->Item(i)->Caption() == aCaption) return items->Item(i);
    return nullptr;
  }
  // The assertion ends this helper, not the test: a missing node is recorded as a failure and the
  // selection stays as it was.
  void SelectNode(TTreeNode* aNode) {
    ASSERT_NE(aNode, nullptr);
    Explorer()->Tree()->SetSelected(aNode);
    TestKit::ProcessMessages();
  }
  void SelectItem(TListItem* aItem) {
    ASSERT_NE(aItem, nullptr);
    Explorer()->List()->SetSelected(aItem);
    // Focus is set together with the selection, as a mouse click would do, so that neither is left
    // on an earlier item.
    Explorer()->List()->SetItemFocused(aItem);
    TestKit::ProcessMessages();
  }
  // The Variables view on the detail band with a variable's item selected.
  void SelectVariable(const String& aName) {
    // The order matters: the view builds the tree, the node fills the list, and the item can be
    // looked up only then.
    Explorer()->SetView(0);
    SelectNode(NodeOf(detail_));
    SelectItem(Item(aName));
  }
  // The Module view on one of its nodes.
  void SelectModuleNode(const String& aNode) {
    // Leaves the item unselected by this helper; callers that need one pick it afterwards.
    Explorer()->SetView(2);
    SelectNode(NodeNamed(aNode));
  }
  // A left click on a row of the editor's message list: its view under the frame takes the mouse.
  void ClickMessage(Integer aRow) {
    // Messages are handled first so that the row's rectangle is taken from the finished layout.
    TestKit::ProcessMessages();
    auto* area = qobject_cast<QAbstractScrollArea*>(Editor()->MessageList()->Widget());
    ASSERT_NE(area, nullptr);
    const TRect row = Editor()->MessageList()->ItemRect(aRow);
    // Five pixels into the row at half its height: a row from 20 to 36 is hit at 28.
    const QPointF at(row.Left + 5, (row.Top + row.Bottom) / 2.0);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      // The button is reported as held during the press and no longer held on release, as Qt does
      // for a real click.
      QMouseEvent event(type, at, area->viewport()->mapToGlobal(at), Qt::LeftButton,
                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      // sendEvent returns after the event has been handled, so an event on the stack is enough.
      QCoreApplication::sendEvent(area->viewport(), &event);
    }
    TestKit::ProcessMessages();
  }
  // Looked up on each call, because leaving the page can free the module and entering it can make
  // a new one. A pointer kept across LeaveCalc may be stale.
  TraCodeModule* Module() const { return GetCodeModule(report_); }
  // The index is not checked, so a test asserts the number of panels first.
  TStatusPanel* StatusPanel(int aIndex) const {
    return static_cast<TStatusPanel*>(window_->stbStatusBar->Panels()->Items(aIndex));
  }

  std::unique_ptr<TPrivateSettingsStorage> storage_;
  TClass calcDialog_ = nullptr;
  // Owns the report and its components. It is declared before the window, so it is also destroyed
  // after it.
  TForm owner_{nullptr};
  TppReport* report_ = nullptr;
  TppBand* detail_ = nullptr;
  TppVariable* var1_ = nullptr;
  TppVariable* var2_ = nullptr;
  TppLabel* label_ = nullptr;
  // Holds a second report, outliving the window that shows it.
  TForm otherOwner_{nullptr};
  // Declared last and therefore destroyed first, before either form that holds a report.
  std::unique_ptr<TppDesignerWindow> window_;
};

// Everything is checked twice: before the entry, when neither controls nor module exist, and after
// it.
TEST_F(CodeManagerTest, TheCalcTabStandsBeforeDesignAndIsBuiltOnItsFirstEntry) {
  Open(report_);
  std::vector<String> captions;
  // Collected in tab order, so the comparison also proves the position before Design.
  for (Integer i = 0; i < window_->pgcDesigner->PageCount(); ++i) captions.push_back(window_->pgcDesigner->Pages(i)->Caption());
  EXPECT_EQ(captions, (std::vector<String>{"Calc", "Design", "Preview"}));
  TraCodeManager* page = Page();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->PageOrder(), 2);
  EXPECT_FALSE(page->Built());
  EXPECT_EQ(GetCodeModule(report_), nullptr) << "an unbuilt page makes no module";

  EnterCalc();
  ASSERT_TRUE(page->Built());
  TTabSheet* sheet = page->TabSheet();
  EXPECT_EQ(page->ExplorerPanel()->Align(), alTop);
  // Without stored preferences the explorer takes the upper half: a sheet of 600 gives it 300.
  EXPECT_EQ(page->ExplorerPanel()->Height(), sheet->Height() / 2);
  EXPECT_EQ(page->EditorSplitter()->MinSize(), 20);
  EXPECT_FALSE(page->EditorSplitter()->Beveled());
  EXPECT_EQ(page->ReportTabs()->Font()->Name(), "Small Fonts");
  EXPECT_EQ(page->ReportTabs()->Font()->Size(), 7);
  EXPECT_EQ(page->ReportTabs()->Height(), 18);
  EXPECT_FALSE(page->ReportTabs()->Visible()) << "one report: no tab strip";
  EXPECT_EQ(page->ToolboxPanel()->Align(), alRight);
  EXPECT_EQ(page->ToolboxPanel()->Width(), 250);
  EXPECT_TRUE(page->ToolboxPanel()->Visible());
  EXPECT_EQ(page->Editor()->Align(), alClient);
  EXPECT_EQ(page->Editor()->Parent(), page->EditorPanel());
  // The editor and the explorer's list share one popup menu object, so a change to that menu shows
  // in both places.
  EXPECT_EQ(page->Editor()->Edit()->PopupMenu(), page->ProgramMenu());
  EXPECT_EQ(Explorer()->List()->PopupMenu(), page->ProgramMenu());
  // The page made the report a module and shows its code; the layout is not changed by that.
  EXPECT_NE(Module(), nullptr);
  EXPECT_EQ(page->CodeModule(), Module());
  EXPECT_EQ(Explorer()->Report(), report_);
  // Making a module just to have something to show must not make the designer ask about saving.
  EXPECT_FALSE(report_->Modified());
  // The window shows the page's menu and two status panels of 65, the first right-justified.
  EXPECT_EQ(window_->Menu(), page->Menu());
  // An assertion, because the panels are fetched by index right after it.
  ASSERT_EQ(window_->stbStatusBar->Panels()->Count(), 2);
  EXPECT_EQ(StatusPanel(0)->Width(), 65);
  EXPECT_EQ(StatusPanel(1)->Width(), 65);
  EXPECT_EQ(StatusPanel(0)->Alignment(), taRightJustify);
  EXPECT_FALSE(window_->stbStatusBar->SimplePanel());

  LeaveCalc();
  // The menu belongs to the page as long as it is current; the window's own menu must come back on
  // leaving.
  EXPECT_EQ(window_->Menu(), window_->mnuMain);
}

// Tags are what the other tests and the menu handlers go by, so captions may be reloaded freely
// but a tag must not move.
TEST_F(CodeManagerTest, TheMenusHoldTheirCaptionsTagsShortcutsAndGroups) {
  Open(report_);
  TraCodeManagerMenu* menu = EnterCalc()->Menu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->Owner(), window_.get());
  // One row per top menu: the item itself, its caption, tag and group, and its entries in the form
  // MenuEntries gives.
  struct Expected {
    TMenuItem* top;
    const char* caption;
    Integer tag;
    Byte group;
    std::vector<std::string> entries;
  };
  const Expected menus[] = {
      {menu->FileMenu(), "&File", 0, 10,
       {"&Save|0|Ctrl+S", "Save &As...|1", "&Close|2", "-|-1", "Import...|3", "Export...|4"}},
      {menu->EditMenu(), "&Edit", 1, 20,
       {"&Undo|0|Ctrl+Z", "-|-1", "Cu&t|1|Ctrl+X", "&Copy|2|Ctrl+C", "&Paste|3|Ctrl+V", "&Delete|4|Ctrl+D",
        "Se&lect All|5|Ctrl+A"}},
      {menu->ViewMenu(), "&View", 2, 30, {"Variables|0", "Events|1", "Module|2", "-|-1", "Toolbox|3", "Messages|4"}},
      {menu->HelpMenu(), "&Help", 3, 40, {"&Help Topics|0", "-|-1", "&About|1"}},
  };
  // The entries are compared as whole vectors, so an added, missing or moved item fails as well.
  for (const Expected& e : menus) {
    SCOPED_TRACE(e.caption);
    EXPECT_EQ(e.top->Caption(), e.caption);
    EXPECT_EQ(e.top->Tag(), e.tag);
    EXPECT_EQ(e.top->GroupIndex(), e.group);
    EXPECT_EQ(MenuEntries(e.top), e.entries);
  }
  // A language change reloads the captions and keeps the appended "...".
  Page()->LanguageChanged(report_->LanguageIndex());
  // Looked up by tag, since the caption is the very thing that has just been reloaded.
  EXPECT_EQ(TraCodeManagerMenu::ItemByTag(menu->FileMenu(), 3)->Caption(), "Import...");
  EXPECT_EQ(TraCodeManagerMenu::ItemByTag(menu->FileMenu(), 1)->Caption(), "Save &As...");
}

TEST_F(CodeManagerTest, TheEditMenuWorksOnlyWhileTheEditorHasTheFocus) {
  Open(report_);
  TraCodeManagerMenu* menu = EnterCalc()->Menu();
  SelectVariable("Var1");
  // A variable without a handler has no text to edit; this gives the typing below a program to go
  // into.
  Editor()->EnsureProgram();
  TestKit::Focus(Editor()->Edit());
  TestKit::TypeText("Value := 1;");
  // Clicking the top item stands for opening the menu, which is when the items are enabled or
  // disabled.
  menu->EditMenu()->Click();
  auto enabled = [&](Integer aTag) { return TraCodeManagerMenu::ItemByTag(menu->EditMenu(), aTag)->Enabled(); };
  EXPECT_TRUE(enabled(0)) << "something to undo";
  // Undo is checked on its own above, and Paste is left out because it depends on the clipboard;
  // it is compared with CanPaste below.
  for (Integer tag : {1, 2, 4, 5}) EXPECT_TRUE(enabled(tag)) << tag;
  EXPECT_EQ(enabled(3), Editor()->CanPaste());
  // Select All through the menu selects the editor's text.
  TraCodeManagerMenu::ItemByTag(menu->EditMenu(), 5)->Click();
  // Looks for the typed text inside the selection, since the selection may hold more than that one
  // line.
  EXPECT_EQ(Editor()->Edit()->SelText().find("Value := 1;") != String::npos, true);

  TestKit::Focus(Explorer()->List());
  menu->EditMenu()->Click();
  // Covers Paste too: without the focus in the editor even a filled clipboard does not enable it.
  for (Integer tag = 0; tag <= 5; ++tag) EXPECT_FALSE(enabled(tag)) << tag;
  // Clicked anyway (its shortcut), an item does nothing outside the editor.
  const String before = Editor()->Edit()->Text();
  // The text is still selected from Select All, so a Delete that got through would empty it and
  // the comparison would fail.
  TraCodeManagerMenu::ItemByTag(menu->EditMenu(), 4)->Click();
  EXPECT_EQ(Editor()->Edit()->Text(), before);
}

TEST_F(CodeManagerTest, TheRslSettingsDecideTheCalcDialogTheTabAndTheViews) {
  // Registered before the window opens, since the page takes note of the class at that point.
  RegisterReplaceableForm(TppCustomCalcDialog::StaticClass(), TStandInCalcDialog::StaticClass());
  Open(report_);
  TraCodeManager* page = Page();
  EXPECT_EQ(page->CalcDialogClass(), TStandInCalcDialog::StaticClass());

  // Without riDialog the registration is withdrawn. The page keeps the class it found, which is
  // how the next setting can register the same one again.
  window_->SetRSLInterface({riNotebookTab});
  EXPECT_EQ(GetReplaceableFormClass(TppCustomCalcDialog::StaticClass()), nullptr) << "variables offer no calc dialog";
  window_->SetRSLInterface({riDialog, riNotebookTab});
  EXPECT_EQ(GetReplaceableFormClass(TppCustomCalcDialog::StaticClass()), TStandInCalcDialog::StaticClass());
  // The two settings act separately: riDialog keeps the dialog, and the missing riNotebookTab
  // hides the tab.
  window_->SetRSLInterface({riDialog});
  EXPECT_FALSE(page->TabSheet()->TabVisible());
  window_->SetRSLInterface({riDialog, riNotebookTab});
  EXPECT_TRUE(page->TabSheet()->TabVisible());

  // Without the view options the View menu offers Toolbox and Messages only.
  EnterCalc();
  // A single view right remains, so there is no choice of view to offer.
  window_->SetRSLOptions({roViewVariables, roEditVariables});
  TMenuItem* view = page->Menu()->ViewMenu();
  view->Click();
  std::vector<bool> visible;
  for (int i = 0; i < view->Count(); ++i) visible.push_back(view->Items(i)->Visible());
  // In menu order: Variables, Events, Module and the separator are hidden, Toolbox and Messages
  // stay.
  EXPECT_EQ(visible, (std::vector<bool>{false, false, false, false, true, true}));
  EXPECT_EQ(Explorer()->Options(), (TppRSLOptions{roViewVariables, roEditVariables}));
  EXPECT_TRUE(TraCodeManagerMenu::ItemByTag(view, 3)->Checked()) << "the toolbox is shown";
  EXPECT_FALSE(TraCodeManagerMenu::ItemByTag(view, 4)->Checked());
  // The view items toggle the toolbox and the message list.
  TraCodeManagerMenu::ItemByTag(view, 3)->Click();
  // The toolbox was shown and the messages were not, so one click each turns the first off and the
  // second on.
  TraCodeManagerMenu::ItemByTag(view, 4)->Click();
  EXPECT_FALSE(page->ToolboxPanel()->Visible());
  // A splitter left behind would be a bar with nothing to size.
  EXPECT_FALSE(page->ToolboxSplitter()->Visible());
  EXPECT_TRUE(Editor()->MessagesVisible());
  window_->SetRSLOptions(kAllScriptOptions);
  // Opened again, because the checks and the visible items are brought up to date on that click.
  view->Click();
  EXPECT_TRUE(TraCodeManagerMenu::ItemByTag(view, 0)->Checked());
  TraCodeManagerMenu::ItemByTag(view, 2)->Click();
  EXPECT_EQ(Explorer()->View(), 2);
}

TEST_F(CodeManagerTest, CreatingAProgramFollowsTheSelectionAndTheKind) {
  Open(report_);
  TraCodeManager* page = EnterCalc();
  TraCodeModule* module = Module();
  // One row describes the selection before the call, the kind asked for and what must stand in the
  // editor and the list afterwards.
  struct Case {
    const char* name;
    std::function<void()> select;
    Byte kind;
    std::string program;  // the name; empty for a handler, named by the module
    Integer childType;
    bool function;
    std::string itemCaption;  // the current item's caption afterwards
    Byte itemKind;
  };
  // The rows share one module and build on each other: the procedures are numbered 1, 2 and 3 in
  // the order they are made, while the function has a count of its own. Moving a row changes the
  // expected names.
  const Case cases[] = {
      {"function", [&] { SelectModuleNode("Programs"); }, 2, "GlobalFunction1", 21, true,
       "function GlobalFunction1: Variant;", 2},
      {"procedure", [&] { SelectModuleNode("Programs"); }, 1, "GlobalProcedure1", 21, false,
       "procedure GlobalProcedure1;", 1},
      {"second procedure", [&] { SelectModuleNode("Programs"); }, 1, "GlobalProcedure2", 21, false,
       "procedure GlobalProcedure2;", 1},
      {"any other kind", [&] { SelectModuleNode("Programs"); }, 7, "GlobalProcedure3", 21, false,
       "procedure GlobalProcedure3;", 1},
      {"on create", [&] { SelectModuleNode("Events"); SelectItem(Item("OnCreate")); }, 5, "GlobalOnCreate", 19, false,
       "OnCreate", 5},
      {"on destroy", [&] { SelectModuleNode("Events"); SelectItem(Item("OnDestroy")); }, 6, "GlobalOnDestroy", 20,
       false, "OnDestroy", 6},
      {"var section", [&] { SelectModuleNode("Declarations"); SelectItem(Item("Variables")); }, 3, "Variables", 17,
       false, "Variables", 3},
      {"variable's handler", [&] { SelectVariable("Var1"); }, 0, "", -1, false, "Var1", 0},
  };
  int made = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.select();
    // Both flags are cleared after the selection and before the call, so the report's flag checked
    // below can have been set by CreateProgram alone.
    module->SetModified(false);
    report_->SetModified(false);
    // Procedures and handlers are added up, so one number serves both kinds of row.
    const int before = module->GetProcedureCount() + module->GetEventHandlerCount();
    page->CreateProgram(c.kind);
    TraProgram* program = Editor()->Program();
    ASSERT_NE(program, nullptr);
    // A handler gets its name from the module, so the row leaves it empty and the name is not
    // compared.
    if (!c.program.empty()) {
      EXPECT_EQ(program->ProgramName(), c.program);
    }
    // -1 stands for a handler, whose child type is not compared.
    if (c.childType >= 0) {
      EXPECT_EQ(program->ChildType(), c.childType);
    }
    EXPECT_EQ(program->ProgramType() == ttFunction, c.function);
    EXPECT_EQ(program->CodeModule(), module);
    ASSERT_NE(page->CurrentItem(), nullptr);
    EXPECT_EQ(page->CurrentItem()->Caption(), c.itemCaption);
    // The item must now carry the new program in place of what it had, or selecting it again would
    // not load the program.
    EXPECT_EQ(page->CurrentItem()->Data(), program);
    EXPECT_EQ(page->CurrentItem()->ImageIndex(), 1) << "not compiled";
    // Kind 7 comes back as 1 here: an unknown kind makes a procedure, and the item says so.
    EXPECT_EQ(Explorer()->GetSelectedKind(), c.itemKind);
    EXPECT_TRUE(report_->Modified()) << "the module was marked modified";
    // Kinds 0, 1, 2 and 7 add a handler or a procedure. For the section and the two start and end
    // programs the sum is not compared, since they have places of their own in the module.
    if (c.kind <= 2 || c.kind == 7) {
      EXPECT_EQ(module->GetProcedureCount() + module->GetEventHandlerCount(), before + 1);
    }
    ++made;
  }
  // Guards against rows being skipped; the number must be raised when a row is added.
  EXPECT_EQ(made, 8);
  // Asks the module itself, so it is not just the list and the editor that know the new programs.
  EXPECT_NE(module->FindEventHandler(var1_, "OnCalc"), nullptr);
  EXPECT_NE(module->VarSection(), nullptr);
  EXPECT_NE(module->CreateProgram(), nullptr);

  // In the Events view the item's caption names the event.
  Explorer()->SetView(1);
  SelectNode(NodeOf(label_));
  ASSERT_GT(Explorer()->List()->Items()->Count(), 0);
  TListItem* first = Explorer()->List()->Items()->Item(0);
  // Copied before the program is made, because creating it may change the item.
  const String event = first->Caption();
  SelectItem(first);
  page->CreateProgram(0);
  auto* handler = dynamic_cast<TraEventHandler*>(Editor()->Program());
  // Stops before the handler's event and component are read through a null pointer.
  ASSERT_NE(handler, nullptr);
  EXPECT_EQ(handler->EventName(), event);
  EXPECT_EQ(handler->GetComponent(), label_);

  // A read-only selection makes nothing.
  window_->SetRSLOptions({roViewVariables, roViewEvents, roViewGlobals});
  // Var2 has no handler yet, so with the right to edit the call below would make one.
  SelectVariable("Var2");
  const int handlers = module->GetEventHandlerCount();
  page->CreateProgram(0);
  EXPECT_EQ(module->GetEventHandlerCount(), handlers);
  // The editor stays empty and locked, so nothing typed can go astray.
  EXPECT_EQ(Editor()->Program(), nullptr);
  EXPECT_TRUE(Editor()->GetReadOnly());
}

// A handler made in the Events view is shown where it can be typed: the editor and the toolbox
// share the room below the explorer, none of them squeezed to nothing.
TEST_F(CodeManagerTest, ANewHandlerIsShownInAnEditorWithRoomBesideTheToolbox) {
  // SetUp took the factory away; without this the page would have no real toolbox to share the
  // room with.
  RegisterCodeToolbox();
  Open(report_);
  TraCodeManager* page = EnterCalc();
  Explorer()->SetView(1);
  SelectNode(NodeOf(report_));
  SelectItem(Item("BeforePrint"));
  page->CreateProgram(0);
  // The sizes are read after the layout has settled.
  TestKit::ProcessMessages();
  ASSERT_NE(dynamic_cast<TraEventHandler*>(Editor()->Program()), nullptr);
  // Sizes are judged against the sheet, so the test does not depend on the window's size: at 600
  // the editor area must be higher than 200.
  const Integer sheetHeight = page->TabSheet()->ClientHeight();
  EXPECT_LT(page->EditorSplitter()->Height(), 10) << "the splitter is a thin bar";
  EXPECT_GT(page->EditorPanel()->Height(), sheetHeight / 3) << "the editor area has room";
  // The lower edge must lie inside the sheet; a high panel that runs out below would pass the
  // check above.
  EXPECT_LE(page->EditorPanel()->Top() + page->EditorPanel()->Height(), sheetHeight);
  // Strictly more than three line heights, so at least three full lines can be seen.
  EXPECT_GT(Editor()->Edit()->Height(), 3 * Editor()->Edit()->LineHeight()) << "lines to type in";
  EXPECT_GT(Editor()->Width(), 0);
  EXPECT_TRUE(page->ToolboxVisible());
  EXPECT_EQ(page->ToolboxPanel()->Height(), page->EditorPanel()->Height()) << "the toolbox beside the editor";
}

TEST_F(CodeManagerTest, LoadingShowsBodyOrSourceWithTheRightProtectedHeader) {
  // Module and programs exist before the window opens, so the page has to load them instead of
  // making its own.
  TraCodeModule* module = TraCodeModule::CreateForReport(report_);
  auto* constants = new TraConstProgram();
  constants->SetProgramName("Constants");
  // The name is set first because the default source is built from it.
  constants->BuildDefaultSource();
  constants->SetCodeModule(module);
  TraEventHandler* handler = module->CreateEventHandler(var1_, "OnCalc");
  auto* procedure = new TraProgram();
  procedure->SetProgramName("Total");
  // Name and kind both come before the default source, whose first line becomes the list caption
  // "procedure Total;".
  procedure->SetChildType(raProcedureChild);
  procedure->BuildDefaultSource();
  procedure->SetCodeModule(module);
  Open(report_);
  EnterCalc();
  struct Case {
    const char* name;
    std::function<void()> select;
    TraProgram* program;
    bool bodyMode;
    Integer header;
  };
  // In the constants section the protected header is the line "const", 5 characters without its
  // line break.
  const Integer constLine = static_cast<Integer>(constants->SourceLines().at(1).size());
  // The signature line and the one character the text control keeps for its line break.
  String signatureLine = handler->GetSignature();
  while (!signatureLine.empty() && (signatureLine.back() == '\n' || signatureLine.back() == '\r')) signatureLine.pop_back();
  // For "procedure X;" followed by a line break, 12 characters remain after the loop and the
  // header is 13: the source holds two characters for the break, the text control one.
  const Integer signature = static_cast<Integer>(signatureLine.size()) + 1;
  // The same handler appears twice. In the Variables view just its body is shown and nothing is
  // protected; in the Events view the whole source is shown with the signature locked. A global
  // procedure may be changed from its first character.
  const Case cases[] = {
      {"const section", [&] { SelectModuleNode("Declarations"); SelectItem(Item("Constants")); }, constants, true,
       constLine},
      {"variable's handler", [&] { SelectVariable("Var1"); }, handler, true, 0},
      {"handler in the Events view", [&] { Explorer()->SetView(1); SelectNode(NodeOf(var1_)); SelectItem(Item("OnCalc")); },
       handler, false, signature},
      {"global procedure", [&] { SelectModuleNode("Programs"); SelectItem(Item("procedure Total;")); }, procedure, false,
       0},
  };
  EXPECT_EQ(constants->SourceLines().at(1), "const");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.select();
    EXPECT_EQ(Editor()->Program(), c.program);
    EXPECT_EQ(Editor()->BodyMode(), c.bodyMode);
    EXPECT_EQ(Editor()->Edit()->HeaderLength(), c.header);
    EXPECT_FALSE(Editor()->GetReadOnly());
    // The page's idea of the current item must follow the list, since creating and deleting act on
    // it.
    EXPECT_EQ(Page()->CurrentItem(), Explorer()->List()->Selected());
  }
  // An empty signature would give 1 and make the header check say nothing about the signature.
  EXPECT_GT(signature, 1);
}

TEST_F(CodeManagerTest, DeletingKeepsOrRemovesTheItemByViewAndKind) {
  TraCodeModule* module = TraCodeModule::CreateForReport(report_);
  // Two handlers, so that one can be deleted in the Variables view and the other is left for the
  // Module view.
  module->CreateEventHandler(var1_, "OnCalc");
  module->CreateEventHandler(var2_, "OnCalc");
  auto* procedure = new TraProgram();
  procedure->SetProgramName("Total");
  procedure->SetChildType(raProcedureChild);
  procedure->BuildDefaultSource();
  procedure->SetCodeModule(module);
  Open(report_);
  EnterCalc();
  // itemStays tells whether the item stands for something that outlives the program; dataAfter is
  // what it must then carry.
  struct Case {
    const char* name;
    std::function<void()> select;
    String caption;
    bool itemStays;
    TObject* dataAfter;
  };
  // The order counts: once Var1's handler is deleted, the handler of Var2 is the one left at index
  // 0 of the Module view's list.
  const Case cases[] = {
      {"procedure", [&] { SelectModuleNode("Programs"); SelectItem(Item("procedure Total;")); }, "procedure Total;", false,
       nullptr},
      {"handler in the Variables view", [&] { SelectVariable("Var1"); }, "Var1", true, var1_},
      {"handler in the Module view", [&] { SelectModuleNode("Event Handlers"); SelectItem(Explorer()->List()->Items()->Item(0)); },
       "", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.select();
    TListItem* item = Explorer()->List()->Selected();
    ASSERT_NE(item, nullptr);
    // The caption is copied because the item itself may be gone after the deletion.
    const String caption = item->Caption();
    const int items = Explorer()->List()->Items()->Count();
    ASSERT_NE(Editor()->Program(), nullptr);
    // Cleared so that the change reported below comes from the deletion.
    report_->SetModified(false);
    Editor()->DeleteProgram();
    EXPECT_EQ(Editor()->Program(), nullptr);
    EXPECT_TRUE(report_->Modified());
    // In the Variables view the item stands for the variable. It stays, carries the variable again
    // instead of the deleted handler, and gets the picture for no program.
    if (c.itemStays) {
      ASSERT_NE(Item(caption), nullptr);
      EXPECT_EQ(Item(caption)->Data(), c.dataAfter);
      EXPECT_EQ(Item(caption)->ImageIndex(), 0);
      EXPECT_EQ(Explorer()->List()->Items()->Count(), items);
    } else {
      // In the Module view the item stands for the program itself, so it disappears with it.
      EXPECT_EQ(Explorer()->List()->Items()->Count(), items - 1);
      EXPECT_EQ(Item(caption), nullptr);
    }
  }
  // The programs must have left the module too, not just the list.
  EXPECT_EQ(module->GetProcedureCount(), 0);
  EXPECT_EQ(module->GetEventHandlerCount(), 0);
}

TEST_F(CodeManagerTest, TheFirstLineRetitlesAProcedureOnlyInTheModuleView) {
  Open(report_);
  TraCodeManager* page = EnterCalc();
  SelectModuleNode("Programs");
  // The first procedure of this module is named GlobalProcedure1, which the selection below relies
  // on.
  page->CreateProgram(1);
  ASSERT_NE(page->CurrentItem(), nullptr);
  TraEdit* edit = Editor()->Edit();
  edit->SetSelStart(0);
  // Selects exactly the first line, 27 characters, and leaves its line break alone, so the next
  // line replaces the heading and nothing else.
  edit->SetSelLength(static_cast<Integer>(String("procedure GlobalProcedure1;").size()));
  edit->SetSelText("procedure Total2;");
  // The caption follows the typing at once, with no saving or compiling in between.
  EXPECT_EQ(page->CurrentItem()->Caption(), "procedure Total2;");

  // In body mode the caption stays.
  SelectVariable("Var1");
  page->CreateProgram(0);
  // Body mode means the first line in the editor is ordinary code and not the program's heading.
  ASSERT_TRUE(Editor()->BodyMode());
  edit->SetSelStart(0);
  edit->SetSelText("x");
  EXPECT_EQ(page->CurrentItem()->Caption(), "Var1");
}

TEST_F(CodeManagerTest, TheProposedCodeFileNameFollowsTheTemplatesAndTheParent) {
  TppSubReport* sub = AddSubReport("SubReport1");
  Open(report_);
  TraCodeManager* page = EnterCalc();
  // moduleName is the code module's own template name; when it is empty the report's name is used.
  struct Case {
    const char* name;
    TppSaveToType saveTo;
    String reportName;
    String moduleName;
    String expected;
  };
  // The ending is cut after the last folder: in "reports/v1.2/journal.rtm" the dot of v1.2 must
  // not count. A database name has no ending to cut and gets " Code" added instead. A name of the
  // module's own goes before the report's.
  const Case cases[] = {
      {"file template", stFile, "journal.rtm", "", "journal"},
      {"a folder with a dot", stFile, "reports/v1.2/journal.rtm", "", "reports/v1.2/journal"},
      {"database template", stDatabase, "Payroll Journal", "", "Payroll Journal Code"},
      {"the module's own name", stFile, "journal.rtm", "code/journal.ctm", "code/journal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    report_->Template()->SetSaveTo(c.saveTo);
    report_->Template()->SetDescription(c.reportName);
    // Both templates are set in each round, so no name from an earlier row is left over.
    Module()->Template()->SetSaveTo(c.saveTo);
    Module()->Template()->SetDescription(c.moduleName);
    EXPECT_EQ(page->DefaultCodeDocumentName(), c.expected);
  }
  // Without names the report's parent: a subreport's module takes the subreport's user name.
  report_->Template()->SetSaveTo(stFile);
  report_->Template()->SetDescription("");
  Module()->Template()->SetDescription("");
  page->ShowReport(sub->Report());
  // The names below mean something only if the page really went over to the subreport.
  ASSERT_EQ(page->CodeReport(), sub->Report());
  EXPECT_EQ(page->DefaultCodeDocumentName(), "SubReport1 Code");
  page->ShowReport(report_);
  // The main report has no parent to lend a name, so just the suffix is left, with its leading
  // space.
  EXPECT_EQ(page->DefaultCodeDocumentName(), " Code") << "no name anywhere";
}

TEST_F(CodeManagerTest, SaveAndSaveAsWriteWhatWasTypedAndCloseClosesTheWindow) {
  report_->SetSaveAsTemplate(true);
  Open(report_);
  TraCodeManager* page = EnterCalc();
  SelectVariable("Var1");
  Editor()->EnsureProgram();
  TestKit::Focus(Editor()->Edit());
  TestKit::TypeText("Value := 42;");
  // Proves that the text is still in the editor alone, so finding it in the file later shows that
  // saving committed it.
  ASSERT_TRUE(Editor()->Modified());

  // Save As commits the editor first (the typed text was not yet part of the program).
  const std::filesystem::path file = storage_->Root() / "journal.rtm";
  int saveDialogs = 0;
  {
    // Answers the save dialog with the test's path. The braces end the scope, so the plain Save
    // further down has no such answer waiting.
    TModalResponderScope scope([&](TModalRequest& r) {
      if (r.Kind != mkFileSave) return;
      ++saveDialogs;
      r.Result = mrOk;
      r.Value = file.string();
    });
    TraCodeManagerMenu::ItemByTag(page->Menu()->FileMenu(), 1)->Click();
  }
  // Exactly one question, and not a second one for the same save.
  EXPECT_EQ(saveDialogs, 1);
  EXPECT_FALSE(Editor()->Modified());
  // Reads the file into a fresh report in a form of its own, so the answer comes from the stored
  // template and not from the open designer. It is empty unless exactly one handler was read, and
  // it is a copy that outlives the form.
  auto handlerSource = [](const std::filesystem::path& aFile) {
    TForm owner(nullptr);
    owner.CreateNew();
    TppReport* reread = MakeReport(&owner, "rptReread");
    reread->Template()->SetFileName(aFile.string());
    reread->Template()->LoadFromFile();
    TraCodeModule* module = GetCodeModule(reread);
    return module && module->GetEventHandlerCount() == 1 ? module->GetEventHandler(0)->GetSource() : String();
  };
  // A search, because the stored source also holds the signature and the begin and end around the
  // typed text.
  EXPECT_NE(handlerSource(file).find("Value := 42;"), String::npos);

  // Save commits and stores without asking.
  TestKit::Focus(Editor()->Edit());
  // Ctrl+End puts the caret behind the text, so the typing is added and does not replace anything.
  TestKit::PressKey(VK_END, {ssCtrl});
  TestKit::TypeText(" { kept }");
  // The file name is known from Save As, so this writes to the same file.
  TraCodeManagerMenu::ItemByTag(page->Menu()->FileMenu(), 0)->Click();
  EXPECT_NE(handlerSource(file).find("{ kept }"), String::npos);
  EXPECT_FALSE(report_->Modified());

  // A handler that does not compile is stored as typed all the same.
  TestKit::Focus(Editor()->Edit());
  TestKit::PressKey(VK_END, {ssCtrl});
  // The open bracket makes the assignment impossible to compile.
  TestKit::TypeText(" Value := (;");
  TraCodeManagerMenu::ItemByTag(page->Menu()->FileMenu(), 0)->Click();
  ASSERT_NE(Editor()->Program(), nullptr);
  // Shows that the text was really broken; otherwise the next check would repeat the earlier one.
  EXPECT_FALSE(Editor()->Program()->Compiled());
  EXPECT_NE(handlerSource(file).find("Value := (;"), String::npos);

  // Close sends the window its close message: nothing is pending, so it closes.
  TraCodeManagerMenu::ItemByTag(page->Menu()->FileMenu(), 2)->Click();
  TestKit::ProcessMessages();
  // The window object still belongs to window_ and is freed in TearDown; closing just hides it.
  EXPECT_FALSE(window_->Visible());
}

// A click on the message naming another program only goes there: the layout read from its form
// stays unmodified and its designer closes without asking. Text typed before the click is saved
// by it, and that is a change.
TEST_F(CodeManagerTest, FollowingAMessageToAnotherProgramChangesTheLayoutOnlyWhenSomethingWasTyped) {
  TraCodeModule* module = TraCodeModule::CreateForReport(report_);
  // Total compiles. Broken uses the undeclared name Nope, so compiling yields a message that leads
  // from one program to the other.
  const std::pair<const char*, const char*> procedures[] = {
      {"Total", "procedure Total;\r\nbegin\r\nend;"}, {"Broken", "procedure Broken;\r\nbegin\r\n  Nope;\r\nend;"}};
  for (const auto& [name, source] : procedures) {
    auto* procedure = new TraProgram();
    procedure->SetProgramName(name);
    procedure->SetChildType(raProcedureChild);
    procedure->SetSource(source);
    procedure->SetCodeModule(module);
  }
  // The form is kept as text so that each round reads a fresh layout and the second does not
  // inherit changes from the first.
  const String stored = ComponentToText(&owner_);
  for (const bool typed : {false, true}) {
    SCOPED_TRACE(typed ? "typed" : "only looked at");
    // Lives for one round and owns the report shown, so the window has to be reset before the
    // round ends.
    TForm form(nullptr);
    form.CreateNew();
    ComponentFromText(stored, &form);
    auto* read = dynamic_cast<TppReport*>(form.FindComponent("rptMain"));
    ASSERT_NE(read, nullptr);
    ASSERT_NE(GetCodeModule(read), nullptr);
    // Not opened through Open, because that clears the modified flag, and the point here is that
    // showing the report does not set it.
    window_ = ShowDesignerWindow(read);
    EXPECT_FALSE(read->Modified()) << "shown";
    EnterCalc();
    SelectModuleNode("Programs");
    SelectItem(Item("procedure Total;"));
    ASSERT_NE(Editor()->Program(), nullptr);
    EXPECT_EQ(Editor()->Program()->ProgramName(), "Total");
    // Fills the message list that is clicked below, and must not count as a change.
    Editor()->Compile();
    EXPECT_FALSE(read->Modified()) << "compiled";
    if (typed) {
      TestKit::Focus(Editor()->Edit());
      Editor()->Edit()->MoveCaret(0, 2);
      TestKit::TypeText("{ checked } ");
      ASSERT_TRUE(Editor()->Modified());
    }
    const TStrings* messages = Editor()->MessageList()->Items();
    // IndexOf answers -1 when the message is missing, so the test stops before clicking on such a
    // row.
    const int row = messages->IndexOf("Broken could not be compiled");
    ASSERT_GE(row, 0) << messages->Text();
    ClickMessage(row);
    ASSERT_NE(Editor()->Program(), nullptr);
    EXPECT_EQ(Editor()->Program()->ProgramName(), "Broken");
    // The click leaves the program, which saves typed text. Without any typing there is nothing to
    // save and the flag stays clear.
    EXPECT_EQ(read->Modified(), typed);
    TAnswers answers;
    // The answer No drops the changes and still lets the window close, so the result is true in
    // both rounds; the number of questions is what differs.
    EXPECT_TRUE(window_->CloseQuery());
    EXPECT_EQ(answers.seen.size(), typed ? 1u : 0u) << (answers.seen.empty() ? String() : answers.seen.front());
    // Before the local form goes, since the window shows that form's report.
    window_.reset();
    TestKit::ProcessMessages();
  }
}

TEST_F(CodeManagerTest, ReportTabsShowMainAndTheSubreportsOnceThereAreSubreports) {
  Open(report_);
  TraCodeManager* page = EnterCalc();
  EXPECT_FALSE(page->ReportTabs()->Visible());
  // The subreport is added while the page is not current, so the tabs have to be brought up to
  // date on the next entry.
  LeaveCalc();
  TppSubReport* sub = AddSubReport("Totals");
  EnterCalc();
  ASSERT_TRUE(page->ReportTabs()->Visible());
  TStrings* tabs = page->ReportTabs()->Tabs();
  ASSERT_EQ(tabs->Count(), 2);
  EXPECT_EQ(tabs->Strings(0), "Main");
  // Each tab carries its report, and it is this object, not the caption, that ties a tab to the
  // code shown.
  EXPECT_EQ(tabs->Objects(0), report_);
  EXPECT_EQ(tabs->Strings(1), sub->GetCaption());
  EXPECT_EQ(tabs->Objects(1), sub->Report());
  // A tab shows its report's code.
  page->ReportTabs()->SetTabIndex(1);
  EXPECT_EQ(page->CodeReport(), sub->Report());
  EXPECT_EQ(Explorer()->Report(), sub->Report());
  // Page, explorer and module must change together, or edits would go into another report's code.
  EXPECT_EQ(page->CodeModule(), GetCodeModule(sub->Report()));
  page->ReportTabs()->SetTabIndex(0);
  EXPECT_EQ(page->CodeReport(), report_);
}

TEST_F(CodeManagerTest, LeavingFreesAnEmptyMainModuleAndMarksTheLayoutOnlyWhenItCameWithIt) {
  // A module the page made for looking: freed, the layout unchanged.
  Open(report_);
  EnterCalc();
  ASSERT_NE(Module(), nullptr);
  LeaveCalc();
  // Module looks the report's module up again, so null means it is gone from the report.
  EXPECT_EQ(Module(), nullptr);
  EXPECT_FALSE(report_->Modified());
  // The page must also let go of its own pointer, which would otherwise point to a freed module.
  EXPECT_EQ(Page()->CodeModule(), nullptr);

  // One that came with the layout: freed, and the layout changed.
  TraCodeModule::CreateForReport(report_);
  // Making the module may have set the flag; it is cleared so that the leaving is what sets it.
  report_->SetModified(false);
  EnterCalc();
  LeaveCalc();
  EXPECT_EQ(Module(), nullptr);
  // The layout was loaded with a module and now has none, so it differs from what was stored.
  EXPECT_TRUE(report_->Modified());

  // A module with a program stays.
  EnterCalc();
  SelectVariable("Var1");
  // One handler is enough to make the module worth keeping.
  Page()->CreateProgram(0);
  LeaveCalc();
  ASSERT_NE(Module(), nullptr);
  EXPECT_EQ(Module()->GetEventHandlerCount(), 1);

  // Left on a subreport's tab: its empty module stays.
  TppSubReport* sub = AddSubReport("Totals");
  EnterCalc();
  Page()->ReportTabs()->SetTabIndex(1);
  TraCodeModule* subModule = GetCodeModule(sub->Report());
  ASSERT_NE(subModule, nullptr);
  LeaveCalc();
  // The same pointer, not merely some module: the subreport's was neither freed nor made anew.
  EXPECT_EQ(GetCodeModule(sub->Report()), subModule);
}

TEST_F(CodeManagerTest, TheCaretIsShownInTheFirstStatusPanel) {
  Open(report_);
  EnterCalc();
  SelectModuleNode("Programs");
  Page()->CreateProgram(1);
  // Puts the caret at the start of the third line, so the six typed characters fill columns 0 to
  // 5.
  Editor()->Edit()->MoveCaret(0, 2);
  TestKit::TypeText("  abcd");
  Editor()->Edit()->MoveCaret(4, 2);
  EXPECT_EQ(StatusPanel(0)->Text(), "3: 5  ");
}

// The first window changes every setting away from its default and closes; a second window on the
// same storage must come up with the changed values.
TEST_F(CodeManagerTest, PreferencesComeBackInBothStoragesWithTheirExactKeys) {
  for (const bool registry : {false, true}) {
    SCOPED_TRACE(registry ? "registry" : "ini file");
    // Each round has a storage of its own, so the registry round cannot find values written by the
    // ini round.
    TPrivateSettingsStorage storage(registry ? "kovar-code-page-reg" : "kovar-code-page-ini");
    if (registry) {
      // The plug-in class is switched before the window opens, so reading and writing both go
      // through it.
      TppIniStoragePlugIn::SetPlugInClass(TppRegistry::Class());
      TppIniStoragePlugIn::SetStorageName(TppRegistry::DefaultStorageName());
    }
    auto* toolbox = new TFakeToolbox();
    // The variable is captured by reference, so the same factory hands out whichever fake it
    // points to at that time. The page takes ownership, so each fake may be handed out once and a
    // new one must be put in before the next window.
    TraCodeManager::SetToolboxFactory(
        [&](TraCodeManager*, TPanel*) { return std::unique_ptr<TraCodeToolboxSlot>(toolbox); });
    Open(report_);
    TraCodeManager* page = EnterCalc();
    // The defaults are checked first, so a value left over from elsewhere cannot pass for a
    // restored one.
    EXPECT_EQ(Explorer()->View(), 0);
    EXPECT_TRUE(page->ToolboxVisible());
    EXPECT_EQ(page->ToolboxPanel()->Width(), 250);
    EXPECT_EQ(toolbox->report, report_) << "the toolbox shows the page's report";
    // The sizes, the view and the toolbox's state are all set to something other than what a fresh
    // page has.
    page->ExplorerPanel()->SetHeight(140);
    Explorer()->TreePanel()->SetWidth(170);
    page->ToolboxPanel()->SetWidth(210);
    toolbox->treeHeight = 77;
    Explorer()->SetView(2);
    page->SetToolboxVisible(false);
    TestKit::ProcessMessages();
    // The two splitters' positions are taken after the layout has settled; they are compared
    // instead of the panel sizes that were set.
    const Integer editorTop = page->EditorSplitter()->Top();
    const Integer listLeft = Explorer()->Splitter()->Left();
    window_->Close();
    TestKit::ProcessMessages();
    window_.reset();

    // The old fake went with the first window. This one starts with a height of 0, so the 77 found
    // later must come from the storage.
    toolbox = new TFakeToolbox();
    Open(report_);
    page = EnterCalc();
    EXPECT_EQ(page->EditorSplitter()->Top(), editorTop);
    EXPECT_EQ(Explorer()->Splitter()->Left(), listLeft);
    EXPECT_EQ(Explorer()->View(), 2);
    EXPECT_FALSE(page->ToolboxVisible());
    // The width is restored although the panel is hidden, so showing the toolbox again brings back
    // the user's size.
    EXPECT_EQ(page->ToolboxPanel()->Width(), 210);
    EXPECT_EQ(toolbox->treeHeight, 77);
    EXPECT_TRUE(page->CompileOnLoad());
    window_.reset();
    // The factory refers to a variable of this round and must not be left behind when the round
    // ends.
    TraCodeManager::SetToolboxFactory(nullptr);
    // Done in both rounds and after the window is gone, so nothing more is written through the
    // registry class.
    TppIniStoragePlugIn::SetPlugInClass(TppIniFile::Class());
    TppIniStoragePlugIn::SetStorageName(TppIniFile::DefaultStorageName());
    // The registry round writes no ini file to look at.
    if (registry) continue;

    // The file as another reader sees it: the keys with their exact spelling.
    const std::filesystem::path ini = storage.Root() / "kovar" / "DIrazade.ini";
    ASSERT_TRUE(std::filesystem::exists(ini)) << ini;
    // Python's configparser folds keys to lower case unless optionxform is replaced; str keeps
    // them as written. The keys are sorted, so their order in the file does not matter.
    const std::string command =
        "/usr/bin/python3 -c 'import configparser,sys; c=configparser.ConfigParser(); c.optionxform=str; "
        "c.read(sys.argv[1]); print(\",\".join(sorted(c[\"CodeManager\"].keys())))' '" +
        ini.string() + "'";
    std::string keys;
    // If the command cannot be started, keys stays empty and the comparison below fails.
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[512];
      while (fgets(buffer, sizeof buffer, pipe)) keys += buffer;
      pclose(pipe);
    }
    // Capitals sort before small letters, so ToolBoxWindow stands before ToolboxTreeHeight. The
    // line break at the end comes from print.
    EXPECT_EQ(keys, "CompileOnLoad,EditorTop,ExploreView,ListViewLeft,ToolBoxWidth,ToolBoxWindow,ToolboxTreeHeight\n");
  }
}

TEST_F(CodeManagerTest, WithoutAToolboxItsTwoKeysAreNotWritten) {
  Open(report_);
  EnterCalc();
  // Writes the preferences directly, without closing the window first.
  window_->SavePreferences();
  window_.reset();
  const std::string ini = ReadCodePageFile(storage_->Root() / "kovar" / "DIrazade.ini");
  EXPECT_NE(ini.find("CompileOnLoad="), std::string::npos);
  // Whether the toolbox is wanted is stored even when there is none; its width and tree height are
  // the two that are left out.
  EXPECT_NE(ini.find("ToolBoxWindow="), std::string::npos);
  EXPECT_EQ(ini.find("ToolBoxWidth"), std::string::npos);
  EXPECT_EQ(ini.find("ToolboxTreeHeight"), std::string::npos);
}

TEST_F(CodeManagerTest, ExportedCodeImportsIntoAnotherReportAndADamagedFileIsReported) {
  TraCodeModule* module = TraCodeModule::CreateForReport(report_);
  TraEventHandler* handler = module->CreateEventHandler(var1_, "OnCalc");
  handler->SetBodyText("  Value := 42;");
  auto* procedure = new TraProgram();
  procedure->SetProgramName("Total");
  procedure->SetChildType(raProcedureChild);
  procedure->BuildDefaultSource();
  procedure->SetCodeModule(module);
  // Given a name before the window opens, so the export dialog can propose one made from it.
  report_->Template()->SetFileName((storage_->Root() / "journal.rtm").string());
  Open(report_);
  TraCodeManager* page = EnterCalc();

  const std::filesystem::path file = storage_->Root() / "journal.ctm";
  String proposed;
  String defaultExt;
  {
    TModalResponderScope scope([&](TModalRequest& r) {
      if (r.Kind != mkFileSave) return;
      // What the dialog proposes is read before the answer replaces it.
      if (auto* dialog = dynamic_cast<TSaveDialog*>(r.Subject)) {
        proposed = dialog->FileName();
        defaultExt = dialog->DefaultExt();
      }
      r.Result = mrOk;
      r.Value = file.string();
    });
    TraCodeManagerMenu::ItemByTag(page->Menu()->FileMenu(), 4)->Click();
  }
  // The proposal has no ending; the dialog adds ctm through its default extension.
  EXPECT_EQ(proposed, (storage_->Root() / "journal").string());
  EXPECT_EQ(defaultExt, "ctm");
  ASSERT_TRUE(std::filesystem::exists(file));
  // The first window is freed before the second is opened on another report.
  window_.reset();

  // Another report with the same variable takes the code in.
  otherOwner_.CreateNew();
  TppReport* other = MakeReport(&otherOwner_, "rptOther");
  // The handler belongs to a component, so the receiving report needs a variable of the same name
  // for it.
  AddVariable(&otherOwner_, other->FindBand(ppBandKindNo::Detail), "Var1");
  Open(other);
  page = EnterCalc();
  {
    TModalResponderScope scope([&](TModalRequest& r) {
      if (r.Kind != mkFileOpen) return;
      r.Result = mrOk;
      r.Value = file.string();
    });
    // Entering the page may have touched the report; cleared here, the flag must be set by the
    // import.
    other->SetModified(false);
    TraCodeManagerMenu::ItemByTag(page->Menu()->FileMenu(), 3)->Click();
  }
  // Fetched after the import, so the test does not rely on the module from before still being the
  // one in use.
  TraCodeModule* imported = GetCodeModule(other);
  ASSERT_NE(imported, nullptr);
  ASSERT_EQ(imported->GetEventHandlerCount(), 1);
  EXPECT_NE(imported->GetEventHandler(0)->GetSource().find("Value := 42;"), String::npos);
  ASSERT_EQ(imported->GetProcedureCount(), 1);
  EXPECT_EQ(imported->GetProcedure(0)->ProgramName(), "Total");
  EXPECT_TRUE(other->Modified());
  // The import builds the list anew, and the page must not hold on to an item from the old one.
  EXPECT_EQ(page->CurrentItem(), Explorer()->List()->Selected());

  // A damaged file: the template's message, and the page goes on.
  const std::filesystem::path damaged = storage_->Root() / "damaged.ctm";
  // The temporary stream is closed at the end of the statement, so the file is complete before the
  // page reads it. It starts like a stored component but goes on with plain words.
  std::ofstream(damaged, std::ios::binary) << "TPF0 this is no code";
  std::vector<String> messages;
  {
    TModalResponderScope scope([&](TModalRequest& r) {
      // Messages are collected without being answered here; the open dialog is the one request
      // that gets a result.
      if (r.Kind == mkMessage) messages.push_back(r.Text);
      if (r.Kind != mkFileOpen) return;
      r.Result = mrOk;
      r.Value = damaged.string();
    });
    TraCodeManagerMenu::ItemByTag(page->Menu()->FileMenu(), 3)->Click();
  }
  // One message for the damaged file, not one for each step that fails.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_FALSE(messages[0].empty());
  EXPECT_EQ(GetCodeModule(other)->GetEventHandlerCount(), 1) << "the code is as it was";
  Explorer()->SetView(0);
  SelectNode(NodeOf(other->FindBand(ppBandKindNo::Detail)));
  SelectItem(Item("Var1"));
  // The old handler can still be selected and loaded, so the failed import left no half-read
  // module behind.
  EXPECT_EQ(Editor()->Program(), GetCodeModule(other)->GetEventHandler(0));
  window_.reset();
}

TEST_F(CodeManagerTest, HelpTopicsHandTheDesignerHelpFileAndAboutShowsTheRegisteredBox) {
  Open(report_);
  TraCodeManager* page = EnterCalc();
  String file;
  // Starts with a text, so the empty keyword checked below proves that the help event really ran
  // and was given an empty one.
  String keyword = "unchanged";
  TTestHandlers help;
  help.help = [&](TObject*, String& aFile, String& aKeyword, bool& aCall) {
    file = aFile;
    keyword = aKeyword;
    aCall = false;
  };
  window_->OnHelp = TppHelpEvent(&help, &TTestHandlers::Help);
  TraCodeManagerMenu::ItemByTag(page->Menu()->HelpMenu(), 0)->Click();
  EXPECT_EQ(file, "DIrazade.hlp");
  EXPECT_EQ(keyword, "");

  std::vector<bool> shown;
  TModalResponderScope scope([&](TModalRequest& r) {
    if (r.Kind != mkForm) return;
    // Records for each modal form whether it is of the about dialog's class; the comparison with a
    // single true also rules out a second form.
    shown.push_back(r.Subject && r.Subject->InheritsFrom(TppCustomAboutDialog::StaticClass()));
    // Sets the result that ends the modal form, or the test would wait for a user.
    if (auto* form = dynamic_cast<TCustomForm*>(r.Subject)) form->SetModalResult(mrOk);
  });
  TraCodeManagerMenu::ItemByTag(page->Menu()->HelpMenu(), 1)->Click();
  EXPECT_EQ(shown, std::vector<bool>{true});
}

TEST_F(CodeManagerTest, TheStartUpsToolboxStandsInThePageAndTheViewMenuHidesAndShowsIt) {
  // SetUp had cleared the factory; this registers the toolbox the program itself uses.
  RegisterCodeToolbox();
  Open(report_);
  TraCodeManager* page = EnterCalc();
  ASSERT_NE(page->Toolbox(), nullptr);
  TTabSet* tabs = nullptr;
  // Looks at the panel's direct children, so a tab strip nested deeper would not count.
  for (int i = 0; i < page->ToolboxPanel()->ControlCount(); ++i)
    if (auto* found = dynamic_cast<TTabSet*>(page->ToolboxPanel()->Controls(i))) tabs = found;
  ASSERT_NE(tabs, nullptr) << "the toolbox's tab strip is in the page's toolbox panel";
  std::vector<String> captions;
  for (int i = 0; i < tabs->Tabs()->Count(); ++i) captions.push_back(tabs->Tabs()->Strings(i));
  EXPECT_EQ(captions, (std::vector<String>{"Data", "Objects", "Language"}));
  EXPECT_EQ(tabs->TabIndex(), 0) << "a report shown selects the first tab";
  EXPECT_EQ(page->ToolboxPanel()->Width(), 250);
  String text;
  // A source outside the toolbox is refused, so the answer is false and no text is offered.
  EXPECT_FALSE(page->Toolbox()->CreateDragText(Explorer()->List(), text)) << "the code explorer's list drops no text";

  TMenuItem* view = page->Menu()->ViewMenu();
  view->Click();
  TraCodeManagerMenu::ItemByTag(view, 3)->Click();
  EXPECT_FALSE(page->ToolboxPanel()->Visible());
  // The check mark is brought up to date when the menu opens, so it is opened before the mark is
  // read.
  view->Click();
  EXPECT_FALSE(TraCodeManagerMenu::ItemByTag(view, 3)->Checked());
  TraCodeManagerMenu::ItemByTag(view, 3)->Click();
  EXPECT_TRUE(page->ToolboxPanel()->Visible());
}

}  // namespace

namespace {

// The middle of an item's row, in its list's coordinates.
TPoint ItemMiddle(TListItem* aItem) {
  // Eight pixels in from the left edge and at half height, which stays on the row however short
  // the caption is.
  const TRect r = aItem->DisplayRect(drBounds);
  return TPoint{r.Left + 8, (r.Top + r.Bottom) / 2};
}

// A left-button drag with the mouse: pressed on aFrom's point, moved past the threshold and
// onto aTo's point, released there. Answers the control the drag was over before the release.
TObject* MouseDrag(TControl* aFrom, TPoint aStart, TControl* aTo, TPoint aEnd) {
  // Coordinates are relative to the control named in the same call, which is why source and target
  // each bring their own point.
  TestKit::MouseDown(aFrom, aStart.X, aStart.Y);
  // Twelve pixels sideways, still on the source, so the movement counts as a drag before the
  // target is reached.
  TestKit::MouseMove(aFrom, aStart.X + 12, aStart.Y);
  // The target gets two moves, the second on the exact point, so it sees a drag passing over it
  // and not just arriving.
  TestKit::MouseMove(aTo, aEnd.X, aEnd.Y + 1);
  TestKit::MouseMove(aTo, aEnd.X, aEnd.Y);
  TDragObject* dragged = CurrentDragObject();
  // Read before the button is released, because the drag ends with it. Null means that no drag was
  // under way or that nothing accepted it.
  TObject* over = dragged ? dragged->DragTarget() : nullptr;
  TestKit::MouseUp(aTo, aEnd.X, aEnd.Y);
  TestKit::ProcessMessages();
  return over;
}

TEST_F(CodeManagerTest, OnlyADragBegunInTheVariablesListReordersTheCalculations) {
  // Three variables, so that moving the first behind the last also shows how the one between them
  // shifts.
  TppVariable* var3 = AddVariable(&owner_, detail_, "Var3");
  RegisterCodeToolbox();
  Open(report_);
  TraCodeManager* page = EnterCalc();
  ASSERT_NE(page->Toolbox(), nullptr);
  SelectVariable("Var1");
  TppReportListView* variables = Explorer()->List();
  // Reordering must be allowed at all, or an unchanged order after the first drag would prove
  // nothing.
  ASSERT_TRUE(variables->AllowDragReorder());

  // The toolbox on its Language tab, with an entry listed and chosen below a tree short enough
  // to leave the list room.
  page->Toolbox()->SetTreeHeight(120);
  auto* tabs = FindControlIn<TTabSet>(page->ToolboxPanel());
  ASSERT_NE(tabs, nullptr);
  // The third tab, counted from 0, after Data and Objects.
  tabs->SetTabIndex(2);
  TestKit::ProcessMessages();
  auto* tools = FindControlIn<TppReportListView>(page->ToolboxPanel());
  ASSERT_NE(tools, nullptr);
  // Makes sure that the list found is the toolbox's own, since a drag from the explorer's list is
  // the case tried at the end.
  ASSERT_NE(tools, static_cast<TppReportListView*>(variables));
  TTreeView* toolTree = FindControlIn<TTreeView>(page->ToolboxPanel());
  ASSERT_NE(toolTree, nullptr);
  // Goes down the tree until a node fills the list, because some nodes have no entries. If none
  // has any, the assertion after the loop stops the test.
  for (TTreeNode* node = toolTree->Items()->GetFirstNode(); node && tools->Items()->Count() == 0; node = node->GetNext()) {
    toolTree->SetSelected(node);
    TestKit::ProcessMessages();
  }
  ASSERT_GT(tools->Items()->Count(), 0);
  // The list needs enough height for its first row to be visible and hit by the mouse.
  ASSERT_GT(tools->Height(), 40);
  TestKit::Click(tools, ItemMiddle(tools->Items()->Item(0)).X, ItemMiddle(tools->Items()->Item(0)).Y);
  ASSERT_NE(tools->Selected(), nullptr);

  // A toolbox entry dragged onto Var3 while Var1 is selected reaches the list and changes no
  // variable's order.
  ASSERT_EQ(variables->GetSelectedObject(), var1_);
  // The drag must have been over the variables' list. Without this, a drag that missed it would
  // pass as one that changed nothing.
  EXPECT_EQ(MouseDrag(tools, ItemMiddle(tools->Items()->Item(0)), variables, ItemMiddle(Item("Var3"))),
            static_cast<TObject*>(variables));
  // The variables were added to the band in this order, so 0, 1, 2 is the starting order.
  EXPECT_EQ(var1_->CalcOrder(), 0);
  EXPECT_EQ(var2_->CalcOrder(), 1);
  EXPECT_EQ(var3->CalcOrder(), 2);
  EXPECT_FALSE(report_->Modified());

  // Var1 dragged within the list onto Var3 takes its place.
  MouseDrag(variables, ItemMiddle(Item("Var1")), variables, ItemMiddle(Item("Var3")));
  // Var1 moves from 0 to 2, and the two others each move up by one, Var2 from 1 to 0 and Var3 from
  // 2 to 1, so the numbers stay without a gap.
  EXPECT_EQ(var1_->CalcOrder(), 2);
  EXPECT_EQ(var2_->CalcOrder(), 0);
  EXPECT_EQ(var3->CalcOrder(), 1);
}

}  // namespace
