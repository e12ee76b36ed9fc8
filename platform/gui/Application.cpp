/*
 * Runs the program's message loop on top of Qt and offers Win32-style calls for sending, posting,
 * reading and hooking messages. Posted messages wait in queue_ and key input in pendingKeys_; Run
 * takes one step at a time through HandleMessage, while Peek lets a caller's own loop take
 * messages from both queues. SendMessage passes the hooks and goes straight to the window, and
 * DispatchMessage brings posted messages to the same path. The application object is made on first
 * use through Application, and EndApplication tears it down once, whichever of its triggers comes
 * first.
 */
#include "platform/gui/Application.h"

#include "platform/gui/ApplicationEnd.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtCore/QUrl>
#include <QtGui/QGuiApplication>
#include <QtGui/QDesktopServices>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <utility>

#include "platform/gui/Dialogs.h"
#include "platform/gui/Form.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/Screen.h"
#include "platform/gui/TextCodec.h"
#include "platform/gui/TrackingInput.h"
#include "platform/gui/WidgetBridge.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Threads.h"

namespace detail {

// One key event in two forms: msg is what Peek shows to a reading loop, event is the owned copy
// that DeliverPendingKeys hands to Qt. target turns null when the widget is destroyed, and the key
// is then dropped at delivery.
struct TPendingKey {
  QPointer<QWidget> target;
  TMsg msg;
  std::unique_ptr<QKeyEvent> event;
};

}  // namespace detail

namespace {

TApplication* gApplication = nullptr;
// Set once by EndApplication and not cleared again, so later triggers do nothing and an
// application object made afterwards arranges no second end.
bool gEnded = false;
std::vector<std::shared_ptr<void>>& KeptForTheRun() {
  static std::vector<std::shared_ptr<void>> kept;
  return kept;
}
const HWND kApplicationHandle = reinterpret_cast<HWND>(std::uintptr_t{0x1000});

// A last resort for an application object made again after the end (by a static's destructor).
struct ApplicationHolder {
  ~ApplicationHolder() {
    delete gApplication;
    gApplication = nullptr;
  }
};

// Ends the window layer as the main thread's thread-local storage is released at exit: made
// after the Qt application (and so after Qt's own thread-local storage), it is released before
// it, and before every static object.
struct TEndWithMainThread {
  ~TEndWithMainThread() { EndApplication(); }
};

void EndApplicationRoutine() { EndApplication(); }

// Called as the application object is made on the main thread.
void ArrangeTheEnd() {
  // Two triggers lead to EndApplication: the release of this thread's storage, and the routine Qt
  // calls when its application object is destroyed. The second matters where the program made a Qt
  // application of its own and destroys it earlier.
  static thread_local TEndWithMainThread end;
  (void)end;
  static const bool routine = (qAddPostRoutine(EndApplicationRoutine), true);
  (void)routine;
}

}  // namespace

const TApplicationRef Application;

void EnsureQtApplication() {
  if (QCoreApplication::instance()) return;
  // The environment is set before QApplication is constructed, because Qt reads the platform
  // there. The last argument 0 keeps a value that is already set.
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Fixes the size of a point in pixels whatever the screen reports: 9 points come to 9 * 96 / 72
  // = 12 pixels.
  setenv("QT_FONT_DPI", "96", 0);
  // Static because Qt keeps referring to argc and argv for as long as the application object
  // lives.
  static int argc = 1;
  static char name[] = "kovar";
  static char* argv[] = {name, nullptr};
  // Never destroyed: Qt's own process-wide objects may be gone by then at exit.
  static QApplication* app = new QApplication(argc, argv);
  (void)app;
}

bool TApplicationRef::Exists() const { return gApplication != nullptr; }

