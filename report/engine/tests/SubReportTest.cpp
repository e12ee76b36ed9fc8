// Subreports on the small page of the band tests: a child report continuing over the parent's
// pages, a fixed box moving whole, drill-down, the page states of every object of the tree
// (random access equals sequential), and the walks over a report's subreports.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "report/engine/ChildReport.h"
#include "report/engine/SubReport.h"
#include "report/engine/SubReportRtti.h"
#include "report/engine/DBText.h"
#include "report/engine/Region.h"
#include "platform/gui/Application.h"
#include "platform/gui/WinControl.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/gui/tests/PrintTestSupport.h"
#include "report/engine/PopupMenu.h"
#include "report/engine/tests/EngineTestKit.h"
#include "report/engine/tests/GroupTestKit.h"
#include "report/foundation/EventIds.h"
#include "report/foundation/Forms.h"
#include "report/foundation/PrinterDevice.h"
#include "report/foundation/PrinterList.h"

namespace {

// The parent: page header "H" (10 mm), one record per parent row printing "P<n>" 10 mm high,
// and below it in the same dynamic detail band a subreport whose child prints "C<n>" 10 mm
// high per child row. The body runs from 20000 to 90000: 7 rows of 10 mm per page.
class SubReportFixture : public GroupPagesFixture {
 protected:
  // The form owns the pipeline and frees it. It has no columns or rows until Build sets them, but
  // it is named here, once, since a test may call Build several times.
  SubReportFixture() {
    childRows = new TppRowsPipeline(&form);
    childRows->SetName("plChild");
  }

  // Makes a new subreport, child report and child band on each call and repoints the members to
  // them. It frees no earlier subreport, so a test that builds repeatedly deletes the old one
  // itself. With Build(1, 3) the parent's row takes 20000 to 30000 and C1, C2 and C3 follow down
  // to 60000.
  void Build(int aParentRows, int aChildRows, TppPrintBehaviorType aBehavior = pbChild) {
    UseRecords(aParentRows);
    // Keys run from 1 to aChildRows and become the numbers printed after "C"; with 0 the child's
    // pipeline has its column but no rows.
    std::vector<Variant> keys;
    for (int i = 1; i <= aChildRows; ++i) keys.push_back(Variant(i));
    childRows->SetData({"KEY"}, ppKeyRows(keys));
    AddDetail(10000);
    // The 20000 is the parent's 10 mm row plus 10 mm for the subreport placed at 10000 below it.
    // The dynamic height lets the band grow past that when the child prints more than one row.
    detail->SetPrintHeight(phDynamic);
    detail->SetmmHeight(20000);
    subReport = new TppSubReport(&form);
    subReport->SetBand(detail);
    subReport->SetmmTop(10000);
    subReport->CreateReport(report);
    subReport->SetPrintBehavior(aBehavior);
    // The child is read only after CreateReport has made it; the pipeline and the detail band
    // below are attached to this report and not to the parent.
    child = subReport->Report();
    child->SetDataPipeline(childRows);
    childDetail = new TppDetailBand(&form);
    childDetail->SetReport(child);
    childDetail->SetmmHeight(10000);
    // The block is pointed at the child's rows, so the number after "C" follows the child's cursor
    // and not the parent's.
    AddBlock(childDetail, "C", 0, 0, 80000, 10000, false)->rows = childRows;
  }

  // Lives as long as the form. The three pointers below are null until Build, and child and
  // childDetail are freed together with subReport.
  TppRowsPipeline* childRows;
  TppSubReport* subReport = nullptr;
  TppChildReport* child = nullptr;
  TppDetailBand* childDetail = nullptr;
};

// Each item brings its own leading space, so the result can be appended to a page's text: ("C", 1,
// 3) gives " C1 C2 C3". When aFrom is greater than aTo the result is empty.
std::string Numbered(const char* aPrefix, int aFrom, int aTo) {
  std::string line;
  for (int i = aFrom; i <= aTo; ++i) line += std::string(" ") + aPrefix + std::to_string(i);
  return line;
}

// A designer stand-in counting the data-changed notices a subreport sends.
class TDataNoticeCounter : public TCustomControl {
  KOVAR_CLASS(TDataNoticeCounter, TCustomControl)
  using OwnerType = TComponent;

 public:
  explicit TDataNoticeCounter(TComponent* AOwner) : TCustomControl(AOwner) {}
  // Records a notice only when both the designer marker in WParam and the message number match;
  // LParam then carries the sender. Every message, counted or not, still goes on to the base
  // class, so the control behaves as usual.
  void WndProc(TMessage& Message) override {
    if (Message.WParam == ppDesignerMessageParam && Message.Msg == ppDesignerMsg::DataPipelineChanged)
      senders.push_back(Message.LParam);
    TCustomControl::WndProc(Message);
  }
  // Senders' addresses as they came, one entry per notice with repeats kept, so that counting an
  // address counts its notices.
  std::vector<LPARAM> senders;
};

// Adds nothing to its base. It exists as a class of its own so that it can be registered as the
// replacement dialog and recognised by a dynamic_cast.
class TSampleDrillDownDialog : public TppCustomDrillDownDialog {
  KOVAR_CLASS(TSampleDrillDownDialog, TppCustomDrillDownDialog)
  using TppCustomDrillDownDialog::TppCustomDrillDownDialog;
};

// Copies the strings out, so the names can still be compared after the dialog that owned the list
// has closed.
std::vector<std::string> NamesOf(TStrings* aList) {
  std::vector<std::string> names;
  for (int i = 0; i < aList->Count(); ++i) names.push_back(aList->Strings(i));
  return names;
}

}  // namespace

// The body holds 7 rows: R1 leaves room for 6 child rows on page 1, then come 7 and the last 6,
// together 19. Count stays at 1 because one parent record made one instance, however many pages it
// covers.
TEST_F(SubReportFixture, AChildContinuesOverTheParentsPagesUntilDoneAndCountsOneInstance) {
  Build(1, 19);
  RequestPages(psAll);
  EXPECT_EQ(Texts(), "1: H R1" + Numbered("C", 1, 6) + " | 2: H" + Numbered("C", 7, 13) + " | 3: H" + Numbered("C", 14, 19));
  EXPECT_EQ(subReport->Count(), 1);
  EXPECT_TRUE(subReport->Done());
  EXPECT_FALSE(subReport->OverFlow());

  // The child's commands sit at the subreport's place: below "R1" on page 1, at the body's
  // top on the pages it continues on.
  const std::vector<std::string> pages = FinalPages();
  // Stops the test on a wrong page count, because the pages are indexed below.
  ASSERT_EQ(pages.size(), 3u);
  // The left edge is the 10000 margin. C1's top is the body's 20000 plus the 10000 of R1, while C7
  // on the next page starts at 20000 itself.
  EXPECT_NE(pages[0].find(BlockLine("C1", 10000, 30000, 80000, 10000)), std::string::npos) << pages[0];
  EXPECT_NE(pages[1].find(BlockLine("C7", 10000, 20000, 80000, 10000)), std::string::npos) << pages[1];
}

