// How the lookup combo of LookupCombo.h paints itself when its edit window does not: an aligned
// display field or an active frame while unfocused, a combo that cannot take typing (with the
// selected look while focused), a combo in a focused library grid, and paint copies in cells.
// The look is drawn on the edit's look layer (EditLookLayer.h) beside the button panel.
#include <QtWidgets/QWidget>

#include "controls/composite/LookupCombo.h"
#include "controls/foundation/CellPainting.h"
#include "controls/foundation/ClassNames.h"
#include "controls/foundation/DBGrid.h"
#include "controls/foundation/EditFrame.h"
#include "controls/foundation/TableDataSet.h"
#include "controls/foundation/WindowQueries.h"
#include "platform/data/DataLink.h"
#include "platform/data/Fields.h"
#include "platform/gui/Canvas.h"

bool TwwDBCustomLookupCombo::PaintsItself() {
  if ((DisplayAlignment() != taLeftJustify || frame_->IsFrameActive()) && !focused_) return true;
  return !CanType() || IsInFocusedLibraryGrid(this) || IsPaintCopyState(ControlState());
}

void TwwDBCustomLookupCombo::Invalidate() {
  TCustomEdit::Invalidate();
  UpdatePaintLayer();
}

void TwwDBCustomLookupCombo::CMLookChanged(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  if (Message.Msg == CM_ENABLEDCHANGED && button_) button_->SetEnabled(Enabled());
  UpdatePaintLayer();
}

void TwwDBCustomLookupCombo::DestroyWnd() {
  // The layer is the window's child and paints this combo: it goes first.
  paintLayer_.Release();
  TCustomEdit::DestroyWnd();
}

void TwwDBCustomLookupCombo::UpdatePaintLayer() {
  QWidget* window = WidgetIfAllocated();
  if (!window || IsDestroying() || !grid_) return;
  const bool selfPainted = PaintsItself();
  // The button panel is a child window the combo's own painting never covers.
  QWidget* panel = btnControl_ ? btnControl_->WidgetIfAllocated() : nullptr;
  paintLayer_.Update(window, selfPainted || frame_->IsFrameActive(), selfPainted, panel);
}

void TwwDBCustomLookupCombo::PaintLayer(TCanvas* Canvas) {
  const bool transparent = ButtonHostTransparent() && !focused_;
  if (!PaintsItself()) {
    if (frame_->IsFrameActive()) DrawEditFrame(this, frame_.get(), Canvas, focused_);
    return;
  }
  // The erase: nothing behind a see-through combo or an inspector's copy.
  if (!transparent && !IsPaintCopyInInspector(this)) {
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Brush()->SetColor(Color());
    Canvas->FillRect(ClientRect());
  }
  PaintSelf(Canvas);
}

String TwwDBCustomLookupCombo::PaintCopyText() {
  TField* field = dataLink_->Field();
  if (grid_->KeyField() == grid_->DisplayField() || field->IsNull() || field->FieldKind() == fkLookup ||
      field->Calculated() || !grid_->DisplayField())
    return field->DisplayText();
  if (auto* table = dynamic_cast<TwwTable*>(LookupTable())) table->SelectIndexForField(LookupField());
  return grid_->LocateKeyValue() ? grid_->DisplayField()->Text() : String();
}

void TwwDBCustomLookupCombo::PaintSelf(TCanvas* Canvas) {
  const bool copy = IsPaintCopyState(ControlState());
  const bool inspectorCopy = copy && IsPaintCopyInInspector(this);
  const bool inInspector = IsInDataInspector(this);
  auto* libraryGrid = dynamic_cast<TwwDBGrid*>(Parent());
  const bool inFocusedGrid = IsInFocusedLibraryGrid(this);
  const bool frameActive = frame_->IsFrameActive();
  const bool transparent = ButtonHostTransparent() && !focused_;
  TField* field = dataLink_->Field();

  Canvas->Font()->Assign(Font());
  if (Enabled() || Color() == clGrayText) {
    if (libraryGrid) Canvas->Font()->SetColor(libraryGrid->Font()->Color());
  } else {
    Canvas->Font()->SetColor(clGrayText);
  }
  const TRect client = ClientRect();
  TRect r = PaintEditBox(Canvas, client, Color(), BorderStyle() != bsNone && (!Ctl3D() || (libraryGrid && !copy)),
                         !transparent && !inspectorCopy);
  const bool buttonShown = ShowButton() && btnControl_;
  if (buttonShown) r.Right = btnControl_->Left();

  const String text = copy && field ? PaintCopyText() : Text();
  const bool selectedLook = !copy && ((style_ == csDropDownList && focused_) || inFocusedGrid);
  if (selectedLook) {
    Canvas->Brush()->SetColor(clHighlight);
    Canvas->Font()->SetColor(clHighlightText);
  }

  Integer top = 1;
  if (inFocusedGrid && !inInspector) top = BorderStyle() != bsNone ? 3 : 2;
  Integer left = top + 1;
  if (inInspector) left = 3;
  else if (frameActive) frame_->GetBorderOffsets(left, top, focused_);
  if (field && !inInspector) {
    const Integer width = Canvas->TextWidth(text);
    switch (DisplayAlignment()) {
      case taRightJustify:
        // The text ends left of the button.
        left = r.Right - width - 2;
        if (buttonShown && !frame_->Transparent()) left += 1;
        if (frameActive) left -= frame_->NonFocusTextOffsetX();
        break;
      case taCenter: left = (r.Left + r.Right - width) / 2; break;
      default: break;
    }
  }

  Integer options = 0;
  if (inspectorCopy || transparent) options |= kCellNoFill;
  if (transparent && frame_->NonFocusTransparentFontColor() != clNone)
    Canvas->Font()->SetColor(frame_->NonFocusTransparentFontColor());
  // The margins are measured from the client area; the cell text takes them from its rectangle.
  DrawCellText(Canvas, r, left - 1 - r.Left, options, taLeftJustify, text, top - 1 - r.Top);

  if (selectedLook) {
    TRect focusRect = client;
    if (buttonShown) focusRect.Right = btnControl_->Left();
    if (BorderStyle() != bsNone) {
      focusRect.Top += 1;
      focusRect.Bottom -= 1;
      focusRect.Left += 1;
    }
    Canvas->DrawFocusRect(focusRect);
  }
  if (frameActive) DrawEditFrame(this, frame_.get(), Canvas, focused_);
}
