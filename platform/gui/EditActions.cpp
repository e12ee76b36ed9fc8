/*
 * Offers the usual editing commands on whichever edit control is the target. HandlesTarget decides
 * whether a target qualifies, ExecuteTarget then performs the command and UpdateTarget sets
 * Enabled from the state of that edit. The subclasses dereference EditOf without a test, so both
 * calls need a target that HandlesTarget has accepted.
 */
#include "platform/gui/EditActions.h"

#include "platform/gui/Clipboard.h"
#include "platform/gui/Edit.h"

TEditAction::~TEditAction() {
  // The control is let go while this object can still be named to RemoveFreeNotification, so it
  // keeps no link to a destroyed action.
  Destroying();
  SetControl(nullptr);
}

void TEditAction::SetControl(TCustomEdit* Value) {
  // Setting the same control again must not register for its notification twice.
  if (control_ == Value) return;
  if (control_) control_->RemoveFreeNotification(this);
  control_ = Value;
  if (Value) Value->FreeNotification(this);
}

void TEditAction::Notification(TComponent* AComponent, TOperation Operation) {
  TAction::Notification(AComponent, Operation);
  // Clearing the pointer here keeps HandlesTarget and a later SetControl from using a destroyed
  // edit.
  if (Operation == opRemove && AComponent && AComponent == control_) control_ = nullptr;
}

// Gives null for a null target or one that is not an edit.
TCustomEdit* TEditAction::EditOf(TObject* Target) { return dynamic_cast<TCustomEdit*>(Target); }

bool TEditAction::HandlesTarget(TObject* Target) {
  TCustomEdit* edit = EditOf(Target);
  return edit && (!control_ || edit == control_) && edit->Focused();
}

bool TEditAction::Update() {
  // True from the base means the update was dealt with, so Enabled keeps what was set there.
  if (TAction::Update()) return true;
  SetEnabled(false);
  return false;
}

void TEditAction::Publish(TPublisher<TEditAction>& p) {
  p.Property("Control", &TEditAction::Control, &TEditAction::SetControl);
}

void TEditCut::ExecuteTarget(TObject* Target) { EditOf(Target)->CutToClipboard(); }
void TEditCut::UpdateTarget(TObject* Target) {
  SetEnabled(EditOf(Target)->SelLength() > 0 && !EditOf(Target)->ReadOnly());
}

void TEditCopy::ExecuteTarget(TObject* Target) { EditOf(Target)->CopyToClipboard(); }
void TEditCopy::UpdateTarget(TObject* Target) { SetEnabled(EditOf(Target)->SelLength() > 0); }

void TEditPaste::ExecuteTarget(TObject* Target) { EditOf(Target)->PasteFromClipboard(); }
void TEditPaste::UpdateTarget(TObject* Target) {
  SetEnabled(Clipboard()->HasFormat(CF_TEXT) && !EditOf(Target)->ReadOnly());
}

void TEditSelectAll::ExecuteTarget(TObject* Target) { EditOf(Target)->SelectAll(); }
void TEditSelectAll::UpdateTarget(TObject* Target) { SetEnabled(!EditOf(Target)->Text().empty()); }

void TEditDelete::ExecuteTarget(TObject* Target) { EditOf(Target)->ClearSelection(); }
void TEditDelete::UpdateTarget(TObject* Target) {
  SetEnabled(EditOf(Target)->SelLength() > 0 && !EditOf(Target)->ReadOnly());
}

void TEditUndo::ExecuteTarget(TObject* Target) { EditOf(Target)->Undo(); }
void TEditUndo::UpdateTarget(TObject* Target) { SetEnabled(EditOf(Target)->CanUndo()); }