// Three parents with 9 child rows each make 30 rows, 7 to a page: page 2 holds C7 to C9, R2 and
// three more, and page 3 holds six child rows and R3.
TEST_F(SubReportFixture, EveryPageAloneEqualsTheSequentialRun) {
  Build(3, 9);
  RequestPages(psAll);
  // Parent 3 ends page 3 with no room below it: its child starts on page 4.
  EXPECT_EQ(Texts(), "1: H R1" + Numbered("C", 1, 6) + " | 2: H" + Numbered("C", 7, 9) + " R2" + Numbered("C", 1, 3) +
                         " | 3: H" + Numbered("C", 4, 9) + " R3 | 4: H" + Numbered("C", 1, 7) + " | 5: H C8 C9");
  // Pages 2, 3 and 5 begin in the middle of a child, and page 4 begins with a child whose parent
  // row is on the page before. Made alone, each must find both the parent's record and the child's
  // row again.
  ExpectRandomAccessSameAsSequential(5);
}

namespace {

// The draw commands of the page the engine last made whose text starts with the prefix.
std::vector<TppDrawCommand*> CommandsOf(TppReport* aReport, const std::string& aPrefix) {
  // The commands belong to the engine's page and are not copied, so a test fetches them again
  // after each new request. The search is tied to position 0 of the text: "R2" as prefix finds a
  // text beginning with R2 and not one that has it further on.
  std::vector<TppDrawCommand*> found;
  TppPage* page = aReport->Engine()->Page();
  for (int i = 0; i < page->DrawCommandCount(); ++i)
    if (auto* text = dynamic_cast<TppDrawText*>(page->GetDrawCommand(i)); text && text->Text().rfind(aPrefix, 0) == 0)
      found.push_back(text);
  return found;
}

bool SameRect(const TRect& a, const TRect& b) {
  return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}

}  // namespace

// The 30 mm box holds three of the child's 19 rows and the other 16 are never printed: a fixed
// subreport does not continue on the next page. Each parent record starts the child again at C1,
// so Count is 2.
TEST_F(SubReportFixture, AFixedBoxTallerThanTheSpaceLeftMovesWholeAndPrintsOnlyTheChildsFirstPage) {
  Build(2, 19, pbFixed);
  subReport->SetmmHeight(30000);
  // ParentWidth goes off so that the box keeps the left and width set below and does not take the
  // parent's.
  subReport->SetParentWidth(false);
  subReport->SetmmLeft(5000);
  subReport->SetmmWidth(50000);
  RequestPages(psAll);
  // R1 at 20000, its box 30000-60000; R2 at 60000 leaves 20 mm, too little for the box.
  EXPECT_EQ(Texts(), "1: H R1 C1 C2 C3 R2 | 2: H C1 C2 C3");
  EXPECT_EQ(subReport->Count(), 2);

  // Page 2 is requested by itself so that the page the engine made last, the one CommandsOf reads,
  // is the page with the moved box.
  RequestPages(psSinglePage, 2);
  const std::vector<TppDrawCommand*> commands = CommandsOf(report, "C");
  // On page 2 the box starts at the body's top. Left is 10000 + 5000 = 15000 and right 15000 +
  // 50000 = 65000; top is 20000 and bottom 20000 + 30000 = 50000. All three rows carry this same
  // rectangle, whatever their own place in the box.
  ASSERT_EQ(commands.size(), 3u);
  // The box's edges are its left + width and top + height, not its sizes.
  for (TppDrawCommand* command : commands)
    EXPECT_TRUE(SameRect(command->GetDrawRect(), TRect{15000, 20000, 65000, 50000}))
        << command->GetDrawRect().Left << " " << command->GetDrawRect().Top << " " << command->GetDrawRect().Right
        << " " << command->GetDrawRect().Bottom;
  EXPECT_EQ(commands[0]->Left(), 15000);
  EXPECT_EQ(commands[0]->Top(), 20000);
  ExpectRandomAccessSameAsSequential(2);
}

TEST_F(SubReportFixture, AChildsCommandsAreClippedToTheBandsSpace) {
  Build(1, 3);
  RequestPages(psSinglePage, 1);
  const std::vector<TppDrawCommand*> commands = CommandsOf(report, "C");
  ASSERT_EQ(commands.size(), 3u);
  // C1 is only 10 mm high, yet its rectangle covers all the space the child got: from 30000, below
  // R1, to 60000 after three rows, and from the left margin to 10000 + 80000 = 90000.
  EXPECT_TRUE(SameRect(commands[0]->GetDrawRect(), TRect{10000, 30000, 90000, 60000}));
}

// Goes through collapsed, expanded and collapsed again on one page. A click only changes the list
// of expanded keys and marks the page for redrawing; the child appears or disappears when the page
// is requested again.
TEST_F(SubReportFixture, ADrillDownChildUsesNoSpaceUntilAClickExpandsItsInstance) {
  Build(3, 4);
  // The first object of the detail band is the parent's "R" block, which Build places before the
  // subreport.
  TppComponent* r = detail->GetObject(0);
  subReport->SetDrillDownComponent(r);
  ASSERT_TRUE(subReport->IsDrillDown());
  RequestPages(psSinglePage, 1);
  EXPECT_EQ(Texts(), "1: H R1 R2 R3");

  // A click on R2's command expands the second instance, whose key is its count before it.
  std::vector<TppDrawCommand*> rs = CommandsOf(report, "R2");
  ASSERT_EQ(rs.size(), 1u);
  // Keys count from zero and are padded on the left to eight characters, so R1 has 0, R2 has 1 and
  // R3 has 2. The expansion list holds the same padded text, and a key written without the padding
  // would not match it.
  EXPECT_EQ(rs[0]->ExpansionKey(), "       1");
  rs[0]->DoClick();
  ASSERT_EQ(subReport->Expansions()->Count(), 1);
  EXPECT_EQ(subReport->Expansions()->Strings(0), "       1");
  EXPECT_TRUE(rs[0]->RedrawPage());
  // Drops the page recorded earlier, so that Texts sees only the one made after the click.
  device->Clear();
  RequestPages(psSinglePage, 1);
  // Three parent rows and the four rows of the expanded child make exactly the 7 rows of the page,
  // so R3 still fits on it.
  EXPECT_EQ(Texts(), "1: H R1 R2" + Numbered("C", 1, 4) + " R3");

  // A second click collapses it again.
  rs = CommandsOf(report, "R2");
  ASSERT_EQ(rs.size(), 1u);
  rs[0]->DoClick();
  EXPECT_EQ(subReport->Expansions()->Count(), 0);
  device->Clear();
  RequestPages(psSinglePage, 1);
  EXPECT_EQ(Texts(), "1: H R1 R2 R3");
}

// Setting the drill-down component puts handlers on it, and ExpandAll has to take both off again:
// with every instance open, a click has nothing left to toggle. All six rows then print without
// any click.
TEST_F(SubReportFixture, ExpandAllExpandsEveryInstanceAndTakesTheClickHandlersAway) {
  Build(2, 2);
  TppComponent* r = detail->GetObject(0);
  subReport->SetDrillDownComponent(r);
  EXPECT_TRUE(r->OnDrawCommandClick.Assigned());
  subReport->SetExpandAll(true);
  EXPECT_FALSE(r->OnDrawCommandClick.Assigned());
  EXPECT_FALSE(r->OnDrawCommandCreate.Assigned());
  RequestPages(psAll);
  EXPECT_EQ(Texts(), "1: H R1 C1 C2 R2 C1 C2");
}

