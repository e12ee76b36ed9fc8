// How the band kinds generate: the band's own layout cycle and page-state record, and what
// each kind changes in it (page bands on the first and last page, the footer on the bottom
// margin, the column footer at the column bottom, title and summary on pages of their own,
// the page style behind everything, the detail band through its band engine).
#include <cstring>
#include <vector>

#include "report/engine/BandClasses.h"
#include "report/engine/ChildReport.h"
#include "report/engine/CustomReport.h"
#include "report/engine/DetailBandEngine.h"
#include "report/engine/Engine.h"
#include "report/engine/Group.h"
#include "report/foundation/PageDef.h"

// ---- TppCustomBand ----

TppCustomBand::TppCustomBand(TComponent* AOwner) : TppBand(AOwner) { UpdateStateSize(); }

void TppCustomBand::InitForGeneration() {
  TppBand::InitForGeneration();
  InitLayout();
}

// The layout's 16 bytes come first and the band kind's extra bytes follow: with 3 extra bytes the
// record has 19, the extras starting at offset 16. RestoreStateFromCache relies on the same
// offsets.
void TppCustomBand::SaveStateToCache(Integer aPageNo) {
  std::vector<Byte> record(static_cast<std::size_t>(LayoutRecordSize + ExtraStateSize()), 0);
  PackLayout(record.data());
  PackExtraState(record.data() + LayoutRecordSize);
  WriteCacheRecord(aPageNo, record.data());
}

void TppCustomBand::RestoreStateFromCache(Integer aPageNo) {
  std::vector<Byte> record(static_cast<std::size_t>(LayoutRecordSize + ExtraStateSize()), 0);
  // A page without a record leaves the current state untouched.
  if (!ReadCacheRecord(aPageNo, record.data())) return;
  UnpackLayout(record.data());
  UnpackExtraState(record.data() + LayoutRecordSize);
}

// ---- page bands ----

void TppPageBand::PrepareGeneration() {
  // The band is suppressed by marking it complete before its cycle starts. The flag is only ever
  // set here, never cleared.
  TppEngine* engine = LayoutEngine();
  const Integer state = engine->State();
  const Integer pageNo = engine->AbsolutePageNo();
  bool suppressed = pageNo == 1 && !PrintOnFirstPage();
  if (!PrintOnLastPage()) {
    // In the first pass the page count isn't compared; the last page is known by the engine's flag
    // or by the summary being under way.
    if ((state & ppEngineState::FirstPass) &&
        (engine->LastPageReached() || (state & ppEngineState::SummaryGenerating)))
      suppressed = true;
    // In the second pass the count decides: with 5 pages, only page 5 suppresses the band.
    if ((state & ppEngineState::SecondPass) && pageNo == engine->AbsolutePageCount()) suppressed = true;
  }
  if (suppressed) SetGenerationComplete(true);
}

// Placed upwards from the bottom margin, whatever has printed above: with a page of 297000, a
// margin of 10000 and a height of 15000, the band runs from 272000 to 287000. PrintWidth() is used
// as the right edge of the rectangle. The working values are reset last because they start from
// that rectangle.
void TppFooterBand::ComputeSpace() {
  TppEngine* engine = LayoutEngine();
  TppPageDef* def = Report()->PageDef();
  SetPageBottom(def->mmHeight() - def->mmMarginBottom());
  SetStartingPosition(PageBottom() - mmHeight());
  SetPrintRect(TRect{engine->PrintLeft(), StartingPosition(), engine->PrintWidth(), StartingPosition() + mmHeight()});
  ResetWorkingValues();
}

void TppColumnFooterBand::ComputeSpace() {
  TppEngine* engine = LayoutEngine();
  TppPageDef* def = Report()->PageDef();
  SetPageBottom(def->mmHeight() - def->mmMarginBottom());
  // The band starts where the engine's page bottom ends the column, while its own limit is the
  // margin: with 270000 and 287000 it has 17000 to print in.
  SetStartingPosition(engine->GetPageBottom());
  SetPrintRect(TRect{engine->PrintLeft(), StartingPosition(), engine->PrintWidth(), StartingPosition() + mmHeight()});
  ResetWorkingValues();
}

