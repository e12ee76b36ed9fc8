// The join dialog as a query opens it when a table is added or its join edited, over the shop
// folder's customer and orders (twice: the items table's fields are left unread for the meta data
// dialog's test), driven offscreen with real clicks: what it lists, Add,
// Remove, the operator list over the selected row, another table joined to, Cancel and OK, and
// what the query holds afterwards.
#include "report/dataaccess/design/JoinTableDialog.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QAbstractScrollArea>

#include <functional>
#include <vector>

#include "platform/components/ComponentStreams.h"
#include "platform/gui/Application.h"
#include "platform/gui/Button.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Label.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/TestKit.h"
#include "report/dataaccess/ADSSession.h"
#include "report/dataaccess/Table.h"
#include "report/dataaccess/tests/ShopReport.h"
#include "report/designer/toolwindows/ReportListView.h"

namespace {

Lines Items(TStrings* aItems) {
  Lines items;
  for (Integer i = 0; i < aItems->Count(); ++i) items.push_back(aItems->Strings(i));
  return items;
}

// The rows of the joins list as "own | operator | other".
Lines Rows(const TdaJoinTableDialog& d) {
  Lines rows;
  for (int i = 0; i < d.lvJoins->Items()->Count(); ++i) {
    TListItem* item = d.lvJoins->Items()->Item(i);
    rows.push_back(item->Caption() + " | " + item->SubItems()->Strings(0) + " | " + item->SubItems()->Strings(1));
  }
  return rows;
}

// A click at a point of the list's client area, delivered to the rows' viewport as a real one is.
void ClickViewport(TWinControl* aList, const QPointF& aClientAt, Qt::KeyboardModifiers aModifiers = Qt::NoModifier) {
  auto* area = qobject_cast<QAbstractScrollArea*>(aList->Widget());
  ASSERT_NE(area, nullptr);
  const QPointF aAt = QPointF(area->viewport()->mapFrom(area, aClientAt.toPoint()));
  for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent event(type, aAt, area->viewport()->mapToGlobal(aAt), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, aModifiers);
    QCoreApplication::sendEvent(area->viewport(), &event);
  }
  TestKit::ProcessMessages();
}

void ClickField(TListBox* aList, const String& aField) {
  TestKit::ProcessMessages();
  const Integer row = aList->Items()->IndexOf(aField);
  ASSERT_GE(row, 0) << aField;
  const TRect r = aList->ItemRect(row);
  ClickViewport(aList, QPointF(r.Left + 5, (r.Top + r.Bottom) / 2.0));
  EXPECT_EQ(aList->ItemIndex(), row) << aField;
}

void ClickRow(TppListView* aView, int aRow, Qt::KeyboardModifiers aModifiers = Qt::NoModifier) {
  TestKit::ProcessMessages();
  const TRect r = aView->Items()->Item(aRow)->DisplayRect(drBounds);
  ClickViewport(aView, QPointF(r.Left + 5, (r.Top + r.Bottom) / 2.0), aModifiers);
}

void Choose(TComboBox* aCombo, const String& aText) {
  const Integer index = aCombo->Items()->IndexOf(aText);
  ASSERT_GE(index, 0) << aText;
  aCombo->SetItemIndex(index);
  aCombo->OnChange.CallIfAssigned(aCombo);
}

// customer, orders joined on CustNo (common names) and orders again, joined on OrderNo in the
// dialog (a table is never joined to itself on common names).
class JoinDialog : public testing::Test, public ShopReport {
 protected:
  void SetUp() override {
    view = NewView("customer", {"CustNo"});
    sql = view->SQL();
    // As the designer keeps them, so orders can be chosen twice.
    sql->KeepSelectedTablesAvailable = true;
    sql->InvalidateLists(true, true);
    NoDialog([&] {
      customer = sql->SelectedTables(0);
      orders = AddTable("orders");
      orders2 = AddTable("orders");
    });
    ASSERT_NE(orders, nullptr);
    ASSERT_NE(orders2, nullptr);
    ASSERT_NE(orders->SQLAlias(), orders2->SQLAlias());
  }

  TdaTable* AddTable(const String& aName) {
    for (int i = 0; i < sql->AvailableTableCount(); ++i)
      if (sql->AvailableTables(i)->TableName() == aName) return sql->AddTable(i);
    ADD_FAILURE() << aName;
    return nullptr;
  }

