/*
 * Runs the query designer dialog on a copy of the host view's query and hands the copy over only
 * if the dialog ends with mrOk. Execute sets up the form, shows it and takes the result; meanwhile
 * the form calls back into FormCloseQuery, which decides whether it may close, and into
 * ValidateName. FormCloseQuery and the two settings methods reach the dialog through form_, which
 * is set only while Execute runs.
 */
#include "report/dataaccess/design/QueryDesigner.h"

#include <memory>

#include "platform/gui/Bitmap.h"
#include "report/dataaccess/QueryDataView.h"
#include "report/dataaccess/SQL.h"
#include "report/dataaccess/design/DataDesignRegistrations.h"
#include "report/dataaccess/design/QueryDesignerForm.h"
#include "report/foundation/IniStorage.h"
#include "report/foundation/MessageDialog.h"
#include "report/foundation/ResourceManager.h"
#include "report/foundation/WindowUtils.h"

namespace {

constexpr const char* kSection = "QueryDesigner";

}  // namespace

TdaQueryDesigner::TdaQueryDesigner(TComponent* AOwner) : TdaQueryViewWizard(AOwner) {}

String TdaQueryDesigner::GetDescription(TClass) { return ppLoadStr(810); }

std::unique_ptr<TBitmap> TdaQueryDesigner::GetGlyph(TClass) { return ppLoadBitmap("DAQUERYDESIGNER"); }

TdaQueryDesignerForm* TdaQueryDesigner::CreateForm() { return new TdaQueryDesignerForm(nullptr); }

void TdaQueryDesigner::ValidateName(TObject*, const String& aName, bool& aValid) { DoValidateName(aName, aValid); }

bool TdaQueryDesigner::Execute() {
  TdaQueryDataView* view = TakeHostView();
  if (!view) return false;
  TdaSQL* viewSQL = view->SQL();
  if (!viewSQL) return false;

  std::unique_ptr<TdaQueryDesignerForm> form(form_ ? form_ : CreateForm());
  form_ = form.get();
  // Declared after the unique_ptr, so on leaving it nulls form_ before the form itself is
  // destroyed.
  struct Clear {
    TdaQueryDesignerForm*& form;
    ~Clear() { form = nullptr; }
  } clear{form_};

  // Needs form_ set already, since LoadSettings does nothing without it; the same holds for the
  // save further down.
  LoadFromIniStorage();
  form->SetSQLClass(viewSQL->ClassType());
  form->SetSQL(viewSQL);
  TdaSQL* working = form->WorkingSQL();
  working->AddNotify(view);

  // AllowEditSQL, InitialTool and SQLAsText go in before InitializePages, which uses them to
  // choose the pages and the opening tab.
  form->AllowEditSQL = DataSettings()->AllowEditSQL();
  form->InitialTool = InitialTool;
  form->SQLAsText = viewSQL->EditSQLAsText();
  form->OnValidateName = TdaValidateNameEvent(this, &TdaQueryDesigner::ValidateName);
  form->OnCloseQuery = TCloseQueryEvent(this, &TdaQueryDesigner::FormCloseQuery);

  ApplyDataSettings(working);

  form->InitializePages();
  bool ok = false;
  // The wizard's view may have changed while the dialog was up, so it is compared again before the
  // query is handed over.
  if (form->ShowModal() == mrOk && QueryView() == view) {
    TakeWorkingQuery(working);
    view->RefreshLinkColors(false);
    ok = true;
  }
  working->RemoveNotify(view);
  SaveToIniStorage();
  return ok;
}

void TdaQueryDesigner::FormCloseQuery(TObject*, bool& aCanClose) {
  TdaQueryDesignerForm* form = form_;
  if (!form || form->Cancelled()) return;
  TdaSQL* working = form->WorkingSQL();
  if (!form->OKPressed()) {
    // The close box: a query left as it was closes without a question.
    if (!working || !working->Modified()) return;
    const String text = ppLoadStrFormat(817, {working->DataPipelineName()});
    const Integer answer = ppShowMessageDialog(String(), text, mtConfirmation, TMsgDlgButtons{mbYes, mbNo, mbCancel});
    // No leaves aCanClose as it came, so the form closes without mrOk and the edits are dropped.
    if (answer == mrNo) return;
    if (answer != mrYes) {
      aCanClose = false;
      return;
    }
  }
  if (form->ValidatePages() && working && working->CheckSQL()) {
    // After Yes to the close box no button has set a result; mrOk here is what makes Execute take
    // the query.
    form->SetModalResult(mrOk);
  } else {
    aCanClose = false;
  }
}

void TdaQueryDesigner::LoadSettings(TppIniStorage* aStorage) {
  if (!aStorage || !form_) return;
  Integer left = 0, top = 0;
  ppGetCenteredPosition(form_->Height(), form_->Width(), left, top);
  // The centred position is only the default for a form whose place was never saved.
  left = aStorage->ReadInteger(kSection, "FormLeft", left);
  top = aStorage->ReadInteger(kSection, "FormTop", top);
  const Integer width = aStorage->ReadInteger(kSection, "FormWidth", form_->Width());
  const Integer height = aStorage->ReadInteger(kSection, "FormHeight", form_->Height());
  // The constructor asked for poScreenCenter, which would override the position set next.
  form_->SetPosition(poDesigned);
  form_->SetBounds(left, top, width, height);
}

void TdaQueryDesigner::SaveSettings(TppIniStorage* aStorage) {
  if (!aStorage || !form_) return;
  aStorage->WriteInteger(kSection, "FormLeft", form_->Left());
  aStorage->WriteInteger(kSection, "FormTop", form_->Top());
  aStorage->WriteInteger(kSection, "FormWidth", form_->Width());
  aStorage->WriteInteger(kSection, "FormHeight", form_->Height());
}

// ---- registration -----------------------------------------------------------------------------

// The wizard registry registers the class by name as well.
void RegisterQueryDesigner() { RegisterDataWizard(ppWizardClass<TdaQueryDesigner>()); }

void UnregisterQueryDesigner() { UnregisterDataWizard(ppWizardClass<TdaQueryDesigner>()); }
