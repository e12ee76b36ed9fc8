/*
 * Prints reports on worker threads, one job at a time per queue, from a captured copy of the
 * caller's report. A request records the layout, search fields, printer setup, page request and
 * the class of the producer's owner. The queue starts a thread for it, whose adapter creates a
 * second instance of that owner, finds the producer by name and loads the captured state. The
 * starting caller waits for that container, not for the printing. When the thread ends, its
 * termination event removes the request, reports the outcome and starts the next.
 */
#include "report/foundation/BackgroundPrint.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "platform/components/ClassRegistry.h"
#include "platform/gui/Application.h"
#include "platform/gui/Control.h"
#include "report/foundation/ArchiveReader.h"
#include "report/foundation/MessageDialog.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/ReportUtils.h"
#include "report/foundation/ScriptRtti.h"

namespace {

constexpr Integer kBeforePrintEvent = 1;
constexpr Integer kPrinterSetupChangedEvent = 112;

// Finds the layout through the property named Template. Each miss, from a null producer to a
// template without layout streaming, gives null, which both callers take as nothing to do.
IppLayoutStreaming* LayoutOf(TppProducer* aProducer) {
  if (!aProducer) return nullptr;
  TraRTTIClass rtti = TraRTTIClassRegistry::GetRTTIClass(aProducer->ClassType());
  TraPropRec rec;
  if (!rtti || !rtti->GetPropRec(aProducer->ClassType(), "Template", rec)) return nullptr;
  TObject* value = nullptr;
  if (!rtti->GetPropValue(aProducer, "Template", &value)) return nullptr;
  return dynamic_cast<IppLayoutStreaming*>(value);
}

String ExceptionClassName(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
    String result = status == 0 && name ? String(name) : String(typeid(e).name());
    std::free(name);
    return result;
  } catch (...) {
    return "Exception";
  }
}

// "10", or "0.4" for a shortened timing; never through the locale.
String Seconds(std::chrono::milliseconds total) {
  const auto ms = total.count();
  String text = IntToStr(static_cast<Int64>(ms / 1000));
  if (ms % 1000 == 0) return text;
  // Adding 1000 keeps the leading zeros: for 10050 ms the rest of 50 becomes 1050, then 050, then
  // 05, and the text reads 10.05.
  String fraction = IntToStr(static_cast<Int64>(1000 + ms % 1000)).substr(1);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  return text + "." + fraction;
}

std::unique_ptr<TppBackgroundPrintManager>& ProcessManager() {
  static std::unique_ptr<TppBackgroundPrintManager> manager;
  return manager;
}

// Called between waits for a worker. If the main thread is the one waiting, a worker that needs it
// while building its container would otherwise be held up until the timeout.
void ProcessPendingMessages() {
  if (Application.Exists())
    Application->ProcessMessages();
  else
    CheckSynchronize(0);
}

}  // namespace

// ---- layout ---------------------------------------------------------------------------------

void TppReportTemplateRTTI::SaveToStream(TppProducer* aProducer, TStream& aStream) {
  if (IppLayoutStreaming* layout = LayoutOf(aProducer)) layout->SaveLayoutToStream(aStream);
}

void TppReportTemplateRTTI::LoadFromStream(TppProducer* aProducer, TStream& aStream) {
  // An empty stream is what SaveToStream leaves for a producer without a layout; the report then
  // stays as it was created.
  if (aStream.Size() == 0) return;
  if (IppLayoutStreaming* layout = LayoutOf(aProducer)) {
    aStream.SetPosition(0);
    layout->LoadLayoutFromStream(aStream);
  }
}

// ---- autosearch ----------------------------------------------------------------------------

bool TppAutoSearchRTTI::HasAutoSearchFields(TppProducer* aProducer) { return GetAutoSearchFieldCount(aProducer) > 0; }

Integer TppAutoSearchRTTI::GetAutoSearchFieldCount(TppProducer* aProducer) {
  auto* fields = dynamic_cast<IppAutoSearchFields*>(aProducer);
  return fields ? fields->AutoSearchFieldCount() : 0;
}

