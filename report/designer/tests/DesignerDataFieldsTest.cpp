// The designer window over a report whose pipeline reads a real table that nobody opened yet:
// the data tree and the report wizards list the table's fields before any preview ran, the
// table stays closed, and entering the design page again shows the trees and the status bar as
// the report is then.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "adsdb/tests/AdsFixture.h"
#include "platform/data/DataSource.h"
#include "platform/gui/Form.h"
#include "platform/gui/ListView.h"
#include "platform/gui/StatusBar.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/TreeView.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/designer/tests/ShownDesignerWindow.h"
#include "report/designer/toolwindows/DataTreeWindow.h"
#include "report/designer/window/DesignerWindow.h"
#include "report/designer/docks/Dock97.h"
#include "report/designer/toolwindows/ReportListView.h"
#include "report/designer/toolwindows/ReportTreeView.h"
#include "report/designer/toolwindows/ReportTreeWindow.h"
#include "report/designer/wizards/Wizard.h"
#include "report/engine/Band.h"
#include "report/engine/DBPipeline.h"
#include "report/engine/Report.h"
#include "report/engine/Text.h"
#include "report/foundation/tests/PrivateSettingsStorage.h"

namespace designerdatafieldstest {

// A report wizard that only asks the designer for the fields of its data.
class TFieldsWizard : public TppCustomReportWizard {
  KOVAR_CLASS(TFieldsWizard, TppCustomReportWizard)
  using OwnerType = TComponent;
  using TppCustomReportWizard::TppCustomReportWizard;
  static String GetDescription(TClass) { return "Fields Wizard"; }
  bool Execute() override {
    TStringList names;
    DoGetFields(DataName(), &names);
    fields.clear();
    for (int i = 0; i < names.Count(); ++i) fields.push_back(names[i]);
    return false;
  }
  TppCustomReport* GetReport() override { return nullptr; }
  String GetReportText() override { return ""; }
  static inline std::vector<String> fields;
};

class DesignerDataFieldsTest : public AdsFixture {
 protected:
  void SetUp() override {
    AdsFixture::SetUp();
    EnsureGuiApplication();
    RegisterReportClasses();
    storage_ = std::make_unique<TPrivateSettingsStorage>("kovar-designer-data-fields");
    TableDefinition d;
    d.AddField("GLCODE", ADS_STRING, 30).AddField("AMOUNT", ADS_CURDOUBLE).AddField("LINE", ADS_INTEGER);
    Create("GLCOST", d);
    table_ = Table("GLCOST");
    source_.SetDataSet(table_.get());
    owner_ = std::make_unique<TForm>(nullptr);
    owner_->CreateNew();
    pipeline_ = new TppDBPipeline(owner_.get());
    pipeline_->SetName("plGLCost");
    pipeline_->SetUserName("plGLCost");
    pipeline_->SetDataSource(&source_);
    report_ = new TppReport(owner_.get());
    report_->SetName("rptMain");
    report_->CreateDefaultBands();
    report_->SetDataPipeline(pipeline_);
    label_ = new TppLabel(owner_.get());
    label_->SetName("lblTitle");
    label_->SetUserName("Title");
    label_->SetBand(report_->FindBand(ppBandKindNo::Detail));
    window_ = ShowDesignerWindow(report_);
  }
  void TearDown() override {
    window_.reset();
    TestKit::ProcessMessages();
    owner_.reset();
    source_.SetDataSet(nullptr);
    table_.reset();
    storage_.reset();
    AdsFixture::TearDown();
  }
  TppDataTreeWindow* DataTree() const { return dynamic_cast<TppDataTreeWindow*>(window_->FindComponent("DataTree")); }
  // The captions the data tree's field list shows.
  std::vector<String> ListedFields() const {
    std::vector<String> captions;
    TListItems* items = DataTree()->ListView()->Items();
    for (int i = 0; i < items->Count(); ++i) captions.push_back(items->Item(i)->Caption());
    return captions;
  }
  bool TreeLists(TppReportTreeView* aTree, const String& aText) const {
    for (TTreeNode* n = aTree->Items()->GetFirstNode(); n; n = n->GetNext())
      if (n->Text() == aText) return true;
    return false;
  }

  std::unique_ptr<TPrivateSettingsStorage> storage_;
  std::unique_ptr<TDataSet> table_;
  TDataSource source_{nullptr};
  std::unique_ptr<TForm> owner_;
  TppDBPipeline* pipeline_ = nullptr;
  TppReport* report_ = nullptr;
  TppLabel* label_ = nullptr;
  std::unique_ptr<TppDesignerWindow> window_;
};

TEST_F(DesignerDataFieldsTest, TheDataTreeAndTheWizardsListTheFieldsOfATableNotYetOpened) {
  ASSERT_FALSE(table_->Active());
  // View > Toolbars > Data Tree, as the user opens it.
  TppDataTreeWindow* tree = DataTree();
  ASSERT_NE(tree, nullptr);
  tree->SetVisible(true);
  TestKit::ProcessMessages();
  ASSERT_TRUE(tree->Visible());
  EXPECT_EQ(ListedFields(), (std::vector<String>{"GLCODE", "AMOUNT", "LINE"}));
  EXPECT_FALSE(table_->Active()) << "the fields are read without opening the data";

  // A report wizard asks for the same fields.
  RegisterWizard(ppWizardClass<TFieldsWizard>());
  struct TUnregister {
    ~TUnregister() { UnregisterWizard(ppWizardClass<TFieldsWizard>()); }
  } unregister;
  window_->Files().RunWizard(ppWizardClass<TFieldsWizard>());
  EXPECT_EQ(TFieldsWizard::fields, (std::vector<String>{"GLCODE", "AMOUNT", "LINE"}));
}

// What changed while another page was shown is there when the design page is entered again.
TEST_F(DesignerDataFieldsTest, EnteringTheDesignPageRefreshesTheTreesAndTheStatusBar) {
  TppDataTreeWindow* tree = DataTree();
  auto* dock = dynamic_cast<TppDock97*>(window_->FindComponent("dckDesignLeft"));
  ASSERT_NE(dock, nullptr);
  tree->SetDockedTo(dock);
  tree->SetVisible(true);
  TestKit::ProcessMessages();
  ASSERT_TRUE(tree->Docked());
  auto* outline = dynamic_cast<TppReportTreeWindow*>(window_->FindComponent("ReportOutline"));
  ASSERT_NE(outline, nullptr);
  window_->Design().ClearSelection(false);
  window_->Design().AddToSelection(label_);
  TestKit::ProcessMessages();

  window_->ActivatePage(window_->tshPreview);
  TestKit::ProcessMessages();
  // Made while the preview shows: nothing tells the trees.
  auto* second = new TppDBPipeline(owner_.get());
  second->SetName("plSecond");
  second->SetUserName("plSecond");
  second->SetDataSource(&source_);
  label_->SetUserName("Renamed");
  window_->stbStatusBar->SetSimplePanel(true);
  window_->ActivatePage(window_->tshDesign);
  TestKit::ProcessMessages();

  EXPECT_TRUE(TreeLists(tree->TreeView(), "plSecond")) << "the docked data tree lists the new pipeline";
  EXPECT_TRUE(TreeLists(outline->ObjectTree(), "Renamed")) << "the report tree shows the new name";
  ASSERT_FALSE(window_->stbStatusBar->SimplePanel());
  ASSERT_GE(window_->stbStatusBar->Panels()->Count(), 1);
  EXPECT_EQ(window_->stbStatusBar->Panel(0)->Text(), "Object: Renamed") << "the status bar shows the selection";
}

}  // namespace designerdatafieldstest
