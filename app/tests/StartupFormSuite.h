// A suite whose tests go the user's road from the start-up form: no settings file left by an
// earlier test, the form shown, the format settings and the form put back after each test.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "app/base/PayrollSettings.h"
#include "app/start/FormSH.h"
#include "app/tests/SampleFolders.h"
#include "platform/gui/Button.h"
#include "platform/gui/Edit.h"
#include "platform/gui/TestKit.h"
#include "platform/runtime/FormatSettings.h"

class StartupFormSuite : public SampleFoldersSuite {
 protected:
  void SetUp() override {
    std::remove(PayrollSettingsFileName().c_str());
    form.reset(NewForm<TFormSH>(nullptr));
    form->Show();
  }
  // The form goes first, while the scopes of the derived suites still hold.
  void TearDown() override { form.reset(); }

  // Types the company folder into the form and presses one of its buttons.
  void PressOnFolder(const std::string& folder, TButton* button) {
    form->Edit1->SetText(folder);
    TestKit::Click(button);
    TestKit::ProcessMessages();
  }

  FormatSettingsScope formats;
  std::unique_ptr<TFormSH> form;
};
