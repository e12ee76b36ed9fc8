// The toolbar manager on a form of the test's own with the designer's four docks, offscreen:
// the fixed bars and tool windows, the component bars from the registration list and their
// changes, the exclusive component buttons clicked as a user does, the class list, the bar menu
// and the "Toolbars" submenu, the language pass, the floating bars and the settings (an ini
// file of the test's own, read back).
#include <gtest/gtest.h>

#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <fstream>
#include <sstream>

#include "platform/gui/ComboBox.h"
#include "platform/gui/Menus.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/designer/toolwindows/DataTreeWindow.h"
#include "report/designer/docks/DesignerToolbars.h"
#include "report/designer/docks/FontComboBox.h"
#include "report/designer/docks/FormatToolbar.h"
#include "report/designer/docks/PaletteButtons.h"
#include "report/designer/toolwindows/ReportTreeWindow.h"
#include "report/designer/docks/ToolbarButton.h"
#include "report/designer/docks/ToolWindow.h"
#include "report/designer/docks/ToolWindowRegistry.h"
#include "report/designer/docks/ToolbarManager.h"
#include "report/designer/tests/DockFormTest.h"
#include "report/engine/ComponentRegistry.h"
#include "report/engine/Text.h"
#include "report/foundation/ResourceManager.h"
#include "report/foundation/WindowUtils.h"
#include "report/foundation/tests/PrivateSettingsStorage.h"

// A component class of the tests' own, registered at run time.
class TManagerTestWidget : public TppLabel {
  KOVAR_CLASS(TManagerTestWidget, TppLabel)
  explicit TManagerTestWidget(TComponent* AOwner) : TppLabel(AOwner) {}
};

namespace {

// Compares pixels after bringing both pictures to RGB32, so a different storage format or alpha
// channel doesn't count as a difference. A missing glyph or an unknown resource name gives false,
// not a match of two empty pictures.
bool SamePicture(TBitmap* aGlyph, const String& aName) {
  std::unique_ptr<TBitmap> expected = ppLoadBitmap(aName);
  if (!expected || !aGlyph) return false;
  return aGlyph->Image().convertToFormat(QImage::Format_RGB32) ==
         expected->Image().convertToFormat(QImage::Format_RGB32);
}

// Adds the four docks and the manager to the dock form fixture. The component registry is shared
// by the whole process, so the fixture remembers whether it filled it and leaves it as it found
// it.
class ToolbarManagerTest : public DockFormTest {
 protected:
  void SetUp() override {
    EnsureGuiApplication();
    // TppLabel serves as the sign that the standard components are registered. If another test or
    // the program has done so already, nothing is added here, and TearDown then removes nothing.
    standardRegistered_ = GetComponentRegList()->IndexOf("TppLabel") >= 0;
    if (!standardRegistered_) RegisterStandardReportComponents();
  }
  void TearDown() override {
    // The manager goes first, while the form that owns its bars still exists. The registry is
    // emptied last, because a living manager would answer each removal by changing its bars.
    manager_.reset();
    DockFormTest::TearDown();
    if (!standardRegistered_) UnregisterStandardReportComponents();
  }
  // Builds the form, the docks and the manager but doesn't show the form. Tests that click or
  // depend on the layout call ShowForm afterwards. It can be called again once the manager and the
  // form are reset, and then replaces the dock pointers.
  void MakeBench() {
    MakeForm();
    form_->SetBounds(20, 20, 1000, 600);
    top_ = NewDock(ppdpTop);
    bottom_ = NewDock(ppdpBottom);
    right_ = NewDock(ppdpRight);
    left_ = NewDock(ppdpLeft);
    // The settings store a bar's dock by its name, as in DockedTo=DockTop, so a new bench finds
    // the same dock only if the names are the same.
    top_->SetName("DockTop"), bottom_->SetName("DockBottom"), right_->SetName("DockRight"), left_->SetName("DockLeft");
    manager_ = std::make_unique<TppToolbarManager>(form_.get());
    manager_->SetDocks(top_, bottom_, right_, left_);
  }
  // Gives null both for an unknown name and for a bar that is not a TppToolbar.
  TppToolbar* Bar(const String& aName) { return dynamic_cast<TppToolbar*>(manager_->FindBar(aName)); }
  std::vector<String> MenuCaptions(TMenuItem* aItems) {
    std::vector<String> captions;
    for (int i = 0; i < aItems->Count(); ++i) captions.push_back(aItems->Items(i)->Caption());
    return captions;
  }

