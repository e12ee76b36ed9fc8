#include "report/designer/wizards/NewReportChoice.h"

#include <memory>

#include "report/engine/CustomReport.h"
#include "report/foundation/Forms.h"

TppWizardClass ppChooseNewReportWizard(TComponent* aOwner, TppCustomReport* aReport, Integer aLanguageIndex) {
  std::unique_ptr<TppForm> form(ppCreateReplaceableForm(TppCustomNewDialog::StaticClass(), aOwner));
  auto* dialog = dynamic_cast<TppCustomNewDialog*>(form.get());
  if (!dialog) return nullptr;
  dialog->SetReport(aReport);
  dialog->SetLanguageIndex(aLanguageIndex);
  GetRegisteredReportWizards(dialog->GetWizardClasses());
  if (dialog->ShowModal() != mrOk) return nullptr;
  // Only what this call listed is answered, so the caller may run it as a report wizard.
  return dynamic_cast<const TppWizardClassInfo*>(dialog->GetSelection());
}
