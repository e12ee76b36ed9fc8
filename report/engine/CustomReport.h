// TppCustomReport: the report as a producer with a layout. It keeps its bands sorted by rank,
// its groups outermost first, its data pipeline, columns and units, fires the engine's report
// events and owns the engine. The band kinds are known to TppBandedReport.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/components/Sets.h"
#include "platform/gui/Messages.h"
#include "platform/runtime/StringList.h"
#include "report/engine/Engine.h"
#include "report/foundation/PrinterSetup.h"
#include "report/foundation/Producer.h"
#include "report/foundation/ReportTypes.h"
#include "report/foundation/UserNameIndex.h"

class TBitmap;
class TppBand;
class TppPopupMenu;
class TppCacheManager;
class TppGroup;
class TppReportModule;
class TppReportTemplate;
class TppSubReport;
class TList;
class TWinControl;

KOVAR_ENUM_TYPE(TppNoDataBehavior, ndMessageDialog, ndMessageOnPage, ndBlankPage, ndBlankReport)
using TppNoDataBehaviors = TSet<TppNoDataBehavior>;

using TppNoDataEvent = TMethodRef<void(TObject* Sender, TObject* aDialog, bool& aShowDialog, TObject* aDrawCommand,
                                       bool& aAddDrawCommand)>;

// Band kinds as FindBand and CreateDefaultBands number them.
namespace ppBandKindNo {
constexpr Integer Header = 0, Title = 1, ColumnHeader = 2, GroupHeader = 3, Detail = 4, GroupFooter = 5,
                  ColumnFooter = 6, Summary = 7, Footer = 8, PageStyle = 9;
}

// Designer window messages of a report (wParam ppDesignerMessageParam).
namespace ppDesignerMsg {
constexpr Cardinal NameChanged = 1124, Destroyed = 1126, LayoutChanged = 1127, UnitsChanged = 1129,
                   LanguageChanged = 1134, BandAdded = 1138, BandRemoved = 1139, Printing = 1141,
                   DesignerAttached = 1142, DesignerChanging = 1143, DataPipelineChanged = 1145,
                   UpdateBegins = 1148, UpdateEnds = 1149, ComponentOrderChanged = 1153, DisplayFormats = 1135,
                   CreateDesignControl = 1136, BandDesignControlsCreated = 1137, ParentSizeSwitched = 1144;
}
constexpr WPARAM ppDesignerMessageParam = 5050;

// Report flag-word bits.
constexpr Word ppcfDesigning = 1;
constexpr Word ppcfDesignControlsBeingMade = 64;
constexpr Word ppcfTemplateLoading = 128;
constexpr Word ppcfUpdating = 512;

class TppCustomReport : public TppProducer {
  KOVAR_CLASS(TppCustomReport, TppProducer)
  using OwnerType = TComponent;

  explicit TppCustomReport(TComponent* aOwner);
  // Unsubscribes from its pipeline's events as well as unlinking.
  ~TppCustomReport() override;

  bool CanPrintInBackground() const override { return true; }

  // ---- as a template class of the New items gallery (ppTemplateClass) ----
  static String ClassDescription(TClass aClass);
  // "PPNOREPORTBITMAP"; null while that picture is not compiled in.
  static std::unique_ptr<TBitmap> ClassGlyph(TClass aClass);

  // ---- bands ----
  int BandCount() const { return static_cast<int>(bands_.size()); }
  int GetBandCount() const { return BandCount(); }
  TppBand* GetBand(int index) const { return bands_.at(static_cast<std::size_t>(index)); }
  int IndexOfBand(TppBand* aBand) const;
  // Inserted after every band of the same or a lower rank; a band already listed stays.
  void AddBand(TppBand* aBand);
  void RemoveBand(TppBand* aBand);
  // Orders the band list by rank (a stable text sort).
  // The rank text puts title, header, column header, group headers (outermost first), detail, group
  // footers (innermost first), column footer, footer and summary in print order, with the page
  // style last (first while a page is generated).
  void SortBands();
  // Kinds 3 and 5: the header or footer band of that group; others: the first band of the
  // kind's class. Nil for a kind outside 0-9 or a group index outside the groups.
  TppBand* FindBand(Integer aKind, Integer aGroupIndex = 0) const;
  // Header, detail and footer (with column header and footer for 2 or more columns), only
  // on a report without bands.
  void CreateDefaultBands();
  // The kinds CreateDefaultBands makes (column header and footer follow Columns).
  const std::vector<Integer>& DefaultBandKinds() const { return defaultBandKinds_; }
  void SetDefaultBandKinds(std::vector<Integer> aKinds) { defaultBandKinds_ = std::move(aKinds); }
  // A new band of the kind's class, owned by the report's owner with a unique name.
  TppBand* NewBandOfKind(Integer aKind);
  bool FindComponentByName(const String& aName, int& aBandIndex, int& aComponentIndex) const;
  // The subreports of the bands, in band and component order.
  void GetSubReports(std::vector<TppSubReport*>& aList) const;
  // Depth first: each subreport followed by those of its child report.
  void GetAllSubReports(std::vector<TppSubReport*>& aList) const;

