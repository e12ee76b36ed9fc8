// TdaMetaDataDialog: what the meta data cache holds, for the data workspace. The cached tables
// on the left; the selected table's fields on the right, or "Not Populated" while the cache
// never read them.
//
// TdaMetaDataDialog lists the tables of the cache (GetCachedTables) and, for the selected one, the
// fields the cache holds (GetCachedFields of the manager, which asks no session), or one row "Not
// Populated" while nobody asked for them. It keeps the listed tables alive as shared objects, so a
// cache emptied meanwhile does not pull them from under the rows.
#pragma once

#include <memory>
#include <vector>

#include "platform/gui/Form.h"

class TListItem;
class TListView;
class TSplitter;
class TdaMetaTable;

class TdaMetaDataDialog : public TForm {
  KOVAR_CLASS(TdaMetaDataDialog, TForm)
  using OwnerType = TComponent;

  explicit TdaMetaDataDialog(TComponent* aOwner);
  ~TdaMetaDataDialog() override;

  // The table of the selected row; null before one is selected.
  const TdaMetaTable* SelectedTable() const { return selectedTable_.get(); }
  // Lists the cached tables and selects the first.
  void FillTables();
  void lvwTablesSelectItem(TObject* Sender, TListItem* Item, bool Selected);

  TListView* lvwTables = nullptr;
  TSplitter* Splitter1 = nullptr;
  TListView* lvwFields = nullptr;

 protected:
  void Activate() override;

 private:
  void FillFields();

  // The rows' tables, kept alive while they are listed (a row's data points at one).
  std::vector<std::shared_ptr<const TdaMetaTable>> tables_;
  std::shared_ptr<const TdaMetaTable> selectedTable_;
};
