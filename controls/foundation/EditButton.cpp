/*
 * Extends the speed button for use inside an edit. A left press first tries to focus the edit,
 * then runs the inherited press, and the next click is dropped once if the one-shot flag is set.
 * Painting lays two edge lines over the inherited face. The ellipsis glyph is built separately and
 * handed to the caller.
 */
#include "controls/foundation/EditButton.h"

#include <algorithm>

#include "controls/foundation/EditPictures.h"
#include "platform/gui/Edit.h"

TEditButton::TEditButton(TComponent* AOwner) : TRxSpeedButton(AOwner) {
  // The edit's pictures and pointers are there from the first edit on.
  RegisterEditPictures();
  controlStyle_.Include(csReplicatable);
  SetParentShowHint(true);
}

void TEditButton::Click() {
  if (noAction_) {
    noAction_ = false;
    return;
  }
  TRxSpeedButton::Click();
}

void TEditButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (Button == mbLeft) {
    // The edit must be the parent of the button's panel; with other nesting the cast gives null
    // and the focus stays put.
    TWinControl* panel = Parent();
    auto* edit = dynamic_cast<TCustomEdit*>(panel ? panel->Parent() : nullptr);
    if (edit && edit->TabStop() && edit->CanFocus() && !edit->Focused()) edit->SetFocus();
  }
  TRxSpeedButton::MouseDown(Button, Shift, X, Y);
}

void TEditButton::Paint() {
  TRxSpeedButton::Paint();
  if (State() == rbsDown || State() == rbsExclusive) return;
  TCanvas* canvas = Canvas();
  // New-style controls here (bsWin31 asks for the old look).
  canvas->Pen()->SetColor(Style() == bsWin31 ? clBtnShadow : clBtnFace);
  canvas->MoveTo(0, 0);
  canvas->LineTo(0, Height() - 1);
  canvas->Pen()->SetColor(clBtnHighlight);
  canvas->MoveTo(1, 1);
  canvas->LineTo(1, Height() - 2);
}

std::unique_ptr<TBitmap> CreateEllipsisGlyph(Integer ButtonWidth) {
  const Integer width = std::max<Integer>(1, ButtonWidth - 6);
  auto bitmap = std::make_unique<TBitmap>(width, 4);
  bitmap->SetMonochrome(true);
  TCanvas* canvas = bitmap->Canvas();
  canvas->Brush()->SetColor(clWhite);
  canvas->FillRect(Rect(0, 0, width, 4));
  // A width of 15 gives a gap of 3 and x0 of 1, so the squares start at 1, 6 and 11.
  const Integer gap = std::clamp<Integer>((width - 6) / 2, 1, 3);
  const Integer x0 = (width - 6 - 2 * gap) / 2;
  canvas->Brush()->SetColor(clBlack);
  for (const Integer x : {x0, x0 + gap + 2, x0 + 2 * gap + 4}) canvas->FillRect(Rect(x, 1, x + 2, 3));
  return bitmap;
}
