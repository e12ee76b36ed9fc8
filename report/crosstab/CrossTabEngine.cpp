// The crosstab calculation: the pipeline walk, the sorted search and insertion of columns and
// row groups with their subtotals, the accumulation of each record, and the caption layout.
#include "report/crosstab/CrossTabEngine.h"

#include <algorithm>
#include <cassert>
#include <functional>
#include <stdexcept>

#include "platform/runtime/StringList.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"
#include "report/crosstab/CrossTabInterface.h"
#include "report/crosstab/Dimension.h"
#include "report/crosstab/Total.h"
#include "report/engine/CustomReport.h"
#include "report/engine/Engine.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/ReportUtils.h"
#include "report/foundation/ResourceManager.h"

namespace {

// Null and text fail this test, so AccumulateValueDef leaves them out of sums, averages, minimums
// and maximums. An average over 10, null and 20 is therefore 15, from two values and not three.
bool IsNumberOrDate(const Variant& v) {
  const TVarType t = v.VarType();
  return VarTypeIsInteger(t) || t == varSingle || t == varDouble || t == varCurrency || t == varDate;
}

bool IsIntegerVariant(const Variant& v) { return VarTypeIsInteger(v.VarType()); }

// a + b in the widest kind the two need: whole numbers stay exact in 64 bits, money in
// currency units, anything else as a double.
Variant AddValues(const Variant& a, const Variant& b) {
  if (IsIntegerVariant(a) && IsIntegerVariant(b)) return Variant(a.AsInt64() + b.AsInt64());
  if (a.VarType() == varCurrency || b.VarType() == varCurrency) {
    // Currency is kept only when the other operand is currency or a whole number. Currency plus a
    // double falls through to the double sum below.
    if ((a.VarType() == varCurrency || IsIntegerVariant(a)) && (b.VarType() == varCurrency || IsIntegerVariant(b)))
      return Variant(a.AsCurrency() + b.AsCurrency());
  }
  return Variant(a.AsDouble() + b.AsDouble());
}

String StatusFor(Integer aCount) { return ppLoadStrFormat(69, {aCount}); }

}  // namespace

TppCrossTabEngine::TppCrossTabEngine(IppCrossTab* aCrossTab) : crossTab_(aCrossTab), statusText_(StatusFor(1)) {}

TppCrossTabEngine::~TppCrossTabEngine() { Reset(); }

// Text is upper-cased, so values that differ only in case give the same normalized value; every
// other kind passes through unchanged.
Variant TppCrossTabEngine::NormalizeValue(const Variant& aValue) {
  if (aValue.VarType() == varString || aValue.VarType() == varOleStr) return Variant(AnsiUpperCase(aValue.AsString()));
  return aValue;
}

// The count restarts at 1, not 0, because NextRecord adds to it after a record has been
// accumulated: while the first record is being handled the count already reads 1, which is also
// what the constructor's status text shows.
void TppCrossTabEngine::Reset() {
  ResetIndex();
  elements_.clear();
  matrix_.reset();
  recordCount_ = 1;
}

// An element's index is its position in the list AssignElementIndexes built, so this turns the
// numbers stored in matrix cells back into elements. Any index outside the list, such as the -1
// used for "no element", gives null.
TppElement* TppCrossTabEngine::ElementByIndex(Integer aIndex) const {
  if (aIndex < 0 || aIndex >= ElementCount()) return nullptr;
  return elements_[static_cast<std::size_t>(aIndex)];
}

void TppCrossTabEngine::SetStatus(const String& aText) {
  statusText_ = aText;
  crossTab_->ShowStatus(aText);
}

Integer TppCrossTabEngine::ColumnDefCount() const { return crossTab_->ColumnDefCount(); }
Integer TppCrossTabEngine::RowDefCount() const { return crossTab_->RowDefCount(); }
Integer TppCrossTabEngine::ValueDefCount() const { return crossTab_->ValueDefCount(); }

// While Calculate runs, the answer comes from the list it filled, so the definitions are not asked
// again for each record. Outside a calculation that list is empty and the definition is asked
// directly.
TppDBCalcType TppCrossTabEngine::CalcType(Integer aValueDef) const {
  if (aValueDef >= 0 && static_cast<std::size_t>(aValueDef) < calcTypes_.size())
    return calcTypes_[static_cast<std::size_t>(aValueDef)];
  return FieldCalcType(aValueDef);
}

TppDBCalcType TppCrossTabEngine::FieldCalcType(Integer aValueDef) const {
  TppValueDef* valueDef = crossTab_->ValueDefs(aValueDef);
  // Only a pipeline that lists no fields gets here with a sum of something not a number
  // (ValidateFields stops the others): it is counted.
  if (valueDef->CalcType() != dcCount && !ppIsCrossTabNumericType(valueDef->GetFieldDataType())) return dcCount;
  return valueDef->CalcType();
}

TppDataType TppCrossTabEngine::ValueType(Integer aValueDef) const {
  if (aValueDef >= 0 && static_cast<std::size_t>(aValueDef) < valueTypes_.size())
    return valueTypes_[static_cast<std::size_t>(aValueDef)];
  // A count is a whole number whatever the field holds, so a count of a text field still gets
  // integer cells. The other calculations take the type the definition reports.
  return CalcType(aValueDef) == dcCount ? dtInteger : crossTab_->ValueDefs(aValueDef)->GetDataType();
}

// ---- calculation ----------------------------------------------------------------------

