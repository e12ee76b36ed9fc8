// Cell texts of the standard renderer and the value tracker.
#include "report/crosstab/StandardRenderer.h"

#include <algorithm>

#include "report/crosstab/CrossTabInterface.h"
#include "report/crosstab/Total.h"
#include "report/foundation/DisplayFormat.h"
#include "report/foundation/DrawCommands.h"
#include "report/foundation/ReportFont.h"
#include "report/foundation/Units.h"
#include "report/crosstab/CrossTabEngine.h"
#include "report/crosstab/MatrixAxis.h"
#include "report/foundation/ReportPrinter.h"
#include "report/foundation/ReportUtils.h"
#include "report/foundation/ResourceManager.h"
#include "platform/gui/Canvas.h"
#include "platform/runtime/SysUtils.h"

// The text methods read this matrix, while layout and drawing work on matrix_, which FitPage was
// given. Both must be the same matrix, or the measured sizes belong to other texts than the ones
// drawn.
TppMatrix* TppCrossTabRenderer::CurrentMatrix() const { return CrossTab() ? CrossTab()->Matrix() : nullptr; }

// Layout asks for a cell's text to measure it and again to compare neighbours, and DrawCell asks
// once more. The crosstab's DoGet... calls therefore run several times per cell, and texts that
// vary between calls would not match the measured sizes.
String TppCrossTabRenderer::GetCellText(Integer aColumn, Integer aRow) {
  TppMatrix* matrix = CurrentMatrix();
  if (!matrix) return String();
  // This test is also true for the caption cells of a total line above its label level, which hold
  // group values. The cast to TppTotalLabel sorts those out and sends them to GetValueText.
  const bool totalCaption = (aRow < matrix->CaptionRowCount && matrix->IsTotalColumn(aColumn)) ||
                            (aColumn < matrix->CaptionColumnCount && matrix->IsTotalRow(aRow));
  if (totalCaption && dynamic_cast<TppTotalLabel*>(matrix->Cells(aColumn, aRow)))
    return GetTotalCaptionText(aColumn, aRow);
  return GetValueText(aColumn, aRow);
}

String TppCrossTabRenderer::GetValueText(Integer aColumn, Integer aRow) {
  TppMatrix* matrix = CurrentMatrix();
  if (!matrix) return String();
  IppCrossTab* crossTab = CrossTab();
  // Read through the matrix, so that an empty place shows without a cell being made for it.
  const bool caption = matrix->IsCaptionCell(aColumn, aRow);
  // The value is formatted by its own type, not by the element's. The element's display format
  // applies only if the two types are compatible; otherwise, or without an element, the format
  // stays empty.
  Variant value;
  if (!matrix->GetIsNull(aColumn, aRow)) value = matrix->GetValue(aColumn, aRow);
  else value = Variant(caption ? BlankIfEmpty(String()) : String());
  TppElement* element = crossTab->Engine()->ElementByIndex(matrix->GetElementIndex(aColumn, aRow));
  const TppDataType dataType = VarTypeToDataType(value.VarType());
  const String displayFormat =
      element && DataTypesCompatible(element->GetDataType(), dataType) ? element->DisplayFormat() : String();
  String text = ppFormatValue(displayFormat, dataType, value);
  // Captions are tested first, so a caption cell inside a total line is reported as a caption and
  // not as a total value. The call comes after formatting because it is handed the finished text.
  if (caption) crossTab->DoGetCaptionText(element, aColumn, aRow, displayFormat, value, text);
  else if (matrix->IsTotalColumn(aColumn) || matrix->IsTotalRow(aRow))
    crossTab->DoGetTotalValueText(element, aColumn, aRow, displayFormat, value, text);
  else crossTab->DoGetValueText(element, aColumn, aRow, displayFormat, value, text);
  return text;
}

String TppCrossTabRenderer::GetTotalCaptionText(Integer aColumn, Integer aRow) {
  TppMatrix* matrix = CurrentMatrix();
  if (!matrix) return String();
  auto* label = dynamic_cast<TppTotalLabel*>(matrix->Cells(aColumn, aRow));
  if (!label) return GetValueText(aColumn, aRow);
  IppCrossTab* crossTab = CrossTab();
  TppElement* element = crossTab->Engine()->ElementByIndex(label->ElementIndex());
  // A missing element casts to null, which leaves grandTotal false, so such a label is worded like
  // a subtotal's.
  const auto* captionDef = dynamic_cast<TppTotalCaptionDef*>(element);
  const bool grandTotal = captionDef && dynamic_cast<TppGrandTotal*>(captionDef->Parent());
  String text;
  // A second text replaces the standard wording. With Caption "East" and SecondText "Sum", a
  // subtotal reads "East Sum" and a grand total just "Sum". Without a second text, a subtotal gets
  // its caption followed by resource string 70, and a grand total its caption alone.
  if (!label->SecondText.empty()) {
    text = grandTotal ? BlankIfEmpty(label->SecondText)
                      : BlankIfEmpty(label->Caption) + " " + BlankIfEmpty(label->SecondText);
  } else if (!label->IsNull() && label->Caption.empty()) {
    return GetValueText(aColumn, aRow);
  } else {
    text = grandTotal ? BlankIfEmpty(label->Caption) : BlankIfEmpty(label->Caption) + " " + ppLoadStr(70);
  }
  // A grand total never leaves records out without saying so.
  if (const Integer leftOut = grandTotal ? crossTab->Engine()->LeftOutCount() : 0; leftOut > 0)
    text += " (" + IntToStr(leftOut) + (leftOut == 1 ? " record" : " records") + " left out)";
  crossTab->DoGetTotalCaptionText(element, aColumn, aRow, text);
  return text;
}

// Watches columns 0 to aColumn and takes the first row below the captions as the starting point.
// With -1 there is nothing to watch: the snapshot stays empty and Changed returns false for any
// row.
void TppCrosstabValueTracker::SetColumn(Integer aColumn) {
  LastColumn = aColumn;
  TakeSnapshot(Matrix ? Matrix->CaptionRowCount : 0);
}

