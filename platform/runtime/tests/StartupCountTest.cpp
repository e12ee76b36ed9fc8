// A library's start-up count: the first start registers, the matching last stop takes out, and
// neither runs twice however the calls interleave.
#include "platform/runtime/StartupCount.h"

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

TEST(StartupCount, OnlyTheFirstStartAndTheMatchingLastStopRun) {
  TStartupCount count;
  int registrations = 0;
  int removals = 0;
  count.Start([&] { ++registrations; });
  count.Start([&] { ++registrations; });
  EXPECT_EQ(registrations, 1);
  EXPECT_TRUE(count.Stop([&] { ++removals; }));
  EXPECT_EQ(removals, 0);  // one start is still outstanding
  EXPECT_TRUE(count.Started());
  EXPECT_TRUE(count.Stop([&] { ++removals; }));
  EXPECT_EQ(removals, 1);
  EXPECT_FALSE(count.Started());
  // Started again after the last stop, the library registers again.
  count.Start([&] { ++registrations; });
  EXPECT_EQ(registrations, 2);
}

TEST(StartupCount, AStopWithoutItsStartDoesNothing) {
  TStartupCount count;
  int removals = 0;
  EXPECT_FALSE(count.Stop([&] { ++removals; }));
  EXPECT_EQ(removals, 0);
  // The stray stop left no debt: one start and one stop still pair up.
  count.Start([] {});
  EXPECT_TRUE(count.Stop([&] { ++removals; }));
  EXPECT_EQ(removals, 1);
}

TEST(StartupCount, AFailedFirstStartLeavesTheLibraryNotStarted) {
  TStartupCount count;
  EXPECT_THROW(count.Start([] { throw std::runtime_error("registration failed"); }), std::runtime_error);
  EXPECT_FALSE(count.Started());
  int registrations = 0;
  count.Start([&] { ++registrations; });
  EXPECT_EQ(registrations, 1);
}

TEST(StartupCount, ResetUndoesOnlyWhatWasStarted) {
  TStartupCount count;
  int undone = 0;
  count.Reset([&] { ++undone; });
  EXPECT_EQ(undone, 0);
  count.Start([] {});
  count.Start([] {});
  count.Reset([&] { ++undone; });
  EXPECT_EQ(undone, 1);
  EXPECT_FALSE(count.Started());
  EXPECT_FALSE(count.Stop([&] { ++undone; }));
  EXPECT_EQ(undone, 1);
}

TEST(StartupCount, ThreadsStartingTogetherRegisterOnceAndFindItDone) {
  TStartupCount count;
  std::atomic<int> registrations{0};
  std::atomic<bool> done{false};
  std::atomic<int> sawItUndone{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&] {
      count.Start([&] {
        ++registrations;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        done = true;
      });
      // Start returns only once the registration is finished, on whichever thread it ran.
      if (!done) ++sawItUndone;
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(registrations, 1);
  EXPECT_EQ(sawItUndone, 0);
  int removals = 0;
  for (int i = 0; i < 8; ++i) count.Stop([&] { ++removals; });
  EXPECT_EQ(removals, 1);
}