void TppCrossTabEngine::Calculate() {
  crossTab_->DoBeforeCalc();
  OpenPipeline();
  // The old result is dropped after the pipeline has opened. If a field check throws in
  // OpenPipeline, the matrix of the previous calculation is still there; if there turn out to be
  // no records, the matrix is null afterwards.
  Reset();
  // Records that were all left out still make a grid: its grand total says how many.
  if (done_ && leftOut_ == 0) {
    if (bookmarkSaved_) RestorePipeline();
    return;
  }
  try {
    InitMatrix();
    ResetIndex();
    calcTypes_.clear();
    for (Integer i = 0; i < ValueDefCount(); ++i) calcTypes_.push_back(FieldCalcType(i));
    valueTypes_.clear();
    // ValueType relies on the calculation types cached by the loop before, so the two loops must
    // stay in this order. At index i the list of value types holds just i entries, so the call
    // works the type out instead of reading it back.
    for (Integer i = 0; i < ValueDefCount(); ++i) valueTypes_.push_back(ValueType(i));
    std::vector<TppAxisNode*> columnPath, rowPath;
    while (!done_) {
      // Locate finds or makes the record's groups and returns the outermost level it had to open.
      // The opened hooks then collect the texts of new groups while the pipeline still stands on
      // the record that opened them, so they must run before NextRecord.
      ColumnGroupsOpened(Locate(true, columnValues_, columnPath), columnPath);
      RowGroupsOpened(Locate(false, rowValues_, rowPath), rowPath);
      Accumulate(columnPath, rowPath);
      NextRecord();
    }
    // Columns come first because LayoutRows builds a table of elements with one entry per finished
    // column. The rows it inserts are filled from that table.
    LayoutColumns();
    LayoutRows();
    // With every record left out no group was opened: the grid's one data column and row
    // stand for none, so their captions stay empty rather than show a blank group.
    if (!columnAxis_)
      for (Integer row = 0; row < ColumnDefCount(); ++row)
        matrix_->SetValue(matrix_->CaptionColumnCount, row, Variant(String()));
    if (!rowAxis_)
      for (Integer column = 0; column < RowDefCount(); ++column)
        matrix_->SetValue(column, ColumnDefCount(), Variant(String()));
    PlaceCells();
    // From here on the ids no longer describe the matrix: LayoutCaptions inserts rows and columns
    // at the front without adding ids for them. That is also why PlaceCells has to run before it.
    ResetIndex();
    LayoutCaptions();
  } catch (...) {
    // A half-filled matrix is no result; the pipeline goes back where it was.
    ResetIndex();
    calcTypes_.clear();
    valueTypes_.clear();
    matrix_.reset();
    RestorePipeline();
    throw;
  }
  calcTypes_.clear();
  valueTypes_.clear();
  RestorePipeline();
  crossTab_->DoAfterCalc();
}

void TppCrossTabEngine::OpenPipeline() {
  pipeline_ = crossTab_->CrossTabPipeline();
  // done_ starts out true, so each early return below reads as "nothing to traverse".
  // bookmarkSaved_ turns true only once there is a position to go back to, and RestorePipeline
  // does nothing without it.
  done_ = true;
  bookmarkSaved_ = false;
  leftOut_ = 0;
  if (!pipeline_) return;
  if (!pipeline_->GetActive()) pipeline_->Open();
  if (!pipeline_->GetActive() || !ValidateFields()) return;
  // State, position, record index and traversal count are all taken before First moves the
  // pipeline, because the walk changes them and RestorePipeline has to put them back for the rest
  // of the report.
  savedState_ = pipeline_->State();
  savedBookmark_ = pipeline_->GetBookmark();
  bookmarkSaved_ = true;
  savedRecordIndex_ = pipeline_->RecordIndex();
  savedTraversalCount_ = pipeline_->TraversalCount();
  pipeline_->First();
  while (!pipeline_->GetEOF() && SkipRecord()) pipeline_->Next();
  done_ = (pipeline_->State() & ppdaNoRecords) != 0 || pipeline_->GetEOF();
}

// Checks that every definition's field exists, ignoring case, and that it can be calculated as
// asked. A pipeline that lists no field names cannot be checked and passes. The first missing
// field is reported, looking through columns, then rows, then values.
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
  for (int i = 0; i < ColumnDefCount() && !missing; ++i)
    if (!known(crossTab_->ColumnDefs(i)->FieldName())) missing = crossTab_->ColumnDefs(i);
  for (int i = 0; i < RowDefCount() && !missing; ++i)
    if (!known(crossTab_->RowDefs(i)->FieldName())) missing = crossTab_->RowDefs(i);
  for (int i = 0; i < ValueDefCount() && !missing; ++i)
    if (!known(crossTab_->ValueDefs(i)->FieldName())) missing = crossTab_->ValueDefs(i);
  if (missing)
    Fail(ppLoadStrFormat(73, {crossTab_->CrossTabName(), missing->FieldAlias()}) +
         ppLoadStrFormat(74, {pipeline_->UserName()}));
  // A stored layout may ask for more than a count of a field that holds no numbers (the
  // designer would have made it a count): nothing is calculated rather than something else.
  for (int i = 0; i < ValueDefCount(); ++i) {
    TppValueDef* valueDef = crossTab_->ValueDefs(i);
    const TppDBCalcType calcType = valueDef->CalcType();
    if (calcType == dcCount || ppIsCrossTabNumericType(valueDef->GetFieldDataType())) continue;
    // The calculation's text is loaded from 1028 plus the enum's value, so the order of
    // TppDBCalcType and the order of those resource strings have to stay in step.
    Fail("CrossTab: " + crossTab_->CrossTabName() + " cannot calculate " + ppLoadStr(1028 + calcType) + " of field '" +
         valueDef->FieldAlias() + "'.");
  }
  return true;
}

// Every path ends in a throw, and ValidateFields counts on it: it has no return after its calls.
// During generation the report is told first through CancelOnError; outside generation the plain
// error goes to the caller.
void TppCrossTabEngine::Fail(const String& aMessage) {
  const EPrintError error(aMessage);
  TppCustomReport* report = crossTab_->CrossTabReport();
  if (report && report->Engine()->Generating()) {
    report->CancelOnError(error);
    // A report whose error handling returns still stops.
    throw EPrintError(ppLoadStr(1023) + "\r\n\r\n" + aMessage);
  }
  throw error;
}

// Reads the current record's dimension values into columnValues_ and rowValues_, which Locate uses
// next, and says whether to pass the record over. Once something skips, the remaining dimensions
// are not asked and their values stay null, which does no harm because a skipped record is never
// located.
bool TppCrossTabEngine::SkipRecord() {
  bool skip = false;
  crossTab_->DoTraverseRecord(pipeline_, skip);
  const bool traversalSkips = skip;
  columnValues_.assign(static_cast<std::size_t>(ColumnDefCount()), Null());
  rowValues_.assign(static_cast<std::size_t>(RowDefCount()), Null());
  for (Integer k = 0; k < ColumnDefCount() && !skip; ++k) {
    TppDimension* dimension = crossTab_->ColumnDefs(k);
    columnValues_[static_cast<std::size_t>(k)] = dimension->GetValue();
    // Skip is asked after GetValue, for the value just read. AccumulateValueDef follows the same
    // order for value definitions.
    skip = dimension->Skip();
  }
  for (Integer k = 0; k < RowDefCount() && !skip; ++k) {
    TppDimension* dimension = crossTab_->RowDefs(k);
    rowValues_[static_cast<std::size_t>(k)] = dimension->GetValue();
    skip = dimension->Skip();
  }
  // The traverse event's own skips are not counted. Calculate uses the difference to choose
  // between an empty grid, when dimensions left out every record, and no grid at all.
  if (skip && !traversalSkips) ++leftOut_;
  return skip;
}

