// Threads: the main thread, Synchronize and Queue without deadlock, exceptions, self-freeing and
// suspended threads.
#include "platform/runtime/Threads.h"

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <stdexcept>

#include <gtest/gtest.h>

#include "platform/runtime/Clock.h"
#include "platform/runtime/Exceptions.h"

namespace {

// A worker whose Execute is a lambda, with a counter of live instances to prove frees.
class LambdaThread : public TThread {
 public:
  // Each test compares this with a baseline or polls it. It is atomic because a self-freeing
  // worker may change it while the main thread reads it in ServeUntil.
  static std::atomic<int> live;

  // AfterConstruction comes last, once body_ is set and the instance counted, so a thread created
  // running finds a complete object. The base constructor runs before body_ exists, so Execute
  // must not be entered from there.
  explicit LambdaThread(std::function<void(LambdaThread&)> body, bool createSuspended = true)
      : TThread(createSuspended), body_(std::move(body)) {
    ++live;
    AfterConstruction();
  }
  // The wait has to happen here and not in the base destructor: by then body_ would be destroyed
  // while Execute might still be calling it. WaitFor is skipped for self-freeing and suspended
  // threads, where it throws EThread, and an exception leaving a destructor would end the program.
  ~LambdaThread() override {
    Terminate();
    if (!FreeOnTerminate() && !Suspended() && !Finished()) WaitFor();
    --live;
  }

  using TThread::Queue;
  using TThread::SetReturnValue;
  using TThread::Synchronize;

 protected:
  void Execute() override { body_(*this); }

 private:
  std::function<void(LambdaThread&)> body_;
};

std::atomic<int> LambdaThread::live{0};

// Serves the main thread's queue until the condition holds or two seconds pass.
bool ServeUntil(const std::function<bool()>& done) {
  // The condition is tested before the deadline, so one that already holds succeeds without
  // serving anything. It is tested again after every CheckSynchronize call, which also catches
  // changes that no queued call made, such as a drop in the live count.
  const UInt64 deadline = GetTickCount64() + 2000;
  while (!done()) {
    if (GetTickCount64() > deadline) return false;
    CheckSynchronize(10);
  }
  return true;
}

}  // namespace

TEST(Threads, MainThreadIdentity) {
  EXPECT_TRUE(IsMainThread());
  EXPECT_EQ(MainThreadID(), GetCurrentThreadId());
  // Starts as the wrong answer, so the check below also proves that the worker's body ran.
  bool workerIsMain = true;
  TThreadID workerId = 0;
  {
    LambdaThread worker([&](LambdaThread& self) {
      workerIsMain = IsMainThread();
      workerId = GetCurrentThreadId();
      EXPECT_EQ(self.ThreadID(), workerId);
    });
    worker.Start();
    // The locals are not atomic; they may be read only after this wait has seen the worker finish.
    worker.WaitFor();
  }
  EXPECT_FALSE(workerIsMain);
  EXPECT_NE(workerId, MainThreadID());
  // The worker is already destroyed here, so the answer is expected to stay true after the thread
  // has gone.
  EXPECT_TRUE(IsMultiThread());
}

TEST(Threads, SynchronizeWhileMainWaitsDoesNotDeadlock) {
  std::vector<bool> ranOnMain;
  LambdaThread worker([&](LambdaThread& self) {
    // The main thread is inside WaitFor meanwhile, so WaitFor itself must serve these calls or
    // both threads would wait for each other. The vector needs no lock, because the worker is
    // blocked while the main thread appends.
    for (int i = 0; i < 20; ++i) self.Synchronize([&] { ranOnMain.push_back(IsMainThread()); });
    self.SetReturnValue(42);
  });
  bool terminateOnMain = false;
  worker.OnTerminate = [&](TThread* sender) {
    EXPECT_EQ(sender, &worker);
    terminateOnMain = IsMainThread();
  };
  worker.Start();
  EXPECT_EQ(worker.WaitFor(), 42);
  EXPECT_EQ(ranOnMain, std::vector<bool>(20, true));
  EXPECT_TRUE(terminateOnMain);
  EXPECT_TRUE(worker.Finished());
}

TEST(Threads, SynchronizedExceptionsReachTheWorker) {
  String caught;
  LambdaThread worker([&](LambdaThread& self) {
    try {
      // The exception is thrown on the main thread and must arrive in the worker with its type
      // intact, or the handler for EConvertError would not match.
      self.Synchronize([] { throw EConvertError("bad value"); });
    } catch (const EConvertError& e) {
      caught = e.Message();
    }
    // Leaves Execute unhandled: it is kept in FatalException, and WaitFor returns normally instead
    // of rethrowing it.
    throw std::runtime_error("worker failed");
  });
  worker.Start();
  worker.WaitFor();
  EXPECT_EQ(caught, "bad value");
  ASSERT_TRUE(worker.FatalException());
  EXPECT_EQ(ExceptionMessage(worker.FatalException()), "worker failed");
}

