// The design diagram on a plain panel of a form shown offscreen: its layout worked out here
// from the text sizes it stores on the elements, its drawing read back from the bitmaps, and
// clicks, drags and double clicks made with real mouse events through the drag manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "platform/gui/Bitmap.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/ListView.h"
#include "platform/gui/Panel.h"
#include "platform/gui/ScrollBox.h"
#include "platform/gui/Shapes.h"
#include "platform/gui/tests/ControlsTestSupport.h"
#include "platform/runtime/StringList.h"
#include "report/crosstab/CrossTab.h"
#include "report/crosstab/design/CrossTabControl.h"
#include "report/crosstab/Dimension.h"
#include "report/crosstab/Total.h"
#include "report/engine/Field.h"
#include "report/engine/tests/RowsPipeline.h"

namespace {

Integer MeasuredWidth(const TppElement* e) { return 16 + e->TextWidth; }
Integer MeasuredHeight(const TppElement* e) { return 10 + e->TextHeight; }
Integer RightOf(const TppElement* e) { return e->Left + e->Width; }
Integer BottomOf(const TppElement* e) { return e->Top + e->Height; }
Integer DivUp(Integer value, Integer count) { return (value + count - 1) / count; }

TColor PixelAt(TBitmap* bitmap, Integer x, Integer y) { return bitmap->Canvas()->Pixel(x, y); }

Integer Darkest(TColor c) { return std::min({GetRValue(c), GetGValue(c), GetBValue(c)}); }

// The darkest channel of any pixel inside a cell's border, and the first row holding a pixel
// other than the fill.
struct CellInk {
  Integer darkest = 255;
  Integer firstRow = -1;
};

CellInk InkIn(TBitmap* bitmap, const TppElement* e, TColor fill = clWhite) {
  CellInk ink;
  for (Integer y = e->Top + 1; y < BottomOf(e); ++y)
    for (Integer x = e->Left + 1; x < RightOf(e); ++x) {
      const TColor c = PixelAt(bitmap, x, y);
      if (c == ColorToRGB(fill)) continue;
      ink.darkest = std::min(ink.darkest, Darkest(c));
      if (ink.firstRow < 0) ink.firstRow = y;
    }
  return ink;
}

class CrossTabDiagramTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    form_->SetBounds(20, 20, 900, 600);
    fields_ = Add<TListView>(0, 0, 120, 560);
    panel_ = Add<TPanel>(130, 0, 760, 560);
    owner_ = std::make_unique<TComponent>(nullptr);
    pipeline_ = new TppRowsPipeline(owner_.get());
    pipeline_->SetAutoCreateFields(false);
    for (const char* name : {"REGION", "CITY", "YEAR", "MONTH", "NOTE"}) pipeline_->DefineField(name, dtString, 10);
    pipeline_->DefineField("Q", dtInteger, 4);
    pipeline_->DefineField("AMOUNT", dtDouble, 8);
    crossTab_ = new TppCrossTab(owner_.get());
    crossTab_->SetDataPipeline(pipeline_);
    crossTab_->RefreshAvailableFields();
    for (Integer i = 0; i < pipeline_->GetFieldCount(); ++i) {
      TListItem* item = fields_->Items()->Add();
      item->SetCaption(pipeline_->GetField(i)->FieldAlias());
      item->SetData(pipeline_->GetField(i));
    }
    control_ = std::make_unique<TppCrossTabControl>(crossTab_, panel_);
    control_->SetFieldList(fields_);
    control_->OnGetDragField = [this](TppCrossTabControl*, TppField*& field) {
      if (TListItem* item = fields_->Selected()) field = static_cast<TppField*>(item->Data());
    };
    control_->OnStatusText = [this](TppCrossTabControl*) { ++statusReports_; };
    control_->SetTickSource([this] { return now_; });
    ShowForm();
    control_->SetActive(true);
  }
  void TearDown() override {
    control_.reset();
    owner_.reset();
    ControlsTest::TearDown();
  }

  TPaintBox* Box() const { return control_->PaintBox(); }
  static TPoint Centre(const TppElement* e) { return TPoint{e->Left + e->Width / 2, e->Top + e->Height / 2}; }
  int Field(const char* alias) const { return crossTab_->IndexOfAvailableField(alias); }
  // Columns REGION, CITY; rows YEAR, MONTH; values Sum of Q and Sum of AMOUNT.
  void BuildTwoByTwoByTwo() {
    control_->BeginUpdate();
    crossTab_->AddColumnDefFromField(Field("REGION"));
    crossTab_->AddColumnDefFromField(Field("CITY"));
    crossTab_->AddRowDefFromField(Field("YEAR"));
    crossTab_->AddRowDefFromField(Field("MONTH"));
    crossTab_->AddValueDefFromField(Field("Q"));
    crossTab_->AddValueDefFromField(Field("AMOUNT"));
    control_->EndUpdate();
  }

  // A press and a release at one point; the clock moves on, so no two clicks make a double click.
  void ClickAt(TPoint p, TShiftState shift = {}) {
    TestKit::MouseMove(Box(), p.X, p.Y, shift);
    TestKit::MouseDown(Box(), p.X, p.Y, mbLeft, shift);
    TestKit::MouseUp(Box(), p.X, p.Y, mbLeft, shift);
    now_ += 1000;
  }
  void Click(const TppElement* e, TShiftState shift = {}) { ClickAt(Centre(e), shift); }
  void DoubleClick(const TppElement* e, Cardinal gap = 100, Integer apart = 0) {
    const TPoint p = Centre(e);
    TestKit::MouseMove(Box(), p.X, p.Y);
    TestKit::MouseDown(Box(), p.X, p.Y);
    TestKit::MouseUp(Box(), p.X, p.Y);
    now_ += gap;
    TestKit::MouseDown(Box(), p.X + apart, p.Y);
    TestKit::MouseUp(Box(), p.X + apart, p.Y);
    now_ += 1000;
  }
  // A definition dragged from its cell to another; `during` looks at the diagram before the release.
  void Drag(const TppElement* from, const TppElement* to, const std::function<void()>& during = {}) {
    const TPoint a = Centre(from), b = Centre(to);
    TestKit::MouseMove(Box(), a.X, a.Y);
    TestKit::MouseDown(Box(), a.X, a.Y);
    TestKit::MouseMove(Box(), b.X, b.Y, {ssLeft});
    if (during) during();
    TestKit::MouseUp(Box(), b.X, b.Y);
    now_ += 1000;
  }
  // A drag from a control other than the diagram, the field list's with the field selected.
  void DragFrom(TControl* source, const TppElement* to, const std::function<void()>& during = {}) {
    const TPoint b = Centre(to);
    TestKit::MouseMove(source, 5, 5);
    source->BeginDrag(true);
    TestKit::MouseMove(Box(), b.X, b.Y, {ssLeft});
    if (during) during();
    TestKit::MouseUp(Box(), b.X, b.Y);
  }
  void DragField(const char* alias, const TppElement* to, const std::function<void()>& during = {}) {
    fields_->SetSelected(nullptr);
    for (int i = 0; i < fields_->Items()->Count(); ++i)
      if (fields_->Items()->Item(i)->Caption() == alias) fields_->SetSelected(fields_->Items()->Item(i));
    DragFrom(fields_, to, during);
  }
  std::vector<String> Available() const {
    TStringList list;
    crossTab_->GetAvailableFields(&list);
    std::vector<String> names;
    for (int i = 0; i < list.Count(); ++i) names.push_back(list[i]);
    return names;
  }
  bool NoMarker() const { return control_->MarkerLine().Left == -1 && control_->MarkerLine().Right == -1; }

  TListView* fields_ = nullptr;
  TPanel* panel_ = nullptr;
  std::unique_ptr<TComponent> owner_;
  TppRowsPipeline* pipeline_ = nullptr;
  TppCrossTab* crossTab_ = nullptr;
  std::unique_ptr<TppCrossTabControl> control_;
  Cardinal now_ = 100000;
  int statusReports_ = 0;
};

