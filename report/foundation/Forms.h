// TppForm, the base of the report writer's windows, and the registry of replaceable dialogs:
// engines never name a concrete dialog; they ask the registry for the form class registered
// for an abstract dialog class (TppCustomPrintDialog, TppCustomPreviewer ...) and talk to
// the form only through that abstract class, so a program can put a form of its own in
// place of any dialog by registering it.
#pragma once

#include <memory>

#include "platform/gui/Bitmap.h"
#include "platform/gui/Form.h"
#include "platform/gui/ProgressBar.h"
#include "platform/gui/Timer.h"
#include "platform/runtime/StringList.h"
#include "report/foundation/Page.h"
#include "report/foundation/ReportTypes.h"

class TCustomEdit;
class TppPrinter;
class TppBackgroundPrintSettings;

class TppForm : public TForm {
  KOVAR_CLASS(TppForm, TForm)
  using OwnerType = TComponent;

  // Builds from the base layout registered for TppForm (a centred dialog) and, on top of
  // it, the concrete class's own layout when it has one.
  explicit TppForm(TComponent* aOwner);

  bool CloseQuery() override;

  virtual void DoCustomEvent() { OnCustomHook.CallIfAssigned(this); }
  // Concrete dialogs reload their captions in the new language.
  virtual void LanguageChanged() {}
  // Concrete dialogs arrange their controls for the report.
  virtual void ReportAssigned() {}

  Integer LanguageIndex() const { return languageIndex_; }
  void SetLanguageIndex(Integer value);
  TComponent* Report() const { return report_; }
  void SetReport(TComponent* value);
  // Keeps a modal dialog open (ModalResult none) and shows the text in a warning box.
  void ShowWarning(const String& aMessage);
  // Commits a pending edit: the exit handler of the active edit box runs.
  void ExitActiveEdit();
  void GetCenteredPosition(Integer& aLeft, Integer& aTop);
  // A length between form and screen resolution, rounded half to even.
  Integer ScaleToScreen(Integer aValue);
  Integer ScaleToForm(Integer aValue);

  void Notification(TComponent* AComponent, TOperation Operation) override;

  TNotifyEvent OnActivateHook;
  TNotifyEvent OnCustomHook;
  TNotifyEvent OnCloseQueryHook;
  TNotifyEvent OnDestroyHook;

 protected:
  void Activate() override;
  void BeforeDestruction() override;

 private:
  Integer languageIndex_ = 0;
  TComponent* report_ = nullptr;
};

// The up-down of the report writer's dialogs: sits inside an edit's right edge and draws
// its own arrows.
class TppUpDown : public TUpDown {
  KOVAR_CLASS(TppUpDown, TUpDown)
  using OwnerType = TComponent;

  explicit TppUpDown(TComponent* aOwner);
  // An up-down owned by the edit's owner, inside the edit's right edge.
  static TppUpDown* CreateForEdit(TCustomEdit* aEdit);

 protected:
  void Paint() override;
};

// ---- abstract dialogs --------------------------------------------------------------------

class TppCustomPreviewer : public TppForm {
  KOVAR_CLASS(TppCustomPreviewer, TppForm)
  using TppForm::TppForm;
  // The preview's viewer; none in the base.
  virtual TComponent* GetViewer() { return nullptr; }
  // Called once the producer applied its preview form settings.
  virtual void AfterPreviewFormSettings() {}
};

class TppCustomPrintDialog : public TppForm {
  KOVAR_CLASS(TppCustomPrintDialog, TppForm)
  using TppForm::TppForm;

  virtual void SetPageRequest(TppPageRequest* aPageRequest) { PageRequest = aPageRequest; }
  // The dialog's own background print settings (none in the base); the setter copies.
  virtual TppBackgroundPrintSettings* GetBackgroundPrintSettings() { return nullptr; }
  virtual void SetBackgroundActive(bool value) { (void)value; }
  virtual void SetBackgroundPrintSettings(TppBackgroundPrintSettings* aSettings) { (void)aSettings; }
  // Called once the producer has filled the dialog.
  virtual void Init() {}

  bool AllowPrintToArchive = false;
  bool AllowPrintToFile = false;
  String ArchiveFileName;
  String DeviceType;
  String TextFileName;
  TppPageRequest* PageRequest = nullptr;
  TppPrinter* Printer = nullptr;
  bool PrinterChanged = false;
  bool PrintToArchive = false;
  bool PrintToFile = false;
  Word Designing = 0;  // bit 0: the producer's owner is being designed
};

class TppCustomCancelDialog : public TppForm {
  KOVAR_CLASS(TppCustomCancelDialog, TppForm)

