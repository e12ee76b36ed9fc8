// Group breaks on real pages: headers before each run, footers after it with the run's last
// record, page breaks asked by groups, thresholds, reprinted headers, orphaned footers and a
// stop from an event. Every scenario is also generated page by page in a scrambled order.
#include <gtest/gtest.h>

#include "report/engine/DBCalc.h"
#include "report/engine/DBText.h"
#include "report/engine/Engine.h"
#include "report/engine/Text.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/engine/tests/GroupTestKit.h"
#include "report/foundation/EventIds.h"
#include "report/foundation/ScriptParams.h"

namespace {

class GroupPages : public GroupPagesFixture {
 protected:
  // Texts measure their captions as they are set up.
  GroupPages() { EnsureGuiApplication(); }

  TppSummaryBand* AddSummary() {
    auto* summary = AddBand<TppSummaryBand>(10000);
    AddBlock(summary, "S", 0, 0, 80000, 10000);
    return summary;
  }
};

TEST_F(GroupPages, AFooterClosesEachRunWithItsLastRecordAndTheHeaderOpensTheNext) {
  struct Case {
    bool reprint;
    const char* texts;
  };
  // Page 1 is full after R4; the run of B goes on on page 2, under its header again or not.
  const Case cases[] = {
      {true, "1: H Ah1 R1 R2 Af2 Ah3 R3 R4 | 2: H Ah5 R5 Af5 Ah6 R6 Af6"},
      {false, "1: H Ah1 R1 R2 Af2 Ah3 R3 R4 | 2: H R5 Af5 Ah6 R6 Af6"},
  };
  UseRows({"A", "A", "B", "B", "B", "C"});
  TppGroup* group = AddGroup("A");
  AddDetail();
  for (const Case& c : cases) {
    group->SetReprintOnSubsequentPage(c.reprint);
    device->Clear();
    RequestPages(psAll);
    EXPECT_EQ(Texts(), c.texts) << c.reprint;
    ExpectRandomAccessSameAsSequential(2);
  }
}

TEST_F(GroupPages, AGroupWithoutItsFooterBandStillBreaks) {
  UseRows({"A", "A", "B"});
  TppGroup* group = AddGroup("A");
  delete group->FooterBand();
  ASSERT_EQ(group->FooterBand(), nullptr);
  AddDetail();
  RequestPages(psAll);
  EXPECT_EQ(Texts(), "1: H Ah1 R1 R2 Ah3 R3");
}

TEST_F(GroupPages, TheBreakValuesCompareCaseSensitively) {
  UseRows({"A", "a", "a"});
  AddGroup("A");
  AddDetail();
  RequestPages(psAll);
  EXPECT_EQ(Texts(), "1: H Ah1 R1 Af1 Ah2 R2 R3 Af3");
}

TEST_F(GroupPages, ABreakOfAnOuterGroupEndsTheRunsOfTheGroupsInsideIt) {
  struct Case {
    std::vector<std::string> rows;
    const char* texts;
  };
  const Case cases[] = {
      // Only the outer value changes: all three groups break.
      {{"AXP", "AXP", "BXP"}, "1: H Ah1 Bh1 Ch1 R1 R2 Cf2 Bf2 Af2 Ah3 Bh3 Ch3 R3 Cf3 Bf3 Af3"},
      // The middle one changes: it and the inner one break, the outer run goes on.
      {{"AXP", "AYP"}, "1: H Ah1 Bh1 Ch1 R1 Cf1 Bf1 Bh2 Ch2 R2 Cf2 Bf2 Af2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.texts);
    UseRows(c.rows);
    if (report->GetGroupCount() == 0) {
      AddGroup("A", 4000, 4000);
      AddGroup("B", 4000, 4000);
      AddGroup("C", 4000, 4000);
      AddDetail(4000);
    }
    report->Reset();
    device->Clear();
    RequestPages(psAll);
    EXPECT_EQ(Texts(), c.texts);
  }
}

TEST_F(GroupPages, EachRunStartsOnANewPageButTheFirstHeaderNeverBreaksThePage) {
  UseRows({"A", "A", "B", "C"});
  AddGroup("A")->SetNewPage(true);
  AddDetail();
  RequestPages(psAll);
  EXPECT_EQ(Texts(), "1: H Ah1 R1 R2 Af2 | 2: H Ah3 R3 Af3 | 3: H Ah4 R4 Af4");
  ExpectRandomAccessSameAsSequential(3);
}

TEST_F(GroupPages, ACascadeOfNewPageGroupsBreaksThePageOnce) {
  UseRows({"AXP", "BXP"});
  AddGroup("A", 5000, 5000);
  TppGroup* middle = AddGroup("B", 5000, 5000);
  TppGroup* inner = AddGroup("C", 5000, 5000);
  AddDetail(5000);
  for (int g = 0; g < 3; ++g) report->GetGroup(g)->SetReprintOnSubsequentPage(false);
  middle->SetNewPage(true);
  inner->SetNewPage(true);
  RequestPages(psAll);
  // The middle header asks for the page; the inner one, due in the same cascade, does not
  // ask again.
  EXPECT_EQ(Texts(), "1: H Ah1 Bh1 Ch1 R1 Cf1 Bf1 Af1 Ah2 | 2: H Bh2 Ch2 R2 Cf2 Bf2 Af2");
  ExpectRandomAccessSameAsSequential(2);
}

TEST_F(GroupPages, AThresholdBreaksThePageOnlyWhenLessIsLeftAndNotAgainAtTheTop) {
  struct Case {
    std::vector<std::string> rows;
    Integer threshold;
    const char* texts;
  };
  const Case cases[] = {
      // After Af2 the header starts at 60000: 30000 are left, which is enough.
      {{"A", "A", "B"}, 30000, "1: H Ah1 R1 R2 Af2 Ah3 R3 Af3"},
      // After Af3 only 20000 are left: the next run starts on page 2.
      {{"A", "A", "A", "B"}, 30000, "1: H Ah1 R1 R2 R3 Af3 | 2: H Ah4 R4 Af4"},
      // More than a page asks for a new page once; at its top the header prints anyway.
      {{"A", "B"}, 80000, "1: H Ah1 R1 Af1 | 2: H Ah2 R2 Af2"},
  };
  TppGroup* group = AddGroup("A");
  AddDetail();
  group->SetReprintOnSubsequentPage(false);
  report->SetPageLimit(5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.texts);
    UseRows(c.rows);
    group->SetmmNewPageThreshold(c.threshold);
    report->Reset();
    device->Clear();
    RequestPages(psAll);
    EXPECT_EQ(Texts(), c.texts);
  }
  // The moved header prints at the top of the body.
  EXPECT_NE(FinalPages().back().find(BlockLine("Ah2", 10000, 20000, 80000, 10000)), std::string::npos);
}

TEST_F(GroupPages, AFooterOrphanedOnANewPageGetsItsHeaderWhenTheGroupWantsIt) {
  struct Case {
    bool headerForOrphanedFooter;
    const char* texts;
  };
  // The header and six records fill page 1; the footer goes to page 2.
  const Case cases[] = {
      {true, "1: H Ah1 R1 R2 R3 R4 R5 R6 | 2: H Ah6 Af6 S"},
      {false, "1: H Ah1 R1 R2 R3 R4 R5 R6 | 2: H Af6 S"},
  };
  UseRows({"A", "A", "A", "A", "A", "A"});
  TppGroup* group = AddGroup("A");
  AddDetail();
  AddSummary();
  for (const Case& c : cases) {
    group->SetHeaderForOrphanedFooter(c.headerForOrphanedFooter);
    device->Clear();
    RequestPages(psAll);
    EXPECT_EQ(Texts(), c.texts);
    ExpectRandomAccessSameAsSequential(2);
  }
}

// Stops the engine when the detail band is about to print the record given.
struct TStopAt : TObject {
  void Before(TObject*) {
    if (rows->Cursor() == stopAt) report->Engine()->Stop();
  }
  TppRowsPipeline* rows = nullptr;
  TppReport* report = nullptr;
  Integer stopAt = 0;
};

TEST_F(GroupPages, AStopFromAnEventFinishesTheRecordThenPrintsTheOpenFootersAndTheSummary) {
  UseRows({"A", "A", "B", "B", "C"});
  AddGroup("A", 5000, 5000);
  AddGroup("B", 5000, 5000);
  AddDetail(5000);
  AddSummary();
  TStopAt stop;
  stop.rows = rows;
  stop.report = report;
  stop.stopAt = 2;
  detail->BeforePrint = TNotifyEvent(&stop, &TStopAt::Before);
  RequestPages(psAll);
  EXPECT_EQ(Texts(), "1: H Ah1 Bh1 R1 R2 Bf2 Af2 Ah3 Bh3 R3 Bf3 Af3 S");
}

// Changes a setting of the group each time the detail band prints.
struct TToggler : TObject {
  void Before(TObject*) {
    group->SetReprintOnSubsequentColumn(!group->ReprintOnSubsequentColumn());
    group->SetNewPageThreshold(0);
  }
  TppGroup* group = nullptr;
};

TEST_F(GroupPages, ASettingChangedWhilePagesAreGeneratedLeavesTheRunItsSavedPages) {
  UseRows({"A", "A", "B", "B", "B", "C"});
  TppGroup* group = AddGroup("A");
  AddDetail();
  report->SetPassSetting(psTwoPass);
  TToggler toggler;
  toggler.group = group;
  detail->BeforePrint = TNotifyEvent(&toggler, &TToggler::Before);
  RequestPages(psAll);
  EXPECT_EQ(Texts(), "1: H Ah1 R1 R2 Af2 Ah3 R3 R4 | 2: H Ah5 R5 Af5 Ah6 R6 Af6");
}

// Subscribes to a group's events; it can overwrite the break value a script would see.
class TGroupListener : public TppCommunicator {
 public:
  TGroupListener() : TppCommunicator(nullptr) {
    for (Integer id : {ppEvent::GroupAfterBreak, ppEvent::GroupBeforeBreak, ppEvent::GroupBeforeHeader,
                       ppEvent::GroupBeforeFooter, ppEvent::GroupGetBreakValue, ppEvent::GroupBreakPending})
      EventNotifies().Include(id);
  }
  void EventNotify(TObject*, Integer aEventID, TraParamList* aParams) override {
    ++heard[aEventID];
    if (aEventID == ppEvent::GroupGetBreakValue && aParams && !overwrite.empty()) {
      ASSERT_EQ(aParams->Strings(0), "BreakValue");
      aParams->WriteParamValue(0, &overwrite);
    }
  }
  std::map<Integer, int> heard;
  String overwrite;
};

// Makes every break value upper case.
struct TUpperCase : TObject {
  void Get(TObject*, String& value) { value = UpperCase(value); }
};

TEST_F(GroupPages, HandlersAndScriptsHaveTheLastWordOnTheBreakValue) {
  UseRows({"A", "a", "B"});
  TppGroup* group = AddGroup("A", 5000, 5000);
  AddDetail(5000);
  TGroupListener listener;
  group->AddEventNotify(&listener);
  RequestPages(psAll);
  EXPECT_EQ(Texts(), "1: H Ah1 R1 Af1 Ah2 R2 Af2 Ah3 R3 Af3");
  // Two breaks and the end of the data close three runs, each opened and closed once.
  EXPECT_EQ(listener.heard[ppEvent::GroupAfterBreak], 3);
  EXPECT_EQ(listener.heard[ppEvent::GroupBeforeBreak], 3);
  EXPECT_EQ(listener.heard[ppEvent::GroupBeforeHeader], 3);
  EXPECT_EQ(listener.heard[ppEvent::GroupBeforeFooter], 3);
  EXPECT_GE(listener.heard[ppEvent::GroupBreakPending], 3);
  EXPECT_GT(listener.heard[ppEvent::GroupGetBreakValue], 0);

  TUpperCase upper;
  group->OnGetBreakValue = TppGetBreakValueEvent(&upper, &TUpperCase::Get);
  device->Clear();
  RequestPages(psAll);
  EXPECT_EQ(Texts(), "1: H Ah1 R1 R2 Af2 Ah3 R3 Af3");

  listener.overwrite = "same";
  device->Clear();
  report->Reset();
  RequestPages(psAll);
  EXPECT_EQ(Texts(), "1: H Ah1 R1 R2 R3 Af3");
  group->RemoveEventNotify(&listener);
}

// A text whose text is the current record's F0.
struct TFieldText : TObject {
  void Get(TObject*, String& text) { text = rows->GetFieldAsString("F0"); }
  TppRowsPipeline* rows = nullptr;
};

TEST_F(GroupPages, AGroupBreaksOnTheTextOfATextComponent) {
  UseRows({"A", "A", "B"});
  TppGroup* group = AddGroup("A");
  AddDetail();
  auto* label = new TppLabel(&form);
  label->SetName("Key");
  label->SetBand(detail);
  label->SetVisible(false);
  TFieldText field;
  field.rows = rows;
  label->OnGetText = TppGetTextEvent(&field, &TFieldText::Get);
  group->SetDataPipeline(nullptr);
  group->SetBreakType(btCustomField);
  group->SetBreakName("Key");
  EXPECT_EQ(group->GetBreakComponent(), label);
  report->SetPrinting(true);
  RequestPages(psAll);
  EXPECT_EQ(Texts(), "1: H Ah1 R1 R2 Af2 Ah3 R3 Af3");
  report->SetPrinting(false);
  // A name that names no text is refused.
  group->SetBreakName("Nothing");
  EXPECT_EQ(group->BreakName(), "");
  EXPECT_TRUE(label->BreakGroups().empty());
}

TEST_F(GroupPages, ARepeatedValueSuppressedWithinARunPrintsAgainAfterTheBreak) {
  UseRows({"AX", "AX", "BX", "BX"});
  TppGroup* group = AddGroup("A", 5000, 5000);
  AddDetail(5000);
  auto* text = new TppDBText(&form);
  text->SetBand(detail);
  text->SetDataPipeline(rows);
  text->SetDataField("F1");
  text->SetSuppressRepeatedValues(true);
  text->SetResetGroup(group);
  text->SetBounds(0, 0, 10, 10);
  report->SetPrinting(true);
  RequestPages(psAll);
  EXPECT_EQ(Texts(), "1: H Ah1 R1 X R2 Af2 Ah3 R3 X R4 Af4");
  ExpectRandomAccessSameAsSequential(1);
  report->SetPrinting(false);
}

}  // namespace

