// What a component designer window shares with the rest of the system: the list that carries a
// selection, the base form of every component designer, the base of the extra pages other
// libraries put into the designer window, and the process-wide registry of those pages.
//
// `DesignerInterfaces.h`: `TppDesignerSelectionList`; `TppComponentDesigner`, the base form of
// every component designer (its window has a task-bar button of its own: WS_EX_APPWINDOW), with the
// help event `TppHelpEvent` (Sender, help file, keyword, call-help flag, in that order for every
// caller) and the host's form-designer hook, which it owns; `TppDesignModule`, the base of the
// extra pages other libraries put into a designer window, made through its class reference
// (`ppDesignModuleClass<T>()`, a creator taking the tab sheet and the designer, as wizard class
// references do); and the page registry (`RegisterDesignModule`, `UnregisterDesignModule`,
// `GetDesignModules`), one `TppRegList` of (designer class name, page class) pairs whose
// subscribers are the open designers. Registering a pair again leaves it registered, its class
// findable by name.
#pragma once

#include <memory>
#include <vector>

#include "platform/components/Events.h"
#include "platform/gui/Form.h"
#include "platform/runtime/Lists.h"

class TppCustomReport;
class TppDesignModule;
class TppRegList;
class TppRegListSubscriber;
class TStatusBar;
class TTabSheet;

// The objects selected in a designer; nothing is owned.
class TppDesignerSelectionList : public TList {
  KOVAR_CLASS(TppDesignerSelectionList, TList)

  TppDesignerSelectionList() = default;
  TObject* Items(int index) const { return static_cast<TObject*>(Get(index)); }
};

using TppSetSelectionEvent = TMethodRef<void(TppDesignerSelectionList* Components)>;
// Every caller fills the arguments by meaning, in this order.
using TppHelpEvent = TMethodRef<void(TObject* Sender, String& aHelpFile, String& aKeyphrase, bool& aCallHelp)>;

// The report writer's help file.
inline constexpr const char* ppHelpFileName = "DIrazade.hlp";

// The host environment's form designer, as a component designer sees it. Nothing in this system
// supplies one; a designer owns the hook it is given.
class TppFormDesignerHook {
 public:
  virtual ~TppFormDesignerHook() = default;
  // -1 for a default position or size.
  virtual TComponent* CreateComponent(TClass aClass, TComponent* aParent, Integer aLeft, Integer aTop, Integer aWidth,
                                      Integer aHeight) = 0;
  virtual void Modified() = 0;
};

class TppComponentDesigner : public TForm {
  KOVAR_CLASS(TppComponentDesigner, TForm)

  // Subscribes to the page registry for the whole life of the designer.
  explicit TppComponentDesigner(TComponent* AOwner);
  ~TppComponentDesigner() override;

  // Told after every add and delete in the page registry.
  virtual void DesignModulesChanged() {}
  virtual void DoHelp(TObject* Sender, String& aHelpFile, String& aKeyphrase, bool& aCallHelp);
  virtual void SetReport(TppCustomReport* aReport) { report_ = aReport; }
  virtual TppCustomReport* GetReport() { return report_; }
  virtual void UpdateReport(TppCustomReport* aReport) { (void)aReport; }
  virtual TStatusBar* GetStatusBar() { return nullptr; }
  virtual bool QueryTrue() { return true; }
  // Tells the host's form designer, when there is one and the report is being designed there.
  virtual void NotifyModified();
  virtual void LinkedPropertyChanged() {}
  virtual void SetSelection(TppDesignerSelectionList* aSelection) = 0;
  virtual void ShowHelpIndex() {}

  bool HasFormDesignerHook() const { return formDesignerHook_ != nullptr; }
  TppFormDesignerHook* FormDesignerHook() const { return formDesignerHook_.get(); }
  // Takes ownership.
  void SetFormDesignerHook(std::unique_ptr<TppFormDesignerHook> aHook) { formDesignerHook_ = std::move(aHook); }
  void DoSelectionChanged(TppDesignerSelectionList* aSelection);

  TppSetSelectionEvent OnSelectionChanged;
  TppHelpEvent OnHelp;

 protected:
  void CreateParams(TCreateParams& Params) override;