  // ---- groups (owned: a group frees its own bands) ----
  int GetGroupCount() const { return static_cast<int>(groups_.size()); }
  TppGroup* GetGroup(int index) const { return groups_.at(static_cast<std::size_t>(index)); }
  int IndexOfGroup(TppGroup* aGroup) const;
  void AddGroup(TppGroup* aGroup);
  void RemoveGroup(TppGroup* aGroup);
  // Groups are owned in nesting order and own their header and footer bands, which stream as the
  // group's children; a group band's rank carries its group's number, so removing or moving a group
  // re-sorts the band list.
  void MoveGroup(TppGroup* aGroup, int aIndex);

  // ---- modules: attached through their notify link (each module attaches itself) ----
  // In the order they attached.
  std::vector<TppReportModule*> Modules() const;
  // The first attached module of the class (or of a class below it); null when none.
  TppReportModule* FindModule(TClass aModuleClass) const;
  // Frees every attached module.
  void FreeModules();

  // ---- outline ----
  // Appends the report's outline children: the subreports of the bands before the detail band,
  // then the first group or else the detail band's subreports, then the subreports of the
  // bands after it.
  void GetOutlineChildren(TList* aList) const;
  // The outline participant, aParticipant or one below it, whose children hold aObject; null
  // when none does.
  // The outline tree is asked of its participants (`IppOutlineParticipant`): the main report, each
  // group (children: the next inner group; the innermost one holds the detail band's subreports)
  // and each subreport (children: its child report's). A participant's children list is its own,
  // refilled on each request and holding components; a group finds its parent by this search from
  // the main report, so no back links need upkeep when groups move. A changed group setting resets
  // the report; a changed report setting also marks it modified.
  static TComponent* FindOutlineOwner(TComponent* aParticipant, TComponent* aObject);

  // ---- cache managers (not owned here: each is a component of the report) ----
  void AddCacheManager(TppCacheManager* aManager);
  void RemoveCacheManager(TppCacheManager* aManager);
  int CacheManagerCount() const { return static_cast<int>(cacheManagers_.size()); }
  TppCacheManager* GetCacheManager(int index) const { return cacheManagers_.at(static_cast<std::size_t>(index)); }
  // The parent report first, then every own manager from page 0.
  void DiscardCachedPages();

  // ---- published settings ----
  bool AutoStop() const { return autoStop_; }
  void SetAutoStop(bool value) { autoStop_ = value; }
  // A TppDataPipeline; linked both ways, forgotten when freed.
  TppCommunicator* DataPipeline() const { return dataPipeline_; }
  // Components following the report's pipeline, and groups breaking on a field, follow too.
  void SetDataPipeline(TppCommunicator* aPipeline);
  // Every data-aware component with ParentDataPipeline that was on the old pipeline, or on none
  // and naming no field or one the new pipeline has, takes the new one; so do the groups
  // breaking on a field.
  void UpdatePipelineReferences(TppCommunicator* aNew, TppCommunicator* aOld);
  TppNoDataBehaviors NoDataBehaviors() const { return noDataBehaviors_; }
  // Exactly one of ndBlankPage and ndBlankReport stays, the newly chosen one winning;
  // ndMessageOnPage only with ndBlankReport.
  void SetNoDataBehaviors(TppNoDataBehaviors value);
  Integer PageLimit() const { return pageLimit_; }
  void SetPageLimit(Integer value);
  TppPassSettingType PassSetting() const { return passSetting_; }
  void SetPassSetting(TppPassSettingType value);
  bool SaveAsTemplate() const { return saveAsTemplate_; }
  void SetSaveAsTemplate(bool value) { saveAsTemplate_ = value; }
  TppUnitType Units() const { return units_; }
  // Passes the units on to the printer setup, every group and every band.
  void SetUnits(TppUnitType value);
  // The printer setup's page, or while printing as a subreport the space the subreport gives.
  TppPageDef* PageDef() const { return pageArea_ ? pageArea_.get() : PrinterSetup()->PageDef(); }
  // A page of that size without margins in place of the printer setup's.
  void SetSubReportPageArea(Integer aWidth, Integer aHeight);
  // The printer setup's page again (a section prints whole pages of its own).
  void ClearSubReportPageArea() { pageArea_.reset(); }
  Integer PrintableWidth() const;

