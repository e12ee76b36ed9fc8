// A designer window on the real display for the stories of its design page: a report of the
// story's own with a 60-pixel header and an 80-pixel detail band (so the detail starts at
// 60 + 16 = 76), labels of the story's choosing in the detail band, and the window shown
// active at (20, 20), 760 x 560.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/gui/realinput/RealInput.h"
#include "report/designer/DesignerWindow.h"
#include "report/designer/Workspace.h"
#include "report/engine/Band.h"
#include "report/engine/ComponentRegistry.h"
#include "report/engine/Report.h"
#include "report/engine/Text.h"
#include "report/foundation/tests/PrivateSettingsStorage.h"

class DesignerRealBench : public RealInput::RealInputTest {
 protected:
  explicit DesignerRealBench(const char* aSettingsName) : settings_(aSettingsName) {}

  void SetUp() override {
    RealInputTest::SetUp();
    if (IsSkipped()) return;
    RegisterReportClasses();
    owner_.CreateNew();
    report_ = new TppReport(&owner_);
    report_->SetName("rptMain");
    report_->CreateDefaultBands();
    header_ = report_->FindBand(ppBandKindNo::Header);
    detail_ = report_->FindBand(ppBandKindNo::Detail);
    header_->SetSpHeight(60);
    detail_->SetSpHeight(80);
  }
  void TearDown() override {
    window_.reset();
    RealInputTest::TearDown();
  }

  // A label of the detail band, captioned with its name.
  TppLabel* AddLabel(const char* aName, Integer aLeft, Integer aTop, Integer aWidth = 60, Integer aHeight = 16) {
    auto* label = new TppLabel(&owner_);
    label->SetName(aName);
    label->SetUserName(aName);
    label->SetAutoSize(false);
    label->SetCaption(aName);
    label->SetBand(detail_);
    label->SetSpBounds(aLeft, aTop, aWidth, aHeight);
    return label;
  }
  // The window on the report, active, its workspace on the screen.
  bool Open() {
    window_ = std::make_unique<TppDesignerWindow>(nullptr);
    window_->AfterConstruction();
    window_->SetReport(report_);
    window_->SetBounds(20, 20, 760, 560);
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

  TPrivateSettingsStorage settings_;
  TForm owner_{nullptr};
  TppReport* report_ = nullptr;
  TppBand* header_ = nullptr;
  TppBand* detail_ = nullptr;
  std::unique_ptr<TppDesignerWindow> window_;
};
