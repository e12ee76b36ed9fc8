// The on-the-fly connections are closed at program exit, after everything else ended: the
// engine they close must still be there, whichever of the two a program used first.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "adsdb/AdsDynamicConnList.h"

TEST(ExitOrder, AProgramWhoseFirstEngineCallIsAnOnTheFlyConnectEndsCleanly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child process starts afresh, so the connect below is its first engine call.
  EXPECT_EXIT(
      {
        char pattern[] = "/tmp/adsdb-exit-XXXXXX";
        std::filesystem::path folder = mkdtemp(pattern);
        bool connected = TDynamicConnList::Instance().Connect(folder.string()) != 0;
        std::filesystem::remove_all(folder);
        std::exit(connected ? 0 : 2);
      },
      ::testing::ExitedWithCode(0), "");
}
