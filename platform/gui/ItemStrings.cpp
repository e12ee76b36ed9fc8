#include "platform/gui/ItemStrings.h"

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Format.h"

namespace detail {

void TItemStrings::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) throw EStringListError(Format("List index out of bounds (%d)", index));
}

void TItemStrings::InsertItem(int index, const String& s, TObject* object) {
  TStringList::InsertItem(index, s, object);
  if (!updating_ && OnInserted) {
    OnInserted(index, s);
    told_ = true;
  }
}

void TItemStrings::Delete(int index) {
  CheckIndex(index);
  TStringList::Delete(index);
  if (!updating_ && OnDeleted) {
    OnDeleted(index);
    told_ = true;
  }
}

void TItemStrings::Put(int index, const String& s) {
  CheckIndex(index);
  TStringList::Put(index, s);
  if (!updating_ && OnPut) {
    OnPut(index, s);
    told_ = true;
  }
}

void TItemStrings::Clear() { TStringList::Clear(); }

void TItemStrings::Exchange(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  TStringList::Exchange(index1, index2);
}

void TItemStrings::Changed() {
  // Changes already passed on one at a time need no reload.
  if (told_) told_ = false;
  else if (!updating_ && OnReset) OnReset();
  TStringList::Changed();
}

void TItemStrings::SetUpdateState(bool updating) {
  updating_ = updating;
  TStringList::SetUpdateState(updating);
  if (!updating && OnReset) OnReset();
}

}  // namespace detail
