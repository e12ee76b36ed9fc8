// Base-and-number names of a scope's members.
#include "report/foundation/NumberedNames.h"

#include <iterator>
#include <tuple>

#include "platform/runtime/SysUtils.h"

namespace {
// Exclusive bound: NumberOf treats 2^62 itself as no number.
constexpr Int64 kHighest = Int64(1) << 62;
}  // namespace

// ---- number runs ----

void TppNumberRuns::Add(Int64 aNumber) {
  // Another holder of a number already in use raises its count and leaves the runs alone.
  if (counts_[aNumber]++ > 0) return;
  Int64 first = aNumber, last = aNumber;
  // With runs 1-3 and 5-7, adding 4 first absorbs 5-7, so last becomes 7, and then extends 1-3 to
  // 1-7. Merging on both sides keeps neighbouring runs from ever touching, which FirstFree relies
  // on.
  auto next = runs_.find(aNumber + 1);
  if (next != runs_.end()) {
    last = next->second;
    runs_.erase(next);
  }
  // Looked up after the erase, since the run just absorbed could otherwise be the one found.
  auto after = runs_.upper_bound(aNumber);
  if (after != runs_.begin()) {
    auto before = std::prev(after);
    if (before->second == aNumber - 1) {
      before->second = last;
      return;
    }
  }
  runs_[first] = last;
}

void TppNumberRuns::Remove(Int64 aNumber) {
  auto counted = counts_.find(aNumber);
  if (counted == counts_.end()) return;
  if (--counted->second > 0) return;
  counts_.erase(counted);
  // A counted number lies in exactly one run, so a run starting at or before it exists and
  // std::prev is valid. Removing 4 from 1-7 leaves 1-3 and 5-7; removing an end number leaves one
  // shorter run.
  auto run = std::prev(runs_.upper_bound(aNumber));
  const Int64 first = run->first, last = run->second;
  runs_.erase(run);
  if (first < aNumber) runs_[first] = aNumber - 1;
  if (aNumber < last) runs_[aNumber + 1] = last;
}

int TppNumberRuns::Count(Int64 aNumber) const {
  auto counted = counts_.find(aNumber);
  return counted == counts_.end() ? 0 : counted->second;
}

// Two runs always have a gap between them, so the number after a run's end is free. With runs 1-3
// and 5-7, a start of 2 gives 4, 4 gives 4 and 6 gives 8.
Int64 TppNumberRuns::FirstFree(Int64 aFrom) const {
  auto after = runs_.upper_bound(aFrom);
  if (after == runs_.begin()) return aFrom;
  auto run = std::prev(after);
  return run->second >= aFrom ? run->second + 1 : aFrom;
}

// ---- numbered names ----

bool TppNumberedNames::TKey::operator<(const TKey& aOther) const {
  return std::tie(Base, Class, Match, Form) < std::tie(aOther.Base, aOther.Class, aOther.Match, aOther.Form);
}

// Zero means that the member holds no number under this key, whether its class, its base or its
// digits fail to match.
Int64 TppNumberedNames::NumberOf(const TKey& aKey, TClass aClass, const String& aName) {
  switch (aKey.Match) {
    case TClassMatch::Any:
      break;
    case TClassMatch::Same:
      if (aClass != aKey.Class) return 0;
      break;
    case TClassMatch::Descendant:
      if (!aClass || !aClass->InheritsFrom(aKey.Class)) return 0;
      break;
  }
  const String& base = aKey.Base;
  // A name equal to the base is turned away too, so rest has at least one character and rest[0]
  // below can be read.
  if (aName.size() <= base.size() || aName.compare(0, base.size(), base) != 0) return 0;
  const String rest = aName.substr(base.size());
  Int64 number = 0;
  switch (aKey.Form) {
    case TNumberForm::Integer32: {
      Integer small = 0;
      if (!TryStrToInt(rest, small)) return 0;
      number = small;
      break;
    }
    case TNumberForm::Integer64:
      if (!TryStrToInt64(rest, number)) return 0;
      break;
    case TNumberForm::Decimal:
      // Signs, prefixes and leading zeros are refused: under base "Label", "Label12" gives 12 but
      // "Label012" gives 0.
      if (rest[0] < '1' || rest[0] > '9') return 0;
      for (char c : rest)
        if (c < '0' || c > '9') return 0;
      if (!TryStrToInt64(rest, number)) return 0;
      break;
  }
  // No count of members reaches the top half, so the first free number never lies there; left
  // out, the runs never step past the largest number.
  return number > 0 && number < kHighest ? number : 0;
}

