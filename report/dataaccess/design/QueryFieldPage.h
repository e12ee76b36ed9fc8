// TdaFieldPage: the query designer's Fields tab, and the base of the tabs after it. The upper
// list holds the fields that can be chosen (in the meta data's order or, after a click on the
// first column header, by alias), the lower list the chosen fields, renamed in place; the
// All Fields box chooses or drops every field.
#pragma once

#include "report/dataaccess/design/QueryDesignerPages.h"

class TdaFieldPage : public TdaDualListPage {
  KOVAR_CLASS(TdaFieldPage, TdaDualListPage)
  using OwnerType = TComponent;

  TdaFieldPage(TComponent* aForm, TPageControl* aPageControl);

  void CreateControls() override;
  void LoadValues() override;
  bool NeedsReload() override { return true; }
  String GetCaption() override;
  bool IsValid() override { return true; }
  void AddSelectedColumns(TppListView* aListView) override;
  bool SelectedReadOnly() override { return false; }
  void AvailableToListItem(TObject* aItem, TListItem* aListItem) override;
  void SelectedToListItem(TObject* aItem, TListItem* aListItem) override;
  TObject* RemoveSelected(int aIndex, bool& aRemoved) override;
  TObject* GetAvailable(int aIndex) override;
  int AvailableCount() override;
  Integer SelectedChildType() override { return 0; }
  TObject* GetSelected(int aIndex) override;
  int SelectedCount() override;
  TObject* AddSelected(int aIndex) override;
  void AvailableColumnClick(TObject* Sender, TListColumn* aColumn) override;
  void SelectedEdited(TObject* Sender, TListItem* aItem, String& aText) override;
  virtual void AllFieldsClick(TObject* Sender);

  TCheckBox* AllFieldsBox() const { return allFields_; }

 protected:
  // Ticks the box as the query stands, without its click handling.
  void ShowAllFields(bool aChecked);
  // The three columns of both lists.
  static void AddFieldColumns(TppListView* aListView);

  TCheckBox* allFields_ = nullptr;
  bool filling_ = false;
};
