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
  return (static_cast<Int64>(aPageNo) * cacheCount_ + cachePosition_) * cacheRecordSize_;
}

bool TppCacheable::ReadCacheRecord(Integer aPageNo, void* aBuffer) {
  if (cacheRecordSize_ <= 0) return false;
  std::memset(aBuffer, 0, static_cast<std::size_t>(cacheRecordSize_));
  const Int64 offset = CacheRecordOffset(aPageNo);
  if (!cacheStream_ || aPageNo < 0 || cacheStream_->Size() < offset + cacheRecordSize_) return false;
  cacheStream_->SetPosition(offset);
  if (cacheStream_->Read(aBuffer, cacheRecordSize_) == cacheRecordSize_) return true;
  std::memset(aBuffer, 0, static_cast<std::size_t>(cacheRecordSize_));
  return false;
}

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
  report_ = dynamic_cast<TppCustomReport*>(aReport);
  if (report_) report_->AddCacheManager(this);
}

TppCacheManager::~TppCacheManager() { Clear(); }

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
  tempFileNames_.push_back(fileName);
  return CreateFileStream(fileName);
}

void TppCacheManager::Reset() {
  Clear();
  RegisterReportObjects();
}

void TppCacheManager::SetCacheables(const std::vector<TppCacheable*>& aCacheables) {
  Clear();
  for (TppCacheable* cacheable : aCacheables) AddCacheable(cacheable);
  for (TppCacheable* cacheable : cacheables_) AllocateSlot(cacheable);
  RecountSlots();
}

void TppCacheManager::RegisterReportObjects() {
  if (report_) AddReportObjects(report_);
  for (TppCacheable* cacheable : cacheables_) AllocateSlot(cacheable);
  RecountSlots();
}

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

void TppCacheManager::RecountSlots() {
  for (TppCacheable* cacheable : cacheables_)
    if (const CacheStream* entry = FindStream(cacheable->CacheRecordSize()))
      cacheable->SetCacheCount(entry->LastSlot + 1);
}

TppCacheManager::CacheStream* TppCacheManager::FindStream(Integer aRecordSize) {
  for (CacheStream& entry : streams_)
    if (entry.RecordSize == aRecordSize) return &entry;
  return nullptr;
}

const TppCacheManager::CacheStream* TppCacheManager::FindStream(Integer aRecordSize) const {
  return const_cast<TppCacheManager*>(this)->FindStream(aRecordSize);
}

TStream* TppCacheManager::StreamOfSize(Integer aRecordSize) const {
  const CacheStream* entry = FindStream(aRecordSize);
  return entry ? entry->Stream.get() : nullptr;
}

void TppCacheManager::AllocateSlot(TppCacheable* aCacheable) {
  CacheStream* entry = FindStream(aCacheable->CacheRecordSize());
  if (!entry) {
    CacheStream created;
    created.RecordSize = aCacheable->CacheRecordSize();
    created.LastSlot = 0;
    created.Stream = NewStream();
    streams_.push_back(std::move(created));
    entry = &streams_.back();
    aCacheable->SetCachePosition(0);
  } else {
    aCacheable->SetCachePosition(++entry->LastSlot);
  }
  aCacheable->SetCacheStream(entry->Stream.get());
}

void TppCacheManager::UpdateSlot(TppCacheable* aCacheable) {
  const Integer size = aCacheable->CacheRecordSize();
  const CacheStream* entry = FindStream(size);
  aCacheable->SetCacheStream(entry ? entry->Stream.get() : nullptr);
  aCacheable->SetCachePageCount(lastSavedPage_);
  aCacheable->SetCacheCount(entry ? entry->LastSlot + 1 : 0);
  Integer position = 0;
  for (TppCacheable* other : cacheables_) {
    if (other == aCacheable) break;
    if (other->CacheRecordSize() == size) ++position;
  }
  aCacheable->SetCachePosition(position);
}

void TppCacheManager::SaveState(Integer aPageNo) {
  for (TppCacheable* cacheable : std::vector<TppCacheable*>(cacheables_)) {
    UpdateSlot(cacheable);
    cacheable->SaveStateToCache(aPageNo);
  }
  lastSavedPage_ = std::max(lastSavedPage_, aPageNo);
}

void TppCacheManager::RestoreState(Integer aPageNo) {
  for (TppCacheable* cacheable : std::vector<TppCacheable*>(cacheables_)) {
    UpdateSlot(cacheable);
    cacheable->RestoreStateFromCache(aPageNo);
  }
}

