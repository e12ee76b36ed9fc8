// The test programs' entry point: GoogleTest's own, plus sharding by whole suites. CTest runs a
// long program as several entries, each with KOVAR_SUITE_SHARDS (their number) and
// KOVAR_SUITE_SHARD (its index from 0); an entry runs every n-th suite. Whole suites, unlike
// GoogleTest's sharding by case, build a suite's shared fixture (a company folder, a report) in
// one entry only. The libraries under test start before the first test and finish after the last.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tools/testmain/TestedLibraries.h"

namespace {

int EnvironmentNumber(const char* name, int fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  return (*end == '\0' && value >= 0 && value < 1000) ? static_cast<int>(value) : fallback;
}

// The filter naming every n-th suite; an explicit filter of the caller's wins.
void KeepThisShardsSuites() {
  const int shards = EnvironmentNumber("KOVAR_SUITE_SHARDS", 1);
  const int shard = EnvironmentNumber("KOVAR_SUITE_SHARD", 0);
  if (shards < 2 || GTEST_FLAG_GET(filter) != "*") return;
  const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
  std::string filter;
  for (int i = shard; i < unit.total_test_suite_count(); i += shards) {
    if (!filter.empty()) filter += ':';
    filter += std::string(unit.GetTestSuite(i)->name()) + ".*";
  }
  GTEST_FLAG_SET(filter, filter.empty() ? std::string("-*") : filter);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  KeepThisShardsSuites();
  InitializeTestedLibraries();
  const int result = RUN_ALL_TESTS();
  FinalizeTestedLibraries();
  return result;
}
