/*
 * Breaks plain text into lines that fit a rectangle, and holds the helpers that measure, justify
 * and count such lines. WordWrap picks a canvas, puts a measurer around it and runs a wrapper,
 * which pulls tokens from the parser and adds lines until the text or the height runs out. The
 * position reached goes back to the caller, so a later call can carry on in the next rectangle.
 * The wrapper calculates in mm thousandths, while the helpers that take a canvas measure in its
 * pixels and convert where needed.
 */
#include "report/foundation/PlainText.h"

#include <algorithm>
#include <memory>

#include "platform/gui/Bitmap.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/TextDrawing.h"
#include "platform/runtime/MathUtils.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"
#include "report/foundation/ReportPrinter.h"

namespace {

constexpr char kMarkerFirst = '$';
// The cast gives the constant the type of the text's characters, so the comparison holds whether
// char is signed or not.
constexpr char kMarkerSecond = static_cast<char>(0xB6);

}  // namespace

void TppPlainTextParser::SetText(const String& aText) {
  text_ = aText;
  position_ = 0;
  endOfText_ = text_.empty();
}

// The position counts the characters already read: after SetPosition(5) the next one read is
// text_[5]. A position equal to the length is not yet the end; NextToken sets the flag when it
// tries to read further.
void TppPlainTextParser::SetPosition(Integer aPosition) {
  position_ = aPosition;
  endOfText_ = aPosition > static_cast<Integer>(text_.size());
}

// Returns a word, a single space or tab, or a line break; an empty token means nothing is left.
// "ab cd" gives "ab" at position 2, " " at 3 and "cd" at 6, one past the last character. BreakLine
// and Execute correct for that extra step.
String TppPlainTextParser::NextToken() {
  String token;
  const Integer length = static_cast<Integer>(text_.size());
  for (;;) {
    ++position_;
    if (position_ > length || text_[static_cast<std::size_t>(position_ - 1)] == '\0') {
      endOfText_ = true;
      return token;
    }
    const char c = text_[static_cast<std::size_t>(position_ - 1)];
    const char next = position_ < length ? text_[static_cast<std::size_t>(position_)] : '\0';
    const bool marker = c == kMarkerFirst && next == kMarkerSecond;
    if (c == ' ' || c == '\r' || c == '\n' || c == '\t' || marker) {
      if (!token.empty()) {
        --position_;  // the separator starts the next token
        return token;
      }
      if (c == ' ' || c == '\t') return String(1, c);
      // A CR LF pair or a two-character marker is consumed whole and counts as one break; a lone
      // CR or LF is a break too.
      if ((c == '\r' && next == '\n') || marker) ++position_;
      return TppTextMarkups::LineBreak();
    }
    token += c;
  }
}

// ---- measuring ---------------------------------------------------------------------------

TppCanvasTextMeasurer::TppCanvasTextMeasurer(TCanvas* aCanvas, const IppDeviceResolution* aPrinter,
                                             TStrings* aTabStops)
    : canvas_(aCanvas), printer_(aPrinter) {
  if (aTabStops) TppPlainText::ConvertTabStops(Unit(), aTabStops, printer_, tabCount_, tabPositions_);
}

// Text with a tab needs the tab stops to be measured; other text takes the plain route. Either way
// the pixels are converted on the horizontal axis.
Integer TppCanvasTextMeasurer::TextWidth(const String& aText) {
  const Integer pixels = aText.find('\t') != String::npos
                             ? TppPlainText::GetTabbedTextWidth(canvas_, aText, tabPositions_, tabCount_)
                             : canvas_->TextWidth(aText);
  return ppToMMThousandths(Unit(), 0, printer_, static_cast<Single>(pixels));
}

Integer TppCanvasTextMeasurer::LineHeight() {
  return ppToMMThousandths(Unit(), 1, printer_, static_cast<Single>(canvas_->TextHeight("W")));
}

Integer TppPlainText::GetTabbedTextWidth(TCanvas* aCanvas, const String& aText, const std::vector<Integer>& aPositions,
                                         Integer aCount) {
  // The clamp keeps the call from reading past the end of aPositions. With no stops it passes a
  // null pointer, and Windows then uses its default tab spacing.
  const Integer count = std::clamp<Integer>(aCount, 0, std::min<Integer>(ppMaxTabStops, static_cast<Integer>(aPositions.size())));
  const Cardinal extent = GetTabbedTextExtent(aCanvas->Handle(), aText, static_cast<Integer>(aText.size()), count,
                                              count > 0 ? aPositions.data() : nullptr);
  // The low word of the extent is the width, the high word the height.
  return static_cast<Integer>(extent & 0xFFFF);
}

