// TppEngine: the page generation engine a report creates and owns. This holds what the report
// and its bands ask of it (state word, active band kinds, page counters, the cancel and
// page-limit marks) and the two report call-backs; generating pages is added on top of it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/runtime/Types.h"
#include "report/engine/Cache.h"
#include "report/engine/DataPipeline.h"

class TppBand;
class TppCustomReport;
class TppDrawText;
class TppForm;
class TppGroup;
class TppPage;
class TppPageRequest;

// Where a pipeline stood: its state flags, traversal count, record index and a bookmark. The
// bookmark is a handle into the engine's bookmark table (0 for none), so a saved page state
// never holds a bookmark that outlives its pipeline.
struct TppPipelineSnapshot {
  bool NoRecords = false;
  bool LastRecord = false;
  bool FirstRecord = false;
  bool HasBookmark = false;
  Int64 Bookmark = 0;
  Integer TraversalCount = 0;
  Integer RecordIndex = 0;
};

// Bits of the engine's state word.
namespace ppEngineState {
constexpr Integer Prepared = 1;
constexpr Integer FirstPass = 2;
constexpr Integer SecondPass = 4;
constexpr Integer TitleGenerating = 16;
constexpr Integer NoData = 8;
constexpr Integer SummaryGenerating = 32;
constexpr Integer SectionBreak = 64;
constexpr Integer SectionContinue = 128;
constexpr Integer SectionNoFooter = 256;
}  // namespace ppEngineState

// Band kind bits: a band generates only while one of its bits is active.
namespace ppBandKind {
constexpr Integer Title = 1;
constexpr Integer Summary = 2;
constexpr Integer Header = 4;
constexpr Integer Footer = 8;
constexpr Integer ColumnHeader = 16;
constexpr Integer ColumnFooter = 32;
constexpr Integer GroupHeader = 64;
constexpr Integer GroupFooter = 128;
constexpr Integer Detail = 256;
}  // namespace ppBandKind

class TppEngine : public TppCacheable {
  KOVAR_CLASS(TppEngine, TppCacheable)

  explicit TppEngine(TppCustomReport* aReport);
  ~TppEngine() override;

  TppCustomReport* Report() const { return report_; }
  // The single page the engine fills, created on first use; owned.
  TppPage* Page();

  // Forgets the page counters and the states of the last run.
  void Reset();
  // The pages from page n on are to be generated again.
  void ResetPageCount(Integer aPageNo);

  Integer State() const { return state_; }
  void AddStates(Integer aStates) { state_ |= aStates; }
  void RemoveStates(Integer aStates) { state_ &= ~aStates; }
  Integer ActiveBandKinds() const { return activeBandKinds_; }
  void SetActiveBandKinds(Integer aKinds) { activeBandKinds_ = aKinds; }
  void ActivateBandKinds(Integer aKinds) { activeBandKinds_ |= aKinds; }
  void DeactivateBandKinds(Integer aKinds) { activeBandKinds_ &= ~aKinds; }
  bool BandKindActive(Integer aKind) const { return (activeBandKinds_ & aKind) != 0; }

  Integer AbsolutePageNo() const { return absolutePageNo_; }
  void SetAbsolutePageNo(Integer value) { absolutePageNo_ = value; }
  Integer AbsolutePageCount() const { return absolutePageCount_; }
  void SetAbsolutePageCount(Integer value) { absolutePageCount_ = value; }
  Integer CurrentColumn() const { return currentColumn_; }
  void SetCurrentColumn(Integer value) { currentColumn_ = value; }

  bool Prepared() const { return prepared_; }
  void SetPrepared(bool value) { prepared_ = value; }
  bool Generating() const { return generating_; }
  void SetGenerating(bool value) { generating_ = value; }
  bool Cancelled() const { return cancelled_; }
  void Cancel() { cancelled_ = true; }
  bool DonePrinting() const { return donePrinting_; }
  void SetDonePrinting(bool value) { donePrinting_ = value; }
  // The data counts as ended and the current page as the last one.
  void PageLimitReached();
  bool LastPageReached() const { return lastPageReached_; }
  bool Stopped() const { return stopped_; }
  // The data counts as ended: group footers and the summary follow.
  void Stop();

