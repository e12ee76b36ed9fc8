// The data grid's core on a real form offscreen over an in-memory dataset and a real table: columns from
// Selected lines and from the visible fields, the layout's widths and heights worked out from
// the fonts independently, the field map's growth and limit, rows in step with the link's
// buffer, and the row and cell events.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>

#include "adsdb/tests/AdsFixture.h"
#include "controls/foundation/DBGridCore.h"
#include "controls/foundation/tests/TypedData.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/data/NumericFields.h"
#include "platform/data/tests/MemDataSet.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Form.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/ScrollBars.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/WinControl.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/SysUtils.h"

namespace {

// Opens the protected hooks and logs every cell drawn, as (column, row).
class TOpenGrid : public TwwCustomDBGrid {
 public:
  using TwwCustomDBGrid::ColWidthsChanged;
  using TwwCustomDBGrid::DoMouseWheel;
  using TwwCustomDBGrid::FitHeightToRows;
  using TwwCustomDBGrid::HorzScrollBarNeeded;
  // Sets the design-time state by hand, so that a test can reach behaviour the grid keeps for the
  // form designer.
  void SetDesigning(bool on) { SetComponentState(csDesigning, on); }
  using TwwCustomDBGrid::TimedScroll;
  using TwwCustomDBGrid::TScrollDirection;
  static constexpr TScrollDirection sdDown = TwwCustomDBGrid::sdDown;
  using TwwCustomDBGrid::TwwCustomDBGrid;
  // A set, so a cell painted twice counts once. It tells which cells were drawn, not how often.
  std::set<std::pair<Integer, Integer>> drawn;

 protected:
  // The base drawing is not called; a cell leaves its coordinates here and nothing on the canvas.
  void DrawCell(Integer ACol, Integer ARow, TRect, TGridDrawState) override { drawn.insert({ACol, ARow}); }
};

// Answers no record numbers, as a dataset over a server cursor does.
class TUnsequencedData : public TMemDataSet {
 public:
  using TMemDataSet::TMemDataSet;
  bool IsSequenced() override { return false; }
};

// A detail dataset that publishes its master source, as the library's datasets do.
class TDetailData : public TMemDataSet {
  KOVAR_CLASS(TDetailData, TMemDataSet)
 public:
  explicit TDetailData(TComponent* AOwner = nullptr) : TMemDataSet(AOwner) {}
  static void Publish(TPublisher<TDetailData>& p) {
    p.Property("MasterSource", &TDetailData::MasterSource, &TDetailData::SetMasterSource);
  }
};

// The comparison covers all four values, and the stream operator below lets a failed check print
// the bars in readable form.
struct BarInfo {
  Integer min, max, page, pos;
  bool operator==(const BarInfo&) const = default;
};
std::ostream& operator<<(std::ostream& os, const BarInfo& b) {
  return os << b.min << ".." << b.max << " page " << b.page << " at " << b.pos;
}

struct EventCounts : TObject {
  int rows = 0, cells = 0, tops = 0;
  void Row(TObject*) { ++rows; }
  void Cell(TObject*) { ++cells; }
  void Top(TObject*) { ++tops; }
};

// Measures with a font of its own, so the grid's arithmetic is checked against an
// independent reading of the same font.
Integer WidthIn(TFont* font, const String& text) {
  // The bitmap is one pixel in size because it is needed just for its canvas, which measures text
  // without drawing it.
  TBitmap bitmap(1, 1);
  bitmap.Canvas()->SetFont(font);
  return bitmap.Canvas()->TextWidth(text);
}
Integer HeightIn(TFont* font) {
  TBitmap bitmap(1, 1);
  bitmap.Canvas()->SetFont(font);
  return bitmap.Canvas()->TextHeight("W");
}

class DBGridCore : public ::testing::Test {
 protected:
  // The dataset stays closed here, and the grid is not yet connected. Each test chooses whether to
  // open or to connect first, since the grid treats its Selected lines differently while the link
  // is closed. Showing the form creates the window handle that the scroll bar and paint checks
  // need.
  void SetUp() override {
    EnsureGuiApplication();
    form.reset(new TForm(nullptr));
    form->SetBounds(0, 0, 600, 400);
    data = std::make_unique<TMemDataSet>();
    // Shaped as the import template table.
    data->FieldDefs()->Add("TABLENAME", ftString, 20);
    data->FieldDefs()->Add("SEQ_NO", ftInteger, 0);
    data->FieldDefs()->Add("COLUMN_NO", ftString, 3);
    data->FieldDefs()->Add("FIELD_CODE", ftString, 20);
    data->FieldDefs()->Add("MAP_COLUMN_NO", ftString, 3);
    source = std::make_unique<TDataSource>();
    source->SetDataSet(data.get());
    grid = new TOpenGrid(form.get());
    grid->SetParent(form.get());
    form->Show();
    ASSERT_TRUE(grid->HandleAllocated());
  }
  // The form goes first and takes the grid it owns with it, then the source, then the dataset, so
  // each object is freed before the one it refers to.
  void TearDown() override {
    form.reset();
    source.reset();
    data.reset();
  }
  // SEQ_NO counts from 1, so after one call on an empty dataset it equals the record's position,
  // and SeqNo can be compared directly with scroll positions. The dataset ends on its first
  // record.
  void AddRows(int n) {
    for (int i = 1; i <= n; ++i) {
      data->Append();
      data->FieldByName("SEQ_NO")->SetAsInteger(i);
      data->FieldByName("COLUMN_NO")->SetAsString("A");
      data->Post();
    }
    data->First();
  }
  // Room for exactly `rows` data rows under the title.
  void RoomFor(int rows) {
    // Adds up the title row, each data row with its line, one more line, and what the window
    // border takes from the client area. With a title of 20, rows of 16, lines of 1 and a border
    // of 4, five rows need 20 + 85 + 1 + 4 = 110. It reads the current row heights, so it must be
    // called again after they change.
    const Integer height = grid->RowHeights(0) + rows * (grid->DefaultRowHeight() + grid->GridLineWidth()) +
                           grid->GridLineWidth() + (grid->Height() - grid->ClientRect().Height());
    grid->SetBounds(0, 0, 400, height);
  }
  BarInfo Bar() {
    SCROLLINFO info;
    info.fMask = SIF_ALL;
    EXPECT_TRUE(GetScrollInfo(grid->Handle(), SB_VERT, info));
    return {info.nMin, info.nMax, static_cast<Integer>(info.nPage), info.nPos};
  }
  void VScroll(WPARAM code, Integer pos = 0) {
    // The message carries the scroll code in the low word and the thumb position in the high word,
    // so the position is cut to 16 bits before it is shifted.
    grid->Perform(WM_VSCROLL, code | (static_cast<WPARAM>(pos & 0xFFFF) << 16), 0);
  }
  Integer SeqNo() { return data->FieldByName("SEQ_NO")->AsInteger(); }
  // Settles pending paints, runs the step, paints what it left pending and answers every cell
  // drawn meanwhile.
  template <class Step>
  std::set<std::pair<Integer, Integer>> DrawnBy(Step step) {
    // Earlier paints are flushed before the log is cleared; otherwise cells left over from the
    // preparation would be counted as drawn by the step.
    grid->Update();
    TestKit::ProcessMessages();
    grid->drawn.clear();
    step();
    grid->Update();
    TestKit::ProcessMessages();
    return grid->drawn;
  }
  // The cells of rows that are in view.
  std::set<std::pair<Integer, Integer>> RowCells(std::initializer_list<Integer> rows) {
    std::set<std::pair<Integer, Integer>> cells;
    for (Integer row : rows)
      for (Integer col = 0; col < grid->ColCount(); ++col)
        if (!grid->CellRect(col, row).IsEmpty()) cells.insert({col, row});
    return cells;
  }
  // A line holds field name, width in characters, title and read-only flag, parted by tabs; the
  // later parts may be left out. The grid's old lines are cleared first.
  void SetSelected(std::initializer_list<const char*> lines) {
    grid->Selected()->Clear();
    for (const char* line : lines) grid->Selected()->Add(line);
  }

