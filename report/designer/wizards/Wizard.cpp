// Wizard bases and the wizard registry. The registry is process-wide and touched only on the
// GUI thread (registration at start-up, lookups from the designer's dialogs).
#include "report/designer/wizards/Wizard.h"

#include <algorithm>

#include "platform/components/ClassRegistry.h"
#include "report/engine/CustomReport.h"
#include "report/engine/ReportTemplate.h"
#include "report/foundation/IniStorage.h"
#include "report/foundation/ResourceManager.h"
#include "report/foundation/WindowUtils.h"

// Three things meet here: making a wizard from its class reference, passing a wizard's questions
// to the host's event handlers, and keeping the list of wizard classes with two special slots. A
// dialog lists the classes, turns the chosen entry back into a class reference, and creates the
// wizard from it. A run then reaches the host through the Do methods, which leave their arguments
// as they were when no handler is set. The slot setters go through the same register and
// unregister functions as ordinary classes, so a slot's class is also listed.
TppWizard* TppWizardClassInfo::Create(TComponent* aOwner) const {
  auto* wizard = dynamic_cast<TppWizard*>(Class->NewInstance(aOwner));
  if (auto* custom = dynamic_cast<TppCustomWizard*>(wizard)) custom->Caption = GetDescription();
  return wizard;
}

std::unique_ptr<TBitmap> TppWizard::GetGlyph(TClass) { return ppLoadBitmap("PPNOWIZARDBITMAP"); }

// ---- TppCustomWizard ----

void TppCustomWizard::SetLanguage(Byte aLanguage) {
  // The zeroed languageCache_ keeps a value held for the previous language from outlasting the
  // change.
  language_ = aLanguage;
  languageCache_ = 0;
}

void TppCustomWizard::DoGetDataNames(TStrings* aList) {
  if (OnGetDataNames) OnGetDataNames(this, aList);
}

void TppCustomWizard::DoGetFields(const String& aDataName, TStrings* aList) {
  if (OnGetFields) OnGetFields(this, aDataName, aList);
}

// With no handler aValid keeps the value it came in with, so the caller must set it before the
// call.
void TppCustomWizard::DoValidateName(const String& aName, bool& aValid) {
  if (OnValidateName) OnValidateName(this, aName, aValid);
}

// LoadSettings is virtual, so a derived wizard reads its own settings here; the base version reads
// nothing.
void TppCustomWizard::LoadFromIniStorage() {
  std::unique_ptr<TppIniStorage> storage = TppIniStoragePlugIn::CreateInstance();
  LoadSettings(storage.get());
}

void TppCustomWizard::SaveToIniStorage() {
  std::unique_ptr<TppIniStorage> storage = TppIniStoragePlugIn::CreateInstance();
  SaveSettings(storage.get());
}

// ---- TppCustomReportWizard ----

void TppCustomReportWizard::DoCreateReport(const String& aDataName, TppCustomReport*& aReport) {
  if (OnCreateReport) OnCreateReport(this, aDataName, aReport);
}

// ---- TppBlankReportWizard ----

TppBlankReportWizard::TppBlankReportWizard(TComponent* AOwner) : TppCustomReportWizard(AOwner) {
  // Set here as well as in TppWizardClassInfo::Create, so a wizard constructed directly also has
  // its caption.
  Caption = GetDescription(StaticClass());
}

String TppBlankReportWizard::GetDescription(TClass) { return ppLoadStr(579); }

std::unique_ptr<TBitmap> TppBlankReportWizard::GetGlyph(TClass) { return ppLoadBitmap("PPBLANKREPORTWIZARD"); }

bool TppBlankReportWizard::Execute() {
  // Without a handler DoCreateReport leaves report_ alone, so a report from an earlier run would
  // otherwise make this run return true.
  report_ = nullptr;
  DoCreateReport(String(), report_);
  return report_ != nullptr;
}

String TppBlankReportWizard::GetReportText() { return ppReportTemplateName(report_); }

String ppReportTemplateName(TppCustomReport* aReport) {
  if (!aReport || !aReport->Template()) return String();
  return aReport->Template()->GetDescription();
}

// ---- registry ----

namespace {

struct TWizardRegistry {
  std::vector<TppWizardClass> classes;
  TppWizardClass newReportWizard = nullptr;
  TppWizardClass reportWizard = nullptr;
};

TWizardRegistry& Registry() {
  // Built on first use, so a registration made during static initialisation finds a ready list
  // whatever the order of the source files.
  static TWizardRegistry registry;
  return registry;
}

// Compares pointers, which is enough because ppWizardClass<T>() hands out one object per class.
bool IsListed(TppWizardClass aWizardClass) {
  const auto& classes = Registry().classes;
  return std::find(classes.begin(), classes.end(), aWizardClass) != classes.end();
}

// Replaces the class held in a slot: the old one leaves the registry, the new one joins.
void ReplaceSlot(TppWizardClass& aSlot, TppWizardClass aWizardClass) {
  // Must come before the assignment: UnregisterWizard clears the slot holding the class, and would
  // wipe the new value when the same class is set again.
  if (aSlot) UnregisterWizard(aSlot);
  aSlot = aWizardClass;
  RegisterWizard(aWizardClass);
}

}  // namespace

void RegisterWizard(TppWizardClass aWizardClass) {
  if (!aWizardClass || IsListed(aWizardClass)) return;
  RegisterClass(aWizardClass->Class);
  Registry().classes.push_back(aWizardClass);
}

void UnregisterWizard(TppWizardClass aWizardClass) {
  if (!aWizardClass) return;
  UnRegisterClass(aWizardClass->Class);
  TWizardRegistry& registry = Registry();
  auto found = std::find(registry.classes.begin(), registry.classes.end(), aWizardClass);
  // A slot's class is always listed, so a class not found here has no slot to clear.
  if (found == registry.classes.end()) return;
  registry.classes.erase(found);
  if (registry.newReportWizard == aWizardClass) registry.newReportWizard = nullptr;
  if (registry.reportWizard == aWizardClass) registry.reportWizard = nullptr;
}

void GetRegisteredWizards(TStrings* aList, TClass aBaseClass) {
  for (TppWizardClass wizardClass : Registry().classes)
    if (wizardClass->InheritsFrom(aBaseClass))
      aList->AddObject(wizardClass->GetDescription(), const_cast<TppWizardClassInfo*>(wizardClass));
}

void GetRegisteredReportWizards(TStrings* aList) { GetRegisteredWizards(aList, TppCustomReportWizard::StaticClass()); }

TppWizardClass ppWizardClassOfEntry(TStrings* aList, int aIndex) {
  // Gives null when the entry's object is not a class info.
  return dynamic_cast<const TppWizardClassInfo*>(aList->Objects(aIndex));
}

void SetNewReportWizard(TppWizardClass aWizardClass) { ReplaceSlot(Registry().newReportWizard, aWizardClass); }

void SetReportWizard(TppWizardClass aWizardClass) {
  ReplaceSlot(Registry().reportWizard, aWizardClass);
  auto& classes = Registry().classes;
  // Brings a newly appended class to the front, so A, B, R becomes R, A, B. The size test also
  // keeps end() - 1 away from an empty list.
  if (classes.size() > 1) std::rotate(classes.begin(), classes.end() - 1, classes.end());
}

TppWizardClass GetNewReportWizard() { return Registry().newReportWizard; }

TppWizardClass GetReportWizard() { return Registry().reportWizard; }

// Returns a copy, so a caller may register or unregister while looping over it.
std::vector<TppWizardClass> ppRegisteredWizards() { return Registry().classes; }
