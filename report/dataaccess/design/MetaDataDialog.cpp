/*
 * Shows the tables held in the metadata cache on the left and the cached fields of the selected
 * table on the right. Each activation refills the tables and selects the first, and each selection
 * refills the fields. Table rows carry plain pointers to the table objects, which tables_ holds
 * for as long as the rows refer to them.
 */
#include "report/dataaccess/design/MetaDataDialog.h"

#include "platform/gui/Colors.h"
#include "platform/gui/ListView.h"
#include "platform/gui/ScrollBox.h"
#include "report/dataaccess/MetaData.h"

namespace {

TListView* NewReportList(TdaMetaDataDialog* aForm, const char* aFirst, const char* aSecond) {
  auto* list = new TListView(aForm);
  list->SetParent(aForm);
  list->SetViewStyle(vsReport);
  for (const char* caption : {aFirst, aSecond}) {
    auto* column = static_cast<TListColumn*>(list->Columns()->Add());
    column->SetCaption(caption);
    column->SetWidth(100);
  }
  return list;
}

// The row stores the pointer without owning it, and null is allowed.
void AddRow(TListView* aList, const String& aFirst, const String& aSecond, const void* aData) {
  TListItem* item = aList->Items()->Add();
  item->SetCaption(aFirst);
  item->SubItems()->Add(aSecond);
  item->SetData(const_cast<void*>(aData));
}

}  // namespace

TdaMetaDataDialog::TdaMetaDataDialog(TComponent* aOwner) : TForm(aOwner) {
  SetCaption("MetaData Cache");
  SetColor(clBtnFace);
  SetPosition(poScreenCenter);
  SetWidth(1088);
  SetHeight(750);
  lvwTables = NewReportList(this, "Table Name", "Table Alias");
  lvwTables->SetWidth(200);
  lvwTables->SetAlign(alLeft);
  lvwTables->OnSelectItem = TLVSelectItemEvent(this, &TdaMetaDataDialog::lvwTablesSelectItem);
  Splitter1 = new TSplitter(this);
  Splitter1->SetParent(this);
  // Controls aligned left are placed in order of their Left, so starting at the list's width, 200,
  // puts the splitter to the right of the table list.
  Splitter1->SetLeft(lvwTables->Width());
  Splitter1->SetAlign(alLeft);
  lvwFields = NewReportList(this, "Field Name", "Field Alias");
  lvwFields->SetAlign(alClient);
}

TdaMetaDataDialog::~TdaMetaDataDialog() {
  // The rows go with their lists; nothing may fill them on the way.
  if (lvwTables) lvwTables->OnSelectItem = TLVSelectItemEvent();
}

void TdaMetaDataDialog::Activate() {
  FillTables();
  inherited::Activate();
}

// The rows are cleared before tables_ is replaced, because they point into it. selectedTable_ is
// reset so the test at the end shows whether the selection was reported.
void TdaMetaDataDialog::FillTables() {
  lvwFields->Items()->Clear();
  lvwTables->Items()->Clear();
  selectedTable_.reset();
  TdaMetaTableList tables;
  daGetMetaDataManager().GetCachedTables(tables);
  tables_.assign(tables.begin(), tables.end());
  for (const auto& table : tables_) AddRow(lvwTables, table->TableName, table->Alias, table.get());
  if (lvwTables->Items()->Count() == 0) return;
  TListItem* first = lvwTables->Items()->Item(0);
  lvwTables->SetSelected(first);
  lvwTables->SetItemFocused(first);
  // A selection made in code may not be reported as the user's would be.
  if (!selectedTable_) lvwTablesSelectItem(lvwTables, first, true);
}

void TdaMetaDataDialog::lvwTablesSelectItem(TObject*, TListItem* Item, bool Selected) {
  // Moving between rows also reports the row losing its selection, which is ignored here.
  if (!Selected || !Item || ComponentState().Contains(csDestroying)) return;
  selectedTable_.reset();
  for (const auto& table : tables_)
    if (table.get() == Item->Data()) selectedTable_ = table;
  FillFields();
}

void TdaMetaDataDialog::FillFields() {
  lvwFields->Items()->Clear();
  if (!selectedTable_) return;
  TdaMetaFieldList fields;
  // A false result shows a placeholder row, while a table cached with no fields leaves the list
  // empty.
  if (!daGetMetaDataManager().GetCachedFields(*selectedTable_, fields)) {
    AddRow(lvwFields, "Not Populated", String(), nullptr);
    return;
  }
  for (const auto& field : fields) AddRow(lvwFields, field->FieldName, field->FieldAlias, field.get());
}
