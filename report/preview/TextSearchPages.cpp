/*
 * Keeps the results of a search as a list of pages, each owning its occurrences, and moves a
 * current position through them. That position is a page index, a page pointer and an occurrence
 * index, which the navigation methods change together. Pages and occurrences must be freed through
 * their containers: if one is destroyed elsewhere, Notify drops its pointer and marks the
 * container damaged, after which most access throws.
 */
#include "report/preview/TextSearchPages.h"

#include <algorithm>
#include <string>

#include "platform/runtime/SysUtils.h"
#include "report/foundation/ReportErrors.h"

// clWindow stands for whatever window colour the system is set to, so plain white is kept in its
// place.
void TppTextSearchOccurrence::SetSavedColor(TColor value) { savedColor_ = value == clWindow ? clWhite : value; }

// ---- TppTextSearchPage ----

TppTextSearchPage::~TppTextSearchPage() { Clear(); }

// The flag is set by Notify, and Clear does not lift it.
void TppTextSearchPage::CheckIntact() const {
  if (damaged_) throw ESearchError("TppTextSearchPage.Notify: Cannot free draw command info from page.");
}

// The page takes ownership and asks to be notified if the occurrence is freed elsewhere. A null is
// stored too and counts as an entry, so readers of the list must expect it.
void TppTextSearchPage::AddOccurrence(TppTextSearchOccurrence* aOccurrence) {
  if (aOccurrence) AddNotify(aOccurrence);
  occurrences_.push_back(aOccurrence);
}

TppTextSearchOccurrence* TppTextSearchPage::GetDrawCommandForIndex(Integer aIndex) const {
  CheckIntact();
  if (aIndex < 0 || aIndex >= DrawCommandCount())
    throw ESearchError("TppTextSearchPage.GetDrawCommandForIndex: Must reference an index in range of DrawCommmandCount");
  return occurrences_[static_cast<size_t>(aIndex)];
}

Integer TppTextSearchPage::DrawCommandCount() const {
  CheckIntact();
  return static_cast<Integer>(occurrences_.size());
}

// The list is emptied before anything is deleted, and clearing_ makes Notify ignore the removals.
// Without the flag, the page's own clean-up could be taken for damage.
void TppTextSearchPage::Clear() {
  clearing_ = true;
  std::vector<TppTextSearchOccurrence*> gone;
  gone.swap(occurrences_);
  for (TppTextSearchOccurrence* occurrence : gone) delete occurrence;
  clearing_ = false;
}

// Builds a key whose text order is the order by top, then left. Top 1250 and left 30 give
// "0000125000000030". This holds for values from 0 to 99999999, which fit the eight digits.
void TppTextSearchPage::PositionToText(Integer aTop, Integer aLeft, String& aText) {
  auto lastEight = [](Integer value) {
    const String padded = "0000000000" + std::to_string(value);
    return padded.substr(padded.size() - 8);
  };
  aText = lastEight(aTop) + lastEight(aLeft);
}

// Puts the occurrences in reading order. Null entries have an empty key and come first, and the
// stable sort leaves occurrences at the same position in the order they were added.
void TppTextSearchPage::SortOccurrences() {
  CheckIntact();
  std::vector<std::pair<String, TppTextSearchOccurrence*>> keyed;
  keyed.reserve(occurrences_.size());
  for (TppTextSearchOccurrence* occurrence : occurrences_) {
    String key;
    if (occurrence) PositionToText(occurrence->Top, occurrence->Left, key);
    keyed.emplace_back(std::move(key), occurrence);
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < keyed.size(); ++i) occurrences_[i] = keyed[i].second;
}

void TppTextSearchPage::Notify(TppCommunicator* aCommunicator, Byte aOperation) {
  TppCommunicator::Notify(aCommunicator, aOperation);
  if (aOperation != ppopRemove || clearing_) return;
  auto it = std::find(occurrences_.begin(), occurrences_.end(), aCommunicator);
  if (it == occurrences_.end()) return;
  // Dropping the pointer keeps Clear from deleting the same object a second time.
  occurrences_.erase(it);
  damaged_ = true;
}

// ---- TppTextSearchPageList ----

TppTextSearchPageList::~TppTextSearchPageList() { Clear(); }