// Both handlers must leave the old component when another takes its place, or a click on it would
// still toggle the subreport. Setting null clears the last one in the same way.
TEST_F(SubReportFixture, AReplacedDrillDownComponentNoLongerTogglesTheSubreport) {
  Build(1, 2);
  TppComponent* first = detail->GetObject(0);
  TTestBlock* second = AddBlock(detail, "X", 0, 0, 10000, 10000);
  subReport->SetDrillDownComponent(first);
  subReport->SetDrillDownComponent(second);
  EXPECT_FALSE(first->OnDrawCommandClick.Assigned());
  EXPECT_FALSE(first->OnDrawCommandCreate.Assigned());
  EXPECT_TRUE(second->OnDrawCommandClick.Assigned());
  subReport->SetDrillDownComponent(nullptr);
  EXPECT_FALSE(second->OnDrawCommandClick.Assigned());
}

// The steps build on each other: the section made by the print job is the starting point for the
// next checks, and the region at the end turns that section into a fixed box.
TEST_F(SubReportFixture, SectionSettingsFollowTheirRules) {
  Build(1, 1);
  // A new print job makes a section without switching ParentWidth on.
  subReport->SetParentWidth(false);
  subReport->SetNewPrintJob(true);
  EXPECT_EQ(subReport->PrintBehavior(), pbSection);
  EXPECT_FALSE(subReport->ParentWidth());
  // A section refuses a drill-down component, and ParentWidth off once it is on.
  subReport->SetPrintBehavior(pbSection);
  EXPECT_TRUE(subReport->ParentWidth());
  subReport->SetParentWidth(false);
  EXPECT_TRUE(subReport->ParentWidth());
  // The component is refused without an error; the property simply stays null.
  subReport->SetDrillDownComponent(detail->GetObject(0));
  EXPECT_EQ(subReport->DrillDownComponent(), nullptr);
  // In a region a section becomes a fixed subreport.
  auto* region = new TppRegion(&form);
  region->SetBand(detail);
  subReport->SetRegion(region);
  EXPECT_EQ(subReport->PrintBehavior(), pbFixed);
  // The rule holds for later changes too: as long as the subreport sits in the region, asking for
  // a section gives a fixed box.
  subReport->SetPrintBehavior(pbSection);
  EXPECT_EQ(subReport->PrintBehavior(), pbFixed);
}

// Resetting the child must reach up to the main report and from there down to every engine,
// because parent and child have to start again from the same place.
TEST_F(SubReportFixture, AResetOfTheChildResetsTheMainReportAndEveryEngineOfTheTree) {
  Build(1, 19);
  RequestPages(psAll);
  // Makes sure the child's engine stands on a page, since otherwise the zeros checked after the
  // reset would prove nothing.
  ASSERT_GT(child->Engine()->AbsolutePageNo(), 0);
  const Integer mainResets = report->ResetCount();
  child->Reset();
  // Asks only for an increase, as a single call may reset the main report more than once.
  EXPECT_GT(report->ResetCount(), mainResets);
  EXPECT_EQ(report->Engine()->AbsolutePageNo(), 0);
  EXPECT_EQ(child->Engine()->AbsolutePageNo(), 0);
  EXPECT_EQ(child->Engine()->State(), 0);
}

// Sub2 is made after Sub1 but comes first, because its title band stands before the detail band.
// Within the detail band the order is that of placing, Sub1 before Sub3. The walk over all
// subreports goes into Sub1's child, finding Nested, before it moves on to Sub3.
TEST_F(SubReportFixture, SubreportWalksListBandComponentAndDepthFirstOrder) {
  Build(1, 1);
  subReport->SetUserName("Sub1");
  auto* header2 = new TppTitleBand(&form);
  header2->SetReport(report);
  auto* second = new TppSubReport(&form);
  second->SetUserName("Sub2");
  second->SetBand(header2);
  second->CreateReport(report);
  auto* nested = new TppSubReport(&form);
  nested->SetUserName("Nested");
  nested->SetBand(childDetail);
  // CreateReport is given the main report, yet the parent report found below is the child: it
  // follows from the band that holds the subreport.
  nested->CreateReport(report);
  auto* third = new TppSubReport(&form);
  third->SetUserName("Sub3");
  third->SetBand(detail);
  third->CreateReport(report);

  const auto names = [](const std::vector<TppSubReport*>& list) {
    std::string line;
    for (TppSubReport* s : list) line += (line.empty() ? "" : " ") + s->UserName();
    return line;
  };
  std::vector<TppSubReport*> own, all;
  report->GetSubReports(own);
  report->GetAllSubReports(all);
  EXPECT_EQ(names(own), "Sub2 Sub1 Sub3");
  EXPECT_EQ(names(all), "Sub2 Sub1 Nested Sub3");
  EXPECT_EQ(nested->Report()->MainReport(), report);
  EXPECT_EQ(nested->Report()->ParentReport(), child);
  // Nothing has printed, so both counts are 0. Each level adds its eight-character count and a
  // closing "|", which makes two such parts for Nested inside Sub1.
  String key;
  nested->Report()->GetDrillDownKey(key);
  // Both enclosing subreports, the inner one first.
  EXPECT_EQ(key, "       0|       0|");
}

// Covers both orders of freeing. A subreport that kept the pointer to a child freed before it
// would free that child again in its own destructor.
TEST_F(SubReportFixture, FreeingTheSubreportFreesItsChildAndAChildFreedFirstIsForgotten) {
  Build(1, 1);
  auto* other = new TppSubReport(&form);
  other->SetBand(detail);
  other->CreateReport(report);
  delete other->Report();
  EXPECT_EQ(other->Report(), nullptr);
  // Kept as an address to compare with; it is not dereferenced once the child is gone.
  TComponent* childComponent = child;
  // Counted after the other subreport's child was freed, so the difference below comes from this
  // subreport alone.
  const int before = form.ComponentCount();
  delete subReport;
  // The subreport, its child report and the child's band and block.
  EXPECT_EQ(form.ComponentCount(), before - 4);
  for (int i = 0; i < form.ComponentCount(); ++i) EXPECT_NE(form.Components(i), childComponent);
}

TEST_F(SubReportFixture, ASectionAfterDetailOutputWaitsForANewPageAndItsPagesReplaceTheParents) {
  // Runs the same layout with both kinds of numbering. Each pass builds its own subreport and
  // removes it at the end, because Build does not free the earlier one.
  for (bool resetPageNo : {true, false}) {
    SCOPED_TRACE(resetPageNo ? "own numbering" : "the parent's numbering");
    Build(1, 12, pbSection);
    subReport->SetResetPageNo(resetPageNo);
    report->SetPageLimit(6);  // a section that never started would otherwise run on
    RequestPages(psAll);
    // The child's pages have no header and 8 rows each on the 100 mm page.
    EXPECT_EQ(Texts(), "1: H R1 | 2:" + Numbered("C", 1, 8) + " | 3:" + Numbered("C", 9, 12));
    // One pass: each page knows the count so far; a section numbers its own pages, or goes on
    // with the parent's.
    EXPECT_EQ(PageNumbers(), resetPageNo ? "1/1 1/1 2/2" : "1/1 2/2 3/3");
    EXPECT_EQ(subReport->Count(), 1);
    // None of the section flags may be left in the engine's state after the run, or the next
    // request would begin as if a section were still going on.
    EXPECT_EQ(report->Engine()->State() & (ppEngineState::SectionBreak | ppEngineState::SectionContinue |
                                           ppEngineState::SectionNoFooter),
              0);
    // Made again, the section's pages know the count the run found.
    report->Publisher()->SetCachePages(false);
    // Goes forward and then back to page 2, so its number has to come out the same from either
    // direction. With own numbering page 2 is 1/2 and page 3 is 2/2; with the parent's they are
    // 2/3 and 3/3.
    for (Integer page : {2, 3, 2}) {
      device->Clear();
      RequestPages(psSinglePage, page);
      const bool first = page == 2;
      EXPECT_EQ(PageNumbers(), resetPageNo ? (first ? "1/2" : "2/2") : (first ? "2/3" : "3/3")) << "page " << page;
    }
    ExpectRandomAccessSameAsSequential(3);
    // Clears this pass away: the subreport, which takes its child along, then the detail band and
    // the recorded pages, so that the next Build starts on an empty layout.
    delete subReport;
    delete detail;
    device->Clear();
  }
}

