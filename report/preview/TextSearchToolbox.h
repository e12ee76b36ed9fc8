// TppTextSearchToolbox: the one place where the preview's text search decides what counts as
// a match in a line and how tall a line of a text command is on the search canvas. The
// engines and the highlighter reach it through TppTextSearchToolboxRegistry, so a descendant
// registered there changes the matching rules of the whole search at once.
#pragma once

#include <memory>

#include "platform/runtime/Types.h"

class TCanvas;
class TCustomRichEdit;
class TStrings;
class TppDrawText;

class TppTextSearchToolbox {
 public:
  virtual ~TppTextSearchToolbox() = default;

  // Clears the list and adds the 30 single-character word delimiters in their fixed order.
  virtual void LoadDelimiters(TStrings* aList);
  // The line height of the command on the canvas at the vertical zoom, in mm thousandths; a
  // pitch measured on the screen within 10 % of the computed one wins.
  virtual Integer CalculateLineHeight(TppDrawText* aDrawText, TCanvas* aCanvas, double aScaleY);
  // Pixels, without tab stops.
  virtual Integer TextWidth(const String& aText, TCanvas* aCanvas);
  // aPosition := the 1-based index in aLine of the first match at or after aStart, 0 for none.
  // Whole-word neighbours are always those of the whole line, so a caller searching on behind
  // a match passes the index after it instead of cutting the line.
  virtual void FindText(const String& aLine, const String& aSearchText, bool aCaseSensitive, bool aWholeWord,
                        Integer& aPosition, Integer aStart = 1);
  // The rich edit's own find from aStart over aLength characters: the 0-based position, or -1.
  virtual Integer FindRichText(TCustomRichEdit* aRichEdit, const String& aSearchText, Integer aStart, Integer aLength,
                               bool aWholeWord, bool aMatchCase);
  virtual void ReplaceText(const String& aText, const String& aOldPattern, const String& aNewPattern, bool aReplaceAll,
                           bool aIgnoreCase, String& aResult);

  // The process-wide delimiter list, filled on first use.
  static const TStrings* Delimiters();
  static bool IsDelimiter(char c);
};

// Holds the toolbox in use; the plain toolbox when none is registered.
class TppTextSearchToolboxRegistry {
 public:
  static void RegisterToolbox(std::unique_ptr<TppTextSearchToolbox> aToolbox);
  static void UnRegisterToolbox();
  static TppTextSearchToolbox& GetToolbox();
};
