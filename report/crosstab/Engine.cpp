// The crosstab calculation: the pipeline walk, the sorted search and insertion of columns and
// row groups with their subtotals, the accumulation of each record, and the caption layout.
#include "report/crosstab/Engine.h"

#include <algorithm>

#include "platform/runtime/StringList.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"
#include "report/crosstab/CrossTab.h"
#include "report/crosstab/Dimension.h"
#include "report/crosstab/Total.h"
#include "report/engine/CustomReport.h"
#include "report/engine/Engine.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/ReportUtils.h"
#include "report/foundation/ResourceManager.h"

namespace {

// Decides which values may enter a sum, minimum, maximum or average. Dates pass because they
// compare and add as numbers; null, text and booleans fail, so AccumulateValueDef leaves them out
// of those results.
bool IsNumberOrDate(const Variant& v) {
  switch (v.VarType()) {
    case varSmallint:
    case varInteger:
    case varSingle:
    case varDouble:
    case varCurrency:
    case varDate:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
      return true;
    default:
      return false;
  }
}

bool IsIntegerVariant(const Variant& v) { return VarTypeIsInteger(v.VarType()); }

// a + b in the widest kind the two need: whole numbers stay exact in 64 bits, money in
// currency units, anything else as a double.
Variant AddValues(const Variant& a, const Variant& b) {
  if (IsIntegerVariant(a) && IsIntegerVariant(b)) return Variant(a.AsInt64() + b.AsInt64());
  // Currency survives only beside currency or a whole number. Currency plus a double fails the
  // inner test and falls through to the double sum.
  if (a.VarType() == varCurrency || b.VarType() == varCurrency) {
    if ((a.VarType() == varCurrency || IsIntegerVariant(a)) && (b.VarType() == varCurrency || IsIntegerVariant(b)))
      return Variant(a.AsCurrency() + b.AsCurrency());
  }
  return Variant(a.AsDouble() + b.AsDouble());
}

String StatusFor(Integer aCount) { return ppLoadStrFormat(69, {aCount}); }

}  // namespace

TppCrossTabEngine::TppCrossTabEngine(TppCrossTab* aCrossTab) : crossTab_(aCrossTab), statusText_(StatusFor(1)) {}

TppCrossTabEngine::~TppCrossTabEngine() { Reset(); }

// Makes comparison of dimension values ignore letter case, so "North" and "NORTH" share one group.
// The cells keep the raw text of the record that created them.
Variant TppCrossTabEngine::NormalizeValue(const Variant& aValue) {
  if (aValue.VarType() == varString || aValue.VarType() == varOleStr) return Variant(AnsiUpperCase(aValue.AsString()));
  return aValue;
}

// The element pointers are borrowed, so clearing the list frees none of them. The indexes stored
// in a matrix mean something only with the list they came from, so both go together.
void TppCrossTabEngine::Reset() {
  coordinates_.clear();
  elements_.clear();
  matrix_.reset();
  recordCount_ = 1;
}

TppElement* TppCrossTabEngine::ElementByIndex(Integer aIndex) const {
  if (aIndex < 0 || aIndex >= ElementCount()) return nullptr;
  return elements_[static_cast<std::size_t>(aIndex)];
}

void TppCrossTabEngine::SetStatus(const String& aText) {
  statusText_ = aText;
  crossTab_->ShowStatus(aText);
}

Integer TppCrossTabEngine::C() const { return crossTab_->ColumnDefCount(); }
Integer TppCrossTabEngine::R() const { return crossTab_->RowDefCount(); }
Integer TppCrossTabEngine::V() const { return crossTab_->ValueDefCount(); }

TppDBCalcType TppCrossTabEngine::CalcType(Integer aValueDef) const {
  TppValueDef* valueDef = crossTab_->ValueDefs(aValueDef);
  // A stored layout may sum a field that holds no numbers; it is counted, as the designer
  // would have made it, rather than fail on the first text.
  if (valueDef->CalcType() != dcCount && !ppIsCrossTabNumericType(valueDef->GetFieldDataType())) return dcCount;
  return valueDef->CalcType();
}

TppDataType TppCrossTabEngine::ValueType(Integer aValueDef) const {
  // A count is whole whatever its field holds, so a counted text or money field still gets integer
  // cells.
  return CalcType(aValueDef) == dcCount ? dtInteger : crossTab_->ValueDefs(aValueDef)->GetDataType();
}

// ---- calculation ----------------------------------------------------------------------

