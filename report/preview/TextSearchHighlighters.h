// Highlighters show one match of a text search on the page the viewer shows. The registry maps
// draw-command classes to highlighter classes and keeps one highlighter instance per class;
// for text commands the selection highlighter builds a small text command in the selection
// colours exactly over the match, from the sizes the screen device recorded when it drew.
#pragma once

#include <memory>
#include <vector>

#include "platform/gui/Colors.h"
#include "platform/runtime/ObjectBase.h"
#include "platform/runtime/Types.h"

class TCanvas;
class TppDrawCommand;
class TppDrawText;
class TppFont;
class TppTextSearchOccurrence;

class TppTextSearchDrawCommandHighlighter : public TObject {
  KOVAR_CLASS(TppTextSearchDrawCommandHighlighter, TObject)
  TppTextSearchDrawCommandHighlighter() = default;

  // A new draw command for the caller to own and add to the page, or nil. ESearchHighlightError
  // for a nil command, occurrence or canvas.
  virtual TppDrawCommand* CreateHighlight(TppDrawCommand* aDrawCommand, TppTextSearchOccurrence* aOccurrence,
                                          TCanvas* aCanvas, const String& aSearchText);
  virtual void EraseHighlight(TppDrawCommand* aDrawCommand, TppTextSearchOccurrence* aOccurrence, TCanvas* aCanvas,
                              const String& aSearchText);

  double ScaleX = 1.0;
  double ScaleY = 1.0;
  TColor Color = clHighlight;
  bool CaseSensitive = false;
  bool WholeWord = false;
  bool Transparent = false;
  TColor TextColor = clHighlightText;
};

class TppTextSearchHighlighter : public TppTextSearchDrawCommandHighlighter {
  KOVAR_CLASS(TppTextSearchHighlighter, TppTextSearchDrawCommandHighlighter)
  TppTextSearchHighlighter() = default;

  TppDrawCommand* CreateHighlight(TppDrawCommand* aDrawCommand, TppTextSearchOccurrence* aOccurrence, TCanvas* aCanvas,
                                  const String& aSearchText) override;
  virtual TppDrawText* CreateHighlightDrawText();
  // Finds the next match in the line from aConsumed on; the consumed count then ends on the
  // match's last character. The 1-based position of the match, 0 (nothing consumed) for none.
  virtual Integer FindNextInLine(const String& aSearchText, const String& aLine, Integer& aConsumed);

  const String& MatchedText() const { return matchedText_; }
  TppFont* SourceFont() const { return sourceFont_; }

 protected:
  // False when the line holds fewer matches than the occurrence's number.
  bool HighlightLine(const String& aLine, TppTextSearchOccurrence* aOccurrence, const String& aSearchText);
  void MeasureMatchOffset(Integer aConsumed, Integer aLength, const String& aLine);
  void CalculateSize();
  void UnscaleValues(Integer& aHorizontal, Integer& aVertical) const;
  void PositionHighlight(TppDrawText* aHighlight) const;

  String fullLineText_;
  TppDrawText* drawText_ = nullptr;
  Integer topPosition_ = 0;
  Integer leftPosition_ = 0;
  Integer highlightWidth_ = 0;
  Integer highlightHeight_ = 0;
  String matchedText_;
  TCanvas* canvas_ = nullptr;
  TppFont* sourceFont_ = nullptr;
};

class TppTextSearchSelectionHighlighter : public TppTextSearchHighlighter {
  KOVAR_CLASS(TppTextSearchSelectionHighlighter, TppTextSearchHighlighter)
  TppTextSearchSelectionHighlighter();
};

// Process-wide: entry i maps a draw-command class to a highlighter class; duplicates allowed.
class TppTextSearchDrawCommandHighlightRegistry {
 public:
  static void RegisterHighlighter(TClass aDrawCommandClass, TClass aHighlighterClass);
  static void UnRegisterHighlighter(TClass aDrawCommandClass, TClass aHighlighterClass);
  static bool IsRegistered(TClass aDrawCommandClass);
  // ESearchError when no entry serves the command's class.
  static TClass GetHighlighterClass(TppDrawCommand* aDrawCommand);
  // The one kept instance of the command's highlighter class, made on first use.
  static TppTextSearchDrawCommandHighlighter* GetHighlighterForDrawCommand(TppDrawCommand* aDrawCommand);
  // From aStart on, among the entries for the class or its ancestors, the most general one
  // (the later of equally general ones); -1 for none.
  static Integer IndexOfDrawCommandClass(TClass aClass, Integer aStart);
  // Registers the text highlighter for text commands and a stand-in for rich text, unless
  // something serves them already.
  static void RegisterStandardHighlighters();
};
