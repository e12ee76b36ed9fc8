// The "Calc" page under the real pointer and keyboard: on a layout file of the test's own, a
// handler written for a variable is saved with Ctrl+S, prints in the preview and is there when
// the layout is opened again; a handler made for the report's BeforePrint in the Events view is
// typed in an editor shown beside the toolbox and runs when the preview prints; an entry of the
// code toolbox dragged over the Variables list leaves the calculation order alone, where a
// variable dragged within the list moves.
#include <gtest/gtest.h>

#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "platform/gui/DragDrop.h"
#include "platform/gui/Form.h"
#include "platform/gui/ListView.h"
#include "platform/gui/Messages.h"
#include "platform/gui/Panel.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/TreeView.h"
#include "platform/gui/realinput/RealInput.h"
#include "platform/gui/tests/ControlSearch.h"
#include "report/designer/code/CodeEditor.h"
#include "report/designer/code/CodeExplorer.h"
#include "report/designer/code/CodeManager.h"
#include "report/designer/code/CodeManagerMenus.h"
#include "report/designer/window/DesignerWindow.h"
#include "report/designer/toolwindows/ReportListView.h"
#include "report/designer/xtests/MenuClicks.h"
#include "report/engine/Band.h"
#include "report/engine/BandClasses.h"
#include "report/engine/Report.h"
#include "report/engine/ReportTemplate.h"
#include "report/engine/Text.h"
#include "report/engine/Variable.h"
#include "report/foundation/DrawCommands.h"
#include "report/foundation/Page.h"
#include "report/foundation/tests/PrivateSettingsStorage.h"
#include "report/preview/Viewer.h"
#include "report/script/CodeModule.h"
#include "report/script/EventHandler.h"

namespace {

using namespace RealInput;

// Drives the Calc page over a report stored in a file, with three tests that share one path: SetUp
// writes the layout, OpenDesigner reads it into a fresh form and window, and a click on the page's
// tab is awaited until the page is built. From there handlers are made through the program menu,
// typed in the editor and judged by what the preview draws, or variables are dragged and judged by
// CalcOrder. Each OpenDesigner call destroys the previous report and window, so pointers taken
// before it must be fetched again.
QMenu* ShownCodePageMenu() {
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  return menu && menu->isVisible() ? menu : nullptr;
}

// The centre of the shown menu's item with the text.
TSequence::PointSource CodePageMenuEntry(const char* aText) {
  // Evaluated when the click is made, since the menu opens only after the sequence is built; with
  // no menu or no such text it gives (-1, -1).
  return [aText] {
    QMenu* menu = ShownCodePageMenu();
    if (!menu) return QPoint(-1, -1);
    for (QAction* action : menu->actions())
      if (action->text() == aText) return menu->mapToGlobal(menu->actionGeometry(action).center());
    return QPoint(-1, -1);
  };
}

class CodeManagerRealTest : public RealInputTest {
 protected:
  void SetUp() override {
    RealInputTest::SetUp();
    if (IsSkipped()) return;
    RegisterReportClasses();
    layout_ = settings_.Root() / "journal.rtm";
    // The layout file: a report with one variable in its detail band and no code.
    TForm owner(nullptr);
    // This owner is local: the report built here is destroyed when SetUp returns, and the tests
    // see just what the file carried over.
    owner.CreateNew();
    auto* report = new TppReport(&owner);
    report->SetName("rptJournal");
    report->CreateDefaultBands();
    auto* variable = new TppVariable(&owner);
    variable->SetName("ppVariable1");
    variable->SetUserName("Variable1");
    variable->SetBand(report->FindBand(ppBandKindNo::Detail));
    auto* label = new TppLabel(&owner);
    label->SetName("ppLabel1");
    label->SetUserName("Label1");
    // The second test replaces this caption from BeforePrint, so the new text in the preview shows
    // that the handler ran.
    label->SetCaption("Not printed by the handler");
    label->SetBand(report->FindBand(ppBandKindNo::Detail));
    label->SetSpLeft(200);
    report->SetSaveAsTemplate(true);
    report->Template()->SetFileName(layout_.string());
    report->Template()->SaveToFile();
  }
  void TearDown() override {
    window_.reset();
    owner_.reset();
    RealInputTest::TearDown();
  }

