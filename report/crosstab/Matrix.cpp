// The crosstab's grid of cells: growing it by rows and columns, total labels, and cell access.
#include "report/crosstab/Matrix.h"

#include <algorithm>
#include <cassert>

#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"
#include "report/foundation/ReportErrors.h"

namespace {

[[noreturn]] void RaiseIndexError(Integer index) {
  throw EListError("List index out of bounds (" + IntToStr(index) + ")");
}

// A value beyond the named enumerators is printed as its number. A negative one becomes a huge
// std::size_t in the cast, so it takes that same branch instead of indexing before the names.
[[noreturn]] void RaiseTypeError(TppDataType aDataType) {
  const TTypeInfo* info = TypeInfo<TppDataType>();
  const auto ordinal = static_cast<std::size_t>(aDataType);
  const String name = ordinal < info->EnumNames.size() ? info->EnumNames[ordinal] : IntToStr(aDataType);
  throw EPrintError("CrossTab: values of type " + name + " cannot be held in a cell.");
}

// A new cell of each type (null for a type no cell class holds) and a new caption cell: what
// a place whose cell is not made yet answers. Made once, then only read.
struct BlankCells {
  BlankCells() {
    const std::size_t types = TypeInfo<TppDataType>()->EnumNames.size();
    // The null for a type without a cell class is stored too, so that an entry's position stays
    // equal to the type's ordinal; skipping it would shift every later type.
    for (std::size_t t = 0; t < types; ++t) ByType.push_back(CreateCellValue(static_cast<TppDataType>(t)));
  }
  // Null has two causes, an ordinal past the named types or a type no cell class holds. NewSlot
  // and InsertRows treat both alike, as a type error.
  const TppCellValue* Typed(TppDataType aDataType) const {
    const auto ordinal = static_cast<std::size_t>(aDataType);
    return ordinal < ByType.size() ? ByType[ordinal].get() : nullptr;
  }
  std::vector<std::unique_ptr<TppCellValue>> ByType;
  TppStringCellValue Caption;
};

// Built at the first call rather than at program start, so the type information it reads need not
// be ready before this translation unit's own statics.
const BlankCells& Blanks() {
  static const BlankCells blanks;
  return blanks;
}

std::unique_ptr<TppCellValue> RequireCell(std::unique_ptr<TppCellValue> cell, TppDataType aDataType) {
  if (!cell) RaiseTypeError(aDataType);
  return cell;
}

// Room for aCount more slots, growing geometrically so that a line added at a time stays
// linear overall.
template <class Vector>
void MakeRoom(Vector& aVector, std::size_t aCount) {
  // With 8 slots in a capacity of 8, one more reserves 16, while 20 more reserve 28. Reserving
  // just the needed size would reallocate at every single-line insertion.
  const std::size_t needed = aVector.size() + aCount;
  if (needed > aVector.capacity()) aVector.reserve(std::max(needed, 2 * aVector.capacity()));
}

}  // namespace

TppMatrix::~TppMatrix() { Clear(); }

void TppMatrix::Clear() { columns_.clear(); }

// A total label is also a string cell, as StringCell's cast relies on, so it has to be tested
// first; in the other order every label would be noted as a plain string. The cell must not be
// null.
void TppMatrix::Place(Slot& aSlot, std::unique_ptr<TppCellValue> aCell) {
  // The one place a cell's class is asked: every later access reads the kind.
  if (aCell->Is<TppTotalLabel>()) aSlot.Kind = CellKind::TotalLabel;
  else if (aCell->Is<TppStringCellValue>()) aSlot.Kind = CellKind::String;
  else aSlot.Kind = CellKind::Typed;
  // The slot's DataType and Element keep their old values here. That is harmless, because both are
  // read just while the slot has no cell.
  aSlot.Cell = std::move(aCell);
}

void TppMatrix::ReplaceCell(Integer aColumn, Integer aRow, std::unique_ptr<TppCellValue> aCell) {
  Slot& slot = SlotAt(aColumn, aRow);
  // The old cell's element has to be read before Place, which destroys that cell. A place without
  // a cell still keeps its element in the slot.
  aCell->SetElementIndex(slot.Cell ? slot.Cell->ElementIndex() : slot.Element);
  Place(slot, std::move(aCell));
}

Integer TppMatrix::RowCount() const { return columns_.empty() ? 0 : static_cast<Integer>(columns_.front()->size()); }

TppMatrix::Column& TppMatrix::ColumnAt(Integer aColumn) {
  if (aColumn < 0 || aColumn >= ColumnCount()) RaiseIndexError(aColumn);
  return *columns_[static_cast<std::size_t>(aColumn)];
}

