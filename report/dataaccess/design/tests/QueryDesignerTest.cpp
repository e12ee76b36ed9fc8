// The query designer run as the data workspace runs it, by the wizard manager's EditDataView on
// a query view over the shop folder, its dialog driven offscreen: the close rules, the tool that
// picks the first tab, the two-list pages' moves, and what the view prints after OK.
#include "report/dataaccess/design/QueryDesigner.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include <QtWidgets/QComboBox>

#include "platform/data/DataSource.h"
#include "platform/data/tests/MemDataSet.h"
#include "platform/gui/Application.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Label.h"
#include "platform/gui/Button.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/ScrollBox.h"
#include "platform/gui/Panel.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/TextCodec.h"
#include "platform/gui/tests/WidgetPictures.h"
#include "report/dataaccess/DataDictionary.h"
#include "report/dataaccess/Field.h"
#include "report/dataaccess/QueryDataView.h"
#include "report/dataaccess/design/DataWizardManager.h"
#include "report/dataaccess/design/JoinTableDialog.h"
#include "report/dataaccess/design/QueryDesignerForm.h"
#include "report/dataaccess/design/QueryCalcPage.h"
#include "report/dataaccess/design/QueryFieldPage.h"
#include "report/dataaccess/design/QueryGroupPage.h"
#include "report/dataaccess/design/QuerySearchPage.h"
#include "report/dataaccess/design/QuerySortPage.h"
#include "report/dataaccess/design/QuerySQLPage.h"
#include "report/dataaccess/design/QueryTablePage.h"
#include "report/dataaccess/tests/ShopReport.h"
#include "report/engine/AutoSearchField.h"
#include "report/engine/DBPipeline.h"
#include "report/designer/toolwindows/ReportListView.h"
#include "report/foundation/IniStorage.h"
#include "report/foundation/tests/PrivateSettingsStorage.h"
#include "report/foundation/ReportFont.h"

namespace {

// First-column texts in row order, so a test checks content and order in one comparison. An empty
// list gives an empty Lines.
Lines Captions(TppListView* aList) {
  Lines rows;
  for (int i = 0; i < aList->Items()->Count(); ++i) rows.push_back(aList->Items()->Item(i)->Caption());
  return rows;
}

// Reads the query, not the list on the page, so a test can check that the two agree. Works on the
// dialog's working query as well as on the view's own.
Lines SelectFieldAliases(TdaSQL* aSQL) {
  Lines aliases;
  for (int i = 0; i < aSQL->SelectFieldCount(); ++i) aliases.push_back(aSQL->SelectFields(i)->Alias());
  return aliases;
}

// The first row whose caption matches exactly, case and spaces included. Captions can repeat in a
// list, as when orders is added twice, and then the later rows have to be reached by index.
TListItem* Row(TppListView* aList, const String& aCaption) {
  for (int i = 0; i < aList->Items()->Count(); ++i)
    if (aList->Items()->Item(i)->Caption() == aCaption) return aList->Items()->Item(i);
  // A function that returns a value cannot use the fatal googletest macros, so a missing caption
  // is recorded as a failure, the test runs on and the caller gets null.
  ADD_FAILURE() << aCaption;
  return nullptr;
}

// Makes the page's tab the active one, as a click on the tab does.
template <class T>
T* ShowTab(TdaQueryDesignerForm& aForm) {
  // Pages are found by their C++ type, so T has to be one of the designer's page classes. After
  // Edit SQL or on a query edited as text only the SQL page is there, and asking for another one
  // ends in the null return below.
  T* page = aForm.FindPage<T>();
  EXPECT_NE(page, nullptr);
  if (!page) return nullptr;
  aForm.pgcDesigner->SetActivePage(page->TabSheet());
  // The change handler is called explicitly, so the switch does not depend on the assignment above
  // raising it. Callers read CurrentPage, Built and the lists right after this returns.
  aForm.pgcDesignerChange(aForm.pgcDesigner);
  return page;
}

// Hears the select-field, criteria and sort events a view sends its subscribers.
class ViewEvents : public TppCommunicator {
 public:
  // The constructor first names the three events it wants and then subscribes, so the set is
  // complete before the view can send anything. It has no owner and lives on the test's stack.
  explicit ViewEvents(TdaQueryDataView* aView) : TppCommunicator(nullptr), view_(aView) {
    for (Integer id : {daSelectFieldsChangedEvent, daCriteriaChangedEvent, daOrderByFieldsChangedEvent})
      EventNotifies().Include(id);
    view_->AddEventNotify(this);
  }
  // Takes the listener off the view's list before it dies. view_ is a plain pointer, so the view
  // has to outlive this object; the fixture's view, owned outside the test body, does.
  ~ViewEvents() override { view_->RemoveEventNotify(this); }
  void EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) override {
    // The base class gets the event first, then the id is kept. Ids are recorded as they come,
    // without filtering or merging, so a doubled event would show as two entries.
    TppCommunicator::EventNotify(aSender, aEventID, aParams);
    heard.push_back(aEventID);
  }
  // Event ids in order of arrival. Nothing clears it, so one listener held over several openings
  // of the designer proves that none of them sent anything.
  std::vector<Integer> heard;

 private:
  TdaQueryDataView* view_;
};

// Each test puts a query view in `view`, chooses the opening tab with SetSelectedTool and calls
// Edit, which runs the real dialog through the wizard manager. The callback works the pages while
// the dialog is up; afterwards the test checks Edit's result, the message boxes seen, the view's
// query and often its printed rows.
class QueryDesigner : public testing::Test, public ShopReport {
 protected:
  void SetUp() override {
    // The default view has one of customer's four fields, which leaves Company, Active and Order
    // Date for the tests to add. Tests that need another table put a new view in `view`; the
    // customer view then stays in the module beside it.
    view = NewView("customer", {"CustNo"});
    settings.SetSessionType("ADSSession");
    settings.SetDatabaseName("Shop");
    settings.SetDatabaseType(dtADS);
    settings.SetSQLType(sqSQL2);
    // The manager needs both the module and the settings before EditDataView. A test that changes
    // `settings` later hands them over again with SetDataSettings before the next opening.
    manager->SetDataModule(module);
    manager->SetDataSettings(&settings);
  }

  // Opens the designer on the view through the manager; `act` runs in the shown dialog and
  // leaves it closed. Message boxes take the answers queued, in order (none: the default).
  bool Edit(const std::function<void(TdaQueryDesignerForm&)>& act) {
    // Only the dialog counter starts afresh for each opening. `messages` and leftover `answers`
    // carry over from one Edit to the next, so a test that opens the designer several times clears
    // or sets them itself.
    shown = 0;
    bool result = false;
    // Stands in for the user for as long as this function runs. Message boxes are recorded and
    // answered from the queue, the query designer is handed to `act`, and other requests, such as
    // a join dialog, are left untouched for a responder the test sets up itself.
    TModalResponderScope responder([&](TModalRequest& r) {
      if (r.Kind == mkMessage) {
        messages.push_back(r.Text);
        // With the queue empty r.Result stays as it came, so the box closes with its default
        // answer. One answer is used up per box, in the order the boxes appear.
        if (!answers.empty()) {
          r.Result = answers.front();
          answers.pop_front();
        }
        return;
      }
      auto* form = r.Kind == mkForm ? dynamic_cast<TdaQueryDesignerForm*>(r.Subject) : nullptr;
      if (!form) return;
      // Counted before `act` runs, so a fatal assertion that ends the callback early still leaves
      // the dialog counted as shown.
      ++shown;
      act(*form);
    });
    // Returns once the dialog has closed. True means the view took the query; Cancel, Esc and a No
    // to the save question all give false.
    result = manager->EditDataView(view);
    // Pending events are handled while the responder is still in scope, so a box that came up late
    // would be recorded too.
    TestKit::ProcessMessages();
    return result;
  }

  // Lays the view out as one detail band printing the fields given.
  Lines Print(std::initializer_list<const char*> aFields) { return PrintFields(view, aFields); }

  // Declared before the manager, so it is set up before the manager exists and goes after it. The
  // bounds test reads what the designer stored through this storage.
  TPrivateSettingsStorage storage{"query-designer-test"};
  TdaADSQueryDataView* view = nullptr;
  TppDataSettings settings{nullptr};
  // Declared after `settings`, whose address it is given, so it is destroyed first.
  std::unique_ptr<TdaDataWizardManager> manager = std::make_unique<TdaDataWizardManager>(nullptr);
  // The text of every message box, oldest first, over all openings in the test. An empty list is
  // how a test proves that nothing was asked.
  Lines messages;
  // Answers for the coming message boxes, taken from the front. For {mrCancel, mrNo} the first box
  // gets Cancel and the second No.
  std::deque<Integer> answers;
  int shown = 0;
};

}  // namespace

TEST_F(QueryDesigner, TheViewNamesItAndTheCloseBoxOnAnUntouchedQueryAsksNothing) {
  EXPECT_EQ(view->GetDesignerClass(), TdaQueryDesigner::StaticClass());
  EXPECT_EQ(TdaQueryDesigner::GetDescription(nullptr), "Query Designer");
  EXPECT_FALSE(Edit([&](TdaQueryDesignerForm& d) {
    EXPECT_EQ(d.Caption(), "Query Designer");
    EXPECT_EQ(d.btnOK->Caption(), "OK");
    EXPECT_EQ(d.btnCancel->Caption(), "Cancel");
    Lines tabs;
    for (Integer i = 0; i < d.pgcDesigner->PageCount(); ++i) tabs.push_back(d.pgcDesigner->Pages(i)->Caption());
    EXPECT_EQ(tabs, (Lines{"Tables", "Fields", "Calcs", "Group", "Search", "Sort", "SQL"}));
    // Tool 0: the Tables tab, built and loaded; the Fields tab is not built yet.
    auto* tables = d.FindPage<TdaTablePage>();
    EXPECT_EQ(d.CurrentPage(), tables);
    EXPECT_TRUE(tables->Built());
    EXPECT_FALSE(d.FindPage<TdaFieldPage>()->Built());
    EXPECT_EQ(Captions(tables->SelectedList()), Lines{"customer"});
    // The close box asks about changes to the working query, so a page that marked it modified
    // while filling its lists would bring up the save question on a designer nobody touched.
    EXPECT_FALSE(d.WorkingSQL()->Modified()) << "loading is no change";
    // Nor is building and loading every other tab.
    for (Integer i = d.pgcDesigner->PageCount() - 1; i >= 0; --i) {
      // Goes from the SQL tab, index 6, down to Tables, index 0, so each tab not yet visited is
      // built here and loaded with the unchanged query.
      d.pgcDesigner->SetActivePage(d.pgcDesigner->Pages(i));
      d.pgcDesignerChange(d.pgcDesigner);
    }
    for (TdaEditPage* page : d.Pages()) EXPECT_TRUE(page->Built()) << page->GetCaption();
    EXPECT_FALSE(d.WorkingSQL()->Modified());
    d.Close();
  }));
  // Without this count the test would also pass if the dialog had never opened, since EditDataView
  // would give false and no message would come either way.
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(SelectFieldAliases(view->SQL()), Lines{"CustNo"});
}