// ---- layout ------------------------------------------------------------------------------

TEST_F(CrossTabDiagramTest, AnEmptyCrosstabShowsTheThreePlaceholdersSharingBorders) {
  TppElement* column = control_->NewColumn();
  TppElement* row = control_->NewRow();
  TppElement* value = control_->NewValue();
  EXPECT_EQ(column->GetName(), "new column");
  EXPECT_EQ(row->GetName(), "new row");
  EXPECT_EQ(value->GetName(), "new value");
  EXPECT_EQ(control_->DrawnElements(), (std::vector<TppElement*>{column, row, value}));
  EXPECT_EQ(row->Left, 16);
  EXPECT_EQ(row->Width, MeasuredWidth(row));
  EXPECT_EQ(column->Top, 10);
  EXPECT_EQ(column->Height, MeasuredHeight(column));
  EXPECT_EQ(column->Left, RightOf(row));  // right of "new row"
  EXPECT_EQ(row->Top, BottomOf(column));  // and above it
  EXPECT_EQ(value->Left, column->Left);
  EXPECT_EQ(value->Top, BottomOf(column));
  EXPECT_EQ(value->Height, row->Height);
  const Integer width = std::max(MeasuredWidth(column), MeasuredWidth(value));
  EXPECT_EQ(column->Width, width);
  EXPECT_EQ(value->Width, width);
  EXPECT_EQ(control_->CleanBitmap()->Width(), RightOf(column) + 16);
  EXPECT_EQ(control_->CleanBitmap()->Height(), BottomOf(value) + 10);
}

