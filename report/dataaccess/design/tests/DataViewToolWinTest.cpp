// The window of one data view: its toolbar and popup menu built from the view's tools, the tool
// command, deleting the view from the window's own menu while the window is freed after the
// command has returned (the sanitizers watch that nothing touches it after the event), the field
// list (linked fields drawn in their colour), the press and drag protocol, events 74-77, the
// height limit and the magic SQL window.
#include "report/dataaccess/design/DataViewToolWin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>

#include "platform/gui/Application.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Shapes.h"
#include "platform/gui/Panel.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/WidgetPictures.h"
#include "report/dataaccess/tests/ShopReport.h"
#include "report/designer/toolwindows/DataExplorer.h"
#include "report/designer/toolwindows/ReportListView.h"
#include "report/engine/Field.h"
#include "report/foundation/Communicator.h"
#include "report/foundation/ReportErrors.h"

namespace {

// Stands in for the data page: frees the view on delete and the window once the command is over.
class PageStandIn : public TObject {
 public:
  // Filled inside the tool event from the view's SelectedTool, so the values show what the view
  // had recorded at the moment the page was told, not what it recorded later.
  std::vector<int> tools;
  int deletes = 0;

  void ToolClicked(TdaDataViewToolWin* aWindow) { tools.push_back(aWindow->DataView()->SelectedTool()); }
  // The view goes at once, but the window is only released: its own menu command is still on the
  // stack, so its destruction has to wait until messages are processed.
  void DeleteDataView(TdaDataViewToolWin* aWindow) {
    ++deletes;
    delete aWindow->DataView();
    aWindow->Release();
  }
};

// The windows belong to host, a member, and so are freed before the ShopReport base is torn down.
class DataViewToolWin : public testing::Test, public ShopReport {
 protected:
  std::unique_ptr<TForm> host = std::make_unique<TForm>(nullptr);
  PageStandIn page;

  // A view whose pipeline has taken its fields from the query, as after the query designer's OK.
  TdaADSQueryDataView* SyncedView(const String& aTable, std::initializer_list<const char*> aFields) {
    TdaADSQueryDataView* view = NewView(aTable, aFields);
    view->SyncWithSQL();
    return view;
  }

