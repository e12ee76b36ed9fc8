#include "platform/gui/Buttons.h"

#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtWidgets/QPushButton>

#include "platform/gui/EdgeDrawing.h"
#include "platform/gui/Form.h"
#include "platform/gui/TextDrawing.h"

namespace {

// The piece of a glyph strip for a state (up, disabled, down, exclusive), with the
// bottom-left pixel's colour made transparent, as the class library does.
QImage GlyphPiece(TBitmap* glyph, Integer numGlyphs, Integer index) {
  if (!glyph || glyph->Empty()) return {};
  const QImage& all = glyph->Image();
  const Integer w = all.width() / std::max<Integer>(numGlyphs, 1);
  if (index >= numGlyphs) index = 0;
  QImage piece = all.copy(index * w, 0, w, all.height()).convertToFormat(QImage::Format_ARGB32);
  const QRgb key = all.pixel(0, all.height() - 1) & 0xFFFFFF;
  for (int y = 0; y < piece.height(); ++y)
    for (int x = 0; x < piece.width(); ++x)
      if ((piece.pixel(x, y) & 0xFFFFFF) == key) piece.setPixel(x, y, 0);
  return piece;
}

struct KindInfo {
  const char* caption;
  Integer modalResult;
};

KindInfo KindOf(TBitBtnKind kind) {
  switch (kind) {
    case bkOK: return {"OK", mrOk};
    case bkCancel: return {"Cancel", mrCancel};
    case bkHelp: return {"&Help", mrNone};
    case bkYes: return {"&Yes", mrYes};
    case bkNo: return {"&No", mrNo};
    case bkClose: return {"&Close", mrNone};
    case bkAbort: return {"Abort", mrAbort};
    case bkRetry: return {"&Retry", mrRetry};
    case bkIgnore: return {"&Ignore", mrIgnore};
    case bkAll: return {"&All", mrAll};
    default: return {"", mrNone};
  }
}

}  // namespace

// --- TSpeedButton --------------------------------------------------------------------------

TSpeedButton::TSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner), glyph_(std::make_unique<TBitmap>()) {
  SetBounds(0, 0, 23, 22);
  controlStyle_ = TControlStyle{csCaptureMouse, csDoubleClicks};
  SetParentFont(true);
  glyph_->OnChange = [this](TObject*) { Invalidate(); };
}

TSpeedButton::~TSpeedButton() { glyph_->OnChange = nullptr; }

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

void TSpeedButton::SetAllowAllUp(bool value) {
  allowAllUp_ = value;
  UpdateExclusive();
}

void TSpeedButton::SetDown(bool value) {
  if (groupIndex_ == 0) value = false;
  if (value == down_) return;
  if (down_ && !allowAllUp_ && !IsLoading()) return;  // a group keeps one button down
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

void TSpeedButton::SetGlyph(TBitmap* value) { glyph_->Assign(value); }

void TSpeedButton::SetNumGlyphs(TNumGlyphs value) {
  numGlyphs_ = std::clamp<Integer>(value, 1, 4);
  Invalidate();
}

void TSpeedButton::SetLayout(TButtonLayout value) {
  layout_ = value;
  Invalidate();
}

void TSpeedButton::SetMargin(Integer value) {
  margin_ = value;
  Invalidate();
}

void TSpeedButton::SetSpacing(Integer value) {
  spacing_ = value;
  Invalidate();
}

void TSpeedButton::UpdateExclusive() {
  if (groupIndex_ == 0 || !Parent()) return;
  TMessage m{CM_BUTTONPRESSED, static_cast<WPARAM>(groupIndex_), reinterpret_cast<LPARAM>(this), 0};
  Parent()->Broadcast(m);
}

void TSpeedButton::CMButtonPressed(TMessage& Message) {
  auto* sender = reinterpret_cast<TSpeedButton*>(Message.LParam);
  if (static_cast<Integer>(Message.WParam) != groupIndex_ || sender == this) return;
  if (sender->Down() && down_) {
    down_ = false;
    state_ = bsUp;
    Invalidate();
  }
  allowAllUp_ = sender->AllowAllUp();
}

void TSpeedButton::CMMouseEnter(TMessage& Message) {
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
  state_ = !Enabled() ? bsDisabled : down_ ? bsExclusive : bsUp;
  Invalidate();
  KOVAR_INHERITED_MESSAGE(Message);
}

void TSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !Enabled()) return;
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
  if (!down_ && wanted != state_) {
    state_ = wanted;
    Invalidate();
  }
}

void TSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  if (!dragging_) return;
  dragging_ = false;
  const bool inside = ClientRect().Contains(Point(X, Y));
  if (groupIndex_ == 0) {
    state_ = bsUp;
    Invalidate();
    if (inside) Click();
    return;
  }
  if (inside) {
    if (!down_) SetDown(true);
    else if (allowAllUp_) SetDown(false);
    Click();
  }
  state_ = down_ ? bsExclusive : bsUp;
  Invalidate();
}

void TSpeedButton::Click() { TGraphicControl::Click(); }

