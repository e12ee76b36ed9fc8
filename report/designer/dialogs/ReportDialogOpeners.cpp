/*
 * Opens the report-wide dialogs modally. Each opener that takes a report refuses a null one, asks
 * the registry for the form registered under an abstract dialog class, and puts it into a
 * `TOpenedDialog` before handing it the report and language. The modal result then becomes the
 * answer: `mrOk` is true, anything else false. The data dialog goes one step further and writes
 * the choice back to the report here, while the about dialog takes no report and gives no answer.
 */
#include "report/designer/dialogs/ReportDialogOpeners.h"

#include "platform/gui/Application.h"
#include "report/engine/CustomReport.h"
#include "report/engine/DataPipeline.h"

namespace {

// Shows the dialog modally and frees it, whether it freed itself on close or not (a dialog
// whose close action is "free" releases itself once messages run).
class TOpenedDialog : public TComponent {
  KOVAR_CLASS(TOpenedDialog, TComponent)
 public:
  // The free notification makes the dialog call `Notification` here when it is destroyed, which is
  // how this object learns that the pointer is dead.
  explicit TOpenedDialog(TppForm* aDialog) : TComponent(nullptr), dialog_(aDialog) { aDialog->FreeNotification(this); }
  // A non-null `dialog_` means the dialog still exists. The notification is withdrawn first, so
  // the delete does not call back into an object that is already being destroyed.
  ~TOpenedDialog() override {
    if (dialog_) {
      dialog_->RemoveFreeNotification(this);
      delete dialog_;
    }
  }
  TModalResult Run() { return dialog_->ShowModal(); }

 protected:
  // Clearing the pointer when the dialog goes away by itself keeps the destructor from deleting it
  // a second time.
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == dialog_) dialog_ = nullptr;
  }

 private:
  TppForm* dialog_;
};

// `D` is the abstract dialog class that serves as the registry key. A registered form that does
// not derive from `D` is deleted and counts as none, so callers test only for null.
template <class D>
D* NewRegisteredDialog() {
  TppForm* form = ppCreateReplaceableForm(D::StaticClass(), Application.Get());
  if (!form) return nullptr;
  if (auto* dialog = dynamic_cast<D*>(form)) return dialog;
  delete form;
  return nullptr;
}

}  // namespace

bool ppShowPrintToFileSetupDialog(TppCustomReport* aReport, TppCustomReport* aCurrentReport) {
  if (!aReport) return false;
  auto* dialog = NewRegisteredDialog<TppCustomPrintToFileSetupDialog>();
  if (!dialog) return false;
  // From here on `showing` releases the dialog on every way out, an exception included.
  TOpenedDialog showing(dialog);
  dialog->SetReport(aReport);
  dialog->SetCurrentReport(aCurrentReport ? aCurrentReport : aReport);
  dialog->SetLanguageIndex(aReport->LanguageIndex());
  return showing.Run() == mrOk;
}

bool ppShowGroupDialog(TppCustomReport* aReport, TStrings* aFieldDescriptions,
                       TppGetBreakDescriptionEvent aOnGetBreakDescription) {
  if (!aReport) return false;
  auto* dialog = NewRegisteredDialog<TppCustomGroupDialog>();
  if (!dialog) return false;
  TOpenedDialog showing(dialog);
  dialog->SetReport(aReport);
  dialog->SetLanguageIndex(aReport->LanguageIndex());
  // The lookup event travels only with the list: without field descriptions it is not handed over,
  // even if the caller passed one.
  if (aFieldDescriptions) {
    dialog->SetFieldDescriptions(aFieldDescriptions);
    dialog->OnGetBreakDescription = aOnGetBreakDescription;
  }
  return showing.Run() == mrOk;
}

bool ppShowPageSetupDialog(TppCustomReport* aReport) {
  if (!aReport) return false;
  auto* dialog = NewRegisteredDialog<TppCustomPageSetupDialog>();
  if (!dialog) return false;
  TOpenedDialog showing(dialog);
  dialog->SetLanguageIndex(aReport->LanguageIndex());
  dialog->SetReport(aReport);
  return showing.Run() == mrOk;
}

bool ppShowDataDialog(TppCustomReport* aReport) {
  if (!aReport) return false;
  auto* dialog = NewRegisteredDialog<TppCustomDataDialog>();
  if (!dialog) return false;
  TOpenedDialog showing(dialog);
  dialog->SetLanguageIndex(aReport->LanguageIndex());
  dialog->SetReport(aReport);
  dialog->SetDataPipeline(aReport->DataPipeline());
  // The language, the report and its present pipeline are all set before `Initialize` runs.
  dialog->Initialize();
  if (showing.Run() != mrOk) return false;
  TComponent* chosen = dialog->DataPipeline();
  auto* pipeline = dynamic_cast<TppDataPipeline*>(chosen);
  // Only a data pipeline (or none) can drive a report.
  if (chosen && !pipeline) return false;
  aReport->SetDataPipeline(pipeline);
  return true;
}

namespace {

// Shared by the two settings dialogs. `aReport` is the one edited; `aLanguageReport` supplies only
// the language, and when it is null `aReport` supplies that too.
template <class D>
bool ShowReportDialog(TppCustomReport* aReport, TppCustomReport* aLanguageReport) {
  if (!aReport) return false;
  auto* dialog = NewRegisteredDialog<D>();
  if (!dialog) return false;
  TOpenedDialog showing(dialog);
  dialog->SetLanguageIndex((aLanguageReport ? aLanguageReport : aReport)->LanguageIndex());
  dialog->SetReport(aReport);
  return showing.Run() == mrOk;
}

}  // namespace

bool ppShowOutlineSettingsDialog(TppCustomReport* aReport, TppCustomReport* aLanguageReport) {
  return ShowReportDialog<TppCustomOutlineSettingsDialog>(aReport, aLanguageReport);
}

bool ppShowTextSearchSettingsDialog(TppCustomReport* aReport, TppCustomReport* aLanguageReport) {
  return ShowReportDialog<TppCustomTextSearchSettingsDialog>(aReport, aLanguageReport);
}

// Looks up the class only, so no form is created to answer.
bool ppTextSearchSettingsDialogRegistered() {
  return GetReplaceableFormClass(TppCustomTextSearchSettingsDialog::StaticClass()) != nullptr;
}

void ppShowAboutDialog() {
  auto* dialog = NewRegisteredDialog<TppCustomAboutDialog>();
  if (!dialog) return;
  TOpenedDialog showing(dialog);
  showing.Run();
}
