/*
 * Turns one found occurrence of a search into a new draw command laid over the match, and chooses
 * the highlighter object that does so for a given draw command. The registry looks up a
 * highlighter class by the command's class and hands out a kept instance. For text, that instance
 * finds the numbered match again in the line, measures it on the caller's canvas at the zoom,
 * converts the result back to 100 % and builds the highlight from it. The steps share their
 * results through member fields, so they depend on running in that order and on the fields of the
 * latest call.
 */
#include "report/preview/TextSearchHighlighters.h"

#include "platform/gui/Canvas.h"
#include "platform/runtime/MathUtils.h"
#include "platform/runtime/StringList.h"
#include "report/foundation/Device.h"
#include "report/foundation/DrawCommands.h"
#include "report/foundation/DrawRichText.h"
#include "report/foundation/PlainText.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/Units.h"
#include "report/preview/TextSearchPages.h"
#include "report/preview/TextSearchToolbox.h"

namespace {

// Positions and sizes in draw commands are thousandths of a millimetre. The pixel count may be
// fractional here, which keeps a zoomed width from being rounded before it is converted.
Integer PixelsToMM(double pixels) { return ppToMMThousandths(utScreenPixels, 0, nullptr, static_cast<Single>(pixels)); }
Integer MMToPixels(Integer mm) { return static_cast<Integer>(Round(ppFromMMThousandths(mm, utScreenPixels, 0, nullptr))); }
// The screen device draws a zoomed text as its 100 % layout magnified, so a width at the
// zoom is the one measured in the recorded (100 %) font times the zoom, not rounded to a
// whole pixel at the zoom so that it divides back to the 100 % width.
double Width(const String& text, TCanvas* canvas, double scale) {
  // Widths are measured by the plain toolbox, whichever toolbox decides the matches.
  return TppTextSearchToolbox().TextWidth(text, canvas) * scale;
}

// Holds the checks that creating and erasing have in common. The canvas is not among them, because
// only creating measures on it.
void CheckArguments(TppDrawCommand* aDrawCommand, TppTextSearchOccurrence* aOccurrence) {
  if (!aDrawCommand)
    throw ESearchHighlightError(
        "TppTextSearchDrawCommandHighlighter.CreateHighlight: Must pass a non nil draw command object.");
  if (!aOccurrence)
    throw ESearchHighlightError(
        "TppTextSearchDrawCommandHighlighter.CreateHighlight: Must pass a non nil draw command search Artifact "
        "object.");
}

}  // namespace

// ---- base ----

TppDrawCommand* TppTextSearchDrawCommandHighlighter::CreateHighlight(TppDrawCommand* aDrawCommand,
                                                                      TppTextSearchOccurrence* aOccurrence,
                                                                      TCanvas* aCanvas, const String&) {
  CheckArguments(aDrawCommand, aOccurrence);
  if (!aCanvas)
    throw ESearchHighlightError(
        "TppTextSearchDrawCommandHighlighter.CreateHighlight: Must pass a non nil TCanvas object.");
  // The base draws nothing, so a command served by it gets no highlight. Overrides call it for its
  // argument checks and ignore this result.
  return nullptr;
}

void TppTextSearchDrawCommandHighlighter::EraseHighlight(TppDrawCommand* aDrawCommand,
                                                         TppTextSearchOccurrence* aOccurrence, TCanvas*,
                                                         const String&) {
  CheckArguments(aDrawCommand, aOccurrence);
}

// ---- text ----

