/*
 * Repeats the detail band cycle by cycle, deciding after each one whether to print the same record
 * again, move to the next, close the page or finish. The horizontal engine adds placement in
 * columns, sharing the current column, print area, used height and the printed flags of column
 * headers and footers with the page engine. Its cycle start chooses the column and prints a
 * missing header, the space step then places the band, and the finish marks the header as printed.
 * That order matters, because the space step reads the flag while it is still clear.
 */
#include "report/engine/DetailBandEngine.h"

#include "report/engine/BandClasses.h"
#include "report/engine/CustomReport.h"
#include "report/engine/Engine.h"
#include "report/foundation/ReportErrors.h"

// ---- TppDetailBandEngine ----

void TppDetailBandEngine::SetBand(TppBand* aBand) {
  // Checked before anything is stored, so a refused band leaves the previous one in place. Null is
  // accepted and clears the band.
  auto* detail = dynamic_cast<TppDetailBand*>(aBand);
  if (aBand && !detail) throw EDozudoDeduzuvError("TppDetailBandEngine.SetBand: Band must be a TppDetailBand.");
  detailBand_ = detail;
  TppBandEngine::SetBand(aBand);
}

void TppDetailBandEngine::InitForGeneration() {
  TppBandEngine::InitForGeneration();
  bandsPerRecordCount_ = 1;
}

// The page engine's flag turns true when a detail band finishes, so it reads false for the first
// band and true for those after it.
void TppDetailBandEngine::CheckPrintPosition() {
  // Only the first detail band of a page goes to the print position.
  if (!PageEngine()->FirstDetailOnPage()) TppBandEngine::CheckPrintPosition();
}

void TppDetailBandEngine::StartCycle() {
  // BeforePrint first, so that its handler may hide the band.
  FireBeforePrint();
  // A hidden band completes the pending record advance here; for a visible one that is left to
  // GenerationStarting.
  if (!Band()->Visible()) PageEngine()->TraversalDone();
  for (TppComponent* component : CycleComponents()) component->StartGeneration();
}

void TppDetailBandEngine::GenerationStarting() {
  PageEngine()->TraversalDone();
  FireBeforeGenerate();
}

void TppDetailBandEngine::GenerationFinished() {
  TppEngine* engine = PageEngine();
  // An overflowing band still has output to print, so the end of the data does not complete it
  // yet.
  if (!OverFlow() && engine->DataEnded()) SetGenerationComplete(true);
  if (PrintingSection() && !(engine->State() & ppEngineState::SectionNoFooter)) SetOutOfSpace(true);
  engine->SetFirstDetailOnPage(true);
  if (!engine->BodyPrinted()) engine->SetBodyPrinted(true);
  FireAfterGenerate();
}

void TppDetailBandEngine::EndCycle() {
  TppBandEngine::EndCycle();
  TppEngine* engine = PageEngine();
  // A band that overflowed or ran out of space keeps its record and its count. With BandsPerRecord
  // 3 the count goes 1, 2, 3, and the third cycle moves to the next record and sets it back to 1.
  if (!OverFlow() && !OutOfSpace()) {
    if (bandsPerRecordCount_ < detailBand_->BandsPerRecord()) {
      ++bandsPerRecordCount_;
    } else {
      engine->NextRecord();
      bandsPerRecordCount_ = 1;
    }
  }
  // Tested after NextRecord, which can end the data and activate the group footers.
  if (engine->DataEnded() || engine->BandKindActive(ppBandKind::GroupFooter)) SetGenerationComplete(true);
  if (GenerationComplete()) return;
  if (!OverFlow() && Report()->AutoStop() && Count() == 1) {
    SetGenerationComplete(true);
    engine->Stop();
  } else if (detailBand_->RepeatMode() == 3 && Count() == detailBand_->PrintCount()) {
    // The page or column ends after PrintCount detail bands.
    SetOutOfSpace(true);
  }
}

// ---- TppHorizontalBandEngine ----

TppColumnHeaderBand* TppHorizontalBandEngine::ColumnHeaderBand() const {
  // Looked up afresh on each call, and the first band of the type wins. Without a report the loop
  // does not run and the result is null.
  TppCustomReport* report = Report();
  for (int b = 0; report && b < report->GetBandCount(); ++b)
    if (auto* band = dynamic_cast<TppColumnHeaderBand*>(report->GetBand(b))) return band;
  return nullptr;
}

TppColumnFooterBand* TppHorizontalBandEngine::ColumnFooterBand() const {
  TppCustomReport* report = Report();
  for (int b = 0; report && b < report->GetBandCount(); ++b)
    if (auto* band = dynamic_cast<TppColumnFooterBand*>(report->GetBand(b))) return band;
  return nullptr;
}

Integer TppHorizontalBandEngine::Columns() const { return Report() ? Report()->Columns() : 1; }

// Columns count from 0 here and from 1 in the page engine.
Integer TppHorizontalBandEngine::GetColumnLeft(Integer aColumn) { return PageEngine()->ColumnLeft(aColumn + 1); }

// EndGenerate puts this left edge back after the columns have moved it.
void TppHorizontalBandEngine::PrepareGeneration() { startLeft_ = PageEngine()->PrintLeft(); }