  // Runs `body` with every join dialog closed by OK, joining on OrderNo where it proposes nothing.
  void NoDialog(const std::function<void()>& body) {
    TModalResponderScope responder([](TModalRequest& r) {
      auto* dialog = r.Kind == mkForm ? dynamic_cast<TdaJoinTableDialog*>(r.Subject) : nullptr;
      if (!dialog) return;
      if (dialog->lvJoins->Items()->Count() == 0) {
        dialog->lbxFields->SetItemIndex(dialog->lbxFields->Items()->IndexOf("OrderNo"));
        dialog->lbxJoinFields->SetItemIndex(dialog->lbxJoinFields->Items()->IndexOf("OrderNo"));
        dialog->btnAddClick(dialog);
      }
      TestKit::Click(dialog->btnOK);
    });
    body();
  }

  // Edits the join of aTable to aExisting in the dialog; `act` runs in it and closes it. How often
  // the dialog appeared; the messages shown go to `messages`.
  int Edit(TdaTable* aExisting, TdaTable* aTable, const std::function<void(TdaJoinTableDialog&)>& act,
           bool* aOk = nullptr) {
    int shown = 0;
    TModalResponderScope responder([&](TModalRequest& r) {
      if (r.Kind == mkMessage) {
        messages.push_back(r.Text);
        return;
      }
      auto* dialog = r.Kind == mkForm ? dynamic_cast<TdaJoinTableDialog*>(r.Subject) : nullptr;
      if (!dialog) return;
      ++shown;
      act(*dialog);
    });
    const bool ok = sql->ShowJoinDialog(aExisting->SQLAlias(), aTable->SQLAlias());
    if (aOk) *aOk = ok;
    TestKit::ProcessMessages();
    return shown;
  }

  TdaADSQueryDataView* view = nullptr;
  TdaSQL* sql = nullptr;
  TdaTable* customer = nullptr;
  TdaTable* orders = nullptr;
  TdaTable* orders2 = nullptr;
  Lines messages;
};

}  // namespace

