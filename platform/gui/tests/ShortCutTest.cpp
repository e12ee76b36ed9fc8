// Menu and action shortcuts typed into a form, and popup menus shown by a right-click.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/gui/ActnList.h"
#include "platform/gui/Menus.h"
#include "platform/gui/tests/FormTestSupport.h"

namespace {

// Logs what the menus, actions and the form's OnShortCut do, beside the key messages.
struct EventSpy : TObject {
  bool FormTakesF5 = false;
  void SaveClick(TObject*) { LogLine("Save Click"); }
  void ExitClick(TObject*) { LogLine("Exit Click"); }
  void KeepClick(TObject*) { LogLine("Keep Click"); }
  void PdfClick(TObject*) { LogLine("Pdf Click"); }
  void RefreshExecute(TObject*) { LogLine("Refresh Execute"); }
  void Popup(TObject* Sender) { LogLine(static_cast<TComponent*>(Sender)->Name() + " OnPopup"); }
  void FormShortCut(TMessage& Msg, bool& Handled) {
    if (FormTakesF5 && Msg.CharCode() == VK_F5) {
      LogLine("Form OnShortCut 116");
      Handled = true;
    }
  }
};

TMenuItem* AddItem(TMenuItem* parent, const String& caption, TShortCut shortCut) {
  auto* item = new TMenuItem(nullptr);
  item->SetCaption(caption);
  item->SetShortCut(shortCut);
  parent->Add(item);
  return item;
}

// The key form with a main menu (File > Save Ctrl+S, Exit Alt+X), an action list with
// Refresh on F5, and a popup menu (Keep Ctrl+S) that the first edit may carry.
class ShortCutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTestForms();
    form_.reset(NewForm<TKeyForm>(nullptr));
    auto* menu = new TMainMenu(form_.get());
    file_ = AddItem(menu->Items(), "&File", 0);
    save_ = AddItem(file_, "&Save", ShortCut('S', {ssCtrl}));
    save_->OnClick = TNotifyEvent(&spy_, &EventSpy::SaveClick);
    AddItem(file_, "E&xit", ShortCut('X', {ssAlt}))->OnClick = TNotifyEvent(&spy_, &EventSpy::ExitClick);
    form_->SetMenu(menu);
    auto* list = new TActionList(form_.get());
    refresh_ = new TAction(form_.get());
    refresh_->SetShortCut(ShortCut(VK_F5, {}));
    refresh_->SetActionList(list);
    refresh_->OnExecute = TNotifyEvent(&spy_, &EventSpy::RefreshExecute);
    editMenu_ = new TPopupMenu(form_.get());
    editMenu_->SetName("EditMenu");
    editMenu_->OnPopup = TNotifyEvent(&spy_, &EventSpy::Popup);
    AddItem(editMenu_->Items(), "&Keep", ShortCut('S', {ssCtrl}))->OnClick =
        TNotifyEvent(&spy_, &EventSpy::KeepClick);
    form_->OnShortCut = TShortCutEvent(&spy_, &EventSpy::FormShortCut);
    form_->Show();
    TestKit::ProcessMessages();
    MessageLog().clear();
  }
  void TearDown() override {
    form_.reset();
    TestKit::ProcessMessages();
  }
  EventSpy spy_;
  std::unique_ptr<TKeyForm> form_;
  TMenuItem* file_ = nullptr;
  TMenuItem* save_ = nullptr;
  TAction* refresh_ = nullptr;
  TPopupMenu* editMenu_ = nullptr;
};

struct ShortCutCase {
  const char* Name;
  Word Key;
  TShiftState Shift;
  bool EditHasPopup;
  bool SaveDisabled;
  bool RefreshDisabled;
  bool FormTakesF5;
  std::vector<String> Expected;
};

class ShortCutTableTest : public ShortCutTest, public ::testing::WithParamInterface<ShortCutCase> {};