  explicit TppCustomCancelDialog(TComponent* aOwner);

  const String& StatusText() const { return statusText_; }
  void SetStatusText(const String& value);
  // The concrete dialog shows the text.
  virtual void StatusTextChanged() {}
  // Shows the dialog modally; once the modal loop runs, OnStartHook fires once, and the
  // producer prints inside the loop.
  TModalResult ShowModalStart();
  bool Modal() const { return modal_; }
  TTimer* StartTimer() const { return timer_; }

  TNotifyEvent OnStartHook;
  // Kept for the concrete dialog; the producer sets 1, by which a cancel dialog enables its
  // Cancel button.
  Byte ReservedByte = 0;

 protected:
  void DoShow() override;
  void DoHide() override;
  void BeforeDestruction() override;

 private:
  void TimerFired(TObject* Sender);
  // Gives the form that was active before the dialog its state back.
  void RestorePriorForm();

  TCustomForm* priorForm_ = nullptr;
  bool modal_ = false;
  String statusText_;
  TTimer* timer_ = nullptr;  // owned as a component
};

class TppCustomPrintToFileSetupDialog : public TppForm {
  KOVAR_CLASS(TppCustomPrintToFileSetupDialog, TppForm)
  using TppForm::TppForm;
  void SetCurrentReport(TComponent* aReport) {
    currentReport_ = aReport;
    CurrentReportChanged();
  }
  TComponent* CurrentReport() const { return currentReport_; }
  // The concrete dialog loads the report's text-file settings.
  virtual void CurrentReportChanged() {}

 private:
  TComponent* currentReport_ = nullptr;
};

// Picks the name of a layout kept in a table: open mode (0) or save mode (1).
class TppCustomTemplateDialog : public TppForm {
  KOVAR_CLASS(TppCustomTemplateDialog, TppForm)
  using TppForm::TppForm;
  ~TppCustomTemplateDialog() override;

  // The pipeline is not owned; its removal is noticed.
  virtual void SetDataPipeline(TComponent* aPipeline);
  TComponent* DataPipeline() const { return dataPipeline_; }
  virtual String GetTemplateName() { return templateName_; }
  virtual void SetTemplateName(const String& aName) { templateName_ = aName; }
  virtual TStrings* GetTemplateNames() { return &templateNames_; }
  virtual void SetTemplateNames(TStrings* aNames) { templateNames_.Assign(aNames); }
  void Notification(TComponent* AComponent, TOperation Operation) override;

  static constexpr Integer kOpenMode = 0, kSaveMode = 1;
  Integer Mode = kOpenMode;
  // The field of the pipeline that holds the layouts' names.
  String NameField;

 private:
  TComponent* dataPipeline_ = nullptr;
  String templateName_;
  TStringList templateNames_;
};

// Reports an error met while reading a layout; answered with mrIgnore, mrAll or mrCancel.
class TppCustomTemplateErrorDialog : public TppForm {
  KOVAR_CLASS(TppCustomTemplateErrorDialog, TppForm)
  using TppForm::TppForm;
  virtual String GetMessage() { return message_; }
  virtual void SetMessage(const String& aMessage) { message_ = aMessage; }

 private:
  String message_;
};

// The dialogs that hand their values back through an apply handler.
class TppCustomApplyDialog : public TppForm {
  KOVAR_CLASS(TppCustomApplyDialog, TppForm)
  using TppForm::TppForm;
  void DoApply() { OnApply.CallIfAssigned(this); }
  TNotifyEvent OnApply;
};

// A barcode's symbology, orientation, bar sizes (in the report's units) and options.
class TppCustomBarCodeDialog : public TppCustomApplyDialog {
  KOVAR_CLASS(TppCustomBarCodeDialog, TppCustomApplyDialog)
  using TppCustomApplyDialog::TppCustomApplyDialog;
  String AddOnCode;
  bool AutoEncode = false;
  Single BarWidth = 0;
  bool BearerBars = false;
  bool CalcCheckDigit = false;
  TppBarCodeOrientation Orientation = orLeftToRight;
  TppBarCodeType BarCodeType = bcCode39;
  TppUnitType Units = utInches;
  Single WideBarRatio = 3;
};

// The report's groups edited as a whole. A host may offer its own texts for the data fields
// (FieldDescriptions); each is turned into a field name and pipeline by the event.
using TppGetBreakDescriptionEvent =
    TMethodRef<void(TObject* Sender, const String& aDescription, String& aFieldName, TComponent*& aDataPipeline)>;
