/*
 * Implements two buttons that take their images from StateGlyph and their positions from
 * LayOutFace but reach the screen by different routes. The speed button has no widget: mouse and
 * enabled events move it through its states, each change invalidates it, and Paint draws frame,
 * face, glyph and caption from the state alone. The bitmap button leaves bevel and focus frame to
 * a Qt push button, whose paint event calls back into PaintFace. Speed buttons of one group share
 * no object; they keep one button down by broadcasting a message through their parent. A bitmap
 * button's kind is a label that is checked against the actual properties whenever it is read.
 */
#include "platform/gui/Buttons.h"

#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyleOptionButton>
#include <QtWidgets/QStylePainter>

#include "platform/gui/EdgeDrawing.h"
#include "platform/gui/Form.h"
#include "platform/gui/TextCodec.h"
#include "platform/gui/TextDrawing.h"
#include "platform/gui/WidgetBridge.h"

namespace {

// What each kind brings to the button, in the order of TBitBtnKind.
struct KindInfo {
  // Also the text SetKind puts on the button; an ampersand marks the mnemonic letter.
  const char* caption;
  Integer modalResult;
};
// Indexed by the enum's numeric value, so a kind added to TBitBtnKind needs its row at the same
// position. Close carries mrNone because Click closes the form itself instead of going through a
// modal result.
constexpr KindInfo kKinds[] = {
    {"", mrNone},           {"OK", mrOk},          {"Cancel", mrCancel},  {"&Help", mrNone},
    {"&Yes", mrYes},        {"&No", mrNo},         {"&Close", mrNone},    {"Abort", mrAbort},
    {"&Retry", mrRetry},    {"&Ignore", mrIgnore}, {"&All", mrAll},
};
// There is no range check: the kind must be one of the enumerators.
const KindInfo& KindOf(TBitBtnKind kind) { return kKinds[static_cast<int>(kind)]; }
bool IsDefaultKind(TBitBtnKind kind) { return kind == bkOK || kind == bkYes; }
bool IsCancelKind(TBitBtnKind kind) { return kind == bkCancel || kind == bkNo; }

}  // namespace

// --- TSpeedButton --------------------------------------------------------------------------

TSpeedButton::TSpeedButton(TComponent* AOwner) : TGlyphButton(AOwner) {
  SetBounds(0, 0, 23, 22);
  // The mouse handlers test for points outside the face during a press, so they rely on the mouse
  // being captured.
  controlStyle_ = TControlStyle{csCaptureMouse, csDoubleClicks};
  SetParentFont(true);
}

// The defaults repeat the initial values of the fields, and a change to one needs the same change
// to the other. GroupIndex stands before Down for a reason: SetDown turns true into false while
// the group index is still 0.
void TSpeedButton::Publish(TPublisher<TSpeedButton>& p) {
  p.Property("Caption", &TSpeedButton::Caption, &TSpeedButton::SetCaption);
  p.Property("GroupIndex", &TSpeedButton::GroupIndex, &TSpeedButton::SetGroupIndex).Default(0);
  p.Property("AllowAllUp", &TSpeedButton::AllowAllUp, &TSpeedButton::SetAllowAllUp).Default(false);
  p.Property("Down", &TSpeedButton::Down, &TSpeedButton::SetDown).Default(false);
  p.Property("Flat", &TSpeedButton::Flat, &TSpeedButton::SetFlat).Default(false);
  p.Property("Glyph", &TSpeedButton::Glyph, &TSpeedButton::SetGlyph);
  p.Property("NumGlyphs", &TSpeedButton::NumGlyphs, &TSpeedButton::SetNumGlyphs).Default(1);
  p.Property("Layout", &TSpeedButton::Layout, &TSpeedButton::SetLayout).Default(blGlyphLeft);
  p.Property("Margin", &TSpeedButton::Margin, &TSpeedButton::SetMargin).Default(-1);
  p.Property("Spacing", &TSpeedButton::Spacing, &TSpeedButton::SetSpacing).Default(4);
}

void TSpeedButton::SetGroupIndex(Integer value) {
  groupIndex_ = value;
  UpdateExclusive();
}

// The broadcast carries the new flag to the rest of the group, since CMButtonPressed copies it
// from the sender.
void TSpeedButton::SetAllowAllUp(bool value) {
  allowAllUp_ = value;
  UpdateExclusive();
}

