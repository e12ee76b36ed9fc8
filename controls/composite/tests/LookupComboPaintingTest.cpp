// The lookup combo painting itself, read back from pictures of a real form offscreen: a
// right-aligned display field ends left of the button while unfocused and is the edit window's
// own left-aligned text while typed into; a focused list-only combo shows the selected look.
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include "controls/composite/tests/LookupComboFixture.h"
#include "controls/composite/tests/StripedParent.h"
#include "controls/foundation/EditFrame.h"
#include "platform/gui/Colors.h"

namespace {

// Grabs pictures of live controls and counts or locates pixels of exact colours in them, before
// and after focus moves. Pending messages are processed before each grab, so that a focus or
// colour change has been painted. Measurements mostly stop at the button's left edge, because its
// arrow is drawn in the text colour and would pass for text. The fixture adds a second,
// number-keyed lookup table for the alignment test.
QImage ComboPicture(TWinControl* control) {
  TestKit::ProcessMessages();
  return control->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// ColorToRGB first turns a system colour such as clHighlight into a real one. The result keeps red
// in its lowest byte, the reverse of QRgb, so 0x0000FF has to become qRgb(255, 0, 0).
QRgb ComboRgb(TColor color) {
  const TColor rgb = ColorToRGB(color);
  return qRgb(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

// The rightmost column left of Right holding Ink in rows [2, height - 2); -1 for none.
int LastInkedColumn(const QImage& image, QRgb ink, int right) {
  // Scanning leftwards makes the first hit the answer. With right at 180 the first column read is
  // 179, so the button is never read, and the skipped rows keep a border in the ink colour from
  // counting as text.
  for (int x = right - 1; x >= 0; --x)
    for (int y = 2; y < image.height() - 2; ++y)
      if (image.pixel(x, y) == ink) return x;
  return -1;
}

// Counts over the full height in columns 0 to right - 1. Passing the image's width takes in the
// button as well.
int CountPixels(const QImage& image, QRgb colour, int right) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < right; ++x) n += image.pixel(x, y) == colour;
  return n;
}

class LookupComboPainting : public LookupComboTest {
 protected:
  // Bold enough for pixels of the exact text colour.
  static void SetPaintedFont(TControl* combo) {
    combo->Font()->SetName("Arial");
    combo->Font()->SetSize(12);
    combo->Font()->SetStyle({fsBold});
  }
  // A lookup table keyed by a number: the key, shown, is right-aligned.
  TwwDBLookupCombo* NumberCombo() {
    TableDefinition shifts;
    shifts.AddField("ID", ADS_INTEGER).AddField("NAME", ADS_STRING, 10);
    Create("SHIFTS", shifts);
    ADSHANDLE raw = RawOpen("SHIFTS");
    // EXPECT and not ASSERT, because a fatal googletest assertion returns without a value and does
    // not compile in a function that returns the combo.
    EXPECT_EQ(AdsAppendRecord(raw), AE_SUCCESS);
    Text(raw, "ID", "77");
    Text(raw, "NAME", "Early");
    EXPECT_EQ(AdsWriteRecord(raw), AE_SUCCESS);
    // The row is written and the raw handle closed before the library opens the table, so the
    // combo finds the row there.
    AdsCloseTable(raw);
    shiftTable = OpenTable<TwwTable>("SHIFTS", "Shifts");
    auto* combo = new TwwDBLookupCombo(form.get());
    combo->SetParent(form.get());
    combo->SetBounds(10, 10, 200, 24);
    SetPaintedFont(combo);
    combo->SetLookupTable(shiftTable.get());
    combo->SetLookupField("ID");
    shiftSource.SetDataSet(shiftTable.get());
    return combo;
  }
  // The form owns the combo that uses shiftTable, so it goes first, then the table, and only then
  // what the base fixture set up.
  void TearDown() override {
    form.reset();
    shiftTable.reset();
    LookupComboTest::TearDown();
  }
  std::unique_ptr<TwwTable> shiftTable;
  TDataSource shiftSource;
};

TEST_F(LookupComboPainting, ARightAlignedDisplayFieldEndsLeftOfTheButtonUntilFocused) {
  TwwDBLookupCombo* combo = NumberCombo();
  // The record is the lookup table's own row through a second cursor.
  auto record = OpenTable<TTable>("SHIFTS", "ShiftRecord");
  TDataSource recordSource;
  recordSource.SetDataSet(record.get());
  combo->SetDataSource(&recordSource);
  combo->SetDataField("ID");
  ASSERT_EQ(combo->DisplayAlignment(), taRightJustify);
  form->Show();
  TestKit::Focus(other);
  ASSERT_EQ(combo->Text(), "77");
  const int buttonLeft = combo->BtnControl()->Left();
  const QRgb ink = ComboRgb(clWindowText);
  QImage shown = ComboPicture(combo);
  int last = LastInkedColumn(shown, ink, buttonLeft);
  ASSERT_GE(last, 0);
  EXPECT_LT(last, buttonLeft) << "left of the button";
  EXPECT_GE(last, buttonLeft - 6) << "right-aligned against it";
  // The whole picture's count less the count left of the button leaves the button's own pixels: 50
  // less 30 would be 20 for the arrow.
  EXPECT_GT(CountPixels(shown, ink, shown.width()) - CountPixels(shown, ink, buttonLeft), 0)
      << "the button still shows its arrow";

  TestKit::Focus(combo);
  // The caret goes behind both digits, since selected digits would be drawn in the highlight's
  // text colour and the ink search would miss them.
  combo->SetSelStart(2);
  shown = ComboPicture(combo);
  last = LastInkedColumn(shown, ink, buttonLeft);
  // Needed before the next check, which a result of -1, no ink at all, would also pass.
  ASSERT_GE(last, 0);
  EXPECT_LT(last, buttonLeft / 2) << "the edit window's own text while focused";

  TestKit::Focus(other);
  shown = ComboPicture(combo);
  EXPECT_GE(LastInkedColumn(shown, ink, buttonLeft), buttonLeft - 6) << "aligned again when left";
  // The combo lives until TearDown but recordSource only until this test returns, so the link is
  // cut here.
  combo->SetDataSource(nullptr);
}

TEST_F(LookupComboPainting, AFocusedListOnlyComboShowsTheSelectedLook) {
  TwwDBLookupCombo* combo = NewCombo("CODE", "DESCRIPTION\t20\tDescription");
  combo->SetBounds(10, 10, 200, 24);
  SetPaintedFont(combo);
  combo->SetStyle(csDropDownList);
  form->Show();
  TestKit::Focus(other);
  const int buttonLeft = combo->BtnControl()->Left();
  QImage shown = ComboPicture(combo);
  EXPECT_EQ(CountPixels(shown, ComboRgb(clHighlight), buttonLeft), 0);
  EXPECT_GT(CountPixels(shown, ComboRgb(clWindowText), buttonLeft), 20) << "South office";

  TestKit::Focus(combo);
  shown = ComboPicture(combo);
  // The limits are low bounds that leave room for differences in font drawing: the highlight fills
  // an area and must pass 200, while thin letters need only pass 20.
  EXPECT_GT(CountPixels(shown, ComboRgb(clHighlight), buttonLeft), 200) << "highlighted while focused";
  EXPECT_GT(CountPixels(shown, ComboRgb(clHighlightText), buttonLeft), 20) << "its text in the highlight's colour";
}

TEST_F(LookupComboPainting, ASeeThroughFramedComboShowsItsParentUntilFocused) {
  auto* stripes = new TStripedParent(form.get());
  stripes->SetParent(form.get());
  stripes->SetBounds(10, 10, 300, 80);
  auto* combo = new TwwDBLookupCombo(form.get());
  combo->SetParent(stripes);
  combo->SetBounds(10, 10, 220, 24);
  combo->SetLookupTable(lookup.get());
  combo->SetLookupField("CODE");
  combo->Selected()->Add("DESCRIPTION\t20\tDescription");
  combo->SetDataSource(source.get());
  combo->SetDataField("CODE");
  SetPaintedFont(combo);
  combo->Frame()->SetEnabled(true);
  combo->Frame()->SetTransparent(true);
  combo->Frame()->SetNonFocusTransparentFontColor(clLime);
  form->Show();
  TestKit::Focus(other);
  ASSERT_EQ(combo->Text(), "South office");
  const int buttonLeft = combo->BtnControl()->Left();
  // Works in the parent's coordinates, hence the 10 added to both axes, along the combo's middle
  // row. It starts 150 into the combo, past the end of the text, and stops 4 short of the button.
  // With buttonLeft at 200 it reads x from 160 to 205, which is 46 columns, the same as 200 - 4 -
  // 150.
  auto stripesBesideText = [&](const QImage& image) {
    int n = 0;
    const int y = 10 + combo->Height() / 2;
    for (int x = 10 + 150; x < 10 + buttonLeft - 4; ++x) n += TStripedParent::IsStripe(image.pixel(x, y));
    return n;
  };
  // The parent is grabbed and not the combo, because the stripes are the parent's own painting.
  QImage shown = ComboPicture(stripes);
  EXPECT_EQ(stripesBesideText(shown), buttonLeft - 4 - 150) << "nothing erased beside the text";
  // Above the frame's unfocused bottom edge.
  const QImage face = shown.copy(10, 10, buttonLeft, combo->Height() - 2);
  // The copy ends at the button, so no arrow pixel can spoil the check below that no text is left
  // in the normal colour.
  EXPECT_GT(CountPixels(face, ComboRgb(clLime), face.width()), 20) << "the unfocused see-through colour";
  EXPECT_EQ(CountPixels(face, ComboRgb(clWindowText), face.width()), 0);

  TestKit::Focus(combo);
  shown = ComboPicture(stripes);
  EXPECT_EQ(stripesBesideText(shown), 0) << "focused, the combo is opaque";
  // Going back catches an opaque background that stays on after focus has left.
  TestKit::Focus(other);
  EXPECT_EQ(stripesBesideText(ComboPicture(stripes)), buttonLeft - 4 - 150) << "see-through again";
}

TEST_F(LookupComboPainting, TheButtonIsEnabledWithTheCombo) {
  TwwDBLookupCombo* combo = ShownDescriptionCombo();
  combo->SetEnabled(false);
  EXPECT_FALSE(combo->Button()->Enabled()) << "its face is drawn disabled";
  combo->SetEnabled(true);
  EXPECT_TRUE(combo->Button()->Enabled());
}

}  // namespace