class TppCustomGroupDialog : public TppForm {
  KOVAR_CLASS(TppCustomGroupDialog, TppForm)
  using TppForm::TppForm;
  virtual TStrings* GetFieldDescriptions() { return nullptr; }
  virtual void SetFieldDescriptions(TStrings* aDescriptions) { (void)aDescriptions; }
  void DoGetBreakDescription(const String& aDescription, String& aFieldName, TComponent*& aDataPipeline) {
    OnGetBreakDescription.CallIfAssigned(this, aDescription, aFieldName, aDataPipeline);
  }
  TppGetBreakDescriptionEvent OnGetBreakDescription;
};

// The designer's grid: shown and snapped to, sizes in screen pixels.
class TppCustomGridDialog : public TppForm {
  KOVAR_CLASS(TppCustomGridDialog, TppForm)
  using TppForm::TppForm;
  bool SnapToGrid = false;
  bool DisplayGrid = false;
  Integer GridSizeX = 8;
  Integer GridSizeY = 8;
};

// A display format typed or picked from sample and format pairs (the two joined by #1).
class TppCustomFormatDialog : public TppForm {
  KOVAR_CLASS(TppCustomFormatDialog, TppForm)
  using TppForm::TppForm;
  virtual String GetDisplayFormat() { return displayFormat_; }
  virtual void SetDisplayFormat(const String& aFormat) { displayFormat_ = aFormat; }
  virtual TStrings* GetDisplayFormats() { return &displayFormats_; }
  virtual void SetDisplayFormats(TStrings* aFormats) { displayFormats_.Assign(aFormats); }

 private:
  String displayFormat_;
  TStringList displayFormats_;
};

// A memo's lines.
class TppCustomMemoDialog : public TppForm {
  KOVAR_CLASS(TppCustomMemoDialog, TppForm)
  using TppForm::TppForm;
  virtual TStrings* GetLines() { return &lines_; }
  virtual void SetLines(TStrings* aLines) { lines_.Assign(aLines); }

 private:
  TStringList lines_;
};

// A DB text's reset group: the report's group descriptions and the chosen index, -1 none.
class TppCustomDBTextDialog : public TppForm {
  KOVAR_CLASS(TppCustomDBTextDialog, TppForm)
  using TppForm::TppForm;
  virtual TStrings* GetGroups() { return &groups_; }
  virtual void SetGroups(TStrings* aGroups) { groups_.Assign(aGroups); }
  Integer ResetGroupIndex = -1;

 private:
  TStringList groups_;
};

// A DB calc's calculation type (TppDBCalcType order) and reset group.
class TppCustomDBCalcDialog : public TppCustomDBTextDialog {
  KOVAR_CLASS(TppCustomDBCalcDialog, TppCustomDBTextDialog)
  using TppCustomDBTextDialog::TppCustomDBTextDialog;
  Integer CalcType = 0;
};

// The field a rich text inserts: the pipeline's field names in, the chosen one out.
class TppCustomMailMergeDialog : public TppForm {
  KOVAR_CLASS(TppCustomMailMergeDialog, TppForm)
  using TppForm::TppForm;
  virtual TStrings* GetFields() { return &fields_; }
  virtual void SetFields(TStrings* aFields) { fields_.Assign(aFields); }
  virtual String GetSelectedField() { return String(); }

 private:
  TStringList fields_;
};

// The rich text editor: its text as lines whose file and stream operations read and write rich
// text; with the mail-merge flag the user may insert data fields.
class TppCustomRTFEditor : public TppForm {
  KOVAR_CLASS(TppCustomRTFEditor, TppForm)
  using TppForm::TppForm;
  // The editor's text; none in the base.
  virtual TStrings* GetLines() { return nullptr; }
  bool MailMerge() const { return mailMerge_; }
  void SetMailMerge(bool value) { mailMerge_ = value; }

 private:
  bool mailMerge_ = false;
};

// A report's data pipeline and its detail band's pipeline; neither is owned, and a pipeline
// freed meanwhile is forgotten.
class TppCustomDataDialog : public TppForm {
  KOVAR_CLASS(TppCustomDataDialog, TppForm)
  using TppForm::TppForm;
  ~TppCustomDataDialog() override {
    SetDataPipeline(nullptr);
    SetDetailDataPipeline(nullptr);
  }
  TComponent* DataPipeline() const { return dataPipeline_; }
  void SetDataPipeline(TComponent* aPipeline) { Watch(dataPipeline_, detailDataPipeline_, aPipeline); }
  TComponent* DetailDataPipeline() const { return detailDataPipeline_; }
  void SetDetailDataPipeline(TComponent* aPipeline) { Watch(detailDataPipeline_, dataPipeline_, aPipeline); }
  // Fills the dialog from Report and the two pipelines.
  virtual void Initialize() {}
  void Notification(TComponent* AComponent, TOperation Operation) override {
    inherited::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == dataPipeline_) dataPipeline_ = nullptr;
    if (AComponent == detailDataPipeline_) detailDataPipeline_ = nullptr;
  }

 private:
  // The other slot may hold the same pipeline: its notice stays while either does.
  void Watch(TComponent*& aSlot, TComponent* aOther, TComponent* aPipeline) {
    if (aSlot == aPipeline) return;
    if (aSlot && aSlot != aOther) aSlot->RemoveFreeNotification(this);
    aSlot = aPipeline;
    if (aSlot) aSlot->FreeNotification(this);
  }
  TComponent* dataPipeline_ = nullptr;
  TComponent* detailDataPipeline_ = nullptr;
};

