// Details following their master through master field links: the merge join over ordered
// rows, the cached ranges, null keys, collations, descending keys, and the skipping of
// master records without details.
#include <gtest/gtest.h>

#include "report/engine/DataPipelineList.h"
#include "report/engine/LinkRangeIndex.h"
#include "report/engine/MasterFieldLink.h"
#include "report/engine/tests/RowsPipeline.h"

namespace {

// One row of a detail pipeline. The key may be null and is what the link compares; the name only
// identifies the row in the expected strings.
struct DetailRow {
  Variant key;
  const char* name;
};

// The cases fill this by position and leave off the tail, so {false, ctASCII} still means an
// ascending link and {} means ANSI order ignoring case.
struct LinkOptions {
  bool caseSensitive = false;
  TppCollationType collation = ctANSI;
  TppSortOrderType order = soAscending;
};

// Nothing here sorts the rows: a caller must list them in the order that the options describe,
// since the join runs over ordered rows. The link gets its settings first and is attached to the
// detail last.
std::unique_ptr<TppRowsPipeline> MakeDetail(TppDataPipeline* master, const std::vector<DetailRow>& rows,
                                            const LinkOptions& options, bool skip) {
  auto detail = std::make_unique<TppRowsPipeline>();
  std::vector<std::vector<Variant>> data;
  for (const DetailRow& row : rows) data.push_back({row.key, Variant(row.name)});
  detail->SetData({"KEY", "NAME"}, data);
  detail->SetSkipWhenNoRecords(skip);
  detail->SetMasterDataPipeline(master);
  auto* link = new TppMasterFieldLink(nullptr);
  link->SetMasterFieldName("KEY");
  // Written in lower case although the data names the field KEY, so the cases also depend on field
  // names being found whatever their case.
  link->SetDetailFieldName("key");
  link->SetIsCaseSensitive(options.caseSensitive);
  link->SetCollationType(options.collation);
  link->SetDetailSortOrder(options.order);
  link->SetParent(detail.get());
  return detail;
}

// Opens and prepares the pipelines as the report does before a run.
void PrepareDetailRun(TppDataPipelineList& list, const std::vector<TppDataPipeline*>& pipelines) {
  // Three separate loops, so that the list is complete and the pipelines are open before the first
  // one is prepared with that list.
  for (TppDataPipeline* pipeline : pipelines) list.AddPipeline(pipeline);
  for (TppDataPipeline* pipeline : pipelines) pipeline->Open();
  for (TppDataPipeline* pipeline : pipelines) pipeline->PrepareTraversal(&list);
}

// Null is spelled out so that a null master key can be told from an empty one in the expected
// strings.
String MasterKeyText(const Variant& key) { return key.IsNull() ? String("null") : VarToStr(key); }

// "key:names of detail 1/names of detail 2|next key:..." for one walk of the master.
String WalkMasterDetail(TppDataPipeline& master, const std::vector<TppRowsPipeline*>& details) {
  String out;
  // Clears what an earlier walk left on the master, which lets the tests walk the same pipelines
  // twice.
  master.RemoveStateFlags(ppdaAllStates);
  master.First();
  if (master.State() & ppdaNoRecords) return out;
  // The limits of 100 here and on the inner loop turn a pipeline that never reports its end into a
  // wrong string instead of an endless test.
  for (int guard = 0; guard < 100; ++guard) {
    if (!out.empty()) out += "|";
    out += MasterKeyText(master.GetFieldValue("KEY")) + ":";
    for (std::size_t d = 0; d < details.size(); ++d) {
      if (d > 0) out += "/";
      String names;
      // The details are not positioned here; moving the master does that. GetEOF means the end of
      // the current range, not of the data: with rows A1, A2, B1 and the master on A, the loop
      // stops after A2.
      for (int inner = 0; !details[d]->GetEOF() && inner < 100; ++inner) {
        names += (names.empty() ? "" : ",") + details[d]->GetFieldAsString("NAME");
        details[d]->Next();
      }
      out += names;
    }
    master.Next();
    // Tested after the move, so the last master record is written before the walk ends.
    if (master.GetEOF()) break;
  }
  return out;
}

}  // namespace

TEST(MasterDetail, DetailRangesFollowTheMaster) {
  const Variant A("A"), B("B"), C("C"), N = Null();
  // The expected string shows the effect of skip: for a master B without details it holds "B:"
  // when skip is false and no entry for B when it is true.
  struct Case {
    const char* what;
    std::vector<Variant> masterKeys;
    std::vector<DetailRow> detailRows;
    LinkOptions options;
    bool skip;
    const char* expected;
  } cases[] = {
      {"first match at the very first detail", {A, B}, {{A, "A1"}, {A, "A2"}, {B, "B1"}}, {}, true, "A:A1,A2|B:B1"},
      {"a master without details between two with", {A, B, C}, {{A, "A1"}, {C, "C1"}, {C, "C2"}}, {}, false,
       "A:A1|B:|C:C1,C2"},
      {"skipping masters without details", {A, B, C}, {{A, "A1"}, {C, "C1"}}, {}, true, "A:A1|C:C1"},
      {"null keys sort first", {N, A}, {{N, "N1"}, {A, "A1"}}, {}, true, "null:N1|A:A1"},
      {"a null detail key matches no master key", {A}, {{N, "N1"}, {A, "A1"}}, {}, true, "A:A1"},
      {"byte order ignoring case", {Variant("abc"), Variant("abd")},
       {{Variant("ABC"), "X1"}, {Variant("ABD"), "X2"}}, {false, ctASCII}, true, "abc:X1|abd:X2"},
      {"byte order with case", {Variant("abc")}, {{Variant("ABC"), "X1"}}, {true, ctASCII}, false, "abc:"},
      {"a descending link", {C, B, A}, {{C, "C1"}, {C, "C2"}, {B, "B1"}, {A, "A1"}},
       {false, ctANSI, soDescending}, true, "C:C1,C2|B:B1|A:A1"},
  };
  for (const Case& c : cases) {
    TppRowsPipeline master;
    master.SetData({"KEY"}, ppKeyRows(c.masterKeys));
    auto detail = MakeDetail(&master, c.detailRows, c.options, c.skip);
    ASSERT_TRUE(detail->IsDetail());
    TppDataPipelineList list;
    PrepareDetailRun(list, {&master, detail.get()});
    EXPECT_EQ(WalkMasterDetail(master, {detail.get()}), c.expected) << c.what;
    // The second walk takes the cached ranges and finds the same rows.
    EXPECT_EQ(WalkMasterDetail(master, {detail.get()}), c.expected) << c.what << " (again)";
  }
}