void TppAutoSearchRTTI::SaveAutoSearchFields(TppProducer* aProducer, TFieldCopies& aCopies) {
  aCopies.clear();
  auto* fields = dynamic_cast<IppAutoSearchFields*>(aProducer);
  if (!fields) return;
  for (Integer i = 0; i < fields->AutoSearchFieldCount(); ++i) aCopies.push_back(fields->CopyAutoSearchField(i));
}

void TppAutoSearchRTTI::CopyAutoSearchFields(TppProducer* aProducer, const TFieldCopies& aCopies) {
  auto* fields = dynamic_cast<IppAutoSearchFields*>(aProducer);
  if (aCopies.empty() || !fields) return;
  // A report without fields of its own receives all the copies. Otherwise fields and copies pair
  // up by position, so the counts must agree: three copies against two fields raise the error
  // before a field is changed.
  const Integer count = fields->AutoSearchFieldCount();
  if (count == 0) {
    for (const auto& copy : aCopies) fields->AddAutoSearchField(copy.get());
    return;
  }
  if (count != static_cast<Integer>(aCopies.size()))
    throw EBackgroundPrintError(
        "TppAutoSearchRTTI.CopyAutoSearchFields: The report in the background thread has different autosearch "
        "fields than the request.");
  for (Integer i = 0; i < count; ++i) fields->AssignAutoSearchField(i, aCopies[static_cast<std::size_t>(i)].get());
}

// ---- request --------------------------------------------------------------------------------

TppBackgroundPrintRequest::TppBackgroundPrintRequest(TObject* aProducer, TppPageRequest* aPageRequest,
                                                     const String& aDeviceType, const String& aArchiveFileName,
                                                     const String& aTextFileName) {
  if (!aProducer)
    throw EBackgroundPrintError("TppBackgroundPrintRequest.Create: Producer cannot be nil for background printing.");
  auto* producer = dynamic_cast<TppProducer*>(aProducer);
  if (!producer)
    throw EBackgroundPrintError(
        "TppBackgroundPrintRequest.Create: Object passed as producer is not a TppProducer but rather a " +
        aProducer->ClassName());
  // The worker creates its own instance of the owner's class and looks the producer up in it, so a
  // producer without an owner could not be rebuilt.
  if (!producer->Owner())
    throw EBackgroundPrintError(
        "TppBackgroundPrintRequest.Create: Owner of producer cannot be nil for background printing.");
  if (SameText(aDeviceType, "Screen"))
    throw EBackgroundPrintError(
        "TppBackgroundPrintRequest.Create: The producer's device cannot be a screen device for background "
        "printing.");
  ProducerName = producer->Name();
  DeviceType = aDeviceType;
  OwnerClass = producer->Owner()->ClassType();
  if (aPageRequest) PageRequest.Assign(aPageRequest);
  PrinterSetup.Assign(producer->PrinterSetup());
  ArchiveFileName = aArchiveFileName;
  TextFileName = aTextFileName;
  TppReportTemplateRTTI::SaveToStream(producer, Layout);
  TppAutoSearchRTTI::SaveAutoSearchFields(producer, AutoSearchFields);
}

// ---- hand-shake -----------------------------------------------------------------------------

void TppThreadSync::Signal() {
  {
    // Set under the lock so that a waiter cannot miss it between testing the flag and sleeping.
    // The flag stays set until WaitFor takes it, so a signal sent before the wait is not lost.
    std::lock_guard<std::mutex> guard(lock_);
    set_ = true;
  }
  signalled_.notify_all();
}

// With an Interval of 100 ms and 4 Waits this gives up after about 0.4 s plus the time the
// messages took, having processed them three times. The wait that sees a signal also clears it, so
// one signal releases one caller.
bool TppThreadSync::WaitFor(const TppBackgroundPrintTiming& aTiming) {
  for (int wait = 1; wait <= aTiming.Waits; ++wait) {
    {
      std::unique_lock<std::mutex> guard(lock_);
      if (signalled_.wait_for(guard, aTiming.Interval, [this] { return set_; })) {
        set_ = false;
        return true;
      }
    }
    // Not after the last wait: a thread ending meanwhile would be gone before the caller
    // could record the timeout in it.
    if (wait < aTiming.Waits) ProcessPendingMessages();
  }
  return false;
}