const TppMatrix::Column& TppMatrix::ColumnAt(Integer aColumn) const {
  if (aColumn < 0 || aColumn >= ColumnCount()) RaiseIndexError(aColumn);
  return *columns_[static_cast<std::size_t>(aColumn)];
}

// Const, yet it gives a writable slot, which is what lets Cells make a cell on a const matrix. The
// row is checked against this column's own length, not RowCount, so the check also holds while
// InsertColumns has a column partly filled.
TppMatrix::Slot& TppMatrix::SlotAt(Integer aColumn, Integer aRow) const {
  if (aColumn < 0 || aColumn >= ColumnCount()) RaiseIndexError(aColumn);
  Column& column = *columns_[static_cast<std::size_t>(aColumn)];
  if (aRow < 0 || aRow >= static_cast<Integer>(column.size())) RaiseIndexError(aRow);
  return column[static_cast<std::size_t>(aRow)];
}

// The pointer survives later insertions of rows and columns, since those move the owning pointer
// and not the cell. It dies when the cell is replaced or the matrix is cleared.
TppCellValue* TppMatrix::Cells(Integer aColumn, Integer aRow) const {
  Slot& slot = SlotAt(aColumn, aRow);
  if (!slot.Cell) {
    // Handing out a cell is the matrix's own business: the grid looks the same before and after.
    slot.Cell = slot.Kind == CellKind::Typed ? RequireCell(CreateCellValue(slot.DataType), slot.DataType)
                                             : std::make_unique<TppStringCellValue>();
    // From here on the element lives in the cell and the slot's copy goes stale, so
    // GetElementIndex and SetElementIndex ask the cell first.
    slot.Cell->SetElementIndex(slot.Element);
  }
  return slot.Cell.get();
}

// Reading through this keeps a place without a cell. The blank is shared by all such places and
// knows nothing of the slot's element, so an element must be read with GetElementIndex instead.
const TppCellValue& TppMatrix::Peek(Integer aColumn, Integer aRow) const {
  const Slot& slot = SlotAt(aColumn, aRow);
  if (slot.Cell) return *slot.Cell;
  if (slot.Kind != CellKind::Typed) return Blanks().Caption;
  const TppCellValue* blank = Blanks().Typed(slot.DataType);
  assert(blank && "a place is only made for a type a cell class holds");
  return *blank;
}

Integer TppMatrix::GetElementIndex(Integer aColumn, Integer aRow) const {
  const Slot& slot = SlotAt(aColumn, aRow);
  return slot.Cell ? slot.Cell->ElementIndex() : slot.Element;
}

void TppMatrix::SetElementIndex(Integer aColumn, Integer aRow, Integer aIndex) {
  Slot& slot = SlotAt(aColumn, aRow);
  // Setting an element does not make the cell; Cells hands the slot's number on when it does.
  if (slot.Cell) slot.Cell->SetElementIndex(aIndex);
  else slot.Element = aIndex;
}

std::unique_ptr<TppCellValue> TppMatrix::CreateCell(Integer aColumn, Integer aRow, TppDataType aDataType) const {
  if (IsCaptionCell(aColumn, aRow)) return std::make_unique<TppStringCellValue>();
  return RequireCell(CreateCellValue(aDataType), aDataType);
}

// With two caption columns, a new column 5 copies from column 2, and a new column 2 copies from
// column 3, the former first data column now shifted right. This counts the new column as already
// in place; if it is the sole data column, 3 is out of range and the answer is -1.
Integer TppMatrix::ReferenceColumn(Integer aColumn) const {
  if (ColumnCount() <= CaptionColumnCount) return -1;
  const Integer reference = aColumn == CaptionColumnCount ? CaptionColumnCount + 1 : CaptionColumnCount;
  return reference < ColumnCount() ? reference : -1;
}

std::unique_ptr<TppCellValue> TppMatrix::CreateCellFromReference(Integer aColumn, Integer aRow,
                                                                 TppDataType aDataType) const {
  if (IsCaptionCell(aColumn, aRow)) return std::make_unique<TppStringCellValue>();
  const Integer reference = ReferenceColumn(aColumn);
  if (reference < 0) return CreateCell(aColumn, aRow, aDataType);
  // Once there is a reference column its type wins and aDataType is ignored.
  const TppDataType dataType = GetDataType(reference, aRow);
  std::unique_ptr<TppCellValue> cell = RequireCell(CreateCellValue(dataType), dataType);
  cell->SetElementIndex(GetElementIndex(reference, aRow));
  return cell;
}

