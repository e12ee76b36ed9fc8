// The crosstab calculation on small in-memory pipelines. Every expected grid below was traced
// by hand from the records (which column and row group each record finds or opens, where the
// subtotals go, which cells it adds to), not read back from the engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/SysUtils.h"
#include "report/crosstab/CrossTab.h"
#include "report/crosstab/CrossTabEngine.h"
#include "report/crosstab/EngineCells.h"
#include "report/crosstab/Dimension.h"
#include "report/crosstab/CrossTabStartup.h"
#include "report/crosstab/StandardRenderer.h"
#include "report/crosstab/Total.h"
#include "report/crosstab/tests/SalesCrossTab.h"
#include "report/engine/tests/RowsPipeline.h"
#include "report/foundation/EventIds.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/ReportUtils.h"
#include "report/foundation/ScriptParams.h"
#include "report/foundation/ScriptRtti.h"

namespace {

// A cell as the tests read it: "." for a cell never written, "null", a total label as
// <caption> (or <caption/second text>), else the value's text.
std::string CellText(const TppMatrix& m, Integer column, Integer row) {
  const TppCellValue* cell = m.Cells(column, row);
  if (const auto* label = dynamic_cast<const TppTotalLabel*>(cell)) {
    const std::string caption = label->Caption.empty() ? label->SecondText : label->Caption;
    return "<" + caption + (label->Caption.empty() || label->SecondText.empty() ? "" : "/" + label->SecondText) + ">";
  }
  if (cell->Empty()) return ".";
  if (cell->IsNull()) return "null";
  return VarToStr(cell->Value());
}

std::vector<std::string> Dump(const TppMatrix& m) {
  std::vector<std::string> rows;
  for (Integer row = 0; row < m.RowCount(); ++row) {
    std::string line;
    for (Integer column = 0; column < m.ColumnCount(); ++column)
      line += (column ? " | " : "") + CellText(m, column, row);
    rows.push_back(line);
  }
  return rows;
}

struct CrossTabFixture {
  CrossTabFixture() {
    crossTab = new TppCrossTab(&form);
    crossTab->SetUserName("CrossTab1");
    rows = new TppRowsPipeline(&form);
    rows->SetUserName("Sales");
    crossTab->SetDataPipeline(rows);
  }

  template <class T>
  T* Add(const String& field) {
    auto* definition = new T(crossTab);
    definition->SetFieldName(field);
    definition->SetFieldAlias(field);
    definition->SetParent(crossTab);
    return definition;
  }
  TppValueDef* AddValue(const String& field, TppDBCalcType calcType) {
    TppValueDef* valueDef = Add<TppValueDef>(field);
    valueDef->SetCalcType(calcType);
    return valueDef;
  }
  TppMatrix& Calculate() {
    crossTab->Engine()->Calculate();
    EXPECT_NE(crossTab->Matrix(), nullptr);
    return *crossTab->Matrix();
  }

  TComponent form{nullptr};
  TppCrossTab* crossTab;
  TppRowsPipeline* rows;
};

}  // namespace

TEST(CrossTabEngine, ColumnsAreSortedWithNullsWhereTheDimensionSaysAndCaseFolded) {
  struct Case {
    std::vector<Variant> regions;
    TppSortOrderType sort;
    TppNullOrderType nulls;
    std::vector<std::string> columns;  // the column values left to right, grand total left out
  };
  const Variant null = Null();
  const Case cases[] = {
      {{Variant("B"), Variant("A"), Variant("B")}, soAscending, ctnoLast, {"A", "B"}},
      {{Variant("B"), Variant("A"), Variant("B")}, soDescending, ctnoLast, {"B", "A"}},
      {{Variant("B"), null, Variant("A")}, soAscending, ctnoFirst, {"null", "A", "B"}},
      {{Variant("B"), null, Variant("A")}, soAscending, ctnoLast, {"A", "B", "null"}},
      {{null, Variant("B"), Variant("A")}, soDescending, ctnoLast, {"B", "A", "null"}},
      // One column for both spellings, labelled as first seen.
      {{Variant("abc"), Variant("ABC"), Variant("b")}, soAscending, ctnoLast, {"abc", "b"}},
  };
  for (const Case& c : cases) {
    CrossTabFixture f;
    std::vector<std::vector<Variant>> records;
    for (const Variant& region : c.regions) records.push_back(Sale(region, Variant("X"), 1));
    UseSales(f.rows, records);
    TppColumnDef* region = f.Add<TppColumnDef>("REGION");
    region->SetSortType(c.sort);
    region->SetNullOrder(c.nulls);
    region->SetSkipNulls(false);
    f.AddValue("Q", dcSum);
    TppMatrix& m = f.Calculate();
    // Caption column 0, then the data columns, then the grand total; row 1 holds the values.
    std::vector<std::string> columns;
    for (Integer column = m.CaptionColumnCount; column < m.ColumnCount() - 1; ++column)
      columns.push_back(CellText(m, column, 1));
    EXPECT_EQ(columns, c.columns) << c.columns.size();
  }
}

