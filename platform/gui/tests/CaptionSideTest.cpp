// The side of the caption of check boxes and radio buttons follows Alignment also after
// their Qt buttons exist.
#include <gtest/gtest.h>

#include <QtWidgets/QWidget>

#include "platform/gui/Button.h"
#include "platform/gui/tests/ControlsTestSupport.h"

namespace {

template <class T>
void ExpectCaptionFollowsAlignment(T* button) {
  EXPECT_EQ(button->Alignment(), taRightJustify);
  EXPECT_EQ(button->WidgetIfAllocated()->layoutDirection(), Qt::LeftToRight);
  button->SetChecked(true);
  button->SetAlignment(taLeftJustify);
  ASSERT_NE(button->WidgetIfAllocated(), nullptr);
  EXPECT_EQ(button->WidgetIfAllocated()->layoutDirection(), Qt::RightToLeft);
  EXPECT_TRUE(button->Checked());
  EXPECT_EQ(button->Perform(BM_GETCHECK), BST_CHECKED);  // the new Qt button shows the state
}

TEST_F(ControlsTest, CheckBoxAndRadioButtonMoveTheirCaptionWithAlignment) {
  auto* check = Add<TCheckBox>(8, 8, 120, 20);
  auto* radio = Add<TRadioButton>(8, 40, 120, 20);
  ShowForm();
  ExpectCaptionFollowsAlignment(check);
  ExpectCaptionFollowsAlignment(radio);
}

}  // namespace