// The type is checked when the place is made, so that Cells and Peek can later rely on it. In the
// caption area aDataType is neither used nor checked. A data place of type dtString is noted as
// String, so the border, size and owner accessors work on it as well.
TppMatrix::Slot TppMatrix::NewSlot(Integer aColumn, Integer aRow, TppDataType aDataType) const {
  Slot slot;
  if (IsCaptionCell(aColumn, aRow)) {
    slot.DataType = dtString;
    slot.Kind = CellKind::String;
    return slot;
  }
  if (!Blanks().Typed(aDataType)) RaiseTypeError(aDataType);
  slot.DataType = aDataType;
  slot.Kind = aDataType == dtString ? CellKind::String : CellKind::Typed;
  return slot;
}

TppMatrix::Slot TppMatrix::NewSlotFromReference(Integer aColumn, Integer aRow, TppDataType aDataType) const {
  if (IsCaptionCell(aColumn, aRow)) return NewSlot(aColumn, aRow, aDataType);
  const Integer reference = ReferenceColumn(aColumn);
  if (reference < 0) return NewSlot(aColumn, aRow, aDataType);
  // The type is what the reference place reports, whether its cell is made or not, so one new
  // column can serve as the reference for the next.
  Slot slot = NewSlot(aColumn, aRow, GetDataType(reference, aRow));
  slot.Element = GetElementIndex(reference, aRow);
  return slot;
}

Integer TppMatrix::NewColumnLength() const { return columns_.empty() ? CaptionRowCount + 1 : RowCount(); }

void TppMatrix::AddColumns(Integer aCount, TppDataType aDataType) {
  InsertColumns(ColumnCount(), aCount, aDataType);
}

// An index equal to ColumnCount appends, and a count of zero or less adds nothing. Columns are
// finished one at a time: if the third of three fails, it is removed and the first two stay.
void TppMatrix::InsertColumns(Integer aIndex, Integer aCount, TppDataType aDataType) {
  if (aIndex < 0 || aIndex > ColumnCount()) RaiseIndexError(aIndex);
  // Taken before the loop because RowCount reads column 0: after an insertion at index 0 that is
  // the new column, still empty.
  const Integer rows = NewColumnLength();
  for (Integer k = 0; k < aCount; ++k) {
    const Integer index = aIndex + k;
    // The column stands in its place while it is filled, so that the reference column is
    // found among the columns as they will be.
    MakeRoom(columns_, 1);
    columns_.insert(columns_.begin() + index, std::make_unique<Column>());
    try {
      Column& column = *columns_[static_cast<std::size_t>(index)];
      column.reserve(static_cast<std::size_t>(rows));
      for (Integer row = 0; row < rows; ++row) column.push_back(NewSlotFromReference(index, row, aDataType));
      assert(static_cast<Integer>(column.size()) == RowCount() && "every column of the same length");
    } catch (...) {
      // A half-filled column left behind would break the equal length that RowCount and the row
      // insertions depend on.
      columns_.erase(columns_.begin() + index);
      throw;
    }
  }
}

void TppMatrix::EnsureColumns(TppDataType aDataType) {
  if (columns_.empty()) AddColumns(CaptionColumnCount + 1, aDataType);
}

void TppMatrix::AddRows(Integer aCount, TppDataType aDataType) {
  if (columns_.empty()) {
    AddColumns(CaptionColumnCount + 1, aDataType);
    // The columns just made already bring the caption rows and one data row. With two caption
    // rows, AddRows(5) gets three rows from them and inserts two more; AddRows(1) inserts none and
    // leaves three.
    aCount -= RowCount();
  }
  if (aCount > 0) InsertRows(RowCount(), aCount, aDataType);
}

