// Highlights of text matches built over pages a real viewer drew, and the highlighter registry.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/gui/Bitmap.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Colors.h"
#include "platform/runtime/MathUtils.h"
#include "report/foundation/DrawCommands.h"
#include "report/foundation/PlainText.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/Units.h"
#include "report/preview/TextSearchHighlighters.h"
#include "report/preview/TextSearchPages.h"
#include "report/preview/tests/PreviewHarness.h"
#include "report/preview/tests/SearchTestSupport.h"

namespace {

// Checks highlight rectangles against what a viewer really drew. A one-page report is shown, the
// screen device records font height, line height and line width on each text command, and the
// highlighter turns those records into a new text command in report units. Expected positions are
// measured apart from it, in pixels with the same font, and converted to thousandths of a
// millimetre here. Drawing must come before highlighting, because a command without recorded
// metrics is refused. The last tests need no viewer: they cover the refused arguments and the
// registry that maps command classes to highlighter classes.
Integer PixelsToMM(Integer pixels) { return ppToMMThousandths(utScreenPixels, 0, nullptr, static_cast<Single>(pixels)); }

// One page of text commands, shown by a real viewer, so that each carries what the screen
// device recorded when it drew it.
struct HighlightFixture {
  // The fill handler has to be in place before Open, and the zoom is set before messages are
  // processed so that the recorded metrics belong to 100 %.
  explicit HighlightFixture(const std::function<void(TppPage&)>& fill) {
    // The callback is captured by value because the report may call it after the constructor's
    // argument is gone.
    harness.Report.Fill = [fill](TppPage& page, Integer) { fill(page); };
    harness.Open();
    harness.Viewer()->SetZoomPercentage(100);
    TestKit::ProcessMessages();
  }
  // Looks the command up afresh on each call, in the order the fill callback added them, and gives
  // null if it is not a text command.
  TppDrawText* Command(int index) const {
    return dynamic_cast<TppDrawText*>(harness.Viewer()->GetCurrentPage()->GetDrawCommand(index));
  }
  // The highlight of the occurrence, built at the viewer's zoom.
  std::unique_ptr<TppDrawText> Highlight(int index, Integer occurrenceNo, const String& text, Integer lineNo = 1) {
    // The scale is read from the device at each call, so a highlight built after a zoom change
    // uses the new zoom. The caller owns the result, and a null from the highlighter is passed on
    // as an empty pointer.
    TppScreenDevice* device = harness.Viewer()->ScreenDevice();
    TppTextSearchSelectionHighlighter highlighter;
    highlighter.ScaleX = device->ScaleX();
    highlighter.ScaleY = device->ScaleY();
    TppTextSearchOccurrence occurrence;
    occurrence.OccurrenceNo = occurrenceNo;
    occurrence.LineNo = lineNo;
    return std::unique_ptr<TppDrawText>(
        dynamic_cast<TppDrawText*>(highlighter.CreateHighlight(Command(index), &occurrence, device->Canvas(), text)));
  }
  // The width of the text in pixels in the font the device drew the command with.
  Integer Measured(int index, const String& text) const {
    // The bitmap only lends a canvas to measure on, so its size does not matter.
    TBitmap bitmap(10, 10);
    bitmap.Canvas()->Font()->Assign(Command(index)->Font());
    // Must follow Assign, which would otherwise overwrite the height. The recorded height is in
    // the pixels of the last drawing, so the result can be compared through PixelsToMM only while
    // the viewer is at 100 %.
    bitmap.Canvas()->Font()->SetHeight(Command(index)->RenderedFontHeight);
    return bitmap.Canvas()->TextWidth(text);
  }
  PreviewHarness harness{1};
};

// Returns the command after it has joined the page, so a caller can still change it before it is
// drawn, as the italic case does.
TppDrawText* AddText(TppPage& page, const String& text, TppTextAlignment alignment, Integer top) {
  auto* command = new TppDrawText(nullptr);
  command->SetLeft(20000);
  command->SetTop(top);
  // Exactly 300 screen pixels, a number the right-aligned expectation counts on when it works back
  // from the right edge.
  command->SetWidth(PixelsToMM(300));
  command->SetHeight(6000);
  command->Font()->SetName("Arial");
  command->Font()->SetSize(10);
  command->SetText(text);
  command->SetTextAlignment(alignment);
  page.AddDrawCommand(command);
  return command;
}

// The expected left edge is the command's left plus the measured width of the text before the
// match: for the second "cat" in "Total cat and cat" that is "Total cat and ".
TEST(TextSearchHighlighter, SitsOverTheMatchForEachAlignment) {
  HighlightFixture f([](TppPage& page) {
    AddText(page, "Total cat and cat", taLeftJustified, 10000);
    AddText(page, "Total cat and cat", taRightJustified, 20000);
    AddText(page, "Total cat and cat", taLeftJustified, 30000)->Font()->SetStyle({fsItalic});
  });
  TppDrawText* left = f.Command(0);
  // Without a recorded height the command was never drawn and the measurements below would mean
  // nothing.
  ASSERT_NE(left->RenderedFontHeight, 0);
  const Integer match = f.Measured(0, "cat");

  auto second = f.Highlight(0, 2, "cat");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Left(), left->Left() + PixelsToMM(f.Measured(0, "Total cat and ")));
  // The highlight is wider than the word by 100 thousandths, a tenth of a millimetre.
  EXPECT_EQ(second->Width(), PixelsToMM(match) + 100);
  EXPECT_EQ(second->Top(), left->Top());
  // The height comes from the recorded line, not from the 6000 the command itself was given.
  EXPECT_EQ(second->Height(), left->RenderedLineHeight);
  EXPECT_EQ(second->Text(), "cat");
  EXPECT_EQ(second->Color(), clHighlight);
  EXPECT_EQ(second->Font()->Color(), clHighlightText);