TApplication* TApplicationRef::Get() const {
  if (!gApplication) {
    EnsureQtApplication();
    static ApplicationHolder holder;
    // gApplication stays null until the constructor returns, so the constructor must not reach for
    // Application: that would start making a second object.
    gApplication = new TApplication(nullptr);
    if (!gEnded && QCoreApplication::instance()->thread() == QThread::currentThread()) ArrangeTheEnd();
  }
  return gApplication;
}

void KeepForTheRun(std::shared_ptr<void> aObject) {
  if (!aObject) return;
  // The application object arranges the end that frees it.
  (void)Application.Get();
  KeptForTheRun().push_back(std::move(aObject));
}

// Returns the number of forms still open, and 0 when the end has already run or there is no Qt
// application. Kept objects go first, the latest kept before the earlier ones, while the
// application object still exists for their destructors. Its own components go with it, so the
// forms counted afterwards are those that nothing has freed.
int EndApplication() {
  if (gEnded) return 0;
  gEnded = true;
  std::vector<std::shared_ptr<void>>& kept = KeptForTheRun();
  while (!kept.empty()) kept.pop_back();
  delete gApplication;
  gApplication = nullptr;
  if (!QCoreApplication::instance()) return 0;
  const int open = Screen->FormCount();
  for (int i = 0; i < open; ++i) {
    TCustomForm* form = Screen->Forms(i);
    std::fprintf(stderr, "A form is still open at the end of the program: %s \"%s\"\n", form->ClassName().c_str(),
                 form->Name().c_str());
  }
  return open;
}

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner), handle_(kApplicationHandle) {
  SetApplicationExceptionHandler([this](std::exception_ptr e) { HandleException(e); });
  // Qt's application state follows the window with the focus across the program's windows, so
  // it changes only when the activation comes from or goes to another program.
  if (qGuiApp) {
    active_ = QGuiApplication::applicationState() == Qt::ApplicationActive;
    // The context object of the connection: resetting it in the destructor disconnects the lambda,
    // which holds this.
    activationWatch_ = std::make_unique<QObject>();
    QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, activationWatch_.get(),
                     [this](Qt::ApplicationState state) { ActivationChanged(state == Qt::ApplicationActive); });
  }
  // The queued empty call gives Qt an event, so a loop waiting in processEvents returns and
  // reaches CheckSynchronize. Without it a worker's call would wait until some other event came.
  SetSynchronizeWakeup([] {
    if (QCoreApplication* app = QCoreApplication::instance())
      QMetaObject::invokeMethod(app, [] {}, Qt::QueuedConnection);
  });
}