void TppCrosstabValueTracker::TakeSnapshot(Integer aRow) {
  Snapshot.Clear();
  for (Integer column = 0; column <= LastColumn; ++column) Snapshot.Add(TextAt(column, aRow));
}

// Compares without storing, so the caller must take a new snapshot after each row if it wants to
// compare with the row directly before. A watched column that the snapshot does not hold counts as
// changed.
bool TppCrosstabValueTracker::Changed(Integer aRow) {
  for (Integer column = 0; column <= LastColumn; ++column) {
    const String text = TextAt(column, aRow);
    if (column >= Snapshot.Count() || Snapshot[column] != text) return true;
  }
  return false;
}

// ---- measuring and caption layout ----

namespace {

// In mm/1000, and twice TextInset, so that the inset DrawCell leaves on one side of a text has its
// counterpart on the other. Changing one constant without the other shifts texts within their
// measured cells.
constexpr Integer CellMargin = 3176;
constexpr Integer TextInset = 1588;

// The result is in mm/1000, like the other sizes here. Axis 0 is horizontal and 1 vertical.
Integer ScreenPixelsToMM(Integer aPixels, Integer aAxis) {
  return ppToMMThousandths(utScreenPixels, aAxis, nullptr, static_cast<Single>(aPixels));
}

// A grand total's label has no level; a subtotal's is its group's. (A row subtotal of the
// first row dimension starts its label in the first caption column, as a grand total does.)
bool IsGrandTotalColumn(TppMatrix* aMatrix, Integer aColumn) {
  // The total test must come first: for another column TotalColumnLevelRow gives -1, which is no
  // row to ask a level for.
  return aMatrix->IsTotalColumn(aColumn) &&
         aMatrix->GetLevel(aColumn, aMatrix->TotalColumnLevelRow(aColumn)) == -1;
}

bool IsGrandTotalRow(TppMatrix* aMatrix, Integer aRow) {
  return aMatrix->IsTotalRow(aRow) && aMatrix->GetLevel(aMatrix->TotalRowLevelColumn(aRow), aRow) == -1;
}

}  // namespace

// What one DrawPage call collects before anything goes to the page. The multimaps only point to
// lines; all owns them. Their key is the line's fixed coordinate, x for a vertical line and y for
// a horizontal one.
struct TppCrossTabRenderer::LineLists {
  using Lines = std::multimap<Integer, TppDrawLine*>;
  // Index 0 horizontal, 1 vertical.
  Lines current[2];
  // Lines no longer looked up first by AddSegment. Several may share a coordinate, for example the
  // pieces of one vertical line cut at total rows, hence the multimap.
  Lines finished[2];
  std::vector<std::unique_ptr<TppDrawCommand>> shapes;
  std::vector<std::unique_ptr<TppDrawCommand>> texts;
  std::vector<std::unique_ptr<TppDrawLine>> all;

  // The pointers move to the finished lines, while the ownership in all stays as it is. The next
  // segment at the same coordinate can then start a line of its own.
  void Finish(int aDirection) {
    finished[aDirection].insert(current[aDirection].begin(), current[aDirection].end());
    current[aDirection].clear();
  }
};

// Sets the field directly instead of calling SetStatusText, so creating a renderer shows nothing
// on the report's status.
TppCrossTabRenderer::TppCrossTabRenderer(IppCrossTab* aCrossTab) : TppCustomCrossTabRenderer(aCrossTab) {
  StatusText = ppLoadStr(76);
}

// Defined here because the owning pointer to LineLists can be destroyed only where that type is
// complete.
TppCrossTabRenderer::~TppCrossTabRenderer() = default;

// A negative index falls back to element 0, so the cell can still take a font, colour and
// alignment from an element. Needs matrix_ to be set.
TppElement* TppCrossTabRenderer::CellElement(Integer aColumn, Integer aRow) const {
  const Integer index = matrix_->GetElementIndex(aColumn, aRow);
  return CrossTab()->Engine()->ElementByIndex(index < 0 ? 0 : index);
}

// Returns mm/1000 without any margin; the callers add CellMargin. An empty text is measured as
// "W", so a line of empty cells keeps the size of one letter instead of collapsing to the margin.
TSize TppCrossTabRenderer::MeasureText(const String& aText, TFont* aFont) {
  const String text = aText.empty() ? String("W") : aText;
  // On the printer's own canvas where the crosstab prints (its metrics differ from the
  // screen's), on a thread that may use it; else on a screen bitmap.
  auto* printer = dynamic_cast<TppCustomPrinter*>(printer_);
  TCanvas* canvas = printer && aFont && ppCanUseSharedPrinter() ? printer->GetCanvas() : nullptr;
  if (!canvas)
    return TSize{ScreenPixelsToMM(ppTextWidth(aFont, text), 0), ScreenPixelsToMM(ppTextHeight(aFont, text), 1)};
  // The printer's canvas is shared, so the font must be set before each measurement; otherwise the
  // extent would be that of the font used last.
  canvas->Font()->Assign(aFont);
  const TSize pixels = canvas->TextExtent(text);
  return TSize{ppToMMThousandths(utPrinterPixels, 0, printer_, static_cast<Single>(pixels.cx)),
               ppToMMThousandths(utPrinterPixels, 1, printer_, static_cast<Single>(pixels.cy))};
}

// Stores the size in the matrix, where TppMatrixAxis::Extent and the caption steps read it later.
// Value cells are not stored this way; Layout keeps just their maximum per line.
void TppCrossTabRenderer::MeasureCell(Integer aColumn, Integer aRow) {
  TppElement* element = CellElement(aColumn, aRow);
  const TSize size = MeasureText(GetCellText(aColumn, aRow), element ? element->Font() : nullptr);
  matrix_->SetWidth(aColumn, aRow, size.cx + CellMargin);
  matrix_->SetHeight(aColumn, aRow, size.cy + CellMargin);
}