TEST(Threads, QueuedCallsRunInCheckSynchronizeAndWakeTheMainLoop) {
  std::atomic<int> wakeups{0};
  // The callback holds a reference to a local counter, so it is removed below before the test
  // returns.
  SetSynchronizeWakeup([&] { ++wakeups; });
  std::atomic<bool> queued{false};
  int ranOnMain = 0;
  LambdaThread worker([&](LambdaThread& self) {
    self.Queue([&] { ranOnMain += IsMainThread() ? 1 : 0; });
    // Set once Queue has returned, while the main thread has served nothing yet: Queue does not
    // wait for its call to run, as Synchronize does.
    queued = true;
  });
  worker.Start();
  while (!queued) Sleep(1);
  EXPECT_EQ(ranOnMain, 0);  // nothing runs until the main thread serves the queue
  EXPECT_TRUE(CheckSynchronize(1000));
  EXPECT_EQ(ranOnMain, 1);
  EXPECT_GE(wakeups.load(), 1);
  worker.WaitFor();
  SetSynchronizeWakeup(nullptr);
  EXPECT_FALSE(CheckSynchronize(0));
}

TEST(Threads, FreeOnTerminateThreadFreesItselfAfterOnTerminate) {
  const int liveBefore = LambdaThread::live;
  std::atomic<bool> terminated{false};
  bool onMain = false;
  auto* worker = new LambdaThread([](LambdaThread&) { Sleep(5); });
  worker->SetFreeOnTerminate(true);
  worker->OnTerminate = [&](TThread*) {
    onMain = IsMainThread();
    terminated = true;
  };
  // Must come before Start. Once started, the worker may delete itself at any moment and the
  // pointer can no longer be used.
  EXPECT_THROW(worker->WaitFor(), EThread);
  worker->Start();
  // Both conditions are needed: OnTerminate sets the flag while the object still exists, and the
  // count returns to its baseline only when the destructor runs.
  ASSERT_TRUE(ServeUntil([&] { return terminated && LambdaThread::live == liveBefore; }));
  EXPECT_TRUE(onMain);
}

TEST(Threads, SuspendedThreadsWaitForStart) {
  std::atomic<bool> ran{false};
  LambdaThread worker([&](LambdaThread&) { ran = true; });
  EXPECT_TRUE(worker.Suspended());
  EXPECT_THROW(worker.WaitFor(), EThread);
  Sleep(20);
  EXPECT_FALSE(ran);
  worker.Resume();
  EXPECT_FALSE(worker.Suspended());
  worker.Resume();  // does nothing to a running thread
  // Unlike Resume, Start refuses a thread that has already been started.
  EXPECT_THROW(worker.Start(), EThread);
  worker.WaitFor();
  EXPECT_TRUE(ran);
}

TEST(Threads, ThreadsCreatedRunningStartAfterConstruction) {
  std::atomic<bool> ran{false};
  LambdaThread worker([&](LambdaThread&) { ran = true; }, false);
  EXPECT_FALSE(worker.Suspended());
  worker.WaitFor();
  EXPECT_TRUE(ran);
}

TEST(Threads, DeletingARunningThreadTerminatesAndWaits) {
  std::atomic<int> loops{0};
  auto worker = std::make_unique<LambdaThread>([&](LambdaThread& self) {
    while (!self.Terminated()) {
      ++loops;
      Sleep(1);
    }
  });
  worker->Start();
  while (loops == 0) Sleep(1);
  // The destructor sets Terminated, which ends the loop, and then waits. A count that stays the
  // same over the next 10 ms shows that the body has stopped.
  worker.reset();
  const int after = loops;
  Sleep(10);
  EXPECT_EQ(loops, after);
}

TEST(Threads, LowestPriorityLowersTheWorkerWithoutFailing) {
  // On Linux the nice value belongs to a thread, so a thread id is accepted here as the process
  // id.
  const int mainNice = getpriority(PRIO_PROCESS, GetCurrentThreadId());
  int nice = -100;
  LambdaThread worker([&](LambdaThread&) { nice = getpriority(PRIO_PROCESS, GetCurrentThreadId()); });
  worker.SetPriority(tpLowest);
  EXPECT_EQ(worker.Priority(), tpLowest);
  worker.Start();
  worker.WaitFor();
  // A main thread already at nice 15 gives a worker at 15 or above, since the worker inherits that
  // value; from 0 the worker must reach at least 10.
  EXPECT_GE(nice, std::max(mainNice, 10));
  EXPECT_EQ(getpriority(PRIO_PROCESS, GetCurrentThreadId()), mainNice);  // the main thread is untouched

  LambdaThread raised([](LambdaThread&) {});
  raised.SetPriority(tpTimeCritical);  // recorded; never an error
  raised.Start();
  raised.WaitFor();
  EXPECT_EQ(raised.Priority(), tpTimeCritical);
}

TEST(Threads, ThreadLocalVariablesArePerThread) {
  static thread_local int counter = 0;
  counter = 5;
  int seen = -1;
  // A thread_local is not captured: the name means the worker's own copy, which starts at 0, not
  // at the 5 set above.
  LambdaThread worker([&](LambdaThread&) {
    seen = counter;
    counter = 9;
    EXPECT_EQ(CoInitialize(), 0);
    CoUninitialize();
  });
  worker.Start();
  worker.WaitFor();
  EXPECT_EQ(seen, 0);
  EXPECT_EQ(counter, 5);
}