void TppColumnFooterBand::GenerationFinished() {
  // No AfterGenerate here: the column footer closes a column, not a generation.
  if (SpaceUsed() != 0) return;
  // Inside another report, a column footer that used no space takes the rectangle of what the
  // engine has printed so far, from the print top down to the print position.
  if (dynamic_cast<TppChildReport*>(Report()) || Report()->PrintingAsSubReport()) {
    TppEngine* engine = LayoutEngine();
    SetPrintRect(TRect{engine->PrintLeft(), engine->PrintTop(), engine->PrintWidth(), engine->PrintPosition()});
  }
}

// ---- title and summary ----

void TppTitleBand::PrepareGeneration() {
  TppEngine* engine = LayoutEngine();
  // With NewPage this is the second visit, after the page break: the title is done and its state
  // is lifted. Otherwise the state goes on for the coming cycle.
  if (NewPage() && NewPageDone()) {
    SetGenerationComplete(true);
    engine->RemoveStates(ppEngineState::TitleGenerating);
  } else {
    engine->AddStates(ppEngineState::TitleGenerating);
  }
}

// A title with its own page keeps the TitleGenerating state over the break; the next
// PrepareGeneration removes it. Running out of space is what forces the break, and an invisible
// title doesn't ask for one.
void TppTitleBand::EndGenerate() {
  TppEngine* engine = LayoutEngine();
  if (!NewPage() || NewPageDone()) {
    engine->RemoveStates(ppEngineState::TitleGenerating);
    return;
  }
  SetNewPageDone(true);
  if (Visible()) SetOutOfSpace(true);
}

void TppSummaryBand::PrepareGeneration() {
  TppEngine* engine = LayoutEngine();
  engine->AddStates(ppEngineState::SummaryGenerating);
  // The last footers counted a run that the summary's page still belongs to.
  if (NewPage() && NewPageDone()) return;
  // The break number goes back by one, say from 4 to 3, once per summary: a continuation is
  // excluded here, and the visit after a NewPage break has returned above.
  if (TppGroup* group = engine->PageNumberingGroup(); group && !OverFlow() && !PartialGeneration())
    group->SetBreakNo(group->BreakNo() - 1);
}

void TppSummaryBand::ComputeSpace() {
  TppEngine* engine = LayoutEngine();
  // The first visit only asks for the new page and places nothing; the second finds NewPageDone()
  // set and computes the real space.
  if (NewPage() && !NewPageDone()) {
    SetNewPageDone(true);
    if (Visible()) SetOutOfSpace(true);
    return;
  }
  TppCustomReport* report = Report();
  if (report->Columns() < 2) {
    TppBasicBand::ComputeSpace();
    return;
  }
  // The first detail band found decides how the columns were filled. Without one the pointer stays
  // null and the left-to-right branch is skipped.
  TppBand* detail = nullptr;
  for (int b = 0; b < report->GetBandCount() && !detail; ++b)
    if (dynamic_cast<TppDetailBand*>(report->GetBand(b))) detail = report->GetBand(b);
  auto* detailBand = static_cast<TppDetailBand*>(detail);
  // Left-to-right columns let the summary go back to the left edge on the same page. Otherwise it
  // must already be in the first column: with a left margin of 10000, a print left of 105000 makes
  // it run out of space.
  if (detailBand && detailBand->ColumnTraversal() == ctLeftToRight) {
    engine->ResetPrintLeft();
    TppBasicBand::ComputeSpace();
  } else if (engine->PrintLeft() == report->PageDef()->mmMarginLeft()) {
    TppBasicBand::ComputeSpace();
  } else {
    // The summary starts in the first column.
    SetOutOfSpace(true);
  }
}