  std::unique_ptr<TForm> form;
  std::unique_ptr<TMemDataSet> data;
  std::unique_ptr<TDataSource> source;
  // Owned by the form, so it is not freed here and must not be used once the form is reset.
  TOpenGrid* grid = nullptr;
};

TEST_F(DBGridCore, TheImportGridShowsItsSelectedLinesWithTwoLineTitles) {
  grid->SetUseTFields(false);
  grid->SetTitleLines(2);
  SetSelected({"SEQ_NO\t10\tSEQ_NO", "COLUMN_NO\t10\tCOLUMN_NO", "NO_SUCH_FIELD\t5\tGone",
               "MAP_COLUMN_NO\t12\tCOLUMN_NO ~ CODE DESCRIPTION"});
  grid->SetDataSource(source.get());
  EXPECT_EQ(grid->Selected()->Count(), 4) << "a missing field's line stays while the link is closed";
  data->Open();
  ASSERT_EQ(grid->Selected()->Count(), 3) << "and is deleted when it opens";
  ASSERT_EQ(grid->GetFieldCount(), 3);
  EXPECT_EQ(grid->ColCount(), 4);
  EXPECT_EQ(grid->GetField(0)->FieldName(), "SEQ_NO");
  EXPECT_EQ(grid->GetField(1)->FieldName(), "COLUMN_NO");
  EXPECT_EQ(grid->GetField(2)->FieldName(), "MAP_COLUMN_NO");

  const Integer zero = WidthIn(grid->Font(), "0");
  // The "~" breaks the title into two lines and the blanks around it stay with their halves. The
  // wider half plus 4 pixels is the least width the column may have.
  const Integer title = std::max(WidthIn(grid->TitleFont(), "COLUMN_NO "), WidthIn(grid->TitleFont(), " CODE DESCRIPTION")) + 4;
  EXPECT_EQ(grid->ColWidths(0), 11);
  EXPECT_EQ(grid->ColWidths(3), std::max(12 * zero + 4, title));
  const Integer w = HeightIn(grid->Font());
  EXPECT_EQ(grid->RowHeights(0), 2 * HeightIn(grid->TitleFont()) + 4);
  EXPECT_EQ(grid->DefaultRowHeight(), w + 3);

  // With dgNoLimitColSize the title no longer sets a minimum, so the twelve characters of the line
  // decide. Without row lines the title row gains a pixel and the data rows lose one.
  grid->SetOptions(grid->Options() + dgNoLimitColSize - dgRowLines);
  EXPECT_EQ(grid->ColWidths(3), 12 * zero + 4);
  EXPECT_EQ(grid->RowHeights(0), 2 * HeightIn(grid->TitleFont()) + 5);
  EXPECT_EQ(grid->DefaultRowHeight(), w + 2);
  grid->SetRowHeightPercent(150);
  // The percentage applies to the finished row height and is rounded down: a height of 15 at 150
  // percent gives 22.
  EXPECT_EQ(grid->DefaultRowHeight(), (w + 2) * 150 / 100);
}

TEST_F(DBGridCore, LayoutRules) {
  grid->SetUseTFields(false);
  SetSelected({"SEQ_NO\t10", "COLUMN_NO\t3\tCol\tT"});
  grid->SetDataSource(source.get());
  data->Open();
  // ColumnByIndex counts data columns from 0, while TabStops and ColWidths count grid columns,
  // where 0 is the indicator. The first field is therefore index 0 here and column 1 there.
  EXPECT_EQ(grid->ColumnByIndex(0)->FieldName(), "SEQ_NO");
  EXPECT_TRUE(grid->TabStops(1));
  EXPECT_FALSE(grid->TabStops(2)) << "the read-only flag of the line";
  EXPECT_TRUE(grid->ColumnByFieldName("column_no")->ReadOnly());
  EXPECT_FALSE(grid->DummyColumn()->ReadOnly());
  // An unknown name gives the shared dummy column and not null, so a caller can use the answer
  // without testing it.
  EXPECT_EQ(grid->ColumnByFieldName("nothing"), grid->DummyColumn());

  // The user widens the first column: the line keeps its field and gets an empty title.
  grid->SetColWidths(1, 100);
  grid->ColWidthsChanged();
  const Integer w0 = WidthIn(grid->Font(), "0");
  // Pixels are turned back into characters: 4 pixels of margin come off, a small allowance for
  // wide fonts is added, and the rest is divided by the width of "0", rounding down. With a "0" of
  // 7 pixels the allowance is 0 and 96 / 7 gives 13; with one of 10 it is 2 and 98 / 10 gives 9.
  const Integer chars = (100 + std::max<Integer>(0, w0 / 2 - 3) - 4) / w0;
  EXPECT_EQ(grid->Selected()->Strings(0), "SEQ_NO\t" + IntToStr(chars) + "\t");
  // The second line is written back as well, though nobody resized its column, and it must keep
  // its title and its read-only flag.
  EXPECT_EQ(grid->Selected()->Strings(1), "COLUMN_NO\t" + IntToStr((grid->ColWidths(2) + std::max<Integer>(0, w0 / 2 - 3) - 4) / w0) + "\tCol\tT");

  const Integer rowHeight = grid->DefaultRowHeight();
  // Values out of range are corrected and not refused: 0 percent becomes 100, 0 title lines become
  // 1 and a negative footer height becomes 0.
  grid->SetRowHeightPercent(0);
  EXPECT_EQ(grid->RowHeightPercent(), 100);
  EXPECT_EQ(grid->DefaultRowHeight(), rowHeight);
  grid->SetTitleLines(0);
  EXPECT_EQ(grid->TitleLines(), 1);
  grid->SetFooterHeight(-5);
  EXPECT_EQ(grid->FooterHeight(), 0);

  // A width that is not a number fails, and the next valid change lays the grid out again.
  SetSelected({"SEQ_NO\tten"});
  // Replacing the lines alone raises nothing; the bad width shows up when the next setter lays the
  // grid out. That failure must not block later layouts, which the valid lines below prove.
  EXPECT_THROW(grid->SetTitleLines(3), Exception);
  SetSelected({"SEQ_NO\t2", "COLUMN_NO\t2"});
  grid->SetTitleLines(2);
  EXPECT_EQ(grid->ColCount(), 3);
}

TEST_F(DBGridCore, VisibleFieldsAreTheColumnsAndMovingOneMovesTheField) {
  data->Open();
  // Hidden before the grid is connected, so TABLENAME gets no column and SEQ_NO, field 1 of the
  // dataset, becomes grid column 1.
  data->FieldByName("TABLENAME")->SetVisible(false);
  grid->SetDataSource(source.get());
  ASSERT_EQ(grid->GetFieldCount(), 4);
  EXPECT_EQ(grid->GetField(0)->FieldName(), "SEQ_NO");
  EXPECT_EQ(grid->ColWidths(1), std::max(WidthIn(grid->Font(), "0") * data->FieldByName("SEQ_NO")->DisplayWidth() + 4,
                                          WidthIn(grid->TitleFont(), "SEQ_NO") + 4));
  // Grid column 3 shows FIELD_CODE, whose field index is 3 because the hidden TABLENAME still
  // counts. SEQ_NO takes over that index, and GetField, which counts visible fields from 0, finds
  // it at 2.
  grid->MoveColumn(1, 3);
  EXPECT_EQ(data->FieldByName("SEQ_NO")->Index(), 3);
  EXPECT_EQ(grid->GetField(2)->FieldName(), "SEQ_NO");
}

TEST_F(DBGridCore, ACalculatedColumnIsATabStopOnlyWhenCalculatedFieldsAreEdited) {
  TMemDataSet calc;
  calc.FieldDefs()->Add("ID", ftInteger);
  // The fields are made by hand because a field definition alone gives a data field, and this test
  // needs a calculated one beside it.
  auto* id = new TIntegerField(&calc);
  id->SetFieldName("ID");
  id->SetDataSet(&calc);
  auto* twice = new TIntegerField(&calc);
  twice->SetFieldName("DOUBLE");
  twice->SetFieldKind(fkCalculated);
  twice->SetDataSet(&calc);
  TDataSource calcSource;
  calcSource.SetDataSet(&calc);
  grid->SetDataSource(&calcSource);
  calc.Open();
  ASSERT_EQ(grid->GetFieldCount(), 2);
  EXPECT_TRUE(grid->TabStops(1));
  EXPECT_FALSE(grid->TabStops(2));
  grid->SetEditCalculated(true);
  EXPECT_TRUE(grid->TabStops(2));
  id->SetReadOnly(true);
  grid->SetEditCalculated(false);
  EXPECT_FALSE(grid->TabStops(1)) << "a read-only field";
  // The source and dataset are local and die before the fixture's grid, so the grid is
  // disconnected first.
  grid->SetDataSource(nullptr);
}

TEST_F(DBGridCore, TheFieldMapGrowsByDoublingUpToItsLimit) {
  data->Open();
  TwwGridDataLink* link = grid->DataLink();
  grid->SetUseTFields(false);
  grid->SetDataSource(source.get());
  // Drops what connecting the source has mapped, so that growth is measured from an empty map with
  // capacity 0.
  link->ClearMapping();
  EXPECT_FALSE(link->AddFieldToMap("NO_SUCH_FIELD"));
  EXPECT_EQ(link->MapCapacity(), 0) << "a missing field changes nothing";
  std::vector<Integer> capacities;
  for (Integer i = 0; i < kGridFieldMapLimit; ++i) {
    ASSERT_TRUE(link->AddFieldToMap("SEQ_NO"));
    // A capacity is noted when it differs from the last one, which leaves just the growth steps.
    // Doubling runs from 8 to 8192; the next step would be 16384 and is cut to the limit of 16380.
    if (capacities.empty() || capacities.back() != link->MapCapacity()) capacities.push_back(link->MapCapacity());
  }
  EXPECT_EQ(capacities, (std::vector<Integer>{8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192, 16380}));
  EXPECT_EQ(link->FieldCount(), kGridFieldMapLimit);
  try {
    link->AddFieldToMap("SEQ_NO");
    FAIL() << "the map is full";
  } catch (const EInvalidGridOperation& e) {
    EXPECT_STREQ(e.what(), "Grid requested to display more than 256 columns");
  }
  EXPECT_EQ(link->GetMappedField(kGridFieldMapLimit - 1)->FieldName(), "SEQ_NO");
  // An index past the end answers null, so a caller has to test the result before using it.
  EXPECT_EQ(link->GetMappedField(kGridFieldMapLimit), nullptr);
}

TEST_F(DBGridCore, RowsFollowTheLinkBuffer) {
  grid->SetDataSource(source.get());
  data->Open();
  EXPECT_EQ(grid->RowCount(), 2) << "an empty dataset shows one blank row";
  RoomFor(10);
  AddRows(3);
  // Three records and the title make four rows, while the link's buffer is sized by the room in
  // the window: ten records here, six after the grid shrinks.
  EXPECT_EQ(grid->RowCount(), 4);
  EXPECT_EQ(grid->DataLink()->BufferCount(), 10);
  RoomFor(6);
  EXPECT_EQ(grid->DataLink()->BufferCount(), 6);
}

TEST_F(DBGridCore, RowAndCellEventsFireOncePerMove) {
  EventCounts counts;
  grid->OnRowChanged = TNotifyEvent(&counts, &EventCounts::Row);
  grid->OnCellChanged = TNotifyEvent(&counts, &EventCounts::Cell);
  grid->OnTopRowChanged = TNotifyEvent(&counts, &EventCounts::Top);
  grid->SetDataSource(source.get());
  data->Open();
  RoomFor(5);
  AddRows(20);
  // Opening, resizing and loading raise events of their own, so the counts start again once the
  // grid has settled on the first record.
  counts.rows = counts.cells = counts.tops = 0;
  data->Next();
  EXPECT_EQ(counts.rows, 1);
  EXPECT_EQ(counts.cells, 1);
  data->Refresh();
  EXPECT_EQ(counts.rows, 1) << "a refresh on the same record";
  EXPECT_EQ(counts.cells, 1);
  // The dataset stands on record 2, so three moves reach record 5, the last of the five visible
  // rows. The move after that has to scroll, and the top row event fires for the first time.
  for (int i = 0; i < 3; ++i) data->Next();
  EXPECT_EQ(counts.rows, 4);
  EXPECT_EQ(counts.cells, 4);
  EXPECT_EQ(counts.tops, 0) << "still inside the visible rows";
  data->Next();
  EXPECT_EQ(counts.tops, 1) << "past the last visible row";
  data->Insert();
  // The blank record an insert opens counts as a row change too: five moves so far, plus this one.
  EXPECT_EQ(counts.rows, 6);
}

TEST_F(DBGridCore, TheFooterIsRecomputedWhenTheMasterMovesOrTheLastRowGoes) {
  data->Open();
  AddRows(3);
  TDetailData lines;
  lines.FieldDefs()->Add("MASTER", ftInteger, 0);
  lines.FieldDefs()->Add("LINE", ftInteger, 0);
  lines.Open();
  for (auto [m, l] : std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}}) {
    lines.Append();
    lines.FieldByName("MASTER")->SetAsInteger(m);
    lines.FieldByName("LINE")->SetAsInteger(l);
    lines.Post();
  }
  // The detail rows follow the master's SEQ_NO: three lines belong to master 1, where the master
  // stands now, and two to master 2.
  lines.SetMasterSource(source.get());
  lines.SetMasterFields("SEQ_NO", "MASTER");
  TDataSource linesSource;
  linesSource.SetDataSet(&lines);
  struct Footer : TObject {
    int n = 0;
    void Update(TObject*) { ++n; }
  } footer;
  grid->OnUpdateFooter = TNotifyEvent(&footer, &Footer::Update);
  grid->SetDataSource(&linesSource);
  EXPECT_GE(footer.n, 1);
  // The first changes after opening recompute too: the activation marks the footer dirty and
  // no master position is known yet.
  lines.Refresh();
  lines.Refresh();
  const int opened = footer.n;
  lines.Next();
  EXPECT_EQ(footer.n, opened) << "a move under the same master";
  lines.Refresh();
  EXPECT_EQ(footer.n, opened) << "a refresh under the same master";
  // Moving the master to record 2 swaps the detail rows, and the footer must be recomputed exactly
  // once for that.
  data->Next();
  EXPECT_EQ(footer.n, opened + 1) << "the master moved";
  lines.Last();
  lines.Delete();
  EXPECT_EQ(footer.n, opened + 2) << "the last row seen is gone";
  grid->SetDataSource(nullptr);
}

