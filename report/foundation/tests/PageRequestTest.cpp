// Page requests: which pages a request takes and when it is met, merged requests never
// narrower than their parts; pages owning their draw commands, copied and streamed.
#include <gtest/gtest.h>

#include <memory>

#include "platform/components/ClassRegistry.h"
#include "platform/components/ComponentStreams.h"
#include "report/foundation/Device.h"
#include "report/foundation/OutlineDrawCommand.h"
#include "report/foundation/Page.h"
#include "report/foundation/ReportErrors.h"

namespace {

// FirstPage follows from the number, but LastPage does not follow from the count: MakePage(4, 4)
// is not a last page unless the third argument says so.
std::unique_ptr<TppPage> MakePage(Integer no, Integer count, bool last = false) {
  auto page = std::make_unique<TppPage>(nullptr);
  page->SetAbsolutePageNo(no);
  page->SetAbsolutePageCount(count);
  page->SetFirstPage(no == 1);
  page->SetLastPage(last);
  page->SetFinal(true);
  return page;
}

// Copies the string list into a vector, so that a test compares entries and their order in one
// step.
std::vector<String> ListOf(const TppPageRequest& request) {
  std::vector<String> list;
  for (int i = 0; i < request.PageList()->Count(); ++i) list.push_back(request.PageList()->Strings(i));
  return list;
}

// Both calls are needed: a request starts out as psAll, where a page number alone does not select
// a single page.
void SetSingle(TppPageRequest& r, Integer page) {
  r.SetPageSetting(psSinglePage);
  r.SetPageRequested(page);
}

TEST(PageRequest, WhichPagesAreTaken) {
  struct Case {
    TppPageSettingType setting;
    TppPageRangeType range;
    std::vector<String> list;
    // Setting and range must both accept a page: the list 2 and 3 with prOddPages leaves just 3.
    // The psPageRange row takes no page at all.
    std::vector<Integer> taken;  // of a 6-page report
  } cases[] = {
      {psAll, prAll, {}, {1, 2, 3, 4, 5, 6}},
      {psAll, prEvenPages, {}, {2, 4, 6}},
      {psAll, prOddPages, {}, {1, 3, 5}},
      {psPageList, prAll, {"3", "       5"}, {3, 5}},  // padded page-range texts match too
      {psPageList, prOddPages, {"2", "3"}, {3}},
      {psFirstPage, prAll, {}, {1}},
      {psLastPage, prAll, {}, {6}},
      {psPageRange, prAll, {}, {}},
  };
  for (const Case& c : cases) {
    // A new request for each row, because list entries would pile up and, as the next test shows,
    // IsRequested may change the request it is asked on.
    TppPageRequest r;
    r.SetPageSetting(c.setting);
    r.SetPageRange(c.range);
    for (const String& entry : c.list) r.PageList()->Add(entry);
    std::vector<Integer> taken;
    // The temporary page lives until the end of the full condition, so the raw pointer stays valid
    // during the call. Page 6 alone is flagged as last, which the psLastPage row depends on.
    for (Integer no = 1; no <= 6; ++no)
      if (r.IsRequested(MakePage(no, 6, no == 6).get())) taken.push_back(no);
    EXPECT_EQ(taken, c.taken) << "setting " << c.setting << " range " << c.range;
  }
}

TEST(PageRequest, SinglePageBeyondTheEndOrBelowOneIsMoved) {
  TppPageRequest beyond;
  SetSingle(beyond, 50);
  // Pages 1 to 11 are refused, since 50 may still come. The loop stops short of 12, which is tried
  // below with its last-page flag set.
  for (Integer no = 1; no < 12; ++no) EXPECT_FALSE(beyond.IsRequested(MakePage(no, 12).get()));
  auto last = MakePage(12, 12, true);
  // IsRequested is not a pure query: meeting the last page, it accepts it and rewrites the
  // requested number from 50 to 12. The checks below rely on this call having run first.
  EXPECT_TRUE(beyond.IsRequested(last.get()));
  EXPECT_EQ(beyond.PageRequested(), 12);
  EXPECT_TRUE(beyond.IsLastRequestedPage(last.get()));

  TppPageRequest zero;
  SetSingle(zero, 0);
  // Zero is raised to 1, so the first page of three is taken and the request holds 1 afterwards.
  EXPECT_TRUE(zero.IsRequested(MakePage(1, 3).get()));
  EXPECT_EQ(zero.PageRequested(), 1);
}

TEST(PageRequest, AListIsMetOnlyWhenAllItsPagesArrived) {
  TppPageRequest r;
  r.SetPageSetting(psPageList);
  // The higher number goes in first, so the order of the list and the order of the pages disagree.
  r.PageList()->Add("5");
  r.PageList()->Add("2");  // as an unsorted merge would have left it
  EXPECT_FALSE(r.IsLastRequestedPage(MakePage(1, 9).get()));
  EXPECT_FALSE(r.IsLastRequestedPage(MakePage(2, 9).get()));  // the last entry, yet page 5 is still to come
  EXPECT_FALSE(r.IsLastRequestedPage(MakePage(4, 9).get()));
  // What ends the list is its highest number, 5, not its last entry, 2. Page 4 is not listed and
  // lies below 5, so it ended nothing.
  EXPECT_TRUE(r.IsLastRequestedPage(MakePage(5, 9).get()));

  // The report's last page ends a list whose pages do not all exist.
  TppPageRequest beyond;
  beyond.SetPageSetting(psPageList);
  beyond.PageList()->Add("3");
  beyond.PageList()->Add("40");
  // Page 3 is listed, but 40 is higher and still open. Page 4 is not listed, yet its last-page
  // flag ends the request, because page 40 cannot arrive any more.
  EXPECT_FALSE(beyond.IsLastRequestedPage(MakePage(3, 4).get()));
  EXPECT_TRUE(beyond.IsLastRequestedPage(MakePage(4, 4, true).get()));

  // Even pages only: the filter plays no part in being met.
  TppPageRequest even;
  even.SetPageRange(prEvenPages);
  // Page 6 is the last even page of 7 and still does not end the request; page 7, which the filter
  // would refuse, does.
  EXPECT_FALSE(even.IsLastRequestedPage(MakePage(6, 7).get()));
  EXPECT_TRUE(even.IsLastRequestedPage(MakePage(7, 7, true).get()));
}

TEST(PageRequest, MergedRequestsAreNeverNarrowerThanTheirParts) {
  TppPageRequest same;
  SetSingle(same, 2);
  TppPageRequest two;
  SetSingle(two, 2);
  // Two requests for the same page stay a single-page request and do not turn into a list with one
  // entry.
  same.Merge(&two);
  EXPECT_EQ(same.PageSetting(), psSinglePage);
  EXPECT_EQ(same.PageRequested(), 2);

  TppPageRequest fiveThenTwo;
  SetSingle(fiveThenTwo, 5);
  // Two different single pages become a list, and the merged-in 2 is placed before 5, so the list
  // stays in page order.
  fiveThenTwo.Merge(&two);
  EXPECT_EQ(fiveThenTwo.PageSetting(), psPageList);
  EXPECT_EQ(ListOf(fiveThenTwo), (std::vector<String>{"2", "5"}));
  TppPageRequest three;
  SetSingle(three, 3);
  fiveThenTwo.Merge(&three);
  // Merging the same page twice must leave one entry: 3 lies once between 2 and 5.
  fiveThenTwo.Merge(&three);
  EXPECT_EQ(ListOf(fiveThenTwo), (std::vector<String>{"2", "3", "5"}));

  TppPageRequest first;
  first.SetPageSetting(psFirstPage);
  first.SetPageRequested(7);  // a first-page request stands for page 1 whatever it holds
  TppPageRequest four;
  SetSingle(four, 4);
  // The stored 7 is ignored: the list receives 1 for the first page and 4 for the other request.
  first.Merge(&four);
  EXPECT_EQ(ListOf(first), (std::vector<String>{"1", "4"}));

  TppPageRequest lastPage;
  lastPage.SetPageSetting(psLastPage);
  // The number of the last page is not known to the request, so it cannot be written into a list
  // beside 4. Widening to all pages keeps both parts covered.
  lastPage.Merge(&four);
  EXPECT_EQ(lastPage.PageSetting(), psAll);

  TppPageRequest evenSingle;
  SetSingle(evenSingle, 4);
  evenSingle.SetPageRange(prEvenPages);
  TppPageRequest oddAll;
  oddAll.SetPageRange(prOddPages);
  // One part wants page 4, the other pages 1, 3, 5 and so on. Keeping the even filter would lose
  // the odd pages and keeping the odd one would lose page 4, so both setting and range open up
  // fully.
  evenSingle.Merge(&oddAll);
  EXPECT_EQ(evenSingle.PageSetting(), psAll);
  EXPECT_EQ(evenSingle.PageRange(), prAll);

  // Assign copies everything; other sources are ignored.
  TppPageRequest copy;
  copy.Assign(&fiveThenTwo);
  EXPECT_EQ(copy.PageSetting(), psPageList);
  EXPECT_EQ(ListOf(copy), ListOf(fiveThenTwo));
  TppPage page(nullptr);
  // A page is no request, so the copy keeps its list. TppPage::Assign behaves differently and
  // throws on a foreign source.
  copy.Assign(&page);
  EXPECT_EQ(copy.PageSetting(), psPageList);
  copy.Clear();
  EXPECT_EQ(copy.PageSetting(), psAll);
  EXPECT_EQ(copy.PageRequested(), 1);
  EXPECT_TRUE(ListOf(copy).empty());
}

// A command whose text waits for the page count, and one that counts its updates.
class TppTestDrawCommand : public TppDrawCommand {
  KOVAR_CLASS(TppTestDrawCommand, TppDrawCommand)
  using TppDrawCommand::TppDrawCommand;

