// Rebuilding a query's available lists after one change: a meta data source of 1,000 or 5,000
// tables of 100 fields each, a query of 20 selected tables with 10 select fields, a group-by and
// an order-by field per table. The query's rebuild (all tables, the available fields, the select,
// group-by, order-by and criteria lists) is timed against a loop that builds the same lists from
// the same meta data with one std::unordered_set pass each; the lists are compared first.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <unordered_set>

#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"
#include "report/dataaccess/MetaData.h"
#include "report/dataaccess/SQL.h"
#include "report/engine/Field.h"
#include "report/foundation/ReportErrors.h"

namespace {

constexpr int kFieldsPerTable = 100;
constexpr int kSelectedTables = 20;
// Read by TdaBenchSession::GetTableNames and set by the Fixture constructor, so it must hold the
// size before the query first asks for tables.
int tableCount = 0;

// Pads with leading zeros, so that sorting by text gives the numeric order: ("T", 50, 4) gives
// T0050. A number wider than the width is kept whole.
String Numbered(const char* prefix, int number, int width) {
  String digits = IntToStr(number);
  while (static_cast<int>(digits.size()) < width) digits = "0" + digits;
  return prefix + digits;
}

class TdaBenchDatabase : public TppCommunicator {
  KOVAR_CLASS(TdaBenchDatabase, TppCommunicator)
  TdaBenchDatabase(TComponent* AOwner, const String& aName) : TppCommunicator(AOwner), name_(aName) {}
  const String& DatabaseName() const { return name_; }

 private:
  String name_;
};

// Every table has the same 100 columns: integers and texts in turn.
class TdaBenchDataSet : public TdaDataSet {
  KOVAR_CLASS(TdaBenchDataSet, TdaDataSet)
  using OwnerType = TComponent;
  explicit TdaBenchDataSet(TComponent* AOwner) : TdaDataSet(AOwner) {}
  // Starts from an empty list, so a repeated call does not double the columns. F000 is an integer,
  // F001 a string, and so on up to F099.
  void BuildFieldList() override {
    ClearFieldList();
    for (int i = 0; i < kFieldsPerTable; ++i) {
      TppField* field = AddField();
      field->SetTableName(DataName());
      field->SetFieldName(Numbered("F", i, 3));
      field->SetDataType(i % 2 ? dtString : dtInteger);
      field->SetFieldLength(10);
    }
  }
  // The lists are built from tables and their fields, so no SQL has to be run; a call that tries
  // to do so fails with an exception.
  void GetFieldsForSQL(std::vector<std::unique_ptr<TppField>>&, TStrings&) override {
    throw EDataError("not a database");
  }
  Integer GetMaxFieldAliasLength() override { return 31; }