  bool standardRegistered_ = false;
  TppDock97* bottom_ = nullptr;
  TppDock97* right_ = nullptr;
  TppDock97* left_ = nullptr;
  std::unique_ptr<TppToolbarManager> manager_;
};

// The order matters: the two tool windows come first, then the seven toolbars, and BarNames lists
// them in this order after the component bars.
const std::vector<String> kFixedNames = {"ReportOutline", "DataTree", "Standard", "Format", "Edit",
                                         "Draw",          "Align",    "Size",     "Nudge"};

TEST_F(ToolbarManagerTest, MakesTheFixedBarsAndTheComponentBars) {
  MakeBench();
  ShowForm();
  struct TFixed {
    const char* Name;
    TppDock97* Dock;
    bool Visible;
    Integer Row;
  };
  // A null dock means that the window floats; its row is then not compared, so the 2 in those two
  // entries has no effect.
  const TFixed fixed[] = {{"ReportOutline", nullptr, false, 2}, {"DataTree", nullptr, false, 2},
                          {"Standard", top_, false, 2},         {"Format", top_, true, 1},
                          {"Edit", top_, true, 1},              {"Draw", top_, false, 2},
                          {"Align", top_, false, 2},            {"Size", top_, false, 2},
                          {"Nudge", top_, false, 2}};
  for (const TFixed& f : fixed) {
    SCOPED_TRACE(f.Name);
    TppCustomToolWindow97* bar = manager_->FindBar(f.Name);
    ASSERT_NE(bar, nullptr);
    // The bars are docked in their places even while hidden, which is why the invisible ones can
    // be checked for dock and row as well.
    EXPECT_EQ(bar->DockedTo(), f.Dock);
    EXPECT_EQ(bar->Visible(), f.Visible);
    if (f.Dock) {
      EXPECT_EQ(bar->DockRow(), f.Row);
    }
    EXPECT_EQ(bar->Owner(), form_.get());
  }
  // The casts check that these names lead to the specialised classes, not to plain bars.
  EXPECT_NE(dynamic_cast<TppFormatToolbar*>(manager_->FindBar("Format")), nullptr);
  EXPECT_NE(dynamic_cast<TppDataTreeWindow*>(manager_->FindBar("DataTree")), nullptr);
  EXPECT_NE(dynamic_cast<TppReportTreeWindow*>(manager_->FindBar("ReportOutline")), nullptr);
  EXPECT_EQ(manager_->FindBar("Nothing"), nullptr);
  EXPECT_EQ(manager_->FixedToolbars().size(), 7u);
  EXPECT_EQ(manager_->ToolWindows().size(), 2u);
  EXPECT_EQ(manager_->ColorButtons().size(), 4u);
  // The Format bar and the Edit bar share a row above the hidden ones.
  EXPECT_EQ(manager_->FindBar("Format")->DockRow(), manager_->FindBar("Edit")->DockRow());
  EXPECT_GT(manager_->FindBar("Standard")->DockRow(), manager_->FindBar("Format")->DockRow());

  // Component bars in the order their names first come in the registry, in row 0 of the top
  // dock, each after the one before.
  std::vector<String> componentNames;
  TppRegList* registry = GetComponentRegList();
  for (int i = 0; i < registry->Count(); ++i) {
    const String name = dynamic_cast<TppRegComponent*>(registry->Objects(i))->ToolbarName;
    // A name is taken only at its first appearance, which gives the expected left-to-right order
    // of the bars. Several classes share one bar name.
    if (std::find(componentNames.begin(), componentNames.end(), name) == componentNames.end())
      componentNames.push_back(name);
  }
  // Compared as sets, so this checks which bars there are; their order is checked against the list
  // below.
  EXPECT_EQ(std::set<String>(componentNames.begin(), componentNames.end()),
            (std::set<String>{"Standard Components", "Data Components", "Advanced Components"}));
  std::vector<String> names = manager_->BarNames();
  ASSERT_EQ(names.size(), componentNames.size() + kFixedNames.size());
  // The right edge of the bar before. Each bar must begin at or after it, so bars in the row can't
  // overlap, and only the first may be at position 0.
  Integer right = 0;
  for (size_t i = 0; i < componentNames.size(); ++i) {
    SCOPED_TRACE(componentNames[i]);
    EXPECT_EQ(names[i], componentNames[i]);
    TppToolbar* bar = Bar(componentNames[i]);
    ASSERT_NE(bar, nullptr);
    // A bar's component name is its registered name without the space, because a component name
    // must be an identifier: "Standard Components" becomes "StandardComponents".
    EXPECT_EQ(bar->Name(), std::string(componentNames[i]).erase(componentNames[i].find(' '), 1));
    EXPECT_EQ(bar->Caption(), componentNames[i]);
    EXPECT_EQ(bar->DockedTo(), top_);
    EXPECT_EQ(bar->DockRow(), 0);
    EXPECT_TRUE(bar->Visible());
    EXPECT_GE(bar->DockPos(), right);
    right = bar->DockPos() + bar->Width();
    EXPECT_EQ(bar->DockPos() == 0, i == 0);
  }
  for (size_t i = 0; i < kFixedNames.size(); ++i) EXPECT_EQ(names[componentNames.size() + i], kFixedNames[i]);

  // The first bar: the select button, a separator, then the label (registered at position 0).
  TppToolbar* standard = Bar("Standard Components");
  const std::vector<TControl*>& order = standard->OrderList();
  // Stops the test here if the bar is too short, because the first three entries are read below.
  ASSERT_GE(order.size(), 3u);
  TppToolbarButton* select = manager_->SelectButton();
  ASSERT_NE(select, nullptr);
  EXPECT_EQ(order[0], select);
  EXPECT_EQ(select->Name(), "SelectObject");
  EXPECT_TRUE(select->Down());
  EXPECT_EQ(select->GroupIndex(), 1);
  // With AllowAllUp the select button can be raised when a component button on another bar goes
  // down.
  EXPECT_TRUE(select->AllowAllUp());
  EXPECT_EQ(select->Hint(), "Select Object");
  EXPECT_EQ(select->Tag(), 273);
  EXPECT_NE(dynamic_cast<TppToolbarSep97*>(order[1]), nullptr);
  EXPECT_EQ(order[2]->Name(), "TppLabel");
  // Each button's hint is its registration's message, or its hint text.
  TppRegList* list = GetComponentRegList();
  for (int i = 0; i < list->Count(); ++i) {
    auto* reg = dynamic_cast<TppRegComponent*>(list->Objects(i));
    // A button is named after its registered class and belongs to its bar, so FindComponent on the
    // bar finds it.
    auto* button = dynamic_cast<TppToolbarButton*>(Bar(reg->ToolbarName)->FindComponent(list->Strings(i)));
    ASSERT_NE(button, nullptr) << list->Strings(i);
    // A registration with a message number takes its hint from the resources, and the button's tag
    // keeps that number. One without a number uses its own hint text.
    if (reg->HintId > 0) {
      EXPECT_EQ(button->Hint(), ppLoadStr(reg->HintId));
      EXPECT_EQ(button->Tag(), reg->HintId);
    } else {
      EXPECT_EQ(button->Hint(), reg->Hint);
    }
  }
}

// A tool window another part registers, as the tool windows' part registers its own: the
// manager makes it after theirs, hidden, under its name, with nothing of it in the docks' code.
TEST_F(ToolbarManagerTest, MakesTheToolWindowsRegisteredWithIt) {
  // Registers in the constructor and unregisters in the destructor, so the process-wide list is
  // restored even when an ASSERT leaves the test early. It must exist before MakeBench, where the
  // manager reads the registered windows.
  struct TRegistration {
    TRegistration() {
      ppRegisterToolWindow({"OwnToolWindow", [](TComponent* aOwner) { return new TppToolWindow(aOwner); }});
    }
    ~TRegistration() { ppUnregisterToolWindow("OwnToolWindow"); }
  } registration;
  MakeBench();
  TppCustomToolWindow97* own = manager_->FindBar("OwnToolWindow");
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->Name(), "OwnToolWindow");
  EXPECT_EQ(own->Owner(), form_.get());
  EXPECT_FALSE(own->Visible());
  // Two standard tool windows plus this one, which comes last because it was registered last.
  ASSERT_EQ(manager_->ToolWindows().size(), 3u);
  EXPECT_EQ(manager_->ToolWindows().back(), own);
  // The fixed bars follow the component bars, the tool windows first in registration order.
  const std::vector<String> names = manager_->BarNames();
  const auto first = std::find(names.begin(), names.end(), "ReportOutline");
  // Makes sure that four names follow before they are copied. If the name isn't found, the
  // distance is 0 and the test stops here.
  ASSERT_GE(names.end() - first, 4);
  EXPECT_EQ(std::vector<String>(first, first + 4),
            (std::vector<String>{"ReportOutline", "DataTree", "OwnToolWindow", "Standard"}));
}
TEST_F(ToolbarManagerTest, TheBarMenuListsEveryBarAndToggles) {
  MakeBench();
  ShowForm();
  TPopupMenu* menu = manager_->PopupMenu();
  EXPECT_EQ(top_->PopupMenu(), menu);
  EXPECT_EQ(left_->PopupMenu(), menu);
  std::vector<String> captions = MenuCaptions(menu->Items());
  // Three component bars and nine fixed ones. The indexes used below follow from that: 0 to 2 are
  // the component bars, 3 and 4 the tool windows, 5 Standard, 6 Format, 9 Align, 10 Size and 11
  // Nudge.
  ASSERT_EQ(captions.size(), 12u);
  EXPECT_EQ(captions[0], "Standard Components");
  EXPECT_EQ(captions[6], "Format");
  EXPECT_EQ(captions[11], "Nudge");
  manager_->FindBar("Align")->SetVisible(true);
  // Called in place of really opening the menu. It brings the check marks up to date after the bar
  // was shown from outside the menu.
  manager_->MenuPopup(menu);
  for (int i = 0; i < menu->Items()->Count(); ++i) {
    const String name = manager_->BarNames()[static_cast<size_t>(i)];
    EXPECT_EQ(menu->Items()->Items(i)->Checked(), manager_->FindBar(name)->Visible()) << name;
  }
  EXPECT_TRUE(menu->Items()->Items(9)->Checked());
  // Clicking an item turns its bar's visibility round: Align was shown and goes, while Standard at
  // index 5 was hidden and appears.
  menu->Items()->Items(9)->Click();
  EXPECT_FALSE(manager_->FindBar("Align")->Visible());
  menu->Items()->Items(5)->Click();
  EXPECT_TRUE(manager_->FindBar("Standard")->Visible());

  // The designer's View menu gets the same list.
  TMainMenu mainMenu(form_.get());
  auto* view = new TMenuItem(&mainMenu);
  mainMenu.Items()->Add(view);
  TMenuItem* toolbars = manager_->CreateToolbarsMenuItem(view);
  view->Add(toolbars);
  EXPECT_EQ(toolbars->Caption(), "Toolbars");
  manager_->FindBar("Nudge")->SetVisible(true);
  // The submenu fills and checks its items when its parent item is clicked, which is why each
  // change of a bar is followed by another click before the marks are read.
  toolbars->Click();  // opening the submenu
  EXPECT_EQ(MenuCaptions(toolbars), captions);
  EXPECT_TRUE(toolbars->Items(11)->Checked());
  toolbars->Items(11)->Click();
  EXPECT_FALSE(manager_->FindBar("Nudge")->Visible());
  toolbars->Click();
  EXPECT_FALSE(toolbars->Items(11)->Checked());

  // A bar the designer frees itself leaves the lists and, at the next opening, the menu.
  delete manager_->FindBar("Align");
  EXPECT_EQ(manager_->FindBar("Align"), nullptr);
  EXPECT_EQ(manager_->FixedToolbars().size(), 6u);
  // The menu hasn't been rebuilt yet, so this item still stands for the deleted bar and its click
  // must find nothing to do.
  menu->Items()->Items(9)->Click();  // a stale item does nothing
  manager_->MenuPopup(menu);
  captions = MenuCaptions(menu->Items());
  EXPECT_EQ(captions.size(), 11u);
  // The menu shows captions, not bar names, so the Align bar is searched for by its caption.
  EXPECT_EQ(std::find(captions.begin(), captions.end(), "Align or Space"), captions.end());
  // With Align gone the items after it move up one place, so index 9 is now Size, formerly 10.
  menu->Items()->Items(9)->Click();
  EXPECT_TRUE(manager_->FindBar("Size")->Visible());
}

