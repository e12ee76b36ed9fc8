/*
 * Drives the making and editing of data views, through a wizard or through the view's own Design.
 * The view being worked on is held in currentView_: a wizard asks for it by event, ProvideDataView
 * creates it on the first request, and NewDataView or EditDataView picks it up after the run.
 * Because a view, module or wizard can be freed while a dialog is open, each is linked for
 * notification and Notify clears the pointer. Code that runs after a dialog therefore checks
 * currentView_ again before it touches the view.
 */
#include "report/dataaccess/design/DataWizardManager.h"

#include <algorithm>

#include "platform/gui/Application.h"
#include "report/dataaccess/DataModule.h"
#include "report/dataaccess/DataView.h"
#include "report/dataaccess/Session.h"
#include "report/dataaccess/design/DataViewClassRegistry.h"
#include "report/dataaccess/design/DataWizard.h"
#include "report/engine/DataPipeline.h"
#include "report/foundation/DialogOperations.h"
#include "report/foundation/Forms.h"

TdaDataWizardManager::TdaDataWizardManager(TComponent* AOwner)
    : TppCommunicator(AOwner), dataSettings_(std::make_unique<TppDataSettings>(this)) {}

TdaDataWizardManager::~TdaDataWizardManager() {
  SetCurrentView(nullptr);
  SetDataModule(nullptr);
  // Walks a copy, so the loop stays valid even if wizards_ changes while the links are being
  // removed.
  for (TdaCustomDataWizard* wizard : std::vector<TdaCustomDataWizard*>(wizards_)) RemoveNotify(wizard);
  wizards_.clear();
}

void TdaDataWizardManager::SetDataModule(TdaDataModule* aDataModule) {
  if (aDataModule == dataModule_) return;
  if (dataModule_) RemoveNotify(dataModule_);
  dataModule_ = aDataModule;
  if (dataModule_) AddNotify(dataModule_);
}

void TdaDataWizardManager::SetDataSettings(TppDataSettings* aSettings) {
  if (aSettings) dataSettings_->Assign(aSettings);
}

TClass TdaDataWizardManager::GetSessionClass() const { return ::GetSessionClass(dataSettings_->SessionType()); }

// Moves the removal link from the old view to the new one. Assigning currentView_ directly would
// leave the manager unaware that the view was freed.
void TdaDataWizardManager::SetCurrentView(TdaDataView* aView) {
  if (aView == currentView_) return;
  if (currentView_) RemoveNotify(currentView_);
  currentView_ = aView;
  if (currentView_) AddNotify(currentView_);
}

// Must run before every Execute: wizards are reused, so one may still carry the language, session
// class, settings or opening tool of an earlier run.
void TdaDataWizardManager::PrepareWizard(TdaCustomDataWizard* aWizard, Byte aInitialTool) {
  aWizard->InitialTool = aInitialTool;
  aWizard->LanguageIndex = LanguageIndex;
  aWizard->SetLanguage(static_cast<Byte>(LanguageIndex));
  aWizard->OnGetDataView = TdaGetDataViewEvent(this, &TdaDataWizardManager::ProvideDataView);
  aWizard->OnValidateName = TppValidateNameEvent(this, &TdaDataWizardManager::ValidateDataViewName);
  aWizard->SessionClass = GetSessionClass();
  aWizard->SetDataSettings(dataSettings_.get());
}

void TdaDataWizardManager::RunNextStep(TdaCustomDataView* aView, Byte aNextStep) {
  if (!aView) return;
  if (aNextStep == 1) {
    EditDataView(aView);
  } else if (aNextStep == 2) {
    // The preview may free the view; the manager lets go of it first.
    if (aView == currentView_) SetCurrentView(nullptr);
    aView->Preview();
  }
}

