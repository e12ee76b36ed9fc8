// The designer window offscreen, as a real form: page modules and their order, report tabs,
// the caption, the preview page with its layout snapshot, refused and failing page changes,
// and the application hook of a window whose construction failed.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/components/ClassRegistry.h"
#include "platform/gui/Application.h"
#include "platform/gui/Messages.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/designer/tests/ShownDesignerWindow.h"
#include "report/designer/window/DesignerWindow.h"
#include "report/designer/window/Workspace.h"
#include "report/designer/tests/EventHandlers.h"
#include "report/engine/Band.h"
#include "report/engine/BandClasses.h"
#include "report/engine/ChildReport.h"
#include "report/engine/Report.h"
#include "report/engine/ReportModule.h"
#include "report/engine/ReportTemplate.h"
#include "report/engine/SubReport.h"
#include "report/engine/Text.h"
#include "report/foundation/EventIds.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/tests/PrivateSettingsStorage.h"
#include "report/preview/Viewer.h"

namespace {

// Shows a designer window offscreen on a report that SetUp builds with one label, "lblTitle", and
// checks pages, tabs, caption, preview and closing through the window's own controls. The window
// makes its pages itself from registered classes, so the page classes here report back through
// this list and through static fields instead of pointers held by a test. Classes go in through
// Register, before or after Open, and TearDown frees the window before it takes them out again.
// SetUp clears this list; a test that asks the pages more than once clears it in between.
std::vector<std::string> gAsked;

class TOrderPage : public TppDesignModule {
  KOVAR_CLASS(TOrderPage, TppDesignModule)
  TOrderPage(TTabSheet* aTabSheet, TppComponentDesigner* aDesigner, Integer aOrder, const char* aCaption)
      : TppDesignModule(aTabSheet, aDesigner) {
    // The window makes a page from its class with only a tab sheet and a designer, so each
    // subclass fixes its order and caption here in its constructor.
    SetPageOrder(aOrder);
    SetCaption(aCaption);
  }
  void CloseQuery(bool& aCanClose) override {
    // The caption is noted before the refusal is decided, so a page that refuses is itself the
    // last entry of the list.
    gAsked.push_back(Caption());
    if (Caption() == Refuser) aCanClose = false;
  }
  // Caption of the page that refuses to close. Empty means no page refuses, as none of the
  // subclasses has an empty caption. It outlives a test, so SetUp clears it.
  static inline std::string Refuser;
};

class TPageOne : public TOrderPage {
  KOVAR_CLASS(TPageOne, TOrderPage)
  TPageOne(TTabSheet* s, TppComponentDesigner* d) : TOrderPage(s, d, 1, "One") {}
};
class TPageTwo : public TOrderPage {
  KOVAR_CLASS(TPageTwo, TOrderPage)
  TPageTwo(TTabSheet* s, TppComponentDesigner* d) : TOrderPage(s, d, 2, "Two") {}
};
// Order 10 shows that orders are compared as text: "10" stands before "2" because '1' sorts before
// '2'.
class TPageTen : public TOrderPage {
  KOVAR_CLASS(TPageTen, TOrderPage)
  TPageTen(TTabSheet* s, TppComponentDesigner* d) : TOrderPage(s, d, 10, "Ten") {}
};
// A label that notes whether the designer's workspace showed while it was read.
class TLoadWatchLabel : public TppLabel {
  KOVAR_CLASS(TLoadWatchLabel, TppLabel)
  using TppLabel::TppLabel;
  void Loaded() override {
    TppLabel::Loaded();
    // Window is null outside the part a test measures, so ReadWhileShown counts only while a test
    // has set it, whereas Read counts each load.
    if (Window && Window->Workspace()->Visible()) ++ReadWhileShown;
    ++Read;
  }
  // Not owned. The test sets it just before the close it measures and puts it back to null right
  // after, so a later load cannot reach a freed window.
  static inline TppDesignerWindow* Window = nullptr;
  static inline int Read = 0;
  static inline int ReadWhileShown = 0;
};

// Notes, when asked whether the window may close, the caption the layout's title label has then.
class TCaptionWatchPage : public TppDesignModule {
  KOVAR_CLASS(TCaptionWatchPage, TppDesignModule)
  TCaptionWatchPage(TTabSheet* s, TppComponentDesigner* d) : TppDesignModule(s, d) { SetCaption("Watch"); }
  void CloseQuery(bool&) override {
    // The label is looked up by name at the moment of the question, because putting a layout back
    // may replace the object a kept pointer would name. The answer flag is left alone, so this
    // page never refuses.
    auto* label = Form ? dynamic_cast<TppLabel*>(Form->FindComponent("lblTitle")) : nullptr;
    gAsked.push_back(label ? label->Caption() : "(no label)");
  }
  static inline TComponent* Form = nullptr;
};
// A page that cannot be made: the window's construction fails after its hook is installed.
class TBrokenPage : public TppDesignModule {
  KOVAR_CLASS(TBrokenPage, TppDesignModule)
  TBrokenPage(TTabSheet* s, TppComponentDesigner* d) : TppDesignModule(s, d) { throw EDesignError("broken page"); }
};

const String kWindow = "TppDesignerWindow";

// Hears the report's production start and changes a label's caption, as a script
// does; it is no component of the report's form, so the layout does not carry it.
class TLayoutChangingScript : public TppCommunicator {
  KOVAR_CLASS(TLayoutChangingScript, TppCommunicator)
  explicit TLayoutChangingScript(TComponent* aForm) : TppCommunicator(nullptr), form_(aForm) {
    // Subscribes to the start of production. EventNotify still checks the event id, so a
    // notification of another kind changes nothing.
    EventNotifies().Include(ppEvent::ProducerStartProduction);
  }
  void EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) override {
    TppCommunicator::EventNotify(aSender, aEventID, aParams);
    if (aEventID != ppEvent::ProducerStartProduction) return;
    // Found by name at each production start, as the layout's label may be a new object by then;
    // if there is none, nothing is changed.
    if (auto* label = dynamic_cast<TppLabel*>(form_->FindComponent("lblTitle")))
      label->SetCaption("Changed by the script");
  }

