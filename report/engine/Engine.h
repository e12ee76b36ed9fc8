// TppEngine: the page generation engine a report creates and owns. On top of what every engine
// holds (TppCustomEngine) it keeps the band lists and the page machine, the columns, the
// pipelines of a run and their snapshots, and the engine's page-state record.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/runtime/Types.h"
#include "report/engine/CustomEngine.h"
#include "report/engine/DataPipeline.h"

class TppDrawText;
class TppForm;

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

class TppEngine : public TppCustomEngine {
  KOVAR_CLASS(TppEngine, TppCustomEngine)

  explicit TppEngine(TppCustomReport* aReport);
  ~TppEngine() override;

  void Reset() override;
  void ResetPageCount(Integer aPageNo) override;
  void PageLimitReached() override;
  bool Stopped() const { return stopped_; }
  void Stop() override;

  // ---- groups ----
  // The page number and count scripts and system variables see: per run of the
  // page-numbering group while one exists, else absolute.
  Integer GetPageNo() const override;
  Integer GetPageCount() const override;

  // ---- serving page requests ----
  // Generates the pages the request asks for, one after the other into the engine's page,
  // each handed to the report's SendPage. Returns at once while a request is served.
  // The page machine (`report/engine/EnginePages.cpp`) serves the publisher's requests through
  // `TppReport`: one or two passes, each page generated from the states saved at the end of the
  // page before, the band lists printed phase by phase until a band is out of space (`TppBand`
  // answers `OutOfSpace` and `SpaceUsed` after `Generate`) or the data ends. A component that does
  // not fit a page on which nothing of the body printed prints whole rather than being refused, as
  // a static band that does not fit a fresh page does, so every page makes progress. A request for
  // a page range ends at once without a page. An error leaving the request resets the engine, so
  // the next request starts a fresh run; so does a request that finds the report's printer, paper
  // or orientation changed since the last page, after dropping the publisher's cached pages.
  void GeneratePages(TppPageRequest* aRequest) override;
  // The lowest position a band may reach on this page: page height less the bottom margin
  // and the design heights of the visible column footer and footer bands.
  Integer GetPageBottom() override;
  bool IsFirstUncachedPage() override { return absolutePageNo_ == LastCachedPage() + 1; }
  bool IsPageUncached() override { return absolutePageNo_ == 0 || absolutePageNo_ > LastCachedPage(); }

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
  bool GetColumnHeaderPrinted(Integer aColumn) const override;
  void SetColumnHeaderPrinted(Integer aColumn, bool value) override;
  bool GetColumnFooterPrinted(Integer aColumn) const override;
  void SetColumnFooterPrinted(Integer aColumn, bool value) override;
  TppBand* CurrentBand() const override { return currentBand_; }
  Integer ResetCount() const { return resetCount_; }

  // ---- the pipelines of a run ----
  // The report's pipeline and the detail band's own one (when it differs) are opened and put
  // on their first records; so is every other pipeline a band component reads. A pipeline
  // that cannot be opened stops the run through the report's CancelOnError.
  // The engine is itself a cacheable, registered first by the report's cache manager: the data side
  // of a run (`report/engine/EnginePipelines.cpp`) walks the records (`NextRecord`,
  // `TraversalDone`, `StepBack`) and saves with every page state where the pipelines stood. A
  // pipeline linked to its master by fields prepares its ranges when the engine first opens it, and
  // keeps them while a child report opens it again for each master record.
  void OpenDataPipelines();
  // Closes what OpenDataPipelines opened; Detach only lets go of them.
  void CloseDataPipelines() override;
  void DetachDataPipelines();
  TppDataPipeline* PrimaryPipeline() const { return primary_; }
  TppDataPipeline* DetailPipeline() const { return detail_; }
  const std::vector<TppDataPipeline*>& ExtraPipelines() const { return extras_; }
  // False when cancelled or when the report's pipeline has no records.
  bool HasData();

