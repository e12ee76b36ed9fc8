// The query wizard's pages. TdaWizardPage is one page of the wizard's hidden-tab page control,
// built and loaded like a designer tab (TdaEditPage) with the page's picture and description at the
// top; TdaWizardDualListPage shows the items that can be chosen and the chosen ones in two
// side-by-side list boxes, optionally under a two-way choice that hides the lists on its first
// option ("All Fields", "No Calculations", "No Grouping", "All Rows", "Natural Order"). The six
// list pages and the finish page follow. Back and Next move between the pages, Next only after the
// page left accepts (IsValid), Back always; Finish builds the pages never shown, asks each and
// checks the query.
#pragma once

#include <vector>

#include "platform/gui/OwnerDraw.h"
#include "report/dataaccess/design/PipelineNameRules.h"
#include "report/dataaccess/design/QueryDesignerPages.h"

class TButton;
class TEdit;
class TGroupBox;
class TListBox;
class TMemo;
class TPopupMenu;
class TRadioButton;
class TRadioGroup;
class TdaCriteria;
class TdaQueryWizardCalcDialog;
class TdaQueryWizardCriteriaDialog;

class TdaWizardPage : public TdaEditPage {
  KOVAR_CLASS(TdaWizardPage, TdaEditPage)
  using OwnerType = TComponent;

  // The dialog owns the page; the page owns its tab, whose tab is never shown.
  TdaWizardPage(TComponent* aDialog, TPageControl* aPageControl);

  // The client panel, the picture and the description label.
  void CreateControls() override;
  // The picture class drawn at the top left; nil for none.
  virtual TClass PictureClass() const { return nullptr; }
  virtual String Description() const { return String(); }

  TPanel* ClientPanel() const { return client_; }
  TImage* Picture() const { return picture_; }
  TLabel* DescriptionLabel() const { return description_; }

 private:
  TPanel* client_ = nullptr;
  TImage* picture_ = nullptr;
  TLabel* description_ = nullptr;
};

class TdaWizardDualListPage : public TdaWizardPage {
  KOVAR_CLASS(TdaWizardDualListPage, TdaWizardPage)
  using OwnerType = TComponent;

  // Layout flags.
  static constexpr Byte lfAllButtons = 1, lfOrdered = 2, lfChoice = 4;

  TdaWizardDualListPage(TComponent* aDialog, TPageControl* aPageControl, Byte aLayout);

  void CreateControls() override;
  // Both lists read again; with the choice kept in step, its option follows whether anything is chosen.
  void LoadValues() override;

  virtual String AvailableText(TObject* aItem) = 0;
  virtual String SelectedText(TObject* aItem) = 0;
  // The available item that comes back, or nil; clearing aRemoved keeps the chosen line.
  virtual TObject* RemoveSelected(int aIndex, bool& aRemoved) = 0;
  virtual TObject* GetAvailable(int aIndex) = 0;
  virtual int AvailableCount() = 0;
  virtual TObject* GetSelected(int aIndex) = 0;
  virtual int SelectedCount() = 0;
  // The new chosen item, or nil when nothing was added.
  virtual TObject* AddSelected(int aIndex) = 0;
  // After every line of one DeselectItems call was handled.
  // The group page tells the refusals of one removal once, after the last line, here.
  virtual void DeselectDone() {}

