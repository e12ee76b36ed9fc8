// Background printing: a report or an archive reader prints on a worker thread while the user goes
// on working. A request captures what the job needs at request time (layout, printer setup, page
// request, device type, file names); the worker makes a fresh instance of the producer's owner
// class, finds the producer in it by name, loads the captured layout and prints with every dialog
// off. Requests queue and run one at a time; the errors of a job reach the main thread once, after
// the job. The tsan preset (DEVELOPING.md) runs these paths under ThreadSanitizer.
//
// Before the first job: the manager installed (ppInstallBackgroundPrintManager), the print flow
// installed, the device and dialog classes and the owner classes registered, and the text measurer,
// if any, set; none of them changes while a job runs.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/runtime/Streams.h"
#include "platform/runtime/Threads.h"
#include "report/foundation/BackgroundTransfer.h"
#include "report/foundation/Page.h"
#include "report/foundation/PrinterSetup.h"
#include "report/foundation/Producer.h"

// The producer's layout through its script description's "Template" property; nothing
// happens for a producer without one.
class TppReportTemplateRTTI {
 public:
  static void SaveToStream(TppProducer* aProducer, TStream& aStream);
  static void LoadFromStream(TppProducer* aProducer, TStream& aStream);
};

// The producer's autosearch fields through its IppAutoSearchFields; nothing happens for a
// producer without them.
class TppAutoSearchRTTI {
 public:
  using TFieldCopies = std::vector<std::unique_ptr<TPersistent>>;
  static bool HasAutoSearchFields(TppProducer* aProducer);
  static Integer GetAutoSearchFieldCount(TppProducer* aProducer);
  // Replaces the copies with copies of the producer's fields.
  static void SaveAutoSearchFields(TppProducer* aProducer, TFieldCopies& aCopies);
  // A producer without fields gets one per copy; one with fields must have as many
  // (EBackgroundPrintError otherwise), and each takes its copy's settings and values.
  static void CopyAutoSearchFields(TppProducer* aProducer, const TFieldCopies& aCopies);
};

// The worker's waits for the container: Waits waits of Interval each (40 of 250 ms).
struct TppBackgroundPrintTiming {
  std::chrono::milliseconds Interval{250};
  int Waits = 40;
};

// One job; everything is copied from the producer at request time.
class TppBackgroundPrintRequest {
 public:
  // EBackgroundPrintError for a missing producer, one without owner and the screen device.
  // Whether a producer class can go this way is its CanPrintInBackground (reports and the archive
  // reader). The foundation does not know the report classes, so what travels is reached through
  // interfaces a report implements (report/foundation/BackgroundTransfer.h): the template is the
  // IppLayoutStreaming behind "Template", and the report itself is IppAutoSearchFields, whose field
  // copies (objects of the report's own field class) the request owns; the fresh report takes them
  // after its layout, and one with another number of fields refuses the job.
  TppBackgroundPrintRequest(TObject* aProducer, TppPageRequest* aPageRequest, const String& aDeviceType,
                            const String& aArchiveFileName, const String& aTextFileName);

  String ProducerName;
  TClass OwnerClass = nullptr;
  String DeviceType;
  String ArchiveFileName;
  String TextFileName;
  TppPrinterSetup PrinterSetup{nullptr};
  TppPageRequest PageRequest;
  TMemoryStream Layout;
  TppAutoSearchRTTI::TFieldCopies AutoSearchFields;
};

// The hand-shake of one request: the worker says the container attempt is over.
class TppThreadSync {
 public:
  void Signal();
  // Whether the signal came within the timing's waits; events are processed between waits.
  bool WaitFor(const TppBackgroundPrintTiming& aTiming);

 private:
  std::mutex lock_;
  std::condition_variable signalled_;
  bool set_ = false;
};

// Hears the producer's events for the adapter.
class TppBackgroundListener : public TppCommunicator {
  KOVAR_CLASS(TppBackgroundListener, TppCommunicator)
  using TppCommunicator::TppCommunicator;

  void EventNotify(TObject* Sender, Integer aEventID, TraParamList*) override {
    if (Handler) Handler(Sender, aEventID);
  }
  std::function<void(TObject* Sender, Integer aEventID)> Handler;
};

// Lives on the worker: the new owner instance and the producer found in it, set up to print
// the request.
class TppBackgroundContainerAdapter {
 public:
  explicit TppBackgroundContainerAdapter(const TppBackgroundPrintRequest& aRequest);
  ~TppBackgroundContainerAdapter();
  TppBackgroundContainerAdapter(const TppBackgroundContainerAdapter&) = delete;
  TppBackgroundContainerAdapter& operator=(const TppBackgroundContainerAdapter&) = delete;

  bool HasError() const { return hasError_; }
  const String& ErrorMessage() const { return errorMessage_; }
  TppProducer* Producer() const { return producer_; }

 private:
  void SetupContainer();
  void CreateContainer();
  // Under the name-space write lock; an owner that is a visible control is hidden, so it never asks
  // for a window off the GUI thread. Errors the owner's construction hands to the application's
  // handling are the worker's alone: the runtime's SetThreadExceptionHandler gives a thread its own
  // handler.
  void InstantiateOwner();
  void RecordError(const String& aMessage);
  void ProducerEvent(TObject* Sender, Integer aEventID);
  void GiveDevicesThePageRequest();

