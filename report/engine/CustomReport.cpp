#include "report/engine/CustomReport.h"

#include <algorithm>

#include "report/engine/Band.h"
#include "report/engine/Cache.h"

TppCustomReport::TppCustomReport(TComponent* aOwner)
    : TppCommunicator(aOwner), printerSetup_(std::make_unique<TppPrinterSetup>(this)) {}

TppCustomReport::~TppCustomReport() = default;

void TppCustomReport::BeforeDestruction() {
  Destroying();
  // The report frees its bands; its cache managers are its own components and go with it,
  // but must not reach back into a report that is being taken apart.
  while (!bands_.empty()) {
    TppBand* band = bands_.back();
    bands_.pop_back();
    delete band;
  }
  for (TppCacheManager* manager : cacheManagers_) manager->ReportDestroyed();
  cacheManagers_.clear();
  SetDataPipeline(nullptr);
  inherited::BeforeDestruction();
}

// ---- bands ----

int TppCustomReport::IndexOfBand(TppBand* aBand) const {
  auto it = std::find(bands_.begin(), bands_.end(), aBand);
  return it == bands_.end() ? -1 : static_cast<int>(it - bands_.begin());
}

void TppCustomReport::AddBand(TppBand* aBand) {
  if (!aBand || IndexOfBand(aBand) >= 0) return;
  const String rank = aBand->GetRank();
  auto it = std::find_if(bands_.begin(), bands_.end(), [&rank](TppBand* band) { return band->GetRank() > rank; });
  bands_.insert(it, aBand);
  if (aBand->Report() != this) aBand->SetReport(this);
}

void TppCustomReport::RemoveBand(TppBand* aBand) {
  auto it = std::find(bands_.begin(), bands_.end(), aBand);
  if (it == bands_.end()) return;
  bands_.erase(it);
  if (aBand->Report() == this) aBand->SetReport(nullptr);
}

void TppCustomReport::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  (void)Root;
  for (TppBand* band : std::vector<TppBand*>(bands_)) Proc(band);
}

// ---- cache managers ----

void TppCustomReport::AddCacheManager(TppCacheManager* aManager) {
  if (!aManager || std::find(cacheManagers_.begin(), cacheManagers_.end(), aManager) != cacheManagers_.end())
    return;
  cacheManagers_.push_back(aManager);
}

void TppCustomReport::RemoveCacheManager(TppCacheManager* aManager) {
  auto it = std::find(cacheManagers_.begin(), cacheManagers_.end(), aManager);
  if (it != cacheManagers_.end()) cacheManagers_.erase(it);
}

void TppCustomReport::DiscardCachedPages() {
  if (TppCustomReport* parent = ParentReport()) parent->DiscardCachedPages();
  for (TppCacheManager* manager : std::vector<TppCacheManager*>(cacheManagers_)) manager->DiscardFrom(0);
}

void TppCustomReport::Reset() {
  ++resetCount_;
  DiscardCachedPages();
}

// ---- settings ----

void TppCustomReport::SetDataPipeline(TppCommunicator* aPipeline) {
  if (dataPipeline_ == aPipeline) return;
  if (dataPipeline_) RemoveNotify(dataPipeline_);
  dataPipeline_ = aPipeline;
  if (dataPipeline_) AddNotify(dataPipeline_);
}

void TppCustomReport::SetUnits(TppUnitType value) {
  units_ = value;
  for (TppBand* band : bands_) band->SetUnits(value);
}

void TppCustomReport::Notify(TppCommunicator* aCommunicator, Byte aOperation) {
  inherited::Notify(aCommunicator, aOperation);
  if (aOperation == ppopRemove && aCommunicator == dataPipeline_) {
    dataPipeline_ = nullptr;
    DiscardCachedPages();
  }
}