  // A plain field, so that a test decides for each command whether the page has to treat it as
  // deferred.
  bool Deferred = false;
  int Updates = 0;
  bool HasDeferredValue() override { return Deferred; }
  bool UpdateDeferredValue() override {
    ++Updates;
    return true;
  }
};

// Reading a page from text creates its commands by class name, so the test class has to be
// registered before the streaming test reads one.
struct PageTestClassesRegistered {
  PageTestClassesRegistered() {
    RegisterClassesOf<TppTestDrawCommand>();
  }
};
// Its constructor does the registration during static initialisation, ahead of the tests; the
// object itself is not used again.
const PageTestClassesRegistered pageTestClassesRegistered;

// Builds a command and gives it to the page, which owns it from then on; the returned pointer is
// borrowed. Top is twice Left, so a command at 100 lies at 200 and mixed-up coordinates would be
// noticed.
TppTestDrawCommand* AddCommand(TppPage& page, Integer left, bool clickable = false, bool deferred = false) {
  auto* command = new TppTestDrawCommand(nullptr);
  command->SetLeft(left);
  command->SetTop(2 * left);
  command->SetWidth(1000);
  command->SetHeight(500);
  command->SetClickable(clickable);
  command->Deferred = deferred;
  // Comes last, so the page already sees the clickable and deferred state when it files the
  // command into its lists.
  command->SetPage(&page);
  return command;
}

TEST(Page, OwnsItsDrawCommandsAndFilesThemBySort) {
  TComponent report(nullptr);
  // The page has both an owner and a unique_ptr. Declared after the report, it is destroyed first,
  // while its owner still exists.
  auto page = std::make_unique<TppPage>(&report);
  TppTestDrawCommand* plain = AddCommand(*page, 100);
  TppTestDrawCommand* click = AddCommand(*page, 200, true);
  TppTestDrawCommand* deferred = AddCommand(*page, 300, false, true);
  EXPECT_EQ(page->DrawCommandCount(), 3);
  EXPECT_EQ(plain->Owner(), page.get());
  EXPECT_EQ(page->ClickableDrawCommandCount(), 1);
  EXPECT_EQ(page->GetClickableDrawCommand(0), click);
  EXPECT_TRUE(page->HasDeferredDrawCommands());
  // Updates reaches 1 on the deferred command alone; the plain one is passed over.
  page->UpdateDeferredDrawCommands(nullptr);
  EXPECT_EQ(deferred->Updates, 1);
  EXPECT_EQ(plain->Updates, 0);

  // Removing the only clickable command leaves no clickable list; the caller frees it.
  page->RemoveDrawCommand(click);
  EXPECT_EQ(page->ClickableDrawCommandCount(), 0);
  EXPECT_EQ(click->Owner(), nullptr);
  EXPECT_EQ(page->DrawCommandCount(), 2);
  // The removed command has no owner any more, so the test has to delete it itself.
  delete click;

  // A freed command leaves its page.
  delete deferred;
  EXPECT_FALSE(page->HasDeferredDrawCommands());
  EXPECT_EQ(page->DrawCommandCount(), 1);

  // One outline command per page.
  auto* outline = new TppOutlineDrawCommand(nullptr);
  outline->SetPage(page.get());
  EXPECT_EQ(page->GetOutlineDrawCommand(), outline);
  // Held by a unique_ptr because a refused command stays with the caller.
  auto second = std::make_unique<TppOutlineDrawCommand>(nullptr);
  EXPECT_THROW(page->AddDrawCommand(second.get()), EOutlineError);
  // The plain command and the first outline make 2. The refused one has neither been counted nor
  // given an owner, so the exception leaves the page as it was.
  EXPECT_EQ(page->DrawCommandCount(), 2);
  EXPECT_EQ(second->Owner(), nullptr);
}

TEST(Page, ACommandAddedDirectlyKnowsItsPageAndLeavesItsListsWhenFreed) {
  TComponent report(nullptr);
  auto page = std::make_unique<TppPage>(&report);
  auto* click = new TppTestDrawCommand(nullptr);
  click->SetClickable(true);
  // The other tests join through SetPage; adding from the page's side must set up the same links
  // in both directions.
  page->AddDrawCommand(click);
  EXPECT_EQ(click->Page(), page.get());
  EXPECT_TRUE(page->OwnsItsDrawCommands());
  ASSERT_EQ(page->ClickableDrawCommandCount(), 1);
  // Before, the command did not know its page: freed, it stayed on the clickable list.
  delete click;
  EXPECT_EQ(page->ClickableDrawCommandCount(), 0);
  EXPECT_EQ(page->DrawCommandCount(), 0);
}

TEST(Page, ACopyHasIndependentCommandsOfTheSameClasses) {
  auto source = MakePage(3, 12);
  source->SetDocumentName("Payslips");
  source->SetColor(clYellow);
  AddCommand(*source, 100, true);
  auto* outline = new TppOutlineDrawCommand(nullptr);
  outline->SetLeft(7);
  outline->SetPage(source.get());

  auto copy = std::make_unique<TppPage>(nullptr);
  // Assign builds new commands, each of the class of its source, in the same order.
  copy->Assign(source.get());
  EXPECT_EQ(copy->AbsolutePageNo(), 3);
  EXPECT_EQ(copy->AbsolutePageCount(), 12);
  EXPECT_EQ(copy->DocumentName(), "Payslips");
  EXPECT_EQ(copy->Color(), clYellow);
  ASSERT_EQ(copy->DrawCommandCount(), 2);
  EXPECT_EQ(copy->GetDrawCommand(0)->ClassType(), TppTestDrawCommand::StaticClass());
  EXPECT_EQ(copy->GetDrawCommand(1)->ClassType(), TppOutlineDrawCommand::StaticClass());
  // Different objects with equal contents, and the copy's commands point to the copy. The
  // clickable count of 1 shows that the side list is filled as well.
  EXPECT_NE(copy->GetDrawCommand(0), source->GetDrawCommand(0));
  EXPECT_TRUE(copy->GetDrawCommand(0)->IsEqual(source->GetDrawCommand(0)));
  EXPECT_EQ(copy->GetDrawCommand(0)->Page(), copy.get());
  EXPECT_EQ(copy->ClickableDrawCommandCount(), 1);
  // Destroying the copy must not touch the source. Reading Left from the source's outline command
  // would go wrong if the two pages shared it.
  copy.reset();
  EXPECT_EQ(source->DrawCommandCount(), 2);
  EXPECT_EQ(source->GetDrawCommand(1)->Left(), 7);

  EXPECT_EQ(source->GetPageText(), "Page 3");
  EXPECT_EQ(source->GetPageOfCountText(), "Page 3 of 12");

  // Clear keeps FirstPage and Color.
  source->SetFirstPage(true);
  // The source is page 3, so its FirstPage was false and had to be set to true for its survival to
  // show here.
  source->Clear();
  EXPECT_EQ(source->DrawCommandCount(), 0);
  EXPECT_EQ(source->AbsolutePageNo(), 0);
  EXPECT_TRUE(source->FirstPage());
  EXPECT_EQ(source->Color(), clYellow);

  TComponent notAPage(nullptr);
  EXPECT_THROW(source->Assign(&notAPage), EConvertError);
}

TEST(Page, StreamsWithItsDrawCommands) {
  auto page = MakePage(2, 5, false);
  page->SetDocumentName("Journal");
  AddCommand(*page, 250, true);
  AddCommand(*page, 500);
  const String text = ComponentToText(page.get());
  EXPECT_NE(text.find("AbsolutePageNo = 2"), String::npos) << text;
  EXPECT_NE(text.find("object TppTestDrawCommand"), String::npos) << text;

  std::unique_ptr<TComponent> read(ComponentFromText(text));
  auto* back = dynamic_cast<TppPage*>(read.get());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->AbsolutePageNo(), 2);
  EXPECT_EQ(back->AbsolutePageCount(), 5);
  EXPECT_TRUE(back->Final());
  EXPECT_EQ(back->DocumentName(), "Journal");
  ASSERT_EQ(back->DrawCommandCount(), 2);
  EXPECT_EQ(back->GetDrawCommand(0)->Left(), 250);
  EXPECT_EQ(back->GetDrawCommand(1)->Left(), 500);
  // The page link, the owner and the clickable list describe how the objects hang together, so
  // they must be restored on reading and not just the plain values.
  EXPECT_EQ(back->GetDrawCommand(0)->Page(), back);
  EXPECT_EQ(back->GetDrawCommand(0)->Owner(), back);
  EXPECT_EQ(back->ClickableDrawCommandCount(), 1);
}

