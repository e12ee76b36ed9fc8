// Plain text for the report writer: the markup characters of wrapped text, the tokenizer
// that splits a text into words, spaces, tabs and line breaks, and the class operations of
// TppPlainText that wrapping and drawing share.
#pragma once

#include <vector>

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

// What wrapping measures, in mm thousandths: the width of a text with its tabs expanded to
// the wrapper's tab stops, and the height of a line ("W" in the font). A canvas measures real
// fonts; tests use a fixed measurer.
class IppTextMeasurer {
 public:
  virtual ~IppTextMeasurer() = default;
  virtual Integer TextWidth(const String& aText) = 0;
  virtual Integer LineHeight() = 0;
};

class TCanvas;
class TFont;
struct TRect;

// Measures on a canvas: the printer's (with its resolution) or a screen-compatible one
// (without). Tabs expand to the given stops, converted to the canvas's pixels.
class TppCanvasTextMeasurer : public IppTextMeasurer {
 public:
  TppCanvasTextMeasurer(TCanvas* aCanvas, const IppDeviceResolution* aPrinter, TStrings* aTabStops);
  Integer TextWidth(const String& aText) override;
  Integer LineHeight() override;

 private:
  TppUnitType Unit() const { return printer_ ? utPrinterPixels : utScreenPixels; }

  TCanvas* canvas_;
  const IppDeviceResolution* printer_;
  Integer tabCount_ = 0;
  std::vector<Integer> tabPositions_;
};

// Rectangles of text, in mm thousandths.
struct TppTextRect {
  Integer Left = 0, Top = 0, Right = 0, Bottom = 0;
  Integer Width() const { return Right - Left; }
};

// Breaks one text into the lines that fit a rectangle, from a position on (a memo goes on
// from page to page), one call at a time.
class TppTextWrapper {
 public:
  TppTextWrapper(IppTextMeasurer& aMeasurer, const String& aText, const TppTextRect& aRect, Integer aPosition,
                 Integer aLeading, bool aCharWrap, bool aAutoSize, TppTextAlignment aTextAlignment);

  // Fills Lines; Position comes back as the first character not placed (the text's length
  // once all is placed), unchanged when not one line fits. A rectangle exactly one line
  // high holds that line.
  void Execute();

  TStrings* Lines() { return &lines_; }
  Integer Position() const { return position_; }
  Integer MaxWidth() const { return maxWidth_; }
  Integer LineHeight() const { return lineHeight_; }

 private:
  void Wrap();
  void FetchToken(String& cur, String& rest, String& tok);
  void BreakLine(String& cur, String& rest, String& tok);
  void SplitWord(const String& cur, String& tok, String& rest);
  void AddLine(String line);
  void AddParagraphEnd(const String& line);
  bool Full() const;

  IppTextMeasurer& measurer_;
  String text_;
  TppTextRect rect_;
  Integer position_;
  Integer leading_;
  bool charWrap_;
  bool autoSize_;
  TppTextAlignment textAlignment_;
  TStringList lines_;
  TppPlainTextParser parser_;
  Integer lineHeight_ = 0;
  Integer maxWidth_ = 0;
  Integer availableWidth_ = 0;
  bool continuedLine_ = false;
};

// Tab stops beyond this many are ignored.
constexpr Integer ppMaxTabStops = 100;

class TppCustomPrinter;

class TppPlainText {
 public:
  // The same, measured in the font on the printer's canvas, or on a screen bitmap without a
  // printer; tab stops are mm thousandths.
  static void WordWrap(const String& aText, const TppTextRect& aRect, TStrings* aLines, Integer& aPosition,
                       TppCustomPrinter* aPrinter, TStrings* aTabStops, Integer aLeading, bool aCharWrap,
                       const TFont* aFont, bool aAutoSize, TppTextAlignment aTextAlignment);
  // Wraps the text from aPosition on into the rectangle's width, replacing aLines; aPosition
  // comes back as where the next call goes on.
  static void WordWrap(IppTextMeasurer& aMeasurer, const String& aText, const TppTextRect& aRect, TStrings* aLines,
                       Integer& aPosition, Integer aLeading, bool aCharWrap, bool aAutoSize,
                       TppTextAlignment aTextAlignment);
  // The width in pixels of the text with its tabs at the positions (pixels); at most 100.
  static Integer GetTabbedTextWidth(TCanvas* aCanvas, const String& aText, const std::vector<Integer>& aPositions,
                                    Integer aCount);
  // Sets the canvas up to draw the line stretched across the rectangle (pixels): the extra
  // width is spread over its spaces; a single word is letter-spaced first (the line gets a
  // space after every character but the last). A blank line resets the justification.
  static void JustifyLine(TCanvas* aCanvas, const TRect& aRect, const std::vector<Integer>& aPositions,
                          Integer aCount, String& aLine);
  static String SpreadLetters(const String& aLine);
  // Whole lines of the font plus leading in a height (mm thousandths), measured on the
  // printer's canvas with a printer, else on a screen bitmap; the line height comes back in
  // mm thousandths.
  static Integer GetLinesPerHeight(const TFont* aFont, Integer aLeading, Integer& aLineHeight,
                                   const IppDeviceResolution* aPrinter, TCanvas* aPrinterCanvas, Integer aHeight);
  // The text without any occurrence of the part, looking again after each removal so that
  // occurrences a removal forms go too.
  static String RemoveAll(const String& aText, const String& aPart);
  // Tab stops (integer texts in mm thousandths) in screen or printer pixels, truncated;
  // entries that are no integer are skipped. Other units leave count and positions alone.
  static void ConvertTabStops(TppUnitType aUnit, TStrings* aTabStops, const IppDeviceResolution* aPrinter,
                              Integer& aCount, std::vector<Integer>& aPositions);
};
