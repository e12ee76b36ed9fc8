/*
 * Stands between the devices that want pages and whoever generates them. ProcessPageRequests
 * merges the pending requests of the active devices into one, and RequestPages serves it from the
 * page cache or, failing that, raises the page request events. Generated and cached pages alike
 * pass through ReceivePage, which may cache a copy, hands the page to the devices and notes
 * whether the request is met. EndJob closes the job and clears the request. Broadcasts share one
 * lock with changes to the device list, in which exclusive devices with the same key take a single
 * place.
 */
#include "report/foundation/Publisher.h"

#include <algorithm>

#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"
#include "report/foundation/Device.h"

namespace {

// The lock is held for the whole broadcast and given back when a device raises.
class TLockGuard {
 public:
  explicit TLockGuard(TCriticalSection& lock) : lock_(lock) { lock_.Enter(); }
  ~TLockGuard() { lock_.Leave(); }
  TLockGuard(const TLockGuard&) = delete;
  TLockGuard& operator=(const TLockGuard&) = delete;

 private:
  TCriticalSection& lock_;
};

// The order both cache searches rely on: cache_ must stay sorted by absolute page number, or
// lower_bound misses pages.
bool ByPageNo(const std::unique_ptr<TppPage>& page, Integer pageNo) { return page->AbsolutePageNo() < pageNo; }

}  // namespace

TppPublisher::TppPublisher(TComponent* aOwner) : TppCommunicator(aOwner) {}

TppPublisher::~TppPublisher() = default;

bool TppPublisher::IsListed(TppDevice* aDevice) const {
  return std::find(devices_.begin(), devices_.end(), aDevice) != devices_.end();
}

void TppPublisher::Broadcast(TBroadcastKind aKind, TppPage* aPage) {
  // A device that detaches while handling an event comes back to this lock through RemoveDevice on
  // the same thread, so the lock has to be re-entrant.
  TLockGuard locked(lock_);
  // A device may detach, or be freed, while it handles the event: the walk goes over the
  // devices listed at the start and passes over those that left meanwhile.
  const std::vector<TppDevice*> devices = devices_;
  for (TppDevice* device : devices) {
    if (!IsListed(device) || !device->Active()) continue;
    switch (aKind) {
      case bkCancel:
        if (device->RequestPending()) device->CancelJob();
        break;
      case bkEnd: device->EndJob(); break;
      case bkSendRequest:
        if (device->RequestPending()) {
          device->DoPageRequest();
          // DoPageRequest may make the device leave, so it is looked up again before its request
          // is read.
          if (IsListed(device)) CollectRequest(device->PageRequest());
        }
        break;
      case bkReceivePage:
        if (device->RequestPending()) device->ReceivePage(aPage);
        break;
      case bkStart: device->StartJob(); break;
      case bkReset: device->Reset(); break;
    }
  }
}

void TppPublisher::EndJob() {
  jobRunning_ = false;
  try {
    Broadcast(bkEnd);
  } catch (...) {
    ClearRequest();  // the next job collects its request afresh
    throw;
  }
  ClearRequest();
}

void TppPublisher::CollectRequest(TppPageRequest* aRequest) {
  // Outside ProcessPageRequests and with no job running, a new request replaces the one held
  // instead of merging into it.
  if (!firstRequest_ && !collectingRequests_ && !jobRunning_) firstRequest_ = true;
  requestSatisfied_ = false;
  if (firstRequest_) {
    firstRequest_ = false;
    request_->Assign(aRequest);
  } else if (request_->PageSetting() != psAll) {
    request_->Merge(aRequest);
  } else if (request_->PageRange() != aRequest->PageRange()) {
    request_->SetPageRange(prAll);  // an odd or even filter must not hide pages another device wants
  }
}

void TppPublisher::ProcessPageRequests() {
  collectingRequests_ = true;
  // Makes the first request collected overwrite whatever is held; later ones merge into it. While
  // collectingRequests_ is set, RequestPages returns at once, so nothing is generated from a
  // half-merged request.
  firstRequest_ = true;
  try {
    Broadcast(bkSendRequest);
  } catch (...) {
    collectingRequests_ = false;
    throw;
  }
  collectingRequests_ = false;
  jobRunning_ = true;
  RequestPages();
}

void TppPublisher::RequestPages() {
  if (collectingRequests_ || requestSatisfied_) return;
  requestSatisfied_ = ServeFromCache();
  if (requestSatisfied_) return;
  OnPageRequest.CallIfAssigned(this, request_.get());
  SendEventNotify(this, ppEvent::PublisherPageRequested, nullptr);
}