// Moves to the next record that is not skipped, so recordCount_ counts the records taken and not
// those passed over. The status changes at 100, 200 and so on, which keeps the display from being
// updated for each record.
void TppCrossTabEngine::NextRecord() {
  pipeline_->Next();
  while (!pipeline_->GetEOF() && SkipRecord()) pipeline_->Next();
  ++recordCount_;
  done_ = pipeline_->GetEOF();
  if (recordCount_ % 100 == 0) SetStatus(StatusFor(recordCount_));
}

void TppCrossTabEngine::RestorePipeline() {
  if (!pipeline_ || !bookmarkSaved_) return;
  // Cleared first, so a second call does nothing and the bookmark is not freed twice.
  bookmarkSaved_ = false;
  pipeline_->GotoBookmark(savedBookmark_);
  pipeline_->FreeBookmark(savedBookmark_);
  // The flags and counters are written after GotoBookmark, so whatever that move changed in them
  // is replaced by the saved values. All flags are removed first, because adding the saved ones
  // alone would leave those the walk had set.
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
  for (int i = 0; i < ColumnDefCount(); ++i) addDimension(crossTab_->ColumnDefs(i));
  for (int i = 0; i < RowDefCount(); ++i) addDimension(crossTab_->RowDefs(i));
  for (int i = 0; i < ValueDefCount(); ++i) {
    add(crossTab_->ValueDefs(i));
    add(crossTab_->ValueDefs(i)->CaptionDef());
  }
  for (int i = 0; i < crossTab_->ColumnGrandTotalCount(); ++i) addTotal(crossTab_->ColumnGrandTotals(i));
  for (int i = 0; i < crossTab_->RowGrandTotalCount(); ++i) addTotal(crossTab_->RowGrandTotals(i));
}

namespace {

Integer IndexOf(TppElement* element) { return element ? element->ElementIndex() : -1; }

bool CaptionVisible(TppTotal* total) { return total && total->CaptionDef()->Visible(); }

Integer TotalDefIndex(TppTotal* total) { return total ? total->TotalDef()->ElementIndex() : -1; }

Integer CaptionDefIndex(TppTotal* total) { return total ? total->CaptionDef()->ElementIndex() : -1; }

}  // namespace

bool TppCrossTabEngine::HasColumnGrandTotal() const {
  // One grand total column serves all value definitions, so the caption of the first total decides
  // for the whole column. Row grand totals are separate rows, and HasRowGrandTotal asks for each
  // value definition.
  return ColumnDefCount() > 0 && CaptionVisible(crossTab_->ColumnGrandTotals(0));
}

// The grand total column stays last, because new columns are inserted before it. That is why its
// position is worked out from the column count and not stored.
Integer TppCrossTabEngine::GrandTotalColumn() const {
  return HasColumnGrandTotal() ? matrix_->ColumnCount() - 1 : -1;
}

bool TppCrossTabEngine::HasRowGrandTotal(Integer aValueDef) const {
  return RowDefCount() > 0 && CaptionVisible(crossTab_->RowGrandTotals(aValueDef));
}

Integer TppCrossTabEngine::SubTotalColumnsAt(Integer aLevel) const {
  // The deepest level has no subtotal, since it would repeat the data column itself: with three
  // column definitions, levels 0 and 1 can have one. As with the grand total, the first subtotal's
  // caption decides for all value definitions.
  return aLevel <= ColumnDefCount() - 2 && CaptionVisible(crossTab_->ColumnDefs(aLevel)->SubTotals(0)) ? 1 : 0;
}

// Unlike columns, a level can add one row for each value definition, so the result runs from 0 to
// V. LayoutRows uses it to step over the subtotal rows of groups that have closed.
Integer TppCrossTabEngine::SubTotalRowsAt(Integer aLevel) const {
  if (aLevel > RowDefCount() - 2) return 0;
  Integer rows = 0;
  for (Integer d = 0; d < ValueDefCount(); ++d)
    rows += CaptionVisible(crossTab_->RowDefs(aLevel)->SubTotals(ValueDefCount() == 1 ? 0 : d)) ? 1 : 0;
  return rows;
}

// Builds the smallest grid: captions, one data column, one data row per value definition, and the
// visible grand totals. The layout steps later give that data column and those rows to the first
// groups and insert the others beside them.
void TppCrossTabEngine::InitMatrix() {
  AssignElementIndexes();
  matrix_ = std::make_unique<TppMatrix>();
  TppMatrix& m = *matrix_;
  const Integer c = ColumnDefCount(), r = RowDefCount(), v = ValueDefCount();
  m.CaptionRowCount = c;
  // With several value definitions an extra caption column, at index r, holds their names. Two
  // column definitions, one row definition and two values give caption rows 0 and 1, caption
  // columns 0 and 1, data column 2, value rows 2 and 3, and grand total rows from 4 on.
  m.CaptionColumnCount = r + (v > 1 ? 1 : 0);
  if (m.CaptionColumnCount >= 1) m.AddColumns(m.CaptionColumnCount + 1, ValueType(0));
  else if (m.CaptionRowCount > 0) m.AddRows(m.CaptionRowCount + 1, ValueType(0));
  // One data row per value definition; the first exists already unless nothing was made.
  for (Integer i = 0; i < v; ++i)
    if (i > 0 || m.ColumnCount() == 0) m.AddRows(1, ValueType(i));

  const Integer dataColumn = m.CaptionColumnCount;
  // The grand total column is made before the grand total rows, so it exists when their corner
  // cells get their element below.
  if (HasColumnGrandTotal()) {
    m.InsertTotalColumn(m.ColumnCount(), -1, dtInteger, Variant(String()), ppLoadStr(72), false);
    const Integer column = m.ColumnCount() - 1;
    for (Integer row = 0; row < c; ++row) m.SetElementIndex(column, row, CaptionDefIndex(crossTab_->ColumnGrandTotals(0)));
    for (Integer i = 0; i < v; ++i) m.SetElementIndex(column, c + i, TotalDefIndex(crossTab_->ColumnGrandTotals(i)));
  }
  if (r > 0) {
    for (Integer i = 0; i < v; ++i) {
      TppGrandTotal* total = crossTab_->RowGrandTotals(i);
      // A hidden total gets no row, so the rows after the data rows do not map straight to value
      // definitions. LayoutRows skips hidden totals in the same way to work out which row is
      // whose.
      if (!CaptionVisible(total)) continue;
      const String caption = v == 1 ? String() : ppLoadStr(70);
      const String second = v == 1 ? ppLoadStr(72) : crossTab_->ValueDefs(i)->GetName();
      m.InsertTotalRow(m.RowCount(), -1, i, ValueType(i), Variant(String()), second, caption, false);
      const Integer row = m.RowCount() - 1;
      for (Integer column = 0; column < m.CaptionColumnCount; ++column) m.SetElementIndex(column, row, CaptionDefIndex(total));
      m.SetElementIndex(dataColumn, row, TotalDefIndex(total));
      // Where a grand total row meets the grand total column, the column's total is the element
      // used, replacing nothing set by the row.
      if (HasColumnGrandTotal()) m.SetElementIndex(GrandTotalColumn(), row, TotalDefIndex(crossTab_->ColumnGrandTotals(i)));
    }
  }
  // Value names are otherwise written by FillRowGroup for each row group. Without row definitions
  // there are no groups, so the names are set here.
  if (r == 0 && v > 1)
    for (Integer i = 0; i < v; ++i) m.SetValue(0, c + i, Variant(crossTab_->ValueDefs(i)->GetName()));
  for (Integer k = 0; k < c; ++k) m.SetElementIndex(dataColumn, k, IndexOf(crossTab_->ColumnDefs(k)));
  for (Integer k = 0; k < r; ++k) m.SetElementIndex(k, c, IndexOf(crossTab_->RowDefs(k)));
  for (Integer i = 0; i < v; ++i) {
    m.SetElementIndex(dataColumn, c + i, IndexOf(crossTab_->ValueDefs(i)));
    if (v > 1) m.SetElementIndex(r, c + i, IndexOf(crossTab_->ValueDefs(i)->CaptionDef()));
  }
}

