// The data grid's painted cells read back from screenshots of a real form offscreen (title
// lines, the text placement, the current cell's highlight, the colour hook and the switch
// that leaves cell text to the form), its streaming as a form stores it, and its design-time
// hit test.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>

#include "controls/foundation/DBGrid.h"
#include "controls/foundation/Intl.h"
#include "platform/components/ComponentStreams.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/data/tests/MemDataSet.h"
#include "platform/gui/Application.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Colors.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/RasterOps.h"
#include "platform/gui/Form.h"
#include "platform/gui/GraphicsObjects.h"
#include "platform/gui/Messages.h"
#include "platform/gui/Screen.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/tests/IoTestFolder.h"

namespace {

// qGray weighs red, green and blue 11, 16 and 5 over 32, so this is not only a test for black
// text. Pure blue comes out at 255 * 5 / 32 = 39 and counts as dark, while yellow comes out at 215
// and does not. A test that looks for text beside blue pictures therefore has to take the blue
// pixels out itself.
bool Dark(QRgb pixel) { return qGray(pixel) < 128; }
// ColorToRGB first turns a system colour such as clBtnFace into a real one. A TColor keeps red in
// its low byte and a QRgb keeps blue there, so the second comparison rebuilds the colour in Qt's
// order: clYellow, 0x00FFFF, becomes 0xFFFF00. The masks drop the alpha byte, which qRgb sets to
// 0xFF.
bool IsColor(QRgb pixel, TColor color) { return (pixel & 0xFFFFFFu) == (ColorToRGB(color) & 0xFFFFFFu) ||
                                                 (qRgb(GetRValue(ColorToRGB(color)), GetGValue(ColorToRGB(color)),
                                                       GetBValue(ColorToRGB(color))) & 0xFFFFFFu) == (pixel & 0xFFFFFFu); }

// Opens the title press the mouse sets.
class TPressableGrid : public TwwDBGrid {
 public:
  using TwwDBGrid::TwwDBGrid;
  using TwwCustomDBGrid::SetPressedTitle;
  using TwwCustomDBGrid::GetFooterRect;
  using TwwCustomDBGrid::MouseDown;
  using TwwDBGrid::MouseUp;
  using TwwCustomDBGrid::MouseMove;
  using TwwCustomDBGrid::CellHintWindow;
};

// Fixture of the painting tests: a form with one grid, and a data set with the two columns NAME
// and AMOUNT. In the tests' cell coordinates column 0 is the indicator and row 0 the titles, so
// NAME is column 1, AMOUNT is column 2 and the first record is row 1. A test sets its options and
// handlers, calls Open, takes a Shot and reads pixels at positions it gets from CellRect.
class DBGridPainting : public ::testing::Test {
 protected:
  // The data set stays closed and the grid gets no data source here. This lets a test add field
  // definitions, Selected or ControlType entries and handlers before Open connects the two, and
  // lets the design hit test look at the grid while it has no active link.
  void SetUp() override {
    EnsureGuiApplication();
    folder = MakeTempFolder("kovar-grid-");
    ASSERT_FALSE(folder.empty());
    form.reset(new TForm(nullptr));
    form->SetBounds(0, 0, 600, 400);
    data = std::make_unique<TMemDataSet>();
    data->FieldDefs()->Add("NAME", ftString, 10);
    data->FieldDefs()->Add("AMOUNT", ftInteger, 0);
    source = std::make_unique<TDataSource>();
    source->SetDataSet(data.get());
    grid = new TPressableGrid(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(10, 10, 400, 200);
    form->Show();
  }
  // The form goes first and takes the grid with it, so the grid is still joined to a live source
  // and data set while it is destroyed. The source goes before the data set it points to for the
  // same reason.
  void TearDown() override {
    form.reset();
    source.reset();
    data.reset();
    std::filesystem::remove_all(folder);
  }
  // The source is attached before the data set opens, and First makes row 1 the current row again
  // after the appends. AMOUNT is 12345 times the row number, so row 2 shows 24690. With 0 rows the
  // test appends its own records and has to call First or Last itself. Field definitions added
  // after this call come too late for the open data set.
  void Open(int rows) {
    grid->SetDataSource(source.get());
    data->Open();
    for (int i = 1; i <= rows; ++i) {
      data->Append();
      data->FieldByName("NAME")->SetAsString("x");
      data->FieldByName("AMOUNT")->SetAsInteger(12345 * i);
      data->Post();
    }
    data->First();
  }
  // The grid's client area as the screen shows it.
  QImage Shot() {
    // Each call writes over the same file, so a shot has to be loaded into an image before the
    // next one is taken, as is done here.
    const String file = folder + "/form.png";
    TestKit::SaveScreenshot(form.get(), file);
    QImage image(QString::fromStdString(file));
    // The difference of the two screen origins is the grid's place inside the form's picture,
    // wherever the form stands on the screen. After the crop, coordinates from CellRect can be
    // used as pixel positions directly.
    const TPoint origin = grid->ClientToScreen(TPoint{0, 0});
    const TPoint formOrigin = form->ClientToScreen(TPoint{0, 0});
    // The full Width and Height are copied instead of the client rectangle, because the footer
    // lies below ClientRect().Bottom and has to be in the picture as well.
    return image.copy(origin.X - formOrigin.X, origin.Y - formOrigin.Y, grid->Width(), grid->Height());
  }
  // Rows (y) of a cell, inside its lines, holding text pixels.
  static std::vector<int> DarkRows(const QImage& image, const TRect& cell) {
    // The scan goes from top to bottom and leaves a line at its first dark pixel, so the result is
    // ascending without duplicates: front() is the top line of the text and back() the bottom one.
    // Two pixels on each side are left out to keep grid lines and button edges from counting as
    // text. A cell without text gives an empty list.
    std::vector<int> rows;
    for (int y = cell.Top + 2; y < cell.Bottom - 2; ++y)
      for (int x = cell.Left + 2; x < cell.Right - 2; ++x)
        if (Dark(image.pixel(x, y))) {
          rows.push_back(y);
          break;
        }
    return rows;
  }
  static int RightmostDark(const QImage& image, const TRect& cell) {
    // -1 stands for no dark pixel, which fails the callers' lower bound. Unlike DarkRows, the scan
    // runs up to the last pixel column of the cell, because the caller measures how near the text
    // comes to that edge. A dark line drawn there would count as text.
    int right = -1;
    for (int y = cell.Top + 2; y < cell.Bottom - 2; ++y)
      for (int x = cell.Left + 1; x < cell.Right; ++x)
        if (Dark(image.pixel(x, y))) right = std::max(right, x);
    return right;
  }

  String folder;
  std::unique_ptr<TForm> form;
  std::unique_ptr<TMemDataSet> data;
  std::unique_ptr<TDataSource> source;
  // Created with the form as its owner and not deleted by the fixture, so the pointer is no longer
  // valid once TearDown has reset the form.
  TPressableGrid* grid = nullptr;
};

// The title is tried with room for two lines and then for one. With two, the parts around the "~"
// must fall into different halves of the title cell. With one, the cell must look exactly like
// that of a title which is only the first part, which proves that neither the "~" nor the rest
// leaks into it.
TEST_F(DBGridPainting, ATildeBreaksTheTitleLine) {
  // With UseTFields off the titles come from the Selected entries, whose parts are separated by
  // tabs: field name, width, title. Both columns get width 10 so that their title cells can be
  // compared pixel by pixel later.
  grid->SetUseTFields(false);
  grid->Selected()->Add("NAME\t10\tAAA~BBB");
  grid->Selected()->Add("AMOUNT\t10\tAAA");
  grid->SetTitleLines(2);
  Open(2);
  QImage image = Shot();
  const TRect title = grid->CellRect(1, 0);
  const int middle = (title.Top + title.Bottom) / 2;
  const std::vector<int> rows = DarkRows(image, title);
  ASSERT_FALSE(rows.empty());
  EXPECT_LT(rows.front(), middle) << "the first line in the upper half";
  EXPECT_GE(rows.back(), middle) << "the second in the lower half";

  // One title line: the text before the "~" sits where the one-line title "AAA" sits, the rest
  // lies below it, out of the cell.
  grid->SetTitleLines(1);
  image = Shot();
  // The rectangles are asked for again because the change of TitleLines gives the title row
  // another height.
  const TRect broken = grid->CellRect(1, 0), plain = grid->CellRect(2, 0);
  ASSERT_EQ(broken.Width(), plain.Width());
  // Without this check two blank title cells would pass the comparison below.
  EXPECT_FALSE(DarkRows(image, plain).empty());
  EXPECT_EQ(image.copy(broken.Left, broken.Top, broken.Width(), broken.Height()),
            image.copy(plain.Left, plain.Top, plain.Width(), plain.Height()));
}

// Row 2 is measured because row 1 is current and may be painted differently. A cell's Right is
// exclusive: if it is 100, a text rectangle ending 2 pixels in has its last column at 97, which is
// Right - 3. The lower bound of Right - 4 leaves one pixel for the blank edge of the last digit.
TEST_F(DBGridPainting, RightAlignedNumbersEndJustInsideTheCell) {
  Open(2);
  ASSERT_EQ(data->FieldByName("AMOUNT")->Alignment(), taRightJustify);
  const QImage image = Shot();
  const TRect cell = grid->CellRect(2, 2);
  const int right = RightmostDark(image, cell);
  EXPECT_GE(right, cell.Right - 4) << "within the last 4 pixels";
  EXPECT_LE(right, cell.Right - 3) << "the text rectangle ends 2 pixels in";
  // Left-aligned text starts 3 pixels in.
  const TRect name = grid->CellRect(1, 2);
  // Starting from the right edge makes a cell without ink fail the upper bound below. The scan
  // begins at name.Left with no margin, so any dark pixel in the first three columns fails the
  // lower bound.
  int left = name.Right;
  for (int y = name.Top + 2; y < name.Bottom - 2; ++y)
    for (int x = name.Left; x < name.Right; ++x)
      if (Dark(image.pixel(x, y))) left = std::min(left, x);
  EXPECT_GE(left, name.Left + 3);
  EXPECT_LE(left, name.Left + 4);
}

// The sample points are chosen to miss the text: "x" stands at the left of its cell, so the
// background is read near the right edge, and the right-aligned amount is read near its left edge.
// Row 2 shows the ordinary background, so the highlight is proved to belong to the current cell
// alone and the yellow to come from the handler.
TEST_F(DBGridPainting, TheFocusedCurrentCellIsHighlightedAndTheColourHookMayRecolourCells) {
  struct Colours : TObject {
    void Calc(TObject*, TField* field, TGridDrawState, bool, TFont*, TBrush* brush) {
      if (field && field->FieldName() == "AMOUNT") brush->SetColor(clYellow);
    }
  } colours;
  grid->OnCalcCellColors = TwwCalcCellColorsEvent(&colours, &Colours::Calc);
  Open(3);
  // The grid paints its current cell as focused only while it has the focus. The events of the
  // focus change have to be processed before the assertion and the shot, or the cell would be read
  // in its unfocused look.
  form->SetActiveControl(grid);
  TestKit::Focus(grid);
  TestKit::ProcessMessages();
  ASSERT_TRUE(grid->Focused());
  ASSERT_EQ(grid->Col(), 1);
  const QImage image = Shot();
  const TRect current = grid->CellRect(1, 1);
  const int y = (current.Top + current.Bottom) / 2;
  EXPECT_TRUE(IsColor(image.pixel(current.Right - 3, y), clHighlight));
  int dotted = 0;
  // The focus rectangle is dotted, so it replaces only some of the pixels along the top edge.
  // Counting those that are not clHighlight finds it without relying on where its pattern starts.
  for (int x = current.Left; x < current.Right; ++x) dotted += !IsColor(image.pixel(x, current.Top), clHighlight);
  EXPECT_GT(dotted, 0) << "a focus rectangle on the cell's edge";
  const TRect other = grid->CellRect(1, 2);
  EXPECT_TRUE(IsColor(image.pixel(other.Right - 3, (other.Top + other.Bottom) / 2), clWindow));
  const TRect amount = grid->CellRect(2, 2);
  EXPECT_TRUE(IsColor(image.pixel(amount.Left + 2, (amount.Top + amount.Bottom) / 2), clYellow));
}

TEST_F(DBGridPainting, WithoutDefaultDrawingNoTextIsDrawnButTheCellEventFires) {
  struct Cells : TObject {
    int drawn = 0;
    void Draw(TObject*, const TRect&, TField*, TGridDrawState) { ++drawn; }
  } cells;
  grid->OnDrawDataCell = TwwDrawDataCellEvent(&cells, &Cells::Draw);
  Open(2);
  grid->SetDefaultDrawing(false);
  grid->Invalidate();
  const QImage image = Shot();
  EXPECT_GT(cells.drawn, 0);
  EXPECT_TRUE(DarkRows(image, grid->CellRect(2, 1)).empty());
  EXPECT_TRUE(DarkRows(image, grid->CellRect(1, 2)).empty());
  EXPECT_FALSE(DarkRows(image, grid->CellRect(1, 0)).empty()) << "titles are still drawn";
}

// The same title position is asked in three states: without an active link, with fields the data
// set made for itself, and with fields created beforehand. Only the last gives 1, and there the
// indicator and the data cells still give 0.
TEST_F(DBGridPainting, TheDesignHitTestTakesTitlesOnlyOverPersistentFields) {
  const auto hit = [this](Integer col) {
    const TRect cell = grid->CellRect(col, 0);
    // The message carries x in the low 16 bits and y in the high 16. The shift binds tighter than
    // the |, so a cell at Left 12 and Top 0 gives 2 << 16 | 15, which is 0x2000F. The offsets of 3
    // and 2 put the point inside the cell, clear of its lines.
    return grid->Perform(CM_DESIGNHITTEST, 0, static_cast<LPARAM>((cell.Top + 2) << 16 | (cell.Left + 3)));
  };
  grid->SetDataSource(source.get());
  EXPECT_EQ(hit(1), 0) << "no active link";
  data->Open();
  EXPECT_EQ(hit(1), 0) << "default fields";
  data->Close();
  // The fields are created while the data set is closed. They stay with it, so the next Open uses
  // them instead of making default ones, and the assertion on DefaultFields checks that this
  // happened.
  for (const char* name : {"NAME", "AMOUNT"}) {
    TField* field = data->FieldDefs()->Find(name)->CreateField(data.get());
    (void)field;
  }
  data->Open();
  ASSERT_FALSE(data->DefaultFields());
  EXPECT_EQ(hit(1), 1);
  EXPECT_EQ(hit(0), 0) << "not the indicator";
  const TRect cell = grid->CellRect(1, 1);
  EXPECT_EQ(grid->Perform(CM_DESIGNHITTEST, 0, static_cast<LPARAM>((cell.Top + 2) << 16 | (cell.Left + 3))), 0)
      << "not a data cell";
}

// The pixel's colour as the grid shows it, compared by RGB.
bool Is(const QImage& image, Integer x, Integer y, TColor color) { return IsColor(image.pixel(x, y), color); }

TEST_F(DBGridPainting, CheckBoxCellsShowTheFieldAgainstTheirCheckedValue) {
  grid->SetUseTFields(false);
  grid->Selected()->Add("NAME\t6\tName");
  grid->Selected()->Add("AMOUNT\t6\tLocked\tT");  // a read-only column
  // The grid then takes its control types from its own ControlType list, which is filled next. A
  // CheckBox entry names the field, the control, the checked value and the unchecked value: NAME
  // is ticked for "T" and AMOUNT for 7.
  grid->SetControlInfoInDataset(false);
  grid->ControlType()->Add("NAME;CheckBox;T;F");
  grid->ControlType()->Add("AMOUNT;CheckBox;7;0");
  Open(0);
  for (const char* value : {"t", "F"}) {
    data->Append();
    data->FieldByName("NAME")->SetAsString(value);
    data->FieldByName("AMOUNT")->SetAsInteger(7);
    data->Post();
  }
  data->First();
  const auto box = [this](Integer col, Integer row) {
    const TRect cell = grid->CellRect(col, row);
    // The box is 10 pixels square and centred with integer division. A cell from x = 11 to 60
    // gives (11 + 60 - 10) / 2 = 30, so the box covers 30 to 39, and its exclusive right edge, 40,
    // is where the outer frame line is expected.
    const Integer l = (cell.Left + cell.Right - 10) / 2, t = (cell.Top + cell.Bottom - 10) / 2;
    return TRect{l, t, l + 10, t + 10};
  };
  const TRect ticked = box(1, 1), empty = box(1, 2);
  grid->Invalidate();
  QImage image = Shot();
  // The frame: grey outside top-left, black inside; a tick only where the value matched.
  EXPECT_TRUE(Is(image, ticked.Left - 1, ticked.Top - 1, clGray));
  EXPECT_TRUE(Is(image, ticked.Left, ticked.Top, clBlack));
  EXPECT_TRUE(Is(image, ticked.Right, ticked.Bottom, clWhite));
  EXPECT_TRUE(Is(image, ticked.Left + 3, ticked.Top + 6, clBlack)) << "\"t\" matches \"T\" ignoring case";
  EXPECT_TRUE(Is(image, ticked.Left + 2, ticked.Top + 2, clWindow));
  EXPECT_TRUE(Is(image, empty.Left + 3, empty.Top + 6, clWindow));
  // The read-only column's box and tick in the inactive colours.
  const TRect locked = box(2, 1);
  EXPECT_TRUE(Is(image, locked.Left + 2, locked.Top + 2, clInactiveBorder));
  EXPECT_TRUE(Is(image, locked.Left + 3, locked.Top + 6, clInactiveCaption));

  // GlobalIntl is shared by the whole program and outlives this fixture. The style is set back
  // right after the shot and before the checks, so that other tests do not see the X style.
  GlobalIntl->SetCheckBoxInGridStyle(cbStyleXmark);
  grid->Invalidate();
  image = Shot();
  GlobalIntl->SetCheckBoxInGridStyle(cbStyleAuto);
  EXPECT_TRUE(Is(image, ticked.Left + 2, ticked.Top + 2, clBlack)) << "an X from corner to corner";
  // In a box 10 pixels wide the second stroke of the X mirrors the first: column 2 has its
  // counterpart at 9 - 2 = 7 on the same line. Column 4 lies between the strokes and must still
  // show the background, which tells an X from a filled box.
  EXPECT_TRUE(Is(image, ticked.Left + 7, ticked.Top + 2, clBlack));
  EXPECT_TRUE(Is(image, ticked.Left + 4, ticked.Top + 2, clWindow));
  EXPECT_TRUE(Is(image, empty.Left + 2, empty.Top + 2, clWindow));
}

// The three states are compared as whole pictures, so the test needs no knowledge of the glyphs'
// shapes. Colours are then counted in the browsing picture: apart from the glyph there may be only
// clBtnFace, and the yellow glyph must have just as many pixels as the black one.
TEST_F(DBGridPainting, TheIndicatorShowsOneGlyphPerStateInBlackOrYellow) {
  Open(3);
  const auto indicator = [this]() {
    const QImage image = Shot();
    // The row is read anew for each shot, as the current row may stand elsewhere after an Insert.
    // One pixel is cut off on each side to leave the cell's edge lines out of the comparison and
    // the colour counts.
    const TRect cell = grid->CellRect(0, grid->Row());
    return image.copy(cell.Left + 1, cell.Top + 1, cell.Width() - 2, cell.Height() - 2);
  };
  const QImage browsing = indicator();
  data->Edit();
  const QImage editing = indicator();
  // Edit and Insert are each cancelled, so that the next state starts from browsing and the yellow
  // shot further down shows the browsing glyph again.
  data->Cancel();
  data->Insert();
  const QImage inserting = indicator();
  data->Cancel();
  EXPECT_NE(browsing, editing);
  EXPECT_NE(browsing, inserting);
  EXPECT_NE(editing, inserting);
  int black = 0, other = 0;
  for (int y = 0; y < browsing.height(); ++y)
    for (int x = 0; x < browsing.width(); ++x) {
      black += IsColor(browsing.pixel(x, y), clBlack);
      other += !IsColor(browsing.pixel(x, y), clBlack) && !IsColor(browsing.pixel(x, y), clBtnFace);
    }
  EXPECT_GT(black, 0);
  EXPECT_EQ(other, 0) << "only black on the cell's colour";

  grid->SetIndicatorColor(icYellow);
  const QImage yellow = indicator();
  int yellows = 0;
  other = 0;
  for (int y = 0; y < yellow.height(); ++y)
    for (int x = 0; x < yellow.width(); ++x) {
      yellows += IsColor(yellow.pixel(x, y), clYellow);
      other += !IsColor(yellow.pixel(x, y), clYellow) && !IsColor(yellow.pixel(x, y), clBtnFace);
    }
  EXPECT_EQ(yellows, black) << "the same glyph";
  EXPECT_EQ(other, 0);
}

TEST_F(DBGridPainting, TitleButtonsShowTheirReleasedAndPressedFaces) {
  grid->SetTitleButtons(true);
  Open(1);
  const TRect cell = grid->CellRect(1, 0);
  const Integer midX = (cell.Left + cell.Right) / 2, midY = (cell.Top + cell.Bottom) / 2;
  const auto textCorner = [&](const QImage& image) {
    // Both values start at the cell's far edges and only shrink. A title without text would give
    // (Right, Bottom) for both faces, and the check for a move by one pixel would then fail
    // instead of passing unnoticed.
    int left = cell.Right, top = cell.Bottom;
    for (int y = cell.Top + 2; y < cell.Bottom - 2; ++y)
      for (int x = cell.Left + 2; x < cell.Right - 2; ++x)
        if (Dark(image.pixel(x, y))) {
          left = std::min(left, x);
          top = std::min(top, y);
        }
    return std::pair{left, top};
  };
  QImage image = Shot();
  EXPECT_TRUE(Is(image, cell.Left, midY, clBtnHighlight));
  EXPECT_TRUE(Is(image, midX, cell.Top, clBtnHighlight));
  EXPECT_TRUE(Is(image, cell.Right - 1, midY, clGray));
  EXPECT_TRUE(Is(image, midX, cell.Bottom - 1, clBtnShadow));
  const auto released = textCorner(image);

  // The press is set directly, with no mouse event, so no release or click handling runs between
  // the two shots. The edges are read at the middle of each side, where the corners at which
  // differently coloured lines meet cannot disturb the result.
  grid->SetPressedTitle(1, 0);
  image = Shot();
  EXPECT_TRUE(Is(image, cell.Left, midY, clBlack));
  EXPECT_TRUE(Is(image, midX, cell.Top, clBlack));
  EXPECT_TRUE(Is(image, cell.Left + 1, midY, clGray));
  EXPECT_TRUE(Is(image, midX, cell.Bottom - 2, clGray));
  const auto pressed = textCorner(image);
  EXPECT_EQ(pressed.first, released.first + 1) << "the text moves right";
  EXPECT_EQ(pressed.second, released.second + 1) << "and down";
}

// Image 0 of a 16 x 16 list: a blue square.
void AddBlueSquare(TImageList& images) {
  images.SetWidth(16);
  images.SetHeight(16);
  TBitmap blue(16, 16);
  blue.Canvas()->Brush()->SetColor(clBlue);
  blue.Canvas()->FillRect(TRect{0, 0, 16, 16});
  images.Add(&blue, nullptr);
}

// A picture of one colour, as the bytes a blob holds.
String PictureBytes(Integer w, Integer h, TColor color) {
  TBitmap picture(w, h);
  picture.Canvas()->Brush()->SetColor(color);
  picture.Canvas()->FillRect(TRect{0, 0, w, h});
  // The bytes go into the String through a pair of iterators because a bitmap file contains zero
  // bytes. Building the String from a character pointer would end it at the first of them.
  const std::vector<Byte> bytes = picture.SaveToBytes();
  return String(bytes.begin(), bytes.end());
}

TEST_F(DBGridPainting, BitmapAndImageIndexCellsDrawTheirPictures) {
  TMemDataSet pictures;
  pictures.FieldDefs()->Add("PIC", ftBlob, 0);
  pictures.FieldDefs()->Add("IMG", ftInteger, 0);
  pictures.Open();
  const String plain = PictureBytes(40, 20, clRed);
  // The same picture behind the 8-byte header (1, 256, length of the rest).
  const auto size = static_cast<std::uint32_t>(plain.size());
  // The first two values take two bytes each and the length four, low byte first: 1 is 01 00, 256
  // is 00 01, and a length of 2454, 0x996, is 96 09 00 00. The brace list keeps the zero bytes,
  // which would cut a String made from a literal short.
  String headed{'\x01', '\x00', '\x00', '\x01', static_cast<char>(size & 0xFF), static_cast<char>(size >> 8 & 0xFF),
                static_cast<char>(size >> 16 & 0xFF), static_cast<char>(size >> 24)};
  headed += plain;
  const struct {
    String blob;
    bool hasImage;
    Integer image;
  } rows[] = {{plain, true, 0}, {headed, true, -1}, {"not a picture", false, 0}, {plain, true, 0}};
  for (const auto& row : rows) {
    pictures.Append();
    pictures.FieldByName("PIC")->SetAsString(row.blob);
    if (row.hasImage) pictures.FieldByName("IMG")->SetAsInteger(row.image);
    pictures.Post();
  }
  // Four rows are appended and the fourth becomes current, so rows 1 to 3 are painted as ordinary
  // rows and row 1 can be compared with row 2 without any mark of the current row.
  pictures.Last();  // the current row is not compared
  TImageList images(nullptr);
  AddBlueSquare(images);
  grid->SetImageList(&images);
  grid->SetControlInfoInDataset(false);
  grid->ControlType()->Add("PIC;Bitmap;Fit Height;Source Copy");
  grid->ControlType()->Add("IMG;ImageIndex;Shrink To Fit");
  TDataSource pictureSource;
  pictureSource.SetDataSet(&pictures);
  grid->SetDataSource(&pictureSource);
  QImage image = Shot();

  // Fit Height: width 40 x cell height div 20, drawn from (left + 1, top) to (left + width, top
  // + height - 1), right and bottom edges excluded; the rest of the cell is background.
  const TRect cell = grid->CellRect(1, 1);
  // For a cell 17 pixels high the 40 x 20 picture becomes 40 * 17 / 20 = 34 pixels wide. The
  // minimum covers a column narrower than that, where the picture reaches the cell's right edge
  // and there is no background column to check beside it.
  const Integer drawn = std::min<Integer>(40 * cell.Height() / 20, cell.Width());
  // The lambda holds image by reference, so it reads the latest shot after each reassignment
  // below. It takes positions relative to the cell, and asks CellRect each time because each row
  // has its own rectangle.
  const auto red = [&](Integer row, Integer x, Integer y) {
    const TRect c = grid->CellRect(1, row);
    return Is(image, c.Left + x, c.Top + y, clRed);
  };
  EXPECT_TRUE(red(1, 1, 0));
  EXPECT_TRUE(red(1, drawn - 1, cell.Height() - 2));
  EXPECT_FALSE(red(1, 0, 1)) << "the left column is background";
  EXPECT_FALSE(red(1, 1, cell.Height() - 1)) << "the bottom row is excluded";
  if (drawn < cell.Width()) {
    EXPECT_FALSE(red(1, drawn, 1)) << "the right edge is excluded";
  }
  const TRect second = grid->CellRect(1, 2);
  EXPECT_EQ(image.copy(cell.Left, cell.Top, cell.Width(), cell.Height()),
            image.copy(second.Left, second.Top, second.Width(), second.Height()))
      << "the header is skipped";
  EXPECT_FALSE(red(3, 1, 1)) << "a blob that is no picture shows the background";

  // Image index 0 centred; none for -1 or a null value.
  const auto blueIn = [&](Integer row) {
    const TRect c = grid->CellRect(2, row);
    int count = 0;
    for (int y = c.Top; y < c.Bottom; ++y)
      for (int x = c.Left; x < c.Right; ++x) count += Is(image, x, y, clBlue);
    return count;
  };
  const TRect imageCell = grid->CellRect(2, 1);
  // The maximum keeps the picture from starting outside a cell smaller than 16 pixels. A cell from
  // 20 to 32 would centre it at (20 + 32 - 16) / 2 = 18, and it starts at 20 instead, so it is cut
  // at the bottom and not at the top.
  const Integer left = std::max(imageCell.Left, (imageCell.Left + imageCell.Right - 16) / 2);
  const Integer top = std::max(imageCell.Top, (imageCell.Top + imageCell.Bottom - 16) / 2);
  EXPECT_TRUE(Is(image, left, top, clBlue));
  EXPECT_FALSE(Is(image, left - 1, top, clBlue));
  EXPECT_GT(blueIn(1), 0);
  EXPECT_EQ(blueIn(2), 0);
  EXPECT_EQ(blueIn(3), 0);

  // The other fit modes, each a rectangle of red by the same arithmetic (right and bottom
  // edges excluded) with the background around it.
  const Integer cw = cell.Width(), ch = cell.Height();
  // Fit Width scales the height: a column 60 pixels wide turns 40 x 20 into 60 x 30, cut to the
  // cell's height. With ch = 17 this gives 17, and as the bottom line is excluded, red ends at y =
  // 15.
  const Integer fitWidthHeight = std::min<Integer>(20 * cw / 40, ch);
  const struct {
    const char* mode;
    TRect red;  // relative to the cell
  } fits[] = {{"Original Size", {1, 1, 1 + std::min<Integer>(40, cw - 1), 1 + std::min<Integer>(20, ch - 1)}},
              {"Stretch To Fit", {0, 0, cw, ch}},
              {"Fit Width", {1, 0, cw, fitWidthHeight - 1}}};
  for (const auto& fit : fits) {
    grid->ControlType()->SetStrings(0, String("PIC;Bitmap;") + fit.mode + ";Source Copy");
    grid->Invalidate();
    image = Shot();
    for (Integer y = 0; y < ch; ++y)
      for (Integer x = 0; x < cw; ++x) {
        const bool inside = x >= fit.red.Left && x < fit.red.Right && y >= fit.red.Top && y < fit.red.Bottom;
        // Every pixel of the cell is compared, so a picture too large fails just as one too small
        // does. ASSERT stops at the first difference, where EXPECT would report hundreds of them
        // for one shifted edge.
        ASSERT_EQ(red(1, x, y), inside) << fit.mode << " at " << x << "," << y;
      }
  }

  // A fit mode the grid does not know leaves only the background.
  grid->ControlType()->SetStrings(0, "PIC;Bitmap;Tiled;Source Copy");
  grid->Invalidate();
  image = Shot();
  EXPECT_FALSE(red(1, 1, 1));
  EXPECT_FALSE(red(1, drawn / 2, cell.Height() / 2));
  // A name that is not matched gives SRCCOPY. That is why the wrongly cased "source and" yields a
  // plain copy and no error.
  EXPECT_EQ(CopyModeFromName("Source And"), static_cast<DWORD>(SRCAND));
  EXPECT_EQ(CopyModeFromName("source and"), static_cast<DWORD>(SRCCOPY)) << "names compare exactly";
  // The data set, its source and the image list are locals of this test and die before TearDown
  // destroys the grid, so the grid must let go of them here.
  grid->SetDataSource(nullptr);
  grid->SetImageList(nullptr);
}

TEST_F(DBGridPainting, TheFooterShowsTotalsInFramedCellsAndFollowsTheColumns) {
  // Update fills the AMOUNT footer whenever the grid asks for its totals. Draw returns early for
  // other columns and leaves defaultDrawing as it was, so the grid goes on drawing those cells.
  // For NAME it paints the cell and clears the flag, which keeps the grid from drawing over it.
  struct Totals : TObject {
    TwwDBGrid* grid = nullptr;
    int updates = 0;
    void Update(TObject*) {
      ++updates;
      grid->ColumnByFieldName("AMOUNT")->SetFooterValue("999");
    }
    void Draw(TObject*, TCanvas* canvas, TRect rect, TField* field, String, bool& defaultDrawing) {
      if (!field || field->FieldName() != "NAME") return;
      canvas->Brush()->SetColor(clYellow);
      canvas->FillRect(rect);
      defaultDrawing = false;
    }
  } totals;
  totals.grid = grid;
  grid->OnUpdateFooter = TNotifyEvent(&totals, &Totals::Update);
  // The height without a footer has to be taken before the option is set, since the footer is cut
  // from the client area. With rows of 17 pixels the client area shrinks by 21 for plain footer
  // cells and by 23 for 3-D ones.
  const Integer plainBottom = grid->ClientRect().Bottom;
  grid->SetOptions(grid->Options() + dgShowFooter);
  EXPECT_EQ(grid->ClientRect().Bottom, plainBottom - (grid->DefaultRowHeight() + 4));
  grid->SetOptions(grid->Options() + dgFooter3DCells);
  EXPECT_EQ(grid->ClientRect().Bottom, plainBottom - (grid->DefaultRowHeight() + 6));
  grid->SetOptions(grid->Options() - dgFooter3DCells);
  Open(3);
  ASSERT_GT(totals.updates, 0);
  QImage image = Shot();
  const TRect footer = grid->GetFooterRect();
  EXPECT_EQ(footer.Top, grid->ClientRect().Bottom);
  // Footer cells have the same horizontal extent as the data cells above them, so the rectangles
  // of row 1 give the x positions and the footer rectangle gives the y position. The frame's left
  // line is at Left - 1, just outside the data cell.
  const TRect amount = grid->CellRect(2, 1), name = grid->CellRect(1, 1);
  const Integer y = (footer.Top + footer.Bottom) / 2;
  EXPECT_TRUE(Is(image, amount.Left - 1, y, clBtnShadow)) << "the framed cell's left edge";
  EXPECT_TRUE(Is(image, amount.Right - 1, y, clBtnHighlight)) << "and its right edge";
  EXPECT_FALSE(DarkRows(image, TRect{amount.Left, footer.Top, amount.Right, footer.Bottom}).empty()) << "the total";
  // With 3-D cells: a black inner line inside the clBtnShadow one on the left, a clBtnHighlight
  // inner line inside a clBtnFace outer one on the right.
  grid->SetOptions(grid->Options() + dgFooter3DCells);
  image = Shot();
  const TRect footer3D = grid->GetFooterRect();
  const Integer y3D = (footer3D.Top + footer3D.Bottom) / 2;
  EXPECT_TRUE(Is(image, amount.Left - 1, y3D, clBtnShadow));
  EXPECT_TRUE(Is(image, amount.Left, y3D, clBlack));
  EXPECT_TRUE(Is(image, amount.Right - 2, y3D, clBtnHighlight));
  EXPECT_TRUE(Is(image, amount.Right - 1, y3D, clBtnFace));
  grid->SetOptions(grid->Options() - dgFooter3DCells);
  image = Shot();
  // An empty value: the plain strip, no frame; OnDrawFooterCell may draw it itself.
  const TRect nameFooter{name.Left, footer.Top, name.Right, footer.Bottom};
  EXPECT_TRUE(Is(image, name.Left + 2, y, clBtnFace));
  grid->OnDrawFooterCell = TwwDrawFooterCellEvent(&totals, &Totals::Draw);
  grid->Invalidate();
  image = Shot();
  EXPECT_TRUE(Is(image, name.Left + 2, y, clYellow));
  EXPECT_TRUE(DarkRows(image, nameFooter).empty());
  grid->OnDrawFooterCell = nullptr;

  // Scrolled columns take their footer cells with them.
  grid->SetWidth(grid->ColWidths(0) + grid->ColWidths(1) + 30);
  grid->SetLeftCol(2);
  image = Shot();
  const TRect scrolled = grid->CellRect(2, 1), moved = grid->GetFooterRect();
  ASSERT_LT(scrolled.Left, amount.Left);
  EXPECT_TRUE(Is(image, scrolled.Left - 1, (moved.Top + moved.Bottom) / 2, clBtnShadow));
}

TEST_F(DBGridPainting, AnAmpersandUnderlinesOnlyInSelectedTitles) {
  grid->SetUseTFields(false);
  grid->Selected()->Add("NAME\t10\t&Name");
  grid->Selected()->Add("AMOUNT\t10\tName");
  Open(1);
  QImage image = Shot();
  const TRect marked = grid->CellRect(1, 0), plain = grid->CellRect(2, 0);
  ASSERT_EQ(marked.Width(), plain.Width());
  const QImage a = image.copy(marked.Left + 1, marked.Top + 1, marked.Width() - 2, marked.Height() - 2);
  const QImage b = image.copy(plain.Left + 1, plain.Top + 1, plain.Width() - 2, plain.Height() - 2);
  int lowestText = -1;
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x)
      if (Dark(b.pixel(x, y))) lowestText = y;
  // The marked title has to equal the plain one except for darker pixels on a single line. A
  // visible ampersand would shift the letters and make many lines differ, so a set size of exactly
  // 1 proves both that the mark is gone and that the underline is there.
  std::set<int> differing;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) {
        EXPECT_TRUE(Dark(a.pixel(x, y))) << "only added ink";
        differing.insert(y);
      }
  ASSERT_EQ(differing.size(), 1u) << "an underline, no ampersand";
  EXPECT_GT(*differing.begin(), lowestText - 3);