// One change, adding Company, is made in four openings that end differently: Cancel then No at the
// save question, the Cancel button, Esc, and Yes. A single event listener spans all four, so the
// first three must leave it empty and the last must add exactly one event.
TEST_F(QueryDesigner, TheCloseBoxAfterAChangeAsksAndYesHandsTheQueryToTheView) {
  view->SetSelectedTool(3);
  auto addCompany = [](TdaQueryDesignerForm& d) {
    auto* fields = d.FindPage<TdaFieldPage>();
    // A fatal assertion in a lambda ends the lambda, not the test, so on a wrong tab the rest of
    // the opening still runs and the dialog still gets closed.
    ASSERT_EQ(d.CurrentPage(), fields) << "tool 3 opens the Fields tab";
    fields->SelectItems({Row(fields->AvailableList(), "Company")});
    EXPECT_TRUE(d.WorkingSQL()->Modified());
  };
  ViewEvents events(view);
  // Cancel keeps the dialog open; No closes it and the view keeps its query.
  answers = {mrCancel, mrNo};
  EXPECT_FALSE(Edit([&](TdaQueryDesignerForm& d) {
    addCompany(d);
    // CloseQuery runs the close check alone and takes the first answer, Cancel, so it gives false
    // and the dialog stays. Close then runs the check again and takes the second answer, No, which
    // closes without saving. That makes two identical questions.
    EXPECT_FALSE(d.CloseQuery());
    d.Close();
  }));
  EXPECT_EQ(messages, (Lines{"Save changes to customer ?", "Save changes to customer ?"}));
  EXPECT_EQ(SelectFieldAliases(view->SQL()), Lines{"CustNo"});

  // Cancel, and Esc, close without a question and drop the change.
  messages.clear();
  EXPECT_FALSE(Edit([&](TdaQueryDesignerForm& d) {
    addCompany(d);
    TestKit::Click(d.btnCancel);
  }));
  EXPECT_FALSE(Edit([&](TdaQueryDesignerForm& d) {
    addCompany(d);
    // The key goes to the focused control, so focus is put inside the dialog first. Esc then
    // reaches the form by way of the page control, as it would for a user.
    TestKit::Focus(d.pgcDesigner);
    TestKit::PressKey(VK_ESCAPE);
    EXPECT_TRUE(d.Cancelled());
  }));
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(SelectFieldAliases(view->SQL()), Lines{"CustNo"});
  // The listener has been on the view since before the first opening, so an empty list covers all
  // three dropped changes.
  EXPECT_TRUE(events.heard.empty());

  // Yes validates, and the view takes the query: the next print has the new column.
  answers = {mrYes};
  EXPECT_TRUE(Edit([&](TdaQueryDesignerForm& d) {
    addCompany(d);
    d.Close();
  }));
  EXPECT_EQ(messages, Lines{"Save changes to customer ?"});
  EXPECT_EQ(events.heard, std::vector<Integer>{daSelectFieldsChangedEvent}) << "only the fields changed";
  EXPECT_EQ(SelectFieldAliases(view->SQL()), (Lines{"CustNo", "Company"}));
  // The working query was marked modified when it was handed over; the view's own query must not
  // come out of that marked as changed.
  EXPECT_FALSE(view->SQL()->Modified());
  // Printed values come row by row, two per customer. Indexes 0 and 1 are the number and company
  // of the first customer, and index 3 is the company of the second.
  const Lines printed = Print({"CustNo", "Company"});
  ASSERT_GE(printed.size(), 4u);
  EXPECT_EQ(printed[0], "1");
  EXPECT_EQ(printed[1], "Kovar Supplies");
  EXPECT_EQ(printed[3], "O'Brien");
}

TEST_F(QueryDesigner, TheFirstPageBuiltBeforeTheFormShowsHasItsMoveButtonsAtTheTop) {
  // Tool 3 makes Fields the opening tab, so the page is built before the form is visible, and its
  // move buttons stand at 0 and 17.
  view->SetSelectedTool(3);
  Edit([&](TdaQueryDesignerForm& d) {
    auto* fields = d.FindPage<TdaFieldPage>();
    ASSERT_TRUE(fields->Built());
    EXPECT_EQ(fields->MoveUpButton()->Top(), 0);
    EXPECT_EQ(fields->MoveDownButton()->Top(), 17);
    TestKit::Click(d.btnCancel);
  });
  // With tool 0 the Tables tab opens first and ShowTab builds Fields while the form is up. The
  // same two buttons then stand at 43 and 84, so the position depends on when the page is built.
  view->SetSelectedTool(0);
  Edit([&](TdaQueryDesignerForm& d) {
    auto* fields = ShowTab<TdaFieldPage>(d);
    ASSERT_TRUE(fields->Built());
    EXPECT_EQ(d.CurrentPage(), fields);
    EXPECT_EQ(fields->MoveUpButton()->Top(), 43);
    EXPECT_EQ(fields->MoveDownButton()->Top(), 84);
    // Each shows its arrow: black ink in the button, the two unlike each other.
    const QImage picture = WidgetPicture(fields->MoveUpButton()->Parent());
    std::vector<QImage> arrows;
    // A button's Left and Top count from its parent, which is why the picture is taken of the
    // parent and each button is cut out of it by its own bounds.
    for (TSpeedButton* button : {fields->MoveUpButton(), fields->MoveDownButton()}) {
      arrows.push_back(picture.copy(button->Left(), button->Top(), button->Width(), button->Height()));
      EXPECT_GT(CountOfRgb(arrows.back(), RgbOfColor(clBlack)), 5);
    }
    EXPECT_NE(arrows[0], arrows[1]);
    TestKit::Click(d.btnCancel);
  });
}

TEST_F(QueryDesigner, MovingSelectedRowsShiftsThemInTheQueryAndKeepsThemSelected) {
  view->SetSelectedTool(3);
  Edit([&](TdaQueryDesignerForm& d) {
    auto* fields = d.FindPage<TdaFieldPage>();
    TppListView* chosen = fields->SelectedList();
    // Move buttons need two rows.
    EXPECT_FALSE(fields->MoveUpButton()->Enabled());
    // Choosing all fields gives the four rows the move needs and enables the buttons, which were
    // off while CustNo was the single row.
    fields->SelectAll();
    EXPECT_TRUE(fields->MoveUpButton()->Enabled());
    ASSERT_EQ(Captions(chosen), (Lines{"CustNo", "Company", "Active", "Order Date"}));
    EXPECT_TRUE(fields->AllFieldsBox()->Checked());
    // As the Search page's list allows.
    chosen->SetMultiSelect(true);
    chosen->ClearSelection();
    chosen->Items()->Item(1)->SetSelected(true);
    chosen->Items()->Item(3)->SetSelected(true);
    // Rows 1 and 3, Company and Order Date, each go up by one and change places with the
    // unselected row above. CustNo, Company, Active, Order Date becomes Company, CustNo, Order
    // Date, Active, and the selection follows the fields to rows 0 and 2.
    TestKit::Click(fields->MoveUpButton());
    EXPECT_EQ(Captions(chosen), (Lines{"Company", "CustNo", "Order Date", "Active"}));
    // The move has to reach the working query and not just the list, because the order of the
    // select fields there is what the view gets on OK.
    EXPECT_EQ(SelectFieldAliases(d.WorkingSQL()), Captions(chosen));
    EXPECT_TRUE(chosen->Items()->Item(0)->Selected());
    EXPECT_TRUE(chosen->Items()->Item(2)->Selected());
    EXPECT_EQ(chosen->SelCount(), 2);
    // The first selected row is first: up does nothing.
    TestKit::Click(fields->MoveUpButton());
    EXPECT_EQ(Captions(chosen), (Lines{"Company", "CustNo", "Order Date", "Active"}));
    // An editor over a column clipped narrower than 12 pixels is hidden.
    TButton probe(nullptr);
    probe.SetParent(chosen->Parent());
    // The first column takes all but 10 pixels of the list, so at most 10 are left for the cell in
    // column 1, less than the 12 an editor needs.
    chosen->Column(0)->SetWidth(chosen->Width() - 10);
    fields->PlaceEditor(&probe, chosen->Items()->Item(0), 1, TdaCellEditorKind::Edit);
    EXPECT_FALSE(probe.Visible());
    chosen->Column(0)->SetWidth(100);
    fields->PlaceEditor(&probe, chosen->Items()->Item(0), 1, TdaCellEditorKind::Edit);
    EXPECT_TRUE(probe.Visible());
    // The editor starts where column 1 does, the row's left edge plus the 100 pixels of column 0,
    // and 3 pixels further in.
    EXPECT_EQ(probe.Left(), chosen->Items()->Item(0)->DisplayRect(drBounds).Left + 100 + 3);
    TestKit::Click(d.btnCancel);
  });
}

namespace {

// Answers every join dialog with OK, pairing the first fields of both tables where it proposes
// nothing; counts the dialogs.
struct JoinDialogAnswer {
  // Join dialogs answered so far. The Tables test compares it after each step to see which actions
  // open the dialog.
  int shown = 0;
  void Answer(TModalRequest& r) {
    // The cast lets join dialogs through and nothing else, so the query designer's own request is
    // neither counted nor clicked.
    auto* dialog = r.Kind == mkForm ? dynamic_cast<TdaJoinTableDialog*>(r.Subject) : nullptr;
    if (!dialog) return;
    ++shown;
    // A pair is added by hand only when the dialog opens without a proposed join. When it comes up
    // with joins already listed, as it should for a table joined before, those are accepted as
    // they are.
    if (dialog->lvJoins->Items()->Count() == 0) {
      dialog->lbxFields->SetItemIndex(0);
      dialog->lbxJoinFields->SetItemIndex(0);
      dialog->btnAddClick(dialog);
    }
    TestKit::Click(dialog->btnOK);
  }
};

}  // namespace

