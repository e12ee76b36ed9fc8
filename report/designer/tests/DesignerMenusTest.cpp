// The designer window's main menu offscreen: its items, captions, shortcuts and separators,
// the file commands against real layout files in a temporary folder, the Report and View
// menus, and the help request.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QScreen>
#include <QtWidgets/QWidget>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/components/ComponentStreams.h"
#include "platform/gui/Application.h"
#include "platform/gui/Button.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/ListView.h"
#include "platform/gui/Menus.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/Streams.h"
#include "report/designer/tests/EventHandlers.h"
#include "report/designer/tests/ShownDesignerWindow.h"
#include "report/designer/base/DesignerInterfaces.h"
#include "report/designer/window/DesignPages.h"
#include "report/designer/window/DesignerWindow.h"
#include "report/designer/dialogs/PageSetupDialog.h"
#include "report/designer/dialogs/ReportDialogOpeners.h"
#include "report/designer/tests/DialogRun.h"
#include "platform/gui/Edit.h"
#include "platform/gui/PageControl.h"
#include "report/designer/window/DocHistory.h"
#include "report/designer/docks/FontComboBox.h"
#include "report/designer/docks/FormatToolbar.h"
#include "report/designer/wizards/LabelTemplateWizard.h"
#include "report/designer/wizards/NewDialog.h"
#include "report/designer/window/Ruler.h"
#include "report/designer/docks/ToolbarButton.h"
#include "report/designer/wizards/Wizard.h"
#include "report/designer/window/Workspace.h"
#include "report/designer/tests/LayoutReader.h"
#include "report/engine/Band.h"
#include "report/engine/BandClasses.h"
#include "report/engine/Report.h"
#include "report/engine/ReportTemplate.h"
#include "report/engine/SubReport.h"
#include "report/engine/Text.h"
#include "report/foundation/Forms.h"
#include "report/foundation/PrinterSetup.h"
#include "report/foundation/Units.h"
#include "report/foundation/tests/PrivateSettingsStorage.h"