  // Right-aligned, the first match ends where the command ends less " and cat".
  auto right = f.Highlight(1, 1, "cat");
  EXPECT_EQ(right->Left(), f.Command(1)->Left() + PixelsToMM(300 - match - f.Measured(1, " and cat")));

  auto italic = f.Highlight(2, 1, "cat");
  // Italic text gets 750 thousandths of extra width in place of the usual 100.
  EXPECT_EQ(italic->Width(), PixelsToMM(f.Measured(2, "cat")) + 750);

  // A number beyond the matches of the line places nothing.
  EXPECT_EQ(f.Highlight(0, 3, "cat"), nullptr);
}

// Whether the bitmap pixel carries ink of the (black on white) text.
bool Ink(TBitmap* bitmap, Integer x, Integer y) {
  // System colours must become plain RGB before their channels can be read.
  const TColor c = ColorToRGB(bitmap->Canvas()->Pixel(x, y));
  // Ink means an average channel below 0xC0, so the sum must be under 576. Pale smoothed edges of
  // letters at or above that count as background.
  return GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 0xC0;
}

// Compares the geometry at two zooms first, then checks the 200 % rectangle against the pixels of
// the page bitmap.
TEST(TextSearchHighlighter, AgreesAtTwoHundredPerCentAndCoversTheDrawnWord) {
  HighlightFixture f([](TppPage& page) { AddText(page, "Total cat and cat", taLeftJustified, 10000); });
  auto at100 = f.Highlight(0, 2, "cat");
  f.harness.Viewer()->SetZoomPercentage(200);
  TestKit::ProcessMessages();
  TppScreenDevice* device = f.harness.Viewer()->ScreenDevice();
  // Shows that the zoom took effect; otherwise the comparison would set 100 % against itself.
  ASSERT_DOUBLE_EQ(device->ScaleX(), 2.0);
  auto at200 = f.Highlight(0, 2, "cat");
  EXPECT_NEAR(at200->Left(), at100->Left(), 1);
  EXPECT_NEAR(at200->Width(), at100->Width(), 1);
  EXPECT_NEAR(at200->Height(), at100->Height(), 1);
  // Keeps the nearness checks from passing on two rectangles that were both left at zero.
  EXPECT_NE(at200->Left(), 0);

  // The last word's ink, found on the drawn bitmap after the last gap between words, lies
  // inside the highlight's rectangle, and the word before it lies to its left.
  device->CalcDrawRect(at200.get());
  // The highlight was never put on the page, so its pixel rectangle is there to read only after
  // CalcDrawRect.
  const TRect highlight = at200->GetDrawRect();
  const TRect text = f.Command(0)->GetDrawRect();
  TBitmap* bitmap = device->PageBitmap();
  // One flag per pixel column of the command, indexed from its left edge.
  std::vector<bool> inked(static_cast<size_t>(text.Right - text.Left), false);
  // They start inverted so that the first inked pixel sets both. Only columns from the highlight's
  // left edge on take part, and bottom ends one past the last inked row, as a TRect does.
  Integer top = text.Bottom, bottom = text.Top;
  for (Integer x = text.Left; x < text.Right; ++x)
    for (Integer y = text.Top; y < text.Bottom; ++y)
      if (Ink(bitmap, x, y)) {
        inked[static_cast<size_t>(x - text.Left)] = true;
        if (x >= highlight.Left) {
          top = std::min(top, y);
          bottom = std::max(bottom, y + 1);
        }
      }
  // Scans from the right for the last inked column; -1 means none found yet and also keeps the
  // loop going.
  Integer wordRight = -1;
  for (Integer i = static_cast<Integer>(inked.size()) - 1; i >= 0 && wordRight < 0; --i)
    if (inked[static_cast<size_t>(i)]) wordRight = text.Left + i;
  ASSERT_GE(wordRight, 0) << "nothing drawn";
  Integer wordLeft = wordRight;
  // Walks left until the four columns before wordLeft are all blank. A gap of one to three columns
  // between letters therefore does not end the word.
  while (wordLeft > text.Left) {
    bool gap = true;  // a space at 200 % is several blank columns wide
    // The lower bound stops at the command's left edge, which keeps the index from going negative.
    for (Integer x = wordLeft - 1; x >= std::max(text.Left, wordLeft - 4); --x)
      gap = gap && !inked[static_cast<size_t>(x - text.Left)];
    if (gap) break;
    --wordLeft;
  }
  // Steps back over the blank columns to the last ink of the word before.
  Integer previousRight = wordLeft - 1;
  while (previousRight > text.Left && !inked[static_cast<size_t>(previousRight - text.Left)]) --previousRight;
  EXPECT_GE(wordLeft, highlight.Left);
  // The right edge of a rectangle is exclusive, hence strictly less, while bottom already lies one
  // past the ink and may equal the edge.
  EXPECT_LT(wordRight, highlight.Right);
  EXPECT_LT(previousRight, highlight.Left);
  EXPECT_GE(top, highlight.Top);
  EXPECT_LE(bottom, highlight.Bottom);
}