TEST_F(QueryDesigner, TheTablesPageAddsATableTwiceJoinsTheSelectedOneAndReloadsAfterARemoval) {
  Edit([&](TdaQueryDesignerForm& d) {
    JoinDialogAnswer joins;
    // Lives inside the callback, so it covers the join dialogs opened from the running designer
    // and is gone before Edit's own responder is.
    TModalResponderScope inner([&](TModalRequest& r) { joins.Answer(r); });
    auto* tables = d.FindPage<TdaTablePage>();
    TppListView* available = tables->AvailableList();
    TppListView* chosen = tables->SelectedList();
    EXPECT_EQ(Captions(available), (Lines{"customer", "items", "orders"}));
    // The row is looked up again on each pass instead of being kept, since adding a table may
    // refill the list and leave an old item pointer stale. Each add brings up one join dialog,
    // hence the count of 2.
    for (int i = 0; i < 2; ++i) tables->SelectItems({Row(available, "orders")});
    EXPECT_EQ(joins.shown, 2);
    // Every table stays available; the two orders have aliases of their own.
    EXPECT_EQ(Captions(available), (Lines{"customer", "items", "orders"}));
    ASSERT_EQ(chosen->Items()->Count(), 3);
    // Sub-item 1 is the table's alias in the query. The same table stands there twice, so the two
    // need different aliases for the statement to tell their columns apart.
    EXPECT_NE(chosen->Items()->Item(1)->SubItems()->Strings(1), chosen->Items()->Item(2)->SubItems()->Strings(1));
    EXPECT_EQ(chosen->Items()->Item(1)->SubItems()->Strings(2), "Inner");
    EXPECT_EQ(chosen->Items()->Item(0)->SubItems()->Strings(2), "") << "the first table joins nothing";

    // The join button stands beside one selected table that is not the first.
    ASSERT_NE(tables->JoinButton(), nullptr);
    chosen->Items()->Item(0)->SetSelected(true);
    EXPECT_FALSE(tables->JoinPanel()->Visible());
    chosen->Items()->Item(1)->SetSelected(true);
    EXPECT_TRUE(tables->JoinPanel()->Visible());
    // At the right end of the four columns (the last one stretches to the list's edge).
    Integer columns = 0;
    for (Integer i = 0; i < 4; ++i) columns += chosen->Column(i)->Width();
    EXPECT_GE(columns, 400);
    // The panel covers the last 16 pixels of the columns. With columns adding up to 400, for
    // example, it would start at 384.
    EXPECT_EQ(tables->JoinPanel()->Left(), columns - 16);
    // The button opens the join dialog again for the table already chosen, which brings the count
    // from 2 to 3. No table is added by it.
    TestKit::Click(tables->JoinButton());
    EXPECT_EQ(joins.shown, 3);

    // Removing orders takes the orders joined to it as well; both lists are read again.
    tables->DeselectItems({chosen->Items()->Item(1)});
    EXPECT_EQ(Captions(chosen), Lines{"customer"});
    EXPECT_EQ(Captions(available), (Lines{"customer", "items", "orders"}));
    EXPECT_EQ(d.WorkingSQL()->SelectedTableCount(), 1);
    TestKit::Click(d.btnCancel);
  });
}

namespace {

// A data dictionary over in-memory pipelines describing the shop's tables, with one join:
// customer to orders.
struct ShopDictionary {
  // One dictionary table held in memory: the data set feeds the data source, which feeds the
  // pipeline the dictionary reads. The members are declared in that order, so they are destroyed
  // from the pipeline back to the data set.
  struct Table {
    // Columns have to be defined before the data set opens. All of them are strings of up to 40
    // characters, so flags and type names are stored as text such as T, F or dtInteger.
    Table(const std::vector<String>& aColumns, const std::vector<std::vector<String>>& aRows) {
      for (const String& column : aColumns) data.FieldDefs()->Add(column, ftString, 40);
      data.Open();
      for (const auto& row : aRows) {
        data.Append();
        // Values are matched to columns by position. A row may be shorter than the column list,
        // leaving the remaining fields unset, but it must not be longer.
        for (std::size_t i = 0; i < row.size(); ++i) data.FieldByName(aColumns[i])->SetAsString(row[i]);
        data.Post();
      }
      // Connected after the rows are in, so the pipeline first sees a complete table.
      source.SetDataSet(&data);
      pipeline.SetDataSource(&source);
    }
    TMemDataSet data;
    TDataSource source{nullptr};
    TppDBPipeline pipeline{nullptr};
  };
  // By the time this body runs all members are constructed, so the three pipelines can be handed
  // over. The dictionary is declared last and therefore destroyed before the tables it reads.
  ShopDictionary() {
    dictionary.SetTablePipeline(&tables.pipeline);
    dictionary.SetFieldPipeline(&fields.pipeline);
    dictionary.SetJoinPipeline(&joins.pipeline);
  }
  // Lists the same three tables as the shop folder. Each alias equals its table name, so the
  // captions on the Tables page are the same with and without the dictionary.
  Table tables{{"TableName", "TableAlias"}, {{"customer", "customer"}, {"orders", "orders"}, {"items", "items"}}};
  Table fields{{"TableName", "FieldName", "FieldAlias", "DataType", "Selectable", "Searchable", "Sortable",
                "AutoSearch", "Mandatory"},
               {{"customer", "CustNo", "CustNo", "dtInteger", "T", "T", "T", "F", "F"},
                {"customer", "Company", "Company", "dtString", "T", "T", "T", "F", "F"},
                {"customer", "Active", "Active", "dtBoolean", "T", "T", "T", "F", "F"},
                {"customer", "Order Date", "Order Date", "dtDate", "T", "T", "T", "F", "F"},
                {"orders", "OrderNo", "OrderNo", "dtInteger", "T", "T", "T", "F", "F"},
                {"orders", "CustNo", "CustNo", "dtInteger", "T", "T", "T", "F", "F"},
                {"orders", "Amount", "Amount", "dtCurrency", "T", "T", "T", "F", "F"},
                {"items", "OrderNo", "OrderNo", "dtInteger", "T", "T", "T", "F", "F"},
                {"items", "Qty", "Qty", "dtInteger", "T", "T", "T", "F", "F"}}};
  // The single join pairs customer with orders on CustNo. items has no join at all, and that
  // difference is what the drawing test looks for.
  Table joins{{"TableName1", "TableName2", "JoinType", "FieldNames1", "FieldNames2", "Operators"},
              {{"customer", "orders", "dajtInner", "CustNo", "CustNo", "="}}};
  TppDataDictionary dictionary{nullptr};
};

}  // namespace

