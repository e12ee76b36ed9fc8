#include "report/foundation/RegList.h"

#include <algorithm>

void TppRegListSubscriber::Notify() {
  if (onChange_) onChange_(this);
}

TppRegList::TppRegList() = default;
TppRegList::~TppRegList() = default;

void TppRegList::AddSubscriber(TppRegListSubscriber* subscriber) {
  if (!subscribers_) subscribers_ = std::make_unique<std::vector<TppRegListSubscriber*>>();
  subscribers_->push_back(subscriber);
}

void TppRegList::RemoveSubscriber(TppRegListSubscriber* subscriber) {
  if (!subscribers_) return;
  auto it = std::find(subscribers_->begin(), subscribers_->end(), subscriber);
  if (it != subscribers_->end()) subscribers_->erase(it);
  if (subscribers_->empty()) subscribers_.reset();
}

int TppRegList::AddObject(const String& s, TObject* object) {
  const int index = TStringList::AddObject(s, object);
  NotifySubscribers();
  return index;
}

void TppRegList::Delete(int index) {
  TStringList::Delete(index);
  NotifySubscribers();
}

void TppRegList::NotifySubscribers() {
  // The string list has fired its own change event already. A subscriber may leave while
  // being told, so the walk goes over a copy and skips those that left.
  if (!subscribers_) return;
  const std::vector<TppRegListSubscriber*> snapshot = *subscribers_;
  for (TppRegListSubscriber* s : snapshot) {
    if (!subscribers_) return;
    if (std::find(subscribers_->begin(), subscribers_->end(), s) != subscribers_->end()) s->Notify();
  }
}