  // ---- groups ----
  // The outermost group with NewPage and ResetPageNo: it numbers the pages per run.
  TppGroup* PageNumberingGroup() const { return pageNumberingGroup_; }
  // The innermost group with KeepTogether and without NewPage, unless a NewPage group lies
  // inside it.
  TppGroup* KeepTogetherGroup() const { return keepTogetherGroup_; }
  // The page number and count scripts and system variables see: per run of the
  // page-numbering group while one exists, else absolute.
  Integer GetPageNo() const;
  Integer GetPageCount() const;

  // ---- serving page requests ----
  // Generates the pages the request asks for, one after the other into the engine's page,
  // each handed to the report's SendPage. Returns at once while a request is served.
  void GeneratePages(TppPageRequest* aRequest);
  // The lowest position a band may reach on this page: page height less the bottom margin
  // and the design heights of the visible column footer and footer bands.
  Integer GetPageBottom();
  bool PageWanted() const { return pageWanted_; }
  Integer PrintLeft() const { return printLeft_; }
  Integer PrintTop() const { return printTop_; }
  Integer PrintPosition() const { return printPosition_; }
  void SetPrintPosition(Integer value) { printPosition_ = value; }
  Integer PrintWidth() const { return printWidth_; }
  // The print area: left edge, top, current position and right limit.
  void SetPrintArea(Integer aLeft, Integer aTop, Integer aPosition, Integer aRight);
  // The print area starts at the page's left margin again.
  void ResetPrintLeft();
  Integer UsedPageHeight() const { return usedPageHeight_; }
  void SetUsedPageHeight(Integer value) { usedPageHeight_ = value; }
  // A detail band has printed on this page.
  bool FirstDetailOnPage() const { return firstDetailOnPage_; }
  void SetFirstDetailOnPage(bool value) { firstDetailOnPage_ = value; }

  // ---- columns ----
  // Top-to-bottom columns laid out by the page engine: two or more columns and a detail band
  // that does not traverse left to right.
  bool MultiColumn() const;
  Integer ColumnTop() const { return columnTop_; }
  // The left edge of column n (from 1), from the report's column positions when it has them,
  // else the left margin plus n - 1 column widths. A position missing or not a number stops
  // the run through the report's CancelOnError.
  Integer ColumnLeft(Integer aColumnNo);
  // Per column of a left-to-right detail band (from 0): its header or footer has printed on
  // this page.
  bool GetColumnHeaderPrinted(Integer aColumn) const;
  void SetColumnHeaderPrinted(Integer aColumn, bool value);
  bool GetColumnFooterPrinted(Integer aColumn) const;
  void SetColumnFooterPrinted(Integer aColumn, bool value);
  Integer PageBandCount() const { return pageBandCount_; }
  void SetPageBandCount(Integer value) { pageBandCount_ = value; }
  TppBand* CurrentBand() const { return currentBand_; }
  bool BodyPrinted() const { return bodyPrinted_; }
  void SetBodyPrinted(bool value) { bodyPrinted_ = value; }
  Integer ResetCount() const { return resetCount_; }

  // ---- the pipelines of a run ----
  // The report's pipeline and the detail band's own one (when it differs) are opened and put
  // on their first records; so is every other pipeline a band component reads. A pipeline
  // that cannot be opened stops the run through the report's CancelOnError.
  void OpenDataPipelines();
  // Closes what OpenDataPipelines opened; Detach only lets go of them.
  void CloseDataPipelines();
  void DetachDataPipelines();
  TppDataPipeline* PrimaryPipeline() const { return primary_; }
  TppDataPipeline* DetailPipeline() const { return detail_; }
  const std::vector<TppDataPipeline*>& ExtraPipelines() const { return extras_; }
  // False when cancelled or when the report's pipeline has no records.
  bool HasData();

  // ---- record traversal ----
  // A record is finished: moves on, and at the end of the data activates summary and group
  // footers and stays on the last record.
  void NextRecord();
  // Completes a record advance left pending, with one traversal notice.
  void TraversalDone();
  void StepBack();
  bool DataEnded() const { return dataEnded_; }
  bool RecordPending() const { return recordPending_; }
  void SetRecordPending(bool value) { recordPending_ = value; }
  bool TraversalPending() const { return traversalPending_; }
  void SetTraversalPending(bool value) { traversalPending_ = value; }
  Integer Phase() const { return phase_; }
  void SetPhase(Integer value) { phase_ = value; }
  Integer BandIndex() const { return bandIndex_; }
  void SetBandIndex(Integer value) { bandIndex_ = value; }
  Integer ReportBandCount() const { return reportBandCount_; }
  void SetReportBandCount(Integer value) { reportBandCount_ = value; }
  bool LastColumnReached() const { return lastColumnReached_; }
  void SetLastColumnReached(bool value) { lastColumnReached_ = value; }