bool TdaDataWizardManager::NewDataView(TdaDataView*& aDataView) {
  aDataView = nullptr;
  // The form is owned by the unique_ptr and outlives ShowModal, so the selection can still be read
  // from the dialog's lists below.
  std::unique_ptr<TppForm> form(ppCreateReplaceableForm(TppCustomNewDialog::StaticClass(), Application.Get()));
  auto* dialog = dynamic_cast<TppCustomNewDialog*>(form.get());
  if (!dialog) return false;
  form->SetLanguageIndex(LanguageIndex);
  GetAvailableDataViewClasses(dialog->GetTemplateClasses());
  GetDataWizards(GetSessionClass(), dialog->GetWizardClasses());
  TObject* selection = form->ShowModal() == mrOk ? dialog->GetSelection() : nullptr;
  if (!selection) return false;

  Byte nextStep = 0;
  // The selection is either a wizard's registry entry or a view class entry; the type of the
  // object tells which list it came from.
  if (auto* wizardClass = dynamic_cast<const TppWizardClassInfo*>(selection)) {
    TdaCustomDataWizard* wizard = GetWizard(wizardClass->Class);
    if (wizard) {
      PrepareWizard(wizard, 0);
      if (wizard->Execute()) {
        // The cast gives null when the wizard finished without asking for a view, and then there
        // is nothing to name.
        if (auto* view = dynamic_cast<TdaCustomDataView*>(currentView_))
          view->Template()->DatabaseSettings()->SetName(wizard->GetDataName());
        nextStep = wizard->ResultKind();
      } else if (TdaDataView* made = currentView_) {
        // The link is removed before the delete, and the local pointer keeps the view reachable
        // for it.
        SetCurrentView(nullptr);
        delete made;
      }
      ReleaseWizard(wizard);
    }
  } else if (TClass viewClass = daDataViewClassOf(selection)) {
    if (TdaCustomDataView* view = CreateDataView(viewClass)) {
      // Set before Design opens, so that a view freed during the design is noticed by Notify and
      // not used below.
      SetCurrentView(view);
      view->SetLanguageIndex(LanguageIndex);
      view->CreateDefaults();
      view->Design();
      nextStep = view->NextStep();
    }
  }

  // Both branches leave their result in currentView_. It is null when the wizard was cancelled,
  // when no view could be created or when the view has been freed meanwhile.
  auto* view = dynamic_cast<TdaCustomDataView*>(currentView_);
  const bool made = view != nullptr;
  if (made) {
    aDataView = view;
    RunNextStep(view, nextStep);
  }
  SetCurrentView(nullptr);
  return made;
}

bool TdaDataWizardManager::EditDataView(TdaCustomDataView* aDataView) {
  if (!aDataView) return false;
  // Set before the wizard runs, so that ProvideDataView hands out this view instead of creating
  // another.
  SetCurrentView(aDataView);
  TClass designerClass = aDataView->GetDesignerClass();
  TdaCustomDataWizard* wizard = designerClass ? GetWizard(designerClass) : nullptr;
  bool result = false;
  Byte nextStep = 0;
  if (wizard) {
    PrepareWizard(wizard, aDataView->SelectedTool());
    if (wizard->Execute()) {
      // If the view was freed while the wizard ran, Notify has cleared currentView_ and the
      // comparison fails, so aDataView is not touched.
      if (currentView_ == aDataView) aDataView->Template()->DatabaseSettings()->SetName(wizard->GetDataName());
      result = true;
      nextStep = wizard->ResultKind();
    }
    ReleaseWizard(wizard);
  } else {
    aDataView->SetLanguageIndex(LanguageIndex);
    aDataView->Design();
    result = true;
    nextStep = aDataView->NextStep();
  }
  // Only the preview is followed up here. A next step of 1, which reopens the designer after
  // NewDataView, has no effect after an edit. The view is let go before Preview, as in
  // RunNextStep.
  if (nextStep == 2 && currentView_ == aDataView) {
    SetCurrentView(nullptr);
    aDataView->Preview();
  }
  SetCurrentView(nullptr);
  return result;
}