  // Field titles show the ampersand itself.
  data->FieldByName("NAME")->SetDisplayLabel("&Name");
  data->FieldByName("AMOUNT")->SetDisplayLabel("Name");
  grid->SetUseTFields(true);
  image = Shot();
  const auto ink = [&](const TRect& cell) {
    int count = 0;
    for (int y = cell.Top + 2; y < cell.Bottom - 2; ++y)
      for (int x = cell.Left + 2; x < cell.Right - 2; ++x) count += Dark(image.pixel(x, y));
    return count;
  };
  // Here the ampersand is an ordinary character, so the first title holds one glyph more. The
  // margin of 8 pixels is more than a stray dot would account for.
  EXPECT_GT(ink(grid->CellRect(1, 0)), ink(grid->CellRect(2, 0)) + 8) << "one glyph more";
}

TEST_F(DBGridPainting, TitlePicturesSitByTheirAlignment) {
  struct Pictures : TObject {
    TAlignment alignment = taRightJustify;
    bool changeAlignment = false;
    void Calc(TObject*, TField* field, TwwTitleImageAttributes& attributes) {
      // The handler runs for each title and must find the defaults each time: no picture, right
      // alignment, margin 3. What it sets for NAME may therefore not carry over to the next column
      // or the next paint.
      EXPECT_EQ(attributes.ImageIndex, -1);
      EXPECT_EQ(attributes.Alignment, taRightJustify);
      EXPECT_EQ(attributes.Margin, 3);
      if (field->FieldName() != "NAME") return;
      attributes.ImageIndex = 0;
      if (changeAlignment) attributes.Alignment = alignment;
    }
  } pictures;
  TImageList images(nullptr);
  AddBlueSquare(images);
  grid->SetTitleImageList(&images);
  grid->OnCalcTitleImage = TwwCalcTitleImageEvent(&pictures, &Pictures::Calc);
  grid->SetTitleLines(2);  // room to see the picture move down
  Open(1);
  const TRect cell = grid->CellRect(1, 0);
  // The top line of a 16-pixel picture centred in the title. The shots are searched at y + 4, well
  // inside the square, so a shift of a line or two would still hit it and only the horizontal
  // place is judged there.
  const Integer y = (cell.Top + cell.Bottom - 16) / 2;
  const auto leftmostBlue = [&](const QImage& image, Integer row) {
    for (int x = cell.Left; x < cell.Right; ++x)
      if (Is(image, x, row, clBlue)) return x;
    return -1;
  };
  QImage image = Shot();
  EXPECT_EQ(leftmostBlue(image, y + 4), cell.Right - 16 - 3) << "at the right by default";
  pictures.changeAlignment = true;
  pictures.alignment = taLeftJustify;
  grid->Invalidate();
  image = Shot();
  EXPECT_EQ(leftmostBlue(image, y + 4), cell.Left + 3);
  pictures.alignment = taCenter;
  grid->Invalidate();
  image = Shot();
  EXPECT_EQ(leftmostBlue(image, y + 4), (cell.Left + cell.Right - 16) / 2);
  int ink = 0;
  for (int yy = cell.Top + 2; yy < cell.Bottom - 2; ++yy)
    for (int x = cell.Left + 2; x < cell.Right - 2; ++x) ink += Dark(image.pixel(x, yy)) && !Is(image, x, yy, clBlue);
  EXPECT_EQ(ink, 0) << "a centred picture leaves out the title text";
  const auto lowestBlue = [&](const QImage& shot) {
    int lowest = -1;
    for (int yy = cell.Top; yy < cell.Bottom; ++yy)
      if (Is(shot, (cell.Left + cell.Right) / 2, yy, clBlue)) lowest = yy;
    return lowest;
  };
  const int released = lowestBlue(image);
  // The square covers the lines y to y + 15. When the title is pressed it moves one line down, and
  // the horizontal search below uses y + 5 to stay on the same line of the picture.
  EXPECT_EQ(released, y + 15);
  grid->SetPressedTitle(1, 0);
  image = Shot();
  EXPECT_EQ(lowestBlue(image), released + 1) << "pressed: one pixel down";
  EXPECT_EQ(leftmostBlue(image, y + 5), (cell.Left + cell.Right - 16) / 2 + 1) << "pressed: one pixel right";
  grid->SetTitleImageList(nullptr);
}

