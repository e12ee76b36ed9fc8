// TApplication: the program's message loop over Qt, its main form and its exception box. The loop
// handles posted messages, worker threads' Synchronize calls and idle time; the main form, the
// exception box every unhandled exception ends in (HandleException), and the one responder through
// which every modal form, message dialog and common dialog passes (SetModalResponder,
// TModalResponderScope), so tests answer them as a user would on the otherwise real code path.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/components/Component.h"
#include "platform/gui/Messages.h"

class QKeyEvent;
class QObject;
class QWidget;
class TCustomForm;
class TWinControl;
struct TPrintDialogRequest;

// Queue status flags for PeekMessage.
constexpr Cardinal PM_NOREMOVE = 0x0000, PM_REMOVE = 0x0001;

// A queued message, as GetMessage/PeekMessage hand it out.
struct TMsg {
  HWND hwnd = nullptr;
  Cardinal message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

// What passes through the application's responder.
KOVAR_ENUM_TYPE(TModalKind, mkForm, mkMessage, mkInput, mkFileOpen, mkFileSave, mkFont,
                mkColor, mkFind, mkReplace, mkPageSetup, mkLogin, mkPrint, mkMenu)

struct TModalRequest {
  TModalKind Kind = mkForm;
  // The modal form or the dialog component being executed; null for message boxes.
  TObject* Subject = nullptr;
  String Caption;
  String Text;
  Integer DialogType = 0;  // TMsgDlgType for mkMessage
  Integer Buttons = 0;     // TMsgDlgButtons bits for mkMessage
  // Message boxes: the modal result of the button pressed (0: the default button).
  // Common dialogs: mrOk when the user confirms, else mrCancel (0 counts as cancelled).
  // Input box and login: the text entered goes in Value (and Value2 for the password).
  // Tracked menus (mkMenu): the command id of the item to choose, 0 for none.
  Integer Result = 0;
  String Value;
  String Value2;
  // File dialogs: the folder shown; the filter index (1-based) shown and chosen; with
  // multiple selection the names chosen (else Value). Font dialog: the size in points;
  // colour dialog: the colour; find and replace: the option bits.
  String Folder;
  Integer Index = 0;
  std::vector<String> Values;
  // Print dialogs (mkPrint): what the dialog shows, edited in place by the answer.
  TPrintDialogRequest* Print = nullptr;
};
using TModalResponder = std::function<void(TModalRequest& Request)>;

using TExceptionEvent = TMethodRef<void(TObject* Sender, std::exception_ptr E)>;
using TIdleEvent = TMethodRef<void(TObject* Sender, bool& Done)>;
using TMessageEvent = TMethodRef<void(TMsg& Msg, bool& Handled)>;
using THelpEvent = TMethodRef<bool(Word Command, Integer Data, bool& CallHelp)>;
using TWindowHook = std::function<bool(TMessage& Message)>;
// Names one installed main-window hook, so that its owner takes off only its own.
using TWindowHookId = unsigned;

namespace detail {
struct TPendingKey;
}

class TApplication : public TComponent {
  KOVAR_CLASS(TApplication, TComponent)

  explicit TApplication(TComponent* AOwner);
  ~TApplication() override;

  void Initialize();
  // Creates a form (from its class and stored layout); the first becomes the main form.
  // Reference, when given, receives the form before its OnCreate runs.
  TCustomForm* CreateForm(TClass FormClass, TCustomForm** Reference = nullptr);
  template <class T>
  T* CreateForm(T** Reference = nullptr) {
    return static_cast<T*>(CreateForm(T::StaticClass(), reinterpret_cast<TCustomForm**>(Reference)));
  }
  // Shows the main form and runs the loop until Terminate or the main form closes.
  void Run();
  // Handles everything waiting, then returns.
  void ProcessMessages();
  // Handles waiting messages, or waits for one; runs the idle handler when nothing is left.
  void HandleMessage();
  void Terminate();
  bool Terminated() const { return terminated_; }

  // Shows the exception in the exception box (OnException instead, when assigned);
  // EAbort is silent. Installed as the runtime's application exception hook.
  void HandleException(TObject* Sender);
  void HandleException(std::exception_ptr E);
  void ShowException(const std::exception& E);

  // Message boxes: the result of the button pressed (IDOK ...).
  Integer MessageBox(const String& Text, const String& Caption, Cardinal Flags = 0);

