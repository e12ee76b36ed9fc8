// TppEngine: the page generation engine a report creates and owns. This holds what the report
// and its bands ask of it (state word, active band kinds, page counters, the cancel and
// page-limit marks) and the two report call-backs; generating pages is added on top of it.
#pragma once

#include <functional>
#include <memory>

#include "platform/runtime/Types.h"

class TppCustomReport;
class TppPage;

// Bits of the engine's state word.
namespace ppEngineState {
constexpr Integer FirstPass = 2;
constexpr Integer SecondPass = 4;
constexpr Integer TitleGenerating = 16;
constexpr Integer SummaryGenerating = 32;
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

class TppEngine {
 public:
  explicit TppEngine(TppCustomReport* aReport);
  ~TppEngine();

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
  void Stop() { stopped_ = true; }
  Integer ResetCount() const { return resetCount_; }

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
};