TEST_F(JoinDialog, ListsBothTablesAndTheJoinAndOKStoresAddedPairsAndTheirOperators) {
  const int components = sql->ComponentCount();
  bool ok = false;
  const int shown = Edit(customer, orders, [&](TdaJoinTableDialog& d) {
    EXPECT_EQ(d.Caption(), "Join Table");
    EXPECT_EQ(d.ClientWidth(), 493);
    EXPECT_EQ(d.ClientHeight(), 362);
    EXPECT_EQ(d.lblJoinTable->Caption(), "Join orders Table with");
    EXPECT_EQ(d.lblLocalTable->Caption(), "orders Fields");
    EXPECT_EQ(d.lblForeignTable->Caption(), "customer Fields");
    EXPECT_EQ(d.lvJoins->Column(0)->Caption(), "orders Field");
    EXPECT_EQ(d.lvJoins->Column(1)->Caption(), "Operator");
    EXPECT_EQ(d.lvJoins->Column(2)->Caption(), "customer Field");
    EXPECT_EQ(d.lvJoins->Column(0)->Width(), 200);
    EXPECT_EQ(d.lvJoins->Column(1)->Width(), 83);
    // The last column takes what is left of the list's width.
    EXPECT_GE(d.lvJoins->Column(2)->Width(), 196);
    // The engine has no right or full outer join.
    EXPECT_EQ(Items(d.cbxJoinTypes->Items()), (Lines{"Inner", "Left Outer"}));
    EXPECT_EQ(d.cbxJoinTypes->ItemIndex(), 0);
    EXPECT_EQ(Items(d.cbxOperators->Items()), (Lines{"=", "<>", ">", ">=", "<", "<="}));
    EXPECT_EQ(Items(d.cbxTables->Items()), (Lines{"customer", "orders (2)"}));
    EXPECT_EQ(d.cbxTables->ItemIndex(), 0);
    EXPECT_EQ(Items(d.lbxFields->Items()), (Lines{"OrderNo", "CustNo", "Amount"}));
    EXPECT_EQ(Items(d.lbxJoinFields->Items()), (Lines{"CustNo", "Company", "Active", "Order Date"}));
    EXPECT_EQ(d.lbxFields->ItemIndex(), -1);
    // The join the common field names made, edited on a copy of the table.
    EXPECT_EQ(Rows(d), Lines{"orders.CustNo  | = | customer.CustNo "});
    EXPECT_NE(d.EditedTable(), orders);
    EXPECT_EQ(d.btnAdd->Enabled(), false);
    EXPECT_EQ(d.btnRemove->Enabled(), false);
    EXPECT_FALSE(d.cbxOperators->Visible());

    ClickField(d.lbxFields, "OrderNo");
    EXPECT_FALSE(d.btnAdd->Enabled());
    ClickField(d.lbxJoinFields, "CustNo");
    EXPECT_TRUE(d.btnAdd->Enabled());
    TestKit::Click(d.btnAdd);
    EXPECT_FALSE(d.btnAdd->Enabled());
    EXPECT_EQ(d.lbxFields->ItemIndex(), -1);
    ASSERT_EQ(d.lvJoins->Items()->Count(), 2);

    ClickRow(d.lvJoins, 1);
    EXPECT_EQ(d.lvJoins->SelCount(), 1);
    EXPECT_TRUE(d.cbxOperators->Visible());
    EXPECT_TRUE(d.btnRemove->Enabled());
    EXPECT_EQ(d.cbxOperators->Left(), 204);
    EXPECT_EQ(d.cbxOperators->Width(), 87);
    EXPECT_EQ(d.cbxOperators->Top(), d.lvJoins->Items()->Item(1)->DisplayRect(drBounds).Top + d.lvJoins->Top());
    Choose(d.cbxOperators, ">=");
    EXPECT_EQ(d.lvJoins->Items()->Item(1)->SubItems()->Strings(0), ">=");

    // Two rows: no operator list, Remove still there.
    ClickRow(d.lvJoins, 0, Qt::ControlModifier);
    EXPECT_EQ(d.lvJoins->SelCount(), 2);
    EXPECT_FALSE(d.cbxOperators->Visible());
    EXPECT_TRUE(d.btnRemove->Enabled());
    ClickRow(d.lvJoins, 0);
    EXPECT_EQ(d.lvJoins->SelCount(), 1);
    TestKit::Click(d.btnRemove);
    EXPECT_EQ(d.lvJoins->Items()->Count(), 1);
    Choose(d.cbxJoinTypes, "Left Outer");
    TestKit::Click(d.btnOK);
  }, &ok);
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(orders->JoinType(), dajtLeftOuter);
  ASSERT_EQ(orders->JoinCount(), 1);
  const TdaTableJoin* join = orders->Joins(0);
  EXPECT_EQ(join->Operator(), dajoGreaterThanOrEqualTo);
  EXPECT_EQ(join->OwnField()->FieldName(), "OrderNo");
  EXPECT_EQ(join->OtherField()->FieldName(), "CustNo");
  EXPECT_EQ(join->OtherField()->TableSQLAlias(), customer->SQLAlias());
  // The working copy, the removed join and the listed fields went with the dialog.
  EXPECT_EQ(sql->ComponentCount(), components);
}

TEST_F(JoinDialog, CancelLeavesTheTableAsItWasAndFreesThePairsMade) {
  const String before = ComponentToText(sql);
  const int components = sql->ComponentCount();
  bool ok = true;
  const int shown = Edit(customer, orders, [](TdaJoinTableDialog& d) {
    ClickField(d.lbxFields, "Amount");
    ClickField(d.lbxJoinFields, "CustNo");
    TestKit::Click(d.btnAdd);
    ClickRow(d.lvJoins, 0);
    Choose(d.cbxOperators, "<>");
    // A double click removes the selected row, the pair the table came with.
    TestKit::DblClick(d.lvJoins, 10, d.lvJoins->Items()->Item(0)->DisplayRect(drBounds).Top + 5);
    EXPECT_EQ(Rows(d), Lines{"orders.Amount  | = | customer.CustNo "});
    Choose(d.cbxJoinTypes, "Left Outer");
    TestKit::Click(d.btnCancel);
  }, &ok);
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(ok);
  EXPECT_EQ(ComponentToText(sql), before);
  EXPECT_EQ(sql->ComponentCount(), components);
}

