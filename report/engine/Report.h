// TppReport: the report component forms and data modules hold, the main report of its tree.
// It owns the page-state cache manager and answers the engine's cache call-backs, runs the
// engine on its publisher's page requests and publishes the pages, holds the report's
// parameters, builds the outline and reads the stream properties of older layouts. Autosearch
// reaches a stand-in for now.
#pragma once

#include <memory>
#include <vector>

#include "report/engine/BandedReport.h"
#include "report/foundation/BackgroundTransfer.h"
#include "report/foundation/OutlineSettings.h"

class TppAutoSearchField;
class TppCacheManager;
class TStrings;
class TppOutline;
class TppParameterList;

using TppOutlineNodeCreateEvent = TMethodRef<void(TObject* Sender, TObject* aNode, bool& aAccept)>;
using TppSubReportTemplateLoadedEvent = TMethodRef<void(TppCustomReport* aChildReport)>;

class TppReport : public TppBandedReport, public IppOutlineParticipant, public IppAutoSearchFields {
  KOVAR_CLASS(TppReport, TppBandedReport)
  using OwnerType = TComponent;

  explicit TppReport(TComponent* aOwner);
  ~TppReport() override;

  bool CachePages() const { return cachePages_; }
  // Ignored while a page is generated; the publisher takes it at the next job.
  void SetCachePages(bool value);
  TppOutlineReportSettings* OutlineSettings() const { return outlineSettings_.get(); }
  void SetOutlineSettings(TppOutlineReportSettings* value);
  // The report's parameter list, made on first use: owned by the report's owner, the
  // report's child with a unique name, freed with the report.
  // Made on first use, owned by the report's owner and held as the report's child outside its
  // ordinary children: it streams after the bands, groups and modules, a list read or placed as the
  // report's child replaces the one it had, `Transfer` and template loads move it with the layout,
  // and the report frees it. Autosearch fields are held the same way: `Transfer` frees the report's
  // own and moves the source's, so a template load leaves exactly the layout's fields.
  TppParameterList* GetParameters();
  // Copies the parameters of the list given (nil empties the report's); the report keeps its
  // own list.
  void SetParameters(TppParameterList* aList);
  bool HasParameters() const { return parameters_ != nullptr; }
  // A cleared layout has no parameters.
  void FreeParameters();
  const String& ParametersEditor() const { return parametersEditor_; }
  void SetParametersEditor(const String& value) { parametersEditor_ = value; }
  TppCacheManager* CacheManager() const { return cacheManager_; }
  // Puts another manager (a component of this report) in place of the current one, which is
  // freed; tests give the report a manager whose streams fail.
  void ReplaceCacheManager(TppCacheManager* aManager);

  // ---- legacy values read from older layouts ----
  const String& LegacyDataSourceName() const { return legacyDataSourceName_; }
  Double LegacyRowSpacing() const { return legacyRowSpacing_; }
  TPrinterOrientation LegacyOrientation() const { return legacyOrientation_; }
  const String& LegacyPrintCompleteHandler() const { return legacyPrintCompleteHandler_; }

  // ---- outline: the report is the root of its tree ----
  TList* GetOutlineChildren() override;
  TComponent* GetOutlineParent() override { return nullptr; }
  TClass GetNodeCreatorClass() override;
  // The report's outline, made and initialized on first use; owned.
  // Built afresh when a page request starts a new run; a reset outside page generation frees it.
  TppOutline* GetOutline();
  TppOutline* OutlineIfMade() const { return outline_; }
  // With the outline enabled, a copy of the tree on the page in work.
  void BuildPageOutline() override;
  // Event 88 (parameters Node and Accept), then OnOutlineNodeCreate with what the
  // subscribers left; Sender is the participant whose node it is.
  // The handler may change or refuse the node it is given, not others.
  void DoOnOutlineNodeCreate(TObject* Sender, TObject* aNode, bool& aAccept);
  TppOutlineSettings* GetOutlineSettings() override;
  void OutlineSettingsChanged() override;

  // ---- overrides ----
  // "Main: " and the pipeline's user name, or "No Data Pipeline Assigned".
  void GetDescription(String& aText) override;
  String GetStatus() override;
  // Unless a page is being generated the outline goes too.
  void Reset() override;
  void SetStatus(const String& aStatus) override;
  void GetDrillDownKey(String& aKey) override { (void)aKey; }
  // Calls the template hook when one is assigned.
  void SubReportTemplateLoaded(TppCustomReport* aChildReport) override;
  void SendPage() override;
  void PageRequested(TObject* Sender, TppPageRequest* aRequest) override;
  // A generation runs while the engine generates requested pages.
  bool Generating() const override;
  void PrintToDevices() override;
  void Cancel() override;
  void SetLanguage(TppLanguageType aLanguage) override;
  void ConvertFromVersion(Integer aVersionNo) override;
  // A source's parameter list and autosearch fields move here too; the report's own fields
  // go, as its bands do.
  void Transfer(TppRelative* aSource) override;
  void ChangeOwner(TComponent* aNewOwner) override;
  void DefineProperties(TFiler* Filer) override;