void TppPublisher::ReceivePage(TppPage* aPage) {
  CachePage(aPage);
  Broadcast(bkReceivePage, aPage);
  // Once met, a request stays met until the next one is collected; first-pass pages are
  // never output and meet nothing.
  if (!requestSatisfied_ && !aPage->Calculation()) requestSatisfied_ = request_->IsLastRequestedPage(aPage);
  // The first page flagged as last fixes the number, which then stands until Reset or ClearCache.
  if (!lastPageKnown_ && aPage->LastPage()) {
    lastPageKnown_ = true;
    lastPageNo_ = aPage->AbsolutePageNo();
  }
  TraParamList params;
  TObject* page = aPage;
  params.AddParam("Page", daClass, TppPage::StaticClass(), String(), false, false);
  params.SetParamValue(0, &page);
  SendEventNotify(this, ppEvent::PublisherPagePublished, &params);
}

void TppPublisher::CachePage(TppPage* aPage) {
  // While serving from the cache, aPage is itself a cached page: storing it again would replace,
  // and so free, the page still being published. Unfinished and first-pass pages are kept out as
  // well.
  if (!cachePages_ || servingFromCache_ || !aPage->Final() || aPage->Calculation()) return;
  auto copy = std::make_unique<TppPage>(nullptr);
  copy->Assign(aPage);
  copy->SetCalculation(false);
  const Integer pageNo = aPage->AbsolutePageNo();
  // With pages 1, 2 and 5 cached, page 3 goes in before 5, while a new page 2 replaces the old
  // one, so a number occurs once.
  auto at = std::lower_bound(cache_.begin(), cache_.end(), pageNo, ByPageNo);
  if (at != cache_.end() && (*at)->AbsolutePageNo() == pageNo) *at = std::move(copy);  // frees the old copy
  else cache_.insert(at, std::move(copy));
  if (cache_.size() > 1) UpdateCachedPageCounts(aPage);
}

// Pages cached early may carry totals that were too low, so later pages raise them: a count of 1
// on page 1 becomes 3 when a page reporting 3 arrives, and a later 2 changes nothing. PageCount is
// raised only among pages with the same ControlGroupBreakNo. Deferred commands are updated last,
// after both counts.
void TppPublisher::UpdateCachedPageCounts(TppPage* aPage) {
  for (const auto& cached : cache_) {
    if (cached->AbsolutePageCount() < aPage->AbsolutePageCount())
      cached->SetAbsolutePageCount(aPage->AbsolutePageCount());
    if (cached->ControlGroupBreakNo() == aPage->ControlGroupBreakNo() && cached->PageCount() < aPage->PageCount())
      cached->SetPageCount(aPage->PageCount());
    if (cached->HasDeferredDrawCommands()) cached->UpdateDeferredDrawCommands(nullptr);
  }
}

TppPage* TppPublisher::FindCachedPage(Integer aPageNo) const {
  auto at = std::lower_bound(cache_.begin(), cache_.end(), aPageNo, ByPageNo);
  return at != cache_.end() && (*at)->AbsolutePageNo() == aPageNo ? at->get() : nullptr;
}

TppPage* TppPublisher::GetCachedPage(int index) const {
  if (index < 0 || index >= CachedPageCount()) return nullptr;
  return cache_[static_cast<std::size_t>(index)].get();
}

bool TppPublisher::Serve(Integer aPageNo) {
  TppPage* page = FindCachedPage(aPageNo);
  if (!page) return false;
  ReceivePage(page);
  return true;
}

// Page 1's count tells how many pages are needed. The size of the cache alone proves little, as a
// count of 5 could be met by pages 1, 2, 3, 5 and 6, so each page is looked up before the first is
// sent.
bool TppPublisher::ServeAllFromCache() {
  TppPage* first = FindCachedPage(1);
  if (!lastPageKnown_ || !first) return false;
  const Integer count = first->AbsolutePageCount();
  if (count < 1 || CachedPageCount() < count) return false;
  for (Integer pageNo = 1; pageNo <= count; ++pageNo)
    if (!FindCachedPage(pageNo)) return false;
  for (Integer pageNo = 1; pageNo <= count; ++pageNo) Serve(pageNo);
  return true;
}

bool TppPublisher::ServeListFromCache() {
  // Served only as a whole: pages published from the cache and then generated again with
  // the rest of the request would reach the devices twice.
  std::vector<Integer> pages;
  TStrings* list = request_->PageList();
  for (int i = 0; i < list->Count(); ++i) {
    Integer pageNo = 0;
    // Blanks around a number are dropped, but an entry such as "3-5" isn't a number and leaves the
    // whole request to be generated.
    if (!TryStrToInt(Trim(list->Strings(i)), pageNo) || !FindCachedPage(pageNo)) return false;
    pages.push_back(pageNo);
  }
  for (Integer pageNo : pages) Serve(pageNo);
  return true;
}

