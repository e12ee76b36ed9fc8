// How the date-time picker of DateTimePicker.h sets up its window and paints: the styles, the
// formatting rectangle left of the button, the see-through frame, and the picker's own look
// (its value aligned like the bound field, grey when disabled, in the selection colours inside a
// focused grid) whenever it is not being edited. The edit window is a native text editor, so
// that look is drawn on a look layer over it (EditLookLayer.h); a grid's paint copy is drawn on
// the canvas it hands over.
#include <QtWidgets/QWidget>

#include "controls/composite/DateTimePicker.h"
#include "controls/foundation/CellPainting.h"
#include "controls/foundation/EditLookLayer.h"
#include "controls/foundation/WindowQueries.h"
#include "platform/data/Fields.h"
#include "platform/gui/Canvas.h"

// --- the window ------------------------------------------------------------------------------

void TwwDBCustomDateTimePicker::CreateParams(TCreateParams& Params) {
  TCustomEdit::CreateParams(Params);
  Params.Style &= ~(ES_AUTOVSCROLL | ES_WANTRETURN);
  // The window stays single-line even without a border: the single-line window honours the
  // formatting rectangle too, and a multi-line one would take Enter as a line break.
  Params.Style = (Params.Style & ~ES_MULTILINE) | WS_CLIPCHILDREN;
  if (IsPickerTransparent() && frame_->TransparentWindow()) Params.ExStyle |= WS_EX_TRANSPARENT;
}

void TwwDBCustomDateTimePicker::CreateWindowHandleDone() {
  TCustomEdit::CreateWindowHandleDone();
  if (BorderStyle() == bsNone && AutoSize() && !IsInGrid(this)) frame_->AdjustHeight();
  LayoutButton();
  if (IsPickerTransparent()) ClearClipChildrenStyle(Parent());
  UpdateLookLayer();
}

void TwwDBCustomDateTimePicker::DestroyWnd() {
  if (lookLayer_) lookLayer_->Release();
  TCustomEdit::DestroyWnd();
}

void TwwDBCustomDateTimePicker::GetTextRect(TRect& Rect) { Rect = ClientRect(); }

