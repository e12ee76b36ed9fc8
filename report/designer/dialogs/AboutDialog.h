// The about box of the designer and the code manager: the report writer's name, edition and
// version, and OK. The screen here is always 96 pixels per inch, the resolution the labels
// are laid out for, so they never need moving.
#pragma once

#include "report/foundation/Forms.h"

class TButton;
class TLabel;

// Shows the project version CMake passes as `KOVAR_VERSION`.
class TppAboutDialog : public TppCustomAboutDialog {
  KOVAR_CLASS(TppAboutDialog, TppCustomAboutDialog)
  explicit TppAboutDialog(TComponent* aOwner);

  void FormCreate(TObject* Sender);
  void FormActivate(TObject* Sender);
  void SpeedButton1Click(TObject* Sender);

  TLabel* lblProduct = nullptr;
  TLabel* lblEdition = nullptr;
  TLabel* lblVersion = nullptr;
  TButton* btnOK = nullptr;
};
