// Wizards: non-visual objects that ask a few questions and produce a report layout, a crosstab, a
// label layout or a data view. The bases every wizard shares, the blank report wizard behind the
// designer's "New Report", and the process-wide registry (on the GUI thread) through which the
// designer and the data workspace find wizard classes. A wizard object lives for one run, made from
// a class reference (`TppWizardClassInfo`).
#pragma once

#include <memory>
#include <vector>

#include "platform/components/Events.h"
#include "platform/gui/Bitmap.h"
#include "platform/runtime/StringList.h"
#include "report/foundation/Communicator.h"

class TppCustomReport;
class TppIniStorage;
class TppWizard;

// A wizard class reference: the class and its class functions. Each wizard class declares
//   static String GetDescription(TClass aClass);
//   static std::unique_ptr<TBitmap> GetGlyph(TClass aClass);
//   static bool ShowsDialog(TClass aClass);
// (an inherited one serves when it declares none), and ppWizardClass<T>() makes its reference.
// It is an object so that lists can carry it as an entry's object.
// Made once per class by `ppWizardClass<T>()`, so the registry and the New dialog ask a class
// without making an instance.
class TppWizardClassInfo : public TObject {
  KOVAR_CLASS(TppWizardClassInfo, TObject)

  TppWizardClassInfo(TClass aClass, String (*aDescription)(TClass), std::unique_ptr<TBitmap> (*aGlyph)(TClass),
                     bool (*aDialog)(TClass))
      : Class(aClass), Description(aDescription), Glyph(aGlyph), Dialog(aDialog) {}

  TClass Class;
  String (*Description)(TClass);
  std::unique_ptr<TBitmap> (*Glyph)(TClass);
  bool (*Dialog)(TClass);

  String GetDescription() const { return Description(Class); }
  // The caller owns the bitmap; null when the picture is not compiled in.
  std::unique_ptr<TBitmap> GetGlyph() const { return Glyph(Class); }
  bool ShowsDialog() const { return Dialog(Class); }
  bool InheritsFrom(TClass aAncestor) const { return Class->InheritsFrom(aAncestor); }
  // A new wizard of the class; the owner frees it (the caller, without an owner).
  TppWizard* Create(TComponent* aOwner) const;
};
using TppWizardClass = const TppWizardClassInfo*;

template <class T>
TppWizardClass ppWizardClass() {
  static const TppWizardClassInfo info(T::StaticClass(), &T::GetDescription, &T::GetGlyph, &T::ShowsDialog);
  return &info;
}

class TppWizard : public TppCommunicator {
  KOVAR_CLASS(TppWizard, TppCommunicator)
  using OwnerType = TComponent;

  explicit TppWizard(TComponent* AOwner) : TppCommunicator(AOwner) {}

  // Runs the wizard; true when it produced a result.
  virtual bool Execute() = 0;

  static String GetDescription(TClass aClass) { return aClass->ClassName(); }
  static std::unique_ptr<TBitmap> GetGlyph(TClass aClass);
  static bool ShowsDialog(TClass) { return true; }
};

using TppGetDataNamesEvent = TMethodRef<void(TObject* Sender, TStrings* aList)>;
using TppGetFieldsEvent = TMethodRef<void(TObject* Sender, const String& aDataName, TStrings* aList)>;
using TppValidateNameEvent = TMethodRef<void(TObject* Sender, const String& aName, bool& aValid)>;
using TppCreateReportEvent = TMethodRef<void(TObject* Sender, const String& aDataName, TppCustomReport*& aReport)>;

class TppCustomWizard : public TppWizard {
  KOVAR_CLASS(TppCustomWizard, TppWizard)

  explicit TppCustomWizard(TComponent* AOwner) : TppWizard(AOwner) {}

  bool AskForTitle = true;
  // The description of the class; a wizard made through its class reference gets it there.
  String Caption;
  TppGetDataNamesEvent OnGetDataNames;
  TppGetFieldsEvent OnGetFields;
  TppValidateNameEvent OnValidateName;

  Byte Language() const { return language_; }
  virtual void SetLanguage(Byte aLanguage);
  // What the user wants after a successful run: 0 nothing, 1 open the result, 2 preview it.
  // Every write goes through the setter, which the data wizards override.
  Byte ResultKind() const { return resultKind_; }
  virtual void SetResultKind(Byte aKind) { resultKind_ = aKind; }
  virtual void LoadSettings(TppIniStorage* aStorage) { (void)aStorage; }
  virtual void SaveSettings(TppIniStorage* aStorage) { (void)aStorage; }

  void DoGetDataNames(TStrings* aList);
  // Each entry's object is the pipeline's TppField.
  void DoGetFields(const String& aDataName, TStrings* aList);
  void DoValidateName(const String& aName, bool& aValid);
  // Through a storage object of the selected settings class, freed also on failure.
  void LoadFromIniStorage();
  void SaveToIniStorage();

 protected:
  Integer languageCache_ = 0;

 private:
  Byte language_ = 0;
  Byte resultKind_ = 0;
};

class TppCustomReportWizard : public TppCustomWizard {
  KOVAR_CLASS(TppCustomReportWizard, TppCustomWizard)

  explicit TppCustomReportWizard(TComponent* AOwner) : TppCustomWizard(AOwner) {}

  // The host supplies the report to fill, cleared and bound to the named pipeline.
  TppCreateReportEvent OnCreateReport;

  const String& DataName() const { return dataName_; }
  virtual void SetDataName(const String& aName) { dataName_ = aName; }
  // The report of the last run; not owned.
  virtual TppCustomReport* GetReport() = 0;
  virtual String GetReportText() = 0;

  void DoCreateReport(const String& aDataName, TppCustomReport*& aReport);

 private:
  String dataName_;
};

// Asks the host for a report and hands it back as it is.
class TppBlankReportWizard : public TppCustomReportWizard {
  KOVAR_CLASS(TppBlankReportWizard, TppCustomReportWizard)

  explicit TppBlankReportWizard(TComponent* AOwner);

  static String GetDescription(TClass);
  static std::unique_ptr<TBitmap> GetGlyph(TClass);
  static bool ShowsDialog(TClass) { return false; }

  bool Execute() override;
  TppCustomReport* GetReport() override { return report_; }
  // The name of the report's template: its file or its database name.
  String GetReportText() override;

 private:
  TppCustomReport* report_ = nullptr;
};

// The template's name of a report (file name or database name); empty without a report.
String ppReportTemplateName(TppCustomReport* aReport);

// ---- the registry ----
// Registers the class by name and appends it; nil and a class already listed are ignored.
void RegisterWizard(TppWizardClass aWizardClass);
// Drops the class from the class registry and the list, and from the slot that holds it.
void UnregisterWizard(TppWizardClass aWizardClass);
// Appends, in registration order, one entry per class that inherits from the base: text the
// description, object the class info (a TppWizardClass behind a TObject pointer, see
// ppWizardClassOfEntry). Nothing is cleared first.
void GetRegisteredWizards(TStrings* aList, TClass aBaseClass);
void GetRegisteredReportWizards(TStrings* aList);
TppWizardClass ppWizardClassOfEntry(TStrings* aList, int aIndex);
void SetNewReportWizard(TppWizardClass aWizardClass);
void SetReportWizard(TppWizardClass aWizardClass);
TppWizardClass GetNewReportWizard();
TppWizardClass GetReportWizard();
// The registered classes in order.
std::vector<TppWizardClass> ppRegisteredWizards();
