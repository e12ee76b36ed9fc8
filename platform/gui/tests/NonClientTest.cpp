// Windows whose frame their control keeps, draws and hit-tests itself: the client area inside
// it, the frame's painting and a canvas over the whole window, presses and moves over the frame.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtGui/QRegion>
#include <QtWidgets/QWidget>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/Bitmap.h"
#include "platform/gui/EdgeDrawing.h"
#include "platform/gui/Form.h"
#include "platform/gui/RasterOps.h"
#include "platform/gui/Screen.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/GuiTestSupport.h"

namespace {

// A bar with a frame on every side and a grip at the left, as a docked toolbar has.
class TGripBar : public TCustomControl {
  KOVAR_CLASS(TGripBar, TCustomControl)

  explicit TGripBar(TComponent* AOwner) : TCustomControl(AOwner) { SetColor(clWhite); }
  // With the defaults the insets are 11 at the left (2 + 9) and 2 on the other sides, so a 120 x
  // 40 window has a 107 x 36 client area starting at (11, 2). A later change reaches the layout
  // when WM_NCCALCSIZE is sent again.
  Integer Frame = 2, Grip = 9;
  // The code answered over the grip; tests swap it to steer which mouse message a press becomes
  // and which cursor shows.
  LRESULT GripAnswer = HTLEFT;
  bool FillWholeWindow = false;  // ignores the update region
  // Entries stand in order of arrival. Hit tests are logged from the window's corner and presses
  // from the client's, so one and the same point reads "4,10" and then "-7,8".
  std::vector<std::string> Log;

 protected:
  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(WM_NCCALCSIZE, WMNCCalcSize)
    KOVAR_MESSAGE(WM_NCHITTEST, WMNCHitTest)
    KOVAR_MESSAGE(WM_NCLBUTTONDOWN, WMNCLButtonDown)
    KOVAR_MESSAGE(WM_NCPAINT, WMNCPaint)
    KOVAR_MESSAGE(WM_LBUTTONDOWN, WMLButtonDownLogged)
    KOVAR_MESSAGE(WM_LBUTTONDBLCLK, WMLButtonDblClkLogged)
  KOVAR_END_MESSAGE_MAP

  void WMNCCalcSize(TMessage& Message) {
    // The rectangle comes in as the window's and must go out as the client area's, so it is
    // changed in place through the reference.
    TRect& r = reinterpret_cast<NCCALCSIZE_PARAMS*>(Message.LParam)->rgrc[0];
    r.Left += Frame + Grip;
    r.Top += Frame;
    r.Right -= Frame;
    r.Bottom -= Frame;
  }
  void WMNCHitTest(TMessage& Message) {
    TRect window;
    GetWindowRect(Handle(), window);
    // The message carries screen coordinates; taking off the window's corner makes the result
    // independent of where the form stands.
    const Integer x = Message.XPos() - window.Left, y = Message.YPos() - window.Top;
    Log.push_back("hittest " + std::to_string(x) + "," + std::to_string(y));
    // With the defaults this covers columns 2 to 10. Rows are not looked at, so the grip also
    // takes those columns of the top and bottom frame; other points get the inherited answer.
    if (x >= Frame && x < Frame + Grip) Message.Result = GripAnswer;
    else KOVAR_INHERITED_MESSAGE(Message);
  }
  void WMNCLButtonDown(TMessage& Message) {
    TRect window;
    GetWindowRect(Handle(), window);
    // From screen to window to client: window point (4, 10) less the client offset (11, 2) gives
    // (-7, 8). Negative values are expected here, as the grip lies left of the client area.
    const TPoint at{Message.XPos() - window.Left - ClientOffset().X, Message.YPos() - window.Top - ClientOffset().Y};
    Log.push_back("ncdown " + std::to_string(Message.WParam) + " at client " + std::to_string(at.X) + "," +
                  std::to_string(at.Y));
  }
  void WMNCPaint(TMessage& Message) {
    HDC dc = GetWindowDC(Handle());
    // A fatal failure here leaves this handler alone; the test that caused the paint runs on and
    // fails on its pixels.
    ASSERT_NE(dc, nullptr);
    // WParam holds a pointer to the region to paint. The fill below spans the whole window, so
    // without this clip it would turn the white client area red as well.
    if (!FillWholeWindow) dc->SetClipRegion(reinterpret_cast<const QRegion*>(Message.WParam));
    dc->Brush()->SetColor(clRed);
    dc->FillRect(Rect(0, 0, Width(), Height()));
    ReleaseDC(Handle(), dc);
  }
  void WMLButtonDownLogged(TMessage& Message) {
    Log.push_back("down " + std::to_string(Message.XPos()) + "," + std::to_string(Message.YPos()));
    KOVAR_INHERITED_MESSAGE(Message);
  }
  void WMLButtonDblClkLogged(TMessage& Message) {
    Log.push_back("dblclk " + std::to_string(Message.XPos()) + "," + std::to_string(Message.YPos()));
    KOVAR_INHERITED_MESSAGE(Message);
  }
};

class NonClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApplication();
    form_.reset(NewForm<TForm>(nullptr));
    form_->SetBounds(0, 0, 320, 200);
    // The form owns the bar, so this plain pointer is valid until TearDown resets form_ and must
    // not be deleted by a test.
    bar_ = new TGripBar(form_.get());
    bar_->SetParent(form_.get());
    bar_->SetBounds(20, 30, 120, 40);
    form_->Show();
    TestKit::ProcessMessages();
  }
  void TearDown() override {
    form_.reset();
    TestKit::ProcessMessages();
  }
  // The grab holds the whole widget, frame included, so x and y count from the window's corner and
  // not from the client area's.
  TColor WindowPixel(Integer x, Integer y) {
    TestKit::ProcessMessages();
    const QImage shot = bar_->Widget()->grab().toImage();
    return RGBToColor(shot.pixelColor(x, y).rgb());
  }
  // TColor keeps red in the lowest byte while QRgb keeps blue there: 0xFFFF0000, opaque red,
  // becomes 0x0000FF. Alpha is dropped, so the result compares directly with clRed and the like.
  static TColor RGBToColor(QRgb rgb) { return static_cast<TColor>(qRed(rgb) | qGreen(rgb) << 8 | qBlue(rgb) << 16); }
  std::unique_ptr<TForm> form_;
  TGripBar* bar_ = nullptr;
};