// ---- the index ------------------------------------------------------------------------

void TppAxisKey::Assign(const Variant& aValue) {
  // Text is kept only in lower case and other values only as they are. The half not in use is
  // cleared, because Locate fills the same key object again and again.
  IsText = aValue.VarType() == varString || aValue.VarType() == varOleStr;
  if (!IsText) {
    Folded.clear();
    Value = aValue;
    return;
  }
  Value = Variant();
  Folded = aValue.AsString();
  for (char& c : Folded) c = AnsiLowerChar(c);
}

// Folding to lower case after upper case is folding to lower case, and back again, so the
// folded text gives back the upper-cased value.
Variant TppAxisKey::Normalized() const { return IsText ? Variant(AnsiUpperCase(Folded)) : Value; }

bool TppDimensionOrder::operator()(const TppAxisKey& a, const TppAxisKey& b) const {
  int order = 0;
  if (a.IsText && b.IsText) {
    // The case-insensitive comparison of the texts, as unsigned bytes of their lower case.
    const int c = a.Folded.compare(b.Folded);
    order = c < 0 ? -1 : c > 0 ? 1 : 0;
  } else {
    const bool aNull = !a.IsText && a.Value.IsNull(), bNull = !b.IsText && b.Value.IsNull();
    // Nulls go first or last as the dimension asks, whether the order is ascending or descending.
    // Two nulls give false both ways round, so they count as equal and share one group.
    if (aNull || bNull) return aNull != bNull && (aNull ? NullsFirst : !NullsFirst);
    if (a.IsText || b.IsText) {
      order = ppCompareVariants(a.Normalized(), b.Normalized());
    } else if (VarTypeIsInteger(a.Value.VarType()) && VarTypeIsInteger(b.Value.VarType())) {
      // Two whole numbers compare as 64-bit integers, as the report's comparison does.
      const Int64 x = a.Value.AsInt64(), y = b.Value.AsInt64();
      order = x < y ? -1 : x > y ? 1 : 0;
    } else {
      order = ppCompareVariants(a.Value, b.Value);
    }
  }
  // Descending asks for "greater" and not for "not less". Equal keys must give false in both
  // directions, or the ordered lookup would no longer find a group that already exists.
  return Ascending ? order < 0 : order > 0;
}

void TppCrossTabEngine::ResetIndex() {
  columnAxis_.reset();
  rowAxis_.reset();
  cells_.Clear();
  columnIds_.clear();
  rowIds_.clear();
  dataElements_.clear();
  nextNodeId_ = 1;
}

std::unique_ptr<TppAxisNode> TppCrossTabEngine::NewNode(bool aColumns, Integer aLevel) {
  // A node's subgroups are ordered by the next level's dimension.
  TppDimensionOrder order;
  // The order is fixed when the node is made and is that of its children, not its own: the axis
  // root, at level -1, sorts by definition 0. A deepest node has no next level and keeps the
  // default order, which goes unused as it gets no children.
  const Integer next = aLevel + 1;
  if (next < (aColumns ? ColumnDefCount() : RowDefCount())) {
    TppDimension* dimension = aColumns ? static_cast<TppDimension*>(crossTab_->ColumnDefs(next))
                                       : static_cast<TppDimension*>(crossTab_->RowDefs(next));
    order.NullsFirst = dimension->NullOrder() == ctnoFirst;
    order.Ascending = dimension->SortType() == soAscending;
  }
  auto node = std::make_unique<TppAxisNode>(order);
  node->Level = aLevel;
  return node;
}

// Walks one axis from the root, one level per definition, making the groups that are missing and
// leaving the record's path in aPath. With year and quarter, a first record (2020, Q1) returns 0,
// then (2020, Q2) returns 1, and (2020, Q1) again returns 2, meaning that nothing was opened.
Integer TppCrossTabEngine::Locate(bool aColumns, const std::vector<Variant>& aValues, std::vector<TppAxisNode*>& aPath) {
  std::unique_ptr<TppAxisNode>& axis = aColumns ? columnAxis_ : rowAxis_;
  if (!axis) axis = NewNode(aColumns, -1);  // id 0
  const Integer levels = aColumns ? ColumnDefCount() : RowDefCount();
  Integer opened = levels;
  aPath.clear();
  TppAxisNode* node = axis.get();
  for (Integer k = 0; k < levels; ++k) {
    TppAxisKey& key = probe_;
    key.Assign(aValues[static_cast<std::size_t>(k)]);
    // Text already met under this node is found by its folded form, without the ordered search and
    // its comparisons.
    if (key.IsText) {
      const auto known = node->TextChildren.find(key.Folded);
      if (known != node->TextChildren.end()) {
        node = known->second;
        aPath.push_back(node);
        continue;
      }
    }
    auto found = node->Children.find(key);
    if (found == node->Children.end()) {
      std::unique_ptr<TppAxisNode> child = NewNode(aColumns, k);
      child->Id = nextNodeId_++;
      // A group keeps the values of the record that opened it, from the outermost level down to
      // its own. Text that differs only in case joins the group, which goes on showing the first
      // spelling.
      child->Values.assign(aValues.begin(), aValues.begin() + k + 1);
      found = node->Children.emplace(key, std::move(child)).first;
      opened = std::min(opened, k);
    }
    // Done for a group that was found as well as for a new one: text can compare equal to a key of
    // another kind, and then it gets its shortcut to that same group.
    if (key.IsText) node->TextChildren.emplace(key.Folded, found->second.get());
    node = found->second.get();
    aPath.push_back(node);
  }
  return opened;
}

