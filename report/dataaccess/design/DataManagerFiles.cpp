// The data page's commands that read and write data modules (import, merge, export) and its two
// dialogs: the data settings and the meta data cache.
#include <memory>

#include "report/dataaccess/DataModule.h"
#include "report/dataaccess/DataSettings.h"
#include "report/dataaccess/DataView.h"
#include "report/dataaccess/design/DataManager.h"
#include "report/dataaccess/design/DataWizardManager.h"
#include "report/dataaccess/design/MetaDataDialog.h"
#include "report/engine/CustomReport.h"
#include "report/engine/ReportTemplate.h"
#include "report/foundation/DialogOperations.h"
#include "report/foundation/Forms.h"
#include "report/foundation/ReportErrors.h"

// Loads into the page's own module, so its windows must be gone before Load and are built again
// afterwards, whether it succeeds or fails. Cancelling the dialog returns before anything is
// freed.
void TdaDataManager::ImportDataModule(TppSaveToType aSaveTo) {
  if (!dataModule_)
    throw EDesignError(
        "TdaDataManager.ImportDataModule: Attempting to import a data module without a data module assigned.");
  TppTemplate* moduleTemplate = dataModule_->Template();
  // The report's settings come first and SetSaveTo second, so the place asked for by the command
  // wins over the report's own.
  if (Report()) moduleTemplate->AssignSettings(Report()->Template());
  moduleTemplate->SetSaveTo(aSaveTo);
  if (!moduleTemplate->ShowOpenDialog()) return;
  FreeDataViewWindows();
  try {
    moduleTemplate->Load();
    if (dataModule_ && dataModule_->DataViewCount() > 0)
      if (TdaCustomDataView* first = dataModule_->GetDataView(0)) first->SetReport(Report());
    MarkModuleModified();
  } catch (...) {
    // The module may have gone during the load, which sets dataModule_ to null; without the test
    // InitializeDataViewWindows would throw its own error in place of the real one.
    if (dataModule_) InitializeDataViewWindows();
    throw;
  }
  InitializeDataViewWindows();
}

void TdaDataManager::MergeDataModule(TppSaveToType aSaveTo) {
  if (!dataModule_)
    throw EDesignError(
        "TdaDataManager.MergeDataModule: Attempting to merge a data module without a data module assigned.");
  // The file or record is loaded into a temporary module, so the present views stay untouched
  // until the load has succeeded. Children that are not moved go with it at the end.
  std::unique_ptr<TdaDataModule> merged = std::make_unique<TdaDataModule>(dataModule_->Owner());
  TppTemplate* mergedTemplate = merged->Template();
  if (Report()) mergedTemplate->AssignSettings(Report()->Template());
  mergedTemplate->SetSaveTo(aSaveTo);
  if (!mergedTemplate->ShowOpenDialog()) return;
  FreeDataViewWindows();
  try {
    mergedTemplate->Load();
    // Child 0 is taken each time because a move shortens the list: three views become two, one,
    // none. Children that are not views are moved as well when they come first.
    while (merged->DataViewCount() > 0) {
      TppRelative* child = merged->GetChildAt(0);
      if (auto* view = dynamic_cast<TdaCustomDataView*>(child)) {
        // Placed anew beside the windows there are.
        view->SetWidth(0);
        if (!view->Report()) view->SetReport(dataModule_->Report());
      }
      child->SetParent(dataModule_);
      // Without this test a child that stays would be taken again and again, and the loop would
      // not end.
      if (merged->IndexOfChild(child) >= 0) break;  // a child that cannot change parent
    }
    MarkModuleModified();
  } catch (...) {
    // Views already moved when the exception came stay in the module, so they get windows too.
    InitializeDataViewWindows();
    throw;
  }
  InitializeDataViewWindows();
}

void TdaDataManager::ExportDataModule(TppSaveToType aSaveTo) {
  if (!dataModule_)
    throw EDesignError(
        "TdaDataManager.ExportDataModule: Attempting to export a dataview without a data module assigned.");
  if (!Report())
    throw EDesignError("TdaDataManager.ExportDataModule: Attempting to export a dataview without a report assigned.");
  TppTemplate* moduleTemplate = dataModule_->Template();
  // AssignSettings must come before the next two calls, which replace the copied destination and
  // description.
  moduleTemplate->AssignSettings(Report()->Template());
  moduleTemplate->SetSaveTo(aSaveTo);
  moduleTemplate->SetDescription(GetDefaultExportName());
  if (!moduleTemplate->ShowSaveDialog()) return;
  // Exported files are written as text, whatever format the report uses; a database export keeps
  // the format copied from the report.
  if (aSaveTo == stFile) moduleTemplate->SetFormat(ftASCII);
  moduleTemplate->Save();
}

void TdaDataManager::ShowDataSettingsDialog() {
  if (!dataModule_) return;
  std::unique_ptr<TppForm> form(ppCreateReplaceableForm(TppCustomDataSettingsDialog::StaticClass(), nullptr));
  auto* dialog = dynamic_cast<IppDataSettingsDialog*>(form.get());
  // A registered form without this interface cannot be given the settings, so the command ends
  // without showing it.
  if (!dialog) return;
  TppDataSettings* settings = DataSettings();
  // The dialog gets the working copy itself, so a snapshot is needed to tell a change from a
  // cancel. The designer's own settings follow when the page is left.
  TppDataSettings before(nullptr);
  before.Assign(settings);
  dialog->DataModule = dataModule_;
  if (TppCustomReport* report = currentReport_ ? currentReport_ : Report()) form->SetLanguageIndex(report->LanguageIndex());
  dialog->SetDataSettings(settings);
  form->ShowModal();
  if (settings->IsEqual(&before)) return;
  for (int i = 0; i < dataModule_->DataViewCount(); ++i)
    if (TdaCustomDataView* view = dataModule_->GetDataView(i)) view->DataSettingsChanged();
}

void TdaDataManager::ShowMetaDataDialog() {
  std::unique_ptr<TdaMetaDataDialog> dialog = std::make_unique<TdaMetaDataDialog>(nullptr);
  dialog->ShowModal();
}