  TCustomForm* MainForm() const { return mainForm_; }
  HWND Handle() const { return handle_; }
  const String& Title() const { return title_; }
  void SetTitle(const String& value) { title_ = value; }
  const String& HelpFile() const { return helpFile_; }
  void SetHelpFile(const String& value) { helpFile_ = value; }
  // Help has no viewer here: the calls reach OnHelp and report whether it handled them.
  bool HelpContext(Integer Context);
  bool HelpCommand(Word Command, Integer Data);
  bool HelpJump(const String& Topic);
  Integer HintHidePause() const { return hintHidePause_; }
  void SetHintHidePause(Integer value) { hintHidePause_ = value; }
  const String& Hint() const { return hint_; }
  void SetHint(const String& value) { hint_ = value; }
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool value) { showHint_ = value; }
  // Whether the program has the activation (one of its windows is the active one); the
  // main-window hooks get WM_ACTIVATEAPP (WParam 1 or 0) and OnActivate or OnDeactivate fire
  // when it comes from or goes to another program, not as it moves between the program's windows.
  // It follows Qt's application state, which Qt keeps active while the focus moves between the
  // program's own windows (floating tool windows included). Messages sent or posted to
  // Application->Handle() reach the same hooks.
  bool Active() const { return active_; }
  String ExeName() const;

  // Window hooks on the main window: a hook returning true swallows the message. The newest
  // hears a message first; unhooking removes the hook of that id only (an unknown id, nothing),
  // whatever was hooked after it, and may be done by a hook while it runs.
  TWindowHookId HookMainWindow(const TWindowHook& Hook);
  void UnhookMainWindow(TWindowHookId Id);
  // Offers a message sent to the main window to the hooks first.
  bool CallHooks(TMessage& Message);

  // The responder of modal forms and dialogs (tests install one); none means a person
  // answers real dialogs on screen.
  void SetModalResponder(TModalResponder Responder) { responder_ = std::move(Responder); }
  const TModalResponder& ModalResponder() const { return responder_; }
  // Passes a request to the responder; false when none is installed.
  bool Respond(TModalRequest& Request);

  // The queue behind PostMessage and PeekMessage.
  void Post(HWND Wnd, Cardinal Msg, WPARAM WParam, LPARAM LParam);
  bool Peek(TMsg& Msg, HWND Wnd, Cardinal MsgFilterMin, Cardinal MsgFilterMax, Cardinal RemoveMsg);
  // Drops what is queued for a window that is going away.
  void DropMessagesFor(HWND Wnd);
  bool DispatchPosted();

  // Key input that reached the program but that no window has handled yet, because a long run
  // keeps the loop from handling it. It reaches its widget in its order the next time the loop
  // runs. Peek over the keyboard messages sees it after the posted messages: a press as
  // WM_KEYDOWN (WM_SYSKEYDOWN with Alt), carrying the character it types, a release as
  // WM_KEYUP; a press taken out takes its character with it. Peeking dispatches nothing.
  // Qt delivers a real key event only while the loop runs, so a key pressed under X during a long
  // run is not in the list: it stays with Qt and reaches its window, in order, when the loop runs
  // next. TestKit::QueueKey puts a key in the list without processing it.
  void QueueKeyInput(QWidget* Target, HWND Wnd, const QKeyEvent& Event);
  // Takes the first waiting press of Key out (a posted WM_KEYDOWN with the WM_CHAR after it,
  // or a press of the key input above), leaving every other key in its order.
  bool TakeKeyPress(Word Key);

  TExceptionEvent OnException;
  TIdleEvent OnIdle;
  // Sees posted messages as they are dispatched and, while it is set, every mouse and key message
  // before the window procedure: a message it marks handled goes no further (a key press taken so
  // takes its character with it).
  TMessageEvent OnMessage;
  THelpEvent OnHelp;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TNotifyEvent OnHint;

 private:
  void Idle();
  void ActivationChanged(bool Active);
  bool terminated_ = false;
  bool active_ = false;
  std::unique_ptr<QObject> activationWatch_;  // ends the watch of the program's activation
  TCustomForm* mainForm_ = nullptr;
  HWND handle_ = nullptr;
  String title_;
  String helpFile_;
  String hint_;
  bool showHint_ = true;
  Integer hintHidePause_ = 2500;
  std::vector<std::pair<TWindowHookId, TWindowHook>> hooks_;
  TWindowHookId lastHookId_ = 0;
  TModalResponder responder_;
  std::deque<TMsg> queue_;
  std::deque<std::unique_ptr<detail::TPendingKey>> pendingKeys_;
  std::unique_ptr<QObject> keyWake_;  // the delivery of pending keys goes with it
  void DeliverPendingKeys();
  static void NoteKeyTaken(const TMsg& Msg);
  bool handlingException_ = false;
};