TEST_F(JoinDialog, AnotherTableJoinedToDiscardsEveryPairAndOKWithoutPairsIsRefused) {
  const int components = sql->ComponentCount();
  bool ok = false;
  const int shown = Edit(orders, orders2, [&](TdaJoinTableDialog& d) {
    EXPECT_EQ(Items(d.cbxTables->Items()), (Lines{"customer", "orders"}));
    EXPECT_EQ(d.lvJoins->Items()->Count(), 1);
    ClickField(d.lbxFields, "Amount");
    ClickField(d.lbxJoinFields, "Amount");
    TestKit::Click(d.btnAdd);
    EXPECT_EQ(d.lvJoins->Items()->Count(), 2);
    ClickRow(d.lvJoins, 1);
    Choose(d.cbxTables, "customer");
    EXPECT_EQ(d.ForeignTable(), customer);
    EXPECT_EQ(d.lvJoins->Items()->Count(), 0);
    EXPECT_FALSE(d.cbxOperators->Visible());
    EXPECT_FALSE(d.btnRemove->Enabled());
    EXPECT_EQ(d.lblForeignTable->Caption(), "customer Fields");
    EXPECT_EQ(d.lvJoins->Column(2)->Caption(), "customer Field");
    EXPECT_EQ(Items(d.lbxJoinFields->Items()), (Lines{"CustNo", "Company", "Active", "Order Date"}));
    TestKit::Click(d.btnOK);
    EXPECT_EQ(messages, Lines{"Join fields have not been selected."});
    EXPECT_TRUE(d.Visible());
    ClickField(d.lbxFields, "CustNo");
    ClickField(d.lbxJoinFields, "CustNo");
    TestKit::Click(d.btnAdd);
    TestKit::Click(d.btnOK);
  }, &ok);
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(ok);
  ASSERT_EQ(orders2->JoinCount(), 1);
  EXPECT_EQ(orders2->Joins(0)->OwnField()->FieldName(), "CustNo");
  EXPECT_EQ(orders2->JoinedToSQLAlias(), customer->SQLAlias());
  EXPECT_EQ(sql->ComponentCount(), components);
}

namespace {

// A session over a database that takes every join type.
class TAllJoinsSession : public TdaADSSession {
 public:
  TAllJoinsSession() : TdaADSSession(nullptr) {}
  bool TakesJoinType(TdaJoinType, TppDatabaseType) override { return true; }
};

}  // namespace

TEST_F(JoinDialog, OffersTheJoinTypesTheSessionsDatabaseTakesAndTheTableAlreadyHas) {
  TdaSession* engine = sql->Session();
  TAllJoinsSession allJoins;
  struct Case {
    const char* name;
    TdaSession* session;
    TdaJoinType before;
    Lines offered;
    const char* shown;
    const char* chosen;
    TdaJoinType after;
  };
  const Case cases[] = {
      {"the engine", engine, dajtInner, {"Inner", "Left Outer"}, "Inner", "Left Outer", dajtLeftOuter},
      {"every join", &allJoins, dajtInner, {"Inner", "Full Outer", "Left Outer", "Right Outer"}, "Inner",
       "Right Outer", dajtRightOuter},
      // A type a layout brought is shown as it is, not changed behind the user's back.
      {"the engine, a right outer join", engine, dajtRightOuter, {"Inner", "Left Outer", "Right Outer"},
       "Right Outer", "Inner", dajtInner},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sql->SetSession(c.session);
    orders->SetJoinType(c.before);
    bool ok = false;
    EXPECT_EQ(Edit(customer, orders, [&](TdaJoinTableDialog& d) {
      EXPECT_EQ(Items(d.cbxJoinTypes->Items()), c.offered);
      EXPECT_EQ(d.cbxJoinTypes->Text(), c.shown);
      Choose(d.cbxJoinTypes, c.chosen);
      TestKit::Click(d.btnOK);
    }, &ok), 1);
    EXPECT_TRUE(ok);
    EXPECT_EQ(orders->JoinType(), c.after);
  }
  sql->SetSession(engine);
  // What the engine offers runs there.
  orders->SetJoinType(dajtLeftOuter);
  EXPECT_FALSE(Column(sql->SQLText()->Text()).empty());
}
