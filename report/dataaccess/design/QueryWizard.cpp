/*
 * Runs the query wizard's dialog modally over a working copy and reports whether the view took the
 * result. Execute prepares the copy fully before the pages are built, and hands it over only after
 * OK. LoadSettings and SaveSettings reach the form through dialog_, so outside Execute they return
 * at once.
 */
#include "report/dataaccess/design/QueryWizard.h"

#include <memory>

#include "platform/gui/Bitmap.h"
#include "report/dataaccess/QueryDataView.h"
#include "report/dataaccess/SQL.h"
#include "report/dataaccess/design/DataDesignRegistrations.h"
#include "report/dataaccess/design/QueryWizardDialog.h"
#include "report/foundation/IniStorage.h"
#include "report/foundation/ResourceManager.h"
#include "report/foundation/WindowUtils.h"

namespace {

constexpr const char* kSection = "QueryWizard";

}  // namespace

TdaQueryWizard::TdaQueryWizard(TComponent* AOwner) : TdaQueryViewWizard(AOwner) {}

String TdaQueryWizard::GetDescription(TClass) { return ppLoadStr(811); }

std::unique_ptr<TBitmap> TdaQueryWizard::GetGlyph(TClass) { return ppLoadBitmap("DAQUERYWIZARD"); }

void TdaQueryWizard::ValidateName(TObject*, const String& aName, bool& aValid) { DoValidateName(aName, aValid); }

bool TdaQueryWizard::Execute() {
  TdaQueryDataView* view = TakeHostView();
  if (!view) return false;
  TdaSQL* viewSQL = view->SQL();
  if (!viewSQL) return false;

  auto dialog = std::make_unique<TdaQueryWizardDialog>(nullptr);
  dialog_ = dialog.get();
  // Declared after the dialog, so it is destroyed first: dialog_ is nil again before the form is
  // freed, whichever way Execute leaves.
  struct Clear {
    TdaQueryWizardDialog*& dialog;
    ~Clear() { dialog = nullptr; }
  } clear{dialog_};

  LoadFromIniStorage();
  // The class goes first, since SetSQL copies into the working query that this call makes.
  dialog->SetSQLClass(viewSQL->ClassType());
  dialog->SetSQL(viewSQL);
  TdaSQL* working = dialog->WorkingSQL();
  working->AddNotify(view);
  dialog->OnValidateName = TdaValidateNameEvent(this, &TdaQueryWizard::ValidateName);

  // Done after the copy, so that the data settings have the last word, and before the pages are
  // built on this query.
  ApplyDataSettings(working);

  dialog->InitializePages();
  bool ok = false;
  // If the view was freed while the dialog was open, Notify has set QueryView() to nil; the edited
  // query is then dropped and the result is false.
  if (dialog->ShowModal() == mrOk && QueryView() == view) {
    TakeWorkingQuery(working);
    SetResultKind(dialog->ResultKind());
    ok = true;
  }
  working->RemoveNotify(view);
  SaveToIniStorage();
  return ok;
}

void TdaQueryWizard::LoadSettings(TppIniStorage* aStorage) {
  if (!aStorage || !dialog_) return;
  Integer left = 0, top = 0;
  // The centred position serves as the default when the storage has no entry yet.
  ppGetCenteredPosition(dialog_->Height(), dialog_->Width(), left, top);
  left = aStorage->ReadInteger(kSection, "FormLeft", left);
  top = aStorage->ReadInteger(kSection, "FormTop", top);
  // The constructor chose poScreenCenter, which would centre the form on showing and override Left
  // and Top.
  dialog_->SetPosition(poDesigned);
  dialog_->SetLeft(left);
  dialog_->SetTop(top);
}

void TdaQueryWizard::SaveSettings(TppIniStorage* aStorage) {
  if (!aStorage || !dialog_) return;
  aStorage->WriteInteger(kSection, "FormLeft", dialog_->Left());
  aStorage->WriteInteger(kSection, "FormTop", dialog_->Top());
}

// ---- registration -----------------------------------------------------------------------------

// The wizard registry registers the class by name as well.
void RegisterQueryWizard() { RegisterDataWizard(ppWizardClass<TdaQueryWizard>()); }

void UnregisterQueryWizard() { UnregisterDataWizard(ppWizardClass<TdaQueryWizard>()); }