void TppTextSearchPageList::CheckIntact() const {
  if (damaged_) throw ESearchError("TppTextSearchPageList.Notify: Cannot free a TextSearchPage embedded object");
}

// The page and occurrence indexes are left as they were; Reset also sets them back.
void TppTextSearchPageList::Clear() {
  clearing_ = true;
  std::vector<TppTextSearchPage*> gone;
  gone.swap(pages_);
  currentPage_ = nullptr;
  for (TppTextSearchPage* page : gone) delete page;
  clearing_ = false;
}

// Both indexes at -1 stand before the first result, so the next call of NextOccurrence moves to
// page 0, occurrence 0.
void TppTextSearchPageList::Reset() {
  Clear();
  pageIndex_ = -1;
  occurrenceIndex_ = -1;
}

// An index out of range gives null instead of an error, and SetCurrent relies on this to leave no
// current page.
TppTextSearchPage* TppTextSearchPageList::GetPage(Integer aIndex) const {
  CheckIntact();
  if (aIndex < 0 || aIndex >= Count()) return nullptr;
  return pages_[static_cast<size_t>(aIndex)];
}

// The list owns the page from here on. The page must not be null, since the counting and lookup
// methods dereference every entry. The current position does not change.
void TppTextSearchPageList::Add(TppTextSearchPage* aPage) {
  AddNotify(aPage);
  pages_.push_back(aPage);
}

void TppTextSearchPageList::SetCurrent(Integer aPageIndex) {
  pageIndex_ = aPageIndex;
  currentPage_ = GetPage(aPageIndex);
}

TppTextSearchOccurrence* TppTextSearchPageList::OccurrenceAtIndex() const {
  if (!currentPage_ || occurrenceIndex_ < 0 || occurrenceIndex_ >= currentPage_->DrawCommandCount()) return nullptr;
  return currentPage_->GetDrawCommandForIndex(occurrenceIndex_);
}

TppTextSearchOccurrence* TppTextSearchPageList::NextOccurrence() {
  CheckIntact();
  Integer index = occurrenceIndex_ + 1;
  // Without a current page there is nothing to count, so NextPage has to select one before the
  // index is compared with its occurrences.
  if (!currentPage_) {
    if (!NextPage()) return nullptr;
    index = std::max<Integer>(index, 0);
  }
  if (index >= currentPage_->DrawCommandCount()) {
    // Past the last occurrence of the last page the position stays on that last one.
    if (pageIndex_ + 1 >= Count()) return nullptr;
    // From index 2 on a page of three occurrences, index becomes 3, so the position moves to
    // occurrence 0 of the following page.
    NextPage();
    index = 0;
  }
  occurrenceIndex_ = index;
  return OccurrenceAtIndex();
}

TppTextSearchOccurrence* TppTextSearchPageList::PriorOccurrence() {
  CheckIntact();
  if (!currentPage_) return nullptr;
  Integer index = occurrenceIndex_ - 1;
  if (index < 0) {
    if (pageIndex_ > 0) {
      SetCurrent(pageIndex_ - 1);
      // Becomes -1 on a page without occurrences, for which OccurrenceAtIndex returns null.
      index = currentPage_->DrawCommandCount() - 1;
    } else {
      // At the very start the position stays put and the first occurrence is returned again,
      // whereas NextOccurrence returns null at the end.
      index = 0;
    }
  }
  occurrenceIndex_ = index;
  return OccurrenceAtIndex();
}

TppTextSearchOccurrence* TppTextSearchPageList::FirstOccurrence() {
  FirstPage();
  occurrenceIndex_ = 0;
  return OccurrenceAtIndex();
}

TppTextSearchOccurrence* TppTextSearchPageList::LastOccurrence() {
  // Called for its exception on an empty list. Otherwise SetCurrent(-1) would leave currentPage_
  // null for the line that dereferences it.
  LastTextSearchPage();
  SetCurrent(Count() - 1);
  occurrenceIndex_ = currentPage_->DrawCommandCount() - 1;
  return OccurrenceAtIndex();
}

// At the last page it returns null and leaves the current page selected. The occurrence index is
// not touched, so callers that change pages set it themselves.
TppTextSearchPage* TppTextSearchPageList::NextPage() {
  CheckIntact();
  if (pageIndex_ + 1 >= Count()) {
    if (Count() > 0) pageIndex_ = Count() - 1;
    return nullptr;
  }
  SetCurrent(pageIndex_ + 1);
  return currentPage_;
}