  virtual void AvailableDblClick(TObject* Sender);
  virtual void AvailableDragOver(TObject* Sender, TObject* Source, Integer X, Integer Y, TDragState State,
                                 bool& Accept);
  virtual void AvailableDragDrop(TObject* Sender, TObject* Source, Integer X, Integer Y);
  virtual void MoveDownClick(TObject* Sender);
  virtual void MoveUpClick(TObject* Sender);
  virtual void ChoiceClick(TObject* Sender);
  virtual void SelectedClick(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  virtual void SelectedDblClick(TObject* Sender);
  virtual void SelectedDragOver(TObject* Sender, TObject* Source, Integer X, Integer Y, TDragState State,
                                bool& Accept);
  virtual void SelectedDragDrop(TObject* Sender, TObject* Source, Integer X, Integer Y);
  virtual void SelectedItemClicked(int aIndex) { (void)aIndex; }

  // Indexes ascending; each is read against the list as it stood when the call began.
  void SelectItems(const std::vector<int>& aIndexes);
  // Lines are moved by index in ascending order; each index is read against the list as it stood
  // when the call began.
  void DeselectItems(const std::vector<int>& aIndexes);
  void SelectAll();
  void DeselectAll();
  void SelectPicked();
  void DeselectPicked();
  void MoveSelected(int aDelta);
  void UpdateMoveButtons();
  // Whether either list shows other lines than the query would give now (another page changed
  // what this one lists), compared by text and item; the items are never followed.
  bool ListsOutOfStep();
  // Sets the choice as the user does, running ChoiceClick when the option changes.
  void SetChoice(Integer aIndex);

  TListBox* AvailableList() const { return available_; }
  TListBox* SelectedList() const { return chosen_; }
  TRadioGroup* Choice() const { return choice_; }
  TPanel* ListsPanel() const { return lists_; }
  TGroupBox* LeftGroup() const { return leftGroup_; }
  TGroupBox* RightGroup() const { return rightGroup_; }
  TSpeedButton* SelectOneButton() const { return selectOne_; }
  TSpeedButton* DeselectOneButton() const { return deselectOne_; }
  TSpeedButton* SelectAllButton() const { return selectAll_; }
  TSpeedButton* DeselectAllButton() const { return deselectAll_; }
  TSpeedButton* MoveUpButton() const { return moveUp_; }
  TSpeedButton* MoveDownButton() const { return moveDown_; }
  // The selected lines of a list box, ascending.
  static std::vector<int> SelectedLines(TListBox* aList);

 protected:
  void SetCaptions(const String& aLeft, const String& aRight, const String& aFirst, const String& aSecond);
  void WriteSelectedLine(int aIndex);
  // The chosen list: the picked lines, or the selection.
  std::vector<int> PickedOrSelected() const;

  Byte layout_ = 0;
  bool syncChoice_ = true;
  bool moveItems_ = true;
  bool removing_ = false;
  bool reloaded_ = false;
  bool adding_ = false;
  std::vector<int> picked_;

 private:
  void SelectOneClick(TObject* Sender) { (void)Sender, SelectPicked(); }
  void DeselectOneClick(TObject* Sender) { (void)Sender, DeselectPicked(); }
  void SelectAllClick(TObject* Sender) { (void)Sender, SelectAll(); }
  void DeselectAllClick(TObject* Sender) { (void)Sender, DeselectAll(); }

  TGroupBox* leftGroup_ = nullptr;
  TListBox* available_ = nullptr;
  TSpeedButton* deselectOne_ = nullptr;
  TPanel* lists_ = nullptr;
  TSpeedButton* moveUp_ = nullptr;
  TSpeedButton* moveDown_ = nullptr;
  TRadioGroup* choice_ = nullptr;
  TGroupBox* rightGroup_ = nullptr;
  TSpeedButton* selectOne_ = nullptr;
  TListBox* chosen_ = nullptr;
  TSpeedButton* selectAll_ = nullptr;
  TSpeedButton* deselectAll_ = nullptr;
};

using TdaTableEvent = TNotifyEvent;

// The working query lets a table be chosen once (KeepSelectedTablesAvailable off), so a chosen
// table leaves the available list.
class TdaWizardTablePage : public TdaWizardDualListPage {
  KOVAR_CLASS(TdaWizardTablePage, TdaWizardDualListPage)
  using OwnerType = TComponent;
  TdaWizardTablePage(TComponent* aDialog, TPageControl* aPageControl);

  TClass PictureClass() const override;
  String Description() const override;
  void CreateControls() override;
  String AvailableText(TObject* aItem) override;
  String SelectedText(TObject* aItem) override;
  TObject* RemoveSelected(int aIndex, bool& aRemoved) override;
  TObject* GetAvailable(int aIndex) override;
  int AvailableCount() override;
  TObject* GetSelected(int aIndex) override;
  int SelectedCount() override;
  TObject* AddSelected(int aIndex) override;
  void SelectedItemClicked(int aIndex) override;
  bool NeedsReload() override;
  // At least one table is chosen; no message.
  bool IsValid() override;
  void JoinClick(TObject* Sender);

  TButton* JoinButton() const { return join_; }
  TdaTableEvent OnTableAdded;
  TdaTableEvent OnTableRemoved;

 private:
  void DrawAvailableItem(TWinControl* aControl, Integer aIndex, TRect aRect, TOwnerDrawState aState);
  TButton* join_ = nullptr;
};

class TdaWizardFieldPage : public TdaWizardDualListPage {
  KOVAR_CLASS(TdaWizardFieldPage, TdaWizardDualListPage)
  using OwnerType = TComponent;
  TdaWizardFieldPage(TComponent* aDialog, TPageControl* aPageControl, Byte aLayout = 7);

