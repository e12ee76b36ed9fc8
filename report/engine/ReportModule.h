// TppReportModule: a container that travels with a report outside its band layout (the code
// module, the data module). It is attached to one report, streams as the report's child, marks
// the report modified when its children change, and has its own template so that it can be
// saved and loaded alone in the report layout format.
//
// Report modules (`TppReportModule`, `report/engine/ReportModule.h`) attach to a report through a
// two-way notify link, mark it modified when their children change and load through their own
// template the same way. A report finds its modules through those links (`Modules()`), streams them
// after its groups (an empty one only at design time), moves them in `Transfer` and converts them
// with the layout's version; a template load keeps the old modules in the saved report until the
// read succeeded, so a failed load gives them back.
#pragma once

#include <functional>
#include <memory>

#include "report/engine/Template.h"
#include "report/foundation/Relative.h"

class TppCustomReport;
class TppReportModuleTemplate;

// Communicator flag set exactly while a module has no children.
constexpr Word ppcfEmptyModule = 2048;

class TppReportModule : public TppRelative {
  KOVAR_CLASS(TppReportModule, TppRelative)
  using OwnerType = TComponent;

  explicit TppReportModule(TComponent* aOwner);
  ~TppReportModule() override;

  // A module of the given class owned by the report's owner, attached and uniquely named.
  static TppReportModule* CreateForReport(TClass aClass, TppCustomReport* aReport);

  TppCustomReport* Report() const { return report_; }
  // Detaches from the old report, attaches to the new one (nil detaches).
  virtual void SetReport(TppCustomReport* aReport);
  bool Modified() const { return modified_; }
  // Ignored while reading, loading or destroying; True marks the report modified and resets it.
  virtual void SetModified(bool value);
  TppReportModuleTemplate* Template() const { return template_.get(); }
  virtual void SetTemplate(TppReportModuleTemplate* aTemplate);
  // No children; a module holding other things than report objects says so too.
  virtual bool IsEmpty() const { return ChildCount() == 0; }

  virtual void LayoutCleared() {}
  virtual void DoLanguageChanged() {
    if (OnLanguageChanged) OnLanguageChanged(this);
  }
  // After a layout of an older version was read: below 5600 a module without name gets one.
  virtual void Convert(Integer aVersion);

  void Notify(TppCommunicator* aCommunicator, Byte aOperation) override;
  void Transfer(TppRelative* aSource) override;
  void AddChild(TppRelative* aChild) override;
  void InsertChild(int index, TppRelative* aChild) override;
  int RemoveChild(TppRelative* aChild) override;
  TComponent* GetParentComponent() const override;
  // A report attaches, nil detaches, anything else is ignored.
  void SetParentComponent(TComponent* Value) override;

  std::function<void(TppRelative* aChild)> OnChildAdded;
  std::function<void(TppRelative* aChild)> OnChildRemoving;
  std::function<void(TppReportModule* aModule)> OnLanguageChanged;

 protected:
  // A module class whose template does more puts its own in place at construction.
  void UseTemplate(std::unique_ptr<TppReportModuleTemplate> aTemplate) { template_ = std::move(aTemplate); }

 private:
  void ChildArriving();
  void GiveUniqueName();

  TppCustomReport* report_ = nullptr;
  bool modified_ = false;
  std::unique_ptr<TppReportModuleTemplate> template_;
};

// The module's layout alone: loads into a fresh module and takes its children only when the
// whole read succeeded.
class TppReportModuleTemplate : public TppTemplate {
  KOVAR_CLASS(TppReportModuleTemplate, TppTemplate)

  explicit TppReportModuleTemplate(TppReportModule* aModule);
  ~TppReportModuleTemplate() override;

  TppReportModule* Module() const { return module_; }
  void New() override;

 protected:
  bool SaveState() override;
  void ComponentRead(TComponent* aComponent) override;
  void RestoreState(bool aSuccess) override;
  // The module read from the template, while a load runs.
  TppReportModule* LoadedModule() const { return loadedModule_; }

 private:
  TppReportModule* module_;
  TppCustomReport* report_ = nullptr;
  TppReportModule* savedModule_ = nullptr;   // owned during a load
  TppReportModule* loadedModule_ = nullptr;  // owned by Root during a load
};
