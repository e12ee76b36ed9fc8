// The form of the dock and toolbar tests: each test's own, freed with the windows on it after
// the test; docks are made on it along an edge.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/gui/Form.h"
#include "platform/gui/TestKit.h"
#include "report/designer/docks/Dock97.h"

class DockFormTest : public ::testing::Test {
 protected:
  void TearDown() override {
    form_.reset();
    TestKit::ProcessMessages();
  }
  // The form, not shown yet: a test sizes it and makes its docks first.
  void MakeForm() { form_.reset(NewForm<TForm>(nullptr)); }
  void ShowForm() {
    form_->Show();
    TestKit::ProcessMessages();
  }
  TppDock97* NewDock(TppDockPosition position) {
    auto* dock = new TppDock97(form_.get());
    dock->SetPosition(position);
    dock->SetParent(form_.get());
    return dock;
  }

  std::unique_ptr<TForm> form_;
  TppDock97* top_ = nullptr;
};
