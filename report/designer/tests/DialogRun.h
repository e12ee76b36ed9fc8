// Runs a dialog of the designer modally offscreen as a user meets it: the test's steps run
// once the form shows, message boxes met on the way are answered with their default button
// and recorded, and the form is freed afterwards whether it frees itself on close or not.
#pragma once

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gui/Application.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Edit.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/foundation/Forms.h"

// Clears its pointer when the watched form is freed.
class TDialogWatcher : public TComponent {
  KOVAR_CLASS(TDialogWatcher, TComponent)
 public:
  using TComponent::TComponent;
  void Watch(TComponent* aForm) {
    Watched = aForm;
    aForm->FreeNotification(this);
  }
  TComponent* Watched = nullptr;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == Watched) Watched = nullptr;
  }
};

struct TMessageSeen {
  String Text;
  Integer DialogType = 0;
};

struct TDialogRun {
  std::vector<TMessageSeen> Messages;
  int Shown = 0;
  TModalResult Result = mrNone;
  // Answers the other modal requests (file dialogs ...); none leaves them cancelled.
  std::function<void(TModalRequest&)> Other;

  // Shows the dialog modally; `act` runs in it and ends it (OK, Cancel). What the last
  // showing met is kept until the next one.
  template <class D>
  void Show(D* aDialog, const std::function<void(D&)>& act) {
    Shown = 0;
    Messages.clear();
    TDialogWatcher watcher(nullptr);
    watcher.Watch(aDialog);
    TModalResponderScope responder([&](TModalRequest& r) {
      if (r.Kind == mkMessage) {
        Messages.push_back({r.Text, r.DialogType});
        return;
      }
      if (r.Kind != mkForm) {
        if (Other) Other(r);
        return;
      }
      if (r.Subject != aDialog) return;
      ++Shown;
      act(*aDialog);
    });
    Result = aDialog->ShowModal();
    TestKit::ProcessMessages();
    if (watcher.Watched) delete aDialog;
  }
  // Runs an opener that makes and shows a dialog of class D itself (a report object's command);
  // `act` runs in the dialog when it shows.
  template <class D>
  void ShowFrom(const std::function<void()>& opener, const std::function<void(D&)>& act) {
    Shown = 0;
    Messages.clear();
    TModalResponderScope responder([&](TModalRequest& r) {
      if (r.Kind == mkMessage) {
        Messages.push_back({r.Text, r.DialogType});
        return;
      }
      if (r.Kind != mkForm) {
        if (Other) Other(r);
        return;
      }
      auto* dialog = dynamic_cast<D*>(r.Subject);
      if (!dialog) return;
      ++Shown;
      act(*dialog);
    });
    opener();
    TestKit::ProcessMessages();
  }
  // The texts of the message boxes shown, in order.
  std::vector<String> Texts() const {
    std::vector<String> texts;
    for (const TMessageSeen& m : Messages) texts.push_back(m.Text);
    return texts;
  }
};

// The user picks an item of a drop-down list.
inline void Choose(TCustomComboBox* aCombo, const String& aText) {
  const Integer at = aCombo->Items()->IndexOf(aText);
  ASSERT_GE(at, 0) << aText;
  aCombo->SetItemIndex(at);
  aCombo->OnChange.CallIfAssigned(aCombo);
}

// The user replaces an edit's text by typing, then leaves it with Tab.
inline void TypeInto(TCustomEdit* aEdit, const String& aText, bool aLeave = true) {
  TestKit::Focus(aEdit);
  aEdit->SelectAll();
  if (aText.empty()) TestKit::PressKey(VK_DELETE);
  else TestKit::TypeText(aText);
  if (aLeave) TestKit::PressKey(VK_TAB);
}