 private:
  TComponent* form_;
};

class DesignerWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApplication();
    RegisterReportClasses();
    // Made before any window opens, so that settings are kept in the test's own place rather than
    // the user's.
    storage_ = std::make_unique<TPrivateSettingsStorage>("kovar-designer-window");
    gAsked.clear();
    TOrderPage::Refuser.clear();
    owner_.CreateNew();
    // The form owns the report and the label, so the tests free neither unless they delete the
    // report on purpose.
    report_ = new TppReport(&owner_);
    report_->SetName("rptMain");
    report_->CreateDefaultBands();
    label_ = new TppLabel(&owner_);
    label_->SetName("lblTitle");
    label_->SetCaption("Before");
    // CreateDefaultBands must have run by now, as it makes the detail band found here.
    label_->SetBand(report_->FindBand(ppBandKindNo::Detail));
  }
  void TearDown() override {
    // The window goes first, while the classes of its pages are still registered and the private
    // settings storage still exists. The classes are then taken out in reverse order, pending
    // messages are run, and the storage goes last.
    window_.reset();
    for (auto it = registered_.rbegin(); it != registered_.rend(); ++it) UnregisterDesignModule(*it, kWindow);
    registered_.clear();
    TestKit::ProcessMessages();
    storage_.reset();
  }
  // Tests register pages through here so that TearDown can undo it; a class registered directly
  // would still give its page to the windows of later tests.
  void Register(TppDesignModuleClass aClass) {
    RegisterDesignModule(aClass, kWindow);
    registered_.push_back(aClass);
  }
  TppDesignerWindow* Open(TppReport* aReport) {
    window_ = ShowDesignerWindow(aReport);
    return window_.get();
  }
  std::vector<String> PageCaptions() const {
    std::vector<String> captions;
    for (Integer i = 0; i < window_->pgcDesigner->PageCount(); ++i)
      captions.push_back(window_->pgcDesigner->Pages(i)->Caption());
    return captions;
  }
  std::vector<String> ReportTabs() const {
    std::vector<String> tabs;
    for (int i = 0; i < window_->tbsReport->Tabs()->Count(); ++i) tabs.push_back(window_->tbsReport->Tabs()->Strings(i));
    return tabs;
  }
  // The subreport is named and placed in its band before InitNewComponent. The user name is what
  // its tab shows before the colon, and its inner Report() can then take bands of its own.
  TppSubReport* AddSubReport(TppBand* aBand, const char* aName) {
    auto* sub = new TppSubReport(&owner_);
    sub->SetUserName(aName);
    sub->SetBand(aBand);
    sub->InitNewComponent();
    return sub;
  }
  bool PreviewMenusEnabled() const {
    // True only if all eight items are enabled, the three top menus and the five file items below;
    // one disabled item makes it false.
    bool enabled = window_->mniEdit->Enabled() && window_->mniView->Enabled() && window_->mniReport->Enabled();
    for (const char* name : {"mniFileNew", "mniFileOpen", "mniFileSaveAs", "mniFilePageSetup",
                             "mniFileSaveSubReportToFile"})
      enabled = enabled && window_->MenuItemNamed(name)->Enabled();
    return enabled;
  }
  // Use this instead of label_ once a snapshot may have been put back, since the layout's
  // components can then be new objects.
  TppLabel* LabelNow() { return dynamic_cast<TppLabel*>(owner_.FindComponent("lblTitle")); }

  std::unique_ptr<TPrivateSettingsStorage> storage_;
  std::vector<TppDesignModuleClass> registered_;
  TForm owner_{nullptr};
  TppReport* report_ = nullptr;
  TppLabel* label_ = nullptr;
  std::unique_ptr<TppDesignerWindow> window_;
};