void TppHorizontalBandEngine::StartCycle() {
  TppDetailBandEngine::StartCycle();
  TppEngine* engine = PageEngine();
  // With three columns the bands go to 0, 1, 2 and then 0 again, one row lower. PrintRect still
  // holds the previous band here: top 1000, height 500 and bottom offset 100 start the next row at
  // 1600.
  if (!engine->FirstDetailOnPage()) {
    engine->SetCurrentColumn(0);
  } else if (engine->CurrentColumn() < Columns() - 1) {
    engine->SetCurrentColumn(engine->CurrentColumn() + 1);
  } else {
    engine->SetCurrentColumn(0);
    const Integer row = PrintRect().Top + Band()->mmHeight() + Band()->mmBottomOffset();
    engine->SetPrintArea(PrintRect().Left, row, row, PrintRect().Right);
  }
  if (!engine->GetColumnHeaderPrinted(engine->CurrentColumn())) PrintColumnHeader();
}

void TppHorizontalBandEngine::ComputeSpace() {
  TppEngine* engine = PageEngine();
  TppBand* band = Band();
  // The offset comes off the limit, so the test below needs only the height. A page bottom of
  // 10000 and an offset of 100 leave 9900: from 9500 a band of 400 just fits and one of 500 does
  // not.
  SetPageBottom(engine->GetPageBottom() - band->mmBottomOffset());
  Integer start = engine->PrintTop();
  TppColumnHeaderBand* header = ColumnHeaderBand();
  // A header printed just above in this cycle pushes the band down.
  if (header && !engine->GetColumnHeaderPrinted(engine->CurrentColumn())) start += header->SpaceUsed();
  SetStartingPosition(start);
  if (band->Visible() && PageBottom() < start + band->mmHeight()) {
    SetOutOfSpace(true);
    return;
  }
  SetPrintRect(TRect{GetColumnLeft(engine->CurrentColumn()), start, engine->PrintWidth(), start + band->mmHeight()});
  ResetWorkingValues();
}

void TppHorizontalBandEngine::GenerationFinished() {
  TppEngine* engine = PageEngine();
  // Set even without a header band; otherwise each later band in this column would start the
  // column again.
  engine->SetColumnHeaderPrinted(engine->CurrentColumn(), true);
  // No room for another row: the column closes here.
  if (Band()->Visible() && PageBottom() < PrintRect().Bottom + Band()->mmHeight()) PrintColumnFooter();
  TppDetailBandEngine::GenerationFinished();
}

void TppHorizontalBandEngine::UpdatePrintPosition() {
  TppEngine* engine = PageEngine();
  // A row counts once, through its first column: three bands of height 500 and offset 100 add 600,
  // not 1800.
  if (engine->CurrentColumn() == 0) {
    SetSpaceUsed(Band()->mmHeight() + Band()->mmBottomOffset());
    engine->SetUsedPageHeight(engine->UsedPageHeight() + SpaceUsed());
  } else {
    SetSpaceUsed(0);
  }
}

void TppHorizontalBandEngine::EndGenerate() {
  PageEngine()->SetPrintArea(startLeft_, PrintRect().Bottom, PrintRect().Bottom, PrintRect().Right);
}

void TppHorizontalBandEngine::CompleteColumns() {
  TppEngine* engine = PageEngine();
  if (!engine) return;
  // No detail band has printed beside the title or summary, so there is no column to close.
  if ((engine->State() & (ppEngineState::TitleGenerating | ppEngineState::SummaryGenerating)) && Count() == 0) return;
  for (Integer column = 0; column < Columns(); ++column) {
    if (engine->GetColumnFooterPrinted(column)) continue;
    // PrintColumnFooter works on the current column, so it must be set first.
    engine->SetCurrentColumn(column);
    PrintColumnFooter();
  }
}

namespace {

// Prints one column band at the column's left edge and puts the print area and used height back.
void PrintColumnBand(TppEngine* aEngine, TppBand* aBand, Integer aKind, Integer aLeft) {
  // The used height is saved too, so a column band does not add to it. The kind is active only
  // while the band generates.
  const Integer left = aEngine->PrintLeft(), top = aEngine->PrintTop(), position = aEngine->PrintPosition(),
                right = aEngine->PrintWidth(), used = aEngine->UsedPageHeight();
  aEngine->ActivateBandKinds(aKind);
  aEngine->SetPrintArea(aLeft, top, position, right);
  if (aBand) aBand->Generate();
  aEngine->SetPrintArea(left, top, position, right);
  aEngine->SetUsedPageHeight(used);
  aEngine->DeactivateBandKinds(aKind);
}

}  // namespace

void TppHorizontalBandEngine::PrintColumnHeader() {
  TppEngine* engine = PageEngine();
  const Integer left = GetColumnLeft(engine->CurrentColumn());
  // Fires even when the report has no column header band.
  Report()->DoOnStartColumn();
  PrintColumnBand(engine, ColumnHeaderBand(), ppBandKind::ColumnHeader, left);
}

void TppHorizontalBandEngine::PrintColumnFooter() {
  TppEngine* engine = PageEngine();
  const Integer left = GetColumnLeft(engine->CurrentColumn());
  PrintColumnBand(engine, ColumnFooterBand(), ppBandKind::ColumnFooter, left);
  Report()->DoOnEndColumn();
  engine->SetColumnFooterPrinted(engine->CurrentColumn(), true);
}
