// TppGroup: divides the report's records into runs that share a break value (a field of a
// pipeline, or the text of a text component). It holds the report's group list place, its
// header and footer bands and the settings they read, the break test the engine calls after
// each record move, the page numbers of the current run, and the keep-together snapshot that
// lets a run that does not fit start again on the next page.
#pragma once

#include <memory>
#include <vector>

#include "report/engine/Cache.h"
#include "report/foundation/OutlineSettings.h"
#include "report/foundation/ReportTypes.h"

class TppBand;
class TppCustomReport;
class TppCustomText;
class TppDataPipeline;
class TppPage;
class IppDeviceResolution;

using TppGetBreakValueEvent = TMethodRef<void(TObject* Sender, String& BreakValue)>;

// A setting changed by a handler while pages are generated does not reset the report: the run keeps
// its saved pages and the change counts from the next run.
class TppGroup : public TppCacheable, public IppOutlineParticipant {
  KOVAR_CLASS(TppGroup, TppCacheable)
  using OwnerType = TComponent;

  explicit TppGroup(TComponent* aOwner);
  ~TppGroup() override;

  TppCustomReport* Report() const { return report_; }
  // Leaves the old report's group list and joins the end of the new one's.
  void SetReport(TppCustomReport* aReport);
  // Its index in the report's group list; -1 without report.
  Integer GroupNo() const;

  TppBand* HeaderBand() const { return headerBand_; }
  TppBand* FooterBand() const { return footerBand_; }
  // Called by the group bands; a band attached to another group first leaves that one.
  void SetHeaderBand(TppBand* aBand);
  void SetFooterBand(TppBand* aBand);
  void BandDestroyed(TppBand* aBand);
  void UpdateBandCaptions();
  // "Group [n]: " and the break field's display name or the break component's description.
  String GetDescription();
  // The designer relists both bands (the report changed its group order).
  void NotifyBandOrder();

  // ---- published settings ----
  const String& BreakName() const { return breakName_; }
  void SetBreakName(const String& value);
  TppBreakType BreakType() const { return breakType_; }
  void SetBreakType(TppBreakType value);
  // A TppDataPipeline, linked both ways; not owned.
  TppCommunicator* DataPipeline() const { return dataPipeline_; }
  void SetDataPipeline(TppCommunicator* aPipeline);
  bool HeaderForOrphanedFooter() const { return headerForOrphanedFooter_; }
  void SetHeaderForOrphanedFooter(bool value) { headerForOrphanedFooter_ = value; }
  // Excludes NewPage and NewColumn: setting one clears the other side.
  bool KeepTogether() const { return keepTogether_; }
  void SetKeepTogether(bool value);
  bool NewPage() const { return newPage_; }
  void SetNewPage(bool value);
  bool NewColumn() const { return newColumn_; }
  void SetNewColumn(bool value);
  bool ReprintOnSubsequentPage() const { return reprintOnSubsequentPage_; }
  void SetReprintOnSubsequentPage(bool value);
  bool ReprintOnSubsequentColumn() const { return reprintOnSubsequentColumn_; }
  void SetReprintOnSubsequentColumn(bool value);
  bool ResetPageNo() const { return resetPageNo_; }
  void SetResetPageNo(bool value);
  Integer Tag() const { return tag_; }
  void SetTag(Integer value) { tag_ = value; }
  // The thresholds in the report's units; kept in mm thousandths.
  Single NewPageThreshold() const;
  void SetNewPageThreshold(Single value);
  Single NewColumnThreshold() const;
  void SetNewColumnThreshold(Single value);
  Integer mmNewPageThreshold() const { return mmNewPageThreshold_; }
  void SetmmNewPageThreshold(Integer value) { mmNewPageThreshold_ = value; }
  Integer mmNewColumnThreshold() const { return mmNewColumnThreshold_; }
  void SetmmNewColumnThreshold(Integer value) { mmNewColumnThreshold_ = value; }
  TppUnitType Units() const { return units_; }
  void SetUnits(TppUnitType value) { units_ = value; }

  // Owned; the setter copies.
  TppOutlineSettings* OutlineSettings() const { return outlineSettings_.get(); }
  void SetOutlineSettings(TppOutlineSettings* value) { outlineSettings_->Assign(value); }

  TNotifyEvent AfterGroupBreak;
  TNotifyEvent BeforeGroupBreak;
  TppGetBreakValueEvent OnGetBreakValue;

  // ---- breaking ----
  // For btCustomField: the text component of the report's bands named BreakName; else null.
  TppCustomText* GetBreakComponent() const;
  // The current record's break value, after OnGetBreakValue and the scripts (event 31).
  String GetBreakValue();
  // After a record move: breaks when the value changed (case-sensitive) or the pipeline is empty.
  // Groups break where the engine looks: after each record move it asks every group, innermost
  // first; the outermost group that broke and all groups inside it mark their header and footer
  // bands due, and the pipeline steps back so the footers show the run's last record. The engine,
  // not the outermost footer, leaves the record advance pending once the whole footer list has
  // printed, so a group without bands cannot stall the run; the first header due completes the
  // advance.
  void CheckBreak();
  // Marks the break: both bands become due; event 68.
  void SetBreaking();
  void ResetBreakValue();
  // Start of a generation run.
  void InitForRun();
  void GenerationStarted() {}
  void ClearPageNumbers();
  bool Breaking() const { return breaking_; }
  void SetBreakingFlag(bool value) { breaking_ = value; }
  Integer BreakNo() const { return breakNo_; }
  void SetBreakNo(Integer value) { breakNo_ = value; }
  const String& BreakValue() const { return breakValue_; }
  const String& PriorValue() const { return priorValue_; }

