// Datasets walked as a user walks them: scrolling, moving, the order of events, editing, inserting and
// cancelling.
#include <gtest/gtest.h>

#include <vector>

#include "platform/data/DataSource.h"
#include "platform/data/NumericFields.h"
#include "platform/data/StringFields.h"
#include "platform/data/tests/EventLog.h"
#include "platform/data/tests/MemDataSet.h"

namespace {

using Log = std::vector<String>;

// Walks an in-memory dataset through navigation, editing, bookmarks, filtering and master-detail
// use, and compares row IDs, states and logged entries with exact expectations. Rows made here are
// numbered from 1 and the cursor starts on the first, so an ID doubles as the row's original
// position. The dataset is named People, which is the prefix expected in error messages. Tests
// that look at notifications empty the log with Take after the setup, so that just the steps that
// follow are compared.
void Fill(TMemDataSet& ds, Integer rows) { FillNumberedRows(ds, "People", rows); }

// A filled dataset shown through a data source to a logging link, as a control sees it;
// with logDataSet the dataset's own events go to the same log.
struct LinkedDataSet {
  // The rows are filled in before the log is attached and before the source and link are
  // connected, so filling leaves no entries. Connecting the link does notify it, which is why
  // callers empty the log before the step they examine.
  LinkedDataSet(Integer rows, Integer buffers, bool logDataSet) : link(log, buffers) {
    Fill(ds, rows);
    if (logDataSet) log.Attach(ds);
    source.SetDataSet(&ds);
    link.SetDataSource(&source);
  }
  // The order of these members matters twice: tests unpack them by position with structured
  // bindings, and the link, which keeps a reference to the log, must be built after the log and
  // destroyed before it.
  TMemDataSet ds;
  TEventLog log;
  TDataSource source;
  TLogLink link;
};

// Restarts at the first row and leaves the cursor at Eof, so a caller loses its position. Rows
// that a filter hides do not appear in the result.
std::vector<Integer> Walk(TMemDataSet& ds) {
  std::vector<Integer> ids;
  for (ds.First(); !ds.Eof(); ds.Next()) ids.push_back(ds.FieldByName("ID")->AsInteger());
  return ids;
}

struct WalkCase {
  Integer bufferCount;
  // Holds one entry for each Next; the test itself puts the CheckBrowseMode entry in front of
  // each.
  Log expected;  // link notifications of Next x 5 over five rows, from the first row
};

class NavigationWithRing : public ::testing::TestWithParam<WalkCase> {};

TEST_P(NavigationWithRing, NextReportsScrollDistancesOfTheLinkWindow) {
  LinkedDataSet linked(5, GetParam().bufferCount, false);
  // Binding by reference keeps the names tied to the connected objects instead of copies of them.
  auto& [ds, log, source, link] = linked;
  EXPECT_EQ(ds.BufferCount(), GetParam().bufferCount);
  log.Take();
  std::vector<Integer> seen;
  for (int i = 0; i < 5; ++i) {
    ds.Next();
    seen.push_back(ds.FieldByName("ID")->AsInteger());
  }
  // Every move first asks the links to finish their edits.
  Log expected;
  for (const String& entry : GetParam().expected) {
    expected.push_back("link:CheckBrowseMode");
    expected.push_back(entry);
  }
  EXPECT_EQ(log.Take(), expected);
  // The fifth Next finds no further row, so ID 5 is seen twice and Eof becomes true.
  EXPECT_EQ(seen, (std::vector<Integer>{2, 3, 4, 5, 5}));
  EXPECT_TRUE(ds.Eof());
  // The window ends with its last filled slot active: index 0 for one buffer, 2 for three, and 4
  // for seven, because five rows fill no more than five slots.
  EXPECT_EQ(link.ActiveRecord(), std::min(GetParam().bufferCount, 5) - 1);
}

// The distance is how far the window shifted, not how far the cursor went. With three buffers the
// moves to rows 2 and 3 stay inside the window and report 0, the moves to rows 4 and 5 push it on
// by 1, and the last Next, which finds no row, reports 0. With seven buffers all rows fit and the
// window does not shift.
INSTANTIATE_TEST_SUITE_P(
    BufferCounts, NavigationWithRing,
    ::testing::Values(
        WalkCase{1, {"link:DataSetScrolled(1)", "link:DataSetScrolled(1)", "link:DataSetScrolled(1)",
                     "link:DataSetScrolled(1)", "link:DataSetScrolled(0)"}},
        WalkCase{3, {"link:DataSetScrolled(0)", "link:DataSetScrolled(0)", "link:DataSetScrolled(1)",
                     "link:DataSetScrolled(1)", "link:DataSetScrolled(0)"}},
        WalkCase{7, {"link:DataSetScrolled(0)", "link:DataSetScrolled(0)", "link:DataSetScrolled(0)",
                     "link:DataSetScrolled(0)", "link:DataSetScrolled(0)"}}));

TEST(DataSetNavigation, MoveByAnswersHowFarItMoved) {
  TMemDataSet ds;
  Fill(ds, 5);
  struct Case { Integer distance; Integer moved; Integer id; bool eof; bool bof; };
  // The cases form one walk, each starting where the one before ended, so they cannot be
  // reordered. From row 3 a move of 10 stops at row 5 after 2 rows and sets Eof; from row 2 a move
  // of -5 goes back 1 and sets Bof. The closing move of 0 leaves Bof as it was.
  const Case cases[] = {{2, 2, 3, false, false}, {10, 2, 5, true, false}, {1, 0, 5, true, false},
                        {-3, -3, 2, false, false}, {-5, -1, 1, false, true}, {0, 0, 1, false, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(ds.MoveBy(c.distance), c.moved) << c.distance;
    EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), c.id) << c.distance;
    EXPECT_EQ(ds.Eof(), c.eof) << c.distance;
    EXPECT_EQ(ds.Bof(), c.bof) << c.distance;
  }
  ds.Last();
  EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 5);
  // Last sets Eof at once, without a further Next that finds nothing.
  EXPECT_TRUE(ds.Eof());
  EXPECT_EQ(ds.RecordCount(), 5);
}

