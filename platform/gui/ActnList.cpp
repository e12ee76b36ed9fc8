/*
 * Carries a command's state to the clients linked to it and routes its execution to a handler. A
 * TCustomAction setter stores a changed value and calls Change, which runs the callbacks held in
 * clients_. Execute and Update take the same path: the list's handler, then the action's own, then
 * the focused control and the active form. Membership is kept on both sides, actionList_ in the
 * action and actions_ in the list; SetActionList changes the two together, and both destructors go
 * through it.
 */
#include "platform/gui/ActnList.h"

#include <algorithm>

#include "platform/gui/Form.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Screen.h"
#include "platform/gui/WinControl.h"
#include "platform/runtime/Format.h"

// --- TBasicAction --------------------------------------------------------------------------

TBasicAction::~TBasicAction() { Destroying(); }

// Dropping the key's earlier entry first keeps one callback per key: a client that registers again
// replaces its callback and moves to the end of the calling order.
void TBasicAction::RegisterClient(const void* Key, std::function<void()> OnChange) {
  UnRegisterClient(Key);
  clients_.emplace_back(Key, std::move(OnChange));
}

void TBasicAction::UnRegisterClient(const void* Key) {
  std::erase_if(clients_, [Key](const auto& client) { return client.first == Key; });
}

void TBasicAction::Change() {
  // A client's handler may let go of the action (or link others): call those still there.
  const auto clients = clients_;
  // Each entry of the copy is looked up again by key before its call: if A's callback unregisters
  // B, B is skipped. A client registered during the walk is not in the copy and first hears of the
  // next change.
  for (const auto& [key, onChange] : clients)
    if (std::any_of(clients_.begin(), clients_.end(), [held = key](const auto& c) { return c.first == held; })) onChange();
}

// --- TContainedAction ----------------------------------------------------------------------

TContainedAction::TContainedAction(TComponent* AOwner) : TBasicAction(AOwner) {}

TContainedAction::~TContainedAction() {
  Destroying();
  SetActionList(nullptr);
}

void TContainedAction::Publish(TPublisher<TContainedAction>& p) {
  p.Property("Category", &TContainedAction::Category, &TContainedAction::SetCategory);
  p.Property("OnExecute", &TContainedAction::OnExecute);
  p.Property("OnUpdate", &TContainedAction::OnUpdate);
}

// Leaves the old list before joining the end of the new one, so an action stands in one list at
// most. Setting the same list again returns early and keeps its position.
void TContainedAction::SetActionList(TActionList* value) {
  if (actionList_ == value) return;
  if (actionList_) std::erase(actionList_->actions_, this);
  actionList_ = value;
  if (value) value->actions_.push_back(this);
}

int TContainedAction::Index() const {
  if (!actionList_) return -1;
  const auto& a = actionList_->actions_;
  return static_cast<int>(std::find(a.begin(), a.end(), this) - a.begin());
}

TComponent* TContainedAction::GetParentComponent() const { return actionList_; }

void TContainedAction::SetParentComponent(TComponent* Value) { SetActionList(dynamic_cast<TActionList*>(Value)); }

namespace {

// The focused control, then the active form, offered the action.
bool OfferActionToActiveControls(TBasicAction* Action, bool Execute) {
  if (!Screen) return false;
  TControl* targets[] = {Screen->ActiveControl(), Screen->ActiveForm()};
  for (TControl* target : targets)
    if (target && (Execute ? target->ExecuteAction(Action) : target->UpdateAction(Action))) return true;
  return false;
}

}  // namespace

// handled stays false unless the list's handler sets it, so a list handler that merely looks on
// lets the action's own handler run as well.
bool TContainedAction::Execute() {
  bool handled = false;
  if (actionList_) actionList_->OnExecute.CallIfAssigned(this, handled);
  if (handled) return true;
  if (!OnExecute.Assigned()) return OfferActionToActiveControls(this, true);
  OnExecute(this);
  return true;
}

bool TContainedAction::Update() {
  bool handled = false;
  if (actionList_) actionList_->OnUpdate.CallIfAssigned(this, handled);
  if (handled) return true;
  if (!OnUpdate.Assigned()) return OfferActionToActiveControls(this, false);
  OnUpdate(this);
  return true;
}