// The columns are made before the index is checked, so on an empty matrix the valid range covers
// the rows they bring. Unlike new columns, new rows copy nothing from a reference: their data
// places take aDataType and start with element -1.
void TppMatrix::InsertRows(Integer aIndex, Integer aCount, TppDataType aDataType) {
  EnsureColumns(aDataType);
  if (aIndex < 0 || aIndex > RowCount()) RaiseIndexError(aIndex);
  if (aCount <= 0) return;
  // Whatever can fail (a type no cell holds, memory) fails before any column changes, so a
  // failure leaves the matrix as it was.
  if (ColumnCount() > CaptionColumnCount && aIndex + aCount > CaptionRowCount && !Blanks().Typed(aDataType))
    RaiseTypeError(aDataType);
  // Room is reserved in all columns first, so the insertions below need no allocation and cannot
  // stop with some columns longer than others.
  for (auto& column : columns_) MakeRoom(*column, static_cast<std::size_t>(aCount));
  for (Integer c = 0; c < ColumnCount(); ++c) {
    Column& column = *columns_[static_cast<std::size_t>(c)];
    if (aCount == 1) {
      column.insert(column.begin() + aIndex, NewSlot(c, aIndex, aDataType));
      continue;
    }
    const std::size_t before = column.size();
    // Each slot is made for the row it will end in, aIndex + k, not the row it is pushed at;
    // otherwise a new caption row would get typed places.
    for (Integer k = 0; k < aCount; ++k) column.push_back(NewSlot(c, aIndex + k, aDataType));
    // Rows A B C with two inserted at index 1 are first A B C x y; rotating from index 1 with x as
    // the new first gives A x y B C.
    std::rotate(column.begin() + aIndex, column.begin() + static_cast<std::ptrdiff_t>(before), column.end());
    assert(static_cast<Integer>(column.size()) == static_cast<Integer>(columns_.front()->size()) &&
           "every column of the same length");
  }
}

std::unique_ptr<TppTotalLabel> TppMatrix::NewTotalLabel(const Variant& aValue, const String& aCaption,
                                                        Integer aLevel) const {
  auto label = std::make_unique<TppTotalLabel>();
  label->SetValue(aValue);
  label->Caption = aCaption;
  label->Level = aLevel;
  return label;
}

// With three caption columns and level 1, labels go in columns 1 and 2 when aFromLevel is set,
// else in 0 to 2. A negative level starts at 0. A level at or past the caption column count places
// no label, and IsTotalRow then answers false for the row.
void TppMatrix::InsertTotalRow(Integer aRow, Integer aLevel, Integer aValueDefIndex, TppDataType aDataType,
                               const Variant& aValue, const String& aSecondText, const String& aCaption,
                               bool aFromLevel) {
  InsertRows(aRow, 1, aDataType);
  for (Integer c = aFromLevel ? std::max(aLevel, 0) : 0; c < CaptionColumnCount; ++c) {
    std::unique_ptr<TppTotalLabel> label = NewTotalLabel(aValue, aCaption, aLevel);
    label->ValueDefIndex = aValueDefIndex;
    label->SecondText = aSecondText;
    Place(SlotAt(c, aRow), std::move(label));
  }
}

// The data cells take type and element from the reference column when there is one, so aDataType
// counts just for the first data column. The labels are given no value definition index or second
// text.
void TppMatrix::InsertTotalColumn(Integer aColumn, Integer aLevel, TppDataType aDataType, const Variant& aValue,
                                  const String& aCaption, bool aFromLevel) {
  InsertColumns(aColumn, 1, aDataType);
  for (Integer r = aFromLevel ? std::max(aLevel, 0) : 0; r < CaptionRowCount; ++r)
    Place(SlotAt(aColumn, r), NewTotalLabel(aValue, aCaption, aLevel));
}

// Any kind but Typed holds a string cell or a label derived from it, which makes the cast valid.
// The kind is asked first, so a typed place is turned down without its cell being made. Indexes
// outside the matrix raise rather than answer null.
TppStringCellValue* TppMatrix::StringCell(Integer aColumn, Integer aRow) const {
  if (SlotAt(aColumn, aRow).Kind == CellKind::Typed) return nullptr;
  return static_cast<TppStringCellValue*>(Cells(aColumn, aRow));
}

const TppStringCellValue* TppMatrix::PeekStringCell(Integer aColumn, Integer aRow) const {
  if (SlotAt(aColumn, aRow).Kind == CellKind::Typed) return nullptr;
  return static_cast<const TppStringCellValue*>(&Peek(aColumn, aRow));
}

TppTotalLabel* TppMatrix::TotalLabel(Integer aColumn, Integer aRow) const {
  const Slot& slot = SlotAt(aColumn, aRow);
  // The cell is present whenever the kind is TotalLabel, because Place sets both together and
  // NewSlot does not use that kind.
  return slot.Kind == CellKind::TotalLabel ? static_cast<TppTotalLabel*>(slot.Cell.get()) : nullptr;
}

bool TppMatrix::IsTotalColumn(Integer aColumn) const {
  // The last caption row is enough to look at, since InsertTotalColumn fills labels down to it
  // from whichever row it starts at. The count test keeps row -1 from raising an index error.
  return CaptionRowCount > 0 && TotalLabel(aColumn, CaptionRowCount - 1) != nullptr;
}

bool TppMatrix::IsTotalRow(Integer aRow) const {
  return CaptionColumnCount > 0 && TotalLabel(CaptionColumnCount - 1, aRow) != nullptr;
}

