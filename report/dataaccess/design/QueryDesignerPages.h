// The query designer's page framework: TdaEditPage, one tab that edits the designer's working
// query, built the first time it is shown and reloaded only when its part of the query changed; and
// TdaDualListPage, a tab with the items that can be chosen above the items chosen, moved between
// the two lists by double click, drag and drop or the concrete page's own buttons. The tabs and
// their order are TdaQueryDesignerForm::CreatePages' (QueryDesignerForm.h).
#pragma once

#include <vector>

#include "platform/gui/Control.h"
#include "report/dataaccess/design/DualListRules.h"
#include "report/foundation/Communicator.h"

class TCheckBox;
class TCustomForm;
class TImage;
class TImageList;
class TLabel;
class TListColumn;
class TListItem;
class TPageControl;
class TPanel;
class TSpeedButton;
class TTabSheet;
class TWinControl;
class TppListView;
class TdaField;
class TdaSQL;

using TdaValidateNameEvent = TMethodRef<void(TObject* Sender, const String& aName, bool& aValid)>;

class TdaEditPage : public TppCommunicator {
  KOVAR_CLASS(TdaEditPage, TppCommunicator)
  using OwnerType = TComponent;

  // The form owns the page; the page owns its tab on the page control.
  TdaEditPage(TComponent* aForm, TPageControl* aPageControl);
  ~TdaEditPage() override;

  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Notify(TppCommunicator* aCommunicator, Byte aOperation) override;

  virtual void CreateControls() = 0;
  virtual void LoadValues() = 0;
  virtual bool NeedsReload() = 0;
  virtual String GetCaption() { return ClassName(); }
  virtual bool IsValid() = 0;

  TdaSQL* SQL() const { return sql_; }
  // Moves the link from the old query to the new one.
  void SetSQL(TdaSQL* aSQL);
  // Builds and loads the page the first time; later reloads it when NeedsReload says so.
  void Activate();
  // Builds and loads a page never shown (what validation needs of it).
  void EnsureBuilt();
  bool Built() const { return built_; }
  // While a page fills its controls (this, or a page's own filling flag around a check box) the
  // controls' handlers do nothing, so loading never marks the query modified.
  bool Activating() const { return activating_; }
  TTabSheet* TabSheet() const { return tabSheet_; }
  TPageControl* PageControl() const { return pageControl_; }
  TCustomForm* GetForm() const;

 protected:
  bool built_ = false;
  bool activating_ = false;
  bool destroying_ = false;

 private:
  TPageControl* pageControl_ = nullptr;
  TdaSQL* sql_ = nullptr;
  TTabSheet* tabSheet_ = nullptr;
};

class TdaDualListPage : public TdaEditPage {
  KOVAR_CLASS(TdaDualListPage, TdaEditPage)
  using OwnerType = TComponent;

  TdaDualListPage(TComponent* aForm, TPageControl* aPageControl);

  // Builds the two lists (nothing without a page control and a query).
  void CreateControls() override;
  // LoadAvailable, then LoadSelected.
  void LoadValues() override;

  virtual void AddSelectedColumns(TppListView* aListView) { (void)aListView; }
  virtual bool SelectedReadOnly() { return true; }
  virtual bool SelectedMultiSelect() { return false; }
  virtual void AvailableToListItem(TObject* aItem, TListItem* aListItem) = 0;
  virtual void SelectedToListItem(TObject* aItem, TListItem* aListItem) = 0;
  // The available item that comes back, or nil; clearing aRemoved keeps the lower row.
  virtual TObject* RemoveSelected(int aIndex, bool& aRemoved) = 0;
  virtual TObject* GetAvailable(int aIndex) = 0;
  virtual int AvailableCount() = 0;
  virtual Integer SelectedChildType() = 0;
  virtual TObject* GetSelected(int aIndex) = 0;
  virtual int SelectedCount() = 0;
  virtual void ShowEditors(bool aVisible) { (void)aVisible; }
  // The new selected item, or nil when nothing was added.
  virtual TObject* AddSelected(int aIndex) = 0;

