// The search component's record filter over 100,000 rows of a database-layer table with three
// criteria (a name at its beginning, a city out of two, a date range; case ignored), against
// the same condition given to the table as its Filter expression (evaluated by the engine) and
// as the WHERE clause of a query of the same rows. Each side's rows are checked against a count
// and an ID sum worked out here before timing; each iteration applies its filter and walks it.
#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdio>
#include <string>

#include "adsdb/AdsQuery.h"
#include "adsdb/AdsTable.h"
#include "controls/composite/FilterDialog.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/engine/benchmarks/BenchTables.h"
#include "platform/runtime/StringList.h"

namespace {

constexpr int kRows = 100000;
// Mixed case makes the filters prove that they ignore it. Four of the nine names begin with B, and
// four of the eight cities are Paris or Rome.
const char* const kNames[] = {"Baker", "adams", "brown", "Clark", "BLAKE", "davis", "Evans", "bishop", "Moore"};
const char* const kCities[] = {"Paris", "ROME", "London", "berlin", "rome", "Oslo", "PARIS", "Vienna"};

// The row number makes each name unique; the longest, "bishop 100000", has 13 characters and fits
// the 20 of the NAME field.
std::string RowName(int i) { return std::string(kNames[i % 9]) + " " + std::to_string(i); }
std::string RowCity(int i) { return kCities[(i / 3) % 8]; }
// Days from 1 January 2018: 1,800 days cover 2018 to late 2022.
int RowDay(int i) { return (i * 37) % 1800; }
// Takes off whole years, then whole months. Row 1 is day 37: less January's 31 that leaves 6 in
// February, so 2018-02-07. The plain test for division by four is enough for the years 2018 to
// 2022.
std::string RowDate(int i) {
  static const int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int day = RowDay(i), year = 2018;
  for (;;) {
    const int length = year % 4 == 0 ? 366 : 365;
    if (day < length) break;
    day -= length;
    ++year;
  }
  int month = 0;
  for (;; ++month) {
    const int length = kMonthDays[month] + (month == 1 && year % 4 == 0 ? 1 : 0);
    if (day < length) break;
    day -= length;
  }
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month + 1, day + 1);
  return text;
}

struct Expected {
  long rows = 0, sum = 0;
};

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Works out the answer without any database code. Dates written year first sort as text in date
// order, so string comparison is enough. The ID sum catches a filter that returns the right number
// of rows but the wrong ones.
Expected Selected() {
  Expected e;
  for (int i = 1; i <= kRows; ++i) {
    const std::string city = Upper(RowCity(i)), date = RowDate(i);
    if (Upper(RowName(i))[0] == 'B' && (city == "PARIS" || city == "ROME") && date >= "2020-01-01" &&
        date <= "2021-12-31") {
      ++e.rows;
      e.sum += i;
    }
  }
  return e;
}

// The table is built on the first call and shared by the three benchmarks. They call this before
// their timed loops, so building it is not measured.
detail::BenchFolder& Folder() {
  static detail::BenchFolder folder("local-record-filter-bench");
  static bool built = false;
  if (built) return folder;
  TableDefinition d;
  d.AddField("ID", ADS_INTEGER).AddField("NAME", ADS_STRING, 20).AddField("CITY", ADS_STRING, 12).AddField(
      "HIRED", ADS_DATE);
  folder.Create("PEOPLE", d);
  detail::FillInChild(folder, "PEOPLE", "INSERT INTO data(recno, ID, NAME, CITY, HIRED) VALUES(?,?,?,?,?)", kRows,
                      100000, [](sqlite3_stmt* s, int i) {
                        const std::string name = RowName(i), city = RowCity(i), date = RowDate(i);
                        // The row number serves as both record number and ID, which is what
                        // Selected adds up.
                        sqlite3_bind_int(s, 1, i);
                        sqlite3_bind_int(s, 2, i);
                        // SQLITE_TRANSIENT makes SQLite copy the text; the strings are locals that
                        // end with this call.
                        sqlite3_bind_text(s, 3, name.c_str(), -1, SQLITE_TRANSIENT);
                        sqlite3_bind_text(s, 4, city.c_str(), -1, SQLITE_TRANSIENT);
                        sqlite3_bind_text(s, 5, date.c_str(), -1, SQLITE_TRANSIENT);
                      });
  built = true;
  return folder;
}

