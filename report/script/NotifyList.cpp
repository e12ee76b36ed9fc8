/*
 * Entries sit in one vector in link order, and lookup has two modes: an empty index_ means a scan,
 * a filled one holds the position of each live entry. Add starts the index, Remove leaves nulls
 * while it exists, and Compact closes the gaps and rebuilds or drops it.
 */
#include "report/script/NotifyList.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Below this many entries a scan is cheaper than the index.
constexpr std::size_t kIndexFrom = 16;

}  // namespace

bool TraNotifyList::Contains(const TraCommunicator* aObject) const {
  if (!aObject) return false;
  if (!index_.empty()) return index_.contains(aObject);
  return std::find(items_.begin(), items_.end(), aObject) != items_.end();
}

void TraNotifyList::Add(TraCommunicator* aObject) {
  if (!aObject || Contains(aObject)) return;
  items_.push_back(aObject);
  if (!index_.empty()) {
    index_.emplace(aObject, items_.size() - 1);
  } else if (items_.size() >= kIndexFrom) {
    for (std::size_t i = 0; i < items_.size(); ++i)
      if (items_[i]) index_.emplace(items_[i], i);
  }
}

void TraNotifyList::Remove(const TraCommunicator* aObject) {
  if (!aObject) return;
  if (index_.empty()) {
    const auto it = std::find(items_.begin(), items_.end(), aObject);
    if (it == items_.end()) return;
    items_.erase(it);
    return;
  }
  const auto found = index_.find(aObject);
  if (found == index_.end()) return;
  items_[found->second] = nullptr;
  index_.erase(found);
  ++holes_;
  // Trimming keeps the last slot live, so removing the last indexed entry empties the vector and
  // resets holes_ to 0.
  while (!items_.empty() && !items_.back()) {
    items_.pop_back();
    --holes_;
  }
  // With 16 entries, the ninth removal from the front gives 9 > 8: seven remain and scanning
  // resumes.
  if (holes_ > items_.size() / 2) Compact();
}

void TraNotifyList::Compact() {
  std::erase(items_, nullptr);
  holes_ = 0;
  index_.clear();
  if (items_.size() < kIndexFrom) return;
  for (std::size_t i = 0; i < items_.size(); ++i) index_.emplace(items_[i], i);
}

TraCommunicator* TraNotifyList::Get(int index) const {
  // Without holes the index is the position; otherwise live entries are counted off.
  if (index >= 0 && holes_ == 0 && static_cast<std::size_t>(index) < items_.size())
    return items_[static_cast<std::size_t>(index)];
  for (TraCommunicator* item : items_)
    if (item && index-- == 0) return item;
  throw std::out_of_range("TraNotifyList::Get");
}

std::vector<TraCommunicator*> TraNotifyList::Snapshot() const {
  std::vector<TraCommunicator*> linked;
  linked.reserve(items_.size() - holes_);
  for (TraCommunicator* item : items_)
    if (item) linked.push_back(item);
  return linked;
}
