// The query designer on a real X display, driven by the real pointer: a click on a chosen table
// shows the join button beside it, and the button opens the join dialog; rows dragged from the
// upper list of the Fields tab onto the lower one are chosen; criteria built on the Search tab
// with the pointer, the keyboard and the list's menu filter what the view prints; the next
// opening puts the window where the last one was closed. The designer runs as the data workspace runs it, from a button
// of a form.
#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/Application.h"
#include "platform/gui/Button.h"
#include "platform/gui/Edit.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/Form.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/Panel.h"
#include "platform/gui/Screen.h"
#include "platform/gui/realinput/RealInput.h"
#include "platform/gui/tests/RealDisplaySupport.h"
#include "report/dataaccess/SQL.h"
#include "report/dataaccess/design/DataWizardManager.h"
#include "report/dataaccess/design/JoinTableDialog.h"
#include "report/dataaccess/design/QueryDesigner.h"
#include "report/dataaccess/design/QueryDesignerForm.h"
#include "report/dataaccess/design/QueryFieldPage.h"
#include "report/dataaccess/design/QuerySearchPage.h"
#include "report/dataaccess/design/QueryTablePage.h"
#include "report/dataaccess/tests/ShopReport.h"
#include "report/designer/toolwindows/ReportListView.h"
#include "report/foundation/IniStorage.h"
#include "report/foundation/tests/PrivateSettingsStorage.h"

namespace {

using namespace RealInput;

// The middle of a row, on the screen: its rectangle is in the list's client coordinates.
QPoint RowPoint(TppListView* aList, TListItem* aRow) {
  const TRect r = aRow->DisplayRect(drBounds);
  // 30 in from the left edge stays near the start of the row, however wide the row is.
  return ScreenPointOf(aList, r.Left + 30, (r.Top + r.Bottom) / 2);
}

// Keeps the order of the rows, so comparing the result checks the order as well as the names.
std::vector<std::string> Captions(TppListView* aList) {
  std::vector<std::string> captions;
  for (int i = 0; i < aList->Items()->Count(); ++i) captions.push_back(aList->Items()->Item(i)->Caption());
  return captions;
}

// Gives the first row with the caption, or null. RowPoint dereferences its row, so pass it only
// captions that are in the list at that step.
TListItem* Row(TppListView* aList, const String& aCaption) {
  for (int i = 0; i < aList->Items()->Count(); ++i)
    if (aList->Items()->Item(i)->Caption() == aCaption) return aList->Items()->Item(i);
  return nullptr;
}

// The centre of the shown popup menu's item with the text; off the screen while none shows.
QPoint MenuEntry(const char* aText) {
  // The cast gives null both when no popup is open and when the popup is not a menu, such as a
  // combo box's list.
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  if (!menu || !menu->isVisible()) return QPoint(-1, -1);
  // The text must match exactly. Item rectangles are in the menu's own coordinates, so they are
  // mapped to the screen for the pointer.
  for (QAction* action : menu->actions())
    if (action->text() == aText) return menu->mapToGlobal(menu->actionGeometry(action).center());
  // A menu without the item gives the same point as no menu, so a step can wait for x() >= 0 and
  // covers both cases.
  return QPoint(-1, -1);
}

// The host form's button runs the designer on the view.
struct TOpener : TObject {
  // Borrowed from the fixture, which sets both pointers in SetUp before any step can click the
  // button.
  TdaDataWizardManager* manager = nullptr;
  TdaCustomDataView* view = nullptr;
  // The designer comes up modal from inside this click, so the tests queue their steps in a
  // TSequence that goes on while it is open.
  void Open(TObject*) { manager->EditDataView(view); }
};

// Holds a one-field customer view, the manager that edits it and a host form whose button starts
// the designer. Each test queues its steps, runs them and then looks at the view or at what the
// steps recorded.
class QueryDesignerRealTest : public RealInputTest, public ShopReport {
 protected:
  void SetUp() override {
    RealInputTest::SetUp();
    // A skip in the base SetUp returns only from that function, so it has to be checked here
    // before going on.
    if (IsSkipped()) return;
    // Starts with CustNo as its one chosen field. The counts in the field test rest on this: two
    // rows dropped make three.
    view = NewView("customer", {"CustNo"});
    settings.SetSessionType("ADSSession");
    settings.SetDatabaseName("Shop");
    settings.SetDatabaseType(dtADS);
    settings.SetSQLType(sqSQL2);
    // The module and the settings have to be in place before the button is clicked, as Open goes
    // straight to EditDataView.
    manager->SetDataModule(module);
    manager->SetDataSettings(&settings);
    host->SetBounds(20, 20, 200, 100);
    host->SetCaption("Data");
    opener.manager = manager.get();
    opener.view = view;
    button->OnClick = TNotifyEvent(&opener, &TOpener::Open);
  }
  // Looks the form up afresh on each call, because every opening may have another one. Null means
  // that the manager holds no query designer, which the steps take as the sign that it has closed.
  TdaQueryDesignerForm* Designer() const {
    for (TdaCustomDataWizard* wizard : manager->Wizards())
      if (auto* designer = dynamic_cast<TdaQueryDesigner*>(wizard)) return designer->Form();
    return nullptr;
  }
  // Reads the tab's rectangle when the step runs, so the designer must already be up.
  QPoint TabPoint(TdaEditPage* aPage) const {
    TPageControl* tabs = Designer()->pgcDesigner;
    const TRect tab = tabs->TabRect(aPage->TabSheet()->PageIndex());
    return ScreenPointOf(tabs, (tab.Left + tab.Right) / 2, (tab.Top + tab.Bottom) / 2);
  }
  // A form that exists is not enough: it must also be modal and its pages on the screen before the
  // pointer can reach them. The null test comes first, as Designer() is null before the opening
  // and after the closing.
  bool DesignerUp() const {
    TdaQueryDesignerForm* d = Designer();
    return d && d->FormState().Contains(fsModal) && OnScreen(d->pgcDesigner);
  }

