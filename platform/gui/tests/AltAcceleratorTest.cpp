// Alt and a letter on a form: the accelerators of its controls' captions ('&' before the letter)
// act as a plain letter does where the focused control takes no text, before the menu bar's.
#include <gtest/gtest.h>

#include <memory>

#include "platform/gui/Button.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/Label.h"
#include "platform/gui/Menus.h"
#include "platform/gui/TestKit.h"

namespace {

struct AltAcceleratorForm : TObject {
  std::unique_ptr<TForm> Form{NewForm<TForm>(nullptr)};
  TEdit* Typed = Add<TEdit>(8, 8);
  TEdit* Named = Add<TEdit>(8, 40);
  TLabel* NameLabel = Add<TLabel>(8, 72);
  TButton* Go = Add<TButton>(8, 100);
  TButton* EditButton = Add<TButton>(100, 100);
  TCheckBox* Wrap = Add<TCheckBox>(8, 130);
  TMainMenu* Menu = new TMainMenu(Form.get());
  std::vector<String> Log;

  AltAcceleratorForm() {
    Form->SetBounds(40, 40, 300, 220);
    NameLabel->SetCaption("&Name");
    NameLabel->SetFocusControl(Named);
    Go->SetCaption("&Go");
    Go->OnClick = TNotifyEvent(this, &AltAcceleratorForm::Clicked);
    EditButton->SetCaption("&Edit button");
    EditButton->OnClick = TNotifyEvent(this, &AltAcceleratorForm::Clicked);
    Wrap->SetCaption("&Wrap");
    for (const char* caption : {"&Edit", "&Help"}) {
      auto* item = new TMenuItem(Menu);
      item->SetCaption(caption);
      item->OnClick = TNotifyEvent(this, &AltAcceleratorForm::Clicked);
      Menu->Items()->Add(item);
    }
    Form->SetMenu(Menu);
    Form->Show();
    Typed->SetFocus();
  }
  template <class T>
  T* Add(Integer left, Integer top) {
    auto* control = new T(Form.get());
    control->SetParent(Form.get());
    control->SetLeft(left);
    control->SetTop(top);
    return control;
  }
  void Clicked(TObject* Sender) {
    if (auto* item = dynamic_cast<TMenuItem*>(Sender)) Log.push_back("menu " + item->Caption());
    else Log.push_back("button " + static_cast<TControl*>(Sender)->Caption());
  }
};

TEST(AltAcceleratorTest, AltAndALetterReachesTheControlsBeforeTheMenuBar) {
  AltAcceleratorForm f;
  ASSERT_TRUE(f.Typed->Focused());

  TestKit::PressKey('G', {ssAlt});
  EXPECT_EQ(f.Log, std::vector<String>{"button &Go"});
  EXPECT_EQ(f.Typed->Text(), "") << "the edit that has the focus gets no character";

  TestKit::PressKey('W', {ssAlt});
  EXPECT_TRUE(f.Wrap->Checked());

  TestKit::PressKey('N', {ssAlt});
  EXPECT_TRUE(f.Named->Focused()) << "the label hands the focus to its control";

  // The button and the menu bar's item share E: the button wins; H only the bar has.
  f.Log.clear();
  TestKit::PressKey('E', {ssAlt});
  TestKit::PressKey('H', {ssAlt});
  EXPECT_EQ(f.Log, (std::vector<String>{"button &Edit button", "menu &Help"}));

  // A disabled button's accelerator does nothing; a plain letter in an edit is typed.
  f.Log.clear();
  f.Go->SetEnabled(false);
  TestKit::PressKey('G', {ssAlt});
  TestKit::TypeText("g");
  EXPECT_TRUE(f.Log.empty());
  EXPECT_EQ(f.Named->Text(), "g");
}

// Shift, Ctrl and Alt pressed and let go on their own: the keyboard's state shows each down, then
// up again, as a real keyboard leaves it, so a later key is not read as held with it.
TEST(AltAcceleratorTest, AModifierKeyLetGoIsUpAgain) {
  AltAcceleratorForm f;
  ASSERT_TRUE(f.Typed->Focused());
  for (Word key : {VK_SHIFT, VK_CONTROL, VK_MENU}) {
    TestKit::KeyDown(key);
    EXPECT_LT(GetKeyState(key), 0) << key;
    TestKit::KeyUp(key);
    EXPECT_GE(GetKeyState(key), 0) << key;
  }
  TestKit::TypeText("a");
  EXPECT_EQ(f.Typed->Text(), "a") << "a plain letter after them is typed";
  EXPECT_TRUE(f.Log.empty());
}

}  // namespace
