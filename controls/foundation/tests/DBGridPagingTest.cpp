// Paging a shown data grid: a page-down moves the data at once but paints nothing then; the
// grid paints at the event loop's next turn, once for all the page-downs of that turn, and
// shows then the rows the data link holds: the pixels a scroll moved and the rows painted
// into them are what a whole repaint shows. Edits and moves of the current row repaint too.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>
#include <memory>
#include <vector>

#include "controls/foundation/DBGrid.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/data/tests/MemDataSet.h"
#include "platform/gui/Form.h"
#include "platform/gui/Messages.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/GuiTestSupport.h"

namespace {

// The data cells as they are drawn: AMOUNT's values, top to bottom.
struct DrawnCells : TObject {
  std::vector<Integer> amounts;
  long cells = 0;
  void Drawn(TObject*, const TRect&, TField* field, TGridDrawState) {
    ++cells;
    if (field->FieldName() == "AMOUNT") amounts.push_back(field->AsInteger());
  }
};

class DBGridPaging : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApplication();
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 600, 500);
    data = std::make_unique<TMemDataSet>();
    data->FieldDefs()->Add("NAME", ftString, 12);
    data->FieldDefs()->Add("AMOUNT", ftInteger, 0);
    data->Open();
    for (int i = 1; i <= kRows; ++i) {
      data->Append();
      data->FieldByName("NAME")->SetAsString("Row " + std::to_string(i));
      data->FieldByName("AMOUNT")->SetAsInteger(i);
      data->Post();
    }
    data->First();
    source = std::make_unique<TDataSource>();
    source->SetDataSet(data.get());
    grid = new TwwDBGrid(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(10, 10, 400, 300);
    grid->SetDataSource(source.get());
    grid->OnDrawDataCell = TwwDrawDataCellEvent(&drawn, &DrawnCells::Drawn);
    form->Show();
    TestKit::ProcessMessages();
  }
  void TearDown() override {
    form.reset();
    source.reset();
    data.reset();
  }
  void PageDown() { grid->Perform(WM_VSCROLL, SB_PAGEDOWN, 0); }
  // The grid as the screen shows it, once what waits to be painted is painted.
  QImage Shown() {
    TestKit::ProcessMessages();
    return grid->Widget()->grab().toImage();
  }
  // The grid painted whole, from nothing.
  QImage RepaintedWhole() {
    grid->Invalidate();
    return Shown();
  }
  void Forget() {
    drawn.amounts.clear();
    drawn.cells = 0;
  }
  // What one paint of the grid shows: each visible row once, consecutive rows holding the
  // current record.
  void ExpectOnePaintShowingTheCurrentPage() {
    const Integer rows = grid->VisibleRowCount();
    ASSERT_GT(rows, 3);
    EXPECT_EQ(drawn.cells, rows * 2);
    ASSERT_EQ(static_cast<Integer>(drawn.amounts.size()), rows);
    for (std::size_t i = 1; i < drawn.amounts.size(); ++i) EXPECT_EQ(drawn.amounts[i], drawn.amounts[i - 1] + 1);
    const Integer current = data->FieldByName("AMOUNT")->AsInteger();
    EXPECT_LE(drawn.amounts.front(), current);
    EXPECT_GE(drawn.amounts.back(), current);
  }

  static constexpr int kRows = 200;
  std::unique_ptr<TForm> form;
  std::unique_ptr<TMemDataSet> data;
  std::unique_ptr<TDataSource> source;
  TwwDBGrid* grid = nullptr;
  DrawnCells drawn;
};