  const TppBackgroundPrintRequest& request_;
  bool hasError_ = false;
  String errorMessage_;
  TppProducer* producer_ = nullptr;  // in the container
  std::unique_ptr<TComponent> container_;
  TppPrinterSetup printerSetup_{nullptr};
  TppPageRequest pageRequest_;
  std::unique_ptr<TppBackgroundListener> listener_;
};

// The worker thread of one request. It frees itself when it ends, after its OnTerminate
// has run on the main thread.
class TppBackgroundPrintThread : public TThread {
 public:
  explicit TppBackgroundPrintThread(std::shared_ptr<TppBackgroundPrintRequest> aRequest);
  ~TppBackgroundPrintThread() override;

  // Starts the thread and waits for the container attempt (the caller's thread). The
  // thread may have ended, and be gone, when this returns.
  // The caller waits on a hand-shake of its own request, processing messages between waits.
  static void PrintInBackground(TppBackgroundPrintThread* aThread, const TppBackgroundPrintTiming& aTiming);
  // Asks the job's producer to cancel (main thread); the worker carries it out.
  // Only sets flags from the main thread: the thread's Terminate and the producer's RequestCancel
  // (atomic). The worker serves the request at its next ProcessMessages (or at EndJob) by calling
  // the producer's Cancel there, so its devices are cancelled, a printer job it began is aborted,
  // and its job objects are freed, all on the thread that owns them; nothing of the main thread
  // walks the worker's publisher. The engine's own cancel flag is atomic too. The publisher changes
  // its device list under the broadcasts' lock, and a printer setup copied from or compared with
  // another takes both setups' locks at once (std::scoped_lock), so two threads copying two setups
  // in opposite directions cannot deadlock.
  void CancelProducer();

  const std::shared_ptr<TppBackgroundPrintRequest>& Request() const { return request_; }
  // The job's error, read on the main thread once the thread ended; empty when none.
  String ErrorMessage() const;

 protected:
  void Execute() override;

 private:
  void Run();
  void ContainerCreated();

  std::shared_ptr<TppBackgroundPrintRequest> request_;
  std::shared_ptr<TppThreadSync> sync_ = std::make_shared<TppThreadSync>();
  mutable std::mutex lock_;
  String error_;
  String timeoutError_;
  std::unique_ptr<TppBackgroundContainerAdapter> adapter_;  // guarded by lock_ against CancelProducer
};

// The requests, first in first out; one thread at a time.
class TppBackgroundPrintQueue {
 public:
  TppBackgroundPrintQueue() = default;
  // Flushes and waits for a running thread to end.
  ~TppBackgroundPrintQueue();
  TppBackgroundPrintQueue(const TppBackgroundPrintQueue&) = delete;
  TppBackgroundPrintQueue& operator=(const TppBackgroundPrintQueue&) = delete;

  void Add(std::unique_ptr<TppBackgroundPrintRequest> aRequest);
  // Cancels the running job and drops every request.
  void Flush();
  Integer Count() const;
  // Whether a worker thread exists.
  bool Running() const { return current_ != nullptr; }
  void SetThreadPriority(TThreadPriority value) { priority_ = value; }
  TppBackgroundPrintTiming Timing;
  // On the main thread after each thread end, with that job's error (empty when none).
  std::function<void(const String& aError)> OnChanged;

 private:
  void StartNext();
  // The thread frees itself after its end has been handled here, on the main thread, where the
  // queue drops that thread's request, reports that request's error once and starts the next.
  // Requests are shared between the queue and their thread, so a flush that drops them while a job
  // runs leaves the worker's copy valid.
  void PrintingThreadTerminateEvent(TThread* Sender);

  mutable std::recursive_mutex lock_;
  bool flushing_ = false;
  std::deque<std::shared_ptr<TppBackgroundPrintRequest>> requests_;
  TppBackgroundPrintThread* current_ = nullptr;  // frees itself
  TThreadPriority priority_ = tpLowest;
};

using TppBackgroundErrorEvent = std::function<void(TObject* Sender, const Exception& aError)>;

class TppBackgroundPrintManager : public IppBackgroundPrintManager {
 public:
  TppBackgroundPrintManager();
  ~TppBackgroundPrintManager() override;

  // Queues a job. A producer class that cannot print in the background and a request that
  // cannot be made raise EBackgroundPrintError here, and the queue goes on untouched.
  void Print(TppProducer* aProducer, TppPageRequest* aPageRequest, const String& aDeviceType,
             const String& aArchiveFileName, const String& aTextFileName) override;
  void Flush();
  Integer RequestCount() const;
  // Whether a job runs.
  bool Busy() const { return queue_.Running(); }
  TppBackgroundPrintQueue& Queue() { return queue_; }

  // Unassigned OnError: a warning box.
  TppBackgroundErrorEvent OnError;
  TNotifyEvent OnRequestDone;
  TNotifyEvent OnAllRequestsDone;

 private:
  void QueueChanged(const String& aError);
  void ReportError(const String& aError);

  mutable std::recursive_mutex lock_;
  TppBackgroundPrintQueue queue_;
};

// The process's manager, made and installed as the producers' background printer on the
// first call; ppFreeBackgroundPrintManager flushes it and frees it.
TppBackgroundPrintManager* ppInstallBackgroundPrintManager();
void ppFreeBackgroundPrintManager();
