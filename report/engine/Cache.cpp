/*
 * Saves and restores per-page state records for a report's objects. A reset only marks the object
 * tree as due. The first later use collects the objects, hands out slots and then sets the slot
 * counts. A page save binds the objects to their slots and calls each one, which is expected to
 * come back through WriteCacheRecord. A failed write travels as an event to the manager, which
 * swaps its memory streams for files before the write is tried again. Offsets depend on slot and
 * slot count, so both must be settled before the first record is written.
 */
#include "report/engine/Cache.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>

#include "platform/runtime/Files.h"
#include "report/engine/Band.h"
#include "report/engine/ChildReport.h"
#include "report/engine/Component.h"
#include "report/engine/CustomReport.h"
#include "report/engine/Group.h"
#include "report/engine/ReportEngineRegistrations.h"
#include "report/engine/SubReport.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/ReportUtils.h"

// ---- TppCacheable ----------------------------------------------------------------------

TppCacheable::TppCacheable(TComponent* AOwner) : TppRelative(AOwner) {}

Int64 TppCacheable::CacheRecordOffset(Integer aPageNo) const {
  // Each page holds one record per slot; a slot outside the page's block would overwrite
  // another object's state or another page's.
  assert(cachePosition_ >= 0 && cachePosition_ < cacheCount_);
  // With 40-byte records, 3 slots per page and slot 1, page 2 starts at (2 * 3 + 1) * 40 = 280.
  // The cast comes first so that the whole product is computed in 64 bits.
  return (static_cast<Int64>(aPageNo) * cacheCount_ + cachePosition_) * cacheRecordSize_;
}

bool TppCacheable::ReadCacheRecord(Integer aPageNo, void* aBuffer) {
  if (cacheRecordSize_ <= 0) return false;
  std::memset(aBuffer, 0, static_cast<std::size_t>(cacheRecordSize_));
  const Int64 offset = CacheRecordOffset(aPageNo);
  // The stream must reach the end of the record, not just its start; a partly written last record
  // counts as missing.
  if (!cacheStream_ || aPageNo < 0 || cacheStream_->Size() < offset + cacheRecordSize_) return false;
  cacheStream_->SetPosition(offset);
  if (cacheStream_->Read(aBuffer, cacheRecordSize_) == cacheRecordSize_) return true;
  // A short read may have filled part of the buffer, so it is zeroed again and the caller never
  // sees half a record.
  std::memset(aBuffer, 0, static_cast<std::size_t>(cacheRecordSize_));
  return false;
}

// Turns a stream exception into a return value, so that WriteCacheRecord can decide between the
// retry and the final failure.
bool TppCacheable::TryWriteRecord(Int64 offset, const void* aBuffer) {
  try {
    if (cacheStream_->Size() < offset) cacheStream_->SetSize(offset);
    cacheStream_->SetPosition(offset);
    cacheStream_->WriteBuffer(aBuffer, cacheRecordSize_);
    return true;
  } catch (const std::exception&) {
    // Exception and std::bad_alloc alike: memory or disk ran out.
    return false;
  }
}

void TppCacheable::WriteCacheRecord(Integer aPageNo, const void* aBuffer) {
  if (!cacheStream_ || cacheRecordSize_ <= 0 || aPageNo < 0) return;
  if (TryWriteRecord(CacheRecordOffset(aPageNo), aBuffer)) return;
  // The manager handles the event inside this call, so its streams are already switched when the
  // next line runs. If it was using files already, it throws from here and there is no retry.
  SendEventNotify(this, ppEvent::CacheWriteFailed, nullptr);
  // The handler may have given this object another stream and slot.
  if (cacheStream_ && TryWriteRecord(CacheRecordOffset(aPageNo), aBuffer)) return;
  SendEventNotify(this, ppEvent::CacheRetryFailed, nullptr);
}

// ---- TppCacheManager -------------------------------------------------------------------

TppCacheManager::TppCacheManager(TComponent* aReport)
    : TppCommunicator(aReport), tempDirectory_(ppGetTempPath()) {
  EventNotifies().Include(ppEvent::CacheWriteFailed);
  EventNotifies().Include(ppEvent::CacheRetryFailed);
  // An owner that is not a report leaves report_ null; the manager then holds just the objects it
  // is given explicitly.
  report_ = dynamic_cast<TppCustomReport*>(aReport);
  if (report_) report_->AddCacheManager(this);
}

