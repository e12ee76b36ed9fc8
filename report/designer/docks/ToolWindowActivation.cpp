/*
 * Decides which of a form's tool windows are hidden for now and which show an inactive caption.
 * The call hook, the application hook and the posted pending message all end in
 * ppUpdateToolWindowVisibility, which recomputes both flags from the current state instead of
 * tracking changes. Registrations are shared by the tool windows of a form and counted, and the
 * hooks live only as long as an entry needs them. Each register call needs one unregister call
 * made while the window still has the same MDI parent and owner forms, since entries are found by
 * kind and form.
 */
#include "report/designer/docks/ToolWindowActivation.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/gui/Application.h"
#include "report/designer/docks/ToolWindow97.h"

namespace {

// Kind 0: the MDI parent form (with the application hook); kind 1: an MDI child owner form.
struct TRegistration {
  int Kind;
  TCustomForm* Form;
  bool HookApplication;
  // Register calls not yet matched by an unregister; the entry goes when this reaches zero.
  int Count;
};

std::vector<TRegistration>& Registrations() {
  static std::vector<TRegistration> list;
  return list;
}

std::vector<TppCustomToolWindow97*>& Pending() {
  static std::vector<TppCustomToolWindow97*> list;
  return list;
}

HHOOK gCallHook = nullptr;
// The hook on the application's window, while a registration asks for it.
std::optional<TWindowHookId> gApplicationHook;

// HandleAllocated is asked first, so only forms that have a window are compared. A form being
// destroyed does not match, which keeps CallHook from updating it.
bool Registered(HWND Wnd) {
  for (const TRegistration& r : Registrations())
    if (r.Form->HandleAllocated() && r.Form->Handle() == Wnd && !r.Form->IsDestroying()) return true;
  return false;
}

LRESULT CallHook(Integer Code, WPARAM WParam, LPARAM LParam) {
  if (Code == HC_ACTION && LParam) {
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(LParam);
    if (call->message == WM_WINDOWPOSCHANGED && Registered(call->hwnd))
      if (auto* form = dynamic_cast<TCustomForm*>(FindControl(call->hwnd)))
        ppUpdateToolWindowVisibility(form, Application->Active());
  }
  // Calls are passed on whatever the code, so other hooks in the chain still get them.
  return CallNextHookEx(gCallHook, Code, WParam, LParam);
}

// The private message ends here with true; WM_ACTIVATEAPP returns false even after the update, so
// its usual handling goes on.
bool ApplicationHook(TMessage& Message) {
  if (Message.Msg == WM_PP_INITPENDING && Message.WParam == kPendingParam &&
      static_cast<WPARAM>(Message.LParam) == kPendingParam) {
    auto& pending = Pending();
    // One message settles the whole list, latest window first: after three additions, the first of
    // the three posted messages empties it and the other two find nothing. Each entry is taken off
    // before its update runs.
    while (!pending.empty()) {
      TppCustomToolWindow97* window = pending.back();
      pending.pop_back();
      if (window->MDIParentForm()) ppUpdateToolWindowVisibility(window->MDIParentForm(), Application->Active());
    }
    return true;
  }
  if (Message.Msg == WM_ACTIVATEAPP) {
    // A copy: an update may free nothing, but the list must not move under the loop.
    const std::vector<TRegistration> list = Registrations();
    // Owner entries of kind 1 have HookApplication false and are passed over here.
    for (const TRegistration& r : list)
      if (r.HookApplication) ppUpdateToolWindowVisibility(r.Form, Message.WParam != 0);
  }
  return false;
}

// Two tool windows on the same form give one entry with count 2. Only a new entry can install a
// hook.
void Add(int Kind, TCustomForm* Form, bool HookApplication) {
  auto& list = Registrations();
  for (TRegistration& r : list)
    if (r.Kind == Kind && r.Form == Form) {
      ++r.Count;
      return;
    }
  if (list.empty() && !gCallHook) gCallHook = SetWindowsHookEx(WH_CALLWNDPROC, CallHook, nullptr, 0);
  if (HookApplication && !gApplicationHook) gApplicationHook = Application->HookMainWindow(ApplicationHook);
  list.push_back({Kind, Form, HookApplication, 1});
}

// An unknown pair is ignored, so the counts cannot fall below zero.
void Remove(int Kind, TCustomForm* Form) {
  auto& list = Registrations();
  const auto it =
      std::find_if(list.begin(), list.end(), [&](const TRegistration& r) { return r.Kind == Kind && r.Form == Form; });
  if (it == list.end()) return;
  if (--it->Count == 0) list.erase(it);
  if (list.empty() && gCallHook) {
    UnhookWindowsHookEx(gCallHook);
    gCallHook = nullptr;
  }
  const auto hooking = [](const TRegistration& r) { return r.HookApplication; };
  // Judged apart from the call hook, as entries that do not ask for the application hook may
  // remain. Without an Application object only the id is dropped.
  if (gApplicationHook && std::none_of(list.begin(), list.end(), hooking)) {
    if (Application) Application->UnhookMainWindow(*gApplicationHook);
    gApplicationHook.reset();
  }
}

bool Minimised(TCustomForm* Form) { return Form->WindowState() == wsMinimized; }

}  // namespace

namespace detail {

// When the owner form is also the MDI parent, a single kind 0 entry serves for both.
void RegisterToolWindowHooks(TppCustomToolWindow97* Window) {
  if (TCustomForm* form = Window->MDIParentForm()) Add(0, form, true);
  TCustomForm* owner = Window->OwnerForm();
  if (owner && owner != Window->MDIParentForm()) Add(1, owner, false);
}

void UnregisterToolWindowHooks(TppCustomToolWindow97* Window) {
  TCustomForm* owner = Window->OwnerForm();
  if (owner && owner != Window->MDIParentForm()) Remove(1, owner);
  if (TCustomForm* form = Window->MDIParentForm()) Remove(0, form);
}

void AddPendingToolWindow(TppCustomToolWindow97* Window) {
  Pending().push_back(Window);
  PostMessage(Application->Handle(), WM_PP_INITPENDING, kPendingParam, static_cast<LPARAM>(kPendingParam));
}

// The list holds plain pointers, so a window must leave it before it is destroyed. The message
// already posted stays queued and does no harm.
void RemovePendingToolWindow(TppCustomToolWindow97* Window) { std::erase(Pending(), Window); }

}  // namespace detail

void ppUpdateToolWindowVisibility(TCustomForm* Form, bool Active) {
  if (!Form) return;
  // The window layer has no MDI frames: a form has no MDI children to visit first.
  const TCustomForm* main = Application->MainForm();
  bool hidden = (main && Minimised(const_cast<TCustomForm*>(main))) || !Form->Visible() || Minimised(Form);
  for (int i = 0; i < Form->ComponentCount(); ++i) {
    auto* window = dynamic_cast<TppCustomToolWindow97*>(Form->Components(i));
    if (!window) continue;
    bool windowHidden = hidden;
    if (TCustomForm* parent = window->MDIParentForm(); parent && parent != Form)
      windowHidden = windowHidden || !parent->Visible() || Minimised(parent);
    // Docked windows get false for both flags. With a visible form and Active false, a floating
    // window with HideWhenInactive set is hidden; one without it stays and gets the inactive
    // caption.
    window->SetHiddenWhileInactive(!window->Docked() && (windowHidden || (window->HideWhenInactive() && !Active)));
    window->SetInactiveCaption(!window->Docked() && !window->HideWhenInactive() && !Active);
  }
}