// The callbacks that lead back here are removed before anything is torn down. Components are
// destroyed in this body, while the members their destructors may use still exist, and messages
// they post are cleared right after. Resetting keyWake_ also discards a queued DeliverPendingKeys
// call. The last line carries out pending deferred deletions, as no event loop need follow.
TApplication::~TApplication() {
  activationWatch_.reset();
  SetSynchronizeWakeup(nullptr);
  SetApplicationExceptionHandler(nullptr);
  DestroyComponents();
  queue_.clear();
  keyWake_.reset();
  pendingKeys_.clear();
  if (QCoreApplication::instance()) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TApplication::Initialize() { EnsureQtApplication(); }

TCustomForm* TApplication::CreateForm(TClass FormClass, TCustomForm** Reference) {
  if (!FormClass || !FormClass->InheritsFrom(TCustomForm::StaticClass()))
    throw EInvalidOperation("CreateForm needs a form class");
  auto* form = static_cast<TCustomForm*>(FormClass->NewInstance(this));
  // The variable is set before AfterConstruction so that code running there can already use it; a
  // failure sets it back to null before the form is deleted.
  if (Reference) *Reference = form;
  try {
    form->AfterConstruction();
  } catch (...) {
    if (Reference) *Reference = nullptr;
    delete form;
    throw;
  }
  // The first form to finish construction becomes the main form. One created inside another's
  // AfterConstruction finishes earlier and so takes the place.
  if (!mainForm_) mainForm_ = form;
  form->FreeNotification(this);
  return form;
}

// Ends on Terminate, on a dispatched WM_QUIT, or once the main form is found hidden after a step.
// Without a main form only the first two end it.
void TApplication::Run() {
  if (mainForm_) mainForm_->Show();
  while (!terminated_) {
    HandleMessage();
    if (mainForm_ && !mainForm_->Visible()) Terminate();
  }
}

bool TApplication::DispatchPosted() {
  if (queue_.empty()) return false;
  TMsg msg = queue_.front();
  // Taken off the queue before it is dispatched, so a nested loop started by its handler does not
  // meet the same message again. True means a message was taken, even if its handler threw.
  queue_.pop_front();
  bool handled = false;
  try {
    if (OnMessage) OnMessage(msg, handled);
    if (!handled) {
      if (msg.message == WM_QUIT) terminated_ = true;
      else DispatchMessage(msg);
    }
  } catch (...) {
    HandleException(std::current_exception());
  }
  return true;
}

void TApplication::ProcessMessages() {
  EnsureQtApplication();
  for (int round = 0; round < 1000; ++round) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    bool any = false;
    try {
      any = CheckSynchronize(0);
    } catch (...) {
      HandleException(std::current_exception());
    }
    while (DispatchPosted()) any = true;
    // Round 0 never ends the loop, so at least two rounds run and what the first sets off is
    // picked up by the second.
    if (!any && round > 0) break;
  }
  // Windows freed while they handled their own events go now, when nothing runs in them.
  if (!detail::TWidgetBridge::AnyBusy()) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// One step does the first of these that has work: a posted message, calls from other threads, idle
// work and then a wait. Returning after each lets Run check terminated_ and the main form in
// between.
void TApplication::HandleMessage() {
  EnsureQtApplication();
  if (DispatchPosted()) return;
  bool any = false;
  try {
    any = CheckSynchronize(0);
  } catch (...) {
    HandleException(std::current_exception());
  }
  if (any) return;
  Idle();
  // OnIdle may have posted a message or ended the program, so this is checked again before
  // blocking.
  if (!queue_.empty() || terminated_) return;
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void TApplication::Idle() {
  bool done = true;
  try {
    if (OnIdle) OnIdle(this, done);
  } catch (...) {
    HandleException(std::current_exception());
  }
  if (!done) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TApplication::Terminate() {
  terminated_ = true;
  // Wakes a loop that is waiting for events, so that it sees the flag.
  if (QCoreApplication* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(app, [] {}, Qt::QueuedConnection);
}

// Meant for use inside a catch block: elsewhere there is no current exception, and the null
// pointer makes the other overload return at once.
void TApplication::HandleException(TObject*) { HandleException(std::current_exception()); }

void TApplication::HandleException(std::exception_ptr E) {
  if (!E) return;
  // Rethrowing is how the type held by an exception_ptr is found out. EAbort ends here silently,
  // before OnException is asked.
  try {
    std::rethrow_exception(E);
  } catch (const EAbort&) {
    return;
  } catch (...) {
  }
  if (handlingException_) return;  // an exception while showing one is not shown again
  handlingException_ = true;
  try {
    if (OnException) {
      OnException(this, E);
    } else {
      try {
        std::rethrow_exception(E);
      } catch (const std::exception& e) {
        ShowException(e);
      } catch (...) {
        ShowException(Exception("Unknown exception"));
      }
    }
  } catch (...) {
    // Cleared on this way out too; left set, it would silence every later exception.
    handlingException_ = false;
    throw;
  }
  handlingException_ = false;
}

void TApplication::ShowException(const std::exception& E) {
  String text = E.what();
  // Adds a full stop to text ending in a letter or digit: "Disk full" becomes "Disk full." while
  // an ending of '.' or '!' stays, since '!' sorts below '.'.
  if (!text.empty() && text.back() > '.') text += '.';
  MessageBox(text, title_.empty() ? String("Error") : title_, MB_OK | MB_ICONSTOP);
}

Integer TApplication::MessageBox(const String& Text, const String& Caption, Cardinal Flags) {
  return ::ShowMessageBox(Text, Caption, Flags);
}

// "Open|Opens a file" gives "Opens a file"; a hint without a bar is returned whole, and "Open|"
// gives an empty string.
String GetLongHint(const String& Hint) {
  const size_t bar = Hint.find('|');
  return bar == String::npos ? Hint : Hint.substr(bar + 1);
}

bool TApplication::HelpContext(Integer Context) { return HelpCommand(0x0001 /* HELP_CONTEXT */, Context); }

bool TApplication::HelpCommand(Word Command, Integer Data) {
  bool callHelp = true;
  bool result = false;
  if (OnHelp) result = OnHelp(Command, Data, callHelp);
  return result;
}

bool TApplication::HelpJump(const String&) { return HelpCommand(0x0101 /* HELP_KEY */, 0); }

void TApplication::ActivationChanged(bool Active) {
  if (Active == active_) return;
  // Stored before the hooks and events run, so a handler that asks finds the new state. The hooks
  // hear of the change before OnActivate or OnDeactivate.
  active_ = Active;
  TMessage message{WM_ACTIVATEAPP, Active ? 1 : 0, 0, 0};
  try {
    CallHooks(message);
    if (Active && OnActivate) OnActivate(this);
    if (!Active && OnDeactivate) OnDeactivate(this);
  } catch (...) {
    HandleException(std::current_exception());
  }
}

String TApplication::ExeName() const {
  return detail::QStringToCp1252(QCoreApplication::applicationFilePath());
}

TWindowHookId TApplication::HookMainWindow(const TWindowHook& Hook) {
  // Ids only grow and new hooks go to the end, so the list stays sorted by id. UnhookMainWindow
  // and CallHooks rely on that for their binary search.
  hooks_.emplace_back(++lastHookId_, Hook);
  return lastHookId_;
}

void TApplication::UnhookMainWindow(TWindowHookId Id) {
  const auto it =
      std::lower_bound(hooks_.begin(), hooks_.end(), Id, [](const auto& h, TWindowHookId id) { return h.first < id; });
  if (it != hooks_.end() && it->first == Id) hooks_.erase(it);
}

bool TApplication::CallHooks(TMessage& Message) {
  // A hook may unhook itself or others while it runs: it runs from a copy, and the walk goes on
  // from the next older hook still installed (the ids grow with the list).
  TWindowHookId below = std::numeric_limits<TWindowHookId>::max();
  for (;;) {
    // With hooks 1, 2 and 3, hook 3 runs first. If it removes hook 2, the search below 3 lands on
    // hook 1; a hook 4 added meanwhile is not called for this message.
    auto it = std::lower_bound(hooks_.begin(), hooks_.end(), below,
                               [](const auto& h, TWindowHookId id) { return h.first < id; });
    if (it == hooks_.begin()) return false;
    --it;
    below = it->first;
    const TWindowHook hook = it->second;
    if (hook(Message)) return true;
  }
}

bool TApplication::Respond(TModalRequest& Request) {
  // Every modal form and dialog asks here first, answered or not: none starts with a
  // control holding the mouse.
  CancelMouseCapture();
  // False tells the caller that no responder is installed and the request is unanswered.
  if (!responder_) return false;
  // The responder may answer by installing another one for nested dialogs; keep it alive.
  TModalResponder responder = responder_;
  responder(Request);
  return true;
}

void TApplication::Post(HWND Wnd, Cardinal Msg, WPARAM WParam, LPARAM LParam) {
  queue_.push_back(TMsg{Wnd, Msg, WParam, LParam});
  if (QCoreApplication* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(app, [] {}, Qt::QueuedConnection);
}

// Looks through the posted messages first and the pending keys second. Msg is a copy in either
// case; without PM_REMOVE the original stays where it is. A key removed here no longer reaches its
// widget, which is how a reading loop keeps a key to itself.
bool TApplication::Peek(TMsg& Msg, HWND Wnd, Cardinal MsgFilterMin, Cardinal MsgFilterMax, Cardinal RemoveMsg) {
  for (auto it = queue_.begin(); it != queue_.end(); ++it) {
    // WM_QUIT belongs to no window and passes every filter: a loop reading one window's
    // messages still ends on it.
    if (it->message != WM_QUIT) {
      if (Wnd && it->hwnd != Wnd) continue;
      if ((MsgFilterMin || MsgFilterMax) && (it->message < MsgFilterMin || it->message > MsgFilterMax)) continue;
    }
    Msg = *it;
    if (!(RemoveMsg & PM_REMOVE)) return true;
    queue_.erase(it);
    NoteKeyTaken(Msg);
    return true;
  }
  // Then the key input no window has handled yet.
  const bool anyRange = !MsgFilterMin && !MsgFilterMax;
  // Skips the key queue when the filter lies wholly outside the key messages, such as one for
  // WM_PAINT alone.
  if (!anyRange && (MsgFilterMax < WM_KEYDOWN || MsgFilterMin > WM_SYSKEYUP)) return false;
  for (auto it = pendingKeys_.begin(); it != pendingKeys_.end(); ++it) {
    const TMsg& pending = (*it)->msg;
    if (Wnd && pending.hwnd != Wnd) continue;
    if (!anyRange && (pending.message < MsgFilterMin || pending.message > MsgFilterMax)) continue;
    Msg = pending;
    if (!(RemoveMsg & PM_REMOVE)) return true;
    pendingKeys_.erase(it);
    NoteKeyTaken(Msg);
    return true;
  }
  return false;
}

void TApplication::NoteKeyTaken(const TMsg& Msg) {
  // The keyboard state follows the key messages as they are taken, so that a loop reading
  // them asks GetKeyState about the moment of the message it holds.
  if (Msg.message == WM_KEYDOWN || Msg.message == WM_KEYUP || Msg.message == WM_SYSKEYDOWN ||
      Msg.message == WM_SYSKEYUP)
    detail::NoteKey(static_cast<Word>(Msg.wParam), Msg.message == WM_KEYDOWN || Msg.message == WM_SYSKEYDOWN);
}

// Holds a key back and schedules its delivery instead of handing it on at once, which gives a loop
// reading messages the chance to take it first.
void TApplication::QueueKeyInput(QWidget* Target, HWND Wnd, const QKeyEvent& Event) {
  const bool down = Event.type() == QEvent::KeyPress;
  const bool alt = (Event.modifiers() & Qt::AltModifier) != 0;
  auto key = std::make_unique<detail::TPendingKey>();
  key->target = Target;
  key->msg.hwnd = Wnd;
  key->msg.message = alt ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
  key->msg.wParam = detail::QtKeyToVirtualKey(Event.key(), (Event.modifiers() & Qt::KeypadModifier) != 0);
  // The low 1 is the repeat count, and a release sets the two top bits as Win32 does: a plain
  // press gives 1, a plain release 0xC0000001.
  key->msg.lParam = static_cast<LPARAM>(1u | (alt ? static_cast<unsigned>(AltMask) : 0u) | (down ? 0u : 0xC0000000u));
  // Cloned because Qt's event lasts only as long as its own delivery.
  key->event.reset(Event.clone());
  // One scheduled call empties the whole queue, so only the key that finds it empty needs to
  // schedule one. If Peek takes the keys meanwhile, the call finds nothing to do.
  const bool wake = pendingKeys_.empty();
  pendingKeys_.push_back(std::move(key));
  if (!keyWake_) keyWake_ = std::make_unique<QObject>();
  if (wake) QMetaObject::invokeMethod(keyWake_.get(), [this] { DeliverPendingKeys(); }, Qt::QueuedConnection);
}

void TApplication::DeliverPendingKeys() {
  while (!pendingKeys_.empty()) {
    // Moved out and removed before it is sent, since the widget's handler may run a loop that
    // takes or adds keys.
    std::unique_ptr<detail::TPendingKey> key = std::move(pendingKeys_.front());
    pendingKeys_.pop_front();
    if (key->target) QCoreApplication::sendEvent(key->target, key->event.get());
  }
}

// Removes the first waiting press of Key and tells whether there was one. In the posted queue the
// character message directly behind it for the same window goes too, so the press leaves no typed
// character; the release stays.
bool TApplication::TakeKeyPress(Word Key) {
  for (auto it = queue_.begin(); it != queue_.end(); ++it) {
    if ((it->message != WM_KEYDOWN && it->message != WM_SYSKEYDOWN) || it->wParam != Key) continue;
    const HWND wnd = it->hwnd;
    it = queue_.erase(it);
    if (it != queue_.end() && it->hwnd == wnd && (it->message == WM_CHAR || it->message == WM_SYSCHAR))
      queue_.erase(it);
    return true;
  }
  for (auto it = pendingKeys_.begin(); it != pendingKeys_.end(); ++it) {
    const TMsg& msg = (*it)->msg;
    if ((msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) || msg.wParam != Key) continue;
    pendingKeys_.erase(it);
    return true;
  }
  return false;
}

void TApplication::DropMessagesFor(HWND Wnd) {
  std::erase_if(queue_, [Wnd](const TMsg& m) { return m.hwnd == Wnd; });
}

// --- Responder scope and free functions ----------------------------------------------------

TModalResponderScope::TModalResponderScope(TModalResponder Responder) : saved_(Application->ModalResponder()) {
  Application->SetModalResponder(std::move(Responder));
}

// Puts back the responder found at construction, so nested scopes have to end in reverse order,
// the inner one first.
TModalResponderScope::~TModalResponderScope() { Application->SetModalResponder(std::move(saved_)); }

namespace {

struct CallWndHook {
  HHOOK Handle;
  HOOKPROC Proc;
};

// Newest first.
std::vector<CallWndHook>& CallWndHooks() {
  static std::vector<CallWndHook> hooks;
  return hooks;
}

// Calls the hook at Index and those it passes on to; the procedure is copied first, as it
// may remove its own hook.
LRESULT CallHookAt(size_t Index, Integer Code, WPARAM WParam, LPARAM LParam) {
  if (Index >= CallWndHooks().size()) return 0;
  const HOOKPROC proc = CallWndHooks()[Index].Proc;
  return proc(Code, WParam, LParam);
}

// Starts only the newest hook; older ones run if it passes the message on with CallNextHookEx. The
// structure lives on this stack frame, so a hook must not keep its address.
void CallWndProcHooks(HWND Wnd, Cardinal Msg, WPARAM WParam, LPARAM LParam) {
  if (CallWndHooks().empty()) return;
  CWPSTRUCT sent{LParam, WParam, Msg, Wnd};
  CallHookAt(0, HC_ACTION, 1, reinterpret_cast<LPARAM>(&sent));
}

}  // namespace

HHOOK SetWindowsHookEx(Integer IdHook, HOOKPROC Proc, void*, Cardinal ThreadId) {
  // Supports one kind of hook, on the calling thread or with thread id 0; anything else gets a
  // null handle.
  if (IdHook != WH_CALLWNDPROC || !Proc || (ThreadId != 0 && ThreadId != GetCurrentThreadId())) return nullptr;
  static std::uintptr_t next = 0x30000000;
  next += 4;
  const auto handle = reinterpret_cast<HHOOK>(next);
  CallWndHooks().insert(CallWndHooks().begin(), CallWndHook{handle, std::move(Proc)});
  return handle;
}

bool UnhookWindowsHookEx(HHOOK Hook) {
  return std::erase_if(CallWndHooks(), [Hook](const CallWndHook& h) { return h.Handle == Hook; }) > 0;
}

LRESULT CallNextHookEx(HHOOK Hook, Integer Code, WPARAM WParam, LPARAM LParam) {
  auto& hooks = CallWndHooks();
  // Found by handle because positions shift as hooks come and go. The hook at index 0 passes on to
  // index 1, and past the last one CallHookAt returns 0. A hook that has already removed itself is
  // not found, and the chain stops there.
  const auto it = std::find_if(hooks.begin(), hooks.end(), [Hook](const CallWndHook& h) { return h.Handle == Hook; });
  if (it == hooks.end()) return 0;
  return CallHookAt(static_cast<size_t>(it - hooks.begin()) + 1, Code, WParam, LParam);
}

LRESULT SendMessage(HWND Wnd, Cardinal Msg, WPARAM WParam, LPARAM LParam) {
  CallWndProcHooks(Wnd, Msg, WParam, LParam);
  TMessage m{Msg, WParam, LParam, 0};
  if (Wnd == Application->Handle()) {
    Application->CallHooks(m);
    return m.Result;
  }
  // Looked up after the hooks have run, as one of them may have destroyed the window.
  TWinControl* control = FindControl(Wnd);
  if (!control) {
    detail::SendToUtilityWindow(Wnd, m);
    return m.Result;
  }
  control->WindowProc(m);
  return m.Result;
}

bool PostMessage(HWND Wnd, Cardinal Msg, WPARAM WParam, LPARAM LParam) {
  // A null window is accepted, which PostQuitMessage's kind of message needs; a handle that
  // belongs to nothing known is refused.
  if (Wnd && Wnd != Application->Handle() && !FindControl(Wnd) && !detail::IsUtilityWindow(Wnd)) return false;
  Application->Post(Wnd, Msg, WParam, LParam);
  return true;
}

bool PeekMessage(TMsg& Msg, HWND Wnd, Cardinal MsgFilterMin, Cardinal MsgFilterMax, Cardinal RemoveMsg) {
  detail::NoteMessageRead(Wnd);
  return Application->Peek(Msg, Wnd, MsgFilterMin, MsgFilterMax, RemoveMsg);
}

bool GetMessage(TMsg& Msg, HWND Wnd, Cardinal MsgFilterMin, Cardinal MsgFilterMax) {
  detail::NoteMessageRead(Wnd);
  while (!Application->Peek(Msg, Wnd, MsgFilterMin, MsgFilterMax, PM_REMOVE)) {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    // Runs calls from other threads while this loop waits, so a worker waiting for its call to
    // finish is not held up until a message arrives.
    CheckSynchronize(0);
  }
  return Msg.message != WM_QUIT;
}

LRESULT DispatchMessage(const TMsg& Msg) { return SendMessage(Msg.hwnd, Msg.message, Msg.wParam, Msg.lParam); }

void PostQuitMessage(Integer ExitCode) { Application->Post(nullptr, WM_QUIT, ExitCode, 0); }

namespace {
TShellOpener& InstalledShellOpener() {
  static TShellOpener opener;
  return opener;
}
}  // namespace

// Returns the opener that was installed before, so a caller can put it back.
TShellOpener SetShellOpener(TShellOpener opener) { return std::exchange(InstalledShellOpener(), std::move(opener)); }

bool ShellOpen(const String& UrlOrFile) {
  if (const TShellOpener& opener = InstalledShellOpener()) return opener(UrlOrFile);
  EnsureQtApplication();
  const QString text = detail::Cp1252ToQString(UrlOrFile);
  QUrl url(text);
  // A drive letter reads as a one-letter scheme: "C:\notes.txt" gives "c" and "notes.txt" gives
  // none, so both are opened as files, while "https" or "mailto" stays a URL.
  if (url.scheme().size() <= 1) url = QUrl::fromLocalFile(text);
  return QDesktopServices::openUrl(url);
}