// The index keeps strings folded to lower case and compares their bytes; every pair must
// order as the report's comparison orders the upper-cased values, the form dimension values
// have always been compared in: letters against the signs between the cases ("_", "["),
// Windows-1252 letters (Š/š, Ÿ/ÿ, É/é, ß, µ), prefixes, nulls, numbers and numeric strings.
TEST(CrossTabEngine, TheIndexOrdersValuesAsTheReportComparesThemCaseFolded) {
  const Variant values[] = {Variant("abc"),     Variant("ABD"),     Variant("ab"),      Variant("Ab_"),
                            Variant("AB["),     Variant("_"),       Variant(""),        Variant("\xDF"),
                            Variant("SS"),      Variant("\x8A"),    Variant("\x9A"),    Variant("\xFF"),
                            Variant("\x9F"),    Variant("a\xE9"),   Variant("A\xC9z"),  Variant("\xB5"),
                            Variant("10"),      Variant("9"),       Variant(Integer(5)), Variant(2.5),
                            Variant(Integer(10)), Variant(Int64(1) << 40), Variant(-(Int64(1) << 40)),
                            Variant((Int64(1) << 53) + 1), Variant(Int64(1) << 53), Null()};
  auto isText = [](const Variant& v) { return v.VarType() == varString; };
  auto isNumber = [](const Variant& v) {
    const std::string text = v.AsString();
    return !text.empty() && text.find_first_not_of("0123456789.") == std::string::npos;
  };
  for (const bool nullsFirst : {false, true})
    for (const bool ascending : {true, false}) {
      TppDimensionOrder order;
      order.NullsFirst = nullsFirst;
      order.Ascending = ascending;
      for (const Variant& a : values)
        for (const Variant& b : values) {
          // Letters against numbers are no order a dimension keeps; numeric strings are.
          const bool mixed = isText(a) != isText(b) && !a.IsNull() && !b.IsNull();
          if (mixed && !(isNumber(a) && isNumber(b))) continue;
          const Variant na = TppCrossTabEngine::NormalizeValue(a), nb = TppCrossTabEngine::NormalizeValue(b);
          bool expected;
          if (na.IsNull() || nb.IsNull()) expected = na.IsNull() != nb.IsNull() && (na.IsNull() ? nullsFirst : !nullsFirst);
          else expected = ascending ? ppCompareVariants(na, nb) < 0 : ppCompareVariants(na, nb) > 0;
          TppAxisKey ka, kb;
          ka.Assign(a);
          kb.Assign(b);
          EXPECT_EQ(order(ka, kb), expected) << VarToStr(a) << " / " << VarToStr(b);
          EXPECT_EQ(VarToStr(ka.Normalized()), VarToStr(na));
        }
    }
}

// The engine's table of filled cells keeps every cell at its ids as it grows, grand-total ids
// (negative) included, and hands each back once.
TEST(CrossTabEngine, TheFilledCellsTableKeepsEachCellAtItsIdsAsItGrows) {
  TppEngineCells cells;
  std::map<std::pair<Integer, Integer>, TppCellValue*> made;
  for (Integer column = -1; column < 70; ++column)
    for (Integer row = -3; row < 70; ++row) {
      std::unique_ptr<TppCellValue>& place = cells.At(column, row);
      ASSERT_EQ(place, nullptr);
      place = CreateCellValue(dtInteger);
      place->SetValue(Variant(column * 1000 + row));
      made[{column, row}] = place.get();
    }
  for (const auto& [ids, cell] : made) ASSERT_EQ(cells.At(ids.first, ids.second).get(), cell);
  std::size_t taken = 0;
  cells.TakeAll([&](Integer column, Integer row, std::unique_ptr<TppCellValue> cell) {
    EXPECT_EQ(made.at({column, row}), cell.get());
    EXPECT_EQ(cell->Value().AsInteger(), column * 1000 + row);
    ++taken;
  });
  EXPECT_EQ(taken, made.size());
  EXPECT_EQ(cells.At(0, 0), nullptr);
  cells.Clear();
}

TEST(CrossTabEngine, ANewInnerValueGoesBeforeItsGroupsSubtotalWithOrWithoutGrandTotal) {
  // East/Boston 1, West/NY 2, East/NY 4: East/NY arrives last and belongs before East's
  // subtotal column. Subtotals: East 1 + 4 = 5, West 2; grand total 7.
  for (bool grandTotal : {true, false}) {
    CrossTabFixture f;
    UseSales(f.rows, {Sale("East", "Boston", 1), Sale("West", "NY", 2), Sale("East", "NY", 4)});
    f.Add<TppColumnDef>("REGION");
    f.Add<TppColumnDef>("CITY");
    f.AddValue("Q", dcSum);
    f.crossTab->ShowTotals(ctttColumn, grandTotal);
    std::vector<std::string> expected = {
        "Sum of Q | REGION | CITY | . | . | .",
        "Sum of Q | East | East | <East> | West | <West>",
        "Sum of Q | Boston | NY | <East> | NY | <West>",
        "Total | 1 | 4 | 5 | 2 | 2",
    };
    if (grandTotal) {
      expected[0] += " | .";
      expected[1] += " | <Grand Total>";
      expected[2] += " | <Grand Total>";
      expected[3] += " | 7";
    }
    EXPECT_EQ(Dump(f.Calculate()), expected) << grandTotal;
  }
}

TEST(CrossTabEngine, TwoValuesGiveTwoRowsPerGroupPerSubtotalAndPerGrandTotal) {
  // Rows by region and city, a sum of Q and a count of cities. East/NY arrives between
  // East/Boston and East's subtotal rows; West opens a group after East's subtotals.
  CrossTabFixture f;
  UseSales(f.rows, {Sale("East", "Boston", 1), Sale("East", "NY", 4), Sale("West", "NY", 2)});
  f.Add<TppRowDef>("REGION");
  f.Add<TppRowDef>("CITY");
  f.AddValue("Q", dcSum);
  f.AddValue("CITY", dcCount);
  EXPECT_EQ(Dump(f.Calculate()), (std::vector<std::string>{
                                      "REGION | CITY | Data | Total",
                                      "East | Boston | Sum of Q | 1",
                                      "East | Boston | Count of CITY | 1",
                                      "East | NY | Sum of Q | 4",
                                      "East | NY | Count of CITY | 1",
                                      "<East/Sum of Q> | <East/Sum of Q> | <East/Sum of Q> | 5",
                                      "<East/Count of CITY> | <East/Count of CITY> | <East/Count of CITY> | 2",
                                      "West | NY | Sum of Q | 2",
                                      "West | NY | Count of CITY | 1",
                                      "<West/Sum of Q> | <West/Sum of Q> | <West/Sum of Q> | 2",
                                      "<West/Count of CITY> | <West/Count of CITY> | <West/Count of CITY> | 1",
                                      "<Total/Sum of Q> | <Total/Sum of Q> | <Total/Sum of Q> | 7",
                                      "<Total/Count of CITY> | <Total/Count of CITY> | <Total/Count of CITY> | 3",
                                  }));
}