void TppCrossTabEngine::ColumnGroupsOpened(Integer aLevel, const std::vector<TppAxisNode*>& aPath) {
  // Levels above aLevel were already open and have their caption. The single text stored here is
  // the one InsertSubTotalColumns reads later, when the pipeline has moved on.
  for (Integer g = aLevel; g <= ColumnDefCount() - 2; ++g)
    if (SubTotalColumnsAt(g)) aPath[static_cast<std::size_t>(g)]->Texts = {crossTab_->ColumnDefs(g)->GetCaption()};
}

void TppCrossTabEngine::RowGroupsOpened(Integer aLevel, const std::vector<TppAxisNode*>& aPath) {
  const Integer v = ValueDefCount(), r = RowDefCount();
  // A new group at any level means a new deepest group too, so below this line the last node of
  // the path has no texts yet and the names are added once.
  if (aLevel >= r) return;
  // The report's events in the order the group's rows are made: the value names of the new
  // group, then per level from the outermost opened the subtotal rows, last value first.
  TppAxisNode* group = aPath.back();
  if (v > 1)
    for (Integer i = 0; i < v; ++i) group->Texts.push_back(crossTab_->ValueDefs(i)->GetName());
  for (Integer g = aLevel; g <= r - 2; ++g) {
    TppAxisNode* node = aPath[static_cast<std::size_t>(g)];
    // Two slots per value definition: 2d for the value's name and 2d + 1 for the caption, so value
    // 1 uses slots 2 and 3. Hidden subtotals leave theirs empty, which keeps the positions fixed
    // for FillRowGroup.
    node->Texts.assign(static_cast<std::size_t>(2 * v), String());
    for (Integer d = v - 1; d >= 0; --d) {
      if (!CaptionVisible(crossTab_->RowDefs(g)->SubTotals(v == 1 ? 0 : d))) continue;
      if (v > 1) node->Texts[static_cast<std::size_t>(2 * d)] = crossTab_->ValueDefs(d)->GetName();
      node->Texts[static_cast<std::size_t>(2 * d + 1)] = crossTab_->RowDefs(g)->GetCaption();
    }
  }
}

// Lists, for each value definition, the cells that this record adds to. With two column levels,
// one row level and all totals showing there are six: the data cell, the column subtotal in the
// data row and in the grand total row, the grand total column in the data row, the data column in
// the grand total row, and the corner.
void TppCrossTabEngine::Accumulate(const std::vector<TppAxisNode*>& aColumnPath,
                                   const std::vector<TppAxisNode*>& aRowPath) {
  const Integer c = ColumnDefCount(), r = RowDefCount(), v = ValueDefCount();
  const bool grandColumn = HasColumnGrandTotal();
  // Without column definitions the path is empty and id 0 is used, the id LayoutColumns gives the
  // data column. Rows fall back to the axis root in the same way.
  const Integer column = aColumnPath.empty() ? 0 : aColumnPath.back()->Id;
  const TppAxisNode* group = aRowPath.empty() ? rowAxis_.get() : aRowPath.back();
  std::vector<CellKey>& cells = recordCells_;
  for (Integer i = 0; i < v; ++i) {
    const Integer row = RowId(group, i);
    const bool grandRow = HasRowGrandTotal(i);
    // Grand total rows have negative ids, -1 for value 0 and -2 for value 1, so they cannot meet
    // the ids of groups. LayoutRows assigns the same numbers.
    const Integer grandRowId = -1 - i;
    cells.clear();
    cells.push_back({column, row});
    for (Integer j = 0; j <= c - 2; ++j) {
      if (!SubTotalColumnsAt(j)) continue;
      const Integer subTotal = aColumnPath[static_cast<std::size_t>(j)]->Id;
      cells.push_back({subTotal, row});
      if (grandRow) cells.push_back({subTotal, grandRowId});
    }
    for (Integer j = 0; j <= r - 2; ++j) {
      if (!CaptionVisible(crossTab_->RowDefs(j)->SubTotals(i))) continue;
      const Integer subTotal = RowId(aRowPath[static_cast<std::size_t>(j)], v == 1 ? 0 : i);
      cells.push_back({column, subTotal});
      if (c > 0 && grandColumn) cells.push_back({kGrandTotal, subTotal});
    }
    if (grandColumn) cells.push_back({kGrandTotal, row});
    if (grandRow) cells.push_back({column, grandRowId});
    if (grandColumn && grandRow) cells.push_back({kGrandTotal, grandRowId});
    AccumulateValueDef(i, cells);
  }
}

void TppCrossTabEngine::AccumulateValueDef(Integer aValueDef, const std::vector<CellKey>& aCells) {
  TppValueDef* valueDef = crossTab_->ValueDefs(aValueDef);
  // Read once per record and then applied to all the cells, so totals and data cells add the same
  // value and the definition is asked once.
  const Variant value = valueDef->GetValue();
  const TppDBCalcType calcType = CalcType(aValueDef);
  if (valueDef->Skip()) return;
  // A count does not look at the value, so null and text count as well. The other calculations
  // pass over such a record, and a cell that gets no value is not created here.
  if (calcType != dcCount && !IsNumberOrDate(value)) return;
  for (const CellKey& key : aCells) {
    std::unique_ptr<TppCellValue>& slot = cells_.At(key.Column, key.Row);
    // Cells are made when first written to, so combinations that do not occur in the data take no
    // room here. A type for which no cell can be made stops the calculation.
    if (!slot) {
      slot = CreateCellValue(ValueType(aValueDef));
      if (!slot) throw EPrintError("CrossTab: values of type " + IntToStr(ValueType(aValueDef)) +
                                   " cannot be held in a cell.");
    }
    TppCellValue* cell = slot.get();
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
        // The first value is taken as it is. Compared with what an empty cell returns, a minimum
        // of positive numbers or a maximum of negative ones could go wrong.
        result = wasNull || ppCompareVariants(value, old) < 0 ? value : old;
        break;
      case dcMaximum:
        result = wasNull || ppCompareVariants(value, old) > 0 ? value : old;
        break;
      case dcAverage: {
        // The cell's value is the average itself, so the sum and count are kept beside it. Adding
        // 10 and then 20 gives sum 10, count 1, value 10, then sum 30, count 2, value 15.
        const Variant sum = AddValues(cell->Sum(), value);
        cell->SetSum(sum);
        const Integer count = cell->GetCount() + 1;
        cell->SetCount(Variant(count));
        result = Variant(cell->Sum().AsDouble() / count);
        break;
      }
    }
    // Raised for every cell and every record, totals included. The handler's change is stored, so
    // for counts, sums, minimums and maximums it is the starting point for the next record; an
    // average is worked out again from its sum and count.
    crossTab_->DoCalcDimensionValue(valueDef, result);
    cell->SetValue(result);
  }
}