// ---- container adapter ----------------------------------------------------------------------

TppBackgroundContainerAdapter::TppBackgroundContainerAdapter(const TppBackgroundPrintRequest& aRequest)
    : request_(aRequest), listener_(std::make_unique<TppBackgroundListener>(nullptr)) {
  listener_->EventNotifies().Include(kBeforePrintEvent);
  listener_->EventNotifies().Include(kPrinterSetupChangedEvent);
  listener_->Handler = [this](TObject* Sender, Integer aEventID) { ProducerEvent(Sender, aEventID); };
  SetupContainer();
}

TppBackgroundContainerAdapter::~TppBackgroundContainerAdapter() {
  // Teardown takes the same guard as creation. The producer lives in the container, so the pointer
  // to it is dropped first.
  TNameSpaceWriteGuard nameSpace;
  producer_ = nullptr;
  container_.reset();
}

void TppBackgroundContainerAdapter::SetupContainer() {
  {
    TNameSpaceWriteGuard nameSpace;
    try {
      CreateContainer();
    } catch (...) {
      // This runs from the constructor, so after a throw the destructor will not run; the
      // container has to go here, while the guard is still held.
      producer_ = nullptr;
      container_.reset();
      throw;
    }
  }
  if (!container_ || hasError_ || !producer_) return;
  // The guard covers only the creation above. The layout is loaded before the search fields,
  // because these are matched against the fields the report has by then.
  TppReportTemplateRTTI::LoadFromStream(producer_, const_cast<TMemoryStream&>(request_.Layout));
  TppAutoSearchRTTI::CopyAutoSearchFields(producer_, request_.AutoSearchFields);
  pageRequest_.Assign(const_cast<TppPageRequest*>(&request_.PageRequest));
  printerSetup_.Assign(const_cast<TppPrinterSetup*>(&request_.PrinterSetup));
  producer_->AddEventNotify(listener_.get());
  producer_->SetArchiveFileName(request_.ArchiveFileName);
  producer_->SetDeviceType(request_.DeviceType);
  producer_->SetEnableProcessMessages(false);
  producer_->SetPrinterSetup(&printerSetup_);
  producer_->SetShowAutoSearchDialog(false);
  producer_->SetShowCancelDialog(false);
  producer_->SetShowPrintDialog(false);
  producer_->SetTextFileName(request_.TextFileName);
}

// Failures found by these checks are recorded, not thrown, and Run passes the text on. producer_
// is set as the last step, so a non-null value means that the checks before it succeeded.
void TppBackgroundContainerAdapter::CreateContainer() {
  if (!request_.OwnerClass) {
    RecordError("TppBackgroundContainerAdapter.CreateContainer: Request.OwnerClass cannot be nil.");
    return;
  }
  InstantiateOwner();
  if (hasError_) {
    container_.reset();
    return;
  }
  if (!container_) {
    RecordError("TppBackgroundContainerAdapter.CreateContainer: Cannot create container: " +
                request_.OwnerClass->ClassName());
    return;
  }
  TComponent* found = container_->FindComponent(request_.ProducerName);
  if (!found) {
    RecordError("TppBackgroundContainerAdapter.CreateContainer: Cannot find producer in owner: " +
                request_.ProducerName);
    return;
  }
  auto* producer = dynamic_cast<TppProducer*>(found);
  if (!producer) {
    RecordError("TppBackgroundContainerAdapter.CreateContainer: Component found for " + request_.ProducerName +
                " is not a TppProducer: " + found->ClassName());
    return;
  }
  // An owner that is a control shows nothing of the job: hidden, it never asks for a window.
  if (auto* control = dynamic_cast<TControl*>(container_.get()); control && control->Visible())
    control->SetVisible(false);
  producer_ = producer;
}