TEST_F(NonClientTest, TheClientAreaLiesInsideTheFrameForChildrenAndCoordinates) {
  auto* child = new TCustomControl(form_.get());
  child->SetParent(bar_);
  child->SetAlign(alClient);
  TestKit::ProcessMessages();
  // The width loses 11 at the left and 2 at the right, 13 in all; the height loses 2 at the top
  // and 2 at the bottom.
  EXPECT_EQ(bar_->ClientRect(), Rect(0, 0, 120 - 13, 40 - 4));
  EXPECT_EQ(child->BoundsRect(), Rect(0, 0, 107, 36));
  // BoundsRect counts from the parent's client area, but Qt places the child within the whole
  // widget, so the frame's offset (11, 2) shows up here.
  EXPECT_EQ(child->Widget()->geometry(), QRect(11, 2, 107, 36));
  TRect window;
  ASSERT_TRUE(GetWindowRect(bar_->Handle(), window));
  EXPECT_EQ(child->Widget()->mapToGlobal(QPoint(0, 0)), QPoint(window.Left + 11, window.Top + 2));
  EXPECT_EQ(window.Width(), 120);
  EXPECT_EQ(child->ClientOrigin(), bar_->ClientOrigin());
  EXPECT_EQ(bar_->ClientOrigin(), form_->ClientToScreen(Point(20 + 11, 30 + 2)));
  // A wider frame, asked for again: the child moves and shrinks with the client area.
  bar_->Frame = 4;
  // Size, position and order all stay; SWP_FRAMECHANGED alone makes the window ask for its client
  // area again. The insets then are 13 at the left and 4 elsewhere, which leaves 103 x 32.
  SetWindowPos(bar_->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  EXPECT_EQ(bar_->ClientRect(), Rect(0, 0, 120 - 17, 40 - 8));
  EXPECT_EQ(child->Widget()->geometry(), QRect(13, 4, 103, 32));
}

TEST_F(NonClientTest, APressAsksTheHitTestFirstAndTheAnswerDecidesItsMessage) {
  // Window (4, 10) is on the grip: client (-7, 8).
  TestKit::MouseDown(bar_, -7, 8);
  TestKit::MouseUp(bar_, -7, 8);
  // 10 is HTLEFT, the hit test's answer handed on as WParam. The release adds no entry of its own.
  EXPECT_EQ(bar_->Log, (std::vector<std::string>{"hittest 4,10", "ncdown 10 at client -7,8"}));

  bar_->Log.clear();
  // The point stays outside the client area, but the answer now says client, so plain button
  // messages arrive with the same negative coordinate.
  bar_->GripAnswer = HTCLIENT;
  TestKit::DblClick(bar_, -7, 8);
  EXPECT_EQ(bar_->Log, (std::vector<std::string>{"hittest 4,10", "down -7,8", "hittest 4,10", "dblclk -7,8"}));

  // The frame at the right: nowhere, by default; the client area: client.
  bar_->Log.clear();
  // ClientWidth is 107, the first column past the client area: 107 + 11 is window column 118, in
  // the right frame. The inherited answer there is HTNOWHERE, the 0 in the log.
  TestKit::MouseDown(bar_, bar_->ClientWidth(), 8);
  TestKit::MouseUp(bar_, bar_->ClientWidth(), 8);
  TestKit::MouseDown(bar_, 30, 8);
  TestKit::MouseUp(bar_, 30, 8);
  EXPECT_EQ(bar_->Log, (std::vector<std::string>{"hittest 118,10", "ncdown 0 at client 107,8", "hittest 41,10",
                                                 "down 30,8"}));
}

TEST_F(NonClientTest, TheSizingCursorShowsOverTheFrameOnly) {
  QWidget* w = bar_->Widget();
  TestKit::MouseMove(bar_, -7, 8);
  EXPECT_EQ(w->cursor().shape(), Qt::SizeHorCursor);
  TestKit::MouseMove(bar_, 30, 8);
  EXPECT_EQ(w->cursor().shape(), Qt::ArrowCursor);
  bar_->GripAnswer = HTBOTTOMRIGHT;
  TestKit::MouseMove(bar_, -7, 8);
  EXPECT_EQ(w->cursor().shape(), Qt::SizeFDiagCursor);
}

TEST_F(NonClientTest, TheFrameIsPaintedWithItsRegionAndAWindowCanvasShowsAtOnce) {
  EXPECT_EQ(WindowPixel(0, 0), clRed);
  // Column 5 is on the grip, and (119, 39) below is the window's last pixel, so the fill is
  // checked to both ends.
  EXPECT_EQ(WindowPixel(5, 20), clRed);
  EXPECT_EQ(WindowPixel(119, 39), clRed);
  EXPECT_EQ(WindowPixel(40, 20), clWhite);  // the update region kept the fill off the client

  // Outside any paint: a line along the bottom frame row and one down through the client area.
  HDC dc = GetWindowDC(bar_->Handle());
  ASSERT_NE(dc, nullptr);
  dc->Pen()->SetColor(clBlue);
  // Row 39 belongs to the bottom frame. Column 50 is client column 39, so the second line crosses
  // the frame and the client area in one stroke.
  dc->MoveTo(0, 39);
  dc->LineTo(120, 39);
  dc->MoveTo(50, 0);
  dc->LineTo(50, 40);
  EXPECT_EQ(ReleaseDC(bar_->Handle(), dc), 1);
  // A canvas can be given back once; the second call finds nothing to release and answers 0.
  EXPECT_EQ(ReleaseDC(bar_->Handle(), dc), 0);
  const QImage shot = bar_->Widget()->grab().toImage();
  EXPECT_EQ(RGBToColor(shot.pixelColor(70, 39).rgb()), clBlue);
  EXPECT_EQ(RGBToColor(shot.pixelColor(50, 20).rgb()), clBlue);
  EXPECT_EQ(RGBToColor(shot.pixelColor(60, 20).rgb()), clWhite);
}

// A floating frame's drawing (edge, caption, close button) on the window's canvas comes out as on
// a bitmap of the window's size, and an inversion done twice leaves it as it was.
TEST_F(NonClientTest, FrameDrawingOnTheWindowCanvasIsTheCanvasDrawingOfABitmap) {
  auto draw = [](HDC dc) {
    TRect r = Rect(0, 0, 120, 40);
    DrawEdge(dc, r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    DrawCaption(dc, Rect(2, 2, 100, 16), "Tools", DC_SMALLCAP | DC_TEXT | DC_ACTIVE);
    TRect button = Rect(103, 3, 116, 15);
    DrawFrameControl(dc, &button, DFC_CAPTION, DFCS_CAPTIONCLOSE);
  };
  TBitmap expected;
  expected.SetSize(120, 40);
  // The bitmap starts out as the bar looks on screen: red all over, then white in the client area
  // from (11, 2) to (118, 38).
  expected.Canvas()->Brush()->SetColor(clRed);
  expected.Canvas()->FillRect(Rect(0, 0, 120, 40));
  expected.Canvas()->Brush()->SetColor(clWhite);
  expected.Canvas()->FillRect(Rect(11, 2, 118, 38));
  draw(expected.Canvas());
  expected.Canvas()->PatBlt(0, 0, 120, 40, DSTINVERT);
  expected.Canvas()->PatBlt(0, 0, 120, 40, DSTINVERT);
  expected.Canvas()->ReleasePainter();

  TestKit::ProcessMessages();
  HDC dc = GetWindowDC(bar_->Handle());
  ASSERT_NE(dc, nullptr);
  draw(dc);
  dc->PatBlt(0, 0, 120, 40, DSTINVERT);
  dc->PatBlt(0, 0, 120, 40, DSTINVERT);
  ReleaseDC(bar_->Handle(), dc);
  // Both pictures are compared without their top byte, so a difference in alpha alone does not
  // count.
  const QImage shot = bar_->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QImage* want = expected.Canvas()->Image();
  ASSERT_NE(want, nullptr);
  int differing = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 120; ++x)
      if ((shot.pixel(x, y) & 0xFFFFFF) != (want->pixel(x, y) & 0xFFFFFF)) ++differing;
  EXPECT_EQ(differing, 0);
}

TEST_F(NonClientTest, AFramelessWindowIsAllClient) {
  auto* plain = new TCustomControl(form_.get());
  plain->SetParent(form_.get());
  plain->SetBounds(200, 30, 50, 40);
  TestKit::ProcessMessages();
  EXPECT_EQ(plain->FrameInsets(), TRect{});
  // This class takes nothing off in WM_NCCALCSIZE, so the inherited hit test has no frame to
  // report.
  EXPECT_EQ(plain->Perform(WM_NCHITTEST, 0, MakeLParam(0, 0)), HTCLIENT);
  EXPECT_EQ(plain->ClientRect(), Rect(0, 0, 50, 40));
}

}  // namespace
