// Floating tool windows hide while their program is inactive or their form is hidden or
// minimised: reference-counted form registrations, a call hook watching the forms' window
// changes, a hook on the application's window for activation and for the windows created
// before their form was shown (the pending list).
#pragma once

class TppCustomToolWindow97;

namespace detail {
void RegisterToolWindowHooks(TppCustomToolWindow97* Window);
void UnregisterToolWindowHooks(TppCustomToolWindow97* Window);
// Settled through the private message once the loop runs.
void AddPendingToolWindow(TppCustomToolWindow97* Window);
void RemovePendingToolWindow(TppCustomToolWindow97* Window);
}  // namespace detail