void TppCrossTabEngine::Calculate() {
  // Runs before the pipeline and the definition counts are read, so changes made by the event take
  // part in this calculation.
  crossTab_->DoBeforeCalc();
  OpenPipeline();
  // OpenPipeline has already loaded the first kept record's values into columnValues_ and
  // rowValues_. Reset leaves those two alone, and the loop below relies on them.
  Reset();
  // Nothing to calculate: no usable pipeline, or no record left after skipping. The matrix stays
  // null and AfterCalc is not raised. The pipeline is put back only if OpenPipeline got as far as
  // moving it.
  if (done_) {
    if (bookmarkSaved_) RestorePipeline();
    return;
  }
  try {
    InitMatrix();
    while (!done_) {
      // Each level searches from where the level above matched, so a deeper value is sought inside
      // its own group. With one caption column, 2020/Q1 at column 1 and 2020/Q3 at 2, the record
      // 2020/Q2 matches level 0 at 1, passes Q1 at level 1 and is inserted at 2. The first miss
      // ends the walk, because InsertColumn writes the values of all levels.
      Integer column = matrix_->CaptionColumnCount;
      for (Integer level = 0; level < C(); ++level) {
        const Found found = FindColumn(column, level);
        column = found.Index;
        if (!found.Found) {
          column = InsertColumn(column, level);
          break;
        }
      }
      // Data rows start right below the C caption rows, as the label row is not there yet. Without
      // row dimensions the loop does not run and the records all go to the group at this row.
      Integer row = C();
      for (Integer level = 0; level < R(); ++level) {
        const Found found = FindRow(row, level);
        row = found.Index;
        if (!found.Found) {
          InsertRowGroup(row, level);
          break;
        }
      }
      // The column is settled before the rows are searched, and inserting rows does not move
      // columns, so both indexes still point at the record's cells.
      Accumulate(column, row);
      NextRecord();
    }
    coordinates_.clear();
    // Must wait until the last record is in: it adds label rows and sometimes a column at the
    // front, which shifts the positions the searches and totals count from.
    LayoutCaptions();
  } catch (...) {
    // A half-filled matrix is no result; the pipeline goes back where it was.
    coordinates_.clear();
    matrix_.reset();
    RestorePipeline();
    throw;
  }
  // Done before AfterCalc, so its handler finds the pipeline on the record it had at the start.
  RestorePipeline();
  crossTab_->DoAfterCalc();
}

void TppCrossTabEngine::OpenPipeline() {
  pipeline_ = crossTab_->CrossTabPipeline();
  // Assumes there is nothing to read; each early return below leaves it so, and only the last line
  // can clear it.
  done_ = true;
  bookmarkSaved_ = false;
  if (!pipeline_) return;
  if (!pipeline_->GetActive()) pipeline_->Open();
  if (!pipeline_->GetActive() || !ValidateFields()) return;
  // State, bookmark and counters are taken before First moves the pipeline. bookmarkSaved_ then
  // tells RestorePipeline that there is something to put back.
  savedState_ = pipeline_->State();
  savedBookmark_ = pipeline_->GetBookmark();
  bookmarkSaved_ = true;
  savedRecordIndex_ = pipeline_->RecordIndex();
  savedTraversalCount_ = pipeline_->TraversalCount();
  pipeline_->First();
  while (!pipeline_->GetEOF() && SkipRecord()) pipeline_->Next();
  // True also when SkipRecord rejected each record up to the end. Otherwise the pipeline stands on
  // the first kept record with its dimension values loaded.
  done_ = (pipeline_->State() & ppdaNoRecords) != 0 || pipeline_->GetEOF();
}

// Returns true or throws. Names match without regard to case, and a pipeline that lists no fields
// passes unchecked. The first missing field is reported, columns before rows before values. It
// runs before the bookmark is taken, so a throw leaves no position to restore.
bool TppCrossTabEngine::ValidateFields() {
  TStringList names;
  pipeline_->GetFieldNames(&names);
  if (names.Count() == 0) return true;
  auto known = [&names](const String& name) {
    for (int i = 0; i < names.Count(); ++i)
      if (SameText(names[i], name)) return true;
    return false;
  };
  TppDimension* missing = nullptr;
  for (int i = 0; i < C() && !missing; ++i)
    if (!known(crossTab_->ColumnDefs(i)->FieldName())) missing = crossTab_->ColumnDefs(i);
  for (int i = 0; i < R() && !missing; ++i)
    if (!known(crossTab_->RowDefs(i)->FieldName())) missing = crossTab_->RowDefs(i);
  for (int i = 0; i < V() && !missing; ++i)
    if (!known(crossTab_->ValueDefs(i)->FieldName())) missing = crossTab_->ValueDefs(i);
  if (!missing) return true;
  const String message = ppLoadStrFormat(73, {crossTab_->UserName(), missing->FieldAlias()}) +
                         ppLoadStrFormat(74, {pipeline_->UserName()});
  const EPrintError error(message);
  TppCustomReport* report = crossTab_->GetReport();
  if (report && report->Engine()->Generating()) {
    report->CancelOnError(error);
    // A report whose error handling returns still stops.
    throw EPrintError(ppLoadStr(1023) + "\r\n\r\n" + message);
  }
  throw error;
}

// Loads the dimension values of the current record while deciding whether to drop it. The event is
// asked first, then the column and row dimensions until one says skip; the values after that one
// stay null, which does no harm as the record is not used. A value definition's own skip is
// handled in AccumulateValueDef and drops only that value.
bool TppCrossTabEngine::SkipRecord() {
  bool skip = false;
  crossTab_->DoTraverseRecord(pipeline_, skip);
  columnValues_.assign(static_cast<std::size_t>(C()), Null());
  rowValues_.assign(static_cast<std::size_t>(R()), Null());
  for (Integer k = 0; k < C() && !skip; ++k) {
    TppDimension* dimension = crossTab_->ColumnDefs(k);
    columnValues_[static_cast<std::size_t>(k)] = dimension->GetValue();
    skip = dimension->Skip();
  }
  for (Integer k = 0; k < R() && !skip; ++k) {
    TppDimension* dimension = crossTab_->RowDefs(k);
    rowValues_[static_cast<std::size_t>(k)] = dimension->GetValue();
    skip = dimension->Skip();
  }
  return skip;
}

