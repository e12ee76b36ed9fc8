// The page-state cache. A report generates any page on demand, so every object whose
// generation state must survive between pages (engine, groups, bands, components) packs that
// state into a fixed-size record once per page. TppCacheable is the base of those objects;
// TppCacheManager gives each one a slot in a stream shared by all objects of its record size,
// saves and restores a page across all of them, and moves the streams from memory to
// temporary files when a write fails.
#pragma once

#include <memory>
#include <unordered_set>
#include <vector>

#include "platform/runtime/Streams.h"
#include "report/foundation/Relative.h"

class TppCustomReport;

class TppCacheable : public TppRelative {
  KOVAR_CLASS(TppCacheable, TppRelative)

  explicit TppCacheable(TComponent* AOwner);

  // Slots per page of the stream: how many objects share it.
  Integer CacheCount() const { return cacheCount_; }
  void SetCacheCount(Integer value) { cacheCount_ = value; }
  // The last page saved by the manager when it last refreshed this object; -1 for none.
  Integer CachePageCount() const { return cachePageCount_; }
  void SetCachePageCount(Integer value) { cachePageCount_ = value; }
  Integer CachePosition() const { return cachePosition_; }
  void SetCachePosition(Integer value) { cachePosition_ = value; }
  // Bytes of the state record; each descendant sets it to the size of the record it writes.
  Integer CacheRecordSize() const { return cacheRecordSize_; }
  // Not owned: the manager's stream, null when unregistered.
  TStream* CacheStream() const { return cacheStream_; }
  void SetCacheStream(TStream* value) { cacheStream_ = value; }

  // Where the record of the page lies in the stream.
  Int64 CacheRecordOffset(Integer aPageNo) const;
  // Fills the buffer with the page's record. A page that was never (wholly) saved gives
  // zeros and False: callers restore only pages they saved.
  bool ReadCacheRecord(Integer aPageNo, void* aBuffer);
  // Writes the page's record; a stream that ends before the record's place is first extended
  // with zeros. A failing write sends event 48 (the manager switches to files) and is retried
  // once; a failing retry sends event 49 (the manager raises).
  void WriteCacheRecord(Integer aPageNo, const void* aBuffer);

  // The cached state from the page on has been discarded.
  virtual void CacheStateChanged(Integer aPageNo) { (void)aPageNo; }
  virtual void RestoreStateFromCache(Integer aPageNo) { (void)aPageNo; }
  virtual void SaveStateToCache(Integer aPageNo) { (void)aPageNo; }
  // What the records from the page on hold outside the stream (bookmarks) is let go; the
  // object's own state stays.
  virtual void ReleaseRecordResources(Integer aPageNo) { (void)aPageNo; }

 protected:
  void SetCacheRecordSize(Integer value) { cacheRecordSize_ = value; }

 private:
  // One positioned write; false when the stream raised.
  bool TryWriteRecord(Int64 offset, const void* aBuffer);

  Integer cacheCount_ = 0;
  Integer cachePageCount_ = -1;
  Integer cachePosition_ = 0;
  Integer cacheRecordSize_ = 0;
  TStream* cacheStream_ = nullptr;
};

class TppCacheManager : public TppCommunicator {
  KOVAR_CLASS(TppCacheManager, TppCommunicator)
  using OwnerType = TComponent;

  // Owned by the report, which lists it among its cache managers (both ways).
  explicit TppCacheManager(TComponent* aReport);
  ~TppCacheManager() override;

