// Synchronisation objects: events, named events, critical sections and reader-writer locks.
#include "platform/runtime/SyncObjects.h"

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/runtime/Clock.h"

namespace {

// Polls until the condition holds or two seconds pass.
bool Eventually(const std::function<bool()>& condition) {
  // The condition is tested before the deadline on each round, so one that already holds returns
  // true without sleeping.
  const UInt64 deadline = GetTickCount64() + 2000;
  while (!condition()) {
    if (GetTickCount64() > deadline) return false;
    Sleep(1);
  }
  return true;
}

}  // namespace

TEST(SyncObjects, AutoResetEventWakesExactlyOneWaiter) {
  // The first argument selects manual reset, the second the initial state: this event resets
  // itself and starts unsignalled.
  TEvent event(false, false);
  std::atomic<int> woken{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 3; ++i)
    waiters.emplace_back([&] {
      // These waits have no time limit, so the joins below return only if each of the three
      // waiters gets a signal of its own.
      if (event.WaitFor(INFINITE) == wrSignaled) ++woken;
    });
  // Gives the threads time to reach their wait, so that a count of zero shows they are blocked.
  Sleep(20);
  EXPECT_EQ(woken, 0);
  event.SetEvent();
  ASSERT_TRUE(Eventually([&] { return woken == 1; }));
  // The poll above stops at the first wake; this pause leaves time for a wrongly released second
  // waiter to show up in the count.
  Sleep(50);
  EXPECT_EQ(woken, 1);
  EXPECT_EQ(event.WaitFor(0), wrTimeout);  // the signal was used up by the one waiter
  event.SetEvent();
  // The second signal must be taken before the third is set, since setting an event that is still
  // signalled would merge the two and leave one waiter blocked.
  ASSERT_TRUE(Eventually([&] { return woken == 2; }));
  event.SetEvent();
  for (auto& t : waiters) t.join();
  EXPECT_EQ(woken, 3);
}

TEST(SyncObjects, ManualResetEventReleasesAllAndStaysSignalled) {
  TEvent event(true, false);
  std::atomic<int> woken{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 3; ++i)
    waiters.emplace_back([&] {
      if (event.WaitFor(5000) == wrSignaled) ++woken;
    });
  // Some threads may not be waiting yet; they still get through, because a manual-reset event
  // stays signalled until ResetEvent.
  event.SetEvent();
  for (auto& t : waiters) t.join();
  EXPECT_EQ(woken, 3);
  EXPECT_EQ(event.WaitFor(0), wrSignaled);
  event.ResetEvent();
  EXPECT_EQ(event.WaitFor(0), wrTimeout);

  TEvent initiallySet(true, true);
  EXPECT_EQ(initiallySet.WaitFor(0), wrSignaled);
  TSimpleEvent simple;
  EXPECT_EQ(simple.WaitFor(0), wrTimeout);
}

TEST(SyncObjects, WaitForTimesOut) {
  TEvent event(false, false);
  const UInt64 start = GetTickCount64();
  EXPECT_EQ(event.WaitFor(60), wrTimeout);
  EXPECT_GE(GetTickCount64() - start, 60u);

  std::thread setter([&] {
    Sleep(20);
    event.SetEvent();
  });
  // The order of the two threads does not matter: a signal set before the wait begins is kept
  // until a wait takes it.
  EXPECT_EQ(event.WaitFor(5000), wrSignaled);
  setter.join();
}