void TppCrossTabEngine::NextRecord() {
  pipeline_->Next();
  while (!pipeline_->GetEOF() && SkipRecord()) pipeline_->Next();
  // Counts kept records, not skipped ones. Starting from 1, it reaches 100 once 99 records have
  // been accumulated, and the status text changes at each multiple of 100.
  ++recordCount_;
  done_ = pipeline_->GetEOF();
  if (recordCount_ % 100 == 0) SetStatus(StatusFor(recordCount_));
}

void TppCrossTabEngine::RestorePipeline() {
  if (!pipeline_ || !bookmarkSaved_) return;
  // Cleared first, so a second call does nothing and the bookmark is freed once.
  bookmarkSaved_ = false;
  pipeline_->GotoBookmark(savedBookmark_);
  pipeline_->FreeBookmark(savedBookmark_);
  // Flags and counters are written after the jump to the bookmark, so whatever the move does to
  // them is overwritten.
  pipeline_->RemoveStateFlags(ppdaAllStates);
  pipeline_->AddStateFlags(savedState_);
  pipeline_->SetRecordIndex(savedRecordIndex_);
  pipeline_->SetTraversalCount(savedTraversalCount_);
}

// ---- the matrix's start ---------------------------------------------------------------

void TppCrossTabEngine::AssignElementIndexes() {
  elements_.clear();
  auto add = [this](TppElement* element) {
    if (!element) return;
    element->SetElementIndex(static_cast<Integer>(elements_.size()));
    elements_.push_back(element);
  };
  auto addTotal = [&add](TppTotal* total) {
    if (!total) return;
    add(total->CaptionDef());
    add(total->TotalDef());
  };
  auto addDimension = [&](TppDimension* dimension) {
    add(dimension);
    for (int i = 0; i < dimension->SubTotalCount(); ++i) addTotal(dimension->SubTotals(i));
  };
  for (int i = 0; i < C(); ++i) addDimension(crossTab_->ColumnDefs(i));
  for (int i = 0; i < R(); ++i) addDimension(crossTab_->RowDefs(i));
  for (int i = 0; i < V(); ++i) {
    add(crossTab_->ValueDefs(i));
    add(crossTab_->ValueDefs(i)->CaptionDef());
  }
  for (int i = 0; i < crossTab_->ColumnGrandTotalCount(); ++i) addTotal(crossTab_->ColumnGrandTotals(i));
  for (int i = 0; i < crossTab_->RowGrandTotalCount(); ++i) addTotal(crossTab_->RowGrandTotals(i));
}

namespace {

Integer IndexOf(TppElement* element) { return element ? element->ElementIndex() : -1; }

// A total's caption decides whether it exists in the matrix at all: a hidden caption means no row
// or column is made and nothing is accumulated for it.
bool CaptionVisible(TppTotal* total) { return total && total->CaptionDef()->Visible(); }

Integer TotalDefIndex(TppTotal* total) { return total ? total->TotalDef()->ElementIndex() : -1; }

Integer CaptionDefIndex(TppTotal* total) { return total ? total->CaptionDef()->ElementIndex() : -1; }

}  // namespace

// The first value definition's grand total decides for the whole column, since all value
// definitions share it.
bool TppCrossTabEngine::HasColumnGrandTotal() const {
  return C() > 0 && CaptionVisible(crossTab_->ColumnGrandTotals(0));
}

Integer TppCrossTabEngine::GrandTotalColumn() const {
  // Holds because new columns are inserted before ColumnSearchEnd, which keeps the grand total
  // last.
  return HasColumnGrandTotal() ? matrix_->ColumnCount() - 1 : -1;
}

Integer TppCrossTabEngine::GrandTotalRow(Integer aValueDef) const {
  if (R() == 0) return -1;
  const Integer rows = matrix_->RowCount();
  // There is at most one grand-total row per value definition and they sit at the bottom, so the
  // last V rows are enough: with 12 rows and 3 value definitions, rows 9 to 11. Level -1 tells
  // them from subtotal rows that may fall in that range when some grand totals are hidden.
  for (Integer row = std::max<Integer>(rows - V(), 0); row < rows; ++row)
    if (matrix_->IsTotalRow(row) && matrix_->GetLevel(0, row) == -1 && matrix_->GetValueDefIndex(0, row) == aValueDef)
      return row;
  return -1;
}

Integer TppCrossTabEngine::ColumnSearchEnd() const {
  // An exclusive bound. A value that sorts after all others gets this index, and so lands just
  // before the grand total.
  return matrix_->ColumnCount() - (HasColumnGrandTotal() ? 1 : 0);
}

Integer TppCrossTabEngine::RowSearchEnd() const {
  Integer end = matrix_->RowCount();
  const Integer last = matrix_->CaptionColumnCount - 1;
  while (end > C() && matrix_->IsTotalRow(end - 1) && matrix_->GetLevel(last, end - 1) == -1) --end;
  return end;
}

