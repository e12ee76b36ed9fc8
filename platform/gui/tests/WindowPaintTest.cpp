// A window's style words, transparent child windows, and the update region: what ValidateRect
// leaves out of a repaint and what ScrollWindow moves instead of repainting.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QRegion>
#include <QtWidgets/QWidget>
#include <vector>

#include "platform/gui/Edit.h"
#include "platform/gui/Screen.h"
#include "platform/gui/Shapes.h"
#include "platform/gui/tests/ControlsTestSupport.h"

namespace {

// The form's client area on screen, once pending paints are done.
QImage FormShot(TForm* Form) {
  TestKit::ProcessMessages();
  const TPoint offset = Form->ClientOffset();
  return Form->Widget()->grab().toImage().copy(offset.X, offset.Y, Form->ClientWidth(), Form->ClientHeight());
}

TColor FormPixel(TForm* Form, Integer X, Integer Y) { return PixelToColor(FormShot(Form).pixel(X, Y)); }

// A self-drawn control whose window asks for extra style words.
class StyledBox : public TCustomControl {
  KOVAR_CLASS(StyledBox, TCustomControl)

  explicit StyledBox(TComponent* AOwner) : TCustomControl(AOwner) {}
  Cardinal ExtraStyle = 0, ExtraExStyle = 0;

 protected:
  void CreateParams(TCreateParams& Params) override {
    TCustomControl::CreateParams(Params);
    Params.Style |= ExtraStyle;
    Params.ExStyle |= ExtraExStyle;
  }
};

TEST_F(ControlsTest, StyleWordsAreReadAndChangedOnACreatedWindow) {
  auto* box = Add<StyledBox>(8, 8, 100, 60);
  box->ExtraStyle = WS_CLIPCHILDREN;
  ShowForm();
  const HWND h = box->Handle();
  const Cardinal style = GetWindowLong(h, GWL_STYLE);
  EXPECT_EQ(style & (WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE), WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE);
  EXPECT_EQ(SetWindowLong(h, GWL_STYLE, style & ~WS_CLIPCHILDREN), style);
  EXPECT_EQ(GetWindowLong(h, GWL_STYLE), style & ~WS_CLIPCHILDREN);

  EXPECT_EQ(GetWindowLong(h, GWL_EXSTYLE) & WS_EX_TRANSPARENT, 0u);
  SetWindowLong(h, GWL_EXSTYLE, GetWindowLong(h, GWL_EXSTYLE) | WS_EX_TRANSPARENT);
  EXPECT_NE(GetWindowLong(h, GWL_EXSTYLE) & WS_EX_TRANSPARENT, 0u);

  // Visibility and enabling are read from the control as it is now.
  box->SetEnabled(false);
  box->Hide();
  EXPECT_EQ(GetWindowLong(h, GWL_STYLE) & (WS_VISIBLE | WS_DISABLED), WS_DISABLED);
  box->Show();
  box->SetEnabled(true);

  // A new window starts again from CreateParams.
  box->RecreateWnd();
  EXPECT_NE(GetWindowLong(box->Handle(), GWL_STYLE) & WS_CLIPCHILDREN, 0u);
  EXPECT_EQ(GetWindowLong(box->Handle(), GWL_EXSTYLE) & WS_EX_TRANSPARENT, 0u);
  EXPECT_EQ(GetWindowLong(h, GWL_STYLE), 0u);  // the old handle is no window now
  EXPECT_EQ(SetWindowLong(nullptr, GWL_STYLE, 0), 0u);
}

// Draws a blue square in its middle and nothing else; while its window is transparent it
// erases nothing, so what lies under it shows around the square.
class SparseBox : public StyledBox {
  KOVAR_CLASS(SparseBox, StyledBox)

  explicit SparseBox(TComponent* AOwner) : StyledBox(AOwner) { SetColor(clWhite); }