TEST_F(ToolbarManagerTest, FollowsTheRegistry) {
  MakeBench();
  ShowForm();
  const size_t before = manager_->BarNames().size();
  // The manager follows the registry at once: the new bar is there directly after the call,
  // without any messages being processed.
  RegisterReportComponent(TManagerTestWidget::StaticClass(), "My Own Bar", 0, nullptr, "Widget", 0);
  TppToolbar* own = Bar("My Own Bar");
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->Name(), "MyOwnBar");
  EXPECT_EQ(own->DockRow(), 0);
  EXPECT_EQ(own->DockedTo(), top_);
  ASSERT_EQ(own->ControlCount(), 1);
  EXPECT_EQ(own->Controls(0)->Name(), "TManagerTestWidget");
  EXPECT_EQ(own->Controls(0)->Hint(), "Widget");
  // There is no picture for this class, so its button gets the general one.
  EXPECT_TRUE(SamePicture(dynamic_cast<TppToolbarButton*>(own->Controls(0))->Glyph(), "PPNOBITMAP"));
  EXPECT_EQ(manager_->BarNames().size(), before + 1);
  // The item of a bar added at run time stands at the end of the menu, after the fixed bars.
  EXPECT_EQ(MenuCaptions(manager_->PopupMenu()->Items()).back(), "My Own Bar");
  EXPECT_EQ(manager_->RegistryNames().size(), static_cast<size_t>(GetComponentRegList()->Count()));

  // On the first bar: its position + 2, behind the select button and its separator.
  RegisterReportComponent(TManagerTestWidget::StaticClass(), "Standard Components", 1, nullptr, "", 0);
  EXPECT_EQ(Bar("My Own Bar"), nullptr) << "its last class gone, the bar goes";
  EXPECT_EQ(manager_->BarNames().size(), before);
  EXPECT_EQ(MenuCaptions(manager_->PopupMenu()->Items()).size(), before);
  TppToolbar* standard = Bar("Standard Components");
  // Position 1 plus the select button and the separator gives index 3.
  EXPECT_EQ(standard->OrderList()[3]->Name(), "TManagerTestWidget");
  EXPECT_EQ(standard->OrderList()[3]->Hint(), "TManagerTestWidget") << "no hint: the class's description";

  // Removes the button only; the bar stays because it still has others.
  UnRegisterReportComponent(TManagerTestWidget::StaticClass());
  EXPECT_EQ(standard->FindComponent("TManagerTestWidget"), nullptr);
  EXPECT_NE(Bar("Standard Components"), nullptr);
}