// The state set in PrepareGeneration lasts until here, so page bands prepared meanwhile can tell
// that the first pass is on its last page.
void TppSummaryBand::CompleteColumns() {
  if (TppEngine* engine = Report() ? Report()->Engine() : nullptr) engine->RemoveStates(ppEngineState::SummaryGenerating);
}

// ---- page style ----

void TppPageStyle::StartCycle() {
  // Page numbers come from the main report's engine, so a style inside a child report follows the
  // pages of the whole document. The layout's own visibility is saved before it is overwritten;
  // EndCycle puts it back.
  TppEngine* main = Report()->GetMainReport()->Engine();
  designVisible_ = Visible();
  StoreVisible(IsPageVisible(main->AbsolutePageNo(), main->PageCountKnown(), main->AbsolutePageCount()));
  TppBasicBand::StartCycle();
}

void TppPageStyle::ComputeSpace() {
  // The engine's print area is remembered because EndCycle must hand it back unchanged. The style
  // itself starts at the top margin, not at the current print position.
  TppEngine* engine = LayoutEngine();
  savedLeft_ = engine->PrintLeft();
  savedTop_ = engine->PrintTop();
  savedRight_ = engine->PrintWidth();
  TppPageDef* def = Report()->PageDef();
  SetPageBottom(def->mmHeight() - def->mmMarginBottom());
  SetStartingPosition(def->mmMarginTop());
  SetPrintRect(TRect{engine->PrintLeft(), def->mmMarginTop(), engine->PrintWidth(), def->mmMarginTop() + mmHeight()});
  ResetWorkingValues();
}

void TppPageStyle::EndCycle() {
  TppBasicBand::EndCycle();
  // A style that fits is finished for this page; one that overflows stays open to continue.
  if (!OverFlow()) SetGenerationComplete(true);
  TppEngine* engine = LayoutEngine();
  engine->SetUsedPageHeight(PrintRect().Bottom);
  // Restored after the inherited EndCycle, so that the bands that follow print over the style from
  // the saved top instead of below it.
  engine->SetPrintArea(savedLeft_, savedTop_, savedTop_, savedRight_);
  // The page decided the visibility for this cycle only: the layout keeps its own.
  StoreVisible(designVisible_);
}

// ---- detail band ----

TppDetailBand::~TppDetailBand() = default;

// The engine goes first, since it points to this band and its call-backs capture it.
void TppDetailBand::BeforeDestruction() {
  engine_.reset();
  TppBasicBand::BeforeDestruction();
}

// Each run gets a fresh engine, so nothing carries over from an earlier one. Left-to-right
// traversal counts only with two or more columns; with one column the vertical engine is used.
void TppDetailBand::InitForGeneration() {
  engine_.reset();
  TppCustomReport* report = Report();
  const bool horizontal = columnTraversal_ == ctLeftToRight && report && report->Columns() >= 2;
  if (horizontal) engine_ = std::make_unique<TppHorizontalBandEngine>();
  else engine_ = std::make_unique<TppVerticalBandEngine>();
  // The band must be set before InitForGeneration, which reaches the components through it and
  // would skip their Init without it.
  engine_->SetBand(this);
  engine_->InitForGeneration();
  engine_->OnAfterGenerate = [this] { DoAfterGenerate(); };
  engine_->OnAfterPrint = [this] { DoAfterPrint(); };
  engine_->OnBeforeGenerate = [this] { DoBeforeGenerate(); };
  engine_->OnBeforePrint = [this] { DoBeforePrint(); };
}

void TppDetailBand::Generate() {
  if (engine_) engine_->Generate();
}

// Until InitForGeneration has made an engine, these answer false, 0 and null; callers of GetLayout
// must expect the null.
bool TppDetailBand::OutOfSpace() { return engine_ && engine_->OutOfSpace(); }
Integer TppDetailBand::SpaceUsed() { return engine_ ? engine_->SpaceUsed() : 0; }
TppBandLayout* TppDetailBand::GetLayout() { return engine_.get(); }

