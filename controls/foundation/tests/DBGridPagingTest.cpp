// Paging a shown data grid: a page-down moves the data at once but paints nothing then; the
// grid paints at the event loop's next turn, once for all the page-downs of that turn, and
// shows then the rows the data link holds.
#include <gtest/gtest.h>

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

}  // namespace
