/*
 * Finds text within a line, measures text on a canvas and owns the single toolbox instance that
 * GetToolbox hands out. FindText and IsDelimiter read the same delimiter table, which
 * LoadDelimiters copies into a string list for other users. CalculateLineHeight puts the command's
 * font on the canvas it is given and leaves it there, so the canvas must exist first and keeps
 * that font afterwards.
 */
#include "report/preview/TextSearchToolbox.h"

#include <cmath>

#include "platform/runtime/StringList.h"
#include "platform/gui/Canvas.h"
#include "platform/richedit/RichEdit.h"
#include "platform/runtime/MathUtils.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"
#include "report/foundation/Device.h"
#include "report/foundation/DrawCommands.h"
#include "report/foundation/PlainText.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/Units.h"

namespace {

// The underscore is not in the table, so whole-word search treats "foo_bar" as one word.
constexpr char kDelimiters[] = " \".',?;:()!@#$%^&*-+={}[]/~`|\\";
static_assert(sizeof(kDelimiters) - 1 == 30);

// A function-local static exists from its first use on, so a toolbox can be registered even while
// other globals are still being constructed.
std::unique_ptr<TppTextSearchToolbox>& RegisteredToolbox() {
  static std::unique_ptr<TppTextSearchToolbox> toolbox;
  return toolbox;
}

}  // namespace

const TStrings* TppTextSearchToolbox::Delimiters() {
  // Filled once from a plain toolbox, so a registered descendant's LoadDelimiters does not change
  // this list.
  static const std::unique_ptr<TStringList> list = [] {
    auto made = std::make_unique<TStringList>();
    TppTextSearchToolbox().LoadDelimiters(made.get());
    return made;
  }();
  return list.get();
}

bool TppTextSearchToolbox::IsDelimiter(char c) {
  for (const char* d = kDelimiters; *d; ++d)
    if (*d == c) return true;
  return false;
}

void TppTextSearchToolbox::LoadDelimiters(TStrings* aList) {
  aList->Clear();
  for (const char* d = kDelimiters; *d; ++d) aList->Add(String(1, *d));
}

Integer TppTextSearchToolbox::CalculateLineHeight(TppDrawText* aDrawText, TCanvas* aCanvas, double aScaleY) {
  if (!aCanvas || !aCanvas->Font())
    throw ESearchError("TppTextMetrics.CalculateLineHeight: Must assign current canvas before calling this routine.");
  TFont* font = aCanvas->Font();
  font->Assign(aDrawText->Font());
  font->SetName(TppDeviceSubstitutions::SubstituteFontName(aDrawText->Font()->Name()));
  // Set after Assign, which would otherwise put the unscaled height back.
  font->SetHeight(static_cast<Integer>(Round(aDrawText->Font()->Height() * aScaleY)));

  const TTextMetric metrics = aCanvas->TextMetrics();
  const Integer leading =
      aDrawText->IsMemo()
          ? static_cast<Integer>(Round(ppFromMMThousandths(aDrawText->Leading(), utScreenPixels, 1, nullptr)))
          : metrics.tmExternalLeading;
  Integer h = metrics.tmHeight + leading;

  const TRect rect = aDrawText->GetDrawRect();
  const Integer lines = aDrawText->IsMemo() ? aDrawText->WrappedText()->Count() : 0;
  // An empty memo and a non-memo both have 0 lines here and take the whole rectangle as one line,
  // which also avoids a division by zero.
  const double pitch = lines > 0 ? static_cast<double>(rect.Bottom - rect.Top) / lines : rect.Bottom - rect.Top;
  const Integer m = static_cast<Integer>(Round(pitch));
  // With h = 16, a pitch of 17 differs by 6.25 % and replaces it; a pitch of 18 differs by 12.5 %
  // and h stays 16.
  if (h > 0 && std::abs(m - h) / static_cast<double>(h) <= 0.1) h = m;
  return ppToMMThousandths(utScreenPixels, 1, nullptr, static_cast<Single>(h));
}