namespace {

std::string ReadFile(const std::filesystem::path& aPath) {
  std::ifstream in(aPath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The captions of a menu's items, separators as "-", shortcuts after a tab.
std::vector<String> Items(TMenuItem* aMenu) {
  std::vector<String> items;
  for (int i = 0; i < aMenu->Count(); ++i) {
    TMenuItem* item = aMenu->Items(i);
    String text = item->Caption();
    if (item->ShortCut() != 0) text += "\t" + ShortCutToText(item->ShortCut());
    items.push_back(text);
  }
  return items;
}

class DesignerMenusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApplication();
    RegisterReportClasses();
    storage_ = std::make_unique<TPrivateSettingsStorage>("kovar-designer-menus");
    owner_.CreateNew();
    report_ = new TppReport(&owner_);
    report_->SetName("rptMain");
    report_->CreateDefaultBands();
    label_ = new TppLabel(&owner_);
    label_->SetName("lblTitle");
    label_->SetCaption("Before");
    label_->SetBand(report_->FindBand(ppBandKindNo::Detail));
    report_->SetSaveAsTemplate(true);
    window_ = ShowDesignerWindow(report_);
  }
  void TearDown() override {
    window_.reset();
    TestKit::ProcessMessages();
    storage_.reset();
  }
  std::filesystem::path Folder() const { return storage_->Root(); }
  TMenuItem* Item(const char* aName) const { return window_->MenuItemNamed(aName); }
  // Clicks the item after opening its menu, as the user does.
  void Choose(const char* aMenu, const char* aItem) {
    Item(aMenu)->Click();
    Item(aItem)->Click();
  }
  TppLabel* LabelNow() { return dynamic_cast<TppLabel*>(owner_.FindComponent("lblTitle")); }
  // Answers the label wizard's dialog with three-across address labels and OK, counting in
  // aShown the times it showed.
  // Counts each Page Setup that appears and answers it: whatever it does, it leaves the dialog.
  static TModalResponder PageSetupAnswer(int& aShown, std::function<void(TppPageSetupDialog&)> aAnswer) {
    return [&aShown, aAnswer = std::move(aAnswer)](TModalRequest& r) {
      auto* dialog = dynamic_cast<TppPageSetupDialog*>(r.Subject);
      if (r.Kind != mkForm || !dialog) return;
      ++aShown;
      aAnswer(*dialog);
    };
  }
  static TModalResponder LabelWizardAnswer(int& aShown) {
    return [&aShown](TModalRequest& r) {
      auto* dialog = dynamic_cast<TppLabelTemplateWizardDialog*>(r.Subject);
      if (r.Kind != mkForm || !dialog) return;
      ++aShown;
      const Integer at = dialog->lbxLabels->Items()->IndexOf("5160 - Address");
      ASSERT_GE(at, 0);
      dialog->lbxLabels->SetItemIndex(at);
      dialog->lbxLabels->OnChange.CallIfAssigned(dialog->lbxLabels);
      TestKit::Click(dialog->btnOK);
    };
  }
  // A subreport "Totals" in the detail band, listed as the window's second tab: the window lists
  // a report's subreports when it is given the report.
  TppSubReport* AddTotalsSubreport() {
    auto* sub = new TppSubReport(&owner_);
    sub->SetUserName("Totals");
    sub->SetBand(report_->FindBand(ppBandKindNo::Detail));
    sub->InitNewComponent();
    window_->SetReport(nullptr);
    window_->SetReport(report_);
    TestKit::ProcessMessages();
    return sub;
  }

  std::unique_ptr<TPrivateSettingsStorage> storage_;
  TForm owner_{nullptr};
  TppReport* report_ = nullptr;
  TppLabel* label_ = nullptr;
  std::unique_ptr<TppDesignerWindow> window_;
};

// A report wizard that only counts its runs.
class TCountingWizard : public TppCustomReportWizard {
  KOVAR_CLASS(TCountingWizard, TppCustomReportWizard)
  using OwnerType = TComponent;
  using TppCustomReportWizard::TppCustomReportWizard;
  static String GetDescription(TClass) { return "Counting Wizard"; }
  bool Execute() override {
    ++runs;
    return false;
  }
  TppCustomReport* GetReport() override { return nullptr; }
  String GetReportText() override { return ""; }
  static inline int runs = 0;
};

// A report wizard that notes whether the watched report is being updated and then raises, or
// asks for its report (the window answers) and leaves it rebuilt or asks for the preview.
class TRebuildWizard : public TppCustomReportWizard {
  KOVAR_CLASS(TRebuildWizard, TppCustomReportWizard)
  using OwnerType = TComponent;
  using TppCustomReportWizard::TppCustomReportWizard;
  static String GetDescription(TClass) { return "Rebuild Wizard"; }
  enum TEnd { Rebuild, Raise, Preview };
  bool Execute() override {
    // Read before the window's answer: clearing the layout makes the default bands within an
    // update of their own.
    updating = watched && (watched->Flags() & ppcfUpdating) != 0;
    if (end == Raise) throw Exception("wizard failed");
    TppCustomReport* report = nullptr;
    DoCreateReport("", report);
    given = report;
    if (end == Preview) SetResultKind(2);
    return true;
  }
  TppCustomReport* GetReport() override { return given; }
  String GetReportText() override { return ""; }
  static inline TEnd end = Rebuild;
  static inline TppCustomReport* watched = nullptr;
  static inline TppCustomReport* given = nullptr;
  static inline bool updating = false;
};

// Answers file dialogs with a file of the folder and records every request.
struct TAnswers {
  std::vector<String> seen;  // "open", "save" or the message's text
  String file;
  TModalResponderScope scope{[this](TModalRequest& r) {
    if (r.Kind == mkMessage) {
      seen.push_back(r.Text);
      r.Result = Result;
    } else if (r.Kind == mkFileOpen || r.Kind == mkFileSave) {
      seen.push_back(r.Kind == mkFileOpen ? "open" : "save");
      r.Result = file.empty() ? mrCancel : mrOk;
      r.Value = file;
    }
  }};
  Integer Result = 0;
};

TEST_F(DesignerMenusTest, TheMenusHoldTheirItemsWithCaptionsShortcutsAndSeparators) {
  struct Menu {
    const char* name;
    std::vector<String> items;
  };
  const Menu menus[] = {
      {"mniFile",
       {"&New...\tCtrl+N", "New &Report", "&Open...\tCtrl+O", "&Close", "-", "&Save\tCtrl+S", "Save &As...", "-",
        "&Load SubReport...", "S&ave SubReport...", "-", "Loa&d From File...", "Sa&ve to File...", "-",
        "Load SubReport From File...", "Save SubReport To File...", "-", "Page Set&up...", "&Print\tCtrl+P", "-",
        "Print to &File Setup..."}},
      {"mniEdit",
       {"&Undo", "&Redo", "-", "Cu&t\tCtrl+X", "&Copy\tCtrl+C", "&Paste\tCtrl+V", "&Delete\tCtrl+Del",
        "Se&lect All\tCtrl+A", "-", "Bring to &Front", "Send to &Back"}},
      {"mniView", {"Toolbars", "&Rulers", "&Grid Options...", "-", "&Show Data"}},
      {"mniReport",
       {"&Data...", "-", "&Title", "&Summary", "-", "Header", "Footer", "-", "Page Style", "-", "&Groups...\tCtrl+G",
        "-", "Outline Settings...", "-", "&Portrait", "&Landscape", "-", "&Cache Pages", "P&ass Setting", "-",
        "&Units"}},
      {"mniReportPassSetting", {"&One Pass", "&Two Pass"}},
      {"mniReportUnits", {"&Screen Pixels", "&Printer Pixels", "&Inches", "&Millimeters", "&Thousandths of MM"}},
      {"mniHelp", {"&Help Topics", "-", "&About"}},
  };
  for (const Menu& menu : menus) {
    SCOPED_TRACE(menu.name);
    EXPECT_EQ(Items(Item(menu.name)), menu.items);
  }
  TMenuItem* bar = window_->mnuMain->Items();
  ASSERT_EQ(bar->Count(), 5);
  const char* captions[] = {"&File", "&Edit", "&View", "&Report", "&Help"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(bar->Items(i)->Caption(), captions[i]);
    EXPECT_EQ(bar->Items(i)->GroupIndex(), 10 * (i + 1));
  }
  EXPECT_EQ(Item("mniFileSaveForm"), nullptr);
  EXPECT_FALSE(Item("mniEditRedo")->Enabled());
  EXPECT_TRUE(Item("mniViewRulers")->Checked());
}

TEST_F(DesignerMenusTest, SaveUnderTheDefaultNameOrOnAReadOnlyFileAsksForAName) {
  const std::filesystem::path readOnly = Folder() / "locked.rtm";
  std::ofstream(readOnly) << "old";
  ::chmod(readOnly.c_str(), 0444);
  struct Case {
    String name;
    std::vector<String> seen;
  };
  const Case cases[] = {{"", {"save"}},
                        {"New Report", {"save"}},
                        {(Folder() / "My New Report.rtm").string(), {"save"}},
                        {readOnly.string(), {"File is read-only.", "save"}}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    report_->Template()->SetFileName(c.name);
    TAnswers answers;
    answers.file = (Folder() / ("saved" + std::to_string(++n) + ".rtm")).string();
    Choose("mniFile", "mniFileSave");
    EXPECT_EQ(answers.seen, c.seen);
    EXPECT_EQ(ReadFile(answers.file).rfind("TPF0", 0), 0u) << "the binary form is written";
    EXPECT_EQ(report_->Template()->FileName(), answers.file);
    EXPECT_EQ(window_->DocHistory()->GetCount() > 0, true);
  }
  ::chmod(readOnly.c_str(), 0644);
  // A named, writable file is stored without a question.
  TAnswers answers;
  label_->SetCaption("Stored");
  Choose("mniFile", "mniFileSave");
  EXPECT_TRUE(answers.seen.empty());
  EXPECT_NE(ReadFile(report_->Template()->FileName()).find("Stored"), std::string::npos);
}

// A Save As that cannot write leaves the layout under its old name: the next Save writes there.
TEST_F(DesignerMenusTest, AFailedSaveAsLeavesTheLayoutUnderItsOldName) {
  const std::filesystem::path first = Folder() / "first.rtm";
  report_->Template()->SetFileName(first.string());
  {
    TAnswers answers;
    Choose("mniFile", "mniFileSave");
    ASSERT_TRUE(std::filesystem::exists(first));
  }
  // A folder no file can be made in, even by the superuser.
  const std::filesystem::path unwritable = "/proc/self/second.rtm";
  {
    TAnswers answers;
    answers.file = unwritable.string();
    String failure;
    try {
      Choose("mniFile", "mniFileSaveAs");
    } catch (const Exception& e) {
      failure = e.Message();
    }
    EXPECT_EQ(answers.seen, std::vector<String>{"save"});
    EXPECT_NE(failure.find("Cannot write /proc/self/second.rtm"), String::npos) << failure;
  }
  EXPECT_FALSE(std::filesystem::exists(unwritable));
  EXPECT_EQ(report_->Template()->FileName(), first.string());
  EXPECT_EQ(window_->Caption().find("second.rtm"), String::npos) << window_->Caption();
  label_->SetCaption("Kept");
  TAnswers answers;
  Choose("mniFile", "mniFileSave");
  EXPECT_TRUE(answers.seen.empty()) << "no name asked for";
  EXPECT_NE(ReadFile(first.string()).find("Kept"), std::string::npos);
}

// Save As starts where the open layout lies, else in the user's documents: never in the folder
// the program was started from.
TEST_F(DesignerMenusTest, SaveAsStartsInTheLayoutsFolderElseInTheDocuments) {
  const std::filesystem::path layouts = Folder() / "layouts";
  const std::filesystem::path documents = Folder() / "documents";
  std::filesystem::create_directories(layouts);
  std::filesystem::create_directories(documents);
  std::ofstream(layouts / "journal.rtm") << "old";
  setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
  struct TUnset {
    ~TUnset() { unsetenv("XDG_DOCUMENTS_DIR"); }
  } unset;
  struct Case {
    String fileName;
    std::filesystem::path folder;
  };
  const Case cases[] = {{(layouts / "journal.rtm").string(), layouts},
                        {(layouts / "not yet saved.rtm").string(), layouts},
                        {"", documents},
                        {"New Report", documents},
                        {(Folder() / "gone" / "journal.rtm").string(), documents}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileName);
    report_->Template()->SetFileName(c.fileName);
    std::vector<String> folders;
    TModalResponderScope scope([&](TModalRequest& r) {
      if (r.Kind != mkFileSave) return;
      folders.push_back(r.Folder);
      r.Result = mrCancel;
    });
    Choose("mniFile", "mniFileSaveAs");
    EXPECT_EQ(folders, std::vector<String>{c.folder.string()}) << "the Save As dialog appeared once";
    EXPECT_EQ(report_->Template()->FileName(), c.fileName) << "Cancel keeps the name";
  }
}

// Edit > Delete of the selected label: the Format toolbar no longer shows its font, but the
// designer's default one.
TEST_F(DesignerMenusTest, AfterDeletingALabelTheFormatToolbarShowsTheDefaultFont) {
  auto* format = dynamic_cast<TppCustomFormatToolbar*>(window_->FindComponent("Format"));
  ASSERT_NE(format, nullptr);
  TFont font;
  font.SetName("Courier New");
  font.SetSize(24);
  font.SetStyle(TFontStyles{fsBold});
  label_->SetFont(&font);
  window_->Design().ClearSelection(false);
  window_->Design().AddToSelection(label_);
  TestKit::ProcessMessages();
  ASSERT_EQ(format->FontSizeComboBox()->Text(), "24") << "the selected label's font";
  ASSERT_TRUE(format->BoldButton()->Down());
  Choose("mniEdit", "mniEditDelete");
  TestKit::ProcessMessages();
  ASSERT_EQ(LabelNow(), nullptr) << "the label is deleted";
  EXPECT_EQ(format->FontComboBox()->Text(), "Arial");
  EXPECT_EQ(format->FontSizeComboBox()->Text(), "10");
  EXPECT_FALSE(format->BoldButton()->Down());
  EXPECT_EQ(window_->DefaultFont()->Size(), 10) << "new text takes the default font again";
}