TppCacheManager::~TppCacheManager() { Clear(); }

// Leaves the report's list first, then clears while the manager is still a whole object. The
// destructor's own Clear then finds empty lists and does no harm.
void TppCacheManager::BeforeDestruction() {
  if (report_) report_->RemoveCacheManager(this);
  report_ = nullptr;
  Clear();
  inherited::BeforeDestruction();
}

std::unique_ptr<TStream> TppCacheManager::CreateMemoryStream() { return std::make_unique<TMemoryStream>(); }

// Others may read the file (to look into a cache), never write it.
std::unique_ptr<TStream> TppCacheManager::CreateFileStream(const String& aFileName) {
  return std::make_unique<TFileStream>(aFileName, static_cast<Word>(fmCreate | fmShareDenyWrite));
}

std::unique_ptr<TStream> TppCacheManager::NewStream() {
  if (!usesFiles_) return CreateMemoryStream();
  const String fileName = ppGetTempFileName(tempDirectory_, "cch");
  // The name is noted before the file is opened, so a file left by a failed opening is still
  // deleted with the others.
  tempFileNames_.push_back(fileName);
  return CreateFileStream(fileName);
}

void TppCacheManager::Reset() {
  Clear();
  // Must follow Clear, which lowers this flag.
  registerPending_ = true;
}

void TppCacheManager::EnsureRegistered() const {
  if (!registerPending_) return;
  auto* self = const_cast<TppCacheManager*>(this);
  // Lowered before registering, because AddCacheable calls EnsureRegistered itself and would
  // otherwise recurse without end.
  self->registerPending_ = false;
  self->RegisterReportObjects();
}

int TppCacheManager::CacheableCount() const {
  EnsureRegistered();
  return static_cast<int>(cacheables_.size());
}

TppCacheable* TppCacheManager::GetCacheable(int index) const {
  EnsureRegistered();
  // An index out of range throws std::out_of_range.
  return cacheables_.at(static_cast<std::size_t>(index));
}

int TppCacheManager::StreamCount() const {
  EnsureRegistered();
  return static_cast<int>(streams_.size());
}

TStream* TppCacheManager::GetStream(int index) const {
  EnsureRegistered();
  return streams_.at(static_cast<std::size_t>(index)).Stream.get();
}

void TppCacheManager::SetCacheables(const std::vector<TppCacheable*>& aCacheables) {
  // Clear also cancels a pending registration, so the report's own tree is not mixed into this
  // list.
  Clear();
  for (TppCacheable* cacheable : aCacheables) AddCacheable(cacheable);
  // Slots go to the registered list, not to the argument: nulls and duplicates are gone from it,
  // so A, B, A takes two slots and not three.
  for (TppCacheable* cacheable : cacheables_) AllocateSlot(cacheable);
  RecountSlots();
}

// Expects an empty list, as Clear leaves it: each listed object is given a new slot here,
// including one that already has a slot.
void TppCacheManager::RegisterReportObjects() {
  registerPending_ = false;
  if (report_) AddReportObjects(report_);
  for (TppCacheable* cacheable : cacheables_) AllocateSlot(cacheable);
  RecountSlots();
}

// The order of this walk fixes the slot numbers, as slots are handed out in list order.
void TppCacheManager::AddReportObjects(TppCustomReport* aReport) {
  AddCacheable(aReport->Engine());
  for (int g = 0; g < aReport->GetGroupCount(); ++g) AddCacheable(aReport->GetGroup(g));
  for (int b = 0; b < aReport->BandCount(); ++b) {
    TppBand* band = aReport->GetBand(b);
    AddCacheable(band);
    for (int c = 0; c < band->GetObjectCount(); ++c) {
      TppComponent* component = band->GetObject(c);
      AddCacheable(component);
      // A child report's state is saved with the parent's pages.
      if (auto* subReport = dynamic_cast<TppSubReport*>(component); subReport && subReport->Report())
        AddReportObjects(subReport->Report());
    }
  }
}

