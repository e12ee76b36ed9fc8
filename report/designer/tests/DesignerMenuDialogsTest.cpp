// The designer window's dialog commands, help and language reload offscreen: the Report, File
// and Help items open their registered dialogs, the text search settings item appears only
// with a dialog registered, Footer tells the workspace, F1 asks for the selected object's help
// and a change of the Report's language reloads every text of the window.
#include <gtest/gtest.h>

#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/Application.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/Menus.h"
#include "platform/gui/StatusBar.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/designer/tests/ShownDesignerWindow.h"
#include "report/designer/base/DesignerInterfaces.h"
#include "report/designer/window/DesignerWindow.h"
#include "report/designer/dialogs/OutlineSettingsDialog.h"
#include "report/designer/window/Workspace.h"
#include "report/designer/tests/DialogRun.h"
#include "report/engine/Band.h"
#include "report/engine/Report.h"
#include "report/engine/Text.h"
#include "report/foundation/MessageDialog.h"
#include "report/foundation/ResourceManager.h"
#include "report/foundation/tests/PrivateSettingsStorage.h"

namespace {

// A text search settings dialog of the test's own: only that one is registered.
class TTestTextSearchDialog : public TppCustomTextSearchSettingsDialog {
  KOVAR_CLASS(TTestTextSearchDialog, TppCustomTextSearchSettingsDialog)
  using OwnerType = TComponent;
  using TppCustomTextSearchSettingsDialog::TppCustomTextSearchSettingsDialog;
};

// What the page modules were told, in order.
std::vector<std::string> gLanguageCalls;

// Two page modules that log their language change and take a caption in the new language.
class TLanguagePage : public TppDesignModule {
  KOVAR_CLASS(TLanguagePage, TppDesignModule)
  TLanguagePage(TTabSheet* aTabSheet, TppComponentDesigner* aDesigner, const std::string& aName)
      : TppDesignModule(aTabSheet, aDesigner), name_(aName) {
    // The name serves as the page's first caption and, through name_, as its mark in the call log.
    SetCaption(aName);
  }
  // The base class handles the change before the call is logged, so an entry means that the page's
  // own reload has returned.
  void LanguageChanged(Integer aLanguageIndex) override {
    TppDesignModule::LanguageChanged(aLanguageIndex);
    gLanguageCalls.push_back(name_);
  }

 private:
  // Tells the entries of the two pages apart in the log they share.
  std::string name_;
};

// Modules are registered by class, so two pages need two classes. Each fixes its name and keeps
// the two-argument constructor that TppDesignModule itself has.
class TLanguagePage1 : public TLanguagePage {
  KOVAR_CLASS(TLanguagePage1, TLanguagePage)
  TLanguagePage1(TTabSheet* aTabSheet, TppComponentDesigner* aDesigner) : TLanguagePage(aTabSheet, aDesigner, "Page1") {}
};

class TLanguagePage2 : public TLanguagePage {
  KOVAR_CLASS(TLanguagePage2, TLanguagePage)
  TLanguagePage2(TTabSheet* aTabSheet, TppComponentDesigner* aDesigner) : TLanguagePage(aTabSheet, aDesigner, "Page2") {}
};

// SetUp builds the report but opens no window, because some tests must register dialogs or page
// modules, or write a language file, before the window exists.
class DesignerMenuDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApplication();
    RegisterReportClasses();
    // In place before any test opens a window, and released in TearDown after the window is gone.
    storage_ = std::make_unique<TPrivateSettingsStorage>("kovar-designer-menu-dialogs");
    owner_.CreateNew();
    report_ = new TppReport(&owner_);
    report_->SetName("rptMain");
    report_->CreateDefaultBands();
    label_ = new TppLabel(&owner_);
    label_->SetName("lblTitle");
    label_->SetBand(report_->FindBand(ppBandKindNo::Detail));
  }
  // May be called again within a test, but window_ must be reset first: the assignment builds the
  // new window before it destroys the old one, so two would otherwise be open at once.
  void OpenWindow() {
    window_ = ShowDesignerWindow(report_);
  }
  // The window goes first, while the report it shows still lives in owner_, and pending messages
  // are handled before the settings storage is dropped.
  void TearDown() override {
    window_.reset();
    TestKit::ProcessMessages();
    storage_.reset();
  }
  // Null when the open window has no item of that name, which is how a test sees that an item is
  // absent.
  TMenuItem* Item(const char* aName) const { return window_->MenuItemNamed(aName); }
  // Clicks the top menu before its item, so whatever the menu updates on opening is done by then.
  // Both names must exist, since neither result is checked.
  void Choose(const char* aMenu, const char* aItem) {
    Item(aMenu)->Click();
    Item(aItem)->Click();
  }

  std::unique_ptr<TPrivateSettingsStorage> storage_;
  // Owns report_ and label_, which are therefore plain pointers. It is declared before window_ and
  // so is destroyed after it.
  TForm owner_{nullptr};
  TppReport* report_ = nullptr;
  TppLabel* label_ = nullptr;
  std::unique_ptr<TppDesignerWindow> window_;
};

