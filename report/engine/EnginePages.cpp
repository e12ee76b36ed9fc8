// The engine's page machine: page requests become pages, in one or two passes, each page
// generated from the state saved at the end of the page before it.
#include <algorithm>
#include <cassert>

#include "report/engine/Band.h"
#include "report/engine/BandClasses.h"
#include "report/engine/ChildReport.h"
#include "report/engine/CustomReport.h"
#include "report/engine/DetailBandEngine.h"
#include "report/engine/Engine.h"
#include "report/engine/Group.h"
#include "platform/runtime/SysUtils.h"
#include "report/foundation/EventIds.h"
#include "report/foundation/Page.h"
#include "report/foundation/PageDef.h"
#include "report/foundation/PrinterSetup.h"
#include "report/foundation/Publisher.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/ReportFont.h"
#include "report/foundation/ResourceManager.h"
#include "report/foundation/Units.h"
#include "platform/gui/Colors.h"
#include "report/foundation/DrawCommands.h"

namespace {

// Phases: the band lists in the order they print on a page.
enum : Integer { kPageStyle, kHeader, kTitle, kColumnHeader, kGroupHeader, kDetail, kGroupFooter, kSummary,
                 kColumnFooter, kFooter };

}  // namespace

// Ends the run early through the normal end-of-data path: the loops see the data as ended, and the
// activated footers and summary can still print.
void TppEngine::Stop() {
  stopped_ = true;
  dataEnded_ = true;
  ActivateBandKinds(ppBandKind::Summary | ppBandKind::GroupFooter);
}

// Besides stopping the data, this marks the page as the last one, so the requests that run until
// the last page finish with it.
void TppEngine::PageLimitReached() {
  Stop();
  lastPageReached_ = true;
}

void TppEngine::ProcessMessages() {
  if (report_) report_->ProcessMessages();
}

void TppEngine::ProcessMessagesWhileBusy() {
  if (report_) report_->ProcessMessagesWhileBusy();
}

// ---- requests ----

void TppEngine::GeneratePages(TppPageRequest* aRequest) {
  // A call made while a run is under way returns with nothing done. The flag is cleared on both
  // ways out below, since a run that threw would otherwise block later ones.
  if (generating_) return;
  generating_ = true;
  if (!request_) request_ = std::make_unique<TppPageRequest>();
  // The engine works on its own copy, because the runs rewrite the page setting and the requested
  // page as they go.
  request_->Assign(aRequest);
  TakeRequestSnapshots();
  try {
    // The counting run is needed once. A prepared engine that already knows its page count goes
    // straight to the final run, and a child report does not start a counting run of its own.
    const bool firstPassNeeded = report_->PassSetting() == psTwoPass && !dynamic_cast<TppChildReport*>(report_) &&
                                 !((state_ & ppEngineState::Prepared) && pageCountKnown_);
    bool go = true;
    if (firstPassNeeded) {
      // Counting has to cover the whole report whatever was asked for. A request for page 3 of a
      // ten-page report runs through ten pages first, then the caller's setting is put back for
      // the second run. A cancelled count skips that second run.
      request_->SetPageSetting(psAll);
      RunRequest();
      request_->SetPageSetting(aRequest->PageSetting());
      go = !cancelled_;
    }
    if (go) RunRequest();
  } catch (...) {
    RestoreRequestSnapshots();
    generating_ = false;
    throw;
  }
  RestoreRequestSnapshots();
  generating_ = false;
}

// Runs one pass over the request: choose a page, generate it, choose the next, until the request
// is served or cancelled. PrepareRun comes after the flags are cleared because it may set
// donePrinting_ itself when there is no data.
void TppEngine::RunRequest() {
  donePrinting_ = false;
  cancelled_ = false;
  lastPageReached_ = false;
  PrepareRun();
  report_->SendGenerationStart();
  // A page range is never served here: the print dialog turns ranges into page lists.
  if (request_->PageSetting() == psPageRange) donePrinting_ = true;
  if (!donePrinting_) FirstRequestedPage();
  while (!donePrinting_ && !cancelled_) {
    usedPageHeight_ = 0;
    SetPass();
    GeneratePage();
    // The pass end is checked before the next page is chosen, while absolutePageNo_ still names
    // the page just generated.
    CheckPassEnd();
    if (!donePrinting_) NextRequestedPage();
    ProcessMessages();
  }
}