TEST(MasterDetail, AMasterWithoutDetailsIsMarkedAndNotSearchedAgain) {
  TppRowsPipeline master;
  master.SetData({"KEY"}, ppKeyRows({Variant("A"), Variant("B"), Variant("C")}));
  auto detail = MakeDetail(&master, {{Variant("A"), "A1"}, {Variant("C"), "C1"}}, {}, false);
  TppDataPipelineList list;
  PrepareDetailRun(list, {&master, detail.get()});
  std::vector<String> movesOnB;
  // Counts only the detail's moves made while the master stands on B, which tells a search for B
  // from a range that is already known.
  detail->OnMove = [&](Integer) {
    if (VarToStr(master.GetFieldValue("KEY")) == "B") movesOnB.push_back("move");
  };

  master.RemoveStateFlags(ppdaAllStates);
  master.First();
  while (!detail->GetEOF()) detail->Next();  // A's details, which leaves the cursor on C1
  master.Next();                              // on B
  // With both ends reported at once, a loop that reads until GetEOF takes no row for B, although
  // the cursor still stands on a real one.
  EXPECT_TRUE(detail->NoDetailMatch());
  EXPECT_TRUE(detail->GetBOF());
  EXPECT_TRUE(detail->GetEOF());
  EXPECT_EQ(detail->Cursor(), 0);  // stopped before the gap, on A's last detail
  EXPECT_FALSE(movesOnB.empty());  // the first visit searched
  // Ranges are found by the master's record index, not by its key. B has an entry of its own that
  // says there are no details, which differs from having no entry.
  const TppLinkRange* range = detail->LinkRangeIndex()->Find(master.RecordIndex());
  ASSERT_NE(range, nullptr);
  EXPECT_EQ(range->First, TppLinkRange::NoDetails);
  EXPECT_EQ(range->Last, TppLinkRange::NoDetails);

  master.Next();
  // Cleared after the master has moved on to C, so that only moves of the following walk are
  // counted.
  movesOnB.clear();
  EXPECT_EQ(WalkMasterDetail(master, {detail.get()}), "A:A1|B:|C:C1");
  EXPECT_TRUE(movesOnB.empty());
}

TEST(MasterDetail, OneDetailThatKeepsEmptyMastersStopsTheSkip) {
  const Variant A("A"), B("B");
  for (bool secondSkips : {true, false}) {
    TppRowsPipeline master;
    master.SetData({"KEY"}, ppKeyRows({A, B}));
    auto first = MakeDetail(&master, {{A, "A1"}}, {}, true);
    auto second = MakeDetail(&master, {{A, "A2"}}, {}, secondSkips);
    TppDataPipelineList list;
    PrepareDetailRun(list, {&master, first.get(), second.get()});
    // The master holds its details for skipping only when both of them skip: two entries in the
    // first round, none in the second, where B stays in the walk as "B:/".
    EXPECT_EQ(master.DetailPipelines().size(), secondSkips ? 2u : 0u);
    EXPECT_EQ(WalkMasterDetail(master, {first.get(), second.get()}), secondSkips ? "A:A1/A2" : "A:A1/A2|B:/");
  }
}

TEST(MasterDetail, AMasterChainCannotLoopBack) {
  TppRowsPipeline a, b, c;
  b.SetMasterDataPipeline(&a);
  c.SetMasterDataPipeline(&b);
  // The chain is c to b to a, so making c the master of a would close a ring. The assignment is
  // refused and a stays without a master.
  a.SetMasterDataPipeline(&c);
  EXPECT_EQ(a.MasterDataPipeline(), nullptr);
  a.SetMasterDataPipeline(&a);
  EXPECT_EQ(a.MasterDataPipeline(), nullptr);
  b.SetMasterDataPipeline(&c);
  // A refused assignment keeps the master that was set before; it does not clear it.
  EXPECT_EQ(b.MasterDataPipeline(), &a);
  EXPECT_TRUE(c.IsInMasterChain(&a));
}

TEST(MasterDetail, AFreedMasterIsForgottenWithItsLinks) {
  auto master = std::make_unique<TppRowsPipeline>();
  auto detail = MakeDetail(master.get(), {}, {}, true);
  EXPECT_EQ(detail->GetLinkCount(), 1);
  // The detail outlives its master here. It must drop both the pointer and the link, or it would
  // still count as a detail of a freed pipeline.
  master.reset();
  EXPECT_EQ(detail->MasterDataPipeline(), nullptr);
  EXPECT_EQ(detail->GetLinkCount(), 0);
  EXPECT_FALSE(detail->IsDetail());
}