TEST_F(DBGridCore, TheRecordScrollBarFollowsTheDataset) {
  grid->SetDataSource(source.get());
  data->Open();
  RoomFor(10);
  AddRows(50);
  // The maximum is records plus page less one, 50 + 10 - 1 = 59. The furthest a thumb can go is 59
  // - 10 + 1 = 50, so thumb positions match record numbers.
  EXPECT_EQ(Bar(), (BarInfo{1, 59, 10, 1}));
  data->MoveBy(24);
  EXPECT_EQ(Bar(), (BarInfo{1, 59, 10, 25}));
  VScroll(SB_THUMBTRACK, 40);
  EXPECT_EQ(SeqNo(), 25) << "tracking moves nothing";
  VScroll(SB_THUMBPOSITION, 30);
  EXPECT_EQ(SeqNo(), 30);
  VScroll(SB_LINEDOWN);
  EXPECT_EQ(SeqNo(), 31);
  VScroll(SB_LINEUP);
  VScroll(SB_LINEUP);
  EXPECT_EQ(SeqNo(), 29);
  VScroll(SB_PAGEDOWN);
  EXPECT_EQ(SeqNo(), 39);
  VScroll(SB_PAGEUP);
  EXPECT_EQ(SeqNo(), 29);
  VScroll(SB_BOTTOM);
  EXPECT_EQ(SeqNo(), 50);
  VScroll(SB_TOP);
  EXPECT_EQ(SeqNo(), 1);
  VScroll(SB_THUMBPOSITION, 1);
  EXPECT_EQ(SeqNo(), 1);
  // 58 lies inside the bar's range but beyond the 50 records, because the range includes the page.
  VScroll(SB_THUMBPOSITION, 58);
  EXPECT_EQ(SeqNo(), 50) << "past the record count goes to the last";
  // One notch is 120, and a negative value scrolls down. At the last record nothing moves, yet the
  // wheel still counts as handled.
  EXPECT_TRUE(grid->DoMouseWheel({}, -120, {0, 0}));
  EXPECT_EQ(SeqNo(), 50);
  EXPECT_TRUE(grid->DoMouseWheel({}, 120, {0, 0}));
  EXPECT_EQ(SeqNo(), 49);
  grid->TimedScroll(TOpenGrid::sdDown);
  EXPECT_EQ(SeqNo(), 50);
}