// ---- wrapping ----------------------------------------------------------------------------

TppTextWrapper::TppTextWrapper(IppTextMeasurer& aMeasurer, const String& aText, const TppTextRect& aRect,
                               Integer aPosition, Integer aLeading, bool aCharWrap, bool aAutoSize,
                               TppTextAlignment aTextAlignment)
    : measurer_(aMeasurer),
      text_(aText),
      rect_(aRect),
      position_(aPosition),
      leading_(aLeading),
      charWrap_(aCharWrap),
      autoSize_(aAutoSize),
      textAlignment_(aTextAlignment) {}

// When not even one line fits, this returns with no lines and the position unchanged, so a caller
// that repeats the call must watch for lack of progress.
void TppTextWrapper::Execute() {
  lines_.Clear();
  lineHeight_ = measurer_.LineHeight() + leading_;
  // Auto-sized text may run over by 0.3 of a space: a space 1000 wide allows 300 more.
  const Integer allowance = autoSize_ ? static_cast<Integer>(Round(0.3L * measurer_.TextWidth(" "))) : 0;
  availableWidth_ = rect_.Width() + allowance;
  // A line exactly as high as the rectangle fits: a label sized to its font shows its text.
  if (rect_.Top + lineHeight_ > rect_.Bottom) return;
  // SetText sets the position back to 0, so SetPosition has to come after it.
  parser_.SetText(text_);
  parser_.SetPosition(position_);
  continuedLine_ = position_ != 0;
  maxWidth_ = 0;
  Wrap();
  position_ = std::min(position_, static_cast<Integer>(text_.size()));
}

// Asks whether one more line would pass the bottom. With Top 0, Bottom 1000 and a line height of
// 400, one line leaves room for a second, but two lines are full.
bool TppTextWrapper::Full() const { return (lines_.Count() + 1) * lineHeight_ + rect_.Top > rect_.Bottom; }

// cur is the line being built, tok the token still to be placed and rest the part of a split word
// that goes on the next line. position_ is updated as lines are finished, so it matches the text
// already placed.
void TppTextWrapper::Wrap() {
  String cur;
  String tok = parser_.NextToken();
  String rest;
  int spaces = 0;
  bool full = Full();
  while (!tok.empty() && !full) {
    if (tok == TppTextMarkups::LineBreak()) {
      AddParagraphEnd(cur);
      position_ = parser_.Position();
      cur.clear();
      tok.clear();
      // Must follow AddParagraphEnd, which sets the flag through AddLine; spaces that open a new
      // paragraph are kept.
      continuedLine_ = false;
      spaces = 0;
    } else {
      // A line that continues a paragraph drops up to two leading spaces.
      if (continuedLine_) {
        if (tok == " ") {
          // The spaces are added to cur while they are counted and erased when the next word
          // arrives. A third one cancels this, so two are dropped but three are all kept.
          if (++spaces > 2) {
            spaces = 0;
            continuedLine_ = false;
          }
        } else {
          if (spaces > 0) cur.erase(0, static_cast<std::size_t>(spaces));
          spaces = 0;
          continuedLine_ = false;
        }
      }
      // The joined text is measured as a whole, because the width of a tab depends on where it
      // stands.
      if (measurer_.TextWidth(cur + tok) <= availableWidth_) {
        cur += tok;
        tok.clear();
      } else {
        BreakLine(cur, rest, tok);
        cur.clear();
      }
    }
    // A pending token was read but not placed, so the position is moved back to read it again. In
    // "ab cd ef", broken before "cd", the parser stands at 5 and 5 - 2 - 1 gives 2; the space read
    // first is then dropped as a leading one.
    if (lines_.Count() > 0 && Full()) {
      full = true;
      // Resume at the character before the pending word.
      if (!tok.empty())
        position_ = tok == " " ? parser_.Position() - 1 : parser_.Position() - static_cast<Integer>(tok.size()) - 1;
    }
    // Skipped when full, since FetchToken could read on and overwrite the position just set.
    if (!full) FetchToken(cur, rest, tok);
  }
  if (lines_.Count() == 0) position_ = parser_.Position();
}

