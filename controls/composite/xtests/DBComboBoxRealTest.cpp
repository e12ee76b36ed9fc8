// The combo box's list on a virtual X display with the real pointer and keys: a press outside
// list and combo closes it taking the selected row, a click on a row takes that row, the combo
// keeps the focus throughout, and near the screen's bottom right the list opens above and
// right-aligned.
#include <gtest/gtest.h>

#include <QtWidgets/QApplication>
#include <memory>

#include "controls/composite/DBComboBox.h"
#include "controls/composite/tests/ComboTestSupport.h"
#include "platform/gui/Application.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/realinput/RealInput.h"

namespace {

using namespace RealInput;

// Puts an edit and a five-row combo on a form and drives the combo through the X server, checking
// which row its text takes when the list closes. Tests build the form, show it, and wait for Qt
// focus before sending input. Since input arrives asynchronously, a step whose effect matters to
// the next is followed by a wait on the combo's state. Form is declared before Other and Combo
// because their initializers place them on it.
struct ComboBoxForm {
  std::unique_ptr<TForm> Form{NewForm<TForm>(nullptr)};
  TEdit* Other = Place<TEdit>(Form.get(), Rect(20, 20, 180, 41));
  TwwDBComboBox* Combo = Place<TwwDBComboBox>(Form.get(), Rect(20, 70, 180, 94));

