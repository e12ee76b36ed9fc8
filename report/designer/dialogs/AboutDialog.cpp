/*
 * Builds the about box in code and registers it as the form used for the abstract about dialog
 * class. The constructor places the labels and the button and then fills in the edition and
 * version through FormCreate. Closing goes through the button's click, which sets the modal
 * result.
 */
#include "report/designer/dialogs/AboutDialog.h"

#include "platform/gui/Button.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Label.h"
#include "report/designer/base/DesignerRegistrations.h"
#include "report/foundation/PlacedControl.h"

#ifndef KOVAR_VERSION
#error "the build passes the project version as KOVAR_VERSION"
#endif

TppAboutDialog::TppAboutDialog(TComponent* aOwner) : TppCustomAboutDialog(aOwner) {
  SetColor(clBtnFace);
  SetCaption("About");
  lblProduct = ppPlaceControl<TLabel>(this, this, 16, 16, 260, 16);
  lblProduct->SetCaption("KOVAR Report Writer");
  lblEdition = ppPlaceControl<TLabel>(this, this, 16, 40, 260, 13);
  lblVersion = ppPlaceControl<TLabel>(this, this, 16, 58, 260, 13);
  // Centred by hand: (292 - 75) / 2 is about 108, so a new client width needs a new left edge.
  btnOK = ppPlaceControl<TButton>(this, this, 108, 88, 75, 25);
  btnOK->SetCaption("OK");
  btnOK->SetDefault(true);
  // Default and cancel together let both Enter and Esc press this button.
  btnOK->SetCancel(true);
  btnOK->OnClick = TNotifyEvent(this, &TppAboutDialog::SpeedButton1Click);
  SetClientWidth(292);
  SetClientHeight(124);
  OnCreate = TNotifyEvent(this, &TppAboutDialog::FormCreate);
  OnActivate = TNotifyEvent(this, &TppAboutDialog::FormActivate);
  // Called directly so the captions are set when the constructor returns. It only sets captions,
  // so a second run through OnCreate changes nothing.
  FormCreate(this);
}

void TppAboutDialog::FormCreate(TObject*) {
  lblEdition->SetCaption("Designer edition");
  lblVersion->SetCaption("Version " KOVAR_VERSION);
}

void TppAboutDialog::FormActivate(TObject*) {}

void TppAboutDialog::SpeedButton1Click(TObject*) { SetModalResult(mrOk); }

void RegisterAboutDialogClasses() {
  RegisterReplaceableForm(TppCustomAboutDialog::StaticClass(), TppAboutDialog::StaticClass());
}

void UnregisterAboutDialogClasses() {
  UnregisterReplaceableForm(TppCustomAboutDialog::StaticClass());
}