TEST_F(DBGridCore, LineScrollsCancelAnUntouchedInsertAndMoveInsideTheBufferAtTheEnds) {
  grid->SetDataSource(source.get());
  data->Open();
  RoomFor(10);
  AddRows(5);
  // An untouched record appended at the end: a line up cancels it, a line down leaves it.
  data->Append();
  VScroll(SB_LINEDOWN);
  EXPECT_EQ(data->State(), dsInsert) << "at the end a line down does nothing";
  VScroll(SB_LINEUP);
  EXPECT_EQ(data->State(), dsBrowse);
  EXPECT_EQ(data->RecordCount(), 5);
  // One inserted in the middle: a line down cancels it.
  data->First();
  data->Next();
  data->Insert();
  VScroll(SB_LINEDOWN);
  EXPECT_EQ(data->State(), dsBrowse);
  EXPECT_EQ(data->RecordCount(), 5);
  // A touched insert is not cancelled: the line moves the dataset, which posts it.
  data->Last();
  data->Insert();
  data->FieldByName("SEQ_NO")->SetAsInteger(99);
  // Setting a field has marked the new record as modified, so moving off it saves it and the count
  // rises from 5 to 6.
  VScroll(SB_LINEUP);
  EXPECT_EQ(data->State(), dsBrowse);
  EXPECT_EQ(data->RecordCount(), 6);

  // At the end of the data with the active record above the buffer's last row, a line down
  // moves only the link's active record.
  data->Last();
  // Reaching the last record need not set Eof; if it is still false, one more Next runs into the
  // end and sets it. The line scroll below is meant for exactly that state.
  ASSERT_TRUE(data->Eof() || (data->Next(), data->Eof()));
  TwwGridDataLink* link = grid->DataLink();
  const Integer last = link->ActiveRecord();
  ASSERT_GT(last, 0);
  // Moves the link's active record without moving the dataset, so the two stand apart and the line
  // scroll has a row left inside the buffer.
  link->SetActiveRecord(last - 1);
  VScroll(SB_LINEDOWN);
  EXPECT_EQ(link->ActiveRecord(), last);
  EXPECT_TRUE(data->Eof());
  // And at the start with the active record below the first row, a line up moves it up.
  data->First();
  data->Prior();
  ASSERT_TRUE(data->Bof());
  link->SetActiveRecord(1);
  VScroll(SB_LINEUP);
  EXPECT_EQ(link->ActiveRecord(), 0);
}

