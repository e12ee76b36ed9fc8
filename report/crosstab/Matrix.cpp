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

std::unique_ptr<TppCellValue> RequireCell(std::unique_ptr<TppCellValue> cell, TppDataType aDataType) {
  if (!cell) {
    const TTypeInfo* info = TypeInfo<TppDataType>();
    const auto ordinal = static_cast<std::size_t>(aDataType);
    const String name = ordinal < info->EnumNames.size() ? info->EnumNames[ordinal] : IntToStr(aDataType);
    throw EPrintError("CrossTab: values of type " + name + " cannot be held in a cell.");
  }
  return cell;
}

}  // namespace

TppMatrix::~TppMatrix() { Clear(); }

void TppMatrix::Clear() {
  for (auto& column : columns_) column->clear();
  columns_.clear();
}

void TppMatrix::ReplaceCell(Integer aColumn, Integer aRow, std::unique_ptr<TppCellValue> aCell) {
  std::unique_ptr<TppCellValue>& slot = CellSlot(aColumn, aRow);
  aCell->SetElementIndex(slot->ElementIndex());
  slot = std::move(aCell);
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

std::unique_ptr<TppCellValue>& TppMatrix::CellSlot(Integer aColumn, Integer aRow) {
  Column& column = ColumnAt(aColumn);
  if (aRow < 0 || aRow >= static_cast<Integer>(column.size())) RaiseIndexError(aRow);
  return column[static_cast<std::size_t>(aRow)];
}

TppCellValue* TppMatrix::Cells(Integer aColumn, Integer aRow) const {
  const Column& column = ColumnAt(aColumn);
  if (aRow < 0 || aRow >= static_cast<Integer>(column.size())) RaiseIndexError(aRow);
  return column[static_cast<std::size_t>(aRow)].get();
}

std::unique_ptr<TppCellValue> TppMatrix::CreateCell(Integer aColumn, Integer aRow, TppDataType aDataType) const {
  if (IsCaptionCell(aColumn, aRow)) return std::make_unique<TppStringCellValue>();
  return RequireCell(CreateCellValue(aDataType), aDataType);
}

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
  const TppCellValue* model = Cells(reference, aRow);
  std::unique_ptr<TppCellValue> cell = RequireCell(CreateCellValue(model->GetDataType()), model->GetDataType());
  cell->SetElementIndex(model->ElementIndex());
  return cell;
}

Integer TppMatrix::NewColumnLength() const { return columns_.empty() ? CaptionRowCount + 1 : RowCount(); }

void TppMatrix::AddColumns(Integer aCount, TppDataType aDataType) {
  InsertColumns(ColumnCount(), aCount, aDataType);
}