// A section with a job of its own, printed to two queues of the private daemon: the main
// report's job holds only the parent's pages and the section's job only its two pages.
TEST_F(SubReportFixture, ASectionWithAJobOfItsOwnPrintsItsPagesThereAndNotInTheMainJob) {
  EnsureGuiApplication();
  if (!printtest::CupsdInstalled()) GTEST_SKIP() << "cupsd is not installed; the printing tests need it";
  printtest::Daemon& daemon = printtest::Daemon::Instance();
  ASSERT_TRUE(daemon.Running()) << daemon.Error();
  // The server is chosen and the queue added before the printer list is refreshed below, so that
  // the list holds both queue names by the time the setups use them.
  printtest::UseServer(daemon.Server());
  daemon.AddQueue("KovarSection");
  const std::string mainPdf = daemon.Output("KovarPlain"), sectionPdf = daemon.Output("KovarSection");
  // Output left by an earlier run would satisfy WaitForFile at once and be read as this run's, so
  // both files go first.
  std::filesystem::remove(mainPdf);
  std::filesystem::remove(sectionPdf);
  ppGetPrinterList()->Refresh();

  Build(1, 12, pbSection);
  subReport->SetNewPrintJob(true);
  // Takes the child off the parent's printer setup, so that the printer and document names given
  // to the child below count for its job.
  subReport->SetParentPrinterSetup(false);
  report->PrinterSetup()->SetPrinterName("KovarPlain");
  report->PrinterSetup()->SetDocumentName("Parent");
  child->PrinterSetup()->SetPrinterName("KovarSection");
  child->PrinterSetup()->SetDocumentName("Section");
  auto* printer = new TppPrinterDevice(&form);
  printer->Printer()->SetPrinterSetup(report->PrinterSetup());
  printer->SetPublisher(report->Publisher());
  report->Print();
  // Detached as soon as the printing is over, so the device takes no further part in what the
  // report publishes.
  printer->SetPublisher(nullptr);

  // Both files must exist before their text is read, so a missing one ends the test here.
  ASSERT_TRUE(printtest::WaitForFile(mainPdf)) << "the main job wrote nothing";
  ASSERT_TRUE(printtest::WaitForFile(sectionPdf)) << "the section's job wrote nothing";
  // Each page printed once: the parent's rows in the main job, the child's lines in the section's.
  auto textOf = [](const std::string& pdf) {
    std::string text;
    for (int page = 1; page <= printtest::ReadPdfInfo(pdf).Pages; ++page) text += printtest::PageText(pdf, page);
    return text;
  };
  const std::string mainText = textOf(mainPdf), sectionText = textOf(sectionPdf);
  EXPECT_NE(mainText.find("R1"), std::string::npos) << mainText;
  EXPECT_EQ(mainText.find("C1"), std::string::npos) << mainText;
  EXPECT_EQ(sectionText.find("R1"), std::string::npos) << sectionText;
  for (int line = 1; line <= 12; ++line)
    EXPECT_NE(sectionText.find("C" + std::to_string(line)), std::string::npos) << line << ": " << sectionText;
  // Twelve rows at 8 to a page make two pages. With the main job's pages they must add up to the
  // final pages the fixture recorded: a page sent to both jobs, or to neither, would break the
  // sum.
  EXPECT_EQ(printtest::ReadPdfInfo(sectionPdf).Pages, 2);
  EXPECT_EQ(static_cast<std::size_t>(printtest::ReadPdfInfo(mainPdf).Pages + printtest::ReadPdfInfo(sectionPdf).Pages),
            FinalPages().size());
  daemon.RemoveQueue("KovarSection");
}

// Page 2 has room for five more rows after C3, but R2 does not use it: parent rows do not share a
// page with a section. Two records therefore take four pages, a parent page and a section page
// each.
TEST_F(SubReportFixture, TheRecordAfterASectionStartsItsOwnPage) {
  Build(2, 3, pbSection);
  report->SetPageLimit(8);
  RequestPages(psAll);
  EXPECT_EQ(Texts(), "1: H R1 | 2: C1 C2 C3 | 3: H R2 | 4: C1 C2 C3");
  EXPECT_EQ(subReport->Count(), 2);
  ExpectRandomAccessSameAsSequential(4);
}

// Changing the report's pipeline must carry along what used the old one, the follower text and the
// group, and leave alone the text that has ParentDataPipeline off.
TEST_F(SubReportFixture, ComponentsAndGroupsFollowAReportWhosePipelineChanges) {
  TppDumpTextMeasurer measurer;
  ppRegisterPageDumpFields(TppDrawText::StaticClass(), [](TppDrawCommand* c) {
    return ppDumpTextFields(static_cast<TppDrawText*>(c));
  });
  UseRecords(2);
  AddDetail(10000);
  const auto addText = [&](TppCommunicator* aPipeline, const String& aField, Integer aLeft) {
    auto* text = new TppDBText(&form);
    text->SetBand(detail);
    text->SetDataPipeline(aPipeline);
    text->SetDataField(aField);
    text->SetAutoSize(false);
    text->SetmmLeft(aLeft);
    text->SetmmWidth(20000);
    text->SetmmHeight(10000);
    return text;
  };
  // Holds a single row under a different column name, so the text bound to it prints "other"
  // beside each record of the report.
  auto* other = new TppRowsPipeline(&form);
  other->SetData({"NAME"}, {{Variant("other")}});
  TppDBText* follower = addText(rows, "KEY", 20000);
  TppDBText* own = addText(other, "NAME", 50000);
  // Switched off before the report's pipeline changes; it is what makes this text keep its own.
  own->SetParentDataPipeline(false);
  auto* group = new TppGroup(&form);
  group->SetReport(report);
  group->SetDataPipeline(rows);
  group->SetBreakName("KEY");

  // Has three records where the old pipeline had two, so the number of printed rows also shows
  // which pipeline the report runs over.
  auto* fresh = new TppRowsPipeline(&form);
  fresh->SetData({"KEY"}, {{Variant(String("x"))}, {Variant(String("y"))}, {Variant(String("z"))}});
  report->SetDataPipeline(fresh);
  EXPECT_EQ(follower->GetDataPipeline(), fresh);
  EXPECT_EQ(own->GetDataPipeline(), other);
  EXPECT_EQ(group->DataPipeline(), fresh);
  RequestPages(psAll);
  // Three records of the new pipeline ("R" counts the old one's, which stays on its first).
  EXPECT_EQ(Texts(), "1: H R1 x other R1 y other R1 z other");

  // A child report's pipeline is its subreport's.
  Build(1, 1);
  // The link works both ways: setting the child's pipeline changes the subreport's, and setting
  // the subreport's changes the child's.
  child->SetDataPipeline(other);
  EXPECT_EQ(subReport->GetDataPipeline(), other);
  subReport->SetDataPipeline(childRows);
  EXPECT_EQ(child->DataPipeline(), childRows);
}