TEST_F(DesignerWindowTest, FormHasItsControlsAndStartsOnTheDesignPage) {
  TppDesignerWindow* w = Open(nullptr);
  EXPECT_EQ(w->Caption(), "DozudoDeduzuv");
  for (const char* name : {"pgcDesigner", "tshDesign", "tshPreview", "tbsReport", "pnlDesign", "pnlHorizontalRuler",
                           "pnlVerticalRuler", "sbxWorkspace", "pbxBackground", "Panel3", "Panel4", "stbStatusBar",
                           "mnuMain", "dckDesignTop", "dckDesignBottom", "dckDesignLeft", "dckDesignRight"})
    EXPECT_NE(w->FindComponent(name), nullptr) << name;
  EXPECT_EQ(w->pnlHorizontalRuler->Height(), 23);
  EXPECT_EQ(w->pnlVerticalRuler->Width(), 23);
  EXPECT_EQ(w->sbxWorkspace->Color(), clBtnShadow);
  EXPECT_EQ(w->tbsReport->Font()->Name(), "Small Fonts");
  EXPECT_EQ(w->pgcDesigner->ActivePage(), w->tshDesign);
  // Without a host the host's items are gone and Save has its shortcut.
  EXPECT_EQ(w->MenuItemNamed("mniFileSaveForm"), nullptr);
  EXPECT_EQ(w->MenuItemNamed("mniViewObjectInspector"), nullptr);
  EXPECT_EQ(w->MenuItemNamed("mniFileSave")->ShortCut(), ShortCut('S', {ssCtrl}));
  EXPECT_EQ(w->stbStatusBar->Panels()->Count(), 5);
  // The toolbar manager filled the top dock.
  ASSERT_NE(w->Toolbars(), nullptr);
  EXPECT_GT(static_cast<TWinControl*>(w->FindComponent("dckDesignTop"))->ControlCount(), 0);
}

TEST_F(DesignerWindowTest, ModulePagesStandFirstInTheTextOrderOfTheirPageOrder) {
  Register(ppDesignModuleClass<TPageTwo>());
  Register(ppDesignModuleClass<TPageOne>());
  Open(report_);
  // The code page the library registers at start-up stands among them by its order 2, before
  // "Two", which was registered after it.
  EXPECT_EQ(PageCaptions(), (std::vector<String>{"One", "Calc", "Two", "Design", "Preview"}));
  // Registered while the window is open: the pages are made again, "10" before "2".
  Register(ppDesignModuleClass<TPageTen>());
  EXPECT_EQ(PageCaptions(), (std::vector<String>{"One", "Ten", "Calc", "Two", "Design", "Preview"}));
  // Closing asks the pages in list order and stops at the first refusal: "Ten", registered
  // last, is not asked.
  TOrderPage::Refuser = "One";
  // The layout is modified: the save prompt that follows the pages is answered No.
  TModalResponderScope discard([](TModalRequest& r) {
    // Only message boxes are answered; other modal requests are left as they are.
    if (r.Kind == mkMessage) r.Result = mrNo;
  });
  EXPECT_FALSE(window_->NotifyModules(TppDesignPageMoment::CloseQuery));
  // The list order is the order of registration, Two, One, Ten, and not the tab order One, Ten,
  // Two. Two agrees, One refuses, and the round ends there. The library's own code page does not
  // write to this list.
  EXPECT_EQ(gAsked, (std::vector<std::string>{"Two", "One"}));
  gAsked.clear();
  // CanClose must ask in the same way and pass the refusal on.
  EXPECT_FALSE(window_->CanClose());
  EXPECT_EQ(gAsked, (std::vector<std::string>{"Two", "One"}));
  gAsked.clear();
  TOrderPage::Refuser.clear();
  EXPECT_TRUE(window_->CanClose());
  // With nobody refusing, the round reaches the last page registered.
  EXPECT_EQ(gAsked, (std::vector<std::string>{"Two", "One", "Ten"}));
}

