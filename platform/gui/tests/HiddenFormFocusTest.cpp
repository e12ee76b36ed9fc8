// A focus request on a form not yet shown, of either style, only names its active control.
#include <gtest/gtest.h>

#include <memory>

#include "platform/gui/tests/FormTestSupport.h"

namespace {

// Not yet shown, a form (an MDI child among them) takes the control asked to focus as its active
// control without focusing it: the control is not focused until the form is shown.
TEST(HiddenFormFocusTest, FocusingOnAFormNotShownOnlyMakesTheActiveControl) {
  RegisterTestForms();
  for (TFormStyle style : {fsNormal, fsMDIChild}) {
    std::unique_ptr<TKeyForm> form(NewForm<TKeyForm>(nullptr));
    form->SetFormStyle(style);
    TLogControl* edit = form->Edit(2);
    edit->SetFocus();
    EXPECT_EQ(form->ActiveControl(), edit) << static_cast<int>(style);
    EXPECT_FALSE(edit->Focused()) << static_cast<int>(style);
    EXPECT_EQ(form->FormStyle(), style);
  }
}

}  // namespace