// Builds a template: the captions, one empty data column, one row group and the visible grand
// totals. The first record fills the empty cells instead of inserting, and later ones insert
// around them.
void TppCrossTabEngine::InitMatrix() {
  AssignElementIndexes();
  matrix_ = std::make_unique<TppMatrix>();
  TppMatrix& m = *matrix_;
  const Integer c = C(), r = R(), v = V();
  m.CaptionRowCount = c;
  // Several value definitions need one more caption column, number R, for their names. With R = 1
  // and V = 2 the captions take columns 0 and 1, and the first data column is 2.
  m.CaptionColumnCount = r + (v > 1 ? 1 : 0);
  if (m.CaptionColumnCount >= 1) m.AddColumns(m.CaptionColumnCount + 1, ValueType(0));
  else if (m.CaptionRowCount > 0) m.AddRows(m.CaptionRowCount + 1, ValueType(0));
  // One data row per value definition; the first exists already unless nothing was made.
  for (Integer i = 0; i < v; ++i)
    if (i > 0 || m.ColumnCount() == 0) m.AddRows(1, ValueType(i));

  const Integer dataColumn = m.CaptionColumnCount;
  if (HasColumnGrandTotal()) {
    // Level -1 marks a grand total; dimension levels start at 0. RowSearchEnd, GrandTotalRow and
    // InsertRowGroup tell the two kinds apart by it.
    m.InsertTotalColumn(m.ColumnCount(), -1, dtInteger, Variant(String()), ppLoadStr(72), false);
    const Integer column = m.ColumnCount() - 1;
    for (Integer row = 0; row < c; ++row) m.SetElementIndex(column, row, CaptionDefIndex(crossTab_->ColumnGrandTotals(0)));
    for (Integer i = 0; i < v; ++i) m.SetElementIndex(column, c + i, TotalDefIndex(crossTab_->ColumnGrandTotals(i)));
  }
  if (r > 0) {
    for (Integer i = 0; i < v; ++i) {
      TppGrandTotal* total = crossTab_->RowGrandTotals(i);
      if (!CaptionVisible(total)) continue;
      const String caption = v == 1 ? String() : ppLoadStr(70);
      const String second = v == 1 ? ppLoadStr(72) : crossTab_->ValueDefs(i)->GetName();
      m.InsertTotalRow(m.RowCount(), -1, i, ValueType(i), Variant(String()), second, caption, false);
      const Integer row = m.RowCount() - 1;
      for (Integer column = 0; column < m.CaptionColumnCount; ++column) m.SetElementIndex(column, row, CaptionDefIndex(total));
      m.SetElementIndex(dataColumn, row, TotalDefIndex(total));
      // Where the grand-total row and column cross, the column's total for this value definition
      // supplies the element, replacing whatever the inserted row held.
      if (HasColumnGrandTotal()) m.SetElementIndex(GrandTotalColumn(), row, TotalDefIndex(crossTab_->ColumnGrandTotals(i)));
    }
  }
  // Without row dimensions FillRowGroup is not called, so the value names have to be written here.
  if (r == 0 && v > 1)
    for (Integer i = 0; i < v; ++i) m.SetValue(0, c + i, Variant(crossTab_->ValueDefs(i)->GetName()));
  // The template cells need their elements now, because the first record only writes values into
  // them.
  for (Integer k = 0; k < c; ++k) m.SetElementIndex(dataColumn, k, IndexOf(crossTab_->ColumnDefs(k)));
  for (Integer k = 0; k < r; ++k) m.SetElementIndex(k, c, IndexOf(crossTab_->RowDefs(k)));
  for (Integer i = 0; i < v; ++i) {
    m.SetElementIndex(dataColumn, c + i, IndexOf(crossTab_->ValueDefs(i)));
    if (v > 1) m.SetElementIndex(r, c + i, IndexOf(crossTab_->ValueDefs(i)->CaptionDef()));
  }
}

// ---- columns ----------------------------------------------------------------------------

bool TppCrossTabEngine::ParentSortsAfter(Integer aParentLevel, const Variant& aParentValue, const Variant& aGroupValue,
                                         bool aColumns) const {
  TppDimension* parent = aColumns ? static_cast<TppDimension*>(crossTab_->ColumnDefs(aParentLevel))
                                  : static_cast<TppDimension*>(crossTab_->RowDefs(aParentLevel));
  // The caller passes the parent value already normalized; the group value comes raw from the
  // matrix and is normalized here.
  const int order = ppCompareVariants(aParentValue, NormalizeValue(aGroupValue));
  // Equal values give false in either order, which places a new member before the subtotal of its
  // own group.
  return parent->SortType() == soAscending ? order > 0 : order < 0;
}

