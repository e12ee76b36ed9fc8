// The end-user designer component: its scripting-option rules, the component class list, the
// settings-storage choice, what reaches the window and what the window reads back, the stored
// window position, help requests and the modal run.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/Application.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/dataaccess/DataSettings.h"
#include "report/designer/window/Designer.h"
#include "report/designer/window/Workspace.h"
#include "report/designer/tests/EventHandlers.h"
#include "report/engine/ComponentRegistry.h"
#include "report/engine/Text.h"
#include "report/engine/Report.h"
#include "report/foundation/IniStorage.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/tests/PrivateSettingsStorage.h"

namespace {

// Checks the designer component alone, storing its properties, and together with the window it
// makes on request. A test sets properties on a TppDesigner, obtains the window with
// GetDesignerWindow or ShowModal, and compares the two sides; modal runs are answered by a
// responder that plays the user. The private settings storage lasts for one test, so designers
// made one after another in the same test find each other's saved window bounds. The gadget class
// is a plain label descendant that one test registers as a component outside the named kinds.
class TppDesignerTestGadget : public TppLabel {
  KOVAR_CLASS(TppDesignerTestGadget, TppLabel)
  using TppLabel::TppLabel;
};

class DesignerComponentTest : public ::testing::Test {
 protected:
  // The storage is in place before a designer exists, because a window reads its stored position
  // when it is made.
  void SetUp() override {
    EnsureGuiApplication();
    RegisterReportClasses();
    storage_ = std::make_unique<TPrivateSettingsStorage>("kovar-designer-component");
  }
  // The designer and its window go first, then the messages still pending are handled, and the
  // settings storage goes last, since the window keeps its preferences there.
  void TearDown() override {
    designer_.reset();
    TestKit::ProcessMessages();
    storage_.reset();
  }
  // Made on the first call and not in SetUp, so a test can prepare the storage beforehand. The
  // test of the stored position relies on this: its first designer has saved and gone before this
  // one is created.
  TppDesigner& Designer() {
    if (!designer_) designer_ = std::make_unique<TppDesigner>(nullptr);
    return *designer_;
  }

