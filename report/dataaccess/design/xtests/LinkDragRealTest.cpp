// Links on the Data page with the real pointer and keys, on query views over the shop folder: a
// detail field dragged onto its master's field, with the hint naming both ends, becomes a link
// (bold in its colour, the module modified, the orders printed under each customer); a click
// selects the line, a double click opens the link dialog, Delete takes the pair out. Dragged
// onto a view that follows the source, cancelled by Esc or by the right button, or released over
// the empty workspace or a field list's scroll bar, a drag makes nothing. After every drag the
// program's own message handler is back.
#include <gtest/gtest.h>

#include <QtCore/QPoint>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QScrollBar>
#include <initializer_list>
#include <memory>

#include "platform/gui/Application.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/Shapes.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/realinput/RealInput.h"
#include "platform/gui/tests/WidgetPictures.h"
#include "report/dataaccess/DataSettings.h"
#include "report/dataaccess/DataViewDialogs.h"
#include "report/dataaccess/design/DataManager.h"
#include "report/dataaccess/design/DataViewToolWin.h"
#include "report/dataaccess/design/LinkDataViewDialog.h"
#include "report/dataaccess/design/LinkManager.h"
#include "report/dataaccess/design/VisualLink.h"
#include "report/dataaccess/design/VisualLinkHint.h"
#include "report/dataaccess/design/tests/DesignerWindowOnReport.h"
#include "report/dataaccess/tests/ShopReport.h"
#include "report/designer/window/DesignerWindow.h"
#include "report/designer/toolwindows/ReportListView.h"

namespace {

using namespace RealInput;

struct TOwnHandler : TObject {
  void Message(TMsg&, bool&) {}
};

class LinkDragRealTest : public RealInputTest, public ShopReport {
 protected:
  void TearDown() override {
    Application->OnMessage = nullptr;
    window.reset();
    RealInputTest::TearDown();
  }

  // A synced view at its place on the workspace.
  TdaADSQueryDataView* View(const String& aTable, std::initializer_list<const char*> aFields, Integer aLeft) {
    TdaADSQueryDataView* view = NewView(aTable, aFields);
    view->SyncWithSQL();
    view->SetLeft(aLeft);
    view->SetTop(20);
    view->SetWidth(200);
    view->SetHeight(220);
    return view;
  }
  bool Open() {
    window = MakeDesignerWindow(report, &designerSettings, 1000, 700);
    if (!ShowActive(window.get())) return false;
    dataPage = DataPageOf(*window);
    window->ActivatePage(dataPage->TabSheet());
    for (int i = 0; i < module->DataViewCount(); ++i) Links()->NewDataViewLinks(module->GetDataView(i), nullptr);
    Application->OnMessage = OwnHandler();
    return WaitUntil([&] { return OnScreen(Window(module->GetDataView(0))->FieldList()); });
  }
  TMessageEvent OwnHandler() { return TMessageEvent(&own, &TOwnHandler::Message); }
  TdaLinkManager* Links() const { return dataPage->LinkManager(); }
  TdaDataViewToolWin* Window(TdaDataView* aView) const { return dataPage->GetWindowForDataView(aView); }
  TdaVisualLinkHint* Hint() const { return Links()->Hint(); }

  QPoint RowPoint(TdaDataView* aView, const String& aField, Integer aRight = 0) const {
    TdaDataViewToolWin* w = Window(aView);
    const TRect r = w->GetItemForFieldName(aField)->DisplayRect(drBounds);
    return ScreenPointOf(w->FieldList(), r.Left + 20 + aRight, (r.Top + r.Bottom) / 2);
  }
  // A paint box point on the screen.
  QPoint OnWorkspace(TPoint aAt) const {
    const TPoint s = dataPage->PaintBox()->ClientToScreen(aAt);
    return QPoint(s.X, s.Y);
  }
  // Pressed on the field and moved past the drag distance.
  void BeginDrag(TdaDataView* aView, const String& aField) {
    ASSERT_TRUE(MoveTo(RowPoint(aView, aField)));
    ASSERT_TRUE(Press());
    ASSERT_TRUE(MoveTo(RowPoint(aView, aField, 6)));
    ASSERT_TRUE(WaitUntil([&] { return Links()->Dragging() && Hint() && Hint()->Visible(); }));
  }
  void Over(TdaDataView* aView, const String& aField) {
    ASSERT_TRUE(MoveTo(RowPoint(aView, aField)));
    ASSERT_TRUE(MoveTo(RowPoint(aView, aField, 2)));
  }
  // The drag is over and the program's handler is back.
  void ExpectDragOver() {
    EXPECT_TRUE(WaitUntil([&] { return !Links()->Dragging(); }));
    EXPECT_FALSE(Hint()->Visible());
    EXPECT_EQ(Application->OnMessage, OwnHandler());
  }

