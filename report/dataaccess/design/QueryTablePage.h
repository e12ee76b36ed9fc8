// TdaTablePage: the query designer's Tables tab. The upper list holds every table of the
// database (greyed when a joining dictionary forbids it, bold when it joins the chosen ones),
// the lower list the chosen tables with their join types; a button beside the selected table
// (not the first) opens the join dialog, and a check box sets Distinct.
#pragma once

#include "report/dataaccess/design/QueryDesignerPages.h"

class TCheckBox;
class TdaTable;

class TdaTablePage : public TdaDualListPage {
  KOVAR_CLASS(TdaTablePage, TdaDualListPage)
  using OwnerType = TComponent;

  TdaTablePage(TComponent* aForm, TPageControl* aPageControl);

  void CreateControls() override;
  void LoadValues() override;
  bool NeedsReload() override;
  String GetCaption() override;
  bool IsValid() override { return true; }
  void AddSelectedColumns(TppListView* aListView) override;
  void AvailableToListItem(TObject* aItem, TListItem* aListItem) override;
  void SelectedToListItem(TObject* aItem, TListItem* aListItem) override;
  TObject* RemoveSelected(int aIndex, bool& aRemoved) override;
  TObject* GetAvailable(int aIndex) override;
  int AvailableCount() override;
  Integer SelectedChildType() override { return 5; }
  TObject* GetSelected(int aIndex) override;
  int SelectedCount() override;
  void ShowEditors(bool aVisible) override;
  TObject* AddSelected(int aIndex) override;
  void SelectedItemChange(TObject* Sender, TListItem* aItem, bool aSelected) override;

  // How the upper list draws the row's table: greyed (not enabled) or bold.
  void DrawAvailableItem(TObject* Sender, TListItem* aItem, bool& aBold, bool& aEnabled);
  void DistinctClick(TObject* Sender);
  void JoinClick(TObject* Sender);

  TCheckBox* DistinctBox() const { return distinct_; }
  // Nil when the query allows no joins of the user's own.
  TSpeedButton* JoinButton() const { return joinButton_; }
  TPanel* JoinPanel() const { return joinPanel_; }

 private:
  TCheckBox* distinct_ = nullptr;
  TPanel* joinPanel_ = nullptr;
  TSpeedButton* joinButton_ = nullptr;
  bool filling_ = false;
};