  // The window is owned by host, so a test frees it by doing nothing, and the delete test can
  // count host's components to see that it is gone. The bounds matter to later checks: the height
  // of 305 is read back, and the left edge of 10 makes SetLeft(40) a real move.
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
  // 1022 is 1024 - 2, that is bits 1 to 9 set and bit 0 clear, which agrees with the nine buttons
  // in the table below.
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
  // Preview at 2 ends at 25, so the bevel stands at 25 + 7 = 32; being 2 wide, it puts Tables at
  // 32 + 2 + 9 = 43. Inside a group the step is 25, a button and a gap of 2: 43, 68, 93 and so on.
  // Toolbar and menu share the index, so entries 1, 8 and 10 are separators in both.
  const Control controls[] = {{false, 2, "Preview"}, {true, 32, "-"},     {false, 43, "Tables"},
                              {false, 68, "Fields"}, {false, 93, "Calcs"}, {false, 118, "Group"},
                              {false, 143, "Search"}, {false, 168, "Sort"}, {true, 198, "-"},
                              {false, 209, "Link"},  {true, 239, "-"},     {false, 250, "SQL"}};
  const std::vector<TControl*>& built = window->ToolbarControls();
  // Fatal on purpose, since the loop below indexes the table by the toolbar's size.
  ASSERT_EQ(std::size(controls), built.size());
  TMenuItem* items = window->ToolMenu()->Items();
  // The menu ends with a separator and Delete, which have no place on the toolbar: 12 controls
  // make 14 items.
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
  // Fields on the toolbar gives 3, then Preview in the menu gives 1. Had the event come before the
  // view was updated, the list would hold the earlier selection instead.
  EXPECT_EQ((std::vector<int>{3, 1}), page.tools);
  EXPECT_EQ(1, view->SelectedTool());
}

// Each tool button shows a picture of its own: the toolbar as painted has ink in every button
// and no two buttons look alike.
TEST_F(DataViewToolWin, EveryToolButtonShowsAPictureOfItsOwn) {
  TdaCustomDataView* view = NewView("customer", {"CustNo"});
  TdaDataViewToolWin* window = NewWindow(view);
  host->Show();
  window->Show();
  const std::vector<TControl*>& built = window->ToolbarControls();
  ASSERT_FALSE(built.empty());
  // The shared parent is painted once and each button is cut out of that picture by its own
  // bounds, which are relative to the parent.
  const QImage picture = WidgetPicture(built[0]->Parent());
  const QRgb face = RgbOfColor(clBtnFace);
  std::vector<QImage> faces;
  for (TControl* control : built) {
    auto* button = dynamic_cast<TSpeedButton*>(control);
    if (!button) continue;
    const QImage shown = picture.copy(button->Left(), button->Top(), button->Width(), button->Height());
    // The area less the pixels in the face colour is the ink; a button painted wholly in clBtnFace
    // would give 0.
    EXPECT_GT(shown.width() * shown.height() - CountOfRgb(shown, face), 10) << button->Hint();
    // Comparing with the faces kept so far covers each pair once, 36 pairs for nine buttons.
    // QImage compares size and pixels, not identity.
    for (const QImage& other : faces) EXPECT_NE(shown, other) << button->Hint();
    faces.push_back(shown);
  }
  // Bevels are skipped by the cast above, so this count makes sure that no button was skipped
  // along with them.
  EXPECT_EQ(faces.size(), 9u);
}

TEST_F(DataViewToolWin, DeleteFromTheMenuAsksThenFreesViewAndWindow) {
  TdaCustomDataView* view = NewView("customer", {"CustNo"});
  TdaDataViewToolWin* window = NewWindow(view);
  // Built beforehand, because the caption can't be read once the window has been freed. The menu
  // item is looked up early too and serves both rounds.
  const String expected = "Are you sure you want to delete the dataview " + window->Caption() + " ?";
  TMenuItem* deleteItem = window->ToolMenu()->Items()->Items(window->ToolMenu()->Items()->Count() - 1);

  // The order matters: No has to leave view and window intact for the second round, and Yes ends
  // their lives, so it must come last.
  for (TModalResult answer : {mrNo, mrYes}) {
    int asked = 0;
    int menus = 0;
    // One popup raises two modal requests: the menu, answered with Delete's command as if it had
    // been picked, and then the question. The scope lasts for one round, like the counters the
    // lambda holds by reference.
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
    // The released window is destroyed while these messages run. After the Yes round both window
    // and view are dangling pointers, so the remaining checks go through page, module and host.
    TestKit::ProcessMessages();
    EXPECT_EQ(1, asked);
  }
  // One delete over two rounds shows that No never reached the page. The empty module and host
  // then show that view and window are really gone, as a freed component leaves its owner's list.
  EXPECT_EQ(1, page.deletes);
  EXPECT_EQ(0, module->DataViewCount());
  EXPECT_EQ(0, host->ComponentCount());
}

namespace {

// Records the events a link would hear.
class TEventRecorder : public TppCommunicator {
 public:
  // Fills the notification set by counting from the first id to the last, which relies on the
  // window events being consecutive numbers; the tests compare them as 74 to 77.
  TEventRecorder() : TppCommunicator(nullptr) {
    for (Integer id = daEventWindowMoved; id <= daEventWindowResized; ++id) EventNotifies().Include(id);
  }
  void EventNotify(TObject*, Integer aEventID, TraParamList*) override { events.push_back(aEventID); }
  std::vector<Integer> events;
};

// Hears the field events of a window.
struct TFieldEvents : TObject {
  std::vector<String> drags;
  int presses = 0;
  void BeginDrag(TdaDataViewToolWin*, TdaDataView*, const String& aField) { drags.push_back(aField); }
  void Pressed(TdaDataViewToolWin*) { ++presses; }
};

// The middle of the field's row in the list.
TPoint RowPoint(TdaDataViewToolWin* aWindow, const String& aField) {
  const TRect row = aWindow->GetItemForFieldName(aField)->DisplayRect(drBounds);
  return TPoint{row.Left + 20, (row.Top + row.Bottom) / 2};
}

}  // namespace

TEST_F(DataViewToolWin, TheFieldListShowsThePipelineAndItsRowsByName) {
  // A synced view is needed because the rows come from the pipeline's fields, not directly from
  // the query.
  TdaCustomDataView* view = SyncedView("customer", {"CustNo", "Company"});
  TdaDataViewToolWin* window = NewWindow(view);
  host->Show();
  window->Show();
  TestKit::ProcessMessages();
  // One pipeline: no tree.
  EXPECT_FALSE(window->Explorer()->TreePanel()->Visible());
  EXPECT_EQ(window->Height(), 305);
  ASSERT_EQ(window->FieldList()->Items()->Count(), 2);
  EXPECT_EQ(window->GetItemForFieldName("Company")->Caption(), "Company");
  // ADD_FAILURE is reached only if the lookup returns normally. An exception of another type isn't
  // caught here and fails the test as well.
  try {
    window->GetItemForFieldName("Nothing");
    ADD_FAILURE();
  } catch (const EDesignError& e) {
    EXPECT_EQ(e.Message(),
              "TdaDataViewToolWin.GetItemForFieldName: Attempt to retrieve TListItem for the Nothing field, but no "
              "item was found.");
  }
}

TEST_F(DataViewToolWin, ALinkedFieldIsDrawnBoldInItsLinkColour) {
  TdaADSQueryDataView* customers = SyncedView("customer", {"CustNo", "Company"});
  TdaADSQueryDataView* orders = SyncedView("orders", {"OrderNo", "CustNo"});
  orders->SetLinkColor(clMaroon);
  // The link is made by alias: field 0 of customers and field 1 of orders are the two CustNo
  // columns, in the order in which the views were given their fields.
  orders->AddLink(customers, customers->SQL()->SelectFields(0)->Alias(), orders->SQL()->SelectFields(1)->Alias());
  // Checked on the view first, so that a missing colour in the picture below points to the drawing
  // and not to the link.
  ASSERT_EQ(orders->GetFieldLinkColor("CustNo"), clMaroon);
  TdaDataViewToolWin* window = NewWindow(orders);
  host->SetBounds(0, 0, 400, 400);
  host->Show();
  window->Show();
  window->RefreshWindow();
  const QImage picture = WidgetPicture(window->FieldList());
  auto rowArea = [&](const char* aField) {
    const TRect row = window->GetItemForFieldName(aField)->DisplayRect(drBounds);
    return QRect(row.Left, row.Top, row.Width(), row.Height());
  };
  // A single pixel of exactly maroon is enough for the linked row. The unlinked row must have
  // none, so the colour may not carry over from one row to another.
  EXPECT_GT(CountOfRgb(picture, RgbOfColor(clMaroon), rowArea("CustNo")), 0);
  EXPECT_EQ(CountOfRgb(picture, RgbOfColor(clMaroon), rowArea("OrderNo")), 0);
}

TEST_F(DataViewToolWin, ADragStartsFromALinkableFieldAfterFourPixels) {
  TdaADSQueryDataView* customers = SyncedView("customer", {"CustNo", "Company"});
  TdaADSQueryDataView* orders = SyncedView("orders", {"OrderNo", "CustNo"});
  orders->AddLink(customers, customers->SQL()->SelectFields(0)->Alias(), orders->SQL()->SelectFields(1)->Alias());
  // A field of a joined table is a detail field.
  customers->GetDataPipeline(0)->GetFieldForName("CustNo")->SetIsDetail(true);
  host->SetBounds(0, 0, 700, 400);
  host->Show();
  TFieldEvents heard;
  TdaDataViewToolWin* master = NewWindow(customers);
  TdaDataViewToolWin* detail = NewWindow(orders);
  // Both windows start at 10 and are 300 wide; 330 puts the second one clear of the first, which
  // ends at 310.
  detail->SetLeft(330);
  for (TdaDataViewToolWin* w : {master, detail}) {
    w->OnBeginLinkDrag = TdaFieldMouseEvent(&heard, &TFieldEvents::BeginDrag);
    w->OnFieldMouseDown = TdaDataViewWindowEvent(&heard, &TFieldEvents::Pressed);
    w->Show();
  }
  TestKit::ProcessMessages();

  // A press on a detail field records nothing.
  const TPoint detailField = RowPoint(master, "CustNo");
  // The list handlers are called directly, so the coordinates, and with them the distances tested
  // below, are exact.
  master->ListMouseDown(master->FieldList(), mbLeft, {}, detailField.X, detailField.Y);
  EXPECT_EQ(master->PressedField(), nullptr);
  EXPECT_EQ(heard.presses, 0);
  master->ListMouseUp(master->FieldList(), mbLeft, {}, detailField.X, detailField.Y);

  struct Move {
    Integer dx, dy;
    bool drags;
  };
  // The threshold is taken per axis: (-3, -3) starts no drag although its diagonal is about 4.2
  // pixels, while 4 on one axis alone does, in either direction.
  for (const Move& m : {Move{3, 0, false}, Move{0, 3, false}, Move{-3, -3, false}, Move{4, 0, true}, Move{0, 4, true},
                        Move{-4, 0, true}, Move{0, -4, true}}) {
    heard.drags.clear();
    const TPoint at = RowPoint(master, "Company");
    master->ListMouseDown(master->FieldList(), mbLeft, {}, at.X, at.Y);
    ASSERT_NE(master->PressedField(), nullptr);
    master->ListMouseMove(master->FieldList(), {}, at.X + m.dx, at.Y + m.dy);
    // Comparing the whole list also proves that one move past the threshold raises exactly one
    // event.
    EXPECT_EQ(heard.drags, m.drags ? std::vector<String>{"Company"} : std::vector<String>{}) << m.dx << "," << m.dy;
    EXPECT_EQ(master->Dragging(), m.drags);
    master->ListMouseUp(master->FieldList(), mbLeft, {}, at.X + m.dx, at.Y + m.dy);
    EXPECT_FALSE(master->Dragging());
    // Release puts the press point back to (-1, -1), so that a later move isn't measured from an
    // old press.
    EXPECT_EQ(master->PressPoint(), (TPoint{-1, -1}));
  }
}

TEST_F(DataViewToolWin, AViewOfSQLTextHasNoLinkColoursAndNoMouseProtocol) {
  TdaADSQueryDataView* view = NewView("customer", {"CustNo", "Company"});
  // Switched before the window is given the view, so the window meets a view that can't be linked
  // and leaves the list's three mouse handlers empty.
  view->SQL()->SetEditSQLAsText(true);
  ASSERT_FALSE(view->IsLinkable());
  TdaDataViewToolWin* window = NewWindow(view);
  EXPECT_FALSE(window->FieldList()->OnMouseDown);
  EXPECT_FALSE(window->FieldList()->OnMouseMove);
  EXPECT_FALSE(window->FieldList()->OnMouseUp);
}

TEST_F(DataViewToolWin, MovesSizesScrollsAndSortsReachTheLinks) {
  TdaCustomDataView* view = NewView("customer", {"CustNo", "Company"});
  TdaDataViewToolWin* window = NewWindow(view);
  host->Show();
  window->Show();
  TestKit::ProcessMessages();
  TEventRecorder link;
  // Registered after the windows are shown and the messages drained, which keeps the events of the
  // setup out of the record.
  window->AddLinkNotify(&link);

  window->SetLeft(40);
  // A pure move must send one event and nothing else, hence the exact comparison. The later steps
  // may send several, so there the expected id is only looked for.
  EXPECT_EQ(link.events, (std::vector<Integer>{74}));
  link.events.clear();
  window->SetHeight(200);
  TestKit::ProcessMessages();
  EXPECT_NE(std::find(link.events.begin(), link.events.end(), 74), link.events.end());
  EXPECT_NE(std::find(link.events.begin(), link.events.end(), 77), link.events.end());
  link.events.clear();
  window->FieldList()->SetSortColumn(-1);
  EXPECT_NE(std::find(link.events.begin(), link.events.end(), 76), link.events.end());
  link.events.clear();
  // -120 is one notch of the wheel, turned down.
  TestKit::MouseWheel(window->FieldList(), -120);
  TestKit::ProcessMessages();
  EXPECT_NE(std::find(link.events.begin(), link.events.end(), 75), link.events.end());

  // Below 53 pixels the window keeps its height.
  window->SetHeight(52);
  EXPECT_EQ(window->Height(), 200);
  window->SetHeight(53);
  EXPECT_EQ(window->Height(), 53);
  // The recorder is a local and dies before the window, which belongs to host, so it has to be
  // taken off the window's list first.
  window->RemoveLinkNotify(&link);
}

TEST_F(DataViewToolWin, CtrlPressOnAFieldShowsTheMagicSQL) {
  TdaCustomDataView* view = SyncedView("customer", {"CustNo", "Company"});
  TdaDataViewToolWin* window = NewWindow(view);
  host->Show();
  window->Show();
  TestKit::ProcessMessages();
  TStringList sql;
  view->GetSQLText(sql);
  int shown = 0;
  // Runs while the form is modal. Requests that are not for a form are passed over, and the mrOk
  // at the end is what closes this one.
  TModalResponderScope responder([&](TModalRequest& r) {
    auto* form = dynamic_cast<TForm*>(r.Subject);
    if (!form) return;
    ++shown;
    EXPECT_EQ(form->Caption(), "Magic SQL - " + view->GetLinkedCaption());
    EXPECT_EQ(form->Font()->Name(), "Courier New");
    auto* memo = dynamic_cast<TMemo*>(form->Controls(0));
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->Lines()->Text(), sql.Text());
    r.Result = mrOk;
  });
  const TPoint at = RowPoint(window, "Company");
  // Sent to the list as real mouse input with Ctrl held, unlike the direct handler calls of the
  // drag test, so the wiring of the list's events is covered too.
  TestKit::MouseDown(window->FieldList(), at.X, at.Y, mbLeft, {ssCtrl});
  TestKit::MouseUp(window->FieldList(), at.X, at.Y, mbLeft, {ssCtrl});
  EXPECT_EQ(shown, 1);
}