TEST(Page, ScriptsMoveCommandsAndTakeThemOff) {
  TppPage first(nullptr);
  TppPage second(nullptr);
  TppTestDrawCommand* command = AddCommand(first, 10, true);
  TraRTTIClass commandRtti = TraRTTIClassRegistry::GetRTTIClass(TppTestDrawCommand::StaticClass());
  ASSERT_NE(commandRtti, nullptr);
  TraPropRec rec;
  // The lower-case name still finds the property, as the lookup ignores case.
  ASSERT_TRUE(commandRtti->GetPropRec(TppTestDrawCommand::StaticClass(), "clickable", rec));
  EXPECT_TRUE(rec.ReadOnly);
  ASSERT_TRUE(commandRtti->GetPropRec(TppTestDrawCommand::StaticClass(), "Page", rec));
  EXPECT_FALSE(rec.ReadOnly);

  TObject* target = &second;
  // The value is passed as the address of a variable that holds the page pointer. Setting it moves
  // the command completely: the first page loses it and the second lists it as clickable.
  EXPECT_TRUE(commandRtti->SetPropValue(command, "Page", &target));
  EXPECT_EQ(command->Page(), &second);
  EXPECT_EQ(first.DrawCommandCount(), 0);
  EXPECT_EQ(second.ClickableDrawCommandCount(), 1);
  const Byte redraw = 1;
  EXPECT_TRUE(commandRtti->SetPropValue(command, "RedrawPage", &redraw));  // read-only in name only
  EXPECT_TRUE(command->RedrawPage());

  TraRTTIClass pageRtti = TraRTTIClassRegistry::GetRTTIClass(TppPage::StaticClass());
  ASSERT_NE(pageRtti, nullptr);
  std::unique_ptr<TraParamList> params = pageRtti->GetParams("RemoveDrawCommand");
  ASSERT_NE(params, nullptr);
  EXPECT_EQ(params->GetSignatureText(), "(aDrawCommand:TObject);");
  TObject* argument = command;
  params->SetParamValue(0, &argument);
  // After this call the second page no longer owns the command, which is why the unique_ptr below
  // may take it without a double deletion.
  EXPECT_TRUE(pageRtti->CallMethod(&second, "RemoveDrawCommand", params.get(), false));
  EXPECT_EQ(second.DrawCommandCount(), 0);
  std::unique_ptr<TppDrawCommand> taken(command);  // the caller frees what it took off
}

}  // namespace