TEST_F(DBGridCore, SixteenThousandThreeHundredAndEightyFieldsMapAndOneMoreRaises) {
  // One dataset (wide datasets are slow to make): its last field hidden, then shown.
  TMemDataSet wide;
  // The loop includes the limit itself, so it makes one field more than fits, F0 to F16380. Hiding
  // the last leaves exactly as many as the map can hold.
  for (Integer i = 0; i <= kGridFieldMapLimit; ++i) wide.FieldDefs()->Add("F" + IntToStr(i), ftInteger, 0);
  TDataSource wideSource;
  wideSource.SetDataSet(&wide);
  wide.Open();
  wide.Fields()->Fields(kGridFieldMapLimit)->SetVisible(false);
  grid->SetDataSource(&wideSource);
  EXPECT_EQ(grid->GetFieldCount(), kGridFieldMapLimit);
  EXPECT_EQ(grid->ColCount(), kGridFieldMapLimit + 1);
  EXPECT_EQ(grid->GetField(kGridFieldMapLimit - 1)->FieldName(), "F16379");
  try {
    // Showing the field makes the connected grid lay itself out at once, so the error comes up
    // through this call.
    wide.Fields()->Fields(kGridFieldMapLimit)->SetVisible(true);
    FAIL() << "the 16,381st field does not map";
  } catch (const EInvalidGridOperation& e) {
    EXPECT_STREQ(e.what(), "Grid requested to display more than 256 columns");
  }
  // The failed layout left nothing stuck: the next dataset lays out.
  grid->SetDataSource(source.get());
  data->Open();
  EXPECT_EQ(grid->GetFieldCount(), 5);
}