  // ---- columns ----
  Integer Columns() const { return columns_; }
  // Below 1 gives 1; with 2 or more the column width becomes the printable width divided.
  void SetColumns(Integer value);
  Integer mmColumnWidth() const { return mmColumnWidth_; }
  void SetmmColumnWidth(Integer value) { mmColumnWidth_ = value; }
  Single GetColumnWidth();
  // In Units; capped at the printable width; 0 or less with several columns goes to 1 column.
  void SetColumnWidth(Single value);
  // Outside streaming, a copy in Units; edits to it are written back in mm/1000.
  TStrings* ColumnPositions();
  void SetColumnPositions(TStrings* value);
  TStringList* StoredColumnPositions() const { return storedColumnPositions_.get(); }
  // Allowed unless a designer asks and is refused; without designer nothing is deleted.
  bool ConfirmDeleteBeyond(Integer aWidth, Integer aMessage);

  // Saves and loads the layout; always there.
  TppReportTemplate* Template() const { return template_.get(); }
  void SetTemplate(TppReportTemplate* value);

  bool Modified() const { return modified_; }
  virtual void SetModified(bool value) { modified_ = value; }

  // ---- production state ----
  // The engine the report created; its own generation code works with it.
  TppEngine* Engine() const { return engine_.get(); }
  // The same engine as scripts and designers know the report's Engine: by the abstract base.
  TppCustomEngine* GetEngine() const { return engine_.get(); }
  // The report that starts productions; a child report answers its parent's.
  virtual TppCustomReport* MainReport() { return this; }
  TppCustomReport* GetMainReport() { return MainReport(); }
  virtual TppCustomReport* ParentReport() const { return parentReport_; }
  void SetParentReport(TppCustomReport* aReport);
  bool PrintingAsSubReport() const { return printingAsSubReport_; }
  void SetPrintingAsSubReport(bool value) { printingAsSubReport_ = value; }
  // While a page is generated its components count as printing: a handler that changes one (a sum's
  // colour in a band's BeforeGenerate) neither resizes it nor resets the run.
  bool GeneratingPage() const { return generatingPage_; }
  void SetGeneratingPage(bool value) { generatingPage_ = value; }
  // True while the page in work is generated for the first time.
  bool IsFirstUncachedPage() const { return firstUncachedPage_; }
  void SetFirstUncachedPage(bool value) { firstUncachedPage_ = value; }
  // The generated pages no longer match the layout: the producer's and the engine's state go.
  // The report resets with every change of a band or component; a band knows whether it holds
  // subreports without walking its objects, so a reset is cheap and building a report component by
  // component stays free of a walk over all components per change (`tests/LargeReportTest.cpp`
  // checks 1,000 against 5,000). The saved page states and the engine's counters are reset
  // together: a Reset while a job prints (a preview open) leaves both, so the engine never looks
  // for states that are gone. Every child engine of the report's tree is reset with the report's
  // own.
  void Reset() override;
  Integer ResetCount() const { return resetCount_; }