 private:
  TppCustomReport* report_ = nullptr;
  std::unique_ptr<TppFormDesignerHook> formDesignerHook_;
  std::unique_ptr<TppRegListSubscriber> subscriber_;
};

class TppDesignModule : public TComponent {
  KOVAR_CLASS(TppDesignModule, TComponent)

  // Made through its class reference (ppDesignModuleClass), without an owner.
  TppDesignModule(TTabSheet* aTabSheet, TppComponentDesigner* aDesigner);

  bool Active() const { return active_; }
  void SetActive(bool value);
  TTabSheet* TabSheet() const { return tabSheet_; }
  TppComponentDesigner* Designer() const { return designer_; }
  const String& Caption() const { return caption_; }
  Integer PageOrder() const { return pageOrder_; }
  TppCustomReport* Report() const { return report_; }
  Integer LanguageIndex() const { return languageIndex_; }

  virtual void ActiveChanged() {}
  virtual void SetReport(TppCustomReport* aReport) { report_ = aReport; }
  virtual TStatusBar* GetStatusBar();
  virtual void LanguageChanged(Integer aLanguageIndex) { languageIndex_ = aLanguageIndex; }
  virtual void DoHelp(TObject* Sender, String& aHelpFile, String& aKeyphrase, bool& aCallHelp);
  virtual void Activate(bool& aAllow) { aAllow = true; }
  virtual void BeforeTemplateLoad() {}
  virtual void AfterTemplateLoad() {}
  virtual void LoadPreferences() {}
  virtual void SavePreferences() {}
  virtual void BeforeTemplateSave() {}
  virtual void PreviewStarting() {}
  virtual void PreviewEnded() {}
  virtual void CloseQuery(bool& aCanClose) { (void)aCanClose; }
  virtual void DesignerClosing() {}

 protected:
  void SetCaption(const String& value) { caption_ = value; }
  void SetPageOrder(Integer value) { pageOrder_ = value; }

 private:
  bool active_ = false;
  TTabSheet* tabSheet_;
  TppComponentDesigner* designer_;
  String caption_;
  Integer pageOrder_ = 0;
  TppCustomReport* report_ = nullptr;
  Integer languageIndex_ = -1;
};

// A page class reference: the class and its virtual constructor. An object, so that the
// registry's entries can carry it.
class TppDesignModuleClassInfo : public TObject {
  KOVAR_CLASS(TppDesignModuleClassInfo, TObject)

  using TCreator = TppDesignModule* (*)(TTabSheet*, TppComponentDesigner*);
  TppDesignModuleClassInfo(TClass aClass, TCreator aCreator) : Class(aClass), Creator(aCreator) {}

  TClass Class;
  TCreator Creator;

  // A new page; the designer frees it with its pages.
  TppDesignModule* Create(TTabSheet* aTabSheet, TppComponentDesigner* aDesigner) const {
    return Creator(aTabSheet, aDesigner);
  }
};
using TppDesignModuleClass = const TppDesignModuleClassInfo*;

template <class T>
TppDesignModuleClass ppDesignModuleClass() {
  static const TppDesignModuleClassInfo info(T::StaticClass(), [](TTabSheet* aTabSheet, TppComponentDesigner* aDesigner) {
    return static_cast<TppDesignModule*>(new T(aTabSheet, aDesigner));
  });
  return &info;
}

// ---- the page registry ----
// Entries: text the designer form's class name, object the page class reference. Created on
// first use, freed at program end; it owns no class.
TppRegList* GetDesignModuleList();
// Nil class or empty name: nothing. The class is entered into the class registry (and stays
// there when the pair was registered before); a new pair is appended.
void RegisterDesignModule(TppDesignModuleClass aModuleClass, const String& aDesignerClassName);
// Nil class or empty name: nothing. Takes the class out of the class registry and deletes the
// first matching entry; does not create the list.
void UnregisterDesignModule(TppDesignModuleClass aModuleClass, const String& aDesignerClassName);
// Appends, in registration order, the page classes registered under the form class's name.
void GetDesignModules(TClass aDesignerClass, std::vector<TppDesignModuleClass>& aList);
// Whether the list exists yet.
bool DesignModuleListCreated();
// Tests: frees the list when it holds no entry and no subscriber, as before its first use.
void ResetDesignModuleListForTest();