void TppDetailBand::CompleteColumns() {
  if (engine_) engine_->CompleteColumns();
}

namespace {
constexpr Integer kDetailRecordSize = TppBandLayout::LayoutRecordSize + 4;
}

// The record is the layout's 16 bytes plus a 4-byte count at offset 16, 20 in all. Without an
// engine a record of zeros is still written.
void TppDetailBand::SaveStateToCache(Integer aPageNo) {
  Byte record[kDetailRecordSize] = {};
  if (engine_) {
    engine_->PackLayout(record);
    const Integer count = engine_->BandsPerRecordCount();
    std::memcpy(record + TppBandLayout::LayoutRecordSize, &count, sizeof count);
  }
  WriteCacheRecord(aPageNo, record);
}

void TppDetailBand::RestoreStateFromCache(Integer aPageNo) {
  Byte record[kDetailRecordSize] = {};
  // Without an engine there is nothing to restore into, and without a record the engine keeps its
  // state.
  if (!engine_ || !ReadCacheRecord(aPageNo, record)) return;
  engine_->UnpackLayout(record);
  Integer count = 0;
  std::memcpy(&count, record + TppBandLayout::LayoutRecordSize, sizeof count);
  engine_->SetBandsPerRecordCount(count);
}

// ---- group header ----

void TppGroupHeaderBand::InitForGeneration() {
  TppGroupBand::InitForGeneration();
  TppEngine* engine = Report() ? Report()->Engine() : nullptr;
  // Before any body output the page break counts as already made, so the first group doesn't leave
  // an empty page behind it. A missing engine is treated the same way.
  alreadyPageBreak_ = !(engine && engine->BodyPrinted());
  alreadyColumnBreak_ = true;
  // The header is due from the start of the run; EndCycle clears this once it has printed whole.
  SetGeneration(true);
  SetSaveGeneration(true);
}

// Decides in turn whether the header is due, is to be repeated, or must first move to a new column
// or page. Without a group it never prints.
void TppGroupHeaderBand::PrepareGeneration() {
  if (!group_) {
    SetGenerationComplete(true);
    return;
  }
  TppEngine* engine = LayoutEngine();
  const Integer pageNo = engine->AbsolutePageNo();
  if (Generation()) group_->StartKeepTogether();
  // A header that isn't due is opened again for a repeat at the top of a page.
  if (!Generation() && engine->BandKindActive(ppBandKind::Header) && group_->ReprintOnSubsequentPage() &&
      pageNo >= group_->FirstPageNo()) {
    SetGenerationComplete(false);
  } else if (!Generation() && engine->BandKindActive(ppBandKind::ColumnHeader) &&
             group_->ReprintOnSubsequentColumn() &&
             (group_->FirstPageNo() < pageNo ||
              (group_->FirstPageNo() == pageNo && group_->FirstColumn() < engine->CurrentColumn()))) {
    // A repeat needs a later page or a later column of the same page: for a group begun on page 3
    // in column 1, page 3 column 2 qualifies, and so does page 4 column 1.
    SetGenerationComplete(false);
  } else if (engine->State() & (ppEngineState::TitleGenerating | ppEngineState::SummaryGenerating)) {
    SetGenerationComplete(true);
  } else if (!Generation() && !OverFlow()) {
    // Neither due nor carried over: nothing to print.
    SetGenerationComplete(true);
  }
  if (GenerationComplete()) return;
  // Placement is computed already here because the thresholds below need the remaining space.
  ComputeSpace();
  const Integer space = PageBottom() - StartingPosition();
  const bool columns = Report()->Columns() >= 2;
  // With columns, both flags must be clear before another break is allowed; without columns only
  // the page flag counts. Each branch sets its flag as it breaks, so the retry prints instead of
  // breaking again. A requested column comes before a requested page, and both come before the
  // thresholds: with 25000 left and a page threshold of 30000, the header moves on.
  if (!alreadyPageBreak_ && (!columns || !alreadyColumnBreak_)) {
    if (columns && Generation() && group_->NewColumn()) {
      alreadyColumnBreak_ = true;
      SetOutOfSpace(true);
    } else if (Generation() && group_->NewPage()) {
      alreadyPageBreak_ = true;
      SetOutOfSpace(true);
    } else if (columns && space < group_->mmNewColumnThreshold()) {
      alreadyColumnBreak_ = true;
      SetOutOfSpace(true);
    } else if (space < group_->mmNewPageThreshold()) {
      alreadyPageBreak_ = true;
      SetOutOfSpace(true);
    }
  }
  // A header that is moving on or continuing doesn't start the group here. The page and column are
  // recorded only where it does, since the repeat tests above compare against them.
  if (OutOfSpace() || OverFlow()) return;
  if (!Generation() && !engine->BandKindActive(ppBandKind::Title)) return;
  group_->SetFirstPageNo(pageNo);
  group_->SetFirstColumn(engine->CurrentColumn());
  engine->TraversalDone();
}