// What the owner's construction hands to the application's exception handling is this
// worker's error; the handler is the thread's own, so the main thread's exceptions
// meanwhile still reach the application.
void TppBackgroundContainerAdapter::InstantiateOwner() {
  ApplicationExceptionHandler previous = SetThreadExceptionHandler([this](std::exception_ptr error) {
    if (!hasError_) RecordError(ExceptionClassName(error) + ": " + ExceptionMessage(error));
  });
  try {
    TObject* instance = request_.OwnerClass->NewInstance(nullptr);
    container_.reset(dynamic_cast<TComponent*>(instance));
    // An instance that is no component was not taken over by container_ and is deleted here.
    if (!container_) delete instance;
  } catch (...) {
    SetThreadExceptionHandler(std::move(previous));
    throw;
  }
  SetThreadExceptionHandler(std::move(previous));
}

void TppBackgroundContainerAdapter::RecordError(const String& aMessage) {
  hasError_ = true;
  errorMessage_ = aMessage;
}

// An archive reader sends the printer setup event at the end of PrepareArchive, after the setup
// stored in the archive may have replaced the captured one, so this is the point to put the
// captured one back.
void TppBackgroundContainerAdapter::ProducerEvent(TObject* Sender, Integer aEventID) {
  if (!producer_ || Sender != producer_) return;
  if (aEventID == kBeforePrintEvent) {
    GiveDevicesThePageRequest();
  } else if (aEventID == kPrinterSetupChangedEvent && dynamic_cast<TppCustomArchiveReader*>(producer_)) {
    // The archive's own setup gives way to the one captured.
    producer_->SetPrinterSetup(&printerSetup_);
    GiveDevicesThePageRequest();
  }
}

void TppBackgroundContainerAdapter::GiveDevicesThePageRequest() {
  TppPublisher* publisher = producer_->Publisher();
  if (!publisher) return;
  for (int i = 0; i < publisher->DeviceCount(); ++i) publisher->GetDevice(i)->SetPageRequest(&pageRequest_);
}

// ---- thread ---------------------------------------------------------------------------------

TppBackgroundPrintThread::TppBackgroundPrintThread(std::shared_ptr<TppBackgroundPrintRequest> aRequest)
    : TThread(true), request_(std::move(aRequest)) {}

TppBackgroundPrintThread::~TppBackgroundPrintThread() {
  Terminate();
  // A thread that frees itself gets here on its own thread, where waiting for its own end would
  // never return.
  if (!Finished() && ThreadID() != GetCurrentThreadId()) WaitFor();
}

void TppBackgroundPrintThread::PrintInBackground(TppBackgroundPrintThread* aThread,
                                                 const TppBackgroundPrintTiming& aTiming) {
  // A thread that frees itself may be gone before the wait returns, so the hand-shake object is
  // held here by a reference of its own.
  std::shared_ptr<TppThreadSync> sync = aThread->sync_;
  aThread->Resume();
  if (sync->WaitFor(aTiming)) return;
  // Unsignalled: the thread has not ended (its end follows the signal), so it is still here.
  // The job goes on; its end reports the timeout.
  std::lock_guard<std::mutex> guard(aThread->lock_);
  // Kept apart from error_, so that an error of the job itself takes precedence in ErrorMessage.
  // Four waits of 100 ms read as "0.4 second timeout".
  aThread->timeoutError_ = "TppBackgroundPrintThread.PrintInBackground: " +
                           Seconds(aTiming.Interval * aTiming.Waits) +
                           " second timeout exceeded for background printing thread to create report container";
}

// Only flags: the worker cancels its job, and frees its devices, on its own thread (a
// printer job begun there is aborted there).
void TppBackgroundPrintThread::CancelProducer() {
  // Terminate covers a job whose adapter is not in place yet, since Run checks it before printing.
  // The lock keeps Run from taking the adapter away between the test and the call.
  Terminate();
  std::lock_guard<std::mutex> guard(lock_);
  if (adapter_ && adapter_->Producer()) adapter_->Producer()->RequestCancel();
}