// Sets everything up once. A later run on a prepared engine keeps the band lists, page count and
// fired events, and checks again just for missing data.
void TppEngine::PrepareRun() {
  if (state_ & ppEngineState::Prepared) {
    if (!HasData()) EndRunWithoutData();
    return;
  }
  const bool main = !dynamic_cast<TppChildReport*>(report_) && !report_->PrintingAsSubReport();
  if (main && !productionStarted_ && !productionBegun_) {
    productionBegun_ = true;
    report_->BeginProduction();
  }
  if (OnResetCache) OnResetCache();
  OpenDataPipelines();
  if (main && !productionStarted_) {
    report_->ProductionStarted();
    productionStarted_ = true;
  }
  report_->GenerationStarted();
  activeBandKinds_ = 0;
  // This assignment drops all earlier state bits, so Prepared and FirstPass are added again
  // further down, after the groups and bands have been set up.
  state_ = HasData() ? 0 : ppEngineState::NoData;
  startFirstPassFired_ = endFirstPassFired_ = startSecondPassFired_ = endSecondPassFired_ = false;
  pageCountKnown_ = false;
  usedPageHeight_ = 0;
  dataEnded_ = recordPending_ = traversalPending_ = lastColumnReached_ = false;
  // Even when this marks the run as done, the rest of the preparation goes on, so the engine ends
  // up prepared and a second run takes the short path above.
  if (!HasData()) EndRunWithoutData();
  traversalPending_ = true;
  primaryNoticeDue_ = primary_ != nullptr;
  detailNoticeDue_ = detail_ != nullptr;
  bodyPrinted_ = false;
  ForgetRefusedBand();
  if (MainRun()) CheckRoomForBody();
  FindPageGroups();
  BuildBandLists();
  for (int b = 0; b < report_->GetBandCount(); ++b) report_->GetBand(b)->InitForGeneration();
  ActivateBandKinds(ppBandKind::GroupHeader);
  AddStates(ppEngineState::Prepared | ppEngineState::FirstPass);
  reportBandCount_ = pageBandCount_ = absolutePageNo_ = absolutePageCount_ = 0;
  ActivateBandKinds(ppBandKind::Title);
  phase_ = kTitle;
  bandIndex_ = 0;
  // Each page starts from the state saved at the end of the one before. This save, made at page
  // number 0 with the title phase set, gives page 1 its starting point.
  SaveEndOfPageState();
  SetPass();
}

// Acts just for the blank-page behavior, and ends the run before any page is made. The
// blank-report behavior is handled later, in EndPage, when there is a page to write on.
void TppEngine::EndRunWithoutData() {
  if (!report_->NoDataBehaviors().Contains(ndBlankPage)) return;
  donePrinting_ = true;
  lastPageReached_ = true;
  productionStarted_ = false;
  bool add = false;
  ReportNoData(!startSecondPassFired_, nullptr, add);
  // A two-pass report comes through here once per run. Marking the second pass as started makes
  // the second call pass false for showing the dialog, so the user is not asked twice.
  if (report_->PassSetting() == psTwoPass) startSecondPassFired_ = true;
}

// The lowest-numbered group that both breaks to a new page and resets the page number controls
// numbering. Each group is also initialized here, so this has to run before bands are generated.
void TppEngine::FindPageGroups() {
  pageNumberingGroup_ = keepTogetherGroup_ = nullptr;
  const Integer count = report_->GetGroupCount();
  for (Integer g = 0; g < count; ++g) {
    TppGroup* group = report_->GetGroup(g);
    group->InitForRun();
    group->GenerationStarted();
    if (!pageNumberingGroup_ && group->NewPage() && group->ResetPageNo()) pageNumberingGroup_ = group;
  }
  Integer lastNewPage = -1;
  Integer keepIndex = -1;
  // Searching from the innermost group finds the deepest one to keep together. It counts if no
  // group inside it forces new pages: with keep-together on group 1 and a new page on group 0,
  // group 1 is chosen; with a new page on group 2, none is.
  for (Integer g = count - 1; g >= 0; --g) {
    TppGroup* group = report_->GetGroup(g);
    if (group->NewPage()) lastNewPage = std::max(lastNewPage, g);
    if (keepIndex < 0 && group->KeepTogether() && !group->NewPage()) keepIndex = g;
  }
  if (keepIndex >= 0 && keepIndex >= lastNewPage) keepTogetherGroup_ = report_->GetGroup(keepIndex);
}

// A title on a page of its own stands outside group numbering and uses the absolute number. So
// does a call made when no generation is going on.
Integer TppEngine::GetPageNo() const {
  TppTitleBand* title = bandLists_[kTitle].empty() ? nullptr : dynamic_cast<TppTitleBand*>(bandLists_[kTitle].front());
  const bool titlePage = absolutePageNo_ == 1 && title && title->NewPage();
  if (titlePage || !generating_ || !pageNumberingGroup_) return absolutePageNo_;
  return pageNumberingGroup_->GetPageNo();
}

Integer TppEngine::GetPageCount() const {
  TppTitleBand* title = bandLists_[kTitle].empty() ? nullptr : dynamic_cast<TppTitleBand*>(bandLists_[kTitle].front());
  const bool titlePage = absolutePageNo_ == 1 && title && title->NewPage();
  // With group numbering on, the separate title page is a document of its own and reads as page 1
  // of 1.
  if (titlePage && pageNumberingGroup_ && generating_) return 1;
  if (titlePage || !generating_ || !pageNumberingGroup_) return absolutePageCount_;
  return pageNumberingGroup_->GetPageCount();
}