// From the first row a page-down moves a page on, one row past the rows in view: the grid
// scrolls by that row and paints, at the next turn, the rows that changed and no others.
TEST_F(DBGridPaging, APageDownPaintsAtTheNextTurnOnlyTheRowsThatChanged) {
  const Integer rows = grid->VisibleRowCount();
  Forget();
  PageDown();
  const Integer current = data->FieldByName("AMOUNT")->AsInteger();
  EXPECT_EQ(current, 1 + rows);
  EXPECT_EQ(drawn.cells, 0);  // nothing painted while the message is handled
  TestKit::ProcessMessages();
  ASSERT_FALSE(drawn.amounts.empty());
  EXPECT_LT(static_cast<Integer>(drawn.amounts.size()), rows);
  EXPECT_EQ(drawn.amounts.back(), current);
  for (Integer amount : drawn.amounts) {
    EXPECT_GT(amount, current - rows);  // a row in view
    EXPECT_LE(amount, current);
  }
}

TEST_F(DBGridPaging, PageDownsOfOneTurnPaintOnceTheLastPage) {
  const Integer rows = grid->VisibleRowCount();
  Forget();
  for (int i = 0; i < 3; ++i) PageDown();
  EXPECT_EQ(drawn.cells, 0);
  TestKit::ProcessMessages();
  EXPECT_EQ(data->FieldByName("AMOUNT")->AsInteger(), 1 + 3 * rows);
  ExpectOnePaintShowingTheCurrentPage();
  // To the end: the last page shows the last row.
  while (!data->Eof()) PageDown();
  Forget();
  TestKit::ProcessMessages();
  ExpectOnePaintShowingTheCurrentPage();
  EXPECT_EQ(drawn.amounts.back(), kRows);
  // And back up: the first page again.
  while (!data->Bof()) grid->Perform(WM_VSCROLL, SB_PAGEUP, 0);
  Forget();
  TestKit::ProcessMessages();
  ExpectOnePaintShowingTheCurrentPage();
  EXPECT_EQ(drawn.amounts.front(), 1);
}

// Each way of scrolling, from the first page on: what the scroll kept and what it painted
// anew show, pixel for pixel, what painting the whole grid shows, and the rows of the data.
TEST_F(DBGridPaging, AScrolledGridShowsWhatAWholeRepaintShows) {
  grid->SetOptions(grid->Options() + dgAlwaysShowSelection);
  const Integer rows = grid->VisibleRowCount();
  struct Step {
    const char* name;
    WPARAM code;
  };
  const Step steps[] = {{"page down from the first row", SB_PAGEDOWN}, {"page down", SB_PAGEDOWN},
                        {"line down", SB_LINEDOWN},                     {"page up", SB_PAGEUP},
                        {"line up", SB_LINEUP},                         {"page down again", SB_PAGEDOWN}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    grid->Perform(WM_VSCROLL, step.code, 0);
    const QImage scrolled = Shown();
    Forget();
    const QImage whole = RepaintedWhole();
    EXPECT_TRUE(scrolled == whole);
    ExpectOnePaintShowingTheCurrentPage();
  }
  // The last page-down left the current row at the bottom, one page and a line on.
  EXPECT_EQ(drawn.amounts.back(), data->FieldByName("AMOUNT")->AsInteger());
  EXPECT_EQ(static_cast<Integer>(drawn.amounts.size()), rows);
}

// Not scrolls: a value edited in the current row and the current row moved inside the page
// repaint what they change, at once or at the next turn, and nothing is left stale.
TEST_F(DBGridPaging, EditsAndMovesInsideThePageRepaintWhatTheyChange) {
  grid->SetOptions(grid->Options() + dgAlwaysShowSelection);
  data->MoveBy(3);
  QImage before = Shown();
  data->Edit();
  data->FieldByName("AMOUNT")->SetAsInteger(987654);
  data->Post();
  QImage after = Shown();
  EXPECT_FALSE(after == before) << "the edited value shows";
  EXPECT_TRUE(after == RepaintedWhole());

  before = Shown();
  data->Next();
  after = Shown();
  EXPECT_FALSE(after == before) << "the highlight moved";
  EXPECT_TRUE(after == RepaintedWhole());
  Forget();
  RepaintedWhole();
  ASSERT_EQ(static_cast<Integer>(drawn.amounts.size()), grid->VisibleRowCount());
  EXPECT_EQ(drawn.amounts[3], 987654);
}

}  // namespace