TEST_F(DBGridPainting, CellHintsShowTheWholeTextOfCellsThatDoNotFit) {
  struct Hints : TObject {
    bool wrap = true;
    int asked = 0;
    void Create(TObject*, TwwGridHintWindow*, TField* field, TRect, bool& wordWrap, Integer&, Integer&, bool&) {
      ++asked;
      EXPECT_EQ(field->FieldName(), "NAME");
      wordWrap = wrap;
    }
  } hints;
  grid->OnCreateHintWindow = TwwCreateHintWindowEvent(&hints, &Hints::Create);
  grid->SetOptions(grid->Options() + dgShowCellHint);
  Open(0);
  for (const char* name : {"x", "WWWWWWWWWW"}) {
    data->Append();
    data->FieldByName("NAME")->SetAsString(name);
    data->Post();
  }
  data->First();
  const auto over = [this](Integer col, Integer row) {
    const TRect cell = grid->CellRect(col, row);
    // The handler is called directly and the real pointer stays where it is. The result is the
    // window open after the move, or null, so each call shows both whether an old hint was closed
    // and whether a new one was opened.
    grid->MouseMove({}, cell.Left + 3, cell.Top + 3);
    return grid->CellHintWindow();
  };
  EXPECT_EQ(over(1, 1), nullptr) << "the text fits";
  TwwGridHintWindow* hint = over(1, 2);
  ASSERT_NE(hint, nullptr);
  EXPECT_TRUE(hint->Visible());
  EXPECT_EQ(hint->Caption(), "WWWWWWWWWW");
  EXPECT_TRUE(hint->WordWrap);
  const TRect cell = grid->CellRect(1, 2);
  const TPoint corner = grid->ClientToScreen(TPoint{cell.Left, cell.Top});
  EXPECT_EQ(hint->Left(), corner.X);
  EXPECT_EQ(hint->Top(), corner.Y - 1) << "one pixel higher than the cell";
  EXPECT_GT(hint->Width(), cell.Width()) << "as wide as the text";
  EXPECT_EQ(over(1, 0), nullptr) << "another cell closes it; titles have none";
  EXPECT_EQ(over(0, 2), nullptr) << "nor the indicator";
  hints.wrap = false;
  ASSERT_NE(over(1, 2), nullptr);
  EXPECT_FALSE(grid->CellHintWindow()->WordWrap);
  grid->MouseDown(mbLeft, {}, cell.Left + 3, cell.Top + 3);
  EXPECT_EQ(grid->CellHintWindow(), nullptr) << "a press closes it";
  grid->MouseUp(mbLeft, {}, cell.Left + 3, cell.Top + 3);
  // The event was raised only for the two moves that opened a hint, both over the long text. Cells
  // whose text fits, the titles and the indicator did not reach it.
  EXPECT_EQ(hints.asked, 2);

  // Leaving the grid closes the hint at the timer's next tick, not at once.
  over(1, 1);
  ASSERT_NE(over(1, 2), nullptr);
  // The point lies 40 pixels to the right of the grid. Only the pointer moves and the grid gets no
  // MouseMove call, so the hint is still there on the next line and it is left to the timer to
  // find the pointer gone.
  const TPoint outside = form->ClientToScreen(TPoint{grid->Left() + grid->Width() + 40, 20});
  SetCursorPos(outside.X, outside.Y);
  EXPECT_NE(grid->CellHintWindow(), nullptr);
  // The loop ends as soon as the hint is closed, so the ten seconds are only the limit for a slow
  // machine. At the limit the check after the loop fails and the test does not hang.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (grid->CellHintWindow() && std::chrono::steady_clock::now() < deadline) TestKit::ProcessMessages();
  EXPECT_EQ(grid->CellHintWindow(), nullptr) << "the tick found the mouse outside";

  // The current cell has no hint while its editor shows.
  data->Last();
  grid->SetCol(1);
  ASSERT_EQ(grid->Row(), 2);
  grid->SetEditorMode(true);
  ASSERT_TRUE(grid->EditorMode());
  // Moving to the short text first makes the move to (1, 2) a change of cell. Without it the mouse
  // might count as still being over the same cell and the check would prove nothing about the
  // editor.
  over(1, 1);
  EXPECT_EQ(over(1, 2), nullptr);
  grid->SetEditorMode(false);
  over(1, 1);
  EXPECT_NE(over(1, 2), nullptr) << "without the editor it has one";
}

