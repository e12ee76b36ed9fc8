/*
 * Gives a left or right dock a splitter for as long as a tool window is docked there. Rearrange
 * compares the splitter with the dock list and, where they disagree, posts a message or, without a
 * handle, calls UpdateSplitter directly; UpdateSplitter checks again before it makes or frees
 * anything. None of this starts until Loaded has run.
 */
#include "report/designer/docks/Dock.h"

#include "platform/gui/Application.h"
#include "platform/gui/ScrollBox.h"
#include "report/designer/docks/Toolbar97.h"

TppDock::TppDock(TComponent* AOwner) : TppDock97(AOwner) {}

TppDock::~TppDock() { FreeSplitter(); }

void TppDock::Loaded() {
  TppDock97::Loaded();
  loaded_ = true;
}

void TppDock::BoundsChanged() {
  TppDock97::BoundsChanged();
  clientWidth_ = ClientWidth();
}

// The tool windows of a side dock follow the splitter: they take the change of the client width.
void TppDock::AlignControls(TControl* AControl, TRect& Rect) {
  if (!dynamic_cast<TppToolbar97*>(AControl) && !IsDestroying() && loaded_ && (Position() == ppdpLeft || Position() == ppdpRight)) {
    // clientWidth_ is the width at the last BoundsChanged: 120 now against 100 then widens each
    // tool window by 20.
    const Integer change = ClientWidth() - clientWidth_;
    if (change != 0)
      for (int i = 0; i < ControlCount(); ++i)
        if (auto* window = dynamic_cast<TppToolWindow97*>(Controls(i))) window->SetWidth(window->Width() + change);
  }
  TppDock97::AlignControls(AControl, Rect);
}

void TppDock::Rearrange() {
  TppDock97::Rearrange();
  if (!loaded_ || IsDestroying() || (splitter_ != nullptr) == HoldsToolWindow()) return;
  if (HandleAllocated()) PostMessage(Handle(), CM_PPUPDATESPLITTER);
  else UpdateSplitter();
}

void TppDock::CMUpdateSplitter(TMessage& Message) {
  (void)Message;
  UpdateSplitter();
}

void TppDock::UpdateSplitter() {
  if (!loaded_ || IsDestroying()) return;
  if (HoldsToolWindow()) CreateSplitter();
  else FreeSplitter();
}

bool TppDock::HoldsToolWindow() const {
  for (TppCustomToolWindow97* window : DockList())
    if (dynamic_cast<TppToolWindow97*>(window)) return true;
  return false;
}

void TppDock::CreateSplitter() {
  if (splitter_ || !Parent() || (Position() != ppdpLeft && Position() != ppdpRight)) return;
  splitter_ = new TSplitter(Parent());
  // The parent owns the splitter and may destroy it first; the notice lets Notification clear
  // splitter_, so it is not deleted twice.
  splitter_->FreeNotification(this);
  splitter_->SetWidth(2);
  if (Position() == ppdpLeft) {
    splitter_->SetLeft(Left() + Width());
  } else {
    splitter_->SetLeft(Left() - 1);
    splitter_->SetAlign(alRight);
  }
  splitter_->SetParent(Parent());
}

void TppDock::FreeSplitter() {
  // The field is cleared before the delete, so nothing reached from the delete finds a dying
  // splitter.
  TSplitter* splitter = splitter_;
  splitter_ = nullptr;
  delete splitter;
}

void TppDock::Notification(TComponent* AComponent, TOperation Operation) {
  TppDock97::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == splitter_) splitter_ = nullptr;
}