// Members keep raw pointers to entries, so each entry lives in its own allocation and stays put
// while the map grows. A new key has to index the members already present, as Set fills in just
// the keys known when it runs.
TppNumberedNames::TEntry& TppNumberedNames::EntryOf(const TKey& aKey) {
  auto found = entries_.find(aKey);
  if (found != entries_.end()) return *found->second;
  auto made = std::make_unique<TEntry>();
  made->Key = aKey;
  TEntry& entry = *made;
  entries_.emplace(aKey, std::move(made));
  members_.ForEach([&](TComponent*, TMember& member) {
    if (const Int64 number = NumberOf(aKey, member.Class, member.Name)) {
      entry.Runs.Add(number);
      member.Held.emplace_back(&entry, number);
    }
  });
  return entry;
}

// Uses the numbers recorded when they were added instead of parsing the name again, so it works
// whatever Name and Class now say.
void TppNumberedNames::Unhold(TMember& aMember) {
  for (auto [entry, number] : aMember.Held) entry->Runs.Remove(number);
  aMember.Held.clear();
}

void TppNumberedNames::Set(TComponent* aMember, TClass aClass, const String& aName) {
  if (aName.empty()) {
    Remove(aMember);
    return;
  }
  TMember& member = members_[aMember];
  Unhold(member);
  member.Name = aName;
  member.Class = aClass;
  // One name can hold a number under several keys: "Label12" holds 12 under "Label" and 2 under
  // "Label1".
  for (auto& [key, entry] : entries_)
    if (const Int64 number = NumberOf(key, aClass, aName)) {
      entry->Runs.Add(number);
      member.Held.emplace_back(entry.get(), number);
    }
}

void TppNumberedNames::Remove(TComponent* aMember) {
  TMember* member = members_.Find(aMember);
  if (!member) return;
  Unhold(*member);
  members_.Erase(aMember);
}

// Both must go together, because the members' Held lists point into the entries.
void TppNumberedNames::Clear() {
  members_.Clear();
  entries_.clear();
}

// A member holds at most one number per entry, so the first match is the answer; 0 means none.
Int64 TppNumberedNames::OwnNumber(const TEntry& aEntry, TComponent* aSelf) const {
  const TMember* self = aSelf ? members_.Find(aSelf) : nullptr;
  if (!self) return 0;
  for (auto [entry, number] : self->Held)
    if (entry == &aEntry) return number;
  return 0;
}

// The member's own number counts as free when nobody shares it. If 1-5 are taken and aSelf alone
// holds 2, a search from 1 gives 2; if another member also holds 2, it gives 6.
Int64 TppNumberedNames::FirstFree(const TKey& aKey, TComponent* aSelf, Int64 aFrom) {
  TEntry& entry = EntryOf(aKey);
  const Int64 free = entry.Runs.FirstFree(aFrom);
  const Int64 own = OwnNumber(entry, aSelf);
  return own >= aFrom && own < free && entry.Runs.Count(own) == 1 ? own : free;
}

// Unlike FirstFree, this accepts the member's own number even when it is shared, so there is no
// check of the count.
Int64 TppNumberedNames::FirstFreeOrOwn(const TKey& aKey, TComponent* aSelf, Int64 aFrom) {
  TEntry& entry = EntryOf(aKey);
  const Int64 free = entry.Runs.FirstFree(aFrom);
  const Int64 own = OwnNumber(entry, aSelf);
  return own >= aFrom && own < free ? own : free;
}