TEST_F(CrossTabDiagramTest, TwoColumnsRowsAndValuesStandWhereTheLayoutStepsPutThem) {
  BuildTwoByTwoByTwo();
  TppColumnDef* region = crossTab_->ColumnDefs(0);
  TppColumnDef* city = crossTab_->ColumnDefs(1);
  TppRowDef* year = crossTab_->RowDefs(0);
  TppRowDef* month = crossTab_->RowDefs(1);
  TppValueDef* q = crossTab_->ValueDefs(0);
  TppValueDef* amount = crossTab_->ValueDefs(1);
  TppElement* newColumn = control_->NewColumn();
  TppElement* newRow = control_->NewRow();
  TppElement* newValue = control_->NewValue();

  // Column defs stacked from the top margin, "new column" below them.
  EXPECT_EQ(region->Top, 10);
  EXPECT_EQ(region->Height, MeasuredHeight(region));
  EXPECT_EQ(city->Top, 10 + MeasuredHeight(region));
  EXPECT_EQ(newColumn->Top, BottomOf(city));
  const Integer columnDefsBottom = BottomOf(city);

  // Row defs side by side from the left margin; MONTH widened for YEAR's subtotal captions,
  // then both for the grand total captions.
  Integer monthWidth = MeasuredWidth(month);
  for (int k = 0; k < 2; ++k) monthWidth = std::max(monthWidth, MeasuredWidth(year->SubTotals(k)->CaptionDef()));
  Integer yearWidth = MeasuredWidth(year);
  Integer grandCaption = 0;
  for (int k = 0; k < 2; ++k) grandCaption = std::max(grandCaption, MeasuredWidth(crossTab_->RowGrandTotals(k)->CaptionDef()));
  if (grandCaption > yearWidth + monthWidth) {
    const Integer grow = DivUp(grandCaption - yearWidth - monthWidth, 2);
    yearWidth += grow;
    monthWidth += grow;
  }
  EXPECT_EQ(year->Left, 16);
  EXPECT_EQ(year->Width, yearWidth);
  EXPECT_EQ(month->Left, 16 + yearWidth);
  EXPECT_EQ(month->Width, monthWidth);
  EXPECT_EQ(newRow->Left, RightOf(month));
  const Integer dataLeft = RightOf(newRow);
  const Integer dataTop = BottomOf(newColumn);
  EXPECT_EQ(year->Top, dataTop);
  EXPECT_EQ(newRow->Top, dataTop);

  // Each caption over its value, the pair as tall as its tallest cell (the two-line column totals).
  Integer top = dataTop;
  for (TppValueDef* value : {q, amount}) {
    const int k = value == q ? 0 : 1;
    TppValueCaptionDef* caption = value->CaptionDef();
    const Integer pair = MeasuredHeight(caption) + MeasuredHeight(value);
    const Integer tallest = std::max({pair, MeasuredHeight(crossTab_->ColumnGrandTotals(k)->TotalDef()),
                                      MeasuredHeight(region->SubTotals(k)->TotalDef())});
    const Integer missing = tallest - pair;
    EXPECT_EQ(caption->Left, dataLeft);
    EXPECT_EQ(caption->Top, top);
    EXPECT_EQ(caption->Height, MeasuredHeight(caption) + missing - missing / 2);
    EXPECT_EQ(value->Top, BottomOf(caption));
    EXPECT_EQ(value->Height, MeasuredHeight(value) + missing / 2);
    EXPECT_EQ(value->Width, caption->Width);
    top = BottomOf(value);
  }
  EXPECT_EQ(newValue->Top, top);
  EXPECT_EQ(newValue->Left, dataLeft);
  const Integer dataWidth = q->Width;
  EXPECT_EQ(city->Left, dataLeft);
  EXPECT_EQ(city->Width, dataWidth);
  EXPECT_EQ(newColumn->Width, dataWidth);

  // REGION's subtotal column right of the data column, under CITY's row down to the column
  // defs' bottom; REGION reaches over it; the grand total column at the far right.
  TppSubTotal* regionTotal = region->SubTotals(0);
  TppTotalCaptionDef* subCaption = regionTotal->CaptionDef();
  EXPECT_EQ(subCaption->Left, dataLeft + dataWidth);
  EXPECT_EQ(subCaption->Top, city->Top);
  EXPECT_EQ(BottomOf(subCaption), columnDefsBottom);
  EXPECT_EQ(RightOf(region), RightOf(subCaption));
  EXPECT_EQ(region->SubTotals(1)->TotalDef()->Top, amount->CaptionDef()->Top);
  EXPECT_EQ(BottomOf(region->SubTotals(1)->TotalDef()), BottomOf(amount));
  TppTotalCaptionDef* grand = crossTab_->ColumnGrandTotals(0)->CaptionDef();
  EXPECT_EQ(grand->Left, RightOf(subCaption));
  EXPECT_EQ(grand->Top, 10);
  EXPECT_EQ(BottomOf(grand), columnDefsBottom);
  EXPECT_EQ(crossTab_->ColumnGrandTotals(0)->TotalDef()->Top, q->CaptionDef()->Top);

  // YEAR's subtotal rows below "new value" from MONTH's column to its right edge, then the
  // grand total rows across the row defs; MONTH ends with "new value", YEAR with its subtotals.
  EXPECT_EQ(BottomOf(month), BottomOf(newValue));
  TppTotalCaptionDef* first = year->SubTotals(0)->CaptionDef();
  EXPECT_EQ(first->Top, BottomOf(newValue));
  EXPECT_EQ(first->Left, month->Left);
  EXPECT_EQ(RightOf(first), RightOf(month));
  EXPECT_EQ(year->SubTotals(0)->TotalDef()->Left, dataLeft);
  EXPECT_EQ(year->SubTotals(1)->CaptionDef()->Top, BottomOf(first));
  EXPECT_EQ(BottomOf(year), BottomOf(year->SubTotals(1)->CaptionDef()));
  TppTotalCaptionDef* rowGrand = crossTab_->RowGrandTotals(0)->CaptionDef();
  EXPECT_EQ(rowGrand->Left, 16);
  EXPECT_EQ(rowGrand->Top, BottomOf(year));
  EXPECT_EQ(rowGrand->Width, yearWidth + monthWidth);
  EXPECT_EQ(crossTab_->RowGrandTotals(1)->CaptionDef()->Top, BottomOf(rowGrand));

  // The margins beyond the last cell.
  EXPECT_EQ(control_->CleanBitmap()->Width(), RightOf(grand) + 16);
  EXPECT_EQ(control_->CleanBitmap()->Height(), BottomOf(crossTab_->RowGrandTotals(1)->CaptionDef()) + 10);
}

