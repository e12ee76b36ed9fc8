#include "platform/gui/PointerFollowing.h"

#include <QtCore/QObject>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include "platform/gui/WidgetBridge.h"
#include "platform/gui/WinControl.h"

namespace {

bool IsControl(QWidget* w) {
  detail::TWidgetBridge* bridge = detail::BridgeOf(w);
  return bridge && bridge->Control();
}

// The widget that hears the pointer at a place: a control's own widget, or the viewport of a
// scrolling control, which hands its pointer to the control. The parts Qt puts inside a control
// (scroll bars, headers, editors) have no control of theirs: the control hears for them, as it
// does for its scroll bars on the system. Null outside every control.
QWidget* Hearer(QWidget* under) {
  for (QWidget* w = under; w; w = w->parentWidget()) {
    if (IsControl(w)) return w;
    auto* area = qobject_cast<QAbstractScrollArea*>(w->parentWidget());
    if (area && area->viewport() == w && IsControl(area)) return w;
  }
  return nullptr;
}

// Sees the program's mouse events while following; made once, idle otherwise.
class TPointerFollower : public QObject {
 public:
  TPointerFollower() { qApp->installEventFilter(this); }
  bool Active() const { return active_; }
  void SetActive(bool aActive) { active_ = aActive; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!active_ || forwarding_ || !watched->isWidgetType()) return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseMove && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick)
      return false;
    auto* e = static_cast<QMouseEvent*>(event);
    const bool lastUp = type == QEvent::MouseButtonRelease && e->buttons() == Qt::NoButton;
    // Outside every control of the program the event stays where Qt sent it.
    QWidget* under = Hearer(QApplication::widgetAt(e->globalPosition().toPoint()));
    if (!under || under == watched) {
      if (lastUp) active_ = false;
      return false;
    }
    const QPointF global = e->globalPosition();
    QMouseEvent copy(type, under->mapFromGlobal(global), under->window()->mapFromGlobal(global), global, e->button(),
                     e->buttons(), e->modifiers(), e->pointingDevice());
    copy.setTimestamp(e->timestamp());
    if (lastUp) active_ = false;
    forwarding_ = true;
    QCoreApplication::sendEvent(under, &copy);
    forwarding_ = false;
    e->accept();
    return true;
  }

 private:
  bool active_ = false;
  bool forwarding_ = false;
};

TPointerFollower* gFollower = nullptr;

}  // namespace

void BeginPointerFollowing() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  CancelMouseCapture();
  if (!gFollower) gFollower = new TPointerFollower;
  gFollower->SetActive(true);
}

void EndPointerFollowing() {
  if (gFollower) gFollower->SetActive(false);
}

bool PointerFollowing() { return gFollower && gFollower->Active(); }