TEST(CrossTabEngine, ARowAndAColumnDimensionCrossWithTotalsOnBothSides) {
  // Columns by region, rows by city. Boston: East 1; NY: East 4, West 2.
  CrossTabFixture f;
  UseSales(f.rows, {Sale("East", "NY", 4), Sale("West", "NY", 2), Sale("East", "Boston", 1)});
  f.Add<TppColumnDef>("REGION");
  f.Add<TppRowDef>("CITY");
  f.AddValue("Q", dcSum);
  TppMatrix& m = f.Calculate();
  EXPECT_EQ(Dump(m), (std::vector<std::string>{
                         "Sum of Q | REGION | . | .",
                         "CITY | East | West | <Grand Total>",
                         "Boston | 1 | . | 1",
                         "NY | 4 | 2 | 6",
                         "<Grand Total> | 5 | 2 | 7",
                     }));
  // Each cell names the element it is formatted by: a value cell its value definition, a
  // grand total the total def of the matching total.
  TppElement* valueDef = f.crossTab->ValueDefs(0);
  EXPECT_EQ(f.crossTab->Engine()->ElementByIndex(m.GetElementIndex(1, 2)), valueDef);
  EXPECT_EQ(f.crossTab->Engine()->ElementByIndex(m.GetElementIndex(3, 3)), f.crossTab->ColumnGrandTotals(0)->TotalDef());
  EXPECT_EQ(f.crossTab->Engine()->ElementByIndex(m.GetElementIndex(1, 4)), f.crossTab->RowGrandTotals(0)->TotalDef());
}

TEST(CrossTabEngine, EachCalcTypeAccumulatesIntoTheCellsType) {
  struct Case {
    TppDataType type;
    TppDBCalcType calc;
    std::vector<Variant> values;
    bool skipNulls;
    Variant expected;
  };
  const Variant null = Null();
  const Case cases[] = {
      {dtInteger, dcSum, {Variant(1), Variant(2), Variant(4)}, true, Variant(7)},
      {dtDouble, dcAverage, {Variant(1.0), Variant(2.0), Variant(4.0)}, true, Variant(7.0 / 3.0)},
      // An average in an integer cell is rounded: 7 / 3 gives 2.
      {dtInteger, dcAverage, {Variant(1), Variant(2), Variant(4)}, true, Variant(2)},
      // The first value replaces the new cell's zero.
      {dtInteger, dcMinimum, {Variant(5), Variant(3)}, true, Variant(3)},
      {dtInteger, dcMaximum, {Variant(-5), Variant(-3)}, true, Variant(-3)},
      {dtString, dcCount, {Variant("a"), null, Variant("b")}, true, Variant(2)},
      {dtString, dcCount, {Variant("a"), null, Variant("b")}, false, Variant(3)},
      // Past 32 bits a total stays exact.
      {dtInteger, dcSum, {Variant(2000000000), Variant(2000000000)}, true, Variant(Int64(4000000000))},
  };
  for (const Case& c : cases) {
    CrossTabFixture f;
    f.rows->SetAutoCreateFields(false);
    f.rows->DefineField("V", c.type, 8);
    std::vector<std::vector<Variant>> records;
    for (const Variant& value : c.values) records.push_back({value});
    f.rows->SetData({"V"}, records);
    TppValueDef* valueDef = f.AddValue("V", c.calc);
    valueDef->SetSkipNulls(c.skipNulls);
    TppMatrix& m = f.Calculate();
    // No dimensions: one column, the value's name over its total.
    ASSERT_EQ(m.ColumnCount(), 1);
    ASSERT_EQ(m.RowCount(), 2);
    EXPECT_EQ(CellText(m, 0, 0), valueDef->GetName());
    EXPECT_EQ(m.GetValue(0, 1), c.expected) << valueDef->GetName() << " " << VarToStr(m.GetValue(0, 1));
  }
}

TEST(CrossTabEngine, SkippedRecordsReachNoCellAndOnlyRecordsLeftOutForANullMakeAnEmptyGrid) {
  CrossTabFixture f;
  UseSales(f.rows, {Sale("East", "NY", 4), Sale(Null(), "NY", 2), Sale("West", "Boston", 1)});
  f.Add<TppColumnDef>("REGION");  // skips the record without a region
  f.AddValue("Q", dcSum);
  bool skipBoston = false;
  struct Skipper : TObject {
    bool* skipBoston = nullptr;
    void Traverse(TObject*, TppDataPipeline* pipeline, bool& skip) {
      skip = *skipBoston && pipeline->GetFieldValue("CITY").AsString() == "Boston";
    }
  } skipper;
  skipper.skipBoston = &skipBoston;
  f.crossTab->OnTraverseRecord = TppOnTraverseRecord(&skipper, &Skipper::Traverse);
  EXPECT_EQ(Dump(f.Calculate())[2], "Total | 4 | 1 | 5");
  // Counted from 1: the two records read, and one more for the end.
  EXPECT_EQ(f.crossTab->Engine()->RecordCount(), 3);
  skipBoston = true;
  EXPECT_EQ(Dump(f.Calculate())[2], "Total | 4 | 4");

  // Every record the traversal event skips, or none at all: no matrix. Every record left out
  // for its null: a grid without a group, whose grand total says so.
  skipBoston = false;
  f.rows->Close();
  f.rows->SetData({"REGION", "CITY", "Q"}, {Sale("West", "Boston", 1)});
  skipBoston = true;
  f.crossTab->Engine()->Calculate();
  EXPECT_EQ(f.crossTab->Matrix(), nullptr);
  f.rows->Close();
  f.rows->SetData({"REGION", "CITY", "Q"}, {Sale(Null(), "NY", 2)});
  EXPECT_EQ(Dump(f.Calculate()),
            (std::vector<std::string>{"Sum of Q | REGION | .", "Sum of Q |  | <Grand Total>", "Total | . | ."}));
  EXPECT_EQ(f.crossTab->Engine()->LeftOutCount(), 1);
  f.rows->Close();
  f.rows->SetData({"REGION", "CITY", "Q"}, {});
  f.crossTab->Engine()->Calculate();
  EXPECT_EQ(f.crossTab->Matrix(), nullptr);
}

TEST(CrossTabEngine, ThePipelineIsLeftWhereItWas) {
  CrossTabFixture f;
  UseSales(f.rows, {Sale("East", "NY", 4), Sale("West", "NY", 2), Sale("East", "Boston", 1)});
  f.Add<TppColumnDef>("REGION");
  f.AddValue("Q", dcSum);
  f.rows->Open();
  f.rows->First();
  f.rows->Next();
  const Integer cursor = f.rows->Cursor();
  const Integer recordIndex = f.rows->RecordIndex();
  const Integer traversals = f.rows->TraversalCount();
  const TppDataPipelineState state = f.rows->State();
  f.Calculate();
  EXPECT_EQ(f.rows->Cursor(), cursor);
  EXPECT_EQ(f.rows->RecordIndex(), recordIndex);
  EXPECT_EQ(f.rows->TraversalCount(), traversals);
  EXPECT_EQ(f.rows->State(), state);
}