  // ---- snapshots and page states ----
  void SnapshotPipeline(TppDataPipeline* aPipeline, TppPipelineSnapshot& aSnapshot);
  // Puts the pipeline where the snapshot says; with aFree the snapshot's bookmark is released.
  void RestorePipeline(TppPipelineSnapshot& aSnapshot, TppDataPipeline* aPipeline, bool aFree);
  // Takes the request snapshots of the report's and the detail band's pipelines, and puts
  // them back at the request's end, releasing the bookmarks.
  void TakeRequestSnapshots();
  void RestoreRequestSnapshots();
  // End snapshots of the pipelines, then the report's cache saves page AbsolutePageNo while
  // that page is not cached yet. Nothing in a second pass of the main report.
  void SaveEndOfPageState();
  void SaveStateToCache(Integer aPageNo) override;
  void RestoreStateFromCache(Integer aPageNo) override;
  void CacheStateChanged(Integer aPageNo) override { FreeCachedBookmarks(aPageNo); }
  // After a restore, moves the pipelines to the restored snapshots (keeping the bookmarks).
  void RestoreCachedPositions();
  void FreeCachedBookmarks(Integer aFromPage);
  // The bookmarks of the saved records from the page on.
  void ReleaseRecordResources(Integer aFromPage) override;
  bool PageCountKnown() const { return pageCountKnown_; }
  void SetPageCountKnown(bool value) { pageCountKnown_ = value; }
  // Bookmarks held for snapshots and page states.
  int HeldBookmarkCount() const { return static_cast<int>(bookmarks_.size()); }