// With customer chosen, orders is the table the dictionary can join and items the one it cannot.
// The three cases show how that changes the bold and greyed drawing of the available tables and
// whether the join button exists.
TEST_F(QueryDesigner, TheTablesPageDrawsTablesByWhatTheDictionaryJoins) {
  ShopDictionary shop;
  struct Case {
    const char* name;
    bool dictionary, manualJoins;
    // (bold, enabled) of orders and of items, customer being chosen.
    std::pair<bool, bool> orders, items;
    bool joinButton;
  };
  // The middle case sets orders apart in bold while items stays open to a manual join. In the last
  // case manual joins are off, so items is greyed, orders needs no bold and the page has no join
  // button.
  const Case cases[] = {
      {"no dictionary", false, false, {false, true}, {false, true}, true},
      {"AutoJoin with manual joins", true, true, {true, true}, {false, true}, true},
      {"AutoJoin without manual joins", true, false, {false, true}, {false, false}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shop.dictionary.SetAllowManualJoins(c.manualJoins);
    settings.SetUseDataDictionary(c.dictionary);
    settings.SetDataDictionary(c.dictionary ? &shop.dictionary : nullptr);
    // The settings are handed over again in each pass, so the designer opened next works with this
    // case's dictionary.
    manager->SetDataSettings(&settings);
    Edit([&](TdaQueryDesignerForm& d) {
      auto* tables = d.FindPage<TdaTablePage>();
      // Asks the page's draw handler directly instead of reading pixels. The handler changes the
      // two flags it is given, so they start as an ordinary row has them: not bold, enabled.
      auto style = [&](const String& aTable) {
        bool bold = false, enabled = true;
        tables->DrawAvailableItem(tables->AvailableList(), Row(tables->AvailableList(), aTable), bold, enabled);
        return std::make_pair(bold, enabled);
      };
      EXPECT_EQ(style("orders"), c.orders);
      EXPECT_EQ(style("items"), c.items);
      EXPECT_EQ(tables->JoinButton() != nullptr, c.joinButton);
      if (!c.items.second) {
        // A double click on a greyed table adds nothing.
        tables->AvailableList()->SetSelected(Row(tables->AvailableList(), "items"));
        // The handler is called directly with the greyed row selected, so it is the page's own
        // check that has to refuse the table. The list and the query must both still hold customer
        // alone.
        tables->AvailableDblClick(tables->AvailableList());
        EXPECT_EQ(Captions(tables->SelectedList()), Lines{"customer"});
        EXPECT_EQ(d.WorkingSQL()->SelectedTableCount(), 1);
      }
      TestKit::Click(d.btnCancel);
    });
  }
  // The dictionary is a local of this test and dies before the fixture's settings and manager, so
  // both are made to let go of it first.
  settings.SetDataDictionary(nullptr);
  manager->SetDataSettings(&settings);
}

TEST_F(QueryDesigner, TheFieldsPageChoosesAllFieldsRenamesAndSortsByItsFirstColumn) {
  view->SetSelectedTool(3);
  Edit([&](TdaQueryDesignerForm& d) {
    auto* fields = d.FindPage<TdaFieldPage>();
    TppListView* available = fields->AvailableList();
    TppListView* chosen = fields->SelectedList();
    EXPECT_EQ(Captions(available), (Lines{"Company", "Active", "Order Date"}));
    // The splitter between the lists is 3 high, and the upper list has the rest of the page.
    TTabSheet* page = fields->TabSheet();
    for (int i = 0; i < page->ControlCount(); ++i)
      if (auto* splitter = dynamic_cast<TSplitter*>(page->Controls(i))) {
        EXPECT_EQ(splitter->Height(), 3);
      }
    // The lower list has a fixed 160 pixels and the splitter 3; the upper one gets the rest. A
    // page 400 high would give it 237.
    EXPECT_EQ(available->Parent()->Height(), page->ClientHeight() - 160 - 3);
    EXPECT_FALSE(fields->AllFieldsBox()->Checked());
    // Ticking moves all remaining fields over and unticking, by the second click below, takes all
    // of them back, including CustNo, which was chosen before the box was touched.
    TestKit::Click(fields->AllFieldsBox());
    EXPECT_EQ(Captions(chosen), (Lines{"CustNo", "Company", "Active", "Order Date"}));
    EXPECT_TRUE(Captions(available).empty());
    TestKit::Click(fields->AllFieldsBox());
    EXPECT_TRUE(Captions(chosen).empty());
    EXPECT_EQ(Captions(available), (Lines{"CustNo", "Company", "Active", "Order Date"}));

    // Rows dropped from the upper list are added in the upper list's order; only a drag from
    // the other list is taken.
    bool accept = true;
    // `accept` goes in as true here, so the handler has to clear it for a drag from the list
    // itself. It then goes into the second call as false, so the handler has to set it for a drag
    // from the available list.
    fields->SelectedDragOver(chosen, chosen, 0, 0, dsDragMove, accept);
    EXPECT_FALSE(accept);
    fields->SelectedDragOver(chosen, available, 0, 0, dsDragMove, accept);
    EXPECT_TRUE(accept);
    // Picked in the opposite order to the list, Active before Company. The drop still gives
    // Company, Active, which shows that the order of picking does not count.
    Row(available, "Active")->SetSelected(true);
    Row(available, "Company")->SetSelected(true);
    fields->SelectedDragDrop(chosen, available, 0, 0);
    EXPECT_EQ(Captions(chosen), (Lines{"Company", "Active"}));
    fields->DeselectAll();

    // Adding the last field ticks the box; removing one clears it and removes no other.
    fields->SelectAll();
    EXPECT_TRUE(fields->AllFieldsBox()->Checked());
    chosen->SetSelected(Row(chosen, "Active"));
    fields->SelectedDblClick(chosen);
    EXPECT_FALSE(fields->AllFieldsBox()->Checked());
    EXPECT_EQ(Captions(chosen), (Lines{"CustNo", "Company", "Order Date"}));
    EXPECT_EQ(Captions(available), Lines{"Active"}) << "back at its place";

    // An alias another chosen field or a calculation has is refused; a free one is taken.
    TdaField* company = d.WorkingSQL()->SelectFields(1);
    d.WorkingSQL()->AddCalculation(0);
    const String calcAlias = d.WorkingSQL()->Calculations(0)->Alias();
    for (const String& taken : {String("CustNo"), calcAlias}) {
      String text = taken;
      // The text is passed by reference. On a refusal the handler writes the old alias back into
      // it, which puts the row's caption back, and leaves the field's alias alone.
      fields->SelectedEdited(chosen, chosen->Items()->Item(1), text);
      EXPECT_EQ(text, "Company") << taken;
      EXPECT_EQ(company->Alias(), "Company");
    }
    String text = "Firm";
    fields->SelectedEdited(chosen, chosen->Items()->Item(1), text);
    EXPECT_EQ(text, "Firm");
    EXPECT_EQ(company->Alias(), "Firm");

    // The first column header: alphabetical, then back to the natural order.
    fields->DeselectAll();
    fields->AvailableColumnClick(available, available->Column(0));
    EXPECT_EQ(available->Column(0)->Caption(), "Field Alias (a > z)");
    EXPECT_EQ(Captions(available), (Lines{"Active", "Company", "CustNo", "Order Date"}));
    fields->AvailableColumnClick(available, available->Column(0));
    EXPECT_EQ(available->Column(0)->Caption(), "Field Alias");
    EXPECT_EQ(Captions(available), (Lines{"CustNo", "Company", "Active", "Order Date"}));
    TestKit::Click(d.btnCancel);
  });
}

TEST_F(QueryDesigner, ARefusedOKShowsTheRefusingPageAndTheCloseBoxThenSavesWithoutAsking) {
  // An empty name is what the SQL page refuses. That page is not the opening one, so the test
  // shows that OK also checks tabs the user has not visited.
  view->SQL()->SetDataPipelineName(String());
  view->SetSelectedTool(3);
  EXPECT_TRUE(Edit([&](TdaQueryDesignerForm& d) {
    auto* fields = d.FindPage<TdaFieldPage>();
    fields->SelectItems({Row(fields->AvailableList(), "Company")});
    auto* sql = d.FindPage<TdaSQLPage>();
    EXPECT_FALSE(sql->Built());
    // OK: the unvisited SQL tab is built, loaded and shown with its message, and the dialog stays.
    d.btnOKClick(d.btnOK);
    // Asks for the close decision directly, so the refusal can be seen while the dialog is still
    // open and the callback can go on to correct the name.
    EXPECT_FALSE(d.CloseQuery());
    EXPECT_TRUE(sql->Built());
    EXPECT_EQ(d.CurrentPage(), sql);
    EXPECT_EQ(d.pgcDesigner->ActivePage(), sql->TabSheet());
    EXPECT_TRUE(sql->ErrorLabel()->Visible());
    EXPECT_EQ(sql->ErrorLabel()->Caption(), "Please enter a description of your query.");
    // Once named, the close box validates again and keeps the change without a question.
    sql->NameEdit()->SetText("Firms");
    // OK was pressed before, so the wish to save is already known. Closing now validates once
    // more, passes with the new name and gives the view the query without the save question, which
    // is why Edit returns true.
    d.Close();
  }));
  // The missing name was reported on the page's own label, so no message box appears at any point.
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(SelectFieldAliases(view->SQL()), (Lines{"CustNo", "Company"}));
  EXPECT_EQ(view->SQL()->DataPipelineName(), "Firms");
}

TEST_F(QueryDesigner, TheFormsBoundsAreKeptUnderQueryDesignerForTheNextOpening) {
  Edit([&](TdaQueryDesignerForm& d) {
    // Left 20, top 30, width 520, height 400. Cancel follows, so the bounds are kept even when the
    // query is not.
    d.SetBounds(20, 30, 520, 400);
    TestKit::Click(d.btnCancel);
  });
  std::unique_ptr<TppIniStorage> stored = TppIniStoragePlugIn::CreateInstance();
  // The default of -1 cannot be mistaken for a stored size or position, so a missing entry fails
  // the check.
  EXPECT_EQ(stored->ReadInteger("QueryDesigner", "FormWidth", -1), 520);
  EXPECT_EQ(stored->ReadInteger("QueryDesigner", "FormHeight", -1), 400);
  EXPECT_EQ(stored->ReadInteger("QueryDesigner", "FormLeft", -1), 20);
  EXPECT_EQ(stored->ReadInteger("QueryDesigner", "FormTop", -1), 30);
  // A width the designer has not had itself. Finding 540 at the next opening proves that it is
  // read from the storage and not remembered by the program.
  stored->WriteInteger("QueryDesigner", "FormWidth", 540);
  // Releases the storage object before the designer opens, so the changed width has been handed
  // over by the time it is read.
  stored.reset();
  Edit([&](TdaQueryDesignerForm& d) {
    EXPECT_EQ(d.Width(), 540);
    EXPECT_EQ(d.Height(), 400);
    EXPECT_EQ(d.Left(), 20);
    TestKit::Click(d.btnCancel);
  });
}

TEST_F(QueryDesigner, TheSQLTabMakesTheNameUniqueAndAnIdentifierAndRefusesATakenOne) {
  TdaADSQueryDataView* orders = NewView("orders", {"OrderNo"});
  ASSERT_EQ(orders->GetDataPipeline(0)->UserName(), "orders");
  view->SetSelectedTool(9);
  // On entry a name another pipeline has gets the first free number.
  for (const char* expected : {"orders2", "orders3"}) {
    // Put back to the taken name for each pass. In the first pass only orders is in use, so
    // orders2 is proposed; in the second orders2 is in use too, so the proposal is orders3.
    view->SQL()->SetDataPipelineName("orders");
    Edit([&](TdaQueryDesignerForm& d) {
      auto* sql = d.FindPage<TdaSQLPage>();
      EXPECT_EQ(d.CurrentPage(), sql);
      EXPECT_EQ(sql->NameEdit()->Text(), expected);
      // The proposal is written to the working query as well as the edit, so OK would save it
      // without the user typing anything.
      EXPECT_EQ(d.WorkingSQL()->DataPipelineName(), expected);
      TestKit::Click(d.btnCancel);
    });
    // Gives the proposed name to another view's pipeline, so the next pass finds it taken.
    NewView("items", {"Qty"})->GetDataPipeline(0)->SetUserName(expected);
  }

  view->SQL()->SetDataPipelineName("customer");
  EXPECT_FALSE(Edit([&](TdaQueryDesignerForm& d) {
    auto* sql = d.FindPage<TdaSQLPage>();
    struct Typed {
      const char* text;
      const char* stored;
    };
    // In "My Query" the space becomes an underscore. In "2nd Query" the leading digit is dropped
    // as well, giving nd_Query. The edit keeps what was typed; only the stored name is changed.
    for (const Typed& t : {Typed{"My Query", "My_Query"}, Typed{"2nd Query", "nd_Query"}}) {
      sql->NameEdit()->SetText(t.text);
      EXPECT_EQ(sql->NameEdit()->Text(), t.text);
      EXPECT_EQ(d.WorkingSQL()->DataPipelineName(), t.stored);
    }
    // A name another pipeline has, typed over the proposed one, keeps the dialog open.
    sql->NameEdit()->SetText("orders");
    d.btnOKClick(d.btnOK);
    EXPECT_FALSE(d.CloseQuery());
    EXPECT_EQ(sql->ErrorLabel()->Caption(), "orders is already used in the report, please enter a new name.");
    TestKit::Click(d.btnCancel);
  }));
  EXPECT_EQ(view->SQL()->DataPipelineName(), "customer");
}

TEST_F(QueryDesigner, EditSQLAsksLeavesOnlyTheSQLTabAndTextIsCheckedBeforeItIsTaken) {
  // Not allowed by the settings: the command is not offered and the memo stays read-only.
  view->SetSelectedTool(9);
  Edit([&](TdaQueryDesignerForm& d) {
    auto* sql = d.FindPage<TdaSQLPage>();
    ASSERT_NE(sql->Menu(), nullptr);
    // The menu and its item exist even when editing is not allowed; the item is hidden. A test for
    // its presence alone would therefore prove nothing.
    EXPECT_FALSE(sql->Menu()->Items()->Items(0)->Visible());
    EXPECT_TRUE(sql->SQLMemo()->ReadOnly());
    TestKit::Click(d.btnCancel);
  });

  settings.SetAllowEditSQL(true);
  manager->SetDataSettings(&settings);
  // One answer for each box in turn: No to the first Edit SQL question, Yes to the second, and OK
  // for the error box that the bad statement brings up.
  answers = {mrNo, mrYes, mrOk};
  EXPECT_TRUE(Edit([&](TdaQueryDesignerForm& d) {
    auto* sql = d.FindPage<TdaSQLPage>();
    TMenuItem* item = sql->Menu()->Items()->Items(0);
    EXPECT_EQ(item->Caption(), "Edit SQL");
    EXPECT_TRUE(item->Visible());
    item->Click();
    EXPECT_EQ(d.Pages().size(), 7u) << "No changes nothing";
    EXPECT_TRUE(sql->SQLMemo()->ReadOnly());
    item->Click();
    // Saying Yes removes the six visual pages and leaves the SQL page, because typed text can no
    // longer be shown as tables, fields and criteria.
    ASSERT_EQ(d.Pages().size(), 1u);
    EXPECT_EQ(d.pgcDesigner->PageCount(), 1);
    EXPECT_FALSE(sql->SQLMemo()->ReadOnly());
    EXPECT_TRUE(d.WorkingSQL()->EditSQLAsText());
    // Text the database refuses keeps the dialog open with the query's error box.
    sql->SQLMemo()->Lines()->SetText("SELECT Nothing FROM nowhere");
    d.btnOKClick(d.btnOK);
    // The database itself refuses the statement here. The error box takes the third answer, the
    // dialog stays, and the memo keeps the text for correction.
    EXPECT_FALSE(d.CloseQuery());
    sql->SQLMemo()->Lines()->SetText("SELECT CustNo, Company FROM customer WHERE CustNo < 3");
    // OK was tried before, so closing validates the corrected statement and saves it without a
    // question. That is why exactly three messages are expected below.
    d.Close();
  }));
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0],
            "Are you sure you want to edit the SQL?\r\n\r\nOnce you manually edit the SQL you can no longer use the "
            "visual design tabs to modify the query.");
  EXPECT_EQ(messages[1], messages[0]);
  EXPECT_NE(messages[2].find("Invalid SQL statement."), String::npos) << messages[2];
  // The text mode travels to the view with the query, and it is what makes the next opening show
  // the SQL tab alone.
  EXPECT_TRUE(view->SQL()->EditSQLAsText());
  EXPECT_EQ(Print({"CustNo", "Company"}), (Lines{"1", "Kovar Supplies", "2", "O'Brien"}));

  // The next opening builds the SQL tab alone.
  Edit([&](TdaQueryDesignerForm& d) {
    ASSERT_EQ(d.Pages().size(), 1u);
    EXPECT_EQ(d.CurrentPage(), d.FindPage<TdaSQLPage>());
    TestKit::Click(d.btnCancel);
  });
}

