// TppToolbarButton: the designer's toolbar button that opens a drop-down panel under (or beside)
// itself. A combo button opens it from its arrow only; its face clicks as usual.
#pragma once

#include "report/designer/ToolbarButton97.h"

class TppDropDownPanel;

class TppToolbarButton : public TppToolbarButton97 {
  KOVAR_CLASS(TppToolbarButton, TppToolbarButton97)

  explicit TppToolbarButton(TComponent* AOwner);
  ~TppToolbarButton() override;

  TppDropDownPanel* DropDownPanel() { return GetDropDownPanel(); }
  void SetDropDownPanel(TppDropDownPanel* aPanel);
  bool Dropped() const { return dropped_; }
  TPoint MouseDownPoint() const { return mouseDownPoint_; }

  // Set by a TppToolbar parent.
  TNotifyEvent OnDropDown;
  TNotifyEvent OnCloseUp;
  TNotifyEvent OnPanelEnter;
  TNotifyEvent OnPanelLeave;

  void ShowPanel(bool aShow);
  void Click() override;
  void Loaded() override;
  void SetParent(TWinControl* AParent) override;
  void MouseEntered() override;
  void MouseLeft() override;

  // Slot order of the virtual operations this class adds.
  virtual void DropDown();
  virtual void CloseUp();
  virtual TppDropDownPanel* GetDropDownPanel() { return panel_; }

  static void Publish(TPublisher<TppToolbarButton>& p);

 protected:
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // The panel as stored, without making one.
  TppDropDownPanel* StoredPanel() const { return panel_; }

 private:
  void PlacePanel(TppDropDownPanel* aPanel);
  void PanelShown(TObject* Sender);
  void PanelHidden(TObject* Sender);
  void PanelEntered(TObject* Sender);
  void PanelLeft(TObject* Sender);
  void DetachPanelEvents();

  TppDropDownPanel* panel_ = nullptr;
  bool dropped_ = false;
  TPoint mouseDownPoint_;
};

// 1 + the highest GroupIndex among the parent's toolbar buttons, at least 1.
Integer ppNextGroupIndex(TWinControl* aParent);