Integer TppCrossTabRenderer::ColumnWidth(Integer aColumn) const {
  if (!matrix_) return 0;
  // Widths of data columns are kept per line, starting at the first column after the captions. A
  // column outside the measured range gives 0.
  if (aColumn >= matrix_->CaptionColumnCount) {
    const auto index = static_cast<std::size_t>(aColumn - matrix_->CaptionColumnCount);
    return index < columnWidths_.size() ? columnWidths_[index] : 0;
  }
  // Row 0 can stand for the whole caption column because LayoutRowCaptions writes the final width
  // into all of its rows. A width of 0 is replaced by 75 screen pixels.
  const Integer width = matrix_->GetWidth(aColumn, 0);
  return width != 0 ? width : ScreenPixelsToMM(75, 0);
}

Integer TppCrossTabRenderer::RowHeight(Integer aRow) const {
  if (!matrix_) return 0;
  if (aRow >= matrix_->CaptionRowCount) {
    const auto index = static_cast<std::size_t>(aRow - matrix_->CaptionRowCount);
    return index < rowHeights_.size() ? rowHeights_[index] : 0;
  }
  // Caption rows have a list of their own, indexed from row 0. A height of 0, as before the column
  // captions are laid out, is replaced by 20 screen pixels.
  const auto index = static_cast<std::size_t>(aRow);
  const Integer height = index < captionRowHeights_.size() ? captionRowHeights_[index] : 0;
  return height != 0 ? height : ScreenPixelsToMM(20, 1);
}

// Holds data lines only: the entry for a line is at its number minus FirstLine(), so callers must
// subtract that.
std::vector<Integer>& TppCrossTabRenderer::LineSizes(const TppMatrixAxis& aAxis) {
  return aAxis.Columns() ? columnWidths_ : rowHeights_;
}

Integer TppCrossTabRenderer::LineSize(const TppMatrixAxis& aAxis, Integer aLine) const {
  return aAxis.Columns() ? ColumnWidth(aLine) : RowHeight(aLine);
}

// The last line takes what the division leaves over, so the sum is exact: 10 over 3 lines gives 3,
// 3 and 4. Zero or negative extras change nothing, which lets callers pass a plain difference.
void TppCrossTabRenderer::SpreadOverLines(const TppMatrixAxis& aAxis, Integer aFirst, Integer aCount, Integer aExtra) {
  if (aCount <= 0 || aExtra <= 0) return;
  std::vector<Integer>& sizes = LineSizes(aAxis);
  const Integer share = aExtra / aCount;
  for (Integer i = 0; i < aCount; ++i) {
    const Integer line = aFirst + i;
    const Integer add = i == aCount - 1 ? aExtra - share * (aCount - 1) : share;
    if (line >= aAxis.FirstLine()) sizes[static_cast<std::size_t>(line - aAxis.FirstLine())] += add;
  }
}

// A total line's label reads as one cell over every deeper level.
void TppCrossTabRenderer::SpanTotalLabels(TppMatrixAxis& aAxis) {
  // With four levels and a label at level 1, levels 2 and 3 give up ownership, and the borders
  // between 1 and 2 and between 2 and 3 go, from both sides. DrawCell then writes no text of its
  // own in the covered cells.
  for (Integer line = aAxis.FirstLine(); line < aAxis.Lines(); ++line) {
    if (!aAxis.IsTotal(line)) continue;
    for (Integer level = aAxis.LabelLevel(line) + 1; level < aAxis.Levels(); ++level) {
      aAxis.SetOwner(level, line, false);
      aAxis.SetBorderToPreviousLevel(level, line, false);
      aAxis.SetBorderToNextLevel(level - 1, line, false);
    }
  }
}

// A total line is as wide (tall) as its label's first cell, and that cell as its line.
void TppCrossTabRenderer::FitTotalLinesToTheirLabels(const TppMatrixAxis& aAxis) {
  std::vector<Integer>& sizes = LineSizes(aAxis);
  for (Integer line = aAxis.FirstLine(); line < aAxis.Lines(); ++line) {
    if (!aAxis.IsTotal(line)) continue;
    auto& size = sizes[static_cast<std::size_t>(line - aAxis.FirstLine())];
    // Grows the line but does not shrink it. This has to happen before FitCaptionRuns, which
    // counts total lines into the runs that pass over them and would otherwise spread too much.
    size = std::max(size, aAxis.Extent(aAxis.LabelLevel(line), line));
  }
}

// A run of equal captions (its owner and the cells it covers, over the subtotal lines of
// deeper groups too, up to a total line's label) is at least as large as its text: what it
// lacks is spread over its lines. The deepest level goes first, so that a parent sees what
// its children already took.
void TppCrossTabRenderer::FitCaptionRuns(const TppMatrixAxis& aAxis, Integer aTopLevel) {
  // Relies on the owner flags set by the run search before. An example: an owner needing 9000 over
  // three lines of 2000 each lacks 3000, so each line grows by 1000. If its children had already
  // widened the lines to 3000, nothing would be added.
  for (Integer level = aAxis.Levels() - 1; level >= aTopLevel; --level) {
    Integer line = aAxis.FirstLine();
    while (line < aAxis.Lines()) {
      if (!aAxis.Owner(level, line) || aAxis.IsLabel(level, line)) {
        ++line;
        continue;
      }
      // The end is one past the run's last line. The next owner or a total label ends it, and the
      // search goes on from there, so no line is counted in two runs of one level.
      Integer end = line + 1;
      while (end < aAxis.Lines() && !aAxis.Owner(level, end) && !aAxis.IsLabel(level, end)) ++end;
      Integer span = 0;
      for (Integer k = line; k < end; ++k) span += LineSize(aAxis, k);
      SpreadOverLines(aAxis, line, end - line, aAxis.Extent(level, line) - span);
      line = end;
    }
  }
}

