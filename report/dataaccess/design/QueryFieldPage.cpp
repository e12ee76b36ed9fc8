/*
 * Shows the query's select fields in the two lists and turns moves, sorting and renaming into
 * changes of the query. The list items are reached by a count and an index, and each filled row
 * keeps its field as Data, where the rename handler finds it again. Moves also set the check box
 * from code, and filling_ keeps that from starting another move.
 */
#include "report/dataaccess/design/QueryFieldPage.h"

#include "platform/gui/Button.h"
#include "platform/gui/Label.h"
#include "platform/gui/PageControl.h"
#include "report/dataaccess/Field.h"
#include "report/dataaccess/SQL.h"
#include "report/designer/toolwindows/ReportListView.h"
#include "report/foundation/ResourceManager.h"

TdaFieldPage::TdaFieldPage(TComponent* aForm, TPageControl* aPageControl) : TdaDualListPage(aForm, aPageControl) {
  // GetCaption resolves to this class's version during construction, so a derived page has to set
  // its own caption again in its constructor.
  if (TabSheet()) TabSheet()->SetCaption(GetCaption());
}

String TdaFieldPage::GetCaption() { return ppLoadStr(763); }

// The first column shows the row's caption and the other two its SubItems, so both ToListItem
// methods must add those in this order.
void TdaFieldPage::AddFieldColumns(TppListView* aListView) {
  for (const int message : {761, 762, 835}) {
    auto* column = static_cast<TListColumn*>(aListView->Columns()->Add());
    column->SetCaption(ppLoadStr(message));
    column->SetWidth(100);
  }
}

void TdaFieldPage::AddSelectedColumns(TppListView* aListView) { AddFieldColumns(aListView); }

void TdaFieldPage::CreateControls() {
  ordered_ = true;
  inherited::CreateControls();
  // Without lists allFields_ stays null, which ShowAllFields and AllFieldsClick both test for.
  if (!AvailableList()) return;
  TopHeaderLabel()->SetCaption(ppLoadStr(727));
  BottomHeaderLabel()->SetCaption(ppLoadStr(823));
  AddFieldColumns(AvailableList());
  AvailableList()->SetMultiSelect(true);
  allFields_ = NewHeaderCheckBox(ppLoadStr(718), TNotifyEvent(this, &TdaFieldPage::AllFieldsClick));
  SelectedList()->OnEdited = TLVEditedEvent(this, &TdaFieldPage::SelectedEdited);
  SelectedList()->OnEditing = TLVEditingEvent(static_cast<TdaDualListPage*>(this), &TdaDualListPage::SelectedEditing);
}

void TdaFieldPage::ShowAllFields(bool aChecked) {
  if (!allFields_) return;
  filling_ = true;
  allFields_->SetChecked(aChecked);
  filling_ = false;
}

void TdaFieldPage::LoadValues() {
  inherited::LoadValues();
  // Nothing left to choose means everything is chosen; a page without a query also counts 0 and
  // gets the tick.
  ShowAllFields(AvailableCount() == 0);
}

void TdaFieldPage::AvailableToListItem(TObject* aItem, TListItem* aListItem) {
  auto* field = static_cast<TdaField*>(aItem);
  const bool calculation = dynamic_cast<TdaCalculation*>(field) != nullptr;
  aListItem->SetCaption(calculation ? field->Alias() : field->FieldAlias());
  aListItem->SubItems()->Clear();
  aListItem->SubItems()->Add(field->GetSelectText());
  aListItem->SubItems()->Add(field->TableSQLAlias());
  aListItem->SetData(field);
}

void TdaFieldPage::SelectedToListItem(TObject* aItem, TListItem* aListItem) {
  auto* field = static_cast<TdaField*>(aItem);
  aListItem->SetCaption(field->Alias());
  aListItem->SubItems()->Clear();
  aListItem->SubItems()->Add(field->GetSelectText());
  aListItem->SubItems()->Add(field->TableSQLAlias());
  aListItem->SetData(field);
}

// The index getters use SQL() unchecked; the counts return 0 without a query, so a loop over them
// never gets here.
TObject* TdaFieldPage::GetAvailable(int aIndex) { return SQL()->AvailableSelectFields(aIndex); }
int TdaFieldPage::AvailableCount() { return SQL() ? SQL()->AvailableSelectFieldCount() : 0; }
TObject* TdaFieldPage::GetSelected(int aIndex) { return SQL()->SelectFields(aIndex); }
int TdaFieldPage::SelectedCount() { return SQL() ? SQL()->SelectFieldCount() : 0; }

TObject* TdaFieldPage::AddSelected(int aIndex) {
  TdaField* field = SQL()->AddSelectField(aIndex);
  ShowAllFields(SQL()->AvailableSelectFieldCount() == 0);
  return field;
}

TObject* TdaFieldPage::RemoveSelected(int aIndex, bool&) {
  TdaField* back = SQL()->RemoveSelectField(aIndex);
  ShowAllFields(false);
  return back;
}

void TdaFieldPage::AllFieldsClick(TObject*) {
  // Adding and removing tick the box themselves.
  if (filling_ || activating_ || adding_ || removing_ || !allFields_) return;
  if (allFields_->Checked()) SelectAll();
  else DeselectAll();
}

void TdaFieldPage::AvailableColumnClick(TObject* Sender, TListColumn* aColumn) {
  inherited::AvailableColumnClick(Sender, aColumn);
  if (sortColumn_ != 1 && sortColumn_ != -1) return;
  // The query is reordered before the refill, so that a row's index still names the same field
  // when AddSelected passes it on. Only 1 and -1, the two directions of the first column, do this.
  SQL()->SetFieldOrder(sortColumn_);
  LoadAvailable();
  reloaded_ = false;
  AvailableList()->Column(0)->SetCaption(sortColumn_ == 1 ? ppLoadStr(761) : ppLoadStr(761) + " " + ppLoadStr(709));
}

void TdaFieldPage::SelectedEdited(TObject*, TListItem* aItem, String& aText) {
  if (activating_ || !aItem) return;
  auto* field = static_cast<TdaField*>(aItem->Data());
  if (!field) return;
  const String old = aItem->Caption();
  // The alias is set first because the uniqueness check works on the field itself. If "Total" is
  // typed and already taken, the check returns false, and both aText and the field go back to the
  // old caption.
  field->SetAlias(aText);
  if (SQL()->MakeUniqueFieldAlias(field, false)) {
    field->SetAlias(aText);
    SQL()->InvalidateAll();
  } else {
    // Another chosen field or calculation has the alias already.
    aText = old;
    field->SetAlias(old);
  }
}
