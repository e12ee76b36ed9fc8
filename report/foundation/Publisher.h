// TppPublisher: stands between a producer and its output devices. It sends the devices the
// job events, merges their page requests into one, asks the producer for those pages, hands
// each page to the devices that still wait for it, and keeps copies of final pages from which
// later requests are served without generating again. Of the exclusive devices sharing a key
// only the last attached receives anything; detaching it wakes the one before.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/runtime/SyncObjects.h"
#include "report/foundation/Communicator.h"
#include "report/foundation/Page.h"

class TppDevice;

using TppPageRequestEvent = TMethodRef<void(TObject* Sender, TppPageRequest* aRequest)>;

class TppPublisher : public TppCommunicator {
  KOVAR_CLASS(TppPublisher, TppCommunicator)
  using OwnerType = TComponent;

  explicit TppPublisher(TComponent* aOwner);
  ~TppPublisher() override;

  enum TBroadcastKind { bkCancel, bkEnd, bkSendRequest, bkReceivePage, bkStart, bkReset };
  // Passes one job event to every active device, under the publisher's lock.
  void Broadcast(TBroadcastKind aKind, TppPage* aPage = nullptr);

  void StartJob() { Broadcast(bkStart); }
  void CancelJob() { Broadcast(bkCancel); }
  void EndJob();
  void ResetDevices() { Broadcast(bkReset); }
  // Collects the devices' requests, then serves them from the cache or asks the producer.
  void ProcessPageRequests();
  void RequestPages();
  // Called by the producer for every page it generates.
  void ReceivePage(TppPage* aPage);
  // Forgets the document: cache, last page and request; event 109.
  void Reset();
  // Forgets the cached pages and what was learned from them.
  void ClearCache();
  void ClearRequest();
  void FreeCache();

  bool CachePages() const { return cachePages_; }
  void SetCachePages(bool value) { cachePages_ = value; }
  // The first non-empty device status, in list order.
  String GetStatus() const;
  void SetStatus(const String& aStatus);
  // True without devices.
  bool HasOnlyScreenDevices() const;
  TppDevice* GetDevice(int index) const;
  int DeviceCount() const { return static_cast<int>(devices_.size()); }
  // The cache in page order.
  TppPage* GetCachedPage(int index) const;
  int CachedPageCount() const { return static_cast<int>(cache_.size()); }
  TppPage* FindCachedPage(Integer aPageNo) const;
  Integer LastPageNo() const { return lastPageNo_; }
  bool LastPageKnown() const { return lastPageKnown_; }
  bool RequestSatisfied() const { return requestSatisfied_; }
  // The devices' requests merged.
  TppPageRequest* CollectedRequest() const { return request_.get(); }

  // Called by TppDevice::SetPublisher.
  void AddDevice(TppDevice* aDevice);
  void RemoveDevice(TppDevice* aDevice);
  void Notify(TppCommunicator* aCommunicator, Byte aOperation) override;

  // Set by the producer to its page generation.
  TppPageRequestEvent OnPageRequest;

 private:
  void CollectRequest(TppPageRequest* aRequest);
  void CachePage(TppPage* aPage);
  void UpdateCachedPageCounts(TppPage* aPage);
  bool ServeFromCache();
  bool ServeAllFromCache();
  bool ServeListFromCache();
  bool Serve(Integer aPageNo);
  bool IsListed(TppDevice* aDevice) const;
  std::vector<TppDevice*>* GroupOf(const String& aKey);

  Integer lastPageNo_ = 0;
  bool cachePages_ = false;
  std::vector<TppDevice*> devices_;
  bool firstRequest_ = false;
  // Exclusive groups by upper-cased key: the devices attached in order, the last one live.
  std::map<String, std::vector<TppDevice*>> groups_;
  std::vector<std::unique_ptr<TppPage>> cache_;  // sorted by AbsolutePageNo
  std::unique_ptr<TppPageRequest> request_ = std::make_unique<TppPageRequest>();
  bool requestSatisfied_ = false;
  bool servingFromCache_ = false;
  bool lastPageKnown_ = false;
  bool collectingRequests_ = false;
  bool jobRunning_ = false;
  TCriticalSection lock_;
};
