// Controls linked to actions: they follow the action's caption, enabled state, hint and
// visibility as it changes, a click without OnClick executes it, and either side may go first.
#include <gtest/gtest.h>

#include <memory>

#include "platform/gui/ActnList.h"
#include "platform/gui/Button.h"
#include "platform/gui/Form.h"
#include "platform/gui/tests/GuiTestSupport.h"

namespace {

struct Executions : TObject {
  int Count = 0;
  void Execute(TObject*) { ++Count; }
};

TEST(ActionLinkTest, AControlFollowsItsActionUntilEitherGoes) {
  EnsureGuiApplication();
  std::unique_ptr<TForm> form(NewForm<TForm>(nullptr));
  Executions executions;
  auto* action = new TAction(form.get());
  action->SetCaption("&Save");
  action->SetHint("Saves");
  action->OnExecute = TNotifyEvent(&executions, &Executions::Execute);
  auto* button = new TButton(form.get());
  button->SetParent(form.get());
  auto* other = new TButton(form.get());
  other->SetParent(form.get());
  button->SetAction(action);
  other->SetAction(action);
  EXPECT_EQ(button->Caption(), "&Save");
  EXPECT_EQ(button->Hint(), "Saves");

  action->SetEnabled(false);
  action->SetVisible(false);
  action->SetCaption("Keep");
  for (TButton* b : {button, other}) {
    EXPECT_FALSE(b->Enabled());
    EXPECT_FALSE(b->Visible());
    EXPECT_EQ(b->Caption(), "Keep");
  }
  action->SetEnabled(true);
  button->Click();
  EXPECT_EQ(executions.Count, 1) << "no OnClick: the action runs";

  // The control goes first: the action no longer calls it.
  delete other;
  action->SetCaption("After");
  EXPECT_EQ(button->Caption(), "After");
  // Unlinked, the control keeps what it had and hears nothing more.
  button->SetAction(nullptr);
  action->SetCaption("Unheard");
  EXPECT_EQ(button->Caption(), "After");
  // The action goes first: the link is cleared.
  button->SetAction(action);
  delete action;
  EXPECT_EQ(button->Action(), nullptr);
  button->Click();
  EXPECT_EQ(executions.Count, 1);
}

}  // namespace
