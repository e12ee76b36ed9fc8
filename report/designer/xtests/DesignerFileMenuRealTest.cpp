// The File menu's file commands under the real pointer and keys, for a journal layout kept in a
// table the designer has not been given: Ctrl+S, like File > Save, is disabled and asks nothing;
// a label moved with the pointer goes to a file through File > Save To File, and a
// designer opened again on the untouched layout takes it back through File > Load From File.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/Application.h"
#include "platform/gui/Button.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/Screen.h"
#include "platform/gui/realinput/RealInput.h"
#include "report/designer/window/DesignerWindow.h"
#include "report/designer/window/Workspace.h"
#include "report/designer/tests/LayoutReader.h"
#include "report/designer/xtests/MenuClicks.h"
#include "report/engine/Band.h"
#include "report/engine/ComponentRegistry.h"
#include "report/engine/Report.h"
#include "report/engine/ReportTemplate.h"
#include "report/engine/TemplateDialogs.h"
#include "report/engine/Text.h"
#include "report/foundation/tests/PrivateSettingsStorage.h"

namespace designerfilemenureal {

using namespace RealInput;
using namespace menuclicks;

// A journal layout on a form of its own: a detail band holding the label "lblJournal" at
// (16, 8), the template storing to a table whose settings are not given.
struct TJournal {
  TJournal() {
    owner.CreateNew();
    report = new TppReport(&owner);
    report->SetName("rptJournal");
    report->CreateDefaultBands();
    report->FindBand(ppBandKindNo::Header)->SetSpHeight(60);
    report->FindBand(ppBandKindNo::Detail)->SetSpHeight(80);
    auto* label = new TppLabel(&owner);
    label->SetName("lblJournal");
    label->SetUserName("lblJournal");
    label->SetAutoSize(false);
    label->SetCaption("GL Journal");
    label->SetBand(report->FindBand(ppBandKindNo::Detail));
    label->SetSpBounds(16, 8, 60, 16);
    report->Template()->SetSaveTo(stDatabase);
    report->SetModified(false);
  }
  TppLabel* Label() { return dynamic_cast<TppLabel*>(owner.FindComponent("lblJournal")); }

  TForm owner{nullptr};
  TppReport* report = nullptr;
};

class DesignerFileMenuRealTest : public RealInputTest {
 protected:
  DesignerFileMenuRealTest()
      : settings_("kovar-designerfilemenureal"),
        folder_(std::filesystem::temp_directory_path() / ("kovar-file-menu-real-" + std::to_string(::getpid()))) {}

  void SetUp() override {
    RealInputTest::SetUp();
    if (IsSkipped()) return;
    RegisterReportClasses();
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    window_.reset();
    std::filesystem::remove_all(folder_);
    RealInputTest::TearDown();
  }
  void OpenDesigner(TppReport* aReport) {
    window_ = std::make_unique<TppDesignerWindow>(nullptr);
    window_->AfterConstruction();
    window_->SetReport(aReport);
    window_->SetBounds(20, 20, 760, 560);
    ASSERT_TRUE(ShowActive(window_.get()));
    ASSERT_TRUE(WaitUntil([&] { return OnScreen(window_->Workspace()); }));
  }
  // Opens the File menu with the pointer and clicks the item.
  TSequence& ChooseFromFileMenu(TSequence& aSequence, const char* aItem) {
    TMenuItem* item = window_->MenuItemNamed(aItem);
    return aSequence.Click(MenuBarEntry(window_.get(), window_->mniFile))
        .WaitFor([item] { return MenuShows(item); }, "the File menu open")
        .Click(ShownMenuEntry(item));
  }
  std::vector<std::filesystem::path> Written() const {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) files.push_back(entry.path());
    return files;
  }

  TPrivateSettingsStorage settings_;
  std::filesystem::path folder_;
  std::unique_ptr<TppDesignerWindow> window_;
};

template <class T>
T* ShownModal() {
  auto* form = dynamic_cast<T*>(Screen->ActiveForm());
  return form && form->FormState().Contains(fsModal) && OnScreen(form) ? form : nullptr;
}