TEST_F(CrossTabDiagramTest, ATallGrandTotalCaptionGrowsEachColumnDefByItsShareRoundedUp) {
  BuildTwoByTwoByTwo();
  TFont big;
  big.SetSize(40);
  crossTab_->ColumnGrandTotals(0)->CaptionDef()->SetFont(&big);
  control_->Rebuild();
  TppColumnDef* region = crossTab_->ColumnDefs(0);
  TppColumnDef* city = crossTab_->ColumnDefs(1);
  const Integer caption = MeasuredHeight(crossTab_->ColumnGrandTotals(0)->CaptionDef());
  const Integer defs = MeasuredHeight(region) + MeasuredHeight(city);
  ASSERT_GT(caption, defs);
  EXPECT_EQ(region->Height, MeasuredHeight(region) + DivUp(caption - defs, 2));
  EXPECT_EQ(city->Height, MeasuredHeight(city) + DivUp(caption - defs, 2));
  EXPECT_EQ(city->Top, BottomOf(region));
  EXPECT_EQ(control_->NewColumn()->Top, BottomOf(city));
}

// ---- drawing -----------------------------------------------------------------------------

TEST_F(CrossTabDiagramTest, TheDrawingShowsPlaceholdersGridTotalsAndTheHighlightOnTheOverlayOnly) {
  BuildTwoByTwoByTwo();
  TBitmap* clean = control_->CleanBitmap();
  TBitmap* overlay = control_->OverlayBitmap();
  const TColor face = ColorToRGB(clBtnFace);
  const TColor shadow = ColorToRGB(clBtnShadow);

  // A placeholder: grid border, three pixels of shadow inside, the face beyond.
  TppElement* row = control_->NewRow();
  EXPECT_EQ(PixelAt(clean, row->Left, row->Top), clBlack);
  EXPECT_EQ(PixelAt(clean, row->Left + 1, row->Top + 1), face);
  EXPECT_EQ(PixelAt(clean, row->Left + 2, row->Top + 2), face);
  for (Integer i = 3; i <= 5; ++i) EXPECT_EQ(PixelAt(clean, row->Left + i, row->Top + i), shadow) << i;
  EXPECT_EQ(PixelAt(clean, row->Left + 6, row->Top + 6), face);
  EXPECT_EQ(PixelAt(clean, RightOf(row) - 3, BottomOf(row) - 3), shadow);
  EXPECT_EQ(PixelAt(clean, RightOf(row) - 2, BottomOf(row) - 2), face);

  // No border between a value's caption and the value; the grid shared elsewhere.
  TppValueDef* q = crossTab_->ValueDefs(0);
  EXPECT_EQ(PixelAt(clean, q->Left + 1, q->Top), clWhite);
  EXPECT_EQ(PixelAt(clean, q->Left + q->Width / 2, q->Top), clWhite);
  EXPECT_EQ(PixelAt(clean, q->Left, q->Top), clBlack);
  EXPECT_EQ(PixelAt(clean, q->Left + 1, BottomOf(q)), clBlack);

  // A column subtotal's sample text on the second line of its cell.
  TppTotalDef* sample = crossTab_->ColumnDefs(0)->SubTotals(0)->TotalDef();
  const CellInk ink = InkIn(clean, sample);
  ASSERT_GE(ink.firstRow, 0);
  EXPECT_LT(ink.darkest, 100);
  EXPECT_GE(ink.firstRow, sample->Top + (sample->Height - sample->TextHeight) / 2 + sample->TextHeight / 2);

  // A hidden total: white, its text in the face colour, nothing darker.
  crossTab_->ShowTotals(ctttColumn, false);
  control_->Rebuild();
  TppTotalDef* hidden = crossTab_->ColumnGrandTotals(0)->TotalDef();
  EXPECT_EQ(PixelAt(clean, hidden->Left + 1, hidden->Top + 1), clWhite);
  const CellInk grey = InkIn(clean, hidden);
  ASSERT_GE(grey.firstRow, 0);
  EXPECT_GE(grey.darkest, Darkest(face) - 8);

  // Without grid lines the borders take the face colour.
  crossTab_->SetGridLines(false);
  control_->Rebuild();
  EXPECT_EQ(PixelAt(clean, q->Left, q->Top), face);
  EXPECT_EQ(PixelAt(clean, row->Left, row->Top), face);
  crossTab_->SetGridLines(true);
  control_->Rebuild();

  // A selected cell inverted on the overlay, inset 2 left and top, 1 right and bottom.
  TppRowDef* year = crossTab_->RowDefs(0);
  const Integer right = RightOf(year), bottom = BottomOf(year);
  control_->Selection()->Select(year);
  EXPECT_EQ(PixelAt(overlay, year->Left + 2, year->Top + 2), clBlack);
  EXPECT_EQ(PixelAt(overlay, right - 2, bottom - 2), clBlack);
  EXPECT_EQ(PixelAt(overlay, year->Left + 1, year->Top + 1), clWhite);
  EXPECT_EQ(PixelAt(overlay, right - 1, bottom - 1), clWhite);
  EXPECT_EQ(PixelAt(clean, year->Left + 2, year->Top + 2), clWhite);
  control_->Selection()->Clear();
  EXPECT_EQ(PixelAt(overlay, year->Left + 2, year->Top + 2), clWhite);
}

