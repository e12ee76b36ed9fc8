// A bare form for the control tests, shown offscreen, and where screenshots go.
#pragma once

#include <filesystem>
#include <memory>

#include "platform/gui/Application.h"
#include "platform/gui/ControlClasses.h"
#include "platform/gui/Form.h"
#include "platform/gui/TestKit.h"

class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterControlClasses();
    form_.reset(NewForm<TForm>(nullptr));
    form_->SetBounds(20, 20, 420, 320);
    form_->SetColor(clBtnFace);
  }
  void TearDown() override {
    form_.reset();
    TestKit::ProcessMessages();
  }
  // A control of class T on the form, at the given bounds.
  template <class T>
  T* Add(Integer left, Integer top, Integer width, Integer height) {
    auto* control = new T(form_.get());
    control->SetBounds(left, top, width, height);
    control->SetParent(form_.get());
    return control;
  }
  void ShowForm() {
    form_->Show();
    TestKit::ProcessMessages();
  }
  std::unique_ptr<TForm> form_;
};

// The folder of the test program: screenshots for people go beside it, in the build folder.
inline std::filesystem::path BuildFolder() { return std::filesystem::canonical("/proc/self/exe").parent_path(); }
