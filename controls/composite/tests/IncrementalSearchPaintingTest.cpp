// The typing search's framed look, read back from pictures of a real form offscreen: unfocused
// it paints its text at the frame's offsets with the unfocused edges; see-through, its parent
// shows behind text in the chosen colour; focused, the edit window shows its own text under the
// focused edges.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include "controls/composite/CompositeStartup.h"
#include "controls/composite/IncrementalSearch.h"
#include "controls/composite/tests/StripedParent.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/GuiTestSupport.h"

namespace {

// Pending messages are handled first so that layout and focus changes are in the picture. The
// fixed 32-bit format gives pixels that can be compared directly with the result of qRgb.
QImage SearchPicture(TWinControl* control) {
  TestKit::ProcessMessages();
  return control->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// System colours such as clWindow are first turned into real ones. The lowest byte is red and the
// third is blue, the reverse of QRgb, so 0x0000FF becomes pure red.
QRgb SearchRgb(TColor color) {
  const TColor rgb = ColorToRGB(color);
  return qRgb(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

// Counts exact matches only; blended pixels at the edges of letters are left out, which is why the
// tests ask for more than 20 and not for a full count.
int PixelsOf(const QImage& image, QRgb colour, QRect area) {
  int n = 0;
  // Cut to the picture, since reading a pixel outside it is invalid. An area wholly outside
  // becomes empty and gives 0.
  area = area.intersected(image.rect());
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) n += image.pixel(x, y) == colour;
  return n;
}

// The leftmost column holding Ink inside the area; -1 for none.
int FirstInkedColumn(const QImage& image, QRgb ink, QRect area) {
  area = area.intersected(image.rect());
  for (int x = area.left(); x <= area.right(); ++x)
    for (int y = area.top(); y <= area.bottom(); ++y)
      if (image.pixel(x, y) == ink) return x;
  return -1;
}

// The form owns the controls through plain pointers; a second edit is there to take the focus, so
// that the search can be shown without it.
class IncrementalSearchPainting : public ::testing::Test {
 protected:
  void SetUp() override {
    // The application must exist before any form or control is created.
    EnsureGuiApplication();
    InitializeCompositeLibrary();
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 400, 200);
    other = new TEdit(form.get());
    other->SetParent(form.get());
    other->SetBounds(10, 150, 100, 24);
  }
  void TearDown() override {
    // Destroys the form and the controls it owns first, then lets the messages still waiting be
    // handled before the next test.
    form.reset();
    TestKit::ProcessMessages();
  }
  // The form stays the owner whatever parent is passed, so the see-through test can place the
  // search on a striped panel.
  TwwIncrementalSearch* NewSearch(TWinControl* parent) {
    auto* search = new TwwIncrementalSearch(form.get());
    search->SetParent(parent);
    search->SetBounds(10, 10, 200, 26);
    search->Font()->SetName("Arial");
    search->Font()->SetSize(12);
    search->Font()->SetStyle({fsBold});
    search->Frame()->SetEnabled(true);
    return search;
  }
  // Focus goes to the other edit after the form is shown, because showing a form may itself focus
  // one of its controls.
  void ShowUnfocused() {
    form->Show();
    TestKit::Focus(other);
    TestKit::ProcessMessages();
  }
  std::unique_ptr<TForm> form;
  TEdit* other = nullptr;
};

TEST_F(IncrementalSearchPainting, UnfocusedTextSitsAtTheFramesOffsetsOverTheBottomEdge) {
  TwwIncrementalSearch* search = NewSearch(form.get());
  search->SetText("WWW");
  ShowUnfocused();
  const QRgb ink = SearchRgb(clWindowText);
  const QImage shown = SearchPicture(search);
  const int w = shown.width(), h = shown.height();
  // Leaves out the two outermost columns at each side, the top row and the bottom two rows, so
  // that pixels of the edges are not taken for text.
  const QRect inside(2, 1, w - 4, h - 3);
  const int left = FirstInkedColumn(shown, ink, inside);
  ASSERT_GE(left, 0) << "the text is painted while unfocused";
  // Without a left edge the frame puts the text one pixel in, the letter's side bearing aside.
  EXPECT_LE(left, 4);
  // Every pixel of the top row has the background colour, so no line is drawn there.
  EXPECT_EQ(PixelsOf(shown, SearchRgb(clWindow), QRect(0, 0, w, 1)), w) << "no top edge unfocused";
  // Less than half of the bottom row is background, which means that a line covers it.
  EXPECT_LT(PixelsOf(shown, SearchRgb(clWindow), QRect(0, h - 1, w, 1)), w / 2) << "the bottom edge";

  search->Frame()->SetNonFocusTextOffsetX(12);
  search->Invalidate();
  const QImage moved = SearchPicture(search);
  // The offset is added to the place used before, so the first inked column moves by exactly 12
  // pixels.
  EXPECT_EQ(FirstInkedColumn(moved, ink, inside), left + 12);

  search->SetEnabled(false);
  const QImage disabled = SearchPicture(search);
  EXPECT_GT(PixelsOf(disabled, SearchRgb(clGrayText), inside), 20);
  EXPECT_EQ(PixelsOf(disabled, ink, inside), 0) << "disabled text is grey";
}

TEST_F(IncrementalSearchPainting, FocusedTheWindowShowsItsTextUnderTheFocusedEdges) {
  TwwIncrementalSearch* search = NewSearch(form.get());
  search->SetText("WWW");
  ShowUnfocused();
  TestKit::Focus(search);
  // Places the caret after the third letter with nothing selected; selected text would be drawn in
  // the selection colours and missed by the count below.
  search->SetSelStart(3);
  const QImage shown = SearchPicture(search);
  const int w = shown.width(), h = shown.height();
  const QRgb white = SearchRgb(clWindow);
  // Four pixels are left out at each end, so the corners, where the side edges meet this row, do
  // not count as a top edge.
  EXPECT_LT(PixelsOf(shown, white, QRect(4, 0, w - 8, 1)), w / 2) << "the top edge while focused";
  EXPECT_LT(PixelsOf(shown, white, QRect(0, 4, 1, h - 8)), (h - 8) / 2) << "the left edge while focused";
  EXPECT_GT(PixelsOf(shown, SearchRgb(clWindowText), QRect(2, 2, w - 4, h - 4)), 20) << "the window's own text";

  // Moving the focus away must bring back the unfocused look without a call to Invalidate.
  TestKit::Focus(other);
  const QImage left = SearchPicture(search);
  EXPECT_EQ(PixelsOf(left, white, QRect(0, 0, w, 1)), w) << "the unfocused edges again";
  EXPECT_GT(PixelsOf(left, SearchRgb(clWindowText), QRect(2, 1, w - 4, h - 3)), 20);
}

TEST_F(IncrementalSearchPainting, SeeThroughUnfocusedShowsTheParentBehindTextInItsOwnColour) {
  auto* stripes = new TStripedParent(form.get());
  stripes->SetParent(form.get());
  stripes->SetBounds(10, 10, 300, 80);
  TwwIncrementalSearch* search = NewSearch(stripes);
  search->Frame()->SetTransparent(true);
  search->Frame()->SetNonFocusTransparentFontColor(clLime);
  search->SetText("WWW");
  ShowUnfocused();
  ASSERT_TRUE(search->IsTransparent());
  // The picture is of the parent, so everything in the search is shifted by its own position of
  // 10, 10; this is the 10 added in the coordinates below.
  const QImage shown = SearchPicture(stripes);
  const int midY = 10 + search->Height() / 2;
  int stripePixels = 0;
  // Covers columns 120 to 189 of the search, 70 pixels to the right of the short text. All 70 must
  // still be stripe, or the search has painted over its parent.
  for (int x = 10 + 120; x < 10 + 190; ++x) stripePixels += TStripedParent::IsStripe(shown.pixel(x, midY));
  EXPECT_EQ(stripePixels, 70) << "nothing erased beside the text";
  const QRect text(10 + 2, 10 + 1, 100, search->Height() - 3);
  EXPECT_GT(PixelsOf(shown, SearchRgb(clLime), text), 20) << "the unfocused see-through colour";
  EXPECT_EQ(PixelsOf(shown, SearchRgb(clWindowText), text), 0);

  // clNone means that no special colour is set, so the text falls back to the colour of the font.
  search->Frame()->SetNonFocusTransparentFontColor(clNone);
  search->Invalidate();
  const QImage plain = SearchPicture(stripes);
  EXPECT_EQ(PixelsOf(plain, SearchRgb(clLime), text), 0);
  EXPECT_GT(PixelsOf(plain, SearchRgb(clWindowText), text), 20) << "the font's colour without one";

  TestKit::Focus(search);
  const QImage focused = SearchPicture(stripes);
  stripePixels = 0;
  // The same 70 pixels as before, now without a single stripe, because the focused edit paints its
  // own background.
  for (int x = 10 + 120; x < 10 + 190; ++x) stripePixels += TStripedParent::IsStripe(focused.pixel(x, midY));
  EXPECT_EQ(stripePixels, 0) << "focused, the edit is opaque";
  EXPECT_EQ(PixelsOf(focused, SearchRgb(clLime), text), 0);
}

}  // namespace