void TppCrossTabRenderer::Layout() {
  // FitPage has normally set matrix_; the crosstab's current matrix is the fallback. Without
  // either, the function returns with empty size lists and LayoutPending still set, so a later fit
  // tries again.
  matrix_ = matrix_ ? matrix_ : CurrentMatrix();
  columnWidths_.clear();
  rowHeights_.clear();
  captionRowHeights_.clear();
  if (!matrix_) return;
  const Integer columns = matrix_->ColumnCount(), rows = matrix_->RowCount();
  const Integer cc = matrix_->CaptionColumnCount, cr = matrix_->CaptionRowCount;
  SetStatusText(ppLoadStr(77));
  // The lists need their full length before measuring, as the loops below write by index. The
  // lower bound of 0 covers a matrix with no lines beyond its captions.
  columnWidths_.assign(static_cast<std::size_t>(std::max<Integer>(columns - cc, 0)), 0);
  rowHeights_.assign(static_cast<std::size_t>(std::max<Integer>(rows - cr, 0)), 0);
  captionRowHeights_.assign(static_cast<std::size_t>(cr), 0);
  // The values set the first sizes, total lines included. The caption steps then only enlarge data
  // lines, so they must come after this loop.
  for (Integer c = cc; c < columns; ++c)
    for (Integer r = cr; r < rows; ++r) {
      // Reported at every tenth column and row together, not for each cell.
      if (c % 10 == 0 && r % 10 == 0) SetStatusText(ppLoadStrFormat(78, {c, r}));
      TppElement* element = CellElement(c, r);
      const TSize size = MeasureText(GetCellText(c, r), element ? element->Font() : nullptr);
      auto& width = columnWidths_[static_cast<std::size_t>(c - cc)];
      auto& height = rowHeights_[static_cast<std::size_t>(r - cr)];
      width = std::max(width, size.cx + CellMargin);
      height = std::max(height, size.cy + CellMargin);
    }
  // Captions across the top go first, widening the data columns; those down the side then enlarge
  // the data rows and fix the caption columns' widths.
  LayoutColumnCaptions();
  LayoutRowCaptions();
  // Without dimensions the value names ("Data", "Total" and the names with several values)
  // stand beside and above the values: each row is as tall as its name, each column as wide as
  // its caption, each caption row as tall as its tallest caption.
  if (CrossTab()->ColumnDefCount() == 0 && CrossTab()->RowDefCount() == 0) {
    for (Integer r = cr; r < rows; ++r)
      for (Integer c = 0; c < cc; ++c) {
        auto& height = rowHeights_[static_cast<std::size_t>(r - cr)];
        height = std::max(height, matrix_->GetHeight(c, r));
      }
    for (Integer c = cc; c < columns; ++c)
      for (Integer r = 0; r < cr; ++r) {
        auto& width = columnWidths_[static_cast<std::size_t>(c - cc)];
        width = std::max(width, matrix_->GetWidth(c, r));
      }
    for (Integer r = 0; r < cr; ++r)
      for (Integer c = 0; c < columns; ++c) {
        auto& height = captionRowHeights_[static_cast<std::size_t>(r)];
        height = std::max(height, matrix_->GetHeight(c, r));
      }
  }
  // From here on further parts of the same matrix are fitted with the sizes found. Whoever changes
  // the matrix must set the flag again, or the old sizes stay in use.
  LayoutPending = false;
}

void TppCrossTabRenderer::LayoutColumnCaptions() {
  const Integer columns = matrix_->ColumnCount();
  const Integer cc = matrix_->CaptionColumnCount, cr = matrix_->CaptionRowCount;
  if (cr == 0) return;
  // Without column defs the captions are measured with the values and no step is reported.
  const auto step = [this](int aMessage) {
    if (CrossTab()->ColumnDefCount() > 0) SetStatusText(ppLoadStr(aMessage));
  };
  step(84);
  // The sizes must be in the matrix before the steps below, which read them through Extent,
  // GetWidth and GetHeight. The corner cells are measured later, with the row captions.
  for (Integer c = cc; c < columns; ++c)
    for (Integer r = 0; r < cr; ++r) MeasureCell(c, r);

  // Equal neighbours in a caption row show once; the lines between the cells of a run go, and
  // a total column's label breaks the run. The last caption row keeps every column apart.
  // Row 0 holds the column dimensions' names, placed below.
  step(85);
  // With four caption rows this handles rows 1 and 2; with two or fewer it does nothing. The last
  // row's side borders also matter below the captions: AddGridLines takes the vertical lines of
  // the value cells from them.
  for (Integer r = 1; r < cr - 1; ++r) {
    bool havePrevious = false, afterLabel = false;
    String previous;
    for (Integer c = cc; c < columns; ++c) {
      // The first grand total column ends the scan of this row; it and the columns after it keep
      // their owners and borders.
      if (IsGrandTotalColumn(matrix_, c)) break;
      // Above its label level a subtotal column takes part in the run like any other. With the
      // label at row 2, a caption in row 1 runs on across the subtotal column, while in row 2 the
      // run ends there.
      if (matrix_->IsTotalColumn(c) && r >= matrix_->TotalColumnLevelRow(c)) {
        havePrevious = false;
        afterLabel = true;
        continue;
      }
      const String text = GetCellText(c, r);
      if (havePrevious && text == previous) matrix_->SetOwner(c, r, false);
      matrix_->SetBorder(c, r, 0, false);
      // The left neighbour's right border is the same line seen from the other cell, so clearing
      // one alone would leave it drawn. Directly after a total label it stays, which keeps the
      // label's right edge.
      if (c > cc && !afterLabel) matrix_->SetBorder(c - 1, r, 1, false);
      previous = text;
      havePrevious = true;
      afterLabel = false;
    }
  }

  TppMatrixAxis axis(*matrix_, true);
  step(86);
  SpanTotalLabels(axis);
  step(88);
  FitTotalLinesToTheirLabels(axis);
  // Row 0 holds the column dimensions' names, placed below.
  step(87);
  FitCaptionRuns(axis, 1);

  // Every caption row is as high as its highest cell; a total label that stands over several
  // caption rows gives what it lacks to the last of them.
  step(91);
  for (Integer r = 0; r < cr; ++r) {
    Integer height = 0;
    for (Integer c = 0; c < columns; ++c) {
      // Label cells are left out here, as a label may use the height of several rows; what is
      // still lacking is added in the next loop.
      if (matrix_->IsTotalColumn(c) && r >= matrix_->TotalColumnLevelRow(c)) continue;
      if (c < matrix_->CaptionColumnCount && matrix_->CaptionColumnCount > 0 && r > 0) continue;
      height = std::max(height, matrix_->GetHeight(c, r));
    }
    captionRowHeights_[static_cast<std::size_t>(r)] = height;
  }
  // An example: a label 9000 high at row 1 of three caption rows, with rows 1 and 2 at 3000 each,
  // lacks 3000, so row 2 grows to 6000. The next total column already sees the grown row and adds
  // only what it still lacks.
  for (Integer c = cc; c < columns; ++c) {
    if (!matrix_->IsTotalColumn(c)) continue;
    const Integer level = matrix_->TotalColumnLevelRow(c);
    Integer span = 0;
    for (Integer r = level; r < cr; ++r) span += RowHeight(r);
    const Integer lacking = matrix_->GetHeight(c, level) - span;
    if (lacking > 0) captionRowHeights_[static_cast<std::size_t>(cr - 1)] = RowHeight(cr - 1) + lacking;
  }

  // A dimension's name wider than its data column runs on into the following empty ones.
  step(89);
  // Needs the final data column widths, hence its place after the caption runs. A name 50000 wide
  // over columns of 20000 takes two further ones, reaching 60000. It stops early at a cell that is
  // not empty.
  for (Integer c = cc; c < columns; ++c) {
    if (!matrix_->GetOwner(c, 0)) continue;
    const String label = GetCellText(c, 0);
    if (matrix_->GetEmpty(c, 0) || label.empty()) continue;
    Integer width = ColumnWidth(c);
    Integer next = c + 1;
    while (matrix_->GetWidth(c, 0) > width && next < columns && matrix_->GetEmpty(next, 0)) {
      // The text is copied, not just the ownership dropped, because DrawCell extends a caption
      // only over cells that show the same text.
      matrix_->SetValue(next, 0, Variant(label));
      matrix_->SetOwner(next, 0, false);
      matrix_->SetBorder(next, 0, 0, false);
      matrix_->SetBorder(next - 1, 0, 1, false);
      width += ColumnWidth(next);
      ++next;
    }
  }

  // Without row defs the value names stand in the first column; their step is reported apart.
  if (CrossTab()->RowDefCount() == 0 && CrossTab()->ValueDefCount() > 1) step(90);
}