Integer TppTextSearchToolbox::TextWidth(const String& aText, TCanvas* aCanvas) {
  return TppPlainText::GetTabbedTextWidth(aCanvas, aText, {}, 0);
}

void TppTextSearchToolbox::FindText(const String& aLine, const String& aSearchText, bool aCaseSensitive,
                                    bool aWholeWord, Integer& aPosition, Integer aStart) {
  aPosition = 0;
  const size_t length = aSearchText.size();
  // An empty search text would match without moving the loop on, and a start below 1 would wrap to
  // a huge unsigned index.
  if (length == 0 || aStart < 1) return;
  const String line = aCaseSensitive ? aLine : AnsiUpperCase(aLine);
  const String text = aCaseSensitive ? aSearchText : AnsiUpperCase(aSearchText);
  // A lone delimiter is exempt from the word test: "," in "a,b" has letters on both sides and
  // would never count as a word.
  const bool plain = !aWholeWord || (length == 1 && IsDelimiter(aSearchText[0]));
  // 0-based from here on.
  size_t from = static_cast<size_t>(aStart - 1);
  while (from <= line.size()) {
    const size_t at = line.find(text, from);
    if (at == String::npos) return;
    if (plain) {
      aPosition = static_cast<Integer>(at + 1);
      return;
    }
    const size_t end = at + length;
    // Searching "cat" in "concat cat": the hit at 3 follows an "n" and is rejected, the search
    // goes on from 6, and the hit at 7 has a space before it and the line's end behind it, so
    // aPosition becomes 8.
    const bool startsWord = at == 0 || IsDelimiter(line[at - 1]);
    const bool endsWord = end == line.size() || IsDelimiter(line[end]);
    if (startsWord && endsWord) {
      aPosition = static_cast<Integer>(at + 1);
      return;
    }
    // A candidate that does not count is passed over whole.
    from = end;
  }
}

Integer TppTextSearchToolbox::FindRichText(TCustomRichEdit* aRichEdit, const String& aSearchText, Integer aStart,
                                           Integer aLength, bool aWholeWord, bool aMatchCase) {
  if (aWholeWord && aMatchCase) return aRichEdit->FindText(aSearchText, aStart, aLength, {stWholeWord, stMatchCase});
  if (aWholeWord) return aRichEdit->FindText(aSearchText, aStart, aLength, {stWholeWord});
  if (aMatchCase) return aRichEdit->FindText(aSearchText, aStart, aLength, {stMatchCase});
  return aRichEdit->FindText(aSearchText, aStart, aLength, {});
}

void TppTextSearchToolbox::ReplaceText(const String& aText, const String& aOldPattern, const String& aNewPattern,
                                       bool aReplaceAll, bool aIgnoreCase, String& aResult) {
  TReplaceFlags flags;
  // Without this flag only the first occurrence is replaced.
  if (aReplaceAll) flags << rfReplaceAll;
  if (aIgnoreCase) flags << rfIgnoreCase;
  aResult = StringReplace(aText, aOldPattern, aNewPattern, flags);
}

void TppTextSearchToolboxRegistry::RegisterToolbox(std::unique_ptr<TppTextSearchToolbox> aToolbox) {
  // The toolbox held before is destroyed here, so a reference obtained earlier from GetToolbox
  // must not be used afterwards.
  RegisteredToolbox() = std::move(aToolbox);
}

void TppTextSearchToolboxRegistry::UnRegisterToolbox() { RegisteredToolbox().reset(); }

TppTextSearchToolbox& TppTextSearchToolboxRegistry::GetToolbox() {
  auto& toolbox = RegisteredToolbox();
  // Created on demand, so after UnRegisterToolbox the next call falls back to the plain matching
  // rules.
  if (!toolbox) toolbox = std::make_unique<TppTextSearchToolbox>();
  return *toolbox;
}