// Ctrl+S acts as opening the File menu and choosing Save: the opening decides whether Save
// can store, from the template as it is when the key is pressed.
TEST_F(DesignerMenusTest, CtrlSSavesOnlyWhenTheFileMenuWouldEnableSave) {
  const std::filesystem::path own = Folder() / "own.rtm";
  TppTemplate* tpl = report_->Template();
  tpl->SetFileName(own.string());
  std::vector<TModalKind> asked;
  TModalResponderScope answer([&](TModalRequest& r) {
    asked.push_back(r.Kind);
    r.Result = mrCancel;
  });
  Item("mniFile")->Click();
  ASSERT_TRUE(Item("mniFileSave")->Enabled());
  // Stored to a database without its settings, Save is disabled: nothing is asked or stored.
  tpl->SetSaveTo(stDatabase);
  TestKit::PressKey('S', {ssCtrl});
  EXPECT_FALSE(Item("mniFileSave")->Enabled());
  EXPECT_TRUE(asked.empty());
  // Back on its named file, the key stores at once though the menu was last left disabled.
  tpl->SetSaveTo(stFile);
  TestKit::PressKey('S', {ssCtrl});
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(ReadFile(own).rfind("TPF0", 0), 0u) << "the binary form is written";
}

TEST_F(DesignerMenusTest, SaveToFileWritesTheTextFormAndLeavesTheTemplateAsItWas) {
  const std::filesystem::path own = Folder() / "own.rtm";
  report_->Template()->SetFileName(own.string());
  report_->Template()->SetSaveTo(stDatabase);
  window_->UpdateCaption();
  const String before = window_->Caption();
  TAnswers answers;
  answers.file = (Folder() / "text.rtm").string();
  label_->SetCaption("It's written");
  label_->SetmmLeft(12700);
  label_->SetmmTop(3175);
  Choose("mniFile", "mniFileSaveToFile");
  EXPECT_EQ(answers.seen, (std::vector<String>{"save"}));
  const std::string text = ReadFile(answers.file);
  EXPECT_EQ(text.rfind("object rptMain: TppReport", 0), 0u) << text;
  EXPECT_NE(text.find("object lblTitle: TppLabel"), std::string::npos);
  // A reader of its own finds the label's block and its stored place and caption.
  std::map<std::string, std::string> stored = layoutreader::ReadComponent(answers.file, "lblTitle");
  EXPECT_EQ((std::vector<std::string>{stored["Class"], stored["Caption"], stored["mmLeft"], stored["mmTop"]}),
            (std::vector<std::string>{"TppLabel", "It's written", "12700", "3175"}));
  EXPECT_EQ(report_->Template()->Format(), ftBinary);
  EXPECT_EQ(report_->Template()->SaveTo(), stDatabase);
  EXPECT_EQ(report_->Template()->FileName(), own.string());
  EXPECT_EQ(window_->Caption(), before);
  EXPECT_FALSE(std::filesystem::exists(own));
}

// Save SubReport To File keeps the subreport template's own binary form and its storage.
TEST_F(DesignerMenusTest, SaveSubReportToFileKeepsTheBinaryFormAndTheTemplateAsItWas) {
  AddTotalsSubreport();
  window_->tbsReport->SetTabIndex(1);
  TppCustomReport* child = window_->CurrentReport();
  ASSERT_EQ(child, window_->TabReport(1));
  const std::filesystem::path own = Folder() / "totals.rtm";
  child->Template()->SetFileName(own.string());
  child->Template()->SetSaveTo(stDatabase);
  window_->UpdateCaption();
  const String caption = window_->Caption();
  TAnswers answers;
  answers.file = (Folder() / "sub.rtm").string();
  Choose("mniFile", "mniFileSaveSubReportToFile");
  EXPECT_EQ(answers.seen, (std::vector<String>{"save"}));
  EXPECT_EQ(ReadFile(answers.file).rfind("TPF0", 0), 0u) << "the binary form is written";
  EXPECT_EQ(child->Template()->Format(), ftBinary);
  EXPECT_EQ(child->Template()->SaveTo(), stDatabase);
  EXPECT_EQ(child->Template()->FileName(), own.string());
  EXPECT_EQ(window_->Caption(), caption);
  EXPECT_FALSE(std::filesystem::exists(own));
}

TEST_F(DesignerMenusTest, ADamagedFileKeepsTheOldLayoutAndTheOldName) {
  const std::filesystem::path own = Folder() / "own.rtm";
  report_->Template()->SetFileName(own.string());
  report_->Template()->SetSaveTo(stDatabase);
  const std::filesystem::path damaged = Folder() / "damaged.rtm";
  std::ofstream(damaged) << "TPF0\x07garbage that is no layout";
  report_->SetModified(false);
  TAnswers answers;
  answers.file = damaged.string();
  EXPECT_ANY_THROW(Choose("mniFile", "mniFileLoadFromFile"));
  EXPECT_EQ(answers.seen, (std::vector<String>{"open"}));
  EXPECT_EQ(report_->Template()->FileName(), own.string());
  EXPECT_EQ(report_->Template()->SaveTo(), stDatabase);
  ASSERT_NE(LabelNow(), nullptr);
  EXPECT_EQ(LabelNow()->Caption(), "Before");
  // Open takes the file's name only for a load that works.
  report_->Template()->SetSaveTo(stFile);
  EXPECT_ANY_THROW(Choose("mniFile", "mniFileOpen"));
  EXPECT_EQ(answers.seen, (std::vector<String>{"open", "open"}));
  EXPECT_EQ(report_->Template()->FileName(), own.string());
  ASSERT_NE(LabelNow(), nullptr);
  EXPECT_EQ(LabelNow()->Caption(), "Before");
}

TEST_F(DesignerMenusTest, LoadFromFileBringsTheStoredLayoutAndOpenRecordsItInTheHistory) {
  const std::filesystem::path stored = Folder() / "stored.rtm";
  label_->SetCaption("Stored");
  report_->Template()->SetFileName(stored.string());
  report_->Template()->Save();
  label_->SetCaption("Changed");
  report_->SetModified(false);
  report_->Template()->SetFileName((Folder() / "other.rtm").string());
  report_->Template()->SetSaveTo(stDatabase);
  {
    TAnswers answers;
    answers.file = stored.string();
    Choose("mniFile", "mniFileLoadFromFile");
    EXPECT_EQ(answers.seen, (std::vector<String>{"open"}));
  }
  ASSERT_NE(LabelNow(), nullptr);
  EXPECT_EQ(LabelNow()->Caption(), "Stored");
  EXPECT_EQ(report_->Template()->SaveTo(), stDatabase);
  EXPECT_EQ(report_->Template()->FileName(), (Folder() / "other.rtm").string());

  report_->Template()->SetSaveTo(stFile);
  LabelNow()->SetCaption("Changed");
  report_->SetModified(false);
  TAnswers answers;
  answers.file = stored.string();
  Choose("mniFile", "mniFileOpen");
  EXPECT_EQ(LabelNow()->Caption(), "Stored");
  ASSERT_GE(window_->DocHistory()->GetCount(), 1);
  TStrings* data = window_->DocHistory()->GetMenuItemData(window_->DocHistory()->GetMenuItem(0));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->Text(), stored.string() + "\r\n1\r\n0\r\n");
}

