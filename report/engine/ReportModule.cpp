/*
 * Keeps a module tied to its report and carries its contents through template loads. SetReport
 * adds and drops the notify link, and Notify clears the pointer when the report announces its
 * removal. Child changes pass through the overrides here, so the empty flag, the modified mark and
 * the callbacks stay in step. For a load, the template parks the contents in a spare module, then
 * fills the real one from the loaded or the spare module, with ppcfTemplateLoading holding back
 * modified marks until the end.
 */
#include "report/engine/ReportModule.h"

#include "platform/runtime/SysUtils.h"
#include "report/engine/CustomReport.h"

// --- TppReportModule -------------------------------------------------------------------------

TppReportModule::TppReportModule(TComponent* aOwner)
    : TppRelative(aOwner), template_(std::make_unique<TppReportModuleTemplate>(this)) {
  AddFlags(ppcfEmptyModule);
}

// Drops the notify link so that the report keeps no reference to a freed module. Called from a
// destructor, this runs the SetReport of this class even where a descendant overrides it.
TppReportModule::~TppReportModule() { SetReport(nullptr); }

TppReportModule* TppReportModule::CreateForReport(TClass aClass, TppCustomReport* aReport) {
  // The cast is unchecked, so aClass must be TppReportModule or a descendant.
  auto* module = static_cast<TppReportModule*>(aClass->NewInstance(aReport ? aReport->Owner() : nullptr));
  module->SetReport(aReport);
  module->GiveUniqueName();
  return module;
}

void TppReportModule::GiveUniqueName() {
  // The first three letters of the class name give way to "pp": TppReportModule becomes
  // ppReportModule1, or ppReportModule3 if the owner already has 1 and 2. Without an owner the
  // first number is taken untested.
  const String base = "pp" + String(ClassType()->ClassName()).substr(3);
  TComponent* owner = Owner();
  for (int n = 1;; ++n) {
    const String name = base + IntToStr(n);
    if (!owner || !owner->FindComponent(name)) {
      SetName(name);
      return;
    }
  }
}

void TppReportModule::SetReport(TppCustomReport* aReport) {
  // Without this test, setting the same report again would remove and re-add the link for nothing.
  if (report_ == aReport) return;
  if (report_) RemoveNotify(report_);
  report_ = aReport;
  if (report_) AddNotify(report_);
}

void TppReportModule::SetModified(bool value) {
  const auto state = ComponentState();
  if (state.Contains(csReading) || state.Contains(csLoading) || state.Contains(csDestroying)) return;
  // Children that come and go during a template load are no edit by the user, so they must not
  // mark or reset the report.
  if (Flags() & ppcfTemplateLoading) return;
  modified_ = value;
  if (value && report_) {
    report_->SetModified(true);
    report_->Reset();
  }
}

void TppReportModule::SetTemplate(TppReportModuleTemplate* aTemplate) { template_->AssignSettings(aTemplate); }

void TppReportModule::Convert(Integer aVersion) {
  if (aVersion < 5600 && Name().empty()) GiveUniqueName();
}

void TppReportModule::Notify(TppCommunicator* aCommunicator, Byte aOperation) {
  inherited::Notify(aCommunicator, aOperation);
  if (!report_ || aCommunicator != report_) return;
  switch (aOperation) {
    // Cleared directly rather than through SetReport, so nothing is called on the departing
    // report; the destructor's SetReport(nullptr) then finds nothing to undo.
    case ppopRemove: report_ = nullptr; break;
    case ppopTemplateLoading: LayoutCleared(); break;
    case ppopSettingsChange: DoLanguageChanged(); break;
    default: break;
  }
}

void TppReportModule::Transfer(TppRelative* aSource) {
  inherited::Transfer(aSource);
  if (IsEmpty()) AddFlags(ppcfEmptyModule);
  else RemoveFlags(ppcfEmptyModule);
  // The source's report comes along, even when it is nil. That is why New and RestoreState set the
  // module's own report again after a transfer.
  if (auto* source = dynamic_cast<TppReportModule*>(aSource)) SetReport(source->Report());
}

// Runs before the child is added, while IsEmpty still answers for the old state, so the flag is
// cleared just for the first child.
void TppReportModule::ChildArriving() {
  if (IsEmpty()) RemoveFlags(ppcfEmptyModule);
}

void TppReportModule::AddChild(TppRelative* aChild) {
  ChildArriving();
  inherited::AddChild(aChild);
  SetModified(true);
  if (OnChildAdded) OnChildAdded(aChild);
}

void TppReportModule::InsertChild(int index, TppRelative* aChild) {
  ChildArriving();
  inherited::InsertChild(index, aChild);
  SetModified(true);
  if (OnChildAdded) OnChildAdded(aChild);
}

int TppReportModule::RemoveChild(TppRelative* aChild) {
  // Fires while the child is still in place, whereas OnChildAdded fires once the child is in.
  if (OnChildRemoving) OnChildRemoving(aChild);
  const int index = inherited::RemoveChild(aChild);
  if (IsEmpty()) AddFlags(ppcfEmptyModule);
  SetModified(true);
  return index;
}

TComponent* TppReportModule::GetParentComponent() const { return report_; }

void TppReportModule::SetParentComponent(TComponent* Value) {
  if (!Value) SetReport(nullptr);
  else if (auto* report = dynamic_cast<TppCustomReport*>(Value)) SetReport(report);
}

// --- TppReportModuleTemplate -----------------------------------------------------------------

TppReportModuleTemplate::TppReportModuleTemplate(TppReportModule* aModule) : TppTemplate(aModule), module_(aModule) {}

TppReportModuleTemplate::~TppReportModuleTemplate() = default;

bool TppReportModuleTemplate::SaveState() {
  if (!module_ || !inherited::SaveState()) return false;
  report_ = module_->Report();
  savedModule_ = static_cast<TppReportModule*>(module_->ClassType()->NewInstance(nullptr));
  // Set before the transfer, which also attaches the spare module to the report: filling it must
  // not mark that report modified.
  savedModule_->AddFlags(ppcfTemplateLoading);
  savedModule_->Transfer(module_);
  module_->AddFlags(ppcfTemplateLoading);
  return true;
}

void TppReportModuleTemplate::ComponentRead(TComponent* aComponent) {
  // The first module read is kept; later ones do not replace it.
  if (auto* module = dynamic_cast<TppReportModule*>(aComponent); module && !loadedModule_) loadedModule_ = module;
}

void TppReportModuleTemplate::RestoreState(bool aSuccess) {
  // On failure the reader has freed what it created, the loaded module among them.
  if (!aSuccess) loadedModule_ = nullptr;
  // A read that succeeded without meeting a module also falls back to the saved contents.
  if (aSuccess && loadedModule_) module_->Transfer(loadedModule_);
  else if (savedModule_) module_->Transfer(savedModule_);
  delete savedModule_;
  savedModule_ = nullptr;
  delete loadedModule_;
  loadedModule_ = nullptr;
  module_->SetReport(report_);
  report_ = nullptr;
  // Cleared after the transfers and the report's return, so none of them counts as a change.
  module_->RemoveFlags(ppcfTemplateLoading);
  inherited::RestoreState(aSuccess);
}

void TppReportModuleTemplate::New() {
  // Kept aside because the transfer from the blank module, which has no report, detaches this one.
  TppCustomReport* report = module_->Report();
  std::unique_ptr<TppReportModule> empty(static_cast<TppReportModule*>(module_->ClassType()->NewInstance(nullptr)));
  module_->Transfer(empty.get());
  empty.reset();
  module_->SetReport(report);
  inherited::New();
}
