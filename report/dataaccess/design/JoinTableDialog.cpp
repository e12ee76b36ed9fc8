/*
 * Lets the user pair the fields of two tables, choose the join type and set an operator for each
 * pair. Each row of lvJoins carries its TdaTableJoin in Data, and the buttons and the operator box
 * work on that object directly. The foreign table, the table and the query must be set before
 * Initialize, which replaces a table that already has joins by a copy. OK attaches the rows to the
 * edited table and writes a copy back to its source; otherwise the destructor frees the rows and
 * the copy.
 */
#include "report/dataaccess/design/JoinTableDialog.h"

#include <algorithm>
#include <vector>

#include "platform/gui/Button.h"
#include "platform/gui/Colors.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Label.h"
#include "platform/gui/ListBox.h"
#include "platform/runtime/Strings.h"
#include "report/dataaccess/Field.h"
#include "report/dataaccess/SQL.h"
#include "report/dataaccess/Table.h"
#include "report/dataaccess/design/DataDesignRegistrations.h"
#include "report/designer/toolwindows/ReportListView.h"
#include "report/foundation/MessageDialog.h"
#include "report/foundation/PlacedControl.h"
#include "report/foundation/ResourceManager.h"

namespace {

// An index of -1, meaning no selection, gives null, as does an entry that carries no field.
TdaField* FieldAt(TListBox* aList, Integer aIndex) {
  if (aIndex < 0 || aIndex >= aList->Items()->Count()) return nullptr;
  return dynamic_cast<TdaField*>(aList->Items()->Objects(aIndex));
}

String FieldText(const TdaField* aField) { return aField ? aField->GetDisplayText() : String(); }

}  // namespace

TdaJoinTableDialog::TdaJoinTableDialog(TComponent* aOwner) : TForm(aOwner) {
  SetColor(clBtnFace);
  SetPosition(poScreenCenter);
  SetBorderStyle(bsDialog);
  SetBorderIcons(TBorderIcons{biSystemMenu});
  SetClientWidth(493);
  SetClientHeight(362);
  lblJoinType = ppPlaceControl<TLabel>(this, this, 4, 8, 200, 13);
  cbxJoinTypes = ppPlaceControl<TComboBox>(this, this, 4, 24, 200, 21);
  cbxJoinTypes->SetStyle(csDropDownList);
  lblJoinTable = ppPlaceControl<TLabel>(this, this, 287, 6, 200, 13);
  cbxTables = ppPlaceControl<TComboBox>(this, this, 287, 24, 200, 21);
  cbxTables->SetStyle(csDropDownList);
  lblLocalTable = ppPlaceControl<TLabel>(this, this, 4, 53, 200, 13);
  lbxFields = ppPlaceControl<TListBox>(this, this, 4, 69, 200, 119);
  lblForeignTable = ppPlaceControl<TLabel>(this, this, 287, 53, 200, 13);
  lbxJoinFields = ppPlaceControl<TListBox>(this, this, 287, 69, 200, 119);
  btnAdd = ppPlaceControl<TButton>(this, this, 208, 102, 75, 25);
  btnAdd->SetEnabled(false);
  btnRemove = ppPlaceControl<TButton>(this, this, 208, 134, 75, 25);
  btnRemove->SetEnabled(false);
  lblJoinedFields = ppPlaceControl<TLabel>(this, this, 4, 196, 200, 13);
  lvJoins = ppPlaceControl<TppListView>(this, this, 4, 212, 483, 112);
  lvJoins->SetViewStyle(vsReport);
  lvJoins->SetReadOnly(true);
  lvJoins->SetRowSelect(true);
  lvJoins->SetMultiSelect(true);
  // The widths add up to 479, which leaves 4 of the list's 483 pixels free.
  for (const Integer width : {200, 83, 196}) static_cast<TListColumn*>(lvJoins->Columns()->Add())->SetWidth(width);
  // An image list without width fixes the rows' height.
  rowHeight_ = new TImageList(this);
  rowHeight_->SetWidth(0);
  rowHeight_->SetHeight(16);
  lvJoins->SetSmallImages(rowHeight_);
  // One box serves all rows: PlaceOperators moves it over the operator cell of the selected row,
  // so its position here does not matter.
  cbxOperators = ppPlaceControl<TComboBox>(this, this, 0, 0, 87, 21);
  cbxOperators->SetStyle(csDropDownList);
  cbxOperators->SetVisible(false);
  // Unlike Cancel, this button gets no modal result. btnOKClick sets it on the form, and so can
  // keep the dialog open when there are no pairs.
  btnOK = ppPlaceControl<TButton>(this, this, 322, 334, 75, 25);
  btnOK->SetDefault(true);
  btnCancel = ppPlaceControl<TButton>(this, this, 409, 334, 75, 25);
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(mrCancel);

  btnAdd->OnClick = TNotifyEvent(this, &TdaJoinTableDialog::btnAddClick);
  btnRemove->OnClick = TNotifyEvent(this, &TdaJoinTableDialog::btnRemoveClick);
  btnOK->OnClick = TNotifyEvent(this, &TdaJoinTableDialog::btnOKClick);
  cbxTables->OnChange = TNotifyEvent(this, &TdaJoinTableDialog::cbxTablesChange);
  cbxJoinTypes->OnChange = TNotifyEvent(this, &TdaJoinTableDialog::cbxJoinTypesChange);
  cbxOperators->OnChange = TNotifyEvent(this, &TdaJoinTableDialog::cbxOperatorsChange);
  lbxFields->OnChange = TNotifyEvent(this, &TdaJoinTableDialog::FieldListChange);
  lbxJoinFields->OnChange = TNotifyEvent(this, &TdaJoinTableDialog::FieldListChange);
  lvJoins->OnSelectItem = TLVSelectItemEvent(this, &TdaJoinTableDialog::JoinsSelectItem);
  lvJoins->OnDblClick = TNotifyEvent(this, &TdaJoinTableDialog::btnRemoveClick);
  lvJoins->OnColumnResized = TppColumnResizedEvent(this, &TdaJoinTableDialog::JoinsColumnResized);
  lvJoins->OnScrolled = TNotifyEvent(this, &TdaJoinTableDialog::JoinsScrolled);
  lvJoins->OnMouseDown = TMouseEvent(this, &TdaJoinTableDialog::JoinsMouseDown);
}

