// The query designer run as the data workspace runs it, by the wizard manager's EditDataView on
// a query view over the shop folder, its dialog driven offscreen: the close rules, the tool that
// picks the first tab, the two-list pages' moves, and what the view prints after OK.
#include "report/dataaccess/design/QueryDesigner.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>

#include "platform/gui/Application.h"
#include "platform/gui/Button.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/TestKit.h"
#include "report/dataaccess/Field.h"
#include "report/dataaccess/design/DataWizardManager.h"
#include "report/dataaccess/design/QueryDesignerForm.h"
#include "report/dataaccess/design/QueryFieldPage.h"
#include "report/dataaccess/design/QueryTablePage.h"
#include "report/dataaccess/tests/ShopReport.h"
#include "report/designer/ReportListView.h"
#include "report/foundation/tests/PrivateSettingsStorage.h"

namespace {

Lines Captions(TppListView* aList) {
  Lines rows;
  for (int i = 0; i < aList->Items()->Count(); ++i) rows.push_back(aList->Items()->Item(i)->Caption());
  return rows;
}

Lines SelectFieldAliases(TdaSQL* aSQL) {
  Lines aliases;
  for (int i = 0; i < aSQL->SelectFieldCount(); ++i) aliases.push_back(aSQL->SelectFields(i)->Alias());
  return aliases;
}

TListItem* Row(TppListView* aList, const String& aCaption) {
  for (int i = 0; i < aList->Items()->Count(); ++i)
    if (aList->Items()->Item(i)->Caption() == aCaption) return aList->Items()->Item(i);
  ADD_FAILURE() << aCaption;
  return nullptr;
}

// Makes the page's tab the active one, as a click on the tab does.
template <class T>
T* ShowTab(TdaQueryDesignerForm& aForm) {
  T* page = aForm.FindPage<T>();
  EXPECT_NE(page, nullptr);
  if (!page) return nullptr;
  aForm.pgcDesigner->SetActivePage(page->TabSheet());
  aForm.pgcDesignerChange(aForm.pgcDesigner);
  return page;
}

class QueryDesigner : public testing::Test, public ShopReport {
 protected:
  void SetUp() override {
    view = NewView("customer", {"CustNo"});
    settings.SetSessionType("ADSSession");
    settings.SetDatabaseName("Shop");
    settings.SetDatabaseType(dtADS);
    settings.SetSQLType(sqSQL2);
    manager->SetDataModule(module);
    manager->SetDataSettings(&settings);
  }

  // Opens the designer on the view through the manager; `act` runs in the shown dialog and
  // leaves it closed. Message boxes take the answers queued, in order (none: the default).
  bool Edit(const std::function<void(TdaQueryDesignerForm&)>& act) {
    shown = 0;
    bool result = false;
    TModalResponderScope responder([&](TModalRequest& r) {
      if (r.Kind == mkMessage) {
        messages.push_back(r.Text);
        if (!answers.empty()) {
          r.Result = answers.front();
          answers.pop_front();
        }
        return;
      }
      auto* form = r.Kind == mkForm ? dynamic_cast<TdaQueryDesignerForm*>(r.Subject) : nullptr;
      if (!form) return;
      ++shown;
      act(*form);
    });
    result = manager->EditDataView(view);
    TestKit::ProcessMessages();
    return result;
  }

  // Lays the view out as one detail band printing the fields given.
  Lines Print(std::initializer_list<const char*> aFields) {
    TppDataPipeline* pipeline = view->GetDataPipeline(0);
    report->SetDataPipeline(pipeline);
    auto* band = new TppDetailBand(form.get());
    band->SetReport(report);
    band->SetmmHeight(5000);
    Integer left = 0;
    for (const char* field : aFields) {
      AddText(form.get(), band, pipeline, field, left);
      left += 40000;
    }
    return Printed(report, form.get());
  }

  TPrivateSettingsStorage storage{"query-designer-test"};
  TdaADSQueryDataView* view = nullptr;
  TppDataSettings settings{nullptr};
  std::unique_ptr<TdaDataWizardManager> manager = std::make_unique<TdaDataWizardManager>(nullptr);
  Lines messages;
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
    ASSERT_EQ(d.pgcDesigner->PageCount(), 2);
    EXPECT_EQ(d.pgcDesigner->Pages(0)->Caption(), "Tables");
    EXPECT_EQ(d.pgcDesigner->Pages(1)->Caption(), "Fields");
    // Tool 0: the Tables tab, built and loaded; the Fields tab is not built yet.
    auto* tables = d.FindPage<TdaTablePage>();
    EXPECT_EQ(d.CurrentPage(), tables);
    EXPECT_TRUE(tables->Built());
    EXPECT_FALSE(d.FindPage<TdaFieldPage>()->Built());
    EXPECT_EQ(Captions(tables->SelectedList()), Lines{"customer"});
    EXPECT_FALSE(d.WorkingSQL()->Modified()) << "loading is no change";
    d.Close();
  }));
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(SelectFieldAliases(view->SQL()), Lines{"CustNo"});
}