TEST_F(DBGridPainting, TheTitleCellHandlerDrawsUnderTheTitleText) {
  struct Under : TObject {
    // The bool is left as the grid passed it, so the grid goes on to draw the title text over the
    // yellow. The corner and right-edge samples show that it does not fill the background again
    // before doing so.
    void Draw(TObject*, TCanvas* canvas, TField*, TRect rect, bool&) {
      canvas->Brush()->SetColor(clYellow);
      canvas->FillRect(rect);
    }
  } under;
  grid->OnDrawTitleCell = TwwDrawTitleCellEvent(&under, &Under::Draw);
  Open(1);
  const QImage image = Shot();
  const TRect title = grid->CellRect(1, 0);
  EXPECT_FALSE(DarkRows(image, title).empty()) << "the title text is drawn";
  EXPECT_TRUE(Is(image, title.Right - 4, (title.Top + title.Bottom) / 2, clYellow))
      << "beside the text the handler's background stays";
  EXPECT_TRUE(Is(image, title.Left + 1, title.Top + 1, clYellow));
}

TEST_F(DBGridPainting, AnImageTallerThanTheRowIsShrunkToFitOrCut) {
  TImageList images(nullptr);
  images.SetWidth(32);
  images.SetHeight(32);
  // Two colours tell a shrunk picture from a cut one. Green begins 16 lines down, so a row too low
  // for the whole picture shows green only if the picture was squeezed. The assertion on the row
  // height makes sure that the picture does not fit.
  TBitmap picture(32, 32);  // blue above, green below
  picture.Canvas()->Brush()->SetColor(clBlue);
  picture.Canvas()->FillRect(TRect{0, 0, 32, 16});
  picture.Canvas()->Brush()->SetColor(clLime);
  picture.Canvas()->FillRect(TRect{0, 16, 32, 32});
  images.Add(&picture, nullptr);
  grid->SetImageList(&images);
  grid->SetControlInfoInDataset(false);
  grid->ControlType()->Add("AMOUNT;ImageIndex;Shrink To Fit");
  Open(2);
  ASSERT_LT(grid->DefaultRowHeight(), 32);
  const auto colours = [this](Integer row) {
    const QImage image = Shot();
    const TRect c = grid->CellRect(2, row);
    std::pair<int, int> count{0, 0};
    for (int y = c.Top; y < c.Bottom; ++y)
      for (int x = c.Left; x < c.Right; ++x) {
        count.first += Is(image, x, y, clBlue);
        count.second += Is(image, x, y, clLime);
      }
    return count;
  };
  // Open stored 12345 in this row, which is no index of a one-picture list. The row has to be set
  // to 0 before it can show the picture.
  data->Edit();
  data->FieldByName("AMOUNT")->SetAsInteger(0);
  data->Post();
  const auto shrunk = colours(1);
  EXPECT_GT(shrunk.first, 0);
  EXPECT_GT(shrunk.second, 0) << "the whole picture, squeezed into the row";
  // An empty fit mode replaces Shrink To Fit, so the picture is drawn in its own size from its
  // top-left corner and the row cuts off the rest.
  grid->ControlType()->SetStrings(0, "AMOUNT;ImageIndex;");
  grid->Invalidate();
  const auto cut = colours(1);
  EXPECT_GT(cut.first, 0);
  EXPECT_EQ(cut.second, 0) << "only its top-left part";
  grid->SetImageList(nullptr);
}

