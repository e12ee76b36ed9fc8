// Toolbars and tool windows moved and resized with the real pointer on a virtual X display. The
// press starts a tracking loop that runs until the release, so the drags are sequences whose
// steps arrive inside that loop (a press sent alone would wait for itself under it).
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/gui/Application.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Form.h"
#include "platform/gui/GraphicsObjects.h"
#include "platform/gui/Screen.h"
#include "platform/gui/realinput/RealInput.h"
#include "report/designer/docks/DragOutline.h"
#include "report/designer/docks/Toolbar97.h"
#include "report/designer/docks/ToolbarButton97.h"
#include "report/designer/xtests/DesignerPictures.h"

namespace {

using namespace RealInput;

// A client point on the screen, also one in the frame (negative).
QPoint Screen(TControl* Control, Integer X, Integer Y) {
  const TPoint p = Control->ClientToScreen(Point(X, Y));
  return {p.X, p.Y};
}

class ToolbarDragRealTest : public RealInputTest {
 protected:
  void SetUp() override {
    RealInputTest::SetUp();
    if (IsSkipped()) return;
    form_.reset(NewForm<TForm>(nullptr));
    form_->SetBounds(40, 40, 520, 400);
    form_->SetCaption("Toolbars");
    top_ = NewDock(ppdpTop);
    bottom_ = NewDock(ppdpBottom);
    left_ = NewDock(ppdpLeft);
    right_ = NewDock(ppdpRight);
  }
  void TearDown() override {
    form_.reset();
    SetWorkArea(Rect(0, 0, 0, 0));
    RealInputTest::TearDown();
  }
  TppDock97* NewDock(TppDockPosition position) {
    auto* dock = new TppDock97(form_.get());
    dock->SetPosition(position);
    dock->SetParent(form_.get());
    return dock;
  }
  // Buttons per group, a separator between groups.
  TppToolbar97* Toolbar(TppDock97* dock, std::initializer_list<int> groups, Integer row = 0, Integer pos = 0) {
    auto* bar = new TppToolbar97(form_.get());
    bool first = true;
    for (int count : groups) {
      if (!first) (new TppToolbarSep97(form_.get()))->SetParent(bar);
      first = false;
      for (int i = 0; i < count; ++i) {
        auto* button = new TppToolbarButton97(form_.get());
        button->SetParent(bar);
        if (withGlyphs_) button->SetGlyph(Glyph(i));
      }
    }
    bar->SetFloatPosition(600, 100);
    bar->SetDockRow(row);
    bar->SetDockPos(pos);
    bar->SetDockedTo(dock);
    return bar;
  }
  // A 16 x 16 picture of a coloured square on the transparent silver.
  TBitmap* Glyph(int index) {
    static const TColor colours[] = {clNavy, clMaroon, clGreen, clTeal};
    auto& glyph = glyphs_.emplace_back(std::make_unique<TBitmap>(16, 16, pf24bit));
    glyph->Canvas()->Brush()->SetColor(clSilver);
    glyph->Canvas()->FillRect(Rect(0, 0, 16, 16));
    glyph->Canvas()->Brush()->SetColor(colours[index % 4]);
    glyph->Canvas()->FillRect(Rect(3, 3, 13, 13));
    return glyph.get();
  }
  bool withGlyphs_ = false;
  std::vector<std::unique_ptr<TBitmap>> glyphs_;
  std::unique_ptr<TForm> form_;
  TppDock97 *top_ = nullptr, *bottom_ = nullptr, *left_ = nullptr, *right_ = nullptr;
};

TEST_F(ToolbarDragRealTest, AToolbarDraggedByItsGripDocksAtTheLeftAndFloatsOverTheForm) {
  TppToolbar97* bar = Toolbar(top_, {3});
  ASSERT_TRUE(ShowActive(form_.get()));
  ASSERT_TRUE(WaitUntil([&] { return OnScreen(bar); }));
  // The grip: 6 and 12 into the 82 x 26 docked toolbar.
  const QPoint grip = Screen(bar, -5, 10);
  TSequence toLeft;
  toLeft.MoveTo([&] { return grip; }).Press();
  toLeft.MoveTo([&] { return grip + QPoint(40, 60); });
  toLeft.MoveTo([&] { return ScreenPointOf(left_, 0, 100); }).Release();
  toLeft.WaitFor([&] { return bar->DockedTo() == left_; }, "docked at the left");
  ASSERT_TRUE(toLeft.Run());
  EXPECT_EQ(bar->DockPos(), 63);
  EXPECT_EQ(bar->ClientRect(), Rect(0, 0, 23, 66));
  EXPECT_EQ(GetCapture(), nullptr);

  // Grabbed at (5, -5) of the upright toolbar and released over the middle of the form.
  WaitOutDoubleClickTime();
  const QPoint upright = Screen(bar, 5, -5);
  const QPoint middle = ScreenPointOf(form_.get(), 260, 200);
  TSequence toMiddle;
  toMiddle.MoveTo([&] { return upright; }).Press().MoveTo([&] { return upright + QPoint(50, 20); });
  toMiddle.MoveTo([&] { return middle; }).Release();
  toMiddle.WaitFor([&] { return bar->DockedTo() == nullptr; }, "floating");
  ASSERT_TRUE(toMiddle.Run());
  // 7 and 6 into the 27 x 79 window (grip 9 above), kept as fractions of the floating one.
  const TPoint outer = ppAddFloatingFrame(Point(77, 25), true);
  const Integer left = middle.x() - MulDiv(outer.X - 1, 7, 26), top = middle.y() - MulDiv(outer.Y - 1, 6, 78);
  EXPECT_EQ(bar->BoundsRect(), Rect(left, top, left + outer.X, top + outer.Y));
}

TEST_F(ToolbarDragRealTest, AToolWindowsCornerStopsAtItsMinimumAndTheCursorStaysInTheWorkArea) {
  auto* w = new TppToolWindow97(form_.get());
  w->SetCaption("Tool");
  w->SetBounds(600, 200, 200, 150);
  ASSERT_TRUE(ShowActive(form_.get()));
  ASSERT_TRUE(WaitUntil([&] { return OnScreen(w); }));
  const TRect insets = w->NonClientInsets();
  const QPoint corner(w->Left() + w->Width() - 1, w->Top() + w->Height() - 1);
  TSequence shrink;
  shrink.MoveTo([&] { return corner; }).Press();
  shrink.MoveTo([&] { return corner - QPoint(100, 100); }).MoveTo([&] { return corner - QPoint(200, 200); });
  shrink.Release().WaitFor([&] { return w->Width() != 200; }, "resized");
  ASSERT_TRUE(shrink.Run());
  EXPECT_EQ(w->BoundsRect(), Rect(600, 200, 600 + 32 + insets.Left + insets.Right, 200 + 32 + insets.Top + insets.Bottom));
  EXPECT_EQ(w->ClientRect(), Rect(0, 0, 32, 32));

  // A work area ending at 700: the pointer goes beyond it, the drag's cursor stays at 699.
  WaitOutDoubleClickTime();
  ASSERT_TRUE(SetWorkArea(Rect(0, 0, 1024, 700)));
  const QPoint bottom(w->Left() + w->Width() / 2, w->Top() + w->Height() - 1);
  Integer seen = 0;
  TSequence grow;
  grow.MoveTo([&] { return bottom; }).Press().MoveTo([&] { return QPoint(bottom.x(), 740); });
  grow.WaitFor([&] { return (seen = w->SizingCursor().Y) >= 699; }, "the cursor at the work area's edge");
  grow.Release().WaitFor([&] { return w->Height() > 100; }, "resized");
  ASSERT_TRUE(grow.Run());
  EXPECT_EQ(seen, 699);
  EXPECT_EQ(w->Top() + w->Height(), 700);
}

TEST_F(ToolbarDragRealTest, APictureOfToolbarsDockedOnAllFourSidesAndOneFloatingInTwoLines) {
  withGlyphs_ = true;
  Toolbar(top_, {3, 2});
  Toolbar(top_, {4}, 0, 200);
  Toolbar(bottom_, {2, 3});
  Toolbar(left_, {3});
  Toolbar(right_, {2, 2});
  TppToolbar97* floating = Toolbar(nullptr, {3, 3});
  floating->SetFloatingRightX(80);
  floating->Relayout();
  ASSERT_TRUE(ShowActive(form_.get()));
  ASSERT_TRUE(WaitUntil([&] { return OnScreen(floating); }));
  EXPECT_EQ(floating->ClientRect(), Rect(0, 0, 77, 53));
  // In this run's own folder: a picture found there is this run's.
  const std::filesystem::path picture = DesignerPictureFolder() / "designer-toolbars-docked.png";
  std::filesystem::remove(picture);
  SaveScreenPicture(picture.string());
  EXPECT_FALSE(QImage(QString::fromStdString(picture.string())).isNull()) << picture;
}

}  // namespace
