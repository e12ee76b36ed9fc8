// The link dialog as a query view opens it (EditLinks) over query views of the shop folder,
// driven offscreen with real clicks: the links it proposes, Add, Delete, Clear and their
// buttons, another master, Cancel, OK judged by what the report then prints, and the layout
// at two screen resolutions.
#include "report/dataaccess/design/LinkDataViewDialog.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QAbstractScrollArea>

#include <functional>
#include <vector>

#include "platform/gui/Application.h"
#include "platform/gui/Button.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Label.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/TestKit.h"
#include "report/dataaccess/Link.h"
#include "report/dataaccess/design/JoinTableDialog.h"
#include "report/dataaccess/tests/ShopReport.h"

namespace {

Lines Items(TListBox* aList) {
  Lines items;
  for (Integer i = 0; i < aList->Items()->Count(); ++i) items.push_back(aList->Items()->Strings(i));
  return items;
}

// Clicks the row that shows the text: the list's view under its frame takes the mouse.
void ClickRow(TListBox* aList, const String& aText) {
  TestKit::ProcessMessages();
  const Integer row = aList->Items()->IndexOf(aText);
  ASSERT_GE(row, 0) << aText;
  auto* area = qobject_cast<QAbstractScrollArea*>(aList->Widget());
  ASSERT_NE(area, nullptr);
  const TRect r = aList->ItemRect(row);
  const QPointF at(r.Left + 5, (r.Top + r.Bottom) / 2.0);
  for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent event(type, at, area->viewport()->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area->viewport(), &event);
  }
  TestKit::ProcessMessages();
  EXPECT_EQ(aList->ItemIndex(), row) << aText;
}

// The buttons' states as Add, Delete, Clear.
std::vector<bool> Buttons(const TdaLinkDataViewDialog& d) {
  return {d.btnAdd->Enabled(), d.btnDelete->Enabled(), d.btnClear->Enabled()};
}

class LinkDialog : public testing::Test, public ShopReport {
 protected:
  // Opens the view's link dialog over the module's master candidates; `act` runs in it and
  // closes it. How often the dialog appeared.
  int EditLinks(TdaQueryDataView* aView, const std::function<void(TdaLinkDataViewDialog&)>& act) {
    std::vector<TdaCustomDataView*> candidates;
    module->GetMasterCandidates(candidates, aView);
    int shown = 0;
    TModalResponderScope responder([&](TModalRequest& r) {
      auto* dialog = r.Kind == mkForm ? dynamic_cast<TdaLinkDataViewDialog*>(r.Subject) : nullptr;
      if (!dialog) return;
      ++shown;
      act(*dialog);
    });
    aView->EditLinks(candidates);
    TestKit::ProcessMessages();
    return shown;
  }
};

}  // namespace