  // The position is a parameter so that a test can push the form towards a screen edge. Five rows
  // of 16 pixels are what the row clicks and the list height check count on.
  explicit ComboBoxForm(Integer Left = 60, Integer Top = 60) {
    Form->SetBounds(Left, Top, 320, 240);
    Form->SetCaption("Combo box");
    Combo->SetAutoSize(false);
    Combo->SetBounds(20, 70, 160, 24);
    Combo->SetItemHeight(16);
    Combo->Items()->SetText("Red\r\nGreen\r\nBlue\r\nWhite\r\nBlack");
    Form->SetActiveControl(Combo);
  }
  // The null test on the list must come first, as the last operand asks it for its handle. Dropped
  // state and window visibility are both required, so a list marked open but not yet on screen
  // does not count.
  bool ListShown() const {
    return Combo->PopupList() && Combo->GetDroppedDown() && IsWindowVisible(Combo->PopupList()->Handle());
  }
  bool ComboHasQtFocus() const { return QApplication::focusWidget() == Combo->WidgetIfAllocated(); }
  // Aims at the middle of a row, counted from the top of the list's client area, so it holds while
  // the list is not scrolled. Row 3 at height 16 gives y = 3 * 16 + 8 = 56.
  QPoint RowPoint(Integer Row) const {
    return ScreenPointOf(Combo->PopupList(), 20, Row * Combo->ItemHeight() + Combo->ItemHeight() / 2);
  }
};

class DBComboBoxRealTest : public RealInputTest {
 protected:
  void SetUp() override {
    RealInputTest::SetUp();
    InitializeCompositeLibrary();
  }
};

TEST_F(DBComboBoxRealTest, APressOutsideClosesTakingTheSelectedRow) {
  ComboBoxForm f;
  ASSERT_TRUE(ShowActive(f.Form.get()));
  ASSERT_TRUE(WaitUntil([&] { return f.ComboHasQtFocus(); }));
  ASSERT_TRUE(Click(ScreenPointOf(f.Combo->Button())));
  ASSERT_TRUE(WaitUntil([&] { return f.ListShown(); })) << "opened";
  // No row is selected at first, so the first Down lands on row 0 and the second on row 1, Green.
  ASSERT_TRUE(PressKey(VK_DOWN));
  ASSERT_TRUE(PressKey(VK_DOWN));
  ASSERT_TRUE(WaitUntil([&] { return f.Combo->PopupList()->ItemIndex() == 1; }));
  EXPECT_TRUE(f.ListShown()) << "still open while the keys move the row";
  EXPECT_TRUE(f.ComboHasQtFocus());
  // A press on the form's empty area: outside both list and combo.
  ASSERT_TRUE(Click(ScreenPointOf(f.Form.get(), 250, 200)));
  ASSERT_TRUE(WaitUntil([&] { return !f.Combo->GetDroppedDown(); })) << "closed";
  // The keys only moved the list's row; closing is what has to carry Green into the combo.
  EXPECT_EQ(f.Combo->Text(), "Green");
  EXPECT_FALSE(IsWindowVisible(f.Combo->PopupList()->Handle()));
  EXPECT_TRUE(f.Combo->Focused());
  EXPECT_TRUE(f.ComboHasQtFocus());
}

TEST_F(DBComboBoxRealTest, AClickOnARowTakesIt) {
  ComboBoxForm f;
  ASSERT_TRUE(ShowActive(f.Form.get()));
  ASSERT_TRUE(WaitUntil([&] { return f.ComboHasQtFocus(); }));
  ASSERT_TRUE(Click(ScreenPointOf(f.Combo->Button())));
  ASSERT_TRUE(WaitUntil([&] { return f.ListShown(); })) << "opened";
  // Row 3 counts from zero: Red, Green, Blue, White.
  ASSERT_TRUE(Click(f.RowPoint(3)));
  ASSERT_TRUE(WaitUntil([&] { return !f.Combo->GetDroppedDown(); })) << "closed";
  EXPECT_EQ(f.Combo->Text(), "White");
  EXPECT_EQ(f.Combo->ItemIndex(), 3);
  EXPECT_TRUE(f.Combo->Focused());
  EXPECT_TRUE(f.ComboHasQtFocus());
  // The combo's own button toggles: a second press there closes without going through a row.
  ASSERT_TRUE(Click(ScreenPointOf(f.Combo->Button())));
  ASSERT_TRUE(WaitUntil([&] { return f.ListShown(); })) << "opened again";
  ASSERT_TRUE(Click(ScreenPointOf(f.Combo->Button())));
  ASSERT_TRUE(WaitUntil([&] { return !f.Combo->GetDroppedDown(); })) << "closed by the button";
  EXPECT_EQ(f.Combo->Text(), "White");
}

TEST_F(DBComboBoxRealTest, LosingTheFocusClosesTakingTheSelectedRow) {
  ComboBoxForm f;
  ASSERT_TRUE(ShowActive(f.Form.get()));
  ASSERT_TRUE(WaitUntil([&] { return f.ComboHasQtFocus(); }));
  // Opens the list from the keyboard, so no pointer press plays a part in this case.
  ASSERT_TRUE(PressKey(VK_DOWN, {ssAlt}));
  ASSERT_TRUE(WaitUntil([&] { return f.ListShown(); })) << "opened";
  ASSERT_TRUE(PressKey(VK_DOWN));
  ASSERT_TRUE(WaitUntil([&] { return f.Combo->PopupList()->ItemIndex() == 0; }));
  // Focus is moved by a call instead of a click, so the list has to close on the loss of focus and
  // not on a press outside it.
  f.Other->SetFocus();
  ASSERT_TRUE(WaitUntil([&] { return !f.Combo->GetDroppedDown(); })) << "closed";
  EXPECT_EQ(f.Combo->Text(), "Red");
  EXPECT_FALSE(IsWindowVisible(f.Combo->PopupList()->Handle()));
  EXPECT_TRUE(f.Other->Focused());
}

// The display is 1024 x 768: a combo near its bottom right opens its list above and
// right-aligned with itself.
TEST_F(DBComboBoxRealTest, NearTheBottomRightTheListOpensAboveRightAligned) {
  // Places the form at 824, 518. With the combo at 20, 190 inside it, a list 84 high below the
  // combo would end past 768, and one 320 wide from its left edge would end past 1024.
  ComboBoxForm f(1024 - 200, 768 - 250);
  f.Combo->SetTop(190);
  f.Combo->SetDropDownWidth(320);
  ASSERT_TRUE(ShowActive(f.Form.get()));
  ASSERT_TRUE(WaitUntil([&] { return f.ComboHasQtFocus(); }));
  ASSERT_TRUE(Click(ScreenPointOf(f.Combo->Button())));
  ASSERT_TRUE(WaitUntil([&] { return f.ListShown(); })) << "opened";
  // Left and Top are relative to the parent, so the parent converts them to screen coordinates.
  const TPoint corner = f.Combo->Parent()->ClientToScreen({f.Combo->Left(), f.Combo->Top()});
  TwwPopupListbox* list = f.Combo->PopupList();
  // Five rows of 16 plus 4 more pixels make 84, the height handed to the position calculation
  // below.
  ASSERT_EQ(list->Height(), 5 * 16 + 4);
  const TPoint at = ComboListPosition(corner, {f.Combo->Width(), f.Combo->Height()}, {320, list->Height()},
                                      {Screen->Width(), Screen->Height()});
  ASSERT_LT(at.Y, corner.Y) << "the form is placed so that the list must open above";
  ASSERT_LT(at.X, corner.X);
  // The window may reach its place after it becomes visible, so the position is polled; r is read
  // only once GetWindowRect has succeeded.
  EXPECT_TRUE(WaitUntil([&] {
    TRect r;
    return GetWindowRect(list->Handle(), r) && r.Left == at.X && r.Top == at.Y;
  }));
  // QRect's bottom and right name the last pixel inside, hence the + 1 in both checks. The list's
  // right edge is expected one pixel short of the combo's: corner.X + 159 for a width of 160.
  const QRect shown = list->WidgetIfAllocated()->frameGeometry();
  EXPECT_EQ(shown.bottom() + 1, corner.Y) << "its bottom meets the combo's top";
  EXPECT_EQ(shown.right() + 1, corner.X + f.Combo->Width() - 1);
}

}  // namespace
