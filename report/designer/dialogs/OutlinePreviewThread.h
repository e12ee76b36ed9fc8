// TppOutlineSettingsPreviewThread: generates a report on a worker thread into a private device so
// the outline settings dialog can show the outline its choices give. The worker never reads or
// touches a control; `scripts/test-threads` checks it under ThreadSanitizer.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/runtime/ObjectBase.h"
#include "platform/runtime/Threads.h"
#include "platform/runtime/Types.h"

class TppDevice;
class TppOutlineSettings;
class TppPage;
class TppPublisher;

// The dialog's choices for one preview run, as plain values.
struct TppOutlinePreviewRequest {
  bool Enabled = true;
  bool CreatePageNodes = true;
  // Each tree node's settings and whether the node is checked.
  std::vector<std::pair<TppOutlineSettings*, bool>> CreateNodes;
  // 0 for the entire report, else the page to generate up to.
  Integer PageLimit = 0;
  bool operator==(const TppOutlinePreviewRequest&) const = default;
};

// What the thread generates. Apply, Generate and Restore run on the worker; Cancel on the
// GUI thread, while Generate may be running.
// The tests replace it by a slow fake; the real source also switches the report's message pump off
// for the run, since the generation runs off the GUI thread.
class IppOutlinePreviewSource {
 public:
  virtual ~IppOutlinePreviewSource() = default;
  // The publisher the device attaches to; nil when the source feeds the device itself.
  virtual TppPublisher* Publisher() = 0;
  virtual void Apply(const TppOutlinePreviewRequest& aRequest) = 0;
  // Generates the requested pages to the device; raises when the report cannot be generated.
  virtual void Generate(TppDevice* aDevice) = 0;
  // Puts back what Apply changed; runs on every path after Apply.
  virtual void Restore() = 0;
  virtual void Cancel() = 0;
};

class TppOutlineSettingsPreviewThread : public TThread {
 public:
  // Created suspended; the caller resumes it. The source is not owned and must outlive it.
  explicit TppOutlineSettingsPreviewThread(IppOutlinePreviewSource* aSource);
  ~TppOutlineSettingsPreviewThread() override;

  // GUI thread: the newest choices replace any pending ones; a running generation is
  // cancelled so the worker picks them up.
  // The dialog captures its choices on the GUI thread into this plain value. The pending request
  // and the stop flag live under one mutex with a condition variable, so an idle worker sleeps; a
  // new request or `Stop` cancels the running generation through the source's `Cancel`, so quick
  // changes coalesce into one run of the newest choices and closing does not wait for a whole
  // report. The viewer hears of the requested page, or of the last page that came when the run
  // ended without it, and of a failure, through `Synchronize`; a run overtaken by a newer request
  // hands nothing over.
  void Request(const TppOutlinePreviewRequest& aRequest);
  void CancelGeneration();
  // GUI thread: ends the loop and cancels a running generation; WaitFor then returns soon.
  void Stop();

  // GUI thread: the page to bring the viewer up to date with (the requested page, or the
  // last page that arrived when the run ended without it).
  std::function<void(TppPage* aPage)> OnPageArrived;
  // GUI thread: the run failed.
  std::function<void()> OnFailure;

  TppDevice* Device() const { return device_.get(); }

 protected:
  void Execute() override;

 private:
  void Run(const TppOutlinePreviewRequest& aRequest);
  void PageReceived(TObject* Sender, TppPage* aPage);
  // A newer request or a stop came while the run went on.
  bool Superseded();

  IppOutlinePreviewSource* source_;
  std::unique_ptr<TppDevice> device_;
  std::mutex lock_;
  std::condition_variable wake_;
  std::optional<TppOutlinePreviewRequest> pending_;  // under lock_
  bool stopRequested_ = false;                       // under lock_
  bool generating_ = false;                          // under lock_
  // Worker only.
  TppPage* currentPage_ = nullptr;
  bool requestedPageArrived_ = false;
};