// Runs after the last allocation, since the number of objects sharing a stream is not known
// before. Three objects of one size end with LastSlot 2 and get a count of 3.
void TppCacheManager::RecountSlots() {
  for (TppCacheable* cacheable : cacheables_)
    if (const CacheStream* entry = FindStream(cacheable->CacheRecordSize()))
      cacheable->SetCacheCount(entry->LastSlot + 1);
}

// The result points into streams_ and is invalid once another stream is added.
TppCacheManager::CacheStream* TppCacheManager::FindStream(Integer aRecordSize) {
  for (CacheStream& entry : streams_)
    if (entry.RecordSize == aRecordSize) return &entry;
  return nullptr;
}

const TppCacheManager::CacheStream* TppCacheManager::FindStream(Integer aRecordSize) const {
  return const_cast<TppCacheManager*>(this)->FindStream(aRecordSize);
}

TStream* TppCacheManager::StreamOfSize(Integer aRecordSize) const {
  EnsureRegistered();
  const CacheStream* entry = FindStream(aRecordSize);
  return entry ? entry->Stream.get() : nullptr;
}

// The first object of a record size creates the stream and takes slot 0; later ones take the next
// number. Sizes 40, 16, 40 give slots 0, 0, 1 in two streams.
void TppCacheManager::AllocateSlot(TppCacheable* aCacheable) {
  CacheStream* entry = FindStream(aCacheable->CacheRecordSize());
  if (!entry) {
    CacheStream created;
    created.RecordSize = aCacheable->CacheRecordSize();
    created.LastSlot = 0;
    created.Stream = NewStream();
    streams_.push_back(std::move(created));
    // Taken after push_back, which may move the entries.
    entry = &streams_.back();
    aCacheable->SetCachePosition(0);
  } else {
    aCacheable->SetCachePosition(++entry->LastSlot);
  }
  aCacheable->SetCacheStream(entry->Stream.get());
}

// Recomputes slots from list order, which matches AllocateSlot as long as the list is the one the
// slots were allocated for. An object whose size has no stream gets a null stream and a count of
// 0.
void TppCacheManager::UpdateSlots() {
  // An object's slot is its place among the listed objects of its record size; the sizes are
  // few, so a short list of counters beats a map.
  std::vector<std::pair<Integer, Integer>> taken;  // record size, slots given so far
  for (TppCacheable* cacheable : cacheables_) {
    const Integer size = cacheable->CacheRecordSize();
    const CacheStream* entry = FindStream(size);
    cacheable->SetCacheStream(entry ? entry->Stream.get() : nullptr);
    cacheable->SetCachePageCount(lastSavedPage_);
    cacheable->SetCacheCount(entry ? entry->LastSlot + 1 : 0);
    auto counter = std::find_if(taken.begin(), taken.end(), [size](const auto& t) { return t.first == size; });
    if (counter == taken.end()) counter = taken.insert(taken.end(), {size, 0});
    cacheable->SetCachePosition(counter->second++);
  }
}

template <class Step>
void TppCacheManager::ForEachBound(const Step& aStep) {
  // Binding comes before the first step because another manager may have pointed the same objects
  // at its own streams.
  UpdateSlots();
  unsigned version = listVersion_;
  // Walks a copy, since a step that adds or drops an object would invalidate iterators into
  // cacheables_. Objects added during the walk are not visited.
  for (TppCacheable* cacheable : std::vector<TppCacheable*>(cacheables_)) {
    if (listVersion_ != version) {
      UpdateSlots();
      version = listVersion_;
    }
    aStep(cacheable);
  }
}

void TppCacheManager::SaveState(Integer aPageNo) {
  EnsureRegistered();
  ForEachBound([aPageNo](TppCacheable* cacheable) { cacheable->SaveStateToCache(aPageNo); });
  // Raised after the pass, so a save that throws does not count the page as saved. Saving page 3
  // again after page 5 leaves it at 5.
  lastSavedPage_ = std::max(lastSavedPage_, aPageNo);
}

void TppCacheManager::RestoreState(Integer aPageNo) {
  EnsureRegistered();
  ForEachBound([aPageNo](TppCacheable* cacheable) { cacheable->RestoreStateFromCache(aPageNo); });
}

