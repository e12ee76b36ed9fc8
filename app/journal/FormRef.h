// TFormRef: the "Reference" form, which asks for the posting date, the transaction reference
// and the description before some exports. It has no code of its own: the journal dialog
// presets and hides its parts, the export's formulas read them, and what was typed stays
// while the dialog lives.
#pragma once

#include "platform/gui/Form.h"

class TBitBtn;
class TLabel;
class TPanel;
class TwwDBDateTimePicker;
class TwwDBEdit;

class TFormRef : public TForm {
  KOVAR_CLASS(TFormRef, TForm)

  explicit TFormRef(TComponent* AOwner);
  ~TFormRef() override;

  TLabel* Label1 = nullptr;  // "Posting Date"
  TwwDBDateTimePicker* wwDBDateTimePicker1 = nullptr;
  TLabel* Label2 = nullptr;  // "Transaction Ref:"
  TwwDBEdit* wwDBEditRef = nullptr;
  TLabel* Label3 = nullptr;  // "Description"
  TwwDBEdit* wwDBEditDesc = nullptr;
  TPanel* Panel1 = nullptr;
  TBitBtn* BitBtn1 = nullptr;

  static void Publish(TPublisher<TFormRef>& p);
};

// The reference form of the journal dialog that exists; null otherwise.
extern TFormRef* FormRef;

// Creates the form from its layout, hidden, without owner.
TFormRef* NewFormRef();
