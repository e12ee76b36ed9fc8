// An autosearch dialog of the tests' own: it keeps the criteria it is given, and the test's
// modal responder plays the user, entering values into them.
#pragma once

#include <functional>
#include <vector>

#include "report/engine/AutoSearchDialog.h"
#include "report/engine/AutoSearchField.h"
#include "report/foundation/Forms.h"

class TAnsweredAutoSearchDialog : public TppCustomAutoSearchDialog, public IppAutoSearchDialog {
  KOVAR_CLASS(TAnsweredAutoSearchDialog, TppCustomAutoSearchDialog)
  using TppCustomAutoSearchDialog::TppCustomAutoSearchDialog;
  void SetAutoSearchFields(const std::vector<TppAutoSearchField*>& fields) override { Fields = fields; }
  void SetOnDialogClose(std::function<void()> handler) override { OnClose = std::move(handler); }
  void Init() override { ++Inits; }
  std::vector<TppAutoSearchField*> Fields;
  std::function<void()> OnClose;
  int Inits = 0;
};