// Runs the filter once untimed, which also warms up caches, and compares the result before timing.
// An expected count of zero is an error too, since a filter that matches nothing would prove
// nothing. After SkipWithError the timed loop does not run.
template <class Run>
void Measure(benchmark::State& state, Run run) {
  const Expected expected = Selected();
  const Expected first = run();
  if (first.rows != expected.rows || first.sum != expected.sum || expected.rows == 0)
    state.SkipWithError("The filter selected other rows.");
  for (auto _ : state) benchmark::DoNotOptimize(run().sum);
  state.counters["rows"] = static_cast<double>(first.rows);
  state.counters["peak_rss_mb"] = detail::PeakRssMb();
}

// Each benchmark reads its rows through this same loop, so differences in time come from the
// filtering and the data set. The field is looked up once, outside the loop.
Expected Walk(TDataSet& data) {
  TField* id = data.FieldByName("ID");
  Expected got;
  for (data.First(); !data.Eof(); data.Next()) {
    got.sum += id->AsInteger();
    ++got.rows;
  }
  return got;
}

// The dialog's local filter, applied without its form.
class BenchFilterDialog : public TwwFilterDialog {
 public:
  using TwwFilterDialog::ApplyLocalFilter;
};

TwwFieldInfo BenchCriterion(const char* field, TwwFilterMatchType match, const char* value, const char* min = "",
                            const char* max = "") {
  TwwFieldInfo info;
  info.FieldName = field;
  info.DisplayLabel = field;
  info.MatchType = match;
  info.FilterValue = value;
  info.MinValue = min;
  info.MaxValue = max;
  return info;
}

void SearchRecordFilter(benchmark::State& state) {
  TAdsTable table;
  table.SetDatabaseName(Folder().path);
  table.SetTableName("PEOPLE");
  table.Open();
  TDataSource source;
  source.SetDataSet(&table);
  BenchFilterDialog dialog;
  dialog.SetDataSource(&source);
  Measure(state, [&] {
    // Criteria are assigned inside the timed part, so each iteration pays for setting up the
    // filter as well as for the walk. They state the same condition as Selected, with the two
    // cities in one value and the dates month first.
    dialog.Criteria() = {BenchCriterion("NAME", fdMatchStart, "b"), BenchCriterion("CITY", fdMatchExact, "paris or rome"),
                         BenchCriterion("HIRED", fdMatchRange, "", "1/1/2020", "12/31/2021")};
    // Going on after a refusal would time a walk without the filter, so the program stops.
    if (!dialog.ApplyLocalFilter()) std::abort();
    return Walk(table);
  });
}

void TableFilterExpression(benchmark::State& state) {
  TAdsTable table;
  table.SetDatabaseName(Folder().path);
  table.SetTableName("PEOPLE");
  table.Open();
  Measure(state, [&] {
    // The filter is switched off before the text is set and on again afterwards, so each iteration
    // applies it afresh.
    table.SetFiltered(false);
    // DTOS turns a date into yyyymmdd text, which compares in date order.
    table.SetFilter(
        "LEFT(UPPER(NAME), 1) = 'B' .AND. (UPPER(TRIM(CITY)) == 'PARIS' .OR. UPPER(TRIM(CITY)) == 'ROME') .AND. "
        "DTOS(HIRED) >= '20200101' .AND. DTOS(HIRED) <= '20211231'");
    table.SetFiltered(true);
    return Walk(table);
  });
}

void QueryWhereClause(benchmark::State& state) {
  TAdsQuery query;
  query.SetDatabaseName(Folder().path);
  Measure(state, [&] {
    // Closing first makes each iteration run the statement again instead of walking rows already
    // open.
    query.Close();
    query.SQL()->SetText(
        "SELECT * FROM PEOPLE WHERE UPPER(NAME) LIKE 'B%' AND (UPPER(CITY) = 'PARIS' OR UPPER(CITY) = 'ROME') "
        "AND HIRED >= '2020-01-01' AND HIRED <= '2021-12-31'");
    query.Open();
    return Walk(query);
  });
}

}  // namespace

// The fixed count gives each case five timed passes, besides the untimed check in Measure.
BENCHMARK(SearchRecordFilter)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(TableFilterExpression)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(QueryWhereClause)->Unit(benchmark::kMillisecond)->Iterations(5);