#define KOVAR_ABSTRACT_DIALOG(Name, Base) \
  class Name : public Base {              \
    KOVAR_CLASS(Name, Base)               \
    using Base::Base;                     \
  };
// A component's place and size in the report's units, and its ties to its parent.
class TppCustomPositionDialog : public TppCustomApplyDialog {
  KOVAR_CLASS(TppCustomPositionDialog, TppCustomApplyDialog)
  using TppCustomApplyDialog::TppCustomApplyDialog;
  struct TValues {
    Single Left = 0, Top = 0, Width = 0, Height = 0;
    bool ParentWidth = false, ParentHeight = false;
    // Stretchables only.
    Single BottomOffset = 0, OverFlowOffset = 0, StopPosition = 0;
  };
  TComponent* Component = nullptr;
  TppUnitType Units = utInches;
  // Given before the dialog shows; what it holds when it applies is taken over.
  TValues Values;
};

// A band's height, bottom offset, print position and print count in the report's units.
class TppCustomBandPositionDialog : public TppCustomApplyDialog {
  KOVAR_CLASS(TppCustomBandPositionDialog, TppCustomApplyDialog)
  using TppCustomApplyDialog::TppCustomApplyDialog;
  struct TValues {
    Single Height = 0, BottomOffset = 0, PrintPosition = 0;
    Integer PrintCount = 0;
  };
  TComponent* Band = nullptr;
  TppUnitType Units = utInches;
  TValues Values;
};
KOVAR_ABSTRACT_DIALOG(TppCustomNoDataDialog, TppForm)
KOVAR_ABSTRACT_DIALOG(TppCustomAutoSearchDialog, TppForm)
KOVAR_ABSTRACT_DIALOG(TppCustomTextSearchSettingsDialog, TppForm)
KOVAR_ABSTRACT_DIALOG(TppCustomCalcDialog, TppForm)
// The calculation order of a band's variables; the band is shown selected.
class TppCustomCalcOrderDialog : public TppForm {
  KOVAR_CLASS(TppCustomCalcOrderDialog, TppForm)
  using TppForm::TppForm;
  // Selects the band (or other report object) whose variables are listed.
  virtual void SetBand(TObject* aBand) = 0;
  virtual TObject* GetBand() = 0;
};

// The pages a page-style band prints on. Given before the dialog shows; after OK they hold the
// choice: psPageList with the text as typed and its pages, or another setting.
class TppCustomPageSettingDialog : public TppForm {
  KOVAR_CLASS(TppCustomPageSettingDialog, TppForm)
  using TppForm::TppForm;
  TppPageSettingType PageSetting = psAll;
  TStringList PageList;
  String ValidPages;
};
KOVAR_ABSTRACT_DIALOG(TppCustomOutlineSettingsDialog, TppForm)
KOVAR_ABSTRACT_DIALOG(TppCustomPageSetupDialog, TppForm)
KOVAR_ABSTRACT_DIALOG(TppCustomAboutDialog, TppForm)
KOVAR_ABSTRACT_DIALOG(TdaCustomLinkDataViewDialog, TppForm)
KOVAR_ABSTRACT_DIALOG(TppCustomDataSettingsDialog, TppForm)
#undef KOVAR_ABSTRACT_DIALOG

// A variable's timing: when it calculates and resets (TppVarEventType indexes, -1 for none) and
// the component each side depends on; the report's pipelines and groups, by text with the
// component as object, to choose from. The components are the caller's, for one modal run.
class TppCustomCalcTimingDialog : public TppForm {
  KOVAR_CLASS(TppCustomCalcTimingDialog, TppForm)
  using TppForm::TppForm;
  virtual void SetDataPipelines(TStrings* aPipelines) { CopyInto(dataPipelines_, aPipelines); }
  virtual void SetGroups(TStrings* aGroups) { CopyInto(groups_, aGroups); }
  TStrings* DataPipelines() { return &dataPipelines_; }
  TStrings* Groups() { return &groups_; }
  Integer CalcType = -1;
  TComponent* CalcComponent = nullptr;
  Integer ResetType = -1;
  TComponent* ResetComponent = nullptr;

