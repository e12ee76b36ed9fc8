// The drop-down button family of ComboButtonFamily.h: sizes, layout, the shared glyph and the
// background the panel has its owner's parent repaint.
#include "controls/composite/ComboButtonFamily.h"

#include <algorithm>
#include <memory>

#include <QtWidgets/QWidget>

#include "controls/foundation/ClassNames.h"
#include "controls/foundation/WindowQueries.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/EdgeDrawing.h"
#include "platform/gui/Screen.h"

namespace {

// "WWDROPDOWN": a Windows bitmap file, 10 x 8 pixels, 1 bit per pixel (palette: black, white),
// rows bottom-up and padded to 4 bytes. Rows 2 to 5 (from the top) hold the triangle: black
// columns 2-8, 3-7, 4-6 and 5.
constexpr Byte kDropDownGlyphFile[] = {
    'B', 'M', 94, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0,                        // file header
    40, 0, 0, 0, 10, 0, 0, 0, 8, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0,          // info header
    32, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0,           //
    0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0,                                       // palette
    0xFF, 0xC0, 0, 0,                                                      // row 7
    0xFF, 0xC0, 0, 0,                                                      // row 6
    0xFB, 0xC0, 0, 0,                                                      // row 5
    0xF1, 0xC0, 0, 0,                                                      // row 4
    0xE0, 0xC0, 0, 0,                                                      // row 3
    0xC0, 0x40, 0, 0,                                                      // row 2
    0xFF, 0xC0, 0, 0,                                                      // row 1
    0xFF, 0xC0, 0, 0,                                                      // row 0
};
// Fourteen bytes of file header, 40 of info header, 8 of palette and eight rows of 4 bytes make
// 94, the length the header itself declares; a dropped or added byte stops the build here.
static_assert(sizeof(kDropDownGlyphFile) == 94);

}  // namespace

void RegisterComboButtonPictures() {
  // The array is static, so the pointer stays valid for the whole run. This has to come before the
  // first ComboDropDownGlyph call, which looks the picture up by the same name.
  RegisterGraphicResource("WWDROPDOWN", kDropDownGlyphFile, sizeof kDropDownGlyphFile);
}

// The local static is filled once, on the first call; if loading throws, it stays unset and the
// next call tries again. Callers borrow the bitmap and must neither delete nor change it, since
// every arrow button shares it.
TBitmap* ComboDropDownGlyph() {
  static const std::unique_ptr<TBitmap> glyph = [] {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->LoadFromResourceName("WWDROPDOWN");
    return bitmap;
  }();
  return glyph.get();
}

TBitmap* ComboGlyphForStyle(TwwComboButtonStyle Style, TBitmap* CustomGlyph, bool ShowsBackground) {
  // A custom style whose bitmap is null or empty falls through both tests and gives null, just
  // like an ellipsis or an opaque arrow.
  if (Style == cbsCustom && CustomGlyph && !CustomGlyph->Empty()) return CustomGlyph;
  if (Style == cbsDownArrow && ShowsBackground) return ComboDropDownGlyph();
  return nullptr;
}

void SetDropDownWindowParams(TCreateParams& Params) {
  Params.Style = (Params.Style & ~WS_CHILD) | WS_POPUP | WS_BORDER;
  // Unlike Style above, which keeps its other bits, the extended and class styles are replaced
  // outright. A caller that wants more of these bits must add them after this call.
  Params.ExStyle = WS_EX_TOOLWINDOW;
  Params.WindowClassStyle = CS_SAVEBITS;
  Params.WndParent = nullptr;
}

void MakeDropDownWindowWidget(QWidget* Widget) {
  // setWindowFlags replaces all earlier flags and hides a widget that is already showing, so this
  // belongs before the first show.
  Widget->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                         Qt::WindowDoesNotAcceptFocus);
  Widget->setAttribute(Qt::WA_ShowWithoutActivating);
  Widget->setFocusPolicy(Qt::NoFocus);
}