TEST_F(DesignerFileMenuRealTest, AMovedLabelGoesToAFileAndComesBackThroughTheFileMenu) {
  const std::filesystem::path file = folder_ / "journal.rtm";
  TJournal journal;
  OpenDesigner(journal.report);

  // Ctrl+S opens the File menu's handler first, which disables Save while the table's settings
  // are not given: no dialog asks for the table row and nothing is written.
  bool asked = false;
  ASSERT_TRUE(TSequence()
                  .Click([&] { return ScreenPointOf(window_->Workspace(), 400, 40); })
                  .PressKey('S', {ssCtrl})
                  .Do([&] { asked = ShownModal<TppTemplateDialog>() != nullptr; })
                  .Run());
  EXPECT_FALSE(asked);
  EXPECT_FALSE(window_->MenuItemNamed("mniFileSave")->Enabled());
  EXPECT_TRUE(Written().empty());
  EXPECT_FALSE(journal.report->Modified());

  // The label, held at (20, 88) in the workspace (the detail band starts at 60 + 16), moved
  // 30 right and 12 down with the grid off.
  window_->SnapToGrid = false;
  TppLabel* label = journal.Label();
  ASSERT_EQ(journal.report->FindBand(ppBandKindNo::Detail)->GetSpTop(), 76);
  const QPoint from = ScreenPointOf(window_->Workspace(), 20, 88);
  ASSERT_TRUE(TSequence()
                  .MoveTo([&] { return from; })
                  .Press()
                  .WaitFor([&] { return window_->HasState(TppDesignerState::Moving); }, "the press starts the move")
                  .MoveTo([&] { return from + QPoint(15, 6); })
                  .MoveTo([&] { return from + QPoint(30, 12); })
                  .Release()
                  .WaitFor([&] { return !window_->HasState(TppDesignerState::Moving); }, "the release ends the move")
                  .Run());
  ASSERT_EQ(label->spLeft(), 46);
  ASSERT_EQ(label->spTop(), 20);
  const Integer mmLeft = label->mmLeft(), mmTop = label->mmTop();

  // File > Save To File, the file dialog answered with the file in the temporary folder.
  {
    std::vector<TModalKind> asked;
    TModalResponderScope answers([&](TModalRequest& r) {
      asked.push_back(r.Kind);
      r.Result = r.Kind == mkFileSave ? mrOk : mrCancel;
      r.Value = file.string();
    });
    TSequence save;
    ASSERT_TRUE(ChooseFromFileMenu(save, "mniFileSaveToFile")
                    .WaitFor([&] { return std::filesystem::exists(file); }, "the file written")
                    .Run());
    EXPECT_EQ(asked, std::vector<TModalKind>{mkFileSave});
  }
  EXPECT_EQ(journal.report->Template()->SaveTo(), stDatabase);
  EXPECT_EQ(journal.report->Template()->FileName(), "");
  // The text form, read by a reader of its own.
  std::map<std::string, std::string> stored = layoutreader::ReadComponent(file.string(), "lblJournal");
  EXPECT_EQ((std::vector<std::string>{stored["Class"], stored["Caption"], stored["mmLeft"], stored["mmTop"]}),
            (std::vector<std::string>{"TppLabel", "GL Journal", std::to_string(mmLeft), std::to_string(mmTop)}));
  window_.reset();

  // A designer opened again on the journal as it was loads the file through Load From File.
  TJournal again;
  OpenDesigner(again.report);
  ASSERT_EQ(again.Label()->spLeft(), 16);
  {
    std::vector<TModalKind> asked;
    TModalResponderScope answers([&](TModalRequest& r) {
      asked.push_back(r.Kind);
      r.Result = r.Kind == mkFileOpen ? mrOk : mrCancel;
      r.Value = file.string();
    });
    TSequence load;
    ASSERT_TRUE(ChooseFromFileMenu(load, "mniFileLoadFromFile")
                    .WaitFor([&] { return again.Label() && again.Label()->spLeft() == 46; }, "the layout loaded")
                    .Run());
    EXPECT_EQ(asked, std::vector<TModalKind>{mkFileOpen});
  }
  EXPECT_EQ(again.Label()->spTop(), 20);
  EXPECT_EQ(again.Label()->Caption(), "GL Journal");
  EXPECT_EQ(again.report->Template()->SaveTo(), stDatabase);
  EXPECT_EQ(window_->CurrentReport(), again.report);
  window_.reset();
}

}  // namespace designerfilemenureal
