#include "report/designer/dialogs/OutlinePreviewThread.h"

#include "report/foundation/Device.h"

namespace {

// Device events name a TObject; the thread is none.
class TPageSink : public TObject {
 public:
  explicit TPageSink(std::function<void(TppPage*)> aReceived) : received_(std::move(aReceived)) {}
  void Received(TObject* Sender, TppPage* aPage) {
    (void)Sender;
    received_(aPage);
  }

 private:
  std::function<void(TppPage*)> received_;
};

}  // namespace

TppOutlineSettingsPreviewThread::TppOutlineSettingsPreviewThread(IppOutlinePreviewSource* aSource)
    : TThread(true), source_(aSource), device_(std::make_unique<TppDevice>(nullptr)) {}

TppOutlineSettingsPreviewThread::~TppOutlineSettingsPreviewThread() {
  Stop();
  // Execute uses this class's members: it must end before they go.
  if (!Suspended() || Finished()) WaitFor();
}

void TppOutlineSettingsPreviewThread::Request(const TppOutlinePreviewRequest& aRequest) {
  {
    std::lock_guard guard(lock_);
    pending_ = aRequest;
  }
  wake_.notify_one();
  CancelGeneration();
}

void TppOutlineSettingsPreviewThread::CancelGeneration() {
  // Held while cancelling, so a run that has ended cannot have its source cancelled after.
  std::lock_guard guard(lock_);
  if (generating_) source_->Cancel();
}

void TppOutlineSettingsPreviewThread::Stop() {
  {
    std::lock_guard guard(lock_);
    stopRequested_ = true;
  }
  wake_.notify_one();
  CancelGeneration();
}

void TppOutlineSettingsPreviewThread::Execute() {
  TPageSink sink([this](TppPage* aPage) { PageReceived(nullptr, aPage); });
  device_->OnPageReceive = TppPageEvent(&sink, &TPageSink::Received);
  if (TppPublisher* publisher = source_->Publisher()) device_->SetPublisher(publisher);
  for (;;) {
    TppOutlinePreviewRequest request;
    {
      std::unique_lock guard(lock_);
      wake_.wait(guard, [this] { return stopRequested_ || pending_.has_value(); });
      if (stopRequested_) break;
      request = std::move(*pending_);
      pending_.reset();
      generating_ = true;
    }
    Run(request);
    std::lock_guard guard(lock_);
    generating_ = false;
  }
  device_->SetPublisher(nullptr);
  device_->OnPageReceive = nullptr;
}

void TppOutlineSettingsPreviewThread::Run(const TppOutlinePreviewRequest& aRequest) {
  currentPage_ = nullptr;
  requestedPageArrived_ = false;
  TppPageRequest pageRequest;
  if (aRequest.PageLimit > 0) {
    pageRequest.SetPageSetting(psSinglePage);
    pageRequest.SetPageRequested(aRequest.PageLimit);
  } else {
    pageRequest.SetPageSetting(psLastPage);
  }
  device_->SetPageRequest(&pageRequest);
  bool failed = false;
  try {
    source_->Apply(aRequest);
    struct TRestore {
      IppOutlinePreviewSource* source;
      ~TRestore() { source->Restore(); }
    } restore{source_};
    // A cancel that came before the generation started would be lost by it.
    if (Superseded()) return;
    source_->Generate(device_.get());
    // A page limit beyond the end: the viewer shows the last page that came. Handed over
    // before the restore, which may reset the report and its pages.
    if (!requestedPageArrived_ && currentPage_ && !Superseded()) {
      TppPage* page = currentPage_;
      Synchronize([this, page] {
        if (OnPageArrived) OnPageArrived(page);
      });
    }
  } catch (...) {
    failed = true;
  }
  if (failed)
    Synchronize([this] {
      if (OnFailure) OnFailure();
    });
}

bool TppOutlineSettingsPreviewThread::Superseded() {
  std::lock_guard guard(lock_);
  return stopRequested_ || pending_.has_value();
}

void TppOutlineSettingsPreviewThread::PageReceived(TObject* Sender, TppPage* aPage) {
  (void)Sender;
  if (device_->SkipPage()) return;
  currentPage_ = aPage;
  if (!device_->PageIsRequested()) return;
  requestedPageArrived_ = true;
  if (Superseded()) return;
  Synchronize([this, aPage] {
    if (OnPageArrived) OnPageArrived(aPage);
  });
}
