/*
 * Tracks the button whose panel is open in openButton_ and runs one timer that closes it. Events
 * from a button other than openButton_ are ignored, except a drop-down, which makes its sender the
 * new open button. Closing clears openButton_ before it calls ShowPanel, so a close-up event
 * raised during that call finds no match.
 */
#include "report/designer/docks/Toolbar.h"

#include "platform/gui/Timer.h"
#include "report/designer/docks/ToolbarButton.h"

TppToolbar::TppToolbar(TComponent* AOwner) : TppToolbar97(AOwner), closeTimer_(std::make_unique<TTimer>(nullptr)) {
  closeTimer_->SetEnabled(false);
  closeTimer_->SetInterval(1000);
  closeTimer_->SetOnTimer(TNotifyEvent(this, &TppToolbar::CloseTimerTick));
}

TppToolbar::~TppToolbar() {
  closeTimer_->SetEnabled(false);
  openButton_ = nullptr;
}

void TppToolbar::ButtonDropDown(TObject* Sender) {
  auto* button = dynamic_cast<TppToolbarButton*>(Sender);
  if (!button) return;
  if (openButton_ && openButton_ != button) {
    TppToolbarButton* previous = openButton_;
    openButton_ = nullptr;
    previous->ShowPanel(false);
  }
  openButton_ = button;
  openButton_->FreeNotification(this);
}

void TppToolbar::ButtonCloseUp(TObject* Sender) {
  if (Sender == openButton_) openButton_ = nullptr;
}

void TppToolbar::ButtonPanelEnter(TObject* Sender) {
  if (Sender == openButton_) closeTimer_->SetEnabled(false);
}

void TppToolbar::ButtonPanelLeave(TObject* Sender) {
  if (Sender == openButton_) closeTimer_->SetEnabled(true);
}

void TppToolbar::CloseTimerTick(TObject* Sender) {
  (void)Sender;
  CloseOpenPanel();
}

void TppToolbar::CloseOpenPanel() {
  TppToolbarButton* button = openButton_;
  openButton_ = nullptr;
  closeTimer_->SetEnabled(false);
  if (button) button->ShowPanel(false);
}

// Any move of the toolbar closes its panel: it would hang away from its button.
void TppToolbar::BoundsChanged() {
  TppToolbar97::BoundsChanged();
  const TPoint place{Left(), Top()};
  // place_ holds the last position, so a change of size alone leaves the panel open.
  if (place == place_) return;
  place_ = place;
  if (openButton_) CloseOpenPanel();
}

void TppToolbar::Notification(TComponent* AComponent, TOperation Operation) {
  TppToolbar97::Notification(AComponent, Operation);
  // The leaving button is only forgotten: ShowPanel here could reach an object already being
  // destroyed.
  if (Operation == opRemove && AComponent == openButton_) {
    openButton_ = nullptr;
    closeTimer_->SetEnabled(false);
  }
}