// Checks the outline tree from above, through the children of report, groups and subreport, and
// from below, through the outline parents, which must agree with each other.
TEST_F(SubReportFixture, TheOutlineChildrenListSubreportsAroundTheDetailBandAndBelowTheInnermostGroup) {
  Build(1, 1);
  subReport->SetUserName("InDetail");
  const auto addSub = [&](TppBand* aBand, const char* aName) {
    auto* sub = new TppSubReport(&form);
    sub->SetUserName(aName);
    sub->SetBand(aBand);
    sub->CreateReport(report);
    return sub;
  };
  // The summary band is added before the title band, yet the title's subreport is listed first:
  // the order is that of the bands on the page and not of their making.
  addSub(AddBand<TppSummaryBand>(10000), "InSummary");
  addSub(AddBand<TppTitleBand>(10000), "InTitle");
  // "SubReport:<user name>" or "Group:" per child.
  const auto names = [](TList* aList) {
    std::string line;
    for (int i = 0; i < aList->Count(); ++i) {
      // The list holds untyped pointers, so an entry is read as a TComponent before the
      // dynamic_cast can ask whether it is a subreport. Cutting three letters off the class name
      // turns "TppSubReport" into "SubReport"; a group has nothing after the colon.
      auto* child = static_cast<TComponent*>(aList->Get(i));
      auto* sub = dynamic_cast<TppSubReport*>(child);
      line += (line.empty() ? "" : " ") + child->ClassName().substr(3) + ":" + (sub ? sub->UserName() : String());
    }
    return line;
  };
  EXPECT_EQ(names(report->GetOutlineChildren()), "SubReport:InTitle SubReport:InDetail SubReport:InSummary");

  // With groups the detail band's subreports go below the innermost one.
  TppGroup* outer = AddGroup("A");
  TppGroup* inner = AddGroup("B");
  // The outer group takes the place between title and summary where InDetail stood. The inner
  // group hangs below the outer one, and InDetail below the inner.
  EXPECT_EQ(names(report->GetOutlineChildren()), "SubReport:InTitle Group: SubReport:InSummary");
  EXPECT_EQ(names(outer->GetOutlineChildren()), "Group:");
  EXPECT_EQ(names(inner->GetOutlineChildren()), "SubReport:InDetail");
  EXPECT_EQ(subReport->GetOutlineParent(), inner);

  // A subreport's children are its child report's.
  auto* nested = addSub(childDetail, "Nested");
  EXPECT_EQ(names(subReport->GetOutlineChildren()), "SubReport:Nested");
  EXPECT_EQ(nested->GetOutlineParent(), subReport);
}

// Goes through the script description as a script would: property records first, then values, then
// a method call with parameters, and last a write that changes the behaviour.
TEST_F(SubReportFixture, ScriptsReadTheDrillDownStateAndSetTheBehaviourByName) {
  Build(2, 1);
  subReport->SetDrillDownComponent(detail->GetObject(0));
  // Puts the second instance's key in directly, as a click on its row would, so that no page has
  // to be made.
  subReport->Expansions()->Add("       1");
  TraRTTIClass rtti = TraRTTIClassRegistry::GetRTTIClass(TppSubReport::StaticClass());
  ASSERT_NE(rtti, nullptr);
  EXPECT_EQ(rtti->DescriptionClass(), TraTppSubReportRTTI::StaticClass());
  TraPropRec rec;
  ASSERT_TRUE(rtti->GetPropRec(TppSubReport::StaticClass(), "PrintBehavior", rec));
  EXPECT_EQ(rec.EnumTypeName, "TppPrintBehaviorType");
  ASSERT_TRUE(rtti->GetPropRec(TppSubReport::StaticClass(), "Count", rec));
  EXPECT_TRUE(rec.ReadOnly);
  // Names this class does not know fall through to the stretchable's.
  ASSERT_TRUE(rtti->GetPropRec(TppSubReport::StaticClass(), "KeptTogether", rec));

  Integer count = -1;
  ASSERT_TRUE(rtti->GetPropValue(subReport, "ExpansionCount", &count));
  EXPECT_EQ(count, 1);
  String key;
  ASSERT_TRUE(rtti->GetPropValue(subReport, "CurrentExpansionKey", &key));
  // Nothing has printed, so the current key is the first instance's, although the only expanded
  // key is the second's.
  EXPECT_EQ(key, "       0");
  TObject* reportObject = nullptr;
  ASSERT_TRUE(rtti->GetPropValue(subReport, "Report", &reportObject));
  EXPECT_EQ(reportObject, child);

  auto params = rtti->GetParams("Expansions");
  ASSERT_TRUE(params);
  Integer index = 0;
  String expansion;
  // The parameters are bound by address: the call writes its result into expansion, and setting
  // index to 5 later reaches the next call without binding it again.
  params->SetParamValue(0, &index);
  params->SetParamValue(1, &expansion);
  ASSERT_TRUE(rtti->CallMethod(subReport, "Expansions", params.get(), true));
  EXPECT_EQ(expansion, "       1");
  index = 5;
  // The list has one entry, so index 5 is out of range; the call reports that by returning false.
  EXPECT_FALSE(rtti->CallMethod(subReport, "Expansions", params.get(), true));

  // The enum value travels as a Byte, again by address.
  Byte fixed = static_cast<Byte>(pbFixed);
  ASSERT_TRUE(rtti->SetPropValue(subReport, "PrintBehavior", &fixed));
  EXPECT_EQ(subReport->PrintBehavior(), pbFixed);
}

// Each child needs 40 mm. Page 1 has used 60 mm after R2 and has 10 left; page 2 has used 50 mm
// after R3 and has 20 left. Without KeepTogether the rows would begin in that space and continue
// on the next page.
TEST_F(SubReportFixture, AChildInAKeptTogetherRegionMovesWholeToTheNextPageAndPrintsEveryRowOnce) {
  Build(3, 4);
  auto* region = new TppRegion(&form);
  region->SetBand(detail);
  region->SetmmTop(10000);
  region->SetmmWidth(80000);
  region->SetmmHeight(10000);
  // Stretch lets the 10 mm region grow to the height of its child, and KeepTogether then moves
  // that grown height as one piece.
  region->SetStretch(true);
  region->SetKeepTogether(true);
  subReport->SetRegion(region);
  // Puts the subreport level with the region's own top, so the child's rows start at the region's
  // upper edge.
  subReport->SetmmTop(10000);
  RequestPages(psAll);
  // R2's rows do not fit below it on page 1, nor R3's on page 2: each moves whole.
  EXPECT_EQ(Texts(), "1: H R1" + Numbered("C", 1, 4) + " R2 | 2: H" + Numbered("C", 1, 4) + " R3 | 3: H" +
                         Numbered("C", 1, 4));
  ExpectRandomAccessSameAsSequential(3);
}