// Called from InitPage when the page count grows, so the numbers settle while pages are first
// counted and a later pass reads them unchanged.
void TppEngine::UpdateGroupPageNumbers() {
  if (!pageNumberingGroup_) return;
  const Integer count = report_->GetGroupCount();
  // A page that begins with group footers or the summary still belongs to the group before it, so
  // no group gets a new first page there.
  if (phase_ != kGroupFooter && phase_ != kSummary)
    for (Integer g = 0; g < count; ++g) {
      TppGroup* group = report_->GetGroup(g);
      if (!group->ResetPageNo()) continue;
      auto* header = dynamic_cast<TppGroupBand*>(group->HeaderBand());
      // A header that overflowed from the page before is a continuation and does not start the
      // group's numbering again.
      const bool headerDue = header && header->Generation() && !header->OverFlow();
      if (BandKindActive(ppBandKind::Title) || headerDue) group->SetFirstPageNo(absolutePageNo_);
    }
  for (Integer g = 0; g < count; ++g)
    if (report_->GetGroup(g)->ResetPageNo()) report_->GetGroup(g)->SetLastPageNo();
}

// Sorts the bands into one list per phase. The tests run in order and the first match decides, so
// a band carrying several kinds lands in one list; a band that matches none is left out of
// printing.
void TppEngine::BuildBandLists() {
  for (auto& list : bandLists_) list.clear();
  std::vector<TppBand*> sorted;
  for (int b = 0; b < report_->GetBandCount(); ++b) sorted.push_back(report_->GetBand(b));
  // The stable sort keeps bands of equal rank in the order the report holds them.
  std::stable_sort(sorted.begin(), sorted.end(), [](TppBand* a, TppBand* b) { return a->GetRank() < b->GetRank(); });
  for (TppBand* band : sorted) {
    const Integer kind = band->GetKindFlags();
    Integer phase = -1;
    if (kind & ppBandKind::Title) phase = kTitle;
    else if (kind & ppBandKind::GroupHeader) phase = kGroupHeader;
    else if ((kind & ppBandKind::Header) && dynamic_cast<TppPageStyle*>(band)) phase = kPageStyle;
    else if ((kind & ppBandKind::Header) && dynamic_cast<TppPageBand*>(band)) phase = kHeader;
    else if (kind & ppBandKind::ColumnHeader) phase = kColumnHeader;
    else if (kind & ppBandKind::Detail) phase = kDetail;
    else if (kind & ppBandKind::GroupFooter) phase = kGroupFooter;
    else if (kind & ppBandKind::ColumnFooter) phase = kColumnFooter;
    else if (kind & ppBandKind::Footer) phase = kFooter;
    else if (kind & ppBandKind::Summary) phase = kSummary;
    if (phase >= 0) bandLists_[phase].push_back(band);
  }
  // The band that prints last in the body: the last summary band, else the last group footer, else
  // the last detail band. PrintBands marks the last page when this band finishes after the data
  // has ended.
  lastBodyBand_ = nullptr;
  for (Integer phase : {kSummary, kGroupFooter, kDetail})
    if (!bandLists_[phase].empty()) {
      lastBodyBand_ = bandLists_[phase].back();
      break;
    }
}

// ---- choosing pages ----

bool TppEngine::PageListEntryInvalid() {
  // Also stores the entry as the requested page, even when it turns out invalid. Text that is no
  // number reads as 0 and is invalid, as is a position past the end; a page beyond the count is
  // rejected just when the count is known.
  TStrings* list = request_->PageList();
  if (!list || pageListPosition_ >= list->Count()) return true;
  const Integer page = StrToIntDef(list->Strings(pageListPosition_), 0);
  request_->SetPageRequested(page);
  return page <= 0 || (pageCountKnown_ && page > absolutePageCount_);
}

bool TppEngine::NextPageListEntry() {
  TStrings* list = request_->PageList();
  if (!list) return false;
  while (pageListPosition_ < list->Count()) {
    const bool invalid = PageListEntryInvalid();
    if (!invalid) {
      // The entry is left in place while the engine is still more than one page short of it. With
      // 5 in the list and 2 pages counted, 3 < 5 keeps it; with 4 counted, 5 >= 5 moves on, as
      // page 5 is generated next.
      if (absolutePageCount_ + 1 >= request_->PageRequested()) ++pageListPosition_;
      return true;
    }
    ++pageListPosition_;
  }
  return false;
}

// A page needs the saved state of the page before it, so a jump is cut back to the first page that
// can be generated. Cached up to page 3, a request for page 10 becomes page 4; after a page with
// the count known it becomes page 3.
void TppEngine::KeepWithinCache(bool aAfterNext) {
  const Integer lastCached = LastCachedPage();
  if (lastCached + 1 < absolutePageNo_) absolutePageNo_ = aAfterNext && pageCountKnown_ ? lastCached : lastCached + 1;
}

void TppEngine::FirstRequestedPage() {
  switch (request_->PageSetting()) {
    case psAll:
    case psFirstPage:
      absolutePageNo_ = 1;
      break;
    case psPageList:
      pageListPosition_ = 0;
      if (NextPageListEntry()) absolutePageNo_ = request_->PageRequested();
      else donePrinting_ = true;
      break;
    case psSinglePage:
      // A request past a known end gives the last page, so page 12 of 8 becomes page 8, and zero
      // or less becomes page 1.
      if (pageCountKnown_ && absolutePageCount_ < request_->PageRequested()) request_->SetPageRequested(absolutePageCount_);
      else if (request_->PageRequested() <= 0) request_->SetPageRequested(1);
      absolutePageNo_ = request_->PageRequested();
      break;
    case psLastPage:
      // With the count unknown, the run starts just past the cached pages and walks forward until
      // the last page turns up.
      absolutePageNo_ = pageCountKnown_ ? absolutePageCount_ : LastCachedPage() + 1;
      break;
    default:
      donePrinting_ = true;
      break;
  }
  KeepWithinCache(false);
}