  std::unique_ptr<TPrivateSettingsStorage> storage_;
  std::unique_ptr<TppDesigner> designer_;
};

// All six options together, the same set the defaults test sees as bits 63, which is 2 to the 6th
// less 1.
const TppRSLOptions kAllOptions{roViewVariables, roEditVariables, roViewEvents,
                                roEditEvents,    roViewGlobals,   roEditGlobals};

TEST_F(DesignerComponentTest, DefaultsAreThoseOfAFreshComponent) {
  TppDesigner& d = Designer();
  EXPECT_EQ(d.Caption(), "DozudoDeduzuv");
  // The lowest twenty bits set, so each of twenty kinds is shown by default.
  EXPECT_EQ(d.ShowComponents().Bits(), (1u << 20) - 1);
  EXPECT_EQ(d.RSLOptions().Bits(), 63u);
  EXPECT_EQ(d.RSLInterface(), (TppRSLInterfaceOptions{riDialog, riNotebookTab}));
  EXPECT_EQ(d.IniStorageType(), "IniFile");
  EXPECT_EQ(d.IniStorageName(), "($WINSYS)\\DIrazade.ini");
  EXPECT_EQ(d.Position(), poScreenCenter);
  EXPECT_EQ(d.WindowLeft(), 100);
  EXPECT_EQ(d.WindowTop(), 50);
  EXPECT_EQ(d.WindowWidth(), 600);
  EXPECT_EQ(d.WindowHeight(), 400);
  EXPECT_TRUE(d.ShowData());
  EXPECT_TRUE(d.AllowSaveToFile());
  EXPECT_FALSE(d.AllowDataSettingsChange());
  ASSERT_NE(d.DataSettings(), nullptr);
  // Checked last: reading the properties above has not created a window.
  EXPECT_EQ(d.DesignerWindow(), nullptr);
}

// Setting the interface resets the options to what it allows, and setting the options filters them
// against the interface in force. The order of the two calls in a case therefore matters.
TEST_F(DesignerComponentTest, ScriptingInterfaceAndOptionsFollowTheirRules) {
  struct Case {
    const char* name;
    std::function<void(TppDesigner&)> steps;
    TppRSLInterfaceOptions wantInterface;
    TppRSLOptions wantOptions;
  };
  // The results follow from the defaults, both interfaces and all six options. Asking for
  // roEditEvents alone gives three options: the edit option brings roViewEvents with it, and
  // roViewVariables is there although nobody asked for it. With only the dialogs, roEditEvents is
  // dropped and roEditVariables brings roViewVariables.
  const std::vector<Case> cases{
      {"no interface clears the options", [](TppDesigner& d) { d.SetRSLInterface({}); }, {}, {}},
      {"the dialogs alone give the two variables options",
       [](TppDesigner& d) { d.SetRSLInterface({riDialog}); },
       {riDialog},
       {roViewVariables, roEditVariables}},
      {"adding the code page gives all six",
       [](TppDesigner& d) {
         // Narrows the options to two first. Without this step all six could simply be left over
         // from the defaults, and the second call would prove nothing.
         d.SetRSLInterface({riDialog});
         d.SetRSLInterface({riDialog, riNotebookTab});
       },
       {riDialog, riNotebookTab},
       kAllOptions},
      {"editing events lets them be seen",
       [](TppDesigner& d) { d.SetRSLOptions({roEditEvents}); },
       {riDialog, riNotebookTab},
       {roViewVariables, roViewEvents, roEditEvents}},
      {"editing globals lets them be seen",
       [](TppDesigner& d) { d.SetRSLOptions({roEditGlobals}); },
       {riDialog, riNotebookTab},
       {roViewVariables, roViewGlobals, roEditGlobals}},
      {"with the dialogs alone only variables options stay",
       [](TppDesigner& d) {
         // Set before the options, so that they are filtered against the dialogs alone.
         d.SetRSLInterface({riDialog});
         d.SetRSLOptions({roEditVariables, roEditEvents});
       },
       {riDialog},
       {roViewVariables, roEditVariables}},
      {"options are ignored without an interface",
       [](TppDesigner& d) {
         d.SetRSLInterface({});
         d.SetRSLOptions(kAllOptions);
       },
       {},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new designer for each case, as the expected options count from the defaults.
    TppDesigner d(nullptr);
    c.steps(d);
    EXPECT_EQ(d.RSLInterface(), c.wantInterface);
    EXPECT_EQ(d.RSLOptions(), c.wantOptions);
  }
}

// ShowComponents hides only classes that one of its kinds names. With label and memo chosen the
// other named kinds disappear, while the gadget, which no kind covers, stays in the list.
TEST_F(DesignerComponentTest, ShowComponentsLeavesTheNamedKindsAndClassesNoKindNames) {
  RegisterReportComponent(TppDesignerTestGadget::StaticClass(), "Standard Components", 30, nullptr, "Gadget", 0);
  TppDesigner d(nullptr);
  d.SetShowComponents({scLabel, scMemo});
  TStringList* list = d.ComponentClassList();
  std::vector<std::string> names;
  for (int i = 0; i < list->Count(); ++i) names.push_back(list->Strings(i));
  // The registry is shared by the whole process, so the gadget is taken out again for the tests
  // that follow. The list checked below was built while it was still registered.
  UnRegisterReportComponent(TppDesignerTestGadget::StaticClass());
  EXPECT_GE(list->IndexOf("TppLabel"), 0);
  EXPECT_GE(list->IndexOf("TppMemo"), 0);
  EXPECT_GE(list->IndexOf("TppDesignerTestGadget"), 0);
  for (const char* gone : {"TppDBText", "TppShape", "TppSubReport", "TppRegion", "TppVariable"})
    EXPECT_LT(list->IndexOf(gone), 0) << gone;
}

// Names are matched without regard to case, as "registry" and "INIFILE" show, and an unknown name
// leaves the earlier choice standing.
TEST_F(DesignerComponentTest, StorageTypeSelectsARegisteredStorageAndIgnoresOtherNames) {
  TppDesigner& d = Designer();
  d.SetIniStorageType("registry");
  EXPECT_EQ(d.IniStorageType(), "registry");
  d.SetIniStorageType("nosuch");
  EXPECT_EQ(d.IniStorageType(), "registry");
  d.SetIniStorageName("KovarDesignerTest");
  // Making the window is what puts the stored type and name into effect for the program; up to
  // here they were only kept in the component.
  ASSERT_NE(d.GetDesignerWindow(), nullptr);
  EXPECT_EQ(TppIniStoragePlugIn::GetPlugInClass(), TppRegistry::Class());
  EXPECT_EQ(TppIniStoragePlugIn::GetStorageName(), "KovarDesignerTest");
  // While the window exists a change applies at once; the choice is the whole program's.
  d.SetIniStorageType("INIFILE");
  EXPECT_EQ(TppIniStoragePlugIn::GetPlugInClass(), TppIniFile::Class());
  // The choice would outlast this designer, so the test ends on the ini file storage with its
  // default name.
  d.SetIniStorageName(TppIniFile::DefaultStorageName());
  EXPECT_EQ(TppIniStoragePlugIn::GetStorageName(), TppIniFile::DefaultStorageName());
}

TEST_F(DesignerComponentTest, EverySetterReachesTheWindowOnceItExists) {
  // The form owns both reports and is destroyed when the test body ends, before TearDown frees the
  // designer. The designer has to let go of a freed report for this to work, which the last test
  // covers.
  TForm owner(nullptr);
  owner.CreateNew();
  auto* report = new TppReport(&owner);
  auto* other = new TppReport(&owner);
  bool tabChangeCalled = false;
  TTestHandlers handlers;
  handlers.tabChange = [&](TObject*, const String&, bool&) { tabChangeCalled = true; };
  // One row per property: set acts on the component, reached looks at the window. The same rows
  // run twice, first on a designer without a window and then on one with a live window.
  struct Row {
    const char* name;
    std::function<void(TppDesigner&)> set;
    std::function<bool(TppDesigner&, TppDesignerWindow*)> reached;
  };
  // Each row is checked right after it is set, so a later row may overturn an earlier one: the
  // sizes and the place are verified before WindowState maximizes the window.
  const std::vector<Row> rows{
      {"AllowDataSettingsChange", [](TppDesigner& d) { d.SetAllowDataSettingsChange(true); },
       [](TppDesigner&, TppDesignerWindow* w) { return w->AllowDataSettingsChange; }},
      {"AllowSaveToFile", [](TppDesigner& d) { d.SetAllowSaveToFile(false); },
       [](TppDesigner&, TppDesignerWindow* w) { return !w->AllowSaveToFile; }},
      {"Caption", [](TppDesigner& d) { d.SetCaption("Layouts"); },
       [](TppDesigner&, TppDesignerWindow* w) { return w->BaseCaption() == "Layouts" && w->Caption() == "Layouts"; }},
      {"ShowData", [](TppDesigner& d) { d.SetShowData(false); },
       [](TppDesigner& d, TppDesignerWindow* w) { return !w->ShowData() && !d.ShowData(); }},
      {"TabsVisible", [](TppDesigner& d) { d.SetTabsVisible(false); },
       [](TppDesigner&, TppDesignerWindow* w) { return !w->TabsVisible() && !w->tshDesign->TabVisible(); }},
      {"WindowHeight", [](TppDesigner& d) { d.SetWindowHeight(333); },
       [](TppDesigner&, TppDesignerWindow* w) { return w->Height() == 333; }},
      {"WindowLeft", [](TppDesigner& d) { d.SetWindowLeft(21); },
       [](TppDesigner&, TppDesignerWindow* w) { return w->Left() == 21; }},
      {"WindowTop", [](TppDesigner& d) { d.SetWindowTop(22); },
       [](TppDesigner&, TppDesignerWindow* w) { return w->Top() == 22; }},
      {"WindowWidth", [](TppDesigner& d) { d.SetWindowWidth(444); },
       [](TppDesigner&, TppDesignerWindow* w) { return w->Width() == 444; }},
      {"Position", [](TppDesigner& d) { d.SetPosition(poDesigned); },
       [](TppDesigner&, TppDesignerWindow* w) { return w->Position() == poDesigned; }},
      {"WindowState", [](TppDesigner& d) { d.SetWindowState(wsMaximized); },
       [](TppDesigner&, TppDesignerWindow* w) { return w->WindowState() == wsMaximized; }},
      {"WindowTag", [](TppDesigner& d) { d.SetWindowTag(7); },
       [](TppDesigner&, TppDesignerWindow* w) { return w->Tag() == 7; }},
      {"ShowComponents", [](TppDesigner& d) { d.SetShowComponents({scLabel}); },
       [](TppDesigner&, TppDesignerWindow* w) {
         // The window's class list must have been rebuilt: a memo is offered by default and has to
         // be gone, not merely the label present.
         return w->ComponentClasses()->IndexOf("TppLabel") >= 0 && w->ComponentClasses()->IndexOf("TppMemo") < 0;
       }},
      {"Report", [&](TppDesigner& d) { d.SetReport(other); },
       [&](TppDesigner&, TppDesignerWindow* w) { return w->Report() == other; }},
      {"DataSettings",
       [](TppDesigner& d) {
         // These settings are gone when the lambda returns, so the designer must take over their
         // content. The check then wants the window to share the designer's own settings object
         // and the session type to have survived.
         TppDataSettings settings(nullptr);
         settings.SetSessionType("ADOSession");
         d.SetDataSettings(&settings);
       },
       [](TppDesigner& d, TppDesignerWindow* w) {
         return w->DataSettings == d.DataSettings() && d.DataSettings()->SessionType() == "ADOSession";
       }},
      {"OnTabChange",
       [&](TppDesigner& d) {
         d.SetOnTabChange(TppTabChangeEvent(&handlers, &TTestHandlers::TabChange));
       },
       [&](TppDesigner&, TppDesignerWindow* w) {
         bool allow = true;
         // Raises the window's event directly instead of switching pages; only the path from the
         // component's property to the handler matters here.
         w->OnTabChange.CallIfAssigned(w, "Preview", allow);
         return tabChangeCalled;
       }},
  };
  {
    // Without a window every setter only stores.
    TppDesigner stored(nullptr);
    // Starts with the first report, so that finding the other one afterwards shows the Report row
    // took effect.
    stored.SetReport(report);
    for (const Row& row : rows) row.set(stored);
    EXPECT_EQ(stored.DesignerWindow(), nullptr);
    EXPECT_EQ(stored.WindowWidth(), 444);
    EXPECT_EQ(stored.Report(), other);
    // Storing the handler must not call it. The flag also has to be false still when the live run
    // below relies on it.
    EXPECT_FALSE(tabChangeCalled);
  }
  TppDesigner& d = Designer();
  // Assigned before the window is made, to show that a new window takes over what was stored. The
  // Report row later replaces this report in the live window.
  d.SetReport(report);
  TppDesignerWindow* window = d.GetDesignerWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Report(), report);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.set(d);
    EXPECT_TRUE(row.reached(d, window));
  }
  // The getters read the live window.
  window->SetWidth(512);
  EXPECT_EQ(d.WindowWidth(), 512);
  window->SetTag(9);
  EXPECT_EQ(d.WindowTag(), 9);
}