namespace {

// Chooses a function as a user would. IndexOf gives -1 for a text the box does not have, which
// stops the helper before the box is changed.
void ChooseFunction(TdaCalcPage& aPage, const String& aText) {
  const Integer index = aPage.FunctionBox()->Items()->IndexOf(aText);
  ASSERT_GE(index, 0) << aText;
  aPage.FunctionBox()->SetItemIndex(index);
  // The event is raised by hand after the index is set, since it is the page's handler that
  // changes the calculation, its alias and its row.
  aPage.FunctionBox()->OnChange.CallIfAssigned(aPage.FunctionBox());
}

}  // namespace

// The function box as the screen shows it, whatever the Calcs tab went through: each function
// once, in its order.
TEST_F(QueryDesigner, TheFunctionBoxListsEachFunctionOnceHoweverOftenTheCalcsTabShows) {
  view = NewView("orders", {"OrderNo", "Amount"});
  // Opened on the Fields tab: the Calcs tab is built while the form is up.
  view->SetSelectedTool(3);
  const std::vector<String> functions = {"Avg", "Count", "Max", "Min", "Sum", "Expression"};
  // The first opening ends with OK, so the second one starts on a saved query that already has a
  // calculation and adds another to it.
  for (int opening = 0; opening < 2; ++opening) {
    SCOPED_TRACE(opening);
    Edit([&](TdaQueryDesignerForm& d) {
      auto* calcs = ShowTab<TdaCalcPage>(d);
      ASSERT_NE(calcs, nullptr);
      TppListView* chosen = calcs->SelectedList();
      calcs->SelectItems({Row(calcs->AvailableList(), "Amount")});
      for (int round = 0; round < 3; ++round) {
        ShowTab<TdaFieldPage>(d);
        ShowTab<TdaCalcPage>(d);
        // The last row is the calculation just added. In the second opening it stands below the
        // one saved before.
        TListItem* row = chosen->Items()->Item(chosen->Items()->Count() - 1);
        chosen->ClearSelection();
        row->SetSelected(true);
        // Sum, Avg, Sum: the function changes in each later round, so the box is really used
        // between two visits to the tab and not merely shown.
        ChooseFunction(*calcs, round == 1 ? "Avg" : "Sum");
        TestKit::ProcessMessages();
        // Reads the Qt widget behind the box. The Items list could be right while the widget had
        // collected the functions a second time, so both are checked.
        auto* box = static_cast<QComboBox*>(calcs->FunctionBox()->Widget());
        std::vector<String> shown;
        for (int i = 0; i < box->count(); ++i) shown.push_back(detail::QStringToCp1252(box->itemText(i)));
        EXPECT_EQ(shown, functions) << "round " << round;
        EXPECT_EQ(calcs->FunctionBox()->Items()->Count(), 6);
      }
      TestKit::Click(d.btnOK);
    });
  }
}

// A calculation is proposed with a function its field can give: Sum for a number, Count for a
// text, which has no sum.
TEST_F(QueryDesigner, ANewCalculationIsProposedWithAFunctionItsFieldCanGive) {
  view = NewView("customer", {"CustNo"});
  view->SetSelectedTool(4);
  struct Case {
    const char* field;
    const char* function;
  } cases[] = {{"CustNo", "Sum"}, {"Company", "Count"}};
  Edit([&](TdaQueryDesignerForm& d) {
    auto* calcs = d.FindPage<TdaCalcPage>();
    ASSERT_EQ(d.CurrentPage(), calcs);
    TppListView* chosen = calcs->SelectedList();
    for (const Case& c : cases) {
      SCOPED_TRACE(c.field);
      ASSERT_NE(Row(calcs->AvailableList(), c.field), nullptr);
      calcs->SelectItems({Row(calcs->AvailableList(), c.field)});
      // Calculations add up over the cases, so the new one is the last row: row 0 for CustNo and
      // row 1 for Company.
      TListItem* row = chosen->Items()->Item(chosen->Items()->Count() - 1);
      chosen->ClearSelection();
      row->SetSelected(true);
      // The proposal has to be the same in three places: the function box, the row's third
      // sub-item and the calculation in the working query. No function is chosen by the test, so
      // this is the page's own choice.
      EXPECT_EQ(calcs->FunctionBox()->Text(), c.function);
      EXPECT_EQ(row->SubItems()->Strings(2), c.function);
      EXPECT_EQ(CalcTypeDisplayName(d.WorkingSQL()->Calculations(chosen->Items()->Count() - 1)->CalcType()), c.function);
    }
    TestKit::Click(d.btnCancel);
  });
}

TEST_F(QueryDesigner, CalculationsTakeAliasesFromTheirFunctionAndExpressionAndGroupFieldsTheyNeedStay) {
  view = NewView("orders", {"OrderNo", "Amount"});
  view->SetSelectedTool(4);
  Edit([&](TdaQueryDesignerForm& d) {
    auto* calcs = d.FindPage<TdaCalcPage>();
    ASSERT_EQ(d.CurrentPage(), calcs);
    TppListView* chosen = calcs->SelectedList();
    // Adds a calculation on Amount and leaves its row as the only selected one, since the function
    // box and the expression edit work on the selected row.
    auto add = [&] {
      calcs->SelectItems({Row(calcs->AvailableList(), "Amount")});
      TListItem* row = chosen->Items()->Item(chosen->Items()->Count() - 1);
      chosen->ClearSelection();
      row->SetSelected(true);
      return row;
    };
    TListItem* first = add();
    // Amount is already the alias of a chosen field, so the new calculation gets the first free
    // number, 2.
    EXPECT_EQ(first->Caption(), "Amount (2)");
    EXPECT_TRUE(calcs->FunctionBox()->Visible());
    EXPECT_EQ(calcs->FunctionBox()->Text(), "Sum");
    EXPECT_FALSE(calcs->ExpressionEdit()->Visible());
    EXPECT_NE(Row(calcs->AvailableList(), "Amount"), nullptr) << "a field stays available";
    struct Step {
      const char* function;
      const char* alias;
    };
    // Choosing a function renames the calculation: Count counts rows and carries no field name,
    // while Sum names the field it adds up.
    for (const Step& step : {Step{"Count", "Count(*)"}, Step{"Sum", "Sum(Amount)"}}) {
      ChooseFunction(*calcs, step.function);
      EXPECT_EQ(first->Caption(), step.alias);
    }
    TListItem* second = add();
    ChooseFunction(*calcs, "Sum");
    // The first calculation already has the alias Sum(Amount), so the second gets a number and the
    // first is left as it is.
    EXPECT_EQ(second->Caption(), "Sum(Amount) (2)");
    EXPECT_EQ(first->Caption(), "Sum(Amount)");
    ChooseFunction(*calcs, "Expression");
    EXPECT_TRUE(calcs->ExpressionEdit()->Visible());
    ChooseFunction(*calcs, "Max");
    EXPECT_FALSE(calcs->ExpressionEdit()->Visible());

    // A new Expression: the alias follows the text at every key until it is renamed.
    TListItem* third = add();
    // A row's Data holds its calculation in the working query, so the alias can be read there
    // while the edit is being typed in.
    auto* calculation = static_cast<TdaCalculation*>(third->Data());
    ChooseFunction(*calcs, "Expression");
    String typed;
    // Sets the text once per character, P, Pr, Pri and so on, and checks the alias at each step.
    // An alias updated only at the end of typing would fail at the first letter.
    for (const char key : String("Price * 2")) {
      typed += key;
      calcs->ExpressionEdit()->SetText(typed);
      EXPECT_EQ(calculation->Alias(), typed);
    }
    String renamed = "Double";
    // A name given by the user ends the link to the expression. The next expression is stored, but
    // the alias stays Double.
    calcs->SelectedEdited(chosen, third, renamed);
    EXPECT_EQ(calculation->Alias(), "Double");
    calcs->ExpressionEdit()->SetText("Price * 3");
    EXPECT_EQ(calculation->Alias(), "Double");
    EXPECT_EQ(calculation->Expression(), "Price * 3");

    struct Warning {
      const char* expression;
      bool shown;
    };
    for (const Warning& w : {Warning{"CAST(x AS INTEGER)", false}, Warning{"CAST(x AS INTEGER) AS y", false},
                             Warning{"Price * 2 AS Total", true}}) {
      calcs->ExpressionEdit()->SetText(w.expression);
      // AliasWarning gives null as long as there is nothing to warn about, so the pointer itself
      // is the answer. The last case leaves the warning up for the caption check after the loop.
      EXPECT_EQ(calcs->AliasWarning() != nullptr, w.shown) << w.expression;
      EXPECT_EQ(calculation->Expression(), w.expression) << "stored as typed";
    }
    EXPECT_EQ(calcs->AliasWarning()->Caption(), "Expression cannot contain alias");

    // The query aggregates: a group field that is a chosen field stays.
    auto* group = ShowTab<TdaGroupPage>(d);
    // Nobody added these group fields. With a calculation in the query, the chosen plain fields
    // have to be grouped by, so both are there on the first visit.
    EXPECT_EQ(Captions(group->SelectedList()), (Lines{"OrderNo", "Amount"}));
    group->SelectedList()->SetSelected(Row(group->SelectedList(), "OrderNo"));
    // The double click would normally take the row out. OrderNo is a chosen field in an
    // aggregating query, so it stays in the list and in the query.
    group->SelectedDblClick(group->SelectedList());
    EXPECT_EQ(Captions(group->SelectedList()), (Lines{"OrderNo", "Amount"}));
    EXPECT_EQ(d.WorkingSQL()->GroupByFieldCount(), 2);
    TestKit::Click(d.btnCancel);
  });
}