// Steps towards the requested page. The cases may name a page far ahead, and the final
// KeepWithinCache turns that into the nearest page that can be generated now.
void TppEngine::NextRequestedPage() {
  switch (request_->PageSetting()) {
    case psAll:
      if (lastPageReached_) donePrinting_ = true;
      else ++absolutePageNo_;
      break;
    case psPageList:
      if (NextPageListEntry()) absolutePageNo_ = request_->PageRequested();
      else donePrinting_ = true;
      break;
    case psSinglePage:
      // Reaching the number is not enough: the run ends here if the page was also wanted in this
      // pass.
      if (absolutePageNo_ >= request_->PageRequested()) donePrinting_ = pageWanted_;
      if (!donePrinting_) {
        if (pageCountKnown_ && absolutePageCount_ < request_->PageRequested()) request_->SetPageRequested(absolutePageCount_);
        else if (request_->PageRequested() <= 0) request_->SetPageRequested(1);
        absolutePageNo_ = request_->PageRequested();
      }
      break;
    case psFirstPage:
      if (absolutePageNo_ > 0) donePrinting_ = true;
      break;
    case psLastPage:
      if (lastPageReached_) donePrinting_ = pageWanted_;
      else ++absolutePageNo_;
      break;
    default:
      donePrinting_ = true;
      break;
  }
  if (!donePrinting_) KeepWithinCache(true);
}

// Called from EndPage, so a served request ends without another page being chosen. In a counting
// pass pages are mostly not wanted, and NextRequestedPage ends that pass through lastPageReached_.
void TppEngine::CheckDone() {
  switch (request_->PageSetting()) {
    case psAll:
    case psLastPage:
      if (lastPageReached_ && pageWanted_ && absolutePageNo_ == absolutePageCount_) donePrinting_ = true;
      break;
    case psPageList:
      // The list position has already moved past a page being served, so this looks at the entry
      // after it and ends the run when that is missing or invalid.
      if (PageListEntryInvalid()) donePrinting_ = true;
      break;
    case psSinglePage:
      if (absolutePageNo_ >= request_->PageRequested() && pageWanted_) donePrinting_ = true;
      break;
    case psFirstPage:
      if (absolutePageNo_ > 0 && pageWanted_) donePrinting_ = true;
      break;
    default:
      break;
  }
}

// ---- passes ----

void TppEngine::SetPass() {
  // The pass is worked out afresh before each page. In a two-pass report a known page count is
  // what tells the second pass from the first, and the fired flags keep each start event to one
  // per preparation.
  RemoveStates(ppEngineState::FirstPass | ppEngineState::SecondPass);
  if (report_->PassSetting() == psTwoPass && pageCountKnown_) {
    AddStates(ppEngineState::SecondPass);
    if (!startSecondPassFired_) {
      startSecondPassFired_ = true;
      report_->DoOnStartSecondPass();
    }
  } else {
    AddStates(ppEngineState::FirstPass);
    if (!startFirstPassFired_) {
      startFirstPassFired_ = true;
      report_->DoOnStartFirstPass();
    }
  }
}

void TppEngine::CheckPassEnd() {
  // A pass ends on the page whose number equals the known count. In the first pass EndPage has
  // just made the count known on that same page.
  if (!pageCountKnown_ || absolutePageNo_ != absolutePageCount_) return;
  if (state_ & ppEngineState::FirstPass) {
    if (!endFirstPassFired_) {
      endFirstPassFired_ = true;
      report_->DoOnEndFirstPass();
    }
    RemoveStates(ppEngineState::FirstPass);
  } else if (state_ & ppEngineState::SecondPass) {
    if (!endSecondPassFired_) {
      endSecondPassFired_ = true;
      report_->DoOnEndSecondPass();
    }
    RemoveStates(ppEngineState::SecondPass);
  }
}

void TppEngine::UpdatePageWanted() {
  TppCustomReport* main = report_->GetMainReport();
  const TppPassSettingType pass = main->PassSetting();
  // A page is wanted when its drawing is to be kept, which normally means the final pass: the
  // first of one or the second of two. The main report's setting decides, so a child report
  // follows its parent.
  pageWanted_ = ((state_ & ppEngineState::FirstPass) && pass == psOnePass) ||
                ((state_ & ppEngineState::SecondPass) && pass == psTwoPass);
  if (!pageWanted_) {
    // During the counting pass of a two-pass report, a page is wanted just when the request names
    // its number.
    pageWanted_ = (state_ & ppEngineState::FirstPass) && pass == psTwoPass &&
                  request_->PageRequested() == absolutePageNo_;
    return;
  }
  // A publisher that caches pages takes every page of the final pass, so the request does not
  // narrow the choice.
  if (main->Publisher() && main->Publisher()->CachePages()) return;
  switch (request_->PageSetting()) {
    case psPageList:
    case psSinglePage:
      pageWanted_ = request_->PageRequested() == absolutePageNo_;
      break;
    case psFirstPage:
      pageWanted_ = absolutePageNo_ == 1;
      break;
    case psLastPage:
      pageWanted_ = pageCountKnown_ && absolutePageNo_ == absolutePageCount_;
      break;
    default:
      break;
  }
}

