// Events over a mutex and a condition variable, the process-wide table of named events,
// and the many-readers/one-writer lock.
#include "platform/runtime/SyncObjects.h"

#include <chrono>
#include <unordered_map>

// Blocks and wakes threads with a mutex and a condition variable, testing the shared state again
// after a wake-up. Events of the same name reach one State through a table of weak references, so
// the State dies with its last event. The reader/writer lock tells callers apart by thread id, so
// a Begin call and its End must come from the same thread. Its counts change only under its own
// mutex.
struct TEvent::State {
  explicit State(bool manual, bool initial) : manualReset(manual), signaled(initial) {}
  std::mutex mutex;
  std::condition_variable changed;
  const bool manualReset;
  bool signaled;
};

namespace {

// Named events live as long as one TEvent refers to them, as a named kernel object would.
class NamedEvents {
 public:
  std::shared_ptr<TEvent::State> Open(const String& name, bool manualReset, bool initialState) {
    std::lock_guard<std::mutex> guard(mutex_);
    auto found = events_.find(name);
    if (found != events_.end()) {
      // lock gives null when the last event has dropped the state but Forget has not run yet; a
      // new state then replaces the stale entry.
      if (auto existing = found->second.lock()) return existing;
    }
    auto state = std::make_shared<TEvent::State>(manualReset, initialState);
    events_[name] = state;
    return state;
  }

  void Forget(const String& name) {
    std::lock_guard<std::mutex> guard(mutex_);
    auto found = events_.find(name);
    // Another thread may have opened the name again since the caller let go, so a live entry has
    // to stay.
    if (found != events_.end() && found->second.expired()) events_.erase(found);
  }

 private:
  std::mutex mutex_;
  std::unordered_map<String, std::weak_ptr<TEvent::State>> events_;
};

NamedEvents& TheNamedEvents() {
  static NamedEvents* events = new NamedEvents;  // outlives every static TEvent
  return *events;
}

}  // namespace

TEvent::TEvent(bool manualReset, bool initialState, const String& name) : name_(name) {
  state_ = name.empty() ? std::make_shared<State>(manualReset, initialState)
                        : TheNamedEvents().Open(name, manualReset, initialState);
}

TEvent::~TEvent() {
  if (name_.empty()) return;
  // This event's own reference must go first, or the entry would not look expired to Forget and
  // would stay in the table.
  state_.reset();
  TheNamedEvents().Forget(name_);
}

void TEvent::SetEvent() {
  {
    std::lock_guard<std::mutex> guard(state_->mutex);
    state_->signaled = true;
  }
  if (state_->manualReset)
    state_->changed.notify_all();
  else
    state_->changed.notify_one();
}

void TEvent::ResetEvent() {
  std::lock_guard<std::mutex> guard(state_->mutex);
  state_->signaled = false;
}

TWaitResult TEvent::WaitFor(Cardinal timeout) {
  std::unique_lock<std::mutex> lock(state_->mutex);
  auto isSignaled = [this] { return state_->signaled; };
  // INFINITE needs its own branch, since taken as milliseconds it would run out after about 49.7
  // days. A timeout of 0 just tests the flag.
  if (timeout == INFINITE) {
    state_->changed.wait(lock, isSignaled);
  } else if (!state_->changed.wait_for(lock, std::chrono::milliseconds(timeout), isSignaled)) {
    return wrTimeout;
  }
  // Cleared under the same lock that saw it set, so no second waiter can take the same signal.
  if (!state_->manualReset) state_->signaled = false;
  return wrSignaled;
}

void TMultiReadExclusiveWriteSynchronizer::BeginRead() {
  const std::thread::id me = std::this_thread::get_id();
  std::unique_lock<std::mutex> lock(mutex_);
  if (writer_ == me) {
    ++readsInsideWrite_;
    return;
  }
  auto mine = readers_.find(me);
  if (mine != readers_.end()) {  // a nested read never waits, or a waiting writer would deadlock it
    ++mine->second;
    return;
  }
  changed_.wait(lock, [this] { return writeDepth_ == 0 && waitingWriters_ == 0; });
  readers_[me] = 1;
}

void TMultiReadExclusiveWriteSynchronizer::EndRead() {
  const std::thread::id me = std::this_thread::get_id();
  std::lock_guard<std::mutex> guard(mutex_);
  if (writer_ == me && readsInsideWrite_ > 0) {
    --readsInsideWrite_;
    return;
  }
  auto mine = readers_.find(me);
  if (mine == readers_.end()) return;  // unbalanced EndRead: nothing to release
  if (--mine->second == 0) {
    readers_.erase(mine);
    changed_.notify_all();
  }
}

bool TMultiReadExclusiveWriteSynchronizer::BeginWrite() {
  const std::thread::id me = std::this_thread::get_id();
  std::unique_lock<std::mutex> lock(mutex_);
  if (writer_ == me) {
    ++writeDepth_;
    return true;
  }
  // A reader's own entry would keep readers_ from ever becoming empty, and two readers asking to
  // write would wait for each other, so the reads are set aside until EndWrite.
  int givenUpReads = 0;
  auto mine = readers_.find(me);
  if (mine != readers_.end()) {
    givenUpReads = mine->second;
    readers_.erase(mine);
    changed_.notify_all();
  }
  const UInt64 writesBefore = writeCount_;
  ++waitingWriters_;
  changed_.wait(lock, [this] { return writeDepth_ == 0 && readers_.empty(); });
  --waitingWriters_;
  writer_ = me;
  writeDepth_ = 1;
  readsBeforeWrite_ = givenUpReads;
  ++writeCount_;
  // With writeCount_ at 7 on entry, being next gives 8 and true; another write in between gives 9
  // and false.
  return writeCount_ == writesBefore + 1;
}

void TMultiReadExclusiveWriteSynchronizer::EndWrite() {
  const std::thread::id me = std::this_thread::get_id();
  std::lock_guard<std::mutex> guard(mutex_);
  if (writer_ != me || writeDepth_ == 0) return;  // not the writer: nothing to release
  if (--writeDepth_ > 0) return;
  // Reads begun while writing and not yet ended outlast the write: 2 given up plus 1 taken inside
  // leave 3 EndRead calls due. They are recorded before the mutex is released, so no other writer
  // gets in between.
  const int reads = readsBeforeWrite_ + readsInsideWrite_;
  writer_ = std::thread::id();
  readsBeforeWrite_ = 0;
  readsInsideWrite_ = 0;
  if (reads > 0) readers_[me] = reads;
  changed_.notify_all();
}