// The lines go straight into WrappedText and the text stays empty, so each test chooses its own
// line breaks.
TppDrawText* AddMemo(TppPage& page, std::initializer_list<String> lines, TppTextAlignment alignment) {
  TppDrawText* memo = AddText(page, "", alignment, 10000);
  memo->SetIsMemo(true);
  memo->SetWordWrap(true);
  // Replaces the 6000 set by AddText, to leave room for several lines.
  memo->SetHeight(30000);
  for (const String& line : lines) memo->WrappedText()->Add(line);
  return memo;
}

TEST(TextSearchHighlighter, MemoLinesAreRecordedLineHeightsDown) {
  HighlightFixture f([](TppPage& page) { AddMemo(page, {"one", "two", "the cat sat"}, taLeftJustified); });
  TppDrawText* memo = f.Command(0);
  auto third = f.Highlight(0, 1, "cat", 3);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->Top(), memo->Top() + 2 * memo->RenderedLineHeight);
  // The offset is measured from the start of the match's own line, not from the start of the memo.
  EXPECT_EQ(third->Left(), memo->Left() + PixelsToMM(f.Measured(0, "the ")));
}

TEST(TextSearchHighlighter, AMemoLineAgreesAtOtherZooms) {
  HighlightFixture f([](TppPage& page) { AddMemo(page, {"one", "two", "the cat sat"}, taLeftJustified); });
  auto at100 = f.Highlight(0, 1, "cat", 3);
  ASSERT_NE(at100, nullptr);
  // At 333 % the sizes do not come out as whole pixels, so rounding would show most readily there.
  for (Integer zoom : {150, 200, 333}) {
    SCOPED_TRACE(zoom);
    f.harness.Viewer()->SetZoomPercentage(zoom);
    TestKit::ProcessMessages();
    auto zoomed = f.Highlight(0, 1, "cat", 3);
    ASSERT_NE(zoomed, nullptr);
    EXPECT_NEAR(zoomed->Left(), at100->Left(), 1);
    EXPECT_NEAR(zoomed->Top(), at100->Top(), 2);  // two recorded line heights, each within one
    EXPECT_NEAR(zoomed->Width(), at100->Width(), 1);
    EXPECT_NEAR(zoomed->Height(), at100->Height(), 1);
  }
}

// Justifying stretches the spaces, so a measured prefix would not tell where a word stands; the
// whole line is highlighted instead. A line that ends in the paragraph marker is not stretched,
// and its highlight is not justified either.
TEST(TextSearchHighlighter, CoversAWholeJustifiedLineThatIsNotItsParagraphsLast) {
  const String marker = TppTextMarkups::EndOfParagraph();
  HighlightFixture f([&](TppPage& page) {
    AddMemo(page, {"the big cat sat on", "the mat" + marker}, taFullJustified);
  });
  TppDrawText* memo = f.Command(0);
  auto inner = f.Highlight(0, 1, "cat", 1);
  EXPECT_EQ(inner->Left(), memo->Left());
  EXPECT_EQ(inner->Width(), memo->RenderedLineWidth + 100);
  EXPECT_EQ(inner->Text(), "the big cat sat on");
  EXPECT_EQ(inner->TextAlignment(), taFullJustified);

  auto last = f.Highlight(0, 1, "mat", 2);
  // The marker is left out of the highlight's text.
  EXPECT_EQ(last->Text(), "the mat");
  EXPECT_NE(last->TextAlignment(), taFullJustified);
}