// Runs twice per page. InitPage calls it before pageWanted_ is known, so the page goes out marked
// as a calculation; EndPage calls it again with the counts and the last-page mark settled.
void TppEngine::UpdatePageInfo() {
  TppPage* page = Page();
  page->SetAbsolutePageNo(absolutePageNo_);
  page->SetAbsolutePageCount(absolutePageCount_);
  page->SetDocumentName(report_->PrinterSetup()->DocumentName());
  page->SetFirstPage(absolutePageNo_ == 1);
  page->SetLastPage(lastPageReached_ && absolutePageNo_ == absolutePageCount_);
  page->SetPassSetting(report_->PassSetting());
  if (pageNumberingGroup_) page->SetControlGroupBreakNo(pageNumberingGroup_->BreakNo());
  // In the section states the page number and count are not set from this engine.
  if (!(state_ & (ppEngineState::SectionBreak | ppEngineState::SectionContinue | ppEngineState::SectionNoFooter))) {
    page->SetPageNo(GetPageNo());
    page->SetPageCount(GetPageCount());
  }
  const TppPassSettingType pass = report_->PassSetting();
  page->SetFinal((pass == psOnePass && (state_ & ppEngineState::FirstPass)) ||
                 (pass == psTwoPass && (state_ & ppEngineState::SecondPass) && pageWanted_));
  page->SetCalculation(!pageWanted_);
  assert(page->OwnsItsDrawCommands());
  SendPage();
}

// ---- one page ----

void TppEngine::GeneratePage() {
  // The saved state comes back first, since StartPage and the phase choice below both read the
  // phase, position and pending flags it restores.
  if (OnRestorePageState) OnRestorePageState(absolutePageNo_);
  RestoreCachedPositions();
  StartPage();
  // A page that begins in the group footers has not finished its break, so the break values and
  // the pending move to the next record must wait until PrintGroupFooters is through.
  if (phase_ != kGroupFooter) {
    TraversalDone();
    ResetGroupBreakValues();
  }
  if (phase_ == kHeader || phase_ == kTitle || phase_ == kColumnHeader || phase_ == kDetail ||
      phase_ == kGroupHeader) {
    // A page that stopped anywhere up to the detail starts again at the first group header, which
    // gives headers that repeat on later pages their turn.
    phase_ = kGroupHeader;
    bandIndex_ = 0;
  }
  // With several columns the footers need a column area first, so GenerateBody prints them after
  // StartColumn instead.
  if (phase_ == kGroupFooter && !MultiColumn() && !pageEnded_ && !cancelled_) PrintGroupFooters();
  GenerateBody(phase_, bandIndex_);
}

// Prints the page styles, then the title, then the page headers, and puts phase and index back for
// the body. Each step is skipped once the page has ended, which a title that runs out of space can
// bring about.
void TppEngine::StartPage() {
  bodyPrinted_ = false;
  const Integer phase = phase_, index = bandIndex_;
  InitPage();
  if (!pageEnded_) {
    ActivateBandKinds(ppBandKind::Header);
    PrintBands(kPageStyle, 0, false);
    DeactivateBandKinds(ppBandKind::Header);
  }
  if (!pageEnded_ && BandKindActive(ppBandKind::Title)) {
    phase_ = kTitle;
    PrintBands(kTitle, 0, false);
    // A title cut off by the end of the page keeps its kind active, so the next page goes on with
    // it.
    if (!pageEnded_) DeactivateBandKinds(ppBandKind::Title);
  }
  if (!pageEnded_) {
    // Headers stay active after this and are switched off once the group headers have printed.
    ActivateBandKinds(ppBandKind::Header);
    phase_ = kHeader;
    PrintBands(kHeader, 0, false);
  }
  phase_ = phase;
  bandIndex_ = index;
  if (auto* detail = dynamic_cast<TppDetailBand*>(DetailBand()); detail && detail->ColumnTraversal() == ctLeftToRight)
    ResetColumnFlags();
}

