// The designer window's design page under the real pointer: a label dragged with the grid on
// lands on the grid and keeps its place through the saved layout; a band's divider dragged up
// stops below its lowest label. A picture of the page with the selection and the guides goes
// to $KOVAR_DESIGNER_PICTURES, else to a temporary folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/gui/TestKit.h"
#include "platform/gui/realinput/RealInput.h"
#include "platform/runtime/Streams.h"
#include "report/designer/DesignerWindow.h"
#include "report/designer/Ruler.h"
#include "report/designer/Workspace.h"
#include "report/engine/Band.h"
#include "report/engine/ComponentRegistry.h"
#include "report/engine/Report.h"
#include "report/engine/ReportTemplate.h"
#include "report/engine/Text.h"
#include "report/foundation/tests/PrivateSettingsStorage.h"

namespace {

using namespace RealInput;

class DesignWorkspaceRealTest : public RealInputTest {
 protected:
  DesignWorkspaceRealTest() : settings_("kovar-designworkspacereal") {}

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
    label_ = new TppLabel(&owner_);
    label_->SetName("lblName");
    label_->SetUserName("lblName");
    label_->SetAutoSize(false);
    label_->SetCaption("Name");
    label_->SetBand(detail_);
    label_->SetSpBounds(16, 8, 60, 16);
    window_ = std::make_unique<TppDesignerWindow>(nullptr);
    window_->AfterConstruction();
    window_->SetReport(report_);
    window_->SetBounds(20, 20, 760, 560);
  }
  void TearDown() override {
    window_.reset();
    RealInputTest::TearDown();
  }
  QPoint At(Integer X, Integer Y) { return ScreenPointOf(window_->Workspace(), X, Y); }

  TPrivateSettingsStorage settings_;
  TForm owner_{nullptr};
  TppReport* report_ = nullptr;
  TppBand* header_ = nullptr;
  TppBand* detail_ = nullptr;
  TppLabel* label_ = nullptr;
  std::unique_ptr<TppDesignerWindow> window_;
};

TEST_F(DesignWorkspaceRealTest, ALabelDraggedWithTheGridOnLandsOnTheGridAndKeepsItsPlace) {
  ASSERT_TRUE(ShowActive(window_.get()));
  ASSERT_TRUE(WaitUntil([&] { return OnScreen(window_->Workspace()); }));
  window_->SnapToGrid = true;
  // The detail band starts at 60 + 16 = 76; the label at (16, 84) is held at (20, 88).
  ASSERT_EQ(detail_->GetSpTop(), 76);
  const QPoint from = At(20, 88);
  const char* folder = std::getenv("KOVAR_DESIGNER_PICTURES");
  const std::filesystem::path pictures = folder && *folder ? std::filesystem::path(folder)
                                                           : std::filesystem::temp_directory_path();
  // The press opens the window's tracking loop: the steps after it run from inside that loop.
  // 37 right and 21 down: left 53 snaps to 56 (5 past 48), the band top 8 + 21 = 29 to 32.
  ASSERT_TRUE(TSequence()
                  .MoveTo([&] { return from; })
                  .Press()
                  .WaitFor([&] { return window_->HasState(TppDesignerState::Moving); }, "the press starts the move")
                  .MoveTo([&] { return from + QPoint(20, 10); })
                  .MoveTo([&] { return from + QPoint(37, 21); })
                  .WaitFor([&] { return window_->HorizontalRuler()->Guide1().X >= 0; }, "the guides follow")
                  .Do([&] { SaveScreenPicture((pictures / "designer-workspace.png").string()); })
                  .Release()
                  .WaitFor([&] { return !window_->HasState(TppDesignerState::Moving); }, "the release ends the move")
                  .Run());
  EXPECT_EQ(label_->spLeft(), 56);
  EXPECT_EQ(label_->spTop(), 32);
  EXPECT_EQ(label_->Band(), detail_);
  EXPECT_EQ(label_->DesignControl()->BoundsRect(), Bounds(56, 76 + 32, 60, 16));

  // The layout saved and read back into a report of its own holds the place.
  TMemoryStream stream;
  report_->Template()->SaveToStream(stream);
  TForm copyOwner(nullptr);
  auto* copy = new TppReport(&copyOwner);
  stream.SetPosition(0);
  copy->Template()->LoadFromStream(stream);
  auto* saved = dynamic_cast<TppLabel*>(copyOwner.FindComponent("lblName"));
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->spLeft(), 56);
  EXPECT_EQ(saved->spTop(), 32);
}

TEST_F(DesignWorkspaceRealTest, ADividerDraggedUpStopsBelowTheLowestLabel) {
  ASSERT_TRUE(ShowActive(window_.get()));
  ASSERT_TRUE(WaitUntil([&] { return OnScreen(window_->Workspace()); }));
  TControl* divider = detail_->DesignPanel();
  ASSERT_NE(divider, nullptr);
  ASSERT_EQ(divider->Top(), 76 + 80);
  const QPoint from = At(100, divider->Top() + 8);
  ASSERT_TRUE(TSequence()
                  .MoveTo([&] { return from; })
                  .Press()
                  .WaitFor([&] { return window_->HasState(TppDesignerState::BandResizing); }, "the press holds the divider")
                  .MoveTo([&] { return from - QPoint(0, 40); })
                  .MoveTo([&] { return from - QPoint(0, 120); })
                  .Release()
                  .WaitFor([&] { return !window_->HasState(TppDesignerState::BandResizing); }, "the release ends it")
                  .Run());
  // The label ends at 8 + 16 = 24 in the band.
  EXPECT_EQ(detail_->GetSpHeight(), 24);
  EXPECT_EQ(divider->Top(), 76 + 24);
}

}  // namespace
