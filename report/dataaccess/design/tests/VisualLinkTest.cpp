// A link line between two data view windows standing on a workspace: its ends at the linked
// rows, its highlight colour, following a moved window once, the hit test in screen
// coordinates, and a window freed under it.
#include "report/dataaccess/design/VisualLink.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

#include "platform/gui/ScrollBox.h"
#include "platform/gui/Shapes.h"
#include "platform/gui/TestKit.h"
#include "report/dataaccess/design/DataViewToolWin.h"
#include "report/dataaccess/tests/ShopReport.h"

namespace {

struct TChangeCount : TObject {
  int changes = 0;
  void Changed(TObject*) { ++changes; }
};

class VisualLink : public testing::Test, public ShopReport {
 protected:
  VisualLink() {
    host->SetBounds(0, 0, 900, 600);
    box = new TScrollBox(host.get());
    box->SetParent(host.get());
    box->SetAlign(alClient);
    paintBox = new TPaintBox(box);
    paintBox->SetParent(box);
    paintBox->SetBounds(0, 0, 880, 580);
    paintBox->SetColor(clWhite);
    host->Show();
  }
  ~VisualLink() override {
    link.reset();
    host.reset();
    TestKit::ProcessMessages();
  }

  // A view whose pipeline has taken its fields from the query.
  TdaCustomDataView* Synced(const String& aTable, std::initializer_list<const char*> aFields) {
    TdaADSQueryDataView* view = NewView(aTable, aFields);
    view->SyncWithSQL();
    return view;
  }

  TdaDataViewToolWin* NewWindow(TdaCustomDataView* aView, Integer aLeft) {
    auto* window = new TdaDataViewToolWin(box);
    window->SetParent(box);
    window->SetBounds(aLeft, 20, 220, 200);
    window->SetDataView(aView);
    window->Show();
    return window;
  }

  std::unique_ptr<TForm> host = std::make_unique<TForm>(nullptr);
  TScrollBox* box = nullptr;
  TPaintBox* paintBox = nullptr;
  std::unique_ptr<TdaVisualLink> link;
};

}  // namespace

TEST_F(VisualLink, FollowsTheLinkedRowsOfItsWindows) {
  TdaDataViewToolWin* master = NewWindow(Synced("customer", {"CustNo", "Company"}), 20);
  TdaDataViewToolWin* detail = NewWindow(Synced("orders", {"OrderNo", "CustNo"}), 400);
  TestKit::ProcessMessages();
  link = std::make_unique<TdaVisualLink>(paintBox, box);
  link->SetMasterWindow(master);
  link->MasterField = "CustNo";
  link->SetDetailWindow(detail);
  link->DetailField = "CustNo";
  link->SetColor(clNavy);
  EXPECT_EQ(link->HighlightColor(), clAqua);
  TChangeCount count;
  link->OnChange = TNotifyEvent(&count, &TChangeCount::Changed);
  link->Paint();

  const TRect masterRow = master->GetFieldLinkRect("CustNo");
  const TRect detailRow = detail->GetFieldLinkRect("CustNo");
  // The master left of the detail: its nub on the right of its row, the detail's on the left.
  EXPECT_EQ(link->Geometry().Master.Box.Left, masterRow.Right + 1);
  EXPECT_EQ(link->Geometry().Detail.Box.Left, detailRow.Left - 15);

  // Moved, the window tells the link once; the detail nub follows its row.
  detail->SetLeft(450);
  EXPECT_EQ(count.changes, 1);
  EXPECT_EQ(link->Geometry().Detail.Box.Left, detail->GetFieldLinkRect("CustNo").Left - 15);

  // A point on the master nub hits, one far below does not (screen coordinates).
  const TdaLinkNub& nub = link->Geometry().Master;
  const TPoint onNub = paintBox->ClientToScreen(Point(nub.Box.Left + 7, nub.Box.Top + 1));
  EXPECT_TRUE(link->HitTest(onNub.X, onNub.Y));
  const TPoint away = paintBox->ClientToScreen(Point(nub.Box.Left + 7, nub.Box.Top + 200));
  EXPECT_FALSE(link->HitTest(away.X, away.Y));

  link->SetSelected(true);
  EXPECT_TRUE(link->Selected());

  // The detail window freed under the link: forgotten, and nothing more is drawn from it.
  delete detail;
  EXPECT_EQ(link->DetailWindow(), nullptr);
  link->Redraw();
  link.reset();
}

TEST_F(VisualLink, OverlapsByBoundingRectangles) {
  TdaDataViewToolWin* master = NewWindow(Synced("customer", {"CustNo", "Company"}), 20);
  TdaDataViewToolWin* detail = NewWindow(Synced("orders", {"OrderNo", "CustNo"}), 400);
  TdaDataViewToolWin* far = NewWindow(Synced("orders", {"OrderNo", "CustNo"}), 20);
  far->SetTop(380);
  TestKit::ProcessMessages();
  auto make = [&](TdaDataViewToolWin* aMaster, const char* aMasterField, TdaDataViewToolWin* aDetail,
                  const char* aDetailField) {
    auto l = std::make_unique<TdaVisualLink>(paintBox, box);
    l->SetMasterWindow(aMaster);
    l->MasterField = aMasterField;
    l->SetDetailWindow(aDetail);
    l->DetailField = aDetailField;
    l->Paint();
    return l;
  };
  auto first = make(master, "CustNo", detail, "CustNo");
  auto second = make(master, "Company", detail, "OrderNo");
  auto third = make(detail, "OrderNo", far, "OrderNo");
  EXPECT_TRUE(first->Overlaps(second.get()));
  EXPECT_FALSE(first->Overlaps(first.get()));
  EXPECT_EQ(first->Overlaps(third.get()), third->Overlaps(first.get()));
}