TEST(TextSearchHighlighter, RefusesWhatItCannotPlace) {
  TppTextSearchSelectionHighlighter highlighter;
  TppTextSearchOccurrence occurrence;
  occurrence.OccurrenceNo = 1;
  TppDrawText neverDrawn(nullptr);
  neverDrawn.SetText("cat");
  TBitmap bitmap(10, 10);
  TppDrawShape shape(nullptr);
  // Each row has one thing wrong. The undrawn command also serves in the rows with a null
  // occurrence and a null canvas, which shows that those checks run before the one for recorded
  // metrics.
  const struct {
    TppDrawCommand* command;
    TppTextSearchOccurrence* occurrence;
    TCanvas* canvas;
    String message;
  } cases[] = {
      {nullptr, &occurrence, bitmap.Canvas(),
       "TppTextSearchDrawCommandHighlighter.CreateHighlight: Must pass a non nil draw command object."},
      {&neverDrawn, nullptr, bitmap.Canvas(),
       "TppTextSearchDrawCommandHighlighter.CreateHighlight: Must pass a non nil draw command search Artifact object."},
      {&neverDrawn, &occurrence, nullptr,
       "TppTextSearchDrawCommandHighlighter.CreateHighlight: Must pass a non nil TCanvas object."},
      {&shape, &occurrence, bitmap.Canvas(), "TppTextSearchHighlighter.HighlightText: Must pass a TppDrawText object."},
      {&neverDrawn, &occurrence, bitmap.Canvas(),
       "TppTextSearchHighlighter.CreateHighlight: Must use a screen device to generate highlights. TppDrawText"},
  };
  // The result is deleted so that a call which fails to raise does not leak.
  for (const auto& c : cases)
    EXPECT_EQ(RaisedMessage<ESearchHighlightError>(
                  [&] { delete highlighter.CreateHighlight(c.command, c.occurrence, c.canvas, "cat"); }),
              c.message);
}

// Two empty classes that differ only in their class reference, which is what the registry stores
// and compares.
class THighlighterA : public TppTextSearchHighlighter {
  KOVAR_CLASS(THighlighterA, TppTextSearchHighlighter)
  THighlighterA() = default;
};
class THighlighterB : public TppTextSearchHighlighter {
  KOVAR_CLASS(THighlighterB, TppTextSearchHighlighter)
  THighlighterB() = default;
};
class TppDrawMarkedText : public TppDrawText {
  KOVAR_CLASS(TppDrawMarkedText, TppDrawText)
  using TppDrawText::TppDrawText;
};

// The registry is static and outlives the test, so every entry made here is removed again.
TEST(TextSearchHighlightRegistry, LaterEntriesWinAndUnregisteringNeedsTheRightPair) {
  using Registry = TppTextSearchDrawCommandHighlightRegistry;
  const TClass text = TppDrawText::StaticClass();
  TppDrawMarkedText marked(nullptr);  // a descendant is served by its ancestor's entries
  Registry::RegisterHighlighter(text, THighlighterA::StaticClass());
  Registry::RegisterHighlighter(text, THighlighterB::StaticClass());
  EXPECT_EQ(Registry::GetHighlighterClass(&marked), THighlighterB::StaticClass());
  Registry::UnRegisterHighlighter(text, THighlighterA::StaticClass());  // B is found first: nothing goes
  EXPECT_EQ(Registry::GetHighlighterClass(&marked), THighlighterB::StaticClass());
  Registry::UnRegisterHighlighter(text, THighlighterB::StaticClass());
  EXPECT_EQ(Registry::GetHighlighterClass(&marked), THighlighterA::StaticClass());

  TppTextSearchDrawCommandHighlighter* first = Registry::GetHighlighterForDrawCommand(&marked);
  EXPECT_EQ(first->ClassType(), THighlighterA::StaticClass());
  // The second request returns the same object, so callers share one highlighter and must not
  // delete it.
  EXPECT_EQ(Registry::GetHighlighterForDrawCommand(&marked), first);
  Registry::UnRegisterHighlighter(text, THighlighterA::StaticClass());

  EXPECT_FALSE(Registry::IsRegistered(TppDrawShape::StaticClass()));
  TppDrawShape shape(nullptr);
  // A class with no entry raises an error that names it; the caller does not get a null.
  EXPECT_EQ(RaisedMessage<ESearchError>([&] { Registry::GetHighlighterClass(&shape); }),
            "TppTextSearchHighlightRegistry.GetHighlighterForDrawCommand: Unable to find highlighter class for: "
            "TppDrawShape.");
}

}  // namespace
