/*
 * Measures and paints two kinds of caption. A change of text, font, wrapping or accelerator
 * display sends TCustomLabel through AdjustBounds, which resizes it if AutoSize is on, and then
 * through Invalidate, which leads to Paint. Measuring and painting share TextFlags, so the size
 * that was computed fits the text that is drawn. TStaticText has no automatic sizing: it fills its
 * area, draws its border and wraps the caption inside what is left.
 */
#include "platform/gui/Label.h"

#include "platform/gui/EdgeDrawing.h"
#include "platform/gui/TextDrawing.h"
#include "platform/runtime/Strings.h"

// The first single '&' decides. A doubled "&&" is a literal ampersand and is skipped as a pair,
// and an '&' at the very end marks nothing. In "Save && &Exit" the accelerator is E, in either
// case.
bool IsAccel(Word Key, const String& Text) {
  for (size_t i = 0; i + 1 < Text.size(); ++i) {
    if (Text[i] != '&') continue;
    if (Text[i + 1] == '&') {
      ++i;
      continue;
    }
    return AnsiUpperCase(String(1, Text[i + 1])) == AnsiUpperCase(String(1, static_cast<char>(Key)));
  }
  return false;
}

namespace {

UINT AlignFlags(TAlignment a) { return a == taRightJustify ? DT_RIGHT : a == taCenter ? DT_CENTER : DT_LEFT; }

}  // namespace

// --- TCustomLabel --------------------------------------------------------------------------

TCustomLabel::TCustomLabel(TComponent* AOwner) : TAccelCaption(AOwner) {
  // csOpaque doubles as the storage for Transparent, so including it here makes a new label
  // non-transparent.
  controlStyle_.Include(csOpaque);
  controlStyle_.Include(csReplicatable);
  SetBounds(0, 0, 65, 17);
}

// The defaults for AutoSize, Layout, WordWrap and Transparent repeat the initial values from the
// fields and the constructor; change both together.
void TCustomLabel::Publish(TPublisher<TCustomLabel>& p) {
  p.Property("Caption", &TCustomLabel::Caption, &TCustomLabel::SetCaption);
  p.Property("Alignment", &TCustomLabel::Alignment, &TCustomLabel::SetAlignment).Default(taLeftJustify);
  p.Property("AutoSize", &TCustomLabel::AutoSize, &TCustomLabel::SetAutoSize).Default(true);
  p.Property("Layout", &TCustomLabel::Layout, &TCustomLabel::SetLayout).Default(tlTop);
  p.Property("WordWrap", &TCustomLabel::WordWrap, &TCustomLabel::SetWordWrap).Default(false);
  p.Property("Transparent", &TCustomLabel::Transparent, &TCustomLabel::SetTransparent).Default(false);
  p.Property("ShowAccelChar", &TCustomLabel::ShowAccelChar, &TCustomLabel::SetShowAccelChar).Default(true);
  p.Property("FocusControl", &TCustomLabel::FocusControl, &TCustomLabel::SetFocusControl);
}

UINT TCustomLabel::TextFlags() const {
  UINT flags = DT_EXPANDTABS | AlignFlags(Alignment());
  if (wordWrap_) flags |= DT_WORDBREAK;
  if (!ShowAccelChar()) flags |= DT_NOPREFIX;
  return flags;
}

void TCustomLabel::Paint() {
  TCanvas* c = Canvas();
  if (!Transparent()) {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(Color());
    c->FillRect(ClientRect());
  }
  c->Brush()->SetStyle(bsClear);
  c->Font()->Assign(Font());
  TRect r = ClientRect();
  UINT flags = TextFlags();
  if (layout_ != tlTop) {
    // Measured on a copy, because DT_CALCRECT overwrites the rectangle. With a client height of 40
    // and text 16 high the offset is 24: tlBottom starts at 24, tlCenter at 12.
    TRect calc = r;
    DrawText(c, Caption(), -1, &calc, flags | DT_CALCRECT);
    const Integer offset = r.Height() - calc.Height();
    r.Top += layout_ == tlBottom ? offset : offset / 2;
  }
  // Has to follow the font assignment above, which would otherwise replace the grey again.
  if (!Enabled()) c->Font()->SetColor(clGrayText);
  DrawText(c, Caption(), -1, &r, flags);
}

