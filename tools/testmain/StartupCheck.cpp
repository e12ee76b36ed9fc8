#include "tools/testmain/StartupCheck.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// In the child run: how many of the kept names were there before the start-up or missing after.
int KeptNamesWrong(void (*initialize)(), void (*finalize)(), std::span<const StartupRegistration> registrations) {
  int wrong = 0;
  for (const StartupRegistration& r : registrations) {
    if (r.undone || !r.found(r.name)) continue;
    ++wrong;
    std::fprintf(stderr, "%s before the start-up\n", r.name);
  }
  initialize();
  for (const StartupRegistration& r : registrations) {
    if (r.undone || r.found(r.name)) continue;
    ++wrong;
    std::fprintf(stderr, "%s not after the start-up\n", r.name);
  }
  finalize();
  std::fflush(stderr);
  return wrong;
}

// A name the last Finalize leaves in place stays from any earlier start-up in this process, such
// as another test's that ran first in a shuffled order, so its absence before the start-up is
// asked in a fresh run of the program, where nothing has started the library yet.
void ExpectKeptNamesAbsentInAFreshRun(void (*initialize)(), void (*finalize)(),
                                      std::span<const StartupRegistration> registrations) {
  bool anyKept = false;
  for (const StartupRegistration& r : registrations) anyKept = anyKept || !r.undone;
  if (!anyKept) return;
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // the child runs the program from its start
  EXPECT_EXIT(std::_Exit(KeptNamesWrong(initialize, finalize, registrations) == 0 ? 0 : 1),
              ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace

void ExpectStartupRegistersOnce(void (*initialize)(), void (*finalize)(),
                                std::span<const StartupRegistration> registrations) {
  ExpectKeptNamesAbsentInAFreshRun(initialize, finalize, registrations);
  for (const StartupRegistration& r : registrations)
    if (r.undone) {
      EXPECT_FALSE(r.found(r.name)) << r.name << " before the start-up";
    }
  initialize();
  initialize();
  for (const StartupRegistration& r : registrations) EXPECT_TRUE(r.found(r.name)) << r.name;
  finalize();
  for (const StartupRegistration& r : registrations)
    EXPECT_TRUE(r.found(r.name)) << r.name << " after the first of two Finalize calls";
  finalize();
  for (const StartupRegistration& r : registrations) {
    if (!r.undone) continue;
    EXPECT_FALSE(r.found(r.name)) << r.name << " after the last Finalize";
  }
}
