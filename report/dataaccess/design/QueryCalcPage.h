// TdaCalcPage: the query designer's Calcs tab. Each calculation is an aggregate over a field or
// a free SQL expression; its function is chosen in a combo box over the row's Function cell and
// an expression typed in an edit over its Expression cell. A field stays available, so several
// calculations may use it. The alias follows the function, and the expression while it equals it.
#pragma once

#include "report/dataaccess/design/QueryFieldPage.h"

class TComboBox;
class TEdit;
class TdaCalculation;

class TdaCalcPage : public TdaFieldPage {
  KOVAR_CLASS(TdaCalcPage, TdaFieldPage)
  using OwnerType = TComponent;

  TdaCalcPage(TComponent* aForm, TPageControl* aPageControl);

  void CreateControls() override;
  bool NeedsReload() override { return ListsOutOfStep(); }
  String GetCaption() override;
  void AddSelectedColumns(TppListView* aListView) override;
  void SelectedToListItem(TObject* aItem, TListItem* aListItem) override;
  TObject* RemoveSelected(int aIndex, bool& aRemoved) override;
  TObject* GetAvailable(int aIndex) override;
  int AvailableCount() override;
  Integer SelectedChildType() override { return 8; }
  TObject* GetSelected(int aIndex) override;
  int SelectedCount() override;
  void ShowEditors(bool aVisible) override;
  TObject* AddSelected(int aIndex) override;
  void SelectedResize(TObject* Sender) override;
  void SelectedItemChange(TObject* Sender, TListItem* aItem, bool aSelected) override;

  void FunctionChange(TObject* Sender);
  void ExpressionChange(TObject* Sender);
  void ShowAliasWarning(bool aOn);
  // The sum of the widths of the lower list's first four columns.
  Integer ExpressionColumnsWidth() const;
  // Text ending in ")" that holds a "(".
  static bool IsFunctionCall(const String& aText);

  TComboBox* FunctionBox() const { return functionBox_; }
  TEdit* ExpressionEdit() const { return expressionEdit_; }
  // Nil while no warning shows.
  TLabel* AliasWarning() const { return aliasWarning_; }

 private:
  TdaCalculation* SelectedCalculation() const;
  void PlaceEditors(TListItem* aItem);

  TLabel* aliasWarning_ = nullptr;
  TComboBox* functionBox_ = nullptr;
  TEdit* expressionEdit_ = nullptr;
  bool resizing_ = false;
};