// The group ends while its last record still has a region waiting for the next page. The footer
// must wait for that region: printed at once it would stand on page 1, before the rows it closes.
TEST_F(SubReportFixture, AGroupEndingWithAKeptTogetherRegionThatMovesPrintsItsFooterOnceAfterIt) {
  Build(3, 4);
  // Gives the three parent records the group values A, A and B, so the group changes between R2
  // and R3. The number after "Gf" is that of the group's last record, 2 and then 3.
  UseRows({"A", "A", "B"});
  AddGroup("G", 0, 10000);
  auto* region = new TppRegion(&form);
  region->SetBand(detail);
  region->SetmmTop(10000);
  region->SetmmWidth(80000);
  region->SetmmHeight(10000);
  region->SetStretch(true);
  region->SetKeepTogether(true);
  subReport->SetRegion(region);
  subReport->SetmmTop(10000);
  RequestPages(psAll);
  // R2, the last of group A, leaves its region no room on page 1: the region moves whole and
  // A's footer follows it on page 2, once; so does B's on page 3.
  EXPECT_EQ(Texts(), "1: H R1" + Numbered("C", 1, 4) + " R2 | 2: H" + Numbered("C", 1, 4) + " Gf2 R3 | 3: H" +
                         Numbered("C", 1, 4) + " Gf3");
  ExpectRandomAccessSameAsSequential(3);
}

// Build is not used, because here the subreport hangs in the group's footer and the detail band
// prints only the parent's rows.
TEST_F(SubReportFixture, AKeptTogetherRegionInAGroupFooterMovesWholeAndTheFooterPrintsOnce) {
  UseRecords(3);
  UseRows({"A", "A", "B"});
  AddDetail(10000);
  TppGroup* group = AddGroup("G", 0, 10000);
  TppBand* footer = group->FooterBand();
  // The footer is laid out as Build lays out the detail band: 10 mm for its own text, then the
  // region, with a dynamic height so that it can grow with the child.
  footer->SetPrintHeight(phDynamic);
  footer->SetmmHeight(20000);
  auto* region = new TppRegion(&form);
  region->SetBand(footer);
  region->SetmmTop(10000);
  region->SetmmWidth(80000);
  region->SetmmHeight(10000);
  region->SetStretch(true);
  region->SetKeepTogether(true);
  subReport = new TppSubReport(&form);
  subReport->SetBand(footer);
  subReport->SetmmTop(10000);
  subReport->CreateReport(report);
  subReport->SetRegion(region);
  child = subReport->Report();
  std::vector<Variant> keys;
  // Five rows need 50 mm. R1, R2 and Gf2 leave 40 on page 1, so the region moves. On page 2 the 50
  // mm, R3 and Gf3 fill the 70 exactly, which sends B's region to page 3.
  for (int i = 1; i <= 5; ++i) keys.push_back(Variant(i));
  childRows->SetData({"KEY"}, ppKeyRows(keys));
  child->SetDataPipeline(childRows);
  childDetail = new TppDetailBand(&form);
  childDetail->SetReport(child);
  childDetail->SetmmHeight(10000);
  AddBlock(childDetail, "C", 0, 0, 80000, 10000, false)->rows = childRows;
  RequestPages(psAll);
  // A's footer leaves its region too little room on page 1: the region moves whole to page 2,
  // and the footer's own text stays where it printed, once.
  EXPECT_EQ(Texts(), "1: H R1 R2 Gf2 | 2: H" + Numbered("C", 1, 5) + " R3 Gf3 | 3: H" + Numbered("C", 1, 5));
  ExpectRandomAccessSameAsSequential(3);
}

// Parent and child must hear the same events in the same order. Production starts with the first
// request and stays open over later ones, so two requests give one start; only a reset brings the
// two ending events.
TEST_F(SubReportFixture, ChildReportsBeginAndEndProductionWithTheMainReportOnce) {
  Build(2, 3);
  const std::initializer_list<Integer> ids = {ppEvent::ProducerStartProduction, ppEvent::ProducerEndProduction,
                                              ppEvent::ProducerBeforePrint, ppEvent::ProducerAfterPrint};
  TEventRecorder mainHeard(ids), childHeard(ids);
  report->AddEventNotify(&mainHeard);
  child->AddEventNotify(&childHeard);
  const std::vector<Integer> begun = {ppEvent::ProducerStartProduction, ppEvent::ProducerBeforePrint};
  const std::vector<Integer> ended = {ppEvent::ProducerStartProduction, ppEvent::ProducerBeforePrint,
                                      ppEvent::ProducerAfterPrint, ppEvent::ProducerEndProduction};
  RequestPages(psAll);
  RequestPages(psSinglePage, 1);
  EXPECT_EQ(mainHeard.heard, begun);
  EXPECT_EQ(childHeard.heard, begun);
  // A reset ends the production, once.
  report->Reset();
  // The second reset finds no production open and must send nothing more.
  report->Reset();
  EXPECT_EQ(mainHeard.heard, ended);
  EXPECT_EQ(childHeard.heard, ended);
  // The recorders are locals and go before the fixture's reports do, so they are taken off the
  // lists first.
  report->RemoveEventNotify(&mainHeard);
  child->RemoveEventNotify(&childHeard);
}

// One call on the main report has to reach the child's pipeline as well as its own.
TEST_F(SubReportFixture, ClosingTheEnginesPipelinesClosesTheChildReportsToo) {
  Build(2, 3);
  RequestPages(psAll);
  const std::string firstRun = Texts();
  // Both must be open here, or finding them closed after the call would show nothing.
  ASSERT_TRUE(rows->GetActive());
  ASSERT_TRUE(childRows->GetActive());
  report->CloseEngineDataPipelines();
  EXPECT_FALSE(rows->GetActive());
  EXPECT_FALSE(childRows->GetActive());
  // A run after a reset opens them again.
  report->Reset();
  device->Clear();
  RequestPages(psAll);
  // Equal texts show that the second run started both pipelines from their first rows. The next
  // line pins the text itself, so two equally wrong runs do not pass.
  EXPECT_EQ(Texts(), firstRun);
  EXPECT_EQ(firstRun, "1: H R1 C1 C2 C3 R2 C1 C2 | 2: H C3");
}

// The same child prints both ways. In the band its header "CH" is left out, and its rows fill what
// R1 leaves: 6, then the other 4.
TEST_F(SubReportFixture, AChildInTheBandHasNoPageHeaderWhileItPrintsAndASectionKeepsIt) {
  Build(1, 10);
  auto* childHeader = new TppHeaderBand(&form);
  childHeader->SetReport(child);
  childHeader->SetmmHeight(10000);
  AddBlock(childHeader, "CH", 0, 0, 80000, 10000, false);
  RequestPages(psAll);
  EXPECT_EQ(Texts(), "1: H R1" + Numbered("C", 1, 6) + " | 2: H" + Numbered("C", 7, 10));
  // The layout keeps its header: the production's end shows it again.
  report->Reset();
  EXPECT_TRUE(childHeader->Visible());
  subReport->SetPrintBehavior(pbSection);
  report->SetPageLimit(6);
  device->Clear();
  RequestPages(psAll);
  // A section page has 80 mm: "CH" takes 10 and seven rows the rest, so the ten rows split into 7
  // and 3. The header is repeated on each page of the section.
  EXPECT_EQ(Texts(), "1: H R1 | 2: CH" + Numbered("C", 1, 7) + " | 3: CH" + Numbered("C", 8, 10));
}

