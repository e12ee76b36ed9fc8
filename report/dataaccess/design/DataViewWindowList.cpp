/*
 * Keeps two parallel vectors in step, so that a position found in views_ is also the position of
 * the window in windows_.
 */
#include "report/dataaccess/design/DataViewWindowList.h"

#include <cassert>

#include "report/dataaccess/DataView.h"
#include "report/dataaccess/design/DataViewToolWin.h"

int TppDataViewWindowList::IndexOfDataView(const TdaDataView* aView) const {
  for (std::size_t i = 0; i < views_.size(); ++i)
    if (views_[i] == aView) return static_cast<int>(i);
  return -1;
}

// A view held twice yields the window added first, since the search stops at the first match.
TdaDataViewToolWin* TppDataViewWindowList::FindWindow(const TdaDataView* aView) const {
  const int index = IndexOfDataView(aView);
  return index < 0 ? nullptr : windows_[static_cast<std::size_t>(index)];
}

void TppDataViewWindowList::Add(TdaDataViewToolWin* aWindow) {
  windows_.push_back(aWindow);
  views_.push_back(aWindow->DataView());
  assert(windows_.size() == views_.size());
}

// The index must be one from 0 to Count() - 1: nothing here checks it, and erasing with -1 from a
// failed search is undefined.
void TppDataViewWindowList::Delete(int index) {
  const auto at = static_cast<std::size_t>(index);
  windows_.erase(windows_.begin() + static_cast<std::ptrdiff_t>(at));
  views_.erase(views_.begin() + static_cast<std::ptrdiff_t>(at));
}

void TppDataViewWindowList::Clear() {
  windows_.clear();
  views_.clear();
}