TEST_F(QueryDesigner, TheSortTabKeepsNaturalOrderInStepAndTheViewPrintsInTheOrderChosen) {
  view->SetSelectedTool(7);
  EXPECT_TRUE(Edit([&](TdaQueryDesignerForm& d) {
    auto* sort = d.FindPage<TdaSortPage>();
    ASSERT_EQ(d.CurrentPage(), sort);
    TCheckBox* natural = sort->NaturalOrderBox();
    EXPECT_EQ(natural->Caption(), "Natural Order");
    // Natural order means no sort items. The box is then ticked and disabled, because the way to
    // leave natural order is to add a sort item, not to untick the box.
    EXPECT_TRUE(natural->Checked());
    EXPECT_FALSE(natural->Enabled());
    TppListView* chosen = sort->SelectedList();
    EXPECT_EQ(chosen->Column(3)->Caption(), "Desc (z > a)");
    // All four fields of customer can be sorted by, although the query selects CustNo alone.
    sort->SelectAll();
    EXPECT_FALSE(natural->Checked());
    EXPECT_TRUE(natural->Enabled());
    // Every sortable item is sorted: coming back to the tab keeps them all.
    const Lines all = Captions(chosen);
    ASSERT_EQ(all.size(), 4u);
    ShowTab<TdaFieldPage>(d);
    ShowTab<TdaSortPage>(d);
    EXPECT_EQ(Captions(chosen), all);
    // And so does reading the query again.
    sort->LoadValues();
    EXPECT_EQ(Captions(chosen), all);
    EXPECT_TRUE(Captions(sort->AvailableList()).empty());
    // Ticking Natural Order removes every sort item.
    TestKit::Click(natural);
    EXPECT_TRUE(Captions(chosen).empty());
    EXPECT_TRUE(natural->Checked());
    EXPECT_FALSE(natural->Enabled());
    EXPECT_EQ(d.WorkingSQL()->OrderByFieldCount(), 0);

    // The Desc box over the selected row.
    sort->SelectItems({Row(sort->AvailableList(), "CustNo")});
    chosen->Items()->Item(0)->SetSelected(true);
    ASSERT_TRUE(sort->DescendingBox()->Visible());
    // A new sort item starts ascending, and the box stands over the selected row, so it is visible
    // only once the row has been picked.
    EXPECT_FALSE(sort->DescendingBox()->Checked());
    TestKit::Click(sort->DescendingBox());
    EXPECT_EQ(chosen->Items()->Item(0)->SubItems()->Strings(2), "(Descending)");
    EXPECT_FALSE(d.WorkingSQL()->OrderByFields(0)->Ascending());
    // Removing the last sort item ticks and disables Natural Order again.
    sort->SelectedDblClick(chosen);
    EXPECT_TRUE(natural->Checked());
    EXPECT_FALSE(natural->Enabled());
    // The removed item took its direction with it. The new one starts ascending again, so the box
    // is clicked once more before OK.
    sort->SelectItems({Row(sort->AvailableList(), "CustNo")});
    chosen->Items()->Item(0)->SetSelected(true);
    TestKit::Click(sort->DescendingBox());
    TestKit::Click(d.btnOK);
  }));
  EXPECT_EQ(Print({"CustNo"}), (Lines{"12", "11", "10", "9", "8", "7", "6", "5", "4", "3", "2", "1"}));
}

namespace {

// The rows of the criteria list as "caption level".
Lines CriteriaRows(TdaSearchPage& aPage) {
  Lines rows;
  TppListView* list = aPage.SelectedList();
  for (int i = 0; i < list->Items()->Count(); ++i) {
    // Each row carries its criterion in Data. The level is the depth of parentheses around it: 0
    // outside, 1 within one pair.
    auto* criteria = static_cast<TdaCriteria*>(list->Items()->Item(i)->Data());
    // A field's caption ends in a space of its own, so those rows read "customer.Company  0" with
    // two spaces, while OR and NOT have one.
    rows.push_back(list->Items()->Item(i)->Caption() + " " + IntToStr(criteria->Level()));
  }
  return rows;
}

// Selects exactly the given rows, counted from 0 as the list stands now. An insertion or removal
// shifts the rows, so tests pick again after each.
void Pick(TdaSearchPage& aPage, std::initializer_list<int> aRows) {
  TppListView* list = aPage.SelectedList();
  list->ClearSelection();
  for (const int row : aRows) list->Items()->Item(row)->SetSelected(true);
}

// The operator has to be one the box offers, as the index is not checked here. The change event is
// raised by hand so that the page applies the choice to the picked criterion.
void ChooseOperator(TdaSearchPage& aPage, const String& aText) {
  aPage.OperatorBox()->SetItemIndex(aPage.OperatorBox()->Items()->IndexOf(aText));
  aPage.OperatorBox()->OnChange.CallIfAssigned(aPage.OperatorBox());
}

}  // namespace

