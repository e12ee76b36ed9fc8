#include "platform/gui/DesktopCanvas.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <QtWidgets/QWidget>
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/gui/Application.h"
#include "platform/gui/Screen.h"

namespace {

// The screen as it was when frozen, shown above every window. Input passes through it to the
// windows beneath, and it never takes the activation or the focus.
class FrozenScreen : public QWidget {
 public:
  FrozenScreen()
      : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                             Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus |
                             Qt::WindowTransparentForInput) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    const QPixmap grab = screen ? screen->grabWindow(0) : QPixmap();
    if (grab.isNull() || grab.size() != area.size()) {
      // No picture of the screen (the offscreen platform): a blank one.
      image_ = QImage(area.size(), QImage::Format_RGB32);
      image_.fill(Qt::white);
    } else {
      image_ = grab.toImage().convertToFormat(QImage::Format_RGB32);
    }
    setGeometry(area);
    show();
  }
  QImage& Image() { return image_; }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    painter.drawImage(event->rect(), image_, event->rect());
  }

 private:
  QImage image_;
};

// A canvas over the frozen screen: each drawing shows at once.
class DesktopCanvas : public TCanvas {
 public:
  explicit DesktopCanvas(FrozenScreen* screen) : screen_(screen) { SetDevice(&screen->Image()); }

 protected:
  void Changed() override {
    TCanvas::Changed();
    ReleasePainter();
    screen_->update();
  }

 private:
  FrozenScreen* screen_;
};

struct DesktopState {
  ~DesktopState() {
    // Left frozen when the program ends: the window system is gone already.
    if (!QCoreApplication::instance()) (void)Screen.release();
  }
  bool Locked = false;
  std::unique_ptr<FrozenScreen> Screen;
  std::vector<std::unique_ptr<DesktopCanvas>> Canvases;
};

DesktopState& Desktop() {
  static DesktopState state;
  return state;
}

FrozenScreen* EnsureFrozen() {
  DesktopState& d = Desktop();
  if (!d.Screen) {
    EnsureQtApplication();
    d.Screen = std::make_unique<FrozenScreen>();
  }
  return d.Screen.get();
}

// The live windows show again once the lock has ended and no canvas is out.
void ThawWhenDone() {
  DesktopState& d = Desktop();
  if (!d.Locked && d.Canvases.empty()) d.Screen.reset();
}

}  // namespace

HDC GetDCEx(HWND Wnd, void*, Cardinal) {
  if (Wnd != detail::DesktopWindow()) return GetWindowDC(Wnd);
  FrozenScreen* screen = EnsureFrozen();
  Desktop().Canvases.push_back(std::make_unique<DesktopCanvas>(screen));
  return Desktop().Canvases.back().get();
}

namespace detail {

HWND DesktopWindow() {
  static char desktop;
  return reinterpret_cast<HWND>(&desktop);
}

void LockDesktop(bool Locked) {
  Desktop().Locked = Locked;
  if (Locked) EnsureFrozen();
  else ThawWhenDone();
}

bool ReleaseDesktopDC(HDC DC) {
  auto& canvases = Desktop().Canvases;
  const auto it = std::find_if(canvases.begin(), canvases.end(), [DC](const auto& c) { return c.get() == DC; });
  if (it == canvases.end()) return false;
  (*it)->SetDevice(nullptr);
  canvases.erase(it);
  ThawWhenDone();
  return true;
}

}  // namespace detail