TppDrawCommand* TppTextSearchHighlighter::CreateHighlight(TppDrawCommand* aDrawCommand,
                                                           TppTextSearchOccurrence* aOccurrence, TCanvas* aCanvas,
                                                           const String& aSearchText) {
  // Runs first because everything below dereferences the three pointers it checks.
  TppTextSearchDrawCommandHighlighter::CreateHighlight(aDrawCommand, aOccurrence, aCanvas, aSearchText);
  auto* text = dynamic_cast<TppDrawText*>(aDrawCommand);
  if (!text) throw ESearchHighlightError("TppTextSearchHighlighter.HighlightText: Must pass a TppDrawText object.");
  drawText_ = text;
  canvas_ = aCanvas;
  // Stored before the match is looked for, so the occurrence carries the command's own colours
  // even when no highlight results.
  aOccurrence->SetSavedColor(text->Color());
  aOccurrence->SavedTextColor = text->Font()->Color();

  // The canvas font has to be complete before HighlightLine runs, since all widths are measured
  // with it. Assign copies the source font whole, so the substituted name and the recorded height
  // must be set after it.
  TFont* font = aCanvas->Font();
  font->Assign(text->Font());
  font->SetName(TppDeviceSubstitutions::SubstituteFontName(text->Font()->Name()));
  sourceFont_ = text->Font();
  // Zero means that no drawing has recorded a font height yet, and without one the widths could
  // not match what is on the page.
  if (text->RenderedFontHeight == 0)
    throw ESearchHighlightError(
        "TppTextSearchHighlighter.CreateHighlight: Must use a screen device to generate highlights. " +
        text->ClassName());
  font->SetHeight(text->RenderedFontHeight);

  String line;
  if (text->IsMemo()) {
    // LineNo counts from 1 and the wrapped lines from 0. A number outside the wrapped text gives
    // no highlight rather than an error.
    const Integer index = aOccurrence->LineNo - 1;
    if (index < 0 || index >= text->WrappedText()->Count()) return nullptr;
    line = text->WrappedText()->Strings(index);
  } else {
    line = text->Text();
  }
  if (!HighlightLine(line, aOccurrence, aSearchText)) return nullptr;
  if (text->IsMemo()) topPosition_ = (aOccurrence->LineNo - 1) * highlightHeight_;

  TppDrawText* highlight = CreateHighlightDrawText();
  if (!highlight)
    throw ESearchHighlightError("TppTextSearchHighlighter.Highlight: Cannot create a draw command to highligh the text.");
  PositionHighlight(highlight);

  // In justified text the gaps between words are stretched, so measured widths do not tell where a
  // match lies. The highlight therefore carries the whole line, which agrees with the left offset
  // of 0 and the recorded line width used for this alignment.
  if (text->IsMemo() && text->TextAlignment() == taFullJustified) {
    TppTextSearchToolbox& toolbox = TppTextSearchToolboxRegistry::GetToolbox();
    const String marker = TppTextMarkups::EndOfParagraph();
    // Stays 0 when the line has no end-of-paragraph marker. The search must run on the unstripped
    // line, as the replacement below removes the marker from the text to be shown.
    Integer at = 0;
    toolbox.FindText(fullLineText_, marker, CaseSensitive, WholeWord, at);
    String stripped;
    toolbox.ReplaceText(fullLineText_, marker, "", true, false, stripped);
    highlight->SetText(stripped);
    // A line that is not its paragraph's last is stretched across the command: cover it whole.
    if (at == 0) highlight->SetTextAlignment(taFullJustified);
  }
  return highlight;
}

// Builds the command without position or size, which PositionHighlight adds. It has no owner, so
// it belongs to whoever receives it. Colour and name are set after Assign, which would otherwise
// overwrite them with those of the source font.
TppDrawText* TppTextSearchHighlighter::CreateHighlightDrawText() {
  auto* highlight = new TppDrawText(nullptr);
  highlight->SetRedrawPage(true);
  highlight->SetColor(Color);
  highlight->Font()->Assign(sourceFont_);
  highlight->Font()->SetColor(TextColor);
  highlight->Font()->SetName(TppDeviceSubstitutions::SubstituteFontName(sourceFont_->Name()));
  highlight->SetText(matchedText_);
  highlight->SetTransparent(Transparent);
  return highlight;
}

// Searching resumes right after the previous match, so matches never overlap. For "ab" in "ab ab"
// the first call finds position 1 and sets aConsumed to 1 + 2 - 1 = 2; the second starts at 3,
// finds 4 and sets it to 5.
Integer TppTextSearchHighlighter::FindNextInLine(const String& aSearchText, const String& aLine, Integer& aConsumed) {
  Integer position = 0;
  TppTextSearchToolboxRegistry::GetToolbox().FindText(aLine, aSearchText, CaseSensitive, WholeWord, position,
                                                      aConsumed + 1);
  if (position == 0) return 0;
  aConsumed = position + static_cast<Integer>(aSearchText.size()) - 1;
  return position;
}

// Finds the match by counting, as an occurrence knows its number in the line but not its character
// position. On success the offset, size and matched text are set, with the measures converted to
// 100 %.
bool TppTextSearchHighlighter::HighlightLine(const String& aLine, TppTextSearchOccurrence* aOccurrence,
                                             const String& aSearchText) {
  // Occurrences count from 1. A lower number would skip the loop and leave nothing consumed to
  // measure.
  if (aOccurrence->OccurrenceNo <= 0) return false;
  Integer consumed = 0;
  for (Integer n = 0; n < aOccurrence->OccurrenceNo; ++n)
    if (FindNextInLine(aSearchText, aLine, consumed) == 0) return false;
  MeasureMatchOffset(consumed, static_cast<Integer>(aSearchText.size()), aLine);
  fullLineText_ = aLine;
  topPosition_ = 0;
  CalculateSize();
  // Comes after both measuring steps, which work at the zoom. Unscaling earlier would mix zoomed
  // and 100 % values.
  UnscaleValues(leftPosition_, topPosition_);
  UnscaleValues(highlightWidth_, highlightHeight_);
  return true;
}

