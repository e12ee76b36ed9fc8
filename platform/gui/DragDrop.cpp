/*
 * Runs drag and drop between controls and turns files dropped from the desktop into WM_DROPFILES
 * messages. One shared TDragManager holds the single drag: Begin records the source and watches
 * Qt's events through a filter, Move starts the drag and reports to the control under the pointer,
 * and Finish ends it by drop or cancel. The reports travel as CM_DRAG messages, which CMDrag turns
 * into DragOver and DragDrop calls on the receiving control. File drops take a separate path: a
 * filter per widget builds an HDROP, which the query functions read and DragFinish frees.
 */
#include "platform/gui/DragDrop.h"

#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QDropEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>
#include <cstring>
#include <memory>

#include "platform/gui/Application.h"
#include "platform/gui/Screen.h"
#include "platform/gui/TextCodec.h"
#include "platform/gui/WidgetBridge.h"
#include "platform/gui/WinControl.h"

// Follows one drag from its start to its drop or cancel.
class TDragManager : public QObject {
 public:
  static TDragManager& Instance() {
    static TDragManager* manager = new TDragManager;
    return *manager;
  }

  // True from Begin on, even while the pointer is still within the threshold; Started turns true
  // only once the drag has really begun.
  bool Active() const { return source_ != nullptr; }
  bool Started() const { return started_; }
  TControl* Source() const { return source_; }
  TDragObject* Object() const { return object_; }

  void Begin(TControl* source, bool immediate, Integer threshold);
  void Finish(bool drop);
  // The source or target went away: nothing may be told of it any more.
  void Forget(TControl* control);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Start();
  void Move(TPoint screen);
  LRESULT Send(TControl* target, TDragMessage msg, TPoint screen);
  void SetCursor(TCursor cursor);
  // No source or target any more; the event filter and the drag cursor go.
  void EndTracking();

  TControl* source_ = nullptr;
  // Points either to ownObject_ or to an object supplied by the OnStartDrag handler; the manager
  // doesn't delete the latter.
  TDragObject* object_ = nullptr;
  std::unique_ptr<TDragObject> ownObject_;
  TControl* target_ = nullptr;
  TPoint start_;
  TPoint last_;
  Integer threshold_ = 5;
  bool started_ = false;
  bool accepted_ = false;
  bool cursorSet_ = false;
  bool filtering_ = false;
};

namespace {

TPoint CursorPoint() {
  TPoint p;
  GetCursorPos(p);
  return p;
}

// The control of a widget, walking up to the nearest bridged one.
TWinControl* ControlOfWidget(QWidget* w) {
  for (; w; w = w->parentWidget())
    if (detail::TWidgetBridge* b = detail::BridgeOf(w); b && b->Control()) return b->Control();
  return nullptr;
}

}  // namespace

namespace {

// The control of a top-level window under a screen point: its deepest window there, or a
// graphic child of that window.
TControl* DragTargetIn(QWidget* top, TPoint Pos, bool AllowDisabled) {
  QWidget* child = top->childAt(top->mapFromGlobal(QPoint(Pos.X, Pos.Y)));
  TWinControl* win = ControlOfWidget(child ? child : top);
  if (!win) return nullptr;
  const TPoint client = win->ScreenToClient(Pos);
  TControl* found = win->ControlAtPos(client, AllowDisabled);
  // Only a graphic child counts here, as childAt has already found the deepest widget; a windowed
  // result falls through to win.
  if (found && !dynamic_cast<TWinControl*>(found)) return found;
  if (!AllowDisabled && !win->Enabled()) return nullptr;
  return win;
}

}  // namespace

TControl* FindDragTarget(TPoint Pos, bool AllowDisabled) {
  EnsureQtApplication();
  const QPoint global(Pos.X, Pos.Y);
  // The window system knows which window lies on top there (a modal dialog over its owner);
  // the toolkit's list of top-level windows is in no particular order.
  if (QGuiApplication::screenAt(global)) {
    QWidget* top = QApplication::topLevelAt(global);
    return top ? DragTargetIn(top, Pos, AllowDisabled) : nullptr;
  }
  // Off every screen (a window placed beyond the virtual screen of the offscreen tests): the
  // first window there that belongs to a control.
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!top->isVisible() || !top->geometry().contains(global)) continue;
    if (ControlOfWidget(top)) return DragTargetIn(top, Pos, AllowDisabled);
  }
  return nullptr;
}

