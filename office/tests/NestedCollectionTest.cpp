// Nested item collections: visiting parents first, collecting items, binding and unbinding at
// connect and disconnect, and streaming the tree.
#include <gtest/gtest.h>

#include "office/tests/TestTree.h"
#include "platform/components/ComponentStreams.h"

namespace {

// The component is a member, so it exists before SetUp runs, but it creates no server until a test
// connects it. The base can therefore take its count of live servers first.
class Tree : public OfficeTest {
 protected:
  void SetUp() override {
    OfficeTest::SetUp();
    // The streaming test reads a TTestTreeOffice back from text by its class name. The base's
    // SetUp registers TTestOffice and TTestRoot but not the tree's classes.
    RegisterTreeTestClasses();
  }
  void TearDown() override {
    // Must come before the base's TearDown, which checks that no server is left alive. A test may
    // end while still connected, and as a member the component would otherwise outlive that check.
    office.reset();
    OfficeTest::TearDown();
  }
  // Book "A" with sheets s1 (range r1) and s2 (range r2); with `second`, book "B" with s3 (r3).
  void Build(bool second = false) {
    // Add returns the general item type. The cast holds because TTestBooks passes TTestBook as its
    // item class, and the sheets and ranges below follow the same pattern.
    auto* a = static_cast<TTestBook*>(office->Workbooks()->Add());
    a->Title = "A";
    for (int s = 1; s <= 2; ++s) {
      auto* sheet = static_cast<TTestSheet*>(a->Worksheets()->Add());
      sheet->Name = "s" + IntToStr(s);
      static_cast<TTestRange*>(sheet->Ranges()->Add())->Address = "B" + IntToStr(s);
    }
    if (!second) return;
    auto* b = static_cast<TTestBook*>(office->Workbooks()->Add());
    b->Title = "B";
    auto* sheet = static_cast<TTestSheet*>(b->Worksheets()->Add());
    sheet->Name = "s3";
    static_cast<TTestRange*>(sheet->Ranges()->Add())->Address = "B3";
  }
  // Gives each item a short name to compare: a book's title, a sheet's name, or "r" and the
  // address without its first letter, so "B2" becomes "r2". Whatever is neither book nor sheet is
  // taken for a range unchecked, so a new item type needs its own branch before the last line.
  static String Label(TOpNestedCollectionItem* item) {
    if (auto* b = dynamic_cast<TTestBook*>(item)) return b->Title;
    if (auto* s = dynamic_cast<TTestSheet*>(item)) return s->Name;
    return "r" + static_cast<TTestRange*>(item)->Address.substr(1);
  }
  std::vector<String> Visit() {
    std::vector<String> seen;
    office->Workbooks()->ForEachItem([&](TOpNestedCollectionItem* item) { seen.push_back(Label(item)); });
    return seen;
  }
  // Lists the items that hold a server object, in visiting order, so one comparison checks both
  // which items are bound and that none is missing.
  std::vector<String> Bound() {
    std::vector<String> bound;
    office->Workbooks()->ForEachItem([&](TOpNestedCollectionItem* item) {
      if (item->GetServerInterface()) bound.push_back(Label(item));
    });
    return bound;
  }
  std::unique_ptr<TTestTreeOffice> office = std::make_unique<TTestTreeOffice>(nullptr);
};

}  // namespace

TEST_F(Tree, ForEachItemVisitsParentsFirst) {
  Build();
  EXPECT_EQ(Visit(), (std::vector<String>{"A", "s1", "r1", "s2", "r2"}));
  // TTestBooks doesn't override GetItemName, so this is the base collection's own text.
  EXPECT_EQ(office->Workbooks()->GetItemName(), "Nested Item");
  // Walks down by position: first book "A", its sheets, the second sheet "s2", its ranges, the
  // first range "r2".
  auto* range = office->Workbooks()->NestedItem(0)->GetSubCollection(0)->NestedItem(1)->GetSubCollection(0)->NestedItem(0);
  EXPECT_EQ(Label(range->GetParentItem()), "s2");
  EXPECT_EQ(Label(range->GetParentItem()->GetParentItem()), "A");
  // Parents are items only. Above a book stands the component, which GetOwnerComponent returns
  // instead.
  EXPECT_EQ(range->GetParentItem()->GetParentItem()->GetParentItem(), nullptr);
  EXPECT_EQ(range->GetOwnerComponent(), office.get());
  EXPECT_EQ(office->Workbooks()->GetOwner(), office.get());
}