// A layout read from its form, without code or data of its own, is as it was read: its designer
// shown, its pages visited and its preview made, closing asks nothing.
TEST_F(DesignerMenusTest, ALayoutReadFromItsFormAndOnlyLookedAtClosesWithoutAsking) {
  TForm form(nullptr);
  form.CreateNew();
  ComponentFromText(
      "object Form1: TForm\r\n"
      "  object rptRead: TppReport\r\n"
      "    PassSetting = psTwoPass\r\n"
      "    Version = '7.04'\r\n"
      "    object ppHeaderBand1: TppHeaderBand\r\n"
      "      mmHeight = 13229\r\n"
      "      object lblRead: TppLabel\r\n"
      "        Caption = 'Read'\r\n"
      "      end\r\n"
      "    end\r\n"
      "    object ppDetailBand1: TppDetailBand\r\n"
      "      mmHeight = 6350\r\n"
      "    end\r\n"
      "  end\r\n"
      "end\r\n",
      &form);
  auto* read = dynamic_cast<TppReport*>(form.FindComponent("rptRead"));
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->BandCount(), 2);
  EXPECT_FALSE(read->Modified()) << "as read";
  std::unique_ptr<TppDesignerWindow> window = ShowDesignerWindow(read);
  EXPECT_FALSE(read->Modified()) << "shown";
  for (int i = 0; i < window->Pages().Count(); ++i) {
    window->ActivatePage(window->Pages().Pages(i)->TabSheet());
    TestKit::ProcessMessages();
  }
  window->ActivatePage(window->tshPreview);
  TestKit::ProcessMessages();
  window->ActivatePage(window->tshDesign);
  TestKit::ProcessMessages();
  EXPECT_FALSE(read->Modified()) << "its pages visited";
  TAnswers answers;
  answers.Result = mrCancel;
  EXPECT_TRUE(window->CloseQuery());
  EXPECT_TRUE(answers.seen.empty()) << answers.seen.front();
  window.reset();
  TestKit::ProcessMessages();
}

TEST_F(DesignerMenusTest, AModifiedTemplateReportAsksBeforeItsLayoutIsReplaced) {
  const std::filesystem::path stored = Folder() / "kept.rtm";
  report_->Template()->SetFileName(stored.string());
  report_->SetModified(true);
  struct Case {
    Integer answer;
    bool written;
    std::vector<String> seen;
  };
  const Case cases[] = {{mrCancel, false, {"Save changes to " + stored.string() + " ?"}},
                        {mrNo, false, {"Save changes to " + stored.string() + " ?", "open"}},
                        {mrYes, true, {"Save changes to " + stored.string() + " ?", "open"}}};
  for (const Case& c : cases) {
    TAnswers answers;
    answers.Result = c.answer;
    Choose("mniFile", "mniFileOpen");
    EXPECT_EQ(answers.seen, c.seen);
    EXPECT_EQ(std::filesystem::exists(stored), c.written);
  }
}