  // Declared first, so it is in place before the manager and the forms are built and goes only
  // after them.
  TPrivateSettingsStorage storage{"query-designer-xtest"};
  TdaADSQueryDataView* view = nullptr;
  TppDataSettings settings{nullptr};
  // Declared after the settings whose address SetUp gives it, so it is destroyed before them.
  std::unique_ptr<TdaDataWizardManager> manager = std::make_unique<TdaDataWizardManager>(nullptr);
  std::unique_ptr<TForm> host{NewForm<TForm>(nullptr)};
  // Needs the host form, so it must stay declared below it.
  TButton* button = Place<TButton>(host.get(), Rect(20, 20, 140, 50));
  TOpener opener;
};

}  // namespace

TEST_F(QueryDesignerRealTest, TheJoinButtonBesideAChosenTableOpensTheJoinDialog) {
  // orders joined to customer on their common field, without asking.
  daSetJoinDialogFunction(nullptr);
  TdaSQL* sql = view->SQL();
  // AddTable takes a place in the list of available tables, so the table is first looked up by
  // name. The loop ends right after the call, and the index is not used again on a list that may
  // have changed.
  for (int i = 0; i < sql->AvailableTableCount(); ++i)
    if (sql->AvailableTables(i)->TableName() == "orders") {
      sql->AddTable(i);
      break;
    }
  // Set again before the first ASSERT, because a failing one leaves the test and later tests would
  // then find no join dialog.
  daSetJoinDialogFunction(&daShowJoinTableDialog);
  // Customer and orders. The steps below click row 1, the second one, to reach the joined table.
  ASSERT_EQ(sql->SelectedTableCount(), 2);
  ASSERT_TRUE(ShowActive(host.get()));
  // Both pointers are filled in by steps and read by later ones through reference captures, so
  // they must outlive Run and no step may use them before the one that sets them.
  TdaTablePage* tables = nullptr;
  TdaJoinTableDialog* join = nullptr;
  TSequence steps;
  // These calls only queue the steps. The lambdas work out their points when their turn comes, as
  // most of the controls do not exist yet.
  steps.Click([&] { return ScreenPointOf(button); })
      .WaitFor([&] { return DesignerUp(); }, "the designer up")
      .Do([&] { tables = Designer()->FindPage<TdaTablePage>(); })
      .WaitFor([&] { return OnScreen(tables->SelectedList()); }, "the chosen tables")
      .Click([&] { return RowPoint(tables->SelectedList(), tables->SelectedList()->Items()->Item(1)); })
      .WaitFor([&] { return tables->JoinButton() && OnScreen(tables->JoinPanel()); }, "the join button")
      .Click([&] { return ScreenPointOf(tables->JoinButton()); })
      .WaitFor(
          [&] {
            // The cast is null while another form is active, so the wait tries again. Once it
            // succeeds, join keeps the dialog for the steps that follow.
            join = dynamic_cast<TdaJoinTableDialog*>(Screen->ActiveForm());
            return join && join->FormState().Contains(fsModal) && OnScreen(join->btnCancel);
          },
          "the join dialog")
      .Do([&] { EXPECT_EQ(join->EditedTable()->TableName(), "orders"); })
      .Click([&] { return ScreenPointOf(join->btnCancel); })
      .WaitFor([&] { return Screen->ActiveForm() == Designer(); }, "back in the designer")
      .Click([&] { return ScreenPointOf(Designer()->btnCancel); })
      .WaitFor([&] { return Designer() == nullptr; }, "the designer closed");
  ASSERT_TRUE(steps.Run());
}

