// The engine's columns: the print area, top-to-bottom columns started and ended by the page
// machine, and the per-column header and footer marks of a left-to-right detail band.
#include <algorithm>
#include <limits>

#include "platform/runtime/SysUtils.h"
#include "report/engine/BandClasses.h"
#include "report/engine/CustomReport.h"
#include "report/engine/DetailBandEngine.h"
#include "report/engine/Engine.h"
#include "report/engine/Group.h"
#include "report/foundation/PageDef.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/ResourceManager.h"

namespace {

// The band lists the columns print (positions in the engine's list of lists).
constexpr Integer kColumnHeaderList = 3, kDetailList = 5, kColumnFooterList = 8;

String ColumnMessage(Integer aMessage, Integer aColumnNo) {
  return StringReplace(ppLoadStr(aMessage), "<columnno>", IntToStr(aColumnNo), TReplaceFlags{rfReplaceAll});
}

}  // namespace

// The first detail band speaks for the report here; the result is null while the detail list is
// empty, as it is before BuildBandLists has filled it or when the report has no detail band.
TppBand* TppEngine::DetailBand() const {
  return bandLists_[kDetailList].empty() ? nullptr : bandLists_[kDetailList].front();
}

Integer TppEngine::DetailBandCount() const {
  auto* detail = dynamic_cast<TppDetailBand*>(DetailBand());
  return detail && detail->BandEngine() ? detail->BandEngine()->Count() : 0;
}

// True when the page machine itself must start and end columns. A detail band that runs left to
// right places its own columns, so the page is then handled as a single column and just the
// per-column flags are kept.
bool TppEngine::MultiColumn() const {
  if (!report_ || report_->Columns() < 2) return false;
  auto* detail = dynamic_cast<TppDetailBand*>(DetailBand());
  return !detail || detail->ColumnTraversal() != ctLeftToRight;
}

// Column numbers start at 1. Without stored positions the left is margin plus whole column widths:
// margin 6350 and width 50000 put column 3 at 6350 + 2 * 50000 = 106350. Stored positions replace
// that sum entirely, and column 1 is then read from string 0.
Integer TppEngine::ColumnLeft(Integer aColumnNo) {
  TppPageDef* def = report_->PageDef();
  // The stored positions are mm thousandths already; a layout may have stored anything.
  TStrings* positions = report_->StoredColumnPositions();
  if (positions->Count() == 0) {
    // Summed wide: a layout may hold any count and width, and a left beyond the page ends the row.
    const Int64 left = static_cast<Int64>(def->mmMarginLeft()) + static_cast<Int64>(aColumnNo - 1) * report_->mmColumnWidth();
    // The clamp keeps the narrowing cast from wrapping a huge sum to a small or negative left,
    // which would look like a column that fits.
    return static_cast<Integer>(std::clamp<Int64>(left, std::numeric_limits<Integer>::min(), std::numeric_limits<Integer>::max()));
  }
  if (aColumnNo < 1 || aColumnNo > positions->Count()) {
    report_->CancelOnError(EPrintError(ColumnMessage(43, aColumnNo)));
    return 0;
  }
  Integer left = 0;
  if (!TryStrToInt(positions->Strings(aColumnNo - 1), left)) {
    report_->CancelOnError(EPrintError(ColumnMessage(42, aColumnNo)));
    return 0;
  }
  return left;
}

// One flag per column, cleared for each page by StartPage. A negative column count from the report
// gives empty lists, not a huge size.
void TppEngine::ResetColumnFlags() {
  const std::size_t columns = static_cast<std::size_t>(std::max<Integer>(0, report_->Columns()));
  columnHeaderPrinted_.assign(columns, false);
  columnFooterPrinted_.assign(columns, false);
}

namespace {

bool ColumnFlag(const std::vector<bool>& aFlags, Integer aColumn) {
  return aColumn >= 0 && static_cast<std::size_t>(aColumn) < aFlags.size() && aFlags[static_cast<std::size_t>(aColumn)];
}

// Setting a flag beyond the current size grows the list with false, while reading one there gives
// false, so the two agree whatever the size. Negative columns are ignored.
void SetColumnFlag(std::vector<bool>& aFlags, Integer aColumn, bool value) {
  if (aColumn < 0) return;
  if (static_cast<std::size_t>(aColumn) >= aFlags.size()) aFlags.resize(static_cast<std::size_t>(aColumn) + 1, false);
  aFlags[static_cast<std::size_t>(aColumn)] = value;
}

}  // namespace

bool TppEngine::GetColumnHeaderPrinted(Integer aColumn) const { return ColumnFlag(columnHeaderPrinted_, aColumn); }
void TppEngine::SetColumnHeaderPrinted(Integer aColumn, bool value) { SetColumnFlag(columnHeaderPrinted_, aColumn, value); }
bool TppEngine::GetColumnFooterPrinted(Integer aColumn) const { return ColumnFlag(columnFooterPrinted_, aColumn); }
void TppEngine::SetColumnFooterPrinted(Integer aColumn, bool value) { SetColumnFlag(columnFooterPrinted_, aColumn, value); }

