// The progress form offscreen: the bar's range taken when the form is shown, steps, and Esc
// during a step asking "Terminate processing ?", where No goes on and Yes stops the loop.
#include "app/FormMsg.h"

#include <gtest/gtest.h>

#include "platform/gui/Application.h"
#include "platform/gui/Label.h"
#include "platform/gui/ProgressBar.h"

namespace {

class FormMsgTest : public ::testing::Test {
 protected:
  void SetUp() override { FormMsg = NewFormMsg(); }
  void TearDown() override { delete FormMsg; }

  // Esc pressed on the progress form, handled during the next step's message handling.
  static void PressEscDuringNextStep() { PostMessage(FormMsg->Handle(), WM_KEYDOWN, VK_ESCAPE, 0); }
};

TEST_F(FormMsgTest, ShowTakesTheMaximumAndTheMessageAndStepsMoveTheBar) {
  ShowProgress(3, "Process Employee #1");
  EXPECT_TRUE(FormMsg->Visible());
  EXPECT_EQ(FormMsg->Caption(), "Progress Bar");
  EXPECT_EQ(FormMsg->StaticText1->Caption(), "Process Employee #1");
  EXPECT_EQ(FormMsg->ProgressBar1->Max(), 3);
  EXPECT_TRUE(StepProgress());
  EXPECT_TRUE(StepProgress());
  EXPECT_EQ(FormMsg->ProgressBar1->Position(), 2);

  // Shown again while visible: a new message, but the bar keeps its range.
  ShowProgress(50, "Second pass");
  EXPECT_EQ(FormMsg->StaticText1->Caption(), "Second pass");
  EXPECT_EQ(FormMsg->ProgressBar1->Max(), 3);

  CloseProgress();
  EXPECT_FALSE(FormMsg->Visible());
}

TEST_F(FormMsgTest, StepWithoutAShownFormStillStepsTheHiddenBar) {
  // Not shown yet: the bar keeps its designed range and its own step.
  const Integer step = FormMsg->ProgressBar1->Step();
  EXPECT_TRUE(StepProgress());
  EXPECT_FALSE(FormMsg->Visible());
  EXPECT_EQ(FormMsg->ProgressBar1->Max(), 100);
  EXPECT_EQ(FormMsg->ProgressBar1->Position(), step);
}

TEST_F(FormMsgTest, EscAsksToTerminateNoContinuesAndYesStops) {
  std::vector<String> asked;
  Integer answer = mrNo;
  TModalResponderScope responder([&](TModalRequest& r) {
    if (r.Kind == mkMessage) asked.push_back(r.Text);
    r.Result = answer;
  });
  ShowProgress(10, "Working");

  PressEscDuringNextStep();
  EXPECT_TRUE(StepProgress());
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], "Terminate processing ?");

  answer = mrYes;
  PressEscDuringNextStep();
  EXPECT_FALSE(StepProgress());
  EXPECT_EQ(asked.size(), 2u);

  // The mark lasts one step only.
  EXPECT_TRUE(StepProgress());

  // Other keys ask nothing.
  PostMessage(FormMsg->Handle(), WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_TRUE(StepProgress());
  EXPECT_EQ(asked.size(), 2u);
  CloseProgress();
}

}  // namespace
