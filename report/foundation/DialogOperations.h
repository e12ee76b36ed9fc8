// The operations two replaceable dialogs of the data workspace answer, whose abstract classes
// (TppCustomNewDialog, TppCustomDataSettingsDialog in report/foundation/Forms.h) declare none of
// their own: a form registered for one of them implements the matching interface as well, and
// the opener reaches the operations through it.
#pragma once

#include "platform/runtime/StringList.h"

class TComponent;
class TppDataSettings;

// The gallery of things to create: wizard classes and template classes, each list's entries
// carrying the class as object; the opener fills the lists, shows the dialog and, after OK,
// acts on the selection.
class IppNewDialog {
 public:
  virtual ~IppNewDialog() = default;
  // The object of the chosen entry (a wizard class or a template class); null when none.
  virtual TObject* GetSelection() = 0;
  virtual TStrings* GetWizardClasses() = 0;
  virtual TStrings* GetTemplateClasses() = 0;
  virtual void SetWizardClasses(TStrings* aClasses) = 0;
  virtual void SetTemplateClasses(TStrings* aClasses) = 0;
};

// Edits the data settings of the data workspace. The caller sets the data module (not owned)
// before it hands over the settings.
class IppDataSettingsDialog {
 public:
  virtual ~IppDataSettingsDialog() = default;
  TComponent* DataModule = nullptr;
  virtual TppDataSettings* GetDataSettings() = 0;
  virtual void SetDataSettings(TppDataSettings* aSettings) = 0;
  virtual void ShowSettings() = 0;
};