void TSpeedButton::SetDown(bool value) {
  if (groupIndex_ == 0) value = false;
  if (value == down_) return;
  // While loading, the stored value is taken as it is, even if it releases the group's last
  // pressed button.
  if (down_ && !allowAllUp_ && !IsLoading()) return;  // a group keeps one button down
  // Set before the broadcast, because the other buttons read Down() of the sender to decide
  // whether to come up.
  down_ = value;
  if (value) {
    state_ = bsExclusive;
    UpdateExclusive();
  } else {
    state_ = bsUp;
  }
  Invalidate();
}

void TSpeedButton::SetFlat(bool value) {
  flat_ = value;
  Invalidate();
}

// Tells the siblings about this button: the group goes in WParam, the button itself in LParam.
// Receivers use that pointer while handling the message, so the message must not be kept for
// later. Without a group or a parent there is nobody to tell.
void TSpeedButton::UpdateExclusive() {
  if (groupIndex_ == 0 || !Parent()) return;
  TMessage m{CM_BUTTONPRESSED, static_cast<WPARAM>(groupIndex_), reinterpret_cast<LPARAM>(this), 0};
  Parent()->Broadcast(m);
}

// Runs in each button the parent's broadcast reaches, including the sender, which skips itself.
// With A down in group 1, pressing B broadcasts group 1, and A finds the sender down and comes up.
// A raised sender, as after SetAllowAllUp, passes on just its flag.
void TSpeedButton::CMButtonPressed(TMessage& Message) {
  auto* sender = reinterpret_cast<TSpeedButton*>(Message.LParam);
  if (static_cast<Integer>(Message.WParam) != groupIndex_ || sender == this) return;
  if (sender->Down() && down_) {
    // Written directly, since SetDown would refuse to release a button whose group does not allow
    // all up. It also sends no further broadcast, so the buttons don't answer each other in a
    // loop.
    down_ = false;
    state_ = bsUp;
    Invalidate();
  }
  allowAllUp_ = sender->AllowAllUp();
}

void TSpeedButton::CMMouseEnter(TMessage& Message) {
  // Tracked for raised faces too, so that the hover state is right if the button is made flat
  // while the mouse is over it.
  mouseIn_ = true;
  if (flat_) Invalidate();
  KOVAR_INHERITED_MESSAGE(Message);
}

void TSpeedButton::CMMouseLeave(TMessage& Message) {
  mouseIn_ = false;
  if (flat_) Invalidate();
  KOVAR_INHERITED_MESSAGE(Message);
}

void TSpeedButton::CMEnabledChanged(TMessage& Message) {
  // down_ outlives the disabled state, so a pressed group button comes back as pressed when it is
  // enabled again.
  state_ = !Enabled() ? bsDisabled : down_ ? bsExclusive : bsUp;
  Invalidate();
  KOVAR_INHERITED_MESSAGE(Message);
}

void TSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !Enabled()) return;
  // A button already down keeps its bsExclusive look, but the press is still tracked so that
  // MouseUp can release it.
  if (!down_) {
    state_ = bsDown;
    Invalidate();
  }
  dragging_ = true;
}

void TSpeedButton::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseMove(Shift, X, Y);
  if (!dragging_) return;
  const TButtonState wanted = ClientRect().Contains(Point(X, Y)) ? bsDown : (down_ ? bsExclusive : bsUp);
  // Dragging off the face raises the button and dragging back lowers it again; one that was
  // already down doesn't change its look.
  if (!down_ && wanted != state_) {
    state_ = wanted;
    Invalidate();
  }
}

void TSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  if (!dragging_) return;
  // Cleared before Click, so code run by the click finds no press pending.
  dragging_ = false;
  const bool inside = ClientRect().Contains(Point(X, Y));
  // Outside a group the button springs back first and then clicks, and a release outside the face
  // cancels the click.
  if (groupIndex_ == 0) {
    state_ = bsUp;
    Invalidate();
    if (inside) Click();
    return;
  }
  if (inside) {
    // Down changes before Click, so a click handler reads the new value. Clicking the pressed
    // button of a group that doesn't allow all up leaves it down and still clicks.
    if (!down_) SetDown(true);
    else if (allowAllUp_) SetDown(false);
    Click();
  }
  // Replaces a bsDown left from the press, for instance when the release came outside the face.
  state_ = down_ ? bsExclusive : bsUp;
  Invalidate();
}

void TSpeedButton::Click() { TGraphicControl::Click(); }

