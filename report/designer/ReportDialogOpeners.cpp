/*
 * Opens two report dialogs through the registry of replaceable forms and tells whether the user
 * confirmed them. Each opener creates the dialog registered for an abstract class, hands it to a
 * TOpenedDialog that will free it, sets the report and the language, and runs it modally. A null
 * report gives false before a dialog is made.
 */
#include "report/designer/ReportDialogOpeners.h"

#include "platform/gui/Application.h"
#include "report/engine/CustomReport.h"

namespace {

// Shows the dialog modally and frees it, whether it freed itself on close or not (a dialog
// whose close action is "free" releases itself once messages run).
class TOpenedDialog : public TComponent {
  KOVAR_CLASS(TOpenedDialog, TComponent)
 public:
  // Asks the dialog to report its own destruction, which Notification relies on.
  explicit TOpenedDialog(TppForm* aDialog) : TComponent(nullptr), dialog_(aDialog) { aDialog->FreeNotification(this); }
  ~TOpenedDialog() override {
    if (dialog_) {
      // Withdrawn before the delete, so that the dialog does not notify an object already being
      // destroyed.
      dialog_->RemoveFreeNotification(this);
      delete dialog_;
    }
  }
  TModalResult Run() { return dialog_->ShowModal(); }

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    // Once the dialog is gone the pointer is cleared, which keeps the destructor from deleting it
    // a second time.
    if (Operation == opRemove && AComponent == dialog_) dialog_ = nullptr;
  }

 private:
  TppForm* dialog_;
};

template <class D>
D* NewRegisteredDialog() {
  // The registry answers a general form; one that is not a D is deleted here and counts as no
  // dialog.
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
  // Takes charge before the setters run, so an exception in one of them still frees the dialog.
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
  // The lookup event is set only together with the descriptions; without them the dialog keeps its
  // own defaults.
  if (aFieldDescriptions) {
    dialog->SetFieldDescriptions(aFieldDescriptions);
    dialog->OnGetBreakDescription = aOnGetBreakDescription;
  }
  return showing.Run() == mrOk;
}