  virtual void AvailableColumnClick(TObject* Sender, TListColumn* aColumn);
  virtual void AvailableDblClick(TObject* Sender);
  virtual void AvailableDragOver(TObject* Sender, TObject* Source, Integer X, Integer Y, TDragState State,
                                 bool& Accept);
  virtual void AvailableDragDrop(TObject* Sender, TObject* Source, Integer X, Integer Y);
  virtual void MoveDownClick(TObject* Sender);
  virtual void MoveUpClick(TObject* Sender);
  // A press anywhere in a row selects the row found 6 pixels from the left edge.
  virtual void SelectedClick(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  virtual void SelectedColumnResize(TObject* Sender, TListColumn* aColumn);
  virtual void SelectedDblClick(TObject* Sender);
  virtual void SelectedDragOver(TObject* Sender, TObject* Source, Integer X, Integer Y, TDragState State,
                                bool& Accept);
  virtual void SelectedDragDrop(TObject* Sender, TObject* Source, Integer X, Integer Y);
  virtual void SelectedEdited(TObject* Sender, TListItem* aItem, String& aText) { (void)Sender, (void)aItem, (void)aText; }
  virtual void SelectedEditing(TObject* Sender, TListItem* aItem, bool& aAllowEdit) {
    (void)Sender, (void)aItem, (void)aAllowEdit;
  }
  virtual void SelectedResize(TObject* Sender) { (void)Sender; }
  virtual void SelectedScroll(TObject* Sender);
  virtual void SelectedItemChange(TObject* Sender, TListItem* aItem, bool aSelected) {
    (void)Sender, (void)aItem, (void)aSelected;
  }

  void LoadAvailable();
  void LoadSelected();
  void SelectAll();
  void DeselectAll();
  // The rows in the order given; each row's current index is read as it comes.
  // Each row goes through the page's AddSelected/RemoveSelected, and the rows are touched only when
  // the page did not reload both lists meanwhile (removing a table does). A removed item goes back
  // to the upper list at the place the query wrote in its Tag.
  void SelectItems(const std::vector<TListItem*>& aListItems);
  void DeselectItems(const std::vector<TListItem*>& aListItems);
  void UpdateMoveButtons();
  // Whether either list shows other rows than the query would give now (another tab changed
  // this page's part of the query): the test of the pages that reload only then.
  // The row's item, caption and cells are compared with a row filled afresh, so a change made on
  // another tab is seen on the next visit, and a tab left untouched keeps its picked rows and
  // editors. The Fields and SQL tabs reload on every visit; the Tables tab when the list of all
  // tables is stale.
  bool ListsOutOfStep();
  void MoveSelected(int aDelta);
  // The Calcs and Search tabs leave every field in the upper list; their in-cell editors (combo
  // boxes, edits, check boxes) sit on the lower part and are placed over the selected row here.
  void PlaceEditor(TWinControl* aControl, TListItem* aListItem, int aColumn, TdaCellEditorKind aKind);

  TppListView* AvailableList() const { return topList_; }
  TppListView* SelectedList() const { return bottomList_; }
  TSpeedButton* MoveUpButton() const { return moveUp_; }
  TSpeedButton* MoveDownButton() const { return moveDown_; }
  // The lower part under the splitter, where the in-cell editors sit.
  TPanel* LowerPart() const { return bottomPanel_; }
  TPanel* TopHeaderPanel() const { return topHeaderPanel_; }
  TPanel* BottomHeaderPanel() const { return bottomHeaderPanel_; }
  TLabel* TopHeaderLabel() const { return topHeaderLabel_; }
  TLabel* BottomHeaderLabel() const { return bottomHeaderLabel_; }
  Integer SortColumn() const { return sortColumn_; }
  bool Adding() const { return adding_; }
  bool Removing() const { return removing_; }
  // The selected rows of a list, in order.
  static std::vector<TListItem*> SelectedRows(TppListView* aList);

 protected:
  // A check box at the right of the lower list's header, as wide as its caption and 30 more.
  TCheckBox* NewHeaderCheckBox(const String& aCaption, TNotifyEvent aClick);

  bool ordered_ = false;
  bool moveItems_ = true;
  bool removing_ = false;
  bool reloaded_ = false;
  bool adding_ = false;
  Integer sortColumn_ = 1;
  // The rows a page works on beside the list's own selection.
  std::vector<TListItem*> pickedItems_;

 private:
  TPanel* topPanel_ = nullptr;
  TPanel* topHeaderPanel_ = nullptr;
  TImage* topHeaderImage_ = nullptr;
  TLabel* topHeaderLabel_ = nullptr;
  TppListView* topList_ = nullptr;
  TPanel* bottomPanel_ = nullptr;
  TPanel* bottomHeaderPanel_ = nullptr;
  TLabel* bottomHeaderLabel_ = nullptr;
  TppListView* bottomList_ = nullptr;
  TSpeedButton* moveUp_ = nullptr;
  TSpeedButton* moveDown_ = nullptr;
  TImageList* rowHeight_ = nullptr;
};
