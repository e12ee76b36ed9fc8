// Runs a library dialog the way a user meets it: Execute shows its modal form, the responder
// hands the form to the test, and a form the test left open is cancelled.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "controls/foundation/LibraryComponents.h"
#include "platform/gui/Application.h"

// Show runs whatever shows the modal form. Message boxes shown on the way go to Messages, every
// form shown to Shown.
template <class TForm>
void RunShownWithUser(const std::function<void()>& Show, std::vector<String>& Messages, std::vector<TForm*>& Shown,
                      const std::function<void(TForm*)>& User, const std::function<void(TForm*)>& Cancel) {
  TModalResponderScope responder{[&](TModalRequest& request) {
    if (request.Kind == mkMessage) {
      Messages.push_back(request.Text);
      return;
    }
    auto* form = dynamic_cast<TForm*>(request.Subject);
    ASSERT_NE(form, nullptr);
    Shown.push_back(form);
    User(form);
    if (form->ModalResult() == mrNone) Cancel(form);
  }};
  Show();
}

template <class TForm>
bool RunDialogWithUser(TwwCustomDialog* Dialog, std::vector<String>& Messages, std::vector<TForm*>& Shown,
                       const std::function<void(TForm*)>& User, const std::function<void(TForm*)>& Cancel) {
  bool result = false;
  RunShownWithUser<TForm>([&] { result = Dialog->Execute(); }, Messages, Shown, User, Cancel);
  return result;
}