TEST_F(DBGridCore, TitlesFollowTheParentFontUntilTheirOwnFontIsSet) {
  const Integer title = grid->RowHeights(0);
  TFont big;
  big.Assign(form->Font());
  big.SetSize(form->Font()->Size() * 2);
  form->SetFont(&big);
  EXPECT_TRUE(grid->ParentFont());
  EXPECT_EQ(grid->TitleFont()->Size(), big.Size());
  EXPECT_EQ(grid->RowHeights(0), HeightIn(&big) + 4) << "the titles were laid out again";
  EXPECT_GT(grid->RowHeights(0), title);
  EXPECT_EQ(grid->DefaultRowHeight(), HeightIn(&big) + 3);

  // Changing the title font directly is what ends ParentFont, with no separate call. From then on
  // a new form font leaves the titles at size 8.
  grid->TitleFont()->SetSize(8);
  EXPECT_FALSE(grid->ParentFont()) << "a font of the titles' own";
  big.SetSize(20);
  form->SetFont(&big);
  EXPECT_EQ(grid->TitleFont()->Size(), 8);
}

TEST_F(DBGridCore, TheIndicatorButtonSitsInTheCornerAndSizesTheIndicatorColumn) {
  grid->SetDataSource(source.get());
  data->Open();
  auto* button = new TwwIButton(form.get());
  button->SetBounds(7, 5, 17, 40);
  // Giving the button this parent is what registers it. The grid moves it to the corner whatever
  // bounds it had, and takes the indicator width from it, less one: 17 gives 16.
  button->SetParent(grid);
  EXPECT_EQ(grid->IndicatorButton(), button);
  EXPECT_EQ(button->Left(), 0);
  EXPECT_EQ(button->Top(), 0);
  EXPECT_EQ(grid->IndicatorWidth(), 16);
  EXPECT_EQ(grid->ColWidths(0), 16);
  // The row takes the larger of the button and the title text, then the line correction. With the
  // button 40 high and a lower title, that is 39 with row lines and 41 without.
  EXPECT_EQ(grid->RowHeights(0), std::max(HeightIn(grid->TitleFont()) + 4, 40) - 1) << "the button's height, -1 with row lines";
  grid->SetOptions(grid->Options() - dgRowLines);
  EXPECT_EQ(grid->RowHeights(0), 41) << "+1 without";
  grid->SetOptions(grid->Options() + dgRowLines);
  // Changing the bounds after parenting must be noticed too: the button goes back to the corner,
  // and its new width of 21 gives a column of 20.
  button->SetBounds(3, 3, 21, 12);
  EXPECT_EQ(button->Left(), 0);
  EXPECT_EQ(grid->ColWidths(0), 20);
  EXPECT_EQ(grid->RowHeights(0), std::max(HeightIn(grid->TitleFont()) + 4, 12) - 1);
  // The grid holds a plain pointer to the button and must forget it when the button is deleted
  // elsewhere. The same goes for the image lists below.
  delete button;
  EXPECT_EQ(grid->IndicatorButton(), nullptr);

  // Image lists are let go when they are freed; a grid frees its own button.
  auto* images = new TImageList(form.get());
  grid->SetImageList(images);
  grid->SetTitleImageList(images);
  delete images;
  EXPECT_EQ(grid->ImageList(), nullptr);
  EXPECT_EQ(grid->TitleImageList(), nullptr);
  // Made without an owner, so no form will delete it; its parent, the grid, has to.
  auto* second = new TwwIButton(nullptr);
  second->SetParent(grid);
  EXPECT_EQ(grid->IndicatorButton(), second);
}

TEST_F(DBGridCore, CheckBoxValuesAndMemoCells) {
  TTypedData blobs;
  blobs.ControlType()->Add("LETTER;RichEdit;RichEdit1");
  blobs.FieldDefs()->Add("FLAG", ftString, 1);
  blobs.FieldDefs()->Add("NOTES", ftMemo, 0);
  blobs.FieldDefs()->Add("PICTURE", ftGraphic, 0);
  blobs.FieldDefs()->Add("LETTER", ftBlob, 0);
  TDataSource blobSource;
  blobSource.SetDataSet(&blobs);
  grid->SetControlInfoInDataset(false);
  grid->ControlType()->Add("FLAG;CheckBox;T;F");
  // Differs from the first line in case alone, so the check shows that the exact name is matched
  // and the Y and N of this line are not picked up.
  grid->ControlType()->Add("flag;CheckBox;Y;N");
  grid->SetDataSource(&blobSource);
  blobs.Open();
  String checked, unchecked;
  EXPECT_TRUE(grid->GetCheckBoxValues(1, 1, checked, unchecked));
  EXPECT_EQ(checked + unchecked, "TF") << "the first line of the exact field name";
  EXPECT_FALSE(grid->GetCheckBoxValues(1, 0, checked, unchecked)) << "not for a title";
  EXPECT_FALSE(grid->GetCheckBoxValues(2, 1, checked, unchecked));
  grid->ControlType()->SetStrings(0, "FLAG;CheckBox;T");
  // Now spelled like the field, this line can match. The first is one item short of the four
  // needed, so the search goes on and finds this one.
  grid->ControlType()->SetStrings(1, "FLAG;CheckBox;Y;N");
  EXPECT_TRUE(grid->GetCheckBoxValues(1, 1, checked, unchecked)) << "a line of three items is passed over";
  EXPECT_EQ(checked + unchecked, "YN");

  // Besides the memo field, the blob that the dataset's own list marks as RichEdit counts as a
  // memo cell, while the graphic does not. A title cell, and a column past the last field, answer
  // false and do not fail.
  const struct {
    Integer col, row;
    bool memo;
  } cells[] = {{1, 1, false}, {2, 1, true}, {2, 0, false}, {3, 1, false}, {4, 1, true}, {9, 1, false}};
  for (const auto& c : cells) EXPECT_EQ(grid->IsMemoCell(c.col, c.row), c.memo) << c.col << "," << c.row;
}

