// TppToolbarButton: the designer's toolbar button that opens a drop-down panel under (or beside)
// itself. A combo button opens it from its arrow only; its face clicks as usual.
//
// `TppToolbarButton` (`ToolbarButton.h`) opens a `TppDropDownPanel` (`DropDownPanel.h`): a popup
// window without a frame, so the window layer makes it a drop-down window (on top, never
// activated); the CM_CANCELMODE a press outside sends it is ignored, since a panel closes only by
// its own rules: a choice, a second click on its button, another button of the toolbar opening its
// panel (moving over it is enough while one is open), the toolbar's close timer (1000 ms, started
// when the pointer leaves the panel and its button by more than 2 pixels, stopped when it comes
// back) and any move of the toolbar (`TppToolbar`, `Toolbar.h`). The panel hangs under its button,
// above it in a bottom dock, beside it in a side dock, flipped and pulled inside the screen at the
// edges. A button whose panel goes away forgets it by free notification, and a button going away
// clears the panel's events that point at it. Tearing off clones each child through a memory stream
// into a `TppToolWindow97` that never docks, under a name unique in the window; the source keeps
// its name even when streaming fails. The tear-off hint's two timers hold the panel they work for
// as a pointer (the component tag is 32 bits); a freed panel clears it. They and the one hint
// window are freed by the library's finalization.
#pragma once

#include "report/designer/docks/ToolbarButton97.h"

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
