// TppCustomEngine: a page generation engine as its report, its bands and scripts see it: the
// state word, the active band kinds, the page counters, the print area, the cancel and
// page-limit marks, the page it fills and the report's call-backs. What generating takes is
// left to the implementation (TppEngine), so that scripts and designers name one engine class
// whatever engine a report runs.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "platform/runtime/Types.h"
#include "report/engine/Cache.h"

class TppBand;
class TppCustomReport;
class TppGroup;
class TppPage;
class TppPageRequest;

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

class TppCustomEngine : public TppCacheable {
  KOVAR_CLASS(TppCustomEngine, TppCacheable)

  // The report is not owned; it owns the engine.
  explicit TppCustomEngine(TppCustomReport* aReport);
  ~TppCustomEngine() override;

  TppCustomReport* Report() const { return report_; }
  // The single page the engine fills, created on first use; owned.
  TppPage* Page();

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
  bool LastPageReached() const { return lastPageReached_; }
  bool DataEnded() const { return dataEnded_; }
  bool RecordPending() const { return recordPending_; }
  void SetRecordPending(bool value) { recordPending_ = value; }
  bool TraversalPending() const { return traversalPending_; }
  void SetTraversalPending(bool value) { traversalPending_ = value; }
  bool PageCountKnown() const { return pageCountKnown_; }
  void SetPageCountKnown(bool value) { pageCountKnown_ = value; }

  // The outermost group with NewPage and ResetPageNo: it numbers the pages per run.
  TppGroup* PageNumberingGroup() const { return pageNumberingGroup_; }
  // The innermost group with KeepTogether and without NewPage, unless a NewPage group lies
  // inside it.
  TppGroup* KeepTogetherGroup() const { return keepTogetherGroup_; }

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
  Integer PageBandCount() const { return pageBandCount_; }
  void SetPageBandCount(Integer value) { pageBandCount_ = value; }
  Integer ReportBandCount() const { return reportBandCount_; }
  void SetReportBandCount(Integer value) { reportBandCount_ = value; }

  // ---- what an engine answers, in the order of its slots ----
  // The page in work is generated for the first time: it follows the last cached one.
  virtual bool IsFirstUncachedPage() = 0;
  virtual bool GetColumnFooterPrinted(Integer aColumn) const = 0;
  virtual bool GetColumnHeaderPrinted(Integer aColumn) const = 0;
  // The band being generated, nil between bands.
  virtual TppBand* CurrentBand() const = 0;
  // Which of the band lists is printing.
  virtual Integer Phase() const = 0;
  // The lowest position a band may reach on this page.
  virtual Integer GetPageBottom() = 0;
  // The page count and number scripts and system variables see.
  virtual Integer GetPageCount() const { return absolutePageCount_; }
  virtual Integer GetPageNo() const { return absolutePageNo_; }
  // Body output (anything but page headers, the title, column headers and reprinted group
  // headers) has printed on this page or column.
  virtual bool BodyPrinted() const { return bodyPrinted_; }
  virtual void SetColumnFooterPrinted(Integer aColumn, bool value) = 0;
  virtual void SetColumnHeaderPrinted(Integer aColumn, bool value) = 0;
  // No page is in work yet, or the one in work lies beyond the cached pages.
  virtual bool IsPageUncached() = 0;
  virtual void CloseDataPipelines() = 0;
  // The data counts as ended: group footers and the summary follow.
  virtual void Stop() {}
  // The data counts as ended and the current page as the last one.
  virtual void PageLimitReached() {}
  // Generates the pages the request asks for.
  virtual void GeneratePages(TppPageRequest* aRequest) = 0;
  // Forgets the page counters and the states of the last run.
  virtual void Reset() = 0;
  // The pages from page n on are to be generated again.
  virtual void ResetPageCount(Integer aPageNo) = 0;
  // After a restore, moves the pipelines to the restored positions.
  virtual void RestoreCachedPositions() = 0;
  virtual void SetBodyPrinted(bool value) { bodyPrinted_ = value; }
  // Completes a record advance left pending.
  virtual void TraversalDone() = 0;
  // A record is finished: moves on to the next one.
  virtual void NextRecord() = 0;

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

 protected:
  // Initialises a run: band lists, pipelines, groups.
  virtual void PrepareRun() = 0;
  // The last page the report's cache holds, -1 without a cache.
  Integer LastCachedPage() const { return OnLastCachedPage ? OnLastCachedPage() : -1; }

  TppCustomReport* report_;
  std::unique_ptr<TppPage> page_;
  Integer state_ = 0;
  Integer activeBandKinds_ = 0;
  Integer absolutePageNo_ = 0;
  Integer absolutePageCount_ = 0;
  Integer currentColumn_ = 0;
  bool prepared_ = false;
  bool generating_ = false;
  std::atomic<bool> cancelled_{false};  // a flag other threads may set while a page is made
  bool donePrinting_ = false;
  bool lastPageReached_ = false;
  bool recordPending_ = false;
  bool traversalPending_ = false;
  bool recordAdvancePending_ = false;
  bool dataEnded_ = false;
  bool pageCountKnown_ = false;
  TppGroup* pageNumberingGroup_ = nullptr;
  TppGroup* keepTogetherGroup_ = nullptr;
  bool pageWanted_ = false;
  Integer printLeft_ = 0, printTop_ = 0, printPosition_ = 0, printWidth_ = 0;
  Integer usedPageHeight_ = 0;
  Integer pageBandCount_ = 0;
  Integer reportBandCount_ = 0;
  bool firstDetailOnPage_ = false;
  bool bodyPrinted_ = false;
};