  TppCommunicator settingsOwner{nullptr};
  TppDataSettings designerSettings{&settingsOwner};
  std::unique_ptr<TppDesignerWindow> window;
  TdaDataManager* dataPage = nullptr;
  TOwnHandler own;
};

}  // namespace

TEST_F(LinkDragRealTest, ADetailFieldDroppedOnItsMastersBecomesALineToSelectEditAndDelete) {
  TdaADSQueryDataView* customers = View("customer", {"CustNo", "Company"}, 20);
  Where(*customers->SQL(), "CustNo", dacoLessThan, "7");
  OrderBy(*customers->SQL(), "CustNo");
  TdaADSQueryDataView* orders = View("orders", {"OrderNo", "CustNo"}, 420);
  OrderBy(*orders->SQL(), "OrderNo");
  ASSERT_TRUE(Open());
  module->SetModified(false);
  BeginDrag(orders, "CustNo");
  Over(customers, "CustNo");
  EXPECT_EQ(Hint()->lblDetailDataView->Caption(), "orders.");
  EXPECT_EQ(Hint()->lblDetailField->Caption(), "CustNo");
  EXPECT_TRUE(Hint()->lblMasterField->Visible());
  EXPECT_EQ(Hint()->lblMasterDataView->Caption(), "customer.");
  EXPECT_EQ(Hint()->lblMasterField->Caption(), "CustNo");
  // The hint stands 5 right of and 20 below the pointer.
  const TPoint pointer = dataPage->Workspace()->ScreenToClient(Point(RowPoint(customers, "CustNo", 2).x(),
                                                                      RowPoint(customers, "CustNo", 2).y()));
  EXPECT_EQ(Hint()->Left(), pointer.X + 5);
  EXPECT_EQ(Hint()->Top(), pointer.Y + 20);
  EXPECT_NE(Application->OnMessage, OwnHandler());
  ASSERT_TRUE(Release());
  ExpectDragOver();
  ASSERT_EQ(orders->MasterDataView(), customers);
  EXPECT_TRUE(module->Modified());
  EXPECT_EQ(orders->GetFieldLinkColor("CustNo"), clNavy);
  // The detail's row shows it.
  const TRect row = Window(orders)->GetItemForFieldName("CustNo")->DisplayRect(drBounds);
  EXPECT_GT(CountOfRgb(WidgetPicture(Window(orders)->FieldList()), RgbOfColor(clNavy),
                       QRect(row.Left, row.Top, row.Width(), row.Height())),
            0);
  ASSERT_EQ(Links()->LinkCount(), 1);
  TdaVisualLink* link = Links()->Links(0);
  EXPECT_EQ(link->Color(), clNavy);

  // A click on the line selects it, and Delete takes the pair out of the detail: the line
  // goes, the field loses its colour.
  const QPoint online = OnWorkspace(Point(link->Geometry().Master.Point.X + 2, link->Geometry().Master.Point.Y));
  ASSERT_TRUE(Click(online));
  ASSERT_TRUE(WaitUntil([&] { return Links()->SelectedLink() == link; }));
  ASSERT_TRUE(PressKey(VK_DELETE));
  EXPECT_TRUE(WaitUntil([&] { return Links()->LinkCount() == 0; }));
  EXPECT_EQ(Links()->SelectedLink(), nullptr);
  EXPECT_EQ(orders->MasterDataView(), nullptr);
  EXPECT_EQ(orders->GetFieldLinkColor("CustNo"), 0);

  // Dragged again; a double click on the line opens the detail's link dialog.
  WaitOutDoubleClickTime();
  BeginDrag(orders, "CustNo");
  Over(customers, "CustNo");
  ASSERT_TRUE(Release());
  ExpectDragOver();
  ASSERT_EQ(orders->MasterDataView(), customers);
  ASSERT_EQ(Links()->LinkCount(), 1);
  int dialogs = 0;
  {
    TModalResponderScope responder([&](TModalRequest& r) {
      auto* dialog = r.Kind == mkForm ? dynamic_cast<TdaLinkDataViewDialog*>(r.Subject) : nullptr;
      if (!dialog) return;
      ++dialogs;
      dialog->SetModalResult(mrCancel);
    });
    WaitOutDoubleClickTime();
    ASSERT_TRUE(DoubleClick(online));
    EXPECT_TRUE(WaitUntil([&] { return dialogs == 1; }));
  }
  ASSERT_EQ(Links()->LinkCount(), 1);

  // The link prints each customer's orders under it; a new link skips the customers without
  // orders (3 and 6).
  window.reset();
  while (report->BandCount() > 0) delete report->GetBand(0);
  LayOutMasterDetail(customers, "CustNo", orders, "OrderNo");
  EXPECT_EQ(Printed(report, form.get()), (Lines{"1", "10", "11", "22", "2", "12", "23", "4", "13", "5", "14"}));
}