// The child's setup was taken when the child was made; the parent's is changed afterwards and has
// to be passed on when the pages are made.
TEST_F(SubReportFixture, AChildInTheBandOrABoxPrintsWithTheParentsPrinterSetupChangedAfterItWasMade) {
  Build(2, 3);
  for (TppPrintBehaviorType behaviour : {pbChild, pbFixed}) {
    subReport->SetPrintBehavior(behaviour);
    // Each pass sets another orientation and paper than the one before. The first pass leaves the
    // child equal to the parent, so repeating the same values would make the second prove nothing.
    report->PrinterSetup()->SetOrientation(behaviour == pbChild ? poLandscape : poPortrait);
    report->PrinterSetup()->SetPaperName(behaviour == pbChild ? "Legal" : "A4");
    ASSERT_FALSE(child->PrinterSetup()->IsEqual(report->PrinterSetup())) << behaviour;
    // Ends the earlier run, so that the pages are made anew with the changed setup.
    report->Reset();
    device->Clear();
    RequestPages(psAll);
    ASSERT_FALSE(device->Pages.empty());
    EXPECT_TRUE(child->PrinterSetup()->IsEqual(report->PrinterSetup())) << behaviour;
    // The page's own size is the box's; its paper and orientation are the parent's.
    TppPrinterSetup* pageSetup = child->Engine()->Page()->PrinterSetup();
    EXPECT_EQ(pageSetup->Orientation(), report->PrinterSetup()->Orientation()) << behaviour;
    EXPECT_EQ(pageSetup->GetPaperName(), report->PrinterSetup()->GetPaperName()) << behaviour;
  }
}

// A child printing in the band gets title and summary bands; one with pages of its own, a section
// or a fixed box, gets page header and footer instead.
TEST_F(SubReportFixture, ANewChildGetsTheBandsOfItsBehaviour) {
  const std::vector<Integer> inBand = {ppBandKindNo::Title, ppBandKindNo::Detail, ppBandKindNo::Summary};
  const std::vector<Integer> ownPages = {ppBandKindNo::Header, ppBandKindNo::Detail, ppBandKindNo::Footer};
  for (TppPrintBehaviorType behaviour : {pbChild, pbSection, pbFixed}) {
    auto* made = new TppSubReport(&form);
    made->SetPrintBehavior(behaviour);
    made->CreateReport(report);
    made->Report()->CreateDefaultBands();
    // Collects the kinds in the order of the report's bands: for each band it tries the kind
    // numbers up to PageStyle until FindBand gives back that very band. The comparison therefore
    // checks the order of the bands as well as their kinds.
    std::vector<Integer> kinds;
    for (int b = 0; b < made->Report()->BandCount(); ++b)
      for (Integer kind = 0; kind <= ppBandKindNo::PageStyle; ++kind)
        if (made->Report()->FindBand(kind) == made->Report()->GetBand(b)) kinds.push_back(kind);
    EXPECT_EQ(kinds, behaviour == pbChild ? inBand : ownPages) << behaviour;
    // The default kinds follow the behaviour even after the bands were made, so switching between
    // pbChild and pbFixed must swap the two lists.
    made->SetPrintBehavior(behaviour == pbChild ? pbFixed : pbChild);
    EXPECT_EQ(made->Report()->DefaultBandKinds(), behaviour == pbChild ? ownPages : inBand) << behaviour;
    delete made;
  }
}

// While clicks can change the pages, the outline consists of one fixed node, complete at once and
// pointing to page -1, which is no page.
TEST_F(SubReportFixture, ACollapsedDrillDownLeavesOnlyTheNoOutlineNodeCompleteFromPageOne) {
  Build(3, 4);
  subReport->SetDrillDownComponent(detail->GetObject(0));
  RequestPages(psSinglePage, 1);
  ASSERT_FALSE(device->Outlines.empty());
  EXPECT_EQ(device->Outlines.back(), "complete: NoOutline: DrillDown not supported@-1");
  // Every instance expanded: the pages no longer change with clicks and the outline returns.
  subReport->SetExpandAll(true);
  device->Clear();
  RequestPages(psSinglePage, 1);
  ASSERT_FALSE(device->Outlines.empty());
  // Three records of five rows need three pages, so after page 1 the outline is still growing.
  // Only its beginning is compared.
  EXPECT_EQ(device->Outlines.back().rfind("growing: Main@1", 0), 0u) << device->Outlines.back();
}

// The number after each "@" is the page a node leads to. The parent's pages 1 and 3 stand directly
// under Main, while pages 2 and 4 each stand under a node with the subreport's user name, one for
// each time the section printed.
TEST_F(SubReportFixture, ASectionMakesANodeOfItsOwnEachTimeItPrints) {
  Build(2, 3, pbSection);
  subReport->SetUserName("Lines");
  report->SetPageLimit(8);
  RequestPages(psAll);
  ASSERT_EQ(Texts(), "1: H R1 | 2: C1 C2 C3 | 3: H R2 | 4: C1 C2 C3");
  ASSERT_EQ(device->Outlines.size(), device->Pages.size());
  EXPECT_EQ(device->Outlines.back(), "complete: Main@1(Page 1@1, Lines@2(Page 2@2), Page 3@3, Lines@4(Page 4@4))");
}

// Only the detail band is moved by hand; the subreport, its child report, the child's band and the
// block in it must follow one from the other.
TEST_F(SubReportFixture, MovingTheSubreportToAnotherOwnerTakesItsChildAlong) {
  Build(1, 3);
  // A local owner, gone before the fixture's form. Whatever it still owned would be freed with it,
  // which is why the band is moved back before the test ends.
  TComponent other(nullptr);
  TComponent* block = childDetail->GetObject(0);
  // The subreport moves with its band.
  detail->ChangeOwner(&other);
  EXPECT_EQ(subReport->Owner(), &other);
  EXPECT_EQ(child->Owner(), &other);
  EXPECT_EQ(childDetail->Owner(), &other);
  EXPECT_EQ(block->Owner(), &other);
  // Back home, so that the form frees them with the rest.
  detail->ChangeOwner(&form);
  EXPECT_EQ(child->Owner(), &form);
  EXPECT_EQ(block->Owner(), &form);
  // Prints after the round trip, to show that the links between the moved parts still hold as well
  // as their owners.
  RequestPages(psAll);
  EXPECT_EQ(Texts(), "1: H R1 C1 C2 C3");
}