TEST(DBGridSharedBitmaps, TheLastGridFreesThePaintBitmap) {
  EnsureGuiApplication();
  // Other grids may be alive in the same program, so the count is compared with its starting
  // value. The bitmap is expected to be gone just when there were no other users.
  const Integer before = TwwCustomDBGrid::SharedBitmapUsers();
  {
    TwwCustomDBGrid first(nullptr);
    TwwCustomDBGrid second(nullptr);
    EXPECT_EQ(TwwCustomDBGrid::SharedBitmapUsers(), before + 2);
    ASSERT_NE(TwwCustomDBGrid::SharedPaintBitmap(), nullptr);
  }
  EXPECT_EQ(TwwCustomDBGrid::SharedBitmapUsers(), before);
  if (before == 0) {
    EXPECT_EQ(TwwCustomDBGrid::SharedPaintBitmap(), nullptr);
  }
}

TEST_F(DBGridCore, FewRecordsGiveShortOrInertBars) {
  grid->SetDataSource(source.get());
  data->Open();
  RoomFor(10);
  AddRows(3);
  // The page cannot be larger than the record count: 3 records give a page of 3 and a maximum of 3
  // + 3 - 1 = 5.
  EXPECT_EQ(Bar(), (BarInfo{1, 5, 3, 1}));
  data->Last();
  data->Delete();
  data->Delete();
  EXPECT_EQ(Bar(), (BarInfo{1, 1001, 1000, 1})) << "one record: the full bar";
  // These steps make the base grid work out its own scrolling again; afterwards the vertical bar
  // must still hold the values set for records.
  grid->SetLeftCol(2);
  RoomFor(8);
  data->Refresh();
  grid->SetRowCount(grid->RowCount());
  EXPECT_EQ(Bar(), (BarInfo{1, 1001, 1000, 1})) << "the base grid leaves the bar alone";
  grid->SetShowVertScrollBar(false);
  EXPECT_EQ(Bar(), (BarInfo{0, 0, 0, 0}));
  grid->SetShowVertScrollBar(true);
  EXPECT_EQ(Bar(), (BarInfo{1, 1001, 1000, 1}));
}

TEST_F(DBGridCore, WithoutRecordNumbersTheBarHasFivePositions) {
  TUnsequencedData loose;
  loose.FieldDefs()->Add("SEQ_NO", ftInteger, 0);
  TDataSource looseSource;
  looseSource.SetDataSet(&loose);
  grid->SetDataSource(&looseSource);
  loose.Open();
  RoomFor(5);
  for (int i = 1; i <= 30; ++i) {
    loose.Append();
    loose.FieldByName("SEQ_NO")->SetAsInteger(i);
    loose.Post();
  }
  loose.First();
  // Without record numbers the position says just where the dataset roughly is: 0 at the start, 2
  // somewhere inside and 4 at the end.
  EXPECT_EQ(Bar().pos, 0);
  loose.MoveBy(10);
  EXPECT_EQ(Bar(), (BarInfo{0, 4, 0, 2}));
  VScroll(SB_THUMBPOSITION, 2);
  EXPECT_EQ(loose.FieldByName("SEQ_NO")->AsInteger(), 11) << "the middle does nothing";
  // Position 3 moves on by a page, the five rows of the buffer, from record 11 to 16. Position 4
  // goes straight to the last record.
  VScroll(SB_THUMBPOSITION, 3);
  EXPECT_EQ(loose.FieldByName("SEQ_NO")->AsInteger(), 16);
  VScroll(SB_THUMBPOSITION, 4);
  EXPECT_EQ(loose.FieldByName("SEQ_NO")->AsInteger(), 30);
  EXPECT_EQ(Bar().pos, 4);
  grid->SetDataSource(nullptr);
}

TEST_F(DBGridCore, MovesRepaintOnlyTheRowsTheyChange) {
  grid->SetDataSource(source.get());
  data->Open();
  RoomFor(5);
  AddRows(20);
  EXPECT_EQ(DrawnBy([&] { data->MoveBy(2); }), RowCells({1, 3})) << "the old and the new current row";
  // Brings the current record to the last visible row, so that the next move has to scroll. It
  // runs outside DrawnBy, which flushes its paints before the log starts.
  data->MoveBy(2);
  ASSERT_EQ(grid->Row(), 5);
  // The data columns scroll: the uncovered row is drawn with its indicator cell, and the data
  // cells the old current record's picture moved to, so its highlight goes.
  auto expected = RowCells({4, 5});
  // The indicator column does not scroll with the data, so its cell in row 4 looks the same before
  // and after and is not painted again.
  expected.erase({0, 4});
  EXPECT_EQ(DrawnBy([&] { data->Next(); }), expected);
  EXPECT_EQ(grid->Row(), 5);
  EXPECT_EQ(DrawnBy([&] { data->MoveBy(8); }), RowCells({0, 1, 2, 3, 4, 5})) << "a jump past the visible rows";
}

