// Page numbers per run: a group with NewPage and ResetPageNo numbers the pages of each run
// from 1 and counts them per run, on the pages of the run's first generation as soon as the
// count is known, and on every page generated again later.
#include <gtest/gtest.h>

#include <algorithm>

#include "report/engine/tests/GroupTestKit.h"

namespace {

class GroupPageNumbers : public GroupPagesFixture {
 protected:
  GroupPageNumbers() {
    group = AddGroup("A");
    group->SetNewPage(true);
    group->SetResetPageNo(true);
    AddDetail();
    // Run A takes two pages, B one, C two.
    UseRows({"A", "A", "A", "A", "A", "A", "A", "A", "B", "C", "C", "C", "C", "C", "C", "C", "C", "C", "C"});
  }

  // The "no/of" of the final page of a single-page request.
  std::string NumbersOfPageAlone(Integer aPage) {
    device->Clear();
    RequestPages(psSinglePage, aPage);
    for (const std::string& page : FinalPages())
      if (page.find("abs=" + std::to_string(aPage) + " ") != std::string::npos) {
        const std::size_t no = page.find(" no=") + 4;
        const std::size_t of = page.find(" of=") + 4;
        return page.substr(no, page.find(' ', no) - no) + "/" + page.substr(of, page.find(' ', of) - of);
      }
    return "missing";
  }

  TppGroup* group;
};

TEST_F(GroupPageNumbers, EachRunNumbersItsOwnPages) {
  report->SetPassSetting(psTwoPass);
  RequestPages(psAll);
  EXPECT_EQ(Texts(),
            "1: H Ah1 R1 R2 R3 R4 R5 R6 | 2: H Ah7 R7 R8 Af8 | 3: H Ah9 R9 Af9 | 4: H Ah10 R10 R11 R12 R13 R14 R15 | "
            "5: H Ah16 R16 R17 R18 R19 Af19");
  EXPECT_EQ(PageNumbers(), "1/2 2/2 1/1 1/2 2/2");
  // Alone and in any order, each page carries its run's numbers.
  report->Reset();
  const std::vector<Integer> order = {5, 2, 4, 1, 3, 2};
  for (Integer page : order) {
    const char* expected[] = {"", "1/2", "2/2", "1/1", "1/2", "2/2"};
    EXPECT_EQ(NumbersOfPageAlone(page), expected[page]) << "page " << page;
  }
}

TEST_F(GroupPageNumbers, APageOfTheFirstPassLearnsItsRunsCountWhenGeneratedAgain) {
  RequestPages(psAll);
  // One pass: a page is published before its run has ended.
  EXPECT_EQ(PageNumbers(), "1/1 2/2 1/1 1/1 2/2");
  report->Publisher()->SetCachePages(false);
  for (Integer page : {1, 4}) EXPECT_EQ(NumbersOfPageAlone(page), "1/2") << "page " << page;
}

TEST_F(GroupPageNumbers, WithoutNewPageThePagesKeepTheirAbsoluteNumbers) {
  group->SetNewPage(false);
  report->SetPassSetting(psTwoPass);
  RequestPages(psAll);
  EXPECT_EQ(PageNumbers(), "1/4 2/4 3/4 4/4");
}

// Turning ResetPageNo off resets the report, so the next print numbers the pages anew
// instead of showing the runs' numbers of the pages made before.
TEST_F(GroupPageNumbers, ChangingResetPageNoResetsTheReport) {
  report->SetPassSetting(psTwoPass);
  RequestPages(psAll);
  ASSERT_EQ(PageNumbers(), "1/2 2/2 1/1 1/2 2/2");
  const Integer resets = report->ResetCount();
  group->SetResetPageNo(false);
  EXPECT_GT(report->ResetCount(), resets);
  device->Clear();
  RequestPages(psAll);
  EXPECT_EQ(PageNumbers(), "1/5 2/5 3/5 4/5 5/5");
}

}  // namespace

namespace {

TEST_F(GroupPageNumbers, TheSummaryBelongsToTheLastRun) {
  struct Case {
    bool newPage;
    const char* numbers;
  };
  const Case cases[] = {
      {false, "1/2 2/2 1/1 1/2 2/2"},
      // On a page of its own the summary still counts as a page of run C.
      {true, "1/2 2/2 1/1 1/3 2/3 3/3"},
  };
  auto* summary = AddBand<TppSummaryBand>(10000);
  AddBlock(summary, "S", 0, 0, 80000, 10000);
  report->SetPassSetting(psTwoPass);
  for (const Case& c : cases) {
    summary->SetNewPage(c.newPage);
    device->Clear();
    report->Reset();
    RequestPages(psAll);
    EXPECT_EQ(PageNumbers(), c.numbers) << c.newPage;
  }
  report->Reset();
  EXPECT_EQ(NumbersOfPageAlone(6), "3/3");
  EXPECT_EQ(NumbersOfPageAlone(4), "1/3");
}

}  // namespace