  // ---- designer ----
  TWinControl* ReportDesigner() const { return reportDesigner_; }
  // Tells the old designer it is about to change and the new one it is attached.
  void SetReportDesigner(TWinControl* aDesigner);
  // Nothing without designer or while the main report generates a page; lParam is the report
  // unless given.
  void SendDesignerMessage(Cardinal aMessage) { SendDesignerMessage(aMessage, reinterpret_cast<LPARAM>(this)); }
  void SendDesignerMessage(Cardinal aMessage, LPARAM aLParam);
  void PostDesignerMessage(Cardinal aMessage) { PostDesignerMessage(aMessage, reinterpret_cast<LPARAM>(this)); }
  void PostDesignerMessage(Cardinal aMessage, LPARAM aLParam);
  bool InDesignState() const { return (Flags() & ppcfDesigning) != 0; }
  // Enters the design state (flags 1, and 64 meanwhile): every band creates its panel and
  // its components their controls.
  void CreateDesignControls();
  // Leaves it (flags 1 and 8 cleared): the bands free their design controls and the cached
  // menus go.
  void FreeDesignControls();
  // The designer's menu for the component's class: made by aCreate the first time, given
  // the popup handler and kept for every later component of that class.
  // One menu per class name: items whose tag is a message number are re-captioned when the language
  // changes, and the menus go when the design state ends. The standard components' item lists stand
  // side by side in `report/engine/ComponentMenus.cpp`; `TppComponent::UpdatePopupMenu` rebinds a
  // shared menu's items to the component about to show it.
  TppPopupMenu* GetPopupMenu(TComponent* aComponent, const std::function<TppPopupMenu*()>& aCreate);
  const TNotifyEvent& PopupMenuHandler() const { return popupMenuHandler_; }
  void SetPopupMenuHandler(const TNotifyEvent& aHandler) { popupMenuHandler_ = aHandler; }
  void BeginUpdate();
  void EndUpdate();
  void SetName(const String& NewName) override;
  void LanguageChanged() override;
  // Event 73 from the pipeline (about to close) makes the cached page states go.
  void EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) override;

  // ---- virtual operations of the report ----
  virtual void GetDescription(String& aText) { aText = String(); }
  // The engine's page end of a report not printing as a subreport: the page's outline.
  virtual void BuildPageOutline() {}
  virtual void ClearEngineStates(Integer aStates) { engine_->RemoveStates(aStates); }
  virtual void SetEngineStates(Integer aStates) { engine_->AddStates(aStates); }
  virtual void GetDrillDownKey(String& aKey) { (void)aKey; }
  virtual String GetStatus() { return String(); }
  virtual void SetStatus(const String& aStatus) { (void)aStatus; }
  virtual void CreateMissingBands() {}
  // A child report below this one has just taken its layout from its own template; nothing
  // here (the main report passes it to its hook).
  virtual void SubReportTemplateLoaded(TppCustomReport* aChildReport) { (void)aChildReport; }
  // Engine call-backs: the end of every page, and a page ready for the publisher.
  virtual void PageEnd();
  virtual void SendPage() {}
  virtual void LayoutChanged();
  virtual void EndFirstPass();
  virtual void ProductionStarted();
  virtual void GenerationStarted();
  // The producer's production and printing states, passed on to every subreport's child.
  // A main report's production begins when its engine first prepares a run and ends, once, when the
  // engine is reset.
  void BeginProduction() override;
  void EndProduction() override;
  // Unless a page is being generated: the engine's pipelines closed, then those of every child
  // report of the tree.
  void CloseEngineDataPipelines();
  // Copies the settings and moves the layout of another report.
  void Transfer(TppRelative* aSource) override;
  void ConvertFromVersion(Integer aVersionNo) override;
  // Tells the devices, cancels a generating engine, raises EPrintError with message 1023.
  void CancelOnError(const Exception& aError) override;
  void GetUserName(String& aName) const override { aName = "Report"; }
  // A screen canvas on which the layout measures its texts when no printer is installed. Kept,
  // so that a caption measured after another finds the device and the font already made.
  TCanvas* ScreenMeasuringCanvas();
  TppCommunicator* FindUserName(const String& aUserName) override;
  // Naming walks no components: a new user name is checked through indexes by folded name, the
  // report's over its bands, objects and groups and the owner's over its components, and the first
  // free number of a default name ("Label7", "ppLabel7") comes from the same indexes, which keep
  // the numbers held under each base asked for (`TppNumberedNames`,
  // `report/foundation/NumberedNames.h`). `benchmarks/` (release preset) times the naming of 1,000
  // and 5,000 labels over a report of 20 bands, renamed and added unnamed (`UserNameBench.cpp`),
  // against a hash set of the same names.
  void MakeUniqueUserName(TComponent* aComponent, String& aUserName) override;
  void DescendantUserNameChanged(TppCommunicator* aDescendant) override;
  // The user names of the bands, their objects and the groups; the bands keep their objects in it.
  TppUserNameIndex& LayoutUserNames() { return layoutUserNames_; }
  void ChangeOwner(TComponent* aNewOwner) override;

  // ---- report events: the handler, then the event id to the subscribers ----
  void DoOnEndColumn();
  void DoOnEndFirstPass();
  void DoOnEndPage();
  void DoOnEndSecondPass();
  void DoOnStartColumn();
  void DoOnStartFirstPass();
  void DoOnStartPage();
  void DoOnStartSecondPass();
  void DoOnNoData(TObject* aDialog, bool& aShowDialog, TObject* aDrawCommand, bool& aAddDrawCommand);
  void SendGenerationStart();

  TNotifyEvent OnEndColumn;
  TNotifyEvent OnEndFirstPass;
  TNotifyEvent OnEndPage;
  TNotifyEvent OnEndSecondPass;
  TppNoDataEvent OnNoData;
  TNotifyEvent OnStartColumn;
  TNotifyEvent OnStartFirstPass;
  TNotifyEvent OnStartPage;
  TNotifyEvent OnStartSecondPass;

  // ---- streaming ----
  const String& PendingPipelineName() const { return pendingPipelineName_; }
  void DefineProperties(TFiler* Filer) override;
  // Notes the pipeline the stream names before its properties are read, so that the
  // pipeline is found by name after loading even when the reference is not resolved.
  void ReadState(TReader* Reader) override;
  // Ends with LoadTemplateLayout.
  void Loaded() override;
  // With SaveAsTemplate set, the report takes its layout from its template's source (file or
  // database) in place of the one it was read with; a failing load keeps that one and raises.
  // A child report tells its main report first; a main report designed as a component keeps
  // the layout it was read with.
  void LoadTemplateLayout();
  // Called by Loaded when the decimal separator is not '.': the memos localise their tab
  // stops (ppLocalizeMemoTabStops by default).
  static std::function<void(TppCustomReport* aReport, char aSeparator)>& MemoTabStopLocalizer();
  // Resolves the pending pipeline name among the pipelines the report reaches.
  void FixUpDataPipelines();
  void Notify(TppCommunicator* aCommunicator, Byte aOperation) override;
  // A report is no component's child in a stream; a child report is its subreport's.
  bool HasParent() const override { return false; }
  // Its bands except group bands, then its groups.
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

  static void Publish(TPublisher<TppCustomReport>& p);

 protected:
  void BeforeDestruction() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  bool IsReadingOrLoading() const;
  // Frees every band and group.
  void FreeLayout();

 private:
  void ColumnPositionsChanged(TObject* Sender);
  // The designer relists the group bands after the group order changed.
  void NotifyGroupBandOrder();
  Integer ToMM(Single aValue);
  Single FromMM(Integer aValue);

  void FreePopupMenus();
  std::unique_ptr<TBitmap> screenMeasuring_;
  // The first band, band object or group holding the name, in that order.
  TppCommunicator* FindUserNameInLayout(const String& aUserName);

  bool autoStop_ = true;
  TWinControl* reportDesigner_ = nullptr;
  // Class name and its menu, owned.
  std::vector<std::pair<String, TppPopupMenu*>> popupMenus_;
  TNotifyEvent popupMenuHandler_;
  std::vector<TppBand*> bands_;
  TppUserNameIndex layoutUserNames_{TppUserNameIndex::TFolding::Ascii};
  std::vector<TppCacheManager*> cacheManagers_;
  std::unique_ptr<TStringList> workingColumnPositions_;
  Integer columns_ = 1;
  Integer mmColumnWidth_ = 0;
  TppCommunicator* dataPipeline_ = nullptr;
  String pendingPipelineName_;
  std::unique_ptr<TppEngine> engine_;
  std::unique_ptr<TppReportTemplate> template_;
  std::unique_ptr<TStringList> storedColumnPositions_;
  std::vector<TppGroup*> groups_;
  bool modified_ = false;
  TppNoDataBehaviors noDataBehaviors_{ndBlankPage};
  Integer pageLimit_ = 0;
  TppCustomReport* parentReport_ = nullptr;
  TppPassSettingType passSetting_ = psOnePass;
  bool printingAsSubReport_ = false;
  std::unique_ptr<TppPageDef> pageArea_;
  bool saveAsTemplate_ = false;
  TppUnitType units_ = utInches;
  Single legacyColumnWidth_ = 0;
  bool generatingPage_ = false;
  bool firstUncachedPage_ = true;
  Integer resetCount_ = 0;
  std::vector<Integer> defaultBandKinds_{ppBandKindNo::Header, ppBandKindNo::Detail, ppBandKindNo::Footer};
};