void TppCrossTabRenderer::LayoutRowCaptions() {
  const Integer rows = matrix_->RowCount();
  const Integer cc = matrix_->CaptionColumnCount, cr = matrix_->CaptionRowCount;
  if (cc == 0) return;
  const auto step = [this](int aMessage) {
    if (CrossTab()->RowDefCount() > 0) SetStatusText(ppLoadStr(aMessage));
  };
  step(79);
  // Runs over all rows, so the corner cells beside the column captions are measured as well.
  for (Integer c = 0; c < cc; ++c)
    for (Integer r = 0; r < rows; ++r) MeasureCell(c, r);

  // Equal captions down a caption column show once while nothing to their left changed; a
  // total row's label ends the run, and with several values every group of value rows starts
  // a run of its own in the last caption columns.
  step(80);
  const Integer values = CrossTab()->ValueDefCount();
  for (Integer c = 0; c < cc; ++c) {
    // Watches the caption columns to the left of this one. For the first column that is none, so
    // its runs depend on the column's own texts and the totals alone.
    TppCrosstabValueTracker tracker(matrix_, [this](Integer aColumn, Integer aRow) { return GetCellText(aColumn, aRow); });
    tracker.SetColumn(c - 1);
    // An example: with three caption columns, two row dimensions and several values, columns 1 and
    // 2 start a run per group and column 0 does not.
    const bool groupsByValue = values > 1 && c >= cc - 2 && c >= CrossTab()->RowDefCount() - 1;
    bool havePrevious = false, afterLabel = false;
    Integer sinceTotal = 0;
    String previous;
    for (Integer r = cr; r < rows; ++r) {
      if (IsGrandTotalRow(matrix_, r)) break;
      // Left of its label a subtotal row is treated like any other row, so an outer caption runs
      // on past it. From the label level on, the run ends and the count of value rows starts
      // again.
      if (matrix_->IsTotalRow(r) && c >= matrix_->TotalRowLevelColumn(r)) {
        havePrevious = false;
        afterLabel = true;
        sinceTotal = 0;
        tracker.TakeSnapshot(r);
        continue;
      }
      // With three values, rows 0, 3 and 6 after the last total start a group, counted from the
      // first row of the scan when no total came before.
      const bool groupStart = groupsByValue && sinceTotal % values == 0;
      ++sinceTotal;
      const String text = GetCellText(c, r);
      // Equal text is not enough: "2023" under "West" must not join the "2023" above it that
      // belongs to "East". The snapshot taken at the end of each pass makes Changed compare with
      // the row directly before.
      if (havePrevious && !groupStart && text == previous && !tracker.Changed(r)) matrix_->SetOwner(c, r, false);
      matrix_->SetBorder(c, r, 2, false);
      if (r > cr && !afterLabel) matrix_->SetBorder(c, r - 1, 3, false);
      // Puts back the line just cleared above, on both cells that share it, so groups of value
      // rows stay separated. In the last caption column these borders also decide the horizontal
      // lines across the value cells.
      if (groupStart && r > cr && !afterLabel) {
        matrix_->SetBorder(c, r, 2, true);
        matrix_->SetBorder(c, r - 1, 3, true);
      }
      previous = text;
      havePrevious = true;
      afterLabel = false;
      tracker.TakeSnapshot(r);
    }
  }

  TppMatrixAxis axis(*matrix_, false);
  step(81);
  SpanTotalLabels(axis);
  step(82);
  FitTotalLinesToTheirLabels(axis);
  step(81);
  // Starts at level 0, unlike the column captions, since the first caption column holds captions
  // that can run.
  FitCaptionRuns(axis, 0);

  // Each caption column is as wide as its widest cell outside the total rows; a total label
  // wider than the columns it spans widens them.
  step(83);
  std::vector<Integer> widths(static_cast<std::size_t>(cc), 0);
  for (Integer c = 0; c < cc; ++c)
    for (Integer r = 0; r < rows; ++r) {
      // The column captions' own rows belong to the data columns; the last caption row holds
      // the row dimensions' names, which their columns must show whole.
      if (r < cr - 1 && r > 0) continue;
      if (!matrix_->IsTotalRow(r)) widths[static_cast<std::size_t>(c)] = std::max(widths[static_cast<std::size_t>(c)], matrix_->GetWidth(c, r));
    }
  // An example: a label 10000 wide over two columns of 3500 lacks 3000, and each gets 1500; a
  // remainder goes to the last. The widened columns count for the following total rows, so the
  // same lack is not added twice.
  for (Integer r = cr; r < rows; ++r) {
    if (!matrix_->IsTotalRow(r)) continue;
    const Integer level = matrix_->TotalRowLevelColumn(r);
    Integer span = 0;
    for (Integer c = level; c < cc; ++c) span += widths[static_cast<std::size_t>(c)];
    const Integer extra = matrix_->GetWidth(level, r) - span;
    if (extra > 0) {
      const Integer count = cc - level, share = extra / count;
      for (Integer c = level; c < cc; ++c)
        widths[static_cast<std::size_t>(c)] += c == cc - 1 ? extra - share * (count - 1) : share;
    }
  }
  // Overwrites the widths MeasureCell stored, so whatever needs a caption's own width must read it
  // before this point. Writing all rows makes row 0 valid for ColumnWidth.
  for (Integer c = 0; c < cc; ++c)
    for (Integer r = 0; r < rows; ++r) matrix_->SetWidth(c, r, widths[static_cast<std::size_t>(c)]);
  // Without column defs the caption rows' heights were taken with the column captions.
  if (CrossTab()->ColumnDefCount() == 0) step(83);
}

