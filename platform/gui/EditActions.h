// The standard edit actions: cut, copy, paste, select all, delete and undo, each acting on the
// focused edit (or only on the edit named in Control) when no handler of its own takes it. Menus
// and tool buttons linked to them follow the edit's state through UpdateTarget.
#pragma once

#include "platform/gui/ActnList.h"

class TCustomEdit;

class TEditAction : public TAction {
  KOVAR_CLASS(TEditAction, TAction)

  explicit TEditAction(TComponent* AOwner) : TAction(AOwner) {}
  ~TEditAction() override;
  // Only this edit is acted on; null: whichever edit has the focus.
  TCustomEdit* Control() const { return control_; }
  void SetControl(TCustomEdit* Value);
  // A focused edit (the one in Control, when set).
  bool HandlesTarget(TObject* Target) override;
  // Without a handler and without a focused edit to act on, the action is disabled.
  bool Update() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  static void Publish(TPublisher<TEditAction>& p);

 protected:
  static TCustomEdit* EditOf(TObject* Target);

 private:
  TCustomEdit* control_ = nullptr;  // a reference, cleared on its removal
};

// Enabled while text is selected and the edit can change.
class TEditCut : public TEditAction {
  KOVAR_CLASS(TEditCut, TEditAction)
  explicit TEditCut(TComponent* AOwner) : TEditAction(AOwner) {}
  void ExecuteTarget(TObject* Target) override;
  void UpdateTarget(TObject* Target) override;
};

// Enabled while text is selected.
class TEditCopy : public TEditAction {
  KOVAR_CLASS(TEditCopy, TEditAction)
  explicit TEditCopy(TComponent* AOwner) : TEditAction(AOwner) {}
  void ExecuteTarget(TObject* Target) override;
  void UpdateTarget(TObject* Target) override;
};

// Enabled while the clipboard holds text and the edit can change.
class TEditPaste : public TEditAction {
  KOVAR_CLASS(TEditPaste, TEditAction)
  explicit TEditPaste(TComponent* AOwner) : TEditAction(AOwner) {}
  void ExecuteTarget(TObject* Target) override;
  void UpdateTarget(TObject* Target) override;
};

// Enabled while the edit has text.
class TEditSelectAll : public TEditAction {
  KOVAR_CLASS(TEditSelectAll, TEditAction)
  explicit TEditSelectAll(TComponent* AOwner) : TEditAction(AOwner) {}
  void ExecuteTarget(TObject* Target) override;
  void UpdateTarget(TObject* Target) override;
};

// Clears the selection; enabled while text is selected and the edit can change.
class TEditDelete : public TEditAction {
  KOVAR_CLASS(TEditDelete, TEditAction)
  explicit TEditDelete(TComponent* AOwner) : TEditAction(AOwner) {}
  void ExecuteTarget(TObject* Target) override;
  void UpdateTarget(TObject* Target) override;
};

// Enabled while the edit can undo.
class TEditUndo : public TEditAction {
  KOVAR_CLASS(TEditUndo, TEditAction)
  explicit TEditUndo(TComponent* AOwner) : TEditAction(AOwner) {}
  void ExecuteTarget(TObject* Target) override;
  void UpdateTarget(TObject* Target) override;
};
