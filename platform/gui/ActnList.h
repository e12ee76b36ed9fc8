// TActionList and TAction: named commands with a caption, state and shortcut, executed
// through OnExecute (the action's, else the list's) and updated through OnUpdate.
#pragma once

#include <vector>

#include "platform/components/Component.h"
#include "platform/gui/Keyboard.h"

class TCustomImageList;
class TActionList;
class TContainedAction;

using TActionEvent = TMethodRef<void(TContainedAction* Action, bool& Handled)>;

class TContainedAction : public TComponent {
  KOVAR_CLASS(TContainedAction, TComponent)

  explicit TContainedAction(TComponent* AOwner);
  ~TContainedAction() override;
  TActionList* ActionList() const { return actionList_; }
  void SetActionList(TActionList* value);
  const String& Category() const { return category_; }
  void SetCategory(const String& value) { category_ = value; }
  int Index() const;
  // Runs OnExecute (the list's first, which may handle it); true when something ran.
  virtual bool Execute();
  // Runs OnUpdate (the list's first); true when something ran.
  virtual bool Update();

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
  const String& Caption() const { return caption_; }
  void SetCaption(const String& value) { caption_ = value; }
  bool Checked() const { return checked_; }
  void SetChecked(bool value) { checked_ = value; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value) { enabled_ = value; }
  bool Visible() const { return visible_; }
  void SetVisible(bool value) { visible_ = value; }
  const String& Hint() const { return hint_; }
  void SetHint(const String& value) { hint_ = value; }
  Integer ImageIndex() const { return imageIndex_; }
  void SetImageIndex(Integer value) { imageIndex_ = value; }
  TShortCut ShortCut() const { return shortCut_; }
  void SetShortCut(TShortCut value) { shortCut_ = value; }
  Integer HelpContext() const { return helpContext_; }
  void SetHelpContext(Integer value) { helpContext_ = value; }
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