TdaJoinTableDialog::~TdaJoinTableDialog() {
  // Cancel leaves a table edited without a copy as it was, its join type included.
  if (!sourceTable_ && table_ && ModalResult() != mrOk) table_->SetJoinType(static_cast<TdaJoinType>(originalJoinType_));
  // The rows go before the copied table, because their joins may belong to it and must leave it
  // while it still exists. After OK the list is already empty and nothing is deleted here.
  FreeRows();
  FreeFieldObjects(lbxFields);
  FreeFieldObjects(lbxJoinFields);
  if (sourceTable_) {
    // Only a copy is deleted. Without sourceTable_, table_ is the table the caller passed in and
    // must survive the dialog.
    TdaTable* copy = table_;
    table_ = nullptr;
    delete copy;
  }
}

TdaTableJoin* TdaJoinTableDialog::RowJoin(int aRow) const {
  if (aRow < 0 || aRow >= lvJoins->Items()->Count()) return nullptr;
  return static_cast<TdaTableJoin*>(lvJoins->Items()->Item(aRow)->Data());
}

// ---- filling ------------------------------------------------------------------------------------

void TdaJoinTableDialog::Initialize() {
  if (!sql_ || !table_) return;
  if (table_->JoinCount() > 0) {
    // Cancel must leave the table as it was: the pairs are edited on a copy.
    sourceTable_ = table_;
    table_ = new TdaTable(sql_);
    table_->Assign(sourceTable_);
  }
  // Needed only when the table is edited without a copy, because cbxJoinTypesChange writes the
  // type to it at once; the destructor puts this value back.
  originalJoinType_ = table_->JoinType();
  // Comes before the join type is looked up below, since it also fills joinTypes_.
  SetCaptions();
  FillFields(lbxFields, table_);
  cbxTables->Items()->Clear();
  for (int i = 0; i < sql_->SelectedTableCount(); ++i) {
    TdaTable* table = sql_->SelectedTables(i);
    // The table being joined is left out, so it cannot be paired with itself. The SQL alias is
    // compared, not the pointer, because table_ may be a copy that differs from the query's
    // object.
    if (SameText(table->SQLAlias(), table_->SQLAlias())) continue;
    cbxTables->Items()->AddObject(table->TableAlias(), table);
    if (table == foreignTable_) cbxTables->SetItemIndex(cbxTables->Items()->Count() - 1);
  }
  SetForeignCaptions();
  FillFields(lbxJoinFields, foreignTable_);
  const auto offered = std::find(joinTypes_.begin(), joinTypes_.end(), table_->JoinType());
  // The index is a position in joinTypes_, not the value of the type; -1 leaves the box without a
  // choice.
  cbxJoinTypes->SetItemIndex(offered == joinTypes_.end() ? -1 : static_cast<Integer>(offered - joinTypes_.begin()));
  for (int i = 0; i < table_->JoinCount(); ++i) AddRow(table_->Joins(i));
  lbxFields->SetItemIndex(-1);
  lbxJoinFields->SetItemIndex(-1);
  UpdateAddButton();
}