// Walks right from aStart and returns either the matching column or the place where a new one
// keeps the order. The caller must have matched the levels above aLevel at aStart.
TppCrossTabEngine::Found TppCrossTabEngine::FindColumn(Integer aStart, Integer aLevel) {
  TppMatrix& m = *matrix_;
  const Integer k = aLevel;
  TppDimension* dimension = crossTab_->ColumnDefs(k);
  const Variant v = NormalizeValue(columnValues_[static_cast<std::size_t>(k)]);
  const Variant p = k > 0 ? NormalizeValue(columnValues_[static_cast<std::size_t>(k - 1)]) : Variant(String());
  const bool nullsFirst = dimension->NullOrder() == ctnoFirst;
  const Integer end = ColumnSearchEnd();
  Integer i = aStart;
  while (i < end) {
    for (Integer j = 0; j < k; ++j)
      if (ppCompareVariants(columnValues_[static_cast<std::size_t>(j)], m.GetValue(i, j)) != 0) return {i, false};
    // Reports a match after filling, so the first record needs no InsertColumn. Level 0 is passed
    // because none of its groups has a subtotal yet.
    if (m.GetEmpty(i, k)) {
      // The template column: the first record's values make it a real column.
      for (Integer row = 0; row < C(); ++row) m.SetValue(i, row, columnValues_[static_cast<std::size_t>(row)]);
      InsertSubTotalColumns(i, 0);
      return {i, true};
    }
    const Variant cell = NormalizeValue(m.GetValue(i, k));
    if (!v.IsNull() && !cell.IsNull() && ppCompareVariants(v, cell) == 0) return {i, true};
    // Null is a value of its own: records without a value at this level share one group. Its place
    // follows NullOrder alone, whatever the sort direction.
    if (v.IsNull() && cell.IsNull()) return {i, true};
    if (v.IsNull()) {
      if (nullsFirst) return {i, false};
      ++i;
    } else if (cell.IsNull()) {
      if (!nullsFirst) return {i, false};
      ++i;
    } else if (dimension->SortType() == soAscending) {
      // With 10, 20 and 40 in ascending order, 30 passes 10 and 20 and stops at 40, whose index
      // becomes the insertion point. The descending branch mirrors this.
      if (ppCompareVariants(v, cell) < 0) return {i, false};
      ++i;
    } else {
      if (ppCompareVariants(v, cell) > 0) return {i, false};
      ++i;
    }
    // Total columns in the way: step past those inside the group, stop before the one that
    // closes the parent group when the new value belongs in it.
    while (i < end && m.IsTotalColumn(i)) {
      const Integer level = m.GetLevel(i, k);
      // With Q1 followed by the 2020 subtotal, a new Q2 of 2020 passes Q1 and meets that subtotal.
      // The parent values are equal, so the search stops and Q2 goes in before it.
      if (k > 0 && level == k - 1) {
        if (ParentSortsAfter(k - 1, p, m.GetValue(i, k), true)) ++i;
        else return {i, false};
      } else if (level >= k || level == -1) {
        // A total of this level or deeper closes the group just passed, so it stays attached to
        // that group and the new value goes behind it.
        ++i;
      } else {
        // This total closes a group wider than the parent; going past it would put the value
        // outside its outer group.
        return {i, false};
      }
    }
  }
  return {end, false};
}

// aLevel is the first level that did not match. The groups above it already exist with their
// subtotals, so subtotals are added only from aLevel on. Caption values are written for all
// levels, because the search compares the outer ones too.
Integer TppCrossTabEngine::InsertColumn(Integer aColumn, Integer aLevel) {
  TppMatrix& m = *matrix_;
  const Integer column = std::max<Integer>(aColumn, 0);
  m.InsertColumns(column, 1, ValueType(0));
  for (Integer row = 0; row < C(); ++row) {
    m.SetElementIndex(column, row, IndexOf(crossTab_->ColumnDefs(row)));
    m.SetValue(column, row, columnValues_[static_cast<std::size_t>(row)]);
  }
  InsertSubTotalColumns(column, aLevel);
  return column;
}

void TppCrossTabEngine::InsertSubTotalColumns(Integer aColumn, Integer aLevel) {
  TppMatrix& m = *matrix_;
  const Integer c = C();
  // The last level gets no subtotal, as each of its values is a single column.
  if (c <= 1 || aLevel >= c - 1) return;
  const Integer firstData = m.CaptionColumnCount;
  // Each level is inserted at the same place and pushes the earlier, shallower ones right. With
  // three levels and a new column 4, level 0 goes in at 5, then level 1 at 5, leaving level 0 at
  // 6.
  for (Integer g = aLevel; g <= c - 2; ++g) {
    TppDimension* dimension = crossTab_->ColumnDefs(g);
    if (!CaptionVisible(dimension->SubTotals(0))) continue;
    const Integer at = aColumn + 1;
    m.InsertTotalColumn(at, g, dtInteger, NormalizeValue(columnValues_[static_cast<std::size_t>(g)]),
                        dimension->GetCaption(), true);
    // Above its own level the subtotal repeats the outer groups' values and their elements; from
    // its level down it carries the subtotal's caption element.
    for (Integer row = 0; row < g; ++row) {
      m.SetValue(at, row, columnValues_[static_cast<std::size_t>(row)]);
      m.SetElementIndex(at, row, IndexOf(crossTab_->ColumnDefs(row)));
    }
    for (Integer row = g; row < c; ++row) m.SetElementIndex(at, row, CaptionDefIndex(dimension->SubTotals(0)));
    // Data rows of value def d (so formatted in the first data column) show this level's
    // subtotal d; total rows keep what the column copied.
    for (Integer row = c; row < m.RowCount(); ++row) {
      const Integer element = m.GetElementIndex(firstData == at ? at + 1 : firstData, row);
      for (Integer d = 0; d < V(); ++d)
        if (element >= 0 && element == IndexOf(crossTab_->ValueDefs(d)))
          m.SetElementIndex(at, row, TotalDefIndex(dimension->SubTotals(d)));
    }
  }
}

