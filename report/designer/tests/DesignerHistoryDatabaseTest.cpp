// The File menu's history entries of layouts kept in a table row: a click loads the row even
// while the template stores to a file, and the template goes back to its file afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "adsdb/tests/AdsFixture.h"
#include "platform/data/DataSource.h"
#include "platform/gui/Form.h"
#include "platform/gui/Menus.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/StringList.h"
#include "report/designer/tests/ShownDesignerWindow.h"
#include "report/designer/window/DesignerWindow.h"
#include "report/designer/window/DocHistory.h"
#include "report/engine/Band.h"
#include "report/engine/DBPipeline.h"
#include "report/engine/Report.h"
#include "report/engine/ReportTemplate.h"
#include "report/engine/Text.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/tests/PrivateSettingsStorage.h"

namespace designerhistorydatabasetest {

class DesignerHistoryDatabaseTest : public AdsFixture {
 protected:
  void SetUp() override {
    AdsFixture::SetUp();
    EnsureGuiApplication();
    RegisterReportClasses();
    storage_ = std::make_unique<TPrivateSettingsStorage>("kovar-designer-history-database");
    TableDefinition d;
    d.AddField("NAME", ADS_STRING, 20).AddField("DATA", ADS_BINARY);
    Create("LAYOUTS", d);
    table_ = Table("LAYOUTS");
    source_.SetDataSet(table_.get());
    pipeline_.SetName("plLayouts");
    pipeline_.SetDataSource(&source_);

    owner_ = std::make_unique<TForm>(nullptr);
    owner_->CreateNew();
    report_ = new TppReport(owner_.get());
    report_->SetName("rptMain");
    report_->CreateDefaultBands();
    auto* label = new TppLabel(owner_.get());
    label->SetName("lblTitle");
    label->SetCaption("Before");
    label->SetBand(report_->FindBand(ppBandKindNo::Detail));
    report_->SetSaveAsTemplate(true);
    TppTemplateDBSettings* settings = report_->Template()->DatabaseSettings();
    settings->SetDataPipeline(&pipeline_);
    settings->SetNameField("NAME");
    settings->SetTemplateField("DATA");
    window_ = ShowDesignerWindow(report_);
  }
  void TearDown() override {
    window_.reset();
    TestKit::ProcessMessages();
    owner_.reset();
    pipeline_.SetDataSource(nullptr);
    source_.SetDataSet(nullptr);
    table_.reset();
    storage_.reset();
    AdsFixture::TearDown();
  }
  TppLabel* LabelNow() { return dynamic_cast<TppLabel*>(owner_->FindComponent("lblTitle")); }
  // Opens the File menu and clicks the history entry, as the user does.
  void ClickEntry(int aIndex) {
    window_->MenuItemNamed("mniFile")->Click();
    window_->DocHistory()->GetMenuItem(aIndex)->Click();
  }

  std::unique_ptr<TPrivateSettingsStorage> storage_;
  std::unique_ptr<TDataSet> table_;
  TDataSource source_{nullptr};
  TppDBPipeline pipeline_{nullptr};
  std::unique_ptr<TForm> owner_;
  TppReport* report_ = nullptr;
  std::unique_ptr<TppDesignerWindow> window_;
};

TEST_F(DesignerHistoryDatabaseTest, ATableEntryClickedWhileStoringToAFileLoadsTheRowAndKeepsTheFile) {
  TppTemplate* tpl = report_->Template();
  // The row "Journal" is written and opened from the table, which records it in the history.
  tpl->SetSaveTo(stDatabase);
  tpl->SetDescription("Journal");
  LabelNow()->SetCaption("From the table");
  tpl->Save();
  window_->Files().LoadReport(report_);
  TppDocHistory* history = window_->DocHistory();
  ASSERT_EQ(history->GetCount(), 1);
  EXPECT_EQ(history->GetMenuItemData(history->GetMenuItem(0))->Text(), "Journal\r\n0\r\n0\r\n");

  // The template now stores to a file, behind a container of 16 bytes.
  const std::filesystem::path own = std::filesystem::path(folder) / "own.rtm";
  tpl->SetSaveTo(stFile);
  tpl->SetFileName(own.string());
  tpl->SetOffset(16);
  LabelNow()->SetCaption("Changed");
  report_->SetModified(false);
  ClickEntry(0);
  ASSERT_NE(LabelNow(), nullptr);
  EXPECT_EQ(LabelNow()->Caption(), "From the table");
  EXPECT_EQ(tpl->SaveTo(), stFile);
  EXPECT_EQ(tpl->GetDescription(), own.string());
  EXPECT_EQ(tpl->Offset(), 16);
  EXPECT_FALSE(std::filesystem::exists(own)) << "nothing is written to the file";
  EXPECT_EQ(history->GetCount(), 1) << "the entry moves to the top, it is not doubled";

  // An entry whose row is gone raises; the file name, offset and layout stay.
  TStringList data;
  data.Add("Nobody");
  data.Add("0");
  data.Add("0");
  history->AddDocument("Nobody", &data);
  LabelNow()->SetCaption("Kept");
  report_->SetModified(false);
  try {
    ClickEntry(0);
    ADD_FAILURE() << "loaded";
  } catch (const ETemplateLoadError& e) {
    EXPECT_STREQ(e.what(), "Record not found: Nobody");
  }
  EXPECT_EQ(tpl->SaveTo(), stFile);
  EXPECT_EQ(tpl->GetDescription(), own.string());
  EXPECT_EQ(tpl->Offset(), 16);
  ASSERT_NE(LabelNow(), nullptr);
  EXPECT_EQ(LabelNow()->Caption(), "Kept");
}

// The table finds a row by its name in any case: every name that opened the row is one entry;
// a row of another name is an entry of its own.
TEST_F(DesignerHistoryDatabaseTest, ATableLayoutOpenedByItsNameInAnotherCaseIsOneEntry) {
  TppTemplate* tpl = report_->Template();
  tpl->SetSaveTo(stDatabase);
  for (const char* row : {"Journal", "Ledger"}) {
    tpl->SetDescription(row);
    tpl->Save();
  }
  TppDocHistory* history = window_->DocHistory();
  for (const char* name : {"Journal", "Ledger", "journal", "JOURNAL"}) {
    tpl->SetDescription(name);
    window_->Files().LoadReport(report_);
  }
  // "journal" took the older entry to the top; "JOURNAL" found it there.
  ASSERT_EQ(history->GetCount(), 2);
  EXPECT_EQ(history->GetName(0), "journal");
  EXPECT_EQ(history->GetName(1), "Ledger");
}

}  // namespace designerhistorydatabasetest
