// TThread over std::thread, and the queue of calls that workers hand to the main thread.
// One mutex and one condition variable guard the queue and every thread's end, so the main
// thread can wait for "a call arrived or my thread ended" without missing either.
#include "platform/runtime/Threads.h"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <deque>

#include "platform/runtime/Exceptions.h"

namespace {

struct SyncRequest {
  TThreadMethod method;
  bool callerWaits = false;
  bool done = false;
  std::exception_ptr error;
};

struct SyncState {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::shared_ptr<SyncRequest>> pending;
  std::function<void()> wakeup;
};

SyncState& Sync() {
  static SyncState* state = new SyncState;  // outlives workers still running at exit
  return *state;
}

TThreadID& MainId() {
  static TThreadID id = GetCurrentThreadId();
  return id;
}

// Static initialisation runs on the thread that starts the program.
const TThreadID mainThreadAtStartup = MainId();

std::atomic<bool> multiThreaded{false};

void HandOver(std::shared_ptr<SyncRequest> request) {
  SyncState& sync = Sync();
  std::function<void()> wakeup;
  {
    std::lock_guard<std::mutex> guard(sync.mutex);
    sync.pending.push_back(request);
    wakeup = sync.wakeup;
  }
  sync.changed.notify_all();
  if (wakeup) wakeup();
}

// Runs every call handed over so far; the caller holds the lock, which is released while
// the calls run so that they may hand over or wait themselves.
bool RunPending(std::unique_lock<std::mutex>& lock) {
  SyncState& sync = Sync();
  if (sync.pending.empty()) return false;
  std::deque<std::shared_ptr<SyncRequest>> batch;
  batch.swap(sync.pending);
  lock.unlock();
  for (const auto& request : batch) {
    try {
      request->method();
    } catch (...) {
      if (request->callerWaits)
        request->error = std::current_exception();
      else
        HandleApplicationException(std::current_exception());
    }
  }
  lock.lock();
  for (const auto& request : batch) request->done = true;
  sync.changed.notify_all();
  return true;
}

int NiceValueFor(TThreadPriority priority) {
  switch (priority) {
    case tpIdle:
      return 19;
    case tpLowest:
      return 10;
    case tpLower:
      return 5;
    default:
      return 0;
  }
}

}  // namespace

TThreadID GetCurrentThreadId() { return static_cast<TThreadID>(gettid()); }

TThreadID MainThreadID() { return MainId(); }

bool IsMainThread() { return GetCurrentThreadId() == MainId(); }

bool IsMultiThread() { return multiThreaded.load(); }

bool CheckSynchronize(Cardinal timeoutMs) {
  if (!IsMainThread()) return false;
  SyncState& sync = Sync();
  std::unique_lock<std::mutex> lock(sync.mutex);
  if (sync.pending.empty() && timeoutMs > 0) {
    auto arrived = [&sync] { return !sync.pending.empty(); };
    if (timeoutMs == INFINITE)
      sync.changed.wait(lock, arrived);
    else
      sync.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), arrived);
  }
  return RunPending(lock);
}

void SetSynchronizeWakeup(std::function<void()> wakeup) {
  std::lock_guard<std::mutex> guard(Sync().mutex);
  Sync().wakeup = std::move(wakeup);
}

TThread::TThread(bool createSuspended) : createSuspended_(createSuspended), suspended_(createSuspended) {}

TThread::~TThread() {
  if (thread_.joinable() && thread_.get_id() == std::this_thread::get_id()) {
    thread_.detach();  // a thread freeing itself on termination
    return;
  }
  if (started_ && !finished_) {
    Terminate();
    WaitUntilFinished();
  }
  if (thread_.joinable()) thread_.join();
}

void TThread::AfterConstruction() {
  if (!createSuspended_ && !started_) Start();
}

void TThread::Start() {
  std::lock_guard<std::mutex> guard(startLock_);
  if (started_) throw EThread("Cannot call Start on a running or finished thread");
  started_ = true;
  suspended_ = false;
  multiThreaded = true;
  thread_ = std::thread(&TThread::Run, this);
}

void TThread::Resume() {
  if (!started_) Start();
}

void TThread::Terminate() { terminated_ = true; }

Integer TThread::WaitFor() {
  if (freeOnTerminate_) throw EThread("Cannot wait for a thread that frees itself on termination");
  if (!started_) throw EThread("Cannot wait for a thread that has not been started");
  if (thread_.get_id() == std::this_thread::get_id()) throw EThread("A thread cannot wait for itself");
  WaitUntilFinished();
  return returnValue_;
}

void TThread::WaitUntilFinished() {
  SyncState& sync = Sync();
  std::unique_lock<std::mutex> lock(sync.mutex);
  if (IsMainThread()) {
    // Serve the worker's Synchronize calls (OnTerminate among them) while waiting.
    while (!finished_) {
      sync.changed.wait(lock, [&] { return finished_ || !sync.pending.empty(); });
      RunPending(lock);
    }
  } else {
    sync.changed.wait(lock, [this] { return finished_.load(); });
  }
}

void TThread::SetPriority(TThreadPriority priority) {
  priority_ = priority;
  if (started_ && !finished_) ApplyPriority();
}

void TThread::ApplyPriority() {
  const TThreadID id = threadId_;
  if (id == 0) return;
  // Only ever lowers: raising needs privileges this program does not ask for, and a
  // refusal is harmless, so the result is not checked.
  const int nice = NiceValueFor(priority_);
  errno = 0;
  const int current = getpriority(PRIO_PROCESS, id);
  if (errno == 0 && nice > current) setpriority(PRIO_PROCESS, id, nice);
}

void TThread::DoTerminate() {
  if (OnTerminate) Synchronize([this] { OnTerminate(this); });
}

void TThread::Synchronize(TThread*, const TThreadMethod& method) {
  if (IsMainThread()) {
    method();
    return;
  }
  auto request = std::make_shared<SyncRequest>();
  request->method = method;
  request->callerWaits = true;
  HandOver(request);
  SyncState& sync = Sync();
  {
    std::unique_lock<std::mutex> lock(sync.mutex);
    sync.changed.wait(lock, [&] { return request->done; });
  }
  if (request->error) std::rethrow_exception(request->error);
}

void TThread::Queue(TThread*, TThreadMethod method) {
  if (IsMainThread()) {
    method();
    return;
  }
  auto request = std::make_shared<SyncRequest>();
  request->method = std::move(method);
  HandOver(request);
}

void TThread::Run() {
  { std::lock_guard<std::mutex> published(startLock_); }  // thread_ is assigned before going on
  threadId_ = GetCurrentThreadId();
  ApplyPriority();
  if (!terminated_) {
    try {
      Execute();
    } catch (...) {
      fatalException_ = std::current_exception();
    }
  }
  try {
    DoTerminate();
  } catch (...) {
    if (!fatalException_) fatalException_ = std::current_exception();
  }
  const bool freeThread = freeOnTerminate_;
  {
    std::lock_guard<std::mutex> guard(Sync().mutex);
    finished_ = true;
  }
  Sync().changed.notify_all();
  if (freeThread) delete this;
}