TEST_F(DesignerComponentTest, ASecondWindowIsRefusedWithTheDesignError) {
  TppDesigner& d = Designer();
  ASSERT_NE(d.CreateDesignerWindow(), nullptr);
  // Caught by hand because the message is compared too. FAIL leaves the test if the second call
  // returns normally.
  try {
    d.CreateDesignerWindow();
    FAIL() << "no error";
  } catch (const EDesignError& e) {
    EXPECT_EQ(e.Message(), "TppDesigner.CreateDesignerWindow: DesignerWindow already exists.");
  }
}

// Two designers follow each other on the same storage, as two runs of a program would. The first
// is destroyed at the end of its block, so only the stored settings link them.
TEST_F(DesignerComponentTest, ThePositionStoredByAnEarlierRunWinsOverTheComponentsOwn) {
  {
    TppDesigner first(nullptr);
    TppDesignerWindow* window = first.GetDesignerWindow();
    window->SetBounds(31, 42, 520, 380);
    window->SavePreferences();
  }
  TppDesigner& d = Designer();
  TppDesignerWindow* window = d.GetDesignerWindow();
  EXPECT_EQ(window->Left(), 31);
  EXPECT_EQ(window->Top(), 42);
  EXPECT_EQ(window->Width(), 520);
  EXPECT_EQ(window->Height(), 380);
  // The component reports the stored width as well, not its own default of 600.
  EXPECT_EQ(d.WindowWidth(), 520);
  // Showing keeps the stored place although the component asks for a centred window.
  EXPECT_EQ(d.Position(), poScreenCenter);
  window->Show();
  TestKit::ProcessMessages();
  EXPECT_EQ(window->BoundsRect(), Rect(31, 42, 31 + 520, 42 + 380));
  window->Hide();
}