namespace {

// Two columns 40 mm wide: the second starts at 50000.
class GroupColumns : public GroupPages {
 protected:
  GroupColumns() {
    report->SetColumns(2);
    report->SetmmColumnWidth(40000);
  }

  // The left edge of the first block printing the text.
  Integer LeftOf(const std::string& aText) const {
    const std::string all = device->FinalDump();
    const std::size_t at = all.find("text=\"" + aText + "\"");
    if (at == std::string::npos) return -1;
    const std::size_t line = all.rfind('\n', at) + 1;
    return std::stoi(all.substr(line + std::string("TTestDrawBlock ").size()));
  }
};

TEST_F(GroupColumns, ANewColumnGroupStartsEachRunInTheNextColumn) {
  UseRows({"A", "A", "B"});
  AddGroup("A")->SetNewColumn(true);
  AddDetail();
  RequestPages(psAll);
  EXPECT_EQ(Texts(), "1: H Ah1 R1 R2 Af2 Ah3 R3 Af3");
  EXPECT_EQ(LeftOf("Ah1"), 10000);
  EXPECT_EQ(LeftOf("Ah3"), 50000);
  ExpectRandomAccessSameAsSequential(1);
}

TEST_F(GroupColumns, TheHeaderPrintsAgainAtTheTopOfTheNextColumnWhenTheGroupWantsIt) {
  struct Case {
    bool reprint;
    const char* texts;
  };
  // The header and six records fill the first column.
  const Case cases[] = {
      {true, "1: H Ah1 R1 R2 R3 R4 R5 R6 Ah7 R7 R8 R9 Af9"},
      {false, "1: H Ah1 R1 R2 R3 R4 R5 R6 R7 R8 R9 Af9"},
  };
  UseRows({"A", "A", "A", "A", "A", "A", "A", "A", "A"});
  TppGroup* group = AddGroup("A");
  AddDetail();
  for (const Case& c : cases) {
    group->SetReprintOnSubsequentColumn(c.reprint);
    device->Clear();
    RequestPages(psAll);
    EXPECT_EQ(Texts(), c.texts);
    EXPECT_EQ(LeftOf("R7"), 50000);
  }
}


// A footer that no longer fits at the foot of column 1 prints at the top of column 2, once, with
// the count of its run. Column 1 holds the page header (10000 to 20000), the group header at
// 20000 and six records from 30000 to 90000, the body's bottom; column 2 starts at 50000 (left
// margin 10000 + 40000) at the body's top, 20000, where the group header comes first when the
// group wants a header for an orphaned footer. The count stands 30000 into the footer.
TEST_F(GroupColumns, AFooterThatDoesNotFitTheColumnPrintsOnceAtTheTopOfTheNext) {
  struct Case {
    bool headerForOrphanedFooter;
    std::string column2;
  };
  const Case cases[] = {
      {false, BlockLine("Af6", 50000, 20000, 80000, 10000) + "TppDrawVariable 80000 20000 10000 10000 text=\"6\"\n"},
      {true, BlockLine("Ah6", 50000, 20000, 80000, 10000) + BlockLine("Af6", 50000, 30000, 80000, 10000) +
                 "TppDrawVariable 80000 30000 10000 10000 text=\"6\"\n"},
  };
  TppGroup* group = AddGroup("A");
  auto* count = new TppDBCalc(&form);
  count->SetBand(group->FooterBand());
  count->SetDBCalcType(dcCount);
  count->SetDisplayFormat("0");
  count->SetResetGroup(group);
  count->SetmmLeft(30000);
  count->SetmmWidth(10000);
  count->SetmmHeight(10000);
  AddDetail();
  UseRows({"A", "A", "A", "A", "A", "A"});
  std::string column1 = BlockLine("H", 10000, 10000, 80000, 10000) + BlockLine("Ah1", 10000, 20000, 80000, 10000);
  for (int record = 1; record <= 6; ++record)
    column1 += BlockLine("R" + std::to_string(record), 10000, 20000 + record * 10000, 80000, 10000);
  report->SetPrinting(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.headerForOrphanedFooter);
    group->SetHeaderForOrphanedFooter(c.headerForOrphanedFooter);
    device->Clear();
    RequestPages(psAll);
    EXPECT_PAGE_DUMP("page abs=1 count=1 no=1 of=1 first=1 last=1 final=1 calc=0\n" + column1 + c.column2,
                     device->FinalDump());
    ExpectRandomAccessSameAsSequential(1);
  }
  report->SetPrinting(false);
}
}  // namespace