void TppMatrix::InsertColumns(Integer aIndex, Integer aCount, TppDataType aDataType) {
  if (aIndex < 0 || aIndex > ColumnCount()) RaiseIndexError(aIndex);
  const Integer rows = NewColumnLength();
  for (Integer k = 0; k < aCount; ++k) {
    const Integer index = aIndex + k;
    // The column stands in its place while it is filled, so that the reference column is
    // found among the columns as they will be.
    columns_.insert(columns_.begin() + index, std::make_unique<Column>());
    try {
      Column& column = *columns_[static_cast<std::size_t>(index)];
      column.reserve(static_cast<std::size_t>(rows));
      for (Integer row = 0; row < rows; ++row) column.push_back(CreateCellFromReference(index, row, aDataType));
      assert(static_cast<Integer>(column.size()) == RowCount() && "every column of the same length");
    } catch (...) {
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
    aCount -= RowCount();
  }
  if (aCount > 0) InsertRows(RowCount(), aCount, aDataType);
}

void TppMatrix::InsertRows(Integer aIndex, Integer aCount, TppDataType aDataType) {
  EnsureColumns(aDataType);
  if (aIndex < 0 || aIndex > RowCount()) RaiseIndexError(aIndex);
  if (aCount <= 0) return;
  // Every cell is made before any is placed, so a failure leaves the matrix as it was.
  std::vector<Column> added(columns_.size());
  for (Integer c = 0; c < ColumnCount(); ++c)
    for (Integer k = 0; k < aCount; ++k) added[static_cast<std::size_t>(c)].push_back(CreateCell(c, aIndex + k, aDataType));
  for (Integer c = 0; c < ColumnCount(); ++c) {
    Column& column = *columns_[static_cast<std::size_t>(c)];
    Column& cells = added[static_cast<std::size_t>(c)];
    column.insert(column.begin() + aIndex, std::make_move_iterator(cells.begin()), std::make_move_iterator(cells.end()));
    assert(static_cast<Integer>(column.size()) == RowCount() && "every column of the same length");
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

void TppMatrix::InsertTotalRow(Integer aRow, Integer aLevel, Integer aValueDefIndex, TppDataType aDataType,
                               const Variant& aValue, const String& aSecondText, const String& aCaption,
                               bool aFromLevel) {
  InsertRows(aRow, 1, aDataType);
  for (Integer c = aFromLevel ? std::max(aLevel, 0) : 0; c < CaptionColumnCount; ++c) {
    std::unique_ptr<TppTotalLabel> label = NewTotalLabel(aValue, aCaption, aLevel);
    label->ValueDefIndex = aValueDefIndex;
    label->SecondText = aSecondText;
    CellSlot(c, aRow) = std::move(label);
  }
}

void TppMatrix::InsertTotalColumn(Integer aColumn, Integer aLevel, TppDataType aDataType, const Variant& aValue,
                                  const String& aCaption, bool aFromLevel) {
  InsertColumns(aColumn, 1, aDataType);
  for (Integer r = aFromLevel ? std::max(aLevel, 0) : 0; r < CaptionRowCount; ++r)
    CellSlot(aColumn, r) = NewTotalLabel(aValue, aCaption, aLevel);
}

TppStringCellValue* TppMatrix::StringCell(Integer aColumn, Integer aRow) const {
  return dynamic_cast<TppStringCellValue*>(Cells(aColumn, aRow));
}

TppTotalLabel* TppMatrix::TotalLabel(Integer aColumn, Integer aRow) const {
  return dynamic_cast<TppTotalLabel*>(Cells(aColumn, aRow));
}

bool TppMatrix::IsTotalColumn(Integer aColumn) const {
  return CaptionRowCount > 0 && TotalLabel(aColumn, CaptionRowCount - 1) != nullptr;
}

bool TppMatrix::IsTotalRow(Integer aRow) const {
  return CaptionColumnCount > 0 && TotalLabel(CaptionColumnCount - 1, aRow) != nullptr;
}

Integer TppMatrix::NextNonTotalColumn(Integer aColumn) const {
  Integer column = std::max(aColumn, 0);
  while (column < ColumnCount() && IsTotalColumn(column)) ++column;
  return column;
}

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

bool TppMatrix::GetBorder(Integer aColumn, Integer aRow, Integer aSide) const {
  const TppStringCellValue* cell = StringCell(aColumn, aRow);
  return cell && aSide >= 0 && aSide < 4 && cell->Borders[static_cast<std::size_t>(aSide)];
}

void TppMatrix::SetBorder(Integer aColumn, Integer aRow, Integer aSide, bool aValue) {
  if (TppStringCellValue* cell = StringCell(aColumn, aRow); cell && aSide >= 0 && aSide < 4)
    cell->Borders[static_cast<std::size_t>(aSide)] = aValue;
}

bool TppMatrix::GetOwner(Integer aColumn, Integer aRow) const {
  const TppStringCellValue* cell = StringCell(aColumn, aRow);
  return cell && cell->Owner;
}

void TppMatrix::SetOwner(Integer aColumn, Integer aRow, bool aValue) {
  if (TppStringCellValue* cell = StringCell(aColumn, aRow)) cell->Owner = aValue;
}

Integer TppMatrix::GetHeight(Integer aColumn, Integer aRow) const {
  const TppStringCellValue* cell = StringCell(aColumn, aRow);
  return cell ? cell->Height : 0;
}

void TppMatrix::SetHeight(Integer aColumn, Integer aRow, Integer aValue) {
  if (TppStringCellValue* cell = StringCell(aColumn, aRow)) cell->Height = aValue;
}

Integer TppMatrix::GetWidth(Integer aColumn, Integer aRow) const {
  const Column& column = ColumnAt(aColumn);
  if (column.empty()) return 0;
  const Integer last = static_cast<Integer>(column.size()) - 1;
  const TppStringCellValue* cell = StringCell(aColumn, std::min(aRow, last));
  return cell ? cell->Width : 0;
}

void TppMatrix::SetWidth(Integer aColumn, Integer aRow, Integer aValue) {
  if (TppStringCellValue* cell = StringCell(aColumn, aRow)) cell->Width = aValue;
}

String TppMatrix::GetCaption(Integer aColumn, Integer aRow) const {
  const TppTotalLabel* label = TotalLabel(aColumn, aRow);
  return label ? label->Caption : String();
}

Integer TppMatrix::GetLevel(Integer aColumn, Integer aRow) const {
  const TppTotalLabel* label = TotalLabel(aColumn, aRow);
  return label ? label->Level : -1;
}

void TppMatrix::SetLevel(Integer aColumn, Integer aRow, Integer aLevel) {
  if (TppTotalLabel* label = TotalLabel(aColumn, aRow)) label->Level = aLevel;
}

Integer TppMatrix::GetValueDefIndex(Integer aColumn, Integer aRow) const {
  const TppTotalLabel* label = TotalLabel(aColumn, aRow);
  return label ? label->ValueDefIndex : -1;
}

String TppMatrix::GetSecondText(Integer aColumn, Integer aRow) const {
  const TppTotalLabel* label = TotalLabel(aColumn, aRow);
  return label ? label->SecondText : String();
}