// A request starts at the window, passes through the component's OnHelp handler and ends in the
// window's LastHelpFile. The handler is called even when help is disabled; it then finds callHelp
// false.
TEST_F(DesignerComponentTest, HelpRequestsPassThroughTheComponent) {
  struct Case {
    const char* name;
    bool enableHelp;
    const char* helpFile;
    bool handlerClears;
    std::string wantFile;  // empty: no help opened
    std::string handlerSaw;
  };
  const std::vector<Case> cases{
      {"help disabled", false, "", false, "", "DIrazade.hlp"},
      {"the component's file replaces the window's", true, "x.hlp", false, "x.hlp", "x.hlp"},
      {"the handler may decline", true, "", true, "", "DIrazade.hlp"},
      {"plain", true, "", false, "DIrazade.hlp", "DIrazade.hlp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh designer for each case, so that LastHelpFile cannot still hold the result of the
    // case before.
    TppDesigner d(nullptr);
    d.SetEnableHelp(c.enableHelp);
    d.SetHelpFile(c.helpFile);
    std::string saw;
    bool sawCallHelp = false;
    TTestHandlers handlers;
    handlers.help = [&](TObject*, String& file, String&, bool& callHelp) {
      saw = file;
      sawCallHelp = callHelp;
      // Clearing the flag is how a handler declines: it has seen the file name, but no help is
      // opened.
      if (c.handlerClears) callHelp = false;
    };
    d.OnHelp = TppHelpEvent(&handlers, &TTestHandlers::Help);
    d.GetDesignerWindow()->ShowHelp("TppLabel");
    EXPECT_EQ(saw, c.handlerSaw);
    // The flag arrives with the value of EnableHelp, before the handler has had a chance to change
    // it.
    EXPECT_EQ(sawCallHelp, c.enableHelp);
    EXPECT_EQ(d.DesignerWindow()->LastHelpFile, c.wantFile);
  }
}

TEST_F(DesignerComponentTest, AnEmptyDesignerOpensModallyAndIsMadeAnewAfterClosing) {
  TppDesigner& d = Designer();
  std::vector<TppDesignerWindow*> shown;
  // Runs while the window is shown modally, so what holds only during the run, such as the Modal
  // state, is checked in here. Requests for anything but a designer window are passed over.
  TModalResponderScope responder([&](TModalRequest& r) {
    auto* window = dynamic_cast<TppDesignerWindow*>(r.Subject);
    if (r.Kind != mkForm || !window) return;
    shown.push_back(window);
    EXPECT_TRUE(window->HasState(TppDesignerState::Modal));
    EXPECT_EQ(window->Report(), nullptr);
    EXPECT_EQ(window->tbsReport->Tabs()->Count(), 0);
    EXPECT_FALSE(window->tbsReport->Visible());
    EXPECT_FALSE(window->Workspace()->Visible());
    EXPECT_EQ(window->pgcDesigner->ActivePage(), window->tshDesign);
    // The second run finds the size the first one saved (the component centres it on the screen).
    if (shown.size() == 1) window->SetBounds(12, 13, 640, 470);
    if (shown.size() == 2) {
      // The second window is a new object. It can only know 640 by 470 because closing the first
      // one saved its size to the storage.
      EXPECT_EQ(window->Width(), 640);
      EXPECT_EQ(window->Height(), 470);
    }
    // Ends the modal run, so that ShowModal returns to the test.
    window->Close();
  });
  d.ShowModal();
  // Closing a modal run frees the window. The pointers kept in shown are therefore only counted
  // afterwards, never followed.
  EXPECT_EQ(d.DesignerWindow(), nullptr);
  d.ShowModal();
  ASSERT_EQ(shown.size(), 2u);
}

// After an exception the window stays with the designer, unlike after a normal close, so a Modal
// state left on it would mislead its next use.
TEST_F(DesignerComponentTest, TheModalFlagIsClearedWhenTheRunRaises) {
  TppDesigner& d = Designer();
  // Obtained before the run, so that the responder can recognize this very window and the test can
  // check that it survives.
  TppDesignerWindow* window = d.GetDesignerWindow();
  TModalResponderScope responder([&](TModalRequest& r) {
    if (r.Kind == mkForm && r.Subject == window) throw EDesignError("raised inside the run");
  });
  EXPECT_THROW(d.ShowModal(), EDesignError);
  ASSERT_EQ(d.DesignerWindow(), window);
  EXPECT_FALSE(window->HasState(TppDesignerState::Modal));
}

TEST_F(DesignerComponentTest, FreeingTheReportLeavesDesignerAndWindowWithout) {
  TForm owner(nullptr);
  owner.CreateNew();
  auto* report = new TppReport(&owner);
  TppDesigner& d = Designer();
  d.SetReport(report);
  TppDesignerWindow* window = d.GetDesignerWindow();
  ASSERT_EQ(window->Report(), report);
  // Freed directly, not through the designer. Component and window must both drop their pointers
  // on their own, and the window must return to having no report tabs, the state in which an empty
  // designer opens.
  delete report;
  EXPECT_EQ(d.Report(), nullptr);
  EXPECT_EQ(window->Report(), nullptr);
  EXPECT_EQ(window->CurrentReport(), nullptr);
  EXPECT_EQ(window->tbsReport->Tabs()->Count(), 0);
}

}  // namespace