TEST_F(ToolbarManagerTest, AnEmptyRegistryStillGivesTheSelectButton) {
  // Every registration taken out for the test and put back after.
  struct TSaved {
    // A copy of everything a registration consists of. The entries in the list don't outlast their
    // removal, so the values needed to register them again are kept here.
    TClass Class;
    String Toolbar;
    Integer Position;
    void* Instance;
    String Hint;
    Integer HintId;
  };
  std::vector<TSaved> saved;
  TppRegList* registry = GetComponentRegList();
  for (int i = 0; i < registry->Count(); ++i) {
    auto* reg = dynamic_cast<TppRegComponent*>(registry->Objects(i));
    saved.push_back({reg->ComponentClass, reg->ToolbarName, reg->ToolbarPosition, reg->ResourceInstance, reg->Hint,
                     reg->HintId});
  }
  // Done in a second pass, because each removal changes the list that the loop above walks by
  // index.
  for (const TSaved& reg : saved) UnRegisterReportComponent(reg.Class);
  ASSERT_EQ(GetComponentRegList()->Count(), 0);
  MakeBench();
  TppToolbar* standard = Bar("Standard Components");
  ASSERT_NE(standard, nullptr);
  // The bar is made for the select button even with no component to offer, and it then has no
  // separator either.
  ASSERT_EQ(standard->ControlCount(), 1);
  EXPECT_EQ(standard->Controls(0), manager_->SelectButton());
  EXPECT_EQ(manager_->BarNames().front(), "Standard Components");
  // The manager goes before the registrations come back, so it doesn't build bars for them.
  // TearDown's own reset then has nothing left to do. The entries return in their old order, on
  // which the order of the bars depends.
  manager_.reset();
  for (const TSaved& reg : saved)
    RegisterReportComponent(reg.Class, reg.Toolbar, reg.Position, reg.Instance, reg.Hint, reg.HintId);
}