// An index the image list does not have leaves the cell (or title) without a picture, as a
// negative one does, instead of failing the paint of the whole grid.
TEST_F(DBGridPainting, AnImageIndexPastTheImageListPaintsNoPicture) {
  struct Failures : TObject {
    int count = 0;
    void Show(TObject*, std::exception_ptr) { ++count; }
  } failures;
  // An exception thrown while painting ends up in the application's handler and would not fail the
  // test by itself, so it is counted here. The handler is removed right after the shot because
  // Application outlives the local counter.
  Application->OnException = TExceptionEvent(&failures, &Failures::Show);
  struct TitlePicture : TObject {
    void Calc(TObject*, TField* field, TwwTitleImageAttributes& attributes) {
      if (field->FieldName() == "NAME") attributes.ImageIndex = 1;
    }
  } titlePicture;
  TImageList images(nullptr);
  AddBlueSquare(images);  // index 0 only
  grid->SetImageList(&images);
  grid->SetTitleImageList(&images);
  grid->OnCalcTitleImage = TwwCalcTitleImageEvent(&titlePicture, &TitlePicture::Calc);
  grid->SetControlInfoInDataset(false);
  grid->ControlType()->Add("AMOUNT;ImageIndex;Shrink To Fit");
  Open(4);
  const Integer amounts[] = {1, -1, 0, 0};  // the last row is the current one, not compared
  data->First();
  // Each pass edits the current row and moves on. Next does nothing past the last record, so row 4
  // stays current and rows 1 to 3, holding 1, -1 and 0, are painted alike apart from their
  // pictures.
  for (const Integer amount : amounts) {
    data->Edit();
    data->FieldByName("AMOUNT")->SetAsInteger(amount);
    data->Post();
    data->Next();
  }
  const QImage image = Shot();
  Application->OnException = nullptr;
  EXPECT_EQ(failures.count, 0);
  const auto cellShot = [&](Integer col, Integer row) {
    const TRect c = grid->CellRect(col, row);
    return image.copy(c.Left, c.Top, c.Width(), c.Height());
  };
  const auto blueIn = [&](const QImage& cell) {
    int count = 0;
    for (int y = 0; y < cell.height(); ++y)
      for (int x = 0; x < cell.width(); ++x) count += Is(cell, x, y, clBlue);
    return count;
  };
  EXPECT_EQ(cellShot(2, 1), cellShot(2, 2)) << "index 1 of a one-picture list paints as index -1";
  EXPECT_GT(blueIn(cellShot(2, 3)), 0) << "index 0 still shows its picture";
  EXPECT_EQ(blueIn(cellShot(1, 0)), 0);
  EXPECT_FALSE(DarkRows(image, grid->CellRect(1, 0)).empty()) << "the title keeps its text";
  grid->SetImageList(nullptr);
  grid->SetTitleImageList(nullptr);
}