TEST(SyncObjects, EventsWithTheSameNameShareOneState) {
  {
    // The enclosing block ends the life of every holder of this name before the event after it is
    // created.
    TEvent first(false, false, "ppThreadSync");
    TEvent second(nullptr, true, true, "ppThreadSync");  // joins: its own reset mode and state are ignored
    TEvent other(false, false, "another");
    EXPECT_EQ(second.WaitFor(0), wrTimeout);
    first.SetEvent();
    EXPECT_EQ(other.WaitFor(0), wrTimeout);
    // The signal set through one object is taken through the other, which leaves nothing for the
    // next wait on the first.
    EXPECT_EQ(second.WaitFor(0), wrSignaled);
    EXPECT_EQ(first.WaitFor(0), wrTimeout);  // automatic reset, shared

    std::thread waiter([] {
      TEvent opened(false, false, "ppThreadSync");
      // The opening object is destroyed as the thread ends, yet the signal remains, because the
      // outer objects still hold the shared state.
      opened.SetEvent();
    });
    waiter.join();
    EXPECT_EQ(first.WaitFor(1000), wrSignaled);
  }
  TEvent fresh(true, true, "ppThreadSync");  // the last holder is gone: a new event
  EXPECT_EQ(fresh.WaitFor(0), wrSignaled);
  // A second successful wait shows that the manual reset asked for here took effect, not the
  // automatic reset of the earlier event.
  EXPECT_EQ(fresh.WaitFor(0), wrSignaled);
}

TEST(SyncObjects, CriticalSectionIsReentrantForItsOwner) {
  TCriticalSection section;
  section.Enter();
  section.Acquire();
  // This is the third level held by this thread, after Enter and Acquire, so three releases must
  // follow, by either name.
  EXPECT_TRUE(section.TryEnter());
  bool otherGotIt = true;
  // The flag starts as true, so a false can only come from the other thread's attempt; the
  // immediate join makes it readable here.
  std::thread([&] { otherGotIt = section.TryEnter(); }).join();
  EXPECT_FALSE(otherGotIt);
  section.Leave();
  section.Release();
  section.Leave();
  std::thread([&] {
    otherGotIt = section.TryEnter();
    if (otherGotIt) section.Leave();
  }).join();
  EXPECT_TRUE(otherGotIt);
}

TEST(SyncObjects, ReadersShareWritersExclude) {
  TMultiReadExclusiveWriteSynchronizer lock;
  lock.BeginRead();
  lock.BeginRead();  // nested read
  std::atomic<bool> otherReading{false};
  std::thread reader([&] {
    lock.BeginRead();
    otherReading = true;
    lock.EndRead();
  });
  // The join would never return if a second reader had to wait for the two reads held here.
  reader.join();
  EXPECT_TRUE(otherReading);

  std::atomic<bool> writing{false};
  std::thread writer([&] {
    EXPECT_TRUE(lock.BeginWrite());
    writing = true;
    lock.EndWrite();
  });
  Sleep(30);
  EXPECT_FALSE(writing);  // held off by our reads
  // Ends only the inner of two nested reads; the count is still one, so the writer has to keep
  // waiting.
  lock.EndRead();
  Sleep(10);
  EXPECT_FALSE(writing);
  lock.EndRead();
  writer.join();
  EXPECT_TRUE(writing);
}

TEST(SyncObjects, WriterMayReenterAndRead) {
  TMultiReadExclusiveWriteSynchronizer lock;
  EXPECT_TRUE(lock.BeginWrite());
  EXPECT_TRUE(lock.BeginWrite());
  // The thread that holds the write lock may read without blocking on itself.
  lock.BeginRead();
  lock.EndRead();
  std::atomic<bool> read{false};
  std::thread reader([&] {
    lock.BeginRead();
    read = true;
    lock.EndRead();
  });
  // Two BeginWrite calls need two EndWrite calls; the reader gets in only after the second.
  lock.EndWrite();
  Sleep(30);
  EXPECT_FALSE(read);  // still one level of write held
  lock.EndWrite();
  reader.join();
  EXPECT_TRUE(read);

  // A reader may ask to write; with no other writer in between nothing changed meanwhile.
  lock.BeginRead();
  EXPECT_TRUE(lock.BeginWrite());
  lock.EndWrite();
  lock.EndRead();
  // A write from another thread succeeds only if the reads and writes above were all fully
  // released; a leftover level would block it.
  std::thread([&] {
    EXPECT_TRUE(lock.BeginWrite());
    lock.EndWrite();
  }).join();
}