void TppCacheManager::DiscardFrom(Integer aPageNo) {
  // A pending registration follows a reset, which kept no page.
  if (lastSavedPage_ == -1) return;
  if (discardNotices_) {
    ForEachBound([aPageNo](TppCacheable* cacheable) {
      // The notice comes before the page count is lowered and the streams are cut, so the object
      // can still read the records about to go.
      cacheable->CacheStateChanged(aPageNo);
      cacheable->SetCachePageCount(aPageNo - 1);
    });
  }
  const Int64 pages = std::max<Integer>(aPageNo, 0);
  for (CacheStream& entry : streams_) {
    // Keeps the pages before aPageNo: 40-byte records in 3 slots, discarded from page 2, leave 40
    // * 3 * 2 = 240 bytes. A shorter stream is not extended.
    const Int64 size = static_cast<Int64>(entry.RecordSize) * (entry.LastSlot + 1) * pages;
    if (entry.Stream->Size() > size) entry.Stream->SetSize(size);
  }
  lastSavedPage_ = aPageNo - 1;
}

void TppCacheManager::BindSlots() {
  EnsureRegistered();
  UpdateSlots();
}

void TppCacheManager::ReleaseRecords() {
  if (lastSavedPage_ < 0) return;
  // Page 0 covers all saved records. The streams and lastSavedPage_ stay as they are.
  ForEachBound([](TppCacheable* cacheable) { cacheable->ReleaseRecordResources(0); });
}

void TppCacheManager::Clear() {
  // Lowered first, so an object that calls back into the manager during the pass does not start a
  // registration.
  registerPending_ = false;
  ForEachBound([this](TppCacheable* cacheable) {
    if (discardNotices_) cacheable->CacheStateChanged(0);
    cacheable->SetCachePageCount(-1);
  });
  lastSavedPage_ = -1;
  while (!cacheables_.empty()) DropCacheable(cacheables_.back());
  // The objects have been dropped by now and hold no stream pointer. Streams are freed before the
  // files are deleted, because an open file may refuse deletion.
  streams_.clear();
  DeleteTempFiles();
}

void TppCacheManager::DeleteTempFiles() {
  for (const String& fileName : tempFileNames_)
    if (FileExists(fileName)) DeleteFile(fileName);
  tempFileNames_.clear();
}

void TppCacheManager::AddCacheable(TppCacheable* aCacheable) {
  // A pending tree is registered first and so precedes this object in the list. No slot is given
  // here; SetCacheables and RegisterReportObjects do that once their lists are complete.
  EnsureRegistered();
  if (!aCacheable || !registered_.insert(aCacheable).second) return;
  cacheables_.push_back(aCacheable);
  ++listVersion_;
  aCacheable->AddEventNotify(this);
}

void TppCacheManager::RemoveCacheable(TppCacheable* aCacheable) {
  // Without this, an object removed while a registration is pending would be listed again by that
  // registration.
  EnsureRegistered();
  DropCacheable(aCacheable);
}

void TppCacheManager::DropCacheable(TppCacheable* aCacheable) {
  // The set decides membership, so dropping an unknown or already dropped object does nothing and
  // skips the search.
  if (!registered_.erase(aCacheable)) return;
  // Clearing drops from the end: search from there.
  const auto it = std::find(cacheables_.rbegin(), cacheables_.rend(), aCacheable);
  // A reverse iterator's base lies one past its element, so the iterator is advanced once to make
  // base() point at the element itself.
  cacheables_.erase(std::next(it).base());
  ++listVersion_;
  aCacheable->SetCacheStream(nullptr);
  aCacheable->RemoveEventNotify(this);
}

void TppCacheManager::Notify(TppCommunicator* aCommunicator, Byte aOperation) {
  inherited::Notify(aCommunicator, aOperation);
  if (aOperation != ppopRemove) return;
  // An object freed while a registration is pending is simply not found then.
  if (auto* cacheable = dynamic_cast<TppCacheable*>(aCommunicator)) DropCacheable(cacheable);
  if (aCommunicator == report_) report_ = nullptr;
}

void TppCacheManager::EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) {
  inherited::EventNotify(aSender, aEventID, aParams);
  if (!dynamic_cast<TppCacheable*>(aSender)) return;
  if (aEventID == ppEvent::CacheWriteFailed) SwitchToFiles();
  else if (aEventID == ppEvent::CacheRetryFailed) RaiseOutOfDiskSpace();
}

