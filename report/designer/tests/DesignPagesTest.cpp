// The page registry and the pages of a designer window, on the test bench offscreen: which
// classes a window gets, the order of its tabs, rebuilding when the registry changes, tab
// changes a page may refuse, the broadcasts, language changes; and the component designer's
// own events. A picture of the bench is saved beside the test program.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/components/ClassRegistry.h"
#include "platform/gui/Application.h"
#include "platform/gui/TestKit.h"
#include "platform/runtime/SysUtils.h"
#include "report/designer/code/CodeManager.h"
#include "report/designer/tests/DesignerBench.h"
#include "report/engine/Band.h"
#include "report/foundation/RegList.h"
#include "report/foundation/ResourceManager.h"
#include "report/foundation/tests/PrivateSettingsStorage.h"

namespace {

// What the pages were told, in order: "<caption>.<call>".
std::vector<std::string> gCalls;
// Counted up in the page destructor and set back to 0 in SetUp, so a test may compare it with
// exact totals of pages freed since it began.
int gPagesFreed = 0;

// Base of the test pages: its overrides append a line to gCalls, so a test can compare calls and
// their order as plain text. The moments that Broadcast sends are logged by the number of their
// TppDesignPageMoment value; SavePreferences on the data page, for instance, leaves "Data.4".
class TTestPage : public TppDesignModule {
  KOVAR_CLASS(TTestPage, TppDesignModule)

  TTestPage(TTabSheet* aTabSheet, TppComponentDesigner* aDesigner) : TppDesignModule(aTabSheet, aDesigner) {}
  ~TTestPage() override { ++gPagesFreed; }

  // Static, because the designer makes the pages itself and remakes them when the registry
  // changes: a test sets the switch without holding a page. It therefore applies to whichever page
  // is asked next, and SetUp puts it back.
  static inline bool RefuseActivate = false;
  // Holds the caption of the page that is to refuse CloseQuery, so one page can refuse while the
  // others agree.
  static inline std::string ClearsCloseQuery;

  // The call is logged before the refusal, so a refused change still shows in gCalls. aAllow is
  // cleared or left alone, never set to true, which keeps a refusal made before this call.
  void Activate(bool& aAllow) override {
    Log("Activate");
    if (RefuseActivate) aAllow = false;
  }
  // Logs the state that Active() gives at the moment of the call, so the tests also prove that the
  // flag has changed by the time the page is told.
  void ActiveChanged() override { Log(Active() ? "SetActive(true)" : "SetActive(false)"); }
  void PreviewStarting() override { Log("0"); }
  void PreviewEnded() override { Log("1"); }
  void DesignerClosing() override { Log("2"); }
  void CloseQuery(bool& aCanClose) override {
    Log("3");
    if (ClearsCloseQuery == Caption()) aCanClose = false;
  }
  void SavePreferences() override { Log("4"); }
  void LoadPreferences() override { Log("5"); }
  void BeforeTemplateLoad() override { Log("6"); }
  void AfterTemplateLoad() override { Log("7"); }
  void BeforeTemplateSave() override { Log("8"); }