// A layout never saved is asked about under the name its window's caption shows (a subreport
// under its tab's), and the question gives it no file name.
TEST_F(DesignerMenusTest, ANeverSavedLayoutIsAskedAboutAsTheCaptionNamesIt) {
  AddTotalsSubreport();
  TppCustomReport* child = window_->TabReport(1);
  child->SetSaveAsTemplate(true);
  struct Case {
    const char* what;
    TppCustomReport* report;
    String expected;
  } cases[] = {{"the report", report_, window_->Caption()},
               {"a subreport", child, window_->tbsReport->Tabs()->Strings(1)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    report_->SetModified(false);
    child->SetModified(false);
    c.report->Template()->SetFileName("");
    c.report->SetModified(true);
    const String caption = window_->Caption();
    TAnswers answers;
    answers.Result = mrCancel;
    EXPECT_FALSE(window_->CloseQuery());
    EXPECT_EQ(answers.seen, std::vector<String>{"Save changes to " + c.expected + " ?"});
    EXPECT_EQ(c.report->Template()->FileName(), "");
    EXPECT_EQ(window_->Caption(), caption);
  }
}

// File > Page Setup edits the live layout: left with Esc or Cancel, after edits or none, the
// layout is not marked modified (so the next Open asks nothing); OK after an edit marks it.
TEST_F(DesignerMenusTest, PageSetupLeftWithoutOKLeavesTheLayoutUnmodified) {
  const auto edit = [](TppPageSetupDialog& d) {
    d.nbkPageSetup->SetActivePage(d.tsMargins);
    TypeInto(d.edtMarginTop, "1.5");
    d.nbkPageSetup->SetActivePage(d.tsLayout);
    TypeInto(d.edtColumns, "2");
  };
  const auto esc = [](TppPageSetupDialog& d) {
    TestKit::Focus(d.btnOK);
    TestKit::PressKey(VK_ESCAPE);
  };
  const auto cancel = [](TppPageSetupDialog& d) { TestKit::Click(d.btnCancel); };
  const auto ok = [](TppPageSetupDialog& d) { TestKit::Click(d.btnOK); };
  struct Case {
    const char* what;
    bool edits;
    std::function<void(TppPageSetupDialog&)> leave;
    bool modified;
  } cases[] = {{"Esc, nothing edited", false, esc, false},
               {"Esc after edits", true, esc, false},
               {"Cancel after edits", true, cancel, false},
               {"OK after edits", true, ok, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestKit::ProcessMessages();
    report_->SetModified(false);
    int shown = 0;
    {
      TModalResponderScope scope(PageSetupAnswer(shown, [&](TppPageSetupDialog& dialog) {
        if (c.edits) edit(dialog);
        c.leave(dialog);
      }));
      Choose("mniFile", "mniFilePageSetup");
      TestKit::ProcessMessages();
    }
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(report_->Modified(), c.modified);
    EXPECT_EQ(report_->Columns(), c.modified ? 2 : 1);
    report_->SetColumns(1);
  }
}

// Every edit of what the layout saves marks it, whichever path made it: Page Setup's paper,
// margins or orientation confirmed with OK, opened from the File menu or as the report's own
// Page Setup (not through the designer's menu), the Report menu's orientation and units. Page
// Setup confirmed without a change, or a menu choice of what is already set, marks nothing. A
// marked layout is asked about when the window closes.
TEST_F(DesignerMenusTest, EveryPathThatChangesWhatIsSavedMarksTheLayout) {
  using TPageSetupEdit = std::function<void(TppPageSetupDialog&)>;
  const auto typed = [](TEdit* TppPageSetupDialog::*aEdit, const char* aText) -> TPageSetupEdit {
    return [aEdit, aText](TppPageSetupDialog& d) {
      d.nbkPageSetup->SetActivePage(d.*aEdit == d.edtPaperHeight ? d.tsPaperSize : d.tsMargins);
      TypeInto(d.*aEdit, aText);
    };
  };
  const TPageSetupEdit landscape = [](TppPageSetupDialog& d) {
    d.nbkPageSetup->SetActivePage(d.tsPaperSize);
    TestKit::Click(d.rdbLandscape);
  };
  const TPageSetupEdit nothing = [](TppPageSetupDialog&) {};
  struct Case {
    const char* what;
    TPageSetupEdit pageSetup;  // Page Setup opened, this done, then OK; or a menu item chosen
    const char* menu;
    const char* item;
    bool marked;
    bool reportsOwn = false;  // Page Setup opened as the report's own, not from the menu
  } cases[] = {
      {"Page Setup, paper height, OK", typed(&TppPageSetupDialog::edtPaperHeight, "50"), nullptr, nullptr, true},
      {"Page Setup, top margin, OK", typed(&TppPageSetupDialog::edtMarginTop, "1.25"), nullptr, nullptr, true},
      {"Page Setup, Landscape, OK", landscape, nullptr, nullptr, true},
      {"Page Setup, nothing changed, OK", nothing, nullptr, nullptr, false},
      {"the report's own Page Setup, paper height, OK", typed(&TppPageSetupDialog::edtPaperHeight, "50"), nullptr,
       nullptr, true, true},
      {"the report's own Page Setup, Landscape, OK", landscape, nullptr, nullptr, true, true},
      {"the report's own Page Setup, nothing changed, OK", nothing, nullptr, nullptr, false, true},
      {"Report > Landscape", nullptr, "mniReport", "mniReportLandscape", true},
      {"Report > Portrait, already portrait", nullptr, "mniReport", "mniReportPortrait", false},
      {"Report > Units > Millimeters", nullptr, "mniReportUnits", "mniReportUnitsMillimeters", true},
      {"Report > Units > Inches, already inches", nullptr, "mniReportUnits", "mniReportUnitsInches", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    report_->SetUnits(utInches);
    report_->PrinterSetup()->SetOrientation(poPortrait);
    report_->PrinterSetup()->SetPaperName("Letter");
    // Without a printer the name alone sizes nothing: the size goes back too.
    report_->PrinterSetup()->SetPaperWidth(8.5f);
    report_->PrinterSetup()->SetPaperHeight(11.0f);
    report_->PrinterSetup()->SetMarginTop(0.25f);
    TestKit::ProcessMessages();
    report_->SetModified(false);
    int shown = 0;
    {
      TModalResponderScope scope(PageSetupAnswer(shown, [&](TppPageSetupDialog& dialog) {
        c.pageSetup(dialog);
        TestKit::Click(dialog.btnOK);
      }));
      if (c.reportsOwn) {
        EXPECT_TRUE(ppShowPageSetupDialog(report_));
      } else if (c.pageSetup) {
        Choose("mniFile", "mniFilePageSetup");
      } else {
        if (std::string(c.menu) == "mniReportUnits") Item("mniReport")->Click();
        Choose(c.menu, c.item);
      }
      TestKit::ProcessMessages();
    }
    EXPECT_EQ(shown, c.pageSetup ? 1 : 0) << "Page Setup appeared";
    EXPECT_EQ(report_->Modified(), c.marked);
    if (c.marked) {
      // Cancel to the question keeps the window for the next case.
      TAnswers answers;
      answers.Result = mrCancel;
      EXPECT_FALSE(window_->CloseQuery());
      EXPECT_EQ(answers.seen.size(), 1u) << "the close asked to save";
    }
  }
  EXPECT_FLOAT_EQ(report_->PrinterSetup()->GetMarginTop(), 0.25f);
  // A wizard that lays the page out anew marks it too.
  report_->SetModified(false);
  int shown = 0;
  {
    TModalResponderScope scope(LabelWizardAnswer(shown));
    window_->Files().RunWizard(ppWizardClass<TppLabelTemplateWizard>());
    TestKit::ProcessMessages();
  }
  EXPECT_EQ(shown, 1) << "the label wizard appeared";
  EXPECT_TRUE(report_->Modified()) << "the label wizard's layout";
}

// No to the close question is the answer about those changes: the window opened again on the
// same layout closes without asking, until the layout changes again. A close stopped by Cancel
// on a later question keeps every mark, No answered before it too.
TEST_F(DesignerMenusTest, NoToTheCloseQuestionIsNotAskedAgainAtTheNextClose) {
  report_->Template()->SetFileName((Folder() / "main.rtm").string());
  AddTotalsSubreport();
  TppCustomReport* child = window_->TabReport(1);
  child->SetSaveAsTemplate(true);
  child->Template()->SetFileName((Folder() / "totals.rtm").string());
  report_->SetModified(true);
  child->SetModified(true);
  {
    // No for the subreport, Cancel for the Report: the window stays and both stay marked.
    std::deque<Integer> answers{mrNo, mrCancel};
    std::vector<String> seen;
    TModalResponderScope scope([&](TModalRequest& r) {
      if (r.Kind != mkMessage) return;
      seen.push_back(r.Text);
      r.Result = answers.front();
      answers.pop_front();
    });
    EXPECT_FALSE(window_->CloseQuery());
    EXPECT_EQ(seen.size(), 2u);
  }
  EXPECT_TRUE(child->Modified());
  EXPECT_TRUE(report_->Modified());
  {
    TAnswers answers;
    answers.Result = mrNo;
    EXPECT_TRUE(window_->CloseQuery());
    EXPECT_EQ(answers.seen.size(), 2u) << "both asked";
  }
  EXPECT_FALSE(report_->Modified());
  EXPECT_FALSE(child->Modified());
  EXPECT_FALSE(std::filesystem::exists(Folder() / "main.rtm"));
  window_.reset();
  TestKit::ProcessMessages();
  window_ = ShowDesignerWindow(report_);
  {
    TAnswers answers;
    answers.Result = mrCancel;
    EXPECT_TRUE(window_->CloseQuery());
    EXPECT_TRUE(answers.seen.empty()) << "nothing changed since the No";
  }
  window_.reset();
  TestKit::ProcessMessages();
  window_ = ShowDesignerWindow(report_);
  label_->SetCaption("Changed again");
  report_->SetModified(true);
  TAnswers again;
  again.Result = mrCancel;
  EXPECT_FALSE(window_->CloseQuery());
  EXPECT_EQ(again.seen.size(), 1u) << "a new change asks again";
}

TEST_F(DesignerMenusTest, ClosingAsksForAModifiedSubreportByItsTabAndCancelKeepsTheWindow) {
  AddTotalsSubreport();
  ASSERT_EQ(window_->tbsReport->Tabs()->Count(), 2);
  report_->SetModified(false);
  TppCustomReport* child = window_->TabReport(1);
  child->SetSaveAsTemplate(true);
  child->Template()->SetFileName((Folder() / "totals.rtm").string());
  child->SetModified(true);
  const String question =
      "Save changes to " + window_->tbsReport->Tabs()->Strings(1) + ": " + (Folder() / "totals.rtm").string() + " ?";
  {
    TAnswers answers;
    answers.Result = mrCancel;
    EXPECT_FALSE(window_->CloseQuery());
    EXPECT_EQ(answers.seen, std::vector<String>{question});
  }
  TAnswers answers;
  answers.Result = mrNo;
  EXPECT_TRUE(window_->CloseQuery());
  EXPECT_EQ(answers.seen, std::vector<String>{question});
  EXPECT_FALSE(std::filesystem::exists(Folder() / "totals.rtm"));
}

// Yes to the save prompt with a save that fails: the error shows, and what asked (closing the
// window, File > Open, File > New) stops with the layout unsaved and still modified; nothing
// escapes to end the designer's modal loop. No afterwards lets the window close.
TEST_F(DesignerMenusTest, AFailedSaveAfterYesShowsTheErrorAndKeepsTheDesignerAndItsLayout) {
  std::filesystem::create_directories(Folder() / "a folder");
  TTestHandlers handlers;
  handlers.notify = [](TObject*) { throw EFCreateError("The layouts table is locked"); };
  struct Failure {
    const char* name;
    std::filesystem::path file;
    bool customSaveRaises;
  };
  const Failure failures[] = {
      {"a file in a folder that is not there", Folder() / "missing" / "kept.rtm", false},
      {"a file name that is a folder", Folder() / "a folder", false},
      {"the program's own save raising", Folder() / "kept.rtm", true},
  };
  struct Asker {
    const char* name;
    std::function<bool()> ask;  // whether the window would close
  };
  const Asker askers[] = {
      {"close", [this] { return window_->CloseQuery(); }},
      {"File > Open",
       [this] {
         Choose("mniFile", "mniFileOpen");
         return false;
       }},
      {"File > New Report",
       [this] {
         Choose("mniFile", "mniFileNewReport");
         return false;
       }},
  };
  for (const Failure& failure : failures)
    for (const Asker& asker : askers) {
      SCOPED_TRACE(std::string(failure.name) + ", " + asker.name);
      report_->Template()->SetFileName(failure.file.string());
      report_->Template()->SetSaveTo(stFile);
      window_->OnCustomSaveDoc = nullptr;
      if (failure.customSaveRaises) window_->OnCustomSaveDoc = TNotifyEvent(&handlers, &TTestHandlers::Notify);
      LabelNow()->SetCaption("Unsaved");
      report_->SetModified(true);
      std::vector<String> errors, others;
      TModalResponderScope scope([&](TModalRequest& r) {
        if (r.Kind == mkMessage && r.DialogType == mtError) {
          errors.push_back(r.Text);
          r.Result = mrOk;
          return;
        }
        others.push_back(r.Kind == mkMessage ? r.Text : String("dialog"));
        r.Result = r.Kind == mkMessage ? mrYes : mrCancel;
      });
      bool closes = true;
      EXPECT_NO_THROW(closes = asker.ask());
      EXPECT_FALSE(closes);
      EXPECT_EQ(others, std::vector<String>{"Save changes to " + failure.file.string() + " ?"})
          << "only the prompt: no Open dialog, no new layout";
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_FALSE(errors[0].empty());
      if (failure.customSaveRaises) {
        EXPECT_EQ(errors[0], "The layouts table is locked");
      }
      EXPECT_TRUE(window_->Visible());
      EXPECT_TRUE(report_->Modified());
      ASSERT_NE(LabelNow(), nullptr);
      EXPECT_EQ(LabelNow()->Caption(), "Unsaved");
      EXPECT_FALSE(std::filesystem::is_regular_file(failure.file));
    }
  window_->OnCustomSaveDoc = nullptr;
  TAnswers answers;
  answers.Result = mrNo;
  EXPECT_TRUE(window_->CloseQuery());
}

TEST_F(DesignerMenusTest, TheReportMenuTogglesBandsAndSetsUnitsAndPasses) {
  Item("mniReport")->Click();
  EXPECT_FALSE(Item("mniReportTitle")->Checked());
  EXPECT_TRUE(Item("mniReportCachePages")->Enabled());
  Item("mniReportTitle")->Click();
  TppBand* title = report_->FindBand(ppBandKindNo::Title);
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->ClassName(), "TppTitleBand");
  EXPECT_EQ(report_->GetBand(0), title);
  TestKit::ProcessMessages();
  ASSERT_NE(title->DesignPanel(), nullptr) << "the workspace lays the new band out";
  EXPECT_TRUE(title->DesignPanel()->Visible());
  Choose("mniReport", "mniReportTitle");
  EXPECT_EQ(report_->FindBand(ppBandKindNo::Title), nullptr);

  Choose("mniReport", "mniReportUnitsMillimeters");
  EXPECT_EQ(report_->Units(), utMillimeters);
  Item("mniReport")->Click();
  EXPECT_TRUE(Item("mniReportUnitsMillimeters")->Checked());
  EXPECT_FALSE(Item("mniReportUnitsInches")->Checked());
  Choose("mniReport", "mniPassSettingTwoPass");
  EXPECT_EQ(report_->PassSetting(), psTwoPass);
  Choose("mniReport", "mniReportLandscape");
  EXPECT_EQ(report_->PrinterSetup()->Orientation(), poLandscape);
  const bool cache = report_->CachePages();
  Choose("mniReport", "mniReportCachePages");
  EXPECT_EQ(report_->CachePages(), !cache);
}

// A title band toggled on is attached to the current report once, under a name no other
// component of the form has (another report on the form has a title band of its own), and
// marks the report modified; toggled off with components in it, it asks first, and on Yes goes
// with everything in it.
TEST_F(DesignerMenusTest, ATitleBandToggledOnIsNamedUniquelyAndToggledOffTakesItsComponents) {
  auto* other = new TppReport(&owner_);
  other->CreateBand(ppBandKindNo::Title);
  const String otherTitle = other->FindBand(ppBandKindNo::Title)->Name();
  ASSERT_FALSE(otherTitle.empty());
  const int before = report_->BandCount();
  report_->SetModified(false);
  Choose("mniReport", "mniReportTitle");
  TppBand* title = report_->FindBand(ppBandKindNo::Title);
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(report_->BandCount(), before + 1);
  EXPECT_EQ(report_->IndexOfBand(title), 0);
  EXPECT_EQ(title->Report(), report_);
  EXPECT_EQ(title->Owner(), &owner_);
  EXPECT_NE(title->Name(), otherTitle);
  EXPECT_EQ(owner_.FindComponent(title->Name()), title);
  EXPECT_EQ(title->UserName(), "Title");
  EXPECT_TRUE(report_->Modified());
  Item("mniReport")->Click();
  EXPECT_TRUE(Item("mniReportTitle")->Checked());

  auto* caption = new TppLabel(&owner_);
  caption->SetName("lblCaption");
  caption->SetBand(title);
  TestKit::ProcessMessages();
  report_->SetModified(false);
  const String question = "Delete the Title band and the 1 component(s) in it? Undo cannot bring them back.";
  // No and Enter (the default button, answered 0 here) keep the band.
  for (const Integer answer : {Integer(mrNo), Integer(0)}) {
    SCOPED_TRACE(answer);
    TAnswers answers;
    answers.Result = answer;
    Item("mniReportTitle")->Click();
    EXPECT_EQ(answers.seen, std::vector<String>{question});
    EXPECT_EQ(report_->FindBand(ppBandKindNo::Title), title) << "the band stays";
    EXPECT_EQ(owner_.FindComponent("lblCaption"), caption);
    EXPECT_FALSE(report_->Modified());
    Item("mniReport")->Click();
    EXPECT_TRUE(Item("mniReportTitle")->Checked());
  }
  TAnswers answers;
  answers.Result = mrYes;
  Item("mniReportTitle")->Click();
  TestKit::ProcessMessages();
  EXPECT_EQ(answers.seen, std::vector<String>{question});
  EXPECT_EQ(report_->FindBand(ppBandKindNo::Title), nullptr);
  EXPECT_EQ(report_->BandCount(), before);
  EXPECT_EQ(owner_.FindComponent("lblCaption"), nullptr) << "the band's components go with it";
  EXPECT_TRUE(report_->Modified());
  EXPECT_NE(other->FindBand(ppBandKindNo::Title), nullptr) << "the other report keeps its title";
  Item("mniReport")->Click();
  EXPECT_FALSE(Item("mniReportTitle")->Checked());
}

TEST_F(DesignerMenusTest, RulersHideAndHelpTopicsAsksForTheDesignerHelpFile) {
  Choose("mniView", "mniViewRulers");
  EXPECT_FALSE(window_->pnlHorizontalRuler->Visible());
  EXPECT_FALSE(window_->pnlVerticalRuler->Visible());
  Item("mniView")->Click();
  EXPECT_FALSE(Item("mniViewRulers")->Checked());
  Choose("mniView", "mniViewRulers");
  EXPECT_TRUE(window_->pnlHorizontalRuler->Visible());
  // Without a help viewer Help Topics says where the help is rather than doing nothing.
  std::vector<String> told;
  {
    TModalResponderScope responder([&](TModalRequest& r) {
      if (r.Kind == mkMessage) told.push_back(r.Text);
      r.Result = mrOk;
    });
    Choose("mniHelp", "mniHelpTopics");
  }
  EXPECT_EQ(window_->LastHelpFile, "DIrazade.hlp");
  EXPECT_EQ(told, std::vector<String>{"The designer's help is the file \"DIrazade.hlp\"; no help viewer is installed to show it."});
}

TEST_F(DesignerMenusTest, GroupsAndPrintToFileSetupOpenTheirRegisteredDialogs) {
  struct Case {
    const char* menu;
    const char* item;
    TClass dialog;
  };
  const Case cases[] = {{"mniReport", "mniReportGroups", TppCustomGroupDialog::StaticClass()},
                        {"mniFile", "mniFilePrintToFileSetup", TppCustomPrintToFileSetupDialog::StaticClass()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    std::vector<bool> shown;
    TModalResponderScope scope([&](TModalRequest& r) {
      if (r.Kind != mkForm) return;
      shown.push_back(r.Subject && r.Subject->InheritsFrom(c.dialog));
      if (auto* form = dynamic_cast<TCustomForm*>(r.Subject)) form->SetModalResult(mrCancel);
    });
    report_->SetModified(false);
    Choose(c.menu, c.item);
    EXPECT_EQ(shown, std::vector<bool>{true});
    EXPECT_FALSE(report_->Modified()) << "a cancelled dialog changes nothing";
  }
}

// File > New shows the New dialog, owned by the window and given its report, and runs the
// report wizard chosen there; Cancel runs none.
TEST_F(DesignerMenusTest, FileNewRunsTheWizardChosenInTheNewDialog) {
  RegisterWizard(ppWizardClass<TCountingWizard>());
  RegisterWizard(ppWizardClass<TRebuildWizard>());
  struct TUnregister {
    ~TUnregister() {
      UnregisterWizard(ppWizardClass<TRebuildWizard>());
      UnregisterWizard(ppWizardClass<TCountingWizard>());
    }
  } unregister;
  report_->SetModified(false);
  for (const bool choose : {true, false}) {
    SCOPED_TRACE(choose ? "chosen" : "cancelled");
    TCountingWizard::runs = 0;
    int shown = 0;
    TModalResponderScope scope([&](TModalRequest& r) {
      auto* dialog = dynamic_cast<TppNewDialog*>(r.Subject);
      if (r.Kind != mkForm || !dialog) return;
      ++shown;
      EXPECT_EQ(dialog->Owner(), window_.get());
      EXPECT_EQ(dialog->Report(), report_);
      TListView* list = dialog->lvwWizards;
      TListItem* counting = nullptr;
      int countingAt = -1, rebuildAt = -1;
      for (int i = 0; i < list->Items()->Count(); ++i) {
        if (list->Items()->Item(i)->Caption() == "Counting Wizard") {
          counting = list->Items()->Item(i);
          countingAt = i;
        }
        if (list->Items()->Item(i)->Caption() == "Rebuild Wizard") rebuildAt = i;
      }
      ASSERT_NE(counting, nullptr) << "the registered report wizard is listed";
      EXPECT_LT(countingAt, rebuildAt) << "in the order of registration";
      if (!choose) {
        TestKit::Click(dialog->btnCancel);
        return;
      }
      list->SetSelected(counting);
      TestKit::Click(dialog->btnOK);
    });
    Choose("mniFile", "mniFileNew");
    EXPECT_EQ(shown, 1) << "the New dialog appeared";
    EXPECT_EQ(TCountingWizard::runs, choose ? 1 : 0);
  }
}

// A report wizard chosen from File > New rebuilds the shown layout: a modified one is offered for
// saving first, and Cancel there leaves it as it was with the wizard not run.
TEST_F(DesignerMenusTest, FileNewOnAModifiedLayoutAsksToSaveBeforeTheWizardRuns) {
  RegisterWizard(ppWizardClass<TCountingWizard>());
  struct TUnregister {
    ~TUnregister() { UnregisterWizard(ppWizardClass<TCountingWizard>()); }
  } unregister;
  const std::filesystem::path stored = Folder() / "kept.rtm";
  report_->Template()->SetFileName(stored.string());
  const String question = "Save changes to " + stored.string() + " ?";
  struct Case {
    bool modified;
    Integer answer;
    std::vector<String> seen;
    int runs;
    bool written;
  };
  const Case cases[] = {{true, mrCancel, {question}, 0, false},
                        {true, mrNo, {question}, 1, false},
                        {true, mrYes, {question}, 1, true},
                        {false, mrNone, {}, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    report_->SetModified(c.modified);
    TCountingWizard::runs = 0;
    int shown = 0;
    std::vector<String> seen;
    TModalResponderScope scope([&](TModalRequest& r) {
      if (r.Kind == mkMessage) {
        seen.push_back(r.Text);
        r.Result = c.answer;
        return;
      }
      auto* dialog = dynamic_cast<TppNewDialog*>(r.Subject);
      if (r.Kind != mkForm || !dialog) return;
      ++shown;
      TListView* list = dialog->lvwWizards;
      for (int i = 0; i < list->Items()->Count(); ++i)
        if (list->Items()->Item(i)->Caption() == "Counting Wizard") list->SetSelected(list->Items()->Item(i));
      TestKit::Click(dialog->btnOK);
    });
    Choose("mniFile", "mniFileNew");
    EXPECT_EQ(shown, 1) << "the New dialog appeared";
    EXPECT_EQ(seen, c.seen);
    EXPECT_EQ(TCountingWizard::runs, c.runs);
    EXPECT_EQ(std::filesystem::exists(stored), c.written);
    EXPECT_EQ(report_->Modified(), c.modified && c.answer != mrYes) << "a refused question keeps the changes";
  }
}

// Without OnCreateReport the wizard gets the selected tab's report, cleared, and runs between
// its BeginUpdate and EndUpdate, also when it raises; a result of kind 2 shows the preview.
TEST_F(DesignerMenusTest, AWizardRebuildsTheTabsReportWithinAnUpdateAndMayAskForThePreview) {
  struct Case {
    TRebuildWizard::TEnd end;
    bool raises;
    bool preview;
  };
  const Case cases[] = {{TRebuildWizard::Raise, true, false},
                        {TRebuildWizard::Rebuild, false, false},
                        {TRebuildWizard::Preview, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.end));
    window_->ActivatePage(window_->tshDesign);
    TRebuildWizard::end = c.end;
    TRebuildWizard::watched = report_;
    TRebuildWizard::given = nullptr;
    TRebuildWizard::updating = false;
    if (c.raises)
      EXPECT_THROW(window_->Files().RunWizard(ppWizardClass<TRebuildWizard>()), Exception);
    else
      window_->Files().RunWizard(ppWizardClass<TRebuildWizard>());
    EXPECT_TRUE(TRebuildWizard::updating);
    EXPECT_EQ(report_->Flags() & ppcfUpdating, 0) << "the update ended";
    EXPECT_EQ(TRebuildWizard::given, c.raises ? nullptr : report_);
    EXPECT_EQ(LabelNow() == nullptr, !c.raises) << "the template is cleared when the wizard asks";
    EXPECT_EQ(window_->pgcDesigner->ActivePage() == window_->tshPreview, c.preview);
  }
  window_->ActivatePage(window_->tshDesign);
}

// The blank report of File > New starts on the page a new report has, not the last layout's
// paper, margins and orientation; the unit and the printer's settings stay the report's.
TEST_F(DesignerMenusTest, ABlankNewReportStartsOnTheDefaultPageNotTheLastLayouts) {
  const auto fresh = std::make_unique<TppReport>(nullptr);
  TppPrinterSetup* defaults = fresh->PrinterSetup();
  TppPrinterSetup* page = report_->PrinterSetup();
  report_->SetUnits(utMillimeters);
  page->SetPaperWidth(297);
  page->SetPaperHeight(1270);
  page->SetMarginTop(20);
  ASSERT_FLOAT_EQ(page->GetPaperHeight(), 1270.0f);
  page->SetOrientation(poLandscape);
  page->SetCopies(3);
  page->SetDocumentName("Ledger");
  // As File > New runs the gallery's choice (the gallery itself: FileNewRunsTheWizardChosenInTheNewDialog).
  window_->Files().RunWizard(ppWizardClass<TppBlankReportWizard>());
  TestKit::ProcessMessages();
  EXPECT_EQ(LabelNow(), nullptr) << "the layout was cleared";
  EXPECT_EQ(page->Units(), utMillimeters) << "the report's unit stays";
  page->SetUnits(utInches);  // the defaults' unit, to compare the lengths
  EXPECT_EQ(page->Orientation(), defaults->Orientation());
  EXPECT_FLOAT_EQ(page->GetPaperWidth(), defaults->GetPaperWidth());
  EXPECT_FLOAT_EQ(page->GetPaperHeight(), defaults->GetPaperHeight());
  EXPECT_FLOAT_EQ(page->GetMarginTop(), defaults->GetMarginTop());
  EXPECT_EQ(page->GetPaperName(), defaults->GetPaperName());
  EXPECT_EQ(page->Copies(), 3);
  EXPECT_EQ(page->DocumentName(), "Ledger");
}

// A report wizard that turns its new report's page, as the crosstab wizard does for a wide table.
class TLandscapeWizard : public TppCustomReportWizard {
  KOVAR_CLASS(TLandscapeWizard, TppCustomReportWizard)
  using OwnerType = TComponent;
  using TppCustomReportWizard::TppCustomReportWizard;
  static String GetDescription(TClass) { return "Landscape Wizard"; }
  bool Execute() override {
    DoCreateReport("", report_);
    if (report_) report_->PrinterSetup()->SetOrientation(poLandscape);
    return report_ != nullptr;
  }
  TppCustomReport* GetReport() override { return report_; }
  String GetReportText() override { return ""; }

 private:
  TppCustomReport* report_ = nullptr;
};

// A new report's design page is as wide as its own page: after a wide layout was opened, the
// report File > New makes draws its workspace and band dividers at its own page's printable
// width, so nothing is placed where it would print off the paper.
TEST_F(DesignerMenusTest, ANewReportsDesignPageIsAsWideAsItsOwnPage) {
  const auto pixels = [](Integer aMM) { return ppUnitsToScreenPixels(utMMThousandths, 0, nullptr, aMM) + 1; };
  const auto fresh = std::make_unique<TppReport>(nullptr);
  const struct {
    const char* name;
    TppWizardClass wizard;
    Integer pageWidth;  // pixels
  } cases[] = {
      {"blank", ppWizardClass<TppBlankReportWizard>(), pixels(fresh->PrintableWidth())},
      {"turned to landscape", ppWizardClass<TLandscapeWizard>(), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto wide = std::make_unique<TppReport>(nullptr);
    wide->CreateDefaultBands();
    wide->PrinterSetup()->SetPaperWidth(14.0f);
    TMemoryStream stream;
    wide->Template()->SaveToStream(stream);
    stream.SetPosition(0);
    report_->Template()->LoadFromStream(stream);
    TestKit::ProcessMessages();
    const Integer wideWidth = pixels(report_->PrintableWidth());
    ASSERT_EQ(window_->Workspace()->Width(), wideWidth) << "the wide layout is drawn wide";

    window_->Files().RunWizard(c.wizard);
    TestKit::ProcessMessages();
    const Integer own = pixels(report_->PrintableWidth());
    if (c.pageWidth) EXPECT_EQ(own, c.pageWidth) << "the default page";
    EXPECT_LT(own, wideWidth);
    EXPECT_EQ(window_->Workspace()->Width(), own);
    for (int i = 0; i < report_->BandCount(); ++i) {
      TppBand* band = report_->GetBand(i);
      ASSERT_NE(band->DesignPanel(), nullptr);
      EXPECT_EQ(band->DesignPanel()->Width(), own) << band->ClassName();
    }
  }
}

// The label wizard strips the window's report to its detail band; the window, seeing several
// columns, adds the column header and footer bands the columns print with, both empty and of no
// height, so that the labels keep their places on the stock.
TEST_F(DesignerMenusTest, TheLabelWizardLeavesTheDetailBandBetweenEmptyColumnBands) {
  ASSERT_GT(report_->BandCount(), 1);
  int shown = 0;
  TModalResponderScope scope(LabelWizardAnswer(shown));
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    window_->Files().RunWizard(ppWizardClass<TppLabelTemplateWizard>());
    TestKit::ProcessMessages();
    EXPECT_EQ(shown, run) << "the label wizard appeared";
    EXPECT_EQ(report_->Columns(), 3);
    ASSERT_EQ(report_->BandCount(), 3);
    const char* classes[] = {"TppColumnHeaderBand", "TppDetailBand", "TppColumnFooterBand"};
    for (int i = 0; i < 3; ++i) {
      TppBand* band = report_->GetBand(i);
      EXPECT_EQ(band->ClassName(), classes[i]);
      EXPECT_EQ(band->GetObjectCount(), 0);
      EXPECT_EQ(band->mmHeight(), i == 1 ? 25400 : 0) << "one inch label, column bands of no height";
      ASSERT_NE(band->DesignPanel(), nullptr);
      EXPECT_TRUE(band->DesignPanel()->Visible());
    }
    EXPECT_NE(report_->GetBand(0)->Name(), report_->GetBand(2)->Name());
  }
  EXPECT_EQ(window_->CurrentReport(), report_);
}

// After the label wizard the page shows its first column white and the rest shaded: the shading
// reaches up to the column bands' dividers and the page's white paints over none of them.
TEST_F(DesignerMenusTest, AfterTheLabelWizardTheShadingBesideTheFirstColumnShowsAndTheDividersStay) {
  int shown = 0;
  TModalResponderScope scope(LabelWizardAnswer(shown));
  window_->Files().RunWizard(ppWizardClass<TppLabelTemplateWizard>());
  TestKit::ProcessMessages();
  ASSERT_EQ(shown, 1) << "the label wizard appeared";
  ASSERT_EQ(report_->Columns(), 3);
  // What the window shows: its pixels as drawn, the workspace's children over the workspace.
  QWidget* top = window_->Widget();
  top->repaint();
  TestKit::ProcessMessages();
  auto* workspace = static_cast<QWidget*>(window_->Workspace()->Widget());
  const QImage screen = QGuiApplication::primaryScreen()->grabWindow(top->winId()).toImage();
  const QImage shot = screen.copy(QRect(workspace->mapTo(top, QPoint(0, 0)), workspace->size()));
  const Integer column = report_->GetBand(0)->DesignPanel()->Width();
  ASSERT_LT(column + 8, shot.width());
  const auto pixel = [&](Integer x, Integer y) { return shot.pixel(x, y) | 0xff000000u; };
  const std::uint32_t shading = ColorToPixel(ColorToRGB(clBtnShadow)) | 0xff000000u;
  for (int i = 0; i < report_->BandCount(); ++i) {
    auto* divider = dynamic_cast<TWinControl*>(report_->GetBand(i)->DesignPanel());
    ASSERT_NE(divider, nullptr);
    SCOPED_TRACE(report_->GetBand(i)->ClassName());
    const QImage own = static_cast<QWidget*>(divider->Widget())->grab().toImage();
    const Integer y = divider->Top() + divider->Height() / 2;
    EXPECT_EQ(pixel(divider->Left() + 4, y), own.pixel(4, divider->Height() / 2) | 0xff000000u) << "the divider shows";
    if (divider->Width() < column + 8) {
      EXPECT_EQ(pixel(column + 8, y), shading) << "shaded beside the divider";
    }
  }
  // Beside the label in the detail band: shaded, not page white.
  const Integer detailTop = report_->GetBand(1)->DesignPanel()->Top() - 4;
  EXPECT_EQ(pixel(column + 8, detailTop), shading);
}

// On a subreport's tab the Report menu offers neither Cache Pages nor Pass Setting, which
// belong to the main report; Units set the subreport's units and its rulers.
TEST_F(DesignerMenusTest, ASubreportTabDisablesCachePagesAndPassSettingAndItsUnitsReachTheRulers) {
  AddTotalsSubreport();
  ASSERT_EQ(window_->tbsReport->Tabs()->Count(), 2);
  window_->tbsReport->SetTabIndex(1);
  TestKit::ProcessMessages();
  ASSERT_EQ(window_->CurrentReport(), window_->TabReport(1));
  Item("mniReport")->Click();
  EXPECT_FALSE(Item("mniReportCachePages")->Enabled());
  EXPECT_FALSE(Item("mniReportPassSetting")->Enabled());
  Item("mniReportUnitsMillimeters")->Click();
  EXPECT_EQ(window_->CurrentReport()->Units(), utMillimeters);
  EXPECT_NE(report_->Units(), utMillimeters);
  EXPECT_EQ(window_->HorizontalRuler()->Units(), utMillimeters);
}

}  // namespace