// ---- fitting and drawing ----

Integer TppCrossTabRenderer::FitPage(TppMatrix* aMatrix, Integer aAvailableHeight, Integer aAvailableWidth,
                                     IppDeviceResolution* aPrinter) {
  matrix_ = aMatrix;
  printer_ = aPrinter;
  // Kept for DrawPage, which derives the clipping edges from the space of the latest fit.
  spaceHeight_ = aAvailableHeight;
  spaceWidth_ = aAvailableWidth;
  if (!matrix_) return 0;
  if (LayoutPending) Layout();
  return FitParts(aAvailableHeight, aAvailableWidth);
}

Integer TppCrossTabRenderer::FitParts(Integer aAvailableHeight, Integer aAvailableWidth) {
  Integer used = 0;
  // Starting one before the first row means that LastRow < StartRow tells the caller that no row
  // fitted. With rows of 4000, 4000 and 5000 and a space of 10000, two rows are taken and 8000 is
  // returned.
  LastRow = StartRow - 1;
  while (LastRow + 1 < matrix_->RowCount() && used + RowHeight(LastRow + 1) <= aAvailableHeight)
    used += RowHeight(++LastRow);
  // Applies only if not even the first row fitted. A row of 12000 in a space of 10000 then counts
  // as 10000, and the drawing cuts it there.
  if (LastRow < StartRow && TakeFirstRow && StartRow < matrix_->RowCount()) {
    LastRow = StartRow;
    used = std::min(RowHeight(StartRow), std::max<Integer>(aAvailableHeight, 0));
  }
  Integer usedWidth = 0;
  LastColumn = StartColumn - 1;
  while (LastColumn + 1 < matrix_->ColumnCount() && usedWidth + ColumnWidth(LastColumn + 1) <= aAvailableWidth)
    usedWidth += ColumnWidth(++LastColumn);
  // A column wider than the crosstab prints clipped rather than never.
  if (LastColumn < StartColumn && StartColumn < matrix_->ColumnCount()) LastColumn = StartColumn;
  return used;
}

void TppCrossTabRenderer::DrawPage(TppPage* aPage, Integer aLeft, Integer aTop) {
  if (!matrix_) matrix_ = CurrentMatrix();
  if (!matrix_ || !aPage) return;
  // The lists live for this call only. Reset drops them on leaving, also by an exception, and
  // destroys whatever has not been released to the page by then.
  lines_ = std::make_unique<LineLists>();
  struct Reset {
    std::unique_ptr<LineLists>& lists;
    ~Reset() { lists.reset(); }
  } reset{lines_};
  clipRight_ = aLeft + spaceWidth_;
  clipBottom_ = aTop + spaceHeight_;
  DrawCells(aPage, aLeft, aTop);
  // Release ends the list's ownership as the command goes to the page. Backgrounds are handed over
  // before texts, and grid lines last.
  for (auto& shape : lines_->shapes) shape.release()->SetPage(aPage);
  lines_->shapes.clear();
  for (auto& text : lines_->texts) text.release()->SetPage(aPage);
  lines_->texts.clear();
  if (CrossTab()->GridLines()) {
    // Moves the lines still open to the finished ones, so that the loop below meets them all in
    // one place.
    lines_->Finish(0);
    lines_->Finish(1);
    // Finds the owning slot for each plain pointer, so that lines can be released in the order of
    // their coordinates, vertical ones first. It points into all, which must not grow or shrink
    // meanwhile.
    std::map<TppDrawLine*, std::unique_ptr<TppDrawLine>*> owners;
    for (auto& line : lines_->all) owners[line.get()] = &line;
    for (int direction : {1, 0})
      for (auto& [key, line] : lines_->finished[direction]) owners[line]->release()->SetPage(aPage);
  }
}

void TppCrossTabRenderer::DrawCells(TppPage* aPage, Integer aLeft, Integer aTop) {
  Integer x = aLeft;
  // Goes down one column before starting the next. AddSegment builds on this order: vertical lines
  // grow downwards within a column, horizontal ones to the right as columns follow.
  for (Integer c = StartColumn; c <= LastColumn; ++c) {
    // A row or column taken alone though larger than the space is cut at its edge.
    const Integer w = std::min(ColumnWidth(c), clipRight_ - x);
    if (w <= 0) continue;
    Integer y = aTop;
    for (Integer r = StartRow; r <= LastRow; ++r) {
      const Integer h = std::min(RowHeight(r), clipBottom_ - y);
      if (h <= 0) continue;
      DrawCell(aPage, c, r, x, y, w, h);
      y += h;
    }
    x += w;
  }
}