 private:
  static void CopyInto(TStringList& aList, TStrings* aFrom) {
    if (aFrom) aList.Assign(aFrom);
    else aList.Clear();
  }
  TStringList dataPipelines_;
  TStringList groups_;
};

// A template class reference of the New items gallery: the class and its class functions
// (caption and picture), so the gallery asks a class without making an instance. Template
// classes (data views, reports) declare
//   static String ClassDescription(TClass aClass);
//   static std::unique_ptr<TBitmap> ClassGlyph(TClass aClass);
// (an inherited one serves), and ppTemplateClass<T>() makes the reference, which lists carry
// as an entry's object.
class TppTemplateClassInfo : public TObject {
  KOVAR_CLASS(TppTemplateClassInfo, TObject)

  TppTemplateClassInfo(TClass aClass, String (*aDescription)(TClass), std::unique_ptr<TBitmap> (*aGlyph)(TClass))
      : Class(aClass), Description(aDescription), Glyph(aGlyph) {}

  TClass Class;
  String (*Description)(TClass);
  std::unique_ptr<TBitmap> (*Glyph)(TClass);

  String GetDescription() const { return Description(Class); }
  // The caller owns the bitmap; null when the class has none.
  std::unique_ptr<TBitmap> GetGlyph() const { return Glyph(Class); }
};
using TppTemplateClass = const TppTemplateClassInfo*;

template <class T>
TppTemplateClass ppTemplateClass() {
  static const TppTemplateClassInfo info(T::StaticClass(), &T::ClassDescription, &T::ClassGlyph);
  return &info;
}

// The New items gallery: the opener fills the wizard list (objects: wizard class references)
// and the template list (objects: TppTemplateClassInfo); after OK GetSelection answers the
// chosen entry's object, nil when none.
class TppCustomNewDialog : public TppForm {
  KOVAR_CLASS(TppCustomNewDialog, TppForm)
  using TppForm::TppForm;
  virtual TObject* GetSelection() = 0;
  // A slot of the gallery's interface that no dialog fills and no opener calls.
  virtual TObject* GetSelectionInfo() { throw EAbstractError("Abstract error"); }
  virtual TStrings* GetWizardClasses() = 0;
  virtual TStrings* GetTemplateClasses() = 0;
  virtual void SetWizardClasses(TStrings* aClasses) = 0;
  virtual void SetTemplateClasses(TStrings* aClasses) = 0;
};

// The form that configures a crosstab (the crosstab library cannot be named here): given the
// crosstab, its report and the main report's language before it shows.
class TppCustomCrossTabDesignerForm : public TppForm {
  KOVAR_CLASS(TppCustomCrossTabDesignerForm, TppForm)
  using TppForm::TppForm;
  TComponent* CrossTab = nullptr;
};

// Which component a stretchable shifts after: the candidates by description with the component
// as object, the first being the entry for none; ItemIndex is the choice.
class TppCustomShiftDialog : public TppForm {
  KOVAR_CLASS(TppCustomShiftDialog, TppForm)
  using TppForm::TppForm;
  TStringList Candidates;
  int ItemIndex = 0;
};

// The choice of a subreport's drill-down component: its Report is the child report; the
// candidates' names (the "none" entry first) and the current choice go in, the choice comes out.
class TppCustomDrillDownDialog : public TppForm {
  KOVAR_CLASS(TppCustomDrillDownDialog, TppForm)
  using TppForm::TppForm;
  virtual TStrings* GetComponents() { return &components_; }
  virtual void SetComponents(TStrings* aNames) { components_.Assign(aNames); }
  const String& ComponentName() const { return componentName_; }
  void SetComponentName(const String& value) { componentName_ = value; }

 private:
  TStringList components_;
  String componentName_;
};

// ---- the registry ----
// Replaces any earlier registration of the abstract class; the form class is also
// registered by name with the class registry.
void RegisterReplaceableForm(TClass aAbstractClass, TClass aFormClass);
// The registered form class leaves the class registry too.
void UnregisterReplaceableForm(TClass aAbstractClass);
// Null when nothing is registered: callers then go on without the dialog.
TClass GetReplaceableFormClass(TClass aAbstractClass);
// Creates a form of the class registered for the abstract class, built from its layouts;
// null when none is registered.
TppForm* ppCreateReplaceableForm(TClass aAbstractClass, TComponent* aOwner);
