// The two small dialogs of the report writer: the cancel dialog shown while a job prints
// (status text and a Cancel button) and the no-data dialog a report shows when it found
// nothing to print. Both register for their abstract dialogs (ppRegisterReportDialogs).
#pragma once

#include "report/foundation/Forms.h"

class TButton;
class TMemo;

class TppCancelDialog : public TppCustomCancelDialog {
  KOVAR_CLASS(TppCancelDialog, TppCustomCancelDialog)

  explicit TppCancelDialog(TComponent* aOwner);

  void LanguageChanged() override;
  void StatusTextChanged() override;
  // Fires the custom hook (the producer cancels its job), then closes.
  void btnCancelClick(TObject* Sender);

  TMemo* memMessage = nullptr;
  TButton* btnCancel = nullptr;

 protected:
  void Activate() override;
};

// Its base is the cancel dialog's, as the form it came from; it still registers for the
// abstract no-data dialog.
class TppNoDataDialog : public TppCustomCancelDialog {
  KOVAR_CLASS(TppNoDataDialog, TppCustomCancelDialog)

  explicit TppNoDataDialog(TComponent* aOwner);

  void LanguageChanged() override;

  TMemo* memMessage = nullptr;
  TButton* btnOK = nullptr;
};

// The shared layout of both: a read-only centred memo without border on the button face.
TMemo* ppMakeDialogMemo(TppForm* aForm, Integer aHeight);
// The width of a text in the form's font, in pixels.
Integer ppFormTextWidth(TppForm* aForm, const String& aText);