TEST(CrossTabEngine, ADefinitionOnAFieldThePipelineLacksStopsTheCalculation) {
  CrossTabFixture f;
  UseSales(f.rows, {Sale("East", "NY", 4)});
  TppColumnDef* region = f.Add<TppColumnDef>("REGION");
  region->SetFieldName("NOPE");
  region->SetFieldAlias("Nope");
  f.AddValue("Q", dcSum);
  try {
    f.crossTab->Engine()->Calculate();
    ADD_FAILURE() << "no error";
  } catch (const EPrintError& e) {
    EXPECT_EQ(e.Message(), "CrossTab: CrossTab1 references field 'Nope'which is not a field of data pipeline: Sales.");
  }
  EXPECT_EQ(f.crossTab->Matrix(), nullptr);
}

TEST(CrossTabEngine, HandlersSeeEveryCellUpdateAndTheCalculationsBounds) {
  // OnCalcDimensionValue doubles what is stored: the East cell, the grand total and the
  // West cell each see their new value before it is kept.
  CrossTabFixture f;
  UseSales(f.rows, {Sale("East", "NY", 4), Sale("West", "NY", 2)});
  f.Add<TppColumnDef>("REGION");
  f.AddValue("Q", dcSum);
  struct Spy : TObject {
    std::vector<std::string> log;
    void Before(TObject*) { log.push_back("before"); }
    void After(TObject*) { log.push_back("after"); }
    void Calc(TObject*, TppDimension*, Variant& value) {
      log.push_back(VarToStr(value));
      value = Variant(value.AsInteger() * 10);
    }
  } spy;
  f.crossTab->BeforeCalc = TNotifyEvent(&spy, &Spy::Before);
  f.crossTab->AfterCalc = TNotifyEvent(&spy, &Spy::After);
  f.crossTab->OnCalcDimensionValue = TppOnCalcDimensionValue(&spy, &Spy::Calc);
  EXPECT_EQ(Dump(f.Calculate())[2], "Total | 40 | 20 | 420");
  // East 0 + 4; grand total 0 + 4; West 0 + 2; grand total 40 + 2, each stored ten times over.
  EXPECT_EQ(spy.log, (std::vector<std::string>{"before", "4", "4", "2", "42", "after"}));
  // The handlers need no parameter list, and nobody else listens: none is built.
  EXPECT_EQ(f.crossTab->EventListsBuilt(), 0);

  // A subscriber of the cell event alone gets one list per cell update, and only those.
  struct CellListener : TppCommunicator {
    CellListener() : TppCommunicator(nullptr) { EventNotifies().Include(ppEvent::CrossTabCalcDimensionValue); }
    void EventNotify(TObject*, Integer, TraParamList* aParams) override { heard += aParams ? 1 : 100; }
    int heard = 0;
  } listener;
  f.crossTab->AddEventNotify(&listener);
  f.Calculate();
  EXPECT_EQ(listener.heard, 4);
  EXPECT_EQ(f.crossTab->EventListsBuilt(), 4);
  f.crossTab->RemoveEventNotify(&listener);
}