TEST_F(QueryDesigner, TheSearchTabInsertsConnectorsAndParenthesesAndEditsCriteriaInPlace) {
  view = NewView("customer", {"CustNo", "Company"});
  view->SetSelectedTool(6);
  EXPECT_TRUE(Edit([&](TdaQueryDesignerForm& d) {
    auto* search = d.FindPage<TdaSearchPage>();
    ASSERT_EQ(d.CurrentPage(), search);
    TppListView* available = search->AvailableList();
    for (const char* field : {"Company", "CustNo", "CustNo"}) {
      available->SetSelected(Row(available, field));
      search->AvailableDblClick(available);
    }
    EXPECT_NE(Row(available, "Company"), nullptr) << "fields stay available";
    // Nothing picked: OR and NOT go to the top.
    search->InsertORClick(nullptr);
    search->InsertNOTClick(nullptr);
    EXPECT_EQ(CriteriaRows(*search),
              (Lines{"NOT 0", "OR 0", "customer.Company  0", "customer.CustNo  0", "customer.CustNo  0"}));
    // Insert Criteria goes before the selected row.
    Pick(*search, {2});
    available->SetSelected(Row(available, "Active"));
    search->InsertCriteriaClick(nullptr);
    EXPECT_EQ(search->SelectedList()->Items()->Item(2)->Caption(), "customer.Active ");
    EXPECT_EQ(d.WorkingSQL()->Criteria(2)->Field()->FieldName(), "Active");
    // Every field's name shows whole in its column, never cut to a prefix two fields share.
    TppListView* chosen = search->SelectedList();
    for (int i = 0; i < chosen->Items()->Count(); ++i)
      EXPECT_GE(chosen->Column(0)->Width(), ppTextWidth(chosen->Font(), chosen->Items()->Item(i)->Caption()))
          << chosen->Items()->Item(i)->Caption();
    // Two rows picked hide the editors; so does an OR row.
    Pick(*search, {3, 4});
    EXPECT_FALSE(search->OperatorBox()->Visible());
    Pick(*search, {1});
    EXPECT_FALSE(search->ValueEdit()->Visible());
    // The rows are NOT, OR, Active, Company, CustNo, CustNo. OR goes first, being picked at row 1;
    // then NOT and Active go in turn, each from row 0, which leaves the three first criteria.
    search->RemoveClick(nullptr);
    search->SelectedList()->SetSelected(search->SelectedList()->Items()->Item(0));
    search->RemoveClick(nullptr);
    search->SelectedList()->SetSelected(search->SelectedList()->Items()->Item(0));
    search->RemoveClick(nullptr);
    EXPECT_EQ(CriteriaRows(*search), (Lines{"customer.Company  0", "customer.CustNo  0", "customer.CustNo  0"}));

    // The editors of one field criterion.
    Pick(*search, {0});
    ASSERT_TRUE(search->OperatorBox()->Visible());
    ChooseOperator(*search, "Blank");
    EXPECT_FALSE(search->MandatoryBox()->Enabled());
    EXPECT_FALSE(search->MandatoryBox()->Checked());
    ChooseOperator(*search, "=");
    EXPECT_TRUE(search->MandatoryBox()->Enabled());
    TdaField* company = d.WorkingSQL()->Criteria(0)->Field();
    TestKit::Click(search->MandatoryBox());
    EXPECT_TRUE(company->Mandatory());
    // Blank takes a ticked Mandatory away; another operator offers it again.
    ChooseOperator(*search, "Blank");
    EXPECT_FALSE(search->MandatoryBox()->Checked());
    EXPECT_FALSE(search->MandatoryBox()->Enabled());
    EXPECT_FALSE(company->Mandatory());
    ChooseOperator(*search, "=");
    EXPECT_TRUE(search->MandatoryBox()->Enabled());
    TestKit::Click(search->MandatoryBox());
    EXPECT_TRUE(company->Mandatory());
    // Mandatory and Show All exclude each other: ticking one here clears the other on the field
    // and in its box. The click on Mandatory below shows the opposite direction.
    TestKit::Click(search->ShowAllBox());
    EXPECT_TRUE(company->ShowAllValues());
    EXPECT_FALSE(company->Mandatory());
    EXPECT_FALSE(search->MandatoryBox()->Checked());
    TestKit::Click(search->MandatoryBox());
    EXPECT_FALSE(company->ShowAllValues());
    EXPECT_FALSE(search->ShowAllBox()->Checked());
    // Unticks Mandatory, so both boxes are off before Auto Search is tried on its own.
    TestKit::Click(search->MandatoryBox());
    TestKit::Click(search->AutoSearchBox());
    EXPECT_TRUE(company->AutoSearch());
    TListItem* row = search->SelectedList()->Items()->Item(0);
    EXPECT_EQ(row->SubItems()->Strings(2), "Yes");
    EXPECT_EQ(row->SubItems()->Strings(3), "");
    search->ValueEdit()->SetText("O'Brien");
    // The value appears in the row while it is being typed, without leaving the edit or picking
    // another row.
    EXPECT_EQ(row->SubItems()->Strings(1), "O'Brien");
    TestKit::Click(search->AutoSearchBox());

    // (Company = 'O'Brien' OR CustNo = 1) AND CustNo < 12
    Pick(*search, {1});
    search->ValueEdit()->SetText("1");
    // A picked row's editors stand within the row: the next row's value shows.
    Pick(*search, {0});
    TestKit::ProcessMessages();
    TppListView* criteria = search->SelectedList();
    // The editors and the list need not share a parent, so positions are compared on the screen.
    const auto screenTop = [&](Integer aRow) {
      return criteria->ClientToScreen(Point(0, criteria->Items()->Item(aRow)->DisplayRect(drBounds).Top)).Y;
    };
    for (TWinControl* editor : {static_cast<TWinControl*>(search->ValueEdit()),
                                static_cast<TWinControl*>(search->OperatorBox())}) {
      ASSERT_TRUE(editor->Visible());
      const Integer top = editor->ClientToScreen(Point(0, 0)).Y;
      EXPECT_GE(top, screenTop(0)) << editor->ClassName();
      // Top plus height is the editor's lower edge, which may touch the top of row 1 but not pass
      // it.
      EXPECT_LE(top + editor->Height(), screenTop(1)) << editor->ClassName() << " covers the next row";
    }
    Pick(*search, {1});
    Pick(*search, {2});
    ChooseOperator(*search, "<");
    search->ValueEdit()->SetText("12");
    // The OR goes below the picked criterion.
    Pick(*search, {0});
    // Below row 0 gives Company, OR, CustNo, CustNo. With rows 0 to 2 then put in parentheses, the
    // last criterion stays outside and is joined to them by AND.
    search->InsertORClick(nullptr);
    // Remove Parentheses without a pair does nothing; Add Parentheses around rows 0-2.
    Pick(*search, {0, 1});
    search->RemoveParenthesesClick(nullptr);
    EXPECT_EQ(search->SelectedList()->Items()->Count(), 4);
    Pick(*search, {0, 1, 2});
    // Two marker rows are added, so four rows become six. The markers keep level 0 and the three
    // rows between them go to level 1.
    search->AddParenthesesClick(nullptr);
    EXPECT_EQ(CriteriaRows(*search), (Lines{"begin 0", "customer.Company  1", "OR 1", "customer.CustNo  1", "end 0",
                                            "customer.CustNo  0"}));
    // Remove leaves the markers.
    Pick(*search, {0});
    // The begin marker is the only row picked. Taking it out alone would leave an end without its
    // begin, so nothing is removed.
    search->RemoveClick(nullptr);
    EXPECT_EQ(search->SelectedList()->Items()->Count(), 6);

    // Typing a chosen field's qualified name as the caption switches the criterion to it.
    String caption = "customer.Company";
    row = search->SelectedList()->Items()->Item(5);
    // The typed caption names a field of the query, so the criterion gets that field and its
    // expression stays empty. The second edit puts CustNo back, which the printed result depends
    // on.
    search->SelectedEdited(search->SelectedList(), row, caption);
    TdaCriteria* last = d.WorkingSQL()->Criteria(5);
    EXPECT_EQ(last->Field()->FieldName(), "Company");
    EXPECT_TRUE(last->Expression().empty());
    String back = "customer.CustNo";
    search->SelectedEdited(search->SelectedList(), row, back);
    EXPECT_EQ(last->Field()->FieldName(), "CustNo");
    TestKit::Click(d.btnOK);
  }));
  // Customer 1 meets CustNo = 1 and customer 2 is O'Brien; both are below 12. The apostrophe in
  // the value also has to reach the database as part of the text and not as its end.
  EXPECT_EQ(Print({"CustNo"}), (Lines{"1", "2"}));
}

TEST_F(QueryDesigner, ACriterionWithoutCaseKeepsItsRuleThroughTheSearchTabAndGivesTheViewItsAutoSearchField) {
  view = NewView("customer", {"CustNo", "Company"});
  // The rule is set on the view's query before the designer opens, and the test does not touch it
  // in the dialog. It has to survive the copy to the working query, the edit of the value and the
  // way back.
  Where(*view->SQL(), "Company", dacoEqual, "KOVAR")->SetCaseSensitive(false);
  view->SetSelectedTool(6);
  EXPECT_TRUE(Edit([&](TdaQueryDesignerForm& d) {
    auto* search = d.FindPage<TdaSearchPage>();
    Pick(*search, {0});
    ASSERT_TRUE(search->ValueEdit()->Visible());
    search->ValueEdit()->SetText("o'brien");
    TestKit::Click(search->AutoSearchBox());
    TestKit::Click(d.btnOK);
  }));
  ASSERT_EQ(view->AutoSearchFieldCount(), 1);
  TppAutoSearchField* field = view->AutoSearchFields(0);
  // The view's field is known to the report as well, once and not twice.
  EXPECT_EQ(report->GetAutoSearchFieldCount(), 1);
  EXPECT_EQ(field->FieldName(), "Company");
  EXPECT_EQ(field->SearchExpression(), "o'brien");
  // The field has to point at the criterion in the view's own query. The working query belongs to
  // the dialog, which is closed by now.
  EXPECT_EQ(field->Criteria(), view->SQL()->Criteria(0));
  EXPECT_FALSE(view->SQL()->Criteria(0)->CaseSensitive());
  // "O'Brien" only: not "O''Brien" nor "O'Brien: x".
  EXPECT_EQ(Print({"CustNo"}), Lines{"2"});
}

TEST_F(QueryDesigner, ATabReloadsOnlyWhenAnotherTabChangedItsPartOfTheQuery) {
  view = NewView("orders", {"OrderNo", "Amount"});
  view->SetSelectedTool(7);
  Edit([&](TdaQueryDesignerForm& d) {
    auto* sort = d.FindPage<TdaSortPage>();
    ASSERT_EQ(d.CurrentPage(), sort);
    TppListView* sorted = sort->SelectedList();
    sort->SelectItems({Row(sort->AvailableList(), "OrderNo")});
    // A picked row is the test's mark: reading the list again would drop the selection, so finding
    // it still there shows that the tab was not reloaded. The Search tab gets its mark from the
    // Amount row below.
    sorted->Items()->Item(0)->SetSelected(true);
    auto* group = ShowTab<TdaGroupPage>(d);
    EXPECT_TRUE(Captions(group->SelectedList()).empty());
    auto* search = ShowTab<TdaSearchPage>(d);
    search->AvailableList()->SetSelected(Row(search->AvailableList(), "Amount"));
    // Away and back with nothing changed: the tab is as it was left, its picked row too.
    ShowTab<TdaFieldPage>(d);
    ShowTab<TdaSortPage>(d);
    EXPECT_TRUE(sorted->Items()->Item(0)->Selected());
    EXPECT_TRUE(sort->DescendingBox()->Visible());
    ShowTab<TdaSearchPage>(d);
    EXPECT_TRUE(Row(search->AvailableList(), "Amount")->Selected());

    // A Sum made on the Calcs tab: the query groups by the chosen fields, and the calculation
    // can be sorted and searched by; each tab shows it on the next visit.
    auto* calcs = ShowTab<TdaCalcPage>(d);
    // Made while the other tabs are already built and filled, so each of them has to notice that
    // its part of the query changed. The new calculation's alias is Amount (2), as the field has
    // the plain name.
    calcs->SelectItems({Row(calcs->AvailableList(), "Amount")});
    ShowTab<TdaGroupPage>(d);
    EXPECT_EQ(Captions(group->SelectedList()), (Lines{"OrderNo", "Amount"}));
    ShowTab<TdaSortPage>(d);
    EXPECT_EQ(Captions(sort->AvailableList()).back(), "Amount (2)");
    // The reload adds the calculation to the upper list and keeps the sort item chosen before.
    EXPECT_EQ(Captions(sorted), Lines{"OrderNo"});
    ShowTab<TdaSearchPage>(d);
    EXPECT_EQ(Captions(search->AvailableList()).back(), "Amount (2)");
    TestKit::Click(d.btnCancel);
  });
}