TEST_F(CrossTabDiagramTest, ScrollBarsShowOnlyForALargerDiagramAndTheFirstPaintingIsAtTheOrigin) {
  TScrollBox* box = control_->ScrollBox();
  BuildTwoByTwoByTwo();
  TestKit::ProcessMessages();
  EXPECT_EQ(box->ClientRect().Right, box->Width());
  EXPECT_EQ(box->ClientRect().Bottom, box->Height());

  // A small panel: both bars.
  auto* small = Add<TPanel>(130, 0, 300, 150);
  TppCrossTabControl other(crossTab_, small);
  TScrollBox* smallBox = other.ScrollBox();
  other.SetActive(true);
  smallBox->ScrollBy(-30, -20);
  EXPECT_EQ(other.PaintBox()->Left(), -30);
  TestKit::ProcessMessages();
  other.PaintBox()->Repaint();
  EXPECT_LT(smallBox->ClientRect().Right, smallBox->Width());
  EXPECT_LT(smallBox->ClientRect().Bottom, smallBox->Height());
  EXPECT_EQ(smallBox->HorzScrollBar()->Range(), other.CleanBitmap()->Width());
  EXPECT_EQ(smallBox->VertScrollBar()->Range(), other.CleanBitmap()->Height());
  EXPECT_EQ(other.PaintBox()->Left(), 0);
  EXPECT_EQ(other.PaintBox()->Top(), 0);
  EXPECT_EQ(smallBox->HorzScrollBar()->Position(), 0);

  // Scrolled to the end, then made smaller than the box: back in view, without bars.
  smallBox->ScrollBy(-200, -100);
  ASSERT_LT(other.PaintBox()->Left(), 0);
  control_->BeginUpdate();
  crossTab_->ClearDefinitions();
  control_->EndUpdate();
  other.Rebuild();
  EXPECT_EQ(other.PaintBox()->Left(), 0);
  EXPECT_EQ(other.PaintBox()->Top(), 0);
  EXPECT_EQ(smallBox->ClientRect().Right, smallBox->Width());
}

// ---- selection ---------------------------------------------------------------------------

TEST_F(CrossTabDiagramTest, CtrlClicksAddClickingAgainRemovesAndAnEmptySpotClears) {
  BuildTwoByTwoByTwo();
  TppCrossTabSelection* selection = control_->Selection();
  int changes = 0;
  control_->OnSelectionChange = [&changes](TppCrossTabSelection*) { ++changes; };
  TppRowDef* year = crossTab_->RowDefs(0);
  TppTotalDef* grand = crossTab_->ColumnGrandTotals(0)->TotalDef();
  TppValueCaptionDef* caption = crossTab_->ValueDefs(1)->CaptionDef();

  Click(year);
  Click(grand, {ssCtrl});
  Click(caption, {ssCtrl});
  ASSERT_EQ(selection->Count(), 3);
  EXPECT_EQ(selection->Items(0), year);
  EXPECT_EQ(selection->Items(2), caption);
  EXPECT_TRUE(selection->HasDefinitions());
  EXPECT_TRUE(selection->HasTotals());
  EXPECT_GE(changes, 3);
  // A click on a placeholder selects nothing.
  Click(control_->NewValue(), {ssCtrl});
  EXPECT_EQ(selection->Count(), 3);

  // The click without movement reaches the drop: the caption leaves the selection.
  Click(caption);
  EXPECT_EQ(selection->Count(), 2);
  EXPECT_EQ(selection->IndexOf(caption), -1);
  EXPECT_EQ(PixelAt(control_->OverlayBitmap(), caption->Left + 3, caption->Top + 3),
            PixelAt(control_->CleanBitmap(), caption->Left + 3, caption->Top + 3));

  // A selected definition removed from the crosstab leaves the selection at once.
  crossTab_->RemoveRowDef(0);
  EXPECT_EQ(selection->Count(), 1);
  EXPECT_EQ(selection->Items(0), grand);
  EXPECT_FALSE(selection->HasDefinitions());
  EXPECT_TRUE(selection->HasTotals());

  ClickAt(TPoint{2, 2});
  EXPECT_EQ(selection->Count(), 0);
  EXPECT_FALSE(selection->HasTotals());
}