// A negative start counts as 0, and a start past the last column comes back unchanged.
Integer TppMatrix::NextNonTotalColumn(Integer aColumn) const {
  Integer column = std::max(aColumn, 0);
  while (column < ColumnCount() && IsTotalColumn(column)) ++column;
  return column;
}

// For a label column inserted with aFromLevel at level 1 this answers 1; inserted without it, the
// labels begin at the top and the answer is 0 whatever their level.
Integer TppMatrix::TotalColumnLevelRow(Integer aColumn) const {
  for (Integer row = 0; row < CaptionRowCount; ++row)
    if (TotalLabel(aColumn, row)) return row;
  return -1;
}

Integer TppMatrix::TotalRowLevelColumn(Integer aRow) const {
  for (Integer column = 0; column < CaptionColumnCount; ++column)
    if (TotalLabel(column, aRow)) return column;
  return -1;
}

// A side outside 0 to 3 answers false, while a column or row outside the matrix raises.
bool TppMatrix::GetBorder(Integer aColumn, Integer aRow, Integer aSide) const {
  const TppStringCellValue* cell = PeekStringCell(aColumn, aRow);
  return cell && aSide >= 0 && aSide < 4 && cell->Borders[static_cast<std::size_t>(aSide)];
}

void TppMatrix::SetBorder(Integer aColumn, Integer aRow, Integer aSide, bool aValue) {
  if (TppStringCellValue* cell = StringCell(aColumn, aRow); cell && aSide >= 0 && aSide < 4)
    cell->Borders[static_cast<std::size_t>(aSide)] = aValue;
}

bool TppMatrix::GetOwner(Integer aColumn, Integer aRow) const {
  const TppStringCellValue* cell = PeekStringCell(aColumn, aRow);
  return cell && cell->Owner;
}

void TppMatrix::SetOwner(Integer aColumn, Integer aRow, bool aValue) {
  if (TppStringCellValue* cell = StringCell(aColumn, aRow)) cell->Owner = aValue;
}

Integer TppMatrix::GetHeight(Integer aColumn, Integer aRow) const {
  const TppStringCellValue* cell = PeekStringCell(aColumn, aRow);
  // The 0 is for typed cells; a string place without a cell answers the height a new string cell
  // has.
  return cell ? cell->Height : 0;
}

void TppMatrix::SetHeight(Integer aColumn, Integer aRow, Integer aValue) {
  if (TppStringCellValue* cell = StringCell(aColumn, aRow)) cell->Height = aValue;
}

Integer TppMatrix::GetWidth(Integer aColumn, Integer aRow) const {
  const Column& column = ColumnAt(aColumn);
  // Without this test the last row would be -1 and the read below would raise.
  if (column.empty()) return 0;
  const Integer last = static_cast<Integer>(column.size()) - 1;
  // In a column of four cells, row 9 reads row 3. A negative row is not clamped and raises, and
  // SetWidth clamps nothing.
  const TppStringCellValue* cell = PeekStringCell(aColumn, std::min(aRow, last));
  return cell ? cell->Width : 0;
}

void TppMatrix::SetWidth(Integer aColumn, Integer aRow, Integer aValue) {
  if (TppStringCellValue* cell = StringCell(aColumn, aRow)) cell->Width = aValue;
}

String TppMatrix::GetCaption(Integer aColumn, Integer aRow) const {
  const TppTotalLabel* label = TotalLabel(aColumn, aRow);
  return label ? label->Caption : String();
}

// A label inserted with a negative level keeps it, so -1 alone does not prove that the cell is no
// label.
Integer TppMatrix::GetLevel(Integer aColumn, Integer aRow) const {
  const TppTotalLabel* label = TotalLabel(aColumn, aRow);
  return label ? label->Level : -1;
}

void TppMatrix::SetLevel(Integer aColumn, Integer aRow, Integer aLevel) {
  if (TppTotalLabel* label = TotalLabel(aColumn, aRow)) label->Level = aLevel;
}

// InsertTotalRow sets this number; a label made by InsertTotalColumn answers the value a new label
// starts with.
Integer TppMatrix::GetValueDefIndex(Integer aColumn, Integer aRow) const {
  const TppTotalLabel* label = TotalLabel(aColumn, aRow);
  return label ? label->ValueDefIndex : -1;
}

String TppMatrix::GetSecondText(Integer aColumn, Integer aRow) const {
  const TppTotalLabel* label = TotalLabel(aColumn, aRow);
  return label ? label->SecondText : String();
}