TEST_F(DesignerWindowTest, ReportTabsListTheSubreportsDepthFirstAndFollowTheirRemoval) {
  TppBand* detail = report_->FindBand(ppBandKindNo::Detail);
  TppSubReport* orders = AddSubReport(detail, "Orders");
  auto* ordersDetail = new TppDetailBand(&owner_);
  // The band is hung into the inner report of "Orders", so "Lines" lies one level deeper and the
  // tabs read main, Orders, Lines.
  ordersDetail->SetReport(orders->Report());
  TppSubReport* lines = AddSubReport(ordersDetail, "Lines");
  TppDesignerWindow* w = Open(report_);
  EXPECT_EQ(ReportTabs(), (std::vector<String>{"Main: No Data Pipeline Assigned", "Orders: No Data Pipeline Assigned",
                                               "Lines: No Data Pipeline Assigned"}));
  EXPECT_TRUE(w->tbsReport->Visible());
  EXPECT_EQ(w->CurrentReport(), report_);
  EXPECT_EQ(w->TabReport(2), lines->Report());
  // The inner subreport goes first, while the report that holds it still exists. Three tabs become
  // two, and the tab set stays visible because there is still a choice.
  delete lines;
  EXPECT_EQ(ReportTabs().size(), 2u);
  EXPECT_TRUE(w->tbsReport->Visible());
  delete orders;
  EXPECT_EQ(ReportTabs(), (std::vector<String>{"Main: No Data Pipeline Assigned"}));
  // One remaining tab offers no choice, so the tab set hides itself.
  EXPECT_FALSE(w->tbsReport->Visible());
  // The window is still open on this report and must drop its references by itself. The fixture's
  // pointer is cleared too, so nothing uses the freed object.
  delete report_;
  report_ = nullptr;
  EXPECT_EQ(w->Report(), nullptr);
  EXPECT_EQ(w->CurrentReport(), nullptr);
}

TEST_F(DesignerWindowTest, ASingleReportHasNoTabSet) {
  TppDesignerWindow* w = Open(report_);
  EXPECT_EQ(ReportTabs().size(), 1u);
  EXPECT_FALSE(w->tbsReport->Visible());
  // Opening the window is what puts the report into its design state.
  EXPECT_TRUE(report_->InDesignState());
}

TEST_F(DesignerWindowTest, CaptionNamesTheTemplateAndAReadOnlyFile) {
  TppDesignerWindow* w = Open(report_);
  EXPECT_EQ(w->Caption(), "DozudoDeduzuv");
  const std::filesystem::path file = storage_->Root() / "Journal";
  // The file has to exist on disk, since the read-only mark comes from its permissions.
  std::ofstream(file) << "layout";
  report_->Template()->SetFileName(file.string());
  report_->SetSaveAsTemplate(true);
  w->UpdateCaption();
  EXPECT_EQ(w->Caption(), "DozudoDeduzuv: " + file.string());
  ::chmod(file.c_str(), 0444);
  // The permissions are looked at when the caption is updated, so the changed mode shows only
  // after this call.
  w->UpdateCaption();
  EXPECT_EQ(w->Caption(), "DozudoDeduzuv: " + file.string() + " [Read Only]");
  ::chmod(file.c_str(), 0644);
  w->SetCaption("X");
  // SetCaption replaces only the part before the colon. The file name is added again without a
  // call to UpdateCaption, and the mark is gone because the file is writable once more.
  EXPECT_EQ(w->Caption(), "X: " + file.string());
  // A report that does not keep its layout as a template is still named after its file.
  report_->SetSaveAsTemplate(false);
  w->SetCaption("X");
  EXPECT_EQ(w->Caption(), "X: " + file.string());
  report_->Template()->SetFileName("");
  w->SetCaption("X");
  // With no file name the colon goes as well.
  EXPECT_EQ(w->Caption(), "X");
}

