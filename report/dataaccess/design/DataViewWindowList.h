// TppDataViewWindowList: the data page's windows and, at the same index, the view each one
// showed when it was added, so that a window can still be found by its view while the view is
// being freed. It owns nothing: the workspace owns the windows and the page frees them.
#pragma once

#include <vector>

class TdaDataView;
class TdaDataViewToolWin;

class TppDataViewWindowList {
 public:
  int Count() const { return static_cast<int>(windows_.size()); }
  TdaDataViewToolWin* GetWindow(int index) const { return windows_.at(static_cast<std::size_t>(index)); }
  // -1 when no window shows the view.
  int IndexOfDataView(const TdaDataView* aView) const;
  // Null when no window shows the view.
  // By the view each window showed when added, so a window is still found while its view is being
  // freed.
  TdaDataViewToolWin* FindWindow(const TdaDataView* aView) const;
  // Appends the window and the view it shows now.
  void Add(TdaDataViewToolWin* aWindow);
  void Delete(int index);
  void Clear();

 private:
  std::vector<TdaDataViewToolWin*> windows_;
  std::vector<const TdaDataView*> views_;
};
