/*
 * Sets up the page engine and returns it to its starting state. A full reset clears the run and
 * ends production; resetting the page count only discards the totals from a given page on.
 */
#include "report/engine/Engine.h"

#include "report/foundation/EventIds.h"
#include "report/foundation/Page.h"

TppEngine::TppEngine(TppCustomReport* aReport) : TppCustomEngine(aReport) {
  SetCacheRecordSize(StateRecordSize);
  EventNotifies().Include(ppEvent::PipelineClose);
}

TppEngine::~TppEngine() { DetachDataPipelines(); }

void TppEngine::Reset() {
  // A reset asked for while pages are being generated is ignored.
  if (generating_) return;
  // A group may be on its way out: the run's choice of groups is made again.
  pageNumberingGroup_ = keepTogetherGroup_ = nullptr;
  ++resetCount_;
  if (page_) page_->Clear();
  pageCountKnown_ = false;
  productionStarted_ = false;
  endFirstPassFired_ = startSecondPassFired_ = false;
  state_ = 0;
  activeBandKinds_ = 0;
  absolutePageNo_ = 0;
  absolutePageCount_ = 0;
  currentColumn_ = 0;
  prepared_ = false;
  generating_ = false;
  cancelled_ = false;
  donePrinting_ = false;
  lastPageReached_ = false;
  stopped_ = false;
  if (OnResetCache) OnResetCache();
  if (productionBegun_) {
    // Cleared before the call, so a reset made from within EndProduction cannot end production
    // twice.
    productionBegun_ = false;
    report_->EndProduction();
  }
}

void TppEngine::ResetPageCount(Integer aPageNo) {
  pageCountKnown_ = false;
  endFirstPassFired_ = startSecondPassFired_ = false;
  if (aPageNo < 1) aPageNo = 1;
  // Keeps the pages before the given one: a count of 12 reset at page 5 becomes 4.
  if (absolutePageCount_ >= aPageNo) absolutePageCount_ = aPageNo - 1;
  donePrinting_ = false;
  lastPageReached_ = false;
}