TEST_F(LinkDialog, OneCandidateIsProposedByEqualAliasesAndOKPrintsTheDetailUnderItsMaster) {
  TdaADSQueryDataView* master = NewView("customer", {"CustNo", "Company"});
  Where(*master->SQL(), "CustNo", dacoLessThan, "7");
  OrderBy(*master->SQL(), "CustNo");
  TdaADSQueryDataView* detail = NewView("orders", {"OrderNo", "CustNo", "Amount"});
  OrderBy(*detail->SQL(), "OrderNo");
  LayOutMasterDetail(master, "CustNo", detail, "OrderNo");

  const int shown = EditLinks(detail, [](TdaLinkDataViewDialog& d) {
    EXPECT_EQ(d.Caption(), "Link orders as Detail");
    EXPECT_EQ(d.lblDetail->Caption(), "Detail - orders");
    EXPECT_FALSE(d.cbxMasterSQL->Visible());
    EXPECT_EQ(d.lblMasterDataView->Caption(), "Master - customer");
    EXPECT_EQ(Items(d.lbxJoin), Lines{"CustNo -> CustNo"});
    EXPECT_EQ(Items(d.lbxDetail), (Lines{"OrderNo", "Amount"}));
    EXPECT_EQ(d.lblJoin->Caption(), "Linked Fields");
    EXPECT_EQ(d.lblIncludeAll->Caption(),
              "Include all records from customer, regardless of whether any matching orders records can be found.");
    EXPECT_EQ(d.lblIncludeOnly->Caption(),
              "Include only those records from customer for which matching orders records can be found.");
    EXPECT_EQ((std::vector<String>{d.btnAdd->Caption(), d.btnDelete->Caption(), d.btnOK->Caption(), d.btnCancel->Caption()}),
              (std::vector<String>{"&Add", "&Delete", "OK", "Cancel"}));
    EXPECT_EQ(Buttons(d), (std::vector<bool>{false, false, true}));
    // A new query skips masters without details.
    EXPECT_TRUE(d.rdbIncludeOnly->Checked());
    EXPECT_FALSE(d.rdbIncludeAll->Checked());
    TestKit::Click(d.lblIncludeAll);
    EXPECT_FALSE(d.rdbIncludeOnly->Checked());
    EXPECT_TRUE(d.rdbIncludeAll->Checked());
    TestKit::Click(d.btnOK);
  });
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(detail->MasterDataView(), master);
  ASSERT_EQ(detail->SQL()->LinkCount(), 1);
  const TdaSQLLink* link = detail->SQL()->Links(0);
  EXPECT_EQ(link->MasterField()->SQLFieldName(), "CustNo");
  EXPECT_EQ(link->DetailField()->SQLFieldName(), "CustNo");
  EXPECT_FALSE(detail->SQL()->SkipWhenNoRecords());
  // By hand from the shop's rows: each customer's orders under it; 3 and 6 have none.
  EXPECT_EQ(Printed(report, form.get()), (Lines{"1", "10", "11", "22", "2", "12", "23", "3", "4", "13", "5", "14", "6"}));
}

