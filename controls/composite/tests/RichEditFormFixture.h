// A rich edit on a form offscreen, its window made: the common set-up of the rich edit's
// command, dialog and ruler tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "controls/composite/CustomRichEdit.h"
#include "platform/gui/Application.h"
#include "platform/gui/Form.h"
#include "platform/gui/TestKit.h"

class RichEditFormFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureQtApplication();
    form_ = std::make_unique<TForm>(nullptr);
    form_->SetBounds(0, 0, 600, 400);
    edit_ = new TwwCustomRichEdit(form_.get());
    edit_->SetParent(form_.get());
    edit_->SetBounds(10, 10, 400, 300);
    edit_->HandleNeeded();
  }

  std::unique_ptr<TForm> form_;
  TwwCustomRichEdit* edit_ = nullptr;
};