 protected:
  void Paint() override {
    Canvas()->Brush()->SetColor(clBlue);
    Canvas()->FillRect(Rect(20, 20, 40, 40));
  }
  void WndProc(TMessage& Message) override {
    if (Message.Msg == WM_ERASEBKGND && (GetWindowLong(Handle(), GWL_EXSTYLE) & WS_EX_TRANSPARENT)) {
      Message.Result = 1;
      return;
    }
    StyledBox::WndProc(Message);
  }
};

TEST_F(ControlsTest, ATransparentChildShowsItsParentWhereItDrawsNothing) {
  auto* parent = Add<StyledBox>(10, 10, 300, 100);
  parent->SetColor(clRed);
  auto* seeThrough = new SparseBox(form_.get());
  seeThrough->ExtraExStyle = WS_EX_TRANSPARENT;
  seeThrough->SetBounds(10, 10, 60, 60);
  seeThrough->SetParent(parent);
  auto* opaque = new SparseBox(form_.get());
  opaque->SetBounds(100, 10, 60, 60);
  opaque->SetParent(parent);
  ShowForm();
  // Form client coordinates: the parent at (10, 10), the children 10 and 100 pixels into it.
  auto pixelAt = [this](Integer x, Integer y) { return FormPixel(form_.get(), x, y); };
  EXPECT_EQ(pixelAt(25, 25), clRed);     // the transparent child's corner
  EXPECT_EQ(pixelAt(50, 50), clBlue);    // what it draws
  EXPECT_EQ(pixelAt(115, 25), clWhite);  // the opaque child's corner
  EXPECT_EQ(pixelAt(140, 50), clBlue);
  TestKit::SaveScreenshot(form_.get(), (BuildFolder() / "transparent-child.png").string());

  // The child follows a repainted parent.
  parent->SetColor(clLime);
  EXPECT_EQ(pixelAt(25, 25), clLime);
  EXPECT_EQ(pixelAt(115, 25), clWhite);

  // Dropped (as while an edit is focused), the child paints its own background; restored,
  // the parent shows again.
  const HWND h = seeThrough->Handle();
  SetWindowLong(h, GWL_EXSTYLE, GetWindowLong(h, GWL_EXSTYLE) & ~WS_EX_TRANSPARENT);
  EXPECT_EQ(pixelAt(25, 25), clWhite);
  SetWindowLong(h, GWL_EXSTYLE, GetWindowLong(h, GWL_EXSTYLE) | WS_EX_TRANSPARENT);
  EXPECT_EQ(pixelAt(25, 25), clLime);
}

TEST_F(ControlsTest, ATransparentEditShowsItsParentAroundItsText) {
  auto* parent = Add<StyledBox>(10, 10, 300, 100);
  parent->SetColor(clRed);
  auto* edit = new TEdit(form_.get());
  edit->SetBorderStyle(bsNone);
  edit->SetBounds(10, 10, 200, 21);
  edit->SetParent(parent);
  edit->SetText("Net pay");
  ShowForm();
  auto pixelAt = [this](Integer x, Integer y) { return FormPixel(form_.get(), x, y); };
  // Far right of the text, inside the edit.
  EXPECT_NE(pixelAt(200, 25), clRed);
  const HWND h = edit->Handle();
  SetWindowLong(h, GWL_EXSTYLE, GetWindowLong(h, GWL_EXSTYLE) | WS_EX_TRANSPARENT);
  EXPECT_EQ(pixelAt(200, 25), clRed);
  // The text (selected, as the edit has the focus) is still drawn over it.
  const QImage shot = FormShot(form_.get());
  int drawn = 0;
  for (int y = 20; y < 41; ++y)
    for (int x = 20; x < 80; ++x) drawn += PixelToColor(shot.pixel(x, y)) != clRed;
  EXPECT_GT(drawn, 100);
  TestKit::SaveScreenshot(form_.get(), (BuildFolder() / "transparent-edit.png").string());
  SetWindowLong(h, GWL_EXSTYLE, GetWindowLong(h, GWL_EXSTYLE) & ~WS_EX_TRANSPARENT);
  EXPECT_NE(pixelAt(200, 25), clRed);
}

// Cells of 40 x 20 in four columns and three rows. Each paint fills the client area with its
// own colour (the clip keeps it to the update region) and notes the cells it reaches.
class CellBoard : public TCustomControl {
  KOVAR_CLASS(CellBoard, TCustomControl)