Integer DragThreshold() { return 5; }

// Null while a drag still waits for its threshold, and also inside OnStartDrag, because Start sets
// object_ only after that handler returns.
TDragObject* CurrentDragObject() {
  TDragManager& m = TDragManager::Instance();
  return m.Started() ? m.Object() : nullptr;
}

TCursor TDragControlObject::GetDragCursor(bool Accepted, Integer, Integer) {
  return Accepted ? control_->DragCursor() : crNoDrop;
}

void TDragControlObject::Finished(TObject* Target, Integer X, Integer Y, bool) {
  control_->DoEndDrag(Target, X, Y);
}

// --- The manager ---------------------------------------------------------------------------

void TDragManager::Begin(TControl* source, bool immediate, Integer threshold) {
  if (Active()) Finish(false);
  EnsureQtApplication();
  source_ = source;
  start_ = last_ = CursorPoint();
  threshold_ = threshold < 0 ? DragThreshold() : threshold;
  started_ = false;
  target_ = nullptr;
  if (!filtering_) {
    // A filter on the application object sees events before the widgets do, so the drag is
    // followed across window borders.
    qApp->installEventFilter(this);
    filtering_ = true;
  }
  if (immediate) Start();
}

// started_ is set before OnStartDrag runs, so Dragging already answers true inside the handler. If
// the handler supplies no object, the manager creates and owns a TDragControlObject.
void TDragManager::Start() {
  started_ = true;
  TDragObject* object = nullptr;
  TControl* source = source_;
  source->DoStartDrag(object);
  if (source_ != source) return;  // the start handler ended the drag
  if (object) {
    object_ = object;
  } else {
    ownObject_ = std::make_unique<TDragControlObject>(source);
    object_ = ownObject_.get();
  }
  accepted_ = false;
  Move(last_);
}

// The record lives on this stack frame, so a receiver may use the pointer only while Perform runs.
// A nonzero result means the target accepts.
LRESULT TDragManager::Send(TControl* target, TDragMessage msg, TPoint screen) {
  TDragRec rec;
  rec.Pos = screen;
  rec.Source = object_;
  rec.Target = target;
  return target->Perform(CM_DRAG, static_cast<WPARAM>(msg), reinterpret_cast<LPARAM>(&rec));
}

// The old target hears leave before the new one hears enter. After each Send source_ is tested,
// because a handler may have ended the drag.
void TDragManager::Move(TPoint screen) {
  last_ = screen;
  if (!started_) {
    // Either axis is enough: with a start at (100, 100) and a threshold of 5, (104, 104) keeps
    // waiting while (105, 100) starts the drag. A threshold of 0 starts it at the first move.
    if (std::abs(screen.X - start_.X) < threshold_ && std::abs(screen.Y - start_.Y) < threshold_) return;
    Start();
    return;
  }
  object_->dragPos_ = screen;
  TControl* target = FindDragTarget(screen, false);
  if (target != target_) {
    if (target_) Send(target_, dmDragLeave, screen);
    target_ = target;
    if (!source_) return;
    if (target_) accepted_ = Send(target_, dmDragEnter, screen) != 0;
    if (!source_) return;
  }
  // The move answer replaces the enter answer. target_ is tested again because an enter handler
  // may have destroyed that control, in which case Forget has cleared it.
  accepted_ = target_ && Send(target_, dmDragMove, screen) != 0;
  if (!source_) return;
  object_->dragTarget_ = target_;
  const TPoint client = target_ ? target_->ScreenToClient(screen) : screen;
  SetCursor(object_->GetDragCursor(accepted_, client.X, client.Y));
}

// Qt keeps override cursors on a stack. The first call pushes one and later calls replace it, so
// the single restore in EndTracking brings back the old cursor.
void TDragManager::SetCursor(TCursor cursor) {
  if (cursorSet_) QApplication::changeOverrideCursor(CursorOf(cursor));
  else QApplication::setOverrideCursor(CursorOf(cursor));
  cursorSet_ = true;
}

// Leaves object_ and ownObject_ alone: Finish still needs the object for its last notices, and
// Forget drops it itself.
void TDragManager::EndTracking() {
  source_ = nullptr;
  target_ = nullptr;
  started_ = false;
  if (filtering_) {
    qApp->removeEventFilter(this);
    filtering_ = false;
  }
  if (cursorSet_) {
    QApplication::restoreOverrideCursor();
    cursorSet_ = false;
  }
}