// ---- rows -------------------------------------------------------------------------------

TppCrossTabEngine::Found TppCrossTabEngine::FindRow(Integer aStart, Integer aLevel) {
  // The same walk as FindColumn turned on its side; the matrix takes column before row, so
  // captions are read at (k, i). It steps by single rows although a group has V of them: they hold
  // equal dimension values, so the walk passes a group whole or stops at its first row.
  TppMatrix& m = *matrix_;
  const Integer k = aLevel;
  TppDimension* dimension = crossTab_->RowDefs(k);
  const Variant v = NormalizeValue(rowValues_[static_cast<std::size_t>(k)]);
  const Variant p = k > 0 ? NormalizeValue(rowValues_[static_cast<std::size_t>(k - 1)]) : Variant(String());
  const bool nullsFirst = dimension->NullOrder() == ctnoFirst;
  const Integer end = RowSearchEnd();
  Integer i = aStart;
  while (i < end) {
    for (Integer j = 0; j < k; ++j)
      if (ppCompareVariants(rowValues_[static_cast<std::size_t>(j)], m.GetValue(j, i)) != 0) return {i, false};
    if (m.GetEmpty(k, i)) {
      // The template rows already exist, so they are filled rather than inserted, and subtotals
      // are made from level 0 on.
      FillRowGroup(i, 0);
      return {i, true};
    }
    const Variant cell = NormalizeValue(m.GetValue(k, i));
    if (!v.IsNull() && !cell.IsNull() && ppCompareVariants(v, cell) == 0) return {i, true};
    if (v.IsNull() && cell.IsNull()) return {i, true};
    if (v.IsNull()) {
      if (nullsFirst) return {i, false};
      ++i;
    } else if (cell.IsNull()) {
      if (!nullsFirst) return {i, false};
      ++i;
    } else if (dimension->SortType() == soAscending) {
      if (ppCompareVariants(v, cell) < 0) return {i, false};
      ++i;
    } else {
      if (ppCompareVariants(v, cell) > 0) return {i, false};
      ++i;
    }
    while (i < end && m.IsTotalRow(i)) {
      const Integer level = m.GetLevel(k, i);
      if (k > 0 && level == k - 1) {
        if (ParentSortsAfter(k - 1, p, m.GetValue(k, i), false)) ++i;
        else return {i, false};
      } else if (level >= k || level == -1) {
        ++i;
      } else {
        return {i, false};
      }
    }
  }
  return {end, false};
}

void TppCrossTabEngine::InsertRowGroup(Integer aRow, Integer aLevel) {
  TppMatrix& m = *matrix_;
  const Integer row = std::max<Integer>(aRow, 0);
  const Integer v = V();
  // Inserted in reverse at one index, so that definition 0 ends on top. With two definitions at
  // row 5, definition 1 goes in first and is pushed to 6 by definition 0.
  for (Integer d = v - 1; d >= 0; --d) m.InsertRows(row, 1, ValueType(d));
  for (Integer i = 0; i < v; ++i) {
    const Integer r = row + i;
    for (Integer j = 0; j < R(); ++j) m.SetElementIndex(j, r, IndexOf(crossTab_->RowDefs(j)));
    for (Integer column = m.CaptionColumnCount; column < m.ColumnCount(); ++column) {
      Integer element = IndexOf(crossTab_->ValueDefs(i));
      if (m.IsTotalColumn(column)) {
        // A new row crosses total columns made earlier, and each such cell needs the total of its
        // own level for this value definition. A negative level means the grand total.
        const Integer level = m.GetLevel(column, C() - 1);
        TppTotal* total = level >= 0 ? static_cast<TppTotal*>(crossTab_->ColumnDefs(level)->SubTotals(i))
                                     : static_cast<TppTotal*>(crossTab_->ColumnGrandTotals(i));
        element = TotalDefIndex(total);
      }
      m.SetElementIndex(column, r, element);
    }
    if (v > 1) m.SetElementIndex(R(), r, IndexOf(crossTab_->ValueDefs(i)->CaptionDef()));
  }
  FillRowGroup(row, aLevel);
}

void TppCrossTabEngine::FillRowGroup(Integer aRow, Integer aLevel) {
  TppMatrix& m = *matrix_;
  const Integer v = V(), r = R();
  for (Integer i = 0; i < v; ++i) {
    for (Integer j = 0; j < r; ++j) m.SetValue(j, aRow + i, rowValues_[static_cast<std::size_t>(j)]);
    if (v > 1) m.SetValue(r, aRow + i, Variant(crossTab_->ValueDefs(i)->GetName()));
  }
  if (r <= 1 || aLevel >= r - 1) return;
  const Integer at = aRow + v;
  // Both loops insert at one fixed row, so the last inserted ends nearest the data. With R = 3, V
  // = 2 and a new group at row 4, rows 6 and 7 become level 1 for definitions 0 and 1, and rows 8
  // and 9 level 0.
  for (Integer g = aLevel; g <= r - 2; ++g) {
    TppDimension* dimension = crossTab_->RowDefs(g);
    for (Integer d = v - 1; d >= 0; --d) {
      TppSubTotal* subTotal = dimension->SubTotals(v == 1 ? 0 : d);
      // Checked for each value definition, so a group may show the subtotal of one and not of
      // another. For columns the first subtotal decides for all.
      if (!CaptionVisible(subTotal)) continue;
      const String second = v == 1 ? String() : crossTab_->ValueDefs(d)->GetName();
      // With a single value definition the subtotal row is stored with index -1, so Accumulate
      // compares that index only when there are several.
      m.InsertTotalRow(at, g, v == 1 ? -1 : d, ValueType(d), rowValues_[static_cast<std::size_t>(g)], second,
                       dimension->GetCaption(), true);
      for (Integer column = 0; column < g; ++column) {
        m.SetValue(column, at, rowValues_[static_cast<std::size_t>(column)]);
        m.SetElementIndex(column, at, IndexOf(crossTab_->RowDefs(column)));
      }
      for (Integer column = g; column < m.CaptionColumnCount; ++column)
        m.SetElementIndex(column, at, CaptionDefIndex(subTotal));
      for (Integer column = m.CaptionColumnCount; column < m.ColumnCount(); ++column)
        m.SetElementIndex(column, at, TotalDefIndex(subTotal));
    }
  }
}

