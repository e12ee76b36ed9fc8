// A designer window offscreen on a report of the test's own: header 40, detail 40 and footer 60
// pixels high, so the bands' tops are 0, 56 and 112 with their 16-pixel dividers.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/gui/Application.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/designer/window/DesignerWindow.h"
#include "report/engine/Band.h"
#include "report/engine/BandClasses.h"
#include "report/engine/ComponentRegistry.h"
#include "report/engine/Report.h"
#include "report/engine/Text.h"
#include "report/designer/tests/ShownDesignerWindow.h"
#include "report/foundation/tests/PrivateSettingsStorage.h"

// Gives window tests a report with three bands of known height, a private settings store and
// helpers to add components, open the window and select. The form owner_ owns the report and the
// added components, while window_ holds the designer window. Select works on that window, so Open
// must come first. At the end the window goes before the storage and the registrations it may
// still use.
class DesignerWindowBench : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApplication();
    RegisterReportClasses();
    // Kept for TearDown, which unregisters the standard components only if they were registered
    // here.
    standardRegistered_ = GetComponentRegList()->IndexOf("TppLabel") >= 0;
    if (!standardRegistered_) RegisterStandardReportComponents();
    storage_ = std::make_unique<TPrivateSettingsStorage>("kovar-designer-window-bench");
    owner_.CreateNew();
    report_ = new TppReport(&owner_);
    report_->SetName("rptMain");
    report_->CreateDefaultBands();
    header_ = report_->FindBand(ppBandKindNo::Header);
    detail_ = report_->FindBand(ppBandKindNo::Detail);
    footer_ = report_->FindBand(ppBandKindNo::Footer);
    header_->SetSpHeight(40);
    detail_->SetSpHeight(40);
    footer_->SetSpHeight(60);
  }
  void TearDown() override {
    window_.reset();
    TestKit::ProcessMessages();
    storage_.reset();
    if (!standardRegistered_) UnregisterStandardReportComponents();
  }
  TppDesignerWindow* Open() {
    window_ = ShowDesignerWindow(report_);
    return window_.get();
  }
  template <class T = TppLabel>
  T* Add(TppBand* aBand, const char* aName, Integer aLeft, Integer aTop, Integer aWidth = 40, Integer aHeight = 16) {
    auto* component = new T(&owner_);
    component->SetName(aName);
    component->SetUserName(aName);
    // Turned off before the bounds are set, so that the label keeps the width and height given and
    // does not fit itself to its text.
    component->SetAutoSize(false);
    component->SetBand(aBand);
    component->SetSpBounds(aLeft, aTop, aWidth, aHeight);
    return component;
  }
  // The window's selection made as the list says, in its order.
  void Select(const std::vector<TppComponent*>& aComponents) {
    // Starts from an empty selection, so the result holds just the listed components, with the
    // first one added first.
    window_->Design().ClearSelection(false);
    for (TppComponent* component : aComponents) window_->Design().AddToSelection(component);
  }

  bool standardRegistered_ = false;
  std::unique_ptr<TPrivateSettingsStorage> storage_;
  TForm owner_{nullptr};
  TppReport* report_ = nullptr;
  TppBand* header_ = nullptr;
  TppBand* detail_ = nullptr;
  TppBand* footer_ = nullptr;
  std::unique_ptr<TppDesignerWindow> window_;
};
