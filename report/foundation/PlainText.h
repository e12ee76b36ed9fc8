// Plain text for the report writer: the markup characters of wrapped text, the tokenizer
// that splits a text into words, spaces, tabs and line breaks, and the class operations of
// TppPlainText that wrapping and drawing share.
#pragma once

#include "platform/runtime/StringList.h"
#include "report/foundation/ReportTypes.h"
#include "report/foundation/Units.h"

class TppTextMarkups {
 public:
  static String Tab() { return "\t"; }
  static String CarriageReturn() { return "\r"; }
  static String LineFeed() { return "\n"; }
  static String LineBreak() { return "\r\n"; }
  static String NullChar() { return String(1, '\0'); }
  // Carried by the last wrapped line of each paragraph of fully justified text: "$" and the
  // pilcrow of the single-byte code page.
  static String EndOfParagraph() { return String{'$', static_cast<char>(0xB6)}; }
  static String SpaceChar() { return " "; }
};

// Reads a text token by token: a word is a run of other characters; a space and a tab come
// alone; every form of line break (CR LF, CR, LF, the end-of-paragraph marker) comes as CR LF.
class TppPlainTextParser {
 public:
  void SetText(const String& aText);
  // Characters already read; a position past the text's end ends it.
  void SetPosition(Integer aPosition);
  Integer Position() const { return position_; }
  bool EndOfText() const { return endOfText_; }
  // Empty at the end of the text (or at a character of code 0).
  String NextToken();

 private:
  String text_;
  Integer position_ = 0;
  bool endOfText_ = false;
};

// Tab stops beyond this many are ignored.
constexpr Integer ppMaxTabStops = 100;

class TppPlainText {
 public:
  // The text without any occurrence of the part, looking again after each removal so that
  // occurrences a removal forms go too.
  static String RemoveAll(const String& aText, const String& aPart);
  // Tab stops (integer texts in mm thousandths) in screen or printer pixels, truncated;
  // entries that are no integer are skipped. Other units leave count and positions alone.
  static void ConvertTabStops(TppUnitType aUnit, TStrings* aTabStops, const IppDeviceResolution* aPrinter,
                              Integer& aCount, std::vector<Integer>& aPositions);
};