 protected:
  void Open() override {}
  void Close() override {}
};

class TdaBenchSession : public TdaEngineSession {
  KOVAR_CLASS(TdaBenchSession, TdaEngineSession)
  using OwnerType = TComponent;
  explicit TdaBenchSession(TComponent* AOwner) : TdaEngineSession(AOwner) {}
  String GetSessionTypeName() const override { return "BenchSession"; }
  TClass GetDataSetClass() const override { return TdaBenchDataSet::StaticClass(); }
  // A name that is not found gets a new database object owned by the session, so the caller does
  // not free the result.
  TObject* GetDatabaseForName(const String& aDatabaseName) override {
    if (auto* database = FindDatabase<TdaBenchDatabase>(aDatabaseName)) return database;
    return new TdaBenchDatabase(this, aDatabaseName);
  }
  void GetDatabaseNames(TStrings& aList) override { aList.Clear(); }
  TppDatabaseType GetDatabaseType(const String&) override { return dtADS; }
  void GetTableNames(const String&, TStrings& aList) override {
    aList.Clear();
    for (int i = 0; i < tableCount; ++i) aList.Add(Numbered("T", i, 4));
  }
  TppDatabaseTypes GetValidDatabaseTypes() override { return ppDatabaseTypeBit(dtADS); }
};

struct Lists {
  std::vector<String> all, tables, select, groupBy, orderBy, criteria;
  // Compares the vectors element by element, so two results are equal only if their order agrees
  // as well as their contents.
  bool operator==(const Lists&) const = default;
};

// The control character between the parts keeps pairs apart that would otherwise run together,
// such as AB with C and A with BC. Upper case makes the match ignore case.
String Key(const String& table, const String& name) { return AnsiUpperCase(table) + "\x1f" + AnsiUpperCase(name); }

// The same lists straight from the meta data, one hash set pass each.
Lists Baseline(TdaSQL& sql, TdaSession& session) {
  Lists lists;
  TdaMetaTableList tables;
  daGetMetaDataManager().GetTables(&session, nullptr, sql.DatabaseName(), tables);
  std::vector<std::pair<String, String>> all;  // alias, name
  for (const auto& table : tables) all.emplace_back(AnsiUpperCase(table->Alias), table->FullName());
  // Sorts by upper-case alias and then by full name. The order matters because the result is
  // compared position by position with the query's list.
  std::sort(all.begin(), all.end());
  // Holds bare table names but is looked up by full name below. The two agree here because the
  // generated names, such as T0050, have no owner part.
  std::unordered_set<String> selectedTables;
  for (int i = 0; i < sql.SelectedTableCount(); ++i)
    selectedTables.insert(AnsiUpperCase(sql.SelectedTables(i)->TableName()));
  for (const auto& entry : all) {
    lists.all.push_back(entry.second);
    if (!selectedTables.count(AnsiUpperCase(entry.second))) lists.tables.push_back(entry.second);
  }
  // Keeps the created fields alive while the lists are filled. With 20 tables of 100 fields it
  // holds 2,000, in the order of the selected tables.
  std::vector<std::unique_ptr<TdaField>> fields;
  for (int i = 0; i < sql.SelectedTableCount(); ++i) {
    TdaMetaFieldList meta;
    const TdaTable* table = sql.SelectedTables(i);
    daGetMetaDataManager().GetFields(&session, nullptr, sql.DatabaseName(), table->TableName(), table->SQLName(), meta);
    for (const auto& m : meta) fields.push_back(sql.CreateFieldFromMetaField(*m, table));
  }
  // Collects the keys of one of the query's field lists; the callable passed as at returns the
  // field at an index.
  auto keys = [](int count, auto at) {
    std::unordered_set<String> set;
    for (int i = 0; i < count; ++i) set.insert(Key(at(i)->TableName(), at(i)->FieldName()));
    return set;
  };
  const auto select = keys(sql.SelectFieldCount(), [&](int i) { return sql.SelectFields(i); });
  const auto groupBy = keys(sql.GroupByFieldCount(), [&](int i) { return sql.GroupByFields(i); });
  const auto orderBy = keys(sql.OrderByFieldCount(), [&](int i) { return sql.OrderByFields(i); });
  // Each list has its own condition, and fields already used are left out of all but the criteria
  // list. If every field is selectable, 200 selected out of 2,000 leave 1,800 in the select list,
  // and 20 grouped ones leave 1,980 for group-by.
  for (const auto& field : fields) {
    const String key = Key(field->TableName(), field->FieldName());
    const String name = field->TableName() + "." + field->FieldName();
    if (field->Selectable() && !select.count(key)) lists.select.push_back(name);
    if (field->Selectable() && !groupBy.count(key)) lists.groupBy.push_back(name);
    if (field->Sortable() && !orderBy.count(key)) lists.orderBy.push_back(name);
    if (field->Searchable()) lists.criteria.push_back(name);
  }
  return lists;
}

// Copies the query's lists out as strings in their own order, so that they can be compared with
// the baseline and both timed paths produce the same kind of result.
Lists OfQuery(TdaSQL& sql) {
  Lists lists;
  auto name = [](TdaField* f) { return f->TableName() + "." + f->FieldName(); };
  for (int i = 0; i < sql.AllTableCount(); ++i) lists.all.push_back(sql.AllTables(i)->FullName());
  for (int i = 0; i < sql.AvailableTableCount(); ++i) lists.tables.push_back(sql.AvailableTables(i)->FullName());
  for (int i = 0; i < sql.AvailableSelectFieldCount(); ++i)
    lists.select.push_back(name(sql.AvailableSelectFields(i)));
  for (int i = 0; i < sql.AvailableGroupByFieldCount(); ++i)
    lists.groupBy.push_back(name(sql.AvailableGroupByFields(i)));
  for (int i = 0; i < sql.AvailableOrderByFieldCount(); ++i)
    lists.orderBy.push_back(name(sql.AvailableOrderByFields(i)));
  for (int i = 0; i < sql.AvailableCriteriaFieldCount(); ++i)
    lists.criteria.push_back(name(sql.AvailableCriteriaFields(i)));
  return lists;
}

struct Fixture {
  explicit Fixture(int aTables) {
    tableCount = aTables;
    sql.SetSession(&session);
    // The meta data manager is reached through a global function, so the size is part of the
    // database name and keeps the two data sets apart.
    sql.SetDatabaseName("Bench" + IntToStr(aTables));
    sql.SetDatabaseType(dtADS);
    sql.SetSQLType(sqSQL2);
    for (int t = 0; t < kSelectedTables; ++t) {
      // Spreads the selected tables over the whole source: with 1,000 tables the step is 50, from
      // T0000 to T0950. Fewer than 20 tables would give a step of 0 and the same name each time.
      const String table = Numbered("T", t * (aTables / kSelectedTables), 4);
      sql.AddTableByName(table);
      // Picks every seventh field, F000 to F063, so the selected ones are scattered among the
      // table's columns.
      for (int f = 0; f < 10; ++f) sql.AddSelectFieldByName(sql.SelectedTables(t), Numbered("F", f * 7, 3));
      // Ten select fields per table put the first one of table t at index t * 10: for t = 3, index
      // 30 is grouped by and index 31 ordered by.
      sql.AddGroupByFieldCopy(sql.SelectFields(t * 10));
      sql.AddOrderByFieldCopy(sql.SelectFields(t * 10 + 1), true);
    }
  }
  // Declared before the query, which is given its address, so it is built first and destroyed
  // last.
  TdaBenchSession session{nullptr};
  TdaSQL sql{nullptr};
};

void Run(benchmark::State& state, bool query) {
  Fixture fixture(static_cast<int>(state.range(0)));
  // Timings are worth comparing only if both ways give the same lists. Running each once here also
  // keeps first-use work out of the timed loop.
  if (!(OfQuery(fixture.sql) == Baseline(fixture.sql, fixture.session))) {
    state.SkipWithError("The query's lists differ from the baseline's.");
    return;
  }
  for (auto _ : state) {
    if (query) {
      // The lists must be invalidated in each pass, or later passes would read lists that are
      // already built. Reading them back is part of the measured time.
      fixture.sql.InvalidateLists(true, true);
      benchmark::DoNotOptimize(OfQuery(fixture.sql));
    } else {
      benchmark::DoNotOptimize(Baseline(fixture.sql, fixture.session));
    }
  }
  state.counters["tables"] = static_cast<double>(state.range(0));
}

void RebuildTheQuerysLists(benchmark::State& state) { Run(state, true); }
void BuildTheListsWithHashSets(benchmark::State& state) { Run(state, false); }

}  // namespace

// Each Arg reaches Run as state.range(0) and becomes the number of tables; both benchmarks need
// the same sizes to be compared.
BENCHMARK(RebuildTheQuerysLists)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildTheListsWithHashSets)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
