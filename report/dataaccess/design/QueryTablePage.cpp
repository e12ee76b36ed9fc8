/*
 * Moves tables between the available and the selected list by adding them to the query or removing
 * them from it. Whether a table may be added, and how it is drawn, depends on its being joinable
 * and on whether the query allows manual joins. In the manual case a small button over the
 * selected row opens the join dialog. Removing a table reloads both lists, since other tables can
 * go with it, and the inherited load is followed by setting the Distinct box from the query.
 */
#include "report/dataaccess/design/QueryTablePage.h"

#include "platform/gui/Button.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/Label.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/Panel.h"
#include "report/dataaccess/DataDictionary.h"
#include "report/dataaccess/SQL.h"
#include "report/dataaccess/Table.h"
#include "report/designer/toolwindows/ReportListView.h"
#include "report/foundation/ReportUtils.h"
#include "report/foundation/ResourceManager.h"

namespace {

// A dictionary that joins the tables itself.
bool AutoJoins(TdaSQL* aSQL) { return aSQL->DataDictionary() && aSQL->DataDictionary()->AutoJoin(); }

}  // namespace

TdaTablePage::TdaTablePage(TComponent* aForm, TPageControl* aPageControl) : TdaDualListPage(aForm, aPageControl) {
  if (TabSheet()) TabSheet()->SetCaption(GetCaption());
}

String TdaTablePage::GetCaption() { return ppLoadStr(836); }

void TdaTablePage::AddSelectedColumns(TppListView* aListView) {
  // The order is that of the cells SelectedToListItem writes: alias, table name, SQL alias, join
  // type. The join button is placed by the widths of these four columns.
  for (const int message : {833, 834, 830, 782}) {
    auto* column = static_cast<TListColumn*>(aListView->Columns()->Add());
    column->SetCaption(ppLoadStr(message));
    column->SetWidth(100);
  }
}

void TdaTablePage::CreateControls() {
  inherited::CreateControls();
  if (!AvailableList()) return;
  TopHeaderLabel()->SetCaption(ppLoadStr(728));
  BottomHeaderLabel()->SetCaption(ppLoadStr(824));
  for (const int message : {833, 834}) {
    auto* column = static_cast<TListColumn*>(AvailableList()->Columns()->Add());
    column->SetCaption(ppLoadStr(message));
    column->SetWidth(100);
  }
  AvailableList()->SetCustomDraw(true);
  AvailableList()->OnItemStyle = TppItemStyleEvent(this, &TdaTablePage::DrawAvailableItem);
  // When selected tables stay available, an added table isn't moved out of the upper list, so the
  // same table can be picked again.
  moveItems_ = !SQL()->KeepSelectedTablesAvailable;

  distinct_ = NewHeaderCheckBox(ppLoadStr(754), TNotifyEvent(this, &TdaTablePage::DistinctClick));

  // Without manual joins the panel stays null, and ShowEditors and SelectedItemChange then have
  // nothing to show or place.
  if (SQL()->AllowsManualJoins()) {
    joinPanel_ = new TPanel(TabSheet());
    // The panel shares the list's parent rather than lying inside the list, so it can float over a
    // row and is placed in the parent's coordinates.
    joinPanel_->SetParent(SelectedList()->Parent());
    joinPanel_->SetBevelOuter(bvNone);
    joinPanel_->SetCaption(String());
    joinPanel_->SetBounds(0, 0, 16, 16);
    joinPanel_->SetVisible(false);
    joinButton_ = new TSpeedButton(TabSheet());
    joinButton_->SetParent(joinPanel_);
    joinButton_->SetBounds(0, 0, 16, 16);
    joinButton_->OnClick = TNotifyEvent(this, &TdaTablePage::JoinClick);
  }
}

void TdaTablePage::LoadValues() {
  inherited::LoadValues();
  if (!distinct_) return;
  // The flag keeps DistinctClick from marking the query modified when the box is merely loaded.
  filling_ = true;
  distinct_->SetChecked(SQL()->Distinct());
  filling_ = false;
}

// Without a query nothing is stale, so no reload is asked for.
bool TdaTablePage::NeedsReload() { return SQL() && SQL()->AllTablesStale(); }

void TdaTablePage::AvailableToListItem(TObject* aItem, TListItem* aListItem) {
  auto* table = static_cast<TdaTable*>(aItem);
  aListItem->SetCaption(table->TableAlias());
  aListItem->SubItems()->Clear();
  aListItem->SubItems()->Add(table->TableName());
  aListItem->SetData(table);
}

void TdaTablePage::SelectedToListItem(TObject* aItem, TListItem* aListItem) {
  auto* table = static_cast<TdaTable*>(aItem);
  aListItem->SetCaption(table->TableAlias());
  aListItem->SubItems()->Clear();
  aListItem->SubItems()->Add(table->TableName());
  aListItem->SubItems()->Add(table->SQLAlias());
  // The first table joins nothing.
  aListItem->SubItems()->Add(table->JoinCount() > 0 ? table->JoinTypeDisplayText() : String());
  aListItem->SetData(table);
}