  explicit CellBoard(TComponent* AOwner) : TCustomControl(AOwner) {}
  static TRect Cell(Integer col, Integer row) { return Rect(col * 40, row * 20, col * 40 + 40, row * 20 + 20); }
  std::vector<TPoint> Painted;
  TColor PaintColor = clYellow;

 protected:
  void Paint() override {
    Canvas()->Brush()->SetColor(PaintColor);
    Canvas()->FillRect(ClientRect());
    const QRegion* clip = Canvas()->ClipRegion();
    for (Integer row = 0; row < 3; ++row)
      for (Integer col = 0; col < 4; ++col) {
        const TRect c = Cell(col, row);
        if (!clip || clip->intersects(QRect(c.Left, c.Top, c.Width(), c.Height()))) Painted.push_back({col, row});
      }
  }
};

TEST_F(ControlsTest, AValidatedCellIsLeftOutOfTheRepaint) {
  auto* board = Add<CellBoard>(8, 8, 160, 60);
  ShowForm();
  board->Painted.clear();
  board->PaintColor = clAqua;
  const HWND h = board->Handle();
  const TRect kept = CellBoard::Cell(1, 1);
  InvalidateRect(h, nullptr, true);
  ValidateRect(h, &kept);
  UpdateWindow(h);
  std::vector<TPoint> expected;
  for (Integer row = 0; row < 3; ++row)
    for (Integer col = 0; col < 4; ++col)
      if (!(col == 1 && row == 1)) expected.push_back({col, row});
  EXPECT_EQ(board->Painted, expected);
  const QImage shot = board->Widget()->grab().toImage();
  EXPECT_EQ(PixelToColor(shot.pixel(60, 30)), clYellow);  // the kept cell
  EXPECT_EQ(PixelToColor(shot.pixel(20, 30)), clAqua);
  EXPECT_EQ(PixelToColor(shot.pixel(100, 30)), clAqua);

  // Invalidating one cell repaints that cell only.
  board->Painted.clear();
  const TRect one = CellBoard::Cell(3, 2);
  InvalidateRect(h, &one, false);
  UpdateWindow(h);
  EXPECT_EQ(board->Painted, (std::vector<TPoint>{{3, 2}}));
}

// Rows 20 pixels high, each coloured by its record number from First on; each paint notes
// its clip rectangle.
class RecordStrip : public TCustomControl {
  KOVAR_CLASS(RecordStrip, TCustomControl)

  explicit RecordStrip(TComponent* AOwner) : TCustomControl(AOwner) {}
  static TColor RecordColor(Integer record) { return RGB(static_cast<Byte>(record * 40), 100, static_cast<Byte>(250 - record * 30)); }
  Integer First = 0;
  std::vector<TRect> Clips;