void TCustomLabel::AdjustBounds() {
  // While loading, the properties arrive one by one, so sizing waits for Loaded.
  if (!autoSize_ || IsLoading()) return;
  // A one-pixel image is enough to measure on, so no window or parent is needed.
  QImage scratch(1, 1, QImage::Format_RGB32);
  TCanvas c(&scratch);
  c.Font()->Assign(Font());
  TRect r = Rect(0, 0, wordWrap_ ? Width() : 0, 0);
  // An empty caption is measured as a space, which keeps the label one line high instead of
  // collapsing it.
  DrawText(&c, Caption().empty() ? String(" ") : Caption(), -1, &r, TextFlags() | DT_CALCRECT);
  // At left 20 and width 100, text 60 wide moves a right-aligned label to 60 (right edge still
  // 120) and a centred one to 40 (centre still 70).
  Integer left = Left();
  // A right-aligned label keeps its right edge, a centred one its centre.
  if (!wordWrap_ && Alignment() == taRightJustify) left += Width() - r.Width();
  else if (!wordWrap_ && Alignment() == taCenter) left += (Width() - r.Width()) / 2;
  SetBounds(left, Top(), r.Width(), r.Height());
}

void TCustomLabel::Loaded() {
  TGraphicControl::Loaded();
  AdjustBounds();
}

// Turning it off leaves the label at its present size.
void TCustomLabel::SetAutoSize(bool value) {
  autoSize_ = value;
  AdjustBounds();
}

// Layout only shifts the text within the bounds, so a repaint is enough.
void TCustomLabel::SetLayout(TTextLayout value) {
  layout_ = value;
  Invalidate();
}

void TCustomLabel::SetWordWrap(bool value) {
  wordWrap_ = value;
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::SetTransparent(bool value) {
  if (value) controlStyle_.Exclude(csOpaque);
  else controlStyle_.Include(csOpaque);
  Invalidate();
}

void TCustomLabel::AccelDisplayChanged() {
  AdjustBounds();
  Invalidate();
}

// The repaint is requested separately because new text may measure the same as the old and leave
// the bounds unchanged.
void TCustomLabel::CMTextChanged(TMessage&) {
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::CMFontChanged(TMessage&) {
  AdjustBounds();
  Invalidate();
}


// --- TStaticText ---------------------------------------------------------------------------

TStaticText::TStaticText(TComponent* AOwner) : TAccelCaption(AOwner) {
  SetBounds(0, 0, 65, 17);
  controlStyle_.Include(csReplicatable);
}

void TStaticText::Publish(TPublisher<TStaticText>& p) {
  p.Property("Caption", &TStaticText::Caption, &TStaticText::SetCaption);
  p.Property("Alignment", &TStaticText::Alignment, &TStaticText::SetAlignment).Default(taLeftJustify);
  p.Property("BorderStyle", &TStaticText::BorderStyle, &TStaticText::SetBorderStyle).Default(sbsNone);
  p.Property("ShowAccelChar", &TStaticText::ShowAccelChar, &TStaticText::SetShowAccelChar).Default(true);
  p.Property("FocusControl", &TStaticText::FocusControl, &TStaticText::SetFocusControl);
}

void TStaticText::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(r);
  // Either border shrinks r, by InflateRect or through BF_ADJUST, so the text below stays clear of
  // it.
  if (borderStyle_ == sbsSingle) {
    c->Brush()->SetColor(clWindowFrame);
    c->FrameRect(r);
    InflateRect(r, -1, -1);
  } else if (borderStyle_ == sbsSunken) {
    DrawEdge(c, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  }
  c->Brush()->SetStyle(bsClear);
  c->Font()->Assign(Font());
  DrawText(c, Caption(), -1, &r, AlignFlags(Alignment()) | DT_WORDBREAK | (ShowAccelChar() ? 0 : DT_NOPREFIX));
}

void TStaticText::SetBorderStyle(TStaticBorderStyle value) {
  borderStyle_ = value;
  Invalidate();
}

