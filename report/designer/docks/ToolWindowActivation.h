// Floating tool windows hide while their program is inactive or their form is hidden or
// minimised: reference-counted form registrations, a call hook watching the forms' window
// changes, a hook on the application's window for activation and for the windows created
// before their form was shown (the pending list).
//
// Hiding while inactive (`ToolWindowActivation.h`): the forms of the tool windows are registered
// with counts; a call-window hook hears their WM_WINDOWPOSCHANGED (shown, hidden, minimised,
// restored) and a hook on the application's window hears WM_ACTIVATEAPP and the private message
// that settles the windows made before their form was shown. The window layer has no MDI frames, so
// the MDI parent form is always the owner form, and "application minimised" is the main form
// minimised. The application's hook comes with the first registration and goes with the last. Saved
// positions go through callbacks (`ppSavePositionsWith`, `ppLoadPositionsWith`); the storage's
// routines are one caller.
#pragma once

class TppCustomToolWindow97;

namespace detail {
void RegisterToolWindowHooks(TppCustomToolWindow97* Window);
void UnregisterToolWindowHooks(TppCustomToolWindow97* Window);
// Settled through the private message once the loop runs.
void AddPendingToolWindow(TppCustomToolWindow97* Window);
void RemovePendingToolWindow(TppCustomToolWindow97* Window);
}  // namespace detail