void TSpeedButton::Paint() {
  TCanvas* c = Canvas();
  // The frame calls below shrink this rectangle to the inside of the border, which keeps the later
  // highlight fill off the edges.
  TRect r = ClientRect();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(clBtnFace);
  c->FillRect(r);
  const bool pushed = state_ == bsDown || state_ == bsExclusive;
  if (!flat_) {
    DrawFrameControl(c, &r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_ADJUSTRECT | (pushed ? DFCS_PUSHED : 0));
  } else if (pushed || (mouseIn_ && Enabled())) {
    DrawEdge(c, &r, pushed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
  }
  if (state_ == bsExclusive) {
    // A button held down shows a dotted face.
    c->Brush()->SetColor(clBtnHighlight);
    c->FillRect(r);
  }
  const Integer offset = pushed ? 1 : 0;
  const Integer index = state_ == bsDisabled ? 1 : state_ == bsDown ? 2 : state_ == bsExclusive ? 3 : 0;
  const QImage glyph = StateGlyph(index);
  c->Font()->Assign(Font());
  if (!Enabled()) c->Font()->SetColor(clGrayText);
  // An empty caption counts as size 0, which makes LayOutFace drop the spacing and centre the
  // glyph alone.
  const Integer tw = Caption().empty() ? 0 : c->TextWidth(Caption());
  const Integer th = Caption().empty() ? 0 : c->TextHeight(Caption());
  const Integer gw = glyph.isNull() ? 0 : glyph.width(), gh = glyph.isNull() ? 0 : glyph.height();
  // Laid out in the whole control, not in the shrunken rectangle. A 16 by 16 glyph without caption
  // on the default 23 by 22 face lands at (4, 3), and at (5, 4) while pushed.
  const detail::TFaceLayout face = LayOutFace(TSize{Width(), Height()}, TSize{gw, gh}, TSize{tw, th});
  const Integer gx = face.Glyph.X, gy = face.Glyph.Y, tx = face.Text.X, ty = face.Text.Y;
  if (!glyph.isNull()) {
    if (QPainter* p = c->Painter()) p->drawImage(gx + offset, gy + offset, glyph);
  }
  if (tw > 0) {
    // A clear brush switches the canvas to transparent text, so TextOut paints no box behind the
    // caption.
    c->Brush()->SetStyle(bsClear);
    c->TextOut(tx + offset, ty + offset, Caption());
  }
}

// --- TBitBtn -------------------------------------------------------------------------------

namespace {
// The push button's own frame, with the face (glyph and caption) painted by the control.
class BitBtnWidget : public detail::TBridgedWidget<QPushButton> {
 public:
  using TBridgedWidget::TBridgedWidget;

 protected:
  // Draws the bevel element alone, not the whole push button, so the style adds no label of its
  // own beside the face. The focus frame comes last and lies over the face.
  void paintEvent(QPaintEvent*) override {
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    p.drawControl(QStyle::CE_PushButtonBevel, option);
    if (auto* button = dynamic_cast<TBitBtn*>(Control()))
      button->PaintFace(&p, style()->subElementRect(QStyle::SE_PushButtonContents, &option, this), isDown());
    if (hasFocus()) {
      QStyleOptionFocusRect focus;
      focus.initFrom(this);
      focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this);
      p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
  }
};
}  // namespace

TBitBtn::TBitBtn(TComponent* AOwner) : TGlyphButton(AOwner) {}

void TBitBtn::GlyphChanged() {
  // Drawing a kind's own glyph also fires the change event; settingKind_ keeps that from counting
  // as a user's glyph, which would turn the kind into bkCustom.
  if (!settingKind_) modifiedGlyph_ = true;
  FaceChanged();
}

bool TBitBtn::IsCustomCaption() const { return Caption() != KindOf(Kind()).caption; }

void TBitBtn::Publish(TPublisher<TBitBtn>& p) {
  // The glyph is written for custom buttons alone; for a standard kind SetKind draws it anew on
  // reading.
  p.Property("Glyph", &TBitBtn::Glyph, &TBitBtn::SetGlyph).Stored(&TBitBtn::IsCustomGlyph);
  p.Property("Kind", &TBitBtn::Kind, &TBitBtn::SetKind).Default(bkCustom);
  p.Property("Layout", &TBitBtn::Layout, &TBitBtn::SetLayout).Default(blGlyphLeft);
  p.Property("Margin", &TBitBtn::Margin, &TBitBtn::SetMargin).Default(-1);
  p.Property("NumGlyphs", &TBitBtn::NumGlyphs, &TBitBtn::SetNumGlyphs).Default(1);
  p.Property("Spacing", &TBitBtn::Spacing, &TBitBtn::SetSpacing).Default(4);
}

// Checks the kind on reading instead of hooking each setter: an OK button whose ModalResult is
// changed reads as bkCustom from then on. The result is stored in the mutable field, so putting
// the old value back does not restore the kind.
TBitBtnKind TBitBtn::Kind() const {
  if (kind_ != bkCustom &&
      (IsDefaultKind(kind_) != Default() || IsCancelKind(kind_) != Cancel() ||
       ModalResult() != KindOf(kind_).modalResult || modifiedGlyph_))
    kind_ = bkCustom;
  return kind_;
}

void TBitBtn::SetKind(TBitBtnKind value) {
  // Compares with the checked kind, so an OK button that has drifted to custom can be set to bkOK
  // again and gets its standard properties back.
  if (value == Kind()) return;
  if (value != bkCustom) {
    SetDefault(IsDefaultKind(value));
    SetCancel(IsCancelKind(value));
    // A stream gives the caption before the kind: a caption read is kept.
    if (!IsLoading() || Caption().empty()) SetCaption(KindOf(value).caption);
    SetModalResult(KindOf(value).modalResult);
    settingKind_ = true;
    DrawKindGlyph(value, Glyph());
    settingKind_ = false;
    // Forgets an earlier user glyph, which the strip just drawn has replaced; otherwise the next
    // Kind() would read bkCustom.
    modifiedGlyph_ = false;
    // The strip just drawn is 36 pixels wide and holds two images; with a count of 1 both would
    // show side by side.
    SetNumGlyphs(2);
  }
  kind_ = value;
  FaceChanged();
}

void TBitBtn::FaceChanged() {
  // Before the widget exists there is nothing to repaint, and creating it for this would be too
  // early.
  if (QWidget* w = WidgetIfAllocated()) w->update();
}

QWidget* TBitBtn::CreateWidget(const TCreateParams& Params, QWidget* ParentWidget) {
  auto* w = new BitBtnWidget(this, ParentWidget);
  w->setDefault((Params.Style & BS_DEFPUSHBUTTON) != 0);
  // Otherwise Qt makes a focused button in a dialog the default by itself, against the style flag
  // used above.
  w->setAutoDefault(false);
  return w;
}

void TBitBtn::PaintFace(QPainter* Painter, const QRect& Bounds, bool Pressed) {
  QWidget* w = WidgetIfAllocated();
  if (!w) return;
  // The strip's images: up, disabled, clicked (while pressed), down; missing ones are up.
  const QImage glyph = StateGlyph(!Enabled() ? 1 : Pressed ? 2 : 0);
  const QString text = detail::Cp1252ToQString(Caption());
  // Measured with the same mnemonic flag as the drawing below, so the ampersand takes up no width.
  const QSize textSize = text.isEmpty() ? QSize() : w->fontMetrics().size(Qt::TextShowMnemonic, text);
  const detail::TFaceLayout face =
      LayOutFace(TSize{Bounds.width(), Bounds.height()}, TSize{glyph.width(), glyph.height()},
                 TSize{textSize.width(), textSize.height()});
  // LayOutFace counts from the corner of the face, so its positions are shifted by Bounds and,
  // while pressed, by one more pixel.
  const QPoint origin = Bounds.topLeft() + (Pressed ? QPoint(1, 1) : QPoint(0, 0));
  if (!glyph.isNull()) Painter->drawImage(origin + QPoint(face.Glyph.X, face.Glyph.Y), glyph);
  if (!text.isEmpty())
    w->style()->drawItemText(Painter, QRect(origin + QPoint(face.Text.X, face.Text.Y), textSize),
                             Qt::AlignCenter | Qt::TextShowMnemonic, w->palette(), Enabled(), text,
                             QPalette::ButtonText);
}

void TBitBtn::Click() {
  // A Close button closes its parent form and then goes to TButtonControl::Click, passing over
  // TButton::Click. Without a form it acts like an ordinary button.
  if (Kind() == bkClose) {
    if (TCustomForm* form = GetParentForm(this)) {
      form->Close();
      TButtonControl::Click();
      return;
    }
  }
  TButton::Click();
}
