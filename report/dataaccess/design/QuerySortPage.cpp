/*
 * Keeps the query's sort fields in the lower list and lets a check box laid over the selected row
 * turn a field's direction. Adding and removing go straight to the query, and ShowNaturalOrder
 * then sets the inherited All Fields box from the number of sort fields left. Ticking that box
 * empties the sort order. The filling_ flag keeps a state set by code from being taken for a
 * click.
 */
#include "report/dataaccess/design/QuerySortPage.h"

#include "platform/gui/Button.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Label.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/Panel.h"
#include "report/dataaccess/Field.h"
#include "report/dataaccess/SQL.h"
#include "report/designer/toolwindows/ReportListView.h"
#include "report/foundation/ResourceManager.h"

namespace {

String DirectionText(const TdaField* aField) {
  // Ascending is shown as an empty cell, so only descending fields carry a mark, in parentheses.
  if (aField->Ascending()) return String();
  // Appended piece by piece: g++ 12 misreads the inlined concatenation as an overflowing copy.
  String text = "(";
  text += ppLoadStr(752);
  text += ")";
  return text;
}

}  // namespace

TdaSortPage::TdaSortPage(TComponent* aForm, TPageControl* aPageControl) : TdaFieldPage(aForm, aPageControl) {
  if (TabSheet()) TabSheet()->SetCaption(GetCaption());
}

String TdaSortPage::GetCaption() { return ppLoadStr(827); }

void TdaSortPage::AddSelectedColumns(TppListView* aListView) {
  AddFieldColumns(aListView);
  // The direction column must be column 3: SelectedToListItem adds its text as the third sub-item,
  // and PlaceDescending puts the check box there by number.
  auto* column = static_cast<TListColumn*>(aListView->Columns()->Add());
  column->SetCaption(ppLoadStr(751) + " " + ppLoadStr(710));
  column->SetWidth(100);
}

void TdaSortPage::CreateControls() {
  resizing_ = false;
  inherited::CreateControls();
  if (!allFields_) return;
  BottomHeaderLabel()->SetCaption(ppLoadStr(828));
  allFields_->SetCaption(ppLoadStr(790));
  allFields_->BringToFront();
  descending_ = new TCheckBox(TabSheet());
  descending_->SetParent(LowerPart());
  descending_->SetColor(clWhite);
  descending_->SetBounds(0, 3, 17, 17);
  descending_->SetVisible(false);
  descending_->OnClick = TNotifyEvent(this, &TdaSortPage::DescendingClick);
}

void TdaSortPage::ShowNaturalOrder() {
  if (!allFields_) return;
  // No query counts as nothing sorted.
  const bool sorted = SQL() && SQL()->OrderByFieldCount() > 0;
  ShowAllFields(!sorted);
  // While nothing is sorted the box is ticked and can't be clicked, so the user leaves natural
  // order only by adding a sort field.
  allFields_->SetEnabled(sorted);
}

void TdaSortPage::LoadValues() {
  TdaDualListPage::LoadValues();
  ShowNaturalOrder();
}

void TdaSortPage::AvailableToListItem(TObject* aItem, TListItem* aListItem) {
  auto* field = static_cast<TdaField*>(aItem);
  aListItem->SetCaption(field->Alias());
  aListItem->SubItems()->Clear();
  aListItem->SubItems()->Add(field->GetSelectText());
  aListItem->SubItems()->Add(field->TableSQLAlias());
  aListItem->SetData(field);
}

void TdaSortPage::SelectedToListItem(TObject* aItem, TListItem* aListItem) {
  AvailableToListItem(aItem, aListItem);
  // The shared part has cleared the sub-items and added two, so the direction lands third. Calling
  // this again on the same row replaces its cells.
  aListItem->SubItems()->Add(DirectionText(static_cast<TdaField*>(aItem)));
}

// The two getters use SQL() untested; the counts beside them give 0 without a query, so an index
// below the count implies one.
TObject* TdaSortPage::GetAvailable(int aIndex) { return SQL()->AvailableOrderByFields(aIndex); }
int TdaSortPage::AvailableCount() { return SQL() ? SQL()->AvailableOrderByFieldCount() : 0; }
TObject* TdaSortPage::GetSelected(int aIndex) { return SQL()->OrderByFields(aIndex); }
int TdaSortPage::SelectedCount() { return SQL() ? SQL()->OrderByFieldCount() : 0; }

TObject* TdaSortPage::AddSelected(int aIndex) {
  TdaField* item = SQL()->AddOrderByField(aIndex);
  // The first field added unticks and enables the Natural Order box.
  ShowNaturalOrder();
  return item;
}

TObject* TdaSortPage::RemoveSelected(int aIndex, bool&) {
  // The check box lies over the row that is going, so it is hidden first.
  ShowEditors(false);
  TdaField* back = SQL()->RemoveOrderByField(aIndex);
  ShowNaturalOrder();
  return back;
}

void TdaSortPage::AllFieldsClick(TObject*) {
  if (filling_ || activating_ || removing_ || !allFields_) return;
  if (allFields_->Checked()) DeselectAll();
  // The box is set from the query again, so it shows whether sort fields remain and not merely
  // what was clicked.
  ShowNaturalOrder();
}

void TdaSortPage::ShowEditors(bool aVisible) {
  if (descending_) descending_->SetVisible(aVisible);
}

void TdaSortPage::PlaceDescending(TListItem* aItem) {
  PlaceEditor(descending_, aItem, 3, TdaCellEditorKind::CheckBox);
  auto* field = aItem ? static_cast<TdaField*>(aItem->Data()) : nullptr;
  if (!field) return;
  filling_ = true;
  // The box says Descending while the field stores Ascending, hence the reversal here and in
  // DescendingClick. The flag keeps that handler from writing the value back and marking the query
  // modified.
  descending_->SetChecked(!field->Ascending());
  filling_ = false;
}

void TdaSortPage::SelectedItemChange(TObject*, TListItem* aItem, bool aSelected) {
  if (activating_ || destroying_ || !descending_) return;
  if (aSelected && aItem) PlaceDescending(aItem);
  else ShowEditors(false);
}

void TdaSortPage::SelectedResize(TObject*) {
  if (activating_ || resizing_ || !descending_) return;
  // Moving the check box may cause another resize, which this flag turns away.
  resizing_ = true;
  if (TListItem* row = SelectedList()->Selected()) PlaceDescending(row);
  resizing_ = false;
}

void TdaSortPage::DescendingClick(TObject*) {
  if (filling_ || activating_ || !SelectedList()) return;
  TListItem* row = SelectedList()->Selected();
  auto* field = row ? static_cast<TdaField*>(row->Data()) : nullptr;
  if (!field) return;
  field->SetAscending(!descending_->Checked());
  SQL()->SetModified();
  // Only this row is written again; a change of direction doesn't alter the order of the sort
  // fields, so no reload is needed.
  SelectedToListItem(field, row);
}