// The sort item has to follow the calculation itself and not its name, which changes with the
// function. The print shows the result: customer 2 has order 23 as its highest and customer 1 has
// 22, so customer 2 comes first.
TEST_F(QueryDesigner, ASortedCalculationKeepsItsSortItemWhenItsFunctionChanges) {
  view = NewView("orders", {"CustNo"});
  view->SetSelectedTool(4);
  EXPECT_TRUE(Edit([&](TdaQueryDesignerForm& d) {
    auto* calcs = d.FindPage<TdaCalcPage>();
    ASSERT_EQ(d.CurrentPage(), calcs);
    TppListView* chosen = calcs->SelectedList();
    auto pick = [&](const String& aCaption) {
      chosen->ClearSelection();
      Row(chosen, aCaption)->SetSelected(true);
    };
    for (const char* field : {"Amount", "OrderNo"}) {
      calcs->SelectItems({Row(calcs->AvailableList(), field)});
      // Here the new calculation is called just Amount or OrderNo, without a number, because
      // CustNo is the only chosen field and the names are free.
      pick(field);
      ChooseFunction(*calcs, "Sum");
    }
    EXPECT_EQ(Captions(chosen), (Lines{"Sum(Amount)", "Sum(OrderNo)"}));
    auto* sort = ShowTab<TdaSortPage>(d);
    sort->SelectItems({Row(sort->AvailableList(), "Sum(OrderNo)")});
    sort->SelectedList()->Items()->Item(0)->SetSelected(true);
    TestKit::Click(sort->DescendingBox());
    auto* sql = ShowTab<TdaSQLPage>(d);
    // The calculation is ordered by its place among the columns: CustNo is 1, Sum(Amount) 2 and
    // Sum(OrderNo) 3. The ORDER BY is the last line of the statement.
    EXPECT_EQ(sql->SQLMemo()->Lines()->Strings(sql->SQLMemo()->Lines()->Count() - 1), "ORDER BY 3 DESC");

    // The function changes on the Calcs tab; the Sort tab shows the sort item as it now is,
    // and the statement still orders by that calculation's column.
    ShowTab<TdaCalcPage>(d);
    pick("Sum(OrderNo)");
    // The alias turns from Sum(OrderNo) into Max(OrderNo), but the column stays the third, so the
    // statement must still end in ORDER BY 3 DESC.
    ChooseFunction(*calcs, "Max");
    ShowTab<TdaSortPage>(d);
    EXPECT_EQ(Captions(sort->SelectedList()), Lines{"Max(OrderNo)"});
    EXPECT_EQ(sort->SelectedList()->Items()->Item(0)->SubItems()->Strings(2), "(Descending)");
    EXPECT_EQ(Captions(sort->AvailableList()).back(), "Sum(Amount)") << "Max(OrderNo) is sorted already";
    ShowTab<TdaSQLPage>(d);
    EXPECT_EQ(sql->SQLMemo()->Lines()->Strings(sql->SQLMemo()->Lines()->Count() - 1), "ORDER BY 3 DESC");
    TestKit::Click(d.btnOK);
  }));
  EXPECT_TRUE(messages.empty());
  // The customers by their highest order number, highest first (by the sum it would be 7, 1, 10 ...).
  EXPECT_EQ(Print({"CustNo"}), (Lines{"2", "1", "11", "10", "8", "7", "5", "4"}));
}

TEST_F(QueryDesigner, ANumberNoDatabaseHoldsIsRefusedOnOKNamingTheField) {
  view = NewView("orders", {"OrderNo", "Amount"});
  view->SetSelectedTool(6);
  struct Case {
    const char* value;
    bool refused;
  };
  // The largest double is about 1.8e308, so 1e999 and -2e308 are out of range, one on each side of
  // zero. 1e3 is written the same way and shows that exponents as such are accepted.
  for (const Case& c : {Case{"1e999", true}, Case{"-2e308", true}, Case{"1e3", false}}) {
    messages.clear();
    answers = {mrOk};
    const bool saved = Edit([&](TdaQueryDesignerForm& d) {
      auto* search = d.FindPage<TdaSearchPage>();
      ASSERT_EQ(d.CurrentPage(), search);
      search->AvailableList()->SetSelected(Row(search->AvailableList(), "Amount"));
      search->AvailableDblClick(search->AvailableList());
      Pick(*search, {0});
      ChooseOperator(*search, "<");
      search->ValueEdit()->SetText(c.value);
      if (!c.refused) {
        TestKit::Click(d.btnOK);
        return;
      }
      // OK asks the close check, which refuses and keeps the dialog open.
      d.btnOKClick(d.btnOK);
      EXPECT_FALSE(d.CloseQuery()) << c.value;
      // Cancel drops the refused criterion, so the next case starts on a view without criteria and
      // its own one is row 0 again.
      TestKit::Click(d.btnCancel);
    });
    EXPECT_EQ(saved, !c.refused) << c.value;
    if (c.refused) {
      ASSERT_EQ(messages.size(), 1u) << c.value;
      // The message quotes the condition as the Search tab shows it, with the field's trailing
      // space, so the user can find the row.
      EXPECT_EQ(messages[0], String("Invalid SQL statement.\r\n\r\nThe search condition \"orders.Amount  < ") +
                                 c.value + "\" cannot run. The value is outside the range of numbers.");
    } else {
      EXPECT_TRUE(messages.empty()) << messages.front();
    }
  }
}

TEST_F(QueryDesigner, ACriterionOnTheOnlyCalculationIsAStatementTheEngineRuns) {
  // A view with no plain fields: the calculation is the only column, nothing is grouped by, and
  // the criterion applies to the total of the whole table.
  view = NewView("orders", {});
  struct Case {
    const char* value;
    Lines rows;
  };
  // The highest amount is 300: "> 1000" keeps no row, "> 100" the one.
  for (const Case& c : {Case{"1000", Lines{}}, Case{"100", Column("SELECT MAX(Amount) FROM orders")}}) {
    view->SetSelectedTool(4);
    EXPECT_TRUE(Edit([&](TdaQueryDesignerForm& d) {
      auto* calcs = d.FindPage<TdaCalcPage>();
      // The first case saves its calculation and criterion in the view. The second finds both
      // there and only changes the value from 1000 to 100.
      if (d.WorkingSQL()->CalculationCount() == 0) {
        calcs->SelectItems({Row(calcs->AvailableList(), "Amount")});
        calcs->SelectedList()->Items()->Item(0)->SetSelected(true);
        ChooseFunction(*calcs, "Max");
      }
      auto* search = ShowTab<TdaSearchPage>(d);
      if (d.WorkingSQL()->CriteriaCount() == 0) {
        search->AvailableList()->SetSelected(Row(search->AvailableList(), "Max(Amount)"));
        search->AvailableDblClick(search->AvailableList());
      }
      Pick(*search, {0});
      ChooseOperator(*search, ">");
      search->ValueEdit()->SetText(c.value);
      TestKit::Click(d.btnOK);
      // If OK was refused, the dialog would stay open and Edit would not return. Cancel ends it,
      // and the checks after the loop body then report the failure.
      if (!messages.empty()) TestKit::Click(d.btnCancel);
    })) << c.value;
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(Column(view->SQL()->SQLText()->Text()), c.rows) << c.value;
  }
  // And the view prints it.
  const Lines printed = Print({view->SQL()->Calculations(0)->SQLFieldName().c_str()});
  ASSERT_EQ(printed.size(), 1u);
  // Looks for the digits within the printed text, since an amount may be printed with decimals or
  // a currency sign around them.
  EXPECT_NE(printed[0].find("300"), String::npos) << printed[0];
}

TEST_F(QueryDesigner, TheSortTabOffersNoColumnTheDatabaseCannotOrderBy) {
  const String folder = AdsShop::Instance().EdgeFolder();
  settings.SetDatabaseName(folder);
  manager->SetDataSettings(&settings);
  // A table with an ordinary column and a memo, both chosen, so Body is missing from the Sort tab
  // because of its type and not because the query lacks it.
  view = NewView("notes", {"Id", "Body"}, folder);
  view->SetSelectedTool(7);
  EXPECT_FALSE(Edit([&](TdaQueryDesignerForm& d) {
    auto* sort = d.FindPage<TdaSortPage>();
    ASSERT_EQ(d.CurrentPage(), sort);
    // The memo is no sort item the engine takes.
    EXPECT_EQ(Captions(sort->AvailableList()), Lines{"Id"});
    TestKit::Click(d.btnCancel);
  }));
}

TEST_F(QueryDesigner, OKRefusesATotalAndAFieldUnderOneOrNamingTheCauseAndTakesTwoTotals) {
  // Customers by their highest order: Max(Amount) > 100 OR CustNo = 2 has no clause to stand in;
  // Max(Amount) > 100 OR Max(Amount) < 10 goes to HAVING whole.
  view = NewView("orders", {"CustNo"});
  struct Case {
    const char* second;  // the criterion after the OR: a field or the calculation
    const char* op;
    const char* value;
    bool refused;
  };
  // The two cases differ in the criterion after the OR and its value. The refused one ends with
  // Cancel, so the second starts on the same untouched view and builds its calculation anew.
  for (const Case& c : {Case{"CustNo", "=", "2", true}, Case{"Max(Amount)", "<", "10", false}}) {
    messages.clear();
    answers = {mrOk};
    view->SetSelectedTool(4);
    const bool saved = Edit([&](TdaQueryDesignerForm& d) {
      auto* calcs = d.FindPage<TdaCalcPage>();
      calcs->SelectItems({Row(calcs->AvailableList(), "Amount")});
      calcs->SelectedList()->Items()->Item(0)->SetSelected(true);
      ChooseFunction(*calcs, "Max");
      auto* search = ShowTab<TdaSearchPage>(d);
      // In the second case the same calculation is added twice, which works because items stay in
      // the available list after they have been used.
      for (const char* field : {"Max(Amount)", c.second}) {
        search->AvailableList()->SetSelected(Row(search->AvailableList(), field));
        search->AvailableDblClick(search->AvailableList());
      }
      Pick(*search, {0});
      ChooseOperator(*search, ">");
      search->ValueEdit()->SetText("100");
      Pick(*search, {1});
      ChooseOperator(*search, c.op);
      search->ValueEdit()->SetText(c.value);
      // The OR goes below the picked row, so row 0 has to be picked again after row 1 was edited.
      // The result is Max(Amount) > 100, OR, then the second criterion.
      Pick(*search, {0});
      search->InsertORClick(nullptr);
      if (!c.refused) {
        TestKit::Click(d.btnOK);
        return;
      }
      // OK asks the close check, which refuses and keeps the dialog open.
      d.btnOKClick(d.btnOK);
      EXPECT_FALSE(d.CloseQuery());
      TestKit::Click(d.btnCancel);
    });
    EXPECT_EQ(saved, !c.refused) << c.second;
    if (c.refused) {
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0], String("Invalid SQL statement.\r\n\r\nThe search condition \"Max(orders.Amount)  > 100\" "
                                    "cannot run. A condition on a calculation cannot share an OR or a NOT with a condition on a "
                                    "field; join them with AND."));
      continue;
    }
    EXPECT_TRUE(messages.empty()) << messages.front();
    // Compared with the rows of a hand-written statement that has both conditions in HAVING, so a
    // condition lost or placed elsewhere by the designer would change the list of customers.
    EXPECT_EQ(Print({"CustNo"}),
              Column("SELECT CustNo FROM orders GROUP BY CustNo HAVING MAX(Amount) > 100 OR MAX(Amount) < 10 "
                     "ORDER BY CustNo"));
  }
}
