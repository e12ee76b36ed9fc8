// An edit of the library placed inside the data grid forms hold: its selected look while the
// grid has the focus, recoloured by the grid's cell-colour hook, and the caret keys a grid that
// always shows its editor takes from it.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <memory>

#include "controls/foundation/DBEdit.h"
#include "controls/foundation/DBGrid.h"
#include "controls/foundation/tests/EditForm.h"
#include "platform/data/DataSource.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Form.h"
#include "platform/gui/GraphicsObjects.h"
#include "platform/gui/Messages.h"
#include "platform/gui/TestKit.h"

namespace {

QRgb RgbOf(TColor color) {
  const TColor rgb = ColorToRGB(color);
  return qRgb(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

struct EditColours : TObject {
  TColor brush = clNone;
  bool highlightSeen = false;
  void Calc(TObject*, TField*, TGridDrawState, bool Highlight, TFont*, TBrush* ABrush) {
    highlightSeen = highlightSeen || Highlight;
    if (Highlight && brush != clNone) ABrush->SetColor(brush);
  }
};

class DBGridEdits : public EditFormFixture {
 protected:
  void SetUp() override {
    EditFormFixture::SetUp();
    grid = new TwwDBGrid(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(10, 10, 300, 150);
    edit = new TwwDBEdit(form.get());
    edit->SetParent(grid);
    edit->SetBounds(20, 30, 120, 21);
    edit->SetText("abcdef");
    form->Show();
    TestKit::ProcessMessages();
  }
  QImage Picture() {
    TestKit::ProcessMessages();
    return edit->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
  TwwDBGrid* grid = nullptr;
  TwwDBEdit* edit = nullptr;
};

TEST_F(DBGridEdits, InsideTheFocusedGridTheEditShowsTheHighlightTheHookMayChange) {
  // The middle of the edit, clear of its border, text and focus rectangle.
  const auto background = [&](const QImage& image) { return image.pixel(image.width() - 6, image.height() / 2); };
  TestKit::Focus(other);
  EXPECT_NE(background(Picture()), RgbOf(clHighlight)) << "the grid is not focused";
  TestKit::Focus(grid);
  ASSERT_TRUE(grid->Focused());
  edit->Invalidate();
  EXPECT_EQ(background(Picture()), RgbOf(clHighlight));

  EditColours colours;
  colours.brush = clYellow;
  grid->OnCalcCellColors = TwwCalcCellColorsEvent(&colours, &EditColours::Calc);
  edit->Invalidate();
  EXPECT_EQ(background(Picture()), RgbOf(clYellow));
  EXPECT_TRUE(colours.highlightSeen);
}

TEST_F(DBGridEdits, AGridThatAlwaysShowsItsEditorTakesTheCaretKeysAtTheEnds) {
  const struct {
    bool alwaysShow;
    Word key;
    TShiftState shift;
    Integer selStart, selLength;
    bool toGrid;
  } cases[] = {
      {true, VK_HOME, {}, 0, 0, true},   // the caret at the start
      {true, VK_HOME, {}, 3, 0, false},  // inside: the edit moves its caret
      {true, VK_LEFT, {}, 0, 6, true},   // the whole text selected
      {true, VK_LEFT, {}, 2, 0, false},
      {true, VK_HOME, {ssCtrl}, 3, 0, true},
      {true, VK_END, {}, 6, 0, true},
      {true, VK_RIGHT, {}, 5, 0, false},
      {true, VK_RIGHT, {ssCtrl}, 2, 0, true},
      {false, VK_HOME, {}, 0, 0, false},
      {false, VK_END, {}, 6, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key << " at " << c.selStart << "+" << c.selLength << " always " << c.alwaysShow);
    grid->SetOptions(c.alwaysShow ? grid->Options() + dgAlwaysShowEditor : grid->Options() - dgAlwaysShowEditor);
    TestKit::Focus(edit);
    ASSERT_TRUE(edit->Focused());
    edit->SetSelStart(c.selStart);
    edit->SetSelLength(c.selLength);
    TestKit::PressKey(c.key, c.shift);
    EXPECT_EQ(grid->Focused(), c.toGrid);
    EXPECT_EQ(edit->Focused(), !c.toGrid);
  }
}

}  // namespace