TEST(DataSetNavigation, EventsOfScrollingInOrder) {
  // Two buffers hold rows 1 and 2, so the first Next moves inside the window and reports a
  // distance of 0.
  LinkedDataSet linked(3, 2, true);
  auto& [ds, log, source, link] = linked;
  log.Take();
  ds.Next();
  ds.Last();
  ds.First();
  // Last and First report a changed dataset instead of a scroll distance. The link is notified
  // between BeforeScroll and AfterScroll, so an AfterScroll handler runs when the links have
  // already been told.
  EXPECT_EQ(log.Take(), (Log{"link:CheckBrowseMode", "BeforeScroll", "link:DataSetScrolled(0)", "AfterScroll",
                             "link:CheckBrowseMode", "BeforeScroll", "link:DataSetChanged", "AfterScroll",
                             "link:CheckBrowseMode", "BeforeScroll", "link:DataSetChanged", "AfterScroll"}));
}

TEST(DataSetEditing, EditAndPostInTheMiddleOfAWalk) {
  LinkedDataSet linked(5, 3, true);
  auto& [ds, log, source, link] = linked;
  ds.MoveBy(2);
  log.Take();
  ds.Edit();
  ds.FieldByName("NAME")->SetAsString("Changed");
  ds.Post();
  // Post asks the links for UpdateData before BeforePost fires, which lets a control hand over its
  // pending value before the handlers see the record. The nil entry comes from Edit and names no
  // single field, while the NAME entry comes from the assignment.
  EXPECT_EQ(log.Take(), (Log{"link:CheckBrowseMode", "BeforeEdit", "link:EditingChanged", "link:RecordChanged(nil)",
                             "AfterEdit", "link:RecordChanged(NAME)", "link:UpdateData", "link:CheckBrowseMode",
                             "BeforePost", "link:EditingChanged", "link:DataSetChanged", "AfterPost"}));
  EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 3);
  ds.Next();
  EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 4);
  // Leaving row 3 and coming back to it shows that the value outlives the edit.
  ds.First();
  ds.MoveBy(2);
  EXPECT_EQ(ds.FieldByName("NAME")->AsString(), "Changed");
}

TEST(DataSetEditing, InsertGoesBeforeTheCurrentRowAppendAtTheEnd) {
  TMemDataSet ds;
  Fill(ds, 3);
  TEventLog log;
  log.Attach(ds);
  ds.Next();
  log.Take();
  ds.Insert();
  EXPECT_EQ(ds.State(), dsInsert);
  ds.FieldByName("ID")->SetAsInteger(10);
  ds.Post();
  // NewRecord fires after BeforeScroll and before AfterInsert, so defaults set in it are in place
  // when AfterInsert runs. Post adds no scroll events of its own.
  EXPECT_EQ(log.Take(), (Log{"BeforeInsert", "BeforeScroll", "NewRecord", "AfterInsert", "AfterScroll",
                             "BeforePost", "AfterPost"}));
  EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 10);
  // The cursor stays on the posted row 10, and one step on is row 2, which was current when Insert
  // was called.
  ds.Next();
  EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 2);
  ds.Append();
  ds.FieldByName("ID")->SetAsInteger(11);
  ds.Post();
  EXPECT_EQ(Walk(ds), (std::vector<Integer>{1, 10, 2, 3, 11}));
}