// The buttons stand on different bars, so the ordinary grouping of buttons with one parent isn't
// enough, and the manager has to raise the one on the other bar. The clicks go from bar to bar and
// then to the select button's own bar to cover both ways.
TEST_F(ToolbarManagerTest, ComponentButtonsAreExclusiveAcrossBars) {
  MakeBench();
  ShowForm();
  TppToolbarButton* select = manager_->SelectButton();
  auto* label = dynamic_cast<TppToolbarButton*>(Bar("Standard Components")->FindComponent("TppLabel"));
  auto* dbText = dynamic_cast<TppToolbarButton*>(Bar("Data Components")->FindComponent("TppDBText"));
  auto* region = dynamic_cast<TppToolbarButton*>(Bar("Advanced Components")->FindComponent("TppRegion"));
  // All three are looked up by cast and would be null if a name or class were wrong; the clicks
  // below need them.
  ASSERT_TRUE(label && dbText && region);
  TestKit::Click(dbText);
  EXPECT_TRUE(dbText->Down());
  EXPECT_FALSE(select->Down());
  EXPECT_EQ(manager_->LastComponentButton(), dbText);
  TestKit::Click(region);
  EXPECT_TRUE(region->Down());
  EXPECT_FALSE(dbText->Down());
  // Here both bars matter: the region's button on the other bar and the select button beside the
  // label must each be up.
  TestKit::Click(label);  // on the select button's own bar
  EXPECT_TRUE(label->Down());
  EXPECT_FALSE(region->Down());
  EXPECT_FALSE(select->Down());
  TestKit::Click(select);
  EXPECT_TRUE(select->Down());
  EXPECT_FALSE(label->Down());
  // The select button allows all up, so its group alone would let a second click raise it. It must
  // stay down, because no component is chosen then.
  TestKit::Click(select);
  EXPECT_TRUE(select->Down()) << "a click on the select button leaves it down";
  // The select button doesn't count as a component button, so the last one remains the label's.
  EXPECT_EQ(manager_->LastComponentButton(), label);
}

TEST_F(ToolbarManagerTest, AClassListLimitsTheButtons) {
  MakeBench();
  // Collects the names of the visible buttons on the component bars. The cast passes over the
  // separators, and the lambda reads the bars anew at each call.
  auto shown = [&] {
    std::set<String> names;
    for (TppToolbar* bar : manager_->ComponentBars())
      for (int i = 0; i < bar->ControlCount(); ++i)
        if (auto* b = dynamic_cast<TppToolbarButton*>(bar->Controls(i)); b && b->Visible()) names.insert(b->Name());
    return names;
  };
  const size_t all = shown().size();
  // One button for each registered class and one more for the select button.
  EXPECT_EQ(all, static_cast<size_t>(GetComponentRegList()->Count()) + 1);
  manager_->SetComponentClasses(std::set<String>{"TppLabel", "TppDBText"});
  EXPECT_EQ(shown(), (std::set<String>{"SelectObject", "TppLabel", "TppDBText"}));
  // An empty set and no set differ: the empty one hides each component button, while std::nullopt
  // lifts the limit. The select button is there in both cases.
  manager_->SetComponentClasses(std::set<String>{});
  EXPECT_EQ(shown(), (std::set<String>{"SelectObject"}));
  manager_->SetComponentClasses(std::nullopt);
  EXPECT_EQ(shown().size(), all);
}

TEST_F(ToolbarManagerTest, TheLanguagePassTranslatesCaptionsAndHints) {
  MakeBench();
  // The texts are spoiled on purpose, so that a pass which leaves them alone can't succeed by
  // finding them already right.
  Bar("Data Components")->SetCaption("x");
  auto* align = dynamic_cast<TppAlignToolbar*>(manager_->FindBar("Align"));
  align->SetCaption("x");
  align->Button(0)->SetHint("x");
  auto* dbText = Bar("Data Components")->FindComponent("TppDBText");
  dynamic_cast<TControl*>(dbText)->SetHint("x");
  // Emptied so that the count further down shows that the menu is rebuilt and not just given new
  // captions.
  manager_->PopupMenu()->Items()->Clear();
  manager_->SetLanguage(0);
  EXPECT_EQ(Bar("Data Components")->Caption(), "Data Components");
  EXPECT_EQ(align->Caption(), "Align or Space");
  EXPECT_EQ(align->Button(0)->Hint(), "Align Left");
  // The expected hint is loaded by the message number under which this component is registered.
  EXPECT_EQ(dynamic_cast<TControl*>(dbText)->Hint(), ppLoadStr(1179));
  EXPECT_EQ(manager_->PopupMenu()->Items()->Count(), 12) << "the menu made anew";
  EXPECT_EQ(TppToolbarManager::TranslateBarName("Advanced Components"), "Advanced Components");
  // A name without a translation is returned unchanged, so bars registered by others keep their
  // own names as captions.
  EXPECT_EQ(TppToolbarManager::TranslateBarName("Other Bar"), "Other Bar");
}