TEST_F(DesignerMenuDialogsTest, TheMenuItemsOpenTheirRegisteredDialogs) {
  OpenWindow();
  struct TCase {
    const char* menu;
    const char* item;
    const char* dialogClass;
  };
  const TCase cases[] = {
      {"mniFile", "mniFilePageSetup", "TppPageSetupDialog"},
      {"mniReport", "mniReportData", "TppDataDialog"},
      {"mniReport", "mniReportOutlineSettings", "TppOutlineSettingsDialog"},
      {"mniHelp", "mniHelpAbout", "TppAboutDialog"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.item);
    TDialogRun run;
    // Taken while the dialog is up and compared afterwards, so the dialog is not touched once it
    // has closed.
    TComponent* shownReport = nullptr;
    run.ShowFrom<TppForm>([&] { Choose(c.menu, c.item); },
                          [&](TppForm& d) {
                            EXPECT_EQ(d.ClassName(), c.dialogClass);
                            shownReport = d.Report();
                            // Setting a modal result ends the dialog; without it the click that
                            // opened the dialog would not return.
                            d.SetModalResult(mrCancel);
                          });
    // run is new for each case, so the count covers this one choice: no dialog gives 0 and a
    // second one gives 2.
    EXPECT_EQ(run.Shown, 1);
    if (std::string(c.item) != "mniHelpAbout") {
      EXPECT_EQ(shownReport, report_);
    }
  }
}

TEST_F(DesignerMenuDialogsTest, FindTextSettingsStandsBesideOutlineSettingsOnlyWhenADialogIsRegistered) {
  // Done before the window opens, so the window finds the dialog registered when it sets up its
  // menu.
  RegisterReplaceableForm(TppCustomTextSearchSettingsDialog::StaticClass(), TTestTextSearchDialog::StaticClass());
  OpenWindow();
  TMenuItem* report = Item("mniReport");
  // Items up to index 14 are read below, so at least 15 must exist.
  ASSERT_GT(report->Count(), 14);
  EXPECT_EQ(report->Items(12)->Caption(), "Outline Settings...");
  EXPECT_EQ(report->Items(13)->Caption(), "Find Text Settings...");
  EXPECT_EQ(report->Items(14)->Caption(), "-");
  TDialogRun run;
  run.ShowFrom<TTestTextSearchDialog>([&] { Choose("mniReport", "mniReportTextSearchSettings"); },
                                      [&](TTestTextSearchDialog& d) {
                                        EXPECT_EQ(d.Report(), report_);
                                        d.SetModalResult(mrCancel);
                                      });
  EXPECT_EQ(run.Shown, 1);
  UnregisterReplaceableForm(TppCustomTextSearchSettingsDialog::StaticClass());
  // The change is looked for in a new window, not in the one already open.
  window_.reset();
  OpenWindow();
  EXPECT_EQ(Item("mniReportTextSearchSettings"), nullptr);
  // With the item gone the separator moves up from index 14 to 13.
  EXPECT_EQ(Item("mniReport")->Items(13)->Caption(), "-");
}

TEST_F(DesignerMenuDialogsTest, FooterTellsTheWorkspaceWhetherTheReportHasAFooter) {
  OpenWindow();
  // The default bands include a footer, so the first choice removes it and the second brings one
  // back; the workspace's flag must follow both times.
  Choose("mniReport", "mniReportFooter");
  EXPECT_EQ(report_->FindBand(ppBandKindNo::Footer), nullptr);
  EXPECT_FALSE(window_->Workspace()->Footer);
  Choose("mniReport", "mniReportFooter");
  EXPECT_NE(report_->FindBand(ppBandKindNo::Footer), nullptr);
  EXPECT_TRUE(window_->Workspace()->Footer);
}