bool TppPublisher::ServeFromCache() {
  if (!cachePages_) return false;
  servingFromCache_ = true;
  bool served = false;
  try {
    switch (request_->PageSetting()) {
      case psAll: served = ServeAllFromCache(); break;
      case psPageList: served = ServeListFromCache(); break;
      case psSinglePage: served = Serve(request_->PageRequested()); break;
      case psFirstPage: served = Serve(1); break;
      case psLastPage: served = lastPageKnown_ && Serve(lastPageNo_); break;
      case psPageRange: served = false; break;
    }
  } catch (...) {
    // Left set, the flag would keep pages generated later out of the cache.
    servingFromCache_ = false;
    throw;
  }
  servingFromCache_ = false;
  return served;
}

void TppPublisher::Reset() {
  lastPageKnown_ = false;
  lastPageNo_ = 0;
  requestSatisfied_ = false;
  ClearRequest();
  FreeCache();
  SendEventNotify(this, ppEvent::PublisherReset, nullptr);
}

// Unlike Reset, keeps the request held and raises no event.
void TppPublisher::ClearCache() {
  lastPageKnown_ = false;
  lastPageNo_ = 0;
  requestSatisfied_ = false;
  FreeCache();
}

void TppPublisher::ClearRequest() {
  firstRequest_ = true;
  request_->Clear();
}

void TppPublisher::FreeCache() { cache_.clear(); }

String TppPublisher::GetStatus() const {
  for (TppDevice* device : devices_)
    if (!device->Status().empty()) return device->Status();
  return String();
}

void TppPublisher::SetStatus(const String& aStatus) {
  const std::vector<TppDevice*> devices = devices_;
  for (TppDevice* device : devices)
    if (IsListed(device)) device->SetStatus(aStatus);
}

// True when there are no devices. The class name itself is compared, so a derived class with its
// own name doesn't count as a screen device.
bool TppPublisher::HasOnlyScreenDevices() const {
  return std::all_of(devices_.begin(), devices_.end(),
                     [](TppDevice* device) { return SameText(device->ClassName(), "TppScreenDevice"); });
}

TppDevice* TppPublisher::GetDevice(int index) const {
  if (index < 0 || index >= DeviceCount()) return nullptr;
  return devices_[static_cast<std::size_t>(index)];
}

// Keys are stored in upper case, so their case doesn't matter. The pointer goes stale once
// RemoveDevice drops the emptied group.
std::vector<TppDevice*>* TppPublisher::GroupOf(const String& aKey) {
  auto found = groups_.find(UpperCase(aKey));
  return found == groups_.end() ? nullptr : &found->second;
}

// The list changes under the broadcasts' lock, so a broadcast on another thread never walks
// it half-changed.
void TppPublisher::AddDevice(TppDevice* aDevice) {
  TLockGuard locked(lock_);
  if (!aDevice || IsListed(aDevice)) return;
  for (const auto& [key, stack] : groups_)
    if (std::find(stack.begin(), stack.end(), aDevice) != stack.end()) return;
  // The newest exclusive device of a key takes the place of the one before it, which waits in the
  // stack: after adding A and then B, the stack is A, B and devices_ holds B alone.
  if (aDevice->Exclusive()) {
    std::vector<TppDevice*>& stack = groups_[UpperCase(aDevice->ExclusiveKey())];
    if (!stack.empty()) std::erase(devices_, stack.back());
    stack.push_back(aDevice);
  }
  devices_.push_back(aDevice);
  AddNotify(aDevice);
}

void TppPublisher::RemoveDevice(TppDevice* aDevice) {
  TLockGuard locked(lock_);
  if (!aDevice) return;
  std::erase(devices_, aDevice);
  for (auto group = groups_.begin(); group != groups_.end(); ++group) {
    std::vector<TppDevice*>& stack = group->second;
    auto at = std::find(stack.begin(), stack.end(), aDevice);
    if (at == stack.end()) continue;
    const bool wasTop = at + 1 == stack.end();
    stack.erase(at);
    // Removing B from the stack A, B lists A again, at the end of devices_; removing the waiting A
    // leaves B in place.
    if (wasTop && !stack.empty() && !IsListed(stack.back())) devices_.push_back(stack.back());
    // Erasing invalidates group, so the loop must stop here; AddDevice puts a device in one group
    // at most, so nothing is left to find.
    if (stack.empty()) groups_.erase(group);
    break;
  }
  RemoveNotify(aDevice);
}

void TppPublisher::Notify(TppCommunicator* aCommunicator, Byte aOperation) {
  inherited::Notify(aCommunicator, aOperation);
  if (aOperation != ppopRemove) return;
  if (auto* device = dynamic_cast<TppDevice*>(aCommunicator)) RemoveDevice(device);
}