TEST_F(ToolbarManagerTest, HidesAndShowsTheFloatingBars) {
  MakeBench();
  ShowForm();
  TppCustomToolWindow97* tree = manager_->FindBar("DataTree");
  TppCustomToolWindow97* nudge = manager_->FindBar("Nudge");
  // The tool window has never been docked, so showing it makes it float; Nudge has to be taken out
  // of its dock first.
  tree->SetVisible(true);
  nudge->SetVisible(true);
  nudge->SetDockedTo(nullptr);
  TestKit::ProcessMessages();
  // Only floating windows have a caption to grey, so the docked Format bar must not be marked.
  manager_->DesignerActivated(false);
  EXPECT_TRUE(tree->InactiveCaption());
  EXPECT_TRUE(nudge->InactiveCaption());
  EXPECT_FALSE(manager_->FindBar("Format")->InactiveCaption());
  manager_->DesignerActivated(true);
  EXPECT_FALSE(tree->InactiveCaption());

  // Hides the floating bars and remembers which of them were visible. Those alone return later, so
  // ReportOutline, hidden from the start, must still be hidden at the end.
  manager_->HideFloatingBars();
  EXPECT_FALSE(tree->Visible());
  EXPECT_FALSE(nudge->Visible());
  EXPECT_FALSE(manager_->FindBar("ReportOutline")->Visible());
  // Set between hiding and showing to check that ShowFloatingBars clears it; with it still set,
  // the window could vanish again when the designer is inactive.
  tree->SetHiddenWhileInactive(true);
  manager_->ShowFloatingBars();
  EXPECT_TRUE(tree->Visible());
  EXPECT_TRUE(nudge->Visible());
  EXPECT_FALSE(tree->HiddenWhileInactive());
  EXPECT_FALSE(manager_->FindBar("ReportOutline")->Visible());
}

// A file that can't be opened gives an empty text, which makes the comparisons fail instead of the
// reading.
std::string ReadFile(const std::filesystem::path& aPath) {
  std::ifstream in(aPath);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The lines of one section of an ini file, in order.
std::vector<std::string> Section(const std::string& aText, const std::string& aName) {
  std::vector<std::string> lines;
  std::istringstream in(aText);
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    // The text may have CR LF line ends, and getline removes only the LF. Without this a header
    // would read "[Format]\r" and match nothing.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Each header line decides anew whether the lines after it are collected, so the next section
    // ends the one wanted. Empty lines are left out.
    if (!line.empty() && line.front() == '[') inside = line == "[" + aName + "]";
    else if (inside && !line.empty()) lines.push_back(line);
  }
  return lines;
}

