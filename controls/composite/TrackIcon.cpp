/*
 * Shows a small picture that follows the mouse sideways, and supplies the two arrow pictures for
 * it. Setting the name loads the picture and sizes the control; a left press then enters
 * StartDrag, which runs its own message loop and returns only when the drag is over. Each move
 * passes through Limited, and the end event fires once the button is released.
 * RegisterRulerMarkerPictures has to run before the arrow names are set, or no picture is found.
 */
#include "controls/composite/TrackIcon.h"

#include <vector>

#include "controls/foundation/GlyphRows.h"
#include "platform/gui/Application.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Form.h"
#include "platform/gui/Screen.h"

TwwTrackIcon::TwwTrackIcon(TComponent* AOwner) : TGraphicControl(AOwner), bitmap_(std::make_unique<TBitmap>()) {
  // The see-through corners show the ruler under the icon.
  SetControlStyle(ControlStyle() - csOpaque);
}

TwwTrackIcon::~TwwTrackIcon() = default;

void TwwTrackIcon::Publish(TPublisher<TwwTrackIcon>& p) {
  p.Property("BitmapName", &TwwTrackIcon::BitmapName, &TwwTrackIcon::SetBitmapName);
  p.Property("MinValue", &TwwTrackIcon::MinValue, &TwwTrackIcon::SetMinValue).Default(0);
  p.Property("MaxValue", &TwwTrackIcon::MaxValue, &TwwTrackIcon::SetMaxValue).Default(0);
  p.Property("OnEndDrag", &TwwTrackIcon::OnIconEndDrag);
}

void TwwTrackIcon::SetBitmapName(const String& Value) {
  if (Value == bitmapName_) return;
  bitmapName_ = Value;
  if (!Value.empty()) {
    try {
      bitmap_->LoadFromResourceName(Value);
    } catch (const EResNotFound&) {
      bitmap_ = std::make_unique<TBitmap>();
    }
    SetBounds(Left(), Top(), bitmap_->Width(), bitmap_->Height());
  }
  Invalidate();
}

// The bottom-left pixel's colour is see-through: the parent shows there.
void TwwTrackIcon::Paint() {
  TCanvas* canvas = Canvas();
  canvas->Lock();
  canvas->Brush()->SetStyle(bsClear);
  if (!bitmap_->Empty()) {
    // The transparency is set on a copy, so the bitmap handed out by Bitmap() keeps its own
    // settings.
    TBitmap shown;
    shown.Assign(bitmap_.get());
    shown.SetTransparentColor(bitmap_->Canvas()->Pixel(0, Height() - 1));
    shown.SetTransparent(true);
    canvas->Draw(0, 0, &shown);
  }
  canvas->Unlock();
}

void TwwTrackIcon::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Shift.Contains(ssLeft)) StartDrag(X, Y);
}

// With limits 2 and 0, a Left of -5 becomes 2 while 500 passes unchanged.
Integer TwwTrackIcon::Limited(Integer NewLeft) const {
  if (minValue_ != 0 && NewLeft < minValue_) return minValue_;
  if (maxValue_ != 0 && NewLeft > maxValue_) return maxValue_;
  return NewLeft;
}

void TwwTrackIcon::StartDrag(Integer X0, Integer Y0) {
  TCustomForm* form = GetParentForm(this);
  if (!form) return;
  const HWND window = form->Handle();
  SetCapture(window);
  bool dragging = false;
  try {
    TMsg msg;
    while (GetCapture() == window) {
      if (!GetMessage(msg, nullptr, 0, 0)) {
        // GetMessage has taken the quit message, so it is posted again for the outer message loop
        // to end on.
        PostQuitMessage(static_cast<Integer>(msg.wParam));
        break;
      }
      if (msg.message == WM_MOUSEMOVE) {
        // Where the pointer is now, not where it was before the wait: the move that woke
        // the loop may be the drag's last.
        TPoint screen;
        GetCursorPos(screen);
        const TPoint at = ScreenToClient(screen);
        if (!dragging && (at.X != X0 || at.Y != Y0)) dragging = true;
        // The pointer is read relative to the icon, which moves along: gripped at 4 with Left 50,
        // a pointer now at 14 gives 60, and the next reading is 4 again, so nothing drifts.
        if (dragging) SetLeft(Limited(Left() + at.X - X0));
      } else if (msg.message == WM_LBUTTONUP) {
        // A click without movement raises no event. The handler runs while the capture is still
        // held and may change it, hence the fresh check before releasing.
        if (dragging) OnIconEndDrag.CallIfAssigned(this);
        if (GetCapture() == window) ReleaseCapture();
        TranslateMessage(msg);
        DispatchMessage(msg);
      } else {
        TranslateMessage(msg);
        DispatchMessage(msg);
      }
    }
  } catch (...) {
    if (GetCapture() == window) ReleaseCapture();
    throw;
  }
  if (GetCapture() == window) ReleaseCapture();
}

namespace {

// '#' black, 'o' grey, '.' the see-through olive: the bottom-left pixel must be see-through.
std::vector<Byte> RulerMarkerBytes(std::initializer_list<const char*> rows) {
  return GlyphRowBytes(rows, {{'#', clBlack}, {'o', clSilver}}, clOlive);
}

}  // namespace

void RegisterRulerMarkerPictures() {
  static const std::vector<Byte> up = RulerMarkerBytes({
      "....#....",
      "...#o#...",
      "..#ooo#..",
      ".#ooooo#.",
      "#ooooooo#",
      "#########",
      ".........",
  });
  static const std::vector<Byte> down = RulerMarkerBytes({
      "#########",
      "#ooooooo#",
      ".#ooooo#.",
      "..#ooo#..",
      "...#o#...",
      "....#....",
      ".........",
  });
  // The initialiser of a static local runs once, so later calls register nothing.
  static const bool registered = [] {
    RegisterGraphicResource("WWRULERUP", up.data(), up.size());
    RegisterGraphicResource("WWRULERDOWN", down.data(), down.size());
    return true;
  }();
  (void)registered;
}