TEST_P(ShortCutTableTest, TheKeyReachesTheFirstTakerInTheClassLibrarysOrder) {
  const ShortCutCase& c = GetParam();
  if (c.EditHasPopup) form_->Edit(1)->SetPopupMenu(editMenu_);
  save_->SetEnabled(!c.SaveDisabled);
  refresh_->SetEnabled(!c.RefreshDisabled);
  spy_.FormTakesF5 = c.FormTakesF5;
  TestKit::PressKey(c.Key, c.Shift);
  EXPECT_EQ(MessageLog(), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ShortCutTableTest,
    ::testing::Values(
        // A shortcut taken in CN_KEYDOWN never becomes a key or a character for the edit.
        ShortCutCase{"CtrlSClicksTheMainMenuItem", 'S', {ssCtrl}, false, false, false, false,
                     {"Edit1 CN_KEYDOWN 83", "Save Click", "Edit1 CN_KEYUP 83", "Edit1 WM_KEYUP 83",
                      "Edit1 KeyUp 83 Ctrl"}},
        ShortCutCase{"AltXIsASystemKeyShortCut", 'X', {ssAlt}, false, false, false, false,
                     {"Edit1 CN_SYSKEYDOWN 88", "Exit Click", "Edit1 CN_KEYUP 88", "Edit1 WM_SYSKEYUP 88",
                      "Edit1 KeyUp 88 Alt"}},
        ShortCutCase{"F5ExecutesTheAction", VK_F5, {}, false, false, false, false,
                     {"Edit1 CN_KEYDOWN 116", "Refresh Execute", "Edit1 CN_KEYUP 116", "Edit1 WM_KEYUP 116",
                      "Edit1 KeyUp 116"}},
        ShortCutCase{"TheFocusedEditsPopupMenuTakesItBeforeTheMainMenu", 'S', {ssCtrl}, true, false, false,
                     false,
                     {"Edit1 CN_KEYDOWN 83", "Keep Click", "Edit1 CN_KEYUP 83", "Edit1 WM_KEYUP 83",
                      "Edit1 KeyUp 83 Ctrl"}},
        ShortCutCase{"TheFormsOnShortCutComesBeforeTheActions", VK_F5, {}, false, false, false, true,
                     {"Edit1 CN_KEYDOWN 116", "Form OnShortCut 116", "Edit1 CN_KEYUP 116", "Edit1 WM_KEYUP 116",
                      "Edit1 KeyUp 116"}},
        // Disabled, the shortcut is an ordinary key for the focused control.
        ShortCutCase{"ADisabledItemDoesNotFire", 'S', {ssCtrl}, false, true, false, false,
                     {"Edit1 CN_KEYDOWN 83", "Edit1 WM_KEYDOWN 83", "Edit1 KeyDown 83 Ctrl", "Edit1 CN_CHAR 19",
                      "Edit1 WM_CHAR 19", "Edit1 KeyPress \x13", "Edit1 CN_KEYUP 83", "Edit1 WM_KEYUP 83",
                      "Edit1 KeyUp 83 Ctrl"}},
        ShortCutCase{"ADisabledActionDoesNotFire", VK_F5, {}, false, false, true, false,
                     {"Edit1 CN_KEYDOWN 116", "Edit1 WM_KEYDOWN 116", "Edit1 KeyDown 116", "Edit1 CN_KEYUP 116",
                      "Edit1 WM_KEYUP 116", "Edit1 KeyUp 116"}}),
    [](const ::testing::TestParamInfo<ShortCutCase>& info) { return std::string(info.param.Name); });

TEST_F(ShortCutTest, ARightClickShowsTheControlsPopupMenuElseItsParents) {
  // The menu tracks until answered: the first time Keep is chosen, then it is dismissed.
  int shown = 0;
  Word choose = editMenu_->Items()->Items(0)->Command();
  TModalResponderScope answer([&](TModalRequest& request) {
    if (request.Kind != mkMenu || !editMenu_->IsShowing()) return;
    ++shown;
    request.Result = choose;
  });
  form_->Edit(2)->SetPopupMenu(editMenu_);
  // The right button focuses the edit it presses, as the left does, before the menu shows.
  TestKit::Click(form_->Edit(2), -1, -1, mbRight);
  EXPECT_EQ(MessageLog(), (std::vector<String>{"Edit1 CM_EXIT", "Edit2 CM_ENTER", "EditMenu OnPopup", "Keep Click"}));
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(editMenu_->PopupComponent(), form_->Edit(2));
  EXPECT_FALSE(editMenu_->IsShowing());

  // Edit1 has none: the request goes up to the form's.
  choose = 0;
  form_->Edit(2)->SetPopupMenu(nullptr);
  form_->SetPopupMenu(editMenu_);
  MessageLog().clear();
  TestKit::Click(form_->Edit(1), -1, -1, mbRight);
  EXPECT_EQ(MessageLog(), (std::vector<String>{"Edit2 CM_EXIT", "Edit1 CM_ENTER", "EditMenu OnPopup"}));
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(editMenu_->PopupComponent(), form_.get());

  // AutoPopup off: the right-click shows nothing.
  editMenu_->SetAutoPopup(false);
  MessageLog().clear();
  TestKit::Click(form_->Edit(1), -1, -1, mbRight);
  EXPECT_TRUE(MessageLog().empty());
  EXPECT_EQ(shown, 2);
}

// A menu's opening handler: logs the click, then changes the items as the case asks.
struct Opening : TObject {
  explicit Opening(const String& name) : Name(name) {}
  String Name;
  std::function<void()> Then;
  void Click(TObject*) {
    LogLine(Name + " Click");
    if (Then) Then();
  }
};

// File > Export > Pdf (Ctrl+E): the key opens File and Export as the pointer would, whose
// handlers decide what Pdf is by the time it is chosen.
TEST_F(ShortCutTest, AShortCutOpensTheMenusAboveItsItemFirst) {
  TMenuItem* exportMenu = AddItem(file_, "&Export", 0);
  TMenuItem* pdf = nullptr;
  auto addPdf = [&] {
    pdf = AddItem(exportMenu, "&Pdf", ShortCut('E', {ssCtrl}));
    pdf->OnClick = TNotifyEvent(&spy_, &EventSpy::PdfClick);
  };
  Opening fileOpens("File"), exportOpens("Export");
  file_->OnClick = TNotifyEvent(&fileOpens, &Opening::Click);
  exportMenu->OnClick = TNotifyEvent(&exportOpens, &Opening::Click);
  const std::vector<String> ordinaryKey{"Edit1 WM_KEYDOWN 69", "Edit1 KeyDown 69 Ctrl", "Edit1 CN_CHAR 5",
                                        "Edit1 WM_CHAR 5", "Edit1 KeyPress \x05"};
  struct Case {
    const char* name;
    bool pdfEnabled;
    std::function<void()> fileThen, exportThen;
    std::vector<String> expected;  // between the key's CN_KEYDOWN and its release
  };
  const Case cases[] = {
      {"both open, outermost first", true, {}, {}, {"File Click", "Export Click", "Pdf Click"}},
      {"File disables Export, which does not open", true, [&] { exportMenu->SetEnabled(false); }, {},
       {"File Click"}},
      {"Export disables Pdf", true, {}, [&] { pdf->SetEnabled(false); }, {"File Click", "Export Click"}},
      {"Export hides Pdf", true, {}, [&] { pdf->SetVisible(false); }, {"File Click", "Export Click"}},
      {"a disabled Pdf that Export enables", false, {}, [&] { pdf->SetEnabled(true); },
       {"File Click", "Export Click", "Pdf Click"}},
      {"Export frees Pdf and makes it anew", true, {},
       [&] {
         delete pdf;
         addPdf();
       },
       {"File Click", "Export Click", "Pdf Click"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    exportMenu->SetEnabled(true);
    exportMenu->Clear();
    addPdf();
    pdf->SetEnabled(c.pdfEnabled);
    fileOpens.Then = c.fileThen;
    exportOpens.Then = c.exportThen;
    MessageLog().clear();
    TestKit::PressKey('E', {ssCtrl});
    std::vector<String> expected{"Edit1 CN_KEYDOWN 69"};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    // Not clicked, the shortcut is an ordinary key for the focused control.
    if (c.expected.back() != "Pdf Click") expected.insert(expected.end(), ordinaryKey.begin(), ordinaryKey.end());
    for (const char* line : {"Edit1 CN_KEYUP 69", "Edit1 WM_KEYUP 69", "Edit1 KeyUp 69 Ctrl"}) expected.push_back(line);
    EXPECT_EQ(MessageLog(), expected);
  }
}

}  // namespace