TEST_F(ToolbarManagerTest, KeepsPlacesAndColoursInTheSettings) {
  // Directs the settings to a folder of this test's own. It is declared before the bench and lives
  // through both benches, so the second reads what the first saved.
  TPrivateSettingsStorage settings("toolbar-manager");
  MakeBench();
  ShowForm();
  // Nothing is stored yet, so this gives the defaults checked below.
  manager_->LoadSettings();
  auto* format = dynamic_cast<TppFormatToolbar*>(manager_->FindBar("Format"));
  auto* draw = dynamic_cast<TppDrawToolbar*>(manager_->FindBar("Draw"));
  // Returns the colour together with its clear flag, since a button keeps both: the default fill
  // is white and clear.
  auto color = [](TppColorButton* aButton) {
    TColor c;
    bool clear;
    aButton->GetColor(c, clear);
    return std::pair<TColor, bool>(c, clear);
  };
  EXPECT_EQ(color(format->TextColorButton()), std::make_pair(clWindowText, false));
  // Only the flag is compared here, because a clear highlight shows no colour.
  EXPECT_TRUE(color(format->HighlightColorButton()).second);
  EXPECT_EQ(color(draw->LineColorButton()), std::make_pair(clWindowText, false));
  EXPECT_EQ(color(draw->FillColorButton()), std::make_pair(clWhite, true));
  EXPECT_EQ(format->FontComboBox()->Text(), "Arial");
  EXPECT_EQ(format->FontSizeComboBox()->Text(), "10");

  // Four different colours, none of them a default, so that a value stored under another button's
  // key would show.
  format->TextColorButton()->SetColor(clRed, false);
  format->HighlightColorButton()->SetColor(clYellow, false);
  draw->LineColorButton()->SetColor(clBlue, false);
  draw->FillColorButton()->SetColor(clLime, false);
  manager_->FindBar("Align")->SetVisible(true);
  manager_->FindBar("Nudge")->SetDockedTo(left_);
  manager_->FindBar("Nudge")->SetVisible(true);
  // Lets the docking and showing take effect before the places are written.
  TestKit::ProcessMessages();
  manager_->SaveSettings();

  std::filesystem::path iniPath;
  // The ini file lies somewhere below the storage's root, so it is searched for by name rather
  // than by a fixed path.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(settings.Root()))
    if (entry.path().filename() == "DIrazade.ini") iniPath = entry.path();
  ASSERT_FALSE(iniPath.empty());
  const std::string ini = ReadFile(iniPath);
  // A bar's place goes to the section of its name, so "Format" and "Draw" hold their bars' places too.
  EXPECT_EQ(Section(ini, "Format"),
            (std::vector<std::string>{"Rev=2", "Visible=1", "DockedTo=DockTop", "DockRow=1", "DockPos=0", "FloatLeft=0",
                                      "FloatTop=0", "FloatRightX=0", "FontColor=255", "FontIsClear=0",
                                      "HighlightColor=65535", "HighlightIsClear=0"}));
  // The whole section is compared, so an extra, missing or reordered key fails too. Colours are
  // written as decimal TColor values with red in the low byte: blue is 255 * 65536 = 16711680 and
  // lime 255 * 256 = 65280.
  EXPECT_EQ(Section(ini, "Draw"),
            (std::vector<std::string>{"Rev=2", "Visible=0", "DockedTo=DockTop", "DockRow=2", "DockPos=0", "FloatLeft=0",
                                      "FloatTop=0", "FloatRightX=0", "LineColor=16711680", "LineIsClear=0",
                                      "FillColor=65280", "FillIsClear=0"}));

  EXPECT_FALSE(Section(ini, "AutoLayout").empty()) << "the data tree window saved its own settings";

  // A new bench loads the same places and colours.
  manager_.reset();
  form_.reset();
  TestKit::ProcessMessages();
  MakeBench();
  ShowForm();
  manager_->LoadSettings();
  TestKit::ProcessMessages();
  // The earlier pointers refer to bars freed with the old form, so they are fetched again.
  format = dynamic_cast<TppFormatToolbar*>(manager_->FindBar("Format"));
  draw = dynamic_cast<TppDrawToolbar*>(manager_->FindBar("Draw"));
  EXPECT_EQ(color(format->TextColorButton()), std::make_pair(clRed, false));
  EXPECT_EQ(color(format->HighlightColorButton()), std::make_pair(clYellow, false));
  EXPECT_EQ(color(draw->LineColorButton()), std::make_pair(clBlue, false));
  EXPECT_EQ(color(draw->FillColorButton()), std::make_pair(clLime, false));
  EXPECT_TRUE(manager_->FindBar("Align")->Visible());
  // left_ is the second bench's dock here. The bar reaches it through the stored name, since the
  // dock object itself is a new one.
  EXPECT_EQ(manager_->FindBar("Nudge")->DockedTo(), left_);
  EXPECT_TRUE(manager_->FindBar("Nudge")->Visible());
  // Shown in neither bench, so loading must not make it visible along with the others.
  EXPECT_FALSE(manager_->FindBar("Size")->Visible());
}

}  // namespace