// aConsumed is the 1-based position of the match's last character, so aConsumed - aLength is the
// 0-based index of its first. With 5 consumed and a length of 2, the prefix is characters 0 to 2
// and the match is characters 3 and 4. The position found is relative to the command's left edge.
void TppTextSearchHighlighter::MeasureMatchOffset(Integer aConsumed, Integer aLength, const String& aLine) {
  const size_t before = static_cast<size_t>(aConsumed - aLength);
  matchedText_ = aLine.substr(before, static_cast<size_t>(aLength));
  const String prefix = aLine.substr(0, before);
  const String suffix = aLine.substr(static_cast<size_t>(aConsumed));
  switch (drawText_->TextAlignment()) {
    case taLeftJustified:
      leftPosition_ = PixelsToMM(Width(prefix, canvas_, ScaleX));
      break;
    case taRightJustified: {
      // Measured back from the right edge, where the text ends. For a command 200 pixels wide at
      // ScaleX 2 the edge is at 400; a match of 60 and a suffix of 40 put the left at 300, which
      // unscales to 150.
      const double right = MMToPixels(drawText_->Width()) * ScaleX;
      leftPosition_ = PixelsToMM(right - Width(matchedText_, canvas_, ScaleX) - Width(suffix, canvas_, ScaleX));
      break;
    }
    case taCentered: {
      const Integer recorded = MMToPixels(drawText_->RenderedLineWidth);
      const double prefixWidth = Width(prefix, canvas_, ScaleX);
      const double rest = Width(matchedText_, canvas_, ScaleX) + Width(suffix, canvas_, ScaleX);
      // Half of what the text leaves free in the recorded line width, with 0.5 taken off so that
      // an odd remainder rounds down. With 101 recorded, a prefix of 30 and a rest of 60, it is 11
      // / 2 - 0.5 = 5, and the match starts at 35.
      const Integer spare = static_cast<Integer>(Round((recorded - prefixWidth - rest) / 2.0 - 0.5));
      leftPosition_ = PixelsToMM(prefixWidth + spare);
      break;
    }
    case taFullJustified:
      leftPosition_ = 0;
      break;
  }
}

void TppTextSearchHighlighter::CalculateSize() {
  highlightWidth_ = drawText_->TextAlignment() == taFullJustified ? drawText_->RenderedLineWidth
                                                                   : PixelsToMM(Width(matchedText_, canvas_, ScaleX));
  // Extra width beyond the measured text, larger for italics. It is multiplied by ScaleX because
  // HighlightLine divides the sum by it again: at ScaleX 2, 750 is added as 1500 and ends as 750.
  const Integer slant = sourceFont_->Style().Contains(fsItalic) ? 750 : 100;
  highlightWidth_ += static_cast<Integer>(Round(slant * ScaleX));
  highlightHeight_ = drawText_->RenderedLineHeight;
  if (highlightHeight_ == 0)
    throw ESearchHighlightError("TppTextSearchHighlighter.CalculateSize: Must use a screen device to generate highlights.");
}

// Divides by the zoom, so neither scale may be 0. The scales are doubles, hence no integer
// division takes place before the rounding.
void TppTextSearchHighlighter::UnscaleValues(Integer& aHorizontal, Integer& aVertical) const {
  aHorizontal = static_cast<Integer>(Round(aHorizontal / ScaleX));
  aVertical = static_cast<Integer>(Round(aVertical / ScaleY));
}

// The offsets must already be unscaled, because the command's own Top and Left are 100 % page
// coordinates.
void TppTextSearchHighlighter::PositionHighlight(TppDrawText* aHighlight) const {
  aHighlight->SetTop(drawText_->Top() + topPosition_);
  aHighlight->SetLeft(drawText_->Left() + leftPosition_);
  aHighlight->SetWidth(highlightWidth_);
  aHighlight->SetHeight(highlightHeight_);
}

TppTextSearchSelectionHighlighter::TppTextSearchSelectionHighlighter() {
  Color = clHighlight;
  TextColor = clHighlightText;
}

// ---- registry ----

namespace {

// The two class lists are parallel and must grow and shrink together. Highlighters is not indexed
// like them: it holds the instances made so far and owns them.
struct THighlightRegistryList {
  std::vector<TClass> DrawCommandClasses;
  std::vector<TClass> HighlighterClasses;
  std::vector<std::unique_ptr<TppTextSearchDrawCommandHighlighter>> Highlighters;
};

// Built on first use, so classes can be registered during static initialisation of other units
// without depending on its order.
THighlightRegistryList& Registry() {
  static THighlightRegistryList list;
  return list;
}

// Counts the class itself: a null class gives 0, a root class 1 and its direct child 2. A smaller
// depth thus means a more general class.
Integer Depth(TClass c) {
  Integer depth = 0;
  for (; c; c = c->ClassParent()) ++depth;
  return depth;
}

}  // namespace