  TClass PictureClass() const override;
  String Description() const override;
  void CreateControls() override;
  // "Choose Fields" once built while some field is still available, else "All Fields".
  void LoadValues() override;
  void ChoiceClick(TObject* Sender) override;
  String AvailableText(TObject* aItem) override;
  String SelectedText(TObject* aItem) override;
  TObject* RemoveSelected(int aIndex, bool& aRemoved) override;
  TObject* GetAvailable(int aIndex) override;
  int AvailableCount() override;
  TObject* GetSelected(int aIndex) override;
  int SelectedCount() override;
  TObject* AddSelected(int aIndex) override;
  bool NeedsReload() override { return true; }
  bool IsValid() override { return true; }
};

class TdaWizardCalcPage : public TdaWizardDualListPage {
  KOVAR_CLASS(TdaWizardCalcPage, TdaWizardDualListPage)
  using OwnerType = TComponent;
  TdaWizardCalcPage(TComponent* aDialog, TPageControl* aPageControl);

  TClass PictureClass() const override;
  String Description() const override;
  void CreateControls() override;
  String AvailableText(TObject* aItem) override;
  String SelectedText(TObject* aItem) override;
  TObject* RemoveSelected(int aIndex, bool& aRemoved) override;
  TObject* GetAvailable(int aIndex) override;
  int AvailableCount() override;
  TObject* GetSelected(int aIndex) override;
  int SelectedCount() override;
  // Asks the calculation dialog; nil when it is cancelled or no numeric field exists.
  TObject* AddSelected(int aIndex) override;
  // When either list no longer shows the query, not only when the number of calculations changed: a
  // table added on going back brings its fields. The group, search and sort pages reload on every
  // visit. The calculation and criteria details are asked in two small dialogs
  // (QueryWizardDialogs.h) owned by their pages.
  bool NeedsReload() override { return ListsOutOfStep(); }
  bool IsValid() override { return true; }
  void FunctionClick(TObject* Sender);

  TdaQueryWizardCalcDialog* CalcDialog() const { return dialog_; }
  TButton* FunctionButton() const { return function_; }

 private:
  TdaQueryWizardCalcDialog* dialog_ = nullptr;
  TButton* function_ = nullptr;
};

class TdaWizardGroupPage : public TdaWizardDualListPage {
  KOVAR_CLASS(TdaWizardGroupPage, TdaWizardDualListPage)
  using OwnerType = TComponent;
  TdaWizardGroupPage(TComponent* aDialog, TPageControl* aPageControl);

  TClass PictureClass() const override;
  String Description() const override;
  void CreateControls() override;
  void LoadValues() override;
  void ChoiceClick(TObject* Sender) override;
  String AvailableText(TObject* aItem) override;
  String SelectedText(TObject* aItem) override;
  // Refuses a field the calculations need; the refusals of one call are told once.
  TObject* RemoveSelected(int aIndex, bool& aRemoved) override;
  void DeselectDone() override;
  TObject* GetAvailable(int aIndex) override;
  int AvailableCount() override;
  TObject* GetSelected(int aIndex) override;
  int SelectedCount() override;
  TObject* AddSelected(int aIndex) override;
  bool NeedsReload() override { return true; }
  // A query with calculations needs a group field.
  bool IsValid() override;

 private:
  bool refused_ = false;
  bool inChoice_ = false;
};

class TdaWizardSearchPage : public TdaWizardDualListPage {
  KOVAR_CLASS(TdaWizardSearchPage, TdaWizardDualListPage)
  using OwnerType = TComponent;
  TdaWizardSearchPage(TComponent* aDialog, TPageControl* aPageControl);

  TClass PictureClass() const override;
  String Description() const override;
  void CreateControls() override;
  void LoadValues() override;
  // "All Rows" also takes the criteria out of the query, so they stop filtering.
  void ChoiceClick(TObject* Sender) override;
  String AvailableText(TObject* aItem) override;
  String SelectedText(TObject* aItem) override;
  TObject* RemoveSelected(int aIndex, bool& aRemoved) override;
  TObject* GetAvailable(int aIndex) override;
  int AvailableCount() override;
  TObject* GetSelected(int aIndex) override;
  int SelectedCount() override;
  TObject* AddSelected(int aIndex) override;
  bool NeedsReload() override { return true; }
  bool IsValid() override { return true; }
  void SelectedItemClicked(int aIndex) override;
  void SelectedDblClick(TObject* Sender) override;
  void MoveUpClick(TObject* Sender) override;
  void MoveDownClick(TObject* Sender) override;