  void Notify(TppCommunicator* aCommunicator, Byte aOperation) override;
  void EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) override;

  // The size of the engine's page-state record.
  static constexpr Integer StateRecordSize = 73;

  // Wired by the report: the end of every page, and a page ready for the publisher.
  std::function<void()> OnPageEnd;
  std::function<void()> OnSendPage;
  void PageEnded() { if (OnPageEnd) OnPageEnd(); }
  void SendPage() { if (OnSendPage) OnSendPage(); }
  // Wired by a main report: its page-state cache.
  std::function<void()> OnResetCache;
  std::function<void(Integer aPageNo)> OnRestorePageState;
  std::function<void(Integer aPageNo)> OnSavePageState;
  std::function<Integer()> OnLastCachedPage;

 private:
  void RunRequest();
  void PrepareRun();
  void EndRunWithoutData();
  void BuildBandLists();
  void FirstRequestedPage();
  void NextRequestedPage();
  bool NextPageListEntry();
  bool PageListEntryInvalid();
  void KeepWithinCache(bool aAfterNext);
  void CheckDone();
  void SetPass();
  void CheckPassEnd();
  void UpdatePageWanted();
  void UpdatePageInfo();
  void GeneratePage();
  void StartPage();
  void InitPage();
  void GenerateBody(Integer aPhase, Integer aBandIndex);
  // Prints the list of the phase from the start index (at most aCount bands when not -1).
  void PrintBands(Integer aPhase, Integer aStartIndex, bool aUpdateIndex, Integer aCount = -1);
  void FindPageGroups();
  void CheckGroupBreaks(TppDataPipeline* aPipeline);
  void BreakGroups();
  void ResetGroupBreakValues();
  void PrintGroupFooters();
  void CheckKeepTogether(TppBand* aBand);
  void UpdateGroupPageNumbers();
  bool BandCountsAsBody(TppBand* aBand);
  void StartColumn();
  bool SetColumnArea();
  void EndColumn();
  void ResetColumnFlags();
  TppBand* DetailBand() const;
  Integer DetailBandCount() const;
  void EndPage();
  // On a wanted last page: takes off the header and footer bands that do not print on the
  // last page and closes the gaps they leave.
  void RemoveSuppressedPageBands();
  void ApplyNoDataBehaviors();
  TppDrawText* CreateNoDataText();
  // The form registered for the abstract no-data dialog, null when none is; the caller owns it.
  std::unique_ptr<TppForm> CreateNoDataDialog();
  // Tells the report there is no data, offering the dialog when the behaviours ask for one;
  // the dialog is shown unless the handler cleared aShowDialog.
  void ReportNoData(bool aShowDialog, TppDrawText* aText, bool& aAddText);
  void ProcessMessages();
  Integer LastCachedPage();

  struct HeldBookmark {
    TppDataPipeline* Pipeline;
    TppBookmark Bookmark;
  };
  void OpenPipeline(TppDataPipeline* aPipeline);
  void OpenComponentPipelines();
  void AdvanceRecord();
  void AdvanceTwoPipelines();
  void MovePrimary(bool aForward);
  void StepBackTwoPipelines();
  void NotifyTraversal();
  bool AtEnd(TppDataPipeline* aPipeline);
  Int64 HoldBookmark(TppDataPipeline* aPipeline, const TppBookmark& aBookmark);
  // Idempotent: an unknown handle is ignored.
  void ReleaseBookmark(Int64 aHandle);
  void ReleaseBookmarksOf(TppDataPipeline* aPipeline);
  void ReleaseSnapshot(TppPipelineSnapshot& aSnapshot);
  void ReleaseEndSnapshots();
  void DropPipeline(TppDataPipeline* aPipeline);
  TppDataPipeline* DetailBandPipeline() const;
  TppDataPipeline* ReportPipeline() const;

  TppCustomReport* report_;
  std::unique_ptr<TppPage> page_;
  Integer state_ = 0;
  Integer activeBandKinds_ = 0;
  Integer absolutePageNo_ = 0;
  Integer absolutePageCount_ = 0;
  Integer currentColumn_ = 0;
  bool prepared_ = false;
  bool generating_ = false;
  bool cancelled_ = false;
  bool donePrinting_ = false;
  bool lastPageReached_ = false;
  bool stopped_ = false;
  Integer resetCount_ = 0;

  TppDataPipeline* primary_ = nullptr;
  TppDataPipeline* detail_ = nullptr;
  std::vector<TppDataPipeline*> extras_;
  bool twoPipelines_ = false;
  bool recordPending_ = false;
  bool traversalPending_ = false;
  bool recordAdvancePending_ = false;
  bool dataEnded_ = false;
  bool primaryNoticeDue_ = false;
  bool detailNoticeDue_ = false;
  bool lastColumnReached_ = false;
  bool pageCountKnown_ = false;
  Integer phase_ = 0;
  Integer bandIndex_ = 0;
  Integer reportBandCount_ = 0;
  TppPipelineSnapshot primaryEnd_, detailEnd_, primaryRequest_, detailRequest_;
  bool endSnapshotsHeld_ = false;
  bool restoreDue_ = false;
  Int64 bookmarkAtOpen_ = 0;
  std::map<Int64, HeldBookmark> bookmarks_;

  TppGroup* pageNumberingGroup_ = nullptr;
  TppGroup* keepTogetherGroup_ = nullptr;
  Integer lowestBreak_ = 0;

  std::unique_ptr<TppPageRequest> request_;
  std::vector<TppBand*> bandLists_[10];
  TppBand* lastBodyBand_ = nullptr;
  TppBand* currentBand_ = nullptr;
  bool pageWanted_ = false;
  bool pageEnded_ = false;
  bool bodyPrinted_ = false;
  bool productionStarted_ = false;
  bool startFirstPassFired_ = false, endFirstPassFired_ = false;
  bool startSecondPassFired_ = false, endSecondPassFired_ = false;
  Integer pageListPosition_ = 0;
  Integer printLeft_ = 0, printTop_ = 0, printPosition_ = 0, printWidth_ = 0;
  Integer usedPageHeight_ = 0;
  Integer pageBandCount_ = 0;
  bool firstDetailOnPage_ = false;
  Integer columnTop_ = 0;
  bool columnEnded_ = false;
  std::vector<bool> columnHeaderPrinted_, columnFooterPrinted_;
  Int64 nextBookmark_ = 1;
};