void TppTextSearchDrawCommandHighlightRegistry::RegisterHighlighter(TClass aDrawCommandClass, TClass aHighlighterClass) {
  Registry().DrawCommandClasses.push_back(aDrawCommandClass);
  Registry().HighlighterClasses.push_back(aHighlighterClass);
}

// Removes at most one entry, so a pair registered twice needs two calls. An instance already made
// stays in the registry and is handed out again if its class is registered anew.
void TppTextSearchDrawCommandHighlightRegistry::UnRegisterHighlighter(TClass aDrawCommandClass,
                                                                      TClass aHighlighterClass) {
  THighlightRegistryList& list = Registry();
  Integer index = IndexOfDrawCommandClass(aDrawCommandClass, 0);
  while (index >= 0) {
    if (list.HighlighterClasses[static_cast<size_t>(index)] == aHighlighterClass) {
      list.DrawCommandClasses.erase(list.DrawCommandClasses.begin() + index);
      list.HighlighterClasses.erase(list.HighlighterClasses.begin() + index);
      return;
    }
    index = IndexOfDrawCommandClass(aDrawCommandClass, index + 1);
  }
}

Integer TppTextSearchDrawCommandHighlightRegistry::IndexOfDrawCommandClass(TClass aClass, Integer aStart) {
  const std::vector<TClass>& classes = Registry().DrawCommandClasses;
  Integer found = -1;
  Integer foundDepth = 0;
  // A negative start is treated as 0.
  for (Integer i = std::max<Integer>(aStart, 0); i < static_cast<Integer>(classes.size()); ++i) {
    const TClass entry = classes[static_cast<size_t>(i)];
    if (!aClass || !aClass->InheritsFrom(entry)) continue;
    const Integer depth = Depth(entry);
    // Entries that match lie on one chain of ancestors, so equal depth means the same class and
    // the later registration wins. With matching entries of depths 3, 2 and 2, the result moves
    // from the first to the second to the third.
    if (found < 0 || depth <= foundDepth) {
      found = i;
      foundDepth = depth;
    }
  }
  return found;
}

// An entry for an ancestor counts as well, so true does not mean that this very class was
// registered.
bool TppTextSearchDrawCommandHighlightRegistry::IsRegistered(TClass aDrawCommandClass) {
  return IndexOfDrawCommandClass(aDrawCommandClass, 0) >= 0;
}

TClass TppTextSearchDrawCommandHighlightRegistry::GetHighlighterClass(TppDrawCommand* aDrawCommand) {
  const Integer index = IndexOfDrawCommandClass(aDrawCommand->ClassType(), 0);
  if (index < 0)
    throw ESearchError(
        "TppTextSearchHighlightRegistry.GetHighlighterForDrawCommand: Unable to find highlighter class for: " +
        aDrawCommand->ClassName() + ".");
  return Registry().HighlighterClasses[static_cast<size_t>(index)];
}

// The registry keeps ownership, so callers must not delete the result. Since instances are reused,
// settings such as the scales and colours carry over from one command to the next until they are
// changed.
TppTextSearchDrawCommandHighlighter* TppTextSearchDrawCommandHighlightRegistry::GetHighlighterForDrawCommand(
    TppDrawCommand* aDrawCommand) {
  const TClass wanted = GetHighlighterClass(aDrawCommand);
  auto& kept = Registry().Highlighters;
  for (const auto& highlighter : kept)
    if (highlighter->InheritsFrom(wanted)) return highlighter.get();
  auto* made = dynamic_cast<TppTextSearchDrawCommandHighlighter*>(wanted->NewInstance());
  if (!made)
    throw ESearchError("TppTextSearchHighlightRegistry.GetHighlighterForDrawCommand: Unable to find highlighter class for: " +
                       aDrawCommand->ClassName() + ".");
  // Growing the vector moves the owning pointers but not the highlighters, so pointers handed out
  // earlier stay valid.
  kept.emplace_back(made);
  return made;
}

// Can be called repeatedly, because after the first call both classes are found and nothing more
// is added. An application that wants its own highlighter for one of them can register it
// beforehand.
void TppTextSearchDrawCommandHighlightRegistry::RegisterStandardHighlighters() {
  if (!IsRegistered(TppDrawText::StaticClass()))
    RegisterHighlighter(TppDrawText::StaticClass(), TppTextSearchSelectionHighlighter::StaticClass());
  // Rich text is searched only by an engine that knows it; until its highlighter is registered
  // the base stands in, so that the text engine sees such pages and counts them as empty.
  if (!IsRegistered(TppDrawRichText::StaticClass()))
    RegisterHighlighter(TppDrawRichText::StaticClass(), TppTextSearchDrawCommandHighlighter::StaticClass());
}
