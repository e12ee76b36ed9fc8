// TRTFParser: a small pull tokenizer over RTF bytes, for the writers that turn an item's rich
// text into their own markup. It hands out one token at a time (a control word with its
// parameter, a run of text, a group mark), keeps the group depth, reads the font and colour
// tables into lists of its own and skips the destinations no writer shows. The stack of
// TRTFState records is where a consumer saves its character formatting at "{".
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/gui/Colors.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/Streams.h"

// Token kinds: the end of input, a control word, a run of text, a group mark.
constexpr Integer rtEnd = 0, rtControl = 1, rtScanning = 2, rtText = 3, rtGroup = 4;

struct TRTFState {
  bool Bold = false;
  bool Underline = false;
  bool Italic = false;
  bool InList = false;
  bool ItemOpen = false;
  Integer Indent = 0;  // list indent, pixels
  bool FontOpen = false;
  Integer FontSize = 8;  // points
  TColor Color = 0;
  String FontName = "Arial";

  // A copy of every field but ItemOpen and Indent, which belong to the state they were set in.
  void CopyFrom(const TRTFState& other);
};

class TRTFParser {
 public:
  // Reads from Source's current position; the stream is not owned. The first token is read at
  // once, so TokenKind is valid on return.
  explicit TRTFParser(TStream* Source);
  ~TRTFParser();
  TRTFParser(const TRTFParser&) = delete;
  TRTFParser& operator=(const TRTFParser&) = delete;

  Integer NextToken();

  Integer Depth = 0;
  Byte CurrentChar = 0;  // the byte read last; 0 at the end
  Integer TokenKind = rtEnd;
  String TokenText;
  Integer Parameter = 0;
  bool HasParameter = false;
  TStringList FontNames;     // in table order
  TStringList ColorEntries;  // "rrrgggbbb" per colour, in table order
  // The number of the document's default font ("deff"); the name of a number the table lacks.
  Integer DefaultFont = 0;

  // The font declared with number n (not the n-th entry): the default font for a number the
  // table lacks, "Arial" when the table is empty.
  String FontNameOf(Integer n) const;
  // Colour n of the table; black past its end.
  TColor ColorOf(Integer n) const;

  // Saves State on the stack and answers a new state copied from it; the caller owns the copy.
  std::unique_ptr<TRTFState> PushState(const TRTFState& State);
  // The top of the stack, removed; null when the stack is empty.
  std::unique_ptr<TRTFState> PopState();

  // The bytes up to and including the "}" that closes the current group.
  String SkipGroup();

  Byte ReadNextChar();
  Byte PeekChar();
  void SkipBlanks();
  // Bytes while the next one is not in Stops (a 256-bit set), CR and LF left out.
  String ReadUntil(const std::vector<bool>& Stops);
  String ReadWord();
  Integer ReadNumber();
  String ReadText();

 private:
  void ReadFontTable();
  void ReadColorTable();
  bool FillBuffer();

  TStream* source_;
  std::vector<std::unique_ptr<TRTFState>> stateStack_;
  std::unordered_map<Integer, int> fontEntries_;  // declared number -> first entry of FontNames
  char buffer_[4096];
  Integer bufferLength_ = 0;
  Integer bufferPosition_ = 0;
};
