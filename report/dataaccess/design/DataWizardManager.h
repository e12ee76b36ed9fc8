// TdaDataWizardManager: how the data workspace creates and edits data views. A new view comes
// from the New dialog (the form registered for TppCustomNewDialog): either a data wizard that
// suits the session builds it, or a view of a chosen class is made and designed. Editing runs
// the view's designer class, a data wizard too. Wizards made here stay the manager's and are
// reused; a wizard component placed on the module's form is used in place of a new one. A view
// a cancelled wizard had asked for is freed. All references (module, current view, wizards) are
// notify links.
#pragma once

#include <memory>
#include <vector>

#include "report/dataaccess/DataSettings.h"
#include "report/foundation/Communicator.h"

class TdaCustomDataWizard;
class TdaDataModule;
class TdaDataView;
class TdaCustomDataView;

class TdaDataWizardManager : public TppCommunicator {
  KOVAR_CLASS(TdaDataWizardManager, TppCommunicator)
  using OwnerType = TComponent;

  explicit TdaDataWizardManager(TComponent* AOwner);
  ~TdaDataWizardManager() override;

  // The data page that owns the manager; set by the page.
  TComponent* DataPage = nullptr;
  Integer LanguageIndex = 0;

  TdaDataModule* DataModule() const { return dataModule_; }
  void SetDataModule(TdaDataModule* aDataModule);
  TppDataSettings* DataSettings() const { return dataSettings_.get(); }
  // Assigns into the manager's own copy.
  void SetDataSettings(TppDataSettings* aSettings);
  // The session class registered for the settings' session type; nil when none.
  TClass GetSessionClass() const;

  // Shows the New dialog and creates the chosen view; true with the view when one was made.
  bool NewDataView(TdaDataView*& aDataView);
  // Runs the view's designer; true when it ran.
  bool EditDataView(TdaCustomDataView* aDataView);

  // The wizard of exactly that class: one in use, else a data wizard component reachable from
  // the data module, else a new one owned by the manager. Nil for a class that is no wizard.
  TdaCustomDataWizard* GetWizard(TClass aWizardClass);
  // Frees a wizard that is not one of the manager's.
  void ReleaseWizard(TdaCustomDataWizard* aWizard);
  // The handler of the wizards' OnGetDataView: makes the view the wizard builds, once.
  void ProvideDataView(TObject* Sender, TdaDataView*& aDataView);
  // A view of the class owned by the data module's owner, uniquely named, a child of the module.
  TdaCustomDataView* CreateDataView(TClass aDataViewClass);
  // The handler of the validate-name events: a pipeline name another view holds is refused.
  void ValidateDataViewName(TObject* Sender, const String& aName, bool& aValid);

  TdaDataView* CurrentDataView() const { return currentView_; }
  const std::vector<TdaCustomDataWizard*>& Wizards() const { return wizards_; }

  void Notify(TppCommunicator* aCommunicator, Byte aOperation) override;

 private:
  void PrepareWizard(TdaCustomDataWizard* aWizard, Byte aInitialTool);
  void SetCurrentView(TdaDataView* aView);
  // The choice after a run: 1 opens the view's designer, 2 previews it.
  void RunNextStep(TdaCustomDataView* aView, Byte aNextStep);

  TdaDataModule* dataModule_ = nullptr;
  std::unique_ptr<TppDataSettings> dataSettings_;
  TdaDataView* currentView_ = nullptr;
  std::vector<TdaCustomDataWizard*> wizards_;
};