void TppEngine::InitPage() {
  if (absolutePageNo_ == 1) {
    if (report_) report_->SendEventNotify(this, ppEvent::EngineReportStart, nullptr);
  }
  report_->DoOnStartPage();
  if (absolutePageNo_ == 1) ActivateBandKinds(ppBandKind::Detail);
  TppPageDef* def = report_->PageDef();
  printLeft_ = def->mmMarginLeft();
  printTop_ = printPosition_ = def->mmMarginTop();
  printWidth_ = def->GetPrintableWidth();
  firstDetailOnPage_ = false;
  if (auto* detail = dynamic_cast<TppDetailBand*>(DetailBand()); detail && detail->BandEngine())
    detail->BandEngine()->SetCount(0);
  lastColumnReached_ = false;
  currentColumn_ = 0;
  columnTop_ = 0;
  columnEnded_ = false;
  pageEnded_ = false;
  pageBandCount_ = 1;
  // A page past the known count means the data changed under a prepared run: the count is
  // no longer known, and pages past the old end must be cached as they come.
  if (pageCountKnown_ && absolutePageNo_ > absolutePageCount_) pageCountKnown_ = false;
  // Just a page further than any before raises the count. Pages generated again leave both the
  // count and the group numbers alone.
  if (!pageCountKnown_ && absolutePageCount_ < absolutePageNo_) {
    absolutePageCount_ = absolutePageNo_;
    UpdateGroupPageNumbers();
  }
  TppPage* page = Page();
  page->Clear();
  page->SetPrinterSetup(report_->PrinterSetup());
  if (report_->PageDef() != report_->PrinterSetup()->PageDef()) page->PageDef()->Assign(report_->PageDef());
  // Cleared before the first UpdatePageInfo so that a value from the page before does not mark
  // this one as final. The real value follows and is handed to each band as its drawing switch.
  pageWanted_ = false;
  UpdatePageInfo();
  UpdatePageWanted();
  for (int b = 0; b < report_->GetBandCount(); ++b) {
    report_->GetBand(b)->SetDrawPage(pageWanted_);
    report_->GetBand(b)->PageStarted();
  }
}

// Walks the body phases from where the page before stopped: group headers, detail, group footers,
// and round again until the data ends, then the summary. It closes the page or column itself when
// no band has already done so.
void TppEngine::GenerateBody(Integer aPhase, Integer aBandIndex) {
  phase_ = aPhase;
  bandIndex_ = aBandIndex;
  const bool multiColumn = MultiColumn();
  bool first = true;
  // A section that starts waiting for a fresh page ends this one; on the fresh page it goes on.
  const bool sectionWaiting = (state_ & ppEngineState::SectionBreak) != 0;
  while (phase_ <= kGroupFooter && !pageEnded_ && !cancelled_) {
    if (!first && !sectionWaiting && (state_ & ppEngineState::SectionBreak)) break;
    first = false;
    // A new column is due at the start of the page and after each column end. A break in the
    // footers resumes there; otherwise the group headers get their turn at the top of the column
    // before the detail continues.
    if (multiColumn && (columnEnded_ || currentColumn_ == 0)) {
      columnEnded_ = false;
      StartColumn();
      if (phase_ == kGroupFooter) {
        PrintGroupFooters();
      } else if (phase_ == kGroupHeader || phase_ == kDetail) {
        PrintBands(kGroupHeader, 0, true);
        phase_ = kDetail;
        bandIndex_ = 0;
      }
    }
    // The headers of the new column may have filled it or ended the page, so the flags are tested
    // again before the next band list prints.
    if (!(multiColumn && columnEnded_) && !pageEnded_ && !cancelled_) {
      PrintBands(phase_, bandIndex_, true);
      if (multiColumn ? !columnEnded_ : !pageEnded_) {
        // Footers with data left lead back to the headers of the next group, so the phase goes 5,
        // 6, 4, 5. Once the data has ended it goes from 6 to 7 and the loop stops.
        if (phase_ == kGroupFooter && !dataEnded_) phase_ = kGroupHeader;
        else ++phase_;
        bandIndex_ = 0;
      }
    }
    ProcessMessagesWhileBusy();
  }
  if (!pageEnded_ && dataEnded_ && !cancelled_) {
    phase_ = kSummary;
    PrintBands(kSummary, 0, true);
  }
  // Nothing of the body left to print once the data has ended: this is the last page, whatever
  // state the page began from (rows replaced under a prepared run would otherwise never end).
  if (!pageEnded_ && dataEnded_ && !bodyPrinted_ && !cancelled_) lastPageReached_ = true;
  if (!pageEnded_ && !cancelled_) {
    if (multiColumn) EndColumn();
    else EndPage();
  }
}

// Tells whether the page or column has made real progress. Repeated group headers, page and column
// headers, titles and bands that used no space do not count, since a page holding just those would
// leave the same work for the next.
bool TppEngine::BandCountsAsBody(TppBand* aBand) {
  if (bodyPrinted_) return true;
  if (auto* header = dynamic_cast<TppGroupHeaderBand*>(aBand); header && header->Group() &&
                                                               header->Group()->ReprintOnSubsequentPage())
    return false;
  if (phase_ >= kHeader && phase_ <= kColumnHeader) return false;
  return aBand->SpaceUsed() > 0;
}