TdaCustomDataWizard* TdaDataWizardManager::GetWizard(TClass aWizardClass) {
  if (!aWizardClass || !aWizardClass->InheritsFrom(TdaCustomDataWizard::StaticClass())) return nullptr;
  auto find = [&]() -> TdaCustomDataWizard* {
    // Compares for the exact class, so a wizard of a descendant class is not taken for its
    // ancestor.
    for (TdaCustomDataWizard* wizard : wizards_)
      if (wizard->ClassType() == aWizardClass) return wizard;
    return nullptr;
  };
  if (TdaCustomDataWizard* wizard = find()) return wizard;
  if (dataModule_) {
    // Adopts all the data wizards the pick list gives, not just the class asked for, and skips
    // those already held. Each is linked, so it leaves wizards_ when it is freed; the search is
    // then repeated.
    TppCommunicatorPickList placed(dataModule_, TdaCustomDataWizard::StaticClass());
    for (int i = 0; i < placed.Count(); ++i) {
      auto* wizard = dynamic_cast<TdaCustomDataWizard*>(placed.Objects(i));
      if (wizard && std::find(wizards_.begin(), wizards_.end(), wizard) == wizards_.end()) {
        wizards_.push_back(wizard);
        AddNotify(wizard);
      }
    }
    if (TdaCustomDataWizard* wizard = find()) return wizard;
  }
  if (!aWizardClass->CanCreate()) return nullptr;
  // The manager is passed as owner, and the wizard stays in wizards_ for the next call.
  auto* wizard = static_cast<TdaCustomDataWizard*>(aWizardClass->NewInstance(this));
  wizards_.push_back(wizard);
  AddNotify(wizard);
  return wizard;
}

void TdaDataWizardManager::ReleaseWizard(TdaCustomDataWizard* aWizard) {
  // Wizards from GetWizard are in wizards_, so they survive this call and can be reused.
  if (aWizard && std::find(wizards_.begin(), wizards_.end(), aWizard) == wizards_.end()) delete aWizard;
}

void TdaDataWizardManager::ProvideDataView(TObject* Sender, TdaDataView*& aDataView) {
  // A wizard may ask several times during one run; later requests get the view made by the first.
  if (!currentView_) {
    auto* wizard = dynamic_cast<TdaCustomDataWizard*>(Sender);
    if (!wizard) {
      aDataView = nullptr;
      return;
    }
    TClass viewClass = FindDataViewClassForWizard(GetSessionClass(), wizard->ClassType());
    if (!viewClass) {
      aDataView = nullptr;
      return;
    }
    // CreateDataView can return null, for instance without a data module; the wizard then receives
    // null.
    SetCurrentView(CreateDataView(viewClass));
  }
  aDataView = currentView_;
}

TdaCustomDataView* TdaDataWizardManager::CreateDataView(TClass aDataViewClass) {
  if (!dataModule_ || !aDataViewClass || !aDataViewClass->InheritsFrom(TdaCustomDataView::StaticClass()) ||
      !aDataViewClass->CanCreate())
    return nullptr;
  // The owner is the module's owner, while the module itself becomes the parent further down. The
  // name is made unique before the view joins the module.
  auto* view = static_cast<TdaCustomDataView*>(aDataViewClass->NewInstance(dataModule_->Owner()));
  String name;
  dataModule_->GetUniqueName(view, name);
  view->SetName(name);
  view->SetParent(dataModule_);
  return view;
}

void TdaDataWizardManager::ValidateDataViewName(TObject* Sender, const String& aName, bool& aValid) {
  (void)Sender;
  aValid = true;
  auto* view = dynamic_cast<TdaCustomDataView*>(currentView_);
  if (!view || !dataModule_) return;
  // Looks for a pipeline of the view whose name differs from the one entered, and only then asks
  // the module. With a single pipeline named Orders, entering Orders again passes at once, since
  // the module would report that name as taken by the view itself; entering Items is checked.
  for (int i = 0; i < view->GetDataPipelineCount(); ++i)
    if (TppDataPipeline* pipeline = view->GetDataPipeline(i); pipeline && pipeline->UserName() != aName) {
      aValid = dataModule_->IsDataPipelineNameFree(aName);
      return;
    }
}

// The three checks are independent and compare pointers only, so nothing is read from the object
// that is going away.
void TdaDataWizardManager::Notify(TppCommunicator* aCommunicator, Byte aOperation) {
  inherited::Notify(aCommunicator, aOperation);
  if (aOperation != ppopRemove || !aCommunicator) return;
  if (aCommunicator == currentView_) currentView_ = nullptr;
  if (aCommunicator == dataModule_) dataModule_ = nullptr;
  std::erase(wizards_, aCommunicator);
}