namespace {

// Language modules of the test's own in a folder of its own, the module folders put back after.
class TLanguageFolder {
 public:
  // The process number in the folder name keeps test programs running at the same time out of each
  // other's files.
  TLanguageFolder() : root_(std::filesystem::temp_directory_path() / ("toolbar-languages-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(root_);
    // Read before they are replaced, so that the destructor can put them back.
    folders_ = ppGetResourceManager().ModuleFolders();
    ppGetResourceManager().SetModuleFolders({root_.string()});
  }
  ~TLanguageFolder() {
    // The default language is chosen before the folders change back and the files go, so no module
    // of this folder stays in use.
    ppGetResourceManager().ChangeLanguage(lgDefault);
    ppGetResourceManager().SetModuleFolders(folders_);
    // With an error code remove_all reports a failure without throwing, which would end the
    // program if it happened in a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  // Writes one module in the text form the resource manager reads: a header line, then a line for
  // each message with its number raised by 43000, so 464 becomes "43464=Standard-Komponenten".
  // Binary mode keeps the CR LF as written.
  void Write(const std::string& aExtension, const std::vector<std::pair<int, std::string>>& aTexts) {
    std::ofstream out(root_ / ("rwPrint." + aExtension), std::ios::binary);
    out << "KOVAR LANGUAGE MODULE 1\r\n";
    for (const auto& [message, text] : aTexts) out << 43000 + message << "=" << text << "\r\n";
  }

 private:
  std::filesystem::path root_;
  std::vector<String> folders_;
};

TEST_F(ToolbarManagerTest, ALanguageChangeTranslatesTheBarsAndTheMenu) {
  // Lives only as long as the test body, so the default language is back before TearDown frees the
  // manager.
  TLanguageFolder languages;
  languages.Write("deu", {{464, "Standard-Komponenten"}, {465, "Daten-Komponenten"}, {466, "Weitere Komponenten"},
                          {484, "Ausrichten"}, {485, "Groesse"}, {486, "Verschieben"}, {487, "Zeichnen"},
                          {488, "Linienstaerke"}, {489, "Linienart"}, {490, "Standard-Leiste"}, {200, "Formatieren"},
                          {264, "Bearbeiten"}, {103, "Links ausrichten"}, {1179, "DB-Text"}});
  // Holds only two texts on purpose, so that the remaining captions must fall back to the built-in
  // English.
  languages.Write("fra", {{464, "Composants standard"}, {465, "Composants de donnees"}});
  MakeBench();
  // The resource manager changes first, because the manager's pass loads its texts from whatever
  // language is current there.
  ASSERT_TRUE(ppGetResourceManager().ChangeLanguage(lgGerman));
  manager_->SetLanguage(lgGerman);
  EXPECT_EQ(manager_->Language(), lgGerman);
  EXPECT_EQ(Bar("Standard Components")->Caption(), "Standard-Komponenten");
  EXPECT_EQ(Bar("Data Components")->Caption(), "Daten-Komponenten");
  EXPECT_EQ(Bar("Advanced Components")->Caption(), "Weitere Komponenten");
  auto* align = dynamic_cast<TppAlignToolbar*>(manager_->FindBar("Align"));
  EXPECT_EQ(align->Caption(), "Ausrichten");
  EXPECT_EQ(align->Button(0)->Hint(), "Links ausrichten");
  EXPECT_EQ(manager_->FindBar("Format")->Caption(), "Formatieren");
  EXPECT_EQ(manager_->FindBar("Edit")->Caption(), "Bearbeiten");
  EXPECT_EQ(manager_->FindBar("Standard")->Caption(), "Standard-Leiste");
  auto* draw = dynamic_cast<TppDrawToolbar*>(manager_->FindBar("Draw"));
  EXPECT_EQ(draw->Caption(), "Zeichnen");
  EXPECT_EQ(draw->LineStyleButton()->Hint(), "Linienart");
  EXPECT_EQ(dynamic_cast<TControl*>(Bar("Data Components")->FindComponent("TppDBText"))->Hint(), "DB-Text");
  std::vector<String> captions = MenuCaptions(manager_->PopupMenu()->Items());
  // The menu takes its captions from the bars, so after the pass both must show the same text.
  EXPECT_EQ(captions[0], Bar(manager_->BarNames()[0])->Caption());
  EXPECT_NE(std::find(captions.begin(), captions.end(), "Formatieren"), captions.end());

  // A second change: the captions come from the registration names again.
  ASSERT_TRUE(ppGetResourceManager().ChangeLanguage(lgFrench));
  manager_->SetLanguage(lgFrench);
  EXPECT_EQ(Bar("Standard Components")->Caption(), "Composants standard");
  EXPECT_EQ(Bar("Data Components")->Caption(), "Composants de donnees");
  // The caption was "Weitere Komponenten" until now and French has no text for it. The English
  // name shows that the translation starts from the registration name, not from the caption on the
  // bar.
  EXPECT_EQ(Bar("Advanced Components")->Caption(), "Advanced Components");
  EXPECT_EQ(align->Caption(), "Align or Space");
  captions = MenuCaptions(manager_->PopupMenu()->Items());
  EXPECT_NE(std::find(captions.begin(), captions.end(), "Composants standard"), captions.end());
}

}  // namespace

namespace {

// Every bar shown: the fixed toolbars at the top in their rows below the component bars, both
// tool windows docked at the left, the fill colour palette open; saved beside the test program
// as designer-frame.png (the palette is a window of its own, so its image goes over the form's).
TEST_F(ToolbarManagerTest, APictureOfTheWholeFrame) {
  MakeBench();
  form_->SetBounds(0, 0, 780, 540);
  for (TppToolbar* bar : manager_->FixedToolbars()) bar->SetVisible(true);
  // Each window is docked before it is shown, so it never appears floating.
  for (TppToolWindow* window : manager_->ToolWindows()) {
    window->SetDockedTo(left_);
    window->SetVisible(true);
  }
  ShowForm();
  auto* draw = dynamic_cast<TppDrawToolbar*>(manager_->FindBar("Draw"));
  TppColorButton* fill = draw->FillColorButton();
  // The button needs its palette part switched on before a click there can open it.
  fill->SetPaletteEnabled(true);
  // Four pixels from the right edge is on the part that opens the palette, not the part that
  // applies the colour.
  TestKit::Click(fill, fill->Width() - 4, 10);
  TestKit::ProcessMessages();
  // Ends the test if no palette opened, because the picture below uses it without asking again.
  ASSERT_TRUE(fill->Palette() && fill->Palette()->Visible());
  for (TppToolWindow* window : manager_->ToolWindows()) EXPECT_EQ(window->DockedTo(), left_);
  EXPECT_EQ(manager_->FindBar("Format")->DockRow(), 1);
  EXPECT_EQ(manager_->FindBar("Nudge")->DockRow(), 2);

  // The widgets exist because both windows have been shown by now.
  QImage picture = form_->WidgetIfAllocated()->grab().toImage();
  {
    // The inner scope ends the painter before the picture is saved; QPainter must be finished with
    // an image before the image is used elsewhere.
    QPainter painter(&picture);
    // Both origins are taken in screen coordinates, and their difference is the palette's place in
    // the form's picture. A form at (10, 20) and a palette at (110, 80) would put it at (100, 60).
    const TPoint origin = form_->ClientToScreen({0, 0});
    const TPoint at = fill->Palette()->ClientToScreen({0, 0});
    painter.drawImage(at.X - origin.X, at.Y - origin.Y, fill->Palette()->WidgetIfAllocated()->grab().toImage());
  }
  const std::filesystem::path file =
      std::filesystem::read_symlink("/proc/self/exe").parent_path() / "designer-frame.png";
  ASSERT_TRUE(picture.save(QString::fromStdString(file.string())));
}

}  // namespace