TEST_F(DesignerMenuDialogsTest, F1AsksForTheHelpOfTheSelectedComponentOrBand) {
  OpenWindow();
  // What the help was asked for: file and keyphrase.
  struct THelpSeen : TObject {
    std::vector<std::pair<String, String>> Asked;
    // Ignores the command and data it is given and reads the help file and keyphrase at the moment
    // of the call, since both are shared state that the next request may change.
    bool Help(Word, Integer, bool&) {
      Asked.emplace_back(Application->HelpFile(), ppHelpKeyword());
      return true;
    }
  } seen;
  std::vector<std::pair<String, String>>& asked = seen.Asked;
  // Application outlives this test while seen does not, so the handler is removed again on the
  // last line.
  Application->OnHelp = THelpEvent(&seen, &THelpSeen::Help);
  // Calls the form's key handler directly, with no shift keys, so the test does not depend on
  // which control has the focus.
  const auto pressF1 = [this] {
    Word key = VK_F1;
    window_->FormKeyDown(window_.get(), key, {});
  };
  window_->Design().AddToSelection(label_);
  pressF1();
  // The label has to leave the selection, or the second F1 could still ask for its help instead of
  // the band's.
  window_->Design().ClearSelection(true);
  window_->Design().ReportTreeObjectClick(report_->FindBand(ppBandKindNo::Detail));
  pressF1();
  // The keyphrase is the object's class name followed by "_Object;", so the label gives
  // "TppLabel_Object;". The order shows that each key press asked once.
  EXPECT_EQ(asked, (std::vector<std::pair<String, String>>{{"DIrazade.hlp", "TppLabel_Object;"},
                                                           {"DIrazade.hlp", "TppDetailBand_Object;"}}));
  // A help handler that declines: nothing opens.
  asked.clear();
  struct TDecline : TObject {
    // aCallHelp is passed by reference; setting it to false stops the request before it reaches
    // Application's handler, and asked stays empty.
    void Help(TObject*, String&, String&, bool& aCallHelp) { aCallHelp = false; }
  } decline;
  window_->OnHelp = TppHelpEvent(&decline, &TDecline::Help);
  pressF1();
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(window_->LastHelpFile, "");
  Application->OnHelp = THelpEvent();
}

TEST_F(DesignerMenuDialogsTest, ChangingTheReportsLanguageReloadsEveryTextOfTheWindow) {
  gLanguageCalls.clear();
  // Both modules are registered before OpenWindow so that the window creates their pages.
  RegisterDesignModule(ppDesignModuleClass<TLanguagePage1>(), "TppDesignerWindow");
  RegisterDesignModule(ppDesignModuleClass<TLanguagePage2>(), "TppDesignerWindow");
  // The process id keeps test runs going on at the same time out of each other's folder.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("kovar-designer-language-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  // Message n is string 43000 + n, so Outline Settings (1140) is 44140; 43140 is message 140,
  // which the menus do not show. The lines need no order.
  std::ofstream(folder / "rwPrint.deu", std::ios::binary)
      << "KOVAR LANGUAGE MODULE 1\r\n43131=&Datei\r\n43145=&Bericht\r\n44140=Gliederung...\r\n"
         "43140=Formular speichern\r\n43185=Entwurf\r\n43186=Vorschau\r\n43180=Bereit.\r\n43181=Links\r\n"
         "43184=Hoehe\r\n";
  TppResourceManager& manager = ppGetResourceManager();
  // Kept so that the shared manager gets its own folders back at the end.
  const std::vector<String> folders = manager.ModuleFolders();
  manager.SetModuleFolders({folder.string()});
  OpenWindow();
  // Drops whatever opening the window logged; what remains comes from the language change.
  gLanguageCalls.clear();
  report_->SetLanguage(lgGerman);
  // Captions are copied as values here and compared after the clean-up, because the window is
  // closed by then.
  const std::vector<String> texts = {Item("mniFile")->Caption(), Item("mniReport")->Caption(),
                                     Item("mniReportOutlineSettings")->Caption(), window_->tshDesign->Caption(),
                                     window_->tshPreview->Caption()};
  std::vector<String> status;
  TCollection* panels = window_->stbStatusBar->Panels();
  for (int i = 0; i < panels->Count(); ++i) status.push_back(static_cast<TStatusPanel*>(panels->Items(i))->Text());
  // Copied before the language is set back, so that later calls cannot add to it.
  const std::vector<std::string> calls = gLanguageCalls;
  // The window closes before the language returns to default, so the way back does not reload it.
  // The report's language and the manager's are then set back separately, and the folder is
  // removed once the manager no longer points to it.
  window_.reset();
  report_->SetLanguage(lgDefault);
  manager.ChangeLanguage(lgDefault);
  manager.SetModuleFolders(folders);
  std::filesystem::remove_all(folder);
  UnregisterDesignModule(ppDesignModuleClass<TLanguagePage2>(), "TppDesignerWindow");
  UnregisterDesignModule(ppDesignModuleClass<TLanguagePage1>(), "TppDesignerWindow");
  EXPECT_EQ(texts, (std::vector<String>{"&Datei", "&Bericht", "Gliederung...", "Entwurf", "Vorschau"}));
  // Panel 0 shows 43180 as it is; the others add a colon and a space, so 43181 "Links" becomes
  // "Links: ". The file has no 43182 or 43183, and Top and Width stay in English.
  EXPECT_EQ(status, (std::vector<String>{"Bereit.", "Links: ", "Top: ", "Width: ", "Hoehe: "}));
  // Each reload tells the modules last to first.
  ASSERT_FALSE(calls.empty());
  // One reload logs two names, so the log must split into whole pairs. The number of reloads is
  // left open.
  ASSERT_EQ(calls.size() % 2, 0u);
  for (std::size_t i = 0; i < calls.size(); i += 2)
    EXPECT_EQ((std::vector<std::string>{calls[i], calls[i + 1]}), (std::vector<std::string>{"Page2", "Page1"}));
}

}  // namespace
