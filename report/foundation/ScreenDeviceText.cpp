// The screen device's text drawing: zoomed fonts, memo fitting and alignment.
#include <QtGui/QRegion>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/gui/TextDrawing.h"
#include "platform/runtime/SysUtils.h"
#include "report/foundation/DeviceText.h"
#include "report/foundation/DrawCommands.h"
#include "report/foundation/PlainText.h"
#include "report/foundation/ScreenDevice.h"

namespace {

Integer ScreenTextRound(double value) { return static_cast<Integer>(std::nearbyint(value)); }

Integer ScreenFontStepTowardZero(Integer height) { return height < 0 ? height + 1 : height - 1; }

}  // namespace

void TppScreenDevice::DrawText(TppDrawText* aDrawText) {
  TppDrawText& t = *aDrawText;
  const Integer p = ppScreenPixelsPerInch();

  Integer tabCount = 0;
  std::vector<Integer> tabs;
  if (t.IsMemo() && t.TabStopPositions()->Count() > 0) {
    TppPlainText::ConvertTabStops(utScreenPixels, t.TabStopPositions(), nullptr, tabCount, tabs);
    for (Integer& stop : tabs) stop = ScreenTextRound(stop * scaleX_);
  }
  auto tabbedWidth = [&](const String& line) {
    return TppPlainText::GetTabbedTextWidth(canvas_, line, tabs, tabCount);
  };

  TFont* font = canvas_->Font();
  font->Assign(t.Font());
  font->SetName(TppDeviceSubstitutions::SubstituteFontName(t.Font()->Name()));
  const Integer height100 =
      t.Font()->PixelsPerInch() == p ? t.Font()->Height() : -MulDiv(t.Font()->Size(), p, 72);
  Integer fontHeight = ScreenTextRound(height100 * scaleY_);
  if (fontHeight == 0) fontHeight = -1;
  font->SetHeight(fontHeight);

  Integer memoLeading = static_cast<Integer>(ppFromMMThousandths(t.Leading(), utScreenPixels, 1, nullptr));
  auto lineHeight = [&] {
    const TTextMetric metrics = canvas_->TextMetrics();
    return metrics.tmHeight + (t.IsMemo() ? memoLeading : metrics.tmExternalLeading);
  };
  Integer L = lineHeight();

  TRect R = t.GetDrawRect();
  if (t.AutoSize() && !t.WordWrap() && !t.Text().empty() && R.Height() < L) R.Bottom = R.Top + L;

  const Integer wrappedCount = t.WrappedText()->Count();
  Integer last = wrappedCount - 1;
  bool fits = true;

  if (t.IsMemo() && wrappedCount >= 2) {
    for (Integer i = 0; i < wrappedCount; ++i) {
      if (tabbedWidth(ppLineWithoutMarker(t.WrappedText()->Strings(i))) > R.Width() && std::abs(fontHeight) > 1) {
        fontHeight = ScreenFontStepTowardZero(fontHeight);
        font->SetHeight(fontHeight);
        if (std::abs(fontHeight) == 1) break;
      }
    }
    L = lineHeight();
    const Integer perLine = R.Height() / wrappedCount;
    const Integer stretched = ScreenTextRound(static_cast<double>(R.Height()) / wrappedCount);
    if (L > 0 && std::abs(stretched - L) / static_cast<double>(L) <= 0.1) {
      L = stretched;
    } else {
      fits = L <= perLine;
      while (!fits && std::abs(fontHeight) > 1) {
        if (memoLeading > 0) {
          --memoLeading;
        } else {
          fontHeight = ScreenFontStepTowardZero(fontHeight);
          font->SetHeight(fontHeight);
        }
        L = lineHeight();
        fits = L <= perLine;
      }
    }
    if (!fits && L > 0) last = std::min(R.Height() / L, wrappedCount - 1);
  }

  bool forcedFont = false;
  if (fontHeight == 0) {
    font->SetHeight(-1);
    forcedFont = true;
  }

  std::vector<String> lines;
  if (t.WordWrap()) {
    for (Integer i = 0; i < wrappedCount; ++i) lines.push_back(t.WrappedText()->Strings(i));
  } else if (!t.Text().empty()) {
    lines.push_back(t.Text());
    last = 0;
  } else {
    last = -1;
  }
  last = std::min<Integer>(last, static_cast<Integer>(lines.size()) - 1);

  if (t.AutoSize()) {
    Integer widest = 0;
    for (const String& line : lines) widest = std::max(widest, tabbedWidth(ppLineWithoutMarker(line)));
    ppFitToWidest(R, widest, t.Alignment());
  }

  ppFillTextBackground(canvas_, R, t);

  // A memo that does not fit draws one line more than it holds, cut off at its bottom, so
  // that nothing is drawn over what lies below it.
  const bool clipToMemo = !fits;
  if (clipToMemo) {
    const QRegion memoArea(R.Left, R.Top, R.Width(), R.Height());
    canvas_->SetClipRegion(&memoArea);
  }
  bool justified = false;
  for (Integer i = 0; i <= last; ++i) {
    const Integer y = R.Top + i * L;
    const TRect lineRect{R.Left, y, R.Right, R.Bottom};
    String line = lines[static_cast<size_t>(i)];
    Integer x = R.Left;
    if (t.TextAlignment() == taFullJustified) {
      const bool paragraphEnd = line.find(TppTextMarkups::EndOfParagraph()) != String::npos;
      if (paragraphEnd &&
          !(t.ForceJustifyLastLine() && Trim(ppLineWithoutMarker(line)).find(TppTextMarkups::SpaceChar()) != String::npos)) {
        canvas_->SetTextJustification(0, 0);
      } else {
        TppPlainText::JustifyLine(canvas_, lineRect, tabs, tabCount, line);
        justified = true;
      }
      line = ppLineWithoutMarker(line);
    } else {
      const Integer width = tabbedWidth(line);
      if (t.TextAlignment() == taRightJustified) x = R.Right - width;
      else if (t.TextAlignment() == taCentered) x = ScreenTextRound((R.Width() - width) / 2.0 - 0.5) + R.Left;
    }
    if (t.IsMemo() && !forcedFont)
      TabbedTextOut(canvas_->Handle(), x, y, line, static_cast<Integer>(line.size()), tabCount, tabs.data(), x);
    else if (t.AutoSize() && !t.IsMemo())
      canvas_->TextOut(x, y, line);
    else
      canvas_->TextRect(lineRect, x, y, line);
  }
  if (justified) canvas_->SetTextJustification(0, 0);
  if (clipToMemo) canvas_->SetClipRegion(nullptr);

  if (t.AutoSize()) {
    const TRect drawn = t.GetDrawRect();
    t.SetDrawRect(TRect{R.Left, drawn.Top, R.Right, drawn.Top + (last + 1) * L});
  }
  t.RenderedFontHeight = font->Height();
  t.RenderedLineHeight = ppToMMThousandths(utScreenPixels, 1, nullptr, static_cast<Single>(L));
  t.RenderedLineWidth = ppToMMThousandths(utScreenPixels, 0, nullptr, static_cast<Single>(R.Width()));
}