void TdaJoinTableDialog::SetCaptions() {
  SetCaption(ppLoadStr(781));
  btnAdd->SetCaption(ppLoadStr(713));
  btnRemove->SetCaption(ppLoadStr(813));
  btnOK->SetCaption(ppLoadStr(17));
  btnCancel->SetCaption(ppLoadStr(5));
  const String alias = table_ ? table_->TableAlias() : String();
  lblLocalTable->SetCaption(alias + " " + ppLoadStr(763));
  lblJoinTable->SetCaption(ppLoadStrFormat(779, {alias}));
  lblJoinType->SetCaption(ppLoadStr(782));
  lblJoinedFields->SetCaption(ppLoadStr(783));
  lvJoins->Column(0)->SetCaption(alias + " " + ppLoadStr(760));
  lvJoins->Column(1)->SetCaption(ppLoadStr(802));
  // Only the joins the database takes; a type the table already has stays listed, so the
  // dialog never changes it behind the user's back.
  cbxJoinTypes->Items()->Clear();
  joinTypes_.clear();
  for (const TdaJoinType type : {dajtInner, dajtOuter, dajtLeftOuter, dajtRightOuter}) {
    if (sql_ && !sql_->TakesJoinType(type) && !(table_ && table_->JoinType() == type)) continue;
    // joinTypes_ and the box are filled together, so an index in one is valid in the other. If
    // only dajtOuter is left out, index 1 stands for dajtLeftOuter.
    joinTypes_.push_back(type);
    cbxJoinTypes->Items()->Add(daJoinTypeDisplayText(type));
  }
  cbxOperators->Items()->Clear();
  // The operators must be added in enum order from dajoEqual, because UpdateOperators and
  // cbxOperatorsChange convert between operator and item index by a plain cast.
  for (int op = dajoEqual; op <= dajoLessThanOrEqualTo; ++op)
    cbxOperators->Items()->Add(daJoinOperatorText(static_cast<TdaJoinOperatorType>(op)));
}

void TdaJoinTableDialog::SetForeignCaptions() {
  lblForeignTable->SetCaption(foreignTable_ ? foreignTable_->TableAlias() + " " + ppLoadStr(763) : ppLoadStr(763));
  lvJoins->Column(2)->SetCaption(foreignTable_ ? foreignTable_->TableAlias() + " " + ppLoadStr(760) : ppLoadStr(760));
}

void TdaJoinTableDialog::FillFields(TListBox* aList, const TdaTable* aTable) {
  // The list owns the field objects behind its entries, so the old ones are freed before new ones
  // come in. Without a query or table the list stays empty.
  FreeFieldObjects(aList);
  if (sql_ && aTable) sql_->GetTableFieldsByAlias(aTable, *aList->Items());
}

void TdaJoinTableDialog::FreeFieldObjects(TListBox* aList) {
  if (!aList) return;
  // The objects must be freed while the list still holds them; after Clear the pointers would be
  // lost.
  TdaSQL::FreeStringsObjects(*aList->Items());
  aList->Items()->Clear();
}

void TdaJoinTableDialog::AddRow(TdaTableJoin* aJoin) {
  TListItem* item = lvJoins->Items()->Add();
  item->SetCaption(FieldText(aJoin->OwnField()));
  item->SubItems()->Add(aJoin->OperatorText());
  item->SubItems()->Add(FieldText(aJoin->OtherField()));
  // RowJoin and the event handlers read the join back from here, so a row must not outlive its
  // join.
  item->SetData(aJoin);
}

void TdaJoinTableDialog::FreeRows() {
  if (!lvJoins) return;
  std::vector<TdaTableJoin*> joins;
  // The joins are collected first and the rows cleared before any join is deleted, so a selection
  // event raised by the clearing cannot meet a row with a freed join.
  for (int i = 0; i < lvJoins->Items()->Count(); ++i) joins.push_back(RowJoin(i));
  lvJoins->Items()->Clear();
  cbxOperators->SetVisible(false);
  // A join of the edited table leaves it as it goes; one the dialog made is its own.
  for (TdaTableJoin* join : joins) delete join;
}

