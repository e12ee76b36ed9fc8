// The library's edit painting itself, read back from pictures of real forms offscreen: aligned
// values while not entered, the disabled colour, a see-through framed edit over a patterned
// parent, the password character, and the frame's edges focused and not.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include "controls/foundation/DBEdit.h"
#include "controls/foundation/tests/EditForm.h"
#include "platform/data/DataSource.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Form.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/gui/tests/WidgetPictures.h"

namespace {

// A parent painted in red and blue stripes two pixels wide.
class TStripes : public TCustomControl {
  KOVAR_CLASS(TStripes, TCustomControl)
  explicit TStripes(TComponent* AOwner) : TCustomControl(AOwner) {}

 protected:
  void Paint() override {
    for (Integer x = 0; x < Width(); x += 2) {
      // Columns 0 and 1 are red, 2 and 3 blue, and so on, so any other colour in a picture comes
      // from something drawn on top.
      Canvas()->Brush()->SetColor((x / 2) % 2 ? clBlue : clRed);
      Canvas()->FillRect(TRect{x, 0, x + 2, Height()});
    }
  }
};

class EditPainting : public EditFormFixture {
 protected:
  TwwDBEdit* NewEdit(TWinControl* parent, TRect bounds) {
    // The form owns the edit whatever its parent is. The fixed font keeps the amount and place of
    // the ink from depending on the form's default font.
    auto* edit = new TwwDBEdit(form.get());
    edit->SetParent(parent);
    edit->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    edit->Font()->SetName("Arial");
    edit->Font()->SetSize(12);
    edit->Font()->SetStyle({fsBold});
    return edit;
  }
  void Show() {
    form->Show();
    // Focus goes to the other edit, so the one under test is painted as not entered.
    other->SetFocus();
    TestKit::ProcessMessages();
  }
};

TEST_F(EditPainting, ARightAlignedValueIsPaintedRightUntilEntered) {
  OpenSource("ITEMS");
  TwwDBEdit* edit = NewEdit(form.get(), Rect(10, 10, 160, 35));
  edit->SetDataSource(source.get());
  edit->SetDataField("QTY");
  // An assertion, because with any other alignment the picture checks below would say nothing.
  ASSERT_EQ(edit->EffectiveAlignment(), taRightJustify);
  Show();
  const QRgb black = RgbOfColor(clWindowText);
  QImage shown = WidgetPicture(edit);
  // Leaves out three rows at the top and bottom, so the border is not taken for text.
  std::vector<int> ink = InkedColumns(shown, black, 3, shown.height() - 3);
  ASSERT_FALSE(ink.empty());
  // In a picture 150 pixels wide the last inked column must lie between 142 and 148: close to the
  // right side, but not on its last column.
  EXPECT_GE(ink.back(), shown.width() - 8) << "right-aligned";
  EXPECT_LT(ink.back(), shown.width() - 1);

  TestKit::Focus(edit);
  // Collapses any selection made on entry, since selected text would not be drawn in the plain
  // text colour being counted.
  edit->SetSelStart(0);
  shown = WidgetPicture(edit);
  ink = InkedColumns(shown, black, 3, shown.height() - 3);
  ASSERT_FALSE(ink.empty());
  EXPECT_LT(ink.back(), shown.width() / 2) << "the edit window's own left-aligned text while entered";
}

TEST_F(EditPainting, DisabledTextIsGreyUnlessTheEditIsGrey) {
  TwwDBEdit* edit = NewEdit(form.get(), Rect(10, 10, 160, 35));
  edit->SetUnboundAlignment(taRightJustify);
  edit->SetText("WWW");
  edit->SetEnabled(false);
  Show();
  QImage shown = WidgetPicture(edit);
  // Both counts are needed: enough grey shows that text was drawn, and no black shows that none of
  // it kept the normal colour.
  EXPECT_GT(CountOfRgb(shown, RgbOfColor(clGrayText)), 20);
  EXPECT_EQ(CountOfRgb(shown, RgbOfColor(clWindowText)), 0);
  edit->SetColor(clGrayText);
  shown = WidgetPicture(edit);
  EXPECT_GT(CountOfRgb(shown, RgbOfColor(clWindowText)), 20) << "the font's colour on a grey edit";
}

TEST_F(EditPainting, ASeeThroughFramedEditShowsItsParent) {
  auto* stripes = new TStripes(form.get());
  stripes->SetParent(form.get());
  stripes->SetBounds(10, 10, 300, 80);
  // These bounds are relative to the striped parent, which is why 20 is added to each position
  // read from its picture.
  TwwDBEdit* edit = NewEdit(stripes, Rect(20, 20, 200, 30));
  edit->Frame()->SetEnabled(true);
  edit->Frame()->SetTransparent(true);
  edit->SetText("WWWWWWWW");
  Show();
  ASSERT_TRUE(edit->IsEditTransparent());
  auto isStripe = [](QRgb p) { return p == qRgb(255, 0, 0) || p == qRgb(0, 0, 255); };
  QImage shown = WidgetPicture(stripes);
  const int midY = 20 + edit->Height() / 2;
  int stripePixels = 0;
  // Reads columns 170 to 214, which is 45 pixels, so the expected 45 means that every one of them
  // is a stripe. The text has to end before column 170.
  for (int x = 20 + 150; x < 20 + 195; ++x) stripePixels += isStripe(shown.pixel(x, midY));
  EXPECT_EQ(stripePixels, 45) << "the pattern shows beside the text";

  // A shorter text uncovers places where letters stood before; they must show the pattern again
  // and not remains of the old text.
  edit->SetText("W");
  shown = WidgetPicture(stripes);
  // Beyond the first letter, rows above the bottom edge show nothing but the pattern.
  const int letter = 20 + 4 + 20;
  int foreign = 0;
  // Starts one row below the edit's top and stops three short of its bottom, which keeps the
  // frame's bottom edge out of the count.
  for (int y = 20 + 1; y < 20 + edit->Height() - 3; ++y)
    for (int x = letter; x < 20 + 190; ++x) foreign += !isStripe(shown.pixel(x, y));
  EXPECT_EQ(foreign, 0) << "the old text is gone";
}

TEST_F(EditPainting, APasswordCharacterHidesEveryCharacter) {
  TwwDBEdit* secret = NewEdit(form.get(), Rect(10, 10, 160, 35));
  secret->SetUnboundAlignment(taRightJustify);
  secret->SetPasswordChar('*');
  secret->SetText("Abc");
  // The second edit has the same size, font and alignment and holds three real stars, so "Abc"
  // behind the password character must give the same picture.
  TwwDBEdit* stars = NewEdit(form.get(), Rect(10, 50, 160, 75));
  stars->SetUnboundAlignment(taRightJustify);
  stars->SetText("***");
  Show();
  const QImage a = WidgetPicture(secret), b = WidgetPicture(stars);
  EXPECT_EQ(a, b);
  // Two blank pictures would also be equal, so this makes sure that something was drawn.
  EXPECT_GT(CountOfRgb(a, RgbOfColor(clWindowText)), 0);
}

TEST_F(EditPainting, TheFramesEdgesUnfocusedAndFocused) {
  TwwDBEdit* edit = NewEdit(form.get(), Rect(10, 10, 160, 30));
  edit->Frame()->SetEnabled(true);
  // With no text, ink found along the sides can only come from the frame.
  edit->SetText("");
  Show();
  const QRgb white = RgbOfColor(clWindow);
  auto rowInked = [&](const QImage& im, int y) {
    // Skips four pixels at each end, so an edge that meets this row at a corner is not counted.
    // The column check does the same.
    for (int x = 4; x < im.width() - 4; ++x)
      if (im.pixel(x, y) != white) return true;
    return false;
  };
  auto columnInked = [&](const QImage& im, int x) {
    for (int y = 4; y < im.height() - 4; ++y)
      if (im.pixel(x, y) != white) return true;
    return false;
  };
  QImage shown = WidgetPicture(edit);
  EXPECT_FALSE(rowInked(shown, 0));
  EXPECT_TRUE(rowInked(shown, shown.height() - 1));
  EXPECT_FALSE(columnInked(shown, 0));
  EXPECT_FALSE(columnInked(shown, shown.width() - 1));
  // Moves the focus from the other edit to this one; the picture must be taken again, as the first
  // shows the unfocused state.
  TestKit::Focus(edit);
  shown = WidgetPicture(edit);
  EXPECT_TRUE(rowInked(shown, 0));
  EXPECT_TRUE(rowInked(shown, shown.height() - 1));
  EXPECT_TRUE(columnInked(shown, 0));
  EXPECT_TRUE(columnInked(shown, shown.width() - 1));
}

}  // namespace
