// Designer windows on the real display over reports of the stories' own.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/gui/realinput/RealInput.h"
#include "report/designer/window/DesignerWindow.h"
#include "report/designer/window/Workspace.h"
#include "report/engine/Band.h"
#include "report/engine/ComponentRegistry.h"
#include "report/engine/Report.h"
#include "report/engine/Text.h"
#include "report/foundation/tests/PrivateSettingsStorage.h"

// The owner form, a report with its default bands, and the designer window made on it at (20, 20)
// and freed before the display goes; settings kept in a private store of the story's name.
class DesignerWindowRealBench : public RealInput::RealInputTest {
 protected:
  explicit DesignerWindowRealBench(const char* aSettingsName, const char* aReportName = "rptMain")
      : settings_(aSettingsName), reportName_(aReportName) {}

  void SetUp() override {
    RealInputTest::SetUp();
    if (IsSkipped()) return;
    RegisterReportClasses();
    owner_.CreateNew();
    report_ = new TppReport(&owner_);
    report_->SetName(reportName_);
    report_->CreateDefaultBands();
  }
  void TearDown() override {
    window_.reset();
    RealInputTest::TearDown();
  }

  TppDesignerWindow* MakeWindow(Integer aWidth = 760, Integer aHeight = 560) {
    window_ = std::make_unique<TppDesignerWindow>(nullptr);
    window_->AfterConstruction();
    window_->SetReport(report_);
    window_->SetBounds(20, 20, aWidth, aHeight);
    return window_.get();
  }
  template <class T>
  T* Named(const char* aName) const {
    return dynamic_cast<T*>(window_->FindComponent(aName));
  }
  // A label captioned with its name.
  TppLabel* AddLabelTo(TppBand* aBand, const char* aName, Integer aLeft, Integer aTop, Integer aWidth = 60,
                       Integer aHeight = 16) {
    auto* label = new TppLabel(&owner_);
    label->SetName(aName);
    label->SetUserName(aName);
    label->SetAutoSize(false);
    label->SetCaption(aName);
    label->SetBand(aBand);
    label->SetSpBounds(aLeft, aTop, aWidth, aHeight);
    return label;
  }

  TPrivateSettingsStorage settings_;
  String reportName_;
  TForm owner_{nullptr};
  TppReport* report_ = nullptr;
  std::unique_ptr<TppDesignerWindow> window_;
};

// The stories of the design page: a 60-pixel header and an 80-pixel detail band (so the detail
// starts at 60 + 16 = 76), labels of the story's choosing in the detail band, and the window shown
// active, 760 x 560.
class DesignerRealBench : public DesignerWindowRealBench {
 protected:
  using DesignerWindowRealBench::DesignerWindowRealBench;

  void SetUp() override {
    DesignerWindowRealBench::SetUp();
    if (IsSkipped()) return;
    header_ = report_->FindBand(ppBandKindNo::Header);
    detail_ = report_->FindBand(ppBandKindNo::Detail);
    header_->SetSpHeight(60);
    detail_->SetSpHeight(80);
  }

  TppLabel* AddLabel(const char* aName, Integer aLeft, Integer aTop, Integer aWidth = 60, Integer aHeight = 16) {
    return AddLabelTo(detail_, aName, aLeft, aTop, aWidth, aHeight);
  }
  // The window on the report, active, its workspace on the screen.
  bool Open() {
    MakeWindow();
    return RealInput::ShowActive(window_.get()) &&
           RealInput::WaitUntil([&] { return RealInput::OnScreen(window_->Workspace()); });
  }
  // A workspace point on the screen.
  QPoint At(Integer X, Integer Y) const { return RealInput::ScreenPointOf(window_->Workspace(), X, Y); }
  // The middle of a component on the screen.
  QPoint Middle(TppComponent* aComponent) const {
    const TRect r = aComponent->DesignControl()->BoundsRect();
    return At((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  }

  TppBand* header_ = nullptr;
  TppBand* detail_ = nullptr;
};