TEST_F(LinkDialog, TwoCandidatesAddDeleteClearAnotherMasterAndCancelPutsTheLinksBack) {
  NewView("customer", {"CustNo", "Company"});
  TdaADSQueryDataView* numbers = NewView("customer", {"CustNo"});
  ASSERT_EQ(numbers->SQL()->DataPipelineName(), "customer1");
  TdaADSQueryDataView* orders = NewView("orders", {"CustNo", "OrderNo"});
  orders->AddLink(numbers, "CustNo", "CustNo");
  ASSERT_EQ(orders->SQL()->LinkCount(), 1);
  TdaSQLLink* stored = orders->SQL()->Links(0);

  const int shown = EditLinks(orders, [](TdaLinkDataViewDialog& d) {
    EXPECT_TRUE(d.cbxMasterSQL->Visible());
    EXPECT_EQ(d.cbxMasterSQL->Items()->Count(), 2);
    EXPECT_EQ(d.cbxMasterSQL->Items()->Strings(d.cbxMasterSQL->ItemIndex()), "customer1");
    EXPECT_EQ(d.lblMasterDataView->Caption(), "Master - ");
    EXPECT_EQ(Items(d.lbxJoin), Lines{"CustNo -> CustNo"});
    EXPECT_EQ(Items(d.lbxDetail), Lines{"OrderNo"});
    EXPECT_EQ(Buttons(d), (std::vector<bool>{false, false, true}));

    // The stored link deleted: its field is back in its place, before OrderNo.
    ClickRow(d.lbxJoin, "CustNo -> CustNo");
    EXPECT_EQ(Buttons(d), (std::vector<bool>{false, true, true}));
    TestKit::Click(d.btnDelete);
    EXPECT_TRUE(Items(d.lbxJoin).empty());
    EXPECT_EQ(Items(d.lbxDetail), (Lines{"CustNo", "OrderNo"}));
    EXPECT_EQ(Buttons(d), (std::vector<bool>{false, false, false}));

    // A link made here and deleted again does the same.
    ClickRow(d.lbxDetail, "OrderNo");
    EXPECT_EQ(Buttons(d), (std::vector<bool>{false, false, false}));
    ClickRow(d.lbxMaster, "CustNo");
    EXPECT_EQ(Buttons(d), (std::vector<bool>{true, false, false}));
    TestKit::Click(d.btnAdd);
    EXPECT_EQ(Items(d.lbxJoin), Lines{"OrderNo -> CustNo"});
    EXPECT_EQ(Items(d.lbxDetail), Lines{"CustNo"});
    ClickRow(d.lbxJoin, "OrderNo -> CustNo");
    TestKit::Click(d.btnDelete);
    EXPECT_EQ(Items(d.lbxDetail), (Lines{"CustNo", "OrderNo"}));

    // Clear takes every link; another master clears them too and proposes its own.
    ClickRow(d.lbxDetail, "OrderNo");
    ClickRow(d.lbxMaster, "CustNo");
    TestKit::Click(d.btnAdd);
    TestKit::Click(d.btnClear);
    EXPECT_TRUE(Items(d.lbxJoin).empty());
    EXPECT_EQ(Items(d.lbxDetail), (Lines{"CustNo", "OrderNo"}));
    ClickRow(d.lbxDetail, "OrderNo");
    ClickRow(d.lbxMaster, "CustNo");
    TestKit::Click(d.btnAdd);
    d.cbxMasterSQL->SetItemIndex(d.cbxMasterSQL->Items()->IndexOf("customer"));
    d.cbxMasterSQL->OnChange.CallIfAssigned(d.cbxMasterSQL);
    EXPECT_EQ(Items(d.lbxMaster), (Lines{"CustNo", "Company"}));
    EXPECT_EQ(Items(d.lbxJoin), Lines{"CustNo -> CustNo"});
    EXPECT_EQ(Items(d.lbxDetail), Lines{"OrderNo"});
    EXPECT_EQ(d.lblIncludeAll->Caption(),
              "Include all records from customer, regardless of whether any matching orders records can be found.");
    TestKit::Click(d.btnCancel);
  });
  EXPECT_EQ(shown, 1);
  ASSERT_EQ(orders->SQL()->LinkCount(), 1);
  EXPECT_EQ(orders->SQL()->Links(0), stored);
  EXPECT_EQ(orders->SQL()->MasterSQL(), numbers->SQL());
  EXPECT_EQ(orders->MasterDataView(), numbers);
  ASSERT_EQ(orders->SQL()->AvailableDetailLinkFieldCount(), 1);
  EXPECT_EQ(orders->SQL()->AvailableDetailLinkFields(0)->FieldName(), "OrderNo");

  // Closing the window itself is a Cancel too.
  EXPECT_EQ(EditLinks(orders, [](TdaLinkDataViewDialog& d) {
              TestKit::Click(d.btnClear);
              EXPECT_TRUE(Items(d.lbxJoin).empty());
              d.Close();
            }),
            1);
  ASSERT_EQ(orders->SQL()->LinkCount(), 1);
  EXPECT_EQ(orders->SQL()->Links(0), stored);
  EXPECT_EQ(orders->MasterDataView(), numbers);
}