TEST_F(CrossTabDiagramTest, TheSelectionReadsAndSetsPropertiesInOneRebuild) {
  BuildTwoByTwoByTwo();
  TppCrossTabSelection* selection = control_->Selection();
  EXPECT_FALSE(selection->HasProperty("Font"));
  TppSelectionValue nothing;
  selection->GetProperty("Font", nothing);
  EXPECT_EQ(nothing.Font, nullptr);

  TppColumnDef* region = crossTab_->ColumnDefs(0);
  TppRowDef* month = crossTab_->RowDefs(1);
  TppValueCaptionDef* caption = crossTab_->ValueDefs(0)->CaptionDef();
  selection->Select(region);
  selection->Add(month);
  selection->Add(caption);
  EXPECT_EQ(selection->Add(month), -1);
  EXPECT_TRUE(selection->HasProperty("Font"));
  EXPECT_TRUE(selection->HasProperty("SkipNulls"));
  EXPECT_FALSE(selection->HasProperty("SortType"));  // a value caption has none
  TFont font;
  font.SetSize(14);
  const Integer rebuilds = control_->RebuildCount();
  selection->SetProperty("Font", TppSelectionValue(&font));
  EXPECT_EQ(control_->RebuildCount(), rebuilds + 1);
  for (TppElement* e : {static_cast<TppElement*>(region), static_cast<TppElement*>(month),
                        static_cast<TppElement*>(caption)})
    EXPECT_EQ(e->Font()->Size(), 14);
  TppSelectionValue sort;
  selection->GetProperty("SortType", sort);
  EXPECT_EQ(sort.Value.AsInteger(), static_cast<Integer>(soAscending));

  // "SkipNulls" of a value reads and writes its caption's flag.
  TppValueDef* q = crossTab_->ValueDefs(0);
  selection->Select(q);
  selection->SetProperty("SkipNulls", TppSelectionValue(Variant(false)));
  TppSelectionValue skip;
  selection->GetProperty("SkipNulls", skip);
  EXPECT_FALSE(skip.Value.AsBoolean());
  EXPECT_FALSE(q->CaptionDef()->SkipNulls());

  // "Visible" toggles each collected total once: REGION's two subtotal cells stand for one.
  selection->Select(region->SubTotals(0)->CaptionDef());
  selection->Add(region->SubTotals(1)->TotalDef());
  selection->Add(crossTab_->RowDefs(0)->SubTotals(1)->TotalDef());
  selection->Add(crossTab_->ColumnGrandTotals(1)->TotalDef());
  const Integer before = control_->RebuildCount();
  selection->SetProperty("Visible", TppSelectionValue(Variant(true)));
  EXPECT_EQ(control_->RebuildCount(), before + 1);
  EXPECT_FALSE(region->SubTotals(0)->GetVisible());
  EXPECT_FALSE(region->SubTotals(1)->GetVisible());
  EXPECT_TRUE(crossTab_->RowDefs(0)->SubTotals(0)->GetVisible());
  EXPECT_FALSE(crossTab_->RowDefs(0)->SubTotals(1)->GetVisible());
  EXPECT_FALSE(crossTab_->ColumnGrandTotals(0)->GetVisible());
  EXPECT_FALSE(crossTab_->ColumnGrandTotals(1)->GetVisible());
  TppSelectionValue visible;
  selection->GetProperty("Visible", visible);
  EXPECT_FALSE(visible.Value.AsBoolean());
}

// ---- dragging ----------------------------------------------------------------------------

TEST_F(CrossTabDiagramTest, RowDefsAreReorderedAndTheOnlyOneOntoNewRowIsRefused) {
  crossTab_->AddRowDefFromField(Field("YEAR"));
  TppRowDef* year = crossTab_->RowDefs(0);
  bool marked = true;
  Drag(year, control_->NewRow(), [&] { marked = !NoMarker(); });
  EXPECT_FALSE(marked);
  EXPECT_EQ(crossTab_->RowDefCount(), 1);
  EXPECT_EQ(crossTab_->RowDefs(0), year);

  crossTab_->AddRowDefFromField(Field("MONTH"));
  TppRowDef* month = crossTab_->RowDefs(1);
  TBitmap* overlay = control_->OverlayBitmap();
  TRect line{-1, -1, -1, -1};
  TColor top = clWhite, bottom = clWhite;
  const Integer x = year->Left, y1 = year->Top, y2 = BottomOf(year);
  Drag(month, year, [&] {
    line = control_->MarkerLine();
    top = PixelAt(overlay, x, y1 - 1);
    bottom = PixelAt(overlay, x, y2 + 1);
  });
  // The first's left edge, with a triangle pointing at each end.
  EXPECT_EQ(line.Left, x);
  EXPECT_EQ(line.Right, x);
  EXPECT_EQ(line.Top, y1);
  EXPECT_EQ(line.Bottom, y2);
  EXPECT_EQ(top, clBlack);
  EXPECT_EQ(bottom, clBlack);
  EXPECT_EQ(crossTab_->RowDefs(0), month);
  EXPECT_EQ(crossTab_->RowDefs(1), year);
  // Erased when the drag ended: the overlay is the clean drawing again there.
  EXPECT_TRUE(NoMarker());
  EXPECT_EQ(PixelAt(overlay, x, y1 - 1), PixelAt(control_->CleanBitmap(), x, y1 - 1));
}