 protected:
  // The caption is read at call time, so the prefix follows a language change.
  void Log(const std::string& call) { gCalls.push_back(Caption() + "." + call); }
};

// The data page and the code page as the system has them: captions from messages 742 and 913.
class TDataPage : public TTestPage {
  KOVAR_CLASS(TDataPage, TTestPage)
  TDataPage(TTabSheet* aTabSheet, TppComponentDesigner* aDesigner) : TTestPage(aTabSheet, aDesigner) {
    // Page orders 1, 2 and 10 are compared as text when the tabs are sorted, not as numbers.
    SetPageOrder(1);
    SetCaption(ppLoadStr(742));
  }
  // The caption was loaded in the constructor in the language of that time, so it has to be loaded
  // again here. The resource manager must already have changed its language, since ppLoadStr reads
  // from it.
  void LanguageChanged(Integer aLanguageIndex) override {
    TTestPage::LanguageChanged(aLanguageIndex);
    SetCaption(ppLoadStr(742));
  }
};

class TCalcPage : public TTestPage {
  KOVAR_CLASS(TCalcPage, TTestPage)
  TCalcPage(TTabSheet* aTabSheet, TppComponentDesigner* aDesigner) : TTestPage(aTabSheet, aDesigner) {
    SetPageOrder(2);
    SetCaption(ppLoadStr(913));
  }
  void LanguageChanged(Integer aLanguageIndex) override {
    TTestPage::LanguageChanged(aLanguageIndex);
    SetCaption(ppLoadStr(913));
  }
};

// A page whose order has two digits, there to tell sorting by text from sorting by number. Its
// caption is fixed and does not come from the messages.
class TTenthPage : public TTestPage {
  KOVAR_CLASS(TTenthPage, TTestPage)
  TTenthPage(TTabSheet* aTabSheet, TppComponentDesigner* aDesigner) : TTestPage(aTabSheet, aDesigner) {
    SetPageOrder(10);
    SetCaption("10");
  }
};

const TppDesignModuleClass kData = ppDesignModuleClass<TDataPage>();
const TppDesignModuleClass kCalc = ppDesignModuleClass<TCalcPage>();
const TppDesignModuleClass kTenth = ppDesignModuleClass<TTenthPage>();
// The registry finds a designer's pages by this name, compared exactly, so it must be spelled as
// the bench's class name is.
const String kBench = "TppDesignerBench";

// Everything registered through it is unregistered at the end of the test.
class DesignPagesTest : public ::testing::Test {
 protected:
  // Also called by hand between the cases of the table tests, after TearDown, so it has to give a
  // fresh start however often it runs.
  void SetUp() override {
    EnsureQtApplication();
    storage_ = std::make_unique<TPrivateSettingsStorage>("kovar-designpages");
    gCalls.clear();
    gPagesFreed = 0;
    TTestPage::RefuseActivate = false;
    TTestPage::ClearsCloseQuery.clear();
  }
  // The pairs are unregistered while the benches are still open, so those rebuild their pages as
  // they go. Then the benches are freed and pending messages handled before the list is reset; the
  // settings storage goes last and so outlives the windows.
  void TearDown() override {
    // A pair may stand here twice, or may have been unregistered by the test already.
    // Unregistering it again deletes nothing, so Register need not check for either.
    for (auto it = registered_.rbegin(); it != registered_.rend(); ++it) UnregisterDesignModule(it->first, it->second);
    registered_.clear();
    benches_.clear();
    TestKit::ProcessMessages();
    ResetDesignModuleListForTest();
    storage_.reset();
  }
  void Register(TppDesignModuleClass aClass, const String& aName) {
    RegisterDesignModule(aClass, aName);
    registered_.emplace_back(aClass, aName);
  }
  // The fixture owns the bench; the pointer is good until benches_ is cleared. Opening further
  // benches does not move it, since the vector holds pointers.
  TppDesignerBench* Open() {
    benches_.push_back(TppDesignerBench::Make());
    benches_.back()->Show();
    TestKit::ProcessMessages();
    return benches_.back().get();
  }
  static std::vector<TppDesignModuleClass> Modules(TClass aDesignerClass) {
    std::vector<TppDesignModuleClass> list;
    GetDesignModules(aDesignerClass, list);
    return list;
  }
  // A click on the tab with the caption, as a user makes it.
  static void ClickTab(TppDesignerBench* bench, const String& caption) {
    // The position of a caption in TabCaptions serves as the tab index for TabRect, so both must
    // count the tabs alike. The click goes to the middle of the tab, and with equal captions the
    // first one is taken.
    TPageControl* pages = bench->PageControl();
    const std::vector<String> captions = bench->TabCaptions();
    for (Integer i = 0; i < static_cast<Integer>(captions.size()); ++i) {
      if (captions[static_cast<std::size_t>(i)] != caption) continue;
      const TRect r = pages->TabRect(i);
      TestKit::Click(pages, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
      TestKit::ProcessMessages();
      return;
    }
    // FAIL returns from this helper alone: the test is marked as failed but carries on after the
    // call.
    FAIL() << "no tab " << caption;
  }

  // Members are destroyed in reverse order, so the benches go before the storage here as well, as
  // in TearDown.
  std::unique_ptr<TPrivateSettingsStorage> storage_;
  std::vector<std::pair<TppDesignModuleClass, String>> registered_;
  std::vector<std::unique_ptr<TppDesignerBench>> benches_;
};

TEST_F(DesignPagesTest, UnregisteringBeforeAnyRegistrationCreatesNoList) {
  // The library's start-up registered the code page: it is out for the test and back after it.
  struct TCodePageBack {
    // Done by constructor and destructor because a failing ASSERT leaves the test body at once;
    // the code page is registered again even then.
    TCodePageBack() { UnregisterDesignModule(ppDesignModuleClass<TraCodeManager>(), "TppDesignerWindow"); }
    ~TCodePageBack() { RegisterDesignModule(ppDesignModuleClass<TraCodeManager>(), "TppDesignerWindow"); }
  } codePageBack;
  ResetDesignModuleListForTest();
  ASSERT_FALSE(DesignModuleListCreated());
  // Put straight into the class registry, which needs no page list. Without this the later check
  // that the class is gone would pass for nothing.
  RegisterClass(kData->Class);
  UnregisterDesignModule(kData, kBench);
  EXPECT_FALSE(DesignModuleListCreated());
  EXPECT_EQ(GetClass("TDataPage"), nullptr) << "taken out of the class registry all the same";
  // Nil and empty arguments do nothing at all.
  RegisterDesignModule(nullptr, kBench);
  // Had this call gone as far as registering the class, the last check would find TDataPage again.
  RegisterDesignModule(kData, "");
  UnregisterDesignModule(nullptr, kBench);
  EXPECT_FALSE(DesignModuleListCreated());
  EXPECT_EQ(GetClass("TDataPage"), nullptr);
}

TEST_F(DesignPagesTest, TheRegistryKeepsOnePairOnceInOrderPerFormName) {
  struct Case {
    const char* Name;
    std::vector<std::pair<TppDesignModuleClass, String>> Registrations;
    std::vector<TppDesignModuleClass> ForBench;
    std::vector<TppDesignModuleClass> ForOther;
  };
  // No designer class of this name is at hand to ask GetDesignModules with, so its pages are read
  // from the list itself: the form name is the string, the page class the object beside it.
  const String other = "TppOtherDesigner";
  const std::vector<Case> cases{
      {"the same pair twice", {{kData, kBench}, {kData, kBench}}, {kData}, {}},
      {"two classes under one name", {{kCalc, kBench}, {kData, kBench}}, {kCalc, kData}, {}},
      {"a second form name", {{kData, other}, {kCalc, kBench}, {kTenth, other}}, {kCalc}, {kData, kTenth}},
      {"names compared exactly", {{kData, "tppdesignerbench"}}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    for (const auto& [cls, name] : c.Registrations) Register(cls, name);
    EXPECT_EQ(Modules(TppDesignerBench::StaticClass()), c.ForBench);
    std::vector<TppDesignModuleClass> forOther;
    // Fetched anew for each case, because TearDown resets the list between them.
    TppRegList* list = GetDesignModuleList();
    for (int i = 0; i < list->Count(); ++i)
      if (list->Strings(i) == other) forOther.push_back(static_cast<TppDesignModuleClass>(list->Objects(i)));
    EXPECT_EQ(forOther, c.ForOther);
    // Registered again or not, each class stays findable by name for the streams.
    for (const auto& [cls, name] : c.Registrations) EXPECT_EQ(GetClass(cls->Class->ClassName()), cls->Class);
    // Ends the case as a test would end, so that its registrations do not show in the next one;
    // the SetUp after it leaves the state that the framework's own TearDown expects.
    TearDown();
    SetUp();
  }
}

TEST_F(DesignPagesTest, EveryAddAndDeleteIsToldOnceToEveryOpenDesigner) {
  TppDesignerBench* first = Open();
  TppDesignerBench* second = Open();
  Register(kData, kBench);
  EXPECT_EQ(first->ModulesChangedCount, 1);
  EXPECT_EQ(second->ModulesChangedCount, 1);
  Register(kData, kBench);  // already there: no add
  // The name belongs to another designer, yet the count goes from 1 to 2: the notice is not
  // filtered by form name.
  Register(kCalc, "TppOtherDesigner");
  EXPECT_EQ(first->ModulesChangedCount, 2);
  UnregisterDesignModule(kData, kBench);
  EXPECT_EQ(first->ModulesChangedCount, 3);
  EXPECT_EQ(second->ModulesChangedCount, 3);
  UnregisterDesignModule(kData, kBench);  // gone already: no delete
  EXPECT_EQ(second->ModulesChangedCount, 3);
}

// Calc has order 2 and the tenth page order 10; as text "10" comes before "2", because the first
// characters decide. Design and Preview follow the registered pages whatever their order.
TEST_F(DesignPagesTest, TabsAreOrderedByTheTextOfThePageOrderBeforeDesignAndPreview) {
  struct Case {
    const char* Name;
    std::vector<TppDesignModuleClass> Classes;
    std::vector<String> Tabs;
  };
  const std::vector<Case> cases{
      {"none", {}, {"Design", "Preview"}},
      {"registered calc first", {kCalc, kData}, {"Data", "Calc", "Design", "Preview"}},
      {"10 sorts before 2", {kCalc, kTenth}, {"10", "Calc", "Design", "Preview"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    for (TppDesignModuleClass cls : c.Classes) Register(cls, kBench);
    TppDesignerBench* bench = Open();
    EXPECT_EQ(bench->TabCaptions(), c.Tabs);
    // The window opens on the design page even when registered pages stand before it.
    EXPECT_EQ(bench->PageControl()->ActivePage(), bench->DesignSheet());
    for (int i = 0; i < bench->Pages().Count(); ++i) {
      EXPECT_EQ(bench->Pages().Pages(i)->Report(), bench->BenchReport());
      EXPECT_EQ(bench->Pages().Pages(i)->Designer(), bench);
      EXPECT_EQ(bench->Pages().Pages(i)->TabSheet()->PageControl(), bench->PageControl());
    }
    TearDown();
    SetUp();
  }
}

// Follows the count of freed pages through two open benches. The first registration finds no pages
// to free; the second frees one calc page per bench, 2 in all. Unregistering frees two pages per
// bench, 4 more, and leaves each with a new calc page; closing the benches frees those last 2.
TEST_F(DesignPagesTest, RegisteringLaterRebuildsThePagesOfEveryOpenDesigner) {
  TppDesignerBench* first = Open();
  TppDesignerBench* second = Open();
  EXPECT_EQ(first->TabCaptions(), (std::vector<String>{"Design", "Preview"}));
  Register(kCalc, kBench);
  EXPECT_EQ(gPagesFreed, 0);
  Register(kData, kBench);
  // Each bench made its calc page anew: the two old ones are freed.
  EXPECT_EQ(gPagesFreed, 2);
  for (TppDesignerBench* bench : {first, second})
    EXPECT_EQ(bench->TabCaptions(), (std::vector<String>{"Data", "Calc", "Design", "Preview"}));
  UnregisterDesignModule(kData, kBench);
  EXPECT_EQ(gPagesFreed, 2 + 4);
  EXPECT_EQ(second->TabCaptions(), (std::vector<String>{"Calc", "Design", "Preview"}));
  // Both bench pointers are dangling from here on. The calc page stays registered until TearDown.
  benches_.clear();
  EXPECT_EQ(gPagesFreed, 2 + 4 + 2) << "a designer frees its pages";
}

TEST_F(DesignPagesTest, APageAskedOnEnteringAndLeavingMayKeepItsTab) {
  Register(kData, kBench);
  Register(kCalc, kBench);
  TppDesignerBench* bench = Open();
  // Drops whatever the pages logged while the window opened, so the lists below hold the clicks
  // alone.
  gCalls.clear();
  ClickTab(bench, "Calc");
  EXPECT_EQ(gCalls, (std::vector<std::string>{"Calc.Activate", "Calc.SetActive(true)"}));
  // Pages are numbered in the order of registration: data is 0 and calc is 1.
  EXPECT_TRUE(bench->Pages().Pages(1)->Active());

  gCalls.clear();
  ClickTab(bench, "Data");
  // The page being left is asked first and told it is inactive before the page being entered is
  // asked. Activate is thus called both on entering and on leaving.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"Calc.Activate", "Calc.SetActive(false)", "Data.Activate",
                                              "Data.SetActive(true)"}));

  // A refusing page keeps its tab and is not told anything further.
  TTestPage::RefuseActivate = true;
  gCalls.clear();
  ClickTab(bench, "Design");
  EXPECT_EQ(gCalls, (std::vector<std::string>{"Data.Activate"}));
  EXPECT_EQ(bench->PageControl()->ActivePage()->Caption(), "Data");
  EXPECT_TRUE(bench->Pages().PageOfSheet(bench->PageControl()->ActivePage())->Active());
}

TEST_F(DesignPagesTest, BroadcastsReachEveryPageInOrderAndCloseQueryStopsAtARefusal) {
  Register(kCalc, kBench);
  Register(kData, kBench);
  TppDesignerBench* bench = Open();
  // Code 3, CloseQuery, is left out because it can stop halfway; it is checked by itself below.
  for (Integer code : {0, 1, 2, 4, 5, 6, 7, 8}) {
    SCOPED_TRACE(code);
    gCalls.clear();
    EXPECT_TRUE(bench->Pages().Broadcast(static_cast<TppDesignPageMoment>(code)));
    const std::string suffix = "." + std::to_string(code);
    // Registration order, not tab order.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"Calc" + suffix, "Data" + suffix}));
  }
  gCalls.clear();
  EXPECT_TRUE(bench->Pages().Broadcast(TppDesignPageMoment::CloseQuery));
  EXPECT_EQ(gCalls, (std::vector<std::string>{"Calc.3", "Data.3"}));
  // Calc was registered first and so is asked first; a refusal by the data page would not show
  // that the round stops.
  TTestPage::ClearsCloseQuery = "Calc";
  gCalls.clear();
  EXPECT_FALSE(bench->Pages().Broadcast(TppDesignPageMoment::CloseQuery));
  EXPECT_EQ(gCalls, (std::vector<std::string>{"Calc.3"})) << "the later page is not asked";
}

TEST_F(DesignPagesTest, ALanguageChangeCopiesEachPagesNewCaptionToItsTab) {
  Register(kData, kBench);
  Register(kCalc, kBench);
  TppDesignerBench* bench = Open();
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("kovar-pagelanguage-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  // Messages 742 and 913 stand in the module under 43742 and 43913, that is with 43000 added.
  // Binary mode keeps the line ends as written, and the stream, being a temporary, is closed at
  // the end of the statement, before the manager reads the file.
  std::ofstream(folder / "rwPrint.deu", std::ios::binary)
      << "KOVAR LANGUAGE MODULE 1\r\n43742=Daten\r\n43913=Rechnen\r\n";
  TppResourceManager& manager = ppGetResourceManager();
  const std::vector<String> folders = manager.ModuleFolders();
  manager.SetModuleFolders({folder.string()});
  ASSERT_TRUE(manager.ChangeLanguage(lgGerman));
  // Comes after the manager's change: the pages load their captions again during this call and
  // would otherwise get the old ones.
  bench->LanguageChanged(lgGerman);
  const std::vector<String> tabs = bench->TabCaptions();
  // The manager goes back to the default language without the bench being told, so the page still
  // reports German below. The tabs were read beforehand, and the checks wait until the global
  // state is restored.
  manager.ChangeLanguage(lgDefault);
  manager.SetModuleFolders(folders);
  std::filesystem::remove_all(folder);
  EXPECT_EQ(tabs, (std::vector<String>{"Daten", "Rechnen", "Design", "Preview"}));
  EXPECT_EQ(bench->Pages().Pages(0)->LanguageIndex(), lgGerman);
}

// ---- the component designer's own events ----

struct Handlers : TObject {
  std::vector<std::string> Help;
  TppDesignerSelectionList* Selection = nullptr;
  // Notes the arguments as they arrived, then overwrites them. They are references, so the caller
  // can check that the new values travel back through the designer, and through the page when it
  // was asked first.
  void OnHelp(TObject* Sender, String& aHelpFile, String& aKeyphrase, bool& aCallHelp) {
    Help.push_back(std::string(Sender ? Sender->ClassName() : "nil") + "|" + aHelpFile + "|" + aKeyphrase + "|" +
                   (aCallHelp ? "true" : "false"));
    aHelpFile = "Other.hlp";
    aKeyphrase = "TppLabel_Object;";
    aCallHelp = false;
  }
  void Selected(TppDesignerSelectionList* aList) { Selection = aList; }
};

// Counts the notices in a variable of the test, because the bench takes over the hook itself.
struct Hook : TppFormDesignerHook {
  int* Count;
  explicit Hook(int* aCount) : Count(aCount) {}
  TComponent* CreateComponent(TClass, TComponent*, Integer, Integer, Integer, Integer) override { return nullptr; }
  void Modified() override { ++*Count; }
};

TEST_F(DesignPagesTest, HelpFromTheDesignerOrAPageReachesOnHelpAndComesBackChanged) {
  Register(kData, kBench);
  TppDesignerBench* bench = Open();
  Handlers handlers;
  bench->OnHelp = TppHelpEvent(&handlers, &Handlers::OnHelp);
  struct Case {
    const char* Name;
    bool FromPage;
  };
  for (const Case& c : {Case{"designer", false}, Case{"page", true}}) {
    SCOPED_TRACE(c.Name);
    handlers.Help.clear();
    // Set anew for each case, since the handler changes all three values.
    String file = ppHelpFileName, keyword = "TppReport_Object;";
    bool callHelp = true;
    if (c.FromPage)
      bench->Pages().Pages(0)->DoHelp(bench->Workspace(), file, keyword, callHelp);
    else
      bench->DoHelp(bench->Workspace(), file, keyword, callHelp);
    // The workspace is the sender in both cases: a page passes the original sender on and does not
    // put itself in its place.
    EXPECT_EQ(handlers.Help, (std::vector<std::string>{"TppWorkspace|DIrazade.hlp|TppReport_Object;|true"}));
    EXPECT_EQ(file, "Other.hlp");
    EXPECT_EQ(keyword, "TppLabel_Object;");
    EXPECT_FALSE(callHelp);
  }
  // Without a handler the values stay as they were.
  bench->OnHelp = nullptr;
  String file = ppHelpFileName, keyword = "k";
  bool callHelp = true;
  bench->Pages().Pages(0)->DoHelp(bench, file, keyword, callHelp);
  EXPECT_EQ(file, "DIrazade.hlp");
  EXPECT_TRUE(callHelp);
}

TEST_F(DesignPagesTest, SelectionModifiedStatusAndWindowStyle) {
  TppDesignerBench* bench = Open();
  Handlers handlers;
  bench->OnSelectionChanged = TppSetSelectionEvent(&handlers, &Handlers::Selected);
  TppDesignerSelectionList selection;
  selection.Add(bench->BenchReport());
  bench->DoSelectionChanged(&selection);
  EXPECT_EQ(handlers.Selection, &selection);

  // No hook: nothing, and nothing raises. A hook and a report being designed: told.
  int modified = 0;
  // The report is put in design before the first notice, so that the missing hook is the one
  // reason nothing happens.
  bench->BenchReport()->SetDesigning(true, false);
  EXPECT_FALSE(bench->HasFormDesignerHook());
  bench->NotifyModified();
  bench->SetFormDesignerHook(std::make_unique<Hook>(&modified));
  EXPECT_TRUE(bench->HasFormDesignerHook());
  bench->NotifyModified();
  EXPECT_EQ(modified, 1);
  bench->BenchReport()->SetDesigning(false, false);
  bench->NotifyModified();
  EXPECT_EQ(modified, 1) << "a report not in design is not the host's business";

  EXPECT_TRUE(bench->QueryTrue());
  EXPECT_EQ(bench->GetStatusBar(), nullptr);
  // This extended style gives a top-level window its own button on the taskbar.
  EXPECT_NE(bench->StyleWord(GWL_EXSTYLE) & WS_EX_APPWINDOW, 0u);
}

TEST_F(DesignPagesTest, TheBenchShowsRulersGridBandsAndHistory) {
  TppDesignerBench* bench = Open();
  TStringList entry;
  for (const char* item : {"Journal", "1", "0"}) entry.Add(item);
  bench->History()->AddDocument("Journal", &entry);
  // Four bands, each with its own upright ruler beside it and a divider below it.
  TppReport* report = bench->BenchReport();
  // Asserted, not merely expected, because the loop below indexes the rulers and dividers from 0
  // to 3.
  ASSERT_EQ(report->BandCount(), 4);
  ASSERT_EQ(bench->VerticalRulers().size(), 4u);
  ASSERT_EQ(bench->Dividers().size(), 4u);
  // Running top of the current band. A first band 40 pixels high, for example, has its divider at
  // 40 and puts the next ruler at 40 + 16 = 56.
  Integer top = 0;
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const Integer height = report->GetBand(i)->GetSpHeight();
    EXPECT_EQ(bench->Workspace()->BandHeights()->Strings(i), IntToStr(height));
    EXPECT_EQ(bench->VerticalRulers()[static_cast<std::size_t>(i)]->Top(), top);
    EXPECT_EQ(bench->VerticalRulers()[static_cast<std::size_t>(i)]->Height(), height);
    EXPECT_EQ(bench->VerticalRulers()[static_cast<std::size_t>(i)]->Orientation(), roVertical);
    EXPECT_EQ(bench->Dividers()[static_cast<std::size_t>(i)]->Top(), top + height);
    EXPECT_EQ(bench->Dividers()[static_cast<std::size_t>(i)]->Height(), 16);
    top += height + 16;
  }
  EXPECT_EQ(bench->HorizontalRuler()->Units(), utInches);
  EXPECT_TRUE(bench->Workspace()->DisplayGrid());
  const TMenuItem* file = bench->FileMenu();
  // The document added to the history is the fourth item, so the count must hold before Items(3)
  // is read.
  ASSERT_EQ(file->Count(), 4);
  EXPECT_EQ(file->Items(3)->Caption(), "&1 Journal");

  // On Linux this link leads to the running program, so the picture lands beside it whatever the
  // working directory is.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
  const std::filesystem::path picture = program.parent_path() / "designer-bench.png";
  TestKit::SaveScreenshot(bench, picture.string());
  EXPECT_TRUE(std::filesystem::exists(picture));
}

}  // namespace