// The application object, created with the Qt application on first use; `Application->`
// reads as the class library's global.
struct TApplicationRef {
  TApplication* operator->() const { return Get(); }
  TApplication* Get() const;
  operator TApplication*() const { return Get(); }
  // Whether the application object was made, without making it.
  bool Exists() const;
};
extern const TApplicationRef Application;

// Makes sure the Qt application exists (offscreen when there is no display).
void EnsureQtApplication();

// Installs a responder for the life of the scope and restores the previous one after.
class TModalResponderScope {
 public:
  explicit TModalResponderScope(TModalResponder Responder);
  ~TModalResponderScope();
  TModalResponderScope(const TModalResponderScope&) = delete;
  TModalResponderScope& operator=(const TModalResponderScope&) = delete;

 private:
  TModalResponder saved_;
};

// Window messages between controls.
LRESULT SendMessage(HWND Wnd, Cardinal Msg, WPARAM WParam = 0, LPARAM LParam = 0);
bool PostMessage(HWND Wnd, Cardinal Msg, WPARAM WParam = 0, LPARAM LParam = 0);
// Looks at (and with PM_REMOVE takes) the first posted message for the window (null: any)
// whose id lies in the range (0, 0: any); over the keyboard messages it also sees the key
// input no window has handled yet (TApplication::QueueKeyInput).
bool PeekMessage(TMsg& Msg, HWND Wnd, Cardinal MsgFilterMin, Cardinal MsgFilterMax, Cardinal RemoveMsg);
// Waits for the next posted message (handling window events meanwhile); false for WM_QUIT.
// Paints, timers and posted calls go on while it waits. WM_QUIT passes every filter of
// GetMessage/PeekMessage, so a loop reading one window's messages still ends on it (and posts it
// again for the loop outside).
bool GetMessage(TMsg& Msg, HWND Wnd, Cardinal MsgFilterMin, Cardinal MsgFilterMax);
// Sends a queued message to the window procedure. Taking a key message from the queue updates
// GetKeyState, which thus answers for the message in hand.
LRESULT DispatchMessage(const TMsg& Msg);
// A hidden window of the program's own whose messages (sent, or posted and dispatched) go to
// Method; it stays until DeallocateHWnd, which also drops what is still queued for it.
using TWndMethod = std::function<void(TMessage& Message)>;
HWND AllocateHWnd(TWndMethod Method);
void DeallocateHWnd(HWND Wnd);
inline bool TranslateMessage(const TMsg&) { return false; }

// A call-window hook (WH_CALLWNDPROC) of the program's thread sees each message sent to a
// window (SendMessage, and what the window system sends, such as WM_WINDOWPOSCHANGED of a form
// shown, hidden, moved, sized, minimised or restored) before the window procedure. The newest
// hook is called first, with HC_ACTION, WParam 1 (sent by this thread) and LParam pointing at a
// CWPSTRUCT; it passes the call on with CallNextHookEx. SetWindowsHookEx answers null for
// another kind of hook, no procedure, or another thread than the calling one (0 is this one).
// The widget bridge sends WM_WINDOWPOSCHANGED after Qt's show, hide, move, resize and window-state
// events, once the form's bounds and state are updated. Qt hides a minimised window, which stays
// visible for the program: that hide and the show that restores it are reported as changes of
// state, not as hiding and showing.
constexpr Integer WH_CALLWNDPROC = 4, HC_ACTION = 0;
struct CWPSTRUCT {
  LPARAM lParam = 0;
  WPARAM wParam = 0;
  Cardinal message = 0;
  HWND hwnd = nullptr;
};
struct HHOOK__;
using HHOOK = HHOOK__*;
using HOOKPROC = std::function<LRESULT(Integer Code, WPARAM WParam, LPARAM LParam)>;
HHOOK SetWindowsHookEx(Integer IdHook, HOOKPROC Proc, void* Module, Cardinal ThreadId);
// False when the hook is not installed (any more).
bool UnhookWindowsHookEx(HHOOK Hook);
// Calls the hook installed before this one; 0 when there is none.
LRESULT CallNextHookEx(HHOOK Hook, Integer Code, WPARAM WParam, LPARAM LParam);
void PostQuitMessage(Integer ExitCode);

// A hint may hold a short and a long form, "short|long": the long form (the whole hint
// without a bar), as a status line shows it.
String GetLongHint(const String& Hint);

// Opens a URL or a file with the desktop's handler (or the installed opener).
bool ShellOpen(const String& UrlOrFile);
// Replaces what ShellOpen does (an empty one restores the desktop's handler); answers the
// previous opener. Tests count opens through it without starting a program.
using TShellOpener = std::function<bool(const String& UrlOrFile)>;
TShellOpener SetShellOpener(TShellOpener opener);
