// TdaJoinTableDialog: the modal "Join Table" dialog in which the user says how a query's table
// joins a table selected before it: the table joined to, the join type and pairs of fields, each
// with a comparison. The query opens it through its join-dialog function, which the data design
// library's start-up points here. The pairs reach the table only on OK.
//
// TdaJoinTableDialog is a plain form (not replaceable), owned by the query while it is shown. A
// table that already has joins is edited on a working copy owned by the query, and OK assigns the
// copy back to it, so Cancel leaves it untouched; a table without joins is edited in place, and
// Cancel puts its join type back. A pair added in the dialog is made by AddJoin and detached at
// once; each row of the joins list holds its join as the row's data. OK attaches every row's join
// to the edited table and empties the list, so freeing the dialog frees exactly the joins OK did
// not take: those of rows removed, of rows discarded by choosing another table joined to, and all
// rows after Cancel (detached joins used to stay with the query until it was freed). The field
// objects of both field lists belong to the dialog. The join types listed are those the session's
// database takes (TdaSQL::TakesJoinType; the engine has no right or full outer join), and the
// table's own type where a layout brought another, so opening the dialog never changes it.
#pragma once

#include <vector>

#include "platform/gui/Form.h"
#include "report/dataaccess/DataAccessTypes.h"

class TButton;
class TComboBox;
class TImageList;
class TLabel;
class TListBox;
class TListColumn;
class TListItem;
class TppListView;
class TdaSQL;
class TdaTable;
class TdaTableJoin;

class TdaJoinTableDialog : public TForm {
  KOVAR_CLASS(TdaJoinTableDialog, TForm)

  explicit TdaJoinTableDialog(TComponent* aOwner);
  // Frees the working copy, the listed field objects and every pair OK did not hand to the table.
  ~TdaJoinTableDialog() override;

  void SetForeignTable(TdaTable* aTable) { foreignTable_ = aTable; }
  void SetTable(TdaTable* aTable) { table_ = aTable; }
  void SetSQL(TdaSQL* aSQL) { sql_ = aSQL; }
  void Initialize();

  // The table the pairs are made on: the working copy when the table already had joins.
  TdaTable* EditedTable() const { return table_; }
  TdaTable* ForeignTable() const { return foreignTable_; }
  // The join a row of the joins list stands for.
  TdaTableJoin* RowJoin(int aRow) const;

  void btnAddClick(TObject* Sender);
  void btnRemoveClick(TObject* Sender);
  void btnOKClick(TObject* Sender);
  void cbxTablesChange(TObject* Sender);
  void cbxJoinTypesChange(TObject* Sender);
  void cbxOperatorsChange(TObject* Sender);
  void FieldListChange(TObject* Sender);
  void JoinsSelectItem(TObject* Sender, TListItem* aItem, bool aSelected);
  void JoinsColumnResized(TObject* Sender, TListColumn* aColumn);
  void JoinsScrolled(TObject* Sender);
  void JoinsMouseDown(TObject* Sender, TMouseButton aButton, TShiftState aShift, Integer X, Integer Y);

  TLabel* lblJoinType = nullptr;
  TComboBox* cbxJoinTypes = nullptr;
  TLabel* lblJoinTable = nullptr;
  TComboBox* cbxTables = nullptr;
  TLabel* lblLocalTable = nullptr;
  TListBox* lbxFields = nullptr;
  TLabel* lblForeignTable = nullptr;
  TListBox* lbxJoinFields = nullptr;
  TButton* btnAdd = nullptr;
  TButton* btnRemove = nullptr;
  TLabel* lblJoinedFields = nullptr;
  TComboBox* cbxOperators = nullptr;
  TButton* btnOK = nullptr;
  TButton* btnCancel = nullptr;
  TppListView* lvJoins = nullptr;

 protected:
  void Activate() override;

 private:
  void SetCaptions();
  void SetForeignCaptions();
  void FillFields(TListBox* aList, const TdaTable* aTable);
  void FreeFieldObjects(TListBox* aList);
  void AddRow(TdaTableJoin* aJoin);
  void FreeRows();
  void UpdateAddButton();
  void UpdateOperators();
  void PlaceOperators(TListItem* aItem);

  // The join types cbxJoinTypes lists, by its index.
  std::vector<TdaJoinType> joinTypes_;
  TImageList* rowHeight_ = nullptr;
  TdaTable* sourceTable_ = nullptr;
  TdaSQL* sql_ = nullptr;
  TdaTable* foreignTable_ = nullptr;
  TdaTable* table_ = nullptr;
  Integer originalJoinType_ = 0;
  bool placing_ = false;
};

// The query's join-dialog function: shows the dialog for the table of aNewSQLAlias joined to
// the one of aExistingSQLAlias; true when it closed with OK.
bool daShowJoinTableDialog(TdaSQL* aSQL, const String& aExistingSQLAlias, const String& aNewSQLAlias);
