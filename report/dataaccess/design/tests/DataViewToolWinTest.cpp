// The window of one data view: its toolbar and popup menu built from the view's tools, the tool
// command, and deleting the view from the window's own menu while the window is freed after the
// command has returned (the sanitizers watch that nothing touches it after the event).
#include "report/dataaccess/design/DataViewToolWin.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>

#include "platform/gui/Application.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Shapes.h"
#include "platform/gui/TestKit.h"
#include "report/dataaccess/tests/ShopReport.h"

namespace {

// Stands in for the data page: frees the view on delete and the window once the command is over.
class PageStandIn : public TObject {
 public:
  std::vector<int> tools;
  int deletes = 0;

  void ToolClicked(TdaDataViewToolWin* aWindow) { tools.push_back(aWindow->DataView()->SelectedTool()); }
  void DeleteDataView(TdaDataViewToolWin* aWindow) {
    ++deletes;
    delete aWindow->DataView();
    aWindow->Release();
  }
};

class DataViewToolWin : public testing::Test, public ShopReport {
 protected:
  std::unique_ptr<TForm> host = std::make_unique<TForm>(nullptr);
  PageStandIn page;

  TdaDataViewToolWin* NewWindow(TdaCustomDataView* aView) {
    auto* window = new TdaDataViewToolWin(host.get());
    window->SetBounds(10, 10, 300, 305);
    window->SetDataView(aView);
    window->OnToolClick = TdaDataViewWindowEvent(&page, &PageStandIn::ToolClicked);
    window->OnDeleteDataView = TdaDataViewWindowEvent(&page, &PageStandIn::DeleteDataView);
    return window;
  }
};

}  // namespace

TEST_F(DataViewToolWin, ToolbarAndMenuOfAQueryView) {
  TdaCustomDataView* view = NewView("customer", {"CustNo", "Company"});
  ASSERT_EQ(1022, view->AvailableTools());
  TdaDataViewToolWin* window = NewWindow(view);
  EXPECT_EQ(view->GetDescription(), window->Caption());

  // Left edges worked out by hand: buttons 23 wide, a bevel 7 pixels on and the next button 9
  // pixels after the bevel.
  struct Control {
    bool bevel;
    Integer left;
    const char* caption;
  };
  const Control controls[] = {{false, 2, "Preview"}, {true, 32, "-"},     {false, 43, "Tables"},
                              {false, 68, "Fields"}, {false, 93, "Calcs"}, {false, 118, "Group"},
                              {false, 143, "Search"}, {false, 168, "Sort"}, {true, 198, "-"},
                              {false, 209, "Link"},  {true, 239, "-"},     {false, 250, "SQL"}};
  const std::vector<TControl*>& built = window->ToolbarControls();
  ASSERT_EQ(std::size(controls), built.size());
  TMenuItem* items = window->ToolMenu()->Items();
  ASSERT_EQ(static_cast<int>(std::size(controls)) + 2, items->Count());
  for (std::size_t i = 0; i < built.size(); ++i) {
    const Control& want = controls[i];
    EXPECT_EQ(want.bevel, dynamic_cast<TBevel*>(built[i]) != nullptr) << i;
    EXPECT_EQ(want.left, built[i]->Left()) << i;
    EXPECT_EQ(want.caption, items->Items(static_cast<int>(i))->Caption()) << i;
    if (!want.bevel) {
      EXPECT_EQ(want.caption, built[i]->Hint()) << i;
    }
  }
  EXPECT_EQ("-", items->Items(items->Count() - 2)->Caption());
  EXPECT_EQ("Delete", items->Items(items->Count() - 1)->Caption());

  // Only the enabled tools can be chosen, on the toolbar and in the menu alike.
  view->SetEnabledTools(static_cast<TdaToolSet>(daTool(1) | daTool(3)));
  window->UpdateButtons();
  EXPECT_TRUE(built[0]->Enabled());
  EXPECT_FALSE(built[2]->Enabled());
  EXPECT_TRUE(built[3]->Enabled());
  EXPECT_FALSE(items->Items(2)->Enabled());
  EXPECT_TRUE(items->Items(3)->Enabled());

  // A tool chosen from either place is recorded in the view before the page hears of it.
  static_cast<TSpeedButton*>(built[3])->Click();
  items->Items(0)->Click();
  EXPECT_EQ((std::vector<int>{3, 1}), page.tools);
  EXPECT_EQ(1, view->SelectedTool());
}

TEST_F(DataViewToolWin, DeleteFromTheMenuAsksThenFreesViewAndWindow) {
  TdaCustomDataView* view = NewView("customer", {"CustNo"});
  TdaDataViewToolWin* window = NewWindow(view);
  const String expected = "Are you sure you want to delete the dataview " + window->Caption() + " ?";
  TMenuItem* deleteItem = window->ToolMenu()->Items()->Items(window->ToolMenu()->Items()->Count() - 1);

  for (TModalResult answer : {mrNo, mrYes}) {
    int asked = 0;
    int menus = 0;
    TModalResponderScope responder([&](TModalRequest& r) {
      if (r.Kind == mkMenu) {
        ++menus;
        r.Result = deleteItem->Command();
        return;
      }
      if (r.Kind != mkMessage) return;
      ++asked;
      EXPECT_EQ(expected, r.Text);
      r.Result = answer;
    });
    window->ToolMenu()->Popup(20, 20);
    EXPECT_EQ(1, menus);
    TestKit::ProcessMessages();
    EXPECT_EQ(1, asked);
  }
  EXPECT_EQ(1, page.deletes);
  EXPECT_EQ(0, module->DataViewCount());
  EXPECT_EQ(0, host->ComponentCount());
}