void TppCacheManager::DiscardFrom(Integer aPageNo) {
  if (lastSavedPage_ == -1) return;
  if (discardNotices_) {
    for (TppCacheable* cacheable : std::vector<TppCacheable*>(cacheables_)) {
      UpdateSlot(cacheable);
      cacheable->CacheStateChanged(aPageNo);
      cacheable->SetCachePageCount(aPageNo - 1);
    }
  }
  const Int64 pages = std::max<Integer>(aPageNo, 0);
  for (CacheStream& entry : streams_) {
    const Int64 size = static_cast<Int64>(entry.RecordSize) * (entry.LastSlot + 1) * pages;
    if (entry.Stream->Size() > size) entry.Stream->SetSize(size);
  }
  lastSavedPage_ = aPageNo - 1;
}

void TppCacheManager::BindSlots() {
  for (TppCacheable* cacheable : cacheables_) UpdateSlot(cacheable);
}

void TppCacheManager::ReleaseRecords() {
  if (lastSavedPage_ < 0) return;
  for (TppCacheable* cacheable : std::vector<TppCacheable*>(cacheables_)) {
    UpdateSlot(cacheable);
    cacheable->ReleaseRecordResources(0);
  }
}

void TppCacheManager::Clear() {
  for (TppCacheable* cacheable : std::vector<TppCacheable*>(cacheables_)) {
    UpdateSlot(cacheable);
    if (discardNotices_) cacheable->CacheStateChanged(0);
    cacheable->SetCachePageCount(-1);
  }
  lastSavedPage_ = -1;
  while (!cacheables_.empty()) RemoveCacheable(cacheables_.back());
  streams_.clear();
  DeleteTempFiles();
}

void TppCacheManager::DeleteTempFiles() {
  for (const String& fileName : tempFileNames_)
    if (FileExists(fileName)) DeleteFile(fileName);
  tempFileNames_.clear();
}

void TppCacheManager::AddCacheable(TppCacheable* aCacheable) {
  if (!aCacheable || std::find(cacheables_.begin(), cacheables_.end(), aCacheable) != cacheables_.end()) return;
  cacheables_.push_back(aCacheable);
  aCacheable->AddEventNotify(this);
}

void TppCacheManager::RemoveCacheable(TppCacheable* aCacheable) {
  auto it = std::find(cacheables_.begin(), cacheables_.end(), aCacheable);
  if (it == cacheables_.end()) return;
  cacheables_.erase(it);
  aCacheable->SetCacheStream(nullptr);
  aCacheable->RemoveEventNotify(this);
}

void TppCacheManager::Notify(TppCommunicator* aCommunicator, Byte aOperation) {
  inherited::Notify(aCommunicator, aOperation);
  if (aOperation != ppopRemove) return;
  if (auto* cacheable = dynamic_cast<TppCacheable*>(aCommunicator)) RemoveCacheable(cacheable);
  if (aCommunicator == report_) report_ = nullptr;
}

void TppCacheManager::EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) {
  inherited::EventNotify(aSender, aEventID, aParams);
  if (!dynamic_cast<TppCacheable*>(aSender)) return;
  if (aEventID == ppEvent::CacheWriteFailed) SwitchToFiles();
  else if (aEventID == ppEvent::CacheRetryFailed) RaiseOutOfDiskSpace();
}

void TppCacheManager::SwitchToFiles() {
  if (usesFiles_) RaiseOutOfDiskSpace();
  // Every file is filled before any takes its stream's place: a copy that fails leaves the
  // manager in memory, with no stray files.
  std::vector<std::unique_ptr<TStream>> files;
  const std::size_t namesBefore = tempFileNames_.size();
  try {
    usesFiles_ = true;
    for (CacheStream& entry : streams_) {
      std::unique_ptr<TStream> file = NewStream();
      if (entry.Stream->Size() > 0) file->CopyFrom(*entry.Stream, 0);
      files.push_back(std::move(file));
    }
  } catch (const std::exception&) {
    usesFiles_ = false;
    files.clear();
    while (tempFileNames_.size() > namesBefore) {
      DeleteFile(tempFileNames_.back());
      tempFileNames_.pop_back();
    }
    RaiseOutOfDiskSpace();
  }
  for (std::size_t i = 0; i < streams_.size(); ++i) {
    streams_[i].Stream = std::move(files[i]);
    streams_[i].Stream->Seek(0, soFromEnd);
  }
  for (TppCacheable* cacheable : cacheables_) UpdateSlot(cacheable);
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