// A number linked to a text would compare values of different kinds: Add says so and links
// nothing; the same fields of one kind link.
TEST_F(LinkDialog, FieldsOfDifferentKindsAreRefusedWithAWarning) {
  NewView("customer", {"CustNo", "Company"});
  TdaADSQueryDataView* orders = NewView("orders", {"OrderNo", "Amount"});
  std::vector<String> warnings;
  int shown = 0;
  TModalResponderScope responder([&](TModalRequest& r) {
    if (r.Kind == mkMessage) {
      warnings.push_back(r.Text);
      return;
    }
    auto* d = r.Kind == mkForm ? dynamic_cast<TdaLinkDataViewDialog*>(r.Subject) : nullptr;
    if (!d) return;
    ++shown;
    EXPECT_TRUE(Items(d->lbxJoin).empty());
    ClickRow(d->lbxDetail, "OrderNo");
    ClickRow(d->lbxMaster, "Company");
    TestKit::Click(d->btnAdd);
    EXPECT_EQ(warnings, (Lines{"OrderNo is a number and Company a text: fields of different kinds cannot be linked."}));
    EXPECT_TRUE(Items(d->lbxJoin).empty());
    EXPECT_EQ(Items(d->lbxDetail), (Lines{"OrderNo", "Amount"}));
    ClickRow(d->lbxMaster, "CustNo");
    TestKit::Click(d->btnAdd);
    EXPECT_EQ(Items(d->lbxJoin), Lines{"OrderNo -> CustNo"});
    EXPECT_EQ(warnings.size(), 1u);
    EXPECT_EQ(d->btnClear->Caption(), "&Clear");
    TestKit::Click(d->btnCancel);
  });
  std::vector<TdaCustomDataView*> masters;
  module->GetMasterCandidates(masters, orders);
  orders->EditLinks(masters);
  TestKit::ProcessMessages();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(orders->SQL()->LinkCount(), 0);
}

// A detail over two tables lists only the fields of its own table; the row chosen is the field
// linked, whatever fields of the joined table stand before it among the available ones.
TEST_F(LinkDialog, TheFieldLinkedIsTheOneOnTheRowWhenFieldsOfAJoinedTableAreLeftOut) {
  TdaADSQueryDataView* master = NewView("orders", {"OrderNo"});
  TdaADSQueryDataView* detail = NewView("orders", {});
  TdaSQL* sql = detail->SQL();
  {
    // Adding the table asks how it joins: on the common CustNo, as proposed.
    TModalResponderScope joinDialog([](TModalRequest& r) {
      if (auto* dialog = r.Kind == mkForm ? dynamic_cast<TdaJoinTableDialog*>(r.Subject) : nullptr)
        TestKit::Click(dialog->btnOK);
    });
    for (int i = 0; i < sql->AvailableTableCount(); ++i)
      if (sql->AvailableTables(i)->TableName() == "customer") sql->AddTable(i);
  }
  ASSERT_EQ(sql->SelectedTableCount(), 2);
  Select(*sql, "Company");
  Select(*sql, "OrderNo");
  ASSERT_TRUE(sql->AvailableDetailLinkFields(0)->IsDetail());

  const int shown = EditLinks(detail, [](TdaLinkDataViewDialog& d) {
    EXPECT_EQ(Items(d.lbxJoin), Lines{"OrderNo -> OrderNo"});
    EXPECT_TRUE(Items(d.lbxDetail).empty());
    TestKit::Click(d.btnOK);
  });
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(detail->MasterDataView(), master);
  ASSERT_EQ(sql->LinkCount(), 1);
  EXPECT_EQ(sql->Links(0)->DetailField()->FieldName(), "OrderNo");
  EXPECT_EQ(sql->Links(0)->DetailField()->TableName(), "orders");
}