// The drag starts on a row that is already selected, so both picked rows go along. A first move of
// 12 pixels makes the press a drag before the pointer crosses to the lower list.
TEST_F(QueryDesignerRealTest, TwoRowsDraggedFromTheUpperListOntoTheLowerAreChosenInOrder) {
  ASSERT_TRUE(ShowActive(host.get()));
  TdaFieldPage* fields = nullptr;
  std::vector<std::string> chosen;
  std::vector<std::string> left;
  QPoint from;
  // Started again after each of the two clicks. The waits need more than twice the double-click
  // time, so that two presses close together are not joined into one double click.
  QElapsedTimer sinceClick;
  TSequence steps;
  steps.Click([&] { return ScreenPointOf(button); })
      .WaitFor([&] { return DesignerUp(); }, "the designer up")
      .Do([&] { fields = Designer()->FindPage<TdaFieldPage>(); })
      .Click([&] {
        // The page is found first and its tab then located by the page's index, so the step does
        // not depend on the order of the tabs.
        TPageControl* tabs = Designer()->pgcDesigner;
        const TRect tab = tabs->TabRect(fields->TabSheet()->PageIndex());
        return ScreenPointOf(tabs, (tab.Left + tab.Right) / 2, (tab.Top + tab.Bottom) / 2);
      })
      .WaitFor([&] { return OnScreen(fields->AvailableList()) && OnScreen(fields->SelectedList()); }, "the Fields tab")
      // Company, then Active with Ctrl held, apart enough not to be a double click.
      .Click([&] { return RowPoint(fields->AvailableList(), Row(fields->AvailableList(), "Company")); })
      .Do([&] { sinceClick.start(); })
      .KeyDown(VK_CONTROL)
      .WaitFor([&] { return GetKeyState(VK_CONTROL) < 0 && sinceClick.elapsed() > 2 * QApplication::doubleClickInterval(); },
               "Ctrl held, the double-click time past")
      .Click([&] { return RowPoint(fields->AvailableList(), Row(fields->AvailableList(), "Active")); })
      .KeyUp(VK_CONTROL)
      .Do([&] { sinceClick.start(); })
      .WaitFor([&] { return fields->AvailableList()->SelCount() == 2; }, "two rows picked")
      // The press that starts the drag is not the second half of a double click.
      .WaitFor([&] { return sinceClick.elapsed() > 2 * QApplication::doubleClickInterval(); }, "the double-click time past")
      .Do([&] { from = RowPoint(fields->AvailableList(), Row(fields->AvailableList(), "Active")); })
      .MoveTo([&] { return from; })
      .Press()
      .MoveTo([&] { return from + QPoint(0, 12); })
      .MoveTo([&] { return ScreenPointOf(fields->SelectedList()); })
      .Release()
      .WaitFor([&] { return fields->SelectedList()->Items()->Count() == 3; }, "the rows dropped")
      .Do([&] {
        // Copied while the designer is open, because the lists cannot be reached through it after
        // Cancel.
        chosen = Captions(fields->SelectedList());
        left = Captions(fields->AvailableList());
      })
      .Click([&] { return ScreenPointOf(Designer()->btnCancel); })
      .WaitFor([&] { return Designer() == nullptr; }, "the designer closed");
  // The checks below come after Run, since the vectors stay empty until the steps have filled
  // them.
  ASSERT_TRUE(steps.Run());
  // The dropped rows go after CustNo, which the view had already chosen, and keep the order they
  // had in the upper list.
  EXPECT_EQ(chosen, (std::vector<std::string>{"CustNo", "Company", "Active"}));
  EXPECT_EQ(left, (std::vector<std::string>{"Order Date"}));
  EXPECT_EQ(view->SQL()->SelectFieldCount(), 1) << "Cancel keeps the query as it was";
}