// ---- accumulation ---------------------------------------------------------------------

void TppCrossTabEngine::Accumulate(Integer aColumn, Integer aRow) {
  TppMatrix& m = *matrix_;
  const Integer c = C(), r = R(), v = V();
  const Integer grandColumn = GrandTotalColumn();
  auto add = [this](Integer column, Integer row) { coordinates_.push_back(std::make_unique<TppCoordinate>(column, row)); };
  for (Integer i = 0; i < v; ++i) {
    const Integer row = aRow + i;
    const Integer grandRow = GrandTotalRow(i);
    // Each value definition has its own calculation and its own row, so its cells are collected
    // afresh.
    coordinates_.clear();
    add(aColumn, row);
    for (Integer j = 0; c > 1 && j <= c - 2; ++j) {
      if (!CaptionVisible(crossTab_->ColumnDefs(j)->SubTotals(0))) continue;
      // The nearest total column of level j to the right closes this record's group, because
      // subtotals are placed directly behind their members. The break keeps the record out of
      // later groups' subtotals.
      for (Integer column = aColumn; column < m.ColumnCount(); ++column) {
        if (!m.IsTotalColumn(column) || m.GetLevel(column, j) != j) continue;
        add(column, row);
        if (r > 0 && grandRow >= 0) add(column, grandRow);
        break;
      }
    }
    for (Integer j = 0; r > 1 && j <= r - 2; ++j) {
      if (!CaptionVisible(crossTab_->RowDefs(j)->SubTotals(i))) continue;
      for (Integer s = row; s < m.RowCount(); ++s) {
        if (!m.IsTotalRow(s) || m.GetLevel(j, s) != j) continue;
        // Subtotal rows of one level stand together, one per visible value definition, so the
        // level alone would pick the wrong row for all but the first.
        if (v > 1 && m.GetValueDefIndex(j, s) != i) continue;
        add(aColumn, s);
        if (c > 0 && grandColumn >= 0) add(grandColumn, s);
        break;
      }
    }
    // With one column and one row dimension and both grand totals shown, a record reaches four
    // cells: its own, the end of its row, the foot of its column and the corner.
    if (grandColumn >= 0) add(grandColumn, row);
    if (grandRow >= 0) add(aColumn, grandRow);
    if (grandColumn >= 0 && grandRow >= 0) add(grandColumn, grandRow);
    AccumulateValueDef(i);
  }
}

void TppCrossTabEngine::AccumulateValueDef(Integer aValueDef) {
  TppValueDef* valueDef = crossTab_->ValueDefs(aValueDef);
  const Variant value = valueDef->GetValue();
  const TppDBCalcType calcType = CalcType(aValueDef);
  if (valueDef->Skip()) return;
  // Counting ignores the value, so a null that is not skipped still adds one. For the rest it is
  // left out: 10, null and 20 average to 15, and their count is 3.
  if (calcType != dcCount && !IsNumberOrDate(value)) return;
  for (const auto& coordinate : coordinates_) {
    TppCellValue* cell = matrix_->Cells(coordinate->Column, coordinate->Row);
    const Variant old = cell->Value();
    const bool wasNull = cell->IsNull();
    Variant result;
    switch (calcType) {
      case dcCount:
        result = AddValues(old, Variant(Integer(1)));
        break;
      case dcSum:
        result = AddValues(old, value);
        break;
      case dcMinimum:
        // An empty cell takes the first value outright, so its blank content is not compared as if
        // it were a real minimum. The maximum does the same.
        result = wasNull || ppCompareVariants(value, old) < 0 ? value : old;
        break;
      case dcMaximum:
        result = wasNull || ppCompareVariants(value, old) > 0 ? value : old;
        break;
      case dcAverage: {
        // The average is rebuilt from a sum and count kept beside the shown value: 10, 20 and 30
        // give 60 over 3, so 20. Averaging the previous average with the new value would weight
        // later records too heavily.
        const Variant sum = AddValues(cell->Sum(), value);
        cell->SetSum(sum);
        const Integer count = cell->GetCount() + 1;
        cell->SetCount(Variant(count));
        result = Variant(cell->Sum().AsDouble() / count);
        break;
      }
    }
    // Raised for each cell before the store, so a result changed here is what the cell keeps.
    // Sums, counts and extremes build on that stored value at the next record; an average starts
    // again from its own sum.
    crossTab_->DoCalcDimensionValue(valueDef, result);
    cell->SetValue(result);
  }
}

