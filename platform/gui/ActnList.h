// TActionList and TAction: named commands with a caption, state and shortcut, executed
// through OnExecute (the action's, else the list's) and updated through OnUpdate.
//
// A control linked to an action (TControl::Action) registers with it as a client: every change a
// TCustomAction setter makes reaches ActionChange of each linked control (caption, enabled state,
// hint, visibility; controls add their own, as a speed button its down state), and a click without
// an OnClick of the control's own executes the action. The control unregisters when it lets go or
// is freed; the action going clears the links through the controls' free notification. An action
// that neither its list nor its own handler takes is offered to the focused control, then to the
// active form (TControl::ExecuteAction/UpdateAction): a control takes it when the action says it
// acts on that target (TBasicAction::HandlesTarget) and runs ExecuteTarget or UpdateTarget for it;
// a data-aware control may offer it further to its data source. The standard edit actions
// (platform/gui/EditActions.h: cut, copy, paste, select all, delete, undo) act on the focused edit
// through its own clipboard calls, so an edit that answers WM_CUT or WM_PASTE its own way (the
// date-time picker) does so for them too; with nothing to act on, an update disables them.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "platform/components/Component.h"
#include "platform/gui/Keyboard.h"

class TCustomImageList;
class TActionList;
class TContainedAction;

using TActionEvent = TMethodRef<void(TContainedAction* Action, bool& Handled)>;

// An action and the clients linked to it (controls through their Action): each change to what
// the action shows (caption, state, hint …) reaches every client. A client unregisters itself
// when it lets go of the action; the action going clears the clients' links through their
// free notification.
class TBasicAction : public TComponent {
  KOVAR_CLASS(TBasicAction, TComponent)

  explicit TBasicAction(TComponent* AOwner) : TComponent(AOwner) {}
  ~TBasicAction() override;
  virtual bool Execute() { return false; }
  virtual bool Update() { return false; }
  // Whether the action acts on Target (a control, a data source), and what it does there. An
  // action no handler takes is offered to the focused control, then to the active form
  // (TControl::ExecuteAction), which ask these; the standard edit actions answer for an edit.
  virtual bool HandlesTarget(TObject* Target) {
    (void)Target;
    return false;
  }
  virtual void ExecuteTarget(TObject* Target) { (void)Target; }
  virtual void UpdateTarget(TObject* Target) { (void)Target; }
  // OnChange runs after every change, until UnRegisterClient with the same key.
  void RegisterClient(const void* Key, std::function<void()> OnChange);
  void UnRegisterClient(const void* Key);

 protected:
  // Tells every client.
  void Change();

 private:
  std::vector<std::pair<const void*, std::function<void()>>> clients_;
};

class TContainedAction : public TBasicAction {
  KOVAR_CLASS(TContainedAction, TBasicAction)

  explicit TContainedAction(TComponent* AOwner);
  ~TContainedAction() override;
  TActionList* ActionList() const { return actionList_; }
  void SetActionList(TActionList* value);
  const String& Category() const { return category_; }
  void SetCategory(const String& value) { category_ = value; }
  int Index() const;
  // Runs OnExecute (the list's first, which may handle it); without a handler the focused
  // control, then the active form, may take it. True when something ran.
  bool Execute() override;
  // Runs OnUpdate (the list's first), or lets the focused control or active form update it.
  bool Update() override;

  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* Value) override;

  TNotifyEvent OnExecute;
  TNotifyEvent OnUpdate;

  static void Publish(TPublisher<TContainedAction>& p);

 private:
  TActionList* actionList_ = nullptr;
  String category_;
};

class TCustomAction : public TContainedAction {
  KOVAR_CLASS(TCustomAction, TContainedAction)

  explicit TCustomAction(TComponent* AOwner) : TContainedAction(AOwner) {}
  // Each setter tells the linked clients when the value changed.
  const String& Caption() const { return caption_; }
  void SetCaption(const String& value);
  bool Checked() const { return checked_; }
  void SetChecked(bool value);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);
  bool Visible() const { return visible_; }
  void SetVisible(bool value);
  const String& Hint() const { return hint_; }
  void SetHint(const String& value);
  Integer ImageIndex() const { return imageIndex_; }
  void SetImageIndex(Integer value);
  TShortCut ShortCut() const { return shortCut_; }
  void SetShortCut(TShortCut value);
  Integer HelpContext() const { return helpContext_; }
  void SetHelpContext(Integer value);
  // A disabled action does nothing.
  bool Execute() override;

  static void Publish(TPublisher<TCustomAction>& p);

 private:
  String caption_, hint_;
  bool checked_ = false, enabled_ = true, visible_ = true;
  Integer imageIndex_ = -1, helpContext_ = 0;
  TShortCut shortCut_ = 0;
};

class TAction : public TCustomAction {
  KOVAR_CLASS(TAction, TCustomAction)
  explicit TAction(TComponent* AOwner) : TCustomAction(AOwner) {}
};

class TActionList : public TComponent {
  KOVAR_CLASS(TActionList, TComponent)

  explicit TActionList(TComponent* AOwner);
  ~TActionList() override;
  int ActionCount() const { return static_cast<int>(actions_.size()); }
  // Raises the list index error outside the actions.
  TContainedAction* Actions(int Index) const;
  TCustomImageList* Images() const { return images_; }
  void SetImages(TCustomImageList* value);
  // The enabled action with the shortcut, executed; false when there is none.
  bool IsShortCut(TShortCut ShortCut);
  // Updates every action (as the application does when idle).
  void UpdateActions();
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  TActionEvent OnExecute;
  TActionEvent OnUpdate;

  static void Publish(TPublisher<TActionList>& p);

 private:
  friend class TContainedAction;
  std::vector<TContainedAction*> actions_;  // not owned: the actions belong to their owner
  TCustomImageList* images_ = nullptr;
};