TEST_F(LinkDragRealTest, RefusedCancelledAndEmptyDropsMakeNothing) {
  TdaADSQueryDataView* customers = View("customer", {"CustNo"}, 20);
  TdaADSQueryDataView* orders = View("orders", {"OrderNo", "CustNo"}, 320);
  TdaADSQueryDataView* more = View("orders", {"OrderNo", "CustNo"}, 620);
  orders->AddLink(customers, "CustNo", "CustNo");
  ASSERT_TRUE(Open());
  ASSERT_EQ(Links()->LinkCount(), 1);
  // Whatever the release or right button reaches afterwards: no menu is left open.
  TModalResponderScope menus([](TModalRequest& r) {
    if (r.Kind == mkMenu) r.Result = 0;
  });

  // Onto a view that follows the source: no master in the hint, and no link.
  BeginDrag(customers, "CustNo");
  Over(orders, "CustNo");
  EXPECT_FALSE(Hint()->lblMasterDataView->Visible());
  EXPECT_FALSE(Hint()->lblMasterField->Visible());
  ASSERT_TRUE(Release());
  ExpectDragOver();
  EXPECT_EQ(customers->MasterDataView(), nullptr);

  // Esc during the drag, then a right button press: the hint goes, nothing is made.
  for (const char* cancel : {"Esc", "right button"}) {
    SCOPED_TRACE(cancel);
    WaitOutDoubleClickTime();
    BeginDrag(more, "CustNo");
    Over(customers, "CustNo");
    ASSERT_TRUE(Hint()->lblMasterField->Visible());
    if (cancel[0] == 'E') {
      ASSERT_TRUE(PressKey(VK_ESCAPE));
    } else {
      ASSERT_TRUE(Press(mbRight));
    }
    ExpectDragOver();
    if (cancel[0] != 'E') {
      ASSERT_TRUE(Release(mbRight));
    }
    ASSERT_TRUE(Release());
    EXPECT_EQ(more->MasterDataView(), nullptr);
    EXPECT_EQ(Links()->LinkCount(), 1);
  }

  // Released over the empty workspace.
  WaitOutDoubleClickTime();
  BeginDrag(more, "CustNo");
  Over(customers, "CustNo");
  ASSERT_TRUE(MoveTo(OnWorkspace(Point(300, 500))));
  ASSERT_TRUE(MoveTo(OnWorkspace(Point(302, 502))));
  EXPECT_FALSE(Hint()->lblMasterDataView->Visible());
  ASSERT_TRUE(Release());
  ExpectDragOver();
  EXPECT_EQ(more->MasterDataView(), nullptr);
  EXPECT_EQ(Links()->LinkCount(), 1);
}

// The scroll bar is part of its field list: released there, the drag ends as on the list away
// from its rows, and is not left armed for the next release.
TEST_F(LinkDragRealTest, ADropOnAFieldListsScrollBarEndsTheDrag) {
  TdaADSQueryDataView* customers = View("customer", {"CustNo", "Company", "Active", "Order Date"}, 20);
  TdaADSQueryDataView* orders = View("orders", {"OrderNo", "CustNo"}, 420);
  customers->SetHeight(150);
  ASSERT_TRUE(Open());
  auto* list = qobject_cast<QAbstractScrollArea*>(Window(customers)->FieldList()->Widget());
  ASSERT_NE(list, nullptr);
  QScrollBar* bar = list->verticalScrollBar();
  ASSERT_TRUE(WaitUntil([&] { return bar->isVisible(); })) << "the list is short enough to scroll";
  const QPoint onBar = bar->mapToGlobal(bar->rect().center());

  BeginDrag(orders, "CustNo");
  Over(customers, "CustNo");
  ASSERT_TRUE(Hint()->lblMasterField->Visible());
  ASSERT_TRUE(MoveTo(onBar));
  ASSERT_TRUE(MoveTo(onBar + QPoint(0, 2)));
  EXPECT_FALSE(Hint()->lblMasterField->Visible()) << "no field is under the pointer";
  ASSERT_TRUE(Release());
  ExpectDragOver();
  EXPECT_EQ(orders->MasterDataView(), nullptr);

  // A later press and release on the customer's field is a click, not a drop.
  WaitOutDoubleClickTime();
  ASSERT_TRUE(Click(RowPoint(customers, "CustNo")));
  TestKit::ProcessMessages();
  EXPECT_EQ(orders->MasterDataView(), nullptr);
  EXPECT_EQ(Links()->LinkCount(), 0);
  EXPECT_EQ(Application->OnMessage, OwnHandler());
}