// The row returned to is the one that was current when Insert was called, here row 2, and not the
// row that precedes it in order.
TEST(DataSetEditing, CancelOfAnInsertReturnsToTheRowBefore) {
  TMemDataSet ds;
  Fill(ds, 3);
  ds.Next();
  ds.Insert();
  ds.FieldByName("ID")->SetAsInteger(99);
  ds.Cancel();
  EXPECT_EQ(ds.State(), dsBrowse);
  EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 2);
  EXPECT_EQ(Walk(ds), (std::vector<Integer>{1, 2, 3}));
}

TEST(DataSetEditing, AFailedPostKeepsTheEditAndItsValues) {
  TMemDataSet ds;
  Fill(ds, 2);
  ds.Append();
  ds.FieldByName("ID")->SetAsInteger(7);
  // The failure is armed for a single Post, so the second call below succeeds with the same
  // pending values and needs no new Append.
  ds.FailNextPost("Key violation");
  try {
    ds.Post();
    // FAIL records a fatal failure and returns from the test; it throws nothing, so the catch
    // below cannot swallow it.
    FAIL() << "Post should fail";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "People: Key violation");
  }
  EXPECT_EQ(ds.State(), dsInsert);
  EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 7);
  // The refused row must not have reached the store, or the second Post would leave it there
  // twice.
  EXPECT_EQ(ds.StoredRowCount(), 2);
  ds.Post();
  EXPECT_EQ(Walk(ds), (std::vector<Integer>{1, 2, 7}));
}

// Repairs the record from inside the error event and asks for another attempt. It answers daRetry
// however often it is called, so the loop ends because the armed failure happens once.
class RetryOnce : public TObject {
 public:
  int calls = 0;
  void OnPostError(TDataSet* ds, EDatabaseError&, TDataAction& action) {
    ++calls;
    ds->FieldByName("NAME")->SetAsString("Fixed");
    action = daRetry;
  }
};

TEST(DataSetEditing, PostErrorEventMayRetry) {
  TMemDataSet ds;
  Fill(ds, 1);
  RetryOnce handler;
  ds.OnPostError = TDataSetErrorEvent(&handler, &RetryOnce::OnPostError);
  ds.Edit();
  ds.FailNextPost("Locked");
  ds.Post();
  // One call means that the second attempt went through without raising the event again.
  EXPECT_EQ(handler.calls, 1);
  EXPECT_EQ(ds.State(), dsBrowse);
  EXPECT_EQ(ds.FieldByName("NAME")->AsString(), "Fixed");
}

TEST(DataSetEditing, RequiredAndReadOnlyFields) {
  TMemDataSet ds;
  Fill(ds, 1);
  ds.FieldByName("NAME")->SetRequired(true);
  ds.Append();
  ds.FieldByName("ID")->SetAsInteger(2);
  // The inner try compares the message and rethrows, so the outer macro still sees the exception;
  // a Post that throws nothing fails the test too.
  EXPECT_THROW(
      {
        try {
          ds.Post();
        } catch (const EDatabaseError& e) {
          EXPECT_EQ(e.Message(), "People: Field 'NAME' must have a value");
          throw;
        }
      },
      EDatabaseError);
  // The appended row cannot be posted without NAME, so it has to be dropped before the test goes
  // on with the stored row.
  ds.Cancel();
  ds.FieldByName("ID")->SetReadOnly(true);
  ds.Edit();
  try {
    ds.FieldByName("ID")->SetAsInteger(5);
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "People: Field 'ID' cannot be modified");
  }
  // Back in browse state, the write below is refused because of the state. It uses NAME because ID
  // is now read-only and could be refused for that reason instead.
  ds.Cancel();
  try {
    ds.FieldByName("NAME")->SetAsString("x");
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "People: Dataset not in edit or insert mode");
  }
  try {
    ds.FieldByName("MISSING");
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "People: Field 'MISSING' not found");
  }
  // FindField answers null for an unknown name where FieldByName throws, and the lookup ignores
  // case, so "name" finds NAME.
  EXPECT_EQ(ds.FindField("missing"), nullptr);
  EXPECT_EQ(ds.FindField("name"), ds.FieldByName("NAME"));
}

