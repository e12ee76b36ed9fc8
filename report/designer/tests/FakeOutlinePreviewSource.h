// A slow fake outline preview source for the worker and dialog tests. Each run takes RunTime
// unless cancelled; it records the request it was applied with and hands the device the
// requested page (numbered PageLimit, or 7 for the entire report), or raises when Fail is set.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "report/designer/dialogs/OutlinePreviewThread.h"
#include "report/foundation/Device.h"
#include "report/foundation/Page.h"

namespace fake_outline {

using namespace std::chrono_literals;

struct TRunRecord {
  TppOutlinePreviewRequest Request;
  bool Cancelled = false;
  bool ReachedEnd = false;
};

class TFakeSource : public IppOutlinePreviewSource {
 public:
  TppPublisher* Publisher() override { return nullptr; }
  void Apply(const TppOutlinePreviewRequest& aRequest) override {
    std::lock_guard guard(lock_);
    ++active_;
    if (active_ > 1) overlapped_ = true;
    cancelled_ = false;
    runs_.push_back({aRequest, false, false});
    applied_ = aRequest;
  }
  void Generate(TppDevice* aDevice) override {
    {
      std::unique_lock guard(lock_);
      started_.notify_all();
      const bool cancelled = cancel_.wait_for(guard, RunTime, [this] { return cancelled_; });
      runs_.back().Cancelled = cancelled;
      if (cancelled) return;
      if (Fail) throw std::runtime_error("no data");
      runs_.back().ReachedEnd = true;
    }
    page_.SetAbsolutePageNo(applied_.PageLimit > 0 ? applied_.PageLimit : 7);
    page_.SetAbsolutePageCount(7);
    page_.SetLastPage(applied_.PageLimit == 0);
    page_.SetFinal(true);
    aDevice->ReceivePage(&page_);
  }
  void Restore() override {
    std::lock_guard guard(lock_);
    --active_;
    ++restores_;
  }
  void Cancel() override {
    std::lock_guard guard(lock_);
    cancelled_ = true;
    cancel_.notify_all();
  }
  void WaitUntilStarted(std::size_t aRuns) {
    std::unique_lock guard(lock_);
    ASSERT_TRUE(started_.wait_for(guard, 5s, [&] { return runs_.size() >= aRuns; }));
  }
  std::vector<TRunRecord> Runs() {
    std::lock_guard guard(lock_);
    return runs_;
  }
  int Restores() {
    std::lock_guard guard(lock_);
    return restores_;
  }
  bool Overlapped() {
    std::lock_guard guard(lock_);
    return overlapped_;
  }

  std::chrono::milliseconds RunTime = 300ms;
  bool Fail = false;

 private:
  std::mutex lock_;
  std::condition_variable started_, cancel_;
  std::vector<TRunRecord> runs_;
  TppOutlinePreviewRequest applied_;
  bool cancelled_ = false;
  bool overlapped_ = false;
  int active_ = 0;
  int restores_ = 0;
  TppPage page_{nullptr};
};

}  // namespace fake_outline
