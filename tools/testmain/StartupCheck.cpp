#include "tools/testmain/StartupCheck.h"

#include <gtest/gtest.h>

void ExpectStartupRegistersOnce(void (*initialize)(), void (*finalize)(),
                                std::span<const StartupRegistration> registrations) {
  for (const StartupRegistration& r : registrations)
    EXPECT_FALSE(r.found(r.name)) << r.name << " before the start-up";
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