TEST(DataSetEditing, DeletingTheCurrentRowMovesToTheNextOrThePrior) {
  TMemDataSet ds;
  Fill(ds, 3);
  TEventLog log;
  log.Attach(ds);
  ds.Next();
  log.Take();
  ds.Delete();
  EXPECT_EQ(log.Take(), (Log{"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}));
  // Of rows 1, 2 and 3, deleting 2 moves on to 3; deleting 3, the last, falls back to 1; deleting
  // 1 empties the dataset, which is then at both ends and refuses another Delete.
  EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 3);
  ds.Delete();
  EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 1);
  ds.Delete();
  EXPECT_TRUE(ds.IsEmpty());
  EXPECT_TRUE(ds.Eof() && ds.Bof());
  EXPECT_THROW(ds.Delete(), EDatabaseError);
}

TEST(DataSetBookmarks, SurviveEditsInsertsAndDeletesOfOtherRows) {
  TMemDataSet ds;
  Fill(ds, 5);
  ds.MoveBy(3);
  // Marks the row with ID 4. The insert of ID 0 and the delete of ID 1 that follow both happen in
  // front of it.
  TBookmark mark = ds.GetBookmark();
  ds.First();
  ds.Insert();
  ds.FieldByName("ID")->SetAsInteger(0);
  ds.Post();
  ds.Next();
  ds.Delete();
  ds.GotoBookmark(mark);
  EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 4);
  EXPECT_TRUE(ds.BookmarkValid(mark));
  ds.First();
  EXPECT_LT(ds.CompareBookmarks(ds.GetBookmark(), mark), 0);
  // An empty bookmark compares as greater than one that marks a row.
  EXPECT_EQ(ds.CompareBookmarks(TBookmark(), mark), 1);
  // The cursor went to the first row for the comparison, so it has to return here for Delete to
  // remove the marked row.
  ds.GotoBookmark(mark);
  ds.Delete();
  EXPECT_FALSE(ds.BookmarkValid(mark));
  EXPECT_THROW(ds.GotoBookmark(mark), EDatabaseError);
}

TEST(DataSetBookmarks, FindTheirRowsAcrossAppendsInsertsAndDeletes) {
  TMemDataSet ds;
  Fill(ds, 4);
  std::vector<TBookmark> marks;
  for (ds.First(); !ds.Eof(); ds.Next()) marks.push_back(ds.GetBookmark());
  // The bookmark is taken after Post, when the new row is stored, and its place in marks keeps the
  // link between index and ID.
  auto append = [&](Integer id) {
    ds.Append();
    ds.FieldByName("ID")->SetAsInteger(id);
    ds.Post();
    marks.push_back(ds.GetBookmark());
  };
  append(5);
  ds.First();
  ds.Insert();
  // This row gets no bookmark, because an extra entry would break the rule that marks[i] belongs
  // to ID i + 1.
  ds.FieldByName("ID")->SetAsInteger(0);
  ds.Post();
  append(6);
  ds.GotoBookmark(marks[1]);
  ds.Delete();
  append(7);
  // marks[i] is the row with ID i + 1; the second one is gone.
  for (size_t i = 0; i < marks.size(); ++i) {
    // Starting from the first row means that GotoBookmark has to find its target instead of
    // already standing on it.
    ds.First();
    if (i == 1) {
      EXPECT_FALSE(ds.BookmarkValid(marks[i]));
      continue;
    }
    ds.GotoBookmark(marks[i]);
    EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), static_cast<Integer>(i) + 1);
  }
}

class EvenOnly : public TObject {
 public:
  int calls = 0;
  bool fail = false;
  void Filter(TDataSet* ds, bool& accept) {
    ++calls;
    if (fail) throw Exception("filter failed");
    // While the filter runs, field reads answer from the row being judged, which need not be the
    // row the user is on.
    accept = ds->FieldByName("ID")->AsInteger() % 2 == 0;
  }
};