 protected:
  void Paint() override {
    Clips.push_back(Canvas()->ClipRect());
    for (Integer row = 0; row * 20 < ClientHeight(); ++row) {
      Canvas()->Brush()->SetColor(RecordColor(First + row));
      Canvas()->FillRect(Rect(0, row * 20, ClientWidth(), row * 20 + 20));
    }
  }
};

TEST_F(ControlsTest, ScrollingByOneRowMovesThePixelsAndRepaintsTheUncoveredStripOnly) {
  auto* strip = Add<RecordStrip>(8, 8, 100, 100);
  ShowForm();
  const HWND h = strip->Handle();
  auto rowColors = [strip] {
    const QImage shot = strip->Widget()->grab().toImage();
    std::vector<TColor> colors;
    for (Integer row = 0; row < 5; ++row) colors.push_back(PixelToColor(shot.pixel(50, row * 20 + 10)));
    return colors;
  };
  auto recordColors = [](Integer first) {
    std::vector<TColor> colors;
    for (Integer row = 0; row < 5; ++row) colors.push_back(RecordStrip::RecordColor(first + row));
    return colors;
  };
  strip->Clips.clear();
  strip->First = 1;
  ScrollWindow(h, 0, -20, nullptr, nullptr);
  UpdateWindow(h);
  EXPECT_EQ(strip->Clips, (std::vector<TRect>{Rect(0, 80, 100, 100)}));
  EXPECT_EQ(rowColors(), recordColors(1));

  // Below a fixed first row: only the rows under it move, and the strip uncovered is told.
  strip->Clips.clear();
  strip->First = 2;
  const TRect below = Rect(0, 20, 100, 100);
  TRect uncovered;
  ScrollWindowEx(h, 0, -20, &below, &below, &uncovered, SW_INVALIDATE);
  EXPECT_EQ(uncovered, Rect(0, 80, 100, 100));
  UpdateWindow(h);
  EXPECT_EQ(strip->Clips, (std::vector<TRect>{Rect(0, 80, 100, 100)}));
  std::vector<TColor> expected = recordColors(2);
  expected[0] = RecordStrip::RecordColor(1);  // the first row stayed as it was
  EXPECT_EQ(rowColors(), expected);

  // Back by one row: the top strip of the area is the one repainted.
  strip->Clips.clear();
  strip->First = 1;
  ScrollWindowEx(h, 0, 20, &below, &below, &uncovered, SW_INVALIDATE);
  EXPECT_EQ(uncovered, Rect(0, 20, 100, 40));
  UpdateWindow(h);
  EXPECT_EQ(strip->Clips, (std::vector<TRect>{Rect(0, 20, 100, 40)}));
}

// A windowless shape 60000 pixels square paints what the form shows of it, at the cost of the
// form's size and not of its own (some 14 GB at its own).
TEST_F(ControlsTest, AGraphicControlFarLargerThanItsWindowPaintsWhatShowsOfIt) {
  auto* shape = Add<TShape>(10, 10, 60000, 60000);
  shape->Brush()->SetColor(clRed);
  shape->Pen()->SetColor(clBlue);
  ShowForm();
  EXPECT_EQ(FormPixel(form_.get(), 10, 10), clBlue);
  EXPECT_EQ(FormPixel(form_.get(), 200, 150), clRed);
  EXPECT_NE(FormPixel(form_.get(), 5, 5), clRed);
}

// A graphic control keeps its pixels from paint to paint: what it leaves undrawn shows its
// parent as the parent is at each paint, also where the control starts outside the window.
TEST_F(ControlsTest, AGraphicControlShowsItsParentAsItIsAtEachPaint) {
  auto* inside = Add<TShape>(40, 40, 100, 80);
  auto* offEdge = Add<TShape>(-30, -20, 100, 80);
  for (TShape* shape : {inside, offEdge}) {
    shape->Brush()->SetStyle(bsClear);
    shape->Pen()->SetColor(clBlue);
  }
  ShowForm();
  const struct {
    Integer X, Y;
    const char* What;
  } inner[] = {{90, 80, "inside"}, {30, 30, "off the edge"}};
  for (const TColor colour : {clRed, clLime, clRed}) {
    form_->SetColor(colour);
    form_->Invalidate();
    const QImage shot = FormShot(form_.get());
    for (const auto& at : inner) EXPECT_EQ(PixelToColor(shot.pixel(at.X, at.Y)), colour) << at.What;
    EXPECT_EQ(PixelToColor(shot.pixel(40, 60)), clBlue);  // the inner shape's left edge
  }
}

}  // namespace