void TwwDBCustomDateTimePicker::SetEditRect() {
  if (!btnControl_ || !HandleAllocated()) return;
  TRect r;
  r.Bottom = ClientHeight() + 1;
  r.Right = showButton_ ? btnControl_->Left() - 1 : ClientWidth() - 2;
  if (IsInDataInspector(this)) {
    r.Left = r.Top = 1;
  } else if (IsInGrid(this) && BorderStyle() == bsNone) {
    r.Left = r.Top = 2;
  } else if (frame_->IsFrameActive()) {
    frame_->AdjustEditRect(r);
  } else {
    r.Left = r.Top = BorderStyle() == bsNone ? 1 : 0;
  }
  Perform(EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
}

void TwwDBCustomDateTimePicker::SetShowButton(bool Value) {
  if (showButton_ == Value) return;
  showButton_ = Value;
  SyncButtonPanel();
  if (HandleAllocated()) {
    SetEditRect();
    Invalidate();
  }
}

void TwwDBCustomDateTimePicker::SyncButtonPanel() {
  if (!btnControl_ || IsDestroying()) return;
  const bool visible = showButton_ && !IsTimeKind();
  if (btnControl_->Visible() != visible) btnControl_->SetVisible(visible);
}

bool TwwDBCustomDateTimePicker::IsPickerTransparent() {
  return frame_->Transparent() && frame_->IsFrameActive() && !IsDesigningForm(this);
}

bool TwwDBCustomDateTimePicker::IsInFocusedGrid() const { return Field() && IsInFocusedLibraryGrid(this); }

void TwwDBCustomDateTimePicker::DrawFrame(TCanvas* Canvas) { DrawEditFrame(this, frame_.get(), Canvas, focused_); }

void TwwDBCustomDateTimePicker::Invalidate() {
  TCustomEdit::Invalidate();
  if (button_) button_->Invalidate();
  UpdateLookLayer();
}

// --- messages --------------------------------------------------------------------------------

void TwwDBCustomDateTimePicker::CMFontChanged(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  if (!(Owner() && Owner()->ComponentState().Contains(csLoading))) SetEditRect();
}

void TwwDBCustomDateTimePicker::CMEnabledChanged(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  if (button_) button_->SetEnabled(Enabled());
  UpdateLookLayer();
}

void TwwDBCustomDateTimePicker::CMTextChanged(TMessage& Message) {
  // A see-through picker shows its parent again behind the new text.
  if (!focused_ && IsPickerTransparent() && HandleAllocated()) frame_->PaintParentBackground(0);
  KOVAR_INHERITED_MESSAGE(Message);
  UpdateLookLayer();
}

bool TwwDBCustomDateTimePicker::LeavesBackground() {
  return IsPaintCopyInInspector(this) || (!focused_ && IsPickerTransparent());
}

void TwwDBCustomDateTimePicker::WMEraseBkgnd(TMessage& Message) {
  if (LeavesBackground()) {
    Message.Result = 1;
    return;
  }
  KOVAR_INHERITED_MESSAGE(Message);
}

// --- painting --------------------------------------------------------------------------------

bool TwwDBCustomDateTimePicker::PaintsOwnLook() {
  return !focused_ || IsInFocusedGrid() || IsPaintCopyState(ControlState());
}

void TwwDBCustomDateTimePicker::UpdateLookLayer() {
  QWidget* window = WidgetIfAllocated();
  if (!window || IsDestroying() || !lookLayer_) return;
  const bool own = PaintsOwnLook();
  // The button's panel is the edit window's child too; it stays above the layer.
  lookLayer_->Update(window, own || frame_->IsFrameActive(), own,
                     btnControl_ ? btnControl_->WidgetIfAllocated() : nullptr);
}

void TwwDBCustomDateTimePicker::WMPaint(TMessage& Message) {
  if (btnControl_ && btnControl_->Visible() && button_) button_->Invalidate();
  SyncButtonPanel();
  if (IsPaintCopyState(ControlState()) && Message.WParam) {
    PaintOwnLook(reinterpret_cast<TCanvas*>(Message.WParam));
    return;
  }
  // The window paints its own text while the picker is edited; the layer shows the rest.
  if (lookLayer_->WindowLookHidden() != PaintsOwnLook()) UpdateLookLayer();
  KOVAR_INHERITED_MESSAGE(Message);
}

void TwwDBCustomDateTimePicker::PaintLook(TCanvas* Canvas) {
  if (!PaintsOwnLook()) {
    if (frame_->IsFrameActive()) DrawFrame(Canvas);
    return;
  }
  PaintOwnLook(Canvas);
}

void TwwDBCustomDateTimePicker::PaintOwnLook(TCanvas* Canvas) {
  const bool copy = IsPaintCopyState(ControlState());
  const bool inspector = IsInDataInspector(this);
  const bool inspectorCopy = copy && inspector;
  const bool transparent = IsPickerTransparent();
  const bool focusedGrid = IsInFocusedGrid();
  const bool frameActive = frame_->IsFrameActive();

  Canvas->Font()->Assign(Font());
  if (!Enabled() && Color() != clGrayText) Canvas->Font()->SetColor(clGrayText);
  Canvas->Brush()->SetStyle(bsSolid);
  Canvas->Brush()->SetColor(Color());
  if (!transparent && !inspectorCopy) Canvas->FillRect(ClientRect());
  TRect r;
  GetTextRect(r);

  String text;
  TField* field = Field();
  if (copy && field) text = GetDisplayText(field->AsDateTime());
  else if (!field || Modified()) text = GetDisplayText(value_);
  else if (field->IsNull() || value_ != 0) text = GetDisplayText(field->AsDateTime());
  else text = FormatValue(0);

  if (focusedGrid && !copy) {
    Canvas->Brush()->SetColor(clHighlight);
    Canvas->Font()->SetColor(clHighlightText);
  }

  Integer dy = 1;
  if (!inspector && focusedGrid) dy = BorderStyle() != bsNone ? 3 : 2;
  Integer dx = dy;
  if (inspector) dx = 3;
  else if (frameActive) frame_->GetBorderOffsets(dx, dy, true);
  else if (IsInGrid(this)) dx = dy + 1;
  const Integer width = Canvas->TextWidth(text);
  if (fieldAlignment_ == taRightJustify) {
    dx = (showButton_ ? GetButtonPanelLeft() : r.Right) - width - dy;
    if (frameActive) dx -= frame_->NonFocusTextOffsetX();
  } else if (fieldAlignment_ == taCenter) {
    dx = (r.Left + r.Right - width - (showButton_ ? GetButtonPanelWidth() : 0)) / 2;
  }
  if (copy) dx -= 1;

  if (transparent && !focused_ && frame_->NonFocusTransparentFontColor() != clNone)
    Canvas->Font()->SetColor(frame_->NonFocusTransparentFontColor());
  DrawCellText(Canvas, r, dx, transparent || inspectorCopy ? kCellNoFill : 0, taLeftJustify, text, dy);

  if (focusedGrid && !copy) {
    TRect focusRect = r;
    if (BorderStyle() == bsSingle) {
      focusRect.Top += 1;
      focusRect.Bottom -= 1;
      focusRect.Left += 1;
    }
    Canvas->DrawFocusRect(focusRect);
  }
  if (frameActive) DrawFrame(Canvas);
}
