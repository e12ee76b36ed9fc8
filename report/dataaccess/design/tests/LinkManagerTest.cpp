// The link manager on the Data page offscreen, over query views of the shop folder: a field
// dragged onto another view's field becomes a link drawn in the detail view's colour (the report
// then prints the detail under its master), a click selects the line, a double click opens the
// link dialog and Delete removes the pair; refused drops make nothing; a second link onto a
// linked master field takes that field's colour; a moved window's line follows and a line it
// crossed is painted again; a deleted view's colour goes to the next new view; a new view is
// linked by the dictionary's joins; a freed data module is forgotten; a layout loaded back shows
// its closed views' fields and the line between them.
#include "report/dataaccess/design/LinkManager.h"

#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/gui/Application.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/Shapes.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/WidgetPictures.h"
#include "platform/runtime/Streams.h"
#include "report/dataaccess/DataSettings.h"
#include "report/dataaccess/DataViewDialogs.h"
#include "report/dataaccess/design/DataManager.h"
#include "report/dataaccess/design/DataViewToolWin.h"
#include "report/dataaccess/design/LinkDataViewDialog.h"
#include "report/dataaccess/design/VisualLink.h"
#include "report/dataaccess/design/VisualLinkHint.h"
#include "report/dataaccess/design/tests/DesignerWindowOnReport.h"
#include "report/dataaccess/tests/JoinTable.h"
#include "report/dataaccess/tests/ShopReport.h"
#include "report/designer/window/DesignerWindow.h"
#include "report/designer/toolwindows/ReportListView.h"
#include "report/engine/ReportTemplate.h"
#include "report/foundation/tests/PrivateSettingsStorage.h"

namespace {

// Stands for the handler the program had before a drag.
struct TOwnHandler : TObject {
  int messages = 0;
  void Message(TMsg&, bool&) { ++messages; }
};

class LinkManagerPage : public testing::Test, public ShopReport {
 protected:
  ~LinkManagerPage() override {
    Application->OnMessage = nullptr;
    window.reset();
    TestKit::ProcessMessages();
  }

  void Open() {
    OpenDataPage(report);
    // Colours as new views get them.
    for (int i = 0; i < module->DataViewCount(); ++i) Links()->NewDataViewLinks(module->GetDataView(i), nullptr);
    Application->OnMessage = TMessageEvent(&own, &TOwnHandler::Message);
  }
  void OpenDataPage(TppCustomReport* aReport) {
    window = MakeDesignerWindow(aReport, &designerSettings, 1200, 900);
    window->Show();
    TestKit::ProcessMessages();
    dataPage = DataPageOf(*window);
    window->ActivatePage(dataPage->TabSheet());
    TestKit::ProcessMessages();
  }
  // A view whose pipeline has taken its fields from the query, as the designer leaves it.
  TdaADSQueryDataView* View(const String& aTable, std::initializer_list<const char*> aFields,
                            const std::function<void(TdaSQL&)>& aShape = nullptr) {
    TdaADSQueryDataView* view = NewView(aTable, aFields);
    if (aShape) aShape(*view->SQL());
    view->SyncWithSQL();
    // Side by side, tall enough to show every row.
    view->SetLeft(20 + 260 * (module->DataViewCount() - 1));
    view->SetTop(20);
    view->SetWidth(200);
    view->SetHeight(220);
    return view;
  }
  TdaLinkManager* Links() const { return dataPage->LinkManager(); }
  TdaDataViewToolWin* Window(TdaDataView* aView) const { return dataPage->GetWindowForDataView(aView); }

