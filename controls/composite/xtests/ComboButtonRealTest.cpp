// The combo's button on a virtual X display with the real pointer: a press focuses the combo
// and opens it, the next closes accepting; a disabled combo ignores it; a flat button rises under
// the pointer; and a click in an MDI child form that is not active opens its active combo.
#include <gtest/gtest.h>

#include <QtWidgets/QApplication>
#include <memory>

#include "controls/composite/tests/ComboTestSupport.h"
#include "platform/gui/Application.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/realinput/RealInput.h"

namespace {

using namespace RealInput;

// A form with a combo and an edit to leave focused.
struct ComboForm {
  std::unique_ptr<TForm> Form{NewForm<TForm>(nullptr)};
  TEdit* Other = Place<TEdit>(Form.get(), Rect(20, 20, 180, 41));
  TOpenStayingCombo* Combo = Place<TOpenStayingCombo>(Form.get(), Rect(20, 70, 180, 94));

  explicit ComboForm(const char* Caption, Integer Left = 60) {
    Form->SetBounds(Left, 60, 320, 200);
    Form->SetCaption(Caption);
    Combo->SetAutoSize(false);
    Combo->SetBounds(20, 70, 160, 24);
    Form->SetActiveControl(Other);
  }
  QPoint ButtonPoint() const { return ScreenPointOf(Combo->Button()); }
};

class ComboButtonRealTest : public RealInputTest {
 protected:
  void SetUp() override {
    RealInputTest::SetUp();
    InitializeCompositeLibrary();
  }
};

TEST_F(ComboButtonRealTest, APressFocusesAndOpensTheNextClosesAccepting) {
  ComboForm f("Combo");
  ASSERT_TRUE(ShowActive(f.Form.get()));
  ASSERT_TRUE(WaitUntil([&] { return f.Other->Focused(); }));
  EXPECT_GT(f.ButtonPoint().x(), ScreenPointOf(f.Combo).x()) << "at the right edge";
  ASSERT_TRUE(Click(f.ButtonPoint()));
  ASSERT_TRUE(WaitUntil([&] { return f.Combo->Opens == 1; })) << "opened";
  EXPECT_TRUE(f.Combo->Focused());
  EXPECT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == f.Combo->WidgetIfAllocated(); }));
  EXPECT_TRUE(f.Combo->GetDroppedDown());
  ASSERT_TRUE(Click(f.ButtonPoint()));
  ASSERT_TRUE(WaitUntil([&] { return !f.Combo->Closes.empty(); })) << "closed";
  EXPECT_EQ(f.Combo->Closes, std::vector<bool>{true});
  EXPECT_FALSE(f.Combo->GetDroppedDown());
  EXPECT_TRUE(f.Combo->Modified());
  EXPECT_EQ(f.Combo->Opens, 1);
}

TEST_F(ComboButtonRealTest, ADisabledCombosButtonDoesNothing) {
  ComboForm f("Disabled");
  f.Combo->SetEnabled(false);
  auto* last = Place<TEdit>(f.Form.get(), Rect(20, 120, 180, 141));
  ASSERT_TRUE(ShowActive(f.Form.get()));
  ASSERT_TRUE(WaitUntil([&] { return f.Other->Focused(); }));
  ASSERT_TRUE(Click(f.ButtonPoint()));
  // Input is handled in order: once the later click has focused the last edit, the press on the
  // button has been handled too.
  ASSERT_TRUE(Click(ScreenPointOf(last)));
  ASSERT_TRUE(WaitUntil([&] { return last->Focused(); }));
  EXPECT_EQ(f.Combo->Opens, 0);
  EXPECT_FALSE(f.Combo->Focused());
}

TEST_F(ComboButtonRealTest, AFlatButtonRisesUnderThePointerAndFlattensAfter) {
  ComboForm f("Hot");
  f.Combo->ButtonEffects()->SetFlat(true);
  ASSERT_TRUE(ShowActive(f.Form.get()));
  ASSERT_TRUE(WaitUntil([&] { return f.Other->Focused(); }));
  const auto corner = [&] {
    QImage panel(f.Combo->BtnControl()->Width(), f.Combo->BtnControl()->Height(), QImage::Format_RGB32);
    panel.fill(Qt::red);
    f.Combo->Button()->PaintOn(panel);
    return PixelToColor(panel.pixel(f.Combo->Button()->Width() - 1, f.Combo->Button()->Height() - 2));
  };
  const TColor raised = ColorToRGB(cl3DDkShadow);
  ASSERT_TRUE(MoveTo(ScreenPointOf(f.Other)));
  EXPECT_NE(corner(), raised) << "flat while the pointer is away";
  ASSERT_TRUE(MoveTo(f.ButtonPoint()));
  ASSERT_TRUE(WaitUntil([&] { return f.Combo->Button()->MouseInControl(); }));
  EXPECT_EQ(corner(), raised) << "raised under the pointer";
  EXPECT_TRUE(f.Combo->MouseInButton());
  ASSERT_TRUE(MoveTo(ScreenPointOf(f.Other)));
  ASSERT_TRUE(WaitUntil([&] { return !f.Combo->Button()->MouseInControl(); }));
  EXPECT_NE(corner(), raised) << "flat again";
  EXPECT_FALSE(f.Combo->MouseInButton());
  EXPECT_EQ(f.Combo->Opens, 0);
}

TEST_F(ComboButtonRealTest, AClickInAnInactiveMDIChildOpensItsActiveCombo) {
  ComboForm child("Child");
  child.Form->SetFormStyle(fsMDIChild);
  child.Form->SetActiveControl(child.Combo);
  ComboForm front("Front", 420);
  ASSERT_TRUE(ShowActive(child.Form.get()));
  ASSERT_TRUE(ShowActive(front.Form.get()));
  ASSERT_TRUE(WaitUntil([&] { return Screen->ActiveForm() == front.Form.get(); }));
  EXPECT_EQ(child.Form->ActiveControl(), child.Combo);
  ASSERT_TRUE(Click(child.ButtonPoint()));
  ASSERT_TRUE(WaitUntil([&] { return child.Combo->Opens == 1; })) << "opened";
  EXPECT_EQ(front.Combo->Opens, 0);
}

}  // namespace