TEST_F(DBGridCore, APerfectRowFitGridAtDesignTimeEndsAtItsLastWholeRow) {
  grid->SetDataSource(source.get());
  data->Open();
  AddRows(30);
  grid->SetOptions(grid->Options() + dgPerfectRowFit);
  RoomFor(8);
  // Seven pixels more than eight rows need, too few for a ninth, so a strip of a partial row is
  // left for the fitting to cut off.
  const Integer height = grid->Height() + 7;
  // The width of 900 lets every column fit. A horizontal scroll bar would take height of its own
  // and upset the sum below.
  grid->SetBounds(0, 0, 900, height);
  EXPECT_EQ(grid->Height(), height) << "only at design time";

  grid->SetDesigning(true);
  grid->SetAlign(alClient);
  EXPECT_EQ(grid->Height(), form->ClientHeight()) << "a client-aligned grid is left alone";
  grid->SetAlign(alNone);
  grid->SetBounds(0, 0, 900, height);
  ASSERT_FALSE(grid->HorzScrollBarNeeded());
  // The last row's top plus its height and one line is the bottom of the last whole row; the 4
  // pixels added in the check are the window's border.
  const Integer bottom = grid->CellRect(0, grid->RowCount() - 1).Top + grid->DefaultRowHeight() + 1;
  EXPECT_EQ(grid->Height(), bottom + 4) << "the partial row is cut off";
  EXPECT_LT(grid->Height(), height);
  grid->SetDesigning(false);
}

}  // namespace


namespace {

// The import form's grid over a real template table through the database layer.
class DBGridOverTable : public AdsFixture {
 protected:
  // The rows are written through a raw handle that is closed before the test opens the table.
  // SEQ_NO runs from 1 to 3 and COLUMN_NO from "A" to "C".
  void SetUp() override {
    AdsFixture::SetUp();
    EnsureGuiApplication();
    TableDefinition d;
    d.AddField("TABLENAME", ADS_STRING, 20)
        .AddField("SEQ_NO", ADS_INTEGER)
        .AddField("COLUMN_NO", ADS_STRING, 3)
        .AddField("FIELD_CODE", ADS_STRING, 20)
        .AddField("MAP_COLUMN_NO", ADS_STRING, 3)
        .AddField("MAPCODE", ADS_STRING, 3)
        .AddField("VALUE", ADS_STRING, 100)
        .AddField("MAPDESC", ADS_STRING, 60);
    Create("EXCELTEMPLATE", d);
    ADSHANDLE raw = RawOpen("EXCELTEMPLATE");
    for (int i = 1; i <= 3; ++i) {
      ASSERT_EQ(AdsAppendRecord(raw), AE_SUCCESS);
      Text(raw, "TABLENAME", "EMPLOYEE");
      Raw(raw, "SEQ_NO", Le32(i));
      Text(raw, "COLUMN_NO", std::string(1, static_cast<char>('A' + i - 1)));
      ASSERT_EQ(AdsWriteRecord(raw), AE_SUCCESS);
    }
    AdsCloseTable(raw);
    form.reset(new TForm(nullptr));
    form->SetBounds(0, 0, 600, 400);
    grid = new TOpenGrid(form.get());
    grid->SetParent(form.get());
    form->Show();
  }
  // The form and its grid go first, then the source, then the table. The base fixture clears up
  // last, when this test holds no table open any more.
  void TearDown() override {
    form.reset();
    source.reset();
    table.reset();
    AdsFixture::TearDown();
  }
  std::unique_ptr<TForm> form;
  std::unique_ptr<TAdsTable> table;
  std::unique_ptr<TDataSource> source;
  TOpenGrid* grid = nullptr;
};

TEST_F(DBGridOverTable, TheImportGridShowsTheTemplateRows) {
  table = Table("EXCELTEMPLATE");
  source = std::make_unique<TDataSource>();
  source->SetDataSet(table.get());
  grid->SetUseTFields(false);
  grid->SetTitleLines(2);
  // The lines are in place before the source is connected and the table opened, so the first
  // layout already uses them.
  for (const char* line : {"SEQ_NO\t10\tSEQ_NO", "COLUMN_NO\t10\tCOLUMN_NO", "MAP_COLUMN_NO\t12\tCOLUMN_NO ~ CODE DESCRIPTION"})
    grid->Selected()->Add(line);
  grid->SetDataSource(source.get());
  struct Rows : TObject {
    int n = 0;
    void Changed(TObject*) { ++n; }
  } rows;
  grid->OnRowChanged = TNotifyEvent(&rows, &Rows::Changed);
  table->Open();
  ASSERT_EQ(grid->GetFieldCount(), 3);
  EXPECT_EQ(grid->GetField(2)->FieldName(), "MAP_COLUMN_NO");
  const Integer title = std::max(WidthIn(grid->TitleFont(), "COLUMN_NO "), WidthIn(grid->TitleFont(), " CODE DESCRIPTION")) + 4;
  EXPECT_EQ(grid->ColWidths(3), std::max(12 * WidthIn(grid->Font(), "0") + 4, title));
  EXPECT_EQ(grid->RowCount(), 4);
  SCROLLINFO info;
  info.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(grid->Handle(), SB_VERT, info));
  // Records plus visible rows less one, 3 + visible - 1, the same rule as over the in-memory
  // dataset.
  EXPECT_EQ(info.nMax, 2 + grid->VisibleRowCount()) << "three records and the visible rows";
  // Opening fires the event by itself, so the moves are counted from here. Next must add one, and
  // the refresh on the same row none.
  const int opened = rows.n;
  table->Next();
  EXPECT_EQ(rows.n, opened + 1);
  table->Refresh();
  EXPECT_EQ(rows.n, opened + 1) << "the engine's equal-key answer counts as the same row";
}

}  // namespace