// At 96 and 120 pixels per inch, worked out by hand from the resizing rules: w = width -
// Round(140 f), h = height - Round(203 f), lists w div 2 wide and Trunc(h * 0.69 * f) high.
TEST(LinkDialogLayout, TheResizingRulesAtTwoResolutions) {
  struct Case {
    Integer ppi, width, height;
    TRect detail, master, join;
    Integer comboLeft, comboWidth, addLeft, joinLabelTop, deleteTop, clearTop;
  };
  const TRect detail{12, 38, 177, 173}, master{284, 38, 449, 173}, join{12, 205, 362, 265};
  const Case cases[] = {
      // w 330, h 195, lists 165 x 134; the join list at 134 + 70.
      {96, 470, 398, {12, 38, 177, 172}, {284, 38, 449, 172}, {12, 204, 362, 265}, 326, 123, 193, 183, 204, 239},
      // The form scaled to 587.5 and 497.5, both rounded to even: w 413, h 244, lists 206 x 210;
      // Round(52.5) = 52 and Round(87.5) = 88.
      {120, 588, 498, {12, 38, 218, 248}, {355, 38, 561, 248}, {12, 298, 362, 332}, 407, 154, 241, 272, 298, 342},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ppi);
    const TdaLinkDialogLayout layout = daLinkDialogLayout(c.width, c.height, c.ppi, detail, master, join);
    EXPECT_EQ(layout.Detail, c.detail);
    EXPECT_EQ(layout.Master, c.master);
    EXPECT_EQ(layout.Join, c.join);
    EXPECT_EQ(layout.MasterComboLeft, c.comboLeft);
    EXPECT_EQ(layout.MasterComboWidth, c.comboWidth);
    EXPECT_EQ(layout.MasterLabelLeft, c.master.Left);
    EXPECT_EQ(layout.AddLeft, c.addLeft);
    EXPECT_EQ(layout.JoinLabelTop, c.joinLabelTop);
    EXPECT_EQ(layout.DeleteTop, c.deleteTop);
    EXPECT_EQ(layout.ClearTop, c.clearTop);
  }
}

namespace {

// The dialog on a screen of 120 pixels per inch.
class TLargeFontLinkDialog : public TdaLinkDataViewDialog {
  KOVAR_CLASS(TLargeFontLinkDialog, TdaLinkDataViewDialog)
  using TdaLinkDataViewDialog::TdaLinkDataViewDialog;

 protected:
  Integer ScreenPixelsPerInch() const override { return 120; }
};

}  // namespace

TEST_F(LinkDialog, TheShownFormIsScaledAndLaidOutByTheScreensResolution) {
  TdaADSQueryDataView* master = NewView("customer", {"CustNo"});
  TdaADSQueryDataView* detail = NewView("orders", {"OrderNo", "CustNo"});
  struct Case {
    Integer ppi, width, height;
    TRect detail, join;
  };
  const Case cases[] = {{96, 470, 398, {12, 38, 177, 172}, {12, 204, 362, 265}},
                        {120, 588, 498, {12, 38, 218, 248}, {12, 298, 362, 332}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ppi);
    std::unique_ptr<TdaLinkDataViewDialog> dialog(c.ppi == 96 ? new TdaLinkDataViewDialog(nullptr)
                                                              : new TLargeFontLinkDialog(nullptr));
    dialog->SetDetailSQL(detail->SQL());
    dialog->SetMasterSQLList({master->SQL()});
    int shown = 0;
    TModalResponderScope responder([&](TModalRequest& r) {
      if (r.Kind != mkForm || r.Subject != dialog.get()) return;
      ++shown;
      EXPECT_EQ(dialog->Width(), c.width);
      EXPECT_EQ(dialog->Height(), c.height);
      EXPECT_EQ(dialog->lbxDetail->BoundsRect(), c.detail);
      EXPECT_EQ(dialog->lbxJoin->Top(), c.join.Top);
      EXPECT_EQ(dialog->lbxJoin->Height(), c.join.Height());
      // Its scaled design size is also the smallest it takes, from the program or the user.
      EXPECT_EQ(dialog->Widget()->minimumSize(), QSize(c.width, c.height));
      dialog->SetBounds(dialog->Left(), dialog->Top(), c.width - 100, c.height - 100);
      EXPECT_EQ(dialog->Width(), c.width);
      EXPECT_EQ(dialog->Height(), c.height);
      EXPECT_EQ(dialog->lbxDetail->BoundsRect(), c.detail);
      TestKit::Click(dialog->btnCancel);
    });
    EXPECT_FALSE(dialog->Execute());
    EXPECT_EQ(shown, 1);
  }
  EXPECT_EQ(detail->SQL()->LinkCount(), 0);
}