TEST_F(Tree, CollectItemsStopsLookingDeeperOnceSomethingMatched) {
  Build(true);
  struct Case {
    std::vector<String> match;
    std::vector<String> tested;
    std::vector<String> found;
  };
  // Each row gives the labels to match, the items the predicate should see and the items
  // collected. In the first row r1 matches, after which s2 and B are still tested but their
  // children r2 and s3 are not. In the fourth, s2 matches and B is still tested and collected, so
  // a match ends the descent, not the search. With nothing to match, all eight items are tested.
  const Case cases[] = {
      {{"r1"}, {"A", "s1", "r1", "s2", "B"}, {"r1"}},
      {{"s1"}, {"A", "s1", "s2", "B"}, {"s1"}},
      {{"B"}, {"A", "s1", "r1", "s2", "r2", "B"}, {"B"}},
      {{"s2", "B"}, {"A", "s1", "r1", "s2", "B"}, {"s2", "B"}},
      {{}, {"A", "s1", "r1", "s2", "r2", "B", "s3", "r3"}, {}},
  };
  for (const Case& c : cases) {
    std::vector<String> tested;
    std::vector<TOpNestedCollectionItem*> list;
    const bool any = office->Workbooks()->CollectItems(&list, [&](TOpNestedCollectionItem* item) {
      tested.push_back(Label(item));
      return std::find(c.match.begin(), c.match.end(), Label(item)) != c.match.end();
    });
    std::vector<String> found;
    for (auto* item : list) found.push_back(Label(item));
    EXPECT_EQ(tested, c.tested);
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(any, !c.found.empty());
    // Without a list the answer is the same.
    EXPECT_EQ(office->Workbooks()->CollectItems(nullptr, [&](TOpNestedCollectionItem* item) {
      return std::find(c.match.begin(), c.match.end(), Label(item)) != c.match.end();
    }), any);
  }
}

TEST_F(Tree, ConnectingBindsParentsFirstAndDisconnectingUnbindsKeepingSettings) {
  Build();
  EXPECT_TRUE(Bound().empty());
  // Opened before connecting so that the binding calls made during the connect are recorded.
  ServerTraceScope trace;
  office->SetConnected(true);
  EXPECT_EQ(Bound(), (std::vector<String>{"A", "s1", "r1", "s2", "r2"}));
  // The workbook's binding calls come before any of its worksheets'.
  std::vector<String> members;
  for (const String& line : trace.Lines()) {
    // These prefixes reduce the trace to the calls that bind items. No prefix begins another, so a
    // trace line adds at most one entry.
    for (const char* member : {"Workbooks.Add", "Worksheet.Name 110 put", "Worksheets.Add", "Worksheet.Range"}) {
      if (line.rfind(member, 0) == 0) members.push_back(member);
    }
  }
  // Worksheets.Add appears once for two sheets. The component asks for one sheet per new workbook,
  // so s1 takes the sheet that came with the book and only s2 has to be added. Each sheet is named
  // before its range is fetched.
  EXPECT_EQ(members, (std::vector<String>{"Workbooks.Add", "Worksheet.Name 110 put", "Worksheet.Range",
                                          "Worksheets.Add", "Worksheet.Name 110 put", "Worksheet.Range"}));
  ComPtr<Workbook> book;
  ASSERT_EQ(office->App()->get_ActiveWorkbook(&book), S_OK);
  EXPECT_EQ(office->Workbooks()->NestedItem(0)->GetServerInterface().Get(), static_cast<IDispatch*>(book.Get()));

  // An item added while connected binds at once.
  auto* added = static_cast<TTestSheet*>(office->Workbooks()->NestedItem(0)->GetSubCollection(0)->Add());
  EXPECT_TRUE(added->GetServerInterface());

  office->SetConnected(false);
  EXPECT_TRUE(Bound().empty());
  // Disconnecting takes away the server objects only; the items stay, including the sheet added
  // during the connection.
  EXPECT_EQ(Visit(), (std::vector<String>{"A", "s1", "r1", "s2", "r2", ""}));
  // One added while disconnected stays unbound and keeps its setting.
  auto* later = static_cast<TTestRange*>(added->Ranges()->Add());
  later->Address = "C9";
  EXPECT_FALSE(later->GetServerInterface());
  EXPECT_EQ(later->Address, "C9");
}