TEST(CrossTabEngine, EveryCellMatchesTotalsWorkedOutFromTheRawRows) {
  // Two column and two row dimensions over a few hundred seeded rows, some quantities null,
  // with a sum of Q and, in the second round, also a count of Q. The reference adds each
  // combination of the four values up with std::map, with "*" for a dimension a total runs
  // over; a cell where a column subtotal meets a row subtotal has no reference and must stay
  // empty, as must every combination no row has.
  for (int valueCount : {1, 2}) {
    CrossTabFixture f;
    const char* regions[] = {"EAST", "WEST", "NORTH"};
    const char* cities[] = {"A", "B", "C", "D"};
    const char* years[] = {"2024", "2025"};
    const char* kinds[] = {"P", "Q", "R"};
    f.rows->SetAutoCreateFields(false);
    f.rows->DefineField("REGION", dtString, 10);
    f.rows->DefineField("CITY", dtString, 10);
    f.rows->DefineField("YEAR", dtString, 10);
    f.rows->DefineField("KIND", dtString, 10);
    f.rows->DefineField("Q", dtInteger, 4);
    std::vector<std::vector<Variant>> records;
    using Key = std::array<std::string, 4>;  // region, city, year, kind
    std::map<Key, Int64> sums, counts;
    std::map<Key, bool> seen;
    unsigned seed = 12345;
    auto next = [&seed](unsigned n) {
      seed = seed * 1103515245u + 12345u;
      return (seed >> 16) % n;
    };
    for (int i = 0; i < 300; ++i) {
      const Key key{regions[next(3)], cities[next(4)], years[next(2)], kinds[next(3)]};
      const bool isNull = next(10) == 0;
      const Integer q = static_cast<Integer>(next(1000));
      records.push_back({Variant(key[0]), Variant(key[1]), Variant(key[2]), Variant(key[3]), isNull ? Null() : Variant(q)});
      for (int mask = 0; mask < 16; ++mask) {
        Key total = key;
        for (int d = 0; d < 4; ++d)
          if (mask & (1 << d)) total[static_cast<std::size_t>(d)] = "*";
        seen[total] = true;
        if (!isNull) {
          sums[total] += q;
          counts[total] += 1;
        }
      }
    }
    f.rows->SetData({"REGION", "CITY", "YEAR", "KIND", "Q"}, records);
    f.Add<TppColumnDef>("REGION");
    f.Add<TppColumnDef>("CITY");
    f.Add<TppRowDef>("YEAR");
    f.Add<TppRowDef>("KIND");
    f.AddValue("Q", dcSum);
    if (valueCount == 2) f.AddValue("Q", dcCount);
    TppMatrix& m = f.Calculate();
    ASSERT_EQ(m.CaptionRowCount, 3);
    ASSERT_EQ(m.CaptionColumnCount, valueCount == 1 ? 2 : 3);
    const Integer last = m.CaptionColumnCount - 1;

    // What a column or row stands for: its two values, "*" where it totals; a row also
    // names its value definition.
    auto columnKey = [&m](Integer column) -> std::array<std::string, 2> {
      if (!m.IsTotalColumn(column)) return {VarToStr(m.GetValue(column, 1)), VarToStr(m.GetValue(column, 2))};
      if (m.GetLevel(column, 2) == 0) return {VarToStr(m.GetValue(column, 1)), "*"};
      return {"*", "*"};
    };
    auto rowKey = [&m](Integer row) -> std::array<std::string, 2> {
      if (!m.IsTotalRow(row)) return {VarToStr(m.GetValue(0, row)), VarToStr(m.GetValue(1, row))};
      if (m.GetLevel(1, row) == 0) return {VarToStr(m.GetValue(0, row)), "*"};
      return {"*", "*"};
    };
    auto valueOf = [&m, last, valueCount](Integer row) -> int {
      if (valueCount == 1) return 0;
      if (m.IsTotalRow(row)) return m.GetValueDefIndex(last, row);
      return VarToStr(m.GetValue(last, row)) == "Sum of Q" ? 0 : 1;
    };
    std::vector<std::array<std::string, 2>> columnOrder, rowOrder;
    int compared = 0;
    for (Integer column = m.CaptionColumnCount; column < m.ColumnCount(); ++column) {
      columnOrder.push_back(columnKey(column));
      for (Integer row = m.CaptionRowCount; row < m.RowCount(); ++row) {
        const auto c = columnKey(column);
        const auto r = rowKey(row);
        const Key key{c[0], c[1], r[0], r[1]};
        const int value = valueOf(row);
        const bool bothSubTotals = c[0] != "*" && c[1] == "*" && r[0] != "*" && r[1] == "*";
        const std::string where = key[0] + "/" + key[1] + "/" + key[2] + "/" + key[3] + " value " + std::to_string(value);
        if (bothSubTotals || !seen.count(key)) {
          EXPECT_TRUE(m.GetEmpty(column, row)) << where;
          continue;
        }
        ASSERT_FALSE(m.GetEmpty(column, row)) << where;
        std::map<Key, Int64>& reference = value == 0 ? sums : counts;
        EXPECT_EQ(m.GetValue(column, row).AsInt64(), reference.count(key) ? reference[key] : 0) << where;
        ++compared;
      }
    }
    for (Integer row = m.CaptionRowCount; row < m.RowCount(); row += valueCount) {
      rowOrder.push_back(rowKey(row));
      for (int i = 0; i < valueCount; ++i) {
        EXPECT_EQ(rowKey(row + i), rowKey(row)) << row;  // the rows of a group, value def 0 first
        EXPECT_EQ(valueOf(row + i), i) << row;
      }
    }
    // Every column and row group once, sorted, each group followed by its subtotal, the
    // grand total last.
    auto expectedOrder = [](const auto& outer, const auto& inner) {
      std::vector<std::array<std::string, 2>> order;
      for (const char* a : outer) {
        for (const char* b : inner) order.push_back({a, b});
        order.push_back({a, "*"});
      }
      std::sort(order.begin(), order.end(), [](const auto& x, const auto& y) {
        return x[0] != y[0] ? x[0] < y[0] : (x[1] == "*" ? false : y[1] == "*" ? true : x[1] < y[1]);
      });
      order.push_back({"*", "*"});
      return order;
    };
    EXPECT_EQ(columnOrder, expectedOrder(regions, cities));
    EXPECT_EQ(rowOrder, expectedOrder(years, kinds));
    EXPECT_GT(compared, 100 * valueCount);
  }
}

namespace {

// Stands in for the report's code module: hears the crosstab's events with their parameters
// and answers through the var ones, as a script handler does.
class TScriptStandIn : public TppCommunicator {
  KOVAR_CLASS(TScriptStandIn, TppCommunicator)

  TScriptStandIn() : TppCommunicator(nullptr) {
    for (Integer id : {ppEvent::CrossTabGetDimensionValue, ppEvent::CrossTabTraverseRecord, ppEvent::CrossTabBeforeCalc,
                       ppEvent::CrossTabAfterCalc})
      EventNotifies().Include(id);
  }
  void EventNotify(TObject*, Integer aEventID, TraParamList* aParams) override {
    if (ids.empty() || ids.back() != aEventID) ids.push_back(aEventID);
    if (aEventID == ppEvent::CrossTabTraverseRecord) {
      TObject* pipeline = nullptr;
      aParams->ReadParamValue(0, &pipeline);
      const bool skip = static_cast<TppDataPipeline*>(pipeline)->GetFieldValue("CITY").AsString() == "Boston";
      aParams->WriteParamValue(1, &skip);
    } else if (aEventID == ppEvent::CrossTabGetDimensionValue) {
      // Regions are grouped by their first letter; values (dimensions too) are left alone.
      TObject* dimension = nullptr;
      aParams->ReadParamValue(0, &dimension);
      if (!dynamic_cast<TppColumnDef*>(dimension)) return;
      Variant value;
      aParams->ReadParamValue(1, &value);
      if (!value.IsNull()) value = Variant(value.AsString().substr(0, 1));
      aParams->WriteParamValue(1, &value);
    }
  }

  std::vector<Integer> ids;
};

}  // namespace

TEST(CrossTabEngine, ScriptHandlersReceiveTheEventsAndAnswerThroughTheirVarParameters) {
  CrossTabFixture f;
  UseSales(f.rows, {Sale("East", "NY", 4), Sale("West", "Boston", 2), Sale("Eden", "NY", 1), Sale("Wake", "NY", 8)});
  f.Add<TppColumnDef>("REGION");
  f.AddValue("Q", dcSum);
  TScriptStandIn script;
  f.crossTab->AddEventNotify(&script);
  // West/Boston is skipped; East and Eden make E, Wake makes W.
  EXPECT_EQ(Dump(f.Calculate()), (std::vector<std::string>{
                                     "Sum of Q | REGION | . | .",
                                     "Sum of Q | E | W | <Grand Total>",
                                     "Total | 5 | 8 | 13",
                                 }));
  EXPECT_EQ(script.ids.front(), ppEvent::CrossTabBeforeCalc);
  EXPECT_EQ(script.ids.back(), ppEvent::CrossTabAfterCalc);
  f.crossTab->RemoveEventNotify(&script);
}

