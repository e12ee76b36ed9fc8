// The window of one data view on the data page: its tools as a toolbar and a popup menu, its
// caption, and the delete command. The page owns the window through its workspace and frees it.
#pragma once

#include <vector>

#include "platform/gui/Form.h"
#include "report/engine/DataView.h"

class TBevel;
class TMenuItem;
class TPanel;
class TPopupMenu;
class TSpeedButton;
class TdaCustomDataView;
class TdaDataViewToolWin;

using TdaDataViewWindowEvent = TMethodRef<void(TdaDataViewToolWin* aWindow)>;

class TdaDataViewToolWin : public TForm {
  KOVAR_CLASS(TdaDataViewToolWin, TForm)

  explicit TdaDataViewToolWin(TComponent* AOwner);

  TdaCustomDataView* DataView() const { return dataView_; }
  // Shows aView: caption, toolbar and popup menu from its tools.
  void SetDataView(TdaCustomDataView* aView);
  void UpdateCaption();
  // Enables each button and menu item by the view's EnabledTools.
  void UpdateButtons();
  // Reloads the tool hints in the view's language.
  void LanguageChanged();

  // Asks to delete the view; Yes fires OnDeleteDataView, after which the window touches nothing
  // of itself (the handler may have asked for it to be freed).
  void ConfirmDelete();

  TPanel* Toolbar() const { return toolbar_; }
  // The toolbar's buttons and bevels, left to right; the popup menu's items match them one to
  // one, followed by a separator and "Delete".
  const std::vector<TControl*>& ToolbarControls() const { return toolbarControls_; }
  TPopupMenu* ToolMenu() const { return popupMenu_; }

  TdaDataViewWindowEvent OnDeleteDataView;
  TdaDataViewWindowEvent OnToolClick;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void CreateToolbar();
  void CreatePopupMenu();
  void ToolClick(TObject* Sender);
  void DeleteClick(TObject* Sender);

  TdaCustomDataView* dataView_ = nullptr;
  TPanel* toolbar_ = nullptr;
  TPopupMenu* popupMenu_ = nullptr;
  std::vector<TControl*> toolbarControls_;
};

// The hint (and menu caption) message of each tool 0..9.
int daToolMessage(int aTool);