  // ---- the relative tree: a parameter list placed or read as a child becomes the report's,
  // and the one it had is freed ----
  void AddChild(TppRelative* aChild) override;
  void InsertChild(int index, TppRelative* aChild) override;
  // 0 for the parameter list.
  int IndexOfChild(TppRelative* aChild) const override;
  int RemoveChild(TppRelative* aChild) override;
  void Notify(TppCommunicator* aCommunicator, Byte aOperation) override;
  // What the base streams, then the parameter list.
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  void Loaded() override;
  // The autosearch values first (the dialog when asked for); nothing is printed when the
  // dialog is cancelled.
  void Print() override;
  // ---- autosearch: the fields are children of the report (and streamed with it), freed
  // with it, and forgotten when freed elsewhere ----
  Integer GetAutoSearchFieldCount() const { return static_cast<Integer>(autoSearchFields_.size()); }
  TppAutoSearchField* GetAutoSearchField(Integer index) const;
  // The first field on that pipeline and field, ignoring case; nullptr when none.
  TppAutoSearchField* AutoSearchCriteriaByName(const String& aPipelineName, const String& aFieldName) const;
  // Fires event 66 with the new field as "aAutoSearchField".
  TppAutoSearchField* CreateAutoSearchCriteria(const String& aPipelineName, const String& aFieldName,
                                               bool aMandatory, const String& aExpression,
                                               TppSearchOperatorType aOperator);
  TppAutoSearchField* CreateAutoSearchField(const String& aTableName, const String& aFieldName, bool aMandatory,
                                            const String& aExpression, TppSearchOperatorType aOperator,
                                            TppDataType aDataType, const String& aFieldAlias);
  // One sentence of every criterion; the lines hold those with a value.
  String GetAutoSearchDescription();
  void GetAutoSearchDescriptionLines(TStrings* aLines);
  // A report's criteria are its children in the relative tree: listed apart from the bands (like
  // the parameter list), components of the report's owner, streamed after the bands and freed with
  // the report. A criterion a data view made for this report from one of its own (its `DataView`
  // set) is the view's: the report lists it but neither streams it nor frees it in `Transfer`, and
  // does not take it from the view's ownership, since the view makes it anew from its query when it
  // loads.
  void FreeAutoSearchFields();
  // A background job's copies of the fields, and the fresh report taking them.
  Integer AutoSearchFieldCount() const override { return GetAutoSearchFieldCount(); }
  std::unique_ptr<TPersistent> CopyAutoSearchField(Integer aIndex) const override;
  void AddAutoSearchField(TPersistent* aCopy) override;
  void AssignAutoSearchField(Integer aIndex, TPersistent* aCopy) override;
  // The registered dialog asks for the values when ShowAutoSearchDialog is set and the report
  // has fields; false when it is cancelled.
  // The form registered for `TppCustomAutoSearchDialog` gets the criteria through
  // `IppAutoSearchDialog` (`report/engine/AutoSearchDialog.h`); nothing prints when it is
  // cancelled, and on OK the values reach `OnGetAutoSearchValues`, whose handler applies them to
  // the data.
  bool DisplayAutoSearchDialog() override;
  // Pages from n on are generated again (subreports ask for it).
  void DiscardPagesFrom(Integer aPageNo);

  // ---- events ----
  void DoBeforeAutoSearchDialogCreate();
  void DoAfterAutoSearchDialogCreate();
  void DoOnAutoSearchDialogClose();
  void DoOnGetAutoSearchValues();
  TNotifyEvent AfterAutoSearchDialogCreate;
  TNotifyEvent BeforeAutoSearchDialogCreate;
  TNotifyEvent OnAutoSearchDialogClose;
  TNotifyEvent OnGetAutoSearchValues;
  TppOutlineNodeCreateEvent OnOutlineNodeCreate;
  // Not published: told of each child report that loads its own template. A template load of
  // this report keeps it, and Transfer copies it.
  TppSubReportTemplateLoadedEvent TemplateHook;

  static void Publish(TPublisher<TppReport>& p);

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  bool PrepareAutoSearch();
  // Takes a parameter list in place of the report's; false for other children.
  bool TakeParameterList(TppRelative* aChild);
  // Lists an autosearch field; false for other children.
  bool TakeAutoSearchField(TppRelative* aChild);
  TppAutoSearchField* NewAutoSearchField(const String& aFieldName, bool aMandatory, const String& aExpression,
                                         TppSearchOperatorType aOperator);

  bool cachePages_ = false;
  bool showingFromPrint_ = false;
  TppCacheManager* cacheManager_ = nullptr;  // a component of the report
  TppOutline* outline_ = nullptr;             // a component of the report
  std::unique_ptr<TppOutlineReportSettings> outlineSettings_;
  std::unique_ptr<TList> outlineChildren_;
  TppParameterList* parameters_ = nullptr;  // owned; a component of the report's owner
  std::vector<TppAutoSearchField*> autoSearchFields_;  // owned, in order; components of the report's owner
  String parametersEditor_;
  String legacyDataSourceName_;
  Double legacyRowSpacing_ = 0;
  TPrinterOrientation legacyOrientation_ = poPortrait;
  String legacyPrintCompleteHandler_;
};

// Registers the report classes, the band classes, the standard components (through the
// component registry) and the parameter classes for streaming and lets pipeline lists find a
// component's main report. Call once at start-up.
// A program that prints reports calls it at start-up (the payroll's journal dialog does, as it
// registers).
void RegisterReportClasses();