void TdaJoinTableDialog::UpdateAddButton() {
  // A pair needs a field from each side, so one selection alone keeps the button disabled.
  btnAdd->SetEnabled(lbxFields->ItemIndex() >= 0 && lbxJoinFields->ItemIndex() >= 0);
}

// ---- the user's moves ---------------------------------------------------------------------------

void TdaJoinTableDialog::FieldListChange(TObject*) { UpdateAddButton(); }

void TdaJoinTableDialog::btnAddClick(TObject*) {
  TdaField* own = FieldAt(lbxFields, lbxFields->ItemIndex());
  TdaField* other = FieldAt(lbxJoinFields, lbxJoinFields->ItemIndex());
  if (!own || !other || !table_ || !foreignTable_) return;
  // The foreign table's field is passed before the table's own. A new pair starts with dajoEqual,
  // which the user can change in its row.
  TdaTableJoin* join = table_->AddJoin(foreignTable_, other->FieldName(), own->FieldName(), dajoEqual);
  if (join) {
    // The dialog's own until OK attaches it.
    join->SetParent(nullptr);
    AddRow(join);
  }
  // Clearing both selections disables the button again, so a second click does not add the same
  // pair twice.
  lbxFields->SetItemIndex(-1);
  lbxJoinFields->SetItemIndex(-1);
  UpdateAddButton();
}

void TdaJoinTableDialog::btnRemoveClick(TObject*) {
  std::vector<TdaTableJoin*> freed;
  // Runs backwards so that a deletion does not shift the rows still to be visited: with rows 1 and
  // 2 selected, 2 goes first and 1 keeps its index. The joins are deleted after the loop, when no
  // row refers to them.
  for (int i = lvJoins->Items()->Count() - 1; i >= 0; --i) {
    TListItem* item = lvJoins->Items()->Item(i);
    if (!item->Selected()) continue;
    freed.push_back(static_cast<TdaTableJoin*>(item->Data()));
    lvJoins->Items()->Delete(i);
  }
  for (TdaTableJoin* join : freed) delete join;
  // The selected rows are gone, so the operator box and the Remove button must follow.
  UpdateOperators();
}

void TdaJoinTableDialog::cbxTablesChange(TObject*) {
  const Integer index = cbxTables->ItemIndex();
  if (!sql_ || index < 0) return;
  auto* chosen = dynamic_cast<TdaTable*>(cbxTables->Items()->Objects(index));
  // Choosing the same table again keeps the pairs already made.
  if (!chosen || (foreignTable_ && SameText(chosen->TableAlias(), foreignTable_->TableAlias()))) return;
  // The pairs name fields of the former foreign table, so all of them are dropped before another
  // table takes its place.
  FreeRows();
  foreignTable_ = sql_->FindTableBySQLAlias(chosen->SQLAlias());
  SetForeignCaptions();
  FillFields(lbxJoinFields, foreignTable_);
  UpdateAddButton();
  UpdateOperators();
}

void TdaJoinTableDialog::cbxJoinTypesChange(TObject*) {
  const Integer index = cbxJoinTypes->ItemIndex();
  // Takes effect at once on table_, which is either the copy or the original whose type the
  // destructor can restore.
  if (table_ && index >= 0 && index < static_cast<Integer>(joinTypes_.size()))
    table_->SetJoinType(joinTypes_[static_cast<std::size_t>(index)]);
}

void TdaJoinTableDialog::cbxOperatorsChange(TObject*) {
  TListItem* item = lvJoins->Selected();
  const Integer index = cbxOperators->ItemIndex();
  if (!item || index < 0) return;
  // Changes the join itself, then refreshes its text; subitem 0 is the list's second column.
  auto* join = static_cast<TdaTableJoin*>(item->Data());
  join->SetOperator(static_cast<TdaJoinOperatorType>(index));
  item->SubItems()->SetStrings(0, join->OperatorText());
}

void TdaJoinTableDialog::JoinsSelectItem(TObject*, TListItem*, bool) { UpdateOperators(); }

