// The screen device's text drawing: memo fitting and alignment, laid out at 100 % and magnified.
#include <QtGui/QPainter>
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

Integer ScreenTextPixels(Integer mmThousandths, Integer axis) {
  return static_cast<Integer>(ppFromMMThousandths(mmThousandths, utScreenPixels, axis, nullptr));
}

// The command's rectangle in screen pixels at 100 %, relative to the page.
TRect ScreenTextRect100(const TppDrawText& t) {
  const Integer x = ScreenTextPixels(t.Left(), 0), y = ScreenTextPixels(t.Top(), 1);
  return {x, y, x + ScreenTextPixels(t.Width(), 0), y + ScreenTextPixels(t.Height(), 1)};
}

}  // namespace

// A zoomed text is laid out exactly as at 100 % (font, line breaks, advances) and drawn
// through a painter scaled by the zoom, so a page looks the same at every zoom and what
// is measured at 100 % lands on the drawn glyphs. Rectangles below are in 100 % pixels
// when zoomed (the painter adds the page's offset), in bitmap pixels otherwise.
void TppScreenDevice::DrawText(TppDrawText* aDrawText) {
  TppDrawText& t = *aDrawText;
  const Integer p = ppScreenPixelsPerInch();
  const bool zoomed = scaleX_ != 1.0 || scaleY_ != 1.0;
  const double sx = zoomed ? scaleX_ : 1.0, sy = zoomed ? scaleY_ : 1.0;
  const Integer ox = zoomed ? pageLeft_ : 0, oy = zoomed ? pageTop_ : 0;
  auto toBitmap = [&](const TRect& r) {
    return TRect{ScreenTextRound(r.Left * sx) + ox, ScreenTextRound(r.Top * sy) + oy, ScreenTextRound(r.Right * sx) + ox,
                 ScreenTextRound(r.Bottom * sy) + oy};
  };

  Integer tabCount = 0;
  std::vector<Integer> tabs;
  if (t.IsMemo() && t.TabStopPositions()->Count() > 0) {
    TppPlainText::ConvertTabStops(utScreenPixels, t.TabStopPositions(), nullptr, tabCount, tabs);
  }
  auto tabbedWidth = [&](const String& line) {
    return TppPlainText::GetTabbedTextWidth(canvas_, line, tabs, tabCount);
  };

  TFont* font = canvas_->Font();
  font->Assign(t.Font());
  font->SetName(TppDeviceSubstitutions::SubstituteFontName(t.Font()->Name()));
  const Integer height100 =
      t.Font()->PixelsPerInch() == p ? t.Font()->Height() : -MulDiv(t.Font()->Size(), p, 72);
  Integer fontHeight = height100 == 0 ? -1 : height100;
  font->SetHeight(fontHeight);

  Integer memoLeading = static_cast<Integer>(ppFromMMThousandths(t.Leading(), utScreenPixels, 1, nullptr));
  auto lineHeight = [&] {
    const TTextMetric metrics = canvas_->TextMetrics();
    return metrics.tmHeight + (t.IsMemo() ? memoLeading : metrics.tmExternalLeading);
  };
  Integer L = lineHeight();

  TRect R = zoomed ? ScreenTextRect100(t) : t.GetDrawRect();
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

  ppFillTextBackground(canvas_, toBitmap(R), t);

  // A memo that does not fit draws one line more than it holds, cut off at its bottom, so
  // that nothing is drawn over what lies below it.
  const bool clipToMemo = !fits;
  if (clipToMemo) {
    const TRect area = toBitmap(R);
    const QRegion memoArea(area.Left, area.Top, area.Width(), area.Height());
    canvas_->SetClipRegion(&memoArea);
  }
  // The clip above is in bitmap pixels: it is set before the painter is scaled.
  QPainter* painter = zoomed ? canvas_->Painter() : nullptr;
  if (painter) painter->setTransform(QTransform(sx, 0, 0, sy, ox, oy));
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
  if (painter) painter->resetTransform();
  if (justified) canvas_->SetTextJustification(0, 0);
  if (clipToMemo) canvas_->SetClipRegion(nullptr);

  if (t.AutoSize()) {
    const TRect drawn = t.GetDrawRect();
    const TRect fitted = toBitmap(TRect{R.Left, R.Top, R.Right, R.Top + (last + 1) * L});
    t.SetDrawRect(TRect{fitted.Left, drawn.Top, fitted.Right, drawn.Top + fitted.Height()});
  }
  // The font is the 100 % one; the line's height and width are recorded at the zoom drawn.
  t.RenderedFontHeight = font->Height();
  t.RenderedLineHeight = ppToMMThousandths(utScreenPixels, 1, nullptr, static_cast<Single>(L * sy));
  t.RenderedLineWidth = ppToMMThousandths(utScreenPixels, 0, nullptr, static_cast<Single>(R.Width() * sx));
}
