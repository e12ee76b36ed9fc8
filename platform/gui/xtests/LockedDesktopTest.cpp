// The locked desktop on a virtual X display: the outline drawn on the frozen screen shows
// above the windows at once, the focus stays where it was, and once released and unlocked the
// screen shows the live windows again, as they were.
#include <gtest/gtest.h>

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <memory>

#include "platform/gui/Button.h"
#include "platform/gui/DesktopCanvas.h"
#include "platform/gui/Form.h"
#include "platform/gui/Screen.h"
#include "platform/gui/realinput/RealInput.h"
#include "platform/gui/tests/OutlineSupport.h"
#include "platform/gui/xtests/PlacedControl.h"

namespace {

using namespace RealInput;

QImage ScreenPicture() {
  return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

class LockedDesktopTest : public RealInputTest {};

TEST_F(LockedDesktopTest, TheOutlineShowsOverTheWindowsAndTheScreenComesBackAsItWas) {
  // A button has the focus: no blinking caret to differ between the pictures.
  std::unique_ptr<TForm> form(NewForm<TForm>(nullptr));
  form->SetBounds(60, 60, 360, 240);
  form->SetCaption("Desktop");
  auto* button = PlaceControl<TButton>(form.get(), form.get(), Rect(20, 20, 120, 50));
  button->SetCaption("Keep");
  ASSERT_TRUE(ShowActive(form.get()));
  button->SetFocus();
  UpdateInvalidatedWindows();
  QImage before;
  // Settled: two pictures in a row agree.
  ASSERT_TRUE(WaitUntil([&] {
    UpdateInvalidatedWindows();
    const QImage now = ScreenPicture();
    const bool same = now == before;
    before = now;
    return same;
  }));
  const HWND focused = GetFocus();
  QWidget* const focusWidget = QApplication::focusWidget();

  ASSERT_TRUE(LockWindowUpdate(GetDesktopWindow()));
  HDC dc = GetDCEx(GetDesktopWindow(), nullptr, DCX_WINDOW | DCX_CACHE | DCX_LOCKWINDOWUPDATE);
  ASSERT_NE(dc, nullptr);
  const auto halftone = outline::Halftone();
  dc->Brush()->SetBitmap(halftone.get());
  // Across the form's edge, over the form and the screen beside it.
  const QPoint corner = form->Widget()->mapToGlobal(QPoint(0, 0));
  const TRect ring = Rect(corner.x() - 30, corner.y() + 40, corner.x() + 200, corner.y() + 180);
  constexpr Integer kThick = 3;
  outline::DrawRing(dc, ring, kThick);
  outline::RingCheck shown;
  EXPECT_TRUE(WaitUntil([&] {
    shown = outline::CheckRing(before, ScreenPicture(), ring, kThick, halftone.get());
    return shown.Wrong == 0;
  })) << shown.Wrong << " pixels differ from the inverted ring over the picture before";
  EXPECT_EQ(shown.Inverted, outline::HalfTheRing(ring, kThick));
  EXPECT_EQ(GetFocus(), focused);
  EXPECT_EQ(QApplication::focusWidget(), focusWidget);

  outline::DrawRing(dc, ring, kThick);
  EXPECT_EQ(ReleaseDC(GetDesktopWindow(), dc), 1);
  EXPECT_TRUE(LockWindowUpdate(nullptr));
  EXPECT_TRUE(WaitUntil([&] { return ScreenPicture() == before; })) << "the live windows show as before";
  EXPECT_EQ(GetFocus(), focused);
  EXPECT_EQ(QApplication::focusWidget(), focusWidget);
}

}  // namespace