void TdaJoinTableDialog::UpdateOperators() {
  // The box edits a single join, so it is hidden when no row or several rows are selected. Remove
  // works on any number of rows and needs just one.
  if (lvJoins->SelCount() == 1) {
    TListItem* item = lvJoins->Selected();
    cbxOperators->SetItemIndex(static_cast<Integer>(static_cast<TdaTableJoin*>(item->Data())->Operator()));
    PlaceOperators(item);
    cbxOperators->SetVisible(true);
  } else {
    cbxOperators->SetVisible(false);
  }
  btnRemove->SetEnabled(lvJoins->SelCount() > 0);
}

// The box is a child of the form, not of the list, so the row's position is converted to form
// coordinates. With the initial layout the left edge is 200 + 4 = 204, where 4 is the list's own
// left, and the width is 83 + 4 = 87. A row at 20 in a list at 212 puts the box at 232.
void TdaJoinTableDialog::PlaceOperators(TListItem* aItem) {
  if (!aItem) return;
  cbxOperators->SetLeft(lvJoins->Column(0)->Width() + 4);
  cbxOperators->SetTop(aItem->DisplayRect(drBounds).Top + lvJoins->Top());
  cbxOperators->SetWidth(lvJoins->Column(1)->Width() + 4);
  cbxOperators->BringToFront();
}

void TdaJoinTableDialog::JoinsColumnResized(TObject*, TListColumn*) {
  // A box hidden by scrolling or by a multiple selection stays hidden when a column is resized.
  if (cbxOperators->Visible()) PlaceOperators(lvJoins->Selected());
}

// The row has moved away from under the box. It comes back when UpdateOperators next runs with one
// row selected.
void TdaJoinTableDialog::JoinsScrolled(TObject*) { cbxOperators->SetVisible(false); }

void TdaJoinTableDialog::JoinsMouseDown(TObject*, TMouseButton, TShiftState, Integer, Integer Y) {
  // Tests a fixed point near the left edge, so only the height of the click decides and a click in
  // any column finds the row.
  TListItem* item = lvJoins->GetItemAt(2, Y);
  if (!item || item == lvJoins->Selected()) return;
  lvJoins->ClearSelection();
  item->SetSelected(true);
  UpdateOperators();
}

void TdaJoinTableDialog::btnOKClick(TObject*) {
  // A join without pairs is refused: the warning is shown and the dialog stays open.
  if (lvJoins->Items()->Count() == 0) {
    ppShowMessageDialog(String(), ppLoadStr(780), mtWarning, TMsgDlgButtons{mbOK});
    return;
  }
  // Pairs added in this session have had no parent so far; this attaches them to the table.
  for (int i = 0; i < lvJoins->Items()->Count(); ++i) RowJoin(i)->SetParent(table_);
  // The rows now belong to the table: freeing the dialog leaves them.
  lvJoins->Items()->Clear();
  // Must follow the attaching above, or the pairs added in the dialog would be missing from what
  // the source table receives.
  if (sourceTable_) sourceTable_->Assign(table_);
  SetModalResult(mrOk);
}

void TdaJoinTableDialog::Activate() {
  // Derives the list's top from the label above it, in case the label's height has changed: 196 +
  // 13 + 3 gives the 212 set in the constructor.
  lvJoins->SetBounds(4, lblJoinedFields->Top() + lblJoinedFields->Height() + 3, 483, 112);
  inherited::Activate();
}

// ---- the query's join-dialog function --------------------------------------------------------

bool daShowJoinTableDialog(TdaSQL* aSQL, const String& aExistingSQLAlias, const String& aNewSQLAlias) {
  if (!aSQL) return false;
  // The dialog is deleted on every path below, because its destructor completes a cancel by
  // restoring the join type or dropping the copy.
  auto* dialog = new TdaJoinTableDialog(aSQL);
  bool ok = false;
  try {
    dialog->SetForeignTable(aSQL->FindTableBySQLAlias(aExistingSQLAlias));
    dialog->SetTable(aSQL->FindTableBySQLAlias(aNewSQLAlias));
    dialog->SetSQL(aSQL);
    // Must come after the three setters; without a query or table it returns at once and the
    // dialog would open unfilled.
    dialog->Initialize();
    ok = dialog->ShowModal() == mrOk;
  } catch (...) {
    delete dialog;
    throw;
  }
  delete dialog;
  return ok;
}

void RegisterJoinTableDialog() { daSetJoinDialogFunction(&daShowJoinTableDialog); }

void UnregisterJoinTableDialog() {
  // Clears the hook only while it still points to this function, so a join dialog registered later
  // by other code stays in place.
  if (daGetJoinDialogFunction() == &daShowJoinTableDialog) daSetJoinDialogFunction(nullptr);
}
