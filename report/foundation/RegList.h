// A string list that tells its subscribers when an entry is added or deleted (the designer's
// toolbar manager keeps its menus in step this way).
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "platform/runtime/StringList.h"

class TppRegListSubscriber : public TObject {
  KOVAR_CLASS(TppRegListSubscriber, TObject)

  using TChangeHandler = std::function<void(TppRegListSubscriber* subscriber)>;

  TppRegListSubscriber() = default;
  explicit TppRegListSubscriber(TChangeHandler handler) : onChange_(std::move(handler)) {}

  void SetOnChange(TChangeHandler handler) { onChange_ = std::move(handler); }
  // Calls the change handler when one is assigned.
  virtual void Notify();

 private:
  TChangeHandler onChange_;
};

class TppRegList : public TStringList {
  KOVAR_CLASS(TppRegList, TStringList)

  TppRegList();
  ~TppRegList() override;

  // Subscribers are not owned; a subscriber leaves before it is freed.
  void AddSubscriber(TppRegListSubscriber* subscriber);
  void RemoveSubscriber(TppRegListSubscriber* subscriber);
  int SubscriberCount() const { return subscribers_ ? static_cast<int>(subscribers_->size()) : 0; }

  int AddObject(const String& s, TObject* object) override;
  void Delete(int index) override;

 private:
  void NotifySubscribers();
  std::unique_ptr<std::vector<TppRegListSubscriber*>> subscribers_;
};
