// Controls placed on a form whose window was made while it was hidden: showing the form gives
// them their windows, as it gives every other child, whether the form was built in code or
// read from its text layout.
#include <gtest/gtest.h>

#include <memory>

#include "platform/components/ClassRegistry.h"
#include "platform/components/ComponentStreams.h"
#include "platform/gui/Button.h"
#include "platform/gui/ControlClasses.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/Panel.h"
#include "platform/gui/Screen.h"
#include "platform/gui/TestKit.h"

namespace {

template <class T>
T* PlaceOn(TWinControl* Parent, Integer Left, Integer Top) {
  auto* control = new T(Parent->Owner() ? Parent->Owner() : Parent);
  control->SetBounds(Left, Top, 100, 24);
  control->SetParent(Parent);
  return control;
}

bool HasShownWindow(TWinControl* Control) {
  return Control->HandleAllocated() && IsWindowVisible(Control->Handle());
}

struct LateButtonClicks : TObject {
  int Count = 0;
  void Click(TObject*) { ++Count; }
};

TEST(LatePlacedControls, ShowingAFormWhoseWindowWasMadeEarlyGivesLaterChildrenTheirWindows) {
  RegisterControlClasses();
  std::unique_ptr<TForm> form(NewForm<TForm>(nullptr));
  form->SetBounds(30, 30, 320, 240);
  auto* first = PlaceOn<TEdit>(form.get(), 10, 10);
  form->HandleNeeded();  // as binding a lookup control to an open table does
  auto* second = PlaceOn<TEdit>(form.get(), 10, 40);
  auto* panel = PlaceOn<TPanel>(form.get(), 10, 70);
  panel->SetHeight(60);
  auto* button = new TButton(form.get());
  button->SetBounds(5, 5, 80, 24);
  button->SetParent(panel);
  auto* hidden = PlaceOn<TEdit>(form.get(), 10, 140);
  hidden->SetVisible(false);
  ASSERT_FALSE(second->HandleAllocated()) << "the form is not showing yet";

  form->Show();
  TestKit::ProcessMessages();
  for (TWinControl* control : {static_cast<TWinControl*>(first), static_cast<TWinControl*>(second),
                               static_cast<TWinControl*>(panel), static_cast<TWinControl*>(button)})
    EXPECT_TRUE(HasShownWindow(control)) << control->ClassName();
  EXPECT_FALSE(hidden->HandleAllocated() && IsWindowVisible(hidden->Handle())) << "an invisible child stays hidden";

  LateButtonClicks clicks;
  button->OnClick = TNotifyEvent(&clicks, &LateButtonClicks::Click);
  TestKit::Click(button);
  EXPECT_EQ(clicks.Count, 1);

  // Hidden and shown again, the form keeps them; one placed meanwhile joins them.
  form->Hide();
  auto* third = PlaceOn<TEdit>(form.get(), 150, 10);
  form->Show();
  TestKit::ProcessMessages();
  EXPECT_TRUE(HasShownWindow(second));
  EXPECT_TRUE(HasShownWindow(third));
}

// Hidden controls whose windows were made before their form first showed (as a grid makes its
// cell editors' windows with its own) stay hidden with their child windows until they are shown.
TEST(LatePlacedControls, ControlsHiddenBeforeTheFormFirstShowsStayHidden) {
  RegisterControlClasses();
  std::unique_ptr<TForm> form(NewForm<TForm>(nullptr));
  form->SetBounds(30, 30, 320, 240);
  auto* panel = PlaceOn<TPanel>(form.get(), 10, 10);
  panel->SetHeight(60);
  panel->SetVisible(false);
  auto* button = new TButton(form.get());
  button->SetBounds(5, 5, 80, 24);
  button->SetParent(panel);
  auto* edit = PlaceOn<TEdit>(form.get(), 10, 100);
  edit->SetVisible(false);
  form->HandleNeeded();
  for (TWinControl* control : {static_cast<TWinControl*>(panel), static_cast<TWinControl*>(button),
                               static_cast<TWinControl*>(edit)})
    ASSERT_TRUE(control->HandleAllocated()) << control->ClassName();

  form->Show();
  TestKit::ProcessMessages();
  EXPECT_FALSE(HasShownWindow(panel));
  EXPECT_FALSE(HasShownWindow(button)) << "the hidden panel's button";
  EXPECT_FALSE(HasShownWindow(edit));

  panel->Show();
  TestKit::ProcessMessages();
  EXPECT_TRUE(HasShownWindow(panel));
  EXPECT_TRUE(HasShownWindow(button));
  EXPECT_FALSE(HasShownWindow(edit));
}

// A control whose setting makes its form's window while the layout is still being read, as a
// lookup control bound to an open table does.
class TWindowMaker : public TCustomControl {
  KOVAR_CLASS(TWindowMaker, TCustomControl)
  explicit TWindowMaker(TComponent* AOwner) : TCustomControl(AOwner) {}
  bool MakesFormWindow() const { return makes_; }
  void SetMakesFormWindow(bool Value) {
    makes_ = Value;
    if (TCustomForm* form = GetParentForm(this); Value && form) form->HandleNeeded();
  }
  static void Publish(TPublisher<TWindowMaker>& p) {
    p.Property("MakesFormWindow", &TWindowMaker::MakesFormWindow, &TWindowMaker::SetMakesFormWindow).Default(false);
  }

 private:
  bool makes_ = false;
};

class TLateLayoutForm : public TForm {
  KOVAR_CLASS(TLateLayoutForm, TForm)
  explicit TLateLayoutForm(TComponent* AOwner) : TForm(AOwner) {}
};

const char* const kLateLayoutText = R"(object LateLayoutForm: TLateLayoutForm
  Left = 40
  Top = 40
  ClientHeight = 160
  ClientWidth = 300
  object Maker: TWindowMaker
    Left = 8
    Top = 8
    Width = 40
    Height = 20
    MakesFormWindow = True
  end
  object Edit1: TEdit
    Left = 8
    Top = 40
    Width = 120
    Height = 21
    TabOrder = 1
  end
  object Edit2: TEdit
    Left = 8
    Top = 70
    Width = 120
    Height = 21
    TabOrder = 2
  end
end
)";

TEST(LatePlacedControls, AFormReadFromItsLayoutShowsTheControlsReadAfterItsWindowWasMade) {
  RegisterControlClasses();
  RegisterClassesOf<TWindowMaker, TLateLayoutForm>();
  RegisterResourceText("TLateLayoutForm", kLateLayoutText);
  std::unique_ptr<TLateLayoutForm> form(NewForm<TLateLayoutForm>(nullptr));
  auto* edit = static_cast<TEdit*>(form->FindComponent("Edit2"));
  ASSERT_NE(edit, nullptr);
  ASSERT_TRUE(form->HandleAllocated()) << "the layout made the form's window";
  form->Show();
  TestKit::ProcessMessages();
  ASSERT_EQ(form->ActiveControl(), form->FindComponent("Edit1"));
  EXPECT_TRUE(HasShownWindow(edit)) << "not only the control the form focuses";
  TestKit::Focus(edit);
  TestKit::TypeText("ok");
  EXPECT_EQ(edit->Text(), "ok");
}

}  // namespace