  // Opens the designer on the layout read from the file.
  void OpenDesigner() {
    // The old window goes first, as it still refers to the report that dies with the old owner on
    // the next line.
    window_.reset();
    owner_ = std::make_unique<TForm>(nullptr);
    owner_->CreateNew();
    report_ = new TppReport(owner_.get());
    report_->SetName("rptJournal");
    report_->Template()->SetFileName(layout_.string());
    report_->Template()->LoadFromFile();
    window_.reset(NewForm<TppDesignerWindow>(nullptr));
    window_->SetReport(report_);
    window_->SetBounds(30, 30, 760, 560);
  }
  // Finds the page by its type among the window's pages, so its position does not matter; null
  // when the window has none.
  TraCodeManager* Page() const {
    for (int i = 0; i < window_->Pages().Count(); ++i)
      if (auto* page = dynamic_cast<TraCodeManager*>(window_->Pages().Pages(i))) return page;
    return nullptr;
  }
  QPoint TabPoint(TTabSheet* aSheet) {
    TPageControl* pages = window_->pgcDesigner;
    const TRect r = pages->TabRect(aSheet->PageIndex());
    return ScreenPointOf(pages, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  }
  QPoint ItemPoint(const char* aCaption) { return ItemPointIn(Page()->Explorer()->List(), aCaption); }
  // Takes the first row with the caption and aims 8 pixels inside its left edge; a caption not
  // listed gives (-1, -1), which the waits read as not there yet by testing x() >= 0.
  static QPoint ItemPointIn(TListView* list, const String& aCaption) {
    for (int i = 0; i < list->Items()->Count(); ++i)
      if (list->Items()->Item(i)->Caption() == aCaption) {
        const TRect r = list->Items()->Item(i)->DisplayRect(drBounds);
        return ScreenPointOf(list, r.Left + 8, (r.Top + r.Bottom) / 2);
      }
    return QPoint(-1, -1);
  }
  // Looked up by name on each call, so it finds the variable of the layout opened last.
  TppVariable* Variable() const { return dynamic_cast<TppVariable*>(owner_->FindComponent("ppVariable1")); }
  // Whether the preview's page shows the text.
  bool PreviewShows(const String& aText) const {
    // No viewer or no page yet counts as not shown, so this can be polled while the preview is
    // being made.
    TppPage* page = window_->Viewer() ? window_->Viewer()->GetCurrentPage() : nullptr;
    if (!page) return false;
    // The whole text must match: "42" is not found in a drawn "142".
    for (int i = 0; i < page->DrawCommandCount(); ++i)
      if (auto* text = dynamic_cast<TppDrawText*>(page->GetDrawCommand(i)); text && text->Text() == aText) return true;
    return false;
  }

  TPrivateSettingsStorage settings_{"kovar-code-page-real"};
  std::filesystem::path layout_;
  std::unique_ptr<TForm> owner_;
  TppReport* report_ = nullptr;
  std::unique_ptr<TppDesignerWindow> window_;
};

TEST_F(CodeManagerRealTest, AHandlerTypedForAVariablePrintsInThePreviewAndIsStoredWithTheLayout) {
  OpenDesigner();
  ASSERT_TRUE(ShowActive(window_.get()));
  TraCodeManager* page = Page();
  ASSERT_NE(page, nullptr);

  TSequence steps;
  // Built() is tested first because the explorer is used only once the page has been built.
  steps.Click([&] { return TabPoint(page->TabSheet()); })
      .WaitFor([&] { return page->Built() && OnScreen(page->Explorer()->List()); }, "the Calc page shown");
  ASSERT_TRUE(steps.Run());
  page->Explorer()->TreeView()->SelectObject(report_->FindBand(ppBandKindNo::Detail));
  ASSERT_TRUE(WaitUntil([&] { return ItemPoint("Variable1").x() >= 0; })) << "the detail band's variables listed";

  // The variable's popup menu offers "New": its handler.
  TSequence pick;
  pick.Click([&] { return ItemPoint("Variable1"); })
      .WaitFor([&] { return page->CurrentItem() && page->CurrentItem()->Caption() == "Variable1"; }, "the variable picked");
  ASSERT_TRUE(pick.Run());
  // Separates this click from the right-click on the same row, so they are not read as a double
  // click.
  WaitOutDoubleClickTime();
  TSequence create;
  create.Click([&] { return ItemPoint("Variable1"); }, mbRight)
      .WaitFor([] { return ShownCodePageMenu() != nullptr; }, "the program menu open")
      .Click(CodePageMenuEntry("New"))
      .WaitFor([&] { return page->Editor()->Program() != nullptr; }, "its handler made");
  ASSERT_TRUE(create.Run());
  WaitOutDoubleClickTime();

  // The body typed with the real keyboard over the line the new handler offers.
  TSequence typing;
  // Aims 4 pixels above the end of the second line: with a line height of 16 that is y = 28,
  // inside 16 to 31. End and then Shift+Home select what the line holds, so the typed text
  // replaces it.
  typing.Click([&] { return ScreenPointOf(page->Editor()->Edit(), 200, 2 * page->Editor()->Edit()->LineHeight() - 4); })
      .PressKey(VK_END)
      .PressKey(VK_HOME, {ssShift})
      .TypeText("  Value := 42;")
      .WaitFor([&] { return page->Editor()->Edit()->Text().find("Value := 42;") != String::npos; }, "the body typed")
      .PressKey('S', {ssCtrl})
      .WaitFor([&] { return !report_->Modified(); }, "the layout saved");
  ASSERT_TRUE(typing.Run());

  TSequence preview;
  preview.Click([&] { return TabPoint(window_->tshPreview); })
      .WaitFor([&] { return PreviewShows("42"); }, "the variable printing 42");
  ASSERT_TRUE(preview.Run());

  // The layout read again carries the handler, and the page shows it.
  OpenDesigner();
  ASSERT_TRUE(ShowActive(window_.get()));
  // From here the code read is that of the report loaded from the file, not the one the text was
  // typed into.
  TraCodeModule* module = GetCodeModule(report_);
  ASSERT_NE(module, nullptr);
  TraEventHandler* handler = module->FindEventHandler(Variable(), "OnCalc");
  ASSERT_NE(handler, nullptr);
  EXPECT_NE(handler->GetSource().find("Value := 42;"), String::npos);
  // The earlier page belonged to the window that was destroyed, so the pointer is fetched again.
  page = Page();
  window_->ActivatePage(page->TabSheet());
  page->Explorer()->TreeView()->SelectObject(report_->FindBand(ppBandKindNo::Detail));
  // Selecting the band is enough here: its one variable's handler becomes the editor's program
  // with no click on the row.
  ASSERT_TRUE(WaitUntil([&] { return page->Editor()->Program() == handler; }));
  EXPECT_NE(page->Editor()->Edit()->Text().find("Value := 42;"), String::npos);
}

// View > Events on the Calc page, right-click BeforePrint > New: the handler opens in an editor
// the user can see and type in, with the toolbox beside it, and it runs when the preview prints.
TEST_F(CodeManagerRealTest, ABeforePrintHandlerMadeInTheEventsViewIsTypedAndRunsInThePreview) {
  OpenDesigner();
  ASSERT_TRUE(ShowActive(window_.get()));
  TraCodeManager* page = Page();
  ASSERT_NE(page, nullptr);
  TSequence enter;
  enter.Click([&] { return TabPoint(page->TabSheet()); })
      .WaitFor([&] { return page->Built() && OnScreen(page->Explorer()->List()); }, "the Calc page shown");
  ASSERT_TRUE(enter.Run());
  TMenuItem* view = page->Menu()->ViewMenu();
  // The entry is found by tag 1 and its caption then checked; the same number is the Events view's
  // value in View() below.
  TMenuItem* events = TraCodeManagerMenu::ItemByTag(view, 1);
  ASSERT_EQ(events->Caption(), "Events");
  TSequence showEvents;
  showEvents.Click(menuclicks::MenuBarEntry(window_.get(), view))
      .WaitFor([&] { return menuclicks::MenuShows(events); }, "the View menu open")
      .Click(menuclicks::ShownMenuEntry(events))
      .WaitFor([&] { return page->Explorer()->View() == 1; }, "the Events view");
  ASSERT_TRUE(showEvents.Run());
  page->Explorer()->TreeView()->SelectObject(report_);
  ASSERT_TRUE(WaitUntil([&] { return ItemPoint("BeforePrint").x() >= 0; })) << "the report's events listed";

  TSequence pick;
  pick.Click([&] { return ItemPoint("BeforePrint"); })
      .WaitFor([&] { return page->CurrentItem() && page->CurrentItem()->Caption() == "BeforePrint"; }, "the event picked");
  ASSERT_TRUE(pick.Run());
  WaitOutDoubleClickTime();
  TraEdit* edit = page->Editor()->Edit();
  TSequence create;
  // Having a program is not enough: the editor must be on screen and taller than three lines,
  // because the typing aims at the third one.
  create.Click([&] { return ItemPoint("BeforePrint"); }, mbRight)
      .WaitFor([] { return ShownCodePageMenu() != nullptr; }, "the program menu open")
      .Click(CodePageMenuEntry("New"))
      .WaitFor([&] { return page->Editor()->Program() != nullptr; }, "its handler made")
      .WaitFor([&] { return OnScreen(edit) && edit->Height() > 3 * edit->LineHeight(); }, "the editor shown with room")
      .WaitFor([&] { return OnScreen(page->ToolboxPanel()) && page->ToolboxPanel()->Height() > 0; }, "the toolbox shown");
  ASSERT_TRUE(create.Run());
  WaitOutDoubleClickTime();

  // The new handler's source: its heading, "begin", an empty line for the body, "end;".
  TSequence typing;
  // Aims 4 pixels above the end of the third line, the empty body line: with a line height of 16
  // that is y = 44, inside 32 to 47.
  typing.Click([&] { return ScreenPointOf(edit, 200, 3 * edit->LineHeight() - 4); })
      .PressKey(VK_END)
      .PressKey(VK_HOME, {ssShift})
      .TypeText("  Label1.Caption := 'Printed by the handler';")
      .WaitFor([&] { return edit->Text().find("Printed by the handler") != String::npos; }, "the body typed");
  ASSERT_TRUE(typing.Run());

  TSequence preview;
  preview.Click([&] { return TabPoint(window_->tshPreview); })
      .WaitFor([&] { return PreviewShows("Printed by the handler"); }, "the handler's caption printed");
  ASSERT_TRUE(preview.Run());
}

TEST_F(CodeManagerRealTest, AToolboxEntryDroppedOnTheVariablesListLeavesTheOrderAlone) {
  OpenDesigner();
  TppBand* detail = report_->FindBand(ppBandKindNo::Detail);
  // Variable() comes first and the two new ones follow, so an index in this vector is also the
  // order each variable starts with: 0, 1, 2.
  std::vector<TppVariable*> variables{Variable()};
  for (const char* name : {"Variable2", "Variable3"}) {
    auto* variable = new TppVariable(owner_.get());
    variable->SetName(String("pp") + name);
    variable->SetUserName(name);
    variable->SetBand(detail);
    variables.push_back(variable);
  }
  // The orders are listed by variable and not by position: entry 0 is Variable1's order wherever
  // it has moved.
  const auto orders = [&] {
    std::vector<Integer> found;
    for (TppVariable* v : variables) found.push_back(v->CalcOrder());
    return found;
  };
  ASSERT_TRUE(ShowActive(window_.get()));
  TraCodeManager* page = Page();
  ASSERT_NE(page, nullptr);
  TSequence enter;
  enter.Click([&] { return TabPoint(page->TabSheet()); })
      .WaitFor([&] { return page->Built() && OnScreen(page->Explorer()->List()); }, "the Calc page shown");
  ASSERT_TRUE(enter.Run());
  page->Explorer()->TreeView()->SelectObject(detail);
  ASSERT_TRUE(WaitUntil([&] { return ItemPoint("Variable3").x() >= 0; })) << "the detail band's variables listed";
  TraReportListView* list = page->Explorer()->List();

  // The toolbox on its Language tab, an entry listed.
  auto* tabs = FindControlIn<TTabSet>(page->ToolboxPanel());
  ASSERT_NE(tabs, nullptr);
  tabs->SetTabIndex(2);
  auto* tools = FindControlIn<TppReportListView>(page->ToolboxPanel());
  auto* toolTree = FindControlIn<TTreeView>(page->ToolboxPanel());
  ASSERT_NE(tools, nullptr);
  ASSERT_NE(toolTree, nullptr);
  // Walks the tree until a node lists at least one entry, since a node may have none; the first
  // filled one is enough.
  for (TTreeNode* node = toolTree->Items()->GetFirstNode(); node && tools->Items()->Count() == 0; node = node->GetNext())
    toolTree->SetSelected(node);
  ASSERT_GT(tools->Items()->Count(), 0);
  ASSERT_TRUE(WaitUntil([&] { return OnScreen(tools) && tools->Height() > 40; })) << "the toolbox's list shown";
  const String entry = tools->Items()->Item(0)->Caption();
  const auto toolEntry = [&] { return ItemPointIn(tools, entry); };

  TSequence pick;
  // Selected beforehand so that the later check can tell whether the foreign drop changed the
  // selection.
  pick.Click([&] { return ItemPoint("Variable1"); })
      .WaitFor([&] { return list->GetSelectedObject() == variables[0]; }, "Variable1 selected");
  ASSERT_TRUE(pick.Run());
  // Chosen without a click: a pointer resting on an entry brings up its hint, which would take
  // the press.
  tools->SetSelected(tools->Items()->Item(0));

  // Dragged from the toolbox onto Variable3 and let go there.
  const auto dragOnto = [&](std::function<QPoint()> from, TControl* source) {
    // The press needs a move of more than 5 pixels to become a drag, so 10 are made first. The
    // list is then approached in two moves, and the button is let go only once it is the drag's
    // target; a release before that would test no drop on it.
    TSequence drag;
    drag.MoveTo(from)
        .Press()
        .MoveTo([&] { return from() + QPoint(10, 0); })
        .WaitFor([&] { return source->Dragging(); }, "past 5 pixels it drags")
        .MoveTo([&] { return ItemPoint("Variable3") + QPoint(4, 2); })
        .MoveTo([&] { return ItemPoint("Variable3"); })
        .WaitFor(
            [&] {
              TDragObject* dragged = CurrentDragObject();
              return dragged && dragged->DragTarget() == list;
            },
            "the drag over the Variables list")
        .Release()
        .WaitFor([&] { return !source->Dragging(); }, "the drag over");
    return drag.Run();
  };
  ASSERT_TRUE(dragOnto(toolEntry, tools));
  // Lets the messages left by the drop run, so a move they might cause is seen by the checks.
  TestKit::ProcessMessages();
  EXPECT_EQ(orders(), (std::vector<Integer>{0, 1, 2})) << "the toolbox entry moved no variable";
  EXPECT_EQ(list->GetSelectedObject(), variables[0]);

  // Variable1 itself dragged onto Variable3 takes its place.
  WaitOutDoubleClickTime();
  // Source and target are the same list here, which is the case where a drop does reorder.
  ASSERT_TRUE(dragOnto([&] { return ItemPoint("Variable1"); }, list));
  ASSERT_TRUE(WaitUntil([&] { return variables[0]->CalcOrder() == 2; })) << "Variable1 moved";
  // Variable1 goes from 0 to 2, and the two it passed move up by one: Variable2 from 1 to 0,
  // Variable3 from 2 to 1.
  EXPECT_EQ(orders(), (std::vector<Integer>{2, 0, 1}));
}

}  // namespace