TEST_F(Tree, AnItemWhoseBindingFailsIsNotLeftInItsCollection) {
  Build();
  office->SetConnected(true);
  TOpNestedCollection* sheets = office->Workbooks()->NestedItem(0)->GetSubCollection(0);
  // Armed after connecting, because the connect itself calls Worksheets.Add for s2 and would use
  // up the failure. The third sheet has index 2 while the server has two sheets, so binding it
  // must call Add.
  ServerTestFailNextCall("Worksheets.Add", DISP_E_EXCEPTION, "No more sheets.");
  EXPECT_THROW(sheets->Add(), EOleException);
  EXPECT_EQ(sheets->Count(), 2);
  EXPECT_EQ(Visit(), (std::vector<String>{"A", "s1", "r1", "s2", "r2"}));
}

TEST_F(Tree, TheTreeStreamsAndItsItemsBindOnlyWhenTheLoadedComponentConnects) {
  Build();
  office->SetName("Office1");
  // The component has never been connected, so Connected is at its default of false and has no
  // line in the text.
  const String text = ComponentToText(office.get());
  EXPECT_EQ(text,
            "object Office1: TTestTreeOffice\r\n"
            "  Version = '1.63'\r\n"
            "  Workbooks = <\r\n"
            "    item\r\n"
            "      Title = 'A'\r\n"
            "      Worksheets = <\r\n"
            "        item\r\n"
            "          Name = 's1'\r\n"
            "          Ranges = <\r\n"
            "            item\r\n"
            "              Address = 'B1'\r\n"
            "            end>\r\n"
            "        end\r\n"
            "        item\r\n"
            "          Name = 's2'\r\n"
            "          Ranges = <\r\n"
            "            item\r\n"
            "              Address = 'B2'\r\n"
            "            end>\r\n"
            "        end>\r\n"
            "    end>\r\n"
            "end\r\n");
  // Read back into a component streamed connected: nothing binds while it loads.
  String connected = text;
  // Connected goes in ahead of the items. A loader that connected as soon as it read the property
  // would do so with an empty tree, and the items would then bind one by one as they were read.
  connected.insert(connected.find("  Workbooks"), "  Connected = True\r\n");
  std::unique_ptr<TComponent> read(ComponentFromText(connected));
  auto* back = static_cast<TTestTreeOffice*>(read.get());
  // The first logged step is the connect itself, with the connecting flag set. The count below
  // shows that no item asked for a server object before it.
  EXPECT_EQ(back->steps.front(), "DoConnect C");
  EXPECT_EQ(back->itemsAskedBeforeConnect, 0);
  // The fixture takes over the loaded component and destroys the one built above, so TearDown also
  // covers the loaded one.
  office.reset(static_cast<TTestTreeOffice*>(read.release()));
  EXPECT_EQ(Bound(), (std::vector<String>{"A", "s1", "r1", "s2", "r2"}));
  EXPECT_EQ(Visit(), (std::vector<String>{"A", "s1", "r1", "s2", "r2"}));
  // Connected has to return to its default before writing, or the text would gain a line that the
  // first one lacks.
  office->SetConnected(false);
  const String again = ComponentToText(office.get());
  EXPECT_EQ(again, text);
}