void TppCacheManager::SwitchToFiles() {
  // Files are the last resort: a write that fails there has nowhere else to go.
  if (usesFiles_) RaiseOutOfDiskSpace();
  // Every file is filled before any takes its stream's place: a copy that fails leaves the
  // manager in memory, with no stray files.
  std::vector<std::unique_ptr<TStream>> files;
  const std::size_t namesBefore = tempFileNames_.size();
  try {
    // Set before the loop because NewStream chooses between memory and file by this flag.
    usesFiles_ = true;
    for (CacheStream& entry : streams_) {
      std::unique_ptr<TStream> file = NewStream();
      if (entry.Stream->Size() > 0) file->CopyFrom(*entry.Stream, 0);
      files.push_back(std::move(file));
    }
  } catch (const std::exception&) {
    usesFiles_ = false;
    // Closes the new files before they are deleted below. The loop there removes just the names
    // added by this attempt.
    files.clear();
    while (tempFileNames_.size() > namesBefore) {
      DeleteFile(tempFileNames_.back());
      tempFileNames_.pop_back();
    }
    RaiseOutOfDiskSpace();
  }
  for (std::size_t i = 0; i < streams_.size(); ++i) {
    // Both lists were filled in the same order, so the index pairs each file with its stream. The
    // assignment frees the memory stream.
    streams_[i].Stream = std::move(files[i]);
    streams_[i].Stream->Seek(0, soFromEnd);
  }
  // The objects still point at the freed memory streams until this call. WriteCacheRecord's retry
  // depends on it, since the running save pass binds again only when the list changes.
  UpdateSlots();
}

void TppCacheManager::RaiseOutOfDiskSpace() {
  // Cancelling a running engine joins here with the engine.
  throw EPrintError("Not enough disk space to print report.");
}

// ---- scripting description -------------------------------------------------------------

namespace {

const char* const kCacheableProps[] = {"CacheCount", "CachePageCount", "CachePosition", "CacheRecordSize",
                                       "CacheStream"};

}  // namespace

void TraTppCacheableRTTI::GetPropList(TClass aClass, TraPropList* list) const {
  inherited::GetPropList(aClass, list);
  if (!list) return;
  for (const char* name : kCacheableProps)
    if (list->IndexOf(name) < 0) list->AddProp(name);
}

bool TraTppCacheableRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  // Handled before the loop, which would describe this name as an integer.
  if (SameText(name, "CacheStream")) {
    ClassPropToRec("CacheStream", TStream::StaticClass(), true, rec);
    return true;
  }
  for (const char* prop : kCacheableProps)
    if (SameText(name, prop)) {
      PropToRec(prop, daInteger, true, rec);
      return true;
    }
  return inherited::GetPropRec(aClass, name, rec);
}

// The caller's buffer must fit the property: an Integer for the figures, an object pointer for
// CacheStream.
bool TraTppCacheableRTTI::GetPropValue(TObject* object, const String& name, void* value) const {
  auto* cacheable = dynamic_cast<TppCacheable*>(object);
  if (!cacheable || !value) return inherited::GetPropValue(object, name, value);
  auto integer = [value](Integer v) { *static_cast<Integer*>(value) = v; };
  if (SameText(name, "CacheCount")) integer(cacheable->CacheCount());
  else if (SameText(name, "CachePageCount")) integer(cacheable->CachePageCount());
  else if (SameText(name, "CachePosition")) integer(cacheable->CachePosition());
  else if (SameText(name, "CacheRecordSize")) integer(cacheable->CacheRecordSize());
  else if (SameText(name, "CacheStream")) *static_cast<TObject**>(value) = cacheable->CacheStream();
  else return inherited::GetPropValue(object, name, value);
  return true;
}

bool TraTppCacheableRTTI::SetPropValue(TObject* object, const String& name, const void* value) const {
  for (const char* prop : kCacheableProps)
    if (SameText(name, prop)) return false;
  return inherited::SetPropValue(object, name, value);
}

void RegisterCacheableRtti() {
  TraRTTI::RegisterRTTI(raRTTIClassOf<TraTppCacheableRTTI>());
}