  // ---- page numbers of the current run ----
  Integer FirstPageNo() const { return firstPageNo_; }
  void SetFirstPageNo(Integer value) { firstPageNo_ = value; }
  Integer LastPageNo() const { return lastPageNo_; }
  Integer FirstColumn() const { return firstColumn_; }
  void SetFirstColumn(Integer value) { firstColumn_ = value; }
  bool IsFirstPage() const;
  Integer GetPageNo() const;
  Integer GetPageCount() const { return lastPageNo_ - firstPageNo_ + 1; }
  // The run's last page is the engine's page; the saved pages of the run learn the numbers.
  // A group is a cacheable with its own page-state record (page numbers of its run, break number,
  // kept-together mark); the page-numbering group writes its final page numbers back into the saved
  // records of its run's pages.
  void SetLastPageNo();

  // The footer closed the run: AfterGroupBreak, and the next run's number.
  void EndRun();

  // ---- events ----
  void DoAfterGroupBreak();
  void DoBeforeGroupBreak();
  void DoBeforeHeader();
  void DoBeforeFooter();

  // ---- keep together ----
  bool KeptTogether() const { return keptTogether_; }
  void SetKeptTogether(bool value) { keptTogether_ = value; }
  // Once per production: the group's own cache manager and page copy.
  void PrepareKeepTogether();
  void ClearKeepTogether();
  // The header of a new run: snapshot of every report object and of the page.
  // The snapshot goes into the group's own cache manager and is rewound to when the run does not
  // fit; afterwards the report's own managers point the objects back at their streams
  // (`TppCacheManager::BindSlots`), and the snapshot's bookmarks are released when it is replaced
  // or goes; a manager whose discard notices are off also clears quietly.
  void StartKeepTogether();
  // Back to the snapshot: the run starts again on the next page.
  void RewindKeepTogether();
  TppCacheManager* KeepTogetherCache() const { return keepTogetherCache_; }
  // Rewinds so far; the outline drops the node of a run that moved to the next page.
  Integer RewindCount() const { return rewindCount_; }

  // ---- pipelines and names ----
  // A group without pipeline takes the one of its stored name.
  void ResolveDataPipeline(const std::vector<TppCommunicator*>& aPipelines);
  void ReplaceDataPipeline(TppCommunicator* aPipeline, const String& aUserName);
  void ReplaceBreakName(const String& aOldName, const String& aNewName);
  void RenameBreakComponent(const String& aOldName, const String& aNewName);
  const String& StoredPipelineName() const { return storedPipelineName_; }

  void ConvertFromVersion(Integer aVersion);

  // ---- outline ----
  // The next inner group; the innermost group's would be the detail band's subreports.
  // The list (of components) is the group's own and is refilled on every call.
  TList* GetOutlineChildren() override;
  // The participant of the main report's tree whose children hold the group.
  TComponent* GetOutlineParent() override;
  TClass GetNodeCreatorClass() override;
  TppOutlineSettings* GetOutlineSettings() override { return outlineSettings_.get(); }
  void OutlineSettingsChanged() override { ResetReport(); }

  // ---- page state ----
  static constexpr Integer StateRecordSize = 18;
  void SaveStateToCache(Integer aPageNo) override;
  void RestoreStateFromCache(Integer aPageNo) override;
  void CacheStateChanged(Integer aPageNo) override;

  void ChangeOwner(TComponent* aNewOwner) override;
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* Value) override;
  // The header band, then the footer band.
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  void DefineProperties(TFiler* Filer) override;
  void ReadState(TReader* Reader) override;
  void Loaded() override;
  void Notify(TppCommunicator* aCommunicator, Byte aOperation) override;

  static void Publish(TPublisher<TppGroup>& p);

 protected:
  // Frees its keep-together objects and its two bands, and leaves its report.
  void BeforeDestruction() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void ResetReport();
  bool IsReadingOrLoading() const;
  bool IsKeepTogetherGroup() const;
  void RebindReportCaches();
  TppDataPipeline* Pipeline() const;
  const IppDeviceResolution* Printer() const;
  void SendBreakPending();

  TppCustomReport* report_ = nullptr;
  TppBand* headerBand_ = nullptr;
  TppBand* footerBand_ = nullptr;
  TppCommunicator* dataPipeline_ = nullptr;
  String breakName_;
  TppBreakType breakType_ = btDataField;
  bool headerForOrphanedFooter_ = true;
  bool keepTogether_ = false;
  bool newPage_ = false;
  bool newColumn_ = false;
  bool reprintOnSubsequentPage_ = true;
  bool reprintOnSubsequentColumn_ = true;
  bool resetPageNo_ = false;
  Integer tag_ = 0;
  Integer mmNewPageThreshold_ = 0;
  Integer mmNewColumnThreshold_ = 0;
  TppUnitType units_ = utInches;

  bool breaking_ = false;
  Integer breakNo_ = 0;
  String breakValue_;
  String priorValue_;
  Integer firstColumn_ = 0;
  Integer firstPageNo_ = 0;
  Integer lastPageNo_ = 0;
  bool keptTogether_ = false;
  bool clearingKeepTogether_ = false;
  TppCacheManager* keepTogetherCache_ = nullptr;
  Integer rewindCount_ = 0;
  std::unique_ptr<TppPage> keepTogetherPage_;

  std::unique_ptr<TppOutlineSettings> outlineSettings_;
  std::unique_ptr<TList> outlineChildren_;

  String storedPipelineName_;
  String legacyFieldName_;
  Single legacyThreshold_ = 0;
  bool legacyReprint_ = false;
};