// ---- captions ---------------------------------------------------------------------------

void TppCrossTabEngine::SetCaptionText(Integer aColumn, Integer aRow, const String& aText, TppElement* aElement,
                                       bool aOwner) {
  TppMatrix& m = *matrix_;
  m.SetValue(aColumn, aRow, Variant(aText));
  m.SetOwner(aColumn, aRow, aOwner);
  // Without an element the cell keeps the index it already has.
  if (aElement) m.SetElementIndex(aColumn, aRow, aElement->ElementIndex());
}

void TppCrossTabEngine::LayoutCaptions() {
  TppMatrix& m = *matrix_;
  const Integer c = C(), r = R(), v = V();
  // Pushes the whole matrix down one row. The cells of the new row own nothing until
  // SetCaptionText gives one a text.
  auto addLabelRow = [&m] {
    m.CaptionRowCount += 1;
    m.InsertRows(0, 1, dtInteger);
    for (Integer column = 0; column < m.ColumnCount(); ++column) m.SetOwner(column, 0, false);
  };
  addLabelRow();
  for (Integer column = 0; column < m.CaptionColumnCount; ++column)
    for (Integer row = 0; row < m.CaptionRowCount; ++row) m.SetOwner(column, row, false);
  // A single value definition has no name column, so its label needs room elsewhere: a second
  // label row without column dimensions, a new first column without row dimensions.
  if (v == 1 && (c > 0 || r > 0)) {
    if (c == 0) addLabelRow();
    if (r == 0) {
      m.CaptionColumnCount += 1;
      m.InsertColumns(0, 1, dtInteger);
      for (Integer row = 0; row < m.RowCount(); ++row) m.SetOwner(0, row, false);
    }
  }
  const String total = ppLoadStr(70);
  if (v == 1) {
    TppValueCaptionDef* captionDef = crossTab_->ValueDefs(0)->CaptionDef();
    const String name = captionDef->GetName();
    if (r > 0) {
      // The name is repeated across the row caption columns, with only the first as owner and the
      // borders between neighbours switched off, so that it reads as one label.
      for (Integer column = 0; column < r; ++column) {
        SetCaptionText(column, 0, name, captionDef, column == 0);
        if (column > 0) {
          m.SetBorder(column - 1, 0, 1, false);
          m.SetBorder(column, 0, 0, false);
        }
      }
      if (c == 0) SetCaptionText(r, 1, total, nullptr);
    } else if (c == 0) {
      SetCaptionText(0, 0, name, captionDef);
    } else {
      for (Integer row = 0; row <= c; ++row) {
        SetCaptionText(0, row, name, captionDef, row == 0);
        if (row > 0) {
          m.SetBorder(0, row - 1, 3, false);
          m.SetBorder(0, row, 2, false);
        }
      }
      // With C = 2 the rows 0 to 2 are the label row and two caption rows, so the label goes to
      // row 3, beside the data.
      SetCaptionText(0, c + 1, total, nullptr);
    }
  } else {
    // Row c is the last caption row now that a label row was added, and column r holds the value
    // names, so this label heads them.
    SetCaptionText(r, c, ppLoadStr(71), crossTab_->ValueDefs(0)->CaptionDef());
    for (Integer column = 0; column < m.CaptionColumnCount; ++column)
      for (Integer row = 0; row < c; ++row) m.SetOwner(column, row, false);
    if (c > 0) {
      m.SetBorder(r, c - 1, 3, false);
      m.SetBorder(r, c, 2, false);
    }
    for (Integer column = 0; column <= r; ++column)
      for (Integer row = 0; row < c; ++row) {
        if (row > 0) m.SetBorder(column, row, 2, false);
        m.SetBorder(column, row, 3, false);
        if (column > 0) m.SetBorder(column, row, 0, false);
        if (column < r) m.SetBorder(column, row, 1, false);
      }
    if (c == 0) SetCaptionText(r + 1, 0, total, nullptr);
    // InitMatrix wrote these names from row c on and the label row moved them down by one. Writing
    // them again makes their cells owners.
    if (r == 0)
      for (Integer i = 0; i < v; ++i) SetCaptionText(0, c + 1 + i, crossTab_->ValueDefs(i)->GetName(), nullptr);
  }
  for (Integer k = 0; k < c; ++k) {
    const Integer column = m.CaptionColumnCount + k;
    // Each dimension name takes one column of the top row, starting at the first data column. With
    // three dimensions but two columns there, the third name is left out.
    if (column < m.ColumnCount()) SetCaptionText(column, 0, crossTab_->ColumnDefs(k)->GetName(), crossTab_->ColumnDefs(k));
  }
  for (Integer k = 0; k < r; ++k) {
    // Row names go on the last caption row, right above the values they describe. That is row c,
    // except with one value definition and no column dimensions, where the second label row makes
    // it 1.
    const Integer row = v == 1 && c == 0 ? 1 : c;
    if (row < m.RowCount()) SetCaptionText(k, row, crossTab_->RowDefs(k)->GetName(), crossTab_->RowDefs(k));
  }
}
