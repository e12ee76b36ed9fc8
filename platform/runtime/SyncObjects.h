// Synchronisation objects: re-entrant critical sections, events (manual or automatic
// reset, optionally shared by name within the process) and the many-readers/one-writer lock.
#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/runtime/Types.h"

inline constexpr Cardinal INFINITE = 0xFFFFFFFF;

enum TWaitResult { wrSignaled, wrTimeout, wrAbandoned, wrError, wrIOCompletion };

// A lock the owning thread may take again; each Enter needs its Leave.
class TCriticalSection {
 public:
  TCriticalSection() = default;
  TCriticalSection(const TCriticalSection&) = delete;
  TCriticalSection& operator=(const TCriticalSection&) = delete;

  void Enter() { mutex_.lock(); }
  void Leave() { mutex_.unlock(); }
  void Acquire() { Enter(); }
  void Release() { Leave(); }
  bool TryEnter() { return mutex_.try_lock(); }
  // The standard lock names, so std::scoped_lock can take two sections in a safe order.
  void lock() { Enter(); }
  void unlock() { Leave(); }
  bool try_lock() { return TryEnter(); }

 private:
  std::recursive_mutex mutex_;
};

// An event that threads wait on. A manual-reset event stays signalled until ResetEvent and
// releases every waiter; an automatic-reset event releases one waiter and resets itself.
// Events created with the same non-empty name in this process share one state: the first
// creation fixes the reset mode and the initial state, later ones join it.
class TEvent {
 public:
  explicit TEvent(bool manualReset = true, bool initialState = false, const String& name = String());
  // The security attributes of the familiar four-argument form have no meaning here.
  TEvent(void* eventAttributes, bool manualReset, bool initialState, const String& name)
      : TEvent(manualReset, initialState, name) {
    (void)eventAttributes;
  }
  ~TEvent();
  TEvent(const TEvent&) = delete;
  TEvent& operator=(const TEvent&) = delete;

  void SetEvent();
  void ResetEvent();
  // Waits until the event is signalled or the timeout (milliseconds, INFINITE) runs out.
  TWaitResult WaitFor(Cardinal timeout = INFINITE);
  const String& Name() const { return name_; }

  struct State;

 private:
  String name_;
  std::shared_ptr<State> state_;
};

// A manual-reset event, initially not signalled.
class TSimpleEvent : public TEvent {
 public:
  TSimpleEvent() : TEvent(true, false) {}
};

// Many readers or one writer. The writer may take the lock again and may read while it
// writes; a reader may ask to write (it gives up its reads while it waits, and BeginWrite
// returns false when another writer got in first, so the reader must look again).
// Waiting writers go before new readers, so readers cannot starve a writer.
class TMultiReadExclusiveWriteSynchronizer {
 public:
  TMultiReadExclusiveWriteSynchronizer() = default;
  TMultiReadExclusiveWriteSynchronizer(const TMultiReadExclusiveWriteSynchronizer&) = delete;
  TMultiReadExclusiveWriteSynchronizer& operator=(const TMultiReadExclusiveWriteSynchronizer&) = delete;

  void BeginRead();
  void EndRead();
  bool BeginWrite();
  void EndWrite();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::thread::id, int> readers_;  // read depth per reading thread
  std::thread::id writer_;
  int writeDepth_ = 0;
  int readsInsideWrite_ = 0;    // reads the writer took while writing
  int readsBeforeWrite_ = 0;    // reads the writer gave up to write; given back at the end
  int waitingWriters_ = 0;
  UInt64 writeCount_ = 0;
};

using TMREWSync = TMultiReadExclusiveWriteSynchronizer;