// With a 13 pixel scroll bar the button gets 15 and the panel 17; with a 17 pixel one they get 17
// and 21.
Integer ComboButtonSystemWidth() { return std::max<Integer>(GetSystemMetrics(SM_CXVSCROLL), 15); }
Integer ComboPanelInitialWidth() { return std::max<Integer>(GetSystemMetrics(SM_CXVSCROLL) + 4, 17); }

// Take an owner 121 wide with client height 21 and a 17 pixel button. A single 3-D border puts the
// panel at x 100, height 21, or from y 2 with height 19 when the frame is active. Another border
// with an active frame gives x 102, y 2, height 17. The button's width is an input here, so it
// must be set before the call.
void LayoutComboButton(TWinControl* Owner, TControl* Panel, TControl* Button, TFormBorderStyle Border,
                       bool FrameActive) {
  const Integer d = FrameActive ? 2 : 0;
  const Integer w = Button->Width();
  const Integer clientHeight = Owner->ClientHeight();
  // Every control here has the new look, so only the border and Ctl3D decide.
  if (Border == bsSingle && Owner->Ctl3D()) Panel->SetBounds(Owner->Width() - w - 4, d, w, clientHeight - d);
  else Panel->SetBounds(Owner->Width() - w - d, d, w, clientHeight - 2 * d);
  // The button's height is read from the panel, so the panel must already have its new bounds.
  if (Border == bsNone) Button->SetBounds(Button->Left(), -1, w, Panel->Height() + 1);
  else Button->SetBounds(Button->Left(), 0, w, Panel->Height());
}

// --- the owner's part ------------------------------------------------------------------------

void TComboButtonHost::CreateComboButton(TWinControl* Owner, TSpeedButton* NewButton) {
  // The panel's constructor casts Owner to TComboButtonHost and throws if that fails, before
  // anything is stored. This class keeps both controls as plain pointers and never deletes them.
  btnControl_ = new TBtnWinControl(Owner);
  btnControl_->SetControlStyle(btnControl_->ControlStyle() + TControlStyle{csReplicatable});
  btnControl_->SetBounds(btnControl_->Left(), btnControl_->Top(), ComboPanelInitialWidth(), 17);
  btnControl_->SetVisible(true);
  btnControl_->SetParent(Owner);
  button_ = NewButton;
  button_->SetControlStyle(button_->ControlStyle() + TControlStyle{csReplicatable});
  button_->SetBounds(0, 0, btnControl_->Width(), btnControl_->Height());
  // The button starts as large as the panel and is then narrowed: with a 17 pixel scroll bar the
  // panel is 21 wide and the button 17, until LayoutComboButton fits the panel to the button.
  button_->SetWidth(ComboButtonSystemWidth());
  button_->SetVisible(true);
  // ComboButtonHostOf finds the owner through this parent link; under another parent the button
  // would paint and react as a plain speed button.
  button_->SetParent(btnControl_);
}

bool TComboButtonHost::ButtonShowsBackground() const {
  const TwwButtonEffects* effects = HostButtonEffects();
  return effects && (effects->Flat() || effects->Transparent());
}

void TComboButtonHost::InvalidatePanelOnParent(bool Erase, Integer Offset) {
  TWinControl* owner = ButtonHostControl();
  TWinControl* parent = owner->Parent();
  if (!parent || !parent->HandleAllocated() || !btnControl_) return;
  // The panel's position is relative to the owner, so the owner's own position is added: an owner
  // at (50, 30) with its panel at (100, 2) gives a rectangle starting at (150, 32).
  TRect r = Bounds(owner->Left() + btnControl_->Left(), owner->Top() + btnControl_->Top(), btnControl_->Width(),
                   btnControl_->Height());
  OffsetRect(r, Offset, Offset);
  InvalidateRect(parent->Handle(), &r, Erase);
}

