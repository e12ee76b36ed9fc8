/*
 * Holds the session class and settings a data wizard works with, and decides which registered
 * wizards suit a session. A wizard class suits when one of the session's view classes descends
 * from the class the wizard builds. That class comes from a virtual method, so a prototype wizard
 * is made to ask for it and freed at once.
 */
#include "report/dataaccess/design/DataWizard.h"

#include "report/dataaccess/DataDictionary.h"
#include "report/dataaccess/Session.h"
#include "report/dataaccess/design/DataViewClassRegistry.h"

TdaCustomDataWizard::TdaCustomDataWizard(TComponent* AOwner)
    : TppCustomWizard(AOwner), dataSettings_(std::make_unique<TppDataSettings>(this)) {
  SetResultKind(3);
}

TdaCustomDataWizard::~TdaCustomDataWizard() = default;

void TdaCustomDataWizard::SetDataSettings(TppDataSettings* aSettings) {
  if (aSettings) dataSettings_->Assign(aSettings);
}

// The settings keep a plain pointer to the dictionary, so it must be dropped when the dictionary
// reports its removal.
void TdaCustomDataWizard::Notify(TppCommunicator* aCommunicator, Byte aOperation) {
  inherited::Notify(aCommunicator, aOperation);
  if (aOperation == ppopRemove && aCommunicator && aCommunicator == dataSettings_->DataDictionary())
    dataSettings_->SetDataDictionary(nullptr);
}

TClass TdaCustomDataWizard::GetDataSetClass() {
  if (!SessionClass || !SessionClass->CanCreate()) return nullptr;
  // The session exists just for this call; the class it returns does not depend on it.
  std::unique_ptr<TObject> object(SessionClass->NewInstance(nullptr));
  auto* session = dynamic_cast<TdaSession*>(object.get());
  return session ? session->GetDataSetClass() : nullptr;
}

void TdaCustomDataWizard::DoGetDataView(TdaDataView*& aDataView) { OnGetDataView.CallIfAssigned(this, aDataView); }

void RegisterDataWizard(TppWizardClass aWizardClass) { RegisterWizard(aWizardClass); }

void UnregisterDataWizard(TppWizardClass aWizardClass) { UnregisterWizard(aWizardClass); }

TClass daWizardDataViewClass(TClass aWizardClass) {
  if (!aWizardClass || !aWizardClass->InheritsFrom(TdaCustomDataWizard::StaticClass()) || !aWizardClass->CanCreate())
    return nullptr;
  std::unique_ptr<TObject> wizard(aWizardClass->NewInstance(nullptr));
  // The static cast relies on the InheritsFrom test above.
  return static_cast<TdaCustomDataWizard*>(wizard.get())->GetDataViewClass();
}

TClass FindDataViewClassForWizard(TClass aSessionClass, TClass aWizardClass) {
  TClass wanted = daWizardDataViewClass(aWizardClass);
  if (!wanted) return nullptr;
  TStringList classes;
  GetDataViewClassesForSession(aSessionClass, &classes);
  // The order of the session's list decides: if two of its classes descend from the wanted one,
  // the earlier is returned.
  for (int i = 0; i < classes.Count(); ++i)
    if (TClass cls = daDataViewClassOf(classes.Objects(i)); cls && cls->InheritsFrom(wanted)) return cls;
  return nullptr;
}

void GetDataWizards(TClass aSessionClass, TStrings* aList) {
  aList->Clear();
  TStringList wizards;
  GetRegisteredWizards(&wizards, TdaCustomDataWizard::StaticClass());
  for (int i = 0; i < wizards.Count(); ++i) {
    TppWizardClass wizardClass = ppWizardClassOfEntry(&wizards, i);
    // The class found is used here as a yes or no; ProvideDataView in the manager looks it up
    // again when the view is made.
    if (wizardClass && FindDataViewClassForWizard(aSessionClass, wizardClass->Class))
      aList->AddObject(wizards[i], wizards.Objects(i));
  }
}
