// The printer device's text drawing: alignment, automatic width, full justification and
// tab stops, in printer pixels.
#include <cmath>
#include <vector>

#include "platform/gui/TextDrawing.h"
#include "platform/runtime/SysUtils.h"
#include "report/foundation/DeviceText.h"
#include "report/foundation/DrawCommands.h"
#include "report/foundation/PlainText.h"
#include "report/foundation/PrinterDevice.h"

namespace {

// In the default rounding mode halves go to the even neighbour: 99.5 gives 100, and so does 100.5.
Integer PrinterRound(double value) { return static_cast<Integer>(std::nearbyint(value)); }

}  // namespace

void TppPrinterDevice::SelectFont(const TFont* aFont) {
  TFont* font = canvas_->Font();
  const Integer resolution = Resolution(1);
  // Done before the comparison, so that a font which already matches is still scaled for the
  // current resolution.
  if (font->PixelsPerInch() != resolution) font->SetPixelsPerInch(resolution);
  if (font->Charset() == aFont->Charset() && font->Color() == aFont->Color() && font->Pitch() == aFont->Pitch() &&
      font->Size() == aFont->Size() && font->Style() == aFont->Style() && font->Name() == aFont->Name())
    return;
  font->Assign(const_cast<TFont*>(aFont));
}

// Chooses the lines, fits the rectangle, fills the background and then places each line by its
// alignment. The font must be selected before anything is measured, since both the widths and the
// line height come from the canvas.
void TppPrinterDevice::DrawText(TppDrawText* aDrawText) {
  TppDrawText& t = *aDrawText;

  Integer tabCount = 0;
  std::vector<Integer> tabs;
  if (t.IsMemo() && t.TabStopPositions()->Count() > 0)
    TppPlainText::ConvertTabStops(utPrinterPixels, t.TabStopPositions(), resolution_, tabCount, tabs);
  auto tabbedWidth = [&](const String& line) {
    return TppPlainText::GetTabbedTextWidth(canvas_, line, tabs, tabCount);
  };

  SelectFont(t.Font());
  const TTextMetric metrics = canvas_->TextMetrics();
  // Memos add their own leading, other texts the font's external leading. With a height of 100 and
  // a leading of 10, the third line starts 220 below the top.
  const Integer lineHeight =
      metrics.tmHeight + (t.IsMemo() ? ToPrinterPixels(t.Leading(), 1) : metrics.tmExternalLeading);

  TRect R = t.GetDrawRect();
  // Keeps a single automatically sized line from being cut off by a rectangle lower than the line.
  if (t.AutoSize() && !t.WordWrap() && !t.Text().empty() && R.Height() < lineHeight) R.Bottom = R.Top + lineHeight;

  std::vector<String> lines;
  if (t.WordWrap()) {
    for (int i = 0; i < t.WrappedText()->Count(); ++i) lines.push_back(t.WrappedText()->Strings(i));
  } else if (!t.Text().empty()) {
    lines.push_back(t.Text());
  }

  TRect T = R;
  if (t.AutoSize()) {
    Integer widest = 0;
    for (const String& line : lines) widest = std::max(widest, tabbedWidth(line));
    ppFitToWidest(T, widest, t.Alignment());
  }

  ppFillTextBackground(canvas_, T, t);
  SetTextAlign(canvas_->Handle(), TA_LEFT | TA_TOP);

  Integer offset = 0;
  bool lastJustified = false;
  for (String line : lines) {
    TRect L = T;
    L.Top += offset;
    const Integer y = L.Top;
    Integer x = L.Left;
    lastJustified = false;
    // A line without the paragraph marker is spread to the full width. The last line of a
    // paragraph is spread only when forced and when it has a space inside; the trim keeps spaces
    // at its ends from counting.
    if (t.TextAlignment() == taFullJustified) {
      const bool marker = line.find(TppTextMarkups::EndOfParagraph()) != String::npos;
      if (!marker) {
        TppPlainText::JustifyLine(canvas_, L, tabs, tabCount, line);
        lastJustified = true;
      } else if (!t.ForceJustifyLastLine() ||
                 Trim(ppLineWithoutMarker(line)).find(TppTextMarkups::SpaceChar()) == String::npos) {
        // Clears the extra spacing that the line before may have left on the canvas.
        canvas_->SetTextJustification(0, 0);
        line = ppLineWithoutMarker(line);
      } else {
        TppPlainText::JustifyLine(canvas_, L, tabs, tabCount, line);
        lastJustified = true;
        line = ppLineWithoutMarker(line);
      }
    } else if (t.TextAlignment() == taRightJustified) {
      x = L.Right - tabbedWidth(line);
    } else if (t.TextAlignment() == taCentered) {
      // An odd remainder rounds down: 199 gives 99.5 - 0.5 = 99.
      x = L.Left + PrinterRound((L.Width() - tabbedWidth(line)) / 2.0 - 0.5);
    }
    // Tab stops are counted from x, the line's own start, so they move with a centred or
    // right-aligned line. Other texts are clipped to L.
    if (t.IsMemo())
      TabbedTextOut(canvas_->Handle(), x, y, line, static_cast<Integer>(line.size()), tabCount, tabs.data(), x);
    else
      canvas_->TextRect(L, x, y, line);
    offset += lineHeight;
  }
  // Otherwise the spacing of the last justified line would carry over to the next text drawn on
  // this canvas.
  if (lastJustified) canvas_->SetTextJustification(0, 0);

  // Gives the fitted width and the height of the printed lines back to the command; without lines
  // the height becomes 0.
  if (t.AutoSize()) {
    const TRect drawn = t.GetDrawRect();
    t.SetDrawRect(TRect{T.Left, drawn.Top, T.Right, drawn.Top + offset});
  }
}
