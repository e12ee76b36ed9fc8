#include "platform/gui/ItemStrings.h"

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Format.h"

namespace detail {

void TItemStrings::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) throw EStringListError(Format("List index out of bounds (%d)", index));
}

namespace {

// Marks a change the list passes on to its control by itself, for as long as the base list makes
// it (and reports it through Changed).
class TTelling {
 public:
  explicit TTelling(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
  ~TTelling() { flag_ = was_; }
  TTelling(const TTelling&) = delete;
  TTelling& operator=(const TTelling&) = delete;

 private:
  bool& flag_;
  bool was_;
};

}  // namespace

void TItemStrings::InsertItem(int index, const String& s, TObject* object) {
  {
    const TTelling telling(telling_);
    TStringList::InsertItem(index, s, object);
  }
  if (!updating_ && OnInserted) OnInserted(index, s);
}

void TItemStrings::Delete(int index) {
  CheckIndex(index);
  {
    const TTelling telling(telling_);
    TStringList::Delete(index);
  }
  if (!updating_ && OnDeleted) OnDeleted(index);
}

void TItemStrings::Put(int index, const String& s) {
  CheckIndex(index);
  {
    const TTelling telling(telling_);
    TStringList::Put(index, s);
  }
  if (!updating_ && OnPut) OnPut(index, s);
}

void TItemStrings::Clear() { TStringList::Clear(); }

void TItemStrings::Exchange(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  TStringList::Exchange(index1, index2);
}

void TItemStrings::Changed() {
  // The base list reports a change while it makes it: one passed on by itself afterwards needs no
  // reload, which would show it twice (an insert) or take another item with it (a delete).
  if (!telling_ && !updating_ && OnReset) OnReset();
  TStringList::Changed();
}

void TItemStrings::SetUpdateState(bool updating) {
  updating_ = updating;
  TStringList::SetUpdateState(updating);
  if (!updating && OnReset) OnReset();
}

}  // namespace detail