TEST(CrossTabEngine, EveryCellNamesTheElementThatFormatsIt) {
  // One record, two column, two row and two value definitions. Columns: two row captions,
  // the value names, East/A, East's subtotal, the grand total; rows: field labels, the two
  // column values, the group (one row per value), the 2024 subtotal rows, the grand totals.
  CrossTabFixture f;
  f.rows->SetAutoCreateFields(false);
  for (const char* name : {"REGION", "CITY", "YEAR", "KIND"}) f.rows->DefineField(name, dtString, 10);
  f.rows->DefineField("Q", dtInteger, 4);
  f.rows->SetData({"REGION", "CITY", "YEAR", "KIND", "Q"},
                  {{Variant("East"), Variant("A"), Variant("2024"), Variant("P"), Variant(5)}});
  TppColumnDef* region = f.Add<TppColumnDef>("REGION");
  f.Add<TppColumnDef>("CITY");
  TppRowDef* year = f.Add<TppRowDef>("YEAR");
  f.Add<TppRowDef>("KIND");
  f.AddValue("Q", dcSum);
  f.AddValue("Q", dcCount);
  TppMatrix& m = f.Calculate();
  ASSERT_EQ(m.ColumnCount(), 6);
  ASSERT_EQ(m.RowCount(), 9);
  TppCrossTab* ct = f.crossTab;
  auto element = [&](Integer column, Integer row) { return ct->Engine()->ElementByIndex(m.GetElementIndex(column, row)); };
  for (int i = 0; i < 2; ++i) {
    const Integer group = 3 + i, subTotal = 5 + i, grand = 7 + i;
    EXPECT_EQ(element(3, group), ct->ValueDefs(i)) << i;
    EXPECT_EQ(element(4, group), region->SubTotals(i)->TotalDef()) << i;
    EXPECT_EQ(element(5, group), ct->ColumnGrandTotals(i)->TotalDef()) << i;
    EXPECT_EQ(element(3, subTotal), year->SubTotals(i)->TotalDef()) << i;
    EXPECT_EQ(element(4, subTotal), year->SubTotals(i)->TotalDef()) << i;
    EXPECT_EQ(element(3, grand), ct->RowGrandTotals(i)->TotalDef()) << i;
    EXPECT_EQ(element(4, grand), ct->RowGrandTotals(i)->TotalDef()) << i;
    EXPECT_EQ(element(5, grand), ct->ColumnGrandTotals(i)->TotalDef()) << i;
    EXPECT_EQ(element(2, group), ct->ValueDefs(i)->CaptionDef()) << i;
    EXPECT_EQ(element(0, subTotal), year->SubTotals(i)->CaptionDef()) << i;
    EXPECT_EQ(element(0, grand), ct->RowGrandTotals(i)->CaptionDef()) << i;
  }
  EXPECT_EQ(element(0, 3), year);
  EXPECT_EQ(element(3, 1), region);
  EXPECT_EQ(element(4, 1), region->SubTotals(0)->CaptionDef());
  EXPECT_EQ(element(5, 1), ct->ColumnGrandTotals(0)->CaptionDef());
  // The field labels carry their own dimension, the "Data" corner the first value's caption.
  EXPECT_EQ(element(3, 0), region);
  EXPECT_EQ(element(0, 2), year);
  EXPECT_EQ(CellText(m, 2, 2), "Data");
  EXPECT_EQ(element(2, 2), ct->ValueDefs(0)->CaptionDef());
  // The subtotal column meets the subtotal rows without a value; the count row counts one.
  EXPECT_TRUE(m.GetEmpty(4, 5));
  EXPECT_EQ(CellText(m, 3, 4), "1");
  EXPECT_EQ(CellText(m, 5, 8), "1");
}

namespace {

// The standard renderer's texts without its page fitting.
class TTextOnlyRenderer : public TppCrossTabRenderer {
 public:
  using TppCrossTabRenderer::TppCrossTabRenderer;
  Integer FitPage(TppMatrix*, Integer, Integer, IppDeviceResolution*) override { return 0; }
  void DrawPage(TppPage*, Integer, Integer) override {}
};

}  // namespace

TEST(CrossTabCellText, TotalsReadAsTheirGroupAndValuesThroughTheirEvents) {
  // Columns by region and city with subtotals, rows by year with a null year kept. Columns:
  // year captions, East/Boston, East's subtotal, West/NY, West's subtotal, grand total; rows:
  // labels, regions, cities, 2024, the null year (last), the grand total.
  CrossTabFixture f;
  f.rows->SetAutoCreateFields(false);
  for (const char* name : {"REGION", "CITY", "YEAR"}) f.rows->DefineField(name, dtString, 10);
  f.rows->DefineField("Q", dtInteger, 4);
  f.rows->SetData({"REGION", "CITY", "YEAR", "Q"}, {{Variant("East"), Variant("Boston"), Variant("2024"), Variant(1)},
                                                   {Variant("West"), Variant("NY"), Null(), Variant(2)}});
  f.Add<TppColumnDef>("REGION");
  f.Add<TppColumnDef>("CITY");
  f.Add<TppRowDef>("YEAR")->SetSkipNulls(false);
  f.AddValue("Q", dcSum);
  struct Handler : TObject {
    void ValueText(TObject*, TppElement*, Integer, Integer, const String&, const Variant&, String& text) { text += "!"; }
  } handler;
  f.crossTab->OnGetValueText = TppOnGetDimensionText(&handler, &Handler::ValueText);
  TppMatrix& m = f.Calculate();
  ASSERT_EQ(m.ColumnCount(), 6);
  ASSERT_EQ(m.RowCount(), 6);
  TTextOnlyRenderer renderer(f.crossTab);
  struct Case {
    Integer column, row;
    std::string text;
  };
  const Case cases[] = {
      {2, 1, "East Total"}, {2, 2, "East Total"}, {4, 1, "West Total"}, {5, 1, "Grand Total"},
      {0, 3, "2024"},       {0, 4, "(blank)"},    {0, 5, "Grand Total"},
      {1, 1, "East"},       {1, 2, "Boston"},     {1, 3, "1!"},          {3, 4, "2!"},
      {3, 3, "!"},  // no record: an empty text, which the handler still sees
      {2, 3, "1"},          {5, 5, "3"},  // totals go through their own event
  };
  for (const Case& c : cases) EXPECT_EQ(renderer.GetCellText(c.column, c.row), c.text) << c.column << "," << c.row;

  // The tracker sees a change to the left of a caption run.
  TppCrosstabValueTracker tracker(&m, [&renderer](Integer column, Integer row) { return renderer.GetCellText(column, row); });
  tracker.SetColumn(0);
  EXPECT_FALSE(tracker.Changed(3));
  EXPECT_TRUE(tracker.Changed(4));
  tracker.TakeSnapshot(4);
  EXPECT_FALSE(tracker.Changed(4));
}