  // The middle of the field's row, in its list's client coordinates.
  static TPoint RowPoint(TdaDataViewToolWin* aWindow, const String& aField) {
    const TRect r = aWindow->GetItemForFieldName(aField)->DisplayRect(drBounds);
    return Point(r.Left + 20, (r.Top + r.Bottom) / 2);
  }
  // Press on the source field, move 6 pixels, move over the target's field (an empty target
  // field: below the rows), release there.
  void Drag(TdaDataView* aSource, const String& aField, TdaDataView* aTarget, const String& aTargetField,
            const std::function<void()>& aOver = nullptr) {
    TppReportListView* from = Window(aSource)->FieldList();
    const TPoint at = RowPoint(Window(aSource), aField);
    TestKit::MouseDown(from, at.X, at.Y);
    TestKit::MouseMove(from, at.X + 6, at.Y);
    ASSERT_TRUE(Links()->Dragging());
    TppReportListView* onto = Window(aTarget)->FieldList();
    // No field: below the rows, clear of the horizontal scroll bar a framed window's list shows.
    const TPoint to = aTargetField.empty() ? Point(20, onto->ClientHeight() - 30) : RowPoint(Window(aTarget), aTargetField);
    TestKit::MouseMove(onto, to.X, to.Y);
    if (aOver) aOver();
    TestKit::MouseUp(onto, to.X, to.Y);
    TestKit::ProcessMessages();
  }

  QImage Picture() const { return WidgetPicture(dataPage->Workspace()); }
  // A paint box point in the workspace's picture.
  QPoint InPicture(TPoint aAt) const {
    const TPoint screen = dataPage->PaintBox()->ClientToScreen(aAt);
    return dataPage->Workspace()->Widget()->mapFromGlobal(QPoint(screen.X, screen.Y));
  }
  QRgb PixelAt(const QImage& aPicture, TPoint aAt) const { return aPicture.pixel(InPicture(aAt)); }
  // The rows of one column of the line (halfway between the nubs) holding the colour.
  std::vector<int> LineRows(const QImage& aPicture, const TdaVisualLink* aLink, TColor aColor) const {
    const TPoint from = aLink->Geometry().Master.Point, to = aLink->Geometry().Detail.Point;
    const Integer x = (from.X + to.X) / 2;
    std::vector<int> rows;
    for (Integer y = std::min(from.Y, to.Y) - 6; y <= std::max(from.Y, to.Y) + 6; ++y)
      if (PixelAt(aPicture, Point(x, y)) == RgbOfColor(aColor)) rows.push_back(y);
    return rows;
  }

  TppCommunicator settingsOwner{nullptr};
  TppDataSettings designerSettings{&settingsOwner};
  // A layout loaded back, outliving the window on it.
  std::unique_ptr<TForm> loadedForm;
  std::unique_ptr<TppDesignerWindow> window;
  TdaDataManager* dataPage = nullptr;
  TOwnHandler own;
};

}  // namespace