void TppCrossTabRenderer::DrawCell(TppPage*, Integer aColumn, Integer aRow, Integer aX, Integer aY, Integer aWidth,
                                   Integer aHeight) {
  TppElement* element = CellElement(aColumn, aRow);
  if (!element) return;
  // Must come before the colour, font, alignment and text are read, so that changes made to the
  // element in this call show in the cell.
  CrossTab()->DoFormatCell(element, aColumn, aRow);
  if (element->Color() != clWhite) {
    const Integer pixelX = ppToMMThousandths(utPrinterPixels, 0, printer_, 1);
    const Integer pixelY = ppToMMThousandths(utPrinterPixels, 1, printer_, 1);
    auto shape = std::make_unique<TppDrawShape>(nullptr);
    shape->SetShapeType(stRectangle);
    shape->Pen()->SetStyle(psClear);
    shape->Brush()->SetColor(element->Color());
    // The shape starts one printer pixel further left and up and is larger by the same pixel, so
    // its right and bottom edges stay exactly on the cell's.
    shape->SetLeft(aX - pixelX);
    shape->SetTop(aY - pixelY);
    shape->SetWidth(aWidth + pixelX);
    shape->SetHeight(aHeight + pixelY);
    lines_->shapes.push_back(std::move(shape));
  }
  if (CrossTab()->GridLines()) AddGridLines(aColumn, aRow, aX, aY, aWidth, aHeight);
  const bool caption = matrix_->IsCaptionCell(aColumn, aRow);
  // A covered cell still gets its background and grid lines, added above; only its text is left to
  // the run's owner.
  if (caption && !matrix_->GetOwner(aColumn, aRow)) return;
  const String text = GetCellText(aColumn, aRow);
  if (text.empty()) return;
  // Widened below to the rectangle of the run. Both searches stop at the last row and column of
  // this page, at a new owner or at a different text.
  Integer width = aWidth, height = aHeight;
  if (caption) {
    // A caption shows over the cells of its run that follow down and across on this page.
    for (Integer r = aRow + 1; r <= LastRow && matrix_->IsCaptionCell(aColumn, r) && !matrix_->GetOwner(aColumn, r) &&
                               GetCellText(aColumn, r) == text;
         ++r)
      height += RowHeight(r);
    for (Integer c = aColumn + 1; c <= LastColumn && matrix_->IsCaptionCell(c, aRow) && !matrix_->GetOwner(c, aRow) &&
                                  GetCellText(c, aRow) == text;
         ++c)
      width += ColumnWidth(c);
  }
  auto draw = std::make_unique<TppDrawText>(nullptr);
  draw->SetAlignment(element->Alignment());
  draw->SetFont(element->Font());
  draw->SetLeft(aX);
  draw->SetTop(aY + TextInset);
  draw->SetWidth(width);
  draw->SetHeight(height);
  draw->SetAutoSize(false);
  draw->SetTransparent(true);
  // For a cell at 10000 with a width of 20000, a left-aligned text starts at 11588 and a
  // right-aligned one ends at 28412. Centred text keeps the full width.
  if (element->Alignment() == taLeftJustify) draw->SetLeft(aX + TextInset);
  else if (element->Alignment() == taRightJustify) draw->SetWidth(width - TextInset);
  draw->SetText(text);
  lines_->texts.push_back(std::move(draw));
}

void TppCrossTabRenderer::AddGridLines(Integer aColumn, Integer aRow, Integer aX, Integer aY, Integer aWidth,
                                       Integer aHeight) {
  // Cuts the vertical lines at a total row and the horizontal ones at a total column, so the
  // total's cells begin new lines. Where both cross, only the vertical ones are cut.
  if (matrix_->IsTotalRow(aRow)) lines_->Finish(1);
  else if (matrix_->IsTotalColumn(aColumn)) lines_->Finish(0);
  bool left, right, top, bottom;
  if (matrix_->IsCaptionCell(aColumn, aRow)) {
    left = matrix_->GetBorder(aColumn, aRow, 0);
    right = matrix_->GetBorder(aColumn, aRow, 1);
    top = matrix_->GetBorder(aColumn, aRow, 2);
    bottom = matrix_->GetBorder(aColumn, aRow, 3);
  } else {
    // Value cells have no borders of their own here: top and bottom come from the last caption
    // column in the same row, left and right from the last caption row in the same column. Without
    // caption columns, each value row gets just a bottom line.
    const Integer cc = matrix_->CaptionColumnCount, cr = matrix_->CaptionRowCount;
    top = cc > 0 && matrix_->GetBorder(cc - 1, aRow, 2);
    bottom = cc == 0 || matrix_->GetBorder(cc - 1, aRow, 3);
    left = cr > 0 && matrix_->GetBorder(aColumn, cr - 1, 0);
    right = cr > 0 && matrix_->GetBorder(aColumn, cr - 1, 1);
  }
  if (left) AddSegment(true, aX, aY, aY + aHeight, aX, aY, aWidth, aHeight, lpLeft);
  if (right) AddSegment(true, aX + aWidth, aY, aY + aHeight, aX, aY, aWidth, aHeight, lpRight);
  if (top) AddSegment(false, aY, aX, aX + aWidth, aX, aY, aWidth, aHeight, lpTop);
  if (bottom) AddSegment(false, aY + aHeight, aX, aX + aWidth, aX, aY, aWidth, aHeight, lpBottom);
}