TEST(CrossTabCellText, AGrandTotalSaysHowManyRecordsItLeftOut) {
  // Regions across; the record without a region is left out while Skip Nulls is on.
  const struct {
    bool skipNulls;
    std::vector<std::vector<Variant>> sales;
    std::string caption;
  } cases[] = {
      {true, {Sale("East", "NY", 4), Sale(Null(), "NY", 2), Sale("West", "Boston", 1)}, "Grand Total (1 record left out)"},
      {true, {Sale(Null(), "NY", 4), Sale(Null(), "NY", 2), Sale("West", "Boston", 1)}, "Grand Total (2 records left out)"},
      // Every record left out: the grid has nothing but its grand total, which still says so.
      {true, {Sale(Null(), "NY", 4)}, "Grand Total (1 record left out)"},
      {true, {Sale(Null(), "NY", 4), Sale(Null(), "Boston", 2), Sale(Null(), "NY", 1)}, "Grand Total (3 records left out)"},
      {true, {Sale("East", "NY", 4), Sale("West", "Boston", 1)}, "Grand Total"},
      {false, {Sale("East", "NY", 4), Sale(Null(), "NY", 2), Sale("West", "Boston", 1)}, "Grand Total"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    CrossTabFixture f;
    UseSales(f.rows, c.sales);
    f.Add<TppColumnDef>("REGION")->SetSkipNulls(c.skipNulls);
    f.AddValue("Q", dcSum);
    f.crossTab->Engine()->Calculate();
    ASSERT_NE(f.crossTab->Matrix(), nullptr);
    const TppMatrix& m = *f.crossTab->Matrix();
    TTextOnlyRenderer renderer(f.crossTab);
    std::vector<std::string> grandTotals;
    for (Integer row = 0; row < m.RowCount(); ++row)
      for (Integer column = 0; column < m.ColumnCount(); ++column)
        if (const std::string text = renderer.GetCellText(column, row); text.rfind("Grand Total", 0) == 0)
          grandTotals.push_back(text);
    EXPECT_EQ(grandTotals, std::vector<std::string>{c.caption});
  }
}

TEST(CrossTabCellText, RowTotalsAmongSeveralValuesNameTheirValue) {
  // As in the two-value dump above: rows 5 and 6 are East's subtotals, 11 and 12 the grand totals.
  CrossTabFixture f;
  UseSales(f.rows, {Sale("East", "Boston", 1), Sale("East", "NY", 4), Sale("West", "NY", 2)});
  f.Add<TppRowDef>("REGION");
  f.Add<TppRowDef>("CITY");
  f.AddValue("Q", dcSum);
  f.AddValue("CITY", dcCount);
  f.Calculate();
  TTextOnlyRenderer renderer(f.crossTab);
  EXPECT_EQ(renderer.GetCellText(0, 5), "East Sum of Q");
  EXPECT_EQ(renderer.GetCellText(1, 6), "East Count of CITY");
  EXPECT_EQ(renderer.GetCellText(0, 11), "Sum of Q");
  EXPECT_EQ(renderer.GetCellText(2, 12), "Count of CITY");
  EXPECT_EQ(renderer.GetCellText(2, 0), "Data");
}

namespace {

std::string ParamsText(const TraParamList* params) {
  if (!params) return "none";
  std::string text;
  for (int i = 0; i < params->Count(); ++i) {
    TraParamRec rec;
    params->GetParamRec(i, rec);
    text += (rec.IsConst ? "const " : "") + std::string(rec.IsVar ? "var " : "") + rec.Name + ":" +
            raDataTypeToString(rec.DataType) + (rec.ClassType ? "(" + rec.ClassType->ClassName() + ")" : "") +
            (rec.TypeName.empty() ? "" : "<" + rec.TypeName + ">") + "; ";
  }
  return text;
}

// Keeps, per event, the parameters it was sent with as text.
class TEventRecorder : public TppCommunicator {
  KOVAR_CLASS(TEventRecorder, TppCommunicator)

  TEventRecorder() : TppCommunicator(nullptr) {
    for (Integer id = ppEvent::CrossTabCalcDimensionValue; id <= ppEvent::CrossTabAfterCalc; ++id)
      EventNotifies().Include(id);
  }
  void EventNotify(TObject*, Integer aEventID, TraParamList* aParams) override {
    received[aEventID] = ParamsText(aParams);
  }

  std::map<Integer, std::string> received;
};

}  // namespace

// What a script handler is declared with is what the crosstab sends, event by event.
TEST(CrossTabEngine, EachEventSendsTheParametersItsScriptDescriptionDeclares) {
  InitializeCrossTabLibrary();
  CrossTabFixture f;
  UseSales(f.rows, {Sale("East", "NY", 4)});
  TppColumnDef* region = f.Add<TppColumnDef>("REGION");
  TppValueDef* q = f.AddValue("Q", dcSum);
  TEventRecorder recorder;
  f.crossTab->AddEventNotify(&recorder);
  String text;
  Variant value(1);
  bool skip = false;
  TppCrossTab* c = f.crossTab;
  c->DoCalcDimensionValue(q, value);
  c->DoFormatCell(q, 1, 2);
  c->DoGetCaptionText(region, 1, 0, "", value, text);
  c->DoGetDimensionName(region, text);
  c->DoGetDimensionCaption(region, text);
  c->DoGetDimensionValue(region, value, skip);
  c->DoGetTotalCaptionText(q, 2, 2, text);
  c->DoGetTotalValueText(q, 2, 2, "", value, text);
  c->DoGetValueText(q, 1, 2, "", value, text);
  c->DoTraverseRecord(f.rows, skip);
  c->DoBeforeCalc();
  c->DoAfterCalc();
  f.crossTab->RemoveEventNotify(&recorder);

  const std::pair<const char*, Integer> events[] = {
      {"OnCalcDimensionValue", 54}, {"OnFormatCell", 55},          {"OnGetCaptionText", 56},
      {"OnGetDimensionName", 57},   {"OnGetDimensionCaption", 58}, {"OnGetDimensionValue", 59},
      {"OnGetTotalCaptionText", 60}, {"OnGetTotalValueText", 61},  {"OnGetValueText", 62},
      {"OnTraverseRecord", 63},     {"BeforeCalc", 64},            {"AfterCalc", 65}};
  TraRTTIClass rtti = TraRTTIClassRegistry::GetRTTIClass(TppCrossTab::StaticClass());
  ASSERT_NE(rtti, nullptr);
  ASSERT_EQ(recorder.received.size(), 12u);
  for (const auto& [name, id] : events) {
    SCOPED_TRACE(name);
    TraPropRec rec;
    ASSERT_TRUE(rtti->GetPropRec(TppCrossTab::StaticClass(), name, rec));
    EXPECT_EQ(rec.EventID, id);
    EXPECT_EQ(recorder.received[id], ParamsText(rec.Params.get()));
  }
  // Worked out from the declarations themselves, for one event of each shape.
  EXPECT_EQ(recorder.received[59], "aDimension:Class(TppDimension); var aValue:Variant; var aSkip:Boolean; ");
  EXPECT_EQ(recorder.received[62], "aElement:Class(TppElement); aColumn:Integer; aRow:Integer; const "
                                   "aDisplayFormat:String; aValue:Variant; var aText:String; ");
  EXPECT_EQ(recorder.received[63], "aDataPipeline:Class(TppDataPipeline); var aSkipRecord:Boolean; ");
  EXPECT_EQ(recorder.received[64], "none");
}

namespace {

// Rows whose bookmarks are counted: one taken and not freed is a bookmark held.
class TBookmarkCountingRows : public TppRowsPipeline {
  KOVAR_CLASS(TBookmarkCountingRows, TppRowsPipeline)
  using TppRowsPipeline::TppRowsPipeline;
  TppBookmark GetBookmark() override {
    ++held;
    return inherited::GetBookmark();
  }
  void FreeBookmark(TppBookmark& bookmark) override {
    --held;
    inherited::FreeBookmark(bookmark);
  }
  int held = 0;
};

}  // namespace

TEST(CrossTabEngine, AHandlerRaisingOnTheThirdRecordLeavesThePipelineAsItWas) {
  CrossTabFixture f;
  auto* rows = new TBookmarkCountingRows(&f.form);
  UseSales(rows, {Sale("East", "NY", 4), Sale("West", "NY", 2), Sale("East", "Boston", 1), Sale("West", "LA", 8)});
  f.crossTab->SetDataPipeline(rows);
  f.Add<TppColumnDef>("REGION");
  f.AddValue("Q", dcSum);
  rows->Open();
  rows->First();
  rows->Next();
  const Integer cursor = rows->Cursor(), recordIndex = rows->RecordIndex(), traversals = rows->TraversalCount();
  const TppDataPipelineState state = rows->State();
  struct Raiser : TObject {
    int records = 0;
    void Traverse(TObject*, TppDataPipeline*, bool&) {
      if (++records == 3) throw EPrintError("third record");
    }
  } raiser;
  f.crossTab->OnTraverseRecord = TppOnTraverseRecord(&raiser, &Raiser::Traverse);
  EXPECT_THROW(f.crossTab->Engine()->Calculate(), EPrintError);
  EXPECT_EQ(raiser.records, 3);
  EXPECT_EQ(f.crossTab->Matrix(), nullptr);
  EXPECT_EQ(rows->Cursor(), cursor);
  EXPECT_EQ(rows->RecordIndex(), recordIndex);
  EXPECT_EQ(rows->TraversalCount(), traversals);
  EXPECT_EQ(rows->State(), state);
  EXPECT_EQ(rows->held, 0);
}

TEST(CrossTabEngine, ASkippedRegionLeavesEveryTotalAndA64BitDimensionSortsItsNumbers) {
  // Region across, city down: skipping West's records takes West out of the column, the city
  // subtotals and both grand totals.
  CrossTabFixture f;
  UseSales(f.rows, {Sale("East", "NY", 4), Sale("West", "NY", 2), Sale("East", "LA", 1), Sale("West", "LA", 8)});
  f.Add<TppColumnDef>("REGION");
  f.Add<TppRowDef>("CITY");
  f.AddValue("Q", dcSum);
  struct Skipper : TObject {
    void Traverse(TObject*, TppDataPipeline* pipeline, bool& skip) {
      skip = pipeline->GetFieldValue("REGION").AsString() == "West";
    }
  } skipper;
  f.crossTab->OnTraverseRecord = TppOnTraverseRecord(&skipper, &Skipper::Traverse);
  EXPECT_EQ(Dump(f.Calculate()), (std::vector<std::string>{
                                     "Sum of Q | REGION | .",
                                     "CITY | East | <Grand Total>",
                                     "LA | 1 | 1",
                                     "NY | 4 | 4",
                                     "<Grand Total> | 5 | 5",
                                 }));

  // A column dimension over a 64-bit field: 5, 3, 5 give the columns 3 and 5.
  CrossTabFixture g;
  g.rows->SetAutoCreateFields(false);
  g.rows->DefineField("N", dtLargeInt, 8);
  g.rows->DefineField("Q", dtInteger, 4);
  g.rows->SetData({"N", "Q"}, {{Variant(Int64(5)), Variant(1)}, {Variant(Int64(3)), Variant(2)},
                               {Variant(Int64(5)), Variant(4)}});
  g.Add<TppColumnDef>("N");
  g.AddValue("Q", dcSum);
  EXPECT_EQ(Dump(g.Calculate()), (std::vector<std::string>{
                                     "Sum of Q | N | . | .",
                                     "Sum of Q | 3 | 5 | <Grand Total>",
                                     "Total | 2 | 5 | 7",
                                 }));
}
