// Occurrences kept in reading order per page, and navigation over the searched pages.
#include <gtest/gtest.h>

#include <vector>

#include "report/foundation/ReportErrors.h"
#include "report/preview/TextSearchPages.h"
#include "report/preview/tests/SearchTestSupport.h"

namespace {

// Exercises the containers behind text search without any viewer. A page holds occurrences and
// sorts them by position, and a page list moves a cursor, made of a page index and an occurrence
// index, across its pages. Both are handed heap objects, and one deleted from outside is reported
// by a later call. The draw command index serves as a label that tells which occurrence a call
// returned. Occurrence numbers count from 1, with 0 before navigation starts, while
// ResetSearchIndex counts from 0.
TppTextSearchOccurrence* Occurrence(Integer top, Integer left, Integer drawCommand = 0) {
  auto* made = new TppTextSearchOccurrence;
  made->Top = top;
  made->Left = left;
  made->DrawCommandIndex = drawCommand;
  return made;
}

// Pages 2, 5 and 9 holding 2, 3 and 1 occurrences; the draw command index numbers them 0..5.
void FillList(TppTextSearchPageList& list) {
  const struct {
    Integer pageNo, count;
  } pages[] = {{2, 2}, {5, 3}, {9, 1}};
  Integer n = 0;
  for (const auto& p : pages) {
    auto* page = new TppTextSearchPage;
    page->PageNo = p.pageNo;
    // All share one Top and Left rises by one, so the order of adding is already reading order and
    // no sort is needed. Page 2 gets labels 0 and 1, page 5 gets 2 to 4 and page 9 gets 5.
    for (Integer i = 0; i < p.count; ++i) page->AddOccurrence(Occurrence(1000, 100 + i, n++));
    list.Add(page);
  }
}

TEST(TextSearchPage, SortsIntoReadingOrderByTopThenLeft) {
  TppTextSearchPage page;
  // A higher command comes first whatever its Left; on one line the smaller Left first.
  page.AddOccurrence(Occurrence(5000, 20001, 0));
  page.AddOccurrence(Occurrence(2000, 90001, 1));
  page.AddOccurrence(Occurrence(5000, 10001, 2));
  page.AddOccurrence(Occurrence(2000, 90003, 3));
  page.AddOccurrence(Occurrence(2000, 90002, 4));
  page.SortOccurrences();
  std::vector<Integer> order;
  for (Integer i = 0; i < page.DrawCommandCount(); ++i) order.push_back(page.GetDrawCommandForIndex(i)->DrawCommandIndex);
  // The three at Top 2000 come first, by Left 90001, 90002, 90003, then those at 5000 with Left
  // 10001 and 20001.
  EXPECT_EQ(order, (std::vector<Integer>{1, 4, 3, 2, 0}));

  String key;
  // Each number takes eight digits, so comparing keys as text orders them by top and then left. 12
  // is padded to 00000012, while the nine digits of 123456789 keep only their last eight,
  // 23456789.
  TppTextSearchPage::PositionToText(12, 123456789, key);
  EXPECT_EQ(key, "0000001223456789");

  // Five occurrences make 0 to 4 the valid range, so 5 is the first index past it.
  EXPECT_EQ(RaisedMessage<ESearchError>([&] { page.GetDrawCommandForIndex(5); }),
            "TppTextSearchPage.GetDrawCommandForIndex: Must reference an index in range of DrawCommmandCount");
  EXPECT_EQ(RaisedMessage<ESearchError>([&] { page.GetDrawCommandForIndex(-1); }),
            "TppTextSearchPage.GetDrawCommandForIndex: Must reference an index in range of DrawCommmandCount");
}

TEST(TextSearchPage, AnOccurrenceFreedFromOutsideIsDroppedAndReported) {
  TppTextSearchPage page;
  TppTextSearchOccurrence* first = Occurrence(1, 1);
  page.AddOccurrence(first);
  page.AddOccurrence(Occurrence(2, 2));
  // The delete itself raises nothing; the error waits for the next call on the page.
  delete first;
  EXPECT_EQ(RaisedMessage<ESearchError>([&] { page.DrawCommandCount(); }),
            "TppTextSearchPage.Notify: Cannot free draw command info from page.");
}

TEST(TextSearchPageList, AFreedPageIsDroppedFromTheCurrentPageAndReported) {
  TppTextSearchPageList list;
  FillList(list);
  // Makes the first page current, so that deleting it has to clear the cursor as well.
  list.FirstOccurrence();
  delete list.GetPage(0);
  // Reading the current page gives null without raising, whereas counting reports the loss.
  EXPECT_EQ(list.CurrentPage(), nullptr);
  EXPECT_EQ(RaisedMessage<ESearchError>([&] { list.OccurrenceCount(); }),
            "TppTextSearchPageList.Notify: Cannot free a TextSearchPage embedded object");
}

TEST(TextSearchPageList, NavigatesOccurrencesAcrossPages) {
  TppTextSearchPageList list;
  FillList(list);
  EXPECT_EQ(list.OccurrenceCount(), 6);
  // Nothing is current until the first move.
  EXPECT_EQ(list.CurrentOccurrenceNumber(), 0);

  std::vector<Integer> forward;
  while (TppTextSearchOccurrence* o = list.NextOccurrence()) forward.push_back(o->DrawCommandIndex);
  EXPECT_EQ(forward, (std::vector<Integer>{0, 1, 2, 3, 4, 5}));
  // At the end the last occurrence stays current.
  EXPECT_EQ(list.CurrentPageNo(), 9);
  EXPECT_EQ(list.CurrentOccurrenceNumber(), 6);

  // The loop tests the number because PriorOccurrence stays on the first occurrence and does not
  // return null there. From number 6 the first step back gives number 5, which is label 4.
  std::vector<Integer> backward;
  while (list.CurrentOccurrenceNumber() > 1) backward.push_back(list.PriorOccurrence()->DrawCommandIndex);
  EXPECT_EQ(backward, (std::vector<Integer>{4, 3, 2, 1, 0}));
  EXPECT_EQ(list.PriorOccurrence()->DrawCommandIndex, 0);  // nothing before the first

  EXPECT_EQ(list.LastOccurrence()->DrawCommandIndex, 5);
  EXPECT_EQ(list.FirstOccurrence()->DrawCommandIndex, 0);
  EXPECT_EQ(list.CurrentDrawCommandIndex(), 0);
}

TEST(TextSearchPageList, ResetSearchIndexFindsThePageHoldingTheOccurrence) {
  TppTextSearchPageList list;
  FillList(list);
  // Page 2 holds indexes 0 and 1, so index 2 falls on page 5, at its first occurrence.
  list.ResetSearchIndex(2);  // the first occurrence of the second page
  EXPECT_EQ(list.PageIndex(), 1);
  EXPECT_EQ(list.OccurrenceIndex(), 0);
  EXPECT_EQ(list.CurrentPageNo(), 5);
  // Moving on gives label 3, which shows that the reset had made label 2 current.
  EXPECT_EQ(list.NextOccurrence()->DrawCommandIndex, 3);
  EXPECT_EQ(list.CurrentPageNo(), 5);

  // With six occurrences the last valid index is 5.
  for (Integer n : {6, 7, -1})
    EXPECT_EQ(RaisedMessage<ESearchError>([&] { list.ResetSearchIndex(n); }),
              "TppTextSearchPageList.ResetSearchIndex: Cannot find the search index in the page range: " +
                  std::to_string(n));
}

TEST(TextSearchPageList, GotoPageAndIndexOfPage) {
  TppTextSearchPageList list;
  FillList(list);
  list.GotoPage(5);
  EXPECT_EQ(list.PageIndex(), 1);
  // Leaves the page's first occurrence, so that the return to it below can be seen.
  list.NextOccurrence();
  list.GotoPage(7);  // not searched: the page stays, the occurrence goes back to its first
  EXPECT_EQ(list.PageIndex(), 1);
  EXPECT_EQ(list.OccurrenceIndex(), 0);
  EXPECT_EQ(list.CurrentOccurrence()->DrawCommandIndex, 2);

  EXPECT_EQ(list.IndexOfPage(9), 2);
  EXPECT_EQ(list.IndexOfPage(3), -1);
  // Looking a page up does not move navigation.
  EXPECT_EQ(list.PageIndex(), 1);
  // Still one step from label 2, so neither lookup disturbed the cursor.
  EXPECT_EQ(list.NextOccurrence()->DrawCommandIndex, 3);
}

TEST(TextSearchPageList, AnEmptyListHasNoFirstAndRaisesForTheLast) {
  TppTextSearchPageList list;
  EXPECT_EQ(list.FirstOccurrence(), nullptr);
  EXPECT_EQ(list.NextOccurrence(), nullptr);
  // On an empty list -1 stands for no page and no command.
  EXPECT_EQ(list.CurrentPageNo(), -1);
  EXPECT_EQ(list.CurrentDrawCommandIndex(), -1);
  EXPECT_EQ(RaisedMessage<ESearchError>([&] { list.LastOccurrence(); }),
            "TppTextSearchPageList.LastTextSearchPage: Current page search object list is empty.");
}

TEST(TextSearchOccurrence, SavedColourKeepsTheWindowColourAsWhite) {
  TppTextSearchOccurrence occurrence;
  // -1 means that no colour has been saved yet.
  EXPECT_EQ(occurrence.SavedColor(), -1);
  occurrence.SetSavedColor(clWindow);
  EXPECT_EQ(occurrence.SavedColor(), clWhite);
  occurrence.SetSavedColor(clRed);
  EXPECT_EQ(occurrence.SavedColor(), clRed);
}

}  // namespace