// Generates one list in order and stops at the first band that runs out of space. With
// aUpdateIndex that band's index is kept, so the same band resumes on the next page or column. A
// negative count means the whole list.
void TppEngine::PrintBands(Integer aPhase, Integer aStartIndex, bool aUpdateIndex, Integer aCount) {
  const auto& list = bandLists_[aPhase];
  const std::size_t end = aCount < 0 ? list.size() : std::min(list.size(), static_cast<std::size_t>(aCount));
  const bool multiColumn = MultiColumn();
  bool outOfSpace = false;
  std::size_t index = static_cast<std::size_t>(std::max(0, aStartIndex));
  for (; index < end && !outOfSpace && !cancelled_; ) {
    TppBand* band = list[index];
    currentBand_ = band;
    // Beyond the first column the detail band's height does not add to the page's.
    const bool laterColumn = multiColumn && aPhase == kDetail && currentColumn_ > 1;
    const Integer usedBefore = usedPageHeight_;
    // The height is set aside while a later column's detail prints, then restored and raised to
    // the print position if that is lower on the page.
    if (laterColumn) usedPageHeight_ = 0;
    band->Generate();
    if (cancelled_) return;
    if (BandCountsAsBody(band)) bodyPrinted_ = true;
    if (laterColumn) usedPageHeight_ = usedBefore;
    usedPageHeight_ = std::max(usedPageHeight_, printPosition_);
    outOfSpace = band->OutOfSpace();
    // Running out of space before any body has printed means a fresh page did not help this band,
    // so it is reported as refused.
    if (outOfSpace && !bodyPrinted_) BandRefusedOnFreshPage(band);
    if (outOfSpace) CheckKeepTogether(band);
    if (dataEnded_ && band == lastBodyBand_ && !outOfSpace) lastPageReached_ = true;
    ProcessMessagesWhileBusy();
    if (!outOfSpace) ++index;
  }
  if (aPhase == kGroupHeader && !outOfSpace)
    DeactivateBandKinds(ppBandKind::Title | ppBandKind::Header | ppBandKind::ColumnHeader);
  // The footers of a break are done: the move to the next record waits for its headers.
  if (aPhase == kGroupFooter && aCount < 0 && !outOfSpace && !cancelled_ && !dataEnded_ &&
      BandKindActive(ppBandKind::GroupFooter))
    recordPending_ = true;
  // A finished list leaves the index on its last band and not past it: three bands give 2.
  // PrintGroupFooters uses the index to look up the last footer.
  if (aUpdateIndex) bandIndex_ = static_cast<Integer>(std::min(index, list.empty() ? 0 : list.size() - 1));
  // While the page footers print, the page is already ending. Without this test a footer that does
  // not fit would call EndPage again from inside itself.
  if (outOfSpace && !BandKindActive(ppBandKind::Footer) && !cancelled_) {
    if (multiColumn) EndColumn();
    else EndPage();
  }
  currentBand_ = nullptr;
}

void TppEngine::CheckKeepTogether(TppBand* aBand) {
  if (!keepTogetherGroup_) return;
  // The kept group is rewound when the band that ran out is the detail or belongs to that group or
  // one inside it. With group 1 kept, a band of group 0 changes nothing.
  const Integer keepIndex = keepTogetherGroup_->GroupNo();
  bool inRun = aBand == DetailBand();
  if (auto* groupBand = dynamic_cast<TppGroupBand*>(aBand)) inRun = groupBand->GetGroupNo() >= keepIndex;
  if (inRun) keepTogetherGroup_->RewindKeepTogether();
}

// Continues footers that were cut off. The headers' generation flags are saved and cleared first,
// so that headers due for the next group do not print above the footers of this one.
void TppEngine::PrintGroupFooters() {
  const auto& headers = bandLists_[kGroupHeader];
  const auto& footers = bandLists_[kGroupFooter];
  for (TppBand* band : headers)
    if (auto* header = dynamic_cast<TppGroupBand*>(band)) {
      header->SetSaveGeneration(header->Generation());
      header->SetGeneration(false);
    }
  // The enclosing groups' headers, and this group's own when it wants one over an orphaned
  // footer, print again above the footers that continue here.
  const std::size_t first = static_cast<std::size_t>(std::max(0, bandIndex_));
  auto* footer = first < footers.size() ? dynamic_cast<TppGroupBand*>(footers[first]) : nullptr;
  if (footer && footer->Group()) {
    // For a footer of group 2, n is 1 and the first two headers are offered; if the group wants a
    // header over an orphaned footer, n is 2 and three are. Group 0 without that wish gives -1 and
    // prints none.
    const Integer n = footer->GetGroupNo() - (footer->Group()->HeaderForOrphanedFooter() ? 0 : 1);
    if (n >= 0) PrintBands(kGroupHeader, 0, false, n + 1);
  }
  DeactivateBandKinds(ppBandKind::Title | ppBandKind::Header | ppBandKind::ColumnHeader);
  // The flags are put back before the early return below, so headers that are due still print if
  // the page has ended here.
  for (TppBand* band : headers)
    if (auto* header = dynamic_cast<TppGroupBand*>(band)) header->SetGeneration(header->SaveGeneration());
  if (pageEnded_ || cancelled_) return;
  PrintBands(kGroupFooter, static_cast<Integer>(first), true);
  // Returning here leaves the phase at the footers, and the next page or column comes back to this
  // method.
  if (pageEnded_ || cancelled_) return;
  phase_ = dataEnded_ ? kSummary : kGroupHeader;
  TppBand* last = footers.empty() ? nullptr : footers[static_cast<std::size_t>(bandIndex_)];
  bandIndex_ = 0;
  ResetGroupBreakValues();
  auto* lastFooter = dynamic_cast<TppGroupBand*>(last);
  // When the last footer's group starts a new page, the move to the next record is left to
  // GeneratePage, which makes it on that page.
  if (!(lastFooter && lastFooter->Group() && lastFooter->Group()->NewPage())) TraversalDone();
}

