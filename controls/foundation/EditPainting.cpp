// How the library's edit (DBEdit.h) paints itself: right-aligned or centred values while not
// entered, framed and see-through edits, edits without a caret, and copies painted into cells.
// The edit window is a native text editor, so the edit's own look is drawn on a look layer over
// the window (EditLookLayer.h).
#include "controls/foundation/CellPainting.h"
#include "controls/foundation/ClassNames.h"
#include "controls/foundation/DBGrid.h"
#include "controls/foundation/DBEdit.h"
#include "controls/foundation/WindowQueries.h"
#include "platform/data/BlobFields.h"
#include "platform/data/Fields.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Grids.h"

bool TwwDBCustomEdit::PaintsItself() {
  if ((EffectiveAlignment() != taLeftJustify || Frame()->IsFrameActive()) && !entered_) return true;
  return !HasCaret() || IsInFocusedLibraryGrid(this) || IsPaintCopyState(ControlState());
}

void TwwDBCustomEdit::Invalidate() {
  TwwCustomMaskEdit::Invalidate();
  UpdatePaintLayer();
}

void TwwDBCustomEdit::UpdatePaintLayer() {
  QWidget* window = WidgetIfAllocated();
  if (!window || IsDestroying()) return;
  const bool selfPainted = PaintsItself();
  lookLayer_.Update(window, selfPainted || Frame()->IsFrameActive(), selfPainted, WindowAboveLook());
}

void TwwDBCustomEdit::DestroyWnd() {
  lookLayer_.Release();
  TwwCustomMaskEdit::DestroyWnd();
}

void TwwDBCustomEdit::PaintLayer(TCanvas* Canvas) {
  if (!PaintsItself()) {
    if (Frame()->IsFrameActive()) DrawFrame(Canvas);
    return;
  }
  // The erase that precedes the paint: nothing for a see-through edit or an inspector copy.
  if (!(IsEditTransparent() && !entered_) && !IsPaintCopyInInspector(this)) {
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Brush()->SetColor(Color());
    Canvas->FillRect(ClientRect());
  }
  PaintSelf(Canvas);
}

void TwwDBCustomEdit::PaintSelf(TCanvas* Canvas) {
  const bool copy = IsPaintCopyState(ControlState());
  const bool inspectorCopy = copy && IsPaintCopyInInspector(this);
  const bool inInspector = IsInDataInspector(this);
  auto* grid = dynamic_cast<TCustomGrid*>(Parent());
  const bool inLibraryGrid = InheritsFromClassName(Parent(), "TwwDBGrid");
  const bool focused = Focused();
  const bool frameActive = Frame()->IsFrameActive();
  const bool transparent = IsEditTransparent() && !entered_;
  TField* field = Field();
  const bool memo = dynamic_cast<TMemoField*>(field) != nullptr;

  Canvas->Font()->Assign(Font());
  if (grid) Canvas->Font()->SetColor(grid->Font()->Color());
  if (!Enabled() && Color() != clGrayText) Canvas->Font()->SetColor(clGrayText);
  const TRect client = ClientRect();
  TRect r = PaintEditBox(Canvas, client, Color(), BorderStyle() != bsNone && (!Ctl3D() || (inLibraryGrid && !copy)),
                         !transparent && !inspectorCopy);

  if (!GetShowButton() || inspectorCopy) r = client;
  else GetTextRect(r);
  InflateRect(r, -1, -1);

  String text;
  if (copy && field) {
    if (!MapStoredToDisplay(field->AsString(), text)) text = memo ? field->AsString() : field->DisplayText();
  } else {
    text = memo ? field->AsString() : TCustomEdit::Text();
  }

  const bool selectedLook = !copy && (IsInFocusedLibraryGrid(this) || (focused && !HasCaret()));
  if (selectedLook) {
    Canvas->Brush()->SetColor(clHighlight);
    Canvas->Font()->SetColor(clHighlightText);
    if (auto* libraryGrid = dynamic_cast<TwwDBGrid*>(Parent()); libraryGrid && IsInFocusedLibraryGrid(this))
      libraryGrid->CalcEditColors(field, Canvas->Brush(), Canvas->Font());
  }

  Integer margin = 1;
  if (!inInspector && inLibraryGrid && (IsInFocusedLibraryGrid(this) || focused))
    margin = BorderStyle() != bsNone ? 3 : 2;
  Integer x = margin + 1;
  if (inInspector) x = 3;
  else if (frameActive) Frame()->GetBorderOffsets(x, margin, focused);

  // The hidden text is measured as shown, so it aligns as shown.
  if (PasswordChar()) text = String(text.size(), PasswordChar());
  const Integer width = Canvas->TextWidth(text);
  switch (EffectiveAlignment()) {
    case taRightJustify:
      if (inspectorCopy) x = client.Right - width - margin;
      else if (GetShowButton()) x = GetButtonLeft() - width - margin - 1 - (Frame()->Transparent() ? 1 : 0);
      else x = r.Right - width - margin - 1;
      if (frameActive) x -= Frame()->NonFocusTextOffsetX();
      break;
    case taCenter: x = (r.Left + r.Right - width) / 2; break;
    default: break;
  }

  // New-style controls: the copy's origin is one further left; both are one less again.
  Integer originX = (copy ? x - 1 : x) - 1;
  Integer originY = margin - 1;
  Integer options = 0;
  if (WordWrap()) options |= kCellWordWrap;
  if (inspectorCopy || transparent) options |= kCellNoFill;
  if (inInspector) r.Bottom = client.Bottom;
  if (transparent && Frame()->NonFocusTransparentFontColor() != clNone)
    Canvas->Font()->SetColor(Frame()->NonFocusTransparentFontColor());

  TRect drawRect = r;
  if (entered_ && frameActive) {
    const Integer in = IsFlatStyle(Frame()->FocusStyle()) ? 1 : 2;
    InflateRect(drawRect, -in, -in);
    originX = 1;
    originY = 0;
  }
  // The origin is measured from the client area; the cell text takes it from its rectangle.
  if (IsOwnerDrawn()) DrawEditText(Canvas, drawRect, text, originX, originY);
  else DrawCellText(Canvas, drawRect, originX - drawRect.Left, options, taLeftJustify, text, originY - drawRect.Top);

  if (frameActive) DrawFrame(Canvas);
  if (selectedLook) {
    TRect focusRect;
    GetTextRect(focusRect);
    if (entered_ && frameActive) {
      focusRect = drawRect;
    } else if (BorderStyle() != bsNone) {
      focusRect.Top += 1;
      focusRect.Bottom -= 1;
      focusRect.Left += 1;
    }
    Canvas->DrawFocusRect(focusRect);
  }
}

void TwwDBCustomEdit::CMTextChanged(TMessage& Message) {
  // A see-through edit shows its parent again behind the new text.
  if (IsEditTransparent() && !entered_ && HandleAllocated()) Frame()->PaintParentBackground(0);
  KOVAR_INHERITED_MESSAGE(Message);
  UpdatePaintLayer();
}

void TwwDBCustomEdit::CMEnabledChanged(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  UpdatePaintLayer();
}