void TSpeedButton::Paint() {
  TCanvas* c = Canvas();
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
  const QImage glyph = GlyphPiece(glyph_.get(), numGlyphs_, index < numGlyphs_ ? index : 0);
  c->Font()->Assign(Font());
  if (!Enabled()) c->Font()->SetColor(clGrayText);
  const Integer tw = Caption().empty() ? 0 : c->TextWidth(Caption());
  const Integer th = Caption().empty() ? 0 : c->TextHeight(Caption());
  const Integer gw = glyph.isNull() ? 0 : glyph.width(), gh = glyph.isNull() ? 0 : glyph.height();
  const Integer gap = gw > 0 && tw > 0 ? spacing_ : 0;
  Integer gx, gy, tx, ty;
  const bool horizontal = layout_ == blGlyphLeft || layout_ == blGlyphRight;
  if (horizontal) {
    const Integer total = gw + gap + tw;
    Integer start = margin_ >= 0 ? margin_ : (Width() - total) / 2;
    gy = (Height() - gh) / 2;
    ty = (Height() - th) / 2;
    if (layout_ == blGlyphLeft) {
      gx = start;
      tx = start + gw + gap;
    } else {
      if (margin_ >= 0) start = Width() - margin_ - total;
      tx = start;
      gx = start + tw + gap;
    }
  } else {
    const Integer total = gh + gap + th;
    Integer start = margin_ >= 0 ? margin_ : (Height() - total) / 2;
    gx = (Width() - gw) / 2;
    tx = (Width() - tw) / 2;
    if (layout_ == blGlyphTop) {
      gy = start;
      ty = start + gh + gap;
    } else {
      if (margin_ >= 0) start = Height() - margin_ - total;
      ty = start;
      gy = start + th + gap;
    }
  }
  if (!glyph.isNull()) {
    if (QPainter* p = c->Painter()) p->drawImage(gx + offset, gy + offset, glyph);
  }
  if (tw > 0) {
    c->Brush()->SetStyle(bsClear);
    c->TextOut(tx + offset, ty + offset, Caption());
  }
}

// --- TBitBtn -------------------------------------------------------------------------------

TBitBtn::TBitBtn(TComponent* AOwner) : TButton(AOwner), glyph_(std::make_unique<TBitmap>()) {
  glyph_->OnChange = [this](TObject*) { ApplyGlyph(); };
}

TBitBtn::~TBitBtn() { glyph_->OnChange = nullptr; }

bool TBitBtn::IsCustomCaption() const { return Caption() != KindOf(kind_).caption; }

void TBitBtn::Publish(TPublisher<TBitBtn>& p) {
  p.Property("Kind", &TBitBtn::Kind, &TBitBtn::SetKind).Default(bkCustom);
  p.Property("Glyph", &TBitBtn::Glyph, &TBitBtn::SetGlyph);
  p.Property("NumGlyphs", &TBitBtn::NumGlyphs, &TBitBtn::SetNumGlyphs).Default(1);
  p.Property("Layout", &TBitBtn::Layout, &TBitBtn::SetLayout).Default(blGlyphLeft);
  p.Property("Margin", &TBitBtn::Margin, &TBitBtn::SetMargin).Default(-1);
  p.Property("Spacing", &TBitBtn::Spacing, &TBitBtn::SetSpacing).Default(4);
}

void TBitBtn::SetKind(TBitBtnKind value) {
  if (value == kind_) return;
  kind_ = value;
  if (value == bkCustom) return;
  // A kind brings its caption and modal result; a stream may override them afterwards.
  const KindInfo info = KindOf(value);
  SetCaption(info.caption);
  SetModalResult(info.modalResult);
  if (value == bkOK || value == bkYes) SetDefault(true);
  if (value == bkCancel || value == bkNo) SetCancel(true);
}

void TBitBtn::SetGlyph(TBitmap* value) { glyph_->Assign(value); }

void TBitBtn::SetNumGlyphs(TNumGlyphs value) {
  numGlyphs_ = std::clamp<Integer>(value, 1, 4);
  ApplyGlyph();
}

void TBitBtn::SetLayout(TButtonLayout value) {
  layout_ = value;
  ApplyGlyph();
}

void TBitBtn::CreateWindowHandleDone() {
  TButton::CreateWindowHandleDone();
  ApplyGlyph();
}

void TBitBtn::ApplyGlyph() {
  auto* b = dynamic_cast<QPushButton*>(WidgetIfAllocated());
  if (!b) return;
  const QImage piece = GlyphPiece(glyph_.get(), numGlyphs_, 0);
  if (piece.isNull()) {
    b->setIcon(QIcon());
    return;
  }
  b->setIcon(QIcon(QPixmap::fromImage(piece)));
  b->setIconSize(piece.size());
  b->setLayoutDirection(layout_ == blGlyphRight ? Qt::RightToLeft : Qt::LeftToRight);
}

void TBitBtn::Click() {
  if (kind_ == bkClose) {
    if (TCustomForm* form = GetParentForm(this)) {
      form->Close();
      TButtonControl::Click();
      return;
    }
  }
  TButton::Click();
}
