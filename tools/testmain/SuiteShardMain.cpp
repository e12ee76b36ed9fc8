// The test programs' entry point: GoogleTest's own, plus sharding by whole suites. CTest runs a
// long program as several entries, each with KOVAR_SUITE_SHARDS (their number) and
// KOVAR_SUITE_SHARD (its index from 0). Whole suites, unlike GoogleTest's sharding by case, build a
// suite's shared fixture (a company folder, a report) in one entry only.
//
// Suites are dealt out by their usual run time, read from KOVAR_SUITE_COSTS (lines "<suite>
// <seconds>", written by scripts/suite-costs): the costliest first, each to the entry with the least
// so far, so that the entries end together. A suite the file does not list counts as one second.
// Every entry computes the same deal, so each suite runs in exactly one. The libraries under test
// start before the first test and finish after the last, and the program runs with a home folder
// of its own (TestHome.h) and no print server of the user's (TestPrintServer.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tools/testmain/TestHome.h"
#include "tools/testmain/TestPrintServer.h"
#include "tools/testmain/TestedLibraries.h"

namespace {

int EnvironmentNumber(const char* name, int fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  return (*end == '\0' && value >= 0 && value < 1000) ? static_cast<int>(value) : fallback;
}

std::map<std::string, double> SuiteCosts() {
  std::map<std::string, double> costs;
  const char* path = std::getenv("KOVAR_SUITE_COSTS");
  if (path == nullptr || *path == '\0') return costs;
  std::ifstream file(path);
  std::string suite;
  double seconds = 0;
  while (file >> suite >> seconds) costs[suite] = seconds;
  return costs;
}

struct Suite {
  std::string name;
  double cost;
};

// The suites of entry `shard` of `shards`.
std::vector<std::string> DealSuites(const std::vector<Suite>& suites, int shards, int shard) {
  std::vector<Suite> order = suites;
  std::stable_sort(order.begin(), order.end(), [](const Suite& a, const Suite& b) {
    return a.cost != b.cost ? a.cost > b.cost : a.name < b.name;
  });
  std::vector<double> load(static_cast<size_t>(shards), 0.0);
  std::vector<std::string> mine;
  for (const Suite& suite : order) {
    const auto least = std::min_element(load.begin(), load.end()) - load.begin();
    load[static_cast<size_t>(least)] += suite.cost;
    if (least == shard) mine.push_back(suite.name);
  }
  return mine;
}

// The filter naming this entry's suites; an explicit filter of the caller's wins.
void KeepThisShardsSuites() {
  const int shards = EnvironmentNumber("KOVAR_SUITE_SHARDS", 1);
  const int shard = EnvironmentNumber("KOVAR_SUITE_SHARD", 0);
  if (shards < 2 || GTEST_FLAG_GET(filter) != "*") return;
  const std::map<std::string, double> costs = SuiteCosts();
  const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
  std::vector<Suite> suites;
  for (int i = 0; i < unit.total_test_suite_count(); ++i) {
    const std::string name = unit.GetTestSuite(i)->name();
    const auto known = costs.find(name);
    suites.push_back({name, known == costs.end() ? 1.0 : known->second});
  }
  std::string filter;
  for (const std::string& name : DealSuites(suites, shards, shard)) {
    if (!filter.empty()) filter += ':';
    filter += name + ".*";
  }
  GTEST_FLAG_SET(filter, filter.empty() ? std::string("-*") : filter);
}

}  // namespace

int main(int argc, char** argv) {
  const TTestHome home;
  // A program a test started (a death test's child) keeps the print server its parent chose.
  if (home.Made()) CloseInheritedPrintServer();
  ::testing::InitGoogleTest(&argc, argv);
  KeepThisShardsSuites();
  InitializeTestedLibraries();
  const int result = RUN_ALL_TESTS();
  FinalizeTestedLibraries();
  return result;
}
