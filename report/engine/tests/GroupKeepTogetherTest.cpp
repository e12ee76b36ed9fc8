// Runs kept together: a run that does not fit on the rest of a page moves whole
// to the next one (the page and every object's state go back to where the run
// began), a run longer than a page starts on a new page and then flows on
// without moving again.
#include <gtest/gtest.h>

#include "platform/gui/tests/GuiTestSupport.h"
#include "report/engine/DBCalc.h"
#include "report/engine/tests/GroupTestKit.h"

namespace {

class GroupKeepTogether : public GroupPagesFixture {
protected:
  GroupKeepTogether() {
    group = AddGroup("A");
    group->SetReprintOnSubsequentPage(false);
    group->SetKeepTogether(true);
    AddDetail();
  }

  TppGroup *group;
};

TEST_F(GroupKeepTogether, ARunThatDoesNotFitMovesWholeToTheNextPage) {
  // Run B would start at 60000 and need 60000.
  UseRows({"A", "A", "B", "B", "B", "B"});
  RequestPages(psAll);
  EXPECT_EQ(Texts(), "1: H Ah1 R1 R2 Af2 | 2: H Ah3 R3 R4 R5 R6 Af6");
  ExpectRandomAccessSameAsSequential(2);
}

TEST_F(GroupKeepTogether, TheMovedRunCountsEachOfItsRecordsOnce) {
  EnsureGuiApplication();
  auto *count = new TppDBCalc(&form);
  count->SetBand(group->FooterBand());
  count->SetDBCalcType(dcCount);
  count->SetDisplayFormat("0");
  count->SetResetGroup(group);
  count->SetmmLeft(0);
  count->SetmmWidth(10000);
  count->SetmmHeight(10000);
  UseRows({"A", "A", "B", "B", "B", "B"});
  report->SetPrinting(true);
  RequestPages(psAll);
  // Records 3 and 4 printed once before the run moved; the count went back with
  // the page.
  EXPECT_EQ(Texts(), "1: H Ah1 R1 R2 Af2 2 | 2: H Ah3 R3 R4 R5 R6 Af6 4");
  ExpectRandomAccessSameAsSequential(2);
  report->SetPrinting(false);
}

TEST_F(GroupKeepTogether, ARunLongerThanAPageStartsOnANewPageAndFlowsOn) {
  UseRows({"A", "B", "B", "B", "B", "B", "B", "B", "B"});
  RequestPages(psAll);
  EXPECT_EQ(Texts(),
            "1: H Ah1 R1 Af1 | 2: H Ah2 R2 R3 R4 R5 R6 R7 | 3: H R8 R9 Af9");
  ExpectRandomAccessSameAsSequential(3);
}

TEST_F(GroupKeepTogether, WithoutKeepTogetherTheRunSplits) {
  group->SetKeepTogether(false);
  UseRows({"A", "A", "B", "B", "B", "B"});
  RequestPages(psAll);
  EXPECT_EQ(Texts(), "1: H Ah1 R1 R2 Af2 Ah3 R3 R4 | 2: H R5 R6 Af6");
}

TEST_F(GroupKeepTogether, NewRowsWithoutResetStillEndTheRequest) {
  const std::vector<std::vector<std::string>> cases = {
      {"A", "A", "B", "B", "B", "B"},
      {"A", "B", "B", "B", "B", "B", "B", "B", "B"},
      {"A"},
      {},
      {"A", "A", "A", "A", "A", "A", "A", "A", "A", "A", "A"}};
  for (const auto &first : cases)
    for (const auto &second : cases)
      for (TppPageSettingType setting : {psAll, psSinglePage}) {
        UseRows(first);
        RequestPages(setting);
        UseRows(second);
        RequestPages(psAll);
        RequestPages(psSinglePage, 2);
        RequestPages(psAll);
      }
}

TEST_F(GroupKeepTogether, KeepTogetherAndNewPageExcludeEachOther) {
  EXPECT_TRUE(group->KeepTogether());
  group->SetNewPage(true);
  EXPECT_FALSE(group->KeepTogether());
  group->SetKeepTogether(true);
  EXPECT_FALSE(group->NewPage());
  group->SetNewColumn(true);
  EXPECT_FALSE(group->KeepTogether());
  group->SetKeepTogether(true);
  EXPECT_FALSE(group->NewColumn());
}

} // namespace
