// The crosstab's cells and matrix: typed values with their null and empty rules, caption
// cells, the data-type routines, and growing the grid by rows, columns and totals.
#include <gtest/gtest.h>

#include <limits>

#include "platform/runtime/DateUtils.h"
#include "report/crosstab/Matrix.h"
#include "report/foundation/ReportErrors.h"

namespace {

TEST(CrossTabCells, TypedCellsConvertOnSetAndKeepTheirValueOverANull) {
  // cell type, value set, type reported, value read back, its variant kind
  const struct {
    TppDataType cellType;
    Variant set;
    TppDataType reported;
    Variant expected;
    TVarType kind;
  } cases[] = {
      {dtInteger, Variant(7), dtInteger, Variant(7), varInteger},
      {dtInteger, Variant(2.5), dtInteger, Variant(2), varInteger},  // rounded to even
      {dtLongint, Variant("41"), dtLongint, Variant(41), varInteger},
      {dtExtended, Variant(Currency(1.25)), dtExtended, Variant(1.25), varDouble},
      {dtCurrency, Variant(2.123456), dtCurrency, Variant(Currency(2.1235)), varCurrency},
      {dtDateTime, Variant(36526.5), dtDateTime, Variant::FromDate(36526.5), varDate},
      {dtDate, Variant::FromDate(36526), dtDateTime, Variant::FromDate(36526), varDate},
      {dtBoolean, Variant(true), dtBoolean, Variant(true), varBoolean},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(VarToStr(c.set));
    std::unique_ptr<TppCellValue> cell = CreateCellValue(c.cellType);
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->Empty());
    EXPECT_TRUE(cell->IsNull());
    EXPECT_EQ(cell->ElementIndex(), -1);
    EXPECT_EQ(cell->GetDataType(), c.reported);
    cell->SetValue(c.set);
    EXPECT_FALSE(cell->Empty());
    EXPECT_FALSE(cell->IsNull());
    EXPECT_EQ(cell->Value().VarType(), c.kind);
    EXPECT_EQ(VarCompareValue(cell->Value(), c.expected), vrEqual);
    // A null marks the cell null and leaves what it held: readers ask IsNull first.
    cell->SetValue(Null());
    EXPECT_TRUE(cell->IsNull());
    EXPECT_EQ(VarCompareValue(cell->Value(), c.expected), vrEqual);
  }
}

TEST(CrossTabCells, SumAndCountHoldWhatAnAverageNeeds) {
  TppExtendedCellValue average;
  average.SetSum(Variant(7.0));
  average.SetCount(Variant(3));
  EXPECT_DOUBLE_EQ(average.Sum().AsDouble(), 7.0);
  EXPECT_EQ(average.GetCount(), 3);
  // Three integers of 2,000,000,000 sum past the 32-bit range: 6,000,000,000 exactly.
  TppIntegerCellValue total;
  total.SetValue(Variant(Integer(2000000000)));
  total.SetValue(Variant(total.Value().AsInt64() + 2000000000));
  total.SetValue(Variant(total.Value().AsInt64() + 2000000000));
  EXPECT_EQ(total.Value().AsInt64(), 6000000000LL);
  total.SetSum(Variant(Int64(6000000000LL)));
  EXPECT_EQ(total.Sum().AsInt64(), 6000000000LL);
  // A boolean has no sum.
  TppBooleanCellValue flag;
  flag.SetSum(Variant(true));
  EXPECT_EQ(flag.Sum().VarType(), varBoolean);
  EXPECT_FALSE(flag.Sum().AsBoolean());
}

