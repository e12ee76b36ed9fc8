/*
 * Connects designer windows to the extra pages registered for them. A lazily created, process-wide
 * list pairs designer class names with page classes, and each designer subscribes to it while it
 * lives, so a registry change reaches DesignModulesChanged. Pages hold a plain pointer to their
 * designer and pass help and status bar requests on to it.
 */
#include "report/designer/base/DesignerInterfaces.h"

#include "platform/components/ClassRegistry.h"
#include "report/engine/CustomReport.h"
#include "report/foundation/RegList.h"

// ---- TppComponentDesigner ----

TppComponentDesigner::TppComponentDesigner(TComponent* AOwner)
    : TForm(AOwner), subscriber_(std::make_unique<TppRegListSubscriber>()) {
  // The handler is set before subscribing, so no notification can find it missing.
  subscriber_->SetOnChange([this](TppRegListSubscriber*) { DesignModulesChanged(); });
  GetDesignModuleList()->AddSubscriber(subscriber_.get());
}

TppComponentDesigner::~TppComponentDesigner() {
  // The list was given a plain pointer, so the subscriber leaves it before being freed.
  GetDesignModuleList()->RemoveSubscriber(subscriber_.get());
  subscriber_.reset();
  formDesignerHook_.reset();
}

void TppComponentDesigner::CreateParams(TCreateParams& Params) {
  TForm::CreateParams(Params);
  // A task-bar button of its own.
  Params.ExStyle |= WS_EX_APPWINDOW;
}

void TppComponentDesigner::DoHelp(TObject* Sender, String& aHelpFile, String& aKeyphrase, bool& aCallHelp) {
  OnHelp.CallIfAssigned(Sender, aHelpFile, aKeyphrase, aCallHelp);
}

void TppComponentDesigner::NotifyModified() {
  // The hook hears of a change only when a report is set, is in design mode and isn't being
  // destroyed.
  if (!report_ || report_->IsDestroying() || !report_->IsDesigning() || !formDesignerHook_) return;
  formDesignerHook_->Modified();
}

void TppComponentDesigner::DoSelectionChanged(TppDesignerSelectionList* aSelection) {
  OnSelectionChanged.CallIfAssigned(aSelection);
}

// ---- TppDesignModule ----

TppDesignModule::TppDesignModule(TTabSheet* aTabSheet, TppComponentDesigner* aDesigner)
    : TComponent(nullptr), tabSheet_(aTabSheet), designer_(aDesigner) {}

void TppDesignModule::SetActive(bool value) {
  // Stored first, so an ActiveChanged override reads the new state; it runs even when the value is
  // unchanged.
  active_ = value;
  ActiveChanged();
}

TStatusBar* TppDesignModule::GetStatusBar() { return designer_ ? designer_->GetStatusBar() : nullptr; }

void TppDesignModule::DoHelp(TObject* Sender, String& aHelpFile, String& aKeyphrase, bool& aCallHelp) {
  if (designer_) designer_->DoHelp(Sender, aHelpFile, aKeyphrase, aCallHelp);
}

// ---- the registry ----

namespace {

std::unique_ptr<TppRegList>& ListSlot() {
  static std::unique_ptr<TppRegList> list;
  return list;
}

// Both parts must match, so one page class can be registered under several designers and one
// designer can have several pages.
int IndexOfPair(TppRegList* aList, TppDesignModuleClass aModuleClass, const String& aDesignerClassName) {
  for (int i = 0; i < aList->Count(); ++i)
    if (aList->Strings(i) == aDesignerClassName && aList->Objects(i) == aModuleClass) return i;
  return -1;
}

}  // namespace

TppRegList* GetDesignModuleList() {
  std::unique_ptr<TppRegList>& list = ListSlot();
  if (!list) list = std::make_unique<TppRegList>();
  return list.get();
}

bool DesignModuleListCreated() { return ListSlot() != nullptr; }

void RegisterDesignModule(TppDesignModuleClass aModuleClass, const String& aDesignerClassName) {
  if (!aModuleClass || aDesignerClassName.empty()) return;
  RegisterClass(aModuleClass->Class);
  TppRegList* list = GetDesignModuleList();
  // A pair registered again stays as it is, its class findable by name.
  if (IndexOfPair(list, aModuleClass, aDesignerClassName) >= 0) return;
  // The list stores non-const objects; GetDesignModules casts the entry back to the const class
  // reference.
  list->AddObject(aDesignerClassName, const_cast<TppDesignModuleClassInfo*>(aModuleClass));
}

void UnregisterDesignModule(TppDesignModuleClass aModuleClass, const String& aDesignerClassName) {
  if (!aModuleClass || aDesignerClassName.empty()) return;
  UnRegisterClass(aModuleClass->Class);
  // Asking for the list would create it, so its existence is checked first.
  if (!DesignModuleListCreated()) return;
  TppRegList* list = GetDesignModuleList();
  const int index = IndexOfPair(list, aModuleClass, aDesignerClassName);
  if (index >= 0) list->Delete(index);
}

void GetDesignModules(TClass aDesignerClass, std::vector<TppDesignModuleClass>& aList) {
  if (!aDesignerClass || !DesignModuleListCreated()) return;
  TppRegList* list = GetDesignModuleList();
  // Matches the exact class name, so a derived form class doesn't pick up pages registered for its
  // base. Matches are added to whatever aList already holds.
  const String name = aDesignerClass->ClassName();
  for (int i = 0; i < list->Count(); ++i)
    if (list->Strings(i) == name) aList.push_back(static_cast<TppDesignModuleClass>(list->Objects(i)));
}

void ResetDesignModuleListForTest() {
  std::unique_ptr<TppRegList>& list = ListSlot();
  // A live designer still has to remove its subscriber from this same list, so it is kept while
  // any remain.
  if (list && list->Count() == 0 && list->SubscriberCount() == 0) list.reset();
}