TEST(DataSetFilter, OnFilterRecordHidesRowsAndAFailingHandlerRefusesThem) {
  TMemDataSet ds;
  Fill(ds, 6);
  EvenOnly filter;
  ds.SetOnFilterRecord(TFilterRecordEvent(&filter, &EvenOnly::Filter));
  ds.SetFiltered(true);
  EXPECT_EQ(Walk(ds), (std::vector<Integer>{2, 4, 6}));
  EXPECT_EQ(ds.RecordCount(), 3);
  ds.Last();
  // Hidden rows do not count as distance: from 6 the move passes 4 and stops at 2, which makes -2.
  EXPECT_EQ(ds.MoveBy(-5), -2);
  EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 2);

  std::vector<String> reported;
  // An exception in the filter goes to this application-wide handler and not to the caller of
  // First.
  SetApplicationExceptionHandler([&](std::exception_ptr e) { reported.push_back(ExceptionMessage(e)); });
  filter.fail = true;
  ds.First();
  EXPECT_TRUE(ds.IsEmpty());
  // The one First tries all six stored rows and each refusal is reported separately.
  EXPECT_EQ(reported.size(), 6u);
  EXPECT_EQ(reported.front(), "filter failed");
  // The handler captures a local vector by reference, so it must be removed before the test
  // returns.
  SetApplicationExceptionHandler(nullptr);
  filter.fail = false;
  ds.SetFiltered(false);
  EXPECT_EQ(ds.RecordCount(), 6);
}

TEST(DataSetControls, DisableControlsNestsAndEnableSendsOneChange) {
  LinkedDataSet linked(4, 1, false);
  auto& [ds, log, source, link] = linked;
  log.Take();
  ds.DisableControls();
  ds.DisableControls();
  ds.Next();
  ds.Edit();
  ds.FieldByName("NAME")->SetAsString("x");
  ds.Post();
  // Two DisableControls calls need two EnableControls calls; the first one lowers the nesting and
  // still sends nothing.
  ds.EnableControls();
  EXPECT_TRUE(ds.ControlsDisabled());
  EXPECT_TRUE(log.Take().empty());
  ds.EnableControls();
  EXPECT_FALSE(ds.ControlsDisabled());
  // A single DataSetChanged stands for the move, the edit and the post together, so links must
  // reread everything on it.
  EXPECT_EQ(log.Take(), (Log{"link:DataSetChanged"}));
}

TEST(DataSetMasterDetail, DetailFollowsTheMasterRow) {
  TMemDataSet master;
  Fill(master, 3);
  TMemDataSet detail;
  detail.SetName("Lines");
  detail.FieldDefs()->Add("MASTER", ftInteger);
  detail.FieldDefs()->Add("LINE", ftInteger);
  detail.Open();
  // Pairs of MASTER and LINE, stored interleaved so that following the master has to select rows
  // and not just take a run of them. They are added before the master is connected.
  for (auto [m, l] : std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {1, 2}, {3, 1}, {2, 2}, {2, 3}}) {
    detail.Append();
    detail.FieldByName("MASTER")->SetAsInteger(m);
    detail.FieldByName("LINE")->SetAsInteger(l);
    detail.Post();
  }
  TDataSource masterSource;
  masterSource.SetDataSet(&master);
  detail.SetMasterSource(&masterSource);
  detail.SetMasterFields("ID", "MASTER");
  TEventLog log;
  TDataSource detailSource;
  detailSource.SetDataSet(&detail);
  TLogLink link(log, 1);
  link.SetDataSource(&detailSource);
  log.Take();

  // Reads from the current row instead of calling First at the start, so it also shows that the
  // master's move put the detail on its first row. The closing First restores that position for
  // the next call.
  auto lines = [&] {
    std::vector<Integer> result;
    for (; !detail.Eof(); detail.Next()) result.push_back(detail.FieldByName("LINE")->AsInteger());
    detail.First();
    return result;
  };
  EXPECT_EQ(lines(), (std::vector<Integer>{1, 2}));
  // Reading the lines logged its own moves, which must go before the master's move is examined.
  log.Take();
  master.Next();
  // Once for the master's move (through the master link), once for the detail's First.
  EXPECT_EQ(log.Take(), (Log{"link:CheckBrowseMode", "link:CheckBrowseMode", "link:DataSetChanged"}));
  EXPECT_EQ(lines(), (std::vector<Integer>{1, 2, 3}));
  EXPECT_EQ(detail.RecordCount(), 3);
  // An edit pending in the detail is posted before the master moves on.
  detail.Edit();
  // Under master 2 this changes the first line from 1 to 9, and no Post follows here; the master's
  // Next does it.
  detail.FieldByName("LINE")->SetAsInteger(9);
  master.Next();
  EXPECT_EQ(detail.State(), dsBrowse);
  EXPECT_EQ(lines(), (std::vector<Integer>{1}));
  master.Prior();
  // Returning to master 2 finds 9, 2, 3, so the pending value was stored under the master row it
  // was entered for.
  EXPECT_EQ(lines(), (std::vector<Integer>{9, 2, 3}));
}

}  // namespace