TEST_F(CrossTabDiagramTest, DefinitionsMoveBetweenListsAsTheRulesAllow) {
  BuildTwoByTwoByTwo();
  TppRowDef* year = crossTab_->RowDefs(0);
  TppValueDef* q = crossTab_->ValueDefs(0);
  TppValueDef* amount = crossTab_->ValueDefs(1);

  // A value onto a row def: refused, nothing changes.
  bool marked = true;
  Drag(amount->CaptionDef(), year, [&] { marked = !NoMarker(); });
  EXPECT_FALSE(marked);
  EXPECT_EQ(crossTab_->ValueDefs(1), amount);
  EXPECT_EQ(crossTab_->RowDefs(0), year);

  // A value onto another value: reordered with its totals.
  TppGrandTotal* amountTotal = crossTab_->ColumnGrandTotals(1);
  TppSubTotal* amountSubTotal = year->SubTotals(1);
  TRect line{-1, -1, -1, -1};
  const Integer qTop = q->CaptionDef()->Top;
  Drag(amount, q, [&] { line = control_->MarkerLine(); });
  EXPECT_EQ(line.Top, qTop);  // over the caption that stands with it
  EXPECT_EQ(line.Top, line.Bottom);
  EXPECT_EQ(crossTab_->ValueDefs(0), amount);
  EXPECT_EQ(crossTab_->ValueDefs(1), q);
  EXPECT_EQ(crossTab_->ColumnGrandTotals(0), amountTotal);
  EXPECT_EQ(year->SubTotals(0), amountSubTotal);

  // A row def onto "new column": a column def of the same field and formatting.
  TFont font;
  font.SetSize(13);
  font.SetColor(clRed);
  year->SetFont(&font);
  year->SetColor(clYellow);
  year->SetAlignment(taRightJustify);
  Drag(year, control_->NewColumn());
  EXPECT_EQ(crossTab_->RowDefCount(), 1);
  ASSERT_EQ(crossTab_->ColumnDefCount(), 3);
  TppColumnDef* moved = crossTab_->ColumnDefs(2);
  EXPECT_EQ(moved->FieldAlias(), "YEAR");
  EXPECT_EQ(moved->Font()->Size(), 13);
  EXPECT_EQ(moved->Font()->Color(), clRed);
  EXPECT_EQ(moved->Color(), clYellow);
  EXPECT_EQ(moved->Alignment(), taRightJustify);
  const std::vector<String> available = Available();
  EXPECT_EQ(std::find(available.begin(), available.end(), "YEAR"), available.end());
  EXPECT_EQ(control_->Selection()->Count(), 0);  // the dragged row def is gone
}

TEST_F(CrossTabDiagramTest, FieldsFromTheListBecomeDefinitionsAndOthersAreIgnored) {
  DragField("Q", control_->NewValue());
  ASSERT_EQ(crossTab_->ValueDefCount(), 1);
  EXPECT_EQ(crossTab_->ValueDefs(0)->CalcType(), dcSum);
  DragField("NOTE", control_->NewValue());
  ASSERT_EQ(crossTab_->ValueDefCount(), 2);
  EXPECT_EQ(crossTab_->ValueDefs(1)->CalcType(), dcCount);

  DragField("REGION", control_->NewColumn());
  TppColumnDef* region = crossTab_->ColumnDefs(0);
  ASSERT_NE(region, nullptr);
  // Onto an existing column def: in front of it, the marker at its top with a triangle at each end.
  TRect line{-1, -1, -1, -1};
  TColor left = clWhite, right = clWhite;
  TBitmap* overlay = control_->OverlayBitmap();
  const Integer x1 = region->Left, x2 = RightOf(region), y = region->Top;
  DragField("CITY", region, [&] {
    line = control_->MarkerLine();
    left = PixelAt(overlay, x1 - 1, y);
    right = PixelAt(overlay, x2 + 1, y);
  });
  EXPECT_EQ(line.Left, x1);
  EXPECT_EQ(line.Right, x2);
  EXPECT_EQ(line.Top, y);
  EXPECT_EQ(left, clBlack);
  EXPECT_EQ(right, clBlack);
  ASSERT_EQ(crossTab_->ColumnDefCount(), 2);
  EXPECT_EQ(crossTab_->ColumnDefs(0)->FieldAlias(), "CITY");
  EXPECT_EQ(crossTab_->ColumnDefs(1), region);
  EXPECT_EQ(PixelAt(overlay, x1 - 1, y), PixelAt(control_->CleanBitmap(), x1 - 1, y));

  // A field no longer available, no selected field, another control's drag: nothing.
  DragField("REGION", control_->NewRow());
  fields_->SetSelected(nullptr);
  DragFrom(fields_, control_->NewRow());
  bool marked = true;
  DragFrom(panel_, control_->NewRow(), [&] { marked = !NoMarker(); });
  EXPECT_FALSE(marked);
  EXPECT_EQ(crossTab_->RowDefCount(), 0);
  EXPECT_EQ(crossTab_->ColumnDefCount(), 2);
}

// ---- double clicks -----------------------------------------------------------------------