TObject* TdaTablePage::GetAvailable(int aIndex) { return SQL()->AvailableTables(aIndex); }
int TdaTablePage::AvailableCount() { return SQL() ? SQL()->AvailableTableCount() : 0; }
TObject* TdaTablePage::GetSelected(int aIndex) { return SQL()->SelectedTables(aIndex); }
int TdaTablePage::SelectedCount() { return SQL() ? SQL()->SelectedTableCount() : 0; }

void TdaTablePage::DrawAvailableItem(TObject*, TListItem* aItem, bool& aBold, bool& aEnabled) {
  // The row's data is the table; a row without one keeps the style it came with.
  const auto* table = aItem ? static_cast<const TdaTable*>(aItem->Data()) : nullptr;
  if (!table || !SQL()) return;
  // Where the dictionary joins tables and manual joins are allowed too, every table can be added,
  // and bold picks out those that are joinable. With no table selected yet, none is bold. In the
  // other case a table that can't be joined is drawn disabled.
  if (AutoJoins(SQL()) && SQL()->AllowsManualJoins()) {
    aEnabled = true;
    aBold = SQL()->SelectedTableCount() > 0 && table->Joinable();
  } else {
    aEnabled = table->Joinable();
    aBold = false;
  }
}

TObject* TdaTablePage::AddSelected(int aIndex) {
  TdaTable* table = SQL()->AvailableTables(aIndex);
  // Without manual joins there is no way to link a table that isn't joinable, so it is refused and
  // null is returned before the query is touched.
  if (!table->Joinable() && !SQL()->AllowsManualJoins()) return nullptr;
  // The partner is looked up before the table is added, because AddTable takes it as an argument.
  const int partner = SQL()->JoinPartnerIndex(table);
  TdaTable* added = SQL()->AddTable(aIndex, partner);
  // Only a query without a name takes one from the table. The first table added to an unnamed
  // query names it, and later ones leave the name alone.
  if (added && SQL()->DataPipelineName().empty()) SQL()->SetDataPipelineName(ppTextToIdentifier(added->TableAlias()));
  return added;
}

TObject* TdaTablePage::RemoveSelected(int aIndex, bool&) {
  TdaTable* back = SQL()->RemoveTable(aIndex);
  // The tables joined to it went too: both lists are read again.
  if (back) LoadValues();
  return back;
}

void TdaTablePage::ShowEditors(bool aVisible) {
  if (joinPanel_) joinPanel_->SetVisible(aVisible);
}

void TdaTablePage::SelectedItemChange(TObject*, TListItem* aItem, bool aSelected) {
  if (activating_ || destroying_ || !SelectedList()) return;
  // The join button needs a single selected row below the first: row 0 has no earlier table to
  // join to.
  if (aSelected && aItem && SelectedList()->SelCount() <= 1 && aItem->Index() > 0) {
    if (joinPanel_) {
      // The widths add up to the right edge of the join type column, and the button is set back
      // from there by its own width. With four columns of 100 and a button of 16, the panel's left
      // is 400 - 16 = 384.
      Integer left = 0;
      for (Integer i = 0; i < 4 && i < SelectedList()->Columns()->Count(); ++i)
        left += SelectedList()->Column(i)->Width();
      const Integer size = joinButton_->Height();
      joinPanel_->SetLeft(left - joinButton_->Width());
      // The row's top is measured within the list, so the button's height and 6 more are added: a
      // row at 20 puts the panel at 20 + 16 + 6 = 42.
      joinPanel_->SetTop(aItem->DisplayRect(drBounds).Top + size + 6);
      joinPanel_->BringToFront();
    }
    ShowEditors(true);
  } else {
    ShowEditors(false);
  }
}

void TdaTablePage::JoinClick(TObject*) {
  // A join takes two tables, so with fewer there is nothing to edit.
  if (!SQL() || SQL()->SelectedTableCount() < 2) return;
  TListItem* row = SelectedList()->Selected();
  auto* table = row ? static_cast<TdaTable*>(row->Data()) : nullptr;
  if (!table || table->JoinCount() == 0) return;
  // The dialog gets the partner's alias first and this table's second. The row is written again
  // only when it returns true, as the join type shown may have changed.
  if (SQL()->ShowJoinDialog(table->JoinedToSQLAlias(), table->SQLAlias())) SelectedToListItem(table, row);
}

void TdaTablePage::DistinctClick(TObject*) {
  // Changes made by LoadValues or during activation are passed over, so only a user's click alters
  // the query.
  if (filling_ || activating_ || !SQL()) return;
  SQL()->SetDistinct(distinct_->Checked());
  SQL()->SetModified();
}
