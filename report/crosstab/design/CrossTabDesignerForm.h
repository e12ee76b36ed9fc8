// TppCrossTabDesignerForm: the "Configure Crosstab" dialog. It hosts the designer panel, which
// works on a copy of the configured crosstab; closing the dialog in any way but Cancel (or Esc)
// writes the copy back when it was changed. Its size, position, field-list width and tips are
// kept in the settings section "Crosstab Dialog".
#pragma once

#include "platform/gui/Form.h"
#include "platform/gui/Geometry.h"
#include "report/foundation/Forms.h"

class TButton;
class TPanel;
class TStatusBar;
class TppCrossTab;
class TppCrossTabDesigner;

class TppCrossTabDesignerForm : public TppCustomCrossTabDesignerForm {
  KOVAR_CLASS(TppCrossTabDesignerForm, TppCustomCrossTabDesignerForm)

  explicit TppCrossTabDesignerForm(TComponent* aOwner);
  ~TppCrossTabDesignerForm() override;

  void LanguageChanged() override;

  void FormCreate();
  void FormActivate();
  void FormClose(TCloseAction& Action);
  void FormDestroy();
  void btnCancelClick(TObject* Sender);

  // The default size for a screen of that size.
  static TPoint DefaultSize(Integer aScreenWidth, Integer aScreenHeight);
  void LoadSettings();
  void SaveSettings();

  TppCrossTabDesigner* Designer() const { return designer_; }
  TppCrossTab* ConfiguredCrossTab() const { return crossTab_; }
  bool Cancelled() const { return cancelled_; }

  TPanel* pnlButtons = nullptr;
  TPanel* pnlOKCancel = nullptr;
  TButton* btnOK = nullptr;
  TButton* btnCancel = nullptr;
  TStatusBar* sbrStatus = nullptr;

 protected:
  void DoCreate() override;
  void Activate() override;
  void DoClose(TCloseAction& Action) override;
  void BeforeDestruction() override;

 private:
  TppCrossTabDesigner* designer_ = nullptr;
  TppCrossTab* crossTab_ = nullptr;
  bool cancelled_ = false;
};

void RegisterCrossTabDesignerForm();
void UnregisterCrossTabDesignerForm();
