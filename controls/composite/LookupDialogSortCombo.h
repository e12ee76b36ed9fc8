// The sort-order combo of the lookup dialog's form: a key combo that opens its list on Down and
// tells its form after the user chose another order.
#pragma once

#include "controls/composite/KeyCombo.h"

class TwwLookupDlg;

class TwwTempKeyCombo : public TwwKeyCombo {
  KOVAR_CLASS(TwwTempKeyCombo, TwwKeyCombo)

  TwwTempKeyCombo(TComponent* AOwner, TwwLookupDlg* Form) : TwwKeyCombo(AOwner), form_(Form) {}
  explicit TwwTempKeyCombo(TComponent* AOwner) : TwwTempKeyCombo(AOwner, nullptr) {}

  TwwLookupDlg* Form() const { return form_; }

 protected:
  // Down without Alt on a closed list focuses the combo and opens the list.
  void KeyDown(Word& Key, TShiftState Shift) override;
  // The dataset's order switches first, then the form follows the new order.
  void Change() override;

 private:
  TwwLookupDlg* form_;
};
