// Walking 20,000 order rows through a library query whose two calculated fields (the
// customer's name and city) are lookup fields over one 500-row CUSTOMER table, against the same
// walk without the lookup lines (the calculated fields stay empty), and against the least the
// lookups can cost: the walk without the lookup lines, each row's customer code looked up in a
// std::map of the CUSTOMER rows read beforehand. Before timing, each row's name and city are
// checked against those worked out from its row number; each timed walk checks their lengths.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>

#include "controls/foundation/FilterDataSets.h"
#include "platform/data/NumericFields.h"
#include "platform/data/StringFields.h"
#include "platform/engine/benchmarks/BenchTables.h"
#include "platform/runtime/StringList.h"

namespace {

using detail::BenchFolder;

constexpr int kOrders = 20000;
constexpr int kCustomers = 500;

// Code, Name and City are all built here, so the rows written to the tables and the values the
// walks expect come from one rule.
std::string Numbered(const char* prefix, int number) {
  std::string text = prefix;
  text += std::to_string(number);
  return text;
}
std::string Code(int customer) { return Numbered("C", customer); }
std::string Name(int customer) { return Numbered("NAME", customer); }
// Only 17 cities exist, so customers share them: 0, 17 and 34 are all in CITY0. A city alone does
// not tell which customer was found; the name does.
std::string City(int customer) { return Numbered("CITY", customer % 17); }
// 7919 shares no factor with 500, so each run of 500 orders visits every customer once, in
// scattered order, and each customer has 40 orders. Order 1 belongs to 7919 % 500 = 419, which
// gives C419, NAME419 and CITY11.
int CustomerOf(int order) { return (order * 7919) % kCustomers; }

void Fail(const char* what) { BenchFolder::Fail(what); }

BenchFolder& Folder() {
  static BenchFolder folder("lookup-fields-bench");
  static bool built = false;
  if (built) return folder;
  TableDefinition c;
  c.AddField("CODE", ADS_STRING, 6).AddField("NAME", ADS_STRING, 12).AddField("CITY", ADS_STRING, 12);
  // The lookup lines in Walk name this index, so the two must change together.
  c.AddIndex("BYCODE", "CODE", true);
  folder.Create("CUSTOMER", c);
  ADSHANDLE raw = folder.Open("CUSTOMER");
  for (int i = 0; i < kCustomers; ++i) {
    const std::string code = Code(i), name = Name(i), city = City(i);
    if (AdsAppendRecord(raw) != AE_SUCCESS) Fail("cannot append a customer");
    AdsSetField(raw, "CODE", reinterpret_cast<const UNSIGNED8*>(code.data()), static_cast<UNSIGNED32>(code.size()));
    AdsSetField(raw, "NAME", reinterpret_cast<const UNSIGNED8*>(name.data()), static_cast<UNSIGNED32>(name.size()));
    AdsSetField(raw, "CITY", reinterpret_cast<const UNSIGNED8*>(city.data()), static_cast<UNSIGNED32>(city.size()));
    if (AdsWriteRecord(raw) != AE_SUCCESS) Fail("cannot write a customer");
  }
  AdsCloseTable(raw);
  TableDefinition o;
  o.AddField("ID", ADS_INTEGER).AddField("CUSTCODE", ADS_STRING, 6);
  folder.Create("ORDERS", o);
  detail::FillInChild(folder, "ORDERS", "INSERT INTO data(recno, ID, CUSTCODE) VALUES(?,?,?)", kOrders, 20000,
                      [](sqlite3_stmt* s, int i) {
                        const std::string code = Code(CustomerOf(i));
                        sqlite3_bind_int(s, 1, i);
                        sqlite3_bind_int(s, 2, i);
                        sqlite3_bind_text(s, 3, code.c_str(), -1, SQLITE_TRANSIENT);
                      });
  // Set only once both tables are filled; later callers, CustomerMap and each Walk among them, get
  // the same folder back without building it again.
  built = true;
  return folder;
}

void AddField(TwwQuery& query, TField* field, const char* name, Integer size, TFieldKind kind) {
  // A size of 0 means the field type takes none, as for the integer ID field.
  if (size) field->SetSize(size);
  field->SetFieldName(name);
  field->SetFieldKind(kind);
  field->SetDataSet(&query);
}

// Lines has the query fill the calculated fields. With None and Map they stay empty, and Map takes
// name and city from a std::map instead.
enum class TLookups { Lines, None, Map };

// The CUSTOMER rows by code: name and city, read through the engine.
std::map<std::string, std::pair<std::string, std::string>> CustomerMap() {
  std::map<std::string, std::pair<std::string, std::string>> customers;
  ADSHANDLE raw = Folder().Open("CUSTOMER");
  auto read = [&](const char* field) {
    char text[32];
    // Goes in as the room in the buffer and comes back as the length of the text, so it has to be
    // set afresh for each read.
    UNSIGNED32 length = sizeof text - 1;
    if (AdsGetField(raw, field, reinterpret_cast<UNSIGNED8*>(text), &length, 0) != AE_SUCCESS) Fail("cannot read a customer");
    std::string value(text, length);
    // Cuts trailing blanks, without which a padded code would not equal the order's code as a map
    // key. For a value of blanks only, find_last_not_of gives npos, npos + 1 wraps to 0 and the
    // whole text is erased.
    value.erase(value.find_last_not_of(' ') + 1);
    return value;
  };
  UNSIGNED16 eof = 0;
  AdsGotoTop(raw);
  // The end is asked for before the first read as well as after each skip, so an empty table gives
  // an empty map.
  AdsAtEOF(raw, &eof);
  while (!eof) {
    std::string code = read("CODE");
    customers[code] = {read("NAME"), read("CITY")};
    AdsSkip(raw, 1);
    AdsAtEOF(raw, &eof);
  }
  AdsCloseTable(raw);
  return customers;
}

void Walk(benchmark::State& state, TLookups lookups) {
  const bool withLookups = lookups == TLookups::Lines;
  TwwQuery query;
  query.SetDatabaseName(Folder().path);
  query.SQL()->SetText("select * from ORDERS");
  AddField(query, new TIntegerField(&query), "ID", 0, fkData);
  AddField(query, new TStringField(&query), "CUSTCODE", 6, fkData);
  AddField(query, new TStringField(&query), "CUSTNAME", 12, fkCalculated);
  AddField(query, new TStringField(&query), "CUSTCITY", 12, fkCalculated);
  if (withLookups) {
    const std::string database = Folder().path;
    // Each line names the calculated field to fill, the database, the table, the field to read
    // there and the index to search by.
    query.FilterCore().LookupFields()->Add("CUSTNAME;" + database + ";CUSTOMER;NAME;BYCODE");
    query.FilterCore().LookupFields()->Add("CUSTCITY;" + database + ";CUSTOMER;CITY;BYCODE");
    // One link line is added per lookup line, in the same order. Both are alike because both
    // lookups go from the order's CUSTCODE to the customer's CODE.
    query.FilterCore().LookupLinks()->Add("CUSTCODE;CODE");
    query.FilterCore().LookupLinks()->Add("CUSTCODE;CODE");
  }
  query.Open();
  TField* id = query.FieldByName("ID");
  TField* name = query.FieldByName("CUSTNAME");
  TField* city = query.FieldByName("CUSTCITY");
  TField* code = query.FieldByName("CUSTCODE");
  // The map is read before any walk, so building it is not in the timed work. The other two sides
  // get an empty map of the same type.
  const auto customers = lookups == TLookups::Map ? CustomerMap() : decltype(CustomerMap()){};
  // Counts name lengths only. Among 500 customers 10 names have 5 characters, 90 have 6 and 400
  // have 7, together 3390; with 40 orders each the walk must reach 135,600, or 0 without lookups.
  long expectedLength = 0;
  for (int i = 1; i <= kOrders; ++i)
    expectedLength += lookups != TLookups::None ? static_cast<long>(Name(CustomerOf(i)).size()) : 0;
  // Before timing, every row's name and city, as the side reads them, against those worked out
  // from the row's number (empty without lookups); the timed runs check the lengths.
  auto lookedUp = [&]() -> std::pair<std::string, std::string> {
    if (lookups == TLookups::Map) {
      const auto found = customers.find(code->AsString());
      // An unknown code gives two empty texts, which differ from the expected name and so fail the
      // check.
      return found == customers.end() ? std::pair<std::string, std::string>() : found->second;
    }
    return {name->AsString(), city->AsString()};
  };
  auto check = [&] {
    int row = 0;
    for (query.First(); !query.Eof(); query.Next()) {
      ++row;
      const bool none = lookups == TLookups::None;
      const std::pair<std::string, std::string> expected =
          none ? std::pair<std::string, std::string>() : std::pair(Name(CustomerOf(row)), City(CustomerOf(row)));
      // ID equals the row's position because the orders were numbered from 1 as they were
      // inserted, so this also requires the walk to deliver them in that order.
      if (id->AsInteger() != row || lookedUp() != expected) {
        state.SkipWithError("A row's id, name or city is not its own.");
        // Leaves only this lambda. Walk goes on, but after SkipWithError the library does not
        // enter the timing loop.
        return;
      }
    }
    if (row != kOrders) state.SkipWithError("The walk read other rows.");
  };
  auto run = [&] {
    long rows = 0, length = 0, ids = 0;
    for (query.First(); !query.Eof(); query.Next()) {
      ++rows;
      ids += id->AsInteger();
      if (lookups == TLookups::Map) {
        // Name and city, as the lookup side fills both fields.
        const auto found = customers.find(code->AsString());
        if (found != customers.end()) {
          // The city is touched but not added to the length, since expectedLength holds names
          // only.
          benchmark::DoNotOptimize(found->second.second.data());
          length += static_cast<long>(found->second.first.size());
        }
      } else {
        length += static_cast<long>(name->AsString().size());
      }
    }
    // The sum of the numbers 1 to 20,000 is 200,010,000; it catches a row read twice in place of
    // another, which the row count alone would miss.
    if (rows != kOrders || length != expectedLength || ids != static_cast<long>(kOrders) * (kOrders + 1) / 2)
      state.SkipWithError("The walk read other values.");
    return length;
  };
  check();
  run();
  for (auto _ : state) benchmark::DoNotOptimize(run());
  state.counters["rows"] = kOrders;
  state.counters["peak_rss_mb"] = detail::PeakRssMb();
}

void WalkWithTwoLookupFields(benchmark::State& state) { Walk(state, TLookups::Lines); }
void WalkWithoutLookupLines(benchmark::State& state) { Walk(state, TLookups::None); }
void WalkWithMapLookups(benchmark::State& state) { Walk(state, TLookups::Map); }

}  // namespace

BENCHMARK(WalkWithTwoLookupFields)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(WalkWithoutLookupLines)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(WalkWithMapLookups)->Unit(benchmark::kMillisecond)->Iterations(5);