TEST(CrossTabCells, AStringCellHoldsTextOrATypedValue) {
  TppStringCellValue fresh;
  EXPECT_EQ(fresh.Value().VarType(), varString);
  EXPECT_EQ(fresh.Value().AsString(), "");
  EXPECT_EQ(fresh.GetCount(), 0);
  EXPECT_EQ(fresh.Sum().AsInteger(), 0);
  EXPECT_TRUE(fresh.Borders[0] && fresh.Borders[1] && fresh.Borders[2] && fresh.Borders[3]);
  EXPECT_TRUE(fresh.Owner);

  // value set, type reported, value read back (null: none)
  const struct {
    Variant set;
    TppDataType type;
    Variant expected;
  } cases[] = {
      {Variant(Integer(12)), dtInteger, Variant(Integer(12))},
      {Variant("12"), dtString, Variant("12")},
      {Variant(""), dtString, Null()},  // assigned, with no text and no typed value
      {Variant::FromDate(36526), dtDateTime, Variant::FromDate(36526)},
      {Variant(Currency(3.5)), dtCurrency, Variant(Currency(3.5))},
      // No cell holds a 64-bit integer: its text is kept rather than lost.
      {Variant(Int64(9000000000LL)), dtString, Variant("9000000000")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(VarToStr(c.set));
    TppStringCellValue cell;
    cell.SetValue(c.set);
    EXPECT_EQ(cell.GetDataType(), c.type);
    const Variant value = cell.Value();
    if (c.expected.IsNull()) {
      EXPECT_TRUE(value.IsNull());
    } else {
      EXPECT_EQ(VarCompareValue(value, c.expected), vrEqual);
    }
  }

  // The cell shows what it was last given.
  TppStringCellValue reused;
  reused.SetValue(Variant("East"));
  reused.SetValue(Variant(Integer(5)));
  EXPECT_EQ(reused.Value().AsInteger(), 5);
  reused.SetValue(Variant("West"));
  EXPECT_EQ(reused.GetDataType(), dtString);
  EXPECT_EQ(reused.Value().AsString(), "West");
}

TEST(CrossTabCells, DataTypeRoutines) {
  const struct {
    TVarType kind;
    TppDataType type;
  } kinds[] = {{varSmallint, dtInteger}, {varInteger, dtInteger}, {varByte, dtInteger},
               {varSingle, dtExtended},  {varDouble, dtExtended},  {varCurrency, dtCurrency},
               {varDate, dtDateTime},    {varBoolean, dtBoolean},  {varString, dtString},
               {varNull, dtNotKnown},    {varEmpty, dtNotKnown},   {varInt64, dtNotKnown}};
  for (const auto& k : kinds) EXPECT_EQ(VarTypeToDataType(k.kind), k.type) << k.kind;

  const struct {
    TppDataType type;
    const char* cellClass;  // empty: none
  } cells[] = {{dtBoolean, "TppBooleanCellValue"}, {dtDate, "TppDateTimeCellValue"},
               {dtTime, "TppDateTimeCellValue"},   {dtDateTime, "TppDateTimeCellValue"},
               {dtInteger, "TppIntegerCellValue"}, {dtSingle, "TppExtendedCellValue"},
               {dtDouble, "TppExtendedCellValue"}, {dtExtended, "TppExtendedCellValue"},
               {dtCurrency, "TppCurrencyCellValue"}, {dtString, "TppStringCellValue"},
               {dtLongint, "TppLongintCellValue"}, {dtChar, ""}, {dtLargeInt, ""},
               {dtMemo, ""},                       {dtNotKnown, ""}};
  for (const auto& c : cells) {
    std::unique_ptr<TppCellValue> cell = CreateCellValue(c.type);
    EXPECT_EQ(cell ? cell->ClassName() : String(), c.cellClass) << c.type;
  }

  const struct {
    TppDataType a, b;
    bool compatible;
  } pairs[] = {{dtString, dtString, true},     {dtInteger, dtCurrency, true}, {dtSingle, dtLongint, true},
               {dtDate, dtDateTime, true},     {dtTime, dtDate, true},        {dtDate, dtInteger, false},
               {dtString, dtChar, false},      {dtLargeInt, dtInteger, false}, {dtBoolean, dtInteger, false}};
  for (const auto& p : pairs) EXPECT_EQ(DataTypesCompatible(p.a, p.b), p.compatible) << p.a << " " << p.b;

  EXPECT_EQ(BlankIfEmpty("   "), "(blank)");
  EXPECT_EQ(BlankIfEmpty(""), "(blank)");
  EXPECT_EQ(BlankIfEmpty(" East "), " East ");
}

// A matrix laid out as a calculation starts one: one caption row and one caption column, a
// template data column and row of currency cells.
struct MatrixFixture {
  MatrixFixture() {
    matrix.CaptionRowCount = 1;
    matrix.CaptionColumnCount = 1;
    matrix.AddColumns(2, dtCurrency);
  }
  TppMatrix matrix;
};

TEST(CrossTabMatrix, AnEmptyMatrixGrowsACaptionAreaAndOneDataCell) {
  MatrixFixture f;
  ASSERT_EQ(f.matrix.ColumnCount(), 2);
  ASSERT_EQ(f.matrix.RowCount(), 2);
  // Caption cells are strings; the one data cell has the type asked for.
  EXPECT_EQ(f.matrix.Cells(0, 0)->ClassName(), "TppStringCellValue");
  EXPECT_EQ(f.matrix.Cells(1, 0)->ClassName(), "TppStringCellValue");
  EXPECT_EQ(f.matrix.Cells(0, 1)->ClassName(), "TppStringCellValue");
  EXPECT_EQ(f.matrix.GetDataType(1, 1), dtCurrency);

  // Rows on a matrix without columns: the columns come first, and their cells count.
  TppMatrix rows;
  rows.CaptionRowCount = 2;
  rows.AddRows(4, dtInteger);
  EXPECT_EQ(rows.ColumnCount(), 1);
  EXPECT_EQ(rows.RowCount(), 4);
  EXPECT_EQ(rows.GetDataType(0, 2), dtInteger);
  EXPECT_EQ(rows.GetDataType(0, 1), dtString);
  TppMatrix none;
  EXPECT_EQ(none.RowCount(), 0);
}

TEST(CrossTabMatrix, ANewColumnRepeatsTheFirstDataColumnRowByRow) {
  MatrixFixture f;
  f.matrix.AddRows(1, dtInteger);  // row 2: an integer row, as a second value would have
  f.matrix.SetElementIndex(1, 1, 5);
  f.matrix.SetElementIndex(1, 2, 6);
  f.matrix.AddColumns(1, dtBoolean);  // column 2 copies column 1
  EXPECT_EQ(f.matrix.GetDataType(2, 1), dtCurrency);
  EXPECT_EQ(f.matrix.GetDataType(2, 2), dtInteger);
  EXPECT_EQ(f.matrix.GetElementIndex(2, 1), 5);
  EXPECT_EQ(f.matrix.GetElementIndex(2, 2), 6);
  EXPECT_TRUE(f.matrix.GetEmpty(2, 1));

  // Column 2 now formatted apart; a column inserted at the first data column copies the
  // column after it, which is the old first data column.
  f.matrix.SetElementIndex(2, 1, 9);
  f.matrix.InsertColumns(1, 1, dtBoolean);
  EXPECT_EQ(f.matrix.ColumnCount(), 4);
  EXPECT_EQ(f.matrix.GetElementIndex(1, 1), 5);
  EXPECT_EQ(f.matrix.GetDataType(1, 2), dtInteger);
  // One inserted further right copies the first data column.
  f.matrix.InsertColumns(3, 1, dtBoolean);
  EXPECT_EQ(f.matrix.GetElementIndex(3, 1), 5);
  EXPECT_EQ(f.matrix.ReferenceColumn(1), 2);
  EXPECT_EQ(f.matrix.ReferenceColumn(4), 1);
  // Every column keeps the same length.
  for (Integer c = 0; c < f.matrix.ColumnCount(); ++c) EXPECT_NO_THROW(f.matrix.Cells(c, 2));
}

TEST(CrossTabMatrix, TotalLabelsMarkTotalRowsAndColumns) {
  TppMatrix m;
  m.CaptionRowCount = 2;
  m.CaptionColumnCount = 2;
  m.AddColumns(3, dtInteger);  // caption columns 0-1, data column 2; rows 0-1 captions, row 2 data
  m.InsertTotalColumn(3, 0, dtInteger, Variant("East"), "East", true);
  m.InsertTotalColumn(4, -1, dtInteger, Variant(""), "Grand Total", false);
  m.InsertTotalRow(3, 1, 0, dtInteger, Variant("B"), "Sum of Amount", "B", true);
  ASSERT_EQ(m.ColumnCount(), 5);
  ASSERT_EQ(m.RowCount(), 4);

  // A level-0 subtotal column labels caption rows 0 and 1; the grand total every caption row.
  EXPECT_EQ(m.Cells(3, 0)->ClassName(), "TppTotalLabel");
  EXPECT_EQ(m.GetCaption(3, 1), "East");
  EXPECT_EQ(m.GetLevel(3, 0), 0);
  EXPECT_EQ(m.GetValue(3, 0).AsString(), "East");
  EXPECT_EQ(m.GetLevel(4, 1), -1);
  EXPECT_EQ(m.TotalColumnLevelRow(3), 0);
  EXPECT_EQ(m.TotalColumnLevelRow(2), -1);
  EXPECT_TRUE(m.IsTotalColumn(3));
  EXPECT_FALSE(m.IsTotalColumn(2));
  EXPECT_EQ(m.NextNonTotalColumn(3), 5);
  EXPECT_EQ(m.NextNonTotalColumn(2), 2);
  // The level-1 subtotal row labels caption column 1 only.
  EXPECT_EQ(m.Cells(0, 3)->ClassName(), "TppStringCellValue");
  EXPECT_EQ(m.GetLevel(1, 3), 1);
  EXPECT_EQ(m.GetValueDefIndex(1, 3), 0);
  EXPECT_EQ(m.GetSecondText(1, 3), "Sum of Amount");
  EXPECT_EQ(m.TotalRowLevelColumn(3), 1);
  EXPECT_TRUE(m.IsTotalRow(3));
  EXPECT_FALSE(m.IsTotalRow(2));
  // Its data cells are typed; a total column's data cells too.
  EXPECT_EQ(m.GetDataType(2, 3), dtInteger);
  EXPECT_EQ(m.GetDataType(3, 2), dtInteger);
  // Cells other than labels answer the neutral values.
  EXPECT_EQ(m.GetLevel(2, 2), -1);
  EXPECT_EQ(m.GetCaption(0, 0), "");
  m.SetLevel(2, 2, 4);
  EXPECT_EQ(m.GetLevel(2, 2), -1);
  m.SetLevel(3, 0, 1);
  EXPECT_EQ(m.GetLevel(3, 0), 1);

  // Without caption columns no row is a total row.
  TppMatrix flat;
  flat.CaptionRowCount = 1;
  flat.AddRows(3, dtInteger);
  for (Integer row = 0; row < flat.RowCount(); ++row) EXPECT_FALSE(flat.IsTotalRow(row));
}

TEST(CrossTabMatrix, CaptionStateLivesInStringCellsOnly) {
  MatrixFixture f;
  f.matrix.SetBorder(0, 0, 1, false);
  f.matrix.SetOwner(0, 0, false);
  f.matrix.SetHeight(0, 0, 4000);
  f.matrix.SetWidth(0, 1, 2500);
  EXPECT_FALSE(f.matrix.GetBorder(0, 0, 1));
  EXPECT_TRUE(f.matrix.GetBorder(0, 0, 0));
  EXPECT_FALSE(f.matrix.GetOwner(0, 0));
  EXPECT_EQ(f.matrix.GetHeight(0, 0), 4000);
  // A row past the column's end reads its last cell's width.
  EXPECT_EQ(f.matrix.GetWidth(0, 7), 2500);
  // A data cell keeps none of it.
  f.matrix.SetBorder(1, 1, 0, false);
  f.matrix.SetOwner(1, 1, true);
  f.matrix.SetWidth(1, 1, 99);
  EXPECT_FALSE(f.matrix.GetBorder(1, 1, 0));
  EXPECT_FALSE(f.matrix.GetOwner(1, 1));
  EXPECT_EQ(f.matrix.GetWidth(1, 1), 0);
  // Values, sums and counts through the matrix.
  f.matrix.SetValue(1, 1, Variant(Currency(2.5)));
  f.matrix.SetSum(1, 1, Variant(Currency(5)));
  f.matrix.SetCount(1, 1, 2);
  EXPECT_EQ(f.matrix.GetValue(1, 1).AsCurrency(), Currency(2.5));
  EXPECT_EQ(f.matrix.GetSum(1, 1).AsCurrency(), Currency(5));
  EXPECT_EQ(f.matrix.GetCount(1, 1), 2);
  EXPECT_FALSE(f.matrix.GetIsNull(1, 1));
}

TEST(CrossTabMatrix, APlaceWithoutACellReadsAsANewCellOfItsKindAndKeepsItsElement) {
  MatrixFixture f;
  TppMatrix& m = f.matrix;
  m.AddRows(2, dtDate);  // rows 2 and 3
  m.SetValue(1, 1, Variant(Currency(1)));
  m.SetValue(1, 3, Variant::FromDate(36526));
  m.SetElementIndex(1, 2, 7);
  // A row inserted between the others moves the later ones down, cells and places alike.
  m.InsertRows(2, 1, dtInteger);
  ASSERT_EQ(m.RowCount(), 5);
  EXPECT_EQ(m.GetValue(1, 1).AsCurrency(), Currency(1));
  EXPECT_EQ(m.GetDataType(1, 2), dtInteger);
  EXPECT_EQ(m.GetElementIndex(1, 3), 7);
  EXPECT_EQ(VarCompareValue(m.GetValue(1, 4), Variant::FromDate(36526)), vrEqual);
  // Untouched places answer what a new cell of their type answers.
  const std::unique_ptr<TppCellValue> fresh = CreateCellValue(dtDate);
  EXPECT_TRUE(m.GetEmpty(1, 3));
  EXPECT_TRUE(m.GetIsNull(1, 3));
  EXPECT_EQ(m.GetDataType(1, 3), fresh->GetDataType());
  EXPECT_EQ(m.GetValue(1, 3).IsNull(), fresh->Value().IsNull());
  EXPECT_EQ(m.GetCount(1, 3), 0);
  EXPECT_TRUE(m.GetBorder(0, 3, 2));
  EXPECT_TRUE(m.GetOwner(0, 3));
  EXPECT_EQ(m.GetHeight(0, 3), 0);
  EXPECT_EQ(m.GetValue(0, 3).AsString(), "");
  // Handed out, the cell has its place's element, and stays the one handed out.
  TppCellValue* cell = m.Cells(1, 3);
  EXPECT_EQ(cell->ClassName(), "TppDateTimeCellValue");
  EXPECT_EQ(cell->ElementIndex(), 7);
  m.SetElementIndex(1, 3, 8);
  EXPECT_EQ(cell->ElementIndex(), 8);
  EXPECT_EQ(m.Cells(1, 3), cell);
  // A cell put in place of one not made yet takes the place's element too.
  m.SetElementIndex(1, 2, 3);
  auto filled = std::make_unique<TppIntegerCellValue>();
  filled->SetValue(Variant(12));
  m.ReplaceCell(1, 2, std::move(filled));
  EXPECT_EQ(m.GetElementIndex(1, 2), 3);
  EXPECT_EQ(m.GetValue(1, 2).AsInteger(), 12);
  // A column copies the types and elements of places whose cells were never made.
  m.AddColumns(1, dtBoolean);
  EXPECT_EQ(m.GetDataType(2, 4), dtDateTime);
  EXPECT_EQ(m.GetElementIndex(2, 3), 8);
  EXPECT_TRUE(m.GetEmpty(2, 2));
}

TEST(CrossTabMatrix, BadIndexesAndTypesWithoutACellAreRefusedAndChangeNothing) {
  MatrixFixture f;
  EXPECT_THROW(f.matrix.Cells(2, 0), EListError);
  EXPECT_THROW(f.matrix.GetValue(0, 2), EListError);
  EXPECT_THROW(f.matrix.SetValue(-1, 0, Variant(1)), EListError);
  EXPECT_THROW(f.matrix.InsertRows(5, 1, dtInteger), EListError);
  EXPECT_THROW(f.matrix.AddRows(1, dtLargeInt), EPrintError);
  EXPECT_THROW(f.matrix.InsertRows(1, 2, dtChar), EPrintError);
  EXPECT_THROW(f.matrix.CreateCell(1, 1, dtChar), EPrintError);
  EXPECT_EQ(f.matrix.ColumnCount(), 2);
  EXPECT_EQ(f.matrix.RowCount(), 2);
  // A caption cell needs no type of its own.
  EXPECT_NE(f.matrix.CreateCell(0, 1, dtNotKnown), nullptr);
  f.matrix.Clear();
  EXPECT_EQ(f.matrix.ColumnCount(), 0);
}

}  // namespace