TEST_F(DesignerWindowTest, ThePreviewRunsOnASnapshotOfTheLayoutWhenTheReportHasCode) {
  // Checked first, because the next line makes the report's code module from this class, and that
  // module is what makes the preview take a snapshot.
  ASSERT_NE(GetClass("TraCodeModule"), nullptr);
  TppReportModule::CreateForReport(GetClass("TraCodeModule"), report_);
  // Stands in for a script that changes the layout while the pages are made.
  // Stands in for a script: it hears the report start production and changes the layout.
  TLayoutChangingScript script(&owner_);
  report_->AddEventNotify(&script);
  // Set before the preview so that the check after it can tell whether the modified flag survives
  // putting the layout back.
  report_->SetModified(true);
  TppDesignerWindow* w = Open(report_);
  w->ActivatePage(w->tshPreview);
  EXPECT_EQ(w->pgcDesigner->ActivePage(), w->tshPreview);
  EXPECT_TRUE(w->HasSnapshot());
  EXPECT_TRUE(w->HasState(TppDesignerState::Previewing));
  EXPECT_NE(w->Viewer()->GetCurrentPage(), nullptr);
  EXPECT_FALSE(PreviewMenusEnabled());
  // The change stays in the live layout for as long as the preview shows; it is undone only on the
  // way back to the design page.
  EXPECT_EQ(LabelNow()->Caption(), "Changed by the script");
  w->ActivatePage(w->tshDesign);
  EXPECT_EQ(w->pgcDesigner->ActivePage(), w->tshDesign);
  EXPECT_FALSE(w->HasSnapshot());
  // The label is found afresh, as the restored layout need not hold the object label_ points to.
  ASSERT_NE(LabelNow(), nullptr);
  EXPECT_EQ(LabelNow()->Caption(), "Before");
  EXPECT_TRUE(report_->Modified());
  EXPECT_TRUE(PreviewMenusEnabled());
  // Saving and reading the snapshot must not leave the template with another storage target.
  EXPECT_EQ(report_->Template()->SaveTo(), stFile);
}

// Closed from the preview page, the window first puts back the layout the script changed, and
// only then asks its pages.
TEST_F(DesignerWindowTest, ClosingFromThePreviewRestoresTheLayoutBeforeThePagesAreAsked) {
  TppReportModule::CreateForReport(GetClass("TraCodeModule"), report_);
  TLayoutChangingScript script(&owner_);
  report_->AddEventNotify(&script);
  Register(ppDesignModuleClass<TCaptionWatchPage>());
  // The reader makes components from their class names, so the class must be registered before a
  // snapshot holding this label can be read back.
  RegisterClass(TLoadWatchLabel::StaticClass());
  auto* watch = new TLoadWatchLabel(&owner_);
  watch->SetName("lblWatch");
  watch->SetBand(report_->FindBand(ppBandKindNo::Detail));
  TCaptionWatchPage::Form = &owner_;
  TppDesignerWindow* w = Open(report_);
  w->ActivatePage(w->tshPreview);
  ASSERT_EQ(LabelNow()->Caption(), "Changed by the script");
  // Set only once the preview is up, and the counters are zeroed with it, so that they cover the
  // loading done by CanClose alone.
  TLoadWatchLabel::Window = w;
  TLoadWatchLabel::Read = TLoadWatchLabel::ReadWhileShown = 0;
  // The layout is modified: the save prompt that follows the pages is answered No.
  TModalResponderScope discard([](TModalRequest& r) {
    if (r.Kind == mkMessage) r.Result = mrNo;
  });
  EXPECT_TRUE(w->CanClose());
  TLoadWatchLabel::Window = nullptr;
  TCaptionWatchPage::Form = nullptr;
  // Exactly one load: the snapshot is read back once during the close.
  EXPECT_EQ(TLoadWatchLabel::Read, 1);
  EXPECT_EQ(TLoadWatchLabel::ReadWhileShown, 0) << "nothing is drawn from a half-read layout";
  EXPECT_TRUE(w->Workspace()->Visible());
  // The page found "Before" and not the script's text, which proves that the layout was back when
  // the question came.
  EXPECT_EQ(gAsked, (std::vector<std::string>{"Before"}));
  EXPECT_FALSE(w->HasSnapshot());
  EXPECT_EQ(report_->Template()->SaveTo(), stFile);
}