// A float value is truncated to its index; one no index could be shows no picture (2^32 is 0
// once cut to 32 bits, and would wrongly show picture 0).
TEST_F(DBGridPainting, AFloatImageIndexBeyondAnyIndexPaintsNoPicture) {
  TImageList images(nullptr);
  AddBlueSquare(images);
  grid->SetImageList(&images);
  grid->SetControlInfoInDataset(false);
  // The definition has to be added before Open creates the fields. It becomes the third column,
  // which is why the blue pixels are counted in column 3.
  data->FieldDefs()->Add("RATE", ftFloat, 0);
  grid->ControlType()->Add("RATE;ImageIndex;Shrink To Fit");
  Open(6);
  // Each value stands for one way to reach picture 0 wrongly. -0.5 truncates to 0, so its sign has
  // to be judged before the cut. 1e300 and NaN have no integer value at all, and NaN fails every
  // comparison, so a check for values outside the range would let it pass.
  const double rates[] = {0.75, 4294967296.0, -0.5, 1e300, std::nan(""), 0};  // the last row is the current one
  data->First();
  for (const double rate : rates) {
    data->Edit();
    data->FieldByName("RATE")->SetAsFloat(rate);
    data->Post();
    data->Next();
  }
  const QImage image = Shot();
  const auto blueIn = [&](Integer row) {
    const TRect c = grid->CellRect(3, row);
    int count = 0;
    for (int y = c.Top; y < c.Bottom; ++y)
      for (int x = c.Left; x < c.Right; ++x) count += Is(image, x, y, clBlue);
    return count;
  };
  EXPECT_GT(blueIn(1), 0) << "0.75 is picture 0";
  for (Integer row = 2; row <= 5; ++row) EXPECT_EQ(blueIn(row), 0) << "row " << row;
  grid->SetImageList(nullptr);
}