// ---- laying out the grid ------------------------------------------------------------------

namespace {

// The deepest groups of an axis in order, each with its path from the outermost level.
void Leaves(TppAxisNode* aNode, std::vector<TppAxisNode*>& aPath,
            const std::function<void(const std::vector<TppAxisNode*>&)>& aVisit) {
  // All groups at the end of a branch lie at the deepest level, since Locate makes a full path.
  // The path handed to aVisit is changed as the walk goes on, so a visitor that needs it later has
  // to copy it, as the layouts do with previous.
  if (aNode->Children.empty()) {
    aVisit(aPath);
    return;
  }
  for (auto& [key, child] : aNode->Children) {
    aPath.push_back(child.get());
    Leaves(child.get(), aPath, aVisit);
    aPath.pop_back();
  }
}

// Levels two paths share from the outermost.
Integer SharedLevels(const std::vector<TppAxisNode*>& a, const std::vector<TppAxisNode*>& b) {
  Integer k = 0;
  // Groups are compared as nodes and not by value, so Q1 of 2020 and Q1 of 2021 are different. The
  // result is the outermost level at which the second path starts a new group.
  while (k < static_cast<Integer>(std::min(a.size(), b.size())) && a[static_cast<std::size_t>(k)] == b[static_cast<std::size_t>(k)])
    ++k;
  return k;
}

}  // namespace

// Columns go in left to right, each after the previous one and the subtotals of the groups it
// closed; only the subtotals still open and the grand total move, so the work is linear.
void TppCrossTabEngine::LayoutColumns() {
  TppMatrix& m = *matrix_;
  columnIds_.assign(static_cast<std::size_t>(m.ColumnCount()), kNone);
  const Integer first = m.CaptionColumnCount;
  columnIds_[static_cast<std::size_t>(first)] = 0;
  if (HasColumnGrandTotal()) columnIds_.back() = kGrandTotal;
  if (ColumnDefCount() == 0 || !columnAxis_) return;
  std::vector<TppAxisNode*> path, previous;
  Integer at = first;
  Leaves(columnAxis_.get(), path, [&](const std::vector<TppAxisNode*>& leaf) {
    if (previous.empty()) {
      // The first column is the one the matrix started with.
      for (Integer row = 0; row < ColumnDefCount(); ++row)
        m.SetValue(first, row, leaf.back()->Values[static_cast<std::size_t>(row)]);
      columnIds_[static_cast<std::size_t>(first)] = leaf.back()->Id;
      InsertSubTotalColumns(first, 0, leaf);
    } else {
      const Integer shared = SharedLevels(previous, leaf);
      Integer next = at + 1;
      // Closed groups have their subtotals to the right of the last column, and these are stepped
      // over. With years, quarters and data starting at column 1, Q1 is at 1 and the 2020 subtotal
      // at 2. Q2 shares the year and goes in at 2, moving the subtotal to 3; Q1 of 2021 shares
      // nothing and goes in at 3 + 1 = 4.
      for (Integer g = shared; g <= ColumnDefCount() - 2; ++g) next += SubTotalColumnsAt(g);
      at = next;
      InsertColumn(at, shared, leaf);
    }
    previous = leaf;
  });
}

void TppCrossTabEngine::LayoutRows() {
  TppMatrix& m = *matrix_;
  const Integer v = ValueDefCount(), c = ColumnDefCount();
  rowIds_.assign(static_cast<std::size_t>(m.RowCount()), kNone);
  // Without a record taken there is no axis yet: the rows are the axis's own (id 0).
  for (Integer i = 0; i < v; ++i) rowIds_[static_cast<std::size_t>(c + i)] = rowAxis_ ? RowId(rowAxis_.get(), i) : i;
  for (Integer row = c + v, i = 0; row < m.RowCount(); ++row, ++i) {
    while (!HasRowGrandTotal(i)) ++i;
    rowIds_[static_cast<std::size_t>(row)] = -1 - i;
  }
  if (RowDefCount() == 0 || !rowAxis_) return;
  // The columns are laid out: each one's element in a new row of each value def, found once.
  const Integer columns = m.ColumnCount();
  dataElements_.assign(static_cast<std::size_t>(v * columns), -1);
  for (Integer column = m.CaptionColumnCount; column < columns; ++column) {
    const bool total = m.IsTotalColumn(column);
    // A subtotal column carries its level in the last caption row. The grand total was inserted
    // with level -1, which is how the two are told apart.
    const Integer level = total ? m.GetLevel(column, c - 1) : -1;
    for (Integer i = 0; i < v; ++i) {
      Integer element = IndexOf(crossTab_->ValueDefs(i));
      if (total)
        element = TotalDefIndex(level >= 0 ? static_cast<TppTotal*>(crossTab_->ColumnDefs(level)->SubTotals(i))
                                           : static_cast<TppTotal*>(crossTab_->ColumnGrandTotals(i)));
      dataElements_[static_cast<std::size_t>(i * columns + column)] = element;
    }
  }
  std::vector<TppAxisNode*> path, previous;
  Integer at = c;
  Leaves(rowAxis_.get(), path, [&](const std::vector<TppAxisNode*>& leaf) {
    if (previous.empty()) {
      for (Integer i = 0; i < v; ++i) rowIds_[static_cast<std::size_t>(c + i)] = RowId(leaf.back(), i);
      FillRowGroup(c, 0, leaf);
    } else {
      const Integer shared = SharedLevels(previous, leaf);
      // The same stepping as for columns, but a group is V rows high and each closed level adds
      // its visible subtotal rows. With two values, two levels and a first group at row 1, the
      // next group of the same outer value starts at 3 and the one opening a new outer value after
      // it at 3 + 2 + 2 = 7.
      Integer next = at + v;
      for (Integer g = shared; g <= RowDefCount() - 2; ++g) next += SubTotalRowsAt(g);
      at = next;
      InsertRowGroup(at, shared, leaf);
    }
    previous = leaf;
  });
}

