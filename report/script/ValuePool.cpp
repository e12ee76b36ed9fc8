#include "report/script/ValuePool.h"

#include <array>

#include "report/script/TypedValues.h"

#include "platform/runtime/AddressSanitizer.h"

#if KOVAR_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#define RA_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define RA_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define RA_POISON(address, size) ((void)(address), (void)(size))
#define RA_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

namespace {

// Enough for the temporaries of one statement of deeply nested arithmetic; more are freed.
constexpr std::size_t kKeptPerKind = 64;

enum PoolSlot : std::size_t { kIntegerSlot, kExtendedSlot, kBooleanSlot, kSlotCount, kNoSlot = kSlotCount };

PoolSlot SlotOf(TraValueKind aKind) {
  switch (aKind) {
    case TraValueKind::Integer: return kIntegerSlot;
    case TraValueKind::Extended: return kExtendedSlot;
    case TraValueKind::Boolean: return kBooleanSlot;
    default: return kNoSlot;
  }
}

// The size of the class a slot holds (each pooled kind has exactly one class).
constexpr std::array<std::size_t, kSlotCount> kSlotSize{sizeof(TraIntegerValue), sizeof(TraExtendedValue),
                                                         sizeof(TraBooleanValue)};

// The thread's kept values, by slot. Plain data, so reaching it costs no guard; the closer
// below frees what is kept when the thread ends.
struct KeptValues {
  std::array<TraValue*, kKeptPerKind> values;
  std::size_t count;
};
constinit thread_local std::array<KeptValues, kSlotCount> kept{};
// Set once the thread's closer has run: later discards (bins freed at exit) free directly.
constinit thread_local bool storeClosed = false;
constinit thread_local bool closerArmed = false;

}  // namespace

struct TraValuePoolCloser {
  // Kept values are back among the living (and readable) before they are freed.
  ~TraValuePoolCloser() {
    storeClosed = true;
    for (std::size_t slot = 0; slot < kSlotCount; ++slot) {
      while (kept[slot].count > 0) {
        TraValue* value = kept[slot].values[--kept[slot].count];
        RA_UNPOISON(value, kSlotSize[slot]);
        TraValuePool::Revive(value);
        delete value;
      }
    }
  }
};

namespace {

void ArmCloser() {
  static thread_local TraValuePoolCloser closer;
  (void)closer;
  closerArmed = true;
}

}  // namespace

bool TraValuePool::IsPristine(const TraValue* aValue) {
  if (aValue->Parent() || aValue->HasNotifyList() || aValue->OnNotify || aValue->ResultValue()) return false;
  if (aValue->TraRelative::ChildCount() != 0 || aValue->ChildType() != raOrdinaryChild) return false;
  if (!aValue->Terminators().Empty() || !aValue->ExpectedTokens().Empty()) return false;
  if (aValue->throwAwayBin_ || aValue->hasPropertyValue_ || !aValue->isPublished_ || aValue->isReadOnly_ ||
      aValue->isReference_)
    return false;
  // A boolean whose type name was changed is no longer a plain boolean.
  if (aValue->ValueKind() == TraValueKind::Boolean)
    return static_cast<const TraBooleanValue*>(aValue)->TypeName() == "Boolean";
  return true;
}

void TraValuePool::Revive(TraValue* aValue) {
  (void)aValue;
  if (++TraValue::liveCount_ > TraValue::peakLiveCount_) TraValue::peakLiveCount_ = TraValue::liveCount_;
}

void TraValuePool::Discard(TraValue* aValue) {
  if (!aValue) return;
  const PoolSlot slot = SlotOf(aValue->ValueKind());
  KeptValues* store = slot == kNoSlot || storeClosed ? nullptr : &kept[slot];
  if (!store || store->count == kKeptPerKind || !IsPristine(aValue)) {
    delete aValue;
    return;
  }
  if (!closerArmed) ArmCloser();
  store->values[store->count++] = aValue;
  --TraValue::liveCount_;
  RA_POISON(aValue, kSlotSize[slot]);
}

TraValue* TraValuePool::Take(TraValueKind aKind) {
  const PoolSlot slot = SlotOf(aKind);
  if (slot == kNoSlot || kept[slot].count == 0) return nullptr;
  TraValue* value = kept[slot].values[--kept[slot].count];
  RA_UNPOISON(value, kSlotSize[slot]);
  Revive(value);
  return value;
}

int TraValuePool::KeptCount() {
  std::size_t count = 0;
  for (const KeptValues& slot : kept) count += slot.count;
  return static_cast<int>(count);
}