TppTextSearchPage* TppTextSearchPageList::PriorPage() {
  CheckIntact();
  if (pageIndex_ - 1 < 0) {
    pageIndex_ = Count() - 1;
    return nullptr;
  }
  SetCurrent(pageIndex_ - 1);
  return currentPage_;
}

TppTextSearchPage* TppTextSearchPageList::FirstPage() {
  CheckIntact();
  SetCurrent(0);
  return currentPage_;
}

TppTextSearchPage* TppTextSearchPageList::LastTextSearchPage() const {
  CheckIntact();
  if (pages_.empty())
    throw ESearchError("TppTextSearchPageList.LastTextSearchPage: Current page search object list is empty.");
  return pages_.back();
}

Integer TppTextSearchPageList::OccurrenceCount() const {
  CheckIntact();
  Integer count = 0;
  for (TppTextSearchPage* page : pages_) count += page->DrawCommandCount();
  return count;
}

Integer TppTextSearchPageList::CurrentDrawCommandIndex() {
  // Tested first because CurrentOccurrence would otherwise move to the first occurrence, and this
  // query is not meant to change the position.
  if (!currentPage_) return -1;
  TppTextSearchOccurrence* occurrence = CurrentOccurrence();
  return occurrence ? occurrence->DrawCommandIndex : -1;
}

Integer TppTextSearchPageList::CurrentPageNo() const { return currentPage_ ? currentPage_->PageNo : -1; }

// Takes a page number, not an index. If no page has that number the current page stays, but the
// position still returns to its first occurrence.
void TppTextSearchPageList::GotoPage(Integer aPageNo) {
  CheckIntact();
  const Integer found = IndexOfPage(aPageNo);
  SetCurrent(found >= 0 ? found : pageIndex_);
  occurrenceIndex_ = 0;
}

// Not a pure query: with no current page it selects the first page and its first occurrence.
TppTextSearchOccurrence* TppTextSearchPageList::CurrentOccurrence() {
  CheckIntact();
  if (!currentPage_) return FirstOccurrence();
  return OccurrenceAtIndex();
}

// n counts from 0 across all pages. With pages of 2, 0 and 3 occurrences, n = 3 passes the first
// two pages with before at 2 and lands on index 1 of the third. A negative or too large n throws
// and leaves the position unchanged.
void TppTextSearchPageList::ResetSearchIndex(Integer n) {
  CheckIntact();
  Integer before = 0;
  if (n >= 0)
    for (Integer i = 0; i < Count(); ++i) {
      const Integer count = pages_[static_cast<size_t>(i)]->DrawCommandCount();
      if (n < before + count) {
        SetCurrent(i);
        occurrenceIndex_ = n - before;
        return;
      }
      before += count;
    }
  throw ESearchError("TppTextSearchPageList.ResetSearchIndex: Cannot find the search index in the page range: " +
                     IntToStr(n));
}

// Counts from 1 across all pages, so after ResetSearchIndex(3) it gives 4; 0 means there is no
// current occurrence.
Integer TppTextSearchPageList::CurrentOccurrenceNumber() const {
  if (!OccurrenceAtIndex()) return 0;
  Integer before = 0;
  for (Integer i = 0; i < pageIndex_; ++i) before += pages_[static_cast<size_t>(i)]->DrawCommandCount();
  return before + occurrenceIndex_ + 1;
}

Integer TppTextSearchPageList::IndexOfPage(Integer aPageNo) const {
  CheckIntact();
  for (Integer i = 0; i < Count(); ++i)
    if (pages_[static_cast<size_t>(i)]->PageNo == aPageNo) return i;
  return -1;
}

void TppTextSearchPageList::Notify(TppCommunicator* aCommunicator, Byte aOperation) {
  TppCommunicator::Notify(aCommunicator, aOperation);
  if (aOperation != ppopRemove || clearing_) return;
  auto it = std::find(pages_.begin(), pages_.end(), aCommunicator);
  if (it == pages_.end()) return;
  // Has to precede the erase, which invalidates the iterator, and keeps currentPage_ from pointing
  // to a destroyed page.
  if (currentPage_ == *it) currentPage_ = nullptr;
  pages_.erase(it);
  damaged_ = true;
}
