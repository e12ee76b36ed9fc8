// Fields by name on a wide dataset: opening one with thousands of default fields (each field
// made, named and bound, then looked up once), and looking every field up by name in an open
// one, against the strongest plain container for the same job: a std::unordered_map from the
// upper-cased names, looked up with names already upper-cased. Every run checks what it found.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/data/tests/MemDataSet.h"
#include "platform/runtime/Strings.h"

namespace {

// Stored upper-case, as a table's columns come; asked for in mixed case, as code writes them.
String Numbered(const char* stem, Integer i) {
  String digits = std::to_string(i);
  return stem + String(5 - std::min<size_t>(5, digits.size()), '0') + digits;
}

String StoredName(Integer i) { return Numbered("AMOUNT", i); }
String AskedName(Integer i) { return Numbered("Amount", i); }

std::vector<String> AskedNames(Integer count) {
  std::vector<String> names;
  for (Integer i = 0; i < count; ++i) names.push_back(AskedName(i));
  return names;
}

// Field numbers run 1..count, so every field found once sums to this.
Int64 ExpectedSum(Integer count) { return static_cast<Int64>(count) * (count + 1) / 2; }

void AddDefs(TMemDataSet& ds, Integer count) {
  for (Integer i = 0; i < count; ++i) ds.FieldDefs()->Add(StoredName(i), ftInteger);
}

Int64 LookUpAll(const TMemDataSet& ds, const std::vector<String>& names) {
  Int64 sum = 0;
  for (const String& name : names) sum += ds.FieldByName(name)->FieldNo();
  return sum;
}

void BM_OpenWithFields(benchmark::State& state) {
  const auto count = static_cast<Integer>(state.range(0));
  const std::vector<String> names = AskedNames(count);
  for (auto _ : state) {
    TMemDataSet ds;
    AddDefs(ds, count);
    ds.Open();
    const Int64 sum = LookUpAll(ds, names);
    if (sum != ExpectedSum(count)) state.SkipWithError("a field was not found under its name");
    ds.Close();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_OpenWithFields)->Arg(2000)->Arg(8000)->Unit(benchmark::kMicrosecond);

// Each answer is checked against the field made for the name, as the baseline's against the
// number stored for it, so that neither reads more than its own index.
void BM_FindFieldByName(benchmark::State& state) {
  const auto count = static_cast<Integer>(state.range(0));
  const std::vector<String> names = AskedNames(count);
  TMemDataSet ds;
  AddDefs(ds, count);
  ds.Open();
  if (LookUpAll(ds, names) != ExpectedSum(count)) state.SkipWithError("a field was not found under its name");
  for (auto _ : state) {
    Integer found = 0;
    for (Integer i = 0; i < count; ++i) found += ds.FieldByName(names[i]) == ds.Fields()->Fields(i);
    if (found != count) state.SkipWithError("a name found another field");
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FindFieldByName)->Arg(2000)->Arg(8000)->Unit(benchmark::kMicrosecond);

// The baseline: the names folded once when stored and once before the timing.
void BM_MapLookupBaseline(benchmark::State& state) {
  const auto count = static_cast<Integer>(state.range(0));
  std::unordered_map<std::string, int> numbers;
  for (Integer i = 0; i < count; ++i) numbers.emplace(UpperCase(StoredName(i)), i + 1);
  std::vector<String> asked;
  for (const String& name : AskedNames(count)) asked.push_back(UpperCase(name));
  for (auto _ : state) {
    Integer found = 0;
    for (Integer i = 0; i < count; ++i) found += numbers.find(asked[i])->second == i + 1;
    if (found != count) state.SkipWithError("a name found another number");
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_MapLookupBaseline)->Arg(2000)->Arg(8000)->Unit(benchmark::kMicrosecond);

}  // namespace