// Three properties are changed from their defaults, and each expected line includes its line end,
// so no further name may follow in a set. The second list names properties left alone, which must
// not appear at all. Color is searched for with the start of its line, so that a property whose
// name merely ends in Color does not match.
TEST(DBGridStreaming, OnlyChangedPropertiesAreWrittenWithTheirValueNames) {
  EnsureGuiApplication();
  TwwDBGrid grid(nullptr);
  grid.SetName("wwDBGrid1");
  grid.SetOptions(grid.Options() - dgEditing + dgPerfectRowFit);
  grid.SetKeyOptions(TwwDBGridKeyOptions{dgEnterToTab});
  grid.SetTitleLines(2);
  const String text = ComponentToText(&grid);
  for (const char* line :
       {"  Options = [dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgConfirmDelete, "
        "dgCancelOnExit, dgWordWrap, dgPerfectRowFit]\r\n",
        "  KeyOptions = [dgEnterToTab]\r\n", "  TitleLines = 2\r\n"})
    EXPECT_NE(text.find(line), String::npos) << line << "\n" << text;
  for (const char* left : {"ColWidths", "RowHeights", "ColCount", "RowCount", "UseTFields", "RowHeightPercent",
                           "TitleColor", "IndicatorColor", "ShowVertScrollBar", "DefaultDrawing", "FooterHeight",
                           "DragVertOffset", "MultiSelectOptions", "SaveCellExtents", "IndicatorButton", "\r\n  Color ="})
    EXPECT_EQ(text.find(left), String::npos) << left << "\n" << text;
}