void TppGroupHeaderBand::StartCycle() {
  // Raised once per group, before the cycle starts: repeats and continuations are left out.
  if (Generation() && !OverFlow() && !PartialGeneration()) group_->DoBeforeGroupBreak();
  TppGroupBand::StartCycle();
}

void TppGroupHeaderBand::GenerationStarting() {
  // Unlike the group break, this also fires for a repeated header, but not for the rest of one
  // that overflowed.
  if (!OverFlow() && !PartialGeneration()) group_->DoBeforeHeader();
  DoBeforeGenerate();
}

void TppGroupHeaderBand::EndCycle() {
  TppGroupBand::EndCycle();
  // A header that didn't fit stays due for the next page. Once it is whole, clearing both break
  // flags lets the next group break again.
  if (!Generation() || OverFlow() || OutOfSpace()) return;
  SetGeneration(false);
  group_->SetBreakingFlag(false);
  alreadyPageBreak_ = false;
  alreadyColumnBreak_ = false;
}

// Bytes 1 and 2 hold this class's flags and byte 0 is left to the base, so the extra state needs
// at least 3 bytes.
void TppGroupHeaderBand::PackExtraState(Byte* aRecord) const {
  TppGroupBand::PackExtraState(aRecord);
  aRecord[1] = alreadyPageBreak_ ? 1 : 0;
  aRecord[2] = alreadyColumnBreak_ ? 1 : 0;
}

void TppGroupHeaderBand::UnpackExtraState(const Byte* aRecord) {
  TppGroupBand::UnpackExtraState(aRecord);
  alreadyPageBreak_ = aRecord[1] != 0;
  alreadyColumnBreak_ = aRecord[2] != 0;
}

// ---- group footer ----

void TppGroupFooterBand::PrepareGeneration() {
  if (!group_) {
    SetGenerationComplete(true);
    return;
  }
  // A footer that is due keeps its completion flag as it stands.
  if (Generation()) return;
  // At the end of the data every footer closes its run.
  if (LayoutEngine()->BandKindActive(ppBandKind::Summary)) SetGenerationComplete(false);
  else if (!OverFlow()) SetGenerationComplete(true);
}

void TppGroupFooterBand::GenerationStarting() {
  // Raised only at the footer's start, while DoBeforeGenerate also runs for each continuation.
  if (!OverFlow() && !PartialGeneration()) group_->DoBeforeFooter();
  DoBeforeGenerate();
}

void TppGroupFooterBand::EndCycle() {
  TppGroupBand::EndCycle();
  // The run ends only after the whole footer has printed; on overflow or lack of space the footer
  // stays due and the group's run stays open.
  if (!Generation() || OverFlow() || OutOfSpace()) return;
  SetGeneration(false);
  group_->EndRun();
}
