// Wizards: non-visual objects that ask a few questions and produce a report layout, a crosstab,
// a label layout or a data view. The bases every wizard shares, the blank report wizard behind
// the designer's "New Report", and the process-wide registry through which the designer and
// the data workspace find wizard classes. A wizard object lives for one run.
//
// Wizards (`report/designer/wizards/Wizard.h`) are communicators created from a class reference for one
// run. A wizard class reference is a `TppWizardClassInfo`: the class and its class functions
// (description, glyph, whether it shows a dialog), made once per class by `ppWizardClass<T>()`, so
// the registry and the New dialog ask a class without making an instance. The registry is
// process-wide and lives on the GUI thread; `RegisterReportWizards` fills it at program start with
// the report wizard and the blank report wizard, the six style and eight layout classes by name,
// and the plain `TppLayoutFactory` (`report/designer/wizards/LayoutFactory.h`). `TppReportWizard`
// (`report/designer/wizards/ReportWizard.h`) generates a layout in screen pixels: a style object
// (`report/designer/wizards/ReportStyle.h`, one table row per style) and a layout object
// (`report/designer/wizards/ReportLayout.h`, one table row per layout; its band layout lives in the
// namespace `ppWizardLayout`, since the engine has a `TppBandLayout` of its own) are made by name
// for one generation and freed after it. What the wizard keeps per field during a run (component,
// label, column width) stays in the wizard, and the group and selection positions are the fields'
// places in `GroupFields` and `SelectedFields`, so choosing never writes into the pipeline's fields
// and groups nest in the order shown. Text is measured through `ppSetWizardTextMetrics`, which
// tests fill with fixed metrics. The header and detail orders are sorted as numbers with a stable
// sort (keys are list positions, so they never tie and are never negative), and the boxes of the
// Block layout by top, then left, as number pairs. The fields overflow the detail band when their
// total width (gaps included) plus the gaps counted once more passes the band: so a row that only
// just fits widens every label to its column without shrinking anything, and a shrink takes w /
// Total × (excess + 15) + 0.5 from each column, rounded half to even, never below 5. The library's
// start-up registers the wizards, their styles, layouts and factory (`RegisterReportWizards`) and
// their 32 x 32 pictures (`WizardGlyphs.h`); `Execute` answers true only when the host supplied a
// report and it was generated. The wizard's form, `TppReportWizardDialog`
// (`report/designer/wizards/ReportWizardDialog.h`), is built in code and exists only while `Execute` runs;
// its control events call the wizard's operations, and the pictures it shows are drawn in code
// (`report/designer/pictures/PageCornerBitmap.h`, `report/designer/pictures/AutoLayoutBitmap.h`).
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