// What the notices need is copied to locals before EndTracking clears it. A drag that never
// started ends silently; a refused or cancelled one sends the target a leave, and Finished gets a
// null target and the point (0, 0).
void TDragManager::Finish(bool drop) {
  if (!Active()) return;
  TDragObject* object = object_;
  TControl* target = target_;
  const bool started = started_;
  const bool accepted = started && drop && accepted_ && target;
  const TPoint screen = last_;
  // The drag is over before anyone hears of it, so handlers may start another.
  EndTracking();
  // Keeps the default drag object alive until this method returns, though the manager no longer
  // holds it.
  std::unique_ptr<TDragObject> own = std::move(ownObject_);
  object_ = nullptr;
  if (!started) return;
  if (target) {
    // Send can't be used here, since it reads object_, which is already null.
    TDragRec rec;
    rec.Pos = screen;
    rec.Source = object;
    rec.Target = target;
    const TDragMessage msg = accepted ? dmDragDrop : dmDragLeave;
    target->Perform(CM_DRAG, static_cast<WPARAM>(msg), reinterpret_cast<LPARAM>(&rec));
  }
  object->dropped_ = accepted;
  const TPoint client = accepted ? target->ScreenToClient(screen) : TPoint{0, 0};
  object->Finished(accepted ? target : nullptr, client.X, client.Y, accepted);
}

// Source and target may be the same control, so both are checked. Losing only the target leaves
// the drag running, and the next move looks for a new one.
void TDragManager::Forget(TControl* control) {
  if (control == target_) target_ = nullptr;
  if (control != source_) return;
  // The source is going: the drag ends without telling it.
  EndTracking();
  ownObject_.reset();
  object_ = nullptr;
}

namespace detail {
void ControlDestroyedForDrag(TControl* Control) {
  TDragManager& m = TDragManager::Instance();
  if (m.Active()) m.Forget(Control);
}
}  // namespace detail

// Returning true keeps the event from the widgets. That happens only for a drag that has started,
// so ordinary clicks, moves and keys go through.
bool TDragManager::eventFilter(QObject*, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseMove: {
      auto* e = static_cast<QMouseEvent*>(event);
      const QPoint g = e->globalPosition().toPoint();
      SetCursorPos(g.x(), g.y());
      try {
        Move(Point(g.x(), g.y()));
      } catch (...) {
        Finish(false);
        Application->HandleException(std::current_exception());
      }
      return started_;
    }
    case QEvent::MouseButtonRelease: {
      auto* e = static_cast<QMouseEvent*>(event);
      const QPoint g = e->globalPosition().toPoint();
      const bool wasStarted = started_;
      try {
        // A release away from the last known point refreshes target_ and accepted_ first, so that
        // Finish doesn't act on the answer for an older position.
        if (wasStarted && (g.x() != last_.X || g.y() != last_.Y)) Move(Point(g.x(), g.y()));
        Finish(true);
      } catch (...) {
        Application->HandleException(std::current_exception());
      }
      // A press that never became a drag is an ordinary click.
      if (wasStarted && GetCaptureControl()) SetCaptureControl(nullptr);
      return wasStarted;
    }
    case QEvent::KeyPress:
      if (started_ && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        try {
          Finish(false);
        } catch (...) {
          Application->HandleException(std::current_exception());
        }
        return true;
      }
      return false;
    default:
      return false;
  }
}

// --- TControl's part -----------------------------------------------------------------------

void TControl::BeginDrag(bool Immediate, Integer Threshold) {
  TDragManager::Instance().Begin(this, Immediate, Threshold);
}

void TControl::EndDrag(bool Drop) {
  if (TDragManager::Instance().Source() == this) TDragManager::Instance().Finish(Drop);
}

bool TControl::Dragging() const {
  const TDragManager& m = TDragManager::Instance();
  return m.Source() == this && m.Started();
}

void TControl::DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) {
  // Accept starts as true when a handler is assigned, so a handler that leaves it alone accepts;
  // without a handler the control refuses.
  Accept = OnDragOver.Assigned();
  if (Accept) OnDragOver(this, Source, X, Y, State, Accept);
}

void TControl::DragDrop(TObject* Source, Integer X, Integer Y) { OnDragDrop.CallIfAssigned(this, Source, X, Y); }

void TControl::DoStartDrag(TDragObject*& DragObject) { OnStartDrag.CallIfAssigned(this, DragObject); }

