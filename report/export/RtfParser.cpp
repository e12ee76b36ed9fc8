/*
 * Pulls RTF bytes through a small buffer and cuts them into tokens, NextToken choosing the kind
 * from one byte and a look ahead. ReadNextChar consumes and PeekChar only looks; both answer 0 at
 * the end of input, which the reading loops take as their signal to stop. Depth is shared by
 * NextToken, SkipGroup and the two table readers, so whichever of them consumes a group brace also
 * counts it. FontNameOf and ColorOf answer from lists filled while tokens are read, so they are
 * useful only once the tables have gone by.
 */
#include "report/export/RtfParser.h"

#include <algorithm>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/FloatFormat.h"
#include "platform/runtime/SysUtils.h"

namespace {

std::vector<bool> StopSet(std::initializer_list<char> bytes, bool digits = false) {
  std::vector<bool> set(256, false);
  for (char c : bytes) set[static_cast<Byte>(c)] = true;
  if (digits)
    for (char c = '0'; c <= '9'; ++c) set[static_cast<Byte>(c)] = true;
  return set;
}

// Digits and the minus sign end a word, so "fs24" splits into "fs" and 24, and "li-360" into "li"
// and -360.
const std::vector<bool>& WordStops() {
  static const std::vector<bool> set = StopSet({'\0', '\n', '\r', ' ', '-', ';', '\\', '{', '}'}, true);
  return set;
}
const std::vector<bool>& NumberStops() {
  static const std::vector<bool> set = StopSet({'\0', '\n', '\r', ' ', ';', '\\', '{', '}'});
  return set;
}
// CR and LF are absent from this set, so a text run goes on across source line breaks, which
// ReadUntil drops: "ab", a line break and "cd" come out as "abcd".
const std::vector<bool>& TextStops() {
  static const std::vector<bool> set = StopSet({'\0', '\\', '{', '}'});
  return set;
}

// Destinations whose text no writer shows: their group is skipped whole.
bool IsSkippedDestination(const String& name) {
  static const char* const names[] = {"info",    "footer",   "footerf", "footerl", "footerr", "footnote", "ftncn",
                                      "ftnsep",  "ftnsepc",  "header",  "headerf", "headerl", "headerr",  "pict",
                                      "private1", "rxe",     "stylesheet", "tc",   "txe",     "xe"};
  return std::any_of(std::begin(names), std::end(names), [&](const char* n) { return name == n; });
}

bool IsHexDigit(Byte c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The fixed width lets ColorOf cut the components out by position: 7 is stored as "007".
String ComponentDigits(Integer n) { return FormatFloat("000", n); }

}  // namespace

void TRTFState::CopyFrom(const TRTFState& other) {
  // Saved around the whole-record assignment, so a field added later is copied without a change
  // here.
  const bool itemOpen = ItemOpen;
  const Integer indent = Indent;
  *this = other;
  ItemOpen = itemOpen;
  Indent = indent;
}

TRTFParser::TRTFParser(TStream* Source) : source_(Source) { NextToken(); }

TRTFParser::~TRTFParser() = default;

bool TRTFParser::FillBuffer() {
  bufferPosition_ = 0;
  bufferLength_ = source_ ? source_->Read(buffer_, sizeof buffer_) : 0;
  // A failed read counts as the end of input.
  if (bufferLength_ < 0) bufferLength_ = 0;
  return bufferLength_ > 0;
}

Byte TRTFParser::PeekChar() {
  if (bufferPosition_ >= bufferLength_ && !FillBuffer()) return 0;
  return static_cast<Byte>(buffer_[bufferPosition_]);
}

Byte TRTFParser::ReadNextChar() {
  CurrentChar = PeekChar();
  if (bufferPosition_ < bufferLength_) ++bufferPosition_;
  return CurrentChar;
}

void TRTFParser::SkipBlanks() {
  while (PeekChar() == ' ') ReadNextChar();
}

String TRTFParser::ReadUntil(const std::vector<bool>& Stops) {
  String result;
  for (Byte c = PeekChar(); !Stops[c]; c = PeekChar()) {
    ReadNextChar();
    if (c != '\r' && c != '\n') result += static_cast<char>(c);
    if (c == 0) break;  // NUL is the end of input, whatever the stop set
  }
  return result;
}

String TRTFParser::ReadWord() { return ReadUntil(WordStops()); }

// HasParameter tells "\b" from "\b0", since Parameter is 0 for both.
Integer TRTFParser::ReadNumber() {
  const String digits = ReadUntil(NumberStops());
  HasParameter = !digits.empty();
  return StrToIntDef(digits, 0);
}

String TRTFParser::ReadText() { return ReadUntil(TextStops()); }

// Depth on entry is the level of the group being skipped, and the loop ends once a "}" takes it
// lower. Starting at 2, an inner pair goes to 3 and back to 2, and the next "}" gives 1 and stops.
// The returned text opens with the byte already in CurrentChar.
String TRTFParser::SkipGroup() {
  const Integer start = Depth;
  String bytes;
  if (CurrentChar != 0) bytes += static_cast<char>(CurrentChar);
  for (;;) {
    const Byte c = ReadNextChar();
    if (c == 0) break;
    bytes += static_cast<char>(c);
    if (c == '\\') {
      // An escaped brace is text, not a group mark.
      const Byte next = PeekChar();
      if (next == '{' || next == '}' || next == '\\') bytes += static_cast<char>(ReadNextChar());
    } else if (c == '{') {
      ++Depth;
    } else if (c == '}') {
      if (--Depth < start) break;
    }
  }
  return bytes;
}

Integer TRTFParser::NextToken() {
  TokenText.clear();
  Parameter = 0;
  HasParameter = false;
  TokenKind = rtScanning;
  ReadNextChar();
  while (TokenKind == rtScanning) {
    const Byte c = CurrentChar;
    if (c == 0) {
      TokenKind = rtEnd;
    } else if (c == '\r' || c == '\n') {
      ReadNextChar();
    } else if (c == '{' || c == '}') {
      // Depth changes before the token is handed out: at "{" it counts the new group, at "}" it no
      // longer counts the closed one.
      Depth += c == '{' ? 1 : -1;
      TokenKind = rtGroup;
      TokenText = String(1, static_cast<char>(c));
    } else if (c != '\\') {
      TokenKind = rtText;
      TokenText = String(1, static_cast<char>(c)) + ReadText();
    } else {
      const Byte next = PeekChar();
      if (next == '\\' || next == '{' || next == '}') {
        ReadNextChar();
        TokenKind = rtText;
        TokenText = String(1, static_cast<char>(next)) + ReadText();
      } else if (next == '\'') {
        ReadNextChar();
        // "\'e9" becomes "$e9", which StrToInt reads as 233. Input that ends early puts a zero
        // byte here and fails the digit check.
        String hex = "$";
        hex += static_cast<char>(ReadNextChar());
        hex += static_cast<char>(ReadNextChar());
        if (!IsHexDigit(static_cast<Byte>(hex[1])) || !IsHexDigit(static_cast<Byte>(hex[2])))
          throw EConvertError("'" + hex + "' is not a valid integer value");
        TokenKind = rtText;
        TokenText = String(1, static_cast<char>(StrToInt(hex)));
      } else {
        TokenText = ReadWord();
        Parameter = ReadNumber();
        // One blank only delimits the control word; further blanks belong to the text.
        if (PeekChar() == ' ') ReadNextChar();
        TokenKind = rtControl;
        if (TokenText == "fonttbl" || TokenText == "colortbl") {
          // The tables' own control words must not leave their parameters on this token.
          const bool hasParameter = HasParameter;
          // The table readers consume the table's closing brace as well, so no "}" token follows
          // for that group.
          TokenText == "fonttbl" ? ReadFontTable() : ReadColorTable();
          HasParameter = hasParameter;
        } else if (TokenText == "bin") {
          for (Integer i = 0; i < Parameter && PeekChar() != 0; ++i) ReadNextChar();
        } else if (TokenText == "*") {
          TokenKind = rtGroup;
          TokenText = "\\" + SkipGroup();
        } else if (IsSkippedDestination(TokenText)) {
          SkipGroup();
          // A consumer that saved its state at "{" still gets a "}" to restore it on.
          TokenKind = rtGroup;
          TokenText = "}";
        }
      }
    }
  }
  return TokenKind;
}

void TRTFParser::ReadFontTable() {
  const Integer start = Depth;
  Integer declared = -1;  // the "\f" number of the entry being read
  while (Depth >= start) {
    const Byte c = ReadNextChar();
    if (c == 0) break;
    if (c == '\r' || c == '\n' || c == ';') continue;
    if (c == '{') {
      ++Depth;
    } else if (c == '}') {
      --Depth;
    } else if (c == '\\') {
      const String name = ReadWord();
      const Integer number = ReadNumber();
      SkipBlanks();
      // SkipGroup also takes Depth back down, so "{\f0{\*\falt X}Arial;}" adds only Arial.
      if (name == "*") SkipGroup();
      if (name == "f") declared = number;
    } else {
      String face(1, static_cast<char>(c));
      face += ReadUntil(StopSet({'\0', ';', '\\', '{', '}'}));
      // Count is read before the Add below, so it is the new entry's index: fonts declared as 3
      // and 7 map to 0 and 1. An entry without a number goes by its position, and emplace keeps
      // the first of two with the same number.
      fontEntries_.emplace(declared >= 0 ? declared : FontNames.Count(), FontNames.Count());
      FontNames.Add(face);
      declared = -1;
    }
  }
}

void TRTFParser::ReadColorTable() {
  const Integer start = Depth;
  Integer red = 0, green = 0, blue = 0;
  while (Depth >= start) {
    const Byte c = ReadNextChar();
    if (c == 0) break;
    if (c == '{') {
      ++Depth;
    } else if (c == '}') {
      --Depth;
    } else if (c == ';') {
      // A semicolon closes an entry even when no component was given, so ";\red255;" yields
      // "000000000" and then "255000000", and the indices stay in step with the document.
      ColorEntries.Add(ComponentDigits(red) + ComponentDigits(green) + ComponentDigits(blue));
      red = green = blue = 0;
    } else if (c == '\\') {
      const String name = ReadWord();
      const Integer value = ReadNumber();
      if (name == "red") red = value;
      if (name == "green") green = value;
      if (name == "blue") blue = value;
    }
  }
}

String TRTFParser::FontNameOf(Integer n) const {
  for (Integer number : {n, DefaultFont}) {
    const auto at = fontEntries_.find(number);
    if (at != fontEntries_.end()) return FontNames.Strings(at->second);
  }
  return "Arial";
}

TColor TRTFParser::ColorOf(Integer n) const {
  if (n < 0 || n >= ColorEntries.Count()) return 0;
  const String digits = ColorEntries.Strings(n);
  // Red ends up in the low byte: "255128000" gives 255 + 128 * 256 = 33023.
  const auto part = [&](int at) { return StrToIntDef(digits.substr(at, 3), 0) & 0xFF; };
  return static_cast<TColor>(part(0) | (part(3) << 8) | (part(6) << 16));
}

std::unique_ptr<TRTFState> TRTFParser::PushState(const TRTFState& State) {
  // The saved record is complete, while the returned copy starts with ItemOpen false and Indent 0.
  stateStack_.push_back(std::make_unique<TRTFState>(State));
  auto copy = std::make_unique<TRTFState>();
  copy->CopyFrom(State);
  return copy;
}

std::unique_ptr<TRTFState> TRTFParser::PopState() {
  if (stateStack_.empty()) return nullptr;
  auto top = std::move(stateStack_.back());
  stateStack_.pop_back();
  return top;
}
