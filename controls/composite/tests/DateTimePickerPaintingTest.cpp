// The date-time picker's window and look, read back from pictures of real forms offscreen: the
// value aligned like its field until the picker is entered, the selection colours inside a
// focused grid, the disabled colour, a grid's paint copy, the button of a time picker, and the
// formatting rectangle and styles its window is made with.
#include <gtest/gtest.h>

#include "controls/composite/tests/DateTimePickerTestSupport.h"
#include "controls/foundation/DBGrid.h"
#include "platform/data/DataSource.h"
#include "platform/data/DateTimeFields.h"
#include "platform/data/tests/MemDataSet.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/tests/WidgetPictures.h"

namespace {

// DAY: a date field shown right-aligned, holding 15/03/2024.
class DateTimePickerPaintingTest : public DateTimePickerFixture {
 protected:
  void SetUp() override {
    DateTimePickerFixture::SetUp();
    auto* day = new TDateField(&data);
    day->SetFieldName("DAY");
    day->SetAlignment(taRightJustify);
    day->SetDataSet(&data);
    data.Open();
    data.Append();
    day->SetAsDateTime(EncodeDate(2024, 3, 15));
    data.Post();
    source.SetDataSet(&data);
  }
  void TearDown() override {
    DateTimePickerFixture::TearDown();
    source.SetDataSet(nullptr);
  }
  TPendingDigitsPicker* Picker(TWinControl* Parent = nullptr, bool Bound = true) {
    auto* p = NewPicker();
    if (Parent) p->SetParent(Parent);
    p->Font()->SetName("Arial");
    p->Font()->SetSize(12);
    p->Font()->SetStyle({fsBold});
    p->SetBounds(10, 10, 160, 26);
    if (Bound) {
      p->SetDataSource(&source);
      p->SetDataField("DAY");
    }
    return p;
  }
  // Columns with text ink between the picker's top and bottom edges, left of the button (whose
  // arrow is ink too).
  static std::vector<int> Ink(const QImage& shown, TColor colour, int right) {
    return InkedColumns(shown.copy(0, 0, right, shown.height()), RgbOfColor(colour), 3, shown.height() - 3);
  }
  TMemDataSet data;
  TDataSource source{nullptr};
};

TEST_F(DateTimePickerPaintingTest, ARightAlignedFieldEndsJustLeftOfTheButtonUntilThePickerIsEntered) {
  auto* p = Picker();
  auto* other = ShowFormWithOtherEdit();
  TestKit::Focus(other);
  ASSERT_EQ(p->Text(), "15/03/2024");
  ASSERT_TRUE(p->BtnControl()->Visible());
  const int panelLeft = p->BtnControl()->Left();
  QImage shown = WidgetPicture(p);
  std::vector<int> ink = Ink(shown, clWindowText, panelLeft);
  ASSERT_FALSE(ink.empty());
  EXPECT_LT(ink.back(), panelLeft - 1) << "the button stays clear";
  EXPECT_GE(ink.back(), panelLeft - 6) << "the text ends just left of the button";
  EXPECT_GT(ink.front(), panelLeft / 3);

  TestKit::Focus(p);
  p->SetSelStart(0);
  p->SetSelLength(0);
  shown = WidgetPicture(p);
  ink = Ink(shown, clWindowText, panelLeft);
  ASSERT_FALSE(ink.empty());
  EXPECT_LT(ink.back(), panelLeft / 2 + 20) << "the edit window's own text while entered";
  EXPECT_LE(ink.front(), 8);

  TestKit::Focus(other);
  ink = Ink(WidgetPicture(p), clWindowText, panelLeft);
  ASSERT_FALSE(ink.empty());
  EXPECT_GE(ink.back(), panelLeft - 6) << "right-aligned again once left";
}

TEST_F(DateTimePickerPaintingTest, InsideAFocusedGridTheValueShowsInTheSelectionColoursWithAFocusFrame) {
  auto* grid = new TwwDBGrid(form.get());
  grid->SetParent(form.get());
  grid->SetBounds(0, 60, 300, 150);
  auto* p = Picker(grid);
  ShowFormWithOtherEdit();
  TestKit::Focus(grid);
  ASSERT_TRUE(p->IsInFocusedGrid());
  const int panelLeft = p->BtnControl()->Left();
  const QRect text(0, 0, panelLeft, p->ClientHeight());
  auto check = [&](const char* when) {
    const QImage shown = WidgetPicture(p);
    EXPECT_GT(CountOfRgb(shown, RgbOfColor(clHighlight), text), text.width() * text.height() / 2) << when;
    EXPECT_FALSE(Ink(shown, clHighlightText, panelLeft).empty()) << when;
    EXPECT_TRUE(Ink(shown, clWindowText, panelLeft).empty()) << when;
    // The focus frame's top line, one pixel in for a single border, breaks the highlight.
    const QRect frameTop(2, 1, text.width() - 4, 1);
    EXPECT_GT(frameTop.width() - CountOfRgb(shown, RgbOfColor(clHighlight), frameTop), frameTop.width() / 4) << when;
    const QRect belowFrame(2, 2, text.width() - 4, 1);
    EXPECT_EQ(CountOfRgb(shown, RgbOfColor(clHighlight), belowFrame), belowFrame.width()) << when;
  };
  check("grid focused");
  p->SetFocused(true);
  check("the picker's own focused state");

  // Unbound, the picker is not the grid's: its own colours.
  p->SetFocused(false);
  p->SetDataSource(nullptr);
  p->SetDataField("");
  EXPECT_FALSE(p->IsInFocusedGrid());
  p->SetDateTime(EncodeDate(2024, 3, 15));
  const QImage shown = WidgetPicture(p);

  EXPECT_EQ(CountOfRgb(shown, RgbOfColor(clHighlight), text), 0);
  EXPECT_FALSE(Ink(shown, clWindowText, panelLeft).empty());
}

TEST_F(DateTimePickerPaintingTest, ADisabledPickerIsGreyUnlessItsColourIsGrey) {
  auto* p = Picker();
  ShowFormWithOtherEdit();
  const int panelLeft = p->BtnControl()->Left();
  p->SetEnabled(false);
  EXPECT_FALSE(p->Button()->Enabled()) << "the button follows";
  QImage shown = WidgetPicture(p);
  EXPECT_FALSE(Ink(shown, clGrayText, panelLeft).empty());
  EXPECT_TRUE(Ink(shown, clWindowText, panelLeft).empty());
  p->SetColor(clGrayText);
  shown = WidgetPicture(p);
  EXPECT_FALSE(Ink(shown, clWindowText, panelLeft).empty()) << "the font's own colour on a grey picker";
  p->SetEnabled(true);
  EXPECT_TRUE(p->Button()->Enabled());
}

// A grid paints a copy of the picker into a cell: the field's value, one pixel further left,
// on the canvas it hands over.
TEST_F(DateTimePickerPaintingTest, APaintCopyDrawsTheFieldOnTheGivenCanvasOnePixelLeft) {
  auto* p = Picker();
  p->SetText("");  // the copy reads the field, not the window
  ShowFormWithOtherEdit();
  const int panelLeft = p->BtnControl()->Left();
  auto draw = [&](bool copy) {
    TBitmap cell(p->Width(), p->Height());
    if (copy) p->SetControlState(p->ControlState() + csPaintCopy);
    p->Perform(WM_PAINT, reinterpret_cast<WPARAM>(cell.Canvas()), 0);
    p->SetControlState(p->ControlState() - csPaintCopy);
    return cell.Image().convertToFormat(QImage::Format_RGB32);
  };
  const QImage normal = draw(false);
  EXPECT_TRUE(Ink(normal, clWindowText, panelLeft).empty()) << "a plain paint leaves a handed canvas alone";
  const QImage copy = draw(true);
  const std::vector<int> ink = Ink(copy, clWindowText, panelLeft);
  ASSERT_FALSE(ink.empty());
  // Worked out: the panel's left − 1 − the text's width − 1, then one more to the left.
  TBitmap measure(1, 1);
  measure.Canvas()->SetFont(p->Font());
  const int start = p->GetButtonPanelLeft() - measure.Canvas()->TextWidth("15/03/2024") - 1 - 1;
  EXPECT_NEAR(ink.front(), start, 2);
  EXPECT_LT(ink.back(), p->GetButtonPanelLeft());
}

TEST_F(DateTimePickerPaintingTest, ATimePickerNeverShowsItsButton) {
  auto* date = Picker(nullptr, false);
  auto* time = Picker(nullptr, false);
  time->SetUnboundDataType(wwDTEdtTime);
  time->SetTop(50);
  ShowFormWithOtherEdit();
  WidgetPicture(form.get());
  EXPECT_TRUE(date->BtnControl()->Visible());
  EXPECT_FALSE(time->BtnControl()->Visible());
  EXPECT_TRUE(time->ShowButton()) << "the property keeps its value";
  time->SetShowButton(false);
  time->SetShowButton(true);
  WidgetPicture(form.get());
  EXPECT_FALSE(time->BtnControl()->Visible());
  date->SetShowButton(false);
  EXPECT_FALSE(date->BtnControl()->Visible());
}

TEST_F(DateTimePickerPaintingTest, TheFormattingRectangleStopsLeftOfTheButton) {
  auto* grid = new TwwDBGrid(form.get());
  grid->SetParent(form.get());
  grid->SetBounds(0, 100, 300, 150);
  struct Case {
    const char* name;
    TBorderStyle border;
    bool showButton;
    bool inGrid;
    bool frame;
    Integer left, top;
    Integer rightInset;  // from the panel's left, or from the client width without a button
  };
  const Case cases[] = {
      {"single border", bsSingle, true, false, false, 0, 0, 1},
      {"no border", bsNone, true, false, false, 1, 1, 1},
      {"no button", bsSingle, false, false, false, 0, 0, 2},
      {"no border in a grid", bsNone, true, true, false, 2, 2, 1},
      // The frame takes the border away and leaves room for its right edge.
      {"an active box frame", bsSingle, true, false, true, 2, 2, 2},
  };
  ShowFormWithOtherEdit();
  for (const Case& c : cases) {
    auto* p = Picker(c.inGrid ? static_cast<TWinControl*>(grid) : form.get(), false);
    p->SetBorderStyle(c.border);
    p->SetShowButton(c.showButton);
    p->Frame()->SetEnabled(c.frame);
    p->HandleNeeded();
    p->SetEditRect();
    TRect r;
    p->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.Left, c.left) << c.name;
    EXPECT_EQ(r.Top, c.top) << c.name;
    EXPECT_EQ(r.Right, (c.showButton ? p->BtnControl()->Left() : p->ClientWidth()) - c.rightInset) << c.name;
    EXPECT_EQ(r.Bottom, p->ClientHeight() + 1) << c.name;
    const Cardinal style = p->StyleWord(GWL_STYLE);
    EXPECT_EQ(style & (ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL), 0u) << c.name;
    EXPECT_NE(style & WS_CLIPCHILDREN, 0u) << c.name;
    delete p;
  }
}