// The remainder of a split word goes first, then a word still pending, then the parser. At the end
// of the text the unfinished line is added and the empty tok ends the loop; a text that ends in a
// break gets no extra empty line.
void TppTextWrapper::FetchToken(String& cur, String& rest, String& tok) {
  if (!rest.empty()) {
    tok = rest;
    rest.clear();
    return;
  }
  if (tok.empty()) tok = parser_.NextToken();
  if (!tok.empty()) return;
  if (!cur.empty()) AddParagraphEnd(cur);
  position_ = parser_.Position();
}

void TppTextWrapper::BreakLine(String& cur, String& rest, String& tok) {
  // Words move to the next line whole, unless one alone is wider than a line.
  bool split = true;
  if (!charWrap_ && !cur.empty()) split = measurer_.TextWidth(tok) > availableWidth_;
  if (split) {
    SplitWord(cur, tok, rest);
    cur += tok;
    tok.clear();
    // Points just after the part that was placed. "abcdef" with room for four leaves the parser at
    // 7 and "ef" in rest, so 7 - 2 - 1 gives 4.
    position_ = parser_.Position() - static_cast<Integer>(rest.size()) - (parser_.EndOfText() ? 1 : 0);
  } else {
    position_ = parser_.Position();
  }
  AddLine(cur);
}

// Measures one character more at a time until the line is too wide. If nothing fits after cur, the
// whole word goes to rest; on an empty line one character is taken anyway, or the loop would add
// empty lines without moving on.
void TppTextWrapper::SplitWord(const String& cur, String& tok, String& rest) {
  String line = cur;
  std::size_t fit = 0;
  for (; fit < tok.size(); ++fit) {
    if (measurer_.TextWidth(line + tok[fit]) > availableWidth_) break;
    line += tok[fit];
  }
  if (fit == tok.size()) {
    rest.clear();
  } else if (fit > 0) {
    rest = tok.substr(fit);
    tok.resize(fit);
  } else if (!cur.empty()) {
    rest = tok;
    tok.clear();
  } else {
    // One character is always placed, however wide.
    rest = tok.substr(1);
    tok.resize(1);
  }
}

void TppTextWrapper::AddLine(String line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  maxWidth_ = std::max(maxWidth_, measurer_.TextWidth(line));
  lines_.Add(line);
  continuedLine_ = true;
}

// The mark is appended after AddLine has trimmed and measured the line, so it does not count in
// maxWidth_.
void TppTextWrapper::AddParagraphEnd(const String& line) {
  AddLine(line);
  if (textAlignment_ == taFullJustified)
    lines_.SetStrings(lines_.Count() - 1, lines_.Strings(lines_.Count() - 1) + TppTextMarkups::EndOfParagraph());
}

void TppPlainText::WordWrap(IppTextMeasurer& aMeasurer, const String& aText, const TppTextRect& aRect,
                            TStrings* aLines, Integer& aPosition, Integer aLeading, bool aCharWrap, bool aAutoSize,
                            TppTextAlignment aTextAlignment) {
  TppTextWrapper wrapper(aMeasurer, aText, aRect, aPosition, aLeading, aCharWrap, aAutoSize, aTextAlignment);
  wrapper.Execute();
  aPosition = wrapper.Position();
  if (aLines) aLines->Assign(wrapper.Lines());
}

// Without a printer canvas a 1 by 1 bitmap supplies one; work must live until the wrapping is
// done. The font is assigned to the canvas in use, so a printer's canvas keeps it afterwards.
void TppPlainText::WordWrap(const String& aText, const TppTextRect& aRect, TStrings* aLines, Integer& aPosition,
                            TppCustomPrinter* aPrinter, TStrings* aTabStops, Integer aLeading, bool aCharWrap,
                            const TFont* aFont, bool aAutoSize, TppTextAlignment aTextAlignment) {
  std::unique_ptr<TBitmap> work;
  TCanvas* canvas = aPrinter ? aPrinter->GetCanvas() : nullptr;
  if (!canvas) {
    work = std::make_unique<TBitmap>(1, 1);
    canvas = work->Canvas();
  }
  if (aFont) canvas->Font()->Assign(const_cast<TFont*>(aFont));
  TppCanvasTextMeasurer measurer(canvas, aPrinter, aTabStops);
  WordWrap(measurer, aText, aRect, aLines, aPosition, aLeading, aCharWrap, aAutoSize, aTextAlignment);
}

String TppPlainText::SpreadLetters(const String& aLine) {
  String spread;
  for (std::size_t i = 0; i < aLine.size(); ++i) {
    spread += aLine[i];
    if (i + 1 < aLine.size()) spread += ' ';
  }
  return spread;
}