TEST(DBGridStreaming, TheImportAndBatchGridsLoadWithTheirIndicatorButton) {
  EnsureGuiApplication();
  const String text =
      "object Form1: TForm\r\n"
      "  Left = 0\r\n  Top = 0\r\n  Width = 600\r\n  Height = 400\r\n"
      "  object ImportGrid: TwwDBGrid\r\n"
      "    Left = 8\r\n    Top = 8\r\n    Width = 400\r\n    Height = 150\r\n"
      "    Selected.Strings = (\r\n"
      "      'SEQ_NO'#9'10'#9'SEQ_NO'\r\n"
      "      'MAP_COLUMN_NO'#9'12'#9'COLUMN_NO ~ CODE DESCRIPTION')\r\n"
      "    TitleLines = 2\r\n"
      "    TitleColor = clBtnFace\r\n"
      "    UseTFields = False\r\n"
      "    TitleFont.Height = -11\r\n"
      "    object wwIButton1: TwwIButton\r\n"
      "      Left = 0\r\n      Top = 0\r\n      Width = 15\r\n      Height = 40\r\n"
      "    end\r\n"
      "  end\r\n"
      "  object BatchGrid: TwwDBGrid\r\n"
      "    Left = 8\r\n    Top = 170\r\n    Width = 400\r\n    Height = 150\r\n"
      "    ControlType.Strings = (\r\n"
      "      'FIELD_CODE;CustomEdit;wwDBComboBoxFIELD')\r\n"
      "    KeyOptions = [dgEnterToTab]\r\n"
      "    Options = [dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, "
      "dgConfirmDelete, dgCancelOnExit, dgWordWrap, dgPerfectRowFit]\r\n"
      "    RowHeightPercent = 120\r\n"
      "    ShowVertScrollBar = False\r\n"
      "    IndicatorColor = icYellow\r\n"
      "  end\r\n"
      "end\r\n";
  auto root = std::make_unique<TForm>(nullptr);
  // The text is read into a form that already exists. wwIButton1 is nested in ImportGrid, yet it
  // is found through the form: the form is the owner of all the components, while the grid is only
  // the button's parent.
  ComponentFromText(text, root.get());
  auto* import = dynamic_cast<TwwDBGrid*>(root->FindComponent("ImportGrid"));
  auto* batch = dynamic_cast<TwwDBGrid*>(root->FindComponent("BatchGrid"));
  auto* button = dynamic_cast<TwwIButton*>(root->FindComponent("wwIButton1"));
  ASSERT_TRUE(import && batch && button);
  EXPECT_EQ(import->Selected()->Count(), 2);
  EXPECT_EQ(import->TitleLines(), 2);
  EXPECT_FALSE(import->UseTFields());
  EXPECT_EQ(import->TitleFont()->Height(), -11);
  EXPECT_EQ(import->IndicatorButton(), button);
  EXPECT_EQ(button->Parent(), import);
  // The indicator column is one pixel narrower than the button: 15 gives 14. The title row follows
  // the same rule once the form is shown, where a button 40 high gives 39.
  EXPECT_EQ(import->IndicatorWidth(), 14);
  EXPECT_EQ(batch->KeyOptions(), TwwDBGridKeyOptions{dgEnterToTab});
  EXPECT_TRUE(batch->Options().Contains(dgPerfectRowFit));
  EXPECT_EQ(batch->RowHeightPercent(), 120);
  EXPECT_FALSE(batch->ShowVertScrollBar());
  EXPECT_EQ(batch->IndicatorColor(), icYellow);
  EXPECT_EQ(batch->ControlType()->Strings(0), "FIELD_CODE;CustomEdit;wwDBComboBoxFIELD");

  // Shown: the button keeps the corner and its height decides the title row.
  root->Show();
  EXPECT_EQ(button->Left(), 0);
  EXPECT_EQ(button->Top(), 0);
  EXPECT_EQ(import->ColWidths(0), 14);
  EXPECT_EQ(import->RowHeights(0), 40 - 1) << "the button is taller than two title lines";

  // Written again, the button goes with the grid as its child.
  const String again = ComponentToText(root.get());
  // The four spaces matter: the form's own children are indented by two, so this line can only be
  // found if the button was written inside its grid.
  EXPECT_NE(again.find("    object wwIButton1: TwwIButton"), String::npos) << again;
}

}  // namespace
