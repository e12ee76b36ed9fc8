// The library's edit with real keys and clicks: an entry that does not complete its picture
// cannot be left by Tab or by a click elsewhere, and AutoSelect selects the whole text when the
// edit is entered by Tab, not when it is clicked into.
#include <gtest/gtest.h>

#include <QtWidgets/QApplication>
#include <memory>
#include <ostream>

#include "controls/foundation/DBEdit.h"
#include "platform/gui/Application.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/Screen.h"
#include "platform/gui/realinput/RealInput.h"

namespace {

using namespace RealInput;

// The way of leaving the edit is the test's parameter, so both ways run through the same checks.
enum class Leaving { ByTab, ByClick };

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Leaving;
// failures then name the way instead of printing a raw value.
void PrintTo(Leaving how, std::ostream* os) { *os << (how == Leaving::ByTab ? "Tab" : "click"); }

// A picture edit and a plain edit after it in the tab order.
struct PictureForm {
  // Members are initialised in the order they are declared: the form must come first because both
  // edits are placed on it, and Phone before Other so that Tab leads from one to the other.
  std::unique_ptr<TForm> Form{NewForm<TForm>(nullptr)};
  TwwDBEdit* Phone = Place<TwwDBEdit>(Form.get(), Rect(20, 20, 180, 41));
  TEdit* Other = Place<TEdit>(Form.get(), Rect(20, 70, 180, 91));

  PictureForm() {
    Form->SetBounds(60, 60, 320, 200);
    Form->SetCaption("Picture");
    Phone->Picture()->SetPictureMask("(###)###-####");
    // With AutoFill off the text stays exactly what was typed, which the comparison with "(555"
    // relies on.
    Phone->Picture()->SetAutoFill(false);
    Other->SetText("other");
  }
  // The result tells only whether the input was sent. Its effect comes later, so callers wait for
  // the focus or the refusal themselves.
  bool Leave(Leaving how) { return how == Leaving::ByTab ? PressKey(VK_TAB) : Click(ScreenPointOf(Other)); }
};

class RealPictureExitTest : public RealInputTest, public ::testing::WithParamInterface<Leaving> {};

TEST_P(RealPictureExitTest, AnIncompleteEntryKeepsTheFocus) {
  PictureForm f;
  ASSERT_TRUE(ShowActive(f.Form.get()));
  ASSERT_TRUE(Click(ScreenPointOf(f.Phone)));
  ASSERT_TRUE(WaitUntil([&] { return f.Phone->Focused(); }));
  // Four of the mask's thirteen characters, so the entry is valid so far but incomplete.
  ASSERT_TRUE(TypeText("(555"));
  ASSERT_TRUE(WaitUntil([&] { return f.Phone->Text() == "(555"; })) << f.Phone->Text();

  // The count runs on from earlier input, so only the difference from here is compared.
  const Integer beeps = BeepCount();
  ASSERT_TRUE(f.Leave(GetParam()));
  // Phone has the focus before the exit is even tried, so checking the focus at once could pass
  // too early. The refusal is awaited first, then the return of Qt's own focus.
  ASSERT_TRUE(WaitUntil([&] { return f.Phone->ExitRefused(); })) << "the exit was never refused";
  ASSERT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == f.Phone->WidgetIfAllocated(); }));
  EXPECT_TRUE(f.Phone->Focused());
  EXPECT_EQ(Screen->ActiveControl(), f.Phone);
  EXPECT_EQ(f.Phone->SelLength(), 4) << "all selected";
  EXPECT_EQ(BeepCount() - beeps, 1);
  EXPECT_TRUE(f.Phone->Modified());

  // Same text and same way out; only this setting differs, so it alone lets the focus move on.
  f.Phone->Picture()->SetAllowInvalidExit(true);
  ASSERT_TRUE(f.Leave(GetParam()));
  ASSERT_TRUE(WaitUntil([&] { return f.Other->Focused(); }));
  EXPECT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == f.Other->WidgetIfAllocated(); }));
  EXPECT_EQ(f.Phone->Text(), "(555") << "nothing typed is lost";
}

INSTANTIATE_TEST_SUITE_P(Ways, RealPictureExitTest, ::testing::Values(Leaving::ByTab, Leaving::ByClick),
                         [](const ::testing::TestParamInfo<Leaving>& info) {
                           // GoogleTest allows only letters and digits in these suffixes, and each
                           // must be unique.
                           return std::string(info.param == Leaving::ByTab ? "Tab" : "Click");
                         });

class RealAutoSelectTest : public RealInputTest {};

TEST_F(RealAutoSelectTest, TabSelectsAllAClickDoesNot) {
  std::unique_ptr<TForm> form(NewForm<TForm>(nullptr));
  form->SetBounds(60, 60, 320, 200);
  form->SetCaption("AutoSelect");
  // Gives the focus a place to come from: Tab from here enters the edit under test.
  auto* first = Place<TEdit>(form.get(), Rect(20, 20, 180, 41));
  auto* edit = Place<TwwDBEdit>(form.get(), Rect(20, 70, 180, 91));
  edit->SetText("payroll");
  ASSERT_TRUE(edit->AutoSelect());
  ASSERT_TRUE(ShowActive(form.get()));
  ASSERT_TRUE(Click(ScreenPointOf(first)));
  ASSERT_TRUE(WaitUntil([&] { return first->Focused(); }));

  ASSERT_TRUE(PressKey(VK_TAB));
  ASSERT_TRUE(WaitUntil([&] { return edit->Focused(); }));
  EXPECT_EQ(edit->SelStart(), 0);
  // All seven letters of "payroll", counted from 0.
  EXPECT_EQ(edit->SelLength(), 7) << "entered by Tab";

  // The edit has to lose the focus first, or the click below would land in an edit already
  // entered.
  ASSERT_TRUE(Click(ScreenPointOf(first)));
  ASSERT_TRUE(WaitUntil([&] { return first->Focused(); }));
  ASSERT_TRUE(Click(ScreenPointOf(edit, 30, 10)));
  ASSERT_TRUE(WaitUntil([&] { return edit->Focused(); }));
  EXPECT_EQ(edit->SelLength(), 0) << "entered by a click";
}

}  // namespace
