// While the application's message handler is set, it sees every mouse and key message before the
// window does, and one it marks handled goes no further.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/gui/Application.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/Panel.h"
#include "platform/gui/Screen.h"
#include "platform/gui/TestKit.h"
#include "platform/runtime/SysUtils.h"

namespace {

// Two logs are kept of the same input: Hook stores the messages the application offers it, and the
// other handlers store what reached the panel or the edit. The fixture builds a form wired to the
// log, and each test installs the hook, sends input through TestKit and compares the two. Filling
// eat makes Hook mark those messages handled, and the list stays in force until a test assigns
// another.
struct THookLog : TObject {
  std::vector<TMsg> seen;
  std::vector<Cardinal> eat;
  std::vector<String> window;

  void Hook(TMsg& Msg, bool& Handled) {
    // Stored before eat is looked at, so a swallowed message still counts as seen.
    seen.push_back(Msg);
    for (Cardinal m : eat)
      if (m == Msg.message) Handled = true;
  }
  bool Saw(Cardinal msg) const {
    for (const TMsg& m : seen)
      if (m.message == msg) return true;
    return false;
  }
  void PanelDown(TObject*, TMouseButton, TShiftState, Integer X, Integer Y) {
    window.push_back("down " + IntToStr(X) + "," + IntToStr(Y));
  }
  void EditKeyDown(TObject*, Word& Key, TShiftState) { window.push_back("key " + IntToStr(Key)); }
  void EditKeyPress(TObject*, char& Key) { window.push_back(String("char ") + Key); }
};

struct ApplicationMessageHook : ::testing::Test {
  void SetUp() override {
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(50, 50, 300, 200);
    panel = new TPanel(form.get());
    panel->SetParent(form.get());
    panel->SetBounds(10, 10, 120, 80);
    panel->OnMouseDown = TMouseEvent(&log, &THookLog::PanelDown);
    edit = new TEdit(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(150, 10, 100, 24);
    edit->OnKeyDown = TKeyEvent(&log, &THookLog::EditKeyDown);
    edit->OnKeyPress = TKeyPressEvent(&log, &THookLog::EditKeyPress);
    form->Show();
    TestKit::ProcessMessages();
  }
  // Application outlives the test while the hook points into log, so the hook is removed before
  // the fixture goes.
  void TearDown() override {
    Application->OnMessage = nullptr;
    form.reset();
  }

  // Declared before form and so destroyed after it, because the controls' events point here.
  THookLog log;
  std::unique_ptr<TForm> form;
  TPanel* panel = nullptr;
  TEdit* edit = nullptr;
};

TEST_F(ApplicationMessageHook, SeesMouseInputFirstAndCanKeepItFromTheWindow) {
  Application->OnMessage = TMessageEvent(&log, &THookLog::Hook);
  TestKit::MouseDown(panel, 7, 9);
  TestKit::MouseUp(panel, 7, 9);
  ASSERT_TRUE(log.Saw(WM_LBUTTONDOWN));
  ASSERT_TRUE(log.Saw(WM_LBUTTONUP));
  // The press must be the first message logged. The reference points into seen, so it is good only
  // until another message is stored.
  const TMsg& down = log.seen.front();
  EXPECT_EQ(down.hwnd, panel->Handle());
  // The panel stands at 10,10 on the form, so 7,9 shows that the position is the panel's own and
  // not the form's 17,19.
  EXPECT_EQ(down.lParam, MakeLParam(7, 9));
  EXPECT_EQ(log.window, (std::vector<String>{"down 7,9"}));

  log.window.clear();
  log.eat = {WM_LBUTTONDOWN, WM_RBUTTONDOWN};
  TestKit::MouseDown(panel, 3, 4);
  TestKit::MouseUp(panel, 3, 4);
  TestKit::MouseDown(panel, 3, 4, mbRight);
  TestKit::MouseUp(panel, 3, 4, mbRight);
  EXPECT_TRUE(log.window.empty());

  // Without a handler the window has its input again.
  Application->OnMessage = nullptr;
  TestKit::MouseDown(panel, 5, 6);
  TestKit::MouseUp(panel, 5, 6);
  EXPECT_EQ(log.window, (std::vector<String>{"down 5,6"}));
}

TEST_F(ApplicationMessageHook, SeesKeysFirstAndAKeyItTakesNeverReachesTheWindow) {
  TestKit::Focus(edit);
  Application->OnMessage = TMessageEvent(&log, &THookLog::Hook);
  TestKit::PressKey('A');
  EXPECT_TRUE(log.Saw(WM_KEYDOWN));
  EXPECT_TRUE(log.Saw(WM_CHAR));
  EXPECT_TRUE(log.Saw(WM_KEYUP));
  // PressKey('A') holds no Shift: the key code is 65, but the character is a small a.
  EXPECT_EQ(log.window, (std::vector<String>{"key 65", "char a"}));

  log.window.clear();
  // Only the key down is eaten, yet the edit must not get the character either, or "char b" would
  // be logged.
  log.eat = {WM_KEYDOWN};
  TestKit::PressKey(VK_ESCAPE);
  TestKit::PressKey('B');
  EXPECT_TRUE(log.window.empty());

  log.window.clear();
  // This replaces the earlier list, so the key down passes again and only the character is held
  // back.
  log.eat = {WM_CHAR};
  TestKit::PressKey('C');
  EXPECT_EQ(log.window, (std::vector<String>{"key 67"}));
}

}  // namespace
