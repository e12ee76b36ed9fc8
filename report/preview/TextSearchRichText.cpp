/*
 * Finds matches in rich-text draw commands and shows them by rewriting the command's own rich
 * text. The engine loads a command into a hidden rich edit, lets the toolbox find the text within
 * the command's character range and adds one occurrence per match. The highlighter recolours the
 * match and keeps the former colours in the occurrence, so that erasing can put them back. The
 * saved background colour links the two sides: -1 means that there is nothing to erase.
 */
#include "report/preview/TextSearchRichText.h"

#include "platform/gui/Colors.h"
#include "platform/richedit/RichEdit.h"
#include "platform/richedit/RichEditMessages.h"
#include "platform/runtime/Streams.h"
#include "report/foundation/DrawCommands.h"
#include "report/foundation/DrawRichText.h"
#include "report/foundation/EventIds.h"
#include "report/foundation/Page.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/RichTextEngine.h"
#include "report/preview/TextSearchPages.h"
#include "report/preview/TextSearchToolbox.h"
#include "report/preview/Viewer.h"

namespace {

// Rewinds before loading, because an earlier read or write may have left the stream elsewhere, and
// again afterwards so that the next reader starts at the beginning.
void LoadLines(TCustomRichEdit* aRichEdit, TppDrawRichText* aDrawCommand) {
  TMemoryStream* stream = aDrawCommand->RichTextStream();
  stream->SetPosition(0);
  aRichEdit->Lines()->LoadFromStream(*stream);
  stream->SetPosition(0);
}

// The selection's text colour; automatic text is black.
TColor SelectionTextColor(TCustomRichEdit* aRichEdit) {
  CHARFORMAT2 format;
  format.dwMask = CFM_COLOR;
  aRichEdit->Perform(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
  return (format.dwEffects & CFE_AUTOCOLOR) ? clBlack : static_cast<TColor>(format.crTextColor);
}

void SetSelectionTextColor(TCustomRichEdit* aRichEdit, TColor aColor) {
  CHARFORMAT2 format;
  format.dwMask = CFM_COLOR;
  // ColorToRGB turns system colour constants into real RGB values, which is what the rich edit
  // message takes.
  format.crTextColor = static_cast<Cardinal>(ColorToRGB(aColor));
  aRichEdit->Perform(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
}

// Turns a wrong command class into an error that names both the calling method and the actual
// class, so that a mistaken highlighter registration is easy to trace.
TppDrawRichText* RichTextOrRaise(TppDrawCommand* aDrawCommand, const char* aWhere) {
  auto* rich = dynamic_cast<TppDrawRichText*>(aDrawCommand);
  if (!rich)
    throw ESearchHighlightError(String(aWhere) + ": Must pass a TppDrawRichText object to highlight, not a " +
                                aDrawCommand->ClassName());
  return rich;
}

}  // namespace

// ---- highlighter ----

TppDrawCommand* TppTextSearchRichTextHighlighter::CreateHighlight(TppDrawCommand* aDrawCommand,
                                                                   TppTextSearchOccurrence* aOccurrence, TCanvas* aCanvas,
                                                                   const String& aSearchText) {
  TppTextSearchDrawCommandHighlighter::CreateHighlight(aDrawCommand, aOccurrence, aCanvas, aSearchText);
  TppDrawRichText* rich = RichTextOrRaise(aDrawCommand, "TppTextSearchRichTextHighlighter.CreateHighlight");
  // A temporary control for this one recolouring; the unique_ptr frees it even when ApplyColors
  // throws.
  std::unique_ptr<TCustomRichEdit> edit(ppCreateHiddenRichEdit(nullptr));
  ApplyColors(edit.get(), rich, RichBackgroundColor, RichTextColor, aSearchText, aOccurrence);
  return nullptr;
}

void TppTextSearchRichTextHighlighter::EraseHighlight(TppDrawCommand* aDrawCommand, TppTextSearchOccurrence* aOccurrence,
                                                      TCanvas* aCanvas, const String& aSearchText) {
  TppTextSearchDrawCommandHighlighter::EraseHighlight(aDrawCommand, aOccurrence, aCanvas, aSearchText);
  TppDrawRichText* rich = RichTextOrRaise(aDrawCommand, "TppTextSearchRichTextHighlighter.EraseHighlight");
  std::unique_ptr<TCustomRichEdit> edit(ppCreateHiddenRichEdit(nullptr));
  // The saved colours are passed by value, so they survive ApplyColors overwriting both saved
  // fields on its way.
  ApplyColors(edit.get(), rich, aOccurrence->SavedColor(), aOccurrence->SavedTextColor, aSearchText, aOccurrence);
}

// Serves highlighting and erasing alike: it loads the rich text, selects the match, swaps its
// colours and writes everything back. The colours found are saved in the occurrence, so each call
// records the state before it.
void TppTextSearchRichTextHighlighter::ApplyColors(TCustomRichEdit* aRichEdit, TppDrawRichText* aDrawCommand,
                                                   TColor aBackground, TColor aText, const String& aSearchText,
                                                   TppTextSearchOccurrence* aOccurrence) {
  aRichEdit->SetColor(aDrawCommand->Color());
  LoadLines(aRichEdit, aDrawCommand);
  aRichEdit->SetSelStart(aOccurrence->CharPos);
  aRichEdit->SetSelLength(static_cast<Integer>(aSearchText.size()));
  // Has to be read before the next line sets the new colour, or the highlight colour would be
  // saved as the original.
  aOccurrence->SavedTextColor = SelectionTextColor(aRichEdit);
  SetSelectionTextColor(aRichEdit, aText);
  bool usable = true;
  aOccurrence->SetSavedColor(TppRTFEngine::SetSelectionBackColor(aRichEdit, aBackground, usable));
  TMemoryStream* stream = aDrawCommand->RichTextStream();
  // Emptying the stream first matters when the new rich text is shorter than the old; otherwise
  // the tail of the old text would remain behind it.
  stream->SetSize(0);
  aRichEdit->Lines()->SaveToStream(*stream);
  stream->SetPosition(0);
}

// ---- engine ----

TppTextSearchRichTextEngine::TppTextSearchRichTextEngine(TComponent* aOwner) : TppTextSearchEngine(aOwner) {}

TppTextSearchRichTextEngine::~TppTextSearchRichTextEngine() = default;

// The control is made at the first rich-text search and then reused for later commands, which
// spares creating a window for each one.
TCustomRichEdit* TppTextSearchRichTextEngine::GetRichEdit() {
  if (!richEdit_) richEdit_.reset(ppCreateHiddenRichEdit(nullptr));
  return richEdit_.get();
}

void TppTextSearchRichTextEngine::ReadRichText(TppDrawRichText* aDrawCommand) {
  TCustomRichEdit* edit = GetRichEdit();
  edit->Lines()->Clear();
  try {
    LoadLines(edit, aDrawCommand);
  } catch (const EInvalidOperation& e) {
    // Loading failures of this kind are reported as a search engine error, with the original
    // message kept at the end.
    throw ESearchEngineError("TppTextSearchRichTextEngine.BuildRichTextSearchOccurrenceList \r\n" + e.Message());
  }
}

void TppTextSearchRichTextEngine::BuildSearchOccurrenceList(TppDrawCommand* aDrawCommand, Integer aIndex,
                                                            std::vector<TppTextSearchOccurrence*>& aList,
                                                            const String& aText) {
  if (auto* rich = dynamic_cast<TppDrawRichText*>(aDrawCommand))
    BuildRichTextSearchOccurrenceList(rich, aIndex, aList, aText);
  else if (dynamic_cast<TppDrawText*>(aDrawCommand))
    TppTextSearchEngine::BuildSearchOccurrenceList(aDrawCommand, aIndex, aList, aText);
}

void TppTextSearchRichTextEngine::BuildRichTextSearchOccurrenceList(TppDrawRichText* aDrawCommand, Integer aIndex,
                                                                    std::vector<TppTextSearchOccurrence*>& aList,
                                                                    const String& aText) {
  // A range of one character or less is skipped: 10 to 11 gives 1 and returns. The empty text must
  // be refused too, since the search below advances by the text's length and would never move on.
  if (aDrawCommand->EndCharPos() - aDrawCommand->StartCharPos() <= 1 || aText.empty()) return;
  ReadRichText(aDrawCommand);
  TCustomRichEdit* edit = GetRichEdit();
  TppTextSearchToolbox& toolbox = TppTextSearchToolboxRegistry::GetToolbox();
  const bool wholeWord = GetWholeWord(), matchCase = GetCaseSensitive();
  const Integer end = aDrawCommand->EndCharPos();
  Integer start = aDrawCommand->StartCharPos();
  Integer position = toolbox.FindRichText(edit, aText, start, end - start, wholeWord, matchCase);
  for (Integer k = 0; position != -1 && !cancelled_;) {
    auto* occurrence = new TppTextSearchOccurrence;
    occurrence->LineNo = 0;
    occurrence->OccurrenceNo = k;
    occurrence->CharPos = position;
    occurrence->DrawCommandIndex = aIndex;
    ++k;
    occurrence->Top = aDrawCommand->Top();
    // k has already been raised, so with a left of 100 the matches get 101, 102 and so on. The
    // rising values keep the matches of one command distinct and in text order even where their
    // tops are equal.
    occurrence->Left = aDrawCommand->Left() + k;
    aList.push_back(occurrence);
    // Continues behind the match, so matches do not overlap: "aa" in "aaaa" from position 0 is
    // found at 0 and 2, not at 1.
    start = position + static_cast<Integer>(aText.size());
    if (start >= end) break;
    position = toolbox.FindRichText(edit, aText, start, end - start, wholeWord, matchCase);
    SendEventNotify(this, ppEvent::TextSearchProgress, nullptr);
    // Handling messages here lets a cancel arrive during a long search. The loop condition then
    // sees cancelled_ and stops; the matches already added stay in the list.
    ProcessPendingMessages();
  }
  SendEventNotify(this, ppEvent::TextSearchProgress, nullptr);
  // Rewrites the top of every entry in aList, so the list passed in should hold this command's
  // matches only.
  SpreadTops(aList, aDrawCommand->Top(), aDrawCommand->Height());
}

void TppTextSearchRichTextEngine::SpreadTops(std::vector<TppTextSearchOccurrence*>& aList, Integer aTop,
                                             Integer aHeight) {
  if (aList.size() < 2 || cancelled_) return;
  // Whole-number division: a height of 1000 with three matches gives a step of 333 and tops at 0,
  // 333 and 666 below aTop. A height smaller than the number of matches gives step 0, and all tops
  // are then equal.
  const Integer step = aHeight / static_cast<Integer>(aList.size());
  for (std::size_t i = 0; i < aList.size(); ++i) aList[i]->Top = aTop + step * static_cast<Integer>(i);
}

void TppTextSearchRichTextEngine::ClearHighlights() {
  TppTextSearchEngine::ClearHighlights();
  TppTextSearchPage* searchPage = PageList()->CurrentPage();
  // The occurrences refer to draw commands by index, which has meaning only on the page they were
  // found on. If the viewer shows another page, nothing is erased.
  if (!viewer_ || !searchPage || searchPage->PageNo != viewer_->GetAbsolutePageNo()) return;
  if (!GetShowAll()) {
    EraseCurrentHighlight();
    return;
  }
  TppPage* page = viewer_->GetCurrentPage();
  if (!page) return;
  for (Integer i = 0; i < searchPage->DrawCommandCount(); ++i) {
    TppTextSearchOccurrence* occurrence = searchPage->GetDrawCommandForIndex(i);
    const Integer index = occurrence->DrawCommandIndex;
    // Skips indexes that no longer fit the page, and matches that carry no highlight.
    if (index < 0 || index >= page->DrawCommandCount() || occurrence->SavedColor() == -1) continue;
    if (dynamic_cast<TppDrawRichText*>(page->GetDrawCommand(index)))
      EraseHighlightDrawCommand(page->GetDrawCommand(index), occurrence);
  }
}

// Works only when a single match is highlighted; with show-all on, moving between matches leaves
// the highlights alone. It runs before a move, while the current occurrence is still the one to
// erase.
void TppTextSearchRichTextEngine::EraseCurrentHighlight() {
  if (GetShowAll() || GetCurrentOccurrenceNumber() <= 0 || !viewer_) return;
  TppTextSearchOccurrence* occurrence = CurrentOccurrence();
  TppPage* page = viewer_->GetCurrentPage();
  if (!occurrence || !page) return;
  const Integer index = occurrence->DrawCommandIndex;
  if (index < 0 || index >= page->DrawCommandCount() || occurrence->SavedColor() == -1) return;
  // Only rich text is restored this way, because its highlight was written into the command
  // itself.
  if (dynamic_cast<TppDrawRichText*>(page->GetDrawCommand(index)))
    EraseHighlightDrawCommand(page->GetDrawCommand(index), occurrence);
}

void TppTextSearchRichTextEngine::EraseHighlightDrawCommand(TppDrawCommand* aDrawCommand,
                                                            TppTextSearchOccurrence* aOccurrence) {
  TppTextSearchDrawCommandHighlighter* highlighter =
      TppTextSearchDrawCommandHighlightRegistry::GetHighlighterForDrawCommand(aDrawCommand);
  // The highlighter comes from the registry, so this engine's options, scale and canvas are handed
  // over before each use.
  highlighter->CaseSensitive = GetCaseSensitive();
  highlighter->WholeWord = GetWholeWord();
  highlighter->ScaleX = scaleX_;
  highlighter->ScaleY = scaleY_;
  highlighter->EraseHighlight(aDrawCommand, aOccurrence, canvas_, searchText_);
  // Erased, the match holds no highlight: a second erase must not put the highlight back.
  aOccurrence->SetSavedColor(-1);
}