// --- TCustomAction -------------------------------------------------------------------------

void TCustomAction::Publish(TPublisher<TCustomAction>& p) {
  // The defaults below repeat the initial values of the fields in the class, such as -1 for
  // imageIndex_ and true for enabled_; change both together.
  p.Property("Caption", &TCustomAction::Caption, &TCustomAction::SetCaption);
  p.Property("Checked", &TCustomAction::Checked, &TCustomAction::SetChecked).Default(false);
  p.Property("Enabled", &TCustomAction::Enabled, &TCustomAction::SetEnabled).Default(true);
  p.Property("Visible", &TCustomAction::Visible, &TCustomAction::SetVisible).Default(true);
  p.Property("Hint", &TCustomAction::Hint, &TCustomAction::SetHint);
  p.Property("ImageIndex", &TCustomAction::ImageIndex, &TCustomAction::SetImageIndex).Default(-1);
  p.Property("ShortCut", &TCustomAction::ShortCut, &TCustomAction::SetShortCut).Default(0);
  p.Property("HelpContext", &TCustomAction::HelpContext, &TCustomAction::SetHelpContext).Default(0);
}

// The enabled test comes first, so a disabled action does not reach the list's OnExecute either.
bool TCustomAction::Execute() { return enabled_ && TContainedAction::Execute(); }

// An equal value returns before Change, so an OnUpdate handler may set the same caption on every
// pass without disturbing the clients. The field is stored first because the callbacks read it
// back.
#define KOVAR_ACTION_SETTER(Setter, Type, field) \
  void TCustomAction::Setter(Type value) {       \
    if (field == value) return;                  \
    field = value;                               \
    Change();                                    \
  }
KOVAR_ACTION_SETTER(SetCaption, const String&, caption_)
KOVAR_ACTION_SETTER(SetChecked, bool, checked_)
KOVAR_ACTION_SETTER(SetEnabled, bool, enabled_)
KOVAR_ACTION_SETTER(SetVisible, bool, visible_)
KOVAR_ACTION_SETTER(SetHint, const String&, hint_)
KOVAR_ACTION_SETTER(SetImageIndex, Integer, imageIndex_)
KOVAR_ACTION_SETTER(SetShortCut, TShortCut, shortCut_)
KOVAR_ACTION_SETTER(SetHelpContext, Integer, helpContext_)
#undef KOVAR_ACTION_SETTER

// --- TActionList ---------------------------------------------------------------------------

TActionList::TActionList(TComponent* AOwner) : TComponent(AOwner) {}

TActionList::~TActionList() {
  Destroying();
  // Walks a copy, since each SetActionList(nullptr) erases from actions_. The actions live on
  // without a list.
  for (TContainedAction* a : std::vector<TContainedAction*>(actions_)) a->SetActionList(nullptr);
}

void TActionList::Publish(TPublisher<TActionList>& p) {
  p.Property("Images", &TActionList::Images, &TActionList::SetImages);
  p.Property("OnExecute", &TActionList::OnExecute);
  p.Property("OnUpdate", &TActionList::OnUpdate);
}

TContainedAction* TActionList::Actions(int Index) const {
  if (Index < 0 || Index >= ActionCount()) throw EListError(Format("List index out of bounds (%d)", Index));
  return actions_[static_cast<size_t>(Index)];
}

void TActionList::SetImages(TCustomImageList* value) {
  images_ = value;
  if (value) value->FreeNotification(this);
}

void TActionList::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == images_) images_ = nullptr;
}

bool TActionList::IsShortCut(TShortCut ShortCut) {
  if (ShortCut == 0) return false;
  for (TContainedAction* a : actions_) {
    auto* action = dynamic_cast<TCustomAction*>(a);
    if (action && action->ShortCut() == ShortCut) {
      // Update runs before Enabled is read, so an OnUpdate handler can settle the state for this
      // very key press. The first action with the shortcut decides, and the search ends there.
      action->Update();
      if (action->Enabled()) return action->Execute();
      return false;
    }
  }
  return false;
}

void TActionList::UpdateActions() {
  for (TContainedAction* a : std::vector<TContainedAction*>(actions_)) a->Update();
}

void TActionList::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  for (TContainedAction* a : actions_)
    if (a->Owner() == Root) Proc(a);
}