void TControl::DoEndDrag(TObject* Target, Integer X, Integer Y) { OnEndDrag.CallIfAssigned(this, Target, X, Y); }

void TControl::CMDrag(TMessage& Message) {
  auto* rec = reinterpret_cast<TDragRec*>(Message.LParam);
  if (!rec || !rec->Source) return;
  const TPoint client = ScreenToClient(rec->Pos);
  TObject* source = rec->Source->EventSource();
  switch (static_cast<TDragMessage>(Message.WParam)) {
    case dmDragEnter:
    case dmDragLeave:
    case dmDragMove: {
      const TDragState state = Message.WParam == dmDragEnter ? dsDragEnter
                               : Message.WParam == dmDragLeave ? dsDragLeave
                                                               : dsDragMove;
      bool accept = false;
      DragOver(source, client.X, client.Y, state, accept);
      Message.Result = accept ? 1 : 0;
      break;
    }
    case dmDragDrop:
      DragDrop(source, client.X, client.Y);
      break;
    case dmFindTarget:
      Message.Result = reinterpret_cast<LRESULT>(this);
      break;
    default:
      break;
  }
}

// --- Files from the desktop ----------------------------------------------------------------

struct HDROP__ {
  // Names are in Windows-1252. Dropped URLs that aren't local files are left out, so the list may
  // be empty.
  std::vector<String> files;
  TPoint point;
};

namespace {

class FileDropFilter : public QObject {
 public:
  // The widget is the parent, so Qt deletes the filter along with it.
  explicit FileDropFilter(QWidget* w) : QObject(w) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Qt delivers a drop only if the drag was accepted on the way. The enter and move events
    // derive from QDropEvent, so one cast serves both.
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
      auto* e = static_cast<QDropEvent*>(event);
      if (e->mimeData()->hasUrls()) {
        e->acceptProposedAction();
        return true;
      }
      return false;
    }
    if (event->type() != QEvent::Drop) return false;
    auto* e = static_cast<QDropEvent*>(event);
    if (!e->mimeData()->hasUrls()) return false;
    auto* drop = new HDROP__;
    for (const QUrl& url : e->mimeData()->urls())
      if (url.isLocalFile()) drop->files.push_back(detail::QStringToCp1252(url.toLocalFile()));
    const QPoint p = e->position().toPoint();
    drop->point = Point(p.x(), p.y());
    e->acceptProposedAction();
    TWinControl* control = ControlOfWidget(static_cast<QWidget*>(watched));
    if (!control) {
      delete drop;
      return true;
    }
    // The window frees the handle with DragFinish, as the system expects of it.
    try {
      control->Perform(WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
    } catch (...) {
      Application->HandleException(std::current_exception());
    }
    return true;
  }
};

}  // namespace

void DragAcceptFiles(HWND Wnd, bool Accept) {
  TWinControl* control = FindControl(Wnd);
  if (!control) return;
  QWidget* w = control->Widget();
  w->setAcceptDrops(Accept);
  FileDropFilter* existing = nullptr;
  for (QObject* child : w->children())
    if (auto* filter = dynamic_cast<FileDropFilter*>(child)) existing = filter;
  if (Accept && !existing) w->installEventFilter(new FileDropFilter(w));
  // Deleting a QObject also removes it as an event filter.
  if (!Accept && existing) delete existing;
}

// An index past the end gives 0. Without a buffer, or with Size 0, the full name length is
// returned, not counting a closing zero. Longer names are cut: for an 8-character name and Size 5,
// 4 characters and a zero are written and 4 is returned.
UINT DragQueryFile(HDROP Drop, UINT Index, char* Buffer, UINT Size) {
  if (!Drop) return 0;
  if (Index == 0xFFFFFFFFu) return static_cast<UINT>(Drop->files.size());
  if (Index >= Drop->files.size()) return 0;
  const String& name = Drop->files[Index];
  if (!Buffer || Size == 0) return static_cast<UINT>(name.size());
  const size_t n = std::min<size_t>(name.size(), Size - 1);
  std::memcpy(Buffer, name.data(), n);
  Buffer[n] = 0;
  return static_cast<UINT>(n);
}

bool DragQueryPoint(HDROP Drop, TPoint* Point) {
  if (!Drop || !Point) return false;
  *Point = Drop->point;
  return true;
}

void DragFinish(HDROP Drop) { delete Drop; }