TEST_F(QueryDesignerRealTest, TheNextOpeningPutsTheDesignerWhereItWasClosed) {
  ASSERT_TRUE(ShowActive(host.get()));
  QRect closedAt;
  // The title bar point is taken once, before the press. Both moves are measured from it, so they
  // do not add up: 20 and then 70 move the window 70 to the right, not 90.
  QPoint grip;
  Integer left = 0, top = 0, width = 0, height = 0;
  // Asks the display server where the window is, apart from what the form believes about itself.
  auto server = [&] { return RealDisplay::ServerGeometryOf(Designer()->Widget()); };
  TSequence steps;
  steps.Click([&] { return ScreenPointOf(button); }).WaitFor([&] { return DesignerUp(); }, "the designer up");
  // Both branches end by waiting for the move to show, so the bounds recorded next are the final
  // ones.
  if (RealDisplay::WithWindowManager()) {
    // The user drags the title bar the window manager drew.
    steps.WaitFor([&] { return RealDisplay::Framed(Designer()->Widget()); }, "the designer framed")
        .Do([&] {
          grip = RealDisplay::TitleBarOf(Designer()->Widget());
          // Kept as the starting point for the wait after the release: a form at 200 has to arrive
          // at 270.
          left = Designer()->Left();
        })
        .MoveTo([&] { return grip; })
        .Press()
        .MoveTo([&] { return grip + QPoint(20, 10); })
        .MoveTo([&] { return grip + QPoint(70, 45); })
        .Release()
        .WaitFor([&] { return Designer()->Left() == left + 70; }, "the designer moved");
  } else {
    // Without a window manager only the program moves a window: the bounds a user might give it.
    steps.Do([&] { Designer()->SetBounds(150, 110, 560, 430); })
        .WaitFor([&] { return server() == QRect(150, 110, 560, 430); }, "the designer moved");
  }
  steps
      .Do([&] {
        // Two records of the same place: the server's rectangle is compared with the next opening,
        // the form's own bounds with the stored numbers. Both must be taken before Cancel, after
        // which Designer() is null.
        closedAt = server();
        left = Designer()->Left();
        top = Designer()->Top();
        width = Designer()->Width();
        height = Designer()->Height();
      })
      .Click([&] { return ScreenPointOf(Designer()->btnCancel); })
      .WaitFor([&] { return Designer() == nullptr; }, "the designer closed")
      .Do([&] {
        // Reads through a storage object of its own, after the designer has closed, so the values
        // must have been written out by then.
        std::unique_ptr<TppIniStorage> stored = TppIniStoragePlugIn::CreateInstance();
        // A missing key reads as -1, which no real width or height can equal, so a value that was
        // not stored fails the check.
        EXPECT_EQ(stored->ReadInteger("QueryDesigner", "FormLeft", -1), left);
        EXPECT_EQ(stored->ReadInteger("QueryDesigner", "FormTop", -1), top);
        EXPECT_EQ(stored->ReadInteger("QueryDesigner", "FormWidth", -1), width);
        EXPECT_EQ(stored->ReadInteger("QueryDesigner", "FormHeight", -1), height);
      })
      .Click([&] { return ScreenPointOf(button); })
      .WaitFor([&] { return DesignerUp() && server() == closedAt; }, "the designer where it was closed")
      .Click([&] { return ScreenPointOf(Designer()->btnCancel); })
      .WaitFor([&] { return Designer() == nullptr; }, "the designer closed again");
  ASSERT_TRUE(steps.Run());
}