// Finishes the page: state, footers, page count, removal of unwanted bands, then the page
// information. Setting pageEnded_ first stops the body loops, even when this is reached from deep
// inside PrintBands.
void TppEngine::EndPage() {
  pageEnded_ = true;
  if (bodyPrinted_) ForgetRefusedBand();
  // A column end has already saved the state and stepped back.
  if (!MultiColumn()) {
    // Saved before the step back, the same order EndColumn uses for a page with columns.
    SaveEndOfPageState();
    if (traversalPending_) StepBack();
  }
  for (int b = 0; b < report_->GetBandCount(); ++b) report_->GetBand(b)->CompleteColumns();
  if (!BandKindActive(ppBandKind::Footer) &&
      !(state_ & (ppEngineState::SectionContinue | ppEngineState::SectionNoFooter))) {
    ActivateBandKinds(ppBandKind::Footer);
    PrintBands(kFooter, 0, false);
  }
  report_->PageEnd();
  if (!report_->PrintingAsSubReport()) report_->BuildPageOutline();
  if ((state_ & ppEngineState::FirstPass) && dataEnded_ && lastPageReached_) {
    // The end of the first pass fixes the page count. It must happen before the tests below, which
    // need the count to recognize the last page.
    pageCountKnown_ = true;
    report_->SendEventNotify(this, ppEvent::EngineReportEnd, nullptr);
    const bool main = !dynamic_cast<TppChildReport*>(report_) && !report_->PrintingAsSubReport();
    if (main && productionStarted_) report_->EndFirstPass();
  }
  // Taking bands off moves the remaining draw commands, so it comes before UpdatePageInfo sends
  // the page.
  if (pageCountKnown_ && absolutePageNo_ == absolutePageCount_ && pageWanted_) RemoveSuppressedPageBands();
  if (!HasData() && usedPageHeight_ != 0) ApplyNoDataBehaviors();
  UpdatePageInfo();
  CheckDone();
  report_->SendEventNotify(this, ppEvent::EngineEvent, nullptr);
  DeactivateBandKinds(ppBandKind::Footer);
}

// The lowest position the body may reach, leaving room for visible page and column footers at
// their design height. Height 297000, bottom margin 6350 and one footer of 13000 give 277650.
Integer TppEngine::GetPageBottom() {
  if (!report_) throw EPrintError("TppEngine.GetPageBottom: No Report assigned to this engine.");
  TppPageDef* def = report_->PageDef();
  Integer bottom = def->mmHeight() - def->mmMarginBottom();
  for (int b = 0; b < report_->GetBandCount(); ++b) {
    TppBand* band = report_->GetBand(b);
    const Integer kind = band->GetKindFlags();
    if (band->Visible() && (kind & (ppBandKind::ColumnFooter | ppBandKind::Footer)) && !(kind & ppBandKind::Summary))
      bottom -= band->mmHeight();
  }
  return bottom;
}

// ---- no data ----

TppDrawText* TppEngine::CreateNoDataText() {
  // The caller owns the returned text. ApplyNoDataBehaviors holds it until the page takes it over.
  auto* text = new TppDrawText(nullptr);
  text->SetAutoSize(true);
  text->Font()->SetName("Arial");
  text->Font()->SetSize(12);
  text->Font()->SetColor(clBlack);
  text->SetText(ppLoadStr(1034));
  text->SetTransparent(true);
  text->SetWordWrap(false);
  const Integer height = ppToMMThousandths(utScreenPixels, 1, nullptr, 18);
  const Integer width = ppToMMThousandths(utScreenPixels, 0, nullptr, 110);
  text->SetHeight(height);
  text->SetWidth(width);
  text->SetLeft((report_->PageDef()->GetPrintableWidth() - width) / 2);
  // Centered in the height the bands have used, not in the whole page. EndPage calls this way just
  // when that height is not zero.
  text->SetTop((usedPageHeight_ - height) / 2);
  return text;
}

void TppEngine::ApplyNoDataBehaviors() {
  const TppNoDataBehaviors behaviors = report_->NoDataBehaviors();
  if (!behaviors.Contains(ndBlankReport)) return;
  std::unique_ptr<TppDrawText> text;
  bool add = false;
  if (behaviors.Contains(ndMessageOnPage)) {
    text.reset(CreateNoDataText());
    add = true;
  }
  // The handler sees the text and may change the add flag before anything reaches the page. The
  // dialog is not offered again once the second pass has started.
  ReportNoData(behaviors.Contains(ndMessageDialog) && !startSecondPassFired_, text.get(), add);
  // Release hands the text to the page. If the handler declined it, the pointer frees it here, and
  // asking to add when there is no text does nothing.
  if (add && text) Page()->AddDrawCommand(text.release());
}