// ---- top-to-bottom columns ----

void TppEngine::StartColumn() {
  // Title and summary bands print outside the column scheme, so no column starts while either is
  // being generated.
  if (state_ & (ppEngineState::TitleGenerating | ppEngineState::SummaryGenerating)) return;
  const Integer phase = phase_, index = bandIndex_;
  // InitPage puts the column number back to 0, so the top is taken once per page, below whatever
  // title and header have printed. Later columns on the page start at that same height.
  if (currentColumn_ == 0) columnTop_ = printTop_;
  if (currentColumn_ < report_->Columns()) {
    ++currentColumn_;
    if (SetColumnArea() && !lastColumnReached_) {
      report_->DoOnStartColumn();
      ActivateBandKinds(ppBandKind::ColumnHeader);
      phase_ = kColumnHeaderList;
      bodyPrinted_ = false;
      PrintBands(kColumnHeaderList, 0, false);
      // Set after the headers have printed, because the test above would otherwise skip the
      // headers of the last column itself.
      if (currentColumn_ == report_->Columns()) lastColumnReached_ = true;
    }
  }
  // Printing the headers moved the phase. Putting both values back lets GenerateBody go on with
  // the band it had reached.
  phase_ = phase;
  bandIndex_ = index;
}

// Moves the print area to the current column, or leaves it alone and returns false when the column
// does not fit. With a right edge of 209550 and width 100000, a left of 106350 fits (206350) and a
// left of 206350 does not (306350). A stored position needs just its left within the edge.
bool TppEngine::SetColumnArea() {
  TppPageDef* def = report_->PageDef();
  const Integer left = ColumnLeft(currentColumn_);
  const Integer right = def->mmWidth() - def->mmMarginRight();
  const bool positioned = report_->StoredColumnPositions()->Count() > 0;
  const bool fits = positioned ? left <= right : static_cast<Int64>(left) + report_->mmColumnWidth() <= right;
  if (fits) SetPrintArea(left, columnTop_, columnTop_, right);
  return fits;
}

// Closes the column and decides whether the page closes with it. The order matters: the state is
// saved first, then the traversal steps back, then the column footers print, and EndPage comes
// last because it relies on the first two being done.
void TppEngine::EndColumn() {
  columnEnded_ = true;
  const bool titleOrSummary = (state_ & (ppEngineState::TitleGenerating | ppEngineState::SummaryGenerating)) != 0;
  bool forcedPageEnd = titleOrSummary && DetailBandCount() == 0;
  // A group header that wants a page rather than a column ends the page.
  if (auto* header = dynamic_cast<TppGroupHeaderBand*>(currentBand_); !forcedPageEnd && header && header->Group()) {
    TppGroup* group = header->Group();
    // Two ways to force the page: the group breaks to a page and not to a column, or its header
    // ran out of space under a page threshold with no column threshold beside it.
    forcedPageEnd = (group->NewPage() && !group->NewColumn()) ||
                    (header->OutOfSpace() && group->mmNewPageThreshold() != 0 && group->mmNewColumnThreshold() == 0);
  }
  bool nextFits = false;
  const Integer positions = report_->StoredColumnPositions()->Count();
  // After the last stored position there is no next column to try, and asking ColumnLeft for one
  // would report an error and cancel.
  if (!(currentColumn_ > 0 && currentColumn_ == positions)) {
    const Integer left = printLeft_, top = printTop_, position = printPosition_, right = printWidth_;
    const Integer column = currentColumn_;
    ++currentColumn_;
    // This is a trial. SetColumnArea moves the print area when the column fits, so the area and
    // the column number are put back for the footers still to print here.
    nextFits = SetColumnArea();
    currentColumn_ = column;
    SetPrintArea(left, top, position, right);
  }
  // Phase 6 is the group footers, so the second test is met once the data has ended and the
  // summary has been reached.
  const bool pageEnds = currentColumn_ == report_->Columns() || (dataEnded_ && phase_ > 6) || !nextFits ||
                        forcedPageEnd || (state_ & ppEngineState::SectionBreak);
  if (pageEnds) SaveEndOfPageState();
  if (traversalPending_) {
    StepBack();
    recordPending_ = nextFits;
  }
  if (!(titleOrSummary && DetailBandCount() == 0)) {
    ActivateBandKinds(ppBandKind::ColumnFooter);
    PrintBands(kColumnFooterList, 0, false);
    report_->DoOnEndColumn();
    DeactivateBandKinds(ppBandKind::ColumnFooter);
  }
  if (pageEnds) {
    TppPageDef* def = report_->PageDef();
    // The page footers that EndPage prints span the page, so the area goes back from the column to
    // the full printable width.
    SetPrintArea(def->mmMarginLeft(), printTop_, printPosition_, def->GetPrintableWidth());
    EndPage();
  }
}