// Each cell filled while reading takes the place of the empty one the layout made for it.
void TppCrossTabEngine::PlaceCells() {
  // Ids are node ids (times V for rows) and a few negative grand-total ids: a vector from the
  // lowest id finds each one's line.
  struct LineOfId {
    explicit LineOfId(const std::vector<Integer>& aIds) {
      Integer high = -1;
      for (const Integer id : aIds)
        if (id != kNone) {
          low = std::min(low, id);
          high = std::max(high, id);
        }
      lines.assign(static_cast<std::size_t>(high - low + 1), -1);
      for (Integer line = 0; line < static_cast<Integer>(aIds.size()); ++line)
        if (aIds[static_cast<std::size_t>(line)] != kNone) lines[static_cast<std::size_t>(aIds[static_cast<std::size_t>(line)] - low)] = line;
    }
    Integer operator()(Integer aId) const {
      const Integer line = aId >= low && aId - low < static_cast<Integer>(lines.size()) ? lines[static_cast<std::size_t>(aId - low)] : -1;
      // Accumulate and the layout must agree on which totals show and on their ids. A cell whose
      // line was never made stops the calculation here instead of being lost.
      if (line < 0) throw std::out_of_range("no line for a filled cell");
      return line;
    }
    Integer low = 0;
    std::vector<Integer> lines;
  };
  const LineOfId columnAt(columnIds_), rowAt(rowIds_);
  cells_.TakeAll([&](Integer column, Integer row, std::unique_ptr<TppCellValue> cell) {
    matrix_->ReplaceCell(columnAt(column), rowAt(row), std::move(cell));
  });
}

void TppCrossTabEngine::InsertColumn(Integer aColumn, Integer aLevel, const std::vector<TppAxisNode*>& aPath) {
  TppMatrix& m = *matrix_;
  const Integer column = std::max<Integer>(aColumn, 0);
  m.InsertColumns(column, 1, ValueType(0));
  // columnIds_ runs parallel to the matrix's columns, so each insertion into one needs the same
  // insertion into the other. PlaceCells would otherwise put cells into the wrong columns.
  columnIds_.insert(columnIds_.begin() + column, aPath.back()->Id);
  assert(static_cast<Integer>(columnIds_.size()) == m.ColumnCount() && "one id per column");
  const std::vector<Variant>& values = aPath.back()->Values;
  for (Integer row = 0; row < ColumnDefCount(); ++row) {
    m.SetElementIndex(column, row, IndexOf(crossTab_->ColumnDefs(row)));
    m.SetValue(column, row, values[static_cast<std::size_t>(row)]);
  }
  InsertSubTotalColumns(column, aLevel, aPath);
}

void TppCrossTabEngine::InsertSubTotalColumns(Integer aColumn, Integer aLevel, const std::vector<TppAxisNode*>& aPath) {
  TppMatrix& m = *matrix_;
  const Integer c = ColumnDefCount();
  if (c <= 1 || aLevel >= c - 1) return;
  const Integer firstData = m.CaptionColumnCount;
  for (Integer g = aLevel; g <= c - 2; ++g) {
    if (!SubTotalColumnsAt(g)) continue;
    TppDimension* dimension = crossTab_->ColumnDefs(g);
    const TppAxisNode* group = aPath[static_cast<std::size_t>(g)];
    // The position stays the same while the levels go inward, so each inner subtotal pushes the
    // outer ones to the right. With three levels, the level 1 subtotal ends up next to the data
    // and that of level 0 after it.
    const Integer at = aColumn + 1;
    m.InsertTotalColumn(at, g, dtInteger, NormalizeValue(group->Values[static_cast<std::size_t>(g)]), group->Texts.at(0),
                        true);
    columnIds_.insert(columnIds_.begin() + at, group->Id);
    assert(static_cast<Integer>(columnIds_.size()) == m.ColumnCount() && "one id per column");
    // Above its own level a subtotal column shows the groups it belongs to, like a data column, so
    // these captions can run on across it. From its level down it shows the subtotal's caption.
    for (Integer row = 0; row < g; ++row) {
      m.SetValue(at, row, group->Values[static_cast<std::size_t>(row)]);
      m.SetElementIndex(at, row, IndexOf(crossTab_->ColumnDefs(row)));
    }
    for (Integer row = g; row < c; ++row) m.SetElementIndex(at, row, CaptionDefIndex(dimension->SubTotals(0)));
    // Data rows of value def d (so formatted in the first data column) show this level's
    // subtotal d; total rows keep what the column copied.
    for (Integer row = c; row < m.RowCount(); ++row) {
      const Integer element = m.GetElementIndex(firstData == at ? at + 1 : firstData, row);
      for (Integer d = 0; d < ValueDefCount(); ++d)
        if (element >= 0 && element == IndexOf(crossTab_->ValueDefs(d)))
          m.SetElementIndex(at, row, TotalDefIndex(dimension->SubTotals(d)));
    }
  }
}

void TppCrossTabEngine::InsertRowGroup(Integer aRow, Integer aLevel, const std::vector<TppAxisNode*>& aPath) {
  TppMatrix& m = *matrix_;
  const Integer row = std::max<Integer>(aRow, 0);
  const Integer v = ValueDefCount();
  // All rows are inserted at the same position, last value first, so value 0 ends up on top.
  for (Integer d = v - 1; d >= 0; --d) {
    m.InsertRows(row, 1, ValueType(d));
    rowIds_.insert(rowIds_.begin() + row, RowId(aPath.back(), d));
  }
  assert(static_cast<Integer>(rowIds_.size()) == m.RowCount() && "one id per row");
  for (Integer i = 0; i < v; ++i) {
    const Integer r = row + i;
    for (Integer j = 0; j < RowDefCount(); ++j) m.SetElementIndex(j, r, IndexOf(crossTab_->RowDefs(j)));
    // Row i of the table built in LayoutRows, which has as many entries per value definition as
    // there are columns. Inserting a column between the two steps would shift every lookup.
    const Integer* elements = &dataElements_[static_cast<std::size_t>(i * m.ColumnCount())];
    for (Integer column = m.CaptionColumnCount; column < m.ColumnCount(); ++column)
      m.SetElementIndex(column, r, elements[column]);
    if (v > 1) m.SetElementIndex(RowDefCount(), r, IndexOf(crossTab_->ValueDefs(i)->CaptionDef()));
  }
  FillRowGroup(row, aLevel, aPath);
}