  void InsertCriteriaClick(TObject* Sender);
  void EditCriteriaClick(TObject* Sender);
  void InsertORClick(TObject* Sender);
  void InsertNOTClick(TObject* Sender);
  void RemoveClick(TObject* Sender);
  void AddParenthesesClick(TObject* Sender);
  void RemoveParenthesesClick(TObject* Sender);

  TdaQueryWizardCriteriaDialog* CriteriaDialog() const { return dialog_; }
  TPopupMenu* Menu() const { return menu_; }
  // Sets the lines the next command acts on, as a click does.
  void Pick(const std::vector<int>& aIndexes) { picked_ = aIndexes; }

 private:
  void DrawCriteriaItem(TWinControl* aControl, Integer aIndex, TRect aRect, TOwnerDrawState aState);
  int FirstPicked() const;
  // Fills the dialog's field box and shows it; true on OK with a field chosen.
  bool AskCriteria(TdaCriteria* aCriteria);
  void UnselectMarkers();
  TdaQueryWizardCriteriaDialog* dialog_ = nullptr;
  TPopupMenu* menu_ = nullptr;
};

class TdaWizardSortPage : public TdaWizardDualListPage {
  KOVAR_CLASS(TdaWizardSortPage, TdaWizardDualListPage)
  using OwnerType = TComponent;
  TdaWizardSortPage(TComponent* aDialog, TPageControl* aPageControl);

  TClass PictureClass() const override;
  String Description() const override;
  void CreateControls() override;
  String AvailableText(TObject* aItem) override;
  String SelectedText(TObject* aItem) override;
  TObject* RemoveSelected(int aIndex, bool& aRemoved) override;
  TObject* GetAvailable(int aIndex) override;
  int AvailableCount() override;
  TObject* GetSelected(int aIndex) override;
  int SelectedCount() override;
  TObject* AddSelected(int aIndex) override;
  void SelectedItemClicked(int aIndex) override;
  bool NeedsReload() override { return true; }
  bool IsValid() override { return true; }
  void AscendingClick(TObject* Sender);
  void DescendingClick(TObject* Sender);

  TSpeedButton* AscendingButton() const { return ascending_; }
  TSpeedButton* DescendingButton() const { return descending_; }

 private:
  TSpeedButton* ascending_ = nullptr;
  TSpeedButton* descending_ = nullptr;
};

class TdaWizardFinishPage : public TdaWizardPage {
  KOVAR_CLASS(TdaWizardFinishPage, TdaWizardPage)
  using OwnerType = TComponent;
  TdaWizardFinishPage(TComponent* aDialog, TPageControl* aPageControl);

  void CreateControls() override;
  // A name another pipeline uses gets 2, 3, ...; the edit shows it and the memo the query's text.
  void LoadValues() override;
  bool NeedsReload() override { return true; }
  // The designer's three name checks; a valid name takes the next step from the buttons.
  bool IsValid() override;

  void MakeUniqueName();
  void DoValidateName(TObject* Sender, const String& aName, bool& aValid);
  // The validate-name handler as a check of one name.
  TdaPipelineNameCheck NameCheck();
  void NameChange(TObject* Sender);

  // 0 back to the data workspace, 1 the query designer, 2 the preview.
  Byte ResultKind() const { return resultKind_; }
  TdaValidateNameEvent OnValidateName;
  TEdit* NameEdit() const { return nameEdit_; }
  TLabel* ErrorLabel() const { return errorLabel_; }
  TMemo* SQLMemo() const { return memo_; }
  TRadioButton* ModifyButton() const { return modify_; }
  TRadioButton* PreviewButton() const { return preview_; }
  TRadioButton* ReturnButton() const { return return_; }

 private:
  void ShowError(const String& aText);
  TEdit* nameEdit_ = nullptr;
  TLabel* errorLabel_ = nullptr;
  TMemo* memo_ = nullptr;
  Byte resultKind_ = 0;
  TRadioButton* modify_ = nullptr;
  TRadioButton* preview_ = nullptr;
  TRadioButton* return_ = nullptr;
  bool filling_ = false;
};
