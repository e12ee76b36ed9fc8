// The designer window when things go wrong or the window is not its designer's to free: a
// report tab whose design controls cannot be made leaves the report that was current in place,
// a window that frees itself (an MDI child) outlives its designer without links back, and a modal
// loop ended by an exception leaves nothing stale for the owning form's end.
#include <gtest/gtest.h>

#include <memory>

#include "platform/gui/Application.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/Exceptions.h"
#include "report/designer/window/Designer.h"
#include "report/designer/window/DesignerWindow.h"
#include "report/engine/Band.h"
#include "report/engine/BandClasses.h"
#include "report/engine/ChildReport.h"
#include "report/engine/ComponentRegistry.h"
#include "report/engine/Report.h"
#include "report/engine/SubReport.h"
#include "report/engine/Text.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/tests/PrivateSettingsStorage.h"

namespace {

// A label whose design control cannot be made while Broken is set.
class TppBrokenDesignLabel : public TppLabel {
  KOVAR_CLASS(TppBrokenDesignLabel, TppLabel)
  using TppLabel::TppLabel;
  void CreateDesignControl() override {
    if (Broken) throw EDesignError("no design control");
    TppLabel::CreateDesignControl();
  }
  static inline bool Broken = false;
};

class DesignerWindowFailuresTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApplication();
    RegisterReportClasses();
    storage_ = std::make_unique<TPrivateSettingsStorage>("kovar-designer-window-failures");
    owner_.CreateNew();
    report_ = new TppReport(&owner_);
    report_->SetName("rptMain");
    report_->CreateDefaultBands();
  }
  void TearDown() override {
    TppBrokenDesignLabel::Broken = false;
    TestKit::ProcessMessages();
    storage_.reset();
  }

  std::unique_ptr<TPrivateSettingsStorage> storage_;
  TForm owner_{nullptr};
  TppReport* report_ = nullptr;
};

TEST_F(DesignerWindowFailuresTest, ATabWhoseDesignControlsFailKeepsTheCurrentReportAndRaises) {
  TppBand* detail = report_->FindBand(ppBandKindNo::Detail);
  auto* sub = new TppSubReport(&owner_);
  sub->SetUserName("Orders");
  sub->SetBand(detail);
  sub->InitNewComponent();
  auto* subDetail = new TppDetailBand(&owner_);
  subDetail->SetReport(sub->Report());
  auto* broken = new TppBrokenDesignLabel(&owner_);
  broken->SetBand(subDetail);

  TppDesignerWindow window(nullptr);
  window.AfterConstruction();
  window.SetReport(report_);
  window.Show();
  ASSERT_EQ(window.CurrentReport(), report_);
  ASSERT_EQ(window.tbsReport->Tabs()->Count(), 2);
  ASSERT_NE(detail->DesignPanel(), nullptr);

  TppBrokenDesignLabel::Broken = true;
  // The tab set's change runs as the click on the tab does.
  EXPECT_THROW(window.tbsReport->SetTabIndex(1), EDesignError);
  EXPECT_EQ(window.CurrentReport(), report_);
  EXPECT_EQ(window.tbsReport->TabIndex(), 0);
  EXPECT_NE(detail->DesignPanel(), nullptr) << "the main report is designed again";
  EXPECT_EQ(subDetail->DesignPanel(), nullptr) << "nothing of the failed report stays in the workspace";
  EXPECT_EQ(broken->DesignControl(), nullptr);

  // Once it can be designed, the tab works.
  TppBrokenDesignLabel::Broken = false;
  window.UpdateReport(sub->Report());
  EXPECT_EQ(window.CurrentReport(), sub->Report());
  EXPECT_EQ(window.tbsReport->TabIndex(), 1);
  EXPECT_NE(broken->DesignControl(), nullptr);
}

TEST_F(DesignerWindowFailuresTest, AnMDIChildWindowOutlivesItsDesignerWithoutLinksBack) {
  auto designer = std::make_unique<TppDesigner>(nullptr);
  designer->SetReport(report_);
  TppDesignerWindow* window = designer->GetDesignerWindow();
  ASSERT_NE(window, nullptr);
  window->SetFormStyle(fsMDIChild);
  ASSERT_EQ(window->Owner(), designer.get());
  designer.reset();
  // The window is still there, its own, and none of its callbacks reaches the freed designer.
  EXPECT_EQ(window->Owner(), nullptr);
  EXPECT_FALSE(window->OnWindowDestroyed);
  EXPECT_FALSE(window->OnReportDestroyed);
  EXPECT_FALSE(window->OnShow);
  EXPECT_FALSE(window->OnHelp);
  EXPECT_EQ(window->Report(), report_);
  delete report_;
  report_ = nullptr;
  EXPECT_EQ(window->Report(), nullptr);
  delete window;
}

// A band added and freed again before the window handles the posted notice of its adding (as a
// wizard does when it makes the default bands and keeps only the detail band).
TEST_F(DesignerWindowFailuresTest, ABandFreedBeforeTheNoticeOfItsAddingIsLeftAlone) {
  TppDesignerWindow window(nullptr);
  window.AfterConstruction();
  window.SetReport(report_);
  window.Show();
  TestKit::ProcessMessages();
  delete report_->CreateBand(ppBandKindNo::Title);
  TestKit::ProcessMessages();
  EXPECT_EQ(report_->FindBand(ppBandKindNo::Title), nullptr);
  // A band that stays gets its panel from the notice.
  TppBand* summary = report_->CreateBand(ppBandKindNo::Summary);
  TestKit::ProcessMessages();
  ASSERT_NE(summary, nullptr);
  EXPECT_NE(summary->DesignPanel(), nullptr);
}

// A designer whose modal loop ends by an exception (the responder left it open) keeps its window;
// the form that owns the report and the designer is freed after, whichever was made first, or the
// designer is freed alone first. The window frees the design controls it made, and no part of the
// report keeps a control the window already freed.
TEST_F(DesignerWindowFailuresTest, AModalLoopEndedByAnExceptionLeavesNoStaleDesignControlForTheOwnersEnd) {
  struct Case {
    const char* name;
    bool designerFirst;
    bool designerFreedAlone;
  };
  const Case cases[] = {
      {"report made first, the form frees all", false, false},
      {"designer made first, the form frees all", true, false},
      {"the designer freed alone, then the form", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto form = std::make_unique<TForm>(nullptr);
    form->CreateNew();
    TppDesigner* designer = c.designerFirst ? new TppDesigner(form.get()) : nullptr;
    auto* report = new TppReport(form.get());
    report->SetName("rptJournal");
    report->CreateDefaultBands();
    auto* label = new TppLabel(form.get());
    label->SetName("lblTitle");
    label->SetBand(report->FindBand(ppBandKindNo::Detail));
    if (!designer) designer = new TppDesigner(form.get());
    designer->SetReport(report);

    bool shown = false;
    {
      TModalResponderScope responder([&](TModalRequest& r) {
        if (r.Kind != mkForm || !dynamic_cast<TppDesignerWindow*>(r.Subject)) return;
        shown = true;
        EXPECT_NE(label->DesignControl(), nullptr);
      });
      EXPECT_THROW(designer->ShowModal(), EInvalidOperation);
    }
    EXPECT_TRUE(shown);
    TestKit::ProcessMessages();
    if (c.designerFreedAlone) {
      delete designer;
      EXPECT_EQ(label->DesignControl(), nullptr);
    }
    form.reset();
    TestKit::ProcessMessages();
  }
}

}  // namespace
