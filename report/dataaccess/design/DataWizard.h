// TdaCustomDataWizard: a wizard that builds or edits a data view. The host (the wizard manager)
// gives it the session class and a copy of the data settings, and hands it the view to fill
// when it asks (OnGetDataView). The registry functions pick the data wizards that suit a
// session: those whose view class a registered view class of the session descends from.
#pragma once

#include <memory>

#include "report/dataaccess/DataSettings.h"
#include "report/designer/wizards/Wizard.h"

class TdaDataView;
class TdaCustomDataWizard;

using TdaGetDataViewEvent = TMethodRef<void(TObject* Sender, TdaDataView*& aDataView)>;

class TdaCustomDataWizard : public TppCustomWizard {
  KOVAR_CLASS(TdaCustomDataWizard, TppCustomWizard)
  using OwnerType = TComponent;

  explicit TdaCustomDataWizard(TComponent* AOwner);
  ~TdaCustomDataWizard() override;

  // The tool (page) the wizard opens on.
  Byte InitialTool = 0;
  TdaGetDataViewEvent OnGetDataView;
  // The session class of the current data settings; nil without one.
  TClass SessionClass = nullptr;
  Integer LanguageIndex = 0;

  TppDataSettings* DataSettings() const { return dataSettings_.get(); }
  // Assigns into the wizard's own settings.
  virtual void SetDataSettings(TppDataSettings* aSettings);

  // A freed dictionary of the settings is forgotten.
  void Notify(TppCommunicator* aCommunicator, Byte aOperation) override;
  virtual TdaDataView* GetDataView() = 0;
  // The database name the built view's template takes.
  virtual String GetDataName() = 0;
  // The session class's dataset class; nil without a session class.
  virtual TClass GetDataSetClass();
  // The data view class the wizard builds (a class function, read on a prototype); nil here.
  virtual TClass GetDataViewClass() const { return nullptr; }

  // Asks the host for the view to fill; nil when it gives none.
  void DoGetDataView(TdaDataView*& aDataView);

 private:
  std::unique_ptr<TppDataSettings> dataSettings_;
};

// The wizard registry's RegisterWizard and UnregisterWizard.
void RegisterDataWizard(TppWizardClass aWizardClass);
void UnregisterDataWizard(TppWizardClass aWizardClass);
// A wizard class's GetDataViewClass, read on a prototype; nil for a class that is no data wizard.
TClass daWizardDataViewClass(TClass aWizardClass);
// The first available view class of the session that descends from the wizard's view class.
TClass FindDataViewClassForWizard(TClass aSessionClass, TClass aWizardClass);
// Clears the list; the registered data wizards, in registration order, that find a view class
// for the session: text the description, object the wizard class (ppWizardClassOfEntry).
void GetDataWizards(TClass aSessionClass, TStrings* aList);
