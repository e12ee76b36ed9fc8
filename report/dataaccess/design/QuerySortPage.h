// TdaSortPage: the query designer's Sort tab. The lower list holds the query's sort items with
// their direction, set by a check box over the row's Desc cell; the Fields page's All Fields box
// serves as Natural Order, ticked and disabled while nothing is sorted.
#pragma once

#include "report/dataaccess/design/QueryFieldPage.h"

class TdaSortPage : public TdaFieldPage {
  KOVAR_CLASS(TdaSortPage, TdaFieldPage)
  using OwnerType = TComponent;

  TdaSortPage(TComponent* aForm, TPageControl* aPageControl);

  void CreateControls() override;
  bool NeedsReload() override { return ListsOutOfStep(); }
  void LoadValues() override;
  String GetCaption() override;
  void AddSelectedColumns(TppListView* aListView) override;
  bool SelectedReadOnly() override { return true; }
  void AvailableToListItem(TObject* aItem, TListItem* aListItem) override;
  void SelectedToListItem(TObject* aItem, TListItem* aListItem) override;
  TObject* RemoveSelected(int aIndex, bool& aRemoved) override;
  TObject* GetAvailable(int aIndex) override;
  int AvailableCount() override;
  Integer SelectedChildType() override { return 2; }
  TObject* GetSelected(int aIndex) override;
  int SelectedCount() override;
  void ShowEditors(bool aVisible) override;
  TObject* AddSelected(int aIndex) override;
  void SelectedResize(TObject* Sender) override;
  void SelectedItemChange(TObject* Sender, TListItem* aItem, bool aSelected) override;
  // Natural Order ticked: every sort item goes.
  void AllFieldsClick(TObject* Sender) override;
  void DescendingClick(TObject* Sender);

  TCheckBox* NaturalOrderBox() const { return allFields_; }
  TCheckBox* DescendingBox() const { return descending_; }

 private:
  void PlaceDescending(TListItem* aItem);
  // Ticked and disabled exactly while nothing is sorted.
  void ShowNaturalOrder();

  TCheckBox* descending_ = nullptr;
  bool resizing_ = false;
};
