// Text search inside rich text: the "Full Search" engine, which also searches rich-text draw
// commands through a hidden rich edit within their character range, and the highlighter that
// shows a rich-text match by recolouring it in the command's own rich text.
#pragma once

#include <memory>
#include <vector>

#include "report/preview/TextSearchEngine.h"
#include "report/preview/TextSearchHighlighters.h"

class TCustomRichEdit;
class TppDrawRichText;

class TppTextSearchRichTextHighlighter : public TppTextSearchDrawCommandHighlighter {
  KOVAR_CLASS(TppTextSearchRichTextHighlighter, TppTextSearchDrawCommandHighlighter)
  TppTextSearchRichTextHighlighter() = default;

  // Recolours the match in the command's rich text; answers nil (the command itself shows it).
  TppDrawCommand* CreateHighlight(TppDrawCommand* aDrawCommand, TppTextSearchOccurrence* aOccurrence, TCanvas* aCanvas,
                                  const String& aSearchText) override;
  // Puts the saved colours back; the highlight colours become the saved ones.
  void EraseHighlight(TppDrawCommand* aDrawCommand, TppTextSearchOccurrence* aOccurrence, TCanvas* aCanvas,
                      const String& aSearchText) override;
  void ApplyColors(TCustomRichEdit* aRichEdit, TppDrawRichText* aDrawCommand, TColor aBackground, TColor aText,
                   const String& aSearchText, TppTextSearchOccurrence* aOccurrence);

  TColor RichTextColor = static_cast<TColor>(0xF0FBFF);
  TColor RichBackgroundColor = static_cast<TColor>(0x6A240A);
};

class TppTextSearchRichTextEngine : public TppTextSearchEngine {
  KOVAR_CLASS(TppTextSearchRichTextEngine, TppTextSearchEngine)
  explicit TppTextSearchRichTextEngine(TComponent* aOwner = nullptr);
  ~TppTextSearchRichTextEngine() override;

  static String EngineName() { return "Full Search"; }

  void ClearHighlights() override;
  void BeforeMoveBackward() override { EraseCurrentHighlight(); }
  void BeforeMoveForward() override { EraseCurrentHighlight(); }
  // Text to the standard search, rich text to its own; other commands give nothing.
  void BuildSearchOccurrenceList(TppDrawCommand* aDrawCommand, Integer aIndex,
                                 std::vector<TppTextSearchOccurrence*>& aList, const String& aText) override;
  void BuildRichTextSearchOccurrenceList(TppDrawRichText* aDrawCommand, Integer aIndex,
                                         std::vector<TppTextSearchOccurrence*>& aList, const String& aText);
  // The matches of one rich text sort in text order within its height.
  void SpreadTops(std::vector<TppTextSearchOccurrence*>& aList, Integer aTop, Integer aHeight);
  void EraseHighlightDrawCommand(TppDrawCommand* aDrawCommand, TppTextSearchOccurrence* aOccurrence);
  void EraseCurrentHighlight();
  TCustomRichEdit* GetRichEdit();
  void ReadRichText(TppDrawRichText* aDrawCommand);

 private:
  std::unique_ptr<TCustomRichEdit> richEdit_;
};
