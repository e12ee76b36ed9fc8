// A string list that tells its control of each change, so a list control's Qt widget
// follows its Items one change at a time. Internal to the list controls.
#pragma once

#include <functional>

#include "platform/runtime/StringList.h"

namespace detail {

class TItemStrings : public TStringList {
 public:
  std::function<void(int index, const String& s)> OnInserted;
  std::function<void(int index)> OnDeleted;
  std::function<void(int index, const String& s)> OnPut;
  // Any other change (clear, sort, exchange, an update finished): the control reloads.
  std::function<void()> OnReset;

  void Clear() override;
  void Delete(int index) override;
  void Exchange(int index1, int index2) override;
  // Raises the list index error for an index outside the list.
  void CheckIndex(int index) const;

 protected:
  void InsertItem(int index, const String& s, TObject* object) override;
  void Put(int index, const String& s) override;
  void Changed() override;
  void SetUpdateState(bool updating) override;

 private:
  // A change being made that is passed on by itself once made.
  bool telling_ = false;
  bool updating_ = false;
};

}  // namespace detail
