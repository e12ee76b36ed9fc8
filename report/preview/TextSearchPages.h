// The found places of a text search: one occurrence per match, the occurrences of one report
// page in reading order, and the searched pages strung together with the current occurrence
// that the preview's First / Prior / Next / Last buttons move.
#pragma once

#include <vector>

#include "platform/gui/Colors.h"
#include "report/foundation/Communicator.h"

// One match. Left and Top are a sort key in page units (mm thousandths), not the exact place
// of the match: the highlighter works that out when the match is shown.
class TppTextSearchOccurrence : public TppCommunicator {
  KOVAR_CLASS(TppTextSearchOccurrence, TppCommunicator)
  explicit TppTextSearchOccurrence(TComponent* aOwner = nullptr) : TppCommunicator(aOwner) {}

  Integer OccurrenceNo = 0;
  Integer DrawCommandIndex = 0;
  Integer Left = 0;
  Integer Top = 0;
  Integer CharPos = 0;
  Integer LineNo = 1;
  TColor SavedTextColor = -1;
  TColor SavedColor() const { return savedColor_; }
  // The system window colour is kept as the white it stands for.
  void SetSavedColor(TColor value);

 private:
  TColor savedColor_ = -1;
};

// The occurrences of one report page; owns them.
class TppTextSearchPage : public TppCommunicator {
  KOVAR_CLASS(TppTextSearchPage, TppCommunicator)
  explicit TppTextSearchPage(TComponent* aOwner = nullptr) : TppCommunicator(aOwner) {}
  ~TppTextSearchPage() override;

  Integer PageNo = 0;

  // Takes ownership; nil is appended without a link.
  void AddOccurrence(TppTextSearchOccurrence* aOccurrence);
  // ESearchError outside 0..DrawCommandCount-1.
  TppTextSearchOccurrence* GetDrawCommandForIndex(Integer aIndex) const;
  Integer DrawCommandCount() const;
  void Clear();
  // Reading order: by the Top then the Left key.
  void SortOccurrences();
  static void PositionToText(Integer aTop, Integer aLeft, String& aText);

  void Notify(TppCommunicator* aCommunicator, Byte aOperation) override;

 private:
  // An occurrence freed from outside was dropped; the next use raises, as a free cannot.
  void CheckIntact() const;
  std::vector<TppTextSearchOccurrence*> occurrences_;
  bool clearing_ = false;
  bool damaged_ = false;
};

// The searched pages, in ascending page order; owns them.
class TppTextSearchPageList : public TppCommunicator {
  KOVAR_CLASS(TppTextSearchPageList, TppCommunicator)
  explicit TppTextSearchPageList(TComponent* aOwner = nullptr) : TppCommunicator(aOwner) {}
  ~TppTextSearchPageList() override;

  void Clear();
  // Clear, and no current page or occurrence.
  void Reset();
  Integer Count() const { return static_cast<Integer>(pages_.size()); }
  // Nil outside 0..Count-1.
  TppTextSearchPage* GetPage(Integer aIndex) const;
  // Takes ownership.
  void Add(TppTextSearchPage* aPage);

  TppTextSearchOccurrence* NextOccurrence();
  TppTextSearchOccurrence* PriorOccurrence();
  TppTextSearchOccurrence* FirstOccurrence();
  TppTextSearchOccurrence* LastOccurrence();
  TppTextSearchPage* NextPage();
  TppTextSearchPage* PriorPage();
  TppTextSearchPage* FirstPage();
  // ESearchError on an empty list.
  TppTextSearchPage* LastTextSearchPage() const;

  Integer OccurrenceCount() const;
  Integer CurrentDrawCommandIndex();
  Integer CurrentPageNo() const;
  Integer OccurrenceIndex() const { return occurrenceIndex_; }
  Integer PageIndex() const { return pageIndex_; }
  TppTextSearchPage* CurrentPage() const { return currentPage_; }
  // A page not in the list keeps the page index; the occurrence index becomes 0 either way.
  void GotoPage(Integer aPageNo);
  // Without a current page, the first occurrence.
  TppTextSearchOccurrence* CurrentOccurrence();
  // n counts occurrences over all pages from 0; ESearchError when the list holds n or fewer.
  void ResetSearchIndex(Integer n);
  // The 1-based number of the current occurrence over all pages; 0 without one.
  Integer CurrentOccurrenceNumber() const;
  // -1 when no page has the number. Leaves the current page and its index alone.
  Integer IndexOfPage(Integer aPageNo) const;

  void Notify(TppCommunicator* aCommunicator, Byte aOperation) override;

 private:
  void CheckIntact() const;
  void SetCurrent(Integer aPageIndex);
  TppTextSearchOccurrence* OccurrenceAtIndex() const;

  std::vector<TppTextSearchPage*> pages_;
  TppTextSearchPage* currentPage_ = nullptr;
  Integer pageIndex_ = -1;
  Integer occurrenceIndex_ = -1;
  bool clearing_ = false;
  bool damaged_ = false;
};