String TppBackgroundPrintThread::ErrorMessage() const {
  std::lock_guard<std::mutex> guard(lock_);
  return error_.empty() ? timeoutError_ : error_;
}

void TppBackgroundPrintThread::Execute() {
  CoInitialize();
  try {
    Run();
  } catch (...) {
  }
  ContainerCreated();  // a caller still waiting is released whatever happened
  CoUninitialize();
}

// Run signals once creation has succeeded or failed, Execute again at the end. The second signal
// merely sets the flag again, and it covers a Run that returned before reaching the first.
void TppBackgroundPrintThread::ContainerCreated() { sync_->Signal(); }

void TppBackgroundPrintThread::Run() {
  if (Terminated()) return;
  ppIncBackgroundPrintThreadCount();
  String error;
  try {
    auto adapter = std::make_unique<TppBackgroundContainerAdapter>(*request_);
    // A failed adapter is not published: its message is copied out and it is freed on leaving the
    // block, so adapter_ stays null and nothing is printed.
    if (adapter->HasError()) {
      error = adapter->ErrorMessage();
    } else {
      std::lock_guard<std::mutex> guard(lock_);
      adapter_ = std::move(adapter);
    }
  } catch (...) {
    error = ExceptionMessage(std::current_exception());
  }
  ContainerCreated();
  TppProducer* producer = adapter_ ? adapter_->Producer() : nullptr;
  if (producer && !Terminated()) {
    // The job prints here, not in the background again.
    producer->BackgroundPrintSettings()->SetEnabled(false);
    producer->BackgroundPrintSettings()->SetActive(false);
    try {
      producer->Print();
    } catch (...) {
      error = "TppBackgroundReportGenerator.ProcessRequest: Cannot Generate Report\r\n" +
              ExceptionMessage(std::current_exception());
    }
  }
  std::unique_ptr<TppBackgroundContainerAdapter> done;
  {
    std::lock_guard<std::mutex> guard(lock_);
    // Taken out under the lock but freed after it, so that a cancel is not blocked while the
    // container is torn down and finds adapter_ null instead of a dying producer.
    done = std::move(adapter_);
    if (!error.empty()) error_ = error;
  }
  done.reset();
  ppDecBackgroundPrintThreadCount();
}

// ---- queue ----------------------------------------------------------------------------------

TppBackgroundPrintQueue::~TppBackgroundPrintQueue() {
  // The handler goes first, so that its owner hears nothing more. Flush cancels the running job,
  // and the loop lets the thread's termination event through, which clears current_. Leaving
  // earlier would have that event call into a freed queue.
  OnChanged = nullptr;
  Flush();
  while (current_) {
    if (Application.Exists()) Application->ProcessMessages();
    CheckSynchronize(10);
  }
}

void TppBackgroundPrintQueue::Add(std::unique_ptr<TppBackgroundPrintRequest> aRequest) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (!aRequest) throw EBackgroundPrintError("TppBackgroundPrintQueue.Add: The background print request may not be nil.");
  requests_.push_back(std::move(aRequest));
  if (!current_) StartNext();
}

void TppBackgroundPrintQueue::StartNext() {
  if (requests_.empty() || current_) return;
  flushing_ = false;
  // The request stays at the front while its thread runs, so Count includes the job being printed.
  // The thread frees itself; current_ only refers to it.
  auto* thread = new TppBackgroundPrintThread(requests_.front());
  thread->SetPriority(priority_);
  thread->SetFreeOnTerminate(true);
  thread->OnTerminate = [this](TThread* Sender) { PrintingThreadTerminateEvent(Sender); };
  // Set before the wait below, which processes messages: an Add arriving from one of them on this
  // thread passes the recursive lock, queues its request and starts no second thread.
  current_ = thread;
  TppBackgroundPrintThread::PrintInBackground(thread, Timing);
}