TEST_F(LinkManagerPage, ADraggedFieldBecomesALineThatSelectsOpensItsDialogAndDeletes) {
  TdaADSQueryDataView* customers = View("customer", {"CustNo", "Company"}, [](TdaSQL& sql) {
    Where(sql, "CustNo", dacoLessThan, "7");
    OrderBy(sql, "CustNo");
  });
  TdaADSQueryDataView* orders = View("orders", {"OrderNo", "CustNo"}, [](TdaSQL& sql) { OrderBy(sql, "OrderNo"); });
  Open();
  EXPECT_EQ(customers->GetLinkColor(), clMaroon);
  EXPECT_EQ(orders->GetLinkColor(), clNavy);
  module->SetModified(false);

  Drag(orders, "CustNo", customers, "CustNo", [&] {
    TdaVisualLinkHint* hint = Links()->Hint();
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->Visible());
    EXPECT_EQ(hint->lblDetailDataView->Caption(), "orders.");
    EXPECT_EQ(hint->lblDetailField->Caption(), "CustNo");
    EXPECT_EQ(hint->lblMasterDataView->Caption(), "customer.");
    EXPECT_EQ(hint->lblMasterField->Caption(), "CustNo");
    EXPECT_EQ(hint->lblMasterField->Font()->Color(), clNavy);
    EXPECT_NE(Application->OnMessage, TMessageEvent(&own, &TOwnHandler::Message));
  });
  EXPECT_EQ(Application->OnMessage, TMessageEvent(&own, &TOwnHandler::Message));
  EXPECT_FALSE(Links()->Dragging());
  EXPECT_FALSE(Links()->Hint()->Visible());
  EXPECT_EQ(orders->MasterDataView(), customers);
  EXPECT_TRUE(module->Modified());
  // Both fields take the detail view's colour: the master field had none.
  EXPECT_EQ(orders->GetFieldLinkColor("CustNo"), clNavy);
  EXPECT_EQ(customers->GetFieldLinkColor("CustNo"), clNavy);
  ASSERT_EQ(Links()->LinkCount(), 1);
  TdaVisualLink* link = Links()->Links(0);
  EXPECT_EQ(link->MasterWindow(), Window(customers));
  EXPECT_EQ(link->DetailWindow(), Window(orders));
  EXPECT_EQ(link->Color(), clNavy);

  // Drawn on the workspace: both nub boxes and one pixel of each column of the line.
  QImage picture = Picture();
  for (const TdaLinkNub* nub : {&link->Geometry().Master, &link->Geometry().Detail})
    EXPECT_EQ(PixelAt(picture, Point(nub->Box.Left + 7, nub->Box.Top + 1)), RgbOfColor(clNavy));
  EXPECT_EQ(LineRows(picture, link, clNavy).size(), 1u);

  // A click on the line selects it: three pixels thick in aqua.
  const TPoint from = link->Geometry().Master.Point, to = link->Geometry().Detail.Point;
  const std::vector<int> rows = LineRows(picture, link, clNavy);
  TestKit::Click(dataPage->PaintBox(), (from.X + to.X) / 2, rows.at(0));
  EXPECT_EQ(Links()->SelectedLink(), link);
  picture = Picture();
  const std::vector<int> thick = LineRows(picture, link, clAqua);
  EXPECT_EQ(thick, (std::vector<int>{rows[0] - 1, rows[0], rows[0] + 1}));

  // Its detail's link dialog on a double click.
  int dialogs = 0;
  {
    TModalResponderScope responder([&](TModalRequest& r) {
      auto* dialog = r.Kind == mkForm ? dynamic_cast<TdaLinkDataViewDialog*>(r.Subject) : nullptr;
      if (!dialog) return;
      ++dialogs;
      dialog->SetModalResult(mrCancel);
    });
    TestKit::DblClick(dataPage->PaintBox(), (from.X + to.X) / 2, rows.at(0));
  }
  EXPECT_EQ(dialogs, 1);
  ASSERT_EQ(Links()->LinkCount(), 1);
  EXPECT_EQ(Links()->Links(0), link);

  // Delete on the workspace takes the pair out of the detail; the selection goes first.
  Links()->SelectLink(link);
  dataPage->Workspace()->SetFocus();
  module->SetModified(false);
  TestKit::PressKey(VK_DELETE);
  EXPECT_EQ(Links()->LinkCount(), 0);
  EXPECT_EQ(Links()->SelectedLink(), nullptr);
  EXPECT_EQ(orders->MasterDataView(), nullptr);
  EXPECT_EQ(orders->GetFieldLinkColor("CustNo"), 0);
  EXPECT_TRUE(module->Modified());
  EXPECT_EQ(CountOfRgb(Picture(), RgbOfColor(clNavy)), 0);
}