void TppCrossTabRenderer::AddSegment(bool aVertical, Integer aKey, Integer aStart, Integer aEnd, Integer aX, Integer aY,
                                     Integer aWidth, Integer aHeight, TppLinePositionType aPosition) {
  const int direction = aVertical ? 1 : 0;
  auto start = [aVertical](TppDrawLine* line) { return aVertical ? line->Top() : line->Left(); };
  auto end = [aVertical](TppDrawLine* line) {
    return aVertical ? line->Top() + line->Height() : line->Left() + line->Width();
  };
  auto extend = [aVertical, &start](TppDrawLine* line, Integer aTo) {
    if (aVertical) line->SetHeight(aTo - start(line));
    else line->SetWidth(aTo - start(line));
  };
  // Cells share edges: the right side of one has the same key as the left side of the next. A
  // segment already covered adds nothing, and one reaching further lengthens the line, as from
  // 0-5000 to 0-10000 when the cell below follows.
  auto current = lines_->current[direction].find(aKey);
  if (current != lines_->current[direction].end()) {
    TppDrawLine* line = current->second;
    if (start(line) <= aStart && end(line) < aEnd) extend(line, aEnd);
    return;
  }
  // A finished line is lengthened only if the segment overlaps it. One that merely touches its
  // end, such as 5000-10000 after 0-5000, becomes a new line, which keeps the cut made by Finish.
  auto [first, last] = lines_->finished[direction].equal_range(aKey);
  for (auto it = first; it != last; ++it) {
    TppDrawLine* line = it->second;
    if (start(line) <= aStart && end(line) >= aEnd) return;
    if (end(line) > aStart && end(line) < aEnd) {
      extend(line, aEnd);
      return;
    }
  }
  auto line = std::make_unique<TppDrawLine>(nullptr);
  // The line takes the whole cell as its rectangle, and the position says on which side of it to
  // draw. That is why lengthening changes only the height of a vertical line or the width of a
  // horizontal one.
  line->SetLeft(aX);
  line->SetTop(aY);
  line->SetWidth(aWidth);
  line->SetHeight(aHeight);
  line->SetLinePosition(aPosition);
  lines_->current[direction].emplace(aKey, line.get());
  lines_->all.push_back(std::move(line));
}

// ---- repeated captions ----

Integer TppCTRendererRepeatCaptions::CaptionRowsHeight() const {
  Integer height = 0;
  for (Integer r = 0; r < matrix_->CaptionRowCount; ++r) height += RowHeight(r);
  return height;
}

Integer TppCTRendererRepeatCaptions::CaptionColumnsWidth() const {
  Integer width = 0;
  for (Integer c = 0; c < matrix_->CaptionColumnCount; ++c) width += ColumnWidth(c);
  return width;
}

Integer TppCTRendererRepeatCaptions::FitPage(TppMatrix* aMatrix, Integer aAvailableHeight, Integer aAvailableWidth,
                                             IppDeviceResolution* aPrinter) {
  matrix_ = aMatrix;
  printer_ = aPrinter;
  spaceHeight_ = aAvailableHeight;
  spaceWidth_ = aAvailableWidth;
  // Cleared on each fit, as DrawCells takes a value above 0 as the order to repeat captions.
  reservedHeight_ = 0;
  reservedWidth_ = 0;
  if (!matrix_) return 0;
  // A renderer made mid-way lays out first, so that it knows what to reserve.
  if (LayoutPending) Layout();
  // Captions are repeated only beside the part's first row (column): when both do not fit,
  // the row (column) gets the whole space.
  if (StartRow > 0 && matrix_->CaptionRowCount > 0 && StartRow < matrix_->RowCount()) {
    // With captions of 6000 and a first row of 5000, a space of 12000 reserves 6000 for the
    // captions, while a space of 10000 repeats none. A part starting at row 0 contains the
    // captions itself.
    const Integer height = CaptionRowsHeight();
    if (height + RowHeight(StartRow) <= aAvailableHeight) reservedHeight_ = height;
  }
  if (StartColumn > 0 && matrix_->CaptionColumnCount > 0 && StartColumn < matrix_->ColumnCount()) {
    const Integer width = CaptionColumnsWidth();
    if (width + ColumnWidth(StartColumn) <= aAvailableWidth) reservedWidth_ = width;
  }
  const Integer used = FitParts(aAvailableHeight - reservedHeight_, aAvailableWidth - reservedWidth_);
  // The reserved height counts only if a row was taken; captions alone report 0.
  return LastRow >= StartRow ? used + reservedHeight_ : 0;
}

void TppCTRendererRepeatCaptions::DrawCells(TppPage* aPage, Integer aLeft, Integer aTop) {
  Integer x = aLeft, y = aTop;
  const Integer startColumn = StartColumn, lastColumn = LastColumn, startRow = StartRow, lastRow = LastRow;
  // The inherited DrawCells draws whatever range the four fields name, so they are pointed at each
  // block in turn. They are put back on any way out, because they also tell the caller which part
  // was taken.
  struct Restore {
    TppCTRendererRepeatCaptions* renderer;
    Integer startColumn, lastColumn, startRow, lastRow;
    ~Restore() {
      renderer->StartColumn = startColumn;
      renderer->LastColumn = lastColumn;
      renderer->StartRow = startRow;
      renderer->LastRow = lastRow;
    }
  } restore{this, startColumn, lastColumn, startRow, lastRow};
  // Draws the corner, if rows are repeated too, and below it the row captions. With 30000 by 8000
  // reserved at (0, 0), these start at (0, 0) and (0, 8000), the column captions at (30000, 0) and
  // the values at (30000, 8000).
  if (reservedWidth_ > 0) {
    StartColumn = 0;
    LastColumn = matrix_->CaptionColumnCount - 1;
    if (reservedHeight_ > 0) {
      StartRow = 0;
      LastRow = matrix_->CaptionRowCount - 1;
      TppCrossTabRenderer::DrawCells(aPage, x, y);
      y += CaptionRowsHeight();
    }
    StartRow = startRow;
    LastRow = lastRow;
    TppCrossTabRenderer::DrawCells(aPage, aLeft, y);
    x = aLeft + CaptionColumnsWidth();
    // Back to the top, since the next block stands beside the corner and not below it. If no
    // caption rows are repeated, the values start here.
    y = aTop;
    StartColumn = startColumn;
    LastColumn = lastColumn;
  }
  if (reservedHeight_ > 0) {
    StartRow = 0;
    LastRow = matrix_->CaptionRowCount - 1;
    TppCrossTabRenderer::DrawCells(aPage, x, aTop);
    y = aTop + CaptionRowsHeight();
    StartRow = startRow;
    LastRow = lastRow;
  }
  // All blocks add to the same line lists, so an edge shared by captions and values has one key
  // and is not simply drawn twice.
  TppCrossTabRenderer::DrawCells(aPage, x, y);
}
