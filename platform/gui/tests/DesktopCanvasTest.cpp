// The locked desktop offscreen: a canvas in screen coordinates over the frozen (here blank)
// screen, on which an outline drawn with PATINVERT and a halftone brush inverts the ring's
// pixels the pattern selects and drawing it again brings the picture back.
#include <gtest/gtest.h>

#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include "platform/gui/Button.h"
#include "platform/gui/DesktopCanvas.h"
#include "platform/gui/Form.h"
#include "platform/gui/Screen.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/gui/tests/OutlineSupport.h"

namespace {

// The windows showing the frozen screen.
int FrozenScreensShown() {
  int n = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && (w->windowFlags() & Qt::WindowTransparentForInput)) ++n;
  return n;
}

TEST(DesktopCanvasTest, AnOutlineOnTheLockedDesktopInvertsItsRingAndDrawnAgainRestoresIt) {
  EnsureGuiApplication();
  std::unique_ptr<TForm> form(NewForm<TForm>(nullptr));
  form->SetBounds(50, 50, 300, 200);
  auto* button = new TButton(form.get());
  button->SetParent(form.get());
  form->Show();
  button->SetFocus();
  TestKit::ProcessMessages();
  const HWND focused = GetFocus();
  ASSERT_EQ(focused, button->Handle());

  const HWND desktop = GetDesktopWindow();
  ASSERT_NE(desktop, nullptr);
  EXPECT_EQ(FindControl(desktop), nullptr);
  ASSERT_TRUE(LockWindowUpdate(desktop));
  EXPECT_EQ(FrozenScreensShown(), 1);
  HDC dc = GetDCEx(desktop, nullptr, DCX_WINDOW | DCX_CACHE | DCX_LOCKWINDOWUPDATE);
  ASSERT_NE(dc, nullptr);
  ASSERT_NE(dc->Image(), nullptr);
  // Something other than blank under the ring: a red block across part of it.
  dc->Brush()->SetColor(clRed);
  dc->FillRect(Rect(90, 60, 160, 140));
  const QImage before = dc->Image()->copy();

  const auto halftone = outline::Halftone();
  dc->Brush()->SetBitmap(halftone.get());
  const TRect ring = Rect(100, 80, 221, 171);
  constexpr Integer kThick = 3;
  outline::DrawRing(dc, ring, kThick);
  const outline::RingCheck drawn = outline::CheckRing(before, *dc->Image(), ring, kThick, halftone.get());
  EXPECT_EQ(drawn.Wrong, 0);
  EXPECT_EQ(drawn.Inverted, outline::HalfTheRing(ring, kThick));
  outline::DrawRing(dc, ring, kThick);
  EXPECT_EQ(*dc->Image(), before);

  EXPECT_EQ(GetFocus(), focused) << "the frozen screen takes no focus";
  EXPECT_EQ(ReleaseDC(desktop, dc), 1);
  EXPECT_EQ(FrozenScreensShown(), 1) << "still locked";
  EXPECT_TRUE(LockWindowUpdate(nullptr));
  EXPECT_EQ(FrozenScreensShown(), 0);
  EXPECT_EQ(GetFocus(), focused);
}

}  // namespace