TEST_F(LinkManagerPage, RefusedDropsMakeNoLinkYetEndTheDragAndMarkTheModule) {
  TdaADSQueryDataView* customers = View("customer", {"CustNo"}, [](TdaSQL& sql) {
    Where(sql, "CustNo", dacoLessThan, "7");
    OrderBy(sql, "CustNo");
  });
  TdaADSQueryDataView* orders = View("orders", {"OrderNo", "CustNo"}, [](TdaSQL& sql) { OrderBy(sql, "OrderNo"); });
  Open();
  Drag(orders, "CustNo", customers, "CustNo");
  ASSERT_EQ(orders->MasterDataView(), customers);

  struct Case {
    const char* what;
    TdaDataView* source;
    const char* field;
    TdaDataView* target;
    const char* targetField;
  };
  const Case cases[] = {
      {"onto the source itself", orders, "OrderNo", orders, "CustNo"},
      {"onto a view that has the source as master", customers, "CustNo", orders, "CustNo"},
      {"onto no field", orders, "OrderNo", customers, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    module->SetModified(false);
    Drag(c.source, c.field, c.target, c.targetField, [&] {
      EXPECT_FALSE(Links()->Hint()->lblMasterDataView->Visible());
    });
    EXPECT_FALSE(Links()->Dragging());
    EXPECT_EQ(Application->OnMessage, TMessageEvent(&own, &TOwnHandler::Message));
    EXPECT_TRUE(module->Modified());
    EXPECT_EQ(customers->MasterDataView(), nullptr);
    EXPECT_EQ(orders->MasterDataView(), customers);
    EXPECT_EQ(orders->LinkCount(), 1);
    EXPECT_EQ(Links()->LinkCount(), 1);
  }

  // Released over the empty workspace: the drag is over and nothing is made.
  TppReportListView* from = Window(orders)->FieldList();
  const TPoint at = RowPoint(Window(orders), "OrderNo");
  TestKit::MouseDown(from, at.X, at.Y);
  TestKit::MouseMove(from, at.X + 6, at.Y);
  ASSERT_TRUE(Links()->Dragging());
  const Integer emptyX = Window(orders)->Left() + Window(orders)->Width() + 100;
  TestKit::MouseMove(dataPage->PaintBox(), emptyX, 400);
  TestKit::MouseUp(dataPage->PaintBox(), emptyX, 400);
  EXPECT_FALSE(Links()->Dragging());
  EXPECT_EQ(Application->OnMessage, TMessageEvent(&own, &TOwnHandler::Message));
  EXPECT_EQ(orders->LinkCount(), 1);

  // The link the drag made prints each customer's orders under it; a new link skips the
  // customers without orders (3 and 6).
  window.reset();
  // The designer gave the empty report its three bands; the layout is the test's own.
  while (report->BandCount() > 0) delete report->GetBand(0);
  LayOutMasterDetail(customers, "CustNo", orders, "OrderNo");
  EXPECT_EQ(Printed(report, form.get()), (Lines{"1", "10", "11", "22", "2", "12", "23", "4", "13", "5", "14"}));
}

TEST_F(LinkManagerPage, LinesKeepTheMasterFieldsColourFollowTheirWindowsAndRepairWhatTheyCrossed) {
  // Master A left of its detail at the same height; B's master low on the left and its detail
  // high on the right, so that B's line crosses A's.
  TdaADSQueryDataView* customersA = View("customer", {"CustNo"});
  TdaADSQueryDataView* ordersA = View("orders", {"CustNo"});
  TdaADSQueryDataView* customersB = View("customer", {"CustNo"});
  TdaADSQueryDataView* ordersB = View("orders", {"CustNo"});
  const struct {
    TdaCustomDataView* view;
    Integer left, top;
  } places[] = {{customersA, 20, 200}, {ordersA, 600, 200}, {customersB, 20, 480}, {ordersB, 600, 20}};
  for (const auto& p : places) {
    p.view->SetLeft(p.left);
    p.view->SetTop(p.top);
    p.view->SetWidth(200);
    p.view->SetHeight(150);
  }
  Open();
  Drag(ordersA, "CustNo", customersA, "CustNo");
  Drag(ordersB, "CustNo", customersB, "CustNo");
  ASSERT_EQ(Links()->LinkCount(), 2);
  TdaVisualLink* a = Links()->Links(0);
  TdaVisualLink* b = Links()->Links(1);
  EXPECT_EQ(a->Color(), clNavy);
  EXPECT_EQ(b->Color(), clPurple);
  const Integer rowA = a->Geometry().Master.Point.Y;
  ASSERT_EQ(a->Geometry().Detail.Point.Y, rowA);

  // Moved, A's detail takes its line along: A's old row is bare between the nubs but for B,
  // which is painted again where it crossed.
  Window(ordersA)->SetTop(230);
  EXPECT_EQ(a->Geometry().Detail.Point.Y, rowA + 30);
  const QImage moved = Picture();
  int navy = 0, purple = 0;
  for (Integer x = a->Geometry().Master.Point.X + 40; x < a->Geometry().Detail.Box.Left - 40; ++x) {
    const QRgb pixel = PixelAt(moved, Point(x, rowA));
    navy += pixel == RgbOfColor(clNavy);
    purple += pixel == RgbOfColor(clPurple);
  }
  EXPECT_EQ(navy, 0);
  EXPECT_GT(purple, 0);

  // A deleted view's colour goes to the next new view, and a second detail onto A's master
  // field takes that field's first colour, not its own.
  Window(ordersB)->OnDeleteDataView(Window(ordersB));
  TestKit::ProcessMessages();
  EXPECT_EQ(Links()->LinkCount(), 1);
  TdaADSQueryDataView* third = View("orders", {"CustNo"});
  dataPage->CreateMissingWindows();
  // Placed for its one row, the new window is given room beside its scroll bar, as the others.
  Window(third)->SetHeight(220);
  TestKit::ProcessMessages();
  Links()->NewDataViewLinks(third, nullptr);
  EXPECT_EQ(third->GetLinkColor(), clPurple);
  Drag(third, "CustNo", customersA, "CustNo");
  ASSERT_EQ(Links()->LinkCount(), 2);
  EXPECT_EQ(Links()->Links(1)->Color(), clNavy);
  EXPECT_EQ(third->GetFieldLinkColor("CustNo"), clNavy);
}

TEST_F(LinkManagerPage, ANewViewLeadsAnOpenViewByTheDictionarysJoinAndAFreedModuleIsForgotten) {
  JoinTable joins;
  joins.dictionary.SetAutoJoin(true);
  TdaADSQueryDataView* orders = View("orders", {"OrderNo", "CustNo"});
  Open();
  TdaADSQueryDataView* customers = View("customer", {"CustNo", "Company"});
  dataPage->CreateMissingWindows();
  Links()->NewDataViewLinks(customers, &joins.dictionary);
  EXPECT_EQ(customers->GetLinkColor(), clNavy);
  // The dictionary joins customer to orders only: the open view follows the new one.
  EXPECT_EQ(customers->MasterDataView(), nullptr);
  EXPECT_EQ(orders->MasterDataView(), customers);
  ASSERT_EQ(Links()->LinkCount(), 1);
  const TdaVisualLink* link = Links()->Links(0);
  EXPECT_EQ(link->MasterWindow(), Window(customers));
  EXPECT_EQ(link->DetailWindow(), Window(orders));
  EXPECT_EQ(link->MasterField, "CustNo");
  EXPECT_EQ(link->DetailField, "CustNo");
  EXPECT_EQ(link->Color(), clMaroon);

  // A data module freed under the page is forgotten, with its lines.
  delete module;
  module = nullptr;
  EXPECT_EQ(Links()->DataModule(), nullptr);
  EXPECT_EQ(Links()->LinkCount(), 0);
}

// A layout whose two linked views were made in code and never opened: saved, then read back into
// a fresh report or through File > Open of the designer showing it. Its views are closed and their
// pipelines hold no fields yet; the Data page brings them in step, so both windows list their
// fields and the line joins the linked ones, without an error.
TEST_F(LinkManagerPage, ALoadedLayoutsClosedLinkedViewsShowTheirFieldsAndTheirLink) {
  TPrivateSettingsStorage storage("kovar-link-manager-loaded");
  std::filesystem::create_directories(storage.Root());
  const String file = (storage.Root() / "linked.rtm").string();
  TdaADSQueryDataView* customers = NewView("customer", {"CustNo", "Company"});
  TdaADSQueryDataView* orders = NewView("orders", {"OrderNo", "CustNo"});
  orders->AddLink(customers, customers->SQL()->SelectFields(0)->Alias(), orders->SQL()->SelectFields(1)->Alias());
  ASSERT_EQ(orders->MasterDataView(), customers);
  ASSERT_EQ(orders->GetDataPipeline(0)->GetFieldCount(), 0);
  for (int i = 0; i < form->ComponentCount(); ++i)
    if (TComponent* part = form->Components(i); part->Name().empty()) part->SetName("Part" + IntToStr(i));
  report->Template()->SetFileName(file);
  report->Template()->SaveToFile();

  std::vector<String> messages;
  TModalResponderScope responder([&](TModalRequest& r) {
    // The designer asks before File > Open drops the layout it shows: it was only looked at.
    if (r.Kind == mkMessage && r.Text.rfind("Save changes to ", 0) == 0) {
      r.Result = mrNo;
      return;
    }
    if (r.Kind == mkMessage) messages.push_back(r.Text);
    if (r.Kind == mkFileOpen) {
      r.Value = file;
      r.Result = mrOk;
    }
  });
  for (const bool throughFileOpen : {false, true}) {
    SCOPED_TRACE(throughFileOpen ? "File > Open in the designer" : "a fresh report");
    messages.clear();
    window.reset();
    TestKit::ProcessMessages();
    TppCustomReport* loaded = report;
    if (throughFileOpen) {
      window = MakeDesignerWindow(report, &designerSettings, 1200, 900);
      window->Show();
      TestKit::ProcessMessages();
      window->MenuItemNamed("mniFile")->Click();
      window->MenuItemNamed("mniFileOpen")->Click();
      TestKit::ProcessMessages();
    } else {
      loadedForm = std::make_unique<TForm>(nullptr);
      loaded = new TppReport(loadedForm.get());
      loaded->Template()->SetFileName(file);
      loaded->Template()->LoadFromFile();
    }
    TdaDataModule* loadedModule = TdaDataModule::FindDataModule(loaded);
    ASSERT_NE(loadedModule, nullptr);
    ASSERT_EQ(loadedModule->DataViewCount(), 2);
    auto* loadedCustomers = dynamic_cast<TdaDataView*>(loadedModule->GetDataView(0));
    auto* loadedOrders = dynamic_cast<TdaDataView*>(loadedModule->GetDataView(1));
    ASSERT_NE(loadedOrders, nullptr);
    ASSERT_EQ(loadedOrders->MasterDataView(), loadedCustomers);
    EXPECT_FALSE(loadedOrders->Active());

    if (throughFileOpen) {
      dataPage = DataPageOf(*window);
      window->ActivatePage(dataPage->TabSheet());
      TestKit::ProcessMessages();
    } else {
      ASSERT_NO_THROW(OpenDataPage(loaded));
    }
    EXPECT_TRUE(messages.empty()) << messages.front();
    for (TdaDataView* view : {loadedCustomers, loadedOrders}) {
      TdaDataViewToolWin* shown = Window(view);
      ASSERT_NE(shown, nullptr) << view->UserName();
      EXPECT_TRUE(shown->Visible());
      EXPECT_EQ(shown->FieldList()->Items()->Count(), 2) << view->UserName();
      EXPECT_NO_THROW(shown->GetItemForFieldName("CustNo")) << view->UserName();
    }
    ASSERT_EQ(Links()->LinkCount(), 1);
    const TdaVisualLink* link = Links()->Links(0);
    EXPECT_EQ(link->MasterWindow(), Window(loadedCustomers));
    EXPECT_EQ(link->DetailWindow(), Window(loadedOrders));
    EXPECT_EQ(link->MasterField, "CustNo");
    EXPECT_EQ(link->DetailField, "CustNo");
    EXPECT_EQ(LineRows(Picture(), link, link->Color()).size(), 1u);
  }
}