void TComboButtonHost::RepaintComboButton() {
  if (ButtonShowsBackground()) {
    InvalidatePanelOnParent(false);
    // Update makes the parent paint at once. Without it the parent's pending paint would come
    // after the button's and could cover it.
    if (TWinControl* parent = ButtonHostControl()->Parent()) parent->Update();
  }
  if (button_) button_->Repaint();
}

void TComboButtonHost::EraseButtonBackground(TMessage& Message, bool& Handled) {
  Handled = true;
  // An erase that arrives while the parent repaints counts as handled but leaves Result alone;
  // this also stops the erase from starting another parent repaint.
  if (repaintingParent_) return;
  TWinControl* owner = ButtonHostControl();
  if (!ButtonHostTransparent() && !IsPaintCopyInInspector(owner)) {
    Handled = false;
    return;
  }
  if (ButtonShowsBackground() && button_ && button_->ControlState().Contains(csLButtonDown)) {
    InvalidatePanelOnParent(false);
    // While the flag is set PaintComboButton returns at once, so the parent's Update paints the
    // background without the button. The local struct clears the flag even when Update throws;
    // otherwise the button would never paint again.
    repaintingParent_ = true;
    struct Clear {
      bool& flag;
      ~Clear() { flag = false; }
    } clear{repaintingParent_};
    if (TWinControl* parent = owner->Parent()) parent->Update();
  }
  // A result of 1 tells the window system that the background is done.
  Message.Result = 1;
}

void TComboButtonHost::SetButtonGlyphHandle(TBitmap* Glyph) {
  if (button_) button_->Glyph()->Assign(Glyph);
}

// --- the buttons -----------------------------------------------------------------------------

TComboButtonHost* ComboButtonHostOf(const TControl* Button) {
  // The cast also yields null for a button without a parent, so callers get one test for every way
  // of not being in a panel.
  auto* panel = Button ? dynamic_cast<TBtnWinControl*>(Button->Parent()) : nullptr;
  return panel ? panel->Host() : nullptr;
}

void PaintComboButton(TComboButtonHost* Host, TSpeedButton* Button, const TComboButtonPaintRules& Rules,
                      const std::function<void()>& InheritedPaint) {
  TWinControl* owner = Host->ButtonHostControl();
  if (Host->RepaintingParent()) return;
  if (Button->ControlState().Contains(csPaintCopy) && !owner->ComponentState().Contains(csDesigning) &&
      IsInGrid(owner))
    return;
  const TRect r = Rect(0, 0, Button->ClientWidth(), Button->ClientHeight());
  bool defaultPaint = true;
  const bool mouseIn = Button->MouseInControl();
  // Stored before DrawButton runs, so the owner's drawing can already read MouseInButton for this
  // paint.
  Host->SetMouseInButton(mouseIn);
  const bool focused = Host->ButtonHostFocused();
  const bool inGrid = owner->Parent() && InheritsFromClassName(owner->Parent(), "TwwDBGrid");
  const TwwButtonEffects* effects = Host->HostButtonEffects();
  const bool transparent = effects && effects->Transparent();
  // For a transparent ellipsis button the default rules skip the owner's face, while the date
  // picker's rules still draw it.
  const bool skipFace = Rules.SkipFaceOnlyForTransparentArrow
                            ? transparent && Host->ButtonHostStyle() == cbsDownArrow
                            : transparent;
  if ((Button->Glyph()->Empty() || mouseIn || focused || inGrid) && !skipFace)
    Host->DrawButton(Button->Canvas(), r, Button->State(), owner->ControlState(), defaultPaint);
  if (defaultPaint) InheritedPaint();
  if (!defaultPaint && !Rules.EdgeAlways) return;
  // An owner without effects counts as not flat and so gets its edge.
  if (mouseIn || !(effects && effects->Flat()) || focused || inGrid) {
    TRect edge = r;
    const bool sunken = Rules.EdgeAlways && Button->State() == bsDown;
    DrawEdge(Button->Canvas()->Handle(), edge, sunken ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  }
}

void TwwComboButton::Paint() {
  // The lambda names TSpeedButton::Paint explicitly; a virtual call would come back here and
  // recurse.
  if (TComboButtonHost* host = ComboButtonHostOf(this)) PaintComboButton(host, this, {}, [this] { TSpeedButton::Paint(); });
  else TSpeedButton::Paint();
}

void TwwDateComboButton::Paint() {
  if (TComboButtonHost* host = ComboButtonHostOf(this))
    PaintComboButton(host, this, {true, true}, [this] { TSpeedButton::Paint(); });
  else TSpeedButton::Paint();
}

namespace {
// The owner has the focus, or (on an MDI child form, which takes a focus request while not
// active as its active control) is its form's active control.
bool ComboOwnerHasFocus(TWinControl* Owner) {
  if (Owner->Focused()) return true;
  const TCustomForm* form = GetParentForm(Owner);
  return form && form->FormStyle() == fsMDIChild && form->ActiveControl() == Owner;
}
}  // namespace

void TwwComboButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TComboButtonHost* host = ComboButtonHostOf(this);
  if (!host) return TSpeedButton::MouseDown(Button, Shift, X, Y);
  TWinControl* owner = host->ButtonHostControl();
  // Taken before the focus moves, because focusing the owner may itself open the list. Comparing
  // it with the state after the press tells that opening from a list that was already open.
  const bool wasDropped = host->ButtonHostDroppedDown();
  if (!wasDropped && !owner->Focused()) {
    if (owner->CanFocus()) owner->SetFocus();
    // Without the focus the press ends here, before the inherited handler, so the button does not
    // go down either.
    if (!ComboOwnerHasFocus(owner)) return;
  }
  TSpeedButton::MouseDown(Button, Shift, X, Y);
  Repaint();
  host->RepaintComboButton();
  const bool dropped = host->ButtonHostDroppedDown();
  if (!wasDropped && dropped) return;  // focusing the owner opened it
  if (dropped) {
    host->ButtonHostBeforePressCloses();
    host->ButtonHostCloseUp(true);
  } else {
    host->ButtonHostDropDown();
  }
}