TEST_F(QueryDesignerRealTest, CriteriaBuiltOnTheSearchTabWithThePointerAndKeysFilterWhatTheViewPrints) {
  ASSERT_TRUE(ShowActive(host.get()));
  TdaSearchPage* search = nullptr;
  QPoint from;
  // Reads the query being edited in the designer, not the view's own, which is looked at only
  // after OK.
  auto criterion = [&](int aRow) { return Designer()->WorkingSQL()->Criteria(aRow); };
  // Looks through search at the moment of the call. While the steps are being queued it is still
  // null.
  auto lower = [&] { return search->SelectedList(); };
  auto rowPoint = [&](int aRow) { return RowPoint(lower(), lower()->Items()->Item(aRow)); };
  TSequence steps;
  steps.Click([&] { return ScreenPointOf(button); })
      .WaitFor([&] { return DesignerUp(); }, "the designer up")
      .Do([&] { search = Designer()->FindPage<TdaSearchPage>(); })
      .Click([&] { return TabPoint(search); })
      .WaitFor([&] { return OnScreen(search->AvailableList()) && OnScreen(lower()); }, "the Search tab");
  // Company, then CustNo, dragged from the fields onto the criteria.
  struct Dragged {
    const char* field;
    // Rows in the lower list once this field has been dropped. The wait for it keeps the next drag
    // from starting too early.
    int count;
  };
  for (const Dragged d : {Dragged{"Company", 1}, Dragged{"CustNo", 2}}) {
    // Copied into locals and captured by value, because the steps run after the loop, when its
    // variables are gone. A plain reference capture would dangle.
    const char* field = d.field;
    const int count = d.count;
    // All rounds share one starting point. That works because each round's own step sets it just
    // before the moves that read it.
    steps.Do([&, field] { from = RowPoint(search->AvailableList(), Row(search->AvailableList(), field)); })
        .MoveTo([&] { return from; })
        .Press()
        .MoveTo([&] { return from + QPoint(0, 12); })
        .MoveTo([&] { return ScreenPointOf(lower()); })
        .Release()
        .WaitFor([&, count] { return lower()->Items()->Count() == count; }, std::string("a criterion on ") + field);
  }
  // The second criterion's value typed; then the first picked, Insert OR from the list's menu
  // goes below it.
  steps.Click([&] { return rowPoint(1); })
      .WaitFor([&] { return search->ValueEdit()->Visible() && OnScreen(search->ValueEdit()); }, "the editors shown")
      .Click([&] { return ScreenPointOf(search->ValueEdit()); })
      .TypeText("1")
      .WaitFor([&] { return criterion(1)->GetValue() == "1"; }, "CustNo's value typed")
      .Click([&] { return rowPoint(0); })
      .WaitFor([&] { return lower()->Items()->Item(0)->Selected(); }, "the first criterion picked for the OR")
      .Click([&] { return rowPoint(0); }, mbRight)
      .WaitFor([] { return MenuEntry("Insert OR").x() >= 0; }, "the criteria menu")
      .Click([] { return MenuEntry("Insert OR"); })
      .WaitFor([&] { return lower()->Items()->Count() == 3 && lower()->Items()->Item(1)->Caption() == "OR"; },
               "OR between the criteria")
      // The first criterion's value typed with an apostrophe.
      .Click([&] { return rowPoint(0); })
      .WaitFor([&] { return lower()->Items()->Item(0)->Selected() && OnScreen(search->ValueEdit()); },
               "the first criterion picked")
      .Click([&] { return ScreenPointOf(search->ValueEdit()); })
      .TypeText("O'Brien")
      .WaitFor([&] { return lower()->Items()->Item(0)->SubItems()->Strings(1) == "O'Brien"; }, "Company's value typed")
      .Click([&] { return ScreenPointOf(Designer()->btnOK); })
      .WaitFor([&] { return Designer() == nullptr; }, "the designer closed by OK");
  // Nothing has been clicked or typed until here. A step that fails ends the test before the view
  // is looked at.
  ASSERT_TRUE(steps.Run());
  // The OR counts as a criterion of its own: Company, OR, CustNo.
  ASSERT_EQ(view->SQL()->CriteriaCount(), 3);
  // Two customers come out because meeting either side of the OR is enough. The apostrophe in
  // O'Brien must also reach the query without ending the text early.
  EXPECT_EQ(PrintFields(view, {"CustNo"}), (std::vector<String>{"1", "2"}));
}