// The window of a borderless picker stays single-line: Enter never becomes a line break there.
TEST_F(DateTimePickerPaintingTest, ABorderlessPickerKeepsItsTextOnEnter) {
  auto* p = Picker(nullptr, false);
  p->SetBorderStyle(bsNone);
  p->SetDateTime(EncodeDate(2024, 3, 15));
  ShowFormWithOtherEdit();
  TestKit::Focus(p);
  p->SelectAll();
  TestKit::PressKey(VK_RETURN);
  EXPECT_EQ(p->Text(), "15/03/2024");
  EXPECT_EQ(TestKit::ShownText(p), "15/03/2024");
}

// A see-through picker's window is see-through while it is not entered; a bigger font moves
// the formatting rectangle with the frame.
TEST_F(DateTimePickerPaintingTest, ASeeThroughPickerLeavesItsBackgroundUntilEntered) {
  auto* p = Picker(nullptr, false);
  p->Frame()->SetEnabled(true);
  p->Frame()->SetTransparent(true);
  p->Frame()->SetTransparentWindow(true);
  p->SetDateTime(EncodeDate(2024, 3, 15));
  auto* other = ShowFormWithOtherEdit();
  TestKit::Focus(other);
  p->RecreateWnd();
  ASSERT_TRUE(p->IsPickerTransparent());
  EXPECT_NE(p->StyleWord(GWL_EXSTYLE) & WS_EX_TRANSPARENT, 0u);
  EXPECT_EQ(p->Perform(WM_ERASEBKGND, 0, 0), 1) << "answered without erasing";
  TestKit::Focus(p);
  EXPECT_EQ(p->StyleWord(GWL_EXSTYLE) & WS_EX_TRANSPARENT, 0u);
}

}  // namespace