void TwwComboButton::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TSpeedButton::MouseMove(Shift, X, Y);
  TComboButtonHost* host = ComboButtonHostOf(this);
  if (host && Shift.Contains(ssLeft) && MouseCapture()) host->ButtonHostMouseDragged(Shift, X, Y);
}

void TwwComboButton::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TSpeedButton::MouseUp(Button, Shift, X, Y);
  if (TComboButtonHost* host = ComboButtonHostOf(this)) host->RepaintComboButton();
}

// --- TBtnWinControl --------------------------------------------------------------------------

namespace {
TComboButtonHost* ComboButtonOwnerOf(TComponent* Owner) {
  // The cast looks across to the host interface, so in an owner's constructor it works only once
  // the TComboButtonHost base has been built. A null owner fails in the same way.
  auto* host = dynamic_cast<TComboButtonHost*>(Owner);
  if (!host) throw EInvalidCast("Invalid class typecast");
  return host;
}
}  // namespace

TBtnWinControl::TBtnWinControl(TComponent* AOwner) : TWinControl(AOwner), host_(ComboButtonOwnerOf(AOwner)) {}

void TBtnWinControl::WMEraseBkgnd(TMessage& Message) {
  bool handled = false;
  host_->EraseButtonBackground(Message, handled);
  if (!handled) KOVAR_INHERITED_MESSAGE(Message);
}

void TBtnWinControl::CMMouseLeave(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  const TwwButtonEffects* effects = host_->HostButtonEffects();
  if (!effects || !effects->Flat() || host_->ButtonHostFocused()) return;
  if (host_->ButtonHostTransparent()) {
    // Erase is true so that the parent clears the old hover edge behind a see-through panel; a
    // single border shifts the rectangle by 2 pixels both ways.
    host_->InvalidatePanelOnParent(true, host_->ButtonHostSingleBorder() ? 2 : 0);
    Invalidate();
  }
  Repaint();
}
