// The designer window's toolbars under the real pointer: the Edit bar dragged by its grip from
// the top dock to the left one stays there, and the next designer window finds it there again
// from the settings the first one kept.
#include <gtest/gtest.h>

#include <memory>

#include "platform/gui/realinput/RealInput.h"
#include "report/designer/DesignerWindow.h"
#include "report/designer/Dock97.h"
#include "report/designer/Toolbar.h"
#include "report/engine/ComponentRegistry.h"
#include "report/engine/Report.h"
#include "report/foundation/tests/PrivateSettingsStorage.h"

namespace {

using namespace RealInput;

class DesignerToolbarsRealTest : public RealInputTest {
 protected:
  DesignerToolbarsRealTest() : settings_("kovar-designertoolbarsreal") {}

  void SetUp() override {
    RealInputTest::SetUp();
    if (IsSkipped()) return;
    RegisterReportClasses();
    owner_.CreateNew();
    report_ = new TppReport(&owner_);
    report_->SetName("rptMain");
    report_->CreateDefaultBands();
  }
  void TearDown() override {
    window_.reset();
    RealInputTest::TearDown();
  }
  TppDesignerWindow* Open() {
    window_ = std::make_unique<TppDesignerWindow>(nullptr);
    window_->AfterConstruction();
    window_->SetReport(report_);
    window_->SetBounds(20, 20, 760, 560);
    return window_.get();
  }
  template <class T>
  T* Named(const char* aName) {
    return dynamic_cast<T*>(window_->FindComponent(aName));
  }

  TPrivateSettingsStorage settings_;
  TForm owner_{nullptr};
  TppReport* report_ = nullptr;
  std::unique_ptr<TppDesignerWindow> window_;
};

TEST_F(DesignerToolbarsRealTest, ABarDraggedToTheLeftDockIsThereInTheNextWindow) {
  Open();
  ASSERT_TRUE(ShowActive(window_.get()));
  auto* edit = Named<TppToolbar>("Edit");
  auto* top = Named<TppDock97>("dckDesignTop");
  auto* left = Named<TppDock97>("dckDesignLeft");
  ASSERT_NE(edit, nullptr);
  ASSERT_NE(top, nullptr);
  ASSERT_NE(left, nullptr);
  ASSERT_EQ(edit->DockedTo(), top);
  ASSERT_TRUE(WaitUntil([&] { return OnScreen(edit); }));
  // The grip is left of the bar's client area.
  const TPoint grip = edit->ClientToScreen(Point(-5, 10));
  ASSERT_TRUE(TSequence()
                  .MoveTo([&] { return QPoint(grip.X, grip.Y); })
                  .Press()
                  .MoveTo([&] { return QPoint(grip.X + 40, grip.Y + 60); })
                  .MoveTo([&] { return ScreenPointOf(left, 0, 100); })
                  .Release()
                  .WaitFor([&] { return edit->DockedTo() == left; }, "docked at the left")
                  .Run());
  const Integer row = edit->DockRow();
  const Integer pos = edit->DockPos();

  // The window goes, saving its settings; the next one reads them.
  window_.reset();
  Open();
  ASSERT_TRUE(ShowActive(window_.get()));
  edit = Named<TppToolbar>("Edit");
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->DockedTo(), Named<TppDock97>("dckDesignLeft"));
  EXPECT_EQ(edit->DockRow(), row);
  EXPECT_EQ(edit->DockPos(), pos);
  EXPECT_TRUE(WaitUntil([&] { return OnScreen(edit); }));
}

}  // namespace