  // Clear, then register the owner report's object tree. The report resets on every change
  // of its layout, so the tree is read when the manager is next used, not at each reset:
  // building a report of n components stays linear.
  // Only clears: the report resets with every change of a band or component, and its objects are
  // registered again when the manager is next used (saving, restoring, binding slots or asked for
  // its objects), with slots bound in one pass over the list.
  void Reset();
  // Clear, then register exactly these objects, in this order.
  void SetCacheables(const std::vector<TppCacheable*>& aCacheables);
  void SaveState(Integer aPageNo);
  void RestoreState(Integer aPageNo);
  // Points every registered object at its slot in this manager's streams again (after
  // another manager used them).
  void BindSlots();
  // The registered objects let go of what their saved records hold outside the streams.
  void ReleaseRecords();
  // Drops the pages from aPageNo on; nothing when nothing was saved.
  void DiscardFrom(Integer aPageNo);
  // Unregisters everything, frees the streams and deletes the temporary files; the storage
  // mode stays. The objects hear of the discarded states only while discard notices are on.
  void Clear();
  void AddCacheable(TppCacheable* aCacheable);
  void RemoveCacheable(TppCacheable* aCacheable);
  void RegisterReportObjects();

  TppCustomReport* Report() const { return report_; }
  // The manager's report is gone (the report tells it while being freed).
  void ReportDestroyed() { report_ = nullptr; }
  int CacheableCount() const;
  TppCacheable* GetCacheable(int index) const;
  int StreamCount() const;
  TStream* GetStream(int index) const;
  // The stream of a record size, null when none holds it.
  TStream* StreamOfSize(Integer aRecordSize) const;
  Integer LastSavedPage() const { return lastSavedPage_; }
  bool UsesFiles() const { return usesFiles_; }
  const std::vector<String>& TempFileNames() const { return tempFileNames_; }
  const String& TempDirectory() const { return tempDirectory_; }
  bool DiscardNotices() const { return discardNotices_; }
  void SetDiscardNotices(bool value) { discardNotices_ = value; }

  void Notify(TppCommunicator* aCommunicator, Byte aOperation) override;
  void EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) override;

 protected:
  // Where the streams come from; tests put failing streams in here.
  virtual std::unique_ptr<TStream> CreateMemoryStream();
  virtual std::unique_ptr<TStream> CreateFileStream(const String& aFileName);
  void BeforeDestruction() override;

 private:
  struct CacheStream {
    Integer RecordSize = 0;
    Integer LastSlot = 0;
    std::unique_ptr<TStream> Stream;
  };

  // Registers the report's objects a reset left to register.
  void EnsureRegistered() const;
  void DropCacheable(TppCacheable* aCacheable);
  void AddReportObjects(TppCustomReport* aReport);
  void AllocateSlot(TppCacheable* aCacheable);
  // Points every registered object at its stream and slot, in one pass over the list.
  void UpdateSlots();
  // Calls aStep on each registered object, bound to its slot first; a step that changes the
  // list has the remaining objects bound again.
  template <class Step>
  void ForEachBound(const Step& aStep);
  CacheStream* FindStream(Integer aRecordSize);
  const CacheStream* FindStream(Integer aRecordSize) const;
  std::unique_ptr<TStream> NewStream();
  void RecountSlots();
  void SwitchToFiles();
  [[noreturn]] void RaiseOutOfDiskSpace();
  void DeleteTempFiles();

  TppCustomReport* report_ = nullptr;
  std::vector<TppCacheable*> cacheables_;
  std::unordered_set<const TppCacheable*> registered_;  // cacheables_ as a set
  unsigned listVersion_ = 0;                             // counts changes of cacheables_
  bool registerPending_ = false;
  std::vector<CacheStream> streams_;
  std::vector<String> tempFileNames_;
  String tempDirectory_;
  bool usesFiles_ = false;
  Integer lastSavedPage_ = -1;
  bool discardNotices_ = true;
};

// Describes TppCacheable to scripts: the slot figures and the stream, all read-only.
class TraTppCacheableRTTI : public TraTppRelativeRTTI {
  KOVAR_CLASS(TraTppCacheableRTTI, TraTppRelativeRTTI)

  TraTppCacheableRTTI() = default;

  TClass RefClass() const override { return TppCacheable::StaticClass(); }
  void GetPropList(TClass aClass, TraPropList* list) const override;
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  bool GetPropValue(TObject* object, const String& name, void* value) const override;
  bool SetPropValue(TObject* object, const String& name, const void* value) const override;
};
