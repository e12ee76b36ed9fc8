// Worker threads and the hand-over of calls to the main thread.
//
// A worker hands a call to the main thread with Synchronize (and waits for it) or Queue
// (and goes on). The main thread runs those calls when it calls CheckSynchronize (the GUI
// does so from its event loop, woken by the hook set with SetSynchronizeWakeup) and while
// it waits in TThread::WaitFor, so a worker that synchronises while the main thread waits
// for it does not deadlock. Thread-local variables are plain `thread_local`.
#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/runtime/SyncObjects.h"
#include "platform/runtime/Types.h"

using TThreadID = Cardinal;
using TThreadMethod = std::function<void()>;

// The kernel's id of the calling thread.
TThreadID GetCurrentThreadId();
// The thread that started the program (the one that ran static initialisation).
TThreadID MainThreadID();
bool IsMainThread();
// True once a second thread has been started.
bool IsMultiThread();

// Runs the calls that workers have handed to the main thread, waiting up to timeoutMs for
// the first one. Returns whether any call ran. Does nothing off the main thread.
bool CheckSynchronize(Cardinal timeoutMs = 0);
// Called (on the worker) whenever a call is handed over, so an idle event loop can wake up.
void SetSynchronizeWakeup(std::function<void()> wakeup);

// COM needs no per-thread initialisation here; kept so worker code reads the same.
inline Integer CoInitialize(void* = nullptr) { return 0; }
inline void CoUninitialize() {}

enum TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

class TThread;
using TThreadNotifyEvent = std::function<void(TThread* sender)>;

// A worker thread: derive, override Execute, start it.
//
// C++ cannot start a thread from a base constructor (the derived part does not exist
// yet), so a thread created not suspended starts in AfterConstruction(): call it at the
// end of the most-derived constructor, or create suspended and call Start().
//
// Ownership: the creator owns the thread and deletes it, which terminates it and waits
// for it. With FreeOnTerminate set the thread deletes itself after OnTerminate has run;
// nobody else may delete it then. A derived class whose Execute uses the derived class's
// own members should call Terminate() and WaitFor() in its destructor, since those members
// are gone by the time ~TThread waits.
class TThread {
 public:
  explicit TThread(bool createSuspended);
  virtual ~TThread();
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;

  void AfterConstruction();
  // Starts a thread created suspended; raises EThread when it already runs or has run.
  void Start();
  // Starts a suspended thread; does nothing to one that runs.
  void Resume();
  // Asks Execute to stop: sets Terminated, which Execute is expected to poll.
  void Terminate();
  // Waits until Execute has returned and OnTerminate has run; returns ReturnValue.
  // On the main thread, calls handed over by workers keep running meanwhile.
  Integer WaitFor();

  bool Terminated() const { return terminated_.load(); }
  bool Suspended() const { return suspended_.load(); }
  bool Finished() const { return finished_.load(); }
  TThreadID ThreadID() const { return threadId_.load(); }
  Integer ReturnValue() const { return returnValue_.load(); }
  // An exception that escaped Execute; the thread ended normally otherwise.
  std::exception_ptr FatalException() const { return fatalException_; }

  TThreadPriority Priority() const { return priority_.load(); }
  void SetPriority(TThreadPriority priority);
  bool FreeOnTerminate() const { return freeOnTerminate_.load(); }
  void SetFreeOnTerminate(bool value) { freeOnTerminate_.store(value); }
  // Runs on the main thread when the thread ends.
  TThreadNotifyEvent OnTerminate;

  // Runs the method on the main thread and waits; an exception it raises is raised again
  // in the caller. On the main thread the method simply runs.
  static void Synchronize(TThread* thread, const TThreadMethod& method);
  // Hands the method to the main thread without waiting (on the main thread it runs now).
  static void Queue(TThread* thread, TThreadMethod method);

 protected:
  virtual void Execute() = 0;
  // Runs OnTerminate on the main thread; called on the worker after Execute.
  virtual void DoTerminate();
  void Synchronize(const TThreadMethod& method) { Synchronize(this, method); }
  void Queue(TThreadMethod method) { Queue(this, std::move(method)); }
  void SetReturnValue(Integer value) { returnValue_.store(value); }

 private:
  void Run();
  void ApplyPriority();
  void WaitUntilFinished();

  std::thread thread_;
  std::mutex startLock_;
  std::atomic<bool> createSuspended_;
  std::atomic<bool> started_{false};
  std::atomic<bool> suspended_;
  std::atomic<bool> terminated_{false};
  std::atomic<bool> finished_{false};
  std::atomic<bool> freeOnTerminate_{false};
  std::atomic<TThreadID> threadId_{0};
  std::atomic<Integer> returnValue_{0};
  std::atomic<TThreadPriority> priority_{tpNormal};
  std::exception_ptr fatalException_;
};
