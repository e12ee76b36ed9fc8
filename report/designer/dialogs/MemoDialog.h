// The lines of a memo edited in a dialog, with loading from and saving to a text file.
#pragma once

#include "report/foundation/Forms.h"

class TButton;
class TMemo;
class TOpenDialog;
class TSaveDialog;

class TppMemoDialog : public TppCustomMemoDialog {
  KOVAR_CLASS(TppMemoDialog, TppCustomMemoDialog)
  explicit TppMemoDialog(TComponent* aOwner);

  void LanguageChanged() override;
  TStrings* GetLines() override;
  void SetLines(TStrings* aLines) override;

  void btnLoadClick(TObject* Sender);
  void btnSaveClick(TObject* Sender);

  // The file last loaded or saved.
  const String& LastFileName() const { return lastFileName_; }

  TMemo* memLines = nullptr;
  TButton* btnLoad = nullptr;
  TButton* btnSave = nullptr;
  TButton* btnOK = nullptr;
  TButton* btnCancel = nullptr;
  TOpenDialog* dlgOpen = nullptr;
  TSaveDialog* dlgSave = nullptr;

 private:
  String lastFileName_;
};
