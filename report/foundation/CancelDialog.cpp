/*
 * Builds two small fixed-width dialogs in code, each a memo above one button, with texts loaded by
 * number. Each constructor sets up the form, creates the controls and calls LanguageChanged last,
 * because that writes to them. LanguageChanged refits the button each time, as its width depends
 * on the caption.
 */
#include "report/foundation/CancelDialog.h"

#include "platform/gui/Bitmap.h"
#include "platform/gui/Button.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Edit.h"
#include "report/foundation/ResourceManager.h"

namespace {

void SetUpSmallDialog(TppForm* aForm, Integer aHeight) {
  // The frame, outer width less client width, is taken off so that the outer width comes to 270.
  aForm->SetClientWidth(270 - (aForm->Width() - aForm->ClientWidth()));
  aForm->SetWidth(270);
  aForm->SetHeight(aHeight);
  aForm->SetBorderIcons(TBorderIcons{});
  aForm->SetBorderStyle(bsDialog);
  aForm->SetCursor(crHourGlass);
  aForm->SetPosition(poScreenCenter);
}

TButton* MakeDialogButton(TppForm* aForm, Integer aTop) {
  // The form is passed as owner and so frees the button. The left edge and width set below hold
  // only until FitButton runs.
  auto* button = new TButton(aForm);
  button->SetParent(aForm);
  button->SetBounds(97, aTop, 75, 25);
  return button;
}

// Caption width plus 30, centred in the dialog.
void FitButton(TppForm* aForm, TButton* aButton) {
  // A caption of 40 pixels gives a button 70 wide at (270 - 70) / 2 = 100.
  const Integer width = ppFormTextWidth(aForm, aButton->Caption()) + 30;
  aButton->SetBounds((aForm->Width() - width) / 2, aButton->Top(), width, aButton->Height());
}

}  // namespace

Integer ppFormTextWidth(TppForm* aForm, const String& aText) {
  TBitmap bitmap;
  // The bitmap's canvas has a font of its own, so without this the width would be that of another
  // font.
  bitmap.Canvas()->Font()->Assign(aForm->Font());
  return bitmap.Canvas()->TextWidth(aText);
}

TMemo* ppMakeDialogMemo(TppForm* aForm, Integer aHeight) {
  auto* memo = new TMemo(aForm);
  memo->SetParent(aForm);
  memo->SetBounds(8, 8, 248, aHeight);
  memo->SetReadOnly(true);
  memo->SetAlignment(taCenter);
  memo->SetBorderStyle(bsNone);
  memo->SetColor(clBtnFace);
  // The focus passes over the memo, which leaves it to the button.
  memo->SetTabStop(false);
  return memo;
}

// ---- TppCancelDialog -----------------------------------------------------------------------

TppCancelDialog::TppCancelDialog(TComponent* aOwner) : TppCustomCancelDialog(aOwner) {
  SetUpSmallDialog(this, 133);
  memMessage = ppMakeDialogMemo(this, 48);
  memMessage->Clear();
  btnCancel = MakeDialogButton(this, 66);
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(mrCancel);
  btnCancel->OnClick = TNotifyEvent(this, &TppCancelDialog::btnCancelClick);
  LanguageChanged();
}

void TppCancelDialog::LanguageChanged() {
  SetCaption(ppLoadStr(24));
  btnCancel->SetCaption(ppLoadStr(5));
  // Comes after the new caption is set, because the width is measured from it.
  FitButton(this, btnCancel);
}

void TppCancelDialog::StatusTextChanged() { memMessage->SetText(StatusText()); }

void TppCancelDialog::Activate() {
  // Set on each activation, so a ReservedByte changed after construction still decides whether the
  // button can be pressed.
  btnCancel->SetEnabled(ReservedByte != 0);
  inherited::Activate();
}

void TppCancelDialog::btnCancelClick(TObject* Sender) {
  (void)Sender;
  // The hook runs while the dialog is still open; closing comes second.
  DoCustomEvent();
  Close();
}

// ---- TppNoDataDialog -----------------------------------------------------------------------

TppNoDataDialog::TppNoDataDialog(TComponent* aOwner) : TppCustomCancelDialog(aOwner) {
  SetUpSmallDialog(this, 93);
  memMessage = ppMakeDialogMemo(this, 24);
  btnOK = MakeDialogButton(this, 38);
  btnOK->SetDefault(true);
  // The one button answers both Enter and Escape.
  btnOK->SetCancel(true);
  btnOK->SetModalResult(mrOk);
  LanguageChanged();
}

void TppNoDataDialog::LanguageChanged() {
  SetCaption(ppLoadStr(1034));
  memMessage->SetText(ppLoadStr(1035));
  btnOK->SetCaption(ppLoadStr(17));
  FitButton(this, btnOK);
}