void TppPlainText::JustifyLine(TCanvas* aCanvas, const TRect& aRect, const std::vector<Integer>& aPositions,
                               Integer aCount, String& aLine) {
  std::size_t first = aLine.find_first_not_of(' ');
  if (first == String::npos) {
    aCanvas->SetTextJustification(0, 0);
    return;
  }
  std::size_t last = aLine.find_last_not_of(' ');
  Integer breaks = static_cast<Integer>(std::count(aLine.begin() + static_cast<std::ptrdiff_t>(first),
                                                   aLine.begin() + static_cast<std::ptrdiff_t>(last) + 1, ' '));
  if (breaks == 0) {
    aLine = SpreadLetters(aLine);
    breaks = static_cast<Integer>(aLine.size()) - 1;
    first = aLine.find_first_not_of(' ');
    last = aLine.find_last_not_of(' ');
  }
  // Clears the spacing set for an earlier line before measuring, so that it cannot enter the
  // width.
  aCanvas->SetTextJustification(0, 0);
  const Integer width = GetTabbedTextWidth(aCanvas, aLine.substr(first, last - first + 1), aPositions, aCount);
  // The room left over is shared among the breaks: 40 spare pixels over 4 breaks widen each by 10.
  // The setting stays on the canvas until it is set again.
  aCanvas->SetTextJustification(aRect.Right - aRect.Left - width, breaks);
}

Integer TppPlainText::GetLinesPerHeight(const TFont* aFont, Integer aLeading, Integer& aLineHeight,
                                        const IppDeviceResolution* aPrinter, TCanvas* aPrinterCanvas,
                                        Integer aHeight) {
  const TppUnitType unit = aPrinter ? utPrinterPixels : utScreenPixels;
  std::unique_ptr<TBitmap> work;
  TCanvas* canvas = aPrinterCanvas;
  if (!canvas) {
    work = std::make_unique<TBitmap>(1, 1);
    canvas = work->Canvas();
  }
  canvas->Font()->Assign(const_cast<TFont*>(aFont));
  TTextMetric metrics;
  GetTextMetrics(canvas->Handle(), &metrics);
  Integer lineHeight = metrics.tmHeight;
  if (aLeading != 0) lineHeight += static_cast<Integer>(Trunc(ppFromMMThousandths(aLeading, unit, 1, aPrinter)));
  aLineHeight = ppToMMThousandths(unit, 1, aPrinter, static_cast<Single>(lineHeight));
  // A negative leading can bring the line height to zero or below; this avoids the division, with
  // aLineHeight already set.
  if (lineHeight <= 0) return 0;
  const Integer pixels = static_cast<Integer>(Trunc(ppFromMMThousandths(aHeight, unit, 1, aPrinter)));
  return pixels / lineHeight;
}

// Also removes occurrences that a removal creates: taking "ab" out of "aabb" leaves "ab", which is
// found at 0 and removed too. An empty part returns early, as it would match forever.
String TppPlainText::RemoveAll(const String& aText, const String& aPart) {
  if (aPart.empty()) return aText;
  // An occurrence formed by a removal starts less than one part's length before it, so the
  // search resumes there rather than at the start.
  String result = aText;
  for (std::size_t at = result.find(aPart); at != String::npos;) {
    result.erase(at, aPart.size());
    at = result.find(aPart, at >= aPart.size() - 1 ? at - (aPart.size() - 1) : 0);
  }
  return result;
}

// For a unit other than the two pixel units, the count and positions stay as the caller passed
// them. Entries that are not numbers are skipped and do not count towards ppMaxTabStops.
void TppPlainText::ConvertTabStops(TppUnitType aUnit, TStrings* aTabStops, const IppDeviceResolution* aPrinter,
                                   Integer& aCount, std::vector<Integer>& aPositions) {
  if (aUnit != utScreenPixels && aUnit != utPrinterPixels) return;
  aCount = 0;
  aPositions.clear();
  if (!aTabStops) return;
  for (int i = 0; i < aTabStops->Count() && aCount < ppMaxTabStops; ++i) {
    Integer mm = 0;
    if (!TryStrToInt(aTabStops->Strings(i), mm)) continue;
    aPositions.push_back(static_cast<Integer>(Trunc(ppFromMMThousandths(mm, aUnit, 0, aPrinter))));
    ++aCount;
  }
}
