// TdaSearchPage: the query designer's Search tab, the query's WHERE criteria in order: field
// criteria with an operator, a value and the end user's search flags edited in place, and the
// OR, NOT and parenthesis rows a pop-up menu inserts. The rows a command acts on are the picked
// ones: the row just selected, or every selected row.
#pragma once

#include "report/dataaccess/design/QueryFieldPage.h"

class TComboBox;
class TEdit;
class TMenuItem;
class TPopupMenu;
class TdaCriteria;

class TdaSearchPage : public TdaFieldPage {
  KOVAR_CLASS(TdaSearchPage, TdaFieldPage)
  using OwnerType = TComponent;

  TdaSearchPage(TComponent* aForm, TPageControl* aPageControl);

  void CreateControls() override;
  bool NeedsReload() override { return ListsOutOfStep(); }
  String GetCaption() override;
  void AddSelectedColumns(TppListView* aListView) override;
  bool SelectedMultiSelect() override { return true; }
  void SelectedToListItem(TObject* aItem, TListItem* aListItem) override;
  TObject* RemoveSelected(int aIndex, bool& aRemoved) override;
  TObject* GetAvailable(int aIndex) override;
  int AvailableCount() override;
  Integer SelectedChildType() override { return 7; }
  TObject* GetSelected(int aIndex) override;
  int SelectedCount() override;
  void ShowEditors(bool aVisible) override;
  TObject* AddSelected(int aIndex) override;
  void SelectedEdited(TObject* Sender, TListItem* aItem, String& aText) override;
  void SelectedResize(TObject* Sender) override;
  void SelectedItemChange(TObject* Sender, TListItem* aItem, bool aSelected) override;

  // The menu's commands act on the picked rows (the row just selected, or all selected rows) and
  // reload the lists, since the query renumbers its criteria and levels.
  void PopupMenuPopup(TObject* Sender);
  void InsertCriteriaClick(TObject* Sender);
  void InsertORClick(TObject* Sender);
  void InsertNOTClick(TObject* Sender);
  void RemoveClick(TObject* Sender);
  void AddParenthesesClick(TObject* Sender);
  void RemoveParenthesesClick(TObject* Sender);
  void ValueChange(TObject* Sender);
  void AutoSearchClick(TObject* Sender);
  void MandatoryClick(TObject* Sender);
  void ShowAllClick(TObject* Sender);
  void OperatorChange(TObject* Sender);
  void UpdateMandatory();

  TComboBox* OperatorBox() const { return operatorBox_; }
  TEdit* ValueEdit() const { return valueEdit_; }
  TCheckBox* AutoSearchBox() const { return autoSearch_; }
  TCheckBox* MandatoryBox() const { return mandatory_; }
  TCheckBox* ShowAllBox() const { return showAll_; }
  TPopupMenu* Menu() const { return menu_; }
  // The menu's commands in order: Insert Criteria, Insert OR, Insert NOT, Remove, Add
  // Parentheses, Remove Parentheses.
  TMenuItem* Command(int aIndex) const { return commands_[aIndex]; }
  const std::vector<TListItem*>& PickedItems() const { return pickedItems_; }

 private:
  TdaCriteria* SelectedCriteria() const;
  void PlaceEditors(TListItem* aItem);
  std::vector<int> PickedPositions() const;
  // Writes the selected criterion's row again after an editor changed it.
  void RewriteSelected();
  void SetBox(TCheckBox* aBox, bool aChecked);

  TComboBox* operatorBox_ = nullptr;
  TEdit* valueEdit_ = nullptr;
  TCheckBox* autoSearch_ = nullptr;
  TCheckBox* mandatory_ = nullptr;
  TCheckBox* showAll_ = nullptr;
  TPopupMenu* menu_ = nullptr;
  TMenuItem* commands_[6] = {};
  bool resizing_ = false;
};