TEST_F(CrossTabDiagramTest, DoubleClicksShowAndHideTotals) {
  BuildTwoByTwoByTwo();
  TppTotalDef* grand = crossTab_->ColumnGrandTotals(0)->TotalDef();
  DoubleClick(grand);
  EXPECT_FALSE(crossTab_->ColumnGrandTotals(0)->GetVisible());
  EXPECT_FALSE(crossTab_->ColumnGrandTotals(1)->GetVisible());
  EXPECT_GE(InkIn(control_->CleanBitmap(), grand).darkest, Darkest(ColorToRGB(clBtnFace)) - 8);
  DoubleClick(grand);
  EXPECT_TRUE(crossTab_->ColumnGrandTotals(1)->GetVisible());
  EXPECT_LT(InkIn(control_->CleanBitmap(), grand).darkest, 100);

  TppRowDef* year = crossTab_->RowDefs(0);
  DoubleClick(year->SubTotals(0)->TotalDef());
  EXPECT_FALSE(year->SubTotals(0)->GetVisible());
  EXPECT_TRUE(year->SubTotals(1)->GetVisible());

  TppColumnDef* region = crossTab_->ColumnDefs(0);
  DoubleClick(region->SubTotals(1)->TotalDef());
  EXPECT_FALSE(region->SubTotals(0)->GetVisible());
  EXPECT_FALSE(region->SubTotals(1)->GetVisible());

  // Too slow, or too far apart: two single clicks.
  DoubleClick(year->SubTotals(1)->TotalDef(), 800);
  EXPECT_TRUE(year->SubTotals(1)->GetVisible());
  DoubleClick(year->SubTotals(1)->TotalDef(), 100, 2);
  EXPECT_TRUE(year->SubTotals(1)->GetVisible());
  DoubleClick(year->SubTotals(1)->TotalDef(), 749, 1);
  EXPECT_FALSE(year->SubTotals(1)->GetVisible());
  // The system's double click (its second press comes as a double-click message) does the same.
  const TPoint p = Centre(year->SubTotals(1)->TotalDef());
  TestKit::DblClick(Box(), p.X, p.Y);
  EXPECT_TRUE(year->SubTotals(1)->GetVisible());
}

// ---- status and freed definitions --------------------------------------------------------

TEST_F(CrossTabDiagramTest, TheStatusNamesTheCellAndNoMouseReachesAFreedDefinition) {
  BuildTwoByTwoByTwo();
  TppValueDef* q = crossTab_->ValueDefs(0);
  const TPoint at = Centre(q);
  statusReports_ = 0;
  TestKit::MouseMove(Box(), at.X, at.Y);
  EXPECT_EQ(control_->StatusText(), q->GetName());
  EXPECT_EQ(statusReports_, 1);

  std::vector<TPoint> cells;
  for (TppElement* e : control_->DrawnElements()) cells.push_back(Centre(e));
  auto moveOverAll = [&] {
    for (const TPoint& p : cells) {
      TestKit::MouseMove(Box(), p.X, p.Y);
      TppElement* under = control_->ElementAt(p.X, p.Y);
      EXPECT_EQ(control_->StatusText(), under ? under->GetName() : String());
    }
  };
  // Cleared while the control is updating: nothing is hit until it is drawn again.
  control_->Selection()->Select(q);
  control_->BeginUpdate();
  crossTab_->ClearDefinitions();
  EXPECT_TRUE(control_->DrawnElements().empty());
  EXPECT_EQ(control_->Selection()->Count(), 0);
  moveOverAll();
  ClickAt(at);
  control_->EndUpdate();

  // Assign frees the designed definitions and copies the source's.
  BuildTwoByTwoByTwo();
  cells.clear();
  for (TppElement* e : control_->DrawnElements()) cells.push_back(Centre(e));
  auto* source = new TppCrossTab(owner_.get());
  source->SetDataPipeline(pipeline_);
  source->RefreshAvailableFields();
  source->AddRowDefFromField(source->IndexOfAvailableField("CITY"));
  source->AddValueDefFromField(source->IndexOfAvailableField("Q"));
  crossTab_->Assign(source);
  EXPECT_EQ(crossTab_->RowDefCount(), 1);
  moveOverAll();
  Drag(crossTab_->RowDefs(0), control_->NewColumn());
  EXPECT_EQ(crossTab_->ColumnDefCount(), 1);

  // A row def whose field the pipeline lost stays where it is when dragged to the columns.
  crossTab_->RefreshAvailableFields();
  ASSERT_NE(crossTab_->AddRowDefFromField(Field("REGION")), nullptr);
  TppRowDef* lost = crossTab_->RowDefs(0);
  lost->SetFieldAlias("GONE");
  Drag(lost, control_->NewColumn());
  EXPECT_EQ(crossTab_->RowDefs(0), lost);
  EXPECT_EQ(crossTab_->ColumnDefCount(), 1);

  // The crosstab freed first: the control keeps nothing of it.
  cells.clear();
  for (TppElement* e : control_->DrawnElements()) cells.push_back(Centre(e));
  delete crossTab_;
  crossTab_ = nullptr;
  EXPECT_TRUE(control_->DrawnElements().empty());
  for (const TPoint& p : cells) TestKit::MouseMove(Box(), p.X, p.Y);
  ClickAt(cells.front());
  control_->Rebuild();
  control_.reset();
}

}  // namespace
