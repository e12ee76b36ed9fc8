// The no-data dialog: the form registered for the abstract dialog, offered through the
// report's OnNoData handler, which may keep it from showing.
#include <memory>

#include "platform/gui/Application.h"
#include "report/engine/CustomReport.h"
#include "report/engine/Engine.h"
#include "report/foundation/DrawCommands.h"
#include "report/foundation/Forms.h"

std::unique_ptr<TppForm> TppEngine::CreateNoDataDialog() {
  std::unique_ptr<TppForm> dialog(ppCreateReplaceableForm(TppCustomNoDataDialog::StaticClass(), Application.operator->()));
  if (!dialog) return nullptr;
  dialog->SetReport(report_);
  dialog->SetLanguageIndex(report_->LanguageIndex());
  return dialog;
}

void TppEngine::ReportNoData(bool aShowDialog, TppDrawText* aText, bool& aAddText) {
  std::unique_ptr<TppForm> dialog;
  if (report_->NoDataBehaviors().Contains(ndMessageDialog)) dialog = CreateNoDataDialog();
  bool show = aShowDialog;
  report_->DoOnNoData(dialog.get(), show, aText, aAddText);
  if (dialog && show) dialog->ShowModal();
}