TEST_F(QueryDesigner, TheCloseBoxAfterAChangeAsksAndYesHandsTheQueryToTheView) {
  view->SetSelectedTool(3);
  auto addCompany = [](TdaQueryDesignerForm& d) {
    auto* fields = d.FindPage<TdaFieldPage>();
    ASSERT_EQ(d.CurrentPage(), fields) << "tool 3 opens the Fields tab";
    fields->SelectItems({Row(fields->AvailableList(), "Company")});
    EXPECT_TRUE(d.WorkingSQL()->Modified());
  };
  // Cancel keeps the dialog open; No closes it and the view keeps its query.
  answers = {mrCancel, mrNo};
  EXPECT_FALSE(Edit([&](TdaQueryDesignerForm& d) {
    addCompany(d);
    EXPECT_FALSE(d.CloseQuery());
    d.Close();
  }));
  EXPECT_EQ(messages, (Lines{"Save changes to customer ?", "Save changes to customer ?"}));
  EXPECT_EQ(SelectFieldAliases(view->SQL()), Lines{"CustNo"});

  // Cancel closes without a question and drops the change.
  messages.clear();
  EXPECT_FALSE(Edit([&](TdaQueryDesignerForm& d) {
    addCompany(d);
    TestKit::Click(d.btnCancel);
  }));
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(SelectFieldAliases(view->SQL()), Lines{"CustNo"});

  // Yes validates, and the view takes the query: the next print has the new column.
  answers = {mrYes};
  EXPECT_TRUE(Edit([&](TdaQueryDesignerForm& d) {
    addCompany(d);
    d.Close();
  }));
  EXPECT_EQ(messages, Lines{"Save changes to customer ?"});
  EXPECT_EQ(SelectFieldAliases(view->SQL()), (Lines{"CustNo", "Company"}));
  EXPECT_FALSE(view->SQL()->Modified());
  const Lines printed = Print({"CustNo", "Company"});
  ASSERT_GE(printed.size(), 4u);
  EXPECT_EQ(printed[0], "1");
  EXPECT_EQ(printed[1], "Kovar Supplies");
  EXPECT_EQ(printed[3], "O'Brien");
}

TEST_F(QueryDesigner, TheFirstPageBuiltBeforeTheFormShowsHasItsMoveButtonsAtTheTop) {
  view->SetSelectedTool(3);
  Edit([&](TdaQueryDesignerForm& d) {
    auto* fields = d.FindPage<TdaFieldPage>();
    ASSERT_TRUE(fields->Built());
    EXPECT_EQ(fields->MoveUpButton()->Top(), 0);
    EXPECT_EQ(fields->MoveDownButton()->Top(), 17);
    TestKit::Click(d.btnCancel);
  });
  view->SetSelectedTool(0);
  Edit([&](TdaQueryDesignerForm& d) {
    auto* fields = ShowTab<TdaFieldPage>(d);
    ASSERT_TRUE(fields->Built());
    EXPECT_EQ(d.CurrentPage(), fields);
    EXPECT_EQ(fields->MoveUpButton()->Top(), 43);
    EXPECT_EQ(fields->MoveDownButton()->Top(), 84);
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
    fields->SelectAll();
    EXPECT_TRUE(fields->MoveUpButton()->Enabled());
    ASSERT_EQ(Captions(chosen), (Lines{"CustNo", "Company", "Active", "Order Date"}));
    EXPECT_TRUE(fields->AllFieldsBox()->Checked());
    // As the Search page's list allows.
    chosen->SetMultiSelect(true);
    chosen->ClearSelection();
    chosen->Items()->Item(1)->SetSelected(true);
    chosen->Items()->Item(3)->SetSelected(true);
    TestKit::Click(fields->MoveUpButton());
    EXPECT_EQ(Captions(chosen), (Lines{"Company", "CustNo", "Order Date", "Active"}));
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
    chosen->Column(0)->SetWidth(chosen->Width() - 10);
    fields->PlaceEditor(&probe, chosen->Items()->Item(0), 1, TdaCellEditorKind::Edit);
    EXPECT_FALSE(probe.Visible());
    chosen->Column(0)->SetWidth(100);
    fields->PlaceEditor(&probe, chosen->Items()->Item(0), 1, TdaCellEditorKind::Edit);
    EXPECT_TRUE(probe.Visible());
    EXPECT_EQ(probe.Left(), chosen->Items()->Item(0)->DisplayRect(drBounds).Left + 100 + 3);
    TestKit::Click(d.btnCancel);
  });
}