TEST_F(SubReportFixture, ThePopupMenuOffersTheBehavioursAndEnablesTheOptionsOfTheCurrentOne) {
  Build(1, 2);
  {
    // The menu the designer asks the subreport for holds the component's items and its own.
    std::unique_ptr<TppPopupMenu> designMenu(subReport->CreatePopupMenu());
    subReport->UpdatePopupMenu(designMenu.get());
    ASSERT_NE(designMenu->ItemByName("Section"), nullptr);
    ASSERT_NE(designMenu->ItemByName("ShiftRelativeTo"), nullptr);
    EXPECT_FALSE(designMenu->ItemByName("Stretch")->Visible());
    EXPECT_EQ(designMenu->ItemByName("Child")->Checked(), subReport->PrintBehavior() == pbChild);
  }
  // A second menu, filled by hand with two of the component's items, shows what AddPopupMenuItems
  // does by itself to a menu that already has entries.
  auto* menu = new TppPopupMenu(&form);
  menu->AddItem(20, "Stretch", 0, "Stretch");  // the component's own items
  menu->AddItem(20, "ShiftRelativeTo", 0, "Shift Relative To");
  subReport->AddPopupMenuItems(menu);
  std::vector<std::string> names, captions;
  for (int i = 0; i < menu->Items()->Count(); ++i) {
    TMenuItem* item = menu->Items()->Items(i);
    // "Stretch" was added above but is missing from the names expected below: AddPopupMenuItems
    // hides it, and hidden items are passed over here.
    if (!item->Visible()) continue;
    names.push_back(item->Name());
    captions.push_back(item->Caption());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"ShiftRelativeTo", "Child", "Fixed", "Section", "PrintBehaviorLine1",
                                             "DrillDown", "ExpandAll", "KeepTogether", "NewPrintJob",
                                             "ParentPrinterSetup", "ParentWidth", "ResetPageNo", "TraverseAllData"}));
  EXPECT_EQ(captions[1], "Child");
  EXPECT_EQ(captions[4], "-");
  EXPECT_EQ(captions[5], "Drill Down");
  EXPECT_EQ(captions[12], "Traverse All Data");

  // Enabled items per behaviour, in the order of the option names.
  const char* const options[] = {"ShiftRelativeTo", "DrillDown",   "KeepTogether", "ExpandAll",  "NewPrintJob",
                                 "ParentPrinterSetup", "ResetPageNo", "ParentWidth",  "TraverseAllData"};
  // Each digit stands for one option, 1 for enabled. "100000011" for a fixed box enables
  // ShiftRelativeTo, ParentWidth and TraverseAllData. ExpandAll is 0 in all three cases, as no
  // drill-down component is set yet. The child case comes last on purpose for what follows: a
  // section would refuse the component.
  const struct {
    const char* item;
    TppPrintBehaviorType behaviour;
    std::string enabled;
  } cases[] = {{"Section", pbSection, "000011100"}, {"Fixed", pbFixed, "100000011"}, {"Child", pbChild, "111000010"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    // Updated before the click and again after it: the click changes the subreport, and the checks
    // and enabled states in the menu follow only with the next update.
    subReport->UpdatePopupMenuItems(menu);
    menu->ItemByName(c.item)->Click();
    EXPECT_EQ(subReport->PrintBehavior(), c.behaviour);
    subReport->UpdatePopupMenuItems(menu);
    for (const char* name : {"Child", "Section", "Fixed"})
      EXPECT_EQ(menu->ItemByName(name)->Checked(), std::string(name) == c.item) << name;
    std::string enabled;
    for (const char* name : options) enabled += menu->ItemByName(name)->Enabled() ? '1' : '0';
    EXPECT_EQ(enabled, c.enabled);
  }
  // A drill-down component checks its item and enables "Expand All"; an option item toggles.
  subReport->SetDrillDownComponent(detail->GetObject(0));
  subReport->UpdatePopupMenuItems(menu);
  EXPECT_TRUE(menu->ItemByName("DrillDown")->Checked());
  EXPECT_TRUE(menu->ItemByName("ExpandAll")->Enabled());
  EXPECT_FALSE(menu->ItemByName("ExpandAll")->Checked());
  menu->ItemByName("ExpandAll")->Click();
  EXPECT_TRUE(subReport->ExpandAll());
  // A freed subreport is forgotten: its items do nothing.
  delete subReport;
  // Build's pointer is cleared because the subreport is gone, while the menu belongs to the form
  // and lives on. The two clicks below must find no subreport and return.
  subReport = nullptr;
  menu->ItemByName("Section")->Click();
  menu->ItemByName("DrillDown")->Click();
}

// Opens the dialog three times, answering with a component, with a cancel and with "<None>". The
// list offers the band's other components but not the subreport itself.
TEST_F(SubReportFixture, TheDrillDownDialogOffersTheBandsOtherComponentsAndSetsTheChosenOne) {
  EnsureGuiApplication();
  Build(1, 2);
  detail->GetObject(0)->SetUserName("ParentRow");
  TTestBlock* total = AddBlock(detail, "T", 0, 0, 10000, 10000);
  total->SetUserName("Total");
  // Without a registered dialog nothing happens.
  subReport->EditDrillDown();
  EXPECT_EQ(subReport->DrillDownComponent(), nullptr);

  RegisterReplaceableForm(TppCustomDrillDownDialog::StaticClass(), TSampleDrillDownDialog::StaticClass());
  // The destructor takes the registration back on every way out, a failed ASSERT included, so
  // later tests do not meet this dialog.
  struct Unregister {
    ~Unregister() { UnregisterReplaceableForm(TppCustomDrillDownDialog::StaticClass()); }
  } unregister;
  // The responder holds these by reference, so changing them between the calls changes what the
  // next dialog answers.
  String answer = "Total";
  TModalResult result = mrOk;
  std::vector<std::string> offered, current;
  TModalResponderScope responder([&](TModalRequest& r) {
    auto* dialog = dynamic_cast<TSampleDrillDownDialog*>(r.Subject);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Report(), child);
    offered = NamesOf(dialog->GetComponents());
    // Read before the answer is set, so it records the name the dialog opened with: "<None>" at
    // first, then "Total" twice, because the cancelled call in between changed nothing.
    current.push_back(dialog->ComponentName());
    dialog->SetComponentName(answer);
    dialog->SetModalResult(result);
  });
  subReport->EditDrillDown();
  EXPECT_EQ(offered, (std::vector<std::string>{"<None>", "ParentRow", "Total"}));
  EXPECT_EQ(subReport->DrillDownComponent(), total);
  // Cancelled, nothing changes; "<None>" takes the component away.
  answer = "ParentRow";
  result = mrCancel;
  subReport->EditDrillDown();
  EXPECT_EQ(subReport->DrillDownComponent(), total);
  answer = "<None>";
  result = mrOk;
  subReport->EditDrillDown();
  EXPECT_EQ(subReport->DrillDownComponent(), nullptr);
  EXPECT_EQ(current, (std::vector<std::string>{"<None>", "Total", "Total"}));
}

// Counts the notices a designer receives: one for the new pipeline and one for the new name make
// 2.
TEST_F(SubReportFixture, TheDesignerHearsWhenTheSubreportsDataOrNameChanges) {
  Build(1, 2);
  // Has no owner and is freed by the pointer at the end of the test, so the report must let go of
  // it before that, as the last line does.
  auto designer = std::make_unique<TDataNoticeCounter>(nullptr);
  report->SetReportDesigner(designer.get());
  auto* other = new TppRowsPipeline(&form);
  other->SetName("plOther");
  subReport->SetDataPipeline(other);
  EXPECT_EQ(child->DataPipeline(), other);
  subReport->SetUserName("Lines");
  // Counts only the notices whose sender is this subreport; those from other components are in the
  // same list. It counts anew on each call.
  auto fromSubReport = [&] { return std::count(designer->senders.begin(), designer->senders.end(), reinterpret_cast<LPARAM>(subReport)); };
  EXPECT_EQ(fromSubReport(), 2);
  // A linked object's removal reaches the designer only while the subreport is shown there.
  delete detail->GetObject(0);
  EXPECT_EQ(fromSubReport(), 2);
  subReport->AddFlags(ppcfInDesigner);
  // This pipeline is still the subreport's, so with the designer flag set, freeing it adds one
  // notice: 2 + 1 = 3.
  delete other;
  EXPECT_EQ(fromSubReport(), 3);
  report->SetReportDesigner(nullptr);
}