// Main thread, while the ending worker waits. Only the request of the thread that ended
// leaves the queue, and only its error is reported, once.
void TppBackgroundPrintQueue::PrintingThreadTerminateEvent(TThread* Sender) {
  String error;
  auto* thread = dynamic_cast<TppBackgroundPrintThread*>(Sender);
  if (!thread) {
    error = "TppBackgroundPrintManager.PrintingThreadTerminateEvent: Sender of thread OnTerminate is not a "
            "TppBackgroundPrintThread";
  } else {
    if (thread == current_) current_ = nullptr;
    // The front is matched by identity because a flush may have emptied the queue while the thread
    // went on. If A is flushed while printing and B is added, A's end finds B in front, leaves it
    // there, drops A's error and lets StartNext take B.
    if (!flushing_ && !requests_.empty() && requests_.front() == thread->Request()) {
      requests_.pop_front();
      error = thread->ErrorMessage();
    }
  }
  // A handler may add a request, and with current_ cleared Add starts it at once; hence the fresh
  // look at current_ below.
  if (OnChanged) OnChanged(error);
  if (!current_) StartNext();
}

void TppBackgroundPrintQueue::Flush() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  flushing_ = true;
  try {
    // Does not wait for the running thread, which keeps its request alive through its own shared
    // pointer when the queue is cleared.
    if (current_) current_->CancelProducer();
    requests_.clear();
  } catch (...) {
    flushing_ = false;
    throw;
  }
  flushing_ = false;
}

Integer TppBackgroundPrintQueue::Count() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return static_cast<Integer>(requests_.size());
}

// ---- manager --------------------------------------------------------------------------------

TppBackgroundPrintManager::TppBackgroundPrintManager() {
  queue_.SetThreadPriority(tpLowest);
  queue_.OnChanged = [this](const String& aError) { QueueChanged(aError); };
}

TppBackgroundPrintManager::~TppBackgroundPrintManager() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // The handler refers to this manager and is detached before the flush. The wait for a job still
  // ending happens in the queue's destructor, after this body has released the lock.
  queue_.OnChanged = nullptr;
  queue_.Flush();
}

void TppBackgroundPrintManager::Print(TppProducer* aProducer, TppPageRequest* aPageRequest,
                                      const String& aDeviceType, const String& aArchiveFileName,
                                      const String& aTextFileName) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (aProducer && !aProducer->CanPrintInBackground())
    throw EBackgroundPrintError("TppBackgroundPrintManager.Print: Background printing not supported for " +
                                aProducer->ClassName());
  queue_.Add(std::make_unique<TppBackgroundPrintRequest>(aProducer, aPageRequest, aDeviceType, aArchiveFileName,
                                                         aTextFileName));
}

void TppBackgroundPrintManager::Flush() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  queue_.Flush();
}

Integer TppBackgroundPrintManager::RequestCount() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return queue_.Count();
}

// The error is reported before the end of the request. The count is read after OnRequestDone, so a
// request added by that handler holds back OnAllRequestsDone.
void TppBackgroundPrintManager::QueueChanged(const String& aError) {
  if (!aError.empty()) ReportError(aError);
  OnRequestDone.CallIfAssigned(nullptr);
  if (queue_.Count() == 0) OnAllRequestsDone.CallIfAssigned(nullptr);
}

void TppBackgroundPrintManager::ReportError(const String& aError) {
  if (OnError)
    OnError(nullptr, EBackgroundPrintError(aError));
  else
    ppShowMessageDialog("", aError, mtWarning, TMsgDlgButtons{mbOK});
}

TppBackgroundPrintManager* ppInstallBackgroundPrintManager() {
  auto& manager = ProcessManager();
  if (!manager) manager = std::make_unique<TppBackgroundPrintManager>();
  ppSetBackgroundPrintManager(manager.get());
  return manager.get();
}

void ppFreeBackgroundPrintManager() {
  auto& manager = ProcessManager();
  // The global pointer is cleared before the manager is destroyed, and only if it still names this
  // one; a different manager set meanwhile stays in place.
  if (manager && ppGetBackgroundPrintManager() == manager.get()) ppSetBackgroundPrintManager(nullptr);
  manager.reset();
}