// Writes the captions of a group whose V rows exist already, either the matrix's first ones or
// those InsertRowGroup just made, then adds the subtotal rows of the levels it opened.
void TppCrossTabEngine::FillRowGroup(Integer aRow, Integer aLevel, const std::vector<TppAxisNode*>& aPath) {
  TppMatrix& m = *matrix_;
  const Integer v = ValueDefCount(), r = RowDefCount();
  const TppAxisNode* leaf = aPath.back();
  // A row group is V rows, one per value def, all of the group's leaf.
  assert(aRow + v <= m.RowCount());
  for (Integer i = 0; i < v; ++i) {
    assert(rowIds_[static_cast<std::size_t>(aRow + i)] == RowId(leaf, i) && "a row group holds one row per value def");
    for (Integer j = 0; j < r; ++j) m.SetValue(j, aRow + i, leaf->Values[static_cast<std::size_t>(j)]);
    if (v > 1) m.SetValue(r, aRow + i, Variant(leaf->Texts.at(static_cast<std::size_t>(i))));
  }
  if (r <= 1 || aLevel >= r - 1) return;
  const Integer at = aRow + v;
  for (Integer g = aLevel; g <= r - 2; ++g) {
    const TppAxisNode* group = aPath[static_cast<std::size_t>(g)];
    // The position is fixed here too, so values inserted from last to first come out in order and
    // inner levels lie closer to the data than outer ones.
    for (Integer d = v - 1; d >= 0; --d) {
      TppSubTotal* subTotal = crossTab_->RowDefs(g)->SubTotals(v == 1 ? 0 : d);
      if (!CaptionVisible(subTotal)) continue;
      m.InsertTotalRow(at, g, v == 1 ? -1 : d, ValueType(d), group->Values[static_cast<std::size_t>(g)],
                       group->Texts.at(static_cast<std::size_t>(2 * d)),
                       group->Texts.at(static_cast<std::size_t>(2 * d + 1)), true);
      // This must be the id Accumulate used for the same group and value, or PlaceCells finds no
      // line for the subtotal's cells.
      rowIds_.insert(rowIds_.begin() + at, RowId(group, v == 1 ? 0 : d));
      assert(static_cast<Integer>(rowIds_.size()) == m.RowCount() && "one id per row");
      for (Integer column = 0; column < g; ++column) {
        m.SetValue(column, at, group->Values[static_cast<std::size_t>(column)]);
        m.SetElementIndex(column, at, IndexOf(crossTab_->RowDefs(column)));
      }
      for (Integer column = g; column < m.CaptionColumnCount; ++column)
        m.SetElementIndex(column, at, CaptionDefIndex(subTotal));
      for (Integer column = m.CaptionColumnCount; column < m.ColumnCount(); ++column)
        m.SetElementIndex(column, at, TotalDefIndex(subTotal));
    }
  }
}

// ---- captions ---------------------------------------------------------------------------

void TppCrossTabEngine::SetCaptionText(Integer aColumn, Integer aRow, const String& aText, TppElement* aElement,
                                       bool aOwner) {
  TppMatrix& m = *matrix_;
  m.SetValue(aColumn, aRow, Variant(aText));
  m.SetOwner(aColumn, aRow, aOwner);
  // Without an element the cell keeps the one it had, so just its text and ownership change.
  if (aElement) m.SetElementIndex(aColumn, aRow, aElement->ElementIndex());
}

// Adds the label rows and the captions that name dimensions and values. It moves all lines, so
// positions that were c for the first data row are now c + 1, or c + 2 when a second label row is
// added.
void TppCrossTabEngine::LayoutCaptions() {
  TppMatrix& m = *matrix_;
  const Integer c = ColumnDefCount(), r = RowDefCount(), v = ValueDefCount();
  auto addLabelRow = [&m] {
    m.CaptionRowCount += 1;
    m.InsertRows(0, 1, dtInteger);
    for (Integer column = 0; column < m.ColumnCount(); ++column) m.SetOwner(column, 0, false);
  };
  addLabelRow();
  for (Integer column = 0; column < m.CaptionColumnCount; ++column)
    for (Integer row = 0; row < m.CaptionRowCount; ++row) m.SetOwner(column, row, false);
  if (v == 1 && (c > 0 || r > 0)) {
    // A single value needs room of its own for its name. Without column definitions a second label
    // row separates it from the row dimensions' names; without row definitions there is no caption
    // column yet, so one is made.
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
      for (Integer column = 0; column < r; ++column) {
        // The name is written to all the cells across the row dimensions but only the first owns
        // it. Clearing both facing borders between neighbours makes them look like one cell.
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
      // The same joining, downward: the name fills the added column from the label row to the last
      // caption row, and the first data row below gets the total text.
      for (Integer row = 0; row <= c; ++row) {
        SetCaptionText(0, row, name, captionDef, row == 0);
        if (row > 0) {
          m.SetBorder(0, row - 1, 3, false);
          m.SetBorder(0, row, 2, false);
        }
      }
      SetCaptionText(0, c + 1, total, nullptr);
    }
  } else {
    // With several values the heading stands at the foot of the captions, in the column that holds
    // the value names. The cells above it own nothing and lose their inner borders, which leaves
    // an empty corner.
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
    if (r == 0)
      for (Integer i = 0; i < v; ++i) SetCaptionText(0, c + 1 + i, crossTab_->ValueDefs(i)->GetName(), nullptr);
  }
  for (Integer k = 0; k < c; ++k) {
    const Integer column = m.CaptionColumnCount + k;
    // The names run to the right from the first data column, one per column. When there are more
    // column definitions than columns, the names without a column are left out.
    if (column < m.ColumnCount()) SetCaptionText(column, 0, crossTab_->ColumnDefs(k)->GetName(), crossTab_->ColumnDefs(k));
  }
  for (Integer k = 0; k < r; ++k) {
    // Row c is the last caption row, directly above the data. The exception is one value without
    // column definitions, where row 0 holds the value's name and the second label row takes these.
    const Integer row = v == 1 && c == 0 ? 1 : c;
    if (row < m.RowCount()) SetCaptionText(k, row, crossTab_->RowDefs(k)->GetName(), crossTab_->RowDefs(k));
  }
}