TEST_F(DesignerWindowTest, WithoutCodeThePreviewTakesNoSnapshot) {
  TppDesignerWindow* w = Open(report_);
  w->ActivatePage(w->tshPreview);
  EXPECT_EQ(w->pgcDesigner->ActivePage(), w->tshPreview);
  EXPECT_FALSE(w->HasSnapshot());
  EXPECT_NE(w->Viewer()->GetCurrentPage(), nullptr);
  w->ActivatePage(w->tshDesign);
  // label_ can be used directly here, since without a snapshot the layout is not read again and
  // the object stays the same.
  EXPECT_EQ(label_->Caption(), "Before");
}

TEST_F(DesignerWindowTest, ACodeErrorInThePreviewIsShownAndTheWindowStaysOnDesign) {
  TTestHandlers script;
  // BeforePrint fires while the preview makes its pages, so the error arises in the middle of the
  // page change.
  script.notify = [](TObject*) { throw ECodeError("Undeclared identifier: Foo"); };
  report_->BeforePrint = TNotifyEvent(&script, &TTestHandlers::Notify);
  TppDesignerWindow* w = Open(report_);
  std::vector<String> boxes;
  TModalResponderScope responder([&](TModalRequest& r) {
    if (r.Kind == mkMessage) boxes.push_back(r.Text);
  });
  w->ActivatePage(w->tshPreview);
  // One box with the bare error text: the window catches the error itself, and nothing escapes
  // from ActivatePage.
  EXPECT_EQ(boxes, (std::vector<String>{"Undeclared identifier: Foo"}));
  EXPECT_EQ(w->pgcDesigner->ActivePage(), w->tshDesign);
  EXPECT_FALSE(w->HasState(TppDesignerState::Previewing));
  EXPECT_TRUE(PreviewMenusEnabled());
}

TEST_F(DesignerWindowTest, OnTabChangeMayRefuseThePreview) {
  TppDesignerWindow* w = Open(report_);
  std::vector<String> asked;
  int changed = 0;
  TTestHandlers handlers;
  handlers.tabChange = [&](TObject*, const String& tab, bool& allow) {
    asked.push_back(tab);
    // The flag is left untouched for other tabs, so the way back to "Design" is allowed.
    if (tab == "Preview") allow = false;
  };
  handlers.notify = [&](TObject*) { ++changed; };
  w->OnTabChange = TppTabChangeEvent(&handlers, &TTestHandlers::TabChange);
  w->OnTabChanged = TNotifyEvent(&handlers, &TTestHandlers::Notify);
  w->ActivatePage(w->tshPreview);
  EXPECT_EQ(w->pgcDesigner->ActivePage(), w->tshDesign);
  // The refused change to "Preview" is followed by a question for "Design", because the window
  // returns there. Two questions are asked, but OnTabChanged comes only once.
  EXPECT_EQ(asked, (std::vector<String>{"Preview", "Design"}));
  EXPECT_EQ(changed, 1);
  EXPECT_TRUE(PreviewMenusEnabled());
}

TEST_F(DesignerWindowTest, HiddenTabsKeepTheReportOutOfTheViewerUntilThePreviewShows) {
  TppDesignerWindow* w = Open(report_);
  // With the tabs visible the viewer holds the report from the start, before any preview.
  EXPECT_EQ(w->Viewer()->GetReport(), report_);
  w->SetTabsVisible(false);
  EXPECT_EQ(w->Viewer()->GetReport(), nullptr);
  EXPECT_EQ(w->pgcDesigner->ActivePage(), w->tshDesign);
  w->ActivatePage(w->tshPreview);
  EXPECT_EQ(w->Viewer()->GetReport(), report_);
}

TEST_F(DesignerWindowTest, AFailedConstructionLeavesNoHookBehind) {
  Register(ppDesignModuleClass<TBrokenPage>());
  EXPECT_THROW(
      {
        auto* w = new TppDesignerWindow(nullptr);
        delete w;
      },
      EDesignError);
  // Sends a key message through the application's hooks as a real key press would. A hook left by
  // the failed window would be called on an object that no longer exists; false means that none
  // took the message.
  TMessage message{};
  message.Msg = CM_APPKEYDOWN;
  EXPECT_FALSE(Application->CallHooks(message));
}

}  // namespace