  // ---- record traversal ----
  // A record is finished: moves on, and at the end of the data activates summary and group
  // footers and stays on the last record.
  void NextRecord() override;
  // Completes a record advance left pending, with one traversal notice.
  void TraversalDone() override;
  void StepBack();
  Integer Phase() const override { return phase_; }
  void SetPhase(Integer value) { phase_ = value; }
  Integer BandIndex() const { return bandIndex_; }
  void SetBandIndex(Integer value) { bandIndex_ = value; }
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
  void RestoreCachedPositions() override;
  void FreeCachedBookmarks(Integer aFromPage);
  // The bookmarks of the saved records from the page on.
  void ReleaseRecordResources(Integer aFromPage) override;
  // Bookmarks held for snapshots and page states.
  int HeldBookmarkCount() const { return static_cast<int>(bookmarks_.size()); }

  void Notify(TppCommunicator* aCommunicator, Byte aOperation) override;
  void EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) override;

  // The size of the engine's page-state record.
  static constexpr Integer StateRecordSize = 73;

 protected:
  void PrepareRun() override;

 private:
  void RunRequest();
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
  // Room on the page for the body (report/engine/EngineRoom.cpp), checked for the main report
  // only: a subreport's page is the room its parent gives it. Raises EPrintError when the
  // margins and the header and footer bands leave the body less than nothing, before a page.
  bool MainRun() const;
  void CheckRoomForBody();
  // A band out of space on a page with nothing of the body: refused so on fresh pages in a row,
  // it can never fit, and the run stops naming it rather than turning out blank pages.
  void BandRefusedOnFreshPage(TppBand* aBand);
  void ForgetRefusedBand();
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
  void ProcessMessagesWhileBusy();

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
  // Bookmarks are kept in the engine's table under 64-bit handles, which the page-state records
  // hold; a handle is released at most once, and every handle of a pipeline goes when it closes or
  // is freed, so a stored page state can name a bookmark that is gone but never free one twice.
  Int64 HoldBookmark(TppDataPipeline* aPipeline, const TppBookmark& aBookmark);
  // Idempotent: an unknown handle is ignored.
  void ReleaseBookmark(Int64 aHandle);
  void ReleaseBookmarksOf(TppDataPipeline* aPipeline);
  void ReleaseSnapshot(TppPipelineSnapshot& aSnapshot);
  void ReleaseEndSnapshots();
  void DropPipeline(TppDataPipeline* aPipeline);
  TppDataPipeline* DetailBandPipeline() const;
  TppDataPipeline* ReportPipeline() const;

  bool stopped_ = false;
  Integer resetCount_ = 0;

  TppDataPipeline* primary_ = nullptr;
  TppDataPipeline* detail_ = nullptr;
  std::vector<TppDataPipeline*> extras_;
  bool twoPipelines_ = false;
  bool primaryNoticeDue_ = false;
  bool detailNoticeDue_ = false;
  bool lastColumnReached_ = false;
  Integer phase_ = 0;
  Integer bandIndex_ = 0;
  TppPipelineSnapshot primaryEnd_, detailEnd_, primaryRequest_, detailRequest_;
  bool endSnapshotsHeld_ = false;
  bool restoreDue_ = false;
  Int64 bookmarkAtOpen_ = 0;
  std::map<Int64, HeldBookmark> bookmarks_;

  Integer lowestBreak_ = 0;

  std::unique_ptr<TppPageRequest> request_;
  std::vector<TppBand*> bandLists_[10];
  TppBand* lastBodyBand_ = nullptr;
  TppBand* currentBand_ = nullptr;
  TppBand* refusedBand_ = nullptr;
  Integer refusedOnPage_ = 0;
  Integer freshPagesRefused_ = 0;
  bool pageEnded_ = false;
  bool productionStarted_ = false;
  // The main report's production began and has not ended yet (a reset ends it).
  bool productionBegun_ = false;
  bool startFirstPassFired_ = false, endFirstPassFired_ = false;
  bool startSecondPassFired_ = false, endSecondPassFired_ = false;
  Integer pageListPosition_ = 0;
  Integer columnTop_ = 0;
  bool columnEnded_ = false;
  std::vector<bool> columnHeaderPrinted_, columnFooterPrinted_;
  Int64 nextBookmark_ = 1;
};
