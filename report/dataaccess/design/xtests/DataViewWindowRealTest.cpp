// A data view window standing on a workspace as the data page shows it, under the real pointer:
// a press on a linkable field and a move of 3 pixels is still a press, one of 4 pixels in any
// direction begins a link drag from that field. CustNo is the master's end of the link to orders.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/Form.h"
#include "platform/gui/Panel.h"
#include "platform/gui/realinput/RealInput.h"
#include "report/dataaccess/SQL.h"
#include "report/dataaccess/design/DataViewToolWin.h"
#include "report/dataaccess/tests/ShopReport.h"
#include "report/designer/toolwindows/ReportListView.h"

namespace {

using namespace RealInput;

struct TDragLog : TObject {
  std::vector<String> drags;
  void BeginDrag(TdaDataViewToolWin*, TdaDataView*, const String& aField) { drags.push_back(aField); }
};

class DataViewWindowRealTest : public RealInputTest, public ShopReport {
 protected:
  void SetUp() override {
    RealInputTest::SetUp();
    if (IsSkipped()) return;
    customers = NewView("customer", {"CustNo", "Company"});
    orders = NewView("orders", {"OrderNo", "CustNo"});
    customers->SyncWithSQL();
    orders->SyncWithSQL();
    orders->AddLink(customers, customers->SQL()->SelectFields(0)->Alias(), orders->SQL()->SelectFields(1)->Alias());
    host.reset(NewForm<TForm>(nullptr));
    host->SetBounds(40, 40, 500, 400);
    auto* workspace = Place<TPanel>(host.get(), Rect(0, 0, 480, 360));
    window = new TdaDataViewToolWin(workspace);
    window->SetParent(workspace);
    window->SetBounds(20, 20, 240, 260);
    window->SetDataView(customers);
    window->OnBeginLinkDrag = TdaFieldMouseEvent(&log, &TDragLog::BeginDrag);
    window->Show();
  }

  QPoint RowOf(const String& aField) const {
    const TRect row = window->GetItemForFieldName(aField)->DisplayRect(drBounds);
    return ScreenPointOf(window->FieldList(), row.Left + 20, (row.Top + row.Bottom) / 2);
  }

  TdaADSQueryDataView* customers = nullptr;
  TdaADSQueryDataView* orders = nullptr;
  std::unique_ptr<TForm> host;
  TdaDataViewToolWin* window = nullptr;
  TDragLog log;
};

TEST_F(DataViewWindowRealTest, ALinkDragBeginsAfterFourPixelsInEachDirection) {
  ASSERT_TRUE(ShowActive(host.get()));
  ASSERT_TRUE(WaitUntil([&] { return OnScreen(window); }));
  // The presses take turns on the two fields, so that none joins the last into a double click.
  struct Direction {
    const char* name;
    int dx, dy;
    const char* field;
  };
  for (const Direction& d : {Direction{"right", 1, 0, "Company"}, Direction{"down", 0, 1, "CustNo"},
                             Direction{"left", -1, 0, "Company"}, Direction{"up", 0, -1, "CustNo"}}) {
    log.drags.clear();
    const QPoint at = RowOf(d.field);
    ASSERT_TRUE(MoveTo(at));
    ASSERT_TRUE(Press());
    ASSERT_NE(window->PressedField(), nullptr) << d.name;
    ASSERT_TRUE(MoveTo(at + QPoint(3 * d.dx, 3 * d.dy)));
    EXPECT_TRUE(log.drags.empty()) << d.name;
    EXPECT_FALSE(window->Dragging()) << d.name;
    ASSERT_TRUE(MoveTo(at + QPoint(4 * d.dx, 4 * d.dy)));
    EXPECT_EQ(log.drags, std::vector<String>{d.field}) << d.name;
    EXPECT_TRUE(window->Dragging()) << d.name;
    ASSERT_TRUE(Release());
    EXPECT_FALSE(window->Dragging()) << d.name;
  }
}

}  // namespace
