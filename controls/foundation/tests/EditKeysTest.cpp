// The keys the library's edits share: which keys edit, typing at the end of a picture-masked
// edit on a real form, and keys posted with a modifier held, read back from the queue.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "controls/foundation/EditKeys.h"
#include "platform/gui/Application.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/Screen.h"
#include "platform/gui/tests/GuiTestSupport.h"

namespace {

// Checks key handling at three levels: a table of key codes, a picture mask applied to characters
// typed into a real edit, and keys posted to that edit's window. The mask tests set text and
// selection first, then look at the returned flag, the key, the text and the caret together. The
// posting test needs an empty message queue and a known keyboard state before it starts, and puts
// the state back at the end.
TEST(EditKeys, EditKeysAreTheTextKeysAndEverythingAboveScrollLock) {
  struct Case {
    Word key;
    bool edits;
  } cases[] = {{VK_BACK, true},  {VK_SPACE, true},  {VK_DELETE, true}, {0x30, true},  {0x6F, true},
               {0x2F, false},    {0x70, false},     {VK_SCROLL, false}, {146, true},  {0xFF, true},
               {VK_RETURN, false}, {VK_LEFT, false}, {VK_TAB, false}};
  // The cases sit on both sides of each limit: 0x2F and 0x70 fail next to 0x30 and 0x6F, and 146
  // passes just above VK_SCROLL, which is 145.
  for (const Case& c : cases) EXPECT_EQ(IsEditKey(c.key), c.edits) << "key " << c.key;
}

class MaskedTyping : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApplication();
    form.reset(NewForm<TForm>(nullptr));
    edit = new TEdit(form.get());
    edit->SetParent(form.get());
    form->Show();
  }
  // Sets the text and the selection [start, start + length).
  void Holding(const String& text, Integer start, Integer length = 0) {
    edit->SetText(text);
    edit->SetSelStart(start);
    // The length goes last, because setting the start collapses the selection.
    edit->SetSelLength(length);
  }
  std::unique_ptr<TForm> form;
  TEdit* edit = nullptr;
};

// Each # takes a digit; the brackets and the dash are literals.
constexpr const char* kPhone = "(###)###-####";

TEST_F(MaskedTyping, AKeyAtTheEndIsTypedAndTheLiteralsFilledIn) {
  Holding("(55", 3);
  char key = '5';
  EXPECT_TRUE(ApplyPictureMaskToKey(edit, kPhone, true, key));
  // A key that was handled comes back as 0, so the edit does not type it a second time. The 5
  // makes "(555", the literal after it is filled in, and the caret lands at 5, the end of the
  // text.
  EXPECT_EQ(key, 0);
  EXPECT_EQ(edit->Text(), "(555)");
  EXPECT_EQ(edit->SelStart(), 5);
  EXPECT_EQ(edit->SelLength(), 0);

  // Without auto-fill the literal waits for the next key.
  Holding("(55", 3);
  key = '5';
  EXPECT_TRUE(ApplyPictureMaskToKey(edit, kPhone, false, key));
  EXPECT_EQ(edit->Text(), "(555");
  EXPECT_EQ(edit->SelStart(), 4);
}

TEST_F(MaskedTyping, ReplacingTheWholeTextPutsTheCaretAtTheEnd) {
  // The filled-in literal moves the caret past it; a partial selection moves it one place.
  Holding("2-3", 0, 3);
  char key = '1';
  EXPECT_TRUE(ApplyPictureMaskToKey(edit, "#-#", true, key));
  EXPECT_EQ(edit->Text(), "1-");
  EXPECT_EQ(edit->SelStart(), 2);
  EXPECT_EQ(edit->SelLength(), 0);

  // The selection runs from 2 to the end of the text, so the routine still takes the key, and the
  // caret moves from 2 to 3.
  Holding("2-3", 2, 1);
  key = '4';
  EXPECT_TRUE(ApplyPictureMaskToKey(edit, "#-#", true, key));
  EXPECT_EQ(edit->Text(), "2-4");
  EXPECT_EQ(edit->SelStart(), 3);
}

TEST_F(MaskedTyping, KeysTheRoutineLeavesToTheEdit) {
  struct Case {
    const char* what;
    Integer start, length;
    char key;
  } cases[] = {{"caret inside", 1, 0, '5'},
               {"selection short of the end", 1, 1, '5'},
               {"control character", 3, 0, '\b'},
               {"character 255", 3, 0, '\xFF'}};
  for (const Case& c : cases) {
    Holding("(55", c.start, c.length);
    // The key is passed by reference, so a copy is handed over and can be compared with the table
    // afterwards.
    char key = c.key;
    EXPECT_FALSE(ApplyPictureMaskToKey(edit, kPhone, true, key)) << c.what;
    EXPECT_EQ(key, c.key) << c.what;
    EXPECT_EQ(edit->Text(), "(55") << c.what;
  }
}

TEST_F(MaskedTyping, ARefusedKeyBeepsOnceAndIsDropped) {
  Holding("(55", 3);
  // The beep count is a running total, so only the difference belongs to this key.
  const Integer before = BeepCount();
  char key = 'x';
  EXPECT_TRUE(ApplyPictureMaskToKey(edit, kPhone, true, key));
  EXPECT_EQ(key, 0);
  EXPECT_EQ(BeepCount() - before, 1);
  EXPECT_EQ(edit->Text(), "(55");
}

TEST_F(MaskedTyping, AKeyPostedWithAModifierLeavesTheKeyboardAsItWas) {
  HWND wnd = edit->Handle();
  // Showing the form can leave messages waiting; they are removed so that the reads below find
  // only the posted keys.
  for (TMsg drop; PeekMessage(drop, nullptr, 0, 0, PM_REMOVE);) {
  }
  std::array<Byte, 256> before{};
  GetKeyboardState(before);
  before[VK_CAPITAL] = 0x01;  // a toggled key survives the round
  SetKeyboardState(before);

  PostKeyWithModifier(wnd, VK_DOWN, VK_MENU);

  std::array<Byte, 256> after{};
  GetKeyboardState(after);
  EXPECT_EQ(after, before);
  TMsg msg;
  ASSERT_TRUE(PeekMessage(msg, wnd, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_KEYDOWN);
  EXPECT_EQ(msg.wParam, static_cast<WPARAM>(VK_DOWN));
  // The low word of lParam is the repeat count, one for each message.
  EXPECT_EQ(msg.lParam & 0xFFFF, 1);
  ASSERT_TRUE(PeekMessage(msg, wnd, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_KEYUP);
  EXPECT_EQ(msg.wParam, static_cast<WPARAM>(VK_DOWN));
  EXPECT_EQ(msg.lParam & 0xFFFF, 1);
  // Only the arrow key's down and up are queued; the modifier gets no message of its own.
  EXPECT_FALSE(PeekMessage(msg, wnd, 0, 0, PM_REMOVE));
  // Clears the toggle set above, so that later tests do not run with Caps Lock on.
  before[VK_CAPITAL] = 0;
  SetKeyboardState(before);
}

}  // namespace
